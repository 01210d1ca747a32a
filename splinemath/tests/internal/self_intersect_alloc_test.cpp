// Self-intersection under exhaustion and with small result rooms: every
// failing allocation gives its code, leaves no block behind once the caller
// frees what is non-null, changes no input and hands back only real hits;
// result lists grow past their first room; overlaps are joined only where
// both ranges continue each other.
#include "core/alloc_hooks.h"
#include "intersect/self_intersect.h"
#include "support/chebyshev_curves.h"
#include "support/curve_snapshot.h"
#include "support/owned_curves.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <set>
#include <vector>

using namespace splinemath::detail;
using namespace splinemath_test;

namespace {

struct InjectionOff {
    ~InjectionOff() { fail_allocation_at(0); }
};

// Fails allocation 1, 2, ... until the call succeeds (past the first 100,
// every stride-th one: the later allocations repeat per span what the
// earlier ones do); the call frees what it was handed and returns its code.
// The watched curve must come back as it was. Returns the number of
// allocations the call needs, up to the stride.
template <class Call>
long each_allocation_fails(const std::set<int32_t>& codes, BScurve* watched, Call call, long stride = 1) {
    InjectionOff off;
    const CurveSnapshot before(watched);
    for (long k = 1; k < 100000; k += k < 100 ? 1 : stride) {
        const int32_t blocks = BSlist_al.count;
        fail_allocation_at(k);
        const int32_t rc = call();
        fail_allocation_at(0);
        EXPECT_EQ(BSlist_al.count, blocks) << "blocks left after failing allocation " << k;
        before.expect_same(watched);
        if (rc == 0) return k - 1;
        EXPECT_TRUE(codes.count(rc)) << "code " << rc << " at allocation " << k;
        if (::testing::Test::HasFailure()) return 0;
    }
    ADD_FAILURE() << "never succeeded";
    return 0;
}

// A rational span of order 7 that crosses itself several times.
OwnedCurve zigzag() {
    return chebyshev_span(5, 6, {1, 1.5, 0.7, 2, 1, 0.6, 1.2});
}

double gap(BScurve* cv, double a, double b) {
    double p[3], q[3];
    int32_t rc = 0;
    BScveval(cv, a, 0, p, &rc);
    BScveval(cv, b, 0, q, &rc);
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

// Checks a handed-out hit list: null when empty, else real hits; frees it.
void expect_real_hits(BScurve* cv, int32_t n, double* a, double* b) {
    if (n == 0) {
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(b, nullptr);
    }
    for (int32_t i = 0; i < n; ++i)
        EXPECT_LT(gap(cv, a[i], b[i]), 2e-6); // each a foot within dist_tol of the hit
    if (a) BSdbgfree(a);
    if (b) BSdbgfree(b);
}

std::vector<std::pair<double, double>> sorted_hits(int32_t n, const double* a, const double* b) {
    std::vector<std::pair<double, double>> r;
    for (int32_t i = 0; i < n; ++i)
        r.push_back({a[i], b[i]});
    std::sort(r.begin(), r.end());
    return r;
}

TEST(SpanSelfIntersectionRoom, HitListsGrowPastTheirFirstRoom) {
    OwnedCurve cv = zigzag();
    int32_t rc = 0, n = 0, m = 0;
    double *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    ASSERT_TRUE(BSspnslfint(&rc, cv.get(), &n, &a, &b));
    ASSERT_TRUE(spnslfint(&rc, cv.get(), 1, &m, &c, &d));
    ASSERT_GE(n, 3);
    EXPECT_EQ(sorted_hits(n, a, b), sorted_hits(m, c, d));
    for (double* p : {a, b, c, d})
        BSdbgfree(p);
}

TEST(SpanSelfIntersectionAllocation, EveryAllocationFails) {
    // With a first room of one hit the growth allocates as well.
    OwnedCurve cv = zigzag();
    for (int32_t room : {0, 1}) {
        const long needed = each_allocation_fails({-13, 33}, cv.get(), [&] {
            int32_t rc = 0, n = -1;
            double *a = nullptr, *b = nullptr;
            const BSboolean ok = spnslfint(&rc, cv.get(), room, &n, &a, &b);
            EXPECT_EQ(ok, rc == 0 ? TRUE : FALSE);
            expect_real_hits(cv.get(), n, a, b);
            return rc;
        });
        EXPECT_GT(needed, 10);
    }
}

TEST(HalvingStackAllocation, FailuresLeaveTheStackToTheCaller) {
    OwnedCurve cv = zigzag();
    each_allocation_fails({-13}, cv.get(), [&] {
        auto** stack = static_cast<BScurve**>(BSdbgalloc(2 * sizeof(BScurve*)));
        if (!stack) return int32_t{-13};
        int32_t rc = 0, count = 0;
        for (int h = 0; h < 2 && count == h; ++h) {
            stack[h] = static_cast<BScurve*>(BSdbgalloc(sizeof(BScurve)));
            if (stack[h]) {
                *stack[h] = BScurve{};
                ++count;
            }
        }
        const double u = 0.5;
        const BSboolean no = FALSE;
        if (count == 2) {
            BScvsplit(&rc, cv.get(), &u, stack[0], stack[1], &no);
            if (rc == 0) {
                double pa[21], ka[14], wa[7], pb[21], kb[14], wb[7];
                BScurve a{}, b{};
                a.poles = pa, a.knots = ka, a.weights = wa;
                b.poles = pb, b.knots = kb, b.weights = wb;
                BStst_stack(&rc, &count, &stack, &a, &b);
                if (rc == 0) {
                    EXPECT_EQ(count, 4) << "both halves of the zigzag cross themselves";
                }
            }
        } else {
            rc = -13;
        }
        for (int i = 0; i < count; ++i) {
            BScurve* c = stack[i];
            for (double* p : {c->poles, c->knots, c->weights})
                if (p) BSdbgfree(p);
            BSdbgfree(c);
        }
        BSdbgfree(stack);
        return rc;
    });
}

// Each case exercises other allocations of BScv_slfint: hits beyond the
// first 20 (growth), more than 100 rational poles (scratch copies and polygon), a
// straight curve of more than 50 poles running back and forth (scratch
// turning data and piece records), more than 10 overlaps of a curve with a
// straight stretch, and straight spans whose turning points become knots.
std::vector<std::unique_ptr<OwnedCurve>> curve_cases() {
    std::vector<std::unique_ptr<OwnedCurve>> out;
    {
        const auto poles = chebyshev_poles(7, 8);
        std::vector<double> k(9, 0.0);
        k.insert(k.end(), 9, 1.0);
        out.push_back(std::make_unique<OwnedCurve>(9, k, poles));
        const int32_t one = 1;
        for (int i = 1; i < 6; ++i) {
            int32_t rc = 0;
            const double u = i / 6.0;
            BSadd_kt(&rc, out.back()->get(), &u, &one);
        }
    }
    {
        std::vector<double> pts, k{0, 0, 0, 0}, w;
        for (int i = 0; i < 101; ++i) {
            const double t = 0.19 * i;
            pts.insert(pts.end(), {t - 1.8 * std::sin(t), -1.8 * std::cos(t), 0});
            w.push_back(1.0 + 0.3 * std::sin(0.5 * i));
            if (i >= 1 && i < 98) k.push_back(i);
        }
        k.insert(k.end(), 4, 98);
        out.push_back(std::make_unique<OwnedCurve>(4, k, pts, w));
    }
    {
        std::vector<double> pts, k{0};
        for (int i = 0; i < 60; ++i) {
            pts.insert(pts.end(), {(i % 2) ? 10.0 - 0.1 * i : 0.1 * i, 0, 0});
            k.push_back(i);
        }
        k.push_back(59);
        out.push_back(std::make_unique<OwnedCurve>(2, k, pts));
    }
    {
        out.push_back(std::make_unique<OwnedCurve>(
            2, std::vector<double>{0, 0, 1, 2, 3, 4, 5, 6, 7, 7},
            std::vector<double>{0, 0, 0, 3, 0, 0, 1, 0, 0, 2.5, 0, 0, 1.2, 0, 0, 2.2, 0, 0, 1.5, 0, 0, 2, 1, 0}));
    }
    {
        out.push_back(std::make_unique<OwnedCurve>(
            3, std::vector<double>{0, 0, 0, 1, 2, 3, 3, 3},
            std::vector<double>{0, 0, 0, 2, 0, 0, 1, 0, 0, 1, 1, 0, 0, 2, 0}));
    }
    return out;
}

TEST(CurveSelfIntersectionAllocation, EveryAllocationFails) {
    for (auto& owned : curve_cases()) {
        BScurve* cv = owned->get();
        SCOPED_TRACE("poles " + std::to_string(cv->num_poles) + ", order " + std::to_string(cv->order));
        int32_t hits_ok = 0, overs_ok = 0;
        const long needed = each_allocation_fails({-13, 33}, cv, [&] {
            int32_t rc = 0, nh = -1, no = -1;
            double *a = nullptr, *b = nullptr, *a0 = nullptr, *a1 = nullptr, *b0 = nullptr, *b1 = nullptr;
            const BSboolean ok = BScv_slfint(&rc, cv, &nh, &a, &b, &no, &a0, &a1, &b0, &b1);
            EXPECT_EQ(ok, rc == 0 ? TRUE : FALSE);
            // Whatever was stored before a failure is real and announced.
            expect_real_hits(cv, nh, a, b);
            EXPECT_EQ(no == 0, !a0 && !a1 && !b0 && !b1);
            for (int32_t i = 0; i < no; ++i) {
                EXPECT_LT(gap(cv, a0[i], b0[i]), 1e-5);
                EXPECT_LT(gap(cv, a1[i], b1[i]), 1e-5);
            }
            for (double* p : {a0, a1, b0, b1})
                if (p) BSdbgfree(p);
            hits_ok = nh;
            overs_ok = no;
            return rc;
        }, 37);
        EXPECT_GT(needed, 3);
        EXPECT_GT(hits_ok + overs_ok, 0);
        if (cv->order == 9) {
            EXPECT_EQ(hits_ok, 21);
        }
        if (cv->num_poles == 8) {
            EXPECT_GT(overs_ok, 10);
        }
    }
}

struct JoinCase {
    const char* what;
    std::vector<std::array<double, 4>> in, out;
};

TEST(OverlapJoin, Table) {
    const JoinCase cases[] = {
        {"continuing forward", {{0, 1, 5, 6}, {1, 2, 6, 7}}, {{0, 2, 5, 7}}},
        {"continuing backward", {{0, 1, 7, 6}, {1, 2, 6, 5}}, {{0, 2, 7, 5}}},
        {"three in a row", {{0, 1, 5, 6}, {1, 2, 6, 7}, {2, 3, 7, 8}}, {{0, 3, 5, 8}}},
        {"within endpt_tol", {{0, 1, 5, 6}, {1 + 5e-7, 2, 6 - 5e-7, 7}}, {{0, 2, 5, 7}}},
        {"first ranges apart", {{0, 1, 5, 6}, {1.5, 2, 6, 7}}, {{0, 1, 5, 6}, {1.5, 2, 6, 7}}},
        // Second ranges that do not continue each other: taken as one they
        // would give [0, 2] against the single point 2, or a range that
        // runs both ways.
        {"second range starts inside the first's", {{0, 1, 2, 3}, {1, 2, 2.5, 2}}, {{0, 1, 2, 3}, {1, 2, 2.5, 2}}},
        {"second range ends where the first's starts", {{0, 1, 2, 3}, {1, 2, 1, 2}}, {{0, 1, 2, 3}, {1, 2, 1, 2}}},
        // The later piece turns back where the earlier one goes on.
        {"second ranges fold", {{0, 1, 2, 3}, {1, 2, 3, 2}}, {{0, 1, 2, 3}, {1, 2, 3, 2}}},
        {"same range twice", {{1, 1 + 2e-7, 4, 4 + 2e-7}, {1, 1 + 2e-7, 4, 4 + 2e-7}},
         {{1, 1 + 2e-7, 4, 4 + 2e-7}, {1, 1 + 2e-7, 4, 4 + 2e-7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OverlapList o;
        int32_t rc = 0;
        ASSERT_TRUE(o.reserve(&rc, static_cast<int32_t>(c.in.size())));
        for (const auto& v : c.in)
            o.append(&rc, {v[0], v[1], v[2], v[3]}, true);
        join_overlaps(o, BSparameters[BSTOLENDPT]);
        ASSERT_EQ(o.count, static_cast<int32_t>(c.out.size()));
        for (int32_t i = 0; i < o.count; ++i)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(o.arr[k][i], c.out[i][k]) << "overlap " << i << " entry " << k;
        o.release();
    }
}

} // namespace
