// Whether a proposed content of one adaptive logic module (two combinational and two
// register positions), or of the smaller HLE, is legal, with a sentence per broken rule.
#pragma once

#include <list>

#include "fitter/ftk/expert/ftk_main.h"
#include "host/mem/mem.h"
#include "host/ytl/ytl_ops.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CUT_ATOM_LEGALITY;
class DEV_DIE_INFO;
class FITCC_ENV;
class FTK_ALM_RULES;

using FTK_STRING_LIST = std::list<YTL_STL_STRING, MEM_STL_ALLOCATOR<YTL_STL_STRING>>;

class FTK_EXPORT FTK_LCELL_LEGALITY {
public:
    MEM_CLASS_NEW_DELETE(FTK_LCELL_LEGALITY)

    explicit FTK_LCELL_LEGALITY(FITCC_ENV* env);
    ~FTK_LCELL_LEGALITY();
    FTK_LCELL_LEGALITY(const FTK_LCELL_LEGALITY&) = delete;
    FTK_LCELL_LEGALITY& operator=(const FTK_LCELL_LEGALITY&) = delete;

    // Null positions are empty. `reasons` is cleared and gets one sentence per broken
    // rule. `prefit`: the content comes from user constraints and is only partly known.
    bool ale_is_legal(CDB_ATOM_NODE* ble_comb_0, CDB_ATOM_NODE* ble_comb_1_or_lutreg, CDB_ATOM_NODE* ble_ff_0,
                      CDB_ATOM_NODE* ble_ff_1, FTK_STRING_LIST& reasons, DEV_DIE_INFO* die_info, bool prefit);
    bool hle_is_legal(CDB_ATOM_NODE* ble_comb_0, CDB_ATOM_NODE* ble_ff_0, FTK_STRING_LIST& reasons,
                      DEV_DIE_INFO* die_info, bool prefit);
    // With `prefit` the location is the atom's locked user constraint, otherwise its
    // placement.
    bool ale_located_in_mlab(CDB_ATOM_NODE* atom, DEV_DIE_INFO* die_info, bool prefit);
    // The distinct input signals of two cells: dataa to datag of the first, then of the
    // second; any terminal may be null.
    static int count_unique_input_sigs(CDB_ATOM_ITERM* a1, CDB_ATOM_ITERM* a2, CDB_ATOM_ITERM* a3, CDB_ATOM_ITERM* a4,
                                       CDB_ATOM_ITERM* a5, CDB_ATOM_ITERM* a6, CDB_ATOM_ITERM* a7, CDB_ATOM_ITERM* b1,
                                       CDB_ATOM_ITERM* b2, CDB_ATOM_ITERM* b3, CDB_ATOM_ITERM* b4, CDB_ATOM_ITERM* b5,
                                       CDB_ATOM_ITERM* b6, CDB_ATOM_ITERM* b7);

private:
    friend class FTK_ALM_RULES;

    bool check_atom(const CDB_ATOM_NODE* atom) const;

    FITCC_ENV* m_env;
    CUT_ATOM_LEGALITY* m_cut_atom_checker;
};
