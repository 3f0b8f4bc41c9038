// The register packer: moves registers into I/O, RAM and DSP blocks, asking the
// family through its installed interface. The packing itself is a recording stand-in;
// what a packing run leaves for later runs (its permanent data) is kept until
// `free_permanent_data`.
#pragma once

#include "host/fsac/fsac_op.h"

class FSAC_FF_REGISTER_PACKER_OP_INTERFACE {
public:
    MEM_CLASS_NEW_DELETE(FSAC_FF_REGISTER_PACKER_OP_INTERFACE)
    FSAC_FF_REGISTER_PACKER_OP_INTERFACE() = default;
    virtual ~FSAC_FF_REGISTER_PACKER_OP_INTERFACE() = default;
    FSAC_FF_REGISTER_PACKER_OP_INTERFACE(const FSAC_FF_REGISTER_PACKER_OP_INTERFACE&) = delete;
    FSAC_FF_REGISTER_PACKER_OP_INTERFACE& operator=(const FSAC_FF_REGISTER_PACKER_OP_INTERFACE&) = delete;
};

class FSAC_FF_REGISTER_PACKER_OP : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_FF_REGISTER_PACKER_OP)
    FSAC_FF_REGISTER_PACKER_OP() : FSAC_OP(nullptr, "FSAC_FF_REGISTER_PACKER_OP") {}

    bool initialize_and_sweep_netlist();
    bool pack_registers_due_to_location_assignments();
    bool pack_registers_opportunistically();
    bool pack_registers_due_to_device_family_migration();

    // The family's interface, which the host does not own; null withdraws it.
    static void set_op_interface(FSAC_FF_REGISTER_PACKER_OP_INTERFACE* op_interface);
    static FSAC_FF_REGISTER_PACKER_OP_INTERFACE* get_op_interface();

    static bool has_permanent_data();
    static void free_permanent_data();

private:
    bool pack(const char* what);
};

// Routines around register packing.
class FSAC_RP_UTIL {
public:
    // Recording stand-ins; a null environment stands for the compile's.
    static bool sweep_inverters_and_wire_luts_at_packable_boundaries(FITCC_ENV* env = nullptr);
    static bool rectify_dsp_control_signals(FITCC_ENV* env = nullptr);

    // Switches of the migration flow, kept for the process.
    static void set_register_packings_should_be_recorded_for_migration(bool on);
    static bool get_register_packings_should_be_recorded_for_migration();
    static void set_migration_register_packings_should_be_reproduced(bool on);
    static bool get_migration_register_packings_should_be_reproduced();
};
