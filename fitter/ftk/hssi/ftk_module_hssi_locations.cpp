#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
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

struct FTK_HSSI_LOCATIONS_FILE_CLOSER {
    void operator()(FILE* file) const { std::fclose(file); }
};

// Truncates the dump file but never follows a link planted in the dump folder.
FILE* ftk_hssi_locations_open_dump(const char* file_name) {
    const std::string path = fio_dump_file_path(file_name);
    if (path.empty()) return nullptr;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    FILE* file = ::fdopen(fd, "w");
    if (file == nullptr) ::close(fd);
    return file;
}

void ftk_hssi_locations_write(FILE* out, DEV_GLOBAL_ID gid, const char* rest) {
    if (out == nullptr) return;
    const std::string where = FTK_MODULE::find_location_constraint_from_gid(gid).get_descriptive_location_string();
    std::fputs(ftk_hssi_prefix_tab_only.c_str(), out);
    std::fputs(where.c_str(), out);
    std::fputs(rest, out);
    std::fputc('\n', out);
    std::fflush(out);
}

// A connection whose source and destination blocks share a cluster location; a null
// member type means the block's own location.
struct FTK_HSSI_CLUSTER_CONNECTION {
    FPP_SYMBOL FTK_MODULE_HSSI::*cluster_type;
    int counter;
    DEV_ELEMENT_ENUM src_kind;
    int src_port;
    FPP_SYMBOL FTK_MODULE_HSSI::*src_member_type;
    DEV_ELEMENT_ENUM dst_kind;
    int dst_port;
    FPP_SYMBOL FTK_MODULE_HSSI::*dst_member_type;
    int depth;
};

enum FTK_HSSI_CLUSTER_COUNTER {
    FTK_HSSI_COUNTER_CDR_PLL_MUX,
    FTK_HSSI_COUNTER_RX_CHANNEL,
    FTK_HSSI_COUNTER_TX_CHANNEL,
    FTK_HSSI_COUNTER_TX_ATT_CHANNEL,
    FTK_HSSI_COUNTER_RX_ATT_CHANNEL,
    FTK_HSSI_COUNTER_CDR_PLL_CHANNEL,
    FTK_HSSI_COUNTER_COUNT,
};

using FTK_HSSI_M = FTK_MODULE_HSSI;
constexpr FTK_HSSI_CLUSTER_CONNECTION s_hssi_cluster_connections[] = {
    {&FTK_HSSI_M::CDR_PLL_MUX_CLUSTER, FTK_HSSI_COUNTER_CDR_PLL_MUX, DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, 4509,
     nullptr, DEV_ELEMENT_CDR_PLL, 3150, nullptr, 3},
    {&FTK_HSSI_M::HSSI_RX_CHANNEL_CLUSTER, FTK_HSSI_COUNTER_RX_CHANNEL, DEV_ELEMENT_IO_INPUT_BUFFER, 113,
     &FTK_HSSI_M::DIFF_IO_IN, DEV_ELEMENT_HSSI_PMA_RX_BUF, 4459, nullptr, 4},
    {&FTK_HSSI_M::HSSI_RX_CHANNEL_CLUSTER, FTK_HSSI_COUNTER_RX_CHANNEL, DEV_ELEMENT_HSSI_PMA_RX_BUF, 5535, nullptr,
     DEV_ELEMENT_CDR_PLL, 2891, &FTK_HSSI_M::CDR_PLL_MUX_CLUSTER, 3},
    {&FTK_HSSI_M::HSSI_RX_CHANNEL_CLUSTER, FTK_HSSI_COUNTER_RX_CHANNEL, DEV_ELEMENT_CDR_PLL, 4266,
     &FTK_HSSI_M::CDR_PLL_MUX_CLUSTER, DEV_ELEMENT_HSSI_PMA_RX_DESER, 3073, nullptr, 3},
    {&FTK_HSSI_M::HSSI_RX_CHANNEL_CLUSTER, FTK_HSSI_COUNTER_RX_CHANNEL, DEV_ELEMENT_HSSI_PMA_RX_DESER, 4194, nullptr,
     DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE, 4802, nullptr, 10},
    {&FTK_HSSI_M::HSSI_RX_CHANNEL_CLUSTER, FTK_HSSI_COUNTER_RX_CHANNEL, DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE, 5818,
     nullptr, DEV_ELEMENT_HSSI_8G_RX_PCS, 4459, nullptr, 1},
    {&FTK_HSSI_M::HSSI_RX_CHANNEL_CLUSTER, FTK_HSSI_COUNTER_RX_CHANNEL, DEV_ELEMENT_HSSI_8G_RX_PCS, 5535, nullptr,
     DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, 4811, nullptr, 1},
    {&FTK_HSSI_M::HSSI_TX_CHANNEL_CLUSTER, FTK_HSSI_COUNTER_TX_CHANNEL, DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, 5818,
     nullptr, DEV_ELEMENT_HSSI_8G_TX_PCS, 4459, nullptr, 1},
    {&FTK_HSSI_M::HSSI_TX_CHANNEL_CLUSTER, FTK_HSSI_COUNTER_TX_CHANNEL, DEV_ELEMENT_HSSI_8G_TX_PCS, 5535, nullptr,
     DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE, 4811, nullptr, 1},
    {&FTK_HSSI_M::HSSI_TX_CHANNEL_CLUSTER, FTK_HSSI_COUNTER_TX_CHANNEL, DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE, 5861,
     nullptr, DEV_ELEMENT_HSSI_PMA_TX_SER, 4459, nullptr, 10},
    {&FTK_HSSI_M::HSSI_TX_CHANNEL_CLUSTER, FTK_HSSI_COUNTER_TX_CHANNEL, DEV_ELEMENT_HSSI_PMA_TX_SER, 5535, nullptr,
     DEV_ELEMENT_HSSI_PMA_TX_BUF, 4459, nullptr, 3},
    {&FTK_HSSI_M::HSSI_TX_CHANNEL_CLUSTER, FTK_HSSI_COUNTER_TX_CHANNEL, DEV_ELEMENT_HSSI_PMA_TX_BUF, 5535, nullptr,
     DEV_ELEMENT_IO_OUTPUT_BUFFER, 8, &FTK_HSSI_M::DIFF_IO_OUT, 4},
    {&FTK_HSSI_M::HSSI_TX_CHANNEL_CLUSTER, FTK_HSSI_COUNTER_TX_CHANNEL, DEV_ELEMENT_HSSI_PMA_TX_CGB, 4190, nullptr,
     DEV_ELEMENT_HSSI_PMA_TX_SER, 3071, nullptr, 3},
    {&FTK_HSSI_M::HSSI_TX_ATT_CHANNEL_CLUSTER, FTK_HSSI_COUNTER_TX_ATT_CHANNEL, DEV_ELEMENT_HSSI_PMA_TX_ATT_SER, 6882,
     nullptr, DEV_ELEMENT_HSSI_PMA_TX_ATT, 5967, nullptr, 5},
    {&FTK_HSSI_M::HSSI_TX_ATT_CHANNEL_CLUSTER, FTK_HSSI_COUNTER_TX_ATT_CHANNEL, DEV_ELEMENT_HSSI_PMA_TX_ATT, 6887,
     nullptr, DEV_ELEMENT_IO_OUTPUT_BUFFER, 8, &FTK_HSSI_M::DIFF_IO_OUT, 5},
    {&FTK_HSSI_M::HSSI_RX_ATT_CHANNEL_CLUSTER, FTK_HSSI_COUNTER_RX_ATT_CHANNEL, DEV_ELEMENT_IO_INPUT_BUFFER, 113,
     &FTK_HSSI_M::DIFF_IO_IN, DEV_ELEMENT_HSSI_PMA_RX_ATT, 5952, nullptr, 5},
    {&FTK_HSSI_M::HSSI_RX_ATT_CHANNEL_CLUSTER, FTK_HSSI_COUNTER_RX_ATT_CHANNEL, DEV_ELEMENT_HSSI_PMA_RX_ATT, 6873,
     nullptr, DEV_ELEMENT_HSSI_PMA_RX_ATT_BUF, 2891, nullptr, 5},
    {&FTK_HSSI_M::HSSI_RX_ATT_CHANNEL_CLUSTER, FTK_HSSI_COUNTER_RX_ATT_CHANNEL, DEV_ELEMENT_HSSI_PMA_RX_ATT_BUF, 6845,
     nullptr, DEV_ELEMENT_HSSI_PMA_RX_ATT_DESER, 5914, nullptr, 5},
    {&FTK_HSSI_M::CDR_PLL_CHANNEL_CLUSTER, FTK_HSSI_COUNTER_CDR_PLL_CHANNEL, DEV_ELEMENT_CDR_PLL, 5106,
     &FTK_HSSI_M::CDR_PLL_MUX_CLUSTER, DEV_ELEMENT_HSSI_PMA_TX_CGB, 4769, nullptr, 3},
    {&FTK_HSSI_M::CDR_PLL_CHANNEL_CLUSTER, FTK_HSSI_COUNTER_CDR_PLL_CHANNEL, DEV_ELEMENT_HSSI_PMA_TX_CGB, 4190,
     nullptr, DEV_ELEMENT_HSSI_PMA_TX_SER, 3071, nullptr, 3},
};
// The sibling lists run after the last receive and the last transmit channel row.
constexpr size_t s_hssi_last_rx_channel_row = 6;
constexpr size_t s_hssi_last_tx_channel_row = 12;
constexpr DEV_ELEMENT_ENUM s_hssi_rx_channel_siblings[] = {
    DEV_ELEMENT_HSSI_10G_RX_PCS, DEV_ELEMENT_HSSI_RX_PCS_AUX,        DEV_ELEMENT_HSSI_RX_PIPE,
    DEV_ELEMENT_HSSI_RX_PCS_DATAPATH, DEV_ELEMENT_HSSI_RX_PCS_ALIGNER, DEV_ELEMENT_HSSI_GEN3_RX_PCS,
};
constexpr DEV_ELEMENT_ENUM s_hssi_tx_channel_siblings[] = {
    DEV_ELEMENT_HSSI_10G_TX_PCS,
    DEV_ELEMENT_HSSI_GEN3_TX_PCS,
};

}  // namespace

void FTK_MODULE_HSSI::create_clustered_locations() {
    FTK_PROFILE_BIN bin("FTK_MODULE_HSSI::create_clustered_locations");
    if (m_debug) ftk_msg_debug("%s create_clustered_locations", ftk_hssi_prefix.c_str());
    int counters[FTK_HSSI_COUNTER_COUNT] = {};
    for (size_t row = 0; row < std::size(s_hssi_cluster_connections); ++row) {
        const FTK_HSSI_CLUSTER_CONNECTION& c = s_hssi_cluster_connections[row];
        create_clustered_locations_from_mcf(
            this->*c.cluster_type, &counters[c.counter], c.src_kind, static_cast<DB_OUTPUT_PORT_TYPE>(c.src_port), 0,
            c.src_member_type != nullptr ? this->*c.src_member_type : FPP_NULL, c.dst_kind,
            static_cast<DB_INPUT_PORT_TYPE>(c.dst_port), 0,
            c.dst_member_type != nullptr ? this->*c.dst_member_type : FPP_NULL, c.depth);
        if (row == s_hssi_last_rx_channel_row)
            create_clustered_locations_from_blk_list(DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE, HSSI_RX_CHANNEL_CLUSTER,
                                                     s_hssi_rx_channel_siblings);
        if (row == s_hssi_last_tx_channel_row)
            create_clustered_locations_from_blk_list(DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE, HSSI_TX_CHANNEL_CLUSTER,
                                                     s_hssi_tx_channel_siblings);
    }
    if (m_debug) ftk_msg_debug("%s create_clustered_locations .. DONE", ftk_hssi_prefix.c_str());
}

void FTK_MODULE_HSSI::create_leaf_locations() {
    FTK_PROFILE_BIN bin("FTK_MODULE_HSSI::create_leaf_locations");
    std::unique_ptr<FILE, FTK_HSSI_LOCATIONS_FILE_CLOSER> out;
    if (m_debug) {
        ftk_msg_debug("%s create_leaf_locations", ftk_hssi_prefix.c_str());
        out.reset(ftk_hssi_locations_open_dump("ftk_hssi_locations.txt"));
    }
    const int num_strips = m_place_info->get_num_element(DEV_ELEMENT_HSSI_CHANNEL);
    for (int i = 0; i < num_strips; ++i) {
        const DEV_GLOBAL_ID hssi_strip_gid = m_place_info->get_global_id(DEV_ELEMENT_HSSI_CHANNEL, i);
        FTK_IE_UNLESS(hssi_strip_gid != DEV_ILLEGAL_GLOBAL_ID);
        create_leaf_locations_recursive(static_cast<unsigned>(hssi_strip_gid), out.get());
    }
    const int num_superblocks = m_place_info->get_num_element(DEV_ELEMENT_HSSI_SUPERBLOCK);
    for (int i = 0; i < num_superblocks; ++i) {
        const DEV_GLOBAL_ID hssi_superblock_gid = m_place_info->get_global_id(DEV_ELEMENT_HSSI_SUPERBLOCK, i);
        FTK_IE_UNLESS(hssi_superblock_gid != DEV_ILLEGAL_GLOBAL_ID);
        create_leaf_locations_recursive(static_cast<unsigned>(hssi_superblock_gid), out.get());
    }
    if (m_debug) {
        out.reset();
        ftk_msg_debug("%s create_leaf_locations .. DONE", ftk_hssi_prefix.c_str());
    }
}

void FTK_MODULE_HSSI::create_leaf_locations_recursive(unsigned int gid_value, FILE* out) {
    const DEV_GLOBAL_ID gid = static_cast<DEV_GLOBAL_ID>(gid_value);
    FTK_IE_UNLESS(gid != DEV_ILLEGAL_GLOBAL_ID);
    const DEV_ELEMENT_DESC* element_desc = m_dev_die_info->get_element_desc(gid);
    FTK_IE_UNLESS(element_desc != NULL);
    const DEV_ELEMENT_ENUM element_enum = element_desc->get_element_enum();
    FTK_IE_UNLESS(element_enum != DEV_ELEMENT_INVALID);

    if (!m_dev_die_info->is_global_id_enabled(gid)) {
        ftk_hssi_locations_write(out, gid, "\t: Disabled GID");
        return;
    }
    if (element_desc->get_bool_data(DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE)) {
        ftk_hssi_locations_write(out, gid, "");
        ftk_hssi_indent_up();
        for (DEV_GLOBAL_ID child = m_block_hierarchy_info->get_first_child(gid); child != DEV_ILLEGAL_GLOBAL_ID;
             child = m_block_hierarchy_info->get_next_sibling(child))
            create_leaf_locations_recursive(static_cast<unsigned>(child), out);
        ftk_hssi_indent_dn();
        return;
    }
    const FPP_SYMBOL type = dev_element_enum_to_symbol(element_enum);
    if (!is_hssi_type(type)) {
        ftk_hssi_locations_write(out, gid, "");
        return;
    }
    ftk_hssi_locations_write(out, gid, "\t: FPP_LOCATION created");
    if (m_enable_merging && ftk_hssi_is_element_type_mergeable(element_enum)) {
        FPP_LOCATION* location = create_location_with_gid(type, gid, false);
        location->add_resource(FPP_RESOURCE::create_range_option(HSSI_MERGE_GROUP, 1, INT_MAX, 0, 1), true);
        if (element_enum == DEV_ELEMENT_HSSI_SNMM_INTERFACE)
            location->add_resource(FPP_RESOURCE::create_range_option(HSSI_SNMM_INTERFACE_GROUP, 0, INT_MAX, 0, 1),
                                   true);
    } else {
        create_location_with_gid(type, gid, true);
    }
}

void FTK_MODULE_HSSI::add_gpio_resource_to_non_hssi_pads() {
    if (m_debug) ftk_msg_debug("%s add_gpio_resource_to_non_hssi_pads", ftk_hssi_prefix.c_str());
    const FPP_SYMBOL hssi_owner_types[] = {HSSI_TX_CHANNEL_CLUSTER, HSSI_RX_CHANNEL_CLUSTER, HSSI_REFCLK_CLUSTER};
    for (FPP_LOCATION* pad_loc : m_fpp_device->locations(IO_PAD)) {
        FTK_IE_UNLESS(pad_loc != NULL);
        bool in_hssi_cluster = false;
        for (const FPP_SYMBOL& owner_type : hssi_owner_types) {
            if (pad_loc->ancestors(owner_type).empty()) continue;
            in_hssi_cluster = true;
            break;
        }
        if (in_hssi_cluster) continue;
        for (FPP_LOCATION* io_cluster : pad_loc->ancestors(IO_CLUSTER)) {
            if (io_cluster->has_resource(GPIO_HSSI) || io_cluster->has_resource(JTAG_PAD)) continue;
            if (io_cluster->has_resource(PROGRAMMING_PAD) && !io_cluster->has_resource(DUAL_PURPOSE_PROGRAMMING_PAD))
                continue;
            io_cluster->add_resource(FPP_RESOURCE::create_constant(GPIO_HSSI, FPP_NULL, 1), true);
        }
    }
    if (m_debug) ftk_msg_debug("%s add_gpio_resource_to_non_hssi_pads .. DONE", ftk_hssi_prefix.c_str());
}

void FTK_MODULE_HSSI::create_lc_pll_channel_cluster_locations() {
    const FPP_SYMBOL lc_pll_symbol = dev_element_enum_to_symbol(DEV_ELEMENT_LC_PLL);
    const FPP_SYMBOL tx_ser_symbol = dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_TX_SER);
    const FPP_SYMBOL bonding_clock_port = m_symbol_table->lookup(static_cast<DB_OUTPUT_PORT_TYPE>(5800));
    int n = 0;
    for (FPP_LOCATION* lc_pll_location : m_fpp_device->locations(lc_pll_symbol)) {
        const DEV_GLOBAL_ID lc_pll_gid = get_gid_from_fpp_location(lc_pll_location);
        FTK_IE_UNLESS(lc_pll_gid != DEV_ILLEGAL_GLOBAL_ID);
        const DEV_GLOBAL_ID triplet_gid = m_block_hierarchy_info->get_parent(lc_pll_gid);
        FTK_IE_UNLESS(triplet_gid != DEV_ILLEGAL_GLOBAL_ID);
        // The first CGB whose bonding clock leaves it serves the LC PLL's channel.
        FPP_LOCATION* tx_cgb_location = NULL;
        for (DEV_GLOBAL_ID tx_cgb_gid :
             m_block_hierarchy_info->get_child_blocks(triplet_gid, DEV_ELEMENT_HSSI_PMA_TX_CGB, true)) {
            FPP_LOCATION* candidate = m_fpp_device->location_by_payload(static_cast<int64_t>(tx_cgb_gid));
            if (candidate == NULL) continue;
            const FPP_RR_NODE* bonding_clock = candidate->rr_node(bonding_clock_port);
            if (bonding_clock == NULL || bonding_clock->fanout().empty()) continue;
            tx_cgb_location = candidate;
            break;
        }
        if (tx_cgb_location == NULL) continue;
        create_clustered_location(LC_PLL_CHANNEL_CLUSTER, lc_pll_location, tx_cgb_location, n, FPP_NULL, FPP_NULL);
        ++n;
        FPP_LOCATION* cluster_location = get_ancestor(lc_pll_location, LC_PLL_CHANNEL_CLUSTER);
        FTK_IE_UNLESS(cluster_location != NULL);
        FPP_LOCATION* tx_channel_location = get_ancestor(tx_cgb_location, HSSI_TX_CHANNEL_CLUSTER);
        FTK_IE_UNLESS(tx_channel_location != NULL);
        const std::vector<FPP_LOCATION*> tx_ser_location_list = tx_channel_location->children_of_type(tx_ser_symbol);
        FTK_IE_UNLESS(tx_ser_location_list.size() == 1);
        cluster_location->add_child(tx_ser_location_list.front());
    }
}
