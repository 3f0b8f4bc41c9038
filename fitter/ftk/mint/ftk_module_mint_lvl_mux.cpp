/*
 * Classifies leveling delay chains (LDC) and clock phase selects (CPS) into kinds defined by an
 * FTK_LVL_MUX_TABLE, and keeps device and design in step. create_device tags each LDC and CPS
 * location with a constant kind resource taken from its Z index. create_design gives each LDC cell
 * the kind of its atom's physical clock source. Each CPS cell takes its kind from its own source
 * or, when that is open, from a bitmask narrowed by its LDC, fan-out, control source, zero-phase
 * partner and siblings in the same leveling-mux path. validate_design reports paths with
 * unclassified or duplicate kinds, and do_post_process_lvl_mux_ops writes the chosen kinds back to
 * the atoms.
 */
#include "fitter/ftk/mint/ftk_module_mint_lvl_mux.h"

#include <bitset>
#include <set>
#include <string>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_msgs.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_msg_location.h"
#include "host/cdb/cga_interface.h"
#include "host/cdb/wys_info.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_atom_util.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_order.h"
#include "host/gen/gen.h"

namespace {

// The physical clock source that leaves a clock phase select's kind open.
constexpr int FTK_CPS_SOURCE_OPEN = 13;

// Kinds: 0 ADDR, 1 DQS, 2 DQS_0PHASE, 3 DQ, 4 DQ_0PHASE, 5 RSC_0PHASE, 6 RSC, 7 PST_0PHASE,
// 8 PST, 9 DQS_2X, 10 DQ_2X, 11 CK_2X. The mask of an unknown chain leaves out CK_2X.
constexpr FTK_LVL_MUX_TABLE s_torvik = {
    3,
    {"LDC_TYPE_DQS", "LDC_TYPE_DQ", "LDC_TYPE_RSC"},
    {0, 2, 1},
    {0x19F, 0x418, 0xFE0},
    0x7FF,
    12,
    {"CPS_ADDR_CLK", "CPS_DQS_CLK", "CPS_DQS_0PHASE_CLK", "CPS_DQ_CLK", "CPS_DQ_0PHASE_CLK", "CPS_RSC_0PHASE_CLK",
     "CPS_RSC_CLK", "CPS_PST_0PHASE_CLK", "CPS_PST_CLK", "CPS_DQS_2X_CLK", "CPS_DQ_2X_CLK", "CPS_CK_2X_CLK"},
    {5, 0, 8, 2, 9, 10, 1, 6, 7, 4, 11, 12},
    0x00B,
    true,
    0x00F,
    0x002,
    false,
    0x004,
    0x014,
    {0x040, 0x020},
    false,
    0x060,
    {0x100, 0x080},
    0x080,
    {{DB_OPORT_PHYCLK_DQS, 0x002},
     {DB_OPORT_PHYCLK_DQ, 0x008},
     {DB_OPORT_PHYCLK_RSC, 0x040},
     {DB_OPORT_PHYCLK_ADDR, 0x001},
     {DB_OPORT_PHYCLK_DQ_2X, 0x400},
     {DB_OPORT_PHYCLK_DQS_2X, 0x200},
     {DB_OPORT_PHYCLK_PST, 0x100},
     {DB_OPORT_PHYCLK_CK_2X, 0x800}},
    1,
    0x004,
    3,
    0x010,
    {4, 2, 3, 1, 7, 5, 8, 6, 0, 10, 9, 11},
};

using FTK_CELL_ID_SET = std::set<FPP_CELL*, FPP_LESS_PTR_BY_ID<FPP_CELL>, MEM_STL_ALLOCATOR<FPP_CELL*>>;

// One class of the atoms a clock phase select clocks: whether it occurred, and its last
// atom in fan-out order.
struct FTK_FANOUT_CLASS {
    // seen stays true once any atom is added. last is overwritten on each add, so only the final
    // atom of the class in fan-out order is kept.
    bool seen = false;
    CDB_ATOM_NODE* last = nullptr;
    void add(CDB_ATOM_NODE* atom) {
        seen = true;
        last = atom;
    }
};

}  // namespace

// Turns every table name into an FPP symbol. m_ldc_symbols[k] and m_cps_symbols[k] follow the
// table's name order, which every kind-to-symbol lookup relies on. The device is then walked down
// to its place and route info, with each missing step raised as an internal error.
FTK_LEVELING_MUX_MGR_IMPL::FTK_LEVELING_MUX_MGR_IMPL(FTK_MODULE_MINT& mint, const FTK_LVL_MUX_TABLE& table)
    : m_debug(false),
      m_mint(mint),
      m_dev_device(nullptr),
      m_dev_basic_info(nullptr),
      m_dev_die_info(nullptr),
      m_die_info(nullptr),
      m_place_info(nullptr),
      m_route_info(nullptr),
      m_table(table) {
    TYPE = ftk_symbol("TYPE");
    LEVELING_DELAY_CHAIN_GROUP = ftk_symbol("LEVELING_DELAY_CHAIN_GROUP");
    LEVELING_DELAY_CHAIN = ftk_symbol("LEVELING_DELAY_CHAIN");
    DQ_GROUP = ftk_symbol("DQ_GROUP");
    DQS_LOGIC_BLOCK = ftk_symbol("DQS_LOGIC_BLOCK");
    DQSLB_LMUX_PATH = ftk_symbol("DQSLB_LMUX_PATH");
    DQSLB_DYNAMIC_OCT_CONTROL_PATH = ftk_symbol("DQSLB_DYNAMIC_OCT_CONTROL_PATH");
    CLK_PHASE_SELECT = ftk_symbol("CLK_PHASE_SELECT");
    LDC_TYPE = ftk_symbol("LDC_TYPE");
    for (int k = 0; k < table.num_ldc_kinds; ++k) m_ldc_symbols.push_back(ftk_symbol(table.ldc_names[k]));
    CPS_TYPE = ftk_symbol("CPS_TYPE");
    for (int k = 0; k < table.num_cps_kinds; ++k) m_cps_symbols.push_back(ftk_symbol(table.cps_names[k]));

    m_dev_device = DMGR_UTILITY::get_current_device();
    FTK_IE_UNLESS(m_dev_device != NULL);
    m_dev_basic_info = m_dev_device != nullptr ? m_dev_device->get_basic_info() : nullptr;
    FTK_IE_UNLESS(m_dev_basic_info != NULL);
    m_dev_die_info = m_dev_device != nullptr ? m_dev_device->get_die_info() : nullptr;
    FTK_IE_UNLESS(m_dev_die_info != NULL);
    m_die_info = m_dev_die_info != nullptr ? m_dev_die_info->get_dygr_die_info() : nullptr;
    FTK_IE_UNLESS(m_die_info != NULL);
    m_place_info = m_die_info != nullptr ? m_die_info->get_place_info() : nullptr;
    FTK_IE_UNLESS(m_place_info != NULL);
    m_route_info = m_die_info != nullptr ? m_die_info->get_route_info() : nullptr;
    FTK_IE_UNLESS(m_route_info != NULL);

    // The debug setting is read from configuration once per manager.
    m_debug = cfg_is_on("ftk_module_mint_debug", false);
}

FTK_LEVELING_MUX_MGR_TK::FTK_LEVELING_MUX_MGR_TK(FTK_MODULE_MINT& mint) : FTK_LEVELING_MUX_MGR_IMPL(mint, s_torvik) {}

// Every LDC and CPS location gets exactly one constant type resource; a second call would trip the
// has_resource checks.
void FTK_LEVELING_MUX_MGR_IMPL::create_device(FPP_DEVICE* device) {
    FTK_IE_UNLESS_TEXT(device != NULL, "device");
    if (device == nullptr) return;
    for (FPP_LOCATION* ldc_loc : device->locations(LEVELING_DELAY_CHAIN)) add_ldc_resource(ldc_loc);
    for (FPP_LOCATION* cps_loc : device->locations(CLK_PHASE_SELECT)) add_cps_resource(cps_loc);
}

void FTK_LEVELING_MUX_MGR_IMPL::add_ldc_resource(FPP_LOCATION* ldc_loc) {
    FTK_IE_UNLESS_TEXT(ldc_loc && ldc_loc->type() == LEVELING_DELAY_CHAIN,
                       "ldc_loc && ldc_loc->type() == LEVELING_DELAY_CHAIN");
    const DEV_GLOBAL_ID ldc_gid = FTK_MODULE::get_gid_from_fpp_location(ldc_loc);
    FTK_IE_UNLESS_TEXT(ldc_gid != DEV_ILLEGAL_GLOBAL_ID, "ldc_gid != DEV_ILLEGAL_GLOBAL_ID");
    // The location's Z index among blocks of its type is its kind, so Z=1 gives m_ldc_symbols[1].
    // A Z beyond the table's kinds raises internal errors and falls through to the null symbol.
    const int z_idx = m_mint.get_index_relative_to_blocks_of_same_type(ldc_gid);
    int ldc_kind = z_idx;
    if (z_idx >= m_table.num_ldc_kinds) {
        ftk_msg_debug("Unexpected Z-coordinate of Z=%d for LEVELING_DELAY_CHAIN with GID=%d", z_idx,
                      static_cast<int>(ldc_gid));
        FTK_IE("Unexpected Z-coordinate");
        FTK_IE("ldc_type_enum < FTK_MAX_LDC_TYPE_ENUM");
        ldc_kind = m_table.num_ldc_kinds;
    }
    FTK_IE_UNLESS_TEXT(!ldc_loc->has_resource(LDC_TYPE), "ldc_loc->has_resource(LDC_TYPE) == false");
    ldc_loc->add_resource(FPP_RESOURCE::create_constant(LDC_TYPE, get_ldc_symbol_from_enum(ldc_kind), 1), true);
}

void FTK_LEVELING_MUX_MGR_IMPL::add_cps_resource(FPP_LOCATION* cps_loc) {
    FTK_IE_UNLESS_TEXT(cps_loc && cps_loc->type() == CLK_PHASE_SELECT,
                       "cps_loc && cps_loc->type() == CLK_PHASE_SELECT");
    const DEV_GLOBAL_ID cps_gid = FTK_MODULE::get_gid_from_fpp_location(cps_loc);
    FTK_IE_UNLESS_TEXT(cps_gid != DEV_ILLEGAL_GLOBAL_ID, "cps_gid != DEV_ILLEGAL_GLOBAL_ID");
    const int z_idx = m_mint.get_index_relative_to_blocks_of_same_type(cps_gid);
    // The table maps every Z index to the kind of the same number.
    FTK_IE_UNLESS_TEXT(z_idx < m_table.num_cps_kinds, "z_idx < static_cast<int>(max_tk_cps_z_idx)");
    // An out-of-range Z becomes num_cps_kinds, which get_cps_symbol_from_enum turns into an
    // internal error and the null symbol.
    const int cps_kind = z_idx < m_table.num_cps_kinds ? z_idx : m_table.num_cps_kinds;
    FTK_IE_UNLESS_TEXT(!cps_loc->has_resource(CPS_TYPE), "cps_loc->has_resource(CPS_TYPE) == false");
    cps_loc->add_resource(FPP_RESOURCE::create_constant(CPS_TYPE, get_cps_symbol_from_enum(cps_kind), 1), true);
}

// num_ldc_kinds and num_cps_kinds serve as the "no kind" value throughout. A kind outside 0..num-1
// returns m_null_symbol after an internal error.
const FPP_SYMBOL& FTK_LEVELING_MUX_MGR_IMPL::get_ldc_symbol_from_enum(int ldc_kind) {
    if (ldc_kind >= 0 && ldc_kind < m_table.num_ldc_kinds) return m_ldc_symbols[static_cast<size_t>(ldc_kind)];
    FTK_IE("get_ldc_symbol_from_enum() can't lookup symbol from enum");
    return m_null_symbol;
}

const FPP_SYMBOL& FTK_LEVELING_MUX_MGR_IMPL::get_cps_symbol_from_enum(const int& cps_kind) {
    if (cps_kind >= 0 && cps_kind < m_table.num_cps_kinds) return m_cps_symbols[static_cast<size_t>(cps_kind)];
    FTK_IE("get_cps_symbol_from_enum() can't lookup symbol from enum");
    return m_null_symbol;
}

// Linear search over the kind symbols. An unknown symbol gives num_ldc_kinds after an internal
// error.
int FTK_LEVELING_MUX_MGR_IMPL::get_ldc_enum_from_symbol(const FPP_SYMBOL& symbol) const {
    for (int k = 0; k < m_table.num_ldc_kinds; ++k) {
        if (m_ldc_symbols[static_cast<size_t>(k)] == symbol) return k;
    }
    FTK_IE(stl_sprintf("get_ldc_enum_from_symbol() -- FPP_SYMBOL \"%s\" does not represent a LEVELING_DELAY_CHAIN type",
                       symbol.name().c_str())
               .c_str());
    return m_table.num_ldc_kinds;
}

int FTK_LEVELING_MUX_MGR_IMPL::get_cps_enum_from_symbol(const FPP_SYMBOL& symbol) const {
    for (int k = 0; k < m_table.num_cps_kinds; ++k) {
        if (m_cps_symbols[static_cast<size_t>(k)] == symbol) return k;
    }
    FTK_IE(stl_sprintf("get_cps_enum_from_symbol() -- FPP_SYMBOL \"%s\" does not represent a CLK_PHASE_SELECT type",
                       symbol.name().c_str())
               .c_str());
    return m_table.num_cps_kinds;
}

// A cell without an LDC_TYPE requirement yields num_ldc_kinds and an internal error, so
// create_design must already have tagged it.
int FTK_LEVELING_MUX_MGR_IMPL::get_ldc_enum(FPP_CELL* ldc_cell) const {
    FTK_IE_UNLESS_TEXT(ldc_cell && ldc_cell->type() == LEVELING_DELAY_CHAIN,
                       "ldc_cell && ldc_cell->type() == LEVELING_DELAY_CHAIN");
    int ldc_kind = m_table.num_ldc_kinds;
    if (ldc_cell != nullptr && ldc_cell->has_requirement(LDC_TYPE)) {
        ldc_kind = get_ldc_enum_from_symbol(ldc_cell->requirement(LDC_TYPE).value());
    }
    FTK_IE_UNLESS_TEXT(ldc_kind != m_table.num_ldc_kinds, "ldc_enum != FTK_MAX_LDC_TYPE_ENUM");
    return ldc_kind;
}

int FTK_LEVELING_MUX_MGR_IMPL::get_cps_enum(FPP_CELL* cps_cell) const {
    FTK_IE_UNLESS_TEXT(cps_cell && cps_cell->type() == CLK_PHASE_SELECT,
                       "cps_cell && cps_cell->type() == CLK_PHASE_SELECT");
    // Unlike get_ldc_enum, a missing CPS_TYPE is a normal "not yet classified" answer, which
    // create_design relies on while it is still deciding.
    if (cps_cell == nullptr || !cps_cell->has_requirement(CPS_TYPE)) return m_table.num_cps_kinds;
    return get_cps_enum_from_symbol(cps_cell->requirement(CPS_TYPE).value());
}

int FTK_LEVELING_MUX_MGR_IMPL::read_physical_clock_source(const CDB_ATOM_NODE* atom) {
    int source = 0;
    // The atom must carry this CGA enum; its raw value is then matched against the table's source
    // lists.
    const bool enum_valid = cga_current_interface()->get_enum_data(atom, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, &source);
    FTK_IE_UNLESS(enum_valid);
    return source;
}

// Returns a kind index. FTK_CPS_SOURCE_OPEN means the kind is still to be inferred and gives
// num_cps_kinds. Otherwise the source's position in cps_sources is the kind; for example, source 0
// sits at index 1 and gives CPS_DQS_CLK.
int FTK_LEVELING_MUX_MGR_IMPL::get_cps_symbol_from_atom(CDB_ATOM_NODE* cps_atom) const {
    FTK_IE_UNLESS(cps_atom && cps_atom->is_clk_phase_select());
    const int source = read_physical_clock_source(cps_atom);
    if (source == FTK_CPS_SOURCE_OPEN) return m_table.num_cps_kinds;
    for (int k = 0; k < m_table.num_cps_kinds; ++k) {
        if (m_table.cps_sources[k] == source) return k;
    }
    FTK_IE("Unexpected clock phase select value");
    return m_table.num_cps_kinds;
}

bool FTK_LEVELING_MUX_MGR_IMPL::create_design(FPP_DESIGN* design) {
    FTK_IE_UNLESS_TEXT(design != NULL, "design");
    if (design == nullptr) return true;
    // LDC kinds come straight from each atom and must all be set before CPS cells are classified,
    // because an open CPS reads its LDC's kind.
    for (FPP_CELL* ldc_cell : design->get_cells(LEVELING_DELAY_CHAIN)) {
        add_ldc_requirement(ldc_cell);
        FTK_IE_UNLESS_TEXT(ldc_cell->has_requirement(LDC_TYPE), "ldc_cell->has_requirement(LDC_TYPE)");
    }

    // Cells sit in an id-ordered set, so every run classifies in the same order. A cell classified
    // early in a round already narrows later cells of that round through path siblings and
    // zero-phase partners.
    FTK_CELL_ID_SET uncategorized_cps_cell_set;
    for (FPP_CELL* cps_cell : design->get_cells(CLK_PHASE_SELECT)) uncategorized_cps_cell_set.insert(cps_cell);
    bool keep_trying = true;
    bool relaxed = false;
    // Rounds repeat while they classify something. A round that classifies nothing switches to
    // relaxed mode, where a cell with several possible kinds takes the first in priority order. A
    // relaxed round that still classifies nothing ends the loop, leaving the rest unclassified for
    // validate_design to report.
    while (!uncategorized_cps_cell_set.empty()) {
        FTK_CELL_ID_SET categorized;
        for (FPP_CELL* cps_cell : uncategorized_cps_cell_set) {
            // After the first select without any kind left nothing more is tried.
            if (keep_trying && !add_cps_requirement_if_possible(cps_cell, design, relaxed)) keep_trying = false;
            if (cps_cell->has_requirement(CPS_TYPE)) categorized.insert(cps_cell);
        }
        // Classified cells are removed after the round, not during it, so the range loop above
        // stays valid.
        for (FPP_CELL* cps_cell : categorized) {
            const FTK_CELL_ID_SET::iterator query = uncategorized_cps_cell_set.find(cps_cell);
            FTK_IE_UNLESS(query != uncategorized_cps_cell_set.end());
            uncategorized_cps_cell_set.erase(query);
        }
        if (!categorized.empty()) continue;
        if (relaxed) break;
        relaxed = true;
    }
    return true;
}

void FTK_LEVELING_MUX_MGR_IMPL::add_ldc_requirement(FPP_CELL* ldc_cell) {
    FTK_IE_UNLESS_TEXT(ldc_cell && ldc_cell->type() == LEVELING_DELAY_CHAIN,
                       "ldc_cell && ldc_cell->type() == LEVELING_DELAY_CHAIN");
    CDB_ATOM_NODE* ldc_atom = ldc_cell != nullptr ? FTK_MODULE::get_atom_from_fpp_cell(ldc_cell) : nullptr;
    FTK_IE_UNLESS(ldc_atom && ldc_atom->is_leveling_delay_chain());
    const int source = read_physical_clock_source(ldc_atom);
    int ldc_kind = m_table.num_ldc_kinds;
    // There is no break, so the last matching entry wins. For example, source 2 matches
    // ldc_sources index 1 and gives LDC_TYPE_DQ.
    for (int k = 0; k < m_table.num_ldc_kinds; ++k) {
        if (m_table.ldc_sources[k] == source) ldc_kind = k;
    }
    if (ldc_kind == m_table.num_ldc_kinds) FTK_IE("Unexpected LEVELING_DELAY_CHAIN.physical_clock_source");
    FTK_IE_UNLESS_TEXT(!ldc_cell->has_requirement(LDC_TYPE), "ldc_cell->has_requirement(LDC_TYPE) == false");
    ldc_cell->add_requirement(FPP_REQUIREMENT(LDC_TYPE, get_ldc_symbol_from_enum(ldc_kind), 1, 0));
}

// A fixed physical clock source sets the kind at once. Returns false only when no kind is
// possible; deferring a cell with several candidates outside relaxed mode still returns true.
bool FTK_LEVELING_MUX_MGR_IMPL::add_cps_requirement_if_possible(FPP_CELL* cps_cell, FPP_DESIGN* design,
                                                                bool relaxed) {
    FTK_IE_UNLESS_TEXT(design != NULL, "fpp_design");
    FTK_IE_UNLESS_TEXT(cps_cell && cps_cell->type() == CLK_PHASE_SELECT,
                       "cps_cell && cps_cell->type() == CLK_PHASE_SELECT");
    CDB_ATOM_NODE* cps_atom = FTK_MODULE::get_atom_from_fpp_cell(cps_cell);
    FTK_IE_UNLESS(cps_atom && cps_atom->is_clk_phase_select());

    int cps_kind = get_cps_symbol_from_atom(cps_atom);
    if (cps_kind == m_table.num_cps_kinds) {
        // An open select starts from the mask of the LDC driving its PHASE_CLKIN, or from
        // unknown_ldc_mask if that LDC has no valid kind.
        CDB_ATOM_NODE* ldc_atom =
            CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(cps_atom, DB_IPORT_PHASE_CLKIN, DB_OPORT_PHASE_CLKOUT);
        FTK_IE_UNLESS(ldc_atom && ldc_atom->is_leveling_delay_chain());
        const int ldc_kind = get_ldc_enum(design->get_cell_by_payload(ldc_atom->get_id()));
        int mask = m_table.unknown_ldc_mask;
        if (ldc_kind >= 0 && ldc_kind < m_table.num_ldc_kinds) {
            mask = m_table.ldc_masks[ldc_kind];
        } else {
            FTK_IE("Unexpected LDC_TYPE");
        }
        mask = narrow_by_fanout(cps_atom, design, mask);

        FPP_CELL* leveling_mux_path = cps_cell->ancestor(DQSLB_LMUX_PATH);
        FTK_IE_UNLESS(leveling_mux_path);
        if (leveling_mux_path != nullptr) {
            // Kinds already taken by other selects in the same leveling-mux path are cleared. For
            // example, mask 0b1010 with a sibling of kind 3 leaves 0b0010.
            for (FPP_CELL* other : leveling_mux_path->descendants(CLK_PHASE_SELECT)) {
                if (other == cps_cell) continue;
                const int taken = get_cps_enum(other);
                if (taken != m_table.num_cps_kinds) mask &= ~(1 << taken);
            }
        }
        if (m_debug) {
            ftk_msg_debug("CPS Atom %d has cps_allow_bitmask: 0x%X", static_cast<int>(cps_atom->get_id()),
                          static_cast<unsigned>(mask));
        }

        // Counts the candidate kinds still allowed by the mask.
        const size_t possible = std::bitset<FTK_LVL_MUX_TABLE::MAX_CPS_KINDS>(static_cast<unsigned>(mask)).count();
        if (possible == 0) {
            ftk_msg_debug("Error: Can't determine type of CPS atom %d", static_cast<int>(cps_atom->get_id()));
            return false;
        }
        // Several candidates outside relaxed mode: the cell is left for a later round, when
        // classified neighbours may narrow it further.
        if (possible > 1 && !relaxed) return true;
        // The first kind in the table's priority list that the mask allows wins. With kinds 1 and
        // 3 allowed, the list reaches 3 before 1.
        for (int k : m_table.priority) {
            if (k >= 0 && k < m_table.num_cps_kinds && (mask & (1 << k)) != 0) {
                cps_kind = k;
                break;
            }
        }
    }
    cps_cell->add_requirement(FPP_REQUIREMENT(CPS_TYPE, get_cps_symbol_from_enum(cps_kind), 1, 0));
    return true;
}

// Sorts each atom on PHASE_CLKOUT into a class and, for every class seen, ANDs the mask with that
// class's table mask. Plain flip-flops add no limit, and an atom of no known class is an internal
// error. DDIO out, DDIO OE and output-alignment atoms are split by whether they lie in a dynamic
// OCT control path. The select's phase control source, or failing that an output-alignment
// partner, then narrows further.
int FTK_LEVELING_MUX_MGR_IMPL::narrow_by_fanout(CDB_ATOM_NODE* cps_atom, FPP_DESIGN* design, int mask) const {
    FTK_FANOUT_CLASS out, out_oct, in, oe, oe_oct, opa, opa_oct, ipa, clkdiv, dqsen, rfifo, dca;
    const auto in_oct_path = [&](const CDB_ATOM_NODE* atom) {
        const FPP_CELL* cell = design->get_cell_by_payload(atom->get_id());
        return cell != nullptr && cell->ancestor(DQSLB_DYNAMIC_OCT_CONTROL_PATH) != nullptr;
    };
    for (CDB_ATOM_NODE* atom : CUT_ATOM_UTIL::get_atoms_via_atom_oterm(cps_atom, DB_OPORT_PHASE_CLKOUT)) {
        if (atom->is_ddio_out()) {
            (in_oct_path(atom) ? out_oct : out).add(atom);
        } else if (atom->is_ddio_in()) {
            in.add(atom);
        } else if (atom->is_ddio_oe()) {
            (in_oct_path(atom) ? oe_oct : oe).add(atom);
        } else if (atom->is_output_phase_alignment()) {
            // With ignore_opa_in_oct_path set, an output-alignment atom inside an OCT path adds no
            // limit at all.
            if (!in_oct_path(atom)) {
                opa.add(atom);
            } else if (!m_table.ignore_opa_in_oct_path) {
                opa_oct.add(atom);
            }
        } else if (atom->is_input_phase_alignment()) {
            ipa.add(atom);
        } else if (atom->is_io_clock_divider()) {
            if (!m_table.ignore_clkdiv) clkdiv.add(atom);
        } else if (atom->is_dqs_enable_ctrl()) {
            dqsen.add(atom);
        } else if (atom->is_read_fifo()) {
            rfifo.add(atom);
        } else if (atom->is_ff()) {
            continue;
        } else if (atom->is_duty_cycle_adjustment() && m_table.has_dca_class) {
            dca.add(atom);
        } else {
            FTK_IE("Unexpected atom type");
        }
    }
    if (out.seen || in.seen || oe.seen) mask &= m_table.out_in_oe_mask;
    if (dca.seen) mask &= m_table.dca_mask;
    if (out_oct.seen || oe_oct.seen) mask &= m_table.oct_out_oe_mask;
    if (opa_oct.seen) mask &= m_table.opa_oct_mask;
    if (opa.seen) mask &= m_table.opa_mask;
    if (ipa.seen) mask = narrow_by_driven_port(cps_atom, ipa.last, m_table.ipa_masks, mask);
    if (clkdiv.seen) mask &= m_table.clkdiv_mask;
    if (dqsen.seen) mask = narrow_by_driven_port(cps_atom, dqsen.last, m_table.dqsen_masks, mask);
    if (rfifo.seen) mask &= m_table.rfifo_mask;

    bool source_applied = false;
    mask = narrow_by_source(cps_atom, mask, &source_applied);
    // The zero-phase partner is consulted only when no phase control source narrowed the mask.
    if (!source_applied && opa.seen && m_table.partner_dqs_kind >= 0) {
        mask = narrow_by_zero_phase_partner(opa.last, design, mask);
    }
    return mask;
}

// Checks both DQSSIGSIN ports of the class's last atom and ANDs masks[k] for each port this select
// drives, so driving both ports applies both masks. Driving neither is an internal error.
int FTK_LEVELING_MUX_MGR_IMPL::narrow_by_driven_port(CDB_ATOM_NODE* cps_atom, CDB_ATOM_NODE* atom,
                                                     const int (&masks)[2], int mask) const {
    static const DB_INPUT_PORT_TYPE s_ports[2] = {DB_IPORT_DQSSIGSIN_A, DB_IPORT_DQSSIGSIN_B};
    bool found = false;
    for (int k = 0; k < 2; ++k) {
        if (CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(atom, s_ports[k], DB_MAX_OUTPUT_PORT_TYPE) != cps_atom) {
            continue;
        }
        mask &= masks[k];
        found = true;
    }
    FTK_IE_UNLESS(found);
    return mask;
}

// Applies only when PHASECTRLIN has a connected source; the mask is then ANDed with the entry
// matching that source's usage port. *applied is set even when no entry matches; in that case the
// mask is returned unchanged after an internal error.
int FTK_LEVELING_MUX_MGR_IMPL::narrow_by_source(CDB_ATOM_NODE* cps_atom, int mask, bool* applied) const {
    const CDB_ATOM_ITERM* iterm = cps_atom->get_input_term_by_type(DB_IPORT_PHASECTRLIN, 0);
    if (iterm == nullptr || iterm->get_source() == nullptr || !cdb_is_connected(iterm)) return mask;
    *applied = true;
    const DB_OUTPUT_PORT_TYPE usage = iterm->get_source()->get_any_usage_as();
    for (const FTK_LVL_MUX_TABLE::USAGE_MASK& entry : m_table.source_usages) {
        if (entry.usage == usage) return mask & entry.mask;
    }
    FTK_IE("Unexpected DB_OUTPUT_PORT_TYPE");
    return mask;
}

// Follows the output-alignment atom's DATAOUT to a DDIO out, DDIO OE or flip-flop, and takes the
// first clock phase select on its CLK, CLK_HALF_RATE or CLK_FULL_RATE input. It narrows only if
// that partner is already classified as the DQS or DQ partner kind; otherwise the mask is
// unchanged.
int FTK_LEVELING_MUX_MGR_IMPL::narrow_by_zero_phase_partner(CDB_ATOM_NODE* opa_atom, FPP_DESIGN* design,
                                                            int mask) const {
    CDB_ATOM_NODE* dst = CUT_ATOM_UTIL::get_atom_via_atom_oterm(opa_atom, DB_OPORT_DATAOUT);
    if (dst == nullptr || !(dst->is_ddio_out() || dst->is_ddio_oe() || dst->is_ff())) return mask;
    CDB_ATOM_NODE* partner = nullptr;
    for (DB_INPUT_PORT_TYPE port : {DB_IPORT_CLK, DB_IPORT_CLK_HALF_RATE, DB_IPORT_CLK_FULL_RATE}) {
        CDB_ATOM_NODE* src = CUT_ATOM_UTIL::get_atom_via_atom_iterm(dst, port);
        if (src != nullptr && src->is_clk_phase_select()) {
            partner = src;
            break;
        }
    }
    const FPP_CELL* partner_cell = partner != nullptr ? design->get_cell_by_payload(partner->get_id()) : nullptr;
    if (partner_cell == nullptr || !partner_cell->has_requirement(CPS_TYPE)) return mask;
    const FPP_SYMBOL kind = partner_cell->requirement(CPS_TYPE).value();
    if (kind == m_cps_symbols[static_cast<size_t>(m_table.partner_dqs_kind)]) return mask & m_table.partner_dqs_mask;
    if (kind == m_cps_symbols[static_cast<size_t>(m_table.partner_dq_kind)]) return mask & m_table.partner_dq_mask;
    return mask;
}

// Adds one error per leveling-mux path whose selects include an unclassified one or two of the
// same kind, listing every select in that path with its kind.
bool FTK_LEVELING_MUX_MGR_IMPL::validate_design(FPP_DESIGN* design, FITCC_MSGR& msgr) {
    FTK_IE_UNLESS_TEXT(design != NULL, "design");
    if (design == nullptr) return false;
    const DEV_FAMILY_ENUM family = m_dev_basic_info->get_family_enum();
    // The primitive name shown in messages is the family's clock phase select WYSIWYG type name.
    const CDB_ATOM_TYPE atom_type = cdb_get_atom_type(family, CDB_ATOM_BASIC_CLK_PHASE_SELECT, false);
    const std::string primitive = WYS_INFO::get_wysiwyg_string_name(cdb_get_wys_type(atom_type), family);

    bool result = true;
    for (FPP_CELL* path : design->get_cells(DQSLB_LMUX_PATH)) {
        const std::vector<FPP_CELL*> cps_cells = path->descendants(CLK_PHASE_SELECT);
        if (cps_cells.empty()) continue;
        bool faulty = false;
        std::set<FPP_SYMBOL, std::less<FPP_SYMBOL>, MEM_STL_ALLOCATOR<FPP_SYMBOL>> kinds_met;
        // A kind met a second time in this path fails the set insert and marks the path faulty, as
        // does any unclassified select.
        for (FPP_CELL* cps_cell : cps_cells) {
            const int kind = get_cps_enum(cps_cell);
            if (kind == m_table.num_cps_kinds) {
                faulty = true;
            } else if (!kinds_met.insert(m_cps_symbols[static_cast<size_t>(kind)]).second) {
                faulty = true;
            }
        }
        if (!faulty) continue;

        FPP_CELL* dqs_pad = m_mint.get_dqs_pad_cell(path);
        const std::string dqs_pad_name = dqs_pad != nullptr ? dqs_pad->name() : "NULL";
        MSG_POST* error = MSG_FTK_MODULE_MINT::E::DQS_CPS_UNCATEGORIZED_ERROR(dqs_pad_name.c_str(), primitive.c_str());
        for (FPP_CELL* cps_cell : cps_cells) {
            const int kind = get_cps_enum(cps_cell);
            MSG_POST* sub_msg = nullptr;
            if (kind == m_table.num_cps_kinds) {
                sub_msg = MSG_FTK_MODULE_MINT::I::DQS_CPS_TYPE_INFO_UNCATEGORIZED(primitive.c_str(),
                                                                                  cps_cell->name().c_str());
            } else {
                // substr(4) drops the symbol's first four characters, so CPS_DQ_CLK is shown as
                // DQ_CLK.
                const std::string kind_name = m_cps_symbols[static_cast<size_t>(kind)].name().substr(4);
                sub_msg = MSG_FTK_MODULE_MINT::I::DQS_CPS_TYPE_INFO(primitive.c_str(), cps_cell->name().c_str(),
                                                                    kind_name.c_str());
            }
            FTK_IE_UNLESS_TEXT(sub_msg != NULL, "sub_msg");
            if (sub_msg == nullptr) continue;
            cdb_add_msg_location(sub_msg, FTK_MODULE::get_atom_from_fpp_cell(cps_cell), false);
            error->add_sub_message(sub_msg);
        }
        msgr.add_msg(error);
        result = false;
    }
    return result;
}

// Writes each select's chosen kind back to its atom, the reverse of get_cps_symbol_from_atom, so
// the atom's physical clock source matches its classification.
bool FTK_LEVELING_MUX_MGR_IMPL::do_post_process_lvl_mux_ops(FPP_DESIGN* design) {
    FTK_IE_UNLESS_TEXT(design != NULL, "design");
    if (design == nullptr) return true;
    for (FPP_CELL* cps_cell : design->get_cells(CLK_PHASE_SELECT)) {
        set_cga_type(FTK_MODULE::get_atom_from_fpp_cell(cps_cell), get_cps_enum(cps_cell));
    }
    return true;
}

// The kind indexes cps_sources, so kind 1 writes source 0. An unclassified select writes
// FTK_CPS_SOURCE_OPEN after an internal error.
void FTK_LEVELING_MUX_MGR_IMPL::set_cga_type(CDB_ATOM_NODE* cps_atom, int cps_kind) {
    FTK_IE_UNLESS(cps_atom && cps_atom->is_clk_phase_select());
    int value = FTK_CPS_SOURCE_OPEN;
    if (cps_kind == m_table.num_cps_kinds) {
        FTK_IE_UNLESS_TEXT(false, "cps_type != FTK_MAX_CPS_TYPE_ENUM");
        FTK_IE("Can't set CGA type of an un-classified Clock Phase Select Atom");
    } else if (cps_kind < 0 || cps_kind > m_table.num_cps_kinds) {
        FTK_IE("Unexpected clock phase select value");
    } else {
        value = m_table.cps_sources[cps_kind];
    }
    if (!cga_current_interface()->set_enum_data(cps_atom, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, value)) {
        FTK_IE("Failed setting CGA_ENUM_PHYSICAL_CLOCK_SOURCE enum data");
    }
}
