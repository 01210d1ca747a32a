// Frame transforms of curves and surfaces, the fold of a curve into a plane,
// compatible curve sets, the exchange of u and v and the deletion of surface
// knots with their poles.
#include "support/owned_curves.h"
#include "support/owned_surface.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace splinemath_test;

// A rotation (unit rows), an origin away from zero and a scale not 1.
struct Frame {
    // The origin is off zero and the scale is off 1 so that a transform which drops the shift,
    // drops the scale or swaps their order gives different numbers from the expected ones.
    double origin[3] = {1.5, -2.0, 0.75};
    double M[9];
    double scale = 2.5;
    // The rows are built from two angles, so they are unit and mutually perpendicular up to
    // rounding and the third equals the first crossed with the second. The inverse transform
    // relies on this: it can use the transposed matrix in place of a true inverse.
    Frame() {
        const double a = 0.7, b = -0.4;
        const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
        const double m[9] = {ca, sa, 0, -sa * cb, ca * cb, sb, sa * sb, -ca * sb, cb};
        std::memcpy(M, m, sizeof m);
    }
};

// Maps a curve into the frame and back, once without and once with weights. The way in is checked
// against a pole worked out by hand, so two transforms that are wrong but cancel each other do not
// pass.
TEST(FrameTransform, CurveWorldToLocalAndBackIsTheIdentity) {
    std::mt19937 rng(1);
    const Frame f;
    for (bool rational : {false, true}) {
        // Order 4 with 9 poles gives 4 + 9 = 13 knots, which is the count the knot comparison
        // below uses.
        CurveData d = random_curve_data(rng, 4, 9, rational);
        OwnedCurve cv(d.order, d.knots, d.cartesian, d.weights);
        // Both outputs are built from the input data to get arrays of the right size. They
        // therefore start out equal to the input, and the hand-mapped pole is what tells a
        // transformed result from this starting content.
        OwnedCurve local(d.order, d.knots, d.cartesian, d.weights),
            back(d.order, d.knots, d.cartesian, d.weights);
        int32_t rc = 0;
        ASSERT_TRUE(BScvoton(&rc, f.origin, f.M, &f.scale, cv.get(), local.get()));
        ASSERT_EQ(rc, 0);
        // One pole mapped by hand: local = scale M (world - origin).
        const double w0 = rational ? cv->weights[0] : 1.0;
        // Poles of a rational curve are stored multiplied by their weight, so both sides are
        // divided by w0 before they are compared. Local coordinate r is the dot product of row r
        // with the shifted point, times the scale.
        for (int r = 0; r < 3; ++r) {
            double s = 0.0;
            for (int c = 0; c < 3; ++c)
                s += f.M[3 * r + c] * (cv->poles[c] / w0 - f.origin[c]);
            EXPECT_NEAR(local->poles[r] / w0, f.scale * s, 1e-12);
        }
        ASSERT_TRUE(BScvntoo(&rc, f.origin, f.M, &f.scale, local.get(), back.get()));
        ASSERT_EQ(rc, 0);
        // Poles up to 5 * 3 in size pass through two 3x3 products: 1e-12
        // is a few hundred ulps of them.
        for (int i = 0; i < 3 * 9; ++i)
            EXPECT_NEAR(back->poles[i], cv->poles[i], 1e-12) << i;
        // A frame change moves poles and nothing else, so the knots must come back bit for bit and
        // no tolerance is allowed.
        EXPECT_EQ(std::memcmp(back->knots, cv->knots, 13 * sizeof(double)), 0);
        if (rational) {
            EXPECT_EQ(std::memcmp(back->weights, cv->weights, 9 * sizeof(double)), 0);
        }
    }
}

// Unlike the curve test this maps each of the 30 poles by hand, so a mix-up of the u and v counts
// while walking the net would show.
TEST(FrameTransform, SurfaceToLocalMapsEveryPole) {
    std::mt19937 rng(2);
    const Frame f;
    DataSurface sf(random_surface_data(rng, 3, 4, 5, 6, true));
    SurfaceRoom out(sf.get());
    int32_t rc = 0;
    BSsfoton(f.origin, f.M, &f.scale, sf.get(), out.get(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(out->u_num_poles, 5);
    EXPECT_EQ(out->v_num_poles, 6);
    for (int i = 0; i < 30; ++i) {
        const double w = sf->weights[i];
        // The weight has to match exactly because it is then used to divide the output pole. A
        // wrong weight would otherwise look like a wrong position.
        ASSERT_EQ(out->weights[i], w);
        for (int r = 0; r < 3; ++r) {
            double s = 0.0;
            for (int c = 0; c < 3; ++c)
                s += f.M[3 * r + c] * (sf->poles[3 * i + c] / w - f.origin[c]);
            EXPECT_NEAR(out->poles[3 * i + r] / w, f.scale * s, 1e-12) << i;
        }
    }
}

// Each pole is turned about the axis into the plane, on the V side for plus and on the opposite
// side for minus. Pole (-1, 0, -2) lies 3 away from the axis, so it goes to (-1, -3, 1) in plus
// and to (-1, 3, 1) in minus.
TEST(FoldIntoPlane, PolesKeepTheirAxisPositionAndDistance) {
    // Plane z = 1 (normal given unnormalised), axis along x through (0, 0, 1)
    // with a direction of length 2: V = a x n = (0, -1, 0).
    const double plane_point[3] = {4, 5, 1}, normal[3] = {0, 0, 3};
    const double axis_point[3] = {0, 0, 1}, axis_dir[3] = {2, 0, 0};
    const std::vector<double> knots = {0, 0, 0, 0.5, 1, 1, 1};
    const std::vector<double> poles = {1, 2, 3, -1, 0, -2, 2, 1, 1, 3, -2, 5};
    const std::vector<double> weights = {1, 2, 0.5, 1.5};
    for (bool rational : {false, true}) {
        OwnedCurve cv(3, knots, poles, rational ? weights : std::vector<double>{});
        int32_t rc = 0;
        // The input carries boundaries; the outputs must carry none.
        double bounds[2] = {0.2, 0.4};
        // One boundary needs two doubles, a start and an end parameter. The array lives on the
        // stack and is only lent to the curve for the length of the call.
        cv->num_boundaries = 1;
        cv->boundaries = bounds;
        OwnedCurve plus(3, knots, poles, rational ? weights : std::vector<double>{});
        OwnedCurve minus(3, knots, poles, rational ? weights : std::vector<double>{});
        // A stale count that the call has to reset. Without it the check for zero boundaries could
        // pass on an output that was never written.
        plus->num_boundaries = 5;
        BSrot_cv_pl(cv.get(), plane_point, normal, axis_point, axis_dir, plus.get(), minus.get(), &rc);
        // The array is declared after the curve and so ends before it. It must be detached here,
        // ahead of the first ASSERT, because a failing ASSERT leaves the test at once and the
        // curve would be destroyed with a pointer to a dead array.
        cv->num_boundaries = 0;
        cv->boundaries = nullptr;
        ASSERT_EQ(rc, 0);
        for (BScurve* out : {plus.get(), minus.get()}) {
            EXPECT_EQ(out->num_boundaries, 0);
            EXPECT_EQ(out->boundaries, nullptr);
            EXPECT_EQ(out->planar, TRUE);
            EXPECT_EQ(out->order, 3);
            EXPECT_EQ(out->rational, rational ? TRUE : FALSE);
        }
        for (int i = 0; i < 4; ++i) {
            const double* p = &poles[3 * i];
            // The axis runs along x at y = 0, z = 1, so the distance of a pole from it is taken
            // from y and z - 1 alone, and x is its position along the axis.
            const double d = std::hypot(p[1], p[2] - 1.0);
            const double w = rational ? weights[i] : 1.0;
            const double want_plus[3] = {p[0], -d, 1.0}, want_minus[3] = {p[0], d, 1.0};
            for (int c = 0; c < 3; ++c) {
                // A projection and a square root: a few ulps of values below 10.
                EXPECT_NEAR(plus->poles[3 * i + c] / w, want_plus[c], 1e-13) << i;
                EXPECT_NEAR(minus->poles[3 * i + c] / w, want_minus[c], 1e-13) << i;
            }
            if (rational) {
                // Folding moves points and leaves weights alone, hence exact equality here while
                // the poles get a tolerance.
                EXPECT_EQ(plus->weights[i], w);
            }
        }
    }
}

// Two kinds of refusal are told apart by code: -2 for an axis that is not in the plane, by
// direction or by position, and -6 for a normal or an axis direction of length zero.
TEST(FoldIntoPlane, RefusesAnAxisOutOfThePlaneAndZeroVectors) {
    const std::vector<double> knots = {0, 0, 1, 1}, poles = {0, 1, 1, 2, 1, 0};
    OwnedCurve cv(2, knots, poles), plus(2, knots, poles), minus(2, knots, poles);
    const double pp[3] = {0, 0, 0}, n[3] = {0, 0, 1}, zero[3] = {0, 0, 0};
    // Both offsets are 1e-3 in z, with the plane at z = 0: one lifts the axis point off the plane,
    // the other tilts the direction out of it.
    const double ap[3] = {0, 0, 0}, off[3] = {0, 0, 1e-3}, a[3] = {1, 0, 0}, tilted[3] = {1, 0, 1e-3};
    struct Case {
        const double *normal, *axis_point, *axis_dir;
        int32_t code;
    };
    const Case cases[] = {{n, ap, tilted, -2}, {n, off, a, -2}, {zero, ap, a, -6}, {n, ap, zero, -6}};
    for (const Case& c : cases) {
        BSdbginit();
        int32_t rc = 0;
        BSrot_cv_pl(cv.get(), pp, c.normal, c.axis_point, c.axis_dir, plus.get(), minus.get(), &rc);
        EXPECT_EQ(rc, c.code);
        // Only the last name is compared, because a lower routine that fails first may have put
        // its own name in the trace before this one.
        EXPECT_EQ(trace_names().back(), "BSrot_cv_pl");
    }
}

// Results of BSmkcvscp, released at the end.
struct Compatible {
    // The entries start as null, so the destructor can tell a result that was handed over from a
    // slot the call left alone. The struct owns these curves and must not be copied, or both
    // copies would free the same pointers.
    std::vector<BScurve*> out;
    // A start value that is neither 0 nor one of the expected codes, so a call that forgets to set
    // its status is noticed.
    int32_t rc = -99;
    explicit Compatible(std::vector<BScurve*> in) : out(in.size(), nullptr) {
        BSmkcvscp(static_cast<int32_t>(in.size()), in.data(), out.data(), &rc);
    }
    ~Compatible() {
        int32_t r = 0;
        for (BScurve* c : out)
            if (c) BSfreecv(&r, c);
    }
};

std::vector<double> point(const BScurve* cv, double u) {
    std::vector<double> p(3);
    int32_t rc = 0;
    BScveval(cv, u, 0, p.data(), &rc);
    return p;
}

// All results share order, knots and flags, and result i traces input i
// at the parameters mapped linearly onto [0, 1].
void expect_compatible_reproducing(const std::vector<BScurve*>& in, const Compatible& c,
                                   const std::string& where) {
    // An ASSERT in a helper leaves the helper but not the test that called it, so the caller has
    // to look at rc again before it touches the results.
    ASSERT_EQ(c.rc, 0) << where;
    const BScurve* first = c.out[0];
    for (size_t i = 0; i < in.size(); ++i) {
        const BScurve* r = c.out[i];
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->order, first->order) << where;
        ASSERT_EQ(r->num_poles, first->num_poles) << where;
        // Compared as bytes: the results must share one knot vector to the last bit, not merely
        // within a tolerance.
        EXPECT_EQ(std::memcmp(r->knots, first->knots, r->num_knots * sizeof(double)), 0)
            << where << " curve " << i;
        EXPECT_EQ(r->rational, first->rational) << where;
        EXPECT_EQ(r->phy_closed, first->phy_closed) << where;
        EXPECT_EQ(r->periodic, FALSE);
        EXPECT_EQ(r->knots[0], 0.0);
        EXPECT_EQ(r->knots[r->num_knots - 1], 1.0);
        const BScurve* cv = in[i];
        // The curve is defined from knot order - 1 to knot num_poles. For order 4, five poles and
        // knots 2 2 2 2 3 4 4 4 4 these are knots 3 and 5, so the range is [2, 4] and t = 0.25 is
        // compared with the input at 2.5.
        const double a = cv->knots[cv->order - 1], b = cv->knots[cv->num_poles];
        for (int s = 0; s <= 20; ++s) {
            const double t = s / 20.0;
            const auto p = point(r, t), q = point(cv, a + (b - a) * t);
            // Insertion, degree raising and the averaging of knots closer
            // than the knot tolerance move points by far less than 1e-6.
            EXPECT_LT(distance(p.data(), q.data()), 1e-6) << where << " curve " << i << " t " << t;
        }
    }
}

TEST(CompatibleCurves, TabledCasesShareOneKnotVectorAndReproduceTheirInputs) {
    // Empty weights mean a polynomial curve. The closed flag is set by hand and need not agree
    // with the poles, because the test looks at how the flags of the inputs combine and not at the
    // geometry.
    struct Input {
        int order;
        std::vector<double> knots, poles, weights;
        bool closed;
    };
    struct Case {
        const char* name;
        std::vector<Input> inputs;
        std::vector<double> knots; // expected shared knots, empty: not checked
        // The results are rational as soon as one input is, but closed only if the inputs are all
        // closed: one closed curve next to an open one gives an open set.
        bool rational, closed;
    };
    const std::vector<double> p3 = {0, 0, 0, 1, 2, 0, 2, 0, 1};
    const std::vector<double> p4 = {0, 1, 0, 1, 3, 1, 3, 2, 0, 4, 0, 2};
    const std::vector<double> p5 = {0, 0, 0, 1, 2, 0, 2, 3, 1, 3, 1, 0, 4, 0, 1};
    const std::vector<double> p5b = {0, 0, 1, 1, 1, 0, 2, 2, 2, 3, 3, 0, 5, 0, 0};
    // Control polygons shorter than 1: the knot tolerances are basis_tol.
    const std::vector<double> small5 = {0, 0, 0, 0.1, 0.2, 0, 0.2, 0.3, 0.1, 0.3, 0.1, 0, 0.4, 0, 0.1};
    // The small sets are the five-pole sets above multiplied by 0.1.
    const std::vector<double> small5b = {0, 0, 0.1, 0.1, 0.1, 0, 0.2, 0.2, 0.2, 0.3, 0.3, 0, 0.5, 0, 0};
    const std::vector<double> closed5 = {0, 0, 0, 1, 2, 0, 2, 3, 1, 1, -1, 0, 0, 0, 0};
    // Expected knots follow from three steps. Ranges are mapped onto [0, 1], so 3 in [2, 4]
    // becomes 0.5. Raising a curve by k degrees adds k to the multiplicity of its interior knots,
    // so 0.7 in the order 2 curve counts three times at order 4. The merge then takes the highest
    // multiplicity of each value: 1 against 3 gives 3. Close values are averaged, as 0.5 and
    // 0.5000001 to 0.50000005.
    const Case cases[] = {
        {"quadratic and cubic Bezier",
         {{3, {0, 0, 0, 1, 1, 1}, p3, {}, false}, {4, {0, 0, 0, 0, 1, 1, 1, 1}, p4, {}, false}},
         {0, 0, 0, 0, 1, 1, 1, 1},
         false,
         false},
        {"interior knots closer than the knot tolerance",
         {{4, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, small5, {}, false},
          {4, {0, 0, 0, 0, 0.5000001, 1, 1, 1, 1}, small5b, {}, false}},
         {0, 0, 0, 0, 0.50000005, 1, 1, 1, 1},
         false,
         false},
        {"different interior knots",
         {{4, {0, 0, 0, 0, 0.3, 1, 1, 1, 1}, p5, {}, false},
          {4, {0, 0, 0, 0, 0.6, 1, 1, 1, 1}, p5b, {}, false}},
         {0, 0, 0, 0, 0.3, 0.6, 1, 1, 1, 1},
         false,
         false},
        {"one rational, one closed, ranges not [0, 1]",
         {{4, {2, 2, 2, 2, 3, 4, 4, 4, 4}, closed5, {1, 2, 0.5, 3, 1}, true},
          {4, {0, 0, 0, 0, 5, 10, 10, 10, 10}, p5b, {}, false}},
         {0, 0, 0, 0, 0.5, 1, 1, 1, 1},
         true,
         false},
        {"equal values, multiplicities 1 and 2",
         {{4, {0, 0, 0, 0, 0.4, 1, 1, 1, 1}, p5, {}, true}, {3, {0, 0, 0, 0.4, 0.4, 1, 1, 1}, p5b, {}, true}},
         {0, 0, 0, 0, 0.4, 0.4, 0.4, 1, 1, 1, 1},
         false,
         true},
        {"three curves, general merge",
         {{4,
           {0, 0, 0, 0, 0.2, 0.7, 1, 1, 1, 1},
           {0, 0, 0, 1, 1, 0, 2, 0, 1, 3, 1, 1, 4, 0, 0, 5, 1, 0},
           {},
           false},
          {3, {0, 0, 0, 0.5, 1, 1, 1}, {0, 1, 0, 1, 2, 0, 3, 1, 1, 4, 2, 0}, {}, false},
          {2, {0, 0, 0.7, 1, 1}, {0, 0, 2, 1, 1, 2, 3, 0, 2}, {}, false}},
         {0, 0, 0, 0, 0.2, 0.5, 0.5, 0.7, 0.7, 0.7, 1, 1, 1, 1},
         false,
         false},
    };
    for (const Case& c : cases) {
        // The curves are held by pointer so that growing the vector does not move them, and the
        // addresses collected in the input list stay valid.
        std::vector<std::unique_ptr<OwnedCurve>> owned;
        std::vector<BScurve*> in;
        for (const Input& i : c.inputs) {
            owned.push_back(std::make_unique<OwnedCurve>(i.order, i.knots, i.poles, i.weights));
            (*owned.back())->phy_closed = i.closed ? TRUE : FALSE;
            in.push_back(owned.back()->get());
        }
        // The knot tolerance is a global parameter. Whatever the call does with it internally, the
        // caller must find the old value afterwards, so it is compared exactly.
        const double tol_before = BSparameters[BSTOLKNOT];
        Compatible r(in);
        EXPECT_EQ(BSparameters[BSTOLKNOT], tol_before) << c.name;
        expect_compatible_reproducing(in, r, c.name);
        // The helper has already reported the failure, and after a failed call the result slots
        // may be null. Skipping the rest avoids reading through them.
        if (r.rc != 0) continue;
        // Looking at the first result is enough, since the helper has compared order, knots and
        // flags of the others with it.
        EXPECT_EQ(r.out[0]->rational, c.rational ? TRUE : FALSE) << c.name;
        EXPECT_EQ(r.out[0]->phy_closed, c.closed ? TRUE : FALSE) << c.name;
        const std::vector<double> got(r.out[0]->knots, r.out[0]->knots + r.out[0]->num_knots);
        ASSERT_EQ(got.size(), c.knots.size()) << c.name;
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_NEAR(got[k], c.knots[k], 1e-15) << c.name << " knot " << k;
    }
}

TEST(CompatibleCurves, AFullMultiplicityInteriorKnotIsRefusedWithoutResults) {
    // Curve 0 breaks at 0.5 (multiplicity 4 = order); curve 1 has 0.5 once.
    // No insertion below full multiplicity can give them one knot vector.
    const std::vector<double> p8 = {0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0, 4, 2,
                                    0, 5, 1, 0, 6, 0, 0, 7, 1, 0, 8, 0, 1};
    OwnedCurve a(4, {0, 0, 0, 0, 0.5, 0.5, 0.5, 0.5, 0.7, 1, 1, 1, 1}, p8);
    // Ten knots at order 4 need 10 - 4 = 6 poles, hence the first 18 of the 27 coordinates.
    OwnedCurve b(4, {0, 0, 0, 0, 0.5, 0.7, 1, 1, 1, 1}, std::vector<double>(p8.begin(), p8.begin() + 18));
    std::vector<BScurve*> in = {a.get(), b.get()};
    BSdbginit();
    Compatible r(in);
    EXPECT_EQ(r.rc, -2);
    // A refusal must not leave a partial set behind: the slots are still null even though the
    // first curve on its own is valid.
    EXPECT_EQ(r.out[0], nullptr);
    EXPECT_EQ(r.out[1], nullptr);
    EXPECT_EQ(trace_names().back(), "BSmkcvscp");
}

TEST(CompatibleCurves, RefusesFewerThanTwoCurves) {
    OwnedCurve a(2, {0, 0, 1, 1}, {0, 0, 0, 1, 1, 1});
    BScurve* in[1] = {a.get()};
    // The slot is filled with a known pointer that is not null, so the test can tell a slot left
    // alone from one that was cleared.
    BScurve* sentinel = a.get();
    BScurve* out[1] = {sentinel};
    int32_t rc = 0;
    BSdbginit();
    BSmkcvscp(1, in, out, &rc);
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(out[0], sentinel);
    EXPECT_EQ(trace_names(), std::vector<std::string>{"BSmkcvscp"});
}

// The orders and pole counts differ between u and v, so a swap that misses one of them shows in
// the sizes. The first exchange is checked by index, the second against the input as a whole.
TEST(SurfaceExchange, TwiceIsTheIdentityAndOnceTransposes) {
    std::mt19937 rng(9);
    DataSurface sf(random_surface_data(rng, 3, 5, 4, 7, true));
    // One flag is set per direction, and a different one in each, so that after the exchange each
    // has to appear on the other side.
    sf->u_phy_closed = TRUE;
    sf->v_periodic = TRUE;
    SurfaceRoom once(5, 3, 7, 4, true), twice(sf.get());
    // Set before the call and expected to be unchanged after it: the orientation flag is not part
    // of the exchange.
    once->pos_orient = FALSE;
    int32_t rc = 1;
    EXPECT_TRUE(BSexch_u_v(&rc, sf.get(), once.get()));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(once->u_order, 5);
    EXPECT_EQ(once->u_num_poles, 7);
    EXPECT_EQ(once->v_phy_closed, TRUE);
    EXPECT_EQ(once->u_periodic, TRUE);
    EXPECT_EQ(once->pos_orient, FALSE);
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 4; ++i) {
            // Poles are stored with u running fastest. Pole i = 2, j = 3 sits at 3 * 4 + 2 = 14 in
            // the input and at 2 * 7 + 3 = 17 after the exchange. One coordinate is enough here,
            // as the byte comparison further down covers the rest.
            EXPECT_EQ(once->poles[3 * (i * 7 + j) + 1], sf->poles[3 * (j * 4 + i) + 1]);
            EXPECT_EQ(once->weights[i * 7 + j], sf->weights[j * 4 + i]);
        }
    EXPECT_TRUE(BSexch_u_v(&rc, once.get(), twice.get()));
    EXPECT_EQ(twice->u_order, sf->u_order);
    EXPECT_EQ(twice->v_num_knots, sf->v_num_knots);
    EXPECT_EQ(twice->u_phy_closed, TRUE);
    EXPECT_EQ(twice->v_periodic, TRUE);
    EXPECT_EQ(std::memcmp(twice->poles, sf->poles, 3 * 28 * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(twice->weights, sf->weights, 28 * sizeof(double)), 0);
    // The knot counts are poles plus order: 4 + 3 = 7 in u and 7 + 5 = 12 in v.
    EXPECT_EQ(std::memcmp(twice->u_knots, sf->u_knots, 7 * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(twice->v_knots, sf->v_knots, 12 * sizeof(double)), 0);
}

// Snapshot of a surface's counts and arrays.
struct SurfaceSnapshot {
    // The counts must stay declared ahead of the vectors. Members are initialised in order of
    // declaration, and the vector initialisers use the counts to know how far to copy.
    int32_t nu, nv, nuk, nvk;
    std::vector<double> poles, weights, uk, vk;
    explicit SurfaceSnapshot(const BSsurface* s)
        : nu(s->u_num_poles), nv(s->v_num_poles), nuk(s->u_num_knots), nvk(s->v_num_knots),
          poles(s->poles, s->poles + 3 * nu * nv),
          weights(s->weights, s->weights + (s->rational ? nu * nv : 0)), uk(s->u_knots, s->u_knots + nuk),
          vk(s->v_knots, s->v_knots + nvk) {}
    // Compares the counts and arrays member by member with exact doubles, so a single changed bit
    // in a coordinate normally shows as a difference.
    bool operator==(const SurfaceSnapshot&) const = default;
};

// Deletes one u knot and two neighbouring v knots in one call. Neighbours are the harder case,
// because the second index has to allow for the row that is already gone.
TEST(DeleteSurfacePoles, RemovesKnotsWithTheirColumnsAndRows) {
    std::mt19937 rng(12);
    DataSurface sf(random_surface_data(rng, 4, 3, 7, 6, true));
    const SurfaceSnapshot before(sf.get());
    const int32_t u_idx[] = {5}, v_idx[] = {3, 4};
    int32_t rc = 0;
    BSdelpolsf2(1, u_idx, 2, v_idx, sf.get(), &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(sf->u_num_poles, 6);
    ASSERT_EQ(sf->v_num_poles, 4);
    EXPECT_EQ(sf->u_num_knots, 10);
    EXPECT_EQ(sf->v_num_knots, 7);
    // u knot 5 gone; v knots 3 and 4 gone.
    std::vector<double> uk = before.uk, vk = before.vk;
    // The expected knots come from the snapshot, since the call works in place and the old arrays
    // are gone by now. The v range ends before index 5, so it drops knots 3 and 4.
    uk.erase(uk.begin() + 5);
    vk.erase(vk.begin() + 3, vk.begin() + 5);
    EXPECT_EQ(std::vector<double>(sf->u_knots, sf->u_knots + 10), uk);
    EXPECT_EQ(std::vector<double>(sf->v_knots, sf->v_knots + 7), vk);
    // Column 5 - 2 = 3 and rows 3 - 1 - 0 = 2 and 4 - 1 - 1 = 2 (old row 3)
    // removed: old rows 0, 1, 4, 5 and columns 0, 1, 2, 4, 5, 6 remain.
    const int rows[] = {0, 1, 4, 5}, cols[] = {0, 1, 2, 4, 5, 6};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 6; ++i) {
            // The row stride shrinks from 7 to 6 with the deleted column. For j = 2, i = 3 the old
            // pole is 4 * 7 + 4 = 32 and the new one 2 * 6 + 3 = 15. The values are moved and not
            // recomputed, hence the exact comparison.
            const int old = rows[j] * 7 + cols[i], now = j * 6 + i;
            EXPECT_EQ(sf->weights[now], before.weights[old]);
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(sf->poles[3 * now + c], before.poles[3 * old + c]);
        }
}

TEST(DeleteSurfacePoles, ARefusedCallLeavesTheSurfaceAsItWas) {
    std::mt19937 rng(13);
    DataSurface sf(random_surface_data(rng, 4, 3, 7, 6, false));
    // With two poles at order 2 in u, taking one away would leave fewer poles than the order.
    // Index 1 is in range for this surface, so the refusal comes with -1 and not with the -2 of a
    // bad index.
    DataSurface two(random_surface_data(rng, 2, 3, 2, 6, false));
    const SurfaceSnapshot before(sf.get()), before_two(two.get());
    // These lists break one rule at a time: above the range, below it, not ascending, and
    // repeated. The entry 9 is also used alone, as a v index above 6.
    const int32_t good[] = {2, 5}, high[] = {2, 9}, low[] = {1}, unordered[] = {5, 3}, twice[] = {4, 4};
    struct Case {
        BSsurface* sf;
        int32_t nu;
        const int32_t* u;
        int32_t nv;
        const int32_t* v;
        int32_t code;
    };
    // u range [2, 8], v range [1, 6].
    const Case cases[] = {{sf.get(), 2, high, 0, nullptr, -2},   {sf.get(), 1, low, 0, nullptr, -2},
                          {sf.get(), 2, good, 2, unordered, -2}, {sf.get(), 2, twice, 0, nullptr, -2},
                          {sf.get(), 2, good, 1, high + 1, -2},  {sf.get(), -1, good, 0, nullptr, -2},
                          {two.get(), 1, low, 0, nullptr, -1}};
    for (const Case& c : cases) {
        BSdbginit();
        int32_t rc = 0;
        BSdelpolsf2(c.nu, c.u, c.nv, c.v, c.sf, &rc);
        EXPECT_EQ(rc, c.code);
        EXPECT_EQ(trace_names(), std::vector<std::string>{"BSdelpolsf2"});
        // Compared after each refusal. The cases that pair a good u list with a bad v list matter
        // most: they show that both lists are checked before the first pole is moved.
        EXPECT_TRUE(SurfaceSnapshot(sf.get()) == before);
        EXPECT_TRUE(SurfaceSnapshot(two.get()) == before_two);
    }
}

} // namespace
