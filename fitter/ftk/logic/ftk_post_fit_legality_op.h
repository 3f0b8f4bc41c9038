// The post-fit checks of the placed core: every LAB's registers stay within the
// LAB's control signals, and every carry chain runs where the LAB's carry
// wiring leads. A violation is the placer's fault: debug lines, the
// ".post_fit_error" netlist dump and an internal error. Both checks only read,
// so they may run on a worker of the post-fit job.
#pragma once

#include <vector>

#include "host/cdb/cdb_lutmask.h"
#include "host/mem/mem.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class FITCC_ENV;

// What drives a control input: an atom, GND, VCC or nothing.
class FTK_SIGNAL_SOURCE {
public:
    static constexpr int s_empty_id = -1;
    static constexpr int s_gnd_id = -2;
    static constexpr int s_vcc_id = -3;

    FTK_SIGNAL_SOURCE() = default;
    FTK_SIGNAL_SOURCE(int source_id, bool inverted) : m_source_id(source_id), m_inverted(inverted) {}
    explicit FTK_SIGNAL_SOURCE(const CDB_ATOM_ITERM* iterm);

    int get_source_id() const { return m_source_id; }
    bool is_inverted() const { return m_inverted; }
    bool is_equal_to(const FTK_SIGNAL_SOURCE& other) const {
        return m_source_id == other.m_source_id && m_inverted == other.m_inverted;
    }
    bool is_empty() const { return m_source_id == s_empty_id; }
    bool is_gnd() const { return m_source_id == s_gnd_id; }
    bool is_vcc() const { return m_source_id == s_vcc_id; }

private:
    int m_source_id = s_empty_id;
    bool m_inverted = false;
};

// Clock and enable, or synchronous clear and load.
struct FTK_SIGNAL_SOURCE_PAIR {
    FTK_SIGNAL_SOURCE m_first;
    FTK_SIGNAL_SOURCE m_second;

    FTK_SIGNAL_SOURCE_PAIR() = default;
    FTK_SIGNAL_SOURCE_PAIR(const FTK_SIGNAL_SOURCE& first, const FTK_SIGNAL_SOURCE& second)
        : m_first(first), m_second(second) {}
    FTK_SIGNAL_SOURCE_PAIR(const CDB_ATOM_ITERM* first, const CDB_ATOM_ITERM* second)
        : m_first(first), m_second(second) {}
    bool is_equal_to(const FTK_SIGNAL_SOURCE_PAIR& other) const {
        return m_first.is_equal_to(other.m_first) && m_second.is_equal_to(other.m_second);
    }
};

// Counts the control signals the registers of one LAB use. A source that
// matches no stored one is always counted but only stored while there is room,
// so a count past its limit may count one source more than once.
class FTK_LAB_CHECKER {
public:
    MEM_CLASS_NEW_DELETE(FTK_LAB_CHECKER)

    FTK_LAB_CHECKER();
    ~FTK_LAB_CHECKER();
    FTK_LAB_CHECKER(const FTK_LAB_CHECKER&) = delete;
    FTK_LAB_CHECKER& operator=(const FTK_LAB_CHECKER&) = delete;

    void reset();
    void report_clk_ena_pair_usage(const CDB_ATOM_NODE* atom, bool has_fanout);
    void report_aclr_usage(const CDB_ATOM_NODE* atom, bool has_fanout);
    void report_sclr_sload_pair_usage(const CDB_ATOM_NODE* atom);
    void report_clk_ena_pair_by_src(const FTK_SIGNAL_SOURCE* clk, const FTK_SIGNAL_SOURCE* ena);
    void report_aclr_by_src(const FTK_SIGNAL_SOURCE* aclr);
    void report_sclr_sload_pair_by_src(const FTK_SIGNAL_SOURCE* sclr, const FTK_SIGNAL_SOURCE* sload);

    bool is_clock_pair_limit_exceeded() const { return m_num_clk_ena_pairs > m_max_clk_ena_pairs; }
    bool is_clock_limit_exceeded() const { return m_num_clocks > m_max_clocks; }
    bool is_aclr_limit_exceeded() const { return m_num_aclrs > m_max_aclrs; }
    bool is_sload_sclr_pair_limit_exceeded() const { return m_num_sclr_sload_pairs > m_max_sclr_sload_pairs; }

    int get_num_clk_ena_pairs() const { return m_num_clk_ena_pairs; }
    int get_num_clocks() const { return m_num_clocks; }
    int get_num_aclrs() const { return m_num_aclrs; }
    int get_num_sclr_sload_pairs() const { return m_num_sclr_sload_pairs; }
    int get_max_clk_ena_pairs() const { return m_max_clk_ena_pairs; }
    int get_max_clocks() const { return m_max_clocks; }
    int get_max_aclrs() const { return m_max_aclrs; }
    int get_max_sclr_sload_pairs() const { return m_max_sclr_sload_pairs; }
    // The pair stored first; empty members when none is.
    FTK_SIGNAL_SOURCE_PAIR get_stored_sclr_sload_pair() const {
        return m_num_stored_sclr_sload_pairs > 0 ? m_sclr_sload_pairs[0] : FTK_SIGNAL_SOURCE_PAIR();
    }

private:
    FTK_SIGNAL_SOURCE_PAIR* m_clk_ena_pairs;
    FTK_SIGNAL_SOURCE_PAIR* m_sclr_sload_pairs;
    FTK_SIGNAL_SOURCE* m_aclr_sources;
    FTK_SIGNAL_SOURCE m_dual_polarity_clock;
    int m_num_clk_ena_pairs;
    int m_num_stored_clk_ena_pairs;
    int m_num_clocks;
    int m_num_aclrs;
    int m_num_stored_aclrs;
    int m_num_sclr_sload_pairs;
    int m_num_stored_sclr_sload_pairs;
    int m_max_clk_ena_pairs;
    int m_max_aclrs;
    int m_max_sclr_sload_pairs;
    int m_max_clocks;
};

using FTK_LAB_ATOM_VECTOR = std::vector<CDB_ATOM_NODE*, MEM_STL_ALLOCATOR<CDB_ATOM_NODE*>>;

class FTK_POST_FIT_CHECKER {
public:
    MEM_CLASS_NEW_DELETE(FTK_POST_FIT_CHECKER)

    explicit FTK_POST_FIT_CHECKER(FITCC_ENV* env);

    // True when skipped or when every LAB is within its limits.
    bool check_labs_are_legal() const;
    void issue_too_many_signals_error(int x, int y, const FTK_LAB_ATOM_VECTOR* atoms, const char* signal_name,
                                      int count, int limit) const;
    // Writes the whole netlist, named after the compile, into the dump folder.
    void output_post_fit_netlist() const;

    void check_carry_chains() const;
    bool is_carry_chain_head(CDB_ATOM_NODE* atom, int* dummy_heads, int* gnd_heads, int* vcc_heads) const;
    CDB_ATOM_NODE* get_next_atom_in_carry_chain(CDB_ATOM_NODE* atom_node) const;

private:
    // x, y and sub-location of a placed cell; false for an unplaced one.
    bool get_cell_location(const CDB_ATOM_NODE* atom, int& x, int& y, int& sub_location) const;

    FITCC_ENV* m_env;
};

bool is_late_entry(int x, int y);
bool is_early_exit(int x, int y);
CDB_LUTMASK modify_lut_mask_with_shared_inputs(CDB_LUTMASK mask, CDB_ATOM_OTERM* sources[4]);
CDB_LUTMASK make_lut_mask_independent_of_shared_input(CDB_LUTMASK mask, int pin_idx_remove, int pin_idx_share);
