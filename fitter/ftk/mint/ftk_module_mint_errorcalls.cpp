#include "fitter/ftk/mint/ftk_module_mint_errorcalls.h"

#include <string>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_pad_info.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/gen/gen.h"

namespace {

const char* const s_problem_separator = "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~";

const char* const s_pad_data_entries[] = {
    "\tCheck the following PAD Data entries for this pin:", "\t\tDEV_PAD_INT_CORRESPONDING_X4_DQS_PAD_ID",
    "\t\tDEV_PIN_INT_CORRESPONDING_X9_DQS_PAD_ID",         "\t\tDEV_PIN_INT_CORRESPONDING_X18_DQS_PAD_ID",
    "\t\tDEV_PIN_INT_CORRESPONDING_X36_DQS_PAD_ID",
};

std::string ftk_mint_pnum(const DEV_PAD* pad) {
    return pad->is_valid_string_enum(DEV_PAD_STRING_IC_DESIGN_NAME) ? pad->get_string_data(DEV_PAD_STRING_IC_DESIGN_NAME)
                                                                     : std::string();
}

const char* ftk_mint_dqs_flag_name(bool is_dqs) {
    return is_dqs ? "DEV_PAD_BOOL_IS_DQS_PAD" : "DEV_PAD_BOOL_IS_DQS_B_PAD";
}

}  // namespace

void FTK_MINT_PROBLEM_LOG::record(const std::string& text) {
    if (m_count == 0) m_first = text;
    ++m_count;
    ftk_msg_debug("%s", s_problem_separator);
    ftk_msg_debug("%s", text.c_str());
}

void FTK_MODULE_MINT::assert_dqs_pad_data() const {
    static const bool s_do_dqs_pad_checks = cfg_is_on("ftk_module_mint_do_dqs_pad_checks", false);
    const bool check_implementation = s_do_dqs_pad_checks || m_do_all_device_checks;
    FTK_MINT_PROBLEM_LOG problems;
    const unsigned num_modes = m_arch->num_supported_dqs_modes();
    for (int j = 0; j < m_pad_info->get_number_of_pads(); ++j) {
        const DEV_PAD* dev_pad = m_pad_info->get_pad(j);
        FTK_IE_UNLESS(dev_pad);
        if (dev_pad == nullptr) continue;
        const bool is_dqs = is_pad_dqs(dev_pad);
        if (check_implementation && (is_dqs || is_pad_dqs_b(dev_pad))) {
            const DEV_GLOBAL_ID pad_gid = dev_pad->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID);
            FTK_IE_UNLESS(pad_gid != DEV_ILLEGAL_GLOBAL_ID);
            const DYGR_PLACE_BLOCK* place_blk = m_place_info->get_place_block(pad_gid);
            FTK_IE_UNLESS(place_blk != NULL);
            if (place_blk == nullptr) continue;
            const DEV_PHYS_IMPL_ENUM impl = place_blk->get_phys_impl_info()->get_phys_impl();
            if (impl != DEV_PHYS_IMPL_DEFAULT && impl != DEV_PHYS_IMPL_DIFFERENTIAL_IO) {
                problems.record(stl_sprintf("PAD Data Error (PAD: %d, PNUM=%s) - Wrong PHYS_IMPL for dqs/dqsb pad", j,
                                            ftk_mint_pnum(dev_pad).c_str()));
                ftk_msg_debug("\tPad %d is marked as a %s ", j, ftk_mint_dqs_flag_name(is_dqs));
                ftk_msg_debug("\tIO_PAD GID=%d, PHYS_IMPL=%s, expected PHYS_IMPL of a DQS/DQSB Pad to be %s or %s",
                              pad_gid, dstr_get_user_string(impl).c_str(),
                              dstr_get_user_string(DEV_PHYS_IMPL_DEFAULT).c_str(),
                              dstr_get_user_string(DEV_PHYS_IMPL_DIFFERENTIAL_IO).c_str());
            }
            const bool has_complement = dev_pad->is_valid_int_enum(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID) &&
                                        dev_pad->get_int_data(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID) != -1;
            if (!has_complement) {
                problems.record(stl_sprintf("PAD Data Error (PAD: %d, PNUM=%s) - DQS/DQSb pad is not differential", j,
                                            ftk_mint_pnum(dev_pad).c_str()));
                ftk_msg_debug("\tPad %d is marked as a %s ", j, ftk_mint_dqs_flag_name(is_dqs));
                ftk_msg_debug(
                    "\tExpected this pad to have a differential Compilement pin marked with "
                    "DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID, but found none.");
            }
        }

        // Membership in a wide group implies membership in every narrower one.
        FTK_DQS_MODE widest_mode = FTK_DQS_MODE_INVALID;
        std::string widest_dqs_pnum;
        for (unsigned i = num_modes; i-- > 0;) {
            const FTK_DQS_MODE mode = m_arch->dqs_modes(i);
            const int dqs_pad_id = get_dqs_pad_id_for_io(dev_pad, mode);
            if (dqs_pad_id != -1 && widest_mode == FTK_DQS_MODE_INVALID) {
                const DEV_PAD* dqs_pad = m_pad_info->get_pad(dqs_pad_id);
                FTK_IE_UNLESS(dqs_pad);
                if (dqs_pad == nullptr) continue;
                widest_mode = mode;
                widest_dqs_pnum = ftk_mint_pnum(dqs_pad);
            } else if (dqs_pad_id == -1 && widest_mode != FTK_DQS_MODE_INVALID && !is_dqs && !is_pad_dqs_b(dev_pad)) {
                problems.record(stl_sprintf("PAD Data Error (PAD: %d, PNUM=%s)", j, ftk_mint_pnum(dev_pad).c_str()));
                ftk_msg_debug("\tPad %d is contained in DQS group type %s (DQS pad=%s)", j,
                              m_arch->dqs_mode_names(widest_mode), widest_dqs_pnum.c_str());
                ftk_msg_debug("\tWe expect this pad to also be a member of a smaller DQS group of type %s, but it is not",
                              m_arch->dqs_mode_names(mode));
                for (const char* line : s_pad_data_entries) ftk_msg_debug("%s", line);
            }
        }
    }
    if (problems.count() > 0) {
        FTK_IE(stl_sprintf("DQS PAD Data has %d errors.  First error was: %s", problems.count(),
                           problems.first().c_str())
                   .c_str());
    }
}

void FTK_MODULE_MINT::assert_io_config_data() const {
    static const bool s_do_io_config_checks = cfg_is_on("ftk_module_mint_do_io_config_checks", false);
    if (!s_do_io_config_checks && !m_do_all_device_checks) return;
    FTK_MINT_PROBLEM_LOG problems;
    for (FPP_LOCATION* io_loc : m_device->locations(IO_CLUSTER)) {
        // descendants() and ancestors() include the location itself, which has neither type.
        if (io_loc->descendants(IO_CONFIG).empty() && !io_loc->ancestors(DQS_LOGIC_BLOCK).empty()) {
            problems.record(stl_sprintf(
                "FTK_MODULE_MINT: Critical Warning: DQ/DQS IO %s could not be related to any IO_CONFIG location in "
                "the floorplan",
                io_loc->cname()));
        }
    }
    if (problems.count() > 0) {
        FTK_IE(stl_sprintf("DQ/DQS has %d errors.  First error was: %s", problems.count(), problems.first().c_str())
                   .c_str());
    }
}
