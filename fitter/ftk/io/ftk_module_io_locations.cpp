/*
 * Finds the I/O clusters above a device pad location and classifies clusters and pads by the roles
 * their resources mark: JTAG, programming, GPIO, transceiver and transceiver reference clock. A
 * pad's single-ended cluster (SE_IO) must exist and be unique. Its differential cluster
 * (DIFF_IO_IN or DIFF_IO_OUT) must be unique but may be absent. The differential helpers map such
 * a cluster back to its positive and negative pads and their single-ended clusters. Most role
 * tests resolve a pad to its single-ended cluster. The transceiver tests instead read the role
 * from the differential cluster and, with gpio_hssi_assertions_on, cross-check it against the
 * pad's ancestor clusters.
 */
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/io/ftk_module_io.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dev_enums.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_location.h"

namespace {

// File-scope flags reached through the role tables and handed to ftk_hack_banner, so their values
// persist across calls and module objects.
bool s_hssi_io_banner_shown = false;
bool s_hssi_refclk_io_banner_shown = false;

const char* const FTK_IO_LOCATIONS_FILE = "ftk_module_io_locations.cpp";

// Looks the type symbol up by name on each call; true when the location has any ancestor of that
// type.
bool ftk_io_has_ancestor(const FPP_LOCATION* location, const char* type) {
    return !location->ancestors(ftk_symbol(type)).empty();
}

}  // namespace

// Both switches must be on, and each defaults to off.
bool FTK_MODULE_IO::gpio_hssi_assertions_on() {
    return cfg_is_on("ftk_periphery_placement_module_hssi_enable", false) &&
           cfg_is_on("ftk_periphery_placement_module_check_gpio_hssi_assertion", false);
}

// Static, so it resolves symbols by name rather than through the module's symbol members. Exactly
// one IO_CLUSTER ancestor must carry SE_IO: two fail at the second match and none fails the final
// check, so a returned pointer is never null.
FPP_LOCATION* FTK_MODULE_IO::get_se_io_cluster_location(FPP_LOCATION* pad_loc) {
    const FPP_SYMBOL io_pad = ftk_symbol("IO_PAD");
    FTK_IE_UNLESS_TEXT(pad_loc && pad_loc->type() == io_pad, "pad_loc && pad_loc->type() == IO_PAD");
    const FPP_SYMBOL se_io = ftk_symbol("SE_IO");
    FPP_LOCATION* se_io_cluster_loc = nullptr;
    for (FPP_LOCATION* cluster : pad_loc->ancestors(ftk_symbol("IO_CLUSTER"))) {
        if (!cluster->has_resource(se_io)) continue;
        if (se_io_cluster_loc != nullptr) FTK_IE("Detected multiple single-ended I/O clusters for one I/O pad");
        se_io_cluster_loc = cluster;
    }
    FTK_IE_UNLESS(se_io_cluster_loc != NULL);
    return se_io_cluster_loc;
}

// Same search for DIFF_IO_IN or DIFF_IO_OUT, but a pad with no differential cluster gets nullptr
// instead of a failure, so callers must check.
FPP_LOCATION* FTK_MODULE_IO::get_diff_io_cluster_location(FPP_LOCATION* pad_loc) {
    const FPP_SYMBOL io_pad = ftk_symbol("IO_PAD");
    FTK_IE_UNLESS_TEXT(pad_loc && pad_loc->type() == io_pad, "pad_loc && pad_loc->type() == IO_PAD");
    const FPP_SYMBOL diff_in = ftk_symbol("DIFF_IO_IN");
    const FPP_SYMBOL diff_out = ftk_symbol("DIFF_IO_OUT");
    FPP_LOCATION* diff_io_cluster_loc = nullptr;
    for (FPP_LOCATION* cluster : pad_loc->ancestors(ftk_symbol("IO_CLUSTER"))) {
        if (!cluster->has_resource(diff_in) && !cluster->has_resource(diff_out)) continue;
        if (diff_io_cluster_loc != nullptr) FTK_IE("Detected multiple differential I/O clusters for one I/O pad");
        diff_io_cluster_loc = cluster;
    }
    return diff_io_cluster_loc;
}

// Both outputs are cleared first. Then each IO_PAD child is sorted by its NEGATIVE_PAD resource:
// pads with it are negative, all others positive. Each side must end with exactly one distinct
// pad, and seeing the same pad twice is allowed.
void FTK_MODULE_IO::get_diff_pad_locs_from_diff_cluster(FPP_LOCATION* diff_io_cluster_loc,
                                                        FPP_LOCATION** pos_pad_loc_ptr,
                                                        FPP_LOCATION** neg_pad_loc_ptr) {
    FTK_IE_UNLESS(diff_io_cluster_loc);
    FTK_IE_UNLESS(pos_pad_loc_ptr);
    FTK_IE_UNLESS(neg_pad_loc_ptr);
    *pos_pad_loc_ptr = nullptr;
    *neg_pad_loc_ptr = nullptr;
    const bool is_diff_in = diff_io_cluster_loc->has_resource(ftk_symbol("DIFF_IO_IN"));
    const bool is_diff_out = diff_io_cluster_loc->has_resource(ftk_symbol("DIFF_IO_OUT"));
    const bool is_pdiff_out = diff_io_cluster_loc->has_resource(ftk_symbol("PSEUDO_DIFF_IO_OUT"));
    FTK_IE_UNLESS(is_diff_in || is_diff_out || is_pdiff_out);

    const FPP_SYMBOL negative_pad = ftk_symbol("NEGATIVE_PAD");
    for (FPP_LOCATION* pad : diff_io_cluster_loc->children_of_type(ftk_symbol("IO_PAD"))) {
        if (pad->has_resource(negative_pad)) {
            if (*neg_pad_loc_ptr != nullptr && *neg_pad_loc_ptr != pad)
                FTK_IE("Found more than one negative pad in Differential I/O");
            *neg_pad_loc_ptr = pad;
        } else {
            if (*pos_pad_loc_ptr != nullptr && *pos_pad_loc_ptr != pad)
                FTK_IE("Found more than one positive pad in Differential I/O");
            *pos_pad_loc_ptr = pad;
        }
    }
    if (*pos_pad_loc_ptr == nullptr) FTK_IE("Couldn't find positive pad in Differential I/O");
    if (*neg_pad_loc_ptr == nullptr) FTK_IE("Couldn't find negative pad in Differential I/O");
}

// The outputs are checked only after both pads are found, and each single-ended lookup must
// succeed.
void FTK_MODULE_IO::get_se_io_cluster_locs_from_diff_cluster(FPP_LOCATION* diff_io_cluster_loc,
                                                             FPP_LOCATION** pos_se_io_loc_ptr,
                                                             FPP_LOCATION** neg_se_io_loc_ptr) {
    FPP_LOCATION* pos_pad_loc = nullptr;
    FPP_LOCATION* neg_pad_loc = nullptr;
    get_diff_pad_locs_from_diff_cluster(diff_io_cluster_loc, &pos_pad_loc, &neg_pad_loc);
    FTK_IE_UNLESS(pos_se_io_loc_ptr && neg_se_io_loc_ptr);
    *pos_se_io_loc_ptr = get_se_io_cluster_location(pos_pad_loc);
    *neg_se_io_loc_ptr = get_se_io_cluster_location(neg_pad_loc);
}

// Free-function entry point that forwards unchanged to the static member; the two below do the
// same.
FPP_LOCATION* ftk_module_io_get_diff_io_cluster_location(FPP_LOCATION* pad_loc) {
    return FTK_MODULE_IO::get_diff_io_cluster_location(pad_loc);
}

void ftk_module_io_get_se_io_cluster_locs_from_diff_cluster(FPP_LOCATION* diff_io_cluster_loc,
                                                            FPP_LOCATION** pos_se_io_loc_ptr,
                                                            FPP_LOCATION** neg_se_io_loc_ptr) {
    FTK_MODULE_IO::get_se_io_cluster_locs_from_diff_cluster(diff_io_cluster_loc, pos_se_io_loc_ptr,
                                                            neg_se_io_loc_ptr);
}

bool ftk_module_io_is_io_placeable_in_hssi_strip_refclk_location(FPP_CELL* io_cluster) {
    return FTK_MODULE_IO::is_io_placeable_in_hssi_strip_refclk_location(io_cluster);
}

namespace {

// A cluster stands for itself, a pad for its single-ended cluster.
FPP_LOCATION* ftk_io_role_cluster(FPP_LOCATION* io_cluster_or_pad_loc, const FPP_SYMBOL& io_cluster,
                                  const FPP_SYMBOL& io_pad) {
    FTK_IE_UNLESS(io_cluster_or_pad_loc);
    if (io_cluster_or_pad_loc->type() == io_cluster) return io_cluster_or_pad_loc;
    // A location that is neither IO_CLUSTER nor IO_PAD leaves io_cluster_loc null and fails the
    // check below.
    FPP_LOCATION* io_cluster_loc = nullptr;
    if (io_cluster_or_pad_loc->type() == io_pad)
        io_cluster_loc = FTK_MODULE_IO::get_se_io_cluster_location(io_cluster_or_pad_loc);
    FTK_IE_UNLESS(io_cluster_loc);
    return io_cluster_loc;
}

}  // namespace

// Accepts either a cluster or a pad; a pad is judged by its single-ended cluster's JTAG_PAD
// resource.
bool FTK_MODULE_IO::is_jtag_io(FPP_LOCATION* io_cluster_or_pad_loc) const {
    return ftk_io_role_cluster(io_cluster_or_pad_loc, IO_CLUSTER, IO_PAD)->has_resource(JTAG_PAD);
}

// is_dual_purpose may be null when only the yes/no answer is needed, and it is written only when
// the cluster is a programming pad.
bool FTK_MODULE_IO::is_programming_io(FPP_LOCATION* io_cluster_or_pad_loc, bool* is_dual_purpose) const {
    const FPP_LOCATION* io_cluster_loc = ftk_io_role_cluster(io_cluster_or_pad_loc, IO_CLUSTER, IO_PAD);
    if (!io_cluster_loc->has_resource(PROGRAMMING_PAD)) return false;
    if (is_dual_purpose != nullptr) *is_dual_purpose = io_cluster_loc->has_resource(DUAL_PURPOSE_PROGRAMMING_PAD);
    return true;
}

// Either GPIO flavor counts, matching how pre-placement counting treats design cells.
bool FTK_MODULE_IO::is_gpio_io(FPP_LOCATION* io_cluster_or_pad_loc) const {
    const FPP_LOCATION* io_cluster_loc = ftk_io_role_cluster(io_cluster_or_pad_loc, IO_CLUSTER, IO_PAD);
    return io_cluster_loc->has_resource(GPIO_HSSI) || io_cluster_loc->has_resource(GPIO);
}

// The transceiver roles of a pad: the resource its differential cluster carries, and the
// transceiver clusters that must hold an enabled pad of that role.
struct FTK_IO_TRANSCEIVER_ROLE {
    // Member pointer to the module's symbol for this role, read through this->* at call time.
    FPP_SYMBOL FTK_MODULE_IO::*role;
    // Text reported when the single-ended cluster carries the role.
    const char* se_condition;
    // Unused entries are null.
    const char* cluster_types[4];
    // Text reported when the role and the pad's cluster ancestry disagree.
    const char* cross_check;
    // Per-role flag handed to ftk_hack_banner.
    bool* banner_shown;
    // Text handed to ftk_hack_banner along with the flag.
    const char* fix_by;
};

namespace {

// The same four channel cluster types that the pre-placement count uses for design cells.
const FTK_IO_TRANSCEIVER_ROLE s_hssi_role = {
    &FTK_MODULE_IO::HSSI,
    "!se_cluster_loc->has_resource(HSSI)",
    {"HSSI_TX_CHANNEL_CLUSTER", "HSSI_RX_CHANNEL_CLUSTER", "HSSI_TX_ATT_CHANNEL_CLUSTER",
     "HSSI_RX_ATT_CHANNEL_CLUSTER"},
    "!(pad_enabled) || (is_hssi == ( io_pad_loc->ancestor(HSSI_TX_CHANNEL_CLUSTER) != __null || "
    "io_pad_loc->ancestor(HSSI_RX_CHANNEL_CLUSTER) != __null || "
    "io_pad_loc->ancestor(HSSI_TX_ATT_CHANNEL_CLUSTER) != __null || "
    "io_pad_loc->ancestor(HSSI_RX_ATT_CHANNEL_CLUSTER) != __null ))",
    &s_hssi_io_banner_shown,
    "device data that marks transceiver pads on the pads themselves",
};

// Only one cluster type; the other three slots are value-initialized to null and skipped by the
// loop.
const FTK_IO_TRANSCEIVER_ROLE s_hssi_refclk_role = {
    &FTK_MODULE_IO::HSSI_REFCLK,
    "!se_cluster_loc->has_resource(HSSI_REFCLK)",
    {"HSSI_REFCLK_CLUSTER"},
    "!(pad_enabled) || (is_hssi_refclk == (io_pad_loc->ancestor(HSSI_REFCLK_CLUSTER) != __null))",
    &s_hssi_refclk_io_banner_shown,
    "device data that marks transceiver reference-clock pads on the pads themselves",
};

}  // namespace

// Requires a pad whose single-ended cluster lacks the role and whose differential cluster exists;
// the answer is that differential cluster's resource. A pad with no differential cluster fails the
// check rather than returning false.
bool FTK_MODULE_IO::has_transceiver_role(FPP_LOCATION* io_pad_loc, const FTK_IO_TRANSCEIVER_ROLE& kind) const {
    const FPP_SYMBOL& role = this->*kind.role;
    FTK_IE_UNLESS(io_pad_loc && io_pad_loc->type() == IO_PAD);
    const FPP_LOCATION* se_cluster_loc = get_se_io_cluster_location(io_pad_loc);
    FTK_IE_UNLESS(se_cluster_loc && se_cluster_loc->type() == IO_CLUSTER);
    FTK_IE_UNLESS_TEXT(!se_cluster_loc->has_resource(role), kind.se_condition);
    const FPP_LOCATION* diff_cluster_loc = get_diff_io_cluster_location(io_pad_loc);
    FTK_IE_UNLESS(diff_cluster_loc && diff_cluster_loc->type() == IO_CLUSTER);
    const bool has_role = diff_cluster_loc->has_resource(role);
    ftk_hack_banner(*kind.banner_shown, FTK_IO_LOCATIONS_FILE, __LINE__, "the I/O team", kind.fix_by);

    // An enabled pad must carry the role exactly when it sits under one of the role's cluster
    // types, and disabled pads are exempt. Example: an enabled pad under HSSI_RX_CHANNEL_CLUSTER
    // whose differential cluster lacks HSSI fails the check.
    if (gpio_hssi_assertions_on()) {
        const DEV_GLOBAL_ID pad_gid = get_gid_from_fpp_location(io_pad_loc);
        FTK_IE_UNLESS(pad_gid != DEV_ILLEGAL_GLOBAL_ID);
        const bool pad_enabled = m_dev_die_info->is_global_id_enabled(pad_gid);
        bool in_cluster = false;
        for (const char* type : kind.cluster_types) {
            if (type == nullptr || !ftk_io_has_ancestor(io_pad_loc, type)) continue;
            in_cluster = true;
            break;
        }
        FTK_IE_UNLESS_TEXT(!pad_enabled || has_role == in_cluster, kind.cross_check);
    }
    return has_role;
}

bool FTK_MODULE_IO::is_hssi_io(FPP_LOCATION* io_pad_loc) const { return has_transceiver_role(io_pad_loc, s_hssi_role); }

bool FTK_MODULE_IO::is_hssi_refclk_io(FPP_LOCATION* io_pad_loc) const {
    return has_transceiver_role(io_pad_loc, s_hssi_refclk_role);
}

// Static, so symbols are looked up by name. A cluster qualifies only when it has no GPIO_HSSI
// requirement and exactly one IO_INPUT_BUFFER child. That buffer's BUFFER_OUT port must also drive
// at least one fanout, and each fanout must be a CLKIN into a PLL refclk select or an IN_CLK into
// a clock buffer or clock select. Example: one fanout to a clkbuf plus one into any other port
// gives false.
bool FTK_MODULE_IO::is_io_placeable_in_hssi_strip_refclk_location(FPP_CELL* io_cluster) {
    FTK_IE_UNLESS_TEXT(io_cluster && io_cluster->type() == ftk_symbol("IO_CLUSTER"),
                       "io_cluster && io_cluster->type() == IO_CLUSTER");
    if (io_cluster->has_requirement(ftk_symbol("GPIO_HSSI"))) return false;
    const std::vector<FPP_CELL*> ibufs = io_cluster->children(ftk_symbol("IO_INPUT_BUFFER"));
    if (ibufs.size() != 1) return false;

    const CDB_ATOM_NODE* ibuf_atom = get_atom_from_fpp_cell(ibufs.front());
    FTK_IE_UNLESS(ibuf_atom != NULL && ibuf_atom->is_io_ibuf());
    const CDB_ATOM_OTERM* oterm = ibuf_atom->get_output_term_by_type(DB_OPORT_BUFFER_OUT, 0);
    if (oterm == nullptr || oterm->get_first_fanout() == nullptr) return false;
    for (const CDB_ATOM_ITERM* fanout = oterm->get_first_fanout(); fanout != nullptr;
         fanout = fanout->get_next_fanout()) {
        const CDB_ATOM_NODE* dst_atom = fanout->get_my_node();
        FTK_IE_UNLESS(dst_atom != NULL);
        const bool refclk_select = fanout->is_used_as(DB_IPORT_CLKIN) && dst_atom->is_pll_refclk_select();
        const bool clock_input =
            fanout->is_used_as(DB_IPORT_IN_CLK) && (dst_atom->is_clkbuf() || dst_atom->is_clkselect());
        if (!refclk_select && !clock_input) return false;
    }
    return true;
}
