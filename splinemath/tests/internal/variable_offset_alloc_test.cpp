// Exhaustion in the variable-distance offsets: every failing allocation
// gives its code, leaves no block behind, changes no input, keeps the
// tolerance table and leaves the caller's out untouched.
#include "offset/variable_offset.h"
#include "support/alloc_runs.h"
#include "support/offset_checks.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace splinemath_test;

namespace {

const double kUp[3] = {0, 0, 1};

// A planar cubic of n poles, parameters 0 to 1.
std::unique_ptr<OwnedCurve> wave(int poles) {
    std::vector<double> knots(4, 0.0), cart;
    for (int i = 1; i < poles - 3; ++i)
        knots.push_back(static_cast<double>(i) / (poles - 3));
    knots.insert(knots.end(), 4, 1.0);
    for (int i = 0; i < poles; ++i)
        cart.insert(cart.end(), {0.5 * i, 0.6 * std::sin(0.35 * i), 0.0});
    return std::make_unique<OwnedCurve>(4, knots, cart);
}

TEST(VariableOffsetAllocation, OnePiece) {
    // A short cubic (refined), one whose arrays leave the local storage, a
    // rational half circle and a two-segment polyline; both entries.
    const double h = std::sqrt(0.5);
    auto small = wave(5), large = wave(110);
    auto arc = std::make_unique<OwnedCurve>(3, std::vector<double>{0, 0, 0, 0.5, 0.5, 1, 1, 1},
                                            std::vector<double>{5, 0, 0, 5, 5, 0, 0, 5, 0, -5, 5, 0, -5, 0, 0},
                                            std::vector<double>{1, h, 1, h, 1});
    auto corner = std::make_unique<OwnedCurve>(2, std::vector<double>{0, 0, 0.5, 1, 1},
                                               std::vector<double>{0, 0, 0, 4, 0, 0, 4, 3, 0});
    for (BScurve* cv : {small->get(), large->get(), arc->get(), corner->get()})
        for (bool fix : {false, true}) {
            SCOPED_TRACE(testing::Message() << cv->num_poles << " poles, fixed ends " << fix);
            each_allocation_fails(
                {-1}, {cv},
                [&](std::vector<Values>& got) {
                    int32_t rc = 0;
                    BScurve* sentinel = reinterpret_cast<BScurve*>(&got);
                    BScurve* out = sentinel;
                    if (fix)
                        BSvrcvofwtp(cv, nullptr, 1, kUp, 1, 1.0, 2.0, 1, nullptr, 0, 1, 0, 1, 1, 1, &out, &rc);
                    else
                        BSvrcvofntp(cv, nullptr, 1, kUp, 1, 1.0, 2.0, 1, nullptr, 0, 1, 0, 1, &out, &rc);
                    if (rc != 0) {
                        EXPECT_EQ(out, sentinel);
                        return rc;
                    }
                    got.emplace_back(out);
                    BSfreecv(&rc, out);
                    return rc;
                },
                7);
        }
}

TEST(VariableOffsetAllocation, CornerJoin) {
    // The L's legs as cubics: an outside corner (an arc bridge) and an
    // inside one (a trim), in join mode 1 and, on the first join's offset
    // B, in join mode 2.
    auto leg = [](double x0, double y0, double x1, double y1) {
        std::vector<double> pts;
        for (int i = 0; i < 4; ++i)
            pts.insert(pts.end(), {x0 + (x1 - x0) * i / 3.0, y0 + (y1 - y0) * i / 3.0, 0.0});
        return std::make_unique<OwnedCurve>(4, std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}, pts);
    };
    auto a = leg(0, 0, 4, 0), b = leg(4, 0, 4, 3), c = leg(4, 3, 8, 3);
    for (int32_t side : {1, -1})
        for (int32_t mode : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "side " << side << ", join mode " << mode);
            // Join mode 2 works on the caller's offset A: a fresh copy each run.
            BScurve* prior = nullptr;
            if (mode == 2) {
                int32_t rc = 0;
                BSvrcvofwtp(b->get(), nullptr, 1, kUp, side == 1 ? 1 : 0, 1.0, 3.0, 1, nullptr, 0, 1, 0.4, 0.7, 1,
                            1, &prior, &rc);
                ASSERT_EQ(rc, 0);
            }
            BScurve* pa = mode == 1 ? a->get() : b->get();
            BScurve* pb = mode == 1 ? b->get() : c->get();
            const double t0 = mode == 1 ? 0.0 : 0.4, t1 = mode == 1 ? 0.4 : 0.7, t2 = mode == 1 ? 0.7 : 1.0;
            // kCopyFailed: the run's own copy of offset A could not be made.
            constexpr int32_t kCopyFailed = -1000;
            each_allocation_fails({-1, kCopyFailed}, {pa, pb}, [&](std::vector<Values>& got) {
                int32_t rc = 0;
                BScurve* oa = nullptr;
                if (mode == 2) {
                    BSalloccv(prior->order, prior->num_poles, prior->rational, 0, &oa, &rc);
                    if (rc != 0) {
                        if (oa) BSfreecv(&rc, oa);
                        return kCopyFailed;
                    }
                    BScv_copy(&rc, prior, oa);
                }
                BScurve* sentinel = reinterpret_cast<BScurve*>(&got);
                BScurve *ob = sentinel, *bridge = nullptr;
                if (mode == 1) oa = sentinel;
                int16_t pending = 0, has_join = 0;
                double point[3] = {0, 0, 0};
                int32_t deg = 0;
                BS2cvsoffwl(pa, pb, mode, 1.0, 3.0, t0, t1, t2, 1, nullptr, 0, 1, 1, side, kUp, &pending, point,
                            &oa, &ob, &has_join, &bridge, &deg, &rc);
                int32_t r2 = 0;
                if (rc != 0) {
                    EXPECT_EQ(ob, sentinel);
                    EXPECT_EQ(bridge, nullptr);
                    if (mode == 1) {
                        EXPECT_EQ(oa, sentinel);
                    } else {
                        BSfreecv(&r2, oa);
                    }
                    return rc;
                }
                for (BScurve* cv : {oa, ob, bridge})
                    if (cv) {
                        got.emplace_back(cv);
                        BSfreecv(&r2, cv);
                    }
                return 0;
            });
            int32_t rc = 0;
            if (prior) BSfreecv(&rc, prior);
        }
}

TEST(VariableOffsetAllocation, CurveOffset) {
    // A curve with cusps (inside and outside corners, a bridge, a trim), a
    // cusp-free closed circle (closed at one distance, left open by a law)
    // and, over another range, the transition element of a chain.
    auto zigzag = std::make_unique<OwnedCurve>(
        2, std::vector<double>{0, 0, 0.25, 0.5, 0.75, 1, 1},
        std::vector<double>{0, 0, 0, 4, 0, 0, 4, 3, 0, 8, 3, 0, 8, 0, 0});
    auto circ = std::make_unique<OwnedCurve>(3, std::vector<double>(10, 0.0), std::vector<double>(21, 0.0),
                                             std::vector<double>(7, 1.0));
    int32_t rc = 0;
    const double r = 5.0, centre[3] = {0, 0, 0};
    BScirrdcr(&rc, &r, centre, circ->get());
    BSofrparcv(circ->get(), 0.0, 1.0, &rc);
    ASSERT_EQ(rc, 0);
    struct Case {
        const char* name;
        BScurve* cv;
        double d0, d1;
    } cases[] = {{"cusps", zigzag->get(), 1.0, 2.0},
                 {"closed, one distance", circ->get(), 1.0, 1.0},
                 {"closed, law", circ->get(), 1.0, 2.0}};
    for (const auto& c : cases)
        for (int32_t side : {1, -1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", side " << side);
            each_allocation_fails(
                {-13, 33, -1}, {c.cv},
                [&](std::vector<Values>& got) {
                    int32_t code = 0;
                    BScurve* sentinel = reinterpret_cast<BScurve*>(&got);
                    BScurve* out = sentinel;
                    BSxycvoffwl(c.cv, c.d0, c.d1, 1, nullptr, 0, 1, 1, kUp, side, &out, &code);
                    if (code != 0) {
                        EXPECT_EQ(out, sentinel);
                        return code;
                    }
                    got.emplace_back(out);
                    BSfreecv(&code, out);
                    return code;
                },
                7);
        }
    // The chain's transition element over [2, 6].
    auto wide = std::make_unique<OwnedCurve>(2, std::vector<double>{2, 2, 4, 6, 6},
                                             std::vector<double>{0, 0, 0, 4, 0, 0, 4, 3, 0});
    each_allocation_fails({-13, 33, -1}, {wide->get()}, [&](std::vector<Values>& got) {
        BScurve* sentinel = reinterpret_cast<BScurve*>(&got);
        BScurve* out = sentinel;
        int32_t code = splinemath::detail::offset::offset_law_any_range(wide->get(), 1.0, 3.0, 1, nullptr, 0, 1, 1,
                                                                        kUp, 1, &out);
        if (code != 0) {
            EXPECT_EQ(out, sentinel);
            return code;
        }
        got.emplace_back(out);
        BSfreecv(&code, out);
        return code;
    });
}

} // namespace
