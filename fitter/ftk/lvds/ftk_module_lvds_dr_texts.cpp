// The words the Dralen and Mirtel LVDS modules give the placer for their cells, and the
// errors of the PLL clock links the placer cannot route.
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"
#include "fitter/ftk/lvds/ftk_module_lvds_msgs.h"
#include "host/fpp/fpp_cell.h"

namespace {

// A type the module names: by its device element when it has one, else by its text.
struct FTK_LVDS_DR_TYPE_TEXT {
    // Matched only when type is null; rows that match by name leave it as DEV_ELEMENT_INVALID.
    DEV_ELEMENT_ENUM element;
    // When set, the symbol of this name is compared instead of element.
    const char* type;
    const char* text;
};

// The first matching row wins.
const FTK_LVDS_DR_TYPE_TEXT s_lvds_dr_type_texts[] = {
    {DEV_ELEMENT_IR_FIFO_USERDES, nullptr, "SERDES Channel"},
    {DEV_ELEMENT_SERDES_DPA, nullptr, "SERDES DPA"},
    {DEV_ELEMENT_INVALID, "FFPLL_GROUP", "FF-PLL"},
    {DEV_ELEMENT_INVALID, "FPLL_GROUP", "Fractional PLL"},
    {DEV_ELEMENT_PLL_LVDS_OUTPUT, nullptr, "PLL LVDS Output"},
    {DEV_ELEMENT_INVALID, "CORE_TO_IO_RE", "Path required to route a signal from PLD core to the"},
    {DEV_ELEMENT_INVALID, "IO_TO_CORE_RE", "Path required to route a signal to PLD core from the"},
};

// What the clock tree of a PLL LVDS output admits.
constexpr int s_lvds_dr_clock_pairs_per_tree = 2;

}  // namespace

// Builds each row's symbol afresh on every call and compares it with type in table order, so the
// first matching row sets text. With no match, text is left as it was and false is returned, so
// callers pass a fresh or cleared string.
bool FTK_MODULE_LVDS_DR_MT_IMPL::user_type_description(FPP_SYMBOL type, std::string& text) {
    for (const FTK_LVDS_DR_TYPE_TEXT& row : s_lvds_dr_type_texts) {
        const FPP_SYMBOL row_type = row.type != nullptr ? ftk_symbol(row.type) : get_fpp_symbol(row.element);
        if (type != row_type) continue;
        text = row.text;
        return true;
    }
    return false;
}

// Names a cell for messages. FF-PLL and fractional PLL groups take the name of their first
// fractional PLL descendant, the two shared routing element types take the I/O pin or DPA they
// serve, and any other cell keeps its own name. A null cell is an internal error.
std::string FTK_MODULE_LVDS_DR_MT_IMPL::user_cell_description(const FPP_CELL* cell) {
    FTK_IE_UNLESS(cell != NULL);
    const FPP_SYMBOL type = cell->type();
    if (type == m_ffpll_group_symbol || type == m_fpll_group_symbol) {
        // Groups have no atom of their own: their first fractional PLL names them.
        const std::vector<FPP_CELL*> atom_cells = cell->descendants(get_fpp_symbol(DEV_ELEMENT_FRACTIONAL_PLL));
        // A group with no fractional PLL under it is an internal error.
        FTK_IE_UNLESS(atom_cells.size() > 0);
        return atom_cells.front()->name();
    }
    if (type == m_core_to_io_re_symbol) return shared_re_cell_description(cell, true);
    if (type == m_io_to_core_re_symbol) return shared_re_cell_description(cell, false);
    return cell->name();
}

// Chooses the cell that an error about a routing element should name. The routing element may sit
// in an I/O cluster of at most two pads. If it carries the negative requirement (obuf-in for
// core_to_io, ibuf-out otherwise), it names the pad with the negative-pad requirement; otherwise
// it names the last pad found. The result then reads "I/O pin " followed by that pad's
// description.
std::string FTK_MODULE_LVDS_DR_MT_IMPL::shared_re_cell_description(const FPP_CELL* cell, bool core_to_io) {
    const FPP_SYMBOL negative = core_to_io ? m_negative_obuf_in_re_symbol : m_negative_ibuf_out_re_symbol;
    std::string prefix;
    FPP_CELL* error_cell = nullptr;
    const FPP_CELL* io_cluster = cell->ancestor(m_io_cluster_symbol);
    if (io_cluster != nullptr) {
        const std::vector<FPP_CELL*> io_pads = io_cluster->descendants(get_fpp_symbol(DEV_ELEMENT_IO_PAD));
        FTK_IE_UNLESS(io_pads.size() <= 2);
        FPP_CELL* negative_pad = nullptr;
        FPP_CELL* pad_cell = nullptr;
        for (FPP_CELL* pad : io_pads) {
            if (pad->has_requirement(m_negative_pad_symbol)) negative_pad = pad;
            pad_cell = pad;
        }
        FTK_IE_UNLESS(pad_cell != NULL);
        // If the element has the negative requirement but no pad has the negative-pad requirement,
        // error_cell stays null and the link search below still runs.
        error_cell = cell->has_requirement(negative) ? negative_pad : pad_cell;
        prefix = "I/O pin";
    }
    if (error_cell == nullptr) {
        // A routing element outside the clusters serves the DPA at its links' far end.
        for (const FPP_LINK* link : cell->links()) {
            // The far end is the destination for core-to-I/O elements and the source for
            // I/O-to-core ones.
            FPP_CELL* far_end = core_to_io ? link->dst() : link->src();
            if (far_end == nullptr || far_end->type() != m_serdes_dpa_symbol) continue;
            // The loop does not stop at a match, so the last DPA among the links is named. Its
            // type text, "SERDES DPA" from the table, replaces any "I/O pin" prefix.
            prefix.clear();
            user_type_description(far_end->type(), prefix);
            error_cell = far_end;
        }
    }
    FTK_IE_UNLESS(error_cell != NULL);
    return prefix + " " + user_cell_description(error_cell);
}

// Builds the message for a PLL clock link the placer cannot route. A link end left null is taken
// to be cell itself. Only two cases produce a message; every other link returns nullptr.
MSG_POST* FTK_MODULE_LVDS_DR_MT_IMPL::user_error_link(FPP_CELL* cell, FPP_LINK link, int, bool*) {
    FPP_CELL* src = link.src() != nullptr ? link.src() : cell;
    FPP_CELL* dst = link.dst() != nullptr ? link.dst() : cell;
    FTK_IE_UNLESS(src && dst);

    std::string src_type_text;
    std::string dst_type_text;
    // Type texts stay empty for types the table does not list.
    user_type_description(src->type(), src_type_text);
    user_type_description(dst->type(), dst_type_text);
    const std::string src_text = user_cell_description(src);
    const std::string dst_text = user_cell_description(dst);

    using E = MSG_FTK_MODULE_LVDS::E;
    const FPP_SYMBOL dst_type = dst->type();
    if (src->type() == get_fpp_symbol(DEV_ELEMENT_PLL_LVDS_OUTPUT)) {
        // A quadrant destination counts only for families whose flag admits clock pairs to
        // quadrants.
        const bool to_quadrant = m_family.clock_pairs_to_quadrant && dst_type == ftk_symbol("LVDS_QUADRANT");
        if (dst_type == m_serdes_dpa_symbol || to_quadrant) {
            // Families with clock_pairs_name_destination name the tree by the destination's type
            // text, such as "SERDES DPA" for a DPA; other families use the fixed words.
            const std::string tree = m_family.clock_pairs_name_destination ? dst_type_text : "LVDS clock tree";
            return E::LVDS_CLOCK_TREE_DRIVEN_BY_TOO_MANY_CLOCK_PAIRS(src_type_text.c_str(), src_text.c_str(),
                                                                      tree.c_str(), s_lvds_dr_clock_pairs_per_tree);
        }
    }
    // A PLL DPA output driving a SERDES DPA is reported as overlapping DPA groups, and the message
    // names only the destination.
    if (src->type() == m_pll_dpa_output_symbol && dst_type == m_serdes_dpa_symbol)
        return E::DPA_CLOCK_TREE_DRIVEN_BY_OVERLAPPING_DPA_GROUPS(dst_type_text.c_str(), dst_text.c_str());
    return nullptr;
}
