// Netlist adjustments before fitting. Besides recording its run, it gives every logic
// cell of the netlist its configuration record: one record per combinational cell,
// holding the cell and the LAB registers whose data input it drives, and one record
// for each LAB register left over. Cells that have a record already keep it.
#pragma once

#include "host/fsac/fsac_op.h"

class FSAC_PRE_FIT_NETLIST_ADJUST_OP : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_PRE_FIT_NETLIST_ADJUST_OP)
    explicit FSAC_PRE_FIT_NETLIST_ADJUST_OP(FITCC_ENV* env)
        : FSAC_OP(env, "FSAC_PRE_FIT_NETLIST_ADJUST_OP") {}
    bool work();

    // The number of records the last `work` created.
    unsigned get_num_created_configs() const { return m_num_created_configs; }

private:
    bool create_logic_block_configs();

    unsigned m_num_created_configs = 0;
};
