// Bonded transmit groups larger than one PLL may drive: the split both transceiver
// modules run over their own ports (sub-groups, PLL copies, the AND of their locks),
// Torvik's ports, and the netlist dumps around it.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/hssi/ftk_hssi_tx_pll_split.h"
#include "fitter/ftk/hssi/ftk_hssi_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/cdb/wys_info.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_atom_dumper.h"
#include "host/cut/cut_lcell_util.h"
#include "host/fio/fio_dump.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_region_constraint.h"
#include "host/gen/gen.h"
#include "host/mem/mem.h"

namespace {

// Output of the master transmit clock generator whose fan-outs define the bonded group: every
// fan-out that lands on one of the member inputs below makes its atom a member.
constexpr DB_OUTPUT_PORT_TYPE s_split_bonded_clock_output = static_cast<DB_OUTPUT_PORT_TYPE>(5800);
// Member inputs of a bonded clock generator; a fan-out of the master's bonded output counts only
// when its input term is used as one of these four.
constexpr DB_INPUT_PORT_TYPE s_split_member_inputs[] = {
    static_cast<DB_INPUT_PORT_TYPE>(4773), static_cast<DB_INPUT_PORT_TYPE>(4774),
    static_cast<DB_INPUT_PORT_TYPE>(4775), static_cast<DB_INPUT_PORT_TYPE>(4776)};
// Clock input of a CDR PLL; the atom feeding it is duplicated together with the PLL, so each copy
// gets its own clock source.
constexpr DB_INPUT_PORT_TYPE s_split_cdr_pll_clock_input = static_cast<DB_INPUT_PORT_TYPE>(3150);
// Output of the duplicated PMA auxiliary atom that is wired to the divider input below at index 0
// on both sides.
constexpr DB_OUTPUT_PORT_TYPE s_split_aux_clock_output = static_cast<DB_OUTPUT_PORT_TYPE>(5759);
constexpr DB_INPUT_PORT_TYPE s_split_divider_aux_input = static_cast<DB_INPUT_PORT_TYPE>(4752);
// The clock-source selection of a former master that drives nothing any more.
constexpr int s_split_x1_clock_unused = 10;
// Protocol modes of the 8G transmit PCS whose bonded groups must stay whole.
constexpr int s_split_keep_whole_modes[] = {0, 1, 10};

// From the master to the 8G transmit PCS of its channel.
constexpr FTK_HSSI_NETLIST_TRAVERSAL_CONNECTION s_split_pcs_walk[] = {
    {DEV_ELEMENT_HSSI_PMA_TX_CGB, static_cast<DB_INPUT_PORT_TYPE>(6069), static_cast<DB_OUTPUT_PORT_TYPE>(4190)},
    {DEV_ELEMENT_HSSI_PMA_TX_SER, static_cast<DB_INPUT_PORT_TYPE>(3071), static_cast<DB_OUTPUT_PORT_TYPE>(5813)},
    {DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE, static_cast<DB_INPUT_PORT_TYPE>(4801),
     static_cast<DB_OUTPUT_PORT_TYPE>(5817)},
    {DEV_ELEMENT_HSSI_8G_TX_PCS, static_cast<DB_INPUT_PORT_TYPE>(4551), static_cast<DB_OUTPUT_PORT_TYPE>(6992)},
};

// The lock output for each PLL element kind; any PLL not listed here is an internal error when its
// lock is looked up.
constexpr FTK_HSSI_PLL_LOCK_PORT s_split_lock_ports[] = {
    {DEV_ELEMENT_LC_PLL, DB_OPORT_LC_PLL_LOCKED},
    {DEV_ELEMENT_CDR_PLL, DB_OPORT_CDR_PLL_LOCKED},
};

// True when the input term is used as any one of the member inputs, checked in table order.
bool split_is_member_input(const CDB_ATOM_ITERM* iterm) {
    for (DB_INPUT_PORT_TYPE port : s_split_member_inputs)
        if (iterm->is_used_as(port)) return true;
    return false;
}

}  // namespace

// This module's split table: the clock-generator PLL inputs, the 4 by 6 bonded clock inputs
// flattened row by row into 24 ports, the walk to the PCS, the lock ports, the channel ordering
// used for sorting and the atom modification getter.
const FTK_HSSI_TX_PLL_SPLIT_TABLE FTK_HSSI_TX_PLL_SPLIT = {
    FTK_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY,
    std::span<const DB_INPUT_PORT_TYPE>(&FTK_HSSI_BONDED_CLK_IPORTS[0][0],
                                        FTK_HSSI_BONDED_CLK_ROWS * FTK_HSSI_BONDED_CLK_COLUMNS),
    s_split_pcs_walk,
    s_split_lock_ports,
    ftk_hssi_less_atom_channel_number,
    ftk_hssi_get_atom_mod_util,
};

// Fills the list with the master's bonded members sorted by channel; the list ends empty when the
// atom is not a transmit clock generator or has no bonded clock output.
void ftk_hssi_split_find_bonded_tx_cgbs(const FTK_HSSI_TX_PLL_SPLIT_TABLE& t, FTK_ATOM_VECTOR* bonded_atom_list,
                                        CDB_ATOM_NODE* master_atom) {
    FTK_IE_UNLESS(bonded_atom_list != NULL && master_atom != NULL);
    // Swapping with a fresh vector empties the list and drops its storage, so each early return
    // below leaves an empty list.
    FTK_ATOM_VECTOR().swap(*bonded_atom_list);
    if (master_atom->get_dev_element_enum() != DEV_ELEMENT_HSSI_PMA_TX_CGB) return;
    const CDB_ATOM_OTERM* oterm = master_atom->get_output_term_by_type(s_split_bonded_clock_output, 0);
    if (oterm == nullptr) return;
    for (CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != nullptr; fanout = fanout->get_next_fanout())
        if (split_is_member_input(fanout)) bonded_atom_list->push_back(fanout->get_my_node());
    // Channel order makes each slice taken by the split a run of neighbouring channels.
    std::sort(bonded_atom_list->begin(), bonded_atom_list->end(), t.less_channel);
}

void ftk_hssi_find_bonded_tx_cgbs(FTK_ATOM_VECTOR* bonded_atom_list, CDB_ATOM_NODE* master_atom) {
    ftk_hssi_split_find_bonded_tx_cgbs(FTK_HSSI_TX_PLL_SPLIT, bonded_atom_list, master_atom);
}

// Scans every clock-generator PLL input at index 0; when several are connected, the last one in
// table order gives the PLL, and null means none is connected.
CDB_ATOM_NODE* ftk_hssi_split_find_pll(const FTK_HSSI_TX_PLL_SPLIT_TABLE& t, CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS(atom != NULL);
    CDB_ATOM_NODE* pll_atom = nullptr;
    for (DB_INPUT_PORT_TYPE port : t.clkcdr_iports) {
        const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, 0);
        if (iterm != nullptr && iterm->get_source() != nullptr) pll_atom = iterm->get_source()->get_my_node();
    }
    return pll_atom;
}

// One entry per atom that has a connected PLL: atoms without one are skipped, and atoms sharing a
// PLL add it once each, so positions need not match the input list.
void ftk_hssi_split_find_plls(const FTK_HSSI_TX_PLL_SPLIT_TABLE& t, FTK_ATOM_VECTOR* pll_atom_list,
                              const FTK_ATOM_VECTOR& atoms) {
    FTK_IE_UNLESS(pll_atom_list != NULL);
    pll_atom_list->clear();
    for (CDB_ATOM_NODE* atom : atoms)
        if (CDB_ATOM_NODE* pll_atom = ftk_hssi_split_find_pll(t, atom)) pll_atom_list->push_back(pll_atom);
}

// A group may be split only when the keep-whole flag can be read and is off; after that, a walk
// that does not reach the 8G PCS or an unreadable protocol mode allows the split, and otherwise
// modes 0, 1 and 10 forbid it (mode 2 allows, mode 10 does not).
bool ftk_hssi_split_can_split_group(const FTK_HSSI_TX_PLL_SPLIT_TABLE& t, CDB_ATOM_NODE* master_atom) {
    bool keep_whole = false;
    if (!cga_current_interface()->get_bool_data(master_atom, CGA_BOOL_HSSI_TX_CGB_KEEP_BONDED_GROUP, &keep_whole) ||
        keep_whole)
        return false;
    const CDB_ATOM_ITERM* pcs_iterm = ftk_hssi_traverse_netlist(master_atom, t.pcs_walk);
    if (pcs_iterm == nullptr) return true;
    int mode = 0;
    if (!cga_current_interface()->get_enum_data(pcs_iterm->get_my_node(), CGA_ENUM_HSSI_8G_TX_PROT_MODE, &mode))
        return true;
    return std::find(std::begin(s_split_keep_whole_modes), std::end(s_split_keep_whole_modes), mode) ==
           std::end(s_split_keep_whole_modes);
}

// Moves every bonded clock input of each clock generator in the sub-group onto the new master,
// keeping the source's port type and index; inputs already driven by the new master, and
// unconnected ones, are left as they are.
void ftk_hssi_split_rewire_bonded_tx_cgbs(const FTK_HSSI_TX_PLL_SPLIT_TABLE& t, const FTK_ATOM_VECTOR& cgbs,
                                          CDB_ATOM_NODE* master_atom) {
    AMM_ATOM_MOD_UTILITY* atom_mod_util = t.atom_mod_util();
    for (CDB_ATOM_NODE* cgb : cgbs) {
        for (DB_INPUT_PORT_TYPE port : t.bonded_clk_iports) {
            const WYS_INPUT_PORT_MAP_VALUE bonded_clk_iport_map_value =
                WYS_INFO::get_input_port_map_value(cgb->get_wysiwyg_type(), port, 1);
            // Each bonded clock port must have at least one index on the atom's type; the loop
            // below visits every index it reports.
            FTK_IE_UNLESS(bonded_clk_iport_map_value.size > 0);
            for (unsigned short index = 0; index < bonded_clk_iport_map_value.size; ++index) {
                CDB_ATOM_ITERM* iterm = cgb->get_input_term_by_type(port, index);
                if (iterm == nullptr || iterm->get_source() == nullptr ||
                    iterm->get_source()->get_my_node() == master_atom)
                    continue;
                // The old source's port and index are read before disconnecting so the new master
                // drives the same output slot.
                const DB_OUTPUT_PORT_TYPE src_port = iterm->get_source()->get_any_usage_as();
                const unsigned short src_index = iterm->get_source()->get_literal_index();
                AMM_CONNECTION bonded_clk_connection;
                atom_mod_util->disconnect_iterm(iterm, bonded_clk_connection);
                bonded_clk_connection.src_atom = master_atom;
                bonded_clk_connection.src_port_type = src_port;
                bonded_clk_connection.src_port_index = src_index;
                // The output term is cleared so the connection is described only by atom, port
                // type and index.
                bonded_clk_connection.src_oterm = nullptr;
                // The rewired input must not cross a partition boundary; a boundary port here is
                // an internal error.
                FTK_IE_UNLESS(bonded_clk_connection.boundary_port_id == BPM_OPEN);
                atom_mod_util->connect_iterm(bonded_clk_connection);
            }
        }
    }
}

// Gives every new master other than the former one the former master's PLL inputs and clock-source
// selection; a former master not among the new masters loses its PLL inputs and is marked as
// driving nothing. It must run before the PLLs are duplicated, which read these copied inputs.
void ftk_hssi_split_rewire_pll_to_masters(const FTK_HSSI_TX_PLL_SPLIT_TABLE& t, const FTK_ATOM_VECTOR& masters,
                                          CDB_ATOM_NODE* master_atom) {
    FTK_IE_UNLESS(master_atom != NULL);
    AMM_ATOM_MOD_UTILITY* atom_mod_util = t.atom_mod_util();
    bool former_master_kept = false;
    for (CDB_ATOM_NODE* new_master : masters) {
        // The former master keeps its own PLL connections and selection; only its clean-up at the
        // end is skipped.
        if (new_master == master_atom) {
            former_master_kept = true;
            continue;
        }
        for (DB_INPUT_PORT_TYPE port : t.clkcdr_iports) {
            CDB_ATOM_ITERM* pll_dst_iterm = new_master->get_input_term_by_type(port, 0);
            if (pll_dst_iterm == nullptr) continue;
            // A new master must arrive with its PLL inputs unconnected; the term is released
            // before the copy replaces it.
            FTK_IE_UNLESS(pll_dst_iterm->get_source() == NULL);
            pll_dst_iterm->disconnect_from_source(CDB_CONNECT_STATE_RELEASED);
        }
        for (DB_INPUT_PORT_TYPE port : t.clkcdr_iports) {
            if (const CDB_ATOM_ITERM* pll_src_iterm = master_atom->get_input_term_by_type(port, 0))
                atom_mod_util->copy_iterm(pll_src_iterm, new_master, port, 0);
        }
        int clock_source = 0;
        // The read's result is not checked, so a failed read copies the starting value 0.
        cga_current_interface()->get_enum_data(master_atom, CGA_ENUM_X1_CLOCK_SOURCE_SEL, &clock_source);
        cga_current_interface()->set_enum_data(new_master, CGA_ENUM_X1_CLOCK_SOURCE_SEL, clock_source);
    }
    // Reached only when no sub-group picked the former master, which then keeps no PLL input and
    // takes the unused selection.
    if (former_master_kept) return;
    for (DB_INPUT_PORT_TYPE port : t.clkcdr_iports) {
        CDB_ATOM_ITERM* iterm = master_atom->get_input_term_by_type(port, 0);
        if (iterm != nullptr && iterm->is_marked_connected())
            iterm->disconnect_from_source(CDB_CONNECT_STATE_UNCONNECTED);
    }
    cga_current_interface()->set_enum_data(master_atom, CGA_ENUM_X1_CLOCK_SOURCE_SEL, s_split_x1_clock_unused);
}

// For each connected PLL input of the atom, duplicates the PLL feeding it, plus for a CDR PLL the
// atom on its clock input, with this atom as the only destination.
void ftk_hssi_split_duplicate_pll(const FTK_HSSI_TX_PLL_SPLIT_TABLE& t, FTK_MODULE& module, CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS(atom != NULL);
    const std::vector<CDB_ATOM_NODE*> destinations(1, atom);
    for (DB_INPUT_PORT_TYPE port : t.clkcdr_iports) {
        const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, 0);
        if (iterm == nullptr || iterm->get_source() == nullptr) continue;
        CDB_ATOM_NODE* pll_atom = iterm->get_source()->get_my_node();
        std::vector<CDB_ATOM_NODE*> sources(1, pll_atom);
        if (pll_atom->get_dev_element_enum() == DEV_ELEMENT_CDR_PLL) {
            const CDB_ATOM_ITERM* clock_iterm = pll_atom->get_input_term_by_type(s_split_cdr_pll_clock_input, 0);
            if (clock_iterm != nullptr && clock_iterm->get_source() != nullptr)
                sources.push_back(clock_iterm->get_source()->get_my_node());
        }
        std::vector<CDB_ATOM_NODE*> new_atoms;
        module.duplicate_atoms(sources, destinations, false, new_atoms);
    }
}

// Duplicates the auxiliary atom with no destinations, requires exactly one new atom, connects its
// auxiliary clock output to the divider's auxiliary input and returns the copy.
CDB_ATOM_NODE* FTK_MODULE_HSSI::duplicate_hssi_pma_aux_atom_for_refclk_divider(CDB_ATOM_NODE* aux_atom,
                                                                                CDB_ATOM_NODE* divider_atom) {
    std::vector<CDB_ATOM_NODE*> dup_atom_list;
    duplicate_atoms(std::vector<CDB_ATOM_NODE*>(1, aux_atom), std::vector<CDB_ATOM_NODE*>(), false, dup_atom_list);
    FTK_IE_UNLESS(dup_atom_list.size() == 1);
    AMM_CONNECTION connection;
    connection.src_atom = dup_atom_list.front();
    connection.src_port_type = s_split_aux_clock_output;
    connection.src_port_index = 0;
    connection.dst_atom = divider_atom;
    connection.dst_port_type = s_split_divider_aux_input;
    connection.dst_port_index = 0;
    ftk_hssi_get_atom_mod_util()->connect_iterm(connection);
    return dup_atom_list.front();
}

// Turns each stored bounding box into a region constraint on the cell whose payload is the atom
// id; a missing cell is an internal error, and the map is emptied so a later call applies nothing
// twice. The result is always true.
bool FTK_MODULE_HSSI::apply_duplicated_atom_location_constraints() {
    for (const auto& [atom_id, box] : m_duplicated_atom_bboxes) {
        FPP_CELL* cell = m_fpp_design->get_cell_by_payload(static_cast<int64_t>(atom_id));
        FTK_IE_UNLESS_TEXT(cell != NULL, "Cannot find cell for given atom");
        cell->set_region_constraint(new FPP_REGION_CONSTRAINT(box, nullptr, std::string()));
    }
    m_duplicated_atom_bboxes.clear();
    return true;
}

// Returns the PLL's lock output at index 0; with create set, an absent output is made first, and
// without it the result may be null. A PLL kind outside the lock table is an internal error.
CDB_ATOM_OTERM* ftk_hssi_split_find_lock(const FTK_HSSI_TX_PLL_SPLIT_TABLE& t, CDB_ATOM_NODE* atom, bool create) {
    FTK_IE_UNLESS(atom != NULL);
    DB_OUTPUT_PORT_TYPE lock_port = DB_MAX_OUTPUT_PORT_TYPE;
    for (const FTK_HSSI_PLL_LOCK_PORT& entry : t.lock_ports) {
        if (entry.element == atom->get_dev_element_enum()) lock_port = entry.lock_port;
    }
    if (lock_port == DB_MAX_OUTPUT_PORT_TYPE) FTK_IE("PLL must be either CDR or LC");
    CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(lock_port, 0);
    if (oterm != nullptr || !create) return oterm;
    oterm = t.atom_mod_util()->create_oterm(atom, lock_port, 0);
    FTK_IE_UNLESS(oterm != NULL);
    return oterm;
}

// With create off, atoms whose lock output does not exist are skipped, so the list may be shorter
// than the atom list.
void ftk_hssi_split_find_locks(const FTK_HSSI_TX_PLL_SPLIT_TABLE& t, FTK_MODULE_HSSI::OTERM_VECTOR* oterm_list,
                               const FTK_ATOM_VECTOR& atoms, bool create) {
    FTK_IE_UNLESS(oterm_list != NULL);
    oterm_list->clear();
    for (CDB_ATOM_NODE* atom : atoms) {
        if (CDB_ATOM_OTERM* oterm = ftk_hssi_split_find_lock(t, atom, create)) oterm_list->push_back(oterm);
    }
}

// Builds one logic cell that ANDs every output in the list, named uniquely after the original
// output with "_and" and placed in the original atom's partition, and returns its combinational
// output.
CDB_ATOM_OTERM* ftk_hssi_split_create_and_lcell(const FTK_HSSI_TX_PLL_SPLIT_TABLE& t,
                                                const FTK_MODULE_HSSI::OTERM_VECTOR& oterm_list,
                                                CDB_ATOM_OTERM* original_oterm) {
    FTK_IE_UNLESS(!(oterm_list.empty()) && original_oterm != NULL);
    FITCC_ENV* env = FITCC_ENV::get_env();
    FITCC_DESIGN* design = env->get_design();
    HDB_INSTANCE_NAME* name = design->create_unique_synthesized_name(original_oterm->get_name(), "_and", true);
    // Only the row with every input high is set; a LUT has 64 rows, so more than six
    // inputs leave no row for it.
    const size_t n = oterm_list.size();
    // Worked case: three inputs give (1 << 3) - 1 = 7, so only row 7 is set and the mask is 0x80;
    // six inputs set row 63, the top bit.
    const uint64_t and_lut_mask = n <= 6 ? uint64_t(1) << ((1u << n) - 1) : 0;
    FTK_IE_UNLESS(and_lut_mask != 0);
    CDB_ATOM_NODE* original_atom = original_oterm->get_my_node();
    CDB_ATOM_NODE* and_atom = CUT_LCELL_UTIL::create_specified_lcell_atom(
        MEM_MANAGER::get_default_segment(), env->get_internal_family_code(), name, original_atom->get_name(),
        static_cast<unsigned>(n), and_lut_mask, true, nullptr);
    FTK_IE_UNLESS(and_atom != NULL);
    if (FITCC_BOUNDARY_PORT_MANAGER* bpm = env->get_boundary_port_manager())
        bpm->assign_atom_to_partition(and_atom, bpm->get_partition_id(original_atom));
    design->insert_atom(and_atom, true);
    AMM_ATOM_MOD_UTILITY* atom_mod_util = t.atom_mod_util();
    for (size_t k = 0; k < n; ++k) {
        CDB_ATOM_OTERM* oterm = oterm_list[k];
        // The k-th output drives the input DATAA offset by k, so list order becomes input order.
        const DB_INPUT_PORT_TYPE iport = static_cast<DB_INPUT_PORT_TYPE>(DB_IPORT_DATAA + static_cast<int>(k));
        atom_mod_util->connect_oterm_to_iterm(oterm->get_my_node(), oterm->get_any_usage_as(),
                                              oterm->get_literal_index(), and_atom, iport, 0);
    }
    CDB_ATOM_OTERM* and_oterm = and_atom->get_output_term_by_type(DB_OPORT_COMBOUT, 0);
    FTK_IE_UNLESS(and_oterm != NULL);
    return and_oterm;
}

// Combines the outputs into a tree of AND cells of at most the configured width. Worked case with
// width 6 and 13 locks: the first level makes two cells from locks 0 to 5 and 6 to 11 and carries
// lock 12, the three survivors then feed one final cell.
CDB_ATOM_OTERM* ftk_hssi_split_build_and_tree(const FTK_HSSI_TX_PLL_SPLIT_TABLE& t,
                                              const FTK_MODULE_HSSI::OTERM_VECTOR& oterm_list,
                                              CDB_ATOM_OTERM* original_oterm) {
    // Read once per process on purpose: every compile of the process keeps the first value.
    // A LUT reads at most six inputs, so a larger setting means six.
    static const int s_max_lcell_inputs =
        std::min(ftk_cfg_get_int_in_range("ftk_module_hssi_bonding_max_lcell_inputs", 6, 2, INT_MAX), 6);
    FTK_IE_UNLESS(s_max_lcell_inputs >= 2);
    FTK_IE_UNLESS(oterm_list.size() >= 1);
    const size_t max_lcell_inputs = static_cast<size_t>(s_max_lcell_inputs);
    FTK_MODULE_HSSI::OTERM_VECTOR src_oterm_list = oterm_list;
    // A level runs while a full group fits; full groups become cells and any leftovers are carried
    // up unchanged, so each pass shrinks the list.
    while (src_oterm_list.size() >= max_lcell_inputs) {
        FTK_MODULE_HSSI::OTERM_VECTOR next_level;
        size_t k = 0;
        for (; k + max_lcell_inputs <= src_oterm_list.size(); k += max_lcell_inputs) {
            const FTK_MODULE_HSSI::OTERM_VECTOR group(
                src_oterm_list.begin() + static_cast<std::ptrdiff_t>(k),
                src_oterm_list.begin() + static_cast<std::ptrdiff_t>(k + max_lcell_inputs));
            next_level.push_back(ftk_hssi_split_create_and_lcell(t, group, original_oterm));
        }
        next_level.insert(next_level.end(), src_oterm_list.begin() + static_cast<std::ptrdiff_t>(k),
                          src_oterm_list.end());
        src_oterm_list.swap(next_level);
    }
    FTK_IE_UNLESS(!(src_oterm_list.empty()));
    // A lone survivor is already the AND of everything, or the only input, and needs no cell; six
    // locks with width 6 end here after one cell.
    if (src_oterm_list.size() < 2) return src_oterm_list.front();
    const size_t n = src_oterm_list.size();
    FTK_IE_UNLESS(n <= max_lcell_inputs);
    return ftk_hssi_split_create_and_lcell(t, src_oterm_list, original_oterm);
}

// Moves every input from the one output they share onto the new output, in the design and in the
// boundary port manager; the inputs must all share a source, and afterwards exactly one fan-out
// must remain on the old output.
void ftk_hssi_split_transfer_connections(const FTK_ITERM_VECTOR& iterms, CDB_ATOM_OTERM* new_oterm) {
    if (iterms.empty()) return;
    CDB_ATOM_OTERM* old_oterm = iterms.front()->get_source();
    for (const CDB_ATOM_ITERM* iterm : iterms)
        FTK_IE_UNLESS_TEXT(iterm->get_source() == old_oterm, "All iterms must have the same source");
    FITCC_ENV* env = FITCC_ENV::get_env();
    FITCC_DESIGN* design = env->get_design();
    for (CDB_ATOM_ITERM* iterm : iterms) {
        design->break_connection_between_iterm_and_oterm(old_oterm, iterm);
        design->insert_fanout(iterm, new_oterm);
    }
    FTK_IE_UNLESS_TEXT(old_oterm != NULL && old_oterm->has_fanout_exactly(1),
                       "Not all fan-outs from the oterm was transferred");
    if (FITCC_BOUNDARY_PORT_MANAGER* bpm = env->get_boundary_port_manager()) bpm->move_fanouts(old_oterm, new_oterm);
}

// For each candidate master, cuts a bonded group larger than its PLL's limit into channel-ordered
// slices, picks a new master per slice, gives each further master its own PLL copy and feeds the
// old lock's users the AND of all copies' locks. Worked case: LC limit 6, 14 members, offset 1
// give slices 0 to 5, 6 to 11 and 12 to 13, with masters at members 1, 7 and 13.
void ftk_hssi_split_bonded_groups(const FTK_HSSI_TX_PLL_SPLIT_TABLE& t, FTK_MODULE& module,
                                  const FTK_ATOM_VECTOR& candidates, std::span<const FTK_HSSI_SPLIT_PLL_LIMIT> limits,
                                  int master_channel_offset) {
    for (CDB_ATOM_NODE* master_atom : candidates) {
        FTK_ATOM_VECTOR bonded_cgbs;
        ftk_hssi_split_find_bonded_tx_cgbs(t, &bonded_cgbs, master_atom);
        if (bonded_cgbs.empty() || !ftk_hssi_split_can_split_group(t, master_atom)) continue;
        CDB_ATOM_NODE* master_pll_atom = ftk_hssi_split_find_pll(t, master_atom);
        FTK_IE_UNLESS(master_pll_atom != NULL);

        const FTK_HSSI_SPLIT_PLL_LIMIT* limit = nullptr;
        for (const FTK_HSSI_SPLIT_PLL_LIMIT& entry : limits)
            if (entry.element == master_pll_atom->get_dev_element_enum()) limit = &entry;
        // The PLL's kind must appear in the limit table; the limit then must be at least 2, with
        // the entry's condition text as the error message.
        if (limit == nullptr) FTK_IE("Unknown PLL type");
        FTK_IE_UNLESS_TEXT(limit->limit >= 2, limit->limit_condition);
        const size_t group_size = static_cast<size_t>(limit->limit);
        // A group that fits one PLL is left whole: with the CDR limit 5, five members are not
        // split.
        if (bonded_cgbs.size() <= group_size) continue;

        FTK_ATOM_VECTOR masters;
        for (size_t first = 0; first < bonded_cgbs.size(); first += group_size) {
            const size_t last = std::min(first + group_size, bonded_cgbs.size());
            const FTK_ATOM_VECTOR sub_group(bonded_cgbs.begin() + static_cast<std::ptrdiff_t>(first),
                                            bonded_cgbs.begin() + static_cast<std::ptrdiff_t>(last));
            const size_t offset = static_cast<size_t>(master_channel_offset);
            // An offset beyond a short last slice falls back to its last member; with offset 5, a
            // slice of two takes the second.
            CDB_ATOM_NODE* new_master = offset < sub_group.size() ? sub_group[offset] : sub_group.back();
            ftk_hssi_split_rewire_bonded_tx_cgbs(t, sub_group, new_master);
            masters.push_back(new_master);
        }
        ftk_hssi_split_rewire_pll_to_masters(t, masters, master_atom);

        // The lock's users are collected before any copy or AND cell exists, so only the original
        // users are moved and the tree's own input taken from this lock is not.
        CDB_ATOM_OTERM* lock_oterm = ftk_hssi_split_find_lock(t, master_pll_atom, false);
        FTK_ITERM_VECTOR lock_fanouts;
        if (lock_oterm != nullptr)
            for (CDB_ATOM_ITERM* f = lock_oterm->get_first_fanout(); f != nullptr; f = f->get_next_fanout())
                lock_fanouts.push_back(f);
        // The first master keeps the original PLL; each later master gets its own copy.
        for (size_t k = 1; k < masters.size(); ++k) ftk_hssi_split_duplicate_pll(t, module, masters[k]);

        if (lock_oterm != nullptr && lock_oterm->get_number_of_fanout() > 0) {
            FTK_ATOM_VECTOR plls;
            ftk_hssi_split_find_plls(t, &plls, masters);
            FTK_MODULE_HSSI::OTERM_VECTOR locks;
            ftk_hssi_split_find_locks(t, &locks, plls, true);
            // Fewer than two locks leave nothing to AND, and the original users stay on the
            // original lock.
            if (locks.size() >= 2)
                ftk_hssi_split_transfer_connections(lock_fanouts,
                                                    ftk_hssi_split_build_and_tree(t, locks, lock_oterm));
        }
    }
}

// Runs the split over every transceiver atom with limits read from configuration (CDR PLL 5 and LC
// PLL 6 channels by default, master offset 1), dumping the netlist before and after when dumping
// is on.
void FTK_MODULE_HSSI::duplicate_bonded_tx_plls() {
    // Read once per process on purpose: every compile of the process keeps the first values.
    // A group of one channel has nothing to split off; the offset counts from the first.
    static const int s_bonding_max_channels_for_cdr_pll =
        ftk_cfg_get_int_in_range("ftk_module_hssi_bonding_max_channels_for_cdr_pll", 5, 2, INT_MAX);
    static const int s_bonding_max_channels_for_lc_pll =
        ftk_cfg_get_int_in_range("ftk_module_hssi_bonding_max_channels_for_lc_pll", 6, 2, INT_MAX);
    static const int s_bonding_master_channel_offset =
        ftk_cfg_get_int_in_range("ftk_module_hssi_bonding_master_channel_offset", 1, 0, INT_MAX);
    static const bool s_dump_netlist = cfg_is_on("ftk_module_hssi_dump_netlist", false);
    // Shared by every call of the process, so each dump, before or after, gets a new number and a
    // new file.
    static int s_number_of_dumps = 0;
    FTK_IE_UNLESS(s_bonding_master_channel_offset >= 0);
    if (s_dump_netlist) dump_netlist("hssi_before_duplicate_bonded_tx_plls", ++s_number_of_dumps);

    const FTK_HSSI_SPLIT_PLL_LIMIT limits[] = {
        {DEV_ELEMENT_LC_PLL, s_bonding_max_channels_for_lc_pll, "s_bonding_max_channels_for_lc_pll >= 2"},
        {DEV_ELEMENT_CDR_PLL, s_bonding_max_channels_for_cdr_pll, "s_bonding_max_channels_for_cdr_pll >= 2"},
    };
    // Atoms the split creates are not masters of their own.
    FTK_ATOM_VECTOR candidates;
    // The candidates are copied before splitting, so atoms added during the split are never
    // visited as candidates.
    for (const HSSI_ATOM& candidate : m_hssi_atoms) candidates.push_back(candidate.first);
    ftk_hssi_split_bonded_groups(FTK_HSSI_TX_PLL_SPLIT, *this, candidates, limits, s_bonding_master_channel_offset);
    if (s_dump_netlist) dump_netlist("hssi_after_duplicate_bonded_tx_plls", ++s_number_of_dumps);
}

// Writes the current atom netlist to "<compile name>_<label>_<number>.abo" after making the name
// safe for files, logging where the file goes.
void ftk_hssi_dump_netlist(FITCC_ENV* env, const char* label, int number) {
    CUT_ATOM_DUMPER dumper(env->get_chip_db_entry());
    // The revision names the file but never its folder: dumps stay in the dump folder,
    // which stands for the database directory.
    const std::string file_name =
        fio_safe_file_name(stl_sprintf("%s_%s_%d.abo", env->get_cmp()->get_compile_name(), label, number));
    ftk_msg_debug("Dumping atom netlist for %s with id %d to %s", label, number,
                  fio_dump_file_path(file_name).c_str());
    dumper.dump_current_atom_netlist(file_name, true);
}
