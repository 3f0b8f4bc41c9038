// Bonded transmit groups larger than one PLL may drive: the split into sub-groups with
// masters and PLLs of their own, and the netlist dumps around it.
#include <algorithm>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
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
#include "host/fio/fio_dump.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_region_constraint.h"
#include "host/gen/gen.h"

namespace {

constexpr DB_OUTPUT_PORT_TYPE s_split_bonded_clock_output = static_cast<DB_OUTPUT_PORT_TYPE>(5800);
constexpr DB_INPUT_PORT_TYPE s_split_member_inputs[] = {
    static_cast<DB_INPUT_PORT_TYPE>(4773), static_cast<DB_INPUT_PORT_TYPE>(4774),
    static_cast<DB_INPUT_PORT_TYPE>(4775), static_cast<DB_INPUT_PORT_TYPE>(4776)};
constexpr DB_INPUT_PORT_TYPE s_split_cdr_pll_clock_input = static_cast<DB_INPUT_PORT_TYPE>(3150);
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

bool split_is_member_input(const CDB_ATOM_ITERM* iterm) {
    for (DB_INPUT_PORT_TYPE port : s_split_member_inputs)
        if (iterm->is_used_as(port)) return true;
    return false;
}

}  // namespace

void ftk_hssi_find_bonded_tx_cgbs(FTK_ATOM_VECTOR* bonded_atom_list, CDB_ATOM_NODE* master_atom) {
    FTK_IE_UNLESS(bonded_atom_list != NULL && master_atom != NULL);
    FTK_ATOM_VECTOR().swap(*bonded_atom_list);
    if (master_atom->get_dev_element_enum() != DEV_ELEMENT_HSSI_PMA_TX_CGB) return;
    const CDB_ATOM_OTERM* oterm = master_atom->get_output_term_by_type(s_split_bonded_clock_output, 0);
    if (oterm == nullptr) return;
    for (CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != nullptr; fanout = fanout->get_next_fanout())
        if (split_is_member_input(fanout)) bonded_atom_list->push_back(fanout->get_my_node());
    std::sort(bonded_atom_list->begin(), bonded_atom_list->end(), ftk_hssi_less_atom_channel_number);
}

CDB_ATOM_NODE* FTK_MODULE_HSSI::find_pll_driving_tx_cgb(CDB_ATOM_NODE* atom) const {
    FTK_IE_UNLESS(atom != NULL);
    CDB_ATOM_NODE* pll_atom = nullptr;
    for (DB_INPUT_PORT_TYPE port : FTK_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY) {
        const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, 0);
        if (iterm != nullptr && iterm->get_source() != nullptr) pll_atom = iterm->get_source()->get_my_node();
    }
    return pll_atom;
}

void FTK_MODULE_HSSI::find_pll_driving_tx_cgb(FTK_ATOM_VECTOR* pll_atom_list, const FTK_ATOM_VECTOR& atoms) const {
    FTK_IE_UNLESS(pll_atom_list != NULL);
    pll_atom_list->clear();
    for (CDB_ATOM_NODE* atom : atoms)
        if (CDB_ATOM_NODE* pll_atom = find_pll_driving_tx_cgb(atom)) pll_atom_list->push_back(pll_atom);
}

bool FTK_MODULE_HSSI::can_split_bonded_tx_cgb_group(CDB_ATOM_NODE* master_atom) const {
    bool keep_whole = false;
    if (!cga_current_interface()->get_bool_data(master_atom, CGA_BOOL_HSSI_TX_CGB_KEEP_BONDED_GROUP, &keep_whole) ||
        keep_whole)
        return false;
    const CDB_ATOM_ITERM* pcs_iterm = ftk_hssi_traverse_netlist(master_atom, s_split_pcs_walk);
    if (pcs_iterm == nullptr) return true;
    int mode = 0;
    if (!cga_current_interface()->get_enum_data(pcs_iterm->get_my_node(), CGA_ENUM_HSSI_8G_TX_PROT_MODE, &mode))
        return true;
    return std::find(std::begin(s_split_keep_whole_modes), std::end(s_split_keep_whole_modes), mode) ==
           std::end(s_split_keep_whole_modes);
}

void FTK_MODULE_HSSI::rewire_bonded_tx_cgbs(const FTK_ATOM_VECTOR& cgbs, CDB_ATOM_NODE* master_atom) {
    AMM_ATOM_MOD_UTILITY* atom_mod_util = ftk_hssi_get_atom_mod_util();
    for (CDB_ATOM_NODE* cgb : cgbs) {
        for (const auto& row : FTK_HSSI_BONDED_CLK_IPORTS) {
            for (DB_INPUT_PORT_TYPE port : row) {
                const WYS_INPUT_PORT_MAP_VALUE bonded_clk_iport_map_value =
                    WYS_INFO::get_input_port_map_value(cgb->get_wysiwyg_type(), port, 1);
                FTK_IE_UNLESS(bonded_clk_iport_map_value.size > 0);
                for (unsigned short index = 0; index < bonded_clk_iport_map_value.size; ++index) {
                    CDB_ATOM_ITERM* iterm = cgb->get_input_term_by_type(port, index);
                    if (iterm == nullptr || iterm->get_source() == nullptr ||
                        iterm->get_source()->get_my_node() == master_atom)
                        continue;
                    const DB_OUTPUT_PORT_TYPE src_port = iterm->get_source()->get_any_usage_as();
                    const unsigned short src_index = iterm->get_source()->get_literal_index();
                    AMM_CONNECTION bonded_clk_connection;
                    atom_mod_util->disconnect_iterm(iterm, bonded_clk_connection);
                    bonded_clk_connection.src_atom = master_atom;
                    bonded_clk_connection.src_port_type = src_port;
                    bonded_clk_connection.src_port_index = src_index;
                    bonded_clk_connection.src_oterm = nullptr;
                    FTK_IE_UNLESS(bonded_clk_connection.boundary_port_id == BPM_OPEN);
                    atom_mod_util->connect_iterm(bonded_clk_connection);
                }
            }
        }
    }
}

void FTK_MODULE_HSSI::rewire_pll_to_master_tx_cgbs(const FTK_ATOM_VECTOR& masters, CDB_ATOM_NODE* master_atom) {
    FTK_IE_UNLESS(master_atom != NULL);
    AMM_ATOM_MOD_UTILITY* atom_mod_util = ftk_hssi_get_atom_mod_util();
    bool former_master_kept = false;
    for (CDB_ATOM_NODE* new_master : masters) {
        if (new_master == master_atom) {
            former_master_kept = true;
            continue;
        }
        for (DB_INPUT_PORT_TYPE port : FTK_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY) {
            CDB_ATOM_ITERM* pll_dst_iterm = new_master->get_input_term_by_type(port, 0);
            if (pll_dst_iterm == nullptr) continue;
            FTK_IE_UNLESS(pll_dst_iterm->get_source() == NULL);
            pll_dst_iterm->disconnect_from_source(CDB_CONNECT_STATE_RELEASED);
        }
        for (DB_INPUT_PORT_TYPE port : FTK_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY) {
            if (const CDB_ATOM_ITERM* pll_src_iterm = master_atom->get_input_term_by_type(port, 0))
                atom_mod_util->copy_iterm(pll_src_iterm, new_master, port, 0);
        }
        int clock_source = 0;
        cga_current_interface()->get_enum_data(master_atom, CGA_ENUM_X1_CLOCK_SOURCE_SEL, &clock_source);
        cga_current_interface()->set_enum_data(new_master, CGA_ENUM_X1_CLOCK_SOURCE_SEL, clock_source);
    }
    if (former_master_kept) return;
    for (DB_INPUT_PORT_TYPE port : FTK_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY) {
        CDB_ATOM_ITERM* iterm = master_atom->get_input_term_by_type(port, 0);
        if (iterm != nullptr && iterm->is_marked_connected())
            iterm->disconnect_from_source(CDB_CONNECT_STATE_UNCONNECTED);
    }
    cga_current_interface()->set_enum_data(master_atom, CGA_ENUM_X1_CLOCK_SOURCE_SEL, s_split_x1_clock_unused);
}

void FTK_MODULE_HSSI::duplicate_pll_driving_tx_cgb(CDB_ATOM_NODE* atom) {
    FTK_IE_UNLESS(atom != NULL);
    const std::vector<CDB_ATOM_NODE*> destinations(1, atom);
    for (DB_INPUT_PORT_TYPE port : FTK_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY) {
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
        duplicate_atoms(sources, destinations, false, new_atoms);
    }
}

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

bool FTK_MODULE_HSSI::apply_duplicated_atom_location_constraints() {
    for (const auto& [atom_id, box] : m_duplicated_atom_bboxes) {
        FPP_CELL* cell = m_fpp_design->get_cell_by_payload(static_cast<int64_t>(atom_id));
        FTK_IE_UNLESS_TEXT(cell != NULL, "Cannot find cell for given atom");
        cell->set_region_constraint(new FPP_REGION_CONSTRAINT(box, nullptr, std::string()));
    }
    m_duplicated_atom_bboxes.clear();
    return true;
}

void FTK_MODULE_HSSI::duplicate_bonded_tx_plls() {
    static const int s_bonding_max_channels_for_cdr_pll =
        cfg_get_int_value("ftk_module_hssi_bonding_max_channels_for_cdr_pll", 5);
    static const int s_bonding_max_channels_for_lc_pll =
        cfg_get_int_value("ftk_module_hssi_bonding_max_channels_for_lc_pll", 6);
    static const int s_bonding_master_channel_offset =
        cfg_get_int_value("ftk_module_hssi_bonding_master_channel_offset", 1);
    static const bool s_dump_netlist = cfg_is_on("ftk_module_hssi_dump_netlist", false);
    static int s_number_of_dumps = 0;
    FTK_IE_UNLESS(s_bonding_master_channel_offset >= 0);
    if (s_dump_netlist) dump_netlist("hssi_before_duplicate_bonded_tx_plls", ++s_number_of_dumps);

    // Atoms the split creates are not masters of their own.
    const VECTOR<HSSI_ATOM> candidates = m_hssi_atoms;
    for (const HSSI_ATOM& candidate : candidates) {
        CDB_ATOM_NODE* master_atom = candidate.first;
        FTK_ATOM_VECTOR bonded_cgbs;
        ftk_hssi_find_bonded_tx_cgbs(&bonded_cgbs, master_atom);
        if (bonded_cgbs.empty() || !can_split_bonded_tx_cgb_group(master_atom)) continue;
        CDB_ATOM_NODE* master_pll_atom = find_pll_driving_tx_cgb(master_atom);
        FTK_IE_UNLESS(master_pll_atom != NULL);

        int limit = s_bonding_max_channels_for_cdr_pll;
        if (master_pll_atom->get_dev_element_enum() == DEV_ELEMENT_LC_PLL) {
            FTK_IE_UNLESS(s_bonding_max_channels_for_lc_pll >= 2);
            limit = s_bonding_max_channels_for_lc_pll;
        } else if (master_pll_atom->get_dev_element_enum() == DEV_ELEMENT_CDR_PLL) {
            FTK_IE_UNLESS(s_bonding_max_channels_for_cdr_pll >= 2);
        } else {
            FTK_IE("Unknown PLL type");
        }
        const size_t group_size = static_cast<size_t>(limit);
        if (bonded_cgbs.size() <= group_size) continue;

        FTK_ATOM_VECTOR masters;
        for (size_t first = 0; first < bonded_cgbs.size(); first += group_size) {
            const size_t last = std::min(first + group_size, bonded_cgbs.size());
            const FTK_ATOM_VECTOR sub_group(bonded_cgbs.begin() + static_cast<std::ptrdiff_t>(first),
                                            bonded_cgbs.begin() + static_cast<std::ptrdiff_t>(last));
            const size_t offset = static_cast<size_t>(s_bonding_master_channel_offset);
            CDB_ATOM_NODE* new_master = offset < sub_group.size() ? sub_group[offset] : sub_group.back();
            rewire_bonded_tx_cgbs(sub_group, new_master);
            masters.push_back(new_master);
        }
        rewire_pll_to_master_tx_cgbs(masters, master_atom);

        CDB_ATOM_OTERM* lock_oterm = find_pll_lock_oterm(master_pll_atom, false);
        FTK_ITERM_VECTOR lock_fanouts;
        if (lock_oterm != nullptr)
            for (CDB_ATOM_ITERM* f = lock_oterm->get_first_fanout(); f != nullptr; f = f->get_next_fanout())
                lock_fanouts.push_back(f);
        for (size_t k = 1; k < masters.size(); ++k) duplicate_pll_driving_tx_cgb(masters[k]);

        if (lock_oterm != nullptr && lock_oterm->get_number_of_fanout() > 0) {
            FTK_ATOM_VECTOR plls;
            find_pll_driving_tx_cgb(&plls, masters);
            OTERM_VECTOR locks;
            find_pll_lock_oterm(&locks, plls, true);
            if (locks.size() >= 2) {
                CDB_ATOM_OTERM* and_oterm = build_and_logic_tree(locks, lock_oterm);
                transfer_connections(lock_fanouts, and_oterm);
            }
        }
    }
    if (s_dump_netlist) dump_netlist("hssi_after_duplicate_bonded_tx_plls", ++s_number_of_dumps);
}

void FTK_MODULE_HSSI::dump_netlist(const char* label, int number) const {
    CUT_ATOM_DUMPER dumper(m_env->get_chip_db_entry());
    // The revision names the file but never its folder: dumps stay in the dump folder,
    // which stands for the database directory.
    const std::string file_name = fio_safe_file_name(
        stl_sprintf("%s_%s_%d.abo", m_env->get_cmp()->get_compile_name(), label, number));
    ftk_msg_debug("Dumping atom netlist for %s with id %d to %s", label, number,
                  fio_dump_file_path(file_name).c_str());
    dumper.dump_current_atom_netlist(file_name, true);
}
