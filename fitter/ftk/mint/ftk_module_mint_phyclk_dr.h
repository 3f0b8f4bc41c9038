// The Dralen and Mirtel PHY-clock module: the PHY clock buffers between the PLL LVDS
// outputs of a PLL group and the leveling delay chains, modelled as placed cells, folded
// into one logical buffer per group, or left out of the model altogether.
#pragma once

#include <utility>
#include <vector>

#include "fitter/ftk/fpp/ftk_module.h"

class FTK_MODULE_MINT;
class CDB_ATOM_NODE;

class FTK_MODULE_MINT_PHYCLK_DR : public FTK_MODULE {
public:
    MEM_CLASS_NEW_DELETE(FTK_MODULE_MINT_PHYCLK_DR)

    static constexpr unsigned PHY_CLKBUF_CLK_WIDTH = 4;

    // The family decides the default mode; the base's family code is kept for the
    // process, so a process that compiles for several families would read a stale one.
    FTK_MODULE_MINT_PHYCLK_DR(FTK_MODULE_MINT& mint, DEV_FAMILY_ENUM family);
    ~FTK_MODULE_MINT_PHYCLK_DR() override;

    bool is_required() override;
    bool create_device() override;
    bool cleanup_device() override;
    bool create_design() override;
    bool validate_design() override;
    bool post_process_legal_placement() override;

    void get_cell_type_symbols_from_dev_element(DEV_ELEMENT_ENUM element, std::vector<FPP_SYMBOL>& symbols) override;
    std::pair<FPP_SYMBOL, FPP_SYMBOL> iport_enum_to_symbol(FPP_SYMBOL atom_type, DB_INPUT_PORT_TYPE port,
                                                           unsigned short index) const override;
    std::pair<FPP_SYMBOL, FPP_SYMBOL> oport_enum_to_symbol(FPP_SYMBOL atom_type, DB_OUTPUT_PORT_TYPE port,
                                                           unsigned short index) const override;

    // Moves the loads of each clock output to the PLL LVDS output behind the matching
    // clock input, then deletes the buffer.
    void delete_phy_clkbuf_atom(CDB_ATOM_NODE* phy_clkbuf_atom);

    // The logical mode's fold of each PLL group's two buffers into the first.
    void fold_logical_phy_clkbufs();
    // Every buffer location lies in a PLL group and has its clock port nodes.
    void check_phy_clkbuf_locations();

    bool do_not_model_phyclk() const { return m_do_not_model_phyclk; }
    bool use_logical_phyclk() const { return m_use_logical_phyclk; }

    FPP_SYMBOL TYPE;
    FPP_SYMBOL FFPLL_GROUP;
    FPP_SYMBOL PLL_LVDS_OUTPUT;
    FPP_SYMBOL PHY_CLKBUF;
    FPP_SYMBOL LEVELING_DELAY_CHAIN;
    FPP_SYMBOL IPORT_LEVELING_DELAY_CLKIN;
    FPP_SYMBOL OPORT_LVDSCLK;
    FPP_SYMBOL OPORT_LOADEN;
    FPP_SYMBOL m_phy_clkbuf_in_symbols[PHY_CLKBUF_CLK_WIDTH];
    FPP_SYMBOL m_phy_clkbuf_out_symbols[PHY_CLKBUF_CLK_WIDTH];

private:
    void link_pll_lvds_output_ports();
    void check_phy_clkbuf_routing();
    // The chain's clock link from the PLL LVDS output or buffer that drives it.
    void link_ldc_clock(CDB_ATOM_NODE* ldc_atom);
    void create_phy_clkbuf_cell(CDB_ATOM_NODE* atom);

    FTK_MODULE_MINT& m_mint;
    FPP_SYMBOL m_null_symbol;
    bool m_is_required;
    bool m_is_required_known;
    bool m_debug;
    bool m_do_not_model_phyclk;
    bool m_use_logical_phyclk;
};
