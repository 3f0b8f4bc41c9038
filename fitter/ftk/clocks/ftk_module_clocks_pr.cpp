// The clock module's partial-reconfiguration steps.
#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/clocks/ftk_module_clocks_msgs.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/cut/cut_atom_io.h"
#include "host/cut/cut_clkbuf_util.h"
#include "host/cut/cut_lcell_util.h"
#include "host/fitcc/fitcc_pr_utility.h"
#include "host/ytk/ytk_pr_utility.h"

CDB_CLKBUF_CLOCK_TYPE_ENUM FTK_MODULE_CLOCKS::get_global_type(const CDB_ATOM_OTERM* oterm) {
    FTK_IE_UNLESS(oterm != NULL);
    const CDB_CLKBUF_CLOCK_TYPE_ENUM atom_clkbuf_type = CUT_CLKBUF_UTIL::get_clock_type(oterm->get_my_node());
    FTK_IE_UNLESS_TEXT(atom_clkbuf_type == CDB_CLKBUF_CLOCK_TYPE_GLOBAL ||
                           atom_clkbuf_type == CDB_CLKBUF_CLOCK_TYPE_PERIPHERY ||
                           atom_clkbuf_type == CDB_CLKBUF_CLOCK_TYPE_REGIONAL,
                       "atom_clkbuf_type == CDB_CLKBUF_CLOCK_TYPE_GCLK || atom_clkbuf_type == CDB_CLKBUF_CLOCK_TYPE_PCLK "
                       "|| atom_clkbuf_type == CDB_CLKBUF_CLOCK_TYPE_LCLK");
    return atom_clkbuf_type;
}

void FTK_MODULE_CLOCKS::can_user_promoted_oterm_be_promoted_for_pr(CDB_ATOM_OTERM* oterm, bool* allow_promotion,
                                                                   bool* continue_processing) const {
    const FITCC_PR_UTILITY* pr_util = FITCC_PR_UTILITY::get_instance(false);
    const bool allowed = pr_util == NULL || pr_util->is_global_promotion_allowed(oterm);
    bool refused = !allowed;
    const YTK_PR_UTILITY* ytk = YTK_PR_UTILITY::get_instance(false);
    if (!allowed && ytk != NULL && ytk->is_already_promoted_exemption_enabled()) {
        const CDB_ATOM_NODE* atom = oterm->get_my_node();
        if (is_already_promoted(oterm)) {
            refused = false;
        } else if (atom->is_pin()) {
            const CDB_ATOM_NODE* ibuf = CUT_ATOM_IO::get_input_buffer(atom, NULL);
            const CDB_ATOM_OTERM* ibuf_out = ibuf != NULL ? ibuf->get_output_term_by_type(DB_OPORT_BUFFER_OUT, 0) : NULL;
            if (ibuf_out != NULL) refused = !is_already_promoted(ibuf_out);
        } else if (CUT_LCELL_UTIL::atom_is_inverter_lut(atom)) {
            const CDB_ATOM_ITERM* inverter_iterm = CUT_LCELL_UTIL::get_inverter_lut_iterm(atom);
            FTK_IE_UNLESS(inverter_iterm);
            if (inverter_iterm->get_source() != NULL) refused = !is_already_promoted(inverter_iterm->get_source());
        }
    }
    if (refused) MSG_FTK_MODULE_CLOCKS::E::PR_DISALLOWED_GLOBAL_PROMOTION(oterm->get_string_hpath())->post();
    *continue_processing = !refused;
    *allow_promotion = allowed;
    if (allowed) {
        FTK_IE_UNLESS(!*allow_promotion || *continue_processing);
        return;
    }
    ftk_msg_debug(*continue_processing ? "Ignoring user-promotion of %s because of PR compile"
                                       : "Ignoring user-promotion of %s because of hard error",
                  oterm->get_string_hpath());
}

int FTK_MODULE_CLOCKS::get_pr_required_signal_type_for_oterm(CDB_ATOM_OTERM* oterm, bool* continue_processing) const {
    const FITCC_PR_UTILITY* pr_util = FITCC_PR_UTILITY::get_instance(false);
    if (pr_util == NULL || !pr_util->is_pr_compile()) return CDB_CLKBUF_CLOCK_TYPE_INVALID;
    const DEV_FAMILY_ENUM family = static_cast<DEV_FAMILY_ENUM>(get_family_code());
    const int clock_type = ftk_clocks_get_global_signal_clock_type(oterm, family);
    if (clock_type != CDB_CLKBUF_CLOCK_TYPE_INVALID) {
        bool allow_promotion = false;
        can_user_promoted_oterm_be_promoted_for_pr(oterm, &allow_promotion, continue_processing);
        const YTK_PR_UTILITY* ytk = YTK_PR_UTILITY::get_instance(false);
        if (!allow_promotion || ytk == NULL || !ytk->is_forced_promotion(oterm)) return CDB_CLKBUF_CLOCK_TYPE_INVALID;
        ftk_msg_debug("Forcing user-promotion of %s with no fanout due to partial reconfiguration",
                      oterm->get_string_hpath());
        return clock_type;
    }
    const CDB_ATOM_NODE* atom = oterm->get_my_node();
    if (!CUT_LCELL_UTIL::atom_is_wire_lut(atom)) return CDB_CLKBUF_CLOCK_TYPE_INVALID;
    const CDB_ATOM_ITERM* wire_lut_iterm = CUT_LCELL_UTIL::get_wire_lut_iterm(atom);
    FTK_IE_UNLESS(wire_lut_iterm);
    static const bool s_skipped =
        (ftk_msg_debug("CLOCKS: boundary-port assignments of partitions not available: skipped"), true);
    (void)s_skipped;
    return CDB_CLKBUF_CLOCK_TYPE_INVALID;
}
