// Exhaustion in the variable-distance offset of one piece: every failing
// allocation gives -1, leaves no block behind, changes no input, keeps the
// tolerance table and leaves out untouched.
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

} // namespace
