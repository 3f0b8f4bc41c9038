/*
 * Groups the design's cells into clusters from a list of source-to-destination connection
 * patterns, then creates one cell of the cluster type per cluster and moves the members under it.
 * cluster_cells finds each matching destination cell's drivers in one of two ways. Atom-backed
 * inputs are followed through the netlist, or through a reverse map built from the clocks module's
 * cells that have no atom. Each match goes to cluster_pair, which merges the top-level ancestors
 * of both cells and can also add a link carrying rotator symbols. Cluster membership is a vector
 * of vectors plus a map from cell id to vector index, and both must be updated together.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/fpp/ftk_port_rotation_util.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/fitcc/fitcc_atom_mod_drc.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/gen/gen.h"
#include "host/mem/mem.h"
#include "host/msg/msg.h"

namespace {

// The atom-modification operation number of periphery port rotation.
constexpr int FTK_PORT_ROTATION_ATOM_MOD_OPERATION = 32;

// A pattern port index of this value matches any literal index.
constexpr unsigned short FTK_ANY_PORT_INDEX = 0xFFFF;

bool ftk_port_index_matches(unsigned short wanted, unsigned short index) {
    return wanted == FTK_ANY_PORT_INDEX || wanted == index;
}

// DB_MAX_INPUT_PORT_TYPE in the pattern acts as a wildcard for the destination port type; the
// source port type has no wildcard and must match exactly.
bool ftk_iport_matches(const FTK_CLUSTERING_CONNECTION& conn, DB_INPUT_PORT_TYPE port_type, unsigned short index) {
    return (conn.m_dest_port == DB_MAX_INPUT_PORT_TYPE || conn.m_dest_port == port_type) &&
           ftk_port_index_matches(conn.m_dest_port_index, index);
}

bool ftk_oport_matches(const FTK_CLUSTERING_CONNECTION& conn, DB_OUTPUT_PORT_TYPE port_type, unsigned short index) {
    return conn.m_src_port == port_type && ftk_port_index_matches(conn.m_src_port_index, index);
}

// False when the atom-modification check refuses to rotate the ports of the cell's
// atom; a cell without an atom is not asked.
bool ftk_cell_ports_may_rotate(const FITCC_ATOM_MOD_DRC* drc, const FPP_CELL* cell) {
    // A negative payload means the cell has no atom, so there is nothing to ask the check about.
    if (cell->payload() < 0) return true;
    FITCC_MSG_VECTOR messages;
    const bool allowed =
        drc->atom_mod_allowed_for_operation(static_cast<int>(cell->payload()), FTK_PORT_ROTATION_ATOM_MOD_OPERATION,
                                            "periphery placement port rotation", 0, &messages, true);
    // Refusal only keeps the link off the rotators; it is nothing to tell the user.
    mem_stl_delete_all_pointers(messages);
    return allowed;
}

}  // namespace

std::string FTK_CLUSTERING_CONNECTION::debug_string() const {
    return stl_sprintf("%s.%s -> %s.%s", m_src_type.cname(), DB_OUTPUT_PORT_TYPE_STRING[m_src_port],
                       m_dest_type.cname(), DB_INPUT_PORT_TYPE_STRING[m_dest_port]);
}

// There are four cases. If neither cell is clustered, a new cluster numbered clusters->size() is
// started, e.g. 3 when three already exist. If only one is clustered, the other joins it. If they
// are in different clusters, the two are merged. If both are already in the same cluster, nothing
// changes.
void ftk_add_cells_to_clusters(FTK_CLUSTER_VECTOR* clusters, FTK_CELL_CLUSTER_MAP* cell_cluster_map, FPP_CELL* cell1,
                               FPP_CELL* cell2) {
    FTK_IE_UNLESS(clusters != NULL);
    FTK_IE_UNLESS(cell_cluster_map != NULL);
    FTK_IE_UNLESS(cell1 != NULL);
    FTK_IE_UNLESS(cell2 != NULL);

    const auto found1 = cell_cluster_map->find(cell1->id());
    const auto found2 = cell_cluster_map->find(cell2->id());
    const bool mapped1 = found1 != cell_cluster_map->end();
    const bool mapped2 = found2 != cell_cluster_map->end();
    if (!mapped1 && !mapped2) {
        const unsigned number = static_cast<unsigned>(clusters->size());
        clusters->push_back(std::vector<FPP_CELL*>(1, cell2));
        // Both ends under one top-level cell: the cell joins its cluster once.
        if (cell1 != cell2) clusters->back().push_back(cell1);
        (*cell_cluster_map)[cell2->id()] = number;
        (*cell_cluster_map)[cell1->id()] = number;
    } else if (!mapped1) {
        (*clusters)[found2->second].push_back(cell1);
        (*cell_cluster_map)[cell1->id()] = found2->second;
    } else if (!mapped2) {
        (*clusters)[found1->second].push_back(cell2);
        (*cell_cluster_map)[cell2->id()] = found1->second;
    } else if (found1->second != found2->second) {
        // The second cluster's vector is swapped out and left empty rather than erased, so the
        // indices stored in the map for every other cluster stay valid. Empty clusters are skipped
        // when cluster cells are made.
        const unsigned keep = found1->second;
        std::vector<FPP_CELL*> moved;
        moved.swap((*clusters)[found2->second]);
        for (FPP_CELL* member : moved) {
            (*cell_cluster_map)[member->id()] = keep;
            (*clusters)[keep].push_back(member);
        }
    }
    FTK_IE_UNLESS((*cell_cluster_map)[cell1->id()] == (*cell_cluster_map)[cell2->id()]);
}

void ftk_add_single_cell_cluster(FTK_CLUSTER_VECTOR* clusters, FTK_CELL_CLUSTER_MAP* cell_cluster_map,
                                 FPP_CELL* cell1) {
    FTK_IE_UNLESS(clusters != NULL);
    FTK_IE_UNLESS(cell_cluster_map != NULL);
    FTK_IE_UNLESS(cell1 != NULL);
    // Calling this again for a clustered cell does nothing, so a cell never appears in two
    // clusters.
    if (cell_cluster_map->find(cell1->id()) != cell_cluster_map->end()) return;
    (*cell_cluster_map)[cell1->id()] = static_cast<unsigned>(clusters->size());
    clusters->push_back(std::vector<FPP_CELL*>(1, cell1));
}

// Reverses each non-atom cell's output terms into a map from every atom input term they drive to
// the cell and term. An input term driven twice is an internal error. The stored term pointers
// point into non_atom_cells, which must therefore outlive the map.
void ftk_build_atom_iterm_to_non_atom_oterm_map(
    const FTK_NON_ATOM_CELL_MAP& non_atom_cells,
    FTK_ATOM_ITERM_TO_NON_ATOM_OTERM_MAP* atom_iterm_to_non_atom_oterm_map) {
    FTK_IE_UNLESS(atom_iterm_to_non_atom_oterm_map != NULL);
    FTK_IE_UNLESS(atom_iterm_to_non_atom_oterm_map->empty());
    for (const auto& entry : non_atom_cells) {
        FPP_CELL* src_cell = entry.first;
        FTK_IE_UNLESS(src_cell != NULL);
        for (const FTK_NON_ATOM_OTERM& oterm : entry.second.oterms) {
            for (CDB_ATOM_ITERM* dest_iterm : oterm.dest_iterms) {
                FTK_IE_UNLESS(dest_iterm != NULL);
                FTK_IE_UNLESS(atom_iterm_to_non_atom_oterm_map->find(dest_iterm) ==
                              atom_iterm_to_non_atom_oterm_map->end());
                (*atom_iterm_to_non_atom_oterm_map)[dest_iterm] = FTK_NON_ATOM_OTERM_SOURCE(src_cell, &oterm);
            }
        }
    }
}

void FTK_MODULE::cluster_pair(FPP_CELL* source_cell, DB_OUTPUT_PORT_TYPE src_port, unsigned short src_index,
                              FPP_CELL* dest_cell, DB_INPUT_PORT_TYPE dest_port, unsigned short dest_index,
                              const FPP_SYMBOL& cluster_type, const FTK_CLUSTERING_CONNECTION& conn_info,
                              FTK_CLUSTER_VECTOR* clusters, FTK_CELL_CLUSTER_MAP* cell_cluster_map) {
    FTK_IE_UNLESS(source_cell != NULL);
    FTK_IE_UNLESS(source_cell->type() == conn_info.src_type());
    FTK_IE_UNLESS(dest_cell != NULL);
    FTK_IE_UNLESS(dest_cell->type() == conn_info.dest_type());

    // With FPP_NULL as cluster type, no clustering is done and only the optional link below is
    // made.
    if (cluster_type != FPP_NULL) {
        FPP_CELL* source_top = get_top_parent(source_cell);
        FPP_CELL* dest_top = get_top_parent(dest_cell);
        // Neither cell may already be under a cluster of this type. The top-level ancestors are
        // clustered, so whole hierarchies move together.
        FTK_IE_UNLESS(source_cell->ancestor(cluster_type) == NULL);
        FTK_IE_UNLESS(dest_cell->ancestor(cluster_type) == NULL);
        ftk_add_cells_to_clusters(clusters, cell_cluster_map, source_top, dest_top);
    }

    if (!conn_info.m_create_link) return;

    // In each returned pair, first names the ancestor type the link attaches to and second the
    // port symbol on that ancestor.
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> src_port_sym =
        oport_enum_to_symbol(conn_info.src_type(), src_port, src_index);
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> dest_port_sym =
        iport_enum_to_symbol(conn_info.dest_type(), dest_port, dest_index);

    FPP_CELL* link_src = source_cell->ancestor(src_port_sym.first);
    if (link_src == nullptr) {
        const std::string text = stl_sprintf(
            "Cannot find ancestor of cell %s of type %s while clustering connections %s for %s", source_cell->cname(),
            src_port_sym.first.cname(), conn_info.debug_string().c_str(), cluster_type.cname());
        FTK_IE(text.c_str());
    }
    FPP_CELL* link_dest = dest_cell->ancestor(dest_port_sym.first);
    if (link_dest == nullptr) {
        const std::string text =
            stl_sprintf("Cannot find ancestor of cell %s of type %s while clustering connections %s -> %s for %s",
                        dest_cell->cname(), dest_port_sym.first.cname(), conn_info.src_type().cname(),
                        conn_info.dest_type().cname(), cluster_type.cname());
        FTK_IE(text.c_str());
    }

    // A side whose atom may not have its ports rotated adds its rotator symbol to the link. When
    // both refuse, the link carries the source rotator and then the destination rotator.
    const FITCC_ATOM_MOD_DRC* drc = m_env->get_atom_mod_drc();
    FTK_IE_UNLESS(drc != NULL);
    std::vector<FPP_SYMBOL> rotators;
    const bool source_may_rotate = ftk_cell_ports_may_rotate(drc, source_cell);
    const bool dest_may_rotate = ftk_cell_ports_may_rotate(drc, dest_cell);
    if (!source_may_rotate) rotators.push_back(FTK_PORT_ROTATION_UTIL::source_rotator());
    if (!dest_may_rotate) rotators.push_back(FTK_PORT_ROTATION_UTIL::dest_rotator());

    // The same pair can match more than once across patterns or terms, so existing links are not
    // duplicated.
    FPP_LINK::create_unless_exists(link_src, src_port_sym.second, link_dest, dest_port_sym.second, rotators);
}

bool FTK_MODULE::cluster_cells(const FTK_CLUSTER_INFO& cluster_info) {
    const FPP_SYMBOL cluster_type = cluster_info.cluster_type;
    FTK_CLUSTER_VECTOR clusters;
    FTK_CELL_CLUSTER_MAP cell_cluster_map;

    // The periphery placement singleton must already exist; this code does not create it.
    FTK_PERIPHERY_PLACEMENT_UTIL* peri_util =
        FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created() ? FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton() : nullptr;
    FTK_IE_UNLESS(peri_util != NULL);
    FTK_NON_ATOM_CELL_MAP non_atom_cells;
    // The non-atom cells always come from the clocks module, even when clustering runs in another
    // module.
    FTK_MODULE* clocks_module = dynamic_cast<FTK_MODULE*>(peri_util->get_clocks_module());
    FTK_IE_UNLESS(clocks_module != NULL);
    clocks_module->get_non_atom_cells(&non_atom_cells);
    FTK_ATOM_ITERM_TO_NON_ATOM_OTERM_MAP atom_iterm_to_non_atom_oterm_map;
    ftk_build_atom_iterm_to_non_atom_oterm_map(non_atom_cells, &atom_iterm_to_non_atom_oterm_map);

    for (const FTK_CLUSTERING_CONNECTION& conn : cluster_info.connections) {
        // The design's cells of the one type the pattern can match, in the design's order:
        // walking every cell for each pattern cost the design's size times the patterns.
        const std::vector<FPP_CELL*> candidates =
            m_fpp_design->get_cells(conn.m_single_cell_cluster ? conn.src_type() : conn.dest_type());
        for (FPP_CELL* cell : candidates) {
            if (cell == nullptr) continue;

            if (conn.m_single_cell_cluster) {
                // Single-cell patterns only need the source type; they start a cluster for each
                // unclustered cell of that type and make no links.
                if (cell->type() != conn.src_type()) continue;
                FTK_IE_UNLESS(cluster_info.cluster_type != FPP_NULL);
                if (cell->ancestor(cluster_type) == nullptr)
                    ftk_add_single_cell_cluster(&clusters, &cell_cluster_map, get_top_parent(cell));
                continue;
            }

            if (cell->type() != conn.dest_type()) continue;

            // A negative payload marks a cell without an atom, whose drivers are read from its
            // recorded input terms instead of the netlist.
            if (cell->payload() < 0) {
                const FTK_NON_ATOM_CELL_MAP::const_iterator found = non_atom_cells.find(cell);
                if (found == non_atom_cells.end()) {
                    // When m_is_dralen_or_mirtel is set, such a cell with no recorded terms is
                    // skipped. The static flag limits the banner to one showing per process
                    // instead of raising an internal error.
                    if (m_is_dralen_or_mirtel) {
                        static bool s_banner_shown = false;
                        ftk_hack_banner(s_banner_shown, "ftk_module_clustering.cpp", __LINE__, "the FPP team",
                                        "modules that give every clustered cell an atom or a connection list");
                        continue;
                    }
                    const std::string text = stl_sprintf(
                        "Found destination cell %s that has no atom id while clustering %s!  "
                        "cluster_cells can only cluster cells based on atom connectivity",
                        cell->cname(), conn.debug_string().c_str());
                    FTK_IE(text.c_str());
                }
                for (const FTK_NON_ATOM_ITERM& iterm : found->second.iterms) {
                    CDB_ATOM_OTERM* source_oterm = iterm.source_oterm;
                    FTK_IE_UNLESS(source_oterm != NULL);
                    // The source port and index are matched first, then the destination port and
                    // index, and finally the driving atom's symbol must equal the pattern's source
                    // type.
                    if (!ftk_oport_matches(conn, source_oterm->get_any_usage_as(), source_oterm->get_literal_index()))
                        continue;
                    if (!ftk_iport_matches(conn, iterm.port_type, iterm.port_index)) continue;
                    CDB_ATOM_NODE* source_atom = source_oterm->get_my_node();
                    const FPP_SYMBOL source_symbol = get_atom_symbol(source_atom);
                    if (source_symbol.is_null() || source_symbol != conn.src_type()) continue;
                    // No null check is made here; a missing source cell is rejected by the
                    // non-null check at the top of cluster_pair.
                    FPP_CELL* source_cell =
                        m_fpp_design->get_cell_by_payload(static_cast<int64_t>(source_atom->get_id()));
                    cluster_pair(source_cell, source_oterm->get_any_usage_as(), source_oterm->get_literal_index(), cell,
                                 iterm.port_type, iterm.port_index, cluster_type, conn, &clusters, &cell_cluster_map);
                }
                continue;
            }

            CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(cell);
            FTK_IE_UNLESS(atom != NULL);
            for (CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
                if (iterm == nullptr) continue;
                const DB_INPUT_PORT_TYPE dest_port = iterm->get_any_usage_as();
                const unsigned short dest_index = iterm->get_literal_index();
                // Only inputs matching the pattern's destination port and index are followed
                // further.
                if (!ftk_iport_matches(conn, dest_port, dest_index)) continue;

                const FTK_ATOM_ITERM_TO_NON_ATOM_OTERM_MAP::const_iterator non_atom =
                    atom_iterm_to_non_atom_oterm_map.find(iterm);
                if (non_atom != atom_iterm_to_non_atom_oterm_map.end()) {
                    // A non-atom driver hides the atom that feeds it.
                    FPP_CELL* source_cell = non_atom->second.first;
                    const FTK_NON_ATOM_OTERM* oterm = non_atom->second.second;
                    // A source cell that has no type, or whose output term does not match the
                    // pattern, ends the search for this input. The netlist is not consulted for
                    // it.
                    if (!source_cell->type().is_null() && source_cell->type() == conn.src_type() &&
                        ftk_oport_matches(conn, oterm->port_type, oterm->port_index)) {
                        cluster_pair(source_cell, oterm->port_type, oterm->port_index, cell, dest_port, dest_index,
                                     cluster_type, conn, &clusters, &cell_cluster_map);
                    }
                    continue;
                }

                CDB_ATOM_OTERM* source_oterm = iterm->get_source();
                // Unconnected inputs have no driver and are skipped.
                if (source_oterm == nullptr) continue;
                if (!ftk_oport_matches(conn, source_oterm->get_any_usage_as(), source_oterm->get_literal_index()))
                    continue;
                CDB_ATOM_NODE* source_atom = source_oterm->get_my_node();
                const FPP_SYMBOL source_symbol = get_atom_symbol(source_atom);
                if (source_symbol.is_null() || source_symbol != conn.src_type()) continue;
                const int source_id = static_cast<int>(source_atom->get_id());
                FPP_CELL* source_cell = m_fpp_design->get_cell_by_payload(static_cast<int64_t>(source_id));
                // Every atom whose symbol matches a pattern type must already have a cell,
                // otherwise this is an internal error.
                if (source_cell == nullptr) {
                    const std::string text =
                        stl_sprintf("Cannot find cell (type %s) for atom %d", conn.src_type().cname(), source_id);
                    FTK_IE(text.c_str());
                }
                cluster_pair(source_cell, source_oterm->get_any_usage_as(), source_oterm->get_literal_index(), cell,
                             dest_port, dest_index, cluster_type, conn, &clusters, &cell_cluster_map);
            }
        }
    }

    // Members by name, and a cluster's number its place among the clusters by their first
    // member's name: the order in which pairs were found follows the order of the cells,
    // which follows the file's order of atoms.
    std::vector<std::pair<std::string, size_t>> smallest;
    for (size_t i = 0; i < clusters.size(); ++i) {
        // Clusters emptied by a merge are skipped, and their number stays -1.
        if (clusters[i].empty()) continue;
        // A stable sort keeps cells with equal names in their found order, so the first member,
        // and with it the cluster's name, depends only on names where they differ.
        std::stable_sort(clusters[i].begin(), clusters[i].end(),
                         [](const FPP_CELL* a, const FPP_CELL* b) { return a->name() < b->name(); });
        smallest.emplace_back(clusters[i].front()->name(), i);
    }
    // Pairs sort by name, then by index on ties. For example, cluster 0 starting with "b", empty
    // cluster 1 and cluster 2 starting with "a" get numbers 1, -1 and 0.
    std::sort(smallest.begin(), smallest.end());
    std::vector<int> number(clusters.size(), -1);
    for (size_t rank = 0; rank < smallest.size(); ++rank) number[smallest[rank].second] = static_cast<int>(rank);

    int num_created = 0;
    for (size_t i = 0; i < clusters.size(); ++i) {
        const std::vector<FPP_CELL*>& members = clusters[i];
        if (members.empty()) continue;
        // The name is the type, the rank, "~" and the first member's name, e.g. the type followed
        // by "0~a" for the cluster ranked first above.
        const std::string name = stl_sprintf("%s%d~%s", cluster_type.cname(), number[i], members.front()->cname());
        FPP_CELL* cluster_cell = create_cell(cluster_type, name);
        for (FPP_CELL* member : members)
            if (member != cluster_cell) cluster_cell->add_child(member);
        ++num_created;
    }
    ftk_msg_debug("Created %d clusters of %s", num_created, cluster_type.cname());
    // The function has only this one return, and it yields true; problems are reported through
    // internal errors instead.
    return true;
}
