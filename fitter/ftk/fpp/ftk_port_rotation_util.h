// Port rotators: a crossbar of routing nodes between a group of interchangeable block
// ports and the routing they fed, so that the periphery placer may choose which
// physical port each logical port uses.
#pragma once

#include <utility>
#include <vector>

#include "fitter/h/fpp_module_export.h"
#include "fitter/h/fpp_symbols_export.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_port_types.h"
#include "host/mem/mem.h"

// Declared only, since this header uses these types through pointers alone; FPP_LINK and
// FPP_SYMBOL, used by value, come from the includes.
class FPP_CELL;
class FPP_LOCATION;
class FPP_RR_NODE;
class MSG_POST;

using FTK_ROTATION_CALLBACK = void (*)(const AMM_CONNECTION& old_connection, const AMM_CONNECTION& new_connection);
using FTK_ROTATION_IPORT = std::pair<DB_INPUT_PORT_TYPE, unsigned short>;

// Callers reach every rotator through this interface, by the pointer that create_output_rotator or
// create_input_rotator returns.
class FTK_PORT_ROTATION_UTIL {
public:
    virtual MSG_POST* generate_error_message(FPP_CELL* cell, FPP_LINK link, int code, bool* handled) = 0;
    virtual bool pre_placement_legality_checks() = 0;
    // The bool reference lets an implementation report something about placement beside its return
    // value.
    virtual bool process_routing(bool& placement_changed) = 0;
    // Virtual, so that a caller deleting the owned result through FTK_PORT_ROTATION_UTIL* runs the
    // derived class's destructor.
    virtual ~FTK_PORT_ROTATION_UTIL() {}

    // Both create the symbol on first use; links carrying one keep off rotation nodes
    // of that kind.
    static FPP_SYMBOL source_rotator();
    static FPP_SYMBOL dest_rotator();

    // The caller owns the result; `locations` holds, per port, the location whose cell
    // drives it.
    static FTK_PORT_ROTATION_UTIL* create_output_rotator(const std::vector<FPP_RR_NODE*>& ports,
                                                         const std::vector<FPP_LOCATION*>& locations);
    // `locations` holds the one location whose input ports rotate.
    static FTK_PORT_ROTATION_UTIL* create_input_rotator(const std::vector<FPP_RR_NODE*>& ports,
                                                        const std::vector<FPP_LOCATION*>& locations,
                                                        const std::vector<FTK_ROTATION_IPORT>& iports,
                                                        FTK_ROTATION_CALLBACK callback);

    // Storage behind source_rotator() and dest_rotator(), which create these symbols on first use.
    static FPP_SYMBOL SOURCE_ROTATOR;
    static FPP_SYMBOL DEST_ROTATOR;
};

// Keeps, per port, a logical, a rotated and a physical routing node in three parallel vectors,
// with crossbars built between node vectors by build_crossbar; subclasses supply process_routing
// and rotation_error.
class FTK_PORT_ROTATION_UTIL_BASE : public FTK_PORT_ROTATION_UTIL {
public:
    MEM_CLASS_NEW_DELETE(FTK_PORT_ROTATION_UTIL_BASE)

    using NODE_VECTOR = std::vector<FPP_RR_NODE*, MEM_STL_ALLOCATOR<FPP_RR_NODE*>>;

    // is_output is kept in m_is_output and selects nothing else visible here; the two private
    // subgraph builders are the output and input forms.
    FTK_PORT_ROTATION_UTIL_BASE(const std::vector<FPP_RR_NODE*>& ports, bool is_output);
    ~FTK_PORT_ROTATION_UTIL_BASE() override;
    // Copy construction and assignment are deleted, so the node pointers held in the vectors are
    // never duplicated into a second rotator.
    FTK_PORT_ROTATION_UTIL_BASE(const FTK_PORT_ROTATION_UTIL_BASE&) = delete;
    FTK_PORT_ROTATION_UTIL_BASE& operator=(const FTK_PORT_ROTATION_UTIL_BASE&) = delete;

    MSG_POST* generate_error_message(FPP_CELL* cell, FPP_LINK link, int code, bool* handled) override;
    bool pre_placement_legality_checks() override;
    // Reported when one logical port's route reaches two physical ports.
    virtual void rotation_error(int logical_idx, int physical_idx_a, int physical_idx_b) = 0;

    void update_routing_graph();
    // -1 when the port is unconnected.
    int get_physical_idx_of_logical_idx(int log_idx);

    bool is_output() const { return m_is_output; }
    int num_ports() const { return m_num_ports; }
    // These accessors return references into the rotator, valid only while it lives.
    const NODE_VECTOR& logical_ports() const { return m_logical_ports; }
    const NODE_VECTOR& rotated_ports() const { return m_rotated_ports; }
    const NODE_VECTOR& physical_ports() const { return m_physical_ports; }
    // Paired with m_unconnected_port_symbol below.
    FPP_RR_NODE* unconnected_rr_node() const { return m_unconnected_rr_node; }

protected:
    FPP_SYMBOL m_unconnected_port_symbol;
    bool m_is_output;
    int m_num_ports;
    NODE_VECTOR m_logical_ports;
    NODE_VECTOR m_rotated_ports;
    NODE_VECTOR m_physical_ports;
    FPP_RR_NODE* m_unconnected_rr_node;
    bool m_debug;

private:
    void build_output_port_subgraph(FPP_RR_NODE* log_port, FPP_RR_NODE* rot_port, FPP_RR_NODE* phys_port);
    void build_input_port_subgraph(FPP_RR_NODE* log_port, FPP_RR_NODE* rot_port, FPP_RR_NODE* phys_port);
    void build_crossbar(const NODE_VECTOR& in, const NODE_VECTOR& out);
    // Takes a logical index, its node and a source node, and gives back an int, in the same int
    // form as the indices rotation_error receives.
    int scan_physical_ports(int log_idx, FPP_RR_NODE* log_port, FPP_RR_NODE* src);
};

// Its constructor takes the same ports and locations as create_output_rotator, plus is_output.
class FTK_PORT_ROTATION_UTIL_CELLS : public FTK_PORT_ROTATION_UTIL_BASE {
public:
    MEM_CLASS_NEW_DELETE(FTK_PORT_ROTATION_UTIL_CELLS)

    FTK_PORT_ROTATION_UTIL_CELLS(const std::vector<FPP_RR_NODE*>& ports, const std::vector<FPP_LOCATION*>& locations,
                                 bool is_output);

    // Cells placed before placement keep their port: its rotation node is closed.
    bool pre_placement_legality_checks() override;
    bool process_routing(bool& placement_changed) override;
    void rotation_error(int logical_idx, int physical_idx_a, int physical_idx_b) override;

    // Exposes the copy held in m_locations, not the vector the constructor was given.
    const std::vector<FPP_LOCATION*, MEM_STL_ALLOCATOR<FPP_LOCATION*>>& locations() const { return m_locations; }

private:
    void reset_port_costs(int idx);
    bool place_moved_cell(FPP_CELL* cell, FPP_LOCATION* location);
    void put_back_unlinked_cell(FPP_CELL* cell);
    void describe_unrotated_port(int idx, int phys_idx);

    // Its allocator differs from that of the constructor argument, so the two are distinct vector
    // types and the argument's elements must be copied in rather than the vector assigned.
    std::vector<FPP_LOCATION*, MEM_STL_ALLOCATOR<FPP_LOCATION*>> m_locations;
};

// Its constructor takes exactly the arguments of create_input_rotator: ports, locations, iports
// and callback.
class FTK_PORT_ROTATION_UTIL_ITERMS : public FTK_PORT_ROTATION_UTIL_BASE {
public:
    MEM_CLASS_NEW_DELETE(FTK_PORT_ROTATION_UTIL_ITERMS)

    FTK_PORT_ROTATION_UTIL_ITERMS(const std::vector<FPP_RR_NODE*>& ports, const std::vector<FPP_LOCATION*>& locations,
                                  const std::vector<FTK_ROTATION_IPORT>& iports, FTK_ROTATION_CALLBACK callback);

    bool process_routing(bool& placement_changed) override;
    void rotation_error(int logical_idx, int physical_idx_a, int physical_idx_b) override;

private:
    std::vector<FPP_LOCATION*, MEM_STL_ALLOCATOR<FPP_LOCATION*>> m_locations;
    // Each entry pairs an input port type with an unsigned short.
    std::vector<FTK_ROTATION_IPORT, MEM_STL_ALLOCATOR<FTK_ROTATION_IPORT>> m_iports;
    // A plain function pointer, so it carries no state of its own; it is given the old and the new
    // AMM_CONNECTION.
    FTK_ROTATION_CALLBACK m_rotation_callback;
};
