// The periphery module of external-memory interfaces: DLLs, leveling delay chains, DQS
// logic blocks, DQ groups, clock phase selects, address/command groups and the hard
// memory controller and PHY.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "fitter/ftk/fpp/ftk_hop_budget.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/io/ftk_io_bank_util.h"
#include "fitter/ftk/mint/ftk_module_mint_arch.h"
#include "fitter/ftk/mint/ftk_module_mint_impl.h"
#include "fitter/ftk/mint/ftk_module_mint_memint_op_group.h"
#include "host/fpp/fpp_order.h"

class FIOMGR_IO_MANAGER;
class FITCC_MSGR;
class FPP_RAND;
class FTK_LEVELING_MUX_MGR;
class FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR;
class FTK_MODULE_MINT_ADD_CMD_MGR;
class DQ_GROUPING_UTILITY;

class FTK_MODULE_MINT : public FTK_MODULE {
public:
    MEM_CLASS_NEW_DELETE(FTK_MODULE_MINT)

    static constexpr unsigned HPHY_RDATA_VALID_WIDTH = 5;

    template <class T>
    using FTK_VECTOR = std::vector<T, MEM_STL_ALLOCATOR<T>>;
    template <class K, class V, class LESS = std::less<K>>
    using FTK_MAP = std::map<K, V, LESS, MEM_STL_ALLOCATOR<std::pair<const K, V>>>;
    template <class K, class V, class LESS = std::less<K>>
    using FTK_MULTIMAP = std::multimap<K, V, LESS, MEM_STL_ALLOCATOR<std::pair<const K, V>>>;
    template <class K, class V>
    using FTK_HASH_MAP = std::unordered_map<K, V, std::hash<K>, std::equal_to<K>, MEM_STL_ALLOCATOR<std::pair<const K, V>>>;
    using FTK_DUP_GROUP_MAP = FTK_MAP<unsigned, FTK_DUP_ATOM_GROUP*>;

    FTK_MODULE_MINT();
    ~FTK_MODULE_MINT() override;

    // The device model of every memory-interface block of the die; always true. Runs
    // after the I/O and clock modules' device stages, whose I/O clusters, PLL groups and
    // fake clock-driver group it hooks up to.
    bool create_device() override;
    bool cleanup_device() override;
    const std::string& name() const override;
    bool user_type_description(FPP_SYMBOL type, std::string& text) override;

    void get_cell_type_symbols_from_dev_element(DEV_ELEMENT_ENUM element, std::vector<FPP_SYMBOL>& symbols) override;
    // The one type of the element's locations; FPP_NULL when the module has none.
    FPP_SYMBOL dev_element_to_symbol(DEV_ELEMENT_ENUM element);
    FPP_SYMBOL get_atom_symbol(CDB_ATOM_NODE* atom) const override;
    std::pair<FPP_SYMBOL, FPP_SYMBOL> iport_enum_to_symbol(FPP_SYMBOL atom_type, DB_INPUT_PORT_TYPE port,
                                                           unsigned short index) const override;
    std::pair<FPP_SYMBOL, FPP_SYMBOL> oport_enum_to_symbol(FPP_SYMBOL atom_type, DB_OUTPUT_PORT_TYPE port,
                                                           unsigned short index) const override;

    // Pad predicates and lookups; a property the device lacks reads false or -1.
    bool is_pad_bonded(const DEV_PAD* pad) const;
    bool is_pad_dqs(const DEV_PAD* pad) const;
    bool is_pad_dqs_b(const DEV_PAD* pad) const;
    int get_gid_of_pad(const DEV_PAD* pad) const;
    int get_io_bank_id_of_pad(const DEV_PAD* pad) const;
    int get_dqs_b_pad_id_for_dqs_pad(const DEV_PAD* dqs_pad) const;
    bool is_pad_dqs_dq_usable(const DEV_PAD* pad) const;
    bool is_dq_pad_cq_b_in_mode(const DEV_PAD* dq_pad, FTK_DQS_MODE mode) const;
    // The DQS pad of the pad's group in the mode, -1 outside every group; the flag is set
    // when the x16/x18 group is found only through the pin's alternative DQS pad.
    int get_dqs_pad_id_for_io(const DEV_PAD* dq_pad, FTK_DQS_MODE mode, bool* via_alternative = nullptr) const;
    int get_pad_id_from_fpp_location(FPP_LOCATION* io_loc) const;
    int get_dqs_pad_id_for_dqslb(DEV_GLOBAL_ID dqslb_gid) const;
    int get_dqs_pad_id_for_dqslb(FPP_LOCATION* dqslb_loc) const;
    int get_io_bank_id_of_dqslb_loc(FPP_LOCATION* dqslb_loc) const;
    void get_pads_for_dqslb(DEV_GLOBAL_ID dqslb_gid, std::vector<DEV_PAD*>& pads) const;
    // The DQS pad of the cluster's primitive-mode group; -1 for a cluster without pads.
    int get_x4_dqs_pad_id_for_io(FPP_LOCATION* io_cluster_loc) const;
    FPP_LOCATION* get_primitive_dqslb_location(FPP_LOCATION* io_cluster_loc) const;

    // Self-checks of the device data: every problem goes to the debug channel, then one
    // internal error names how many there were and the first.
    void assert_dqs_pad_data() const;
    void assert_io_config_data() const;
    // `related` maps DQS pad ids to the DQS logic blocks related to one DQ group.
    void assert_related_dqs_pads_to_dqslb_correctly(
        FTK_DQS_MODE mode, unsigned int dqs_pad_id, FPP_LOCATION* group,
        const FTK_MAP<unsigned int, FPP_LOCATION*>& related) const;

    // I/O bank hub nodes.
    void create_bank_locations();
    FPP_RR_NODE* get_bank_rr_node(int bank_id, FPP_SYMBOL port);
    const DEV_INT_VECTOR& get_banks_driven_by_gid(unsigned gid) const;
    bool are_banks_driven_by_gid(unsigned gid) const;

    // DLLs and their clock routing from the PLL groups.
    void create_dll_locations();
    void create_dll_routing_to_plls();
    void get_fplls_from_ffpll_group_loc(FPP_LOCATION* ffpll_loc,
                                        std::set<FPP_LOCATION*, FPP_LESS_PTR_BY_ID<FPP_LOCATION>,
                                                 MEM_STL_ALLOCATOR<FPP_LOCATION*>>& fplls) const;
    FPP_LOCATION* get_other_half_ffpll_group(FPP_LOCATION* ffpll_loc) const;

    // Leveling delay chains.
    void create_ldc_locations();
    void add_summary_resources_to_ldcs();
    FPP_LOCATION* get_ldc_group_in_bank(int bank_id) const;
    FPP_LOCATION* get_ldc_group_for_dqslb(FPP_LOCATION* dqslb) const;

    // I/O clusters a block drives, found over the die's routing elements.
    void get_io_locations_driven_by_cps(unsigned int cps_gid, std::vector<FPP_LOCATION*>& io_locs) const;
    void get_io_locations_driven_by_io_config(unsigned int io_config_gid,
                                              std::vector<FPP_LOCATION*>& io_cluster_locs) const;

    // DQS logic blocks with their paths, I/O configuration blocks and DQS routing, the
    // control paths' resources and the top/bottom I/O clock routing to the memory blocks.
    void create_dqslb_locations();

    // DQ groups: mode lookups, the group-mode query and the parts of a group's building
    // that other stages reuse.
    FPP_SYMBOL get_dqs_cell_type_from_dqs_enum(FTK_DQS_MODE mode) const;
    const FPP_SYMBOL& get_dqs_symbol_by_mode(FTK_DQS_MODE mode) const;
    const FPP_SYMBOL& get_cqb_symbol_by_mode(FTK_DQS_MODE mode) const;
    // FTK_DQS_MODE_INVALID for a group without a group-size resource.
    FTK_DQS_MODE get_dqs_mode_of_dqsxn_group_loc(FPP_LOCATION* dqsxn_group_loc) const;
    int count_bonded_se_ios(const std::vector<FPP_LOCATION*>& locs) const;
    // `x4` and `xn` are the DQS signal nodes of the group's basic DQS logic block.
    void add_io_to_xn_location(FTK_DQS_MODE mode, FPP_LOCATION* dqxN_loc, FPP_LOCATION* io_cluster_loc,
                               FPP_RR_NODE* x4, FPP_RR_NODE* xn, FPP_RR_NODE* dqsbus_switch);
    void add_dq_group_shared_resources(FPP_LOCATION* dqxN_loc, const std::vector<FPP_LOCATION*>& dqs_clusters,
                                       const std::vector<FPP_LOCATION*>& cqb_clusters);

    // The hard memory controller and PHY, with the leveling-delay-chain clocks, I/O and
    // LFIFO routing of the PHY and the primitive DQ groups it drives.
    void create_hmcphy_locations();
    void create_hphy_routing_to_ldc(FPP_LOCATION* loc, DB_INPUT_PORT_TYPE port);
    void create_hphy_routing_to_io(FPP_LOCATION* hphy_loc, DB_OUTPUT_PORT_TYPE port, FPP_SYMBOL* port_symbols,
                                   unsigned int max_port_width);
    void create_hphy_routing_to_lfifo(FPP_LOCATION* hphy_loc);

    // I/O clusters, pads and DQS logic blocks, read from the design's cells and links, and
    // from the netlist where no link says it yet.
    // Appends the I/O clusters the block serves along the path; `io_cells` must be empty.
    void get_dq_dqs_ios_from_dqslb(FPP_CELL* dqslb_cell, FTK_PATH_TO_FOLLOW path, std::vector<FPP_CELL*>& io_cells);
    // The block a cell is inside, or that serves the I/O cluster it is inside; null for neither.
    FPP_CELL* get_nearest_dqslb_cell(FPP_CELL* cell);
    FPP_CELL* get_io_cell(FPP_CELL* cell);
    FPP_CELL* get_dqslb_cell(FPP_CELL* cell);
    // Whether the cluster's DATAOUT feeds a block's DQSIN (N_DQSIN for CQn).
    static bool is_io_cluster_dqs(const FPP_CELL* cell);
    bool is_io_cluster_cq_b(const FPP_CELL* cell) const;
    // Either output may be null; the negative pad is null for a single-pad cluster.
    void get_pad_cells_from_io_cluster(const FPP_CELL* io_cluster_cell, FPP_CELL** pos_pad_cell,
                                       FPP_CELL** neg_pad_cell) const;
    CDB_ATOM_NODE* get_dqs_pad_atom(const FPP_CELL* cell) const;
    // The positive pad of the cell's DQS cluster: the cell itself, else the first DQS
    // cluster of its DQ group.
    FPP_CELL* get_dqs_pad_cell(FPP_CELL* cell);
    FPP_CELL* get_dqs_config_for_io(FPP_CELL* io_cluster);
    CDB_ATOM_NODE* get_dqs_b_from_dqs(CDB_ATOM_NODE* dqs_pad_atom) const;
    // The I/O clusters at the far end of the block's links on `port` (DQSSIGS, DQSBUS or
    // N_DQSBUS); `io_cells` must be empty.
    void get_io_cells_driven_by_dqs_port(FPP_CELL* dqslb_cell, std::vector<FPP_CELL*>& io_cells,
                                         FPP_SYMBOL port) const;
    void get_io_cells_driven_by_dqssigs(FPP_CELL* dqslb_cell, std::vector<FPP_CELL*>& io_cells) const;

    // The library's list of atoms (FTK_ATOM_LIST), without its header.
    using FTK_MINT_ATOM_LIST = std::list<CDB_ATOM_NODE*, MEM_STL_ALLOCATOR<CDB_ATOM_NODE*>>;
    // Every cell of the module is made here; an atom's cell takes the atom off the
    // ledger of unclustered atoms.
    FPP_CELL* create_cell(FPP_SYMBOL type, CDB_ATOM_NODE* atom) override;
    FPP_CELL* create_cell(FPP_SYMBOL type, std::string name) override;
    // The cell whose payload is the atom; null for a null atom or one without a cell.
    FPP_CELL* get_cell_of_atom(const CDB_ATOM_NODE* atom) const;
    // Appends the fan-outs of the atom's output (bit 0) in fan-out order; an atom
    // without that output has none.
    static void get_oport_dests_if_any(FTK_MINT_ATOM_LIST& dests, CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);

    // DQS logic blocks, numbered by creation within the design, and the cells on their paths.
    FPP_CELL* create_new_dqslb_cell();
    FPP_CELL* create_new_delay_chain_cell(CDB_ATOM_NODE* delay_chain_atom, FPP_CELL* parent);
    // A clock phase select or I/O clock divider cell onto the block's leveling-mux path.
    void add_cell_to_leveling_mux_path(FPP_CELL* cell, FPP_CELL* dqslb);
    bool does_dqs_delay_chain_drive_ndqsbus(CDB_ATOM_NODE* dqs_delay_chain) const;
    bool is_dqslb_n_dqslb_delay_chain_path(FPP_CELL* dqslb) const;
    // Moves `iterm` back across one delay chain of a dynamic termination path; on
    // failure nothing is written. The two last outputs may be null.
    bool parse_dyn_oct_delay_chain(int delay_chain_number, CDB_ATOM_ITERM** iterm, CDB_ATOM_NODE** delay_chain,
                                   CDB_ATOM_NODE** dqs_config);
    // Depth first; a buffer reached along two paths is listed twice.
    void find_obufs_from_dynamic_oct_path_atom(CDB_ATOM_NODE* atom, FTK_MINT_ATOM_LIST& obufs, unsigned depth);
    FPP_CELL* get_nearest_dqslb_cell_for_dynamic_oct_path_atom(CDB_ATOM_NODE* atom);
    CDB_ATOM_NODE* find_core_tracking_sample_ff(CDB_ATOM_NODE* dqs_dc_atom) const;

    // Clock phase selects into DQS logic blocks; true only when a new block was made.
    bool cluster_cps_cell(FPP_CELL* cps_cell, bool allow_zero_phase_partner);
    FPP_CELL* find_dqslb_for_cps_by_dqsconfig(FPP_CELL* cps_cell) const;
    FPP_CELL* find_dqslb_for_cps_by_fanout(FPP_CELL* cps_cell);
    FPP_CELL* get_cps_partner_for_zero_phase(FPP_CELL* zero_phase_cps) const;
    void cluster_dqs_config_if_necessary(CDB_ATOM_NODE* dqs_config_atom, FPP_CELL* dqslb);
    // `n_dqslb` may be null.
    void get_related_dqslb_cells_from_dqs_config(CDB_ATOM_NODE* dqs_config_atom, FPP_CELL** dqslb,
                                                 FPP_CELL** n_dqslb);

    // The design stages. The host asks is_required when it builds the periphery device;
    // a module that answers false runs no stage.
    bool is_required() override;
    bool create_design() override;
    bool alter_design() override;
    bool cleanup_design() override;
    // After every constraint propagation and placement: the netlist rewritten to fit the
    // placement, then the post-placement checks; false when a rewrite or a check failed.
    bool post_process_legal_placement() override;
    // Records in the ledger of unclustered atoms every memory-interface atom that needs
    // a cell; the design scan also gives each new clock phase select its duplication
    // group, the probe leaves the ledger empty. True when the netlist holds a memory
    // interface, whether or not an atom was recorded.
    bool scan_netlist_for_mint_atoms(bool probe_only);
    void fixup_clk_phase_select_atoms();
    // The first cell-building step: DLL, DLL offset-control and leveling-delay-chain
    // cells with their links; the result of the clock-enable clustering.
    bool create_dll_and_ldc_cells();
    // One new DQS logic block per DQS enable control, VFIFO or postamble DDIO output
    // left, seeded in that order; true (every fault is an internal error).
    bool create_dqslb_postamble_sampling_path_cells();
    // A cell for every clock phase select, each put into a DQS logic block; true.
    bool create_dqslb_mux_paths_cells();
    // A delay-chain path per DQS delay chain with the bus and strobe links; false when an
    // I/O cluster is driven by two buses of one kind (error posted at once).
    bool create_dqslb_bus_path_cells();
    void link_dqslbs_with_dqssigs_internal(FPP_CELL* src_dqslb, FPP_CELL* dst_dqslb);
    // The read-FIFO control of each LFIFO (Dralen, Mirtel) or read enable (Torvik) in a
    // path cell under the block of the I/Os it serves, or a new block; true.
    bool create_dqslb_lfifo_path_cells();
    bool create_dqslb_fifo_control_cells();
    // Every I/O clock divider onto the leveling-mux path of the block of the I/Os it
    // clocks, or of a new block; true.
    bool create_io_clock_divider_cells();
    // True when a new block was made.
    bool cluster_io_clk_div_cell(FPP_CELL* io_clk_div_cell);
    FPP_CELL* find_dqslb_for_io_clk_divider_by_fanout(FPP_CELL* io_clk_div_cell);
    // The placed dividers of one DQ group, keyed so that the chain master comes first.
    // `group_clk_src_oterm` may be null.
    bool can_rewire_io_clk_dividers(const FTK_MAP<int, FPP_CELL*>& dividers, CDB_ATOM_OTERM** group_clk_src_oterm);
    // Netlist edits: only inside a periphery operation, which lends the atom-modification utility.
    void rewire_io_clkdiv_master(FPP_CELL* master, CDB_ATOM_OTERM* group_clk_src_oterm);
    void rewire_io_clkdiv_master_to_slave(FPP_CELL* master, FPP_CELL* slave);
    virtual bool setup_placement_callbacks();
    // After placement. The width and pad roles of a placed block's group; true (every
    // fault is an internal error).
    bool do_post_process_set_cga_dqs_bus_width(FPP_CELL& dqslb_cell);
    bool do_post_process_set_cga_dq_pad_info(FPP_CELL& dqslb_cell);
    // Copies of the control paths of the blocks placed at one location for the I/Os of
    // every other primitive block location they serve; `duplicated` is set by every
    // copy and never cleared. True (faults are internal errors).
    bool do_post_process_atom_dup_operations(std::vector<FPP_CELL*>& dqslb_cells, bool& duplicated);
    // Appends the I/O clusters the block drives: on DQSSIGS, else on the nDQS bus its
    // scan-chain configuration's delay chains reach.
    void get_ios_for_atom_dup_operations(FPP_CELL& dqslb_cell, std::vector<FPP_CELL*>& io_cells);
    using FTK_PRIMITIVE_DQSLB_TO_PIN_MMAP =
        FTK_MULTIMAP<FPP_LOCATION*, FPP_LOCATION*, FPP_LESS_PTR_BY_ID<FPP_LOCATION>>;
    // `mmap` must be empty.
    void sort_pins_into_primitive_dqslb_locations(const std::vector<FPP_LOCATION*>& io_locs,
                                                  FTK_PRIMITIVE_DQSLB_TO_PIN_MMAP& mmap) const;
    // The DQ group cells with their I/O clusters, blocks, mode and pad requirements and
    // clock links; false after a user error (posted) or a block left outside every group.
    bool create_dq_groups();
    // Posts the error for a block left outside every group, naming its atoms; false when
    // the block holds none.
    bool post_dqs_logic_without_group(FPP_CELL* dqslb);
    bool publish_groups_to_fpp(DQ_GROUPING_UTILITY& grouping);
    // The smallest supported mode the group's pad counts fit; FTK_DQS_MODE_INVALID when none.
    FTK_DQS_MODE get_dqs_mode_by_num_pads(FPP_CELL* dqsxn_group_cell, unsigned int* num_pads) const;
    void count_pads_in_xn_group(FPP_CELL* dqsxn_group_cell, unsigned int* num_dq_pads, unsigned int* num_dqs_ios,
                                unsigned int* num_diff_dqs_ios) const;
    // FTK_DQS_MODE_INVALID for a group without a group-size requirement.
    FTK_DQS_MODE get_dqs_mode_of_dqsxn_group_cell(FPP_CELL* dqsxn_group_cell) const;
    int get_min_dqs_mux_usage_for_xn_group(FTK_DQS_MODE dqs_mode) const;
    // The hard PHYs and controllers under their HMCPHY cells with the DQ groups the PHYs
    // drive, and the links of their clocks and I/O ports; false after a user error (posted
    // at once) for a PHY data bit driving a pin outside every DQ group.
    bool create_hmcphy_cells();
    void post_hphy_dq_pin_without_group(CDB_ATOM_NODE* hphy_atom, int bit, FPP_CELL* io_cluster);
    bool create_hphy_links_to_io(FPP_CELL* hphy_cell, DB_OUTPUT_PORT_TYPE port, FPP_SYMBOL* port_symbol,
                                 unsigned max_port_width);
    bool create_hphy_links_to_ldc(FPP_CELL* cell, DB_INPUT_PORT_TYPE port);
    // Clock enables to the clock inputs of the I/O and DQS configurations they drive.
    bool create_config_clock_links();
    // The control paths of output buffers driven by DDR hardware: one path cell under the
    // serving DQS logic block with a cell per atom of the path, and the block's DQSSIGS
    // link to the buffer's I/O cluster. False after a user error (posted at once) for an
    // I/O outside every DQ group; the walks go on with the other buffers.
    bool create_dqslb_dynamic_oct_ctrl_path_cells();
    bool create_dqslb_multi_rank_write_ctrl_path_cells();
    bool create_ctrl_path_cell(const FPP_SYMBOL& ctrl_path_symbol, CDB_ATOM_NODE* obuf_atom);
    // Dralen and Mirtel: a copy of every leveling delay chain feeding a group that may
    // span two sub-banks, made in the first design build and linked again from the saved
    // duplicate groups in every later one; true.
    bool duplicate_ldc_cells();
    // After placement, Dralen and Mirtel: a clock phase select of a group spanning two
    // sub-banks moves onto a chain of its kind placed in its own block's chain group; true.
    bool rewire_leveling_delay_chains();
    // The chains placed at one location become one atom; false when they are driven by
    // different DLLs (posted). `delete_unused` removes a placed chain that drives nothing.
    bool merge_ldc_atoms(const std::vector<FPP_CELL*>& ldc_cells, bool delete_unused);
    bool do_ldc_merge_check(const std::vector<FPP_CELL*>& ldc_cells) const;
    // PHY clock buffers sharing a location get the same driven clock inputs; false when
    // two of them are driven differently on one input.
    bool commonize_phy_clkbuf_fanins();
    // Hard-PHY parts: read-data-valid inputs tied to VCC fed by the LFIFO behind them; true.
    bool do_post_process_lfifo_bypass();
    // Rule violations of the interfaces' pin placement (debug lines only).
    int do_memif_pin_drc_checks();
    // Address/command clock phase selects placed at one location become one atom; true.
    bool do_post_process_add_cmd_merge_ops();
    // The I/O clock dividers of a placed group chained from the head of the physical chain; true.
    bool do_post_process_io_clk_divider_chaining(FPP_CELL& dq_group_cell);
    int get_io_clkdiv_loc_index(FPP_LOCATION* io_clk_div_loc);
    void setup_io_clkdiv_location_ordering(FTK_HASH_MAP<unsigned, int>& clkdiv_to_idx_hash);
    // Once every group pad is placed; false only after a posted early-silicon error.
    bool do_post_placement_drc_checks();
    int do_torvik_es_silicon_bug_drc_checks();

    // What the placer tells the user when a memory-interface cell cannot be placed.
    using FTK_MODULE::user_error_requirement;
    MSG_POST* user_error_requirement(FPP_CELL* cell, FPP_REQUIREMENT requirement, int code, bool* suppress) override;
    using FTK_MODULE::user_error_link;
    MSG_POST* user_error_link(FPP_CELL* cell, FPP_LINK link, int code, bool* suppress) override;
    std::string user_cell_description(const FPP_CELL* cell) override;
    void post_dq_group_exceeded_error_message(FPP_CELL* dqgroup_cell, FTK_DQS_MODE mode);
    // Null for a group without pads; the host's null message when the number is suppressed.
    MSG_POST* get_dq_group_membership_message(FPP_CELL* dqgroup_cell);
    void post_g3_es_silicon_bug_error_message(std::vector<FPP_CELL*>& illegal_pad_cells);
    void get_string_from_pad(const FPP_LOCATION& pad_location, DEV_DIE_INFO_STRING_DATA_ENUM which, std::string& value,
                             bool of_parent) const;
    void add_mint_optimization_group_requirements();
    // The chains and PLL groups a cell is related to through links (a DQ or
    // address/command group through its own or its chains' links, the PLL groups also
    // through the chains' clock-mux groups); the set must be empty.
    void get_related_leveling_delay_chain_cells(FPP_CELL* cell, FTK_MEMINT_CELL_SET& ldc_cells);
    void get_related_ffpll_group_cells(FPP_CELL* cell, FTK_MEMINT_CELL_SET& ffpll_cells);

    // Placer callbacks. A DLL goes only where it reaches every group it controls; the
    // chain checks keep free chain locations for a placed group's other chains; the
    // clock chain of an interface is placed from its PLL side.
    bool can_likely_place(FPP_CELL* cell, FPP_LOCATION* location, int* cost, MSG_POST** message) override;
    bool can_likely_place_dll(FPP_CELL* dll_cell, FPP_LOCATION* location, int* cost, MSG_POST** message);
    bool can_likely_place_ldc(FPP_CELL* ldc_cell, FPP_LOCATION* location, int* cost, MSG_POST** message);
    bool can_likely_place_dq_group(FPP_CELL* dq_group, FPP_LOCATION* location, int* cost, MSG_POST** message);
    FPP_CELL* next_cell_to_place(FPP_CELL* cell, const std::vector<FPP_CELL*>& cells) override;
    // An unplaced chain of another, partly placed group; null when there is none.
    FPP_CELL* next_ldc_cell_to_place(FPP_CELL* cell);
    void sort_locations(FPP_CELL* cell, std::vector<FPP_LOCATION*>& locations) override;
    void adjust_flexibility(FPP_CELL* cell, int& flexibility) override;
    int get_equivalence_class(FPP_CELL* cell) const override;
    // Keeps the chains of one interface in one quadrant and off slow corner banks.
    virtual void sort_locations_leveling_delay_chain(FPP_CELL* ldc_cell, std::vector<FPP_LOCATION*>& locations);
    void add_mint_pll_requirements(const FTK_MEMINT_CELL_SET& pll_cells);
    // The last device step: what the PLL requirements are matched against.
    void add_mint_pll_resources();
    // Inserts the banks the chain location serves.
    void get_banks_driven_by_ldc(FPP_LOCATION* ldc_loc, FTK_IO_BANK_LOC_SET& banks);
    // Every atom left in the ledger is one error, posted at once; true for none.
    bool do_unclustered_atom_legality_check(FITCC_MSGR& msgr);
    // The checks of the design before placement; each result is true when it passes.
    // Validation posts the x4 errors at once and its collector only on failure; the
    // pre-placement stage posts its collector, warnings included, whatever the result.
    bool validate_design() override;
    bool pre_placement_legality_checks() override;
    bool do_basic_legality_checks(FITCC_MSGR& msgr);
    bool do_xn_group_legality_checks(FPP_CELL* xn_group_cell, FITCC_MSGR& msgr);
    bool do_capacity_legality_checks(FITCC_MSGR& msgr);
    bool are_io_stds_dqs_compatible(DEV_IO_STANDARD_ENUM a, DEV_IO_STANDARD_ENUM b) const;
    bool do_check_for_dqs_x4_in_g3_es_part() const;
    // DQS configurations still in the ledger join the block their delay settings reach.
    bool process_remaining_unclustered_atoms();
    // Lets a test stand in for a design step, or for the validation ("validate_design"),
    // by the step's name: run it, fail it, or count it as succeeding without running it.
    enum FTK_MINT_STEP_HOOK_ANSWER { FTK_MINT_STEP_RUN, FTK_MINT_STEP_FAIL, FTK_MINT_STEP_PASS };
    std::function<FTK_MINT_STEP_HOOK_ANSWER(const char* step)> m_design_step_hook;

    // The classes working on the module read and write these directly.
    FIOMGR_IO_MANAGER* m_fio_mgr;
    FTK_VECTOR<FPP_CELL*> m_dqs_xn_cells;
    FTK_VECTOR<FPP_CELL*> m_dqslb_cells;
    FTK_VECTOR<FPP_CELL*> m_dll_cells;
    FTK_VECTOR<FPP_LOCATION*> m_dqslb_locs;
    // The DQS logic block locations by DQS pad id, read from m_dqslb_locs once rather than
    // scanned for every I/O cluster; rebuilt when that list is cleared or grows.
    struct FTK_DQSLB_BY_DQS_PAD {
        FPP_LOCATION* dqslb_loc = nullptr;
        bool shared = false;
    };
    mutable FTK_VECTOR<FTK_DQSLB_BY_DQS_PAD> m_dqslb_by_dqs_pad;
    mutable size_t m_dqslb_by_dqs_pad_count = 0;
    FTK_VECTOR<FPP_LOCATION*> m_ldc_locs;
    FTK_MAP<int, FPP_LOCATION*> m_bank_to_ldc_group_locs_map;
    FTK_MAP<FPP_LOCATION*, FPP_LOCATION*, FPP_LESS_PTR_BY_ID<FPP_LOCATION>> m_dqslb_to_ldc_group_locs_map;
    FTK_MULTIMAP<std::string, DEV_PAD*> m_io_pnum_to_pad_mmap;
    FTK_MULTIMAP<DEV_PAD*, DEV_PAD*, FTK_DEV_PAD_LESS_BY_ID> m_x4dqs_to_pin_mmap;
    FTK_MAP<DEV_PAD*, DEV_PAD*, FTK_DEV_PAD_LESS_BY_ID> m_pin_to_x4dqs_map;
    // The device's basic-information boolean 112, valid and true; nothing reads it yet.
    bool m_has_memint_feature;
    bool m_do_all_device_checks;
    bool m_netlist_scanned;
    bool m_post_placement_drc_done;
    bool m_is_required;
    FTK_LEVELING_MUX_MGR* m_lvl_mux_mgr;
    FTK_MODULE_MINT_ADD_CMD_MGR* m_add_cmd_mgr;
    FTK_MODULE_MINT_ARCH* m_arch;
    FPP_RAND* m_rand;
    FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR* m_optimization_group_mgr;
    int m_num_io_banks;
    FTK_VECTOR<FPP_RR_NODE*> m_bank_to_delayctrl_rr_node_vec;
    FTK_VECTOR<FPP_RR_NODE*> m_bank_to_offsetctrl_rr_node_vec;
    FTK_MAP<unsigned, CDB_ATOM_NODE*> m_unclustered_mint_atom_map;
    bool m_allow_ldc_merge;
    bool m_allow_phy_clkbuf_merge;
    bool m_allow_memint_group_placement_optimization;
    FITCC_MSGR* m_dbg_msgr;
    FTK_DUP_GROUP_MAP m_cps_atom_to_dup_group;
    bool m_atoms_duplicated;
    FTK_DUP_GROUP_MAP m_ldc_atom_to_dup_group;
    bool m_ldc_duplication_done;
    // The hop budgets 181056 named already: each is named once per compile.
    std::set<std::string, std::less<std::string>, MEM_STL_ALLOCATOR<std::string>> m_reported_hop_budgets;

    // Types, ports, resources and requirements; the pad type is the host's name of the pad element.
    FPP_SYMBOL TYPE;
    FPP_SYMBOL DLL_GROUP;
    FPP_SYMBOL DLL;
    FPP_SYMBOL DLL_OFFSET_CTRL;
    FPP_SYMBOL LEVELING_DELAY_CHAIN_GROUP;
    FPP_SYMBOL LEVELING_DELAY_CHAIN;
    FPP_SYMBOL DQ_GROUP;
    FPP_SYMBOL ADD_CMD_GROUP;
    FPP_SYMBOL DQS_LOGIC_BLOCK;
    FPP_SYMBOL DQSLB_LMUX_PATH;
    FPP_SYMBOL DQSLB_POSTAMBLE_PATH;
    FPP_SYMBOL DQSLB_DYNAMIC_OCT_CONTROL_PATH;
    FPP_SYMBOL DQSLB_MULTI_RANK_WRITE_CONTROL_PATH;
    FPP_SYMBOL DQSLB_IP_SCAN_CHAIN_CONTROL_PATH;
    FPP_SYMBOL DQSLB_DELAY_CHAIN_PATH;
    FPP_SYMBOL DQSLB_FIFO_CONTROL_PATH;
    FPP_SYMBOL DQSLB_LFIFO_PATH;
    FPP_SYMBOL DQSLB_VFIFO_PATH;
    FPP_SYMBOL CLK_PHASE_SELECT;
    FPP_SYMBOL OUTPUT_ALIGNMENT;
    FPP_SYMBOL DDIO_OUT;
    FPP_SYMBOL MP_DDIO_OE;
    FPP_SYMBOL IO_CLOCK_DIVIDER;
    FPP_SYMBOL DQS_ENABLE_CTRL;
    FPP_SYMBOL DELAY_CHAIN;
    FPP_SYMBOL FF;
    FPP_SYMBOL OCT_FF;
    FPP_SYMBOL OCT_2X_FF;
    FPP_SYMBOL DQS_DELAY_CHAIN;
    FPP_SYMBOL IO_CLUSTER;
    FPP_SYMBOL IO_PAD;
    FPP_SYMBOL IO_OUTPUT_BUFFER;
    FPP_SYMBOL DQS_CONFIG;
    FPP_SYMBOL IO_CONFIG;
    FPP_SYMBOL READ_FIFO;
    FPP_SYMBOL IR_FIFO_USERDES;
    FPP_SYMBOL READ_FIFO_READ_ENABLE;
    FPP_SYMBOL LFIFO;
    FPP_SYMBOL VFIFO;
    FPP_SYMBOL PLL_DLL_OUTPUT;
    FPP_SYMBOL CLKENA;
    FPP_SYMBOL CLKMUX_GROUP;
    FPP_SYMBOL PHY_CLKBUF;
    FPP_SYMBOL HMCPHY;
    FPP_SYMBOL HPHY;
    FPP_SYMBOL HMC;
    FPP_SYMBOL FFPLL_GROUP;
    FPP_SYMBOL F_PLL_GROUP;
    FPP_SYMBOL GPPLL;
    FPP_SYMBOL MEMINT_OPT_GROUP;
    FPP_SYMBOL MINT_HIGH_SPEED_PLL;
    FPP_SYMBOL MINT_WHOLE_FFPLL_GROUP;
    FPP_SYMBOL FFPLL_MERGE_GROUP;
    FPP_SYMBOL PLL_OUTPUT_COUNTER;
    FPP_SYMBOL DELAYCTRL;
    FPP_SYMBOL OFFSETCTRL;
    FPP_SYMBOL OFFSETCTRLOUT;
    FPP_SYMBOL DLLIN;
    FPP_SYMBOL DQSSIGS;
    FPP_SYMBOL DQSSIGSINTIN;
    FPP_SYMBOL DQSSIGSINTOUT;
    FPP_SYMBOL DQSBUS;
    FPP_SYMBOL N_DQSBUS;
    FPP_SYMBOL DQSIN;
    FPP_SYMBOL N_DQSIN;
    FPP_SYMBOL CLKOUT;
    FPP_SYMBOL CLKIN;
    FPP_SYMBOL IO_CONFIG_CLKIN;
    FPP_SYMBOL DQS_CONFIG_CLKIN;
    FPP_SYMBOL IPORT_LEVELING_DELAY_CLKIN;
    FPP_SYMBOL IPORT_IOCLK;
    FPP_SYMBOL CLKENA_OPORT_OUTCLK;
    FPP_SYMBOL DATAOUT;
    FPP_SYMBOL DLLOUT;
    FPP_SYMBOL RDATA_VALID;
    FPP_SYMBOL HPHY_SIG;
    // Bit i of each hard-PHY port towards the I/Os, and of the read-data-valid port.
    FPP_SYMBOL HPHY_CK[4];
    FPP_SYMBOL HPHY_CKN[4];
    FPP_SYMBOL HPHY_CKE[8];
    FPP_SYMBOL HPHY_CS[8];
    FPP_SYMBOL HPHY_CAS[4];
    FPP_SYMBOL HPHY_RAS[4];
    FPP_SYMBOL HPHY_WE[4];
    FPP_SYMBOL HPHY_BA[12];
    FPP_SYMBOL HPHY_A[64];
    FPP_SYMBOL HPHY_ODT[8];
    FPP_SYMBOL HPHY_RESET[4];
    FPP_SYMBOL HPHY_DQS[20];
    FPP_SYMBOL HPHY_DQSN[20];
    FPP_SYMBOL HPHY_DQ[180];
    FPP_SYMBOL HPHY_DM[20];
    FPP_SYMBOL HPHY_RDATA_VALID[HPHY_RDATA_VALID_WIDTH];
    FPP_SYMBOL HALF_RATE;
    FPP_SYMBOL FULL_RATE;
    FPP_SYMBOL FIFO_CTRL_FF;
    FPP_SYMBOL SE_IO;
    FPP_SYMBOL DQ_X4;
    FPP_SYMBOL DQ_X9;
    FPP_SYMBOL DQ_X18;
    FPP_SYMBOL DQ_X36;
    FPP_SYMBOL DQS_X4_IO;
    FPP_SYMBOL DQS_X9_IO;
    FPP_SYMBOL DQS_X18_IO;
    FPP_SYMBOL DQS_X36_IO;
    FPP_SYMBOL CQB_X4_IO;
    FPP_SYMBOL CQB_X9_IO;
    FPP_SYMBOL CQB_X18_IO;
    FPP_SYMBOL CQB_X36_IO;
    FPP_SYMBOL BONDED_IO_PAD;
    FPP_SYMBOL NEGATIVE_PAD;
    FPP_SYMBOL OCT_CAL_BLOCK_ID;
    FPP_SYMBOL OCT_LOGIC_BLOCK;
    FPP_SYMBOL DQS_IO_ID_POS;
    FPP_SYMBOL DQS_IO_ID_NEG;
    FPP_SYMBOL CQB_IO_ID_POS;
    FPP_SYMBOL CQB_IO_ID_NEG;
    FPP_SYMBOL LDC_TYPE;

    // Posts 181056 naming the budget, once per compile, for `source` that did not reach
    // `destination` with `value` hops.
    void report_hop_budget(const FTK_HOP_BUDGET& budget, int value, const char* source, const char* destination);
    // The same for each of the budgets set below its default; false when there is none,
    // so the failure is the library's.
    bool report_hop_budgets_below_default(const FTK_HOP_BUDGET* budgets, size_t count, const char* source,
                                          const char* destination);
    template <size_t N>
    bool report_hop_budgets_below_default(const FTK_HOP_BUDGET (&budgets)[N], const char* source,
                                          const char* destination) {
        return report_hop_budgets_below_default(budgets, N, source, destination);
    }

private:
    void intern_symbols();
    void build_pad_maps();
    void debug_ldc_group_bank(DEV_GLOBAL_ID ldc_group_gid, int bank_id) const;
    // An edge from `node` to the `port` hub of every bank the block drives.
    void connect_to_bank_hubs(FPP_RR_NODE* node, unsigned gid, FPP_SYMBOL port);
    using FTK_DQS_PAD_TO_DQSLB_MAP = FTK_MAP<unsigned int, FPP_LOCATION*>;
    void create_dqslb_location(DEV_GLOBAL_ID dqslb_gid, FTK_DQS_MODE primitive_mode,
                               FTK_DQS_PAD_TO_DQSLB_MAP& dqs_pad_to_basic_dqslb_map);
    void associate_io_configs_with_dqslb(FPP_LOCATION* dqslb_loc, const std::vector<DEV_GLOBAL_ID>& io_config_gids,
                                         const std::vector<DEV_PAD*>& pads, FTK_DQS_MODE primitive_mode);
    void find_ldc_group_of_dqslb(FPP_LOCATION* dqslb_loc, DEV_GLOBAL_ID lmux_path_gid);
    // `_LOW` for the first block of its kind and implementation under its parent, `_HIGH`
    // for the second; a third is the chain's own `LOC_INDEX` 2 when allowed.
    void add_same_type_index_resource(FPP_LOCATION* loc, bool index_2_allowed);
    void create_dqslb_routing(FPP_LOCATION* dqslb_loc, FTK_DQS_PAD_TO_DQSLB_MAP& dqs_pad_to_basic_dqslb_map);
    using FTK_DQ_GROUP_BANK_MAP = FTK_MAP<FPP_LOCATION*, int, FPP_LESS_PTR_BY_ID<FPP_LOCATION>>;
    using FTK_DQS_PAD_TO_IO_MMAP = FTK_MULTIMAP<unsigned int, FPP_LOCATION*>;
    void create_dq_group_locations(const FTK_DQS_PAD_TO_DQSLB_MAP& dqs_pad_to_basic_dqslb_map);
    void create_dq_groups_of_mode(FTK_DQS_MODE mode, const FTK_DQS_PAD_TO_DQSLB_MAP& dqs_pad_to_basic_dqslb_map,
                                  FTK_DQ_GROUP_BANK_MAP& group_to_bank);
    void create_dq_group(FTK_DQS_MODE mode, unsigned int dqs_pad_id, const FTK_DQS_PAD_TO_IO_MMAP& dq_map,
                         const FTK_DQS_PAD_TO_IO_MMAP& cqb_map,
                         const FTK_DQS_PAD_TO_DQSLB_MAP& dqs_pad_to_basic_dqslb_map,
                         FTK_DQ_GROUP_BANK_MAP& group_to_bank);
    void connect_dq_group_cqb_side(FPP_LOCATION* group, FPP_LOCATION* dqs_lb_basic, FTK_DQS_MODE mode,
                                   const std::vector<FPP_LOCATION*>& cqb_clusters);
    void connect_dq_group_to_banks_and_ldcs(FPP_LOCATION* xn_loc, const FTK_DQ_GROUP_BANK_MAP& group_to_bank);
    void add_dqslb_control_path_resources();
    void create_tbioc_routing_to_mint_blocks();
    // How a walk from one PHY bit finds its block, with the texts of its reports.
    struct FTK_HPHY_WALK {
        FTK_HOP_BUDGET budget;
        bool fanout;
        DEV_ELEMENT_ENUM re_kind;
        DEV_ELEMENT_ENUM block_kind;
        const char* relation;
        const char* count_text;
        const char* gid_text;
        const char* loc_text;
    };
    std::vector<unsigned> walk_from_hphy_bit(const FTK_HPHY_WALK& walk, DEV_GLOBAL_ID hphy_re_gid, int max_hops) const;
    // The location, of type `loc_type`, of the one block the bit's walk reaches; null
    // when the walk finds none and the hard-PHY skip is on, or after a report (181056 when
    // the walk would find the block with the budget's default).
    FPP_LOCATION* find_hphy_bit_location(const FTK_HPHY_WALK& walk, FPP_SYMBOL loc_type, DEV_GLOBAL_ID hphy_gid,
                                         DEV_GLOBAL_ID hphy_re_gid, int max_hops, const char* port_name, unsigned bit);
};

// The process's one module; a second call while it lives is an internal error.
FTK_MODULE_MINT* ftk_create_mint_module();
// The family's PHY-clock module, bound to the memory-interface module.
FTK_MODULE* ftk_create_mint_phyclk_module(DEV_FAMILY_ENUM family);
// Called by a PHY-clock module as it dies, so that the factory may make another.
void ftk_forget_mint_phyclk_module(const FTK_MODULE* module);
// A PHY-clock module's answer from the netlist: whether the memory-interface module runs
// and a PHY clock buffer atom exists. Asked once per module: `known` and `required` keep
// the answer. `module_name` begins the debug line of a module left out.
bool ftk_mint_phyclk_required_by_netlist(FTK_MODULE_MINT& mint, const char* module_name, bool& known,
                                         bool& required);
// False, with the error posted, when the settings force the Torvik PHY-clock network on a
// netlist that leaves the memory-interface module, and so the chains it drives, unbuilt.
bool ftk_mint_check_forced_phy_clk_network();
// Each build of the periphery device: the I/O clock dividers' chain indexes are made
// again, from the new device, on their next use.
void ftk_mint_forget_io_clkdiv_order();
