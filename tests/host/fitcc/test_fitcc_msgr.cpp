// The message collector: what it holds, combines and posts, and that it owns it.
#include <gtest/gtest.h>

#include "host/cdb/cdb_atom_netlist.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/mem/mem.h"
#include "tests/support/ftk_test_compile.h"

namespace {

// Makes an error (MSG_E) or, with warning set, a warning (MSG_W), both returned as MSG_POST*; the
// caller owns it until add_msg takes it. The tests expect a posted record's text to be the part
// before the slash, so "first/EFIRST" posts "first".
MSG_POST* message(unsigned number, const char* text, bool warning = false) {
    MSG_POST* msg = warning ? static_cast<MSG_POST*>(new MSG_W) : static_cast<MSG_POST*>(new MSG_E);
    msg->set_number(number);
    msg->fill_args(text);
    return msg;
}

// Members initialise in declaration order: compile must come before env, which its setup returns,
// and env before the two atoms read from env's design; reordering them would read env before it is
// set.
class FitccMsgrTest : public ::testing::Test {
protected:
    FTK_TEST_COMPILE compile{DEV_FAMILY_TORVIK};
    FITCC_ENV* env = compile.setup();
    const CDB_ATOM_NODE* atom0 = env->get_design()->get_cdb_atom_node(0);
    const CDB_ATOM_NODE* atom1 = env->get_design()->get_cdb_atom_node(1);
};

TEST_F(FitccMsgrTest, PostsInOrderWithAtomsAsLocations) {
    FITCC_MSGR msgr(env);
    // The two atoms become the message's locations in the order given, so records[0] lists atom0's
    // id and then atom1's.
    msgr.add_msg(message(1, "first/EFIRST"), atom0, atom1);
    msgr.add_msg(message(2, "second/WSECOND", true));
    MSG_POST* with_location = message(3, "third/ETHIRD");
    FITCC_MSGR::add_atom_location_to_msg(with_location, atom1);
    msgr.add_msg(with_location);
    msgr.add_msg(new MSG_W_NULL);
    msgr.add_msg(nullptr);
    // Neither the MSG_W_NULL nor the null pointer is counted, so five calls leave three messages,
    // and nothing reaches the capture before post.
    EXPECT_EQ(msgr.get_msg_count(), 3u);
    EXPECT_TRUE(compile.capture().records().empty());

    msgr.post();
    // post sends the messages in the order they were added and leaves the collector empty.
    EXPECT_EQ(msgr.get_msg_count(), 0u);
    const std::vector<MSG_RECORD> records = compile.capture().records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].text, "first");
    EXPECT_EQ(records[0].atom_ids, (std::vector<unsigned>{atom0->get_id(), atom1->get_id()}));
    EXPECT_EQ(records[0].atom_names[0], atom0->get_string_hpath());
    EXPECT_EQ(records[1].type, MSG_POST_TYPE_WARNING);
    EXPECT_EQ(records[2].atom_ids, std::vector<unsigned>{atom1->get_id()});
}

TEST_F(FitccMsgrTest, CombinesSplicesAndHandsOver) {
    FITCC_MSGR msgr(env);
    msgr.add_msg(message(5, "same/ESAME"), atom0);
    msgr.add_msg(message(6, "other/EOTHER"), atom0);
    msgr.add_msg(message(5, "same/ESAME"), atom1);
    msgr.add_msg(message(5, "same/ESAME"), atom0);
    // Messages of the same number merge, whatever comes between them: the three number-5 messages
    // become one, listing atom0 once though it came twice, so four messages become two.
    msgr.combine_msgs();
    ASSERT_EQ(msgr.get_msg_count(), 2u);
    EXPECT_EQ(msgr.get_msgs()[0]->to_record().atom_ids, (std::vector<unsigned>{atom0->get_id(), atom1->get_id()}));

    FITCC_MSGR later(env);
    later.add_msg(message(7, "later/ELATER"));
    // splice moves later's messages to the end of msgr and empties later, which is why the taken
    // vector's third entry is number 7.
    msgr.splice(later);
    EXPECT_EQ(later.get_msg_count(), 0u);
    // take_all_messages hands the messages and their ownership to the caller, so the test deletes
    // them itself.
    FITCC_MSG_VECTOR taken = msgr.take_all_messages();
    EXPECT_EQ(msgr.get_msg_count(), 0u);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[2]->get_number(), 7u);
    mem_stl_delete_all_pointers(taken);
    EXPECT_TRUE(compile.capture().records().empty());
}

TEST_F(FitccMsgrTest, DeletesWhatItHoldsUnposted) {
    // The live HOST count matching before and after the scope shows that clear and the destructor
    // delete each message, sub-messages included, without posting it.
    const uint64_t before = MEM_MANAGER::get_default_segment().live_objects("HOST");
    {
        FITCC_MSGR msgr(env);
        MSG_POST* msg = message(8, "dropped/EDROPPED");
        msg->add_sub_message(message(9, "sub/ESUB"));
        msgr.add_msg(msg, atom0);
        msgr.add_msg(message(10, "cleared/ECLEARED"));
        msgr.clear();
        EXPECT_EQ(msgr.get_msg_count(), 0u);
        msgr.add_msg(message(11, "left/ELEFT"));
    }
    EXPECT_EQ(MEM_MANAGER::get_default_segment().live_objects("HOST"), before);
    EXPECT_TRUE(compile.capture().records().empty());
}

}  // namespace

TEST_F(FitccMsgrTest, CombinesUnderAGroupMessage) {
    FITCC_MSGR msgr(env);
    msgr.add_msg(message(11, "one/EONE"), atom0);
    msgr.add_msg(message(12, "two/ETWO"), atom1);
    // The members become sub-messages of the group in the order added; the group's only location
    // is atom1, because the null location adds none.
    msgr.combine_msgs(message(13, "group/EGROUP"), atom1, nullptr);
    ASSERT_EQ(msgr.get_msg_count(), 1u);
    msgr.post();
    const std::vector<MSG_RECORD> records = compile.capture().records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].number, 13u);
    EXPECT_EQ(records[0].atom_ids, std::vector<unsigned>{atom1->get_id()});
    ASSERT_EQ(records[0].sub_messages.size(), 2u);
    EXPECT_EQ(records[0].sub_messages[0].number, 11u);
    EXPECT_EQ(records[0].sub_messages[1].atom_ids, std::vector<unsigned>{atom1->get_id()});

    // A suppressed group takes its members with it.
    const uint64_t before = MEM_MANAGER::get_default_segment().live_objects("HOST");
    msgr.add_msg(message(14, "dropped/EDROPPED"));
    // Combining under a MSG_W_NULL empties the collector and deletes the members as well, so the
    // live HOST count is back where it was.
    msgr.combine_msgs(new MSG_W_NULL, nullptr, nullptr);
    EXPECT_EQ(msgr.get_msg_count(), 0u);
    EXPECT_EQ(MEM_MANAGER::get_default_segment().live_objects("HOST"), before);
}
