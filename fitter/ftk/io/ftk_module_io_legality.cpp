/*
 * Checks whether a design's I/O fits the target device, and reports refclk I/O placements that
 * miss the dedicated clock paths. Before placement, pre_placement_legality_checks sorts the pads
 * of every design I/O cluster and every device pad location into the same FTK_IO_PAD_CATEGORY
 * buckets. It then compares the two FTK_IO_PAD_COUNTS and posts at most one capacity error. After
 * a legal placement, post_process_legal_placement runs the I/O manager's legality check, then the
 * programming-pin standard fix only if that check passed, then the one-shot refclk placement check
 * over m_refclk_io_cells.
 */
#include <map>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/io/ftk_module_io.h"
#include "fitter/ftk/io/ftk_module_io_msgs.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_die_info.h"
#include "host/fiomgr/fiomgr_io_manager.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_route.h"

namespace {

// Buckets shared by design pads and device pads. FTK_IO_UNBONDED is only ever assigned to device
// pads, and FTK_IO_GENERAL_REFCLK only to design pads. FTK_IO_CATEGORY_COUNT sizes the count
// array, so a new category must go before it.
enum FTK_IO_PAD_CATEGORY {
    FTK_IO_DEDICATED_PROGRAMMING,
    FTK_IO_DUAL_PURPOSE_PROGRAMMING,
    FTK_IO_HSSI,
    FTK_IO_HSSI_REFCLK,
    FTK_IO_GENERAL_REFCLK,
    FTK_IO_JTAG,
    FTK_IO_GPIO,
    FTK_IO_UNCATEGORIZED,
    FTK_IO_UNBONDED,
    FTK_IO_CATEGORY_COUNT
};

// Pad tallies. total grows by the same amounts as the buckets, so it always equals their sum.
// operator[] is read-only; writes go straight to by_category.
struct FTK_IO_PAD_COUNTS {
    int total = 0;
    int by_category[FTK_IO_CATEGORY_COUNT] = {};
    int operator[](FTK_IO_PAD_CATEGORY category) const { return by_category[category]; }
};

// The transceiver channel clusters, in the order the design test asks for them.
FPP_SYMBOL FTK_MODULE_IO::* const s_hssi_channel_cluster_members[] = {
    &FTK_MODULE_IO::HSSI_TX_CHANNEL_CLUSTER,
    &FTK_MODULE_IO::HSSI_RX_CHANNEL_CLUSTER,
    &FTK_MODULE_IO::HSSI_TX_ATT_CHANNEL_CLUSTER,
    &FTK_MODULE_IO::HSSI_RX_ATT_CHANNEL_CLUSTER,
};

// The user-facing text of a cell, as its own module words it.
std::string ftk_io_cell_description(const FPP_CELL* cell) {
    // Falls back to the raw cell name when the cell has no owning module.
    return cell->module() != nullptr ? cell->module()->user_cell_description(cell) : cell->name();
}

}  // namespace

// Returns false only when a capacity check fails. The categories are tested as an else-if chain,
// so only the first overflow is reported, in the order user I/O, HSSI, HSSI refclk, JTAG,
// programming, even when several overflow.
bool FTK_MODULE_IO::pre_placement_legality_checks() {
    FITCC_MSGR msgr(m_env);
    // Read once so that the per-cell and per-pad cross-checks below agree on whether they run.
    const bool check_gpio_hssi = gpio_hssi_assertions_on();

    FTK_IO_PAD_COUNTS design;
    for (FPP_CELL* cell : m_fpp_design->get_cells(FPP_NULL)) {
        FTK_IE_UNLESS(cell != NULL);
        if (cell->type() != IO_CLUSTER) continue;
        // With the assertions on, a cluster must carry the GPIO and GPIO_HSSI requirements
        // together, or neither.
        if (check_gpio_hssi) FTK_IE_UNLESS(cell->has_requirement(GPIO) == cell->has_requirement(GPIO_HSSI));
        // Buckets count pads, not clusters: a differential cluster with two IO_PAD children adds 2
        // to its bucket.
        const int num_pads = static_cast<int>(cell->children(IO_PAD).size());
        FTK_IO_PAD_CATEGORY category = FTK_IO_UNCATEGORIZED;
        bool in_channel = false;
        // A cell counts as HSSI if any of the four channel-cluster symbols, read through member
        // pointers on this module, names one of its ancestors.
        for (FPP_SYMBOL FTK_MODULE_IO::*type : s_hssi_channel_cluster_members)
            in_channel = in_channel || cell->ancestor(this->*type) != nullptr;
        // The order of this chain sets priority: a programming pad inside a transceiver channel
        // counts as programming. A cluster that matches no test stays FTK_IO_UNCATEGORIZED, which
        // fails below. Dual-purpose is judged by the cell's current location, so an unplaced
        // programming cell counts as dedicated.
        if (cell->has_requirement(PROGRAMMING_PAD)) {
            const FPP_LOCATION* location = cell->location();
            category = location != nullptr && location->has_resource(DUAL_PURPOSE_PROGRAMMING_PAD)
                           ? FTK_IO_DUAL_PURPOSE_PROGRAMMING
                           : FTK_IO_DEDICATED_PROGRAMMING;
        } else if (in_channel) {
            category = FTK_IO_HSSI;
        } else if (cell->ancestor(HSSI_REFCLK_CLUSTER) != nullptr) {
            category = FTK_IO_HSSI_REFCLK;
        } else if (is_io_placeable_in_hssi_strip_refclk_location(cell)) {
            category = FTK_IO_GENERAL_REFCLK;
        } else if (cell->has_requirement(JTAG_PAD)) {
            category = FTK_IO_JTAG;
        } else if (cell->has_requirement(GPIO_HSSI) || cell->has_requirement(GPIO)) {
            category = FTK_IO_GPIO;
        }
        design.by_category[category] += num_pads;
        design.total += num_pads;
    }

    // Every IO_PAD location counts toward total, bonded or not. Unbonded pads are bucketed first,
    // so none of the role tests runs on them.
    FTK_IO_PAD_COUNTS device;
    for (FPP_LOCATION* pad_loc : m_fpp_device->locations(IO_PAD)) {
        FTK_IE_UNLESS(pad_loc != NULL);
        FTK_IE_UNLESS(pad_loc->type() == IO_PAD);
        // Device-data consistency checks: every bonded pad must be enabled, and an enabled pad's
        // single-ended cluster must carry GPIO and GPIO_HSSI together, or neither.
        if (check_gpio_hssi) {
            const FPP_LOCATION* cluster_loc = get_se_io_cluster_location(pad_loc);
            FTK_IE_UNLESS(cluster_loc != NULL);
            FTK_IE_UNLESS(cluster_loc->type() == IO_CLUSTER);
            const FPP_LOCATION* diff_cluster_loc = get_diff_io_cluster_location(pad_loc);
            if (diff_cluster_loc != nullptr) FTK_IE_UNLESS(diff_cluster_loc->type() == IO_CLUSTER);
            const DEV_GLOBAL_ID pad_gid = get_gid_from_fpp_location(pad_loc);
            FTK_IE_UNLESS(pad_gid != DEV_ILLEGAL_GLOBAL_ID);
            const bool pad_enabled = m_dev_die_info->is_global_id_enabled(pad_gid);
            const bool has_gpio = cluster_loc->has_resource(GPIO);
            const bool has_gpio_hssi = cluster_loc->has_resource(GPIO_HSSI);
            FTK_IE_UNLESS_TEXT(!pad_loc->has_resource(BONDED_IO_PAD) || pad_enabled,
                               "!(pad_loc->has_resource(BONDED_IO_PAD)) || (pad_enabled)");
            FTK_IE_UNLESS_TEXT(!pad_enabled || has_gpio == has_gpio_hssi,
                               "!(pad_enabled) || (has_gpio == has_gpio_hssi)");
        }
        ++device.total;
        FTK_IO_PAD_CATEGORY category = FTK_IO_UNCATEGORIZED;
        bool dual_purpose = false;
        if (!pad_loc->has_resource(BONDED_IO_PAD)) {
            category = FTK_IO_UNBONDED;
        } else if (is_programming_io(pad_loc, &dual_purpose)) {
            category = dual_purpose ? FTK_IO_DUAL_PURPOSE_PROGRAMMING : FTK_IO_DEDICATED_PROGRAMMING;
        } else if (is_gpio_io(pad_loc)) {
            category = FTK_IO_GPIO;
        } else if (is_jtag_io(pad_loc)) {
            category = FTK_IO_JTAG;
        } else if (is_hssi_io(pad_loc)) {
            category = FTK_IO_HSSI;
        } else if (is_hssi_refclk_io(pad_loc)) {
            category = FTK_IO_HSSI_REFCLK;
        }
        ++device.by_category[category];
    }

    ftk_msg_debug(
        "FTK_MODULE_IO: Device has %d I/O pads: (%d UNBONDED, %d GPIO, %d HSSI, %d DEDICATED_PROGRAMMING, %d "
        "DUAL_PURPOSE_GPIO_PROG, %d JTAG, %d general refclk, %d HSSI refclk, %d UNCATEGORIZED)",
        device.total, device[FTK_IO_UNBONDED], device[FTK_IO_GPIO], device[FTK_IO_HSSI],
        device[FTK_IO_DEDICATED_PROGRAMMING], device[FTK_IO_DUAL_PURPOSE_PROGRAMMING], device[FTK_IO_JTAG], 0,
        device[FTK_IO_HSSI_REFCLK], device[FTK_IO_UNCATEGORIZED]);
    ftk_msg_debug(
        "FTK_MODULE_IO: Design wants to use %d I/O pads: (%d GPIO, %d HSSI, %d DEDICATED_PROGRAMMING, %d "
        "DUAL_PURPOSE_GPIO_PROG,  %d JTAG, %d general refclk, %d HSSI refclk, %d UNCATEGORIZED)",
        design.total, design[FTK_IO_GPIO], design[FTK_IO_HSSI], design[FTK_IO_DEDICATED_PROGRAMMING],
        design[FTK_IO_DUAL_PURPOSE_PROGRAMMING], design[FTK_IO_JTAG], design[FTK_IO_GENERAL_REFCLK],
        design[FTK_IO_HSSI_REFCLK], design[FTK_IO_UNCATEGORIZED]);
    if (design[FTK_IO_UNCATEGORIZED] != 0) FTK_IE("FTK_MODULE_IO was unable to categorize some pad cells");
    if (device[FTK_IO_UNCATEGORIZED] != 0) FTK_IE("FTK_MODULE_IO was unable to categorize some pad locations");

    MSG_E* error = nullptr;
    // Dual-purpose programming pins draw on the same user-I/O pool as GPIO. Example: a design with
    // 100 GPIO and 4 dual-purpose pads needs 104; a device with 98 GPIO and 4 dual-purpose
    // locations offers 102, so this error fires.
    const int user_required = design[FTK_IO_GPIO] + design[FTK_IO_DUAL_PURPOSE_PROGRAMMING];
    const int user_available = device[FTK_IO_GPIO] + device[FTK_IO_DUAL_PURPOSE_PROGRAMMING];
    if (user_required > user_available) {
        ftk_msg_debug("TOO Many GPIOs: (%d GPIO + %d dual-purpose) / (%d + %d dual-purpose)", design[FTK_IO_GPIO],
                      design[FTK_IO_DUAL_PURPOSE_PROGRAMMING], device[FTK_IO_GPIO],
                      device[FTK_IO_DUAL_PURPOSE_PROGRAMMING]);
        error = MSG_FTK_MODULE_IO::E::NUM_USER_IO_CAPACITY_EXCEEDED(user_required, user_available);
        error->add_sub_message(MSG_FTK_MODULE_IO::I::NUM_USER_IO_CAPACITY_EXCEEDED_SUBMSG1(
            user_required, design[FTK_IO_GPIO], design[FTK_IO_DUAL_PURPOSE_PROGRAMMING]));
        error->add_sub_message(MSG_FTK_MODULE_IO::I::NUM_USER_IO_CAPACITY_EXCEEDED_SUBMSG2(
            user_available, device[FTK_IO_GPIO], device[FTK_IO_DUAL_PURPOSE_PROGRAMMING]));
    } else if (design[FTK_IO_HSSI] > device[FTK_IO_HSSI]) {
        ftk_msg_debug("TOO Many HSSI I/Os: %d / %d", design[FTK_IO_HSSI], device[FTK_IO_HSSI]);
        error = MSG_FTK_MODULE_IO::E::NUM_HSSI_IO_CAPACITY_EXCEEDED(design[FTK_IO_HSSI], device[FTK_IO_HSSI]);
    } else if (design[FTK_IO_HSSI_REFCLK] > device[FTK_IO_HSSI_REFCLK]) {
        ftk_msg_debug("TOO Many HSSI REFCLK I/Os: %d / %d", design[FTK_IO_HSSI_REFCLK], device[FTK_IO_HSSI_REFCLK]);
        error = MSG_FTK_MODULE_IO::E::NUM_HSSI_REFCLK_IO_CAPACITY_EXCEEDED(design[FTK_IO_HSSI_REFCLK],
                                                                          device[FTK_IO_HSSI_REFCLK]);
    } else if (design[FTK_IO_JTAG] > device[FTK_IO_JTAG]) {
        ftk_msg_debug("TOO Many JTAG I/Os: %d / %d", design[FTK_IO_JTAG], device[FTK_IO_JTAG]);
        error = MSG_FTK_MODULE_IO::E::NUM_JTAG_IO_CAPACITY_EXCEEDED(design[FTK_IO_JTAG], device[FTK_IO_JTAG]);
    } else if (design[FTK_IO_DEDICATED_PROGRAMMING] > device[FTK_IO_DEDICATED_PROGRAMMING]) {
        // Exceeding the dedicated programming locations alone is no error, because dual-purpose
        // locations absorb the rest. Example: the design needs 3 dedicated + 1 dual-purpose = 4
        // and the device has 2 dedicated + 4 dual-purpose = 6, so no error is raised.
        const int required = design[FTK_IO_DEDICATED_PROGRAMMING] + design[FTK_IO_DUAL_PURPOSE_PROGRAMMING];
        const int available = device[FTK_IO_DEDICATED_PROGRAMMING] + device[FTK_IO_DUAL_PURPOSE_PROGRAMMING];
        if (required > available) {
            ftk_msg_debug("TOO Many programming I/Os: %d / %d", design[FTK_IO_DEDICATED_PROGRAMMING],
                          device[FTK_IO_DEDICATED_PROGRAMMING]);
            error = MSG_FTK_MODULE_IO::E::NUM_PROGRAMMING_IO_CAPACITY_EXCEEDED(required, available);
        }
    }
    if (error != nullptr) msgr.add_msg(error, nullptr, nullptr);
    // Posting happens on both paths; only the return value tells the caller whether an error was
    // raised.
    msgr.post();
    return error == nullptr;
}

// The refclk check runs even when the legality check failed, unless skip_refclk_io_placement_check
// is on, and its outcome never changes the returned value.
bool FTK_MODULE_IO::post_process_legal_placement() {
    bool ok = do_fiomgr_legality_checks();
    // The programming-pin I/O standard fix runs only on a placement the I/O manager accepted, and
    // its failure also makes the result false.
    if (ok) ok = m_fio_mgr->fix_io_std_for_programming_pins();
    if (!cfg_is_on("skip_refclk_io_placement_check", false)) do_refclk_io_placement_check();
    return ok;
}

// Runs the I/O manager's check into a local messenger and returns its verdict unchanged.
bool FTK_MODULE_IO::do_fiomgr_legality_checks() {
    FITCC_MSGR msgr(m_env);
    const bool ok = m_fio_mgr->legality_check(&msgr);
    // A pass that still left messages is handled one by one. take_all_messages hands the messages
    // to this loop, so real ones are posted and null ones deleted here.
    if (ok && msgr.get_msg_count() != 0) {
        ftk_msg_debug("WARNING: fiomgr->legality_check returned OK but msgs contains messages!");
        for (MSG_POST* msg : msgr.take_all_messages()) {
            if (!msg->is_null()) {
                msg->post();
            } else {
                delete msg;
            }
        }
    } else {
        msgr.post();
    }
    return ok;
}

// Returns true as soon as any cell in m_refclk_io_cells has no location, and false for an empty
// list. The cell argument is not consulted.
bool FTK_MODULE_IO::design_has_unplaced_refclk_ios(FPP_CELL* /*cell*/) const {
    for (const FPP_CELL* refclk_io : m_refclk_io_cells)
        if (refclk_io->location() == nullptr) return true;
    return false;
}

// Runs to completion at most once per process, because s_done is static and shared by every module
// object. If any refclk cell is unplaced, the function returns before any summary or warning and
// before s_done is set, so a later call tries again.
void FTK_MODULE_IO::do_refclk_io_placement_check() const {
    static bool s_done = false;
    if (s_done) return;
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_die = cfg_is_on("ftk_module_io_die_on_bad_refclk_io_placement", false);

    // Codes are stored only for offending cells; a cell on a dedicated location that is not routed
    // through core gets no entry and no warning.
    enum { FTK_REFCLK_ON_NORMAL_IO = 1, FTK_REFCLK_THROUGH_CORE = 2 };
    // Keyed with FPP_CELL_SORTER, so warnings come out in the sorter's cell order.
    std::map<FPP_CELL*, int, FPP_CELL_SORTER, MEM_STL_ALLOCATOR<std::pair<FPP_CELL* const, int> > > codes;
    int num_on_normal_io = 0;
    int num_through_core = 0;
    for (FPP_CELL* cell : m_refclk_io_cells) {
        const FPP_LOCATION* location = cell->location();
        if (location == nullptr) return;
        // A location with neither PLL refclk select resource is a normal I/O location, and such
        // cells skip the route inspection.
        if (!location->has_resource(PLL_REFCLK_SELECT) && !location->has_resource(PLL_REFCLK_SELECT_N)) {
            codes[cell] = FTK_REFCLK_ON_NORMAL_IO;
            ++num_on_normal_io;
            continue;
        }
        // Without a clocks module there is no core supernode to compare against, so dedicated
        // cells are left unflagged.
        if (m_clocks_module == nullptr) continue;
        bool through_core = false;
        // Each link into a CLKMUX_GROUP has its route expanded; hitting m_core_routing_supernode
        // anywhere on any such route marks the cell as routed through core.
        for (const FPP_LINK* link : cell->links()) {
            if (link->dst() == nullptr || link->dst()->type() != CLKMUX_GROUP) continue;
            std::vector<FPP_RR_NODE*> route;
            fpp_get_route(*link, route, nullptr);
            for (const FPP_RR_NODE* node : route)
                if (node != nullptr && node == m_clocks_module->m_core_routing_supernode) through_core = true;
        }
        if (!through_core) continue;
        codes[cell] = FTK_REFCLK_THROUGH_CORE;
        ++num_through_core;
    }

    // num_dedicated is derived, so it also counts dedicated cells skipped for lack of a clocks
    // module. Example: with 5 refclk cells, 2 on normal I/O and 1 routed through core, the log
    // shows 2 / 5, 3 / 5 and 1 / 3.
    const int total = static_cast<int>(m_refclk_io_cells.size());
    const int num_dedicated = total - num_on_normal_io;
    ftk_msg_debug("FTK_MODULE_IO: Refclk I/O placement summary: ");
    ftk_msg_debug("\tTotal CLKBUF/PLL Refclk I/O Clusters:                   %d", total);
    ftk_msg_debug("\t\tRefclk I/Os placed on nomal I/O locations:            %d / %d", num_on_normal_io, total);
    ftk_msg_debug("\t\tRefclk I/Os placed on dedicated refclk I/O locations: %d / %d", num_dedicated, total);
    ftk_msg_debug("\t\t\tRefclk I/Os placed on dedicated refclk I/O locations, but routed through core: %d / %d",
                  num_through_core, num_dedicated);

    if (!codes.empty()) {
        for (const auto& [cell, code] : codes) {
            const FPP_CELL* clkbuf = nullptr;
            // The clock buffer is the destination of the last CLKMUX_GROUP link; a cell with no
            // such link gets no warning.
            for (const FPP_LINK* link : cell->links())
                if (link->dst() != nullptr && link->dst()->type() == CLKMUX_GROUP) clkbuf = link->dst();
            if (clkbuf == nullptr) continue;
            const FPP_LOCATION* location = cell->location();
            const std::string clkbuf_description = ftk_io_cell_description(clkbuf);
            MSG_W* warning = nullptr;
            if (code == FTK_REFCLK_ON_NORMAL_IO) {
                ftk_msg_debug("\t* REFCLK IO_CLUSTER %d (%s) placed at non-dedicicated location %d (%s)", cell->id(),
                              cell->cname(), location->id(), location->cname());
                warning = MSG_FTK_MODULE_IO::W::CLK_REFCLK_IO_NOT_PLACED_AT_DEDICATED_REFCLOCK_LOC_WARNING(
                    clkbuf_description.c_str());
            } else {
                ftk_msg_debug("\t* REFCLK IO_CLUSTER %d (%s) routed to clock buffer through core %d (%s)", cell->id(),
                              cell->cname(), location->id(), location->cname());
                warning =
                    MSG_FTK_MODULE_IO::W::CLK_REFCLK_IO_ROUTED_THROUGH_CORE_ROUTING_WARNING(clkbuf_description.c_str());
            }
            // The clock buffer's own placement is added only when the buffer has a location.
            if (clkbuf->location() != nullptr)
                warning->add_sub_message(MSG_FTK_MODULE_IO::I::CLKBUF_PLACEMENT_MSG(clkbuf_description.c_str(),
                                                                                    clkbuf->location()->cname()));
            // Both slots start null, so any pad get_pad_io_cells does not fill in is skipped; an
            // unplaced pad shows "n/a".
            FPP_CELL* pads[2] = {nullptr, nullptr};
            get_pad_io_cells(cell, &pads[0], &pads[1]);
            for (const FPP_CELL* pad : pads) {
                if (pad == nullptr) continue;
                warning->add_sub_message(MSG_FTK_MODULE_IO::I::CLK_REFCLK_IO_PLACEMENT_MSG(
                    ftk_io_cell_description(pad).c_str(), pad->location() ? pad->location()->cname() : "n/a"));
            }
            warning->post();
        }
        // The die switch fires only after every warning has been posted, and for either code, not
        // just core routing.
        if (s_die) FTK_IE("FPP Error - Design had global clock drivers routed through the core");
    }
    s_done = true;
}
