// Curve/curve intersection: random planar and spatial pairs against SISL's
// s1857 and OpenCASCADE's Geom2dAPI_InterCurveCurve, constructed tangencies,
// overlaps, end touches and seams, the result convention, the accumulators
// beyond their working storage and the entry checks.
#include "support/owned_curves.h"
#include "support/primitives.h"
#include "support/result_convention.h"
#include "support/sisl_intersections.h"

#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <IntRes2d_IntersectionPoint.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <gtest/gtest.h>
#include <splinemath.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace splinemath_test;

using Pair2 = std::array<double, 2>;

Results intersect(BScurve* a, BScurve* b, int16_t merge_by_point = 1, int32_t room = 1000) {
    ResultArgs r(room, room);
    BScvcvint(a, b, merge_by_point, r.pt_buf_size, r.over_buf_size, r.hp(), r.h1(), r.h2(), r.op(), r.o1(), r.o2(),
              &r.n_int, &r.n_over, &r.pts_alloc, &r.over_alloc, &r.pts, &r.par1, &r.par2, &r.over_pts,
              &r.over_par1, &r.over_par2, &r.rc);
    return results_of(r);
}

ResultCall call_of(BScurve* a, BScurve* b, int16_t merge_by_point = 1) {
    return [=](ResultArgs& r) {
        BScvcvint(a, b, merge_by_point, r.pt_buf_size, r.over_buf_size, r.hp(), r.h1(), r.h2(), r.op(), r.o1(),
                  r.o2(), &r.n_int, &r.n_over, &r.pts_alloc, &r.over_alloc, &r.pts, &r.par1, &r.par2, &r.over_pts,
                  &r.over_par1, &r.over_par2, &r.rc);
    };
}

std::array<double, 3> at(const BScurve* c, double u) {
    std::array<double, 3> p{};
    int32_t rc = 0;
    BScveval(c, u, 0, p.data(), &rc);
    return p;
}

double dist(const std::array<double, 3>& p, const double* q) {
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

// Each hit's two curve points lie within dist_tol of each other and of the
// hit's point (within `apart` of each other where asked).
void expect_hits_on_curves(const Results& r, const BScurve* a, const BScurve* b, double apart = 0) {
    const double tol = BSparameters[BSTOLDIST];
    if (apart == 0) apart = tol;
    for (int32_t i = 0; i < r.hits(); ++i) {
        const double* p = r.pts.data() + 3 * i;
        const auto pa = at(a, r.par1[i]), pb = at(b, r.par2[i]);
        EXPECT_LT(dist(pa, p), tol) << "hit " << i << " off the first curve";
        EXPECT_LT(dist(pb, p), tol) << "hit " << i << " off the second curve";
        EXPECT_LT(dist(pa, pb.data()), apart) << "hit " << i << ": the curves apart";
    }
}

// Sine of the crossing angle of the two curves at (u, v).
double crossing_sine(const BScurve* a, const BScurve* b, double u, double v) {
    double da[6], db[6];
    int32_t rc = 0;
    BScveval(a, u, 1, da, &rc);
    BScveval(b, v, 1, db, &rc);
    const double* t = da + 3;
    const double* s = db + 3;
    const double cx = t[1] * s[2] - t[2] * s[1], cy = t[2] * s[0] - t[0] * s[2], cz = t[0] * s[1] - t[1] * s[0];
    const double n = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]) * std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    return n > 0 ? std::sqrt(cx * cx + cy * cy + cz * cz) / n : 0.0;
}

// Each hit of `want` has a twin in `got` within tol in both parameters, and
// the counts agree: none missed, none extra.
void expect_same_hits(const std::vector<Pair2>& want, const Results& got, double tol, const std::string& peer) {
    EXPECT_EQ(got.hits(), static_cast<int32_t>(want.size())) << peer << " hit count";
    for (const Pair2& w : want) {
        bool found = false;
        for (int32_t i = 0; i < got.hits() && !found; ++i)
            found = std::fabs(got.par1[i] - w[0]) < tol && std::fabs(got.par2[i] - w[1]) < tol;
        EXPECT_TRUE(found) << peer << " hit (" << w[0] << ", " << w[1] << ") missed";
    }
}

// OpenCASCADE's twin of a planar curve (x, y of the Cartesian poles).
Handle(Geom2d_BSplineCurve) to_occ(const BScurve* c) {
    const int n = c->num_poles;
    TColgp_Array1OfPnt2d poles(1, n);
    TColStd_Array1OfReal weights(1, n);
    for (int i = 0; i < n; ++i) {
        const double w = c->rational ? c->weights[i] : 1.0;
        poles(i + 1) = gp_Pnt2d(c->poles[3 * i] / w, c->poles[3 * i + 1] / w);
        weights(i + 1) = w;
    }
    std::vector<double> knots;
    std::vector<int> mults;
    for (int i = 0; i < n + c->order; ++i) {
        if (!knots.empty() && c->knots[i] == knots.back())
            ++mults.back();
        else {
            knots.push_back(c->knots[i]);
            mults.push_back(1);
        }
    }
    TColStd_Array1OfReal k(1, static_cast<int>(knots.size()));
    TColStd_Array1OfInteger m(1, static_cast<int>(knots.size()));
    for (size_t i = 0; i < knots.size(); ++i) {
        k(static_cast<int>(i) + 1) = knots[i];
        m(static_cast<int>(i) + 1) = mults[i];
    }
    if (c->rational) return new Geom2d_BSplineCurve(poles, weights, k, m, c->order - 1);
    return new Geom2d_BSplineCurve(poles, k, m, c->order - 1);
}

struct OccResult {
    std::vector<Pair2> hits;
    int segments = 0;
};

OccResult occ_curve_curve(const BScurve* a, const BScurve* b) {
    Geom2dAPI_InterCurveCurve x(to_occ(a), to_occ(b), BSparameters[BSTOLDIST]);
    OccResult r;
    for (int i = 1; i <= x.NbPoints(); ++i) {
        const IntRes2d_IntersectionPoint& p = x.Intersector().Point(i);
        r.hits.push_back({p.ParamOnFirst(), p.ParamOnSecond()});
    }
    r.segments = x.NbSegments();
    return r;
}

// A random curve of the corpus: open with multiple knots, closed (first
// pole repeated at the end) or periodic (uniform unclamped knots, the first
// order - 1 poles repeated at the end).
enum class Shape { open, closed, periodic };

std::unique_ptr<OwnedCurve> corpus_curve(std::mt19937& rng, int k, int n, bool rational, Shape shape, bool planar) {
    CurveData d = random_curve_data(rng, k, n, rational, k - 1);
    if (planar)
        for (int i = 0; i < n; ++i)
            d.cartesian[3 * i + 2] = 0;
    if (shape == Shape::closed) {
        for (int c = 0; c < 3; ++c)
            d.cartesian[3 * (n - 1) + c] = d.cartesian[c];
        if (rational) d.weights[n - 1] = d.weights[0];
    } else if (shape == Shape::periodic) {
        for (int i = 0; i < n + k; ++i)
            d.knots[i] = i;
        for (int i = 0; i < k - 1; ++i) {
            for (int c = 0; c < 3; ++c)
                d.cartesian[3 * (n - k + 1 + i) + c] = d.cartesian[3 * i + c];
            if (rational) d.weights[n - k + 1 + i] = d.weights[i];
        }
    }
    auto cv = std::make_unique<OwnedCurve>(k, d.knots, d.cartesian, d.weights);
    (*cv)->periodic = shape == Shape::periodic ? TRUE : FALSE;
    (*cv)->phy_closed = shape == Shape::open ? FALSE : TRUE;
    (*cv)->planar = planar ? TRUE : FALSE;
    return cv;
}

// A copy of a curve in arrays of the library's allocator.
std::unique_ptr<OwnedCurve> copy_of(const BScurve* c) {
    std::vector<double> knots(c->knots, c->knots + c->num_knots), cart, w;
    for (int i = 0; i < c->num_poles; ++i) {
        const double wi = c->rational ? c->weights[i] : 1.0;
        for (int k = 0; k < 3; ++k)
            cart.push_back(c->poles[3 * i + k] / wi);
        if (c->rational) w.push_back(wi);
    }
    return std::make_unique<OwnedCurve>(c->order, knots, cart, w);
}

// The same curve with clamped ends, same parameters, for the peers (SISL
// fails on the unclamped knots of periodic curves).
std::unique_ptr<OwnedCurve> clamped(BScurve* c) {
    auto out = copy_of(c);
    int32_t rc = 0;
    EXPECT_TRUE(BScnvtomkt(&rc, out->get()));
    return out;
}

SislResult sisl_of(BScurve* a, BScurve* b) {
    auto ca = clamped(a), cb = clamped(b);
    return sisl_curve_curve(ca->get(), cb->get(), BSparameters[BSTOLDIST]);
}

OccResult occ_of(BScurve* a, BScurve* b) {
    auto ca = clamped(a), cb = clamped(b);
    return occ_curve_curve(ca->get(), cb->get());
}

// Hits of `extra` not yet in `hits` (1e-6 in both parameters) added.
std::vector<Pair2> united(std::vector<Pair2> hits, const std::vector<Pair2>& extra) {
    for (const Pair2& o : extra) {
        bool listed = false;
        for (const Pair2& h : hits)
            listed = listed || (std::fabs(h[0] - o[0]) < 1e-6 && std::fabs(h[1] - o[1]) < 1e-6);
        if (!listed) hits.push_back(o);
    }
    return hits;
}

// The pair's hits are all clean crossings (tangencies have their own tests):
// every hit of the peer crosses at a sine above 0.02.
bool clean(const BScurve* a, const BScurve* b, const std::vector<Pair2>& hits) {
    for (const Pair2& h : hits)
        if (crossing_sine(a, b, h[0], h[1]) < 0.02) return false;
    return true;
}

TEST(CurveCurve, PlanarRandomPairsMatchSislAndOpenCascade) {
    std::mt19937 rng(11);
    int compared = 0, with_hits = 0;
    for (int trial = 0; trial < 70; ++trial) {
        const int k1 = 2 + trial % 7, k2 = 2 + (trial / 7) % 7;
        const Shape s1 = static_cast<Shape>(trial % 3), s2 = static_cast<Shape>((trial / 3) % 3);
        const bool rat = trial % 4 == 1;
        const int n1 = k1 + 1 + trial % 5, n2 = k2 + 3 + (trial / 5) % 4;
        auto a = corpus_curve(rng, k1, std::max(n1, k1 + (s1 == Shape::periodic ? k1 : 1)), rat, s1, true);
        auto b = corpus_curve(rng, k2, std::max(n2, k2 + (s2 == Shape::periodic ? k2 : 1)), !rat && trial % 5 == 0, s2,
                              true);
        SCOPED_TRACE(testing::Message() << "trial " << trial << " orders " << k1 << "," << k2);
        const SislResult sisl = sisl_of(a->get(), b->get());
        if (sisl.stat < 0 || !sisl.overs.empty() || !clean(a->get(), b->get(), sisl.hits)) continue;
        const OccResult occ = occ_of(a->get(), b->get());
        if (occ.segments > 0 || !clean(a->get(), b->get(), occ.hits)) continue;
        const Results r = intersect(a->get(), b->get());
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.overs(), 0);
        expect_hits_on_curves(r, a->get(), b->get());
        // Each peer misses a few crossings the other finds (SISL some on
        // looping spans, OpenCASCADE some at the seam of a closed curve): the
        // truth is the union of both.
        const std::vector<Pair2> both = united(sisl.hits, occ.hits);
        expect_same_hits(both, r, 1e-6, "SISL and OpenCASCADE");
        ++compared;
        with_hits += r.hits() > 0;
    }
    EXPECT_GT(compared, 50);
    EXPECT_GT(with_hits, 35);
}

// A rotation that takes the xy plane into a general position.
void turn_into_space(BScurve* c) {
    const double a = 0.7, b = -0.4;
    const double m[3][3] = {{std::cos(a), -std::sin(a) * std::cos(b), std::sin(a) * std::sin(b)},
                            {std::sin(a), std::cos(a) * std::cos(b), -std::cos(a) * std::sin(b)},
                            {0, std::sin(b), std::cos(b)}};
    for (int i = 0; i < c->num_poles; ++i) {
        double* p = c->poles + 3 * i;
        const double x = p[0], y = p[1], z = p[2];
        for (int r = 0; r < 3; ++r)
            p[r] = m[r][0] * x + m[r][1] * y + m[r][2] * z + (r == 2 ? 0.5 * (c->rational ? c->weights[i] : 1.0) : 0);
    }
    c->planar = FALSE;
}

// A chain of quadratic Bezier pieces through points of a curve at the given
// parameters (piece j passes through points 2j, 2j + 1, 2j + 2 at its
// parameters j, j + 0.5, j + 1), so the chain crosses the curve there in
// space.
std::unique_ptr<OwnedCurve> chain_through(const BScurve* c, const std::vector<double>& params) {
    std::vector<double> knots{0, 0, 0}, pts;
    const int pieces = static_cast<int>(params.size() - 1) / 2;
    for (int j = 0; j < pieces; ++j) {
        const auto p0 = at(c, params[2 * j]), p1 = at(c, params[2 * j + 1]), p2 = at(c, params[2 * j + 2]);
        if (j == 0) pts.insert(pts.end(), p0.begin(), p0.end());
        for (int k = 0; k < 3; ++k)
            pts.push_back(2 * p1[k] - 0.5 * (p0[k] + p2[k]));
        pts.insert(pts.end(), p2.begin(), p2.end());
        if (j + 1 < pieces) knots.insert(knots.end(), 2, j + 1.0);
    }
    knots.insert(knots.end(), 3, static_cast<double>(pieces));
    return std::make_unique<OwnedCurve>(3, knots, pts);
}

TEST(CurveCurve, SpatialPairsMatchSisl) {
    // Truth: SISL's hits united with OpenCASCADE's on the planar pair before
    // it was turned, or with the points a chain was built through.
    std::mt19937 rng(23);
    int compared = 0, with_hits = 0;
    for (int trial = 0; trial < 30; ++trial) {
        const int k1 = 2 + trial % 7, k2 = 3 + (trial / 7) % 6;
        const bool rat = trial % 3 == 1;
        std::unique_ptr<OwnedCurve> a, b;
        std::vector<Pair2> known;
        bool turned = trial % 2 == 0;
        if (turned) {
            a = corpus_curve(rng, k1, k1 + 4, rat, Shape::open, true);
            b = corpus_curve(rng, k2, k2 + 3, !rat, trial % 4 == 0 ? Shape::periodic : Shape::open, true);
            const OccResult occ = occ_of(a->get(), b->get());
            if (occ.segments > 0 || !clean(a->get(), b->get(), occ.hits)) continue;
            known = occ.hits;
            turn_into_space(a->get());
            turn_into_space(b->get());
        } else {
            a = corpus_curve(rng, k1 == 2 ? 4 : k1, k2 + 5, rat, Shape::open, false);
            const double s = a->get()->knots[a->get()->order - 1], e = a->get()->knots[a->get()->num_poles];
            std::vector<double> params;
            std::uniform_real_distribution<double> t(0.02, 0.98);
            for (int i = 0; i < 7; ++i)
                params.push_back(s + (e - s) * t(rng));
            std::sort(params.begin(), params.end());
            b = chain_through(a->get(), params);
            for (int i = 0; i < 7; ++i)
                known.push_back({params[i], 0.5 * i});
        }
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        const SislResult sisl = sisl_of(a->get(), b->get());
        if (sisl.stat < 0 || !sisl.overs.empty() || !clean(a->get(), b->get(), sisl.hits)) continue;
        const Results r = intersect(a->get(), b->get());
        ASSERT_EQ(r.rc, 0);
        expect_hits_on_curves(r, a->get(), b->get());
        expect_same_hits(united(sisl.hits, known), r, 1e-6, "SISL and the construction");
        ++compared;
        with_hits += r.hits() > 0;
    }
    EXPECT_GT(compared, 22);
    EXPECT_GT(with_hits, 15);
}

TEST(CurveCurve, ParametersBelongToTheCallersCurvesWhicheverHasMoreSpans) {
    std::mt19937 rng(5);
    auto few = corpus_curve(rng, 3, 4, true, Shape::open, true);
    auto many = corpus_curve(rng, 4, 30, false, Shape::open, true);
    const Results r12 = check_result_convention(call_of(few->get(), many->get()), "fewer spans first");
    const Results r21 = check_result_convention(call_of(many->get(), few->get()), "more spans first");
    ASSERT_EQ(r12.rc, 0);
    ASSERT_GT(r12.hits(), 1);
    expect_hits_on_curves(r12, few->get(), many->get());
    expect_hits_on_curves(r21, many->get(), few->get());
    expect_swapped_twin(r12, r21, 1e-9);
}

std::unique_ptr<OwnedCurve> profile_curve(const Profile& p) {
    return std::make_unique<OwnedCurve>(p.order, p.knots, p.points, p.weights);
}

std::unique_ptr<OwnedCurve> circle(double cx, double cy, double r) {
    const double c[3] = {cx, cy, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    auto cv = profile_curve(arc_profile(c, x, y, r, 2 * M_PI));
    (*cv)->phy_closed = TRUE;
    return cv;
}

std::unique_ptr<OwnedCurve> cubic_line(double x0, double y0, double x1, double y1) {
    std::vector<double> pts;
    for (int i = 0; i < 4; ++i)
        pts.insert(pts.end(), {x0 + (x1 - x0) * i / 3.0, y0 + (y1 - y0) * i / 3.0, 0});
    return std::make_unique<OwnedCurve>(4, std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}, pts);
}

TEST(CurveCurve, TangentialContactsGiveOneHit) {
    struct Case {
        const char* what;
        std::unique_ptr<OwnedCurve> a, b;
        double x, y;
    };
    std::vector<double> par{-2, 4, 0, 0, -4, 0, 2, 4, 0}; // y = x^2 on [-2, 2]
    std::vector<Case> cases;
    cases.push_back({"circle and tangent line", circle(0, 0, 1), cubic_line(-2, 1, 3, 1), 0, 1});
    cases.push_back({"circles touching outside", circle(0, 0, 1), circle(3, 0, 2), 1, 0});
    cases.push_back({"circles touching inside", circle(0, 0, 3), circle(1, 0, 2), 3, 0});
    cases.push_back({"parabola at its vertex",
                     std::make_unique<OwnedCurve>(3, std::vector<double>{0, 0, 0, 1, 1, 1}, par),
                     cubic_line(-3, 0, 2, 0), 0, 0});
    // A corner 0.5e-6 (within dist_tol) short of a line: the span boxes
    // are that far apart, in either argument order.
    const std::vector<double> corner_knots{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2};
    const std::vector<double> corner{0, 1, 0, 1, 1, 0, 2, 0.5, 0, 3, 0, 0, 2, -0.5, 0, 1, -1, 0, 0, -1, 0};
    cases.push_back({"corner short of a line", std::make_unique<OwnedCurve>(4, corner_knots, corner),
                     cubic_line(3 + 0.5e-6, -2, 3 + 0.5e-6, 2), 3, 0});
    cases.push_back({"line short of a corner", cubic_line(3 + 0.5e-6, -2, 3 + 0.5e-6, 2),
                     std::make_unique<OwnedCurve>(4, corner_knots, corner), 3, 0});
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int16_t merge : {1, 0}) {
            const Results r = intersect(c.a->get(), c.b->get(), merge);
            ASSERT_EQ(r.rc, 0);
            EXPECT_EQ(r.overs(), 0);
            ASSERT_EQ(r.hits(), 1);
            // A touch is fixed to about the square root of dist_tol along the curves.
            EXPECT_NEAR(r.pts[0], c.x, 2e-3);
            EXPECT_NEAR(r.pts[1], c.y, 1e-5);
        }
    }
}

// The part of a curve between u0 and u1 as a new curve.
std::unique_ptr<OwnedCurve> part_of(BScurve* c, double u0, double u1) {
    auto out = copy_of(c);
    int32_t rc = 0;
    const BSboolean planar = FALSE;
    EXPECT_TRUE(BSactivsplt(&rc, c, &u0, &u1, out->get(), &planar));
    EXPECT_EQ(rc, 0);
    return out;
}

// Knots mapped by u -> s u + t (s < 0 reverses the curve).
void reparametrise(BScurve* c, double s, double t) {
    const int n = c->num_poles, m = c->num_knots;
    std::vector<double> k(c->knots, c->knots + m);
    for (int i = 0; i < m; ++i)
        c->knots[i] = s * (s > 0 ? k[i] : k[m - 1 - i]) + t;
    if (s < 0) {
        for (int i = 0; i < n / 2; ++i) {
            for (int x = 0; x < 3; ++x)
                std::swap(c->poles[3 * i + x], c->poles[3 * (n - 1 - i) + x]);
            if (c->rational) std::swap(c->weights[i], c->weights[n - 1 - i]);
        }
    }
}

TEST(CurveCurve, CurveAgainstItsOwnPartGivesOneOverlap) {
    std::mt19937 rng(3);
    for (bool rational : {false, true}) {
        auto cv = corpus_curve(rng, 4, 9, rational, Shape::open, false);
        const double s = cv->get()->knots[3], e = cv->get()->knots[9];
        const double u0 = s + 0.23 * (e - s), u1 = s + 0.71 * (e - s);
        struct Variant {
            const char* what;
            double scale, shift;
        } variants[] = {{"as cut", 1, 0}, {"reparametrised", 2.5, -7}, {"reversed", -1, 3}};
        for (const Variant& v : variants) {
            SCOPED_TRACE(testing::Message() << v.what << (rational ? " rational" : ""));
            auto part = part_of(cv->get(), u0, u1);
            reparametrise(part->get(), v.scale, v.shift);
            const double p0 = v.scale * (v.scale > 0 ? u0 : u1) + v.shift, p1 = v.scale * (v.scale > 0 ? u1 : u0) + v.shift;
            for (int16_t merge : {1, 0}) {
                const Results r = intersect(cv->get(), part->get(), merge);
                ASSERT_EQ(r.rc, 0);
                EXPECT_EQ(r.hits(), 0);
                ASSERT_EQ(r.overs(), 1);
                EXPECT_NEAR(r.over_par1[0], u0, 1e-6);
                EXPECT_NEAR(r.over_par1[1], u1, 1e-6);
                // The second curve's parameters of the same two ends.
                EXPECT_NEAR(r.over_par2[0], v.scale > 0 ? p0 : p1, 1e-5);
                EXPECT_NEAR(r.over_par2[1], v.scale > 0 ? p1 : p0, 1e-5);
                const Results t = intersect(part->get(), cv->get(), merge);
                ASSERT_EQ(t.overs(), 1);
                EXPECT_NEAR(t.over_par2[0] + t.over_par2[1], u0 + u1, 1e-5);
            }
        }
    }
}

TEST(CurveCurve, EndToEndTouchesAndSeamsGiveOneHit) {
    // Two cubics meeting end to end, at an angle and smoothly.
    OwnedCurve a(4, {0, 0, 0, 0, 1, 2, 2, 2, 2}, {0, 0, 0, 1, 1, 0, 2, -1, 0, 3, 0, 0, 4, 0.5, 0});
    OwnedCurve b(4, {5, 5, 5, 5, 6, 6, 6, 6}, {4, 0.5, 0, 5, 2, 0, 6, 1, 0, 7, 3, 0});
    OwnedCurve c(4, {0, 0, 0, 0, 1, 1, 1, 1}, {4, 0.5, 0, 5, 1, 0, 6, 0, 0, 7, 1, 0});
    for (BScurve* other : {b.get(), c.get()}) {
        const Results r = intersect(a.get(), other);
        ASSERT_EQ(r.rc, 0);
        ASSERT_EQ(r.hits(), 1);
        EXPECT_NEAR(r.par1[0], 2.0, 1e-9);
        EXPECT_NEAR(r.par2[0], other->knots[3], 1e-9);
    }
    // Lines through the seam of a closed and of a periodic curve cross it
    // twice, once at the seam: no second hit there.
    auto closed = circle(0, 0, 1);
    auto line = cubic_line(-0.5, -1.5, 2, 1); // through (0, -1) and the seam (1, 0)
    std::vector<double> k, pts;
    for (int i = 0; i < 11; ++i)
        k.push_back(i);
    for (int i = 0; i < 7; ++i) {
        const double t = 2 * M_PI * i / 4 + M_PI / 4;
        pts.insert(pts.end(), {std::cos(t), std::sin(t), 0});
    }
    OwnedCurve periodic(4, k, pts);
    periodic->periodic = TRUE;
    periodic->phy_closed = TRUE;
    const auto seam = at(periodic.get(), 3.0);
    auto through = cubic_line(seam[0] - 1, seam[1] - 2, seam[0] + 1, seam[1] + 2);
    const std::array<double, 3> circle_seam{1, 0, 0};
    for (auto [cv, ln, s] : {std::tuple{closed->get(), line->get(), circle_seam},
                             std::tuple{periodic.get(), through->get(), seam}})
        for (int16_t merge : {1, 0}) {
            const Results r = intersect(cv, ln, merge);
            ASSERT_EQ(r.rc, 0);
            ASSERT_EQ(r.hits(), 2);
            EXPECT_LT(std::min(dist(s, r.pts.data()), dist(s, r.pts.data() + 3)), 1e-6);
            expect_hits_on_curves(r, cv, ln);
        }
}

// A straight piecewise-cubic curve along x and one that runs on it for a
// unit and bumps over the next: n separate overlaps (each over two spans of
// the line, joined); or a zigzag across it: 2n crossings.
std::unique_ptr<OwnedCurve> axis(int n) {
    std::vector<double> k{0, 0, 0, 0}, pts{0, 0, 0};
    for (int i = 0; i < n; ++i) {
        pts.insert(pts.end(), {i + 1 / 3.0, 0, 0, i + 2 / 3.0, 0, 0, i + 1.0, 0, 0});
        if (i + 1 < n) k.insert(k.end(), 3, i + 1.0);
    }
    k.insert(k.end(), 4, static_cast<double>(n));
    return std::make_unique<OwnedCurve>(4, k, pts);
}

std::unique_ptr<OwnedCurve> bumps(int n, bool zigzag) {
    std::vector<double> k{0, 0, 0, 0}, pts{0.1, zigzag ? -1.0 : 0.0, 0};
    for (int i = 0; i < 2 * n; ++i) {
        const double x = 0.1 + i;
        if (zigzag) {
            const double y = i % 2 ? -1.0 : 1.0;
            pts.insert(pts.end(), {x + 1 / 3.0, -y / 3, 0, x + 2 / 3.0, y / 3, 0, x + 1.0, y, 0});
        } else {
            const double y = i % 2 ? 1.0 : 0.0;
            pts.insert(pts.end(), {x + 1 / 3.0, y, 0, x + 2 / 3.0, y, 0, x + 1.0, 0, 0});
        }
        if (i + 1 < 2 * n) k.insert(k.end(), 3, i + 1.0);
    }
    k.insert(k.end(), 4, 2.0 * n);
    return std::make_unique<OwnedCurve>(4, k, pts);
}

TEST(CurveCurve, AccumulatorsGrowBeyondAHundredHitsAndOverlaps) {
    auto line = axis(260);
    auto zig = bumps(70, true), bump = bumps(120, false);
    const Results h = check_result_convention(call_of(line->get(), zig->get()), "crossings");
    ASSERT_EQ(h.rc, 0);
    EXPECT_EQ(h.hits(), 140);
    EXPECT_EQ(h.overs(), 0);
    expect_hits_on_curves(h, line->get(), zig->get());
    const Results o = check_result_convention(call_of(bump->get(), line->get()), "overlaps");
    ASSERT_EQ(o.rc, 0);
    EXPECT_EQ(o.overs(), 120);
    // The last bump ends on the line: one touch.
    ASSERT_EQ(o.hits(), 1);
    EXPECT_NEAR(o.par1[0], 240.0, 1e-9);
    for (int32_t i = 0; i < o.overs(); ++i) {
        EXPECT_NEAR(o.over_par1[2 * i], 2.0 * i, 1e-9);
        EXPECT_NEAR(o.over_par2[2 * i + 1], 2.0 * i + 1.1, 1e-9);
    }
}

TEST(CurveCurve, NearCoincidentSpansStayInsideTheirRoom) {
    // Order-16 zigzags a hair apart whose ends lie off each other: a great
    // many Newton seeds converge, each a hit within dist_tol. Under the
    // sanitizer any write past the span pair's fixed area fails the test.
    std::vector<double> c1, c2, knots(16, 0.0);
    knots.insert(knots.end(), 16, 1.0);
    for (int i = 0; i < 16; ++i) {
        c1.insert(c1.end(), {0.1 * i, (i % 2) ? 1.0 : -1.0, 0});
        c2.insert(c2.end(), {0.1 * i, (i % 2) ? 1.0 : -1.0, (i == 0 || i == 15) ? 1e-2 : 2e-7});
    }
    OwnedCurve a(16, knots, c1), b(16, knots, c2);
    for (auto [x, y] : {std::pair{a.get(), b.get()}, std::pair{b.get(), a.get()}})
        for (int16_t merge : {1, 0}) {
            const Results r = intersect(x, y, merge, 20);
            ASSERT_EQ(r.rc, 0);
            EXPECT_GT(r.hits(), 50);
            EXPECT_EQ(r.overs(), 0);
            // A hit standing for a cluster of seeds is the cluster's mid
            // point projected onto each span: within dist_tol of both, so
            // within twice that of each other.
            expect_hits_on_curves(r, x, y, 2 * BSparameters[BSTOLDIST]);
        }
}

TEST(CurveCurve, EntryChecks) {
    std::vector<double> k17(17, 0.0), c17;
    k17.insert(k17.end(), 17, 1.0);
    for (int i = 0; i < 17; ++i)
        c17.insert(c17.end(), {double(i), double(i % 3), 0});
    OwnedCurve big(17, k17, c17);
    auto ok = cubic_line(0, 0, 5, 2);
    EXPECT_EQ(intersect(big.get(), ok->get()).rc, 2);
    EXPECT_EQ(intersect(ok->get(), big.get()).rc, 2);
    EXPECT_EQ(intersect(nullptr, ok->get()).rc, 3);
    BScurve bad = *ok->get();
    bad.num_knots = 7;
    EXPECT_EQ(intersect(ok->get(), &bad).rc, -2);
}

TEST(CurveCurve, LinesAndPointCurvesGoToTheLineIntersectors) {
    // Rational two-pole lines: parameters of the rational curves.
    OwnedCurve l1(2, {0, 0, 2, 2}, {0, 0, 0, 4, 4, 0}, {1, 3});
    OwnedCurve l2(2, {1, 1, 3, 3}, {0, 4, 0, 4, 0, 0});
    const Results r = intersect(l1.get(), l2.get());
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.hits(), 1);
    expect_hits_on_curves(r, l1.get(), l2.get());
    // A two-pole line across a circle goes span by span: two hits.
    auto ring = circle(0, 0, 1);
    OwnedCurve chord(2, {0, 0, 1, 1}, {-2, 0.5, 0, 2, 0.5, 0});
    const Results x = intersect(ring->get(), chord.get());
    ASSERT_EQ(x.rc, 0);
    EXPECT_EQ(x.hits(), 2);
    expect_hits_on_curves(x, ring->get(), chord.get());
    // A rational two-pole line across an arc: the line parameters are those
    // of the rational map, not the fractions between its poles.
    const double o[3] = {0, 0, 0}, ex[3] = {1, 0, 0}, ey[3] = {0, 1, 0};
    auto half = profile_curve(arc_profile(o, ex, ey, 2, M_PI));
    OwnedCurve rchord(2, {2, 2, 5, 5}, {-3, 1, 0, 3, 1.5, 0}, {1, 4});
    for (const bool line_first : {true, false}) {
        BScurve* a = line_first ? rchord.get() : half->get();
        BScurve* b = line_first ? half->get() : rchord.get();
        const Results h = intersect(a, b);
        ASSERT_EQ(h.rc, 0);
        EXPECT_EQ(h.hits(), 2);
        expect_hits_on_curves(h, a, b);
    }
    // A cubic collapsed to a point on another curve: one hit, in the buffer.
    OwnedCurve dot(4, {0, 0, 0, 0, 1, 1, 1, 1}, {1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1, 0});
    auto diag = cubic_line(0, 0, 2, 2);
    const Results p = check_result_convention(call_of(dot.get(), diag->get()), "point");
    ASSERT_EQ(p.hits(), 1);
    EXPECT_NEAR(p.par2[0], 0.5, 1e-9);
    // Pole boxes apart: nothing.
    auto far = cubic_line(10, 10, 12, 11);
    const Results f = intersect(diag->get(), far->get());
    EXPECT_EQ(f.rc, 0);
    EXPECT_EQ(f.hits() + f.overs(), 0);
}

TEST(CurveCurve, SpanPairsAndCurveKinds) {
    OwnedCurve dot1(3, {0, 0, 0, 2, 2, 2}, {1, 1, 0, 1, 1, 0, 1, 1, 0});
    OwnedCurve dot2(3, {4, 4, 4, 6, 6, 6}, {1, 1, 0, 1, 1, 0, 1, 1, 0});
    OwnedCurve seg(2, {0, 0, 1, 1}, {0, 0, 0, 2, 2, 0});
    auto cub = cubic_line(0, 0, 2, 1);
    struct Case {
        BScurve* c;
        int32_t kind;
    } kinds[] = {{dot1.get(), 1}, {seg.get(), 2}, {cub->get(), 3}};
    for (const Case& k : kinds) {
        int32_t kind = 0, rc = -1;
        BScvintkind(k.c, &kind, &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(kind, k.kind);
    }
    // Two point spans at one place: their first end pair is one hit (the
    // other pairs repeat its parameters).
    int32_t n = -1, rc = -1;
    int16_t overlap = -1;
    double pts[3 * 256], pa[256], pb[256];
    BSxspnspn(dot1.get(), dot2.get(), 1, 1, &n, pts, pa, pb, &overlap, &rc);
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(overlap, 0);
    EXPECT_DOUBLE_EQ(pa[0], 0.0);
    EXPECT_DOUBLE_EQ(pb[0], 4.0);
    // A general pair goes to the span intersector: the diagonal segment
    // crosses the flat cubic once.
    OwnedCurve diag(2, {0, 0, 1, 1}, {0, 2, 0, 2, -1, 0});
    BSxspnspn(cub->get(), diag.get(), 3, 2, &n, pts, pa, pb, &overlap, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(overlap, 0);
}

} // namespace
