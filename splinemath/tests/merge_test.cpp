// Merging of curves that meet end to end, against SISL's joins (s1716 at
// the closest ends, s1715 at named ends) and the inputs' own points.
#include "support/construct_curves.h"
#include "support/curve_snapshot.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <array>
#include <memory>
#include <random>
#include <vector>

using namespace splinemath_test;

namespace {

// Coordinates lie in [-5, 5]: every input point lies on the joined curve to
// rounding, 1e-12 relative to that size (degree raising and knot insertion
// are exact in exact arithmetic; the closest-point search converges to
// about 1e-14 here).
constexpr double kOnCurve = 1e-12 * 5.0;
// SISL joins with its own reparametrisation: its curve and ours carry the
// same points, checked to the closest-point accuracy of a dense sample.
constexpr double kSameSet = 1e-9;

std::unique_ptr<OwnedCurve> random_piece(std::mt19937& rng, int order, bool rational) {
    std::uniform_int_distribution<int> extra(0, 6);
    const CurveData d = random_curve_data(rng, order, order + extra(rng), rational, order - 1);
    return std::make_unique<OwnedCurve>(d.order, d.knots, d.cartesian, d.weights);
}

// Moves the pole at one end of cv (weighted as it is) to the Cartesian
// point p; unit_weight also sets that pole's weight to 1.
void put_end(BScurve* cv, bool at_end, const std::vector<double>& p, bool unit_weight = false) {
    const int i = at_end ? cv->num_poles - 1 : 0;
    if (unit_weight && cv->rational) cv->weights[i] = 1.0;
    const double w = cv->rational ? cv->weights[i] : 1.0;
    for (int c = 0; c < 3; ++c)
        cv->poles[3 * i + c] = p[c] * w;
}

// Poles of a merge of a (order ka, na poles) and b: enough for any raise.
int room_for(const BScurve* a, const BScurve* b) {
    const int k = std::max(a->order, b->order);
    return a->num_poles + b->num_poles +
           (a->num_poles + b->num_poles + 2) * (k - std::min(a->order, b->order));
}

struct Pairing {
    bool first_end, second_end; // the ends that meet
};

class MergePairs : public testing::TestWithParam<Pairing> {};

// Random pairs of orders 2 to 8, rational or not, mixed orders: the two
// inputs lie on the result, its range is exactly [0, 1], and its point set
// is SISL's join, at the closest ends (s1716) and at the named ones (s1715).
// SISL joins the homogeneous coefficients as they are, which keeps the
// point set only when the weights agree at the joint: the joined ends get
// weight 1 (the chains below keep arbitrary joint weights).
TEST_P(MergePairs, InputsLieOnTheResultAndSislJoinsTheSamePoints) {
    const Pairing pairing = GetParam();
    std::mt19937 rng(17 + 2 * pairing.first_end + pairing.second_end);
    std::uniform_int_distribution<int> order(2, 8), flag(0, 1);
    for (int trial = 0; trial < 12; ++trial) {
        auto a = random_piece(rng, order(rng), flag(rng));
        auto b = random_piece(rng, order(rng), flag(rng));
        const double ua = pairing.first_end ? end_of(a->get()) : start_of(a->get());
        put_end(a->get(), pairing.first_end, point_of(a->get(), ua), true);
        put_end(b->get(), pairing.second_end, point_of(a->get(), ua), true);
        const CurveSnapshot sa(a->get()), sb(b->get());
        const auto tol = tolerance_table();
        const bool rational = a->get()->rational || b->get()->rational;
        ResultRoom out(std::max(a->get()->order, b->get()->order), room_for(a->get(), b->get()), rational);
        int32_t rc = -1;
        ASSERT_TRUE(BSmerge_cv(&rc, a->get(), b->get(), out.get())) << trial;
        ASSERT_EQ(rc, 0);
        sa.expect_same(a->get());
        sb.expect_same(b->get());
        EXPECT_EQ(tol, tolerance_table());
        BScurve* m = out.get();
        EXPECT_EQ(m->order, std::max(a->get()->order, b->get()->order));
        EXPECT_EQ(m->rational, rational ? 1 : 0);
        EXPECT_EQ(start_of(m), 0.0);
        EXPECT_EQ(end_of(m), 1.0);
        EXPECT_LT(deviation(a->get(), m), kOnCurve) << trial;
        EXPECT_LT(deviation(b->get(), m), kOnCurve) << trial;

        SISLCurve *s1 = to_sisl(a->get()), *s2 = to_sisl(b->get()), *joined = nullptr, *named = nullptr;
        int stat = 0;
        s1716(s1, s2, 1e-9, &joined, &stat);
        ASSERT_GE(stat, 0);
        s1715(s1, s2, pairing.first_end, pairing.second_end, &named, &stat);
        ASSERT_GE(stat, 0);
        for (SISLCurve* s : {joined, named}) {
            OwnedCurve theirs = from_sisl(s);
            EXPECT_LT(deviation(theirs.get(), m), kSameSet) << trial;
            EXPECT_LT(deviation(m, theirs.get()), kSameSet) << trial;
            freeCurve(s);
        }
        freeCurve(s1);
        freeCurve(s2);
    }
}

INSTANTIATE_TEST_SUITE_P(AllEnds, MergePairs,
                         testing::Values(Pairing{true, false}, Pairing{false, true}, Pairing{true, true},
                                         Pairing{false, false}));

// Chains of three to six curves, each meeting the next at a random end:
// every piece lies on the one result, whose range is exactly [0, 1], of the
// highest order, rational when any piece is.
TEST(MergeArray, RandomChainsCarryEveryPiece) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> order(2, 8), flag(0, 1), count(3, 6);
    for (int trial = 0; trial < 16; ++trial) {
        // Piece i runs between the junctions J_i and J_i+1, either way.
        std::vector<std::unique_ptr<OwnedCurve>> pieces;
        const int n = count(rng);
        std::uniform_real_distribution<double> coord(-5.0, 5.0);
        std::vector<std::vector<double>> junctions(n + 1);
        for (auto& j : junctions)
            j = {coord(rng), coord(rng), coord(rng)};
        for (int i = 0; i < n; ++i) {
            pieces.push_back(random_piece(rng, order(rng), flag(rng)));
            const bool reversed = flag(rng);
            put_end(pieces[i]->get(), reversed, junctions[i]);
            put_end(pieces[i]->get(), !reversed, junctions[i + 1]);
        }
        std::vector<BScurve*> list;
        bool rational = false;
        int highest = 0;
        for (auto& p : pieces) {
            list.push_back(p->get());
            rational = rational || p->get()->rational;
            highest = std::max<int>(highest, p->get()->order);
        }
        BScurve* m = nullptr;
        int32_t rc = -1;
        BSmergarrcv(n, list.data(), &m, &rc);
        ASSERT_EQ(rc, 0) << trial;
        EXPECT_EQ(m->order, highest);
        EXPECT_EQ(m->rational, rational ? 1 : 0);
        EXPECT_EQ(start_of(m), 0.0);
        EXPECT_EQ(end_of(m), 1.0);
        for (auto& p : pieces)
            EXPECT_LT(deviation(p->get(), m), kOnCurve) << trial;
        BSfreecv(&rc, m);
    }
}

// A straight line of two poles along the x axis, from x0 to x1.
OwnedCurve segment(double x0, double x1, double y = 0.0) {
    return OwnedCurve(2, {0, 0, 1, 1}, {x0, y, 0, x1, y, 0});
}

std::vector<double> first_pole(const BScurve* cv) {
    return {cv->poles[0], cv->poles[1], cv->poles[2]};
}

struct EndCase {
    const char* name;
    double a0, a1, b0, b1; // x of the two segments' poles
    int32_t rc;
    double start_x; // where the joined curve starts
};

class MergeEnds : public testing::TestWithParam<EndCase> {};

// Which ends count as meeting: end to start within dist_tol (equal to it
// included), the three other pairings only closer than dist_tol; the
// orientation follows from which pair met.
TEST_P(MergeEnds, PairingAndOrientation) {
    const EndCase c = GetParam();
    OwnedCurve a = segment(c.a0, c.a1), b = segment(c.b0, c.b1, 0.0);
    ResultRoom out(2, 3, false);
    int32_t rc = -1;
    BSmergecvnn(a.get(), b.get(), out.get(), &rc);
    EXPECT_EQ(rc, c.rc);
    if (rc != 0) return;
    EXPECT_EQ(out->num_poles, 3);
    EXPECT_EQ(first_pole(out.get())[0], c.start_x);
}

constexpr double kT = 1e-6; // dist_tol; 1 + 1e-6 - 1 is 1e-6 to the last bit

INSTANTIATE_TEST_SUITE_P(Merge, MergeEnds,
                         testing::Values(EndCase{"EndToStartAtTolerance", 0, 1, 1 + kT, 2, 0, 0.0},
                                         EndCase{"EndToStartBeyond", 0, 1, 1 + 2 * kT, 2, -1, 0},
                                         EndCase{"StartToEndReversesBoth", 0, 1, -1, 0, 0, 1.0},
                                         EndCase{"StartToEndAtToleranceMisses", 0, 1, -1, -kT, -1, 0},
                                         EndCase{"EndToEndReversesSecond", 0, 1, 2, 1, 0, 0.0},
                                         EndCase{"StartToStartReversesFirst", 0, 1, 0, -1, 0, 1.0},
                                         EndCase{"StartToStartAtToleranceMisses", 0, 1, kT, -1, -1, 0}),
                         [](const testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

TEST(Merge, LineAndCubicGiveACubicThroughBoth) {
    OwnedCurve line = segment(-1, 0, 0);
    OwnedCurve cubic(4, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 1, 0, 2, 1, 1, 3, 0, 0});
    ResultRoom out(4, 2 + 4 + 4 * 2, false);
    int32_t rc = -1;
    ASSERT_TRUE(BSmerge_cv(&rc, line.get(), cubic.get(), out.get()));
    EXPECT_EQ(out->order, 4);
    EXPECT_EQ(out->num_poles, 7);
    EXPECT_LT(deviation(line.get(), out.get()), kOnCurve);
    EXPECT_LT(deviation(cubic.get(), out.get()), kOnCurve);
}

// Three curves left to right; the third meets the result so far only at
// that result's start, which turns the result round.
TEST(MergeArray, PieceMeetingTheStartReversesTheResultSoFar) {
    OwnedCurve a = segment(0, 1), b = segment(1, 2), c = segment(-1, 0, 0);
    BScurve* list[] = {a.get(), b.get(), c.get()};
    BScurve* m = nullptr;
    int32_t rc = -1;
    BSmergarrcv(3, list, &m, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(m->num_poles, 4);
    const double xs[] = {2, 1, 0, -1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m->poles[3 * i], xs[i]) << i;
    EXPECT_EQ(m->knots[1], 0.0);
    EXPECT_EQ(m->knots[4], 1.0);
    BSfreecv(&rc, m);
}

// Refusals give their code, log the routine, leave the inputs and the
// tolerance table as they were and (the array merge) hand back no record
// when nothing was allocated.
TEST(Merge, RefusalsGiveTheirCodes) {
    OwnedCurve a = segment(0, 1), b = segment(1, 2), far = segment(5, 6);
    OwnedCurve closed(3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 0, 0, 0, 0});
    closed->phy_closed = TRUE;
    OwnedCurve high(17, std::vector<double>(34, 0.0), std::vector<double>(51, 0.0));
    for (int i = 17; i < 34; ++i)
        high->knots[i] = 1.0;
    ResultRoom out(17, 40, false);
    const auto tol = tolerance_table();
    struct Case {
        BScurve *x, *y;
        int32_t rc;
    } cases[] = {{a.get(), far.get(), -1},
                 {closed.get(), a.get(), -2},
                 {a.get(), closed.get(), -2},
                 {high.get(), a.get(), -2},
                 {a.get(), nullptr, 3}};
    for (const Case& c : cases) {
        BSdbginit();
        int32_t rc = 0;
        EXPECT_FALSE(BSmerge_cv(&rc, c.x, c.y, out.get()));
        EXPECT_EQ(rc, c.rc);
        EXPECT_EQ(trace_names().back(), "BSmerge_cv");
        BSmergecvnn(c.x, c.y, out.get(), &rc);
        EXPECT_EQ(rc, c.rc);
    }
    EXPECT_EQ(tol, tolerance_table());
    BScurve* list[] = {a.get(), far.get()};
    BScurve stale{};
    BScurve* m = &stale;
    int32_t rc = 0;
    BSmergarrcv(1, list, &m, &rc);
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(m, nullptr);
    BSmergarrcv(2, list, &m, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(trace_names().back(), "BSmergarrcv");
    ASSERT_NE(m, nullptr); // the caller's, as allocated
    BSfreecv(&rc, m);
    EXPECT_EQ(tol, tolerance_table());
}

} // namespace
