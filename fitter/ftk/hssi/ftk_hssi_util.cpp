/*
 * Holds the process-wide transceiver hook and the helpers that the transceiver modules share.
 * get_util hands out whichever hook set_util last installed, and falls back to a function-local
 * base object that answers every question false. The TK hook answers the clock-buffer question
 * from the clkbuf source table, and the sample-part question from the current device. The free
 * helpers match an output against source ports and rotation groups, and test element kinds against
 * inclusive ranges. They also walk the block hierarchy of each transceiver strip to mark leaf
 * kinds, and pick the partition module out of an environment's modules.
 */
#include "fitter/ftk/hssi/ftk_hssi_util.h"

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_module_yic.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/dev/dev_basic_info.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_part_manager.h"
#include "host/dev/dmgr_utility.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dev_element_desc.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fpp/fpp_env.h"

namespace {

// The hook get_util returns. It is null only before the first get_util or after set_util(nullptr),
// and get_util reads either case as the base hook.
FTK_HSSI_UTIL* s_installed_util = nullptr;

// A static base, so that a compile without a transceiver module leaves nothing allocated.
FTK_HSSI_UTIL& ftk_hssi_base_util() {
    // Function-local, so it is built on first use and never deleted. set_util compares against
    // this address so that the base hook is never passed to delete.
    static FTK_HSSI_UTIL s_base_util;
    return s_base_util;
}

// All three must agree: the node's element kind, the port the output is used as, and the literal
// index. The same port on another index or another element kind is no match.
bool ftk_hssi_oterm_matches(const CDB_ATOM_OTERM* oterm, DEV_ELEMENT_ENUM element,
                            const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& info) {
    return info.element == element && oterm->is_used_as(info.port) && oterm->get_literal_index() == info.index;
}

}  // namespace

FTK_HSSI_UTIL* FTK_HSSI_UTIL::get_util() {
    // Lazily falls back to the base hook, so callers never get null even after set_util(nullptr).
    if (s_installed_util == nullptr) s_installed_util = &ftk_hssi_base_util();
    return s_installed_util;
}

void FTK_HSSI_UTIL::set_util(FTK_HSSI_UTIL* util) {
    // Any installed hook other than the base one is deleted here, so a pointer handed to an
    // earlier set_util must not be used after the next call.
    if (s_installed_util != nullptr && s_installed_util != &ftk_hssi_base_util()) delete s_installed_util;
    s_installed_util = util;
}

bool FTK_HSSI_UTIL::has_dedicated_path_to_clkena(const CDB_ATOM_OTERM* oterm) const {
    (void)oterm;
    return false;
}

bool FTK_HSSI_UTIL::has_10g_tx_pcs_comp_cnt_zero_bug() const { return false; }

bool FTK_HSSI_UTIL_TK::has_dedicated_path_to_clkena(const CDB_ATOM_OTERM* oterm) const {
    // With the flag off, no output counts as a dedicated clock-buffer source, whatever the source
    // table holds. A null output is also answered false.
    if (!m_enable_hssi_to_clkbuf || oterm == nullptr) return false;
    return ftk_hssi_is_clkbuf_source(oterm, FTK_HSSI_TO_CLKBUF_SOURCE_ARRAY, ftk_hssi_find_output_rotation_info);
}

bool FTK_HSSI_UTIL_TK::has_10g_tx_pcs_comp_cnt_zero_bug() const {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    // Any missing piece reads as "no bug": no current device, no basic info, or an invalid part.
    // Only a part with the engineering-sample trait answers true.
    if (device == nullptr || device->get_basic_info() == nullptr) return false;
    const DEV_PART_ENUM part = device->get_basic_info()->get_part_enum();
    if (part == DEV_PART_INVALID) return false;
    return DEV_PART_MANAGER().test_part_trait_of(part, DEV_PART_TRAIT_IS_ENGINEERING_SAMPLE);
}

AMM_ATOM_MOD_UTILITY* ftk_hssi_get_atom_mod_util() {
    AMM_ATOM_MOD_UTILITY* atom_mod_util =
        FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->get_amm_atom_mod_utility();
    // A missing utility raises an internal error here instead of being handed back as null.
    FTK_IE_UNLESS(atom_mod_util != NULL);
    return atom_mod_util;
}

bool ftk_hssi_is_clkbuf_source(const CDB_ATOM_OTERM* oterm, std::span<const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO> sources,
                               const FTK_HSSI_OUTPUT_ROTATION_INFO* (*find_group)(
                                   const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO&)) {
    if (oterm == nullptr) return false;
    // The node's element kind is read once and compared against every candidate below.
    const DEV_ELEMENT_ENUM element = oterm->get_my_node()->get_dev_element_enum();
    for (const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& source : sources) {
        // A source with a rotation group stands for its group's entries. The output matches if it
        // equals any entry, and the source itself counts only when it is among them. For example,
        // a group of 4 entries costs 4 comparisons, while a source without a group is compared
        // directly once.
        if (const FTK_HSSI_OUTPUT_ROTATION_INFO* group = find_group(source)) {
            for (unsigned i = 0; i < group->count; ++i) {
                if (ftk_hssi_oterm_matches(oterm, element, group->entries[i])) return true;
            }
        } else if (ftk_hssi_oterm_matches(oterm, element, source)) {
            return true;
        }
    }
    return false;
}

bool ftk_hssi_in_ranges(std::span<const FTK_HSSI_ELEMENT_RANGE> ranges, DEV_ELEMENT_ENUM element) {
    for (const FTK_HSSI_ELEMENT_RANGE& range : ranges) {
        // Both ends are included and the test relies on the numeric order of the enum. An empty
        // span answers false.
        if (element >= range.first && element <= range.last) return true;
    }
    return false;
}

void ftk_hssi_scan_leaf_elements(DEV_DIE_INFO* die_info, DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy, unsigned gid,
                                 bool (&is_leaf)[DEV_ELEMENT_MAX]) {
    // is_leaf is only ever set true here, never cleared. The caller must start from a cleared
    // array, and the marks from every scanned strip accumulate.
    const DEV_ELEMENT_DESC* desc = die_info->get_element_desc(static_cast<DEV_GLOBAL_ID>(gid));
    if (desc == nullptr) return;
    const DEV_ELEMENT_ENUM element = desc->get_element_enum();
    // An invalid or I/O block ends the branch without marking anything.
    if (element == DEV_ELEMENT_INVALID || element == DEV_ELEMENT_IO) return;
    if (desc->is_valid_bool_enum(DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE) &&
        desc->get_bool_data(DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE)) {
        // A composite block is not marked itself; its children are visited one by one until the
        // hierarchy returns the illegal id.
        for (DEV_GLOBAL_ID child = hierarchy->get_first_child(static_cast<DEV_GLOBAL_ID>(gid));
             child != DEV_ILLEGAL_GLOBAL_ID; child = hierarchy->get_next_sibling(child))
            ftk_hssi_scan_leaf_elements(die_info, hierarchy, static_cast<unsigned>(child), is_leaf);
    } else if (static_cast<unsigned>(element) < DEV_ELEMENT_MAX) {
        is_leaf[element] = true;
    }
}

void ftk_hssi_compute_leaf_elements(DYGR_PLACE_INFO* place_info, DEV_DIE_INFO* die_info,
                                    DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy, const FTK_HSSI_LEAF_RULES& rules,
                                    bool (&is_leaf)[DEV_ELEMENT_MAX]) {
    // Each HSSI channel element is one strip whose hierarchy is scanned. Strips without a global
    // id are skipped.
    const int strips = place_info->get_num_element(DEV_ELEMENT_HSSI_CHANNEL);
    for (int i = 0; i < strips; ++i) {
        const DEV_GLOBAL_ID gid = place_info->get_global_id(DEV_ELEMENT_HSSI_CHANNEL, i);
        if (gid == DEV_ILLEGAL_GLOBAL_ID) continue;
        ftk_hssi_scan_leaf_elements(die_info, hierarchy, static_cast<unsigned>(gid), is_leaf);
    }
    // Forced flags are applied after the scan and override it. A kind the scan marked true but
    // forced false ends false.
    for (const auto& [element, leaf] : rules.forced) is_leaf[element] = leaf;

    bool any_difference = false;
    // The comparison only prints debug lines; is_leaf already holds its final values and is not
    // changed here.
    for (int kind = 0; kind < DEV_ELEMENT_MAX; ++kind) {
        const DEV_ELEMENT_ENUM element = static_cast<DEV_ELEMENT_ENUM>(kind);
        if (is_leaf[kind] == ftk_hssi_in_ranges(rules.hardcoded, element)) continue;
        // Two separator lines go out before the first difference and two after the last, and none
        // at all when scan and list agree.
        if (!any_difference) {
            ftk_msg_debug("%s", rules.separator);
            ftk_msg_debug("%s", rules.separator);
            any_difference = true;
        }
        const std::string name = dstr_get_debug_string(element);
        if (is_leaf[kind])
            ftk_msg_debug("Element %s is considered leaf by scanning the elements but not by hardcoded list",
                          name.c_str());
        else
            ftk_msg_debug("Element %s is considered leaf by hardcoded list but not by scanning the elements",
                          name.c_str());
    }
    if (any_difference) {
        ftk_msg_debug("%s", rules.separator);
        ftk_msg_debug("%s", rules.separator);
    }
}

// Returns the first module, in the environment's order, that is a YIC module.
FTK_MODULE_YIC* ftk_hssi_find_yic_module(FPP_ENV* env) {
    FTK_IE_UNLESS(env != NULL);
    for (FPP_MODULE* module : env->modules())
        if (FTK_MODULE_YIC* yic = dynamic_cast<FTK_MODULE_YIC*>(module)) return yic;
    return nullptr;
}
