// The I/O banks of the periphery device by quadrant of the die, chip edge, position on
// that edge and I/O speed, for the modules that place memory interfaces. The periphery
// placement utility owns the one object and initialises it from every new device.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "fitter/h/fpp_symbols_export.h"
#include "host/fpp/fpp_order.h"
#include "host/mem/mem.h"

class DEV_DEVICE;
class DEV_DIE_INFO;
class DEV_PAD;
class DEV_PAD_INFO;
class DYGR_DIE_INFO;
class DYGR_PLACE_BLOCK_HIERARCHY_INFO;
class DYGR_PLACE_INFO;
class FIOMGR_IO_MANAGER;
class FPP_DEVICE;
class FPP_LOCATION;

// The last value of each category means "not determined".
enum FTK_QUADRANT_TYPE : int {
    FTK_NORTH_WEST = 0,
    FTK_NORTH_EAST = 1,
    FTK_SOUTH_WEST = 2,
    FTK_SOUTH_EAST = 3,
    FTK_MAX_QUADRANT_TYPE = 4,
};

enum FTK_EDGE_TYPE : int {
    FTK_TOP_EDGE = 0,
    FTK_BOTTOM_EDGE = 1,
    FTK_LEFT_EDGE = 2,
    FTK_RIGHT_EDGE = 3,
    FTK_MAX_EDGE_TYPE = 4,
};

enum FTK_BANK_EDGE_POS_TYPE : int {
    FTK_TOP_EDGE_LEFT = 0,
    FTK_TOP_EDGE_RIGHT = 1,
    FTK_BOTTOM_EDGE_LEFT = 2,
    FTK_BOTTOM_EDGE_RIGHT = 3,
    FTK_LEFT_EDGE_TOP = 4,
    FTK_LEFT_EDGE_BOTTOM = 5,
    FTK_RIGHT_EDGE_TOP = 6,
    FTK_RIGHT_EDGE_BOTTOM = 7,
    FTK_MAX_BANK_EDGE_POSITION_TYPE = 8,
    FTK_ILLEGAL_BANK_EDGE_POS = 8,
};

enum FTK_IO_SPEED_TYPE : int {
    FTK_IO_SPEED_DEFAULT = 0,
    FTK_IO_SPEED_SLOW = 1,
    FTK_IO_SPEED_MEDIUM = 2,
    FTK_IO_SPEED_FAST = 3,
    FTK_MAX_IO_SPEED_TYPE = 4,
};

// Texts of the values, the last one included, for debug output.
extern const char* const FTK_QUADRANT_NAMES[FTK_MAX_QUADRANT_TYPE + 1];
extern const char* const FTK_EDGE_NAMES[FTK_MAX_EDGE_TYPE + 1];
extern const char* const FTK_EDGE_POS_NAMES[FTK_MAX_BANK_EDGE_POSITION_TYPE + 1];
extern const char* const FTK_IO_SPEED_NAMES[FTK_MAX_IO_SPEED_TYPE + 1];

struct FTK_IO_BANK_INFO {
    MEM_CLASS_NEW_DELETE(FTK_IO_BANK_INFO)

    FTK_IO_BANK_INFO(FPP_LOCATION* bank_loc, int bank_id);

    // One line into the file; the debug line when there is no file.
    void print(FILE* file) const;

    // Index of the bank's name among the device's bank names.
    int m_bank_id;
    FPP_LOCATION* m_bank_loc;
    FTK_QUADRANT_TYPE m_quadrant;
    FTK_EDGE_TYPE m_edge;
    FTK_BANK_EDGE_POS_TYPE m_edge_pos;
    FTK_IO_SPEED_TYPE m_io_speed;
};

// Bit v of a mask: some bank of the set has the value v in that category.
struct FTK_IO_BANK_FLAGS {
    uint32_t m_quadrants = 0;
    uint32_t m_edges = 0;
    uint32_t m_edge_positions = 0;
    uint32_t m_io_speeds = 0;

    void clear();
    void set_flags(const FTK_IO_BANK_INFO* bank_info);
};

using FTK_IO_BANK_LOC_SET =
    std::set<FPP_LOCATION*, FPP_LESS_PTR_BY_ID<FPP_LOCATION>, MEM_STL_ALLOCATOR<FPP_LOCATION*> >;

class FTK_IO_BANK_UTIL {
public:
    MEM_CLASS_NEW_DELETE(FTK_IO_BANK_UTIL)

    FTK_IO_BANK_UTIL();
    ~FTK_IO_BANK_UTIL();
    FTK_IO_BANK_UTIL(const FTK_IO_BANK_UTIL&) = delete;
    FTK_IO_BANK_UTIL& operator=(const FTK_IO_BANK_UTIL&) = delete;

    void initalize(FPP_DEVICE* fpp_device);
    // Forgets the device's banks; the quadrant boxes stay.
    void cleanup();
    bool is_initialized() const { return m_is_initialized; }

    // Null for an id without a bank.
    FPP_LOCATION* get_bank_by_id(int id) const;
    // Null for a bank location without a record.
    FTK_IO_BANK_INFO* get_bank_info(FPP_LOCATION* bank_loc) const;
    void categorize_banks(const FTK_IO_BANK_LOC_SET& banks, FTK_IO_BANK_FLAGS& flags) const;
    const FTK_IO_BANK_LOC_SET& get_io_banks_in_quadrant(FTK_QUADRANT_TYPE quadrant) const;
    // The IO_BANK location any device location belongs to; null when none is found.
    FPP_LOCATION* get_bank_from_loc(FPP_LOCATION* loc) const;
    void print() const;
    FTK_EDGE_TYPE get_edge_type_of_pad(const DEV_PAD* pad) const;

private:
    using BANK_INFO_MAP = std::map<FPP_LOCATION*, FTK_IO_BANK_INFO*, FPP_LESS_PTR_BY_ID<FPP_LOCATION>,
                                   MEM_STL_ALLOCATOR<std::pair<FPP_LOCATION* const, FTK_IO_BANK_INFO*> > >;
    using BANK_ID_MAP =
        std::map<int, FPP_LOCATION*, std::less<int>, MEM_STL_ALLOCATOR<std::pair<const int, FPP_LOCATION*> > >;
    using LOCATION_VECTOR = std::vector<FPP_LOCATION*>;

    void read_device_data();
    void allocate_bank_info_data(const LOCATION_VECTOR& io_bank_locations);
    void sort_banks_by_io_speed();
    void sort_banks_by_io_location();
    void find_bank_quadrant(FTK_IO_BANK_INFO* bank_info);
    void find_bank_edge(FTK_IO_BANK_INFO* bank_info);
    FTK_BANK_EDGE_POS_TYPE find_bank_edge_pos(FTK_IO_BANK_INFO* bank_info);
    // The pads below a bank location, each checked.
    std::vector<const DEV_PAD*> get_pads_of_bank(FPP_LOCATION* bank_loc) const;

    bool m_debug;
    bool m_is_initialized;
    FTK_IO_BANK_LOC_SET m_io_banks;
    BANK_ID_MAP m_io_bank_id_map;
    // Lower-left x, lower-left y, upper-right x, upper-right y.
    int m_quadrant_boxes[FTK_MAX_QUADRANT_TYPE][4];
    FTK_IO_BANK_LOC_SET m_banks_by_io_speed[FTK_MAX_IO_SPEED_TYPE];
    FTK_IO_BANK_LOC_SET m_banks_by_quadrant[FTK_MAX_QUADRANT_TYPE];
    FTK_IO_BANK_LOC_SET m_banks_by_edge[FTK_MAX_EDGE_TYPE];
    FTK_IO_BANK_LOC_SET m_banks_by_edge_pos[FTK_MAX_BANK_EDGE_POSITION_TYPE];
    BANK_INFO_MAP m_io_bank_info_map;

    DEV_DEVICE* m_dev_device;
    DEV_DIE_INFO* m_dev_die_info;
    DYGR_DIE_INFO* m_die_info;
    DYGR_PLACE_INFO* m_place_info;
    DEV_PAD_INFO* m_pad_info;
    FIOMGR_IO_MANAGER* m_fio_mgr;
    DYGR_PLACE_BLOCK_HIERARCHY_INFO* m_block_hierarchy_info;

    FPP_SYMBOL TYPE;
    FPP_SYMBOL IO_CLUSTER;
    FPP_SYMBOL IO_BANK;
    FPP_SYMBOL IO_PAD;
    FPP_SYMBOL LEVELING_DELAY_CHAIN;
    FPP_SYMBOL CLK_PHASE_SELECT;
    FPP_SYMBOL DQS_LOGIC_BLOCK;
    FPP_SYMBOL DQ_GROUP;
    FPP_SYMBOL ADD_CMD_GROUP;
    FPP_SYMBOL DQSBUS;
};
