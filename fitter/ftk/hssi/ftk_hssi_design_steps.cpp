/*
 * Provides free-standing steps for the transceiver fitting flow, each taking the design, module
 * and symbols it needs as arguments instead of holding state. One group checks the netlist and
 * clustering: atoms without device blocks, reference-clock dividers fed through clock buffers,
 * unclustered cells, block capacity and illegal PLL reference-clock sources. These post messages
 * and return false. A second group adjusts pads: it promotes default I/O standards and moves GPIO
 * requirements between transceiver and other pads. The rest works on the cell graph. It finds
 * linked or enclosing cells and builds cluster connection lists. It creates PLL channel clusters,
 * which need the transmit channel clusters to exist already. It then adds feedback cells and
 * copies PLD clock links from bonded channels. Finally it pairs AUX clock copies for placement.
 */
#include "fitter/ftk/hssi/ftk_hssi_design_steps.h"

#include <algorithm>

#include "fitter/ftk/io/ftk_change_io_std_util.h"
#include "fitter/ftk/io/ftk_module_io.h"
#include "fitter/ftk/hssi/ftk_module_hssi_msgs.h"
#include "fitter/ftk/fpp/ftk_module_yic.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_param_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_atom_io.h"
#include "host/fiomgr/fiomgr_io_manager.h"
#include "host/gen/gen.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/wys_info.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dmgr_utility.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/msg/msg.h"

namespace {

// Only the first pad_owning_count entries of pad_owning_types are consulted. A cell counts as
// owned when any of those types is one of its ancestors.
bool ftk_hssi_has_pad_owning_ancestor(const FTK_HSSI_PAD_CONTEXT& c, const FPP_CELL* cell) {
    for (size_t i = 0; i < c.pad_owning_count; ++i)
        if (cell->ancestor(c.pad_owning_types[i]) != nullptr) return true;
    return false;
}

// The pair's settings are copied from the positive pin to the negative one once the
// standards are promoted, so a negative pin ends with its positive pin's standard: when
// the user chose that one, it is the standard to give and to name, not HCSL.
DEV_IO_STANDARD_ENUM ftk_hssi_default_io_std(const CDB_ATOM_NODE* atom) {
    // A positive pin, or any pin when complement pin creation is off, always gets HCSL.
    if (!CUT_ATOM_IO::is_hssi_neg(atom) || !cfg_is_on("enable_complement_pin_creation", true))
        return DEV_IO_STANDARD_HCSL;
    FITCC_ENV* env = FITCC_ENV::get_env();
    const CUT_ATOM_IO* cut_io = env != nullptr ? env->get_cut_atom_io() : nullptr;
    const CDB_ATOM_NODE* positive = cut_io != nullptr ? cut_io->get_complement_io(atom) : nullptr;
    const FIOMGR_IO_MANAGER* io_manager = FIOMGR_IO_MANAGER::get_manager();
    // If any link in the lookup is missing, HCSL is used. That covers no environment, no I/O
    // utility, no complement pin, no I/O manager, or a positive pin without a user-assigned
    // standard.
    if (positive == nullptr || io_manager == nullptr || !io_manager->is_io_standard_asgn_specified(positive))
        return DEV_IO_STANDARD_HCSL;
    return CUT_ATOM_IO::get_atom_io_std_using_cga(positive);
}

}  // namespace

// The family picks the predicate for hardcoded transceiver elements; families other than the three
// listed pass without any check. Each atom id up to the maximum, inclusive, is scanned. A
// transceiver element with zero blocks of its kind on the die posts one error and turns the result
// false.
bool ftk_hssi_check_atoms_have_blocks(FITCC_ENV* env, DEV_FAMILY_ENUM family) {
    FTK_IE_UNLESS(env != NULL);
    bool (*is_transceiver_element)(DEV_ELEMENT_ENUM) = nullptr;
    if (family == DEV_FAMILY_TORVIK) is_transceiver_element = &FTK_MODULE_HSSI::is_hardcoded_hssi_type;
    if (family == DEV_FAMILY_DRALEN || family == DEV_FAMILY_MIRTEL)
        is_transceiver_element = &FTK_MODULE_HSSI_DR::is_hardcoded_hssi_type;
    if (is_transceiver_element == nullptr) return true;
    FITCC_DESIGN* design = env->get_design();
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    FTK_IE_UNLESS(design != NULL);
    FTK_IE_UNLESS(device != NULL);
    const DYGR_PLACE_INFO* place_info = device->get_die_info()->get_dygr_die_info()->get_place_info();
    std::vector<char> reported(DEV_ELEMENT_MAX, 0);
    bool result = true;
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        CDB_ATOM_NODE* atom = design->get_cdb_atom_node(id);
        if (atom == nullptr) continue;
        const DEV_ELEMENT_ENUM element = atom->get_dev_element_enum();
        // The bound check keeps the reported array in range. Once an element is flagged as
        // reported, later atoms of the same element are skipped, so ten atoms of a missing kind
        // post a single error.
        if (static_cast<unsigned>(element) >= DEV_ELEMENT_MAX || reported[element] ||
            !is_transceiver_element(element) || place_info->get_num_element(element) > 0)
            continue;
        reported[element] = 1;
        result = false;
        const char* atom_type = WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type(), family);
        MSG_E* error = MSG_FTK_MODULE_HSSI::E::NO_BLOCK_OF_ATOM_TYPE(
            atom->get_string_hpath(), atom_type != nullptr ? atom_type : "", device->get_name().c_str(),
            dstr_get_debug_string(element).c_str());
        error->add_atom_location(atom->get_id(), atom->get_string_hpath());
        error->post();
    }
    return result;
}

bool ftk_hssi_check_refclk_dividers_clustered(FPP_DESIGN* design, FPP_SYMBOL divider_type, FPP_SYMBOL refclk_cluster) {
    FTK_IE_UNLESS(design != NULL);
    // Without a clock module no clock buffer stands between a pin and its divider.
    FTK_PERIPHERY_PLACEMENT_UTIL* peri_util =
        FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created() ? FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton() : nullptr;
    // Only a clock module that is an FTK_MODULE can list its non-atom cells, so any other kind
    // passes the check the same way as having no clock module.
    FTK_MODULE* clocks_module =
        peri_util != nullptr ? dynamic_cast<FTK_MODULE*>(peri_util->get_clocks_module()) : nullptr;
    if (clocks_module == nullptr) return true;
    FTK_NON_ATOM_CELL_MAP clock_buffers;
    clocks_module->get_non_atom_cells(&clock_buffers);
    FTK_ATOM_ITERM_TO_NON_ATOM_OTERM_MAP buffered_iterms;
    ftk_build_atom_iterm_to_non_atom_oterm_map(clock_buffers, &buffered_iterms);
    bool result = true;
    for (FPP_CELL* cell : design->get_cells(divider_type)) {
        FTK_IE_UNLESS(cell != NULL);
        // Dividers already inside a reference-clock cluster are fine.
        if (cell->ancestor(refclk_cluster) != nullptr) continue;
        CDB_ATOM_NODE* divider = FTK_MODULE::get_atom_from_fpp_cell(cell);
        FTK_IE_UNLESS(divider != NULL);
        CDB_ATOM_ITERM* refclk = divider->get_input_term_by_type(DB_IPORT_REFCLKIN, 0);
        // Any other cause is ours, and the clustering reports it.
        if (refclk == nullptr || buffered_iterms.find(refclk) == buffered_iterms.end()) continue;
        // A buffered input without a driving pin posts nothing, because the error message has to
        // name the pin.
        const CDB_ATOM_OTERM* source = cdb_is_connected(refclk) ? refclk->get_source() : nullptr;
        const CDB_ATOM_NODE* pin = source != nullptr ? source->get_my_node() : nullptr;
        if (pin == nullptr) continue;
        MSG_E* error =
            MSG_FTK_MODULE_HSSI::E::REFCLK_DIVIDER_NOT_FED_BY_PIN(divider->get_string_hpath(), pin->get_string_hpath());
        error->add_atom_location(divider->get_id(), divider->get_string_hpath());
        error->add_atom_location(pin->get_id(), pin->get_string_hpath());
        error->post();
        result = false;
    }
    return result;
}

// Only cells whose type is among the first pad_owning_count pad-owning types are visited, and each
// of their I/O pad descendants is offered its default standard. Without the change utility the
// step only logs. It always returns true.
bool ftk_hssi_auto_promote_io_std(const FTK_HSSI_PAD_CONTEXT& c) {
    ftk_msg_debug("%s auto_promote_io_std", c.prefix->c_str());
    FTK_IE_UNLESS_TEXT(c.design != NULL, "m_fpp_design != NULL");
    FTK_CHANGE_IO_STD_UTIL* change_util = FTK_CHANGE_IO_STD_UTIL::get_util();
    if (change_util != nullptr) {
        for (FPP_CELL* cell : c.design->get_cells(FPP_NULL)) {
            FTK_IE_UNLESS(cell != NULL);
            const auto owning_end = c.pad_owning_types.begin() + static_cast<std::ptrdiff_t>(c.pad_owning_count);
            if (std::find(c.pad_owning_types.begin(), owning_end, cell->type()) == owning_end) continue;
            for (FPP_CELL* io_pad_cell : cell->descendants(c.io_pad)) {
                FTK_IE_UNLESS(io_pad_cell != NULL);
                CDB_ATOM_NODE* atom = FTK_MODULE::get_atom_from_fpp_cell(io_pad_cell);
                FTK_IE_UNLESS_TEXT(atom != nullptr, "IO_PAD Cell with no IO_PAD atom");
                // The utility skips a pin whose standard the user chose and reports the rest.
                change_util->change_default_io_std(atom, ftk_hssi_default_io_std(atom));
            }
        }
    }
    ftk_msg_debug("%s auto_promote_io_std .. DONE", c.prefix->c_str());
    return true;
}

bool ftk_hssi_remove_gpio_requirement_from_hssi_pads(const FTK_HSSI_PAD_CONTEXT& c) {
    ftk_msg_debug("%s remove_gpio_requirement_from_hssi_pads", c.prefix->c_str());
    FTK_IE_UNLESS_TEXT(c.design != NULL, "m_fpp_design != NULL");
    for (FPP_CELL* cell : c.design->get_cells(FPP_NULL)) {
        FTK_IE_UNLESS(cell != NULL);
        // Only I/O clusters that carry a GPIO requirement are touched. They must also lie under a
        // pad-owning cell or fit a reference-clock strip location.
        if (cell->type() != c.io_cluster || !cell->has_requirement(c.gpio)) continue;
        if (!ftk_hssi_has_pad_owning_ancestor(c, cell) &&
            !ftk_module_io_is_io_placeable_in_hssi_strip_refclk_location(cell))
            continue;
        // A JTAG or programming pin elsewhere is legal; the I/O module never gives GPIO
        // beside either role.
        FTK_IE_UNLESS_TEXT(!cell->has_requirement(c.programming_pad), "!cell->has_requirement(PROGRAMMING_PAD)");
        FTK_IE_UNLESS_TEXT(!cell->has_requirement(c.jtag_pad), "!cell->has_requirement(JTAG_PAD )");
        // The GPIO requirement is removed without replacement; the complementary step adds the
        // transceiver GPIO requirement only to pads outside the owners.
        cell->remove_requirement(c.gpio, FPP_NULL);
    }
    ftk_msg_debug("%s remove_gpio_requirement_from_hssi_pads .. DONE", c.prefix->c_str());
    return true;
}

// Pads under a pad owner belong to the transceiver side and are left alone. For every other pad,
// its I/O cluster receives the transceiver GPIO requirement unless the cluster fits a
// reference-clock strip location. The step always returns true.
bool ftk_hssi_add_gpio_requirement_to_non_hssi_pads(const FTK_HSSI_PAD_CONTEXT& c) {
    ftk_msg_debug("%s add_gpio_requirement_to_non_hssi_pads", c.prefix->c_str());
    FTK_IE_UNLESS_TEXT(c.design != NULL, "m_fpp_design != NULL");
    for (FPP_CELL* cell : c.design->get_cells(FPP_NULL)) {
        FTK_IE_UNLESS(cell != NULL);
        if (cell->type() != c.io_pad || ftk_hssi_has_pad_owning_ancestor(c, cell)) continue;
        FPP_CELL* io_cluster = cell->parent();
        FTK_IE_UNLESS(io_cluster != NULL);
        if (ftk_module_io_is_io_placeable_in_hssi_strip_refclk_location(io_cluster)) continue;
        // A cluster of two pads is met twice.
        if (io_cluster->has_requirement(c.gpio_hssi) || io_cluster->has_requirement(c.programming_pad) ||
            io_cluster->has_requirement(c.jtag_pad))
            continue;
        io_cluster->add_requirement(FPP_REQUIREMENT(c.gpio_hssi, FPP_NULL, 1, 0));
    }
    ftk_msg_debug("%s add_gpio_requirement_to_non_hssi_pads .. DONE", c.prefix->c_str());
    return true;
}

// Matches are appended without clearing the output. A link whose source is some other cell is
// skipped, as is a link with the wrong ports or a destination of the wrong type. Two links into
// one cell add that cell twice.
void ftk_hssi_find_dst_cells(FPP_CELL* src_cell, FPP_SYMBOL src_port_type, FPP_SYMBOL dst_cell_type,
                             FPP_SYMBOL dst_port_type, FTK_HSSI_CELLS& dst_cells) {
    FTK_IE_UNLESS(src_cell != NULL);
    FTK_IE_UNLESS(src_port_type != FPP_NULL);
    FTK_IE_UNLESS(dst_cell_type != FPP_NULL && dst_port_type != FPP_NULL);
    for (const FPP_LINK& link : src_cell->links(src_port_type)) {
        if (link.src() == src_cell && link.src_port() == src_port_type && link.dst_port() == dst_port_type &&
            link.dst() != nullptr && link.dst()->type() == dst_cell_type)
            dst_cells.push_back(link.dst());
    }
}

// Mirrors ftk_hssi_find_dst_cells with source and destination swapped. It also appends without
// clearing.
void ftk_hssi_find_src_cells(FPP_CELL* dst_cell, FPP_SYMBOL dst_port_type, FPP_SYMBOL src_cell_type,
                             FPP_SYMBOL src_port_type, FTK_HSSI_CELLS& src_cells) {
    FTK_IE_UNLESS(dst_cell != NULL);
    FTK_IE_UNLESS(dst_port_type != FPP_NULL);
    FTK_IE_UNLESS(src_cell_type != FPP_NULL && src_port_type != FPP_NULL);
    for (const FPP_LINK& link : dst_cell->links(dst_port_type)) {
        if (link.dst() == dst_cell && link.dst_port() == dst_port_type && link.src_port() == src_port_type &&
            link.src() != nullptr && link.src()->type() == src_cell_type)
            src_cells.push_back(link.src());
    }
}

// The output must not be the input list, because it grows while the input is read. Cells without
// an ancestor of cluster_type are dropped. Members of one cluster each add that cluster, so it can
// appear several times.
void ftk_hssi_find_cluster_cells(FTK_HSSI_CELLS* cluster_cell_list, const FTK_HSSI_CELLS& cell_list,
                                 FPP_SYMBOL cluster_type) {
    FTK_IE_UNLESS(cluster_cell_list != NULL && cluster_cell_list != &cell_list);
    for (FPP_CELL* cell : cell_list) {
        if (FPP_CELL* cluster_cell = cell->ancestor(cluster_type)) cluster_cell_list->push_back(cluster_cell);
    }
}

// Anything other than exactly one descendant of the type is an internal error.
FPP_CELL* ftk_hssi_get_single_descendant_cell(FPP_CELL* cell, FPP_SYMBOL type) {
    const FTK_HSSI_CELLS cells = cell->descendants(type);
    FTK_IE_UNLESS(cells.size() == 1);
    return cells.front();
}

// A parent that already has the merge requirement keeps it. Otherwise it takes the requirement of
// its first child_type descendant, and only that first child is consulted.
void ftk_hssi_copy_merging_requirement_from_child(FPP_DESIGN* design, FPP_SYMBOL merge_group, FPP_SYMBOL parent_type,
                                                  FPP_SYMBOL child_type) {
    for (FPP_CELL* parent : design->get_cells(parent_type)) {
        if (parent->has_requirement(merge_group)) continue;
        const FTK_HSSI_CELLS children = parent->descendants(child_type);
        if (children.empty() || !children.front()->has_requirement(merge_group)) continue;
        parent->add_requirement(children.front()->requirement(merge_group));
    }
}

// Each destination gets one connection from src_type and src_port, with s_any_index on both ends.
// A PLL reference-clock select input that takes part in rotation becomes one connection per entry
// of FTK_HSSI_PLL_REFCLK_SELECT_INPUT_ROTATION_INFO instead.
void ftk_hssi_add_to_cluster_info(const FTK_MODULE& m, FTK_CLUSTER_INFO* cluster_info, FPP_SYMBOL src_type,
                                  DB_OUTPUT_PORT_TYPE src_port,
                                  std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> dest_ports, bool create_link) {
    FTK_IE_UNLESS(cluster_info != NULL);
    constexpr unsigned short s_any_index = 0xFFFF;
    for (const FTK_HSSI_ELEMENT_INPUT_PORT_INFO& dest : dest_ports) {
        const FPP_SYMBOL dest_type = m.dev_element_enum_to_symbol(dest.element);
        if (ftk_hssi_is_pll_refclk_select_rotated_input(dest)) {
            for (const FTK_HSSI_INPUT_PORT_INDEX& rotated : FTK_HSSI_PLL_REFCLK_SELECT_INPUT_ROTATION_INFO)
                cluster_info->connections.emplace_back(src_type, src_port, s_any_index, dest_type, rotated.port,
                                                       s_any_index, create_link, false);
        } else {
            cluster_info->connections.emplace_back(src_type, src_port, s_any_index, dest_type, dest.port, s_any_index,
                                                   create_link, false);
        }
    }
}

void ftk_hssi_add_to_cluster_info(const FTK_MODULE& m, FTK_CLUSTER_INFO* cluster_info,
                                  std::span<const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO> src_ports,
                                  std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> dest_ports, bool create_link,
                                  FTK_HSSI_ROTATION_FINDER find_rotation) {
    for (const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& src : src_ports) {
        // A source port that find_rotation places in a group stands for every member of that
        // group. For example, a group of 3 against 2 plain destinations adds 6 connections; an
        // ungrouped source adds 2.
        const FTK_HSSI_OUTPUT_ROTATION_INFO* group = find_rotation(src);
        if (group == nullptr) {
            ftk_hssi_add_to_cluster_info(m, cluster_info, m.dev_element_enum_to_symbol(src.element), src.port,
                                         dest_ports, create_link);
            continue;
        }
        for (unsigned i = 0; i < group->count; ++i)
            ftk_hssi_add_to_cluster_info(m, cluster_info, m.dev_element_enum_to_symbol(group->entries[i].element),
                                         group->entries[i].port, dest_ports, create_link);
    }
}

// Cells of the block type are counted over the whole design. A design without any passes.
// Otherwise the design passes while the device has at least as many locations: 5 cells against 4
// locations posts the capacity error.
bool ftk_hssi_check_block_capacity(FPP_MODULE& m, FPP_DESIGN* design, FPP_DEVICE* device, FPP_SYMBOL blk_type,
                                   FITCC_MSGR& msgr) {
    int num_cells = 0;
    for (const FPP_CELL* cell : design->get_cells(FPP_NULL)) {
        FTK_IE_UNLESS(cell != NULL);
        num_cells += cell->type() == blk_type;
    }
    if (num_cells == 0) return true;
    const int num_locations = static_cast<int>(device->locations(blk_type).size());
    if (num_locations >= num_cells) return true;

    // A type without a user text goes by its symbol, as a cell without one does.
    std::string blk_type_name;
    if (!m.user_type_description(blk_type, blk_type_name)) blk_type_name = blk_type.name();
    ftk_msg_debug("Design requires %d %s but the device only has %d locations", num_cells, blk_type_name.c_str(),
                  num_locations);
    msgr.add_msg(MSG_FTK_MODULE_HSSI::E::BLOCK_CAPACITY_EXCEEDED(num_cells, blk_type_name.c_str(), num_locations));
    return false;
}

// Two checks run on every cell. An HSSI type that is not exempt must have an ancestor of some
// cluster type. A pad-owning type with no I/O pad must sit under a pad holder; if it does not, its
// children are logged. The scan finishes before the internal error, so every offending cell is
// logged first.
bool ftk_hssi_check_for_unclustered_cells(const FTK_HSSI_CLUSTER_CHECK& c,
                                          const std::function<bool(const FPP_SYMBOL&)>& is_hssi_type) {
    FTK_IE_UNLESS_TEXT(c.design != NULL, "m_fpp_design != NULL");
    const auto listed = [](std::span<const FPP_SYMBOL> types, FPP_SYMBOL type) {
        return std::find(types.begin(), types.end(), type) != types.end();
    };
    bool result = true;
    for (FPP_CELL* cell : c.design->get_cells(FPP_NULL)) {
        FTK_IE_UNLESS(cell != NULL);
        const FPP_SYMBOL type = cell->type();
        if (is_hssi_type(type) && !listed(c.exempt_types, type)) {
            const bool clustered = std::any_of(c.cluster_types.begin(), c.cluster_types.end(),
                                               [&](FPP_SYMBOL cluster) { return cell->ancestor(cluster) != NULL; });
            if (!clustered) {
                ftk_msg_debug("%s %s cell %s (ID %d) is not clustered", c.prefix->c_str(), type.cname(),
                              cell->cname(), cell->id());
                result = false;
            }
        }
        if (!listed(c.pad_owning_types, type) || !cell->descendants(c.io_pad).empty()) continue;
        if (std::any_of(c.pad_holder_types.begin(), c.pad_holder_types.end(),
                        [&](FPP_SYMBOL holder) { return cell->ancestor(holder) != NULL; }))
            continue;
        ftk_msg_debug("%s %s cell %s (ID %d) has no HSSI IOs !!", c.prefix->c_str(), type.cname(), cell->cname(),
                      cell->id());
        c.indent_up();
        for (FPP_CELL* child_cell : cell->children()) {
            FTK_IE_UNLESS(child_cell != NULL);
            ftk_msg_debug("%s %s cell %s (ID %d)", c.prefix->c_str(), child_cell->type().cname(),
                          child_cell->cname(), child_cell->id());
        }
        c.indent_dn();
        result = false;
    }
    if (!result) FTK_IE("Unclustered or incorrectly clustered HSSI cells in design");
    return result;
}

// Port index 0 of each listed port is checked on every cell of the type that has an atom. A driver
// that is not a dedicated clock source turns the result false for that port. Without a messenger
// only the result changes, and nothing is posted.
bool ftk_hssi_check_cdr_lc_pll_pld_clk_input(FTK_MODULE& m, FPP_DESIGN* design, FITCC_MSGR* msgr, FPP_SYMBOL type,
                                             FPP_SYMBOL cdr_mux_type, FPP_SYMBOL cdr_pll_type,
                                             std::span<const DB_INPUT_PORT_TYPE> ports) {
    bool result = true;
    for (FPP_CELL* cell : design->get_cells(FPP_NULL)) {
        FTK_IE_UNLESS(cell != NULL);
        if (cell->type() != type) continue;
        CDB_ATOM_NODE* atom = FTK_MODULE::get_atom_from_fpp_cell(cell);
        if (atom == NULL) continue;
        for (const DB_INPUT_PORT_TYPE port : ports) {
            const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, 0);
            if (iterm == NULL || iterm->get_source() == NULL) continue;
            const CDB_ATOM_OTERM* source = iterm->get_source();
            if (ftk_hssi_is_cdr_lc_pll_dedicated_clock_source(source)) continue;
            result = false;
            if (msgr == NULL) continue;
            // The user knows the CDR PLL, not the multiplexer in front of it.
            FPP_CELL* pll_cell = cell;
            if (cell->type() == cdr_mux_type) {
                FPP_CELL* parent_cell = cell->parent();
                FTK_IE_UNLESS(parent_cell != NULL);
                // The reported cell is the first CDR PLL under the multiplexer's parent; it is an
                // internal error for the parent to have none.
                const std::vector<FPP_CELL*> cdr_pll_cells = parent_cell->descendants(cdr_pll_type);
                FTK_IE_UNLESS(!(cdr_pll_cells.empty()));
                pll_cell = cdr_pll_cells.front();
            }
            msgr->add_msg(MSG_FTK_MODULE_HSSI::E::PLL_REFCLK_ILLEGAL_SOURCE(source->get_string_hpath(),
                                                                            m.user_cell_description(pll_cell).c_str()),
                          source->get_my_node(), atom);
        }
    }
    return result;
}

// Only two drivers count as dedicated: a reference-clock divider used through REFCLKOUT, or a PLL
// output counter used through DIVCLK. A null term counts as not dedicated.
bool ftk_hssi_is_cdr_lc_pll_dedicated_clock_source(const CDB_ATOM_OTERM* oterm) {
    if (oterm == nullptr) return false;
    switch (oterm->get_my_node()->get_dev_element_enum()) {
        case DEV_ELEMENT_HSSI_REFCLK_DIVIDER:
            return oterm->is_used_as(DB_OPORT_REFCLKOUT);
        case DEV_ELEMENT_PLL_OUTPUT_COUNTER:
            return oterm->is_used_as(DB_OPORT_DIVCLK);
        default:
            return false;
    }
}

namespace {

// Only the first padless_owner_count entries are consulted, in the same way as for pad-owning
// types.
bool ftk_hssi_has_padless_owner(const FTK_HSSI_PAD_OWNERS& owners, const FPP_CELL* cell) {
    for (size_t i = 0; i < owners.padless_owner_count; ++i)
        if (cell->ancestor(owners.padless_owner_types[i]) != nullptr) return true;
    return false;
}

}  // namespace

// The channel cell must be one of the first owning_count owning types. A channel without pads must
// sit under a padless owner and yields null. Otherwise the first pad without the NEGATIVE_PAD
// requirement is returned, or null when every pad is negative.
FPP_CELL* ftk_hssi_get_positive_io_pad_cell(const FTK_HSSI_PAD_OWNERS& owners, FPP_CELL* channel_cell) {
    const auto owning_end = owners.owning_types.begin() + static_cast<std::ptrdiff_t>(owners.owning_count);
    FTK_IE_UNLESS_TEXT(std::find(owners.owning_types.begin(), owning_end, channel_cell->type()) != owning_end,
                       owners.owning_condition);
    const FTK_HSSI_CELLS pads = channel_cell->descendants(owners.io_pad);
    if (pads.empty()) {
        FTK_IE_UNLESS_TEXT(ftk_hssi_has_padless_owner(owners, channel_cell),
                           owners.padless_condition);
        return nullptr;
    }
    // The symbol is looked up and created when absent, so the requirement check below always has a
    // symbol to test.
    FPP_SYMBOL negative_pad = FPP_SYMBOL::lookup("NEGATIVE_PAD");
    if (negative_pad == FPP_NULL) negative_pad = FPP_SYMBOL::create("NEGATIVE_PAD", 0);
    for (FPP_CELL* io_pad_cell : pads) {
        FTK_IE_UNLESS(io_pad_cell != NULL);
        if (!io_pad_cell->has_requirement(negative_pad)) return io_pad_cell;
    }
    return nullptr;
}

// The message names the positive pad's location or, when there is none, the channel cell's own
// location. A null positive pad is accepted only under a padless owner. An unplaced cell adds
// nothing to the message.
void ftk_hssi_add_io_cell_pad_location_for_cluster_to_msg(const FTK_HSSI_PAD_OWNERS& owners, MSG_POST* msg,
                                                          FPP_CELL* channel_cell) {
    FTK_IE_UNLESS(channel_cell != NULL);
    FPP_CELL* reported = ftk_hssi_get_positive_io_pad_cell(owners, channel_cell);
    if (reported == nullptr) {
        FTK_IE_UNLESS_TEXT(ftk_hssi_has_padless_owner(owners, channel_cell),
                           owners.padless_condition);
        reported = channel_cell;
    }
    const FPP_LOCATION* location = reported->location();
    if (location == nullptr) return;
    msg->add_sub_message(MSG_FTK_MODULE_HSSI::I::CELL_LOCATION(reported->cname(), location->cname()));
}

// A channel without a PCS of the type counts as not bonded. More than one is an internal error.
// Otherwise the answer comes from the table-driven parameter utility.
bool ftk_hssi_check_if_channel_cell_is_bonded(FPP_CELL* channel_cell, FPP_SYMBOL pcs_type,
                                              const FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL* param_util) {
    FTK_IE_UNLESS(param_util != NULL);
    const std::vector<FPP_CELL*> pcs_cell_list = channel_cell->descendants(pcs_type);
    if (pcs_cell_list.empty()) return false;
    FTK_IE_UNLESS(pcs_cell_list.size() == 1);
    CDB_ATOM_NODE* pcs_atom = FTK_MODULE::get_atom_from_fpp_cell(pcs_cell_list.front());
    FTK_IE_UNLESS(pcs_atom != NULL);
    return param_util->is_bonded(pcs_atom);
}

// Every link into each listed PLD interface input of the channel is copied onto the PLL channel
// cluster with the same source and destination port and no symbols. The originals stay in place. A
// destination element missing from the channel is skipped, and two of one element is an internal
// error.
void ftk_hssi_copy_pld_clk_links_to_pll_channel_cluster_cell(
    const FTK_MODULE& m, FPP_CELL* pll_channel_cluster_cell, const FPP_CELL* hssi_channel_cluster_cell,
    std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> destinations) {
    FTK_IE_UNLESS(pll_channel_cluster_cell != NULL && hssi_channel_cluster_cell != NULL);
    std::vector<FPP_LINK> links;
    for (const FTK_HSSI_ELEMENT_INPUT_PORT_INFO& input : destinations) {
        const FPP_SYMBOL element_type = m.dev_element_enum_to_symbol(input.element);
        const std::vector<FPP_CELL*> pld_interface_cell_list = hssi_channel_cluster_cell->descendants(element_type);
        if (pld_interface_cell_list.empty()) continue;
        FTK_IE_UNLESS(pld_interface_cell_list.size() == 1);
        const FPP_SYMBOL port = m.iport_enum_to_symbol(element_type, input.port, input.index).second;
        for (const FPP_LINK& link : pld_interface_cell_list.front()->links(port)) links.push_back(link);
    }
    for (const FPP_LINK& link : links)
        FPP_LINK::create(link.src(), link.src_port(), pll_channel_cluster_cell, link.dst_port(), {});
}

std::vector<FPP_CELL*> ftk_hssi_cells_by_name(FPP_DESIGN* design) {
    std::vector<FPP_CELL*> cells = design->get_cells(FPP_NULL);
    // Null cells sort after all named ones. The stable sort keeps cells with equal names in the
    // design's order.
    std::stable_sort(cells.begin(), cells.end(), [](const FPP_CELL* a, const FPP_CELL* b) {
        return a != nullptr && (b == nullptr || a->name() < b->name());
    });
    return cells;
}

// Finds the first link into the PLL from feedback_out at feedback_in; when none exists, nothing is
// created and the result is false. A new cell of the source's type, named after the cluster with
// ~FEEDBACK, gets the source's merge requirement, joins the cluster and is hidden from the YIC
// module when one is given.
bool ftk_hssi_create_pll_channel_feedback_cell(FTK_MODULE& m, FTK_MODULE_YIC* yic, FPP_CELL* pll_channel_cluster_cell,
                                               FPP_CELL* pll_cell, FPP_SYMBOL feedback_out, FPP_SYMBOL feedback_in,
                                               FPP_SYMBOL merge_group) {
    FPP_LINK* feedback = nullptr;
    for (FPP_LINK* link : pll_cell->links()) {
        if (link->dst() == pll_cell && link->dst_port() == feedback_in && link->src_port() == feedback_out &&
            link->src() != nullptr) {
            feedback = link;
            break;
        }
    }
    if (feedback == nullptr) return false;
    FPP_CELL* source = feedback->src();
    FPP_CELL* feedback_cell =
        m.create_cell(source->type(), stl_sprintf("%s~FEEDBACK", pll_channel_cluster_cell->cname()));
    if (source->has_requirement(merge_group)) feedback_cell->add_requirement(source->requirement(merge_group));
    pll_channel_cluster_cell->add_child(feedback_cell);
    if (yic != nullptr) yic->ignore_cell(feedback_cell);
    // Only the first moves: a second feedback into the PLL keeps its serializer.
    std::vector<FPP_LINK> kept;
    // remove_links drops every feedback link between these ports, including the other ones. They
    // are therefore copied by value first and recreated afterwards with their symbols, while the
    // new feedback cell's link carries none.
    for (const FPP_LINK* link : pll_cell->links())
        if (link != feedback && link->dst() == pll_cell && link->dst_port() == feedback_in &&
            link->src_port() == feedback_out)
            kept.push_back(*link);
    pll_cell->remove_links(feedback_out, feedback_in);
    FPP_LINK::create(feedback_cell, feedback_out, pll_cell, feedback_in, {});
    for (const FPP_LINK& link : kept)
        FPP_LINK::create(link.src(), link.src_port(), link.dst(), link.dst_port(), link.symbols());
    return true;
}

// Each top-level CGB fed at its CDR clock input by a CDR PLL, or by an LC PLL when the family has
// LC channel clusters, gets its own PLL channel cluster. For a CDR PLL, the cluster holds the
// PLL's multiplexer cluster; for an LC PLL, it holds the PLL itself; in both cases it also holds
// the CGB. The PLD clock links of the bonded transmit and receive channels it drives are then
// copied onto the cluster. The step always returns true.
bool ftk_hssi_create_pll_channel_cluster_cells(FTK_MODULE& m, const FTK_HSSI_PLL_CHANNEL_FAMILY& f) {
    const FTK_HSSI_8G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL tx_8g_util;
    const FTK_HSSI_8G_RX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL rx_8g_util;
    const FTK_HSSI_10G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL tx_10g_util;
    const FPP_SYMBOL cgb_type = m.dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_TX_CGB);
    const FPP_SYMBOL cdr_pll_type = m.dev_element_enum_to_symbol(DEV_ELEMENT_CDR_PLL);
    const FPP_SYMBOL lc_pll_type = m.dev_element_enum_to_symbol(DEV_ELEMENT_LC_PLL);
    const FPP_SYMBOL tx_8g_pcs_type = m.dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_8G_TX_PCS);
    const FPP_SYMBOL tx_10g_pcs_type = m.dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_10G_TX_PCS);
    const FPP_SYMBOL rx_8g_pcs_type = m.dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_8G_RX_PCS);
    // The PLL is the source of the first link into the CGB at its CDR clock input.
    const auto pll_of = [&f](const FPP_CELL* cgb_cell) -> FPP_CELL* {
        for (const FPP_LINK* link : cgb_cell->links())
            if (link->dst() == cgb_cell && link->dst_port() == f.cgb_cdr_clock_in) return link->src();
        return nullptr;
    };
    // A cluster's number is its place among the clusters of its kind by the names of its
    // PLL and CGB: a count in cell order would follow the file's order of atoms.
    using NAMES = std::vector<std::pair<std::string, std::string>>;
    NAMES cdr_names;
    NAMES lc_names;
    // The name lists are built before any CGB is clustered, so both passes see the same unparented
    // CGBs.
    for (const FPP_CELL* cgb_cell : f.design->get_cells(cgb_type)) {
        const FPP_CELL* pll_cell = cgb_cell->parent() == nullptr ? pll_of(cgb_cell) : nullptr;
        if (pll_cell == nullptr) continue;
        if (pll_cell->type() == cdr_pll_type) cdr_names.emplace_back(pll_cell->name(), cgb_cell->name());
        if (f.lc_pll_channel_cluster != FPP_NULL && pll_cell->type() == lc_pll_type)
            lc_names.emplace_back(pll_cell->name(), cgb_cell->name());
    }
    std::sort(cdr_names.begin(), cdr_names.end());
    std::sort(lc_names.begin(), lc_names.end());
    // Worked example: sorted CDR pairs [(pllA, cgb1), (pllB, cgb0)] give pllB with cgb0 the number
    // 1, so its cluster is named with the cluster type, 1, ~ and pllB.
    const auto number_of = [](const NAMES& names, const FPP_CELL* pll_cell, const FPP_CELL* cgb_cell) {
        const std::pair<std::string, std::string> key(pll_cell->name(), cgb_cell->name());
        return static_cast<int>(std::lower_bound(names.begin(), names.end(), key) - names.begin());
    };
    for (FPP_CELL* cgb_cell : f.design->get_cells(cgb_type)) {
        if (cgb_cell->parent() != nullptr) continue;
        FPP_CELL* pll_cell = pll_of(cgb_cell);
        if (pll_cell == nullptr) continue;

        FPP_CELL* member = nullptr;
        FPP_CELL* cluster = nullptr;
        FPP_SYMBOL feedback_in;
        if (pll_cell != nullptr && pll_cell->type() == cdr_pll_type) {
            // A CDR PLL must already sit inside its multiplexer cluster, which joins the channel
            // cluster as a whole.
            member = pll_cell->ancestor(f.cdr_pll_mux_cluster);
            FTK_IE_UNLESS_TEXT(member != NULL, "src_cell != NULL");
            cluster = m.create_cell(f.cdr_pll_channel_cluster,
                                    stl_sprintf("%s%d~%s", f.cdr_pll_channel_cluster.cname(),
                                                number_of(cdr_names, pll_cell, cgb_cell), pll_cell->cname()));
            feedback_in = f.cdr_pll_feedback_in;
        } else if (pll_cell != nullptr && f.lc_pll_channel_cluster != FPP_NULL && pll_cell->type() == lc_pll_type) {
            member = pll_cell;
            cluster = m.create_cell(f.lc_pll_channel_cluster,
                                    stl_sprintf("%s%d~%s", f.lc_pll_channel_cluster.cname(),
                                                number_of(lc_names, pll_cell, cgb_cell), pll_cell->cname()));
            feedback_in = f.lc_pll_feedback_in;
        } else {
            continue;
        }
        if (cluster == nullptr) continue;
        cluster->add_child(member);
        cluster->add_child(cgb_cell);

        if (ftk_hssi_create_pll_channel_feedback_cell(m, f.yic, cluster, pll_cell, f.feedback_out, feedback_in,
                                                      f.merge_group) &&
            f.no_xn_route != FPP_NULL) {
            // The PLL channel's bonded clock leaves over its own lines, never the xN ones.
            FTK_HSSI_CELLS bonded_cells;
            // The destinations are collected first because all bonded-clock links leave the CGB
            // before each is recreated with the no-xN symbol. create_unless_exists merges
            // destinations that were linked twice.
            for (const FPP_LINK& bonded : cgb_cell->links(f.bonded_clock_out))
                if (bonded.src() == cgb_cell) bonded_cells.push_back(bonded.dst());
            cgb_cell->remove_links(f.bonded_clock_out, f.bonded_clock_in);
            for (FPP_CELL* bonded_cell : bonded_cells)
                FPP_LINK::create_unless_exists(cgb_cell, f.bonded_clock_out, bonded_cell, f.bonded_clock_in,
                                               {f.no_xn_route});
        }

        FPP_CELL* slave_cell = nullptr;
        // The first bonded-clock destination other than the CGB itself stands for the group, and
        // its transmit channel cluster must already exist.
        for (const FPP_LINK& link : cgb_cell->links(f.bonded_clock_out)) {
            if (link.src() == cgb_cell && link.dst() != nullptr && link.dst() != cgb_cell) {
                slave_cell = link.dst();
                break;
            }
        }
        if (slave_cell == nullptr) continue;
        FPP_CELL* slave_tx_channel_cell = slave_cell->ancestor(f.tx_channel_cluster);
        FTK_IE_UNLESS(slave_tx_channel_cell != NULL);
        // The transmit links are copied when the family always reroutes them, when the channel's
        // 8G transmit PCS is bonded, or when the 10G one is bonded and the family bonds 10G.
        if (f.always_reroute_tx_pld_clk ||
            ftk_hssi_check_if_channel_cell_is_bonded(slave_tx_channel_cell, tx_8g_pcs_type, &tx_8g_util) ||
            (f.tx_10g_bonding &&
             ftk_hssi_check_if_channel_cell_is_bonded(slave_tx_channel_cell, tx_10g_pcs_type, &tx_10g_util)))
            ftk_hssi_copy_pld_clk_links_to_pll_channel_cluster_cell(m, cluster, slave_tx_channel_cell,
                                                                    f.pld_clk_destinations);
        FTK_HSSI_CELLS rx_channel_cells;
        // The receive channel is found through the duplex link. A transmit channel without one
        // ends the work for this CGB, and two such channels are an internal error.
        ftk_hssi_find_dst_cells(slave_tx_channel_cell, f.tx_duplex_out, f.rx_channel_cluster, f.rx_duplex_in,
                                rx_channel_cells);
        if (rx_channel_cells.empty()) continue;
        FTK_IE_UNLESS_TEXT(rx_channel_cells.size() == 1, "Unable to find unique RX channel for a PLL channel");
        if (f.always_reroute_rx_pld_clk ||
            ftk_hssi_check_if_channel_cell_is_bonded(rx_channel_cells.front(), rx_8g_pcs_type, &rx_8g_util))
            ftk_hssi_copy_pld_clk_links_to_pll_channel_cluster_cell(m, cluster, rx_channel_cells.front(),
                                                                    f.pld_clk_destinations);
    }
    return true;
}

// Channels reached from a reference clock are gathered first. The receive channel clusters come
// from the CDR multiplexers it feeds. The transmit channel clusters come from the CGBs that those
// multiplexers, or the LC PLLs it feeds, drive. Every AUX cell driving such a channel, or any cell
// inside one, is then appended. A cell can appear more than once.
void ftk_hssi_find_refclk_channel_aux_cells(FPP_CELL* refclk_cell, const FTK_HSSI_AUX_COPY_CONTEXT& c,
                                            FTK_HSSI_CELLS& aux_cells) {
    FTK_HSSI_CELLS cdr_mux_cells;
    ftk_hssi_find_dst_cells(refclk_cell, c.refclk_out, c.cdr_pll_mux_cluster, c.mux_refclk_in, cdr_mux_cells);
    FTK_HSSI_CELLS lc_pll_cells;
    if (c.lc_pll_type != FPP_NULL)
        ftk_hssi_find_dst_cells(refclk_cell, c.refclk_out, c.lc_pll_type, c.lc_pll_refclk_in, lc_pll_cells);
    FTK_HSSI_CELLS channel_cells;
    ftk_hssi_find_cluster_cells(&channel_cells, cdr_mux_cells, c.rx_channel_cluster);
    FTK_HSSI_CELLS cgb_cells;
    for (FPP_CELL* mux_cell : cdr_mux_cells)
        ftk_hssi_find_dst_cells(mux_cell, c.clkcdr_out, c.cgb_type, c.cgb_cdr_clock_in, cgb_cells);
    for (FPP_CELL* lc_pll_cell : lc_pll_cells)
        ftk_hssi_find_dst_cells(lc_pll_cell, c.lc_pll_cgb_out, c.cgb_type, c.cgb_cdr_clock_in, cgb_cells);
    ftk_hssi_find_cluster_cells(&channel_cells, cgb_cells, c.tx_channel_cluster);
    // The clustering leaves the AUX clock on the buffers inside the channels.
    for (FPP_CELL* channel_cell : channel_cells) {
        ftk_hssi_find_src_cells(channel_cell, c.aux_clock_in, c.aux_type, c.aux_clock_out, aux_cells);
        for (FPP_CELL* inner : channel_cell->descendants(FPP_NULL))
            ftk_hssi_find_src_cells(inner, c.aux_clock_in, c.aux_type, c.aux_clock_out, aux_cells);
    }
}

// True when any AUX clock link leaving the cell reaches a receive or transmit channel cluster,
// either as the cluster cell itself or as a cell inside one.
bool ftk_hssi_aux_cell_clocks_channels(const FPP_CELL* aux_cell, const FTK_HSSI_AUX_COPY_CONTEXT& c) {
    for (const FPP_LINK& link : aux_cell->links(c.aux_clock_out)) {
        const FPP_CELL* dst = link.dst();
        if (link.src() != aux_cell || dst == nullptr) continue;
        for (FPP_SYMBOL channel_type : {c.rx_channel_cluster, c.tx_channel_cluster})
            if (dst->type() == channel_type || dst->ancestor(channel_type) != nullptr) return true;
    }
    return false;
}

// The cost is 0 for a cell without partners, when no partner is placed, or when some partner
// already sits on this location. It is 1 when partners are placed but all elsewhere. For example,
// partners at L1 and L2 make L2 cost 0 and L3 cost 1.
int ftk_hssi_aux_copy_placement_cost(const FTK_HSSI_AUX_PARTNERS& partners, const FPP_CELL* cell,
                                     const FPP_LOCATION* location) {
    if (cell == nullptr || location == nullptr) return 0;
    const auto found = partners.find(cell->id());
    if (found == partners.end()) return 0;
    bool any_placed = false;
    for (const FPP_CELL* partner : found->second) {
        if (partner == cell || partner->location() == nullptr) continue;
        if (partner->location() == location) return 0;
        any_placed = true;
    }
    return any_placed ? 1 : 0;
}

// The first unplaced partner is returned only while no partner is placed. A single placed partner
// makes the result null, as does having no partners.
FPP_CELL* ftk_hssi_aux_copy_partner_to_place(const FTK_HSSI_AUX_PARTNERS& partners, const FPP_CELL* cell) {
    if (cell == nullptr) return nullptr;
    const auto found = partners.find(cell->id());
    if (found == partners.end()) return nullptr;
    FPP_CELL* unplaced = nullptr;
    for (FPP_CELL* partner : found->second) {
        if (partner == cell) continue;
        if (partner->location() != nullptr) return nullptr;
        if (unplaced == nullptr) unplaced = partner;
    }
    return unplaced;
}

// A child already in this cluster counts as success. A child in another cluster stays there, is
// logged, and makes the result false. An orphan joins the cluster.
bool ftk_hssi_add_child_unless_parented(const std::string& prefix, FPP_CELL* cluster_cell, FPP_CELL* child_cell) {
    FTK_IE_UNLESS(cluster_cell != NULL && child_cell != NULL);
    if (child_cell->parent() == cluster_cell) return true;
    if (child_cell->parent() != nullptr) {
        ftk_msg_debug("%s %s stays in %s, not added to %s", prefix.c_str(), child_cell->cname(),
                      child_cell->parent()->cname(), cluster_cell->cname());
        return false;
    }
    cluster_cell->add_child(child_cell);
    return true;
}
