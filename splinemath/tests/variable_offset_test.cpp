// Offsets of one piece by a distance law, against closed forms: straight
// offsets of lines, polyline corners, spirals about circles, and the
// constant offset when the law is constant.
#include "support/offset_checks.h"

#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace splinemath_test;

namespace {

struct Result {
    BScurve* curve = nullptr;
    int32_t rc = 0;
    Result() = default;
    Result(const Result&) = delete;
    ~Result() {
        int32_t r = 0;
        if (curve) BSfreecv(&r, curve);
    }
};

struct Law {
    double d0 = 1, d1 = 3;
    int32_t kind = 1;
    BScurve* curve = nullptr;
    double x0 = 0, x1 = 1, ta = 0, tb = 1;
};

// BSvrcvofwtp with ends fixed or BSvrcvofntp; the tolerance table and the
// caller's out must stay as they were unless the call succeeds.
void run(Result& r, BScurve* piece, const Law& law, int16_t flag = 1, bool fix = false,
         const double* side_point = nullptr) {
    const std::vector<double> tol = tolerance_table();
    BScurve* sentinel = reinterpret_cast<BScurve*>(&r);
    BScurve* out = sentinel;
    const double up[3] = {0, 0, 1};
    if (fix)
        BSvrcvofwtp(piece, side_point, side_point ? 0 : 1, up, flag, law.d0, law.d1, law.kind, law.curve, law.x0,
                    law.x1, law.ta, law.tb, 1, 1, &out, &r.rc);
    else
        BSvrcvofntp(piece, side_point, side_point ? 0 : 1, up, flag, law.d0, law.d1, law.kind, law.curve,
                    law.x0, law.x1, law.ta, law.tb, &out, &r.rc);
    EXPECT_EQ(tolerance_table(), tol);
    if (r.rc != 0) {
        EXPECT_EQ(out, sentinel) << "out written on failure";
    } else {
        ASSERT_NE(out, sentinel);
        r.curve = out;
    }
}

std::vector<double> pole(const BScurve* cv, int k) {
    const double w = cv->rational ? cv->weights[k] : 1.0;
    return {cv->poles[3 * k] / w, cv->poles[3 * k + 1] / w, cv->poles[3 * k + 2] / w};
}

double arc_length(BScurve* cv, double u0, double u1) {
    int32_t rc = 0;
    double len = 0.0;
    BSarclength(&rc, cv, &u0, &u1, &len);
    EXPECT_EQ(rc, 0);
    return len;
}

struct Deviation {
    double worst = 0.0, at = 0.0;
};

// The largest |distance to the foot on the piece - law at the foot's arc-length
// share| over samples of the offset (feet by BSmdstptcv).
Deviation law_deviation(BScurve* offset, BScurve* piece, const std::function<double(double)>& law,
                        const std::vector<double>& params) {
    const double total = arc_length(piece, start_of(piece), end_of(piece));
    Deviation d;
    for (double u : params) {
        const auto p = point_of(offset, u);
        double par = 0, foot[3], dist = 0;
        int32_t rc = 0;
        BSmdstptcv(piece, p.data(), &par, foot, &dist, &rc);
        EXPECT_EQ(rc, 0);
        const double s = arc_length(piece, start_of(piece), par) / total;
        const double e = std::fabs(dist - law(s));
        if (e > d.worst) d.worst = e, d.at = u;
    }
    return d;
}

std::vector<double> dense(const BScurve* cv, int n = 200) {
    std::vector<double> us;
    for (int i = 0; i <= n; ++i)
        us.push_back(start_of(cv) + (end_of(cv) - start_of(cv)) * i / n);
    return us;
}

std::vector<double> nodes_of(const BScurve* cv) {
    std::vector<double> v(static_cast<size_t>(cv->num_poles) + 4);
    int32_t count = 0, rc = 0;
    BSnodevals(cv->order, cv->num_knots, cv->knots, 0, &count, v.data(), &rc);
    EXPECT_EQ(rc, 0);
    v.resize(static_cast<size_t>(count));
    return v;
}

std::unique_ptr<OwnedCurve> cubic_line(double len, int poles) {
    std::vector<double> knots(4, 0.0), cart;
    for (int i = 1; i < poles - 3; ++i)
        knots.push_back(static_cast<double>(i) / (poles - 3));
    knots.insert(knots.end(), 4, 1.0);
    // Greville abscissae, so that the line runs at constant speed.
    for (int i = 0; i < poles; ++i) {
        const double g = (knots[i + 1] + knots[i + 2] + knots[i + 3]) / 3.0;
        cart.insert(cart.end(), {len * g, 0.0, 0.0});
    }
    return std::make_unique<OwnedCurve>(4, knots, cart);
}

// A wavy planar cubic of n poles, parameters 0 to 1.
std::unique_ptr<OwnedCurve> wave(int poles) {
    std::vector<double> knots(4, 0.0), cart;
    for (int i = 1; i < poles - 3; ++i)
        knots.push_back(static_cast<double>(i) / (poles - 3));
    knots.insert(knots.end(), 4, 1.0);
    for (int i = 0; i < poles; ++i)
        cart.insert(cart.end(), {0.5 * i, 0.6 * std::sin(0.35 * i), 0.0});
    return std::make_unique<OwnedCurve>(4, knots, cart);
}

TEST(VariableOffset, LinearLawOnLineGivesStraightOffset) {
    const double dtol = BSparameters[BSTOLDIST], otol = BSparameters[BSTOLOFFSET];
    struct Case {
        const char* name;
        std::unique_ptr<OwnedCurve> piece;
    };
    Case cases[] = {{"order 2", polyline({0, 0, 0, 10, 0, 0})}, {"cubic", cubic_line(10, 4)},
                    {"cubic of 7 poles", cubic_line(10, 7)}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Result r;
        BScurve* piece = c.piece->get();
        // Piece knots 0..1 for the law; the polyline runs 0..1 as well.
        run(r, piece, Law{});
        ASSERT_EQ(r.rc, 0);
        const int n = r.curve->num_poles;
        const auto a = pole(r.curve, 0), b = pole(r.curve, n - 1);
        EXPECT_NEAR(a[0], 0.0, 1e-12);
        EXPECT_NEAR(a[1], -1.0, 1e-12);
        EXPECT_NEAR(b[0], 10.0, 1e-12);
        EXPECT_NEAR(b[1], -3.0, 1e-12);
        for (int k = 0; k < n; ++k) {
            const auto p = pole(r.curve, k);
            // Distance from the line through the end poles.
            const double ex = b[0] - a[0], ey = b[1] - a[1];
            EXPECT_LT(std::fabs((p[0] - a[0]) * ey - (p[1] - a[1]) * ex) / std::hypot(ex, ey), dtol) << k;
        }
        const auto dev = law_deviation(r.curve, piece, [](double s) { return 1 + 2 * s; }, dense(r.curve));
        EXPECT_LT(dev.worst, otol) << "at " << dev.at;
    }
}

TEST(VariableOffset, TwoSegmentPolylineKeepsThreePoles) {
    struct Case {
        std::vector<double> pts, expected;
    };
    // Side +1 is the right of the direction of travel; law 1 to 2.
    const Case cases[] = {
        {{0, 0, 0, 4, 0, 0, 4, 3, 0}, {0, -1, 0, 6, -1, 0, 6, 3, 0}},
        // Straight: the middle pole divides the ends in the legs' ratio 1:3.
        {{0, 0, 0, 1, 0, 0, 4, 0, 0}, {0, -1, 0, 1, -1.25, 0, 4, -2, 0}},
    };
    for (const auto& c : cases) {
        auto piece = std::make_unique<OwnedCurve>(2, std::vector<double>{0, 0, 0.5, 1, 1}, c.pts);
        Result r;
        run(r, piece->get(), Law{1, 2});
        ASSERT_EQ(r.rc, 0);
        ASSERT_EQ(r.curve->num_poles, 3);
        for (int k = 0; k < 3; ++k)
            for (int d = 0; d < 3; ++d)
                EXPECT_NEAR(pole(r.curve, k)[d], c.expected[3 * k + d], 1e-12) << k << " " << d;
    }
}

TEST(VariableOffset, ArcBecomesSpiral) {
    // A rational half circle of radius 5 about the origin offset from 1 to
    // 2, on either side: at the result's nodes the radius is 5 +- law(angle
    // share).
    const double h = std::sqrt(0.5);
    auto arc = std::make_unique<OwnedCurve>(3, std::vector<double>{0, 0, 0, 0.5, 0.5, 1, 1, 1},
                                            std::vector<double>{5, 0, 0, 5, 5, 0, 0, 5, 0, -5, 5, 0, -5, 0, 0},
                                            std::vector<double>{1, h, 1, h, 1});
    BScurve* piece = arc->get();
    for (int16_t flag : {0, 1}) {
        SCOPED_TRACE(flag);
        Result r;
        run(r, piece, Law{1, 2}, flag);
        ASSERT_EQ(r.rc, 0);
        const auto law = [](double s) { return 1 + s; };
        const auto at_nodes = law_deviation(r.curve, piece, law, nodes_of(r.curve));
        EXPECT_LT(at_nodes.worst, 0.01 * 1.0 + 1e-9) << "at " << at_nodes.at;
        const auto between = law_deviation(r.curve, piece, law, dense(r.curve, 400));
        std::printf("half circle r 5, law 1..2, side flag %d: at nodes %.3g, between nodes %.3g at u %.4f\n", flag,
                    at_nodes.worst, between.worst, between.at);
        // One side runs outside the circle, the other inside.
        const auto mid = point_of(r.curve, 0.5 * (start_of(r.curve) + end_of(r.curve)));
        const double rad = std::hypot(mid[0], mid[1]);
        EXPECT_TRUE(std::fabs(rad - 6.5) < 0.05 || std::fabs(rad - 3.5) < 0.05) << rad;
    }
}

TEST(VariableOffset, ConstantLawIsTheConstantOffset) {
    const double otol = BSparameters[BSTOLOFFSET];
    // The wave of 120 poles crosses the local working arrays.
    for (int poles : {9, 120}) {
        auto piece = wave(poles);
        Result r;
        run(r, piece->get(), Law{0.4, 0.4});
        ASSERT_EQ(r.rc, 0);
        EXPECT_LT(distance_error(r.curve, piece->get(), 0.4), 2 * otol) << poles;
        // Both ways: every sample of the constant offset lies on the result.
        BScurve* constant = nullptr;
        int32_t rc = 0;
        BSalloccv(4, piece->get()->num_poles, FALSE, 0, &constant, &rc);
        BScv_copy(&rc, piece->get(), constant);
        const double up[3] = {0, 0, 1};
        BSspnoffset(piece->get(), 0.4, up, 1, constant, &rc);
        ASSERT_EQ(rc, 0);
        double worst = 0.0;
        for (const auto& p : offset_samples(constant))
            worst = std::max(worst, distance_to(r.curve, p.data()));
        EXPECT_LT(worst, 2 * otol) << poles;
        BSfreecv(&rc, constant);
    }
}

TEST(VariableOffset, ConstantLawIsSislsOffset) {
    // s1360 at aepsge = offset_tol and ours each lie within offset_tol of
    // the exact offset, so within twice that of each other, sampled both
    // ways. SISL's 2-D offset lies left of travel for a positive distance.
    const double otol = BSparameters[BSTOLOFFSET], d = 0.4;
    for (int poles : {9, 120})
        for (int16_t flag : {0, 1}) {
            SCOPED_TRACE(testing::Message() << poles << " poles, side flag " << flag);
            auto piece = wave(poles);
            const BScurve* cv = piece->get();
            Result r;
            run(r, piece->get(), Law{d, d}, flag);
            ASSERT_EQ(r.rc, 0);
            std::vector<double> coef;
            for (int i = 0; i < cv->num_poles; ++i)
                coef.insert(coef.end(), {cv->poles[3 * i], cv->poles[3 * i + 1]});
            SISLCurve* sc = newCurve(cv->num_poles, cv->order, cv->knots, coef.data(), 1, 2, 1);
            SISLCurve* so = nullptr;
            double enorm[3] = {0, 0, 1};
            int stat = 0;
            s1360(sc, (flag ? -1.0 : 1.0) * d, otol, enorm, 0.0, 2, &so, &stat);
            freeCurve(sc);
            ASSERT_GE(stat, 0);
            ASSERT_NE(so, nullptr);
            std::vector<double> sk(so->et, so->et + so->in + so->ik), scart;
            for (int i = 0; i < so->in; ++i)
                scart.insert(scart.end(), {so->ecoef[2 * i], so->ecoef[2 * i + 1], 0.0});
            OwnedCurve sisl(so->ik, sk, scart);
            freeCurve(so);
            double worst = 0.0;
            for (const auto& p : offset_samples(r.curve, 400))
                worst = std::max(worst, distance_to(sisl.get(), p.data()));
            for (const auto& p : offset_samples(sisl.get(), 400))
                worst = std::max(worst, distance_to(r.curve, p.data()));
            EXPECT_LT(worst, 2 * otol);
        }
}

TEST(VariableOffset, DeviationBetweenNodesIsMeasured) {
    // The fit meets the law at its nodes; between them it follows the
    // template's knots only. Measured on an arc, a cubic and a rational
    // cubic, each at 400 samples; the largest values stand in the header.
    const double h = std::sqrt(0.5);
    auto arc = std::make_unique<OwnedCurve>(3, std::vector<double>{0, 0, 0, 0.5, 0.5, 1, 1, 1},
                                            std::vector<double>{5, 0, 0, 5, 5, 0, 0, 5, 0, -5, 5, 0, -5, 0, 0},
                                            std::vector<double>{1, h, 1, h, 1});
    auto cubic = wave(12);
    std::vector<double> cart, weights;
    for (int i = 0; i < 12; ++i) {
        cart.insert(cart.end(), {0.5 * i, 0.6 * std::sin(0.35 * i), 0.0});
        weights.push_back(i % 2 ? 0.7 : 1.3);
    }
    auto rational = std::make_unique<OwnedCurve>(4, std::vector<double>(cubic->get()->knots,
                                                                        cubic->get()->knots + 16),
                                                 cart, weights);
    struct Case {
        const char* name;
        BScurve* piece;
        double d0, d1, bound;
    } cases[] = {{"half circle r 5", arc->get(), 1, 2, 4e-3},
                 {"cubic of 12 poles", cubic->get(), 0.2, 0.6, 1e-3},
                 // Weights alternating 0.7 and 1.3: the speed changes within
                 // each span, and the fit's distance runs with the parameter,
                 // the law's with arc length.
                 {"rational cubic of 12 poles", rational->get(), 0.2, 0.6, 0.025},
                 {"rational cubic of 12 poles, constant law", rational->get(), 0.4, 0.4, 1e-3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Result r;
        run(r, c.piece, Law{c.d0, c.d1});
        ASSERT_EQ(r.rc, 0);
        const double d0 = c.d0, d1 = c.d1;
        const auto law = [d0, d1](double s) { return d0 + (d1 - d0) * s; };
        const auto at_nodes = law_deviation(r.curve, c.piece, law, nodes_of(r.curve));
        const auto between = law_deviation(r.curve, c.piece, law, dense(r.curve, 400));
        std::printf("%s, law %g..%g: at nodes %.3g, between nodes %.3g (%.3g of |d1 - d0|) at u %.4f\n", c.name,
                    d0, d1, at_nodes.worst, between.worst, between.worst / std::fabs(d1 - d0), between.at);
        EXPECT_LT(at_nodes.worst, 0.01 * std::fabs(d1 - d0) + 1e-9);
        if (d0 == d1) {
            EXPECT_LT(distance_error(r.curve, c.piece, d0), 2 * BSparameters[BSTOLOFFSET]);
        }
        EXPECT_LT(between.worst, c.bound);
    }
}

TEST(VariableOffset, ShapedLawsFollowTheLawCurve) {
    auto piece = cubic_line(10, 5);
    // A straight law curve is the linear law.
    auto straight = std::make_unique<OwnedCurve>(2, std::vector<double>{0, 0, 1, 1},
                                                 std::vector<double>{0, 0, 0, 1, 1, 0});
    // A quadratic graph y = x^2.
    auto square = std::make_unique<OwnedCurve>(3, std::vector<double>{0, 0, 0, 1, 1, 1},
                                               std::vector<double>{0, 0, 0, 0.5, 0, 0, 1, 1, 0});
    struct Case {
        BScurve* law;
        std::function<double(double)> closed;
    } cases[] = {{straight->get(), [](double s) { return 1 + 2 * s; }},
                 {square->get(), [](double s) { return 1 + 2 * s * s; }}};
    for (auto& c : cases) {
        Law law;
        law.kind = 0;
        law.curve = c.law;
        Result r;
        run(r, piece->get(), law);
        ASSERT_EQ(r.rc, 0);
        const auto dev = law_deviation(r.curve, piece->get(), c.closed, nodes_of(r.curve));
        EXPECT_LT(dev.worst, 1e-3) << "at " << dev.at;
    }
}

TEST(VariableOffset, FailuresAreReported) {
    auto piece = cubic_line(10, 5);
    auto point = std::make_unique<OwnedCurve>(4, std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1},
                                              std::vector<double>(12, 2.0));
    // A law curve turning back on itself in x: vertical lines meet it thrice.
    auto twice = std::make_unique<OwnedCurve>(
        4, std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1},
        std::vector<double>{0, 0, 0, 2.5, 0.3, 0, -1.5, 0.6, 0, 1, 1, 0});
    Law outside;
    outside.ta = -0.5;
    Law crossing{1, -1};
    Law shaped;
    shaped.kind = 0;
    shaped.curve = twice->get();
    const double on_piece[2] = {4, 0};
    struct Case {
        const char* name;
        BScurve* piece;
        Law law;
        const double* side_point;
        int32_t rc;
    } cases[] = {
        {"law parameter outside [0, 1]", piece->get(), outside, nullptr, -1},
        {"law curve met more than once", piece->get(), shaped, nullptr, -1},
        {"distances of opposite signs", piece->get(), crossing, nullptr, -2},
        {"piece of coincident poles", point->get(), Law{}, nullptr, -2},
        {"side point on the piece", piece->get(), Law{}, on_piece, -1},
    };
    for (auto& c : cases)
        for (bool fix : {false, true}) {
            SCOPED_TRACE(c.name);
            Result r;
            run(r, c.piece, c.law, 1, fix, c.side_point);
            EXPECT_EQ(r.rc, c.rc);
        }
}

TEST(VariableOffset, SidesAndSigns) {
    auto piece = cubic_line(10, 5);
    // The side point above the line puts the offset above it.
    const double above[2] = {5, 2};
    Result from_point;
    run(from_point, piece->get(), Law{}, 1, false, above);
    ASSERT_EQ(from_point.rc, 0);
    EXPECT_NEAR(pole(from_point.curve, 0)[1], 1.0, 1e-12);
    // Both distances negative: the other side at their magnitudes, for the
    // fitted and the directly offset polyline.
    auto corner = std::make_unique<OwnedCurve>(2, std::vector<double>{0, 0, 0.5, 1, 1},
                                               std::vector<double>{0, 0, 0, 4, 0, 0, 4, 3, 0});
    for (BScurve* cv : {piece->get(), corner->get()}) {
        Result negative, flipped;
        run(negative, cv, Law{-1, -3}, 1);
        run(flipped, cv, Law{1, 3}, 0);
        ASSERT_EQ(negative.rc, 0);
        ASSERT_EQ(flipped.rc, 0);
        ASSERT_EQ(negative.curve->num_poles, flipped.curve->num_poles);
        EXPECT_NEAR(pole(flipped.curve, 0)[1], 1.0, 1e-12);
        for (int k = 0; k < negative.curve->num_poles; ++k)
            for (int d = 0; d < 3; ++d)
                EXPECT_NEAR(pole(negative.curve, k)[d], pole(flipped.curve, k)[d], 1e-12);
    }
}

TEST(VariableOffset, FixedEndsStayParallelToThePiece) {
    const double atol = BSparameters[BSTOLANGLE];
    auto piece = wave(9);
    BScurve* pc = piece->get();
    Result r;
    run(r, pc, Law{1, 2}, 1, true);
    ASSERT_EQ(r.rc, 0);
    const BScurve* o = r.curve;
    const int n = o->num_poles, m = pc->num_poles;
    const auto cross = [](std::vector<double> a, std::vector<double> b, std::vector<double> c,
                          std::vector<double> d) {
        const double ux = b[0] - a[0], uy = b[1] - a[1], vx = d[0] - c[0], vy = d[1] - c[1];
        return (ux * vy - uy * vx) / (std::hypot(ux, uy) * std::hypot(vx, vy));
    };
    EXPECT_LT(std::fabs(cross(pole(o, 0), pole(o, 1), pole(pc, 0), pole(pc, 1))), atol);
    EXPECT_LT(std::fabs(cross(pole(o, n - 2), pole(o, n - 1), pole(pc, m - 2), pole(pc, m - 1))), atol);
    // The ends where the law puts them: 1 and 2 to the right of the end legs.
    const struct {
        int k, q, q2;
        double d;
    } ends[] = {{0, 0, 1, 1.0}, {n - 1, m - 1, m - 2, 2.0}};
    for (const auto& e : ends) {
        const auto p = pole(o, e.k), a = pole(pc, e.q), b = pole(pc, e.q2);
        EXPECT_NEAR(std::hypot(p[0] - a[0], p[1] - a[1]), e.d, 1e-9);
        EXPECT_NEAR((p[0] - a[0]) * (b[0] - a[0]) + (p[1] - a[1]) * (b[1] - a[1]), 0.0, 1e-9);
    }
}

} // namespace
