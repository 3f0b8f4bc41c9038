// Points and boxes of the periphery placer's device plane. -1 in a coordinate means unset.
#pragma once

#include <string>

class FPP_2D {
public:
    FPP_2D() : m_x(-1), m_y(-1) {}
    FPP_2D(int x, int y) : m_x(x), m_y(y) {}
    int x() const { return m_x; }
    int y() const { return m_y; }
    bool operator==(const FPP_2D& other) const { return m_x == other.m_x && m_y == other.m_y; }
    bool operator!=(const FPP_2D& other) const { return !(*this == other); }

private:
    int m_x;
    int m_y;
};

// Component-wise minimum and maximum of two points.
FPP_2D fpp_2d_min(const FPP_2D& a, const FPP_2D& b);
FPP_2D fpp_2d_max(const FPP_2D& a, const FPP_2D& b);

// A box from its lower-left corner to its upper-right corner, both included.
class FPP_BBOX {
public:
    FPP_BBOX() {}
    FPP_BBOX(int x0, int y0, int x1, int y1) : m_ll(x0, y0), m_ur(x1, y1) {}
    FPP_BBOX(const FPP_2D& lower_left, const FPP_2D& upper_right) : m_ll(lower_left), m_ur(upper_right) {}

    int x0() const { return m_ll.x(); }
    int y0() const { return m_ll.y(); }
    int x1() const { return m_ur.x(); }
    int y1() const { return m_ur.y(); }
    const FPP_2D& lower_left() const { return m_ll; }
    const FPP_2D& upper_right() const { return m_ur; }

    // None of the four coordinates is -1.
    bool is_valid() const;
    // Valid, with the lower-left corner component-wise at most the upper-right one.
    bool is_ordered() const;
    // Both ordered and `inner` lies within this box.
    bool contains(const FPP_BBOX& inner) const;
    // The smallest box holding both; an invalid operand yields the other one.
    FPP_BBOX united(const FPP_BBOX& other) const;
    // Both ordered and sharing at least one point.
    bool intersects(const FPP_BBOX& other) const;

    bool operator==(const FPP_BBOX& other) const { return m_ll == other.m_ll && m_ur == other.m_ur; }
    bool operator!=(const FPP_BBOX& other) const { return !(*this == other); }

private:
    FPP_2D m_ll;
    FPP_2D m_ur;
};

// The smallest box holding both (FPP_BBOX::united).
FPP_BBOX fpp_bbox_union(const FPP_BBOX& a, const FPP_BBOX& b);

// The common part of two ordered boxes; an invalid box when either is not ordered or
// they share no point.
FPP_BBOX fpp_bbox_intersect(const FPP_BBOX& a, const FPP_BBOX& b);

// The box that stands for "anywhere": it contains every ordered box of the device plane.
FPP_BBOX fpp_bbox_huge();

// The box as "(x0, y0) to (x1, y1)"; "invalid box" when a coordinate is unset.
std::string fpp_bbox_describe(const FPP_BBOX& box);
