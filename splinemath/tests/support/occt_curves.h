// Test support: curves as OpenCASCADE B-splines (2-D from x and y of the
// poles, or 3-D; knots as distinct values with multiplicities), and
// OpenCASCADE's self-intersection of a planar curve as an independent truth.
#pragma once

#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <IntRes2d_IntersectionPoint.hxx>
#include <IntRes2d_IntersectionSegment.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <splinemath.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace splinemath_test {

// A record's knots as OpenCASCADE keeps them: distinct values and their
// multiplicities.
struct OcctKnots {
    TColStd_Array1OfReal values;
    TColStd_Array1OfInteger mults;
    explicit OcctKnots(const BScurve* cv) {
        std::vector<double> v;
        std::vector<int> m;
        for (int i = 0; i < cv->num_knots; ++i) {
            if (!v.empty() && cv->knots[i] == v.back()) {
                ++m.back();
            } else {
                v.push_back(cv->knots[i]);
                m.push_back(1);
            }
        }
        values.Resize(1, static_cast<int>(v.size()), false);
        mults.Resize(1, static_cast<int>(v.size()), false);
        for (size_t i = 0; i < v.size(); ++i) {
            values(static_cast<int>(i) + 1) = v[i];
            mults(static_cast<int>(i) + 1) = m[i];
        }
    }
};

inline Handle(Geom2d_BSplineCurve) to_occt2d(const BScurve* cv) {
    const int n = cv->num_poles;
    TColgp_Array1OfPnt2d poles(1, n);
    TColStd_Array1OfReal weights(1, n);
    for (int i = 0; i < n; ++i) {
        const double w = cv->rational ? cv->weights[i] : 1.0;
        poles(i + 1) = gp_Pnt2d(cv->poles[3 * i] / w, cv->poles[3 * i + 1] / w);
        weights(i + 1) = w;
    }
    const OcctKnots k(cv);
    if (cv->rational) return new Geom2d_BSplineCurve(poles, weights, k.values, k.mults, cv->order - 1);
    return new Geom2d_BSplineCurve(poles, k.values, k.mults, cv->order - 1);
}

// The same curve in 3-D.
inline Handle(Geom_BSplineCurve) to_occt3d(const BScurve* cv) {
    const int n = cv->num_poles;
    TColgp_Array1OfPnt poles(1, n);
    TColStd_Array1OfReal weights(1, n);
    for (int i = 0; i < n; ++i) {
        const double w = cv->rational ? cv->weights[i] : 1.0;
        poles(i + 1) = gp_Pnt(cv->poles[3 * i] / w, cv->poles[3 * i + 1] / w, cv->poles[3 * i + 2] / w);
        weights(i + 1) = w;
    }
    const OcctKnots k(cv);
    if (cv->rational) return new Geom_BSplineCurve(poles, weights, k.values, k.mults, cv->order - 1);
    return new Geom_BSplineCurve(poles, k.values, k.mults, cv->order - 1);
}

// OpenCASCADE's self-intersection points as parameter pairs (a < b),
// ordered by a, and its segments (stretches it takes as coincident or
// tangent) as parameter boxes: ranges on the first and on the second
// parameter.
struct OcctSelf {
    std::vector<std::pair<double, double>> hits;
    int segments = 0;
    std::vector<std::array<double, 4>> segment_boxes; // a0, a1, b0, b1 (a0 <= a1, b0 <= b1)

    // Whether a hit lies in one of the segments (within tol).
    bool in_segment(const std::pair<double, double>& h, double tol) const {
        for (const auto& s : segment_boxes)
            for (const auto& [u, v] : {h, std::pair{h.second, h.first}})
                if (u > s[0] - tol && u < s[1] + tol && v > s[2] - tol && v < s[3] + tol) return true;
        return false;
    }
};

inline OcctSelf occt_self_intersections(const BScurve* cv, double tol = 1e-6) {
    Geom2dAPI_InterCurveCurve x(to_occt2d(cv), tol);
    OcctSelf r;
    for (int i = 1; i <= x.NbPoints(); ++i) {
        const IntRes2d_IntersectionPoint& p = x.Intersector().Point(i);
        const double u = p.ParamOnFirst(), v = p.ParamOnSecond();
        r.hits.push_back({std::min(u, v), std::max(u, v)});
    }
    std::sort(r.hits.begin(), r.hits.end());
    r.segments = x.NbSegments();
    for (int i = 1; i <= x.NbSegments(); ++i) {
        const IntRes2d_IntersectionSegment& seg = x.Intersector().Segment(i);
        if (!seg.HasFirstPoint() || !seg.HasLastPoint()) continue;
        const double a0 = seg.FirstPoint().ParamOnFirst(), a1 = seg.LastPoint().ParamOnFirst();
        const double b0 = seg.FirstPoint().ParamOnSecond(), b1 = seg.LastPoint().ParamOnSecond();
        r.segment_boxes.push_back({std::min(a0, a1), std::max(a0, a1), std::min(b0, b1), std::max(b0, b1)});
    }
    return r;
}

// Whether a hit within tol of h (both parameters) is in the list.
inline bool has_hit(const std::vector<std::pair<double, double>>& hits, const std::pair<double, double>& h,
                    double tol) {
    return std::any_of(hits.begin(), hits.end(), [&](const auto& o) {
        return std::fabs(o.first - h.first) < tol && std::fabs(o.second - h.second) < tol;
    });
}

} // namespace splinemath_test
