/*
 * Maps between placement blocks, their routing elements and FPP graph objects by global ID. A
 * block's physical implementation lists its ports, and the gid of each port bit's routing element
 * is found in the route grid at the block's x, y, z with index base plus bit. The port lookups,
 * the reverse mapping in re_gid_to_port_index and the MCF clustering walk all derive gids this
 * same way. FPP nodes and locations carry a gid in their 64-bit payload, set by
 * create_rr_node_for_re and set_gid_on_location and read back by the get_gid_from_fpp_* methods.
 */
#include <cstdio>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "host/dev/dloc_translator.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"

namespace {

DEV_GLOBAL_ID ftk_gid_from_payload(int64_t payload) {
    // -1 is the payload for no gid; any other payload keeps only its low 32 bits, so 0x100000005
    // gives gid 5.
    if (payload == -1) return DEV_ILLEGAL_GLOBAL_ID;
    return static_cast<DEV_GLOBAL_ID>(static_cast<uint64_t>(payload) & 0xffffffffu);
}

}  // namespace

// On a missing place block or physical implementation the error is reported and NULL returned,
// with *block left unwritten. block may be null when the caller needs only the implementation.
const DYGR_PHYS_IMPL_INFO* FTK_MODULE::get_blk_phys_impl(DEV_GLOBAL_ID blk_gid, const DYGR_PLACE_BLOCK** block) const {
    const DYGR_PLACE_BLOCK* place_block = m_place_info->get_place_block(blk_gid);
    if (place_block == NULL) {
        FTK_IE("place_block != NULL");
        return NULL;
    }
    const DYGR_PHYS_IMPL_INFO* phys_impl = place_block->get_phys_impl_info();
    if (phys_impl == NULL) {
        FTK_IE("phys_impl != NULL");
        return NULL;
    }
    if (block) *block = place_block;
    return phys_impl;
}

DEV_GLOBAL_ID FTK_MODULE::get_blk_port_bit_re_gid(const DYGR_PLACE_BLOCK* block, const DYGR_BLK_PORT_INFO& port,
                                                  int bit) const {
    // Bits count up from the port's element base index: base 4 and bit 2 name routing element
    // index 6 at the block's x, y, z.
    return m_route_info->get_global_id(port.get_element_enum(), block->get_x(), block->get_y(), block->get_z(),
                                       port.get_element_base_index() + bit);
}

DEV_GLOBAL_ID FTK_MODULE::get_gid_from_fpp_rr_node(FPP_RR_NODE* fpp_rr_node) {
    FTK_IE_UNLESS_TEXT(fpp_rr_node != NULL, "fpp_rr_node");
    // The payload read here is the routing element gid stored by create_rr_node_for_re.
    return ftk_gid_from_payload(fpp_rr_node->payload());
}

DEV_GLOBAL_ID FTK_MODULE::get_gid_from_fpp_location(FPP_LOCATION* fpp_location) {
    FTK_IE_UNLESS_TEXT(fpp_location != NULL, "fpp_location");
    return ftk_gid_from_payload(fpp_location->payload());
}

void FTK_MODULE::set_gid_on_location(FPP_LOCATION* location, DEV_GLOBAL_ID gid) {
    FTK_IE_UNLESS_TEXT(location != NULL, "location");
    FTK_IE_UNLESS(gid != DEV_ILLEGAL_GLOBAL_ID);
    const DYGR_PLACE_BLOCK* block = m_place_info->get_place_block(gid);
    FTK_IE_UNLESS_TEXT(block != NULL, "block");
    // gid must name a place block. The location gets the gid as payload and the block's x, y, z as
    // coordinates, so get_gid_from_fpp_location and lookups by payload can find it again.
    location->set_payload(static_cast<int64_t>(gid));
    location->set_coordinates(block->get_x(), block->get_y(), block->get_z());
}

void FTK_MODULE::create_fpp_name_for_location(DEV_ELEMENT_ENUM element, DEV_GLOBAL_ID gid, std::string& name) const {
    // A translator name wins when one is available. Otherwise the name is the element's debug
    // string, an underscore and the gid, so gid 42 ends in "_42"; the 256-byte buffer truncates
    // longer names.
    if (m_loc_translator && m_loc_translator->get_location_name(element, gid, name, 0, 0)) return;
    char buffer[256];
    snprintf(buffer, sizeof buffer, "%s_%d", dstr_get_debug_string(element).c_str(), static_cast<int>(gid));
    name = buffer;
}

FPP_RR_NODE* FTK_MODULE::create_rr_node_for_re(DEV_GLOBAL_ID re_gid) {
    // Keeps at most one node per routing element: a node already carrying the gid as payload is
    // returned. A new node gets the gid as payload, which later lookups by payload rely on, and
    // the die's name for the element.
    FPP_RR_NODE* node = m_fpp_device->rr_node_by_payload(static_cast<int64_t>(re_gid));
    if (node) return node;
    node = FPP_RR_NODE::create(m_fpp_device);
    node->set_payload(static_cast<int64_t>(re_gid));
    node->set_name(m_die_info->get_name(re_gid));
    return node;
}

bool FTK_MODULE::is_blk_port_re_dev_type(DEV_GLOBAL_ID blk_gid, DEV_ELEMENT_ENUM re_dev_type,
                                         DYGR_BLK_PORT_INFO::TYPE direction) const {
    const DEV_GLOBAL_ID dst_blk_gid = blk_gid;
    FTK_IE_UNLESS(dst_blk_gid != DEV_ILLEGAL_GLOBAL_ID);
    FTK_IE_UNLESS(re_dev_type != DEV_ELEMENT_INVALID);
    const DYGR_PHYS_IMPL_INFO* phys_impl = get_blk_phys_impl(blk_gid, nullptr);
    for (const DYGR_BLK_PORT_INFO& blk_port_info : phys_impl->get_port_list()) {
        // Only the first port with the asked direction and element type is checked, and its bit 0
        // must route normally before true is returned.
        if (blk_port_info.get_type() != direction || blk_port_info.get_element_enum() != re_dev_type) continue;
        FTK_IE_UNLESS(blk_port_info.get_route_type(0) == DEV_ROUTE_TYPE_NORMAL);
        return true;
    }
    return false;
}

bool FTK_MODULE::is_blk_output_re_dev_type(DEV_GLOBAL_ID blk_gid, DEV_ELEMENT_ENUM re_dev_type) const {
    return is_blk_port_re_dev_type(blk_gid, re_dev_type, DYGR_BLK_PORT_INFO::TYPE_OUTPUT);
}

bool FTK_MODULE::is_blk_input_re_dev_type(DEV_GLOBAL_ID blk_gid, DEV_ELEMENT_ENUM re_dev_type) const {
    return is_blk_port_re_dev_type(blk_gid, re_dev_type, DYGR_BLK_PORT_INFO::TYPE_INPUT);
}

DEV_ELEMENT_ENUM FTK_MODULE::get_blk_input_re_dev_type(DEV_GLOBAL_ID blk_gid, DB_INPUT_PORT_TYPE port_type) const {
    const DEV_GLOBAL_ID dst_blk_gid = blk_gid;
    const DB_INPUT_PORT_TYPE dst_port_type = port_type;
    FTK_IE_UNLESS(dst_blk_gid != DEV_ILLEGAL_GLOBAL_ID);
    FTK_IE_UNLESS(dst_port_type != DB_MAX_INPUT_PORT_TYPE);
    const DYGR_PHYS_IMPL_INFO* phys_impl = get_blk_phys_impl(blk_gid, nullptr);
    for (const DYGR_BLK_PORT_INFO& blk_port_info : phys_impl->get_port_list()) {
        // The first input port whose port-type index matches decides the result;
        // DEV_ELEMENT_INVALID means the block has no such input.
        if (blk_port_info.get_type() != DYGR_BLK_PORT_INFO::TYPE_INPUT) continue;
        if (blk_port_info.get_port_type_index() != port_type) continue;
        const DEV_ELEMENT_ENUM port_dev_type = blk_port_info.get_element_enum();
        FTK_IE_UNLESS(port_dev_type != DEV_ELEMENT_INVALID);
        FTK_IE_UNLESS(blk_port_info.get_route_type(0) == DEV_ROUTE_TYPE_NORMAL);
        return port_dev_type;
    }
    return DEV_ELEMENT_INVALID;
}

void FTK_MODULE::get_blk_input_re_gids(DEV_GLOBAL_ID blk_gid, DB_INPUT_PORT_TYPE port_type,
                                       std::vector<unsigned>* input_re_gids) const {
    const DEV_GLOBAL_ID dst_blk_gid = blk_gid;
    const DB_INPUT_PORT_TYPE dst_port_type = port_type;
    FTK_IE_UNLESS(dst_blk_gid != DEV_ILLEGAL_GLOBAL_ID);
    FTK_IE_UNLESS(dst_port_type != DB_MAX_INPUT_PORT_TYPE);
    FTK_IE_UNLESS(input_re_gids != NULL);
    const DYGR_PLACE_BLOCK* block = nullptr;
    const DYGR_PHYS_IMPL_INFO* phys_impl = get_blk_phys_impl(blk_gid, &block);
    for (const DYGR_BLK_PORT_INFO& blk_port_info : phys_impl->get_port_list()) {
        if (blk_port_info.get_type() != DYGR_BLK_PORT_INFO::TYPE_INPUT) continue;
        if (blk_port_info.get_port_type_index() != port_type) continue;
        const DEV_ELEMENT_ENUM port_dev_type = blk_port_info.get_element_enum();
        FTK_IE_UNLESS(port_dev_type != DEV_ELEMENT_INVALID);
        FTK_IE_UNLESS(blk_port_info.get_route_type(0) == DEV_ROUTE_TYPE_NORMAL);
        const int port_index = blk_port_info.get_element_base_index();
        FTK_IE_UNLESS(port_index >= 0);
        const int bus_width = blk_port_info.get_bus_width();
        FTK_IE_UNLESS(bus_width > 0);
        // The vector must still be empty when a matching port is reached, so the caller passes an
        // empty vector and only one input port may match port_type; a second match fails this
        // check. Entry k is the gid of bit k, so a 4-bit port yields 4 gids.
        FTK_IE_UNLESS(input_re_gids->empty());
        for (int bit = 0; bit < bus_width; ++bit)
            input_re_gids->push_back(get_blk_port_bit_re_gid(block, blk_port_info, bit));
    }
}

void FTK_MODULE::get_blk_output_re_gids(DEV_GLOBAL_ID blk_gid, DB_OUTPUT_PORT_TYPE port_type,
                                        std::vector<unsigned>* output_re_gids) const {
    const DEV_GLOBAL_ID src_blk_gid = blk_gid;
    const DB_OUTPUT_PORT_TYPE src_port_type = port_type;
    FTK_IE_UNLESS(src_blk_gid != DEV_ILLEGAL_GLOBAL_ID);
    FTK_IE_UNLESS(src_port_type != DB_MAX_OUTPUT_PORT_TYPE);
    FTK_IE_UNLESS(output_re_gids != NULL);
    const DYGR_PLACE_BLOCK* block = nullptr;
    const DYGR_PHYS_IMPL_INFO* phys_impl = get_blk_phys_impl(blk_gid, &block);
    for (const DYGR_BLK_PORT_INFO& blk_port_info : phys_impl->get_port_list()) {
        if (blk_port_info.get_type() != DYGR_BLK_PORT_INFO::TYPE_OUTPUT) continue;
        if (blk_port_info.get_port_type_index() != port_type) continue;
        const DEV_ROUTE_TYPE_ENUM route_type = blk_port_info.get_route_type(0);
        // Outputs with no routing are skipped, so a block whose matching port is unrouted leaves
        // the vector empty, which create_clustered_locations_from_mcf treats as nothing to walk
        // from.
        if (route_type == DEV_ROUTE_TYPE_NONE) continue;
        FTK_IE_UNLESS(route_type == DEV_ROUTE_TYPE_NORMAL);
        const DEV_ELEMENT_ENUM port_dev_type = blk_port_info.get_element_enum();
        FTK_IE_UNLESS(port_dev_type != DEV_ELEMENT_INVALID);
        const int port_index = blk_port_info.get_element_base_index();
        FTK_IE_UNLESS(port_index >= 0);
        const int bus_width = blk_port_info.get_bus_width();
        FTK_IE_UNLESS(bus_width > 0);
        FTK_IE_UNLESS(output_re_gids->empty());
        for (int bit = 0; bit < bus_width; ++bit)
            output_re_gids->push_back(get_blk_port_bit_re_gid(block, blk_port_info, bit));
    }
}

DEV_GLOBAL_ID FTK_MODULE::get_oport_re_gid_from_block_gid(DEV_GLOBAL_ID blk_gid, DB_OUTPUT_PORT_TYPE port_type) const {
    FTK_IE_UNLESS_TEXT(blk_gid != DEV_ILLEGAL_GLOBAL_ID, "Expect a valid block GID argument.");
    const DYGR_PLACE_BLOCK* block = nullptr;
    const DYGR_PHYS_IMPL_INFO* phys_impl = get_blk_phys_impl(blk_gid, &block);
    DEV_GLOBAL_ID re_gid = DEV_ILLEGAL_GLOBAL_ID;
    for (const DYGR_BLK_PORT_INFO& blk_port_info : phys_impl->get_port_list()) {
        if (blk_port_info.get_type() != DYGR_BLK_PORT_INFO::TYPE_OUTPUT) continue;
        if (blk_port_info.get_port_type_index() != port_type) continue;
        if (blk_port_info.get_element_enum() == DEV_ELEMENT_INVALID) continue;
        // Only bit 0 is taken, and route type is not checked here. The first match is returned;
        // each further match is reported with both gids, and ports with DEV_ELEMENT_INVALID are
        // never counted.
        const DEV_GLOBAL_ID bit0_re_gid = get_blk_port_bit_re_gid(block, blk_port_info, 0);
        if (re_gid == DEV_ILLEGAL_GLOBAL_ID) {
            re_gid = bit0_re_gid;
            continue;
        }
        char condition[512];
        snprintf(condition, sizeof condition,
                 "MCF - More than one matching RE block for the GID=%u at X%dY%dZ%d, oport=%s (Found RE #1=%u, RE #2=%u",
                 blk_gid, block->get_x(), block->get_y(), block->get_z(), blk_port_info.get_identifier().c_str(), re_gid,
                 bit0_re_gid);
        FTK_IE(condition);
    }
    return re_gid;
}

bool FTK_MODULE::re_gid_to_port_index(DEV_GLOBAL_ID blk_gid, DEV_GLOBAL_ID port_re_gid,
                                      DYGR_BLK_PORT_INFO::TYPE direction, int* port_type,
                                      unsigned short* port_index) const {
    FTK_IE_UNLESS(blk_gid != DEV_ILLEGAL_GLOBAL_ID && port_re_gid != DEV_ILLEGAL_GLOBAL_ID && port_type != NULL &&
                  port_index != NULL);
    const DYGR_PLACE_BLOCK* block = nullptr;
    const DYGR_PHYS_IMPL_INFO* phys_impl = get_blk_phys_impl(blk_gid, &block);
    bool found = false;
    // Every bit of every normally routed port in the asked direction is compared, giving the port
    // type index and the bit within that port. A duplicate is reported and the later match
    // overwrites the outputs; with no match the outputs are left as passed in.
    for (const DYGR_BLK_PORT_INFO& blk_port_info : phys_impl->get_port_list()) {
        if (blk_port_info.get_type() != direction) continue;
        if (blk_port_info.get_element_enum() == DEV_ELEMENT_INVALID) continue;
        if (blk_port_info.get_route_type(0) != DEV_ROUTE_TYPE_NORMAL) continue;
        const int blk_port_bus_width = blk_port_info.get_bus_width();
        FTK_IE_UNLESS(blk_port_bus_width > 0);
        for (int bit = 0; bit < blk_port_bus_width; ++bit) {
            if (get_blk_port_bit_re_gid(block, blk_port_info, bit) != port_re_gid) continue;
            if (found) FTK_IE("FTK_MODULE::re_gid_to_port_index() found multiple ports with the same GID");
            found = true;
            *port_type = blk_port_info.get_port_type_index();
            *port_index = static_cast<unsigned short>(bit);
        }
    }
    return found;
}

std::pair<DB_OUTPUT_PORT_TYPE, unsigned short> FTK_MODULE::output_re_gid_to_output_port_index_pair(
    DEV_GLOBAL_ID blk_gid, DEV_GLOBAL_ID re_gid) const {
    // These defaults stay when no port matches because the found flag is dropped: type
    // DB_MAX_OUTPUT_PORT_TYPE with index 0 tells the caller the gid is not an output of the block.
    int port_type = DB_MAX_OUTPUT_PORT_TYPE;
    unsigned short port_index = 0;
    re_gid_to_port_index(blk_gid, re_gid, DYGR_BLK_PORT_INFO::TYPE_OUTPUT, &port_type, &port_index);
    return std::make_pair(static_cast<DB_OUTPUT_PORT_TYPE>(port_type), port_index);
}

std::pair<DB_INPUT_PORT_TYPE, unsigned short> FTK_MODULE::input_re_gid_to_input_port_index_pair(
    DEV_GLOBAL_ID blk_gid, DEV_GLOBAL_ID re_gid) const {
    // Same convention for inputs, with DB_MAX_INPUT_PORT_TYPE marking no match.
    int port_type = DB_MAX_INPUT_PORT_TYPE;
    unsigned short port_index = 0;
    re_gid_to_port_index(blk_gid, re_gid, DYGR_BLK_PORT_INFO::TYPE_INPUT, &port_type, &port_index);
    return std::make_pair(static_cast<DB_INPUT_PORT_TYPE>(port_type), port_index);
}

DEV_GLOBAL_ID FTK_MODULE::get_block_gid_from_re_gid(DEV_GLOBAL_ID re_gid, DEV_ELEMENT_ENUM block_type) const {
    FTK_IE_UNLESS_TEXT(re_gid != DEV_ILLEGAL_GLOBAL_ID, "Expect a valid RE GID argument.");
    const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(re_gid);
    FTK_IE_UNLESS_TEXT(re != NULL, "DYGR_route_element missing from DYGR_route_info given an RE gid.");
    // A routing element belongs to the block of block_type at the same x, y, z, the inverse of the
    // lookup in get_blk_port_bit_re_gid.
    const DEV_GLOBAL_ID blk_gid = m_place_info->get_global_id(block_type, re->get_x(), re->get_y(), re->get_z());
    FTK_IE_UNLESS_TEXT(blk_gid != DEV_ILLEGAL_GLOBAL_ID, "Expect a valid block associated an RE.");
    return blk_gid;
}

int FTK_MODULE::get_index_relative_to_blocks_of_same_type(DEV_GLOBAL_ID gid) const {
    const DYGR_PLACE_BLOCK* place_block = m_place_info->get_place_block(gid);
    FTK_IE_UNLESS(place_block != NULL);
    const DYGR_PHYS_IMPL_INFO* impl = place_block->get_phys_impl_info();
    const int impl_id = impl ? impl->get_id() : -1;
    // Starts at -1 so the first counted sibling is index 0. Siblings count when they share gid's
    // element type and physical implementation id, with -1 standing for none, up to and including
    // gid: for siblings A (type T), B (type U), C (type T), C gets 1.
    int relative_idx = -1;
    const DEV_GLOBAL_ID parent = m_block_hierarchy_info->get_parent(gid);
    if (parent != DEV_ILLEGAL_GLOBAL_ID) {
        for (DEV_GLOBAL_ID child = m_block_hierarchy_info->get_first_child(parent); child != DEV_ILLEGAL_GLOBAL_ID;
             child = m_block_hierarchy_info->get_next_sibling(child)) {
            const DYGR_PLACE_BLOCK* sibling = m_place_info->get_place_block(child);
            const DYGR_PHYS_IMPL_INFO* sibling_impl = sibling ? sibling->get_phys_impl_info() : nullptr;
            if (sibling && sibling->get_element_enum() == place_block->get_element_enum() &&
                (sibling_impl ? sibling_impl->get_id() : -1) == impl_id)
                ++relative_idx;
            if (child == gid) break;
        }
    }
    // A block without a parent keeps -1 and fails this check.
    FTK_IE_UNLESS(relative_idx != -1);
    return relative_idx;
}
