// What a read design must hold beyond the format's own rules: the atoms a synthesized
// netlist always carries next to one another (a pad and its buffer, a PLL counter and
// its PLL, ...) and the parameters for which no creation value can stand in. The
// fitter's back end takes these for granted, so a file without them ends here.
#pragma once

#include <string>

#include "host/design/design.h"

struct DESIGN_NETLIST_FAULT {
    unsigned atom_id = 0;
    // The atom's field at fault, as the reader names fields ("inputs", "parameters.enum.3604").
    std::string field;
    std::string message;
};

// False, with the first fault in atom order and then in the order of the checks.
bool design_check_netlist(const DESIGN& design, DESIGN_NETLIST_FAULT* fault);
