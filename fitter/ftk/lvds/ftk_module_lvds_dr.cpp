/*
 * Shares the LVDS placement steps between FTK_MODULE_LVDS_DR and FTK_MODULE_LVDS_MT through
 * FTK_MODULE_LVDS_DR_MT_IMPL. That class reads its titles, dump switches and DPA settings from an
 * FTK_LVDS_DR_MT_FAMILY table such as s_dr_family. Each class's constructor has
 * FTK_LVDS_DR_MT_VOCABULARY intern the FPP symbols that class owns, and later steps compare and
 * build by those symbol fields. create_device classifies IO cluster locations, links channels,
 * builds the clock and DPA device, then adds rotators for the PLL LVDS output's LVDSCLK and LOADEN
 * ports; create_design builds cells, links them, adds shared RE cells and placement callbacks.
 * FTK_LVDS_BLOCK_WALK tables find blocks by searching an RE fanout from a start block's output
 * port, and the port tables map port enums to symbol pairs.
 */
#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"

#include <algorithm>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/io/ftk_change_io_std_util.h"
#include "fitter/ftk/fpp/ftk_port_rotation_util.h"
#include "fitter/ftk/lvds/ftk_module_lvds_mt.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_element_desc.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/fpp/fpp_rand.h"
#include "host/gen/gen.h"

namespace {

// Dump switch states are shared by every module built from s_dr_family; each state reads its
// config switch once and counts the dumps taken so far.
FTK_LVDS_DUMP_STATE s_dr_design_dumps;
FTK_LVDS_DUMP_STATE s_dr_post_process_dumps;
FTK_LVDS_INT_SETTING_STATE s_dr_pll_lvds_output_hops;

// The family's fields are set by position, so each entry must stay in the order
// FTK_LVDS_DR_MT_FAMILY declares them. The title strings name the profile bins and message
// prefixes used in create_device, create_design and pre_placement_legality_checks.
const FTK_LVDS_DR_MT_FAMILY s_dr_family = {
    "FTK_MODULE_LVDS_DR",
    "FTK_MODULE_LVDS_DR ::",
    "FTK_MODULE_LVDS_DR::create_device",
    "FTK_MODULE_LVDS_DR::create_design",
    "FTK_MODULE_LVDS_DR::pre_placement_legality_checks",
    "FTK_MODULE_LVDS_DR::post_process_legal_placement",
    &s_dr_design_dumps,
    &s_dr_post_process_dumps,
    true,
    &s_dr_pll_lvds_output_hops,
    10,
    {DEV_ELEMENT_SERDES_DPA, {DB_IPORT_DPA_RX_FCLK, DB_IPORT_DPA_TX_FCLK}, 2},
    {DEV_ELEMENT_SERDES_DPA, {DB_IPORT_DPA_RX_LOADEN, DB_IPORT_DPA_TX_LOADEN}, 2},
    "FTK_MODULE_LVDS_DR::create_leaf_cells_from_netlist",
    "rx_io_cluster_cell!=NULL  \"FPP cell is not a child of IO_CLUSTER.\"",
    "tx_io_cluster_cell!=NULL  \"FPP cell is not a child of IO_CLUSTER.\"",
    true,
    true,
    false,
    true,
};


using LVDS_WALK = FTK_LVDS_BLOCK_WALK;

// Each walk lists, in order: the start block's output port, the RE type searched, the hop limit,
// the target block element and its input port, and the count rule. Then come the texts for a
// missing start RE, a wrong count, a bad found RE, a missing block and a missing location. This
// walk leads from an IO pad's PAD_OUT within two hops to exactly one input buffer. Its location
// text is null because it is used only through walk_to_blocks.
const LVDS_WALK s_lvds_pad_to_ibuf_walk = {
    DB_OPORT_PAD_OUT, DEV_ELEMENT_IO_INPUT_BUFFER_INPUT, 2, DEV_ELEMENT_IO_INPUT_BUFFER, DB_IPORT_IBUF_IN,
    LVDS_WALK::EXACTLY_ONE,
    "re_gid!=DEV_ILLEGAL_GLOBAL_ID  \"Expect IO PAD to have PAD_OUT port.\"",
    "(gid_vec.size() == 1)  \"Expect only one IBUF connected to IO PAD\"",
    "re_gid!=DEV_ILLEGAL_GLOBAL_ID  \"Expect IO PAD to drive an IBUF\"",
    "ibuf_gid!=DEV_ILLEGAL_GLOBAL_ID  \"Expect an DDEV_ELEMENT_IO_INPUT_BUFFER_INPUT to connect to an "
    "DEV_ELEMENT_IO_INPUT_BUFFER block\"",
    nullptr,
};
const char s_lvds_dpa_block_text[] =
    "dpa_gid!=DEV_ILLEGAL_GLOBAL_ID  \"Expect an DEV_ELEMENT_SERDES_DPA_INPUT to connect to an "
    "DEV_ELEMENT_SERDES_DPA block\"";
const char s_lvds_dpa_location_text[] = "dpa_loc!=NULL  \"Can't find DPA FPP location given dpa GID.\"";
const char s_lvds_fifo_block_text[] =
    "fifo_gid!=DEV_ILLEGAL_GLOBAL_ID  \"Expect an DEV_ELEMENT_IR_FIFO_USERDES_INPUT to connect to an "
    "DEV_ELEMENT_IR_FIFO_USERDES block\"";
// An input buffer may drive no DPA, so the rule is at most one, and get_dpa_from_rx_pad returns
// null when none is found.
const LVDS_WALK s_lvds_ibuf_to_dpa_walk = {
    DB_OPORT_BUFFER_OUT, DEV_ELEMENT_SERDES_DPA_INPUT, 3, DEV_ELEMENT_SERDES_DPA, DB_IPORT_DPA_DATAIN,
    LVDS_WALK::AT_MOST_ONE,
    "re_gid!=DEV_ILLEGAL_GLOBAL_ID  \"Expect IO IBUF to have BUFFER_OUT port.\"",
    "(gid_vec.size() == 1)  \"Expect only one DPA SERDES connected to IO IBUF\"",
    "re_gid!=DEV_ILLEGAL_GLOBAL_ID  \"Expect IO IBUF to drive a DPA\"",
    s_lvds_dpa_block_text,
    s_lvds_dpa_location_text,
};
// A TX FIFO may reach no DPA within twelve hops; create_lvds_tx_dpa_links then leaves that cluster
// unlinked.
const LVDS_WALK s_lvds_tx_fifo_to_dpa_walk = {
    DB_OPORT_TXOUT, DEV_ELEMENT_SERDES_DPA_INPUT, 12, DEV_ELEMENT_SERDES_DPA, DB_IPORT_DPA_ULVDSOUT,
    LVDS_WALK::AT_MOST_ONE,
    "re_gid!=DEV_ILLEGAL_GLOBAL_ID  \"Expect FIFO USERDES to have a TXOUT port.\"",
    "(gid_vec.size() == 1)  \"Expect only one DPA SERDES connected to TX FIFO\"",
    "re_gid!=DEV_ILLEGAL_GLOBAL_ID  \"Expect a TX SER FIFO to drive a DPA\"",
    s_lvds_dpa_block_text,
    s_lvds_dpa_location_text,
};
// Leads from a FIFO's BSLIPOUT to the one FIFO it drives through BSLIPIN;
// add_rx_fifo_to_io_cluster places that bonded FIFO under the RX cluster.
const LVDS_WALK s_lvds_bonded_fifo_walk = {
    DB_OPORT_BSLIPOUT, DEV_ELEMENT_IR_FIFO_USERDES_INPUT, 6, DEV_ELEMENT_IR_FIFO_USERDES, DB_IPORT_BSLIPIN,
    LVDS_WALK::EXACTLY_ONE,
    "re_gid!=DEV_ILLEGAL_GLOBAL_ID  \"Expect FIFO USERDES to have a BSLIPOUT port.\"",
    "(gid_vec.size() == 1)  \"Expect bonded fifo input GID count to be 1\"",
    "re_gid!=DEV_ILLEGAL_GLOBAL_ID  \"Expect a RX BSLIP FIFO to drive a RX DESER FIFO\"",
    s_lvds_fifo_block_text,
    "bonded_fifo_loc!=NULL  \"Can't find RX DESER FIFO FPP location given deser_fifo GID.\"",
};
// Every DPA must reach exactly one FIFO's DINFIFORX from its ULVDSIN port.
const LVDS_WALK s_lvds_dpa_to_rx_fifo_walk = {
    DB_OPORT_ULVDSIN, DEV_ELEMENT_IR_FIFO_USERDES_INPUT, 12, DEV_ELEMENT_IR_FIFO_USERDES, DB_IPORT_DINFIFORX,
    LVDS_WALK::EXACTLY_ONE,
    "re_gid!=DEV_ILLEGAL_GLOBAL_ID  \"Expect DPA to have a ULVDSIN output port.\"",
    "gid_vec.size()==1  \"Expect bonded fifo input GID count to be 1\"",
    "re_gid!=DEV_ILLEGAL_GLOBAL_ID  \"Expect a DPA to drive a RX BSLIP FIFO\"",
    s_lvds_fifo_block_text,
    "fifo_loc!=NULL  \"Can't find RX BSLIP FIFO FPP location given fifo GID.\"",
};
// A DPA's TX_LOCAL_FCLK must reach at least one FIFO WRITECLK, and every one found is returned.
const LVDS_WALK s_lvds_dpa_to_tx_fifos_walk = {
    DB_OPORT_TX_LOCAL_FCLK, DEV_ELEMENT_IR_FIFO_USERDES_INPUT, 12, DEV_ELEMENT_IR_FIFO_USERDES,
    DB_IPORT_FIFO_WRITECLK, LVDS_WALK::AT_LEAST_ONE,
    "re_gid!=DEV_ILLEGAL_GLOBAL_ID  \"Expect DPA to have a TX_LOCAL_FCLK output port.\"",
    "gid_vec.size()>= 1  \"Expect fifo writeclk input GID count to be >= 1\"",
    "re_gid!=DEV_ILLEGAL_GLOBAL_ID  \"Expect DPA TX local fclk to drive FIFO writeclk\"",
    s_lvds_fifo_block_text,
    "fifo_loc!=NULL  \"Can't find TX SER FIFO FPP location given fifo GID.\"",
};

}  // namespace

// A row without a member of a class is not in that class's vocabulary.
struct FTK_LVDS_DR_MT_VOCABULARY::ROW {
    // text is the name interned; dr and mt point at the field each class sets, and a null pointer
    // means the symbol is not part of that class.
    const char* text;
    FPP_SYMBOL FTK_MODULE_LVDS_DR::* dr;
    FPP_SYMBOL FTK_MODULE_LVDS_MT::* mt;
};

// column picks the dr or mt pointer of every row, so one table serves both classes. Rows made by
// both name a base-class member, which converts to a member pointer of either derived class.
template <typename MODULE>
void FTK_LVDS_DR_MT_VOCABULARY::intern(MODULE* module, FPP_SYMBOL MODULE::* ROW::* column) {
    using DR = FTK_MODULE_LVDS_DR;
    using MT = FTK_MODULE_LVDS_MT;
    using IMPL = FTK_MODULE_LVDS_DR_MT_IMPL;
    const auto both = [](const char* text, FPP_SYMBOL IMPL::* member) { return ROW{text, member, member}; };
    // The table is static and is built on the first call only.
    static const ROW s_rows[] = {
        both("TYPE", &IMPL::m_type_symbol),
        both("IO_CLUSTER", &IMPL::m_io_cluster_symbol),
        both("NEGATIVE_PAD", &IMPL::m_negative_pad_symbol),
        both("DIFF_IO_IN", &IMPL::m_diff_io_in_symbol),
        both("DIFF_IO_OUT", &IMPL::m_diff_io_out_symbol),
        both("PSEUDO_DIFF_IO_OUT", &IMPL::m_pseudo_diff_io_out_symbol),
        both("IO_INPUT_PATH", &IMPL::m_io_input_path_symbol),
        both("SE_IO", &IMPL::m_se_io_symbol),
        both("LVDS", &IMPL::m_lvds_symbol),
        {"PROGRAMMING_PAD", &DR::m_programming_pad_symbol, nullptr},
        {"JTAG_PAD", &DR::m_jtag_pad_symbol, nullptr},
        both("IR_FIFO_USERDES", &IMPL::m_ir_fifo_userdes_symbol),
        both("NEGATIVE_FIFO", &IMPL::m_negative_fifo_symbol),
        both("SERDES_DPA", &IMPL::m_serdes_dpa_symbol),
        both("DPA_CLOCK_TREE", &IMPL::m_dpa_clock_tree_symbol),
        both("CORE_TO_IO_RE", &IMPL::m_core_to_io_re_symbol),
        both("IO_TO_CORE_RE", &IMPL::m_io_to_core_re_symbol),
        {"LVDS_QUADRANT", &DR::m_lvds_quadrant_symbol, nullptr},
        {"LVDS_QUAD_INCLK", &DR::m_lvds_quad_inclk_symbol, nullptr},
        {"LVDS_QUAD_FCLK", &DR::m_lvds_quad_fclk_symbol, nullptr},
        {"LVDS_FCLK", &DR::m_lvds_fclk_symbol, nullptr},
        both("FRACTIONAL_PLL", &IMPL::m_fractional_pll_symbol),
        both("F_PLL_GROUP", &IMPL::m_f_pll_group_symbol),
        both("FPLL_GROUP", &IMPL::m_fpll_group_symbol),
        both("FFPLL_GROUP", &IMPL::m_ffpll_group_symbol),
        {"LVDS_HIGH_SPEED_PLL", &DR::m_lvds_high_speed_pll_symbol, nullptr},
        {"PLL_OUTPUT_COUNTER", &DR::m_pll_output_counter_symbol, nullptr},
        both("PLL_LVDS_OUTPUT", &IMPL::m_pll_lvds_output_symbol),
        both("PLL_DPA_OUTPUT", &IMPL::m_pll_dpa_output_symbol),
        both("DIVFWDCLK", &IMPL::m_divfwdclk_symbol),
        both("INCLK", &IMPL::m_inclk_symbol),
        both("LOOPBACK_IN", &IMPL::m_loopback_in_symbol),
        both("LOOPBACK_OUT", &IMPL::m_loopback_out_symbol),
        both("IPORT_BSLIPIN", &IMPL::m_iport_bslipin_symbol),
        both("IPORT_DINFIFORX", &IMPL::m_iport_dinfiforx_symbol),
        both("OPORT_BSLIPOUT", &IMPL::m_oport_bslipout_symbol),
        both("OPORT_TXOUT", &IMPL::m_oport_txout_symbol),
        {"IPORT_WRITECLK", nullptr, &MT::m_iport_writeclk_symbol},
        {"IPORT_LOADEN", nullptr, &MT::m_iport_loaden_symbol},
        both("OPORT_DPA_ULVDSIN", &IMPL::m_oport_dpa_ulvdsin_symbol),
        both("IPORT_DPA_ULVDSOUT", &IMPL::m_iport_dpa_ulvdsout_symbol),
        both("OPORT_LVDSCLK", &IMPL::m_oport_lvdsclk_symbol),
        both("OPORT_LOADEN", &IMPL::m_oport_loaden_symbol),
        both("IPORT_RX_FCLK", &IMPL::m_iport_rx_fclk_symbol),
        both("IPORT_TX_FCLK", &IMPL::m_iport_tx_fclk_symbol),
        both("IPORT_RX_LOADEN", &IMPL::m_iport_rx_loaden_symbol),
        both("IPORT_TX_LOADEN", &IMPL::m_iport_tx_loaden_symbol),
        both("IPORT_DPA_CLKIN_0", &IMPL::m_iport_dpa_clkin_0_symbol),
        both("IPORT_DPA_CLKIN_1", &IMPL::m_iport_dpa_clkin_1_symbol),
        both("OPORT_PH_OUT", &IMPL::m_oport_ph_out_symbol),
        both("NEGATIVE_OBUF_IN_RE", &IMPL::m_negative_obuf_in_re_symbol),
        both("NEGATIVE_IBUF_OUT_RE", &IMPL::m_negative_ibuf_out_re_symbol),
        both("IPORT_DPA_TXDATA0", &IMPL::m_iport_dpa_txdata0_symbol),
        both("IPORT_DPA_TXDATA1", &IMPL::m_iport_dpa_txdata1_symbol),
        both("IPORT_DPA_TXDATA2", &IMPL::m_iport_dpa_txdata2_symbol),
        both("OPORT_IO_RE_OUT", &IMPL::m_oport_io_re_out_symbol),
        both("OPORT_DPA_RXDATA0", &IMPL::m_oport_dpa_rxdata0_symbol),
        both("OPORT_DPA_RXDATA1", &IMPL::m_oport_dpa_rxdata1_symbol),
        both("OPORT_DPA_RXDATA2", &IMPL::m_oport_dpa_rxdata2_symbol),
        both("OPORT_DPA_RXDATA3", &IMPL::m_oport_dpa_rxdata3_symbol),
        both("IPORT_IO_RE_IN", &IMPL::m_iport_io_re_in_symbol),
    };
    // Only rows with a member for this class are written. For example, IPORT_WRITECLK is set only
    // on MT, and PROGRAMMING_PAD only on DR.
    for (const ROW& row : s_rows)
        if (row.*column != nullptr) module->*(row.*column) = ftk_symbol(row.text);
}

void FTK_LVDS_DR_MT_VOCABULARY::intern(FTK_MODULE_LVDS_DR* module) { intern(module, &ROW::dr); }
void FTK_LVDS_DR_MT_VOCABULARY::intern(FTK_MODULE_LVDS_MT* module) { intern(module, &ROW::mt); }

// The config switches then override the initialiser defaults, so merging is on and test mode is
// off unless configured otherwise.
FTK_MODULE_LVDS_DR_MT_IMPL::FTK_MODULE_LVDS_DR_MT_IMPL(const FTK_LVDS_DR_MT_FAMILY& family)
    : m_family(family), m_enable_merging(true), m_rand(nullptr), m_test_mode(false) {
    m_enable_merging = cfg_is_on("ftk_module_lvds_enable_merging", true);
    m_debug = cfg_is_on("ftk_module_lvds_debug", false);
    m_test_mode = cfg_is_on("ftk_module_lvds_test_mode", false);
}

// Rotators are deleted through delete_port_rotators and the random source is freed; the location
// lists hold only pointers and are cleared without deleting what they point to.
FTK_MODULE_LVDS_DR_MT_IMPL::~FTK_MODULE_LVDS_DR_MT_IMPL() {
    m_dpa_locations.clear();
    m_lvds_rx_io_locations.clear();
    m_lvds_tx_io_locations.clear();
    m_fifo_userdes_io_locations.clear();
    delete_port_rotators();
    delete m_rand;
    m_rand = nullptr;
}

// With fpp_randomize on, which is the default, the seed comes from the project; with it off, every
// run uses seed 1.
void FTK_MODULE_LVDS_DR_MT_IMPL::create_rand() {
    const unsigned seed = cfg_is_on("fpp_randomize", true) ? FTK_PERIPHERY_PLACEMENT_UTIL::project_seed(m_env) : 1;
    m_rand = new FPP_RAND(seed);
}

// The switch is read on the first call for a state and cached; later calls return the cached
// value.
bool FTK_MODULE_LVDS_DR_MT_IMPL::dump_switch_on(FTK_LVDS_DUMP_STATE& state) {
    if (!state.read) {
        state.on = cfg_is_on("ftk_module_lvds_dump_netlist", false);
        state.read = true;
    }
    return state.on;
}

bool FTK_MODULE_LVDS_DR_MT_IMPL::create_device() {
    const FTK_PROFILE_BIN bin(m_family.create_device_title);
    ftk_msg_debug("%s create_device", m_family.prefix);
    // The previous device's rotators hold its freed nodes.
    delete_port_rotators();
    // Locations are classified first because create_channel_links and create_dpa_device read the
    // DPA, RX and TX lists this fills.
    create_lvds_locations();
    create_channel_links();
    create_lvds_clock_tree();
    create_dpa_device();
    // port_row_pair requires this symbol to equal the interned PLL_LVDS_OUTPUT carrier, so the
    // element's debug-string name and that text must agree.
    const FPP_SYMBOL pll_lvds_output = get_fpp_symbol(DEV_ELEMENT_PLL_LVDS_OUTPUT);
    create_port_rotators(oport_enum_to_symbol(pll_lvds_output, DB_OPORT_LVDSCLK, 0).second);
    create_port_rotators(oport_enum_to_symbol(pll_lvds_output, DB_OPORT_LOADEN, 0).second);
    add_lvds_pll_resources();
    return true;
}

bool FTK_MODULE_LVDS_DR_MT_IMPL::create_design() {
    const FTK_PROFILE_BIN bin(m_family.create_design_title);
    ftk_msg_debug("%s create_design", m_family.prefix);
    FTK_LVDS_DUMP_STATE& dumps = *m_family.design_dumps;
    // The count is raised before the dump, so dumps are numbered from 1.
    if (dump_switch_on(dumps)) dump_netlist("ftk_lvds_create_design", ++dumps.count);
    create_leaf_cells_from_netlist();
    link_channel_cells();
    create_shared_re_cells();
    setup_placement_callbacks();
    return true;
}

bool FTK_MODULE_LVDS_DR_MT_IMPL::pre_placement_legality_checks() {
    const FTK_PROFILE_BIN bin(m_family.pre_placement_title);
    ftk_msg_debug("%s pre_placement_legality_checks", m_family.prefix);
    bool ok = true;
    // Every rotator is checked even after one fails, so each rotator's check runs in one pass.
    for (FTK_PORT_ROTATION_UTIL* rotator : m_port_rotators)
        if (!rotator->pre_placement_legality_checks()) ok = false;
    return ok;
}

// The pins of receivers and serializers default to LVDS; a DESER FIFO shares its cluster
// with the BSLIP FIFO, which asks for both.
bool FTK_MODULE_LVDS_DR_MT_IMPL::auto_promote_io_std() {
    ftk_msg_debug(MSG_D_LEVEL_0, "%s   ::auto_promote_io_std  UNDER DEVELOPMENT", m_family.class_name);
    FTK_IE_UNLESS(m_fpp_design != NULL);
    FTK_CHANGE_IO_STD_UTIL* change_util = FTK_CHANGE_IO_STD_UTIL::get_util();
    // With no IO standard change util there is nothing to promote, and the step still succeeds.
    if (change_util == nullptr) return true;
    const FPP_SYMBOL fifo_type = get_fpp_symbol(DEV_ELEMENT_IR_FIFO_USERDES);
    const FPP_SYMBOL pad_type = get_fpp_symbol(DEV_ELEMENT_IO_PAD);
    for (FPP_CELL* cell : m_fpp_design->get_cells(FPP_NULL)) {
        FTK_IE_UNLESS(cell != NULL);
        if (cell->type() != fifo_type) continue;
        CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(cell);
        // Only FIFOs in BSLIP or SER mode promote their cluster's pads.
        if (!is_fifo_userdes_mode(atom, CDB_A_RB_FIFO_MODE_BSLIP_MODE) &&
            !is_fifo_userdes_mode(atom, CDB_A_RB_FIFO_MODE_SER_MODE))
            continue;
        FPP_CELL* io_cluster_cell = cell->ancestor(m_io_cluster_symbol);
        FTK_IE_UNLESS_TEXT(io_cluster_cell != NULL,
                           "io_cluster_cell!=NULL  \"IR_FIFO_USERDES FPP cell is not a child of IO_CLUSTER.\"");
        // Every pad in the cluster is promoted, not just the one the FIFO serves.
        for (FPP_CELL* io_pad_cell : io_cluster_cell->descendants(pad_type)) {
            FTK_IE_UNLESS(io_pad_cell != NULL);
            CDB_ATOM_NODE* pad_atom = get_atom_from_fpp_cell(io_pad_cell);
            FTK_IE_UNLESS_TEXT(pad_atom != nullptr, "IO_PAD Cell with no IO_PAD atom");
            change_util->change_default_io_std(pad_atom, DEV_IO_STANDARD_LVDS);
        }
    }
    return true;
}

// Cell rotators are kept in both lists; m_port_rotators holds every rotator, so
// pre_placement_legality_checks covers these too.
void FTK_MODULE_LVDS_DR_MT_IMPL::add_cell_port_rotator(FTK_PORT_ROTATION_UTIL* rotator) {
    m_cell_port_rotators.push_back(rotator);
    m_port_rotators.push_back(rotator);
}

FPP_SYMBOL FTK_MODULE_LVDS_DR_MT_IMPL::get_fpp_symbol(DEV_ELEMENT_ENUM dev_element) const {
    FTK_IE_UNLESS(dev_element != DEV_ELEMENT_INVALID);
    const std::string element_name = dstr_get_debug_string(dev_element);
    FTK_IE_UNLESS_TEXT(!element_name.empty(), "element_name!=NULL  \"\"");
    return ftk_symbol(element_name);
}

FPP_SYMBOL FTK_MODULE_LVDS_DR_MT_IMPL::get_fpp_symbol(int gid) const {
    // -1 is the GID without a block; 0 is a block like any other.
    FTK_IE_UNLESS_TEXT(static_cast<DEV_GLOBAL_ID>(gid) != DEV_ILLEGAL_GLOBAL_ID, "gid != DEV_ELEMENT_INVALID");
    const DEV_ELEMENT_DESC* desc = m_die_info->get_element_desc(static_cast<DEV_GLOBAL_ID>(gid));
    // A GID without a description becomes DEV_ELEMENT_INVALID and fails the check below.
    const DEV_ELEMENT_ENUM element_enum = desc != nullptr ? desc->get_element_enum() : DEV_ELEMENT_INVALID;
    FTK_IE_UNLESS(element_enum != DEV_ELEMENT_INVALID);
    return get_fpp_symbol(element_enum);
}

// Checks that the caller's atom type is the row's carrier symbol, with condition as the error
// text, and returns the carrier paired with the port symbol.
std::pair<FPP_SYMBOL, FPP_SYMBOL> FTK_MODULE_LVDS_DR_MT_IMPL::port_row_pair(const FPP_SYMBOL& atom_type,
                                                                              FPP_SYMBOL carrier, const char* condition,
                                                                              FPP_SYMBOL port) const {
    FTK_IE_UNLESS_TEXT(atom_type == carrier, condition);
    return {carrier, port};
}

std::pair<FPP_SYMBOL, FPP_SYMBOL> FTK_MODULE_LVDS_DR_MT_IMPL::iport_enum_to_symbol(FPP_SYMBOL atom_type,
                                                                                     DB_INPUT_PORT_TYPE port_type,
                                                                                     unsigned short index) const {
    using IMPL = FTK_MODULE_LVDS_DR_MT_IMPL;
    // A second port symbol is that of every index but 0, which must stay below 2.
    struct IPORT_ROW {
        int port_type;
        FPP_SYMBOL IMPL::* carrier;
        const char* condition;
        FPP_SYMBOL IMPL::* port;
        FPP_SYMBOL IMPL::* second_port;
    };
    // Rows are keyed by numeric port type, and the first row whose type matches is used.
    static const IPORT_ROW s_rows[] = {
        {3362, &IMPL::m_serdes_dpa_symbol, "atom_type == SERDES_DPA", &IMPL::m_iport_tx_fclk_symbol, nullptr},
        {3363, &IMPL::m_serdes_dpa_symbol, "atom_type == SERDES_DPA", &IMPL::m_iport_rx_fclk_symbol, nullptr},
        {3368, &IMPL::m_serdes_dpa_symbol, "atom_type == SERDES_DPA", &IMPL::m_iport_tx_loaden_symbol, nullptr},
        {3370, &IMPL::m_serdes_dpa_symbol, "atom_type == SERDES_DPA", &IMPL::m_iport_dpa_ulvdsout_symbol, nullptr},
        {3372, &IMPL::m_serdes_dpa_symbol, "atom_type == SERDES_DPA", &IMPL::m_iport_dpa_clkin_0_symbol,
         &IMPL::m_iport_dpa_clkin_1_symbol},
        {3374, &IMPL::m_serdes_dpa_symbol, "atom_type == SERDES_DPA", &IMPL::m_iport_rx_loaden_symbol, nullptr},
        {4866, &IMPL::m_ir_fifo_userdes_symbol, "atom_type == IR_FIFO_USERDES", &IMPL::m_iport_bslipin_symbol,
         nullptr},
        {4867, &IMPL::m_ir_fifo_userdes_symbol, "atom_type == IR_FIFO_USERDES", &IMPL::m_iport_dinfiforx_symbol,
         nullptr},
    };
    for (const IPORT_ROW& row : s_rows) {
        if (row.port_type != port_type) continue;
        FPP_SYMBOL IMPL::* port = row.port;
        // Only the DPA clock-in row has a second port: index 0 gives clkin 0, index 1 gives clkin
        // 1, and 2 or more is an internal error. Other rows ignore the index.
        if (row.second_port != nullptr && index != 0) {
            FTK_IE_UNLESS(index <= 1);
            port = row.second_port;
        }
        return port_row_pair(atom_type, this->*row.carrier, row.condition, this->*port);
    }
    // An unmatched type is an internal error, after which a pair of FPP_NULL is returned.
    FTK_IE(stl_sprintf("MINT: Unknown iport type %s", DB_INPUT_PORT_TYPE_STRING[port_type]).c_str());
    return {FPP_NULL, FPP_NULL};
}

// The index is unused because each output port maps to a single symbol.
std::pair<FPP_SYMBOL, FPP_SYMBOL> FTK_MODULE_LVDS_DR_MT_IMPL::oport_enum_to_symbol(FPP_SYMBOL atom_type,
                                                                                     DB_OUTPUT_PORT_TYPE port_type,
                                                                                     unsigned short) const {
    using IMPL = FTK_MODULE_LVDS_DR_MT_IMPL;
    struct OPORT_ROW {
        int port_type;
        FPP_SYMBOL IMPL::* carrier;
        const char* condition;
        FPP_SYMBOL IMPL::* port;
    };
    static const OPORT_ROW s_rows[] = {
        {4355, &IMPL::m_pll_lvds_output_symbol, "atom_type == PLL_LVDS_OUTPUT", &IMPL::m_oport_lvdsclk_symbol},
        {4375, &IMPL::m_pll_lvds_output_symbol, "atom_type == PLL_LVDS_OUTPUT", &IMPL::m_oport_loaden_symbol},
        {4425, &IMPL::m_pll_dpa_output_symbol, "atom_type == PLL_DPA_OUTPUT", &IMPL::m_oport_ph_out_symbol},
        {4599, &IMPL::m_serdes_dpa_symbol, "atom_type == SERDES_DPA", &IMPL::m_oport_dpa_ulvdsin_symbol},
        {4604, &IMPL::m_serdes_dpa_symbol, "atom_type == SERDES_DPA", &IMPL::m_divfwdclk_symbol},
        {5878, &IMPL::m_ir_fifo_userdes_symbol, "atom_type == IR_FIFO_USERDES", &IMPL::m_oport_bslipout_symbol},
        {5889, &IMPL::m_ir_fifo_userdes_symbol, "atom_type == IR_FIFO_USERDES", &IMPL::m_oport_txout_symbol},
    };
    for (const OPORT_ROW& row : s_rows)
        if (row.port_type == port_type)
            return port_row_pair(atom_type, this->*row.carrier, row.condition, this->*row.port);
    // An unmatched type is an internal error, after which a pair of FPP_NULL is returned.
    FTK_IE(stl_sprintf("DR_LVDS: Unknown oport type %s", DB_OUTPUT_PORT_TYPE_STRING[port_type]).c_str());
    return {FPP_NULL, FPP_NULL};
}

FTK_MODULE_LVDS_DR::FTK_MODULE_LVDS_DR()
    : FTK_MODULE_LVDS_DR_MT_IMPL(s_dr_family),
      m_has_dpa_cells(false),
      m_enable_shared_re_handler(true),
      m_create_lvds_quadrant(true),
      m_verbose_debug(false) {
    m_enable_shared_re_handler = cfg_is_on("ftk_module_lvds_enable_shared_re_handler", true);
    m_create_lvds_quadrant = cfg_is_on("ftk_module_lvds_create_lvds_quadrant", true);
    m_verbose_debug = cfg_is_on("ftk_module_lvds_verbose_debug", false);
    // Interning runs in the constructor, before any later step reads the symbol fields.
    FTK_LVDS_DR_MT_VOCABULARY::intern(this);
    create_rand();
}

FTK_MODULE_LVDS_DR::~FTK_MODULE_LVDS_DR() {
    m_se_io_cluster_to_io_re_loc_map.clear();
    m_lvds_quadrant_locations.clear();
}

const std::string& FTK_MODULE_LVDS_DR::name() const {
    static const std::string s_name("FTK_MODULE_LVDS_DR");
    return s_name;
}

// RX links come before TX links.
void FTK_MODULE_LVDS_DR::create_channel_links() {
    create_lvds_rx_links();
    create_lvds_tx_links();
}

void FTK_MODULE_LVDS_DR::create_dpa_device() {
    create_pll_dpa_output_locations();
    create_dpa_links();
    // Shared RE locations are made only when the device has DPA locations and the handler is
    // enabled.
    if (!m_dpa_locations.empty() && m_enable_shared_re_handler) create_special_dpa_io_shared_re_locations();
}


void FTK_MODULE_LVDS_DR::create_shared_re_cells() {
    // Shared RE cells need both the m_has_dpa_cells flag and the enabled handler.
    if (m_has_dpa_cells && m_enable_shared_re_handler) create_special_io_dpa_shared_re_cells();
}

void FTK_MODULE_LVDS_DR_MT_IMPL::create_lvds_locations() {
    if (m_debug) ftk_msg_debug(MSG_D_LEVEL_3, "%s   ::create_lvds_locations", m_family.class_name);
    // The lists are emptied first, so a repeated call does not add locations twice.
    m_dpa_locations.clear();
    m_lvds_rx_io_locations.clear();
    m_lvds_tx_io_locations.clear();
    m_fifo_userdes_io_locations.clear();

    if (m_family.has_dpa_locations) {
        const int dpa_count = m_place_info->get_num_element(DEV_ELEMENT_SERDES_DPA);
        for (int i = 0; i < dpa_count; ++i) {
            const DEV_GLOBAL_ID dpa_gid = m_place_info->get_global_id(DEV_ELEMENT_SERDES_DPA, i);
            // GID 0 is a block like any other; -1 is none.
            FTK_IE_UNLESS_TEXT(dpa_gid != DEV_ILLEGAL_GLOBAL_ID, "dpa_gid != DEV_ELEMENT_INVALID");
            // A disabled DPA block gets no location.
            if (!m_dev_die_info->is_global_id_enabled(dpa_gid)) continue;
            m_dpa_locations.push_back(create_location_with_gid(get_fpp_symbol(static_cast<int>(dpa_gid)), dpa_gid, false));
        }
    }

    const FPP_SYMBOL fifo_type = get_fpp_symbol(DEV_ELEMENT_IR_FIFO_USERDES);
    const std::vector<FPP_LOCATION*> io_locs = m_fpp_device->locations(m_io_cluster_symbol);
    // Each cluster lands in at most one list. An LVDS cluster with DIFF_IO_IN is RX, and an LVDS
    // cluster with DIFF_IO_OUT or PSEUDO_DIFF_IO_OUT is TX. Any other cluster, LVDS or not, is
    // kept only if it has a FIFO_USERDES child.
    for (FPP_LOCATION* io_loc : io_locs) {
        const bool lvds = io_loc->has_resource(m_lvds_symbol);
        if (lvds && io_loc->has_resource(m_diff_io_in_symbol))
            m_lvds_rx_io_locations.push_back(io_loc);
        else if (lvds && (io_loc->has_resource(m_diff_io_out_symbol) || io_loc->has_resource(m_pseudo_diff_io_out_symbol)))
            m_lvds_tx_io_locations.push_back(io_loc);
        else if (!io_loc->children_of_type(fifo_type).empty())
            m_fifo_userdes_io_locations.push_back(io_loc);
    }

    if (m_family.has_dpa_locations && m_debug) {
        debug_dump_element("ftk_module_lvds_dr_lvds_tx_io_location_debug", m_lvds_tx_io_locations);
        debug_dump_element("ftk_module_lvds_dr_lvds_rx_io_location_debug", m_lvds_rx_io_locations);
        debug_dump_element("ftk_module_lvds_dr_fifo_userdes_location_debug", m_fifo_userdes_io_locations);
        debug_dump_element_common("ftk_module_lvds_dr_serdes_dpa_location_debug", m_dpa_locations);
    }
    // Needs the RX list filled above.
    create_lvds_rx_location();
}

void FTK_MODULE_LVDS_DR_MT_IMPL::create_lvds_rx_location() {
    for (FPP_LOCATION* rx_loc : m_lvds_rx_io_locations) add_rx_fifo_to_io_cluster(rx_loc);
}

// Every RX cluster takes the FIFO bonded to its own FIFO as an extra child, marked NEGATIVE_FIFO.
// Each IO cluster that parents the bonded FIFO must then hold this cluster's negative pad, or it
// is an internal error.
void FTK_MODULE_LVDS_DR_MT_IMPL::add_rx_fifo_to_io_cluster(FPP_LOCATION* lvds_rx_io_loc) {
    FTK_IE_UNLESS_TEXT(lvds_rx_io_loc != nullptr, "lvds_rx_io_loc != NULL");
    const std::vector<FPP_LOCATION*> fifos = lvds_rx_io_loc->children_of_type(get_fpp_symbol(DEV_ELEMENT_IR_FIFO_USERDES));
    FTK_IE_UNLESS_TEXT(fifos.size() == 1,
                       "(children.size() == 1)  \"Expect 1 FIFO USERDES in every IO Cluster with DIFF_IO_IN\"");
    FPP_LOCATION* fifo_loc = fifos.front();
    FTK_IE_UNLESS_TEXT(fifo_loc != nullptr, "fifo_loc != NULL");

    FPP_LOCATION* bonded_fifo_loc = get_bonded_fifo_location(fifo_loc);
    bonded_fifo_loc->add_resource(FPP_RESOURCE::create_constant(m_negative_fifo_symbol, FPP_NULL, 1), true);
    lvds_rx_io_loc->add_child(bonded_fifo_loc);

    const FPP_SYMBOL pad_type = get_fpp_symbol(DEV_ELEMENT_IO_PAD);
    const std::vector<FPP_LOCATION*> pads = lvds_rx_io_loc->children_of_type(pad_type);
    // Exactly two pads are required; if more than one carries NEGATIVE_PAD, the last one found is
    // used.
    FTK_IE_UNLESS_TEXT(pads.size() == 2, "(children.size() == 2)  \"Expect 2 IO_PADs in every IO Cluster with DIFF_IO_IN\"");
    FPP_LOCATION* neg_pad_loc = nullptr;
    for (FPP_LOCATION* pad : pads)
        if (pad->has_resource(m_negative_pad_symbol)) neg_pad_loc = pad;
    FTK_IE_UNLESS_TEXT(neg_pad_loc != nullptr,
                       "neg_pad_loc!=NULL  \"IO Cluster with DIFF_IO_IN is expected to have a NEGATIVE PAD\"");

    for (FPP_LOCATION* parent : bonded_fifo_loc->parent_locations(m_io_cluster_symbol, FPP_NULL)) {
        const std::vector<FPP_LOCATION*> parent_pads = parent->children_of_type(pad_type);
        if (std::find(parent_pads.begin(), parent_pads.end(), neg_pad_loc) == parent_pads.end())
            FTK_IE("Found BSLIP-DESER FIFO pair in different differential IO location");
    }
}

// Follows the walk from the start block's output RE and keeps the distinct REs found, in
// first-seen order. It then checks the count rule and maps each RE to its block of the target
// element.
std::vector<DEV_GLOBAL_ID> FTK_MODULE_LVDS_DR_MT_IMPL::walk_to_blocks(DEV_GLOBAL_ID start,
                                                                      const FTK_LVDS_BLOCK_WALK& walk) const {
    const DEV_GLOBAL_ID re_gid = get_oport_re_gid_from_block_gid(start, static_cast<DB_OUTPUT_PORT_TYPE>(walk.output_port));
    FTK_IE_UNLESS_TEXT(re_gid != DEV_ILLEGAL_GLOBAL_ID, walk.start_re_text);
    std::vector<unsigned> found;
    collect_res_in_fanout_by_port_type(re_gid, walk.re_type, walk.max_hops, found, walk.target_element,
                                       static_cast<DB_INPUT_PORT_TYPE>(walk.input_port));
    // Two paths can reach one element at the last level; it counts once.
    std::vector<unsigned> gid_vec;
    // For example, found REs {7, 7, 9} give {7, 9}, which passes AT_LEAST_ONE but fails
    // EXACTLY_ONE.
    for (unsigned gid : found)
        if (std::find(gid_vec.begin(), gid_vec.end(), gid) == gid_vec.end()) gid_vec.push_back(gid);
    switch (walk.count) {
    case FTK_LVDS_BLOCK_WALK::EXACTLY_ONE:
        FTK_IE_UNLESS_TEXT(gid_vec.size() == 1, walk.count_text);
        break;
    case FTK_LVDS_BLOCK_WALK::AT_MOST_ONE:
        FTK_IE_UNLESS_TEXT(gid_vec.size() <= 1, walk.count_text);
        break;
    case FTK_LVDS_BLOCK_WALK::AT_LEAST_ONE:
        FTK_IE_UNLESS_TEXT(!gid_vec.empty(), walk.count_text);
        break;
    }
    std::vector<DEV_GLOBAL_ID> blocks;
    // Each found RE and its block must be valid, or it is an internal error with the walk's text.
    for (unsigned found_re : gid_vec) {
        FTK_IE_UNLESS_TEXT(found_re != DEV_ILLEGAL_GLOBAL_ID, walk.found_re_text);
        const DEV_GLOBAL_ID block = get_block_gid_from_re_gid(found_re, walk.target_element);
        FTK_IE_UNLESS_TEXT(block != DEV_ILLEGAL_GLOBAL_ID, walk.block_text);
        blocks.push_back(block);
    }
    return blocks;
}

// Maps each block from walk_to_blocks to its location; a block without one is an internal error
// using walk.location_text.
std::vector<FPP_LOCATION*> FTK_MODULE_LVDS_DR_MT_IMPL::walk_to_locations(DEV_GLOBAL_ID start,
                                                                        const FTK_LVDS_BLOCK_WALK& walk) const {
    std::vector<FPP_LOCATION*> locations;
    for (DEV_GLOBAL_ID block : walk_to_blocks(start, walk)) {
        FPP_LOCATION* location = m_fpp_device->location_by_payload(block, false);
        FTK_IE_UNLESS_TEXT(location != nullptr, walk.location_text);
        locations.push_back(location);
    }
    return locations;
}

FPP_LOCATION* FTK_MODULE_LVDS_DR_MT_IMPL::get_bonded_fifo_location(FPP_LOCATION* fifo_loc) {
    // The bonded walk requires exactly one FIFO, and that count is checked before front is read.
    return walk_to_locations(get_gid_from_fpp_location(fifo_loc), s_lvds_bonded_fifo_walk).front();
}

// Only a positive pad is accepted: the walk goes from the pad to its one IBUF, then from that IBUF
// to at most one DPA. The result is null when the IBUF drives none.
FPP_LOCATION* FTK_MODULE_LVDS_DR_MT_IMPL::get_dpa_from_rx_pad(FPP_LOCATION* pad_loc) {
    FTK_IE_UNLESS_TEXT(!pad_loc->has_resource(m_negative_pad_symbol), "!pad_loc->has_resource(NEGATIVE_PAD)");
    const DEV_GLOBAL_ID ibuf_gid = walk_to_blocks(get_gid_from_fpp_location(pad_loc), s_lvds_pad_to_ibuf_walk).front();
    const std::vector<FPP_LOCATION*> dpas = walk_to_locations(ibuf_gid, s_lvds_ibuf_to_dpa_walk);
    return dpas.empty() ? nullptr : dpas.front();
}

FPP_LOCATION* FTK_MODULE_LVDS_DR_MT_IMPL::get_dpa_from_tx_fifo(FPP_LOCATION* fifo_loc) {
    const std::vector<FPP_LOCATION*> dpas =
        walk_to_locations(get_gid_from_fpp_location(fifo_loc), s_lvds_tx_fifo_to_dpa_walk);
    return dpas.empty() ? nullptr : dpas.front();
}

// Returns the location's node for the port, creating it on first use, so repeated calls share one
// node.
FPP_RR_NODE* FTK_MODULE_LVDS_DR_MT_IMPL::port_node(FPP_LOCATION* location, const FPP_SYMBOL& port) {
    FPP_RR_NODE* node = location->rr_node(port);
    return node != nullptr ? node : FPP_RR_NODE::create(location, port);
}

FPP_LOCATION* FTK_MODULE_LVDS_DR::get_rx_fifo_from_dpa(FPP_LOCATION* dpa_loc) {
    return walk_to_locations(get_gid_from_fpp_location(dpa_loc), s_lvds_dpa_to_rx_fifo_walk).front();
}

// Appends to the caller's vector without clearing it. Each TX FIFO the DPA clocks may have up to
// two IO cluster parents, and only those with DIFF_IO_OUT or PSEUDO_DIFF_IO_OUT are added.
void FTK_MODULE_LVDS_DR::get_tx_io_cluster_from_dpa(FPP_LOCATION* dpa_loc, std::vector<FPP_LOCATION*>* io_locs) {
    for (FPP_LOCATION* fifo_loc : walk_to_locations(get_gid_from_fpp_location(dpa_loc), s_lvds_dpa_to_tx_fifos_walk)) {
        const std::vector<FPP_LOCATION*> parent_locs = fifo_loc->parent_locations(m_io_cluster_symbol, FPP_NULL);
        FTK_IE_UNLESS_TEXT(parent_locs.size() <= 2, "parent_locs.size() <= 2");
        for (FPP_LOCATION* parent : parent_locs)
            if (parent->has_resource(m_diff_io_out_symbol) || parent->has_resource(m_pseudo_diff_io_out_symbol))
                io_locs->push_back(parent);
    }
}

void FTK_MODULE_LVDS_DR::create_lvds_rx_links() {
    const FPP_SYMBOL clkin_0 = iport_enum_to_symbol(m_serdes_dpa_symbol, DB_IPORT_DPA_CLKIN, 0).second;
    const FPP_SYMBOL clkin_1 = iport_enum_to_symbol(m_serdes_dpa_symbol, DB_IPORT_DPA_CLKIN, 1).second;
    for (FPP_LOCATION* dpa_loc : m_dpa_locations) {
        create_lvds_rx_dpa_links(dpa_loc);
        // Both DPA clock-in nodes are made on every DPA location here, whether or not anything
        // links to them yet.
        port_node(dpa_loc, clkin_0);
        port_node(dpa_loc, clkin_1);
    }
}

// The RX FIFO's data input is represented on its single DIFF_IO_IN ancestor cluster, so the DPA's
// ULVDSIN node fans out to that cluster's DINFIFORX node.
void FTK_MODULE_LVDS_DR::create_lvds_rx_dpa_links(FPP_LOCATION* dpa_loc) {
    const FPP_SYMBOL ulvdsin = oport_enum_to_symbol(m_serdes_dpa_symbol, DB_OPORT_ULVDSIN, 0).second;
    const FPP_SYMBOL dinfiforx = iport_enum_to_symbol(m_ir_fifo_userdes_symbol, DB_IPORT_DINFIFORX, 0).second;
    FPP_LOCATION* fifo_loc = get_rx_fifo_from_dpa(dpa_loc);
    const std::vector<FPP_LOCATION*> io_cluster_locs = fifo_loc->ancestors_with_resource(m_diff_io_in_symbol, FPP_NULL);
    FTK_IE_UNLESS_TEXT(io_cluster_locs.size() == 1,
                       "(io_cluster_locs.size() == 1)  \"Expect fifo to be child of single IO cluster with DIFF_IO_IN "
                       "resource\"");
    port_node(dpa_loc, ulvdsin)->add_fanout(port_node(io_cluster_locs.front(), dinfiforx));
}

void FTK_MODULE_LVDS_DR::create_lvds_tx_links() {
    // Without DPA locations no TX cluster can be linked.
    if (m_dpa_locations.empty()) return;
    for (FPP_LOCATION* io_loc : m_lvds_tx_io_locations) create_lvds_tx_dpa_links(io_loc);
}

// The TX FIFO's TXOUT node is made on the cluster, not on the FIFO, and fans out to the DPA's
// ULVDSOUT node. A FIFO that reaches no DPA leaves its cluster unlinked.
void FTK_MODULE_LVDS_DR::create_lvds_tx_dpa_links(FPP_LOCATION* io_loc) {
    const FPP_SYMBOL txout = oport_enum_to_symbol(m_ir_fifo_userdes_symbol, DB_OPORT_TXOUT, 0).second;
    const FPP_SYMBOL ulvdsout = iport_enum_to_symbol(m_serdes_dpa_symbol, DB_IPORT_DPA_ULVDSOUT, 0).second;
    const std::vector<FPP_LOCATION*> children = io_loc->children_of_type(get_fpp_symbol(DEV_ELEMENT_IR_FIFO_USERDES));
    FTK_IE_UNLESS_TEXT(children.size() == 1,
                       "(children.size() == 1)  \"Expect 1 FIFO USERDES in every IO Cluster with DIFF_IO_OUT\"");
    FPP_LOCATION* fifo_loc = children.front();
    FPP_LOCATION* dpa_loc = get_dpa_from_tx_fifo(fifo_loc);
    if (dpa_loc == nullptr) {
        if (m_debug)
            ftk_msg_debug(MSG_D_LEVEL_3, "Can't find DPA attached to TX FIFO %s (GID=%d)", fifo_loc->cname(),
                          static_cast<int>(get_gid_from_fpp_location(fifo_loc)));
        return;
    }
    port_node(io_loc, txout)->add_fanout(port_node(dpa_loc, ulvdsout));
}
