/*
 * Runs the general netlist check and, for device families with LUT RAM, the pre-fit LUT RAM
 * checks. It logs progress and returns whether the netlist passed.
 */
#include "fitter/ftk/expert/ftk_prefit_netlist_check_op.h"

#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/dev/dev_family_manager.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fsac/fsac_lut_ram_conversion_util.h"
#include "host/fsac/fsac_netlist_check_op.h"

FTK_PREFIT_NETLIST_CHECK_OP::FTK_PREFIT_NETLIST_CHECK_OP(FITCC_ENV* env) : m_env(env) {
    FTK_IE_UNLESS(m_env!=0);
}

bool FTK_PREFIT_NETLIST_CHECK_OP::work() {
    ftk_msg_debug("FTK_PREFIT_NETLIST_CHECK_OP: Starting...");
    FSAC_NETLIST_CHECK_OP netlist_check(m_env);
    bool result = netlist_check.netlist_is_ok();
    // The LUT RAM checks run only when the general check passed, so their result never hides a
    // failure of the general check.
    if (result &&
        DEV_FAMILY_MANAGER().test_trait_of(m_env->get_internal_family_code(), DEV_FAMILY_TRAIT_HAS_LUT_RAM)) {
        result = FSAC_LUT_RAM_CONVERSION_UTIL::perform_prefit_lutram_netlist_checks(m_env);
    }
    if (result) {
        ftk_msg_debug("FTK_PREFIT_NETLIST_CHECK_OP: Netlist is OK.");
    } else {
        ftk_msg_debug("FTK_PREFIT_NETLIST_CHECK_OP: Netlist is broken.");
        ftk_msg_debug("FTK_PREFIT_NETLIST_CHECK_OP: We can rebuild it. We have the technology.");
    }
    ftk_msg_debug("FTK_PREFIT_NETLIST_CHECK_OP: Done.");
    return result;
}
