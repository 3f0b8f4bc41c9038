// The compile's incremental-compilation partitions and their boundary ports.
//
// The user names partitions in the setting "fitcc_design_partitions": a comma-separated
// list of `name=hierarchy` entries, the hierarchy being an instance path without entity
// qualifiers ("u_top|u_core"). Partition 0, "Top", holds every atom that no listed
// hierarchy contains; the listed partitions follow in list order from 1. An atom belongs
// to the deepest listed hierarchy its instance path lies in.
//
// An input terminal is a boundary port when its source atom lies in another partition
// than its own atom. Every source output that crosses a partition boundary gets its own
// boundary port number, from 1 upwards in the order the numbers are first asked for;
// terminals fed by the same crossing output share the number. Signal 0 stands for "no
// boundary port", so cells merged on one location keep a boundary port apart from plain
// terminals and from other boundary signals.
//
// Each port number has a record: the partition it belongs to, its direction (0: into
// the partition, 1: out of it), the instance-name id of the port's own name (-1: none),
// the port it is connected from (-1: none, the root of a chain) and the output that
// drives it. A crossing found by a terminal is an input of the terminal's partition,
// driven by the crossing output. The compile's partition flow declares further ports
// (the ports of a reconfigurable partition's boundary, chained across partitions).
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "host/mem/mem.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;

// The partition number that stands for no partition.
constexpr int BPM_OPEN = -1;

class FITCC_BOUNDARY_PORT_MANAGER {
public:
    MEM_CLASS_NEW_DELETE(FITCC_BOUNDARY_PORT_MANAGER)

    using PARTITION_LIST = std::vector<std::pair<std::string, std::string>>;

    // The manager of the partitions the setting names; null when it names none.
    // Entries without a name or a hierarchy are ignored.
    static FITCC_BOUNDARY_PORT_MANAGER* create_from_settings();
    // Reads a setting's text; ignored entries are left out.
    static PARTITION_LIST parse_partition_list(const std::string& text);

    // `partitions`: (name, hierarchy) of the listed partitions, numbered from 1.
    explicit FITCC_BOUNDARY_PORT_MANAGER(const PARTITION_LIST& partitions);
    FITCC_BOUNDARY_PORT_MANAGER(const FITCC_BOUNDARY_PORT_MANAGER&) = delete;
    FITCC_BOUNDARY_PORT_MANAGER& operator=(const FITCC_BOUNDARY_PORT_MANAGER&) = delete;

    // "Top" included.
    int get_num_partitions() const { return static_cast<int>(m_partitions.size()) + 1; }
    // Whether no atom of the compile's design lies in the partition; true for a number
    // that names no partition and when there is no design.
    bool is_partition_empty(int partition_id) const;
    // A null atom or one without a name is in "Top"; an atom assigned a partition is in
    // that one whatever its name.
    int get_partition_id(const CDB_ATOM_NODE* atom) const;
    // For an atom the fitter creates; a null atom is ignored. An atom not yet in the
    // netlist has no id: it is in the partition from then on and keeps it once
    // `atom_inserted` gives it its id.
    void assign_atom_to_partition(const CDB_ATOM_NODE* atom, int partition_id);
    void atom_inserted(const CDB_ATOM_NODE* atom);
    // The destinations of `from` now come from `to`: a boundary port `from` crossed is
    // carried on by `to` unless `to` has one of its own.
    void move_fanouts(const CDB_ATOM_OTERM* from, const CDB_ATOM_OTERM* to);
    // BPM_OPEN (-1) when the terminal is no boundary port.
    int get_boundary_port_id(const CDB_ATOM_ITERM* iterm);
    // Puts a driven terminal on the boundary port given (BPM_OPEN: none) in place of
    // the one its source implies, for as long as it keeps that source: a terminal
    // rewired to another atom's source joins that atom's port, whatever partition its
    // own atom lies in. Nothing happens for a terminal that is not driven.
    void set_boundary_port_id(const CDB_ATOM_ITERM* iterm, int boundary_port_id);
    // The signal of a terminal that is no boundary port.
    int get_default_signal() const { return 0; }
    // "(no partition)" for BPM_OPEN and any number that names no partition.
    std::string get_partition_name(int partition_id) const;

    // Port numbers run from 0 (the default signal, of no partition and no direction)
    // to the number of ports minus 1. Every query of a number out of that range answers
    // as for the default signal.
    int get_num_boundary_ports() const { return static_cast<int>(m_ports.size()); }
    int get_boundary_port_partition_id(int port) const;
    int get_boundary_port_direction(int port) const;
    int get_boundary_port_iname_id(int port) const;
    int get_boundary_port_connected_from(int port) const;
    // The driving output's atom id, port type and bit; false when the port has none.
    bool get_boundary_port_driver(int port, std::tuple<unsigned, int, unsigned short>* driver) const;
    // A new port of the partition. `iterm`, when given, is the input the port sits on:
    // it answers the port's number while it keeps its source, which drives the port.
    int add_boundary_port(int partition_id, int direction, const CDB_ATOM_ITERM* iterm, int connected_from,
                          int iname_id);

private:
    PARTITION_LIST m_partitions;
    // An atom's output or input: atom id, port type, bit.
    using TERM_KEY = std::tuple<unsigned, int, unsigned short>;

    struct PORT {
        int partition_id = BPM_OPEN;
        int direction = -1;
        int iname_id = -1;
        int connected_from = -1;
        bool has_driver = false;
        TERM_KEY driver;
    };
    const PORT& port_record(int port) const;
    int add_port(const PORT& port);

    std::vector<PORT> m_ports;
    // Source output to its boundary port number.
    std::map<TERM_KEY, int> m_port_ids;
    // Atom id to the partition it was assigned.
    std::map<unsigned, int> m_assigned_partitions;
    // Atoms assigned before they joined the netlist; looked up, never walked.
    std::map<const CDB_ATOM_NODE*, int> m_pending_partitions;
    // Input terminal to the boundary port set on it and the source it had then.
    std::map<TERM_KEY, std::pair<int, TERM_KEY>> m_set_port_ids;
};
