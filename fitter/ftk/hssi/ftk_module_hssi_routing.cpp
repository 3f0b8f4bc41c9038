/*
 * Builds the HSSI routing networks. create_routing_networks fills a destination list of (element,
 * input port, index) entries and passes it, with one source block port, to the MCF-based routing
 * builders, one network at a time in a fixed sequence. A single vector is reused and cleared
 * before each group, except that the CDR clock destinations are kept as a copy for the LC PLL.
 * Sources with output-rotation info go to the rotation-aware builder. After the networks are
 * built, the sequence runs bonding, LC PLL, disabled-IQCLK and optional core routing steps, then
 * raises the capacity of two clock-select inputs that several drivers may share.
 */
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/hssi/ftk_hssi_device_steps.h"
#include "fitter/ftk/hssi/ftk_hssi_routing_steps.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/dev/dev_element_desc.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/mem/mem.h"

namespace {

// A clock-select input that several PLLs or reference clocks may drive at once.
struct FTK_HSSI_SHARED_INPUT {
    DEV_ELEMENT_ENUM element;
    // Stored as int and cast to DB_INPUT_PORT_TYPE when passed to raise_shared_input_capacity.
    int port;
    // Passed unchanged to ftk_hssi_raise_shared_input_capacity, together with the condition text.
    int capacity;
    const char* symbol_condition;
    // The reference-clock lines are printed even without the debug flag.
    bool always_print;
};
// The transmit clock-generation input gets capacity 5, and its lines follow the debug flag because
// always_print is false.
constexpr FTK_HSSI_SHARED_INPUT s_hssi_multiple_tx_plls = {DEV_ELEMENT_HSSI_PMA_TX_CGB, 4769, 5,
                                                           "tx_cgb_symbol != FPP_NULL", false};
// The reference-clock select input gets capacity 13.
constexpr FTK_HSSI_SHARED_INPUT s_hssi_multiple_ref_clks = {DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, 4698, 13,
                                                            "refclk_mux_symbol != FPP_NULL", true};

}  // namespace

void FTK_MODULE_HSSI::remove_direct_connection_from_re_to_block_iport(DEV_ELEMENT_ENUM re_dev_type,
                                                                      DEV_ELEMENT_ENUM blk_dev_type,
                                                                      DB_INPUT_PORT_TYPE blk_port_type) {
    // Forwards to the shared helper with the module itself and its device context.
    ftk_hssi_remove_direct_connection_from_re_to_block_iport(*this, device_context(), re_dev_type, blk_dev_type,
                                                             blk_port_type);
}

void FTK_MODULE_HSSI::raise_shared_input_capacity(DEV_ELEMENT_ENUM element, DB_INPUT_PORT_TYPE port, int capacity,
                                                  const char* symbol_condition, bool always_print) {
    ftk_hssi_raise_shared_input_capacity(*this, device_context(), element, port, capacity, symbol_condition,
                                         always_print);
}

void FTK_MODULE_HSSI::handle_multiple_tx_plls() {
    const FTK_HSSI_SHARED_INPUT& s = s_hssi_multiple_tx_plls;
    // Every field of the constant entry is forwarded, with the port cast from int.
    raise_shared_input_capacity(s.element, static_cast<DB_INPUT_PORT_TYPE>(s.port), s.capacity, s.symbol_condition,
                                s.always_print);
}

void FTK_MODULE_HSSI::handle_multiple_ref_clks() {
    const FTK_HSSI_SHARED_INPUT& s = s_hssi_multiple_ref_clks;
    raise_shared_input_capacity(s.element, static_cast<DB_INPUT_PORT_TYPE>(s.port), s.capacity, s.symbol_condition,
                                s.always_print);
}


namespace {

using FTK_HSSI_DESTINATION_LIST = std::vector<MCF_DESTINATION_PORT>;

// The blocks the SNMM interface serves.
constexpr DEV_ELEMENT_ENUM s_hssi_snmm_served_blocks[] = {
    DEV_ELEMENT_HSSI_PMA_RX_BUF, DEV_ELEMENT_HSSI_PMA_TX_BUF,     DEV_ELEMENT_CDR_PLL,      DEV_ELEMENT_LC_PLL,
    DEV_ELEMENT_HSSI_PMA_TX_ATT_SER, DEV_ELEMENT_HSSI_PMA_TX_ATT, DEV_ELEMENT_HSSI_PMA_RX_ATT,
    DEV_ELEMENT_HSSI_PMA_RX_ATT_DESER,
};
// An output port number cast to DB_OUTPUT_PORT_TYPE at its single use as the TX CGB bonding-clock
// source.
constexpr int s_hssi_bonding_clock_output = 5800;
constexpr DEV_ELEMENT_ENUM s_hssi_iqtxrx_feed_re = static_cast<DEV_ELEMENT_ENUM>(877);

void ftk_hssi_add_destination(FTK_HSSI_DESTINATION_LIST& dsts, DEV_ELEMENT_ENUM element, int port,
                              unsigned short index = 0) {
    // The index defaults to 0, so callers that omit it target bit 0 of the port.
    dsts.push_back(MCF_DESTINATION_PORT{element, static_cast<DB_INPUT_PORT_TYPE>(port), index});
}

// Templated on the array size so each table entry, including its own index, is appended in table
// order.
template <size_t N>
void ftk_hssi_add_destinations(FTK_HSSI_DESTINATION_LIST& dsts, const FTK_HSSI_ELEMENT_INPUT_PORT_INFO (&table)[N]) {
    for (const FTK_HSSI_ELEMENT_INPUT_PORT_INFO& d : table) ftk_hssi_add_destination(dsts, d.element, d.port, d.index);
}

}  // namespace

// Each create_blk_to_blk_routing_from_mcf call names a source element, output port and index, the
// destinations, and a maximum routing depth (35, 5, 40, 20 or 9 here). The two trailing flags are
// stop_at_boundary_types and link_to_existing_re_nodes, as create_routing_with_rotation_check
// names them.
void FTK_MODULE_HSSI::create_routing_networks() {
    FTK_PROFILE_BIN bin("FTK_MODULE_HSSI::create_routing_networks");
    if (m_debug) ftk_msg_debug("%s create_routing_networks", ftk_hssi_prefix.c_str());
    FTK_HSSI_DESTINATION_LIST dsts;

    // Reference clocks to the CDR and LC PLL reference muxes and the PMA auxiliary block.
    for (DB_INPUT_PORT_TYPE port : FTK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_REFCLK_MUX_IPORT_ARRAY)
        ftk_hssi_add_destination(dsts, DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, port);
    // The LC PLL's third reference input is not a reference-clock destination.
    ftk_hssi_add_destination(dsts, DEV_ELEMENT_LC_PLL, FTK_HSSI_LC_PLL_REFCLK_MUX_IPORT_ARRAY[0]);
    ftk_hssi_add_destination(dsts, DEV_ELEMENT_LC_PLL, FTK_HSSI_LC_PLL_REFCLK_MUX_IPORT_ARRAY[1]);
    for (unsigned short i = 0; i < FTK_HSSI_NUMBER_OF_REF_IQCLKS; ++i)
        ftk_hssi_add_destination(dsts, DEV_ELEMENT_HSSI_PMA_AUX, DB_IPORT_PMA_AUX_CAL_CLK, i);
    // One source, reference-clock divider output bit 0, feeds every destination collected above,
    // with depth 35.
    create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_HSSI_REFCLK_DIVIDER, DB_OPORT_REFCLKOUT, 0, dsts, 35, false, false);

    // dsts is reused for every network, so it must be cleared before each new group.
    dsts.clear();
    for (DB_INPUT_PORT_TYPE port : FTK_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY)
        ftk_hssi_add_destination(dsts, DEV_ELEMENT_HSSI_PMA_TX_CGB, port);
    create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_CDR_PLL, DB_OPORT_CLKCDR, 0, dsts, 5, false, false);
    // A copy, because dsts is cleared next; the LC PLL output at 6981 is routed later to these
    // same CGB mux inputs.
    const FTK_HSSI_DESTINATION_LIST clkcdr_mux_dsts = dsts;

    dsts.clear();
    // Only the first column of each bonded-clock row becomes a destination.
    for (const DB_INPUT_PORT_TYPE (&row)[FTK_HSSI_BONDED_CLK_COLUMNS] : FTK_HSSI_BONDED_CLK_IPORTS)
        ftk_hssi_add_destination(dsts, DEV_ELEMENT_HSSI_PMA_TX_CGB, row[0]);
    create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_HSSI_PMA_TX_CGB,
                                       static_cast<DB_OUTPUT_PORT_TYPE>(s_hssi_bonding_clock_output), 0, dsts, 40,
                                       false, false);

    create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_LC_PLL, static_cast<DB_OUTPUT_PORT_TYPE>(6981), 0,
                                       clkcdr_mux_dsts, 5, false, false);
    // This overload takes one destination element, port and index in place of a list.
    create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_LC_PLL, static_cast<DB_OUTPUT_PORT_TYPE>(6982), 0,
                                       DEV_ELEMENT_HSSI_PMA_TX_ATT_SER, static_cast<DB_INPUT_PORT_TYPE>(5959), 0, 20,
                                       false, false);
    create_routing_for_duplex_channels();
    create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_HSSI_PMA_RX_ATT, static_cast<DB_OUTPUT_PORT_TYPE>(5792), 0,
                                       DEV_ELEMENT_HSSI_PMA_TX_ATT, static_cast<DB_INPUT_PORT_TYPE>(5973), 0, 20,
                                       false, false);

    // The PLD-PCS interfaces and the PCI Express hard IP.
    dsts.clear();
    // Eight consecutive HIP input ports, 4141 through 4148, all fed from one RX PLD-PCS output.
    for (int port = 4141; port <= 4148; ++port) ftk_hssi_add_destination(dsts, DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, port);
    create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, static_cast<DB_OUTPUT_PORT_TYPE>(5827),
                                       0, dsts, 5, false, false);
    // The reverse direction: HIP outputs 5264 through 5271 are each routed to the same single TX
    // PLD-PCS input.
    for (int k = 0; k < 8; ++k)
        create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, static_cast<DB_OUTPUT_PORT_TYPE>(5264 + k),
                                           0, DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE,
                                           static_cast<DB_INPUT_PORT_TYPE>(4851), 0, 5, false, false);

    dsts.clear();
    // The same serial-clock port is a destination on all three elements.
    for (DEV_ELEMENT_ENUM element :
         {DEV_ELEMENT_HSSI_PMA_RX_BUF, DEV_ELEMENT_HSSI_PMA_TX_BUF, DEV_ELEMENT_HSSI_REFCLK_DIVIDER})
        ftk_hssi_add_destination(dsts, element, DB_IPORT_PMA_BUF_SERIAL_CLK);
    create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_HSSI_PMA_AUX, static_cast<DB_OUTPUT_PORT_TYPE>(5759), 0, dsts, 35,
                                       false, false);

    dsts.clear();
    // Port 3355 on each of the eight served blocks, all from one SNMM output, with depth 40.
    for (DEV_ELEMENT_ENUM element : s_hssi_snmm_served_blocks) ftk_hssi_add_destination(dsts, element, 3355);
    create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_HSSI_SNMM_INTERFACE, static_cast<DB_OUTPUT_PORT_TYPE>(4616), 0,
                                       dsts, 40, false, false);

    // Channel clock outputs to the PLL reference inputs, then no direct edges from the
    // clock lines into the PLL reference-clock selects.
    dsts.clear();
    ftk_hssi_add_destinations(dsts, FTK_HSSI_IQTXRX_DESTINATION_ARRAY);
    // Boundary types stop the search here, and no link is made to existing routing-element nodes.
    for (const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& src : FTK_HSSI_IQTXRX_SOURCE_ARRAY)
        create_routing_with_rotation_check(src.element, src.port, src.index, dsts, true, false);
    // Runs after the routes from the IQTXRX sources have been built, and strips direct edges from
    // that routing element into the PLL reference-clock select.
    remove_direct_connection_from_re_to_block_iport(s_hssi_iqtxrx_feed_re, DEV_ELEMENT_PLL_REFCLK_SELECT,
                                                    DB_IPORT_IQTXRXCLK);

    dsts.clear();
    ftk_hssi_add_destination(dsts, DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, DB_IPORT_CDR_REFCLK_SELECT_IN1);
    ftk_hssi_add_destination(dsts, DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, DB_IPORT_CDR_REFCLK_SELECT_IN0);
    ftk_hssi_add_destination(dsts, DEV_ELEMENT_LC_PLL, FTK_HSSI_LC_PLL_REFCLK_MUX_IPORT_ARRAY[0]);
    ftk_hssi_add_destination(dsts, DEV_ELEMENT_LC_PLL, FTK_HSSI_LC_PLL_REFCLK_MUX_IPORT_ARRAY[1]);
    // The PLL output counter's divclk reaches both CDR reference-clock select inputs and the first
    // two LC PLL reference mux inputs.
    create_pll_output_counter_to_blk_routing_from_mcf(DEV_ELEMENT_PLL_OUTPUT_COUNTER, DB_OPORT_DIVCLK, 0, dsts, 35);

    // The same flag also gates create_routing_for_hssi_to_core_routing further down.
    if (m_enable_hssi_to_clkbuf) {
        dsts.clear();
        ftk_hssi_add_destinations(dsts, FTK_HSSI_TO_CLKBUF_DESTINATION_ARRAY);
        // Unlike the IQTXRX group, these routes may link to existing routing-element nodes.
        for (const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& src : FTK_HSSI_TO_CLKBUF_SOURCE_ARRAY)
            create_routing_with_rotation_check(src.element, src.port, src.index, dsts, true, true);
    }

    // The core clock network to the PCS clock inputs.
    dsts.clear();
    // Only element and port are copied from each entry, so every destination is added with index
    // 0.
    for (const FTK_HSSI_ELEMENT_INPUT_PORT_INFO& input : FTK_HSSI_CLKBUF_TO_HSSI_PCS_DESTINATION_ARRAY)
        ftk_hssi_add_destination(dsts, input.element, input.port);
    if (m_enable_all_clkbuf_to_hssi) ftk_hssi_add_destinations(dsts, FTK_HSSI_INI_CLKBUF_TO_HSSI_DESTINATION_ARRAY);
    // The source here is the LABC routing element type rather than a block port, with depth 9.
    create_re_to_blk_routing_from_mcf(DEV_ELEMENT_LABC, dsts, 9, false, false);

    create_routing_for_control_plane_bonding();
    create_location_id_to_control_plane_bonding_util_map();
    create_routing_for_lc_pll();
    close_disabled_iqclk_routing();
    if (m_enable_hssi_to_clkbuf) create_routing_for_hssi_to_core_routing();
    // The shared-input capacities are raised only after every network above has been created.
    handle_multiple_tx_plls();
    handle_multiple_ref_clks();
    if (m_debug) ftk_msg_debug("%s create_routing_networks .. DONE", ftk_hssi_prefix.c_str());
}

// Looks up rotation info for the (element, port, index) source and picks the rotation-aware
// builder when it is found. Both paths use a fixed depth of 35 and pass the two flags through.
void FTK_MODULE_HSSI::create_routing_with_rotation_check(DEV_ELEMENT_ENUM src_dev_type, int src_port_type,
                                                         unsigned short src_port_index,
                                                         const std::vector<MCF_DESTINATION_PORT>& dsts,
                                                         bool stop_at_boundary_types,
                                                         bool link_to_existing_re_nodes) {
    const DB_OUTPUT_PORT_TYPE port = static_cast<DB_OUTPUT_PORT_TYPE>(src_port_type);
    if (ftk_hssi_find_output_rotation_info({src_dev_type, port, src_port_index}) != nullptr)
        create_blk_to_blk_routing_from_mcf_for_output_port_rotation(src_dev_type, port, src_port_index, dsts, 35,
                                                                    stop_at_boundary_types, link_to_existing_re_nodes);
    else
        create_blk_to_blk_routing_from_mcf(src_dev_type, port, src_port_index, dsts, 35, stop_at_boundary_types,
                                           link_to_existing_re_nodes);
}

void FTK_MODULE_HSSI::create_pll_output_counter_to_blk_routing_from_mcf(DEV_ELEMENT_ENUM src_dev_type,
                                                                       DB_OUTPUT_PORT_TYPE src_port_type,
                                                                       unsigned short src_port_index,
                                                                       const std::vector<MCF_DESTINATION_PORT>& dsts,
                                                                       int max_rr_depth) {
    // The lambda lets the helper recurse through this module's
    // create_re_to_blk_routing_from_mcf_recursive, always passing true as its fifth argument and
    // forwarding the stop and link flags.
    ftk_hssi_create_pll_output_counter_to_blk_routing_from_mcf(
        *this, device_context(),
        [this](DEV_GLOBAL_ID re_gid, const std::vector<MCF_DESTINATION_PORT>& d, int depth,
                YTL_HASH_SET_LITE<unsigned int>* path, bool stop, bool link) {
        return create_re_to_blk_routing_from_mcf_recursive(re_gid, d, depth, path, true, stop, link);
    },
        src_dev_type, src_port_type, src_port_index, dsts, max_rr_depth);
}

void FTK_MODULE_HSSI::create_routing_for_hssi_to_core_routing() {
    // The source table is the same one the optional HSSI-to-clock-buffer routing uses.
    ftk_hssi_create_routing_for_hssi_to_core_routing(*this, device_context(), FTK_HSSI_TO_CLKBUF_SOURCE_ARRAY, nullptr);
}
