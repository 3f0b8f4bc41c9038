// The Torvik LVDS module: the SERDES receivers and transmitters, the PLL outputs that
// clock them, the LVDS quadrant and DPA clock trees between them, and the data-rate
// rule of engineering-sample parts.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_module.h"
#include "host/gen/big_time.h"
#include "host/mem/mem.h"

class CDB_ATOM_NODE;
class FPP_CELL;
class FPP_LINK;
class FPP_LOCATION;
class FPP_MODULE;
class FPP_RR_NODE;
class FTK_PORT_ROTATION_UTIL;

// The row table of a DPA receiver, by its PLL's horizontal class and its soft-CDR mode.
enum FTK_LVDS_DPA_RESTRICTION_TYPE : int {
    FTK_LVDS_DPA_RESTRICTION_OUTER_PLL = 0,
    FTK_LVDS_DPA_RESTRICTION_MIDDLE_PLL = 1,
    FTK_LVDS_DPA_RESTRICTION_OUTER_PLL_SOFT_CDR = 2,
    FTK_LVDS_DPA_RESTRICTION_MIDDLE_PLL_SOFT_CDR = 3,
    FTK_LVDS_DPA_RESTRICTION_TYPE_COUNT = 4,
};

// Where a PLL group location stands: itself, or for one of the clock module's
// coordinate-less groups its first fractional PLL, which gives the column, the half and
// the block index of the group.
FPP_LOCATION* ftk_lvds_pll_group_site(FPP_LOCATION* pll_loc);

class FTK_MODULE_LVDS : public FTK_MODULE {
public:
    MEM_CLASS_NEW_DELETE(FTK_MODULE_LVDS)

    FTK_MODULE_LVDS();
    ~FTK_MODULE_LVDS() override;
    FTK_MODULE_LVDS(const FTK_MODULE_LVDS&) = delete;
    FTK_MODULE_LVDS& operator=(const FTK_MODULE_LVDS&) = delete;

    const std::string& name() const override;

    // Always true.
    bool create_device() override;
    // The channel, quadrant and PLL DPA output cells, then their links; false when a DPA
    // receiver of the engineering-sample rule has no rate.
    bool create_design() override;

    // The LVDS block kinds; the leading 0 is none, and so lets atoms without a device
    // element pass the any-kind test.
    static constexpr DEV_ELEMENT_ENUM s_lvds_dev_elements[] = {
        DEV_ELEMENT_INVALID,         DEV_ELEMENT_LVDS_RX,        DEV_ELEMENT_LVDS_TX,
        DEV_ELEMENT_PLL_LVDS_OUTPUT, DEV_ELEMENT_PLL_DPA_OUTPUT, DEV_ELEMENT_FRACTIONAL_PLL,
        DEV_ELEMENT_PLL_OUTPUT_COUNTER,
    };
    // With DEV_ELEMENT_INVALID, any kind of `s_lvds_dev_elements`.
    bool is_lvds_atom(CDB_ATOM_NODE* atom, DEV_ELEMENT_ENUM kind) const;

    // Shared helpers of the device model.
    // The location type of a device block, named after its element.
    FPP_SYMBOL get_fpp_symbol(int gid);
    // Null when no quadrant location lies there.
    FPP_LOCATION* get_lvds_quad_location_by_coord(int x, int y, int z);
    unsigned find_next_rgid_from_rgid_single_fanout(unsigned rgid);
    // 0 left quarter, 1 middle, 2 right quarter of the device width, 3 no location.
    int get_pll_location_type(FPP_LOCATION* loc);
    // The half boundary is the height of the device of the first call, for the process.
    bool is_top_side_location(FPP_LOCATION* loc);
    bool does_rr_fanout_exists(const FPP_RR_NODE* from, const FPP_RR_NODE* to);

    // The receiver and transmitter locations, their port nodes and I/O clusters, and the
    // receivers' forwarded clocks to their periphery clock buffers.
    void create_lvds_rx_tx_locations();
    void connect_lvds_rx_and_pclk_mux(unsigned rx_gid);
    // Each receiver under the differential-input clusters of the input buffer reaching it.
    void connect_rx_buffers_to_lvds_rx();

    // The quadrants of the LVDS clock trees that PLL LVDS outputs reach, and with the
    // engineering-sample rule the PLLs' block indexes.
    void create_pll_lvds_output_and_quad_locations();
    // The third argument is unused.
    void create_connection_from_pll_out_to_lvds_quadrant(FPP_LOCATION* pll_lvds_location, unsigned tree_rgid, int);
    void create_connection_from_quad_to_lvds(FPP_LOCATION* quad, unsigned tree_rgid);
    void create_compensation_feedback_connection_from_quad_to_fpll(FPP_LOCATION* pll_lvds_location,
                                                                   FPP_LOCATION* quad);
    // The reference-clock clusters' buffer outputs to the quadrants their buffers reach.
    void create_connection_from_external_clk_to_lvds_quadrant();
    void create_connection_from_clkibuf_to_lvds_quad(FPP_LOCATION* ibuf_location, unsigned tree_rgid);

    // One output rotator per PLL group of two fractional PLLs over its "LVDSCLK" nodes.
    void create_port_rotators();

    // The "PH_OUT" nodes of the PLL DPA outputs and the DPA trees they drive.
    void create_pll_dpa_output_locations();
    // Nothing when the element already has a node: its tree is built.
    void create_dpa_tree(unsigned dpa_output_gid, unsigned dpa_re_gid);
    void connect_to_lvds_rxs(FPP_RR_NODE* from, FPP_RR_NODE* to, unsigned rx_gid);

    // The design stage's cells; false when a DPA receiver's rate cannot be read on an
    // engineering sample.
    bool create_leaf_cells_from_netlist();
    void collect_lvds_sourcing_info(int atom_id, CDB_ATOM_NODE* atom);
    bool create_lvds_tx_or_rx_cell(int atom_id, CDB_ATOM_NODE* atom);
    void create_lvds_quad_cell(int atom_id, CDB_ATOM_NODE* atom);
    void create_pll_dpa_out_cell(int atom_id, CDB_ATOM_NODE* atom);
    void create_non_pll_lvds_quad_cells();
    // The cell type of an atom's element.
    FPP_SYMBOL get_fpp_symbol(DEV_ELEMENT_ENUM element);
    // The one cell of the name, or null.
    FPP_CELL* get_cell_by_name(const std::string& name);

    // The design stage's links and the channels' I/O clusters.
    void link_channel_cells();
    void link_pll_lvds_output(int atom_id, CDB_ATOM_NODE* atom);
    void link_tx_cell(int atom_id, CDB_ATOM_NODE* atom);
    void link_rx_cell(int atom_id, CDB_ATOM_NODE* atom);
    bool is_lvds_atom_using_loopback(const CDB_ATOM_NODE* atom) const;
    CDB_ATOM_NODE* get_associated_loopback_lvds_atom(CDB_ATOM_NODE* atom) const;

    // Part trait 13 of the device's part.
    bool is_part_engineering_sample();

    // The engineering-sample rule: rows a PLL may drive DPA receivers over, by rate.
    // A later call adds nothing to the tables.
    void set_dpa_channels_restrictions();
    // The location is unused.
    int get_rows_from_restriction_type(FPP_LOCATION* pll_loc, BIG_TIME rate, FTK_LVDS_DPA_RESTRICTION_TYPE type);
    int get_rows_allowed(FPP_LOCATION* pll_loc, BIG_TIME rate, bool soft_cdr);
    bool same_side_locations(FPP_LOCATION* a, FPP_LOCATION* b);
    // INT_MAX across halves.
    int get_actual_rows(FPP_LOCATION* pll_loc, FPP_LOCATION* rx_loc);
    // PLL groups and DPA receivers' I/O clusters by the rule; every other cell true.
    bool can_likely_place(FPP_CELL* cell, FPP_LOCATION* loc, int* cost, MSG_POST** message) override;

    // Every rotator's check, all of them run; true when all pass.
    bool pre_placement_legality_checks() override;
    // The output rotators' routing, when ports rotate at all.
    bool modify_placement() override;
    // Stops at the first rotator that fails.
    bool rotate_cell_ports();
    // The pads of every channel's I/O cluster default to LVDS; always true.
    bool auto_promote_io_std() override;
    // Asked only for the PLL groups and I/O clusters handed to this module, which are
    // all interchangeable.
    int get_equivalence_class(FPP_CELL* cell) const override;
    std::string user_cell_description(const FPP_CELL* cell) override;
    bool user_type_description(FPP_SYMBOL type, std::string& text) override;
    using FTK_MODULE::user_error_link;
    // The clock-tree links the module can explain; null for any other.
    MSG_POST* user_error_link(FPP_CELL* cell, FPP_LINK link, int code, bool* handled) override;

    // The debug placement grid; callers test the module debug flag first.
    void grid_clear();
    void grid_add_xy(unsigned x, unsigned y, char mark);
    void grid_add(unsigned gid, char mark);
    void grid_dump(const char* title);

protected:
    template <typename T>
    using FTK_LVDS_VECTOR = std::vector<T, MEM_STL_ALLOCATOR<T>>;
    template <typename K, typename V>
    using FTK_LVDS_MAP = std::map<K, V, std::less<K>, MEM_STL_ALLOCATOR<std::pair<const K, V>>>;
    using FTK_LVDS_GRID_CELL = std::basic_string<char, std::char_traits<char>, MEM_STL_ALLOCATOR<char>>;
    using FTK_LVDS_GRID_ROW = FTK_LVDS_VECTOR<FTK_LVDS_GRID_CELL>;
    using FTK_LVDS_ROWS_BY_RATE = FTK_LVDS_MAP<BIG_TIME, int>;
    // Keyed by the cells themselves: only ever searched, never walked, and a key of a
    // deleted design is never dereferenced.
    using FTK_LVDS_CELL_RATE_MAP = FTK_LVDS_MAP<FPP_CELL*, BIG_TIME>;
    using FTK_LVDS_CELL_MULTIMAP = std::multimap<FPP_CELL*, FPP_CELL*, std::less<FPP_CELL*>,
                                                 MEM_STL_ALLOCATOR<std::pair<FPP_CELL* const, FPP_CELL*>>>;

    FPP_LINK* link_cells(FPP_CELL* src, const char* src_port, FPP_CELL* dst, const char* dst_port);
    // The channel joins its buffer's cluster with a requirement for its block.
    void adopt_channel(FPP_CELL* io_cluster_cell, FPP_CELL* channel_cell);
    FPP_CELL* create_lvds_quadrant_cell(const std::string& name);

    // The '*' of every LVDS atom with a location.
    void mark_lvds_atoms();
    // -1 when the edge has no receiver to index by.
    int pll_block_id(int x, int pll_class, bool top) const;
    void assign_pll_block_ids();
    // The rotators of an earlier device build hold nodes that are gone.
    void delete_port_rotators();

    FTK_LVDS_VECTOR<FTK_LVDS_GRID_ROW> m_debug_grid;
    // The walks' depth limits, read at the first device build of the compile (0 before),
    // so that a value refused is told once.
    int m_rx_tx_locations_depth = 0;
    int m_rx_buffers_depth = 0;
    int m_lvds_tx_count;
    int m_lvds_obuf_count;
    bool m_insert_rr_nodes_before_quad;
    bool m_pll_output_drives_two_clk_trees;
    bool m_rotate_ports;
    bool m_es_dpa_restriction;
    FTK_LVDS_VECTOR<FTK_PORT_ROTATION_UTIL*> m_output_rotators;
    FTK_LVDS_VECTOR<FTK_PORT_ROTATION_UTIL*> m_all_rotators;
    FTK_LVDS_VECTOR<FPP_LOCATION*> m_lvds_quad_locations;
    FTK_LVDS_MAP<int, bool> m_lvds_clock_sources;
    FTK_LVDS_CELL_RATE_MAP m_rx_data_rates;
    FTK_LVDS_CELL_MULTIMAP m_pll_group_rx_cells;
    // Receivers by position key (x << 12 | y & 4095), PLLs by x: block index.
    FTK_LVDS_MAP<int, int> m_top_rx_block_ids;
    FTK_LVDS_MAP<int, int> m_bottom_rx_block_ids;
    FTK_LVDS_MAP<int, int> m_bottom_pll_block_ids;
    FTK_LVDS_MAP<int, int> m_top_pll_block_ids;
    FTK_LVDS_VECTOR<int> m_top_rx_block_id_list;
    FTK_LVDS_VECTOR<int> m_bottom_rx_block_id_list;
    FTK_LVDS_ROWS_BY_RATE m_dpa_rows_by_rate[FTK_LVDS_DPA_RESTRICTION_TYPE_COUNT];
    FTK_LVDS_VECTOR<FTK_LVDS_ROWS_BY_RATE*> m_dpa_row_tables;
    FPP_SYMBOL m_io_cluster_symbol;
    FPP_SYMBOL m_oport_bufferout_symbol;
};

// The LVDS module of the family: Torvik's, or the Dralen or Mirtel twin.
FPP_MODULE* ftk_create_lvds_module(DEV_FAMILY_ENUM family);
