#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/catalogue/catalogue_clock_blocks.h"
#include "tests/support/ftk_test_clock_device.h"

namespace {

constexpr auto IN = DYGR_BLK_PORT_INFO::TYPE_INPUT;
constexpr auto OUT = DYGR_BLK_PORT_INFO::TYPE_OUTPUT;

// The device adds an I/O register whose clock reaches the clock network, and gives
// the fractional PLL a reference-clock selector input of its own.
FTK_TEST_CLOCK_DEVICE translation_device() {
    FTK_TEST_CLOCK_DEVICE device;
    device.ports[DEV_ELEMENT_FF] = {{IN, DB_IPORT_CLK, DEV_ELEMENT_INVALID, 0, 1, true, "clk"},
                                    {IN, DB_IPORT_ACLR, DEV_ELEMENT_INVALID, 0, 1, true, "aclr"},
                                    {IN, DB_IPORT_SCLR, DEV_ELEMENT_INVALID, 0, 1, true, "sclr"},
                                    {IN, DB_IPORT_DATAIN, DEV_ELEMENT_INVALID, 0, 1, true, "d"}};
    for (const CATALOGUE_CLOCK_BLOCK& block : catalogue_clock_blocks(device.family)) {
        if (block.element != DEV_ELEMENT_FRACTIONAL_PLL) continue;
        device.ports[block.element] = block.ports;
        device.ports[block.element].push_back({IN, DB_IPORT_CLKIN, DEV_ELEMENT_INVALID, 0, 1, true, "clkin"});
    }
    return device;
}

struct TRANSLATION_FIXTURE {
    TRANSLATION_FIXTURE() : f(translation_device()), m(f.create()) {
        m->m_preinitialized_location_types.insert(m->FF);
        m->initialize_iport_symbols(m->m_preinitialized_location_types);
    }
    FTK_TEST_CLOCK_MODULE_FIXTURE f;
    FTK_MODULE_CLOCKS* m;
};

std::string text(const std::pair<FPP_SYMBOL, FPP_SYMBOL>& pair) { return pair.first.name() + " " + pair.second.name(); }

}  // namespace

TEST(FtkModuleClocksTranslation, InputPorts) {
    TRANSLATION_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    struct CASE {
        FPP_SYMBOL type;
        int port;
        unsigned short index;
        const char* expected;
    };
    const CASE cases[] = {
        {m->ROWCLK_REGION, DB_IPORT_DATAA, 5, "ROWCLK_REGION IPORT_ROWCLK"},
        // The load port becomes the clear, which is summarized into the cluster's clock.
        {m->FF, DB_IPORT_ALOAD, 0, "IO_CLUSTER IPORT_IOCLK"},
        {m->FF, DB_IPORT_CLK, 0, "IO_CLUSTER IPORT_IOCLK"},
        {m->FF, DB_IPORT_SLOAD, 0, "FF FF.IPORT_SCLR"},
        {m->PLL_OUTPUT_COUNTER, DB_IPORT_VCOPH1, 3, "PLL_OUTPUT_COUNTER PLL_OUTPUT_COUNTER.IPORT_VCOPH0"},
        {m->PLL_REFCLK_SELECT, DB_IPORT_CLKIN, 2, "F_PLL_GROUP PLL_REFCLK_SELECT.IPORT_CLKIN[2]"},
        {m->FRACTIONAL_PLL, DB_IPORT_CLKIN, 0, "FFPLL_GROUP FRACTIONAL_PLL.IPORT_CLKIN"},
        {m->FRACTIONAL_PLL, DB_IPORT_COREFBCLK, 0, "FRACTIONAL_PLL FRACTIONAL_PLL.IPORT_COREFBCLK"},
        {m->CLKENA, DB_IPORT_IN_CLK, 1, "CLKMUX_GROUP CLKENA.IPORT_IN_CLK[1]"},
        {m->CLKSELECT, DB_IPORT_CLKSELECT, 1, "CLKMUX_GROUP CLKSELECT.IPORT_CLKSELECT[1]"},
        {m->PLL_DLL_OUTPUT, DB_IPORT_CLKIN, 0, "PLL_DLL_OUTPUT PLL_DLL_OUTPUT.IPORT_CLKIN"},
        {m->PLL_DLL_OUTPUT, DB_IPORT_CNTCLKIN, 0, "PLL_DLL_OUTPUT PLL_DLL_OUTPUT.IPORT_CNTCLKIN"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(text(m->iport_enum_to_symbol(c.type, static_cast<DB_INPUT_PORT_TYPE>(c.port), c.index)),
                  c.expected);
    }

    struct ERROR_CASE {
        FPP_SYMBOL type;
        DB_INPUT_PORT_TYPE port;
        unsigned short index;
        const char* condition;
    };
    const ERROR_CASE errors[] = {
        {m->IO_PAD, DB_IPORT_PAD_IN, 0, "CLOCKS: Atom type IO_PAD is not a CLKMUX or PLL type"},
        {m->CLKENA, DB_IPORT_DATAA, 0, "CLOCKS: Unknown iport type IPORT_DATAA for atom type CLKENA"},
        {m->CLKENA, DB_IPORT_IN_CLK, 3, "index < bus_symbols.size()"},
    };
    for (const ERROR_CASE& c : errors) {
        SCOPED_TRACE(c.condition);
        FTK_EXPECT_INTERNAL_ERROR(m->iport_enum_to_symbol(c.type, c.port, c.index), c.condition);
    }
    FTK_EXPECT_INTERNAL_ERROR(m->iport_max_width(m->CLK_REGION, DB_IPORT_CLK), "CLOCKS: Unknown atom type CLK_REGION");
}

TEST(FtkModuleClocksTranslation, OutputPorts) {
    TRANSLATION_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    struct CASE {
        FPP_SYMBOL type;
        DB_OUTPUT_PORT_TYPE port;
        const char* expected;
    };
    const CASE cases[] = {
        {m->CLKENA, DB_OPORT_CLOCK_OUT, "CLKMUX_GROUP CLKENA_OPORT_OUTCLK"},
        {m->IO_INPUT_BUFFER, DB_OPORT_BUFFER_OUT, "IO_CLUSTER OPORT_BUFFEROUT"},
        {m->PLL_OUTPUT_COUNTER, DB_OPORT_DIVCLK, "PLL_OUTPUT_COUNTER OPORT_DIVCLK"},
        {m->FRACTIONAL_PLL, DB_OPORT_FBCLK, "FRACTIONAL_PLL OPORT_MCNTOUT"},
        {m->FRACTIONAL_PLL, DB_OPORT_VCOPH, "F_PLL_GROUP OPORT_VCOPH"},
        {m->PLL_EXTCLK_OUTPUT, DB_OPORT_EXTCLK, "PLL_EXTCLK_OUTPUT OPORT_EXTCLK"},
        {m->HSSI_REFCLK_DIVIDER, DB_OPORT_REFCLKOUT, "HSSI_REFCLK_CLUSTER OPORT_REFCLKOUT"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(text(m->oport_enum_to_symbol(c.type, c.port, 0)), c.expected);
    }
    FTK_EXPECT_INTERNAL_ERROR(m->oport_enum_to_symbol(m->CLKSELECT, DB_OPORT_CLOCK_OUT, 0), "atom_type == CLKENA");
    FTK_EXPECT_INTERNAL_ERROR(m->oport_enum_to_symbol(m->CLKENA, DB_OPORT_CLOCK_OUT, 1), "index == 0");
    FTK_EXPECT_INTERNAL_ERROR(m->oport_enum_to_symbol(m->CLKENA, DB_OPORT_COMBOUT, 0),
                              "CLOCKS: Unknown oport type OPORT_COMBOUT");
}

// Until the device stage has found the location types of other modules, no input port
// translates but a row clock's.
TEST(FtkModuleClocksTranslation, InputPortsNeedTheDeviceStage) {
    FTK_TEST_CLOCK_MODULE_FIXTURE f;
    FTK_MODULE_CLOCKS* m = f.create();
    EXPECT_EQ(text(m->iport_enum_to_symbol(m->ROWCLK_REGION, DB_IPORT_CLK, 0)), "ROWCLK_REGION IPORT_ROWCLK");
    FTK_EXPECT_INTERNAL_ERROR(m->iport_enum_to_symbol(m->CLKENA, DB_IPORT_IN_CLK, 0),
                              "!this->m_preinitialized_location_types.empty()");
}

// Allowed, an unknown output port is a debug line, and then the empty result fails.
TEST(FtkModuleClocksTranslation, UnsupportedOutputPortAllowedStillFails) {
    FTK_TEST_CLOCK_MODULE_FIXTURE f;
    f.compile.set_on("ftk_allow_unsupported_oport_types");
    FTK_MODULE_CLOCKS* m = f.create();
    FTK_EXPECT_INTERNAL_ERROR(m->oport_enum_to_symbol(m->CLKENA, DB_OPORT_COMBOUT, 0), "result.first != FPP_NULL");
    EXPECT_TRUE(f.compile.capture().has_debug_line_containing("CLOCKS: Unknown oport type OPORT_COMBOUT"));
}

TEST(FtkModuleClocksTranslation, SummarizedPorts) {
    TRANSLATION_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    struct CASE {
        FPP_SYMBOL type;
        int port;
        bool summarized;
        int modelled;
    };
    const CASE cases[] = {
        {m->CLKSELECT, DB_IPORT_IN_CLK, false, DB_IPORT_IN_CLK},
        {m->PLL_EXTCLK_OUTPUT, DB_IPORT_CNTCLKIN, true, DB_IPORT_CNTCLKIN},
        {m->PLL_DLL_OUTPUT, DB_IPORT_CNTCLKIN, true, DB_IPORT_CNTCLKIN},
        {m->PLL_OUTPUT_COUNTER, DB_IPORT_VCOPH1, true, DB_IPORT_VCOPH0},
        {m->PLL_DPA_OUTPUT, DB_IPORT_DPA_VCOPH, false, DB_MAX_INPUT_PORT_TYPE},
        {m->DUTY_CYCLE_ADJUSTMENT, DB_IPORT_DELAYCTRLIN, false, DB_MAX_INPUT_PORT_TYPE},
        {m->DUTY_CYCLE_ADJUSTMENT, DB_IPORT_PHASE_CLKIN, true, DB_MAX_INPUT_PORT_TYPE},
        {m->DDIO_OUT, 579, true, DB_MAX_INPUT_PORT_TYPE},
        {m->FF, DB_IPORT_SLOAD, false, DB_MAX_INPUT_PORT_TYPE},
        {m->FF, DB_IPORT_ACLR, true, DB_MAX_INPUT_PORT_TYPE},
        {m->FF, DB_IPORT_SCLR, false, DB_IPORT_SCLR},
        {m->IR_FIFO_USERDES, 4875, true, DB_MAX_INPUT_PORT_TYPE},
        {m->CLKENA, DB_IPORT_IN_CLK, false, DB_IPORT_IN_CLK},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.type.name() + " " + std::to_string(c.port));
        DB_INPUT_PORT_TYPE modelled = DB_MAX_INPUT_PORT_TYPE;
        EXPECT_EQ(m->is_summarized_iport(c.type, static_cast<DB_INPUT_PORT_TYPE>(c.port), &modelled), c.summarized);
        EXPECT_EQ(modelled, c.modelled);
    }
}

TEST(FtkModuleClocksTranslation, IoRegisterPortMapping) {
    TRANSLATION_FIXTURE t;
    struct CASE {
        const char* type;
        int port;
        bool used;
        int mapped;
    };
    const CASE cases[] = {
        {"FF", DB_IPORT_CLK, true, DB_IPORT_CLK},   {"FF", DB_IPORT_ENA, true, DB_IPORT_ENA},
        {"FF", 20, true, DB_IPORT_DATAIN},          {"FF", 547, true, DB_IPORT_DATAIN},
        {"FF", 70, true, DB_IPORT_ACLR},            {"FF", 71, true, DB_IPORT_SCLR},
        {"FF", DB_IPORT_ACLR, false, DB_IPORT_ACLR}, {"CLKENA", DB_IPORT_DATAA, true, DB_IPORT_DATAA},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.port));
        DB_INPUT_PORT_TYPE port = static_cast<DB_INPUT_PORT_TYPE>(c.port);
        unsigned short index = 3;
        EXPECT_EQ(ftk_clocks_get_mapped_iport(FPP_SYMBOL::lookup(c.type), &port, &index), c.used);
        EXPECT_EQ(port, c.mapped);
        EXPECT_EQ(index, 3);
    }
}

TEST(FtkModuleClocksTranslation, ReferenceClockSourceSettings) {
    EXPECT_EQ(ftk_clocks_get_pll_refclk_select_clkin_src_enum(DB_IPORT_CLKIN, 3), CDB_PLL_CLKIN_0_SRC_CLK_3);
    EXPECT_EQ(ftk_clocks_get_pll_refclk_select_clkin_src_enum(DB_IPORT_IQTXRXCLK, 1), CDB_PLL_CLKIN_0_SRC_IQTXRXCLK_1);
    EXPECT_EQ(ftk_clocks_get_pll_refclk_select_clkin_src_enum(DB_IPORT_CLKIN, 4), -1);
    EXPECT_EQ(ftk_clocks_get_pll_refclk_select_clkin_src_enum(DB_IPORT_COREFBCLK, 0), -1);
    // The settings that tie the input off do not make "no port" a clock input.
    EXPECT_EQ(ftk_clocks_get_pll_refclk_select_clkin_src_enum(DB_MAX_INPUT_PORT_TYPE, 0), -1);
    const auto portless = ftk_clocks_get_pll_refclk_select_clkin_src_iport_and_index(CDB_PLL_CLKIN_0_SRC_VSS);
    EXPECT_EQ(portless.first, DB_MAX_INPUT_PORT_TYPE);
    const auto cascade = ftk_clocks_get_pll_refclk_select_clkin_src_iport_and_index(CDB_PLL_CLKIN_0_SRC_CASCADE_CLK);
    EXPECT_EQ(cascade, std::make_pair(DB_IPORT_CASCADEIN, static_cast<unsigned short>(0)));
}

TEST(FtkModuleClocksTranslation, BlockPortClassificationWarnsOfInconsistentBuses) {
    TRANSLATION_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    FTK_TEST_CAPTURE& capture = t.f.compile.capture();

    const DYGR_BLK_PORT_INFO one_bit(IN, DB_IPORT_ENA, DEV_ELEMENT_CLKENA_IN, 0, 1, DEV_ROUTE_TYPE_DEDICATED, "ena", true);
    capture.clear_debug_lines();
    EXPECT_FALSE(m->is_input_blk_port_info(one_bit));
    EXPECT_TRUE(capture.debug_texts("FTK").empty());

    DYGR_BLK_PORT_INFO normal(IN, DB_IPORT_IN_CLK, DEV_ELEMENT_CLKENA_IN, 0, 3, DEV_ROUTE_TYPE_NORMAL, "inclk", true);
    normal.set_route_type(2, DEV_ROUTE_TYPE_DEDICATED);
    EXPECT_TRUE(m->is_input_blk_port_info(normal));
    DYGR_BLK_PORT_INFO dedicated(IN, DB_IPORT_IN_CLK, DEV_ELEMENT_CLKENA_IN, 0, 2, DEV_ROUTE_TYPE_DEDICATED, "inclk",
                                 true);
    dedicated.set_route_type(1, DEV_ROUTE_TYPE_NORMAL);
    EXPECT_FALSE(m->is_input_blk_port_info(dedicated));
    DYGR_BLK_PORT_INFO out(OUT, DB_OPORT_CLOCK_OUT, DEV_ELEMENT_CLKENA_OUT, 0, 2, DEV_ROUTE_TYPE_NORMAL, "o", true);
    out.set_route_type(1, DEV_ROUTE_TYPE_DEDICATED);
    EXPECT_TRUE(m->is_output_blk_port_info(out));
    EXPECT_EQ(capture.debug_texts("FTK"),
              (std::vector<std::string>{
                  "WARNING: Inconsistent bus connectivity between IPORT_IN_CLK[2] and IPORT_IN_CLK[0] (expected NORMAL, "
                  "got non-NORMAL 2)",
                  "WARNING: Inconsistent bus connectivity between IPORT_IN_CLK[1] and IPORT_IN_CLK[0] (expected 2, got "
                  "NORMAL)",
                  "WARNING: Inconsistent bus connectivity between CLKENA_OUT[1] and CLKENA_OUT[0] (DEDICATED != "
                  "NORMAL)"}));

    // Ports that are not routed atom ports of the right direction are neither.
    const DYGR_BLK_PORT_INFO unrouted(IN, DB_IPORT_ENA, DEV_ELEMENT_INVALID, 0, 1, DEV_ROUTE_TYPE_NORMAL, "ena", true);
    const DYGR_BLK_PORT_INFO internal(IN, DB_IPORT_ENA, DEV_ELEMENT_CLKENA_IN, 0, 1, DEV_ROUTE_TYPE_NORMAL, "x", false);
    EXPECT_FALSE(m->is_input_blk_port_info(unrouted));
    EXPECT_FALSE(m->is_input_blk_port_info(internal));
    EXPECT_FALSE(m->is_output_blk_port_info(normal));
    EXPECT_FALSE(m->is_input_blk_port_info(out));
}

TEST(FtkModuleClocksTranslation, ElementKindsOfGids) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN);
    FSAC_IO_MANAGER::create_manager(compile.setup());
    {
        std::unique_ptr<FTK_MODULE_IO> io(ftk_create_io_module());
        std::unique_ptr<FTK_MODULE_CLOCKS> m(ftk_create_clocks_module());
        const DYGR_PLACE_INFO* place_info = compile.device()->get_die_info()->get_dygr_die_info()->get_place_info();
        const DEV_GLOBAL_ID clkena = place_info->get_global_id(DEV_ELEMENT_CLKENA, 0);
        const DEV_GLOBAL_ID lab = place_info->get_global_id(DEV_ELEMENT_LAB, 0);
        EXPECT_EQ(m->dev_element_enum_for_gid(clkena), DEV_ELEMENT_CLKENA);
        EXPECT_EQ(m->type_symbol_for_gid(clkena), m->CLKENA);
        EXPECT_EQ(m->type_symbol_for_gid(lab), FPP_NULL);
    }
    FSAC_IO_MANAGER::destroy_manager();
}
