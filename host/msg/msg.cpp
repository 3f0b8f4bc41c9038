/*
 * Formats, posts and logs messages, registers message numbers, records internal errors and prints
 * debug output by area and level. MSG_BASE::fill_args expands numbered placeholders such as
 * "%1!d!" into text. MSG_POST collects atom locations and owned sub-messages, turns them into a
 * MSG_RECORD, appends that record to MSG_LOG in post() and then deletes itself. Each piece of
 * shared state (suppressions and number groups, log records, internal-error reports, debug levels
 * and sink) sits in its own heap object that is created on first use, never deleted, and guarded
 * by its own mutex. msg_local_vdebug checks the area's level under that mutex, then formats the
 * line and hands it to the sink or to stderr.
 */
#include "host/msg/msg.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

namespace {

// For example, in "a %2!s! b" the placeholder has begin 2, end 7, index 2 and format "s".
struct PLACEHOLDER {
    size_t begin;   // position of '%'
    size_t end;     // one past the closing '!'
    unsigned index; // from 1
    std::string format;
};

// Only these conversions are recognised, so "%1!5d!" stays in the text as written.
bool is_known_format(const std::string& f) {
    static const char* const s_formats[] = {"s", "d", "i", "u", "x", "ld", "lu", "lld", "llu", "f", "g", "c"};
    for (const char* known : s_formats)
        if (f == known) return true;
    return false;
}

// A placeholder is '%', digits giving a nonzero index, '!', a known format, then a closing '!'. A
// malformed one is passed over at its '%' only, so the scan resumes at the next character. After a
// match, i jumps to the closing '!', so placeholders never overlap. "%0!d!" and "%%" stay literal.
std::vector<PLACEHOLDER> find_placeholders(const std::string& text) {
    std::vector<PLACEHOLDER> found;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        size_t j = i + 1;
        unsigned index = 0;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') index = index * 10 + unsigned(text[j++] - '0');
        if (j == i + 1 || index == 0 || j >= text.size() || text[j] != '!') continue;
        size_t close = text.find('!', j + 1);
        if (close == std::string::npos) continue;
        std::string format = text.substr(j + 1, close - j - 1);
        if (!is_known_format(format)) continue;
        found.push_back({i, close + 1, index, format});
        i = close;
    }
    return found;
}

// Each call reads exactly one argument, of the type the format names, which is why the caller
// makes one call per index, in order. A null "s" argument gives "(null)", and the final branch
// prints both "f" and "g" with %g.
std::string format_one(const std::string& format, va_list& args) {
    char buffer[64];
    if (format == "s") {
        const char* s = va_arg(args, const char*);
        return s ? s : "(null)";
    }
    if (format == "d" || format == "i") std::snprintf(buffer, sizeof buffer, "%d", va_arg(args, int));
    else if (format == "u") std::snprintf(buffer, sizeof buffer, "%u", va_arg(args, unsigned));
    else if (format == "x") std::snprintf(buffer, sizeof buffer, "%x", va_arg(args, unsigned));
    else if (format == "c") std::snprintf(buffer, sizeof buffer, "%c", va_arg(args, int));
    else if (format == "ld") std::snprintf(buffer, sizeof buffer, "%ld", va_arg(args, long));
    else if (format == "lu") std::snprintf(buffer, sizeof buffer, "%lu", va_arg(args, unsigned long));
    else if (format == "lld") std::snprintf(buffer, sizeof buffer, "%lld", va_arg(args, long long));
    else if (format == "llu") std::snprintf(buffer, sizeof buffer, "%llu", va_arg(args, unsigned long long));
    else std::snprintf(buffer, sizeof buffer, "%g", va_arg(args, double));
    return buffer;
}

// The sequence number that keys each group is also the handle given back to the registrar that
// added the group.
struct INDEX_STATE {
    mutable std::mutex mutex;
    std::set<unsigned> suppressed;
    struct GROUP {
        std::vector<unsigned> numbers;
        std::vector<MSG_POST_TYPE> kinds;
    };
    std::map<unsigned long, GROUP> groups;  // by registration sequence
    unsigned long next_group = 1;
};

// The object is never deleted, so a registrar destroyed late during static destruction can still
// remove its group.
INDEX_STATE& index_state() {
    static INDEX_STATE* s_state = new INDEX_STATE;
    return *s_state;
}

struct LOG_STATE {
    std::mutex mutex;
    std::vector<MSG_RECORD> records;
};

LOG_STATE& log_state() {
    static LOG_STATE* s_state = new LOG_STATE;
    return *s_state;
}

struct IE_STATE {
    std::mutex mutex;
    std::vector<MSG_INTERNAL_ERROR_RECORD> reports;
};

IE_STATE& ie_state() {
    static IE_STATE* s_state = new IE_STATE;
    return *s_state;
}

struct DEBUG_STATE {
    std::mutex mutex;
    std::map<std::string, int> levels;
    MSG_DEBUG_SINK sink;
};

DEBUG_STATE& debug_state() {
    static DEBUG_STATE* s_state = new DEBUG_STATE;
    return *s_state;
}

// The caller must hold st.mutex. An area's own level wins over the "*" level, and -1 means off; a
// null area is looked up as "". With levels {"*":1, "FIT":3}, "FIT" gives 3 and "X" gives 1.
int level_of_locked(DEBUG_STATE& st, const char* area) {
    auto it = st.levels.find(area ? area : "");
    if (it != st.levels.end()) return it->second;
    auto all = st.levels.find("*");
    return all != st.levels.end() ? all->second : -1;
}

const char* type_word(const MSG_RECORD& r) {
    switch (r.type) {
    case MSG_POST_TYPE_ERROR: return "Error";
    // A critical value of exactly 1 is the only one that makes a warning critical.
    case MSG_POST_TYPE_WARNING: return r.critical == 1 ? "Critical Warning" : "Warning";
    default: return "Info";
    }
}

}  // namespace

void MSG_BASE::fill_args(const char* text, ...) {
    va_list args;
    va_start(args, text);
    fill_args_v(text, args);
    va_end(args);
}

void MSG_BASE::fill_args_v(const char* text, va_list args) {
    std::string stored = text ? text : "";
    // The text after the last '/' becomes the identifier: "Cannot open %1!s!/ID1" gives the body
    // "Cannot open %1!s!" and the identifier "ID1".
    size_t slash = stored.rfind('/');
    std::string body = slash == std::string::npos ? stored : stored.substr(0, slash);
    m_identifier = slash == std::string::npos ? std::string() : stored.substr(slash + 1);

    std::vector<PLACEHOLDER> holders = find_placeholders(body);
    unsigned highest = 0;
    std::map<unsigned, std::string> format_of;
    for (const PLACEHOLDER& p : holders) {
        highest = std::max(highest, p.index);
        // emplace keeps the first format seen when an index appears more than once.
        format_of.emplace(p.index, p.format);
    }
    // Arguments come in the order of their numbers, whatever order the text uses.
    std::vector<std::string> values(highest + 1);
    va_list copy;
    // Formatting uses a copy, so the caller's va_list is not consumed.
    va_copy(copy, args);
    for (unsigned i = 1; i <= highest; ++i) {
        auto f = format_of.find(i);
        values[i] = format_one(f == format_of.end() ? std::string("d") : f->second, copy);
    }
    va_end(copy);

    std::string out;
    size_t at = 0;
    // The holders are in ascending position order, so appending the slices between them rebuilds
    // the whole text.
    for (const PLACEHOLDER& p : holders) {
        out.append(body, at, p.begin - at);
        out += values[p.index];
        at = p.end;
    }
    out.append(body, at, std::string::npos);
    m_text = std::move(out);
}

MSG_POST::~MSG_POST() {
    for (MSG_POST* sub : m_subs) delete sub;
}

void MSG_POST::add_atom_location(unsigned atom_id, const std::string& atom_name) {
    m_atom_ids.push_back(atom_id);
    m_atom_names.push_back(atom_name);
}

// The parent takes ownership and deletes the sub-message in its destructor; a null pointer is
// ignored.
void MSG_POST::add_sub_message(MSG_POST* sub) {
    if (sub != nullptr) m_subs.push_back(sub);
}

MSG_RECORD MSG_POST::to_record() const {
    MSG_RECORD r;
    r.number = m_number;
    r.type = m_type;
    r.text = m_text;
    r.identifier = m_identifier;
    r.critical = m_critical;
    r.atom_ids = m_atom_ids;
    r.atom_names = m_atom_names;
    // Sub-messages that are null are left out of the record but are still deleted along with the
    // parent.
    for (const MSG_POST* sub : m_subs)
        if (!sub->is_null()) r.sub_messages.push_back(sub->to_record());
    return r;
}

// The object is deleted even when it is null, so it must have come from new and must not be
// touched after this call.
void MSG_POST::post() {
    if (!is_null()) MSG_LOG::get().append(to_record());
    delete this;
}

void MSG_D::set_area(const char* area, int level) {
    m_area = area ? area : "";
    m_level = level;
}

// The first vsnprintf measures the length and the second writes the text. Each pass needs its own
// va_copy, because a va_list can be walked only once. A negative length empties the text.
void MSG_D::vformat(const char* format, va_list args) {
    if (format == nullptr) {
        m_text.clear();
        return;
    }
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) {
        m_text.clear();
        return;
    }
    std::vector<char> buffer(size_t(n) + 1);
    va_copy(copy, args);
    std::vsnprintf(buffer.data(), buffer.size(), format, copy);
    va_end(copy);
    m_text.assign(buffer.data(), size_t(n));
}

// Passing the text through "%s" keeps any '%' inside it from being read again as a format.
bool MSG_D::emit() const { return msg_local_debug(m_area.c_str(), m_level, "%s", m_text.c_str()); }

bool MSG_D::debug_messages_enabled(const char* area, int level) {
    // If an area's level is set to 2, levels 0 to 2 are enabled and level 3 is not; an area with
    // no level, and no "*" level, is off.
    int on = msg_get_debug_level(area);
    return on >= 0 && level <= on;
}

MSG_INDEX& MSG_INDEX::get_default_index() {
    // Usable during static initialisation of any library.
    static MSG_INDEX* s_index = new MSG_INDEX;
    return *s_index;
}

bool MSG_INDEX::is_suppressed(unsigned number) const {
    INDEX_STATE& st = index_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    return st.suppressed.count(number) != 0;
}

void MSG_INDEX::suppress(unsigned number) {
    INDEX_STATE& st = index_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.suppressed.insert(number);
}

void MSG_INDEX::unsuppress(unsigned number) {
    INDEX_STATE& st = index_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.suppressed.erase(number);
}

void MSG_INDEX::clear_suppressions() {
    INDEX_STATE& st = index_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.suppressed.clear();
}

// Groups are scanned in registration order, so the last registered group that holds the number
// decides its kind; the result is -1 when no group holds it.
int MSG_INDEX::kind_of(unsigned number) const {
    INDEX_STATE& st = index_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    int kind = -1;
    for (const auto& [seq, group] : st.groups)
        for (size_t i = 0; i < group.numbers.size(); ++i)
            if (group.numbers[i] == number) kind = group.kinds[i];
    return kind;
}

std::vector<std::vector<unsigned>> MSG_INDEX::registered_groups() const {
    INDEX_STATE& st = index_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    std::vector<std::vector<unsigned>> result;
    for (const auto& [seq, group] : st.groups) result.push_back(group.numbers);
    return result;
}

// The handle is the sequence number cast to a pointer, not an address; numbering starts at 1, so
// the handle is never null. numbers and kinds must each hold count entries.
const void* MSG_INDEX::add_group(const unsigned* numbers, const MSG_POST_TYPE* kinds, unsigned count) {
    INDEX_STATE& st = index_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    unsigned long seq = st.next_group++;
    INDEX_STATE::GROUP& group = st.groups[seq];
    group.numbers.assign(numbers, numbers + count);
    group.kinds.assign(kinds, kinds + count);
    return reinterpret_cast<const void*>(seq);
}

void MSG_INDEX::remove_group(const void* handle) {
    INDEX_STATE& st = index_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    // An unknown handle, or one already removed, erases nothing.
    st.groups.erase(reinterpret_cast<unsigned long>(handle));
}

// The group stays registered for the registrar's lifetime and is removed by its destructor.
MSG_ID_REGISTRAR::MSG_ID_REGISTRAR(const unsigned* numbers, const MSG_POST_TYPE* kinds, unsigned count)
    : m_handle(MSG_INDEX::get_default_index().add_group(numbers, kinds, count)) {}

MSG_ID_REGISTRAR::~MSG_ID_REGISTRAR() { MSG_INDEX::get_default_index().remove_group(m_handle); }

MSG_LOG& MSG_LOG::get() {
    static MSG_LOG* s_log = new MSG_LOG;
    return *s_log;
}

void MSG_LOG::append(MSG_RECORD record) {
    LOG_STATE& st = log_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.records.push_back(std::move(record));
}

std::vector<MSG_RECORD> MSG_LOG::records() const {
    LOG_STATE& st = log_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    // The caller gets a copy taken under the lock, so it can be read while other threads keep
    // posting.
    return st.records;
}

size_t MSG_LOG::count(MSG_POST_TYPE type) const {
    LOG_STATE& st = log_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    size_t n = 0;
    for (const MSG_RECORD& r : st.records)
        if (r.type == type) ++n;
    return n;
}

void MSG_LOG::clear() {
    LOG_STATE& st = log_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.records.clear();
}

std::string MSG_LOG::format(const MSG_RECORD& record, int indent) {
    std::ostringstream out;
    // Each indent level adds four spaces, node lines sit one level deeper and sub-messages
    // recurse. A warning numbered 12 with the text "x" and the node "n" gives "Warning (12): x\n
    // node: n".
    out << std::string(size_t(indent) * 4, ' ') << type_word(record) << " (" << record.number << "): " << record.text;
    for (const std::string& name : record.atom_names) out << "\n" << std::string(size_t(indent) * 4 + 4, ' ') << "node: " << name;
    for (const MSG_RECORD& sub : record.sub_messages) out << "\n" << format(sub, indent + 1);
    return out.str();
}

HOST_INTERNAL_ERROR::HOST_INTERNAL_ERROR(std::string condition, std::string area, std::string file, int line)
    : m_condition(std::move(condition)), m_area(std::move(area)), m_file(std::move(file)), m_line(line) {}

void MSG_INTERNAL_ERROR::report(const char* condition, const char* area, const char* file, int line) {
    // Null texts become empty strings, so the record and the exception always hold valid strings.
    MSG_INTERNAL_ERROR_RECORD r{condition ? condition : "", area ? area : "", file ? file : "", line};
    {
        IE_STATE& st = ie_state();
        std::lock_guard<std::mutex> lock(st.mutex);
        // The report is stored before the throw, so reports() lists it even when a caller catches
        // the exception. This method never returns normally.
        st.reports.push_back(r);
    }
    // The line is printed only when the "HOST" area or "*" has a level of 0 or more.
    msg_local_debug("HOST", 0, "Internal Error: %s (%s, %s:%d)", r.condition.c_str(), r.area.c_str(), r.file.c_str(), line);
    throw HOST_INTERNAL_ERROR(r.condition, r.area, r.file, r.line);
}

std::vector<MSG_INTERNAL_ERROR_RECORD> MSG_INTERNAL_ERROR::reports() {
    IE_STATE& st = ie_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    return st.reports;
}

void MSG_INTERNAL_ERROR::clear_reports() {
    IE_STATE& st = ie_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.reports.clear();
}

bool msg_local_vdebug(const char* area, int level, const char* format, va_list args) {
    DEBUG_STATE& st = debug_state();
    MSG_DEBUG_SINK sink;
    {
        std::lock_guard<std::mutex> lock(st.mutex);
        int on = level_of_locked(st, area);
        if (on < 0 || level > on) return false;
        // The sink is copied under the lock and called after the lock is released, so a sink may
        // itself log debug output or replace the sink without deadlocking.
        sink = st.sink;
    }
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format ? format : "", copy);
    va_end(copy);
    if (n < 0) return false;
    std::vector<char> buffer(size_t(n) + 1);
    va_copy(copy, args);
    std::vsnprintf(buffer.data(), buffer.size(), format ? format : "", copy);
    va_end(copy);
    std::string line(buffer.data(), size_t(n));
    // One call is one line, whether or not the format ends with a line break.
    while (!line.empty() && line.back() == '\n') line.pop_back();
    // With no sink set, each line goes to stderr with one line break added.
    if (sink) sink(area ? area : "", level, line);
    else std::fprintf(stderr, "%s\n", line.c_str());
    return true;
}

bool msg_local_debug(const char* area, int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    bool result = msg_local_vdebug(area, level, format, args);
    va_end(args);
    return result;
}

void msg_set_debug_level(const char* area, int level) {
    DEBUG_STATE& st = debug_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    // A null area sets the level for ""; setting "*" gives a default to every area without its own
    // level.
    st.levels[area ? area : ""] = level;
}

void msg_unset_debug_level(const char* area) {
    DEBUG_STATE& st = debug_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.levels.erase(area ? area : "");
}

int msg_get_debug_level(const char* area) {
    DEBUG_STATE& st = debug_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    return level_of_locked(st, area);
}

void msg_clear_debug_levels() {
    DEBUG_STATE& st = debug_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.levels.clear();
}

// The previous sink is returned so the caller can restore it; an empty sink sends output back to
// stderr.
MSG_DEBUG_SINK msg_set_debug_sink(MSG_DEBUG_SINK sink) {
    DEBUG_STATE& st = debug_state();
    std::lock_guard<std::mutex> lock(st.mutex);
    MSG_DEBUG_SINK old = std::move(st.sink);
    st.sink = std::move(sink);
    return old;
}
