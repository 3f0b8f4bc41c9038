// The embedded default designs and the design builder.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "host/design/design_builder.h"
#include "host/design/design_defaults.h"
#include "host/hdb/hdb_option.h"
#include "tests/support/ftk_test_capture.h"

namespace {

// For each family, the default design must use only that family's primitives, give every pad a
// location assignment, mark every input connected, hold the expected numbers of pads and PLLs with
// one RAM and one MAC, and route its clocks as traced below.
TEST(DesignDefaults, EachFamilyHasAWiredDesignOfItsOwnPrimitives) {
    // The Torvik design adds the four pins of its LVDS channels and their PLL, the Mirtel
    // design the four of its receiver and transmitter.
    const struct {
        DEV_FAMILY_ENUM family;
        int pads;
        int plls;
    } cases[] = {{DEV_FAMILY_TORVIK, 17, 2}, {DEV_FAMILY_DRALEN, 13, 1}, {DEV_FAMILY_MIRTEL, 17, 1}};
    for (const auto& c : cases) {
        const DEV_FAMILY_ENUM family = c.family;
        SCOPED_TRACE(family);
        // The unique_ptr owns the returned design. The ASSERT returns from the whole test, so a
        // null design for one family also skips the later families and the invalid-family check.
        std::unique_ptr<DESIGN> design(design_create_default(family));
        ASSERT_NE(design, nullptr);
        EXPECT_EQ(design->get_family(), family);
        const CDB_ATOM_NETLIST* netlist = design->get_netlist();
        int pads = 0;
        int rams = 0;
        int macs = 0;
        int plls = 0;
        for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
            const CDB_ATOM_NODE* atom = *it;
            EXPECT_TRUE(atom->get_type_desc()->is_for_family(family)) << atom->get_string_hpath();
            // Each predicate adds 1 when it is true and 0 otherwise.
            pads += atom->is_io_pad();
            rams += atom->is_ram();
            macs += atom->is_mac();
            plls += atom->is_fractional_pll();
            if (atom->is_io_pad()) {
                // A pad's location assignment is looked up by the atom's name.
                EXPECT_NE(design->get_location_assignment(atom->get_name()), nullptr);
            }
            // Every input that is used is driven or tied; none dangles.
            for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
                EXPECT_TRUE(iterm->is_marked_connected()) << atom->get_string_hpath();
            }
        }
        EXPECT_EQ(pads, c.pads);
        EXPECT_EQ(rams, 1);
        EXPECT_EQ(macs, 1);
        EXPECT_EQ(plls, c.plls);

        // The clock reaches every register through pad, buffer, PLL, counter and clock buffer.
        const CDB_ATOM_NODE* reg = netlist->find_node_by_name(netlist->get_name_table()->find("core:u_core|cnt[1]"));
        ASSERT_NE(reg, nullptr);
        const CDB_ATOM_NODE* atom = reg;
        // Each port is looked up on the current atom, and then the walk moves to the node that
        // drives it: the register's CLK, the clock buffer's IN_CLK, the counter's VCOPH0, the
        // PLL's REFCLK and the input buffer's IBUF_IN, ending at a pad.
        const DB_INPUT_PORT_TYPE path[] = {DB_IPORT_CLK, DB_IPORT_IN_CLK, DB_IPORT_VCOPH0, DB_IPORT_REFCLK,
                                           DB_IPORT_IBUF_IN};
        for (DB_INPUT_PORT_TYPE port : path) {
            const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port);
            ASSERT_TRUE(cdb_is_connected(iterm)) << port;
            // The walk replaces atom with the node driving the port, so the next port in path is
            // read on that driver.
            atom = iterm->get_source()->get_my_node();
        }
        EXPECT_TRUE(atom->is_io_pad());
        EXPECT_STREQ(design->get_location_assignment(atom->get_name()), "PIN_A1");

        // The second clock pin, on the next bank's clock pad, clocks three registers
        // directly, with automatic promotion on its buffer.
        const CDB_ATOM_NODE* clk2 = netlist->find_node_by_name(netlist->get_name_table()->find("clk2~input"));
        ASSERT_NE(clk2, nullptr);
        int clocked = 0;
        const CDB_ATOM_OTERM* clk2_out = clk2->get_primary_output_term();
        // Walks the fanout list of the buffer's primary output and counts only the sinks that are
        // flip-flops using the terminal as their clock.
        for (const CDB_ATOM_ITERM* iterm = clk2_out->get_first_fanout(); iterm; iterm = iterm->get_next_fanout())
            clocked += iterm->get_my_node()->is_ff() && iterm->is_used_as(DB_IPORT_CLK);
        EXPECT_EQ(clocked, 3);
        // The promotion option is looked up in the instance assignments under the buffer's name
        // and must be present and parse as on.
        const HDB_BOOL_OPTION* promotion = HDB_BOOL_OPTION::get_bool_option(
            design->get_instance_assignments()->find("clk2~input"), ACF_AUTO_GLOBAL_PROMOTION);
        ASSERT_NE(promotion, nullptr);
        EXPECT_TRUE(HDB_BOOL_OPTION::parse_on_off_value(promotion->get_value_str()));
        // The pad is one step back from the buffer's IBUF_IN input; its pin must differ from
        // PIN_A1, which belongs to the first clock.
        const CDB_ATOM_NODE* clk2_pad = clk2->get_input_term_by_type(DB_IPORT_IBUF_IN)->get_source()->get_my_node();
        EXPECT_STREQ(design->get_location_assignment(clk2_pad->get_name()), "PIN_B1");
    }
    // An invalid family gives no design at all.
    EXPECT_EQ(design_create_default(DEV_FAMILY_INVALID), nullptr);
}

// The Dralen summary agrees with the counts above: 13 pads and one location assignment per pad.
TEST(DesignDefaults, SummaryCountsAtomsByType) {
    std::unique_ptr<DESIGN> design(design_create_default(DEV_FAMILY_DRALEN));
    const std::string summary = design_format_summary(*design);
    // rfind with position 0 can only match at index 0, so this checks that the header line opens
    // the summary.
    EXPECT_EQ(summary.rfind("Design dralen_default (dralen): 45 atoms\n", 0), 0u) << summary;
    EXPECT_NE(summary.find("  dralen_io_pad                    13\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("  dralen_ff                        8\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("  location assignments: 13\n"), std::string::npos) << summary;
}

// Each kind of misuse raises an internal error carrying the failed condition: an atom type from
// another family, a duplicate name, an unknown name, and a literal index that is not below the
// flip-flop's width at IN_CLK.
TEST(DesignBuilder, MisuseIsAnInternalError) {
    FTK_TEST_CAPTURE capture;
    DESIGN_BUILDER builder("misuse", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* ff = builder.add_atom(CDB_ATOM_BASIC_FF, "ff");
    // A flip-flop from the builder starts in LAB mode, the same mode the modal test resets its
    // register to.
    EXPECT_EQ(ff->get_mode(), DEV_PHYS_IMPL_LAB);
    EXPECT_EQ(builder.atom("ff"), ff);
    FTK_EXPECT_INTERNAL_ERROR(builder.add_atom(CDB_DRALEN_FF_ENUM, "dralen"), "atom != nullptr");
    FTK_EXPECT_INTERNAL_ERROR(
        builder.add_atom(CDB_ATOM_BASIC_FF, "ff"),
        "name != nullptr && m_design->get_netlist()->find_node_by_name(names->find(name)) == nullptr");
    FTK_EXPECT_INTERNAL_ERROR(builder.atom("nobody"), "found != nullptr");
    FTK_EXPECT_INTERNAL_ERROR(builder.connect(ff, DB_OPORT_Q, ff, DB_IPORT_IN_CLK),
                              "literal_index < get_input_port_width(port_type)");

    // After take() the builder holds no design, and the caller owns and deletes the one it was
    // given.
    DESIGN* taken = builder.take();
    EXPECT_EQ(builder.design(), nullptr);
    delete taken;
}

}  // namespace
