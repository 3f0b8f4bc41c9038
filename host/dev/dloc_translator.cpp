/*
 * Maps each part to at most one heap-owned location translator; translators are created on request
 * and all deleted at once. A translator stores only its part. Each naming call fetches the die of
 * the currently selected device and answers only while that device is of the translator's part, so
 * one translator may give names or refuse, depending on which device is selected.
 */
#include "host/dev/dloc_translator.h"

#include "host/dev/dev_part_manager.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/gen/gen.h"

namespace {

DEV_MAP<DEV_PART_ENUM, DLOC_TRANSLATOR*>& translators() {
    static DEV_MAP<DEV_PART_ENUM, DLOC_TRANSLATOR*> s_translators;
    return s_translators;
}

// Null when no device is selected or when the selected device belongs to another part.
const DYGR_DIE_INFO* die_of_part(DEV_PART_ENUM part) {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (device == nullptr || device->get_basic_info()->get_part_enum() != part) return nullptr;
    return device->get_die_info()->get_dygr_die_info();
}

}  // namespace

bool DLOC_TRANSLATOR::get_location_name(DEV_ELEMENT_ENUM element, DEV_GLOBAL_ID gid, std::string& name,
                                        int naming_style, int die_index) const {
    const DYGR_DIE_INFO* die = die_of_part(m_part);
    if (die == nullptr || naming_style != 0 || die_index != 0) return false;
    // The die gives DEV_ELEMENT_INVALID for a GID it does not know, so passing this test means the
    // GID is either a place block or a routing element.
    if (element == DEV_ELEMENT_INVALID || die->get_element_enum(gid) != element) return false;
    // A pad with a design name uses it; any other pad falls through to the coordinate form.
    if (element == DEV_ELEMENT_IO_PAD) {
        const DEV_PAD* pad = DMGR_UTILITY::get_current_device()->get_pad_info()->get_pad_by_global_id(gid);
        if (pad != nullptr && pad->is_valid_string_enum(DEV_PAD_STRING_IC_DESIGN_NAME)) {
            name = "PIN_" + pad->get_string_data(DEV_PAD_STRING_IC_DESIGN_NAME);
            return true;
        }
    }
    const std::string prefix = die->get_location_prefix(element);
    if (const DYGR_PLACE_BLOCK* block = die->get_place_info()->get_place_block(gid)) {
        name = stl_sprintf("%s_X%d_Y%d_N%d", prefix.c_str(), block->get_x(), block->get_y(), block->get_z());
        return true;
    }
    // Only a GID that is not a place block reaches this point, so the earlier element test makes
    // it a routing element here.
    const DYGR_ROUTE_ELEMENT* re = die->get_route_info()->get_route_element(gid);
    name = stl_sprintf("%s_X%d_Y%d_N%d_I%d", prefix.c_str(), re->get_x(), re->get_y(), re->get_z(), re->get_index());
    return true;
}

DLOC_TRANSLATOR* dloc_get_translator(DEV_PART_ENUM part) {
    auto it = translators().find(part);
    return it == translators().end() ? nullptr : it->second;
}

void dloc_create_translator(DEV_PART_ENUM part) {
    if (part == DEV_PART_INVALID || part == DEV_PART_GENERIC) return;
    // A second create call keeps the first translator, so pointers already handed out stay valid.
    if (!DEV_PART_MANAGER().is_known_part(part) || dloc_get_translator(part) != nullptr) return;
    translators()[part] = new DLOC_TRANSLATOR(part);
}

void dloc_delete_translators() {
    // Afterwards dloc_get_translator returns null for every part until translators are created
    // again.
    for (auto& entry : translators()) delete entry.second;
    translators().clear();
}
