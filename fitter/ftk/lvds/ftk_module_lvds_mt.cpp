/*
 * Defines the Mirtel LVDS module by handing a constant family description to the shared
 * Dralen/Mirtel implementation, which reads its names, dump state and flags. The dump and hop
 * setting objects live at namespace scope, so every instance shares them through the pointers in
 * that description. The constructor interns the vocabulary symbols and then creates the random
 * generator. iport_enum_to_symbol turns two FIFO input port types into this module's own symbols
 * and passes every other port type on to the base class.
 */
#include "fitter/ftk/lvds/ftk_module_lvds_mt.h"

#include "host/cdb/cdb_port_types.h"

namespace {

// File-local state shared by every instance; the family description only points to these objects.
FTK_LVDS_DUMP_STATE s_mt_design_dumps;
FTK_LVDS_DUMP_STATE s_mt_post_process_dumps;
FTK_LVDS_INT_SETTING_STATE s_mt_pll_lvds_output_hops;

// Passed by reference to the base constructor, so it must outlive every module; it has
// namespace-scope lifetime.
const FTK_LVDS_DR_MT_FAMILY s_mt_family = {
    "FTK_MODULE_LVDS_MT",
    "FTK_MODULE_LVDS_MT ::",
    "FTK_MODULE_LVDS_MT::create_device",
    "FTK_MODULE_LVDS_MT::create_design",
    "FTK_MODULE_LVDS_MT::pre_placement_legality_checks",
    "FTK_MODULE_LVDS_MT::post_process_legal_placement",
    &s_mt_design_dumps,
    &s_mt_post_process_dumps,
    false,
    &s_mt_pll_lvds_output_hops,
    12,
    {DEV_ELEMENT_IR_FIFO_USERDES, {DB_IPORT_FIFO_WRITECLK}, 1},
    {DEV_ELEMENT_IR_FIFO_USERDES, {DB_IPORT_FIFO_LOADEN}, 1},
    "FTK_MODULE_LVDS_MT::create_leaf_cells_from_netlist",
    "io_cluster_cell!=NULL  \"FPP cell is not a child of IO_CLUSTER.\"",
    "io_cluster_cell!=NULL  \"FPP cell is not a child of IO_CLUSTER.\"",
    false,
    false,
    true,
    false,
};

}  // namespace

// The base class is built from s_mt_family first. Interning runs before create_rand, so the
// symbols the vocabulary sets are in place by the time the constructor ends.
FTK_MODULE_LVDS_MT::FTK_MODULE_LVDS_MT() : FTK_MODULE_LVDS_DR_MT_IMPL(s_mt_family) {
    FTK_LVDS_DR_MT_VOCABULARY::intern(this);
    create_rand();
}

FTK_MODULE_LVDS_MT::~FTK_MODULE_LVDS_MT() = default;

const std::string& FTK_MODULE_LVDS_MT::name() const {
    // A function-local static, created on first call and returned by reference, so callers may
    // keep the reference.
    static const std::string s_name("FTK_MODULE_LVDS_MT");
    return s_name;
}

std::pair<FPP_SYMBOL, FPP_SYMBOL> FTK_MODULE_LVDS_MT::iport_enum_to_symbol(FPP_SYMBOL atom_type,
                                                                             DB_INPUT_PORT_TYPE port_type,
                                                                             unsigned short index) const {
    // A port type id paired with a pointer to a symbol member; this lets one static table serve
    // every instance while the symbol values are read from this object.
    struct MT_IPORT_ROW {
        int port_type;
        FPP_SYMBOL FTK_MODULE_LVDS_MT::* port;
    };
    static const MT_IPORT_ROW s_rows[] = {
        {4869, &FTK_MODULE_LVDS_MT::m_iport_loaden_symbol},
        {4875, &FTK_MODULE_LVDS_MT::m_iport_writeclk_symbol},
    };
    // The first row whose port type matches wins; its pair uses the IR_FIFO_USERDES symbol, the
    // check text and this instance's port symbol, and index is not used.
    for (const MT_IPORT_ROW& row : s_rows)
        if (row.port_type == port_type)
            return port_row_pair(atom_type, m_ir_fifo_userdes_symbol, "atom_type == IR_FIFO_USERDES", this->*row.port);
    // Every port type outside the two rows keeps the base class mapping.
    return FTK_MODULE_LVDS_DR_MT_IMPL::iport_enum_to_symbol(atom_type, port_type, index);
}
