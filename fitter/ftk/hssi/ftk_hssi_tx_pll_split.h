// The bonded transmit split that both transceiver modules run, each over its own ports:
// sub-groups under masters of their own, PLL copies and the AND of their locks.
#pragma once

#include <span>

#include "fitter/ftk/hssi/ftk_module_hssi.h"

class AMM_ATOM_MOD_UTILITY;
class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class FITCC_ENV;

// A PLL's lock output by the PLL's element kind.
struct FTK_HSSI_PLL_LOCK_PORT {
    DEV_ELEMENT_ENUM element;
    DB_OUTPUT_PORT_TYPE lock_port;
};

// A PLL kind the split accepts, the most clock generation blocks one such PLL drives and
// the condition reported when that limit is too small.
struct FTK_HSSI_SPLIT_PLL_LIMIT {
    DEV_ELEMENT_ENUM element;
    int limit;
    const char* limit_condition;
};

struct FTK_HSSI_TX_PLL_SPLIT_TABLE {
    // The clock generation block's PLL clock inputs; the last connected names the PLL.
    std::span<const DB_INPUT_PORT_TYPE> clkcdr_iports;
    // Every bonded-clock input, row by row.
    std::span<const DB_INPUT_PORT_TYPE> bonded_clk_iports;
    // From a master to the 8G transmit PCS of its channel.
    const FTK_HSSI_NETLIST_TRAVERSAL_CONNECTION* pcs_walk;
    std::span<const FTK_HSSI_PLL_LOCK_PORT> lock_ports;
    bool (*less_channel)(CDB_ATOM_NODE*, CDB_ATOM_NODE*);
    AMM_ATOM_MOD_UTILITY* (*atom_mod_util)();
};

void ftk_hssi_split_find_bonded_tx_cgbs(const FTK_HSSI_TX_PLL_SPLIT_TABLE& t, FTK_ATOM_VECTOR* bonded_atom_list,
                                        CDB_ATOM_NODE* master_atom);
bool ftk_hssi_split_can_split_group(const FTK_HSSI_TX_PLL_SPLIT_TABLE& t, CDB_ATOM_NODE* master_atom);
CDB_ATOM_NODE* ftk_hssi_split_find_pll(const FTK_HSSI_TX_PLL_SPLIT_TABLE& t, CDB_ATOM_NODE* atom);
void ftk_hssi_split_find_plls(const FTK_HSSI_TX_PLL_SPLIT_TABLE& t, FTK_ATOM_VECTOR* pll_atom_list,
                              const FTK_ATOM_VECTOR& atoms);
void ftk_hssi_split_rewire_bonded_tx_cgbs(const FTK_HSSI_TX_PLL_SPLIT_TABLE& t, const FTK_ATOM_VECTOR& cgbs,
                                          CDB_ATOM_NODE* master_atom);
// A former master left out of `masters` loses its PLL.
void ftk_hssi_split_rewire_pll_to_masters(const FTK_HSSI_TX_PLL_SPLIT_TABLE& t, const FTK_ATOM_VECTOR& masters,
                                          CDB_ATOM_NODE* master_atom);
void ftk_hssi_split_duplicate_pll(const FTK_HSSI_TX_PLL_SPLIT_TABLE& t, FTK_MODULE& module, CDB_ATOM_NODE* atom);
// Null, without `create`, for a PLL that has no lock output.
CDB_ATOM_OTERM* ftk_hssi_split_find_lock(const FTK_HSSI_TX_PLL_SPLIT_TABLE& t, CDB_ATOM_NODE* atom, bool create);
void ftk_hssi_split_find_locks(const FTK_HSSI_TX_PLL_SPLIT_TABLE& t, FTK_MODULE_HSSI::OTERM_VECTOR* oterm_list,
                               const FTK_ATOM_VECTOR& atoms, bool create);
CDB_ATOM_OTERM* ftk_hssi_split_create_and_lcell(const FTK_HSSI_TX_PLL_SPLIT_TABLE& t,
                                                const FTK_MODULE_HSSI::OTERM_VECTOR& oterm_list,
                                                CDB_ATOM_OTERM* original_oterm);
CDB_ATOM_OTERM* ftk_hssi_split_build_and_tree(const FTK_HSSI_TX_PLL_SPLIT_TABLE& t,
                                              const FTK_MODULE_HSSI::OTERM_VECTOR& oterm_list,
                                              CDB_ATOM_OTERM* original_oterm);
// The terms are all the fan-outs their source had before it was connected to the logic
// that drives `new_oterm`, so that connection alone stays on it.
void ftk_hssi_split_transfer_connections(const FTK_ITERM_VECTOR& iterms, CDB_ATOM_OTERM* new_oterm);
// Splits every group of `candidates` whose master may be split and has more members than
// its PLL kind's limit; a PLL kind without a limit is an internal error.
void ftk_hssi_split_bonded_groups(const FTK_HSSI_TX_PLL_SPLIT_TABLE& t, FTK_MODULE& module,
                                  const FTK_ATOM_VECTOR& candidates, std::span<const FTK_HSSI_SPLIT_PLL_LIMIT> limits,
                                  int master_channel_offset);
// Into the dump folder, named after the revision, the label and the number.
void ftk_hssi_dump_netlist(FITCC_ENV* env, const char* label, int number);

// Torvik's ports: five PLL inputs, LC and CDR PLLs.
extern const FTK_HSSI_TX_PLL_SPLIT_TABLE FTK_HSSI_TX_PLL_SPLIT;
