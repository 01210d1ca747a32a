// Knot vectors and spans: span search (ordered, disordered and NaN input),
// multiple knots, nodes, normalisation, degree-raising and refined vectors.
#include <gtest/gtest.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Reads the library's error log back as routine names, in logged order. The loop stops at 100
// entries even if BSerrcount is higher. Tests that compare the result call BSdbginit first, so
// that entries from earlier calls don't count.
std::vector<std::string> trace() {
    std::vector<std::string> out;
    for (int i = 0; i < BSerrcount && i < 100; ++i)
        out.push_back(BSfile_name[i].name);
    return out;
}

// Derives the pole count from the vector, so a test can't pass a mismatched one: 9 knots of order
// 4 give n = 5. The result is whatever BSfindspn left in span, which on a refusal is -10000, and
// ok is filled in on request.
int32_t find_span(const std::vector<double>& t, int16_t k, double u, int32_t* rc, BSboolean* ok = nullptr) {
    const int32_t n = static_cast<int32_t>(t.size()) - k;
    int32_t span = 0;
    const BSboolean r = BSfindspn(rc, &k, &n, t.data(), &u, &span);
    if (ok) *ok = r;
    return span;
}

TEST(Knots, FindspnTakesTheSpanThatEndsAtAKnotAndClampsOutsideTheRange) {
    const std::vector<double> t = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    // With order 4 and 5 poles the active range is t[3] = 0 to t[5] = 2. The knot 1 belongs to
    // span 3, which ends there, and 1.5 to span 4. The left end 0 closes no span of positive
    // length in the range, so it takes the first one, 3.
    const struct {
        double u;
        int32_t span;
    } cases[] = {{0, 3}, {-5, 3}, {1, 3}, {1.5, 4}, {2, 4}, {7, 4}, {0.5, 3}};
    for (const auto& c : cases) {
        // rc and ok start at values a success can't leave, so the checks below prove that the call
        // wrote both.
        int32_t rc = -99;
        BSboolean ok = FALSE;
        EXPECT_EQ(find_span(t, 4, c.u, &rc, &ok), c.span) << "u = " << c.u;
        EXPECT_EQ(rc, 0);
        EXPECT_TRUE(ok);
    }
}

// Against a linear search on random vectors with multiple knots.
TEST(Knots, FindspnAgreesWithALinearSearch) {
    // The fixed seed gives the same vectors on every run, so a failure can be repeated.
    std::mt19937 rng(3);
    for (int trial = 0; trial < 300; ++trial) {
        const int16_t k = static_cast<int16_t>(std::uniform_int_distribution<int>(1, 16)(rng));
        // n is at least k, which keeps t[k - 1] and t[n] valid as the ends of the active range.
        const int n = k + std::uniform_int_distribution<int>(0, 40)(rng);
        std::vector<double> t(n + k);
        for (double& x : t)
            x = std::uniform_int_distribution<int>(0, 12)(rng) * 0.25;
        std::sort(t.begin(), t.end());
        // An active range of zero length has no span to look for.
        if (t[k - 1] == t[n]) continue;
        // The first two values test clamping on both sides. The active knots added next test the
        // ties, where the choice between two neighbouring spans matters.
        std::vector<double> us = {t[k - 1] - 1, t[n] + 1};
        for (int i = k - 1; i <= n; ++i)
            us.push_back(t[i]);
        for (int i = 0; i < 10; ++i)
            us.push_back(std::uniform_real_distribution<double>(t[k - 1], t[n])(rng));
        for (double u : us) {
            const double v = std::clamp(u, t[k - 1], t[n]);
            // The reference search starts at k - 1, which is already the answer at the left end.
            // Otherwise it walks to the half-open interval (t[i], t[i + 1]] that holds v. A
            // zero-length span can't satisfy both comparisons, so multiple knots are passed over,
            // and v <= t[n] ends the walk in time.
            int32_t expect = k - 1;
            if (v > t[k - 1])
                while (!(t[expect] < v && v <= t[expect + 1]))
                    ++expect;
            int32_t rc = -99;
            EXPECT_EQ(find_span(t, k, u, &rc), expect) << "order " << k << " u " << u;
            EXPECT_EQ(rc, 0);
        }
    }
}

// The bisection must end for every input; NaN and disordered knots give -2.
TEST(Knots, FindspnEndsWithMinusTwoOnNaNOrDisorderedKnots) {
    const std::vector<double> t = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    struct Case {
        std::vector<double> knots;
        int16_t order;
        double u;
        // The last row expects -11 because its active range runs backwards, from t[3] = 2 down to
        // t[5] = 0. The other rows have no reversed ends, so their trouble is a NaN or disorder
        // inside and gives -2.
        int32_t rc;
    } cases[] = {
        {t, 4, kNaN, -2},
        {{0, 0, 0, 0, kNaN, 2, 2, 2, 2}, 4, 1.5, -2},
        {{0, 0, 0, kNaN, 1, 2, 2, 2, 2}, 4, 1.5, -2},
        {{0, 0, 0, 0, 5, -3, 1, 1, 1, 1}, 4, 0.5, -2},
        // t[3] = 0.6 lies above t[4] = 0.5, which the search met first.
        {{0, 0, 0.1, 0.6, 0.5, 0.55, 0.7, 0.8, 1, 1}, 2, 0.3, -2},
        {{2, 2, 2, 2, 1, 0, 0, 0, 0}, 4, 1.5, -11},
    };
    for (const Case& c : cases) {
        int32_t rc = 0;
        BSboolean ok = TRUE;
        // Clears the log, since the trace below must hold exactly one entry.
        BSdbginit();
        EXPECT_EQ(find_span(c.knots, c.order, c.u, &rc, &ok), -10000);
        EXPECT_EQ(rc, c.rc);
        EXPECT_FALSE(ok);
        EXPECT_EQ(trace(), (std::vector<std::string>{"BSfindspn"}));
    }
    // Random garbage: every call returns, and a span it reports holds u.
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> any(-3, 3);
    for (int trial = 0; trial < 2000; ++trial) {
        // 16 knots of order 4 make 12 poles, so the active range is g[3] to g[12]. The values are
        // left unsorted on purpose.
        std::vector<double> g(4 + 12);
        for (double& x : g)
            x = any(rng);
        // A NaN can land outside the active range, as in trial 0 at g[0], so a success is accepted
        // here too.
        if (trial % 7 == 0) g[trial % g.size()] = kNaN;
        const double u = trial % 11 == 0 ? kNaN : any(rng);
        int32_t rc = 0;
        BSboolean ok = FALSE;
        const int32_t s = find_span(g, 4, u, &rc, &ok);
        if (ok) {
            // std::clamp needs g[3] <= g[12], so it runs only after a success; reversed ends are
            // expected to give -11.
            const double v = std::clamp(u, g[3], g[12]);
            // Span 3 is let through without the interval test, because a u clamped to g[3] gets it
            // although g[3] < v is false.
            EXPECT_TRUE(s == 3 || (g[s] < v && v <= g[s + 1]));
        } else {
            EXPECT_TRUE(rc == -2 || rc == -11);
        }
    }
    int32_t rc = 0;
    // Two knots of order 4 make the pole count 2 - 4 = -2.
    const std::vector<double> short_vec = {0, 1};
    EXPECT_EQ(find_span(short_vec, 4, 0.5, &rc), -10000); // fewer poles than the order
    EXPECT_EQ(rc, -2);
}

TEST(Knots, AdjparClampsIntoTheActiveRange) {
    const std::vector<double> t = {0, 0, 0, 1, 3, 3, 3};
    int32_t rc = -99;
    // u is a copy of the table value, which BSadjpar overwrites in place. Order 3 with 4 poles
    // makes the active range t[2] = 0 to t[4] = 3.
    for (auto [u, expect] : {std::pair{-1.0, 0.0}, {0.5, 0.5}, {9.0, 3.0}}) {
        BSadjpar(t.data(), 3, 4, &u, &rc);
        EXPECT_EQ(u, expect);
        EXPECT_EQ(rc, 0);
    }
}

TEST(Knots, MultipleKnotsAndMultiplicities) {
    const int16_t k = 4;
    // The two routines are given different counts for the same 11 knots: BSfindmkts takes the 7
    // poles, BSgetmult takes one less.
    const int32_t n = 7, m = 6;
    const double tol = 1e-9;
    std::vector<double> t = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2};
    int32_t count = -1, idx[8];
    double val[8];
    int32_t rc = -99;
    EXPECT_TRUE(BSfindmkts(&rc, &k, &n, t.data(), &tol, &count, val, idx));
    // Just the interior knot 1 is reported, whose multiplicity 3 is the order less one. The
    // fourfold end knots are left out, and the index 4 is the first of its three places.
    ASSERT_EQ(count, 1);
    EXPECT_EQ(val[0], 1.0);
    EXPECT_EQ(idx[0], 4);
    // Here the interior knot 1 has the full multiplicity 4, and BSfindmkts no longer reports it.
    std::vector<double> quad = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2};
    const int32_t n8 = 8;
    EXPECT_TRUE(BSfindmkts(&rc, &k, &n8, quad.data(), &tol, &count, val, idx));
    EXPECT_EQ(count, 0);
    // BSgetmult does include the end knots, so the multiplicities 4, 3 and 4 add up to the 11
    // knots.
    int32_t distinct = 0, mult[11];
    EXPECT_TRUE(BSgetmult(&rc, &k, &m, t.data(), &distinct, val, mult));
    ASSERT_EQ(distinct, 3);
    EXPECT_EQ(std::vector<double>(val, val + 3), (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(std::vector<int32_t>(mult, mult + 3), (std::vector<int32_t>{4, 3, 4}));
}

TEST(Knots, NorktsAndScaleParMapRangesAndRefuseEmptyOnes) {
    int16_t k = 2;
    int32_t n = 2, rc = -99;
    std::vector<double> t = {2, 2, 4, 4};
    EXPECT_TRUE(BSnorkts(&rc, &k, &n, t.data()));
    EXPECT_EQ(t, (std::vector<double>{0, 0, 1, 1}));
    std::vector<double> flat = {3, 3, 3, 3};
    EXPECT_FALSE(BSnorkts(&rc, &k, &n, flat.data()));
    EXPECT_EQ(rc, -2);
    // The refused vector is still overwritten: it comes back as zeros, so a caller can't go on
    // with the old knots after a FALSE.
    EXPECT_EQ(flat, (std::vector<double>{0, 0, 0, 0}));

    std::vector<double> v = {1, 2, 5};
    // The range 1 to 5 maps to 10 to 18, a factor of 2, so the inner value 2 becomes 10 + (2 - 1)
    // * 2 = 12.
    BSscale_par(3, v.data(), 10, 18, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(v, (std::vector<double>{10, 12, 18}));
    // Equal end values: no division by zero, nothing changed.
    std::vector<double> same = {4, 5, 4};
    BSdbginit();
    BSscale_par(3, same.data(), 0, 1, &rc);
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(same, (std::vector<double>{4, 5, 4}));
    EXPECT_EQ(trace(), (std::vector<std::string>{"BSscale_par"}));
    // A single value spans no range and is refused like equal ends.
    BSscale_par(1, same.data(), 0, 1, &rc);
    EXPECT_EQ(rc, -2);
}

TEST(Knots, NodeValuesWithExtraValuesAndSnapping) {
    const std::vector<double> t = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
    double v[32];
    int32_t count = 0, rc = -99;
    BSnodevals(4, 10, t.data(), 1, &count, v, &rc);
    ASSERT_EQ(rc, 0);
    // The six nodes are averages of three successive knots, for example (0 + 1 + 2) / 3 = 1. One
    // extra value in each of the five gaps makes 11, such as 1/6 between 0 and 1/3.
    const std::vector<double> expect = {0, 1.0 / 6, 1.0 / 3, 2.0 / 3,  1, 1.5,
                                        2, 7.0 / 3, 8.0 / 3, 17.0 / 6, 3};
    ASSERT_EQ(count, 11);
    for (int i = 0; i < count; ++i)
        EXPECT_NEAR(v[i], expect[i], 1e-15);
    // Two nearly triple knots. The first is too spread for its node to
    // snap; the walk still moves on, so the second one snaps.
    const std::vector<double> near = {0, 0,        0,        0, 1, 1 + 1.9e-6, 1 + 3.8e-6,
                                      2, 2 + 3e-7, 2 + 6e-7, 3, 3, 3,          3};
    BSnodevals(4, 14, near.data(), 0, &count, v, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(count, 10);
    EXPECT_NEAR(v[3], 1 + 1.9e-6, 1e-15);
    // The plain average of the second group is 2 + 3e-7. The exact comparison shows that the node
    // was moved onto the knot.
    EXPECT_EQ(v[6], 2.0);
    // Order 1 would divide by zero.
    BSnodevals(1, 10, t.data(), 0, &count, v, &rc);
    EXPECT_EQ(rc, 2);
}

TEST(Knots, NodeValuesInsideTheActiveRangeOrAGivenRange) {
    double v[32];
    int32_t count = 0, rc = -99;
    // Uniform unclamped order 3: nodes 1.5 to 5.5, active range [2, 5].
    const std::vector<double> t3 = {0, 1, 2, 3, 4, 5, 6, 7};
    BSnodvalrg(3, TRUE, 8, t3.data(), 0, 0.0, FALSE, nullptr, &count, v, &rc);
    ASSERT_EQ(rc, 0);
    // The nodes 1.5 and 5.5 fall outside the active range; its ends 2 and 5 stand in the list
    // instead.
    EXPECT_EQ(std::vector<double>(v, v + count), (std::vector<double>{2, 2.5, 3.5, 4.5, 5}));
    // Order 4: nodes 2 to 6, active range [3, 5], no ends added.
    const std::vector<double> t4 = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    BSnodvalrg(4, TRUE, 9, t4.data(), 0, 0.0, FALSE, nullptr, &count, v, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(std::vector<double>(v, v + count), (std::vector<double>{3, 4, 5}));
    const std::vector<double> t = {0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
    const double range[2] = {0.5, 2.5};
    // The nodes of t are 0, 1/3, 1, 2, 8/3 and 3. Of these 1 and 2 lie inside the given range, and
    // its ends 0.5 and 2.5 complete the list.
    BSnodvalrg(4, FALSE, 10, t.data(), 0, 0.25, TRUE, range, &count, v, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(std::vector<double>(v, v + count), (std::vector<double>{0.5, 1, 2, 2.5}));
    const double tight[2] = {1, 1.4};
    BSnodvalrg(4, FALSE, 10, t.data(), 0, 0.25, TRUE, tight, &count, v, &rc);
    EXPECT_EQ(rc, -2);
}

TEST(Knots, NewktrRaisesEveryMultiplicity) {
    for (BSboolean fixed : {FALSE, TRUE}) {
        const std::vector<double> t = {0, 0, 0, 1, 2, 2, 2};
        // With fixed TRUE the buffer must already have room for the 10 raised knots. With FALSE it
        // holds just the 7 old ones, so the call takes the pointer's address and may leave a
        // different block there. The block comes from BSdbgalloc to match the BSdbgfree below.
        double* knots =
            static_cast<double*>(BSdbgalloc(static_cast<int32_t>((fixed ? 10 : 7) * sizeof(double))));
        std::copy(t.begin(), t.end(), knots);
        int32_t last = -1, rc = -99;
        BSnewktr(2, 3, fixed, 3, &knots, &last, &rc);
        ASSERT_EQ(rc, 0);
        // The last pole index goes from 7 - 3 - 1 = 3 to 10 - 4 - 1 = 5, as each of the three
        // distinct knots gains one copy.
        EXPECT_EQ(last, 5);
        EXPECT_EQ(std::vector<double>(knots, knots + 10),
                  (std::vector<double>{0, 0, 0, 0, 1, 1, 2, 2, 2, 2}));
        BSdbgfree(knots);
    }
}

TEST(Knots, SpansLongerThanTheKnotToleranceAndSpansOfParameterArrays) {
    std::vector<double> t = {0, 0, 0, 0, 1, 1, 2, 3, 3, 3, 3};
    BScurve cv{};
    cv.order = 4;
    cv.num_poles = 7;
    cv.num_knots = 11;
    cv.knots = t.data();
    int32_t count = 0, spans[8], rc = -99;
    BScvndegspn(&cv, &count, spans, &rc);
    // Span 4 runs from 1 to 1 and has no length, so it is missing from the list.
    EXPECT_EQ(std::vector<int32_t>(spans, spans + count), (std::vector<int32_t>{3, 5, 6}));

    // The span of a knot depends on the whole array here: 0.5 gets span 3 next to 0, but span 4
    // when both values are 0.5. Values at or beyond the right end get the last span, 4.
    const std::vector<double> k5 = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    struct Case {
        std::vector<double> u;
        std::vector<int32_t> spans;
    } cases[] = {{{0.5, 0.5}, {4, 4}}, {{0, 0.5}, {3, 3}}, {{0.25, 0.75, 1, 4}, {3, 4, 4, 4}}, {{1}, {4}}};
    for (const Case& c : cases) {
        std::vector<int32_t> out(c.u.size());
        BSfndspnarr(4, 5, static_cast<int32_t>(c.u.size()), c.u.data(), k5.data(), out.data(), &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(out, c.spans);
    }
}

TEST(Knots, InspararrAddsEquallySpacedValues) {
    const double p[3] = {0, 1, 3};
    // Entry i is the number of values to add between p[i] and p[i + 1], so three parameters need
    // two entries.
    const int32_t extra[2] = {1, 0};
    double out[8];
    int32_t count = 0, rc = -99;
    BSinspararr(3, p, extra, &count, out, &rc);
    EXPECT_EQ(std::vector<double>(out, out + count), (std::vector<double>{0, 0.5, 1, 3}));
    const int32_t bad[2] = {1, -1};
    BSinspararr(3, p, bad, &count, out, &rc);
    EXPECT_EQ(rc, -2);
}

TEST(Knots, InsparktsRefinesAroundTheParameter) {
    double nk[64], nodes[64];
    int32_t nn = 0, nnk = 0, idx = -1, rc = -99;
    // Order 2 takes no refinement: u is inserted and the nodes are the knots.
    const std::vector<double> t2 = {0, 0, 1, 2, 3, 3};
    BSinsparkts(2, 6, t2.data(), 1.5, FALSE, &nn, nodes, &nnk, nk, &idx, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(std::vector<double>(nk, nk + nnk), (std::vector<double>{0, 0, 1, 1.5, 2, 3, 3}));
    EXPECT_EQ(std::vector<double>(nodes, nodes + nn), (std::vector<double>{0, 1, 1.5, 2, 3}));
    // The index refers to the nodes, not the knots: 1.5 is nodes[2] but nk[3].
    EXPECT_EQ(idx, 2);
    // Order 3 on the simple knot 1: the knot gives way to 0.5 and 1.5, the
    // halving and the evening out leave steps of 0.25.
    const std::vector<double> t3 = {0, 0, 0, 1, 2, 3, 3, 3};
    for (BSboolean drop : {FALSE, TRUE}) {
        BSinsparkts(3, 8, t3.data(), 1.0, drop, &nn, nodes, &nnk, nk, &idx, &rc);
        ASSERT_EQ(rc, 0);
        // Two zeros, the 13 steps from 0 to 3 and two threes make 17 knots, with both ends triple
        // as order 3 needs.
        std::vector<double> expect_knots = {0, 0};
        for (int i = 0; i <= 12; ++i)
            expect_knots.push_back(0.25 * i);
        expect_knots.insert(expect_knots.end(), {3, 3});
        EXPECT_EQ(std::vector<double>(nk, nk + nnk), expect_knots);
        std::vector<double> expect_nodes = {0};
        // The inner nodes are midpoints of neighbouring knots, 0.125, 0.375 and so on to 2.875.
        // With drop the second and the second-last node, 0.125 and 2.875, are left out.
        for (int i = drop ? 2 : 1; i <= (drop ? 11 : 12); ++i)
            expect_nodes.push_back((2 * i - 1) * 0.125);
        expect_nodes.push_back(3);
        // The node nearest to u (the first of two at equal distance) becomes u.
        const int32_t near = drop ? 3 : 4;
        expect_nodes[near] = 1.0;
        EXPECT_EQ(std::vector<double>(nodes, nodes + nn), expect_nodes);
        EXPECT_EQ(idx, near);
    }
    BSinsparkts(1, 6, t2.data(), 1.5, FALSE, &nn, nodes, &nnk, nk, &idx, &rc);
    EXPECT_EQ(rc, 2);
    // Outside the range u would be inserted out of order.
    BSinsparkts(2, 6, t2.data(), 3.5, FALSE, &nn, nodes, &nnk, nk, &idx, &rc);
    EXPECT_EQ(rc, -2);
    BSinsparkts(2, 6, t2.data(), 3 + 1e-7, FALSE, &nn, nodes, &nnk, nk, &idx, &rc);
    EXPECT_EQ(rc, 0);  // within knot_tol of the end: snapped to it
}

} // namespace

namespace {

// A knot tolerance of basis_tol when the control polygon (Cartesian, at least
// 1 long) is as long as the knot range, lowered to a tenth of a short span.
TEST(KnotTolerance, CurveToleranceScalesWithRangeOverPolygonAndShortSpans) {
    const double basis = BSparameters[BSTOLBASIS];
    std::vector<double> line = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0};
    // These poles are already multiplied by their weights: divided by 2 they give the polygon of
    // line, so the expected tolerance is the same.
    std::vector<double> weighted = {0, 0, 0, 2, 0, 0, 4, 0, 0, 6, 0, 0};
    std::vector<double> twos = {2, 2, 2, 2};
    std::vector<double> tiny = {0, 0, 0, 0.1, 0, 0, 0.2, 0, 0, 0.3, 0, 0};
    struct Case {
        std::vector<double> knots;
        const std::vector<double>* poles;
        const std::vector<double>* weights;
        // The range over the polygon length scales basis: 3 / 3 for line, 6 / 3 with the longer
        // range. The span of 1e-8 caps the result at 1e-9, while the one of 1e-15 counts as a
        // multiple knot and lowers nothing.
        double tol;
    } cases[] = {
        {{0, 0, 1, 2, 3, 3}, &line, nullptr, basis},
        {{0, 0, 1, 2, 3, 3}, &weighted, &twos, basis},
        {{0, 0, 1, 1 + 1e-8, 3, 3}, &line, nullptr, 1e-9},
        {{0, 0, 1, 1 + 1e-15, 3, 3}, &line, nullptr, basis},
        {{0, 0, 1, 2, 3, 3}, &tiny, nullptr, 3 * basis}, // polygon below 1 counts as 1
        {{0, 0, 1, 2, 6, 6}, &line, nullptr, 2 * basis},
    };
    for (const Case& c : cases) {
        double tol = 0;
        int32_t rc = -99;
        BScvkttol2(2, c.knots.data(), 4, c.poles->data(), c.weights ? c.weights->data() : nullptr, &tol, &rc);
        EXPECT_EQ(rc, 0);
        // A span 1e-8 long between knots near 1 carries their rounding, 1e-16.
        EXPECT_NEAR(tol, c.tol, 1e-16);
    }
}

TEST(KnotTolerance, SurfaceLengthsComeFromTheFirstMiddleAndLastRowsAndColumns) {
    // u spacing 1, v spacing 2; the middle column zigzags by 1.5 in z, which
    // also bends the odd rows (the middle row among them).
    for (int32_t nv : {3, 150}) {
        const int32_t nu = 5;
        std::vector<double> poles;
        // The u index runs fastest, so pole (i, j) starts at 3 * (j * nu + i).
        for (int32_t j = 0; j < nv; ++j)
            for (int32_t i = 0; i < nu; ++i)
                poles.insert(poles.end(), {double(i), 2.0 * j, i == 2 ? (j % 2) * 1.5 : 0.0});
        double ul = 0, vl = 0, len = 0;
        int32_t rc = -99;
        BSsfpldstuv(nu, nv, poles.data(), nullptr, &ul, &vl, &rc);
        ASSERT_EQ(rc, 0);
        // An odd row has two flat steps of 1 and two steps of (1, 0, 1.5), each sqrt(3.25) long.
        // The straight first row is just 4 long, so the longest of the measured rows counts.
        EXPECT_NEAR(ul, 2.0 + 2.0 * std::sqrt(3.25), 1e-12);
        EXPECT_NEAR(vl, (nv - 1) * 2.5, 1e-10); // steps of (0, 2, 1.5)
        EXPECT_TRUE(BSsfplsdist(&rc, &nu, &nv, poles.data(), nullptr, &len));
        // The two sizes let each direction win once: for nv = 3 u leads with about 5.6 against 5,
        // for nv = 150 v leads with 372.5.
        EXPECT_EQ(len, std::max(ul, vl));
        std::vector<double> uk = {0, 0, 1, 2, 3, 4, 4};
        std::vector<double> vk(nv + 2);
        for (int32_t j = 0; j < nv + 2; ++j)
            vk[j] = std::clamp(j - 1, 0, nv - 1) * 1.0;
        vk[3] = vk[2] + 1e-8; // a short v span lowers the tolerance
        // Keeps the knots ascending after vk[3] was moved.
        for (int32_t j = 4; j < nv + 2; ++j)
            vk[j] = std::max(vk[j], vk[j - 1]);
        double tol = 0;
        BSsfkttol2(2, 2, uk.data(), vk.data(), nu, nv, poles.data(), nullptr, &tol, &rc);
        ASSERT_EQ(rc, 0);
        // The tolerance starts from the mean of the two knot ranges, 4 in u. The v range is read
        // back from vk because for nv = 3 the moved knot vk[3] is its end, which makes it about 1
        // long instead of 2.
        const double start = BSparameters[BSTOLDIST] / len * 0.5 * ((vk[nv] - vk[1]) + 4.0);
        // A tenth of the 1e-8 span is 1e-9, which replaces the start value when that is larger.
        EXPECT_NEAR(tol, std::min(start, 1e-9), 1e-16);
    }
}

} // namespace
