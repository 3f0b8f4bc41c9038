/*
 * Builds and runs the transceiver reconfiguration operation, a single process-wide instance made
 * by create() and deleted by destroy_op(). build() walks every SNMM interface atom and groups it
 * with the channel, PLL, attenuator, reference-clock and CGB atoms it links to. It attaches each
 * group to the controller whose channel-map RAM cell matches, creating one when none does, then
 * checks the memory files and word layout, names the copies and sets up word attributes. do_work()
 * later runs the mappers, validates again, writes the mappings and cleans up. In between,
 * merged_atoms() records placement merges in three decision hashes, which exist only after a build
 * that validated.
 */
#include "fitter/ftk/hssi/ftk_hssi_reconfig_op.h"

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/hssi/ftk_hssi_reconfig_mapper.h"
#include "fitter/ftk/hssi/ftk_hssi_reconfig_mem_file.h"
#include "fitter/ftk/hssi/ftk_logdb_hssi_reconfig_log.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_atom_dumper.h"
#include "host/fio/fio_dump.h"
#include "host/gen/gen.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/dev/dev_device.h"
#include "host/dev/dmgr_utility.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "fitter/h/fpp_module_export.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Words per logical interface: the word index is the step times the interface id.
constexpr int s_hrop_max_step_size = 1024;

}  // namespace

// Set by the first create() and cleared by destroy_op(); create() leaves an existing instance and
// its state untouched.
FTK_HSSI_RECONFIG_OP* FTK_HSSI_RECONFIG_OP::s_reconfig_op = nullptr;
// Set once build has posted the controller count or the missing-controller warning; only
// reset_compile_state clears it.
bool FTK_HSSI_RECONFIG_OP::s_findings_posted = false;
// Set once check_word_layout has posted its range errors; only reset_compile_state clears it.
bool FTK_HSSI_RECONFIG_OP::s_layout_faults_posted = false;
// Suffix of the debug dump names, raised at the end of each do_work, so the build dump and the
// after-work dump of one run share a number.
int FTK_HSSI_RECONFIG_OP::s_debug_dump_count = 0;

// The debug, fake-mapping and strict flags, the step size and the location index are read at every
// construction; check_word_layout may later reset the step and all three indexes to their
// defaults.
FTK_HSSI_RECONFIG_OP::FTK_HSSI_RECONFIG_OP()
    : m_debug_dump(cfg_is_on("ftk_hssi_reconfig_enable_debug_dump", false)),
      m_fpp_debug_dump(cfg_is_on("ftk_hssi_reconfig_enable_fpp_debug_dump", false)),
      m_regtest_mode_dump(cfg_is_on("ftk_hssi_reconfig_enable_regtest_mode_dump", false)),
      m_deep_debug(cfg_is_on("ftk_hssi_reconfig_deep_debug_mode", false)),
      m_fake_location_mappings(cfg_is_on("ftk_hssi_reconfig_generate_fake_physical_location_mappings", false)),
      m_fake_interface_mappings(cfg_is_on("ftk_hssi_reconfig_generate_fake_physical_interface_mappings", false)),
      m_strict_mode(cfg_is_on("ftk_hssi_reconfig_strict_mode", false)),
      m_symbol_table(FTK_MODULE_HSSI_SYMBOL_TABLE::get_current()),
      m_step_size(cfg_get_int_value("ftk_hssi_reconfig_mem_file_step_size", FTK_HSSI_RECONFIG_RELATIVE_INDEX_STEP)),
      m_location_relative_index(cfg_get_int_value("ftk_hssi_reconfig_mem_file_location_map_relative_index",
                                                  FTK_HSSI_RECONFIG_LOCATION_CELL_RELATIVE_INDEX)) {
    // The reference-clock and CGB indexes are the process's, read once. The layout is
    // checked once the controllers' files are read (check_word_layout).
    static const int s_refclk_relative_index = cfg_get_int_value(
        "ftk_hssi_reconfig_mem_file_refclk_map_relative_index", FTK_HSSI_RECONFIG_REFCLK_CELL_RELATIVE_INDEX);
    static const int s_cgb_relative_index =
        cfg_get_int_value("ftk_hssi_reconfig_mem_file_cgb_map_relative_index", FTK_HSSI_RECONFIG_CGB_CELL_RELATIVE_INDEX);
    // Only these members are reset on a layout fault; the statics keep the values the user set, so
    // the next instance starts from them again.
    m_refclk_relative_index = s_refclk_relative_index;
    m_cgb_relative_index = s_cgb_relative_index;
}

// The allowed step runs from one more than the largest default among the indexes the user left
// unset, up to the smallest words-per-interface among files at least the default step long, capped
// at 1024. Example: with unset defaults 0, 1 and 2, and files of 64 and 128 words per interface
// (the default step being at most 64), a step set to 2 or to 80 is reported with the range 3 to
// 64.
bool FTK_HSSI_RECONFIG_OP::check_word_layout(const CONTROLLER_GROUP_VEC& controller_groups) {
    struct HRO_INDEX {
        const char* key;
        int* value;
        int default_value;
    };
    const HRO_INDEX indexes[] = {
        {"ftk_hssi_reconfig_mem_file_location_map_relative_index", &m_location_relative_index,
         FTK_HSSI_RECONFIG_LOCATION_CELL_RELATIVE_INDEX},
        {"ftk_hssi_reconfig_mem_file_refclk_map_relative_index", &m_refclk_relative_index,
         FTK_HSSI_RECONFIG_REFCLK_CELL_RELATIVE_INDEX},
        {"ftk_hssi_reconfig_mem_file_cgb_map_relative_index", &m_cgb_relative_index,
         FTK_HSSI_RECONFIG_CGB_CELL_RELATIVE_INDEX},
    };
    static const char* const s_step_key = "ftk_hssi_reconfig_mem_file_step_size";
    // A step the user set holds the indexes left at their defaults and fits every file
    // that holds the default step's words; a shorter file is out of date whatever the
    // step (184053).
    int lowest_step = 1;
    // Only indexes the user left unset raise the lower bound; an index the user set is checked
    // against the step further down.
    for (const HRO_INDEX& index : indexes) {
        if (!cfg_is_set(index.key)) lowest_step = std::max(lowest_step, index.default_value + 1);
    }
    int highest_step = s_hrop_max_step_size;
    for (const FTK_HSSI_RECONFIG_CONTROLLER_GROUP* controller_group : controller_groups) {
        FTK_IE_UNLESS(controller_group != 0);
        const int per_interface = controller_group->get_words_per_interface();
        if (per_interface >= FTK_HSSI_RECONFIG_RELATIVE_INDEX_STEP) highest_step = std::min(highest_step, per_interface);
    }
    struct HRO_FAULT {
        const char* key;
        int value;
        int min_value;
        int max_value;
    };
    std::vector<HRO_FAULT> faults;
    // The step is judged only when the user set it; when unset, m_step_size already holds the
    // default.
    if (cfg_is_set(s_step_key) && (m_step_size < lowest_step || m_step_size > highest_step))
        faults.push_back({s_step_key, m_step_size, lowest_step, highest_step});
    // An index the user set lies within the step the words are laid out by.
    const int step = faults.empty() ? m_step_size : static_cast<int>(FTK_HSSI_RECONFIG_RELATIVE_INDEX_STEP);
    // Each index the user set must lie in 0 to step-1. Example: with a step of 8, an index of 8 is
    // reported with the range 0 to 7.
    for (const HRO_INDEX& index : indexes) {
        if (cfg_is_set(index.key) && (*index.value < 0 || *index.value >= step))
            faults.push_back({index.key, *index.value, 0, step - 1});
    }
    if (faults.empty()) return true;
    // The same settings and files give the same faults at every build of one compile.
    if (!s_layout_faults_posted) {
        for (const HRO_FAULT& fault : faults)
            MSG_FTK::E::FTK_SETTING_OUT_OF_RANGE(fault.key, fault.value, fault.min_value, fault.max_value)->post();
        s_layout_faults_posted = true;
    }
    // The fit fails on the error; the defaults keep the words apart until then.
    m_step_size = FTK_HSSI_RECONFIG_RELATIVE_INDEX_STEP;
    // Every index is reset, set by the user or not, along with the step.
    // build_reconfig_controller_groups ignores the false result and counts words by these
    // defaults.
    for (const HRO_INDEX& index : indexes) *index.value = index.default_value;
    return false;
}

// tear_down only empties the merge hashes; release_merge_hashes deletes them afterwards.
FTK_HSSI_RECONFIG_OP::~FTK_HSSI_RECONFIG_OP() {
    tear_down();
    release_merge_hashes();
}

void FTK_HSSI_RECONFIG_OP::create() {
    if (s_reconfig_op != nullptr) return;
    s_reconfig_op = new FTK_HSSI_RECONFIG_OP();
    FTK_IE_UNLESS_TEXT(s_reconfig_op != 0, "FTK_HSSI_RECONFIG_OP::s_reconfig_op != 0");
}

// Requires an instance, so a second destroy_op without a create in between is an internal error.
void FTK_HSSI_RECONFIG_OP::destroy_op() {
    FTK_IE_UNLESS_TEXT(s_reconfig_op != 0, "FTK_HSSI_RECONFIG_OP::s_reconfig_op != 0");
    delete s_reconfig_op;
    s_reconfig_op = nullptr;
}

// Runs at the start of every build, so each build caches the environment passed to it, its design,
// its FPP environment and the current device's pad info, all of which must be non-null.
void FTK_HSSI_RECONFIG_OP::initialize(FITCC_ENV* env) {
    FTK_IE_UNLESS(env != 0);
    m_env = env;
    m_fitcc_design = env->get_design();
    FTK_IE_UNLESS(this->m_fitcc_design != 0);
    m_fpp_env = env->get_fpp_env();
    FTK_IE_UNLESS(this->m_fpp_env != 0);
    DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
    FTK_IE_UNLESS(dev_device != 0);
    m_pad_info = dev_device->get_pad_info();
    FTK_IE_UNLESS(m_pad_info != 0);
}

// A row that names a device element is looked up in the module symbol table when one exists. A row
// with element 0, or any row when there is no table, gets a symbol made from its name. Row i fills
// m_symbols[i], and the SYM_ constants index m_symbols, so the rows must stay in that order.
void FTK_HSSI_RECONFIG_OP::initialize_fpp_symbols() {
    struct ELEMENT_SYMBOL {
        const char* name;
        DEV_ELEMENT_ENUM element;  // 0: always by name
    };
    static const ELEMENT_SYMBOL s_hro_symbols[SYM_COUNT] = {
        {"HSSI_RX_CHANNEL_CLUSTER", static_cast<DEV_ELEMENT_ENUM>(0)},
        {"HSSI_TX_CHANNEL_CLUSTER", static_cast<DEV_ELEMENT_ENUM>(0)},
        {"CDR_PLL_MUX_CLUSTER", static_cast<DEV_ELEMENT_ENUM>(0)},
        {"HSSI_SIX_PACK_CLUSTER", static_cast<DEV_ELEMENT_ENUM>(0)},
        {"HSSI_PMA_RX_BUF", DEV_ELEMENT_HSSI_PMA_RX_BUF},
        {"HSSI_PMA_TX_BUF", DEV_ELEMENT_HSSI_PMA_TX_BUF},
        {"CDR_PLL", DEV_ELEMENT_CDR_PLL},
        {"LC_PLL", DEV_ELEMENT_LC_PLL},
        {"HSSI_PMA_TX_ATT", DEV_ELEMENT_HSSI_PMA_TX_ATT},
        {"HSSI_PMA_RX_ATT", DEV_ELEMENT_HSSI_PMA_RX_ATT},
        {"HSSI_PMA_CDR_REFCLK_SELECT_MUX", DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX},
        {"HSSI_PMA_TX_CGB", DEV_ELEMENT_HSSI_PMA_TX_CGB},
    };
    for (int i = 0; i < SYM_COUNT; ++i) {
        const ELEMENT_SYMBOL& row = s_hro_symbols[i];
        if (row.element != 0 && m_symbol_table != nullptr)
            m_symbols[i] = m_symbol_table->lookup(row.element);
        else
            m_symbols[i] = FPP_SYMBOL::get_or_create(row.name);
    }
}

FTK_HSSI_RECONFIG_OP::CONTROLLER_GROUP_VEC* FTK_HSSI_RECONFIG_OP::ensure_controller_group_vec() {
    if (m_controller_group_vec == nullptr) m_controller_group_vec = new CONTROLLER_GROUP_VEC();
    FTK_IE_UNLESS(this->m_controller_group_vec != 0);
    return m_controller_group_vec;
}

// Each controller is keyed by the smallest atom name in its RAM cell; a missing name counts as
// empty, and so does the key of an empty RAM cell. The copy order therefore follows design names,
// not creation order. Example: RAM cells with atoms named {"b","a"} and {"c"} get the keys "a" and
// "c".
FTK_HSSI_RECONFIG_OP::CONTROLLER_GROUP_VEC FTK_HSSI_RECONFIG_OP::controller_groups_in_copy_order() const {
    CONTROLLER_GROUP_VEC ordered;
    if (m_controller_group_vec == nullptr) return ordered;
    FTK_IE_UNLESS(m_fitcc_design != 0);
    std::vector<std::pair<std::string, FTK_HSSI_RECONFIG_CONTROLLER_GROUP*>> keyed;
    for (FTK_HSSI_RECONFIG_CONTROLLER_GROUP* controller_group : *m_controller_group_vec) {
        FTK_IE_UNLESS(controller_group != 0);
        const FTK_HSSI_RECONFIG_RAM_CELL* ram_cell = controller_group->get_ram_cell();
        FTK_IE_UNLESS(ram_cell != 0);
        std::string smallest;
        bool first = true;
        for (unsigned atom_id : ram_cell->get_atom_ids()) {
            const char* name = m_fitcc_design->get_atom_name(static_cast<int>(atom_id));
            const std::string text = name != nullptr ? name : "";
            if (first || text < smallest) smallest = text;
            first = false;
        }
        keyed.emplace_back(smallest, controller_group);
    }
    // Two controllers never share a slice, so no two keys are equal.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : keyed) ordered.push_back(entry.second);
    return ordered;
}

// Clears the work flag, the mappers and the atom-to-controller hash, empties the merge hashes
// without deleting them, and deletes every controller and the vector. build calls it first so that
// nothing stale survives into a new build.
void FTK_HSSI_RECONFIG_OP::tear_down() {
    m_has_work = false;
    release_mappers();
    m_snmm_atom_id_to_controller_group_hash.clear();
    FTK_HSSI_RECONFIG_MERGE_DECISIONS_HASH* const hashes[] = {
        m_snmm_merge_decisions_hash, m_tx_pll_merge_decisions_hash, m_cdr_refclk_select_mux_merge_decisions_hash};
    for (FTK_HSSI_RECONFIG_MERGE_DECISIONS_HASH* hash : hashes)
        if (hash != nullptr) hash->clear();
    if (m_controller_group_vec != nullptr) {
        for (FTK_HSSI_RECONFIG_CONTROLLER_GROUP* controller_group : *m_controller_group_vec) {
            FTK_IE_UNLESS(controller_group != 0);
            delete controller_group;
        }
        delete m_controller_group_vec;
        m_controller_group_vec = nullptr;
    }
}

// All three hashes must be absent. build makes them only after validation passes, which is what
// lets merged_atoms read their absence as a failed build.
void FTK_HSSI_RECONFIG_OP::allocate_merge_hashes() {
    FTK_IE_UNLESS(this->m_snmm_merge_decisions_hash == 0);
    FTK_IE_UNLESS(this->m_tx_pll_merge_decisions_hash == 0);
    FTK_IE_UNLESS(this->m_cdr_refclk_select_mux_merge_decisions_hash == 0);
    m_snmm_merge_decisions_hash = new FTK_HSSI_RECONFIG_MERGE_DECISIONS_HASH();
    m_tx_pll_merge_decisions_hash = new FTK_HSSI_RECONFIG_MERGE_DECISIONS_HASH();
    m_cdr_refclk_select_mux_merge_decisions_hash = new FTK_HSSI_RECONFIG_MERGE_DECISIONS_HASH();
}

// Deleting a null hash does nothing, so this also serves when no build ever validated.
void FTK_HSSI_RECONFIG_OP::release_merge_hashes() {
    FTK_HSSI_RECONFIG_MERGE_DECISIONS_HASH** const hashes[] = {
        &m_snmm_merge_decisions_hash, &m_tx_pll_merge_decisions_hash, &m_cdr_refclk_select_mux_merge_decisions_hash};
    for (FTK_HSSI_RECONFIG_MERGE_DECISIONS_HASH** hash : hashes) {
        delete *hash;
        *hash = nullptr;
    }
}

bool FTK_HSSI_RECONFIG_OP::build(FITCC_ENV* env) {
    const time_t start_time = time(nullptr);
    FITCC_MSGR msgr(env);
    initialize(env);
    if (m_fpp_debug_dump) {
        dump_fpp_design("hssi_reconfig_op_fpp_design_dump_at_build.fppdmp");
        dump_fpp_device("hssi_reconfig_op_fpp_device_dump_at_build.fppdmp");
    }
    initialize_fpp_symbols();
    // Called after the symbols are set and before the fresh vector is made, so controllers,
    // mappers and hashes left by an earlier build are gone.
    tear_down();
    m_controller_group_vec = new CONTROLLER_GROUP_VEC();
    FTK_IE_UNLESS(this->m_controller_group_vec != 0);
    compose_reconfig_mappers();

    // A failed result only skips the steps below. Controllers that were formed stay, and
    // m_has_work is still set, which is why merged_atoms also checks for the hashes.
    bool result = build_reconfig_controller_groups(&msgr);
    if (!m_controller_group_vec->empty()) {
        m_has_work = true;
        // The count is raised only at the end of do_work, so this dump pairs with the after-work
        // dump of the same run.
        if (result && m_debug_dump)
            write_debug_dump("ftk_hssi_reconfig_op_dump_at_build_" + gen_itoa(s_debug_dump_count, 10) + ".dmp");
        if (result) result = validate_reconfig_structures(&msgr);
        if (result) {
            // s_created is not cleared in this code, so only the first build to validate adds a
            // controller entry to the log.
            if (!FTK_LOGDB_HSSI_RECONFIG_LOG::s_created) {
                // Held so that an internal error in the entries leaves nothing behind.
                const std::unique_ptr<FTK_LOGDB_HSSI_RECONFIG_LOG> log(new FTK_LOGDB_HSSI_RECONFIG_LOG());
                log->add_entry_reconfig_controller(m_controller_group_vec);
                FTK_LOGDB_HSSI_RECONFIG_LOG::s_created = true;
            }
            allocate_merge_hashes();
            setup_refclk_cell_vecs();
            setup_cgb_cell_vecs();
        }
    } else {
        // With no controller, m_has_work stays false, so do_work and merged_atoms do nothing until
        // the next build.
        tear_down();
    }
    // Whatever was gathered is posted whether build succeeded or not.
    msgr.post();
    ftk_msg_debug("FTK_HSSI_RECONFIG_OP::build() spent %d seconds", static_cast<int>(time(nullptr) - start_time));
    return result;
}

namespace {

// Sub-messages of 184043 waiting for their top message; what is left, also after an
// internal error, is deleted.
struct HRO_PENDING_MSGS {
    // Sub-messages handed to a top message are removed from here, so the destructor deletes only
    // the ones never handed on.
    std::vector<MSG_POST*, MEM_STL_ALLOCATOR<MSG_POST*>> msgs;
    HRO_PENDING_MSGS() = default;
    HRO_PENDING_MSGS(const HRO_PENDING_MSGS&) = delete;
    HRO_PENDING_MSGS& operator=(const HRO_PENDING_MSGS&) = delete;
    ~HRO_PENDING_MSGS() {
        for (MSG_POST* msg : msgs) delete msg;
    }
};

}  // namespace

// At the start of a compile, clears both once-per-compile flags so findings and layout faults are
// posted again, and forgets the copies so their numbering restarts at 0.
void FTK_HSSI_RECONFIG_OP::reset_compile_state() {
    s_findings_posted = false;
    s_layout_faults_posted = false;
    ftk_hssi_reconfig_forget_copies();
}

// Atom ids are visited in ascending order, so controllers are created in the order of their first
// SNMM atom, and the loop stops at the first group a controller refuses.
bool FTK_HSSI_RECONFIG_OP::build_reconfig_controller_groups(FITCC_MSGR* msgr) {
    bool result = true;
    int snmm_atoms_without_controller = 0;
    HRO_PENDING_MSGS pending_msgs;
    CONTROLLER_GROUP_VEC* controller_groups = ensure_controller_group_vec();
    // Any controllers already in the vector are deleted before grouping starts.
    for (FTK_HSSI_RECONFIG_CONTROLLER_GROUP* controller_group : *controller_groups) delete controller_group;
    controller_groups->clear();

    // Every record of one SNMM atom is owned here until a controller takes it, so that no
    // exit, an internal error's included, leaves one behind.
    FPP_DESIGN* fpp_design = m_fpp_env->get_design();
    // With no atoms, max_atom_id is -1 and the loop does not run; ids without a node are skipped.
    const int max_atom_id = m_fitcc_design->get_num_atoms() == 0 ? -1 : m_fitcc_design->get_max_atom_id();
    for (int atom_id = 0; atom_id <= max_atom_id && result; ++atom_id) {
        CDB_ATOM_NODE* atom = m_fitcc_design->get_cdb_atom_node(atom_id);
        if (atom == nullptr || !atom->is_hssi_snmm_interface()) continue;
        ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Investigating SNMM atom (id: %d)", atom_id);
        const FPP_CELL* child_cell = fpp_design != nullptr ? fpp_design->get_cell_by_payload(atom_id) : nullptr;
        FTK_IE_UNLESS(child_cell != 0);

        std::unique_ptr<FTK_HSSI_RECONFIG_RAM_CELL> map_ram_cell(new FTK_HSSI_RECONFIG_RAM_CELL());
        FTK_IE_UNLESS_TEXT(map_ram_cell != nullptr, "map_ram_cell != 0");
        int found_logical_if_number = -1;
        fill_map_ram_cell_from_snmm_atom(atom, &found_logical_if_number, map_ram_cell.get());
        // In strict mode, an SNMM atom without a channel-map RAM is an internal error instead of a
        // counted warning.
        if (m_strict_mode) FTK_IE_UNLESS(map_ram_cell->size() != 0);
        // The atom is counted and named in a pending sub-message; its empty RAM cell is freed when
        // the iteration ends.
        if (map_ram_cell->size() == 0) {
            ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Failed to find Channel Map RAM for SNMM atom id: %d", atom_id);
            ++snmm_atoms_without_controller;
            if (msgr != nullptr) {
                const char* name = m_fitcc_design->get_atom_name(atom_id);
                pending_msgs.msgs.push_back(MSG_FTK::I::FTK_HSSI_RECONFIG_MISSING_CONTROLLER_SUB_MSG(name ? name : ""));
            }
            continue;
        }
        FTK_IE_UNLESS(found_logical_if_number >= 0);
        FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* created_group = nullptr;
        // An atom whose links cannot form a group is skipped with only a debug message and is not
        // counted as missing a controller.
        if (!create_snmm_cell_group(atom, found_logical_if_number, &created_group)) {
            ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Skipped processing of SNMM atom (id: %d)", atom_id);
            continue;
        }
        std::unique_ptr<FTK_HSSI_RECONFIG_SNMM_CELL_GROUP> snmm_cell_group(created_group);
        FTK_IE_UNLESS_TEXT(snmm_cell_group != nullptr, "snmm_cell_group != 0");
        // Controllers are matched by RAM cell value. Example: if atoms 3 and 8 carry equal RAM
        // cells, atom 3 creates the controller and keeps its RAM cell, while atom 8 joins that
        // controller and its own RAM cell is freed.
        FTK_HSSI_RECONFIG_CONTROLLER_GROUP* controller_group =
            get_reconfig_controller_group_for_map_ram_cell(map_ram_cell.get());
        if (controller_group == nullptr) {
            std::unique_ptr<FTK_HSSI_RECONFIG_CONTROLLER_GROUP> new_group(new FTK_HSSI_RECONFIG_CONTROLLER_GROUP());
            FTK_IE_UNLESS_TEXT(new_group != nullptr, "controller_group != 0");
            // The group is pushed into the vector while new_group still owns it, so a failed
            // push_back frees it.
            controller_groups->push_back(new_group.get());
            controller_group = new_group.release();
            controller_group->set_ram_cell(map_ram_cell.get());
            map_ram_cell.release()->set_controller_group(controller_group);
        }
        // A controller that did not take the group leaves it here to be deleted.
        result = controller_group->add_snmm_cell_group(snmm_cell_group.get(), msgr);
        // Only an accepted group enters the atom-to-controller hash, which treats a repeated atom
        // id as an internal error.
        if (result) {
            static_cast<void>(snmm_cell_group.release());
            add_to_snmm_atom_to_controller_group_hash(static_cast<unsigned>(atom_id), controller_group);
        }
    }
    // On failure, no findings are posted and no file is checked; the controllers formed so far
    // stay in the vector.
    if (!result) return false;

    // The findings are the same at every build of one compile: they are told once.
    if (msgr != nullptr && !s_findings_posted) {
        if (!controller_groups->empty())
            msgr->add_msg(MSG_FTK::I::FTK_HSSI_RECONFIG_CONTROLLER_GROUPS_COUNT(static_cast<int>(controller_groups->size())));
        if (snmm_atoms_without_controller > 0) {
            const int msg_vec_size = static_cast<int>(pending_msgs.msgs.size());
            // The same msgr is used for every atom and is non-null here, so each counted atom
            // added one sub-message.
            FTK_IE_UNLESS(msg_vec_size > 0);
            MSG_POST* top = MSG_FTK::W::FTK_HSSI_RECONFIG_MISSING_CONTROLLER_TOP_MSG(msg_vec_size);
            // If no top message is made, the sub-messages stay pending and are deleted with
            // pending_msgs.
            if (top != nullptr) {
                for (MSG_POST* sub : pending_msgs.msgs)
                    if (sub != nullptr) top->add_sub_message(sub);
                pending_msgs.msgs.clear();
            }
            msgr->add_msg(top);
        }
        // The flag is set only when something was posted, so a build with nothing to report leaves
        // the next build free to post.
        s_findings_posted = !controller_groups->empty() || snmm_atoms_without_controller > 0;
    }

    // A user's map that cannot serve is reported before any copy is written: its words
    // are counted by the layout the settings give, checked against every file first.
    for (FTK_HSSI_RECONFIG_CONTROLLER_GROUP* controller_group : *controller_groups) {
        FTK_IE_UNLESS(controller_group != 0);
        if (!controller_group->check_mem_file(msgr)) return false;
    }
    // The result is not used: after a fault the layout is back at its defaults, and
    // check_word_count counts words by them.
    if (!controller_groups->empty()) check_word_layout(*controller_groups);
    for (FTK_HSSI_RECONFIG_CONTROLLER_GROUP* controller_group : *controller_groups) {
        if (!controller_group->check_word_count(msgr)) return false;
    }
    // Copies are named only after every file and word count has passed, so a failing check leaves
    // no new copy.
    if (!make_mem_files_unique(msgr)) return false;
    for (FTK_HSSI_RECONFIG_CONTROLLER_GROUP* controller_group : *controller_groups) {
        // Attributes and then physical ids are set per controller, stopping at the first
        // controller that fails.
        if (!controller_group->setup_mem_word_attributes(msgr)) return false;
        controller_group->get_physical_if_and_channel_ids();
    }
    return true;
}

void FTK_HSSI_RECONFIG_OP::debug_dump(std::ostream& out, bool regtest_mode) const {
    static const std::string s_rule = " " + std::string(55, '-');
    out << s_rule << "\n" << s_rule << "\n FTK_HSSI_RECONFIG_OP Debug Dump\n" << s_rule << "\n" << s_rule << "\n";
    out << " .... " << (m_controller_group_vec != nullptr ? m_controller_group_vec->size() : 0)
        << " Controller groups \n";
    if (m_controller_group_vec != nullptr) {
        for (const FTK_HSSI_RECONFIG_CONTROLLER_GROUP* controller_group : *m_controller_group_vec) {
            FTK_IE_UNLESS(controller_group != 0);
            controller_group->debug_dump(out, regtest_mode);
        }
    }
    out << " \n" << s_rule << "\n" << s_rule << "\n Finished FTK_HSSI_RECONFIG_OP Debug Dump\n" << s_rule << "\n"
        << s_rule << "\n";
}

// The whole text is built in memory first. A failed open, short write or failed close gives only a
// debug message, never an error.
void FTK_HSSI_RECONFIG_OP::write_debug_dump(const std::string& file_name) const {
    std::ostringstream out;
    debug_dump(out, m_regtest_mode_dump);
    const std::string text = out.str();
    // Only into the dump folder, never through a link there.
    FILE* file = fio_open_dump_file(file_name, false);
    bool written = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (file != nullptr && std::fclose(file) != 0) written = false;
    if (!written) ftk_msg_debug("FTK_HSSI_RECONFIG_OP: could not write %s", file_name.c_str());
}

// The text dump and the atom netlist dump are both written only when debug dumps are on; a failed
// netlist dump is only logged.
void FTK_HSSI_RECONFIG_OP::generate_post_mapping_debug_dumps() const {
    if (!m_debug_dump) return;
    write_debug_dump("ftk_hssi_reconfig_op_dump_after_work_" + gen_itoa(s_debug_dump_count, 10) + ".dmp");
    CUT_ATOM_DUMPER dumper(m_env != nullptr ? m_env->get_chip_db_entry() : nullptr);
    if (!dumper.dump_current_atom_netlist("ftk_hssi_reconfig_after_work.abo", true))
        ftk_msg_debug("FTK_HSSI_RECONFIG_OP: could not write %s", "ftk_hssi_reconfig_after_work.abo");
}

// Lists only the SNMM merges; it does nothing before the hashes exist, and the PLL and mux merges
// are not listed.
void FTK_HSSI_RECONFIG_OP::dump_merging_decisions() const {
    if (m_snmm_merge_decisions_hash == nullptr) return;
    for (const auto& entry : *m_snmm_merge_decisions_hash) {
        ftk_msg_debug("FTK_HSSI_RECONFIG_OP: SNMM atom id: %d has consumed", static_cast<int>(entry.first));
        for (unsigned removed : entry.second)
            ftk_msg_debug("FTK_HSSI_RECONFIG_OP: ---- SNMM atom id: %d", static_cast<int>(removed));
    }
}

// A missing design and a failed write both give only a debug message.
void FTK_HSSI_RECONFIG_OP::dump_fpp_design(std::string file_name) const {
    const FPP_DESIGN* design = m_fpp_env != nullptr ? m_fpp_env->get_design() : nullptr;
    if (design == nullptr || !design->write_to_file(file_name))
        ftk_msg_debug("FTK_HSSI_RECONFIG_OP: could not write %s", file_name.c_str());
}

// A missing device and a failed write both give only a debug message.
void FTK_HSSI_RECONFIG_OP::dump_fpp_device(std::string file_name) const {
    const FPP_DEVICE* device = m_fpp_env != nullptr ? m_fpp_env->get_device() : nullptr;
    if (device == nullptr || !device->write_to_file(file_name))
        ftk_msg_debug("FTK_HSSI_RECONFIG_OP: could not write %s", file_name.c_str());
}

// Returns true when there is nothing to check, and stops at the first controller that fails.
bool FTK_HSSI_RECONFIG_OP::validate_reconfig_structures(FITCC_MSGR* msgr) const {
    if (!m_has_work || m_controller_group_vec == nullptr || m_controller_group_vec->empty()) return true;
    bool result = true;
    for (const FTK_HSSI_RECONFIG_CONTROLLER_GROUP* controller_group : *m_controller_group_vec) {
        FTK_IE_UNLESS(controller_group != 0);
        result = controller_group->validate(msgr);
        // One out-of-date controller is reported at a time.
        if (!result) break;
    }
    return result;
}

bool FTK_HSSI_RECONFIG_OP::do_work() {
    bool result = true;
    if (m_has_work) {
        // Every mapper answers true; a failure inside one is an internal error.
        bool mapped = true;
        for (FTK_HSSI_RECONFIG_MAPPER* mapper : m_mapper_vec) {
            FTK_IE_UNLESS(mapper != 0);
            // Once mapped is false the loop breaks, so later mappers do not run and the failing
            // mapper is not verified.
            mapped = mapper->perform_mappings() && mapped;
            if (!mapped) break;
            mapper->verify_mappings();
        }
        if (!mapped) result = false;
        // Validation is run again without a messenger, so it posts nothing here; a failure is
        // accepted only when a memory-file fault explains it.
        if (validate_reconfig_structures(0)) {
            if (!write_mappings()) result = false;
        } else {
            // A memory file changed under the fit is the user's, and told; else ours.
            FTK_IE_UNLESS_TEXT(has_mem_file_fault(), "this->validate_reconfig_structures(0)");
            result = false;
        }
        // The dumps are written even after a mapping or write failure.
        generate_post_mapping_debug_dumps();
        // A memory-file fault fails the run even when mapping and writing succeeded.
        if (has_mem_file_fault()) result = false;
        ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Completed reconfiguration mappings");
    } else {
        ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Had NO work to do!");
    }
    // cleanup and the count increase run whether or not there was work, so dump numbers advance
    // with every call.
    cleanup();
    ++s_debug_dump_count;
    return result;
}

// Sorts the merge by the kept atom's kind: SNMM merges must stay within one controller, PLL merges
// and reference-clock mux merges go to their own hashes, and other kinds are ignored. Entries
// accumulate. Example: merges (4,6) and then (4,9) give 4 → {6,9}.
void FTK_HSSI_RECONFIG_OP::merged_atoms(unsigned kept_atom_id, unsigned removed_atom_id) {
    if (!m_has_work) return;
    // A build that formed controllers and then failed has no maps to record into.
    if (m_snmm_merge_decisions_hash == nullptr || m_tx_pll_merge_decisions_hash == nullptr ||
        m_cdr_refclk_select_mux_merge_decisions_hash == nullptr)
        return;
    const CDB_ATOM_NODE* kept_atom = m_fitcc_design->get_cdb_atom_node(static_cast<int>(kept_atom_id));
    FTK_IE_UNLESS(kept_atom != 0);
    if (kept_atom->is_hssi_snmm_interface()) {
        const FTK_HSSI_RECONFIG_CONTROLLER_GROUP* kept_snmm_controller =
            get_reconfig_controller_group_from_snmm_atom(kept_atom_id);
        const FTK_HSSI_RECONFIG_CONTROLLER_GROUP* removed_snmm_controller =
            get_reconfig_controller_group_from_snmm_atom(removed_atom_id);
        // SNMM atoms that belong to no controller are ignored. A merge with only one side in a
        // controller, or with the sides in two controllers, is an internal error.
        if (kept_snmm_controller == nullptr && removed_snmm_controller == nullptr) return;
        FTK_IE_UNLESS(kept_snmm_controller == removed_snmm_controller);
        (*m_snmm_merge_decisions_hash)[kept_atom_id].push_back(removed_atom_id);
    } else if (kept_atom->is_hssi_lc_pll() || kept_atom->is_hssi_channel_pll()) {
        (*m_tx_pll_merge_decisions_hash)[kept_atom_id].push_back(removed_atom_id);
    } else if (kept_atom->is_hssi_cdr_refclk_select_mux()) {
        (*m_cdr_refclk_select_mux_merge_decisions_hash)[kept_atom_id].push_back(removed_atom_id);
    }
}

// Returns null for an atom that was never given to a controller.
FTK_HSSI_RECONFIG_CONTROLLER_GROUP* FTK_HSSI_RECONFIG_OP::get_reconfig_controller_group_from_snmm_atom(
    unsigned snmm_atom_id) const {
    auto found = m_snmm_atom_id_to_controller_group_hash.find(snmm_atom_id);
    return found == m_snmm_atom_id_to_controller_group_hash.end() ? nullptr : found->second;
}

void FTK_HSSI_RECONFIG_OP::add_to_snmm_atom_to_controller_group_hash(
    unsigned snmm_atom_id, FTK_HSSI_RECONFIG_CONTROLLER_GROUP* controller_group) {
    FTK_IE_UNLESS(controller_group != 0);
    FTK_IE_UNLESS_TEXT(m_snmm_atom_id_to_controller_group_hash.find(snmm_atom_id) ==
                           m_snmm_atom_id_to_controller_group_hash.end(),
                       "this->m_snmm_atom_id_to_controller_group_hash.find(snmm_atom_id) == "
                       "this->m_snmm_atom_id_to_controller_group_hash.end()");
    m_snmm_atom_id_to_controller_group_hash[snmm_atom_id] = controller_group;
}

// Compares RAM cells by value; two matching controllers are an internal error, which keeps each
// controller's RAM cell distinct.
FTK_HSSI_RECONFIG_CONTROLLER_GROUP* FTK_HSSI_RECONFIG_OP::get_reconfig_controller_group_for_map_ram_cell(
    const FTK_HSSI_RECONFIG_RAM_CELL* map_ram_cell) const {
    FTK_IE_UNLESS(map_ram_cell != 0);
    FTK_HSSI_RECONFIG_CONTROLLER_GROUP* found_controller_group = nullptr;
    if (m_controller_group_vec == nullptr) return nullptr;
    for (FTK_HSSI_RECONFIG_CONTROLLER_GROUP* controller_group : *m_controller_group_vec) {
        FTK_IE_UNLESS(controller_group != 0);
        if (controller_group->get_ram_cell() == nullptr || !(*controller_group->get_ram_cell() == *map_ram_cell))
            continue;
        FTK_IE_UNLESS(found_controller_group == 0);
        found_controller_group = controller_group;
    }
    return found_controller_group;
}

// A CDR PLL counts as a TX PLL unless its mux cluster sits directly in an RX channel cluster; a
// mux cluster with no parent counts as TX.
bool FTK_HSSI_RECONFIG_OP::is_cdr_pll_cell_a_tx_pll(const FPP_CELL* cdr_pll_cell) const {
    FTK_IE_UNLESS(cdr_pll_cell != 0);
    FTK_IE_UNLESS_TEXT(cdr_pll_cell->type() == m_symbols[SYM_CDR_PLL], "cdr_pll_cell->type() == CDR_PLL");
    const FPP_CELL* fpp_parent_mux_cluster_cell = cdr_pll_cell->parent();
    FTK_IE_UNLESS(fpp_parent_mux_cluster_cell != 0);
    FTK_IE_UNLESS_TEXT(fpp_parent_mux_cluster_cell->type() == m_symbols[SYM_CDR_PLL_MUX_CLUSTER],
                       "fpp_parent_mux_cluster_cell->type() == CDR_PLL_MUX_CLUSTER");
    const FPP_CELL* grandparent = fpp_parent_mux_cluster_cell->parent();
    if (grandparent == nullptr) return true;
    return grandparent->type() != m_symbols[SYM_HSSI_RX_CHANNEL_CLUSTER];
}

namespace {

// The one cell of `type` below `cell`, which must carry an atom.
int64_t hro_single_child_payload(const FPP_CELL* cell, const FPP_SYMBOL& type, const char* payload_condition) {
    // The cell must have exactly one child of this type, and that child must carry an atom.
    const std::vector<FPP_CELL*> fpp_cells = cell->children(type);
    FTK_IE_UNLESS(fpp_cells.size() == 1);
    const FPP_CELL* fpp_cell = fpp_cells.front();
    FTK_IE_UNLESS(fpp_cell != 0);
    FTK_IE_UNLESS_TEXT(fpp_cell->payload() != -1, payload_condition);
    return fpp_cell->payload();
}

// Moves the decided type to `type` when it is undecided or already that type.
bool hro_decide_type(FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_TYPE* decided, FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_TYPE type) {
    // Example: an undecided type given LC_PLL becomes LC_PLL and yields true; a later ATT_TX
    // leaves it at LC_PLL and yields false.
    if (*decided == FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_INVALID) *decided = type;
    return *decided == type;
}

}  // namespace

// Buffers make the group REGULAR, with at most one RX and one TX buffer. A TX-side CDR PLL, an LC
// PLL or a TX or RX attenuator each decide their own type. A second type, or a second buffer of
// one direction, makes the function return false and is skipped by the caller. An RX-side CDR PLL
// adds no channel atom but still records its reference-clock mux.
bool FTK_HSSI_RECONFIG_OP::create_snmm_cell_group(CDB_ATOM_NODE* snmm_atom, int logical_if_number,
                                                  FTK_HSSI_RECONFIG_SNMM_CELL_GROUP** snmm_cell_group) {
    FTK_IE_UNLESS(snmm_atom != 0);
    FTK_IE_UNLESS(snmm_atom->is_hssi_snmm_interface());
    FTK_IE_UNLESS(snmm_cell_group != 0);

    // The group (and the cells it owns) is handed out only on success.
    *snmm_cell_group = nullptr;
    std::unique_ptr<FTK_HSSI_RECONFIG_SNMM_CELL_GROUP> group_owner(new FTK_HSSI_RECONFIG_SNMM_CELL_GROUP());
    FTK_IE_UNLESS_TEXT(group_owner != nullptr, "snmm_cell_group != 0");
    FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* group = group_owner.get();
    FTK_HSSI_RECONFIG_LOCATION_CELL* location_cell = new FTK_HSSI_RECONFIG_LOCATION_CELL();
    group->set_location_cell(location_cell);
    FTK_IE_UNLESS(location_cell != 0);
    location_cell->set_parent_snmm_cell_group(group);
    group->set_snmm_atom_id(snmm_atom->get_id());
    group->initialize_fpp_symbols(m_symbol_table);
    location_cell->initialize_fpp_symbols(m_symbol_table);
    group->set_logical_interface_id(static_cast<unsigned>(logical_if_number));

    FPP_DESIGN* fpp_design = m_fpp_env != nullptr ? m_fpp_env->get_design() : nullptr;
    const FPP_CELL* snmm_fpp_cell = fpp_design != nullptr ? fpp_design->get_cell_by_payload(snmm_atom->get_id()) : nullptr;
    FTK_IE_UNLESS(snmm_fpp_cell != 0);

    FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_TYPE snmm_cell_group_type = FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_INVALID;
    bool acceptable = true;
    bool rx_buf_seen = false;
    bool tx_buf_seen = false;
    int64_t refclk_payload = -1;
    int64_t cgb_payload = -1;
    // Links in creation order: that order decides which buffer is the second and whose
    // reference clock or CGB counts.
    for (const FPP_LINK* link : snmm_fpp_cell->links()) {
        if (!acceptable) break;
        const FPP_CELL* dst_cell = link->dst();
        FTK_IE_UNLESS(dst_cell != 0);
        // Links to cells without an atom are skipped.
        if (dst_cell->payload() == -1) continue;
        const CDB_ATOM_NODE* atom = m_fitcc_design->get_cdb_atom_node(static_cast<int>(dst_cell->payload()));
        FTK_IE_UNLESS(atom != 0);
        const FPP_SYMBOL type = dst_cell->type();
        bool channel_atom = false;
        if (type == m_symbols[SYM_HSSI_PMA_RX_BUF] || type == m_symbols[SYM_HSSI_PMA_TX_BUF]) {
            bool& seen = type == m_symbols[SYM_HSSI_PMA_RX_BUF] ? rx_buf_seen : tx_buf_seen;
            // A second buffer of one direction rejects the atom; the loop ends at the next link.
            if (seen) {
                acceptable = false;
                continue;
            }
            seen = true;
            // A buffer met after a non-REGULAR type has been decided is an internal error, not a
            // rejection.
            FTK_IE_UNLESS_TEXT(hro_decide_type(&snmm_cell_group_type, FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_REGULAR),
                               "snmm_cell_group_type == FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_REGULAR");
            if (type == m_symbols[SYM_HSSI_PMA_TX_BUF]) {
                const FPP_CELL* parent = dst_cell->parent();
                FTK_IE_UNLESS(parent != 0);
                // The CGB is the only CGB child of the TX buffer's parent; since a second TX
                // buffer rejects the atom, at most one CGB is recorded.
                cgb_payload = hro_single_child_payload(parent, m_symbols[SYM_HSSI_PMA_TX_CGB], "cgb_payload != -1");
            }
            channel_atom = true;
        } else if (type == m_symbols[SYM_CDR_PLL]) {
            // An RX-side CDR PLL neither decides the type nor adds a channel atom. Each accepted
            // CDR PLL overwrites refclk_payload, so the last one linked counts.
            if (is_cdr_pll_cell_a_tx_pll(dst_cell)) {
                acceptable = hro_decide_type(&snmm_cell_group_type, FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_CDR_TX_PLL);
                channel_atom = acceptable;
            }
            if (acceptable)
                refclk_payload = hro_single_child_payload(dst_cell->parent(), m_symbols[SYM_HSSI_PMA_CDR_REFCLK_SELECT_MUX],
                                                          "refclk_payload != -1");
        } else if (type == m_symbols[SYM_LC_PLL]) {
            acceptable = hro_decide_type(&snmm_cell_group_type, FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_LC_PLL);
            channel_atom = acceptable;
        } else if (type == m_symbols[SYM_HSSI_PMA_TX_ATT]) {
            acceptable = hro_decide_type(&snmm_cell_group_type, FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_ATT_TX);
            channel_atom = acceptable;
        } else if (type == m_symbols[SYM_HSSI_PMA_RX_ATT]) {
            acceptable = hro_decide_type(&snmm_cell_group_type, FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_ATT_RX);
            channel_atom = acceptable;
        }
        if (acceptable && channel_atom) group->insert_channel_atom_id(atom->get_id());
    }

    if (!acceptable) return false;
    // A group must have a channel atom, so an atom linked only to RX-side CDR PLLs is an internal
    // error.
    FTK_IE_UNLESS_TEXT(group->get_channel_atom_id_vec_size() > 0,
                       "(*snmm_cell_group)->get_channel_atom_id_vec_size() > 0");
    group->set_type(snmm_cell_group_type);
    // A reference clock is allowed only in REGULAR and CDR_TX_PLL groups. Example: an RX-side CDR
    // PLL linked together with an LC PLL is an internal error.
    if (refclk_payload != -1) {
        FTK_IE_UNLESS((snmm_cell_group_type == FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_REGULAR) ||
                      (snmm_cell_group_type == FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_CDR_TX_PLL));
        FTK_HSSI_RECONFIG_REFCLK_CELL* refclk_cell = new FTK_HSSI_RECONFIG_REFCLK_CELL();
        group->set_refclk_cell(refclk_cell);
        FTK_IE_UNLESS(refclk_cell != 0);
        refclk_cell->get_atom_id_vec().push_back(static_cast<unsigned>(refclk_payload));
        refclk_cell->set_parent_snmm_cell_group(group);
    }
    // Only a TX buffer sets cgb_payload, so the group is REGULAR here.
    if (cgb_payload != -1) {
        FTK_IE_UNLESS(snmm_cell_group_type == FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_REGULAR);
        FTK_HSSI_RECONFIG_CGB_CELL* cgb_cell = new FTK_HSSI_RECONFIG_CGB_CELL();
        group->set_cgb_cell(cgb_cell);
        FTK_IE_UNLESS(cgb_cell != 0);
        cgb_cell->get_atom_id_vec().push_back(static_cast<unsigned>(cgb_payload));
        cgb_cell->set_parent_snmm_cell_group(group);
    }
    *snmm_cell_group = group_owner.release();
    return true;
}

// The option is read once per process and defaults to on; build calls this only after validation
// and hash allocation.
void FTK_HSSI_RECONFIG_OP::setup_refclk_cell_vecs() {
    static const bool s_refclk_mapping = cfg_is_on("ftk_hssi_reconfig_enable_refclk_mapping", true);
    if (!s_refclk_mapping || m_controller_group_vec == nullptr) return;
    for (FTK_HSSI_RECONFIG_CONTROLLER_GROUP* controller_group : *m_controller_group_vec) {
        FTK_IE_UNLESS(controller_group != 0);
        controller_group->setup_refclk_cell_vec();
    }
}

// The option is read once per process and defaults to on; build calls this right after the
// reference-clock setup.
void FTK_HSSI_RECONFIG_OP::setup_cgb_cell_vecs() {
    static const bool s_cgb_mapping = cfg_is_on("ftk_hssi_reconfig_enable_cgb_mapping", true);
    if (!s_cgb_mapping || m_controller_group_vec == nullptr) return;
    for (FTK_HSSI_RECONFIG_CONTROLLER_GROUP* controller_group : *m_controller_group_vec) {
        FTK_IE_UNLESS(controller_group != 0);
        controller_group->setup_cgb_cell_vec();
    }
}
