// The LVDS module of the Mirtel family: the Dralen module without DPA channels, LVDS
// quadrants or shared routing elements, whose FIFOs also take a write clock and a
// load enable.
#pragma once

#include <utility>
#include <vector>

#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"

class FTK_MODULE_LVDS_MT : public FTK_MODULE_LVDS_DR_MT_IMPL {
public:
    MEM_CLASS_NEW_DELETE(FTK_MODULE_LVDS_MT)

    FTK_MODULE_LVDS_MT();
    ~FTK_MODULE_LVDS_MT() override;

    const std::string& name() const override;

    std::pair<FPP_SYMBOL, FPP_SYMBOL> iport_enum_to_symbol(FPP_SYMBOL atom_type, DB_INPUT_PORT_TYPE port_type,
                                                           unsigned short index) const override;
    // Top/bottom, then corner, then side PLL groups, each group shuffled; only on the
    // devices of base family code 8.
    void sort_locations(FPP_CELL* cell, std::vector<FPP_LOCATION*>& locations) override;

protected:
    void link_fifo_cell(int atom_id, CDB_ATOM_NODE* atom) override;
    void link_tx_rx_cell(int atom_id, CDB_ATOM_NODE* atom);

    FPP_SYMBOL m_iport_writeclk_symbol;
    FPP_SYMBOL m_iport_loaden_symbol;

private:
    friend struct FTK_LVDS_DR_MT_VOCABULARY;
};
