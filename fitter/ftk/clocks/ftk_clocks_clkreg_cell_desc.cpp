/*
 * Keeps the record of one clock-region cell. Clock-mux group cells go into a sorted set, fanout
 * atoms into a hash set, and the region cell is bound at most once. A lookup by pointer finds the
 * record that owns a given region cell.
 */
#include "fitter/ftk/clocks/ftk_clocks_clkreg_cell_desc.h"

#include "fitter/ftk/expert/ftk_msgs.h"

// Rejects anything but a CLKMUX_GROUP cell; the set drops a repeated group, so adding one twice
// leaves the name unchanged.
void FTK_CLOCKS_CLKREG_CELL_DESCRIPTION::add_clkmux(FPP_CELL* clkmux) {
    FTK_IE_UNLESS(clkmux != NULL);
    const FPP_SYMBOL CLKMUX_GROUP = FPP_SYMBOL::lookup("CLKMUX_GROUP");
    FTK_IE_UNLESS(CLKMUX_GROUP != FPP_NULL);
    FTK_IE_UNLESS(clkmux->type() == CLKMUX_GROUP);
    m_clkmuxes.insert(clkmux);
}

void FTK_CLOCKS_CLKREG_CELL_DESCRIPTION::add_fanout(CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS(atom != NULL);
    m_fanout.insert(atom);
}

void FTK_CLOCKS_CLKREG_CELL_DESCRIPTION::create_clk_region_name(std::string& name) const {
    // Needs at least one group and a type with a positive value; the groups follow the sorter's
    // order, so the same set always yields the same name.
    FTK_IE_UNLESS(!this->clkmuxes_empty());
    FTK_IE_UNLESS(this->largest_possible_clk_region_type().value().i > 0);
    name = m_largest_possible_clk_region_type.name();
    // Every type but the fictitious one may narrow when placed.
    if (m_largest_possible_clk_region_type.value().i > 1) name += "_OR_SMALLER";
    name += "_REGION";
    for (const FPP_CELL* clkmux : m_clkmuxes) {
        name += "~";
        name += clkmux->name();
    }
}

void FTK_CLOCKS_CLKREG_CELL_DESCRIPTION::set_clk_region_cell(FPP_CELL* cell) {
    // Binds the region cell once; a second call is reported.
    FTK_IE_UNLESS(m_clk_region_cell == NULL);
    const FPP_SYMBOL CLK_REGION = FPP_SYMBOL::lookup("CLK_REGION");
    FTK_IE_UNLESS(CLK_REGION != FPP_NULL);
    FTK_IE_UNLESS(cell->type() == CLK_REGION);
    m_clk_region_cell = cell;
}

FTK_CLOCKS_CLKREG_CELL_DESCRIPTION* ftk_clocks_find_clkreg_cell_description(
    const std::vector<FTK_CLOCKS_CLKREG_CELL_DESCRIPTION, MEM_STL_ALLOCATOR<FTK_CLOCKS_CLKREG_CELL_DESCRIPTION> >&
        descriptions,
    const FPP_CELL* clk_region) {
    FTK_IE_UNLESS(clk_region != NULL);
    const FPP_SYMBOL CLK_REGION = FPP_SYMBOL::lookup("CLK_REGION");
    FTK_IE_UNLESS(CLK_REGION != FPP_NULL);
    FTK_IE_UNLESS(clk_region->type() == CLK_REGION);
    // Linear scan by cell pointer; the const_cast hands back a changeable record from a const
    // vector.
    for (const FTK_CLOCKS_CLKREG_CELL_DESCRIPTION& description : descriptions) {
        if (description.clk_region_cell() == clk_region)
            return const_cast<FTK_CLOCKS_CLKREG_CELL_DESCRIPTION*>(&description);
    }
    return NULL;
}
