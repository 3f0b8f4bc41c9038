// The placer's callbacks of the Torvik LVDS module: the equivalence class of the cells
// handed to it, the port rotators around placement, and the user texts of its cells and
// of the clock-tree links it cannot route.
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_port_rotation_util.h"
#include "fitter/ftk/lvds/ftk_module_lvds.h"
#include "fitter/ftk/lvds/ftk_module_lvds_msgs.h"
#include "host/fpp/fpp_cell.h"

namespace {

// A cell type the module names; by its element when it has one, else by its text.
struct FTK_LVDS_TYPE_TEXT {
    // Used when the type is null; compared through get_fpp_symbol.
    DEV_ELEMENT_ENUM element;
    // When not null, this name is turned into a symbol with ftk_symbol and the element is not
    // used.
    const char* type;
    // The text shown to the user for this cell type.
    const char* text;
};

// Searched in order and the first match wins; a type not listed here gets no text.
const FTK_LVDS_TYPE_TEXT s_lvds_type_texts[] = {
    {DEV_ELEMENT_LVDS_RX, nullptr, "SERDES receiver"},
    {DEV_ELEMENT_LVDS_TX, nullptr, "SERDES transmitter"},
    {DEV_ELEMENT_INVALID, "LVDS_QUADRANT", "LVDS clock tree"},
    {DEV_ELEMENT_INVALID, "FFPLL_GROUP", "FF-PLL"},
    {DEV_ELEMENT_INVALID, "FPLL_GROUP", "Fractional PLL"},
    {DEV_ELEMENT_INVALID, "PLL_LVDS_OUTPUT", "PLL LVDS output"},
};

// The ends of the links the module explains.
enum FTK_LVDS_LINK_END : int {
    // Matches a cell of any type.
    FTK_LVDS_LINK_END_ANY,
    FTK_LVDS_LINK_END_QUADRANT,
    // Matches both FF-PLL groups and fractional PLL groups.
    FTK_LVDS_LINK_END_PLL_GROUP,
    // Matches either a receiver or a transmitter.
    FTK_LVDS_LINK_END_CHANNEL,
    FTK_LVDS_LINK_END_RECEIVER,
    FTK_LVDS_LINK_END_PLL_LVDS_OUTPUT,
    FTK_LVDS_LINK_END_PLL_DPA_OUTPUT,
};

enum FTK_LVDS_LINK_MESSAGE : int {
    // No message: user_error_link then returns nullptr.
    FTK_LVDS_LINK_MESSAGE_NONE,
    FTK_LVDS_LINK_MESSAGE_COMPENSATION,
    FTK_LVDS_LINK_MESSAGE_TOO_MANY_CHANNELS,
    FTK_LVDS_LINK_MESSAGE_TOO_MANY_CLOCK_PAIRS,
    FTK_LVDS_LINK_MESSAGE_OVERLAPPING_DPA_GROUPS,
};

// One rule: a link whose source matches src and whose destination matches dst gets message.
struct FTK_LVDS_LINK_ROW {
    FTK_LVDS_LINK_END src;
    FTK_LVDS_LINK_END dst;
    FTK_LVDS_LINK_MESSAGE message;
};

// The first matching row chooses; a quadrant's other links have no message.
const FTK_LVDS_LINK_ROW s_lvds_link_rows[] = {
    {FTK_LVDS_LINK_END_QUADRANT, FTK_LVDS_LINK_END_PLL_GROUP, FTK_LVDS_LINK_MESSAGE_COMPENSATION},
    {FTK_LVDS_LINK_END_QUADRANT, FTK_LVDS_LINK_END_CHANNEL, FTK_LVDS_LINK_MESSAGE_TOO_MANY_CHANNELS},
    {FTK_LVDS_LINK_END_QUADRANT, FTK_LVDS_LINK_END_ANY, FTK_LVDS_LINK_MESSAGE_NONE},
    {FTK_LVDS_LINK_END_PLL_LVDS_OUTPUT, FTK_LVDS_LINK_END_QUADRANT, FTK_LVDS_LINK_MESSAGE_TOO_MANY_CLOCK_PAIRS},
    {FTK_LVDS_LINK_END_PLL_DPA_OUTPUT, FTK_LVDS_LINK_END_RECEIVER, FTK_LVDS_LINK_MESSAGE_OVERLAPPING_DPA_GROUPS},
};

// What a quadrant's clock and clock-enable pairs are limited to.
constexpr int s_lvds_clock_pairs_per_tree = 4;

struct FTK_LVDS_LINK_TYPES {
    FPP_SYMBOL receiver;
    FPP_SYMBOL transmitter;
    FPP_SYMBOL quadrant;
    FPP_SYMBOL ffpll_group;
    FPP_SYMBOL fpll_group;
    FPP_SYMBOL pll_lvds_output;
    FPP_SYMBOL pll_dpa_output;
};

// Reports whether a cell type fits one end of a rule, by comparing it with the symbols that were
// resolved once in types.
bool ftk_lvds_link_end_matches(FTK_LVDS_LINK_END end, FPP_SYMBOL type, const FTK_LVDS_LINK_TYPES& types) {
    switch (end) {
        case FTK_LVDS_LINK_END_ANY:
            return true;
        case FTK_LVDS_LINK_END_QUADRANT:
            return type == types.quadrant;
        case FTK_LVDS_LINK_END_PLL_GROUP:
            return type == types.ffpll_group || type == types.fpll_group;
        case FTK_LVDS_LINK_END_CHANNEL:
            return type == types.receiver || type == types.transmitter;
        case FTK_LVDS_LINK_END_RECEIVER:
            return type == types.receiver;
        case FTK_LVDS_LINK_END_PLL_LVDS_OUTPUT:
            return type == types.pll_lvds_output;
        case FTK_LVDS_LINK_END_PLL_DPA_OUTPUT:
            return type == types.pll_dpa_output;
    }
    // Reached only for an enum value outside the listed cases.
    return false;
}

}  // namespace

// Only FF-PLL groups and IO clusters are expected here, and both share class 0; any other type is
// an internal error, with -1 returned.
int FTK_MODULE_LVDS::get_equivalence_class(FPP_CELL* cell) const {
    if (cell->type() == ftk_symbol("FFPLL_GROUP") || cell->type() == m_io_cluster_symbol) return 0;
    FTK_IE("Unexpected cell type");
    return -1;
}

bool FTK_MODULE_LVDS::pre_placement_legality_checks() {
    // No early exit, so every rotator runs its checks and reports, even after an earlier one has
    // failed.
    bool all_pass = true;
    for (FTK_PORT_ROTATION_UTIL* rotator : m_all_rotators)
        if (!rotator->pre_placement_legality_checks()) all_pass = false;
    return all_pass;
}

bool FTK_MODULE_LVDS::modify_placement() {
    // Without m_rotate_ports the placement is left as it is and counts as a success.
    if (m_rotate_ports) return rotate_cell_ports();
    return true;
}

bool FTK_MODULE_LVDS::rotate_cell_ports() {
    // Only output rotators are run; the first failure stops the loop and returns false.
    for (FTK_PORT_ROTATION_UTIL* rotator : m_output_rotators) {
        bool placement_changed = false;
        // Whether the placement changed is not passed on to the caller.
        if (!rotator->process_routing(placement_changed)) return false;
    }
    return true;
}

// Leaves text untouched and returns false when the type has no row, so callers must start from a
// default text.
bool FTK_MODULE_LVDS::user_type_description(FPP_SYMBOL type, std::string& text) {
    for (const FTK_LVDS_TYPE_TEXT& row : s_lvds_type_texts) {
        // For example, with type equal to the LVDS_RX element symbol, the first row matches and
        // text becomes "SERDES receiver".
        const FPP_SYMBOL row_type = row.type != nullptr ? ftk_symbol(row.type) : get_fpp_symbol(row.element);
        if (type != row_type) continue;
        text = row.text;
        return true;
    }
    return false;
}

std::string FTK_MODULE_LVDS::user_cell_description(const FPP_CELL* cell) {
    FTK_IE_UNLESS(cell != NULL);
    const FPP_SYMBOL type = cell->type();
    // Every quadrant is shown as the clock tree, never by its generated coordinate name.
    if (type == ftk_symbol("LVDS_QUADRANT")) return "LVDS clock tree";
    if (type == ftk_symbol("FFPLL_GROUP") || type == ftk_symbol("FPLL_GROUP")) {
        // The clock module clusters each fractional PLL into a half group of its own
        // below the group, so a direct child is never one.
        const std::vector<FPP_CELL*> atom_cells = cell->descendants(ftk_symbol("FRACTIONAL_PLL"));
        FTK_IE_UNLESS(atom_cells.size() > 0);
        // The first FRACTIONAL_PLL descendant names the group; with none found, the group's own
        // name is used below.
        if (!atom_cells.empty()) return atom_cells.front()->name();
    }
    return cell->name();
}

MSG_POST* FTK_MODULE_LVDS::user_error_link(FPP_CELL* cell, FPP_LINK link, int, bool*) {
    // A link with a missing end uses the erroring cell in its place, so both ends are always set.
    FPP_CELL* src = link.src() != nullptr ? link.src() : cell;
    FPP_CELL* dst = link.dst() != nullptr ? link.dst() : cell;
    FTK_IE_UNLESS(src && dst);

    const FPP_SYMBOL src_type = src->type();
    const FPP_SYMBOL dst_type = dst->type();
    std::string src_type_text;
    std::string dst_type_text;
    // A type without a row leaves its text empty, and that empty text then goes into the message.
    user_type_description(src_type, src_type_text);
    user_type_description(dst_type, dst_type_text);
    const std::string src_text = user_cell_description(src);
    const std::string dst_text = user_cell_description(dst);

    // Symbols are resolved on every call and then compared with each row's two ends.
    const FTK_LVDS_LINK_TYPES types = {
        get_fpp_symbol(DEV_ELEMENT_LVDS_RX), get_fpp_symbol(DEV_ELEMENT_LVDS_TX), ftk_symbol("LVDS_QUADRANT"),
        ftk_symbol("FFPLL_GROUP"),           ftk_symbol("FPLL_GROUP"),           ftk_symbol("PLL_LVDS_OUTPUT"),
        ftk_symbol("PLL_DPA_OUTPUT"),
    };
    FTK_LVDS_LINK_MESSAGE message = FTK_LVDS_LINK_MESSAGE_NONE;
    // Example: source quadrant, destination transmitter. The first row fails on its PLL-group end,
    // the second matches, and the message is TOO_MANY_CHANNELS.
    for (const FTK_LVDS_LINK_ROW& row : s_lvds_link_rows) {
        if (!ftk_lvds_link_end_matches(row.src, src_type, types) || !ftk_lvds_link_end_matches(row.dst, dst_type, types))
            continue;
        message = row.message;
        break;
    }

    using E = MSG_FTK_MODULE_LVDS::E;
    switch (message) {
        case FTK_LVDS_LINK_MESSAGE_COMPENSATION:
            // The PLL group is the destination: its type text and name fill %1 and %2, and the
            // quadrant's type text fills %3.
            return E::PLL_COMPENSATE_FOR_ONLY_ONE_LVDS_CLOCK_TREE(dst_type_text.c_str(), dst_text.c_str(),
                                                                   src_type_text.c_str());
        case FTK_LVDS_LINK_MESSAGE_TOO_MANY_CHANNELS:
            return E::LVDS_CLOCK_TREE_DRIVING_TOO_MANY_LVDS_SERDES_CHANNELS(dst_type_text.c_str(), dst_text.c_str(),
                                                                             src_type_text.c_str());
        case FTK_LVDS_LINK_MESSAGE_TOO_MANY_CLOCK_PAIRS:
            // Here the PLL LVDS output is the source, so the source texts come first and the
            // destination quadrant's type text fills %3.
            return E::LVDS_CLOCK_TREE_DRIVEN_BY_TOO_MANY_CLOCK_PAIRS(src_type_text.c_str(), src_text.c_str(),
                                                                      dst_type_text.c_str(),
                                                                      s_lvds_clock_pairs_per_tree);
        case FTK_LVDS_LINK_MESSAGE_OVERLAPPING_DPA_GROUPS:
            // Only the receiver end is reported; the source DPA output is not named.
            return E::DPA_CLOCK_TREE_DRIVEN_BY_OVERLAPPING_DPA_GROUPS(dst_type_text.c_str(), dst_text.c_str());
        case FTK_LVDS_LINK_MESSAGE_NONE:
            break;
    }
    // Links matched by no row, or by the quadrant catch-all row, produce no message.
    return nullptr;
}
