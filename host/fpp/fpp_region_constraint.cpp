/*
 * Implements a placement constraint that either names one location or holds a box. A null location
 * pointer marks the box form, and bbox and allows branch on it. The constraint deletes its message
 * location when destroyed.
 */
#include "host/fpp/fpp_region_constraint.h"

#include "host/fpp/fpp_location.h"
#include "host/msg/msg.h"

FPP_REGION_CONSTRAINT::FPP_REGION_CONSTRAINT(FPP_LOCATION* location, MSG_LOCATION* msg_location,
                                             const std::string& description)
    : m_location(location), m_msg_location(msg_location), m_description(description) {
    // A null location would make this constraint act as a box constraint with a default box, so it
    // is reported.
    if (location == nullptr) MSG_INTERNAL_ERROR::report("location != NULL", "FPP", __FILE__, __LINE__);
}

FPP_REGION_CONSTRAINT::FPP_REGION_CONSTRAINT(const FPP_BBOX& box, MSG_LOCATION* msg_location,
                                             const std::string& description)
    : m_location(nullptr), m_box(box), m_msg_location(msg_location), m_description(description) {}

FPP_REGION_CONSTRAINT::~FPP_REGION_CONSTRAINT() { delete m_msg_location; }

FPP_BBOX FPP_REGION_CONSTRAINT::bbox() const {
    return m_location ? m_location->bbox() : m_box;
}

bool FPP_REGION_CONSTRAINT::allows(const FPP_LOCATION* location) const {
    if (location == nullptr) return false;
    // A box constraint compares boxes only; the location hierarchy is not consulted.
    if (m_location == nullptr) return m_box.contains(location->bbox());
    return location->is_below(m_location);
}
