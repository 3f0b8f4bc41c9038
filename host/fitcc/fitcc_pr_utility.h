// Partial reconfiguration: the check of its assignments, the insertion of boundary
// logic at the partitions and the post-fit operations, recording stand-ins ("PR check
// assignments", "PR insert boundary logic", "PR post fit operations"). The environment
// owns the compile's utility.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/cdb/cdb_atom_term.h"
#include "host/dev/dev_enums.h"
#include "host/dev/dev_types.h"
#include "host/fpp/fpp_geometry.h"
#include "host/mem/mem.h"
#include "host/ytk/ytk_pr_utility.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class FITCC_ENV;

enum FITCC_PR_BOUNDARY_DIRECTION : int { FITCC_PR_BOUNDARY_INPUT = 0, FITCC_PR_BOUNDARY_OUTPUT = 1 };

class FITCC_PR_UTILITY {
public:
    MEM_CLASS_NEW_DELETE(FITCC_PR_UTILITY)

    // The running compile's utility, which its environment holds from the start; null
    // outside a compile. `create` asks for one to be built when missing.
    static FITCC_PR_UTILITY* get_instance(bool create);

    explicit FITCC_PR_UTILITY(FITCC_ENV* env) : m_env(env) {}

    FITCC_ENV* get_env() const { return m_env; }
    bool check_all_assignments(bool post_messages);
    bool insert_boundary_logic(int direction);
    bool post_fit_operations();
    // Whether a global network may drive the input across the compile's partitions;
    // every input may outside a partial-reconfiguration compile, the only kind the
    // stand-in runs.
    bool is_legal_global_dest(const CDB_ATOM_ITERM* iterm) const;

    // Whether the compile is a partial-reconfiguration compile: never in the stand-in's
    // own flow; a test may make it one.
    bool is_pr_compile() const { return m_pr_compile; }
    void set_pr_compile(bool pr_compile) { m_pr_compile = pr_compile; }
    // Whether a clock driver may carry the signal without crossing a reconfigurable
    // partition's boundary: always outside a partial-reconfiguration compile; inside one
    // for every signal not refused.
    bool is_global_promotion_allowed(const CDB_ATOM_OTERM* oterm) const;
    void refuse_global_promotion(const CDB_ATOM_OTERM* oterm);
    // A wire logic cell of the boundary logic: in a partial-reconfiguration compile the
    // cells the boundary insertion marked (atom bit 54).
    bool is_boundary_wire(const CDB_ATOM_NODE* atom) const;
    // Whether the boundary logic is an OR gate followed by a wire cell rather than a
    // wire cell alone.
    bool uses_or_gate_boundary_logic() const { return m_or_gate_boundary_logic; }

    // Reconfigurable partitions, each with the id of its floor-plan region (-1: none),
    // as the partition flow declares them.
    void set_partition_reconfigurable(int partition_id, int region_id);
    bool is_partition_reconfigurable(int partition_id) const;
    int get_region_id_of_partition(int partition_id) const;
    // The output that drives a boundary port (the boundary-port manager's numbers);
    // null for a port without a driver or one whose driver left the netlist.
    CDB_ATOM_OTERM* get_oterm_driving_boundary_port(int port) const;
    // False for an atom of the static region.
    bool is_atom_in_reconfigurable_partition(const CDB_ATOM_NODE* atom) const;
    // The atom's position under its location constraint in force; (-1, -1) when it has
    // none or only a region.
    void get_atom_coordinates(int atom_id, int* x, int* y) const;
    // The block the atom is placed on: the block of its element at its position, any
    // block there for a position without element; -1 when none.
    DEV_GLOBAL_ID get_atom_block_gid(const CDB_ATOM_NODE* atom) const;

    // The clock allocation of the compile records where the static region uses the
    // global signals of its clock drivers, for the revisions after it.
    bool records_static_destinations() const { return m_records_static_destinations; }
    void set_records_static_destinations(bool records) { m_records_static_destinations = records; }
    // Starts a clock allocation: the destinations recorded before are dropped.
    void prepare_clock_allocation();
    struct STATIC_DESTINATION {
        CDB_TERM_KEY oterm;
        int x0, y0, x1, y1;
    };
    struct PR_DESTINATION {
        int x, y;
        CDB_TERM_KEY oterm;
    };
    void record_static_destination(const CDB_ATOM_OTERM* oterm, int x0, int y0, int x1, int y1);
    void record_pr_destination(int x, int y, const CDB_ATOM_OTERM* oterm);
    const std::vector<STATIC_DESTINATION>& get_static_destinations() const { return m_static_destinations; }
    const std::vector<PR_DESTINATION>& get_pr_destinations() const { return m_pr_destinations; }
    int get_num_clock_allocations() const { return m_num_clock_allocations; }

    // Whether a routing element kind is a wire of the global clock network.
    bool is_global_wire_element(DEV_ELEMENT_ENUM element) const;
    // The routing elements the empty partitions keep for named nets, as the partition
    // flow declares them; the fill copies them into the toolkit's vector.
    void add_empty_partition_reserved_rr_node(DEV_ELEMENT_ENUM element, int x, int y, int sub_location, int index,
                                              const std::string& net_name);
    void fill_reserved_rr_nodes(YTK_RESERVED_RR_NODE_VECTOR* nodes) const;

    // Whether the routing constraints of a global signal name its fan-out into a core
    // atom: they do for an atom of the static region that sits inside a box the clock
    // allocation recorded for the signal (record_static_destination).
    bool should_constrain_destination(const CDB_ATOM_ITERM* iterm) const;
    // The global wires a row-clock region's clock arrives on, wire by wire along the
    // signal's routing: the wire, the one before it on the way (-1 for the first), the
    // signal and the region's box.
    struct REGION_DEPENDENCY {
        DEV_GLOBAL_ID gid;
        DEV_GLOBAL_ID previous_gid;
        CDB_TERM_KEY oterm;
        int x0, y0, x1, y1;
    };
    void record_region_dependency(DEV_GLOBAL_ID gid, DEV_GLOBAL_ID previous_gid, const CDB_ATOM_OTERM* oterm,
                                  const FPP_BBOX& bbox);
    const std::vector<REGION_DEPENDENCY>& get_region_dependencies() const { return m_region_dependencies; }

private:
    struct RESERVED_RR_NODE {
        DEV_ELEMENT_ENUM element;
        int x, y, sub_location, index;
        std::string net_name;
    };

    FITCC_ENV* m_env;
    bool m_pr_compile = false;
    std::map<int, int> m_reconfigurable_partitions;
    bool m_records_static_destinations = false;
    int m_num_clock_allocations = 0;
    std::vector<STATIC_DESTINATION> m_static_destinations;
    std::vector<PR_DESTINATION> m_pr_destinations;
    std::vector<RESERVED_RR_NODE> m_reserved_rr_nodes;
    std::vector<REGION_DEPENDENCY> m_region_dependencies;
    bool m_or_gate_boundary_logic = false;
    // Refused output terminals: atom id, port type, bit.
    std::set<CDB_TERM_KEY> m_refused_promotions;
};
