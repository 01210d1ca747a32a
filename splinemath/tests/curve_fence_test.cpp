// Curves against fence prisms: random curves and fences against an
// independent answer (dense samples with ray casting, SISL's plane crossings),
// and constructed cases: box shortcuts, crossings above the prism, negative
// and zero depth, curves in a face or along an edge, point curves, bad input.
#include "support/fences.h"
#include "support/owned_curves.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using splinemath_test::FenceAnswer;
using splinemath_test::Frame;
using splinemath_test::Outline;
using splinemath_test::OwnedCurve;

const double kAxis[3] = {0.48, -0.6, 0.64}, kShift[3] = {3, -2, 5};
const Frame kFrame = Frame::make(kAxis, 0.7, kShift);

struct PolygonFence {
    Outline outline;
    BSplfence rec{};
    PolygonFence(const std::vector<double>& plan, double depth, const Frame& f = kFrame) {
        for (size_t i = 0; i < plan.size(); i += 2)
            outline.v.insert(outline.v.end(), {plan[i], plan[i + 1], 0});
        outline.v.insert(outline.v.end(), {plan[0], plan[1], 0});
        f.matrix(rec.matrix);
        rec.num_vertices = outline.count();
        rec.vertices = outline.v.data();
        rec.depth = depth;
    }
};

// A curve given by fence-local Cartesian poles, held in world coordinates.
std::unique_ptr<OwnedCurve> world_curve(int order, const std::vector<double>& local, const Frame& f = kFrame,
                                        const std::vector<double>& w = {}) {
    const int n = static_cast<int>(local.size() / 3);
    std::vector<double> knots(order, 0.0);
    for (int i = 1; i <= n - order; ++i)
        knots.push_back(i);
    knots.insert(knots.end(), order, n - order + 1.0);
    return std::make_unique<OwnedCurve>(order, knots, f.points_to_world(local), w);
}

int32_t where(PolygonFence& fence, BScurve* c, int32_t* rc) {
    int32_t pos = -1;
    BScv_in_fnc(&fence.rec, c, &pos, rc);
    return pos;
}

const std::vector<double> kSquare = {0, 0, 2, 0, 2, 2, 0, 2};
const std::vector<double> kL = {0, 0, 3, 0, 3, 1, 1, 1, 1, 3, 0, 3}; // a non-convex outline

TEST(CurveFence, ConstructedPositions) {
    struct Case {
        const char* what;
        std::vector<double> plan;
        double depth;
        int order;
        std::vector<double> poles; // fence-local
        int32_t want;
    } cases[] = {
        {"rectangle, pole box inside", kSquare, 1, 3, {0.5, 0.5, 0.2, 1, 1.5, 0.5, 1.5, 0.5, 0.8}, 1},
        {"rectangle, pole box apart in z", kSquare, 1, 3, {0.5, 0.5, 1.2, 1, 1.5, 1.5, 1.5, 0.5, 1.2}, 0},
        {"rectangle, crossing a wall", kSquare, 1, 2, {1, 1, 0.5, 3, 1, 0.5}, 2},
        {"crossing a wall above the prism only", kL, 1, 2, {0.5, 0.5, 3, 4, 0.5, 3}, 0},
        {"crossing the far face inside", kL, 1, 2, {0.5, 0.5, 0.5, 0.5, 0.5, 3}, 2},
        {"inside a non-convex outline", kL, 1, 3, {0.5, 2.5, 0.5, 0.3, 0.3, 0.5, 2.5, 0.5, 0.5}, 1},
        {"in the notch of the outline", kL, 1, 2, {1.5, 1.5, 0.5, 2.5, 2.5, 0.5}, 0},
        {"negative depth, inside below", kL, -1, 2, {0.5, 0.5, -0.5, 0.5, 2.5, -0.7}, 1},
        {"negative depth, crossing the far face", kL, -1, 2, {0.5, 0.5, -0.5, 0.5, 0.5, -2}, 2},
        {"positive depth, below", kL, 1, 2, {0.5, 0.5, -0.5, 0.5, 2.5, -0.7}, 0},
        {"in the near face, inside", kL, 1, 3, {2.5, 0.5, 0, 0.3, 0.3, 0, 0.5, 2.5, 0}, 1},
        {"in the far face, inside", kL, -1, 3, {2.5, 0.5, -1, 0.3, 0.3, -1, 0.5, 2.5, -1}, 1},
        {"in the face plane, outside", kL, 1, 2, {2, 2, 0, 3, 3, 0}, 0},
        {"depth 0, in the face, inside", kL, 0, 3, {2.5, 0.5, 0, 0.3, 0.3, 0, 0.5, 2.5, 0}, 1},
        {"depth 0, passing through the face", kL, 0, 2, {0.5, 0.5, -1, 0.5, 0.5, 1}, 2},
        {"depth 0, beside the face", kL, 0, 2, {0.5, 0.5, 0.1, 0.5, 2.5, 0.1}, 0},
        {"along an edge within the height", kL, 1, 2, {0.5, 0, 0.5, 2.5, 0, 0.5}, 2},
        {"along an edge's line beyond it", kL, 1, 2, {4, 0, 0.5, 5, 0, 0.5}, 0},
        {"point inside", kL, 1, 2, {0.5, 0.5, 0.5, 0.5, 0.5, 0.5}, 1},
        {"point inside, prism below the outline", kL, -1, 2, {0.5, 0.5, -0.5, 0.5, 0.5, -0.5}, 1},
        {"point below the outline, prism above", kL, 1, 2, {0.5, 0.5, -0.5, 0.5, 0.5, -0.5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PolygonFence fence(c.plan, c.depth);
        auto cv = world_curve(c.order, c.poles);
        const FenceAnswer truth = splinemath_test::fence_answer(cv->get(), kFrame, fence.outline, c.depth);
        ASSERT_EQ(truth.position, c.want) << "the case does not say what it means";
        int32_t rc = -1;
        const int32_t pos = where(fence, cv->get(), &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(pos, c.want);
    }
}

// 150 poles zigzagging beside a triangle fence: every segment crosses both
// face planes and two wall planes outside the outline, four times as many
// plane hits as the curve has segments.
std::vector<double> zigzag_beside_triangle() {
    std::vector<double> poles;
    for (int i = 0; i < 150; ++i)
        if (i % 2)
            poles.insert(poles.end(), {5.5, -1, 3});
        else
            poles.insert(poles.end(), {-1, 5.5, -1});
    return poles;
}

TEST(CurveFence, EveryPlaneHasRoomForItsHits) {
    PolygonFence fence({0, 0, 4, 0, 0, 4}, 1);
    auto cv = world_curve(2, zigzag_beside_triangle());
    const FenceAnswer truth = splinemath_test::fence_answer(cv->get(), kFrame, fence.outline, 1);
    ASSERT_EQ(truth.position, 0);
    int32_t rc = -1;
    EXPECT_EQ(where(fence, cv->get(), &rc), 0);
    EXPECT_EQ(rc, 0);
}

TEST(CurveFence, RandomCurvesAndFencesAgreeWithSamples) {
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> u01(0, 1), coord(-4, 4), zc(-3, 3);
    int compared = 0, seen[3] = {0, 0, 0};
    for (int trial = 0; trial < 150; ++trial) {
        // A star-shaped outline of 5 to 9 corners or an axis-parallel rectangle.
        std::vector<double> plan;
        if (trial % 4 == 0) {
            const double w = 1 + 2 * u01(rng), h = 1 + 2 * u01(rng);
            plan = {-w, -h, w, -h, w, h, -w, h};
        } else {
            const int corners = 5 + trial % 5;
            for (int i = 0; i < corners; ++i) {
                const double ang = 2 * M_PI * (i + 0.8 * u01(rng)) / corners, r = 1 + 2 * u01(rng);
                plan.insert(plan.end(), {r * std::cos(ang), r * std::sin(ang)});
            }
        }
        const double depth = trial % 7 == 3 ? 0.0 : 4 * u01(rng) - 2;
        const double axis[3] = {u01(rng) - 0.5, u01(rng) - 0.5, u01(rng) - 0.5};
        const double norm = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
        const double unit[3] = {axis[0] / norm, axis[1] / norm, axis[2] / norm},
                     shift[3] = {coord(rng), 0, 1};
        const Frame frame = Frame::make(unit, 3 * u01(rng), shift);
        PolygonFence fence(plan, depth, frame);
        // Curves about the prism; some small ones kept well inside or far away.
        const int order = 2 + trial % 3, n = order + trial % 4;
        const bool rational = trial % 3 == 1;
        std::vector<double> poles, w;
        const bool small = trial % 5 == 0;
        const double scale = small ? 0.1 : 1, cx = trial % 10 == 5 ? 9 : 0;
        for (int i = 0; i < n; ++i) {
            const double z = small ? depth * (0.25 + 0.5 * u01(rng)) : depth / 2 + zc(rng);
            poles.insert(poles.end(), {cx + scale * coord(rng), scale * coord(rng), z});
            if (rational) w.push_back(0.5 + u01(rng));
        }
        auto cv = world_curve(order, poles, frame, w);
        const FenceAnswer truth = splinemath_test::fence_answer(cv->get(), frame, fence.outline, depth);
        if (truth.fragile) continue;
        int32_t rc = -1;
        const int32_t pos = where(fence, cv->get(), &rc);
        SCOPED_TRACE(testing::Message() << "trial " << trial);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(pos, truth.position);
        ++seen[truth.position];
        ++compared;
    }
    EXPECT_GT(compared, 120);
    for (int p = 0; p < 3; ++p)
        EXPECT_GT(seen[p], 10) << "position " << p;
}

TEST(CurveFence, BadInputAndUndecidableSamples) {
    auto cv = world_curve(2, {0.5, 0.5, 0.5, 1.5, 0.5, 0.5});
    int32_t rc = 0;
    PolygonFence few({0, 0, 1, 0}, 1); // three vertices with the closing one
    EXPECT_EQ(where(few, cv->get(), &rc), 0);
    EXPECT_EQ(rc, -2);
    PolygonFence none(kSquare, 1);
    none.rec.vertices = nullptr;
    where(none, cv->get(), &rc);
    EXPECT_EQ(rc, -2);
    int32_t pos = -1;
    BScv_in_fnc(&none.rec, nullptr, &pos, &rc);
    EXPECT_EQ(rc, -2);
    // A repeated vertex makes an edge of no length.
    PolygonFence repeated({0, 0, 2, 0, 2, 0, 2, 2, 0, 2}, 1);
    where(repeated, cv->get(), &rc);
    EXPECT_EQ(rc, -6);
    // An open outline is refused by the point-in test.
    PolygonFence open(kL, 1);
    open.outline.v.back() = 0.5;
    open.outline.v[open.outline.v.size() - 3] = 0.5;
    where(open, cv->get(), &rc);
    EXPECT_EQ(rc, -2);
}

} // namespace
