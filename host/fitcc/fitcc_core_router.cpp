#include "host/fitcc/fitcc_core_router.h"

#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_ram_flags.h"
#include "host/cdb/cdb_re_node.h"
#include "host/cut/cdb_chip_db_entry.h"
#include "host/cut/cut_ram_util.h"
#include "host/dev/dev_device.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_env.h"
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

    // False when the device has no routing element the input needs.
    bool route_input(const CDB_ATOM_NODE* ram, const DYGR_PLACE_BLOCK* block, const CONTROL_INPUT& control) {
        const CDB_ATOM_ITERM* iterm = ram->get_input_term_by_type(control.input);
        if (iterm == nullptr || iterm->get_source() == nullptr) return true;
        const bool global = iterm->get_source()->get_my_node()->is_clkbuf();
        const bool on_port_b = CUT_RAM_UTIL::ram_mode_is(ram, CDB_RAM_PORT_A, CDB_RAM_FLAG_SINGLE_PORT) &&
                               CUT_RAM_UTIL::get_physical_port(ram) == CDB_RAM_PORT_B;
        const int index = on_port_b ? control.leim_index_on_port_b : control.leim_index;
        CDB_RE_NODE* last = node(CDB_RE_M10K_INPUT);
        switch (control.kind) {
            case ROUTE_CLOCK_OR_CLEAR:
                chain(last, node(CDB_RE_GLOBAL_LOCAL_SEL));
                chain(last, global ? node(CDB_RE_ROWCLKSEL) : node(CDB_RE_LEIM_ENUM, leim(block, 0)));
                break;
            case ROUTE_ENABLE:
                chain(last, node(CDB_RE_LEIMSEL));
                if (leim(block, index) == DEV_ILLEGAL_GLOBAL_ID) return false;
                chain(last, node(CDB_RE_LEIM_ENUM, leim(block, index)));
                break;
            case ROUTE_READ_WRITE:
                chain(last, node(CDB_RE_GLOBAL_LOCAL_SEL));
                if (global) {
                    chain(last, node(CDB_RE_ROWCLKSEL));
                    break;
                }
                chain(last, node(CDB_RE_LEIMSEL));
                if (leim(block, index) == DEV_ILLEGAL_GLOBAL_ID) return false;
                chain(last, node(CDB_RE_LEIM_ENUM, leim(block, index)));
                break;
        }
        m_routing->route_atom_input(iterm, m_first);
        return true;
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
            if (router.route_input(ram, block, control)) continue;
            msg_local_debug("FITCC", MSG_D_LEVEL_2, "core router: no LEIM for input %d of RAM %s",
                            static_cast<int>(control.input), ram->get_string_hpath());
            delete routing;
            return false;
        }
    }
    chip_entry->set_re_netlist(routing);
    return true;
}
