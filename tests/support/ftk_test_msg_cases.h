/*
 * Checks a module's message factories against a table. Each row's factory builds a post whose
 * record must carry the row's number, type, text and identifier, and the default message index
 * must give the same kind for that number.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "host/msg/msg.h"

// One row of a module's message table: the factory call and what it must build.
struct FTK_TEST_MSG_CASE {
    std::function<MSG_POST*()> make;
    unsigned number;
    MSG_POST_TYPE type;
    const char* text;
    const char* identifier;
};

inline MSG_RECORD ftk_test_record_of(MSG_POST* msg) {
    // The caller hands over the post, so it is freed once the record has been taken from it.
    std::unique_ptr<MSG_POST> owned(msg);
    return owned->to_record();
}

template <typename CASES>
void ftk_test_check_msg_cases(const CASES& cases) {
    for (const FTK_TEST_MSG_CASE& c : cases) {
        SCOPED_TRACE(c.number);
        const MSG_RECORD record = ftk_test_record_of(c.make());
        EXPECT_EQ(record.number, c.number);
        EXPECT_EQ(record.type, c.type);
        EXPECT_EQ(record.text, c.text);
        EXPECT_EQ(record.identifier, c.identifier);
        EXPECT_EQ(MSG_INDEX::get_default_index().kind_of(c.number), c.type);
    }
}
