// The library's shared netlist vocabulary: one-step walks between atoms, collections of
// sources and destinations, kind tests and the composite tests of memory-interface and
// I/O paths; and small queries of pads, the device and the port maps.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fitter/h/fpp_symbols_export.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/dev/dev_pad_info.h"
#include "host/mem/mem.h"

class DEV_BASIC_INFO;
class FPP_LOCATION;

// Accepts or rejects the atom a walk reaches; a null filter accepts every atom. The
// one-argument predicates below are such filters.
using FTK_ATOM_FILTER_FN = bool (*)(CDB_ATOM_NODE* atom);

using FTK_ATOM_VECTOR = std::vector<CDB_ATOM_NODE*, MEM_STL_ALLOCATOR<CDB_ATOM_NODE*>>;
using FTK_ATOM_LIST = std::list<CDB_ATOM_NODE*, MEM_STL_ALLOCATOR<CDB_ATOM_NODE*>>;
using FTK_ATOM_SET = std::set<CDB_ATOM_NODE*, LESS_PTR_BY_GET_ID<CDB_ATOM_NODE>, MEM_STL_ALLOCATOR<CDB_ATOM_NODE*>>;
using FTK_ITERM_VECTOR = std::vector<CDB_ATOM_ITERM*, MEM_STL_ALLOCATOR<CDB_ATOM_ITERM*>>;

// One step through a terminal, as the host's walks of the same name take it; null when
// no atom or terminal qualifies. Every caller passes false and 0 for flag and index.
CDB_ATOM_NODE* get_atom_via_atom_oterm(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);
CDB_ATOM_NODE* get_atom_via_atom_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, bool flag = false,
                                       unsigned short index = 0);
CDB_ATOM_NODE* get_atom_via_atom_iterm_oterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE iport, DB_OUTPUT_PORT_TYPE oport,
                                             bool flag = false, unsigned short index = 0);
// Null for a null terminal, so a terminal looked up just before needs no test.
CDB_ATOM_NODE* get_atom_via_oterm_iterm(CDB_ATOM_OTERM* oterm, DB_INPUT_PORT_TYPE port,
                                        FTK_ATOM_FILTER_FN filter = nullptr);
CDB_ATOM_NODE* get_atom_via_iterm_oterm(CDB_ATOM_ITERM* iterm, DB_OUTPUT_PORT_TYPE port);
// Part of the query set the modules share; none of them needs it at present.
CDB_ATOM_NODE* get_atom_via_iterm(CDB_ATOM_ITERM* iterm);
CDB_ATOM_OTERM* get_output_term_by_type(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);
CDB_ATOM_ITERM* get_input_term_by_type(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
CDB_ATOM_NODE* get_atom_driving_wirelut_or_inverter_lut(CDB_ATOM_NODE* atom);
// The delay chains in series with the seed, first to last, appended to the vector.
void get_delay_chains_connected_in_series(CDB_ATOM_NODE* seed_delay_chain, FTK_ATOM_VECTOR* delay_chains);

// Kind tests. Those of the first group answer false for a null atom; for the others a
// null atom is an internal error.
bool is_dqs_config(CDB_ATOM_NODE* atom);
bool is_dqs_enable_ctrl(CDB_ATOM_NODE* atom);
bool is_duty_cycle_adjustment(CDB_ATOM_NODE* atom);
bool is_ir_fifo_userdes(CDB_ATOM_NODE* atom);
bool is_half_rate_ddio_out(CDB_ATOM_NODE* atom);
bool is_half_rate_ddio_oe(CDB_ATOM_NODE* atom);
// The complement of the two above for DDIO outputs; kept with them, though no module asks.
bool is_full_rate_ddio_out(CDB_ATOM_NODE* atom);

bool is_ddio_in(CDB_ATOM_NODE* atom);
bool is_input_phase_alignment_atom(CDB_ATOM_NODE* atom);
bool is_clk_phase_select_atom(CDB_ATOM_NODE* atom);
bool is_dqs_delay_chain(CDB_ATOM_NODE* atom);
bool is_delay_chain(CDB_ATOM_NODE* atom);
bool is_io_obuf(CDB_ATOM_NODE* atom);
// A register implemented in an I/O block: input, output or output-enable register. Part
// of the query set the modules share; none of them needs it at present.
bool is_io_ff_mode_set(CDB_ATOM_NODE* atom);

// No atom has a RAM map type in these families.
int find_ram_map_type(CDB_ATOM_NODE* atom);

// The I/O input register the buffer feeds whose clock, after its inversion, is active
// high when `clock_polarity` is true and active low otherwise; null when there is none.
// Part of the query set the modules share; none of them needs it at present.
CDB_ATOM_NODE* get_in_reg_from_ibuf(CDB_ATOM_NODE* ibuf, bool clock_polarity);
bool is_ddio_in_or_io_ff(CDB_ATOM_NODE* atom);
// An input-clock delay chain of a Torvik I/O: it feeds at most one DDIO input and one
// read FIFO and is controlled by an I/O configuration atom.
bool is_t8_inclk_delay_chain_in_io(CDB_ATOM_NODE* atom);
bool is_clocked_by_clk_phase_select_atom(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE iport);
bool is_delay_chain_part_of_dqs_lb_path(CDB_ATOM_NODE* atom);
CDB_ATOM_NODE* get_dqs_enable_ctrl_from_dqs_delay_chain(CDB_ATOM_NODE* dqs_delay_chain);
CDB_ATOM_NODE* get_dqs_delay_chain_from_dqs_enable_ctrl(CDB_ATOM_NODE* dqs_enable_ctrl);
// The one DQS configuration atom that drives the atom; null when none does.
CDB_ATOM_NODE* get_dqs_config_from_inputs(CDB_ATOM_NODE* seed_atom);
bool is_atom_in_postamble_or_vfifo_path(CDB_ATOM_NODE* atom);
// A register output that drives exactly two output buffers, one of them inverted.
bool is_pseudo_differential_framework(CDB_ATOM_OTERM* reg_oterm);
bool ftk_are_all_iterms_invertable(const FTK_ITERM_VECTOR& iterms);

// The collections need an empty container. DB_MAX_INPUT_PORT_TYPE and
// DB_MAX_OUTPUT_PORT_TYPE stand for any port. Sources come once per driven input;
// destinations once each, in id order.
void get_src_atoms_via_iterm_oterm(CDB_ATOM_NODE* current_atom, FTK_ATOM_VECTOR& atom_srcs, DB_INPUT_PORT_TYPE iport,
                                   DB_OUTPUT_PORT_TYPE oport, FTK_ATOM_FILTER_FN filter);
void get_dst_atoms_via_oterm_iterm(CDB_ATOM_NODE* current_atom, FTK_ATOM_SET& atom_dsts, DB_OUTPUT_PORT_TYPE oport,
                                   DB_INPUT_PORT_TYPE iport, FTK_ATOM_FILTER_FN filter);
// Appends, in fan-out order, the atoms fed by the output terminal (oport, index); an
// atom without that terminal adds nothing.
void get_atoms_via_atom_oterm(FTK_ATOM_LIST& atoms, CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE oport,
                              unsigned short index);

// A pad property that is not valid for the pad reads as false.
bool get_safe_bool(const DEV_PAD* pad, DEV_PAD_BOOL_DATA_ENUM key);
bool is_pad_hssi_in(DEV_PAD* pad);
bool is_pad_hssi_out(DEV_PAD* pad);
bool is_pad_true_differential_in(DEV_PAD* pad);
bool is_pad_true_differential_out(DEV_PAD* pad);
// A pad that supports at least one differential I/O standard.
bool is_pad_pseudo_differential_out(DEV_PAD* pad);
// An engineering-sample part of the third Torvik die generation.
bool is_torvik_g3_es_device();
// The same test on the given device information.
bool is_torvik_g3_es_device(const DEV_BASIC_INFO* basic_info);
int ftk_get_f_pll_groups_size();

// Width of a port of an atom type. The port maps answer without a device, so these
// run at load; a port the type lacks is an internal error naming both.
uint16_t ftk_get_port_size(CDB_WYSIWYG_TYPE type, DB_OUTPUT_PORT_TYPE port);
uint16_t ftk_get_port_size(CDB_WYSIWYG_TYPE type, DB_INPUT_PORT_TYPE port);

FPP_SYMBOL get_leveling_delay_chain_type_from_loc(FPP_LOCATION* ldc_location);

// An integer setting that the algorithm reading it can use only from `min_value` to
// `max_value`. A value outside is the user's mistake, not the library's: it posts error
// 184055 naming the setting, the value and the range, and the default is used, so the
// fit goes on and fails on that error.
int ftk_cfg_get_int_in_range(const char* key, int default_value, int min_value, int max_value);

// A setting that bounds a walk of the device's routing (hops or depth), read as
// ftk_cfg_get_int_in_range from `min_value` up. A value below the default is noted: a
// walk cut shorter gives the placement fewer locations and routes, so a failed periphery
// placement names the setting (ftk_tell_walk_budgets_below_default).
int ftk_cfg_get_walk_budget(const char* key, int default_value, int min_value);
// Posts error 184058 for each noted walk budget below its default that no other message
// of this compile named; once per compile.
void ftk_tell_walk_budgets_below_default();
// A message of the module that ran the walk named the setting already.
void ftk_walk_budget_named(const char* key);
// A compile starts: every noted budget may be told again.
void ftk_reset_walk_budget_reports();

// The periphery symbol of a text, created on first use.
FPP_SYMBOL ftk_symbol(const std::string& text);

// The level of the library's profiler bins.
constexpr int FTK_PROFILE_LEVEL = 0x7fffffff;

// A profiler bin of the area "FTK" (level FTK_PROFILE_LEVEL), open while the object lives, so
// that it closes on every way out, the host's internal-error exception included.
class FTK_PROFILE_BIN {
public:
    explicit FTK_PROFILE_BIN(const char* title);
    ~FTK_PROFILE_BIN();
    FTK_PROFILE_BIN(const FTK_PROFILE_BIN&) = delete;
    FTK_PROFILE_BIN& operator=(const FTK_PROFILE_BIN&) = delete;

private:
    const char* m_title;
};

// Built at load: the PHY clock buffer's input and output widths.
extern const uint16_t NUM_PHYCLK_ATOM_INPUTS;
extern const uint16_t NUM_PHYCLK_ATOM_OUTPUTS;

// The memory-interface module's DQ grouping of the last design build: pad atoms, by
// id since atoms are merged and deleted between builds, under their group's index.
using FTK_IDXN_TO_PAD_MMAP =
    std::multimap<unsigned, unsigned, std::less<unsigned>, MEM_STL_ALLOCATOR<std::pair<const unsigned, unsigned>>>;
extern FTK_IDXN_TO_PAD_MMAP s_saved_idxn_to_pad_mmap;
