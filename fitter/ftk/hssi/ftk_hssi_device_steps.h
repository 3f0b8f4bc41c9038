// The device-model steps both transceiver modules share: leaf and cluster locations, the
// GPIO marking of ordinary pads, merge resources and the shared clock-select capacities.
// Each family passes its table and its module; what only a module may touch comes in
// the context.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "host/dev/dev_element_desc.h"
#include "host/dev/dev_pad_info.h"
#include "host/fpp/fpp_cell.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/fio/fio_dump.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_rr_node.h"

// Everything a shared step needs from the module, passed by reference so the steps serve either
// family without touching module members. The struct only holds pointers and frees none of them.
// indent_up and indent_dn are called in pairs around a composite block's children in the leaf
// walk.
struct FTK_HSSI_DEVICE_CONTEXT {
    DEV_DIE_INFO* dev_die_info;
    DYGR_DIE_INFO* die_info;
    DYGR_ROUTE_INFO* route_info;
    DYGR_PLACE_INFO* place_info;
    DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy;
    FPP_DEVICE* fpp_device;
    // Turns on the step trace messages and, in ftk_hssi_create_leaf_locations, the locations dump.
    bool debug;
    // When false, mergeable leaf kinds are created like any other leaf and get no merge group.
    bool enable_merging;
    // Read through the pointer at each use, so the text current at that moment is printed.
    const std::string* prefix;
    // Written at the start of every dump line, before the location string.
    const std::string* prefix_tab_only;
    void (*indent_up)();
    void (*indent_dn)();
};

// A connection whose source and destination blocks share a cluster location; a null
// member type means the block's own location. Symbols by their texts.
struct FTK_HSSI_LOCATION_ROW {
    const char* cluster_type;
    // Index into the counters array of ftk_hssi_create_clustered_locations; rows with the same
    // index share one counter.
    int counter;
    DEV_ELEMENT_ENUM src_kind;
    // Raw port number, cast to DB_OUTPUT_PORT_TYPE when the row is used; dst_port is cast likewise
    // to DB_INPUT_PORT_TYPE.
    int src_port;
    const char* src_member_type;
    DEV_ELEMENT_ENUM dst_kind;
    int dst_port;
    const char* dst_member_type;
    // Passed unchanged as the last argument of create_clustered_locations_from_mcf.
    int depth;
    // Rows marked true are skipped for a family whose with_att_rows is false.
    bool att;
};

// Blocks beside a leaf that join its channel cluster, after the row `after_row`.
struct FTK_HSSI_SIBLING_LIST {
    // Index into FTK_HSSI_LOCATION_ROWS; the list runs right after that row, so its leaf already
    // sits in the cluster the row built. An index past the last row is never matched, so such a
    // list never runs.
    size_t after_row;
    DEV_ELEMENT_ENUM leaf;
    const char* cluster_type;
    // Element kinds under the leaf's hierarchy parent that become children of the cluster; other
    // kinds there are left alone.
    std::span<const DEV_ELEMENT_ENUM> siblings;
};

// Each value indexes one counter; FTK_HSSI_COUNTER_COUNT sizes the array and must stay last.
enum FTK_HSSI_CLUSTER_COUNTER {
    FTK_HSSI_COUNTER_CDR_PLL_MUX,
    FTK_HSSI_COUNTER_RX_CHANNEL,
    FTK_HSSI_COUNTER_TX_CHANNEL,
    FTK_HSSI_COUNTER_TX_ATT_CHANNEL,
    FTK_HSSI_COUNTER_RX_ATT_CHANNEL,
    FTK_HSSI_COUNTER_CDR_PLL_CHANNEL,
    FTK_HSSI_COUNTER_COUNT,
};

// The bound must match the definition, since std::size on it gives the row count the cluster loop
// walks.
extern const FTK_HSSI_LOCATION_ROW FTK_HSSI_LOCATION_ROWS[20];

// What tells one family's device model from the other's.
struct FTK_HSSI_LOCATION_FAMILY {
    // Dump file name, opened by ftk_hssi_create_leaf_locations only when debug is on.
    const char* locations_file;
    // Leaf kinds given an HSSI_MERGE_GROUP when merging is on; searched linearly for each leaf.
    std::span<const DEV_ELEMENT_ENUM> mergeable;
    // Torvik's SNMM interface leaves also get their interface group.
    bool snmm_interface_group;
    // Hard IPs outside the strips, walked as roots of their own.
    DEV_ELEMENT_ENUM hard_ip_root;
    // Whether the rows marked att are used.
    bool with_att_rows;
    // Checked after every row; lists with the same after_row run in span order.
    std::span<const FTK_HSSI_SIBLING_LIST> sibling_lists;
};

// unique_ptr calls the deleter only for a non-null pointer, so fclose never sees the null stream
// left when debug is off or the open failed.
struct FTK_HSSI_LOCATIONS_FILE_CLOSER {
    void operator()(FILE* file) const { std::fclose(file); }
};

void ftk_hssi_write_location_line(FILE* out, const std::string& tab_only, DEV_GLOBAL_ID gid, const char* rest);

// Cluster locations with no merge resource of their own get one; `allow_zero` lets a
// cell ask for none.
void ftk_hssi_create_merging_resource(FPP_DEVICE* fpp_device, FPP_SYMBOL location_type, bool allow_zero);
void ftk_hssi_add_gpio_resource_to_non_hssi_pads(const FTK_HSSI_DEVICE_CONTEXT& c);
void ftk_hssi_find_dst_locs(FPP_LOCATION* src_loc, FPP_SYMBOL src_port_type, FPP_SYMBOL dst_loc_type,
                            FPP_SYMBOL dst_port_type, std::vector<FPP_LOCATION*>& dst_locs, int max_rr_depth);
// ftk_hssi_find_dst_locs enters this walk with is_first_node true; every deeper level passes
// false.
void ftk_hssi_find_dst_locs_recursive(FPP_RR_NODE* rr, FPP_SYMBOL dst_loc_type, FPP_SYMBOL dst_port_type,
                                      std::vector<FPP_LOCATION*>& dst_locs, int max_rr_depth, bool is_first_node);

// Handles one block of the device hierarchy and, for composite blocks, its whole subtree. A
// disabled block is logged and dropped with everything under it. A composite block is logged and
// its children are visited in sibling order between indent_up and indent_dn. A leaf whose kind is
// not a transceiver type is only logged, and a transceiver leaf gets its FPP location. MODULE must
// supply the symbol mapping, the type test, create_location_with_gid and the two group symbols
// used below.
template <class MODULE>
void ftk_hssi_create_leaf_locations_recursive(MODULE& m, const FTK_HSSI_DEVICE_CONTEXT& c,
                                              const FTK_HSSI_LOCATION_FAMILY& family, unsigned int gid_value,
                                              FILE* out) {
    // The gid arrives as unsigned, the form callers cast it to, and is turned back here.
    const DEV_GLOBAL_ID gid = static_cast<DEV_GLOBAL_ID>(gid_value);
    FTK_IE_UNLESS(gid != DEV_ILLEGAL_GLOBAL_ID);
    const DEV_ELEMENT_DESC* element_desc = c.dev_die_info->get_element_desc(gid);
    FTK_IE_UNLESS(element_desc != NULL);
    const DEV_ELEMENT_ENUM element_enum = element_desc->get_element_enum();
    FTK_IE_UNLESS(element_enum != DEV_ELEMENT_INVALID);

    // Tested before the composite flag, so children of a disabled composite are never visited.
    if (!c.dev_die_info->is_global_id_enabled(gid)) {
        ftk_hssi_write_location_line(out, *c.prefix_tab_only, gid, "\t: Disabled GID");
        return;
    }
    if (element_desc->get_bool_data(DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE)) {
        ftk_hssi_write_location_line(out, *c.prefix_tab_only, gid, "");
        c.indent_up();
        for (DEV_GLOBAL_ID child = c.hierarchy->get_first_child(gid); child != DEV_ILLEGAL_GLOBAL_ID;
             child = c.hierarchy->get_next_sibling(child))
            ftk_hssi_create_leaf_locations_recursive(m, c, family, static_cast<unsigned>(child), out);
        c.indent_dn();
        return;
    }
    const FPP_SYMBOL type = m.dev_element_enum_to_symbol(element_enum);
    if (!m.is_hssi_type(type)) {
        ftk_hssi_write_location_line(out, *c.prefix_tab_only, gid, "");
        return;
    }
    ftk_hssi_write_location_line(out, *c.prefix_tab_only, gid, "\t: FPP_LOCATION created");
    // Linear search over the family's mergeable kinds.
    const bool mergeable =
        std::find(family.mergeable.begin(), family.mergeable.end(), element_enum) != family.mergeable.end();
    if (c.enable_merging && mergeable) {
        FPP_LOCATION* location = m.create_location_with_gid(type, gid, false);
        // The range begins at 1, as in ftk_hssi_create_merging_resource without allow_zero; a
        // later call of that helper for this location type finds the resource and adds none.
        location->add_resource(FPP_RESOURCE::create_range_option(m.HSSI_MERGE_GROUP, 1, INT_MAX, 0, 1), true);
        // Only families with snmm_interface_group set add this, and only to SNMM interface leaves;
        // its range begins at 0.
        if (family.snmm_interface_group && element_enum == DEV_ELEMENT_HSSI_SNMM_INTERFACE)
            location->add_resource(FPP_RESOURCE::create_range_option(m.HSSI_SNMM_INTERFACE_GROUP, 0, INT_MAX, 0, 1),
                                   true);
    } else {
        // Non-mergeable leaves take this path with true as the last argument, and so do all leaves
        // when merging is off.
        m.create_location_with_gid(type, gid, true);
    }
}

// Builds every transceiver leaf location by walking each channel root, then each superblock root,
// then, if the family names a hard-IP kind, each hard-IP root. It must run before
// ftk_hssi_create_clustered_locations_from_blk_list, which needs each enabled leaf's location. The
// dump is opened only with debug; otherwise the stream stays null and every line write is skipped.
template <class MODULE>
void ftk_hssi_create_leaf_locations(MODULE& m, const FTK_HSSI_DEVICE_CONTEXT& c,
                                    const FTK_HSSI_LOCATION_FAMILY& family) {
    FTK_PROFILE_BIN bin("FTK_MODULE_HSSI::create_leaf_locations");
    std::unique_ptr<FILE, FTK_HSSI_LOCATIONS_FILE_CLOSER> out;
    if (c.debug) {
        ftk_msg_debug("%s create_leaf_locations", c.prefix->c_str());
        out.reset(fio_open_dump_file(family.locations_file, false));
    }
    for (DEV_ELEMENT_ENUM root_kind : {DEV_ELEMENT_HSSI_CHANNEL, DEV_ELEMENT_HSSI_SUPERBLOCK}) {
        const int count = c.place_info->get_num_element(root_kind);
        for (int i = 0; i < count; ++i) {
            const DEV_GLOBAL_ID root_gid = c.place_info->get_global_id(root_kind, i);
            // The check text names the strip or the superblock according to the root kind being
            // walked.
            FTK_IE_UNLESS_TEXT(root_gid != DEV_ILLEGAL_GLOBAL_ID, root_kind == DEV_ELEMENT_HSSI_CHANNEL
                                                                     ? "hssi_strip_gid != DEV_ILLEGAL_GLOBAL_ID"
                                                                     : "hssi_superblock_gid != DEV_ILLEGAL_GLOBAL_ID");
            ftk_hssi_create_leaf_locations_recursive(m, c, family, static_cast<unsigned>(root_gid), out.get());
        }
    }
    // DEV_ELEMENT_INVALID in the family skips the hard-IP walk.
    if (family.hard_ip_root != DEV_ELEMENT_INVALID) {
        const int num_hips = c.place_info->get_num_element(family.hard_ip_root);
        // Printed whether or not debug is on.
        ftk_msg_debug("found %d HIP", num_hips);
        for (int i = 0; i < num_hips; ++i) {
            const DEV_GLOBAL_ID hssi_hip_gid = c.place_info->get_global_id(family.hard_ip_root, i);
            FTK_IE_UNLESS(hssi_hip_gid != DEV_ILLEGAL_GLOBAL_ID);
            ftk_hssi_create_leaf_locations_recursive(m, c, family, static_cast<unsigned>(hssi_hip_gid), out.get());
        }
    }
    if (c.debug) {
        // Closing here puts the whole dump on disk before the DONE message; without debug the
        // stream is already null.
        out.reset();
        ftk_msg_debug("%s create_leaf_locations .. DONE", c.prefix->c_str());
    }
}

// Moves sibling blocks into an existing cluster. For each enabled leaf of leaf_dev_type it finds
// the leaf's ancestor of cluster_type, walks every block under the leaf's hierarchy parent, and
// adds those whose kind is in blk_types as children of that cluster. The leaf locations and the
// cluster must already exist and every block under the parent must be enabled, or an internal
// check stops the run. Every listed kind must also map to a transceiver type.
template <class MODULE>
void ftk_hssi_create_clustered_locations_from_blk_list(MODULE& m, const FTK_HSSI_DEVICE_CONTEXT& c,
                                                       DEV_ELEMENT_ENUM leaf_dev_type, FPP_SYMBOL cluster_type,
                                                       std::span<const DEV_ELEMENT_ENUM> blk_types) {
    FTK_IE_UNLESS(leaf_dev_type != DEV_ELEMENT_INVALID);
    FTK_IE_UNLESS(cluster_type != FPP_NULL);
    if (c.debug)
        ftk_msg_debug("%s create_clustered_locations_from_blk_list %s", c.prefix->c_str(), cluster_type.cname());
    const int count = c.place_info->get_num_element(leaf_dev_type);
    for (int n = 0; n < count; ++n) {
        const DEV_GLOBAL_ID leaf_blk_gid = c.place_info->get_global_id(leaf_dev_type, n);
        FTK_IE_UNLESS(leaf_blk_gid != DEV_ILLEGAL_GLOBAL_ID);
        // Disabled leaves have no location, because the leaf walk creates none for them, so they
        // are skipped rather than checked.
        if (!c.dev_die_info->is_global_id_enabled(leaf_blk_gid)) continue;
        FPP_LOCATION* leaf_blk_location = c.fpp_device->location_by_payload(static_cast<int64_t>(leaf_blk_gid));
        FTK_IE_UNLESS(leaf_blk_location != NULL);
        FPP_LOCATION* cluster_location = m.get_ancestor_with_type(leaf_blk_location, cluster_type);
        FTK_IE_UNLESS(cluster_location != NULL);
        // Siblings are taken from the hierarchy parent, so the leaf itself is among them and is
        // added too if its kind is listed.
        const DEV_GLOBAL_ID parent_blk_gid = c.hierarchy->get_parent(leaf_blk_gid);
        FTK_IE_UNLESS(parent_blk_gid != DEV_ILLEGAL_GLOBAL_ID);
        for (DEV_GLOBAL_ID subblk_gid = c.hierarchy->get_first_child(parent_blk_gid);
             subblk_gid != DEV_ILLEGAL_GLOBAL_ID; subblk_gid = c.hierarchy->get_next_sibling(subblk_gid)) {
            FTK_IE_UNLESS_TEXT(c.dev_die_info->is_global_id_enabled(subblk_gid),
                               "m_dev_die_info->is_global_id_enabled(subblk_gid)");
            const DEV_ELEMENT_DESC* element_desc = c.dev_die_info->get_element_desc(subblk_gid);
            FTK_IE_UNLESS(element_desc != NULL);
            const DEV_ELEMENT_ENUM element_enum = element_desc->get_element_enum();
            FTK_IE_UNLESS(element_enum != DEV_ELEMENT_INVALID);
            // Kinds not in blk_types stay where they are.
            if (std::find(blk_types.begin(), blk_types.end(), element_enum) == blk_types.end()) continue;
            const FPP_SYMBOL location_type = m.dev_element_enum_to_symbol(element_enum);
            FTK_IE_UNLESS(m.is_hssi_type(location_type));
            FPP_LOCATION* subblk_location = c.fpp_device->location_by_payload(static_cast<int64_t>(subblk_gid));
            FTK_IE_UNLESS(subblk_location != NULL);
            cluster_location->add_child(subblk_location);
        }
    }
    if (c.debug) ftk_msg_debug("%s create_clustered_locations_from_blk_list .. DONE", c.prefix->c_str());
}

// Runs the location rows in table order, one create_clustered_locations_from_mcf call per row,
// followed by any sibling lists tied to that row. The counters start at 0 on each call and are
// passed by pointer, so rows sharing a counter continue one count. For example, rows 1 to 6 all
// pass &counters[FTK_HSSI_COUNTER_RX_CHANNEL], and each sees the value the previous row left.
// Skipped att rows leave their counters untouched.
template <class MODULE>
void ftk_hssi_create_clustered_locations(MODULE& m, const FTK_HSSI_DEVICE_CONTEXT& c,
                                         const FTK_HSSI_LOCATION_FAMILY& family) {
    FTK_PROFILE_BIN bin("FTK_MODULE_HSSI::create_clustered_locations");
    if (c.debug) ftk_msg_debug("%s create_clustered_locations", c.prefix->c_str());
    int counters[FTK_HSSI_COUNTER_COUNT] = {};
    // A null text maps to FPP_NULL, which the row comment reads as the block's own location.
    const auto symbol = [](const char* text) { return text == nullptr ? FPP_NULL : ftk_symbol(text); };
    for (size_t row = 0; row < std::size(FTK_HSSI_LOCATION_ROWS); ++row) {
        const FTK_HSSI_LOCATION_ROW& r = FTK_HSSI_LOCATION_ROWS[row];
        if (r.att && !family.with_att_rows) continue;
        m.create_clustered_locations_from_mcf(symbol(r.cluster_type), &counters[r.counter], r.src_kind,
                                              static_cast<DB_OUTPUT_PORT_TYPE>(r.src_port), 0,
                                              symbol(r.src_member_type), r.dst_kind,
                                              static_cast<DB_INPUT_PORT_TYPE>(r.dst_port), 0,
                                              symbol(r.dst_member_type), r.depth);
        // Every list is checked on every row, so the lists need no particular order in the span.
        for (const FTK_HSSI_SIBLING_LIST& list : family.sibling_lists)
            if (list.after_row == row)
                ftk_hssi_create_clustered_locations_from_blk_list(m, c, list.leaf, ftk_symbol(list.cluster_type),
                                                                  list.siblings);
    }
    if (c.debug) ftk_msg_debug("%s create_clustered_locations .. DONE", c.prefix->c_str());
}

// A clock-select input that several PLLs or reference clocks may drive at once gets the
// capacity; the reference-clock lines are printed even without the debug flag.
template <class MODULE>
void ftk_hssi_raise_shared_input_capacity(MODULE& m, const FTK_HSSI_DEVICE_CONTEXT& c, DEV_ELEMENT_ENUM element,
                                          DB_INPUT_PORT_TYPE port, int capacity, const char* symbol_condition,
                                          bool always_print) {
    // For every location of the element kind, finds the ancestor that carries the port and sets
    // that port's routing-node capacity to `capacity`. symbol_condition is the text shown when the
    // element kind has no symbol.
    const FPP_SYMBOL element_symbol = m.dev_element_enum_to_symbol(element);
    FTK_IE_UNLESS_TEXT(element_symbol != FPP_NULL, symbol_condition);
    // first is the location type that carries the input port and second is the port symbol; index
    // 0 is passed.
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> carrier_port = m.iport_enum_to_symbol(element_symbol, port, 0);
    const bool print = always_print || c.debug;
    for (FPP_LOCATION* loc : c.fpp_device->locations(element_symbol)) {
        FPP_LOCATION* current_sub_cluster_loc = m.get_ancestor(loc, carrier_port.first);
        FTK_IE_UNLESS(current_sub_cluster_loc != NULL);
        // The three location lines print with either debug or always_print, but the old capacity
        // below prints only with always_print.
        if (print) {
            ftk_msg_debug("Name of parent = %s", carrier_port.first.cname());
            ftk_msg_debug("Name of port = %s", carrier_port.second.cname());
            ftk_msg_debug("Name of dst_sub_clust_loc = %s", current_sub_cluster_loc->cname());
        }
        FPP_RR_NODE* current_rr_node = current_sub_cluster_loc->rr_node(carrier_port.second);
        FTK_IE_UNLESS(current_rr_node != NULL);
        if (always_print) ftk_msg_debug("Current Capacity of the RR_NODE = %d", current_rr_node->capacity());
        // The value is set outright, replacing whatever the node held, whether higher or lower.
        current_rr_node->set_capacity(capacity);
    }
}

// A hard IP that supports configuration over PCI Express offers the resource.
template <class MODULE>
void ftk_hssi_add_cvp_resource_to_pcie_hip(MODULE& m, const FTK_HSSI_DEVICE_CONTEXT& c, DEV_GLOBAL_ID pcie_hip_gid) {
    // The hard IP must be enabled and must already have a location.
    FTK_IE_UNLESS_TEXT(c.dev_die_info->is_global_id_enabled(pcie_hip_gid),
                       "m_dev_die_info->is_global_id_enabled(pcie_hip_gid)");
    FPP_LOCATION* pcie_hip_loc = c.fpp_device->location_by_payload(static_cast<int64_t>(pcie_hip_gid));
    FTK_IE_UNLESS(pcie_hip_loc != NULL);
    bool supports_cvp = false;
    // The resource needs both a successful lookup and a true value; a missing entry leaves
    // supports_cvp false and adds nothing.
    if (c.die_info->get_bool_data(pcie_hip_gid, DEV_DIE_INFO_BOOL_SUPPORTS_CVP, supports_cvp) && supports_cvp)
        pcie_hip_loc->add_resource(FPP_RESOURCE::create_constant(m.CVP_HIP, FPP_NULL, 1), true);
}

// The pad the die names for the hard IP's reset gets a route to the reset input; the
// pad is looked up, never entered.
template <class MODULE>
void ftk_hssi_add_pcie_hip_hard_reset_route(MODULE& m, const FTK_HSSI_DEVICE_CONTEXT& c, DEV_GLOBAL_ID pcie_hip_gid,
                                            FPP_SYMBOL reset_iport_symbol) {
    FTK_IE_UNLESS_TEXT(c.dev_die_info->is_global_id_enabled(pcie_hip_gid),
                       "m_dev_die_info->is_global_id_enabled(pcie_hip_gid)");
    FPP_LOCATION* pcie_hip_loc = c.fpp_device->location_by_payload(static_cast<int64_t>(pcie_hip_gid));
    FTK_IE_UNLESS(pcie_hip_loc != NULL);
    std::string pad_name;
    // No pad name for this hard IP means no route and no error.
    if (!c.die_info->get_string_data(pcie_hip_gid, DEV_DIE_INFO_STRING_HARD_RESET_PAD_NAME, pad_name)) return;
    const DEV_PAD* pad = m.pad_by_design_name(pad_name);
    // A named pad must exist, carry a global id and have a location; any gap is an internal error.
    FTK_IE_UNLESS(pad != 0);
    FTK_IE_UNLESS(pad->is_valid_int_enum(DEV_PAD_INT_ELEMENT_GLOBAL_ID));
    FPP_LOCATION* pad_loc =
        c.fpp_device->location_by_payload(static_cast<int64_t>(pad->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID)));
    FTK_IE_UNLESS(pad_loc != NULL);
    // The two nodes are joined by one fanout edge, from the pad's OPORT_HIPHARDRESET node to the
    // hard IP's reset input node.
    FPP_RR_NODE* reset_out = FPP_RR_NODE::create(pad_loc, m.OPORT_HIPHARDRESET);
    FPP_RR_NODE* reset_in = FPP_RR_NODE::create(pcie_hip_loc, reset_iport_symbol);
    reset_out->add_fanout(reset_in);
}

// In place; every cell must have an ancestor of the type.
inline void ftk_hssi_convert_to_cluster_cells(std::vector<FPP_CELL*>* cell_list, FPP_SYMBOL cluster_type) {
    // Cells that share a cluster leave duplicate entries, because nothing deduplicates the list;
    // its size and order never change.
    FTK_IE_UNLESS(cell_list != NULL);
    for (FPP_CELL*& cell : *cell_list) {
        FPP_CELL* cluster_cell = cell->ancestor(cluster_type);
        FTK_IE_UNLESS(cluster_cell != NULL);
        cell = cluster_cell;
    }
}

// Children are added in list order; a null entry is an internal error.
inline void ftk_hssi_add_children_to_cluster(FPP_CELL* cluster_cell, const std::vector<FPP_CELL*>& cells) {
    FTK_IE_UNLESS(cluster_cell != NULL);
    for (FPP_CELL* child_cell : cells) {
        FTK_IE_UNLESS(child_cell != NULL);
        cluster_cell->add_child(child_cell);
    }
}

// Whether a cell's parent is a cluster of one of the types.
inline bool ftk_hssi_any_cell_with_parent_of_types(const std::vector<FPP_CELL*>& cells,
                                                   std::span<const FPP_SYMBOL> parent_types) {
    // Cells without a parent are passed over; the first match returns true, and an empty list
    // gives false.
    for (const FPP_CELL* cell : cells) {
        const FPP_CELL* parent = cell->parent();
        if (parent != nullptr &&
            std::find(parent_types.begin(), parent_types.end(), parent->type()) != parent_types.end())
            return true;
    }
    return false;
}

// The channel positions of each hard-IP lane width, x1, x2, x4 and x8: the x2 cluster
// holds positions 0, 1 and 4.
enum { FTK_HSSI_HIP_POSITIONS = 9, FTK_HSSI_HIP_WIDTHS = 4 };
// Indexed [position][width], with widths in the order x1, x2, x4, x8. Reading down a column, x1
// holds positions 0 and 1, x4 holds 0 to 4, and x8 holds all nine.
inline constexpr bool FTK_HSSI_HIP_WIDTH_HAS_POSITION[FTK_HSSI_HIP_POSITIONS][FTK_HSSI_HIP_WIDTHS] = {
    {true, true, true, true},    {true, true, true, true},    {false, false, true, true},
    {false, false, true, true},  {false, true, true, true},   {false, false, false, true},
    {false, false, false, true}, {false, false, false, true}, {false, false, false, true},
};
