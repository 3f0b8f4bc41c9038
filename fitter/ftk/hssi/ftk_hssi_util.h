// The transceiver hook that other parts of the library ask about transceivers without
// knowing which transceiver module runs. A transceiver module installs its family's
// hook while it lives; until then a base one answers every question false.
#pragma once

#include "host/mem/mem.h"

class AMM_ATOM_MOD_UTILITY;
class CDB_ATOM_OTERM;

class FTK_HSSI_UTIL {
public:
    MEM_CLASS_NEW_DELETE(FTK_HSSI_UTIL)

    FTK_HSSI_UTIL() = default;
    virtual ~FTK_HSSI_UTIL() = default;
    FTK_HSSI_UTIL(const FTK_HSSI_UTIL&) = delete;
    FTK_HSSI_UTIL& operator=(const FTK_HSSI_UTIL&) = delete;

    // The installed hook; installs the base one when none is. Never null.
    static FTK_HSSI_UTIL* get_util();
    // Deletes the installed hook (the base one excepted) and installs `util`, a heap
    // object the class then owns; null removes it.
    static void set_util(FTK_HSSI_UTIL* util);

    // Whether the output reaches a clock buffer over a dedicated path.
    virtual bool has_dedicated_path_to_clkena(const CDB_ATOM_OTERM* oterm) const;
    // Whether the part needs the alternative 10G TX PCS compensation-count table.
    virtual bool has_10g_tx_pcs_comp_cnt_zero_bug() const;
};

class FTK_HSSI_UTIL_TK : public FTK_HSSI_UTIL {
public:
    MEM_CLASS_NEW_DELETE(FTK_HSSI_UTIL_TK)

    explicit FTK_HSSI_UTIL_TK(bool enable_hssi_to_clkbuf) : m_enable_hssi_to_clkbuf(enable_hssi_to_clkbuf) {}
    ~FTK_HSSI_UTIL_TK() override = default;

    bool has_dedicated_path_to_clkena(const CDB_ATOM_OTERM* oterm) const override;
    bool has_10g_tx_pcs_comp_cnt_zero_bug() const override;

private:
    bool m_enable_hssi_to_clkbuf;
};

// The atom-modification utility lent for the running periphery operation.
AMM_ATOM_MOD_UTILITY* ftk_hssi_get_atom_mod_util();
