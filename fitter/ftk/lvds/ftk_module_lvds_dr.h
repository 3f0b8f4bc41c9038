// The LVDS module of the Dralen family, and the implementation it shares with its
// Mirtel twin: construction, vocabulary, port symbols and the order of the stages.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/fpp/ftk_module.h"
#include "host/cdb/cdb_lvds_enums.h"
#include "host/cdb/cga_interface.h"
#include "host/fpp/fpp_order.h"
#include "host/mem/mem.h"

class FPP_LOCATION;
class FPP_RAND;
class MSG_POST;
class FPP_RR_NODE;
class FTK_MODULE_LVDS_DR;
class FTK_MODULE_LVDS_MT;
class FTK_PORT_ROTATION_UTIL;

// Fills the symbol members of either twin, in one interning order.
struct FTK_LVDS_DR_MT_VOCABULARY {
    struct ROW;
    static void intern(FTK_MODULE_LVDS_DR* module);
    static void intern(FTK_MODULE_LVDS_MT* module);

private:
    template <typename MODULE>
    static void intern(MODULE* module, FPP_SYMBOL MODULE::* ROW::* column);
};

// A stage's netlist-dump switch and counter, for the process and one class; the switch is
// read once per process on purpose: every compile of the process keeps it.
struct FTK_LVDS_DUMP_STATE {
    bool read = false;
    bool on = false;
    int count = 0;
};

// An integer setting read on its first use in the process, on purpose: every compile of
// the process keeps it.
struct FTK_LVDS_INT_SETTING_STATE {
    bool read = false;
    int value = 0;
};

// The inputs a PLL LVDS output's port is routed to.
struct FTK_LVDS_CLOCK_DESTINATIONS {
    DEV_ELEMENT_ENUM element;
    int ports[2];
    int count;
};

// What tells the twins apart in the shared stages.
struct FTK_LVDS_DR_MT_FAMILY {
    const char* class_name;
    const char* prefix;
    const char* create_device_title;
    const char* create_design_title;
    const char* pre_placement_title;
    const char* post_process_title;
    FTK_LVDS_DUMP_STATE* design_dumps;
    FTK_LVDS_DUMP_STATE* post_process_dumps;
    // Only the Dralen module models the SERDES DPA blocks.
    bool has_dpa_locations;
    FTK_LVDS_INT_SETTING_STATE* pll_lvds_output_hops;
    int pll_lvds_output_hops_default;
    FTK_LVDS_CLOCK_DESTINATIONS lvdsclk_destinations;
    FTK_LVDS_CLOCK_DESTINATIONS loaden_destinations;
    const char* leaf_cells_title;
    // The checks of a DPA's receiver and transmitter cluster cells.
    const char* rx_io_cluster_text;
    const char* tx_io_cluster_text;
    // Whether a DPA's transmitter fast clock leads to its PLL group.
    bool pll_through_tx_fclk;
    // The clock-pair error of a PLL LVDS output: whether it also explains a link into an
    // LVDS quadrant, and whether it names the destination's type instead of the tree.
    bool clock_pairs_to_quadrant;
    bool clock_pairs_name_destination;
    // Whether two DPA atoms on one block that cannot be merged are the user's error, or
    // are left as they are.
    bool report_unmergeable_dpa_atoms;
};

// One walk of the die's routing from a block's output port to an input port of blocks
// of one kind, with the rule for how many it may reach and the texts of its checks.
struct FTK_LVDS_BLOCK_WALK {
    enum COUNT { EXACTLY_ONE, AT_MOST_ONE, AT_LEAST_ONE };
    int output_port;
    DEV_ELEMENT_ENUM re_type;
    int max_hops;
    DEV_ELEMENT_ENUM target_element;
    int input_port;
    COUNT count;
    const char* start_re_text;
    const char* count_text;
    const char* found_re_text;
    const char* block_text;
    // Null: the blocks are not looked up as locations.
    const char* location_text;
};

// The edge band of a PLL's row or column: 0 bottom or left, 1 top or right, 2 between.
// Each reads the device's size on its first call of the process.
int get_vert_edge_enum_pll(int y);
int get_vert_edge_enum_pll_mt(int y);
int get_horiz_edge_enum_pll(int x);
int get_horiz_edge_enum_pll_mt(int x);

class FTK_MODULE_LVDS_DR_MT_IMPL : public FTK_MODULE {
public:
    ~FTK_MODULE_LVDS_DR_MT_IMPL() override;
    FTK_MODULE_LVDS_DR_MT_IMPL(const FTK_MODULE_LVDS_DR_MT_IMPL&) = delete;
    FTK_MODULE_LVDS_DR_MT_IMPL& operator=(const FTK_MODULE_LVDS_DR_MT_IMPL&) = delete;

    // The three stages always answer true.
    bool create_device() override;
    bool create_design() override;
    bool pre_placement_legality_checks() override;
    bool modify_placement() override;
    // False when two DPAs placed on one block cannot share it (error 180005).
    bool post_process_legal_placement() override;
    // Always true: a pin keeps whatever the change collector decides.
    bool auto_promote_io_std() override;

    std::pair<FPP_SYMBOL, FPP_SYMBOL> iport_enum_to_symbol(FPP_SYMBOL atom_type, DB_INPUT_PORT_TYPE port_type,
                                                           unsigned short index) const override;
    // The index does not matter.
    std::pair<FPP_SYMBOL, FPP_SYMBOL> oport_enum_to_symbol(FPP_SYMBOL atom_type, DB_OUTPUT_PORT_TYPE port_type,
                                                           unsigned short index) const override;

    virtual bool setup_placement_callbacks();
    // Appends, with repeats, the PLL groups of the cells on the DPA's clock inputs.
    void get_pll_cell_from_dpa_cell(FPP_CELL* dpa_cell, std::vector<FPP_CELL*>& pll_cells);

    int get_equivalence_class(FPP_CELL* cell) const override;
    // The list is not consulted.
    FPP_CELL* next_cell_to_place(FPP_CELL* cell, const std::vector<FPP_CELL*>& cells) override;
    bool user_type_description(FPP_SYMBOL type, std::string& text) override;
    std::string user_cell_description(const FPP_CELL* cell) override;
    using FTK_MODULE::user_error_link;
    // The code and the flag are not used.
    MSG_POST* user_error_link(FPP_CELL* cell, FPP_LINK link, int code, bool* handled) override;

    // The symbol named after the host's debug name of the kind, or of the block's kind.
    FPP_SYMBOL get_fpp_symbol(DEV_ELEMENT_ENUM dev_element) const;
    FPP_SYMBOL get_fpp_symbol(int gid) const;

    // The kinds of the atoms both twins count as LVDS atoms; the leading 0 lets atoms
    // without a device element pass the any-kind test.
    static constexpr DEV_ELEMENT_ENUM s_dr_lvds_dev_elements[] = {
        DEV_ELEMENT_INVALID,         DEV_ELEMENT_SERDES_DPA,     DEV_ELEMENT_IR_FIFO_USERDES,
        DEV_ELEMENT_PLL_LVDS_OUTPUT, DEV_ELEMENT_PLL_DPA_OUTPUT, DEV_ELEMENT_FRACTIONAL_PLL,
        DEV_ELEMENT_PLL_OUTPUT_COUNTER,
    };

    // With DEV_ELEMENT_INVALID, any kind of `s_dr_lvds_dev_elements`.
    bool is_lvds_atom(CDB_ATOM_NODE* atom, DEV_ELEMENT_ENUM kind) const;
    // The query mode `s_any_userdes_fifo_mode` asks for any of the three USERDES modes.
    static constexpr CDB_A_RB_FIFO_MODE_ENUM s_any_userdes_fifo_mode = static_cast<CDB_A_RB_FIFO_MODE_ENUM>(5);
    bool is_fifo_userdes_mode(CDB_ATOM_NODE* atom, CDB_A_RB_FIFO_MODE_ENUM mode) const;
    FPP_CELL* get_rx_io_cluster_from_bslip_fifo(CDB_ATOM_NODE* fifo_atom);
    FPP_CELL* get_tx_io_cluster_from_serializer_fifo(CDB_ATOM_NODE* fifo_atom);

    void add_cell_port_rotator(FTK_PORT_ROTATION_UTIL* rotator);
    bool rotate_cell_ports();

protected:
    template <typename T>
    using FTK_LVDS_VECTOR = std::vector<T, MEM_STL_ALLOCATOR<T>>;
    using FTK_LVDS_LOCATION_MAP =
        std::map<FPP_LOCATION*, FPP_LOCATION*, FPP_LESS_PTR_BY_ID<FPP_LOCATION>,
                 MEM_STL_ALLOCATOR<std::pair<FPP_LOCATION* const, FPP_LOCATION*>>>;

    explicit FTK_MODULE_LVDS_DR_MT_IMPL(const FTK_LVDS_DR_MT_FAMILY& family);

    // The port pair of a table row; an atom type other than the carrier's is reported.
    std::pair<FPP_SYMBOL, FPP_SYMBOL> port_row_pair(const FPP_SYMBOL& atom_type, FPP_SYMBOL carrier,
                                                    const char* condition, FPP_SYMBOL port) const;
    // From "fpp_randomize" and the project's seed option; the last step of construction.
    void create_rand();
    // The netlist-dump switch, read on the stage's first call of the process.
    static bool dump_switch_on(FTK_LVDS_DUMP_STATE& state);

    // The steps of the stages. The Dralen-only ones do nothing for Mirtel.
    void create_lvds_locations();
    void create_lvds_clock_tree();
    void create_port_rotators(const FPP_SYMBOL& port);
    void delete_port_rotators();
    void create_leaf_cells_from_netlist();
    void create_fifo_cell(int atom_id, CDB_ATOM_NODE* atom);
    FPP_CELL* create_input_path_for_fifo(FPP_CELL* fifo_cell);
    void create_pll_lvds_output_cell(int atom_id, CDB_ATOM_NODE* atom);
    // The Dralen module's own cells; the Mirtel module makes none of them.
    virtual void clear_dpa_cells() {}
    virtual void create_dpa_cell(int, CDB_ATOM_NODE*) {}
    virtual void create_pll_dpa_output_cell(int, CDB_ATOM_NODE*) {}
    void link_channel_cells();
    // A FIFO atom's links: the Dralen module links transmitters, the Mirtel module all
    // three USERDES modes.
    virtual void link_fifo_cell(int atom_id, CDB_ATOM_NODE* atom) = 0;
    void link_dpa_cell(int atom_id, CDB_ATOM_NODE* atom);
    // The links through a DPA's quadrant cell of one fast clock; `io_cluster_cell` may be null.
    virtual void link_quadrant_cells(FPP_CELL*, FPP_CELL*, FPP_CELL*, const char*) {}
    void create_dpa_cell_loopback_link(CDB_ATOM_NODE* atom);
    // The I/O cluster cell of the cell of a FIFO or buffer atom a DPA reaches.
    FPP_CELL* dpa_io_cluster_cell(CDB_ATOM_NODE* atom, const char* io_cluster_text) const;
    // False once a pair could not be merged.
    bool merge_atoms_after_placement();
    // `dpa_cells`: the cells of one DPA location, the first two of which are merged. False,
    // with an error posted, for a pair that cannot share the block.
    bool merge_dpa_atoms(const std::vector<FPP_CELL*>& dpa_cells);
    bool are_dpa_atoms_mergeable(CDB_ATOM_NODE* src_atom, CDB_ATOM_NODE* dst_atom);
    void move_dpa_atom_input_ports_and_parameters(const std::vector<FPP_CELL*>& dpa_cells);
    void copy_parameter_from_src_to_dst_atom(CDB_ATOM_NODE* src_atom, CDB_ATOM_NODE* dst_atom,
                                             std::vector<CGA_BOOL_DATA_ENUM>& keys);
    void copy_parameter_from_src_to_dst_atom(CDB_ATOM_NODE* src_atom, CDB_ATOM_NODE* dst_atom,
                                             std::vector<CGA_INT_DATA_ENUM>& keys);
    void copy_parameter_from_src_to_dst_atom(CDB_ATOM_NODE* src_atom, CDB_ATOM_NODE* dst_atom);
    void move_dpa_atom_input_ports(CDB_ATOM_NODE* src_atom, CDB_ATOM_NODE* dst_atom);
    void fix_lvds_pseudo_diff_buffer_connection();
    void reconnect_lvds_pseudo_diff_buffer(CDB_ATOM_NODE* atom);
    void dump_netlist(const char* name, int number) const;
    // The location lists of the Dralen module, one file per list in the dump folder.
    void debug_dump_element(const char* stem, const FTK_LVDS_VECTOR<FPP_LOCATION*>& io_clusters) const;
    void debug_dump_element_common(const char* stem, const FTK_LVDS_VECTOR<FPP_LOCATION*>& locations) const;
    virtual void create_channel_links() {}
    virtual void create_dpa_device() {}
    virtual void add_lvds_pll_resources() {}
    using FTK_LVDS_PLL_CELL_SET = std::set<FPP_CELL*, FPP_LESS_PTR_BY_ID<FPP_CELL>, MEM_STL_ALLOCATOR<FPP_CELL*>>;
    virtual void add_lvds_pll_requirements(FTK_LVDS_PLL_CELL_SET&) {}
    // The text of an I/O-to-core or core-to-I/O routing-element cell.
    std::string shared_re_cell_description(const FPP_CELL* cell, bool core_to_io);
    virtual void create_shared_re_cells() {}
    virtual void create_lvds_quadrants() {}

    void create_lvds_rx_location();
    void add_rx_fifo_to_io_cluster(FPP_LOCATION* lvds_rx_io_loc);
    FPP_LOCATION* get_bonded_fifo_location(FPP_LOCATION* fifo_loc);
    // Null when the pad's input buffer drives no DPA.
    FPP_LOCATION* get_dpa_from_rx_pad(FPP_LOCATION* pad_loc);
    // Null when the FIFO drives no DPA.
    FPP_LOCATION* get_dpa_from_tx_fifo(FPP_LOCATION* fifo_loc);
    // The target blocks the walk reaches from `start`, each once, in the order found.
    std::vector<DEV_GLOBAL_ID> walk_to_blocks(DEV_GLOBAL_ID start, const FTK_LVDS_BLOCK_WALK& walk) const;
    // The locations of those blocks.
    std::vector<FPP_LOCATION*> walk_to_locations(DEV_GLOBAL_ID start, const FTK_LVDS_BLOCK_WALK& walk) const;
    // The location's node of the port, made when it has none: a port reached from several
    // sources keeps one node.
    static FPP_RR_NODE* port_node(FPP_LOCATION* location, const FPP_SYMBOL& port);

    const FTK_LVDS_DR_MT_FAMILY& m_family;

    bool m_enable_merging;
    FPP_RAND* m_rand;
    FTK_LVDS_VECTOR<FTK_PORT_ROTATION_UTIL*> m_cell_port_rotators;
    FTK_LVDS_VECTOR<FTK_PORT_ROTATION_UTIL*> m_port_rotators;
    FTK_LVDS_VECTOR<FPP_LOCATION*> m_dpa_locations;
    FTK_LVDS_VECTOR<FPP_LOCATION*> m_lvds_rx_io_locations;
    FTK_LVDS_VECTOR<FPP_LOCATION*> m_lvds_tx_io_locations;
    FTK_LVDS_VECTOR<FPP_LOCATION*> m_fifo_userdes_io_locations;
    bool m_test_mode;

    FPP_SYMBOL m_type_symbol;
    FPP_SYMBOL m_io_cluster_symbol;
    FPP_SYMBOL m_negative_pad_symbol;
    FPP_SYMBOL m_diff_io_in_symbol;
    FPP_SYMBOL m_diff_io_out_symbol;
    FPP_SYMBOL m_pseudo_diff_io_out_symbol;
    FPP_SYMBOL m_io_input_path_symbol;
    FPP_SYMBOL m_se_io_symbol;
    FPP_SYMBOL m_lvds_symbol;
    FPP_SYMBOL m_negative_fifo_symbol;
    FPP_SYMBOL m_ir_fifo_userdes_symbol;
    FPP_SYMBOL m_serdes_dpa_symbol;
    FPP_SYMBOL m_dpa_clock_tree_symbol;
    FPP_SYMBOL m_core_to_io_re_symbol;
    FPP_SYMBOL m_io_to_core_re_symbol;
    FPP_SYMBOL m_pll_lvds_output_symbol;
    FPP_SYMBOL m_pll_dpa_output_symbol;
    FPP_SYMBOL m_fractional_pll_symbol;
    FPP_SYMBOL m_fpll_group_symbol;
    FPP_SYMBOL m_f_pll_group_symbol;
    FPP_SYMBOL m_ffpll_group_symbol;
    FPP_SYMBOL m_divfwdclk_symbol;
    FPP_SYMBOL m_inclk_symbol;
    FPP_SYMBOL m_loopback_in_symbol;
    FPP_SYMBOL m_loopback_out_symbol;
    FPP_SYMBOL m_iport_dpa_clkin_0_symbol;
    FPP_SYMBOL m_iport_dpa_clkin_1_symbol;
    FPP_SYMBOL m_iport_bslipin_symbol;
    FPP_SYMBOL m_oport_bslipout_symbol;
    FPP_SYMBOL m_iport_dinfiforx_symbol;
    FPP_SYMBOL m_oport_txout_symbol;
    FPP_SYMBOL m_oport_ph_out_symbol;
    FPP_SYMBOL m_oport_dpa_ulvdsin_symbol;
    FPP_SYMBOL m_iport_dpa_ulvdsout_symbol;
    FPP_SYMBOL m_iport_rx_fclk_symbol;
    FPP_SYMBOL m_iport_tx_fclk_symbol;
    FPP_SYMBOL m_iport_rx_loaden_symbol;
    FPP_SYMBOL m_iport_tx_loaden_symbol;
    FPP_SYMBOL m_oport_lvdsclk_symbol;
    FPP_SYMBOL m_oport_loaden_symbol;
    FPP_SYMBOL m_negative_obuf_in_re_symbol;
    FPP_SYMBOL m_negative_ibuf_out_re_symbol;
    FPP_SYMBOL m_iport_dpa_txdata0_symbol;
    FPP_SYMBOL m_iport_dpa_txdata1_symbol;
    FPP_SYMBOL m_iport_dpa_txdata2_symbol;
    FPP_SYMBOL m_oport_io_re_out_symbol;
    FPP_SYMBOL m_oport_dpa_rxdata0_symbol;
    FPP_SYMBOL m_oport_dpa_rxdata1_symbol;
    FPP_SYMBOL m_oport_dpa_rxdata2_symbol;
    FPP_SYMBOL m_oport_dpa_rxdata3_symbol;
    FPP_SYMBOL m_iport_io_re_in_symbol;

private:
    friend struct FTK_LVDS_DR_MT_VOCABULARY;
};

class FTK_MODULE_LVDS_DR : public FTK_MODULE_LVDS_DR_MT_IMPL {
public:
    MEM_CLASS_NEW_DELETE(FTK_MODULE_LVDS_DR)

    FTK_MODULE_LVDS_DR();
    ~FTK_MODULE_LVDS_DR() override;

    const std::string& name() const override;

    // The one cell of the name, or null.
    FPP_CELL* get_cell_by_name(const std::string& name);

    // Lists the candidates with the verbose setting; never reorders them.
    void sort_locations(FPP_CELL* cell, std::vector<FPP_LOCATION*>& locations) override;

    FPP_LOCATION* get_rx_fifo_from_dpa(FPP_LOCATION* dpa_loc);
    // Appends without emptying the list; a cluster once per FIFO it is reached through.
    void get_tx_io_cluster_from_dpa(FPP_LOCATION* dpa_loc, std::vector<FPP_LOCATION*>* io_locs);

protected:
    void create_lvds_rx_links();
    void create_lvds_rx_dpa_links(FPP_LOCATION* dpa_loc);
    void create_lvds_tx_links();
    void create_lvds_tx_dpa_links(FPP_LOCATION* io_loc);
    void create_channel_links() override;
    void create_dpa_device() override;
    void add_lvds_pll_resources() override;
    void add_lvds_pll_requirements(FTK_LVDS_PLL_CELL_SET& pll_cells) override;
    void create_shared_re_cells() override;
    void create_lvds_quadrants() override;
    void clear_dpa_cells() override;
    void create_dpa_cell(int atom_id, CDB_ATOM_NODE* atom) override;
    void create_pll_dpa_output_cell(int atom_id, CDB_ATOM_NODE* atom) override;
    void link_fifo_cell(int atom_id, CDB_ATOM_NODE* atom) override;
    void link_tx_cell(int atom_id, CDB_ATOM_NODE* atom);
    void link_quadrant_cells(FPP_CELL* pll_cell, FPP_CELL* dpa_cell, FPP_CELL* io_cluster_cell,
                             const char* suffix) override;
    void create_lvds_quadrant(std::vector<unsigned>* re_gids);
    void create_pll_dpa_output_locations();
    // Appends to `dpa_gids` the DPA blocks the tree joins, in chain order.
    void create_dpa_tree(unsigned pll_dpa_output_gid, unsigned start_re_gid, std::vector<unsigned>* dpa_gids);
    void connect_dpa_tree_to_serdes_dpa(FPP_RR_NODE* previous, FPP_RR_NODE* current, unsigned dpa_gid);
    void create_dpa_links();
    void connect_dpa_to_pclk_mux(FPP_LOCATION* dpa_location);
    // `dpa_gids`: the tree's start element, then its DPA blocks.
    void debug_dump_dpa_clock_tree(unsigned pll_dpa_output_gid, int block_index, std::vector<unsigned>* dpa_gids,
                                   bool first_call);
    // Null when no quadrant of the list stands there.
    FPP_LOCATION* get_lvds_quad_location_by_coord(int x, int y, int z);
    void create_special_dpa_io_shared_re_locations();
    void create_dpa_shared_core_to_io_re_locations();
    void create_dpa_shared_io_to_core_re_locations();
    void create_core_to_io_re_loc(FPP_LOCATION* io_loc);
    void create_io_to_core_re_loc(FPP_LOCATION* io_loc);
    unsigned int get_iport_re_gid_from_block_gid(unsigned int block_gid, DB_INPUT_PORT_TYPE port) const;
    unsigned int find_next_rgid_from_rgid_single_fanin(unsigned int rgid);
    // The single-ended clusters with a child of `buffer`, one RE location each.
    void scan_se_io_clusters_for_re_locations(DEV_ELEMENT_ENUM buffer, bool core_to_io);
    // The RE location of a single-ended cluster, its coordinates given; named by `type`.
    void add_se_io_re_location(FPP_LOCATION* io_loc, const FPP_SYMBOL& type, const FPP_SYMBOL& negative_resource,
                               int x, int y, int z);
    // The one pad of a single-ended cluster.
    FPP_LOCATION* se_io_pad(FPP_LOCATION* io_loc) const;
    // The RE location of the positive pad of differential cluster `diff_loc`, null when the
    // optional lookup misses; `pos_pad` gets the positive pad.
    FPP_LOCATION* positive_side_re(FPP_LOCATION* diff_loc, bool required, FPP_LOCATION** pos_pad) const;
    // A new DPA node of `dpa_port`, joined with the RE location's one node of `re_port`.
    static void link_re_with_dpa(FPP_LOCATION* re_loc, const FPP_SYMBOL& re_port, FPP_LOCATION* dpa_loc,
                                 const FPP_SYMBOL& dpa_port, bool re_is_source);
    FPP_LOCATION* tx_fifo_dpa(FPP_LOCATION* diff_loc);
    void create_special_io_dpa_shared_re_cells();
    void create_io_re_cell_for_output_io(CDB_ATOM_NODE* atom);
    void create_io_re_cell_for_input_io(CDB_ATOM_NODE* atom);
    void create_io_re_cell_for_dpa(CDB_ATOM_NODE* atom);
    // The RE cells of the pads of the atom's cluster, once per cluster and `type`.
    void create_io_re_cells_in_cluster(CDB_ATOM_NODE* atom, const FPP_SYMBOL& type,
                                       const FPP_SYMBOL& negative_requirement, bool lvds_test);
    // The first connected index of the port below its width; -1 when none, or after
    // reporting a width of 0.
    static int first_connected_input_index(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
    static int first_connected_output_index(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);
    // A DPA's RE cell named "<dpa><separator><type>_<suffix>" and its link.
    void create_dpa_re_cell(FPP_CELL* dpa_cell, CDB_ATOM_NODE* atom, const FPP_SYMBOL& type, const char* separator,
                            int suffix, const FPP_SYMBOL& dpa_port);

    bool m_has_dpa_cells;
    FTK_LVDS_VECTOR<FPP_LOCATION*> m_lvds_quadrant_locations;
    FTK_LVDS_LOCATION_MAP m_se_io_cluster_to_io_re_loc_map;
    bool m_enable_shared_re_handler;
    bool m_create_lvds_quadrant;
    bool m_verbose_debug;

    FPP_SYMBOL m_programming_pad_symbol;
    FPP_SYMBOL m_jtag_pad_symbol;
    FPP_SYMBOL m_lvds_quadrant_symbol;
    FPP_SYMBOL m_lvds_quad_inclk_symbol;
    FPP_SYMBOL m_lvds_quad_fclk_symbol;
    FPP_SYMBOL m_lvds_fclk_symbol;
    FPP_SYMBOL m_lvds_high_speed_pll_symbol;
    FPP_SYMBOL m_pll_output_counter_symbol;

private:
    friend struct FTK_LVDS_DR_MT_VOCABULARY;
};
