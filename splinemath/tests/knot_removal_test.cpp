// Knot removal: removal vectors of exactly inserted knots vanish (and
// OpenCASCADE's RemoveKnot agrees which knots can go), vectors of a run add
// up, rational weights take part, the ranking into classes, and the removal
// of the knots that leave the shape unchanged.
#include "support/curve_snapshot.h"
#include "support/fit_checks.h"
#include "support/occt_curves.h"
#include "support/owned_curves.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace splinemath_test;

// A curve refined exactly onto the knots of cv plus extra (sorted in).
struct Refined {
    std::vector<double> knots, poles, weights;
    BScurve cv{};
    Refined(const BScurve* in, std::vector<double> extra) {
        knots.assign(in->knots, in->knots + in->num_knots);
        knots.insert(knots.end(), extra.begin(), extra.end());
        std::sort(knots.begin(), knots.end());
        const int n = static_cast<int>(knots.size()) - in->order;
        poles.resize(3 * static_cast<size_t>(n));
        weights.resize(static_cast<size_t>(n));
        cv.poles = poles.data();
        cv.knots = knots.data();
        cv.weights = in->rational ? weights.data() : nullptr;
        int32_t rc = 0;
        BSadd_kts(in, n, knots.data(), &cv, &rc);
        EXPECT_EQ(rc, 0);
    }
};

double curve_size(const BScurve* cv) {
    double s = 1.0;
    for (int i = 0; i < cv->num_poles; ++i)
        for (int k = 0; k < 3; ++k)
            s = std::max(s, std::fabs(cv->poles[3 * i + k] / (cv->rational ? cv->weights[i] : 1.0)));
    return s;
}

TEST(KnotRemoval, InsertedKnotsGoAndTheCurveComesBack) {
    std::mt19937 rng(17);
    struct Case {
        int order, poles;
        bool rational;
    } cases[] = {{2, 6, false},
                 {3, 7, true},
                 {4, 8, false},
                 {4, 9, true},
                 {5, 9, false},
                 {6, 11, true},
                 // Knot and vector arrays beyond their local room.
                 {4, 130, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "order " << c.order << (c.rational ? " rational" : ""));
        CurveData d = random_curve_data(rng, c.order, c.poles, c.rational);
        OwnedCurve base(c.order, d.knots, d.cartesian, d.weights);
        // A new simple knot, a new double knot (orders above 2) and, for
        // orders above 3, one more copy of an existing knot.
        const double lo = d.knots[static_cast<size_t>(c.order)],
                     hi = d.knots[static_cast<size_t>(c.order + 1)];
        std::vector<double> extra = {0.5 * (d.knots[static_cast<size_t>(c.order - 1)] + lo)};
        if (c.order > 2) extra.insert(extra.end(), 2, 0.3 * lo + 0.7 * hi);
        if (c.order > 3) extra.push_back(hi);
        Refined r(base.get(), extra);
        const int k = c.order, n = r.cv.num_poles;
        std::vector<double> vecs(3 * static_cast<size_t>(n - k));
        int32_t rc = 0;
        BSrkv_f_kts(&r.cv, vecs.data(), &rc);
        ASSERT_EQ(rc, 0);
        // Which interior copies can go: zero vectors exactly at the inserted
        // copies (the first of each run), and OpenCASCADE says the same of
        // reducing each knot's multiplicity by one.
        Handle(Geom_BSplineCurve) occt = to_occt3d(&r.cv);
        const double size = curve_size(&r.cv);
        int zero = 0;
        for (int i = k; i < n; ++i) {
            if (i > k && r.knots[static_cast<size_t>(i)] == r.knots[static_cast<size_t>(i - 1)]) continue;
            const double* v = vecs.data() + 3 * (i - k);
            const bool ours = std::max({v[0], v[1], v[2]}) <= 1e-10 * size;
            zero += ours;
            int index = 0, mult = 0;
            for (int j = 1; j <= occt->NbKnots(); ++j)
                if (occt->Knot(j) == r.knots[static_cast<size_t>(i)]) index = j, mult = occt->Multiplicity(j);
            ASSERT_GT(index, 0);
            Handle(Geom_BSplineCurve) copy = Handle(Geom_BSplineCurve)::DownCast(occt->Copy());
            const bool theirs = copy->RemoveKnot(index, mult - 1, 1e-8 * size);
            EXPECT_EQ(ours, theirs) << "knot " << r.knots[static_cast<size_t>(i)] << " vector " << v[0] << " "
                                    << v[1] << " " << v[2];
        }
        EXPECT_EQ(zero, c.order > 3 ? 3 : c.order > 2 ? 2 : 1);
        // BSrmktsnchg removes exactly the inserted copies and gives the curve
        // back: its knots, and its poles within 1e-10.
        std::vector<double> poles(3 * static_cast<size_t>(n)), knots(static_cast<size_t>(n + k)),
            w(static_cast<size_t>(n)), removed(static_cast<size_t>(n - k));
        BScurve res{};
        res.poles = poles.data();
        res.knots = knots.data();
        res.weights = c.rational ? w.data() : nullptr;
        int32_t count = -1;
        const std::vector<double> table = tolerance_table();
        BSrmktsnchg(&r.cv, 0, 0.0, &res, &count, removed.data(), &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(tolerance_table(), table);
        ASSERT_EQ(count, static_cast<int>(extra.size()));
        std::vector<double> got(removed.begin(), removed.begin() + count);
        std::sort(extra.begin(), extra.end());
        for (size_t i = 0; i < extra.size(); ++i)
            EXPECT_NEAR(got[i], extra[i], 1e-15);
        ASSERT_EQ(res.num_poles, base->num_poles);
        for (int i = 0; i < res.num_knots; ++i)
            EXPECT_NEAR(res.knots[i], base->knots[i], 1e-15);
        for (int i = 0; i < 3 * res.num_poles; ++i)
            EXPECT_NEAR(res.poles[i], base->poles[i], 1e-10 * size);
        for (int i = 0; c.rational && i < res.num_poles; ++i)
            EXPECT_NEAR(res.weights[i], base->weights[i], 1e-10);
        // One value only: the inserted double knot goes, an original knot
        // does not (the result is then a copy).
        if (c.order > 2) {
            BSrmktsnchg(&r.cv, 1, 0.3 * lo + 0.7 * hi, &res, &count, removed.data(), &rc);
            ASSERT_EQ(rc, 0);
            EXPECT_EQ(count, 2);
            EXPECT_EQ(res.num_poles, n - 2);
        }
        BSrmktsnchg(&r.cv, 1, lo, &res, &count, removed.data(), &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(count, 0);
        ASSERT_EQ(res.num_poles, n);
        EXPECT_EQ(std::vector<double>(res.poles, res.poles + 3 * n), r.poles);
    }
}

TEST(KnotRemoval, OneCopyAndTheVectorsOfARun) {
    std::mt19937 rng(5);
    CurveData d = random_curve_data(rng, 4, 9, false);
    // A triple knot at index 5 .. 7.
    d.knots[6] = d.knots[7] = d.knots[5];
    OwnedCurve cv(4, d.knots, d.cartesian);
    std::vector<double> vecs(3 * 5);
    int32_t rc = 0;
    BSrkv_f_kts(cv.get(), vecs.data(), &rc);
    ASSERT_EQ(rc, 0);
    // The copies removed one by one with BSrm_kt_app: each vector of the run
    // is the sum of its own removal and the one before.
    std::vector<double> p1(3 * 8), k1(12), p2(3 * 7), k2(11), own(3);
    BScurve r1{}, r2{};
    r1.poles = p1.data(), r1.knots = k1.data(), r2.poles = p2.data(), r2.knots = k2.data();
    BSrm_kt_app(cv.get(), 5, &r1, own.data(), &rc); // any index of the run removes its last copy
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(r1.num_poles, 8);
    EXPECT_EQ(r1.num_knots, 12);
    for (int c = 0; c < 3; ++c)
        EXPECT_DOUBLE_EQ(vecs[static_cast<size_t>(3 + c)], own[static_cast<size_t>(c)]);
    std::vector<double> second(3), third(3);
    BSrm_kt_app(&r1, 6, &r2, second.data(), &rc);
    ASSERT_EQ(rc, 0);
    BScurve dummy{};
    BSrm_kt_app(&r2, 5, &dummy, third.data(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(dummy.num_poles, 0) << "a simple knot gives only its vector";
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(vecs[static_cast<size_t>(6 + c)],
                    own[static_cast<size_t>(c)] + second[static_cast<size_t>(c)], 1e-13);
        EXPECT_NEAR(vecs[static_cast<size_t>(9 + c)],
                    vecs[static_cast<size_t>(6 + c)] + third[static_cast<size_t>(c)], 1e-13);
        EXPECT_LE(vecs[static_cast<size_t>(3 + c)], vecs[static_cast<size_t>(6 + c)]);
        EXPECT_LE(vecs[static_cast<size_t>(6 + c)], vecs[static_cast<size_t>(9 + c)]);
    }
    // Refused: an index outside the interior, a knot of multiplicity order.
    for (int32_t r : {3, 9}) {
        BSrm_kt_app(cv.get(), r, &r1, own.data(), &rc);
        EXPECT_EQ(rc, -2) << r;
    }
    d.knots[8] = d.knots[5];
    OwnedCurve full(4, d.knots, d.cartesian);
    BSrm_kt_app(full.get(), 6, &r1, own.data(), &rc);
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(trace_names().back(), "BSrm_kt_app");
}

TEST(KnotRemoval, WeightsThatForbidTheRemovalShow) {
    // Weighted poles that are an exact refinement (so x w, y w and z w alone
    // would allow the removal) with weights that are not: the curve changes
    // if the knot goes.
    std::mt19937 rng(23);
    CurveData d = random_curve_data(rng, 4, 7, false);
    OwnedCurve base(4, d.knots, d.cartesian);
    const double u = 0.5 * (d.knots[4] + d.knots[5]);
    Refined r(base.get(), {u});
    std::vector<double> w = {1, 1.4, 0.7, 1.2, 0.9, 1.3, 0.8, 1};
    r.weights = w;
    r.cv.weights = r.weights.data();
    r.cv.rational = TRUE;
    std::vector<double> vecs(3 * 4);
    int32_t rc = 0;
    BSrkv_f_kts(&r.cv, vecs.data(), &rc);
    ASSERT_EQ(rc, 0);
    const double* v = vecs.data() + 3 * 1; // the inserted knot, index 5
    ASSERT_EQ(r.knots[5], u);
    EXPECT_GT(std::max({v[0], v[1], v[2]}), 1e-3);
    // Nothing can go: the result is a copy of the input.
    std::vector<double> poles(3 * 8), knots(12), ww(8), removed(4);
    BScurve res{};
    res.poles = poles.data(), res.knots = knots.data(), res.weights = ww.data();
    int32_t count = -1;
    BSrmktsnchg(&r.cv, 0, 0.0, &res, &count, removed.data(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(res.num_poles, 8);
    EXPECT_EQ(ww, w);
    // A single Bezier span: nothing removed, 0 written, result untouched.
    OwnedCurve span = bezier({0, 0, 0, 1, 2, 0, 3, 1, 0, 4, 0, 0});
    OwnedCurve untouched = bezier({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
    const CurveSnapshot before(untouched.get());
    count = 99;
    BSrmktsnchg(span.get(), 0, 0.0, untouched.get(), &count, removed.data(), &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(count, 0);
    before.expect_same(untouched.get());
}

TEST(KnotRemoval, RankingIntoClassesOfPowersOfTwo) {
    const double t = 1e-3;
    struct Case {
        const char* what;
        std::vector<double> vecs;
        int32_t classes;
        std::vector<int32_t> cls, counts;
    } cases[] = {
        {"x up to 4t: bounds t/2, t, 2t, 4t",
         {0.4 * t, 0, 0, 0.5 * t, 0, 0, 0.9 * t, 0, 0, t,     0, 0,
          1.5 * t, 0, 0, 2 * t,   0, 0, 3 * t,   0, 0, 4 * t, 0, 0},
         4,
         {0, 0, 1, 1, 2, 2, 3, 3},
         {2, 2, 2, 2}},
        {"y raises the class of x", {0.2 * t, 3 * t, 0, 0.9 * t, 0.1 * t, 0}, 4, {3, 1}, {0, 1, 0, 1}},
        {"z alone", {0, 0, 0.3 * t, 0, 0, 0.8 * t}, 2, {0, 1}, {1, 1}},
        {"all below zero_tol: one class of all", {1e-16, 0, 0, 0, 2e-15, 0, 0, 0, 0}, 1, {0, 0, 0}, {3}},
        {"largest below t/2: one class", {1e-5, 0, 0, 4e-4, 0, 0}, 1, {0, 0}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = static_cast<int>(c.vecs.size() / 3);
        std::vector<int32_t> cls(static_cast<size_t>(n), -7);
        int32_t num = 0, *counts = nullptr, rc = 0;
        BSrk_rkvecs(n, c.vecs.data(), t, t, t, cls.data(), &num, &counts, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(num, c.classes);
        EXPECT_EQ(cls, c.cls);
        ASSERT_NE(counts, nullptr);
        EXPECT_EQ(std::vector<int32_t>(counts, counts + num), c.counts);
        BSdbgfree(counts);
    }
    // A tolerance of 0 or below (or NaN) has no classes: -2, nothing
    // allocated. No vectors: nothing.
    const double v[3] = {1, 1, 1};
    int32_t cls = 0, num = 5, *counts = nullptr, rc = 0;
    for (double bad : {0.0, -1e-3, std::nan("")}) {
        BSrk_rkvecs(1, v, t, bad, t, &cls, &num, &counts, &rc);
        EXPECT_EQ(rc, -2) << bad;
        EXPECT_EQ(counts, nullptr);
    }
    BSrk_rkvecs(0, nullptr, t, t, t, nullptr, &num, &counts, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(num, 0);
    // A ratio M / t beyond the doubles still counts its classes.
    const double huge[3] = {1e300, 0, 0};
    BSrk_rkvecs(1, huge, 1e-10, t, t, &cls, &num, &counts, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(num, static_cast<int32_t>(std::log2(1e300) - std::log2(1e-10) + 2.5));
    EXPECT_EQ(cls, num - 1);
    BSdbgfree(counts);
}

} // namespace
