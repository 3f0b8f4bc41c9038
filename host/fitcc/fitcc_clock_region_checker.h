// The clock-region checker's view of the design: the inputs that need global clock
// muxing and the core positions tentatively reserved, both as the registered
// clock-region checker atom utility answers.
#pragma once

#include "host/fitcc/fitcc_clock_region_checker_atom_util.h"
#include "host/mem/mem.h"

class FITCC_ENV;

class FITCC_CLOCK_REGION_CHECKER {
public:
    MEM_CLASS_NEW_DELETE(FITCC_CLOCK_REGION_CHECKER)

    explicit FITCC_CLOCK_REGION_CHECKER(FITCC_ENV* env) : m_env(env) {}
    // Asks the registered atom utility about every driven input of every atom, and
    // for its reservations; without one, no input is muxed and nothing reserved.
    // Noted as "load clock region checker" in the operation trace.
    void load();

    int get_num_global_muxed_inputs() const { return m_num_global_muxed_inputs; }
    const FITCC_TENTATIVE_RESERVATION_VECTOR& get_tentative_reservations() const { return m_reservations; }

private:
    FITCC_ENV* m_env;
    int m_num_global_muxed_inputs = 0;
    FITCC_TENTATIVE_RESERVATION_VECTOR m_reservations;
};
