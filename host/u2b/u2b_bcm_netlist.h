// The BCM netlist of the chip: the translated content of its configuration records,
// one information entry per record, indexed by the atoms the records configure.
#pragma once

#include <map>
#include <vector>

#include "host/mem/mem.h"
#include "host/u2b/u2b_translator.h"

class CDB_CHIP_DB_ENTRY;

// One record's BCM nodes, owned by the netlist, and the atoms they were translated from.
struct U2B_BCM_INFO {
    MEM_CLASS_NEW_DELETE(U2B_BCM_INFO)
    int ip_type = 0;
    U2B_BCM_NODE_VECTOR bcm_nodes;
    std::vector<unsigned, MEM_STL_ALLOCATOR<unsigned>> atom_ids;
};

class U2B_BCM_NETLIST {
public:
    MEM_CLASS_NEW_DELETE(U2B_BCM_NETLIST)
    using INFO_VECTOR = std::vector<U2B_BCM_INFO*, MEM_STL_ALLOCATOR<U2B_BCM_INFO*>>;

    U2B_BCM_NETLIST() = default;
    ~U2B_BCM_NETLIST();
    U2B_BCM_NETLIST(const U2B_BCM_NETLIST&) = delete;
    U2B_BCM_NETLIST& operator=(const U2B_BCM_NETLIST&) = delete;

    // Takes the content's nodes into a new entry; every atom id of the content then
    // indexes it. The content is left empty.
    void add_content(U2B_BCM_CONTENT* content);
    const INFO_VECTOR& get_bcm_info() const { return m_info; }
    // The entry holding the atom's node; -1 when the netlist has none.
    int get_index(unsigned atom_id) const;

private:
    INFO_VECTOR m_info;
    std::map<unsigned, int, std::less<unsigned>, MEM_STL_ALLOCATOR<std::pair<const unsigned, int>>> m_index;
};

// Builds the chip's BCM netlist from its configuration records. Configuration-bit
// generation itself is out of scope here: a recording stand-in ("u2b_generate_bcm_netlist"
// in the operation trace) that translates every record that translates.
class U2B_DB_UTIL {
public:
    MEM_CLASS_NEW_DELETE(U2B_DB_UTIL)

    // `final_netlist`: the netlist the configuration is written from, which also holds
    // the LUT-RAM records; before that they may still change and are left out.
    U2B_DB_UTIL(CDB_CHIP_DB_ENTRY* chip_entry, bool final_netlist)
        : m_chip_entry(chip_entry), m_final_netlist(final_netlist) {}

    // Replaces the chip entry's BCM netlist; a record that does not translate is left
    // out. False, changing nothing, without a chip entry or configuration-record
    // database, or when the operation is made to fail.
    bool generate_bcm_netlist();

private:
    CDB_CHIP_DB_ENTRY* m_chip_entry;
    bool m_final_netlist;
};
