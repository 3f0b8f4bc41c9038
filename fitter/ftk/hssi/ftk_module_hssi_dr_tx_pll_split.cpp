// Dralen and Mirtel bonded transmit groups larger than one CDR PLL may drive: the shared
// split over these families' ports, and the module's netlist dumps.
#include <array>
#include <climits>
#include <span>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/hssi/ftk_hssi_tx_pll_split.h"
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cfg/cfg.h"

namespace {

// From the master to the 8G transmit PCS of its channel.
constexpr FTK_DR_HSSI_NETLIST_TRAVERSAL_CONNECTION s_drs_pcs_walk[] = {
    {DEV_ELEMENT_HSSI_PMA_TX_CGB, static_cast<DB_INPUT_PORT_TYPE>(6069), static_cast<DB_OUTPUT_PORT_TYPE>(4190)},
    {DEV_ELEMENT_HSSI_PMA_TX_SER, static_cast<DB_INPUT_PORT_TYPE>(3071), static_cast<DB_OUTPUT_PORT_TYPE>(5813)},
    {DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE, static_cast<DB_INPUT_PORT_TYPE>(4801),
     static_cast<DB_OUTPUT_PORT_TYPE>(5817)},
    {DEV_ELEMENT_HSSI_8G_TX_PCS, static_cast<DB_INPUT_PORT_TYPE>(4551), static_cast<DB_OUTPUT_PORT_TYPE>(6992)},
};

// These families transmit from CDR PLLs only.
constexpr FTK_HSSI_PLL_LOCK_PORT s_drs_lock_ports[] = {
    {DEV_ELEMENT_CDR_PLL, DB_OPORT_CDR_PLL_LOCKED},
};

}  // namespace

const FTK_HSSI_TX_PLL_SPLIT_TABLE& ftk_dr_hssi_tx_pll_split_table() {
    static const std::array<DB_INPUT_PORT_TYPE, 4 * FTK_DR_HSSI_BONDED_CLK_COLUMNS> s_bonded_clk_iports = [] {
        std::array<DB_INPUT_PORT_TYPE, 4 * FTK_DR_HSSI_BONDED_CLK_COLUMNS> ports{};
        size_t k = 0;
        for (const int (&row)[FTK_DR_HSSI_BONDED_CLK_COLUMNS] : FTK_DR_HSSI_BONDED_CLK_IPORTS)
            for (int port : row) ports[k++] = static_cast<DB_INPUT_PORT_TYPE>(port);
        return ports;
    }();
    static const FTK_HSSI_TX_PLL_SPLIT_TABLE s_table = {
        FTK_DR_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY,
        s_bonded_clk_iports,
        s_drs_pcs_walk,
        s_drs_lock_ports,
        ftk_dr_hssi_less_atom_channel_number,
        ftk_dr_hssi_get_atom_mod_util,
    };
    return s_table;
}

CDB_ATOM_ITERM* ftk_dr_hssi_traverse_netlist(CDB_ATOM_NODE* atom, const FTK_DR_HSSI_NETLIST_TRAVERSAL_CONNECTION* walk) {
    return ftk_hssi_traverse_netlist(atom, walk);
}

void ftk_dr_hssi_find_bonded_tx_cgbs(FTK_ATOM_VECTOR* bonded_atom_list, CDB_ATOM_NODE* master_atom) {
    ftk_hssi_split_find_bonded_tx_cgbs(ftk_dr_hssi_tx_pll_split_table(), bonded_atom_list, master_atom);
}

void FTK_MODULE_HSSI_DR::duplicate_bonded_tx_plls() {
    // Read once per process on purpose: every compile of the process keeps the first values.
    static const bool s_dump_netlist = cfg_is_on("ftk_module_hssi_dump_netlist", false);
    static const int s_bonding_max_channels_for_cdr_pll =
        ftk_cfg_get_int_in_range("ftk_module_hssi_bonding_max_channels_for_cdr_pll", 5, 2, INT_MAX);
    static const int s_bonding_master_channel_offset =
        ftk_cfg_get_int_in_range("ftk_module_hssi_bonding_master_channel_offset", 1, 0, INT_MAX);
    static int s_number_of_dumps = 0;
    FTK_IE_UNLESS(s_bonding_master_channel_offset >= 0);
    if (s_dump_netlist) dump_netlist("hssi_before_duplicate_bonded_tx_plls", ++s_number_of_dumps);

    const FTK_HSSI_SPLIT_PLL_LIMIT limits[] = {
        {DEV_ELEMENT_CDR_PLL, s_bonding_max_channels_for_cdr_pll, "s_bonding_max_channels_for_cdr_pll >= 2"},
    };
    // Atoms the split creates are not masters of their own.
    FTK_ATOM_VECTOR candidates;
    for (const HSSI_ATOM& candidate : m_hssi_atoms) candidates.push_back(candidate.first);
    ftk_hssi_split_bonded_groups(ftk_dr_hssi_tx_pll_split_table(), *this, candidates, limits,
                                 s_bonding_master_channel_offset);
    if (s_dump_netlist) dump_netlist("hssi_after_duplicate_bonded_tx_plls", ++s_number_of_dumps);
}
