/*
 * Finds the kind of each delay-chain atom, steps the I/O path walks across delay chains that an
 * I/O configuration atom controls, and gives each chain cell its placement requirements. A chain's
 * kind comes from the atom that drives its delay-control input and the port it drives from. These
 * are looked up in tables keyed by the module's dralen_or_mirtel flag. parse_input_delay_chain
 * moves a cursor one chain forward along an input path, and parse_output_delay_chain moves one
 * backward along an output path. Each leaves the cursor untouched when no chain with an I/O
 * configuration controller is next. add_delay_chain_requirements uses the kind lookup to pin a
 * chain cell to the low, high or third slot of its location.
 */
#include <string>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/io/ftk_module_io.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/fpp/fpp_cell.h"
#include "host/gen/gen.h"

namespace {

// Pairs an implementation with the text of its kind symbol, which ftk_symbol resolves.
struct FTK_DELAY_CHAIN_IMPL_KIND {
    DEV_PHYS_IMPL_ENUM impl;
    const char* kind;
};

// Implementations of the delay-chain range that are not listed have no kind.
const FTK_DELAY_CHAIN_IMPL_KIND s_delay_chain_impl_kinds[] = {
    {DEV_PHYS_IMPL_DELAY_CHAIN_T1, "T1"},   {DEV_PHYS_IMPL_DELAY_CHAIN_T7, "T7"},
    {DEV_PHYS_IMPL_DELAY_CHAIN_T8, "T8"},   {DEV_PHYS_IMPL_DELAY_CHAIN_T9, "T9"},
    {DEV_PHYS_IMPL_DELAY_CHAIN_T10, "T10"}, {DEV_PHYS_IMPL_DELAY_CHAIN_T11, "T11"},
    {DEV_PHYS_IMPL_DELAY_CHAIN_TRF, "TRF"},
};

// Which kind of atom drives a chain's delay-control input.
enum FTK_DELAY_CHAIN_CONTROLLER {
    FTK_DC_CONTROLLED_BY_IO_CONFIG,
    FTK_DC_CONTROLLED_BY_DQS_CONFIG,
    FTK_DC_CONTROLLED_BY_DQS_ENABLE_CTRL,
};

// Tested in row order; the enable-control atom controls delay chains on Torvik only.
struct FTK_DELAY_CHAIN_CONTROLLER_KIND {
    FTK_DELAY_CHAIN_CONTROLLER controller;
    bool (*test)(CDB_ATOM_NODE* atom);
    bool torvik_only;
    // A printf format that takes the port name, the controlling atom's id and the chain's id, in
    // that order.
    const char* illegal_port_format;
};

// Adapts the member test to the function-pointer field of the controller table.
bool ftk_is_io_config_atom(CDB_ATOM_NODE* atom) { return atom->is_io_config(); }

// Row order matters: the first test that accepts the controlling atom ends the search.
const FTK_DELAY_CHAIN_CONTROLLER_KIND s_controllers[] = {
    {FTK_DC_CONTROLLED_BY_IO_CONFIG, ftk_is_io_config_atom, false,
     "Illegal IO_CONFIG port %s driving from IO_CONFIG atom %d to DELAY_CHAIN atom %d"},
    {FTK_DC_CONTROLLED_BY_DQS_CONFIG, is_dqs_config, false,
     "Illegal DQS_CONFIG port %s driving from DQS_CONFIG atom %d to DELAY_CHAIN atom %d"},
    {FTK_DC_CONTROLLED_BY_DQS_ENABLE_CTRL, is_dqs_enable_ctrl, true,
     "Illegal DQS_CONFIG port %s driving from DQS_ENABLE_CTRL atom %d to DELAY_CHAIN atom %d"},
};

// One row per family flag, controller and driving port, giving the text of the chain's kind.
struct FTK_DELAY_CHAIN_CONTROL {
    bool dralen_or_mirtel;
    FTK_DELAY_CHAIN_CONTROLLER controller;
    DB_OUTPUT_PORT_TYPE port;
    const char* kind;
};

// A lookup takes the first row whose flag, controller and port all match; the same port may appear
// under both flag values.
const FTK_DELAY_CHAIN_CONTROL s_delay_chain_controls[] = {
    {false, FTK_DC_CONTROLLED_BY_IO_CONFIG, DB_OPORT_PADTOINPUTREGISTERDELAYSETTING, "T1"},
    {false, FTK_DC_CONTROLLED_BY_IO_CONFIG, DB_OPORT_OUTPUTDELAYSETTING2, "T9"},
    {false, FTK_DC_CONTROLLED_BY_IO_CONFIG, DB_OPORT_OUTPUTDELAYSETTING1, "T9"},
    {false, FTK_DC_CONTROLLED_BY_IO_CONFIG, DB_OPORT_INCLKDELAYSETTING, "T8"},
    {false, FTK_DC_CONTROLLED_BY_IO_CONFIG, DB_OPORT_PADTOINPUTREGISTERRISEFALLDELAY, "T1"},
    {false, FTK_DC_CONTROLLED_BY_IO_CONFIG, DB_OPORT_INCLKRISEFALLDELAY, "T8"},
    {false, FTK_DC_CONTROLLED_BY_DQS_CONFIG, DB_OPORT_DQSBUSOUTDELAYSETTING, "T7"},
    {false, FTK_DC_CONTROLLED_BY_DQS_CONFIG, DB_OPORT_DQSBUSOUTDELAYSETTING2, "T7"},
    {false, FTK_DC_CONTROLLED_BY_DQS_CONFIG, DB_OPORT_DQSENABLECTRLDELAYSETTING, "T11"},
    {false, FTK_DC_CONTROLLED_BY_DQS_CONFIG, DB_OPORT_DQSENABLECTRLFINEDELAYSETTING, "T11"},
    {false, FTK_DC_CONTROLLED_BY_DQS_CONFIG, DB_OPORT_OCTDELAYSETTING1, "T9"},
    {false, FTK_DC_CONTROLLED_BY_DQS_CONFIG, DB_OPORT_OCTDELAYSETTING2, "T9"},
    {false, FTK_DC_CONTROLLED_BY_DQS_ENABLE_CTRL, DB_OPORT_DELAYCHAINSETTING0, "T11"},
    {false, FTK_DC_CONTROLLED_BY_DQS_ENABLE_CTRL, DB_OPORT_DELAYCHAINSETTING1, "T11"},
    {false, FTK_DC_CONTROLLED_BY_DQS_ENABLE_CTRL, DB_OPORT_DELAYCHAINSETTING2, "T11"},
    {true, FTK_DC_CONTROLLED_BY_IO_CONFIG, DB_OPORT_PADTOINPUTREGISTERDELAYSETTING, "T1"},
    {true, FTK_DC_CONTROLLED_BY_IO_CONFIG, DB_OPORT_OUTPUTENABLEDELAYSETTING, "T9"},
    {true, FTK_DC_CONTROLLED_BY_IO_CONFIG, DB_OPORT_OUTPUTDELAYSETTING, "T9"},
    {true, FTK_DC_CONTROLLED_BY_DQS_CONFIG, DB_OPORT_DQSBUSOUTDELAYSETTING, "T7"},
    {true, FTK_DC_CONTROLLED_BY_DQS_CONFIG, DB_OPORT_DQSBUSOUTFINEDELAYSETTING, "T9"},
    {true, FTK_DC_CONTROLLED_BY_DQS_CONFIG, DB_OPORT_DQSENABLEDELAYSETTING, "T11"},
    {true, FTK_DC_CONTROLLED_BY_DQS_CONFIG, DB_OPORT_DQSDISABLEDELAYSETTING, "T11"},
};

// The I/O configuration outputs that control a chain of an output or output-enable
// path; the fallback is tried only when nothing drives the chain through the first.
struct FTK_OUTPUT_DELAY_CHAIN_CONTROL {
    bool dralen_or_mirtel;
    int delay_chain_number;
    bool is_oe_path;
    DB_OUTPUT_PORT_TYPE port;
    // DB_MAX_OUTPUT_PORT_TYPE means there is no fallback.
    DB_OUTPUT_PORT_TYPE fallback;
};

// Flag-set rows cover only chain 0, with one port each for the output and output-enable paths.
const FTK_OUTPUT_DELAY_CHAIN_CONTROL s_output_delay_chain_controls[] = {
    {false, 0, false, DB_OPORT_OUTPUTDELAYSETTING1, DB_OPORT_OUTPUTDELAYSETTING2},
    {false, 0, true, DB_OPORT_OUTPUTDELAYSETTING1, DB_OPORT_OUTPUTDELAYSETTING2},
    {false, 1, false, DB_OPORT_OUTPUTDELAYSETTING2, DB_MAX_OUTPUT_PORT_TYPE},
    {false, 1, true, DB_OPORT_OUTPUTDELAYSETTING2, DB_MAX_OUTPUT_PORT_TYPE},
    {true, 0, false, DB_OPORT_OUTPUTDELAYSETTING, DB_MAX_OUTPUT_PORT_TYPE},
    {true, 0, true, DB_OPORT_OUTPUTENABLEDELAYSETTING, DB_MAX_OUTPUT_PORT_TYPE},
};

}  // namespace

// Linear search; for example, DEV_PHYS_IMPL_DELAY_CHAIN_T9 yields the symbol whose text is "T9".
// An implementation that is not listed ends in an internal error.
FPP_SYMBOL FTK_MODULE_IO::get_delay_chain_symbol(DEV_PHYS_IMPL_ENUM impl) {
    for (const FTK_DELAY_CHAIN_IMPL_KIND& row : s_delay_chain_impl_kinds)
        if (row.impl == impl) return ftk_symbol(row.kind);
    FTK_IE(stl_sprintf("Illegal Delay Chain PHYS_IMPL: Type: %s", dstr_get_user_string(impl).c_str()).c_str());
}

// The first controller row whose test accepts the controlling atom decides, and its port must then
// have a row for the module's family flag. Otherwise an internal error names the port. With the
// flag clear, a DQS configuration atom that drives from DQSENABLECTRLDELAYSETTING gives T11. With
// the flag set, a DQS configuration atom that drives from DQSBUSOUTFINEDELAYSETTING gives T9. An
// atom that no controller accepts is also an internal error.
FPP_SYMBOL FTK_MODULE_IO::get_delay_chain_symbol(CDB_ATOM_NODE* delay_chain_atom) {
    FTK_IE_UNLESS(delay_chain_atom && delay_chain_atom->is_delay_chain());
    FTK_MODULE_IO* io = ftk_get_io_module();
    FTK_IE_UNLESS_TEXT(io != NULL, "s_ftk_module_io != NULL");

    CDB_ATOM_NODE* ctrl = get_atom_via_atom_iterm(delay_chain_atom, DB_IPORT_DELAYCTRLIN);
    if (ctrl == NULL) FTK_IE("Delay chain doesn't have DELAY_CTRL_IN connected");
    const CDB_ATOM_ITERM* config_iterm = get_input_term_by_type(delay_chain_atom, DB_IPORT_DELAYCTRLIN);
    FTK_IE_UNLESS_TEXT(config_iterm != NULL, "config_iterm");
    const CDB_ATOM_OTERM* config_oterm = config_iterm->get_source();
    FTK_IE_UNLESS_TEXT(config_oterm != NULL, "config_oterm");
    // The port that the configuration atom drives the chain from selects the row.
    const DB_OUTPUT_PORT_TYPE port = config_oterm->get_any_usage_as();

    const bool dralen_or_mirtel = io->m_is_dralen_or_mirtel;
    for (const FTK_DELAY_CHAIN_CONTROLLER_KIND& controller : s_controllers) {
        // The enable-control row is skipped when the family flag is set, so there such an atom
        // falls through to the final error.
        if (controller.torvik_only && dralen_or_mirtel) continue;
        if (!controller.test(ctrl)) continue;
        for (const FTK_DELAY_CHAIN_CONTROL& row : s_delay_chain_controls) {
            if (row.dralen_or_mirtel == dralen_or_mirtel && row.controller == controller.controller &&
                row.port == port)
                return ftk_symbol(row.kind);
        }
        FTK_IE(stl_sprintf(controller.illegal_port_format, DB_OUTPUT_PORT_TYPE_STRING[port], ctrl->get_id(),
                           delay_chain_atom->get_id())
                   .c_str());
    }
    FTK_IE(stl_sprintf("Found illegal atom %d driving delay chain atom %d.", ctrl->get_id(), delay_chain_atom->get_id())
               .c_str());
}

// Steps only when the atom fed from the cursor on DATAIN is a delay chain that an I/O
// configuration atom controls through one of the two pad-to-input-register ports. Otherwise it
// returns false and leaves the cursor and out-pointers unchanged.
bool FTK_MODULE_IO::parse_input_delay_chain(CDB_ATOM_OTERM** ibuf_path_oterm, CDB_ATOM_NODE** delay_chain_atom,
                                            CDB_ATOM_NODE** io_config_atom) {
    if (m_debug) ftk_msg_debug("BIN            ::parse_input_delay_chain");
    CDB_ATOM_NODE* atom = get_atom_via_oterm_iterm(*ibuf_path_oterm, DB_IPORT_DATAIN, is_delay_chain);
    if (atom == NULL) return false;
    FTK_IE_UNLESS(atom->is_delay_chain());
    CDB_ATOM_NODE* config =
        get_atom_via_atom_iterm_oterm(atom, DB_IPORT_DELAYCTRLIN, DB_OPORT_PADTOINPUTREGISTERDELAYSETTING);
    // The rise-fall port is tried only when the delay-setting port drives nothing.
    if (config == NULL)
        config = get_atom_via_atom_iterm_oterm(atom, DB_IPORT_DELAYCTRLIN, DB_OPORT_PADTOINPUTREGISTERRISEFALLDELAY);
    if (config == NULL || !config->is_io_config()) return false;

    *ibuf_path_oterm = get_output_term_by_type(atom, DB_OPORT_DATAOUT);
    FTK_IE_UNLESS(*ibuf_path_oterm != 0);
    if (m_debug) ftk_msg_debug("BIN               --::parse_input_delay_chain");
    if (delay_chain_atom != nullptr) *delay_chain_atom = atom;
    if (io_config_atom != nullptr) *io_config_atom = config;
    return true;
}

// Walks backward, so the chain must drive the cursor through DATAOUT. The first table row that
// matches the family flag, chain number and path picks the configuration ports. For example, with
// the flag clear, chain 0 on an output path tries OUTPUTDELAYSETTING1 and then
// OUTPUTDELAYSETTING2, while chain 1 accepts only OUTPUTDELAYSETTING2. On failure the cursor and
// out-pointers stay unchanged.
bool FTK_MODULE_IO::parse_output_delay_chain(int delay_chain_number, CDB_ATOM_ITERM** obuf_path_iterm,
                                             CDB_ATOM_NODE** delay_chain_atom, CDB_ATOM_NODE** io_config_atom,
                                             bool is_oe_path) {
    // Only chain 0 exists with the family flag set; otherwise chains 0 and 1 exist.
    if (m_is_dralen_or_mirtel)
        FTK_IE_UNLESS(delay_chain_number == 0);
    else
        FTK_IE_UNLESS(delay_chain_number == 0 || delay_chain_number == 1);
    if (m_debug) ftk_msg_debug("BIN            ::parse_output_delay_chain");

    CDB_ATOM_NODE* atom = get_atom_via_iterm_oterm(*obuf_path_iterm, DB_OPORT_DATAOUT);
    if (atom == NULL || !atom->is_delay_chain()) return false;
    CDB_ATOM_NODE* config = NULL;
    for (const FTK_OUTPUT_DELAY_CHAIN_CONTROL& row : s_output_delay_chain_controls) {
        if (row.dralen_or_mirtel != m_is_dralen_or_mirtel || row.delay_chain_number != delay_chain_number ||
            row.is_oe_path != is_oe_path)
            continue;
        config = get_atom_via_atom_iterm_oterm(atom, DB_IPORT_DELAYCTRLIN, row.port);
        if (config == NULL && row.fallback != DB_MAX_OUTPUT_PORT_TYPE)
            config = get_atom_via_atom_iterm_oterm(atom, DB_IPORT_DELAYCTRLIN, row.fallback);
        // Only the first matching row is used; with no matching row, config stays NULL and the
        // step fails.
        break;
    }
    if (config == NULL || !config->is_io_config()) return false;

    *obuf_path_iterm = get_input_term_by_type(atom, DB_IPORT_DATAIN);
    if (m_debug) ftk_msg_debug("BIN               --::parse_output_delay_chain");
    if (delay_chain_atom != nullptr) *delay_chain_atom = atom;
    if (io_config_atom != nullptr) *io_config_atom = config;
    return true;
}

// Every chain cell gets a requirement for its kind. T8, T11, T1, T7 and T10 chains also get a
// slot: low, high, or index 2. Other kinds, such as T9 and TRF, get only the kind requirement.
void FTK_MODULE_IO::add_delay_chain_requirements(FPP_CELL* delay_chain_cell) {
    FTK_IE_UNLESS(delay_chain_cell && delay_chain_cell->type() == DELAY_CHAIN);
    CDB_ATOM_NODE* delay_chain_atom = get_atom_from_fpp_cell(delay_chain_cell);
    const FPP_SYMBOL kind = get_delay_chain_symbol(delay_chain_atom);
    delay_chain_cell->add_requirement(FPP_REQUIREMENT(kind, FPP_NULL, 1, 0));
    CDB_ATOM_OTERM* dataout = get_output_term_by_type(delay_chain_atom, DB_OPORT_DATAOUT);

    if (kind == T8) {
        FTK_IE_UNLESS(is_t8_inclk_delay_chain_in_io(delay_chain_atom));
        // A T8 chain that feeds a CLKN input takes the high slot; any other T8 chain takes the low
        // slot.
        const bool high = get_atom_via_oterm_iterm(dataout, DB_IPORT_CLKN) != NULL;
        add_high_low_requirement_to_cell(delay_chain_cell, high ? FTK_LOC_IDX_HIGH : FTK_LOC_IDX_LOW);
        return;
    }
    if (kind == T11) {
        CDB_ATOM_NODE* enable_ctrl =
            get_atom_via_atom_iterm_oterm(delay_chain_atom, DB_IPORT_DELAYCTRLIN, DB_OPORT_DELAYCHAINSETTING0);
        // A third chain in series, offered only by the memory-interface module's DQS
        // delay-chain locations.
        if (enable_ctrl != NULL && enable_ctrl->is_dqs_enable_ctrl()) {
            add_index_requirement_to_cell(delay_chain_cell, 2);
            return;
        }
        // Without the enable control on DELAYCHAINSETTING0, a T11 chain that feeds an alternate
        // DQS input or a DQS enable input takes the high slot.
        const bool high = get_atom_via_oterm_iterm(dataout, DB_IPORT_DQSIN_ALT) != NULL ||
                          get_atom_via_oterm_iterm(dataout, DB_IPORT_DQSENABLEIN) != NULL;
        add_high_low_requirement_to_cell(delay_chain_cell, high ? FTK_LOC_IDX_HIGH : FTK_LOC_IDX_LOW);
        return;
    }
    if (kind != T1 && kind != T7 && kind != T10) return;

    // For T1, T7 and T10, the slot is the chain's rank among chains of its own kind in the series,
    // in the order the series helper lists them. For example, in a series of T1 a, T7 b and T1 c,
    // c has rank 1 and takes the high slot, while a takes the low slot.
    FTK_ATOM_VECTOR series;
    get_delay_chains_connected_in_series(delay_chain_atom, &series);
    int same_type_idx = -1;
    int position = -1;
    for (CDB_ATOM_NODE* chain : series) {
        // Each chain of the series goes through the kind lookup, so a chain with an unrecognized
        // controller raises an internal error here.
        if (get_delay_chain_symbol(chain) != kind) continue;
        ++same_type_idx;
        if (chain == delay_chain_atom) position = same_type_idx;
    }
    // Fails only when no chain of the series has this kind.
    FTK_IE_UNLESS(same_type_idx != -1);
    if (position == 0) {
        add_high_low_requirement_to_cell(delay_chain_cell, FTK_LOC_IDX_LOW);
    } else if (position == 1) {
        add_high_low_requirement_to_cell(delay_chain_cell, FTK_LOC_IDX_HIGH);
    } else if (position == 2) {
        add_index_requirement_to_cell(delay_chain_cell, 2);
    } else if (position > 2) {
        FTK_IE("Found more than 2 delay chains of the same type connected in series");
    }
}

FPP_SYMBOL ftk_module_io_get_delay_chain_symbol(DEV_PHYS_IMPL_ENUM impl) {
    return FTK_MODULE_IO::get_delay_chain_symbol(impl);
}

// Goes through the living I/O module because the requirements use its member symbols, such as
// DELAY_CHAIN and T8.
void ftk_module_add_delay_chain_requirements(FPP_CELL* delay_chain_cell) {
    FTK_MODULE_IO* io = ftk_get_io_module();
    FTK_IE_UNLESS_TEXT(io != NULL, "s_ftk_module_io != NULL");
    io->add_delay_chain_requirements(delay_chain_cell);
}
