// Exhaustion while the end spans of a curve are made Bezier segments: -13
// from the knot insertion, knot_tol back at its entry value, and out left
// with the same curve and its old weights.
#include "core/alloc_hooks.h"

#include "support/curve_snapshot.h"
#include "support/owned_curves.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <random>
#include <string>
#include <vector>

using namespace splinemath::detail;
using namespace splinemath_test;

namespace {

struct InjectionOff {
    ~InjectionOff() { fail_allocation_at(0); }
};

struct KnotTolBack {
    double saved = BSparameters[BSTOLKNOT];
    ~KnotTolBack() { BSparameters[BSTOLKNOT] = saved; }
};

TEST(EndWeightsExhaustion, FailedInsertionRestoresTheKnotToleranceAndKeepsTheCurve) {
    InjectionOff off;
    KnotTolBack back;
    std::mt19937 rng(8);
    const CurveData d = random_curve_data(rng, 4, 9, true, 1);
    OwnedCurve in(4, d.knots, d.cartesian, d.weights);
    const CurveSnapshot snap(in.get());
    const std::vector<double> before = curve_samples(in.get(), d.knots[3], d.knots[9]);
    // Distinct from its default, so that a restore to the default would show.
    BSparameters[BSTOLKNOT] = 3e-7;
    const auto tols = tolerance_table();
    long total = 0;
    {
        OwnedCurve probe(4, d.knots, d.cartesian, d.weights);
        fail_allocation_at(0);
        int32_t rc = 0;
        BSchgcvewts(in.get(), probe.get(), &rc);
        ASSERT_EQ(rc, 0);
        total = allocation_requests();
    }
    ASSERT_EQ(total, 6) << "two insertions, each regrowing poles, weights and knots";
    // Side 2 stands for BSchgcvewts here; one side inserts one knot.
    for (int32_t side : {0, 1, 2}) {
        for (long step = 1; step <= (side == 2 ? total : total / 2); ++step) {
            OwnedCurve out(4, d.knots, d.cartesian, d.weights);
            BSdbginit();
            fail_allocation_at(step);
            int32_t rc = 0;
            if (side == 2)
                BSchgcvewts(in.get(), out.get(), &rc);
            else
                BSchgcvewlr(in.get(), out.get(), side, &rc);
            fail_allocation_at(0);
            EXPECT_EQ(rc, -13) << "step " << step << " side " << side;
            EXPECT_EQ(tolerance_table(), tols);
            snap.expect_same(in.get());
            EXPECT_EQ(out->weights[0], d.weights.front());
            EXPECT_EQ(out->weights[out->num_poles - 1], d.weights.back());
            // Knot insertion alone: the same curve to a few ulps.
            EXPECT_LT(max_abs_diff(curve_samples(out.get(), d.knots[3], d.knots[9]), before), 1e-12);
            ASSERT_GE(trace_names().size(), 2u);
            EXPECT_EQ(trace_names().front(), "BSadd_ktr");
            EXPECT_EQ(trace_names().back(), side == 2 ? "BSchgcvewts" : "BSchgcvewlr");
        }
    }
}

} // namespace
