/*
 * Adds incremental-compilation partition constraints to the periphery placer through resources on
 * device locations and requirements on design cells. create_device finds the cell types that
 * shareable locations offer and gives each location carrying one of them a hard constant resource
 * and a soft usage-counting resource. Both offer BPM_OPEN plus every partition id from the
 * boundary port manager. create_design then walks each cell tree, works out each cell's partition,
 * tags atoms' boundary ports and adds requirements to cells of monitored types. ignore_cell and
 * ignore_port must be called before create_design to take effect; ignored cells last until
 * cleanup_design.
 */
#include "fitter/ftk/fpp/ftk_module_yic.h"

#include <cstdint>
#include <map>
#include <ostream>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/dbs/dbs_translator.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_memento_manager.h"
#include "host/gen/gen.h"
#include "host/gen/gen_debug.h"

namespace {

constexpr int s_cost_used_by_own_partition = 0;
constexpr int s_cost_unused = 1;
constexpr int s_cost_used_by_other_partitions = 1000;

// Every requirement this module adds goes through here, so all share the same trailing arguments.
FPP_REQUIREMENT ftk_yic_requirement(FPP_SYMBOL name, FPP_SYMBOL value) { return FPP_REQUIREMENT(name, value, 1, 0); }

}  // namespace

FTK_SOFT_YIC_RESOURCE::FTK_SOFT_YIC_RESOURCE(FPP_SYMBOL name, const std::vector<FPP_SYMBOL>& values)
    : m_owner(nullptr), m_name(name), m_values(values) {}

// The memento was registered by create_device; unregistering here keeps the manager from holding
// the address of a destroyed member.
FTK_SOFT_YIC_RESOURCE::~FTK_SOFT_YIC_RESOURCE() { FPP_MEMENTO_MANAGER::get_instance()->unregister_memento(&m_usage); }

void FTK_SOFT_YIC_RESOURCE::set_owner(FPP_LOCATION* owner) { m_owner = owner; }

FPP_SYMBOL FTK_SOFT_YIC_RESOURCE::name() { return m_name; }

const std::vector<FPP_SYMBOL>& FTK_SOFT_YIC_RESOURCE::values() { return m_values; }

FPP_SYMBOL FTK_SOFT_YIC_RESOURCE::value(int index) { return m_values[static_cast<size_t>(index)]; }

bool FTK_SOFT_YIC_RESOURCE::has_value(FPP_SYMBOL value) {
    // Linear scan over the BPM_OPEN entry plus one entry per partition.
    for (const FPP_SYMBOL& own : m_values)
        if (own == value) return true;
    return false;
}

FPP_LOCATION* FTK_SOFT_YIC_RESOURCE::owner() { return m_owner; }

int FTK_SOFT_YIC_RESOURCE::get_remaining(FPP_SYMBOL value) {
    (void)value;
    return 0;
}

bool FTK_SOFT_YIC_RESOURCE::satisfies(const FPP_REQUIREMENT& requirement, int* cost, int* status) {
    int local_status = FPP_REQUIREMENT::CODE_NOT_OFFERED;
    // When no status pointer is given, writes go to a local, so the assignments below need no null
    // checks.
    int& result = status ? *status : local_status;
    result = FPP_REQUIREMENT::CODE_NOT_OFFERED;
    if (requirement.name() != m_name) return false;
    if (!has_value(requirement.value())) return false;
    result = FPP_REQUIREMENT::CODE_SATISFIED;
    if (cost == nullptr) return true;
    // Example: with usage {2:1}, a requirement for partition 2 costs 0 and one for partition 3
    // costs 1000; with no usage, any offered value costs 1.
    const USAGE_MAP& usage = m_usage.value();
    if (usage.empty())
        *cost = s_cost_unused;
    else if (usage.find(requirement.value()) != usage.end())
        *cost = s_cost_used_by_own_partition;
    else
        *cost = s_cost_used_by_other_partitions;
    return true;
}

void FTK_SOFT_YIC_RESOURCE::notify_changing() {
    // Runs before every change to the usage map, so listeners still see the old counts.
    for (FPP_MEMENTO_LISTENER* listener : m_usage.listeners()) listener->memento_changing(&m_usage);
}

void FTK_SOFT_YIC_RESOURCE::use(const FPP_REQUIREMENT& requirement) {
    // Only offered names and values may be counted.
    FTK_IE_UNLESS_TEXT(satisfies(requirement, nullptr, nullptr), "satisfies(req)");
    notify_changing();
    // A missing entry starts at zero, so the first use of a partition stores 1.
    ++m_usage.value()[requirement.value()];
}

void FTK_SOFT_YIC_RESOURCE::unuse(const FPP_REQUIREMENT& requirement) {
    notify_changing();
    USAGE_MAP& usage = m_usage.value();
    int& count = usage[requirement.value()];
    if (count == 0) {
        // The entry the look-up made must not stay behind as a partition in use.
        usage.erase(requirement.value());
        FTK_IE("values[req.value()]");
    }
    // Dropping zero counts keeps the map holding positive counts only, which the empty() test in
    // satisfies relies on.
    if (--count == 0) usage.erase(requirement.value());
}

void FTK_SOFT_YIC_RESOURCE::write(std::ostream& out) {
    out << "end_resource # cannot read FTK_SOFT_YIC_RESOURCE with partitions ";
    for (const FPP_SYMBOL& value : m_values)
        out << value.name() << "(" << static_cast<long long>(value.value().i) << ") ";
    out << std::endl;
}

void FTK_SOFT_YIC_RESOURCE::read(std::istream& in) { (void)in; }

FTK_MODULE_YIC_IMPL::FTK_MODULE_YIC_IMPL()
    : m_yic_hard_symbol(FPP_NULL),
      m_yic_soft_symbol(FPP_NULL),
      m_clk_region_symbol(FPP_NULL),
      m_boundary_port_manager(nullptr),
      m_num_boundary_ports(0),
      m_num_port_types(0),
      m_num_hard_constraints(0),
      m_num_soft_constraints(0) {
    // The manager may be null; each device and design step then returns at once.
    m_boundary_port_manager = m_env->get_boundary_port_manager();
    m_yic_hard_symbol = ftk_symbol("YIC_PARTITION_HARD");
    m_yic_soft_symbol = ftk_symbol("YIC_PARTITION_SOFT");
    m_clk_region_symbol = ftk_symbol("CLK_REGION");
}

FTK_MODULE_YIC_IMPL::~FTK_MODULE_YIC_IMPL() {
    for (auto it = m_ignored_ports.begin(); it != m_ignored_ports.end(); ++it) delete it.value();
}

bool FTK_MODULE_YIC_IMPL::create_device() {
    FTK_PROFILE_BIN bin("FTK_MODULE_YIC_IMPL::create_device");
    if (m_boundary_port_manager == nullptr) return true;

    // BPM_OPEN comes first and partitions follow, so three partitions give {BPM_OPEN, 0, 1, 2}.
    std::vector<FPP_SYMBOL> values(1, FPP_SYMBOL(static_cast<int64_t>(BPM_OPEN)));
    const int num_partitions = m_boundary_port_manager->get_num_partitions();
    for (int i = 0; i < num_partitions; ++i) {
        // A partition id equal to BPM_OPEN would make the two values indistinguishable.
        FTK_IE_UNLESS(i != BPM_OPEN);
        values.push_back(FPP_SYMBOL(static_cast<int64_t>(i)));
    }

    // The monitored set is completed in this pass before any resource is added, because a
    // non-shareable location can still carry a type that some shareable location made monitored.
    const std::vector<FPP_LOCATION*> locations = m_fpp_device->locations(FPP_NULL);
    for (FPP_LOCATION* location : locations) {
        if (!location->is_shareable()) continue;
        for (const FPP_SYMBOL& type : location->types()) {
            if (type == m_clk_region_symbol) continue;
            // The look-up inserts false for a new type, so the debug line prints once per type.
            bool& monitored = m_monitored_types[type];
            if (!monitored) {
                ftk_msg_debug("YIC: monitoring merges for type %s", type.cname());
                monitored = true;
            }
        }
    }

    for (FPP_LOCATION* location : locations) {
        for (const FPP_SYMBOL& type : location->types()) {
            if (!m_monitored_types[type]) continue;
            location->add_resource(FPP_RESOURCE::create_constant(m_yic_hard_symbol, values, 1), true);
            FTK_SOFT_YIC_RESOURCE* soft = new FTK_SOFT_YIC_RESOURCE(m_yic_soft_symbol, values);
            FPP_MEMENTO_MANAGER::get_instance()->register_memento(soft->usage_memento());
            location->add_resource(soft, true);
            // One resource pair per location, however many of its types are monitored.
            break;
        }
    }
    return true;
}

bool FTK_MODULE_YIC_IMPL::cleanup_device() {
    m_monitored_types.clear(false, false);
    return true;
}

bool FTK_MODULE_YIC_IMPL::create_design() {
    FTK_PROFILE_BIN bin("FTK_MODULE_YIC_IMPL::create_design");
    if (m_boundary_port_manager == nullptr) return true;

    // Counters are reset per design because they only feed the debug line below.
    m_num_boundary_ports = 0;
    m_num_port_types = 0;
    m_num_hard_constraints = 0;
    m_num_soft_constraints = 0;
    const std::vector<FPP_CELL*> cells = m_fpp_design->get_cells();
    for (FPP_CELL* cell : cells) {
        // Each top-level cell starts from FPP_NULL; the callee sets it unless the cell is ignored.
        FPP_SYMBOL partition = FPP_NULL;
        annotate_partitions(cell, partition);
    }
    ftk_msg_debug("Monitoring %d/%d hard/soft partition constraints and %d BPs in %d port types",
                  m_num_hard_constraints, m_num_soft_constraints, m_num_boundary_ports, m_num_port_types);
    return true;
}

bool FTK_MODULE_YIC_IMPL::cleanup_design() {
    // Ignored cells belong to one design; ignored ports stay for the module's life.
    m_ignored_cells.clear(false, false);
    return true;
}

const std::string& FTK_MODULE_YIC_IMPL::name() const {
    static const std::string s_name("FTK_MODULE_YIC");
    return s_name;
}

void FTK_MODULE_YIC_IMPL::annotate_partitions(FPP_CELL* cell, FPP_SYMBOL& partition) {
    // An ignored cell returns with `partition` unchanged, so its parent counts it as the parent's
    // own current partition.
    if (m_ignored_cells[cell->id()]) return;

    // A non-atom without children ends up in partition 0.
    partition = FPP_SYMBOL(static_cast<int64_t>(0));
    std::map<FPP_SYMBOL, int, std::less<FPP_SYMBOL>, MEM_STL_ALLOCATOR<std::pair<const FPP_SYMBOL, int> > > counts;
    int best_count = 0;
    CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(cell);
    if (atom != nullptr) {
        annotate_boundary_ports(cell, atom);
        // An atom's partition comes straight from the manager and is never overridden by its
        // children.
        partition = FPP_SYMBOL(static_cast<int64_t>(m_boundary_port_manager->get_partition_id(atom)));
        counts[partition] = 1;
        best_count = 1;
    }

    for (FPP_CELL* child : cell->children()) {
        FPP_SYMBOL child_partition = partition;
        annotate_partitions(child, child_partition);
        if (atom != nullptr) {
            // Outside customer builds, every child of an atom must be in the atom's partition.
            if (!gen_debug_is_customer_build()) FTK_IE_UNLESS(partition == child_partition);
        } else {
            // A non-atom takes its children's majority partition, and the first partition to reach
            // the best count wins ties: children in 2, 1, 2 give counts 2:1, 1:1, 2:2 and choose
            // 2.
            const int count = ++counts[child_partition];
            if (count > best_count) {
                best_count = count;
                partition = child_partition;
            }
        }
    }

    // Children were already annotated above, so cells of unmonitored types still pass a partition
    // up to their parents.
    if (!m_monitored_types[cell->type()]) return;
    if (atom != nullptr) {
        ++m_num_hard_constraints;
        cell->add_requirement(ftk_yic_requirement(m_yic_hard_symbol, partition));
    } else {
        ++m_num_soft_constraints;
        cell->add_requirement(ftk_yic_requirement(m_yic_soft_symbol, partition));
        // The hard requirement asks only for BPM_OPEN, not a partition id, leaving the partition
        // choice to the soft resource's cost.
        cell->add_requirement(ftk_yic_requirement(m_yic_hard_symbol, FPP_SYMBOL(static_cast<int64_t>(BPM_OPEN))));
    }
}

void FTK_MODULE_YIC_IMPL::annotate_boundary_ports(FPP_CELL* cell, CDB_ATOM_NODE* atom) {
    if (!m_monitored_types[cell->type()]) return;

    PORT_SET* ignored_ports = nullptr;
    const auto found = m_ignored_ports.find(cell->type());
    if (found != m_ignored_ports.end()) ignored_ports = found.value();

    for (CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
        if (iterm == nullptr) continue;
        const DB_INPUT_PORT_TYPE type = iterm->get_any_usage_as();
        const int index = iterm->get_literal_index();
        if (ignored_ports != nullptr && ignored_ports->find(type) != ignored_ports->end()) continue;

        int signal = m_boundary_port_manager->get_boundary_port_id(iterm);
        // A term the manager does not know gets the default signal and is not counted as a
        // boundary port.
        if (signal == -1)
            signal = m_boundary_port_manager->get_default_signal();
        else
            ++m_num_boundary_ports;

        // The port symbol is keyed by port type and literal index, and its value holds the port
        // type.
        const std::string name = stl_sprintf("yicbp-%s~%d", DBS_TRANSLATOR::get_debug_string_name(type), index);
        FPP_SYMBOL port = FPP_SYMBOL::lookup(name);
        // Symbols outlive a design, so one found here may come from an earlier annotation; only
        // newly created names are counted.
        if (port != FPP_NULL) {
            FTK_IE_UNLESS(port.value().i == type);
        } else {
            port = FPP_SYMBOL::create(name, static_cast<FPP_SYMBOL::value_type_t>(type));
            ++m_num_port_types;
        }
        cell->set_port_signal(port, signal);
    }
}

MSG_POST* FTK_MODULE_YIC_IMPL::user_error_requirement(FPP_CELL* cell, FPP_REQUIREMENT requirement, int code,
                                                      bool* handled) {
    (void)cell;
    (void)code;
    (void)handled;
    // Without a manager no partition has a name; another module's requirement of the
    // same name is then not ours to explain.
    if (requirement.name() != m_yic_hard_symbol || m_boundary_port_manager == nullptr) return nullptr;
    // Keeps the low 32 bits as a signed id: 0x100000003 gives 3 and 0xffffffff gives -1.
    const int partition = static_cast<int32_t>(static_cast<uint32_t>(requirement.value().value().i & 0xffffffff));
    const std::string partition_name = m_boundary_port_manager->get_partition_name(partition);
    return MSG_FTK::E::FTK_WRONG_PARTITION(partition_name.c_str());
}

// Cleared again by cleanup_design.
void FTK_MODULE_YIC_IMPL::ignore_cell(FPP_CELL* cell) { m_ignored_cells[cell->id()] = true; }

void FTK_MODULE_YIC_IMPL::ignore_port(FPP_SYMBOL cell_type, DB_INPUT_PORT_TYPE port) {
    const auto found = m_ignored_ports.find(cell_type);
    if (found != m_ignored_ports.end()) {
        PORT_SET* ns = found.value();
        FTK_IE_UNLESS(ns);
        ns->insert(port);
        return;
    }
    // Sets made here are deleted by the destructor.
    PORT_SET* ns = new PORT_SET(48);
    FTK_IE_UNLESS(ns);
    ns->insert(port);
    m_ignored_ports[cell_type] = ns;
}

FTK_MODULE_YIC* ftk_create_yic_module() { return new FTK_MODULE_YIC_IMPL; }
