// Clock regions of a die: boxes of the placement grid, inclusive corners, each with the
// number of clock signals it can take, listed by region type.
#pragma once

#include <string>
#include <utility>

#include "host/dev/dev_types.h"

class DYGR_CLOCK_REGION {
public:
    DYGR_CLOCK_REGION(const std::string& name, std::pair<int, int> lower_left, std::pair<int, int> upper_right,
                      int signal_capacity)
        : m_name(name), m_lower_left(lower_left), m_upper_right(upper_right), m_signal_capacity(signal_capacity) {}

    const std::string& get_name() const { return m_name; }
    std::pair<int, int> get_lower_left_corner() const { return m_lower_left; }
    std::pair<int, int> get_upper_right_corner() const { return m_upper_right; }
    int get_signal_capacity() const { return m_signal_capacity; }
    bool contains(int x, int y) const {
        return x >= m_lower_left.first && x <= m_upper_right.first && y >= m_lower_left.second &&
               y <= m_upper_right.second;
    }

private:
    std::string m_name;
    std::pair<int, int> m_lower_left;
    std::pair<int, int> m_upper_right;
    int m_signal_capacity;
};

using DYGR_CLOCK_REGION_LIST = DEV_VECTOR<DYGR_CLOCK_REGION>;

class DYGR_CLOCK_REGION_INFO {
public:
    MEM_CLASS_NEW_DELETE(DYGR_CLOCK_REGION_INFO)

    enum REGION_TYPES : int {
        REGION_GLOBAL = 0,
        REGION_ROW_CLOCK = 3,
        REGION_QUADRANT = 6,
        REGION_SPINE_CLOCK = 7,
        REGION_PERIPHERY_CLOCK = 8,
        REGION_TYPES_MAX = 9,
    };

    // Empty for a type without regions. The list does not change once the die is built.
    const DYGR_CLOCK_REGION_LIST& get_clock_region_list(REGION_TYPES type) const;

    // For the builder of the die.
    const DYGR_CLOCK_REGION& add_clock_region(REGION_TYPES type, const std::string& name, int x0, int y0, int x1,
                                              int y1, int signal_capacity);

private:
    DYGR_CLOCK_REGION_LIST m_lists[REGION_TYPES_MAX];
};
