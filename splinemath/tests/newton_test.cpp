// Newton solvers on problems with closed-form roots, and periodic wrapping.
#include <gtest/gtest.h>
#include <splinemath.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// The residual function of a test, reached through the record's user data.
using Residual = std::function<void(const double*, double*)>;

// State behind one problem's callback; the record's user_data points here, so each solve sees its
// own function and counter.
struct Calls {
    Residual fn;
    // Counts evaluations that ran to the end. A refused call is not counted, so 0 after a solve
    // means the residual was never reached.
    int count = 0;
    bool fail_at_second = false;
};

// Callback handed to both solvers. It receives the address of the user pointer, not the pointer
// itself, hence the extra dereference before the cast.
BSboolean call(int32_t* rc, double* x, double* f, void** user) {
    Calls* c = static_cast<Calls*>(*user);
    // With count at 1 the first evaluation has succeeded, so this is the second. Returning before
    // the increment keeps count at 1, and every further call would fail too.
    if (c->fail_at_second && c->count == 1) {
        *rc = 77;
        return FALSE;
    }
    ++c->count;
    c->fn(x, f);
    return TRUE;
}

// Owns the arrays that rec points into, along with the Calls record. Since rec holds raw pointers,
// a copied Problem would still refer to the original's data, and resizing a vector after
// construction could leave rec dangling. Changing elements in place is fine and is seen through
// rec.
struct Problem {
    std::vector<double> low, high, start, solution;
    std::vector<BSboolean> periodic;
    Calls calls;
    BSqnwt_problem rec{};

    // The solution starts at -99, outside the bounds used by these tests, so an entry the solver
    // never wrote cannot pass for a root.
    Problem(std::vector<double> lo, std::vector<double> hi, std::vector<double> x0, Residual fn,
            std::vector<BSboolean> per = {})
        : low(lo), high(hi), start(x0), solution(lo.size(), -99.0), periodic(per) {
        // The solver gets one flag per variable, so leaving the argument out means that no
        // variable wraps.
        if (periodic.empty()) periodic.assign(lo.size(), FALSE);
        calls.fn = std::move(fn);
        rec.low = low.data();
        rec.high = high.data();
        rec.fun_tol = 1e-12;
        rec.step_tol = 1e-10;
        rec.n = static_cast<int32_t>(low.size());
        rec.max_iter = 50;
        // Whole Newton steps by default; tests that want damping clear this after construction.
        rec.full_step = 1;
        rec.periodic = periodic.data();
        rec.user_data = &calls;
        rec.start = start.data();
        rec.solution = solution.data();
    }
};

enum class Solver { Qnwt, Qnwt2 };

BSboolean run(Solver s, int32_t* rc, Problem& p) {
    return s == Solver::Qnwt ? BSqnwt(rc, &p.rec, call) : BSqnwt2(rc, &p.rec, call);
}

// Carries no state of its own: the parameter picks the solver, and every TEST_P below runs once
// for each of the two.
class Newton : public testing::TestWithParam<Solver> {};

// Converged roots of these well-conditioned problems are exact to a few ulps
// beyond the scaled step tolerance (1e-10 * sqrt(n)).
constexpr double kRootTol = 1e-9;

TEST_P(Newton, SolvesOneTwoAndSixVariables) {
    Problem one({0.0}, {3.0}, {2.5}, [](const double* x, double* f) { f[0] = x[0] * x[0] - 2.0; });
    Problem two({0.0, 0.0}, {3.0, 3.0}, {1.0, 2.0}, [](const double* x, double* f) {
        f[0] = x[0] * x[0] + x[1] * x[1] - 4.0;
        f[1] = x[0] - x[1];
    });
    // The root of the six-variable system is c by construction: at x = c every term of each
    // residual vanishes. The squared term ties each variable to the next, the last to the first,
    // so the Jacobian is not diagonal.
    const std::array<double, 6> c = {0.5, -1.0, 2.0, 0.25, -0.75, 1.5};
    Problem six(std::vector<double>(6, -5.0), std::vector<double>(6, 5.0), std::vector<double>(6, 1.0),
                [c](const double* x, double* f) {
                    for (int i = 0; i < 6; ++i) {
                        int j = (i + 1) % 6;
                        f[i] =
                            (x[i] - c[i]) + 0.5 * (x[j] - c[j]) * (x[j] - c[j]) + 0.1 * std::sin(x[i] - c[i]);
                    }
                });
    for (Problem* p : {&one, &two, &six})
        p->rec.full_step = 0; // damped where BSqnwt damps
    int32_t rc = -9;
    ASSERT_TRUE(run(GetParam(), &rc, one));
    EXPECT_EQ(rc, 0);
    // A TRUE return alone does not show convergence, because a solve that uses up max_iter also
    // returns TRUE (the damping test relies on that). Ending below the limit does.
    EXPECT_LT(one.rec.iterations, one.rec.max_iter);
    EXPECT_NEAR(one.solution[0], std::sqrt(2.0), kRootTol);
    ASSERT_TRUE(run(GetParam(), &rc, two));
    EXPECT_NEAR(two.solution[0], std::sqrt(2.0), kRootTol);
    EXPECT_NEAR(two.solution[1], std::sqrt(2.0), kRootTol);
    EXPECT_LT(two.rec.residual, 1e-8);
    ASSERT_TRUE(run(GetParam(), &rc, six));
    EXPECT_LT(six.rec.iterations, six.rec.max_iter);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(six.solution[i], c[i], kRootTol) << i;
}

TEST_P(Newton, PeriodicStepWrapsPastTheUpperBound) {
    // From 6.0 the Newton step of sin(x - 0.1) lands near 6.40, past 2 pi:
    // it wraps and converges at 0.1.
    const double two_pi = 2.0 * M_PI;
    Problem p({0.0}, {two_pi}, {6.0}, [](const double* x, double* f) { f[0] = std::sin(x[0] - 0.1); },
              {TRUE});
    int32_t rc = -9;
    ASSERT_TRUE(run(GetParam(), &rc, p));
    EXPECT_NEAR(p.solution[0], 0.1, kRootTol);
    // Not periodic: the same step is clamped to the bound and stays there.
    Problem q({0.0}, {two_pi}, {6.0}, [](const double* x, double* f) { f[0] = std::sin(x[0] - 0.1); });
    // The root cannot be reached from the bound: sin(2 pi - 0.1) is negative with a positive
    // slope, so each step points upwards again. A few iterations are enough to show that the value
    // stays put.
    q.rec.max_iter = 5;
    ASSERT_TRUE(run(GetParam(), &rc, q));
    EXPECT_EQ(q.solution[0], two_pi);
}

TEST_P(Newton, StepTenPeriodsOutOfRangeGivesMinusOne) {
    // The Newton step from 0.5 aims at 1000, some 999 periods above a range of length 1.
    Problem p({0.0}, {1.0}, {0.5}, [](const double* x, double* f) { f[0] = x[0] - 1000.0; }, {TRUE});
    int32_t rc = 0;
    BSdbginit();
    EXPECT_FALSE(run(GetParam(), &rc, p));
    EXPECT_EQ(rc, -1);
    // Must hold before BSerrcount - 1 is used as an index; the last entry names the routine that
    // reported the failure.
    ASSERT_GE(BSerrcount, 1);
    EXPECT_STREQ(BSfile_name[BSerrcount - 1].name, GetParam() == Solver::Qnwt ? "BSqnwt" : "BSqnwt2");
}

TEST_P(Newton, StartAtTheRootEndsAtTheFirstDifferencePoint) {
    Problem p({0.0}, {3.0}, {1.0}, [](const double* x, double* f) { f[0] = x[0] - 1.0; });
    // Loose enough for the small residual at the difference point to count as converged, so the
    // solve ends there and returns that point instead of the start.
    p.rec.fun_tol = 1e-6;
    int32_t rc = -9;
    ASSERT_TRUE(run(GetParam(), &rc, p));
    EXPECT_EQ(p.rec.iterations, 1);
    // A zero residual shrinks the difference step to zero_tol.
    const double h = BSparameters[16];
    EXPECT_EQ(p.solution[0], 1.0 + h);
    EXPECT_NEAR(p.rec.residual, h, 1e-16);
}

TEST_P(Newton, RejectsInvalidRecordsBeforeAnyCallback) {
    for (int which = 0; which < 6; ++which) {
        Problem p({0.0, 0.0}, {1.0, 1.0}, {0.5, 0.5}, [](const double*, double* f) { f[0] = f[1] = 1.0; });
        switch (which) {
        case 0:
            p.rec.n = 0;
            break;
        case 1:
            p.rec.fun_tol = 0.0;
            break;
        case 2:
            p.rec.step_tol = -1.0;
            break;
        case 3:
            p.rec.max_iter = 0;
            break;
        case 4:
            p.start[1] = 1.5;
            break;
        case 5:
            // NAN compares false with both bounds, so a plain test for below low or above high
            // would let it through.
            p.start[0] = NAN;
            break;
        }
        int32_t rc = 0;
        EXPECT_FALSE(run(GetParam(), &rc, p));
        EXPECT_EQ(rc, -2) << which;
        // The constant residual is only a placeholder; a count of 0 shows that the record was
        // refused before any evaluation.
        EXPECT_EQ(p.calls.count, 0);
    }
}

TEST_P(Newton, CallbackFailureAndSingularJacobianEndTheSolve) {
    Problem p({0.0}, {3.0}, {1.0}, [](const double* x, double* f) { f[0] = x[0] - 2.0; });
    p.calls.fail_at_second = true;
    int32_t rc = 0;
    EXPECT_FALSE(run(GetParam(), &rc, p));
    // The callback's own code must reach the caller unchanged, not be replaced by one of the
    // solver's.
    EXPECT_EQ(rc, 77);
    // A constant residual gives a difference quotient of exactly 0, so there is no Newton step to
    // solve for.
    Problem flat({0.0}, {3.0}, {1.0}, [](const double*, double* f) { f[0] = 1.0; });
    EXPECT_FALSE(run(GetParam(), &rc, flat));
    EXPECT_EQ(rc, -1);
}

TEST_P(Newton, ReusedRecordKeepsItsTolerances) {
    // Both 1 and -1 are roots within the bounds; starting at 0.5 selects 1, as the first full step
    // goes to about 1.25.
    Problem p({-1, -1, -1, -1}, {2, 2, 2, 2}, {0.5, 0.5, 0.5, 0.5}, [](const double* x, double* f) {
        for (int i = 0; i < 4; ++i)
            f[i] = x[i] * x[i] - 1.0;
    });
    // The step tolerance is scaled by sqrt(n), which is 2 for four variables. If a solve left the
    // scaled value in the record, it would read 2e-10 after the first call and grow with each
    // reuse.
    for (int call_no = 0; call_no < 3; ++call_no) {
        int32_t rc = -9;
        ASSERT_TRUE(run(GetParam(), &rc, p));
        EXPECT_EQ(p.rec.fun_tol, 1e-12);
        EXPECT_EQ(p.rec.step_tol, 1e-10);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(p.solution[i], 1.0, kRootTol);
    }
}

// The generator supplies readable test suffixes; googletest requires them to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Solvers, Newton, testing::Values(Solver::Qnwt, Solver::Qnwt2),
                         [](const auto& info) { return info.param == Solver::Qnwt ? "BSqnwt" : "BSqnwt2"; });

// F(x) = x - 1 from 5 with step_tol 1e-6 (difference step h = 1e-7): the
// damped steps follow in closed form. Iteration 1: lambda 0.25, x = 4 - h/4.
// Iteration 2: a = 0.5, lambda 0.5, x = 2.5 - 5h/8. Iteration 3: BSqnwt2
// takes the whole step, x = 1 - h, after the residual 1.5 - 5h/8.
TEST(NewtonDamping, StepsFollowTheDampingRules) {
    // A tenth of the step_tol set below. The expected values come from steps of lambda times (x -
    // 1 + h), the residual at the difference point: 5 - (4 + h) / 4 = 4 - h/4, then 4 - h/4 - (3 +
    // 3h/4) / 2 = 2.5 - 5h/8, and a whole step from there lands on 1 - h.
    const double h = 1e-7;
    struct Case {
        Solver solver;
        int32_t iterations;
        // The residual belongs to the point the last step started from, not to x: the row ending
        // at 4 - h/4 expects 4.0, the residual at 5.
        double x, residual;
    } cases[] = {{Solver::Qnwt, 1, 4.0 - h / 4, 4.0},
                 {Solver::Qnwt, 2, 2.5 - 5 * h / 8, 3.0 - h / 4},
                 {Solver::Qnwt2, 2, 2.5 - 5 * h / 8, 3.0 - h / 4},
                 {Solver::Qnwt2, 3, 1.0 - h, 1.5 - 5 * h / 8}};
    for (const Case& c : cases) {
        Problem p({0.0}, {10.0}, {5.0}, [](const double* x, double* f) { f[0] = x[0] - 1.0; });
        p.rec.step_tol = 1e-6;
        p.rec.fun_tol = 1e-9;
        p.rec.full_step = 0;
        // Stopping at the iteration limit exposes the intermediate iterate, which is then returned
        // as the solution.
        p.rec.max_iter = c.iterations;
        int32_t rc = -9;
        ASSERT_TRUE(run(c.solver, &rc, p));
        EXPECT_EQ(p.rec.iterations, c.iterations);
        // The difference quotient of a linear function is off by the rounding
        // of 5 + h, about 4e-16 / h = 4e-9 relative; a few steps of size 4
        // stay well inside 5e-8.
        EXPECT_NEAR(p.solution[0], c.x, 5e-8) << c.iterations;
        EXPECT_NEAR(p.rec.residual, c.residual, 5e-8) << c.iterations;
    }
}

TEST(Adjust, WrapsPeriodicValuesInOneStep) {
    struct Case {
        double low, high, x, want;
        BSboolean periodic;
    } cases[] = {
        {0.0, 1.0, 0.25, 0.25, TRUE},     // inside
        {0.0, 1.0, 3.25, 3.25, FALSE},    // not periodic
        {0.0, 1.0, 3.25, 0.25, TRUE},     // above
        {0.0, 1.0, -2.75, 0.25, TRUE},    // below
        {0.0, 1.0, 2.0, 1.0, TRUE},       // above onto the bound: stays high
        {0.0, 1.0, -1.0, 0.0, TRUE},      // below onto the bound: stays low
        {2.0, 3.0, 1e9 + 0.5, 2.5, TRUE}, // far out, one computation
    };
    for (const Case& c : cases) {
        double low = c.low, high = c.high, x = c.x, out = -99;
        // The routine takes 16-bit flags and reads the count through a pointer, hence these
        // locals.
        int16_t per = c.periodic;
        int32_t rc = -9, n = 1;
        EXPECT_TRUE(BSadjust(&rc, &n, &low, &high, &per, &x, &out));
        EXPECT_EQ(rc, 0);
        EXPECT_NEAR(out, c.want, 1e-9) << c.x;
        // The bounds are checked exactly, both included, since the comparison above would accept a
        // value up to 1e-9 outside the range.
        EXPECT_TRUE(!c.periodic || (out >= low && out <= high)) << c.x;
    }
}

TEST(Adjust, EmptyRangeOrNonFiniteValueGivesMinusTwo) {
    struct Case {
        double low, high, x;
    } cases[] = {
        {1.0, 1.0, 2.0}, {1.0, 0.0, 2.0}, {0.0, 1.0, INFINITY}, {0.0, 1.0, NAN}, {0.0, INFINITY, -1.0}};
    for (const Case& c : cases) {
        // The first variable carries the bad case and the second a good one, 1.5 in [0, 1], to
        // show that a failure does not stop the loop over variables. Only out[1] is read
        // afterwards, as nothing is expected of out[0].
        double low[2] = {c.low, 0.0}, high[2] = {c.high, 1.0}, x[2] = {c.x, 1.5}, out[2];
        int16_t per[2] = {TRUE, TRUE};
        int32_t rc = 0, n = 2;
        EXPECT_FALSE(BSadjust(&rc, &n, low, high, per, x, out));
        EXPECT_EQ(rc, -2);
        EXPECT_NEAR(out[1], 0.5, 1e-15); // the other variable is still wrapped
    }
}

} // namespace
