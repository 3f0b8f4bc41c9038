// Keeps the outputs of an atom that the netlist edits around it may leave without
// fan-out observable for later stages. Recording stand-in.
#pragma once

class CDB_ATOM_NODE;

// False for a null atom or when the operation is made to fail.
bool cut_add_observable_oterms(CDB_ATOM_NODE* atom);
