// The mode of a modal atom (a register) follows the location it is given: the family
// back end installs this as the registers' location listener.
#pragma once

class CDB_ATOM_NODE;

// A register placed on a LAB's register position is a LAB register, on a LUT position
// a LUT register, in an I/O path that path's register; any other location (or none)
// leaves the mode as it is.
void cut_modal_update_mode_on_location_set(CDB_ATOM_NODE* atom);
