// The Dralen and Mirtel transceiver primitives: the reference-clock multiplexer and the
// receive buffer of their own atom types, and the hard IP with its lanes and hard reset,
// each surviving the JSON round trip with its parameters.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/cdb/wys_info.h"
#include "host/design/design_builder.h"
#include "host/design/design_json.h"
#include "tests/support/ftk_test_capture.h"

namespace {

// Write failures are reported as non-fatal failures with the error message, and the text is
// returned in either case.
std::string dr_hssi_written(const DESIGN& design) {
    std::string text;
    std::string error;
    EXPECT_TRUE(design_write_json_text(design, &text, &error)) << error;
    return text;
}

// Names are resolved through the netlist's name table before the node lookup.
const CDB_ATOM_NODE* dr_hssi_atom_named(const DESIGN& design, const char* name) {
    const CDB_ATOM_NETLIST* netlist = design.get_netlist();
    return netlist->find_node_by_name(netlist->get_name_table()->find(name));
}

}  // namespace

// For Dralen and Mirtel, the design is written, read back as a fragment and written again; the two
// texts must match, and each primitive must keep its atom type, element and family-prefixed name.
TEST(DesignDrHssiPrimitives, AtomTypesPortsAndParametersSurviveTheRoundTrip) {
    struct CASE {
        const char* name;
        CDB_ATOM_BASIC_TYPE basic_type;
        CDB_ATOM_TYPE atom_type;
        DEV_ELEMENT_ENUM element;
        const char* stem;
    };
    const CASE cases[] = {
        {"mux", CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, CDB_ATOM_DRALEN_HSSI_PMA_CDR_REFCLK_SELECT_MUX_ENUM,
         DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, "hssi_cdr_refclk_select_mux"},
        {"rx_buf", CDB_ATOM_BASIC_HSSI_PMA_RX_BUF, CDB_ATOM_DRALEN_HSSI_PMA_RX_BUF_ENUM, DEV_ELEMENT_HSSI_PMA_RX_BUF,
         "hssi_pma_rx_buf"},
        {"hip", CDB_ATOM_BASIC_HSSI_HD_BXLPE2_HIP_TOP, CDB_ATOM_DRALEN_HSSI_HD_BXLPE2_HIP_TOP_ENUM,
         DEV_ELEMENT_HD_BXLPE2_HIP_TOP, "hssi_hd_bxlpe2_hip_top"},
    };
    FTK_TEST_CAPTURE capture;
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        DESIGN_BUILDER b("dr_hssi", family);
        CDB_ATOM_NODE* source = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "source");
        CDB_ATOM_NODE* mux = b.add_atom(cases[0].basic_type, cases[0].name);
        // The receive buffer stays unconnected and still has to survive the round trip.
        b.add_atom(cases[1].basic_type, cases[1].name);
        CDB_ATOM_NODE* hip = b.add_atom(cases[2].basic_type, cases[2].name);
        // Only four hard IP inputs are driven, and only two outputs are listed next.
        for (int port : {4141, 4148, 4068, 5721})
            b.connect(source, DB_OPORT_COMBOUT, 0, hip, static_cast<DB_INPUT_PORT_TYPE>(port), 0);
        for (int port : {5264, 5271}) b.output(hip, static_cast<DB_OUTPUT_PORT_TYPE>(port), 0);
        CDB_ATOM_NODE* pll = b.add_atom(CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, "pll");
        b.output(pll, DB_OPORT_CDR_PLL_LOCKED, 0);
        CDB_ATOM_NODE* cgb = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "cgb");
        // The CGB and mux parameters are checked only through the equality of the rewritten text.
        b.set_enum(cgb, CGA_ENUM_HSSI_TX_CGB_BONDED_CLOCK_SOURCE_SEL, 3);
        b.set_enum(cgb, CGA_ENUM_HSSI_TX_CGB_BONDED_CLOCK_SEL_7, 2);
        b.set_enum(mux, CGA_ENUM_HSSI_CDR_REFCLK_SELECT, 5);
        b.set_int(cgb, CGA_INT_HSSI_CHANNEL_NUMBER, 7);

        std::unique_ptr<DESIGN> built(b.take());
        const std::string text = dr_hssi_written(*built);
        std::string error;
        std::unique_ptr<DESIGN> copy(design_read_json_text(text, "dr_hssi.json", &error, DESIGN_READ_FRAGMENT));
        ASSERT_NE(copy, nullptr) << error;
        // If anything were lost or changed when reading, the second text would differ from the
        // first.
        EXPECT_EQ(dr_hssi_written(*copy), text);
        for (const CASE& c : cases) {
            SCOPED_TRACE(c.name);
            const CDB_ATOM_NODE* atom = dr_hssi_atom_named(*copy, c.name);
            ASSERT_NE(atom, nullptr);
            EXPECT_EQ(atom->get_atom_type(), c.atom_type);
            EXPECT_EQ(atom->get_dev_element_enum(), c.element);
            EXPECT_EQ(std::string(WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type(), family)),
                      std::string(family == DEV_FAMILY_DRALEN ? "dralen_" : "mirtel_") + c.stem);
        }
        const CDB_ATOM_NODE* hip_copy = dr_hssi_atom_named(*copy, "hip");
        // 4142 to 4147 were never connected, yet they must still have width 1, so the width comes
        // from the atom type and not from connections.
        for (int port : {4141, 4142, 4143, 4144, 4145, 4146, 4147, 4148, 4068, 5721})
            EXPECT_EQ(hip_copy->get_input_port_width(static_cast<DB_INPUT_PORT_TYPE>(port)), 1u) << port;
        // All eight outputs from 5264 to 5271 must have width 1, although only the first and last
        // were listed.
        for (int port = 5264; port <= 5271; ++port)
            EXPECT_EQ(hip_copy->get_output_port_width(static_cast<DB_OUTPUT_PORT_TYPE>(port)), 1u) << port;
        ASSERT_NE(hip_copy->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(5721), 0), nullptr);
        EXPECT_NE(dr_hssi_atom_named(*copy, "pll")->get_output_term_by_type(DB_OPORT_CDR_PLL_LOCKED, 0), nullptr);
    }
    // The check covers both families, so no internal error may be raised while building, writing
    // or reading either one.
    EXPECT_TRUE(capture.internal_errors().empty());
}
