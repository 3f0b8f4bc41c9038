// Host message system: numbered user messages, suppression, the message log,
// internal-error reports and the debug channel.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "host/mem/mem.h"

enum MSG_POST_TYPE { MSG_POST_TYPE_ERROR = 0, MSG_POST_TYPE_INFO = 1, MSG_POST_TYPE_WARNING = 2 };

enum MSG_D_LEVEL { MSG_D_LEVEL_0 = 0, MSG_D_LEVEL_1 = 1, MSG_D_LEVEL_2 = 2, MSG_D_LEVEL_3 = 3, MSG_D_LEVEL_4 = 4 };

// Opaque to the library: it always passes null.
class MSG_REPORT;

// Where a message or a region constraint comes from in the user's sources.
class MSG_LOCATION {
public:
    MEM_CLASS_NEW_DELETE(MSG_LOCATION)
    explicit MSG_LOCATION(std::string source) : m_source(std::move(source)) {}
    const std::string& source() const { return m_source; }

private:
    std::string m_source;
};

// A posted message as the log keeps it: a copy, independent of the message object.
struct MSG_RECORD {
    unsigned number = 0;
    MSG_POST_TYPE type = MSG_POST_TYPE_INFO;
    std::string text;        // placeholders filled
    std::string identifier;  // the part after the last '/'
    int critical = -1;       // -1 host default, 0 off, 1 on
    std::vector<unsigned> atom_ids;
    std::vector<std::string> atom_names;
    std::vector<MSG_RECORD> sub_messages;
};

class MSG_BASE {
public:
    MEM_CLASS_NEW_DELETE(MSG_BASE)
    virtual ~MSG_BASE() = default;

    // `text` is the stored text "message/identifier"; placeholders %N!s!, %N!d!, %N!u!,
    // %N!lld!, %N!llu! are filled from the arguments, taken in order of N. An
    // argument's own text is inserted as is, never expanded again.
    void fill_args(const char* text, ...);
    void fill_args_v(const char* text, va_list args);

    const std::string& text() const { return m_text; }
    const std::string& identifier() const { return m_identifier; }

protected:
    std::string m_text;
    std::string m_identifier;
};

// A user message: error, information or warning. The host owns it once it is handed
// to a collector or posted.
class MSG_POST : public MSG_BASE {
public:
    MEM_CLASS_NEW_DELETE(MSG_POST)
    ~MSG_POST() override;

    MSG_POST_TYPE get_type() const { return m_type; }
    unsigned get_number() const { return m_number; }
    void set_number(unsigned number) { m_number = number; }
    void set_critical(bool on) { m_critical = on ? 1 : 0; }
    int get_critical() const { return m_critical; }
    // A null message (a suppressed number) carries nothing and posts nothing.
    virtual bool is_null() const { return false; }

    void add_atom_location(unsigned atom_id, const std::string& atom_name);
    // Takes ownership of `sub`.
    void add_sub_message(MSG_POST* sub);
    const std::vector<MSG_POST*>& sub_messages() const { return m_subs; }
    const std::vector<unsigned>& atom_ids() const { return m_atom_ids; }

    MSG_RECORD to_record() const;

    // Appends the message to the log (nothing for a null message) and deletes it.
    void post();

protected:
    explicit MSG_POST(MSG_POST_TYPE type) : m_type(type) {}

private:
    MSG_POST_TYPE m_type;
    unsigned m_number = 0;
    int m_critical = -1;
    std::vector<unsigned> m_atom_ids;
    std::vector<std::string> m_atom_names;
    std::vector<MSG_POST*> m_subs;
};

class MSG_E : public MSG_POST {
public:
    MEM_CLASS_NEW_DELETE(MSG_E)
    explicit MSG_E(MSG_REPORT* report = nullptr) : MSG_POST(MSG_POST_TYPE_ERROR) { (void)report; }
};

class MSG_I : public MSG_POST {
public:
    MEM_CLASS_NEW_DELETE(MSG_I)
    explicit MSG_I(MSG_REPORT* report = nullptr) : MSG_POST(MSG_POST_TYPE_INFO) { (void)report; }
};

class MSG_W : public MSG_POST {
public:
    MEM_CLASS_NEW_DELETE(MSG_W)
    explicit MSG_W(MSG_REPORT* report = nullptr) : MSG_POST(MSG_POST_TYPE_WARNING) { (void)report; }
};

class MSG_I_NULL : public MSG_I {
public:
    MEM_CLASS_NEW_DELETE(MSG_I_NULL)
    bool is_null() const override { return true; }
};

class MSG_W_NULL : public MSG_W {
public:
    MEM_CLASS_NEW_DELETE(MSG_W_NULL)
    bool is_null() const override { return true; }
};

// A debug message: text for the debug channel of one area at one level.
class MSG_D : public MSG_BASE {
public:
    MEM_CLASS_NEW_DELETE(MSG_D)
    explicit MSG_D(MSG_REPORT* report = nullptr) { (void)report; }
    void set_area(const char* area, int level);
    const std::string& area() const { return m_area; }
    int level() const { return m_level; }
    // Formats printf-style into the text (not the numbered placeholders).
    void vformat(const char* format, va_list args);
    // Writes the text to the debug channel when the area's level is on.
    bool emit() const;
    static bool debug_messages_enabled(const char* area, int level);

private:
    std::string m_area;
    int m_level = 2;
};

// Registered numbers with their kinds, and per-number suppression.
class MSG_INDEX {
public:
    static MSG_INDEX& get_default_index();

    bool is_suppressed(unsigned number) const;
    void suppress(unsigned number);
    void unsuppress(unsigned number);
    void clear_suppressions();

    // -1 when the number is not registered.
    int kind_of(unsigned number) const;
    // One group per live registrar, in registration order.
    std::vector<std::vector<unsigned>> registered_groups() const;

    // Used by MSG_ID_REGISTRAR.
    const void* add_group(const unsigned* numbers, const MSG_POST_TYPE* kinds, unsigned count);
    void remove_group(const void* handle);

private:
    MSG_INDEX() = default;
};

class MSG_ID_REGISTRAR {
public:
    MSG_ID_REGISTRAR(const unsigned* numbers, const MSG_POST_TYPE* kinds, unsigned count);
    ~MSG_ID_REGISTRAR();
    MSG_ID_REGISTRAR(const MSG_ID_REGISTRAR&) = delete;
    MSG_ID_REGISTRAR& operator=(const MSG_ID_REGISTRAR&) = delete;

private:
    const void* m_handle;
};

// The process's log of posted messages. Thread-safe.
class MSG_LOG {
public:
    static MSG_LOG& get();
    void append(MSG_RECORD record);
    std::vector<MSG_RECORD> records() const;
    size_t count(MSG_POST_TYPE type) const;
    void clear();
    // "Error (184003): text" with sub-messages indented below.
    static std::string format(const MSG_RECORD& record, int indent = 0);

private:
    MSG_LOG() = default;
};

// Thrown by MSG_INTERNAL_ERROR::report; the fitter run catches it at its boundary.
class HOST_INTERNAL_ERROR : public std::exception {
public:
    HOST_INTERNAL_ERROR(std::string condition, std::string area, std::string file, int line);
    const char* what() const noexcept override { return m_condition.c_str(); }
    const std::string& condition() const { return m_condition; }
    const std::string& area() const { return m_area; }
    const std::string& file() const { return m_file; }
    int line() const { return m_line; }

private:
    std::string m_condition;
    std::string m_area;
    std::string m_file;
    int m_line;
};

struct MSG_INTERNAL_ERROR_RECORD {
    std::string condition;
    std::string area;
    std::string file;
    int line = 0;
};

class MSG_INTERNAL_ERROR {
public:
    // Records the report and throws HOST_INTERNAL_ERROR; nothing after it runs.
    [[noreturn]] static void report(const char* condition, const char* area, const char* file, int line);
    static std::vector<MSG_INTERNAL_ERROR_RECORD> reports();
    static void clear_reports();
};

// Debug channel. Lines go to the sink when the area's level is enabled
// (a line of level L shows when the area's level is at least L).
using MSG_DEBUG_SINK = std::function<void(const char* area, int level, const std::string& line)>;

bool msg_local_vdebug(const char* area, int level, const char* format, va_list args);
bool msg_local_debug(const char* area, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
void msg_set_debug_level(const char* area, int level);
// The area follows the "*" level again.
void msg_unset_debug_level(const char* area);
// -1 when the area is off.
int msg_get_debug_level(const char* area);
void msg_clear_debug_levels();
// Replaces the sink (null restores the default, stderr); returns the previous one.
MSG_DEBUG_SINK msg_set_debug_sink(MSG_DEBUG_SINK sink);
