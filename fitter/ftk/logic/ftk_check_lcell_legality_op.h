// The pre-fit check of the design's logic cells: the placements already fixed before
// fitting (user location constraints and carry chains, two consecutive chain cells per
// ALM) must be legal ALM contents.
#pragma once

#include <list>
#include <ostream>
#include <string>

#include "fitter/ftk/logic/ftk_lcell_legality.h"
#include "host/mem/mem.h"

class CDB_ATOM_NODE;
class CDB_EQN_INFO;
class DEV_DIE_INFO;
class FITCC_DESIGN;
class FITCC_ENV;
class FITCC_MSGR;
class MSG_POST;

// Where a logic cell is: ordered by x, then y, then z.
struct ATOM_LOC_LCELL {
    int x = 0;
    int y = 0;
    int z = 0;
    int atom_id = 0;

    bool operator<(const ATOM_LOC_LCELL& other) const {
        if (x != other.x) return x < other.x;
        if (y != other.y) return y < other.y;
        return z < other.z;
    }
};

using FTK_BLE_LIST = std::list<ATOM_LOC_LCELL, MEM_STL_ALLOCATOR<ATOM_LOC_LCELL>>;

class FTK_CHECK_LCELL_LEGALITY_OP {
public:
    MEM_CLASS_NEW_DELETE(FTK_CHECK_LCELL_LEGALITY_OP)

    explicit FTK_CHECK_LCELL_LEGALITY_OP(FITCC_ENV* env);
    ~FTK_CHECK_LCELL_LEGALITY_OP();
    FTK_CHECK_LCELL_LEGALITY_OP(const FTK_CHECK_LCELL_LEGALITY_OP&) = delete;
    FTK_CHECK_LCELL_LEGALITY_OP& operator=(const FTK_CHECK_LCELL_LEGALITY_OP&) = delete;

    // True when no carry chain is illegal; every illegal chain is posted as one error.
    bool check_netlist_lcells_prefit();

    void fill_ble_list(FTK_BLE_LIST& ble_list);
    // From the atom's exactly specified locked constraint; false without one or when
    // the location cannot hold the atom.
    bool get_location_constraint(CDB_ATOM_NODE* atom, ATOM_LOC_LCELL& record);
    bool location_is_legal_for_atom_type_and_mode(CDB_ATOM_NODE* atom, int x, int y, int z);
    bool get_ales_from_list_and_check(FTK_BLE_LIST& ble_list);
    bool check_chain_lcells();
    // Adds the error of one illegal ALM half (comb1 null for a single cell) with its
    // reasons to the chain's top message.
    void add_chain_err_msgs_to_top(FITCC_MSGR& msgr, MSG_POST* top, CDB_ATOM_NODE* comb0, CDB_ATOM_NODE* comb1,
                                   FTK_STRING_LIST& reasons);

private:
    const char* logic_element_name() const { return m_hle_device ? "HLE" : "ALM"; }

    FITCC_ENV* m_env;
    FITCC_DESIGN* m_design;
    DEV_DIE_INFO* m_die_info;
    FTK_LCELL_LEGALITY* m_ale_checker;
    bool m_hle_device;
};

// A regression aid of the host's LUT-input remapping: swaps data inputs of the design's
// first combinational cell one pair after the other and appends the output's equation
// after each swap to a file of the dump folder. The swaps stay in the design.
void do_lutmask_remap_test(FITCC_DESIGN* design);
// One equation line, "name = cells;", after the lines of the sub-equations it uses.
void output_equations(std::ostream& out, CDB_EQN_INFO& equation, std::string name);
