/*
 * Builds the I/O part of the placement device model from the pad, package and block-hierarchy
 * data: I/O bank locations, VCCPD group locations over those banks, one I/O cluster location per
 * pad with its block children and resources, and the bank and group voltage resources.
 * `create_device` fixes the order of these steps. Banks come first because VCCPD groups and
 * clusters attach to them by index in `m_io_bank_locations`. The single-ended pass fills
 * `m_pad_to_io_loc_map` before the differential pass reuses its child locations. Voltages come
 * last because they count the pads found below banks and groups. `cleanup_device` empties the
 * shared containers so a later build starts clean.
 */
#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/io/ftk_module_io.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_basic_info.h"
#include "host/dev/dev_element_desc.h"
#include "host/dev/dev_pad_info.h"
#include "host/dev/dev_pkg_info.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fio/fio_dump.h"
#include "host/fiomgr/fiomgr_io_manager.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/gen/gen.h"
#include "host/gen/gen_profile_bins.h"

namespace {

const char* const FTK_CREATE_DEVICE_TITLE = "FTK_MODULE_IO::create_device";
const int FTK_CREATE_DEVICE_PROFILE_LEVEL = 0x7fffffff;

// A VCCPD group pin without bank ids names its bank after this prefix ("VCCPD").
const unsigned int FTK_VCCPD_PREFIX_LENGTH = 5;

// One row of the family table: a family and how many leading entries of `s_family_vccpd_voltages`
// it offers, so TORVIK with 2 gets 2V5 and 3V0, and DRALEN with 3 gets all three.
struct FTK_FAMILY_VCCPDS {
    DEV_FAMILY_ENUM family;
    int count;
};

// The leading `count` entries of s_family_vccpd_voltages.
const DEV_VOLTAGE_ENUM s_family_vccpd_voltages[] = {DEV_VOLTAGE_2V5, DEV_VOLTAGE_3V0, DEV_VOLTAGE_3V3};
const FTK_FAMILY_VCCPDS s_family_vccpds[] = {
    {DEV_FAMILY_TORVIK, 2},
    {DEV_FAMILY_DRALEN, 3},
    {DEV_FAMILY_MIRTEL, 3},
};

// Passed to `ftk_hack_banner` as its flag on every `get_vccpds_for_family` call.
bool s_vccpd_banner_shown = false;

// Every consumable in this file is made here, so all of them share the trailing arguments 1 and 1;
// with no value given, the resource is keyed by its name alone.
FPP_RESOURCE* ftk_io_consumable(const FPP_SYMBOL& name, const FPP_SYMBOL& value = FPP_NULL) {
    return FPP_RESOURCE::create_consumable(name, value, 1, 1);
}

}  // namespace

// Runs the build steps inside a profile bin opened and closed under the same title; any failed
// check stops the build with an internal error, so the method returns only true.
bool FTK_MODULE_IO::create_device() {
    GEN_PROFILE_BINS::open("FTK", FTK_CREATE_DEVICE_TITLE, FTK_CREATE_DEVICE_PROFILE_LEVEL);
    m_fio_mgr = FIOMGR_IO_MANAGER::get_manager();
    FTK_IE_UNLESS(m_fio_mgr != NULL);

    create_io_banks();
    create_vccpd_groups();

    // The second pass reads first-pass entries from this map, so a leftover map from an earlier
    // build must first be cleared by `cleanup_device`.
    FTK_IE_UNLESS(m_pad_to_io_loc_map.size() == 0);
    create_io_locations(false);
    create_io_locations(true);
    create_voltage_resources();

    // A clocks module set earlier is kept; otherwise it is taken from the periphery placement
    // singleton, which must exist, and stays NULL when that singleton has none.
    if (m_clocks_module == NULL) {
        FTK_PERIPHERY_PLACEMENT_UTIL* peri_util = FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created()
                                                      ? FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()
                                                      : nullptr;
        FTK_IE_UNLESS(peri_util != NULL);
        if (peri_util->get_clocks_module() != NULL) {
            m_clocks_module = dynamic_cast<FTK_MODULE_CLOCKS*>(peri_util->get_clocks_module());
            FTK_IE_UNLESS(m_clocks_module != NULL);
        }
    }
    GEN_PROFILE_BINS::close(FTK_CREATE_DEVICE_TITLE);
    return true;
}

// Empties the three containers that `create_device` fills, so that the empty-map check passes on
// the next build.
bool FTK_MODULE_IO::cleanup_device() {
    m_pad_to_io_loc_map.clear();
    m_io_bank_locations.clear();
    m_vccpd_group_locations.clear();
    return true;
}

// Checks that the pad data carries both the bank count and the bank name list and that the two
// agree, then returns the name list; position in this list is the bank id that pads and VCCPD pins
// use.
const DEV_STRING_VECTOR& ftk_module_io_get_io_bank_names(const DEV_PAD_INFO* pad_info) {
    FTK_IE_UNLESS_TEXT(pad_info->is_valid_int_enum(DEV_PAD_INFO_INT_IO_BANK_COUNT),
                       "m_pad_info->is_valid_int_enum(DEV_PAD_INFO_INT_IO_BANK_COUNT)");
    FTK_IE_UNLESS_TEXT(pad_info->is_valid_vec_string_enum(DEV_PAD_INFO_VEC_STRING_IOBANK_NAMES),
                       "m_pad_info->is_valid_vec_string_enum(DEV_PAD_INFO_VEC_STRING_IOBANK_NAMES)");
    const int num_banks = pad_info->get_int_data(DEV_PAD_INFO_INT_IO_BANK_COUNT);
    const DEV_STRING_VECTOR& bank_names = pad_info->get_vec_string_data(DEV_PAD_INFO_VEC_STRING_IOBANK_NAMES);
    FTK_IE_UNLESS_TEXT(bank_names.size() == static_cast<unsigned int>(num_banks),
                       "bank_names.size() == (unsigned int)num_banks");
    return bank_names;
}

// Creates one IO_BANK location per name, in name order, so `m_io_bank_locations[i]` is the bank
// with id i; the later bank-id lookups index this vector directly.
void FTK_MODULE_IO::create_io_banks() {
    const DEV_STRING_VECTOR& bank_names = ftk_module_io_get_io_bank_names(m_pad_info);
    const int num_banks = static_cast<int>(bank_names.size());

    ftk_msg_debug("Creating %d banks", num_banks);
    for (int ibank = 0; ibank < num_banks; ++ibank) {
        FPP_LOCATION* bank_loc = create_location(IO_BANK, bank_names[ibank], false);
        FTK_IE_UNLESS_TEXT(bank_loc != nullptr, "bank_loc");
        m_io_bank_locations.push_back(bank_loc);
    }
}

// Makes one VCCPD_GROUP location per distinct group name found on package pins and attaches its
// I/O banks as children; banks must already exist because they are found by index.
void FTK_MODULE_IO::create_vccpd_groups() {
    FTK_IE_UNLESS(m_pkg_info != NULL);
    // Names are compared by linear search, so only the first pin naming a group creates it and
    // attaches its banks; later pins with that name are skipped whole, their bank ids included.
    std::vector<std::string> made_names;
    for (int pin = 0; pin < m_pkg_info->get_number_of_pins(); ++pin) {
        if (!m_pkg_info->is_valid_pin_bool_enum(pin, DEV_PIN_BOOL_HAS_VCCPD_GROUP) ||
            !m_pkg_info->get_pin_bool_data(pin, DEV_PIN_BOOL_HAS_VCCPD_GROUP))
            continue;
        const std::string& vccpd_group_name = m_pkg_info->get_pin_string_data(pin, DEV_PIN_STRING_VCCPD_GROUP);
        if (std::find(made_names.begin(), made_names.end(), vccpd_group_name) != made_names.end()) {
            if (m_debug) ftk_msg_debug("Already added %s\n", vccpd_group_name.c_str());
            continue;
        }
        FPP_LOCATION* vccpd_group_loc = create_location(VCCPD_GROUP, vccpd_group_name, false);
        FTK_IE_UNLESS_TEXT(vccpd_group_loc != nullptr, "vccpd_group_loc");
        m_vccpd_group_locations.push_back(vccpd_group_loc);
        made_names.push_back(vccpd_group_name);

        // An explicit bank id list wins over the name: each id must index an existing bank, and
        // the name is then not parsed.
        if (m_pkg_info->is_valid_pin_vec_int_enum(pin, DEV_PIN_VEC_INT_BANK_IDS)) {
            const DEV_INT_VECTOR& sub_io_banks = m_pkg_info->get_pin_vec_int_data(pin, DEV_PIN_VEC_INT_BANK_IDS);
            FTK_IE_UNLESS(sub_io_banks.size() > 0);
            if (m_debug) ftk_msg_debug("PROCESSING VCCPD_GROUP : %s\n", vccpd_group_name.c_str());
            for (int ibank : sub_io_banks) {
                FTK_IE_UNLESS_TEXT(ibank >= 0 && static_cast<unsigned int>(ibank) < m_io_bank_locations.size(),
                                   "(unsigned int)ibank < m_io_bank_locations.size()");
                vccpd_group_loc->add_child(m_io_bank_locations[ibank]);
                if (m_debug) ftk_msg_debug("\tADDING CHILD : %s\n", m_io_bank_locations[ibank]->cname());
            }
            continue;
        }

        // Without bank ids the name must be longer than the prefix, so the bank name cut from it
        // is never empty; a name such as "VCCPDX1" gives bank "X1".
        if (vccpd_group_name.size() <= FTK_VCCPD_PREFIX_LENGTH) {
            FTK_IE(stl_sprintf("VCCPD string '%s' of pin_id:%d is shorter than expected %u chars, when checking the "
                               "case with missing PIN_VEC_INT_BANK_IDS",
                               vccpd_group_name.c_str(), pin, FTK_VCCPD_PREFIX_LENGTH)
                       .c_str());
        }
        const std::string this_bank_name = vccpd_group_name.substr(FTK_VCCPD_PREFIX_LENGTH);
        const DEV_STRING_VECTOR& bank_names = m_pad_info->get_vec_string_data(DEV_PAD_INFO_VEC_STRING_IOBANK_NAMES);
        const auto found = std::find(bank_names.begin(), bank_names.end(), this_bank_name);
        // Nothing would attach the group to a bank: its VCCPD would be checked against no pad.
        if (found == bank_names.end()) {
            FTK_IE(stl_sprintf("VCCPD string '%s' of pin_id:%d names no I/O bank, when checking the case with missing "
                               "PIN_VEC_INT_BANK_IDS",
                               vccpd_group_name.c_str(), pin)
                       .c_str());
        }
        // The position of the name in the pad data's bank name list is the bank's index, the same
        // order `create_io_banks` used.
        const int index = static_cast<int>(found - bank_names.begin());
        FTK_IE_UNLESS_TEXT(static_cast<unsigned int>(index) < m_io_bank_locations.size(),
                           "(unsigned int)index < m_io_bank_locations.size()");
        if (m_debug)
            ftk_msg_debug("vccpd_group_name: %s, this_bank_name: %s, index: %d\n", vccpd_group_name.c_str(),
                          this_bank_name.c_str(), index);
        vccpd_group_loc->add_child(m_io_bank_locations[index]);
        if (m_debug) ftk_msg_debug("\tADDING CHILD : %s\n", m_io_bank_locations[index]->cname());
    }
}

// Visits every pad in index order, so the first pass has built a single-ended cluster for every
// pad, negative pads of pairs included, before any differential cluster looks them up.
void FTK_MODULE_IO::create_io_locations(bool second_pass) {
    const int num_pads = m_pad_info->get_number_of_pads();
    for (int pad_index = 0; pad_index < num_pads; ++pad_index)
        create_io_location(static_cast<unsigned int>(pad_index), second_pass);
}

// Adds a role marker once per cluster; callers may name the same role for several children of one
// cluster, as with GPIO in `create_io_location`.
void FTK_MODULE_IO::add_pad_role(FPP_LOCATION* cluster, const FPP_SYMBOL& role) {
    if (cluster->has_resource(role)) return;
    cluster->add_resource(FPP_RESOURCE::create_constant(role, FPP_NULL, 1), true);
}

// Finds the first-pass location for a block among the single-ended cluster's children by comparing
// each child's payload with the gid; returns null for a null cluster or when nothing matches.
FPP_LOCATION* FTK_MODULE_IO::first_pass_location(FPP_LOCATION* se_loc, DEV_GLOBAL_ID gid) const {
    if (se_loc == nullptr) return nullptr;
    for (FPP_LOCATION* child : se_loc->children())
        if (child->payload() == static_cast<int64_t>(gid)) return child;
    return nullptr;
}

// Collects the BONDED_IO_PAD resource made in the first pass, if the location has one, so a
// differential cluster can sum the same resources as its single-ended clusters.
void FTK_MODULE_IO::add_bonded_resource(FPP_LOCATION* location, std::vector<FPP_RESOURCE*>& bonded_resources) {
    FPP_RESOURCE* bonded = location->resource(BONDED_IO_PAD, FPP_NULL);
    if (bonded != nullptr) bonded_resources.push_back(bonded);
}

// In the first pass, builds the cluster for one pad and a location for every block under the pad's
// parent block. In the second pass, builds a differential cluster that shares the first pass's
// block locations as children and adds the negative pad. Pads without a cluster in this pass are
// skipped.
void FTK_MODULE_IO::create_io_location(unsigned int pad_index, bool second_pass) {
    FTK_IE_UNLESS_TEXT(m_fpp_device != nullptr, "m_fpp_device");
    DEV_GLOBAL_ID parent_gid = DEV_ILLEGAL_GLOBAL_ID;
    FPP_LOCATION* io_loc = create_io_cluster_location(pad_index, &parent_gid, second_pass);
    if (io_loc == nullptr) return;
    FTK_IE_UNLESS(parent_gid != DEV_ILLEGAL_GLOBAL_ID);
    // The second pass finds the first pass's block locations below the pad's single-ended
    // cluster, then overwrites its entry: a positive pad of a pair maps to its
    // differential cluster.
    FPP_LOCATION* se_loc = second_pass ? m_pad_to_io_loc_map[pad_index] : nullptr;
    m_pad_to_io_loc_map[pad_index] = io_loc;

    DEV_PAD* pad = m_pad_info->get_pad(static_cast<int>(pad_index));
    std::vector<FPP_RESOURCE*> bonded_resources;
    // Siblings under the parent block: a child that has children of its own is a path with a
    // second level, and the others are single blocks.
    for (DEV_GLOBAL_ID child = m_block_hierarchy_info->get_first_child(parent_gid); child != DEV_ILLEGAL_GLOBAL_ID;
         child = m_block_hierarchy_info->get_next_sibling(child)) {
        if (m_block_hierarchy_info->get_first_child(child) != DEV_ILLEGAL_GLOBAL_ID) {
            // The first pass creates the path and one level of its blocks; the second pass hangs
            // the same path location under the differential cluster as well.
            if (!second_pass) {
                FPP_LOCATION* level_1_loc = create_io_child_location(io_loc, child);
                for (DEV_GLOBAL_ID grandchild = m_block_hierarchy_info->get_first_child(child);
                     grandchild != DEV_ILLEGAL_GLOBAL_ID;
                     grandchild = m_block_hierarchy_info->get_next_sibling(grandchild))
                    create_io_child_location(level_1_loc, grandchild);
            } else {
                FPP_LOCATION* level_1_io_path_loc = first_pass_location(se_loc, child);
                FTK_IE_UNLESS_TEXT(level_1_io_path_loc != nullptr, "level_1_io_path_loc");
                io_loc->add_child(level_1_io_path_loc);
            }
            continue;
        }

        const DEV_ELEMENT_ENUM element = m_die_info->get_element_enum(child);
        // Buffer types go on the cluster in both passes, so a differential cluster also offers the
        // buffers of its positive pad's block.
        if (element == DEV_ELEMENT_IO_INPUT_BUFFER) io_loc->add_resource(ftk_io_consumable(TYPE, IO_INPUT_BUFFER), true);
        if (element == DEV_ELEMENT_IO_OUTPUT_BUFFER)
            io_loc->add_resource(ftk_io_consumable(TYPE, IO_OUTPUT_BUFFER), true);
        if (!second_pass) {
            FPP_LOCATION* child_loc = create_io_child_location(io_loc, child);
            if (element == DEV_ELEMENT_IO_PAD) {
                // Each bonded pad gets its own consumable, also kept in `bonded_resources` for the
                // cluster-level sum below.
                if (get_safe_bool(pad, DEV_PAD_BOOL_IS_BONDED)) {
                    FPP_RESOURCE* bonded = ftk_io_consumable(BONDED_IO_PAD);
                    child_loc->add_resource(bonded, true);
                    bonded_resources.push_back(bonded);
                }
                if (get_safe_bool(pad, DEV_PAD_BOOL_IS_OCT_RZQ_PAD))
                    child_loc->add_resource(ftk_io_consumable(OCT_RZQ_PAD), true);
                // A dual-purpose programming pad carries both roles, while a pad that is only a
                // programming pad carries just PROGRAMMING_PAD.
                if (get_safe_bool(pad, DEV_PAD_BOOL_IS_DUAL_PURPOSE_PROGRAMMING_PAD)) {
                    add_pad_role(io_loc, DUAL_PURPOSE_PROGRAMMING_PAD);
                    add_pad_role(io_loc, PROGRAMMING_PAD);
                } else if (get_safe_bool(pad, DEV_PAD_BOOL_IS_PROGRAMMING_PAD)) {
                    add_pad_role(io_loc, PROGRAMMING_PAD);
                }
                if (get_safe_bool(pad, DEV_PAD_BOOL_IS_JTAG_PAD)) add_pad_role(io_loc, JTAG_PAD);
            }
        } else {
            FPP_LOCATION* child_loc = first_pass_location(se_loc, child);
            FTK_IE_UNLESS_TEXT(child_loc != nullptr, "child_loc");
            io_loc->add_child(child_loc);
            add_bonded_resource(child_loc, bonded_resources);
            // Only the pad block links the negative pad and sets the HSSI and LVDS roles; an HSSI
            // pad that is also a clock pad gets HSSI_REFCLK instead of HSSI.
            if (element == DEV_ELEMENT_IO_PAD) {
                link_negative_pad(io_loc, child_loc, pad, bonded_resources);
                if (get_safe_bool(pad, DEV_PAD_BOOL_IS_HSSI_IN) || get_safe_bool(pad, DEV_PAD_BOOL_IS_HSSI_OUT))
                    add_pad_role(io_loc, get_safe_bool(pad, DEV_PAD_BOOL_IS_CLOCK_PAD) ? HSSI_REFCLK : HSSI);
                if (get_safe_bool(pad, DEV_PAD_BOOL_IS_DIFF_IN) || get_safe_bool(pad, DEV_PAD_BOOL_IS_DIFF_OUT))
                    add_pad_role(io_loc, LVDS);
            }
        }
        if (get_safe_bool(pad, DEV_PAD_BOOL_IS_GPIO)) add_pad_role(io_loc, GPIO);
    }

    // The cluster gets one sum over the bonded pad resources, which must match its IO_PAD children
    // one for one; in the second pass both the positive and the negative pad count, so a pair with
    // only one bonded pad fails this check.
    if (!bonded_resources.empty()) {
        const std::vector<FPP_LOCATION*> pads = io_loc->children_of_type(IO_PAD);
        FTK_IE_UNLESS(bonded_resources.size() == pads.size());
        io_loc->add_resource(FPP_RESOURCE::create_sum(bonded_resources, FPP_NULL), true);
    }
}

// Finds the complement pad of `pad` through its LVDS complement id and that pad's location inside
// its own single-ended cluster, marks it NEGATIVE_PAD and adds it under `diff_cluster`. For a
// pseudo-differential output it also claims the negative pad's output buffer.
void FTK_MODULE_IO::link_negative_pad(FPP_LOCATION* diff_cluster, FPP_LOCATION* pos_pad_loc, DEV_PAD* pad,
                                      std::vector<FPP_RESOURCE*>& bonded_resources) {
    FTK_IE_UNLESS(pad->is_valid_int_enum(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID));
    DEV_PAD* neg_pad_dev = m_pad_info->get_pad(pad->get_int_data(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID));
    FTK_IE_UNLESS_TEXT(neg_pad_dev != nullptr, "neg_pad_dev");
    FTK_IE_UNLESS(neg_pad_dev->is_valid_int_enum(DEV_PAD_INT_ELEMENT_GLOBAL_ID));
    const DEV_GLOBAL_ID neg_pad_gid = neg_pad_dev->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID);
    FTK_IE_UNLESS(neg_pad_gid != DEV_ILLEGAL_GLOBAL_ID);
    // The negative pad's map entry still holds its single-ended cluster, because the second pass
    // only overwrites entries of positive pads.
    const auto neg_se_loc = m_pad_to_io_loc_map.find(static_cast<unsigned int>(neg_pad_dev->get_id()));
    FPP_LOCATION* neg_pad_loc =
        neg_se_loc == m_pad_to_io_loc_map.end() ? nullptr : first_pass_location(neg_se_loc->second, neg_pad_gid);
    FTK_IE_UNLESS_TEXT(neg_pad_loc != nullptr, "neg_pad_loc");

    // A pad already marked negative belongs to another differential cluster; the error names one
    // such holder and the holder's other pad, and counts the rest. A parent holding both
    // DIFF_IO_IN and DIFF_IO_OUT appears twice in `holders`.
    if (neg_pad_loc->has_resource(NEGATIVE_PAD)) {
        std::vector<FPP_LOCATION*> holders;
        for (const FPP_SYMBOL& kind : {DIFF_IO_IN, DIFF_IO_OUT})
            for (FPP_LOCATION* parent : neg_pad_loc->parents())
                if (parent->has_resource(kind)) holders.push_back(parent);
        const FPP_LOCATION* holder = holders.empty() ? nullptr : holders.front();
        std::string other_pad = "n/a";
        if (holder != nullptr) {
            for (FPP_LOCATION* holder_pad : holder->children_of_type(IO_PAD))
                if (holder_pad != neg_pad_loc) other_pad = holder_pad->name();
        }
        FTK_IE(stl_sprintf("Error: trying to make %s the negative pad in cluster %s with pos pad %s, but it's already "
                           "the negative pad of %s (pad %s) and %d others",
                           neg_pad_loc->cname(), diff_cluster->cname(), pos_pad_loc->cname(),
                           holder != nullptr ? holder->cname() : "n/a", other_pad.c_str(),
                           holders.empty() ? 0 : static_cast<int>(holders.size()) - 1)
                   .c_str());
    }
    // The marker is added once here, and the check above keeps a second differential cluster from
    // claiming the same pad.
    neg_pad_loc->add_resource(ftk_io_consumable(NEGATIVE_PAD), true);
    diff_cluster->add_child(neg_pad_loc);
    add_bonded_resource(neg_pad_loc, bonded_resources);

    if (!is_pad_pseudo_differential_out(pad)) return;
    // Only the single-ended parent of the negative pad is searched; its single output buffer goes
    // to the differential cluster, and the loop stops after the first such parent.
    const std::vector<FPP_LOCATION*> parents = neg_pad_loc->parents();
    for (FPP_LOCATION* parent : parents) {
        if (parent->resource(SE_IO, FPP_NULL) == nullptr) continue;
        const std::vector<FPP_LOCATION*> obuf_locs = parent->descendants(IO_OUTPUT_BUFFER);
        if (obuf_locs.empty()) continue;
        FTK_IE_UNLESS(obuf_locs.size() == 1);
        FPP_LOCATION* neg_obuf_loc = obuf_locs.front();
        FTK_IE_UNLESS(neg_obuf_loc && neg_obuf_loc->type() == IO_OUTPUT_BUFFER);
        neg_obuf_loc->add_resource(ftk_io_consumable(NEGATIVE_OBUF), true);
        diff_cluster->add_child(neg_obuf_loc);
        break;
    }
}

// Creates the I/O cluster for a pad, places it under the pad's bank and reports the pad's parent
// block gid. The first pass does this for every pad. The second pass returns null for pads that
// are not positive pads, or that have no true-differential, HSSI or pseudo-differential
// capability.
FPP_LOCATION* FTK_MODULE_IO::create_io_cluster_location(unsigned int pad_index, DEV_GLOBAL_ID* parent_gid_out,
                                                        bool second_pass) {
    DEV_PAD* pad = m_pad_info->get_pad(static_cast<int>(pad_index));
    FTK_IE_UNLESS(pad != NULL && pad->is_valid_int_enum(DEV_PAD_INT_ELEMENT_GLOBAL_ID));
    const DEV_GLOBAL_ID pad_gid = pad->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID);
    const DEV_GLOBAL_ID parent_gid = m_block_hierarchy_info->get_parent(pad_gid);

    bool diff_in = false;
    bool diff_out = false;
    bool pseudo = false;
    if (second_pass) {
        const bool lvds_pos_valid = pad->is_valid_bool_enum(DEV_PAD_BOOL_IS_LVDS_POS);
        const bool hssi_pos_valid = pad->is_valid_bool_enum(DEV_PAD_BOOL_IS_HSSI_POS);
        // At least one of the two positive flags must be defined for every pad; an undefined one
        // reads as false.
        FTK_IE_UNLESS(lvds_pos_valid || hssi_pos_valid);
        if (!get_safe_bool(pad, DEV_PAD_BOOL_IS_LVDS_POS) && !get_safe_bool(pad, DEV_PAD_BOOL_IS_HSSI_POS))
            return nullptr;
        diff_in = is_pad_true_differential_in(pad) || is_pad_hssi_in(pad);
        diff_out = is_pad_true_differential_out(pad) || is_pad_hssi_out(pad);
        pseudo = is_pad_pseudo_differential_out(pad);
        if (!diff_in && !diff_out && !pseudo) return nullptr;
    }

    const DEV_ELEMENT_DESC* element_desc = m_die_info->get_element_desc(parent_gid);
    FTK_IE_UNLESS(element_desc != NULL);
    // The pad's parent block must be a composite I/O element; it is the block whose children
    // `create_io_location` walks.
    FTK_IE_UNLESS(element_desc->get_bool_data(DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE) &&
                  element_desc->get_element_enum() == DEV_ELEMENT_IO);

    // A pad without a name gets its index instead, so pad 7 yields "UNNAMED_IO_CLUSTER_7".
    const std::string name = pad->is_valid_string_enum(DEV_PAD_STRING_NAME)
                                 ? pad->get_string_data(DEV_PAD_STRING_NAME)
                                 : "UNNAMED_IO_CLUSTER_" + std::to_string(pad_index);
    FPP_LOCATION* io_loc = create_location(IO_CLUSTER, name, true);
    FTK_IE_UNLESS_TEXT(io_loc != nullptr, "io_loc");

    if (!pad->is_valid_int_enum(DEV_PAD_INT_IO_BANK_ID)) FTK_IE((name + ": pad has no IO_BANK_ID").c_str());
    const int ibank = pad->get_int_data(DEV_PAD_INT_IO_BANK_ID);
    FTK_IE_UNLESS_TEXT(ibank >= 0 && static_cast<unsigned int>(ibank) < m_io_bank_locations.size(),
                       "(unsigned int)ibank < m_io_bank_locations.size()");
    // The pad's bank id indexes `m_io_bank_locations`; it must be present and within range.
    m_io_bank_locations[ibank]->add_child(io_loc);

    if (get_safe_bool(pad, DEV_PAD_BOOL_IS_OCT_RZQ_PAD)) io_loc->add_resource(ftk_io_consumable(OCT_RZQ_PAD), true);

    if (second_pass) {
        if (diff_in) io_loc->add_resource(ftk_io_consumable(DIFF_IO_IN), true);
        if (diff_out) io_loc->add_resource(ftk_io_consumable(DIFF_IO_OUT), true);
        if (pseudo) io_loc->add_resource(ftk_io_consumable(PSEUDO_DIFF_IO_OUT), true);
        // The suffix keeps the differential cluster's name apart from the single-ended one of the
        // same pad, for example "X~DIFF" next to "X", or "X~PSEUDO_DIFF" when only
        // pseudo-differential output applies.
        io_loc->set_name(io_loc->name() + (diff_in || diff_out ? "~DIFF" : "~PSEUDO_DIFF"));
    } else {
        io_loc->add_resource(ftk_io_consumable(SE_IO), true);
        // Only the single-ended cluster records the parent block's gid; the differential one is
        // found through `m_pad_to_io_loc_map`.
        set_gid_on_location(io_loc, parent_gid);
    }
    if (parent_gid_out != nullptr) *parent_gid_out = parent_gid;
    return io_loc;
}

// Creates and attaches the location for one block and gives it resources by element kind. Returns
// null for blocks whose physical implementation is IO_RESERVED or whose element is in the ignored
// map. Elements in neither the ignored map nor the index map stop with an internal error.
FPP_LOCATION* FTK_MODULE_IO::create_io_child_location(FPP_LOCATION* parent_loc, unsigned int gid) {
    FTK_IE_UNLESS_TEXT(parent_loc != nullptr, "parent_loc");
    const DEV_ELEMENT_DESC* dev_element_desc = m_die_info->get_element_desc(gid);
    FTK_IE_UNLESS_TEXT(dev_element_desc != nullptr, "dev_element_desc");
    const DEV_ELEMENT_ENUM dev_element = dev_element_desc->get_element_enum();
    FTK_IE_UNLESS(dev_element != DEV_ELEMENT_INVALID);

    const DYGR_PLACE_BLOCK* block = m_place_info->get_place_block(gid);
    FTK_IE_UNLESS(block != NULL);
    const DEV_PHYS_IMPL_ENUM phys_impl =
        block->get_phys_impl_info() ? block->get_phys_impl_info()->get_phys_impl() : DEV_PHYS_IMPL_INVALID;
    if (phys_impl == DEV_PHYS_IMPL_IO_RESERVED) return nullptr;
    if (m_io_dev_element_ignored_map.count(dev_element) != 0) return nullptr;
    if (m_io_dev_element_index_map.count(dev_element) == 0) {
        FTK_IE(stl_sprintf("Error: Can't cluster DEV_ELEMENT %s into a composite I/O location",
                           dstr_get_debug_string(dev_element).c_str())
                   .c_str());
    }

    // Type symbols run from the element kinds this block also serves as, taken from the first
    // column of each two-column row, to the block's own kind last. A DDIO_OUT block without that
    // data also serves as MP_DDIO_OUT.
    std::vector<FPP_SYMBOL> types;
    if (dev_element_desc->is_valid_bool_enum(DEV_ELEMENT_DESC_BOOL_ALSO_SERVES_AS) &&
        dev_element_desc->get_bool_data(DEV_ELEMENT_DESC_BOOL_ALSO_SERVES_AS)) {
        for (const DEV_INT_VECTOR& row : dev_element_desc->get_2d_int_data(DEV_ELEMENT_DESC_2D_INT_ALSO_SERVES_AS)) {
            FTK_IE_UNLESS(row.size() == 2);
            types.push_back(get_symbol_by_dev_element_enum(static_cast<DEV_ELEMENT_ENUM>(row[0])));
        }
    } else if (dev_element == DEV_ELEMENT_DDIO_OUT) {
        types.push_back(get_symbol_by_dev_element_enum(DEV_ELEMENT_MP_DDIO_OUT));
    }
    types.push_back(get_symbol_by_dev_element_enum(dev_element));

    FPP_LOCATION* child_location = create_location_with_gid(types, gid, true);
    FTK_IE_UNLESS_TEXT(child_location != nullptr, "child_location");
    parent_loc->add_child(child_location);

    const DEV_GLOBAL_ID parent_gid = m_block_hierarchy_info->get_parent(gid);
    bool add_index = false;
    switch (dev_element) {
        // A flip-flop is OE_2X_FF under an output-enable path and OUT_2X_FF under an output path;
        // under any other parent the build stops.
        case DEV_ELEMENT_FF: {
            FTK_IE_UNLESS(parent_gid != DEV_ILLEGAL_GLOBAL_ID);
            const DEV_ELEMENT_ENUM path = m_die_info->get_element_enum(parent_gid);
            if (path == DEV_ELEMENT_IO_OE_PATH)
                child_location->add_resource(ftk_io_consumable(OE_2X_FF), true);
            else if (path == DEV_ELEMENT_IO_OUTPUT_PATH)
                child_location->add_resource(ftk_io_consumable(OUT_2X_FF), true);
            else
                FTK_IE("Unexpected path type");
            break;
        }
        case DEV_ELEMENT_DDIO_OUT:
            if (phys_impl == DEV_PHYS_IMPL_DDIO_OUT_FULL_RATE)
                child_location->add_resource(ftk_io_consumable(FULL_RATE), true);
            else if (phys_impl == DEV_PHYS_IMPL_DDIO_OUT_HALF_RATE)
                child_location->add_resource(ftk_io_consumable(HALF_RATE), true);
            else
                FTK_IE("FTK_MODULE_IO: Can't process phys impl for DDIO_OUT");
            // A DDIO_OUT block needs a high or low index only when its parent is an output path.
            add_index = parent_gid != DEV_ILLEGAL_GLOBAL_ID &&
                        m_die_info->get_element_enum(parent_gid) == DEV_ELEMENT_IO_OUTPUT_PATH;
            break;
        case DEV_ELEMENT_MP_DDIO_OUT:
            child_location->add_resource(ftk_io_consumable(OUT_FF), true);
            child_location->add_resource(ftk_io_consumable(FULL_RATE), true);
            break;
        case DEV_ELEMENT_MP_DDIO_OE:
            child_location->add_resource(ftk_io_consumable(OE_FF), true);
            child_location->add_resource(ftk_io_consumable(FULL_RATE), true);
            break;
        case DEV_ELEMENT_DELAY_CHAIN:
            child_location->add_resource(ftk_io_consumable(get_delay_chain_symbol(phys_impl)), true);
            add_index = true;
            break;
        case DEV_ELEMENT_INPUT_PHASE_ALIGNMENT:
        case DEV_ELEMENT_OUTPUT_ALIGNMENT:
            add_index = true;
            break;
        default:
            break;
    }

    // Blocks flagged for an index get LOW when they are the first block of their type and HIGH
    // when they are the second; a third or later block of the same type stops the build.
    if (add_index) {
        const int same_type_idx = get_index_relative_to_blocks_of_same_type(gid);
        if (same_type_idx == 0) {
            add_high_low_resource_to_location(child_location, FTK_LOC_IDX_LOW);
        } else if (same_type_idx == 1) {
            add_high_low_resource_to_location(child_location, FTK_LOC_IDX_HIGH);
        } else {
            ftk_msg_debug("Error building FPP representation of DEVICE element: %s", child_location->cname());
            ftk_msg_debug("\tFound same_type_idx for block=%d, which is out-of-range", same_type_idx);
            FTK_IE("DEV_ELEMENT same_type_index is out-of-range for FPP");
        }
    }
    return child_location;
}

// Returns the VCCPD voltage symbols of the device's family from `s_family_vccpds`; for example
// DRALEN yields 2V5, 3V0 and 3V3. A family missing from the table stops with an internal error.
std::vector<FPP_SYMBOL> FTK_MODULE_IO::get_vccpds_for_family() {
    ftk_hack_banner(s_vccpd_banner_shown, "ftk_module_io_device.cpp", __LINE__, "the I/O team",
                    "device data that lists the VCCPD voltages of each family");
    const DEV_FAMILY_ENUM user_family = m_dev_basic_info->get_family_enum();
    for (const FTK_FAMILY_VCCPDS& row : s_family_vccpds) {
        if (row.family != user_family) continue;
        std::vector<FPP_SYMBOL> vccpds;
        // The family's count picks the leading entries of the voltage list, so TORVIK gets 2V5 and
        // 3V0.
        for (int i = 0; i < row.count; ++i) vccpds.push_back(s_voltage_symbols[s_family_vccpd_voltages[i]]);
        return vccpds;
    }
    FTK_IE("(user_family == DEV_FAMILY_TORVIK) || (user_family == DEV_FAMILY_DRALEN) || "
           "(user_family == DEV_FAMILY_MIRTEL)");
}

// Gives each VCCPD group one VCCPD resource that its group and every cluster in its banks share,
// then gives each bank its VCCIO and VREF resources. Groups go first, so banks can spot clusters
// that no group covers.
void FTK_MODULE_IO::create_voltage_resources() {
    // Only one device build of the process is dumped.
    static bool s_dump_written = false;
    FILE* dump = nullptr;
    // The dump is written only when the `ftk_module_io_dump` config is on, and at most once per
    // process.
    if (!s_dump_written && cfg_is_on("ftk_module_io_dump", false)) {
        s_dump_written = true;
        dump = fio_open_dump_file("ftk_module_io_bank_voltages.txt", false);
    }

    for (FPP_LOCATION* vccpd_group : m_vccpd_group_locations) {
        const size_t num_pads = vccpd_group->descendants(IO_PAD).size();
        const std::vector<FPP_LOCATION*> banks = vccpd_group->descendants(IO_BANK);
        // A group without banks offers nothing rather than dividing by zero.
        const int n = banks.empty() ? 0 : static_cast<int>(num_pads / (2 * banks.size()));
        my_fprintf(dump, "\tadding vccpd_rsc(%d) to vccpd_group %s\n", n, vccpd_group->cname());
        FPP_RESOURCE* vccpd_rsc = FPP_RESOURCE::create_constant(VCCPD, get_vccpds_for_family(), n);
        // The group adds the resource with true and each cluster adds the same resource with
        // false, so one VCCPD choice is shared by the whole group.
        vccpd_group->add_resource(vccpd_rsc, true);
        for (FPP_LOCATION* bank : banks) {
            for (FPP_LOCATION* io : bank->children()) {
                if (io->type() != IO_CLUSTER) continue;
                io->add_resource(vccpd_rsc, false);
                my_fprintf(dump, "\tadding vccpd_rsc to IO %s (id %d bank %s)\n", io->cname(), io->id(),
                           bank->cname());
            }
        }
    }

    for (FPP_LOCATION* bank : m_io_bank_locations) add_voltage_resources_to_bank(bank, dump);
    if (dump != nullptr) std::fclose(dump);
}

// Adds the IOSTD list of each cluster in the bank and two bank-wide constants, VCCIO and VREF.
// Their values are the union over the I/O standards of the clusters' pads, and their count is the
// bank's pad count. Clusters share those two resources.
void FTK_MODULE_IO::add_voltage_resources_to_bank(FPP_LOCATION* bank, FILE* dump) {
    my_fprintf(dump, "\nPROCESSING IO BANK: %s (id %d)\n", bank->cname(), bank->id());
    const int num_pads = static_cast<int>(bank->descendants(IO_PAD).size());
    std::set<FPP_SYMBOL> vccio_set;
    std::set<FPP_SYMBOL> vref_set;
    for (FPP_LOCATION* io : bank->children()) {
        if (io->type() != IO_CLUSTER) continue;
        // A cluster in a bank under no VCCPD group gets its own 2V5 VCCPD with count 1.
        if (!io->has_resource(VCCPD))
            io->add_resource(FPP_RESOURCE::create_constant(VCCPD, s_voltage_symbols[DEV_VOLTAGE_2V5], 1), true);
        my_fprintf(dump, "\ttesting IO %s (id %d)\n", io->cname(), io->id());
        const std::vector<FPP_LOCATION*> pad_locs = io->descendants(IO_PAD);
        FTK_IE_UNLESS(pad_locs.size() > 0);
        // Only the first pad below the cluster supplies the I/O standards; it is found through the
        // gid held as that location's payload.
        const DEV_PAD* pad = m_pad_info->get_pad_by_global_id(static_cast<DEV_GLOBAL_ID>(pad_locs.front()->payload()));
        FTK_IE_UNLESS_TEXT(pad != nullptr, "pad");
        std::vector<FPP_SYMBOL> io_stds;
        for (const DEV_IO_STANDARD_DESC* desc : pad->get_io_standard_descs()) {
            const DEV_IO_STANDARD_ENUM io_std = desc->get_io_standard();
            io_stds.push_back(s_io_std_symbols[io_std]);
            // The sets only record which voltages occur; the dump line appears only the first time
            // a voltage is seen in this bank.
            if (vccio_set.insert(s_vccio_for_std[io_std]).second)
                my_fprintf(dump, "\t\tAdding VCCIO=%s due to iostd %s\n", s_vccio_for_std[io_std].cname(),
                           dstr_get_debug_string(io_std).c_str());
            if (vref_set.insert(s_vref_for_std[io_std]).second)
                my_fprintf(dump, "\t\tAdding VREF=%s due to iostd %s\n", s_vref_for_std[io_std].cname(),
                           dstr_get_debug_string(io_std).c_str());
        }
        io->add_resource(FPP_RESOURCE::create_constant(IOSTD, io_stds, 1), true);
    }

    std::vector<FPP_SYMBOL> vccios;
    std::vector<FPP_SYMBOL> vrefs;
    // Walking `s_voltage_symbols` puts the voltages in that table's order rather than set order,
    // and drops FPP_NULL even when a standard maps to it.
    for (const FPP_SYMBOL& voltage : s_voltage_symbols) {
        if (voltage == FPP_NULL) continue;
        if (vccio_set.count(voltage) != 0) vccios.push_back(voltage);
        if (vref_set.count(voltage) != 0) vrefs.push_back(voltage);
    }
    // The count is the number of pads in the bank, so a bank with 48 pads offers each listed
    // voltage with count 48.
    FPP_RESOURCE* vccio_rsc = FPP_RESOURCE::create_constant(VCCIO, vccios, num_pads);
    FPP_RESOURCE* vref_rsc = FPP_RESOURCE::create_constant(VREF, vrefs, num_pads);
    bank->add_resource(vccio_rsc, true);
    bank->add_resource(vref_rsc, true);
    for (FPP_LOCATION* io : bank->children()) {
        if (io->type() != IO_CLUSTER) continue;
        io->add_resource(vccio_rsc, false);
        io->add_resource(vref_rsc, false);
    }
}
