/*
 * FTK_TEST_COMPILE ties together one test compile's facade, design and device, and deletes them in
 * its destructor. setup() makes the fitter expert and its environment on first call, and
 * teardown_env() deletes them. A whole compile through run() needs that environment gone first.
 * Configuration changes made through set_setting are undone at destruction, and the library's live
 * allocations are measured against a baseline taken at the end of init. Free helpers search
 * recorded trace operation lists and find atoms by name.
 */
#include "tests/support/ftk_test_compile.h"

#include "host/catalogue/catalogue_default_part.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cfg/cfg.h"
#include "host/design/design.h"
#include "host/design/design_defaults.h"
#include "host/dev/dmgr_utility.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_expert.h"
#include "host/fitcc/fitcc_placement_director.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/mem/mem.h"
#include "tests/support/ftk_test_part_device.h"

// Defined by the library, which only its tests link.
extern "C" bool ftk_execute(CMP_FACADE* facade) __attribute__((weak));

FTK_TEST_COMPILE::FTK_TEST_COMPILE(DEV_FAMILY_ENUM family, const char* compile_name) {
    init(family, design_create_default(family), compile_name);
}

FTK_TEST_COMPILE::FTK_TEST_COMPILE(DEV_FAMILY_ENUM family, DESIGN* design, const char* compile_name) {
    init(family, design, compile_name);
}

FTK_TEST_COMPILE::FTK_TEST_COMPILE(DEV_FAMILY_ENUM family, DEV_DEVICE* device) {
    init(family, design_create_default(family), "top", device);
}

FTK_TEST_COMPILE::FTK_TEST_COMPILE(DEV_FAMILY_ENUM family, DESIGN* design, DEV_DEVICE* device) {
    // A null design is replaced with the family's default one.
    init(family, design != nullptr ? design : design_create_default(family), "top", device);
}

void FTK_TEST_COMPILE::init(DEV_FAMILY_ENUM family, DESIGN* design, const char* compile_name, DEV_DEVICE* device) {
    m_family = family;
    // The capture is made first, so it records debug output at level 4 for "FTK" from everything
    // that follows.
    m_capture = std::make_unique<FTK_TEST_CAPTURE>(std::vector<std::pair<std::string, int>>{{"FTK", 4}});
    fitcc_trace_clear();
    m_design = design;
    m_device = device != nullptr ? device : catalogue_build_default_device(family);
    DMGR_UTILITY::set_current_device(m_device);
    m_facade = new CMP_FACADE(m_device, m_design, compile_name);
    m_facade->get_option_interface()->set_project_defaults();
    // After the fixture's own objects, whatever segment their allocations count in.
    m_library_objects_before = MEM_MANAGER::get_default_segment().live_objects("FTK");
    m_library_bytes_before = MEM_MANAGER::get_default_segment().live_bytes("FTK");
}

// The expert goes before the facade it was made from. The current device is cleared only if it is
// still this compile's, and a shared device is left alive.
FTK_TEST_COMPILE::~FTK_TEST_COMPILE() {
    teardown_env();
    FITCC_PLACEMENT_DIRECTOR::destroy_director();
    delete m_facade;
    if (DMGR_UTILITY::get_current_device() == m_device) DMGR_UTILITY::set_current_device(nullptr);
    delete m_design;
    if (!ftk_test_is_shared_device(m_device)) delete m_device;
    // Settings are restored newest first, so a key set twice ends with its value from before the
    // first set. For example, setting A to x and then to y restores x and then the original.
    for (auto it = m_saved_settings.rbegin(); it != m_saved_settings.rend(); ++it) {
        if (it->second.first)
            cfg_set_value(it->first.c_str(), it->second.second.c_str());
        else
            cfg_unset(it->first.c_str());
    }
    m_capture.reset();
}

CMP_PROJECT_OPTIONS* FTK_TEST_COMPILE::options() const { return m_facade->get_option_interface(); }

void FTK_TEST_COMPILE::set_setting(const char* key, const char* value) {
    // Records whether the key was set and its value before it is overwritten, for the destructor
    // to restore.
    m_saved_settings.emplace_back(key, std::make_pair(cfg_is_set(key), std::string(cfg_get_value(key))));
    cfg_set_value(key, value);
}

FITCC_ENV* FTK_TEST_COMPILE::setup() {
    // Made once, so repeated calls return the same environment.
    if (m_expert == nullptr) m_expert = new FITCC_EXPERT(m_facade, 0);
    return m_expert->get_env();
}

// Null before setup() and after teardown_env().
FITCC_ENV* FTK_TEST_COMPILE::env() const { return m_expert != nullptr ? m_expert->get_env() : nullptr; }

void FTK_TEST_COMPILE::teardown_env() {
    delete m_expert;
    m_expert = nullptr;
}

bool FTK_TEST_COMPILE::run() {
    // The weak symbol is null when the library is not linked. A non-fatal failure is then recorded
    // and false returned.
    if (ftk_execute == nullptr) {
        ADD_FAILURE() << "ftk_execute is not linked into this test";
        return false;
    }
    return run(ftk_execute);
}

bool FTK_TEST_COMPILE::run(FTK_TEST_ENTRY_FN entry) {
    if (m_expert != nullptr) {
        ADD_FAILURE() << "a whole compile needs the environment torn down first";
        return false;
    }
    return entry(m_facade);
}

uint64_t FTK_TEST_COMPILE::library_objects_left() const {
    const uint64_t now = MEM_MANAGER::get_default_segment().live_objects("FTK");
    // Clamped at zero, so fewer live objects than at the baseline gives 0 rather than an unsigned
    // wrap-around.
    return now > m_library_objects_before ? now - m_library_objects_before : 0;
}

uint64_t FTK_TEST_COMPILE::library_bytes_left() const {
    const uint64_t now = MEM_MANAGER::get_default_segment().live_bytes("FTK");
    return now > m_library_bytes_before ? now - m_library_bytes_before : 0;
}

std::vector<std::string> FTK_TEST_COMPILE::trace_ops() const { return fitcc_trace_ops(); }

// Returns the first index at or after `from` holding `op`, or -1 when there is none or `from` is
// past the end.
int ftk_trace_index_of(const std::vector<std::string>& ops, const std::string& op, size_t from) {
    for (size_t i = from; i < ops.size(); ++i) {
        if (ops[i] == op) return static_cast<int>(i);
    }
    return -1;
}

bool ftk_trace_contains(const std::vector<std::string>& ops, const std::string& op) {
    return ftk_trace_index_of(ops, op) >= 0;
}

// Checks that `expected` occurs as a subsequence of `ops`, each op matched after the previous
// match. For ops {a, b, a}, expected {a, a} is true and {b, b} is false; an empty `expected` is
// true.
bool ftk_trace_in_order(const std::vector<std::string>& ops, const std::vector<std::string>& expected) {
    size_t from = 0;
    for (const std::string& op : expected) {
        const int at = ftk_trace_index_of(ops, op, from);
        if (at < 0) return false;
        from = static_cast<size_t>(at) + 1;
    }
    return true;
}

// Resolves the name through the netlist's name table first, then finds the node for that entry.
CDB_ATOM_NODE* ftk_test_env_atom(FITCC_ENV* env, const char* name) {
    const CDB_ATOM_NETLIST* netlist = env->get_atom_netlist();
    return netlist->find_node_by_name(netlist->get_name_table()->find(name));
}
