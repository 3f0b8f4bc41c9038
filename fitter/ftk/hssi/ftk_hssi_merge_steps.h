// The merge preparation both transceiver modules share.
#pragma once

#include <span>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"

// The CGB's x1 clock mapping, in the order it is copied.
inline constexpr CGA_ENUM_DATA_ENUM FTK_HSSI_TX_CGB_X1_CLOCK_MAPPING_ENUMS[] = {
    CGA_ENUM_HSSI_TX_CGB_BONDED_CLOCK_SEL_0, CGA_ENUM_HSSI_TX_CGB_BONDED_CLOCK_SEL_1,
    CGA_ENUM_HSSI_TX_CGB_BONDED_CLOCK_SEL_2, CGA_ENUM_HSSI_TX_CGB_BONDED_CLOCK_SEL_3,
    CGA_ENUM_HSSI_TX_CGB_BONDED_CLOCK_SEL_4, CGA_ENUM_HSSI_TX_CGB_BONDED_CLOCK_SEL_5,
    CGA_ENUM_HSSI_TX_CGB_BONDED_CLOCK_SEL_6, CGA_ENUM_HSSI_TX_CGB_BONDED_CLOCK_SEL_7,
};

// The atoms of each mergeable kind that share a location become one. Serializers sharing
// a location stay apart; only for the SNMM interface does the comparer's preferred cell
// keep its atom.
inline void ftk_hssi_merge_mergeable_kinds(FTK_MODULE& module, std::span<const DEV_ELEMENT_ENUM> kinds,
                                           CUT_COMPARE_ATOMS* legality, FTK_MERGE_LOG* merge_log) {
    for (DEV_ELEMENT_ENUM kind : kinds) {
        if (kind == DEV_ELEMENT_HSSI_PMA_TX_SER) continue;
        const FPP_SYMBOL location_symbol = module.dev_element_enum_to_symbol(kind);
        FTK_IE_UNLESS(location_symbol != FPP_NULL);
        module.merge_atoms_with_custom_checker(location_symbol, legality, merge_log, nullptr,
                                               kind == DEV_ELEMENT_HSSI_SNMM_INTERFACE);
    }
}

// How a transmit CGB placed with a PLL channel's CGB is made to agree with it before the
// two merge.
struct FTK_HSSI_CGB_MERGE_CONTEXT {
    FPP_DEVICE* fpp_device;
    AMM_ATOM_MOD_UTILITY* atom_mod_util;
    FPP_SYMBOL cgb_type;
    FPP_SYMBOL tx_channel_type;
    // Tried in order: the master is the first cell under a cluster of the first type that has one.
    std::span<const FPP_SYMBOL> pll_channel_types;
    std::span<const DB_INPUT_PORT_TYPE> clkcdr_ports;
    // An input the master leaves open is cleared on the copies too.
    bool clear_open_inputs;
};

// Each transmit CGB sharing a location with the master takes the master's CDR clock
// connections, its x1 selection and, of `mapping_keys`, those the master has; a value
// the master lacks is never copied.
inline void ftk_hssi_fixup_tx_cgb_before_merging(const FTK_HSSI_CGB_MERGE_CONTEXT& c,
                                                 std::span<const CGA_ENUM_DATA_ENUM> mapping_keys) {
    const CGA_INTERFACE* cga = cga_current_interface();
    for (FPP_LOCATION* location : c.fpp_device->locations(c.cgb_type)) {
        const std::vector<FPP_CELL*> cells = location->get_cells();
        if (cells.size() < 2) continue;
        FPP_CELL* master_cell = nullptr;
        for (const FPP_SYMBOL& pll_channel_type : c.pll_channel_types) {
            for (FPP_CELL* cell : cells) {
                if (cell->ancestor(pll_channel_type) == nullptr) continue;
                master_cell = cell;
                break;
            }
            if (master_cell != nullptr) break;
        }
        if (master_cell == nullptr) continue;
        CDB_ATOM_NODE* master_atom = FTK_MODULE::get_atom_from_fpp_cell(master_cell);
        FTK_IE_UNLESS(master_atom != NULL);
        for (FPP_CELL* cell : cells) {
            if (cell->ancestor(c.tx_channel_type) == nullptr) continue;
            CDB_ATOM_NODE* atom = FTK_MODULE::get_atom_from_fpp_cell(cell);
            FTK_IE_UNLESS(atom != NULL);
            int value = 0;
            if (cga->get_enum_data(master_atom, CGA_ENUM_X1_CLOCK_SOURCE_SEL, &value))
                cga->set_enum_data(atom, CGA_ENUM_X1_CLOCK_SOURCE_SEL, value);
            for (DB_INPUT_PORT_TYPE port : c.clkcdr_ports) {
                // A fresh record per input.
                AMM_CONNECTION connection;
                const CDB_ATOM_ITERM* master_iterm = master_atom->get_input_term_by_type(port, 0);
                const bool driven = master_iterm != nullptr && master_iterm->get_source() != nullptr &&
                                    c.atom_mod_util->get_connection(master_iterm, connection);
                if (!driven && !c.clear_open_inputs) continue;
                if (driven) connection.dst_atom = atom;
                if (CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, 0))
                    c.atom_mod_util->disconnect_iterm(iterm);
                if (driven) {
                    const bool connected = c.atom_mod_util->connect_iterm(connection);
                    FTK_IE_UNLESS(connected);
                }
            }
            for (CGA_ENUM_DATA_ENUM key : mapping_keys) {
                if (cga->get_enum_data(master_atom, key, &value)) cga->set_enum_data(atom, key, value);
            }
        }
    }
}
