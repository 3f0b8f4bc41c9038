/*
 * Keeps project options as text by number and sets up the compile facade that the back end reads.
 * Integers are stored as decimal text and booleans as "ON" or "OFF", so get_value_text answers
 * every option the same way. The facade makes the design's instance assignments the current ones
 * for its lifetime and restores the earlier ones when it is destroyed. It owns the fitter action
 * instance it builds.
 */
#include "host/fitcc/cmp_facade.h"

#include <string>

#include "host/acf/acf_variables.h"
#include "host/design/design.h"
#include "host/dev/dev_device.h"
#include "host/gen/gen_owned.h"
#include "host/hdb/hdb_cmp_action_pt_instance.h"
#include "host/hdb/hdb_option.h"

namespace {

// Indexed by a bool turned into 0 or 1, so false gives "OFF" and true gives "ON".
const char* const s_bool_texts[2] = {"OFF", "ON"};

}  // namespace

void CMP_PROJECT_OPTIONS::set_int_option(int number, int value) {
    m_values[number] = YTL_STL_STRING(std::to_string(value).c_str());
}

void CMP_PROJECT_OPTIONS::set_bool_option(int number, bool value) {
    m_values[number] = YTL_STL_STRING(s_bool_texts[value ? 1 : 0]);
}

void CMP_PROJECT_OPTIONS::set_project_defaults() { set_bool_option(ACF_PLACER_IO_MOVES, true); }

void CMP_PROJECT_OPTIONS::set_string_option(int number, const char* value) {
    // A null value is stored as the empty string, so the option still counts as set.
    m_values[number] = YTL_STL_STRING(value != nullptr ? value : "");
}

void CMP_PROJECT_OPTIONS::unset_option(int number) { m_values.erase(number); }

bool CMP_PROJECT_OPTIONS::is_set(int number) const { return m_values.count(number) != 0; }

const char* CMP_PROJECT_OPTIONS::get_value_text(int number) const {
    auto it = m_values.find(number);
    return it == m_values.end() ? "" : it->second.c_str();
}

// m_compile_name is declared before m_action_instance, so it is already built when its text is
// handed to the action instance; putting those members in the other order would pass an unbuilt
// string.
CMP_FACADE::CMP_FACADE(DEV_DEVICE* device, DESIGN* design, const char* compile_name)
    : m_device(device),
      m_design(design),
      m_compile_name(compile_name != nullptr ? compile_name : ""),
      m_action_instance(new HDB_CMP_ACTION_PT_INSTANCE("fitter", m_compile_name.c_str(),
                                                       design != nullptr ? design->get_sections() : nullptr)) {
    // The earlier current assignments are kept only when a design is given; the destructor
    // restores them under the same test.
    if (design != nullptr)
        m_previous_assignments = HDB_INSTANCE_ASSIGNMENTS::set_current(design->get_instance_assignments());
}

CMP_FACADE::~CMP_FACADE() {
    if (m_design != nullptr) HDB_INSTANCE_ASSIGNMENTS::set_current(m_previous_assignments);
    delete m_action_instance;
}

void CMP_FACADE::set_cmp_action_pt_instance(HDB_CMP_ACTION_PT_INSTANCE* instance) {
    gen_replace_owned(m_action_instance, instance);
}

DEV_FAMILY_ENUM CMP_FACADE::get_family() const {
    return m_device != nullptr ? m_device->get_basic_info()->get_family_enum() : DEV_FAMILY_INVALID;
}
