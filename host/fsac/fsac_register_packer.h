// The register packer: moves registers into I/O, RAM and DSP blocks, asking the
// family through its installed interface. The packing, and the freeing of what a run
// leaves for later runs (`free_permanent_data`), are recording stand-ins.
#pragma once

#include <vector>

#include "host/cdb/cdb_port_types.h"
#include "host/fsac/fsac_op.h"

// Declared only; the packers pass pointers to them.
class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class FITCC_DESIGN;

// Holds the environment and design given at construction; the two static comparisons work on input
// terms alone, so callers need no packer object.
class FSAC_IO_REGISTER_PACKER_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_IO_REGISTER_PACKER_OP)
    FSAC_IO_REGISTER_PACKER_OP(FITCC_ENV* env, FITCC_DESIGN* design) : m_env(env), m_design(design) {}
    virtual ~FSAC_IO_REGISTER_PACKER_OP() = default;
    FITCC_ENV* get_env() const { return m_env; }
    FITCC_DESIGN* get_design() const { return m_design; }

    // Both inputs see the same signal: both unused, tied alike, or driven by the same
    // output with the same inversion.
    static bool iterms_are_identical(const CDB_ATOM_ITERM* iterm1, const CDB_ATOM_ITERM* iterm2);
    // Both inputs are driven, with the same inversion, by the outputs of two different
    // registers whose inputs are identical bit by bit.
    static bool iterms_are_from_different_but_equivalent_registers(const CDB_ATOM_ITERM* iterm1,
                                                                   const CDB_ATOM_ITERM* iterm2);

private:
    // Not owned by the packer; the defaulted destructor deletes neither.
    FITCC_ENV* m_env;
    FITCC_DESIGN* m_design;
};

// Adds no members and behaves exactly as the base.
class FSAC_OMBREL_IO_REGISTER_PACKER_OP : public FSAC_IO_REGISTER_PACKER_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_OMBREL_IO_REGISTER_PACKER_OP)
    FSAC_OMBREL_IO_REGISTER_PACKER_OP(FITCC_ENV* env, FITCC_DESIGN* design) : FSAC_IO_REGISTER_PACKER_OP(env, design) {}
};

// Holds only the environment it was built with.
class FSAC_FF_RAM_REGISTER_PACKER {
public:
    MEM_CLASS_NEW_DELETE(FSAC_FF_RAM_REGISTER_PACKER)
    explicit FSAC_FF_RAM_REGISTER_PACKER(FITCC_ENV* env) : m_env(env) {}
    FITCC_ENV* get_env() const { return m_env; }

private:
    FITCC_ENV* m_env;
};

// Same shape as the RAM packer: only its environment.
class FSAC_YDSP_REGISTER_PACKER {
public:
    MEM_CLASS_NEW_DELETE(FSAC_YDSP_REGISTER_PACKER)
    explicit FSAC_YDSP_REGISTER_PACKER(FITCC_ENV* env) : m_env(env) {}
    FITCC_ENV* get_env() const { return m_env; }

private:
    FITCC_ENV* m_env;
};

// Default factory for DSP packers: get_register_packer returns a new packer on each call, built
// with this interface's environment, and delete_register_packer deletes one, so each packer
// obtained should be handed back once.
class FSAC_YDSP_REGISTER_PACKER_INTERFACE {
public:
    MEM_CLASS_NEW_DELETE(FSAC_YDSP_REGISTER_PACKER_INTERFACE)
    explicit FSAC_YDSP_REGISTER_PACKER_INTERFACE(FITCC_ENV* env) : m_env(env) {}
    virtual ~FSAC_YDSP_REGISTER_PACKER_INTERFACE() = default;
    virtual FSAC_YDSP_REGISTER_PACKER* get_register_packer() { return new FSAC_YDSP_REGISTER_PACKER(m_env); }
    // Uses plain delete, so the packer must come from a matching new, such as get_register_packer.
    virtual void delete_register_packer(FSAC_YDSP_REGISTER_PACKER* packer) { delete packer; }

private:
    FITCC_ENV* m_env;
};

// Keeps the base's factory as it is.
class FSAC_TK_YDSP_REGISTER_PACKER_INTERFACE : public FSAC_YDSP_REGISTER_PACKER_INTERFACE {
public:
    MEM_CLASS_NEW_DELETE(FSAC_TK_YDSP_REGISTER_PACKER_INTERFACE)
    explicit FSAC_TK_YDSP_REGISTER_PACKER_INTERFACE(FITCC_ENV* env) : FSAC_YDSP_REGISTER_PACKER_INTERFACE(env) {}
};

// Keeps the base's factory as it is, like the TK interface.
class FSAC_DRALEN_YDSP_REGISTER_PACKER_INTERFACE : public FSAC_YDSP_REGISTER_PACKER_INTERFACE {
public:
    MEM_CLASS_NEW_DELETE(FSAC_DRALEN_YDSP_REGISTER_PACKER_INTERFACE)
    explicit FSAC_DRALEN_YDSP_REGISTER_PACKER_INTERFACE(FITCC_ENV* env) : FSAC_YDSP_REGISTER_PACKER_INTERFACE(env) {}
};

// reg and target start null; listeners receive the pair by reference.
struct FSAC_REGPACK_CANDIDATE_PAIR {
    CDB_ATOM_NODE* reg = nullptr;
    CDB_ATOM_NODE* target = nullptr;
};

// Values 0, 1 and 2, in the order listed.
enum FSAC_IO_RP_REGISTER_TYPE : int { FSAC_IO_RP_INPUT_REGISTER, FSAC_IO_RP_OUTPUT_REGISTER, FSAC_IO_RP_OE_REGISTER };

class FSAC_RP_EXPLANATION;

// Each default check accepts and ignores its explanation, so a listener only overrides the kinds
// it wants to refuse.
class FSAC_REGISTER_PACKER_LEGALITY_CHECK_LISTENER {
public:
    MEM_CLASS_NEW_DELETE(FSAC_REGISTER_PACKER_LEGALITY_CHECK_LISTENER)
    virtual ~FSAC_REGISTER_PACKER_LEGALITY_CHECK_LISTENER() = default;
    virtual bool is_io_packing_feasible(const FSAC_REGPACK_CANDIDATE_PAIR&, FSAC_IO_RP_REGISTER_TYPE,
                                        FSAC_RP_EXPLANATION*) const {
        return true;
    }
    virtual bool is_ram_packing_feasible(const FSAC_REGPACK_CANDIDATE_PAIR&, FSAC_RP_EXPLANATION*) const { return true; }
    virtual bool is_dsp_packing_feasible(const FSAC_REGPACK_CANDIDATE_PAIR&, FSAC_RP_EXPLANATION*) const { return true; }
};

// What the family supplies to the packer: factories for the I/O, RAM and DSP packers, the legality
// listeners, a connection delay and the input ports for a register. Copying is disabled, so the
// installed interface is used through its pointer only.
class FSAC_FF_REGISTER_PACKER_OP_INTERFACE {
public:
    MEM_CLASS_NEW_DELETE(FSAC_FF_REGISTER_PACKER_OP_INTERFACE)
    FSAC_FF_REGISTER_PACKER_OP_INTERFACE() = default;
    virtual ~FSAC_FF_REGISTER_PACKER_OP_INTERFACE() = default;
    FSAC_FF_REGISTER_PACKER_OP_INTERFACE(const FSAC_FF_REGISTER_PACKER_OP_INTERFACE&) = delete;
    FSAC_FF_REGISTER_PACKER_OP_INTERFACE& operator=(const FSAC_FF_REGISTER_PACKER_OP_INTERFACE&) = delete;

    virtual FSAC_IO_REGISTER_PACKER_OP* create_io_register_packer(FITCC_ENV* env, FITCC_DESIGN* design) = 0;
    virtual FSAC_FF_RAM_REGISTER_PACKER* create_ram_register_packer(FITCC_ENV* env) = 0;
    virtual FSAC_YDSP_REGISTER_PACKER* create_mac_register_packer(FITCC_ENV* env) = 0;
    virtual void create_register_packer_legality_listeners(
        std::vector<FSAC_REGISTER_PACKER_LEGALITY_CHECK_LISTENER*>& listeners) = 0;
    virtual void delete_register_packers() = 0;
    virtual int get_delay_for_connection(const CDB_ATOM_OTERM* oterm, const CDB_ATOM_ITERM* iterm,
                                         bool* direct) const = 0;
    virtual void get_packing_input_ports_for_register(std::vector<DB_INPUT_PORT_TYPE>& ports) = 0;

protected:
    // Start null; as protected members only derived interfaces can set them.
    FSAC_IO_REGISTER_PACKER_OP* m_io_register_packer = nullptr;
    FSAC_FF_RAM_REGISTER_PACKER* m_ram_register_packer = nullptr;
    FSAC_YDSP_REGISTER_PACKER* m_dsp_register_packer = nullptr;
};

// Built with a null environment, so it stands for the compile's.
class FSAC_FF_REGISTER_PACKER_OP : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_FF_REGISTER_PACKER_OP)
    FSAC_FF_REGISTER_PACKER_OP() : FSAC_OP(nullptr, "FSAC_FF_REGISTER_PACKER_OP") {}

    // Each of the four steps only records "<name> <step>" and returns the trace's result; nothing
    // enforces the order a caller runs them in.
    bool initialize_and_sweep_netlist();
    bool pack_registers_due_to_location_assignments();
    bool pack_registers_opportunistically();
    bool pack_registers_due_to_device_family_migration();

    // The family's interface, which the host does not own; null withdraws it.
    static void set_op_interface(FSAC_FF_REGISTER_PACKER_OP_INTERFACE* op_interface);
    // Null until set_op_interface is called.
    static FSAC_FF_REGISTER_PACKER_OP_INTERFACE* get_op_interface();

    // Static: acts on the process-wide packer state and needs no object.
    static void free_permanent_data();

private:
    // Shared by the four steps; records what as the step name.
    bool pack(const char* what);
};

// Routines around register packing.
class FSAC_RP_UTIL {
public:
    // Recording stand-ins; a null environment stands for the compile's.
    static bool sweep_inverters_and_wire_luts_at_packable_boundaries(FITCC_ENV* env = nullptr);
    // Both ignore their environment argument.
    static bool rectify_dsp_control_signals(FITCC_ENV* env = nullptr);

    // Switches of the migration flow, kept for the process.
    static void set_register_packings_should_be_recorded_for_migration(bool on);
    // Each getter returns the last value set, false until first set.
    static bool get_register_packings_should_be_recorded_for_migration();
    static void set_migration_register_packings_should_be_reproduced(bool on);
    static bool get_migration_register_packings_should_be_reproduced();
};
