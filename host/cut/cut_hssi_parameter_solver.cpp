/*
 * Solvers come only from create_solver, the constructor being private, and go back through
 * destroy_solver; create_solver reports a null chip entry as an internal error, and solve records
 * a run with the mode as text and returns that run's result.
 */
#include "host/cut/cut_hssi_parameter_solver.h"

#include <string>

#include "host/cut/cut_internal_error.h"
#include "host/fitcc/fitcc_trace.h"

CUT_HSSI_PARAMETER_SOLVER* CUT_HSSI_PARAMETER_SOLVER::create_solver(CDB_CHIP_DB_ENTRY* chip_entry) {
    CUT_IE_UNLESS(chip_entry != nullptr);
    return new CUT_HSSI_PARAMETER_SOLVER(chip_entry);
}

void CUT_HSSI_PARAMETER_SOLVER::destroy_solver(CUT_HSSI_PARAMETER_SOLVER* solver) { delete solver; }

bool CUT_HSSI_PARAMETER_SOLVER::solve(int mode) {
    (void)m_chip_entry;
    return fitcc_trace_run("cut_hssi_parameter_solver", std::to_string(mode));
}
