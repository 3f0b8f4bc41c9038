#include <algorithm>
#include <climits>
#include <cstdint>

#include "fitter/ftk/hssi/ftk_hssi_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_steps.h"
#include "fitter/ftk/hssi/ftk_hssi_port_rotation_steps.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/wys_info.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_lcell_util.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"
#include "host/mem/mem.h"

namespace {

unsigned short rewiring_iport_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
    return WYS_INFO::get_input_port_map_value(atom->get_wysiwyg_type(), port, 1).size;
}

// A PLL's lock output by the PLL's element kind.
struct FTK_HSSI_PLL_LOCK_PORT {
    DEV_ELEMENT_ENUM element;
    DB_OUTPUT_PORT_TYPE lock_port;
};

constexpr FTK_HSSI_PLL_LOCK_PORT FTK_HSSI_PLL_LOCK_PORTS[] = {
    {DEV_ELEMENT_LC_PLL, DB_OPORT_LC_PLL_LOCKED},
    {DEV_ELEMENT_CDR_PLL, DB_OPORT_CDR_PLL_LOCKED},
};

}  // namespace

CDB_ATOM_ITERM* ftk_hssi_create_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE iport, unsigned literal_index) {
    FTK_IE_UNLESS(atom != NULL && atom->implements(iport) && literal_index <= USHRT_MAX);
    const unsigned short index = static_cast<unsigned short>(literal_index);
    if (CDB_ATOM_ITERM* existing = atom->get_input_term_by_type(iport, index)) return existing;
    CDB_ATOM_ITERM* iterm = atom->create_input_term(iport, MEM_MANAGER::get_default_segment());
    if (!atom->has_ordered_input_position(iport)) {
        atom->insert_type_unsafe_unordered_fanin_term(iterm);
        iterm->set_literal_index(index);
    } else {
        FTK_IE_UNLESS_TEXT(index == 0, "Expect iterm in ordered section");
        atom->set_input_term_by_type(iterm, iport, index);
    }
    return iterm;
}

void ftk_hssi_retype_iterm(CDB_ATOM_ITERM* iterm, DB_INPUT_PORT_TYPE port) {
    while (iterm->begin_usage() != iterm->end_usage()) iterm->clear_usage_as(*iterm->begin_usage());
    iterm->set_usage_as(port);
    iterm->set_port_type(port);
}

void ftk_hssi_set_iterm_logical_vcc(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE iport, unsigned literal_index) {
    ftk_hssi_create_iterm(atom, iport, literal_index)->set_logical_vcc();
}

void FTK_MODULE_HSSI::move_bundle_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE old_iport_type,
                                        DB_INPUT_PORT_TYPE new_iport_type) {
    ftk_hssi_move_bundle_iterm(atom, old_iport_type, new_iport_type);
}

void FTK_MODULE_HSSI::move_fanout_to(CDB_ATOM_ITERM* fanout_iterm, CDB_ATOM_NODE* new_src_atom,
                                     DB_OUTPUT_PORT_TYPE new_src_port_type, uint16_t new_src_port_index) {
    ftk_hssi_move_fanout_to(rotation_context(), fanout_iterm, new_src_atom, new_src_port_type, new_src_port_index);
}

void FTK_MODULE_HSSI::transfer_connections(const FTK_ITERM_VECTOR& iterms, CDB_ATOM_OTERM* new_oterm) {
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

void FTK_MODULE_HSSI::disconnect_iport_bundle(CDB_ATOM_NODE* atom, unsigned num_ports, const DB_INPUT_PORT_TYPE* iports,
                                              AMM_ATOM_MOD_UTILITY* atom_mod_util) {
    for (unsigned p = 0; p < num_ports; ++p) {
        const unsigned short width = rewiring_iport_width(atom, iports[p]);
        for (unsigned short i = 0; i < width; ++i) {
            const bool disconnected = atom_mod_util->disconnect_iterm(atom->get_input_term_by_type(iports[p], i));
            FTK_IE_UNLESS_TEXT(disconnected, "Unexpected wiring failure");
        }
    }
}

void FTK_MODULE_HSSI::connect_iport_bundle(CDB_ATOM_NODE* src_atom, CDB_ATOM_NODE* dst_atom, unsigned num_ports,
                                           const DB_OUTPUT_PORT_TYPE* oports, const DB_INPUT_PORT_TYPE* iports,
                                           AMM_ATOM_MOD_UTILITY* atom_mod_util) {
    for (unsigned p = 0; p < num_ports; ++p) {
        const unsigned short width = rewiring_iport_width(dst_atom, iports[p]);
        for (unsigned short i = 0; i < width; ++i)
            atom_mod_util->connect_oterm_to_iterm(src_atom, oports[p], i, dst_atom, iports[p], i);
    }
}

void FTK_MODULE_HSSI::find_chained_atoms(FTK_ATOM_LIST* chained_atom_list, CDB_ATOM_NODE* atom,
                                         DB_OUTPUT_PORT_TYPE oport, DB_INPUT_PORT_TYPE iport) const {
    ftk_hssi_find_chained_atoms(chained_atom_list, atom, oport, iport);
}

void FTK_MODULE_HSSI::reorder_atom_list_by_placement(FTK_ATOM_LIST* ordered_atom_list, const GID_VECTOR& gids,
                                                     const FTK_ATOM_LIST& atoms) const {
    ftk_hssi_reorder_atom_list_by_placement(m_fpp_design, ordered_atom_list, gids, atoms);
}

void FTK_MODULE_HSSI::rewire_chained_atoms(const FTK_ATOM_LIST& atoms, DB_OUTPUT_PORT_TYPE oport, uint16_t oport_index,
                                           DB_INPUT_PORT_TYPE iport, uint16_t iport_index) {
    if (atoms.empty()) return;
    ftk_hssi_rewire_chained_atoms(ftk_hssi_get_atom_mod_util(), atoms, oport, oport_index, iport, iport_index);
}

CDB_ATOM_OTERM* FTK_MODULE_HSSI::find_pll_lock_oterm(CDB_ATOM_NODE* atom, bool create) {
    FTK_IE_UNLESS(atom != NULL);
    DB_OUTPUT_PORT_TYPE lock_port = DB_MAX_OUTPUT_PORT_TYPE;
    for (const FTK_HSSI_PLL_LOCK_PORT& entry : FTK_HSSI_PLL_LOCK_PORTS) {
        if (entry.element == atom->get_dev_element_enum()) lock_port = entry.lock_port;
    }
    if (lock_port == DB_MAX_OUTPUT_PORT_TYPE) FTK_IE("PLL must be either CDR or LC");
    CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(lock_port, 0);
    if (oterm != nullptr || !create) return oterm;
    oterm = ftk_hssi_get_atom_mod_util()->create_oterm(atom, lock_port, 0);
    FTK_IE_UNLESS(oterm != NULL);
    return oterm;
}

void FTK_MODULE_HSSI::find_pll_lock_oterm(OTERM_VECTOR* oterm_list, const FTK_ATOM_VECTOR& atoms, bool create) {
    FTK_IE_UNLESS(oterm_list != NULL);
    oterm_list->clear();
    for (CDB_ATOM_NODE* atom : atoms) {
        if (CDB_ATOM_OTERM* oterm = find_pll_lock_oterm(atom, create)) oterm_list->push_back(oterm);
    }
}

CDB_ATOM_OTERM* FTK_MODULE_HSSI::create_and_lcell(const OTERM_VECTOR& oterm_list, CDB_ATOM_OTERM* original_oterm) {
    FTK_IE_UNLESS(!(oterm_list.empty()) && original_oterm != NULL);
    FITCC_ENV* env = FITCC_ENV::get_env();
    FITCC_DESIGN* design = env->get_design();
    HDB_INSTANCE_NAME* name = design->create_unique_synthesized_name(original_oterm->get_name(), "_and", true);
    // Only the row with every input high is set; a LUT has 64 rows, so more than six
    // inputs leave no row for it.
    const size_t n = oterm_list.size();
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
    AMM_ATOM_MOD_UTILITY* atom_mod_util = ftk_hssi_get_atom_mod_util();
    for (size_t k = 0; k < n; ++k) {
        CDB_ATOM_OTERM* oterm = oterm_list[k];
        const DB_INPUT_PORT_TYPE iport = static_cast<DB_INPUT_PORT_TYPE>(DB_IPORT_DATAA + static_cast<int>(k));
        atom_mod_util->connect_oterm_to_iterm(oterm->get_my_node(), oterm->get_any_usage_as(),
                                              oterm->get_literal_index(), and_atom, iport, 0);
    }
    CDB_ATOM_OTERM* and_oterm = and_atom->get_output_term_by_type(DB_OPORT_COMBOUT, 0);
    FTK_IE_UNLESS(and_oterm != NULL);
    return and_oterm;
}

CDB_ATOM_OTERM* FTK_MODULE_HSSI::build_and_logic_tree(const OTERM_VECTOR& oterm_list, CDB_ATOM_OTERM* original_oterm) {
    // A LUT reads at most six inputs, so a larger setting means six.
    static const int s_max_lcell_inputs = std::min(cfg_get_int_value("ftk_module_hssi_bonding_max_lcell_inputs", 6), 6);
    FTK_IE_UNLESS(s_max_lcell_inputs >= 2);
    FTK_IE_UNLESS(oterm_list.size() >= 1);
    const size_t max_lcell_inputs = static_cast<size_t>(s_max_lcell_inputs);
    OTERM_VECTOR src_oterm_list = oterm_list;
    while (src_oterm_list.size() >= max_lcell_inputs) {
        OTERM_VECTOR next_level;
        size_t k = 0;
        for (; k + max_lcell_inputs <= src_oterm_list.size(); k += max_lcell_inputs) {
            const OTERM_VECTOR group(src_oterm_list.begin() + static_cast<std::ptrdiff_t>(k),
                                     src_oterm_list.begin() + static_cast<std::ptrdiff_t>(k + max_lcell_inputs));
            next_level.push_back(create_and_lcell(group, original_oterm));
        }
        next_level.insert(next_level.end(), src_oterm_list.begin() + static_cast<std::ptrdiff_t>(k),
                          src_oterm_list.end());
        src_oterm_list.swap(next_level);
    }
    FTK_IE_UNLESS(!(src_oterm_list.empty()));
    if (src_oterm_list.size() < 2) return src_oterm_list.front();
    const size_t n = src_oterm_list.size();
    FTK_IE_UNLESS(n <= max_lcell_inputs);
    return create_and_lcell(src_oterm_list, original_oterm);
}
