// After placement: the pins of each memory interface should sit in fast I/O banks of one
// quadrant of the chip. Violations are counted and listed on the debug channel only.
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/io/ftk_io_bank_util.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_memint_op_group.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_location.h"

namespace {

// Pairs an I/O cluster cell with the bank location it was placed in, so the messages can name both
// without looking the bank up again.
struct FTK_PLACED_IO {
    FPP_CELL* io_cell;
    FPP_LOCATION* bank_loc;
};

// The checks run once every pad is placed; an unplaced one is a broken caller.
const char* ftk_pad_location_name(const FPP_CELL* pad_cell) {
    const FPP_LOCATION* pad_loc = pad_cell->location();
    FTK_IE_UNLESS_TEXT(pad_loc != NULL, "pad_loc");
    return pad_loc->cname();
}

}  // namespace

// Returns the number of violations, at most two per group: one if any I/O sits in a slow bank, one
// if the I/Os spread over more than one quadrant. For example, a group spread over quadrants 0 and
// 2 with one slow-bank I/O adds 2. Returns 0 without checking when group optimization is off.
int FTK_MODULE_MINT::do_memif_pin_drc_checks() {
    if (!m_allow_memint_group_placement_optimization) return 0;
    FTK_IE_UNLESS_TEXT(m_optimization_group_mgr != NULL, "m_optimization_group_mgr");
    FTK_PERIPHERY_PLACEMENT_UTIL* ftk_pp_util = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton();
    FTK_IO_BANK_UTIL* io_bank_util = ftk_pp_util != nullptr ? ftk_pp_util->get_io_bank_util() : nullptr;
    FTK_IE_UNLESS_TEXT(io_bank_util != NULL, "io_bank_util");

    int num_violations = 0;
    for (const auto& entry : m_optimization_group_mgr->m_idx_to_group_map) {
        const FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP& group = entry.second;
        std::vector<FPP_CELL*> io_cells;
        group.get_cells(io_cells, IO_CLUSTER);
        // One list per quadrant, indexed by the bank's quadrant. FTK_MAX_QUADRANT_TYPE is the
        // count, never an index, which the assertion below enforces.
        std::vector<FTK_PLACED_IO> ios_in_quadrant[FTK_MAX_QUADRANT_TYPE];
        std::vector<FTK_PLACED_IO> corner_ios;
        for (FPP_CELL* io_cell : io_cells) {
            FPP_LOCATION* io_loc = io_cell->location();
            // Unplaced clusters are skipped and count toward neither check.
            if (io_loc == nullptr) continue;
            FPP_LOCATION* curr_io_bank = io_bank_util->get_bank_from_loc(io_loc);
            FTK_IE_UNLESS_TEXT(curr_io_bank != NULL, "curr_io_bank");
            const FTK_IO_BANK_INFO* bank_info = io_bank_util->get_bank_info(curr_io_bank);
            FTK_IE_UNLESS_TEXT(bank_info != NULL, "bank_info");
            const FTK_QUADRANT_TYPE io_bank_quadrant = bank_info->m_quadrant;
            FTK_IE_UNLESS(io_bank_quadrant != FTK_MAX_QUADRANT_TYPE);
            ios_in_quadrant[io_bank_quadrant].push_back({io_cell, curr_io_bank});
            // A slow-bank I/O also stays in its quadrant list, so it can feed both checks.
            if (bank_info->m_io_speed == FTK_IO_SPEED_SLOW) corner_ios.push_back({io_cell, curr_io_bank});
        }

        ftk_msg_debug("~~~ DRC Check for %s ~~~", group.get_name().c_str());
        ftk_msg_debug("\t* Number of I/Os placed into corner I/O banks: %d", static_cast<int>(corner_ios.size()));
        // Any number of corner I/Os adds a single violation for the group.
        if (!corner_ios.empty()) {
            ++num_violations;
            for (const FTK_PLACED_IO& io : corner_ios) {
                // Every pad of the cluster is listed, and each pad must be placed, since the
                // location lookup asserts it.
                for (FPP_CELL* pad_cell : io.io_cell->descendants(IO_PAD)) {
                    ftk_msg_debug("\tI/O %s placed to %s in bank %s -- Corner I/O bank", pad_cell->cname(),
                                  ftk_pad_location_name(pad_cell), io.bank_loc->cname());
                }
            }
        }

        int num_quadrants = 0;
        for (const std::vector<FTK_PLACED_IO>& ios : ios_in_quadrant) num_quadrants += ios.empty() ? 0 : 1;
        ftk_msg_debug("\t* Number of quadrants used to placed I/Os: %d", num_quadrants);
        // A group whose placed I/Os use zero quadrants or one quadrant passes; this includes a
        // group with nothing placed.
        if (num_quadrants <= 1) continue;
        ++num_violations;
        for (int quadrant = 0; quadrant < FTK_MAX_QUADRANT_TYPE; ++quadrant) {
            for (const FTK_PLACED_IO& io : ios_in_quadrant[quadrant]) {
                for (FPP_CELL* pad_cell : io.io_cell->descendants(IO_PAD)) {
                    ftk_msg_debug("\tI/O %s placed to %s in bank %s and quadrant %s", pad_cell->cname(),
                                  ftk_pad_location_name(pad_cell), io.bank_loc->cname(), FTK_QUADRANT_NAMES[quadrant]);
                }
            }
        }
    }
    return num_violations;
}
