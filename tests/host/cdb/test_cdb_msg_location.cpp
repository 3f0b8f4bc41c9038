// An atom as a message's location.
#include <memory>

#include <gtest/gtest.h>

#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_msg_location.h"
#include "host/design/design_builder.h"
#include "host/msg/msg.h"

TEST(CdbMsgLocation, AddsTheAtomOnceWhenUniqueAndIgnoresNullsAndSuppressedMessages) {
    DESIGN_BUILDER builder("locations", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* a = builder.add_atom(CDB_ATOM_BASIC_FF, "a");
    CDB_ATOM_NODE* b = builder.add_atom(CDB_ATOM_BASIC_FF, "b");
    ASSERT_NE(a->get_id(), b->get_id());
    std::unique_ptr<MSG_E> msg(new MSG_E());
    // The first two unique=false calls each add a, and a later unique=true call for a adds
    // nothing, while b is added once. The ids are therefore a, a, b.
    cdb_add_msg_location(msg.get(), a, false);
    cdb_add_msg_location(msg.get(), a, false);
    cdb_add_msg_location(msg.get(), a, true);
    cdb_add_msg_location(msg.get(), b, true);
    cdb_add_msg_location(msg.get(), nullptr, false);
    EXPECT_EQ(msg->atom_ids(), (std::vector<unsigned>{a->get_id(), a->get_id(), b->get_id()}));
    cdb_add_msg_location(nullptr, a, false);

    // A suppressed message records no location.
    std::unique_ptr<MSG_I_NULL> suppressed(new MSG_I_NULL());
    cdb_add_msg_location(suppressed.get(), a, false);
    EXPECT_TRUE(suppressed->atom_ids().empty());
}
