// The clock module: the device's clock network (PLLs, clock drivers, clock regions and
// clock routing) as periphery locations and routing nodes, and the design's clock atoms
// as placer cells. It is created right after the I/O module, whose symbols it borrows.
#pragma once

#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fitter/ftk/clocks/ftk_clocks_clkreg_cell_desc.h"
#include "fitter/ftk/clocks/ftk_clocks_core_locations.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "h/ytl_bool_vector_sys.h"
#include "h/ytl_hash_lite_sys.h"
#include "h/ytl_hash_sys.h"
#include "h/ytl_hash_set_lite_sys.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_clock_enums.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cut/cut_compare_atoms.h"
#include "host/dev/dev_enums.h"
#include "host/dygr/dygr_clock_region_info.h"
#include "host/fpp/fpp_order.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/mem/mem.h"
#include "host/ytk/ytk_pr_utility.h"
#include "host/ytl/ytl_ops.h"

class DYGR_PLACE_INFO;
class DYGR_ROUTE_INFO;
class FITCC_TDC_UTILITY;
class FTK_MERGE_ATOM_GROUPS;
class HDB_INSTANCE_NAME;
class FPP_RR_NODE;
class FTK_PORT_ROTATION_UTIL;
class FTK_CLOCKS_GID_CACHE;
class FTK_CLOCKS_RE_INPUT_BLOCK_CACHE;
struct FTK_HOP_BUDGET;
class FMAIN_LOCATION_CONSTRAINT;

// An automatically promoted clock buffer that has no atom yet: the signal it will carry
// and the destinations that move onto it.
struct FTK_CLOCKS_NON_ATOM_CLKENA_CONNECTIONS {
    CDB_ATOM_OTERM* source_oterm = nullptr;
    std::vector<CDB_ATOM_ITERM*> promotable_iterms;
    // Their inversion flag is toggled when they move.
    std::vector<CDB_ATOM_ITERM*> promotable_if_inverted_iterms;
};

// The merge policy of clock buffers: a few parameters that do not change what a buffer
// does are left out of the comparison.
class FTK_CLOCKS_CLKENA_MERGE_LEGALITY : public CUT_COMPARE_ATOMS {
public:
    FTK_CLOCKS_CLKENA_MERGE_LEGALITY()
        : CUT_COMPARE_ATOMS("ftk_clocks_merge_legality_debug_msg", "ftk_clocks_merge_legality_enable_output_csv",
                            "ftk_clocks_merge_legality_enable_ytl_profiler", "FDTK", "ftk_clocks_merge_legality",
                            nullptr) {}
    using CUT_COMPARE_ATOMS::is_valid_for_compare;
    bool is_valid_for_compare(CDB_ATOM_TYPE atom_type, CGA_ENUM_DATA_ENUM id) const override;
    bool is_valid_for_compare(CDB_ATOM_TYPE atom_type, CGA_HDBID_DATA_ENUM id) const override;
    bool is_valid_for_compare(CDB_ATOM_TYPE atom_type, CGA_POINTER_DATA_ENUM id) const override;
    bool is_valid_for_compare(CDB_ATOM_TYPE atom_type, CGA_UINT_DATA_ENUM id) const override;
};

// A kind of spine-clock source and the hop budget of the walk from its output.
struct FTK_SCLK_SOURCE {
    FPP_SYMBOL source_type;
    DB_OUTPUT_PORT_TYPE output_port;
    int max_hops;
};

class FTK_MODULE_CLOCKS : public FTK_MODULE {
public:
    MEM_CLASS_NEW_DELETE(FTK_MODULE_CLOCKS)

    using FTK_SYMBOL_SET = std::set<FPP_SYMBOL, std::less<FPP_SYMBOL>, MEM_STL_ALLOCATOR<FPP_SYMBOL> >;
    using FTK_SYMBOL_VECTOR = std::vector<FPP_SYMBOL, MEM_STL_ALLOCATOR<FPP_SYMBOL> >;
    using FTK_IPORT_SYMBOL_MAP =
        std::map<DB_INPUT_PORT_TYPE, FTK_SYMBOL_VECTOR, std::less<DB_INPUT_PORT_TYPE>,
                 MEM_STL_ALLOCATOR<std::pair<const DB_INPUT_PORT_TYPE, FTK_SYMBOL_VECTOR> > >;
    using FTK_BLOCK_IPORT_SYMBOL_MAP =
        std::map<FPP_SYMBOL, FTK_IPORT_SYMBOL_MAP, std::less<FPP_SYMBOL>,
                 MEM_STL_ALLOCATOR<std::pair<const FPP_SYMBOL, FTK_IPORT_SYMBOL_MAP> > >;
    using FTK_ELEMENT_SYMBOL_MAP = std::map<DEV_ELEMENT_ENUM, FPP_SYMBOL, std::less<DEV_ELEMENT_ENUM>,
                                            MEM_STL_ALLOCATOR<std::pair<const DEV_ELEMENT_ENUM, FPP_SYMBOL> > >;
    using FTK_SYMBOL_ELEMENT_MAP = std::map<FPP_SYMBOL, DEV_ELEMENT_ENUM, std::less<FPP_SYMBOL>,
                                            MEM_STL_ALLOCATOR<std::pair<const FPP_SYMBOL, DEV_ELEMENT_ENUM> > >;
    using FTK_CLKBUF_TYPE_SYMBOL_MAP =
        std::map<CDB_CLKBUF_CLOCK_TYPE_ENUM, FPP_SYMBOL, std::less<CDB_CLKBUF_CLOCK_TYPE_ENUM>,
                 MEM_STL_ALLOCATOR<std::pair<const CDB_CLKBUF_CLOCK_TYPE_ENUM, FPP_SYMBOL> > >;
    using FTK_ROTATOR_VECTOR = std::vector<FTK_PORT_ROTATION_UTIL*, MEM_STL_ALLOCATOR<FTK_PORT_ROTATION_UTIL*> >;
    using FTK_CELL_VECTOR = std::vector<FPP_CELL*, MEM_STL_ALLOCATOR<FPP_CELL*> >;
    using FTK_RR_NODE_VECTOR = std::vector<FPP_RR_NODE*, MEM_STL_ALLOCATOR<FPP_RR_NODE*> >;
    using FTK_LOCATION_SET =
        std::set<FPP_LOCATION*, FPP_LESS_PTR_BY_ID<FPP_LOCATION>, MEM_STL_ALLOCATOR<FPP_LOCATION*> >;

    // The device element kinds whose atoms may share one fractional-PLL group.
    static constexpr DEV_ELEMENT_ENUM FTK_MODULE_CLOCKS_FFPLL_MERGEABLE_ELEMENT_TYPES[] = {
        DEV_ELEMENT_PLL_REFCLK_SELECT, DEV_ELEMENT_PLL_RECONFIG,     DEV_ELEMENT_FRACTIONAL_PLL,
        DEV_ELEMENT_PLL_DPA_OUTPUT,    DEV_ELEMENT_PLL_OUTPUT_COUNTER, DEV_ELEMENT_PLL_LVDS_OUTPUT,
        DEV_ELEMENT_CLKENA,
    };
    static constexpr const DEV_ELEMENT_ENUM* FTK_MODULE_CLOCKS_FFPLL_MERGEABLE_ELEMENT_TYPES_END =
        FTK_MODULE_CLOCKS_FFPLL_MERGEABLE_ELEMENT_TYPES +
        sizeof(FTK_MODULE_CLOCKS_FFPLL_MERGEABLE_ELEMENT_TYPES) / sizeof(FTK_MODULE_CLOCKS_FFPLL_MERGEABLE_ELEMENT_TYPES[0]);

    FTK_MODULE_CLOCKS();
    ~FTK_MODULE_CLOCKS() override;
    FTK_MODULE_CLOCKS(const FTK_MODULE_CLOCKS&) = delete;
    FTK_MODULE_CLOCKS& operator=(const FTK_MODULE_CLOCKS&) = delete;

    const std::string& name() const override;
    // Discards the device-side state of one periphery device; the vocabulary stays.
    bool cleanup_device() override;

    // The device stage: clock locations, core clock regions and the clock routing graph
    // of one periphery device; always true.
    bool create_device() override;
    // The dedicated clock pins routed to the clock destinations they reach; disagreeing
    // pad flags are debug warnings.
    void connect_dedicated_io_inputs();
    // Every clock-region input a spine clock feeds takes the box of the row-clock
    // regions that spine clock reaches.
    void set_sclk_fanout_bboxes();

    FPP_SYMBOL dev_element_enum_to_symbol(DEV_ELEMENT_ENUM element) const override;
    std::pair<FPP_SYMBOL, FPP_SYMBOL> iport_enum_to_symbol(FPP_SYMBOL type, DB_INPUT_PORT_TYPE port,
                                                           unsigned short index) const override;
    std::pair<FPP_SYMBOL, FPP_SYMBOL> oport_enum_to_symbol(FPP_SYMBOL type, DB_OUTPUT_PORT_TYPE oport,
                                                           unsigned short index) const override;
    void get_non_atom_cells(FTK_NON_ATOM_CELL_MAP* non_atom_cells) override;

    // The design stage: the clock netlist edits once per module object, then the clock
    // cells, clusters, links and requirements of every periphery operation.
    bool create_design() override;
    bool alter_design() override;
    bool cleanup_design() override;
    // Whether the last design stage clustered the clock cells (PLLs with their outputs);
    // it does not once its netlist edits failed with a message of their own.
    bool design_clustered() const { return m_design_clustered; }
    // True in a partial-reconfiguration compile, where automatic promotion is off.
    bool pr_disable_auto_global_promotion_if_neccessary();
    void debug_dump_design(const char* tag) const;

    // Clock cells and links of one run of the design stage.
    bool create_atom_cells();
    // `result` must be empty.
    void get_cells_of_type(FTK_CELL_VECTOR* result, FPP_SYMBOL type) const;
    // The terminals and atoms inside clock paths, which automatic promotion leaves alone.
    void find_intermediate_clock_paths();
    void create_sideclk_clkmux_cells();
    void duplicate_sideclk_clkmux_inputs();
    bool has_dedicated_path_to_clkena(CDB_ATOM_OTERM* oterm) const;
    FPP_CELL* create_internal_global_source_cell(const std::string& name);
    void create_internal_global_links();
    void create_fpll_feedback_links();
    bool identify_dedicated_clk_pin_cell_pairs();
    bool create_non_atom_cells();
    // The result of the netlist edits, which later runs return as they do not edit again.
    bool m_netlist_edits_result = true;
    bool m_design_clustered = false;

    // Vocabulary.
    void initialize_symbols(FTK_SYMBOL_VECTOR* symbols, const char* prefix, int count);
    void initialize_symbol_to_dev_element_enum_map();
    void initialize_pll_refclk_select_clock_input_types();
    void initialize_iport_symbols(const FTK_SYMBOL_SET& block_symbols);
    const FTK_SYMBOL_SET& get_pll_destinations() const;
    const FTK_SYMBOL_SET& get_clkmux_destinations() const;
    const FTK_SYMBOL_SET& get_ioclk_destinations() const;

    // Translation between element kinds, ports and symbols.
    DEV_ELEMENT_ENUM symbol_to_dev_element_enum(FPP_SYMBOL symbol) const;
    DEV_ELEMENT_ENUM dev_element_enum_for_gid(DEV_GLOBAL_ID gid) const;
    FPP_SYMBOL type_symbol_for_gid(DEV_GLOBAL_ID gid) const;
    bool is_preinitialized_location_type(FPP_SYMBOL type) const;
    FPP_SYMBOL iport_enum_to_symbol_helper(FPP_SYMBOL type, DB_INPUT_PORT_TYPE port, unsigned short index) const;
    int iport_max_width(FPP_SYMBOL type, DB_INPUT_PORT_TYPE port) const;
    // Whether one symbol stands for the whole bus; `modelled_port` (may be null) gets the
    // port type the port is modelled under, DB_MAX_INPUT_PORT_TYPE for none.
    bool is_summarized_iport(FPP_SYMBOL type, DB_INPUT_PORT_TYPE port, DB_INPUT_PORT_TYPE* modelled_port) const;
    bool is_input_blk_port_info(const DYGR_BLK_PORT_INFO& port) const;
    bool is_output_blk_port_info(const DYGR_BLK_PORT_INFO& port) const;

    // Clock types.
    FPP_SYMBOL get_not_clock_type(FPP_SYMBOL clock_type) const;
    int get_num_sclk_regions_for_clock_type(FPP_SYMBOL clock_type) const;
    int get_num_clk_regions(DYGR_CLOCK_REGION_INFO::REGION_TYPES region_type) const;
    bool is_clkmux_atom_cell_type(FPP_SYMBOL type) const;
    bool is_pll_atom_cell_type(FPP_SYMBOL type) const;
    bool is_own_atom_cell_type(FPP_SYMBOL type) const;
    FPP_SYMBOL get_largest_possible_clock_type(const FPP_CELL* clkmux_group, bool skip_fakeclk) const;
    FPP_SYMBOL get_smallest_possible_clock_type(const FPP_CELL* clkmux_group, bool skip_fakeclk) const;
    bool is_location_of_clock_type(const FPP_LOCATION* location, FPP_SYMBOL clock_type) const;
    // AUTOCLK while more than one type remains open.
    FPP_SYMBOL get_clock_type_of_cell(const FPP_CELL* cell) const;
    // The widest type the location provides.
    FPP_SYMBOL get_clock_type_of_location(const FPP_LOCATION* location) const;
    CDB_CLKBUF_CLOCK_TYPE_ENUM get_clock_type_enum_of_location(const FPP_LOCATION* location) const;
    // An automatic buffer locked to one clock-buffer site takes the site's type.
    CDB_CLKBUF_CLOCK_TYPE_ENUM get_clock_type_enum(CDB_ATOM_NODE* atom) const;
    // The clock-buffer site the atom's location constraint names exactly; -1 for none.
    DEV_GLOBAL_ID get_exact_clkbuf_site(const CDB_ATOM_NODE* atom) const;
    bool is_auto_clk_cell(const FPP_CELL* cell) const;
    static CDB_CLKBUF_CLOCK_TYPE_ENUM get_global_type(const CDB_ATOM_OTERM* oterm);
    FPP_SYMBOL get_atom_symbol(CDB_ATOM_NODE* atom) const override;

    // Clock budgets: the user's limit of a type (the largest integer when none), the
    // clock-driver locations that provide it, and how many more signals automatic
    // promotion may put on clock networks.
    int find_max_clocks_of_type_allowed(FPP_SYMBOL clk_resource_type) const;
    // The setting that overrides the project's limit of a type.
    std::string clock_limit_setting(FPP_SYMBOL clk_resource_type) const;
    int get_num_clocks_of_type_available(FPP_SYMBOL clk_resource_type) const;
    int get_max_to_auto_promote() const;
    // The netlist clock-buffer type recommended for a core clock source.
    int get_oterm_recommended_core_clock_type(CDB_ATOM_OTERM* oterm);

    // Clock buffers that drive a clock off the chip become PLL external-clock outputs.
    bool insert_extclkout_atoms();
    // A pin that feeds transceiver reference-clock inputs gets a reference-clock divider
    // between it and all its destinations.
    bool insert_missing_hssi_refclk_dividers();

    // Clock buffers in the netlist. True when a new buffer atom was made, false when an
    // existing one took the destinations; `clkbuf_atom` (may be null) gets the buffer.
    bool create_and_insert_clkena_atom(CDB_ATOM_OTERM* oterm, const FTK_ITERM_VECTOR& iterms,
                                       CDB_CLKBUF_CLOCK_TYPE_ENUM clock_type, bool can_merge_with_any_clkbuf,
                                       const char* description, CDB_ATOM_NODE** clkbuf_atom = nullptr);
    // One buffer per clock type the destinations need; the number of buffers made.
    int create_and_insert_clkena_atoms_on_iterms(CDB_ATOM_OTERM* oterm, const FTK_ITERM_VECTOR& iterms,
                                                 bool can_merge_with_any_clkbuf, const char* description);
    void move_iterms_to_clkbuf_oterm(CDB_ATOM_OTERM* clkbuf_oterm, const FTK_ITERM_VECTOR& iterms,
                                     const FTK_ITERM_VECTOR& inverted_iterms);
    bool is_pr_created_wirecell(const CDB_ATOM_NODE* node) const;
    bool insert_user_clkena_atoms();
    bool insert_missing_clkena_atoms();
    bool insert_required_clkena_atoms_for_ff_lab_legality();
    bool adjust_clkena_clock_types_for_clkbuf_location_asgs();

    // Automatic global promotion. Weights are cached per terminal and per cell for one
    // periphery design.
    bool auto_promote_iterms();
    bool insert_auto_promoted_clkena_cells();
    unsigned get_global_promotion_weight(CDB_ATOM_OTERM* oterm);
    unsigned get_global_promotion_weight(FPP_CELL* cell);
    unsigned get_global_promotion_iterms(CDB_ATOM_OTERM* oterm, CDB_ATOM_ITERM* unpromotable_iterm,
                                         FTK_ITERM_VECTOR* promotable_iterms,
                                         FTK_ITERM_VECTOR* promotable_if_inverted_iterms);
    unsigned get_global_promotion_iterms_thru_wires(CDB_ATOM_OTERM* oterm, CDB_ATOM_ITERM* unpromotable_iterm,
                                                    FTK_ITERM_VECTOR* promotable_iterms,
                                                    FTK_ITERM_VECTOR* promotable_if_inverted_iterms,
                                                    int* num_periphery_iterms, bool inverted);
    unsigned get_global_promotion_weight_of_iterm(CDB_ATOM_ITERM* iterm, int* num_periphery_iterms) const;
    bool is_oterm_auto_promotable(CDB_ATOM_OTERM* oterm) const;
    bool is_already_promoted(const CDB_ATOM_OTERM* oterm) const;
    void create_auto_promoted_clkena_cell(CDB_ATOM_OTERM* oterm, const FTK_ITERM_VECTOR& promotable_iterms,
                                          const FTK_ITERM_VECTOR& promotable_if_inverted_iterms,
                                          unsigned* num_created);
    void map_iterms_to_non_atom_clkena_cell(FPP_CELL* cell, const FTK_ITERM_VECTOR& iterms);
    // The terminal beyond partial-reconfiguration boundary logic; null elsewhere.
    CDB_ATOM_OTERM* pr_get_alternate_oterm(const CDB_ATOM_NODE* atom) const;
    CDB_ATOM_OTERM* pr_get_alternate_oterm_wirelut_only(const CDB_ATOM_NODE* atom) const;
    CDB_ATOM_OTERM* pr_get_alternate_oterm_or_gate_and_wirelut(const CDB_ATOM_NODE* atom) const;
    void count_num_iterms_and_oterms(const CDB_ATOM_NODE* atom, int* num_iterms, int* num_oterms) const;
    void add_merge_group_requirement(FPP_CELL* cell, int group) const;

    // Clustering requests of the design stage, in the order they run.
    void initialize_cell_clusterer(std::vector<FTK_CLUSTER_INFO>* requests);
    void add_clkena_to_atom_cell_clusterer_links(std::vector<FTK_CLUSTERING_CONNECTION>* patterns) const;
    void add_clkena_to_clk_dests_clusterer_links(std::vector<FTK_CLUSTERING_CONNECTION>* patterns,
                                                 const FTK_SYMBOL_SET& types) const;
    // Clock-driver groups without atoms that take up the drivers of a type beyond the
    // user's limit; the number made.
    int create_reservation_clkena_cells(FPP_SYMBOL clk_resource, int num_already_reserved);

    // Spine-clock reservations of the atoms the core placer places.
    void create_gclk_region_cell();
    // False when a clock needs periphery-clock regions the device lacks.
    bool create_cells_for_core_atoms();
    // The clock buffer that makes a clock-region description a periphery clock.
    std::string periphery_clock_name(const FTK_CLOCKS_CLKREG_CELL_DESCRIPTION& desc);
    void create_clk_region_cell(FTK_CLOCKS_CLKREG_CELL_DESCRIPTION& desc, FPP_SYMBOL clkout_port);
    // True when links to the global region cell take the place of a clock-region cell.
    bool reserve_sclks_for_constraint(const FPP_BBOX& bbox, const FTK_CLOCKS_CLKREG_CELL_DESCRIPTION& desc);
    // Atoms the core placer places, unless their module keeps its cells where they are.
    bool is_clk_region_constrained(const CDB_ATOM_NODE* atom) const;
    // The huge box for an atom the user did not lock.
    FPP_BBOX get_region_constraint(const CDB_ATOM_NODE* atom) const;
    // The row-clock region that holds the atom's whole locked constraint; null for none.
    FTK_CLOCKS_CLK_REGION_WRAPPER* get_rowclk_region_for_atom(const CDB_ATOM_NODE* atom) const;
    FPP_CELL* get_rowclk_region_cell(const CDB_ATOM_NODE* atom);
    // Made on first request and locked to the region's location.
    FPP_CELL* get_rowclk_region_cell(FTK_CLOCKS_CLK_REGION_WRAPPER* wrapper);

    // Requirements of the clock cells; the grouping is null while merging is off.
    bool add_ffpll_requirements_to_cells();
    bool add_sub_location_index_requirements_to_cells(FPP_SYMBOL type);
    bool add_clkena_requirements_to_cells(FTK_MERGE_ATOM_GROUPS* mergeable_atom_groups);
    void add_clock_requirements_to_cell(FTK_MERGE_ATOM_GROUPS* mergeable_atom_groups, CDB_ATOM_NODE* clkena_atom,
                                        FPP_CELL* cell, FPP_CELL* clkena, CDB_CLKBUF_CLOCK_TYPE_ENUM clkbuf_type);
    void add_requirements_on_mergeable_cells(FTK_MERGE_ATOM_GROUPS* mergeable_atom_groups);

    // Partial reconfiguration: the user's promotions, the row-clock regions of
    // reconfigurable partitions and the global routing kept for named nets.
    void can_user_promoted_oterm_be_promoted_for_pr(CDB_ATOM_OTERM* oterm, bool* allow_promotion,
                                                    bool* continue_processing) const;
    int get_pr_required_signal_type_for_oterm(CDB_ATOM_OTERM* oterm, bool* continue_processing) const;
    using FTK_PR_CLKBUF_INDEX_MAP = std::map<int, int, std::less<int>, MEM_STL_ALLOCATOR<std::pair<const int, int> > >;
    using FTK_PR_CLKBUF_ATOM_LIST = std::vector<int, MEM_STL_ALLOCATOR<int> >;
    using FTK_PR_GLOBAL_SIGNAL_NAMES = YTL_HASH<YTL_STL_STRING, const CDB_ATOM_OTERM*, YTL_STL_STRING_OPS>;
    using FTK_PR_INDEX_SET = std::set<int, std::less<int>, MEM_STL_ALLOCATOR<int> >;
    using FTK_PR_PARTITION_USAGE = std::vector<FTK_PR_INDEX_SET, MEM_STL_ALLOCATOR<FTK_PR_INDEX_SET> >;
    // Ordered by the regions' corners, so reports and echo lines come out the same every run.
    struct FTK_PR_CLOCK_REGION_LESS {
        bool operator()(const DYGR_CLOCK_REGION* a, const DYGR_CLOCK_REGION* b) const;
    };
    using FTK_PR_REGION_OCCUPANCY =
        std::map<const DYGR_CLOCK_REGION*, int, FTK_PR_CLOCK_REGION_LESS,
                 MEM_STL_ALLOCATOR<std::pair<const DYGR_CLOCK_REGION* const, int> > >;
    struct FTK_PR_OTERM_LESS {
        bool operator()(const CDB_ATOM_OTERM* a, const CDB_ATOM_OTERM* b) const {
            return cdb_term_key(a) < cdb_term_key(b);
        }
    };
    using FTK_PR_FIRST_NODE_MAP = std::map<const CDB_ATOM_OTERM*, FPP_RR_NODE*, FTK_PR_OTERM_LESS,
                                           MEM_STL_ALLOCATOR<std::pair<const CDB_ATOM_OTERM* const, FPP_RR_NODE*> > >;
    bool is_global_wire_element(DEV_ELEMENT_ENUM element) const;
    bool create_rowclock_cell_for_pr_regions();
    bool could_atom_use_global_resources(const CDB_ATOM_NODE* atom, FPP_RR_NODE** source_node,
                                         CDB_ATOM_OTERM** oterm) const;
    void create_mappings_for_clkbuf_atoms(FTK_PR_CLKBUF_INDEX_MAP* atom_id_to_clkbuf_id_map,
                                          FTK_PR_CLKBUF_ATOM_LIST* clkbuf_atoms, FTK_PR_GLOBAL_SIGNAL_NAMES* names) const;
    void create_mappings_for_usage_of_clkbufs_by_parititons(FTK_PR_PARTITION_USAGE* usage,
                                                            const FTK_PR_CLKBUF_INDEX_MAP& atom_id_to_clkbuf_id_map) const;
    static CDB_ATOM_ITERM* my_get_inverter_lut_iterm(const CDB_ATOM_NODE* atom);
    bool is_rowclk_interface_at_atom_location(int x, int y, const CDB_ATOM_NODE* atom) const;
    void add_all_rowclk_pr_destinations(FTK_PR_REGION_OCCUPANCY* occupancy, const FTK_PR_PARTITION_USAGE& usage,
                                        const FTK_PR_CLKBUF_ATOM_LIST& clkbuf_atoms, bool placement_aware);
    void add_all_rowclk_static_destinations(FTK_PR_REGION_OCCUPANCY* occupancy,
                                            const FTK_PR_CLKBUF_ATOM_LIST& clkbuf_atoms);
    bool do_error_handling_and_debug_dumps(const FTK_PR_REGION_OCCUPANCY& occupancy) const;
    bool get_needs_pr_routing_constraints() const;
    void setup_reserved_rr_nodes(const FTK_PR_GLOBAL_SIGNAL_NAMES& names);
    void disallow_usage_of_all_global_resources(FPP_DEVICE* device, const DYGR_ROUTE_INFO* route_info,
                                                const YTK_RESERVED_RR_NODE_VECTOR& reserved_nodes) const;
    void require_usage_of_global_resources(FPP_DEVICE* device, const DYGR_ROUTE_INFO* route_info,
                                           const DYGR_PLACE_INFO* place_info, const FTK_PR_GLOBAL_SIGNAL_NAMES& names,
                                           const YTK_RESERVED_RR_NODE_VECTOR& reserved_nodes) const;
    void handle_reserved_rr_node_for_port(FPP_DEVICE* device, DEV_GLOBAL_ID gid, const CDB_ATOM_OTERM* oterm,
                                          FPP_SYMBOL port, FTK_PR_FIRST_NODE_MAP* oterm_to_first_node_map) const;
    static void insert_rr_node_as_related_to_oterm(FTK_PR_FIRST_NODE_MAP* oterm_to_first_node_map,
                                                   const CDB_ATOM_OTERM* oterm, FPP_RR_NODE* node);

    // The routing-constraint text of the global signals' routing, one block per signal.
    bool create_pr_rcf_for_global_signals() override;
    // The global wires a signal's routing passes, ordered by node id so the text is the
    // same every run, and the wires from the source to the walk's node.
    using FTK_PR_USED_RR_NODES = FPP_RR_NODE_SET;
    using FTK_PR_GID_PATH = std::vector<DEV_GLOBAL_ID, MEM_STL_ALLOCATOR<DEV_GLOBAL_ID> >;
    // What the walks of one signal have passed: the collecting walk's nodes with the last
    // wire before them, the downstream check's nodes.
    struct FTK_PR_RCF_VISITED {
        std::set<std::pair<int, DEV_GLOBAL_ID>, std::less<std::pair<int, DEV_GLOBAL_ID> >,
                 MEM_STL_ALLOCATOR<std::pair<int, DEV_GLOBAL_ID> > >
            m_collected;
        std::set<int, std::less<int>, MEM_STL_ALLOCATOR<int> > m_checked;
    };
    void collect_all_used_rr_nodes(const DYGR_ROUTE_INFO* route_info, const CDB_ATOM_OTERM* oterm,
                                   FPP_RR_NODE* source, FPP_RR_NODE* node, FTK_PR_USED_RR_NODES* used,
                                   FTK_PR_GID_PATH* path, FTK_PR_RCF_VISITED* visited) const;
    void trace_back_and_record_node_region_depends_on_node(const CDB_ATOM_OTERM* oterm, const FTK_PR_GID_PATH& path,
                                                           const FPP_BBOX& bbox) const;
    void assert_no_global_wire_downstream_of(const DYGR_ROUTE_INFO* route_info, FPP_RR_NODE* source,
                                             FPP_RR_NODE* node, FTK_PR_RCF_VISITED* visited) const;
    // False, with the text empty, when a name of the block could change the statements
    // around it.
    bool generate_rcf_based_on_list_of_used_nodes(const CDB_ATOM_OTERM* oterm, const FTK_PR_USED_RR_NODES& used,
                                                  std::string* text) const;
    void generate_rcf_string_for_node(DEV_GLOBAL_ID gid, std::string* text) const;

    // The clock-driver groups that feed an atom's inputs.
    FPP_CELL* get_clkmux_source_for_iterm(CDB_ATOM_ITERM* iterm) const;
    void get_clkmuxes(CDB_ATOM_NODE* atom, FTK_CLOCKS_CLKREG_CELL_DESCRIPTION& clkreg_cell_desc) const;

    // Clock locations from device blocks and the choice of general-purpose PLLs.
    using FTK_LOCATION_CALLBACK = void (FTK_MODULE_CLOCKS::*)(FPP_LOCATION* new_location, int index);
    void load_preinitialized_locations();
    void create_locations_from_blocks(FPP_SYMBOL symbol, bool exclusive, FTK_LOCATION_CALLBACK callback);
    void on_create_clkena_location_callback(FPP_LOCATION* new_location, int index);
    void cluster_clkmux_group_locations();
    void on_create_ffpll_location_callback(FPP_LOCATION* ffpll_location, int index);
    void identify_gppll_locations();
    void on_create_hssi_refclk_divider_location_callback(FPP_LOCATION* new_location, int index);
    // The constants that forbid every other clock type.
    void add_clkmux_resources_for_clock_type(FPP_LOCATION* clkmux_group, FPP_SYMBOL clock_type);
    bool fake_clkmux_group_exists() const { return m_fake_clkmux_group_clkout != NULL; }
    void connect_fake_clkena_fanins();
    void create_resources_on_mergeable_locations();

    // Core clock regions. The grid sizes both the row-clock grid and the location grid.
    void add_all_locations_to_xy(FTK_CLOCKS_XY_TO_LOCATIONS* xy);
    void create_core_region_locations();
    void create_location_for_clk_region(FTK_CLOCKS_CLK_REGION_WRAPPER* wrapper);
    // Appends the region's input ports that the routing element drives when it feeds a
    // region of `clock_type`.
    void get_clk_region_iports(DEV_GLOBAL_ID gid, const FPP_LOCATION* clk_region_location, FPP_SYMBOL clock_type,
                               FTK_RR_NODE_VECTOR* iports) const;
    // The row-clock region locations reachable from the node without passing another;
    // `visited` covers every node id and keeps the nodes walked.
    void get_rowclk_regions_downstream(FTK_LOCATION_SET* rowclk_regions, FPP_RR_NODE* rr_node,
                                       YTL_BOOL_VECTOR* visited) const;

    // The clock routing graph: nodes of routing elements (by GID) and of location ports,
    // made lazily by bounded walks over the die's routing graph.
    using FTK_GID_VECTOR = std::vector<unsigned int, MEM_STL_ALLOCATOR<unsigned int> >;
    using FTK_GID_HASH_SET = std::unordered_set<unsigned int, std::hash<unsigned int>, std::equal_to<unsigned int>,
                                                MEM_STL_ALLOCATOR<unsigned int> >;
    FPP_RR_NODE* get_rr_node_for_gid(DEV_GLOBAL_ID gid) const;
    void set_rr_node_gid(FPP_RR_NODE* node, DEV_GLOBAL_ID gid);
    FPP_RR_NODE* create_rr_node(DEV_GLOBAL_ID gid);
    FPP_RR_NODE* create_rr_node(DEV_GLOBAL_ID gid, FPP_LOCATION* location, FPP_SYMBOL port);
    FPP_RR_NODE* create_rr_node_if_needed(DEV_GLOBAL_ID gid);
    void get_input_re_gids(DEV_GLOBAL_ID block_gid, DB_INPUT_PORT_TYPE iport_type, FTK_GID_VECTOR* re_gids) const;
    void get_output_re_gids(DEV_GLOBAL_ID block_gid, DB_OUTPUT_PORT_TYPE oport_type, FTK_GID_VECTOR* re_gids) const;
    bool does_re_go_to_core_routing(DEV_GLOBAL_ID gid) const;
    bool is_rowclk_re(DEV_GLOBAL_ID gid) const;
    bool can_feed_periphery(DEV_GLOBAL_ID gid) const;
    // Continues past a match; a GID is listed each time the walk meets it, and nothing
    // below an RE met again with no more hops left is walked again.
    void get_re_destinations_of_type(FTK_GID_VECTOR* out, DEV_GLOBAL_ID re_gid, DEV_ELEMENT_ENUM type,
                                     int max_hops) const;
    FPP_RR_NODE* connect_re_to_res_of_type_by_mcf(DEV_GLOBAL_ID re_gid, DEV_ELEMENT_ENUM type, int max_hops);
    void connect_routing_res_to_res_of_type_by_mcf(FPP_RR_NODE* src, const FTK_GID_VECTOR& re_gids,
                                                   DEV_ELEMENT_ENUM type, int max_hops);
    void get_sclk_sources(std::vector<FTK_SCLK_SOURCE, MEM_STL_ALLOCATOR<FTK_SCLK_SOURCE> >* out) const;
    FPP_RR_NODE* create_rr_node_for_output_gid_if_needed(FPP_LOCATION* location, DB_OUTPUT_PORT_TYPE oport_type,
                                                         unsigned short index, DEV_GLOBAL_ID re_gid);
    // Null when no type of the location has the port.
    FPP_RR_NODE* create_rr_node_for_input_gid_if_needed(FPP_LOCATION* location, DB_INPUT_PORT_TYPE iport_type,
                                                        unsigned short index, DEV_GLOBAL_ID re_gid);
    void connect_rr_node_to_iports(FPP_RR_NODE* src_rr, FPP_LOCATION* location, DB_INPUT_PORT_TYPE iport_type,
                                   unsigned short index);
    // The RE's node when a destination was reached; reached locations are appended once.
    FPP_RR_NODE* connect_re_to_destinations_by_mcf(DEV_GLOBAL_ID re_gid, DEV_ELEMENT_ENUM dest_type,
                                                   DB_INPUT_PORT_TYPE dest_port, int max_hops,
                                                   std::vector<FPP_LOCATION*>* dest_locations);
    std::vector<FPP_LOCATION*> connect_to_locations_by_mcf(FPP_LOCATION* src_location, DB_OUTPUT_PORT_TYPE src_port,
                                                           FPP_SYMBOL dest_type, DB_INPUT_PORT_TYPE dest_port,
                                                           int max_hops);
    FPP_RR_NODE* connect_rowclk_re_to_destinations_by_mcf(DEV_GLOBAL_ID re_gid);
    // Puts the source, or its `inner_type` ancestor or parent (FPP_NULL: itself), into the
    // cluster of a destination it reaches, or the destination into the source's cluster.
    // `reaching` (may be null): the REs worth walking, those of collect_res_reaching_inputs.
    void add_destinations_to_cluster_by_mcf(FPP_LOCATION* src, FPP_SYMBOL cluster_type, DEV_GLOBAL_ID re_gid,
                                            DEV_ELEMENT_ENUM dest_type, DB_INPUT_PORT_TYPE dest_port,
                                            FPP_SYMBOL inner_type, int max_hops,
                                            const FTK_GID_HASH_SET* reaching = nullptr);
    // The REs from which a clustering walk reaches an input of `dest_port` of a
    // `dest_type` block, at any number of hops: a walk from one source after another
    // then covers only them, however many hops it may take.
    void collect_res_reaching_inputs(DEV_ELEMENT_ENUM dest_type, DB_INPUT_PORT_TYPE dest_port,
                                     FTK_GID_HASH_SET* reaching) const;
    // Posts 177027 for each of the budgets set below its default, for `source` that did
    // not reach `destination`; false when there is none, so the failure is the library's.
    bool report_hop_budgets(const FTK_HOP_BUDGET* budgets, size_t count, const char* source, const char* destination);
    template <size_t N>
    bool report_hop_budgets(const FTK_HOP_BUDGET (&budgets)[N], const char* source, const char* destination) {
        return report_hop_budgets(budgets, N, source, destination);
    }
    // With merging off, whether the settings merging off needs are on; else posts 177028
    // naming those that are not.
    bool merging_can_be_off() const;
    // The clustering of one block that the walk above reached through `re_gid`.
    void add_block_to_cluster_by_mcf(FPP_LOCATION* src, FPP_SYMBOL cluster_type, DEV_GLOBAL_ID block,
                                     DEV_GLOBAL_ID re_gid, DB_INPUT_PORT_TYPE dest_port, FPP_SYMBOL inner_type);
    void cluster_to_locations_by_mcf(FPP_SYMBOL cluster_type, FPP_LOCATION* src, DB_OUTPUT_PORT_TYPE src_port,
                                     FPP_SYMBOL dest_type, DB_INPUT_PORT_TYPE dest_port, FPP_SYMBOL inner_type,
                                     int max_hops, const FTK_GID_HASH_SET* reaching = nullptr);
    void cluster_locations_by_mcf(FPP_SYMBOL cluster_type, FPP_SYMBOL src_type, DB_OUTPUT_PORT_TYPE src_port,
                                  FPP_SYMBOL dest_type, DB_INPUT_PORT_TYPE dest_port, FPP_SYMBOL inner_type,
                                  int max_hops);

    // The bounded walks from clock sources to the blocks of a GID cache. The x/y walk and
    // the direct walk keep the cache's visited set; the core-region walk keeps none.
    // -1 when the element enters no block; else the block, with the port bit entered.
    DEV_GLOBAL_ID get_re_input_block(FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& input_cache, DEV_GLOBAL_ID re_gid,
                                     DB_INPUT_PORT_TYPE* iport_type, unsigned short* iport_index) const;
    // `xy` may be null: then every element that cannot feed the periphery ends its branch.
    FPP_RR_NODE* connect_re_to_xy_destinations_by_mcf(const FTK_CLOCKS_XY_TO_LOCATIONS* xy, DEV_GLOBAL_ID re_gid,
                                                      FTK_CLOCKS_GID_CACHE* gid_cache,
                                                      FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& input_cache, int max_hops);
    FPP_RR_NODE* connect_re_to_core_regions_by_mcf(const FTK_CLOCKS_XY_TO_LOCATIONS& xy, FTK_CLOCKS_GID_CACHE* gid_cache,
                                                   FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& input_cache, DEV_GLOBAL_ID re_gid,
                                                   int max_hops);
    void connect_re_directly_to_dests_by_mcf(FPP_RR_NODE* current_rr, FTK_CLOCKS_GID_CACHE* gid_cache,
                                             FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& input_cache, DEV_GLOBAL_ID re_gid,
                                             int max_hops);
    void connect_res_directly_to_dests(DEV_ELEMENT_ENUM re_type, FTK_CLOCKS_GID_CACHE* gid_cache,
                                       FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& input_cache, int max_hops);
    // Both give the number of blocks of the type.
    int connect_oports_to_destinations_by_mcf(const FTK_CLOCKS_XY_TO_LOCATIONS* xy, FTK_CLOCKS_GID_CACHE* gid_cache,
                                              FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& input_cache, FPP_SYMBOL block_type,
                                              DB_OUTPUT_PORT_TYPE oport_type, int max_hops);
    int connect_oports_to_core_regions_by_mcf(const FTK_CLOCKS_XY_TO_LOCATIONS& xy, FTK_CLOCKS_GID_CACHE* gid_cache,
                                              FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& input_cache, FPP_SYMBOL block_type,
                                              DB_OUTPUT_PORT_TYPE oport_type, int max_hops);
    void connect_core_region_drivers(const FTK_CLOCKS_XY_TO_LOCATIONS& xy, FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& input_cache,
                                     FTK_CLOCKS_GID_CACHE* gid_cache);
    void connect_pll_extclk_output_locations_fanouts(const FTK_CLOCKS_XY_TO_LOCATIONS& xy,
                                                     FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& input_cache);
    void connect_pll_output_counter_locations_fanouts(const FTK_CLOCKS_XY_TO_LOCATIONS& xy,
                                                      FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& input_cache);
    void connect_hssi_refclk_divider_locations_fanouts(FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& input_cache);
    // Marks the LVDS outputs whose second counter also drives a global clock.
    void mark_lvds_outputs_with_shared_gclk_counters();

    // Fixed connections and the nodes that stand for more than one routing element.
    using FTK_RR_NODE_SET = std::set<FPP_RR_NODE*, FPP_RR_NODE_LT, MEM_STL_ALLOCATOR<FPP_RR_NODE*> >;
    void connect_pll_mcntout_to_sclks();
    void connect_leims_to_clkmux_inclks(FTK_RR_NODE_VECTOR* clkmux_inputs);
    void connect_iqtxrxclk_fanouts_to_ffpll(FTK_RR_NODE_SET* allowed_rr_nodes_with_no_fanin_set);
    void create_core_routing_supernode();
    void add_fanouts(FPP_RR_NODE* src, const FTK_RR_NODE_VECTOR& dests);
    // Through one hub node when both sides hold three or more.
    void crossbar_fanouts(const FTK_RR_NODE_VECTOR& srcs, const FTK_RR_NODE_VECTOR& dests);
    void connect_io_to_clkmux_through_core(const FTK_RR_NODE_VECTOR& clkmux_inputs);
    void create_fake_clkena_location();
    void connect_fake_clkena_fanouts();

    // Side clocks: a region over two regional regions and a clock-driver group over two
    // regional groups, each made once per pair (`found` tells whether it existed).
    using FTK_LOCATION_VECTOR = std::vector<FPP_LOCATION*, MEM_STL_ALLOCATOR<FPP_LOCATION*> >;
    void create_sideclk_clkreg_if_needed(FPP_LOCATION* clkreg_1, FPP_LOCATION* clkreg_2);
    FPP_LOCATION* get_sideclk_from_qclk_clkmuxes(FPP_LOCATION* clkmux_1, FPP_LOCATION* clkmux_2, bool* found);
    void create_sideclock_locations();
    void get_all_qclk_sources(FTK_RR_NODE_SET* sources);
    // Null, after its report, when the output reaches no regional region.
    FPP_LOCATION* get_qclk_clkreg_of_clkmux(FPP_LOCATION* clkmux);
    // Region 1 is the one with the smaller id; false unless two regions were found.
    bool classify_clkmuxes_by_clkreg(const FTK_LOCATION_VECTOR& clkmuxes, FPP_LOCATION** clkreg_1,
                                     FPP_LOCATION** clkreg_2, FTK_LOCATION_VECTOR* clkmuxes_1,
                                     FTK_LOCATION_VECTOR* clkmuxes_2);
    void create_sideclocks_locations_from_qclks(const FTK_LOCATION_VECTOR& clkmuxes);
    void hook_up_sideclk_clkmux_to_qclk_inputs(FPP_LOCATION* sideclk_clkmux, FPP_LOCATION* clkmux_1,
                                               FPP_LOCATION* clkmux_2);

    // Dedicated clock inputs: the I/O clusters that reach PLL reference-clock selectors
    // and clock-driver groups without crossing the core, as resources on both ends.
    void identify_refclk_ios();
    void identify_dedicated_clk_pin_location_pairs();
    // The IO_CLUSTER locations among the location and its ancestors; `io_clusters` must
    // be empty.
    void get_io_locations(FPP_LOCATION* location, std::vector<FPP_LOCATION*>* io_clusters) const;
    const char* user_clock_type_description(const FPP_LOCATION* location) const;

    // Placer callbacks: early refusals, the next cell, the order of a clock driver's
    // locations and the urgency of clock cells.
    int get_equivalence_class(FPP_CELL* cell) const override;
    bool can_likely_place(FPP_CELL* cell, FPP_LOCATION* location, int* cost, MSG_POST** message) override;
    FPP_CELL* next_cell_to_place(FPP_CELL* cell, const std::vector<FPP_CELL*>& cells) override;
    void sort_locations(FPP_CELL* cell, std::vector<FPP_LOCATION*>& locations) override;
    void sort_clkmux_locations(FPP_CELL* cell, std::vector<FPP_LOCATION*>& locations);
    bool is_hssi_channel_clkout_clkmux(FPP_CELL* clkmux_group) const;
    void adjust_flexibility(FPP_CELL* cell, int& flexibility) override;
    void adjust_flexibility_for_clkbuf(FPP_CELL* cell, int& flexibility);
    std::string guess_atom_name(FPP_CELL* cell) override;
    CDB_PLL_MIMIC_FBCLK_ENUM get_mimic_clock_type_for_clkbuf_clock_type(CDB_CLKBUF_CLOCK_TYPE_ENUM clock_type) const;
    bool is_pll_output_counter_compensated(CDB_ATOM_NODE* pll_output_counter) const;

    // User texts of clock cells and locations, and the placement errors told in them.
    bool user_type_description(FPP_SYMBOL type, std::string& text) override;
    std::string user_cell_description(const FPP_CELL* cell) override;
    std::string user_location_description(FPP_LOCATION* location) override;
    const char* user_clock_type_description(const FPP_CELL* cell) const;
    std::string user_clk_region_atoms_description(const FPP_CELL* cell);
    std::string user_clk_region_srcs_description(const FPP_CELL* cell);
    using FTK_MODULE::user_error_requirement;
    MSG_POST* user_error_requirement(FPP_CELL* cell, FPP_REQUIREMENT requirement, int code, bool* handled) override;
    using FTK_MODULE::user_error_link;
    MSG_POST* user_error_link(FPP_CELL* cell, FPP_LINK link, int code, std::set<FPP_RR_NODE*, FPP_RR_NODE_LT>* nodes,
                              bool* handled) override;
    // Adds the report of the first congested clock region among the nodes, if any.
    void user_error_congested_clock_link(MSG_POST* message, const std::set<FPP_RR_NODE*, FPP_RR_NODE_LT>* nodes);
    // A failed placement, whether it asked this module why or not, is told, once, of the
    // clock drivers a user's limit setting kept free.
    struct FTK_CLOCKS_LIMIT_KEPT {
        std::string setting;
        int limit;
        int kept;
        int available;
        const char* drivers;
    };
    std::vector<FTK_CLOCKS_LIMIT_KEPT> m_limits_kept;
    bool m_limits_kept_told = false;
    void tell_limits_kept();

    // Bundles of parallel clock wires, the routing that PLL merging needs and the check of
    // the finished routing graph. A LEIM is keyed by the largest id of the clock-driver
    // group nodes it reaches (-1: none).
    void create_bundles();
    bool same_fanout_clocks(const FPP_RR_NODE* rr_node_a, const FPP_RR_NODE* rr_node_b) const;
    int get_max_clock_id_in_leim_fanout(const FPP_RR_NODE* rr_node) const;
    void create_routing_for_merging();
    void verify_rr_nodes(const FTK_RR_NODE_SET& allowed_rr_nodes_with_no_fanin) const;
    // Debug dumps into the dump folder, each behind its own setting.
    void debug_dump_pll_connectivity() const;
    void debug_dump_device(const char* tag) const;
    void debug_dump_pads() const;
    bool post_process_legal_placement() override;
    // Placed automatic clock buffers become atoms, then the placer's output rotations apply.
    bool modify_placement() override;
    bool post_process_auto_promoted_clkenas();
    // Global settings of input terminals and clock types of placed clock buffers.
    bool clear_nonglobal_iterm_global_settings();
    bool post_process_global_flags();
    void set_atom_clock_type(FPP_CELL* clkena_cell);
    void set_global_flags_on_atom_fanout(FPP_CELL* clkena_cell);
    void add_location_constraints_to_clkreg_desc_atoms();
    // Region locks of the atoms a clock region feeds; a periphery cell placed outside is
    // locked where it is, or reported.
    void lock_cell_to_bbox(FPP_CELL* cell, const FPP_BBOX& box);
    bool is_cell_locked_outside_its_region(FPP_CELL* cell, const FPP_BBOX& box, bool allow);
    void lock_cell_to_region_or_location(FPP_CELL* cell, const FPP_BBOX& box, bool locked_outside);
    void lock_atom_to_bbox(CDB_ATOM_NODE* atom, const FPP_BBOX& box);
    void lock_atom_if_allowed(CDB_ATOM_NODE* atom, const FMAIN_LOCATION_CONSTRAINT& constraint);
    // PLL feedback: the network type the counter's clock buffers share (false on a conflict).
    bool get_mimic_clock_type_for_pll_output_counter(CDB_ATOM_NODE* counter, CDB_PLL_MIMIC_FBCLK_ENUM* mimic_type) const;
    void add_atom_fanouts(FTK_ATOM_VECTOR* dest_atoms, CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE oport_type,
                          FPP_SYMBOL symbol, DB_INPUT_PORT_TYPE iport_type) const;
    // Side clocks: a lone buffer is duplicated for a second placement; a placed pair goes
    // to the host's clock-buffer fix-up (false while a side-clock driver is unplaced).
    bool post_process_sideclocks();
    void record_sideclk_pair(FPP_CELL* clkena_1, FPP_CELL* clkena_2);
    void post_process_pll_feedback_flags();
    // Equivalent PLL and clock-buffer atoms placed at one site become one.
    void merge_atoms_after_placement();
    void dump_netlist(const char* tag, int id) const;

    // Port rotators: the interchangeable ports of PLL groups that the placer may permute,
    // and the application of its choice (outputs by moving cells, inputs by moving
    // terminals).
    bool pre_placement_legality_checks() override;
    void create_port_rotators();
    bool rotate_cell_ports();
    bool rotate_iterms();
    // For the rotators and post-placement updates, which are free functions.
    FPP_DEVICE* get_fpp_device() const { return m_fpp_device; }
    FPP_DESIGN* get_fpp_design() const { return m_fpp_design; }
    DYGR_DIE_INFO* get_die_info() const { return m_die_info; }
    FITCC_DESIGN* get_fitcc_design() const { return m_fitcc_design; }

    bool m_netlist_edits_done;
    bool m_auto_promotion_done;
    bool m_pll_feedback_done;
    bool m_ioclk_iport_symbols_done;
    bool m_check_clock_path_iterms;
    bool m_allow_unsupported_oport_types;
    bool m_skip_user_clkena_insertion;
    bool m_skip_missing_clkena_insertion;
    bool m_skip_clkena_clock_type_adjustment_for_location_asgs;
    bool m_always_rerun_auto_promotion;
    bool m_skip_clkena_clock_type_post_processing;
    bool m_do_detailed_routing_to_ios;
    bool m_check_re_pruning;
    bool m_verify_rr_nodes;
    bool m_do_not_connect_io_to_clkmux_through_core;
    bool m_verbose_pre_proc;
    bool m_verbose_post_proc;
    bool m_fpp_place_verbose;
    bool m_is_prototype;
    bool m_dump;
    bool m_dump_gids;
    bool m_dump_pads;
    bool m_show_mcf_routing;
    bool m_disable_gclk_lvds_output_sharing;
    bool m_enable_merging;
    int m_dump_re_fanout_depth;
    // The budgets 177027 named already: each is named once per compile.
    std::set<std::string, std::less<std::string>, MEM_STL_ALLOCATOR<std::string> > m_reported_hop_budgets;
    bool m_enable_clkbuf_refclk_io_preference;
    int m_core_supernode_base_cost;
    YTL_HASH_LITE<int, unsigned int> m_oterm_promotion_weights;
    YTL_HASH_LITE<int, unsigned int> m_cell_promotion_weights;
    int m_global_promotion_clk_weight;
    int m_global_promotion_async_weight;
    int m_global_promotion_sync_weight;
    int m_min_weight_for_global_promotion;
    int m_min_weight_for_hssi_pll_reset_reg_clear_input_global_promotion;
    FTK_ELEMENT_SYMBOL_MAP m_dev_element_to_symbol;
    FTK_SYMBOL_ELEMENT_MAP m_symbol_to_dev_element;
    FTK_CLKBUF_TYPE_SYMBOL_MAP m_clkbuf_clock_type_to_symbol;
    YTL_HASH_SET_LITE<CDB_ATOM_OTERM*> m_auto_promoted_oterms;
    YTL_HASH_LITE<CDB_ATOM_ITERM*, FPP_CELL*> m_atom_iterm_to_non_atom_clkena_map;
    std::map<FPP_CELL*, FTK_CLOCKS_NON_ATOM_CLKENA_CONNECTIONS, FPP_CELL_SORTER,
             MEM_STL_ALLOCATOR<std::pair<FPP_CELL* const, FTK_CLOCKS_NON_ATOM_CLKENA_CONNECTIONS> > >
        m_auto_promoted_clkenas;
    FTK_CELL_VECTOR m_user_clkmux_group_cells;
    FTK_CELL_VECTOR m_auto_clkmux_group_cells;
    YTL_HASH_LITE<YTL_STL_STRING, FPP_LOCATION*, YTL_STL_STRING_OPS> m_sideclk_clk_regions_by_name;
    YTL_HASH_LITE<unsigned int, FPP_RR_NODE*> m_gid_to_rr_node;
    FTK_SYMBOL_SET m_preinitialized_location_types;
    FTK_SYMBOL_SET m_clkmux_atom_cell_types;
    FTK_SYMBOL_SET m_pll_atom_cell_types;

    FPP_SYMBOL TYPE;
    FPP_SYMBOL CLKMUX_GROUP;
    FPP_SYMBOL CLKENA;
    FPP_SYMBOL CLKSELECT;
    FPP_SYMBOL CLKBURST;
    FPP_SYMBOL FFPLL_GROUP;
    FPP_SYMBOL F_PLL_GROUP;
    FPP_SYMBOL PLL_REFCLK_SELECT;
    FPP_SYMBOL PLL_REFCLK_SELECT_N;
    FPP_SYMBOL FRACTIONAL_PLL;
    FPP_SYMBOL PLL_RECONFIG;
    FPP_SYMBOL PLL_EXTCLK_OUTPUT;
    FPP_SYMBOL PLL_OUTPUT_COUNTER;
    FPP_SYMBOL PLL_LVDS_OUTPUT;
    FPP_SYMBOL PLL_DPA_OUTPUT;
    FPP_SYMBOL PLL_DLL_OUTPUT;
    FPP_SYMBOL HSSI_REFCLK_DIVIDER;
    FPP_SYMBOL HSSI_REFCLK_CLUSTER;
    FPP_SYMBOL CLK_REGION;
    FPP_SYMBOL ROWCLK_REGION;
    FPP_SYMBOL INTERNAL_GLOBAL_SOURCE;
    FPP_SYMBOL OPORT_BUFFEROUT;
    FPP_SYMBOL IPORT_IOCLK;
    FPP_SYMBOL CLKENA_IPORT_INCLK2;
    FPP_SYMBOL CLKENA_OPORT_OUTCLK;
    FPP_SYMBOL OPORT_MCNTOUT;
    FPP_SYMBOL OPORT_GCLK_MCNTOUT;
    FPP_SYMBOL OPORT_QCLK_MCNTOUT;
    FPP_SYMBOL OPORT_VCOPH;
    FPP_SYMBOL OPORT_EXTCLK;
    FPP_SYMBOL OPORT_DIVCLK;
    FPP_SYMBOL OPORT_REFCLKOUT;
    FPP_SYMBOL IPORT_ROWCLK;
    FPP_SYMBOL OPORT_CORE_ROUTING;
    FPP_SYMBOL HALF_FFPLL_GROUP;
    FPP_SYMBOL GPPLL;
    FPP_SYMBOL HAS_SHARED_GCLK_COUNTER;
    FPP_SYMBOL UNMERGEABLE_CLKENA;
    FPP_SYMBOL PHYSICAL_CLKENA;
    FPP_SYMBOL GCLK;
    FPP_SYMBOL SIDECLK;
    FPP_SYMBOL QCLK;
    FPP_SYMBOL PCLK;
    FPP_SYMBOL FAKECLK;
    FPP_SYMBOL AUTOCLK;
    FPP_SYMBOL NOT_GCLK;
    FPP_SYMBOL NOT_SIDECLK;
    FPP_SYMBOL NOT_QCLK;
    FPP_SYMBOL NOT_PCLK;
    FPP_SYMBOL FFPLL_MERGE_GROUP;
    FPP_SYMBOL CELL_ID;
    FPP_SYMBOL SUB_LOCATION_INDEX;
    FPP_SYMBOL IO_CLUSTER;
    FPP_SYMBOL SE_IO;
    FPP_SYMBOL DIFF_IO_IN;
    FPP_SYMBOL BONDED_IO_PAD;
    FPP_SYMBOL IO_INPUT_BUFFER;
    FPP_SYMBOL IO_OUTPUT_BUFFER;
    FPP_SYMBOL IO_PAD;
    FPP_SYMBOL MP_DDIO_IN;
    FPP_SYMBOL DDIO_IN;
    FPP_SYMBOL HALF_RATE_INPUT;
    FPP_SYMBOL INPUT_PHASE_ALIGNMENT;
    FPP_SYMBOL READ_FIFO;
    FPP_SYMBOL READ_FIFO_READ_CLOCK_SELECT;
    FPP_SYMBOL IR_FIFO_USERDES;
    FPP_SYMBOL MP_DDIO_OUT;
    FPP_SYMBOL DDIO_OUT;
    FPP_SYMBOL PSEUDO_DIFF_OUT;
    FPP_SYMBOL OUTPUT_ALIGNMENT;
    FPP_SYMBOL MP_DDIO_OE;
    FPP_SYMBOL DDIO_OE;
    FPP_SYMBOL DUTY_CYCLE_ADJUSTMENT;
    FPP_SYMBOL DELAY_CHAIN;
    FPP_SYMBOL FF;

    FTK_BLOCK_IPORT_SYMBOL_MAP IPORT_SYMBOLS;
    FTK_SYMBOL_VECTOR IPORT_REGIONCLK;
    FTK_CLOCKS_CLKENA_MERGE_LEGALITY m_clkena_merge_legality;
    FTK_CLOCKS_CORE_LOCATIONS* m_core_locations;
    FPP_RR_NODE* m_core_routing_supernode;
    FPP_RR_NODE* m_fake_clkmux_group_clkout;
    FPP_CELL* m_gclk_region_cell;
    YTL_HASH_LITE<int, FPP_LOCATION*> m_qclk_clkreg_cache;
    std::vector<FTK_CLOCKS_CLKREG_CELL_DESCRIPTION, MEM_STL_ALLOCATOR<FTK_CLOCKS_CLKREG_CELL_DESCRIPTION> >
        m_clkreg_descriptions;
    std::set<int, std::less<int>, MEM_STL_ALLOCATOR<int> > m_clk_region_unconstrained_atom_ids;
    YTL_HASH_SET_LITE<CDB_ATOM_ITERM*> m_clock_path_iterms;
    YTL_HASH_SET_LITE<CDB_ATOM_NODE*> m_clock_path_atoms;
    FITCC_TDC_UTILITY* m_tdc_utility;
    std::map<FTK_CLOCKS_CLK_REGION_WRAPPER*, FPP_CELL*, FTK_LESS_PTR_BY_LOCATION_ID,
             MEM_STL_ALLOCATOR<std::pair<FTK_CLOCKS_CLK_REGION_WRAPPER* const, FPP_CELL*> > >
        m_fixed_rowclk_region_cells;
    FTK_ROTATOR_VECTOR m_output_port_rotators;
    FTK_ROTATOR_VECTOR m_input_port_rotators;
    FTK_ROTATOR_VECTOR m_all_port_rotators;
    FTK_SYMBOL_VECTOR AUTO_CLOCK_PREFERENCES;
    FTK_SYMBOL_VECTOR NOT_CLOCK_TYPES;
    std::vector<DB_INPUT_PORT_TYPE, MEM_STL_ALLOCATOR<DB_INPUT_PORT_TYPE> > m_pll_refclk_select_clk_input_types;

private:
    friend class FTK_CLOCKS_GID_CACHE;
    // The ids of the LUTs and boundary cells one promotion walk has passed, so that a
    // loop of them ends the walk.
    std::set<unsigned, std::less<unsigned>, MEM_STL_ALLOCATOR<unsigned> > m_promotion_walk_atoms;
    // Frees the region model and the port rotators and forgets the device's nodes and
    // caches; safe to call again, so clean-up and destruction share it.
    void release_device_state();
    const FTK_SYMBOL_VECTOR& get_iport_bus_symbols(FPP_SYMBOL type, DB_INPUT_PORT_TYPE port) const;
    // With `prune_interior`, a zero-length element strictly inside the die feeds nothing
    // unless it is a clock feed.
    bool re_feeds_periphery(DEV_GLOBAL_ID gid, bool prune_interior) const;
    // The checks shared by the block-port queries; null after an internal error.
    const DYGR_PHYS_IMPL_INFO* re_gids_block(DEV_GLOBAL_ID block_gid, bool port_valid, const char* port_condition,
                                             const FTK_GID_VECTOR* re_gids, const DYGR_PLACE_BLOCK** place_block) const;
    // Connects the output port of every block of the type to the node `walk` gives for
    // each bit's routing element.
    template <class WALK>
    int connect_oports_by_mcf(FPP_SYMBOL block_type, DB_OUTPUT_PORT_TYPE oport_type, WALK walk);
};

// Writes the line on the debug channel; with ftk_module_clocks_pedantic on it is also an
// internal error.
void l_ftk_module_clocks_critical_warning(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The source's fitter-created buffer name ("<source>~CLKENA<n>", the first that no atom
// bears); without `create`, null unless such a name exists already.
HDB_INSTANCE_NAME* ftk_clocks_get_fitter_created_clkena_iname(const CDB_ATOM_OTERM* oterm, bool create);
bool ftk_clocks_is_iname_location_constrained(const HDB_INSTANCE_NAME* iname);
void ftk_clocks_invert_iterms(const FTK_ITERM_VECTOR& iterms);
// Only while the register-control pass runs.
bool iterm_is_already_global(const CDB_ATOM_ITERM* iterm);

// The netlist global setting of a PLL feedback input that mimics the network.
CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM ftk_clocks_get_iterm_global_type_for_mimic_fbclk_type(
    CDB_PLL_MIMIC_FBCLK_ENUM mimic_type);

// A new module on every call; the caller hands it to the periphery placer's environment.
FTK_MODULE_CLOCKS* ftk_create_clocks_module();

// The destination blocks a group of walks may stop at, kept sorted for binary search
// (duplicates stay), and the routing elements those walks have visited.
class FTK_CLOCKS_GID_CACHE {
public:
    MEM_CLASS_NEW_DELETE(FTK_CLOCKS_GID_CACHE)
    using FTK_GID_VECTOR = FTK_MODULE_CLOCKS::FTK_GID_VECTOR;

    FTK_CLOCKS_GID_CACHE() = default;
    FTK_CLOCKS_GID_CACHE(const FTK_CLOCKS_GID_CACHE&) = delete;
    FTK_CLOCKS_GID_CACHE& operator=(const FTK_CLOCKS_GID_CACHE&) = delete;

    unsigned int num_gids() const { return static_cast<unsigned int>(m_gids.size()); }
    void set_block_gids(const FTK_MODULE_CLOCKS* module, const FTK_MODULE_CLOCKS::FTK_SYMBOL_SET& types);
    void insert_dest_gids(const DYGR_PLACE_INFO* place_info, DEV_ELEMENT_ENUM block_enum);
    void insert_dest_gids_recursively(const DYGR_PLACE_INFO* place_info, DEV_ELEMENT_ENUM block_enum);
    void insert_leaf_gids(const DYGR_PLACE_INFO* place_info, DEV_GLOBAL_ID gid);

    FTK_GID_VECTOR m_gids;
    std::set<unsigned int, std::less<unsigned int>, MEM_STL_ALLOCATOR<unsigned int> > m_visited_re_gids;
    // The core's clock regions a spine clock may feed, in the model's order, taken at
    // the first spine clock walked.
    std::vector<FTK_CLOCKS_CLK_REGION_WRAPPER*, MEM_STL_ALLOCATOR<FTK_CLOCKS_CLK_REGION_WRAPPER*> > m_core_region_wrappers;
    bool m_core_region_wrappers_known = false;
};

// For routing elements that enter a block: the block's input port bits by routing
// element, read once per block for the device stage, with the last block remembered.
class FTK_CLOCKS_RE_INPUT_BLOCK_CACHE {
public:
    MEM_CLASS_NEW_DELETE(FTK_CLOCKS_RE_INPUT_BLOCK_CACHE)
    using FTK_PORT_BIT = std::pair<DB_INPUT_PORT_TYPE, unsigned short>;
    using FTK_RE_PORT_MAP = std::map<unsigned int, FTK_PORT_BIT, std::less<unsigned int>,
                                     MEM_STL_ALLOCATOR<std::pair<const unsigned int, FTK_PORT_BIT> > >;

    FTK_CLOCKS_RE_INPUT_BLOCK_CACHE() = default;
    FTK_CLOCKS_RE_INPUT_BLOCK_CACHE(const FTK_CLOCKS_RE_INPUT_BLOCK_CACHE&) = delete;
    FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& operator=(const FTK_CLOCKS_RE_INPUT_BLOCK_CACHE&) = delete;

    std::map<unsigned int, FTK_RE_PORT_MAP, std::less<unsigned int>,
             MEM_STL_ALLOCATOR<std::pair<const unsigned int, FTK_RE_PORT_MAP> > >
        m_block_iports;
    unsigned int m_last_block_gid = static_cast<unsigned int>(DEV_ILLEGAL_GLOBAL_ID);
    FTK_RE_PORT_MAP* m_last_block_iports = nullptr;
};

bool ftk_clocks_rr_fanout_exists(const FPP_RR_NODE* src_rr, const FPP_RR_NODE* dest_rr);

// The hooks of other modules: false while the clock module or its node does not exist.
bool ftk_clocks_module_add_fanin_to_core_routing_supernode(FTK_MODULE* module, FPP_RR_NODE* rr_node);
bool ftk_clocks_module_add_fanout_to_fake_clkmux_group_clkout(FTK_MODULE* module, FPP_RR_NODE* rr_node);
