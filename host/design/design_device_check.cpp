/*
 * Checks a read design against a built device before fitting; so far the only check compares I/O
 * bank sections with the device's bank names. Each check writes a single message naming the
 * source, the section and the device's banks, and stops at the first mismatch.
 */
#include "host/design/design_device_check.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "host/dev/dev_device.h"
#include "host/dev/dev_pad_info.h"
#include "host/hdb/hdb_section.h"

namespace {

// "B1, B2 and B3"; "none" for no name.
std::string design_listed_names(const DEV_STRING_VECTOR& names) {
    // Joins the names with commas and a final "and". For B1, B2, B3, the loop adds ", " before B2,
    // and " and " before B3 because i + 1 then equals the size of 3; two names give "B1 and B2".
    if (names.empty()) return "none";
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

// The fit gives a bank's assignments to the bank of that name; one the device lacks has
// nowhere to go.
bool design_check_bank_sections(const DESIGN& design, const DEV_DEVICE& device, const std::string& source_name,
                                std::string* error) {
    const DEV_PAD_INFO* pads = device.get_pad_info();
    const DEV_STRING_VECTOR none;
    // Without pad info or a valid bank-name vector, the device counts as having no banks, so every
    // I/O bank section fails and the message lists "none".
    const bool named = pads != nullptr && pads->is_valid_vec_string_enum(DEV_PAD_INFO_VEC_STRING_IOBANK_NAMES);
    const DEV_STRING_VECTOR& banks = named ? pads->get_vec_string_data(DEV_PAD_INFO_VEC_STRING_IOBANK_NAMES) : none;
    for (const HDB_ASGN_CONTAINER* section : design.get_sections()->find_sections(HDB_SECTION_IO_BANK)) {
        const std::string name = section->get_name();
        // An exact, case-sensitive match; the message quotes the name as a JSON string and
        // replaces invalid UTF-8 rather than throwing.
        if (std::find(banks.begin(), banks.end(), name) != banks.end()) continue;
        *error = source_name + ": I/O bank section " +
                 nlohmann::json(name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ": device " +
                 device.get_name() + " has no bank of that name (its banks: " + design_listed_names(banks) + ")";
        return false;
    }
    return true;
}

}  // namespace

bool design_check_against_device(const DESIGN& design, const DEV_DEVICE& device, const std::string& source_name,
                                 std::string* error) {
    // A scratch string lets callers pass a null error and still get the true or false answer.
    std::string ignored;
    return design_check_bank_sections(design, device, source_name, error != nullptr ? error : &ignored);
}
