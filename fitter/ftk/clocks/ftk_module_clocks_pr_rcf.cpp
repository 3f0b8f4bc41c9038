// The routing-constraint text of a partial-reconfiguration compile: the routing the
// periphery placer found for each global signal, written for the host's toolkit.
#include <cstdio>
#include <cstring>
#include <memory>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "host/cdb/wys_info.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_basic_info.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_element_desc.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_route_info.h"
#include "host/fio/fio_dump.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_pr_utility.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/gen/gen.h"
#include "host/gen/gen_profile_bins.h"
#include "host/ytk/ytk_pr_utility.h"

namespace {

// Goes between successive resource patterns of one list, so each pattern after the first starts on
// a new line indented by two tabs and the patterns read as alternatives joined by "||".
const char* const s_rcf_separator = " ||\n\t\t";

// The resource kinds the default ending of a clock buffer's block allows anywhere.
struct FTK_RCF_ENDING_KIND {
    // Resource kind, written into the text exactly as given.
    const char* kind;
    // Appended directly after the kind.
    const char* suffix;
};
// Used in this order when the source is a clock buffer and the new ending is off, each entry
// preceded by s_rcf_separator, so the block's list closes with "...
// ||\n\t\tLAB_INPUT:*;\n\tall_dests;\n}\n".
const FTK_RCF_ENDING_KIND s_default_ending_kinds[] = {
    {"BLK_CLK_BUF", ":*"},
    {"BLK_CLK_LIM", ":*"},
    {"LOCAL_INTERCONNECT", ":*"},
    {"BLOCK_INPUT_MUX_PASSTHROUGH", ":*"},
    {"GLOBAL_LOCAL_SEL", ":*"},
    {"ROWCLKSEL", ":*"},
    {"BLOCK_INPUT_MUX", ":*"},
    {"LEIMSEL", ":*"},
    {"DSP_INPUT", ":*"},
    {"M20K_INPUT", ":"},
    {"LAB_INPUT", ":*"},
};

// Closes the block of a source that is not a clock buffer: the leading semicolon ends the
// zero_or_more list, then come two comment lines inside the constraint text, the all_dests
// statement and the brace that the signal_name line opened.
const char* const s_pll_ending =
    ";\n\t#This signal should not have any PR fanout.  All fanout should be listed in the routing section.\n"
    "\t#This list of resources is only here for FPP reproduceability.\n\tall_dests;\n}\n";
// Ending for a clock buffer source when fitcc_pr_use_new_dest_ending is on: it lists the clock
// buffer kind and all_dest_nodes instead of the default kind list.
const char* const s_new_dest_ending = ";\n\tBLK_CLK_BUF:*;\n\tall_dest_nodes;\n}\n";
// Written after the default kind list; its semicolon ends the list statement and the brace closes
// the block.
const char* const s_default_ending_tail = ";\n\tall_dests;\n}\n";

// A design name spliced into the constraint text must not be able to end or add a
// statement there.
bool ftk_rcf_name_is_safe(const char* name) {
    // NULL counts as unsafe, so the caller drops the whole block instead of writing an empty name.
    if (name == NULL) return false;
    // These single characters end statements, open or close blocks and start comments in the text,
    // and "||" is tested as a pair; "a;b" is refused, but "a|b" passes because a lone bar is
    // allowed.
    static const char s_reserved[] = "\n;{}#";
    return std::strpbrk(name, s_reserved) == NULL && std::strstr(name, "||") == NULL;
}

// The one writer of design names into the text; false leaves the text unchanged.
bool ftk_rcf_append_name(std::string* text, const char* name) {
    if (!ftk_rcf_name_is_safe(name)) return false;
    text->append(name);
    return true;
}

// A missing device or die info gives NULL here, and that NULL then fails the FTK_IE_UNLESS check
// instead of being dereferenced; callers use the result unchecked.
const DYGR_DIE_INFO* ftk_rcf_current_die_info() {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DYGR_DIE_INFO* dygr_die_info =
        device != NULL && device->get_die_info() != NULL ? device->get_die_info()->get_dygr_die_info() : NULL;
    FTK_IE_UNLESS(dygr_die_info != 0);
    return dygr_die_info;
}

// Maps global ids to route elements, giving the element kind and the coordinates used in the
// constraint text.
const DYGR_ROUTE_INFO* ftk_rcf_current_route_info() {
    const DYGR_ROUTE_INFO* dygr_route_info = ftk_rcf_current_die_info()->get_route_info();
    FTK_IE_UNLESS(dygr_route_info != 0);
    return dygr_route_info;
}

}  // namespace

// Visits atoms in id order and appends one block per signal that used global routing. Returns
// false if any signal lost its block because a name was refused; the other blocks are still
// written and passed on.
bool FTK_MODULE_CLOCKS::create_pr_rcf_for_global_signals() {
    static const char* const s_title = "FTK_MODULE_CLOCKS::create_pr_rcf_for_global_signals";
    // Each return path below closes this bin under the same title.
    GEN_PROFILE_BINS::open("FTK", s_title, 0x7fffffff);
    const FITCC_PR_UTILITY* pr_util = FITCC_PR_UTILITY::get_instance(false);
    // Outside a partial-reconfiguration compile there is nothing to constrain, so this reports
    // success and builds no text.
    if (pr_util == NULL || !pr_util->is_pr_compile()) {
        GEN_PROFILE_BINS::close(s_title);
        return true;
    }
    FTK_PERIPHERY_PLACEMENT_UTIL* peri_util =
        FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created() ? FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton() : NULL;
    FTK_IE_UNLESS(peri_util != NULL);
    FTK_IE_UNLESS_TEXT(m_fpp_env != NULL, "env");
    peri_util->dump_fpp_netlists("fpp_dump_netlist_before_before_rcf_gen", "before_rcf_gen", m_fpp_env->get_device(),
                                 m_fpp_design, 0);
    // When false, the text is still built and can be dumped for debugging, but it is not handed to
    // the routing-constraint utility.
    const bool needs = get_needs_pr_routing_constraints();
    const DYGR_ROUTE_INFO* route_info = ftk_rcf_current_route_info();

    bool result = true;
    std::string text;
    const FITCC_DESIGN* design = FITCC_ENV::s_env->get_design();
    const int max_atom_id = design->get_max_atom_id();
    // Ids run from 0 to the maximum inclusive; ids without an atom give NULL and are skipped.
    for (int id = 0; id <= max_atom_id; ++id) {
        const CDB_ATOM_NODE* atom = design->get_atom(id);
        FPP_RR_NODE* source = NULL;
        CDB_ATOM_OTERM* oterm = NULL;
        // could_atom_use_global_resources also fills in the source node and the output term that
        // the walk and the block need.
        if (atom == NULL || !could_atom_use_global_resources(atom, &source, &oterm)) continue;
        // Fresh sets for each signal, so that nodes and visits recorded for one signal do not cut
        // short the walk of another.
        FTK_PR_USED_RR_NODES used;
        FTK_PR_GID_PATH path;
        FTK_PR_RCF_VISITED visited;
        // The source is passed both as the owner and as the start node; the walk only follows
        // nodes that is_source reports as belonging to it.
        collect_all_used_rr_nodes(route_info, oterm, source, source, &used, &path, &visited);
        // A signal whose routing touched no global wire gets no block.
        if (used.empty()) continue;
        std::string block;
        if (!generate_rcf_based_on_list_of_used_nodes(oterm, used, &block)) {
            ftk_msg_debug("CLOCKS: No routing constraints for signal %s: a name holds a character the constraint "
                          "text reserves",
                          oterm->get_string_hpath());
            result = false;
            continue;
        }
        text += block;
    }

    if (cfg_is_on("fitcc_pr_debug", false)) {
        const char* file_name =
            needs ? "ftk_pr_routing_constraints.echo" : "ftk_pr_post_fit_routing_constraints.echo";
        ftk_msg_debug("CLOCKS: Dumping pr routing constraints into %s", file_name);
        // A file that cannot be written is the writer's warning, not a fault of the fit.
        fio_write_dump_file(file_name, text, false);
    }
    // This is the only place the text leaves this method; it is handed on even when empty.
    if (needs) YTK_PR_UTILITY::get_instance(false)->set_routing_constraints_for_global_signals(text);
    GEN_PROFILE_BINS::close(s_title);
    return result;
}

// Depth-first walk over the source's routing nodes. Global wires go into used and stay on path
// while their fanout is walked. At a row-clock region node the walk stops and records, for that
// region, the wire dependencies along the current path. When the source is a clock buffer, the
// walk also stops at any non-wire node that has a global id, after checking that no global wire
// lies below it.
void FTK_MODULE_CLOCKS::collect_all_used_rr_nodes(const DYGR_ROUTE_INFO* route_info, const CDB_ATOM_OTERM* oterm,
                                                  FPP_RR_NODE* source, FPP_RR_NODE* node, FTK_PR_USED_RR_NODES* used,
                                                  FTK_PR_GID_PATH* path, FTK_PR_RCF_VISITED* visited) const {
    // Fanout that belongs to another source's routing is not followed.
    if (!node->is_source(source)) return;
    const DEV_GLOBAL_ID gid = get_gid_from_fpp_rr_node(node);
    bool global_wire = false;
    const DYGR_ROUTE_ELEMENT* dygr_route_elem = NULL;
    // A node without a global id has no route element, so it is never treated as a global wire.
    if (gid != DEV_ILLEGAL_GLOBAL_ID) {
        dygr_route_elem = route_info->get_route_element(gid);
        FTK_IE_UNLESS(dygr_route_elem != 0);
        global_wire = is_global_wire_element(dygr_route_elem->get_element_enum());
    }
    if (global_wire) {
        // Each global wire is entered at most once per signal, which also ends loops that run
        // through wires.
        if (!used->insert(node).second) return;
    } else {
        // The path at a node follows from its last wire, as each wire is entered once:
        // a node met again with the same last wire has nothing new downstream.
        const DEV_GLOBAL_ID last_wire = path->empty() ? DEV_ILLEGAL_GLOBAL_ID : path->back();
        if (!visited->m_collected.insert(std::make_pair(node->id(), last_wire)).second) return;
    }
    // At this point path holds the wires from the source down to this region, with the outermost
    // wire first.
    if (gid == DEV_ILLEGAL_GLOBAL_ID) {
        const FPP_LOCATION* location = node->location();
        if (location != NULL && location->has_type(ROWCLK_REGION)) {
            trace_back_and_record_node_region_depends_on_node(oterm, *path, location->bbox());
            // A region node is required to be a sink.
            FTK_IE_UNLESS_TEXT(node->fanout().size() == 0, "cur_node->fanout().size() == 0");
            return;
        }
    } else if (global_wire) {
        // Pushed before the fanout is walked and popped after it, so path always holds exactly the
        // wires on the current branch.
        path->push_back(gid);
    } else if (oterm->get_my_node()->is_clkbuf()) {
        assert_no_global_wire_downstream_of(route_info, source, node, visited);
        return;
    }
    const FTK_RR_NODE_VECTOR fanouts(node->fanout().begin(), node->fanout().end());
    for (FPP_RR_NODE* fanout : fanouts) collect_all_used_rr_nodes(route_info, oterm, source, fanout, used, path, visited);
    // Restores path before the caller moves on to its next sibling.
    if (global_wire) path->pop_back();
}

// Records, for each wire on the path, its dependency on the wire before it for the region bbox;
// the first wire is paired with DEV_ILLEGAL_GLOBAL_ID. For example, path [A, B] records (A,
// illegal) and then (B, A). An empty path records nothing.
void FTK_MODULE_CLOCKS::trace_back_and_record_node_region_depends_on_node(const CDB_ATOM_OTERM* oterm,
                                                                          const FTK_PR_GID_PATH& path,
                                                                          const FPP_BBOX& bbox) const {
    FITCC_PR_UTILITY* pr_util = FITCC_PR_UTILITY::get_instance(false);
    FTK_IE_UNLESS(pr_util != NULL);
    DEV_GLOBAL_ID previous = DEV_ILLEGAL_GLOBAL_ID;
    for (DEV_GLOBAL_ID gid : path) {
        pr_util->record_region_dependency(gid, previous, oterm, bbox);
        previous = gid;
    }
}

// Fails FTK_IE_UNLESS if any node of the source below node is a global wire. The walk stops at
// nodes without a global id, so nothing below such a node is checked.
void FTK_MODULE_CLOCKS::assert_no_global_wire_downstream_of(const DYGR_ROUTE_INFO* route_info, FPP_RR_NODE* source,
                                                            FPP_RR_NODE* node, FTK_PR_RCF_VISITED* visited) const {
    if (!node->is_source(source)) return;
    const DEV_GLOBAL_ID gid = get_gid_from_fpp_rr_node(node);
    if (gid == DEV_ILLEGAL_GLOBAL_ID) return;
    // Reconvergent or looping routing is checked once per node.
    if (!visited->m_checked.insert(node->id()).second) return;
    const DYGR_ROUTE_ELEMENT* dygr_route_elem = route_info->get_route_element(gid);
    FTK_IE_UNLESS(dygr_route_elem != 0);
    const DEV_ELEMENT_ENUM element_enum = dygr_route_elem->get_element_enum();
    FTK_IE_UNLESS(!is_global_wire_element(element_enum));
    const FTK_RR_NODE_VECTOR fanouts(node->fanout().begin(), node->fanout().end());
    for (FPP_RR_NODE* fanout : fanouts) assert_no_global_wire_downstream_of(route_info, source, fanout, visited);
}

// Builds one block: a header naming the signal, an optional dest statement for each constrained
// destination, the used nodes as zero_or_more alternatives, and an ending chosen by the kind of
// source. On false, text stays empty.
bool FTK_MODULE_CLOCKS::generate_rcf_based_on_list_of_used_nodes(const CDB_ATOM_OTERM* oterm,
                                                                 const FTK_PR_USED_RR_NODES& used,
                                                                 std::string* text) const {
    // Cleared first, so that a refused name leaves the caller with empty text rather than the
    // previous signal's block.
    text->clear();
    std::string block = "signal_name = ";
    if (!ftk_rcf_append_name(&block, oterm->get_string_hpath())) return false;
    block += " : hard auto_generated {\n";

    const bool disable_placement_aware_clk_alloc = cfg_is_on("fitcc_pr_disable_placement_aware_clk_alloc", false);
    const bool skip_constrain_static_dests = cfg_is_on("fitcc_pr_skip_constrain_static_dests", false);
    const bool constrain_static_dests = cfg_is_on("fitcc_pr_constrain_static_dests", false);
    // Destinations are written by default (all three options off); they are skipped only when the
    // skip option is on and both other options are off.
    if (constrain_static_dests || !skip_constrain_static_dests || disable_placement_aware_clk_alloc) {
        const FITCC_PR_UTILITY* pr_util = FITCC_PR_UTILITY::get_instance(false);
        FTK_IE_UNLESS(pr_util != NULL);
        const FITCC_BOUNDARY_PORT_MANAGER* boundary_ports = FITCC_ENV::s_env->get_boundary_port_manager();
        for (const CDB_ATOM_ITERM* iterm = oterm->get_first_fanout(); iterm != NULL; iterm = iterm->get_next_fanout()) {
            const CDB_ATOM_NODE* dest = iterm->get_my_node();
            // Destinations in a reconfigurable partition are never given a dest statement.
            if (boundary_ports != NULL && pr_util->is_partition_reconfigurable(boundary_ports->get_partition_id(dest)))
                continue;
            // Core destinations are constrained only when the utility asks for it; destinations
            // outside the core always are.
            if (ftk_clocks_atom_is_in_core(dest) && !pr_util->should_constrain_destination(iterm)) continue;
            const WYS_INPUT_PORT_MAP_VALUE port =
                WYS_INFO::get_input_port_map_value(dest->get_wysiwyg_type(), iterm->get_any_usage_as(), 1);
            FTK_IE_UNLESS_TEXT(port.name != NULL, "port_map_value.port_type_index != DB_MAX_INPUT_PORT_TYPE");
            block += "\tbranch_anywhere;\n\tzero_or_more,*;\n\tdest = ( ";
            if (!ftk_rcf_append_name(&block, dest->get_string_hpath())) return false;
            block += ", ";
            if (!ftk_rcf_append_name(&block, port.name)) return false;
            // A one-bit port is named bare; for a wider port the bit is appended, so literal index
            // 3 gives "[3] );".
            if (port.size == 1) {
                FTK_IE_UNLESS(iterm->get_literal_index() == 0);
                block += " );\n\n";
            } else {
                block += stl_sprintf("[%d] );\n\n", static_cast<int>(iterm->get_literal_index()));
            }
        }
    }

    // The used nodes follow in the iteration order of the used set.
    block += "\tbranch_anywhere;\n\tzero_or_more, ";
    bool first = true;
    for (FPP_RR_NODE* node : used) {
        // The separator goes only between entries, so the first pattern follows "zero_or_more, "
        // directly.
        if (!first) block += s_rcf_separator;
        first = false;
        std::string node_text;
        generate_rcf_string_for_node(get_gid_from_fpp_rr_node(node), &node_text);
        block += node_text;
    }

    const bool use_new_dest_ending = cfg_is_on("fitcc_pr_use_new_dest_ending", false);
    // Any source that is not a clock buffer gets s_pll_ending, whatever
    // fitcc_pr_use_new_dest_ending says.
    if (!oterm->get_my_node()->is_clkbuf()) {
        block += s_pll_ending;
    } else if (use_new_dest_ending) {
        block += s_new_dest_ending;
    } else {
        for (const FTK_RCF_ENDING_KIND& kind : s_default_ending_kinds) {
            block += s_rcf_separator;
            block += kind.kind;
            block += kind.suffix;
        }
        block += s_default_ending_tail;
    }
    // The built block reaches the caller only here, after every name has been accepted.
    text->swap(block);
    return true;
}

// Formats one route element as prefix:X<x>Y<y>S<z>I<index>; for example, prefix P at x 10, y 4, z
// 0, index 2 gives "P:X10Y4S0I2". The global id must be legal, and the element kind must have a
// location-prefix string.
void FTK_MODULE_CLOCKS::generate_rcf_string_for_node(DEV_GLOBAL_ID gid, std::string* text) const {
    text->clear();
    FTK_IE_UNLESS(gid != DEV_ILLEGAL_GLOBAL_ID);
    const DYGR_ROUTE_INFO* route_info = ftk_rcf_current_route_info();
    const DYGR_ROUTE_ELEMENT* dygr_route_elem = route_info->get_route_element(gid);
    FTK_IE_UNLESS(dygr_route_elem != 0);
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DEV_ELEMENT_DESC* element_desc =
        device->get_basic_info()->get_element_by_enum(dygr_route_elem->get_element_enum());
    FTK_IE_UNLESS_TEXT(element_desc != NULL && element_desc->is_valid_string_enum(DEV_ELEMENT_DESC_STRING_LOC_PREFIX),
                       "element_desc->is_valid_string_enum(DEV_ELEMENT_DESC_STRING_LOC_PREFIX)");
    *text = stl_sprintf("%s:X%dY%dS%dI%d", element_desc->get_string_data(DEV_ELEMENT_DESC_STRING_LOC_PREFIX).c_str(),
                        static_cast<int>(dygr_route_elem->get_x()), static_cast<int>(dygr_route_elem->get_y()),
                        dygr_route_elem->get_z(), dygr_route_elem->get_index());
}
