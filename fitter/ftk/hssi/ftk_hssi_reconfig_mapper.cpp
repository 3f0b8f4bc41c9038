/*
 * Turns the reconfiguration operation's merge decisions and placement into per-controller mapping
 * data. compose_reconfig_mappers builds three mappers: location, reference clock and CGB. Each
 * mapper's perform_mappings walks every controller group through the operation that
 * FTK_HSSI_RECONFIG_OP::get_op() returns. The location and reference clock mappers first rewrite
 * their cells' atom ids with the merge decisions, putting the kept atom in place of each removed
 * one, and only then generate mappings, so later steps read merged ids. Location mapping gives
 * SNMM groups their master's physical interface id, derives a physical channel index from
 * placement and writes it onto atoms; the other two mappers read five enumeration values from one
 * atom per cell and translate them to physical indexes.
 */
#include "fitter/ftk/hssi/ftk_hssi_reconfig_mapper.h"

#include <map>
#include <set>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/hssi/ftk_hssi_reconfig_mem_file.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/dev/dev_pad_info.h"
#include "host/dev/dev_types.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"

namespace {

// Physical location index that every atom of a CDR TX PLL group gets, whatever its placement.
constexpr unsigned FTK_HSSI_RECONFIG_ONE_NUM = 1;
// Pad channel ids of regular groups are reduced modulo this: a channel id of 7 gives index 1.
constexpr int FTK_HSSI_RECONFIG_THREE_NUM = 3;
// Exclusive upper bound on a cell's physical location index, so indexes 0 to 6 pass.
constexpr int FTK_HSSI_RECONFIG_PHYSICAL_LOCATION_TAG_MAX = 7;
// Count of consecutive select enumerations that each reference clock or CGB cell reads, starting
// at the _0 enumeration; the cell's m_physical_indexes must already hold exactly this many
// entries.
constexpr int NUM_MAPPING_ENUMS = 5;

// Every helper here reaches the current operation through this, so a missing operation becomes an
// internal error rather than a null that callers must test.
FTK_HSSI_RECONFIG_OP* hrmp_op() {
    FTK_HSSI_RECONFIG_OP* op = FTK_HSSI_RECONFIG_OP::get_op();
    FTK_IE_UNLESS_TEXT(op != nullptr, "FTK_HSSI_RECONFIG_OP::get_op() != 0");
    return op;
}

// Null when the operation has no FPP environment; callers that need the design check the result
// themselves.
FPP_DESIGN* hrmp_fpp_design() {
    FPP_ENV* fpp_env = hrmp_op()->get_fpp_env();
    return fpp_env != nullptr ? fpp_env->get_design() : nullptr;
}

// Every controller group of the operation, each checked.
template <class FN>
void hrmp_for_each_controller(FN fn) {
    // Groups are visited in vector order, and a null vector or null group stops with an internal
    // error before fn sees it.
    FTK_HSSI_RECONFIG_OP::CONTROLLER_GROUP_VEC* controller_group_vec = hrmp_op()->get_controller_group_vec();
    FTK_IE_UNLESS(controller_group_vec != 0);
    for (FTK_HSSI_RECONFIG_CONTROLLER_GROUP* controller_group : *controller_group_vec) {
        FTK_IE_UNLESS(controller_group != 0);
        fn(controller_group);
    }
}

// The enumerations of the last atom of `atom_ids` of the kind, read at `first_key` on.
template <class KIND_TEST>
const CDB_ATOM_NODE* hrmp_last_atom_of_kind(const FTK_HSSI_RECONFIG_ATOM_ID_VEC& atom_ids, KIND_TEST is_kind) {
    // The walk never stops early, so every id must name an atom even after a match is found. The
    // result is null when nothing matches; with several matches the one nearest the end wins,
    // which is where replace_atom_id appends a kept atom.
    const FITCC_DESIGN* design = hrmp_op()->get_fitcc_design();
    FTK_IE_UNLESS(design != 0);
    const CDB_ATOM_NODE* found = nullptr;
    for (unsigned atom_id : atom_ids) {
        const CDB_ATOM_NODE* atom = design->get_cdb_atom_node(static_cast<int>(atom_id));
        FTK_IE_UNLESS(atom != 0);
        if (is_kind(atom)) found = atom;
    }
    return found;
}

}  // namespace

// Reads the list through the current operation on each call.
FTK_HSSI_RECONFIG_OP::CONTROLLER_GROUP_VEC* FTK_HSSI_RECONFIG_MAPPER::get_controller_group_vec() const {
    return hrmp_op()->get_controller_group_vec();
}

// Both symbols are looked up by name and created if they do not exist yet.
void FTK_HSSI_RECONFIG_LOCATION_MAPPER::initialize_fpp_symbols() {
    m_rx_channel_cluster_symbol = FPP_SYMBOL::get_or_create("HSSI_RX_CHANNEL_CLUSTER");
    m_cdr_pll_mux_cluster_symbol = FPP_SYMBOL::get_or_create("CDR_PLL_MUX_CLUSTER");
}

// Order matters: TX PLL merges rewrite location cells before generate_mappings reads them, and
// fake SNMM merges must be recorded before generate_location_mappings reads the SNMM merge
// decisions. Failures stop through internal errors, so whenever this returns the result is true.
bool FTK_HSSI_RECONFIG_LOCATION_MAPPER::perform_mappings() {
    update_for_tx_pll_merging_results();
    FTK_HSSI_RECONFIG_OP* op = hrmp_op();
    if (op->is_fake_interface_mappings()) {
        generate_fake_merging_results();
        op->dump_merging_decisions();
    }
    generate_mappings();
    verify_mappings();
    return true;
}

void FTK_HSSI_RECONFIG_LOCATION_MAPPER::update_for_tx_pll_merging_results() {
    const FTK_HSSI_RECONFIG_MERGE_DECISIONS_HASH* tx_pll_merge_decisions_hash =
        hrmp_op()->get_tx_pll_merge_decisions_hash();
    FTK_IE_UNLESS(tx_pll_merge_decisions_hash != 0);
    // Taken before any controller replaces an atom: a merge another controller owns is
    // not this one's fault.
    std::set<unsigned> owned;
    // Example of why this set exists: controller A holds PLL atom 7 and a decision keeps 5 in
    // place of 7. When B finds no 7 in its own groups, 7 is still in owned, so strict mode does
    // not fail on B.
    hrmp_for_each_controller([&](FTK_HSSI_RECONFIG_CONTROLLER_GROUP* group) { group->collect_tx_pll_atom_ids(&owned); });
    hrmp_for_each_controller([&](FTK_HSSI_RECONFIG_CONTROLLER_GROUP* group) {
        group->update_for_tx_pll_merging_results(tx_pll_merge_decisions_hash, &owned);
    });
}

// Used only when the operation asks for fake interface mappings; each controller merges its own
// SNMM groups.
void FTK_HSSI_RECONFIG_LOCATION_MAPPER::generate_fake_merging_results() {
    hrmp_for_each_controller([](FTK_HSSI_RECONFIG_CONTROLLER_GROUP* group) { group->generate_fake_merging_results(); });
}

void FTK_HSSI_RECONFIG_LOCATION_MAPPER::generate_mappings() {
    hrmp_for_each_controller([](FTK_HSSI_RECONFIG_CONTROLLER_GROUP* group) { group->generate_location_mappings(); });
}

// Same order as the location mapper but without fake merges: select mux merges come first, so each
// reference clock cell holds the kept atom id when its enumerations are read.
bool FTK_HSSI_RECONFIG_REFCLK_MAPPER::perform_mappings() {
    update_for_cdr_refclk_select_mux_merging_results();
    generate_mappings();
    verify_mappings();
    return true;
}

void FTK_HSSI_RECONFIG_REFCLK_MAPPER::update_for_cdr_refclk_select_mux_merging_results() {
    const FTK_HSSI_RECONFIG_MERGE_DECISIONS_HASH* cdr_refclk_select_mux_merge_decisions_hash =
        hrmp_op()->get_cdr_refclk_select_mux_merge_decisions_hash();
    FTK_IE_UNLESS(cdr_refclk_select_mux_merge_decisions_hash != 0);
    // Collected from every controller before any replacement, as for TX PLLs, so strict mode fails
    // only for a removed mux atom that no controller's reference clock cells hold.
    std::set<unsigned> owned;
    hrmp_for_each_controller(
        [&](FTK_HSSI_RECONFIG_CONTROLLER_GROUP* group) { group->collect_refclk_select_mux_atom_ids(&owned); });
    hrmp_for_each_controller([&](FTK_HSSI_RECONFIG_CONTROLLER_GROUP* group) {
        group->update_for_cdr_refclk_select_mux_merging_results(cdr_refclk_select_mux_merge_decisions_hash, &owned);
    });
}

void FTK_HSSI_RECONFIG_REFCLK_MAPPER::generate_mappings() {
    hrmp_for_each_controller([](FTK_HSSI_RECONFIG_CONTROLLER_GROUP* group) { group->generate_refclk_mappings(); });
}

// CGB cells take no merge decisions, so mapping starts at once.
bool FTK_HSSI_RECONFIG_CGB_MAPPER::perform_mappings() {
    generate_mappings();
    verify_mappings();
    return true;
}

void FTK_HSSI_RECONFIG_CGB_MAPPER::generate_mappings() {
    hrmp_for_each_controller([](FTK_HSSI_RECONFIG_CONTROLLER_GROUP* group) { group->generate_cgb_mappings(); });
}

// Earlier mappers are deleted first, so calling this twice still leaves exactly three. The vector
// holds them in location, reference clock, CGB order, and the operation owns them until
// release_mappers.
void FTK_HSSI_RECONFIG_OP::compose_reconfig_mappers() {
    release_mappers();
    FTK_HSSI_RECONFIG_MAPPER* const mappers[] = {new FTK_HSSI_RECONFIG_LOCATION_MAPPER(),
                                                 new FTK_HSSI_RECONFIG_REFCLK_MAPPER(),
                                                 new FTK_HSSI_RECONFIG_CGB_MAPPER()};
    for (FTK_HSSI_RECONFIG_MAPPER* mapper : mappers) {
        FTK_IE_UNLESS(mapper != 0);
        m_mapper_vec.push_back(mapper);
    }
}

// Deletes every mapper the vector holds and empties it, so a later compose starts from an empty
// vector.
void FTK_HSSI_RECONFIG_OP::release_mappers() {
    for (FTK_HSSI_RECONFIG_MAPPER* mapper : m_mapper_vec) delete mapper;
    m_mapper_vec.clear();
}

// Removes only the last occurrence of `removed`, searching from the end, and appends `kept`, so
// the count of ids never changes: [4, 7, 9] with removed 7 and kept 5 becomes [4, 9, 5]. A missing
// `removed` is an internal error, and a `kept` already present is added again.
void FTK_HSSI_RECONFIG_BASE_CELL::replace_atom_id(unsigned removed, unsigned kept) {
    bool found_removed_atom_id = false;
    // i-- > 0 visits size-1 down to 0 and never wraps on an empty vector.
    for (size_t i = m_atom_id_vec.size(); i-- > 0;) {
        if (m_atom_id_vec[i] != removed) continue;
        m_atom_id_vec.erase(m_atom_id_vec.begin() + static_cast<long>(i));
        found_removed_atom_id = true;
        break;
    }
    FTK_IE_UNLESS(found_removed_atom_id);
    m_atom_id_vec.push_back(kept);
}

// All atoms of the cell must map to one physical location index, which is stored as
// m_physical_channel_id; with no atoms the index stays 0.
void FTK_HSSI_RECONFIG_LOCATION_CELL::generate_mappings() {
    FPP_DESIGN* fpp_design = hrmp_fpp_design();
    FTK_IE_UNLESS(fpp_design != 0);
    const FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* group = get_parent_snmm_cell_group();
    FTK_IE_UNLESS(group != 0);
    int physical_location_index = 0;
    bool first = true;
    for (unsigned atom_id : m_atom_id_vec) {
        const FPP_CELL* fpp_cell = fpp_design->get_cell_by_payload(atom_id);
        FTK_IE_UNLESS(fpp_cell != 0);
        const FPP_LOCATION* fpp_location = fpp_cell->location();
        FTK_IE_UNLESS(fpp_location != 0);
        const std::vector<FPP_SYMBOL>& types = fpp_location->types();
        // Each atom's placed location must carry exactly one type, because the regular branch
        // compares that single type.
        FTK_IE_UNLESS(types.size() == 1);
        int current_physical_location_index = 0;
        // Special groups take their index from the group type; only regular groups read it from
        // placement.
        if (group->get_type() == FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_CDR_TX_PLL) {
            current_physical_location_index = static_cast<int>(FTK_HSSI_RECONFIG_ONE_NUM);
        } else if (group->get_type() != FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_REGULAR) {
            current_physical_location_index =
                static_cast<int>(get_location_tag_for_special_snmm_cell_group_type(group->get_type()));
        } else {
            // Receive and transmit buffers climb to their own kind of channel cluster.
            FPP_SYMBOL cluster_type;
            // A location of type m_symbols[3] climbs to an m_symbols[0] ancestor and one of type
            // m_symbols[4] to an m_symbols[1] ancestor; any other type is an internal error.
            if (types.front() == m_symbols[3])
                cluster_type = m_symbols[0];
            else if (types.front() == m_symbols[4])
                cluster_type = m_symbols[1];
            else
                FTK_IE_UNLESS_TEXT(false, "Unexpected location type!");
            // The first ancestor returned is used, and having none is an internal error.
            const std::vector<FPP_LOCATION*> ancestors = fpp_location->ancestors(cluster_type);
            const FPP_LOCATION* fpp_channel_cluster_location = ancestors.empty() ? nullptr : ancestors.front();
            FTK_IE_UNLESS(fpp_channel_cluster_location != 0);
            // The cluster's first m_symbols[6] descendant supplies the pad, whose payload holds
            // the pad's global id; a negative payload is treated as illegal and fails.
            const std::vector<FPP_LOCATION*> pad_location_list = fpp_channel_cluster_location->descendants(m_symbols[6]);
            FTK_IE_UNLESS(!pad_location_list.empty());
            const int64_t payload = pad_location_list.front()->payload();
            const DEV_GLOBAL_ID pad_gid = payload < 0 ? DEV_ILLEGAL_GLOBAL_ID : static_cast<DEV_GLOBAL_ID>(payload);
            FTK_IE_UNLESS(pad_gid != DEV_ILLEGAL_GLOBAL_ID);
            DEV_PAD_INFO* pad_info = hrmp_op()->get_pad_info();
            FTK_IE_UNLESS(pad_info != 0);
            const DEV_PAD* pad = pad_info->get_pad_by_global_id(pad_gid);
            FTK_IE_UNLESS(pad != 0);
            FTK_IE_UNLESS(pad->is_valid_int_enum(DEV_PAD_INT_HSSI_CHANNEL_ID));
            // Channel ids 0, 3 and 6 all give 0, while 4 gives 1.
            current_physical_location_index =
                pad->get_int_data(DEV_PAD_INT_HSSI_CHANNEL_ID) % FTK_HSSI_RECONFIG_THREE_NUM;
        }
        ftk_msg_debug("FTK_HSSI_RECONFIG_OP: snmm cell group atom %d was assigned physical location index %d",
                      static_cast<int>(atom_id), current_physical_location_index);
        // Atoms after the first must agree with it; the first atom only seeds the value.
        if (!first) FTK_IE_UNLESS(current_physical_location_index == physical_location_index);
        physical_location_index = current_physical_location_index;
        first = false;
    }
    // Special tags are range-checked here too, so a tag of 7 or more fails even though no
    // placement was read.
    FTK_IE_UNLESS((physical_location_index >= 0) &&
                  (physical_location_index < FTK_HSSI_RECONFIG_PHYSICAL_LOCATION_TAG_MAX));
    m_physical_channel_id = static_cast<unsigned>(physical_location_index);
}

// Reads the five consecutive CDR reference clock select enumerations from the cell's last select
// mux atom and stores each translated physical index in the matching slot: slot i comes from
// CGA_ENUM_HSSI_CDR_REFCLK_SELECT_0 + i.
void FTK_HSSI_RECONFIG_REFCLK_CELL::generate_mappings() {
    const int num_mapping_enums = NUM_MAPPING_ENUMS;
    FTK_IE_UNLESS(num_mapping_enums == static_cast<int>(m_physical_indexes.size()));
    const CDB_ATOM_NODE* refclk_select_mux_atom =
        hrmp_last_atom_of_kind(m_atom_id_vec, [](const CDB_ATOM_NODE* atom) { return atom->is_hssi_cdr_refclk_select_mux(); });
    FTK_IE_UNLESS(refclk_select_mux_atom != 0);
    for (int i = 0; i < num_mapping_enums; ++i) {
        int value = 0;
        cga_current_interface()->get_enum_data(
            refclk_select_mux_atom, static_cast<CGA_ENUM_DATA_ENUM>(CGA_ENUM_HSSI_CDR_REFCLK_SELECT_0 + i), &value);
        m_physical_indexes[static_cast<size_t>(i)] =
            get_physical_index_num_for_refclk_sel_enum(static_cast<CDB_CDR_REFCLK_SELECT_ENUM>(value));
    }
}

// Same walk as the reference clock cell, but over the last TX CGB atom and the bonded clock select
// enumerations, translated with the x1 clock source table.
void FTK_HSSI_RECONFIG_CGB_CELL::generate_mappings() {
    const int num_mapping_enums = NUM_MAPPING_ENUMS;
    FTK_IE_UNLESS(num_mapping_enums == static_cast<int>(m_physical_indexes.size()));
    const CDB_ATOM_NODE* cgb_atom =
        hrmp_last_atom_of_kind(m_atom_id_vec, [](const CDB_ATOM_NODE* atom) { return atom->is_hssi_pma_tx_cgb(); });
    FTK_IE_UNLESS(cgb_atom != 0);
    for (int i = 0; i < num_mapping_enums; ++i) {
        int value = 0;
        cga_current_interface()->get_enum_data(
            cgb_atom, static_cast<CGA_ENUM_DATA_ENUM>(CGA_ENUM_HSSI_TX_CGB_BONDED_CLOCK_SEL_0 + i), &value);
        m_physical_indexes[static_cast<size_t>(i)] =
            get_physical_index_num_for_x1_clock_sel_enum(static_cast<CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_ENUM>(value));
    }
}

// Must run before update_atom_snmm_group_indices, which reads the channel id this sets.
void FTK_HSSI_RECONFIG_SNMM_CELL_GROUP::generate_physical_location_mapping() {
    FTK_IE_UNLESS(m_location_cell != 0);
    m_location_cell->generate_mappings();
}

// Merges rewrite the location cell's atom list, which generate_mappings later walks.
void FTK_HSSI_RECONFIG_SNMM_CELL_GROUP::replace_atom_id(unsigned removed, unsigned kept) {
    FTK_IE_UNLESS(m_location_cell != 0);
    m_location_cell->replace_atom_id(removed, kept);
}

// Writes the location cell's physical channel id as SNMM_GROUP_CHANNEL_INDEX. LC PLL atoms get it
// directly; in other groups, every sibling cell under each atom's parent cell that has a real
// payload gets it, the atom included.
void FTK_HSSI_RECONFIG_SNMM_CELL_GROUP::update_atom_snmm_group_indices() {
    FTK_IE_UNLESS(m_location_cell != 0);
    const int index = static_cast<int>(m_location_cell->get_physical_channel_id());
    FITCC_DESIGN* design = hrmp_op()->get_fitcc_design();
    FTK_IE_UNLESS(design != 0);
    // Ids with no atom are skipped quietly, and the debug line is printed only when the write
    // reports success.
    auto set_index = [design, index](int64_t atom_id, const char* line) {
        CDB_ATOM_NODE* atom = design->get_cdb_atom_node(static_cast<int>(atom_id));
        if (atom != nullptr && cga_current_interface()->set_int_data(atom, CGA_INT_HSSI_SNMM_GROUP_CHANNEL_INDEX, index))
            ftk_msg_debug(line, static_cast<int>(atom_id), index);
    };
    for (unsigned atom_id : m_location_cell->get_atom_id_vec()) {
        if (m_type == FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_LC_PLL) {
            set_index(atom_id, "FTK_HSSI_RECONFIG_OP: Set SNMM_GROUP_CHANNEL_INDEX on LC PLL atom (id: %d) to index: %d");
            continue;
        }
        FPP_DESIGN* fpp_design = hrmp_fpp_design();
        FTK_IE_UNLESS(fpp_design != 0);
        const FPP_CELL* fpp_snmm_cell_group = fpp_design->get_cell_by_payload(atom_id);
        FTK_IE_UNLESS(fpp_snmm_cell_group != 0);
        const FPP_CELL* fpp_parent_cell = fpp_snmm_cell_group->parent();
        FTK_IE_UNLESS(fpp_parent_cell != 0);
        for (const FPP_CELL* fpp_cell : fpp_parent_cell->children()) {
            FTK_IE_UNLESS(fpp_cell != 0);
            // Cells with payload -1 are skipped; every other payload is taken as an atom id.
            if (fpp_cell->payload() == -1) continue;
            set_index(fpp_cell->payload(), "FTK_HSSI_RECONFIG_OP: Set SNMM_GROUP_CHANNEL_INDEX on atom (id: %d) to index: %d");
        }
    }
}

// Inserts the channel atom ids of every CDR TX PLL and LC PLL group; other SNMM groups are left
// out, matching the groups that update_for_tx_pll_merging_results maps.
void FTK_HSSI_RECONFIG_CONTROLLER_GROUP::collect_tx_pll_atom_ids(std::set<unsigned>* ids) const {
    for (const auto& entry : m_snmm_cell_groups) {
        const FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* group = entry.second;
        FTK_IE_UNLESS(group != 0);
        if (group->get_type() != FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_CDR_TX_PLL &&
            group->get_type() != FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_LC_PLL)
            continue;
        for (int i = 0; i < group->get_channel_atom_id_vec_size(); ++i) ids->insert(group->get_channel_atom_id(i));
    }
}

// Inserts every atom id of every reference clock cell, the same atoms that
// update_for_cdr_refclk_select_mux_merging_results maps.
void FTK_HSSI_RECONFIG_CONTROLLER_GROUP::collect_refclk_select_mux_atom_ids(std::set<unsigned>* ids) const {
    for (const FTK_HSSI_RECONFIG_BASE_CELL* cell : m_refclk_cell_vec) {
        FTK_IE_UNLESS(cell != 0);
        ids->insert(cell->get_atom_id_vec().begin(), cell->get_atom_id_vec().end());
    }
}

// Keys each PLL group by its one channel atom id; if two groups share an id, the later group in
// iteration order takes the key. Each removed id in a decision is replaced by the decision's kept
// id in the group that holds it, and outside strict mode unknown ids are ignored.
void FTK_HSSI_RECONFIG_CONTROLLER_GROUP::update_for_tx_pll_merging_results(
    const FTK_HSSI_RECONFIG_MERGE_DECISIONS_HASH* tx_pll_merge_decisions_hash, const std::set<unsigned>* owned) {
    FTK_IE_UNLESS(tx_pll_merge_decisions_hash != 0);
    std::map<unsigned, FTK_HSSI_RECONFIG_SNMM_CELL_GROUP*> tx_pll_to_snmm_cell_group;
    for (const auto& entry : m_snmm_cell_groups) {
        FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* group = entry.second;
        FTK_IE_UNLESS(group != 0);
        if (group->get_type() != FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_CDR_TX_PLL &&
            group->get_type() != FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_LC_PLL)
            continue;
        const int snmm_cell_group_size = group->get_channel_atom_id_vec_size();
        // Exactly one channel atom per PLL group is required so that it can serve as the map key.
        FTK_IE_UNLESS(snmm_cell_group_size == 1);
        tx_pll_to_snmm_cell_group[group->get_channel_atom_id(0)] = group;
    }
    const bool strict = hrmp_op()->is_strict_mode();
    for (const auto& entry : *tx_pll_merge_decisions_hash) {
        const auto* removed_tx_pll_id_vec = &entry.second;
        FTK_IE_UNLESS(removed_tx_pll_id_vec != 0);
        for (unsigned removed : *removed_tx_pll_id_vec) {
            const auto found = tx_pll_to_snmm_cell_group.find(removed);
            if (found != tx_pll_to_snmm_cell_group.end()) {
                found->second->replace_atom_id(removed, entry.first);
            } else if (strict && (owned == nullptr || owned->count(removed) == 0)) {
                ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Failed to find a Location cell for TX PLL atom id %d",
                              static_cast<int>(removed));
                FTK_IE_UNLESS_TEXT(false, "FTK_HSSI_RECONFIG_OP: Failed to find a Location cell for TX PLL!");
            }
        }
    }
}

// Same scheme as the TX PLL update, keyed by each reference clock cell's single atom id;
// replace_atom_id keeps that cell at one atom, so the size check holds again on a later run.
void FTK_HSSI_RECONFIG_CONTROLLER_GROUP::update_for_cdr_refclk_select_mux_merging_results(
    const FTK_HSSI_RECONFIG_MERGE_DECISIONS_HASH* cdr_refclk_select_mux_merge_decisions_hash,
    const std::set<unsigned>* owned) {
    FTK_IE_UNLESS(cdr_refclk_select_mux_merge_decisions_hash != 0);
    std::map<unsigned, FTK_HSSI_RECONFIG_BASE_CELL*> refclk_select_mux_to_cell;
    for (FTK_HSSI_RECONFIG_BASE_CELL* cell : m_refclk_cell_vec) {
        FTK_IE_UNLESS(cell != 0);
        const size_t refclk_cell_atom_size = cell->get_atom_id_vec().size();
        FTK_IE_UNLESS(refclk_cell_atom_size == 1);
        refclk_select_mux_to_cell[cell->get_atom_id_vec().front()] = cell;
    }
    const bool strict = hrmp_op()->is_strict_mode();
    for (const auto& entry : *cdr_refclk_select_mux_merge_decisions_hash) {
        const auto* removed_cdr_refclk_select_mux_id_vec = &entry.second;
        FTK_IE_UNLESS(removed_cdr_refclk_select_mux_id_vec != 0);
        for (unsigned removed : *removed_cdr_refclk_select_mux_id_vec) {
            const auto found = refclk_select_mux_to_cell.find(removed);
            if (found != refclk_select_mux_to_cell.end()) {
                found->second->replace_atom_id(removed, entry.first);
            } else if (strict && (owned == nullptr || owned->count(removed) == 0)) {
                ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Failed to find a REFCLK cell for CDR REFCLK SELECT MUX atom id %d",
                              static_cast<int>(removed));
                FTK_IE_UNLESS_TEXT(false, "FTK_HSSI_RECONFIG_OP: Failed to find a REFCLK cell for CDR REFCLK SELECT MUX!");
            }
        }
    }
}

// Acts as if every SNMM group of this controller merged into the first one in m_snmm_cell_groups
// order: snmm atoms 10, 11 and 12 give merged_atoms(10, 11) and merged_atoms(10, 12). Zero or one
// group reports nothing.
void FTK_HSSI_RECONFIG_CONTROLLER_GROUP::generate_fake_merging_results() {
    FTK_HSSI_RECONFIG_OP* op = hrmp_op();
    FTK_IE_UNLESS_TEXT(op->get_snmm_merge_decisions_hash() != 0, "snmm_merge_decisions_hash != 0");
    bool first = true;
    unsigned kept = 0;
    for (const auto& entry : m_snmm_cell_groups) {
        const FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* snmm_cell_group = entry.second;
        FTK_IE_UNLESS(snmm_cell_group != 0);
        if (first) {
            kept = snmm_cell_group->get_snmm_atom_id();
            first = false;
            continue;
        }
        op->merged_atoms(kept, snmm_cell_group->get_snmm_atom_id());
    }
}

// Each decision whose kept snmm atom belongs to this controller copies the master group's physical
// interface id and the kept snmm atom id onto every group it removed, and both master and removed
// groups must be in this controller. Then each group derives its channel index and writes it onto
// atoms, in that order.
void FTK_HSSI_RECONFIG_CONTROLLER_GROUP::generate_location_mappings() {
    FTK_HSSI_RECONFIG_OP* op = hrmp_op();
    const FTK_HSSI_RECONFIG_MERGE_DECISIONS_HASH* snmm_merge_decisions_hash = op->get_snmm_merge_decisions_hash();
    FTK_IE_UNLESS(snmm_merge_decisions_hash != 0);
    std::map<unsigned, FTK_HSSI_RECONFIG_SNMM_CELL_GROUP*> snmm_atom_id_to_snmm_cell_group_hash;
    for (const auto& entry : m_snmm_cell_groups) {
        FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* snmm_cell_group = entry.second;
        FTK_IE_UNLESS(snmm_cell_group != 0);
        snmm_atom_id_to_snmm_cell_group_hash[snmm_cell_group->get_snmm_atom_id()] = snmm_cell_group;
    }
    const char* const found_text =
        "snmm_to_snmm_cell_group_hash_iter != snmm_atom_id_to_snmm_cell_group_hash.end()";
    for (const auto& entry : *snmm_merge_decisions_hash) {
        // Decisions owned by other controllers are left to those controllers' own calls.
        if (op->get_reconfig_controller_group_from_snmm_atom(entry.first) != this) continue;
        const auto snmm_to_snmm_cell_group_hash_iter = snmm_atom_id_to_snmm_cell_group_hash.find(entry.first);
        FTK_IE_UNLESS_TEXT(snmm_to_snmm_cell_group_hash_iter != snmm_atom_id_to_snmm_cell_group_hash.end(), found_text);
        const FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* master_snmm_cell_group = snmm_to_snmm_cell_group_hash_iter->second;
        FTK_IE_UNLESS(master_snmm_cell_group != 0);
        const auto* removed_snmm_id_vec = &entry.second;
        FTK_IE_UNLESS(removed_snmm_id_vec != 0);
        // Read once before the loop; this is the id every removed group takes over.
        const unsigned physical_interface_id = master_snmm_cell_group->get_physical_interface_id();
        for (unsigned removed : *removed_snmm_id_vec) {
            const auto iter = snmm_atom_id_to_snmm_cell_group_hash.find(removed);
            FTK_IE_UNLESS_TEXT(iter != snmm_atom_id_to_snmm_cell_group_hash.end(), found_text);
            FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* group = iter->second;
            ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Controller id: %d: Setting physical interface id: %d on "
                          "snmm_cell_group id: %d (previous physical interface id was: %d)",
                          m_id, static_cast<int>(physical_interface_id), group->get_id(),
                          static_cast<int>(group->get_physical_interface_id()));
            group->set_physical_interface_id(physical_interface_id);
            ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Controller id: %d: Setting snmm atom id: %d on snmm_cell_group id: %d "
                          "(previous snmm atom id was: %d)",
                          m_id, static_cast<int>(entry.first), group->get_id(),
                          static_cast<int>(group->get_snmm_atom_id()));
            group->set_snmm_atom_id(entry.first);
        }
    }
    ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Controller id: %d: Finished setting physical interface ids", m_id);
    // Runs for every group, merged or not, only after all interface ids are set.
    for (const auto& entry : m_snmm_cell_groups) {
        FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* snmm_cell_group = entry.second;
        FTK_IE_UNLESS(snmm_cell_group != 0);
        snmm_cell_group->generate_physical_location_mapping();
        snmm_cell_group->update_atom_snmm_group_indices();
    }
    ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Controller id: %d: Finished setting physical channel ids", m_id);
}

// Runs after the select mux merges, so each cell reads its kept atom.
void FTK_HSSI_RECONFIG_CONTROLLER_GROUP::generate_refclk_mappings() {
    for (FTK_HSSI_RECONFIG_BASE_CELL* cell : m_refclk_cell_vec) {
        FTK_IE_UNLESS(cell != 0);
        cell->generate_mappings();
    }
}

// CGB cells are mapped as they stand, with no merge step before.
void FTK_HSSI_RECONFIG_CONTROLLER_GROUP::generate_cgb_mappings() {
    for (FTK_HSSI_RECONFIG_BASE_CELL* cell : m_cgb_cell_vec) {
        FTK_IE_UNLESS(cell != 0);
        cell->generate_mappings();
    }
}
