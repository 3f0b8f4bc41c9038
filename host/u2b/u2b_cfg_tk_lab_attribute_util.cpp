/*
 * Turns schematic paths into upper-case lookup names. It also collects lookup and setting pairs
 * that are later written to the debug channel, once each.
 */
#include "host/u2b/u2b_cfg_tk_lab_attribute_util.h"

#include <cctype>

#include "host/msg/msg.h"
#include "host/u2b/u2b_config_tk_lab.h"

std::string U2B_CFG_TK_LAB_ATTRIBUTE_UTIL::schematic_to_attribute(const std::string& path) const {
    // The last slash splits the instance from the attribute; a path with no slash is all
    // attribute.
    const size_t slash = path.rfind('/');
    const std::string instance = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string attribute = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string lookup;
    // The LAB itself, the first instance of the path, adds nothing.
    const size_t below_lab = instance.find('|');
    if (below_lab != std::string::npos) {
        // "lab|ff|sub/x" has "ff|sub" below the LAB, which becomes "ff_sub_" and then "FF_SUB_X";
        // "lab/x" has no '|' and gives "X".
        for (char c : instance.substr(below_lab + 1)) lookup += c == '|' ? '_' : c;
        lookup += '_';
    }
    lookup += attribute;
    // The cast to unsigned char keeps toupper defined for bytes above 127.
    for (char& c : lookup) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return lookup;
}

void U2B_CFG_TK_LAB_ATTRIBUTE_UTIL::track_for_possible_sub_hierarchy(const std::string& lookup,
                                                                   const std::string& setting) {
    m_tracked.emplace_back(lookup, setting);
}

void U2B_CFG_TK_LAB_ATTRIBUTE_UTIL::dump_attributes_implied_from_subhierarchy() {
    // The name is empty when there is no LAB record.
    const char* lab_name = m_lab != nullptr ? m_lab->get_lab_name().c_str() : "";
    for (const auto& tracked : m_tracked) {
        msg_local_debug("U2B", MSG_D_LEVEL_2, "LAB %s: %s = %s is implied by a sub-hierarchy", lab_name,
                        tracked.first.c_str(), tracked.second.c_str());
    }
    // Clearing makes each tracked attribute appear in a single dump only.
    m_tracked.clear();
}
