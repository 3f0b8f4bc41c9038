// The base of every periphery module: the host databases every module reads, the
// slots a module refines, and the helpers modules build their device and design
// models with.
#pragma once

#include <cstdint>
#include <cstdio>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fitter/ftk/fpp/ftk_mcf_destination_port.h"
#include "fitter/ftk/fpp/ftk_module_resources.h"
#include "fitter/h/fpp_module_export.h"
#include "h/ytl_hash_set_lite_sys.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dev/dev_enums.h"
#include "host/dev/dev_types.h"
#include "host/dygr/dygr_blk_port_info.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/fpp/fpp_cell.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class CDB_CHIP_DB_ENTRY;
class CUT_ATOM_IO;
class CUT_COMPARE_ATOMS;
class DEV_BASIC_INFO;
class DEV_DEVICE;
class DEV_DIE_INFO;
class DEV_PAD_INFO;
class DEV_PKG_INFO;
class DLOC_TRANSLATOR;
class DYGR_DIE_INFO;
class DYGR_GID_INFO_DATABASE;
class DYGR_PHYS_IMPL_INFO;
class DYGR_PLACE_BLOCK;
class DYGR_PLACE_BLOCK_HIERARCHY_INFO;
class DYGR_PLACE_INFO;
class DYGR_ROUTE_INFO;
class FITCC_DESIGN;
class FITCC_DEVICE;
class FITCC_ENV;
class FITCC_MSGR;
class FPP_DESIGN;
class FPP_DEVICE;
class FPP_ENV;
class FPP_LOCATION;
class FPP_RR_NODE;
class FTK_MERGE_LOG;
class FTK_PERIPHERY_PLACEMENT_UTIL;
class MSG_POST;

// One input of a cell without an atom: the atom output that drives it.
struct FTK_NON_ATOM_ITERM {
    CDB_ATOM_OTERM* source_oterm;
    DB_INPUT_PORT_TYPE port_type;
    unsigned short port_index;
};

// One output of a cell without an atom: the atom inputs it drives.
struct FTK_NON_ATOM_OTERM {
    DB_OUTPUT_PORT_TYPE port_type;
    unsigned short port_index;
    std::vector<CDB_ATOM_ITERM*> dest_iterms;
};

struct FTK_NON_ATOM_CELL_CONNECTIONS {
    std::vector<FTK_NON_ATOM_ITERM> iterms;
    std::vector<FTK_NON_ATOM_OTERM> oterms;
};

using FTK_NON_ATOM_CELL_MAP = std::map<FPP_CELL*, FTK_NON_ATOM_CELL_CONNECTIONS, FPP_CELL_SORTER>;

// A source cell type driving, from an output port, an input port of a destination
// cell type. Index 0xFFFF and input port DB_MAX_INPUT_PORT_TYPE match any.
class FTK_CLUSTERING_CONNECTION {
public:
    FTK_CLUSTERING_CONNECTION(FPP_SYMBOL src_type, DB_OUTPUT_PORT_TYPE src_port, unsigned short src_port_index,
                              FPP_SYMBOL dest_type, DB_INPUT_PORT_TYPE dest_port, unsigned short dest_port_index,
                              bool create_link = false, bool single_cell_cluster = false)
        : m_src_type(src_type),
          m_src_port(src_port),
          m_src_port_index(src_port_index),
          m_dest_type(dest_type),
          m_dest_port(dest_port),
          m_dest_port_index(dest_port_index),
          m_create_link(create_link),
          m_single_cell_cluster(single_cell_cluster) {}

    FPP_SYMBOL src_type() const { return m_src_type; }
    FPP_SYMBOL dest_type() const { return m_dest_type; }
    std::string debug_string() const;

    FPP_SYMBOL m_src_type;
    DB_OUTPUT_PORT_TYPE m_src_port;
    unsigned short m_src_port_index;
    FPP_SYMBOL m_dest_type;
    DB_INPUT_PORT_TYPE m_dest_port;
    unsigned short m_dest_port_index;
    bool m_create_link;
    bool m_single_cell_cluster;
};

// A cluster type of FPP_NULL makes only the links of the patterns that ask for them.
struct FTK_CLUSTER_INFO {
    FPP_SYMBOL cluster_type;
    std::vector<FTK_CLUSTERING_CONNECTION> connections;
};

using FTK_CLUSTER_VECTOR = std::vector<std::vector<FPP_CELL*>>;
using FTK_CELL_CLUSTER_MAP = std::unordered_map<int, unsigned>;
using FTK_NON_ATOM_OTERM_SOURCE = std::pair<FPP_CELL*, const FTK_NON_ATOM_OTERM*>;
using FTK_ATOM_ITERM_TO_NON_ATOM_OTERM_MAP = std::unordered_map<CDB_ATOM_ITERM*, FTK_NON_ATOM_OTERM_SOURCE>;

void ftk_add_cells_to_clusters(FTK_CLUSTER_VECTOR* clusters, FTK_CELL_CLUSTER_MAP* cell_cluster_map, FPP_CELL* cell1,
                               FPP_CELL* cell2);
void ftk_add_single_cell_cluster(FTK_CLUSTER_VECTOR* clusters, FTK_CELL_CLUSTER_MAP* cell_cluster_map,
                                 FPP_CELL* cell1);
// The design's one cell of the name, or null; a second one is an internal error.
FPP_CELL* ftk_cell_by_name(FPP_DESIGN* design, const std::string& name);
void ftk_build_atom_iterm_to_non_atom_oterm_map(const FTK_NON_ATOM_CELL_MAP& non_atom_cells,
                                                FTK_ATOM_ITERM_TO_NON_ATOM_OTERM_MAP* atom_iterm_to_non_atom_oterm_map);

class FTK_MODULE : public FPP_MODULE {
public:
    FTK_MODULE();
    ~FTK_MODULE() override;
    FTK_MODULE(const FTK_MODULE&) = delete;
    FTK_MODULE& operator=(const FTK_MODULE&) = delete;

    std::string user_cell_description(const FPP_CELL* cell) override;

    virtual std::string user_location_description(FPP_LOCATION* location);
    // Modules whose cells must stay where they were placed lock them here.
    virtual bool lock_placed_cells(FPP_CELL* cell);
    virtual FPP_CELL* create_cell(FPP_SYMBOL type, CDB_ATOM_NODE* atom);
    virtual FPP_CELL* create_cell(FPP_SYMBOL type, std::string name);
    virtual FPP_CELL* clone_cell(FPP_CELL* cell);
    // The cell type of the locations of blocks of `element`; FPP_NULL when the module
    // does not model the element.
    virtual FPP_SYMBOL dev_element_enum_to_symbol(DEV_ELEMENT_ENUM element) const;
    virtual void get_cell_type_symbols_from_dev_element(DEV_ELEMENT_ENUM element, std::vector<FPP_SYMBOL>& types);
    virtual FPP_SYMBOL get_atom_symbol(CDB_ATOM_NODE* atom) const;
    // First: the type of the location (the block's own or an ancestor's) that carries
    // the port; second: the port's symbol on that location.
    virtual std::pair<FPP_SYMBOL, FPP_SYMBOL> iport_enum_to_symbol(FPP_SYMBOL loc_type, DB_INPUT_PORT_TYPE port_type,
                                                                   unsigned short index) const;
    virtual std::pair<FPP_SYMBOL, FPP_SYMBOL> oport_enum_to_symbol(FPP_SYMBOL loc_type, DB_OUTPUT_PORT_TYPE port_type,
                                                                   unsigned short index) const;
    virtual void get_non_atom_cells(FTK_NON_ATOM_CELL_MAP* non_atom_cells);

    // Atoms, names and netlist ports.
    static int get_family_code();
    static CDB_ATOM_NODE* atom_node_from_id(int id);
    // Null for a cell without an atom.
    static CDB_ATOM_NODE* get_atom_from_fpp_cell(FPP_CELL* fpp_cell);
    static std::string get_atom_name(int atom_id);
    static std::string get_atom_name(CDB_ATOM_NODE* atom);
    static std::string atom_to_string(CDB_ATOM_NODE* atom);
    static std::string atom_to_string(int atom_id);
    static std::string gid_to_string(DEV_GLOBAL_ID gid);
    static std::string get_port_str(CDB_ATOM_OTERM* oterm);
    static std::string get_port_str(CDB_ATOM_ITERM* iterm);
    // The atom driving bit 0 of the port; null when nothing drives it.
    static CDB_ATOM_NODE* get_db_iport_source(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port_type);
    // Appends; fan-outs without an atom are skipped.
    static void get_db_oport_dests(std::list<CDB_ATOM_NODE*>& dests, CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port_type,
                                   unsigned short index);

    // The periphery placement utility that made the module; defined with the utility.
    FTK_PERIPHERY_PLACEMENT_UTIL* util() const;
    bool get_user_string(DEV_ELEMENT_ENUM element, std::string& text) const;
    // Writes nothing and returns 0 for a null file.
    static int my_fprintf(FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The bank map is read from the device of the first call and kept.
    int get_io_bank_id_from_name(const std::string& name);
    // The "IO_CLUSTER" cell holding the atom's cell; null without either.
    FPP_CELL* get_io_cluster(CDB_ATOM_NODE* atom);

    // Cells and links
    static bool link_exists(FPP_CELL* src, FPP_CELL* dst, FPP_SYMBOL src_port, FPP_SYMBOL dst_port, bool any_ports);
    // A second call for the same cells and ports creates nothing.
    static void create_link_unless_exists(FPP_CELL* src, FPP_SYMBOL src_port, FPP_CELL* dst, FPP_SYMBOL dst_port);
    // Appends the far end of every link on the port, once per link.
    void get_linked_cells_through_port(FPP_CELL* cell, FPP_SYMBOL port, std::vector<FPP_CELL*>& linked_cells);
    // Appends the atoms of the cell and of every cell below it, in pre-order.
    void get_all_atoms_in_hierarchy(FPP_CELL* cell, std::vector<CDB_ATOM_NODE*>& atoms) const;
    // Appends, in pre-order, the payload of every cell that has an atom.
    void get_all_payloads(const FPP_CELL* cell, std::vector<int64_t>& payloads);
    FPP_CELL* get_top_parent(FPP_CELL* cell);
    // One sub-message per end of an unroutable link: where that end was placed, or
    // that it found no location.
    void add_unplaced_link_error_submsg(MSG_POST& msg, FPP_LINK* link, FPP_CELL* failing_cell);
    // Copies of the source atoms for the destination atoms, through the running
    // operation's atom-modification utility; `dup_atom_vec` must be empty.
    void duplicate_atoms(const std::vector<CDB_ATOM_NODE*>& src_atoms, const std::vector<CDB_ATOM_NODE*>& dst_atoms,
                         bool ignore_atoms_not_driving_dst, std::vector<CDB_ATOM_NODE*>& dup_atom_vec);
    // The cell's atom (with `whole_hierarchy`, every atom below it) for the atoms below
    // the destination cells.
    void duplicate_atoms(FPP_CELL* orig_cell, std::vector<FPP_CELL*>* dup_dest_cells, bool ignore_atoms_not_driving_dst,
                         bool whole_hierarchy, std::vector<CDB_ATOM_NODE*>& dup_atom_vec);

    // Clustering and post-placement merging
    // Always true; every failure is an internal error.
    bool cluster_cells(const FTK_CLUSTER_INFO& cluster_info);
    void cluster_pair(FPP_CELL* source_cell, DB_OUTPUT_PORT_TYPE src_port, unsigned short src_index,
                      FPP_CELL* dest_cell, DB_INPUT_PORT_TYPE dest_port, unsigned short dest_index,
                      const FPP_SYMBOL& cluster_type, const FTK_CLUSTERING_CONNECTION& conn_info,
                      FTK_CLUSTER_VECTOR* clusters, FTK_CELL_CLUSTER_MAP* cell_cluster_map);
    // The survivor.
    CDB_ATOM_NODE* merge_atoms(const std::vector<CDB_ATOM_NODE*>& atoms, CDB_ATOM_NODE* preferred_atom);
    // The cell whose atom survived; the cells themselves are left as they are.
    FPP_CELL* merge_atoms(const std::vector<FPP_CELL*>& cells_to_merge, FPP_CELL* preferred_cell);
    // Makes the inputs the checker leaves out of the comparison identical on every atom
    // and returns the preferred cell.
    FPP_CELL* merge_custom_compared_iterms(const std::vector<FPP_CELL*>& cells, CUT_COMPARE_ATOMS* merge_checker);
    void merge_atoms_with_custom_checker(const FPP_SYMBOL& location_type, CUT_COMPARE_ATOMS* merge_checker,
                                         FTK_MERGE_LOG* merge_log, FPP_LOCATION* skip_location,
                                         bool use_preferred_cell);

    // Device GIDs, block ports and routing elements.
    static DEV_GLOBAL_ID get_gid_from_fpp_rr_node(FPP_RR_NODE* fpp_rr_node);
    static DEV_GLOBAL_ID get_gid_from_fpp_location(FPP_LOCATION* fpp_location);
    void set_gid_on_location(FPP_LOCATION* location, DEV_GLOBAL_ID gid);
    void create_fpp_name_for_location(DEV_ELEMENT_ENUM element, DEV_GLOBAL_ID gid, std::string& name) const;
    // Every routing element has at most one routing node.
    FPP_RR_NODE* create_rr_node_for_re(DEV_GLOBAL_ID re_gid);
    bool is_blk_port_re_dev_type(DEV_GLOBAL_ID blk_gid, DEV_ELEMENT_ENUM re_dev_type,
                                 DYGR_BLK_PORT_INFO::TYPE direction) const;
    bool is_blk_output_re_dev_type(DEV_GLOBAL_ID blk_gid, DEV_ELEMENT_ENUM re_dev_type) const;
    bool is_blk_input_re_dev_type(DEV_GLOBAL_ID blk_gid, DEV_ELEMENT_ENUM re_dev_type) const;
    // DEV_ELEMENT_INVALID when the block has no such input port.
    DEV_ELEMENT_ENUM get_blk_input_re_dev_type(DEV_GLOBAL_ID blk_gid, DB_INPUT_PORT_TYPE port_type) const;
    // The vector must be empty; bit 0 comes first.
    void get_blk_input_re_gids(DEV_GLOBAL_ID blk_gid, DB_INPUT_PORT_TYPE port_type,
                               std::vector<unsigned>* input_re_gids) const;
    void get_blk_output_re_gids(DEV_GLOBAL_ID blk_gid, DB_OUTPUT_PORT_TYPE port_type,
                                std::vector<unsigned>* output_re_gids) const;
    DEV_GLOBAL_ID get_oport_re_gid_from_block_gid(DEV_GLOBAL_ID blk_gid, DB_OUTPUT_PORT_TYPE port_type) const;
    // The outputs are untouched when no port bit of the block is the routing element.
    bool re_gid_to_port_index(DEV_GLOBAL_ID blk_gid, DEV_GLOBAL_ID port_re_gid, DYGR_BLK_PORT_INFO::TYPE direction,
                              int* port_type, unsigned short* port_index) const;
    std::pair<DB_OUTPUT_PORT_TYPE, unsigned short> output_re_gid_to_output_port_index_pair(
        DEV_GLOBAL_ID blk_gid, DEV_GLOBAL_ID re_gid) const;
    std::pair<DB_INPUT_PORT_TYPE, unsigned short> input_re_gid_to_input_port_index_pair(DEV_GLOBAL_ID blk_gid,
                                                                                        DEV_GLOBAL_ID re_gid) const;
    DEV_GLOBAL_ID get_block_gid_from_re_gid(DEV_GLOBAL_ID re_gid, DEV_ELEMENT_ENUM block_type) const;
    int get_index_relative_to_blocks_of_same_type(DEV_GLOBAL_ID gid) const;

    // Location constraints and coordinates.
    static bool does_location_specify_region(const FMAIN_LOCATION_CONSTRAINT* constraint);
    static bool does_location_specify_block(const FMAIN_LOCATION_CONSTRAINT* constraint);
    static void get_coordinates_from_location_constraint(const FMAIN_LOCATION_CONSTRAINT* constraint, int* x, int* y,
                                                         int* sub_loc, DEV_ELEMENT_ENUM* element);
    DEV_GLOBAL_ID get_gid_from_location(FMAIN_LOCATION_CONSTRAINT constraint);
    // The placed location wins over a locked constraint; the outputs may be null.
    bool has_atom_location(CDB_ATOM_NODE* atom, int* x = nullptr, int* y = nullptr, int* sub_loc = nullptr) const;
    // For debug listings: the location constraint's description with x, y and
    // sub-location, or "NO LOCATION".
    std::string atom_location_text(CDB_ATOM_NODE* atom) const;
    static FMAIN_LOCATION_CONSTRAINT find_location_constraint_from_gid(DEV_GLOBAL_ID gid);
    static void get_coordinates_from_gid(DEV_GLOBAL_ID gid, int* x, int* y, int* sub_loc,
                                         DEV_ELEMENT_ENUM* element = nullptr);

    // Routing graph and routing-element walks
    // Routing nodes and edges from every routing element of `re_dev_type` to the listed
    // input port bits, along paths of at most `max_rr_depth` edges.
    void create_re_to_blk_routing_from_mcf(DEV_ELEMENT_ENUM re_dev_type, const std::vector<MCF_DESTINATION_PORT>& dsts,
                                           int max_rr_depth, bool stop_at_boundary_types,
                                           bool link_to_existing_re_nodes);
    // The same from one output port bit of every block of `src_dev_type`, whose port node
    // stands for the bit's routing element.
    void create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_ENUM src_dev_type, DB_OUTPUT_PORT_TYPE src_port_type,
                                            unsigned short src_port_index,
                                            const std::vector<MCF_DESTINATION_PORT>& dsts, int max_rr_depth,
                                            bool stop_at_boundary_types, bool link_to_existing_re_nodes);
    void create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_ENUM src_dev_type, DB_OUTPUT_PORT_TYPE src_port_type,
                                            unsigned short src_port_index, DEV_ELEMENT_ENUM dst_dev_type,
                                            DB_INPUT_PORT_TYPE dst_port_type, unsigned short dst_port_index,
                                            int max_rr_depth, bool stop_at_boundary_types,
                                            bool link_to_existing_re_nodes);
    // Appends, once per path, the locations of `dst_loc_type` whose `dst_port` node lies
    // 1 to `max_rr_depth` + 1 edges from the source port's node.
    static void find_locs_from_fpp_rr_graph(FPP_LOCATION* src_location, const FPP_SYMBOL src_port,
                                            const FPP_SYMBOL dst_loc_type, const FPP_SYMBOL dst_port,
                                            std::vector<FPP_LOCATION*>& dst_locs, int max_rr_depth, bool fanout);
    // The same locations, each once, in the order a breadth-first walk meets them: time
    // linear in the nodes and edges within `max_rr_depth` + 1 edges, whatever its size.
    static void find_distinct_locs_from_fpp_rr_graph(FPP_LOCATION* src_location, const FPP_SYMBOL src_port,
                                                     const FPP_SYMBOL dst_loc_type, const FPP_SYMBOL dst_port,
                                                     std::vector<FPP_LOCATION*>& dst_locs, int max_rr_depth,
                                                     bool fanout);
    // Routing elements of `re_dev_type` (any for DEV_ELEMENT_INVALID) 1 to `max_depth`
    // edges away, depth first; the walk never passes through core wires.
    void collect_res_in_fanin_by_type(DEV_GLOBAL_ID gid, DEV_ELEMENT_ENUM re_dev_type, int max_depth,
                                      std::vector<unsigned>& gid_vec) const;
    void collect_res_in_fanout_by_type(DEV_GLOBAL_ID gid, DEV_ELEMENT_ENUM re_dev_type, int max_depth,
                                       std::vector<unsigned>& gid_vec) const;
    // Only the elements that are bits of input port `port_type` of the `block_type` block
    // at their position.
    void collect_res_in_fanout_by_port_type(DEV_GLOBAL_ID gid, DEV_ELEMENT_ENUM re_dev_type, int max_depth,
                                            std::vector<unsigned>& gid_vec, DEV_ELEMENT_ENUM block_type,
                                            DB_INPUT_PORT_TYPE port_type) const;

protected:
    // The block's physical implementation, null after its internal error; `block` (may be
    // null) gets the place block.
    const DYGR_PHYS_IMPL_INFO* get_blk_phys_impl(DEV_GLOBAL_ID blk_gid, const DYGR_PLACE_BLOCK** block) const;
    // The routing element of a port bit, counted from the port's base index.
    DEV_GLOBAL_ID get_blk_port_bit_re_gid(const DYGR_PLACE_BLOCK* block, const DYGR_BLK_PORT_INFO& port,
                                          int bit) const;
    // The walk at one routing element: the node standing for `re_gid` when a destination
    // is reachable from it within `max_rr_depth` edges, else null. `path` holds the
    // elements on the current path; the source is never matched as a destination.
    FPP_RR_NODE* create_re_to_blk_routing_from_mcf_recursive(DEV_GLOBAL_ID re_gid,
                                                             const std::vector<MCF_DESTINATION_PORT>& dsts,
                                                             int max_rr_depth, YTL_HASH_SET_LITE<unsigned int>* path,
                                                             bool is_source, bool stop_at_boundary_types,
                                                             bool link_to_existing_re_nodes);

public:
    // Locations, ancestors and location clusters
    FPP_LOCATION* create_location(const std::vector<FPP_SYMBOL>& types, const std::string& name, bool exclusive);
    FPP_LOCATION* create_location(const FPP_SYMBOL type, const std::string& name, bool exclusive);
    FPP_LOCATION* create_location_with_gid(const std::vector<FPP_SYMBOL>& types, DEV_GLOBAL_ID gid, bool exclusive);
    FPP_LOCATION* create_location_with_gid(const FPP_SYMBOL type, DEV_GLOBAL_ID gid, bool exclusive);
    // Null when the module maps the block's element to no type.
    FPP_LOCATION* create_location(DEV_GLOBAL_ID gid, bool exclusive, bool report_if_unmapped);
    // Nothing below a block without a location is looked at.
    FPP_LOCATION* create_location_recursively(DEV_GLOBAL_ID gid, bool exclusive, bool children_exclusive,
                                              bool report_if_unmapped);
    FPP_LOCATION* create_location_recursively(DEV_GLOBAL_ID gid, bool exclusive, bool report_if_unmapped);
    FPP_LOCATION* get_ancestor_with_type(FPP_LOCATION* loc, const FPP_SYMBOL type) const;
    FPP_LOCATION* get_ancestor_with_resource(FPP_LOCATION* loc, const FPP_SYMBOL resource_name) const;
    // The ancestor holding a resource of that name, else the one of that type.
    FPP_LOCATION* get_ancestor(FPP_LOCATION* loc, const FPP_SYMBOL symbol) const;
    // Puts the two locations (or their ancestors of the given types) under one cluster
    // of `common_ancestor_cluster_type`, made or joined.
    void create_clustered_location(const FPP_SYMBOL common_ancestor_cluster_type, FPP_LOCATION* first_loc,
                                   FPP_LOCATION* second_loc, int index, FPP_SYMBOL first_ancestor_type,
                                   FPP_SYMBOL second_ancestor_type, bool* created = nullptr);
    void create_clustered_locations_from_fpp_rr_graph(const FPP_SYMBOL common_ancestor_cluster_type, int* num_clusters,
                                                      const FPP_SYMBOL src_loc_type, const FPP_SYMBOL src_port,
                                                      const FPP_SYMBOL src_ancestor_type,
                                                      const FPP_SYMBOL dst_loc_type, const FPP_SYMBOL dst_port,
                                                      const FPP_SYMBOL dst_ancestor_type, int max_rr_depth);
    void create_clustered_locations_from_mcf(const FPP_SYMBOL common_ancestor_cluster_type, int* num_clusters,
                                             DEV_ELEMENT_ENUM src_dev_type, DB_OUTPUT_PORT_TYPE src_port_type,
                                             unsigned short src_port_index, const FPP_SYMBOL src_ancestor_type,
                                             DEV_ELEMENT_ENUM dst_dev_type, DB_INPUT_PORT_TYPE dst_port_type,
                                             unsigned short dst_port_index, const FPP_SYMBOL dst_ancestor_type,
                                             int max_rr_depth);

    // Location index, high/low and summary resources and requirements
    void add_index_resource_to_location(FPP_LOCATION* loc, int index);
    void add_index_requirement_to_cell(FPP_CELL* cell, int index);
    void add_high_low_resource_to_location(FPP_LOCATION* loc, FTK_LOC_IDX_TYPE loc_idx_type);
    void add_high_low_requirement_to_cell(FPP_CELL* cell, FTK_LOC_IDX_TYPE loc_idx_type);
    // A sum-constant resource over the descendants' resources, when any has one.
    static void add_summary_resources(FPP_LOCATION* parent_loc, FPP_SYMBOL type_of_descendant,
                                      FPP_SYMBOL type_of_resource);
    static void add_summary_resources(FPP_DEVICE* fpp_device, FPP_SYMBOL type_of_parent_loc,
                                      FPP_SYMBOL type_of_descendant, FPP_SYMBOL type_of_resource);
    // A requirement of the descendants' total amount, when it is above 0.
    static void add_summary_requirements(FPP_CELL* parent_cell, FPP_SYMBOL type_of_descendant,
                                         FPP_SYMBOL type_of_requirement);
    static void add_summary_requirements(FPP_DESIGN* fpp_design, FPP_SYMBOL type_of_parent_cell,
                                         FPP_SYMBOL type_of_descendant, FPP_SYMBOL type_of_requirement);

protected:
    FITCC_ENV* m_env;
    FPP_ENV* m_fpp_env;
    FITCC_MSGR* m_fitcc_msgr;
    FITCC_DEVICE* m_fitcc_device;
    FITCC_DESIGN* m_fitcc_design;
    DEV_DEVICE* m_dev_device;
    DEV_BASIC_INFO* m_dev_basic_info;
    DEV_DIE_INFO* m_dev_die_info;
    DYGR_DIE_INFO* m_die_info;
    DYGR_GID_INFO_DATABASE* m_gid_info_database;
    DYGR_PLACE_INFO* m_place_info;
    DYGR_ROUTE_INFO* m_route_info;
    CDB_CHIP_DB_ENTRY* m_chip_entry;
    DYGR_PLACE_BLOCK_HIERARCHY_INFO* m_block_hierarchy_info;
    DEV_PAD_INFO* m_pad_info;
    DEV_PKG_INFO* m_pkg_info;
    DEV_FAMILY_ENUM m_family_enum;
    CUT_ATOM_IO* m_cut_atom_io;
    DLOC_TRANSLATOR* m_loc_translator;
    bool m_is_dralen_or_mirtel;
    bool m_debug;

private:
    void cache_host_databases();

    static int s_family_code;
};
