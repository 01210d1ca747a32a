// Single-knot insertion into curves and surfaces: the shape never changes,
// the in-place contract holds, and the poles agree with SISL's insertion.
#include "support/owned_curves.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <random>
#include <vector>

using namespace splinemath_test;

namespace {

// Sample and pole tolerance: the curves span a few units, and insertion is a
// handful of convex combinations, so rounding stays near 1e-15.
constexpr double kTol = 1e-12;

std::vector<double> poles_of(const BScurve* cv) {
    return {cv->poles, cv->poles + 3 * cv->num_poles};
}
std::vector<double> knots_of(const BScurve* cv) {
    return {cv->knots, cv->knots + cv->num_knots};
}

// Our record against SISL's (homogeneous coefficients when rational).
void expect_same_as_sisl(const BScurve* cv, const SISLCurve* s) {
    // The loops below index SISL's arrays by our pole count, so a mismatch has to end the helper
    // here. ASSERT returns from this function only; the calling test goes on and still frees its
    // curves.
    ASSERT_EQ(cv->num_poles, s->in);
    for (int i = 0; i < cv->num_poles + cv->order; ++i)
        EXPECT_NEAR(cv->knots[i], s->et[i], kTol) << i;
    // SISL packs x w, y w, z w and w together with stride 4, while our record keeps the weighted
    // coordinates at stride 3 and the weights apart. For i = 2 a rational pole is compared as
    // poles[6..8] against coef[8..10] and weights[2] against coef[11], with no division by the
    // weight.
    const int dim = cv->rational ? 4 : 3;
    const double* coef = cv->rational ? s->rcoef : s->ecoef;
    for (int i = 0; i < cv->num_poles; ++i) {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(cv->poles[3 * i + c], coef[dim * i + c], kTol) << i;
        if (cv->rational) {
            EXPECT_NEAR(cv->weights[i], coef[dim * i + 3], kTol) << i;
        }
    }
}

struct InsertCase {
    int order, poles, max_mult;
    bool rational;
    double where; // fraction of the active range
    // Total multiplicity wanted at the parameter, not the number of copies to add: the test
    // subtracts the copies already there before it calls SISL.
    int mult;
};

class CurveInsertion : public ::testing::TestWithParam<InsertCase> {};

TEST_P(CurveInsertion, KeepsShapeAndAgreesWithSisl) {
    const InsertCase c = GetParam();
    std::mt19937 rng(1000 + c.order * 31 + c.poles);
    const CurveData d = random_curve_data(rng, c.order, c.poles, c.rational, c.max_mult);
    for (BSboolean room : {FALSE, TRUE}) {
        OwnedCurve cv(c.order, d.knots, d.cartesian, d.weights, room ? c.mult : 0);
        // The active range runs from knots[order - 1] to knots[poles], indices 3 and 9 for order 4
        // with 9 poles. It is read now because an insertion shifts the knot at index poles.
        const double a = cv->knots[c.order - 1], b = cv->knots[c.poles];
        const std::vector<double> before = curve_samples(cv.get(), a, b);
        double u = a + c.where * (b - a);
        // SISL gets the same values inserted mult times; a snapped value is
        // the existing knot.
        for (int i = c.order; i < c.poles; ++i)
            if (std::fabs(cv->knots[i] - u) <= BSparameters[BSTOLKNOT]) {
                // Without this snap the exact comparison below would count no existing copies, and
                // SISL would get a value slightly off the knot. The first match wins, as the test
                // on several matching knots expects of the library.
                u = cv->knots[i];
                break;
            }
        int existing = 0;
        for (int i = 0; i < cv->num_knots; ++i)
            existing += cv->knots[i] == u;
        SISLCurve* s = to_sisl(cv.get());
        SISLCurve* refined = nullptr;
        int stat = 0;
        // For mult 3 and one existing copy two values are added. The max keeps the count at 0 when
        // enough copies exist; a negative count would turn into a huge vector size.
        std::vector<double> add(std::max(0, c.mult - existing), u);
        // With nothing to add, refined stays null, which later skips both the pole comparison and
        // the free.
        if (!add.empty()) s1018(s, add.data(), static_cast<int>(add.size()), &refined, &stat);
        ASSERT_GE(stat, 0);

        int32_t rc = 0;
        EXPECT_TRUE(BSadd_ktr(&rc, cv.get(), &u, &c.mult, &room));
        EXPECT_EQ(rc, 0);
        EXPECT_LE(max_abs_diff(curve_samples(cv.get(), a, b), before), kTol);
        if (refined) expect_same_as_sisl(cv.get(), refined);
        EXPECT_EQ(cv->num_knots, cv->num_poles + c.order);
        EXPECT_EQ(cv->non_uniform, add.empty() ? FALSE : TRUE);
        if (refined) freeCurve(refined);
        freeCurve(s);
    }
}

// In these cases mult stays at or below order - 1, the largest accepted total. The 5, 5 case is a
// single Bezier span without interior knots that gets a knot of multiplicity 4, so the snapping
// loop has nothing to visit.
INSTANTIATE_TEST_SUITE_P(
    Curves, CurveInsertion,
    ::testing::Values(InsertCase{4, 9, 1, false, 0.37, 1}, InsertCase{4, 9, 1, true, 0.61, 3},
                      InsertCase{2, 5, 1, false, 0.5, 1}, InsertCase{3, 8, 2, true, 0.2, 2},
                      InsertCase{6, 12, 3, true, 0.8, 5}, InsertCase{5, 5, 1, true, 0.5, 4}));

TEST(CurveInsertion, RaisesAnExistingKnotAndAgreesWithSingleInsertion) {
    std::mt19937 rng(7);
    const CurveData d = random_curve_data(rng, 4, 8, true);
    OwnedCurve cv(4, d.knots, d.cartesian, d.weights);
    SISLCurve* s = to_sisl(cv.get());
    SISLCurve* once = nullptr;
    int stat = 0;
    s1017(s, &once, cv->knots[5], &stat);
    ASSERT_GE(stat, 0);
    // This is the total multiplicity, so a knot present once gets one more copy, the same as the
    // one s1017 inserts.
    const int32_t mult = 2;
    int32_t rc = 0;
    // u points into the knot array that the insertion replaces.
    EXPECT_TRUE(BSadd_kt(&rc, cv.get(), &cv->knots[5], &mult));
    expect_same_as_sisl(cv.get(), once);
    freeCurve(once);
    freeCurve(s);
}

TEST(CurveInsertion, ExistingMultiplicityChangesNothing) {
    std::mt19937 rng(8);
    const CurveData d = random_curve_data(rng, 4, 9, true, 3);
    OwnedCurve cv(4, d.knots, d.cartesian, d.weights);
    int32_t m = 1;
    // The run is counted among the interior knots 4 to 8 only; index 9 already starts the end
    // knots for 9 poles at order 4. Asking for exactly m copies leaves nothing to insert.
    for (int i = 5; i < 9 && cv->knots[i] == cv->knots[4]; ++i)
        ++m;
    const double u = cv->knots[4];
    double* poles = cv->poles;
    double* knots = cv->knots;
    double* weights = cv->weights;
    const std::vector<double> p0 = poles_of(cv.get()), k0 = knots_of(cv.get());
    // Equal pointers alone would miss a scratch block left behind, so the count of the library's
    // block list is compared too.
    const int32_t blocks = BSlist_al.count;
    int32_t rc = 0;
    EXPECT_TRUE(BSadd_kt(&rc, cv.get(), &u, &m));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(cv->poles, poles);
    EXPECT_EQ(cv->knots, knots);
    EXPECT_EQ(cv->weights, weights);
    EXPECT_EQ(poles_of(cv.get()), p0);
    EXPECT_EQ(knots_of(cv.get()), k0);
    EXPECT_EQ(cv->non_uniform, FALSE);
    EXPECT_EQ(BSlist_al.count, blocks);
}

TEST(CurveInsertion, RoomKeepsTheArraysAndNoRoomReplacesThem) {
    std::mt19937 rng(9);
    const CurveData d = random_curve_data(rng, 3, 6, true);
    const double u = 0.5 * (d.knots[2] + d.knots[3]) + 0.01;
    const int32_t mult = 2;
    for (BSboolean room : {TRUE, FALSE}) {
        // Two spare places exist in both rounds, so only the room flag decides whether the arrays
        // are kept. Two copies make 6 + 2 = 8 poles and 8 + 3 = 11 knots.
        OwnedCurve cv(3, d.knots, d.cartesian, d.weights, 2);
        double* poles = cv->poles;
        double* knots = cv->knots;
        double* weights = cv->weights;
        const int32_t blocks = BSlist_al.count;
        int32_t rc = 0;
        EXPECT_TRUE(BSadd_ktr(&rc, cv.get(), &u, &mult, &room));
        EXPECT_EQ(cv->num_poles, 8);
        EXPECT_EQ(cv->num_knots, 11);
        EXPECT_EQ(cv->poles == poles, room == TRUE);
        EXPECT_EQ(cv->knots == knots, room == TRUE);
        EXPECT_EQ(cv->weights == weights, room == TRUE);
        EXPECT_EQ(BSlist_al.count, blocks); // the old blocks went back
    }
}

TEST(CurveInsertion, ParameterNearAnEndIsRefusedOrInsertedByFamily) {
    std::mt19937 rng(10);
    const CurveData d = random_curve_data(rng, 4, 7, false);
    // Half a knot tolerance above the start of the active range: BSadd_kt treats this as the end
    // and refuses, while BSadd_kt2r inserts it as a distinct knot.
    const double u = d.knots[3] + 0.5 * BSparameters[BSTOLKNOT];
    const int32_t one = 1;
    {
        OwnedCurve cv(4, d.knots, d.cartesian);
        const std::vector<double> p0 = poles_of(cv.get());
        BSdbginit();
        int32_t rc = 0;
        EXPECT_FALSE(BSadd_kt(&rc, cv.get(), &u, &one));
        EXPECT_EQ(rc, BSINARG);
        EXPECT_EQ(cv->num_poles, 7);
        EXPECT_EQ(poles_of(cv.get()), p0);
        // The inner BSadd_ktr is recorded before its caller BSadd_kt, so the list reads from the
        // point of failure outwards.
        EXPECT_EQ(trace_names(), (std::vector<std::string>{"BSadd_ktr", "BSadd_kt"}));
    }
    {
        OwnedCurve cv(4, d.knots, d.cartesian);
        const std::vector<double> before = curve_samples(cv.get(), d.knots[3], d.knots[7]);
        int32_t rc = 0;
        EXPECT_TRUE(BSadd_kt2r(&rc, cv.get(), &u, &one, FALSE));
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(cv->num_poles, 8);
        EXPECT_EQ(cv->knots[4], u);
        EXPECT_LE(max_abs_diff(curve_samples(cv.get(), d.knots[3], d.knots[7]), before), kTol);
    }
}

TEST(CurveInsertion, RefusesCountsAndMultiplicitiesAboveTheDegree) {
    std::mt19937 rng(11);
    CurveData d = random_curve_data(rng, 4, 8, false);
    d.knots[5] = d.knots[4]; // a double knot
    OwnedCurve cv(4, d.knots, d.cartesian);
    const double u = d.knots[4], mid = 0.5 * (d.knots[6] + d.knots[7]);
    struct Case {
        const double* u;
        int32_t n;
        bool total;
    } cases[] = {{&mid, 4, true}, {&mid, 0, false}, {&mid, 4, false}, {&u, 2, false}};
    // At order 4 the limit is 3 copies. The cases ask for a total of 4, for 0 copies, for 4 new
    // copies, and for 2 more on the double knot, which would make 2 + 2 = 4.
    for (const Case& c : cases) {
        int32_t rc = 0;
        const BSboolean room = FALSE;
        const BSboolean ok = c.total ? BSadd_ktr(&rc, cv.get(), c.u, &c.n, &room)
                                     : BSadd_kt2r(&rc, cv.get(), c.u, &c.n, FALSE);
        EXPECT_FALSE(ok) << c.n;
        EXPECT_EQ(rc, BSINARG) << c.n;
        EXPECT_EQ(cv->num_poles, 8);
    }
    int32_t rc = 0;
    const int32_t one = 1;
    EXPECT_TRUE(BSadd_kt2r(&rc, cv.get(), &u, &one, FALSE)); // 2 + 1 copies is still C0
    EXPECT_EQ(cv->num_poles, 9);
}

// Two interior knots within knot_tol of each other and of u: the copies take
// the first one's value, so the vector stays non-decreasing.
TEST(CurveInsertion, SnapsToTheFirstOfSeveralMatchingKnots) {
    std::mt19937 rng(12);
    CurveData d = random_curve_data(rng, 4, 8, true);
    d.knots[5] = d.knots[4] + 0.6 * BSparameters[BSTOLKNOT];
    OwnedCurve cv(4, d.knots, d.cartesian, d.weights);
    const double a = d.knots[3], b = d.knots[8];
    const std::vector<double> before = curve_samples(cv.get(), a, b);
    // u lies 0.9 tolerances above knots[4] and 0.3 above knots[5], so both match. They count as
    // two of the three wanted copies, and a single insertion gives 9 poles.
    const double u = d.knots[5] + 0.3 * BSparameters[BSTOLKNOT];
    const int32_t mult = 3;
    int32_t rc = 0;
    EXPECT_TRUE(BSadd_kt(&rc, cv.get(), &u, &mult));
    EXPECT_EQ(cv->num_poles, 9);
    EXPECT_EQ(cv->knots[5], d.knots[4]);
    for (int i = 1; i < cv->num_knots; ++i)
        EXPECT_LE(cv->knots[i - 1], cv->knots[i]) << i;
    EXPECT_LE(max_abs_diff(curve_samples(cv.get(), a, b), before), kTol);
}

TEST(CurveInsertion, RejectsBrokenRecords) {
    std::mt19937 rng(13);
    const CurveData d = random_curve_data(rng, 3, 5, false);
    OwnedCurve cv(3, d.knots, d.cartesian);
    const double u = 0.5 * (d.knots[2] + d.knots[5]);
    const int32_t one = 1;
    int32_t rc = 0;
    EXPECT_FALSE(BSadd_kt(&rc, nullptr, &u, &one));
    EXPECT_EQ(rc, BSNULL);
    cv->num_knots = 99;
    EXPECT_FALSE(BSadd_kt(&rc, cv.get(), &u, &one));
    EXPECT_EQ(rc, BSINARG);
    // 5 poles + order 3 = 8 makes the record consistent again, so the NaN case below can fail only
    // on its parameter. Ordered comparisons with NaN are false, so a plain below-or-above range
    // test would let it pass.
    cv->num_knots = 8;
    const double nan = NAN;
    EXPECT_FALSE(BSadd_kt(&rc, cv.get(), &nan, &one));
    EXPECT_EQ(rc, BSINARG);
}

struct SurfaceCase {
    bool in_u, rational;
    BSboolean room;
    int mult;
};

class SurfaceInsertion : public ::testing::TestWithParam<SurfaceCase> {};

TEST_P(SurfaceInsertion, KeepsShapeAndAgreesWithSisl) {
    const SurfaceCase c = GetParam();
    std::mt19937 rng(c.in_u * 2 + c.rational + 40);
    OwnedSurface sf(rng, 4, 3, 6, 5, c.rational, c.room ? c.mult : 0);
    const std::vector<double> before = surface_samples(sf.get());
    // t is read only before the insertion, which may replace the array it points into.
    const double* t = c.in_u ? sf->u_knots : sf->v_knots;
    const int order = c.in_u ? 4 : 3, n = c.in_u ? 6 : 5;
    const double u = t[order - 1] + 0.43 * (t[n] - t[order - 1]);
    SISLSurf* s = to_sisl(sf.get());
    SISLSurf* refined = nullptr;
    std::vector<double> add(c.mult, u);
    int stat = 0;
    if (c.in_u)
        s1025(s, add.data(), c.mult, nullptr, 0, &refined, &stat);
    else
        s1025(s, nullptr, 0, add.data(), c.mult, &refined, &stat);
    ASSERT_GE(stat, 0);
    double* poles = sf->poles;
    int32_t rc = 0;
    const BSboolean ok = c.in_u ? BSadd_uktr(&rc, sf.get(), &u, &c.mult, &c.room)
                                : BSadd_vktr(&rc, sf.get(), &u, &c.mult, &c.room);
    EXPECT_TRUE(ok);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(sf->poles == poles, c.room == TRUE);
    EXPECT_LE(max_abs_diff(surface_samples(sf.get()), before), kTol);
    ASSERT_EQ(sf->u_num_poles, refined->in1);
    ASSERT_EQ(sf->v_num_poles, refined->in2);
    EXPECT_EQ(c.in_u ? sf->u_non_uniform : sf->v_non_uniform, TRUE);
    EXPECT_EQ(c.in_u ? sf->v_non_uniform : sf->u_non_uniform, FALSE);
    const int dim = c.rational ? 4 : 3;
    const double* coef = c.rational ? refined->rcoef : refined->ecoef;
    // The same flat index is used for both pole grids, so this also requires the storage order to
    // match SISL's.
    for (int i = 0; i < sf->u_num_poles * sf->v_num_poles; ++i) {
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(sf->poles[3 * i + k], coef[dim * i + k], kTol) << i;
        if (c.rational) {
            EXPECT_NEAR(sf->weights[i], coef[dim * i + 3], kTol) << i;
        }
    }
    freeSurf(refined);
    freeSurf(s);
}

INSTANTIATE_TEST_SUITE_P(
    Surfaces, SurfaceInsertion,
    ::testing::Values(SurfaceCase{true, false, FALSE, 1}, SurfaceCase{true, true, TRUE, 3},
                      SurfaceCase{true, true, FALSE, 2}, SurfaceCase{false, false, TRUE, 1},
                      SurfaceCase{false, true, FALSE, 2}, SurfaceCase{false, true, TRUE, 2}));

TEST(SurfaceInsertion, RefusesMultiplicityAboveTheDegreeInThatDirection) {
    std::mt19937 rng(50);
    OwnedSurface sf(rng, 4, 3, 6, 5, false);
    const double v = 0.5 * (sf->v_knots[2] + sf->v_knots[5]);
    // Order 3 in v allows at most 2 copies; the same 3 would be accepted in u, where the order is
    // 4.
    const int32_t three = 3;
    const BSboolean room = FALSE;
    int32_t rc = 0;
    EXPECT_FALSE(BSadd_vktr(&rc, sf.get(), &v, &three, &room));
    EXPECT_EQ(rc, BSINARG);
    EXPECT_EQ(sf->v_num_poles, 5);
    // The first knot of the active range counts as outside: insertion here needs a parameter
    // strictly between the ends.
    const double outside = sf->u_knots[3];
    const int32_t one = 1;
    EXPECT_FALSE(BSadd_uktr(&rc, sf.get(), &outside, &one, &room));
    EXPECT_EQ(rc, BSINARG);
}

} // namespace
