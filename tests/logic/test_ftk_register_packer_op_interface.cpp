/*
 * Tests FTK_REGISTER_PACKER_OP_INTERFACE: the connection delay for each pairing of source and
 * destination kind and port, the internal errors for impossible connections, the list of packing
 * input ports, the creation of legality listeners, and the creation and freeing of register
 * packers for each family. DELAY_ATOMS makes a new atom, named uniquely, for every port it hands
 * out, so each check runs on a connection between fresh atoms. The delay and error cases run
 * without a compile; only the packer test sets one up.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fitter/ftk/logic/ftk_register_packer_op_interface.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_env.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"

namespace {

// One atom of each kind of the delay model.
class DELAY_ATOMS {
public:
    // One Torvik builder holds all atoms. Names run atom0, atom1, and so on.
    DELAY_ATOMS() : m_builder("delays", DEV_FAMILY_TORVIK) {}

    // m_count grows with each call, so no two atoms share a name even when their kinds repeat.
    CDB_ATOM_NODE* atom(CDB_ATOM_BASIC_TYPE kind) {
        const std::string name = "atom" + std::to_string(m_count++);
        return m_builder.add_atom(kind, name.c_str());
    }
    CDB_ATOM_OTERM* output(CDB_ATOM_BASIC_TYPE kind, DB_OUTPUT_PORT_TYPE port) {
        // Each call creates a new atom and returns its given output port.
        return m_builder.output(atom(kind), port);
    }
    CDB_ATOM_ITERM* input(CDB_ATOM_BASIC_TYPE kind, DB_INPUT_PORT_TYPE port) {
        return m_builder.input(atom(kind), port);
    }

private:
    DESIGN_BUILDER m_builder;
    int m_count = 0;
};

// delay is the expected return value, and direct is the value the out flag should end with when it
// starts as false.
struct DELAY_CASE {
    CDB_ATOM_BASIC_TYPE source;
    DB_OUTPUT_PORT_TYPE out;
    CDB_ATOM_BASIC_TYPE destination;
    DB_INPUT_PORT_TYPE in;
    int delay;
    bool direct;
};

constexpr CDB_ATOM_BASIC_TYPE LCELL = CDB_ATOM_BASIC_LCELL_COMB;
constexpr CDB_ATOM_BASIC_TYPE FF = CDB_ATOM_BASIC_FF;
constexpr CDB_ATOM_BASIC_TYPE PIN = CDB_ATOM_BASIC_IO_PAD;
constexpr CDB_ATOM_BASIC_TYPE IBUF = CDB_ATOM_BASIC_IO_IBUF;
constexpr CDB_ATOM_BASIC_TYPE OBUF = CDB_ATOM_BASIC_IO_OBUF;
constexpr CDB_ATOM_BASIC_TYPE RAM = CDB_ATOM_BASIC_RAM;
constexpr CDB_ATOM_BASIC_TYPE MAC = CDB_ATOM_BASIC_MAC;
constexpr CDB_ATOM_BASIC_TYPE MAC_OUT = CDB_ATOM_BASIC_MAC_OUT;
constexpr CDB_ATOM_BASIC_TYPE CLKBUF = CDB_ATOM_BASIC_CLKBUF;

// Each row is one connection. In this table every row with a delay of 0 is marked direct, and
// every other row is not.
const DELAY_CASE s_delay_cases[] = {
    {LCELL, DB_OPORT_COUT, LCELL, DB_IPORT_CIN, 45, false},
    {LCELL, DB_OPORT_SHAREOUT, LCELL, DB_IPORT_SHAREIN, 320, false},
    {LCELL, DB_OPORT_COMBOUT, LCELL, DB_IPORT_DATAA, 488, false},
    {LCELL, DB_OPORT_COMBOUT, FF, DB_IPORT_DATAIN, 104, false},
    {LCELL, DB_OPORT_COMBOUT, FF, DB_IPORT_ASDATA, 416, false},
    {LCELL, DB_OPORT_COMBOUT, FF, DB_IPORT_ADATA, 416, false},
    {LCELL, DB_OPORT_COMBOUT, FF, DB_IPORT_CLK, 488, false},
    {LCELL, DB_OPORT_COMBOUT, OBUF, DB_IPORT_BUFFER_IN, 1284, false},
    {LCELL, DB_OPORT_COMBOUT, RAM, DB_IPORT_PORTADATAIN, 717, false},
    {LCELL, DB_OPORT_COMBOUT, MAC, DB_IPORT_AX, 729, false},
    {LCELL, DB_OPORT_COMBOUT, CLKBUF, DB_IPORT_IN_CLK, 676, false},
    {FF, DB_OPORT_Q, OBUF, DB_IPORT_BUFFER_IN, 1284, false},
    {FF, DB_OPORT_Q, RAM, DB_IPORT_PORTAADDR, 717, false},
    {FF, DB_OPORT_Q, MAC, DB_IPORT_AY, 729, false},
    {FF, DB_OPORT_Q, LCELL, DB_IPORT_DATAB, 488, false},
    {FF, DB_OPORT_Q, FF, DB_IPORT_DATAIN, 488, false},
    {FF, DB_OPORT_Q, MAC_OUT, DB_IPORT_DATAIN, 676, false},
    {PIN, DB_OPORT_PAD_OUT, IBUF, DB_IPORT_IBUF_IN, 0, true},
    {IBUF, DB_OPORT_BUFFER_OUT, OBUF, DB_IPORT_BUFFER_IN, 1015, false},
    {IBUF, DB_OPORT_BUFFER_OUT, RAM, DB_IPORT_PORTADATAIN, 1517, false},
    {IBUF, DB_OPORT_BUFFER_OUT, MAC, DB_IPORT_AX, 1383, false},
    {IBUF, DB_OPORT_BUFFER_OUT, LCELL, DB_IPORT_DATAC, 1021, false},
    {IBUF, DB_OPORT_BUFFER_OUT, FF, DB_IPORT_CLK, 1021, false},
    {IBUF, DB_OPORT_BUFFER_OUT, CLKBUF, DB_IPORT_IN_CLK, 676, false},
    {OBUF, DB_OPORT_BUFFER_OUT, PIN, DB_IPORT_PAD_IN, 0, true},
    {RAM, DB_OPORT_PORTADATAOUT, OBUF, DB_IPORT_BUFFER_IN, 1581, false},
    {RAM, DB_OPORT_PORTBDATAOUT, LCELL, DB_IPORT_DATAD, 706, false},
    {RAM, DB_OPORT_PORTADATAOUT, FF, DB_IPORT_DATAIN, 706, false},
    {RAM, DB_OPORT_PORTADATAOUT, MAC, DB_IPORT_AX, 676, false},
    {MAC_OUT, DB_OPORT_DATAOUT, LCELL, DB_IPORT_DATAA, 479, false},
    {MAC_OUT, DB_OPORT_DATAOUT, FF, DB_IPORT_DATAIN, 479, false},
    {MAC_OUT, DB_OPORT_DATAOUT, OBUF, DB_IPORT_BUFFER_IN, 676, false},
    {MAC, DB_OPORT_RESULTA, MAC_OUT, DB_IPORT_DATAIN, 0, true},
    {MAC, DB_OPORT_CHAINOUT, MAC, DB_IPORT_AX, 0, true},
    {MAC, DB_OPORT_SCANOUT, LCELL, DB_IPORT_DATAA, 0, true},
    {MAC, DB_OPORT_RESULTA, LCELL, DB_IPORT_DATAA, 676, false},
    {CLKBUF, DB_OPORT_CLOCK_OUT, FF, DB_IPORT_CLK, 676, false},
};

TEST(RegisterPackerInterface, ConnectionDelaysFollowTheFamilyTable) {
    // The capture records FTK lines up to level 2 for the whole loop, which is where the banner is
    // counted.
    FTK_TEST_CAPTURE capture({{"FTK", 2}});
    DELAY_ATOMS atoms;
    FTK_REGISTER_PACKER_OP_INTERFACE rp_interface;
    for (const DELAY_CASE& c : s_delay_cases) {
        SCOPED_TRACE(testing::Message() << "source kind " << c.source << " port " << c.out << ", destination kind "
                                        << c.destination << " port " << c.in);
        // The flag is only ever set; a caller's true stays true.
        for (bool initial : {false, true}) {
            bool direct = initial;
            EXPECT_EQ(rp_interface.get_delay_for_connection(atoms.output(c.source, c.out),
                                                            atoms.input(c.destination, c.in), &direct),
                      c.delay);
            // When the flag starts as true it must still be true after the call, whatever the row.
            EXPECT_EQ(direct, initial || c.direct);
        }
    }
    // The hack banner comes once per process.
    EXPECT_EQ(capture.debug_lines_containing("****** HACK WARNING ******", "FTK").size(), 1u);
}

// Each pairing must raise an internal error whose condition matches the given text.
TEST(RegisterPackerInterface, ImpossibleConnectionsAreInternalErrors) {
    struct ILLEGAL_CASE {
        CDB_ATOM_BASIC_TYPE source;
        DB_OUTPUT_PORT_TYPE out;
        CDB_ATOM_BASIC_TYPE destination;
        DB_INPUT_PORT_TYPE in;
        const char* condition;
    };
    const ILLEGAL_CASE cases[] = {
        {LCELL, DB_OPORT_COMBOUT, PIN, DB_IPORT_PAD_IN, "lcell cannot drive pads or ibufs, only obufs"},
        {LCELL, DB_OPORT_COMBOUT, IBUF, DB_IPORT_IBUF_IN, "lcell cannot drive pads or ibufs, only obufs"},
        {FF, DB_OPORT_Q, IBUF, DB_IPORT_IBUF_IN, "ff cannot drive pads or ibufs, only obufs"},
        {PIN, DB_OPORT_PAD_OUT, LCELL, DB_IPORT_DATAA, "Pad should only drive ibufs"},
        {IBUF, DB_OPORT_BUFFER_OUT, PIN, DB_IPORT_PAD_IN, "Ombrel IBUF cannot drive a pad"},
        {OBUF, DB_OPORT_BUFFER_OUT, LCELL, DB_IPORT_DATAA, "Vesko IO output buffer should only drive pads"},
        {RAM, DB_OPORT_PORTADATAOUT, PIN, DB_IPORT_PAD_IN, "ram cannot drive pads or ibufs, only obufs"},
    };
    FTK_TEST_CAPTURE capture;
    DELAY_ATOMS atoms;
    FTK_REGISTER_PACKER_OP_INTERFACE rp_interface;
    for (const ILLEGAL_CASE& c : cases) {
        bool direct = false;
        FTK_EXPECT_INTERNAL_ERROR(rp_interface.get_delay_for_connection(atoms.output(c.source, c.out),
                                                                        atoms.input(c.destination, c.in), &direct),
                                  c.condition);
        // The flag must stay false when the lookup fails.
        EXPECT_FALSE(direct);
    }
}

// Whatever the vector held is replaced by the three data ports, in this order.
TEST(RegisterPackerInterface, PackingInputsReplaceWhatTheVectorHeld) {
    FTK_REGISTER_PACKER_OP_INTERFACE rp_interface;
    std::vector<DB_INPUT_PORT_TYPE> ports{DB_IPORT_CLK, DB_IPORT_ENA, DB_IPORT_ACLR, DB_IPORT_SCLR};
    rp_interface.get_packing_input_ports_for_register(ports);
    EXPECT_EQ(ports, (std::vector<DB_INPUT_PORT_TYPE>{DB_IPORT_DATAIN, DB_IPORT_ASDATA, DB_IPORT_ADATA}));
}

// An empty candidate and a null last argument are enough here: all three queries return true, and
// each logs one FTK line naming itself, in call order.
TEST(RegisterPackerInterface, TheOneListenerAllowsEveryPacking) {
    FTK_TEST_CAPTURE capture({{"FTK", 2}});
    FTK_REGISTER_PACKER_OP_INTERFACE rp_interface;
    std::vector<FSAC_REGISTER_PACKER_LEGALITY_CHECK_LISTENER*> listeners;
    rp_interface.create_register_packer_legality_listeners(listeners);
    ASSERT_EQ(listeners.size(), 1u);
    const FSAC_REGPACK_CANDIDATE_PAIR candidate{};
    EXPECT_TRUE(listeners[0]->is_io_packing_feasible(candidate, FSAC_IO_RP_REGISTER_TYPE(), nullptr));
    EXPECT_TRUE(listeners[0]->is_ram_packing_feasible(candidate, nullptr));
    EXPECT_TRUE(listeners[0]->is_dsp_packing_feasible(candidate, nullptr));
    EXPECT_EQ(capture.debug_texts("FTK"),
              (std::vector<std::string>{
                  "FTK_REGISTER_PACKER_CLK_REGION_CALLBACK::is_io_packing_feasible() - TODO Implement",
                  "FTK_REGISTER_PACKER_CLK_REGION_CALLBACK::is_ram_packing_feasible() - TODO Implement",
                  "FTK_REGISTER_PACKER_CLK_REGION_CALLBACK::is_dsp_packing_feasible() - TODO Implement"}));

    // Creating again into a vector that is not empty is an internal error. The listener from the
    // first call is deleted by the test.
    FTK_EXPECT_INTERNAL_ERROR(rp_interface.create_register_packer_legality_listeners(listeners), "listeners.empty()");
    delete listeners[0];
}

// Each family gets its own compile. The interface lives in an inner scope so it is destroyed
// before library_objects_left is checked.
TEST(RegisterPackerInterface, PackersOfEveryFamilyAreFreedTogether) {
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        FTK_TEST_COMPILE compile(family);
        FITCC_ENV* env = compile.setup();
        {
            FTK_REGISTER_PACKER_OP_INTERFACE rp_interface;
            EXPECT_NE(rp_interface.create_io_register_packer(env, env->get_design()), nullptr);
            EXPECT_NE(rp_interface.create_ram_register_packer(env), nullptr);
            EXPECT_NE(rp_interface.create_mac_register_packer(env), nullptr);
            rp_interface.delete_register_packers();
            // A second round after the first was freed.
            EXPECT_NE(rp_interface.create_mac_register_packer(env), nullptr);
            rp_interface.delete_register_packers();
            // Freeing twice in a row must not fail, and after all rounds no library objects may
            // remain.
            rp_interface.delete_register_packers();
        }
        EXPECT_EQ(compile.library_objects_left(), 0u);
    }
}

}  // namespace
