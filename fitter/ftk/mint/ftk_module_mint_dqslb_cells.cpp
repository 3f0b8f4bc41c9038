// The building blocks of the memory-interface cells: the module's cell creation, DQS
// logic blocks and delay chains, the leveling-mux path, the nDQS tests, and the walks
// of dynamic termination paths and of the DQS tracking register.
#include <cstdio>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/io/ftk_module_io.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/cut/cut_atom_util.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"

namespace {

// Filter that accepts only DDIO input atoms. The nDQS test passes it so that a search through
// delay chains stops at the first DDIO input it meets.
class FTK_DDIO_IN_FILTER : public CUT_ATOM_FILTER {
public:
    bool accept(const CDB_ATOM_NODE* atom) const override { return is_ddio_in(const_cast<CDB_ATOM_NODE*>(atom)); }
};

// Buffers are searched at most this many steps beyond the first atom of the path.
constexpr unsigned FTK_DYN_OCT_OBUF_SEARCH_DEPTH = 5;

}  // namespace

// Making a cell for an atom takes that atom's id off the unclustered map, so passes that scan the
// map afterwards no longer see the atom. The base class then builds the cell.
FPP_CELL* FTK_MODULE_MINT::create_cell(FPP_SYMBOL type, CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS_TEXT(atom != NULL, "atom");
    m_unclustered_mint_atom_map.erase(atom->get_id());
    return FTK_MODULE::create_cell(type, atom);
}

// A cell made by name has no atom, so the unclustered map is left unchanged.
FPP_CELL* FTK_MODULE_MINT::create_cell(FPP_SYMBOL type, std::string name) {
    return FTK_MODULE::create_cell(type, std::move(name));
}

// A cell's payload is its atom id, so the lookup uses the atom id. A null atom returns null
// without a lookup.
FPP_CELL* FTK_MODULE_MINT::get_cell_of_atom(const CDB_ATOM_NODE* atom) const {
    return atom ? m_fpp_design->get_cell_by_payload(static_cast<int64_t>(atom->get_id())) : nullptr;
}

void FTK_MODULE_MINT::get_oport_dests_if_any(FTK_MINT_ATOM_LIST& dests, CDB_ATOM_NODE* atom,
                                             DB_OUTPUT_PORT_TYPE port) {
    // If the atom has no output term of this type at index 0, dests is left untouched. Otherwise
    // the destinations are appended after whatever dests already holds.
    if (atom->get_output_term_by_type(port, 0) == nullptr) return;
    std::list<CDB_ATOM_NODE*> found;
    FTK_MODULE::get_db_oport_dests(found, atom, port, 0);
    dests.insert(dests.end(), found.begin(), found.end());
}

FPP_CELL* FTK_MODULE_MINT::create_new_dqslb_cell() {
    char name[64];
    // Blocks are numbered by how many have been made so far. For example, with three blocks
    // already in m_dqslb_cells the new one is named DQS_LOGIC_BLOCK_3.
    std::snprintf(name, sizeof(name), "DQS_LOGIC_BLOCK_%d", static_cast<int>(m_dqslb_cells.size()));
    FPP_CELL* dqslb = create_cell(DQS_LOGIC_BLOCK, std::string(name));
    m_dqslb_cells.push_back(dqslb);
    return dqslb;
}

FPP_CELL* FTK_MODULE_MINT::create_new_delay_chain_cell(CDB_ATOM_NODE* delay_chain_atom, FPP_CELL* parent) {
    FTK_IE_UNLESS(delay_chain_atom && delay_chain_atom->is_delay_chain());
    FTK_IE_UNLESS_TEXT(parent != NULL, "parent_cell");
    // The new cell goes under the given parent first and only then receives its delay-chain
    // requirements.
    FPP_CELL* delay_chain_cell = create_cell(DELAY_CHAIN, delay_chain_atom);
    parent->add_child(delay_chain_cell);
    ftk_module_add_delay_chain_requirements(delay_chain_cell);
    return delay_chain_cell;
}

void FTK_MODULE_MINT::add_cell_to_leveling_mux_path(FPP_CELL* cell, FPP_CELL* dqslb) {
    FTK_IE_UNLESS(cell && ((cell->type() == CLK_PHASE_SELECT) || (cell->type() == IO_CLOCK_DIVIDER)));
    FTK_IE_UNLESS(dqslb && dqslb->type() == DQS_LOGIC_BLOCK);
    CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(cell);
    FTK_IE_UNLESS(atom);

    // A block keeps at most one leveling-mux path. The first select or divider added creates it,
    // named after the block plus _LEVELING_MUXES, and later additions reuse it.
    const std::vector<FPP_CELL*> dqslb_lmux_paths = dqslb->children(DQSLB_LMUX_PATH);
    FTK_IE_UNLESS(dqslb_lmux_paths.size() <= 1);
    FPP_CELL* lmux_path = nullptr;
    if (dqslb_lmux_paths.empty()) {
        lmux_path = create_cell(DQSLB_LMUX_PATH, dqslb->name() + "_LEVELING_MUXES");
        dqslb->add_child(lmux_path);
    } else {
        lmux_path = dqslb_lmux_paths.front();
    }
    lmux_path->add_child(cell);

    // A cluster already served keeps its block; the link just made serves the next
    // destination in the same cluster too.
    FTK_MINT_ATOM_LIST dests;
    get_oport_dests_if_any(dests, atom, DB_OPORT_PHASE_CLKOUT);
    for (CDB_ATOM_NODE* dest : dests) {
        FPP_CELL* io_cell = get_io_cell(get_cell_of_atom(dest));
        if (io_cell != nullptr && get_nearest_dqslb_cell(io_cell) == nullptr)
            FPP_LINK::create(dqslb, DQSSIGS, io_cell, DQSSIGS, std::vector<FPP_SYMBOL>());
    }

    // Only clock phase selects look for a DQS config on their inputs; dividers never do. A config
    // that is found is clustered into this same block if needed.
    if (atom->is_clk_phase_select()) {
        if (CDB_ATOM_NODE* dqs_config = get_dqs_config_from_inputs(atom))
            cluster_dqs_config_if_necessary(dqs_config, dqslb);
    }
}

// Works out whether this chain's bus output reaches a DDIO input on its inverted clock. It takes
// the first DDIO input found on DQSBUSOUT, either directly or through delay chains. It requires
// that DDIO to use CLKN, and then checks that the CLKN source, with delay chains skipped, is this
// same chain.
bool FTK_MODULE_MINT::does_dqs_delay_chain_drive_ndqsbus(CDB_ATOM_NODE* dqs_delay_chain) const {
    FTK_IE_UNLESS(dqs_delay_chain && dqs_delay_chain->is_dqs_delay_chain());
    // A chain with nothing on DQSBUSOUT cannot drive the nDQS bus.
    const CUT_ATOM_VECTOR dests = CUT_ATOM_UTIL::get_atoms_via_atom_oterm(dqs_delay_chain, DB_OPORT_DQSBUSOUT, 0);
    if (dests.empty()) return false;

    const FTK_DDIO_IN_FILTER ddio_in_filter;
    CDB_ATOM_NODE* ddio_in = nullptr;
    for (CDB_ATOM_NODE* dest_atom : dests) {
        FTK_IE_UNLESS(dest_atom);
        if (dest_atom->is_ddio_in()) {
            ddio_in = dest_atom;
        } else if (dest_atom->is_delay_chain()) {
            const CUT_ATOM_VECTOR found =
                CUT_ATOM_UTIL::get_atoms_via_atom_oterm_skip_delay_chains(dest_atom, DB_OPORT_DATAOUT, 0, &ddio_in_filter);
            // Past a delay chain, only the first DDIO input found is used.
            if (!found.empty()) ddio_in = found.front();
        }
        // The scan stops at the first destination that yields a DDIO input; later destinations are
        // never examined.
        if (ddio_in != nullptr) break;
    }
    if (ddio_in == nullptr) return false;
    // If the DDIO input does not use CLKN, the chain drives the normal bus. When the setting is
    // absent it defaults to false.
    if (!cut_cga_get_bool_data(ddio_in, CGA_BOOL_DDIO_IN_USE_CLKN, false)) return false;

    CDB_ATOM_NODE* ddio_in_src_atom = CUT_ATOM_UTIL::get_atom_via_atom_iterm_skip_delay_chains(ddio_in, DB_IPORT_CLKN, 0);
    // Once CLKN is in use, it must be driven by some DQS delay chain; anything else is an internal
    // error.
    FTK_IE_UNLESS(ddio_in_src_atom && ddio_in_src_atom->is_dqs_delay_chain());
    return ddio_in_src_atom == dqs_delay_chain;
}

// Both a delay-chain path child and at least one N_DQSBUS link are required.
// link_dqslbs_with_dqssigs_internal uses this test to skip such destination blocks.
bool FTK_MODULE_MINT::is_dqslb_n_dqslb_delay_chain_path(FPP_CELL* dqslb) const {
    FTK_IE_UNLESS(dqslb && dqslb->type() == DQS_LOGIC_BLOCK);
    if (dqslb->children(DQSLB_DELAY_CHAIN_PATH).empty()) return false;
    return !dqslb->links(N_DQSBUS).empty();
}

// Steps back from iterm to its driving atom. Success needs that atom to be a delay chain whose
// delay control comes from a DQS config. On success, iterm moves to the chain's DATAIN so a caller
// can keep walking back, and the optional outputs are filled. On failure, iterm and the outputs
// are left untouched.
bool FTK_MODULE_MINT::parse_dyn_oct_delay_chain(int delay_chain_number, CDB_ATOM_ITERM** iterm,
                                                CDB_ATOM_NODE** delay_chain, CDB_ATOM_NODE** dqs_config) {
    const int max_delay_chains = m_arch->max_delay_chains_in_ouput_path();
    FTK_IE_UNLESS_TEXT(delay_chain_number < max_delay_chains,
                       "delay_chain_number < m_arch->max_delay_chains_in_ouput_path()");
    if (m_debug) ftk_msg_debug("FTK_MODULE_LVDS_MT         ::parse_output_delay_chain");

    CDB_ATOM_NODE* found_delay_chain = get_atom_via_iterm_oterm(*iterm, DB_OPORT_DATAOUT);
    CDB_ATOM_NODE* found_dqs_config = nullptr;
    bool success = false;
    if (found_delay_chain != nullptr && found_delay_chain->is_delay_chain()) {
        const auto programmed_by = [found_delay_chain](DB_OUTPUT_PORT_TYPE setting) {
            return get_atom_via_atom_iterm_oterm(found_delay_chain, DB_IPORT_DELAYCTRLIN, setting);
        };
        // With one chain in the output path, the config is found through the fine delay setting.
        // With two chains, chain 0 tries OCTDELAYSETTING2 and then falls back to OCTDELAYSETTING1,
        // while chain 1 tries only OCTDELAYSETTING1. Any other count is an internal error.
        if (max_delay_chains == 1) {
            found_dqs_config = programmed_by(DB_OPORT_DQSBUSOUTFINEDELAYSETTING);
        } else if (max_delay_chains == 2) {
            if (delay_chain_number == 0) found_dqs_config = programmed_by(DB_OPORT_OCTDELAYSETTING2);
            if (found_dqs_config == nullptr) found_dqs_config = programmed_by(DB_OPORT_OCTDELAYSETTING1);
        } else {
            FTK_IE("Unexpected number of delay chains in output path");
        }
        // An atom that drives the delay control but is not a DQS config counts as failure.
        if (found_dqs_config != nullptr && found_dqs_config->is_dqs_config()) {
            *iterm = get_input_term_by_type(found_delay_chain, DB_IPORT_DATAIN);
            success = true;
        }
    }

    if (m_debug) ftk_msg_debug("FTK_MODULE_LVDS_MT            --::parse_output_delay_chain");
    if (!success) return false;
    if (delay_chain != nullptr) *delay_chain = found_delay_chain;
    if (dqs_config != nullptr) *dqs_config = found_dqs_config;
    return true;
}

// Appends every output buffer whose dynamic termination input this atom feeds. It then recurses
// into the atom's other destinations with one less depth. HMC, memory PHY and DQS config atoms end
// the walk. With the depth of 5 used below, atoms up to five steps past the start are examined.
void FTK_MODULE_MINT::find_obufs_from_dynamic_oct_path_atom(CDB_ATOM_NODE* atom, FTK_MINT_ATOM_LIST& obufs,
                                                            unsigned depth) {
    if (atom->is_hmc() || atom->is_mem_phy() || atom->is_dqs_config()) return;

    FTK_ATOM_SET obuf_dsts;
    get_dst_atoms_via_oterm_iterm(atom, obuf_dsts, DB_MAX_OUTPUT_PORT_TYPE, DB_IPORT_DYNAMICTERMINATIONCONTROL,
                                  is_io_obuf);
    for (CDB_ATOM_NODE* atom_obuf_dst : obuf_dsts) {
        FTK_IE_UNLESS(atom_obuf_dst->is_io_obuf());
        obufs.push_back(atom_obuf_dst);
    }
    if (depth == 0) return;

    FTK_ATOM_SET dsts;
    // The second lookup passes no filter, so it gathers destinations of every kind to walk
    // through.
    get_dst_atoms_via_oterm_iterm(atom, dsts, DB_MAX_OUTPUT_PORT_TYPE, DB_MAX_INPUT_PORT_TYPE, nullptr);
    // Buffers already collected at this level are not walked again as intermediate atoms.
    for (CDB_ATOM_NODE* dst : dsts)
        if (obuf_dsts.count(dst) == 0) find_obufs_from_dynamic_oct_path_atom(dst, obufs, depth - 1);
}

// Gives the one DQS logic block shared by every reached buffer that has a block. Buffers without a
// block are ignored, and the result is null when none has one. Two different blocks are an
// internal error, reported after a debug message naming both blocks and one buffer from each.
FPP_CELL* FTK_MODULE_MINT::get_nearest_dqslb_cell_for_dynamic_oct_path_atom(CDB_ATOM_NODE* atom) {
    FTK_MINT_ATOM_LIST obufs;
    find_obufs_from_dynamic_oct_path_atom(atom, obufs, FTK_DYN_OCT_OBUF_SEARCH_DEPTH);

    FPP_CELL* dqslb = nullptr;
    int witness_atom_id = -1;
    for (CDB_ATOM_NODE* obuf : obufs) {
        FPP_CELL* obuf_dqslb = get_nearest_dqslb_cell(get_cell_of_atom(obuf));
        if (obuf_dqslb == nullptr) continue;
        if (dqslb == nullptr) {
            dqslb = obuf_dqslb;
            witness_atom_id = static_cast<int>(obuf->get_id());
        } else if (obuf_dqslb != dqslb) {
            ftk_msg_debug(
                "Error: Can't tell if dynamic OCT path atom id=%d belongs in DQSLB %d or %d (conflicting dst atoms %d "
                "and %d)",
                static_cast<int>(atom->get_id()), dqslb->id(), obuf_dqslb->id(), witness_atom_id,
                static_cast<int>(obuf->get_id()));
            FTK_IE("Dynamic OCT path in inconsistent DQSLBs");
        }
    }
    return dqslb;
}

CDB_ATOM_NODE* FTK_MODULE_MINT::find_core_tracking_sample_ff(CDB_ATOM_NODE* dqs_dc_atom) const {
    FTK_IE_UNLESS(dqs_dc_atom && dqs_dc_atom->is_dqs_delay_chain());
    // The architecture decides which input of the DQS delay chain carries the tracking signal:
    // DQSIN when the tracking flip-flop is clocked by DQS enable, otherwise DQSIN_ALT.
    const DB_INPUT_PORT_TYPE tracking_input =
        m_arch->is_dqs_trk_ff_clocked_by_dqsenable() ? DB_IPORT_DQSIN : DB_IPORT_DQSIN_ALT;
    const CDB_ATOM_ITERM* iterm = get_input_term_by_type(dqs_dc_atom, tracking_input);
    // Returns null if that input is absent or has no source.
    if (iterm == nullptr || iterm->get_source() == nullptr) return nullptr;

    CDB_ATOM_NODE* core_tracking_sample_ff = nullptr;
    // Every fanout of the tracking source is scanned. Only connected terms used as CLK on a
    // flip-flop atom count.
    for (const CDB_ATOM_ITERM* fanout = iterm->get_source()->get_first_fanout(); fanout;
         fanout = fanout->get_next_fanout()) {
        CDB_ATOM_NODE* fanout_atom = fanout->get_my_node();
        if (!cdb_is_connected(fanout) || !fanout->is_used_as(DB_IPORT_CLK) || fanout_atom == nullptr ||
            !fanout_atom->is_ff())
            continue;
        // At most one such flip-flop may exist; a second one is an internal error. The result is
        // null when none is found.
        FTK_IE_UNLESS(core_tracking_sample_ff == NULL);
        core_tracking_sample_ff = fanout_atom;
    }
    return core_tracking_sample_ff;
}
