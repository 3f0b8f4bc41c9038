#include "host/fitcc/fitcc_core_router.h"

#include <string>

#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_ram_flags.h"
#include "host/cdb/cdb_re_node.h"
#include "host/cut/cdb_chip_db_entry.h"
#include "host/cut/cut_ram_util.h"
#include "host/dev/dev_device.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_msgs.h"
#include "host/gen/gen.h"
#include "host/msg/msg.h"

namespace {

enum ROUTE_KIND {
    // Through the block's global/local select: from a row clock, or from a LEIM.
    ROUTE_CLOCK_OR_CLEAR,
    // Through a LEIM select from a LEIM of the input's index.
    ROUTE_ENABLE,
    // Through the global/local select: from a row clock, or from a LEIM select and a
    // LEIM of the input's index.
    ROUTE_READ_WRITE,
};

// The LEIM index of an input on each physical port of the block (clock enables and
// the enables of port A do not depend on it).
struct CONTROL_INPUT {
    DB_INPUT_PORT_TYPE input;
    ROUTE_KIND kind;
    int leim_index;
    int leim_index_on_port_b;
};

constexpr CONTROL_INPUT s_control_inputs[] = {
    {DB_IPORT_CLK0, ROUTE_CLOCK_OR_CLEAR, -1, -1},  {DB_IPORT_CLK1, ROUTE_CLOCK_OR_CLEAR, -1, -1},
    {DB_IPORT_CLR0, ROUTE_CLOCK_OR_CLEAR, -1, -1},  {DB_IPORT_CLR1, ROUTE_CLOCK_OR_CLEAR, -1, -1},
    {DB_IPORT_ENA0, ROUTE_ENABLE, 18, 18},          {DB_IPORT_ENA1, ROUTE_ENABLE, 19, 19},
    {DB_IPORT_ENA2, ROUTE_ENABLE, 40, 40},          {DB_IPORT_ENA3, ROUTE_ENABLE, 39, 39},
    {DB_IPORT_PORTAWE, ROUTE_READ_WRITE, 17, 38},   {DB_IPORT_PORTARE, ROUTE_READ_WRITE, 20, 41},
    {DB_IPORT_PORTBWE, ROUTE_READ_WRITE, 38, 38},   {DB_IPORT_PORTBRE, ROUTE_READ_WRITE, 41, 41},
};

class ROUTER {
public:
    ROUTER(CDB_RE_NETLIST* routing, const DYGR_DIE_INFO* die) : m_routing(routing), m_die(die) {}

    // The core input (LEIM) of the block that the input enters through, -1 when it
    // needs none (a global signal into a clock, clear, read or write input).
    int leim_index(const CDB_ATOM_NODE* ram, const CONTROL_INPUT& control, bool global) const {
        if (global && control.kind != ROUTE_ENABLE) return -1;
        if (control.kind == ROUTE_CLOCK_OR_CLEAR) return 0;
        const bool on_port_b = CUT_RAM_UTIL::ram_mode_is(ram, CDB_RAM_PORT_A, CDB_RAM_FLAG_SINGLE_PORT) &&
                               CUT_RAM_UTIL::get_physical_port(ram) == CDB_RAM_PORT_B;
        return on_port_b ? control.leim_index_on_port_b : control.leim_index;
    }

    // Empty when routed (or nothing to route); otherwise why the input cannot be. A
    // refused input leaves the routing as it was.
    std::string route_input(const CDB_ATOM_NODE* ram, const DYGR_PLACE_BLOCK* block, const CONTROL_INPUT& control) {
        const CDB_ATOM_ITERM* iterm = ram->get_input_term_by_type(control.input);
        if (iterm == nullptr || iterm->get_source() == nullptr) return std::string();
        const bool global = iterm->get_source()->get_my_node()->is_clkbuf();
        const int index = leim_index(ram, control, global);
        const DEV_GLOBAL_ID core_input = index >= 0 ? leim(block, index) : DEV_ILLEGAL_GLOBAL_ID;
        if (index >= 0 && core_input == DEV_ILLEGAL_GLOBAL_ID) {
            return stl_sprintf("the device has no core input %d at %s", index,
                               m_die->get_name(block->get_global_id()).c_str());
        }
        CDB_RE_NODE* last = node(CDB_RE_M10K_INPUT);
        if (control.kind != ROUTE_ENABLE) chain(last, node(CDB_RE_GLOBAL_LOCAL_SEL));
        if (index < 0) {
            chain(last, node(CDB_RE_ROWCLKSEL));
        } else {
            if (control.kind != ROUTE_CLOCK_OR_CLEAR) chain(last, node(CDB_RE_LEIMSEL));
            chain(last, node(CDB_RE_LEIM_ENUM, core_input));
        }
        m_routing->route_atom_input(iterm, m_first);
        return std::string();
    }

private:
    CDB_RE_NODE* node(CDB_RE_TYPE type, DEV_GLOBAL_ID gid = DEV_ILLEGAL_GLOBAL_ID) {
        CDB_RE_NODE* created = m_routing->add_node(type, gid);
        if (type == CDB_RE_M10K_INPUT) m_first = created;
        return created;
    }
    // `before` drives `last`, which it then becomes.
    void chain(CDB_RE_NODE*& last, CDB_RE_NODE* before) {
        m_routing->connect(before, last);
        last = before;
    }
    DEV_GLOBAL_ID leim(const DYGR_PLACE_BLOCK* block, int index) const {
        return m_die->get_route_info()->get_global_id(DEV_ELEMENT_LEIM, block->get_x(), block->get_y(), block->get_z(),
                                                      index);
    }

    CDB_RE_NETLIST* m_routing;
    const DYGR_DIE_INFO* m_die;
    CDB_RE_NODE* m_first = nullptr;
};

}  // namespace

bool FITCC_CORE_ROUTER::route() const {
    CDB_CHIP_DB_ENTRY* chip_entry = m_env->get_chip_db_entry();
    const CDB_ATOM_NETLIST* netlist = m_env->get_atom_netlist();
    const DYGR_DIE_INFO* die = m_env->get_cmp()->get_device()->get_die_info()->get_dygr_die_info();
    // The netlist has one routing at a time.
    chip_entry->set_re_netlist(nullptr);
    CDB_RE_NETLIST* routing = new CDB_RE_NETLIST(netlist);
    ROUTER router(routing, die);
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        const CDB_ATOM_NODE* ram = *it;
        if (!ram->is_ram() || ram->get_location_index() < 0) continue;
        const DYGR_PLACE_BLOCK* block =
            die->get_place_info()->get_place_block(static_cast<DEV_GLOBAL_ID>(ram->get_location_index()));
        if (block == nullptr || block->get_element_enum() != DEV_ELEMENT_M10K) continue;
        for (const CONTROL_INPUT& control : s_control_inputs) {
            const std::string reason = router.route_input(ram, block, control);
            if (reason.empty()) continue;
            const char* port = ram->get_input_port_name(control.input);
            fitcc_msg_core_routing_failed(ram->get_id(), ram->get_string_hpath(), port != nullptr ? port : "",
                                          reason.c_str())
                ->post();
            delete routing;
            return false;
        }
    }
    chip_entry->set_re_netlist(routing);
    return true;
}
