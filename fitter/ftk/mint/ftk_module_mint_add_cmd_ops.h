// The address/command groups: a clock phase select of the address/command clock placed
// with the I/O clusters it drives, on the device one group location per DQ group of the
// smallest mode, clocked by the strobe's leveling delay chain of that DQ group.
#pragma once

#include "fitter/h/fpp_symbols_export.h"
#include "host/dev/dev_enums.h"
#include "host/mem/mem.h"

class CDB_ATOM_NODE;
class FPP_CELL;
class FPP_DESIGN;
class FPP_DEVICE;
class FPP_LOCATION;
class FTK_MODULE_MINT;

class FTK_MODULE_MINT_ADD_CMD_MGR {
public:
    MEM_CLASS_NEW_DELETE(FTK_MODULE_MINT_ADD_CMD_MGR)

    FTK_MODULE_MINT_ADD_CMD_MGR(FTK_MODULE_MINT& mint, DEV_FAMILY_ENUM family);
    FTK_MODULE_MINT_ADD_CMD_MGR(const FTK_MODULE_MINT_ADD_CMD_MGR&) = delete;
    FTK_MODULE_MINT_ADD_CMD_MGR& operator=(const FTK_MODULE_MINT_ADD_CMD_MGR&) = delete;

    void create_device(FPP_DEVICE* device);
    // Always true.
    bool create_design(FPP_DESIGN* design);
    // Into the DQ group cell of its loads, else into a new group cell numbered `number`.
    void cluster_cps_cell(FPP_CELL* cps_cell, FPP_DESIGN* design, int number);
    // Source add_cmd, no phase control, and only registers and full-rate DDIO outputs
    // as loads (or none).
    bool is_add_cmd_clock_phase_select(CDB_ATOM_NODE* atom) const;
    FPP_LOCATION* find_add_cmd_clock_phase_select_loc(FPP_LOCATION* dq_group_loc) const;
    FPP_LOCATION* get_related_add_cmd_group_loc(FPP_LOCATION* dq_group_loc) const;

    FPP_SYMBOL TYPE;
    FPP_SYMBOL m_null_symbol;
    FPP_SYMBOL LEVELING_DELAY_CHAIN_GROUP;
    FPP_SYMBOL LEVELING_DELAY_CHAIN;
    FPP_SYMBOL DQ_GROUP;
    FPP_SYMBOL ADD_CMD_GROUP;
    FPP_SYMBOL DQS_LOGIC_BLOCK;
    FPP_SYMBOL DQSLB_LMUX_PATH;
    FPP_SYMBOL CLK_PHASE_SELECT;
    FPP_SYMBOL LDC_TYPE;
    FPP_SYMBOL LDC_TYPE_DQS;
    FPP_SYMBOL CPS_TYPE;
    FPP_SYMBOL CPS_ADDR_CLK;
    FPP_SYMBOL IO_CLUSTER;
    FPP_SYMBOL IO_PAD;
    FPP_SYMBOL BONDED_IO_PAD;
    FPP_SYMBOL CLKOUT;
    FPP_SYMBOL CLKIN;
    bool m_debug;
    FTK_MODULE_MINT& m_mint;
    DEV_FAMILY_ENUM m_family;

private:
    // The value of the location's one resource of that name; null after the reports.
    FPP_SYMBOL single_resource_value(FPP_LOCATION* loc, FPP_SYMBOL name, const char* null_text) const;
    // The checks both location lookups start with.
    bool check_primitive_dq_group(FPP_LOCATION* dq_group_loc, const char* mode_text) const;
    void add_group_clock_inputs(FPP_DEVICE* device);
};
