// Which I/O cluster is a strobe, which pads it has and which DQS logic block serves an
// I/O: the module keeps no table of these and reads them from the design's cells and
// links, and from the netlist where the links are not made yet.
#include <algorithm>
#include <list>
#include <set>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/h/fpp_module_export.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_atom_types.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cut/cut_atom_io.h"
#include "host/cut/cut_atom_util.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_order.h"

namespace {

using FTK_CELL_SET = std::set<FPP_CELL*, FPP_LESS_PTR_BY_ID<FPP_CELL>, MEM_STL_ALLOCATOR<FPP_CELL*>>;

// Walks `chain` from its start, the atoms appended on the way included, and appends the
// fan-outs of DATAOUT of every atom `expand` picks. An atom already listed is not listed
// again, so a loop of registers ends the walk.
template <class PICK>
void expand_register_chain(FTK_ATOM_LIST& chain, const PICK& expand) {
    // chain.end() is read again on each turn, so atoms appended at the tail are visited too;
    // std::find keeps each atom listed once.
    for (auto it = chain.begin(); it != chain.end(); ++it) {
        if (!expand(*it)) continue;
        FTK_ATOM_LIST dests;
        FTK_MODULE_MINT::get_oport_dests_if_any(dests, *it, DB_OPORT_DATAOUT);
        for (CDB_ATOM_NODE* dest : dests)
            if (std::find(chain.begin(), chain.end(), dest) == chain.end()) chain.push_back(dest);
    }
}

}  // namespace

// Collects the I/O clusters that a logic block reaches along one kind of path, into an empty
// io_cells; any other kind of path is an internal error.
void FTK_MODULE_MINT::get_dq_dqs_ios_from_dqslb(FPP_CELL* dqslb_cell, FTK_PATH_TO_FOLLOW path,
                                                std::vector<FPP_CELL*>& io_cells) {
    FTK_IE_UNLESS(dqslb_cell && dqslb_cell->type() == DQS_LOGIC_BLOCK);
    FTK_IE_UNLESS(io_cells.empty());

    // Bus paths: the strobe cluster on the block's DQSIN (or N_DQSIN) comes first, then the
    // clusters on the matching bus. A block with no strobe input yields nothing, even if it has
    // bus links.
    if (path == FTK_PATH_DQSBUS || path == FTK_PATH_N_DQSBUS) {
        const bool positive = path == FTK_PATH_DQSBUS;
        const std::vector<FPP_LINK> links_busin = dqslb_cell->links(positive ? DQSIN : N_DQSIN);
        if (links_busin.empty()) return;
        FTK_IE_UNLESS(links_busin.size() == 1);
        FPP_CELL* dqs_io = links_busin.front().src();
        FTK_IE_UNLESS(dqs_io && dqs_io->type() == IO_CLUSTER);
        io_cells.push_back(dqs_io);
        for (const FPP_LINK& link : dqslb_cell->links(positive ? DQSBUS : N_DQSBUS)) {
            FPP_CELL* dq_io = link.dst();
            FTK_IE_UNLESS(dq_io && dq_io->type() == IO_CLUSTER);
            // The strobe is not listed twice when the bus also drives it.
            if (dq_io != dqs_io) io_cells.push_back(dq_io);
        }
        return;
    }

    if (path == FTK_PATH_DQSSIGS) {
        for (const FPP_LINK& l : dqslb_cell->links(DQSSIGS)) {
            FTK_IE_UNLESS(l.src() == dqslb_cell);
            FPP_CELL* io = l.dst();
            FTK_IE_UNLESS(io->type() == IO_CLUSTER);
            io_cells.push_back(io);
        }
        return;
    }

    // Clusters clocked by the block's clock phase selects, either directly or through registers
    // that drive the termination control of an output buffer. The id-ordered set returns them once
    // each, by cell id.
    if (path == FTK_PATH_CLK_PHASE_SELECT) {
        FTK_CELL_SET clusters;
        FTK_ATOM_VECTOR obufs;
        for (FPP_CELL* cps_cell : dqslb_cell->descendants(CLK_PHASE_SELECT)) {
            CDB_ATOM_NODE* cps_atom = get_atom_from_fpp_cell(cps_cell);
            FTK_IE_UNLESS(cps_atom != NULL);
            FTK_ATOM_LIST clocked;
            FTK_MODULE_MINT::get_oport_dests_if_any(clocked, cps_atom, DB_OPORT_PHASE_CLKOUT);
            for (CDB_ATOM_NODE* v : clocked) {
                if (FPP_CELL* io = get_io_cluster(v)) {
                    clusters.insert(io);
                    continue;
                }
                // Only DDIO output, DDIO output-enable and flip-flop atoms outside the clusters
                // are followed; anything else is ignored.
                if (!v->is_ddio_out() && !v->is_ddio_oe() && !v->is_ff()) continue;
                // A register outside the clusters reaches its I/O through output and
                // output-enable registers, and through its buffer's termination control.
                FTK_ATOM_LIST chain{v};
                // The output registers are expanded first, then the output-enable registers,
                // including those just found. An output register reached only through an
                // output-enable register is listed but not expanded.
                expand_register_chain(chain, [](const CDB_ATOM_NODE* atom) { return atom->is_ddio_out(); });
                expand_register_chain(chain, [](const CDB_ATOM_NODE* atom) { return atom->is_ddio_oe(); });
                for (CDB_ATOM_NODE* atom : chain) {
                    DB_OUTPUT_PORT_TYPE oport;
                    // DDIO atoms drive on DATAOUT and flip-flops on Q. From there, output buffers
                    // reached on their dynamic termination control, past any delay chains, are
                    // gathered.
                    if (atom->is_ddio_out() || atom->is_ddio_oe())
                        oport = DB_OPORT_DATAOUT;
                    else if (atom->is_ff())
                        oport = DB_OPORT_Q;
                    else
                        continue;
                    CUT_ATOM_UTIL::get_atoms_via_atom_oterm_iterm_type_skip_delay_chains(
                        atom, oport, DB_IPORT_DYNAMICTERMINATIONCONTROL, CDB_ATOM_BASIC_IO_OBUF, obufs);
                }
            }
        }
        // The buffers of all phase selects are gathered before the lookup, and the set drops
        // clusters reached more than once.
        for (CDB_ATOM_NODE* obuf : obufs)
            if (FPP_CELL* io = get_io_cluster(obuf)) clusters.insert(io);
        io_cells.insert(io_cells.end(), clusters.begin(), clusters.end());
        return;
    }

    FTK_IE("Unexpected PATH to follow");
}

// Returns the block that contains the cell, or for a cell inside an I/O cluster, the block that
// drives the cluster's DQSSIGS; otherwise returns null.
FPP_CELL* FTK_MODULE_MINT::get_nearest_dqslb_cell(FPP_CELL* cell) {
    if (cell == nullptr) return nullptr;
    FPP_CELL* dqslb = get_dqslb_cell(cell);
    FPP_CELL* io = get_io_cell(cell);
    // A cell inside both a block and a cluster is an internal error.
    FTK_IE_UNLESS(!dqslb || !io);
    if (io == nullptr) return dqslb;
    for (const FPP_LINK* each : io->links()) {
        const FPP_LINK& link = *each;
        if (link.dst() != io || link.dst_port() != DQSSIGS) continue;
        // A second DQSSIGS link into the same cluster is an internal error.
        FTK_IE_UNLESS(dqslb == NULL);
        FTK_IE_UNLESS(link.src_port() == DQSSIGS);
        dqslb = link.src();
        FTK_IE_UNLESS(dqslb->type() == DQS_LOGIC_BLOCK);
    }
    return dqslb;
}

FPP_CELL* FTK_MODULE_MINT::get_io_cell(FPP_CELL* cell) { return cell ? cell->ancestor(IO_CLUSTER) : nullptr; }

FPP_CELL* FTK_MODULE_MINT::get_dqslb_cell(FPP_CELL* cell) { return cell ? cell->ancestor(DQS_LOGIC_BLOCK) : nullptr; }

namespace {

// The destination port of the cluster's one link on DATAOUT; FPP_NULL without one.
FPP_SYMBOL dataout_link_dst_port(const FPP_CELL* cell, FPP_SYMBOL io_cluster, FPP_SYMBOL dataout) {
    if (cell == nullptr || cell->type() != io_cluster) return FPP_NULL;
    const std::vector<FPP_LINK> dqs_out_link = cell->links(dataout);
    if (dqs_out_link.empty()) return FPP_NULL;
    FTK_IE_UNLESS(dqs_out_link.size() == 1);
    return dqs_out_link.front().dst_port();
}

}  // namespace

// Declared without member symbols, so it looks them up by name. A cluster is a strobe when its
// single DATAOUT link ends on DQSIN; a CQn cluster's ends on N_DQSIN.
bool FTK_MODULE_MINT::is_io_cluster_dqs(const FPP_CELL* cell) {
    const FPP_SYMBOL port = dataout_link_dst_port(cell, ftk_symbol("IO_CLUSTER"), ftk_symbol("DATAOUT"));
    return port != FPP_NULL && port == ftk_symbol("DQSIN");
}

bool FTK_MODULE_MINT::is_io_cluster_cq_b(const FPP_CELL* cell) const {
    const FPP_SYMBOL port = dataout_link_dst_port(cell, IO_CLUSTER, DATAOUT);
    return port != FPP_NULL && port == N_DQSIN;
}

// With one pad, that pad is positive. With two, the pad that has NEGATIVE_PAD is negative (pads[0]
// wins if both do). Any other count leaves both null. The outputs are written before the count and
// polarity errors are reported.
void FTK_MODULE_MINT::get_pad_cells_from_io_cluster(const FPP_CELL* io_cluster_cell, FPP_CELL** pos_pad_cell,
                                                    FPP_CELL** neg_pad_cell) const {
    FTK_IE_UNLESS(io_cluster_cell && io_cluster_cell->type() == IO_CLUSTER);
    const std::vector<FPP_CELL*> pads = io_cluster_cell->descendants(IO_PAD);
    FPP_CELL* pos = nullptr;
    FPP_CELL* neg = nullptr;
    if (pads.size() == 1) {
        pos = pads.front();
    } else if (pads.size() == 2) {
        if (pads[0]->has_requirement(NEGATIVE_PAD)) {
            neg = pads[0];
            pos = pads[1];
        } else if (pads[1]->has_requirement(NEGATIVE_PAD)) {
            neg = pads[1];
            pos = pads[0];
        }
    }
    if (pos_pad_cell != nullptr) *pos_pad_cell = pos;
    if (neg_pad_cell != nullptr) *neg_pad_cell = neg;
    if (pads.size() == 2 && neg == nullptr) FTK_IE("Couldnt find negative pad in cluster");
    if (pads.size() != 1 && pads.size() != 2) FTK_IE("More than 2 pads associated with an I/O cluster");
}

// Only a strobe cluster has a strobe pad; any other cell yields null.
CDB_ATOM_NODE* FTK_MODULE_MINT::get_dqs_pad_atom(const FPP_CELL* cell) const {
    if (cell == nullptr || !is_io_cluster_dqs(cell)) return nullptr;
    FPP_CELL* pos_pad_cell = nullptr;
    get_pad_cells_from_io_cluster(cell, &pos_pad_cell, nullptr);
    FTK_IE_UNLESS(pos_pad_cell);
    return get_atom_from_fpp_cell(pos_pad_cell);
}

// From a strobe cluster, or from any cell inside a DQ_GROUP, this finds the positive pad of the
// first strobe cluster among the group's descendants.
FPP_CELL* FTK_MODULE_MINT::get_dqs_pad_cell(FPP_CELL* cell) {
    if (cell == nullptr) return nullptr;
    FPP_CELL* dqs_io = nullptr;
    if (is_io_cluster_dqs(cell)) {
        dqs_io = cell;
    } else if (FPP_CELL* group = cell->ancestor(DQ_GROUP)) {
        for (FPP_CELL* io : group->descendants(IO_CLUSTER)) {
            if (is_io_cluster_dqs(io)) {
                dqs_io = io;
                break;
            }
        }
    }
    if (dqs_io == nullptr) return nullptr;
    FPP_CELL* pos_pad_cell = nullptr;
    get_pad_cells_from_io_cluster(dqs_io, &pos_pad_cell, nullptr);
    FTK_IE_UNLESS(pos_pad_cell);
    return pos_pad_cell;
}

// The linked block's DQS_CONFIG comes first. A linked block without one falls through to the
// netlist walk below.
FPP_CELL* FTK_MODULE_MINT::get_dqs_config_for_io(FPP_CELL* io_cluster) {
    FTK_IE_UNLESS(io_cluster && io_cluster->type() == IO_CLUSTER);
    const std::vector<FPP_LINK> links = io_cluster->links(DQSSIGS);
    if (!links.empty()) {
        FTK_IE_UNLESS(links.size() == 1);
        FPP_CELL* dqslb_cell = links.front().src();
        FTK_IE_UNLESS(dqslb_cell && dqslb_cell->type() == DQS_LOGIC_BLOCK);
        if (FPP_CELL* dqs_config = dqslb_cell->contained_cell(DQS_CONFIG)) return dqs_config;
    }

    // Before the blocks are linked: the delay chain on the termination control of the
    // pad's output buffer takes its delay setting from the configuration.
    FPP_CELL* pos_pad_cell = nullptr;
    get_pad_cells_from_io_cluster(io_cluster, &pos_pad_cell, nullptr);
    FTK_IE_UNLESS(pos_pad_cell);
    CDB_ATOM_NODE* pad_atom = get_atom_from_fpp_cell(pos_pad_cell);
    CDB_ATOM_NODE* obuf = pad_atom ? m_cut_atom_io->get_output_buffer(pad_atom) : nullptr;
    if (obuf == nullptr) return nullptr;
    if (!cdb_is_connected(get_input_term_by_type(obuf, DB_IPORT_DYNAMICTERMINATIONCONTROL))) return nullptr;
    CDB_ATOM_NODE* driver = get_atom_via_atom_iterm(obuf, DB_IPORT_DYNAMICTERMINATIONCONTROL);
    // A pseudo-differential output in between is stepped over once, so the delay chain is sought
    // behind it.
    if (driver != nullptr && driver->is_pseudo_diff_out())
        driver = get_atom_via_atom_iterm(driver, DB_IPORT_DYNAMICTERMINATIONCONTROL);
    if (driver == nullptr || !driver->is_delay_chain()) return nullptr;
    CDB_ATOM_NODE* dqs_config =
        get_atom_via_atom_iterm_oterm(driver, DB_IPORT_DELAYCTRLIN, DB_MAX_OUTPUT_PORT_TYPE, false, 0);
    if (dqs_config == nullptr || !dqs_config->is_dqs_config()) return nullptr;
    // Design cells carry their atom's id as payload, which finds the configuration's cell.
    return m_fpp_design->get_cell_by_payload(static_cast<int64_t>(dqs_config->get_id()));
}

CDB_ATOM_NODE* FTK_MODULE_MINT::get_dqs_b_from_dqs(CDB_ATOM_NODE* dqs_pad_atom) const {
    FTK_IE_UNLESS(dqs_pad_atom != 0);
    return m_cut_atom_io->get_complement_io(dqs_pad_atom);
}

// Only links that arrive on the same port and end at an I/O cluster count; io_cells must start
// empty.
void FTK_MODULE_MINT::get_io_cells_driven_by_dqs_port(FPP_CELL* dqslb_cell, std::vector<FPP_CELL*>& io_cells,
                                                      FPP_SYMBOL port) const {
    FTK_IE_UNLESS_TEXT(dqslb_cell, "dqslb_cell");
    FTK_IE_UNLESS(dqslb_cell->type() == DQS_LOGIC_BLOCK);
    FTK_IE_UNLESS(io_cells.empty());
    FTK_IE_UNLESS(port == DQSSIGS || port == DQSBUS || port == N_DQSBUS);
    for (const FPP_LINK& link : dqslb_cell->links(port)) {
        if (link.dst_port() != port) continue;
        if (link.dst()->type() == IO_CLUSTER) io_cells.push_back(link.dst());
    }
}

void FTK_MODULE_MINT::get_io_cells_driven_by_dqssigs(FPP_CELL* dqslb_cell, std::vector<FPP_CELL*>& io_cells) const {
    get_io_cells_driven_by_dqs_port(dqslb_cell, io_cells, DQSSIGS);
}
