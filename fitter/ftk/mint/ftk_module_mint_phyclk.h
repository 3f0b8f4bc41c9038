// The Torvik PHY-clock module: the PHY clock buffers through which a PLL output counter
// clocks the leveling delay chains and, at half rate, the I/O clusters of memory
// interfaces, with the buffers' two clock multiplexer settings after placement.
#pragma once

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/io/ftk_io_bank_util.h"
#include "host/cdb/cdb_clock_enums.h"
#include "host/fpp/fpp_order.h"

class FTK_MODULE_MINT;

class FTK_MODULE_MINT_PHYCLK : public FTK_MODULE {
public:
    MEM_CLASS_NEW_DELETE(FTK_MODULE_MINT_PHYCLK)

    enum PHY_CLKBUF_MUX_TYPE : int {
        PHY_CLKBUF_MUX_LVL_1 = 0,
        PHY_CLKBUF_MUX_LVL_2 = 1,
    };

    using FTK_LOCATION_SET =
        std::set<FPP_LOCATION*, FPP_LESS_PTR_BY_ID<FPP_LOCATION>, MEM_STL_ALLOCATOR<FPP_LOCATION*>>;

    explicit FTK_MODULE_MINT_PHYCLK(FTK_MODULE_MINT& mint);
    ~FTK_MODULE_MINT_PHYCLK() override;

    bool is_required() override;
    // Whether the settings build the network whatever the netlist holds.
    static bool is_forced();
    // False, with error 181055 posted, when the settings build the network but the
    // memory-interface module, whose chain locations the network drives, is not required.
    bool check_forced_network_has_chains();
    // Always true; a broken device is an internal error.
    bool create_device() override;
    bool cleanup_device() override;
    // False when a buffer drives loads it cannot reach; the other buffers are still built.
    bool create_design() override;
    bool validate_design() override;
    bool post_process_legal_placement() override;

    void get_cell_type_symbols_from_dev_element(DEV_ELEMENT_ENUM element, std::vector<FPP_SYMBOL>& symbols) override;
    FPP_SYMBOL get_atom_symbol(CDB_ATOM_NODE* atom) const override;
    std::pair<FPP_SYMBOL, FPP_SYMBOL> iport_enum_to_symbol(FPP_SYMBOL atom_type, DB_INPUT_PORT_TYPE port,
                                                           unsigned short index) const override;
    std::pair<FPP_SYMBOL, FPP_SYMBOL> oport_enum_to_symbol(FPP_SYMBOL atom_type, DB_OUTPUT_PORT_TYPE port,
                                                           unsigned short index) const override;

    FPP_SYMBOL get_phyclk_out_symbol(unsigned index) const;
    bool is_torvik_w8_part() const;
    void create_half_rate_phyclk_routing();

    void configure_phyclk_muxes(FTK_IO_BANK_UTIL& io_bank_util, FPP_CELL* phy_clkbuf_cell);
    void resolve_phyclk_mux_conflicts();
    void set_mux_value(FPP_CELL* phy_clkbuf_cell, PHY_CLKBUF_MUX_TYPE mux, CDB_ATOM_PHY_CLOCK_MUXSEL_ENUM value);
    CDB_ATOM_PHY_CLOCK_MUXSEL_ENUM get_mux_value(FPP_CELL* phy_clkbuf_cell, PHY_CLKBUF_MUX_TYPE mux) const;
    // Appends the far end of every link the buffer drives, once per link.
    void get_cells_driven_by_phy_clkbuf(FPP_CELL* phy_clkbuf_cell, std::vector<FPP_CELL*>& cells) const;

    const FTK_LOCATION_SET& quadrant_phyclk_locs(FTK_QUADRANT_TYPE quadrant) const {
        return m_quadrant_phyclk_locs[quadrant];
    }

    FPP_SYMBOL DQSLB_DYNAMIC_OCT_CONTROL_PATH;
    FPP_SYMBOL DQSLB_POSTAMBLE_PATH;
    FPP_SYMBOL FFPLL_GROUP;
    FPP_SYMBOL PLL_OUTPUT_COUNTER;
    FPP_SYMBOL PHY_CLKBUF;
    FPP_SYMBOL CLKENA;
    FPP_SYMBOL LEVELING_DELAY_CHAIN;
    FPP_SYMBOL IO_CLUSTER;
    FPP_SYMBOL IO_BANK;
    FPP_SYMBOL IPORT_LEVELING_DELAY_CLKIN;
    FPP_SYMBOL IPORT_PHYCLK_IN_CLK;
    FPP_SYMBOL IPORT_HR_PHYCLK_IN_CLK;
    FPP_SYMBOL OPORT_PHYCLK_OUT_CLK_0;
    FPP_SYMBOL OPORT_PHYCLK_OUT_CLK_1;
    FPP_SYMBOL OPORT_PHYCLK_OUT_CLK_2;
    FPP_SYMBOL OPORT_PHYCLK_OUT_CLK_3;
    FPP_SYMBOL OPORT_DIVCLK;
    FPP_SYMBOL CENTER_PHYCLK;
    FPP_SYMBOL NORTH_WEST_PHYCLK;
    FPP_SYMBOL NORTH_EAST_PHYCLK;
    FPP_SYMBOL SOUTH_WEST_PHYCLK;
    FPP_SYMBOL SOUTH_EAST_PHYCLK;
    FPP_SYMBOL PHYCLK_LOW_SKEW_COUNTER;

    // The region resource of a buffer location against the centre box; true for the centre.
    bool add_region_resource(FPP_LOCATION* loc, int lo_x, int hi_x, int lo_y, int hi_y);

private:
    void add_low_skew_counter_resources(FPP_LOCATION* loc, bool is_center);
    // Links from the counters clocking the buffer, which joins their group.
    void link_clock_sources(CDB_ATOM_NODE* atom, FPP_CELL* cell);
    // Links to the loads; the atom ids of loads it cannot reach go to `illegal`.
    void link_destinations(CDB_ATOM_NODE* atom, FPP_CELL* cell,
                           std::set<unsigned, std::less<unsigned>, MEM_STL_ALLOCATOR<unsigned>>& illegal);

    FTK_MODULE_MINT& m_mint;
    bool m_is_required;
    bool m_is_required_known;
    std::vector<FPP_SYMBOL> m_phyclk_out_symbols;
    std::map<unsigned, FPP_RR_NODE*, std::less<unsigned>, MEM_STL_ALLOCATOR<std::pair<const unsigned, FPP_RR_NODE*>>>
        m_bank_to_hr_rr_node;
    FTK_LOCATION_SET m_quadrant_phyclk_locs[FTK_MAX_QUADRANT_TYPE];
    FPP_SYMBOL m_quadrant_phyclk_symbols[FTK_MAX_QUADRANT_TYPE];
};
