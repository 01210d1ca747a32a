// Allocation failure in the analysis routines: every failing request gives
// 33 (scratch) or -13 (caller-owned results), leaves no block behind (the
// suite's leak check) and leaves the caller's curve as it was.
#include "core/alloc_hooks.h"

#include "support/analysis_curves.h"
#include "support/curve_snapshot.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace splinemath::detail;
using namespace splinemath_test;

namespace {

// Checks the analysis routines by counting first and failing afterwards. The helper drive runs a
// routine once undisturbed to learn how many allocations it requests, then runs it again with each
// of those requests failing in turn. After each failure it compares the curve with a snapshot
// taken at the start. The test hands it one lambda per routine, which sets up fresh counters and
// codes and returns the routine's code. An InjectionOff in drive disarms the hook even when an
// ASSERT leaves early.
struct InjectionOff {
    ~InjectionOff() { fail_allocation_at(0); }
};

// count poles on a wavy planar curve, rational when asked.
Curve wavy(int order, int count, bool rational, bool closed = false) {
    // The knots are clamped with unit spacing, count + order in all: order 4 with 120 poles gives
    // four zeros, 1 to 116, then four times 117.
    std::vector<double> knots(order, 0.0), cart, w;
    for (int i = 1; i <= count - order; ++i)
        knots.push_back(i);
    knots.insert(knots.end(), order, count - order + 1.0);
    for (int i = 0; i < count; ++i) {
        const double a = 6.283185307179586 * i / (count - 1);
        cart.insert(cart.end(), {closed ? 3 * std::cos(a) : double(i), closed ? 2 * std::sin(a) : std::sin(0.7 * i), 0});
        // The weights stay between 0.7 and 1.3, hence positive.
        if (rational) w.push_back(1.0 + 0.3 * std::sin(0.3 * i));
    }
    // The last angle is a full turn, whose sine is not exactly zero in floating point; copying the
    // first pole makes both ends equal to the last bit.
    if (closed)
        for (int c = 0; c < 3; ++c)
            cart[3 * (count - 1) + c] = cart[c];
    Curve cv(order, knots, cart, w);
    cv.cv.planar = 1;
    cv.cv.phy_closed = closed ? 1 : 0;
    return cv;
}

void drive(const std::string& name, BScurve* cv, const std::function<int32_t()>& run) {
    InjectionOff off;
    const CurveSnapshot before(cv);
    fail_allocation_at(0);
    // An ASSERT leaves only drive, so a routine that fails here does not keep the test from
    // driving the ones after it.
    ASSERT_TRUE(run() == 0) << name << " fails without injection";
    // Arming or disarming the hook restarts the count, so this covers the one undisturbed run.
    const long requests = allocation_requests();
    // With no requests the loop below would check nothing, so the inputs must be large enough to
    // make the routine allocate.
    ASSERT_GT(requests, 0) << name;
    for (long k = 1; k <= requests; ++k) {
        BSdbginit();
        fail_allocation_at(k);
        const int32_t rc = run();
        fail_allocation_at(0);
        // Since k does not exceed the counted requests, the armed failure is reached, and a code
        // of 0 would mean that the routine had swallowed it.
        EXPECT_TRUE(rc == 33 || rc == -13) << name << " request " << k << " gave " << rc;
        before.expect_same(cv);
    }
}

TEST(AnalysisAllocation, EveryFailingRequestGivesItsCode) {
    Curve big = wavy(4, 120, true);
    Curve loop = wavy(3, 130, true, true);
    // A straight polyline of 510 poles that runs back now and then.
    std::vector<double> lknots = {0, 0}, lcart;
    // Where i % 7 is 3 the pole steps back: x runs 0, 1, 2, 1, 4, so the line passes over itself
    // while staying straight.
    for (int i = 0; i < 510; ++i) {
        lcart.insert(lcart.end(), {double(i % 7 == 3 ? i - 2 : i), 0, 0});
        // Together with the two leading zeros this gives 512 knots, 0, 0, 1 up to 508, 509, 509,
        // as order 2 needs for 510 poles.
        lknots.push_back(i < 509 ? i + 1 : 509);
    }
    Curve line(2, lknots, lcart);
    std::vector<double> out(3 * 2000);
    std::vector<int32_t> idx(2000);
    drive("BSprj_cv_pl", big.get(), [&] {
        Curve res(120);
        res.cv.rational = TRUE;
        res.bind();
        double pp[3] = {0, 0, 0}, n[3] = {0, 0.3, 1}, d[3] = {0, 0, 1};
        int32_t rc = 0;
        BSprj_cv_pl(&rc, big.get(), pp, n, d, res.get());
        return rc;
    });
    drive("BSfndcvtrns", big.get(), [&] {
        int32_t count = 0, rc = 0;
        // The two result arrays share one buffer, 3000 values each.
        BSfndcvtrns(big.get(), &count, out.data(), out.data() + 3000, &rc);
        return rc;
    });
    drive("BSfndturovr", big.get(), [&] {
        int32_t pieces = 0, coll = 0, rc = 0;
        std::vector<double> pp(6 * 130), pr(2 * 130), cr(2 * 130), ce(2 * 130);
        BSfndturovr(big.get(), &pieces, pp.data(), pr.data(), &coll, cr.data(), ce.data(), &rc);
        return rc;
    });
    drive("BScvktncsp", big.get(), [&] {
        int32_t count = 0, rc = 0;
        BScvktncsp(big.get(), &count, out.data(), idx.data(), &rc);
        return rc;
    });
    drive("BStstcvfarc", loop.get(), [&] {
        Curve arc(7);
        arc.cv.rational = TRUE;
        arc.bind();
        int16_t kind = 0;
        double c[3], r = 0;
        int32_t rc = 0;
        BStstcvfarc(loop.get(), &kind, c, &r, arc.get(), &rc);
        return rc;
    });
    drive("BStstcvfln", line.get(), [&] {
        int16_t kind = 0;
        double s[3], e[3];
        int32_t rc = 0;
        BStstcvfln(line.get(), &kind, s, e, &rc);
        return rc;
    });
    drive("BScvnrpervc", big.get(), [&] {
        const double o[3] = {0, 0, 0}, v[3] = {1, 0.2, 0}, n[3] = {0, 0, 1};
        BSboolean found = 0;
        double u = 0, p[3];
        int32_t rc = 0;
        BScvnrpervc(big.get(), o, v, n, &found, &u, p, &rc);
        return rc;
    });
    drive("BSchtptstcv", big.get(), [&] {
        int32_t n = 0, rc = 0;
        double *p = nullptr, *t = nullptr;
        BSchtptstcv(big.get(), &n, &p, &t, &rc);
        if (p) BSdbgfree(p);
        if (t) BSdbgfree(t);
        // Code 55 counts as a finished run, so the undisturbed run may end with it. It cannot hide
        // a failed allocation, because drive rejects the 0 it turns into once a failure is armed.
        return rc == 55 ? 0 : rc;
    });
    drive("BScvndpchrg", big.get(), [&] {
        int32_t n = 0, rc = 0;
        std::vector<double> par(2 * 130 + 8), pts(3 * (2 * 130 + 8));
        BScvndpchrg(big.get(), 1, 2, FALSE, nullptr, TRUE, 0.3, &n, par.data(), pts.data(), &rc);
        return rc;
    });
    drive("BSpt_in_cv", loop.get(), [&] {
        const double p[3] = {0.5, 0.2, 0};
        int16_t o = 0;
        int32_t where = 0, rc = 0;
        BSpt_in_cv(loop.get(), p, 0, &o, &where, &rc);
        return rc;
    });
    std::vector<double> poly;
    for (int i = 0; i < 120; ++i) {
        const double a = 6.283185307179586 * i / 119;
        poly.insert(poly.end(), {3 * std::cos(a), 2 * std::sin(a), 0});
    }
    for (int c = 0; c < 3; ++c)
        poly[3 * 119 + c] = poly[c];
    // The polygon is the input here; the curve only fills drive's parameter for the snapshot.
    drive("BSpt_in_plg", big.get(), [&] {
        const double p[3] = {0.5, 0.2, 0};
        int16_t o = 0;
        int32_t where = 0, rc = 0;
        BSpt_in_plg(120, poly.data(), p, 0, &o, &where, &rc);
        return rc;
    });
    std::vector<double> pts;
    // x runs from -2 to 2.36 at y = 0.1, inside the outline with half-axes 3 and 2.
    for (int i = 0; i < 110; ++i)
        pts.insert(pts.end(), {-2.0 + 0.04 * i, 0.1, 0.5});
    drive("BSpts_infnc", big.get(), [&] {
        BSplfence f{};
        // The rest of f is zero, so setting the diagonal of the 4 x 4 matrix makes it the
        // identity.
        f.matrix[0] = f.matrix[5] = f.matrix[10] = f.matrix[15] = 1;
        f.num_vertices = 120;
        f.vertices = poly.data();
        f.depth = 1;
        std::vector<int32_t> flags(110);
        int32_t rc = 0;
        BSpts_infnc(110, pts.data(), nullptr, &f, flags.data(), &rc);
        return rc;
    });
    drive("BSptsincfnc", loop.get(), [&] {
        BScvfence f{};
        f.matrix[0] = f.matrix[5] = f.matrix[10] = f.matrix[15] = 1;
        // This copies the curve record, whose pointers still lead to the arrays of loop, so loop
        // has to outlive the call.
        f.boundary = loop.cv;
        f.depth = 1;
        std::vector<int32_t> flags(110);
        int32_t rc = 0;
        BSptsincfnc(110, pts.data(), nullptr, &f, flags.data(), &rc);
        return rc;
    });
}

} // namespace
