// Completing differential pairs after I/O-standard promotion, and the netlist-wide
// legality checks of differential I/Os.
#pragma once

class CDB_ATOM_NODE;
class FITCC_ENV;
class FITCC_MSGR;

// Completes the pairs of every pad of the netlist; stops at the first pad that
// fails. True when every pad succeeded.
bool ftk_create_complement_pins(FITCC_ENV* env);
// Completes the pair of one pad; its information message goes to `msgr` when given.
bool ftk_create_complement_pin(FITCC_ENV* env, CDB_ATOM_NODE* atom, FITCC_MSGR* msgr);
// Each checks every candidate atom, also after a failure; true when all are legal.
bool ftk_check_legality_for_true_diff(FITCC_ENV* env);
bool ftk_check_legality_for_pseudo_diff_out(FITCC_ENV* env);
