// A design: an atom netlist of one family with its name and the user's location
// assignments, which name device locations by text ("PIN_A3", "LAB_X2_Y1_N0") and are
// kept by instance name.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/cdb/cdb_atom_netlist.h"
#include "host/dev/dev_enums.h"
#include "host/hdb/hdb_option.h"
#include "host/hdb/hdb_sections_col.h"
#include "host/mem/mem.h"
#include "host/ytl/ytl_ops.h"

// A memory-initialisation file that ships with a design: a plain file name, which the
// design's RAM atoms name and the fit reads from the project folder, and its words.
struct DESIGN_MEMORY_FILE {
    std::string name;
    int word_size = 0;
    std::vector<std::string> words;
};

class DESIGN {
public:
    using MEMORY_FILE_VECTOR = std::vector<DESIGN_MEMORY_FILE, MEM_STL_ALLOCATOR<DESIGN_MEMORY_FILE>>;

    MEM_CLASS_NEW_DELETE(DESIGN)

    using ASSIGNMENT_MAP = std::map<YTL_STL_STRING, YTL_STL_STRING, std::less<>,
                                    MEM_STL_ALLOCATOR<std::pair<const YTL_STL_STRING, YTL_STL_STRING>>>;

    DESIGN(const char* name, DEV_FAMILY_ENUM family);
    DESIGN(const DESIGN&) = delete;
    DESIGN& operator=(const DESIGN&) = delete;

    const char* get_name() const { return m_name.c_str(); }
    DEV_FAMILY_ENUM get_family() const { return m_family; }
    CDB_ATOM_NETLIST* get_netlist() { return &m_netlist; }
    const CDB_ATOM_NETLIST* get_netlist() const { return &m_netlist; }

    // An empty location removes the assignment; a null name is an internal error.
    void set_location_assignment(const HDB_INSTANCE_NAME* name, const char* location);
    // The location assigned to that name; null when there is none.
    const char* get_location_assignment(const HDB_INSTANCE_NAME* name) const;
    // By full hierarchical path, ascending.
    const ASSIGNMENT_MAP& get_location_assignments() const { return m_locations; }

    // The section assignments (an I/O bank's VCCIO, for instance).
    HDB_SECTIONS_COL* get_sections() { return &m_sections; }
    const HDB_SECTIONS_COL* get_sections() const { return &m_sections; }

    // The user's assignments of the design's instances (a pin's I/O standard, for
    // instance), by full hierarchical path.
    HDB_INSTANCE_ASSIGNMENT_COL* get_instance_assignments() { return &m_instance_assignments; }
    const HDB_INSTANCE_ASSIGNMENT_COL* get_instance_assignments() const { return &m_instance_assignments; }

    // The memory files shipped with the design, in the order added.
    void add_memory_file(const DESIGN_MEMORY_FILE& file) { m_memory_files.push_back(file); }
    const MEMORY_FILE_VECTOR& get_memory_files() const { return m_memory_files; }

private:
    YTL_STL_STRING m_name;
    DEV_FAMILY_ENUM m_family;
    CDB_ATOM_NETLIST m_netlist;
    ASSIGNMENT_MAP m_locations;
    HDB_SECTIONS_COL m_sections;
    HDB_INSTANCE_ASSIGNMENT_COL m_instance_assignments;
    MEMORY_FILE_VECTOR m_memory_files;
};

// A few lines for the driver: the design's name and family, its atom count, the
// atoms of each WYSIWYG type (in ascending type number) and the assignment count.
std::string design_format_summary(const DESIGN& design);

// Writes the design's memory files into the working folder (the project folder), each
// replacing what its name held, a link included, never written through. False, with
// `error` naming the file, for a name that is not a plain safe file name or a file that
// cannot be written; the files before it stay written.
bool design_write_memory_files(const DESIGN& design, std::string* error);
