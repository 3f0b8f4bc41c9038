/*
 * Provides the library's entry point, ftk_execute, which registers the family expert, utilities
 * and packer interface with the host, runs one fit and then withdraws every registration. It also
 * implements two utilities the host calls during the fit: one creates logic-cell combinational
 * atoms for the current family, and the other serves the clock-region checker. For each PLL locked
 * to an exact location whose core-clock feedback input is connected, the checker utility walks the
 * routing fan-in backwards from that input's routing element and reports each TBIOC or LABC
 * position it reaches as a tentative reservation. Its device caches are refreshed at each
 * reservation call, and its fan-in map is built lazily and freed at the end of that call.
 */
#include "fitter/ftk/expert/ftk_main.h"

#include "fitter/ftk/expert/ftk_expert.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/hssi/ftk_hssi_reconfig_op.h"
#include "fitter/ftk/logic/ftk_lut_ram_conversion_util.h"
#include "fitter/ftk/logic/ftk_register_packer_op_interface.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_lcell_atoms.h"
#include "host/cdb/cga_interface.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_family_manager.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_route_fanin_map.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_expert.h"
#include "host/fitcc/fitcc_lut_ram_conversion_util.h"
#include "host/fitcc/fmain_env.h"
#include "host/fitcc/fmain_vpr_facade.h"
#include "host/fsac/fsac_atom_utils.h"
#include "host/fsac/fsac_clock_skew_util.h"
#include "host/fsac/fsac_delay_chain_op.h"
#include "host/fsac/fsac_device_factory.h"
#include "host/fsac/fsac_register_packer.h"

namespace {

// One row per family; create_raw_lcell_comb_atom calls the creator of the row whose family equals
// the base family code.
struct FTK_LCELL_COMB_FACTORY {
    DEV_FAMILY_ENUM m_family;
    CDB_ATOM_NODE* (*m_create)();
};

const FTK_LCELL_COMB_FACTORY s_lcell_comb_factories[] = {
    {DEV_FAMILY_DRALEN, []() -> CDB_ATOM_NODE* { return new CDB_ATOM_DRALEN_LCELL_COMB(false); }},
    {DEV_FAMILY_MIRTEL, []() -> CDB_ATOM_NODE* { return new CDB_ATOM_DRALEN_LCELL_COMB(false); }},
    {DEV_FAMILY_TORVIK, []() -> CDB_ATOM_NODE* { return new CDB_ATOM_TORVIK_LCELL_COMB(false); }},
};

// Atom inputs that the clock-region checker need not route through global muxing.
struct FTK_GLOBAL_MUXING_EXEMPTION {
    // Compared as plain ints with the atom's type and the queried port.
    int m_atom_type;
    int m_port_type;
};

const FTK_GLOBAL_MUXING_EXEMPTION s_global_muxing_exemptions[] = {
    {563, 4068},
};

// Routing elements whose position a core-clock feedback path reserves.
const DEV_ELEMENT_ENUM s_core_clock_elements[] = {DEV_ELEMENT_TBIOC, DEV_ELEMENT_LABC};

// Base depth of the fan-in walk; the setting adds to it. Example: a setting of 0 gives depth 9, -9
// gives 0, and 1000 gives 1009.
const int FTK_CRC_BASE_HOPS = 9;
// Far past any clock network; the walk recurses once per hop.
const int FTK_CRC_MAX_EXTRA_HOPS = 1000;

// A PLL takes part when its feedback mode is one of the two core feedback modes.
bool ftk_crc_has_core_clock_feedback(const CDB_ATOM_NODE* atom) {
    // Only fractional PLLs qualify; if the feedback type can't be read the call returns false, and
    // any value other than 0 or 1 also gives false.
    if (atom->get_atom_type() != CDB_ATOM_FRACTIONAL_PLL_ENUM) return false;
    int feedback_type = -1;
    if (!cga_current_interface()->get_enum_data(atom, CGA_ENUM_MIMIC_FBCLK_TYPE, &feedback_type)) return false;
    return feedback_type == 0 || feedback_type == 1;
}

template <class T>
void ftk_delete_and_clear(T* (*get)(), void (*set)(T*)) {
    // The registration is cleared before the object is deleted, so the getter never hands out
    // freed memory; when nothing is held, nothing happens.
    if (T* held = get()) {
        set(nullptr);
        delete held;
    }
}

}  // namespace

extern "C" bool ftk_execute(CMP_FACADE* facade) {
    // Reset before the fit as well as after it, so state from an earlier compile in the same
    // process does not carry into this one.
    FTK_HSSI_RECONFIG_OP::reset_compile_state();
    ftk_reset_walk_budget_reports();
    FITCC_ENV::set_fitcc_device_factory_fn(fsac_device_factory_fn);
    FITCC_EXPERT fitcc_expert(facade, 0);
    // The environment is read from the global after the FITCC_EXPERT has been constructed.
    FITCC_ENV* env = FITCC_ENV::s_env;

    FTK_EXPERT expert(env);
    // The expert lives on this stack frame and is registered by address; its registration is
    // withdrawn before the function returns.
    FITCC_ENV::set_family_expert(&expert);

    FSAC_ATOM_DUP_UTILITY* atom_dup_util = new FSAC_ATOM_DUP_UTILITY();
    FITCC_ENV::set_atom_dup_util(atom_dup_util);

    FITCC_LUT_RAM_CONVERSION_UTIL* lut_ram_conversion_util = new FTK_LUT_RAM_CONVERSION_UTIL();
    FITCC_ENV::set_lut_ram_conversion_util(lut_ram_conversion_util);

    FMAIN_ENV::set_delay_chain_util(new FSAC_DELAY_CHAIN_UTIL_BODY(facade->get_family()));

    // The clock-skew utility exists only for families with a post-fit clock-skew check; teardown
    // acts only when one is held, so both cases are covered.
    if (DEV_FAMILY_MANAGER().test_trait_of(env->get_internal_family_code(),
                                           DEV_FAMILY_TRAIT_HAS_POST_FIT_CLOCK_SKEW_CHECK)) {
        FMAIN_ENV::set_clock_skew_util(new FSAC_CLOCK_SKEW_UTIL(env));
    }

    FTK_LCELL_ATOM_UTIL* lcell_atom_util = new FTK_LCELL_ATOM_UTIL();
    env->get_design()->set_lcell_atom_util(lcell_atom_util);

    FTK_CLOCK_REGION_CHECKER_ATOM_UTIL crc_atom_util;
    // A stack object, registered by address and withdrawn before return, like the packer interface
    // below.
    FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL::set_atom_util(&crc_atom_util);

    FTK_REGISTER_PACKER_OP_INTERFACE register_packer_op_interface;
    FSAC_FF_REGISTER_PACKER_OP::set_op_interface(&register_packer_op_interface);

    FMAIN_ENV::set_vpr20k_facade();

    // Every registration above must be in place before the fit runs, since the host reaches the
    // family code through them.
    const bool success = fitcc_expert.invoke_fitter();

    // A fit that stopped before the transceiver post-placement stage leaves its
    // reconfiguration operation behind.
    if (FTK_HSSI_RECONFIG_OP::get_op() != nullptr) FTK_HSSI_RECONFIG_OP::destroy_op();
    FTK_HSSI_RECONFIG_OP::reset_compile_state();

    // Every registration is withdrawn before its object goes, so the host never holds
    // a dangling service, even for the utilities it must not use after the fit.
    FITCC_ENV::set_atom_dup_util(nullptr);
    // Each utility is deleted only after its registration is cleared.
    delete atom_dup_util;
    FITCC_ENV::set_lut_ram_conversion_util(nullptr);
    delete lut_ram_conversion_util;
    ftk_delete_and_clear(&FMAIN_ENV::get_delay_chain_util, &FMAIN_ENV::set_delay_chain_util);
    ftk_delete_and_clear(&FMAIN_ENV::get_clock_skew_util, &FMAIN_ENV::set_clock_skew_util);
    if (FMAIN_VPR_FACADE* vpr_facade = FMAIN_ENV::get_vpr_facade()) {
        FMAIN_ENV::clear_vpr_facade();
        delete vpr_facade;
    }
    // The lcell utility's destructor withdraws it from the design, so it needs no explicit
    // clearing here.
    delete lcell_atom_util;
    FITCC_ENV::set_family_expert(nullptr);
    FITCC_ENV::set_fitcc_device_factory_fn(nullptr);
    FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL::set_atom_util(nullptr);
    FSAC_FF_REGISTER_PACKER_OP::set_op_interface(nullptr);
    return success;
}

// Withdraws only while the design still holds this very object, so deleting a utility that has
// already been replaced leaves its successor registered.
FTK_LCELL_ATOM_UTIL::~FTK_LCELL_ATOM_UTIL() {
    FITCC_ENV* env = FITCC_ENV::s_env;
    if (env != nullptr && env->get_design() != nullptr && env->get_design()->get_lcell_atom_util() == this) {
        env->get_design()->set_lcell_atom_util(nullptr);
    }
}

// The family comes from the global environment; a family absent from the table raises an internal
// error instead of returning null.
CDB_ATOM_NODE* FTK_LCELL_ATOM_UTIL::create_raw_lcell_comb_atom() {
    const DEV_FAMILY_ENUM family = FITCC_ENV::s_env->get_base_family_code();
    CDB_ATOM_NODE* new_atom = nullptr;
    for (const FTK_LCELL_COMB_FACTORY& factory : s_lcell_comb_factories) {
        if (factory.m_family == family) new_atom = factory.m_create();
    }
    if (new_atom == nullptr) FTK_IE("Unknown family.");
    FTK_IE_UNLESS_TEXT(new_atom != nullptr, "new_atom != 0");
    return new_atom;
}

// Frees a fan-in map that a walk started outside get_tentative_reservations may have built.
FTK_CLOCK_REGION_CHECKER_ATOM_UTIL::~FTK_CLOCK_REGION_CHECKER_ATOM_UTIL() {
    delete m_fanin_map;
    m_fanin_map = nullptr;
}

bool FTK_CLOCK_REGION_CHECKER_ATOM_UTIL::atom_input_requires_global_muxing(const CDB_ATOM_NODE* atom,
                                                                           DB_INPUT_PORT_TYPE port) const {
    // An input is exempt only when both its port and its atom's type match one row; any other
    // input needs global muxing.
    for (const FTK_GLOBAL_MUXING_EXEMPTION& exemption : s_global_muxing_exemptions) {
        if (port == exemption.m_port_type && atom->get_atom_type() == exemption.m_atom_type) return false;
    }
    return true;
}

// Finds the place block at the given location and, among its input ports, the core-feedback clock
// port; that port's routing element at the same x, y and sub-location gives the GID. The port must
// be one bit wide, a later matching port overrides an earlier one, and a missing block, missing
// implementation info or missing port is an internal error.
DEV_GLOBAL_ID FTK_CLOCK_REGION_CHECKER_ATOM_UTIL::get_core_clock_feedback_gid(DEV_ELEMENT_ENUM element, int x, int y,
                                                                              int sub_location) const {
    DEV_GLOBAL_ID coreclkfb_re_gid = DEV_ILLEGAL_GLOBAL_ID;
    const DEV_GLOBAL_ID block_gid = m_place_info->get_global_id(element, x, y, sub_location);
    const DYGR_PLACE_BLOCK* block = m_place_info->get_place_block(block_gid);
    if (block != nullptr && block->get_phys_impl_info() != nullptr) {
        const DYGR_BLK_PORT_INFO_VECTOR& ports = block->get_phys_impl_info()->get_port_list();
        for (auto bpi_itr = ports.begin(); bpi_itr != ports.end(); ++bpi_itr) {
            if (bpi_itr->get_type() != DYGR_BLK_PORT_INFO::TYPE_INPUT ||
                bpi_itr->get_port_type_index() != DB_IPORT_COREFBCLK) {
                continue;
            }
            FTK_IE_UNLESS(bpi_itr->get_bus_width() == 1);
            coreclkfb_re_gid = m_route_info->get_global_id(bpi_itr->get_element_enum(), x, y, sub_location,
                                                           bpi_itr->get_element_base_index());
        }
    }
    FTK_IE_UNLESS(coreclkfb_re_gid != DEV_ILLEGAL_GLOBAL_ID);
    return coreclkfb_re_gid;
}

FITCC_TENTATIVE_RESERVATION_VECTOR FTK_CLOCK_REGION_CHECKER_ATOM_UTIL::get_tentative_reservations() const {
    // The caches are refreshed at every call, so the walk always reads the current device's place
    // and route data.
    m_design = FITCC_ENV::s_env->get_design();
    DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    FTK_IE_UNLESS(device != NULL);
    m_die_info = device->get_die_info()->get_dygr_die_info();
    m_place_info = m_die_info->get_place_info();
    m_route_info = m_die_info->get_route_info();

    FITCC_TENTATIVE_RESERVATION_VECTOR reservations;
    // Read at the first feedback input, once a call: a wrong value is told once.
    int depth = -1;
    const int max_atom_id = m_design->get_max_atom_id();
    // Atom ids run from 0 through the maximum inclusive; ids with no atom are skipped.
    for (int atom_id = 0; atom_id <= max_atom_id; ++atom_id) {
        const CDB_ATOM_NODE* atom = m_design->get_cdb_atom_node(atom_id);
        if (atom == nullptr || !ftk_crc_has_core_clock_feedback(atom)) continue;
        for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
            if (iterm == nullptr || !cdb_is_connected(iterm) || !iterm->is_used_as(DB_IPORT_COREFBCLK)) continue;
            FMAIN_LOCKED_CONSTRAINT locked;
            const FMAIN_LOCATION_CONSTRAINT& constraint = m_design->get_atom_location_constraint(atom_id);
            // Only an in-force locked constraint naming one exact location fixes the feedback
            // element, so any other input is skipped without a reservation.
            if (!constraint.get_locked_constraint(locked, FMAIN_IN_FORCE_SOURCE) || !locked.is_specified_exactly()) {
                continue;
            }
            const DEV_GLOBAL_ID feedback_gid = get_core_clock_feedback_gid(locked.get_element(), locked.get_x(),
                                                                           locked.get_y(), locked.get_sub_location());

            // At -9 extra hops the walk examines the start alone.
            if (depth < 0) {
                depth = FTK_CRC_BASE_HOPS + ftk_cfg_get_int_in_range("ftk_crc_atom_util_extra_hops", 0,
                                                                     -FTK_CRC_BASE_HOPS, FTK_CRC_MAX_EXTRA_HOPS);
            }
            // Each input starts with empty visited and position sets, so a position may repeat
            // across inputs but never within one input.
            FTK_CRC_GID_SET visited;
            FTK_CRC_POSITION_SET points;
            collect_driving_tbioc_or_labc_positions(points, feedback_gid, visited, depth);
            // An input whose walk reaches no TBIOC or LABC is an internal error.
            FTK_IE_UNLESS(!points.empty());
            // Example: points {(3,7),(5,2)} are visited as (3,7) then (5,2), so the input gets two
            // reservations in that order.
            for (const std::pair<int, int>& point : points) reservations.emplace_back(point, iterm);
        }
    }
    // The fan-in map is freed at the end of each call and rebuilt by the next walk that needs it.
    delete m_fanin_map;
    m_fanin_map = nullptr;
    return reservations;
}

void FTK_CLOCK_REGION_CHECKER_ATOM_UTIL::collect_driving_tbioc_or_labc_positions(FTK_CRC_POSITION_SET& points,
                                                                                 DEV_GLOBAL_ID gid,
                                                                                 FTK_CRC_GID_SET& visited,
                                                                                 int depth) const {
    // An element found at depth 0 still counts: the element test comes first.
    const DEV_ELEMENT_DESC* desc = m_die_info->get_element_desc(gid);
    // A match ends this branch: drivers behind a TBIOC or LABC are not explored.
    if (desc != nullptr) {
        for (DEV_ELEMENT_ENUM element : s_core_clock_elements) {
            if (desc->get_element_enum() != element) continue;
            const DYGR_ROUTE_ELEMENT* route_element = m_route_info->get_route_element(gid);
            FTK_IE_UNLESS(route_element != NULL);
            points.emplace(route_element->get_x(), route_element->get_y());
            return;
        }
    }
    // At depth 0 no fan-in is followed, so only the element test above applies.
    if (depth < 1) return;
    // Built on first need from the cached route info.
    if (m_fanin_map == nullptr) m_fanin_map = new DYGR_ROUTE_FANIN_MAP(m_route_info);
    const int fanin_size = m_fanin_map->get_fanin_size(gid);
    for (int i = 0; i < fanin_size; ++i) {
        const DEV_GLOBAL_ID fanin_gid = m_fanin_map->get_fanin(gid, i);
        // A GID already in visited is skipped, so a driver shared by several branches is walked
        // once per input, at the depth of its first arrival.
        if (!visited.insert(fanin_gid).second) continue;
        collect_driving_tbioc_or_labc_positions(points, fanin_gid, visited, depth - 1);
    }
}
