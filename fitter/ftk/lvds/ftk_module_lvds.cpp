/*
 * Builds and answers for the LVDS part of the periphery placement model. ftk_create_lvds_module
 * picks the Torvik, Dralen or Mirtel module by family. The constructor reads configuration
 * switches and looks up symbols. create_device rebuilds the device side in a fixed order (receiver
 * and transmitter locations, receiver buffers, PLL outputs and quadrants, external clocks, DPA
 * outputs, port rotators, then the engineering-sample rule) and then marks LVDS atoms. A character
 * grid kept by position serves for debug dumps. It is filled only under the debug switch and
 * printed one layer of stacked marks at a time.
 */
#include "fitter/ftk/lvds/ftk_module_lvds.h"

#include <algorithm>
#include <iterator>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"
#include "fitter/ftk/lvds/ftk_module_lvds_mt.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_basic_info.h"
#include "host/dev/dev_element_desc.h"
#include "host/dev/dev_part_manager.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_device.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"

// Any other family is an internal error and yields null.
FPP_MODULE* ftk_create_lvds_module(DEV_FAMILY_ENUM family) {
    switch (family) {
        case DEV_FAMILY_TORVIK:
            return new FTK_MODULE_LVDS();
        case DEV_FAMILY_DRALEN:
            return new FTK_MODULE_LVDS_DR();
        case DEV_FAMILY_MIRTEL:
            return new FTK_MODULE_LVDS_MT();
        default:
            FTK_IE("Unexepected family in FTK initialization");
            return nullptr;
    }
}

FTK_MODULE_LVDS::FTK_MODULE_LVDS()
    : m_lvds_tx_count(0),
      m_lvds_obuf_count(0),
      m_insert_rr_nodes_before_quad(false),
      m_pll_output_drives_two_clk_trees(false),
      m_rotate_ports(false),
      m_es_dpa_restriction(false),
      m_io_cluster_symbol(FPP_NULL),
      m_oport_bufferout_symbol(FPP_NULL) {
    ftk_msg_debug(MSG_D_LEVEL_0, "FTK_MODULE_LVDS   ::constructor");
    m_lvds_quad_locations.clear();
    // m_die_info is inherited, so base construction must have set it before this body reads it.
    m_route_info = m_die_info->get_route_info();

    m_insert_rr_nodes_before_quad = cfg_is_on("ftk_module_lvds_InsertRRNodesBeforeQuad", true);
    m_rotate_ports = cfg_is_on("ftk_module_lvds_rotate_ports", true);
    m_pll_output_drives_two_clk_trees = cfg_is_on("ftk_module_lvds_PllOutputDrivesTwoClkTrees", false);
    m_debug = cfg_is_on("ftk_module_lvds_debug", false);
    m_es_dpa_restriction = cfg_is_on("ftk_module_lvds_enable_es_dpa_placement_restriction", true);

    ftk_symbol("TYPE");
    m_io_cluster_symbol = ftk_symbol("IO_CLUSTER");
    m_oport_bufferout_symbol = ftk_symbol("OPORT_BUFFEROUT");
    ftk_symbol("IO_INPUT_BUFFER");
}

const std::string& FTK_MODULE_LVDS::name() const {
    static const std::string s_name("FTK_MODULE_LVDS");
    return s_name;
}

FTK_MODULE_LVDS::~FTK_MODULE_LVDS() {
    ftk_msg_debug(MSG_D_LEVEL_0, "FTK_MODULE_LVDS   ::destructor");
    if (m_debug) {
        grid_clear();
        mark_lvds_atoms();
        grid_dump("FTK destructor.");
    }
    m_lvds_quad_locations.clear();
    delete_port_rotators();
}

// The configuration switch decides only whether the model is built; the method returns true either
// way.
bool FTK_MODULE_LVDS::create_device() {
    const bool enabled = cfg_is_on("ftk_periphery_placement_module_lvds_enable", true);
    ftk_msg_debug(MSG_D_LEVEL_0, "FTK_MODULE_LVDS::create_device%s", enabled ? "" : " DISABLED");
    if (m_debug) grid_clear();
    // Once a part is found not to be an engineering sample the rule stays off.
    if (m_es_dpa_restriction) m_es_dpa_restriction = is_part_engineering_sample();

    if (enabled) {
        // Locations and rotators from an earlier build are dropped first so that the rebuild does
        // not keep pointers to nodes that no longer exist.
        if (!m_lvds_quad_locations.empty()) m_lvds_quad_locations.clear();
        delete_port_rotators();
        create_lvds_rx_tx_locations();
        connect_rx_buffers_to_lvds_rx();
        // The counters are checked once the receiver and buffer steps have run, before the PLL
        // steps.
        FTK_IE_UNLESS_TEXT(m_lvds_tx_count == m_lvds_obuf_count,
                           "m_lvds_tx_count==m_lvds_obuf_count  \"Did not associate equal number of LVDS TX and "
                           "output buffer locations.\"");
        create_pll_lvds_output_and_quad_locations();
        create_connection_from_external_clk_to_lvds_quadrant();
        create_pll_dpa_output_locations();
        create_port_rotators();
        if (m_es_dpa_restriction) set_dpa_channels_restrictions();
    }

    // Runs even when the build is disabled, but it draws only under the debug switch.
    mark_lvds_atoms();
    if (m_debug) grid_dump("Post FPP device creation.");
    ftk_msg_debug(MSG_D_LEVEL_0, "FTK_MODULE_LVDS   --create_device");
    return true;
}

void FTK_MODULE_LVDS::mark_lvds_atoms() {
    const int max_atom_id = m_fitcc_design->get_max_atom_id();
    // Ids run from 0 up to and including the maximum; unused ids give null and are skipped.
    for (int atom_id = 0; atom_id <= max_atom_id; ++atom_id) {
        CDB_ATOM_NODE* atom = m_fitcc_design->get_cdb_atom_node(atom_id);
        if (atom == nullptr || !is_lvds_atom(atom, DEV_ELEMENT_INVALID) || !m_debug) continue;
        int x = 0;
        int y = 0;
        if (has_atom_location(atom, &x, &y)) grid_add_xy(static_cast<unsigned>(x), static_cast<unsigned>(y), '*');
    }
}

bool FTK_MODULE_LVDS::is_lvds_atom(CDB_ATOM_NODE* atom, DEV_ELEMENT_ENUM kind) const {
    const DEV_ELEMENT_ENUM element = atom->get_dev_element_enum();
    // With a specific kind this is plain equality. Otherwise membership in s_lvds_dev_elements is
    // tested, and since that table holds DEV_ELEMENT_INVALID, atoms with no element pass too.
    if (kind != DEV_ELEMENT_INVALID) return element == kind;
    return std::find(std::begin(s_lvds_dev_elements), std::end(s_lvds_dev_elements), element) !=
           std::end(s_lvds_dev_elements);
}

FPP_SYMBOL FTK_MODULE_LVDS::get_fpp_symbol(int gid) {
    // -1 is the GID without a block; 0 is a block like any other.
    FTK_IE_UNLESS_TEXT(static_cast<DEV_GLOBAL_ID>(gid) != DEV_ILLEGAL_GLOBAL_ID, "gid != DEV_ELEMENT_INVALID");
    // A missing description or an invalid element is an internal error; the symbol is the
    // element's debug name.
    const DEV_ELEMENT_DESC* desc = m_die_info->get_element_desc(static_cast<DEV_GLOBAL_ID>(gid));
    const DEV_ELEMENT_ENUM element_enum = desc != nullptr ? desc->get_element_enum() : DEV_ELEMENT_INVALID;
    FTK_IE_UNLESS(element_enum != DEV_ELEMENT_INVALID);
    const std::string element_name = dstr_get_debug_string(element_enum);
    FTK_IE_UNLESS_TEXT(!element_name.empty(), "element_name!=NULL  \"\"");
    return ftk_symbol(element_name);
}

FPP_LOCATION* FTK_MODULE_LVDS::get_lvds_quad_location_by_coord(int x, int y, int z) {
    // A linear search that returns the first location whose x, y and z all match.
    for (FPP_LOCATION* lvds_quad_loc : m_lvds_quad_locations) {
        FTK_IE_UNLESS_TEXT(lvds_quad_loc != NULL,
                           "lvds_quad_loc!=NULL  \"LVDS_QUAD Location Vector contains an Invalid LVDS_QUAD location\"");
        if (lvds_quad_loc->x() == x && lvds_quad_loc->y() == y && lvds_quad_loc->z() == z) return lvds_quad_loc;
    }
    return nullptr;
}

unsigned FTK_MODULE_LVDS::find_next_rgid_from_rgid_single_fanout(unsigned rgid) {
    const DEV_GID_VECTOR& fanouts = m_die_info->get_fanouts(rgid);
    // Exactly one fanout is required; the element it reaches must be a valid id.
    FTK_IE_UNLESS_TEXT(fanouts.size() == 1, "fanouts.size()==1  \"Expect RE to fanout to just one RE.\"");
    const DEV_GLOBAL_ID child_rgid = fanouts.front();
    FTK_IE_UNLESS_TEXT(child_rgid != DEV_ILLEGAL_GLOBAL_ID,
                       "child_rgid!=DEV_ILLEGAL_GLOBAL_ID  \"RE's child RE is invalid.\"");
    return child_rgid;
}

int FTK_MODULE_LVDS::get_pll_location_type(FPP_LOCATION* loc) {
    if (loc == nullptr) return 3;
    const int nx = m_place_info->get_nx();
    // Integer quarters of the width, for example nx = 100: x < 25 gives 0, x > 75 gives 2, and 25
    // to 75 inclusive gives 1.
    if (loc->x() < nx / 4) return 0;
    if (loc->x() > (3 * nx) / 4) return 2;
    return 1;
}

bool FTK_MODULE_LVDS::is_top_side_location(FPP_LOCATION* loc) {
    // Set on the first call only. For example ny = 50 gives 25, so y = 25 counts as bottom and y =
    // 26 as top.
    static const int Y_MED = FITCC_ENV::s_env->get_device()->get_ny() / 2;
    return loc->y() > Y_MED;
}

bool FTK_MODULE_LVDS::does_rr_fanout_exists(const FPP_RR_NODE* from, const FPP_RR_NODE* to) {
    const std::vector<FPP_RR_NODE*>& fanouts = from->fanout();
    return std::find(fanouts.begin(), fanouts.end(), to) != fanouts.end();
}

bool FTK_MODULE_LVDS::is_part_engineering_sample() {
    const DEV_PART_MANAGER part_manager;
    // A fresh part manager is built on each call.
    return part_manager.test_part_trait_of(m_dev_basic_info->get_part_enum(), DEV_PART_TRAIT_IS_ENGINEERING_SAMPLE);
}

void FTK_MODULE_LVDS::grid_clear() {
    // Empties each cell's marks but keeps the grid's rows and columns.
    for (FTK_LVDS_GRID_ROW& row : m_debug_grid)
        for (FTK_LVDS_GRID_CELL& cell : row) cell.clear();
}

void FTK_MODULE_LVDS::grid_add_xy(unsigned x, unsigned y, char mark) {
    // Grows rows and columns on demand; a cell keeps its marks stacked in the order added.
    if (m_debug_grid.size() <= y) m_debug_grid.resize(y + 1);
    FTK_LVDS_GRID_ROW& row = m_debug_grid[y];
    if (row.size() <= x) row.resize(x + 1);
    row[x].push_back(mark);
}

void FTK_MODULE_LVDS::grid_add(unsigned gid, char mark) {
    if (m_debug)
        ftk_msg_debug(MSG_D_LEVEL_4, "FTK_MODULE_LVDS      Add to debug device grid %s", gid_to_string(gid).c_str());
    int x = 0;
    int y = 0;
    int z = 0;
    // Only x and y place the mark; z is dropped.
    get_coordinates_from_gid(gid, &x, &y, &z);
    grid_add_xy(static_cast<unsigned>(x), static_cast<unsigned>(y), mark);
}

void FTK_MODULE_LVDS::grid_dump(const char* title) {
    const int nx = m_place_info->get_nx();
    if (m_debug)
        ftk_msg_debug(MSG_D_LEVEL_3, "Device Size [%d %d]  %s", nx, m_place_info->get_ny(), title ? title : "");
    const auto write_header = [&]() {
        // Three header lines give the hundreds, tens and units of each column, so column 123 shows
        // 1, 2 and 3 stacked.
        for (int divisor : {100, 10, 1}) {
            std::string digits;
            for (int x = 0; x < nx; ++x) digits.push_back(static_cast<char>('0' + (x / divisor) % 10));
            if (m_debug) ftk_msg_debug(MSG_D_LEVEL_3, "    %s", digits.c_str());
        }
    };
    write_header();
    ftk_msg_debug(MSG_D_LEVEL_0, " ");
    for (size_t y = 0; y < m_debug_grid.size(); ++y) {
        const FTK_LVDS_GRID_ROW& row = m_debug_grid[y];
        // Line k of a row holds each cell's k-th mark, or a blank; the loop stops at the first k
        // that no cell reaches. Only layer 0 carries the row number.
        for (size_t layer = 0;; ++layer) {
            const bool deeper = std::any_of(row.begin(), row.end(),
                                            [layer](const FTK_LVDS_GRID_CELL& cell) { return cell.size() > layer; });
            if (!deeper) break;
            std::string line;
            for (const FTK_LVDS_GRID_CELL& cell : row) line.push_back(cell.size() > layer ? cell[layer] : ' ');
            if (!m_debug) continue;
            if (layer == 0)
                ftk_msg_debug(MSG_D_LEVEL_3, "%03d %s", static_cast<int>(y), line.c_str());
            else
                ftk_msg_debug(MSG_D_LEVEL_3, "    %s", line.c_str());
        }
    }
    write_header();
}
