/*
 * Exercises how the fitter module maps between block GIDs, the routing-element GIDs of their
 * ports, port type and index pairs, sibling indices, placement locations and routing nodes. A
 * hand-built device has one I/O block with five children, and the fixture turns it into a test
 * module whose refresh must succeed before any query. Each test checks a mapping in both
 * directions. It then checks the sentinel result or the internal-error text for a foreign,
 * unrouted, invalid or null argument. The last test uses another family, whose module has a
 * location translator, to contrast translated names with the debug-name-plus-GID fallback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_module.h"
#include "host/catalogue/catalogue_builder.h"
#include "host/dev/dloc_translator.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_module.h"

namespace {

// Short aliases for the direction tags used in the port lists below.
constexpr DYGR_BLK_PORT_INFO::TYPE PORT_IN = DYGR_BLK_PORT_INFO::TYPE_INPUT;
constexpr DYGR_BLK_PORT_INFO::TYPE PORT_OUT = DYGR_BLK_PORT_INFO::TYPE_OUTPUT;

// One I/O block whose children are, in sibling order: input path A0, an OE path, an
// input path of a second implementation, input paths A1 and A2. The first
// implementation has an 8-bit routed input bus based at index 16, a routed 2-bit
// output and unrouted ports; the second has two routed outputs of one port type.
struct GID_DEVICE {
    DEV_DEVICE* device = nullptr;
    // Root of the tree; every other block is added as its child.
    DEV_GLOBAL_ID io = DEV_ILLEGAL_GLOBAL_ID;
    // a0, a1 and a2 share one implementation and sit at z 0, 1 and 2. other has their element type
    // but its own implementation, and sits at z 3.
    DEV_GLOBAL_ID a0 = DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID oe = DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID other = DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID a1 = DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID a2 = DEV_ILLEGAL_GLOBAL_ID;
    // Element GIDs of a1's eight datain bits, in bit order, taken from the builder so expectations
    // do not go through the module under test.
    std::vector<DEV_GLOBAL_ID> a1_bus;
    // Element GIDs of a1's two q bits, bit 0 first.
    std::vector<DEV_GLOBAL_ID> a1_q;
};

// Every block sits at X1Y1 on a 4x4 generic part and differs only by z.
GID_DEVICE build_gid_device() {
    CATALOGUE_PART part;
    part.family = DEV_FAMILY_TORVIK;
    part.part = DEV_PART_GENERIC;
    part.name = "gid";
    part.nx = 4;
    part.ny = 4;
    CATALOGUE_BUILDER b(part);
    // The parent has no ports, so only its children carry routing elements.
    const DYGR_PHYS_IMPL_INFO* io = b.add_phys_impl(DEV_ELEMENT_IO, DEV_PHYS_IMPL_DEFAULT, {});
    // datain is 8 wide over IO_DATA_IN elements starting at index 16, so bit b has element index
    // 16+b. q is 2 wide over IO_WIRE. clk and combout have no element type, which is what makes
    // them unrouted.
    const DYGR_PHYS_IMPL_INFO* path =
        b.add_phys_impl(DEV_ELEMENT_IO_INPUT_PATH, DEV_PHYS_IMPL_DEFAULT,
                        {{PORT_IN, DB_IPORT_DATAIN, DEV_ELEMENT_IO_DATA_IN, 16, 8, true, "datain"},
                         {PORT_IN, DB_IPORT_CLK, DEV_ELEMENT_INVALID, 0, 1, true, "clk"},
                         {PORT_OUT, DB_OPORT_Q, DEV_ELEMENT_IO_WIRE, 0, 2, true, "q"},
                         {PORT_OUT, DB_OPORT_COMBOUT, DEV_ELEMENT_INVALID, 0, 1, true, "combout"}});
    // Two separate ports share type DB_OPORT_Q, at element indices 0 and 1, so a Q lookup on this
    // block matches two elements.
    const DYGR_PHYS_IMPL_INFO* twin_outputs =
        b.add_phys_impl(DEV_ELEMENT_IO_INPUT_PATH, DEV_PHYS_IMPL_IO_INPUT_FF,
                        {{PORT_OUT, DB_OPORT_Q, DEV_ELEMENT_IO_WIRE, 0, 1, true, "q0"},
                         {PORT_OUT, DB_OPORT_Q, DEV_ELEMENT_IO_WIRE, 1, 1, true, "q1"}});
    // A different element type from the input paths, so it never counts among their like siblings.
    const DYGR_PHYS_IMPL_INFO* oe = b.add_phys_impl(DEV_ELEMENT_IO_OE_PATH, DEV_PHYS_IMPL_DEFAULT, {});
    GID_DEVICE d;
    d.io = b.add_block(io, 1, 1, 0);
    d.a0 = b.add_block(path, 1, 1, 0, d.io);
    d.oe = b.add_block(oe, 1, 1, 0, d.io);
    d.other = b.add_block(twin_outputs, 1, 1, 3, d.io);
    d.a1 = b.add_block(path, 1, 1, 1, d.io);
    d.a2 = b.add_block(path, 1, 1, 2, d.io);
    // Bus and q elements are looked up on the builder before finish, bit by bit.
    for (int bit = 0; bit < 8; ++bit) d.a1_bus.push_back(b.port_route_element(d.a1, PORT_IN, DB_IPORT_DATAIN, bit));
    for (int bit = 0; bit < 2; ++bit) d.a1_q.push_back(b.port_route_element(d.a1, PORT_OUT, DB_OPORT_Q, bit));
    d.device = b.finish();
    return d;
}

class FtkModuleGid : public ::testing::Test {
protected:
    // m_device is declared before m_fixture, so it is built first and its device pointer is set
    // when the fixture uses it; swapping the members would hand the fixture a null device.
    FtkModuleGid() : m_device(build_gid_device()), m_fixture(DEV_FAMILY_TORVIK, {}, m_device.device, nullptr) {
        m_module = m_fixture.module();
        // Every test body relies on this refresh having run the module's setup.
        EXPECT_TRUE(m_fixture.refresh());
    }

    GID_DEVICE m_device;
    FTK_TEST_MODULE_FIXTURE m_fixture;
    // Owned by the fixture; only borrowed here.
    FTK_TEST_MODULE* m_module = nullptr;
};

}  // namespace

// The forward lookup yields element GIDs whose own index is 16 plus the bit. The reverse lookup
// yields the port-relative bit: gids[3] has element index 19 but port index 3.
TEST_F(FtkModuleGid, BusWithABaseIndexToRoutingElementsAndBack) {
    std::vector<unsigned> gids;
    m_module->get_blk_input_re_gids(m_device.a1, DB_IPORT_DATAIN, &gids);
    ASSERT_EQ(gids, std::vector<unsigned>(m_device.a1_bus.begin(), m_device.a1_bus.end()));
    for (int bit = 0; bit < 8; ++bit)
        EXPECT_EQ(m_module->m_route_info->get_route_element(gids[static_cast<size_t>(bit)])->get_index(), 16 + bit);

    // Impossible sentinel values show whether a failing call writes its outputs.
    int port_type = -7;
    unsigned short port_index = 99;
    ASSERT_TRUE(m_module->re_gid_to_port_index(m_device.a1, gids[3], PORT_IN, &port_type, &port_index));
    EXPECT_EQ(port_type, DB_IPORT_DATAIN);
    EXPECT_EQ(port_index, 3);
    EXPECT_EQ(m_module->input_re_gid_to_input_port_index_pair(m_device.a1, gids[3]),
              std::make_pair(DB_IPORT_DATAIN, static_cast<unsigned short>(3)));

    // Another block's bus is not this block's; the outputs stay as they were.
    port_type = -7;
    // a0 has the same datain port over its own elements, so a1's element misses and port_type
    // keeps -7.
    EXPECT_FALSE(m_module->re_gid_to_port_index(m_device.a0, gids[3], PORT_IN, &port_type, &port_index));
    EXPECT_EQ(port_type, -7);
    // The pair form reports a miss as DB_MAX_INPUT_PORT_TYPE with index 0.
    EXPECT_EQ(m_module->input_re_gid_to_input_port_index_pair(m_device.a0, gids[3]),
              std::make_pair(DB_MAX_INPUT_PORT_TYPE, static_cast<unsigned short>(0)));
    EXPECT_EQ(m_module->output_re_gid_to_output_port_index_pair(m_device.a1, m_device.a1_q[1]),
              std::make_pair(DB_OPORT_Q, static_cast<unsigned short>(1)));
    // An input element looked up as an output misses the same way, with DB_MAX_OUTPUT_PORT_TYPE.
    EXPECT_EQ(m_module->output_re_gid_to_output_port_index_pair(m_device.a1, gids[0]),
              std::make_pair(DB_MAX_OUTPUT_PORT_TYPE, static_cast<unsigned short>(0)));
    // A null output pointer trips the precondition, whose text names all four argument
    // requirements.
    FTK_EXPECT_INTERNAL_ERROR(m_module->re_gid_to_port_index(m_device.a1, gids[0], PORT_IN, nullptr, &port_index),
                              "blk_gid != DEV_ILLEGAL_GLOBAL_ID && port_re_gid != DEV_ILLEGAL_GLOBAL_ID && "
                              "port_type != NULL && port_index != NULL");

    // The element's owning block is returned only when it has the asked element type; asking for
    // the OE path type is an error.
    EXPECT_EQ(m_module->get_block_gid_from_re_gid(gids[5], DEV_ELEMENT_IO_INPUT_PATH), m_device.a1);
    FTK_EXPECT_INTERNAL_ERROR(m_module->get_block_gid_from_re_gid(gids[5], DEV_ELEMENT_IO_OE_PATH),
                              "Expect a valid block associated an RE.");
    FTK_EXPECT_INTERNAL_ERROR(m_module->get_block_gid_from_re_gid(DEV_ILLEGAL_GLOBAL_ID, DEV_ELEMENT_IO_OE_PATH),
                              "Expect a valid RE GID argument.");
    // a1 is a block GID, so route info holds no element for it.
    FTK_EXPECT_INTERNAL_ERROR(m_module->get_block_gid_from_re_gid(m_device.a1, DEV_ELEMENT_IO_OE_PATH),
                              "DYGR_route_element missing from DYGR_route_info given an RE gid.");
}

TEST_F(FtkModuleGid, PortElementQueries) {
    std::vector<unsigned> gids;
    // Q is routed and 2 wide, so both elements come back in bit order, and the single-element
    // lookup gives bit 0.
    m_module->get_blk_output_re_gids(m_device.a1, DB_OPORT_Q, &gids);
    EXPECT_EQ(gids, std::vector<unsigned>(m_device.a1_q.begin(), m_device.a1_q.end()));
    EXPECT_EQ(m_module->get_oport_re_gid_from_block_gid(m_device.a1, DB_OPORT_Q), m_device.a1_q[0]);

    // An unrouted output is skipped; a port the block lacks leaves the vector alone,
    // however full it is.
    gids = {7};
    // The unrouted combout is skipped silently, and the absent OE input is skipped too, so 7 is
    // still the only entry.
    m_module->get_blk_output_re_gids(m_device.a1, DB_OPORT_COMBOUT, &gids);
    m_module->get_blk_input_re_gids(m_device.a1, DB_IPORT_OE, &gids);
    EXPECT_EQ(gids, std::vector<unsigned>{7});
    // Routed ports require an empty vector, so the leftover 7 is an error for both directions.
    FTK_EXPECT_INTERNAL_ERROR(m_module->get_blk_input_re_gids(m_device.a1, DB_IPORT_DATAIN, &gids),
                              "input_re_gids->empty()");
    FTK_EXPECT_INTERNAL_ERROR(m_module->get_blk_output_re_gids(m_device.a1, DB_OPORT_Q, &gids),
                              "output_re_gids->empty()");
    gids.clear();
    // Unlike the unrouted output above, an unrouted input port that exists is an error, not a
    // skip.
    FTK_EXPECT_INTERNAL_ERROR(m_module->get_blk_input_re_gids(m_device.a1, DB_IPORT_CLK, &gids),
                              "port_dev_type != DEV_ELEMENT_INVALID");
    FTK_EXPECT_INTERNAL_ERROR(m_module->get_blk_input_re_gids(m_device.a1, DB_MAX_INPUT_PORT_TYPE, &gids),
                              "dst_port_type != DB_MAX_INPUT_PORT_TYPE");
    FTK_EXPECT_INTERNAL_ERROR(m_module->get_blk_output_re_gids(DEV_ILLEGAL_GLOBAL_ID, DB_OPORT_Q, &gids),
                              "src_blk_gid != DEV_ILLEGAL_GLOBAL_ID");
    // A bus element GID has no placed block behind it.
    FTK_EXPECT_INTERNAL_ERROR(m_module->get_blk_input_re_gids(m_device.a1_bus[0], DB_IPORT_DATAIN, &gids),
                              "place_block != NULL");

    // An absent port gives DEV_ELEMENT_INVALID, while the present but unrouted clk is an error.
    EXPECT_EQ(m_module->get_blk_input_re_dev_type(m_device.a1, DB_IPORT_DATAIN), DEV_ELEMENT_IO_DATA_IN);
    EXPECT_EQ(m_module->get_blk_input_re_dev_type(m_device.a1, DB_IPORT_OE), DEV_ELEMENT_INVALID);
    FTK_EXPECT_INTERNAL_ERROR(m_module->get_blk_input_re_dev_type(m_device.a1, DB_IPORT_CLK),
                              "port_dev_type != DEV_ELEMENT_INVALID");

    // True when any input port of the block uses that element type. IO_DATA_IN is only on inputs
    // and IO_WIRE only on q.
    EXPECT_TRUE(m_module->is_blk_input_re_dev_type(m_device.a1, DEV_ELEMENT_IO_DATA_IN));
    EXPECT_FALSE(m_module->is_blk_output_re_dev_type(m_device.a1, DEV_ELEMENT_IO_DATA_IN));
    EXPECT_TRUE(m_module->is_blk_output_re_dev_type(m_device.a1, DEV_ELEMENT_IO_WIRE));
    FTK_EXPECT_INTERNAL_ERROR(m_module->is_blk_input_re_dev_type(m_device.a1, DEV_ELEMENT_INVALID),
                              "re_dev_type != DEV_ELEMENT_INVALID");
    FTK_EXPECT_INTERNAL_ERROR(m_module->is_blk_input_re_dev_type(DEV_ILLEGAL_GLOBAL_ID, DEV_ELEMENT_IO_WIRE),
                              "dst_blk_gid != DEV_ILLEGAL_GLOBAL_ID");

    // A port the block lacks gives the illegal GID instead of an error.
    EXPECT_EQ(m_module->get_oport_re_gid_from_block_gid(m_device.a1, DB_OPORT_RESULTA), DEV_ILLEGAL_GLOBAL_ID);
    FTK_EXPECT_INTERNAL_ERROR(m_module->get_oport_re_gid_from_block_gid(DEV_ILLEGAL_GLOBAL_ID, DB_OPORT_Q),
                              "Expect a valid block GID argument.");
    // Expected elements of other's two Q ports, X1Y1 z3 indices 0 and 1, used to rebuild the error
    // text.
    const DEV_GLOBAL_ID q0 = m_module->m_route_info->get_global_id(DEV_ELEMENT_IO_WIRE, 1, 1, 3, 0);
    const DEV_GLOBAL_ID q1 = m_module->m_route_info->get_global_id(DEV_ELEMENT_IO_WIRE, 1, 1, 3, 1);
    // Both of other's ports match DB_OPORT_Q, so the lookup fails with a message naming the block,
    // X1Y1Z3, port q1 and both element GIDs.
    FTK_EXPECT_INTERNAL_ERROR(m_module->get_oport_re_gid_from_block_gid(m_device.other, DB_OPORT_Q),
                              "MCF - More than one matching RE block for the GID=" + std::to_string(m_device.other) +
                                  " at X1Y1Z3, oport=q1 (Found RE #1=" + std::to_string(q0) +
                                  ", RE #2=" + std::to_string(q1));
}

// Index among siblings with the same element type and implementation. a0, a1 and a2 give 0, 1 and
// 2. other is alone in its implementation and oe alone in its type, so both give 0. io has no
// parent, so no index is found and it is an error.
TEST_F(FtkModuleGid, IndexAmongLikeSiblings) {
    EXPECT_EQ(m_module->get_index_relative_to_blocks_of_same_type(m_device.a0), 0);
    EXPECT_EQ(m_module->get_index_relative_to_blocks_of_same_type(m_device.a1), 1);
    EXPECT_EQ(m_module->get_index_relative_to_blocks_of_same_type(m_device.a2), 2);
    EXPECT_EQ(m_module->get_index_relative_to_blocks_of_same_type(m_device.other), 0);
    EXPECT_EQ(m_module->get_index_relative_to_blocks_of_same_type(m_device.oe), 0);
    FTK_EXPECT_INTERNAL_ERROR(m_module->get_index_relative_to_blocks_of_same_type(m_device.io), "relative_idx != -1");
}

TEST_F(FtkModuleGid, LocationsAndRoutingNodesCarryGids) {
    FPP_DEVICE* device = m_fixture.device();
    FPP_LOCATION* location = FPP_LOCATION::create(device);
    // A fresh location carries no GID.
    EXPECT_EQ(FTK_MODULE::get_gid_from_fpp_location(location), DEV_ILLEGAL_GLOBAL_ID);
    // Setting the GID stores it as the payload and copies the block's x, y and z, here 1, 1 and 2
    // for a2.
    m_module->set_gid_on_location(location, m_device.a2);
    EXPECT_EQ(FTK_MODULE::get_gid_from_fpp_location(location), m_device.a2);
    EXPECT_EQ(location->payload(), static_cast<int64_t>(m_device.a2));
    EXPECT_EQ(location->x(), 1);
    EXPECT_EQ(location->y(), 1);
    EXPECT_EQ(location->z(), 2);
    FTK_EXPECT_INTERNAL_ERROR(m_module->set_gid_on_location(nullptr, m_device.a2), "location");
    FTK_EXPECT_INTERNAL_ERROR(m_module->set_gid_on_location(location, DEV_ILLEGAL_GLOBAL_ID),
                              "gid != DEV_ILLEGAL_GLOBAL_ID");
    // An element GID is not a block, so there is no placement to copy.
    FTK_EXPECT_INTERNAL_ERROR(m_module->set_gid_on_location(location, m_device.a1_bus[0]), "block");
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE::get_gid_from_fpp_location(nullptr), "fpp_location");

    // Creation is memoized per element: the second call returns the same node and the device gains
    // exactly one node.
    const size_t nodes_before = device->rr_nodes().size();
    FPP_RR_NODE* node = m_module->create_rr_node_for_re(m_device.a1_bus[4]);
    EXPECT_EQ(m_module->create_rr_node_for_re(m_device.a1_bus[4]), node);
    EXPECT_EQ(device->rr_nodes().size(), nodes_before + 1);
    EXPECT_EQ(FTK_MODULE::get_gid_from_fpp_rr_node(node), m_device.a1_bus[4]);
    // The node is named after the element's die-info name.
    EXPECT_EQ(node->name(), m_module->m_die_info->get_name(m_device.a1_bus[4]));
    // A node created directly carries no GID.
    EXPECT_EQ(FTK_MODULE::get_gid_from_fpp_rr_node(FPP_RR_NODE::create(device)), DEV_ILLEGAL_GLOBAL_ID);
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE::get_gid_from_fpp_rr_node(nullptr), "fpp_rr_node");
}

// Without a translator, the name is the element's debug name, an underscore and the GID.
TEST_F(FtkModuleGid, WithoutTranslatorNamesAreDebugNameAndGid) {
    ASSERT_EQ(m_module->m_loc_translator, nullptr);
    std::string name;
    m_module->create_fpp_name_for_location(DEV_ELEMENT_IO, 1234, name);
    EXPECT_EQ(name, "IO_1234");
    // Printed as a signed number.
    m_module->create_fpp_name_for_location(DEV_ELEMENT_IO_DATA_IN, m_device.a1_bus[0], name);
    // The GID goes through a signed int conversion when printed.
    EXPECT_EQ(name, "IO_DATA_IN_" + std::to_string(static_cast<int>(m_device.a1_bus[0])));
}

// This family's fixture, given no device, comes with a translator.
TEST(FtkModuleNames, TranslatorNamesWhatItKnows) {
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_DRALEN, {});
    FTK_TEST_MODULE* module = fixture.module();
    ASSERT_NE(module->m_loc_translator, nullptr);
    const DEV_GLOBAL_ID pad = module->m_place_info->get_global_id(DEV_ELEMENT_IO_PAD, 0);
    std::string expected;
    // Expected name is asked of the translator directly.
    ASSERT_TRUE(module->m_loc_translator->get_location_name(DEV_ELEMENT_IO_PAD, pad, expected, 0, 0));
    std::string name;
    module->create_fpp_name_for_location(DEV_ELEMENT_IO_PAD, pad, name);
    EXPECT_EQ(name, expected);
    // A GID the translator does not know falls back.
    module->create_fpp_name_for_location(DEV_ELEMENT_IO, 0x7ffffff0u, name);
    EXPECT_EQ(name, "IO_2147483632");
}
