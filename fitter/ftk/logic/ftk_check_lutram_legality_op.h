// The post-fit check of memory LABs: a LAB that holds LUT-RAM holds nothing
// else, its LUT-RAM cells share address, clocks and clock enables (byte enables
// per half), and an ALM with two LUT-RAM cells, or one in its upper LUT,
// addresses at most 5 bits. Every violation is an internal error; the netlist
// is only read.
#pragma once

#include <list>

#include "host/mem/mem.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class DEV_DIE_INFO;
class FITCC_DESIGN;
class FITCC_ENV;

// Where a LUT-RAM, logic cell or LAB register sits; compared by position only.
struct ATOM_LOC_LUTRAM {
    int x = 0;
    int y = 0;
    int z = 0;
    int atom_id = 0;

    bool operator==(const ATOM_LOC_LUTRAM& other) const { return x == other.x && y == other.y && z == other.z; }
    bool operator<(const ATOM_LOC_LUTRAM& other) const {
        if (x != other.x) return x < other.x;
        if (y != other.y) return y < other.y;
        return z < other.z;
    }
    bool operator>(const ATOM_LOC_LUTRAM& other) const { return other < *this; }
};

using FTK_LUTRAM_BLE_LIST = std::list<ATOM_LOC_LUTRAM, MEM_STL_ALLOCATOR<ATOM_LOC_LUTRAM>>;

class FTK_CHECK_LUTRAM_LEGALITY_OP {
public:
    MEM_CLASS_NEW_DELETE(FTK_CHECK_LUTRAM_LEGALITY_OP)

    explicit FTK_CHECK_LUTRAM_LEGALITY_OP(FITCC_ENV* env);
    ~FTK_CHECK_LUTRAM_LEGALITY_OP();
    FTK_CHECK_LUTRAM_LEGALITY_OP(const FTK_CHECK_LUTRAM_LEGALITY_OP&) = delete;
    FTK_CHECK_LUTRAM_LEGALITY_OP& operator=(const FTK_CHECK_LUTRAM_LEGALITY_OP&) = delete;

    // Violations are internal errors; the result is always true.
    bool check();

    void fill_ble_list(FTK_LUTRAM_BLE_LIST& list);
    bool get_location_constraint(CDB_ATOM_NODE* atom, ATOM_LOC_LUTRAM& location);
    bool location_is_legal_for_atom_type_and_mode(CDB_ATOM_NODE* atom, int x, int y, int z);
    void get_ales_from_list_and_check(FTK_LUTRAM_BLE_LIST& list);
    void check_mlab(FTK_LUTRAM_BLE_LIST& list);
    void check_ale(CDB_ATOM_NODE* comb0, CDB_ATOM_NODE* comb1, CDB_ATOM_NODE* ff0, CDB_ATOM_NODE* ff1);
    void check_lutram_pair(CDB_ATOM_NODE* atom1, CDB_ATOM_NODE* atom2, int alm1, int alm2);
    void check_iterm_pair(CDB_ATOM_ITERM* iterm1, CDB_ATOM_ITERM* iterm2);
    void check_lutram_secondary(CDB_ATOM_NODE* atom);
    void assign_secondary(int id, bool inverted, int count, int* ids, bool* inverted_flags);

private:
    static constexpr int s_num_secondary_clks = 2;
    static constexpr int s_num_secondary_enas = 3;

    void reset_secondary();

    FITCC_ENV* m_env;
    FITCC_DESIGN* m_design;
    const DEV_DIE_INFO* m_die_info;
    int m_secondary_clk_ids[s_num_secondary_clks];
    bool m_secondary_clk_inverted[s_num_secondary_clks];
    int m_secondary_ena_ids[s_num_secondary_enas];
    bool m_secondary_ena_inverted[s_num_secondary_enas];
};
