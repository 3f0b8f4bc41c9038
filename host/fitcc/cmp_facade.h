// The compiler facade: what the host's compile hands to the family back end — the
// selected device, the design, the compile's name, its mode and the project options.
#pragma once

#include <map>
#include <string>

#include "host/dev/dev_enums.h"
#include "host/mem/mem.h"
#include "host/ytl/ytl_ops.h"

class DEV_DEVICE;
class DESIGN;
class HDB_CMP_ACTION_PT_INSTANCE;
class HDB_INSTANCE_ASSIGNMENT_COL;

// Project options by number, kept as their text: booleans "ON" or "OFF".
class CMP_PROJECT_OPTIONS {
public:
    MEM_CLASS_NEW_DELETE(CMP_PROJECT_OPTIONS)

    void set_int_option(int number, int value);
    void set_bool_option(int number, bool value);
    void set_string_option(int number, const char* value);
    void unset_option(int number);
    // The values a new project starts with: I/O moves during core placement allowed.
    void set_project_defaults();

    bool is_set(int number) const;
    // "" for an unset option.
    const char* get_value_text(int number) const;

private:
    std::map<int, YTL_STL_STRING, std::less<int>, MEM_STL_ALLOCATOR<std::pair<const int, YTL_STL_STRING>>> m_values;
};

class CMP_FACADE {
public:
    MEM_CLASS_NEW_DELETE(CMP_FACADE)

    // Neither the device nor the design is taken over. While the facade lives, the
    // design's per-instance assignments are the current ones.
    CMP_FACADE(DEV_DEVICE* device, DESIGN* design, const char* compile_name);
    ~CMP_FACADE();
    CMP_FACADE(const CMP_FACADE&) = delete;
    CMP_FACADE& operator=(const CMP_FACADE&) = delete;

    DEV_DEVICE* get_device() const { return m_device; }
    DESIGN* get_design() const { return m_design; }
    // The device's family; DEV_FAMILY_INVALID without a device.
    DEV_FAMILY_ENUM get_family() const;
    // The revision the compile writes its files under.
    const char* get_compile_name() const { return m_compile_name.c_str(); }

    // The fitter action's run on the compile's revision, owned by the facade; null for a
    // facade that runs outside a compile action.
    HDB_CMP_ACTION_PT_INSTANCE* get_cmp_action_pt_instance() const { return m_action_instance; }
    // Takes over `instance` (null allowed) and deletes the one held before.
    void set_cmp_action_pt_instance(HDB_CMP_ACTION_PT_INSTANCE* instance);

    bool is_check_ios_only() const { return m_check_ios_only; }
    void set_check_ios_only(bool on) { m_check_ios_only = on; }
    bool is_io_smart_recompile() const { return m_io_smart_recompile; }
    void set_io_smart_recompile(bool on) { m_io_smart_recompile = on; }
    bool is_eco_compile() const { return m_eco_compile; }
    bool eco_skip_vpr() const { return m_eco_skip_vpr; }
    void set_eco_compile(bool eco, bool skip_vpr) {
        m_eco_compile = eco;
        m_eco_skip_vpr = skip_vpr;
    }

    CMP_PROJECT_OPTIONS* get_option_interface() { return &m_options; }
    const CMP_PROJECT_OPTIONS* get_option_interface() const { return &m_options; }

private:
    DEV_DEVICE* m_device;
    DESIGN* m_design;
    YTL_STL_STRING m_compile_name;
    HDB_CMP_ACTION_PT_INSTANCE* m_action_instance;
    HDB_INSTANCE_ASSIGNMENT_COL* m_previous_assignments = nullptr;
    bool m_check_ios_only = false;
    bool m_io_smart_recompile = false;
    bool m_eco_compile = false;
    bool m_eco_skip_vpr = false;
    CMP_PROJECT_OPTIONS m_options;
};
