/*
 * Classifies every I/O bank of the current device by quadrant, chip edge, position along that edge
 * and pad speed, and maps placement locations back to their banks. The constructor gathers device,
 * die, placement and pad handles, interns the location-type symbols and reads the four quadrant
 * clock regions into boxes. initalize runs only from the uninitialized state and makes one record
 * per IO_BANK location. It sets the speed, then the quadrant, edge and edge position in that
 * order, because the position needs the other two, and prints the results. Lookups require the
 * initialized state; cleanup frees the records and clears every index so initalize may run again.
 */
#include "fitter/ftk/io/ftk_io_bank_util.h"

#include <string>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/io/ftk_module_io.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dev_pad_info.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_clock_region_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fio/fio_dump.h"
#include "host/fiomgr/fiomgr_io_manager.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_geometry.h"
#include "host/fpp/fpp_location.h"
#include "host/gen/gen_profile_bins.h"

// Each name table is indexed by its enum and has one extra last entry for the MAX value, so a
// record whose field is still unset prints as an INVALID name.
const char* const FTK_QUADRANT_NAMES[FTK_MAX_QUADRANT_TYPE + 1] = {"NORTH_WEST", "NORTH_EAST", "SOUTH_WEST",
                                                                   "SOUTH_EAST", "INVALID_QUADRANT"};
const char* const FTK_EDGE_NAMES[FTK_MAX_EDGE_TYPE + 1] = {"TOP_EDGE", "BOTTOM_EDGE", "LEFT_EDGE", "RIGHT_EDGE",
                                                           "INVALID_EDGE"};
const char* const FTK_EDGE_POS_NAMES[FTK_MAX_BANK_EDGE_POSITION_TYPE + 1] = {
    "TOP_EDGE_LEFT", "TOP_EDGE_RIGHT", "BOTTOM_EDGE_LEFT", "BOTTOM_EDGE_RIGHT", "LEFT_EDGE_TOP",
    "LEFT_EDGE_BOTTOM", "RIGHT_EDGE_TOP", "RIGHT_EDGE_BOTTOM", "INVALID_EDGE_POS"};
const char* const FTK_IO_SPEED_NAMES[FTK_MAX_IO_SPEED_TYPE + 1] = {"DEFAULT", "SLOW (corner)", "MEDIUM", "FAST",
                                                                   "INVALID_IO_SPEED"};

namespace {

const char* const FTK_IO_BANK_UTIL_INIT_TITLE = "FTK_IO_BANK_UTIL::initalize";
const int FTK_IO_BANK_UTIL_PROFILE_LEVEL = 0x7fffffff;

// The DQSBUS walk from a DQS logic block to its I/O clusters.
const int FTK_DQSBUS_MAX_RR_DEPTH = 3;

// Pad edge data in the order they are tested, with the edge each one gives.
struct FTK_PAD_EDGE_DATUM {
    // The pad's bool datum to test, and the edge it yields when set.
    DEV_PAD_BOOL_DATA_ENUM datum;
    FTK_EDGE_TYPE edge;
};
// The first set datum wins, so a corner pad flagged on both the left and top edges counts as left.
const FTK_PAD_EDGE_DATUM s_pad_edge_data[] = {
    {DEV_PAD_BOOL_IS_ON_LEFT_EDGE, FTK_LEFT_EDGE},
    {DEV_PAD_BOOL_IS_ON_BOTTOM_EDGE, FTK_BOTTOM_EDGE},
    {DEV_PAD_BOOL_IS_ON_RIGHT_EDGE, FTK_RIGHT_EDGE},
    {DEV_PAD_BOOL_IS_ON_TOP_EDGE, FTK_TOP_EDGE},
};

// Pad speed classes 1 to 3; a lower speed is a lower value.
const FTK_IO_SPEED_TYPE s_speed_of_class[] = {FTK_MAX_IO_SPEED_TYPE, FTK_IO_SPEED_SLOW, FTK_IO_SPEED_MEDIUM,
                                              FTK_IO_SPEED_FAST};

// The four ints are x0, y0, x1, y1 in that order, as read_device_data stores them.
FPP_BBOX ftk_box_of(const int box[4]) { return FPP_BBOX(box[0], box[1], box[2], box[3]); }

bool ftk_is_side_edge(FTK_EDGE_TYPE edge) { return edge == FTK_LEFT_EDGE || edge == FTK_RIGHT_EDGE; }

}  // namespace

// Every classification starts at its MAX value, meaning not yet found, until the sort and find
// methods replace it.
FTK_IO_BANK_INFO::FTK_IO_BANK_INFO(FPP_LOCATION* bank_loc, int bank_id)
    : m_bank_id(bank_id),
      m_bank_loc(bank_loc),
      m_quadrant(FTK_MAX_QUADRANT_TYPE),
      m_edge(FTK_MAX_EDGE_TYPE),
      m_edge_pos(FTK_MAX_BANK_EDGE_POSITION_TYPE),
      m_io_speed(FTK_MAX_IO_SPEED_TYPE) {}

// With a file, the record is one tab-separated row matching the dump header; without one, it goes
// to the debug log.
void FTK_IO_BANK_INFO::print(FILE* file) const {
    const FPP_BBOX box = m_bank_loc->bbox();
    if (file != nullptr) {
        ftk_fprintf(file, "%s\t%d\t%s\t%s\t%s\t%s\t(%d, %d)\t(%d, %d)\n", m_bank_loc->cname(), m_bank_loc->id(),
                    FTK_QUADRANT_NAMES[m_quadrant], FTK_EDGE_NAMES[m_edge], FTK_EDGE_POS_NAMES[m_edge_pos],
                    FTK_IO_SPEED_NAMES[m_io_speed], box.x0(), box.y0(), box.x1(), box.y1());
        return;
    }
    ftk_msg_debug("Bank %s, FPP ID %d, Quad: %s, Edge: %s, Edge_pos: %s, I/O Speed: %s, FPP BBOX: (%d, %d) -> (%d, %d)",
                  m_bank_loc->cname(), m_bank_loc->id(), FTK_QUADRANT_NAMES[m_quadrant], FTK_EDGE_NAMES[m_edge],
                  FTK_EDGE_POS_NAMES[m_edge_pos], FTK_IO_SPEED_NAMES[m_io_speed], box.x0(), box.y0(), box.x1(),
                  box.y1());
}

void FTK_IO_BANK_FLAGS::clear() {
    m_quadrants = 0;
    m_edges = 0;
    m_edge_positions = 0;
    m_io_speeds = 0;
}

// Each mask gets bit v for a field value v, and an unset field adds nothing. Following the name
// tables' order, a SOUTH_WEST bank sets bit 2 of m_quadrants, i.e. 0x4. Bits accumulate until
// clear.
void FTK_IO_BANK_FLAGS::set_flags(const FTK_IO_BANK_INFO* bank_info) {
    FTK_IE_UNLESS_TEXT(bank_info != nullptr, "bank_info");
    if (bank_info->m_quadrant >= 0 && bank_info->m_quadrant < FTK_MAX_QUADRANT_TYPE)
        m_quadrants |= 1u << bank_info->m_quadrant;
    if (bank_info->m_edge >= 0 && bank_info->m_edge < FTK_MAX_EDGE_TYPE) m_edges |= 1u << bank_info->m_edge;
    if (bank_info->m_edge_pos >= 0 && bank_info->m_edge_pos < FTK_MAX_BANK_EDGE_POSITION_TYPE)
        m_edge_positions |= 1u << bank_info->m_edge_pos;
    if (bank_info->m_io_speed >= 0 && bank_info->m_io_speed < FTK_MAX_IO_SPEED_TYPE)
        m_io_speeds |= 1u << bank_info->m_io_speed;
}

FTK_IO_BANK_UTIL::FTK_IO_BANK_UTIL()
    : m_debug(cfg_is_on("ftk_io_bank_util_debug", false)),
      m_is_initialized(false),
      m_dev_device(nullptr),
      m_dev_die_info(nullptr),
      m_die_info(nullptr),
      m_place_info(nullptr),
      m_pad_info(nullptr),
      m_fio_mgr(nullptr),
      m_block_hierarchy_info(nullptr) {
    // Every corner is -1 until read_device_data copies a region in.
    for (int(&box)[4] : m_quadrant_boxes)
        for (int& coordinate : box) coordinate = -1;

    // Each handle is fetched from the one before it, so the order is fixed and each must be
    // non-null.
    m_dev_device = DMGR_UTILITY::get_current_device();
    FTK_IE_UNLESS(m_dev_device != NULL);
    m_dev_die_info = m_dev_device->get_die_info();
    FTK_IE_UNLESS(m_dev_die_info != NULL);
    m_die_info = m_dev_die_info->get_dygr_die_info();
    FTK_IE_UNLESS(m_die_info != NULL);
    m_place_info = m_die_info->get_place_info();
    FTK_IE_UNLESS(m_place_info != NULL);
    m_pad_info = m_dev_device->get_pad_info();
    FTK_IE_UNLESS(m_pad_info != NULL);
    m_block_hierarchy_info = m_place_info->get_hierarchy_info();
    FTK_IE_UNLESS(m_block_hierarchy_info != NULL);
    m_fio_mgr = FIOMGR_IO_MANAGER::get_manager();
    FTK_IE_UNLESS(m_fio_mgr != NULL);

    // Memory-interface code may already own some of these; the interning order is fixed.
    TYPE = ftk_symbol("TYPE");
    IO_CLUSTER = ftk_symbol("IO_CLUSTER");
    IO_BANK = ftk_symbol("IO_BANK");
    IO_PAD = ftk_symbol("IO_PAD");
    LEVELING_DELAY_CHAIN = ftk_symbol("LEVELING_DELAY_CHAIN");
    CLK_PHASE_SELECT = ftk_symbol("CLK_PHASE_SELECT");
    DQS_LOGIC_BLOCK = ftk_symbol("DQS_LOGIC_BLOCK");
    ADD_CMD_GROUP = ftk_symbol("ADD_CMD_GROUP");
    DQ_GROUP = ftk_symbol("DQ_GROUP");
    DQSBUS = ftk_symbol("DQSBUS");

    // The quadrant boxes need m_place_info, so this runs last.
    read_device_data();
}

FTK_IO_BANK_UTIL::~FTK_IO_BANK_UTIL() { cleanup(); }

void FTK_IO_BANK_UTIL::read_device_data() {
    // These are the thresholds for reaching the north and east edges. For example, with nx of 100,
    // a region whose x1 is 98 or more reaches the east.
    const int width = m_place_info->get_nx() - 2;
    const int height = m_place_info->get_ny() - 2;
    const DYGR_CLOCK_REGION_LIST& regions =
        m_place_info->get_clock_region_info()->get_clock_region_list(DYGR_CLOCK_REGION_INFO::REGION_QUADRANT);
    // Exactly four quadrant regions are required.
    FTK_IE_UNLESS_TEXT(regions.size() == FTK_MAX_QUADRANT_TYPE, "Expecting 4 Quadrants");

    // The region that set each quadrant, for the error texts below.
    const DYGR_CLOCK_REGION* region_of_quadrant[FTK_MAX_QUADRANT_TYPE] = {};
    for (const DYGR_CLOCK_REGION& region : regions) {
        const int x0 = region.get_lower_left_corner().first;
        const int y0 = region.get_lower_left_corner().second;
        const int x1 = region.get_upper_right_corner().first;
        const int y1 = region.get_upper_right_corner().second;
        const char* name = region.get_name().c_str();
        if (m_debug) ftk_msg_debug("FTK_IO_BANK_UTIL: Quadrant %s: (%d, %d) -> (%d, %d) ", name, x0, y0, x1, y1);
        FTK_QUADRANT_TYPE quadrant = FTK_MAX_QUADRANT_TYPE;
        // Regions are tested against the corners in order: south-west, north-west, south-east,
        // north-east, with 2 as the margin from the low edges. For example, lower-left (1, 60)
        // with y1 of at least height is west and reaches the top but is not south, so it is
        // NORTH_WEST. A region matching no corner fails FTK_IE.
        if (x0 <= 2 && y0 <= 2) {
            quadrant = FTK_SOUTH_WEST;
        } else if (x0 <= 2 && y1 >= height) {
            quadrant = FTK_NORTH_WEST;
        } else if (y0 <= 2 && x1 >= width) {
            quadrant = FTK_SOUTH_EAST;
        } else if (y1 >= height && x1 >= width) {
            quadrant = FTK_NORTH_EAST;
        } else {
            ftk_msg_debug("Error: Couldn't categorize Quadrant %s based on its coordinates: (%d, %d) -> (%d, %d)", name,
                          x0, y0, x1, y1);
            ftk_msg_debug("\tFPGA Chip coordinates (0, 0) -> (%d, %d)", width, height);
            FTK_IE("Error: Couldn't categorize Quadrant");
        }
        // A second region on the same corner overwrites the first one's box.
        int* box = m_quadrant_boxes[quadrant];
        box[0] = x0;
        box[1] = y0;
        box[2] = x1;
        box[3] = y1;
        region_of_quadrant[quadrant] = &region;
    }

    // Each box must be valid, and its lower-left corner must be the componentwise minimum of its
    // two corners.
    for (const int(&box)[4] : m_quadrant_boxes) {
        const FPP_BBOX q = ftk_box_of(box);
        FTK_IE_UNLESS_TEXT(q.is_valid() && fpp_2d_min(q.lower_left(), q.upper_right()) == q.lower_left(),
                           "Couldn't identify QUADRANT");
    }

    // Each pair of quadrants is tested once. The comparisons are inclusive, so boxes sharing even
    // one border column count as intersecting: x 0..49 and 50..99 pass, while 0..50 and 50..99
    // fail.
    for (int a = 0; a < FTK_MAX_QUADRANT_TYPE; ++a) {
        for (int b = a + 1; b < FTK_MAX_QUADRANT_TYPE; ++b) {
            const FPP_BBOX qa = ftk_box_of(m_quadrant_boxes[a]);
            const FPP_BBOX qb = ftk_box_of(m_quadrant_boxes[b]);
            const bool touch = fpp_2d_min(qa.lower_left(), qb.upper_right()) == qa.lower_left() &&
                               fpp_2d_min(qb.lower_left(), qa.upper_right()) == qb.lower_left();
            if (!touch) continue;
            const int* boxes[] = {m_quadrant_boxes[a], m_quadrant_boxes[b]};
            const DYGR_CLOCK_REGION* named[] = {region_of_quadrant[a], region_of_quadrant[b]};
            ftk_msg_debug("Error: 2 Quadrants in the clock regions file intersect");
            for (int k = 0; k < 2; ++k) {
                ftk_msg_debug("\tQuadrant %d: %s: (%d, %d) -> (%d, %d)", k + 1, named[k]->get_name().c_str(),
                              boxes[k][0], boxes[k][1], boxes[k][2], boxes[k][3]);
            }
            FTK_IE("Error: 2 Quadrants in the clock regions file intersect");
        }
    }
}

// The whole setup is wrapped in a profiling bin. A second call without cleanup fails the check,
// and the records come from the device's IO_BANK locations.
void FTK_IO_BANK_UTIL::initalize(FPP_DEVICE* fpp_device) {
    GEN_PROFILE_BINS::open("FTK", FTK_IO_BANK_UTIL_INIT_TITLE, FTK_IO_BANK_UTIL_PROFILE_LEVEL);
    FTK_IE_UNLESS_TEXT(fpp_device != nullptr, "fpp_device");
    FTK_IE_UNLESS(!m_is_initialized);
    allocate_bank_info_data(fpp_device->locations(IO_BANK));
    sort_banks_by_io_speed();
    sort_banks_by_io_location();
    print();
    m_is_initialized = true;
    GEN_PROFILE_BINS::close(FTK_IO_BANK_UTIL_INIT_TITLE);
}

// The records are owned through m_io_bank_info_map and freed here. Clearing the flag lets
// initalize run again; the destructor also ends here.
void FTK_IO_BANK_UTIL::cleanup() {
    for (auto& entry : m_io_bank_info_map) delete entry.second;
    m_io_bank_info_map.clear();
    m_io_banks.clear();
    m_io_bank_id_map.clear();
    for (FTK_IO_BANK_LOC_SET& banks : m_banks_by_io_speed) banks.clear();
    for (FTK_IO_BANK_LOC_SET& banks : m_banks_by_quadrant) banks.clear();
    for (FTK_IO_BANK_LOC_SET& banks : m_banks_by_edge) banks.clear();
    for (FTK_IO_BANK_LOC_SET& banks : m_banks_by_edge_pos) banks.clear();
    m_is_initialized = false;
}

void FTK_IO_BANK_UTIL::allocate_bank_info_data(const LOCATION_VECTOR& io_bank_locations) {
    FTK_IE_UNLESS(m_io_bank_info_map.empty());
    // m_io_banks keeps every location passed in, including one listed twice.
    m_io_banks.insert(io_bank_locations.begin(), io_bank_locations.end());

    const DEV_STRING_VECTOR& bank_names = ftk_module_io_get_io_bank_names(m_pad_info);

    for (FPP_LOCATION* io_bank : io_bank_locations) {
        FTK_IE_UNLESS(io_bank->type() == IO_BANK);
        int bank_id = -1;
        // The bank id is the index of the bank's name in the device's bank name list; a name
        // missing from the list fails the check.
        for (size_t i = 0; i < bank_names.size(); ++i) {
            if (bank_names[i] == io_bank->name()) {
                bank_id = static_cast<int>(i);
                break;
            }
        }
        FTK_IE_UNLESS(bank_id != -1);
        FTK_IO_BANK_INFO* io_bank_info = new FTK_IO_BANK_INFO(io_bank, bank_id);
        FTK_IE_UNLESS_TEXT(io_bank_info != nullptr, "io_bank_info");
        // A location listed twice keeps its first record; the size check below catches it.
        if (!m_io_bank_info_map.emplace(io_bank, io_bank_info).second) delete io_bank_info;
        // The id map points each id at the last location carrying that name.
        m_io_bank_id_map[bank_id] = io_bank;
    }
    FTK_IE_UNLESS(m_io_bank_info_map.size() == io_bank_locations.size());
}

// Every IO_PAD descendant must map to a device pad through its global id.
std::vector<const DEV_PAD*> FTK_IO_BANK_UTIL::get_pads_of_bank(FPP_LOCATION* bank_loc) const {
    std::vector<const DEV_PAD*> pads;
    for (FPP_LOCATION* io_pad_loc : bank_loc->descendants(IO_PAD)) {
        const DEV_GLOBAL_ID io_pad_gid = FTK_MODULE::get_gid_from_fpp_location(io_pad_loc);
        FTK_IE_UNLESS_TEXT(io_pad_gid != DEV_ILLEGAL_GLOBAL_ID, "io_pad_gid != DEV_ILLEGAL_PAD_ID");
        const DEV_PAD* io_pad = m_pad_info->get_pad_by_global_id(io_pad_gid);
        FTK_IE_UNLESS_TEXT(io_pad != nullptr, "io_pad");
        pads.push_back(io_pad);
    }
    return pads;
}

void FTK_IO_BANK_UTIL::sort_banks_by_io_speed() {
    for (auto& entry : m_io_bank_info_map) {
        FTK_IO_BANK_INFO* bank_info = entry.second;
        FTK_IO_SPEED_TYPE speed = FTK_MAX_IO_SPEED_TYPE;
        // The bank takes the lowest speed among its pads, ignoring pads without a class or with
        // one outside 1 to FTK_IO_SPEED_FAST. For example, classes 3, 2, 3 give MEDIUM. With no
        // usable class the speed stays MAX, which becomes DEFAULT.
        for (const DEV_PAD* pad : get_pads_of_bank(entry.first)) {
            if (!pad->is_valid_int_enum(DEV_PAD_INT_IO_SPEED_CLASS)) continue;
            const int speed_class = pad->get_int_data(DEV_PAD_INT_IO_SPEED_CLASS);
            if (speed_class < 1 || speed_class > FTK_IO_SPEED_FAST) continue;
            if (s_speed_of_class[speed_class] < speed) speed = s_speed_of_class[speed_class];
        }
        if (speed == FTK_MAX_IO_SPEED_TYPE) speed = FTK_IO_SPEED_DEFAULT;
        m_banks_by_io_speed[speed].insert(entry.first);
        bank_info->m_io_speed = speed;
    }
    if (!m_debug) return;
    for (int speed = 0; speed < FTK_MAX_IO_SPEED_TYPE; ++speed) {
        ftk_msg_debug("Bank Speed Type: %d - Num Banks %d ", speed, static_cast<int>(m_banks_by_io_speed[speed].size()));
        for (FPP_LOCATION* bank : m_banks_by_io_speed[speed]) ftk_msg_debug("Bank: %s", bank->cname());
    }
}

// Quadrant and edge must be set before the edge position, which reads both.
void FTK_IO_BANK_UTIL::sort_banks_by_io_location() {
    for (auto& entry : m_io_bank_info_map) {
        find_bank_quadrant(entry.second);
        find_bank_edge(entry.second);
        find_bank_edge_pos(entry.second);
    }
}

void FTK_IO_BANK_UTIL::find_bank_quadrant(FTK_IO_BANK_INFO* bank_info) {
    const int bank_id = bank_info->m_bank_id;
    FTK_IE_UNLESS(bank_id >= 0);
    // The bank box comes from the I/O manager's extents for this bank id, not from the FPP
    // location.
    const FPP_BBOX bank_box(m_fio_mgr->get_xmin(bank_id), m_fio_mgr->get_ymin(bank_id), m_fio_mgr->get_xmax(bank_id),
                            m_fio_mgr->get_ymax(bank_id));

    FTK_QUADRANT_TYPE quadrant = FTK_MAX_QUADRANT_TYPE;
    // Full containment in one quadrant decides; containment in two fails FTK_IE.
    for (int q = 0; q < FTK_MAX_QUADRANT_TYPE; ++q) {
        if (!ftk_box_of(m_quadrant_boxes[q]).contains(bank_box)) continue;
        if (quadrant != FTK_MAX_QUADRANT_TYPE) {
            ftk_msg_debug("Error: I/O Bank %s is fully contained in multiple quadrants", bank_info->m_bank_loc->cname());
            FTK_IE("I/O Bank spans multiple quadrants");
        }
        quadrant = static_cast<FTK_QUADRANT_TYPE>(q);
    }

    // Otherwise the quadrant sharing the largest area with the bank wins. A tie keeps the
    // lower-numbered quadrant, since only a strictly larger area replaces it, and unordered boxes
    // are skipped. For example, an overlap of 50 tiles beats one of 30.
    if (quadrant == FTK_MAX_QUADRANT_TYPE) {
        if (m_debug) {
            ftk_msg_debug("Warning: I/O Bank: %s spans multiple quadrants.  Guessing which one to use ",
                          bank_info->m_bank_loc->cname());
        }
        int best_area = -1;
        for (int q = 0; q < FTK_MAX_QUADRANT_TYPE; ++q) {
            const FPP_BBOX quadrant_box = ftk_box_of(m_quadrant_boxes[q]);
            if (!quadrant_box.is_ordered() || !bank_box.is_ordered()) continue;
            const bool overlap =
                fpp_2d_min(quadrant_box.lower_left(), bank_box.upper_right()) == quadrant_box.lower_left() &&
                fpp_2d_min(bank_box.lower_left(), quadrant_box.upper_right()) == bank_box.lower_left();
            if (!overlap) continue;
            const FPP_BBOX common = fpp_bbox_intersect(quadrant_box, bank_box);
            // Area counts tiles inclusively: x 10..19 and y 0..4 give 10 * 5 = 50.
            const int area = common.is_ordered() ? (common.y1() - common.y0() + 1) * (common.x1() - common.x0() + 1) : -1;
            FTK_IE_UNLESS(area >= 0);
            if (area > best_area) {
                best_area = area;
                quadrant = static_cast<FTK_QUADRANT_TYPE>(q);
            }
        }
    }
    FTK_IE_UNLESS_TEXT(quadrant != FTK_MAX_QUADRANT_TYPE, "Couldn't determine quadrant of I/O Bank");
    m_banks_by_quadrant[quadrant].insert(bank_info->m_bank_loc);
    bank_info->m_quadrant = quadrant;
}

// Returns the edge of the first datum in s_pad_edge_data that is set on the pad, or MAX when none
// is.
FTK_EDGE_TYPE FTK_IO_BANK_UTIL::get_edge_type_of_pad(const DEV_PAD* pad) const {
    FTK_IE_UNLESS(pad != 0);
    for (const FTK_PAD_EDGE_DATUM& entry : s_pad_edge_data) {
        if (pad->is_valid_bool_enum(entry.datum) && pad->get_bool_data(entry.datum)) return entry.edge;
    }
    return FTK_MAX_EDGE_TYPE;
}

// Pads that agree keep their edge. Top or bottom mixed with left or right resolves to top or
// bottom; for example, pads on left, top, left end as TOP. Top with bottom, or left with right,
// fails FTK_IE unless the device-hack option is on, in which case the latest pad's edge is taken.
// Every pad must have an edge, and a bank with no pads fails below.
void FTK_IO_BANK_UTIL::find_bank_edge(FTK_IO_BANK_INFO* bank_info) {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_enable_device_hacks = cfg_is_on("fitter_enable_mirtel_device_hacks", false);
    FTK_EDGE_TYPE edge = FTK_MAX_EDGE_TYPE;
    const std::vector<const DEV_PAD*> pads = get_pads_of_bank(bank_info->m_bank_loc);
    for (const DEV_PAD* pad : pads) {
        const FTK_EDGE_TYPE pad_edge_type = get_edge_type_of_pad(pad);
        FTK_IE_UNLESS(pad_edge_type != FTK_MAX_EDGE_TYPE);
        if (edge == FTK_MAX_EDGE_TYPE || pad_edge_type == edge) {
            edge = pad_edge_type;
        } else if ((edge == FTK_TOP_EDGE && ftk_is_side_edge(pad_edge_type)) ||
                   (ftk_is_side_edge(edge) && pad_edge_type == FTK_TOP_EDGE)) {
            edge = FTK_TOP_EDGE;
        } else if ((edge == FTK_BOTTOM_EDGE && ftk_is_side_edge(pad_edge_type)) ||
                   (ftk_is_side_edge(edge) && pad_edge_type == FTK_BOTTOM_EDGE)) {
            edge = FTK_BOTTOM_EDGE;
        } else if (s_enable_device_hacks) {
            edge = pad_edge_type;
        } else {
            ftk_msg_debug("Bank %s has I/Os split across two edges: %s and %s", bank_info->m_bank_loc->cname(),
                          FTK_EDGE_NAMES[edge], FTK_EDGE_NAMES[pad_edge_type]);
            FTK_IE("Found I/O Bank with pads on more than one edge of the chip");
        }
    }
    FTK_IE_UNLESS_TEXT(!pads.empty(), "Couldn't determine edge of IO_BANK");
    m_banks_by_edge[edge].insert(bank_info->m_bank_loc);
    bank_info->m_edge = edge;
}

FTK_BANK_EDGE_POS_TYPE FTK_IO_BANK_UTIL::find_bank_edge_pos(FTK_IO_BANK_INFO* bank_info) {
    // By quadrant, then edge (top, bottom, left, right).
    static const FTK_BANK_EDGE_POS_TYPE EDGE_POS_MAP[FTK_MAX_QUADRANT_TYPE * static_cast<int>(FTK_MAX_EDGE_TYPE)] = {
        FTK_TOP_EDGE_LEFT,         FTK_ILLEGAL_BANK_EDGE_POS, FTK_LEFT_EDGE_TOP,         FTK_ILLEGAL_BANK_EDGE_POS,
        FTK_TOP_EDGE_RIGHT,        FTK_ILLEGAL_BANK_EDGE_POS, FTK_ILLEGAL_BANK_EDGE_POS, FTK_RIGHT_EDGE_TOP,
        FTK_ILLEGAL_BANK_EDGE_POS, FTK_BOTTOM_EDGE_LEFT,      FTK_LEFT_EDGE_BOTTOM,      FTK_ILLEGAL_BANK_EDGE_POS,
        FTK_ILLEGAL_BANK_EDGE_POS, FTK_BOTTOM_EDGE_RIGHT,     FTK_ILLEGAL_BANK_EDGE_POS, FTK_RIGHT_EDGE_BOTTOM,
    };
    const FTK_QUADRANT_TYPE quad = bank_info->m_quadrant;
    const FTK_EDGE_TYPE edge = bank_info->m_edge;
    FTK_IE_UNLESS(quad != FTK_MAX_QUADRANT_TYPE);
    FTK_IE_UNLESS(edge != FTK_MAX_EDGE_TYPE);
    // The index is quadrant times the edge count plus edge. Following the name tables' order,
    // SOUTH_WEST is 2 and LEFT_EDGE is 2, giving entry 10, LEFT_EDGE_BOTTOM. A pair that cannot
    // meet, such as north-west with bottom, hits an ILLEGAL entry and fails the check.
    const FTK_BANK_EDGE_POS_TYPE edge_pos = EDGE_POS_MAP[quad * static_cast<int>(FTK_MAX_EDGE_TYPE) + edge];
    FTK_IE_UNLESS(edge_pos != FTK_ILLEGAL_BANK_EDGE_POS);
    m_banks_by_edge_pos[edge_pos].insert(bank_info->m_bank_loc);
    bank_info->m_edge_pos = edge_pos;
    return edge_pos;
}

// Returns null for an id that no bank carries.
FPP_LOCATION* FTK_IO_BANK_UTIL::get_bank_by_id(int id) const {
    FTK_IE_UNLESS(m_is_initialized);
    const BANK_ID_MAP::const_iterator it = m_io_bank_id_map.find(id);
    return it == m_io_bank_id_map.end() ? nullptr : it->second;
}

// Returns null for an IO_BANK location without a record.
FTK_IO_BANK_INFO* FTK_IO_BANK_UTIL::get_bank_info(FPP_LOCATION* bank_loc) const {
    FTK_IE_UNLESS(m_is_initialized);
    FTK_IE_UNLESS_TEXT(bank_loc != nullptr && bank_loc->type() == IO_BANK, "bank_loc && bank_loc->type() == IO_BANK");
    const BANK_INFO_MAP::const_iterator it = m_io_bank_info_map.find(bank_loc);
    return it == m_io_bank_info_map.end() ? nullptr : it->second;
}

// The flags are cleared first and then hold the union of every given bank's categories. A bank
// without a record fails the check.
void FTK_IO_BANK_UTIL::categorize_banks(const FTK_IO_BANK_LOC_SET& banks, FTK_IO_BANK_FLAGS& flags) const {
    FTK_IE_UNLESS(m_is_initialized);
    flags.clear();
    for (FPP_LOCATION* bank_loc : banks) {
        const BANK_INFO_MAP::const_iterator it = m_io_bank_info_map.find(bank_loc);
        const FTK_IO_BANK_INFO* bank_info = it == m_io_bank_info_map.end() ? nullptr : it->second;
        FTK_IE_UNLESS_TEXT(bank_info != nullptr, "bank_info");
        flags.set_flags(bank_info);
    }
}

const FTK_IO_BANK_LOC_SET& FTK_IO_BANK_UTIL::get_io_banks_in_quadrant(FTK_QUADRANT_TYPE quadrant) const {
    FTK_IE_UNLESS(m_is_initialized);
    // Only the four real quadrants are accepted.
    FTK_IE_UNLESS(quadrant < FTK_MAX_QUADRANT_TYPE);
    return m_banks_by_quadrant[quadrant];
}

FPP_LOCATION* FTK_IO_BANK_UTIL::get_bank_from_loc(FPP_LOCATION* loc) const {
    FTK_IE_UNLESS(m_is_initialized);
    FTK_IE_UNLESS_TEXT(loc != nullptr, "loc");

    FPP_LOCATION* bank_loc = nullptr;
    // A leveling delay chain takes its bank id from the die data of its parent block in the
    // placement hierarchy, and that data must exist.
    if (loc->type() == LEVELING_DELAY_CHAIN) {
        const DEV_GLOBAL_ID gid = FTK_MODULE::get_gid_from_fpp_location(loc);
        const DEV_GLOBAL_ID parent = m_block_hierarchy_info->get_parent(gid);
        int bank_id = -1;
        const bool has_bank_id = m_dev_die_info->get_int_data(parent, DEV_DIE_INFO_INT_IO_BANK_ID, bank_id);
        FTK_IE_UNLESS(has_bank_id);
        bank_loc = get_bank_by_id(bank_id);
    } else {
        // Other locations take the first IO_BANK ancestor reported.
        const std::vector<FPP_LOCATION*> banks = loc->ancestors(IO_BANK);
        if (!banks.empty()) bank_loc = banks.front();
    }
    if (bank_loc != nullptr) return bank_loc;

    // With no bank found directly, the location is tied to a DQS logic block in one of four ways:
    // by being one, by containing one (a DQ group), through the DQS ancestor of its first clock
    // phase select (an address and command group, which must contain one), or by lying under one.
    FPP_LOCATION* dqs_lb = nullptr;
    if (loc->type() == DQS_LOGIC_BLOCK) {
        dqs_lb = loc;
    } else if (loc->type() == DQ_GROUP) {
        const std::vector<FPP_LOCATION*> dqs_lbs = loc->descendants(DQS_LOGIC_BLOCK);
        // A DQ group without a DQS logic block has no bank.
        if (dqs_lbs.empty()) return nullptr;
        dqs_lb = dqs_lbs.front();
    } else if (loc->type() == ADD_CMD_GROUP) {
        const std::vector<FPP_LOCATION*> descendants = loc->descendants(CLK_PHASE_SELECT);
        FTK_IE_UNLESS_TEXT(!descendants.empty(), "descendant");
        const std::vector<FPP_LOCATION*> dqs_lbs = descendants.front()->ancestors(DQS_LOGIC_BLOCK);
        if (!dqs_lbs.empty()) dqs_lb = dqs_lbs.front();
    } else {
        const std::vector<FPP_LOCATION*> dqs_lbs = loc->ancestors(DQS_LOGIC_BLOCK);
        if (!dqs_lbs.empty()) dqs_lb = dqs_lbs.front();
    }
    if (dqs_lb == nullptr) return nullptr;

    std::vector<FPP_LOCATION*> io_clusters;
    // The DQSBUS routing graph is searched from the block for IO_CLUSTER locations, up to
    // FTK_DQSBUS_MAX_RR_DEPTH deep. The first cluster found then resolves its bank through this
    // same method and must have one.
    FTK_MODULE::find_locs_from_fpp_rr_graph(dqs_lb, DQSBUS, IO_CLUSTER, DQSBUS, io_clusters, FTK_DQSBUS_MAX_RR_DEPTH,
                                            true);
    if (io_clusters.empty()) return nullptr;
    FPP_LOCATION* io_cluster_loc = io_clusters.front();
    FTK_IE_UNLESS_TEXT(io_cluster_loc != nullptr && io_cluster_loc->type() == IO_CLUSTER,
                       "io_cluster_loc && io_cluster_loc->type() == IO_CLUSTER");
    bank_loc = get_bank_from_loc(io_cluster_loc);
    FTK_IE_UNLESS_TEXT(bank_loc != nullptr, "bank_loc");
    return bank_loc;
}

void FTK_IO_BANK_UTIL::print() const {
    // dumped is static, so the file is written at most once per process. Later calls, and runs
    // without ftk_fpp_debug, send every record to the debug log instead.
    static bool dumped = false;
    FILE* file = nullptr;
    if (!dumped && cfg_is_on("ftk_fpp_debug", false)) {
        dumped = true;
        file = fio_open_dump_file("ftk_io_bank_details.txt", false);
        ftk_fprintf(file, "Bank\tFPP_ID\tQuad\tEdge\tEdge_pos\tIO_SPEED\tFPP BBOX(x0, y0)\tFPP BBOX(x1, y1)\n");
    }
    for (const auto& entry : m_io_bank_info_map) entry.second->print(file);
    // Only the dump file opened above is closed here.
    if (file != nullptr) std::fclose(file);
}
