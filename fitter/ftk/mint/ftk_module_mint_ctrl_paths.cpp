// The dynamic-termination and multi-rank write control paths of output buffers: the DDR
// hardware in front of a buffer's control input becomes one path cell under the DQS
// logic block that serves the buffer's I/O.
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/io/ftk_module_io.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cut/cut_atom_util.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/gen/gen.h"

namespace {

// Accepts only clock phase select atoms; used to ask whether a register's clock comes from a CPS
// clock output.
class FTK_CPS_FILTER : public CUT_ATOM_FILTER {
public:
    bool accept(const CDB_ATOM_NODE* atom) const override { return atom->is_clk_phase_select(); }
};

// Marked connected, to a signal or to a constant.
bool ftk_is_marked_connected(const CDB_ATOM_ITERM* iterm) { return iterm != nullptr && iterm->is_marked_connected(); }

// The atom driving the terminal, seen through a wire or inverter LUT.
CDB_ATOM_NODE* ftk_ctrl_driver(const CDB_ATOM_ITERM* iterm) {
    // Callers pass a terminal that is marked connected; a missing source or source node ends in an
    // internal error.
    const CDB_ATOM_OTERM* driver_oterm = iterm->get_source();
    FTK_IE_UNLESS_TEXT(driver_oterm, "driver_oterm");
    CDB_ATOM_NODE* atom_temp = driver_oterm->get_my_node();
    FTK_IE_UNLESS_TEXT(atom_temp, "atom_temp");
    // When the helper finds nothing through a wire or inverter LUT, the direct source atom is the
    // driver.
    CDB_ATOM_NODE* through = get_atom_driving_wirelut_or_inverter_lut(atom_temp);
    return through != nullptr ? through : atom_temp;
}

// The OCT register (or DDIO output enable) and the 2x register in front of the walk's
// end; both stay null for a path driven from the core.
struct FTK_CTRL_REGISTERS {
    CDB_ATOM_NODE* oct = nullptr;
    CDB_ATOM_NODE* ff_2x = nullptr;
};

// Tests the mode already set on the atom, not what kind of atom it is.
bool ftk_is_io_oe_ff(const CDB_ATOM_NODE* atom) { return atom->get_mode() == DEV_PHYS_IMPL_IO_OE_FF; }

// d is the register at the end of the walk and n the atom at its data input. Checks run in order:
// DDIO OE at n, then alignment or DDIO out at n, then n as a register, then d alone; the first
// match wins.
FTK_CTRL_REGISTERS ftk_classify_register(CDB_ATOM_NODE* d) {
    FTK_CTRL_REGISTERS found;
    const FTK_CPS_FILTER cps_filter;
    CDB_ATOM_NODE* n = get_atom_via_atom_iterm(d, DB_IPORT_DATAIN);
    // A DDIO OE in front is the OCT stage, and d is the 2x register.
    if (n != nullptr && n->is_ddio_oe()) {
        found.oct = n;
        found.ff_2x = d;
        return found;
    }
    // With DDR output hardware in front, d itself is the OCT register and there is no 2x stage.
    if (n != nullptr && (n->is_output_phase_alignment() || n->is_ddio_out())) {
        found.oct = d;
        return found;
    }
    if (n != nullptr && n->is_ff()) {
        // If n is already in OE FF mode or is clocked from a CPS clock output, n is the OCT
        // register and d the 2x register.
        if (ftk_is_io_oe_ff(n) ||
            CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(n, DB_IPORT_CLK, DB_OPORT_PHASE_CLKOUT, 0, false,
                                                         &cps_filter) != nullptr) {
            found.oct = n;
            found.ff_2x = d;
            return found;
        }
        // Otherwise d counts on its own if it is already in OE FF mode.
        if (ftk_is_io_oe_ff(d)) {
            found.oct = d;
            return found;
        }
        const CDB_ATOM_ITERM* n_data = get_input_term_by_type(n, DB_IPORT_DATAIN);
        // For a register pair fed from DDR output hardware, n is the OCT register, and its Q must
        // feed d alone.
        if (ftk_is_marked_connected(n_data)) {
            CDB_ATOM_NODE* driving_atom_1 = n_data->get_source() ? n_data->get_source()->get_my_node() : nullptr;
            FTK_IE_UNLESS_TEXT(driving_atom_1, "driving_atom_1");
            if (driving_atom_1->is_output_phase_alignment() || driving_atom_1->is_ddio_out()) {
                const CDB_ATOM_OTERM* ff_oterm = get_output_term_by_type(n, DB_OPORT_Q);
                FTK_IE_UNLESS_TEXT(::cdb_is_connected(ff_oterm), "::cdb_is_connected(ff_oterm)");
                FTK_IE_UNLESS_TEXT(ff_oterm->get_number_of_fanout() == 1, "FF driving 2X FF must have fanout=1");
                found.oct = n;
                found.ff_2x = d;
                return found;
            }
        }
    } else if (ftk_is_io_oe_ff(d)) {
        found.oct = d;
        return found;
    }
    // As a last resort, d is used alone when a CPS clocks it; otherwise both stay null and the
    // path counts as core driven.
    if (is_clocked_by_clk_phase_select_atom(d, DB_IPORT_CLK)) found.oct = d;
    return found;
}

}  // namespace

// Scans every atom id from 0 to the maximum inclusive. The call sits before && so each obuf is
// processed even after one fails, and the result is false if any failed.
bool FTK_MODULE_MINT::create_dqslb_dynamic_oct_ctrl_path_cells() {
    bool result = true;
    const int max_atom_id = m_fitcc_design->get_max_atom_id();
    for (int atom_id = 0; atom_id <= max_atom_id; ++atom_id) {
        CDB_ATOM_NODE* atom = m_fitcc_design->get_cdb_atom_node(atom_id);
        if (atom == nullptr || !atom->is_io_obuf()) continue;
        if (!ftk_is_marked_connected(get_input_term_by_type(atom, DB_IPORT_DYNAMICTERMINATIONCONTROL))) continue;
        result = create_ctrl_path_cell(DQSLB_DYNAMIC_OCT_CONTROL_PATH, atom) && result;
    }
    return result;
}

// Does nothing on architectures without this path. Every obuf is passed on; create_ctrl_path_cell
// returns true when the IO_CONFIG select input is not connected.
bool FTK_MODULE_MINT::create_dqslb_multi_rank_write_ctrl_path_cells() {
    if (!m_arch->has_multi_rank_write_ctrl_path()) return true;
    bool result = true;
    const int max_atom_id = m_fitcc_design->get_max_atom_id();
    for (int atom_id = 0; atom_id <= max_atom_id; ++atom_id) {
        CDB_ATOM_NODE* atom = m_fitcc_design->get_cdb_atom_node(atom_id);
        if (atom == nullptr || !atom->is_io_obuf()) continue;
        result = create_ctrl_path_cell(DQSLB_MULTI_RANK_WRITE_CONTROL_PATH, atom) && result;
    }
    return result;
}

// Walks back from the control input through up to the architecture's limit of delay chains to the
// DDR registers. It then finds or creates the path cell under a DQS logic block, adds a cell per
// hardware atom and links the block to the I/O cell. Returns false only after posting an
// unsupported-configuration error.
bool FTK_MODULE_MINT::create_ctrl_path_cell(const FPP_SYMBOL& ctrl_path_symbol, CDB_ATOM_NODE* obuf_atom) {
    FTK_IE_UNLESS_TEXT(obuf_atom != NULL, "obuf_atom");

    CDB_ATOM_ITERM* walk = nullptr;
    CDB_ATOM_NODE* io_config_atom = nullptr;
    if (ctrl_path_symbol == DQSLB_DYNAMIC_OCT_CONTROL_PATH) {
        walk = get_input_term_by_type(obuf_atom, DB_IPORT_DYNAMICTERMINATIONCONTROL);
    } else if (ctrl_path_symbol == DQSLB_MULTI_RANK_WRITE_CONTROL_PATH) {
        // The multi-rank select comes from the IO_CONFIG cell inside the obuf's I/O cluster;
        // without one, walk stays null and the call returns true.
        FPP_CELL* io_cluster_cell = get_io_cluster(obuf_atom);
        FTK_IE_UNLESS_TEXT(io_cluster_cell, "io_cluster_cell");
        FPP_CELL* io_config_cell = io_cluster_cell->contained_cell(IO_CONFIG);
        CDB_ATOM_NODE* atom = io_config_cell != nullptr ? get_atom_from_fpp_cell(io_config_cell) : nullptr;
        if (atom != nullptr && atom->is_io_config()) {
            walk = get_input_term_by_type(atom, DB_IPORT_MULTIRANKSELECTWRITE);
            io_config_atom = atom;
        }
    } else {
        FTK_IE("");
    }
    if (!ftk_is_marked_connected(walk)) return true;

    CDB_ATOM_NODE* first_driver = ftk_ctrl_driver(walk);
    // With a pseudo-differential output in front, the walk restarts at that output's own
    // termination control input.
    if (first_driver->is_pseudo_diff_out())
        walk = get_input_term_by_type(first_driver, DB_IPORT_DYNAMICTERMINATIONCONTROL);

    std::vector<CDB_ATOM_NODE*> path_atoms;
    CDB_ATOM_NODE* dqs_config_atom = nullptr;
    // parse_dyn_oct_delay_chain moves walk past each delay chain it accepts, and a false return
    // stops the walk where it stands. Every DQS_CONFIG met on the way must be the same atom.
    for (int i = 0; walk != nullptr && i < m_arch->max_delay_chains_in_ouput_path(); ++i) {
        CDB_ATOM_NODE* oe_delay_chain_atom = nullptr;
        CDB_ATOM_NODE* config = nullptr;
        if (!parse_dyn_oct_delay_chain(i, &walk, &oe_delay_chain_atom, &config)) break;
        FTK_IE_UNLESS(oe_delay_chain_atom && oe_delay_chain_atom->is_delay_chain());
        path_atoms.push_back(oe_delay_chain_atom);
        if (config == nullptr) continue;
        FTK_IE_UNLESS_TEXT(config->is_dqs_config(), "dqs_config_atom->is_dqs_config()");
        if (dqs_config_atom == nullptr) {
            dqs_config_atom = config;
        } else if (config != dqs_config_atom) {
            FTK_IE(stl_sprintf("More than one DQS_CONFIG primitive is associated with delay chains in the %s for I/O "
                               "obuf ID=%d.  dqs_config #1=%d, #2=%d",
                               ctrl_path_symbol.cname(), static_cast<int>(obuf_atom->get_id()),
                               static_cast<int>(dqs_config_atom->get_id()), static_cast<int>(config->get_id()))
                       .c_str());
        }
    }

    // When both the DQS_CONFIG and the obuf sit in a DQ group, it must be the same group.
    FPP_CELL* dqs_config_cell = get_cell_of_atom(dqs_config_atom);
    if (FPP_CELL* dqs_config_group = dqs_config_cell != nullptr ? dqs_config_cell->ancestor(DQ_GROUP) : nullptr) {
        FPP_CELL* obuf_cell = get_cell_of_atom(obuf_atom);
        FTK_IE_UNLESS_TEXT(obuf_cell, "obuf_cell");
        FPP_CELL* obuf_group = obuf_cell->ancestor(DQ_GROUP);
        if (obuf_group != nullptr) FTK_IE_UNLESS(obuf_group == dqs_config_group);
    }

    FTK_CTRL_REGISTERS registers;
    if (walk != nullptr) {
        // Looks at the atom left after the delay chains. A DDIO OE is the OCT stage by itself, a
        // register is classified, and anything else leaves the path core driven.
        CDB_ATOM_NODE* d = ftk_ctrl_driver(walk);
        if (d->is_ddio_oe())
            registers.oct = d;
        else if (d->is_ff())
            registers = ftk_classify_register(d);
    }
    CDB_ATOM_NODE* oct_atom = registers.oct;
    CDB_ATOM_NODE* ff_2x_atom = registers.ff_2x;

    CDB_ATOM_NODE* oe_alignment_atom = nullptr;
    CDB_ATOM_NODE* ddio_out_atom = nullptr;
    if (oct_atom != nullptr) {
        // The stage before the OCT atom is read from OE for a DDIO OE and from DATAIN for a
        // register.
        CDB_ATOM_NODE* x = get_atom_via_atom_iterm(oct_atom, oct_atom->is_ddio_oe() ? DB_IPORT_OE : DB_IPORT_DATAIN);
        if (x != nullptr && x->is_output_phase_alignment()) oe_alignment_atom = x;
        if (x != nullptr && x->is_ddio_out()) ddio_out_atom = x;
    } else {
        // Without an OCT stage, the obuf's OE may still be fed by an alignment block's DATAOUT.
        CDB_ATOM_NODE* x = get_atom_via_atom_iterm_oterm(obuf_atom, DB_IPORT_OE, DB_OPORT_DATAOUT);
        if (x != nullptr && x->is_output_phase_alignment()) oe_alignment_atom = x;
    }
    if (!m_arch->has_output_alignment_block()) FTK_IE_UNLESS(oe_alignment_atom == NULL);
    if (oe_alignment_atom != nullptr) {
        // A DDIO out behind the alignment block replaces one found directly at the OCT input.
        CDB_ATOM_NODE* x = get_atom_via_atom_iterm_oterm(oe_alignment_atom, DB_IPORT_DATAIN, DB_OPORT_DATAOUT);
        if (x != nullptr && x->is_ddio_out()) ddio_out_atom = x;
    }
    // Register atoms follow the delay chains in this fixed order; nulls are skipped.
    for (CDB_ATOM_NODE* atom : {oct_atom, oe_alignment_atom, ddio_out_atom, ff_2x_atom})
        if (atom != nullptr) path_atoms.push_back(atom);

    FPP_CELL* io_cell = get_io_cell(get_cell_of_atom(obuf_atom));
    FTK_IE_UNLESS_TEXT(io_cell, "io_cell");

    FPP_CELL* dqslb_cell = dqs_config_cell != nullptr ? get_nearest_dqslb_cell(dqs_config_cell) : nullptr;
    if (dqslb_cell == nullptr) dqslb_cell = get_nearest_dqslb_cell(io_cell);

    // An existing path cell is found in one of three ways: through a cell already holding a path
    // atom, through the single path under the DQS logic block, or inside the obuf's DQ group.
    FPP_CELL* path_cell = nullptr;
    if (!path_atoms.empty()) {
        for (CDB_ATOM_NODE* atom : path_atoms) {
            FPP_CELL* cell = get_cell_of_atom(atom);
            if (cell == nullptr) continue;
            // Every path atom that already has a cell must sit under the same path cell of this
            // type.
            FPP_CELL* ancestor = cell->ancestor(ctrl_path_symbol);
            FTK_IE_UNLESS(ancestor != NULL && ancestor->type() == ctrl_path_symbol);
            FTK_IE_UNLESS_TEXT(path_cell == nullptr || path_cell == ancestor,
                               "Control Path (Dyn OCT or MULTI_RANK_WRITE) path is associated with more than one "
                               "(OCT or MULTI_RANK_WRITE) cell");
            path_cell = ancestor;
        }
    } else if (dqslb_cell != nullptr) {
        const std::vector<FPP_CELL*> paths = dqslb_cell->descendants(ctrl_path_symbol);
        FTK_IE_UNLESS_TEXT(paths.size() <= 1, "More than one (Dyn OCT or MULTI_RANK_WRITE) path is associated with DQ_GROUP");
        // A path with no atoms here is core driven, so the existing path cell must be empty too.
        if (paths.size() == 1) {
            path_cell = paths.front();
            FTK_IE_UNLESS_TEXT(path_cell->children().empty(),
                               "DQ_GROUP driven by two different (Dyn OCT or MULTI_RANK_WRITE) control paths - One "
                               "has hardened logic, the other is driven by the core.");
        }
    } else if (FPP_CELL* dq_group = io_cell->ancestor(DQ_GROUP)) {
        const std::vector<FPP_CELL*> paths = dq_group->descendants(ctrl_path_symbol);
        if (!paths.empty()) {
            path_cell = paths.front();
            dqslb_cell = path_cell->parent();
            FTK_IE_UNLESS(dqslb_cell && dqslb_cell->type() == DQS_LOGIC_BLOCK);
        } else {
            // Takes the first DQS logic block in the group that has no DQSSIGS link yet.
            for (FPP_CELL* block : dq_group->descendants(DQS_LOGIC_BLOCK)) {
                if (block->has_link(DQSSIGS)) continue;
                dqslb_cell = block;
                break;
            }
        }
    }

    // With no path cell yet, a DQS logic block is picked or made, then the path cell is created
    // with one child per path atom.
    if (path_cell == nullptr) {
        if (dqslb_cell == nullptr && dqs_config_cell != nullptr) dqslb_cell = get_nearest_dqslb_cell(dqs_config_cell);
        if (dqslb_cell == nullptr) {
            FPP_CELL* dq_group = io_cell->ancestor(DQ_GROUP);
            // A new DQS logic block is only made inside a DQ group, so here an error is posted
            // naming the obuf and the IO_CONFIG atom or NULL.
            if (dq_group == nullptr) {
                if (ctrl_path_symbol == DQSLB_DYNAMIC_OCT_CONTROL_PATH) {
                    MSG_FTK::E::FTK_DYNAMIC_OCT_CONFIGURATION_NOT_SUPPORTED_ERROR(obuf_atom->get_string_hpath())->post();
                } else {
                    MSG_FTK::E::FTK_UNSUPPORTED_MULTIRANK_MINT_CONFIGURATION(
                        io_config_atom != nullptr ? io_config_atom->get_string_hpath() : "NULL",
                        obuf_atom->get_string_hpath())
                        ->post();
                }
                return false;
            }
            dqslb_cell = create_new_dqslb_cell();
            dq_group->add_child(dqslb_cell);
        }
        // The cell name is the block's name, an underscore and the symbol's name.
        path_cell = create_cell(ctrl_path_symbol, dqslb_cell->name() + "_" + ctrl_path_symbol.name());
        dqslb_cell->add_child(path_cell);
        for (CDB_ATOM_NODE* atom : path_atoms) {
            FPP_CELL* cell = nullptr;
            if (atom->is_delay_chain()) {
                cell = create_cell(DELAY_CHAIN, atom);
                ftk_module_add_delay_chain_requirements(cell);
            } else if (atom->is_ddio_oe()) {
                cell = create_cell(MP_DDIO_OE, atom);
            } else if (atom->is_ff() && atom == ff_2x_atom) {
                cell = create_cell(FF, atom);
                cell->add_requirement(FPP_REQUIREMENT(OCT_2X_FF, FPP_NULL, 1, 0));
            } else if (atom->is_ff()) {
                cell = create_cell(MP_DDIO_OE, atom);
            } else if (atom->is_output_phase_alignment()) {
                cell = create_cell(OUTPUT_ALIGNMENT, atom);
            } else if (atom->is_ddio_out()) {
                cell = create_cell(DDIO_OUT, atom);
            }
            FTK_IE_UNLESS_TEXT(cell, "cell");
            path_cell->add_child(cell);
        }
        // Each path atom must have matched one of the branches above, so children and atoms line
        // up one to one.
        FTK_IE_UNLESS_TEXT(path_cell->children().size() == path_atoms.size(), "num_children == num_atoms");
    } else if (dqslb_cell == nullptr) {
        dqslb_cell = path_cell->ancestor(DQS_LOGIC_BLOCK);
        FTK_IE_UNLESS(dqslb_cell != NULL && dqslb_cell->type() == DQS_LOGIC_BLOCK);
    }

    // A modal OCT register not yet in OE FF mode is switched to it when DDR hardware is in front
    // or a CPS clocks it.
    if (oct_atom != nullptr && oct_atom->is_ff() && oct_atom->is_modal() && !ftk_is_io_oe_ff(oct_atom)) {
        const bool ddr_driven = oe_alignment_atom != nullptr || ddio_out_atom != nullptr
                                    ? true
                                    : is_clocked_by_clk_phase_select_atom(oct_atom, DB_IPORT_CLK);
        if (ddr_driven) {
            ftk_msg_debug("FTK_MODULE_MINT: Automatically packing OCT FF %d into an DEV_PHYS_IMPL_IO_OE_FF because it "
                          "is driven by DDR hardware",
                          static_cast<int>(oct_atom->get_id()));
            oct_atom->set_mode(DEV_PHYS_IMPL_IO_OE_FF);
        }
    }
    // A 2x register, when found, is put in output FF mode.
    if (ff_2x_atom != nullptr) ff_2x_atom->set_mode(DEV_PHYS_IMPL_IO_OUTPUT_FF);

    FTK_IE_UNLESS_TEXT(dqslb_cell, "dqslb_cell");
    // Links the DQS logic block and the I/O cell through DQSSIGS once, then clusters the
    // DQS_CONFIG with the block when one was found.
    create_link_unless_exists(dqslb_cell, DQSSIGS, io_cell, DQSSIGS);
    if (dqs_config_atom != nullptr) cluster_dqs_config_if_necessary(dqs_config_atom, dqslb_cell);
    return true;
}
