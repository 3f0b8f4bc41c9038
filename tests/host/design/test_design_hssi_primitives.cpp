// The Torvik transceiver primitives: each is a Torvik primitive of its own element kind
// with the ports the transceiver module clusters, bonds and clocks by, survives the JSON
// round trip, and answers its own kind predicate only.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/wys_info.h"
#include "host/design/design_builder.h"
#include "host/design/design_json.h"
#include "tests/support/ftk_test_capture.h"

namespace {

using PREDICATE = bool (CDB_ATOM_NODE::*)() const;

// One row per Torvik transceiver primitive: its name stem, basic type, element kind, kind
// predicate and a few ports checked by number.
struct HSSI_PRIMITIVE {
    const char* stem;
    CDB_ATOM_BASIC_TYPE basic_type;
    DEV_ELEMENT_ENUM element;
    // A pointer to a const member function of CDB_ATOM_NODE, called as (atom->*is_kind)().
    PREDICATE is_kind;
    // Some ports a transceiver rule names.
    std::vector<int> inputs;
    std::vector<int> outputs;
};

// The static vector is built on the first call and returned by reference, so every loop iterates
// the same elements, which the predicate test relies on when it compares their addresses.
const std::vector<HSSI_PRIMITIVE>& hssi_primitives() {
    static const std::vector<HSSI_PRIMITIVE> s_hssi_primitives = {
        {"hssi_8g_rx_pcs", CDB_ATOM_BASIC_HSSI_8G_RX_PCS, DEV_ELEMENT_HSSI_8G_RX_PCS, &CDB_ATOM_NODE::is_hssi_8g_rx_pcs,
         {4459, 4441, 4523, 4513, 4522, 4512}, {5535, 5551, 5597, 5598}},
        {"hssi_8g_tx_pcs", CDB_ATOM_BASIC_HSSI_8G_TX_PCS, DEV_ELEMENT_HSSI_8G_TX_PCS, &CDB_ATOM_NODE::is_hssi_8g_tx_pcs,
         {4459, 4544, 4549, 4548}, {5535, 5605, 5625, 5626}},
        {"hssi_10g_rx_pcs", CDB_ATOM_BASIC_HSSI_10G_RX_PCS, DEV_ELEMENT_HSSI_10G_RX_PCS,
         &CDB_ATOM_NODE::is_hssi_10g_rx_pcs, {5637, 4441, 5626}, {4598}},
        {"hssi_10g_tx_pcs", CDB_ATOM_BASIC_HSSI_10G_TX_PCS, DEV_ELEMENT_HSSI_10G_TX_PCS,
         &CDB_ATOM_NODE::is_hssi_10g_tx_pcs, {3367, 5650, 5643}, {6546, 6535, 6529, 6534}},
        {"hssi_gen3_rx_pcs", CDB_ATOM_BASIC_HSSI_GEN3_RX_PCS, DEV_ELEMENT_HSSI_GEN3_RX_PCS,
         &CDB_ATOM_NODE::is_hssi_gen3_rx_pcs, {4459, 5857}, {5535, 6800}},
        {"hssi_gen3_tx_pcs", CDB_ATOM_BASIC_HSSI_GEN3_TX_PCS, DEV_ELEMENT_HSSI_GEN3_TX_PCS,
         &CDB_ATOM_NODE::is_hssi_gen3_tx_pcs, {5626}, {5535, 6808}},
        {"hssi_rx_pcs_aux", CDB_ATOM_BASIC_HSSI_RX_PCS_AUX, DEV_ELEMENT_HSSI_RX_PCS_AUX,
         &CDB_ATOM_NODE::is_hssi_rx_pcs_aux, {3219}, {5702}},
        {"hssi_rx_pipe", CDB_ATOM_BASIC_HSSI_RX_PIPE, DEV_ELEMENT_HSSI_RX_PIPE, &CDB_ATOM_NODE::is_hssi_rx_pipe, {4666},
         {5715}},
        {"hssi_rx_pcs_datapath", CDB_ATOM_BASIC_HSSI_RX_PCS_DATAPATH, DEV_ELEMENT_HSSI_RX_PCS_DATAPATH,
         &CDB_ATOM_NODE::is_hssi_rx_pcs_datapath, {4677}, {}},
        {"hssi_snmm_interface", CDB_ATOM_BASIC_HSSI_SNMM_INTERFACE, DEV_ELEMENT_HSSI_SNMM_INTERFACE,
         &CDB_ATOM_NODE::is_hssi_snmm_interface, {3355, 3346}, {4616}},
        {"hssi_rx_pcs_aligner", CDB_ATOM_BASIC_HSSI_RX_PCS_ALIGNER, DEV_ELEMENT_HSSI_RX_PCS_ALIGNER,
         &CDB_ATOM_NODE::is_hssi_rx_pcs_aligner, {5860, 5898}, {}},
        {"hssi_pma_rx_att_buf", CDB_ATOM_BASIC_HSSI_PMA_RX_ATT_BUF, DEV_ELEMENT_HSSI_PMA_RX_ATT_BUF,
         &CDB_ATOM_NODE::is_hssi_pma_rx_att_buf, {2891}, {6845}},
        {"hssi_pma_rx_att_deser", CDB_ATOM_BASIC_HSSI_PMA_RX_ATT_DESER, DEV_ELEMENT_HSSI_PMA_RX_ATT_DESER,
         &CDB_ATOM_NODE::is_hssi_pma_rx_att_deser, {5914, 3355}, {5793}},
        {"hssi_pma_rx_att", CDB_ATOM_BASIC_HSSI_PMA_RX_ATT, DEV_ELEMENT_HSSI_PMA_RX_ATT,
         &CDB_ATOM_NODE::is_hssi_pma_rx_att, {5952, 3355}, {6873, 5792}},
        {"hssi_pma_tx_att_ser", CDB_ATOM_BASIC_HSSI_PMA_TX_ATT_SER, DEV_ELEMENT_HSSI_PMA_TX_ATT_SER,
         &CDB_ATOM_NODE::is_hssi_pma_tx_att_ser, {5959, 3355}, {6882, 6878}},
        {"hssi_pma_tx_att", CDB_ATOM_BASIC_HSSI_PMA_TX_ATT, DEV_ELEMENT_HSSI_PMA_TX_ATT,
         &CDB_ATOM_NODE::is_hssi_pma_tx_att, {5967, 5973, 3355}, {6887}},
        {"hssi_gen3_pcie_hip", CDB_ATOM_BASIC_HSSI_GEN3_PCIE_HIP, DEV_ELEMENT_HSSI_GEN3_PCIE_HIP,
         &CDB_ATOM_NODE::is_hssi_gen3_pcie_hip, {4068, 4141, 4148}, {5264, 5271, 5132}},
    };
    return s_hssi_primitives;
}

// Write failures are reported as non-fatal failures with the error message, and the text is
// returned in either case.
std::string hssi_written(const DESIGN& design) {
    std::string text;
    std::string error;
    EXPECT_TRUE(design_write_json_text(design, &text, &error)) << error;
    return text;
}

// Names are resolved through the netlist's name table before the node lookup.
const CDB_ATOM_NODE* hssi_atom_named(const DESIGN& design, const char* name) {
    const CDB_ATOM_NETLIST* netlist = design.get_netlist();
    return netlist->find_node_by_name(netlist->get_name_table()->find(name));
}

}  // namespace

// Every primitive is built with all of its declared ports in use, written, read back as a fragment
// and rewritten; the copy must keep each primitive's type, element, torvik_ name, input count and
// listed ports.
TEST(DesignHssiPrimitives, EachReadsWritesAndReadsBackWithItsKindAndPorts) {
    FTK_TEST_CAPTURE capture;
    DESIGN_BUILDER b("hssi_primitives", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* source = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "source");
    // Every port of each primitive in use: a driven input, a listed output.
    for (const HSSI_PRIMITIVE& p : hssi_primitives()) {
        CDB_ATOM_NODE* atom = b.add_atom(p.basic_type, p.stem);
        const WYS_TYPE_DESC* desc = atom->get_type_desc();
        // The loop runs over the type descriptor, so every input the type declares is driven, not
        // only the listed ones.
        for (const WYS_PORT_DESC& in : desc->inputs)
            b.connect(source, DB_OPORT_COMBOUT, 0, atom, static_cast<DB_INPUT_PORT_TYPE>(in.port_type), 0);
        for (const WYS_PORT_DESC& out : desc->outputs)
            b.output(atom, static_cast<DB_OUTPUT_PORT_TYPE>(out.port_type), 0);
    }
    std::unique_ptr<DESIGN> built(b.take());
    const std::string text = hssi_written(*built);
    std::string error;
    std::unique_ptr<DESIGN> copy(design_read_json_text(text, "hssi.json", &error, DESIGN_READ_FRAGMENT));
    ASSERT_NE(copy, nullptr) << error;
    EXPECT_EQ(hssi_written(*copy), text);

    for (const HSSI_PRIMITIVE& p : hssi_primitives()) {
        SCOPED_TRACE(p.stem);
        const CDB_ATOM_NODE* atom = hssi_atom_named(*copy, p.stem);
        ASSERT_NE(atom, nullptr);
        EXPECT_EQ(atom->get_basic_type(), p.basic_type);
        EXPECT_EQ(atom->get_dev_element_enum(), p.element);
        EXPECT_EQ(std::string(WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type(), DEV_FAMILY_TORVIK)),
                  std::string("torvik_") + p.stem);
        // Comparing the copy's input count with the built atom's shows that the round trip neither
        // drops nor adds input terminals.
        EXPECT_EQ(atom->get_input_terms().size(), hssi_atom_named(*built, p.stem)->get_input_terms().size());
        for (int port : p.inputs) {
            const DB_INPUT_PORT_TYPE type = static_cast<DB_INPUT_PORT_TYPE>(port);
            EXPECT_EQ(atom->get_input_port_width(type), 1u) << "input " << port;
            const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(type, 0);
            ASSERT_NE(iterm, nullptr) << "input " << port;
            // This is an assertion, so the source's node is dereferenced only once a source is
            // known to exist.
            ASSERT_NE(iterm->get_source(), nullptr) << "input " << port;
            // Every driven input must still lead back to the single comb atom named source.
            EXPECT_STREQ(iterm->get_source()->get_my_node()->get_string_hpath(), "source");
        }
        for (int port : p.outputs) {
            const DB_OUTPUT_PORT_TYPE type = static_cast<DB_OUTPUT_PORT_TYPE>(port);
            EXPECT_EQ(atom->get_output_port_width(type), 1u) << "output " << port;
            EXPECT_NE(atom->get_output_term_by_type(type, 0), nullptr) << "output " << port;
        }
    }
    EXPECT_TRUE(capture.internal_errors().empty());
}

// Each atom is asked every kind predicate, and only the one in its own row may answer true.
TEST(DesignHssiPrimitives, EachKindPredicateHoldsForItsOwnKindOnly) {
    DESIGN_BUILDER b("hssi_kinds", DEV_FAMILY_TORVIK);
    for (const HSSI_PRIMITIVE& p : hssi_primitives()) b.add_atom(p.basic_type, p.stem);
    std::unique_ptr<DESIGN> design(b.take());
    for (const HSSI_PRIMITIVE& atom_kind : hssi_primitives()) {
        const CDB_ATOM_NODE* atom = hssi_atom_named(*design, atom_kind.stem);
        ASSERT_NE(atom, nullptr);
        for (const HSSI_PRIMITIVE& asked : hssi_primitives())
            EXPECT_EQ((atom->*asked.is_kind)(), &asked == &atom_kind) << atom_kind.stem << " asked " << asked.stem;
    }
}

// A Dralen design naming dralen_hssi_gen3_pcie_hip is rejected, and the error text must contain
// "unknown primitive".
TEST(DesignHssiPrimitives, TheyAreTorvikPrimitivesAndTheCgbTakesTheBondedClocks) {
    const std::string text = std::string(R"({"format":"ftk-design","version":1,"name":"x","family":"dralen",)") +
                             R"("atoms":[{"name":"a","type":"dralen_hssi_gen3_pcie_hip"}]})";
    std::string error;
    std::unique_ptr<DESIGN> design(design_read_json_text(text, "x.json", &error));
    EXPECT_EQ(design, nullptr);
    EXPECT_NE(error.find("unknown primitive"), std::string::npos) << error;

    DESIGN_BUILDER b("cgb", DEV_FAMILY_TORVIK);
    const CDB_ATOM_NODE* cgb = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "cgb");
    int bonded = 0;
    // The ports from 4773 to 4796 inclusive are 24 numbers, so a count of 24 means each has width
    // 1.
    for (int port = 4773; port <= 4796; ++port)
        bonded += cgb->get_input_port_width(static_cast<DB_INPUT_PORT_TYPE>(port)) == 1;
    EXPECT_EQ(bonded, 24);
    // 4767, 4768, 4769, 5978 and 5979 are the inputs that the clock-selection mapper test maps to
    // single selections.
    for (int port : {4769, 4767, 4768, 5979, 5978, 3150})
        EXPECT_EQ(cgb->get_input_port_width(static_cast<DB_INPUT_PORT_TYPE>(port)), 1u) << port;
    for (int port : {4190, 5800, 6888})
        EXPECT_EQ(cgb->get_output_port_width(static_cast<DB_OUTPUT_PORT_TYPE>(port)), 1u) << port;
    // Taking the design into a unique_ptr frees it when the test ends.
    std::unique_ptr<DESIGN> owned(b.take());
}
