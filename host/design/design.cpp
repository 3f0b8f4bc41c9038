/*
 * Holds a design's name, family and per-instance location assignments keyed by full hierarchical
 * path. It also builds a per-type atom summary and writes the design's memory initialization
 * files.
 */
#include "host/design/design.h"

#include <string_view>

#include "host/cdb/wys_info.h"
#include "host/fio/fio_dump.h"
#include "host/gen/gen.h"
#include "host/mio/mio_file.h"
#include "host/msg/msg.h"

// A null name is stored as an empty string.
DESIGN::DESIGN(const char* name, DEV_FAMILY_ENUM family) : m_name(name ? name : ""), m_family(family) {}

void DESIGN::set_location_assignment(const HDB_INSTANCE_NAME* name, const char* location) {
    if (!name) MSG_INTERNAL_ERROR::report("name != nullptr", "DESIGN", __FILE__, __LINE__);
    YTL_STL_STRING path = name->get_full_hpath();
    // A null or empty location removes the assignment instead of storing an empty one.
    if (!location || !*location) {
        m_locations.erase(path);
        return;
    }
    // A second assignment to the same path replaces the first.
    m_locations[path] = location;
}

const char* DESIGN::get_location_assignment(const HDB_INSTANCE_NAME* name) const {
    if (!name) return nullptr;
    auto found = m_locations.find(std::string_view(name->get_full_hpath()));
    return found == m_locations.end() ? nullptr : found->second.c_str();
}

std::string design_format_summary(const DESIGN& design) {
    // An ordered map, so the summary lists types in ascending enum order, one line each with its
    // atom count.
    std::map<CDB_WYSIWYG_TYPE, unsigned> counts;
    const CDB_ATOM_NETLIST* netlist = design.get_netlist();
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it)
        ++counts[(*it)->get_wysiwyg_type()];
    const char* family = cdb_family_prefix(design.get_family());
    std::string text = stl_sprintf("Design %s (%s): %zu atoms\n", design.get_name(), family ? family : "unknown family",
                                   netlist->get_node_count());
    for (const auto& entry : counts) {
        text += stl_sprintf("  %-32s %u\n", WYS_INFO::get_wysiwyg_string_name(entry.first, design.get_family()),
                            entry.second);
    }
    text += stl_sprintf("  location assignments: %zu\n", design.get_location_assignments().size());
    return text;
}

bool design_write_memory_files(const DESIGN& design, std::string* error) {
    for (const DESIGN_MEMORY_FILE& file : design.get_memory_files()) {
        // A plain name keeps the file in the working folder.
        if (file.name.empty() || fio_safe_file_name(file.name) != file.name) {
            if (error) *error = "memory file '" + file.name + "' of the design has no safe file name";
            return false;
        }
        MIO_FILE mif(false);
        mif.set_file_type(MIO_FILE_TYPE_MIF);
        mif.set_file_name(file.name);
        mif.set_word_size(file.word_size);
        mif.set_number_of_words(static_cast<int>(file.words.size()));
        const MIO_WORD_VECTOR words(file.words.begin(), file.words.end());
        // The first file that cannot be filled or written stops the loop and returns false; the
        // error text adds the writer's own message when it has one.
        if (!mif.set_data_words(&words) || !mif.write_file()) {
            if (error) {
                *error = "cannot write the design's memory file '" + file.name + "'";
                if (!mif.get_write_error().empty()) *error += ": " + mif.get_write_error();
            }
            return false;
        }
    }
    return true;
}
