// The transceiver parameter solver, which settles the atoms' dependent parameters
// after placement: a recording stand-in.
#pragma once

#include "host/mem/mem.h"

class CDB_CHIP_DB_ENTRY;

class CUT_HSSI_PARAMETER_SOLVER {
public:
    MEM_CLASS_NEW_DELETE(CUT_HSSI_PARAMETER_SOLVER)

    virtual ~CUT_HSSI_PARAMETER_SOLVER() = default;
    CUT_HSSI_PARAMETER_SOLVER(const CUT_HSSI_PARAMETER_SOLVER&) = delete;
    CUT_HSSI_PARAMETER_SOLVER& operator=(const CUT_HSSI_PARAMETER_SOLVER&) = delete;

    // Never null; give it back with destroy_solver.
    static CUT_HSSI_PARAMETER_SOLVER* create_solver(CDB_CHIP_DB_ENTRY* chip_entry);
    static void destroy_solver(CUT_HSSI_PARAMETER_SOLVER* solver);

    // Records "cut_hssi_parameter_solver" with the mode; false when made to fail.
    virtual bool solve(int mode);

private:
    explicit CUT_HSSI_PARAMETER_SOLVER(CDB_CHIP_DB_ENTRY* chip_entry) : m_chip_entry(chip_entry) {}

    CDB_CHIP_DB_ENTRY* m_chip_entry;
};
