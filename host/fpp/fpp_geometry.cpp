/*
 * Implements the box operations with component-wise min and max of the corners. Validity means
 * only that no coordinate is -1; ordering is checked separately, and contains and intersect
 * require ordered boxes.
 */
#include "host/fpp/fpp_geometry.h"

#include <algorithm>
#include <climits>

FPP_2D fpp_2d_min(const FPP_2D& a, const FPP_2D& b) {
    return FPP_2D(std::min(a.x(), b.x()), std::min(a.y(), b.y()));
}

FPP_2D fpp_2d_max(const FPP_2D& a, const FPP_2D& b) {
    return FPP_2D(std::max(a.x(), b.x()), std::max(a.y(), b.y()));
}

bool FPP_BBOX::is_valid() const {
    return x0() != -1 && y0() != -1 && x1() != -1 && y1() != -1;
}

bool FPP_BBOX::is_ordered() const {
    // min(ll, ur) == ll holds exactly when ll.x <= ur.x and ll.y <= ur.y; for (2,3) to (5,1) the
    // minimum is (2,1), so the box is not ordered.
    return is_valid() && fpp_2d_min(m_ll, m_ur) == m_ll;
}

bool FPP_BBOX::contains(const FPP_BBOX& inner) const {
    return is_ordered() && inner.is_ordered() && fpp_2d_min(m_ll, inner.m_ll) == m_ll &&
           fpp_2d_max(m_ur, inner.m_ur) == m_ur;
}

// Requires validity only, not order, of either operand.
FPP_BBOX FPP_BBOX::united(const FPP_BBOX& other) const {
    if (!is_valid()) return other;
    if (!other.is_valid()) return *this;
    return FPP_BBOX(fpp_2d_min(m_ll, other.m_ll), fpp_2d_max(m_ur, other.m_ur));
}

bool FPP_BBOX::intersects(const FPP_BBOX& other) const {
    return fpp_bbox_intersect(*this, other).is_valid();
}

FPP_BBOX fpp_bbox_union(const FPP_BBOX& a, const FPP_BBOX& b) {
    return a.united(b);
}

FPP_BBOX fpp_bbox_intersect(const FPP_BBOX& a, const FPP_BBOX& b) {
    if (!a.is_ordered() || !b.is_ordered()) return FPP_BBOX();
    // Example: (0,0)-(4,4) with (2,3)-(6,8) gives (2,3)-(4,4); (0,0)-(1,1) with (3,3)-(5,5) gives
    // (3,3)-(1,1), which is not ordered, so the result is invalid.
    const FPP_BBOX common(fpp_2d_max(a.lower_left(), b.lower_left()), fpp_2d_min(a.upper_right(), b.upper_right()));
    return common.is_ordered() ? common : FPP_BBOX();
}

FPP_BBOX fpp_bbox_huge() {
    // -1 marks an unset coordinate, so the plane starts at 0.
    return FPP_BBOX(0, 0, INT_MAX, INT_MAX);
}

std::string fpp_bbox_describe(const FPP_BBOX& box) {
    if (!box.is_valid()) return "invalid box";
    return "(" + std::to_string(box.x0()) + ", " + std::to_string(box.y0()) + ") to (" + std::to_string(box.x1()) +
           ", " + std::to_string(box.y1()) + ")";
}
