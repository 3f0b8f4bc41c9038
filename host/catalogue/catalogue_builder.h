// The one way devices are made: element descriptions, block types with their ports,
// blocks and their hierarchy, routing elements and edges, per-GID die data, clock
// regions, I/O banks and standards, package pins and pads. `finish` checks the whole
// and hands the device over.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "host/dev/dev_device.h"
#include "host/dygr/dygr_clock_region_info.h"
#include "host/dygr/dygr_die_info.h"

#define CATALOGUE_IE_UNLESS(COND)                                                        \
    do {                                                                                 \
        if (!(COND)) MSG_INTERNAL_ERROR::report(#COND, "CATALOGUE", __FILE__, __LINE__); \
    } while (0)

// The block tables' port directions and the element of a port without routing, one
// definition for every source of the catalogue.
namespace catalogue_table {
inline constexpr auto IN = DYGR_BLK_PORT_INFO::TYPE_INPUT;
inline constexpr auto OUT = DYGR_BLK_PORT_INFO::TYPE_OUTPUT;
inline constexpr DEV_ELEMENT_ENUM NOT_ROUTED = DEV_ELEMENT_INVALID;
}  // namespace catalogue_table

struct CATALOGUE_PORT {
    DYGR_BLK_PORT_INFO::TYPE direction;
    int port_type;  // DB_INPUT_PORT_TYPE or DB_OUTPUT_PORT_TYPE
    // Type of the routing elements behind the bits; DEV_ELEMENT_INVALID for a port
    // without routing.
    DEV_ELEMENT_ENUM element;
    // Negative: the bits have no routing elements at the block.
    int base_index;
    int width;
    bool matches_wysiwyg_port;
    const char* identifier;
    // Normal for a port with routing elements, none for one without, unless given.
    std::optional<DEV_ROUTE_TYPE_ENUM> route_type = std::nullopt;
    // The bits' routing elements are not made with the block but by
    // `add_port_route_elements`, after the blocks and routing elements that must keep
    // their GIDs; a finished device has them at every block.
    bool routed_later = false;
};

struct CATALOGUE_PART {
    DEV_FAMILY_ENUM family = DEV_FAMILY_INVALID;
    DEV_PART_ENUM part = DEV_PART_INVALID;
    DEV_DEVICE_ENUM device = 0;
    std::string name;
    int nx = 0;
    int ny = 0;
};

class CATALOGUE_BUILDER {
public:
    explicit CATALOGUE_BUILDER(const CATALOGUE_PART& part);
    ~CATALOGUE_BUILDER();
    CATALOGUE_BUILDER(const CATALOGUE_BUILDER&) = delete;
    CATALOGUE_BUILDER& operator=(const CATALOGUE_BUILDER&) = delete;

    // The description of an element type, created on first use with the element's user
    // name, location prefix and composite flag from the catalogue's element table.
    DEV_ELEMENT_DESC* element(DEV_ELEMENT_ENUM element);

    // A physical implementation of a block type. The routed ports of one
    // implementation must not share routing elements.
    const DYGR_PHYS_IMPL_INFO* add_phys_impl(DEV_ELEMENT_ENUM element, DEV_PHYS_IMPL_ENUM impl,
                                             const DEV_VECTOR<CATALOGUE_PORT>& ports);
    // A block at (x, y, z), the last child of `parent` so far. Each bit of a routed port
    // gets its routing element (length 0) at the block's position.
    DEV_GLOBAL_ID add_block(const DYGR_PHYS_IMPL_INFO* impl, int x, int y, int z,
                            DEV_GLOBAL_ID parent = DEV_ILLEGAL_GLOBAL_ID);
    void disable_block(DEV_GLOBAL_ID block);
    // The hierarchy level of a block type added before (0, a leaf, by default).
    void set_hierarchy_level(DEV_ELEMENT_ENUM element, int level);
    // The routing elements of a block's port declared routed later.
    void add_port_route_elements(DEV_GLOBAL_ID block, DYGR_BLK_PORT_INFO::TYPE direction, int port_type);
    // The routing element of one bit of a block's routed port.
    DEV_GLOBAL_ID port_route_element(DEV_GLOBAL_ID block, DYGR_BLK_PORT_INFO::TYPE direction, int port_type,
                                     int bit) const;

    DEV_GLOBAL_ID add_route_element(DEV_ELEMENT_ENUM element, int x, int y, int z, int index, int length);
    // -1 when there is none.
    DEV_GLOBAL_ID find_route_element(DEV_ELEMENT_ENUM element, int x, int y, int z, int index) const;
    void connect(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to, bool purely_redundant = false);
    // A fan-out of -1 on `from`: a wire leading off the modelled die.
    void connect_open(DEV_GLOBAL_ID from);
    // Every fan-out of `from` becomes one of `to`, which has none yet.
    void move_fanouts(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to);

    DEV_NUMBERED_DATA& gid_data(DEV_GLOBAL_ID gid);
    // The device's own properties.
    DEV_NUMBERED_DATA& basic_data();

    void add_clock_region(DYGR_CLOCK_REGION_INFO::REGION_TYPES type, const std::string& name, int x0, int y0, int x1,
                          int y1, int signal_capacity);

    // Bank ids count from 0 in the order of creation.
    int add_bank(const std::string& name);
    // The device's description of a standard, named by the standard's user text, with its
    // supply voltage and its reference voltage (DEV_VOLTAGE_INVALID for none).
    DEV_IO_STANDARD_DESC* add_io_standard(DEV_IO_STANDARD_ENUM standard, bool differential, DEV_VOLTAGE_ENUM voltage,
                                          DEV_VOLTAGE_ENUM vref_voltage);
    // The standard of pins that name none; it must be described already.
    void set_default_io_standard(DEV_IO_STANDARD_ENUM standard);
    // A package pin named `name`; its index.
    int add_pin(const std::string& name);
    DEV_NUMBERED_DATA& pin_data(int pin);
    // A pad on the IO_PAD block `pad_block`, in `bank`, on `pin`; a pin carries one pad.
    // Its edge flags say which borders of the grid the block lies on.
    DEV_PAD* add_pad(DEV_GLOBAL_ID pad_block, int bank, int pin);

    const DYGR_DIE_INFO* die() const { return m_die; }
    const DEV_PAD_INFO* pads() const { return m_pad_info; }
    // The enabled block of `candidates` nearest `block` on the grid; the first of
    // equals, an invalid GID when none is enabled.
    DEV_GLOBAL_ID nearest_enabled(const DEV_GID_VECTOR& candidates, DEV_GLOBAL_ID block) const;

    // Checks the device and hands it over; the builder is spent afterwards.
    DEV_DEVICE* finish();

private:
    static const CATALOGUE_PART& checked(const CATALOGUE_PART& part);
    void check_open() const;
    bool is_routed_later(const DYGR_PHYS_IMPL_INFO* impl, size_t port) const;
    void number_pads_along_edges();

    CATALOGUE_PART m_part;
    DEV_BASIC_INFO* m_basic_info;
    DYGR_DIE_INFO* m_die;
    DEV_PAD_INFO* m_pad_info;
    DEV_PKG_INFO* m_pkg_info;
    DEV_STRING_VECTOR m_bank_names;
    DEV_VECTOR<int> m_pad_of_pin;
    // Implementation and position in its port list of every port routed later.
    DEV_VECTOR<std::pair<const DYGR_PHYS_IMPL_INFO*, size_t>> m_late_ports;
    bool m_finished = false;
};

// The first physical implementation of a block type the builder has made.
const DYGR_PHYS_IMPL_INFO* catalogue_first_impl(const CATALOGUE_BUILDER& builder, DEV_ELEMENT_ENUM element);
