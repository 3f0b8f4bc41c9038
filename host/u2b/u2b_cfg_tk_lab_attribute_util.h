// Turns the schematic attributes of a LAB's BCM content into atom-parameter lookups for
// the LAB record's override attributes, and keeps the ones that only a sub-hierarchy
// of the LAB implies.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/mem/mem.h"

class U2B_CONFIG_TK_LAB;

class U2B_CFG_TK_LAB_ATTRIBUTE_UTIL {
public:
    explicit U2B_CFG_TK_LAB_ATTRIBUTE_UTIL(const U2B_CONFIG_TK_LAB* lab) : m_lab(lab) {}

    // "lab/tdc_pulse_width" gives "TDC_PULSE_WIDTH"; an instance below the LAB prefixes
    // its names: "lab|ff/local_delay_chain" gives "FF_LOCAL_DELAY_CHAIN".
    std::string schematic_to_attribute(const std::string& path) const;
    void track_for_possible_sub_hierarchy(const std::string& lookup, const std::string& setting);
    // Writes each tracked attribute to the debug channel ("U2B", level 2), then forgets them.
    void dump_attributes_implied_from_subhierarchy();

private:
    const U2B_CONFIG_TK_LAB* m_lab;
    std::vector<std::pair<std::string, std::string>> m_tracked;
};
