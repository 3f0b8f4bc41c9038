/*
 * Completes differential pin pairs and checks differential I/O legality across the netlist.
 * ftk_create_complement_pins snapshots every pad and rejects transceiver pads already held by
 * another pin. It then runs ftk_create_complement_pin on each pad until one fails. For a
 * transceiver pad, that call copies assignments from the positive to the negative pad, or only
 * verifies them when the pad is frozen. For other changeable differential pins, it finds the
 * existing complement or builds one, inserts any new atoms into the design, defines the pair and
 * copies assignments across. Created complements are reported as information messages and folded
 * into one group message before posting.
 */
#include "fitter/ftk/io/ftk_complement_pin_utils.h"

#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_atom_io.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_pad_info.h"
#include "host/dev/dmgr_utility.h"
#include "host/fiomgr/fiomgr_io_manager.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_msgr.h"

namespace {

// Transceiver pads come in pairs on the device: the positive pad's assignments go to
// the negative one, or are only compared when the pads are frozen.
bool ftk_copy_hssi_pair_assignments(CUT_ATOM_IO* cut_io, FIOMGR_IO_MANAGER* fiomgr, CDB_ATOM_NODE* atom,
                                    bool changeable) {
    // The complement relation must be mutual: the complement's complement is this atom again.
    CDB_ATOM_NODE* complement_atom = cut_io->get_complement_io(atom);
    FTK_IE_UNLESS(complement_atom != NULL);
    FTK_IE_UNLESS(cut_io->get_complement_io(complement_atom) == atom);
    CDB_ATOM_NODE* from_atom = nullptr;
    CDB_ATOM_NODE* to_atom = nullptr;
    // The positive pad is always the source, whichever member was passed in, so both members of a
    // pair produce the same copy.
    if (cut_io->is_hssi_pos(atom)) {
        FTK_IE_UNLESS(cut_io->is_hssi_neg(complement_atom));
        from_atom = atom;
        to_atom = complement_atom;
    } else {
        FTK_IE_UNLESS(cut_io->is_hssi_pos(complement_atom));
        from_atom = complement_atom;
        to_atom = atom;
    }
    FTK_IE_UNLESS(NULL != from_atom);
    FTK_IE_UNLESS(NULL != to_atom);
    // Passing !changeable makes a frozen pair verify only, instead of copying.
    return fiomgr->copy_or_verify_io_assignments(from_atom, to_atom, !changeable);
}

// A transceiver pad holds one pin: a pin after the pad's first is refused as on any pad,
// before a complement is paired from either of them.
bool ftk_check_hssi_pads_free(FITCC_ENV* env, const CUT_ATOM_NODE_LIST& pads, FITCC_MSGR* msgr) {
    FIOMGR_IO_MANAGER* fiomgr = FIOMGR_IO_MANAGER::get_manager();
    FTK_IE_UNLESS(NULL != fiomgr);
    CUT_ATOM_IO* cut_io = env->get_cut_atom_io();
    bool result = true;
    for (CDB_ATOM_NODE* pad : pads) {
        if (!cut_io->is_hssi_pos(pad) && !cut_io->is_hssi_neg(pad)) continue;
        const int pad_id = fiomgr->get_io_id_at_atom(pad);
        // A negative pad id means the pin is not placed, and a negative atom id means nothing sits
        // at the pad. In either case, as when this pin is the pad's first, there is nothing to
        // refuse.
        const int first = pad_id < 0 ? -1 : fiomgr->get_atom_id_at_pad(pad_id);
        if (first < 0 || first == static_cast<int>(pad->get_id())) continue;
        // Another pin holds the pad, so the manager refuses and says which.
        FTK_IE_UNLESS(!fiomgr->assign_atom_to_pad(pad, pad_id, false, true, msgr, nullptr));
        result = false;
    }
    return result;
}

// Runs `check` on every atom `is_candidate` accepts; no early stop, so each illegal
// atom gets its own messages.
template <class CANDIDATE, class CHECK>
bool ftk_check_every_atom(FITCC_ENV* env, CANDIDATE is_candidate, CHECK check) {
    FTK_IE_UNLESS(NULL != env);
    const CDB_ATOM_NETLIST* netlist = env->get_atom_netlist();
    FTK_IE_UNLESS(NULL != netlist);
    CUT_ATOM_IO* cut_io = env->get_cut_atom_io();
    bool result = true;
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        const CDB_ATOM_NODE* atom = *it;
        FTK_IE_UNLESS(NULL != atom);
        if (is_candidate(atom) && !check(cut_io, atom)) result = false;
    }
    return result;
}

}  // namespace

bool ftk_create_complement_pin(FITCC_ENV* env, CDB_ATOM_NODE* atom, FITCC_MSGR* msgr) {
    FTK_IE_UNLESS(NULL != env);
    FTK_IE_UNLESS(atom->is_io_pad());
    FIOMGR_IO_MANAGER* fiomgr = FIOMGR_IO_MANAGER::get_manager();
    FTK_IE_UNLESS(NULL != fiomgr);
    CUT_ATOM_IO* cut_io = env->get_cut_atom_io();
    bool result = true;
    // Read once up front: on a transceiver pad it chooses copy or verify, and on any other pad a
    // frozen pin ends the call successfully and untouched.
    const bool changeable = fiomgr->atom_property_change_allowed_by_qid(atom);

    if (cut_io->is_hssi_pos(atom) || cut_io->is_hssi_neg(atom)) {
        return ftk_copy_hssi_pair_assignments(cut_io, fiomgr, atom, changeable);
    }
    if (!changeable || !fiomgr->is_differential_io_std(atom)) return true;

    const bool true_diff = fiomgr->is_true_differential_io_std(atom);
    // The lookups set complement_first to say which member of the pair comes first; it stays false
    // when no lookup runs.
    bool complement_first = false;
    CUT_ATOM_NODE_LIST new_atoms;
    MEM_MANAGER& segment = MEM_MANAGER::get_default_segment();
    CDB_ATOM_NODE* complement = nullptr;
    if (true_diff) {
        complement = cut_io->get_complement_pad_atom_if_exists(atom, &complement_first);
    } else if (CUT_ATOM_IO::is_output_pin(atom) || CUT_ATOM_IO::is_bidir_pin(atom)) {
        // A pseudo-differential output or bidirectional pin may need new atoms, which land in
        // new_atoms. The lookup may also clear result, and may ask for a legalized complement that
        // replaces the one it found.
        bool legalize = false;
        complement = cut_io->get_complement_pad_atom_for_pseudo_diff_output_if_exists(
            segment, atom, &complement_first, &result, &legalize, new_atoms);
        if (legalize) {
            complement = cut_io->legalize_splitter_missing_complement_pad(segment, atom, complement_first, new_atoms);
        }
    } else if (CUT_ATOM_IO::is_input_pin(atom)) {
        // Pseudo-differential input pins only look for an existing complement. Pins that are
        // neither input nor output leave complement null and fall through to creation.
        complement = cut_io->get_complement_pad_atom_if_exists(atom, &complement_first);
    }

    bool created = false;
    // When no complement was found, one is built. The pin's current standard must have a default
    // descriptor, and the pin is put in differential mode before creation. A failed creation makes
    // the whole call fail.
    if (complement == nullptr) {
        const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
        FTK_IE_UNLESS(NULL != device);
        const DEV_PAD_INFO* pad_info = device->get_pad_info();
        FTK_IE_UNLESS(NULL != pad_info);
        const DEV_IO_STANDARD_DESC* iostd_desc =
            pad_info->get_default_desc_for_io_standard(CUT_ATOM_IO::get_atom_io_std_using_cga(atom));
        FTK_IE_UNLESS(NULL != iostd_desc);
        CUT_ATOM_IO::set_differential_mode(atom, true);
        complement = cut_io->create_lvds_complement_atom(segment, atom, true_diff, new_atoms);
        if (complement == nullptr) {
            result = false;
        } else {
            created = true;
        }
    }

    FITCC_DESIGN* design = env->get_design();
    // The design is only required when there are atoms to insert. Every new atom joins the design,
    // including those added by the pseudo-differential lookup.
    if (!new_atoms.empty()) FTK_IE_UNLESS(NULL != design);
    for (CDB_ATOM_NODE* new_atom : new_atoms) design->insert_atom(new_atom, false);

    // Only a created complement is reported; one that already existed is paired silently.
    if (created && msgr != nullptr) {
        msgr->add_msg(MSG_FTK::I::FTK_COMPLEMENT_PIN_CREATED(design->get_atom_name(static_cast<int>(atom->get_id())),
                                                             design->get_atom_name(static_cast<int>(complement->get_id()))),
                      atom, complement);
    }

    // A false result, whether from the lookup or a failed creation, skips pairing. With
    // complement_first true, the complement becomes first and the pin second, so assignments flow
    // from the complement to the pin.
    if (result && complement != nullptr) {
        CDB_ATOM_NODE* first = complement_first ? complement : atom;
        CDB_ATOM_NODE* second = complement_first ? atom : complement;
        cut_io->define_differential_pair(first, second);
        // Copying is on unless the configuration turns it off; false here means copy, not just
        // verify.
        if (cfg_is_on("ftk_copy_assignment_to_complement_pin", true)) {
            result = result && fiomgr->copy_or_verify_io_assignments(first, second, false);
        }
    }
    return result;
}

bool ftk_create_complement_pins(FITCC_ENV* env) {
    FTK_IE_UNLESS(NULL != env);
    const CDB_ATOM_NETLIST* netlist = env->get_atom_netlist();
    FTK_IE_UNLESS(NULL != netlist);
    FITCC_MSGR msgr(env);
    FITCC_MSGR info_msgr(env);

    // The pads are taken before the walk: the complements it creates join the
    // netlist, and a walk over the netlist itself would reach them and pair them again.
    CUT_ATOM_NODE_LIST pads;
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        CDB_ATOM_NODE* atom = *it;
        FTK_IE_UNLESS(NULL != atom);
        if (atom->is_io_pad()) pads.push_back(atom);
    }
    // On refusal, only the refusal messages are posted and no pad is paired at all.
    if (!ftk_check_hssi_pads_free(env, pads, &msgr)) {
        msgr.post();
        return false;
    }
    bool result = true;
    for (CDB_ATOM_NODE* pad : pads) {
        // The call comes before && so it always runs for this pad. The break then ends the walk at
        // the first failure, keeping the messages of pads already done.
        result = ftk_create_complement_pin(env, pad, &info_msgr) && result;
        if (!result) break;
    }

    const size_t count = info_msgr.get_msg_count();
    // For example, four created complements become one group message with count 4, which is
    // spliced into msgr and posted from there.
    if (count > 0) {
        info_msgr.combine_msgs(MSG_FTK::I::FTK_COMPLEMENT_PIN_CREATED_GROUP(static_cast<int>(count)), nullptr, nullptr);
        msgr.splice(info_msgr);
        msgr.post();
    }
    return result;
}

bool ftk_check_legality_for_true_diff(FITCC_ENV* env) {
    // Candidates are all input and output buffer atoms, and each illegal one is reported.
    return ftk_check_every_atom(
        env, [](const CDB_ATOM_NODE* atom) { return atom->is_io_obuf() || atom->is_io_ibuf(); },
        [](const CUT_ATOM_IO* cut_io, const CDB_ATOM_NODE* atom) {
            return cut_io->check_legality_for_true_diff(atom, true);
        });
}

bool ftk_check_legality_for_pseudo_diff_out(FITCC_ENV* env) {
    // Candidates are the pseudo-differential output atoms.
    return ftk_check_every_atom(
        env, [](const CDB_ATOM_NODE* atom) { return atom->is_pseudo_diff_out(); },
        [](const CUT_ATOM_IO* cut_io, const CDB_ATOM_NODE* atom) {
            return cut_io->check_legality_for_pseudo_diff_out(atom, true);
        });
}
