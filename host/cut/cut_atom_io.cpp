/*
 * Answers questions about IO pins in an atom netlist and edits them. A pad atom reaches its input
 * buffer through its pad output and its output buffer through its pad input; a pseudo-differential
 * output adds a splitter whose two sides feed two output buffers. The anonymous helpers walk these
 * links, and placed_dev_pad maps a pin to the device pad at its placed or user-locked block, which
 * the HSSI, pad-kind and legality checks read. Complements are looked up first among pairs
 * recorded by define_differential_pair, then through the netlist links. Creating one checks every
 * precondition before adding any atom and reports each new atom through new_atoms.
 */
#include "host/cut/cut_atom_io.h"

#include <string>

#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cga_interface.h"
#include "host/cut/cut_atom_util.h"
#include "host/cut/cut_msgs.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dev_pad_info.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fiomgr/fiomgr_io_manager.h"
#include "host/fiomgr/fiomgr_msgs.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_device.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/fsac/fsac_op.h"
#include "host/dstr/dstr_translator.h"
#include "host/hdb/hdb_instance_name.h"
#include "host/hdb/hdb_option.h"

namespace {

// These filters let first_fanout_atom and get_atom_via_atom_iterm pick atoms of one kind.
class IS_PAD_FILTER : public CUT_ATOM_FILTER {
public:
    bool accept(const CDB_ATOM_NODE* atom) const override { return atom->is_io_pad(); }
};

class IS_IBUF_FILTER : public CUT_ATOM_FILTER {
public:
    bool accept(const CDB_ATOM_NODE* atom) const override { return atom->is_io_ibuf(); }
};

class IS_OBUF_FILTER : public CUT_ATOM_FILTER {
public:
    bool accept(const CDB_ATOM_NODE* atom) const override { return atom->is_io_obuf(); }
};

// The block of the pin: where it is placed, else where the user's location
// assignment puts it; -1 when neither says.
DEV_GLOBAL_ID pin_block(const CDB_ATOM_NODE* pad) {
    // A placed pad's location index is used directly as its block id.
    if (pad->get_location_index() >= 0) return static_cast<DEV_GLOBAL_ID>(pad->get_location_index());
    const FITCC_ENV* env = FITCC_ENV::get_env();
    FMAIN_LOCKED_CONSTRAINT locked;
    // A missing environment, design or device gives the illegal id, and so does the lack of a
    // user-sourced locked constraint. A locked constraint that does not fix the location exactly
    // does the same, so a partial assignment counts as none.
    if (env == nullptr || env->get_design() == nullptr || env->get_device() == nullptr ||
        !env->get_design()
             ->get_atom_location_constraint(static_cast<int>(pad->get_id()))
             .get_locked_constraint(locked, FMAIN_USER_ASSIGNMENT_SOURCE) ||
        !locked.is_specified_exactly()) {
        return DEV_ILLEGAL_GLOBAL_ID;
    }
    // The device turns the exact x, y and sub-location into the block id for this atom.
    return env->get_device()->get_gid_for_atom(pad, locked.get_x(), locked.get_y(), locked.get_sub_location());
}

// The device pad of a pin; null for a pin without one.
const DEV_PAD* placed_dev_pad(const CDB_ATOM_NODE* pad) {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    // Only pad atoms are looked up; any other atom, or a device without pad info, gives null
    // before any block is worked out.
    if (pad == nullptr || !pad->is_io_pad() || device == nullptr || device->get_pad_info() == nullptr) return nullptr;
    const DEV_GLOBAL_ID gid = pin_block(pad);
    return gid == DEV_ILLEGAL_GLOBAL_ID ? nullptr : device->get_pad_info()->get_pad_by_global_id(gid);
}

bool pad_bool(const DEV_PAD* pad, DEV_PAD_BOOL_DATA_ENUM key) {
    // A key the pad does not hold reads as false, so an absent flag and a false flag are treated
    // alike.
    return pad != nullptr && pad->is_valid_bool_enum(key) && pad->get_bool_data(key);
}

std::string dev_pad_name(const DEV_PAD* pad) {
    // Without a name string, the pad's numeric id is used as its printed name.
    return pad->is_valid_string_enum(DEV_PAD_STRING_NAME) ? pad->get_string_data(DEV_PAD_STRING_NAME)
                                                          : std::to_string(pad->get_id());
}

bool is_hssi_pad(const DEV_PAD* pad) {
    // A pad counts as HSSI when either its HSSI input flag or its HSSI output flag is set.
    return pad_bool(pad, DEV_PAD_BOOL_IS_HSSI_IN) || pad_bool(pad, DEV_PAD_BOOL_IS_HSSI_OUT);
}

CDB_ATOM_NODE* first_fanout_atom(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, const CUT_ATOM_FILTER& filter) {
    // Only the first fanout the filter accepts, in fanout-chain order, is returned; a null atom,
    // no such port or no accepted fanout gives null.
    const CDB_ATOM_OTERM* oterm = atom ? atom->get_output_term_by_type(port) : nullptr;
    for (const CDB_ATOM_ITERM* fanout = oterm ? oterm->get_first_fanout() : nullptr; fanout != nullptr;
         fanout = fanout->get_next_fanout()) {
        if (filter.accept(fanout->get_my_node())) return fanout->get_my_node();
    }
    return nullptr;
}

// The input buffer and the port of it that the pad drives.
CDB_ATOM_NODE* driven_input_buffer(const CDB_ATOM_NODE* pad, DB_INPUT_PORT_TYPE* port) {
    const CDB_ATOM_OTERM* oterm = pad ? pad->get_output_term_by_type(DB_OPORT_PAD_OUT) : nullptr;
    for (const CDB_ATOM_ITERM* fanout = oterm ? oterm->get_first_fanout() : nullptr; fanout != nullptr;
         fanout = fanout->get_next_fanout()) {
        // The first input buffer in the pad output's fanout is taken, whichever of its inputs the
        // pad feeds. `port` is written only when one is found, so callers set it to a sentinel
        // beforehand.
        if (fanout->get_my_node()->is_io_ibuf()) {
            *port = fanout->get_port_type();
            return fanout->get_my_node();
        }
    }
    return nullptr;
}

// The output buffer and its output port that drive the pad.
CDB_ATOM_NODE* driving_output_buffer(const CDB_ATOM_NODE* pad, DB_OUTPUT_PORT_TYPE* port) {
    // The pad's input counts only when it is connected to a source on an output buffer; as above,
    // `port` is written only on success.
    const CDB_ATOM_ITERM* iterm = pad ? pad->get_input_term_by_type(DB_IPORT_PAD_IN) : nullptr;
    const CDB_ATOM_OTERM* source = cdb_is_connected(iterm) ? iterm->get_source() : nullptr;
    if (source == nullptr || !source->get_my_node()->is_io_obuf()) return nullptr;
    *port = source->get_port_type();
    return source->get_my_node();
}

CDB_ATOM_NODE* pad_driven_by(const CDB_ATOM_NODE* obuf, DB_OUTPUT_PORT_TYPE port) {
    IS_PAD_FILTER pad;
    return first_fanout_atom(obuf, port, pad);
}

DB_OUTPUT_PORT_TYPE other_side(DB_OUTPUT_PORT_TYPE port) {
    // Maps the positive buffer output to the negative one; every other port, the negative output
    // included, maps to the positive one, so BUFFER_OUT_BAR gives BUFFER_OUT.
    return port == DB_OPORT_BUFFER_OUT ? DB_OPORT_BUFFER_OUT_BAR : DB_OPORT_BUFFER_OUT;
}

// The splitter that drives the pad's output buffer, and which of its sides.
CDB_ATOM_NODE* driving_splitter(const CDB_ATOM_NODE* pad, DB_OUTPUT_PORT_TYPE* side) {
    DB_OUTPUT_PORT_TYPE obuf_port = DB_MAX_OUTPUT_PORT_TYPE;
    const CDB_ATOM_NODE* obuf = driving_output_buffer(pad, &obuf_port);
    // Walks from the pad to its output buffer, then from that buffer's input back to its source,
    // which counts only when it is a pseudo-differential splitter; `side` then tells which
    // splitter output feeds this chain.
    const CDB_ATOM_ITERM* in = obuf ? obuf->get_input_term_by_type(DB_IPORT_BUFFER_IN) : nullptr;
    const CDB_ATOM_OTERM* source = cdb_is_connected(in) ? in->get_source() : nullptr;
    if (source == nullptr || !source->get_my_node()->is_pseudo_diff_out()) return nullptr;
    *side = source->get_port_type();
    return source->get_my_node();
}

// A pin of the pad's netlist, not yet in it: "<pad>(n)", made unique, with the pad's
// standard and differential mode.
CDB_ATOM_NODE* new_complement_pad(CDB_ATOM_NODE* pad) {
    // The new atom takes the pad's wysiwyg type and has no terminals yet; nothing here links it or
    // adds it to new_atoms, so the caller must do both.
    CDB_ATOM_NODE* complement = new CDB_ATOM_NODE(pad->get_wysiwyg_type(), false);
    complement->initialize();
    HDB_INSTANCE_NAME* name = pad->get_name();
    if (name != nullptr) {
        HDB_INSTANCE_NAME_TABLE* table = name->get_table();
        const std::string base = std::string(pad->get_string_hpath()) + "(n)";
        std::string path = base;
        // Takes the first name the table does not hold: for a pad at a/b it tries a/b(n), then
        // a/b(n)~1, a/b(n)~2 and so on. A pad without a name leaves the complement unnamed.
        for (int n = 1; table->find(path.c_str()) != nullptr; ++n) path = base + "~" + std::to_string(n);
        complement->set_name(table->get_or_create(path.c_str()));
    }
    // Copies the pad's effective standard as get_atom_io_std_using_cga reads it, so a standard set
    // through CGA carries over; a standard outside the valid range is not written.
    CUT_ATOM_IO::set_atom_io_std_using_cga(complement, CUT_ATOM_IO::get_atom_io_std_using_cga(pad));
    return complement;
}

}  // namespace

DEV_IO_STANDARD_ENUM CUT_ATOM_IO::get_atom_io_std_using_cga(const CDB_ATOM_NODE* atom) {
    // Four sources are read in turn, each overriding the one before: the built-in default, the
    // device's default standard, the user's IO standard assignment on the atom's name, and last
    // any CGA value on the atom.
    int value = CUT_ATOM_IO_DEFAULT_IO_STANDARD;
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DEV_PAD_INFO* pad_info = device ? device->get_pad_info() : nullptr;
    if (pad_info != nullptr && pad_info->is_valid_int_enum(DEV_PAD_INFO_INT_DEFAULT_IO_STANDARD))
        value = pad_info->get_int_data(DEV_PAD_INFO_INT_DEFAULT_IO_STANDARD);
    const HDB_OPTION_INTERFACE* assignments = atom ? HDB_INSTANCE_ASSIGNMENTS::find(atom->get_name()) : nullptr;
    const char* assigned = assignments ? assignments->get_value(ACF_IO_STANDARD) : nullptr;
    const DEV_IO_STANDARD_ENUM user_std = DSTR_TRANSLATOR::get_instance()->get_dev_io_standard_enum_by_string(assigned);
    if (user_std != DEV_IO_STANDARD_INVALID) value = user_std;
    // A standard the fitter gave the pin since overrides the user's.
    cga_current_interface()->get_enum_data(atom, CGA_ENUM_IO_STANDARD, &value);
    return static_cast<DEV_IO_STANDARD_ENUM>(value);
}

bool CUT_ATOM_IO::set_atom_io_std_using_cga(CDB_ATOM_NODE* atom, DEV_IO_STANDARD_ENUM io_std) {
    // Both ends of the enum range are rejected before the CGA interface is touched; otherwise the
    // result is whatever set_enum_data returns.
    if (io_std <= DEV_IO_STANDARD_INVALID || io_std >= DEV_IO_STANDARD_MAX) return false;
    return cga_current_interface()->set_enum_data(atom, CGA_ENUM_IO_STANDARD, io_std);
}

void CUT_ATOM_IO::find_default_io_std_descriptor(DEV_IO_STANDARD_DESC* descriptors[DEV_IO_STANDARD_MAX],
                                                 const DEV_PAD_INFO* pad_info) {
    // With no pad info given, the current device's pad info is used.
    if (pad_info == nullptr) {
        const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
        pad_info = device ? device->get_pad_info() : nullptr;
    }
    // Every index from 0 below DEV_IO_STANDARD_MAX is written, so `descriptors` needs that many
    // slots; with no pad info at all, each slot is set to null rather than left as it was.
    for (int s = 0; s < DEV_IO_STANDARD_MAX; ++s) {
        descriptors[s] =
            pad_info ? pad_info->get_default_desc_for_io_standard(static_cast<DEV_IO_STANDARD_ENUM>(s)) : nullptr;
    }
}

// A pin's direction comes from which buffers it reaches: input only, output only, or both. A pin
// with neither, or an atom that is not a pad, is none of the three.
bool CUT_ATOM_IO::is_input_pin(const CDB_ATOM_NODE* pad) {
    return get_input_buffer(pad) != nullptr && get_output_buffer(pad) == nullptr;
}

bool CUT_ATOM_IO::is_output_pin(const CDB_ATOM_NODE* pad) {
    return get_input_buffer(pad) == nullptr && get_output_buffer(pad) != nullptr;
}

bool CUT_ATOM_IO::is_bidir_pin(const CDB_ATOM_NODE* pad) {
    return get_input_buffer(pad) != nullptr && get_output_buffer(pad) != nullptr;
}

// A placed HSSI pad is positive when its POS flag is set and negative otherwise; a pin with no
// device pad, or on a pad that is not HSSI, is neither.
bool CUT_ATOM_IO::is_hssi_pos(const CDB_ATOM_NODE* pad) {
    const DEV_PAD* dev_pad = placed_dev_pad(pad);
    return is_hssi_pad(dev_pad) && pad_bool(dev_pad, DEV_PAD_BOOL_IS_HSSI_POS);
}

bool CUT_ATOM_IO::is_hssi_neg(const CDB_ATOM_NODE* pad) {
    const DEV_PAD* dev_pad = placed_dev_pad(pad);
    return is_hssi_pad(dev_pad) && !pad_bool(dev_pad, DEV_PAD_BOOL_IS_HSSI_POS);
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_complement_io(const CDB_ATOM_NODE* pad) const {
    if (pad == nullptr || !pad->is_io_pad()) return nullptr;
    // Recorded pairs and the input or output buffer links are tried first.
    CDB_ATOM_NODE* partner = get_complement_pad_atom_if_exists(pad, nullptr);
    if (partner == nullptr) {
        // The two pins of a pseudo-differential output hang on the two sides of one splitter.
        DB_OUTPUT_PORT_TYPE side = DB_MAX_OUTPUT_PORT_TYPE;
        const CDB_ATOM_NODE* splitter = driving_splitter(pad, &side);
        IS_OBUF_FILTER is_obuf;
        const CDB_ATOM_NODE* other_obuf = splitter ? first_fanout_atom(splitter, other_side(side), is_obuf) : nullptr;
        // When those give nothing, the search goes from the pad's splitter to the output buffer on
        // its other side, then to the pad that buffer drives from its positive output.
        partner = other_obuf ? pad_driven_by(other_obuf, DB_OPORT_BUFFER_OUT) : nullptr;
    }
    if (partner == nullptr || partner == pad) return nullptr;
    // A partner on a pad other than the pair's second pad is no complement there.
    const DEV_PAD* dev_pad = placed_dev_pad(pad);
    const DEV_PAD* partner_pad = placed_dev_pad(partner);
    // When either pin lacks a device pad there is nothing to compare, so the netlist partner is
    // returned as found.
    if (dev_pad == nullptr || partner_pad == nullptr) return partner;
    // Only this pad's complement id is read. For example, a pad whose complement id is 37 accepts
    // a partner only on pad 37, whatever the partner's pad names as its own complement.
    const bool paired = dev_pad->is_valid_int_enum(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID) &&
                        dev_pad->get_int_data(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID) == static_cast<int>(partner_pad->get_id());
    return paired ? partner : nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_complement_pad_atom_if_exists(const CDB_ATOM_NODE* pad, bool* complement_first) const {
    // `complement_first` is cleared first, so it reads false whenever null is returned.
    if (complement_first) *complement_first = false;
    bool partner_first = false;
    // A recorded pair wins over anything the netlist shows.
    if (CDB_ATOM_NODE* partner = get_differential_pair_partner(pad, &partner_first)) {
        if (complement_first) *complement_first = partner_first;
        return partner;
    }
    IS_PAD_FILTER is_pad;
    DB_INPUT_PORT_TYPE ibuf_port = DB_MAX_INPUT_PORT_TYPE;
    if (const CDB_ATOM_NODE* ibuf = driven_input_buffer(pad, &ibuf_port)) {
        // When the pad feeds the buffer's negative input, the complement is the pad on the
        // positive input and comes first. When it feeds the positive input, the complement is the
        // pad on the negative input and comes second.
        const bool negative = ibuf_port == DB_IPORT_IBUF_INBAR;
        CDB_ATOM_NODE* other = CUT_ATOM_UTIL::get_atom_via_atom_iterm(
            ibuf, negative ? DB_IPORT_IBUF_IN : DB_IPORT_IBUF_INBAR, 0, &is_pad);
        if (other != nullptr) {
            if (complement_first) *complement_first = negative;
            return other;
        }
    }
    DB_OUTPUT_PORT_TYPE obuf_port = DB_MAX_OUTPUT_PORT_TYPE;
    if (const CDB_ATOM_NODE* obuf = driving_output_buffer(pad, &obuf_port)) {
        // For an output pin, the complement is the pad driven from the buffer's other output; it
        // comes first when this pad hangs on the negative output.
        CDB_ATOM_NODE* other = pad_driven_by(obuf, other_side(obuf_port));
        if (other != nullptr) {
            if (complement_first) *complement_first = obuf_port == DB_OPORT_BUFFER_OUT_BAR;
            return other;
        }
    }
    return nullptr;
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_complement_pad_atom_for_pseudo_diff_output_if_exists(
    MEM_MANAGER& /*segment*/, CDB_ATOM_NODE* pad, bool* complement_first, bool* result, bool* legalize,
    CUT_ATOM_NODE_LIST& /*new_atoms*/) {
    *complement_first = false;
    *legalize = false;
    DB_OUTPUT_PORT_TYPE side = DB_MAX_OUTPUT_PORT_TYPE;
    const CDB_ATOM_NODE* splitter = driving_splitter(pad, &side);
    if (splitter == nullptr) {
        *result = false;
        return nullptr;
    }
    *complement_first = side == DB_OPORT_BUFFER_OUT_BAR;
    IS_OBUF_FILTER is_obuf;
    const CDB_ATOM_NODE* other_obuf = first_fanout_atom(splitter, other_side(side), is_obuf);
    // No output buffer on the splitter's other side returns null with `legalize` still false.
    if (other_obuf == nullptr) return nullptr;
    CDB_ATOM_NODE* other = pad_driven_by(other_obuf, DB_OPORT_BUFFER_OUT);
    // A buffer on the other side that drives no pad sets `legalize`, the case that
    // legalize_splitter_missing_complement_pad repairs.
    if (other == nullptr) *legalize = true;
    return other;
}

CDB_ATOM_NODE* CUT_ATOM_IO::legalize_splitter_missing_complement_pad(MEM_MANAGER& /*segment*/, CDB_ATOM_NODE* pad,
                                                                    bool /*complement_first*/,
                                                                    CUT_ATOM_NODE_LIST& new_atoms) {
    DB_OUTPUT_PORT_TYPE side = DB_MAX_OUTPUT_PORT_TYPE;
    const CDB_ATOM_NODE* splitter = driving_splitter(pad, &side);
    IS_OBUF_FILTER is_obuf;
    CDB_ATOM_NODE* other_obuf = splitter ? first_fanout_atom(splitter, other_side(side), is_obuf) : nullptr;
    // Does nothing and returns null unless the splitter's other side has an output buffer whose
    // positive output drives no pad.
    if (other_obuf == nullptr || pad_driven_by(other_obuf, DB_OPORT_BUFFER_OUT) != nullptr) return nullptr;
    CDB_ATOM_NODE* complement = new_complement_pad(pad);
    CDB_ATOM_OTERM* out = other_obuf->get_output_term_by_type(DB_OPORT_BUFFER_OUT);
    // The buffer's positive output is created when absent, so the new pin's input has a source to
    // connect to.
    if (out == nullptr) out = other_obuf->create_output_term(DB_OPORT_BUFFER_OUT);
    complement->create_input_term(DB_IPORT_PAD_IN)->connect(out);
    new_atoms.push_back(complement);
    return complement;
}

void CUT_ATOM_IO::set_differential_mode(CDB_ATOM_NODE* pad, bool differential) {
    // Sets the flag on whichever of the pin's two buffers exist; a pin with neither is left
    // unchanged.
    for (CDB_ATOM_NODE* buffer : {get_input_buffer(pad), get_output_buffer(pad)}) {
        if (buffer != nullptr) cut_cga_set_bool_data(buffer, CGA_BOOL_DIFFERENTIAL_MODE, differential);
    }
}

CDB_ATOM_NODE* CUT_ATOM_IO::create_lvds_complement_atom(MEM_MANAGER& /*segment*/, CDB_ATOM_NODE* pad,
                                                        bool true_differential, CUT_ATOM_NODE_LIST& new_atoms) {
    if (pad == nullptr || !pad->is_io_pad()) return nullptr;
    DB_INPUT_PORT_TYPE ibuf_port = DB_MAX_INPUT_PORT_TYPE;
    CDB_ATOM_NODE* ibuf = driven_input_buffer(pad, &ibuf_port);
    DB_OUTPUT_PORT_TYPE obuf_port = DB_MAX_OUTPUT_PORT_TYPE;
    CDB_ATOM_NODE* obuf = driving_output_buffer(pad, &obuf_port);
    DB_OUTPUT_PORT_TYPE side = DB_MAX_OUTPUT_PORT_TYPE;
    // A splitter is looked for only for an output pin being given a pseudo-differential
    // complement.
    CDB_ATOM_NODE* splitter = obuf && !true_differential ? driving_splitter(pad, &side) : nullptr;

    // Everything is checked before anything is made, so a refusal leaves no atoms; it
    // says why, since the caller only learns that no pin was made.
    const auto refuse = [pad](const char* reason) -> CDB_ATOM_NODE* {
        MSG_E* message = cut_msg_cannot_create_complement_pin(pad->get_string_hpath(), reason);
        message->add_atom_location(pad->get_id(), pad->get_string_hpath());
        message->post();
        return nullptr;
    };
    if (ibuf == nullptr && obuf == nullptr) return refuse("the pin has neither an input buffer nor an output buffer");
    // The pad must feed the input buffer's positive input, and the negative input must not exist
    // yet, because the complement is connected there.
    if (ibuf != nullptr && (ibuf_port != DB_IPORT_IBUF_IN || ibuf->get_input_term_by_type(DB_IPORT_IBUF_INBAR))) {
        return refuse("its input buffer takes it on the negative input or has a negative input already");
    }
    if (obuf != nullptr) {
        if (obuf_port != DB_OPORT_BUFFER_OUT) return refuse("it is driven from the negative output of its output buffer");
        // A true-differential output uses the buffer's own negative output, which must be free. A
        // pseudo-differential output needs the output buffer fed from the splitter's positive
        // side, with the splitter's negative side free.
        if (true_differential && cdb_is_connected(obuf->get_output_term_by_type(DB_OPORT_BUFFER_OUT_BAR))) {
            return refuse("the negative output of its output buffer drives something else");
        }
        if (!true_differential &&
            (splitter == nullptr || side != DB_OPORT_BUFFER_OUT ||
             cdb_is_connected(splitter->get_output_term_by_type(DB_OPORT_BUFFER_OUT_BAR)))) {
            return refuse("a pseudo-differential output needs a splitter driving its output buffer from the positive "
                          "output, with the negative output free");
        }
    }

    CDB_ATOM_NODE* complement = new_complement_pad(pad);
    new_atoms.push_back(complement);
    if (ibuf != nullptr) {
        // The complement's new pad output feeds a newly created negative input of the input
        // buffer.
        complement->create_output_term(DB_OPORT_PAD_OUT);
        ibuf->create_input_term(DB_IPORT_IBUF_INBAR)->connect(complement->get_output_term_by_type(DB_OPORT_PAD_OUT));
    }
    if (obuf != nullptr) {
        CDB_ATOM_ITERM* pad_in = complement->create_input_term(DB_IPORT_PAD_IN);
        if (true_differential) {
            CDB_ATOM_OTERM* bar = obuf->get_output_term_by_type(DB_OPORT_BUFFER_OUT_BAR);
            // An existing but unconnected negative output is reused; otherwise one is created.
            pad_in->connect(bar ? bar : obuf->create_output_term(DB_OPORT_BUFFER_OUT_BAR));
        } else {
            // The pseudo-differential case adds a second output buffer of the same type, named
            // from the complement with "output". It is fed from the splitter's negative side and
            // drives the complement; both new atoms go into new_atoms, the complement first.
            CDB_ATOM_NODE* bar_obuf = new CDB_ATOM_NODE(obuf->get_wysiwyg_type(), false);
            bar_obuf->initialize();
            if (complement->get_name() != nullptr) {
                bar_obuf->set_name(
                    complement->get_name()->get_table()->create_synthesized(complement->get_name(), "output"));
            }
            CDB_ATOM_OTERM* bar = splitter->get_output_term_by_type(DB_OPORT_BUFFER_OUT_BAR);
            bar_obuf->create_input_term(DB_IPORT_BUFFER_IN)
                ->connect(bar ? bar : splitter->create_output_term(DB_OPORT_BUFFER_OUT_BAR));
            pad_in->connect(bar_obuf->create_output_term(DB_OPORT_BUFFER_OUT));
            new_atoms.push_back(bar_obuf);
        }
    }
    return complement;
}

void CUT_ATOM_IO::define_differential_pair(CDB_ATOM_NODE* first, CDB_ATOM_NODE* second) {
    // Null ends, or a pin paired with itself, record nothing.
    if (first == nullptr || second == nullptr || first == second) return;
    // Both directions are stored, keyed by atom id, and for `second` the partner is marked as
    // coming first; pairing a pin again replaces its own entry.
    m_differential_pairs[first->get_id()] = PAIR_END{second, false};
    m_differential_pairs[second->get_id()] = PAIR_END{first, true};
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_differential_pair_partner(const CDB_ATOM_NODE* pad, bool* partner_first) const {
    if (partner_first) *partner_first = false;
    // A null pad looks up nothing and returns null with `partner_first` false.
    const auto found = pad ? m_differential_pairs.find(pad->get_id()) : m_differential_pairs.end();
    if (found == m_differential_pairs.end()) return nullptr;
    if (partner_first) *partner_first = found->second.partner_first;
    return found->second.partner;
}

CUT_ATOM_IO::CUT_ATOM_IO(DEV_FAMILY_ENUM family) : m_family(family) {}

// Each call allocates a new object and hands it to the caller; nothing here keeps it.
CUT_ATOM_IO* CUT_ATOM_IO::create_util(DEV_FAMILY_ENUM family) { return new CUT_ATOM_IO(family); }

CDB_ATOM_NODE* CUT_ATOM_IO::get_input_buffer(const CDB_ATOM_NODE* pad, bool* negative) {
    if (negative) *negative = false;
    if (!pad || !pad->is_io_pad()) return nullptr;
    DB_INPUT_PORT_TYPE port = DB_MAX_INPUT_PORT_TYPE;
    CDB_ATOM_NODE* ibuf = driven_input_buffer(pad, &port);
    // `negative` is true when the pad feeds the buffer's negative input.
    if (ibuf && negative) *negative = port == DB_IPORT_IBUF_INBAR;
    return ibuf;
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_output_buffer(const CDB_ATOM_NODE* pad, bool* negative) {
    if (negative) *negative = false;
    if (!pad || !pad->is_io_pad()) return nullptr;
    DB_OUTPUT_PORT_TYPE port = DB_MAX_OUTPUT_PORT_TYPE;
    CDB_ATOM_NODE* obuf = driving_output_buffer(pad, &port);
    // `negative` is true when the pad hangs on the buffer's negative output.
    if (obuf && negative) *negative = port == DB_OPORT_BUFFER_OUT_BAR;
    return obuf;
}

bool CUT_ATOM_IO::process_hssi_refclk_divider(CDB_ATOM_NODE* divider) const {
    if (divider == nullptr || !divider->is_hssi_refclk_divider()) return false;
    const CDB_ATOM_ITERM* refclk = divider->get_input_term_by_type(DB_IPORT_REFCLKIN, 0);
    const CDB_ATOM_OTERM* source = refclk != nullptr ? refclk->get_source() : nullptr;
    // The divider's first reference-clock input must come straight from an input buffer for which
    // get_pad_from_buffer finds a pad. Only then is the in-use enum set to 1, and the result is
    // whether that CGA write succeeded.
    if (source == nullptr || !source->get_my_node()->is_io_ibuf() || get_pad_from_buffer(source->get_my_node()) == nullptr)
        return false;
    return cga_current_interface()->set_enum_data(divider, CGA_ENUM_HSSI_REFCLK_DIVIDER_IN_USE, 1);
}

CDB_ATOM_NODE* CUT_ATOM_IO::get_pad_from_buffer(const CDB_ATOM_NODE* buffer, bool positive) {
    if (!buffer) return nullptr;
    IS_PAD_FILTER pad;
    // For an input buffer, the pad is the source of the chosen input. For an output buffer, it is
    // the pad driven from the chosen output. Any other atom gives null.
    if (buffer->is_io_ibuf())
        return CUT_ATOM_UTIL::get_atom_via_atom_iterm(buffer, positive ? DB_IPORT_IBUF_IN : DB_IPORT_IBUF_INBAR, 0,
                                                      &pad);
    if (buffer->is_io_obuf())
        return pad_driven_by(buffer, positive ? DB_OPORT_BUFFER_OUT : DB_OPORT_BUFFER_OUT_BAR);
    return nullptr;
}

bool CUT_ATOM_IO::is_pad_of_kind(const CDB_ATOM_NODE* pad, CUT_ATOM_IO_PAD_KIND kind) {
    if (pad == nullptr || !pad->is_io_pad()) return false;
    switch (kind) {
    // The programming and JTAG kinds come from the atom's own bits and need no placement.
    case CUT_ATOM_IO_PAD_KIND_PROGRAMMING:
        return pad->test_bit(CDB_ATOM_BITS_PROGRAMMING_PIN);
    case CUT_ATOM_IO_PAD_KIND_JTAG:
        return pad->test_bit(CDB_ATOM_BITS_JTAG_PIN);
    case CUT_ATOM_IO_PAD_KIND_DEDICATED: {
        // A pad of no general purpose (a transceiver's) makes any pin on it dedicated.
        const DEV_PAD* dev_pad = placed_dev_pad(pad);
        // A pin with no device pad is never dedicated.
        return dev_pad != nullptr && !pad_bool(dev_pad, DEV_PAD_BOOL_IS_PROGRAMMING_PAD) &&
               !pad_bool(dev_pad, DEV_PAD_BOOL_IS_JTAG_PAD) && !pad_bool(dev_pad, DEV_PAD_BOOL_IS_GPIO);
    }
    }
    // Reached only for a kind value outside the listed cases.
    return false;
}

const DEV_PAD* CUT_ATOM_IO::get_dev_pad_of_pin(const CDB_ATOM_NODE* pad) { return placed_dev_pad(pad); }

bool CUT_ATOM_IO::check_legality_for_true_diff(const CDB_ATOM_NODE* buffer, bool post_messages) const {
    // A false answer from fsac_record fails the check before anything is looked at.
    if (!fsac_record("CUT_ATOM_IO::check_legality_for_true_diff",
                     fsac_trace_args(buffer ? buffer->get_string_hpath() : "", post_messages)))
        return false;
    // Atoms that are not IO buffers pass, and so do pins whose standard is not true-differential
    // and pins with no device pad; only a placed pad that lacks the needed buffer fails.
    if (buffer == nullptr || (!buffer->is_io_ibuf() && !buffer->is_io_obuf())) return true;
    const CDB_ATOM_NODE* pin = get_pad_from_buffer(buffer);
    const FIOMGR_IO_MANAGER* manager = FIOMGR_IO_MANAGER::get_manager();
    if (pin == nullptr || manager == nullptr || !manager->is_true_differential_io_std(pin)) return true;
    const DEV_PAD* dev_pad = placed_dev_pad(pin);
    const bool input = buffer->is_io_ibuf();
    // The input-buffer or output-buffer flag is read according to the buffer's kind.
    if (dev_pad == nullptr ||
        pad_bool(dev_pad, input ? DEV_PAD_BOOL_HAS_TRUE_DIFF_IN_BUFFER : DEV_PAD_BOOL_HAS_TRUE_DIFF_OUT_BUFFER))
        return true;
    // The error is posted only when asked, but the result is false either way.
    if (post_messages) {
        MSG_E* message = fiomgr_msg_no_true_diff_buffer(pin->get_string_hpath(), dev_pad_name(dev_pad).c_str(),
                                                        input ? "input" : "output");
        message->add_atom_location(pin->get_id(), pin->get_string_hpath());
        message->post();
    }
    return false;
}

bool CUT_ATOM_IO::check_legality_for_pseudo_diff_out(const CDB_ATOM_NODE* splitter, bool post_messages) const {
    if (!fsac_record("CUT_ATOM_IO::check_legality_for_pseudo_diff_out",
                     fsac_trace_args(splitter ? splitter->get_string_hpath() : "", post_messages)))
        return false;
    if (splitter == nullptr || !splitter->is_pseudo_diff_out()) return true;
    IS_OBUF_FILTER is_obuf;
    const CDB_ATOM_NODE* sides[2] = {nullptr, nullptr};
    const DB_OUTPUT_PORT_TYPE ports[2] = {DB_OPORT_BUFFER_OUT, DB_OPORT_BUFFER_OUT_BAR};
    // sides[0] is the pad behind the positive side's output buffer, and sides[1] the pad behind
    // the negative side's.
    for (int i = 0; i < 2; ++i) {
        const CDB_ATOM_NODE* obuf = first_fanout_atom(splitter, ports[i], is_obuf);
        sides[i] = obuf ? pad_driven_by(obuf, DB_OPORT_BUFFER_OUT) : nullptr;
    }
    const DEV_PAD* positive = sides[0] ? placed_dev_pad(sides[0]) : nullptr;
    const DEV_PAD* negative = sides[1] ? placed_dev_pad(sides[1]) : nullptr;
    const CDB_ATOM_NODE* pin = nullptr;
    const DEV_PAD* wrong = nullptr;
    // The positive pin must sit on an LVDS positive pad that has a complement id; it is checked
    // first, so when both pins are wrong only the positive one is reported. The negative pin must
    // sit on a pad that is not LVDS positive and has a complement id. When the positive pin is
    // placed, the negative pad must also be the one the positive pad names: a positive pad with
    // complement 37 fails a negative pin on pad 38.
    if (positive != nullptr && (!pad_bool(positive, DEV_PAD_BOOL_IS_LVDS_POS) ||
                                !positive->is_valid_int_enum(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID))) {
        pin = sides[0];
        wrong = positive;
    } else if (negative != nullptr &&
               (pad_bool(negative, DEV_PAD_BOOL_IS_LVDS_POS) ||
                !negative->is_valid_int_enum(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID) ||
                (positive != nullptr &&
                 positive->get_int_data(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID) != negative->get_id()))) {
        pin = sides[1];
        wrong = negative;
    }
    // Pins that are missing or unplaced are not checked, so a splitter whose two sides both lack
    // placed pins passes.
    if (wrong == nullptr) return true;
    if (post_messages) {
        MSG_E* message = fiomgr_msg_not_pseudo_diff_pair(pin->get_string_hpath(), dev_pad_name(wrong).c_str(),
                                                         splitter->get_string_hpath());
        message->add_atom_location(pin->get_id(), pin->get_string_hpath());
        message->post();
    }
    return false;
}

bool CUT_ATOM_IO::is_ddio_clock_port_from_dqsbus(const CDB_ATOM_NODE* ddio_in, DB_INPUT_PORT_TYPE port) {
    if (ddio_in == nullptr || !ddio_in->is_ddio_in()) return false;
    // True when any input used as the given port is fed directly by a DQS delay chain; inputs
    // without a source are skipped.
    for (const CDB_ATOM_ITERM* iterm : ddio_in->get_input_terms()) {
        if (!iterm->is_used_as(port) || iterm->get_source() == nullptr) continue;
        if (iterm->get_source()->get_my_node()->is_dqs_delay_chain()) return true;
    }
    return false;
}
