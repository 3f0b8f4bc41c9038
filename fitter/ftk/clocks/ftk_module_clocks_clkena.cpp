// The clock module's netlist passes that put clock buffers in front of clock destinations:
// the user's buffers, the missing ones, those that register legality needs, and the types
// of buffers locked to one site.
#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/clocks/ftk_module_clocks_msgs.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/astr/astr_enum_strings.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_clkbuf_util.h"
#include "host/cut/cut_lcell_util.h"
#include "host/cut/cut_util.h"
#include "host/dev/dev_basic_info.h"
#include "host/dev/dev_device.h"
#include "host/dev/dmgr_utility.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/hdb/hdb_instance_name.h"
#include "host/hdb/hdb_location_option.h"
#include "host/ytk/ytk_pr_utility.h"

namespace {

using FTK_ITERM_LIST = FTK_ITERM_VECTOR;

// Set while the register-control pass runs; only then does an input's clock buffer count.
bool s_in_insert_required_clkena_atoms_for_ff_lab_legality = false;

// Returns an empty string when the terminal or its name is missing, so debug messages can format
// any atom; the overload below does the same for atoms.
std::string ftk_clocks_name(const CDB_ATOM_OTERM* oterm) {
    return oterm != NULL && oterm->get_name() != NULL ? oterm->get_name()->get_short_hpath() : std::string();
}

std::string ftk_clocks_name(const CDB_ATOM_NODE* atom) {
    return atom != NULL && atom->get_name() != NULL ? atom->get_name()->get_short_hpath() : std::string();
}

// Without a boundary port manager, every pair of atoms counts as being in the same partition.
bool ftk_clocks_same_partition(const FITCC_BOUNDARY_PORT_MANAGER* manager, const CDB_ATOM_NODE* a,
                               const CDB_ATOM_NODE* b) {
    return manager == NULL || manager->get_partition_id(a) == manager->get_partition_id(b);
}

// The Global Signal settings that ask for no clock network.
bool ftk_clocks_global_setting_is_off(CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM global_type) {
    return global_type == CDB_ATOM_ITERM_GLOBAL_TYPE_AUTO || global_type == CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL ||
           global_type == CDB_ATOM_ITERM_GLOBAL_TYPE_REGIONAL;
}

// Clears the flag on every way out of the register-control pass.
class FTK_CLOCKS_LAB_LEGALITY_SCOPE {
public:
    // The scope sets the flag on construction and clears it on destruction, so an early return
    // from the pass still leaves the flag false. Copying is deleted so that no second object can
    // clear the flag early.
    FTK_CLOCKS_LAB_LEGALITY_SCOPE() { s_in_insert_required_clkena_atoms_for_ff_lab_legality = true; }
    ~FTK_CLOCKS_LAB_LEGALITY_SCOPE() { s_in_insert_required_clkena_atoms_for_ff_lab_legality = false; }
    FTK_CLOCKS_LAB_LEGALITY_SCOPE(const FTK_CLOCKS_LAB_LEGALITY_SCOPE&) = delete;
    FTK_CLOCKS_LAB_LEGALITY_SCOPE& operator=(const FTK_CLOCKS_LAB_LEGALITY_SCOPE&) = delete;
};

// E more of the inputs must be carried by clock networks.
struct FTK_CLOCKS_PROMOTION_REQUIREMENT {
    FTK_ITERM_LIST iterms;
    // Equals the count of always-counted inputs plus the number of candidate inputs, minus the
    // device limit. Only requirements with a positive value are kept.
    int excess;
};

}  // namespace

// Tries the suffixes CLKENA0 to CLKENA19 on the terminal's name. An existing name that no atom
// uses is returned. A name still in use moves the search to the next suffix. The first suffix with
// no name ends the search: that name is created if create is true, otherwise NULL is returned.
// Example: CLKENA0 in use and CLKENA1 absent gives a new CLKENA1 name, or NULL. If all 20 are in
// use, an internal error is posted.
HDB_INSTANCE_NAME* ftk_clocks_get_fitter_created_clkena_iname(const CDB_ATOM_OTERM* oterm, bool create) {
    FTK_IE_UNLESS(oterm != NULL);
    const CDB_ATOM_NETLIST* netlist = oterm->get_my_node()->get_netlist();
    for (int i = 0; i < 20; ++i) {
        const std::string suffix = "CLKENA" + std::to_string(i);
        HDB_INSTANCE_NAME* name = HDB_INSTANCE_NAME::find_synthesized_name(oterm->get_name(), suffix.c_str(), false);
        if (name != NULL) {
            if (CUT_UTIL::find_atom_by_instance_name(netlist, name) == NULL) return name;
            continue;
        }
        if (!create) return NULL;
        return HDB_INSTANCE_NAME::create_synthesized_name(oterm->get_name(), suffix.c_str(), false, true);
    }
    FTK_IE("i < 20");
    return NULL;
}

// A name counts as constrained when it has a location option; a NULL name never does.
bool ftk_clocks_is_iname_location_constrained(const HDB_INSTANCE_NAME* iname) {
    return iname != NULL && HDB_LOCATION_OPTION::get_option(iname) != NULL;
}

void ftk_clocks_invert_iterms(const FTK_ITERM_VECTOR& iterms) {
    for (CDB_ATOM_ITERM* iterm : iterms) iterm->set_inverted(!iterm->is_inverted());
}

// May only be called while the register-control pass runs. An input counts as global when its
// Global setting is outside the three listed in ftk_clocks_global_setting_is_off, or when its
// source is a clock buffer.
bool iterm_is_already_global(const CDB_ATOM_ITERM* iterm) {
    FTK_IE_UNLESS(s_in_insert_required_clkena_atoms_for_ff_lab_legality);
    FTK_IE_UNLESS_TEXT(iterm != NULL, "iterm");
    if (!ftk_clocks_global_setting_is_off(iterm->get_global_type())) return true;
    const CDB_ATOM_OTERM* source = iterm->get_source();
    if (source == NULL || !source->get_my_node()->is_clkbuf()) return false;
    // The static initializer runs once per process, so the banner is printed only the first time a
    // clock-buffer source is seen.
    static const bool s_banner = (ftk_msg_debug("CLOCKS: ****************************************************"),
                                  ftk_msg_debug("CLOCKS: Warning: a register control fed by a clock buffer"),
                                  ftk_msg_debug("CLOCKS: counts as global whatever its own setting"),
                                  ftk_msg_debug("CLOCKS: ****************************************************"),
                                  true);
    (void)s_banner;
    return true;
}

bool FTK_MODULE_CLOCKS::is_pr_created_wirecell(const CDB_ATOM_NODE* node) const {
    FTK_IE_UNLESS_TEXT(node != NULL, "node");
    // The bit is tested only after it is confirmed legal for this node.
    return node->is_bit_legal(CDB_ATOM_BITS_PR_WIRE_CELL) && node->test_bit(CDB_ATOM_BITS_PR_WIRE_CELL);
}

// Finds or creates the clock buffer that will feed iterms. It walks back from oterm through wire
// LUTs, and also through inverter LUTs when every input can be inverted. At each stage it scans
// the fanouts for a pure CLKENA, used as a clock input, in the same partition. It returns true
// only when a new atom was created, and *clkbuf_atom receives the buffer used.
bool FTK_MODULE_CLOCKS::create_and_insert_clkena_atom(CDB_ATOM_OTERM* oterm, const FTK_ITERM_VECTOR& iterms,
                                                      CDB_CLKBUF_CLOCK_TYPE_ENUM clock_type,
                                                      bool can_merge_with_any_clkbuf, const char* description,
                                                      CDB_ATOM_NODE** clkbuf_atom) {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_always_keep_wires = cfg_is_on("ftk_module_clocks_always_keep_wires_feeding_clkbufs", false);
    FTK_IE_UNLESS(oterm != NULL);
    FTK_IE_UNLESS(clock_type != CDB_CLKBUF_CLOCK_TYPE_INVALID);
    const bool all_invertable = ftk_are_all_iterms_invertable(iterms);
    FITCC_ENV* env = FITCC_ENV::s_env;
    FITCC_DESIGN* design = env->get_design();
    FITCC_BOUNDARY_PORT_MANAGER* boundary_ports = env->get_boundary_port_manager();

    CDB_ATOM_OTERM* current = oterm;
    CDB_ATOM_NODE* clkbuf = NULL;
    CDB_ATOM_NODE* undecided = NULL;
    // The walk back ends at a source it has passed already: wire LUTs may form a loop.
    std::set<unsigned, std::less<unsigned>, MEM_STL_ALLOCATOR<unsigned> > walked;
    walked.insert(oterm->get_my_node()->get_id());
    for (;;) {
        const CDB_ATOM_NODE* current_atom = current->get_my_node();
        for (CDB_ATOM_ITERM* fanout = current->get_first_fanout(); fanout != NULL && clkbuf == NULL;
             fanout = fanout->get_next_fanout()) {
            CDB_ATOM_NODE* atom = fanout->get_my_node();
            if (get_atom_symbol(atom) != CLKENA || !fanout->is_used_as(DB_IPORT_IN_CLK) ||
                !CUT_CLKBUF_UTIL::is_pure_clkbuf(atom) || !ftk_clocks_same_partition(boundary_ports, atom, current_atom)) {
                continue;
            }
            const CDB_CLKBUF_CLOCK_TYPE_ENUM atom_type = CUT_CLKBUF_UTIL::get_clock_type(atom);
            // A buffer of the same type, an AUTO request, or allowed merging ends the scan with
            // that buffer. An AUTO buffer met under a different request is only remembered; the
            // last one seen is kept.
            if (atom_type == clock_type || clock_type == CDB_CLKBUF_CLOCK_TYPE_AUTO || can_merge_with_any_clkbuf) {
                clkbuf = atom;
            } else if (atom_type == CDB_CLKBUF_CLOCK_TYPE_AUTO) {
                undecided = atom;
            }
        }
        // The walk stops at the first stage that has a match of either kind. With the keep-wires
        // setting on, no walk is done and the buffer goes on oterm itself.
        if (s_always_keep_wires || clkbuf != NULL || undecided != NULL) break;

        CDB_ATOM_ITERM* through = NULL;
        bool inverter = false;
        // Wire cells created for partial reconfiguration are never walked through.
        if (CUT_LCELL_UTIL::atom_is_wire_lut_used_for_routing(current_atom) && !is_pr_created_wirecell(current_atom)) {
            through = CUT_LCELL_UTIL::get_wire_lut_iterm(current_atom);
        } else if (all_invertable && CUT_LCELL_UTIL::atom_is_inverter_lut(current_atom)) {
            through = CUT_LCELL_UTIL::get_inverter_lut_iterm(current_atom);
            inverter = true;
        }
        CDB_ATOM_OTERM* next = through != NULL ? through->get_source() : NULL;
        if (next == NULL || !ftk_clocks_same_partition(boundary_ports, next->get_my_node(), current_atom)) break;
        if (inverter && next == oterm) {
            ftk_msg_debug("CLOCKS: Creating CLKENA on %s instead of inverter %s", ftk_clocks_name(next).c_str(),
                          ftk_clocks_name(current).c_str());
            current = next;
            break;
        }
        // A source that was already walked ends the walk without moving to it, so a loop of wire
        // LUTs cannot run forever.
        if (!walked.insert(next->get_my_node()->get_id()).second) break;
        ftk_msg_debug(inverter ? "CLOCKS: Creating CLKENA on %s instead of inverter %s"
                               : "CLOCKS: Creating CLKENA on %s instead of wire LUT %s",
                      ftk_clocks_name(next).c_str(), ftk_clocks_name(current).c_str());
        current = next;
        // Stepping back past an inverter flips the inversion flag on every input, so the logic
        // they see stays the same when they are fed from before the inverter.
        if (inverter) ftk_clocks_invert_iterms(iterms);
    }

    // An AUTO buffer is retyped only when no direct match was found. The checks assert that the
    // requested type differs and that the buffer really is AUTO.
    if (clkbuf == NULL && undecided != NULL) {
        const CDB_CLKBUF_CLOCK_TYPE_ENUM pre_existing_clock_type = CUT_CLKBUF_UTIL::get_clock_type(undecided);
        FTK_IE_UNLESS(clock_type != pre_existing_clock_type);
        FTK_IE_UNLESS(pre_existing_clock_type == CDB_CLKBUF_CLOCK_TYPE_AUTO);
        CUT_CLKBUF_UTIL::set_clock_type(undecided, clock_type);
        clkbuf = undecided;
    }

    bool created = false;
    const std::string type_text = astr_get_debug_string(clock_type);
    CDB_ATOM_OTERM* clkbuf_oterm = NULL;
    if (clkbuf != NULL) {
        const CDB_CLKBUF_CLOCK_TYPE_ENUM pre_existing_clock_type = CUT_CLKBUF_UTIL::get_clock_type(clkbuf);
        FTK_IE_UNLESS(pre_existing_clock_type == clock_type || clock_type == CDB_CLKBUF_CLOCK_TYPE_AUTO ||
                      can_merge_with_any_clkbuf);
        ftk_msg_debug("CLOCKS: For %s %s clkbuf atom, moving %u fanout to pre-existing atom %s (id %d)", description,
                      type_text.c_str(), static_cast<unsigned>(iterms.size()), ftk_clocks_name(clkbuf).c_str(),
                      static_cast<int>(clkbuf->get_id()));
        clkbuf_oterm = clkbuf->get_output_term_by_type(DB_OPORT_CLOCK_OUT, 0);
    } else {
        // A new buffer gets its clock input and output terms and a name, is placed in current's
        // partition, and is inserted into the design. It is then fed from current, the stage where
        // the walk stopped, which can lie before oterm.
        clkbuf = CUT_CLKBUF_UTIL::create_clkbuf_atom(clock_type, static_cast<DEV_FAMILY_ENUM>(get_family_code()));
        FTK_IE_UNLESS(clkbuf != NULL);
        clkbuf->initialize();
        FTK_IE_UNLESS(clkbuf->is_clkbuf());
        CDB_ATOM_ITERM* clock_in = CUT_CLKBUF_UTIL::create_iterm_on_clkbuf_atom(clkbuf, DB_IPORT_IN_CLK, 0);
        clkbuf_oterm = CUT_CLKBUF_UTIL::create_oterm_on_clkbuf_atom(clkbuf, DB_OPORT_CLOCK_OUT, 0);
        HDB_INSTANCE_NAME* iname = ftk_clocks_get_fitter_created_clkena_iname(oterm, true);
        FTK_IE_UNLESS(iname != NULL);
        clkbuf->set_name(iname);
        clkbuf_oterm->set_name(iname);
        // The stand-in keeps an atom's hierarchy in its name, which lies under the source's.
        if (boundary_ports != NULL) {
            boundary_ports->assign_atom_to_partition(clkbuf, boundary_ports->get_partition_id(current->get_my_node()));
        }
        design->insert_atom(clkbuf, true);
        ftk_msg_debug("CLOCKS: Created %s %s clkbuf atom %s (id %d)", description, type_text.c_str(),
                      ftk_clocks_name(clkbuf).c_str(), static_cast<int>(clkbuf->get_id()));
        design->insert_fanout(clock_in, current);
        created = true;
    }

    move_iterms_to_clkbuf_oterm(clkbuf_oterm, iterms, FTK_ITERM_VECTOR());
    const YTK_PR_UTILITY* ytk = YTK_PR_UTILITY::get_instance(false);
    // With no inputs to move, as in the partial-reconfiguration and location-constrained cases,
    // oterm's boundary fanouts move to the buffer output when the PR utility asks for unloaded
    // buffers to be reported.
    if (iterms.empty() && boundary_ports != NULL && ytk != NULL && ytk->notifies_boundary_of_unloaded_clkbufs()) {
        boundary_ports->move_fanouts(oterm, clkbuf_oterm);
    }
    if (clkbuf_atom != NULL) *clkbuf_atom = clkbuf;
    return created;
}

// Inverts inverted_iterms first, then moves every input off its old source onto the buffer output.
// Each moved input has its delay-chain setting cleared and its Global setting reset to AUTO.
void FTK_MODULE_CLOCKS::move_iterms_to_clkbuf_oterm(CDB_ATOM_OTERM* clkbuf_oterm, const FTK_ITERM_VECTOR& iterms,
                                                    const FTK_ITERM_VECTOR& inverted_iterms) {
    FTK_IE_UNLESS(clkbuf_oterm != NULL);
    FTK_IE_UNLESS(clkbuf_oterm->get_my_node()->is_clkbuf());
    FTK_IE_UNLESS_TEXT(clkbuf_oterm->is_used_as(DB_OPORT_CLOCK_OUT), "clkbuf_oterm->is_used_as(DB_CLOCK_OUT)");
    FITCC_DESIGN* design = FITCC_ENV::s_env->get_design();
    FITCC_BOUNDARY_PORT_MANAGER* boundary_ports = FITCC_ENV::s_env->get_boundary_port_manager();
    ftk_clocks_invert_iterms(inverted_iterms);
    FTK_ITERM_VECTOR all_iterms(iterms);
    all_iterms.insert(all_iterms.end(), inverted_iterms.begin(), inverted_iterms.end());

    // Old sources in the order they are met.
    std::vector<CDB_ATOM_OTERM*, MEM_STL_ALLOCATOR<CDB_ATOM_OTERM*> > old_sources;
    for (CDB_ATOM_ITERM* iterm : all_iterms) {
        FTK_IE_UNLESS(iterm->get_my_node() != clkbuf_oterm->get_my_node());
        CDB_ATOM_OTERM* oterm = iterm->get_source();
        FTK_IE_UNLESS(oterm != NULL);
        // Each old source is listed once, in first-seen order, however many of its inputs move.
        if (std::find(old_sources.begin(), old_sources.end(), oterm) == old_sources.end()) old_sources.push_back(oterm);
        design->break_connection_between_iterm_and_oterm(oterm, iterm);
        design->insert_fanout(iterm, clkbuf_oterm);
        iterm->set_connected_to_delay_chain(8, false);
        iterm->set_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_AUTO);
    }
    ftk_msg_debug("CLOCKS: %u atoms lost fanouts to CLKENA %d (%s)", static_cast<unsigned>(old_sources.size()),
                  static_cast<int>(clkbuf_oterm->get_my_node()->get_id()), ftk_clocks_name(clkbuf_oterm).c_str());
    for (CDB_ATOM_OTERM* old_source : old_sources) {
        // Every old source loses its promotion weight entry; when a boundary manager exists, its
        // boundary fanouts also move to the buffer.
        m_oterm_promotion_weights.erase(m_oterm_promotion_weights.find(design->get_unique_pin_id(old_source)));
        if (boundary_ports != NULL) boundary_ports->move_fanouts(old_source, clkbuf_oterm);
    }
}

// Splits the inputs by the clock type chosen for each one and makes or reuses one buffer per type,
// returning the number of new atoms. A required type other than AUTO or INVALID wins. Otherwise,
// if the recommendation is INVALID or the input's Global setting is not AUTO, the setting is
// converted to a type; if neither holds, the recommendation is used. Example: required AUTO and
// recommended X, with one AUTO input and one GLOBAL input, give two groups and up to two buffers.
int FTK_MODULE_CLOCKS::create_and_insert_clkena_atoms_on_iterms(CDB_ATOM_OTERM* oterm, const FTK_ITERM_VECTOR& iterms,
                                                                bool can_merge_with_any_clkbuf,
                                                                const char* description) {
    FTK_IE_UNLESS(oterm != NULL);
    FTK_IE_UNLESS(!iterms.empty());
    const int required = ftk_clocks_get_oterm_required_clock_type(m_place_info, oterm);
    const int recommended = get_oterm_recommended_core_clock_type(oterm);
    std::map<int, FTK_ITERM_VECTOR, std::less<int>, MEM_STL_ALLOCATOR<std::pair<const int, FTK_ITERM_VECTOR> > >
        groups;
    for (CDB_ATOM_ITERM* iterm : iterms) {
        FTK_IE_UNLESS(iterm->get_source() == oterm);
        int clock_type = recommended;
        if (required != CDB_CLKBUF_CLOCK_TYPE_AUTO && required != CDB_CLKBUF_CLOCK_TYPE_INVALID) {
            clock_type = required;
        } else if (recommended == CDB_CLKBUF_CLOCK_TYPE_INVALID ||
                   iterm->get_global_type() != CDB_ATOM_ITERM_GLOBAL_TYPE_AUTO) {
            clock_type = ftk_clocks_convert_iterm_global_to_clkbuf_clock_type(iterm->get_global_type());
        }
        groups[clock_type].push_back(iterm);
    }
    int num_created = 0;
    for (const auto& group : groups) {
        num_created += create_and_insert_clkena_atom(oterm, group.second,
                                                     static_cast<CDB_CLKBUF_CLOCK_TYPE_ENUM>(group.first),
                                                     can_merge_with_any_clkbuf, description);
    }
    return num_created;
}

// Visits every output term of every atom and takes the first case that applies. First, inputs with
// a user Global setting are buffered. Second, a type that partial reconfiguration requires gets an
// unloaded buffer. Third, a location-constrained fitter name gets a buffer. Once result turns
// false, no further terms are processed.
bool FTK_MODULE_CLOCKS::insert_user_clkena_atoms() {
    if (m_skip_user_clkena_insertion) {
        ftk_msg_debug("CLOCKS: skipped user CLKENA insertion via INI");
        return true;
    }
    FTK_CLOCKS_PROFILE_BIN bin("FTK_MODULE_CLOCKS::insert_user_clkena_atoms");
    FITCC_DESIGN* design = FITCC_ENV::s_env->get_design();
    bool result = true;
    for (int id = 0; result && id <= design->get_max_atom_id(); ++id) {
        CDB_ATOM_NODE* atom = design->get_atom(id);
        if (atom == NULL) continue;
        // Buffers made below add terminals to no existing atom, so the list stays valid.
        const CDB_ATOM_NODE::OTERM_VECTOR oterms = atom->get_output_terms();
        for (CDB_ATOM_OTERM* oterm : oterms) {
            if (!result) break;
            if (oterm == NULL) continue;
            FTK_ITERM_VECTOR candidates;
            for (CDB_ATOM_ITERM* iterm = oterm->get_first_fanout(); iterm != NULL; iterm = iterm->get_next_fanout()) {
                const CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM global_type = iterm->get_global_type();
                if (ftk_clocks_global_setting_is_off(global_type)) continue;
                const CDB_CLKBUF_CLOCK_TYPE_ENUM user_type =
                    ftk_clocks_convert_iterm_global_to_clkbuf_clock_type(global_type);
                if (user_type == CDB_CLKBUF_CLOCK_TYPE_INVALID) continue;
                bool valid = ftk_clocks_is_valid_global_dest(m_place_info, iterm);
                // When the source is itself a clock buffer, the user setting goes onto that
                // buffer: an AUTO source takes the user type and a same-type source needs nothing.
                // A mismatch only warns and leaves the input a candidate.
                if (atom->is_clkbuf()) {
                    const CDB_CLKBUF_CLOCK_TYPE_ENUM src_type = CUT_CLKBUF_UTIL::get_clock_type(atom);
                    if (src_type == CDB_CLKBUF_CLOCK_TYPE_AUTO) {
                        CUT_CLKBUF_UTIL::set_clock_type(atom, user_type);
                        valid = false;
                    } else if (src_type == user_type) {
                        valid = false;
                    } else {
                        l_ftk_module_clocks_critical_warning("clkbuf with type %d feeding iterm of type %d", src_type,
                                                             user_type);
                    }
                } else if (atom->is_fractional_pll() && oterm->is_used_as(DB_OPORT_FBCLK)) {
                    valid = false;
                }
                CDB_ATOM_NODE* dest = iterm->get_my_node();
                // A destination that is a clock buffer takes the user type if it is AUTO and warns
                // on a mismatch. It is never a candidate.
                if (dest->is_clkbuf()) {
                    const CDB_CLKBUF_CLOCK_TYPE_ENUM dest_type = CUT_CLKBUF_UTIL::get_clock_type(dest);
                    if (dest_type == CDB_CLKBUF_CLOCK_TYPE_AUTO) {
                        CUT_CLKBUF_UTIL::set_clock_type(dest, user_type);
                    } else if (dest_type != user_type) {
                        l_ftk_module_clocks_critical_warning("clkbuf with type %d is fed by iterm of type %d",
                                                             dest_type, user_type);
                    }
                    valid = false;
                }
                if (valid) candidates.push_back(iterm);
            }

            if (!candidates.empty()) {
                bool allow_promotion = false;
                // The partial-reconfiguration check may forbid promotion and may clear result. In
                // either case the remaining cases are skipped for this term.
                can_user_promoted_oterm_be_promoted_for_pr(oterm, &allow_promotion, &result);
                if (allow_promotion) create_and_insert_clkena_atoms_on_iterms(oterm, candidates, false, "user");
                continue;
            }
            const int pr_type = get_pr_required_signal_type_for_oterm(oterm, &result);
            if (pr_type != CDB_CLKBUF_CLOCK_TYPE_INVALID) {
                create_and_insert_clkena_atom(oterm, FTK_ITERM_VECTOR(), static_cast<CDB_CLKBUF_CLOCK_TYPE_ENUM>(pr_type),
                                              false, "partial reconfig");
                continue;
            }
            // With create false, only an existing fitter name that no atom uses is returned.
            const HDB_INSTANCE_NAME* iname = ftk_clocks_get_fitter_created_clkena_iname(oterm, false);
            if (!ftk_clocks_is_iname_location_constrained(iname)) continue;
            if (m_verbose_pre_proc) {
                ftk_msg_debug("CLOCKS Preproc: CLKENA %s is location constrained to %s",
                              iname->get_short_hpath().c_str(), HDB_LOCATION_OPTION::get_option(iname)->get_value_str());
            }
            create_and_insert_clkena_atom(oterm, FTK_ITERM_VECTOR(), CDB_CLKBUF_CLOCK_TYPE_AUTO, false,
                                          "location constrained");
        }
    }
    return result;
}

// For each output term with a recommended core clock type, buffers every fanout a clock network
// may drive, with merging allowed. When a type is also required, each fanout a clock cannot drive
// posts an error: one reachable by routing has its Global setting reset to AUTO. Unlike the user
// pass, this pass keeps going after a failure.
bool FTK_MODULE_CLOCKS::insert_missing_clkena_atoms() {
    if (m_skip_missing_clkena_insertion) {
        ftk_msg_debug("CLOCKS: skipped missing CLKENA insertion via INI");
        return true;
    }
    FTK_CLOCKS_PROFILE_BIN bin("FTK_MODULE_CLOCKS::insert_missing_clkena_atoms");
    FITCC_DESIGN* design = FITCC_ENV::s_env->get_design();
    bool result = true;
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        CDB_ATOM_NODE* atom = design->get_atom(id);
        if (atom == NULL) continue;
        const CDB_ATOM_NODE::OTERM_VECTOR oterms = atom->get_output_terms();
        for (CDB_ATOM_OTERM* oterm : oterms) {
            if (oterm == NULL || get_oterm_recommended_core_clock_type(oterm) == CDB_CLKBUF_CLOCK_TYPE_INVALID) continue;
            const int required = ftk_clocks_get_oterm_required_clock_type(m_place_info, oterm);
            FTK_ITERM_VECTOR collected;
            for (CDB_ATOM_ITERM* iterm = oterm->get_first_fanout(); iterm != NULL; iterm = iterm->get_next_fanout()) {
                if (ftk_clocks_is_valid_global_dest(m_place_info, iterm)) {
                    collected.push_back(iterm);
                    continue;
                }
                if (required == CDB_CLKBUF_CLOCK_TYPE_INVALID) continue;
                CDB_ATOM_NODE* dest = iterm->get_my_node();
                const char* port_name = dest->get_input_port_name(iterm->get_any_usage_as());
                const std::string source_name = ftk_clocks_name(oterm);
                const std::string dest_name = ftk_clocks_name(dest);
                if (ftk_clocks_is_valid_routing_dest(m_place_info, iterm)) {
                    iterm->set_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_AUTO);
                    MSG_FTK_MODULE_CLOCKS::E::FTK_CLKBUF_DESTINATION_ASGN_OFF(source_name.c_str(), dest_name.c_str(),
                                                                             port_name != NULL ? port_name : "")
                        ->post();
                    result = false;
                } else if (ftk_clocks_atom_is_in_core(dest)) {
                    MSG_FTK_MODULE_CLOCKS::E::FTK_CORE_CLKBUF_DESTINATION_GLOBAL_OFF(
                        source_name.c_str(), dest_name.c_str(), port_name != NULL ? port_name : "")
                        ->post();
                    result = false;
                }
            }
            if (!collected.empty()) {
                create_and_insert_clkena_atoms_on_iterms(
                    oterm, collected, true, required != CDB_CLKBUF_CLOCK_TYPE_INVALID ? "required" : "recommended");
            }
        }
    }
    return result;
}

// Enforces the device's limit on non-global control signals per register. SCLR, SLOAD and ENA
// inputs that have a source always count. CLK and ACLR inputs count too when they have a source
// and are not yet global. Anything over the limit must be made global. Example: with a limit of 3,
// a register with sourced SCLR and ENA plus non-global CLK and ACLR has excess 2 + 2 - 3 = 1.
bool FTK_MODULE_CLOCKS::insert_required_clkena_atoms_for_ff_lab_legality() {
    FTK_CLOCKS_LAB_LEGALITY_SCOPE scope;
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_skip = cfg_is_on("ftk_module_clocks_skip_insert_required_clkena_atoms_for_ff_lab_legality", false);
    if (s_skip) {
        ftk_msg_debug("CLOCKS: skipped required CLKENA insertion for FF LAB legality via INI");
        return true;
    }
    FTK_CLOCKS_PROFILE_BIN bin("FTK_MODULE_CLOCKS::insert_required_clkena_atoms_for_ff_lab_legality");
    // The limit is read once per process. A missing value gives INT_MAX, which turns the pass off,
    // except in the two named families, where a missing value is an internal error.
    static const int s_max_non_global_ff_control_signals = []() {
        const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
        const DEV_BASIC_INFO* info = device != NULL ? device->get_basic_info() : NULL;
        return info != NULL && info->is_valid_int_enum(DEV_BASIC_INFO_INT_MAX_NON_GLOBAL_FF_CONTROL_SIGNALS)
                   ? info->get_int_data(DEV_BASIC_INFO_INT_MAX_NON_GLOBAL_FF_CONTROL_SIGNALS)
                   : INT_MAX;
    }();
    static const int s_family = get_family_code();
    const int max_non_global_ff_control_signals = s_max_non_global_ff_control_signals;
    if (s_family == DEV_FAMILY_DRALEN || s_family == DEV_FAMILY_MIRTEL) {
        FTK_IE_UNLESS(max_non_global_ff_control_signals != INT_MAX);
    }
    if (max_non_global_ff_control_signals == INT_MAX) return true;

    static const DB_INPUT_PORT_TYPE s_always_counted[] = {DB_IPORT_SCLR, DB_IPORT_SLOAD, DB_IPORT_ENA};
    static const DB_INPUT_PORT_TYPE s_promotable[] = {DB_IPORT_CLK, DB_IPORT_ACLR};
    FITCC_DESIGN* design = FITCC_ENV::s_env->get_design();
    std::vector<FTK_CLOCKS_PROMOTION_REQUIREMENT, MEM_STL_ALLOCATOR<FTK_CLOCKS_PROMOTION_REQUIREMENT> > requirements;
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        const CDB_ATOM_NODE* atom = design->get_atom(id);
        if (atom == NULL || !atom->is_ff()) continue;
        int always_counted = 0;
        for (DB_INPUT_PORT_TYPE port : s_always_counted) {
            const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, 0);
            always_counted += iterm != NULL && iterm->get_source() != NULL;
        }
        FTK_CLOCKS_PROMOTION_REQUIREMENT requirement;
        for (DB_INPUT_PORT_TYPE port : s_promotable) {
            CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, 0);
            // An input without a source has nothing to put on a clock network.
            if (iterm != NULL && iterm->get_source() != NULL && !iterm_is_already_global(iterm)) {
                requirement.iterms.push_back(iterm);
            }
        }
        requirement.excess =
            always_counted + static_cast<int>(requirement.iterms.size()) - max_non_global_ff_control_signals;
        if (requirement.excess > 0) requirements.push_back(requirement);
    }
    for (const FTK_CLOCKS_PROMOTION_REQUIREMENT& requirement : requirements) {
        ftk_msg_debug("Must promote %d of the following iterms:", requirement.excess);
        for (const CDB_ATOM_ITERM* iterm : requirement.iterms) {
            ftk_msg_debug("  %s", ftk_clocks_name(iterm->get_source()).c_str());
        }
    }

    // Promotes a source by putting every fanout a clock network may drive behind one AUTO buffer
    // with merging allowed. Other registers fed by the same source become global too.
    const auto promote = [this](CDB_ATOM_OTERM* source) {
        FTK_ITERM_VECTOR collected;
        for (CDB_ATOM_ITERM* iterm = source->get_first_fanout(); iterm != NULL; iterm = iterm->get_next_fanout()) {
            if (ftk_clocks_is_valid_global_dest(m_place_info, iterm)) collected.push_back(iterm);
        }
        create_and_insert_clkena_atom(source, collected, CDB_CLKBUF_CLOCK_TYPE_AUTO, true, "LSIM legalization");
    };
    std::vector<CDB_ATOM_OTERM*, MEM_STL_ALLOCATOR<CDB_ATOM_OTERM*> > forced_sources;
    for (FTK_CLOCKS_PROMOTION_REQUIREMENT& requirement : requirements) {
        // When excess equals the candidate count, every candidate must be promoted. Example: with
        // a limit of 3, sourced SCLR, SLOAD and ENA plus one non-global CLK give 3 + 1 - 3 = 1,
        // which equals 1 candidate. Their sources are promoted once each, before the greedy loop
        // runs.
        if (requirement.excess != static_cast<int>(requirement.iterms.size())) continue;
        for (CDB_ATOM_ITERM* iterm : requirement.iterms) {
            if (std::find(forced_sources.begin(), forced_sources.end(), iterm->get_source()) == forced_sources.end()) {
                forced_sources.push_back(iterm->get_source());
            }
        }
        requirement.excess = 0;
    }
    for (CDB_ATOM_OTERM* source : forced_sources) promote(source);

    // Each round recounts, drops satisfied requirements, and promotes the heaviest source among
    // inputs a clock network may drive. The chosen input is among those the promotion moves, and
    // it counts as global on the next round. The loop ends when no candidate source has a weight
    // above zero.
    for (;;) {
        // Inputs that became global since count against their requirement.
        for (FTK_CLOCKS_PROMOTION_REQUIREMENT& requirement : requirements) {
            for (auto it = requirement.iterms.begin(); it != requirement.iterms.end();) {
                if (iterm_is_already_global(*it)) {
                    it = requirement.iterms.erase(it);
                    --requirement.excess;
                } else {
                    ++it;
                }
            }
        }
        requirements.erase(std::remove_if(requirements.begin(), requirements.end(),
                                          [](const FTK_CLOCKS_PROMOTION_REQUIREMENT& requirement) {
                                              return requirement.excess <= 0;
                                          }),
                           requirements.end());
        // Only an input a clock network may drive can leave a requirement; a signal of
        // no weight is not worth one.
        CDB_ATOM_OTERM* best = NULL;
        unsigned best_weight = 0;
        for (const FTK_CLOCKS_PROMOTION_REQUIREMENT& requirement : requirements) {
            for (CDB_ATOM_ITERM* iterm : requirement.iterms) {
                if (!ftk_clocks_is_valid_global_dest(m_place_info, iterm)) continue;
                const unsigned weight = get_global_promotion_weight(iterm->get_source());
                if (weight > best_weight) {
                    best = iterm->get_source();
                    best_weight = weight;
                }
            }
        }
        if (best == NULL) break;
        promote(best);
    }
    return true;
}

// Only AUTO clock buffers that have an exact site are changed: the site's global id fixes their
// clock type, and every other buffer is left as it is.
bool FTK_MODULE_CLOCKS::adjust_clkena_clock_types_for_clkbuf_location_asgs() {
    if (m_skip_clkena_clock_type_adjustment_for_location_asgs) {
        ftk_msg_debug("CLOCKS: skipped CLKENA clock type adjustment for location asgs via INI");
        return true;
    }
    FITCC_DESIGN* design = FITCC_ENV::s_env->get_design();
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        CDB_ATOM_NODE* atom = design->get_atom(id);
        if (atom == NULL || !atom->is_clkbuf() || CUT_CLKBUF_UTIL::get_clock_type(atom) != CDB_CLKBUF_CLOCK_TYPE_AUTO) {
            continue;
        }
        const DEV_GLOBAL_ID site = get_exact_clkbuf_site(atom);
        if (site == DEV_ILLEGAL_GLOBAL_ID) continue;
        const CDB_CLKBUF_CLOCK_TYPE_ENUM clock_type = CUT_CLKBUF_UTIL::find_clock_type_for_gid(site);
        CUT_CLKBUF_UTIL::set_clock_type(atom, clock_type);
        if (m_verbose_pre_proc) {
            ftk_msg_debug("CLOCKS Preproc: Setting clock type of %s (from exact location asg %s) = %s",
                          ftk_clocks_name(atom).c_str(), gid_to_string(site).c_str(),
                          astr_get_debug_string(clock_type).c_str());
        }
    }
    return true;
}
