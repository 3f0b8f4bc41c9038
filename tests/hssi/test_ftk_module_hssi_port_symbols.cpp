// The Torvik transceiver module's port symbols: which cluster carries an atom's port,
// under which symbol, and the checks on the atom type and index.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/cdb/cdb_port_types.h"
#include "host/msg/msg.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"

namespace {

// Owns a Torvik compile and a transceiver module. Because `compile` is declared before `module`,
// it is built and set up before the module is created. On teardown the module is destroyed first.
struct PSYM_FIXTURE {
    PSYM_FIXTURE() : compile(DEV_FAMILY_TORVIK) {
        compile.setup();
        module.reset(new FTK_MODULE_HSSI());
    }
    // Turns a raw element-kind number from a row into the module's symbol for that element.
    FPP_SYMBOL element(int kind) const {
        return module->dev_element_enum_to_symbol(static_cast<DEV_ELEMENT_ENUM>(kind));
    }
    // Gets or creates the symbol for a type or cluster name, so rows that give the same text
    // compare equal to the same symbol.
    FPP_SYMBOL named(const char* text) const { return FPP_SYMBOL::get_or_create(text); }

    FTK_TEST_COMPILE compile;
    std::unique_ptr<FTK_MODULE_HSSI> module;
};

// Look up a port's printable name from its raw number; the expected symbol texts below are built
// from these.
std::string psym_iport_name(int port) { return DB_INPUT_PORT_TYPE_STRING[static_cast<DB_INPUT_PORT_TYPE>(port)]; }
std::string psym_oport_name(int port) { return DB_OUTPUT_PORT_TYPE_STRING[static_cast<DB_OUTPUT_PORT_TYPE>(port)]; }

// The atom type: an element kind, or a module symbol's text when `kind` is 0.
struct PSYM_CASE {
    // Chooses the lookup: `oport_enum_to_symbol` when true, `iport_enum_to_symbol` otherwise.
    bool output;
    int port;
    // A nonzero value is used as an element kind, and `type_name` is then ignored.
    int kind;
    const char* type_name;
    // The literal index passed to the lookup; several rows check that only zero, or only a value
    // below a bound, is accepted.
    unsigned short index;
    const char* cell;  // null: the atom type
    // The expected symbol text. For grouped ports this is the name of the group's leading port,
    // not the port's own name.
    std::string port_symbol;
};

}  // namespace

// Each row gives an atom type and a port, and expects back a cluster and a port symbol. Ports of
// one rotatable group all map to one symbol, so rotating among them does not change the cluster's
// port.
TEST(FtkModuleHssiPortSymbols, EveryRowGivesItsClusterAndPort) {
    PSYM_FIXTURE t;
    FTK_MODULE_HSSI* m = t.module.get();
    // Names of the leading ports that stand for whole groups. For example, CGB inputs 4767, 4768,
    // 4769, 5978 and 5979 all expect the name of 4769, and bonded inputs 4773 and 4776 expect the
    // name of 4774.
    const std::string cdr_port = psym_iport_name(4698);
    const std::string cgb_port = psym_iport_name(4769);
    const std::string bonded_leader = psym_iport_name(4774);
    const std::string lc_pll_port = psym_iport_name(6068);
    // The reference IQ clock symbol is named after 4694. Rows 4692 and 4694, including index 10 of
    // 4694, all expect it.
    const std::string ref_iqclk = psym_iport_name(4694);
    // Output rows come first, then input rows; rows with a null cell expect the atom's own type
    // back as the cluster.
    std::vector<PSYM_CASE> cases = {
        {true, 21, 0, "CLKENA", 0, "CLKMUX_GROUP", "CLKENA_OPORT_OUTCLK"},
        {true, 4423, 0, "PLL_OUTPUT_COUNTER", 0, "PLL_OUTPUT_COUNTER", "OPORT_DIVCLK"},
        {true, 5551, 1235, nullptr, 0, "HSSI_RX_CHANNEL_CLUSTER", "OPORT_RX_DUPLEX_OUT"},
        {true, 6800, 826, nullptr, 0, "HSSI_RX_CHANNEL_CLUSTER", "OPORT_RX_DUPLEX_OUT"},
        {true, 5605, 1236, nullptr, 0, "HSSI_TX_CHANNEL_CLUSTER", "OPORT_TX_DUPLEX_OUT"},
        {true, 5814, 1246, nullptr, 0, "HSSI_TX_CHANNEL_CLUSTER", "OPORT_TX_DUPLEX_OUT"},
        {true, 5817, 1250, nullptr, 0, "HSSI_TX_CHANNEL_CLUSTER", "OPORT_TX_DUPLEX_OUT"},
        {true, 6946, 1250, nullptr, 0, "HSSI_TX_CHANNEL_CLUSTER", "OPORT_TX_DUPLEX_OUT"},
        {true, 6535, 828, nullptr, 0, "HSSI_TX_CHANNEL_CLUSTER", "OPORT_TX_DUPLEX_OUT"},
        {true, 6808, 829, nullptr, 0, "HSSI_TX_CHANNEL_CLUSTER", "OPORT_TX_DUPLEX_OUT"},
        {true, 5816, 1247, nullptr, 0, "HSSI_REFCLK_CLUSTER", "OPORT_REFCLKOUT"},
        {true, 5821, 1248, nullptr, 0, "HSSI_RX_CHANNEL_CLUSTER", "OPORT_RX_PCS_CLOCK_OUT"},
        {true, 5855, 1249, nullptr, 0, "HSSI_RX_CHANNEL_CLUSTER", "OPORT_RX_PCS_CLOCK_OUT"},
        {true, 6917, 1249, nullptr, 0, "HSSI_RX_CHANNEL_CLUSTER", "OPORT_RX_PCS_CLOCK_OUT"},
        {true, 5863, 1250, nullptr, 0, "HSSI_TX_CHANNEL_CLUSTER", "OPORT_TX_PCS_CLOCK_OUT"},
        {true, 5877, 1251, nullptr, 0, "HSSI_TX_CHANNEL_CLUSTER", "OPORT_TX_PCS_CLOCK_OUT"},
        {true, 6965, 1251, nullptr, 0, "HSSI_TX_CHANNEL_CLUSTER", "OPORT_TX_PCS_CLOCK_OUT"},
        // Outside the table: the atom's own type and the port's own name.
        {true, 5793, 1243, nullptr, 0, nullptr, psym_oport_name(5793)},
        {false, 68, 0, "CLKENA", 0, "CLKMUX_GROUP", "CLKENA." + psym_iport_name(68)},
        {false, 3294, 0, "PLL_REFCLK_SELECT", 2, "F_PLL_GROUP", "PLL_REFCLK_SELECT." + psym_iport_name(3294) + "[2]"},
        {false, 4984, 0, "PLL_REFCLK_SELECT", 0, "F_PLL_GROUP", "PLL_REFCLK_SELECT." + psym_iport_name(4984)},
        {false, 4060, 0, "FRACTIONAL_PLL", 0, "FRACTIONAL_PLL", "FRACTIONAL_PLL." + psym_iport_name(4060)},
        {false, 4441, 1235, nullptr, 0, "HSSI_RX_CHANNEL_CLUSTER", "IPORT_RX_DUPLEX_IN"},
        {false, 4441, 825, nullptr, 0, "HSSI_RX_CHANNEL_CLUSTER", "IPORT_RX_DUPLEX_IN"},
        {false, 4478, 1235, nullptr, 0, "HSSI_RX_CHANNEL_CLUSTER", "IPORT_RX_DUPLEX_IN"},
        {false, 4751, 1242, nullptr, 0, "HSSI_RX_CHANNEL_CLUSTER", "IPORT_RX_DUPLEX_IN"},
        {false, 5857, 826, nullptr, 0, "HSSI_RX_CHANNEL_CLUSTER", "IPORT_RX_DUPLEX_IN"},
        {false, 4544, 1236, nullptr, 0, "HSSI_TX_CHANNEL_CLUSTER", "IPORT_TX_DUPLEX_IN"},
        {false, 5626, 825, nullptr, 0, "HSSI_RX_CHANNEL_CLUSTER", "IPORT_RX_DUPLEX_IN"},
        {false, 5626, 829, nullptr, 0, "HSSI_TX_CHANNEL_CLUSTER", "IPORT_TX_DUPLEX_IN"},
        {false, 4692, 1240, nullptr, 0, nullptr, ref_iqclk},
        {false, 4694, 1240, nullptr, 0, nullptr, ref_iqclk},
        {false, 4694, 1240, nullptr, 10, nullptr, ref_iqclk},
        {false, 4767, 1245, nullptr, 0, nullptr, cgb_port},
        {false, 4768, 1245, nullptr, 0, nullptr, cgb_port},
        {false, 4769, 1245, nullptr, 0, nullptr, cgb_port},
        {false, 5978, 1245, nullptr, 0, nullptr, cgb_port},
        {false, 5979, 1245, nullptr, 0, nullptr, cgb_port},
        {false, 4773, 1245, nullptr, 0, nullptr, bonded_leader},
        {false, 4776, 1245, nullptr, 0, nullptr, bonded_leader},
        // A bonded port that leads no bundle keeps its own symbol.
        {false, 4777, 1245, nullptr, 0, nullptr, psym_iport_name(4777)},
        {false, 6064, 812, nullptr, 0, nullptr, lc_pll_port},
        {false, 6065, 812, nullptr, 0, nullptr, lc_pll_port},
        {false, 6068, 812, nullptr, 0, nullptr, lc_pll_port},
    };
    // Adds the thirteen CDR mux inputs 4696 through 4708. Each one expects the CDR mux cluster and
    // the name of input 4698.
    for (int port = 4696; port <= 4708; ++port)
        cases.push_back({false, port, 1241, nullptr, 0, "CDR_PLL_MUX_CLUSTER", cdr_port});

    for (const PSYM_CASE& c : cases) {
        // Labels a failure with direction, port and index, for instance "input 4694[10]".
        SCOPED_TRACE((c.output ? "output " : "input ") + std::to_string(c.port) + "[" + std::to_string(c.index) + "]");
        // A kind of 0 means the row names its type by text, as the clock-enable and PLL rows do.
        const FPP_SYMBOL atom_type = c.kind != 0 ? t.element(c.kind) : t.named(c.type_name);
        ASSERT_NE(atom_type, FPP_NULL);
        const auto got = c.output
                             ? m->oport_enum_to_symbol(atom_type, static_cast<DB_OUTPUT_PORT_TYPE>(c.port), c.index)
                             : m->iport_enum_to_symbol(atom_type, static_cast<DB_INPUT_PORT_TYPE>(c.port), c.index);
        // With no cell given, the port stays on the atom type it was asked about.
        EXPECT_EQ(got.first, c.cell != nullptr ? t.named(c.cell) : atom_type);
        EXPECT_EQ(got.second.name(), c.port_symbol);
    }
    // The rotatable groups' first ports are the ones whose symbols stand for them.
    EXPECT_EQ(FTK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_REFCLK_MUX_IPORT_ARRAY[0], static_cast<DB_INPUT_PORT_TYPE>(4698));
    // The heads of these port arrays are the same ports whose names the grouped symbols above use.
    EXPECT_EQ(FTK_HSSI_LC_PLL_REFCLK_MUX_IPORT_ARRAY[0], static_cast<DB_INPUT_PORT_TYPE>(6068));
    EXPECT_EQ(FTK_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY[0], static_cast<DB_INPUT_PORT_TYPE>(4769));
    EXPECT_EQ(FTK_HSSI_BONDED_CLK_IPORTS[0][0], static_cast<DB_INPUT_PORT_TYPE>(4774));
}

// Passing a wrong atom type, or an index outside what a port allows, must raise an internal error
// carrying the failed condition's text.
TEST(FtkModuleHssiPortSymbols, WrongTypeOrIndexReportsTheRowsText) {
    PSYM_FIXTURE t;
    FTK_MODULE_HSSI* m = t.module.get();
    const FPP_SYMBOL rx_8g = t.element(1235);
    // Shared prefix of conditions that compare the atom type with a symbol-table lookup; each row
    // appends the element name and the closing parenthesis.
    const std::string el = "atom_type == m_symbol_table->lookup(DEV_ELEMENT_";
    struct IE_CASE {
        bool output;
        int port;
        FPP_SYMBOL type;
        unsigned short index;
        std::string condition;
    };
    // Input 4694 with index 11 reports the bound `FTK_HSSI_NUMBER_OF_REF_IQCLKS`, while index 10
    // passes in the test above. Input 4777 accepts only index 0, since it leads no bundle.
    const std::vector<IE_CASE> cases = {
        {true, 21, rx_8g, 0, "atom_type == CLKENA"},
        {true, 21, t.named("CLKENA"), 1, "index == 0"},
        {true, 5551, t.element(1236), 0, el + "HSSI_8G_RX_PCS)"},
        {true, 6800, t.element(826), 1, el + "HSSI_GEN3_RX_PCS) && index == 0"},
        {true, 5863, rx_8g, 0, el + "HSSI_TX_PCS_PMA_INTERFACE) && index == 0"},
        {true, 5793, t.element(1243), 3, "index == 0"},
        {false, 68, rx_8g, 0, "atom_type == CLKENA && index == 0"},
        {false, 3294, rx_8g, 5, "atom_type == PLL_REFCLK_SELECT"},
        {false, 4984, t.named("PLL_REFCLK_SELECT"), 1, "atom_type == PLL_REFCLK_SELECT && index == 0"},
        {false, 4694, t.element(1240), 11, el + "HSSI_PMA_AUX) && index < FTK_HSSI_NUMBER_OF_REF_IQCLKS"},
        {false, 4700, t.element(1241), 1, "index == 0"},
        {false, 4700, t.element(1245), 0, el + "HSSI_PMA_CDR_REFCLK_SELECT_MUX)"},
        {false, 4777, t.element(1245), 1, "index == 0"},
        {false, 6064, t.element(1241), 0, el + "LC_PLL) && index == 0"},
        {false, 4441, t.element(826), 0,
         el + "HSSI_8G_RX_PCS) || " + el + "HSSI_10G_RX_PCS)"},
        // The loopback input of a type it does not belong to.
        {false, 5626, rx_8g, 0, el + "HSSI_10G_RX_PCS) || " + el + "HSSI_GEN3_TX_PCS)"},
    };
    for (const IE_CASE& c : cases) {
        // Names the failing row by port and the type's symbol text.
        SCOPED_TRACE(std::to_string(c.port) + " of " + c.type.name());
        // Checks that the lookup reports an internal error with the row's condition text instead
        // of returning a symbol.
        FTK_EXPECT_INTERNAL_ERROR(
            c.output ? m->oport_enum_to_symbol(c.type, static_cast<DB_OUTPUT_PORT_TYPE>(c.port), c.index)
                     : m->iport_enum_to_symbol(c.type, static_cast<DB_INPUT_PORT_TYPE>(c.port), c.index),
            c.condition);
    }
}
