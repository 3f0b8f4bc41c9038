/*
 * Reads and writes a design as a JSON document of format "ftk-design", version 1. Reading runs in
 * stages. DESIGN_JSON_SAX builds the document and notes repeated keys and numbers beyond a double.
 * DESIGN_JSON_READER then checks the header and the sections, creates every atom with its outputs,
 * parameters and assignments in a first pass, and connects inputs in a second pass so a source may
 * come after its sink. Two-ended assignments are resolved last. The first fault stops the read,
 * and its message names the source, the atom and the field. Writing walks the netlist into the
 * same shape, leaving out bool, int and enum parameters equal to their creation defaults, and lays
 * out the text by hand.
 */
#include "host/design/design_json.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/acf/acf_variables.h"
#include "host/cdb/cdb_enum_value_sets.h"
#include "host/cdb/cga_interface.h"
#include "host/cdb/wys_info.h"
#include "host/design/design_netlist_check.h"
#include "host/design/design_netlist_check_hssi.h"
#include "host/design/design_netlist_check_mem.h"
#include "host/dstr/dstr_translator.h"
#include "host/fio/fio_input_file.h"
#include "host/fio/fio_whole_file.h"
#include "host/hdb/hdb_instance_name.h"
#include "host/hdb/hdb_section.h"
#include "host/gen/gen.h"

namespace {

using JSON = nlohmann::json;
using ORDERED_JSON = nlohmann::ordered_json;

// The reader refuses any other format name or version, and the writer puts these two into every
// file it writes.
constexpr const char* FORMAT_NAME = "ftk-design";
constexpr int FORMAT_VERSION = 1;

// The families a file may name. family_by_name compares a name against each one's prefix, and that
// prefix is also what the writer puts in the family field.
const DEV_FAMILY_ENUM s_families[] = {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL};

// The match is exact and case-sensitive. A name that equals no family's prefix gives
// DEV_FAMILY_INVALID, which read_header reports with the accepted names.
DEV_FAMILY_ENUM family_by_name(const std::string& name) {
    for (DEV_FAMILY_ENUM family : s_families) {
        if (name == cdb_family_prefix(family)) return family;
    }
    return DEV_FAMILY_INVALID;
}

// Decimal digits with an optional sign, within an int: what the fitter's numeric
// options parse.
bool is_whole_number(const std::string& text) {
    // strtoll on an empty text gives 0 with end at the terminator, which would pass the test
    // below, so an empty text is refused first.
    if (text.empty()) return false;
    // Cleared so that only an ERANGE from this strtoll call can be seen afterwards.
    errno = 0;
    char* end = nullptr;
    // strtoll skips leading white space, so a leading space is refused through text[0], and any
    // text after the digits leaves *end non-NUL. For example "12" and "+5" pass, " 12" and "12a"
    // fail, and "3000000000" parses but is above INT_MAX.
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && !std::isspace(static_cast<unsigned char>(text[0])) && parsed >= INT_MIN &&
           parsed <= INT_MAX;
}

// Names a value's JSON kind for the "expected X, found Y" messages. Signed and unsigned integers
// are both "an integer", since a file spells them alike.
const char* json_kind(const JSON& value) {
    switch (value.type()) {
        case JSON::value_t::null:
            return "null";
        case JSON::value_t::object:
            return "an object";
        case JSON::value_t::array:
            return "an array";
        case JSON::value_t::string:
            return "a string";
        case JSON::value_t::boolean:
            return "a boolean";
        case JSON::value_t::number_integer:
        case JSON::value_t::number_unsigned:
            return "an integer";
        case JSON::value_t::number_float:
            return "a number with a fraction";
        default:
            return "something else";
    }
}

// The text in double quotes, with what would break the line escaped.
std::string json_quoted(const std::string& text) {
    // Dumps with no indentation and with ensure_ascii off. The replace handler puts U+FFFD for
    // bytes that are not valid UTF-8 instead of throwing, so a message can be built from any value
    // a file holds.
    return JSON(text).dump(-1, ' ', false, JSON::error_handler_t::replace);
}

// Every voltage the fitter names, ascending: "0.6V, 0.65V, ... or 3.3V".
std::string voltage_names() {
    // Pairs each name with the number strtod reads from its leading digits, so the list can be
    // sorted by voltage whatever the enum's order is.
    std::vector<std::pair<double, const char*>> voltages;
    for (int v = DEV_VOLTAGE_INVALID + 1; v < DEV_VOLTAGE_MAX; ++v) {
        const char* name = dev_voltage_user_name(static_cast<DEV_VOLTAGE_ENUM>(v));
        // A voltage value without a user name is left out of the list.
        if (name != nullptr) voltages.emplace_back(std::strtod(name, nullptr), name);
    }
    // Sorting the pairs orders by the number first, so the list comes out in ascending voltage.
    std::sort(voltages.begin(), voltages.end());
    std::string text;
    for (size_t i = 0; i < voltages.size(); ++i) {
        // Puts " or " before the last name and ", " before every other name after the first. Three
        // names a, b and c give "a, b or c", and a single name stands alone.
        if (i > 0) text += i + 1 == voltages.size() ? " or " : ", ";
        text += voltages[i].second;
    }
    return text;
}

// Line and column (from 1) of a byte offset.
void line_and_column(const std::string& text, size_t offset, size_t* line, size_t* column) {
    *line = 1;
    *column = 1;
    // An offset past the end stops at the text's end. Columns count bytes, so a multi-byte
    // character moves the column by its byte count.
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++*line;
            *column = 1;
        } else {
            ++*column;
        }
    }
}

// Links an atom made in the first pass to its JSON entry and its name. The second pass can then
// read the atom's inputs once every atom exists, and can name the atom in messages. entry points
// into the parsed document, which must outlive both passes.
struct PENDING_ATOM {
    const JSON* entry;
    CDB_ATOM_NODE* atom;
    std::string name;
};

// Validates as it builds; the first fault stops the read and is the error.
class DESIGN_JSON_READER {
public:
    // scope decides whether read runs the netlist checks after building. With DESIGN_READ_NETLIST,
    // a design that builds but fails them is refused.
    DESIGN_JSON_READER(const std::string& source_name, DESIGN_READ_SCOPE scope)
        : m_source(source_name), m_scope(scope) {}

    // Returns a new design the caller owns, or null with error set to the first fault's message.
    DESIGN* read(const std::string& text, std::string* error);

private:
    // Always returns false so that callers can write "return fail(...)". Only the first message is
    // kept.
    bool fail(const std::string& field, const std::string& message);
    // Refuses the first key of object that is not in allowed. prefix is put before the key to form
    // the field name.
    bool check_keys(const JSON& object, const std::string& prefix, std::initializer_list<const char*> allowed);
    // Accepts only a JSON integer within minimum to maximum, inclusive. Anything else is recorded
    // as a fault.
    bool get_integer(const JSON& value, const std::string& field, long long minimum, long long maximum,
                     long long* result);
    bool get_string(const JSON& value, const std::string& field, bool allow_empty, std::string* result);
    // A missing key gives 0. A key that is present must be below width.
    bool optional_index(const JSON& object, const char* key, const std::string& prefix, unsigned short width,
                        const char* what, unsigned short* index);

    bool read_header(const JSON& root, std::string* name, DEV_FAMILY_ENUM* family);
    bool read_sections(const JSON& root, DESIGN* design);
    // What the fitter reads of a section's value: a bank's VCCIO is a voltage's name.
    bool check_section_value(long long type, ACF_VARIABLE_TYPE_ENUM variable, const std::string& value,
                             const std::string& field);
    // An enumerated parameter whose values the host lists takes one of them.
    bool check_enum_value(const CDB_ATOM_NODE* atom, int key, long long value, const std::string& field);
    bool read_assignments(const JSON& entry, DESIGN* design, CDB_ATOM_NODE* atom);
    // One {"variable", "value"} object of a section or an atom; with `from`, an atom's
    // may name the source instance of a two-ended assignment ("" when it names none).
    bool read_assignment(const JSON& assignment, const std::string& field, ACF_VARIABLE_TYPE_ENUM* variable,
                         std::string* value, std::string* from = nullptr);
    // Their sources may come later in the file.
    bool resolve_two_ended_assignments(DESIGN* design, const std::map<std::string, CDB_ATOM_NODE*>& by_name);
    bool create_atom(const JSON& entry, DESIGN* design, std::map<std::string, CDB_ATOM_NODE*>* by_name,
                     PENDING_ATOM* pending);
    bool read_outputs(const JSON& entry, CDB_ATOM_NODE* atom);
    bool read_parameters(const JSON& entry, CDB_ATOM_NODE* atom);
    bool read_lutmask(const JSON& value, const std::string& field, CDB_LUTMASK* mask);
    bool read_inputs(const JSON& entry, CDB_ATOM_NODE* atom, const std::map<std::string, CDB_ATOM_NODE*>& by_name);

    // Starts every message and is the file's path when the design is read from a file.
    std::string m_source;
    DESIGN_READ_SCOPE m_scope;
    // Empty until the first fail, then the whole message.
    std::string m_error;
    // Set by read_header and used by check_enum_value and by the port messages.
    DEV_FAMILY_ENUM m_family = DEV_FAMILY_INVALID;
    // The atom being read, or -1 while the header and sections are read. fail uses it with
    // m_atom_name to prefix the message.
    int m_atom_index = -1;
    // Empty until create_atom reads the atom's name, so a fault before that names the atom by its
    // position only.
    std::string m_atom_name;
    // A two-ended assignment held until every atom exists. atom_index and field let the message
    // point back at the assignment's "from" field.
    struct PENDING_TWO_ENDED {
        int atom_index;
        CDB_ATOM_NODE* to;
        std::string field;
        ACF_VARIABLE_TYPE_ENUM variable;
        std::string from;
        std::string value;
    };
    // Filled in atom order during the first pass. resolve_two_ended_assignments reads it after
    // both passes.
    std::vector<PENDING_TWO_ENDED> m_two_ended;
};

bool DESIGN_JSON_READER::fail(const std::string& field, const std::string& message) {
    // A later fault, such as a caller failing after its callee already failed, keeps the first
    // message and still returns false.
    if (!m_error.empty()) return false;
    m_error = m_source + ": ";
    // For atom 3 named cnt and the field type, the message reads "src: atom 'cnt' (atoms[3]):
    // field 'type': ...".
    if (m_atom_index >= 0) {
        if (m_atom_name.empty()) {
            m_error += stl_sprintf("atom atoms[%d]: ", m_atom_index);
        } else {
            m_error += stl_sprintf("atom '%s' (atoms[%d]): ", m_atom_name.c_str(), m_atom_index);
        }
    }
    // A key of the file may hold a NUL, which would cut the message short.
    std::string shown = field;
    for (size_t at = shown.find('\0'); at != std::string::npos; at = shown.find('\0', at))
        shown.replace(at, 1, "\\u0000");
    m_error += "field '" + shown + "': " + message;
    return false;
}

bool DESIGN_JSON_READER::check_keys(const JSON& object, const std::string& prefix,
                                    std::initializer_list<const char*> allowed) {
    // Keys are checked in the object's own order, so the first unknown key in that order is the
    // one reported.
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const char* key : allowed) known = known || it.key() == key;
        // prefix "outputs[1]." and key "idx" give the field "outputs[1].idx".
        if (!known) return fail(prefix + it.key(), "unknown field");
    }
    return true;
}

bool DESIGN_JSON_READER::get_integer(const JSON& value, const std::string& field, long long minimum, long long maximum,
                                     long long* result) {
    // The reader keeps as a number with a fraction only what is not a whole number a 64-bit
    // integer holds: past 2^63 the number is outside every range, whatever its spelling.
    if (value.is_number_float() && std::fabs(value.get<double>()) >= 9223372036854775808.0)
        return fail(field, stl_sprintf("%s is outside %lld to %lld", value.dump().c_str(), minimum, maximum));
    // The SAX handler stores any whole-valued number below 2^63 in magnitude as an integer. A
    // float that reaches this line has a fraction, such as 1.5, and is refused as not an integer.
    if (!value.is_number_integer()) return fail(field, std::string("expected an integer, found ") + json_kind(value));
    bool in_range;
    // The reader keeps a non-negative number as unsigned, so only the upper bound applies to it.
    // Comparing in uint64_t keeps a value above INT64_MAX from turning negative, as 2^64-1 would
    // become -1 in long long.
    if (value.is_number_unsigned()) {
        uint64_t number = value.get<uint64_t>();
        in_range = number <= static_cast<uint64_t>(maximum);
        *result = in_range ? static_cast<long long>(number) : 0;
    } else {
        *result = value.get<long long>();
        // Signed values are checked against both bounds.
        in_range = *result >= minimum && *result <= maximum;
    }
    if (!in_range)
        return fail(field, stl_sprintf("%s is outside %lld to %lld", value.dump().c_str(), minimum, maximum));
    return true;
}

bool DESIGN_JSON_READER::get_string(const JSON& value, const std::string& field, bool allow_empty,
                                    std::string* result) {
    if (!value.is_string()) return fail(field, std::string("expected a string, found ") + json_kind(value));
    // The netlist, the assignments and the files take texts as C strings, which would end
    // at a NUL: a name would be cut, or be empty.
    const std::string& text = value.get_ref<const std::string&>();
    const size_t nul = text.find('\0');
    if (nul != std::string::npos)
        return fail(field, stl_sprintf("holds a NUL character at byte %zu, which no text of a design may hold", nul));
    *result = text;
    // Emptiness is checked after the NUL test. Assignment values and string parameters pass
    // allow_empty as true.
    if (!allow_empty && result->empty()) return fail(field, "must not be empty");
    return true;
}

bool DESIGN_JSON_READER::optional_index(const JSON& object, const char* key, const std::string& prefix,
                                        unsigned short width, const char* what, unsigned short* index) {
    *index = 0;
    auto found = object.find(key);
    if (found == object.end()) return true;
    long long value;
    // The value is checked first against the range of unsigned short, so the cast below cannot
    // wrap, and then against the port's width. For a 4-bit port, 3 passes and 4 fails.
    if (!get_integer(*found, prefix + key, 0, 65535, &value)) return false;
    if (value >= width) {
        return fail(prefix + key, stl_sprintf("bit %lld is beyond the width %u of %s", value, width, what));
    }
    *index = static_cast<unsigned short>(value);
    return true;
}

bool DESIGN_JSON_READER::read_header(const JSON& root, std::string* name, DEV_FAMILY_ENUM* family) {
    // An empty document or a top-level array fails here, before any key is looked at.
    if (!root.is_object()) return fail("(top level)", std::string("expected an object, found ") + json_kind(root));
    // sections is the only top-level key that may be left out.
    if (!check_keys(root, "", {"format", "version", "name", "family", "atoms", "sections"})) return false;
    // Missing keys are reported before any type check, in this order.
    for (const char* key : {"format", "version", "name", "family", "atoms"}) {
        if (!root.contains(key)) return fail(key, "missing");
    }
    std::string format;
    if (!get_string(root["format"], "format", false, &format)) return false;
    if (format != FORMAT_NAME)
        return fail("format", "expected \"" + std::string(FORMAT_NAME) + "\", found \"" + format + "\"");
    long long version;
    // The wide range lets any version other than 1 get the "not supported" message instead of a
    // range message.
    if (!get_integer(root["version"], "version", 0, 1000000, &version)) return false;
    if (version != FORMAT_VERSION)
        return fail("version", stl_sprintf("version %lld is not supported (only %d)", version, FORMAT_VERSION));
    if (!get_string(root["name"], "name", false, name)) return false;
    std::string family_name;
    if (!get_string(root["family"], "family", false, &family_name)) return false;
    *family = family_by_name(family_name);
    if (*family == DEV_FAMILY_INVALID) {
        return fail("family", "unknown family \"" + family_name + "\" (torvik, dralen or mirtel)");
    }
    // Only the type of atoms is checked here. Its elements are read by read's two passes.
    if (!root["atoms"].is_array())
        return fail("atoms", std::string("expected an array, found ") + json_kind(root["atoms"]));
    return true;
}

bool DESIGN_JSON_READER::read_assignment(const JSON& assignment, const std::string& field,
                                         ACF_VARIABLE_TYPE_ENUM* variable, std::string* value, std::string* from) {
    if (!assignment.is_object()) return fail(field, std::string("expected an object, found ") + json_kind(assignment));
    // Only atom assignments may carry "from", so a section assignment with "from" fails as an
    // unknown field.
    if (from != nullptr) {
        if (!check_keys(assignment, field, {"variable", "from", "value"})) return false;
    } else if (!check_keys(assignment, field, {"variable", "value"})) {
        return false;
    }
    for (const char* key : {"variable", "value"}) {
        if (!assignment.contains(key)) return fail(field + key, "missing");
    }
    long long number;
    // Bounding by the last ACF variable keeps the cast within the enum's listed values.
    if (!get_integer(assignment["variable"], field + "variable", 0, ACF_VARIABLE_MAX - 1, &number)) return false;
    *variable = static_cast<ACF_VARIABLE_TYPE_ENUM>(number);
    if (from != nullptr) {
        // Cleared first, so an assignment without "from" reports "" and is stored as an ordinary
        // value.
        from->clear();
        // An empty "from" is refused, which keeps "" meaning that no source is named.
        if (assignment.contains("from") && !get_string(assignment["from"], field + "from", false, from)) return false;
    }
    // The value may be empty, except for numeric variables, which the check below refuses when
    // empty.
    if (!get_string(assignment["value"], field + "value", true, value)) return false;
    // A numeric variable needs a decimal whole number within int, such as "12" or "-3". "1.5",
    // "0x10" and "" fail.
    if (acf_variable_is_numeric(*variable) && !is_whole_number(*value)) {
        return fail(field + "value", std::string("expected a whole number for ") + acf_variable_type_to_string(*variable) +
                                         ", found " + json_quoted(*value));
    }
    return true;
}

bool DESIGN_JSON_READER::resolve_two_ended_assignments(DESIGN* design,
                                                       const std::map<std::string, CDB_ATOM_NODE*>& by_name) {
    // This runs after both passes, so "from" may name an atom anywhere in the file.
    for (const PENDING_TWO_ENDED& pending : m_two_ended) {
        auto found = by_name.find(pending.from);
        if (found == by_name.end()) {
            // The fault belongs to the atom that holds the assignment, so the atom context is set
            // back to that atom before fail.
            m_atom_index = pending.atom_index;
            m_atom_name = pending.to->get_string_hpath();
            return fail(pending.field, "unknown atom \"" + pending.from + "\"");
        }
        // Stored by the source's hpath, then the destination's hpath. write_atom finds such
        // assignments again through the holding atom's hpath.
        design->get_instance_assignments()->set_two_ended_value(found->second->get_string_hpath(),
                                                                 pending.to->get_string_hpath(), pending.variable,
                                                                 pending.value.c_str());
    }
    return true;
}

bool DESIGN_JSON_READER::read_sections(const JSON& root, DESIGN* design) {
    // Sections may be left out, which gives a design with none.
    if (!root.contains("sections")) return true;
    const JSON& sections = root["sections"];
    if (!sections.is_array()) return fail("sections", std::string("expected an array, found ") + json_kind(sections));
    for (size_t i = 0; i < sections.size(); ++i) {
        const JSON& section = sections[i];
        const std::string prefix = stl_sprintf("sections[%zu].", i);
        if (!section.is_object())
            return fail(stl_sprintf("sections[%zu]", i), std::string("expected an object, found ") + json_kind(section));
        if (!check_keys(section, prefix, {"type", "name", "assignments"})) return false;
        for (const char* key : {"type", "name", "assignments"}) {
            if (!section.contains(key)) return fail(prefix + key, "missing");
        }
        long long type;
        // type is only bounded here. check_section_value gives meaning to the I/O bank type alone.
        if (!get_integer(section["type"], prefix + "type", 0, 1000000, &type)) return false;
        std::string name;
        if (!get_string(section["name"], prefix + "name", false, &name)) return false;
        const JSON& assignments = section["assignments"];
        if (!assignments.is_array())
            return fail(prefix + "assignments", std::string("expected an array, found ") + json_kind(assignments));
        // The section is looked up or made by type and name before its assignments are read. If an
        // assignment then fails, read discards the whole design.
        HDB_ASGN_CONTAINER* container = design->get_sections()->get_or_create_section(static_cast<int>(type), name.c_str());
        for (size_t j = 0; j < assignments.size(); ++j) {
            ACF_VARIABLE_TYPE_ENUM variable;
            std::string value;
            const std::string field = prefix + stl_sprintf("assignments[%zu].", j);
            if (!read_assignment(assignments[j], field, &variable, &value)) return false;
            // Each value is checked before it is set, so a refused value is never stored.
            if (!check_section_value(type, variable, value, field + "value")) return false;
            container->set_assignment(variable, value.c_str());
        }
    }
    return true;
}

bool DESIGN_JSON_READER::check_section_value(long long type, ACF_VARIABLE_TYPE_ENUM variable,
                                             const std::string& value, const std::string& field) {
    // Only the VCCIO of an I/O bank is checked. Every other section value passes as
    // read_assignment left it.
    if (type != HDB_SECTION_IO_BANK || variable != ACF_IO_BANK_VCCIO) return true;
    if (DSTR_TRANSLATOR::get_instance()->exists_dev_voltage_enum_by_string(value.c_str())) return true;
    // The list is built on the first unknown VCCIO and kept for every later read.
    static const std::string s_voltages = voltage_names();
    return fail(field, "unknown VCCIO " + json_quoted(value) + " (a voltage as the fitter names it, without a space: " +
                           s_voltages + ")");
}

bool DESIGN_JSON_READER::check_enum_value(const CDB_ATOM_NODE* atom, int key, long long value,
                                          const std::string& field) {
    // When no value set exists for this family, atom type and key, any number passes. A set that
    // exists names its parameter and describes its values for the message.
    const CDB_ENUM_VALUE_SET* set = cdb_find_enum_value_set(m_family, atom->get_basic_type(), key);
    if (set == nullptr || set->contains(static_cast<int>(value))) return true;
    return fail(field, stl_sprintf("unknown %s %lld for %s (%s)", set->name, value,
                                   WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type(), m_family),
                                   set->describe().c_str()));
}

bool DESIGN_JSON_READER::create_atom(const JSON& entry, DESIGN* design, std::map<std::string, CDB_ATOM_NODE*>* by_name,
                                     PENDING_ATOM* pending) {
    if (!entry.is_object()) return fail("(atom)", std::string("expected an object, found ") + json_kind(entry));
    // The name is read before the keys are checked, so an unknown-key fault already names the
    // atom.
    if (!entry.contains("name")) return fail("name", "missing");
    if (!get_string(entry["name"], "name", false, &m_atom_name)) return false;
    if (!check_keys(entry, "", {"name", "type", "mode", "location", "outputs", "inputs", "parameters", "assignments"}))
        return false;
    // Names must be unique because inputs and two-ended assignments find atoms by name. The
    // message gives the id of the atom that used the name first.
    if (by_name->count(m_atom_name)) {
        return fail("name", stl_sprintf("duplicate name, first used by atom %u", (*by_name)[m_atom_name]->get_id()));
    }
    if (!entry.contains("type")) return fail("type", "missing");
    std::string type_name;
    if (!get_string(entry["type"], "type", false, &type_name)) return false;
    // Type names are looked up per family, so a name known in one family may be unknown in
    // another.
    const WYS_TYPE_DESC* type = WYS_INFO::find_type_by_name(type_name.c_str(), design->get_family());
    if (!type) {
        return fail("type",
                    "unknown primitive \"" + type_name + "\" for family " + cdb_family_prefix(design->get_family()));
    }

    // The atom enters the netlist and by_name before its mode, location, outputs and parameters
    // are read. A later fault leaves it there, and read then frees the whole design.
    CDB_ATOM_NODE* atom = CDB_ATOM_NODE::create_node(design->get_family(), type->wysiwyg_type, false, false);
    CDB_ATOM_NETLIST* netlist = design->get_netlist();
    netlist->add_node(atom);
    atom->set_name(netlist->get_name_table()->get_or_create(m_atom_name.c_str()));
    // The type's default mode is set first, and "mode" overrides it. The writer leaves "mode" out
    // when it equals this default.
    atom->set_mode(type->default_mode);
    (*by_name)[m_atom_name] = atom;
    *pending = {&entry, atom, m_atom_name};

    if (entry.contains("mode")) {
        long long mode;
        if (!get_integer(entry["mode"], "mode", 0, DEV_PHYS_IMPL_MAX - 1, &mode)) return false;
        atom->set_mode(static_cast<DEV_PHYS_IMPL_ENUM>(mode));
    }
    if (entry.contains("location")) {
        std::string location;
        if (!get_string(entry["location"], "location", false, &location)) return false;
        // Keyed by the atom's name object, which is where write_atom looks the location up again.
        design->set_location_assignment(atom->get_name(), location.c_str());
    }
    // Outputs are made in this first pass so the second pass can connect inputs to any atom. The
    // && chain stops at the first reader that fails.
    return read_outputs(entry, atom) && read_parameters(entry, atom) && read_assignments(entry, design, atom);
}

bool DESIGN_JSON_READER::read_assignments(const JSON& entry, DESIGN* design, CDB_ATOM_NODE* atom) {
    auto assignments = entry.find("assignments");
    if (assignments == entry.end()) return true;
    if (!assignments->is_array())
        return fail("assignments", std::string("expected an array, found ") + json_kind(*assignments));
    for (size_t i = 0; i < assignments->size(); ++i) {
        const std::string field = stl_sprintf("assignments[%zu].", i);
        ACF_VARIABLE_TYPE_ENUM variable;
        std::string value;
        std::string from;
        if (!read_assignment((*assignments)[i], field, &variable, &value, &from)) return false;
        // Its source may be a later atom, so it waits in m_two_ended. It gets no I/O standard
        // check.
        if (!from.empty()) {
            m_two_ended.push_back({m_atom_index, atom, field + "from", variable, from, value});
            continue;
        }
        // An I/O standard must be a name the translator knows. Other variables are stored as
        // read_assignment left them.
        if (variable == ACF_IO_STANDARD &&
            DSTR_TRANSLATOR::get_instance()->get_dev_io_standard_enum_by_string(value.c_str()) ==
                DEV_IO_STANDARD_INVALID) {
            return fail(field + "value", "unknown I/O standard \"" + value + "\"");
        }
        design->get_instance_assignments()->set_value(atom->get_name()->get_full_hpath(), variable, value.c_str());
    }
    return true;
}

bool DESIGN_JSON_READER::read_outputs(const JSON& entry, CDB_ATOM_NODE* atom) {
    auto outputs = entry.find("outputs");
    if (outputs == entry.end()) return true;
    if (!outputs->is_array()) return fail("outputs", std::string("expected an array, found ") + json_kind(*outputs));
    for (size_t i = 0; i < outputs->size(); ++i) {
        const JSON& output = (*outputs)[i];
        std::string prefix = stl_sprintf("outputs[%zu].", i);
        if (!output.is_object()) {
            // The field is named without the trailing dot, as in "outputs[2]".
            return fail(prefix.substr(0, prefix.size() - 1),
                        std::string("expected an object, found ") + json_kind(output));
        }
        if (!check_keys(output, prefix, {"port", "index"})) return false;
        if (!output.contains("port")) return fail(prefix + "port", "missing");
        long long port;
        if (!get_integer(output["port"], prefix + "port", 0, DB_MAX_OUTPUT_PORT_TYPE - 1, &port)) return false;
        DB_OUTPUT_PORT_TYPE port_type = static_cast<DB_OUTPUT_PORT_TYPE>(port);
        // A width of 0 means the atom's type has no such port.
        unsigned short width = atom->get_output_port_width(port_type);
        if (width == 0) {
            return fail(prefix + "port",
                        stl_sprintf("%s has no output port %lld",
                                    WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type(), m_family), port));
        }
        unsigned short index;
        // Without "index" the bit is 0, which is also why the writer leaves an index of 0 out.
        if (!optional_index(output, "index", prefix, width, "the output port", &index)) return false;
        // A port bit that already has a term is refused, so each bit is listed once.
        if (atom->get_output_term_by_type(port_type, index)) {
            return fail(prefix + "port", stl_sprintf("output %lld[%u] is listed twice", port, index));
        }
        atom->create_output_term(port_type, index);
    }
    return true;
}

bool DESIGN_JSON_READER::read_lutmask(const JSON& value, const std::string& field, CDB_LUTMASK* mask) {
    if (!value.is_object()) return fail(field, std::string("expected an object, found ") + json_kind(value));
    if (!check_keys(value, field + ".", {"inputs", "mask"})) return false;
    if (!value.contains("inputs")) return fail(field + ".inputs", "missing");
    if (!value.contains("mask")) return fail(field + ".mask", "missing");
    long long inputs;
    // Both ends are allowed, so 0 to MAX_INPUTS inputs are accepted.
    if (!get_integer(value["inputs"], field + ".inputs", 0, CDB_LUTMASK::MAX_INPUTS, &inputs)) return false;
    std::string text;
    if (!get_string(value["mask"], field + ".mask", false, &text)) return false;
    // A valid mask is "0x" or "0X" followed by 1 to 16 hexadecimal digits, a size of 3 to 18. So
    // "0x" alone and seventeen digits both fail, and stoull below cannot overflow.
    bool well_formed = text.size() > 2 && text.size() <= 18 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    for (size_t i = 2; well_formed && i < text.size(); ++i)
        well_formed = std::isxdigit(static_cast<unsigned char>(text[i]));
    if (!well_formed)
        return fail(field + ".mask", "expected up to 16 hexadecimal digits after \"0x\", found \"" + text + "\"");
    uint64_t bits = std::stoull(text.substr(2), nullptr, 16);
    // Every set bit must lie within row_bits for that many inputs. The message counts the rows as
    // 2 to the power of inputs, so 2 inputs give 4 rows.
    if (bits & ~CDB_LUTMASK::row_bits(static_cast<unsigned>(inputs))) {
        return fail(field + ".mask",
                    stl_sprintf("%s has bits beyond the %u rows of %lld inputs", text.c_str(), 1u << inputs, inputs));
    }
    mask->set_value(static_cast<unsigned>(inputs), bits);
    return true;
}

bool DESIGN_JSON_READER::read_parameters(const JSON& entry, CDB_ATOM_NODE* atom) {
    auto parameters = entry.find("parameters");
    if (parameters == entry.end()) return true;
    if (!parameters->is_object()) {
        return fail("parameters", std::string("expected an object, found ") + json_kind(*parameters));
    }
    // The six kinds are the only keys parameters may hold.
    if (!check_keys(*parameters, "parameters.", {"bool", "int", "enum", "lutmask", "time", "string"})) return false;
    struct KIND {
        const char* name;
        int maximum;
    };
    // Each kind's keys must be numbers below that kind's limit. The kinds are read in this fixed
    // order, whatever order the file uses.
    const KIND kinds[] = {{"bool", CGA_BOOL_DATA_MAX},
                          {"int", CGA_INT_DATA_MAX},
                          {"enum", CGA_ENUM_DATA_MAX},
                          {"lutmask", CGA_LUTMASK_DATA_MAX},
                          {"time", CGA_TIME_DATA_MAX},
                          {"string", CGA_STRING_DATA_MAX}};
    const CGA_INTERFACE* cga = cga_current_interface();
    for (const KIND& kind : kinds) {
        auto values = parameters->find(kind.name);
        if (values == parameters->end()) continue;
        std::string prefix = std::string("parameters.") + kind.name;
        if (!values->is_object()) return fail(prefix, std::string("expected an object, found ") + json_kind(*values));
        for (auto it = values->begin(); it != values->end(); ++it) {
            std::string field = prefix + "." + it.key();
            const std::string& key_text = it.key();
            // A key is decimal digits with no leading zero except "0" itself. At most 9 digits are
            // allowed so stoi cannot overflow. "7" passes, while "07", "-1", "" and "1e2" give -1
            // and fail.
            bool digits = !key_text.empty() && key_text.size() <= 9 && (key_text == "0" || key_text[0] != '0');
            for (char c : key_text) digits = digits && c >= '0' && c <= '9';
            int key = digits ? std::stoi(key_text) : -1;
            if (key < 0 || key >= kind.maximum) {
                return fail(field,
                            stl_sprintf("unknown %s parameter key (a number below %d)", kind.name, kind.maximum));
            }
            const JSON& value = it.value();
            // string_view compares the kind's name by content, not by pointer.
            if (kind.name == std::string_view("bool")) {
                if (!value.is_boolean())
                    return fail(field, std::string("expected a boolean, found ") + json_kind(value));
                cga->set_bool_data(atom, static_cast<CGA_BOOL_DATA_ENUM>(key), value.get<bool>());
            } else if (kind.name == std::string_view("lutmask")) {
                CDB_LUTMASK mask;
                if (!read_lutmask(value, field, &mask)) return false;
                cga->set_lutmask_data(atom, static_cast<CGA_LUTMASK_DATA_ENUM>(key), mask);
            } else if (kind.name == std::string_view("time")) {
                std::string text;
                if (!get_string(value, field, false, &text)) return false;
                // The message names rates in bps, Kbps, Mbps or Gbps, which matches what the
                // writer produces through to_rate_string.
                const BIG_TIME time(text, true);
                if (!time.is_valid())
                    return fail(field, "expected \"<number> <unit>\" with a unit of bps, Kbps, Mbps or Gbps, found \"" +
                                           text + "\"");
                cga->set_time_data(atom, static_cast<CGA_TIME_DATA_ENUM>(key), time);
            } else if (kind.name == std::string_view("string")) {
                std::string text;
                // A string parameter may be empty.
                if (!get_string(value, field, true, &text)) return false;
                cga->set_string_data(atom, static_cast<CGA_STRING_DATA_ENUM>(key), text);
            } else {
                // Both int and enum values must fit in 32 bits before the cast to int.
                long long number;
                if (!get_integer(value, field, INT32_MIN, INT32_MAX, &number)) return false;
                if (kind.name == std::string_view("int")) {
                    cga->set_int_data(atom, static_cast<CGA_INT_DATA_ENUM>(key), static_cast<int>(number));
                } else {
                    // The fitter-set standard indexes the library's per-standard tables.
                    if (key == CGA_ENUM_IO_STANDARD && (number < 0 || number >= DEV_IO_STANDARD_MAX)) {
                        return fail(field, stl_sprintf("unknown I/O standard %lld (a number below %d)", number,
                                                       static_cast<int>(DEV_IO_STANDARD_MAX)));
                    }
                    // The range check above comes first because the library's per-standard tables
                    // are indexed by the value.
                    if (!check_enum_value(atom, key, number, field)) return false;
                    cga->set_enum_data(atom, static_cast<CGA_ENUM_DATA_ENUM>(key), static_cast<int>(number));
                }
            }
        }
    }
    return true;
}

bool DESIGN_JSON_READER::read_inputs(const JSON& entry, CDB_ATOM_NODE* atom,
                                     const std::map<std::string, CDB_ATOM_NODE*>& by_name) {
    auto inputs = entry.find("inputs");
    if (inputs == entry.end()) return true;
    if (!inputs->is_array()) return fail("inputs", std::string("expected an array, found ") + json_kind(*inputs));
    for (size_t i = 0; i < inputs->size(); ++i) {
        const JSON& input = (*inputs)[i];
        std::string prefix = stl_sprintf("inputs[%zu].", i);
        if (!input.is_object()) {
            return fail(prefix.substr(0, prefix.size() - 1),
                        std::string("expected an object, found ") + json_kind(input));
        }
        // Inputs are read in the second pass, once every atom and its listed outputs exist.
        if (!check_keys(input, prefix, {"port", "index", "source", "output", "output_index", "inverted", "tie"})) {
            return false;
        }
        if (!input.contains("port")) return fail(prefix + "port", "missing");
        long long port;
        if (!get_integer(input["port"], prefix + "port", 0, DB_MAX_INPUT_PORT_TYPE - 1, &port)) return false;
        DB_INPUT_PORT_TYPE port_type = static_cast<DB_INPUT_PORT_TYPE>(port);
        // A width of 0 means the atom's type has no such input port.
        unsigned short width = atom->get_input_port_width(port_type);
        if (width == 0) {
            return fail(prefix + "port",
                        stl_sprintf("%s has no input port %lld",
                                    WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type(), m_family), port));
        }
        unsigned short index;
        if (!optional_index(input, "index", prefix, width, "the input port", &index)) return false;
        // Each input bit may be listed once.
        if (atom->get_input_term_by_type(port_type, index)) {
            return fail(prefix + "port", stl_sprintf("input %lld[%u] is listed twice", port, index));
        }

        // A false "inverted" still counts as present for the tie check below.
        bool inverted = false;
        if (input.contains("inverted")) {
            if (!input["inverted"].is_boolean()) {
                return fail(prefix + "inverted",
                            std::string("expected a boolean, found ") + json_kind(input["inverted"]));
            }
            inverted = input["inverted"].get<bool>();
        }
        bool has_source = input.contains("source");
        // A tie excludes both a source and an inversion. A present "inverted" key fails here even
        // when it is false.
        if (input.contains("tie") && (has_source || input.contains("inverted"))) {
            return fail(prefix + "tie", "a tie has neither a source nor an inversion of its own");
        }
        // "output" and "output_index" need a source. The message names "output" when both are
        // given.
        if (!has_source && (input.contains("output") || input.contains("output_index"))) {
            return fail(prefix + (input.contains("output") ? "output" : "output_index"), "given without a source");
        }

        CDB_ATOM_OTERM* source = nullptr;
        bool tie_to_gnd = false;
        if (has_source) {
            std::string source_name;
            if (!get_string(input["source"], prefix + "source", false, &source_name)) return false;
            auto found = by_name.find(source_name);
            // The source may be any atom of the file, before or after this one.
            if (found == by_name.end()) return fail(prefix + "source", "unknown atom \"" + source_name + "\"");
            CDB_ATOM_NODE* source_atom = found->second;
            // A source needs "output". "output_index" defaults to 0 and is bounded by the source
            // port's width.
            if (!input.contains("output")) return fail(prefix + "output", "missing");
            long long output;
            if (!get_integer(input["output"], prefix + "output", 0, DB_MAX_OUTPUT_PORT_TYPE - 1, &output)) return false;
            DB_OUTPUT_PORT_TYPE output_port = static_cast<DB_OUTPUT_PORT_TYPE>(output);
            unsigned short output_width = source_atom->get_output_port_width(output_port);
            if (output_width == 0) {
                return fail(prefix + "output",
                            stl_sprintf("%s \"%s\" has no output port %lld",
                                        WYS_INFO::get_wysiwyg_string_name(source_atom->get_wysiwyg_type(), m_family),
                                        source_name.c_str(), output));
            }
            unsigned short output_index;
            if (!optional_index(input, "output_index", prefix, output_width, "the source's output port",
                                &output_index)) {
                return false;
            }
            // The source's term must be listed among its outputs, because only listed outputs were
            // created in the first pass.
            source = source_atom->get_output_term_by_type(output_port, output_index);
            if (!source) {
                return fail(prefix + "output", stl_sprintf("\"%s\" does not list output %lld[%u] among its outputs",
                                                           source_name.c_str(), output, output_index));
            }
        } else if (input.contains("tie")) {
            std::string tie;
            if (!get_string(input["tie"], prefix + "tie", false, &tie)) return false;
            if (tie != "vcc" && tie != "gnd")
                return fail(prefix + "tie", "expected \"vcc\" or \"gnd\", found \"" + tie + "\"");
            // Anything other than exactly "vcc" or "gnd" is refused, so case matters.
            tie_to_gnd = tie == "gnd";
        }

        // The term is created only after every check passes, so a refused input adds no term.
        CDB_ATOM_ITERM* iterm = atom->create_input_term(port_type, index);
        if (source) {
            iterm->connect(source);
            iterm->set_inverted(inverted);
        } else if (input.contains("tie")) {
            tie_to_gnd ? iterm->set_logical_gnd() : iterm->set_logical_vcc();
        } else {
            // With neither a source nor a tie, the input stays unconnected but may still be marked
            // inverted.
            iterm->set_inverted(inverted);
        }
    }
    return true;
}

// The whole number a JSON number's text spells (1e2, 100.0, -0), when it is one and a
// 64-bit integer holds it; JSON has one number type, which the parser splits by spelling.
bool json_whole_number(const std::string& text, JSON* whole) {
    size_t at = 0;
    const bool negative = at < text.size() && text[at] == '-';
    if (negative) ++at;
    std::string digits;
    long long point = 0;
    // digits collects every digit of the mantissa, and point counts those before the decimal
    // point. "12.50e1" gives digits "1250" and point 2, which the exponent below turns into 3.
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at, ++point) digits += text[at];
    if (at < text.size() && text[at] == '.')
        for (++at; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) digits += text[at];
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        const bool down = at < text.size() && text[at] == '-';
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
        long long exponent = 0;
        for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
            exponent = std::min(exponent * 10 + (text[at] - '0'), 100000LL);
        point += down ? -exponent : exponent;
    }
    // A leftover character or an empty mantissa means the text does not spell a number this
    // function handles.
    if (at != text.size() || digits.empty()) return false;
    // A digit other than 0 after the point is a fraction.
    for (long long i = std::max(point, 0LL); i < static_cast<long long>(digits.size()); ++i)
        if (digits[static_cast<size_t>(i)] != '0') return false;
    // The value is the first point digits, padded with zeros past their end. "1e2" gives digits
    // "1" and point 3, so 1, then 10, then 100.
    uint64_t magnitude = 0;
    for (long long i = 0; i < point; ++i) {
        const unsigned digit = i < static_cast<long long>(digits.size()) ? digits[static_cast<size_t>(i)] - '0' : 0;
        // Checked before multiplying, so anything above 2^64-1 returns false and stays a float.
        if (magnitude > (UINT64_MAX - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    // Zero, including -0, is stored as unsigned, like the parser's own 0.
    if (!negative || magnitude == 0) {
        *whole = JSON(magnitude);
        return true;
    }
    // -2^63 is the lowest int64. 0 - magnitude in unsigned arithmetic then gives its two's
    // complement.
    if (magnitude > static_cast<uint64_t>(INT64_MAX) + 1) return false;
    *whole = JSON(static_cast<int64_t>(0 - magnitude));
    return true;
}

// Builds the document as the plain parser does and notes the first key repeated within
// one object: the parser keeps the last of two equal keys, and a design must not have
// them. The parser's callback form would do the same, but walks the whole enclosing
// array at the end of every object, which grows with the square of the atoms.
// It also follows where it is, so that a number no double holds is named by its field.
class DESIGN_JSON_SAX {
public:
    // m_dom builds into root. Each event is passed to it while frames are tracked alongside.
    explicit DESIGN_JSON_SAX(JSON& root) : m_root(root), m_dom(root) {}

    const std::string& duplicate_key() const { return m_duplicate_key; }
    // Of a number no double holds: its text (empty when there is none), its atom (-1
    // outside the atoms) with the name read so far, and its field.
    const std::string& overflow() const { return m_overflow; }
    int overflow_atom() const { return m_overflow_atom; }
    const std::string& overflow_atom_name() const { return m_overflow_atom_name; }
    const std::string& overflow_field() const { return m_overflow_field; }

    bool null() { return value_done(m_dom.null()); }
    bool boolean(bool value) { return value_done(m_dom.boolean(value)); }
    bool number_integer(JSON::number_integer_t value) { return value_done(m_dom.number_integer(value)); }
    bool number_unsigned(JSON::number_unsigned_t value) { return value_done(m_dom.number_unsigned(value)); }
    // The parser sends any number with a fraction or exponent here. A whole one is stored as an
    // integer instead, so 100.0 and 1e2 read as 100 and pass get_integer.
    bool number_float(JSON::number_float_t value, const JSON::string_t& text) {
        JSON whole;
        if (!json_whole_number(text, &whole)) return value_done(m_dom.number_float(value, text));
        if (whole.is_number_unsigned()) return value_done(m_dom.number_unsigned(whole.get<uint64_t>()));
        return value_done(m_dom.number_integer(whole.get<int64_t>()));
    }
    bool string(JSON::string_t& value) {
        // The atom's name is the string under key "name" at depth 3: the root, the atoms array,
        // then the atom object. It is noted so a later overflow in the atom can name it.
        if (in_atom() && m_frames.size() == 3 && m_frames[2].key == "name") m_atom_name = value;
        return value_done(m_dom.string(value));
    }
    bool binary(JSON::binary_t& value) { return value_done(m_dom.binary(value)); }
    bool start_object(std::size_t elements) {
        const bool result = m_dom.start_object(elements);
        // opened runs before the push, so it finds the new container through its parent's frame.
        m_frames.push_back({false, 0, std::string(), opened()});
        // A new atom object clears the previous atom's name.
        if (in_atom() && m_frames.size() == 3) m_atom_name.clear();
        return result;
    }
    bool key(JSON::string_t& key) {
        // The open object's own map is the index of its keys: a repeat costs one lookup.
        const JSON::object_t& keys = m_frames.back().value->get_ref<const JSON::object_t&>();
        // Only the first repeated key is kept, and parsing goes on to the end.
        if (m_duplicate_key.empty() && keys.find(key) != keys.end()) m_duplicate_key = key;
        m_frames.back().key = key;
        return m_dom.key(key);
    }
    bool end_object() {
        // The frame is popped first, so value_done then advances the parent array's index.
        m_frames.pop_back();
        return value_done(m_dom.end_object());
    }
    bool start_array(std::size_t elements) {
        const bool result = m_dom.start_array(elements);
        m_frames.push_back({true, 0, std::string(), opened()});
        return result;
    }
    bool end_array() {
        m_frames.pop_back();
        return value_done(m_dom.end_array());
    }
    template <class EXCEPTION>
    bool parse_error(std::size_t position, const std::string& token, const EXCEPTION& e) {
        // The parser's one range error: a number beyond a double's range.
        if constexpr (std::is_same_v<EXCEPTION, JSON::out_of_range>) {
            m_overflow = token.empty() ? std::string("?") : token;
            // The atom is the atoms array's current element. Its field is named from the atom's
            // own frame on, as fail expects with the atom prefix, or from the root otherwise.
            m_overflow_atom = in_atom() && m_frames.size() >= 2 ? static_cast<int>(m_frames[1].index) : -1;
            m_overflow_atom_name = m_overflow_atom >= 0 && m_frames.size() >= 3 ? m_atom_name : std::string();
            m_overflow_field = field(m_overflow_atom >= 0 ? 2 : 0);
            // Returning false stops sax_parse without an exception, and read then reports the
            // overflow.
            return false;
        }
        // Other faults go to the DOM parser, which throws them as the parser's exceptions, and
        // read catches them.
        return m_dom.parse_error(position, token, e);
    }

private:
    // One open object or array. For an array it holds the index of the next element, and for an
    // object the last key read. value points at the container inside the document.
    struct FRAME {
        bool array;
        size_t index;
        std::string key;
        JSON* value;
    };

    // The object or array the parser has just opened, where the document holds it.
    JSON* opened() {
        // The first container opened is the root itself.
        if (m_frames.empty()) return &m_root;
        FRAME& parent = m_frames.back();
        // In an array, the new container is the last element. In an object, it is the value
        // m_dom.key created under the last key.
        if (parent.array) return &parent.value->back();
        return &parent.value->get_ref<JSON::object_t&>().find(parent.key)->second;
    }

    // True inside an element of the top-level atoms array: frame 0 is the root with key "atoms",
    // and frame 1 is that array.
    bool in_atom() const { return m_frames.size() >= 2 && m_frames[0].key == "atoms" && m_frames[1].array; }
    // An element of an array is done: the next one has the next index.
    bool value_done(bool result) {
        if (!m_frames.empty() && m_frames.back().array) ++m_frames.back().index;
        return result;
    }
    // The path of the current value from frame `first` on, as the reader names fields.
    std::string field(size_t first) const {
        std::string path;
        for (size_t i = first; i < m_frames.size(); ++i) {
            if (m_frames[i].array) path += "[" + std::to_string(m_frames[i].index) + "]";
            else path += (path.empty() ? "" : ".") + m_frames[i].key;
        }
        return path.empty() ? "(top level)" : path;
    }

    JSON& m_root;
    nlohmann::detail::json_sax_dom_parser<JSON> m_dom;
    std::string m_duplicate_key;
    std::vector<FRAME> m_frames;
    std::string m_atom_name;
    std::string m_overflow;
    int m_overflow_atom = -1;
    std::string m_overflow_atom_name;
    std::string m_overflow_field;
};

// A number's text for a message: a very long one by its start and its length.
std::string json_number_shown(const std::string& text) {
    // A number longer than 32 characters shows its first 32 and its length.
    const size_t shown = 32;
    if (text.size() <= shown) return text;
    return text.substr(0, shown) + "... (" + std::to_string(text.size()) + " characters)";
}

DESIGN* DESIGN_JSON_READER::read(const std::string& text, std::string* error) {
    JSON root;
    DESIGN_JSON_SAX sax(root);
    try {
        JSON::sax_parse(text, &sax);
        // The overflow is checked inside the try block, since sax_parse returns without throwing
        // after one.
        if (!sax.overflow().empty()) {
            m_atom_index = sax.overflow_atom();
            m_atom_name = sax.overflow_atom_name();
            fail(sax.overflow_field(), "the number " + json_number_shown(sax.overflow()) +
                                           " is outside the range of a double");
            *error = m_error;
            return nullptr;
        }
    } catch (const JSON::parse_error& e) {
        size_t line;
        size_t column;
        // The parser's byte position is taken as counting from 1, so one less is the offset handed
        // to line_and_column.
        line_and_column(text, e.byte > 0 ? e.byte - 1 : 0, &line, &column);
        // A fault at or past the end of the text, such as a missing closing bracket, is reported
        // as truncated.
        const char* kind = e.byte >= text.size() ? "truncated JSON" : "malformed JSON";
        // The parser's own text repeats the position before its first ": ".
        std::string detail = e.what();
        size_t position_end = detail.find(": ");
        // The parser's text is cut after its first ": ", leaving only its detail after this
        // message's own position.
        if (position_end != std::string::npos) detail.erase(0, position_end + 2);
        *error = stl_sprintf("%s:%zu:%zu: %s: %s", m_source.c_str(), line, column, kind, detail.c_str());
        return nullptr;
    }

    // Repeated keys are refused only after a complete, well-formed parse, and only the first is
    // named.
    if (!sax.duplicate_key().empty()) {
        *error = m_source + ": the key \"" + sax.duplicate_key() + "\" appears twice in one object";
        return nullptr;
    }

    std::string name;
    if (!read_header(root, &name, &m_family)) {
        *error = m_error;
        return nullptr;
    }
    // The unique_ptr frees the design, with any atoms already added, on every early return.
    std::unique_ptr<DESIGN> design(new DESIGN(name.c_str(), m_family));
    if (!read_sections(root, design.get())) {
        *error = m_error;
        return nullptr;
    }
    std::map<std::string, CDB_ATOM_NODE*> by_name;
    // One pending entry per atom, filled by the first pass and read by the second.
    std::vector<PENDING_ATOM> pending(root["atoms"].size());
    bool ok = true;
    // ok stops each loop at the first failure and makes every later stage skip.
    for (size_t i = 0; ok && i < pending.size(); ++i) {
        m_atom_index = static_cast<int>(i);
        // Cleared so a fault before the name is read names the atom by position only.
        m_atom_name.clear();
        ok = create_atom(root["atoms"][i], design.get(), &by_name, &pending[i]);
    }
    for (size_t i = 0; ok && i < pending.size(); ++i) {
        m_atom_index = static_cast<int>(i);
        // The context is reset per atom so second-pass faults name the right atom.
        m_atom_name = pending[i].name;
        ok = read_inputs(*pending[i].entry, pending[i].atom, by_name);
    }
    ok = ok && resolve_two_ended_assignments(design.get(), by_name);
    DESIGN_NETLIST_FAULT fault;
    // The netlist checks run only in netlist scope: the general check, then memory, then
    // transceiver. The first one that fails fills fault.
    if (ok && m_scope == DESIGN_READ_NETLIST &&
        (!design_check_netlist(*design, &fault) || !design_check_netlist_mem(*design, &fault) ||
         !design_check_netlist_hssi(*design, &fault))) {
        m_atom_index = static_cast<int>(fault.atom_id);
        // The fault's atom id picks the pending entry whose name the message shows.
        m_atom_name = pending[fault.atom_id].name;
        ok = fail(fault.field, fault.message);
    }
    if (!ok) {
        *error = m_error;
        return nullptr;
    }
    // Ownership passes to the caller.
    return design.release();
}

// Lower-case hexadecimal without padding, such as 0xa5, which read_lutmask accepts back.
std::string hex_text(uint64_t value) { return stl_sprintf("0x%" PRIx64, value); }

bool write_atom(const DESIGN& design, const CDB_ATOM_NODE* atom, ORDERED_JSON* entry, std::string* error) {
    DEV_FAMILY_ENUM family = design.get_family();
    (*entry)["name"] = atom->get_string_hpath();
    (*entry)["type"] = WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type(), family);
    // mode is written only when it differs from the type's default, which the reader sets by
    // itself.
    if (atom->get_mode() != atom->get_type_desc()->default_mode) (*entry)["mode"] = static_cast<int>(atom->get_mode());
    // location is written only when the atom has one.
    if (const char* location = design.get_location_assignment(atom->get_name())) (*entry)["location"] = location;

    if (!atom->get_output_terms().empty()) {
        ORDERED_JSON outputs = ORDERED_JSON::array();
        for (const CDB_ATOM_OTERM* oterm : atom->get_output_terms()) {
            ORDERED_JSON output;
            output["port"] = static_cast<int>(oterm->get_port_type());
            // An index of 0 is left out, as the reader defaults it.
            if (oterm->get_literal_index() != 0) output["index"] = oterm->get_literal_index();
            outputs.push_back(output);
        }
        (*entry)["outputs"] = outputs;
    }

    if (!atom->get_input_terms().empty()) {
        ORDERED_JSON inputs = ORDERED_JSON::array();
        for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
            ORDERED_JSON input;
            input["port"] = static_cast<int>(iterm->get_port_type());
            if (iterm->get_literal_index() != 0) input["index"] = iterm->get_literal_index();
            const CDB_ATOM_OTERM* source = iterm->get_source();
            if (cdb_is_connected(iterm)) {
                const CDB_ATOM_NODE* source_atom = source->get_my_node();
                // A source outside this netlist has no name in the file, so writing fails.
                if (source_atom->get_netlist() != design.get_netlist()) {
                    *error = stl_sprintf("atom '%s': input %d[%u] is driven from outside the design",
                                         atom->get_string_hpath(), iterm->get_port_type(), iterm->get_literal_index());
                    return false;
                }
                input["source"] = source_atom->get_string_hpath();
                input["output"] = static_cast<int>(source->get_port_type());
                if (source->get_literal_index() != 0) input["output_index"] = source->get_literal_index();
                // inverted is written only when true, because the reader defaults it to false.
                if (iterm->is_inverted()) input["inverted"] = true;
            } else if (iterm->is_vcc_or_gnd()) {
                // A tie is written with neither a source nor an inversion, matching what the
                // reader requires.
                input["tie"] = iterm->is_logical_gnd() ? "gnd" : "vcc";
            } else if (iterm->is_inverted()) {
                input["inverted"] = true;
            }
            inputs.push_back(input);
        }
        (*entry)["inputs"] = inputs;
    }

    const CGA_INTERFACE* cga = cga_current_interface();
    ORDERED_JSON parameters = ORDERED_JSON::object();
    ORDERED_JSON bools = ORDERED_JSON::object();
    for (CGA_BOOL_DATA_ENUM key : cga->get_bool_keys(atom)) {
        bool value = false;
        cga->get_bool_data(atom, key, &value);
        // A bool equal to its creation default is left out, as the reader's new atom already has
        // it. The same holds for ints below.
        if (atom->is_bool_creation_default(key, value)) continue;
        bools[std::to_string(key)] = value;
    }
    ORDERED_JSON ints = ORDERED_JSON::object();
    for (CGA_INT_DATA_ENUM key : cga->get_int_keys(atom)) {
        int value = 0;
        cga->get_int_data(atom, key, &value);
        if (atom->is_int_creation_default(key, value)) continue;
        ints[std::to_string(key)] = value;
    }
    ORDERED_JSON enums = ORDERED_JSON::object();
    for (CGA_ENUM_DATA_ENUM key : cga->get_enum_keys(atom)) {
        int value = 0;
        cga->get_enum_data(atom, key, &value);
        // The reader gives every new atom these again.
        if (atom->is_creation_default(key, value)) continue;
        enums[std::to_string(key)] = value;
    }
    ORDERED_JSON masks = ORDERED_JSON::object();
    // Lutmasks, times and strings are written even when they equal a default.
    for (CGA_LUTMASK_DATA_ENUM key : cga->get_lutmask_keys(atom)) {
        CDB_LUTMASK mask;
        cga->get_lutmask_data(atom, key, &mask);
        ORDERED_JSON value;
        value["inputs"] = mask.get_num_inputs();
        value["mask"] = hex_text(mask.get_value());
        masks[std::to_string(key)] = value;
    }
    // The parameters object holds its kinds in the order bool, int, enum, lutmask, time, string.
    if (!bools.empty()) parameters["bool"] = bools;
    if (!ints.empty()) parameters["int"] = ints;
    if (!enums.empty()) parameters["enum"] = enums;
    if (!masks.empty()) parameters["lutmask"] = masks;
    ORDERED_JSON times = ORDERED_JSON::object();
    for (CGA_TIME_DATA_ENUM key : cga->get_time_keys(atom)) {
        BIG_TIME value;
        cga->get_time_data(atom, key, &value);
        // The rate string is a form the reader's BIG_TIME parse accepts.
        times[std::to_string(key)] = value.to_rate_string();
    }
    if (!times.empty()) parameters["time"] = times;
    ORDERED_JSON strings = ORDERED_JSON::object();
    for (CGA_STRING_DATA_ENUM key : cga->get_string_keys(atom)) {
        std::string value;
        cga->get_string_data(atom, key, &value);
        strings[std::to_string(key)] = value;
    }
    if (!strings.empty()) parameters["string"] = strings;
    if (!parameters.empty()) (*entry)["parameters"] = parameters;

    ORDERED_JSON assignments = ORDERED_JSON::array();
    // Ordinary assignments are found by the atom's hpath and written with the variable as a
    // number.
    const HDB_OPTION_INTERFACE* options = design.get_instance_assignments()->find(atom->get_string_hpath());
    if (options != nullptr) {
        for (const auto& value : options->get_values()) {
            ORDERED_JSON item;
            item["variable"] = value.first;
            item["value"] = value.second.c_str();
            assignments.push_back(item);
        }
    }
    // Two-ended assignments are written into this atom's list with their "from", which the reader
    // turns back into pending entries.
    for (const HDB_TWO_ENDED_ASSIGNMENT& two_ended :
         design.get_instance_assignments()->find_two_ended(atom->get_string_hpath())) {
        ORDERED_JSON item;
        item["variable"] = static_cast<int>(two_ended.variable);
        item["from"] = two_ended.from_hpath.c_str();
        item["value"] = two_ended.value.c_str();
        assignments.push_back(item);
    }
    if (!assignments.empty()) (*entry)["assignments"] = assignments;
    return true;
}

// One atom, a field per line; the inputs one per line, everything else compact.
void append_atom_text(const ORDERED_JSON& entry, std::string* text) {
    *text += "    {";
    bool first_field = true;
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        *text += first_field ? "\n" : ",\n";
        first_field = false;
        *text += "      " + ORDERED_JSON(it.key()).dump() + ": ";
        // Every field except inputs is dumped compact on its own line.
        if (it.key() != "inputs") {
            *text += it.value().dump();
            continue;
        }
        *text += "[";
        bool first_input = true;
        for (const ORDERED_JSON& input : it.value()) {
            *text += first_input ? "\n" : ",\n";
            first_input = false;
            *text += "        " + input.dump();
        }
        *text += "\n      ]";
    }
    *text += "\n    }";
}

}  // namespace

DESIGN* design_read_json_text(const std::string& text, const std::string& source_name, std::string* error,
                              DESIGN_READ_SCOPE scope) {
    // error may be null, in which case the reader writes into this local string instead.
    std::string ignored;
    DESIGN_JSON_READER reader(source_name, scope);
    return reader.read(text, error ? error : &ignored);
}

bool design_read_json_source(const std::string& path, std::string* text, std::string* error) {
    // No line bound: a design written compact is one line.
    const FIO_INPUT_LIMITS limits = {DESIGN_JSON_MAX_FILE_BYTES, 0};
    const FIO_INPUT_RESULT read = fio_read_input_file(path, limits, text);
    // Any other status leaves text cleared and sets error when one was given.
    if (read.status == FIO_INPUT_OK) return true;
    if (error)
        *error = path + ": " +
                 (read.status == FIO_INPUT_FOLDER ? "is a folder, not a design file"
                                                  : fio_input_failure_text(read, limits));
    text->clear();
    return false;
}

DESIGN* design_read_json_file(const std::string& path, std::string* error) {
    std::string text;
    // The path becomes the source name, so every message starts with it.
    if (!design_read_json_source(path, &text, error)) return nullptr;
    return design_read_json_text(text, path, error);
}

bool design_write_json_text(const DESIGN& design, std::string* text, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    const char* family = cdb_family_prefix(design.get_family());
    // A family without a prefix has no name in the file, so it cannot be written.
    if (!family) {
        *error = stl_sprintf("design '%s': family %d cannot be written", design.get_name(), design.get_family());
        return false;
    }
    // The header is written by hand, so each field takes one line in a fixed order. Values go
    // through dump for quoting and escaping.
    std::string result = "{\n";
    result += "  \"format\": " + ORDERED_JSON(FORMAT_NAME).dump() + ",\n";
    result += "  \"version\": " + ORDERED_JSON(FORMAT_VERSION).dump() + ",\n";
    result += "  \"name\": " + ORDERED_JSON(design.get_name()).dump() + ",\n";
    result += "  \"family\": " + ORDERED_JSON(family).dump() + ",\n";
    result += "  \"atoms\": [";
    bool first_atom = true;
    // The writer refuses what the reader would refuse: empty names and names used twice.
    std::map<std::string, unsigned> ids_by_name;
    const CDB_ATOM_NETLIST* netlist = design.get_netlist();
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        const CDB_ATOM_NODE* atom = *it;
        std::string name = atom->get_string_hpath();
        if (name.empty()) {
            *error = stl_sprintf("atom %u has no name", atom->get_id());
            return false;
        }
        auto inserted = ids_by_name.emplace(name, atom->get_id());
        if (!inserted.second) {
            *error = stl_sprintf("atoms %u and %u are both named '%s'", inserted.first->second, atom->get_id(),
                                 name.c_str());
            return false;
        }
        ORDERED_JSON entry;
        if (!write_atom(design, atom, &entry, error)) return false;
        result += first_atom ? "\n" : ",\n";
        first_atom = false;
        append_atom_text(entry, &result);
    }
    // A design without atoms gives "atoms": [] on one line.
    result += first_atom ? "]" : "\n  ]";
    const HDB_SECTIONS_COL* sections = design.get_sections();
    // Sections are written only when there are any, each as one compact line.
    if (!sections->empty()) {
        result += ",\n  \"sections\": [";
        bool first_section = true;
        for (const HDB_ASGN_CONTAINER* section : sections->get_sections()) {
            ORDERED_JSON entry;
            entry["type"] = section->get_type();
            entry["name"] = section->get_name();
            ORDERED_JSON assignments = ORDERED_JSON::array();
            for (const HDB_ASSIGNMENT& assignment : section->get_assignments()) {
                ORDERED_JSON item;
                item["variable"] = static_cast<int>(assignment.get_variable());
                item["value"] = assignment.get_value_str();
                assignments.push_back(item);
            }
            entry["assignments"] = assignments;
            result += first_section ? "\n    " : ",\n    ";
            first_section = false;
            result += entry.dump();
        }
        result += "\n  ]";
    }
    result += "\n}\n";
    *text = result;
    return true;
}

bool design_write_json_file(const DESIGN& design, const std::string& path, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    std::string text;
    // The whole text is built before anything is written, so a failure while building it creates
    // no file.
    if (!design_write_json_text(design, &text, error)) return false;
    std::string reason;
    if (!fio_write_user_file(path, text, &reason)) {
        *error = path + ": cannot write the file: " + reason;
        return false;
    }
    return true;
}
