// Translation of configuration records into BCM content: one BCM node per atom of a
// record, a configured copy of the atom at the block the record was placed on.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/mem/mem.h"
#include "host/u2b/u2b_config_db.h"

class CDB_ATOM_NODE;

// The atoms handed to a translator, in the record's order.
using U2B_ATOM_CONTENT = std::vector<CDB_ATOM_NODE*, MEM_STL_ALLOCATOR<CDB_ATOM_NODE*>>;
using U2B_BCM_NODE_VECTOR = std::vector<CDB_ATOM_NODE*, MEM_STL_ALLOCATOR<CDB_ATOM_NODE*>>;

// The result of one translation. Its BCM nodes belong to whoever takes the content:
// deleting the content frees only its own tables.
class U2B_BCM_CONTENT {
public:
    MEM_CLASS_NEW_DELETE(U2B_BCM_CONTENT)

    explicit U2B_BCM_CONTENT(int ip_type) : m_ip_type(ip_type) {}
    ~U2B_BCM_CONTENT() = default;
    U2B_BCM_CONTENT(const U2B_BCM_CONTENT&) = delete;
    U2B_BCM_CONTENT& operator=(const U2B_BCM_CONTENT&) = delete;

    // The BCM IP type: the record type the content was translated from.
    int get_ip_type() const { return m_ip_type; }
    // Takes the node over, translated from the atom of that id.
    void add_bcm_node(unsigned atom_id, CDB_ATOM_NODE* node);
    const U2B_BCM_NODE_VECTOR& get_bcm_nodes() const { return m_nodes; }
    // The ids of the atoms the nodes were translated from, in node order.
    const std::vector<unsigned, MEM_STL_ALLOCATOR<unsigned>>& get_atom_ids() const { return m_atom_ids; }
    void delete_hash_tables() { m_node_by_atom.clear(); }
    // Gives the nodes away: the content is left without any.
    U2B_BCM_NODE_VECTOR release_bcm_nodes();

    // One line per node: atom id, primitive, block and the node's parameters.
    std::string to_text() const;

private:
    int m_ip_type;
    U2B_BCM_NODE_VECTOR m_nodes;
    std::vector<unsigned, MEM_STL_ALLOCATOR<unsigned>> m_atom_ids;
    std::map<unsigned, CDB_ATOM_NODE*, std::less<unsigned>,
             MEM_STL_ALLOCATOR<std::pair<const unsigned, CDB_ATOM_NODE*>>>
        m_node_by_atom;
};

// Translates the records of one kind. A record translates when its content is its own
// atom list, every atom is of a kind the record configures and a block-RAM record has
// every input of its slices resolved. A LAB record's override attributes replace the
// atoms' own values in every node.
class U2B_TRANSLATOR {
public:
    MEM_CLASS_NEW_DELETE(U2B_TRANSLATOR)

    explicit U2B_TRANSLATOR(U2B_CONFIG_TYPE type) : m_type(type) {}
    U2B_TRANSLATOR(const U2B_TRANSLATOR&) = delete;
    U2B_TRANSLATOR& operator=(const U2B_TRANSLATOR&) = delete;

    // A verbose translator says on the debug channel ("U2B", level 2) why a record
    // does not translate.
    void set_verbose(bool verbose) { m_verbose = verbose; }

    // New content, or null when the record does not translate.
    U2B_BCM_CONTENT* translate(const U2B_ATOM_CONTENT& content, const U2B_CONFIG* config) const;
    // Hands the translator back; it is deleted.
    void release() { delete this; }

private:
    ~U2B_TRANSLATOR() = default;
    bool refuse(const U2B_CONFIG* config, const char* reason) const;

    U2B_CONFIG_TYPE m_type;
    bool m_verbose = false;
};

class U2B_TRANSLATOR_FACTORY {
public:
    // A new translator for the record's type; null for a null record, empty content
    // or a record type without a translator.
    static U2B_TRANSLATOR* get_translator(const U2B_ATOM_CONTENT& content, const U2B_CONFIG* config);
};

// Writes translated content to the debug channel ("U2B", level 2) when enabled.
class U2B_STREAM_DEBUG {
public:
    explicit U2B_STREAM_DEBUG(bool enabled) : m_enabled(enabled) {}
    bool is_enabled() const { return m_enabled; }
    U2B_STREAM_DEBUG& operator<<(const U2B_BCM_CONTENT* content);

private:
    bool m_enabled;
};
