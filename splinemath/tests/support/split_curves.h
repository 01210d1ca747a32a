// Test support for the splitting and extension tests (a namespace of their
// own beside the other helpers): owned curves, points,
// SISL twins of a curve and a whole-record snapshot.
#pragma once

#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace splinemath_test::split {

// A curve of BSalloccv, released at scope exit.
struct OwnedCurve {
    BScurve* cv = nullptr;
    OwnedCurve() = default;
    OwnedCurve(int16_t order, int32_t num_poles, bool rational) {
        int32_t rc = 0;
        BSalloccv(order, num_poles, rational ? TRUE : FALSE, 0, &cv, &rc);
        EXPECT_EQ(rc, 0);
    }
    // A curve with the given knots, Cartesian poles and weights (empty: not
    // rational); rational poles are stored weighted.
    OwnedCurve(int16_t order, const std::vector<double>& knots, const std::vector<double>& poles,
               const std::vector<double>& weights = {})
        : OwnedCurve(order, static_cast<int32_t>(poles.size() / 3), !weights.empty()) {
        const int32_t n = static_cast<int32_t>(poles.size() / 3);
        cv->order = order;
        cv->num_poles = n;
        cv->num_knots = n + order;
        cv->periodic = 0;
        cv->non_uniform = 1;
        cv->planar = 0;
        cv->phy_closed = 0;
        std::memcpy(cv->knots, knots.data(), sizeof(double) * knots.size());
        for (int32_t i = 0; i < n; ++i)
            for (int c = 0; c < 3; ++c)
                cv->poles[3 * i + c] = poles[3 * i + c] * (weights.empty() ? 1.0 : weights[i]);
        if (!weights.empty()) std::memcpy(cv->weights, weights.data(), sizeof(double) * n);
    }
    OwnedCurve(OwnedCurve&& other) noexcept : cv(other.cv) { other.cv = nullptr; }
    OwnedCurve(const OwnedCurve&) = delete;
    OwnedCurve& operator=(const OwnedCurve&) = delete;
    OwnedCurve& operator=(OwnedCurve&& other) noexcept {
        std::swap(cv, other.cv);
        return *this;
    }
    ~OwnedCurve() {
        int32_t rc = 0;
        if (cv) BSfreecv(&rc, cv);
    }
    BScurve* operator->() const { return cv; }
    BScurve* get() const { return cv; }
};

// A clamped cubic of three spans on [0, 3], with weights for its rational
// twin.
inline const std::vector<double> kCubicKnots{0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
inline const std::vector<double> kCubicPoles{0, 0, 0, 1, 2, 0, 2, -1, 1, 3, 3, 0, 4, 0, 2, 5, 1, 0};
inline const std::vector<double> kCubicWeights{1, 0.5, 2, 1.5, 0.8, 1};

using Point = std::array<double, 3>;

inline Point point_at(const BScurve* cv, double u) {
    Point p{};
    int32_t rc = 0;
    BScveval(cv, u, 0, p.data(), &rc);
    EXPECT_EQ(rc, 0);
    return p;
}

inline double distance(const Point& a, const Point& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

inline std::vector<double> knots_of(const BScurve* cv) {
    return {cv->knots, cv->knots + cv->num_knots};
}

// The SISL twin of a curve (weighted poles and the weight for a rational
// one, knot count = order + poles), freed at scope exit.
struct SislCurve {
    SISLCurve* sc = nullptr;
    explicit SislCurve(const BScurve* cv) {
        std::vector<double> coef;
        for (int32_t i = 0; i < cv->num_poles; ++i) {
            for (int c = 0; c < 3; ++c)
                coef.push_back(cv->poles[3 * i + c]);
            if (cv->rational) coef.push_back(cv->weights[i]);
        }
        sc = newCurve(cv->num_poles, cv->order, const_cast<double*>(cv->knots), coef.data(),
                      cv->rational ? 2 : 1, 3, 1);
    }
    explicit SislCurve(SISLCurve* c) : sc(c) {}
    SislCurve(const SislCurve&) = delete;
    SislCurve& operator=(const SislCurve&) = delete;
    ~SislCurve() {
        if (sc) freeCurve(sc);
    }
};

inline Point sisl_point(SISLCurve* sc, double u) {
    Point p{};
    int left = 0, stat = 0;
    s1221(sc, 0, u, &left, p.data(), &stat);
    EXPECT_GE(stat, 0);
    return p;
}

// The poles of a SISL curve as ours are stored (weighted when rational).
inline std::vector<double> sisl_poles(const SISLCurve* sc) {
    std::vector<double> out;
    const double* c = sc->ikind == 2 || sc->ikind == 4 ? sc->rcoef : sc->ecoef;
    const int step = sc->ikind == 2 || sc->ikind == 4 ? 4 : 3;
    for (int i = 0; i < sc->in; ++i)
        for (int k = 0; k < 3; ++k)
            out.push_back(c[step * i + k]);
    return out;
}

inline std::vector<double> poles_of(const BScurve* cv) {
    return {cv->poles, cv->poles + 3 * cv->num_poles};
}

// Everything a caller can see of a curve record, to show that a refused
// call changed nothing.
struct Snapshot {
    BScurve record;
    std::vector<double> knots, poles;
    explicit Snapshot(const BScurve* cv) : record(*cv), knots(knots_of(cv)), poles(poles_of(cv)) {}
    void expect_same(const BScurve* cv) const {
        EXPECT_EQ(std::memcmp(&record, cv, sizeof(BScurve)), 0) << "record fields or pointers changed";
        EXPECT_EQ(knots, knots_of(cv));
        EXPECT_EQ(poles, poles_of(cv));
    }
};

inline std::vector<double> tolerance_table() {
    return {BSparameters, BSparameters + BSNUMTOLS};
}

} // namespace splinemath_test::split
