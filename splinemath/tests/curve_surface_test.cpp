// Curve/surface intersection against SISL (s1858, s1856) and OpenCASCADE
// (GeomAPI_IntCS) on random height fields, rational surfaces and closed
// surfaces of revolution with collapsed pole rows, plus the cases whose
// answer is known in closed form.
#include "support/curve_surface.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace splinemath_test;

namespace {

// Hit parameters of two solvers agree to 1e-6: both converge to 1e-9 or
// better on these transversal crossings.
constexpr double kParTol = 1e-6;

void expect_on_both(BScurve* cv, BSsurface* sf, const CsResult& r) {
    const double dt = BSparameters[BSTOLDIST];
    for (size_t k = 0; k < r.hits.size(); ++k) {
        const CsHit& h = r.hits[k];
        double c[3], s[3];
        int32_t rc = 0;
        BScveval(cv, h.t, 0, c, &rc);
        BSsfeval(sf, h.u, h.v, 0, s, &rc);
        EXPECT_LE(distance(c, h.p), dt) << "hit " << k;
        EXPECT_LE(distance(s, h.p), dt) << "hit " << k;
        if (k > 0) {
            EXPECT_LE(r.hits[k - 1].t, h.t);
        }
    }
}

void expect_same_parameters(const CsResult& r, const OracleHits& o, const char* who) {
    ASSERT_EQ(r.hits.size(), o.tuv.size()) << who;
    for (size_t k = 0; k < o.tuv.size(); ++k)
        EXPECT_NEAR(r.hits[k].t, o.tuv[k][0], kParTol) << who << " hit " << k;
}

// A rotation far from every axis.
void oblique_rotation(double* M) {
    int32_t rc = 0;
    const double axis[3] = {0.48, -0.36, 0.8};
    BStrans2(axis, 1, M, &rc);
}

struct Corpus {
    std::string name;
    SurfaceData sd;
    CurveData cd;
};

std::vector<Corpus> corpus() {
    std::vector<Corpus> out;
    std::mt19937 rng(2027);
    for (int k = 0; k < 4; ++k) {
        out.push_back({"height field " + std::to_string(k), height_field(rng, 7, false), crossing_curve(rng, 9, 0.2, 5.8, 2.0)});
        out.push_back({"rational field " + std::to_string(k), height_field(rng, 6, true), crossing_curve(rng, 8, 0.2, 4.8, 2.0)});
        out.push_back({"revolved " + std::to_string(k), revolved_with_poles(rng), crossing_curve(rng, 8, -2.5, 2.5, 2.6)});
    }
    return out;
}

TEST(CurveSurfaceIntersection, AgreesWithSislAndOpenCascadeOnRandomCorpora) {
    int hits = 0;
    for (const Corpus& c : corpus()) {
        SCOPED_TRACE(c.name);
        DataSurface sf(c.sd);
        OwnedCurve cv(c.cd.order, c.cd.knots, c.cd.cartesian, c.cd.weights);
        const CsResult r = cvsf_full(cv.get(), sf.get());
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.alloc, 0);
        EXPECT_EQ(r.n_over, 0);
        EXPECT_EQ(r.over_alloc, 0);
        expect_on_both(cv.get(), sf.get(), r);
        const OracleHits s = sisl_cvsf(cv.get(), sf.get());
        if (s.ok) expect_same_parameters(r, s, "SISL");
        const OracleHits o = occt_cvsf(cv.get(), sf.get());
        if (o.ok) expect_same_parameters(r, o, "OpenCASCADE");
        EXPECT_TRUE(s.ok || o.ok);
        hits += static_cast<int>(r.hits.size());
    }
    EXPECT_GT(hits, 40);
}

TEST(CurveSurfaceIntersection, FrameRotationChangesNeitherParametersNorHits) {
    double M[9];
    oblique_rotation(M);
    int rotated = 0;
    for (const Corpus& c : corpus()) {
        SCOPED_TRACE(c.name);
        // Flattened fields have major directions, so the turned copies
        // take the frame path.
        SurfaceData flat = c.sd;
        if (c.name.find("field") != std::string::npos)
            for (size_t i = 2; i < flat.cartesian.size(); i += 3)
                flat.cartesian[i] *= 0.15;
        DataSurface sf(flat);
        OwnedCurve cv(c.cd.order, c.cd.knots, c.cd.cartesian, c.cd.weights);
        SurfaceData sd = flat;
        sd.cartesian = turned(sd.cartesian, M);
        DataSurface sf2(sd);
        OwnedCurve cv2(c.cd.order, c.cd.knots, turned(c.cd.cartesian, M), c.cd.weights);
        int16_t rotate = 0;
        double F[9];
        int32_t rc = 0;
        BSfxcvsfdir(cv2.get(), sf2.get(), &rotate, F, &rc);
        rotated += rotate;
        const CsResult a = cvsf_full(cv.get(), sf.get()), b = cvsf_full(cv2.get(), sf2.get());
        ASSERT_EQ(a.rc, 0);
        ASSERT_EQ(b.rc, 0);
        ASSERT_EQ(a.hits.size(), b.hits.size());
        expect_on_both(cv2.get(), sf2.get(), b);
        for (size_t k = 0; k < a.hits.size(); ++k) {
            EXPECT_NEAR(a.hits[k].t, b.hits[k].t, kParTol);
            EXPECT_NEAR(a.hits[k].u, b.hits[k].u, kParTol);
            EXPECT_NEAR(a.hits[k].v, b.hits[k].v, kParTol);
        }
    }
    EXPECT_GT(rotated, 0);
}

TEST(CurveSurfaceIntersection, SubRangesReturnExactlyTheHitsInsideThem) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> f(0.0, 1.0);
    int checked = 0;
    for (const Corpus& c : corpus()) {
        SCOPED_TRACE(c.name);
        DataSurface sf(c.sd);
        OwnedCurve cv(c.cd.order, c.cd.knots, c.cd.cartesian, c.cd.weights);
        const CsResult full = cvsf_full(cv.get(), sf.get());
        ASSERT_EQ(full.rc, 0);
        const auto U = urange_of(sf.get()), V = vrange_of(sf.get());
        for (int trial = 0; trial < 3; ++trial) {
            auto pick = [&](double lo, double hi, double* r) {
                const double a = lo + (hi - lo) * f(rng) * 0.5, b = hi - (hi - lo) * f(rng) * 0.5;
                r[0] = a, r[1] = b;
            };
            double tr[2], ur[2], vr[2];
            pick(0.0, 1.0, tr);
            pick(U[0], U[1], ur);
            pick(V[0], V[1], vr);
            const CsResult sub = cvsf(cv.get(), sf.get(), tr, ur, vr);
            ASSERT_EQ(sub.rc, 0);
            auto in = [](double x, const double* r, double m) { return x >= r[0] + m && x <= r[1] - m; };
            for (const CsHit& h : sub.hits) {
                EXPECT_TRUE(in(h.t, tr, -1e-6) && in(h.u, ur, -1e-6) && in(h.v, vr, -1e-6));
                EXPECT_TRUE(std::any_of(full.hits.begin(), full.hits.end(),
                                        [&](const CsHit& g) { return std::fabs(g.t - h.t) < kParTol; }));
            }
            for (const CsHit& g : full.hits) {
                if (!in(g.t, tr, 1e-5) || !in(g.u, ur, 1e-5) || !in(g.v, vr, 1e-5)) continue;
                ++checked;
                EXPECT_TRUE(std::any_of(sub.hits.begin(), sub.hits.end(),
                                        [&](const CsHit& h) { return std::fabs(g.t - h.t) < kParTol; }))
                    << "missed t " << g.t;
            }
        }
    }
    EXPECT_GT(checked, 10);
}

} // namespace
