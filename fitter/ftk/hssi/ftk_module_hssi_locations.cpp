/*
 * Declares the HSSI location family and builds clusters that pair each LC PLL with a TX CGB under
 * the same parent block. The family table names the locations file, the mergeable element types
 * and the sibling element lists for receive and transmit channel clusters.
 * create_lc_pll_channel_cluster_locations walks every LC PLL location, picks a CGB whose
 * bonding-clock output has fanout, and creates the cluster. It then adds the serializer found in
 * that CGB's transmit channel cluster, so transmit channel clusters must exist before it runs.
 */
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/hssi/ftk_hssi_device_steps.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/dev/dev_element_desc.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/fio/fio_dump.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_rr_node.h"

namespace {

// Sibling element types listed with the receive PCS-PMA interface in the HSSI_RX_CHANNEL_CLUSTER
// row below.
constexpr DEV_ELEMENT_ENUM s_hssi_rx_channel_siblings[] = {
    DEV_ELEMENT_HSSI_10G_RX_PCS, DEV_ELEMENT_HSSI_RX_PCS_AUX,        DEV_ELEMENT_HSSI_RX_PIPE,
    DEV_ELEMENT_HSSI_RX_PCS_DATAPATH, DEV_ELEMENT_HSSI_RX_PCS_ALIGNER, DEV_ELEMENT_HSSI_GEN3_RX_PCS,
};
constexpr DEV_ELEMENT_ENUM s_hssi_tx_channel_siblings[] = {
    DEV_ELEMENT_HSSI_10G_TX_PCS,
    DEV_ELEMENT_HSSI_GEN3_TX_PCS,
};
// The sibling lists run after the last receive and the last transmit channel row.
const FTK_HSSI_SIBLING_LIST s_hssi_sibling_lists[] = {
    {6, DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE, "HSSI_RX_CHANNEL_CLUSTER", s_hssi_rx_channel_siblings},
    {12, DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE, "HSSI_TX_CHANNEL_CLUSTER", s_hssi_tx_channel_siblings},
};
}  // namespace

// The span is built from the array pointer and FTK_HSSI_MERGEABLE_ELEMENT_TYPE_COUNT, so that
// count must match the array's length.
const FTK_HSSI_LOCATION_FAMILY FTK_HSSI_LOCATION_TABLE = {
    "ftk_hssi_locations.txt",
    std::span<const DEV_ELEMENT_ENUM>(FTK_HSSI_MERGEABLE_ELEMENT_TYPES, FTK_HSSI_MERGEABLE_ELEMENT_TYPE_COUNT),
    true,
    DEV_ELEMENT_INVALID,
    true,
    s_hssi_sibling_lists,
};

void FTK_MODULE_HSSI::create_lc_pll_channel_cluster_locations() {
    const FPP_SYMBOL lc_pll_symbol = dev_element_enum_to_symbol(DEV_ELEMENT_LC_PLL);
    const FPP_SYMBOL tx_ser_symbol = dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_TX_SER);
    const FPP_SYMBOL bonding_clock_port = m_symbol_table->lookup(static_cast<DB_OUTPUT_PORT_TYPE>(5800));
    // n counts only clusters actually created, so LC PLLs skipped for lack of a CGB leave no gaps
    // in the numbering.
    int n = 0;
    for (FPP_LOCATION* lc_pll_location : m_fpp_device->locations(lc_pll_symbol)) {
        const DEV_GLOBAL_ID lc_pll_gid = get_gid_from_fpp_location(lc_pll_location);
        FTK_IE_UNLESS(lc_pll_gid != DEV_ILLEGAL_GLOBAL_ID);
        // The CGB search is limited to child blocks of the LC PLL's parent block.
        const DEV_GLOBAL_ID triplet_gid = m_block_hierarchy_info->get_parent(lc_pll_gid);
        FTK_IE_UNLESS(triplet_gid != DEV_ILLEGAL_GLOBAL_ID);
        // The first CGB whose bonding clock leaves it serves the LC PLL's channel.
        FPP_LOCATION* tx_cgb_location = NULL;
        for (DEV_GLOBAL_ID tx_cgb_gid :
             m_block_hierarchy_info->get_child_blocks(triplet_gid, DEV_ELEMENT_HSSI_PMA_TX_CGB, true)) {
            // CGB global ids are used as location payloads; a gid with no location is skipped.
            FPP_LOCATION* candidate = m_fpp_device->location_by_payload(static_cast<int64_t>(tx_cgb_gid));
            if (candidate == NULL) continue;
            const FPP_RR_NODE* bonding_clock = candidate->rr_node(bonding_clock_port);
            if (bonding_clock == NULL || bonding_clock->fanout().empty()) continue;
            tx_cgb_location = candidate;
            break;
        }
        // An LC PLL with no CGB whose bonding clock has fanout gets no cluster.
        if (tx_cgb_location == NULL) continue;
        create_clustered_location(LC_PLL_CHANNEL_CLUSTER, lc_pll_location, tx_cgb_location, n, FPP_NULL, FPP_NULL);
        ++n;
        FPP_LOCATION* cluster_location = get_ancestor(lc_pll_location, LC_PLL_CHANNEL_CLUSTER);
        FTK_IE_UNLESS(cluster_location != NULL);
        // The chosen CGB must already sit inside a transmit channel cluster, and exactly one
        // serializer child of that cluster is added to the new cluster.
        FPP_LOCATION* tx_channel_location = get_ancestor(tx_cgb_location, HSSI_TX_CHANNEL_CLUSTER);
        FTK_IE_UNLESS(tx_channel_location != NULL);
        const std::vector<FPP_LOCATION*> tx_ser_location_list = tx_channel_location->children_of_type(tx_ser_symbol);
        FTK_IE_UNLESS(tx_ser_location_list.size() == 1);
        cluster_location->add_child(tx_ser_location_list.front());
    }
}
