// Test capture of posted messages, debug lines and internal-error reports.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "host/msg/msg.h"

struct FTK_TEST_DEBUG_LINE {
    std::string area;
    int level = 0;
    std::string text;
};

// While alive: the message log, the internal-error reports and the suppressions start
// empty, every debug line goes to this capture instead of the previous sink, and the
// given areas are enabled at their levels. On destruction the previous sink and the
// previous levels of those areas come back; log, reports and suppressions are cleared.
class FTK_TEST_CAPTURE {
public:
    explicit FTK_TEST_CAPTURE(const std::vector<std::pair<std::string, int>>& debug_areas = {});
    ~FTK_TEST_CAPTURE();
    FTK_TEST_CAPTURE(const FTK_TEST_CAPTURE&) = delete;
    FTK_TEST_CAPTURE& operator=(const FTK_TEST_CAPTURE&) = delete;

    // Enables one more area; its previous level is restored on destruction.
    void enable_debug(const std::string& area, int level);

    std::vector<MSG_RECORD> records() const;
    std::vector<MSG_RECORD> records_with_number(unsigned number) const;
    size_t count_with_number(unsigned number) const;
    // Texts of the top-level records, in posting order.
    std::vector<std::string> texts() const;

    // All captured lines, or only those of `area`.
    std::vector<FTK_TEST_DEBUG_LINE> debug_lines(const char* area = nullptr) const;
    std::vector<std::string> debug_texts(const char* area = nullptr) const;
    // Lines whose text contains `needle`.
    std::vector<FTK_TEST_DEBUG_LINE> debug_lines_containing(const std::string& needle,
                                                            const char* area = nullptr) const;
    bool has_debug_line_containing(const std::string& needle, const char* area = nullptr) const;
    void clear_debug_lines();

    std::vector<MSG_INTERNAL_ERROR_RECORD> internal_errors() const;

private:
    void capture_line(const char* area, int level, const std::string& text);

    mutable std::mutex m_mutex;  // the sink may be called from worker threads
    std::vector<FTK_TEST_DEBUG_LINE> m_lines;
    MSG_DEBUG_SINK m_previous_sink;
    std::vector<std::pair<std::string, int>> m_previous_levels;
};

// Runs `fn`, which must raise an internal error whose condition is exactly `condition`
// and which must be recorded among the reports. Returns the thrown error; otherwise the
// test fails and the result is empty.
std::optional<HOST_INTERNAL_ERROR> ftk_expect_internal_error(const std::function<void()>& fn,
                                                             const std::string& condition);

// The same, with the failure attributed to the calling line.
#define FTK_EXPECT_INTERNAL_ERROR(STATEMENT, CONDITION)                                  \
    [&]() {                                                                             \
        SCOPED_TRACE("FTK_EXPECT_INTERNAL_ERROR(" #STATEMENT ")");                       \
        return ftk_expect_internal_error([&]() { STATEMENT; }, (CONDITION));            \
    }()

// The whole text of a file (a dump, a report); empty when it cannot be read.
std::string ftk_test_read_file(const std::filesystem::path& path);

// "number(sub, sub)": a record's number with those of its sub-messages, nested.
std::string ftk_test_message_tree(const MSG_RECORD& record);
// The tree of each top-level record, in posting order.
std::vector<std::string> ftk_test_message_trees(const FTK_TEST_CAPTURE& capture);
