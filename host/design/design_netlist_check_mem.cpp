/*
 * Checks memory-interface atoms of a read netlist in two passes. The physical clock source is read
 * through the current CGA interface for each atom. The first pass takes each hard PHY, collects
 * the leveling delay chains on its three clock inputs and faults two distinct chains with one
 * source. It then checks the clock phase select behind each output DDIO loading the PHY's DQ
 * output. The second pass takes every address/command-source select, follows its phase clock
 * through output DDIOs and buffers to a pad, and back from that pad through an input buffer and
 * capturing DDIO to a DQS delay chain.
 */
#include "host/design/design_netlist_check_mem.h"

#include <string>

#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_clock_enums.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cdb/cga_interface.h"
#include "host/cdb/wys_info.h"
#include "host/gen/gen.h"

namespace {

// The PHY's clock inputs that chains drive.
constexpr DB_INPUT_PORT_TYPE s_mem_phy_clock_inputs[] = {DB_IPORT_HPHY_CLKIN0, DB_IPORT_HPHY_CLKIN1,
                                                         DB_IPORT_HPHY_CLKIN2};

bool mem_phy_clock_input(DB_INPUT_PORT_TYPE port) {
    for (DB_INPUT_PORT_TYPE input : s_mem_phy_clock_inputs)
        if (input == port) return true;
    return false;
}

// Starts at -1, which is returned whenever get_enum_data leaves the value unwritten.
int mem_clock_source(const CDB_ATOM_NODE* chain) {
    int source = -1;
    cga_current_interface()->get_enum_data(chain, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, &source);
    return source;
}

// Gives an empty string for a type with no name, so the result can always go into a %s.
const char* mem_type_name(const DESIGN& design, const CDB_ATOM_NODE* atom) {
    const char* type = WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type(), design.get_family());
    return type != nullptr ? type : "";
}

// The first input term of the port that has a source; for a multi-bit port, later bits are not
// looked at.
const CDB_ATOM_NODE* mem_source_node(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
    for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
        if (iterm != nullptr && iterm->get_port_type() == port && iterm->get_source() != nullptr)
            return iterm->get_source()->get_my_node();
    }
    return nullptr;
}

// The PHY's DQ bits leave on the data's clock. A select of the address/command source, or
// one behind the strobe's chain (which the fit can only make the strobe's or the
// address/command clock), would put the data pins' DQS logic into a block other than the
// one their DQS configuration programs.
bool mem_check_dq_launch(const DESIGN& design, const CDB_ATOM_NODE* phy, const CDB_ATOM_NODE* ddio,
                         DESIGN_NETLIST_FAULT* fault) {
    // Only a clock phase select driving the DDIO's clock is checked; any other clock source
    // passes.
    const CDB_ATOM_NODE* select = mem_source_node(ddio, DB_IPORT_CLK);
    if (select == nullptr || !select->is_clk_phase_select()) return true;
    // Text shared by both faults below. It ends each message with what the PHY's DQ bits require.
    const std::string launch = stl_sprintf(
        "but the select clocks '%s', which launches bits of the hard PHY '%s''s DQ output %d: the PHY's DQ bits leave "
        "on the data's clock, from a select behind the data's chain (enum %d = %d)",
        ddio->get_string_hpath(), phy->get_string_hpath(), static_cast<int>(DB_OPORT_HPHY_DQ),
        CGA_ENUM_PHYSICAL_CLOCK_SOURCE, CDB_PHYSICAL_CLOCK_SOURCE_DQ);
    // The select's own source is checked first, so the fault lands on its parameter. Only when
    // that passes is the chain behind it looked at.
    if (mem_clock_source(select) == CDB_PHYSICAL_CLOCK_SOURCE_ADD_CMD) {
        fault->atom_id = select->get_id();
        fault->field = stl_sprintf("parameters.enum.%d", CGA_ENUM_PHYSICAL_CLOCK_SOURCE);
        fault->message = stl_sprintf("%s enum %d, the physical clock source, is %d (the address/command clock), %s",
                                     mem_type_name(design, select), CGA_ENUM_PHYSICAL_CLOCK_SOURCE,
                                     CDB_PHYSICAL_CLOCK_SOURCE_ADD_CMD, launch.c_str());
        return false;
    }
    const CDB_ATOM_NODE* chain = mem_source_node(select, DB_IPORT_PHASE_CLKIN);
    // One step back from the select: a leveling delay chain on its phase clock input. That chain
    // faults only when its source is the strobe's (DQS).
    if (chain == nullptr || !chain->is_leveling_delay_chain()) return true;
    if (mem_clock_source(chain) != CDB_PHYSICAL_CLOCK_SOURCE_DQS) return true;
    fault->atom_id = select->get_id();
    fault->field = "inputs";
    fault->message = stl_sprintf(
        "%s: input %d is driven by '%s', a leveling delay chain of the strobe's physical clock source (enum %d = %d; a "
        "chain left without one has 0), %s",
        mem_type_name(design, select), static_cast<int>(DB_IPORT_PHASE_CLKIN), chain->get_string_hpath(),
        CGA_ENUM_PHYSICAL_CLOCK_SOURCE, CDB_PHYSICAL_CLOCK_SOURCE_DQS, launch.c_str());
    return false;
}

// The pad an output DDIO drives through its output buffer; null when none.
const CDB_ATOM_NODE* mem_driven_pad(const CDB_ATOM_NODE* ddio) {
    // Only pads reached through one output buffer count; the first pad met in term and fanout
    // order is returned.
    for (const CDB_ATOM_OTERM* oterm : ddio->get_output_terms()) {
        for (const CDB_ATOM_ITERM* load = oterm != nullptr ? oterm->get_first_fanout() : nullptr; load != nullptr;
             load = load->get_next_fanout()) {
            const CDB_ATOM_NODE* obuf = load->get_my_node();
            if (obuf == nullptr || !obuf->is_io_obuf()) continue;
            for (const CDB_ATOM_OTERM* out : obuf->get_output_terms()) {
                for (const CDB_ATOM_ITERM* pad = out != nullptr ? out->get_first_fanout() : nullptr; pad != nullptr;
                     pad = pad->get_next_fanout()) {
                    if (pad->get_my_node() != nullptr && pad->get_my_node()->is_io_pad()) return pad->get_my_node();
                }
            }
        }
    }
    return nullptr;
}

// The DQS delay chain that clocks, directly or through delay chains, a DDIO capturing the
// pad's input: the pad is then one of that strobe's DQ pins. Null when none.
const CDB_ATOM_NODE* mem_capturing_strobe_chain(const CDB_ATOM_NODE* pad) {
    for (const CDB_ATOM_OTERM* oterm : pad->get_output_terms()) {
        for (const CDB_ATOM_ITERM* to_ibuf = oterm != nullptr ? oterm->get_first_fanout() : nullptr;
             to_ibuf != nullptr; to_ibuf = to_ibuf->get_next_fanout()) {
            const CDB_ATOM_NODE* ibuf = to_ibuf->get_my_node();
            if (ibuf == nullptr || !ibuf->is_io_ibuf()) continue;
            for (const CDB_ATOM_OTERM* in : ibuf->get_output_terms()) {
                for (const CDB_ATOM_ITERM* capture = in != nullptr ? in->get_first_fanout() : nullptr;
                     capture != nullptr; capture = capture->get_next_fanout()) {
                    const CDB_ATOM_NODE* ddio = capture->get_my_node();
                    // Only an input DDIO fed on its data port counts as capturing the pad's input.
                    if (ddio == nullptr || !ddio->is_ddio_in() || capture->get_port_type() != DB_IPORT_DATAIN) continue;
                    // The strobe's bus passes a few delay chains at most; a loop of them ends the walk.
                    const CDB_ATOM_NODE* clock = mem_source_node(ddio, DB_IPORT_CLK);
                    for (int hops = 0; clock != nullptr && hops < 8; ++hops) {
                        if (clock->is_dqs_delay_chain()) return clock;
                        // Any clock that is neither a DQS chain nor a delay chain ends this DDIO's
                        // walk, and the search moves on to the next load.
                        if (!clock->is_delay_chain()) break;
                        clock = mem_source_node(clock, DB_IPORT_DATAIN);
                    }
                }
            }
        }
    }
    return nullptr;
}

// A pin the strobe captures is a DQ pin, and its output leaves on the data's clock too. A
// select of the address/command source that launches it would take the pin's DQ group
// for its own address and command pins, which the group would then count as the strobe's
// DQ pins.
bool mem_check_add_cmd_select_loads(const DESIGN& design, const CDB_ATOM_NODE* select, DESIGN_NETLIST_FAULT* fault) {
    // Only selects of the address/command source are checked.
    if (mem_clock_source(select) != CDB_PHYSICAL_CLOCK_SOURCE_ADD_CMD) return true;
    for (const CDB_ATOM_OTERM* oterm : select->get_output_terms()) {
        // Only loads of the phase clock output count, and of those only output DDIOs fed on their
        // clock port.
        if (oterm == nullptr || oterm->get_port_type() != DB_OPORT_PHASE_CLKOUT) continue;
        for (const CDB_ATOM_ITERM* load = oterm->get_first_fanout(); load != nullptr; load = load->get_next_fanout()) {
            const CDB_ATOM_NODE* ddio = load->get_my_node();
            if (ddio == nullptr || !ddio->is_ddio_out() || load->get_port_type() != DB_IPORT_CLK) continue;
            const CDB_ATOM_NODE* pad = mem_driven_pad(ddio);
            const CDB_ATOM_NODE* chain = pad != nullptr ? mem_capturing_strobe_chain(pad) : nullptr;
            if (chain == nullptr) continue;
            // The strobe pad is named when the chain's DQS pad input comes from a buffer fed by a
            // pad; otherwise the chain itself is named.
            const CDB_ATOM_NODE* buffer = mem_source_node(chain, DB_IPORT_DQS_PAD_IN);
            const CDB_ATOM_NODE* strobe = buffer != nullptr ? mem_source_node(buffer, DB_IPORT_IBUF_IN) : nullptr;
            const std::string captured =
                strobe != nullptr && strobe->is_io_pad()
                    ? stl_sprintf("which the strobe '%s' captures", strobe->get_string_hpath())
                    : stl_sprintf("which the DQS delay chain '%s' captures", chain->get_string_hpath());
            // The fault lands on the DDIO's inputs, not on the select whose parameter is the
            // cause.
            fault->atom_id = ddio->get_id();
            fault->field = "inputs";
            fault->message = stl_sprintf(
                "%s: input %d is driven by '%s', a clock phase select of the address/command clock (enum %d = %d), but "
                "the DDIO drives the DQ pin '%s', %s: a DQ pin's output leaves on the data's clock (enum %d = %d), "
                "and a select of the address/command clock would take the DQ group of a pin it launches for its "
                "address and command pins",
                mem_type_name(design, ddio), static_cast<int>(DB_IPORT_CLK), select->get_string_hpath(),
                CGA_ENUM_PHYSICAL_CLOCK_SOURCE, CDB_PHYSICAL_CLOCK_SOURCE_ADD_CMD, pad->get_string_hpath(),
                captured.c_str(), CGA_ENUM_PHYSICAL_CLOCK_SOURCE, CDB_PHYSICAL_CLOCK_SOURCE_DQ);
            return false;
        }
    }
    return true;
}

}  // namespace

bool design_check_netlist_mem(const DESIGN& design, DESIGN_NETLIST_FAULT* fault) {
    const CDB_ATOM_NETLIST* netlist = design.get_netlist();
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        const CDB_ATOM_NODE* phy = *it;
        if (!phy->is_mem_phy()) continue;
        // Holds at most three chains. A fourth matching input is still compared against the three
        // stored, but it is not stored itself.
        const CDB_ATOM_NODE* chains[std::size(s_mem_phy_clock_inputs)] = {};
        size_t count = 0;
        for (const CDB_ATOM_ITERM* iterm : phy->get_input_terms()) {
            if (iterm == nullptr || !mem_phy_clock_input(iterm->get_port_type()) || iterm->get_source() == nullptr)
                continue;
            const CDB_ATOM_NODE* chain = iterm->get_source()->get_my_node();
            if (chain == nullptr || !chain->is_leveling_delay_chain()) continue;
            for (size_t i = 0; i < count; ++i) {
                // A chain feeding two clock inputs is skipped, as are pairs of different sources.
                // For example, chains A (source 0), B (2) and C (0) give a fault for C against A.
                if (chains[i] == chain || mem_clock_source(chains[i]) != mem_clock_source(chain)) continue;
                // The later of the two in atom order carries the fault.
                const CDB_ATOM_NODE* first = chains[i]->get_id() < chain->get_id() ? chains[i] : chain;
                const CDB_ATOM_NODE* second = first == chain ? chains[i] : chain;
                const char* type = mem_type_name(design, second);
                fault->atom_id = second->get_id();
                fault->field = stl_sprintf("parameters.enum.%d", CGA_ENUM_PHYSICAL_CLOCK_SOURCE);
                fault->message = stl_sprintf(
                    "%s enum %d, the physical clock source, is %d (a chain left without one has 0), as is that of '%s', and both "
                    "clock the hard PHY '%s': the chains that clock one PHY pass on clocks of their own, each with "
                    "its own physical clock source (the strobe's 0, the data's 2)",
                    type, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, mem_clock_source(second),
                    first->get_string_hpath(), phy->get_string_hpath());
                return false;
            }
            if (count < std::size(chains)) chains[count++] = chain;
        }
        // Runs only after no two chains clash. Each output DDIO loading the PHY's DQ output then
        // has its clock checked.
        for (const CDB_ATOM_OTERM* oterm : phy->get_output_terms()) {
            if (oterm == nullptr || oterm->get_port_type() != DB_OPORT_HPHY_DQ) continue;
            for (const CDB_ATOM_ITERM* load = oterm->get_first_fanout(); load != nullptr;
                 load = load->get_next_fanout()) {
                const CDB_ATOM_NODE* ddio = load->get_my_node();
                if (ddio == nullptr || !ddio->is_ddio_out()) continue;
                if (!mem_check_dq_launch(design, phy, ddio, fault)) return false;
            }
        }
    }
    // A hard PHY's DQ bits are told by the PHY's words above, which say more.
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        // A fault from these selects comes only after every PHY has passed.
        if ((*it)->is_clk_phase_select() && !mem_check_add_cmd_select_loads(design, *it, fault)) return false;
    }
    return true;
}
