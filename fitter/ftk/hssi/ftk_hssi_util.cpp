#include "fitter/ftk/hssi/ftk_hssi_util.h"

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/dev/dev_basic_info.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_part_manager.h"
#include "host/dev/dmgr_utility.h"

namespace {

FTK_HSSI_UTIL* s_installed_util = nullptr;

// A static base, so that a compile without a transceiver module leaves nothing allocated.
FTK_HSSI_UTIL& ftk_hssi_base_util() {
    static FTK_HSSI_UTIL s_base_util;
    return s_base_util;
}

bool ftk_hssi_oterm_matches(const CDB_ATOM_OTERM* oterm, DEV_ELEMENT_ENUM element,
                            const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& info) {
    return info.element == element && oterm->is_used_as(info.port) && oterm->get_literal_index() == info.index;
}

}  // namespace

FTK_HSSI_UTIL* FTK_HSSI_UTIL::get_util() {
    if (s_installed_util == nullptr) s_installed_util = &ftk_hssi_base_util();
    return s_installed_util;
}

void FTK_HSSI_UTIL::set_util(FTK_HSSI_UTIL* util) {
    if (s_installed_util != nullptr && s_installed_util != &ftk_hssi_base_util()) delete s_installed_util;
    s_installed_util = util;
}

bool FTK_HSSI_UTIL::has_dedicated_path_to_clkena(const CDB_ATOM_OTERM* oterm) const {
    (void)oterm;
    return false;
}

bool FTK_HSSI_UTIL::has_10g_tx_pcs_comp_cnt_zero_bug() const { return false; }

// The rotation groups are expanded: the placer may move a clock-buffer source onto any
// output of its group.
bool FTK_HSSI_UTIL_TK::has_dedicated_path_to_clkena(const CDB_ATOM_OTERM* oterm) const {
    if (!m_enable_hssi_to_clkbuf || oterm == nullptr) return false;
    const DEV_ELEMENT_ENUM element = oterm->get_my_node()->get_dev_element_enum();
    for (const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& source : FTK_HSSI_TO_CLKBUF_SOURCE_ARRAY) {
        if (const FTK_HSSI_OUTPUT_ROTATION_INFO* group = ftk_hssi_find_output_rotation_info(source)) {
            for (unsigned i = 0; i < group->count; ++i) {
                if (ftk_hssi_oterm_matches(oterm, element, group->entries[i])) return true;
            }
        } else if (ftk_hssi_oterm_matches(oterm, element, source)) {
            return true;
        }
    }
    return false;
}

bool FTK_HSSI_UTIL_TK::has_10g_tx_pcs_comp_cnt_zero_bug() const {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (device == nullptr || device->get_basic_info() == nullptr) return false;
    const DEV_PART_ENUM part = device->get_basic_info()->get_part_enum();
    if (part == DEV_PART_INVALID) return false;
    return DEV_PART_MANAGER().test_part_trait_of(part, DEV_PART_TRAIT_IS_ENGINEERING_SAMPLE);
}

AMM_ATOM_MOD_UTILITY* ftk_hssi_get_atom_mod_util() {
    AMM_ATOM_MOD_UTILITY* atom_mod_util =
        FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->get_amm_atom_mod_utility();
    FTK_IE_UNLESS(atom_mod_util != NULL);
    return atom_mod_util;
}
