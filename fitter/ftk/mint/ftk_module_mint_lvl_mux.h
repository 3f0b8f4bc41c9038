// The leveling-mux managers: the kind (clock role) of every leveling delay chain and
// clock phase select, as constant resources on the device's locations and as
// requirements of the same names on the design's cells, the check of every
// leveling-mux path's kinds and, after placement, the kinds written back into the atoms.
#pragma once

#include <vector>

#include "fitter/h/fpp_symbols_export.h"
#include "host/cdb/cdb_phy_clock_usages.h"
#include "host/cdb/cdb_port_types.h"
#include "host/mem/mem.h"

class CDB_ATOM_NODE;
class DEV_BASIC_INFO;
class DEV_DEVICE;
class DEV_DIE_INFO;
class DYGR_DIE_INFO;
class DYGR_PLACE_INFO;
class DYGR_ROUTE_INFO;
class FITCC_MSGR;
class FPP_CELL;
class FPP_DESIGN;
class FPP_DEVICE;
class FPP_LOCATION;
class FTK_MODULE_MINT;

class FTK_LEVELING_MUX_MGR {
public:
    MEM_CLASS_NEW_DELETE(FTK_LEVELING_MUX_MGR)

    FTK_LEVELING_MUX_MGR() = default;
    FTK_LEVELING_MUX_MGR(const FTK_LEVELING_MUX_MGR&) = delete;
    FTK_LEVELING_MUX_MGR& operator=(const FTK_LEVELING_MUX_MGR&) = delete;
    // The module deletes its manager through this class.
    virtual ~FTK_LEVELING_MUX_MGR() = default;

    virtual void create_device(FPP_DEVICE* device) = 0;
    // Always true; cells left without a kind are validate_design's to report.
    virtual bool create_design(FPP_DESIGN* design) = 0;
    // Queues 181031 per faulty leveling-mux path in `msgr`; false when there was one.
    virtual bool validate_design(FPP_DESIGN* design, FITCC_MSGR& msgr) = 0;
    virtual bool do_post_process_lvl_mux_ops(FPP_DESIGN* design) = 0;
};

// What one family group's kinds are; the one algorithm below reads only this. A mask
// keeps bit k for clock-phase-select kind k.
struct FTK_LVL_MUX_TABLE {
    static constexpr int MAX_LDC_KINDS = 4;
    static constexpr int MAX_CPS_KINDS = 12;
    static constexpr int NUM_SOURCE_USAGES = 8;
    // A class that never narrows the mask.
    static constexpr int KEEP = -1;

    struct USAGE_MASK {
        DB_OUTPUT_PORT_TYPE usage;
        int mask;
    };

    int num_ldc_kinds;
    const char* ldc_names[MAX_LDC_KINDS];
    // The atoms' physical clock source of each kind.
    int ldc_sources[MAX_LDC_KINDS];
    int ldc_masks[MAX_LDC_KINDS];
    int unknown_ldc_mask;
    int num_cps_kinds;
    const char* cps_names[MAX_CPS_KINDS];
    int cps_sources[MAX_CPS_KINDS];
    // Fan-out classes.
    int out_in_oe_mask;
    bool has_dca_class;
    int dca_mask;
    int oct_out_oe_mask;
    // An output phase alignment on a termination-control path is no class at all.
    bool ignore_opa_in_oct_path;
    int opa_oct_mask;
    int opa_mask;
    // Of an input phase alignment or enable control: driven on 3048, on 3047.
    int ipa_masks[2];
    bool ignore_clkdiv;
    int clkdiv_mask;
    int dqsen_masks[2];
    int rfifo_mask;
    USAGE_MASK source_usages[NUM_SOURCE_USAGES];
    // The zero-phase partner's kind that narrows to a zero-phase kind; -1: no such rule.
    int partner_dqs_kind;
    int partner_dqs_mask;
    int partner_dq_kind;
    int partner_dq_mask;
    // The relaxed pass takes the first of these still possible.
    int priority[MAX_CPS_KINDS];
};

// The algorithm of both family groups over their tables.
class FTK_LEVELING_MUX_MGR_IMPL : public FTK_LEVELING_MUX_MGR {
public:
    MEM_CLASS_NEW_DELETE(FTK_LEVELING_MUX_MGR_IMPL)

    ~FTK_LEVELING_MUX_MGR_IMPL() override = default;

    void create_device(FPP_DEVICE* device) override;
    bool create_design(FPP_DESIGN* design) override;
    bool validate_design(FPP_DESIGN* design, FITCC_MSGR& msgr) override;
    bool do_post_process_lvl_mux_ops(FPP_DESIGN* design) override;

    void add_ldc_resource(FPP_LOCATION* ldc_loc);
    void add_cps_resource(FPP_LOCATION* cps_loc);
    void add_ldc_requirement(FPP_CELL* ldc_cell);
    // False only when no kind at all is left for the cell.
    bool add_cps_requirement_if_possible(FPP_CELL* cps_cell, FPP_DESIGN* design, bool relaxed);
    void set_cga_type(CDB_ATOM_NODE* cps_atom, int cps_kind);

    // Kinds are the families' enumeration values; the number of kinds stands for none.
    int max_ldc_kind() const { return m_table.num_ldc_kinds; }
    int max_cps_kind() const { return m_table.num_cps_kinds; }
    const FPP_SYMBOL& get_ldc_symbol_from_enum(int ldc_kind);
    const FPP_SYMBOL& get_cps_symbol_from_enum(const int& cps_kind);
    int get_ldc_enum_from_symbol(const FPP_SYMBOL& symbol) const;
    int get_cps_enum_from_symbol(const FPP_SYMBOL& symbol) const;
    int get_ldc_enum(FPP_CELL* ldc_cell) const;
    // No kind, silently, for a cell without the requirement.
    int get_cps_enum(FPP_CELL* cps_cell) const;
    // The kind the atom's physical clock source names; none for the open value 13.
    int get_cps_symbol_from_atom(CDB_ATOM_NODE* cps_atom) const;

    FPP_SYMBOL TYPE;
    FPP_SYMBOL m_null_symbol;
    FPP_SYMBOL LEVELING_DELAY_CHAIN_GROUP;
    FPP_SYMBOL LEVELING_DELAY_CHAIN;
    FPP_SYMBOL DQ_GROUP;
    FPP_SYMBOL DQS_LOGIC_BLOCK;
    FPP_SYMBOL DQSLB_LMUX_PATH;
    FPP_SYMBOL DQSLB_DYNAMIC_OCT_CONTROL_PATH;
    FPP_SYMBOL CLK_PHASE_SELECT;
    FPP_SYMBOL LDC_TYPE;
    std::vector<FPP_SYMBOL, MEM_STL_ALLOCATOR<FPP_SYMBOL>> m_ldc_symbols;
    FPP_SYMBOL CPS_TYPE;
    std::vector<FPP_SYMBOL, MEM_STL_ALLOCATOR<FPP_SYMBOL>> m_cps_symbols;
    bool m_debug;
    FTK_MODULE_MINT& m_mint;
    DEV_DEVICE* m_dev_device;
    DEV_BASIC_INFO* m_dev_basic_info;
    DEV_DIE_INFO* m_dev_die_info;
    DYGR_DIE_INFO* m_die_info;
    DYGR_PLACE_INFO* m_place_info;
    DYGR_ROUTE_INFO* m_route_info;

protected:
    FTK_LEVELING_MUX_MGR_IMPL(FTK_MODULE_MINT& mint, const FTK_LVL_MUX_TABLE& table);

private:
    // Reads the atom's physical clock source (key 134); a failed read is an internal error.
    static int read_physical_clock_source(const CDB_ATOM_NODE* atom);
    // Of the fan-out and the input sources: the kinds the select may still take.
    int narrow_by_fanout(CDB_ATOM_NODE* cps_atom, FPP_DESIGN* design, int mask) const;
    int narrow_by_source(CDB_ATOM_NODE* cps_atom, int mask, bool* applied) const;
    int narrow_by_zero_phase_partner(CDB_ATOM_NODE* opa_atom, FPP_DESIGN* design, int mask) const;
    // ANDs the masks of the ports of `atom` (3048, then 3047) that the select drives.
    int narrow_by_driven_port(CDB_ATOM_NODE* cps_atom, CDB_ATOM_NODE* atom, const int (&masks)[2], int mask) const;

    const FTK_LVL_MUX_TABLE& m_table;
};

// Torvik.
class FTK_LEVELING_MUX_MGR_TK : public FTK_LEVELING_MUX_MGR_IMPL {
public:
    MEM_CLASS_NEW_DELETE(FTK_LEVELING_MUX_MGR_TK)

    enum FTK_LDC_TYPE_ENUM : int { LDC_TYPE_DQS = 0, LDC_TYPE_DQ = 1, LDC_TYPE_RSC = 2, FTK_MAX_LDC_TYPE_ENUM = 3 };
    enum FTK_CPS_TYPE_ENUM : int {
        CPS_ADDR_CLK = 0,
        CPS_DQS_CLK = 1,
        CPS_DQS_0PHASE_CLK = 2,
        CPS_DQ_CLK = 3,
        CPS_DQ_0PHASE_CLK = 4,
        CPS_RSC_0PHASE_CLK = 5,
        CPS_RSC_CLK = 6,
        CPS_PST_0PHASE_CLK = 7,
        CPS_PST_CLK = 8,
        CPS_DQS_2X_CLK = 9,
        CPS_DQ_2X_CLK = 10,
        CPS_CK_2X_CLK = 11,
        FTK_MAX_CPS_TYPE_ENUM = 12
    };

    explicit FTK_LEVELING_MUX_MGR_TK(FTK_MODULE_MINT& mint);
};
