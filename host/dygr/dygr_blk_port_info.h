// One port of a block's physical implementation: its direction, the netlist port type
// it carries and the routing elements behind its bits.
#pragma once

#include <string>

#include "host/dev/dev_enums.h"
#include "host/dev/dev_types.h"

class DYGR_BLK_PORT_INFO {
public:
    enum TYPE : int { TYPE_INVALID = 0, TYPE_OUTPUT = 1, TYPE_INPUT = 2 };

    // `element` is the type of the routing elements behind the bits (DEV_ELEMENT_INVALID
    // for a port without routing); bit i is the element of index `base_index` + i at
    // the block's position.
    DYGR_BLK_PORT_INFO(TYPE type, int port_type_index, DEV_ELEMENT_ENUM element, int base_index, int bus_width,
                       DEV_ROUTE_TYPE_ENUM route_type, const std::string& identifier, bool matches_wysiwyg_port)
        : m_type(type),
          m_port_type_index(port_type_index),
          m_element(element),
          m_base_index(base_index),
          m_bus_width(bus_width),
          m_route_type(route_type),
          m_identifier(identifier),
          m_matches_wysiwyg_port(matches_wysiwyg_port) {}

    TYPE get_type() const { return m_type; }
    // A DB_OUTPUT_PORT_TYPE for an output, a DB_INPUT_PORT_TYPE for an input.
    int get_port_type_index() const { return m_port_type_index; }
    DEV_ELEMENT_ENUM get_element_enum() const { return m_element; }
    int get_element_base_index() const { return m_base_index; }
    int get_bus_width() const { return m_bus_width; }
    // The port's route type, unless the bit was given its own.
    DEV_ROUTE_TYPE_ENUM get_route_type(int bit) const {
        return bit >= 0 && bit < static_cast<int>(m_bit_route_types.size()) ? m_bit_route_types[bit] : m_route_type;
    }
    // For the builder of the die: a bus whose bits are not all routed alike.
    void set_route_type(int bit, DEV_ROUTE_TYPE_ENUM route_type) {
        if (bit < 0 || bit >= m_bus_width) return;
        if (m_bit_route_types.empty()) m_bit_route_types.assign(static_cast<size_t>(m_bus_width), m_route_type);
        m_bit_route_types[static_cast<size_t>(bit)] = route_type;
    }
    const std::string& get_identifier() const { return m_identifier; }
    // False for a port that no netlist atom port stands for.
    bool matches_wysiwyg_port() const { return m_matches_wysiwyg_port; }

private:
    TYPE m_type;
    int m_port_type_index;
    DEV_ELEMENT_ENUM m_element;
    int m_base_index;
    int m_bus_width;
    DEV_ROUTE_TYPE_ENUM m_route_type;
    DEV_VECTOR<DEV_ROUTE_TYPE_ENUM> m_bit_route_types;
    std::string m_identifier;
    bool m_matches_wysiwyg_port;
};

using DYGR_BLK_PORT_INFO_VECTOR = DEV_VECTOR<DYGR_BLK_PORT_INFO>;
