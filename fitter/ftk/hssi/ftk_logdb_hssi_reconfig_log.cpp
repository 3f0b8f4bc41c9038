/*
 * Writes the reconfiguration-controller rows of the log database from the current reconfiguration
 * operation. add_entry_reconfig_controller walks each controller group and its SNMM cell groups.
 * It names the controller through find_entity_name on its RAM cell's first atom, each channel
 * through find_pin_name, and each SNMM atom by its design name. Both lookups read the design
 * through FTK_HSSI_RECONFIG_OP::get_op, so an operation with a design must exist while rows are
 * added. When the constructor finds no database, the rows are skipped but the debug lines still
 * print.
 */
#include "fitter/ftk/hssi/ftk_logdb_hssi_reconfig_log.h"

#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/fitcc/fitcc_design.h"
#include "host/gen/gen.h"
#include "host/hdb/hdb_instance_name.h"
#include "host/logdb/logdb_database.h"

bool FTK_LOGDB_HSSI_RECONFIG_LOG::s_created = false;

namespace {

// The entry type every row written by this file is filed under.
constexpr int LOGDB_RECONFIG_ENTRY_TYPE = 20;
constexpr DB_INPUT_PORT_TYPE HRL_RX_BUF_DATA_IN = static_cast<DB_INPUT_PORT_TYPE>(4459);
constexpr DB_INPUT_PORT_TYPE HRL_IBUF_PAD_IN = static_cast<DB_INPUT_PORT_TYPE>(9);
constexpr DB_OUTPUT_PORT_TYPE HRL_TX_BUF_DATA_OUT = static_cast<DB_OUTPUT_PORT_TYPE>(5535);

// Both a missing operation and an operation without a design raise internal errors, so callers get
// a non-null design.
FITCC_DESIGN* hrl_design() {
    FTK_HSSI_RECONFIG_OP* op = FTK_HSSI_RECONFIG_OP::get_op();
    FTK_IE_UNLESS_TEXT(op != nullptr, "FTK_HSSI_RECONFIG_OP::get_op() != 0");
    FITCC_DESIGN* design = op->get_fitcc_design();
    FTK_IE_UNLESS(design != 0);
    return design;
}

// The atom driving input `port` of `atom`, through an output used as `used_as`.
CDB_ATOM_NODE* hrl_driver_through(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, DB_OUTPUT_PORT_TYPE used_as,
                                  const char* used_as_text) {
    // Only the input term at index 0 is followed. Each of these raises an internal error: an
    // unconnected or constant input, a missing source, or a source used as another output type. A
    // wrong netlist shape stops the walk instead of returning some other atom.
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, 0);
    FTK_IE_UNLESS_TEXT(::cdb_is_connected(iterm) && !iterm->is_vcc_or_gnd(),
                       "::cdb_is_connected(iterm) && !iterm->is_vcc_or_gnd()");
    const CDB_ATOM_OTERM* oterm = iterm->get_source();
    FTK_IE_UNLESS(oterm != 0);
    FTK_IE_UNLESS_TEXT(oterm->is_used_as(used_as), used_as_text);
    return oterm->get_my_node();
}

// The single load of output `port` of `atom`, through an input used as `used_as`.
CDB_ATOM_NODE* hrl_single_load_through(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, DB_INPUT_PORT_TYPE used_as,
                                       const char* used_as_text) {
    // Exactly one load is required, checked as first fanout equal to last fanout. A second load
    // raises an internal error rather than picking one.
    const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(port, 0);
    FTK_IE_UNLESS(oterm != 0);
    const CDB_ATOM_ITERM* iterm = oterm->get_first_fanout();
    FTK_IE_UNLESS(iterm == oterm->get_last_fanout());
    FTK_IE_UNLESS_TEXT(::cdb_is_connected(iterm), "::cdb_is_connected(iterm)");
    FTK_IE_UNLESS_TEXT(iterm->is_used_as(used_as), used_as_text);
    return iterm->get_my_node();
}

}  // namespace

FTK_LOGDB_HSSI_RECONFIG_LOG::FTK_LOGDB_HSSI_RECONFIG_LOG() {
    LOGDB_DATABASE::load_database();
    m_logdb = LOGDB_DATABASE::get_database();
    // The database stays null here, and add_entry_reconfig_controller then returns before writing
    // any row.
    if (m_logdb == nullptr) ftk_msg_debug("can not open LOGDB database\n");
}

FTK_LOGDB_HSSI_RECONFIG_LOG::~FTK_LOGDB_HSSI_RECONFIG_LOG() {}

std::string FTK_LOGDB_HSSI_RECONFIG_LOG::get_string_for_snmm_cell_group_type(
    FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_TYPE type) {
    // Unknown types fall out of the switch into an internal error.
    switch (type) {
        case FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_REGULAR: return "REGULAR RX/TX Channel";
        case FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_CDR_TX_PLL: return "CDR TX PLL";
        case FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_LC_PLL: return "LC PLL";
        case FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_ATT_TX: return "ATT TX";
        case FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_ATT_RX: return "ATT RX";
        default: break;
    }
    FTK_IE("Invalid location cell type!");
}

std::string FTK_LOGDB_HSSI_RECONFIG_LOG::find_pin_name(unsigned atom_id) {
    FITCC_DESIGN* design = hrl_design();
    const CDB_ATOM_NODE* atom = design->get_cdb_atom_node(static_cast<int>(atom_id));
    FTK_IE_UNLESS(atom != 0);
    const CDB_ATOM_NODE* io_pad_atom = nullptr;
    // Receive path, walking back from the buffer: the receive buffer's data input is driven by an
    // input buffer, whose pad input is in turn driven by the pad atom.
    if (atom->is_hssi_pma_rx_buf()) {
        const CDB_ATOM_NODE* io_buf_atom = hrl_driver_through(atom, HRL_RX_BUF_DATA_IN, DB_OPORT_BUFFER_OUT,
                                                              "oterm->is_used_as(::DB_OPORT_BUFFER_OUT)");
        FTK_IE_UNLESS(io_buf_atom != 0);
        FTK_IE_UNLESS(io_buf_atom->is_io_ibuf());
        io_pad_atom = hrl_driver_through(io_buf_atom, HRL_IBUF_PAD_IN, DB_OPORT_PAD_OUT,
                                         "oterm->is_used_as(::DB_OPORT_PAD_OUT)");
    } else if (atom->is_hssi_pma_tx_buf()) {
        // Transmit path, walking forward: the transmit buffer's data output feeds a single output
        // buffer, whose buffer output feeds a single pad atom.
        const CDB_ATOM_NODE* io_buf_atom = hrl_single_load_through(atom, HRL_TX_BUF_DATA_OUT, DB_IPORT_BUFFER_IN,
                                                                   "iterm->is_used_as(::DB_IPORT_BUFFER_IN)");
        FTK_IE_UNLESS(io_buf_atom != 0);
        FTK_IE_UNLESS(io_buf_atom->is_io_obuf());
        io_pad_atom = hrl_single_load_through(io_buf_atom, DB_OPORT_BUFFER_OUT, DB_IPORT_PAD_IN,
                                              "iterm->is_used_as(::DB_IPORT_PAD_IN)");
    } else {
        // Atoms that are neither receive nor transmit buffers have no pin, and give an empty name
        // without any netlist walk.
        return std::string();
    }
    FTK_IE_UNLESS(io_pad_atom != 0);
    FTK_IE_UNLESS(io_pad_atom->is_io_pad());
    const char* name = design->get_atom_name(static_cast<int>(io_pad_atom->get_id()));
    // A pad with no design name gives an empty string rather than a null pointer.
    return name != nullptr ? name : "";
}

void FTK_LOGDB_HSSI_RECONFIG_LOG::find_entity_name(unsigned atom_id, std::string* entity_name) {
    FTK_IE_UNLESS(entity_name != 0);
    static const std::string s_key = "reconfig";
    std::string result;
    const HDB_INSTANCE_NAME* atom_level = hrl_design()->get_hdb_instance_name(static_cast<int>(atom_id));
    // Walks from the atom's own level outward and stops before the top level, the one without a
    // parent. Each matching level overwrites the result, so the outermost match wins.
    for (const HDB_INSTANCE_NAME* level = atom_level; level != nullptr && level->get_parent() != nullptr;
         level = level->get_parent()) {
        const std::string unit_name = level->get_unit_name_str();
        const std::string name = level->get_name_str();
        // A level naming no entity cannot name the controller.
        const size_t last = unit_name.empty() ? std::string::npos : name.find_last_of(unit_name);
        if (last == std::string::npos) continue;
        // The key must occur in the part of the instance name before the position found above.
        if (name.substr(0, last).find(s_key) != std::string::npos) {
            result = unit_name;
            ftk_msg_debug("%s\n", result.c_str());
        }
    }
    // With no matching level, the short path of the atom's parent is used instead. An atom with no
    // instance level, or one whose level has no parent, leaves the name empty.
    if (result.empty() && atom_level != nullptr) {
        const HDB_INSTANCE_NAME* parent = atom_level->get_parent();
        if (parent != nullptr) result = parent->get_short_hpath(HDB_HPATH_FORMAT_INSTANCES);
    }
    *entity_name = result;
}

void FTK_LOGDB_HSSI_RECONFIG_LOG::add_entry_reconfig_controller(
    const FTK_HSSI_RECONFIG_OP::CONTROLLER_GROUP_VEC* controller_group_vec) {
    FTK_IE_UNLESS(controller_group_vec != 0);
    // The group count is printed before the database check, so it shows even when no rows are
    // written.
    ftk_msg_debug("%d\n", static_cast<int>(controller_group_vec->size()));
    if (m_logdb == nullptr) return;
    FITCC_DESIGN* design = hrl_design();
    std::vector<std::string> texts;
    for (const FTK_HSSI_RECONFIG_CONTROLLER_GROUP* controller_group : *controller_group_vec) {
        FTK_IE_UNLESS(controller_group != 0);
        ftk_msg_debug("%d\n", controller_group->get_id());
        // Ids become base-10 text, so controller 3 is logged as "3".
        const std::string controller_id = gen_itoa(controller_group->get_id(), 10);
        const FTK_HSSI_RECONFIG_RAM_CELL* ram_cell = controller_group->get_ram_cell();
        FTK_IE_UNLESS(ram_cell != 0);
        // The RAM cell must own at least one atom; its first atom id decides the entity name
        // shared by all rows of this controller.
        FTK_IE_UNLESS(!ram_cell->get_atom_ids().empty());
        std::string entity_name;
        find_entity_name(*ram_cell->get_atom_ids().begin(), &entity_name);
        for (const auto& entry : controller_group->get_snmm_cell_groups()) {
            const FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* snmm_cell_group = entry.second;
            FTK_IE_UNLESS(snmm_cell_group != 0);
            const std::string interface_id = gen_itoa(snmm_cell_group->get_logical_interface_id(), 10);
            const std::string type_text = get_string_for_snmm_cell_group_type(snmm_cell_group->get_type());
            // Each row holds six texts in this order: controller id, entity name, interface id,
            // group type text, row kind, and the pin or atom name. texts is cleared after each row
            // so it carries nothing into the next one.
            auto add = [&](const char* kind, const std::string& last) {
                texts = {controller_id, entity_name, interface_id, type_text, kind, last};
                m_logdb->add_entry(LOGDB_DATABASE_ENTRY(LOGDB_RECONFIG_ENTRY_TYPE, texts));
                texts.clear();
            };
            // A group with N channel atoms gives N "Channel" rows followed by one "SNMM" row; 4
            // channels give 5 rows.
            for (int i = 0; i < snmm_cell_group->get_channel_atom_id_vec_size(); ++i)
                add("Channel", find_pin_name(snmm_cell_group->get_channel_atom_id(i)));
            const char* snmm_name = design->get_atom_name(static_cast<int>(snmm_cell_group->get_snmm_atom_id()));
            // An SNMM atom without a design name is logged with an empty name.
            add("SNMM", snmm_name != nullptr ? snmm_name : "");
        }
    }
}
