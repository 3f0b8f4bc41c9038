// Rules of the placement that the placer does not enforce, checked once every pad of
// every DQ group is placed: the pin rules of each interface, and on the Torvik
// engineering samples a defect of x4 groups inside x8/x9 groups.
#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_enums.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_order.h"

namespace {

using FTK_MINT_PAD_LOC_SET = std::set<FPP_LOCATION*, FPP_LESS_PTR_BY_ID<FPP_LOCATION>, MEM_STL_ALLOCATOR<FPP_LOCATION*>>;

// The pins of this I/O register group are the ones the defect hits.
const char* const FTK_MINT_ES_AFFECTED_IO_REG_GROUP = "b";
// The characters that precede the group letter in a register group string.
const char* const FTK_MINT_IO_REG_GROUP_SEPARATORS = "io_";

// A DQ group location carries its mode as a resource of the mode's name.
bool ftk_mint_is_dq_group_of_mode(const FPP_LOCATION* dq_group_loc, FPP_SYMBOL mode) {
    return dq_group_loc->has_resource(mode);
}

}  // namespace

bool FTK_MODULE_MINT::do_post_placement_drc_checks() {
    const FTK_PROFILE_BIN bin("FTK_MODULE_MINT::do_post_placement_drc_checks");
    // Read once per process on purpose: every compile of the process keeps the first values.
    static const bool s_skip_post_placement_checks = cfg_is_on("ftk_skip_memint_post_placement_checks", false);
    static const bool s_skip_g3_es_pin_loc_checks = cfg_is_on("ftk_skip_g3_es_pin_loc_checks", false);
    if (s_skip_post_placement_checks || m_post_placement_drc_done) return true;
    // Left for a later call, when every pad has its place.
    for (FPP_CELL* dq_group_cell : m_fpp_design->get_cells(DQ_GROUP)) {
        for (FPP_CELL* pad_cell : dq_group_cell->descendants(IO_PAD)) {
            if (pad_cell->location() == nullptr) return true;
        }
    }

    ftk_msg_debug("~~~ FTK_MODULE_MINT - Memory Interface Post-Placement Design Rule Checks ~~~");
    int num_warnings = do_memif_pin_drc_checks();
    bool result = true;
    if (!s_skip_g3_es_pin_loc_checks) {
        const int num_errors = do_torvik_es_silicon_bug_drc_checks();
        result = num_errors == 0;
        num_warnings += num_errors;
    }
    ftk_msg_debug("FTK_MODULE_MINT - Design has %d Memory Interface Design Rule Check Warnings ", num_warnings);
    m_post_placement_drc_done = true;
    return result;
}

int FTK_MODULE_MINT::do_torvik_es_silicon_bug_drc_checks() {
    if (!is_torvik_g3_es_device(m_dev_basic_info)) return 0;
    ftk_msg_debug(" * Running DRC Check for Torvik ES x4 DQ GRoup Silicon Bug");
    int count = 0;
    for (FPP_LOCATION* dq_group_loc : m_fpp_device->locations(DQ_GROUP)) {
        if (!ftk_mint_is_dq_group_of_mode(dq_group_loc, DQ_X9)) continue;
        FTK_MINT_PAD_LOC_SET x4_pads_a;
        FTK_MINT_PAD_LOC_SET x4_pads_b;
        FPP_LOCATION* first_x4 = nullptr;
        FPP_LOCATION* second_x4 = nullptr;
        for (FPP_LOCATION* pad_loc : dq_group_loc->descendants(IO_PAD)) {
            const std::vector<FPP_CELL*>& pad_cells = pad_loc->get_cells();
            if (pad_cells.empty()) continue;
            FTK_IE_UNLESS(pad_cells.size() == 1);
            FPP_CELL* pad_cell = pad_cells.front();
            FTK_IE_UNLESS(pad_cell);
            if (pad_cell->ancestor(DQ_GROUP) == nullptr) continue;

            FPP_LOCATION* pad_parent_x4_dq_group = nullptr;
            for (FPP_LOCATION* pad_parent_dq_group : pad_loc->ancestors(DQ_GROUP)) {
                FTK_IE_UNLESS(pad_parent_dq_group);
                if (!ftk_mint_is_dq_group_of_mode(pad_parent_dq_group, DQ_X4)) continue;
                if (pad_parent_x4_dq_group != nullptr && pad_parent_x4_dq_group != pad_parent_dq_group) {
                    FTK_IE("IO Pad location in more than one x4 group");
                }
                pad_parent_x4_dq_group = pad_parent_dq_group;
            }
            FTK_IE_UNLESS(pad_parent_x4_dq_group);
            if (first_x4 == nullptr) {
                first_x4 = pad_parent_x4_dq_group;
            } else if (second_x4 == nullptr && pad_parent_x4_dq_group != first_x4) {
                second_x4 = pad_parent_x4_dq_group;
            } else if (pad_parent_x4_dq_group != first_x4 && pad_parent_x4_dq_group != second_x4) {
                FTK_IE("Can't have 3 x4 groups inside 1 x8 group");
            }
            if (pad_parent_x4_dq_group == first_x4) {
                x4_pads_a.insert(pad_loc);
            } else {
                x4_pads_b.insert(pad_loc);
            }
        }
        // The defect needs every pin of the group in one x4 half.
        if (first_x4 == nullptr || second_x4 != nullptr) continue;

        const std::vector<FPP_LOCATION*> dqslbs = dq_group_loc->descendants(DQS_LOGIC_BLOCK);
        const size_t num_dqslbs = dqslbs.size();
        FTK_IE_UNLESS(num_dqslbs == 2);
        const std::vector<FPP_LOCATION*> x4_dqslb = first_x4->descendants(DQS_LOGIC_BLOCK);
        FTK_IE_UNLESS(x4_dqslb.size() == 1);
        FPP_LOCATION* dqslb_a = x4_dqslb.front();
        FPP_LOCATION* dqslb_b = dqslbs[0] == dqslb_a ? dqslbs[1] : dqslbs[0];
        FTK_IE_UNLESS(dqslb_a && dqslb_b && (dqslb_a != dqslb_b));
        ftk_msg_debug("Mem Interface DRC Warning: Detected possible illegal DQ group %s", dq_group_loc->cname());

        std::vector<FPP_CELL*> illegal_pad_cells;
        const auto report_x4_half = [&](FPP_LOCATION* dqslb, const FTK_MINT_PAD_LOC_SET& pads) {
            ftk_msg_debug("\t* sub-x4 group %s is using %d / 6 memory interface I/Os", dqslb->cname(),
                          static_cast<int>(pads.size()));
            for (FPP_LOCATION* pad_loc : pads) {
                FTK_IE_UNLESS(pad_loc);
                FPP_CELL* pad_cell = pad_loc->get_cells().empty() ? nullptr : pad_loc->get_cells().front();
                FTK_IE_UNLESS(pad_cell);
                std::string io_reg_string;
                get_string_from_pad(*pad_loc, DEV_DIE_INFO_STRING_IO_REGISTER_GROUP, io_reg_string, true);
                // The letter after the last separator; a string that ends with one, or an
                // empty one, names no group.
                std::string io_reg_group;
                const size_t found = io_reg_string.find_last_of(FTK_MINT_IO_REG_GROUP_SEPARATORS);
                if (found == std::string::npos) {
                    io_reg_group = io_reg_string.substr(0, 1);
                } else {
                    FTK_IE_UNLESS(found > 0);
                    if (found + 1 < io_reg_string.size()) io_reg_group = io_reg_string.substr(found + 1, 1);
                }
                const bool affected = io_reg_group == FTK_MINT_ES_AFFECTED_IO_REG_GROUP;
                ftk_msg_debug("\t\t* %s (%s) -> I/O cell(%s) -> IO_REG Group %s --> Affected by Bug? %s",
                              pad_loc->cname(), io_reg_string.c_str(), pad_cell->cname(), io_reg_group.c_str(),
                              affected ? "Y" : "N");
                if (affected) illegal_pad_cells.push_back(pad_cell);
            }
        };
        report_x4_half(dqslb_a, x4_pads_a);
        report_x4_half(dqslb_b, x4_pads_b);
        if (!illegal_pad_cells.empty()) {
            ++count;
            post_g3_es_silicon_bug_error_message(illegal_pad_cells);
        }
    }
    return count;
}
