// Exhaustion and failure paths of the analysis routines: every failing
// allocation gives its code, leaves no block behind and no caller record
// changed, and every tolerance changed for a call is back afterwards, also
// when the call fails.
#include "core/alloc_hooks.h"
#include "support/curve_snapshot.h"
#include "support/split_curves.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <set>
#include <vector>

using namespace splinemath::detail;
using splinemath_test::CurveSnapshot;
using splinemath_test::tolerance_table;
using splinemath_test::split::OwnedCurve;

namespace {

// A cubic of n poles on a wavy line, knots 0 .. n - 3, rational when asked.
OwnedCurve wavy_cubic(int32_t n, bool rational) {
    // The first four and last four knots coincide, so the curve starts and ends at its end poles.
    // For n = 8 the knots are 0 0 0 0 1 2 3 4 5 5 5 5.
    std::vector<double> knots(n + 4), poles, weights;
    for (int32_t i = 0; i < n + 4; ++i)
        knots[i] = i < 4 ? 0 : (i >= n ? n - 3 : i - 3);
    for (int32_t i = 0; i < n; ++i) {
        poles.insert(poles.end(), {double(i), std::sin(0.7 * i), 0.3 * std::cos(0.4 * i)});
        // The weights stay between 0.7 and 1.3, hence positive. For a polynomial curve the vector
        // stays empty.
        if (rational) weights.push_back(1.0 + 0.3 * std::sin(1.3 * i));
    }
    return OwnedCurve(4, knots, poles, weights);
}

// Fails allocation 1, 2, ... in turn until call succeeds (returns 0).
// Every failure must give a code of codes, release every block and leave
// the tolerance table and the snapshot's curve as they were. Returns the
// number of the first allocation that was not needed.
template <class Call>
long each_allocation_fails(const std::set<int32_t>& codes, BScurve* watched, Call call) {
    const CurveSnapshot snap(watched);
    const std::vector<double> tolerances = tolerance_table();
    // A call that makes three allocations fails for k = 1, 2 and 3 and returns 4. The limit of 200
    // ends the loop for a call that keeps failing.
    for (long k = 1; k < 200; ++k) {
        const int32_t blocks = BSlist_al.count;
        fail_allocation_at(k);
        const int32_t rc = call();
        // Disarmed before anything else runs: in the successful round allocation k was not
        // reached, so the failure is still pending and would hit a later call.
        fail_allocation_at(0);
        EXPECT_EQ(tolerance_table(), tolerances) << "allocation " << k;
        snap.expect_same(watched);
        // The tolerance and curve checks above also cover the successful round, but the block
        // count does not, since a successful call may hand out blocks. The callable has to free
        // those itself.
        if (rc == 0) return k;
        EXPECT_TRUE(codes.count(rc)) << "code " << rc << " at allocation " << k;
        EXPECT_EQ(BSlist_al.count, blocks) << "blocks left after failing allocation " << k;
    }
    ADD_FAILURE() << "never succeeded";
    // Callers that demand a minimum count fail on this 0 as well.
    return 0;
}

TEST(AnalysisAllocation, AllMinimaAndFeetOfNormals) {
    OwnedCurve cv = wavy_cubic(120, true);
    const double p[3] = {30.2, 3.0, 0.5};
    const long runs = each_allocation_fails({33, -13}, cv.get(), [&] {
        // Both counts start at -1, so the zeros expected after a failure must have been written by
        // the call.
        int16_t n_int = -1, n_min = -1;
        double *params = nullptr, *ints = nullptr, dist = 0;
        int32_t rc = 0;
        BSmdistptcv(cv.get(), p, &n_int, &n_min, &params, &dist, &ints, &rc);
        if (rc == 0) {
            EXPECT_GE(n_min, 1);
            // The arrays are freed only for a positive count, and only after success; a failed
            // call must have released its own blocks.
            if (n_min > 0) BSdbgfree(params);
            if (n_int > 0) BSdbgfree(ints);
        } else {
            EXPECT_EQ(n_min, 0);
            EXPECT_EQ(n_int, 0);
        }
        return rc;
    });
    // A result of 4 means that at least three different allocations were made to fail.
    EXPECT_GE(runs, 4);
}

TEST(AnalysisAllocation, ClosestPointsAndPerpendiculars) {
    OwnedCurve cv = wavy_cubic(120, false);
    const double pts[6] = {10.5, 2, 0, 80.2, -1, 1};
    // All results go into arrays of the caller, so there is nothing to free after success.
    each_allocation_fails({33, -13}, cv.get(), [&] {
        double u[2], feet[6], d[2];
        int16_t within = 0;
        int32_t rc = 0;
        BSmdstptscv(2, pts, cv.get(), u, feet, d, &within, &rc);
        return rc;
    });
}

TEST(AnalysisAllocation, ArcLengthsInverseAndPointsAtADistance) {
    OwnedCurve cv = wavy_cubic(40, true);
    each_allocation_fails({33, -13}, cv.get(), [&] {
        int32_t rc = 0;
        BSboolean ok = FALSE;
        double L = 0, a = 0.5, b = 30.5, t = 1;
        BSarclen(&rc, &ok, cv.get(), &a, &b, &t, &L);
        // The flag and the code must agree in every round, whichever allocation failed.
        EXPECT_EQ(ok, rc == 0);
        return rc;
    });
    each_allocation_fails({33, -13}, cv.get(), [&] {
        int32_t rc = 0;
        double L = 0, a = 0.5, b = 30.5;
        BSarclength(&rc, cv.get(), &a, &b, &L);
        return rc;
    });
    each_allocation_fails({33, -13}, cv.get(), [&] {
        int32_t rc = 0;
        double u = 0, p[3];
        BScvmidpt(cv.get(), &u, p, &rc);
        return rc;
    });
    // Beyond the end: the extension records are allocated too.
    const long runs = each_allocation_fails({33, -13}, cv.get(), [&] {
        int32_t rc = 0;
        // With 40 poles the domain ends at 37, so u0 lies half a knot interval before the end and
        // the distance of 1.2 leads past it.
        const double u0 = 36.5, R[3] = {100, 0, 0}, d = 1.2;
        double p[3];
        BSptsdlcv(&rc, cv.get(), &u0, R, &d, p);
        if (rc == 0) {
            EXPECT_GT(p[0], 39.0); // past the last pole
        }
        return rc;
    });
    EXPECT_GE(runs, 3);
}

TEST(AnalysisAllocation, PointSetsAndSamplingWorkspaces) {
    OwnedCurve cv = wavy_cubic(8, false);
    std::vector<double> ring;
    // The angles run from 0 to 0.04 * 149 = 5.96, short of a full turn, so the 150 points are
    // distinct and the ring stays open.
    for (int i = 0; i < 150; ++i)
        ring.insert(ring.end(), {std::cos(0.04 * i), std::sin(0.04 * i), 0});
    // The callable does not use cv, which is passed only because the helper needs a curve to
    // watch. The same holds for the next check.
    each_allocation_fails({33}, cv.get(), [&] {
        int32_t rc = 0;
        BScoincida(150, ring.data(), &rc);
        return rc;
    });
    each_allocation_fails({33}, cv.get(), [&] {
        int32_t rc = 0;
        int16_t ccw = 0;
        BSfndstrort(0, 1, 150, ring.data(), &ccw, &rc);
        return rc;
    });
    OwnedCurve other = wavy_cubic(6, true);
    // These are the full parameter ranges: 8 - 3 = 5 for the first curve and 6 - 3 = 3 for the
    // second.
    const double r1[2] = {0, 5}, r2[2] = {0, 3};
    each_allocation_fails({33}, cv.get(), [&] {
        int32_t rc = 0;
        double u1, u2, p1[3], p2[3], d;
        BSmdstccgtc(cv.get(), other.get(), r1, r2, 1e-8, 1e-8, &u1, &u2, p1, p2, &d, &rc);
        return rc;
    });
}

TEST(AnalysisAllocation, ReparametrisationFeetAndDeviationWorkspaces) {
    // A double knot at every third knot: runs for the reparametrisation.
    std::vector<double> knots{0, 0, 0}, poles;
    // Each integer from 1 to 40 is a double knot, which at order 3 leaves the curve merely
    // continuous there. With three knots at either end this makes 86 knots and 83 poles.
    for (int i = 1; i <= 40; ++i)
        knots.insert(knots.end(), {double(i), double(i)});
    knots.insert(knots.end(), {41, 41, 41});
    const int32_t n = static_cast<int32_t>(knots.size()) - 3;
    for (int32_t i = 0; i < n; ++i)
        poles.insert(poles.end(), {double(i), (i % 4) * 0.5, 0.0});
    OwnedCurve broken(3, knots, poles), work(3, knots, poles);
    const CurveSnapshot before(work.get());
    // The helper compares its watched curve after success too, but BSarclnparc then changes work.
    // So it watches the untouched twin, and work is compared by hand on failure only. A failed
    // round leaves work as it was, which lets the next one reuse it.
    each_allocation_fails({33}, broken.get(), [&] {
        int32_t rc = 0;
        BSarclnparc(&rc, work.get());
        if (rc != 0) before.expect_same(work.get()); // unchanged on failure
        return rc;
    });
    OwnedCurve fine = wavy_cubic(120, true);
    const double p[3] = {60.5, 0.5, 0.2};
    each_allocation_fails({33, -13}, fine.get(), [&] {
        int16_t nf = 0, ni = 0;
        double *feet = nullptr, *ints = nullptr;
        int32_t rc = 0;
        BSnormals(&rc, fine.get(), p, &nf, &feet, &ni, &ints);
        if (rc == 0 && nf > 0) BSdbgfree(feet);
        if (rc == 0 && ni > 0) BSdbgfree(ints);
        return rc;
    });
    OwnedCurve coarse = wavy_cubic(120, true);
    // Both curves come from the same formula, so they differ only through this third coordinate of
    // pole 60. At order 4 it acts between knots 60 and 64, that is for parameters 57 to 61.
    coarse->poles[3 * 60 + 2] += 0.01;
    each_allocation_fails({33, -13}, fine.get(), [&] {
        double largest, rms, ua, ub, pa[3], pb[3];
        int32_t rc = 0;
        BSnrm_2_cvs(fine.get(), coarse.get(), &largest, &rms, &ua, pa, &ub, pb, &rc);
        return rc;
    });
    // Allocated while no failure is armed and before the helper counts blocks, so the surface
    // belongs to the baseline of each round.
    BSsurface* sf = nullptr;
    int32_t rc = 0;
    BSallocsf(2, 2, 2, 2, TRUE, 0, &sf, &rc);
    sf->u_num_poles = sf->v_num_poles = 2;
    // The four poles are the corners of the unit square in the plane z = 0. With weights of 1,
    // weighted and plain poles are the same.
    const double sp[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    for (int i = 0; i < 12; ++i)
        sf->poles[i] = sp[i];
    for (int i = 0; i < 4; ++i)
        sf->weights[i] = 1.0;
    each_allocation_fails({33}, fine.get(), [&] {
        int32_t code = 0, r = 0;
        double ud[3], vd[3], ul, vl;
        BSsfmajdir(sf, &code, ud, vd, &ul, &vl, &r);
        if (r == 0) {
            EXPECT_EQ(code, 2);
        }
        return r;
    });
    BSfreesf(&rc, sf);
}

TEST(AnalysisTolerances, RestoredWhenTheCallFails) {
    const std::vector<double> tolerances = tolerance_table();
    // Order 17: the span's power form refuses it after knot_tol was changed.
    std::vector<double> knots(34), poles(51);
    // Seventeen zeros and seventeen ones give a single span with 34 - 17 = 17 poles.
    for (int i = 0; i < 34; ++i)
        knots[i] = i < 17 ? 0 : 1;
    for (int i = 0; i < 17; ++i)
        poles[3 * i] = i, poles[3 * i + 1] = (i % 3) * 0.5;
    OwnedCurve high(17, knots, poles);
    const double p[3] = {3, 1, 0};
    int16_t found = 0;
    double u = 0;
    int32_t code = 0, rc = 0;
    // The table is compared after each failing call separately, so a tolerance left changed is
    // traced to the routine that changed it.
    EXPECT_FALSE(BSperpa(&rc, high.get(), p, p, &found, &u, &code));
    EXPECT_EQ(rc, 2);
    EXPECT_EQ(tolerance_table(), tolerances);
    double pt[3];
    BScvmidpt(high.get(), &u, pt, &rc);
    EXPECT_EQ(rc, 2);
    EXPECT_EQ(tolerance_table(), tolerances);
    OwnedCurve cv = wavy_cubic(8, false);
    // The curve of 8 poles runs from 0 to 5, so a lies before its start while b is inside. Only a
    // nonzero code is required here.
    const double a = -3, b = 2;
    double L = 0;
    EXPECT_FALSE(BSarclength(&rc, cv.get(), &a, &b, &L));
    EXPECT_NE(rc, 0);
    EXPECT_EQ(tolerance_table(), tolerances);
}

} // namespace
