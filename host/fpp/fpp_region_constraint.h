// Where a cell may be placed: within one location or within a box of the device plane.
#pragma once

#include <string>

#include "host/fpp/fpp_geometry.h"
#include "host/mem/mem.h"

class FPP_LOCATION;
class MSG_LOCATION;

class FPP_REGION_CONSTRAINT {
public:
    MEM_CLASS_NEW_DELETE(FPP_REGION_CONSTRAINT)

    // The message location names the user's assignment in messages; the constraint
    // owns it and may be given null.
    FPP_REGION_CONSTRAINT(FPP_LOCATION* location, MSG_LOCATION* msg_location, const std::string& description);
    FPP_REGION_CONSTRAINT(const FPP_BBOX& box, MSG_LOCATION* msg_location, const std::string& description);
    ~FPP_REGION_CONSTRAINT();
    FPP_REGION_CONSTRAINT(const FPP_REGION_CONSTRAINT&) = delete;
    FPP_REGION_CONSTRAINT& operator=(const FPP_REGION_CONSTRAINT&) = delete;

    // Null for a box constraint.
    FPP_LOCATION* location() const { return m_location; }
    // The box of a box constraint, else the box of the location.
    FPP_BBOX bbox() const;
    MSG_LOCATION* msg_location() const { return m_msg_location; }
    const std::string& description() const { return m_description; }

    // A location constraint allows its location and the locations below it; a box
    // constraint allows the locations whose box lies in it.
    bool allows(const FPP_LOCATION* location) const;

private:
    FPP_LOCATION* m_location;
    FPP_BBOX m_box;
    MSG_LOCATION* m_msg_location;
    std::string m_description;
};
