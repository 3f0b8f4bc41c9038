/*
 * Groups the atoms on an IO's input, output and output-enable paths into path cells inside an IO
 * cluster. The input path walks forward from the input buffer's output through delay chains to an
 * optional register and its alignment, half-rate and FIFO atoms. The output and output-enable
 * paths share one backward walk from the output buffer, set by an FTK_IO_OUT_PATH_KIND record:
 * through a pseudo-differential output, delay chains, a register search and the register's
 * alignment and half-rate neighbours. IO config atoms met on the way go through take_io_config
 * into the caller's slot, and registers pulled into an IO mode are recorded in
 * m_unclustered_io_atom_hash. High/low and FF requirements are added after create_io_path_cell,
 * and each atom's cell is looked up by atom id.
 */
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/io/ftk_module_io.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"

// What tells the output path from the output-enable path in the walk that both share.
struct FTK_IO_OUT_PATH_KIND {
    // Input of the output buffer where the backward walk starts: the buffer data input for output,
    // OE for output enable.
    DB_INPUT_PORT_TYPE obuf_port;
    // Input of a pseudo-differential output atom that the walk continues from.
    DB_INPUT_PORT_TYPE pseudo_diff_port;
    // Mode a LAB register is switched to when packed into the path, and also the mode that marks a
    // register as already belonging to it.
    DEV_PHYS_IMPL_ENUM register_impl;
    // Tells whether an atom is this kind's DDIO atom; both instances below return false for null.
    bool (*is_ddio)(const CDB_ATOM_NODE* atom);
    // printf format for the debug line; its one %d receives the atom id.
    const char* packing_line;
    // Internal-error text raised when a register to be packed drives more than one fanout.
    const char* fanout_error;
};

namespace {

// Null-tolerant predicates used as the is_ddio member of the two path kinds.
bool ftk_is_ddio_out_atom(const CDB_ATOM_NODE* atom) { return atom != nullptr && atom->is_ddio_out(); }
bool ftk_is_ddio_oe_atom(const CDB_ATOM_NODE* atom) { return atom != nullptr && atom->is_ddio_oe(); }

// Path kind for the data output; a kind is treated as output enable only when it is s_oe_path
// itself, compared by address.
const FTK_IO_OUT_PATH_KIND s_output_path = {
    DB_IPORT_BUFFER_IN,
    DB_IPORT_IBUF_IN,
    DEV_PHYS_IMPL_IO_OUTPUT_FF,
    ftk_is_ddio_out_atom,
    "FTK_MODULE_IO: Automatically packing FF %d into an IO_OUT_FF because it is driven by DDR hardware",
    "Can't pack register into an IO_OUT_FF because it has fanout > 1",
};
// Path kind for output enable; its address is what create_io_out_path_cells and
// find_out_path_register test to take OE-specific branches.
const FTK_IO_OUT_PATH_KIND s_oe_path = {
    DB_IPORT_OE,
    DB_IPORT_OEIN,
    DEV_PHYS_IMPL_IO_OE_FF,
    ftk_is_ddio_oe_atom,
    "FTK_MODULE_IO: Automatically packing FF %d into an IO_OE_FF because it is driven by DDR hardware",
    "Can't pack register into an IO_OE_FF because it has fanout > 1",
};

// Null-tolerant type tests, so callers can pass the result of a lookup that found nothing.
bool ftk_is_opa(const CDB_ATOM_NODE* atom) { return atom != nullptr && atom->is_output_phase_alignment(); }
bool ftk_is_ff(const CDB_ATOM_NODE* atom) { return atom != nullptr && atom->is_ff(); }

// The input terminal when something drives it; a tied or open input is no path.
CDB_ATOM_ITERM* ftk_driven_input(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
    CDB_ATOM_ITERM* iterm = atom != nullptr ? get_input_term_by_type(atom, port) : nullptr;
    // Returns null both when the atom lacks the port and when the port has no source, so callers
    // end the walk in either case.
    return iterm != nullptr && iterm->get_source() != nullptr ? iterm : nullptr;
}

// The atom that drives the terminal, looking through a wire or inverter LUT.
CDB_ATOM_NODE* ftk_driver_through_wire_lut(CDB_ATOM_ITERM* cursor) {
    CDB_ATOM_OTERM* driver_oterm = cursor->get_source();
    FTK_IE_UNLESS_TEXT(driver_oterm, "driver_oterm");
    CDB_ATOM_NODE* atom_temp = driver_oterm->get_my_node();
    FTK_IE_UNLESS_TEXT(atom_temp, "atom_temp");
    // When the driver is a wire or inverter LUT, the atom behind it is returned instead of the
    // LUT; otherwise the direct driver is returned.
    CDB_ATOM_NODE* through = get_atom_driving_wirelut_or_inverter_lut(atom_temp);
    return through != nullptr ? through : atom_temp;
}

// The atom fed by the output on any of its inputs; null unless the filter takes it.
CDB_ATOM_NODE* ftk_fanout_if(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, bool (*accept)(const CDB_ATOM_NODE*)) {
    CDB_ATOM_NODE* fanout = atom != nullptr ? get_atom_via_atom_oterm(atom, port) : nullptr;
    // The filter is applied only to the atom the lookup returns; no other fanout is tried.
    return fanout != nullptr && accept(fanout) ? fanout : nullptr;
}

// Unlike the tests above these dereference the atom, so they are used only through ftk_fanout_if,
// which never calls its filter with null.
bool ftk_is_ipa(const CDB_ATOM_NODE* atom) { return atom->is_input_phase_alignment(); }
bool ftk_is_half_rate_input(const CDB_ATOM_NODE* atom) { return atom->is_half_rate_input(); }
bool ftk_is_ir_fifo_userdes(const CDB_ATOM_NODE* atom) { return atom->is_ir_fifo_userdes(); }
bool ftk_is_read_fifo(const CDB_ATOM_NODE* atom) { return atom->is_read_fifo(); }

// Lets callers add optional atoms without a null check each; the order of calls fixes the order of
// atoms in the cell.
void ftk_append(std::vector<CDB_ATOM_NODE*>& atoms, CDB_ATOM_NODE* atom) {
    if (atom != nullptr) atoms.push_back(atom);
}

}  // namespace

// Records an IO config atom met on a path in the caller's single slot, after
// do_io_config_conflict_check compares it with the atom already held there, which is null on first
// use. The last atom taken stays in the slot.
void FTK_MODULE_IO::take_io_config(FPP_CELL* cluster, CDB_ATOM_NODE** io_config, CDB_ATOM_NODE* found) {
    FTK_IE_UNLESS_TEXT(found->is_io_config(), "io_config_atom->is_io_config()");
    do_io_config_conflict_check(cluster, *io_config, found);
    *io_config = found;
}

// Steps the output walk past a pseudo-differential output atom when one drives the cursor. That
// atom must already be the cluster's single pseudo-diff child; the walk then resumes at its
// pseudo_diff_port input, or ends with null when that input is undriven. Any other cursor is
// returned unchanged.
CDB_ATOM_ITERM* FTK_MODULE_IO::walk_through_pseudo_diff_out(FPP_CELL* cluster, CDB_ATOM_ITERM* cursor,
                                                            DB_INPUT_PORT_TYPE pseudo_diff_port) {
    CDB_ATOM_NODE* pseudo_diff_out_atom = ftk_driver_through_wire_lut(cursor);
    if (!pseudo_diff_out_atom->is_pseudo_diff_out()) return cursor;
    const std::vector<FPP_CELL*> pseudo_cells =
        cluster->children(get_symbol_by_dev_element_enum(DEV_ELEMENT_PSEUDO_DIFF_OUT));
    FTK_IE_UNLESS(pseudo_cells.size() == 1);
    const CDB_ATOM_NODE* existing_atom = pseudo_cells.empty() ? nullptr : get_atom_from_fpp_cell(pseudo_cells[0]);
    FTK_IE_UNLESS(existing_atom == pseudo_diff_out_atom);
    return ftk_driven_input(pseudo_diff_out_atom, pseudo_diff_port);
}

// Builds the input path cell by walking forward from the buffer output. Example: ibuf → delay
// chain → DDIO_IN → two alignment atoms → one half-rate input gives [delay chain, DDIO_IN, align
// high, align low, half-rate], then a read FIFO and T8 clock delay chains when found.
void FTK_MODULE_IO::create_io_input_path_cells(FPP_CELL* cluster, CDB_ATOM_NODE* ibuf, CDB_ATOM_NODE** io_config) {
    FTK_IE_UNLESS_TEXT(cluster, "parent_cell");
    FTK_IE_UNLESS_TEXT(ibuf, "ibuf_atom");
    FTK_IE_UNLESS(ibuf->is_io_ibuf());
    CDB_ATOM_OTERM* cursor = get_output_term_by_type(ibuf, DB_OPORT_BUFFER_OUT);
    // No input path cell is created when the buffer has no data output term.
    if (cursor == nullptr) return;

    std::vector<CDB_ATOM_NODE*> atoms;
    CDB_ATOM_NODE* input_delay_chain_atom = nullptr;
    CDB_ATOM_NODE* config = nullptr;
    // parse_input_delay_chain moves the cursor past one delay chain per pass and returns false
    // when none follows; the config atom it yields is passed to take_io_config.
    for (int delay_chain_num = 1; parse_input_delay_chain(&cursor, &input_delay_chain_atom, &config);
         ++delay_chain_num) {
        // The counter starts at 1, so one chain is allowed on m_is_dralen_or_mirtel devices and
        // two elsewhere; the check fails on the second or third pass respectively.
        if (m_is_dralen_or_mirtel)
            FTK_IE_UNLESS_TEXT(delay_chain_num < 2, "delay_chain_num < 2");
        else
            FTK_IE_UNLESS_TEXT(delay_chain_num < 3, "delay_chain_num < 3");
        FTK_IE_UNLESS(input_delay_chain_atom && input_delay_chain_atom->is_delay_chain());
        atoms.push_back(input_delay_chain_atom);
        take_io_config(cluster, io_config, config);
    }

    // The register is whatever DDIO_IN or IO FF the cursor feeds on its data input.
    CDB_ATOM_NODE* reg = get_atom_via_oterm_iterm(cursor, DB_IPORT_DATAIN, is_ddio_in_or_io_ff);
    // A LAB-mode FF is pulled into the IO by switching it to IO_INPUT_FF; its id is recorded once
    // in m_unclustered_io_atom_hash, and finding it already recorded is an internal error.
    if (reg != nullptr && reg->is_ff() && reg->is_modal() && reg->get_mode() == DEV_PHYS_IMPL_LAB) {
        const unsigned int atom_id = reg->get_id();
        FTK_IE_UNLESS(m_unclustered_io_atom_hash.find(atom_id) == m_unclustered_io_atom_hash.end());
        m_unclustered_io_atom_hash[atom_id] = reg;
        reg->set_mode(DEV_PHYS_IMPL_IO_INPUT_FF);
    }

    const bool reg_is_ddio_in = reg != nullptr && reg->is_ddio_in();
    // with_reg holds for a DDIO_IN or an FF in IO_INPUT_FF mode, whether set just above or before;
    // an FF in another mode stays out of the cell and the alignment search starts from the buffer
    // side instead.
    const bool with_reg =
        reg_is_ddio_in || (reg != nullptr && reg->is_ff() && reg->get_mode() == DEV_PHYS_IMPL_IO_INPUT_FF);
    CDB_ATOM_NODE* input_phase_alignment_high_atom = nullptr;
    CDB_ATOM_NODE* input_phase_alignment_low_atom = nullptr;
    if (with_reg) {
        atoms.push_back(reg);
        if (reg_is_ddio_in) {
            // A DDIO_IN has separate high and low outputs, each possibly feeding its own alignment
            // atom; a single-rate FF has only Q, so only the high slot can be filled.
            input_phase_alignment_high_atom = ftk_fanout_if(reg, DB_OPORT_REGOUTHI, ftk_is_ipa);
            input_phase_alignment_low_atom = ftk_fanout_if(reg, DB_OPORT_REGOUTLO, ftk_is_ipa);
        } else {
            input_phase_alignment_high_atom =
                get_atom_via_oterm_iterm(get_output_term_by_type(reg, DB_OPORT_Q), DB_IPORT_DATAIN,
                                         is_input_phase_alignment_atom);
        }
    } else {
        input_phase_alignment_high_atom =
            get_atom_via_oterm_iterm(cursor, DB_IPORT_DATAIN, is_input_phase_alignment_atom);
    }
    // On m_is_dralen_or_mirtel devices neither alignment slot may be filled.
    if (m_is_dralen_or_mirtel) {
        FTK_IE_UNLESS(input_phase_alignment_high_atom == NULL);
        FTK_IE_UNLESS(input_phase_alignment_low_atom == NULL);
    }
    ftk_append(atoms, input_phase_alignment_high_atom);
    ftk_append(atoms, input_phase_alignment_low_atom);

    // The half-rate input is looked for behind each alignment atom when present, else directly on
    // that side's DDIO_IN output; both sides must reach the same atom, which is appended once, and
    // both null counts as equal and appends nothing.
    if (reg_is_ddio_in) {
        CDB_ATOM_NODE* half_rate_input_low =
            input_phase_alignment_low_atom != nullptr
                ? ftk_fanout_if(input_phase_alignment_low_atom, DB_OPORT_DATAOUT, ftk_is_half_rate_input)
                : ftk_fanout_if(reg, DB_OPORT_REGOUTLO, ftk_is_half_rate_input);
        CDB_ATOM_NODE* half_rate_input_high =
            input_phase_alignment_high_atom != nullptr
                ? ftk_fanout_if(input_phase_alignment_high_atom, DB_OPORT_DATAOUT, ftk_is_half_rate_input)
                : ftk_fanout_if(reg, DB_OPORT_REGOUTHI, ftk_is_half_rate_input);
        if (m_is_dralen_or_mirtel) {
            FTK_IE_UNLESS(half_rate_input_low == NULL);
            FTK_IE_UNLESS(half_rate_input_high == NULL);
        }
        if (half_rate_input_low != half_rate_input_high)
            FTK_IE("Half Rate Input not driven by same DDIO_IN atom.");
        else
            ftk_append(atoms, half_rate_input_high);
    }

    // The FIFO follows the register's high output (DDIO) or Q; on m_is_dralen_or_mirtel devices it
    // is an IR FIFO userdes plus any read-clock select driving its read clock, elsewhere a read
    // FIFO behind the high alignment atom or the register.
    if (with_reg) {
        const DB_OUTPUT_PORT_TYPE reg_out = reg_is_ddio_in ? DB_OPORT_REGOUTHI : DB_OPORT_Q;
        if (m_is_dralen_or_mirtel) {
            CDB_ATOM_NODE* userdes = ftk_fanout_if(reg, reg_out, ftk_is_ir_fifo_userdes);
            if (userdes != nullptr) {
                atoms.push_back(userdes);
                CDB_ATOM_NODE* select =
                    get_atom_via_atom_iterm_oterm(userdes, DB_IPORT_READCLK, DB_OPORT_PHASE_CLKOUT);
                if (select != nullptr && select->is_read_fifo_read_clock_select()) atoms.push_back(select);
            }
        } else {
            if (input_phase_alignment_high_atom != nullptr)
                ftk_append(atoms, ftk_fanout_if(input_phase_alignment_high_atom, DB_OPORT_DATAOUT, ftk_is_read_fifo));
            else
                ftk_append(atoms, ftk_fanout_if(reg, reg_out, ftk_is_read_fifo));
        }
    }

    // Delay chains on the DDIO_IN's CLK and CLKN inputs join the cell only when
    // is_t8_inclk_delay_chain_in_io accepts them; others are dropped to null.
    if (reg_is_ddio_in) {
        CDB_ATOM_NODE* t8_pos_clk_dc_atom = get_atom_via_atom_iterm(reg, DB_IPORT_CLK);
        CDB_ATOM_NODE* t8_neg_clk_dc_atom = get_atom_via_atom_iterm(reg, DB_IPORT_CLKN);
        if (t8_pos_clk_dc_atom != nullptr && !is_t8_inclk_delay_chain_in_io(t8_pos_clk_dc_atom))
            t8_pos_clk_dc_atom = nullptr;
        if (t8_neg_clk_dc_atom != nullptr && !is_t8_inclk_delay_chain_in_io(t8_neg_clk_dc_atom))
            t8_neg_clk_dc_atom = nullptr;
        if (m_is_dralen_or_mirtel) {
            FTK_IE_UNLESS(t8_pos_clk_dc_atom == NULL);
            FTK_IE_UNLESS(t8_neg_clk_dc_atom == NULL);
        }
        ftk_append(atoms, t8_pos_clk_dc_atom);
        ftk_append(atoms, t8_neg_clk_dc_atom);
    }

    create_io_path_cell(cluster, DEV_ELEMENT_IO_INPUT_PATH, atoms);
    // Alignment cells get their high/low requirement after the path cell is created, each found by
    // its atom id.
    if (input_phase_alignment_high_atom != nullptr)
        add_high_low_requirement_to_cell(m_fpp_design->get_cell_by_payload(input_phase_alignment_high_atom->get_id()),
                                         FTK_LOC_IDX_HIGH);
    if (input_phase_alignment_low_atom != nullptr)
        add_high_low_requirement_to_cell(m_fpp_design->get_cell_by_payload(input_phase_alignment_low_atom->get_id()),
                                         FTK_LOC_IDX_LOW);
}

// Entry for the data output path: checks its arguments, then runs the shared walk with
// s_output_path.
void FTK_MODULE_IO::create_io_output_path_cells(FPP_CELL* cluster, CDB_ATOM_NODE* obuf, CDB_ATOM_NODE** io_config) {
    FTK_IE_UNLESS_TEXT(cluster, "parent_cell");
    FTK_IE_UNLESS_TEXT(obuf, "obuf_atom");
    FTK_IE_UNLESS(obuf->is_io_obuf());
    FTK_IE_UNLESS_TEXT(io_config, "io_config_atom_ptr");
    create_io_out_path_cells(cluster, obuf, io_config, s_output_path);
}

// Entry for the output-enable path: same argument checks apart from io_config, then the shared
// walk with s_oe_path.
void FTK_MODULE_IO::create_io_oe_path_cells(FPP_CELL* cluster, CDB_ATOM_NODE* obuf, CDB_ATOM_NODE** io_config) {
    FTK_IE_UNLESS_TEXT(cluster, "parent_cell");
    FTK_IE_UNLESS_TEXT(obuf, "obuf_atom");
    FTK_IE_UNLESS(obuf->is_io_obuf());
    create_io_out_path_cells(cluster, obuf, io_config, s_oe_path);
}

// Finds the path register behind the cursor and, when one FF sits between that register and the
// cursor, that FF as reg_2x. x is the cursor's driver seen through wire LUTs, y the driver of x's
// data input. Example: cursor ← FF x ← DDIO_OUT y on the output path gives reg=y, reg_2x=x; cursor
// ← FF x ← alignment y gives reg=x alone. Both outputs are reset first, so every early return
// leaves a defined result.
void FTK_MODULE_IO::find_out_path_register(CDB_ATOM_ITERM* cursor, const FTK_IO_OUT_PATH_KIND& path,
                                           CDB_ATOM_NODE** reg, CDB_ATOM_NODE** reg_2x) {
    *reg = nullptr;
    *reg_2x = nullptr;
    // An absent or undriven cursor means no register.
    if (cursor == nullptr || cursor->get_source() == nullptr) return;
    CDB_ATOM_NODE* x = ftk_driver_through_wire_lut(cursor);
    if (path.is_ddio(x)) {
        *reg = x;
        return;
    }
    // An alignment atom or non-FF driver ends the search with no register.
    if (ftk_is_opa(x) || !x->is_ff()) return;

    const CDB_ATOM_ITERM* x_data = ftk_driven_input(x, DB_IPORT_DATAIN);
    CDB_ATOM_NODE* y = x_data != nullptr ? x_data->get_source()->get_my_node() : nullptr;
    const bool oe = &path == &s_oe_path;
    // An alignment atom in front always makes x the register; for output only a half-rate DDIO_OUT
    // does as well, for OE any DDIO_OUT.
    const bool y_makes_x_the_register = ftk_is_opa(y) || (oe ? ftk_is_ddio_out_atom(y) : is_half_rate_ddio_out(y));
    if (y_makes_x_the_register) {
        *reg = x;
        return;
    }
    if (path.is_ddio(y)) {
        *reg = y;
        *reg_2x = x;
        return;
    }
    // With FF x fed by FF y, y becomes the register and x the 2x when y already has the path's IO
    // mode or a clock phase select clocks it; otherwise x wins if it already has that mode.
    if (ftk_is_ff(y)) {
        if (y->get_mode() == path.register_impl || is_clocked_by_clk_phase_select_atom(y, DB_IPORT_CLK)) {
            *reg = y;
            *reg_2x = x;
            return;
        }
        if (x->get_mode() == path.register_impl) {
            *reg = x;
            return;
        }
        // Failing that, y is still the register when its own data input comes from an alignment or
        // DDIO_OUT atom, and then its Q must drive exactly one fanout.
        const CDB_ATOM_ITERM* y_data = get_input_term_by_type(y, DB_IPORT_DATAIN);
        if (cdb_is_connected(y_data)) {
            CDB_ATOM_NODE* driving_atom_1 = get_atom_via_atom_iterm(y, DB_IPORT_DATAIN);
            FTK_IE_UNLESS_TEXT(driving_atom_1, "driving_atom_1");
            if (ftk_is_opa(driving_atom_1) || ftk_is_ddio_out_atom(driving_atom_1)) {
                const CDB_ATOM_OTERM* ff_oterm = get_output_term_by_type(y, DB_OPORT_Q);
                FTK_IE_UNLESS(::cdb_is_connected(ff_oterm));
                if (ff_oterm != nullptr && ff_oterm->get_number_of_fanout() != 1)
                    FTK_IE("FF driving 2X FF must have fanout=1");
                *reg = y;
                *reg_2x = x;
                return;
            }
        }
    } else if (x->get_mode() == path.register_impl) {
        *reg = x;
        return;
    }
    // Last resort: an x clocked by a clock phase select is the register whatever its mode.
    if (is_clocked_by_clk_phase_select_atom(x, DB_IPORT_CLK)) *reg = x;
}

// Decides whether an FF found by the search may be the path register. Non-modal FFs are rejected.
// A LAB-mode FF is converted to path.register_impl and recorded in m_unclustered_io_atom_hash, but
// only when DDR hardware surrounds it or a clock phase select clocks it, and its Q may drive at
// most one fanout. An FF in any other mode qualifies only when already in path.register_impl;
// otherwise null is returned and it stays out of the cell.
CDB_ATOM_NODE* FTK_MODULE_IO::check_out_path_register(CDB_ATOM_NODE* reg, bool ddr_hardware,
                                                      const FTK_IO_OUT_PATH_KIND& path) {
    if (!reg->is_modal()) return nullptr;
    if (reg->get_mode() == DEV_PHYS_IMPL_LAB) {
        if (!ddr_hardware && !is_clocked_by_clk_phase_select_atom(reg, DB_IPORT_CLK)) return nullptr;
        const unsigned int atom_id = reg->get_id();
        ftk_msg_debug(path.packing_line, static_cast<int>(atom_id));
        const CDB_ATOM_OTERM* ff_oterm = get_output_term_by_type(reg, DB_OPORT_Q);
        FTK_IE_UNLESS(::cdb_is_connected(ff_oterm));
        if (ff_oterm != nullptr && ff_oterm->get_number_of_fanout() > 1) FTK_IE(path.fanout_error);
        FTK_IE_UNLESS(m_unclustered_io_atom_hash.find(atom_id) == m_unclustered_io_atom_hash.end());
        m_unclustered_io_atom_hash[atom_id] = reg;
        reg->set_mode(path.register_impl);
        return reg;
    }
    return reg->get_mode() == path.register_impl ? reg : nullptr;
}

// Shared walk for output and OE paths. Each step begins where the previous one left the cursor:
// pseudo-diff output, then delay chains, then the register search, then alignment and half-rate
// atoms around the register.
void FTK_MODULE_IO::create_io_out_path_cells(FPP_CELL* cluster, CDB_ATOM_NODE* obuf, CDB_ATOM_NODE** io_config,
                                             const FTK_IO_OUT_PATH_KIND& path) {
    const bool oe = &path == &s_oe_path;
    // The hardware's chains per direction; fixed by the first walk, as the module is.
    static const int s_output_limit = m_is_dralen_or_mirtel ? 1 : 2;
    static const int s_oe_limit = m_is_dralen_or_mirtel ? 1 : 2;
    const int delay_chain_limit = oe ? s_oe_limit : s_output_limit;

    CDB_ATOM_NODE* duty_cycle_adj_atom = nullptr;
    // Only the OE path can carry a duty-cycle adjustment atom, taken from m_obuf_to_dca_map for
    // this buffer.
    if (oe) {
        const FTK_ATOM_TO_ATOM_MAP::const_iterator found = m_obuf_to_dca_map.find(obuf);
        if (found != m_obuf_to_dca_map.end()) {
            duty_cycle_adj_atom = found->second;
            FTK_IE_UNLESS(duty_cycle_adj_atom && duty_cycle_adj_atom->is_duty_cycle_adjustment());
        }
    }
    CDB_ATOM_ITERM* cursor = ftk_driven_input(obuf, path.obuf_port);
    // With neither a driven buffer input nor a DCA atom there is nothing to cluster; a DCA alone
    // still produces a cell.
    if (cursor == nullptr && duty_cycle_adj_atom == nullptr) return;
    if (cursor != nullptr) cursor = walk_through_pseudo_diff_out(cluster, cursor, path.pseudo_diff_port);

    std::vector<CDB_ATOM_NODE*> atoms;
    // parse_output_delay_chain receives the chain index and moves the cursor behind each chain;
    // the loop also stops at a null cursor or the device limit, and the register search starts
    // wherever it stopped.
    for (int i = 0; cursor != nullptr && i < delay_chain_limit; ++i) {
        CDB_ATOM_NODE* delay_chain_atom = nullptr;
        CDB_ATOM_NODE* config = nullptr;
        if (!parse_output_delay_chain(i, &cursor, &delay_chain_atom, &config, oe)) break;
        if (oe)
            FTK_IE_UNLESS_TEXT(delay_chain_atom && delay_chain_atom->is_delay_chain(),
                               "oe_delay_chain_atom && oe_delay_chain_atom->is_delay_chain()");
        else
            FTK_IE_UNLESS_TEXT(delay_chain_atom && delay_chain_atom->is_delay_chain(),
                               "output_delay_chain_atom && output_delay_chain_atom->is_delay_chain()");
        atoms.push_back(delay_chain_atom);
        take_io_config(cluster, io_config, config);
    }

    CDB_ATOM_NODE* reg = nullptr;
    CDB_ATOM_NODE* reg_2x = nullptr;
    find_out_path_register(cursor, path, &reg, &reg_2x);

    // Alignment and half-rate atoms in front of the register, high and low.
    CDB_ATOM_NODE* align_high = nullptr;
    CDB_ATOM_NODE* align_low = nullptr;
    CDB_ATOM_NODE* half_rate_high = nullptr;
    CDB_ATOM_NODE* half_rate_low = nullptr;
    // classify sorts the one atom in front of a register input: an alignment atom goes to the
    // align slot, a half-rate DDIO of this path kind to the half-rate slot, anything else is
    // ignored.
    auto classify = [&](CDB_ATOM_NODE* atom, CDB_ATOM_NODE** align, CDB_ATOM_NODE** half_rate) {
        if (ftk_is_opa(atom))
            *align = atom;
        else if (oe ? is_half_rate_ddio_oe(atom) : is_half_rate_ddio_out(atom))
            *half_rate = atom;
    };
    // For OE the atom in front sits on a DDIO_OE's OE input or an FF's data input; without a
    // register only an alignment atom directly on the buffer's OE input is taken.
    if (oe) {
        if (reg != nullptr)
            classify(get_atom_via_atom_iterm(reg, reg->is_ddio_oe() ? DB_IPORT_OE : DB_IPORT_DATAIN), &align_high,
                     &half_rate_high);
        else if (CDB_ATOM_NODE* a = get_atom_via_atom_iterm_oterm(obuf, DB_IPORT_OE, DB_OPORT_DATAOUT); ftk_is_opa(a))
            align_high = a;
    } else if (reg != nullptr && reg->is_ddio_out()) {
        // A DDIO_OUT has separate low and high data inputs, each classified into its own pair of
        // slots.
        classify(get_atom_via_atom_iterm_oterm(reg, DB_IPORT_DATAINLO, DB_OPORT_DATAOUT), &align_low, &half_rate_low);
        classify(get_atom_via_atom_iterm_oterm(reg, DB_IPORT_DATAINHI, DB_OPORT_DATAOUT), &align_high, &half_rate_high);
    } else if (reg != nullptr) {
        classify(get_atom_via_atom_iterm_oterm(reg, DB_IPORT_DATAIN, DB_OPORT_DATAOUT), &align_high, &half_rate_high);
    } else if (CDB_ATOM_NODE* a = get_atom_via_atom_iterm_oterm(obuf, DB_IPORT_BUFFER_IN, DB_OPORT_DATAOUT);
               ftk_is_opa(a)) {
        align_high = a;
    }
    if (m_is_dralen_or_mirtel) {
        if (oe) {
            FTK_IE_UNLESS_TEXT(align_high == NULL, "oe_alignment_atom == NULL");
        } else {
            FTK_IE_UNLESS_TEXT(align_low == NULL, "output_alignment_low_atom == NULL");
            FTK_IE_UNLESS_TEXT(align_high == NULL, "output_alignment_high_atom == NULL");
        }
    }
    // A half-rate DDIO may also sit behind an alignment atom; when found there it overwrites that
    // side's half-rate slot.
    for (auto [align, half_rate] : {std::pair{align_low, &half_rate_low}, std::pair{align_high, &half_rate_high}}) {
        if (align == nullptr) continue;
        CDB_ATOM_NODE* behind = get_atom_via_atom_iterm_oterm(align, DB_IPORT_DATAIN, DB_OPORT_DATAOUT);
        if (oe ? is_half_rate_ddio_oe(behind) : is_half_rate_ddio_out(behind)) *half_rate = behind;
    }

    // The DCA atom's delay-control input may come from an IO config atom, which is taken like
    // those found on the delay chains.
    if (duty_cycle_adj_atom != nullptr) {
        CDB_ATOM_NODE* config =
            get_atom_via_atom_iterm_oterm(duty_cycle_adj_atom, DB_IPORT_DELAYCTRLIN, DB_OPORT_DUTYCYCLEDELAYSETTINGS);
        if (config != nullptr && config->is_io_config()) take_io_config(cluster, io_config, config);
        if (m_is_dralen_or_mirtel) FTK_IE_UNLESS_TEXT(duty_cycle_adj_atom == NULL, "duty_cycle_adj_atom == NULL");
    }

    if (reg != nullptr && reg->is_ff()) {
        // Any alignment, half-rate or DCA atom counts as DDR hardware. Example: a LAB FF with only
        // align_high set is converted into the IO; the same FF with all five null and no
        // phase-select clock becomes null.
        const bool ddr_hardware = align_high != nullptr || align_low != nullptr || half_rate_high != nullptr ||
                                  half_rate_low != nullptr || duty_cycle_adj_atom != nullptr;
        reg = check_out_path_register(reg, ddr_hardware, path);
    }

    if (oe) {
        // Cell order is delay chains, register, alignment and half-rate atoms with high before
        // low, and for OE the DCA last; nulls are skipped.
        for (CDB_ATOM_NODE* atom : {reg, align_high, half_rate_high, duty_cycle_adj_atom}) ftk_append(atoms, atom);
    } else {
        for (CDB_ATOM_NODE* atom : {reg, align_high, align_low, half_rate_high, half_rate_low}) ftk_append(atoms, atom);
    }
    // The 2x register joins last, is set to IO_OUTPUT_FF mode and is recorded in
    // m_unclustered_io_atom_hash unless already there.
    if (reg_2x != nullptr) {
        atoms.push_back(reg_2x);
        reg_2x->set_mode(DEV_PHYS_IMPL_IO_OUTPUT_FF);
        if (m_unclustered_io_atom_hash.find(reg_2x->get_id()) == m_unclustered_io_atom_hash.end())
            m_unclustered_io_atom_hash[reg_2x->get_id()] = reg_2x;
    }

    create_io_path_cell(cluster, oe ? DEV_ELEMENT_IO_OE_PATH : DEV_ELEMENT_IO_OUTPUT_PATH, atoms);
    auto cell_of = [this](const CDB_ATOM_NODE* atom) { return m_fpp_design->get_cell_by_payload(atom->get_id()); };
    // Only output-path alignment and half-rate cells get high/low location requirements.
    if (!oe) {
        if (align_high != nullptr) add_high_low_requirement_to_cell(cell_of(align_high), FTK_LOC_IDX_HIGH);
        if (align_low != nullptr) add_high_low_requirement_to_cell(cell_of(align_low), FTK_LOC_IDX_LOW);
        if (half_rate_high != nullptr) add_high_low_requirement_to_cell(cell_of(half_rate_high), FTK_LOC_IDX_HIGH);
        if (half_rate_low != nullptr) add_high_low_requirement_to_cell(cell_of(half_rate_low), FTK_LOC_IDX_LOW);
    }
    // The register gets an OUT_FF or OE_FF requirement only when it ended in the path's IO mode;
    // the 2x register always gets the matching 2X requirement.
    if (reg != nullptr && reg->is_ff() && reg->is_modal() && reg->get_mode() == path.register_impl)
        cell_of(reg)->add_requirement(FPP_REQUIREMENT(oe ? OE_FF : OUT_FF, FPP_NULL, 1, 0));
    if (reg_2x != nullptr) cell_of(reg_2x)->add_requirement(FPP_REQUIREMENT(oe ? OE_2X_FF : OUT_2X_FF, FPP_NULL, 1, 0));
}
