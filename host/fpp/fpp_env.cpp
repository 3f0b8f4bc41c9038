/*
 * Keeps an ordered list of owned modules and runs each placer stage across them. The two tables
 * below map every FPP_OP to a printable name and to the FPP_MODULE member that implements it, so
 * both must stay in enum order. refresh_fpp_env builds the device and then the design lazily
 * through the create, validate and alter stages. The delete functions run the matching clean-up
 * stage before handing the modules a null object. m_required, refilled at each device build,
 * decides which modules a stage visits.
 */
#include "host/fpp/fpp_env.h"

#include "fitter/h/fpp_module_export.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/gen/gen_profile_bins.h"

namespace {

// Indexed by FPP_OP; perform_op uses it only to name the stage in the debug message when a module
// returns false.
const char* const s_op_names[FPP_ENV::FPP_OP_MAX] = {
    "create_device",
    "validate_device",
    "alter_device",
    "cleanup_device",
    "create_design",
    "validate_design",
    "alter_design",
    "cleanup_design",
    "pre_placement_legality_checks",
    "modify_placement",
    "post_process_legal_placement",
    "create_pr_rcf_for_global_signals",
    "auto_promote_io_std",
};

// A parameterless bool member of FPP_MODULE; perform_op calls s_stages[op] on each module through
// this pointer type.
typedef bool (FPP_MODULE::*FPP_STAGE)();

// The module slot of each stage, in stage order.
const FPP_STAGE s_stages[FPP_ENV::FPP_OP_MAX] = {
    &FPP_MODULE::create_device,
    &FPP_MODULE::validate_device,
    &FPP_MODULE::alter_device,
    &FPP_MODULE::cleanup_device,
    &FPP_MODULE::create_design,
    &FPP_MODULE::validate_design,
    &FPP_MODULE::alter_design,
    &FPP_MODULE::cleanup_design,
    &FPP_MODULE::pre_placement_legality_checks,
    &FPP_MODULE::modify_placement,
    &FPP_MODULE::post_process_legal_placement,
    &FPP_MODULE::create_pr_rcf_for_global_signals,
    &FPP_MODULE::auto_promote_io_std,
};

const char* const FPP_DEVICE_BUILD_TITLE = "FPP Periphery Device Build";

// The device is built lazily, inside whichever operation refreshes first: its own bin
// keeps that operation's profile from taking the build's time as its own.
class FPP_DEVICE_BUILD_BIN {
public:
    // The bin stays open for the object's lifetime, so a scoped instance charges exactly the
    // enclosed work to it; copying is deleted so each open is matched by one close.
    FPP_DEVICE_BUILD_BIN() { GEN_PROFILE_BINS::open("FPP", FPP_DEVICE_BUILD_TITLE, 0x7fffffff); }
    ~FPP_DEVICE_BUILD_BIN() { GEN_PROFILE_BINS::close(FPP_DEVICE_BUILD_TITLE); }
    FPP_DEVICE_BUILD_BIN(const FPP_DEVICE_BUILD_BIN&) = delete;
    FPP_DEVICE_BUILD_BIN& operator=(const FPP_DEVICE_BUILD_BIN&) = delete;
};

}  // namespace

FPP_ENV::FPP_ENV()
    : m_device_stamp(0), m_changed(false), m_device(nullptr), m_design(nullptr), m_context(FPP_CONTEXT_FITTER),
      m_design_stale(false) {}

// The device and design go first so their clean-up stages still reach every module; only then are
// the modules freed, last added first.
FPP_ENV::~FPP_ENV() {
    delete_device();
    for (std::vector<FPP_MODULE*>::reverse_iterator it = m_modules.rbegin(); it != m_modules.rend(); ++it) delete *it;
}

void FPP_ENV::add_module(FPP_MODULE* module) {
    if (module == nullptr) MSG_INTERNAL_ERROR::report("module != NULL", "FPP", __FILE__, __LINE__);
    for (const FPP_MODULE* added : m_modules)
        if (added == module) MSG_INTERNAL_ERROR::report("module added once", "FPP", __FILE__, __LINE__);
    // The id equals the module's index in m_modules and in m_required, the pairing perform_op
    // relies on; a new module starts as required.
    module->m_id = static_cast<int>(m_modules.size());
    m_modules.push_back(module);
    m_required.push_back(true);
    if (m_device != nullptr) m_changed = true;
}

void FPP_ENV::set_seed(unsigned seed) {
    m_rand.set_seed(seed);
}

// Runs stages first through last inclusive, in enum order, and stops after the first stage in
// which any module failed; that stage still ran on every required module.
bool FPP_ENV::run_stages(FPP_OP first, FPP_OP last) {
    for (int op = first; op <= last; ++op)
        if (!perform_op(static_cast<FPP_OP>(op))) return false;
    return true;
}

bool FPP_ENV::refresh_fpp_env() {
    if (m_changed) {
        delete_device();
        m_changed = false;
    }
    if (m_device == nullptr) {
        const FPP_DEVICE_BUILD_BIN bin;
        m_device = new FPP_DEVICE();
        ++m_device_stamp;
        for (FPP_MODULE* module : m_modules) module->set_device(m_device);
        // Asked once per device build, after the modules hold the new device; the answers stand
        // until the next build.
        for (size_t i = 0; i < m_modules.size(); ++i) m_required[i] = m_modules[i]->is_required();
        // The failed device is kept, but m_changed makes the next refresh delete it, with its
        // clean-up stage, and start over; no design is built.
        if (!run_stages(FPP_OP_CREATE_DEVICE, FPP_OP_ALTER_DEVICE)) {
            m_changed = true;
            return false;
        }
    }
    if (m_design_stale) delete_design();
    if (m_design == nullptr) {
        m_design = new FPP_DESIGN(m_device);
        m_design->set_env(this);
        for (FPP_MODULE* module : m_modules) module->set_design(m_design);
        const bool built = run_stages(FPP_OP_CREATE_DESIGN, FPP_OP_ALTER_DESIGN);
        // Cleared after the design stages, so a netlist_changed call made while they run does not
        // force another rebuild.
        m_design_stale = false;
        if (!built) {
            delete_design();
            return false;
        }
    }
    return true;
}

void FPP_ENV::delete_design() {
    if (m_design == nullptr) return;
    // Clean-up runs while the modules still hold the design; they then get null before deletion,
    // so none keeps the freed pointer.
    perform_op(FPP_OP_CLEANUP_DESIGN);
    for (FPP_MODULE* module : m_modules) module->set_design(nullptr);
    delete m_design;
    m_design = nullptr;
    m_design_stale = false;
}

void FPP_ENV::delete_device() {
    // The design is built from the device, so it must go first.
    delete_design();
    if (m_device == nullptr) return;
    perform_op(FPP_OP_CLEANUP_DEVICE);
    for (FPP_MODULE* module : m_modules) module->set_device(nullptr);
    delete m_device;
    m_device = nullptr;
}

bool FPP_ENV::perform_op(FPP_OP op) {
    if (op < 0 || op >= FPP_OP_MAX) MSG_INTERNAL_ERROR::report("op < FPP_OP_MAX", "FPP", __FILE__, __LINE__);
    bool ok = true;
    // Every required module runs even after another fails, so each failure is logged; the result
    // is true only if all of them succeeded.
    for (size_t i = 0; i < m_modules.size(); ++i) {
        if (!m_required[i]) continue;
        FPP_MODULE* module = m_modules[i];
        if ((module->*s_stages[op])()) continue;
        msg_local_debug("FPP", 2, "FPP: stage %s failed in module %s", s_op_names[op], module->name().c_str());
        ok = false;
    }
    return ok;
}

// Linear search by pointer; a module never added is reported and answers false.
bool FPP_ENV::is_module_required(const FPP_MODULE* module) const {
    for (size_t i = 0; i < m_modules.size(); ++i)
        if (m_modules[i] == module) return m_required[i];
    MSG_INTERNAL_ERROR::report("module added", "FPP", __FILE__, __LINE__);
    return false;
}
