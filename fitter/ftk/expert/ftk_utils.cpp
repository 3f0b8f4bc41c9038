/*
 * Shared helpers for the fitter's expert code: thin wrappers that forward netlist walks to
 * CUT_ATOM_UTIL, predicates on atoms and pads, walks along DQS and delay-chain paths, family tests
 * on the current device, bounded configuration reads and port-size lookups from the WYSIWYG port
 * maps. Some predicates return false on a null atom and others raise an internal error. Walk
 * budgets read below their defaults go into one process-wide, mutex-guarded table.
 * ftk_cfg_get_walk_budget records them, ftk_walk_budget_named marks one as already reported,
 * ftk_tell_walk_budgets_below_default posts the rest after a failed placement, and
 * ftk_reset_walk_budget_reports re-arms them for the next compile.
 */
#include "fitter/ftk/expert/ftk_utils.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/h/fpp_module_export.h"
#include "host/cdb/cga_interface.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_atom_util.h"
#include "host/dev/dev_part_manager.h"
#include "host/dev/dmgr_utility.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_location.h"
#include "host/gen/gen.h"
#include "host/gen/gen_profile_bins.h"

namespace {

// Hands a library filter to the host's walks.
class FTK_FILTER_ADAPTER : public CUT_ATOM_FILTER {
public:
    explicit FTK_FILTER_ADAPTER(FTK_ATOM_FILTER_FN filter) : m_filter(filter) {}
    // The host filter is given a const atom, while library filters take a non-const one, so accept
    // casts the constness away before calling.
    bool accept(const CDB_ATOM_NODE* atom) const override { return m_filter(const_cast<CDB_ATOM_NODE*>(atom)); }

private:
    FTK_ATOM_FILTER_FN m_filter;
};

// The three IO register modes. is_io_ff_mode_set tests whether an atom's mode is one of them.
constexpr DEV_PHYS_IMPL_ENUM s_io_ff_modes[] = {DEV_PHYS_IMPL_IO_INPUT_FF, DEV_PHYS_IMPL_IO_OUTPUT_FF,
                                                DEV_PHYS_IMPL_IO_OE_FF};

// The engineering-sample dies of the third Torvik generation.
constexpr DEV_DEVICE_ENUM s_torvik_g3_first_device = 335;
constexpr DEV_DEVICE_ENUM s_torvik_g3_last_device = 344;

// Raises an internal error when no device is current or the device has no basic info, so every
// family test built on it needs a loaded device.
DEV_BASIC_INFO* ftk_current_basic_info() {
    DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
    FTK_IE_UNLESS_TEXT(dev_device != nullptr, "m_dev_device != NULL");
    DEV_BASIC_INFO* dev_basic_info = dev_device->get_basic_info();
    FTK_IE_UNLESS_TEXT(dev_basic_info != nullptr, "m_dev_basic_info != NULL");
    return dev_basic_info;
}

DEV_FAMILY_ENUM ftk_current_family() { return ftk_current_basic_info()->get_family_enum(); }

bool ftk_is_dralen_or_mirtel_device() {
    const DEV_FAMILY_ENUM family = ftk_current_family();
    return family == DEV_FAMILY_DRALEN || family == DEV_FAMILY_MIRTEL;
}

// Only the message needs a family, so a port map asked at load without a device names
// the type without one.
const char* ftk_wysiwyg_name_for_message(CDB_WYSIWYG_TYPE type) {
    DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DEV_FAMILY_ENUM family =
        device && device->get_basic_info() ? device->get_basic_info()->get_family_enum() : DEV_FAMILY_INVALID;
    return WYS_INFO::get_wysiwyg_string_name(type, family);
}

}  // namespace

// The range is inclusive at both ends. An out-of-range value is not clamped: it posts
// FTK_SETTING_OUT_OF_RANGE and the default is returned. For example, with range 1..100 a
// configured 0 yields the default. The default itself is never checked against the range.
int ftk_cfg_get_int_in_range(const char* key, int default_value, int min_value, int max_value) {
    const int value = cfg_get_int_value(key, default_value);
    if (value >= min_value && value <= max_value) return value;
    MSG_FTK::E::FTK_SETTING_OUT_OF_RANGE(key, value, min_value, max_value)->post();
    return default_value;
}

namespace {

// The walk budgets read below their defaults. Each is read once per process (a static
// at its call site), so the notes are the process's too; what was told is the compile's.
struct FTK_WALK_BUDGET_NOTE {
    const char* key;
    int value;
    int default_value;
    bool told;
};

struct FTK_WALK_BUDGET_NOTES {
    std::mutex mutex;
    // Literal keys, a few dozen at most: no allocation outlives a compile.
    std::array<FTK_WALK_BUDGET_NOTE, 64> notes{};
    size_t count = 0;
};

// A function-local static, built on first use and shared by every caller in the process.
FTK_WALK_BUDGET_NOTES& ftk_walk_budget_notes() {
    static FTK_WALK_BUDGET_NOTES s_notes;
    return s_notes;
}

}  // namespace

// The upper bound is INT_MAX, so only values under min_value are refused. A value at or above the
// default returns at once and leaves no note. A lower one is noted once per key, with keys
// compared by content, and the stored pointer is the caller's key.
int ftk_cfg_get_walk_budget(const char* key, int default_value, int min_value) {
    const int value = ftk_cfg_get_int_in_range(key, default_value, min_value, INT_MAX);
    if (value >= default_value) return value;
    FTK_WALK_BUDGET_NOTES& notes = ftk_walk_budget_notes();
    std::lock_guard<std::mutex> lock(notes.mutex);
    for (size_t i = 0; i < notes.count; ++i) {
        if (std::strcmp(notes.notes[i].key, key) == 0) return value;
    }
    // A 65th distinct key below its default is an internal error rather than a silent drop.
    FTK_IE_UNLESS_TEXT(notes.count < notes.notes.size(), "walk budget notes full");
    notes.notes[notes.count++] = {key, value, default_value, false};
    return value;
}

// Marks a noted key as already reported, so the next tell skips it. A key that was never noted is
// ignored.
void ftk_walk_budget_named(const char* key) {
    FTK_WALK_BUDGET_NOTES& notes = ftk_walk_budget_notes();
    std::lock_guard<std::mutex> lock(notes.mutex);
    for (size_t i = 0; i < notes.count; ++i) {
        if (std::strcmp(notes.notes[i].key, key) == 0) notes.notes[i].told = true;
    }
}

// Posts one message for each note not yet told and marks it. A second call in the same compile
// therefore posts nothing new until the marks are cleared.
void ftk_tell_walk_budgets_below_default() {
    FTK_WALK_BUDGET_NOTES& notes = ftk_walk_budget_notes();
    std::lock_guard<std::mutex> lock(notes.mutex);
    for (size_t i = 0; i < notes.count; ++i) {
        FTK_WALK_BUDGET_NOTE& note = notes.notes[i];
        if (note.told) continue;
        note.told = true;
        MSG_FTK::E::FTK_WALK_BUDGET_IN_FAILED_PLACEMENT(note.key, note.value, note.default_value)->post();
    }
}

// Clears only the told marks. The notes themselves stay, so the next compile reports the same
// budgets again.
void ftk_reset_walk_budget_reports() {
    FTK_WALK_BUDGET_NOTES& notes = ftk_walk_budget_notes();
    std::lock_guard<std::mutex> lock(notes.mutex);
    for (size_t i = 0; i < notes.count; ++i) notes.notes[i].told = false;
}

// Looks the symbol up first and creates it only when the lookup finds nothing.
FPP_SYMBOL ftk_symbol(const std::string& text) {
    FPP_SYMBOL symbol = FPP_SYMBOL::lookup(text);
    if (symbol == FPP_NULL) symbol = FPP_SYMBOL::create(text, 0);
    return symbol;
}

CDB_ATOM_NODE* get_atom_via_atom_oterm(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
    return CUT_ATOM_UTIL::get_atom_via_atom_oterm(atom, port, 0, nullptr);
}

// The host call takes index before flag, the reverse of this wrapper's parameter order.
CDB_ATOM_NODE* get_atom_via_atom_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, bool flag, unsigned short index) {
    return CUT_ATOM_UTIL::get_atom_via_atom_iterm(atom, port, index, flag, nullptr);
}

// As above, index and flag swap places when forwarded to the host.
CDB_ATOM_NODE* get_atom_via_atom_iterm_oterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE iport, DB_OUTPUT_PORT_TYPE oport,
                                             bool flag, unsigned short index) {
    return CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(atom, iport, oport, index, flag, nullptr);
}

// A null filter passes no filter to the host. Otherwise the adapter lives on the stack only for
// the length of this call.
CDB_ATOM_NODE* get_atom_via_oterm_iterm(CDB_ATOM_OTERM* oterm, DB_INPUT_PORT_TYPE port, FTK_ATOM_FILTER_FN filter) {
    if (!filter) return CUT_ATOM_UTIL::get_atom_via_oterm_iterm(oterm, port, nullptr);
    const FTK_FILTER_ADAPTER adapter(filter);
    return CUT_ATOM_UTIL::get_atom_via_oterm_iterm(oterm, port, &adapter);
}

CDB_ATOM_NODE* get_atom_via_iterm_oterm(CDB_ATOM_ITERM* iterm, DB_OUTPUT_PORT_TYPE port) {
    return CUT_ATOM_UTIL::get_atom_via_iterm_oterm(iterm, port);
}

CDB_ATOM_NODE* get_atom_via_iterm(CDB_ATOM_ITERM* iterm) {
    return get_atom_via_iterm_oterm(iterm, DB_MAX_OUTPUT_PORT_TYPE);
}

CDB_ATOM_OTERM* get_output_term_by_type(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
    return CUT_ATOM_UTIL::get_output_term_by_type(atom, port);
}

CDB_ATOM_ITERM* get_input_term_by_type(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
    return CUT_ATOM_UTIL::get_input_term_by_type(atom, port);
}

CDB_ATOM_NODE* get_atom_driving_wirelut_or_inverter_lut(CDB_ATOM_NODE* atom) {
    return CUT_ATOM_UTIL::get_atom_driving_wirelut_or_inverter_lut(atom);
}

// The seed must be a delay chain. The series is followed through DATAIN and DATAOUT, the adapter
// admits only delay chains, and the results go into delay_chains.
void get_delay_chains_connected_in_series(CDB_ATOM_NODE* seed_delay_chain, FTK_ATOM_VECTOR* delay_chains) {
    FTK_IE_UNLESS(seed_delay_chain && seed_delay_chain->is_delay_chain());
    const FTK_FILTER_ADAPTER filter(is_delay_chain);
    CUT_ATOM_UTIL::get_atoms_of_same_type_connected_in_series(seed_delay_chain, DB_IPORT_DATAIN, DB_OPORT_DATAOUT,
                                                              delay_chains, 0, 0, &filter);
}

// These first predicates return false for null, unlike the later ones, which raise an internal
// error.
bool is_dqs_config(CDB_ATOM_NODE* atom) { return atom && atom->is_dqs_config(); }

bool is_dqs_enable_ctrl(CDB_ATOM_NODE* atom) { return atom && atom->is_dqs_enable_ctrl(); }

bool is_duty_cycle_adjustment(CDB_ATOM_NODE* atom) { return atom && atom->is_duty_cycle_adjustment(); }

bool is_ir_fifo_userdes(CDB_ATOM_NODE* atom) { return atom && atom->is_ir_fifo_userdes(); }

// Half rate is read from CGA data, with false when it is unset, so a DDIO output with no such data
// counts as full rate.
bool is_half_rate_ddio_out(CDB_ATOM_NODE* atom) {
    return atom && atom->is_ddio_out() && cut_cga_get_bool_data(atom, CGA_BOOL_HALF_RATE_MODE, false);
}

bool is_half_rate_ddio_oe(CDB_ATOM_NODE* atom) { return is_half_rate_ddio_out(atom); }

bool is_full_rate_ddio_out(CDB_ATOM_NODE* atom) {
    return atom && atom->is_ddio_out() && !cut_cga_get_bool_data(atom, CGA_BOOL_HALF_RATE_MODE, false);
}

bool is_ddio_in(CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS(atom != 0);
    return atom->is_ddio_in();
}

bool is_input_phase_alignment_atom(CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS(atom != 0);
    return atom->is_input_phase_alignment();
}

bool is_clk_phase_select_atom(CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS(atom != 0);
    return atom->is_clk_phase_select();
}

bool is_dqs_delay_chain(CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS(atom != 0);
    return atom->is_dqs_delay_chain();
}

bool is_delay_chain(CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS(atom != 0);
    return atom->is_delay_chain();
}

bool is_io_obuf(CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS(atom != 0);
    return atom->is_io_obuf();
}

bool is_io_ff_mode_set(CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS(atom != 0);
    return std::find(std::begin(s_io_ff_modes), std::end(s_io_ff_modes), atom->get_mode()) != std::end(s_io_ff_modes);
}

int find_ram_map_type(CDB_ATOM_NODE* atom) {
    (void)atom;
    return 0;
}

// Scans the connected fanouts of the buffer output for an IO input register fed on DATAIN whose
// connected clock has the requested polarity. Effective polarity is the active-high flag differing
// from the clock term's inversion. For example, an active-high clock on an inverted term gives
// false, so that register matches only when clock_polarity is false. The first match in fanout
// order wins; if none matches, the result is null.
CDB_ATOM_NODE* get_in_reg_from_ibuf(CDB_ATOM_NODE* ibuf, bool clock_polarity) {
    FTK_IE_UNLESS(ibuf != 0);
    const CDB_ATOM_OTERM* buffer_out = ibuf->get_output_term_by_type(DB_OPORT_BUFFER_OUT, 0);
    if (!cdb_is_connected(buffer_out)) return nullptr;
    for (const CDB_ATOM_ITERM* fanout = buffer_out->get_first_fanout(); fanout; fanout = fanout->get_next_fanout()) {
        if (!cdb_is_connected(fanout)) continue;
        CDB_ATOM_NODE* reg = fanout->get_my_node();
        if (!reg || !reg->is_ff() || reg->get_mode() != DEV_PHYS_IMPL_IO_INPUT_FF) continue;
        if (!fanout->is_used_as(DB_IPORT_DATAIN)) continue;
        const CDB_ATOM_ITERM* clock = reg->get_input_term_by_type(DB_IPORT_CLK, 0);
        if (!cdb_is_connected(clock)) continue;
        const bool active_high = reg->is_active_high(DB_IPORT_CLK);
        if ((active_high != clock->is_inverted()) == clock_polarity) return reg;
    }
    return nullptr;
}

// Accepts a DDIO input or an IO input register. It also accepts a LAB register whose Q is
// connected, has at most two fanouts and feeds only input phase alignment atoms; the final test
// rejects a Q whose walk finds no destination. Registers in any other mode are rejected.
bool is_ddio_in_or_io_ff(CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS(atom != 0);
    if (atom->is_ddio_in()) return true;
    if (!atom->is_ff()) return false;
    if (atom->get_mode() == DEV_PHYS_IMPL_IO_INPUT_FF) return true;
    if (atom->get_mode() != DEV_PHYS_IMPL_LAB) return false;
    const CDB_ATOM_OTERM* q = atom->get_output_term_by_type(DB_OPORT_Q, 0);
    if (!cdb_is_connected(q) || q->get_number_of_fanout() > 2) return false;
    const CUT_ATOM_VECTOR dsts = CUT_ATOM_UTIL::get_atoms_via_atom_oterm(atom, DB_OPORT_Q, 0, nullptr);
    for (CDB_ATOM_NODE* dst : dsts) {
        FTK_IE_UNLESS(dst);
        if (!dst->is_input_phase_alignment()) return false;
    }
    return !dsts.empty();
}

// Always false on the families matched by ftk_is_dralen_or_mirtel_device. DATAOUT may reach at
// most two atoms: at most one DDIO input, at most one read FIFO, and nothing else. The atom on
// DELAYCTRLIN must be an IO config. With no destinations, the answer rests on that control atom
// alone.
bool is_t8_inclk_delay_chain_in_io(CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS(atom != 0);
    if (!atom->is_delay_chain()) return false;
    if (ftk_is_dralen_or_mirtel_device()) return false;
    const CUT_ATOM_VECTOR dsts = CUT_ATOM_UTIL::get_atoms_via_atom_oterm(atom, DB_OPORT_DATAOUT, 0, nullptr);
    if (dsts.size() > 2) return false;
    int ddio_ins = 0;
    int read_fifos = 0;
    for (CDB_ATOM_NODE* dst : dsts) {
        if (dst->is_ddio_in()) {
            ++ddio_ins;
        } else if (dst->is_read_fifo()) {
            ++read_fifos;
        } else {
            return false;
        }
    }
    if (ddio_ins > 1 || read_fifos > 1) return false;
    CDB_ATOM_NODE* control = get_atom_via_atom_iterm(atom, DB_IPORT_DELAYCTRLIN, false, 0);
    return control && control->is_io_config();
}

// An absent or unconnected port gives false. Otherwise the result depends on the node that owns
// the driving output.
bool is_clocked_by_clk_phase_select_atom(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE iport) {
    if (!atom) return false;
    const CDB_ATOM_ITERM* iterm = get_input_term_by_type(atom, iport);
    if (!iterm || !cdb_is_connected(iterm)) return false;
    const CDB_ATOM_NODE* source = iterm->get_source()->get_my_node();
    return source && source->is_clk_phase_select();
}

// True when DATAIN is fed from the DQSBUSOUT of a DQS delay chain, or when DATAOUT drives the
// DQSIN of one. On the families of ftk_is_dralen_or_mirtel_device, DQSIN_ALT counts as well.
bool is_delay_chain_part_of_dqs_lb_path(CDB_ATOM_NODE* atom) {
    if (!is_delay_chain(atom)) return false;
    CDB_ATOM_NODE* source = get_atom_via_atom_iterm_oterm(atom, DB_IPORT_DATAIN, DB_OPORT_DQSBUSOUT, false, 0);
    if (source && source->is_dqs_delay_chain()) return true;
    CDB_ATOM_OTERM* dataout = get_output_term_by_type(atom, DB_OPORT_DATAOUT);
    if (get_atom_via_oterm_iterm(dataout, DB_IPORT_DQSIN, is_dqs_delay_chain)) return true;
    return ftk_is_dralen_or_mirtel_device() &&
           get_atom_via_oterm_iterm(dataout, DB_IPORT_DQSIN_ALT, is_dqs_delay_chain);
}

// Walks backwards from DQSIN through any run of delay chains, each one reached via its DATAIN. The
// first atom that is not a delay chain is returned only if it is a DQS enable control; an
// unconnected input or any other type gives null.
CDB_ATOM_NODE* get_dqs_enable_ctrl_from_dqs_delay_chain(CDB_ATOM_NODE* dqs_delay_chain) {
    FTK_IE_UNLESS(dqs_delay_chain && dqs_delay_chain->is_dqs_delay_chain());
    CDB_ATOM_NODE* atom = get_atom_via_atom_iterm(dqs_delay_chain, DB_IPORT_DQSIN, false, 0);
    // Delay chains wired in a loop would otherwise be walked for ever.
    FTK_ATOM_SET passed;
    while (atom && atom->is_delay_chain()) {
        if (!passed.insert(atom).second) return nullptr;
        atom = get_atom_via_atom_iterm(atom, DB_IPORT_DATAIN, false, 0);
    }
    return atom && atom->is_dqs_enable_ctrl() ? atom : nullptr;
}

// Forward counterpart of the walk above, but it skips at most one delay chain. From DQSENABLEOUT
// it takes a delay chain on DATAIN if there is one, then looks for a DQS delay chain on DQSIN from
// whichever output it now holds.
CDB_ATOM_NODE* get_dqs_delay_chain_from_dqs_enable_ctrl(CDB_ATOM_NODE* dqs_enable_ctrl) {
    FTK_IE_UNLESS(dqs_enable_ctrl && dqs_enable_ctrl->is_dqs_enable_ctrl());
    CDB_ATOM_OTERM* oterm = get_output_term_by_type(dqs_enable_ctrl, DB_OPORT_DQSENABLEOUT);
    CDB_ATOM_NODE* delay_chain = get_atom_via_oterm_iterm(oterm, DB_IPORT_DATAIN, is_delay_chain);
    if (delay_chain) oterm = get_output_term_by_type(delay_chain, DB_OPORT_DATAOUT);
    return get_atom_via_oterm_iterm(oterm, DB_IPORT_DQSIN, is_dqs_delay_chain);
}

// Gathers every DQS config that drives the seed through any input and output port. The same config
// reached through several inputs is accepted; two different configs are an internal error. The
// result is null when none drives the seed.
CDB_ATOM_NODE* get_dqs_config_from_inputs(CDB_ATOM_NODE* seed_atom) {
    FTK_IE_UNLESS(seed_atom);
    FTK_ATOM_VECTOR srcs;
    get_src_atoms_via_iterm_oterm(seed_atom, srcs, DB_MAX_INPUT_PORT_TYPE, DB_MAX_OUTPUT_PORT_TYPE, is_dqs_config);
    CDB_ATOM_NODE* dqs_config = nullptr;
    for (CDB_ATOM_NODE* src_atom : srcs) {
        FTK_IE_UNLESS(src_atom && src_atom->is_dqs_config());
        if (dqs_config && dqs_config != src_atom)
            FTK_IE("Detected more than one DQS_CONFIG associated with the same atom");
        dqs_config = src_atom;
    }
    return dqs_config;
}

// True for a DQS enable control or a VFIFO itself, or for a DDIO output whose DATAOUT fans out to
// one. On DEV_FAMILY_DRALEN, a DDIO output that feeds the FIFO_DATAIN of an IR FIFO userdes also
// counts. Every other atom gives false.
bool is_atom_in_postamble_or_vfifo_path(CDB_ATOM_NODE* atom) {
    if (!atom) return false;
    if (atom->is_dqs_enable_ctrl() || atom->is_vfifo()) return true;
    if (!atom->is_ddio_out()) return false;
    FTK_ATOM_LIST dsts;
    get_atoms_via_atom_oterm(dsts, atom, DB_OPORT_DATAOUT, 0);
    for (CDB_ATOM_NODE* dst : dsts) {
        FTK_IE_UNLESS(dst);
        if (dst->is_dqs_enable_ctrl() || dst->is_vfifo()) return true;
    }
    if (ftk_current_family() != DEV_FAMILY_DRALEN) return false;
    FTK_ATOM_SET userdes;
    get_dst_atoms_via_oterm_iterm(atom, userdes, DB_OPORT_DATAOUT, DB_IPORT_FIFO_DATAIN, is_ir_fifo_userdes);
    if (userdes.empty()) return false;
    CDB_ATOM_NODE* ir_fifo_userdes = *userdes.begin();
    FTK_IE_UNLESS(ir_fifo_userdes && ir_fifo_userdes->is_ir_fifo_userdes());
    return true;
}

// True only when the register output has exactly two fanouts, both into IO output buffers, with
// exactly one of the two terms inverted. Any other fanout count gives false without the atoms
// being examined.
bool is_pseudo_differential_framework(CDB_ATOM_OTERM* reg_oterm) {
    FTK_IE_UNLESS_TEXT(reg_oterm != nullptr, "reg_oterm!=0");
    CDB_ATOM_NODE* reg = reg_oterm->get_my_node();
    ftk_msg_debug("BIN            ::is_pseudo_differential_framework  [%d %s](%s)---", static_cast<int>(reg->get_id()),
                  FTK_MODULE::atom_to_string(reg).c_str(), FTK_MODULE::get_port_str(reg_oterm).c_str());
    bool result = false;
    if (reg_oterm->get_number_of_fanout() == 2) {
        CDB_ATOM_ITERM* first = reg_oterm->get_first_fanout();
        CDB_ATOM_ITERM* second = first->get_next_fanout();
        CDB_ATOM_NODE* first_atom = first->get_my_node();
        CDB_ATOM_NODE* second_atom = second->get_my_node();
        ftk_msg_debug("BIN               ---(%s)[%d %s]  ---(%s)[%d %s]", FTK_MODULE::get_port_str(first).c_str(),
                      static_cast<int>(first_atom->get_id()), FTK_MODULE::atom_to_string(first_atom).c_str(),
                      FTK_MODULE::get_port_str(second).c_str(), static_cast<int>(second_atom->get_id()),
                      FTK_MODULE::atom_to_string(second_atom).c_str());
        result = first_atom->is_io_obuf() && second_atom->is_io_obuf() && first->is_inverted() != second->is_inverted();
    }
    ftk_msg_debug("BIN               %s --::is_pseudo_differential_framework", result ? "Y" : "N");
    return result;
}

// An empty vector gives true. Each term is tested for programmable inversion on its own node,
// under the usage that get_any_usage_as reports.
bool ftk_are_all_iterms_invertable(const FTK_ITERM_VECTOR& iterms) {
    for (const CDB_ATOM_ITERM* iterm : iterms) {
        if (!iterm->get_my_node()->has_programmable_invert(iterm->get_any_usage_as())) return false;
    }
    return true;
}

// atom_srcs must be empty on entry. DB_MAX_INPUT_PORT_TYPE and DB_MAX_OUTPUT_PORT_TYPE mean no
// restriction on that port. One entry is pushed per matching input term, so a source feeding two
// inputs appears twice.
void get_src_atoms_via_iterm_oterm(CDB_ATOM_NODE* current_atom, FTK_ATOM_VECTOR& atom_srcs, DB_INPUT_PORT_TYPE iport,
                                   DB_OUTPUT_PORT_TYPE oport, FTK_ATOM_FILTER_FN filter) {
    FTK_IE_UNLESS(current_atom);
    FTK_IE_UNLESS(atom_srcs.empty());
    for (const CDB_ATOM_ITERM* iterm : current_atom->get_input_terms()) {
        if (!cdb_is_connected(iterm)) continue;
        if (iport != DB_MAX_INPUT_PORT_TYPE && !iterm->is_used_as(iport)) continue;
        const CDB_ATOM_OTERM* source = iterm->get_source();
        if (!cdb_is_connected(source)) continue;
        if (oport != DB_MAX_OUTPUT_PORT_TYPE && !source->is_used_as(oport)) continue;
        CDB_ATOM_NODE* src_atom = source->get_my_node();
        if (filter && !filter(src_atom)) continue;
        atom_srcs.push_back(src_atom);
    }
}

// Same contract as the source walk, but the results go into a set, so a destination reached
// through several terms appears once. Null nodes are dropped.
void get_dst_atoms_via_oterm_iterm(CDB_ATOM_NODE* current_atom, FTK_ATOM_SET& atom_dsts, DB_OUTPUT_PORT_TYPE oport,
                                   DB_INPUT_PORT_TYPE iport, FTK_ATOM_FILTER_FN filter) {
    FTK_IE_UNLESS(current_atom);
    FTK_IE_UNLESS(atom_dsts.empty());
    for (const CDB_ATOM_OTERM* oterm : current_atom->get_output_terms()) {
        if (!cdb_is_connected(oterm)) continue;
        if (oport != DB_MAX_OUTPUT_PORT_TYPE && !oterm->is_used_as(oport)) continue;
        for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout; fanout = fanout->get_next_fanout()) {
            if (!cdb_is_connected(fanout)) continue;
            if (iport != DB_MAX_INPUT_PORT_TYPE && !fanout->is_used_as(iport)) continue;
            CDB_ATOM_NODE* dst_atom = fanout->get_my_node();
            if (!dst_atom || (filter && !filter(dst_atom))) continue;
            atom_dsts.insert(dst_atom);
        }
    }
}

// Appends to atoms without clearing it first, and an absent output term adds nothing. Fanouts are
// kept whenever they have a node; their connection is not tested here.
void get_atoms_via_atom_oterm(FTK_ATOM_LIST& atoms, CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE oport,
                              unsigned short index) {
    FTK_IE_UNLESS(atom != 0);
    const CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(oport, index);
    if (!oterm) return;
    for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout; fanout = fanout->get_next_fanout()) {
        if (fanout->get_my_node()) atoms.push_back(fanout->get_my_node());
    }
}

// The key's validity for the pad is tested first, so a key the pad does not define reads as false.
bool get_safe_bool(const DEV_PAD* pad, DEV_PAD_BOOL_DATA_ENUM key) {
    return pad->is_valid_bool_enum(key) && pad->get_bool_data(key);
}

bool is_pad_hssi_in(DEV_PAD* pad) {
    FTK_IE_UNLESS(pad);
    return get_safe_bool(pad, DEV_PAD_BOOL_IS_HSSI_IN);
}

bool is_pad_hssi_out(DEV_PAD* pad) {
    FTK_IE_UNLESS(pad);
    return get_safe_bool(pad, DEV_PAD_BOOL_IS_HSSI_OUT);
}

// Needs both a true differential input buffer on the pad and differential input use.
bool is_pad_true_differential_in(DEV_PAD* pad) {
    return get_safe_bool(pad, DEV_PAD_BOOL_HAS_TRUE_DIFF_IN_BUFFER) && get_safe_bool(pad, DEV_PAD_BOOL_IS_DIFF_IN);
}

bool is_pad_true_differential_out(DEV_PAD* pad) {
    return get_safe_bool(pad, DEV_PAD_BOOL_HAS_TRUE_DIFF_OUT_BUFFER) && get_safe_bool(pad, DEV_PAD_BOOL_IS_DIFF_OUT);
}

// True as soon as any IO standard of the pad has the differential flag defined and set. Null
// descriptors are skipped.
bool is_pad_pseudo_differential_out(DEV_PAD* pad) {
    FTK_IE_UNLESS(pad);
    const DEV_IO_STANDARD_DESC_VECTOR descs = pad->get_io_standard_descs();
    for (const DEV_IO_STANDARD_DESC* desc : descs) {
        if (desc && desc->is_valid_bool_enum(DEV_IO_STANDARD_DESC_BOOL_IS_DIFFERENTIAL) &&
            desc->get_bool_data(DEV_IO_STANDARD_DESC_BOOL_IS_DIFFERENTIAL)) {
            return true;
        }
    }
    return false;
}

// Uses the current device, so it raises an internal error when no device is loaded.
bool is_torvik_g3_es_device() { return is_torvik_g3_es_device(ftk_current_basic_info()); }

// Three conditions must all hold: the device enum lies in the inclusive range of the two constants
// above, the part is not generic, and the part manager reports the engineering-sample trait.
bool is_torvik_g3_es_device(const DEV_BASIC_INFO* basic_info) {
    const DEV_DEVICE_ENUM device = basic_info->get_device_enum();
    if (device < s_torvik_g3_first_device || device > s_torvik_g3_last_device) return false;
    const DEV_PART_ENUM part = basic_info->get_part_enum();
    if (part == DEV_PART_GENERIC) return false;
    const DEV_PART_MANAGER part_manager;
    return part_manager.test_part_trait_of(part, DEV_PART_TRAIT_IS_ENGINEERING_SAMPLE);
}

// Needs the global environment. The MIRTEL internal family code gives groups of one; every other
// family gives two.
int ftk_get_f_pll_groups_size() {
    FTK_IE_UNLESS(FITCC_ENV::s_env);
    return FITCC_ENV::s_env->get_internal_family_code() == DEV_FAMILY_MIRTEL ? 1 : 2;
}

// The port map's entry matches the requested port only when the type has that port; otherwise an
// internal error names the type and the port. The bounds test keeps the string table from being
// indexed past its end.
uint16_t ftk_get_port_size(CDB_WYSIWYG_TYPE type, DB_OUTPUT_PORT_TYPE port) {
    const WYS_OUTPUT_PORT_MAP_VALUE value = WYS_INFO::get_output_port_map_value(type, port, DEV_PHYS_IMPL_DEFAULT);
    // The maximum is the port maps' "no such port", never a port of the type.
    if (port < DB_MAX_OUTPUT_PORT_TYPE && value.port_type_index == port) return value.size;
    const char* port_name =
        port >= DB_MAX_OUTPUT_PORT_TYPE ? "DB_MAX_OUTPUT_PORT_TYPE" : DB_OUTPUT_PORT_TYPE_STRING[port];
    const std::string condition =
        stl_sprintf("Illegal input to cut_get_port_size() -> WYSIWYG \"%s\" does not have DB_OUTPUT_PORT_TYPE=\"%s\"",
                    ftk_wysiwyg_name_for_message(type), port_name);
    FTK_IE(condition.c_str());
}

// Input-port twin of the lookup above, with the same checks and the same failure message.
uint16_t ftk_get_port_size(CDB_WYSIWYG_TYPE type, DB_INPUT_PORT_TYPE port) {
    const WYS_INPUT_PORT_MAP_VALUE value = WYS_INFO::get_input_port_map_value(type, port, DEV_PHYS_IMPL_DEFAULT);
    if (port < DB_MAX_INPUT_PORT_TYPE && value.port_type_index == port) return value.size;
    const char* port_name = port >= DB_MAX_INPUT_PORT_TYPE ? "DB_MAX_INPUT_PORT_TYPE" : DB_INPUT_PORT_TYPE_STRING[port];
    const std::string condition =
        stl_sprintf("Illegal input to cut_get_port_size() -> WYSIWYG \"%s\" does not have DB_INPUT_PORT_TYPE=\"%s\"",
                    ftk_wysiwyg_name_for_message(type), port_name);
    FTK_IE(condition.c_str());
}

// The location must be of type LEVELING_DELAY_CHAIN and carry exactly one LDC_TYPE resource
// holding exactly one value, and that value is returned. Any other shape is an internal error.
// ftk_symbol creates the two symbols if they do not exist yet.
FPP_SYMBOL get_leveling_delay_chain_type_from_loc(FPP_LOCATION* ldc_location) {
    const FPP_SYMBOL LEVELING_DELAY_CHAIN = ftk_symbol("LEVELING_DELAY_CHAIN");
    const FPP_SYMBOL LDC_TYPE = ftk_symbol("LDC_TYPE");
    FTK_IE_UNLESS(ldc_location && ldc_location->type() == LEVELING_DELAY_CHAIN);
    const std::vector<FPP_RESOURCE*> resources = ldc_location->resources(LDC_TYPE);
    FTK_IE_UNLESS(resources.size() == 1);
    FPP_RESOURCE* ldc_resource = resources.front();
    FTK_IE_UNLESS(ldc_resource);
    const std::vector<FPP_SYMBOL>& res_values = ldc_resource->values();
    FTK_IE_UNLESS(res_values.size() == 1);
    return res_values.front();
}

// Opens a profile bin under the given title, and the destructor closes the same title, so the bin
// spans the object's scope. Only the title pointer is kept, so the string must outlive the object.
FTK_PROFILE_BIN::FTK_PROFILE_BIN(const char* title) : m_title(title) {
    GEN_PROFILE_BINS::open("FTK", m_title, FTK_PROFILE_LEVEL);
}

FTK_PROFILE_BIN::~FTK_PROFILE_BIN() { GEN_PROFILE_BINS::close(m_title); }
