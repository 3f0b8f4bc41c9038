// The path cells of the DQS logic blocks that the design stage builds from the netlist:
// postamble and VFIFO paths, the clock phase selects' leveling-mux paths, and the DQS
// bus paths with their links to the I/O clusters.
#include <list>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_module_resources.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_add_cmd_ops.h"
#include "fitter/ftk/mint/ftk_module_mint_arch.h"
#include "fitter/ftk/mint/ftk_module_mint_msgs.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cut/cut_atom_util.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"

namespace {

// Filter that accepts only non-null delay-chain atoms. It limits the destinations of the DQS
// enable output to delay chains.
class FTK_DELAY_CHAIN_FILTER : public CUT_ATOM_FILTER {
public:
    bool accept(const CDB_ATOM_NODE* atom) const override { return atom != nullptr && atom->is_delay_chain(); }
};

// The DQS delay chain that the output of `atom` feeds on `iport`; null for none.
CDB_ATOM_NODE* ftk_dqs_delay_chain_fed_on(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE oport, DB_INPUT_PORT_TYPE iport) {
    return get_atom_via_oterm_iterm(get_output_term_by_type(atom, oport), iport, is_dqs_delay_chain);
}

// Takes one atom of a built path off its seed set.
void ftk_take_from(FTK_ATOM_SET& atoms, CDB_ATOM_NODE* atom, const char* condition) {
    if (atom == nullptr) return;
    const FTK_ATOM_SET::iterator it = atoms.find(atom);
    // The atom must still be in its seed set. Taking an atom that an earlier block already claimed
    // is an internal error that carries the condition text.
    FTK_IE_UNLESS_TEXT(it != atoms.end(), condition);
    atoms.erase(it);
}

}  // namespace

// Gathers every postamble and VFIFO atom into DQS logic blocks. Each pass of the main loop seeds
// one new block from a leftover atom, pulls in the atoms connected to it, builds their cells, and
// removes them from the seed sets. A final scan checks that every such atom's cell landed under a
// postamble or VFIFO path.
bool FTK_MODULE_MINT::create_dqslb_postamble_sampling_path_cells() {
    FTK_ATOM_SET dqs_enable_ctrl_atoms;
    FTK_ATOM_SET vfifo_atoms;
    FTK_ATOM_SET postamble_ddio_out_atoms;
    const int max_atom_id = m_fitcc_design->get_max_atom_id();
    // Sorts the atoms into three seed sets. A DQS enable ctrl or VFIFO outside such a path is an
    // internal error, as is any path atom of another kind.
    for (int atom_id = 0; atom_id <= max_atom_id; ++atom_id) {
        CDB_ATOM_NODE* atom = m_fitcc_design->get_cdb_atom_node(atom_id);
        if (atom == nullptr) continue;
        if (is_atom_in_postamble_or_vfifo_path(atom)) {
            if (atom->is_dqs_enable_ctrl())
                dqs_enable_ctrl_atoms.insert(atom);
            else if (atom->is_vfifo())
                vfifo_atoms.insert(atom);
            else if (atom->is_ddio_out())
                postamble_ddio_out_atoms.insert(atom);
            else
                FTK_IE("Unknown postamble atom");
        } else {
            FTK_IE_UNLESS(!atom->is_dqs_enable_ctrl());
            FTK_IE_UNLESS(!atom->is_vfifo());
        }
    }

    const bool has_vfifo_path = m_arch->has_vfifo_path();
    size_t previous_total = 0;
    // Seeds are taken in a fixed order: enable ctrls first, then VFIFOs, then DDIO outs. This lets
    // an enable ctrl claim its own VFIFO and DDIO before either could seed a separate block.
    while (!dqs_enable_ctrl_atoms.empty() || !vfifo_atoms.empty() || !postamble_ddio_out_atoms.empty()) {
        CDB_ATOM_NODE* dqs_enable_ctrl_atom = nullptr;
        CDB_ATOM_NODE* vfifo_atom = nullptr;
        CDB_ATOM_NODE* ddio_out_low_atom = nullptr;
        CDB_ATOM_NODE* ddio_out_high_atom = nullptr;
        if (!dqs_enable_ctrl_atoms.empty()) {
            dqs_enable_ctrl_atom = *dqs_enable_ctrl_atoms.begin();
            FTK_IE_UNLESS_TEXT(dqs_enable_ctrl_atom != NULL, "dqs_enable_ctrl_atom");
        } else if (!vfifo_atoms.empty()) {
            vfifo_atom = *vfifo_atoms.begin();
            FTK_IE_UNLESS_TEXT(vfifo_atom != NULL, "vfifo_atom");
        } else {
            ddio_out_low_atom = *postamble_ddio_out_atoms.begin();
            FTK_IE_UNLESS_TEXT(ddio_out_low_atom != NULL, "ddio_out_low_atom");
        }
        // The total is measured before this pass removes anything. It must shrink on every pass;
        // for example, sets holding 3, 1 and 2 atoms give 6, so the next pass must see fewer than
        // 6.
        const size_t total = dqs_enable_ctrl_atoms.size() + vfifo_atoms.size() + postamble_ddio_out_atoms.size();
        if (total == previous_total) FTK_IE("Infinite loop");
        previous_total = total;

        // Each pass creates exactly one new block.
        FPP_CELL* dqslb = create_new_dqslb_cell();
        FPP_CELL* postamble_path = nullptr;
        if (dqs_enable_ctrl_atom != nullptr) {
            postamble_path = create_cell(DQSLB_POSTAMBLE_PATH, dqslb->name() + "_POSTAMBLE");
            dqslb->add_child(postamble_path);

            CDB_ATOM_NODE* t11_enable_dc = nullptr;
            CDB_ATOM_NODE* t11_disable_n_dc = nullptr;
            const FTK_DELAY_CHAIN_FILTER delay_chain_filter;
            // The delay chains on DQSENABLEOUT are classified. The one whose DATAOUT feeds a DQS
            // delay chain on DQSIN is the T11 enable chain; the one feeding DQSIN_ALT is the
            // disable-n chain. Each may appear at most once, and a disable-n chain without an
            // enable chain is an error.
            const CUT_ATOM_VECTOR dc_atoms =
                CUT_ATOM_UTIL::get_atoms_via_atom_oterm(dqs_enable_ctrl_atom, DB_OPORT_DQSENABLEOUT, 0,
                                                        &delay_chain_filter);
            for (CDB_ATOM_NODE* dc_atom : dc_atoms) {
                FTK_IE_UNLESS(dc_atom->is_delay_chain());
                if (ftk_dqs_delay_chain_fed_on(dc_atom, DB_OPORT_DATAOUT, DB_IPORT_DQSIN) != nullptr) {
                    if (t11_enable_dc != nullptr)
                        FTK_IE("Found more than one DQS Enable T11 delay chain driven by DQS_CONFIG::DQS_ENABLE_OUT");
                    t11_enable_dc = dc_atom;
                } else if (ftk_dqs_delay_chain_fed_on(dc_atom, DB_OPORT_DATAOUT, DB_IPORT_DQSIN_ALT) != nullptr) {
                    if (t11_disable_n_dc != nullptr)
                        FTK_IE(
                            "Found more than one DQS DISABLE N T11 delay chain driven by "
                            "DQS_CONFIG::DQS_ENABLE_OUT");
                    t11_disable_n_dc = dc_atom;
                }
            }
            if (t11_disable_n_dc != nullptr && t11_enable_dc == nullptr)
                FTK_IE("Found DQS DISABLE N T11 delay chain without a DQS Enable T11 Delay chain");

            // The DQS delay chain is reached through the T11 enable chain when there is one,
            // otherwise straight from the enable output. It must exist either way.
            CDB_ATOM_NODE* dqs_dc_atom =
                t11_enable_dc != nullptr
                    ? ftk_dqs_delay_chain_fed_on(t11_enable_dc, DB_OPORT_DATAOUT, DB_IPORT_DQSIN)
                    : ftk_dqs_delay_chain_fed_on(dqs_enable_ctrl_atom, DB_OPORT_DQSENABLEOUT, DB_IPORT_DQSIN);
            if (dqs_dc_atom == nullptr) FTK_IE("DQS_ENABLE_CTRL not correcly connected to DQS_DELAY_CHAIN");
            // A delay chain on the delayed enable output, if any, also joins the postamble path.
            CDB_ATOM_NODE* output_dc = get_atom_via_oterm_iterm(
                get_output_term_by_type(dqs_enable_ctrl_atom, DB_OPORT_DQSENABLEOUT_DELAYED), DB_IPORT_DATAIN,
                is_delay_chain);

            postamble_path->add_child(create_cell(DQS_ENABLE_CTRL, dqs_enable_ctrl_atom));
            // Null entries are skipped, so the path gets between zero and three delay-chain cells.
            for (CDB_ATOM_NODE* dc_atom : {t11_enable_dc, t11_disable_n_dc, output_dc})
                if (dc_atom != nullptr) create_new_delay_chain_cell(dc_atom, postamble_path);

            // The source of the enable ctrl's data input brings its VFIFO or DDIO out into this
            // block. Because the seed here is an enable ctrl, both are still null, and the checks
            // enforce that.
            if (CDB_ATOM_NODE* src = get_db_iport_source(dqs_enable_ctrl_atom, DB_IPORT_DQSENABLE_DATAIN)) {
                if (src->is_vfifo()) {
                    FTK_IE_UNLESS_TEXT(vfifo_atom == NULL, "vfifo_atom == NULL");
                    vfifo_atom = src;
                } else if (src->is_ddio_out()) {
                    FTK_IE_UNLESS_TEXT(ddio_out_low_atom == NULL, "ddio_out_low_atom == NULL");
                    ddio_out_low_atom = src;
                }
            }

            std::list<CDB_ATOM_NODE*> ctrlout_dsts;
            get_db_oport_dests(ctrlout_dsts, dqs_enable_ctrl_atom, DB_OPORT_DQSENABLEOUT, 0);
            FTK_IE_UNLESS(!ctrlout_dsts.empty());
            // Every DQSENABLEOUT destination must be one of these: the DQS delay chain, the T11
            // enable chain when it feeds that same DQS chain, the disable-n chain, or a flip-flop.
            // At least one destination must be one of the first two.
            const bool t11_feeds_dqs_dc =
                t11_enable_dc != nullptr &&
                ftk_dqs_delay_chain_fed_on(t11_enable_dc, DB_OPORT_DATAOUT, DB_IPORT_DQSIN) == dqs_dc_atom;
            bool found_dc = false;
            for (CDB_ATOM_NODE* ctrlout_dst : ctrlout_dsts) {
                if (ctrlout_dst == dqs_dc_atom || (t11_feeds_dqs_dc && ctrlout_dst == t11_enable_dc)) {
                    found_dc = true;
                } else if (ctrlout_dst != t11_disable_n_dc) {
                    FTK_IE_UNLESS(ctrlout_dst->is_ff());
                }
            }
            FTK_IE_UNLESS(found_dc);

            // The core flip-flop that samples the DQS chain's tracking input joins the postamble
            // path.
            if (CDB_ATOM_NODE* sample_ff = find_core_tracking_sample_ff(dqs_dc_atom))
                postamble_path->add_child(create_cell(FF, sample_ff));
        }

        // On architectures with a VFIFO path, the VFIFO and DDIO outs go under their own path
        // cell. The VFIFO's high and low data inputs bring in DDIO outs. The low one is taken only
        // if the enable ctrl did not already supply one, and a high DDIO is accepted only
        // alongside a low one.
        if (has_vfifo_path) {
            if (vfifo_atom != nullptr || ddio_out_low_atom != nullptr) {
                FPP_CELL* vfifo_path = create_cell(DQSLB_VFIFO_PATH, dqslb->name() + "_VFIFO_PATH");
                dqslb->add_child(vfifo_path);
                if (vfifo_atom != nullptr) {
                    vfifo_path->add_child(create_cell(VFIFO, vfifo_atom));
                    CDB_ATOM_NODE* high = get_db_iport_source(vfifo_atom, DB_IPORT_VFIFO_DATAINHI);
                    if (high != nullptr && high->is_ddio_out()) ddio_out_high_atom = high;
                    CDB_ATOM_NODE* low = get_db_iport_source(vfifo_atom, DB_IPORT_VFIFO_DATAINLO);
                    if (low != nullptr && low->is_ddio_out()) {
                        FTK_IE_UNLESS_TEXT(ddio_out_low_atom == NULL, "ddio_out_low_atom == NULL");
                        ddio_out_low_atom = low;
                    }
                }
                if (ddio_out_low_atom != nullptr) {
                    FPP_CELL* low_cell = create_cell(DDIO_OUT, ddio_out_low_atom);
                    vfifo_path->add_child(low_cell);
                    // The high/low requirement records which of the pair each DDIO out takes.
                    add_high_low_requirement_to_cell(low_cell, FTK_LOC_IDX_LOW);
                    if (ddio_out_high_atom != nullptr) {
                        FPP_CELL* high_cell = create_cell(DDIO_OUT, ddio_out_high_atom);
                        vfifo_path->add_child(high_cell);
                        add_high_low_requirement_to_cell(high_cell, FTK_LOC_IDX_HIGH);
                    }
                } else if (ddio_out_high_atom != nullptr) {
                    FTK_IE("ddio_out_high_atom == NULL");
                }
            }
        } else {
            // Without a VFIFO path, no VFIFO is expected. A postamble DDIO out then sits directly
            // in the postamble path, so an enable ctrl must have created one.
            FTK_IE_UNLESS_TEXT(vfifo_atom == NULL, "vfifo_atom == NULL");
            if (ddio_out_low_atom != nullptr) {
                if (postamble_path == nullptr) FTK_IE("Found a postamble DDIO without a DQS Enable Ctrl");
                postamble_path->add_child(create_cell(DDIO_OUT, ddio_out_low_atom));
            }
        }

        // Every atom this block used leaves its seed set, including a DDIO out that was seeded or
        // pulled in from a VFIFO.
        ftk_take_from(dqs_enable_ctrl_atoms, dqs_enable_ctrl_atom, "it != dqs_enable_ctrl_atoms.end()");
        ftk_take_from(vfifo_atoms, vfifo_atom, "it != vfifo_atoms.end()");
        ftk_take_from(postamble_ddio_out_atoms, ddio_out_high_atom, "it != postamble_ddio_out_atoms.end()");
        ftk_take_from(postamble_ddio_out_atoms, ddio_out_low_atom, "it != postamble_ddio_out_atoms.end()");
    }

    // Checks that every postamble or VFIFO atom now has a cell under one of the two path types.
    for (int atom_id = 0; atom_id <= max_atom_id; ++atom_id) {
        CDB_ATOM_NODE* atom = m_fitcc_design->get_cdb_atom_node(atom_id);
        if (atom == nullptr || !is_atom_in_postamble_or_vfifo_path(atom)) continue;
        FPP_CELL* cell = get_cell_of_atom(atom);
        FTK_IE_UNLESS_TEXT(cell != NULL, "cell");
        if (cell->ancestor(DQSLB_POSTAMBLE_PATH) == nullptr && cell->ancestor(DQSLB_VFIFO_PATH) == nullptr)
            FTK_IE("Found unclustered postamble cell");
    }
    return true;
}

// Makes clock phase select cells and places each in a DQS logic block in three passes. It then
// links blocks through the enable ctrls' DQS signal inputs. Address/command selects get no cell
// here and are only dropped from the unclustered map at the end.
bool FTK_MODULE_MINT::create_dqslb_mux_paths_cells() {
    std::vector<CDB_ATOM_NODE*> add_cmd_cps_atoms;
    std::vector<CDB_ATOM_NODE*> cps_atoms;
    // Cells are created only after this scan, because create_cell erases entries from the map
    // being iterated.
    for (const auto& entry : m_unclustered_mint_atom_map) {
        CDB_ATOM_NODE* atom = entry.second;
        FTK_IE_UNLESS_TEXT(atom != NULL, "atom");
        if (!atom->is_clk_phase_select()) continue;
        // Without the address/command manager no select is an address/command one.
        if (m_add_cmd_mgr != nullptr && m_add_cmd_mgr->is_add_cmd_clock_phase_select(atom)) {
            add_cmd_cps_atoms.push_back(atom);
            continue;
        }
        cps_atoms.push_back(atom);
    }

    int num_cps_cells = 0;
    int num_new_dqslbs = 0;
    std::vector<FPP_CELL*> cps_cells;
    for (CDB_ATOM_NODE* atom : cps_atoms) {
        FPP_CELL* cell = create_cell(CLK_PHASE_SELECT, atom);
        cps_cells.push_back(cell);
        ++num_cps_cells;
        // First pass: only selects fed by a DQS config are clustered. A true result from
        // cluster_cps_cell is counted as a new block.
        if (get_dqs_config_from_inputs(atom) != nullptr && cluster_cps_cell(cell, false)) ++num_new_dqslbs;
    }

    // Second pass, only on VFIFO architectures: unplaced selects whose PHASE_CLKOUT reaches a DQS
    // enable ctrl cell, or a cell under a VFIFO path, are clustered and must end up in a block.
    if (m_arch->has_vfifo_path()) {
        for (FPP_CELL* cell : cps_cells) {
            if (cell->ancestor(DQS_LOGIC_BLOCK) != nullptr) continue;
            std::list<CDB_ATOM_NODE*> clkout_dsts;
            get_db_oport_dests(clkout_dsts, get_atom_from_fpp_cell(cell), DB_OPORT_PHASE_CLKOUT, 0);
            bool reaches_postamble = false;
            for (CDB_ATOM_NODE* clkout_dst_atom : clkout_dsts) {
                FTK_IE_UNLESS_TEXT(clkout_dst_atom != NULL, "clkout_dst_atom");
                FPP_CELL* dst_cell = get_cell_of_atom(clkout_dst_atom);
                if (dst_cell != nullptr &&
                    (dst_cell->type() == DQS_ENABLE_CTRL || dst_cell->ancestor(DQSLB_VFIFO_PATH) != nullptr)) {
                    reaches_postamble = true;
                    break;
                }
            }
            if (!reaches_postamble) continue;
            if (cluster_cps_cell(cell, true)) ++num_new_dqslbs;
            FTK_IE_UNLESS_TEXT(cell->ancestor(DQS_LOGIC_BLOCK) != NULL, "curr_dqslb");
        }
    }

    // Third pass: every select still unplaced is clustered. After this pass, every select cell
    // made here has a block.
    for (FPP_CELL* cell : cps_cells) {
        if (cell->ancestor(DQS_LOGIC_BLOCK) != nullptr) continue;
        if (cluster_cps_cell(cell, true)) ++num_new_dqslbs;
        FTK_IE_UNLESS_TEXT(cell->ancestor(DQS_LOGIC_BLOCK) != NULL, "curr_dqslb");
    }

    // For each enable ctrl, a DQSSIGSIN_A or DQSSIGSIN_B source that sits in a block links that
    // block to the enable ctrl's block.
    for (FPP_CELL* enable_cell : m_fpp_design->get_cells(DQS_ENABLE_CTRL)) {
        CDB_ATOM_NODE* dqs_enable_ctrl_atom = get_atom_from_fpp_cell(enable_cell);
        FTK_IE_UNLESS(dqs_enable_ctrl_atom && dqs_enable_ctrl_atom->is_dqs_enable_ctrl());
        FPP_CELL* dqslb = get_dqslb_cell(get_cell_of_atom(dqs_enable_ctrl_atom));
        FTK_IE_UNLESS_TEXT(dqslb != NULL, "dqslb");
        for (DB_INPUT_PORT_TYPE port : {DB_IPORT_DQSSIGSIN_A, DB_IPORT_DQSSIGSIN_B}) {
            CDB_ATOM_NODE* src = get_db_iport_source(dqs_enable_ctrl_atom, port);
            if (src == nullptr) continue;
            // Core logic may drive these inputs too: only another block's signals link.
            FPP_CELL* src_dqslb = get_dqslb_cell(get_cell_of_atom(src));
            if (src_dqslb == nullptr) continue;
            link_dqslbs_with_dqssigs_internal(src_dqslb, dqslb);
        }
    }

    // Address/command selects leave the unclustered map without a cell being made.
    for (CDB_ATOM_NODE* atom : add_cmd_cps_atoms) m_unclustered_mint_atom_map.erase(atom->get_id());

    ftk_msg_debug("MINT: Created %d CPS cells and %d new DQSLBs", num_cps_cells, num_new_dqslbs);
    return true;
}

// Links src to dst through the internal DQS-signal ports. It skips self links and destinations
// that are nDQS delay-chain blocks. A link in the opposite direction is an internal error, so two
// blocks are linked one way only.
void FTK_MODULE_MINT::link_dqslbs_with_dqssigs_internal(FPP_CELL* src_dqslb, FPP_CELL* dst_dqslb) {
    if (src_dqslb == dst_dqslb) return;
    if (is_dqslb_n_dqslb_delay_chain_path(dst_dqslb)) return;
    create_link_unless_exists(src_dqslb, DQSSIGSINTOUT, dst_dqslb, DQSSIGSINTIN);
    FTK_IE_UNLESS_TEXT(!link_exists(dst_dqslb, src_dqslb, DQSSIGSINTOUT, DQSSIGSINTIN, false),
                       "!FPP_LINK::exists(dst_dqslb, src_dqslb, DQSSIGSINTOUT, DQSSIGSINTIN)");
}

// For each DQS delay chain, builds a delay-chain path under a block, links the block to the I/O
// clusters the bus reaches, and links the DQS pad's cluster to the block's strobe input. Chains
// that drive the nDQS bus use the N_DQSBUS and N_DQSIN ports instead.
bool FTK_MODULE_MINT::create_dqslb_bus_path_cells() {
    const int max_atom_id = m_fitcc_design->get_max_atom_id();
    for (int atom_id = 0; atom_id <= max_atom_id; ++atom_id) {
        CDB_ATOM_NODE* dqs_dc_atom = m_fitcc_design->get_cdb_atom_node(atom_id);
        if (dqs_dc_atom == nullptr || !dqs_dc_atom->is_dqs_delay_chain()) continue;

        const bool drives_ndqsbus = does_dqs_delay_chain_drive_ndqsbus(dqs_dc_atom);
        const FPP_SYMBOL bus_port = drives_ndqsbus ? N_DQSBUS : DQSBUS;
        const FPP_SYMBOL strobe_port = drives_ndqsbus ? N_DQSIN : DQSIN;
        CDB_ATOM_NODE* dqs_enable_ctrl_atom = get_dqs_enable_ctrl_from_dqs_delay_chain(dqs_dc_atom);
        // Up to two delay chains may follow. The first must be on DQSBUSOUT and belong to a DQS
        // logic block path. The second is taken only when the first has exactly one destination, a
        // delay chain that has no cell yet.
        CDB_ATOM_NODE* first_dc = get_atom_via_oterm_iterm(get_output_term_by_type(dqs_dc_atom, DB_OPORT_DQSBUSOUT),
                                                           DB_IPORT_DATAIN, is_delay_chain_part_of_dqs_lb_path);
        CDB_ATOM_NODE* second_dc = nullptr;
        if (first_dc != nullptr) {
            const CUT_ATOM_VECTOR after_first = CUT_ATOM_UTIL::get_atoms_via_atom_oterm(first_dc, DB_OPORT_DATAOUT, 0);
            if (after_first.size() == 1 && after_first.front()->is_delay_chain() &&
                get_cell_of_atom(after_first.front()) == nullptr)
                second_dc = after_first.front();
        }
        // The DQS config is searched on the DQS chain first, then on the first delay chain, then
        // on the second.
        CDB_ATOM_NODE* dqs_config_atom = get_dqs_config_from_inputs(dqs_dc_atom);
        if (dqs_config_atom == nullptr && first_dc != nullptr) dqs_config_atom = get_dqs_config_from_inputs(first_dc);
        if (dqs_config_atom == nullptr && second_dc != nullptr) dqs_config_atom = get_dqs_config_from_inputs(second_dc);

        FPP_CELL* dqslb = nullptr;
        bool cluster_dqs_config = false;
        // The block is chosen in this order: the enable ctrl's block. Failing that, on the normal
        // bus only, the config's block or a related block found from the config. Failing that, a
        // new block. Only the config branch clusters the config later.
        if (dqs_enable_ctrl_atom != nullptr) {
            FPP_CELL* dqs_enable_cell = get_cell_of_atom(dqs_enable_ctrl_atom);
            FTK_IE_UNLESS(dqs_enable_cell && dqs_enable_cell->type() == DQS_ENABLE_CTRL);
            dqslb = get_dqslb_cell(dqs_enable_cell);
        } else if (dqs_config_atom != nullptr && !drives_ndqsbus) {
            cluster_dqs_config = true;
            dqslb = get_dqslb_cell(get_cell_of_atom(dqs_config_atom));
            if (dqslb == nullptr) get_related_dqslb_cells_from_dqs_config(dqs_config_atom, &dqslb, nullptr);
        }
        if (dqslb == nullptr) dqslb = create_new_dqslb_cell();
        FTK_IE_UNLESS(dqslb && dqslb->type() == DQS_LOGIC_BLOCK);

        FPP_CELL* dqs_dc_cell = create_cell(DQS_DELAY_CHAIN, dqs_dc_atom);
        FPP_CELL* path = create_cell(DQSLB_DELAY_CHAIN_PATH, dqs_dc_cell->name() + "_DELAY_CHAIN_PATH");
        path->add_child(dqs_dc_cell);
        dqslb->add_child(path);
        if (first_dc != nullptr) create_new_delay_chain_cell(first_dc, path);
        if (second_dc != nullptr) create_new_delay_chain_cell(second_dc, path);

        std::list<CDB_ATOM_NODE*> bus_dsts;
        get_db_oport_dests(bus_dsts, dqs_dc_atom, DB_OPORT_DQSBUSOUT, 0);
        // If DQSBUSOUT reaches at most one atom and delay chains follow, the bus destinations are
        // taken from the last chain instead. For example, DQS chain → dc1 → dc2 → three DDIO
        // inputs: the list {dc1} is replaced by dc2's three destinations.
        if (bus_dsts.size() <= 1 && (first_dc != nullptr || second_dc != nullptr)) {
            bus_dsts.clear();
            get_db_oport_dests(bus_dsts, second_dc != nullptr ? second_dc : first_dc, DB_OPORT_DATAOUT, 0);
        }
        for (CDB_ATOM_NODE* dst : bus_dsts) {
            // This path's own chains, output buffers and pseudo-differential outputs are not bus
            // targets. Destinations with no I/O cluster are skipped below.
            if (dst == first_dc || dst == second_dc || dst->is_io_obuf() || dst->is_pseudo_diff_out()) continue;
            FPP_CELL* dst_cell = get_cell_of_atom(dst);
            FPP_CELL* io_cell = get_io_cell(dst_cell);
            if (io_cell == nullptr) continue;
            FPP_CELL* other_dqslb = get_dqslb_cell(dst_cell);
            // A destination that has an I/O cluster must not itself sit in a DQS logic block.
            FTK_IE_UNLESS(!io_cell || !other_dqslb);
            create_link_unless_exists(dqslb, bus_port, io_cell, bus_port);
        }

        if (cluster_dqs_config) {
            FTK_IE_UNLESS_TEXT(dqs_config_atom != NULL, "dqs_config_atom");
            cluster_dqs_config_if_necessary(dqs_config_atom, dqslb);
        }

        // The strobe must come from a pad input whose atom lies in an I/O cluster.
        CDB_ATOM_NODE* dqs_bus_src = get_db_iport_source(dqs_dc_atom, DB_IPORT_DQS_PAD_IN);
        FTK_IE_UNLESS_TEXT(dqs_bus_src != NULL, "dqs_bus_src");
        FPP_CELL* dqs_io_cell = get_io_cell(get_cell_of_atom(dqs_bus_src));
        FTK_IE_UNLESS_TEXT(dqs_io_cell != NULL, "dqs_io_cell");
        FPP_LINK::create(dqs_io_cell, DATAOUT, dqslb, strobe_port, std::vector<FPP_SYMBOL>());
    }

    bool result = true;
    // Every I/O cluster with more than one DQSBUS link, or more than one N_DQSBUS link, gets an
    // error posted. All such clusters are reported before false is returned.
    for (FPP_CELL* io_cell : m_fpp_design->get_cells(IO_CLUSTER)) {
        if (io_cell->links(DQSBUS).size() <= 1 && io_cell->links(N_DQSBUS).size() <= 1) continue;
        const std::string description =
            io_cell->module() != nullptr ? io_cell->module()->user_cell_description(io_cell) : io_cell->name();
        MSG_FTK_MODULE_MINT::E::DQ_DRIVEN_BY_TOO_MANY_DQSBUS_SIGNALS(description.c_str())->post();
        result = false;
    }
    return result;
}
