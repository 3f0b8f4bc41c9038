// Instance names: the hierarchical names of atoms and of their output terminals.
// A name is a path of instances separated by '|'; an instance may carry its entity
// before a ':' ("core:u0|counter[3]"). Names are interned in a table, one object per
// path, which owns them.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/mem/mem.h"
#include "host/ytl/ytl_ops.h"

class HDB_INSTANCE_NAME_TABLE;

// Formats of `HDB_INSTANCE_NAME::get_short_hpath`.
enum HDB_HPATH_FORMAT : int {
    HDB_HPATH_FORMAT_INSTANCES = 0,  // entity qualifiers dropped: "u0|counter[3]"
    HDB_HPATH_FORMAT_FULL = 1,       // the path as given
};

class HDB_INSTANCE_NAME {
public:
    MEM_CLASS_NEW_DELETE(HDB_INSTANCE_NAME)
    HDB_INSTANCE_NAME(const HDB_INSTANCE_NAME&) = delete;
    HDB_INSTANCE_NAME& operator=(const HDB_INSTANCE_NAME&) = delete;

    const char* get_full_hpath() const { return m_path.c_str(); }
    // An unknown format gives the full path.
    std::string get_short_hpath(int format) const;
    std::string get_short_hpath() const { return get_short_hpath(HDB_HPATH_FORMAT_INSTANCES); }

    HDB_INSTANCE_NAME_TABLE* get_table() const { return m_table; }

    // Levels of the hierarchy: a name's parent level is its path without the last
    // element (made in the same table when missing); a one-element path has none.
    HDB_INSTANCE_NAME* get_parent() const;
    // The last path element as written ("entity:instance").
    std::string get_name_str() const;
    // The entity of the last path element; empty when it names none, as an atom's own
    // level does.
    std::string get_unit_name_str() const;

    // The name derived from `parent` with the suffix in the parent's table
    // (HDB_INSTANCE_NAME_TABLE::synthesized_path), or with `child` the instance
    // "parent|suffix" below it; null when it does not exist or the parent is null.
    static HDB_INSTANCE_NAME* find_synthesized_name(const HDB_INSTANCE_NAME* parent, const char* suffix, bool child);
    // The same, created when missing; `notify` is for the compile's listeners, which
    // the stand-in has none of.
    static HDB_INSTANCE_NAME* create_synthesized_name(const HDB_INSTANCE_NAME* parent, const char* suffix, bool child,
                                                      bool notify);

private:
    friend class HDB_INSTANCE_NAME_TABLE;
    HDB_INSTANCE_NAME(HDB_INSTANCE_NAME_TABLE* table, const char* path) : m_table(table), m_path(path) {}
    ~HDB_INSTANCE_NAME() = default;

    HDB_INSTANCE_NAME_TABLE* m_table;
    YTL_STL_STRING m_path;
};

class HDB_INSTANCE_NAME_TABLE {
public:
    MEM_CLASS_NEW_DELETE(HDB_INSTANCE_NAME_TABLE)
    HDB_INSTANCE_NAME_TABLE() = default;
    ~HDB_INSTANCE_NAME_TABLE();
    HDB_INSTANCE_NAME_TABLE(const HDB_INSTANCE_NAME_TABLE&) = delete;
    HDB_INSTANCE_NAME_TABLE& operator=(const HDB_INSTANCE_NAME_TABLE&) = delete;

    // Null when the path has no name yet.
    HDB_INSTANCE_NAME* find(const char* full_hpath) const;
    // An empty path is an internal error.
    HDB_INSTANCE_NAME* get_or_create(const char* full_hpath);

    // The name of a thing derived from `parent`: the parent's path, then the suffix,
    // joined by '~' unless the suffix starts with one ("reg~CLKENA0",
    // "reg~FITTER_INSERTED"). A parent of another table is an internal error.
    static std::string synthesized_path(const HDB_INSTANCE_NAME* parent, const char* suffix);
    HDB_INSTANCE_NAME* create_synthesized(const HDB_INSTANCE_NAME* parent, const char* suffix);

    size_t size() const { return m_names.size(); }
    // Names are numbered from 0 in the order they were created; -1 for a name of
    // another table, null for an id without name.
    int get_id(const HDB_INSTANCE_NAME* name) const;
    HDB_INSTANCE_NAME* get_by_id(int id) const;

private:
    std::vector<HDB_INSTANCE_NAME*, MEM_STL_ALLOCATOR<HDB_INSTANCE_NAME*>> m_by_id;
    using NAME_MAP = std::map<YTL_STL_STRING, HDB_INSTANCE_NAME*, std::less<>,
                              MEM_STL_ALLOCATOR<std::pair<const YTL_STL_STRING, HDB_INSTANCE_NAME*>>>;
    NAME_MAP m_names;
};

// The instance names of the running compile's netlist by id.
class HDB_NAME_MGR {
public:
    // Null outside a compile and for an id without name.
    static HDB_INSTANCE_NAME* get_iname(int id);
};
