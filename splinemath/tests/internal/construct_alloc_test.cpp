// Exhaustion in merging and extension: every failing allocation gives its
// code, leaves no block behind once the caller has released what it owns,
// changes no input, and a call that still reports success hands back the
// very result of an undisturbed call. The working arrays cross their local
// rooms (300 poles for the rational continuation, 100 for the extended
// curves).
#include "support/alloc_runs.h"
#include "support/construct_curves.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <array>
#include <memory>
#include <random>
#include <set>
#include <vector>

using namespace splinemath::detail;
using namespace splinemath_test;

namespace {

std::unique_ptr<OwnedCurve> random_owned(unsigned seed, int order, int poles, bool rational) {
    std::mt19937 rng(seed);
    const CurveData d = random_curve_data(rng, order, poles, rational, order - 1);
    return std::make_unique<OwnedCurve>(d.order, d.knots, d.cartesian, d.weights);
}

// The continuation with the turn-back check (its self-intersection test
// fails quietly by contract), and a rational curve of 320 poles whose
// working array lives in scratch memory.
TEST(ConstructAllocation, Continuation) {
    const double x[4] = {-1, 0, 1, 0}, y[4] = {0, -1, 0, 1};
    OwnedCurve loop(4, {0.2, 0.2, 0.2, 0.2, 1.5, 1.5, 1.5, 1.5}, cubic_poles(x, y, 0.2, 1.5));
    auto big = random_owned(3, 4, 320, true);
    struct Case {
        BScurve* cv;
        double u;
        int16_t check;
    } cases[] = {{loop.get(), -1.5, 1}, {loop.get(), 2.5, 1}, {big->get(), end_of(big->get()) + 0.3, 0}};
    for (const Case& c : cases)
        each_allocation_fails({-13, 33}, {c.cv}, [&](std::vector<Values>& out) {
            BScurve* r = nullptr;
            double reached = 0.0;
            int16_t check = c.check;
            int32_t rc = 0, rc2 = 0;
            BSextpolcv0(c.cv, c.u, &check, &r, &reached, &rc);
            if (rc == 0) out.emplace_back(r);
            if (r) BSfreecv(&rc2, r);
            return rc;
        });
}

TEST(ConstructAllocation, MergePairAndArray) {
    auto a = random_owned(5, 3, 9, true), b = random_owned(6, 5, 7, false), c = random_owned(7, 4, 6, true);
    // b starts where a ends, c ends where b ends.
    auto put = [](BScurve* cv, int i, const std::vector<double>& p) {
        const double w = cv->rational ? cv->weights[i] : 1.0;
        for (int k = 0; k < 3; ++k)
            cv->poles[3 * i + k] = p[k] * w;
    };
    put(b->get(), 0, point_of(a->get(), end_of(a->get())));
    put(c->get(), c->get()->num_poles - 1, point_of(b->get(), end_of(b->get())));
    ResultRoom out(5, 80, true);
    each_allocation_fails({-13, 33}, {a->get(), b->get()}, [&](std::vector<Values>& got) {
        int32_t rc = 0;
        BSmergecvnn(a->get(), b->get(), out.get(), &rc);
        if (rc == 0) got.emplace_back(out.get());
        return rc;
    });
    BScurve* list[] = {a->get(), b->get(), c->get()};
    each_allocation_fails({-13, 33}, {a->get(), b->get(), c->get()}, [&](std::vector<Values>& got) {
        BScurve* r = nullptr;
        int32_t rc = 0, rc2 = 0;
        BSmergarrcv(3, list, &r, &rc);
        if (rc == 0) got.emplace_back(r);
        if (r) BSfreecv(&rc2, r);
        return rc;
    });
}

// A random planar cubic whose end leg points at the origin along angle.
OwnedCurve aimed(std::mt19937& rng, double angle, int n, bool at_end, bool rational) {
    std::uniform_real_distribution<double> wiggle(-0.3, 0.3), weight(0.8, 1.25);
    const double dx = std::cos(angle), dy = std::sin(angle);
    std::vector<double> cart(3 * n), w, knots(4, 0.0);
    for (int j = 0; j < n; ++j) {
        const int i = at_end ? n - 1 - j : j;
        const double s = 0.3 + 0.2 * j, off = j < 2 ? 0.0 : wiggle(rng);
        cart[3 * i] = -s * dx - off * dy;
        cart[3 * i + 1] = -s * dy + off * dx;
        if (rational) w.push_back(weight(rng));
    }
    for (int i = 1; i < n - 3; ++i)
        knots.push_back(i);
    knots.insert(knots.end(), 4, n - 3.0);
    return OwnedCurve(4, knots, cart, w);
}

// Two curves extended until they meet: small ones, and 120-pole ones whose
// extended curves take scratch memory.
TEST(ConstructAllocation, ExtendUntilTheyMeet) {
    std::mt19937 rng(9);
    for (int n : {8, 120}) {
        OwnedCurve a = aimed(rng, 0.3, n, true, n > 100), b = aimed(rng, 2.0, 7, false, false);
        ResultRoom ra(4, n + 6, n > 100), rb(4, 13, false);
        each_allocation_fails(
            {-13, 33}, {a.get(), b.get()},
            [&](std::vector<Values>& got) {
                const int32_t ends[2] = {1, 0};
                int32_t rc = 0;
                BSpolyxcvcv(a.get(), b.get(), ends, ra.get(), rb.get(), &rc);
                if (rc == 0) got.emplace_back(ra.get()), got.emplace_back(rb.get());
                return rc;
            },
            n > 100 ? 7 : 1);
    }
}

} // namespace
