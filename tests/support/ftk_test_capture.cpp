/*
 * Collects debug lines into a mutex-guarded list, while posted messages and internal-error reports
 * are read straight from the global log and report store. The constructor clears that global
 * state, routes the debug sink to this object and enables the requested areas, saving each area's
 * previous level. The destructor undoes these steps in reverse and clears the state again. Record
 * queries re-read the global log on every call, so they show everything posted since construction,
 * whoever posted it. ftk_expect_internal_error checks that one call raises and records a single
 * expected internal error.
 */
#include "tests/support/ftk_test_capture.h"

#include <exception>
#include <fstream>
#include <sstream>

namespace {

// Global state shared across tests. It is cleared at both ends so nothing leaks into or out of a
// capture.
void ftk_test_reset_message_state() {
    MSG_LOG::get().clear();
    MSG_INTERNAL_ERROR::clear_reports();
    MSG_INDEX::get_default_index().clear_suppressions();
}

}  // namespace

FTK_TEST_CAPTURE::FTK_TEST_CAPTURE(const std::vector<std::pair<std::string, int>>& debug_areas) {
    ftk_test_reset_message_state();
    // The sink keeps `this`. It stays valid because the class cannot be copied and the destructor
    // puts the previous sink back.
    m_previous_sink = msg_set_debug_sink(
        [this](const char* area, int level, const std::string& line) { capture_line(area, level, line); });
    for (const auto& [area, level] : debug_areas) enable_debug(area, level);
}

FTK_TEST_CAPTURE::~FTK_TEST_CAPTURE() {
    // Newest first, so an area enabled twice gets its original level back.
    for (auto it = m_previous_levels.rbegin(); it != m_previous_levels.rend(); ++it) {
        // A negative saved level means the area had no level set, so it is unset rather than given
        // a negative level.
        if (it->second < 0) msg_unset_debug_level(it->first.c_str());
        else msg_set_debug_level(it->first.c_str(), it->second);
    }
    // The previous sink is restored before the final clear, so no later line reaches a destroyed
    // object.
    msg_set_debug_sink(std::move(m_previous_sink));
    ftk_test_reset_message_state();
}

void FTK_TEST_CAPTURE::enable_debug(const std::string& area, int level) {
    // Repeats are appended, not replaced. Example: an area that starts unset is enabled at 2 and
    // then 5, saving [-1, 2]. Restoring in reverse order sets 2 and then unsets it, which leaves
    // the area as it started.
    m_previous_levels.emplace_back(area, msg_get_debug_level(area.c_str()));
    msg_set_debug_level(area.c_str(), level);
}

void FTK_TEST_CAPTURE::capture_line(const char* area, int level, const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A null area is stored as an empty string so debug_lines can compare areas as strings.
    m_lines.push_back({area != nullptr ? area : "", level, text});
}

std::vector<MSG_RECORD> FTK_TEST_CAPTURE::records() const { return MSG_LOG::get().records(); }

std::vector<MSG_RECORD> FTK_TEST_CAPTURE::records_with_number(unsigned number) const {
    std::vector<MSG_RECORD> result;
    // records() returns a fresh vector, so moving records out of it affects nothing else.
    for (MSG_RECORD& record : records()) {
        if (record.number == number) result.push_back(std::move(record));
    }
    return result;
}

size_t FTK_TEST_CAPTURE::count_with_number(unsigned number) const { return records_with_number(number).size(); }

std::vector<std::string> FTK_TEST_CAPTURE::texts() const {
    std::vector<std::string> result;
    for (MSG_RECORD& record : records()) result.push_back(std::move(record.text));
    return result;
}

std::vector<FTK_TEST_DEBUG_LINE> FTK_TEST_CAPTURE::debug_lines(const char* area) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy taken under the lock, so callers can iterate without holding the mutex while
    // the sink keeps appending.
    if (area == nullptr) return m_lines;
    std::vector<FTK_TEST_DEBUG_LINE> result;
    for (const FTK_TEST_DEBUG_LINE& line : m_lines) {
        if (line.area == area) result.push_back(line);
    }
    return result;
}

std::vector<std::string> FTK_TEST_CAPTURE::debug_texts(const char* area) const {
    std::vector<std::string> result;
    for (FTK_TEST_DEBUG_LINE& line : debug_lines(area)) result.push_back(std::move(line.text));
    return result;
}

std::vector<FTK_TEST_DEBUG_LINE> FTK_TEST_CAPTURE::debug_lines_containing(const std::string& needle,
                                                                          const char* area) const {
    std::vector<FTK_TEST_DEBUG_LINE> result;
    for (FTK_TEST_DEBUG_LINE& line : debug_lines(area)) {
        if (line.text.find(needle) != std::string::npos) result.push_back(std::move(line));
    }
    return result;
}

bool FTK_TEST_CAPTURE::has_debug_line_containing(const std::string& needle, const char* area) const {
    return !debug_lines_containing(needle, area).empty();
}

void FTK_TEST_CAPTURE::clear_debug_lines() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
}

std::vector<MSG_INTERNAL_ERROR_RECORD> FTK_TEST_CAPTURE::internal_errors() const {
    return MSG_INTERNAL_ERROR::reports();
}

std::optional<HOST_INTERNAL_ERROR> ftk_expect_internal_error(const std::function<void()>& fn,
                                                             const std::string& condition) {
    // Counted first so that only a report added during fn can count as recorded.
    size_t reports_before = MSG_INTERNAL_ERROR::reports().size();
    try {
        fn();
    } catch (const HOST_INTERNAL_ERROR& error) {
        EXPECT_EQ(error.condition(), condition) << "internal error with another condition";
        std::vector<MSG_INTERNAL_ERROR_RECORD> reports = MSG_INTERNAL_ERROR::reports();
        // The error counts as recorded only if the report list grew and its newest entry has the
        // thrown condition.
        bool recorded = reports.size() > reports_before && reports.back().condition == error.condition();
        EXPECT_TRUE(recorded) << "internal error thrown but not recorded: " << error.condition();
        // Any failure has already been added above. The empty result only tells the caller not to
        // use the error.
        if (error.condition() != condition || !recorded) return std::nullopt;
        return error;
    } catch (const std::exception& other) {
        ADD_FAILURE() << "expected internal error \"" << condition << "\", got exception: " << other.what();
        return std::nullopt;
    } catch (...) {
        ADD_FAILURE() << "expected internal error \"" << condition << "\", got an unknown exception";
        return std::nullopt;
    }
    // Reached only when fn returns normally.
    ADD_FAILURE() << "expected internal error \"" << condition << "\", nothing was raised";
    return std::nullopt;
}

std::string ftk_test_read_file(const std::filesystem::path& path) {
    // A file that cannot be opened leaves the stream empty, so the result is an empty string.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ftk_test_message_tree(const MSG_RECORD& record) {
    std::string text = std::to_string(record.number);
    if (record.sub_messages.empty()) return text;
    text += "(";
    // Recursive. Example: record 10 with sub-messages 20 and 30, where 30 has a sub-message 40,
    // gives "10(20, 30(40))".
    for (size_t i = 0; i < record.sub_messages.size(); ++i)
        text += (i ? ", " : "") + ftk_test_message_tree(record.sub_messages[i]);
    return text + ")";
}

std::vector<std::string> ftk_test_message_trees(const FTK_TEST_CAPTURE& capture) {
    std::vector<std::string> trees;
    for (const MSG_RECORD& record : capture.records()) trees.push_back(ftk_test_message_tree(record));
    return trees;
}
