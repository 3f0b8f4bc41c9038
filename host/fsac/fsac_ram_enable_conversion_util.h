// The RAM enable conversion utility of the compile: the family creates it, stores it
// in `s_utility` and registers it with the host, which owns it from then on. The
// conversion itself is a recording stand-in; the family supplies the gate builders.
#pragma once

#include "host/fitcc/fitcc_rdb_table.h"
#include "host/mem/mem.h"

class CDB_ATOM_NODE;
class FITCC_DESIGN;
class FITCC_ENV;

class FSAC_RAM_ENABLE_CONVERSION_UTIL {
public:
    MEM_CLASS_NEW_DELETE(FSAC_RAM_ENABLE_CONVERSION_UTIL)
    // A null environment stands for the compile's, when there is one.
    explicit FSAC_RAM_ENABLE_CONVERSION_UTIL(FITCC_ENV* env = nullptr);
    virtual ~FSAC_RAM_ENABLE_CONVERSION_UTIL();
    FSAC_RAM_ENABLE_CONVERSION_UTIL(const FSAC_RAM_ENABLE_CONVERSION_UTIL&) = delete;
    FSAC_RAM_ENABLE_CONVERSION_UTIL& operator=(const FSAC_RAM_ENABLE_CONVERSION_UTIL&) = delete;

    // Null when none was created.
    static FSAC_RAM_ENABLE_CONVERSION_UTIL* get_utility() { return s_utility; }
    // Deletes the utility and clears `s_utility`; nothing without one.
    static void destroy_utility();

    // Recorded in the operation trace under "FSAC_RAM_ENABLE_CONVERSION_UTIL <name>".
    virtual bool perform_ram_enable_conversion();
    virtual bool do_wren_conversion(CDB_ATOM_NODE* ram);
    virtual bool do_rden_conversion(CDB_ATOM_NODE* ram);
    virtual bool do_dual_conversion(CDB_ATOM_NODE* ram);

    // The family's gates, each a new atom in the design; null where the family
    // builds none.
    virtual CDB_ATOM_NODE* create_1_input_inverter_atom(CDB_ATOM_NODE*) { return nullptr; }
    virtual CDB_ATOM_NODE* create_2_input_or_gate_atom(CDB_ATOM_NODE*) { return nullptr; }
    virtual CDB_ATOM_NODE* create_4_input_or_gate_atom(CDB_ATOM_NODE*) { return nullptr; }
    virtual CDB_ATOM_NODE* create_2_input_and_gate_atom(CDB_ATOM_NODE*) { return nullptr; }
    virtual CDB_ATOM_NODE* create_dual_gate_atom(CDB_ATOM_NODE*) { return nullptr; }
    virtual CDB_ATOM_NODE* create_dff_atom(CDB_ATOM_NODE*) { return nullptr; }
    virtual CDB_ATOM_NODE* create_dffe_atom(CDB_ATOM_NODE*) { return nullptr; }

    FITCC_ENV* get_env() const { return m_env; }
    FITCC_DESIGN* get_design() const { return m_design; }
    FITCC_RDB_TABLE& get_netlist_mod_table() { return m_netlist_mod_table; }

    static FSAC_RAM_ENABLE_CONVERSION_UTIL* s_utility;

protected:
    FITCC_ENV* m_env;
    FITCC_DESIGN* m_design;
    FITCC_RDB_TABLE m_netlist_mod_table;
};
