/*
 * Exercises FTK_MODULE_CLOCKS through its port translation, location building, routing-graph walks
 * and special nodes. Each test builds a clock module through a fixture, either on a synthetic
 * FTK_TEST_CLOCK_DEVICE whose blocks, ports, routing elements and edges it spells out, or on a
 * catalogue default part. It then calls the device stage's steps itself, mostly in the order the
 * stage runs them, and inspects the FPP locations, resources and RR nodes that result, together
 * with the debug lines and internal errors the compile captured. Input-port translation needs the
 * preinitialized location types (seeded with FF or loaded from I/O clusters) and then
 * initialize_iport_symbols. Clock-mux groups are clustered right after their CLKENA locations are
 * made. Default-part tests create the periphery placement singleton and destroy it after the
 * module is gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "host/catalogue/catalogue_clock_blocks.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/dev/dev_die_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/fpp/fpp_rr_search.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_clock_device.h"
#include "tests/support/ftk_test_io_device.h"
#include "tests/support/ftk_test_module.h"

namespace {

// Short names for the port directions in the port tables below. Each entry starts with direction,
// port type, routing element, base index and width, the fields pll_device_with_port edits by name;
// a port whose element is DEV_ELEMENT_INVALID has no routing elements mapped to it, as
// PllFeedbackToSpineClocks shows.
constexpr auto IN = DYGR_BLK_PORT_INFO::TYPE_INPUT;
constexpr auto OUT = DYGR_BLK_PORT_INFO::TYPE_OUTPUT;

// The device adds an I/O register whose clock reaches the clock network, and gives
// the fractional PLL a reference-clock selector input of its own.
FTK_TEST_CLOCK_DEVICE translation_device() {
    // Starts from the default test clock device; only the FF and fractional PLL port lists are
    // replaced.
    FTK_TEST_CLOCK_DEVICE device;
    // The register's four ports are declared with DEV_ELEMENT_INVALID, so none of them maps to
    // routing elements; they exist only for port lookup by type.
    device.ports[DEV_ELEMENT_FF] = {{IN, DB_IPORT_CLK, DEV_ELEMENT_INVALID, 0, 1, true, "clk"},
                                    {IN, DB_IPORT_ACLR, DEV_ELEMENT_INVALID, 0, 1, true, "aclr"},
                                    {IN, DB_IPORT_SCLR, DEV_ELEMENT_INVALID, 0, 1, true, "sclr"},
                                    {IN, DB_IPORT_DATAIN, DEV_ELEMENT_INVALID, 0, 1, true, "d"}};
    // The family's catalogue list is scanned and only the fractional PLL entry is copied; the
    // single-bit CLKIN is appended after the catalogue ports, so their own order is kept.
    for (const CATALOGUE_CLOCK_BLOCK& block : catalogue_clock_blocks(device.family)) {
        if (block.element != DEV_ELEMENT_FRACTIONAL_PLL) continue;
        device.ports[block.element] = block.ports;
        device.ports[block.element].push_back({IN, DB_IPORT_CLKIN, DEV_ELEMENT_INVALID, 0, 1, true, "clkin"});
    }
    return device;
}

// Holds a clock module on translation_device whose input-port symbols were initialized with FF as
// the only preinitialized location type, the state iport_enum_to_symbol needs for every atom type
// but a row-clock region. f is declared before m, so it is built first and m's initializer can
// call f.create(); m is used only while the fixture lives.
struct TRANSLATION_FIXTURE {
    TRANSLATION_FIXTURE() : f(translation_device()), m(f.create()) {
        // The set is filled before initialize_iport_symbols reads it; InputPortsNeedTheDeviceStage
        // shows that with it empty only row-clock ports translate.
        m->m_preinitialized_location_types.insert(m->FF);
        m->initialize_iport_symbols(m->m_preinitialized_location_types);
    }
    FTK_TEST_CLOCK_MODULE_FIXTURE f;
    FTK_MODULE_CLOCKS* m;
};

// Joins the two names with a space: first the location type that holds the port node, often a
// parent such as IO_CLUSTER or CLKMUX_GROUP, then the port symbol, so a whole translation compares
// as one string.
std::string text(const std::pair<FPP_SYMBOL, FPP_SYMBOL>& pair) { return pair.first.name() + " " + pair.second.name(); }

}  // namespace

// Checks the (location type, port) pair iport_enum_to_symbol gives for each clock atom type, then
// its refusals.
TEST(FtkModuleClocksTranslation, InputPorts) {
    TRANSLATION_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    // port is a plain int so any raw value can be cast into DB_INPUT_PORT_TYPE at the call.
    struct CASE {
        FPP_SYMBOL type;
        int port;
        unsigned short index;
        const char* expected;
    };
    // Reading the cases: a ROWCLK_REGION input maps to IPORT_ROWCLK whatever port and bit are
    // asked (DATAA, bit 5); FF CLK and ALOAD both end on the I/O cluster's IPORT_IOCLK while SLOAD
    // stays on the register as its SCLR; PLL_OUTPUT_COUNTER VCOPH1 bit 3 comes back as VCOPH0 with
    // no bit; a selector's CLKIN bit 2 lives on F_PLL_GROUP as CLKIN[2]; CLKSELECT bus bits keep a
    // [n] suffix, while CLKENA and PLL_DLL_OUTPUT inputs at bit 0 have none.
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
        {m->CLKENA, DB_IPORT_IN_CLK, 0, "CLKMUX_GROUP CLKENA.IPORT_IN_CLK"},
        {m->CLKSELECT, DB_IPORT_IN_CLK, 3, "CLKMUX_GROUP CLKSELECT.IPORT_IN_CLK[3]"},
        {m->CLKSELECT, DB_IPORT_CLKSELECT, 1, "CLKMUX_GROUP CLKSELECT.IPORT_CLKSELECT[1]"},
        {m->PLL_DLL_OUTPUT, DB_IPORT_CLKIN, 0, "PLL_DLL_OUTPUT PLL_DLL_OUTPUT.IPORT_CLKIN"},
        {m->PLL_DLL_OUTPUT, DB_IPORT_CNTCLKIN, 0, "PLL_DLL_OUTPUT PLL_DLL_OUTPUT.IPORT_CNTCLKIN"},
    };
    for (const CASE& c : cases) {
        // Tags a failure with the expected text, the only thing that tells the cases apart in the
        // log.
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(text(m->iport_enum_to_symbol(c.type, static_cast<DB_INPUT_PORT_TYPE>(c.port), c.index)),
                  c.expected);
    }

    // Each refusal is an internal error whose condition text is matched: an atom type that is
    // neither clock-mux nor PLL, a port the type lacks, and a bit past the end of the port's bus,
    // here bit 3 of CLKENA's IN_CLK.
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
    // iport_max_width refuses CLK_REGION as an unknown atom type, though the module builds
    // CLK_REGION locations elsewhere in these tests.
    FTK_EXPECT_INTERNAL_ERROR(m->iport_max_width(m->CLK_REGION, DB_IPORT_CLK), "CLOCKS: Unknown atom type CLK_REGION");
}

// Checks the pair oport_enum_to_symbol gives for clock outputs, then its refusals.
TEST(FtkModuleClocksTranslation, OutputPorts) {
    TRANSLATION_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    struct CASE {
        FPP_SYMBOL type;
        DB_OUTPUT_PORT_TYPE port;
        const char* expected;
    };
    // Outputs move to a parent as well: CLKENA's clock out is the clock-mux group's
    // CLKENA_OPORT_OUTCLK, the input buffer's is the I/O cluster's BUFFEROUT, the PLL's VCOPH the
    // F_PLL_GROUP's and the divider's REFCLKOUT its cluster's; FBCLK stays on the PLL but is named
    // OPORT_MCNTOUT, while DIVCLK and EXTCLK stay under their own names.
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
        // Every case asks for index 0; any other index is refused, as the CLKENA check below
        // shows.
        EXPECT_EQ(text(m->oport_enum_to_symbol(c.type, c.port, 0)), c.expected);
    }
    // CLOCK_OUT is accepted only on CLKENA and only at index 0; COMBOUT on CLKENA is refused by
    // name as an unknown output port.
    FTK_EXPECT_INTERNAL_ERROR(m->oport_enum_to_symbol(m->CLKSELECT, DB_OPORT_CLOCK_OUT, 0), "atom_type == CLKENA");
    FTK_EXPECT_INTERNAL_ERROR(m->oport_enum_to_symbol(m->CLKENA, DB_OPORT_CLOCK_OUT, 1), "index == 0");
    FTK_EXPECT_INTERNAL_ERROR(m->oport_enum_to_symbol(m->CLKENA, DB_OPORT_COMBOUT, 0),
                              "CLOCKS: Unknown oport type OPORT_COMBOUT");
}

// Until the device stage has found the location types of other modules, no input port
// translates but a row clock's.
TEST(FtkModuleClocksTranslation, InputPortsNeedTheDeviceStage) {
    // A bare fixture: nothing seeded into the preinitialized set and no initialize_iport_symbols
    // call.
    FTK_TEST_CLOCK_MODULE_FIXTURE f;
    FTK_MODULE_CLOCKS* m = f.create();
    // The row-clock region needs no port symbols; it translates just as in InputPorts.
    EXPECT_EQ(text(m->iport_enum_to_symbol(m->ROWCLK_REGION, DB_IPORT_CLK, 0)), "ROWCLK_REGION IPORT_ROWCLK");
    // The condition names the preinitialized set, so filling it, by loading or by seeding as
    // TRANSLATION_FIXTURE does, is the precondition for every other atom type.
    FTK_EXPECT_INTERNAL_ERROR(m->iport_enum_to_symbol(m->CLKENA, DB_IPORT_IN_CLK, 0),
                              "!this->m_preinitialized_location_types.empty()");
}

// Allowed, an unknown output port is a debug line, and then the empty result fails.
TEST(FtkModuleClocksTranslation, UnsupportedOutputPortAllowedStillFails) {
    FTK_TEST_CLOCK_MODULE_FIXTURE f;
    f.compile.set_on("ftk_allow_unsupported_oport_types");
    FTK_MODULE_CLOCKS* m = f.create();
    // With the setting on, the unknown type no longer fails on its own message; translation
    // returns FPP_NULL as the location type and the check on the result is what fails.
    FTK_EXPECT_INTERNAL_ERROR(m->oport_enum_to_symbol(m->CLKENA, DB_OPORT_COMBOUT, 0), "result.first != FPP_NULL");
    EXPECT_TRUE(f.compile.capture().has_debug_line_containing("CLOCKS: Unknown oport type OPORT_COMBOUT"));
}

// Checks is_summarized_iport's answer together with the port it writes as modelled.
TEST(FtkModuleClocksTranslation, SummarizedPorts) {
    TRANSLATION_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    struct CASE {
        FPP_SYMBOL type;
        int port;
        bool summarized;
        int modelled;
    };
    // The answer and the written port are independent: CLKSELECT IN_CLK and FF SCLR are modelled
    // as themselves without being summarized, FF ACLR is summarized yet writes nothing, and
    // PLL_OUTPUT_COUNTER VCOPH1 is summarized and modelled as VCOPH0, matching its translation in
    // InputPorts. The DDIO_OUT and IR_FIFO_USERDES entries pass raw port numbers through the int
    // field.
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
        // Reset per case, so a port the call leaves untouched shows up as DB_MAX_INPUT_PORT_TYPE.
        DB_INPUT_PORT_TYPE modelled = DB_MAX_INPUT_PORT_TYPE;
        EXPECT_EQ(m->is_summarized_iport(c.type, static_cast<DB_INPUT_PORT_TYPE>(c.port), &modelled), c.summarized);
        EXPECT_EQ(modelled, c.modelled);
    }
}

// ftk_clocks_get_mapped_iport rewrites a port in place and returns whether the clock module uses
// it.
TEST(FtkModuleClocksTranslation, IoRegisterPortMapping) {
    TRANSLATION_FIXTURE t;
    struct CASE {
        const char* type;
        int port;
        bool used;
        int mapped;
    };
    // Per the cases, for FF the raw numbers 20 and 547 become DATAIN and 70 and 71 become ACLR and
    // SCLR, all reported used, while ACLR passed directly is reported unused and keeps its value;
    // a CLKENA port passes through unchanged and used.
    const CASE cases[] = {
        {"FF", DB_IPORT_CLK, true, DB_IPORT_CLK},   {"FF", DB_IPORT_ENA, true, DB_IPORT_ENA},
        {"FF", 20, true, DB_IPORT_DATAIN},          {"FF", 547, true, DB_IPORT_DATAIN},
        {"FF", 70, true, DB_IPORT_ACLR},            {"FF", 71, true, DB_IPORT_SCLR},
        {"FF", DB_IPORT_ACLR, false, DB_IPORT_ACLR}, {"CLKENA", DB_IPORT_DATAA, true, DB_IPORT_DATAA},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.port));
        DB_INPUT_PORT_TYPE port = static_cast<DB_INPUT_PORT_TYPE>(c.port);
        // Seeded with 3 and checked afterwards: the mapping may change the port but never the
        // index.
        unsigned short index = 3;
        EXPECT_EQ(ftk_clocks_get_mapped_iport(FPP_SYMBOL::lookup(c.type), &port, &index), c.used);
        EXPECT_EQ(port, c.mapped);
        EXPECT_EQ(index, 3);
    }
}

// Checks the two-way mapping between a reference-clock selector input, as port and bit, and the
// CDB setting value that chooses it.
TEST(FtkModuleClocksTranslation, ReferenceClockSourceSettings) {
    // CLKIN bit 3 and IQTXRXCLK bit 1 name settings; CLKIN bit 4 and COREFBCLK have none, which
    // the function signals with -1 rather than an internal error.
    EXPECT_EQ(ftk_clocks_get_pll_refclk_select_clkin_src_enum(DB_IPORT_CLKIN, 3), CDB_PLL_CLKIN_0_SRC_CLK_3);
    EXPECT_EQ(ftk_clocks_get_pll_refclk_select_clkin_src_enum(DB_IPORT_IQTXRXCLK, 1), CDB_PLL_CLKIN_0_SRC_IQTXRXCLK_1);
    EXPECT_EQ(ftk_clocks_get_pll_refclk_select_clkin_src_enum(DB_IPORT_CLKIN, 4), -1);
    EXPECT_EQ(ftk_clocks_get_pll_refclk_select_clkin_src_enum(DB_IPORT_COREFBCLK, 0), -1);
    // The settings that tie the input off do not make "no port" a clock input.
    EXPECT_EQ(ftk_clocks_get_pll_refclk_select_clkin_src_enum(DB_MAX_INPUT_PORT_TYPE, 0), -1);
    // Going back, the VSS setting has no input port and yields DB_MAX_INPUT_PORT_TYPE, its index
    // left unchecked; the cascade setting maps to CASCADEIN bit 0.
    const auto portless = ftk_clocks_get_pll_refclk_select_clkin_src_iport_and_index(CDB_PLL_CLKIN_0_SRC_VSS);
    EXPECT_EQ(portless.first, DB_MAX_INPUT_PORT_TYPE);
    const auto cascade = ftk_clocks_get_pll_refclk_select_clkin_src_iport_and_index(CDB_PLL_CLKIN_0_SRC_CASCADE_CLK);
    EXPECT_EQ(cascade, std::make_pair(DB_IPORT_CASCADEIN, static_cast<unsigned short>(0)));
}

// Checks how a block port's per-bit route types decide whether it is a routed atom input or
// output, and the warnings for buses whose bits disagree.
TEST(FtkModuleClocksTranslation, BlockPortClassificationWarnsOfInconsistentBuses) {
    TRANSLATION_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    FTK_TEST_CAPTURE& capture = t.f.compile.capture();

    const DYGR_BLK_PORT_INFO one_bit(IN, DB_IPORT_ENA, DEV_ELEMENT_CLKENA_IN, 0, 1, DEV_ROUTE_TYPE_DEDICATED, "ena", true);
    // Cleared first so the list compared below holds only the warnings of the calls that follow.
    capture.clear_debug_lines();
    // A single DEDICATED bit is not an input atom port, and with no other bit to disagree the
    // check logs nothing.
    EXPECT_FALSE(m->is_input_blk_port_info(one_bit));
    EXPECT_TRUE(capture.debug_texts("FTK").empty());

    // Three bits, NORMAL except bit 2: the answer follows bit 0, so this counts as an input, and
    // bit 2 is warned about against bit 0.
    DYGR_BLK_PORT_INFO normal(IN, DB_IPORT_IN_CLK, DEV_ELEMENT_CLKENA_IN, 0, 3, DEV_ROUTE_TYPE_NORMAL, "inclk", true);
    normal.set_route_type(2, DEV_ROUTE_TYPE_DEDICATED);
    EXPECT_TRUE(m->is_input_blk_port_info(normal));
    // Two bits, DEDICATED except bit 1: bit 0 rules the port out, and bit 1 is warned about in the
    // opposite sense.
    DYGR_BLK_PORT_INFO dedicated(IN, DB_IPORT_IN_CLK, DEV_ELEMENT_CLKENA_IN, 0, 2, DEV_ROUTE_TYPE_DEDICATED, "inclk",
                                 true);
    dedicated.set_route_type(1, DEV_ROUTE_TYPE_NORMAL);
    EXPECT_FALSE(m->is_input_blk_port_info(dedicated));
    // The output check follows the same rule but words its warning differently, naming both route
    // types.
    DYGR_BLK_PORT_INFO out(OUT, DB_OPORT_CLOCK_OUT, DEV_ELEMENT_CLKENA_OUT, 0, 2, DEV_ROUTE_TYPE_NORMAL, "o", true);
    out.set_route_type(1, DEV_ROUTE_TYPE_DEDICATED);
    EXPECT_TRUE(m->is_output_blk_port_info(out));
    // One warning per disagreeing bit, in call order.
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
    // Direction counts too: the NORMAL input bus accepted above is no output, and the output is no
    // input.
    EXPECT_FALSE(m->is_output_blk_port_info(normal));
    EXPECT_FALSE(m->is_input_blk_port_info(out));
}

// Checks the gid lookups on a real DRALEN die: a CLKENA gid gives its element and type symbol, a
// LAB gid no clock type.
TEST(FtkModuleClocksTranslation, ElementKindsOfGids) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN);
    // The I/O manager is created before the inner scope and destroyed after it, so both modules
    // are deleted while it still exists.
    FSAC_IO_MANAGER::create_manager(compile.setup());
    {
        std::unique_ptr<FTK_MODULE_IO> io(ftk_create_io_module());
        std::unique_ptr<FTK_MODULE_CLOCKS> m(ftk_create_clocks_module());
        const DYGR_PLACE_INFO* place_info = compile.device()->get_die_info()->get_dygr_die_info()->get_place_info();
        const DEV_GLOBAL_ID clkena = place_info->get_global_id(DEV_ELEMENT_CLKENA, 0);
        const DEV_GLOBAL_ID lab = place_info->get_global_id(DEV_ELEMENT_LAB, 0);
        EXPECT_EQ(m->dev_element_enum_for_gid(clkena), DEV_ELEMENT_CLKENA);
        EXPECT_EQ(m->type_symbol_for_gid(clkena), m->CLKENA);
        // LAB has no clock atom type, so the lookup gives FPP_NULL rather than an internal error.
        EXPECT_EQ(m->type_symbol_for_gid(lab), FPP_NULL);
    }
    FSAC_IO_MANAGER::destroy_manager();
}

namespace {

using CLOCK_FIXTURE = FTK_TEST_CLOCK_MODULE_FIXTURE;

// Describes each resource of a location as its name plus the first line of its write() output, for
// example "UNMERGEABLE_CLKENA consumable NULL count 1 capacity 1 used 0 by 0", in the location's
// resource order; when only is given, resources of other names are skipped.
std::vector<std::string> resource_texts(const FPP_LOCATION* location, FPP_SYMBOL only = FPP_NULL) {
    std::vector<std::string> result;
    for (FPP_RESOURCE* resource : location->resources()) {
        if (only != FPP_NULL && resource->name() != only) continue;
        std::ostringstream text;
        resource->write(text);
        const std::string written = text.str();
        // Everything from the first newline on is dropped; when there is none, find returns npos
        // and substr keeps the whole text.
        result.push_back(resource->name().name() + " " + written.substr(0, written.find('\n')));
    }
    return result;
}

const DYGR_PLACE_INFO* place_info(const CLOCK_FIXTURE& f) {
    return f.compile.device()->get_die_info()->get_dygr_die_info()->get_place_info();
}

// The location whose payload is the global id of the index-th CLKENA; callers check it for null.
FPP_LOCATION* clkena_location(CLOCK_FIXTURE& f, int index) {
    return f.fpp_device->location_by_payload(place_info(f)->get_global_id(DEV_ELEMENT_CLKENA, index));
}

// Makes one location per CLKENA block, merging as the module's m_enable_merging says and with
// resources added by the CLKENA callback, then clusters those locations into clock-mux groups; the
// clustering works on what the first call made, so the calls keep this order.
void build_clkmux_groups(FTK_MODULE_CLOCKS* m) {
    m->create_locations_from_blocks(m->CLKENA, m->m_enable_merging, &FTK_MODULE_CLOCKS::on_create_clkena_location_callback);
    m->cluster_clkmux_group_locations();
}

// One FFPLL_GROUP location per PLL group block, never merged; afterwards the half groups and
// children the location tests inspect exist.
void build_pll_groups(FTK_MODULE_CLOCKS* m) {
    m->create_locations_from_blocks(m->FFPLL_GROUP, false, &FTK_MODULE_CLOCKS::on_create_ffpll_location_callback);
}

// Four clock drivers, each with one CLKENA (the third field, which
// ClockDriverBlocksHoldExactlyOneClockBuffer varies), one per physical implementation: global,
// quadrant, periphery and DEFAULT. The trailing true gives the first driver a clock selector,
// which the group test finds as its group's second child.
FTK_TEST_CLOCK_DEVICE clock_driver_device() {
    FTK_TEST_CLOCK_DEVICE device;
    device.clock_drivers = {{1, 7, 1, DEV_PHYS_IMPL_CLKENA_GCLK, true},
                            {2, 7, 1, DEV_PHYS_IMPL_CLKENA_QCLK},
                            {3, 7, 1, DEV_PHYS_IMPL_CLKENA_PCLK},
                            {4, 7, 1, DEV_PHYS_IMPL_DEFAULT}};
    return device;
}

}  // namespace

// Checks the resources each clock-mux group gets from its driver's physical implementation, with
// merging on or off and the reference-clock I/O preference on or off.
TEST(FtkModuleClocksLocations, ClockDriverGroupsGetTheResourcesOfTheirClockType) {
    struct CASE {
        const char* name;
        bool merging;
        bool refclk_io_preference;
    };
    const CASE cases[] = {{"default", true, false}, {"no merging", false, false}, {"refclk preference", true, true}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        CLOCK_FIXTURE f(clock_driver_device());
        f.compile.set_setting("ftk_module_clocks_enable_merging", c.merging ? "on" : "off");
        // Merging off needs both: the module refuses it without them.
        f.compile.set_on("ftk_module_clocks_allow_dedicated_pins_without_merging");
        f.compile.set_on("ftk_module_clocks_disable_sideclocks");
        f.compile.set_setting("ftk_module_clocks_enable_clkbuf_refclk_io_preference",
                              c.refclk_io_preference ? "on" : "off");
        FTK_MODULE_CLOCKS* m = f.create_for_device();
        build_clkmux_groups(m);

        // Index k follows clock_driver_device: the GCLK driver excludes side, quadrant and
        // periphery clocks, the QCLK driver global, side and periphery, the PCLK driver global,
        // side and quadrant, each adding PHYSICAL_CLKENA; the DEFAULT driver gets no exclusions.
        const std::vector<std::string> exclusions[] = {
            {"NOT_SIDECLK", "NOT_QCLK", "NOT_PCLK", "PHYSICAL_CLKENA"},
            {"NOT_GCLK", "NOT_SIDECLK", "NOT_PCLK", "PHYSICAL_CLKENA"},
            {"NOT_GCLK", "NOT_SIDECLK", "NOT_QCLK", "PHYSICAL_CLKENA"},
            {},
        };
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            FPP_LOCATION* clkena = clkena_location(f, k);
            ASSERT_NE(clkena, nullptr);
            ASSERT_EQ(clkena->parents().size(), 1u);
            FPP_LOCATION* group = clkena->parents().front();
            // Each group is named "CLKMUXGROUP_" followed by the name of the CLKENA location it
            // wraps.
            EXPECT_EQ(group->name(), "CLKMUXGROUP_" + clkena->name());
            EXPECT_TRUE(group->has_type(m->CLKMUX_GROUP));
            // Order is part of the check: UNMERGEABLE_CLKENA first, then FFPLL_MERGE_GROUP when
            // merging, ranging from 0 to 2147483647 (INT_MAX), then the exclusions, then GCLK,
            // which the I/O preference adds to the global driver's group only.
            std::vector<std::string> expected = {"UNMERGEABLE_CLKENA consumable NULL count 1 capacity 1 used 0 by 0"};
            if (c.merging) expected.push_back("FFPLL_MERGE_GROUP range_option 0 2147483647 cost 0 values 1");
            for (const std::string& name : exclusions[k]) expected.push_back(name + " constant count 1 values NULL");
            if (k == 0 && c.refclk_io_preference) expected.push_back("GCLK constant count 1 values NULL");
            EXPECT_EQ(resource_texts(group), expected);
        }
        // The first driver's clock selector joins its group.
        const FPP_LOCATION* first_group = clkena_location(f, 0)->parents().front();
        // The CLKENA is the first child and the clock selector the second.
        ASSERT_EQ(first_group->children().size(), 2u);
        EXPECT_TRUE(first_group->children()[1]->has_type(m->CLKSELECT));
        const std::vector<std::string> debug = f.debug_texts();
        // The DEFAULT driver is reported exactly once per run, even though its group is still
        // built and checked above.
        EXPECT_EQ(std::count(debug.begin(), debug.end(),
                             "CLOCKS: CLKENA Phys impl DEFAULT currently not supported for " + clkena_location(f, 3)->name()),
                  1);
    }
}

// Checks that a driver block must hold exactly one CLKENA, and that a device without drivers gets
// no locations.
TEST(FtkModuleClocksLocations, ClockDriverBlocksHoldExactlyOneClockBuffer) {
    {
        CLOCK_FIXTURE f;
        FTK_MODULE_CLOCKS* m = f.create_for_device();
        build_clkmux_groups(m);
        // The default test device has no clock drivers, so both steps run over nothing.
        EXPECT_TRUE(f.fpp_device->locations().empty());
    }
    struct CASE {
        int clkenas;
        const char* condition;
    };
    // With no buffer the check that a CLKENA was found fails; with two, the check that none had
    // been recorded yet fails when the second is met.
    for (const CASE& c : {CASE{0, "clkena_gid != DEV_ILLEGAL_GLOBAL_ID"}, CASE{2, "clkena_gid == DEV_ILLEGAL_GLOBAL_ID"}}) {
        SCOPED_TRACE(c.clkenas);
        FTK_TEST_CLOCK_DEVICE device;
        // A clock selector keeps the driver a composite block when it has no clock buffer.
        device.clock_drivers = {{1, 7, c.clkenas, DEV_PHYS_IMPL_CLKENA_GCLK, true}};
        CLOCK_FIXTURE f(device);
        FTK_MODULE_CLOCKS* m = f.create_for_device();
        FTK_EXPECT_INTERNAL_ERROR(build_clkmux_groups(m), c.condition);
    }
}

// Checks one DRALEN PLL group: its block-level group, its two half groups, the children they share
// and the sub-location indexes.
TEST(FtkModuleClocksLocations, HalfGroupsShareTheirGroupsOutputsAndCarrySubLocationIndexes) {
    FTK_TEST_CLOCK_DEVICE device;
    device.family = DEV_FAMILY_DRALEN;
    // The last two fields are the step from the first half's PLL to the second's: here (0, 1) then
    // (0, 2), as the position lists of GeneralPurposePllsByFamilyAndSide show for the same group.
    device.pll_groups = {{0, 1, 0, 1}};
    CLOCK_FIXTURE f(device);
    FTK_MODULE_CLOCKS* m = f.create_for_device();
    build_pll_groups(m);

    const std::vector<FPP_LOCATION*> groups = f.fpp_device->locations(m->FFPLL_GROUP);
    // The block-level group comes first, then its halves named with the _FPLL0 and _FPLL1
    // suffixes.
    ASSERT_EQ(groups.size(), 3u);
    FPP_LOCATION* block_group = groups[0];
    EXPECT_EQ(ftk_test_location_names({groups[1], groups[2]}),
              (std::vector<std::string>{block_group->name() + "_FPLL0", block_group->name() + "_FPLL1"}));
    const std::vector<FPP_LOCATION*> block_children = block_group->children();
    // Two half groups, two counters and the outputs but the DPA output, which sits in
    // the first half group.
    ASSERT_EQ(block_children.size(), 2u + 2u + 3u);
    for (int h = 0; h < 2; ++h) {
        SCOPED_TRACE(h);
        FPP_LOCATION* half = groups[1 + h];
        EXPECT_EQ(resource_texts(half), std::vector<std::string>{"HALF_FFPLL_GROUP constant count 1 values NULL"});
        // The shared children first, then the half group's own F_PLL_GROUP.
        std::vector<FPP_LOCATION*> expected(block_children.begin() + 2, block_children.end());
        expected.push_back(block_children[h]);
        EXPECT_EQ(half->children(), expected);
        const std::vector<FPP_LOCATION*> plls = block_children[h]->children_of_type(m->FRACTIONAL_PLL);
        ASSERT_EQ(plls.size(), 1u);
        // Each PLL's SUB_LOCATION_INDEX is the one-value range h to h, tying it to its half.
        EXPECT_EQ(resource_texts(plls[0]), std::vector<std::string>{"SUB_LOCATION_INDEX range_option " +
                                                                    std::to_string(h) + " " + std::to_string(h) +
                                                                    " cost 0 values 1"});
    }
    const std::vector<FPP_LOCATION*> counters = block_group->children_of_type(m->PLL_OUTPUT_COUNTER);
    ASSERT_EQ(counters.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        // Each counter has three parents, the block group and both halves, and counter k is tied
        // to sub-location k.
        EXPECT_EQ(counters[k]->parents().size(), 3u);
        EXPECT_EQ(resource_texts(counters[k]), std::vector<std::string>{"SUB_LOCATION_INDEX range_option " +
                                                                        std::to_string(k) + " " + std::to_string(k) +
                                                                        " cost 0 values 1"});
    }
}

// Checks which half groups identify_gppll_locations marks GPPLL, per family and side, the listing
// it logs and the minimum counts it asserts.
TEST(FtkModuleClocksLocations, GeneralPurposePllsByFamilyAndSide) {
    using POSITION = std::pair<int, int>;
    // Edge groups lie on the bottom and top rows; side groups stack their halves.
    const std::vector<FTK_TEST_PLL_GROUP> edges = {{2, 0, 1, 0}, {2, 7, 1, 0}};
    auto with_edges = [&edges](std::vector<FTK_TEST_PLL_GROUP> sides) {
        sides.insert(sides.begin(), edges.begin(), edges.end());
        return sides;
    };
    const std::vector<POSITION> edge_positions = {{2, 0}, {3, 0}, {2, 7}, {3, 7}};
    struct CASE {
        const char* name;
        DEV_FAMILY_ENUM family;
        std::vector<FTK_TEST_PLL_GROUP> groups;
        std::vector<POSITION> left;
        std::vector<POSITION> right;
        const char* condition;
    };
    // Side groups step in y, so {0, 1, 0, 1} gives halves at (0, 1) and (0, 2); x 0 is listed as
    // left and x 7 as right. DRALEN needs at least four halves on the left and two on the right,
    // and in "dralen 4 + 4" all four right halves are marked; TORVIK needs six per side. Short
    // sides, or edge halves other than four, end in the named assertion.
    const CASE cases[] = {
        {"dralen 4 + 2", DEV_FAMILY_DRALEN, with_edges({{0, 1, 0, 1}, {0, 4, 0, 1}, {7, 2, 0, 1}}),
         {{0, 1}, {0, 2}, {0, 4}, {0, 5}}, {{7, 2}, {7, 3}}, nullptr},
        {"dralen 4 + 4", DEV_FAMILY_DRALEN, with_edges({{0, 1, 0, 1}, {0, 4, 0, 1}, {7, 0, 0, 1}, {7, 4, 0, 1}}),
         {{0, 1}, {0, 2}, {0, 4}, {0, 5}}, {{7, 0}, {7, 1}, {7, 4}, {7, 5}}, nullptr},
        // Of six on a side the mid-range family takes the ends and the middle.
        {"dralen 6 + 2", DEV_FAMILY_DRALEN, with_edges({{0, 0, 0, 1}, {0, 2, 0, 1}, {0, 4, 0, 1}, {7, 2, 0, 1}}),
         {{0, 0}, {0, 2}, {0, 3}, {0, 5}}, {{7, 2}, {7, 3}}, nullptr},
        {"torvik 6 + 6", DEV_FAMILY_TORVIK,
         with_edges({{0, 0, 0, 1}, {0, 2, 0, 1}, {0, 4, 0, 1}, {7, 1, 0, 1}, {7, 3, 0, 1}, {7, 5, 0, 1}}),
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}}, {{7, 1}, {7, 2}, {7, 3}, {7, 4}, {7, 5}, {7, 6}}, nullptr},
        {"dralen right too short", DEV_FAMILY_DRALEN, with_edges({{0, 1, 0, 1}, {0, 4, 0, 1}}), {}, {},
         "iside==0 ? num_plls >= 4 : num_plls >= 2"},
        {"torvik too few", DEV_FAMILY_TORVIK, with_edges({{0, 0, 0, 1}, {0, 2, 0, 1}, {7, 0, 0, 1}, {7, 2, 0, 1}}), {},
         {}, "num_plls >= 6"},
        {"one edge group", DEV_FAMILY_DRALEN, {{2, 0, 1, 0}, {0, 1, 0, 1}, {0, 4, 0, 1}, {7, 2, 0, 1}}, {}, {},
         "gpplls.size() == 4"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        FTK_TEST_CLOCK_DEVICE device;
        device.family = c.family;
        device.pll_groups = c.groups;
        CLOCK_FIXTURE f(device);
        FTK_MODULE_CLOCKS* m = f.create_for_device();
        build_pll_groups(m);
        // An error case stops before any listing is compared.
        if (c.condition != nullptr) {
            FTK_EXPECT_INTERNAL_ERROR(m->identify_gppll_locations(), c.condition);
            continue;
        }
        m->identify_gppll_locations();
        std::vector<std::string> expected = {"Identified the following GPPLLs (t/b first, then left, then right):"};
        // The expected listing is built from positions, edges first, then left, then right, taking
        // for each position the half group whose FRACTIONAL_PLL sits there, indented by three
        // spaces.
        std::vector<POSITION> order = edge_positions;
        order.insert(order.end(), c.left.begin(), c.left.end());
        order.insert(order.end(), c.right.begin(), c.right.end());
        size_t gpplls = 0;
        for (const POSITION& position : order) {
            for (FPP_LOCATION* half : f.fpp_device->locations(m->FFPLL_GROUP)) {
                if (!half->has_resource(m->HALF_FFPLL_GROUP)) continue;
                const FPP_LOCATION* pll = half->descendants(m->FRACTIONAL_PLL).front();
                if (POSITION(pll->x(), pll->y()) == position) expected.push_back("   " + half->name());
            }
        }
        // Every listed position is one GPPLL resource; each bool adds 0 or 1.
        for (FPP_LOCATION* half : f.fpp_device->locations(m->FFPLL_GROUP)) gpplls += half->has_resource(m->GPPLL);
        EXPECT_EQ(gpplls, order.size());
        const std::vector<std::string> debug = f.debug_texts();
        // The listing must be the last thing logged, since everything from its header to the end
        // of the log is compared.
        const auto header = std::find(debug.begin(), debug.end(), expected.front());
        EXPECT_EQ(std::vector<std::string>(header, debug.end()), expected);
    }
}

// Checks MIRTEL, where identification marks half groups without logging a listing.
TEST(FtkModuleClocksLocations, EveryHalfGroupIsGeneralPurposeOnTheLowCostFamily) {
    FTK_TEST_CLOCK_DEVICE device;
    device.family = DEV_FAMILY_MIRTEL;
    device.pll_groups = {{0, 3, 0, 1}, {5, 7, 1, 0}};
    CLOCK_FIXTURE f(device);
    FTK_MODULE_CLOCKS* m = f.create_for_device();
    build_pll_groups(m);
    m->identify_gppll_locations();
    std::vector<std::string> gpplls;
    for (FPP_LOCATION* group : f.fpp_device->locations(m->FFPLL_GROUP)) {
        // GPPLL and HALF_FFPLL_GROUP sit on exactly the same locations, so the block-level groups
        // carry neither.
        EXPECT_EQ(group->has_resource(m->GPPLL), group->has_resource(m->HALF_FFPLL_GROUP));
        if (group->has_resource(m->GPPLL)) gpplls.push_back(group->name());
    }
    // The two PLL groups of this device give two such locations.
    EXPECT_EQ(gpplls.size(), 2u);
    // No debug line mentions GPPLL at all, so not even the listing header is logged.
    for (const std::string& line : f.debug_texts()) EXPECT_EQ(line.find("GPPLL"), std::string::npos) << line;
}

// Checks that each reference-clock divider gets a cluster of its own holding just that divider.
TEST(FtkModuleClocksLocations, ReferenceClockDividersGetClusters) {
    FTK_TEST_CLOCK_DEVICE device;
    device.refclk_dividers = 2;
    CLOCK_FIXTURE f(device);
    FTK_MODULE_CLOCKS* m = f.create_for_device();
    m->create_locations_from_blocks(m->HSSI_REFCLK_DIVIDER, true,
                                    &FTK_MODULE_CLOCKS::on_create_hssi_refclk_divider_location_callback);
    const std::vector<FPP_LOCATION*> dividers = f.fpp_device->locations(m->HSSI_REFCLK_DIVIDER);
    const std::vector<FPP_LOCATION*> clusters = f.fpp_device->locations(m->HSSI_REFCLK_CLUSTER);
    ASSERT_EQ(dividers.size(), 2u);
    ASSERT_EQ(clusters.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        // Clusters come in divider order, each named after its divider.
        EXPECT_EQ(clusters[i]->name(), "HSSI_REFCLK_CLUSTER_" + dividers[i]->name());
        EXPECT_EQ(clusters[i]->children(), std::vector<FPP_LOCATION*>{dividers[i]});
    }
    // GCLK maps to no device element, so no locations can be made from blocks of it.
    FTK_EXPECT_INTERNAL_ERROR(m->create_locations_from_blocks(m->GCLK, true, nullptr),
                              "dev_element_enum != DEV_ELEMENT_INVALID");
}

// Checks which location types load_preinitialized_locations collects from I/O clusters.
TEST(FtkModuleClocksLocations, PreinitializedTypesAreTheLeafTypesUnderIoClusters) {
    CLOCK_FIXTURE f;
    FTK_MODULE_CLOCKS* m = f.create_for_device();
    // With no locations on the device yet, the step fails its non-empty check.
    FTK_EXPECT_INTERNAL_ERROR(m->load_preinitialized_locations(), "!locations.empty()");

    // Stand-ins for the I/O module's clusters: leaves with a block and a position.
    auto leaf = [&](FPP_SYMBOL type, FPP_LOCATION* parent, int x) {
        FPP_LOCATION* location = m->create_location(type, type.name(), true);
        location->set_payload(0);
        location->set_coordinates(x, 1, 0);
        if (parent != nullptr) parent->add_child(location);
        return location;
    };
    // Of the leaves built below: IO_INPUT_BUFFER right under the cluster is kept; DDIO_IN is under
    // no cluster; FF has a child, so only its DELAY_CHAIN leaf counts; the pad at x -1 and the
    // FIFO whose payload is -1 are dropped; DDIO_OUT two levels down is still found. That leaves
    // the three types expected.
    FPP_LOCATION* cluster = m->create_location(m->IO_CLUSTER, "cluster", true);
    leaf(m->IO_INPUT_BUFFER, cluster, 0);
    leaf(m->DDIO_IN, nullptr, 0);
    FPP_LOCATION* with_child = leaf(m->FF, cluster, 0);
    leaf(m->DELAY_CHAIN, with_child, 0);
    leaf(m->IO_PAD, cluster, -1);
    FPP_LOCATION* without_block = leaf(m->READ_FIFO, cluster, 0);
    without_block->set_payload(-1);
    FPP_LOCATION* deep = m->create_location(m->TYPE, "middle", true);
    cluster->add_child(deep);
    leaf(m->DDIO_OUT, deep, 2);

    m->load_preinitialized_locations();
    EXPECT_EQ(m->m_preinitialized_location_types,
              (FTK_MODULE_CLOCKS::FTK_SYMBOL_SET{m->IO_INPUT_BUFFER, m->DELAY_CHAIN, m->DDIO_OUT}));
    // The set is filled once: a second load fails because it is no longer empty.
    FTK_EXPECT_INTERNAL_ERROR(m->load_preinitialized_locations(), "this->m_preinitialized_location_types.empty()");
}

// Checks the merge ranges and shareability that create_resources_on_mergeable_locations gives the
// locations of one PLL group and one clock driver.
TEST(FtkModuleClocksLocations, MergeRangesOnMergeableLocationsAndTheirAncestors) {
    FTK_TEST_CLOCK_DEVICE device;
    device.family = DEV_FAMILY_DRALEN;
    device.pll_groups = {{0, 1, 0, 1}};
    device.clock_drivers = {{1, 7}};
    CLOCK_FIXTURE f(device);
    FTK_MODULE_CLOCKS* m = f.create_for_device();
    build_clkmux_groups(m);
    build_pll_groups(m);
    m->create_resources_on_mergeable_locations();

    // The two ranges differ only in their lower bound, 0 or 1; both end at INT_MAX.
    const std::string from_zero = "FFPLL_MERGE_GROUP range_option 0 2147483647 cost 0 values 1";
    const std::string from_one = "FFPLL_MERGE_GROUP range_option 1 2147483647 cost 0 values 1";
    for (FPP_LOCATION* location : f.fpp_device->locations()) {
        SCOPED_TRACE(location->name());
        const std::vector<std::string> ranges = resource_texts(location, m->FFPLL_MERGE_GROUP);
        // EXTCLK and DLL outputs are the exceptions: no range and not shareable.
        if (location->has_type(m->PLL_EXTCLK_OUTPUT) || location->has_type(m->PLL_DLL_OUTPUT)) {
            EXPECT_TRUE(ranges.empty());
            EXPECT_FALSE(location->is_shareable());
            continue;
        }
        EXPECT_TRUE(location->is_shareable());
        // PLL-internal kinds get the range from 1; every other location, clock-mux and group
        // locations included, the range from 0.
        const bool pll_kind = location->has_type(m->PLL_REFCLK_SELECT) || location->has_type(m->PLL_RECONFIG) ||
                              location->has_type(m->FRACTIONAL_PLL) || location->has_type(m->PLL_DPA_OUTPUT) ||
                              location->has_type(m->PLL_OUTPUT_COUNTER) || location->has_type(m->PLL_LVDS_OUTPUT);
        EXPECT_EQ(ranges, std::vector<std::string>{pll_kind ? from_one : from_zero});
    }
}

// Checks the preconditions of connect_fake_clkena_fanins and the one node it hangs off the core
// supernode.
TEST(FtkModuleClocksLocations, FakeClockDriverGroupInputFedByTheCoreSupernode) {
    CLOCK_FIXTURE f;
    FTK_MODULE_CLOCKS* m = f.create_for_device();
    // A non-empty preinitialized set is what iport_enum_to_symbol asserts before translating the
    // CLKENA port compared at the end.
    m->m_preinitialized_location_types.insert(m->FF);
    // The supernode check fires before the fake-group check, so each can be hit alone.
    FTK_EXPECT_INTERNAL_ERROR(m->connect_fake_clkena_fanins(), "this->m_core_routing_supernode != NULL");
    m->m_core_routing_supernode = FPP_RR_NODE::create(f.fpp_device.get());
    FTK_EXPECT_INTERNAL_ERROR(m->connect_fake_clkena_fanins(), "this->fake_clkmux_group_exists()");

    FPP_LOCATION* fake_group = m->create_location(m->CLKMUX_GROUP, "CLKMUXGROUP_FAKE", true);
    // The fake group is made by hand here: a clock-mux group location and an output node recorded
    // as the fake group's output.
    m->m_fake_clkmux_group_clkout = FPP_RR_NODE::create(fake_group, m->CLKENA_OPORT_OUTCLK);
    m->connect_fake_clkena_fanins();
    ASSERT_EQ(m->m_core_routing_supernode->fanout().size(), 1u);
    const FPP_RR_NODE* inclk = m->m_core_routing_supernode->fanout().front();
    // The new node is named after the fake CLKENA's clock input, has unlimited capacity and sits
    // on the fake group with CLKENA's IN_CLK bit-0 port symbol.
    EXPECT_EQ(inclk->name(), "CLKENA_FAKE.inclk");
    EXPECT_EQ(inclk->capacity(), INT_MAX);
    EXPECT_EQ(inclk->location(), fake_group);
    EXPECT_EQ(inclk->port(), m->iport_enum_to_symbol(m->CLKENA, DB_IPORT_IN_CLK, 0).second);
}

namespace {

// The periphery device of the compile's part built by a placement utility that makes no
// clock module (its setting is off), and a clock module of the caller's on that device
// whose device stage has not run, so that tests can run the stage's steps themselves.
FTK_MODULE_CLOCKS* default_part_clocks_module(FTK_TEST_MODULE_FIXTURE& f) {
    f.compile().set_off("ftk_periphery_placement_module_clocks_enable");
    f.compile().set_off("ftk_periphery_placement_module_mint_enable");
    f.compile().set_off("ftk_periphery_placement_module_lvds_enable");
    f.compile().set_off("ftk_periphery_placement_module_hssi_enable");
    FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
    // The changed flag is set so that refresh_fpp_env acts on the settings above, and it must
    // report success.
    f.fpp_env()->m_changed = true;
    EXPECT_TRUE(f.fpp_env()->refresh_fpp_env());
    // The caller owns the returned module and must delete it before destroying the singleton, as
    // the teardowns below do.
    FTK_MODULE_CLOCKS* module = ftk_create_clocks_module();
    module->set_device(f.device());
    return module;
}

}  // namespace

// The steps in the device stage's order, on the periphery device the I/O module built.
TEST(FtkModuleClocksLocations, LocationStepsRunOnEveryDefaultPart) {
    // For each family the location steps run in the device stage's order on the default part.
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        FTK_TEST_MODULE_FIXTURE f(family, FTK_TEST_MODULE_DESC{}, catalogue_build_default_device(family), nullptr,
                                  false);
        std::unique_ptr<FTK_MODULE_CLOCKS> own(default_part_clocks_module(f));
        FTK_MODULE_CLOCKS* m = own.get();
        // The load comes first: get_ioclk_destinations then reports what it found, IO_INPUT_BUFFER
        // among it.
        m->load_preinitialized_locations();
        EXPECT_EQ(m->get_ioclk_destinations().count(m->IO_INPUT_BUFFER), 1u);
        build_clkmux_groups(m);
        build_pll_groups(m);
        m->identify_gppll_locations();
        m->create_resources_on_mergeable_locations();
        FPP_DEVICE* device = f.device();
        size_t gpplls = 0;
        for (FPP_LOCATION* group : device->locations(m->FFPLL_GROUP)) gpplls += group->has_resource(m->GPPLL);
        // GPPLL counts per default part: 16 on TORVIK, 10 on DRALEN, 1 on MIRTEL.
        EXPECT_EQ(gpplls, family == DEV_FAMILY_TORVIK ? 16u : family == DEV_FAMILY_DRALEN ? 10u : 1u);
        const DYGR_PLACE_INFO* place = f.compile().device()->get_die_info()->get_dygr_die_info()->get_place_info();
        // One clock-mux group per CLOCK_DRIVER element of the die.
        EXPECT_EQ(device->locations(m->CLKMUX_GROUP).size(),
                  static_cast<size_t>(place->get_num_element(DEV_ELEMENT_CLOCK_DRIVER)));
        EXPECT_TRUE(f.capture().internal_errors().empty());
        // Teardown order: cleanup_device, then the module, then the singleton it was built under.
        EXPECT_TRUE(m->cleanup_device());
        own.reset();
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
    }
}

// Checks load_preinitialized_locations against the cluster model the I/O module really builds.
TEST(FtkModuleClocksLocations, PreinitializedTypesOfTheIoDeviceModel) {
    FTK_TEST_IO_CLOCKS_FIXTURE t(DEV_FAMILY_TORVIK);
    ASSERT_TRUE(t.refreshed);
    FTK_TEST_IO_DEVICE_FIXTURE& f = t.f;
    FTK_MODULE_CLOCKS* m = t.module.get();
    m->load_preinitialized_locations();
    const FTK_MODULE_CLOCKS::FTK_SYMBOL_SET& types = m->get_ioclk_destinations();
    // The leaf blocks of the clusters, never the clusters, banks or voltage groups.
    for (FPP_SYMBOL type : {m->IO_PAD, m->IO_INPUT_BUFFER, m->IO_OUTPUT_BUFFER}) EXPECT_EQ(types.count(type), 1u) << type.name();
    // No location of a collected type is itself an IO_CLUSTER.
    for (const FPP_SYMBOL& type : types) {
        for (FPP_LOCATION* location : f.device()->locations(type)) EXPECT_FALSE(location->has_type(m->IO_CLUSTER));
    }
    // The membership query agrees with the collected set.
    EXPECT_TRUE(m->is_preinitialized_location_type(m->IO_INPUT_BUFFER));
    EXPECT_FALSE(m->is_preinitialized_location_type(m->IO_CLUSTER));
}

namespace {

// A routing graph: a diamond A->{B,C}->D with a dead end E and a core wire H that also
// reaches D, a cycle F<->G with G->D, and zero-length elements for the pruning rule.
const FTK_TEST_CLOCK_RE RE_A{DEV_ELEMENT_SCLK, 1, 1, 0, 0, 1};
// Fields are element, x, y, z, index and length; the name "SCLK:X1Y1Z0I0" that NodeBookkeeping
// expects for RE_A shows the order of the first five.
const FTK_TEST_CLOCK_RE RE_B{DEV_ELEMENT_SCLK, 1, 1, 0, 1, 1};
const FTK_TEST_CLOCK_RE RE_C{DEV_ELEMENT_SCLK, 1, 1, 0, 2, 1};
const FTK_TEST_CLOCK_RE RE_D{DEV_ELEMENT_LABC, 2, 2, 0, 0, 1};
const FTK_TEST_CLOCK_RE RE_E{DEV_ELEMENT_SCLK, 1, 1, 0, 3, 1};
const FTK_TEST_CLOCK_RE RE_H{DEV_ELEMENT_CORE_H_WIRE, 3, 3, 0, 0, 1};
const FTK_TEST_CLOCK_RE RE_F{DEV_ELEMENT_SCLK, 1, 1, 0, 4, 1};
const FTK_TEST_CLOCK_RE RE_G{DEV_ELEMENT_SCLK, 1, 1, 0, 5, 1};
const FTK_TEST_CLOCK_RE RE_ZERO_EDGE_X{DEV_ELEMENT_SCLK, 0, 3, 0, 0, 0};
// RE_ZERO_LAST_ROW is on the top row, y NY - 1, and RE_ZERO_EDGE_X at x 0, while RE_ZERO_INSIDE at
// (3, 3) touches no edge; RePredicates tells them apart by that.
const FTK_TEST_CLOCK_RE RE_ZERO_LAST_ROW{DEV_ELEMENT_SCLK, 3, FTK_TEST_CLOCK_DEVICE::NY - 1, 0, 0, 0};
const FTK_TEST_CLOCK_RE RE_ZERO_INSIDE{DEV_ELEMENT_SCLK, 3, 3, 0, 0, 0};
const FTK_TEST_CLOCK_RE RE_ZERO_519{DEV_ELEMENT_PERIPHERY_CLOCK_FEED, 3, 3, 0, 0, 0};
const FTK_TEST_CLOCK_RE RE_ZERO_659{DEV_ELEMENT_CORE_CLOCK_FEED, 3, 3, 0, 0, 0};
const FTK_TEST_CLOCK_RE RE_CORE_V{DEV_ELEMENT_CORE_V_WIRE, 0, 0, 0, 0, 1};
// The register's clock input at (6, 6) and a core wire and a plain wire that feed it.
const FTK_TEST_CLOCK_RE RE_FF_CLK{DEV_ELEMENT_LABC, 6, 6, 0, 0, 0};
// Indexes 15, 16 and 17 in the element list: RE_TO_FF, RE_CORE_TO_FF and RE_S; RE_FF_CLK is 14.
const FTK_TEST_CLOCK_RE RE_TO_FF{DEV_ELEMENT_SCLK, 6, 5, 0, 0, 1};
const FTK_TEST_CLOCK_RE RE_CORE_TO_FF{DEV_ELEMENT_CORE_H_WIRE, 6, 5, 0, 0, 1};
const FTK_TEST_CLOCK_RE RE_S{DEV_ELEMENT_SCLK, 6, 4, 0, 0, 1};

// A block with a three-bit input port based at index 4, and an input and an output port
// whose bases are negative.
const DEV_ELEMENT_ENUM PORT_BLOCK = DEV_ELEMENT_LAB;

// PORT_BLOCK is a LAB; this device gives it three test ports and places one at (5, 5), beside the
// register at (6, 6).
FTK_TEST_CLOCK_DEVICE routing_device() {
    FTK_TEST_CLOCK_DEVICE device;
    device.route_elements = {RE_A, RE_B, RE_C, RE_D, RE_E, RE_H, RE_F, RE_G, RE_ZERO_EDGE_X, RE_ZERO_LAST_ROW,
                             RE_ZERO_INSIDE, RE_ZERO_519, RE_ZERO_659, RE_CORE_V, RE_FF_CLK, RE_TO_FF, RE_CORE_TO_FF, RE_S};
    // Edges are pairs of indexes into route_elements: 0 A, 1 B, 2 C, 3 D, 4 E, 5 H, 6 F, 7 G, 14
    // the register clock, 15 the plain wire, 16 the core wire, 17 S. So A feeds B, C, E and H; B,
    // C, H and G feed D; F and G feed each other; S feeds both wires into the clock and also B.
    device.route_edges = {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {0, 4}, {0, 5}, {5, 3}, {6, 7}, {7, 6}, {7, 3},
                          {15, 14}, {16, 14}, {17, 15}, {17, 16}, {17, 1}};
    device.ports[DEV_ELEMENT_FF] = {{IN, DB_IPORT_CLK, DEV_ELEMENT_LABC, 0, 1, true, "clk"},
                                    {IN, DB_IPORT_DATAIN, DEV_ELEMENT_INVALID, 0, 1, true, "d"}};
    // The LAB's DATAIN covers SCLK indexes 4 to 6; its CLK and CLOCK_OUT have the negative bases
    // -2 and -1 that BlockPortRoutingElements tries.
    device.ports[PORT_BLOCK] = {{IN, DB_IPORT_DATAIN, DEV_ELEMENT_SCLK, 4, 3, true, "d"},
                                {IN, DB_IPORT_CLK, DEV_ELEMENT_SCLK, -2, 1, true, "clk"},
                                {OUT, DB_OPORT_CLOCK_OUT, DEV_ELEMENT_SCLK, -1, 1, true, "q"}};
    // Blocks are element, x, y and z, matching the get_global_id calls that look them up.
    device.blocks = {{PORT_BLOCK, 5, 5, 0}, {DEV_ELEMENT_FF, 6, 6, 0}};
    return device;
}

// A module on routing_device, with helpers that turn a test element into its global id and into
// the RR node the module holds for it, null when there is none.
struct ROUTING_FIXTURE {
    ROUTING_FIXTURE() : f(routing_device()), m(f.create_for_device()) {}
    DEV_GLOBAL_ID gid(const FTK_TEST_CLOCK_RE& re) const { return f.route_element(re); }
    FPP_RR_NODE* node(const FTK_TEST_CLOCK_RE& re) const { return m->get_rr_node_for_gid(gid(re)); }
    DEV_GLOBAL_ID block() const {
        return f.compile.device()->get_die_info()->get_dygr_die_info()->get_place_info()->get_global_id(PORT_BLOCK, 5, 5,
                                                                                                        0);
    }
    FTK_TEST_CLOCK_MODULE_FIXTURE f;
    FTK_MODULE_CLOCKS* m;
};

}  // namespace

// Checks how the module registers one RR node per routing-element gid.
TEST(FtkModuleClocksRrGraph, NodeBookkeeping) {
    ROUTING_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    EXPECT_EQ(t.node(RE_A), nullptr);
    FPP_RR_NODE* a = m->create_rr_node_if_needed(t.gid(RE_A));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->payload(), static_cast<int64_t>(t.gid(RE_A)));
    // The name is the element's name followed by the test element's X, Y, Z and I; a plain element
    // node has no location.
    EXPECT_EQ(a->name(), "SCLK:X1Y1Z0I0");
    EXPECT_EQ(a->location(), nullptr);
    EXPECT_EQ(m->create_rr_node_if_needed(t.gid(RE_A)), a);

    // Without the verify setting a second registration silently replaces the first.
    FPP_RR_NODE* again = m->create_rr_node(t.gid(RE_A));
    EXPECT_EQ(t.node(RE_A), again);
    EXPECT_TRUE(t.f.compile.capture().internal_errors().empty());

    // With m_verify_rr_nodes on, the same second registration is an internal error naming the gid.
    m->m_verify_rr_nodes = true;
    FTK_EXPECT_INTERNAL_ERROR(m->create_rr_node(t.gid(RE_A)),
                              "RR node for RE GID " + std::to_string(t.gid(RE_A)) + " already created!");
    // The illegal gid (-1 cast to DEV_GLOBAL_ID) is refused even by the if-needed form.
    FTK_EXPECT_INTERNAL_ERROR(m->create_rr_node_if_needed(static_cast<DEV_GLOBAL_ID>(-1)),
                              "gid != DEV_ILLEGAL_GLOBAL_ID");
}

// Checks the periphery-feed, core-routing and row-clock predicates on single elements.
TEST(FtkModuleClocksRrGraph, RePredicates) {
    struct CASE {
        const FTK_TEST_CLOCK_RE* re;
        bool check_pruning;
        bool can_feed_periphery;
        bool core;
    };
    // Zero-length elements can feed the periphery on an edge (x 0 or the top row) or when they are
    // periphery or core clock feeds; the interior zero-length SCLK cannot unless
    // m_check_re_pruning is on, when the answer is true. Only the core H and V wires go to core
    // routing, and the length-1 SCLK A can feed the periphery.
    const CASE cases[] = {
        {&RE_ZERO_EDGE_X, false, true, false},   {&RE_ZERO_LAST_ROW, false, true, false},
        {&RE_ZERO_INSIDE, false, false, false},  {&RE_ZERO_519, false, true, false},
        {&RE_ZERO_659, false, true, false},      {&RE_ZERO_INSIDE, true, true, false},
        {&RE_H, false, false, true},             {&RE_CORE_V, false, false, true},
        {&RE_A, false, true, false},
    };
    ROUTING_FIXTURE t;
    for (const CASE& c : cases) {
        // Failures are labelled with the case index, found by pointer difference.
        SCOPED_TRACE(std::to_string(&c - cases));
        t.m->m_check_re_pruning = c.check_pruning;
        EXPECT_EQ(t.m->can_feed_periphery(t.gid(*c.re)), c.can_feed_periphery);
        EXPECT_EQ(t.m->does_re_go_to_core_routing(t.gid(*c.re)), c.core);
    }
    // Only the LABC element D counts as a row clock here.
    EXPECT_TRUE(t.m->is_rowclk_re(t.gid(RE_D)));
    EXPECT_FALSE(t.m->is_rowclk_re(t.gid(RE_A)));
    EXPECT_TRUE(t.f.compile.capture().internal_errors().empty());
}

// Checks the routing-element gids found for a block's ports from their base index and width.
TEST(FtkModuleClocksRrGraph, BlockPortRoutingElements) {
    ROUTING_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    const DEV_GLOBAL_ID block = t.block();
    ASSERT_NE(block, static_cast<DEV_GLOBAL_ID>(-1));
    FTK_MODULE_CLOCKS::FTK_GID_VECTOR gids;
    m->get_input_re_gids(block, DB_IPORT_DATAIN, &gids);
    std::vector<unsigned int> expected;
    // DATAIN has base 4 and width 3, so bits 4, 5 and 6 of the SCLK elements at (5, 5), in that
    // order.
    for (int bit = 4; bit < 7; ++bit) expected.push_back(t.gid({DEV_ELEMENT_SCLK, 5, 5, 0, bit, 0}));
    EXPECT_EQ(std::vector<unsigned int>(gids.begin(), gids.end()), expected);

    gids.clear();
    // A negative base on an output yields an empty list and no internal error.
    m->get_output_re_gids(block, DB_OPORT_CLOCK_OUT, &gids);
    EXPECT_TRUE(gids.empty());
    EXPECT_TRUE(t.f.compile.capture().internal_errors().empty());

    gids.clear();
    // On an input the same kind of negative base fails the port_index check.
    FTK_EXPECT_INTERNAL_ERROR(m->get_input_re_gids(block, DB_IPORT_CLK, &gids), "port_index >= 0");
}

// Checks the collecting walk, which lists every element of a type met within a hop budget.
TEST(FtkModuleClocksRrGraph, CollectingWalkListsAnElementEachTimeItIsMet) {
    ROUTING_FIXTURE t;
    const unsigned int d = t.gid(RE_D);
    struct CASE {
        const FTK_TEST_CLOCK_RE* start;
        int hops;
        std::vector<unsigned int> found;
    };
    // D is met from B, C and the core wire; the cycle F <-> G is walked round once, so
    // however many hops are left D is met once from G.
    const CASE cases[] = {
        {&RE_A, 2, {d, d, d}}, {&RE_A, 1, {}}, {&RE_D, 0, {d}}, {&RE_F, 3, {d}}, {&RE_F, 4, {d}}, {&RE_F, 1000000, {d}},
    };
    for (const CASE& c : cases) {
        FTK_MODULE_CLOCKS::FTK_GID_VECTOR out;
        // Hops are edges from the start: D is two edges from A, so a budget of 1 lists nothing,
        // and a budget of 0 starting on D lists D itself.
        t.m->get_re_destinations_of_type(&out, t.gid(*c.start), DEV_ELEMENT_LABC, c.hops);
        EXPECT_EQ(std::vector<unsigned int>(out.begin(), out.end()), c.found) << c.hops;
    }
    // This walk only reads the routing graph; it creates no RR nodes.
    EXPECT_EQ(t.f.fpp_device->rr_nodes().size(), 0u);
}

// Checks the building walk, which makes nodes and edges only along paths that reach the element
// type within budget.
TEST(FtkModuleClocksRrGraph, TypeWalk) {
    ROUTING_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    // Budget 0 from A reaches no LABC and leaves the device without nodes.
    EXPECT_EQ(m->connect_re_to_res_of_type_by_mcf(t.gid(RE_A), DEV_ELEMENT_LABC, 0), nullptr);
    EXPECT_EQ(t.f.fpp_device->rr_nodes().size(), 0u);

    // With two hops the walk keeps A, B, C, H and D, five nodes; the dead end E gets none, and D,
    // the target, is not expanded.
    FPP_RR_NODE* a = m->connect_re_to_res_of_type_by_mcf(t.gid(RE_A), DEV_ELEMENT_LABC, 2);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, t.node(RE_A));
    EXPECT_EQ(t.node(RE_E), nullptr);
    FPP_RR_NODE* d = t.node(RE_D);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->fanout().empty());
    // A's fanout follows the device's edge order: B, C, then H.
    EXPECT_EQ(a->fanout(), (std::vector<FPP_RR_NODE*>{t.node(RE_B), t.node(RE_C), t.node(RE_H)}));
    for (const FTK_TEST_CLOCK_RE* re : {&RE_B, &RE_C, &RE_H}) {
        EXPECT_EQ(t.node(*re)->fanout(), std::vector<FPP_RR_NODE*>{d});
    }
    EXPECT_EQ(t.f.fpp_device->rr_nodes().size(), 5u);
    // Starting on an existing node that is itself of the target type returns that node.
    EXPECT_EQ(m->connect_re_to_res_of_type_by_mcf(t.gid(RE_D), DEV_ELEMENT_LABC, 5), d);

    // Around the cycle: F->G->D, and G's way back to F reaches nothing in time.
    FPP_RR_NODE* src = FPP_RR_NODE::create(t.f.fpp_device.get());
    // The start list holds F twice, yet src is connected to F only once.
    FTK_MODULE_CLOCKS::FTK_GID_VECTOR starts;
    starts.push_back(t.gid(RE_F));
    starts.push_back(t.gid(RE_F));
    m->connect_routing_res_to_res_of_type_by_mcf(src, starts, DEV_ELEMENT_LABC, 3);
    EXPECT_EQ(src->fanout(), std::vector<FPP_RR_NODE*>{t.node(RE_F)});
    EXPECT_EQ(t.node(RE_F)->fanout(), std::vector<FPP_RR_NODE*>{t.node(RE_G)});
    EXPECT_EQ(t.node(RE_G)->fanout(), std::vector<FPP_RR_NODE*>{d});
    EXPECT_TRUE(t.f.compile.capture().internal_errors().empty());
}

// Checks walks started from a block gid, which has no routing element.
TEST(FtkModuleClocksRrGraph, MissingRoutingElementEndsTheBranch) {
    ROUTING_FIXTURE t;
    const DEV_GLOBAL_ID block = t.block();
    // Both walk forms end the branch with nothing and log a warning naming the gid, not an
    // internal error.
    EXPECT_EQ(t.m->connect_re_to_res_of_type_by_mcf(block, DEV_ELEMENT_LABC, 3), nullptr);
    FTK_MODULE_CLOCKS::FTK_GID_VECTOR out;
    t.m->get_re_destinations_of_type(&out, block, DEV_ELEMENT_LABC, 3);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(t.f.compile.capture().has_debug_line_containing("CLOCKS: Warning: Missing DYGR_ROUTE_ELEMENT for RE GID " +
                                                                std::to_string(block)));
}

// Checks the walk to a block input port, which creates nodes only on paths that reach the port and
// records the locations reached.
TEST(FtkModuleClocksRrGraph, DestinationWalk) {
    ROUTING_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    m->m_preinitialized_location_types.insert(m->FF);
    m->initialize_iport_symbols(m->m_preinitialized_location_types);
    // The register's location sits under an I/O cluster because its clock port is summarized onto
    // the cluster, as InputPorts shows for FF CLK.
    const DEV_GLOBAL_ID ff = t.f.compile.device()->get_die_info()->get_dygr_die_info()->get_place_info()->get_global_id(
        DEV_ELEMENT_FF, 6, 6, 0);
    FPP_LOCATION* ff_location = m->create_location_with_gid(m->FF, ff, true);
    ASSERT_NE(ff_location, nullptr);
    FPP_LOCATION* cluster = FPP_LOCATION::create(t.f.fpp_device.get());
    cluster->add_type(m->IO_CLUSTER);
    cluster->add_child(ff_location);
    // Accumulates over every walk of this test.
    std::vector<FPP_LOCATION*> reached;

    // A core wire that is no hit is examined but not expanded.
    EXPECT_EQ(m->connect_re_to_destinations_by_mcf(t.gid(RE_CORE_TO_FF), DEV_ELEMENT_FF, DB_IPORT_CLK, 3, &reached),
              nullptr);
    EXPECT_TRUE(reached.empty());
    EXPECT_EQ(t.f.fpp_device->rr_nodes().size(), 0u);

    m->m_show_mcf_routing = true;
    // Limit 0 on the port's own element is a hit.
    FPP_RR_NODE* port_rr =
        m->connect_re_to_destinations_by_mcf(t.gid(RE_FF_CLK), DEV_ELEMENT_FF, DB_IPORT_CLK, 0, &reached);
    ASSERT_NE(port_rr, nullptr);
    // The register's clock port is summarized: the RE keeps a node of its own that feeds
    // the cluster's port node.
    EXPECT_EQ(port_rr->location(), nullptr);
    ASSERT_EQ(port_rr->fanout().size(), 1u);
    EXPECT_EQ(port_rr->fanout()[0]->location(), cluster);
    EXPECT_EQ(t.node(RE_FF_CLK), port_rr);
    // The reached list holds the register's location once.
    EXPECT_EQ(reached, std::vector<FPP_LOCATION*>{ff_location});

    FPP_RR_NODE* s = m->connect_re_to_destinations_by_mcf(t.gid(RE_S), DEV_ELEMENT_FF, DB_IPORT_CLK, 2, &reached);
    ASSERT_NE(s, nullptr);
    // Reaching the same register again from S does not add it a second time.
    EXPECT_EQ(reached, std::vector<FPP_LOCATION*>{ff_location});
    // S keeps only the plain wire: the core wire is not expanded, and B leads on to D, a LABC that
    // is no register port.
    EXPECT_EQ(s->fanout(), std::vector<FPP_RR_NODE*>{t.node(RE_TO_FF)});
    EXPECT_EQ(t.node(RE_TO_FF)->fanout(), std::vector<FPP_RR_NODE*>{port_rr});
    // Nodes only on the path to the hit.
    for (const FTK_TEST_CLOCK_RE* re : {&RE_B, &RE_D, &RE_CORE_TO_FF}) EXPECT_EQ(t.node(*re), nullptr);
    // A second walk through an element shares its node.
    const size_t nodes = t.f.fpp_device->rr_nodes().size();
    EXPECT_EQ(m->connect_re_to_destinations_by_mcf(t.gid(RE_TO_FF), DEV_ELEMENT_FF, DB_IPORT_CLK, 1, &reached),
              t.node(RE_TO_FF));
    EXPECT_EQ(t.f.fpp_device->rr_nodes().size(), nodes);
    EXPECT_EQ(t.node(RE_TO_FF)->fanout(), std::vector<FPP_RR_NODE*>{port_rr});
    // Indented by 20 - 2h after the budget.
    const std::vector<std::string> lines = t.f.debug_texts();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "CLOCKS: mcf routing [ 0] " + std::string(20, ' ') + " @ LABC x6 y6 z0 i0 FF"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "CLOCKS: mcf routing [ 2] " + std::string(16, ' ') + "   SCLK x6 y4 z0 i0 "),
              lines.end());
    EXPECT_TRUE(t.f.compile.capture().internal_errors().empty());
}

// Checks the internal error when the source's output port has no routing elements.
TEST(FtkModuleClocksRrGraph, LocationWalk) {
    ROUTING_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    // The source is typed FF but sits on the LAB block, whose ports the lookup reads; the LAB has
    // no COMBOUT, so no gids map and the message names the LAB and its index.
    FPP_LOCATION* source = m->create_location_with_gid(m->FF, t.block(), true);
    ASSERT_NE(source, nullptr);
    source->set_types({m->FF});
    FTK_EXPECT_INTERNAL_ERROR(m->connect_to_locations_by_mcf(source, DB_OPORT_COMBOUT, m->FF, DB_IPORT_CLK, 3),
                              "Cannot find RE GIDs mapped to block GID " + std::to_string(t.block()) + " (" +
                                  dev_element_debug_name(PORT_BLOCK) + "[0]) output port " +
                                  DB_OUTPUT_PORT_TYPE_STRING[DB_OPORT_COMBOUT]);
}

// Checks the gid cache filled two ways: by atom type through the module, and by destination leaves
// through the place info.
TEST(FtkModuleClocksRrGraph, GidCache) {
    FTK_TEST_CLOCK_DEVICE device;
    // The third field is the CLKENA count, so the drivers hold 1 + 2 = 3 CLKENAs; the first
    // driver's trailing true adds the only clock selector.
    device.clock_drivers = {{1, 1, 1, DEV_PHYS_IMPL_CLKENA_GCLK, true}, {2, 2, 2}};
    device.hierarchy_levels[DEV_ELEMENT_CLOCK_DRIVER] = 1;
    FTK_TEST_CLOCK_MODULE_FIXTURE f(device);
    FTK_MODULE_CLOCKS* m = f.create_for_device();
    const DYGR_PLACE_INFO* place_info = f.compile.device()->get_die_info()->get_dygr_die_info()->get_place_info();
    auto gids_of = [place_info](DEV_ELEMENT_ENUM element) {
        std::vector<unsigned int> gids;
        for (int i = 0; i < place_info->get_num_element(element); ++i)
            gids.push_back(static_cast<unsigned int>(place_info->get_global_id(element, i)));
        return gids;
    };
    const std::vector<unsigned int> clkenas = gids_of(DEV_ELEMENT_CLKENA);
    const std::vector<unsigned int> clkselects = gids_of(DEV_ELEMENT_CLKSELECT);
    ASSERT_EQ(clkenas.size(), 3u);
    ASSERT_EQ(clkselects.size(), 1u);

    FTK_CLOCKS_GID_CACHE by_type;
    by_type.set_block_gids(m, {m->CLKENA, m->CLKSELECT});
    std::vector<unsigned int> expected = clkenas;
    expected.insert(expected.end(), clkselects.begin(), clkselects.end());
    // The cache keeps its gids sorted, so the union of both types is expected sorted.
    std::sort(expected.begin(), expected.end());
    // Makes the check meaningful: the selector's gid is not the largest, so appending it unsorted
    // would not match.
    EXPECT_NE(expected.back(), clkselects.front());
    EXPECT_EQ(std::vector<unsigned int>(by_type.m_gids.begin(), by_type.m_gids.end()), expected);

    // The drivers are not leaves: their clock buffers and selector are listed, and the
    // buffers' own entries stay as duplicates.
    FTK_CLOCKS_GID_CACHE leaves;
    leaves.insert_dest_gids(place_info, DEV_ELEMENT_CLKENA);
    // Afterwards the cache holds 3 + 3 + 1 = 7 gids, the CLKENAs twice and the selector once, and
    // 7 is what the debug line for CLOCK_DRIVER reports.
    leaves.insert_dest_gids_recursively(place_info, DEV_ELEMENT_CLOCK_DRIVER);
    expected.insert(expected.end(), clkenas.begin(), clkenas.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(std::vector<unsigned int>(leaves.m_gids.begin(), leaves.m_gids.end()), expected);
    EXPECT_TRUE(f.compile.capture().has_debug_line_containing("CLOCKS: 7 dest GIDs for block type CLOCK_DRIVER"));

    // set_block_gids fills only an empty cache.
    FTK_EXPECT_INTERNAL_ERROR(by_type.set_block_gids(m, {m->CLKENA}), "this->num_gids() == 0");
}

namespace {

// Reference-clock dividers at x 1 and 2 of the bottom row, and input buffers two hops
// before their inputs; each buffer sits in a single-ended and a differential I/O cluster.
struct REFCLK_CLUSTER_FIXTURE {
    // Creates the dividers with their clusters, then one input-buffer location per
    // FTK_TEST_REFCLK_IBUF at (x, 1, 0), placed under both an SE_IO and a DIFF_IO_IN cluster; the
    // second field lists, by index, the dividers the buffer feeds.
    REFCLK_CLUSTER_FIXTURE(std::initializer_list<FTK_TEST_REFCLK_IBUF> ibufs)
        : f(device(ibufs)), m(f.create_for_device()) {
        m->create_locations_from_blocks(m->HSSI_REFCLK_DIVIDER, true,
                                        &FTK_MODULE_CLOCKS::on_create_hssi_refclk_divider_location_callback);
        const DYGR_PLACE_INFO* place_info =
            f.compile.device()->get_die_info()->get_dygr_die_info()->get_place_info();
        for (const FTK_TEST_REFCLK_IBUF& b : ibufs) {
            FPP_LOCATION* ibuf = m->create_location_with_gid(
                m->IO_INPUT_BUFFER, place_info->get_global_id(DEV_ELEMENT_IO_INPUT_BUFFER, b.x, 1, 0), true);
            FPP_LOCATION* se = cluster(m->SE_IO);
            FPP_LOCATION* diff = cluster(m->DIFF_IO_IN);
            se->add_child(ibuf);
            diff->add_child(ibuf);
            ibufs_.push_back(ibuf);
            diffs.push_back(diff);
        }
    }
    static FTK_TEST_CLOCK_DEVICE device(std::initializer_list<FTK_TEST_REFCLK_IBUF> ibufs) {
        FTK_TEST_CLOCK_DEVICE device;
        device.refclk_dividers = 2;
        device.refclk_ibufs = ibufs;
        return device;
    }
    // An I/O cluster marked by one consumable resource of the given kind, which is how the
    // clustering walk tells a buffer's parents apart.
    FPP_LOCATION* cluster(FPP_SYMBOL kind) {
        FPP_LOCATION* location = FPP_LOCATION::create(f.fpp_device.get());
        location->add_type(m->IO_CLUSTER);
        location->add_resource(FPP_RESOURCE::create_consumable(kind, FPP_NULL, 1, 1), true);
        return location;
    }
    // Moves sources into the cluster of the divider whose REFCLKIN their BUFFER_OUT reaches within
    // hops; inner_type picks which parent cluster of the buffer moves, and FPP_NULL moves the
    // buffer itself.
    void cluster_all(FPP_SYMBOL inner_type, int hops) {
        m->cluster_locations_by_mcf(m->HSSI_REFCLK_CLUSTER, m->IO_INPUT_BUFFER, DB_OPORT_BUFFER_OUT,
                                    m->HSSI_REFCLK_DIVIDER, DB_IPORT_REFCLKIN, inner_type, hops);
    }
    std::vector<FPP_LOCATION*> refclk_clusters() const { return f.fpp_device->locations(m->HSSI_REFCLK_CLUSTER); }
    FTK_TEST_CLOCK_MODULE_FIXTURE f;
    FTK_MODULE_CLOCKS* m;
    std::vector<FPP_LOCATION*> ibufs_;
    std::vector<FPP_LOCATION*> diffs;
};

}  // namespace

TEST(FtkModuleClocksRrGraph, InputBuffersJoinTheReferenceClockClusterOfTheirDivider) {
    REFCLK_CLUSTER_FIXTURE t({{4, {1}}, {5, {}}});
    // One hop is too few for buffers two hops from the dividers, so each reference-clock cluster
    // keeps only its divider.
    t.cluster_all(t.m->DIFF_IO_IN, 1);
    for (FPP_LOCATION* cluster : t.refclk_clusters()) EXPECT_EQ(cluster->children().size(), 1u);

    // The differential cluster moves, found through the buffer's parents by its resource.
    t.cluster_all(t.m->DIFF_IO_IN, 2);
    const std::vector<FPP_LOCATION*> clusters = t.refclk_clusters();
    ASSERT_EQ(clusters.size(), 2u);
    EXPECT_EQ(clusters[0]->children().size(), 1u);
    ASSERT_EQ(clusters[1]->children().size(), 2u);
    // The buffer at x 4 feeds divider 1, so its DIFF_IO_IN cluster is appended after that divider.
    EXPECT_EQ(clusters[1]->children()[1], t.diffs[0]);
    EXPECT_EQ(clusters[1]->name().rfind("HSSI_REFCLK_CLUSTER_", 0), 0u);
    // The buffer at x 5 feeds no divider, so its differential cluster keeps no parent.
    EXPECT_TRUE(t.diffs[1]->parents().empty());
    EXPECT_TRUE(t.f.compile.capture().internal_errors().empty());
}

TEST(FtkModuleClocksRrGraph, ClusteringWalkMovesTheSourceItselfWithoutSubClusterType) {
    REFCLK_CLUSTER_FIXTURE t({{4, {0}}});
    t.cluster_all(FPP_NULL, 2);
    // With no sub-cluster type, the buffer itself becomes the last child of divider 0's cluster.
    EXPECT_EQ(t.refclk_clusters()[0]->children().back(), t.ibufs_[0]);
    EXPECT_TRUE(t.f.compile.capture().internal_errors().empty());
}

// Three ways the clustering walk fails, each in a fresh fixture.
TEST(FtkModuleClocksRrGraph, ClusteringWalkFailures) {
    {
        // The second divider's cluster is not the one the buffer already joined.
        REFCLK_CLUSTER_FIXTURE t({{4, {0, 1}}});
        FTK_EXPECT_INTERNAL_ERROR(t.cluster_all(t.m->DIFF_IO_IN, 2), "!dest_loc->has_ancestor(cluster_type)");
    }
    {
        REFCLK_CLUSTER_FIXTURE t({{4, {0}}});
        // A second DIFF_IO_IN parent leaves two candidates where one is required.
        t.cluster(t.m->DIFF_IO_IN)->add_child(t.ibufs_[0]);
        FTK_EXPECT_INTERNAL_ERROR(t.cluster_all(t.m->DIFF_IO_IN, 2), "parent_locs.size() == 1");
    }
    {
        REFCLK_CLUSTER_FIXTURE t({{4, {0}}});
        // No parent of the buffer carries a BONDED_IO_PAD resource, so no sub-cluster is found.
        FTK_EXPECT_INTERNAL_ERROR(t.cluster_all(t.m->BONDED_IO_PAD, 2), "sub_cluster != NULL");
    }
}

namespace {

// The routing fixture with the clock-driver and register port symbols the node
// operations translate through.
struct PORT_NODE_FIXTURE : ROUTING_FIXTURE {
    PORT_NODE_FIXTURE() {
        m->m_preinitialized_location_types.insert(m->FF);
        m->initialize_iport_symbols(m->m_preinitialized_location_types);
    }
    // A bare location with the given types, added under a parent when one is given.
    FPP_LOCATION* location(const std::vector<FPP_SYMBOL>& types, FPP_LOCATION* parent) {
        FPP_LOCATION* location = FPP_LOCATION::create(f.fpp_device.get());
        location->set_types(types);
        if (parent != nullptr) parent->add_child(location);
        return location;
    }
    // The port symbol for bit index of the type's IN_CLK, the name the port nodes are looked up
    // by.
    FPP_SYMBOL in_clk(FPP_SYMBOL type, unsigned short index) const {
        return m->iport_enum_to_symbol(type, DB_IPORT_IN_CLK, index).second;
    }
};

}  // namespace

// Checks the input port nodes made when a routing element enters a location: one node per type of
// the location, held by its clock-mux group ancestor.
TEST(FtkModuleClocksRrGraph, InputPortNodes) {
    PORT_NODE_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    FPP_LOCATION* group = t.location({m->CLKMUX_GROUP}, nullptr);
    FPP_LOCATION* both = t.location({m->CLKENA, m->CLKSELECT}, group);

    // Two types: the element keeps a node of its own feeding each type's port node.
    FPP_RR_NODE* a = m->create_rr_node_for_input_gid_if_needed(both, DB_IPORT_IN_CLK, 0, t.gid(RE_A));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->location(), nullptr);
    EXPECT_EQ(a, t.node(RE_A));
    FPP_RR_NODE* clkena_port = group->rr_node(t.in_clk(m->CLKENA, 0));
    FPP_RR_NODE* clkselect_port = group->rr_node(t.in_clk(m->CLKSELECT, 0));
    ASSERT_NE(clkena_port, nullptr);
    ASSERT_NE(clkselect_port, nullptr);
    const std::vector<FPP_RR_NODE*> ports{clkena_port, clkselect_port};
    EXPECT_EQ(a->fanout(), ports);
    // A new port node starts at capacity 1; after B it is 2.
    EXPECT_EQ(clkena_port->capacity(), 1);

    // Each new source raises the capacity of every existing port node by one; a source
    // seen before adds nothing.
    FPP_RR_NODE* b = m->create_rr_node_for_input_gid_if_needed(both, DB_IPORT_IN_CLK, 0, t.gid(RE_B));
    EXPECT_EQ(b->fanout(), ports);
    EXPECT_EQ(m->create_rr_node_for_input_gid_if_needed(both, DB_IPORT_IN_CLK, 0, t.gid(RE_B)), b);
    // B counts once: asking again returns the same node and the ports stay at 2.
    for (const FPP_RR_NODE* port : ports) EXPECT_EQ(port->capacity(), 2);
    // On the two-type location the illegal gid is refused, though the port nodes already exist.
    FTK_EXPECT_INTERNAL_ERROR(m->create_rr_node_for_input_gid_if_needed(both, DB_IPORT_IN_CLK, 0,
                                                                        static_cast<DEV_GLOBAL_ID>(-1)),
                              "port_gid != DEV_ILLEGAL_GLOBAL_ID");

    // One type: the port node itself is the element's node.
    FPP_LOCATION* single_group = t.location({m->CLKMUX_GROUP}, nullptr);
    FPP_LOCATION* clkena = t.location({m->CLKENA}, single_group);
    FPP_RR_NODE* c = m->create_rr_node_for_input_gid_if_needed(clkena, DB_IPORT_IN_CLK, 0, t.gid(RE_C));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c, single_group->rr_node(t.in_clk(m->CLKENA, 0)));
    EXPECT_EQ(c, t.node(RE_C));
    EXPECT_EQ(c->payload(), static_cast<int64_t>(t.gid(RE_C)));
    // On the one-type location the existing port node is returned for the illegal gid instead of
    // an internal error.
    EXPECT_EQ(m->create_rr_node_for_input_gid_if_needed(clkena, DB_IPORT_IN_CLK, 0, static_cast<DEV_GLOBAL_ID>(-1)), c);
    // With the verify setting a port node registered for another element is an error.
    m->m_verify_rr_nodes = true;
    // E gets a node of its own first, so the port node found for E is a different node.
    m->create_rr_node_if_needed(t.gid(RE_E));
    FTK_EXPECT_INTERNAL_ERROR(m->create_rr_node_for_input_gid_if_needed(clkena, DB_IPORT_IN_CLK, 0, t.gid(RE_E)),
                              "port_rr == re_rr");

    // A location with no clock-mux group ancestor has nowhere to hold the port node.
    FPP_LOCATION* orphan = t.location({m->CLKENA}, nullptr);
    FTK_EXPECT_INTERNAL_ERROR(m->create_rr_node_for_input_gid_if_needed(orphan, DB_IPORT_IN_CLK, 0, t.gid(RE_C)),
                              "Cannot find ancestor of type CLKMUX_GROUP for locations " + orphan->name());
}

// Checks connect_rr_node_to_iports, which hooks a given node into a location's input port node on
// its clock-mux group.
TEST(FtkModuleClocksRrGraph, ConnectingANodeToInputPorts) {
    PORT_NODE_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    FPP_LOCATION* group = t.location({m->CLKMUX_GROUP}, nullptr);
    FPP_LOCATION* clkena = t.location({m->CLKENA}, group);
    // The clock select's input bus: a clock buffer has one clock input.
    FPP_LOCATION* select = t.location({m->CLKSELECT}, group);
    FPP_RR_NODE* src = FPP_RR_NODE::create(t.f.fpp_device.get());
    m->connect_rr_node_to_iports(src, select, DB_IPORT_IN_CLK, 2);
    FPP_RR_NODE* port = group->rr_node(t.in_clk(m->CLKSELECT, 2));
    ASSERT_NE(port, nullptr);
    // Port nodes made by this call have unlimited capacity, unlike those counted per source in
    // InputPortNodes.
    EXPECT_EQ(port->capacity(), INT_MAX);
    EXPECT_EQ(src->fanout(), std::vector<FPP_RR_NODE*>{port});
    // Repeating the call adds no second edge.
    m->connect_rr_node_to_iports(src, select, DB_IPORT_IN_CLK, 2);
    EXPECT_EQ(src->fanout(), std::vector<FPP_RR_NODE*>{port});
    // The port's own node is skipped.
    m->connect_rr_node_to_iports(port, select, DB_IPORT_IN_CLK, 2);
    EXPECT_TRUE(port->fanout().empty());
    EXPECT_TRUE(t.f.compile.capture().internal_errors().empty());

    // A null source or a null location is refused before anything else.
    FTK_EXPECT_INTERNAL_ERROR(m->connect_rr_node_to_iports(nullptr, clkena, DB_IPORT_IN_CLK, 0), "src_rr != NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->connect_rr_node_to_iports(src, nullptr, DB_IPORT_IN_CLK, 0), "location != NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->connect_rr_node_to_iports(port, clkena, DB_IPORT_IN_CLK, 0),
                              "CLOCKS: src_rr " + std::to_string(port->id()) + " gid " +
                                  std::to_string(static_cast<unsigned>(port->payload())) + " has fanout!");
    // A port node already made with default capacity is not reused: the capacity check fails and
    // no edge reaches it.
    FPP_RR_NODE* limited = FPP_RR_NODE::create(group, t.in_clk(m->CLKSELECT, 1));
    FTK_EXPECT_INTERNAL_ERROR(m->connect_rr_node_to_iports(src, select, DB_IPORT_IN_CLK, 1),
                              "iport_rr->capacity() == INT_MAX");
    EXPECT_TRUE(limited->fanin().empty());
    FPP_LOCATION* orphan = t.location({m->CLKENA}, nullptr);
    FTK_EXPECT_INTERNAL_ERROR(m->connect_rr_node_to_iports(src, orphan, DB_IPORT_IN_CLK, 0),
                              "Cannot find ancestor of type CLKMUX_GROUP for locations " + orphan->name());
}

// Checks that a row-clock element feeds the IPORT_ROWCLK of the row-clock region covering its
// position.
TEST(FtkModuleClocksRrGraph, RowClockElementFeedsItsRegion) {
    ROUTING_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    // Before the region model exists there is no region wrapper to look up.
    FTK_EXPECT_INTERNAL_ERROR(m->connect_rowclk_re_to_destinations_by_mcf(t.gid(RE_D)),
                              "rowclk_region_wrapper != NULL");
    FTK_CLOCKS_XY_TO_LOCATIONS xy;
    m->add_all_locations_to_xy(&xy);
    // The xy grid is filled before the regions are made, the order the walk fixtures use as well.
    m->create_core_region_locations();
    FPP_RR_NODE* d = m->connect_rowclk_re_to_destinations_by_mcf(t.gid(RE_D));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d, t.node(RE_D));
    // D sits at (2, 2), so it feeds the input of the region there.
    const FPP_LOCATION* region = m->m_core_locations->rowclk_region_for_xy(2, 2)->m_location;
    EXPECT_EQ(d->fanout(), std::vector<FPP_RR_NODE*>{region->rr_node(m->IPORT_ROWCLK)});
    // A second call returns the same node and adds no edge.
    EXPECT_EQ(m->connect_rowclk_re_to_destinations_by_mcf(t.gid(RE_D)), d);
    EXPECT_EQ(d->fanout().size(), 1u);
    FTK_EXPECT_INTERNAL_ERROR(m->connect_rowclk_re_to_destinations_by_mcf(t.gid(RE_A)), "this->is_rowclk_re(re_gid)");
}

// Checks that a location walk which reaches nothing leaves the device without nodes.
TEST(FtkModuleClocksRrGraph, LocationWalkThatReachesNothingMakesNoNode) {
    REFCLK_CLUSTER_FIXTURE t({{4, {}}});
    FTK_MODULE_CLOCKS* m = t.m;
    m->m_preinitialized_location_types.insert(m->FF);
    // This device has no clock drivers, so no CLKENA is reachable from the buffer within four hops
    // and the result list is empty.
    EXPECT_TRUE(m->connect_to_locations_by_mcf(t.ibufs_[0], DB_OPORT_BUFFER_OUT, m->CLKENA, DB_IPORT_IN_CLK, 4).empty());
    EXPECT_TRUE(t.f.fpp_device->rr_nodes().empty());
    EXPECT_TRUE(t.f.compile.capture().internal_errors().empty());
}

namespace {

// A spine wire at (5, 5) reaching a register's clock input at (6, 6) in three hops
// through a wire and an interior zero-length element, and in two straight to that
// element; a core wire also feeds the clock. The register's second clock bit has a
// purely redundant edge; its enable is of another element. A second register at
// (2, 6) gets no location. A row clock at (1, 1).
const FTK_TEST_CLOCK_RE W_START{DEV_ELEMENT_SCLK, 5, 5, 0, 0, 1};
// Fields are element, x, y, z, index and length, as in the routing device above.
const FTK_TEST_CLOCK_RE W_WIRE{DEV_ELEMENT_IO_WIRE, 6, 5, 0, 0, 1};
const FTK_TEST_CLOCK_RE W_ZERO{DEV_ELEMENT_IO_WIRE, 6, 5, 0, 1, 0};
const FTK_TEST_CLOCK_RE W_FF_CLK{DEV_ELEMENT_IO_CLK_IN, 6, 6, 0, 0, 0};
const FTK_TEST_CLOCK_RE W_FF_CLK1{DEV_ELEMENT_IO_CLK_IN, 6, 6, 0, 1, 0};
const FTK_TEST_CLOCK_RE W_FF_ENA{DEV_ELEMENT_IO_DATA_IN, 6, 6, 0, 0, 0};
const FTK_TEST_CLOCK_RE W_CORE{DEV_ELEMENT_CORE_H_WIRE, 5, 6, 0, 0, 1};
const FTK_TEST_CLOCK_RE W_ROWCLK{DEV_ELEMENT_LABC, 1, 1, 0, 0, 1};
const FTK_TEST_CLOCK_RE W_OTHER_FF_CLK{DEV_ELEMENT_IO_CLK_IN, 2, 6, 0, 0, 0};

FTK_TEST_CLOCK_DEVICE walk_device() {
    FTK_TEST_CLOCK_DEVICE device;
    device.route_elements = {W_START, W_WIRE, W_ZERO, W_FF_CLK, W_FF_CLK1, W_FF_ENA, W_CORE, W_ROWCLK, W_OTHER_FF_CLK};
    // Indexes: 0 start, 1 wire, 2 zero-length, 3 clock bit 0, 4 clock bit 1, 5 enable, 6 core
    // wire, 7 row clock, 8 the other register's clock. So start, wire, zero-length, clock is three
    // hops; start, zero-length, clock two; start, core, clock two.
    device.route_edges = {{0, 1}, {1, 2}, {2, 3}, {0, 2}, {0, 6}, {6, 3}};
    // The redundant edge runs from clock bit 1 into clock bit 0.
    device.redundant_route_edges = {{4, 3}};
    // The two-bit clock from IO_CLK_IN index 0 covers W_FF_CLK and W_FF_CLK1; the enable is
    // IO_DATA_IN index 0.
    device.ports[DEV_ELEMENT_FF] = {{IN, DB_IPORT_CLK, DEV_ELEMENT_IO_CLK_IN, 0, 2, true, "clk"},
                                    {IN, DB_IPORT_ENA, DEV_ELEMENT_IO_DATA_IN, 0, 1, true, "ena"},
                                    {IN, DB_IPORT_DATAIN, DEV_ELEMENT_INVALID, 0, 1, true, "d"}};
    device.blocks = {{DEV_ELEMENT_FF, 6, 6, 0}, {DEV_ELEMENT_FF, 2, 6, 0}};
    return device;
}

// The register at (6, 6) in an I/O cluster, the region model, the grid of locations and
// a cache of both registers.
struct WALK_FIXTURE {
    // Seeds FF and its port symbols, places the register at (6, 6) under an I/O cluster, then
    // fills the xy grid, builds the core regions and caches the gids of both registers; the
    // register at (2, 6) is cached but has no location.
    WALK_FIXTURE() : f(walk_device()), m(f.create_for_device()) {
        m->m_preinitialized_location_types.insert(m->FF);
        m->initialize_iport_symbols(m->m_preinitialized_location_types);
        ff_location = m->create_location_with_gid(m->FF, block(6, 6), true);
        cluster = FPP_LOCATION::create(f.fpp_device.get());
        cluster->add_type(m->IO_CLUSTER);
        cluster->add_child(ff_location);
        m->add_all_locations_to_xy(&xy);
        m->create_core_region_locations();
        gids.insert_dest_gids(place_info(), DEV_ELEMENT_FF);
    }
    const DYGR_PLACE_INFO* place_info() const {
        return f.compile.device()->get_die_info()->get_dygr_die_info()->get_place_info();
    }
    DEV_GLOBAL_ID block(int x, int y) const { return place_info()->get_global_id(DEV_ELEMENT_FF, x, y, 0); }
    DEV_GLOBAL_ID gid(const FTK_TEST_CLOCK_RE& re) const { return f.route_element(re); }
    FPP_RR_NODE* node(const FTK_TEST_CLOCK_RE& re) const { return m->get_rr_node_for_gid(gid(re)); }
    // An xy walk from a test element with the fixture's caches; grid may be null.
    FPP_RR_NODE* xy_walk(const FTK_TEST_CLOCK_RE& re, int hops, const FTK_CLOCKS_XY_TO_LOCATIONS* grid) {
        return m->connect_re_to_xy_destinations_by_mcf(grid, gid(re), &gids, input_blocks, hops);
    }
    // The cluster's IPORT_IOCLK node, where the register's summarized clock arrives; null until a
    // walk makes it.
    FPP_RR_NODE* ioclk() const { return cluster->rr_node(m->IPORT_IOCLK); }
    FTK_TEST_CLOCK_MODULE_FIXTURE f;
    FTK_MODULE_CLOCKS* m;
    FPP_LOCATION* ff_location;
    FPP_LOCATION* cluster;
    FTK_CLOCKS_XY_TO_LOCATIONS xy;
    FTK_CLOCKS_GID_CACHE gids;
    FTK_CLOCKS_RE_INPUT_BLOCK_CACHE input_blocks;
};

}  // namespace

// Checks get_re_input_block, which finds the block and input port a routing element enters, and
// its per-block cache.
TEST(FtkModuleClocksWalks, InputBlockOfARoutingElement) {
    WALK_FIXTURE t;
    struct CASE {
        const FTK_TEST_CLOCK_RE* re;
        bool enters;
        int port;
        unsigned short index;
    };
    // The enable comes after the clock: the block's entry answers for both elements.
    const CASE cases[] = {
        {&W_FF_CLK, true, DB_IPORT_CLK, 0}, {&W_FF_ENA, true, DB_IPORT_ENA, 0}, {&W_FF_CLK1, false, 0, 0},
        {&W_WIRE, false, 0, 0},             {&W_ZERO, false, 0, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(t.gid(*c.re));
        DB_INPUT_PORT_TYPE port = DB_IPORT_DATAA;
        unsigned short index = 7;
        // A miss returns DEV_ILLEGAL_GLOBAL_ID and sets the port to DB_MAX_INPUT_PORT_TYPE; the
        // index is checked only on a hit.
        const DEV_GLOBAL_ID block = t.m->get_re_input_block(t.input_blocks, t.gid(*c.re), &port, &index);
        EXPECT_EQ(block, c.enters ? t.block(6, 6) : DEV_ILLEGAL_GLOBAL_ID);
        EXPECT_EQ(port, c.enters ? c.port : DB_MAX_INPUT_PORT_TYPE);
        if (c.enters) {
            EXPECT_EQ(index, c.index);
        }
    }
    // One block was looked up, so the cache holds one entry and remembers it as the last block.
    EXPECT_EQ(t.input_blocks.m_block_iports.size(), 1u);
    EXPECT_EQ(t.input_blocks.m_last_block_gid, t.block(6, 6));
    DB_INPUT_PORT_TYPE port;
    unsigned short index;
    // The port output is reset before a gid that is no routing element is refused.
    FTK_EXPECT_INTERNAL_ERROR(t.m->get_re_input_block(t.input_blocks, t.block(6, 6), &port, &index), "re != NULL");
    EXPECT_EQ(port, DB_MAX_INPUT_PORT_TYPE);
    FTK_EXPECT_INTERNAL_ERROR(t.m->get_re_input_block(t.input_blocks, t.gid(W_FF_CLK), nullptr, &index),
                              "iport_type != NULL");
}

// Checks the xy walk with budget 0, which examines only the start element.
TEST(FtkModuleClocksWalks, XyWalkLimitZeroExaminesOnlyTheStart) {
    WALK_FIXTURE t;
    EXPECT_EQ(t.xy_walk(W_START, 0, &t.xy), nullptr);
    // The core regions made by the fixture already own nodes, so counting starts from that total.
    EXPECT_TRUE(t.f.fpp_device->rr_nodes().size() > 0);
    const size_t region_nodes = t.f.fpp_device->rr_nodes().size();
    // The register's clock element is itself a hit: it keeps a node of its own that feeds the
    // cluster's IPORT_IOCLK.
    FPP_RR_NODE* clk = t.xy_walk(W_FF_CLK, 0, &t.xy);
    ASSERT_NE(clk, nullptr);
    EXPECT_EQ(clk->fanout(), std::vector<FPP_RR_NODE*>{t.ioclk()});
    // A row-clock element is a hit too, feeding the IPORT_ROWCLK of its region at (1, 1).
    FPP_RR_NODE* rowclk = t.xy_walk(W_ROWCLK, 0, &t.xy);
    ASSERT_NE(rowclk, nullptr);
    EXPECT_EQ(rowclk->fanout(),
              std::vector<FPP_RR_NODE*>{t.m->m_core_locations->rowclk_region_for_xy(1, 1)->m_location->rr_node(
                  t.m->IPORT_ROWCLK)});
    // The two hits add three nodes in all.
    EXPECT_EQ(t.f.fpp_device->rr_nodes().size(), region_nodes + 3);
    EXPECT_TRUE(t.f.compile.capture().internal_errors().empty());
}

// Checks that the xy walk reuses what the first visit to an element produced, for better or worse.
TEST(FtkModuleClocksWalks, XyWalkKeepsWhatTheFirstVisitMade) {
    {
        // The zero-length element is met first with no hops left; met again straight from
        // the start with one hop left, it still gives nothing.
        WALK_FIXTURE t;
        EXPECT_EQ(t.xy_walk(W_START, 2, &t.xy), nullptr);
        EXPECT_EQ(t.node(W_ZERO), nullptr);
        // A larger budget in a later walk still gives nothing.
        EXPECT_EQ(t.xy_walk(W_START, 5, &t.xy), nullptr);
    }
    {
        WALK_FIXTURE t;
        t.m->m_show_mcf_routing = true;
        // Budget 3 is exactly the long path: start, wire, zero-length, clock.
        FPP_RR_NODE* start = t.xy_walk(W_START, 3, &t.xy);
        ASSERT_NE(start, nullptr);
        // The start feeds both the wire and the zero-length element, so the zero-length node
        // serves both the long and the short path.
        EXPECT_EQ(start->fanout(), (std::vector<FPP_RR_NODE*>{t.node(W_WIRE), t.node(W_ZERO)}));
        EXPECT_EQ(t.node(W_ZERO)->fanout(), std::vector<FPP_RR_NODE*>{t.node(W_FF_CLK)});
        // The core wire is examined but not expanded.
        EXPECT_EQ(t.node(W_CORE), nullptr);
        // A later walk from the wire returns its existing node whatever its budget.
        EXPECT_EQ(t.xy_walk(W_WIRE, 9, &t.xy), t.node(W_WIRE));
        const std::vector<std::string> lines = t.f.debug_texts();
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            "CLOCKS: mcf routing [ 0] " + std::string(20, ' ') + " @ IO_CLK_IN x6 y6 z0 i0"),
                  lines.end());
        EXPECT_TRUE(t.f.compile.capture().internal_errors().empty());
    }
}

// Checks how the xy grid prunes the walk from the wire, whose two-hop path runs through the
// interior zero-length element.
TEST(FtkModuleClocksWalks, XyWalkPruning) {
    struct CASE {
        const char* name;
        bool grid;
        bool grid_has_register;
        bool check_pruning;
        bool reached;
    };
    // With the fixture's grid the register near the element is found; an empty grid of the same
    // size has nothing near; with no grid the zero-length element is pruned, unless pruning is
    // checked, when the walk goes on and reports the element as overpruned.
    const CASE cases[] = {
        {"a location above", true, true, false, true},
        {"no location near", true, false, false, false},
        {"no grid", false, false, false, false},
        {"no grid, checked", false, false, true, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        WALK_FIXTURE t;
        t.m->m_check_re_pruning = c.check_pruning;
        FTK_CLOCKS_XY_TO_LOCATIONS empty;
        // The empty grid has the device's limits but holds no location.
        empty.set_xy_limits(FTK_TEST_CLOCK_DEVICE::NX, FTK_TEST_CLOCK_DEVICE::NY);
        const FTK_CLOCKS_XY_TO_LOCATIONS* grid = !c.grid ? nullptr : c.grid_has_register ? &t.xy : &empty;
        FPP_RR_NODE* wire = t.xy_walk(W_WIRE, 2, grid);
        EXPECT_EQ(wire != nullptr, c.reached);
        EXPECT_EQ(t.node(W_ZERO) != nullptr, c.reached);
        const bool overpruned = t.f.compile.capture().has_debug_line_containing(
            "CLOCKS: internal error: Overpruned RE RE " + std::to_string(t.gid(W_ZERO)));
        EXPECT_EQ(overpruned, c.check_pruning);
    }
}

// A block gid is no routing element; unlike the collecting walk, the xy walk makes this an
// internal error.
TEST(FtkModuleClocksWalks, XyWalkOfAMissingElement) {
    WALK_FIXTURE t;
    FTK_EXPECT_INTERNAL_ERROR(t.m->connect_re_to_xy_destinations_by_mcf(&t.xy, t.block(6, 6), &t.gids, t.input_blocks, 3),
                              "CLOCKS: Missing DYGR_ROUTE_ELEMENT for RE GID " + std::to_string(t.block(6, 6)));
}

// Checks the direct walk toward the cached destination gids, which connects a given current node
// rather than building nodes along the way.
TEST(FtkModuleClocksWalks, DirectWalk) {
    WALK_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    FPP_RR_NODE* current = FPP_RR_NODE::create(t.f.fpp_device.get());
    // A destination input takes the current node, and the walk goes on past it.
    m->connect_re_directly_to_dests_by_mcf(current, &t.gids, t.input_blocks, t.gid(W_FF_CLK), 0);
    ASSERT_NE(t.ioclk(), nullptr);
    // Budget 0 on the register's clock element gave the current node an edge to the cluster's
    // IPORT_IOCLK.
    EXPECT_EQ(current->fanout(), std::vector<FPP_RR_NODE*>{t.ioclk()});

    // An element with a node of its own that the current node does not feed.
    FPP_RR_NODE* wire = m->create_rr_node_if_needed(t.gid(W_WIRE));
    m->m_show_mcf_routing = true;
    // Two passes from the start with budget 3 meet the wire, whose node the current node does not
    // feed; the meeting is reported together with the setting that bounds these hops.
    for (int pass = 0; pass < 2; ++pass)
        m->connect_re_directly_to_dests_by_mcf(current, &t.gids, t.input_blocks, t.gid(W_START), 3);
    EXPECT_TRUE(t.f.compile.capture().has_debug_line_containing("missed RR connection " + std::to_string(current->id()) +
                                                                 "->" + std::to_string(wire->id()) +
                                                                 " (may need to increment "
                                                                 "ftk_module_clocks_max_sclk_to_dests_re_hops)"));
    // The start has no node and is walked on each pass; the wire, once per cache.
    const std::vector<std::string> lines = t.f.debug_texts();
    auto count = [&lines](const std::string& text) { return std::count(lines.begin(), lines.end(), text); };
    // Walk lines carry the remaining budget h and are indented 38 - 2h spaces: 34 at budget 2 and
    // 36 at budget 1.
    const std::string from_start = "[ 2] " + std::string(34, ' ') + " " + std::to_string(t.gid(W_START)) + "->" +
                                   std::to_string(t.gid(W_WIRE)) + " (IO_WIRE)";
    const std::string from_wire = "[ 1] " + std::string(36, ' ') + " " + std::to_string(t.gid(W_WIRE)) + "->" +
                                  std::to_string(t.gid(W_ZERO)) + " (IO_WIRE)";
    // Two start lines, one per pass, against a single wire line.
    EXPECT_EQ(count(from_start), 2);
    EXPECT_EQ(count(from_wire), 1);

    // A destination without a location, and an element without a node.
    t.gids.m_gids.push_back(static_cast<unsigned int>(t.block(2, 6)));
    // The other register joins the destinations, and the cache is re-sorted to keep its order.
    std::sort(t.gids.m_gids.begin(), t.gids.m_gids.end());
    m->connect_re_directly_to_dests_by_mcf(current, &t.gids, t.input_blocks, t.gid(W_OTHER_FF_CLK), 0);
    const DYGR_DIE_INFO* die = t.f.compile.device()->get_die_info()->get_dygr_die_info();
    EXPECT_TRUE(t.f.compile.capture().has_debug_line_containing("missing FPP location for block " +
                                                                 die->get_name(t.block(2, 6)) + " (GID " +
                                                                 std::to_string(t.block(2, 6)) + ")"));
    // Walks from every SCLK element; the start has no node of its own, which is logged.
    m->connect_res_directly_to_dests(DEV_ELEMENT_SCLK, &t.gids, t.input_blocks, 3);
    EXPECT_TRUE(t.f.compile.capture().has_debug_line_containing("missing FPP RR node for GID " +
                                                                 std::to_string(t.gid(W_START))));
    // Every problem met in this test is a debug line, none an internal error.
    EXPECT_TRUE(t.f.compile.capture().internal_errors().empty());
}

// Checks that the pedantic setting turns the direct walk's warnings into an internal error.
TEST(FtkModuleClocksWalks, DirectWalkWarningsArePedantic) {
    WALK_FIXTURE t;
    t.f.compile.set_on("ftk_module_clocks_pedantic");
    FTK_EXPECT_INTERNAL_ERROR(t.m->connect_res_directly_to_dests(DEV_ELEMENT_SCLK, &t.gids, t.input_blocks, 3),
                              "!being_pedantic");
}

// Checks the walk that connects a core element to the clock regions containing it and then walks
// on to destinations.
TEST(FtkModuleClocksWalks, CoreRegionWalk) {
    WALK_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    FTK_CLOCKS_CORE_LOCATIONS* core = m->m_core_locations;
    // Without the region model the walk refuses to start; the pointer is restored before the real
    // walk.
    m->m_core_locations = nullptr;
    FTK_EXPECT_INTERNAL_ERROR(m->connect_re_to_core_regions_by_mcf(t.xy, &t.gids, t.input_blocks, t.gid(W_START), 0),
                              "m_core_locations != NULL");
    m->m_core_locations = core;
    // Errors so far are counted so the walk can be shown to add none.
    const size_t errors = t.f.compile.capture().internal_errors().size();
    // The wire already has a node from an earlier walk: it is joined with no hops left.
    FPP_RR_NODE* start = m->connect_re_to_core_regions_by_mcf(t.xy, &t.gids, t.input_blocks, t.gid(W_START), 0);
    ASSERT_NE(start, nullptr);
    // The expected fanout is rebuilt from the same wrappers: each CLK_REGION whose region contains
    // the start contributes its input ports for it, then come the wire and zero-length nodes.
    std::vector<FPP_RR_NODE*> expected;
    for (FTK_CLOCKS_CLK_REGION_WRAPPER* wrapper : m->m_core_locations->m_clk_region_wrappers) {
        if (!wrapper->m_location->has_type(m->CLK_REGION)) continue;
        const DYGR_ROUTE_ELEMENT* re =
            t.f.compile.device()->get_die_info()->get_dygr_die_info()->get_route_info()->get_route_element(
                t.gid(W_START));
        if (!wrapper->is_re_in_region(re)) continue;
        FTK_MODULE_CLOCKS::FTK_RR_NODE_VECTOR iports;
        m->get_clk_region_iports(t.gid(W_START), wrapper->m_location, wrapper->clk_region_type(), &iports);
        expected.insert(expected.end(), iports.begin(), iports.end());
    }
    // The global region's inputs and the north-east quadrant's.
    std::set<const FPP_LOCATION*> regions;
    for (const FPP_RR_NODE* iport : expected) regions.insert(iport->location());
    EXPECT_EQ(regions.size(), 2u);
    expected.push_back(t.node(W_WIRE));
    expected.push_back(t.node(W_ZERO));
    // So region inputs come first in the start's fanout, ahead of its ordinary routing edges.
    EXPECT_EQ(start->fanout(), expected);
    EXPECT_EQ(t.node(W_ZERO)->fanout(), std::vector<FPP_RR_NODE*>{t.node(W_FF_CLK)});
    EXPECT_EQ(t.f.compile.capture().internal_errors().size(), errors);
}

// A walk of no hops from a block output reaches no block input: the user's setting,
// refused, and the walks go on with the defaults.
TEST(FtkModuleClocksWalks, ZeroCounterAndDividerBudgets) {
    // The settings are set after the module is made and are still read when the connectors run.
    WALK_FIXTURE t;
    t.f.compile.set_setting("ftk_module_clocks_max_pll_output_counter_to_clkbuf_re_hops", "0");
    t.f.compile.set_setting("ftk_module_clocks_max_hssi_refclk_divider_to_clkbuf_re_hops", "0");
    // Both connectors run with their budgets at 0 and neither raises an internal error.
    t.m->connect_pll_output_counter_locations_fanouts(t.xy, t.input_blocks);
    t.m->connect_hssi_refclk_divider_locations_fanouts(t.input_blocks);
    EXPECT_TRUE(t.f.compile.capture().internal_errors().empty());
    std::vector<std::string> refused;
    // Records with this number are collected; exactly the two refusals, with each setting's value
    // and accepted range, are expected.
    for (const MSG_RECORD& record : t.f.compile.capture().records())
        if (record.number == 184055) refused.push_back(record.text);
    EXPECT_EQ(refused,
              (std::vector<std::string>{"Setting ftk_module_clocks_max_pll_output_counter_to_clkbuf_re_hops has the "
                                        "value 0, outside the range 1 to 2147483647 that it accepts",
                                        "Setting ftk_module_clocks_max_hssi_refclk_divider_to_clkbuf_re_hops has the "
                                        "value 0, outside the range 1 to 2147483647 that it accepts"}));
}

namespace {

// LVDS outputs fed by output counters: counter k0 feeds a regional clock driver, k1 a
// global one through two wires, k2 feeds nothing; `feeds` names each LVDS output's
// counters by index (3 stands for the regional driver, a source of another kind).
struct LVDS_CASE {
    const char* name;
    std::vector<std::vector<int>> feeds;
    // Whether each LVDS output is expected to carry HAS_SHARED_GCLK_COUNTER, by index.
    std::vector<bool> marked;
    // Condition text of the expected internal error, or null when the step must succeed.
    const char* internal_error;
};

// Builds a case's counters, two clock-mux groups and LVDS outputs by hand on top of a
// WALK_FIXTURE, and wires each LVDS output's IOCLK node from the sources its feeds list names;
// only the regional group gets clock-type resources (QCLK).
struct LVDS_FIXTURE : WALK_FIXTURE {
    explicit LVDS_FIXTURE(const LVDS_CASE& c) {
        FPP_DEVICE* device = f.fpp_device.get();
        // The counters' output port symbol, found or made by the name "DIVCLK".
        const FPP_SYMBOL divclk = FPP_SYMBOL::get_or_create("DIVCLK");
        FPP_LOCATION* qclk = location(m->CLKMUX_GROUP, "qclk");
        m->add_clkmux_resources_for_clock_type(qclk, m->QCLK);
        FPP_LOCATION* gclk = location(m->CLKMUX_GROUP, "gclk");
        std::vector<FPP_RR_NODE*> sources;
        for (int k = 0; k < 3; ++k) {
            sources.push_back(FPP_RR_NODE::create(location(m->PLL_OUTPUT_COUNTER, "k" + std::to_string(k)), divclk));
        }
        // Source index 3 is the regional group's output, a source that is no counter.
        sources.push_back(FPP_RR_NODE::create(qclk, m->CLKENA_OPORT_OUTCLK));
        // k0 feeds the regional group's INCLK2 directly; k1 reaches the global group's INCLK2
        // through an unplaced wire node.
        sources[0]->add_fanout(FPP_RR_NODE::create(qclk, m->CLKENA_IPORT_INCLK2));
        FPP_RR_NODE* wire = FPP_RR_NODE::create(device);
        sources[1]->add_fanout(wire);
        FPP_RR_NODE* gclk_in = FPP_RR_NODE::create(gclk, m->CLKENA_IPORT_INCLK2);
        wire->add_fanout(gclk_in);
        for (size_t i = 0; i < c.feeds.size(); ++i) {
            lvds_outputs.push_back(location(m->PLL_LVDS_OUTPUT, "lvds" + std::to_string(i)));
            // An empty feeds list leaves that output without any input node.
            if (c.feeds[i].empty()) continue;
            FPP_RR_NODE* in = FPP_RR_NODE::create(lvds_outputs.back(), m->IPORT_IOCLK);
            for (int k : c.feeds[i]) sources[static_cast<size_t>(k)]->add_fanout(in);
        }
    }
    FPP_LOCATION* location(FPP_SYMBOL type, const std::string& name) {
        FPP_LOCATION* made = FPP_LOCATION::create(f.fpp_device.get());
        made->set_name(name);
        made->add_type(type);
        return made;
    }
    std::vector<FPP_LOCATION*> lvds_outputs;
};

}  // namespace

// Checks which LVDS outputs the counter connector marks as sharing a global-clock counter, and the
// shapes it refuses.
TEST(FtkModuleClocksWalks, LvdsOutputsSharingAGlobalCounter) {
    // In "shared" each output pairing k1 with another counter is marked and the k0, k2 pair is
    // not; every output must have exactly two sources, all of them counters.
    const LVDS_CASE cases[] = {
        // The second counter drives a global clock through two wires; the first only a
        // regional one.
        {"shared", {{0, 1}, {1, 2}, {0, 2}}, {true, true, false}, nullptr},
        // An output no walk reached has no counter at all.
        {"unreached", {{0, 1}, {}}, {}, "counters.size() == 2"},
        {"one counter", {{1}}, {}, "counters.size() == 2"},
        {"three counters", {{0, 1, 2}}, {}, "counters.size() == 2"},
        {"not a counter", {{0, 3}}, {}, "counter_oport_type == source->port()"},
    };
    for (const LVDS_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        LVDS_FIXTURE t(c);
        if (c.internal_error != nullptr) {
            FTK_EXPECT_INTERNAL_ERROR(t.m->connect_pll_output_counter_locations_fanouts(t.xy, t.input_blocks),
                                      c.internal_error);
            continue;
        }
        t.m->connect_pll_output_counter_locations_fanouts(t.xy, t.input_blocks);
        EXPECT_TRUE(t.f.compile.capture().internal_errors().empty());
        for (size_t i = 0; i < c.marked.size(); ++i) {
            SCOPED_TRACE(i);
            // The mark's remaining amount, read with FPP_NULL, is 100.
            FPP_RESOURCE* shared = t.lvds_outputs[i]->resource(t.m->HAS_SHARED_GCLK_COUNTER, FPP_NULL);
            ASSERT_EQ(shared != nullptr, c.marked[i]);
            if (shared != nullptr) {
                EXPECT_EQ(shared->get_remaining(FPP_NULL), 100);
            }
        }
    }
}

// With m_disable_gclk_lvds_output_sharing off the outputs are not examined, so a one-counter
// output raises no error and gets no mark.
TEST(FtkModuleClocksWalks, LvdsOutputsNotExaminedWithSharingAllowed) {
    const LVDS_CASE one_counter{"one counter", {{1}}, {}, nullptr};
    LVDS_FIXTURE t(one_counter);
    t.m->m_disable_gclk_lvds_output_sharing = false;
    t.m->connect_pll_output_counter_locations_fanouts(t.xy, t.input_blocks);
    EXPECT_TRUE(t.f.compile.capture().internal_errors().empty());
    EXPECT_EQ(t.lvds_outputs[0]->resource(t.m->HAS_SHARED_GCLK_COUNTER, FPP_NULL), nullptr);
}

// Checks that a counter whose path ends in a node without fanout fails the walk.
TEST(FtkModuleClocksWalks, CounterReachingADeadEndWire) {
    const LVDS_CASE c{"dead end", {{0, 2}}, {}, nullptr};
    LVDS_FIXTURE t(c);
    // k2's first node is its DIVCLK output, the only node the fixture gave it.
    FPP_RR_NODE* k2 = t.f.fpp_device->locations(t.m->PLL_OUTPUT_COUNTER)[2]->rr_nodes()[0];
    // The extra unplaced node has no fanout, so the path from k2 ends nowhere.
    k2->add_fanout(FPP_RR_NODE::create(t.f.fpp_device.get()));
    FTK_EXPECT_INTERNAL_ERROR(t.m->connect_pll_output_counter_locations_fanouts(t.xy, t.input_blocks), "dst");
}

namespace {

// Resource names only, in the location's order.
std::vector<std::string> resource_names_of(const FPP_LOCATION* location) {
    std::vector<std::string> names;
    for (FPP_RESOURCE* resource : location->resources()) names.push_back(resource->name().name());
    return names;
}

// The locations of the nodes that start every path into `node`.
std::vector<const FPP_LOCATION*> source_locations_of(const FPP_RR_NODE* node) {
    // Lets tests check which kind of location drives a port node, whatever wires lie in between.
    std::vector<FPP_RR_NODE*> sources;
    fpp_get_sources(node, &sources, INT_MAX, INT_MAX, false);
    std::vector<const FPP_LOCATION*> locations;
    for (const FPP_RR_NODE* source : sources) locations.push_back(source->location());
    return locations;
}

// Total edges of the device's RR graph, counted from each node's fanout.
size_t edges_of(const FPP_DEVICE* device) {
    size_t edges = 0;
    for (const FPP_RR_NODE* node : device->rr_nodes()) edges += node->fanout().size();
    return edges;
}

// The module on a default part with the clock-driver groups, PLL groups and region model
// built as the device stage builds them before its walks.
struct DEFAULT_PART_FIXTURE {
    // Members are built in declaration order, f, then own from f, then m from own; the steps
    // mirror the device stage up to its walks, and the region model is made here before the grid
    // and regions are filled.
    explicit DEFAULT_PART_FIXTURE(DEV_FAMILY_ENUM family)
        : f(family, FTK_TEST_MODULE_DESC{}, catalogue_build_default_device(family), nullptr, false),
          own(default_part_clocks_module(f)),
          m(own.get()) {
        m->load_preinitialized_locations();
        // The termination module's blocks under I/O clusters have no element the clock
        // module translates, so they get no port symbols here.
        FTK_MODULE_CLOCKS::FTK_SYMBOL_SET ioclk_types;
        for (const FPP_SYMBOL& type : m->get_ioclk_destinations()) {
            // IO_PAD and types the module maps to no device element get no port symbols.
            if (type != m->IO_PAD && m->symbol_to_dev_element_enum(type) != DEV_ELEMENT_INVALID) ioclk_types.insert(type);
        }
        m->initialize_iport_symbols(ioclk_types);
        build_clkmux_groups(m);
        build_pll_groups(m);
        m->m_core_locations = new FTK_CLOCKS_CORE_LOCATIONS();
        m->add_all_locations_to_xy(&xy);
        m->create_core_region_locations();
    }
    // Teardown mirrors LocationStepsRunOnEveryDefaultPart: cleanup, delete the module, then
    // destroy the singleton.
    ~DEFAULT_PART_FIXTURE() {
        m->cleanup_device();
        own.reset();
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
    }
    FTK_TEST_MODULE_FIXTURE f;
    std::unique_ptr<FTK_MODULE_CLOCKS> own;
    FTK_MODULE_CLOCKS* m = nullptr;
    FTK_CLOCKS_XY_TO_LOCATIONS xy;
};

// The test device with a PLL group of half groups at (0, 2) and (0, 4), and one port of
// a catalogue block type edited.
template <class EDIT>
FTK_TEST_CLOCK_DEVICE pll_device_with_port(DEV_ELEMENT_ENUM element, int port_type, EDIT edit) {
    // Copies the family's catalogue ports for one element and applies edit to each port of the
    // given type, on a device with one PLL group stepping 2 in y.
    FTK_TEST_CLOCK_DEVICE device;
    device.pll_groups = {{0, 2, 0, 2}};
    for (const CATALOGUE_CLOCK_BLOCK& block : catalogue_clock_blocks(device.family)) {
        if (block.element != element) continue;
        device.ports[element] = block.ports;
        for (CATALOGUE_PORT& port : device.ports[element]) {
            if (port.port_type == port_type) edit(port);
        }
    }
    return device;
}

}  // namespace

// Checks how crossbar_fanouts joins every source to every destination.
TEST(FtkModuleClocksSpecialNodes, Crossbar) {
    struct CASE {
        size_t sources;
        size_t dests;
        bool hub;
        size_t edges;
    };
    // Two sources by five destinations are joined directly, ten edges; three by three go through
    // one hub node, three edges in and three out; an empty side makes nothing.
    const CASE cases[] = {{2, 5, false, 10}, {3, 3, true, 6}, {0, 4, false, 0}, {4, 0, false, 0}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.sources) + "x" + std::to_string(c.dests));
        CLOCK_FIXTURE f;
        FTK_MODULE_CLOCKS* m = f.create_for_device();
        FTK_MODULE_CLOCKS::FTK_RR_NODE_VECTOR sources;
        FTK_MODULE_CLOCKS::FTK_RR_NODE_VECTOR dests;
        for (size_t i = 0; i < c.sources; ++i) sources.push_back(FPP_RR_NODE::create(f.fpp_device.get()));
        for (size_t i = 0; i < c.dests; ++i) dests.push_back(FPP_RR_NODE::create(f.fpp_device.get()));
        m->crossbar_fanouts(sources, dests);
        EXPECT_EQ(edges_of(f.fpp_device.get()), c.edges);
        EXPECT_EQ(f.fpp_device->rr_nodes().size(), c.sources + c.dests + (c.hub ? 1 : 0));
        if (c.hub) {
            // The hub is the last node made, named "<crossbar>", with unlimited capacity and the
            // destinations in order as its fanout.
            const FPP_RR_NODE* hub = f.fpp_device->rr_nodes().back();
            EXPECT_EQ(hub->name(), "<crossbar>");
            EXPECT_EQ(hub->capacity(), INT_MAX);
            EXPECT_EQ(std::vector<FPP_RR_NODE*>(hub->fanout().begin(), hub->fanout().end()),
                      std::vector<FPP_RR_NODE*>(dests.begin(), dests.end()));
        }
    }
}

// Checks the core supernode, the fake group's output and the two hooks that connect to them.
TEST(FtkModuleClocksSpecialNodes, SupernodeAndHooks) {
    CLOCK_FIXTURE f;
    FTK_MODULE_CLOCKS* m = f.create_for_device();
    m->m_preinitialized_location_types.insert(m->FF);
    FPP_RR_NODE* node = FPP_RR_NODE::create(f.fpp_device.get());
    // Both hooks answer false and add nothing while the module is null or its supernode and fake
    // group do not exist.
    EXPECT_FALSE(ftk_clocks_module_add_fanin_to_core_routing_supernode(nullptr, node));
    EXPECT_FALSE(ftk_clocks_module_add_fanin_to_core_routing_supernode(m, node));
    EXPECT_FALSE(ftk_clocks_module_add_fanout_to_fake_clkmux_group_clkout(nullptr, node));
    EXPECT_FALSE(ftk_clocks_module_add_fanout_to_fake_clkmux_group_clkout(m, node));
    EXPECT_TRUE(node->fanout().empty());

    m->create_core_routing_supernode();
    FPP_RR_NODE* supernode = m->m_core_routing_supernode;
    ASSERT_NE(supernode, nullptr);
    EXPECT_EQ(supernode->name(), "core routing node");
    // The supernode costs 100000, has unlimited capacity and belongs to no location.
    EXPECT_EQ(supernode->cost(), 100000);
    EXPECT_EQ(supernode->capacity(), INT_MAX);
    EXPECT_EQ(supernode->location(), nullptr);
    EXPECT_TRUE(ftk_clocks_module_add_fanin_to_core_routing_supernode(m, node));
    EXPECT_EQ(node->fanout(), std::vector<FPP_RR_NODE*>{supernode});
    // The supernode can be made only once.
    FTK_EXPECT_INTERNAL_ERROR(m->create_core_routing_supernode(), "this->m_core_routing_supernode == NULL");

    m->create_fake_clkena_location();
    ASSERT_TRUE(m->fake_clkmux_group_exists());
    EXPECT_TRUE(ftk_clocks_module_add_fanout_to_fake_clkmux_group_clkout(m, node));
    EXPECT_EQ(m->m_fake_clkmux_group_clkout->fanout(), std::vector<FPP_RR_NODE*>{node});
    // After cleanup_device both hooks answer false again, as before the nodes were made.
    EXPECT_TRUE(m->cleanup_device());
    EXPECT_FALSE(ftk_clocks_module_add_fanin_to_core_routing_supernode(m, node));
    EXPECT_FALSE(ftk_clocks_module_add_fanout_to_fake_clkmux_group_clkout(m, node));
}

// Checks the fake clock-mux group: its resources, its output's fanout and its input from the
// supernode, with merging on and off.
TEST(FtkModuleClocksSpecialNodes, FakeClockDriverGroup) {
    for (bool merging : {true, false}) {
        SCOPED_TRACE(merging);
        CLOCK_FIXTURE f(clock_driver_device());
        FTK_MODULE_CLOCKS* m = f.create_for_device();
        m->m_enable_merging = merging;
        m->m_preinitialized_location_types.insert(m->FF);
        build_clkmux_groups(m);
        std::vector<FPP_LOCATION*> groups = f.fpp_device->locations(m->CLKMUX_GROUP);
        // clock_driver_device yields four groups; the first three are used below.
        ASSERT_GE(groups.size(), 3u);
        FPP_DEVICE* device = f.fpp_device.get();
        // Two drivers reach one port, one through a wire that also feeds a second port and
        // sits on a cycle; the third driver has no output node.
        FPP_LOCATION* sink = FPP_LOCATION::create(device);
        FPP_RR_NODE* port_a = FPP_RR_NODE::create(sink, m->IPORT_IOCLK);
        FPP_RR_NODE* port_b = FPP_RR_NODE::create(sink, m->IPORT_ROWCLK);
        FPP_RR_NODE* wire = FPP_RR_NODE::create(device);
        FPP_RR_NODE* loop = FPP_RR_NODE::create(device);
        FPP_RR_NODE* out0 = FPP_RR_NODE::create(groups[0], m->CLKENA_OPORT_OUTCLK);
        FPP_RR_NODE* out1 = FPP_RR_NODE::create(groups[1], m->CLKENA_OPORT_OUTCLK);
        out0->add_fanout(wire);
        wire->add_fanout(loop);
        loop->add_fanout(wire);
        wire->add_fanout(port_a);
        wire->add_fanout(port_b);
        out1->add_fanout(port_a);
        // Making the fake group also hangs its clock input off the supernode, as checked below, so
        // the supernode is made first.
        m->create_core_routing_supernode();
        m->create_fake_clkena_location();

        FPP_LOCATION* fake = m->m_fake_clkmux_group_clkout->location();
        ASSERT_NE(fake, nullptr);
        EXPECT_EQ(fake->name(), "CLKMUXGROUP_FAKE");
        ASSERT_EQ(fake->children().size(), 1u);
        EXPECT_EQ(fake->children()[0]->name(), "CLKENA_FAKE");
        EXPECT_EQ(fake->children()[0]->types(), std::vector<FPP_SYMBOL>{m->CLKENA});
        // The fake group excludes all four clock types, then UNMERGEABLE_CLKENA; merging adds the
        // merge range last.
        std::vector<std::string> expected{"NOT_GCLK", "NOT_SIDECLK", "NOT_QCLK", "NOT_PCLK", "UNMERGEABLE_CLKENA"};
        if (merging) expected.push_back("FFPLL_MERGE_GROUP");
        EXPECT_EQ(resource_names_of(fake), expected);
        // The fake output feeds each port reached from the real groups' outputs once, in the order
        // found, with the wire's loop walked without repeats.
        EXPECT_EQ(m->m_fake_clkmux_group_clkout->fanout(), (std::vector<FPP_RR_NODE*>{port_a, port_b}));
        ASSERT_EQ(m->m_core_routing_supernode->fanout().size(), 1u);
        EXPECT_EQ(m->m_core_routing_supernode->fanout()[0]->name(), "CLKENA_FAKE.inclk");
        // The third group has no output node, which is only logged.
        EXPECT_TRUE(f.compile.capture().has_debug_line_containing("CLKMUX_GROUP " + groups[2]->name() +
                                                                  " has no DB_CLOCK_OUT port!"));
        // A second fake group is refused.
        FTK_EXPECT_INTERNAL_ERROR(m->create_fake_clkena_location(), "!this->fake_clkmux_group_exists()");
    }
}

// Checks that the setting suppresses the fake group.
TEST(FtkModuleClocksSpecialNodes, NoFakeClockDriverGroupBySetting) {
    CLOCK_FIXTURE f;
    f.compile.set_on("ftk_module_clocks_dont_create_fake_clkena_location");
    FTK_MODULE_CLOCKS* m = f.create_for_device();
    m->create_core_routing_supernode();
    m->create_fake_clkena_location();
    EXPECT_FALSE(m->fake_clkmux_group_exists());
    // Not even a clock-mux group location is made.
    EXPECT_TRUE(f.fpp_device->locations(m->CLKMUX_GROUP).empty());
    EXPECT_FALSE(ftk_clocks_module_add_fanout_to_fake_clkmux_group_clkout(m, m->m_core_routing_supernode));
}

// Checks the link from I/O buffers through the core supernode to clock-mux inputs.
TEST(FtkModuleClocksSpecialNodes, InputsThroughTheCore) {
    {
        CLOCK_FIXTURE f;
        FTK_MODULE_CLOCKS* m = f.create_for_device();
        m->create_core_routing_supernode();
        // An empty LEIM list is an internal error unless the do-not-connect flag is on, when the
        // step only logs that it skipped.
        FTK_EXPECT_INTERNAL_ERROR(m->connect_io_to_clkmux_through_core({}), "end_i > 0");
        m->m_do_not_connect_io_to_clkmux_through_core = true;
        m->connect_io_to_clkmux_through_core({});
        EXPECT_TRUE(f.compile.capture().has_debug_line_containing(
            "CLOCKS: did not connect IO to CLKMUX through core via INI"));
    }
    DEFAULT_PART_FIXTURE t(DEV_FAMILY_TORVIK);
    FTK_MODULE_CLOCKS* m = t.m;
    FTK_MODULE_CLOCKS::FTK_RR_NODE_VECTOR leims;
    // The LEIM nodes found are returned through the vector; the supernode then fans out to them in
    // the same order.
    m->connect_leims_to_clkmux_inclks(&leims);
    EXPECT_FALSE(leims.empty());
    m->create_core_routing_supernode();
    m->connect_io_to_clkmux_through_core(leims);
    FPP_RR_NODE* supernode = m->m_core_routing_supernode;
    EXPECT_EQ(std::vector<FPP_RR_NODE*>(supernode->fanout().begin(), supernode->fanout().end()),
              std::vector<FPP_RR_NODE*>(leims.begin(), leims.end()));
    const DEV_PAD_INFO* pads = t.f.compile().device()->get_pad_info();
    size_t connected = 0;
    for (FPP_LOCATION* cluster : t.f.device()->locations(m->IO_CLUSTER)) {
        bool reaches = true;
        // A cluster counts as reaching the supernode only when every one of its pads is a bonded
        // GPIO; a cluster with no pads counts too.
        for (FPP_LOCATION* pad : cluster->descendants(m->IO_PAD)) {
            const DEV_PAD* dev_pad = pads->get_pad_by_global_id(FTK_MODULE::get_gid_from_fpp_location(pad));
            reaches = reaches && dev_pad->get_bool_data(DEV_PAD_BOOL_IS_GPIO) &&
                      dev_pad->get_bool_data(DEV_PAD_BOOL_IS_BONDED);
        }
        const FPP_RR_NODE* out = cluster->rr_node(m->OPORT_BUFFEROUT);
        EXPECT_EQ(out != nullptr && out->has_fanout(supernode), reaches) << cluster->name();
        connected += reaches;
    }
    // At least one cluster on the default part qualifies.
    EXPECT_GT(connected, 0u);
    const std::vector<FPP_LOCATION*> clkenas = t.f.device()->locations(m->CLKENA);
    const std::vector<FPP_LOCATION*> sources = t.f.device()->locations(m->INTERNAL_GLOBAL_SOURCE);
    // One internal global source per CLKENA, at (0, 0) with z equal to its index, whose unlimited
    // CORE_ROUTING output feeds the supernode.
    ASSERT_EQ(sources.size(), clkenas.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        EXPECT_EQ(sources[i]->name(), "INTERNALGLOBAL" + std::to_string(i));
        EXPECT_EQ(sources[i]->x(), 0);
        EXPECT_EQ(sources[i]->y(), 0);
        EXPECT_EQ(sources[i]->z(), static_cast<int>(i));
        const FPP_RR_NODE* core = sources[i]->rr_node(m->OPORT_CORE_ROUTING);
        ASSERT_NE(core, nullptr);
        EXPECT_EQ(core->capacity(), INT_MAX);
        EXPECT_EQ(core->fanout(), std::vector<FPP_RR_NODE*>{supernode});
    }
    EXPECT_TRUE(t.f.capture().internal_errors().empty());
}

// Checks connect_pll_mcntout_to_sclks on every default part and with the feedback port unrouted.
TEST(FtkModuleClocksSpecialNodes, PllFeedbackToSpineClocks) {
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        DEFAULT_PART_FIXTURE t(family);
        FTK_MODULE_CLOCKS* m = t.m;
        m->connect_pll_mcntout_to_sclks();
        EXPECT_TRUE(t.f.capture().internal_errors().empty());
        // The default parts' outputs reach global feedback only.
        for (FPP_LOCATION* pll : t.f.device()->locations(m->FRACTIONAL_PLL)) {
            SCOPED_TRACE(pll->name());
            // No PLL has a QCLK_MCNTOUT node; its GCLK_MCNTOUT node feeds one element, which feeds
            // one SCLK.
            EXPECT_EQ(pll->rr_node(m->OPORT_QCLK_MCNTOUT), nullptr);
            const FPP_RR_NODE* feedback = pll->rr_node(m->OPORT_GCLK_MCNTOUT);
            ASSERT_NE(feedback, nullptr);
            ASSERT_EQ(feedback->fanout().size(), 1u);
            const FPP_RR_NODE* re = feedback->fanout()[0];
            ASSERT_EQ(re->fanout().size(), 1u);
            EXPECT_EQ(t.f.compile().device()->get_die_info()->get_dygr_die_info()->get_element_enum(
                          FTK_MODULE::get_gid_from_fpp_rr_node(re->fanout()[0])),
                      DEV_ELEMENT_SCLK);
        }
    }
    // With FBCLK unrouted the PLL's feedback elements cannot be found, and the message names the
    // block and its index.
    CLOCK_FIXTURE f(pll_device_with_port(DEV_ELEMENT_FRACTIONAL_PLL, DB_OPORT_FBCLK,
                                         [](CATALOGUE_PORT& port) { port.element = DEV_ELEMENT_INVALID; }));
    FTK_MODULE_CLOCKS* m = f.create_for_device();
    build_pll_groups(m);
    FPP_LOCATION* pll = f.fpp_device->locations(m->FRACTIONAL_PLL).front();
    const DEV_GLOBAL_ID gid = FTK_MODULE::get_gid_from_fpp_location(pll);
    const DYGR_DIE_INFO* die = f.compile.device()->get_die_info()->get_dygr_die_info();
    FTK_EXPECT_INTERNAL_ERROR(m->connect_pll_mcntout_to_sclks(),
                              "Cannot find RE GIDs mapped to block GID " + std::to_string(gid) + " (" +
                                  dev_element_debug_name(DEV_ELEMENT_FRACTIONAL_PLL) + "[" +
                                  std::to_string(die->get_index(gid)) + "]) output port " +
                                  DB_OUTPUT_PORT_TYPE_STRING[DB_OPORT_FBCLK]);
}

// Both M-counter output bits reach global feedback: the PLL keeps one port node, which
// feeds both; quadrant feedback is reached by neither.
TEST(FtkModuleClocksSpecialNodes, PllFeedbackOutputsShareThePortNode) {
    // The FBCLK port is widened to two bits.
    FTK_TEST_CLOCK_DEVICE device = pll_device_with_port(DEV_ELEMENT_FRACTIONAL_PLL, DB_OPORT_FBCLK,
                                                        [](CATALOGUE_PORT& port) { port.width = 2; });
    const FTK_TEST_CLOCK_RE out0{DEV_ELEMENT_GCLK_FEEDBACK, 0, 2, 0, 0, 0};
    const FTK_TEST_CLOCK_RE out1{DEV_ELEMENT_GCLK_FEEDBACK, 0, 2, 0, 1, 0};
    const FTK_TEST_CLOCK_RE spine{DEV_ELEMENT_SCLK, 1, 2, 0, 0, 1};
    // Indexes 0 and 1 are the two feedback bits at (0, 2), the PLL's position, and 2 the spine;
    // both bits feed the spine.
    device.route_elements = {out0, out1, spine};
    device.route_edges = {{0, 2}, {1, 2}};
    CLOCK_FIXTURE f(device);
    FTK_MODULE_CLOCKS* m = f.create_for_device();
    build_pll_groups(m);
    m->connect_pll_mcntout_to_sclks();
    EXPECT_TRUE(f.compile.capture().internal_errors().empty());
    FPP_LOCATION* pll = f.fpp_device->location_by_payload(
        f.compile.device()->get_die_info()->get_dygr_die_info()->get_place_info()->get_global_id(
            DEV_ELEMENT_FRACTIONAL_PLL, 0, 2, 0));
    ASSERT_NE(pll, nullptr);
    size_t gclk_ports = 0;
    for (const FPP_RR_NODE* node : pll->rr_nodes()) {
        EXPECT_NE(node->port(), m->OPORT_QCLK_MCNTOUT);
        gclk_ports += node->port() == m->OPORT_GCLK_MCNTOUT;
    }
    // The PLL holds a single GCLK_MCNTOUT node, however many bits reach feedback.
    EXPECT_EQ(gclk_ports, 1u);
    const FPP_RR_NODE* port = pll->rr_node(m->OPORT_GCLK_MCNTOUT);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->fanout(), (std::vector<FPP_RR_NODE*>{m->get_rr_node_for_gid(f.route_element(out0)),
                                                         m->get_rr_node_for_gid(f.route_element(out1))}));
    EXPECT_EQ(m->get_rr_node_for_gid(f.route_element(out0))->fanout(),
              std::vector<FPP_RR_NODE*>{m->get_rr_node_for_gid(f.route_element(spine))});
}

// The first output bit reaches the shared wire one hop short of the feedback, the second
// with hops to spare: what the first walk found barren does not stop the second.
TEST(FtkModuleClocksSpecialNodes, PllFeedbackWalksShareOnlyWithTheSameBudget) {
    // FBCLK is moved onto IO_WIRE elements and widened to two bits.
    FTK_TEST_CLOCK_DEVICE device =
        pll_device_with_port(DEV_ELEMENT_FRACTIONAL_PLL, DB_OPORT_FBCLK, [](CATALOGUE_PORT& port) {
            port.element = DEV_ELEMENT_IO_WIRE;
            port.width = 2;
        });
    // Indexes: 0 and 1 are the FBCLK bits, 2 to 6 the five-wire chain, then 7 shared, 8 before, 9
    // feedback, 10 spine. So bit 0 meets the shared wire after six edges and feedback after eight,
    // bit 1 after one and three.
    std::vector<FTK_TEST_CLOCK_RE> res = {{DEV_ELEMENT_IO_WIRE, 0, 2, 0, 0, 0}, {DEV_ELEMENT_IO_WIRE, 0, 2, 0, 1, 0}};
    std::vector<std::pair<int, int>> edges;
    // Bit 0 walks five wires to the shared one, which it reaches with one hop left.
    for (int i = 0; i < 5; ++i) {
        res.push_back({DEV_ELEMENT_IO_WIRE, 1, 2, 0, i, 1});
        // i == 0 links bit 0 to the first chain wire; each later i links the previous wire, at
        // res.size() - 2, to the one just pushed.
        edges.push_back({i == 0 ? 0 : static_cast<int>(res.size()) - 2, static_cast<int>(res.size()) - 1});
    }
    const FTK_TEST_CLOCK_RE shared{DEV_ELEMENT_IO_WIRE, 2, 2, 0, 0, 1};
    const FTK_TEST_CLOCK_RE before{DEV_ELEMENT_IO_WIRE, 2, 2, 0, 1, 1};
    const FTK_TEST_CLOCK_RE feedback{DEV_ELEMENT_GCLK_FEEDBACK, 2, 2, 0, 0, 0};
    const FTK_TEST_CLOCK_RE spine{DEV_ELEMENT_SCLK, 3, 2, 0, 0, 1};
    const int first = static_cast<int>(res.size());
    for (const FTK_TEST_CLOCK_RE& re : {shared, before, feedback, spine}) res.push_back(re);
    edges.insert(edges.end(), {{first - 1, first}, {1, first}, {first, first + 1}, {first + 1, first + 2},
                               {first + 2, first + 3}});
    device.route_elements = res;
    device.route_edges = edges;
    CLOCK_FIXTURE f(device);
    FTK_MODULE_CLOCKS* m = f.create_for_device();
    build_pll_groups(m);
    m->connect_pll_mcntout_to_sclks();
    EXPECT_TRUE(f.compile.capture().internal_errors().empty());
    FPP_LOCATION* pll = f.fpp_device->locations(m->FRACTIONAL_PLL).front();
    const FPP_RR_NODE* port = pll->rr_node(m->OPORT_GCLK_MCNTOUT);
    ASSERT_NE(port, nullptr);
    // The port node feeds the feedback element directly, and the feedback element feeds the spine.
    EXPECT_EQ(port->fanout(), std::vector<FPP_RR_NODE*>{m->get_rr_node_for_gid(f.route_element(feedback))});
    EXPECT_EQ(m->get_rr_node_for_gid(f.route_element(feedback))->fanout(),
              std::vector<FPP_RR_NODE*>{m->get_rr_node_for_gid(f.route_element(spine))});
}

// Checks that a budget of 0 turns the PLL feedback step off.
TEST(FtkModuleClocksSpecialNodes, PllFeedbackSwitchedOff) {
    DEFAULT_PART_FIXTURE t(DEV_FAMILY_MIRTEL);
    // Set after the fixture is built; the step reads it when it runs.
    t.f.compile().set_setting("ftk_module_clocks_max_pll_mcntout_to_global_feedback_re_hops", "0");
    const size_t nodes = t.f.device()->rr_nodes().size();
    t.m->connect_pll_mcntout_to_sclks();
    EXPECT_EQ(t.f.device()->rr_nodes().size(), nodes);
    const std::vector<std::string> lines = t.f.capture().debug_texts("FTK");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "CLOCKS: PLL feedback support disabled!"), 1);
}

// Checks the walk from transceiver clocks to a reference-clock selector input and the set of nodes
// allowed no fan-in.
TEST(FtkModuleClocksSpecialNodes, TransceiverClocksReachingReferenceClockSelectors) {
    FTK_TEST_CLOCK_DEVICE device =
        pll_device_with_port(DEV_ELEMENT_PLL_REFCLK_SELECT, DB_IPORT_IQTXRXCLK, [](CATALOGUE_PORT& port) {
            port.element = DEV_ELEMENT_PLL_REFCLK_IN;
            // IQTXRXCLK is moved onto PLL_REFCLK_IN elements starting one past the selector's
            // clock inputs, so index INPUTS + 2 below is its bit 1.
            port.base_index = CATALOGUE_REFCLK_SELECT_CLOCK_INPUTS + 1;
        });
    const FTK_TEST_CLOCK_RE reaching{DEV_ELEMENT_IQTXRXCLK, 1, 1, 0, 0, 1};
    const FTK_TEST_CLOCK_RE middle{DEV_ELEMENT_IO_WIRE, 1, 2, 0, 0, 1};
    // The second bit of the selector's transceiver clock input; the selector sits next to its PLL.
    const FTK_TEST_CLOCK_RE selector_input{DEV_ELEMENT_PLL_REFCLK_IN, 0, 2, 1, CATALOGUE_REFCLK_SELECT_CLOCK_INPUTS + 2,
                                           0};
    const FTK_TEST_CLOCK_RE idle{DEV_ELEMENT_IQTXRXCLK, 1, 1, 0, 1, 1};
    device.route_elements = {reaching, middle, selector_input, idle};
    // reaching feeds middle, which feeds the selector input; idle has no edge.
    device.route_edges = {{0, 1}, {1, 2}};
    CLOCK_FIXTURE f(device);
    FTK_MODULE_CLOCKS* m = f.create_for_device();
    m->m_preinitialized_location_types.insert(m->FF);
    build_pll_groups(m);
    FTK_MODULE_CLOCKS::FTK_RR_NODE_SET no_fanin;
    // The set collects transceiver-clock nodes left with no fan-in, here only the reaching
    // element.
    m->connect_iqtxrxclk_fanouts_to_ffpll(&no_fanin);
    FPP_RR_NODE* node = m->get_rr_node_for_gid(f.route_element(reaching));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(no_fanin, FTK_MODULE_CLOCKS::FTK_RR_NODE_SET{node});
    EXPECT_EQ(m->get_rr_node_for_gid(f.route_element(idle)), nullptr);
    const FPP_RR_NODE* port = m->get_rr_node_for_gid(f.route_element(selector_input));
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(port->location()->has_type(m->F_PLL_GROUP));
    // The selector input lands on F_PLL_GROUP with the port symbol for IQTXRXCLK bit 1.
    EXPECT_EQ(port->port(), m->iport_enum_to_symbol(m->PLL_REFCLK_SELECT, DB_IPORT_IQTXRXCLK, 1).second);
    FTK_EXPECT_INTERNAL_ERROR(m->connect_iqtxrxclk_fanouts_to_ffpll(nullptr), "allowed_rr_nodes_with_no_fanin_set != NULL");
}

// Runs the main connectors on every default part and checks the shape of what they built.
TEST(FtkModuleClocksWalks, ConnectorsRunOnEveryDefaultPart) {
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        DEFAULT_PART_FIXTURE t(family);
        FTK_MODULE_CLOCKS* m = t.m;
        m->create_locations_from_blocks(m->HSSI_REFCLK_DIVIDER, true,
                                        &FTK_MODULE_CLOCKS::on_create_hssi_refclk_divider_location_callback);
        // Destinations combine the PLL and clock-mux destination types with output buffers, and
        // the cache is filled from them once.
        FTK_MODULE_CLOCKS::FTK_SYMBOL_SET types = m->get_pll_destinations();
        types.insert(m->get_clkmux_destinations().begin(), m->get_clkmux_destinations().end());
        types.insert(m->IO_OUTPUT_BUFFER);
        FTK_CLOCKS_GID_CACHE main_gids;
        main_gids.set_block_gids(m, types);
        FTK_CLOCKS_RE_INPUT_BLOCK_CACHE input_blocks;
        // The connectors run in the device stage's order, sharing one input-block cache.
        m->connect_core_region_drivers(t.xy, input_blocks, &main_gids);
        m->connect_pll_extclk_output_locations_fanouts(t.xy, input_blocks);
        m->connect_pll_output_counter_locations_fanouts(t.xy, input_blocks);
        m->connect_hssi_refclk_divider_locations_fanouts(input_blocks);
        EXPECT_TRUE(t.f.capture().internal_errors().empty());

        // Every clock buffer's output reaches the inputs of the regions its spine clocks
        // cover; the LVDS banks' periphery clock buffers drive none.
        for (FPP_LOCATION* group : t.f.device()->locations(m->CLKMUX_GROUP)) {
            SCOPED_TRACE(group->name());
            if (m->is_location_of_clock_type(group, m->PCLK)) continue;
            FPP_RR_NODE* out = group->rr_node(m->CLKENA_OPORT_OUTCLK);
            ASSERT_NE(out, nullptr);
            std::set<const FPP_LOCATION*> regions;
            // Depth-first search over fanout that stops at CLK_REGION locations and skips node ids
            // already seen, so cycles end.
            std::vector<const FPP_RR_NODE*> stack{out};
            std::set<int> seen;
            while (!stack.empty()) {
                const FPP_RR_NODE* node = stack.back();
                stack.pop_back();
                if (!seen.insert(node->id()).second) continue;
                if (node->location() != nullptr && node->location()->has_type(m->CLK_REGION)) {
                    regions.insert(node->location());
                    continue;
                }
                for (const FPP_RR_NODE* next : node->fanout()) stack.push_back(next);
            }
            EXPECT_FALSE(regions.empty());
        }

        // The walks stop at the blocks they enter. A clock buffer's clock input comes
        // from the counters of its index (the families with fewer counters than buffers
        // leave the last ones without), and the first buffers' also from a
        // reference-clock divider.
        const FPP_SYMBOL clock_input = m->iport_enum_to_symbol(m->CLKENA, DB_IPORT_IN_CLK, 0).second;
        size_t divided = 0;
        size_t counted = 0;
        for (FPP_LOCATION* group : t.f.device()->locations(m->CLKMUX_GROUP)) {
            SCOPED_TRACE(group->name());
            if (!m->is_location_of_clock_type(group, m->GCLK)) continue;
            if (group->rr_node(clock_input) == nullptr) continue;
            bool from_counter = false;
            for (const FPP_LOCATION* source : source_locations_of(group->rr_node(clock_input))) {
                if (source->has_type(m->PLL_OUTPUT_COUNTER)) {
                    from_counter = true;
                    continue;
                }
                EXPECT_TRUE(source->has_type(m->HSSI_REFCLK_CLUSTER)) << source->name();
                ++divided;
            }
            if (from_counter) ++counted;
        }
        // Groups fed by a counter number the smaller of the family's clocks and
        // pll_output_counters catalogue entries.
        EXPECT_EQ(counted, static_cast<size_t>(std::min(catalogue_find_family(family)->clocks,
                                                        catalogue_find_family(family)->pll_output_counters)));
        // Every non-counter source is a reference-clock cluster, and each divider accounts for
        // exactly one.
        EXPECT_EQ(divided, t.f.device()->locations(m->HSSI_REFCLK_DIVIDER).size());
        EXPECT_FALSE(t.f.device()->locations(m->HSSI_REFCLK_DIVIDER).empty());
        // Every reference-clock selector's cascade input comes from a counter.
        const std::pair<FPP_SYMBOL, FPP_SYMBOL> cascade =
            m->iport_enum_to_symbol(m->PLL_REFCLK_SELECT, DB_IPORT_CASCADEIN, 0);
        // Cascade inputs live on the location type the translation names, one per fractional PLL,
        // each with exactly one counter as source.
        const std::vector<FPP_LOCATION*> selector_groups = t.f.device()->locations(cascade.first);
        EXPECT_EQ(selector_groups.size(), t.f.device()->locations(m->FRACTIONAL_PLL).size());
        for (FPP_LOCATION* selector : selector_groups) {
            SCOPED_TRACE(selector->name());
            ASSERT_NE(selector->rr_node(cascade.second), nullptr);
            const std::vector<const FPP_LOCATION*> sources = source_locations_of(selector->rr_node(cascade.second));
            ASSERT_EQ(sources.size(), 1u);
            EXPECT_TRUE(sources[0]->has_type(m->PLL_OUTPUT_COUNTER));
        }
        // Each LVDS output takes two counters, both driving global clock buffers, and
        // is marked as sharing one.
        const std::vector<FPP_LOCATION*> lvds_outputs = t.f.device()->locations(m->PLL_LVDS_OUTPUT);
        EXPECT_EQ(lvds_outputs.size(), static_cast<size_t>(t.f.compile().device()->get_die_info()->get_dygr_die_info()
                                                               ->get_place_info()
                                                               ->get_num_element(DEV_ELEMENT_PLL_LVDS_OUTPUT)));
        for (FPP_LOCATION* lvds : lvds_outputs) {
            SCOPED_TRACE(lvds->name());
            std::set<const FPP_LOCATION*> counters;
            for (const FPP_RR_NODE* node : lvds->rr_nodes()) {
                for (const FPP_LOCATION* source : source_locations_of(node)) counters.insert(source);
            }
            // Each LVDS output's nodes trace back to two distinct counters.
            EXPECT_EQ(counters.size(), 2u);
            EXPECT_NE(lvds->resource(m->HAS_SHARED_GCLK_COUNTER, FPP_NULL), nullptr);
        }
    }
}

// The device stage's dedicated-input and side-clock steps after the connectors: the
// default parts' two regional buffers at one position make one side clock.
TEST(FtkModuleClocksWalks, SideclocksOnEveryDefaultPart) {
    // Runs the connectors, then the reference-clock I/O, side-clock and dedicated-pin steps, on
    // each family's default part.
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        DEFAULT_PART_FIXTURE t(family);
        FTK_MODULE_CLOCKS* m = t.m;
        FTK_MODULE_CLOCKS::FTK_SYMBOL_SET types = m->get_pll_destinations();
        types.insert(m->get_clkmux_destinations().begin(), m->get_clkmux_destinations().end());
        FTK_CLOCKS_GID_CACHE main_gids;
        main_gids.set_block_gids(m, types);
        FTK_CLOCKS_RE_INPUT_BLOCK_CACHE input_blocks;
        m->connect_core_region_drivers(t.xy, input_blocks, &main_gids);
        m->connect_pll_output_counter_locations_fanouts(t.xy, input_blocks);
        // These three steps follow the connectors in this order.
        m->identify_refclk_ios();
        m->create_sideclock_locations();
        m->identify_dedicated_clk_pin_location_pairs();
        EXPECT_TRUE(t.f.capture().internal_errors().empty());

        std::vector<FPP_LOCATION*> regional;
        std::vector<FPP_LOCATION*> sideclocks;
        for (FPP_LOCATION* group : t.f.device()->locations(m->CLKMUX_GROUP)) {
            if (m->is_location_of_clock_type(group, m->QCLK)) regional.push_back(group);
            if (m->is_location_of_clock_type(group, m->SIDECLK)) sideclocks.push_back(group);
        }
        // Each default part has two regional groups, which form the single side clock.
        ASSERT_EQ(regional.size(), 2u);
        ASSERT_EQ(sideclocks.size(), 1u);
        const FPP_LOCATION* sideclock = sideclocks.front();
        // Fed by the counter alone, the groups of the pair record no dedicated pin.
        for (const FPP_LOCATION* group : {regional[0], regional[1], sideclocks[0]}) {
            EXPECT_EQ(group->resources(m->SE_IO).size(), 1u) << group->name();
            EXPECT_EQ(group->resources(m->DIFF_IO_IN).size(), 1u) << group->name();
        }
        // Named from the CLKENA children of the two regional groups, joined with '~'.
        EXPECT_EQ(sideclock->name(), "SIDECLK_CLKMUX~" + regional[0]->children().front()->name() + "~" +
                                         regional[1]->children().front()->name());
        const FPP_SYMBOL inclk = m->iport_enum_to_symbol(m->CLKENA, DB_IPORT_IN_CLK, 0).second;
        // Each counter of the first PLL group has its output element as a nearest node
        // feeding both buffers.
        ASSERT_EQ(sideclock->rr_node(inclk)->fanin().size(),
                  static_cast<size_t>(catalogue_find_family(family)->pll_output_counters));
        // Each shared node feeds both regional groups' inputs and is itself fed by one counter.
        for (const FPP_RR_NODE* common : sideclock->rr_node(inclk)->fanin()) {
            EXPECT_TRUE(common->has_fanout(regional[0]->rr_node(inclk)));
            EXPECT_TRUE(common->has_fanout(regional[1]->rr_node(inclk)));
            ASSERT_EQ(common->fanin().size(), 1u);
            EXPECT_TRUE(common->fanin().front()->location()->has_type(m->PLL_OUTPUT_COUNTER));
        }
        // The side clock's INCLK2 has the same fan-in as its IN_CLK.
        EXPECT_EQ(sideclock->rr_node(m->CLKENA_IPORT_INCLK2)->fanin(), sideclock->rr_node(inclk)->fanin());
        // The side clock's output feeds two nodes.
        EXPECT_EQ(sideclock->rr_node(m->CLKENA_OPORT_OUTCLK)->fanout().size(), 2u);
        std::vector<std::string> regions;
        for (FPP_LOCATION* region : t.f.device()->locations(m->CLK_REGION)) {
            if (m->is_location_of_clock_type(region, m->SIDECLK)) regions.push_back(region->name());
        }
        // One side-clock region, named from the quadrant regions of the two regional groups.
        EXPECT_EQ(regions, std::vector<std::string>{"SIDECLK~" + m->get_qclk_clkreg_of_clkmux(regional[0])->name() +
                                                    "~" + m->get_qclk_clkreg_of_clkmux(regional[1])->name()});
    }
}
