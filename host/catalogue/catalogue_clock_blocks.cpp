#include "host/catalogue/catalogue_clock_blocks.h"

#include "host/cdb/cdb_port_types.h"

namespace {

constexpr auto OUT = DYGR_BLK_PORT_INFO::TYPE_OUTPUT;
constexpr auto IN = DYGR_BLK_PORT_INFO::TYPE_INPUT;
constexpr DEV_ELEMENT_ENUM NOT_ROUTED = DEV_ELEMENT_INVALID;

// The low-cost family's output counters take the VCO phases of one PLL only.
struct CATALOGUE_CLOCK_FAMILY {
    DEV_FAMILY_ENUM family;
    bool counter_has_second_vco_input;
};

constexpr CATALOGUE_CLOCK_FAMILY s_clock_families[] = {
    {DEV_FAMILY_TORVIK, true},
    {DEV_FAMILY_DRALEN, true},
    {DEV_FAMILY_MIRTEL, false},
};

bool counter_has_second_vco_input(DEV_FAMILY_ENUM family) {
    for (const CATALOGUE_CLOCK_FAMILY& row : s_clock_families) {
        if (row.family == family) return row.counter_has_second_vco_input;
    }
    return false;
}

}  // namespace

DEV_VECTOR<CATALOGUE_CLOCK_BLOCK> catalogue_clock_blocks(DEV_FAMILY_ENUM family) {
    DEV_VECTOR<CATALOGUE_PORT> counter_ports = {{IN, DB_IPORT_VCOPH0, NOT_ROUTED, 0, 8, true, "vco0ph"}};
    if (counter_has_second_vco_input(family)) {
        counter_ports.push_back({IN, DB_IPORT_VCOPH1, NOT_ROUTED, 0, 8, true, "vco1ph"});
    }
    counter_ports.push_back({OUT, DB_OPORT_DIVCLK, DEV_ELEMENT_PLL_CLK_OUT, 0, 1, true, "divclk"});

    return {
        {DEV_ELEMENT_CLOCK_DRIVER, DEV_PHYS_IMPL_DEFAULT, {}},
        {DEV_ELEMENT_CLKENA,
         DEV_PHYS_IMPL_CLKENA_GCLK,
         {{IN, DB_IPORT_IN_CLK, DEV_ELEMENT_CLKENA_IN, 0, CATALOGUE_CLKENA_CLOCK_INPUTS, true, "inclk"},
          {IN, DB_IPORT_ENA, NOT_ROUTED, 0, 1, true, "ena"},
          {OUT, DB_OPORT_CLOCK_OUT, DEV_ELEMENT_CLKENA_OUT, 0, 1, true, "outclk"}}},
        {DEV_ELEMENT_CLKSELECT,
         DEV_PHYS_IMPL_DEFAULT,
         {{IN, DB_IPORT_IN_CLK, NOT_ROUTED, 0, 4, true, "inclk"},
          {IN, DB_IPORT_CLKSELECT, NOT_ROUTED, 0, 2, true, "clkselect"},
          {OUT, DB_OPORT_CLOCK_OUT, NOT_ROUTED, 0, 1, true, "outclk"}}},
        {DEV_ELEMENT_CLKBURST,
         DEV_PHYS_IMPL_DEFAULT,
         {{IN, DB_IPORT_IN_CLK, NOT_ROUTED, 0, 1, true, "inclk"},
          {IN, DB_IPORT_ENA, NOT_ROUTED, 0, 1, true, "ena"},
          {OUT, DB_OPORT_CLOCK_OUT, NOT_ROUTED, 0, 1, true, "outclk"}}},
        {DEV_ELEMENT_F_PLL_GROUP, DEV_PHYS_IMPL_DEFAULT, {}},
        {DEV_ELEMENT_FFPLL_GROUP, DEV_PHYS_IMPL_DEFAULT, {}},
        {DEV_ELEMENT_PLL_REFCLK_SELECT,
         DEV_PHYS_IMPL_DEFAULT,
         {{IN, DB_IPORT_CLKIN, NOT_ROUTED, 0, 4, true, "clkin"},
          {IN, DB_IPORT_ADJPLLIN, NOT_ROUTED, 0, 1, true, "adjpllin"},
          {IN, DB_IPORT_CASCADEIN, NOT_ROUTED, 0, 1, true, "cascadein"},
          {IN, DB_IPORT_CORECLKIN, NOT_ROUTED, 0, 1, true, "coreclkin"},
          {IN, DB_IPORT_IQTXRXCLK, NOT_ROUTED, 0, 2, true, "iqtxrxclk"},
          {IN, DB_IPORT_REFIQCLK, NOT_ROUTED, 0, 2, true, "refiqclk"},
          {OUT, DB_OPORT_CLKOUT, NOT_ROUTED, 0, 1, true, "clkout"}}},
        {DEV_ELEMENT_FRACTIONAL_PLL,
         DEV_PHYS_IMPL_DEFAULT,
         {{IN, DB_IPORT_REFCLK, DEV_ELEMENT_PLL_REFCLK_IN, 0, 1, true, "refclkin"},
          {IN, DB_IPORT_COREFBCLK, DEV_ELEMENT_PLL_FB_IN, 0, 1, true, "fbclkin"},
          {OUT, DB_OPORT_VCOPH, NOT_ROUTED, 0, 8, true, "vcoph"},
          {OUT, DB_OPORT_FBCLK, NOT_ROUTED, 0, 1, true, "fbclk"}}},
        {DEV_ELEMENT_PLL_RECONFIG,
         DEV_PHYS_IMPL_DEFAULT,
         {{IN, DB_IPORT_CLK, NOT_ROUTED, 0, 1, true, "clk"},
          {IN, DB_IPORT_DATAIN, NOT_ROUTED, 0, 8, true, "datain"},
          {OUT, DB_OPORT_DATAOUT, NOT_ROUTED, 0, 8, true, "dataout"}}},
        {DEV_ELEMENT_PLL_OUTPUT_COUNTER, DEV_PHYS_IMPL_DEFAULT, counter_ports},
        {DEV_ELEMENT_PLL_EXTCLK_OUTPUT,
         DEV_PHYS_IMPL_DEFAULT,
         {{IN, DB_IPORT_CNTCLKIN, NOT_ROUTED, 0, 2, true, "cntclkin"},
          {IN, DB_IPORT_ENA, NOT_ROUTED, 0, 1, true, "ena"},
          {OUT, DB_OPORT_EXTCLK, NOT_ROUTED, 0, 1, true, "extclk"}}},
        {DEV_ELEMENT_PLL_LVDS_OUTPUT,
         DEV_PHYS_IMPL_DEFAULT,
         {{IN, DB_IPORT_CLK, NOT_ROUTED, 0, 1, true, "clk"},
          {OUT, DB_OPORT_LVDSCLK, NOT_ROUTED, 0, 1, true, "lvdsclk"},
          {OUT, DB_OPORT_LOADEN, NOT_ROUTED, 0, 1, true, "loaden"}}},
        {DEV_ELEMENT_PLL_DPA_OUTPUT,
         DEV_PHYS_IMPL_DEFAULT,
         {{IN, DB_IPORT_DPA_VCOPH, NOT_ROUTED, 0, 8, true, "vcoph"},
          {OUT, DB_OPORT_CLKOUT, NOT_ROUTED, 0, 8, true, "dpaclk"}}},
        {DEV_ELEMENT_PLL_DLL_OUTPUT,
         DEV_PHYS_IMPL_DEFAULT,
         {{IN, DB_IPORT_CNTCLKIN, NOT_ROUTED, 0, 1, true, "cntclkin"},
          {IN, DB_IPORT_CLKIN, NOT_ROUTED, 0, 1, true, "clkin"},
          {OUT, DB_OPORT_CLKOUT, NOT_ROUTED, 0, 1, true, "clkout"}}},
    };
}
