// The periphery placer's environment: the modules in the order they were added, the
// periphery device and design that their stages build, the seed and the context.
#pragma once

#include <vector>

#include "host/fpp/fpp_rand.h"
#include "host/mem/mem.h"

class FPP_DESIGN;
class FPP_DEVICE;
class FPP_MODULE;

class FPP_ENV {
public:
    MEM_CLASS_NEW_DELETE(FPP_ENV)

    // Who works with the periphery: the fitter's own operations, or the core placer.
    enum FPP_CONTEXT { FPP_CONTEXT_FITTER = 0, FPP_CONTEXT_VPR = 1 };

    // The module stages, numbered in the order of the module's slots.
    enum FPP_OP {
        FPP_OP_CREATE_DEVICE = 0,
        FPP_OP_VALIDATE_DEVICE = 1,
        FPP_OP_ALTER_DEVICE = 2,
        FPP_OP_CLEANUP_DEVICE = 3,
        FPP_OP_CREATE_DESIGN = 4,
        FPP_OP_VALIDATE_DESIGN = 5,
        FPP_OP_ALTER_DESIGN = 6,
        FPP_OP_CLEANUP_DESIGN = 7,
        FPP_OP_PRE_PLACEMENT_LEGALITY_CHECKS = 8,
        FPP_OP_MODIFY_PLACEMENT = 9,
        FPP_OP_POST_PROCESS_LEGAL_PLACEMENT = 10,
        FPP_OP_CREATE_PR_RCF_FOR_GLOBAL_SIGNALS = 11,
        FPP_OP_AUTO_PROMOTE_IO_STD = 12,
        FPP_OP_MAX = 13
    };

    FPP_ENV();
    // Deletes the design, the device and then the modules, last added first.
    ~FPP_ENV();
    FPP_ENV(const FPP_ENV&) = delete;
    FPP_ENV& operator=(const FPP_ENV&) = delete;

    // Takes ownership; the module's id is its position. Added to a built device, it
    // makes the next refresh build everything again.
    void add_module(FPP_MODULE* module);
    const std::vector<FPP_MODULE*>& modules() const { return m_modules; }

    void set_seed(unsigned seed);
    unsigned get_seed() const { return m_rand.seed(); }
    FPP_RAND* get_rand() { return &m_rand; }

    void set_context(FPP_CONTEXT context) { m_context = context; }
    FPP_CONTEXT get_context() const { return m_context; }

    // Builds what is missing: the device through the modules' device stages (create,
    // validate, alter), then the design through their design stages. Building the
    // device asks every module whether it is required; one that is not runs no stage
    // until the next device build. With the changed
    // flag set, both are built anew. A failed device stage leaves the device, builds no
    // design and makes the next refresh start over; a failed design stage deletes the
    // design. Each stage runs on every module in order before the next stage starts.
    bool refresh_fpp_env();
    FPP_DEVICE* get_device() const { return m_device; }
    FPP_DESIGN* get_design() const { return m_design; }
    // Each runs the modules' clean-up stage, takes the object from them and deletes it;
    // deleting the device deletes its design first.
    void delete_design();
    void delete_device();
    // Atoms entered or left the netlist: a design built before no longer covers it, so
    // the next refresh builds the design anew (what a design stage itself adds counts
    // as covered).
    void netlist_changed() { m_design_stale = m_design != nullptr; }

    // Runs one stage on every required module in order; false when any returned false.
    bool perform_op(FPP_OP op);
    // The module's answer at the last device build; true before the first.
    bool is_module_required(const FPP_MODULE* module) const;

    // Changes whenever a refresh builds a new device.
    int m_device_stamp;
    // Set to make the next refresh build device and design anew.
    bool m_changed;

private:
    bool run_stages(FPP_OP first, FPP_OP last);

    std::vector<FPP_MODULE*> m_modules;
    // By module position.
    std::vector<bool> m_required;
    FPP_DEVICE* m_device;
    FPP_DESIGN* m_design;
    FPP_RAND m_rand;
    FPP_CONTEXT m_context;
    bool m_design_stale;
};
