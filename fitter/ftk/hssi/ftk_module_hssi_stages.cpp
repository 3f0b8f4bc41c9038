#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_msgs.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "fitter/ftk/io/ftk_change_io_std_util.h"
#include "fitter/ftk/io/ftk_module_io.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cfg/cfg.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"

namespace {

// In the order the pad passes test them.
constexpr FPP_SYMBOL FTK_MODULE_HSSI::*s_hssi_pad_owning_cluster_types[] = {
    &FTK_MODULE_HSSI::HSSI_TX_CHANNEL_CLUSTER,     &FTK_MODULE_HSSI::HSSI_RX_CHANNEL_CLUSTER,
    &FTK_MODULE_HSSI::HSSI_TX_ATT_CHANNEL_CLUSTER, &FTK_MODULE_HSSI::HSSI_RX_ATT_CHANNEL_CLUSTER,
    &FTK_MODULE_HSSI::HSSI_REFCLK_CLUSTER,
};

// A requirement of a name alone.
FPP_REQUIREMENT ftk_hssi_named_requirement(FPP_SYMBOL name) { return FPP_REQUIREMENT(name, FPP_NULL, 1, 0); }

}  // namespace

bool FTK_MODULE_HSSI::is_required() {
    static const bool s_autodisable = cfg_is_on("ftk_module_hssi_experimental_autodisable", false);
    if (!s_autodisable) return true;
    collect_hssi_atoms();
    return !m_hssi_atoms.empty();
}

bool FTK_MODULE_HSSI::cleanup_device() {
    m_pcs_location_id_to_cp_bonding_util.clear();
    for (FTK_HSSI_CP_BONDING_UTIL* util : m_cp_bonding_utils) delete util;
    m_cp_bonding_utils.clear();
    return true;
}

bool FTK_MODULE_HSSI::cleanup_design() {
    m_cp_bonding_master_to_group.clear();
    for (CELLS* cells : m_cp_bonded_cell_groups) delete cells;
    m_cp_bonded_cell_groups.clear();
    return true;
}

void FTK_MODULE_HSSI::collect_hssi_atoms() {
    VECTOR<HSSI_ATOM>().swap(m_hssi_atoms);
    const int max_atom_id = m_fitcc_design->get_max_atom_id();
    if (max_atom_id < 0) return;
    for (int id = 0; id <= max_atom_id; ++id) {
        CDB_ATOM_NODE* atom = m_fitcc_design->get_cdb_atom_node(id);
        if (atom == nullptr) continue;
        const FPP_SYMBOL type = get_atom_symbol(atom);
        if (is_hssi_type(type)) m_hssi_atoms.emplace_back(atom, type);
    }
}

bool FTK_MODULE_HSSI::auto_promote_io_std() {
    ftk_msg_debug("%s auto_promote_io_std", ftk_hssi_prefix.c_str());
    FTK_IE_UNLESS(m_fpp_design != NULL);
    FTK_CHANGE_IO_STD_UTIL* change_util = FTK_CHANGE_IO_STD_UTIL::get_util();
    if (change_util != nullptr) {
        for (FPP_CELL* cell : m_fpp_design->get_cells(FPP_NULL)) {
            FTK_IE_UNLESS(cell != NULL);
            if (!is_pad_owning_cluster_type(cell->type())) continue;
            for (FPP_CELL* io_pad_cell : cell->descendants(IO_PAD)) {
                FTK_IE_UNLESS(io_pad_cell != NULL);
                CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(io_pad_cell);
                FTK_IE_UNLESS_TEXT(atom != nullptr, "IO_PAD Cell with no IO_PAD atom");
                // The utility skips a pin whose standard the user chose and reports the rest.
                change_util->change_default_io_std(atom, DEV_IO_STANDARD_HCSL);
            }
        }
    }
    ftk_msg_debug("%s auto_promote_io_std .. DONE", ftk_hssi_prefix.c_str());
    return true;
}

bool FTK_MODULE_HSSI::is_pad_owning_cluster_type(FPP_SYMBOL type) const {
    for (FPP_SYMBOL FTK_MODULE_HSSI::*member : s_hssi_pad_owning_cluster_types) {
        if (type == this->*member) return true;
    }
    return false;
}

bool FTK_MODULE_HSSI::has_pad_owning_ancestor(const FPP_CELL* cell) const {
    for (FPP_SYMBOL FTK_MODULE_HSSI::*member : s_hssi_pad_owning_cluster_types) {
        if (cell->ancestor(this->*member) != nullptr) return true;
    }
    return false;
}

bool FTK_MODULE_HSSI::remove_gpio_requirement_from_hssi_pads() {
    ftk_msg_debug("%s remove_gpio_requirement_from_hssi_pads", ftk_hssi_prefix.c_str());
    FTK_IE_UNLESS(m_fpp_design != NULL);
    for (FPP_CELL* cell : m_fpp_design->get_cells(FPP_NULL)) {
        FTK_IE_UNLESS(cell != NULL);
        if (cell->type() != IO_CLUSTER || !cell->has_requirement(GPIO)) continue;
        if (!has_pad_owning_ancestor(cell) && !ftk_module_io_is_io_placeable_in_hssi_strip_refclk_location(cell))
            continue;
        // A JTAG or programming pin elsewhere is legal; the I/O module never gives GPIO
        // beside either role.
        FTK_IE_UNLESS(!cell->has_requirement(PROGRAMMING_PAD));
        FTK_IE_UNLESS_TEXT(!cell->has_requirement(JTAG_PAD), "!cell->has_requirement(JTAG_PAD )");
        cell->remove_requirement(GPIO, FPP_NULL);
    }
    ftk_msg_debug("%s remove_gpio_requirement_from_hssi_pads .. DONE", ftk_hssi_prefix.c_str());
    return true;
}

bool FTK_MODULE_HSSI::add_gpio_requirement_to_non_hssi_pads() {
    ftk_msg_debug("%s add_gpio_requirement_to_non_hssi_pads", ftk_hssi_prefix.c_str());
    FTK_IE_UNLESS(m_fpp_design != NULL);
    for (FPP_CELL* cell : m_fpp_design->get_cells(FPP_NULL)) {
        FTK_IE_UNLESS(cell != NULL);
        if (cell->type() != IO_PAD || has_pad_owning_ancestor(cell)) continue;
        FPP_CELL* io_cluster = cell->parent();
        FTK_IE_UNLESS(io_cluster != NULL);
        if (ftk_module_io_is_io_placeable_in_hssi_strip_refclk_location(io_cluster)) continue;
        // A cluster of two pads is met twice.
        if (io_cluster->has_requirement(GPIO_HSSI) || io_cluster->has_requirement(PROGRAMMING_PAD) ||
            io_cluster->has_requirement(JTAG_PAD))
            continue;
        io_cluster->add_requirement(ftk_hssi_named_requirement(GPIO_HSSI));
    }
    ftk_msg_debug("%s add_gpio_requirement_to_non_hssi_pads .. DONE", ftk_hssi_prefix.c_str());
    return true;
}

bool FTK_MODULE_HSSI::check_block_capacity(FPP_SYMBOL blk_type, FITCC_MSGR& msgr) {
    int num_cells = 0;
    for (const FPP_CELL* cell : m_fpp_design->get_cells(FPP_NULL)) num_cells += cell->type() == blk_type;
    if (num_cells == 0) return true;
    const int num_locations = static_cast<int>(m_fpp_device->locations(blk_type).size());
    if (num_locations >= num_cells) return true;

    // A type without a user text goes by its symbol, as a cell without one does.
    std::string blk_type_name;
    if (!user_type_description(blk_type, blk_type_name)) blk_type_name = blk_type.name();
    ftk_msg_debug("Design requires %d %s but the device only has %d locations", num_cells, blk_type_name.c_str(),
                  num_locations);
    msgr.add_msg(MSG_FTK_MODULE_HSSI::E::BLOCK_CAPACITY_EXCEEDED(num_cells, blk_type_name.c_str(), num_locations));
    return false;
}

void FTK_MODULE_HSSI::add_to_cluster_info(FTK_CLUSTER_INFO* cluster_info, FPP_SYMBOL src_type,
                                          DB_OUTPUT_PORT_TYPE src_port,
                                          std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> dest_ports,
                                          bool create_link) {
    FTK_IE_UNLESS(cluster_info != NULL);
    constexpr unsigned short s_any_index = 0xFFFF;
    for (const FTK_HSSI_ELEMENT_INPUT_PORT_INFO& dest : dest_ports) {
        const FPP_SYMBOL dest_type = dev_element_enum_to_symbol(dest.element);
        if (ftk_hssi_is_pll_refclk_select_rotated_input(dest)) {
            // The placer may rotate the signal to either input.
            for (const FTK_HSSI_INPUT_PORT_INDEX& rotated : FTK_HSSI_PLL_REFCLK_SELECT_INPUT_ROTATION_INFO)
                cluster_info->connections.emplace_back(src_type, src_port, s_any_index, dest_type, rotated.port,
                                                       s_any_index, create_link, false);
        } else {
            cluster_info->connections.emplace_back(src_type, src_port, s_any_index, dest_type, dest.port, s_any_index,
                                                   create_link, false);
        }
    }
}

void FTK_MODULE_HSSI::add_to_cluster_info(FTK_CLUSTER_INFO* cluster_info,
                                          std::span<const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO> src_ports,
                                          std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> dest_ports,
                                          bool create_link) {
    for (const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& src : src_ports) {
        const FTK_HSSI_OUTPUT_ROTATION_INFO* group = ftk_hssi_find_output_rotation_info(src);
        if (group == nullptr) {
            add_to_cluster_info(cluster_info, dev_element_enum_to_symbol(src.element), src.port, dest_ports,
                                create_link);
            continue;
        }
        for (unsigned i = 0; i < group->count; ++i)
            add_to_cluster_info(cluster_info, dev_element_enum_to_symbol(group->entries[i].element),
                                group->entries[i].port, dest_ports, create_link);
    }
}
