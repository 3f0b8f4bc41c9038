// Register packing of the pre-fit stage through the host's register packer.
#pragma once

class CDB_ATOM_NODE;
class FITCC_ENV;

// A register of a logic cell: in a LAB's register position or in a LUT.
bool ftk_is_lcell_register(const CDB_ATOM_NODE* atom);

// True when a register carries a locked or floating user location assignment.
bool ftk_check_for_user_locked_ffs(FITCC_ENV* env);
bool ftk_do_user_register_packing(FITCC_ENV* env);
bool ftk_do_opportunistic_register_packing(FITCC_ENV* env);
// Packing recorded for, or reproduced from, a device migration: offered to the host's
// migration flow, so it stays though the library's own pipeline never runs it.
bool ftk_do_migration_register_packing(FITCC_ENV* env);
