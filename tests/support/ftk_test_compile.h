// A compile for tests: a catalogue device of one family (selected as the current
// device), a design, the compiler facade with its project options, and settings that
// are restored afterwards. A test either sets up the environment only (a FITCC_EXPERT
// alive, FITCC_ENV::s_env set) to call one stage, or runs a whole compile through
// ftk_execute. Messages, debug lines of "FTK" (level 4), internal errors and the
// operation trace start empty; capture() holds them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/dev/dev_enums.h"
#include "host/mem/mem.h"
#include "tests/support/ftk_test_capture.h"

class CDB_ATOM_NODE;
class CMP_FACADE;
class CMP_PROJECT_OPTIONS;
class DESIGN;
class DEV_DEVICE;
class FITCC_ENV;
class FITCC_EXPERT;

using FTK_TEST_ENTRY_FN = bool (*)(CMP_FACADE* facade);

class FTK_TEST_COMPILE {
public:
    // The family's default design.
    explicit FTK_TEST_COMPILE(DEV_FAMILY_ENUM family, const char* compile_name = "top");
    // Takes `design` over (made with DESIGN_BUILDER, for instance).
    FTK_TEST_COMPILE(DEV_FAMILY_ENUM family, DESIGN* design, const char* compile_name = "top");
    // Takes `device` over (of `family`, made with the catalogue builder; a shared one
    // stays) in place of the family's default part, with the family's default design.
    FTK_TEST_COMPILE(DEV_FAMILY_ENUM family, DEV_DEVICE* device);
    // Both taken over; a null design is the family's default.
    FTK_TEST_COMPILE(DEV_FAMILY_ENUM family, DESIGN* design, DEV_DEVICE* device);
    // Tears down whatever is left: the environment, the facade, the design and the
    // device; then restores the settings.
    ~FTK_TEST_COMPILE();
    FTK_TEST_COMPILE(const FTK_TEST_COMPILE&) = delete;
    FTK_TEST_COMPILE& operator=(const FTK_TEST_COMPILE&) = delete;

    DEV_FAMILY_ENUM family() const { return m_family; }
    DEV_DEVICE* device() const { return m_device; }
    DESIGN* design() const { return m_design; }
    CMP_FACADE* facade() const { return m_facade; }
    CMP_PROJECT_OPTIONS* options() const;
    FTK_TEST_CAPTURE& capture() { return *m_capture; }

    // Settings for this compile, restored by the destructor.
    void set_setting(const char* key, const char* value);
    void set_on(const char* key) { set_setting(key, "on"); }
    void set_off(const char* key) { set_setting(key, "off"); }

    // Builds the host's fitter expert, and so the environment; once.
    FITCC_ENV* setup();
    FITCC_EXPERT* expert() const { return m_expert; }
    FITCC_ENV* env() const;
    // Deletes the fitter expert and the environment.
    void teardown_env();

    // A whole compile through the library's ftk_execute (an internal failure of the
    // test when it is not linked), or through `entry`. Only without a live expert.
    bool run();
    bool run(FTK_TEST_ENTRY_FN entry);

    // Objects and bytes the library's segment holds beyond what it held when the
    // compile was made (load-time tables).
    uint64_t library_objects_left() const;
    uint64_t library_bytes_left() const;

    // Operation names of the trace, in order.
    std::vector<std::string> trace_ops() const;

private:
    void init(DEV_FAMILY_ENUM family, DESIGN* design, const char* compile_name, DEV_DEVICE* device = nullptr);

    DEV_FAMILY_ENUM m_family = DEV_FAMILY_INVALID;
    std::unique_ptr<FTK_TEST_CAPTURE> m_capture;
    DEV_DEVICE* m_device = nullptr;
    DESIGN* m_design = nullptr;
    CMP_FACADE* m_facade = nullptr;
    FITCC_EXPERT* m_expert = nullptr;
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> m_saved_settings;
    uint64_t m_library_objects_before = 0;
    uint64_t m_library_bytes_before = 0;
};

// The index of the first `op` at or after `from`; -1 when absent.
int ftk_trace_index_of(const std::vector<std::string>& ops, const std::string& op, size_t from = 0);
bool ftk_trace_contains(const std::vector<std::string>& ops, const std::string& op);
// True when `expected` appear in `ops` in this order, others between them allowed.
bool ftk_trace_in_order(const std::vector<std::string>& ops, const std::vector<std::string>& expected);

// Live objects of the library's segment beyond those at construction. Made after the
// compile's device, design and facade, whose host containers the segment may count too.
class FTK_TEST_LIBRARY_OBJECTS {
public:
    FTK_TEST_LIBRARY_OBJECTS() : m_before(live()) {}
    uint64_t left() const {
        const uint64_t now = live();
        return now > m_before ? now - m_before : 0;
    }

private:
    static uint64_t live() { return MEM_MANAGER::get_default_segment().live_objects("FTK"); }
    uint64_t m_before;
};

// The atom of that name in the environment's netlist; null when there is none.
CDB_ATOM_NODE* ftk_test_env_atom(FITCC_ENV* env, const char* name);
