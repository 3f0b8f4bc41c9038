/*
 * Holds the packer's process-wide state in file-local statics shared by every
 * FSAC_FF_REGISTER_PACKER_OP: the family interface pointer and two migration switches. Each
 * packing step records a step entry whose argument says whether an interface is installed; the
 * sweep and DSP utilities record a fixed name.
 */
#include "host/fsac/fsac_register_packer.h"

#include <atomic>

#include "host/fitcc/fitcc_trace.h"

namespace {

// Not owned: set_op_interface(nullptr) withdraws it without deleting.
FSAC_FF_REGISTER_PACKER_OP_INTERFACE* s_op_interface = nullptr;
// Atomic so a switch set on one thread is read whole on another.
std::atomic<bool> s_record_for_migration{false};
std::atomic<bool> s_reproduce_migration{false};

}  // namespace

bool FSAC_FF_REGISTER_PACKER_OP::pack(const char* what) {
    // E.g. "FSAC_FF_REGISTER_PACKER_OP pack_registers_opportunistically" with argument "no family
    // interface" before any interface is set.
    return record_step(what, s_op_interface ? "family interface" : "no family interface");
}

bool FSAC_FF_REGISTER_PACKER_OP::initialize_and_sweep_netlist() { return pack("initialize_and_sweep_netlist"); }

bool FSAC_FF_REGISTER_PACKER_OP::pack_registers_due_to_location_assignments() {
    return pack("pack_registers_due_to_location_assignments");
}

bool FSAC_FF_REGISTER_PACKER_OP::pack_registers_opportunistically() {
    return pack("pack_registers_opportunistically");
}

bool FSAC_FF_REGISTER_PACKER_OP::pack_registers_due_to_device_family_migration() {
    return pack("pack_registers_due_to_device_family_migration");
}

void FSAC_FF_REGISTER_PACKER_OP::set_op_interface(FSAC_FF_REGISTER_PACKER_OP_INTERFACE* op_interface) {
    s_op_interface = op_interface;
}

FSAC_FF_REGISTER_PACKER_OP_INTERFACE* FSAC_FF_REGISTER_PACKER_OP::get_op_interface() { return s_op_interface; }

void FSAC_FF_REGISTER_PACKER_OP::free_permanent_data() {
    // A note only; free_permanent_data has no result to fail.
    fitcc_trace_note("FSAC_FF_REGISTER_PACKER_OP free_permanent_data");
}

bool FSAC_RP_UTIL::sweep_inverters_and_wire_luts_at_packable_boundaries(FITCC_ENV* /*env*/) {
    return fsac_record("FSAC_RP_UTIL::sweep_inverters_and_wire_luts_at_packable_boundaries");
}

bool FSAC_RP_UTIL::rectify_dsp_control_signals(FITCC_ENV* /*env*/) {
    return fsac_record("FSAC_RP_UTIL::rectify_dsp_control_signals");
}

void FSAC_RP_UTIL::set_register_packings_should_be_recorded_for_migration(bool on) { s_record_for_migration = on; }

bool FSAC_RP_UTIL::get_register_packings_should_be_recorded_for_migration() { return s_record_for_migration; }

void FSAC_RP_UTIL::set_migration_register_packings_should_be_reproduced(bool on) { s_reproduce_migration = on; }

bool FSAC_RP_UTIL::get_migration_register_packings_should_be_reproduced() { return s_reproduce_migration; }
