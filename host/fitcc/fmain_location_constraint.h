// Location constraints of atoms. An atom's constraint keeps, per source, a locked
// part (a position, possibly with its element, or a box) and a floating part (the
// region it belongs to). A query names a source: it sees the parts of the sources
// whose bits it shares, or with FMAIN_CONSTRAINT_SOURCE_IN_FORCE the part set last.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/dev/dev_enums.h"
#include "host/fitcc/fitcc_enums.h"
#include "host/mem/mem.h"

// Two 32-bit words, the first the low one.
class FMAIN_CONSTRAINT_SOURCE {
public:
    constexpr FMAIN_CONSTRAINT_SOURCE() = default;
    constexpr FMAIN_CONSTRAINT_SOURCE(uint32_t first_word, uint32_t second_word)
        : m_value(static_cast<uint64_t>(second_word) << 32 | first_word) {}

    constexpr uint64_t get_value() const { return m_value; }
    constexpr bool is_in_force_selector() const { return (m_value & FMAIN_CONSTRAINT_SOURCE_IN_FORCE) != 0; }
    // True when a part set with `source` answers a query with this value.
    constexpr bool selects(const FMAIN_CONSTRAINT_SOURCE& source) const {
        return is_in_force_selector() || (m_value & source.m_value) != 0;
    }
    constexpr bool operator==(const FMAIN_CONSTRAINT_SOURCE& other) const { return m_value == other.m_value; }

    // "User location assignment", "Region membership", "Fitter placement", joined by
    // " + "; "Location constraint in force" for the selector; "No source" for 0.
    std::string get_descriptive_source_string() const;

private:
    uint64_t m_value = 0;
};

constexpr FMAIN_CONSTRAINT_SOURCE FMAIN_USER_ASSIGNMENT_SOURCE(FMAIN_CONSTRAINT_SOURCE_USER_ASSIGNMENT, 0);
// The user's location assignments, as the assignment checks see them.
constexpr FMAIN_CONSTRAINT_SOURCE CONSTRAINT_SOURCE_ASSIGNMENT_CHECKING = FMAIN_USER_ASSIGNMENT_SOURCE;
constexpr FMAIN_CONSTRAINT_SOURCE FMAIN_REGION_SOURCE(FMAIN_CONSTRAINT_SOURCE_REGION, 0);
constexpr FMAIN_CONSTRAINT_SOURCE FMAIN_IN_FORCE_SOURCE(FMAIN_CONSTRAINT_SOURCE_IN_FORCE, 0);
constexpr FMAIN_CONSTRAINT_SOURCE FMAIN_FITTER_PLACEMENT_SOURCE(0, FMAIN_CONSTRAINT_SOURCE_HIGH_FITTER_PLACEMENT);

// A position (x, y, sub-location, with or without the element type), or a box of
// core coordinates. -1 marks what is not given.
class FMAIN_LOCKED_CONSTRAINT {
public:
    FMAIN_LOCKED_CONSTRAINT() = default;
    FMAIN_LOCKED_CONSTRAINT(int x, int y, int sub_location) : m_x(x), m_y(y), m_sub_location(sub_location) {}
    FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_ENUM element, int x, int y, int sub_location)
        : m_element(element), m_x(x), m_y(y), m_sub_location(sub_location) {}
    static FMAIN_LOCKED_CONSTRAINT make_region(int xmin, int ymin, int xmax, int ymax);

    DEV_ELEMENT_ENUM get_element() const { return m_element; }
    int get_x() const { return m_x; }
    int get_y() const { return m_y; }
    int get_sub_location() const { return m_sub_location; }
    int get_xmin() const { return m_xmin; }
    int get_ymin() const { return m_ymin; }
    int get_xmax() const { return m_xmax; }
    int get_ymax() const { return m_ymax; }

    // x, y and sub-location are all given.
    bool is_specified_exactly() const { return m_x >= 0 && m_y >= 0 && m_sub_location >= 0; }
    // One block: exact, and the element type is known.
    bool specifies_block() const { return is_specified_exactly() && m_element != DEV_ELEMENT_INVALID; }
    bool is_region() const { return m_xmin >= 0 && m_ymin >= 0 && m_xmax >= 0 && m_ymax >= 0; }
    bool has_constraint() const { return m_x >= 0 || m_y >= 0 || is_region(); }
    // The box the constraint covers: the region, or the one position (x, y); -1 in
    // every coordinate for neither.
    int get_box_xmin() const { return is_region() ? m_xmin : m_x >= 0 && m_y >= 0 ? m_x : -1; }
    int get_box_ymin() const { return is_region() ? m_ymin : m_x >= 0 && m_y >= 0 ? m_y : -1; }
    int get_box_xmax() const { return is_region() ? m_xmax : m_x >= 0 && m_y >= 0 ? m_x : -1; }
    int get_box_ymax() const { return is_region() ? m_ymax : m_x >= 0 && m_y >= 0 ? m_y : -1; }

    bool operator==(const FMAIN_LOCKED_CONSTRAINT& other) const = default;

private:
    DEV_ELEMENT_ENUM m_element = DEV_ELEMENT_INVALID;
    int m_x = -1;
    int m_y = -1;
    int m_sub_location = -1;
    int m_xmin = -1;
    int m_ymin = -1;
    int m_xmax = -1;
    int m_ymax = -1;
};

// Membership of a region (its pennark id); -1 for none.
class FMAIN_FLOATING_CONSTRAINT {
public:
    FMAIN_FLOATING_CONSTRAINT() = default;
    explicit FMAIN_FLOATING_CONSTRAINT(int pennark_id) : m_pennark_id(pennark_id) {}
    int get_pennark_id() const { return m_pennark_id; }
    bool has_constraint() const { return m_pennark_id != -1; }
    bool operator==(const FMAIN_FLOATING_CONSTRAINT& other) const = default;

private:
    int m_pennark_id = -1;
};

class FMAIN_LOCATION_CONSTRAINT {
public:
    FMAIN_LOCATION_CONSTRAINT() = default;
    FMAIN_LOCATION_CONSTRAINT(const FMAIN_LOCKED_CONSTRAINT& locked, const FMAIN_CONSTRAINT_SOURCE& source);
    FMAIN_LOCATION_CONSTRAINT(const FMAIN_FLOATING_CONSTRAINT& floating, const FMAIN_CONSTRAINT_SOURCE& source);

    bool is_empty() const { return m_parts.empty(); }

    bool has_locked_constraint(const FMAIN_CONSTRAINT_SOURCE& source) const;
    // Copies the part the source selects into `locked`; false, leaving it alone, when
    // there is none.
    bool get_locked_constraint(FMAIN_LOCKED_CONSTRAINT& locked, const FMAIN_CONSTRAINT_SOURCE& source) const;
    bool has_floating_constraint(const FMAIN_CONSTRAINT_SOURCE& source) const;
    bool get_floating_constraint(FMAIN_FLOATING_CONSTRAINT& floating, const FMAIN_CONSTRAINT_SOURCE& source) const;

    // Replace the part of that source. A part set under the in-force value is a part
    // of its own that only in-force queries see.
    void set_locked_constraint(const FMAIN_LOCKED_CONSTRAINT& locked, const FMAIN_CONSTRAINT_SOURCE& source);
    void set_floating_constraint(const FMAIN_FLOATING_CONSTRAINT& floating, const FMAIN_CONSTRAINT_SOURCE& source);
    void clear_source(const FMAIN_CONSTRAINT_SOURCE& source);
    // Drops every region membership (the floating parts), whatever their sources.
    void clear_pkr_constraint();
    // Takes the parts of `other` that `source` selects, each keeping its source and
    // replacing this constraint's part of that kind and source.
    void add_constraint(const FMAIN_LOCATION_CONSTRAINT& other, const FMAIN_CONSTRAINT_SOURCE& source);
    // Takes the parts of `other` as parts of `source`, each replacing this
    // constraint's part of that kind and source.
    void merge(const FMAIN_LOCATION_CONSTRAINT& other, const FMAIN_CONSTRAINT_SOURCE& source);

    // The locked part in force as text: "X%d Y%d N%d", "region (X%d Y%d)-(X%d Y%d)" for
    // a box; "unconstrained" without one.
    std::string get_descriptive_location_string() const;

private:
    struct PART {
        FMAIN_CONSTRAINT_SOURCE source;
        bool locked = false;
        FMAIN_LOCKED_CONSTRAINT locked_part;
        FMAIN_FLOATING_CONSTRAINT floating_part;
        uint64_t serial = 0;
    };
    const PART* find(bool locked, const FMAIN_CONSTRAINT_SOURCE& source) const;
    void set(const PART& part);

    std::vector<PART, MEM_STL_ALLOCATOR<PART>> m_parts;
    uint64_t m_next_serial = 1;
};
