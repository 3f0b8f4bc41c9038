// The I/O module: the device's pads, I/O clusters, I/O banks and bank voltages as
// periphery locations, and the design's I/O atoms as I/O cluster cells. It is created
// before every other module, which look its symbols up by their texts.
#pragma once

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_io_std_and_supply_tables.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "h/ytl_hash_lite_sys.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/dev/dev_enums.h"
#include "host/mem/mem.h"

class FIOMGR_IO_MANAGER;
class FPP_CELL;
class FPP_LOCATION;
class FPP_RESOURCE;
class DEV_PAD;
class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class FTK_MODULE_CLOCKS;
class MSG_POST;
struct FTK_IO_OUT_PATH_KIND;
struct FTK_IO_TRANSCEIVER_ROLE;

class FTK_MODULE_IO : public FTK_MODULE {
public:
    MEM_CLASS_NEW_DELETE(FTK_MODULE_IO)

    // The number of element kinds that composite I/O locations and I/O paths are built
    // from; an element symbol's index is its kind's index in that table.
    static constexpr int s_io_dev_element_size = 25;

    FTK_MODULE_IO();
    ~FTK_MODULE_IO() override;
    FTK_MODULE_IO(const FTK_MODULE_IO&) = delete;
    FTK_MODULE_IO& operator=(const FTK_MODULE_IO&) = delete;

    const std::string& name() const override;
    // The periphery device's I/O banks, VCCPD groups and I/O clusters with the blocks of
    // each pad's composite I/O block below them; rebuilt with every periphery device.
    bool create_device() override;
    // Forgets the module's indexes of the locations; the locations stay the device's.
    bool cleanup_device() override;
    // One I/O cluster cell per positive pad, with member cells and requirements.
    bool create_design() override;
    // Every I/O atom must have a cell; also collects the reference-clock I/O cells.
    bool validate_design() override;
    bool cleanup_design() override;
    std::string user_cell_description(const FPP_CELL* cell) override;
    bool user_type_description(FPP_SYMBOL type, std::string& text) override;
    using FTK_MODULE::user_error_requirement;
    // The message is the caller's; `handled` is set where the placer needs no words.
    MSG_POST* user_error_requirement(FPP_CELL* cell, FPP_REQUIREMENT requirement, int code, bool* handled) override;

    const FPP_SYMBOL& get_symbol_by_dev_element_enum(DEV_ELEMENT_ENUM element) const;
    // DEV_ELEMENT_INVALID for a symbol that is no element symbol.
    DEV_ELEMENT_ENUM get_dev_element_by_symbol(const FPP_SYMBOL& symbol) const;
    bool is_input_powered_by_vccpd(DEV_IO_STANDARD_ENUM io_std) const;
    DEV_VOLTAGE_ENUM get_vccpd_for_vccio(DEV_VOLTAGE_ENUM vccio) const;

    // The pad cells of an I/O cluster cell; either output may be null.
    void get_pad_io_cells(const FPP_CELL* io_cluster_cell, FPP_CELL** pos_pad, FPP_CELL** neg_pad) const;
    // Null when the cluster has no pad cell.
    FPP_CELL* get_pos_pad_io_cell(const FPP_CELL* io_cluster_cell) const;

    // The delay-chain kind of an implementation; the NULL symbol after an internal error.
    static FPP_SYMBOL get_delay_chain_symbol(DEV_PHYS_IMPL_ENUM impl);
    // The kind of a delay-chain atom, from the atom that controls it and the family of
    // the I/O module, which must exist.
    static FPP_SYMBOL get_delay_chain_symbol(CDB_ATOM_NODE* delay_chain_atom);
    // One forward step of an input path over a delay chain that an I/O configuration
    // atom controls; the cursor moves to the chain's output. The out-pointers may be null.
    bool parse_input_delay_chain(CDB_ATOM_OTERM** ibuf_path_oterm, CDB_ATOM_NODE** delay_chain_atom,
                                 CDB_ATOM_NODE** io_config_atom);
    // One backward step of an output or output-enable path; the cursor moves to the
    // chain's data input. Chain 0 is the one next to the buffer.
    bool parse_output_delay_chain(int delay_chain_number, CDB_ATOM_ITERM** obuf_path_iterm,
                                  CDB_ATOM_NODE** delay_chain_atom, CDB_ATOM_NODE** io_config_atom, bool is_oe_path);
    void add_delay_chain_requirements(FPP_CELL* delay_chain_cell);

    // The member cell of one atom under a cluster or path cell.
    FPP_CELL* create_io_member_cell(FPP_CELL* parent, CDB_ATOM_NODE* atom);
    // Null for an empty list.
    FPP_CELL* create_io_path_cell(FPP_CELL* parent, DEV_ELEMENT_ENUM path_kind,
                                  const std::vector<CDB_ATOM_NODE*>& atoms);
    // Internal error when a cluster meets two different configuration atoms.
    bool do_io_config_conflict_check(FPP_CELL* io_parent_cell, CDB_ATOM_NODE* config1, CDB_ATOM_NODE* config2);
    bool is_pll_or_clkbuf_refclk_io_cell(const FPP_CELL* cell) const;

    // Location queries over the I/O device model; the static ones find their symbols by
    // text, so any module may call them while the periphery device lives.
    static FPP_LOCATION* get_se_io_cluster_location(FPP_LOCATION* pad_loc);
    // Null when the pad has no true differential cluster.
    static FPP_LOCATION* get_diff_io_cluster_location(FPP_LOCATION* pad_loc);
    static void get_diff_pad_locs_from_diff_cluster(FPP_LOCATION* diff_io_cluster_loc, FPP_LOCATION** pos_pad_loc_ptr,
                                                    FPP_LOCATION** neg_pad_loc_ptr);
    static void get_se_io_cluster_locs_from_diff_cluster(FPP_LOCATION* diff_io_cluster_loc,
                                                         FPP_LOCATION** pos_se_io_loc_ptr,
                                                         FPP_LOCATION** neg_se_io_loc_ptr);
    // Pad roles, of an I/O cluster or of a pad's single-ended cluster.
    bool is_jtag_io(FPP_LOCATION* io_cluster_or_pad_loc) const;
    // `is_dual_purpose` is written only when the answer is true.
    bool is_programming_io(FPP_LOCATION* io_cluster_or_pad_loc, bool* is_dual_purpose = nullptr) const;
    bool is_gpio_io(FPP_LOCATION* io_cluster_or_pad_loc) const;
    // Transceiver roles come from the pad's differential cluster.
    bool is_hssi_io(FPP_LOCATION* io_pad_loc) const;
    bool is_hssi_refclk_io(FPP_LOCATION* io_pad_loc) const;
    // Only a lone input buffer that feeds nothing but reference-clock selects, clock
    // buffers and clock selects may use a transceiver strip's reference-clock location.
    static bool is_io_placeable_in_hssi_strip_refclk_location(FPP_CELL* io_cluster);

    // Capacity by pad category before placement; the host I/O manager's checks, the
    // programming pins' standards and the reference-clock review after it.
    bool pre_placement_legality_checks() override;
    bool post_process_legal_placement() override;
    bool do_fiomgr_legality_checks();
    // Once per process, at the first call that finds every reference-clock I/O placed.
    void do_refclk_io_placement_check() const;
    bool design_has_unplaced_refclk_ios(FPP_CELL* cell) const;

    // Placer callbacks.
    void sort_locations(FPP_CELL* cell, std::vector<FPP_LOCATION*>& locations) override;
    void sort_io_locations_in_bank_order(FPP_CELL* cell, std::vector<FPP_LOCATION*>& locations);
    void sort_io_locations_for_clkbuf_refclks(FPP_CELL* cell, std::vector<FPP_LOCATION*>& locations);
    // Carries a pad atom's move over to the I/O manager; a refused move leaves the atom
    // on its previous pad and `message` (when given) explains it.
    bool move(FPP_CELL* cell, FPP_LOCATION* from, FPP_LOCATION* to, MSG_POST** message) override;
    void adjust_flexibility(FPP_CELL* cell, int& flexibility) override;
    // False only for a plain single-ended I/O that the core placer may still move.
    bool lock_placed_cells(FPP_CELL* cell) override;
    // The location of the bank of that id; null when the device model has none.
    FPP_LOCATION* get_io_bank_location(int bank_id) const {
        if (bank_id < 0 || static_cast<size_t>(bank_id) >= m_io_bank_locations.size()) return nullptr;
        return m_io_bank_locations[static_cast<size_t>(bank_id)];
    }

    // Each symbol's text is its member's name; the element symbols' texts are the
    // host's debug names of their element kinds.
    FPP_SYMBOL TYPE;
    FPP_SYMBOL IO_CLUSTER;
    FPP_SYMBOL CLKMUX_GROUP;
    FPP_SYMBOL PLL_REFCLK_SELECT;
    FPP_SYMBOL PLL_REFCLK_SELECT_N;
    FPP_SYMBOL IO_OE_PATH;
    FPP_SYMBOL IO_OUTPUT_PATH;
    FPP_SYMBOL IO_INPUT_PATH;
    FPP_SYMBOL IO_PAD;
    FPP_SYMBOL IO_OUTPUT_BUFFER;
    FPP_SYMBOL IO_INPUT_BUFFER;
    FPP_SYMBOL IO_CONFIG;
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
    FPP_SYMBOL OUTPUT_PHASE_ALIGNMENT;
    FPP_SYMBOL DUTY_CYCLE_ADJUSTMENT;
    FPP_SYMBOL DELAY_CHAIN;
    FPP_SYMBOL FF;
    FPP_SYMBOL OPORT_BUFFEROUT;
    FPP_SYMBOL IO_BANK;
    FPP_SYMBOL VCCPD_GROUP;
    FPP_SYMBOL SE_IO;
    FPP_SYMBOL DIFF_IO_IN;
    FPP_SYMBOL DIFF_IO_OUT;
    FPP_SYMBOL NEGATIVE_PAD;
    FPP_SYMBOL NEGATIVE_OBUF;
    FPP_SYMBOL PSEUDO_DIFF_IO_OUT;
    FPP_SYMBOL GPIO;
    FPP_SYMBOL HSSI;
    FPP_SYMBOL HSSI_REFCLK;
    FPP_SYMBOL LVDS;
    FPP_SYMBOL GPIO_HSSI;
    FPP_SYMBOL BONDED_IO_PAD;
    FPP_SYMBOL OCT_RZQ_PAD;
    FPP_SYMBOL PROGRAMMING_PAD;
    FPP_SYMBOL DUAL_PURPOSE_PROGRAMMING_PAD;
    FPP_SYMBOL JTAG_PAD;
    FPP_SYMBOL HALF_RATE;
    FPP_SYMBOL FULL_RATE;
    FPP_SYMBOL OE_FF;
    FPP_SYMBOL OUT_FF;
    FPP_SYMBOL OUT_2X_FF;
    FPP_SYMBOL OE_2X_FF;
    FPP_SYMBOL T1;
    FPP_SYMBOL T7;
    FPP_SYMBOL T8;
    FPP_SYMBOL T9;
    FPP_SYMBOL T10;
    FPP_SYMBOL T11;
    FPP_SYMBOL TRF;
    FPP_SYMBOL OCT_LOGIC_BLOCK;
    FPP_SYMBOL OCT_CAL_BLOCK;
    FPP_SYMBOL IOSTD;
    FPP_SYMBOL VCCIO;
    FPP_SYMBOL VREF;
    FPP_SYMBOL VCCPD;
    FPP_SYMBOL HSSI_TX_CHANNEL_CLUSTER;
    FPP_SYMBOL HSSI_RX_CHANNEL_CLUSTER;
    FPP_SYMBOL HSSI_TX_ATT_CHANNEL_CLUSTER;
    FPP_SYMBOL HSSI_RX_ATT_CHANNEL_CLUSTER;
    FPP_SYMBOL HSSI_REFCLK_CLUSTER;

protected:
    using FTK_ATOM_BY_ID_MAP = YTL_HASH_LITE<unsigned int, CDB_ATOM_NODE*, YTL_OPS<unsigned int> >;
    using FTK_ATOM_TO_ATOM_MAP = std::map<CDB_ATOM_NODE*, CDB_ATOM_NODE*, LESS_PTR_BY_GET_ID<CDB_ATOM_NODE>,
                                          MEM_STL_ALLOCATOR<std::pair<CDB_ATOM_NODE* const, CDB_ATOM_NODE*> > >;
    using FTK_ELEMENT_INDEX_MAP = std::map<DEV_ELEMENT_ENUM, int, std::less<DEV_ELEMENT_ENUM>,
                                           MEM_STL_ALLOCATOR<std::pair<const DEV_ELEMENT_ENUM, int> > >;

    // Whether the core placer may still move placed I/O pins.
    bool m_vpr_io_moves_enabled;
    std::map<unsigned int, FPP_LOCATION*, std::less<unsigned int>,
             MEM_STL_ALLOCATOR<std::pair<const unsigned int, FPP_LOCATION*> > >
        m_pad_to_io_loc_map;
    // By bank index.
    std::vector<FPP_LOCATION*, MEM_STL_ALLOCATOR<FPP_LOCATION*> > m_io_bank_locations;
    std::vector<FPP_LOCATION*, MEM_STL_ALLOCATOR<FPP_LOCATION*> > m_vccpd_group_locations;
    // Ordered, despite its name.
    std::map<unsigned int, FPP_CELL*, std::less<unsigned int>,
             MEM_STL_ALLOCATOR<std::pair<const unsigned int, FPP_CELL*> > >
        m_pad_atom_id_to_cell_hash;
    // Clusters that feed a PLL or clock-buffer reference clock.
    std::set<FPP_CELL*, FPP_CELL_SORTER, MEM_STL_ALLOCATOR<FPP_CELL*> > m_refclk_io_cells;
    FTK_ATOM_BY_ID_MAP m_pad_atom_hash;
    FTK_ATOM_BY_ID_MAP m_unclustered_io_atom_hash;
    // Output buffer to its duty-cycle-adjustment atom.
    FTK_ATOM_TO_ATOM_MAP m_obuf_to_dca_map;
    FTK_ELEMENT_INDEX_MAP m_io_dev_element_index_map;
    // Element kinds left out of composite I/O locations.
    FTK_ELEMENT_INDEX_MAP m_io_dev_element_ignored_map;
    FPP_SYMBOL m_io_dev_element_symbols[s_io_dev_element_size];
    FIOMGR_IO_MANAGER* m_fio_mgr;
    FTK_MODULE_CLOCKS* m_clocks_module;
    int m_num_move_place_calls;
    int m_num_move_place_failures;
    int m_num_move_unplace_calls;
    int m_num_skipped_pad_atoms;
    bool m_skip_fpp_vccio_checking_for_inputs;

    void create_io_banks();
    void create_vccpd_groups();
    void create_io_locations(bool second_pass);
    void create_io_location(unsigned int pad_index, bool second_pass);
    // Null when the pad gets no cluster in this pass; the composite block's GID goes
    // through `parent_gid` when given.
    FPP_LOCATION* create_io_cluster_location(unsigned int pad_index, DEV_GLOBAL_ID* parent_gid, bool second_pass);
    // Null for a block the model leaves out.
    FPP_LOCATION* create_io_child_location(FPP_LOCATION* parent_loc, unsigned int gid);
    void create_voltage_resources();
    std::vector<FPP_SYMBOL> get_vccpds_for_family();

    void create_io_bank_cells();
    void scan_netlist_for_io_atoms();
    void create_io_cluster_cell(CDB_ATOM_NODE* pad);
    // False for a negative pad, which joins its positive pad's cluster.
    bool load_positive_buffers(CDB_ATOM_NODE* pad, CDB_ATOM_NODE** ibuf, CDB_ATOM_NODE** obuf);
    // Whether the pad's output buffer hangs on a pseudo-differential splitter; the
    // out-pointers may be null.
    bool load_pseudo_differential_atoms(CDB_ATOM_NODE* pad, CDB_ATOM_NODE** neg_pad, CDB_ATOM_NODE** neg_obuf,
                                        CDB_ATOM_NODE** pseudo);
    FPP_CELL* create_basic_io_cluster_cell(CDB_ATOM_NODE* pad, CDB_ATOM_NODE* ibuf, CDB_ATOM_NODE* obuf);
    // The negative pad's cell, or null for a single-ended buffer.
    FPP_CELL* add_diff_input(FPP_CELL* cluster, CDB_ATOM_NODE* pad, CDB_ATOM_NODE* ibuf);
    FPP_CELL* add_diff_output(FPP_CELL* cluster, CDB_ATOM_NODE* pad, CDB_ATOM_NODE* obuf);
    // The walks from the input buffer forward and from the output buffer back along its
    // data and output-enable inputs; each makes its path cell and may set the cluster's
    // I/O configuration atom.
    void create_io_input_path_cells(FPP_CELL* cluster, CDB_ATOM_NODE* ibuf, CDB_ATOM_NODE** io_config);
    void create_io_output_path_cells(FPP_CELL* cluster, CDB_ATOM_NODE* obuf, CDB_ATOM_NODE** io_config);
    void create_io_oe_path_cells(FPP_CELL* cluster, CDB_ATOM_NODE* obuf, CDB_ATOM_NODE** io_config);
    CDB_ATOM_NODE* get_obuf_from_duty_cycle_adjustment(CDB_ATOM_NODE* dca);
    void add_iostd_requirements(FPP_CELL* cell, CDB_ATOM_NODE* pad);
    // The NULL symbol when the pad imposes no such voltage on its bank.
    FPP_SYMBOL get_vccio_requirement_for_pad(CDB_ATOM_NODE* pad);
    FPP_SYMBOL get_vref_requirement_for_pad(CDB_ATOM_NODE* pad);
    FPP_SYMBOL get_vccpd_requirement_for_pad(CDB_ATOM_NODE* pad);
    void add_bonded_requirements(FPP_CELL* cell, CDB_ATOM_NODE* pad);
    void add_programming_pad_requirements(FPP_CELL* cell, CDB_ATOM_NODE* pad);
    void add_jtag_pad_requirements(FPP_CELL* cell, CDB_ATOM_NODE* pad);

private:
    friend struct FTK_TEST_IO_MODULE_PEER;

    void initialize_io_std_tables(DEV_IO_STANDARD_ENUM io_std);
    void add_pad_role(FPP_LOCATION* cluster, const FPP_SYMBOL& role);
    void link_negative_pad(FPP_LOCATION* diff_cluster, FPP_LOCATION* pos_pad_loc, DEV_PAD* pad,
                           std::vector<FPP_RESOURCE*>& bonded_resources);
    void add_bonded_resource(FPP_LOCATION* location, std::vector<FPP_RESOURCE*>& bonded_resources);
    // The block location the first pass made below a single-ended cluster; null when
    // there is none. Other modules may model the same blocks.
    FPP_LOCATION* first_pass_location(FPP_LOCATION* se_loc, DEV_GLOBAL_ID gid) const;
    void add_voltage_resources_to_bank(FPP_LOCATION* bank_loc, FILE* dump);

    // Whether the transceiver and general-purpose roles of pads are cross-checked; read
    // on every call.
    static bool gpio_hssi_assertions_on();
    bool has_transceiver_role(FPP_LOCATION* io_pad_loc, const FTK_IO_TRANSCEIVER_ROLE& kind) const;

    void take_io_config(FPP_CELL* cluster, CDB_ATOM_NODE** io_config, CDB_ATOM_NODE* found);
    // The input of the pseudo-differential output atom that the cursor's driver is, or
    // the cursor itself.
    CDB_ATOM_ITERM* walk_through_pseudo_diff_out(FPP_CELL* cluster, CDB_ATOM_ITERM* cursor,
                                                 DB_INPUT_PORT_TYPE pseudo_diff_port);
    void create_io_out_path_cells(FPP_CELL* cluster, CDB_ATOM_NODE* obuf, CDB_ATOM_NODE** io_config,
                                  const FTK_IO_OUT_PATH_KIND& path);
    // The output or output-enable register (or DDIO atom) and the 2X register behind it.
    void find_out_path_register(CDB_ATOM_ITERM* cursor, const FTK_IO_OUT_PATH_KIND& path, CDB_ATOM_NODE** reg,
                                CDB_ATOM_NODE** reg_2x);
    // The register when the path keeps it, packing a core register that DDR hardware
    // drives; null when it is dropped.
    CDB_ATOM_NODE* check_out_path_register(CDB_ATOM_NODE* reg, bool ddr_hardware, const FTK_IO_OUT_PATH_KIND& path);
};

FPP_LOCATION* ftk_module_io_get_diff_io_cluster_location(FPP_LOCATION* pad_loc);
void ftk_module_io_get_se_io_cluster_locs_from_diff_cluster(FPP_LOCATION* diff_io_cluster_loc,
                                                            FPP_LOCATION** pos_se_io_loc_ptr,
                                                            FPP_LOCATION** neg_se_io_loc_ptr);
bool ftk_module_io_is_io_placeable_in_hssi_strip_refclk_location(FPP_CELL* io_cluster);

// The kind of a delay chain of that implementation, for the memory-interface module.
FPP_SYMBOL ftk_module_io_get_delay_chain_symbol(DEV_PHYS_IMPL_ENUM impl);
// The I/O module's requirements of a delay-chain cell; the module must exist.
void ftk_module_add_delay_chain_requirements(FPP_CELL* delay_chain_cell);
// Null when no I/O module lives.
FTK_MODULE_IO* ftk_get_io_module();
// The device's I/O bank names, in bank id order; they must be given and match the bank
// count.
const DEV_STRING_VECTOR& ftk_module_io_get_io_bank_names(const DEV_PAD_INFO* pad_info);

// The I/O module; a second call while it lives is an internal error. The caller hands
// it to the periphery placer's environment.
FTK_MODULE_IO* ftk_create_io_module();

// Whether the core placer may move I/O pins after the periphery placement; decided once
// per process.
bool ftk_are_vpr_io_moves_enabled();
