// Exhaustion in the range trees, their queries, the line-string intersection
// the result sorting and the curve/curve intersection: every failing allocation gives its code, and once
// the caller frees what the flags and pointers announce no block is left.
#include "core/alloc_hooks.h"
#include "support/curve_snapshot.h"
#include "support/owned_curves.h"
#include "support/range_trees.h"
#include "support/result_convention.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <set>
#include <vector>

using namespace splinemath::detail;
using namespace splinemath_test;

namespace {

// Drives the range trees, the intersections and the span pair accumulators through failing
// allocations. Most tests hand a lambda to each_allocation_fails, which moves the failure one
// allocation further each time and compares the block count after every call, successful or not.
// The lambda therefore has to own its results, through HeldTree or ResultArgs, and let them go
// before it returns. The curves are built to give more than 100 results where the working arrays
// have to grow. The accumulator test arms its failures itself, since its arrays must survive from
// call to call.
struct InjectionOff {
    ~InjectionOff() { fail_allocation_at(0); }
};

// Fails allocation 1, 2, ... until the call succeeds; the call releases
// whatever it was handed. Returns the number of allocations the call needs.
template <class Call> long each_allocation_fails(const std::set<int32_t>& codes, Call call) {
    InjectionOff off;
    for (long k = 1; k < 400; ++k) {
        const int32_t blocks = BSlist_al.count;
        fail_allocation_at(k);
        const int32_t rc = call();
        fail_allocation_at(0);
        EXPECT_EQ(BSlist_al.count, blocks) << "blocks left after failing allocation " << k;
        // The failure at k was never reached, so k - 1 allocations were enough: a call needing
        // three returns 3 at k = 4.
        if (rc == 0) return k - 1;
        EXPECT_TRUE(codes.count(rc)) << "code " << rc << " at allocation " << k;
    }
    ADD_FAILURE() << "never succeeded";
    return 0;
}

// Order 2 polyline whose pole i sits at parameter i; the end knots are doubled, so n = 4 gives 0,
// 0, 1, 2, 3, 3. The weights cycle through 1, 1.5 and 2.
OwnedCurve zigzag(int n, double amp, double x0, double dx, bool rational) {
    std::vector<double> knots{0}, pts, w;
    for (int i = 0; i < n; ++i) {
        knots.push_back(i);
        pts.insert(pts.end(), {x0 + dx * i, i % 2 ? amp : -amp, 0});
        if (rational) w.push_back(1.0 + 0.5 * (i % 3));
    }
    knots.push_back(n - 1);
    return OwnedCurve(2, knots, pts, w);
}

TEST(IntersectAllocation, TreeBuildersAndQueries) {
    std::vector<double> pts, grid, centres;
    for (int i = 0; i < 500; ++i)
        pts.insert(pts.end(), {double(i), 0, 0});
    for (int j = 0; j < 30; ++j)
        for (int i = 0; i < 30; ++i)
            grid.insert(grid.end(), {double(i), double(j), 0});
    // One centre for each cell of the 30 x 30 grid, that is 29 * 29 = 841 of them.
    centres.assign(3 * 29 * 29, 0.0);
    // Minimum and maximum corner of a box that holds all the data, so a query with it has to
    // return every leaf.
    const double big[6] = {-1e4, -1e4, -1e4, 1e4, 1e4, 1e4};
    const long tree_allocs = each_allocation_fails({-13}, [&] {
        // Local to the lambda, so that the tree is gone before the block count is compared.
        HeldTree t;
        int32_t rc = 0;
        BScvrngtree(500, pts.data(), nullptr, big, big + 3, 1, &t.num_levels, t.counts, t.levels, &rc);
        if (rc == 0) {
            auto r = query_all(t, big);
            // The armed failure may also fall in the query once the tree is complete, so the count
            // is checked only on success. 500 points make 499 segments.
            if (r.rc == 0) {
                EXPECT_EQ(r.first.size(), 499u);
            }
            return r.rc;
        }
        EXPECT_EQ(t.num_levels, -1);
        return rc;
    });
    EXPECT_GT(tree_allocs, 9);
    each_allocation_fails({-13}, [&] {
        HeldTree t;
        int32_t rc = 0;
        BSrng_tree(30, 30, grid.data(), centres.data(), big, big + 3, &t.num_levels, t.counts, t.levels, &rc);
        if (rc) return rc;
        auto r = query_all(t, big, true);
        if (r.rc == 0) {
            EXPECT_EQ(r.first.size(), 841u);
        }
        return r.rc;
    });
    OwnedCurve cv = zigzag(300, 1, 0, 1, true);
    each_allocation_fails({-13}, [&] {
        HeldTree t;
        int32_t rc = 0;
        BScvspnrgtr(cv.get(), big, big + 3, &t.num_levels, t.counts, t.levels, &rc);
        if (rc) return rc;
        return query_all(t, big).rc;
    });
}

TEST(IntersectAllocation, LineStringsAndSorting) {
    // Rational tree curve of more than 100 poles and more than 100 hits: the
    // pole copy, the tree, the candidate list, grown result lists, the sort's
    // scratch and the caller's result arrays all allocate.
    OwnedCurve a = zigzag(260, 1, 0, 1, true), b = zigzag(240, 0.5, 0.3, 1.07, false);
    // Runs along each other for overlaps beyond the working storage.
    std::vector<double> k1{0}, p1, k2{0}, p2;
    // A straight line along x with a pole at each integer from 0 to 399.
    for (int i = 0; i < 400; ++i) {
        k1.push_back(i);
        p1.insert(p1.end(), {double(i), 0, 0});
    }
    // Three poles per group: (3m + 0.2, 0) and (3m + 1.2, 0) lie on the other line, (3m + 2, 1)
    // lifts off it. The 120 groups thus give 120 separate stretches of overlap.
    for (int i = 0; i < 360; ++i) {
        k2.push_back(i);
        const int m = i / 3, r = i % 3;
        p2.insert(p2.end(), {3.0 * m + (r == 0 ? 0.2 : r == 1 ? 1.2 : 2.0), r == 2 ? 1.0 : 0.0, 0});
    }
    k1.push_back(399);
    k2.push_back(359);
    OwnedCurve c(2, k1, p1), d(2, k2, p2);
    for (auto pair : {std::pair{a.get(), b.get()}, std::pair{c.get(), d.get()}})
        for (int32_t room : {0, 1000}) {
            // Overwritten by each call; the last one is the successful one, so its counts remain
            // after the loop.
            int32_t n_ok = 0, o_ok = 0;
            const long needed = each_allocation_fails({-13, 33}, [&] {
                ResultArgs r(room, room);
                BSlsls_int(pair.first, pair.second, 1, r.pt_buf_size, r.over_buf_size, r.hp(), r.h1(), r.h2(),
                           r.op(), r.o1(), r.o2(), &r.n_int, &r.n_over, &r.pts_alloc, &r.over_alloc, &r.pts,
                           &r.par1, &r.par2, &r.over_pts, &r.over_par1, &r.over_par2, &r.rc);
                if (r.rc) {
                    // Only what the flags announce was handed out.
                    if (!r.pts_alloc) {
                        EXPECT_TRUE(!r.pts && !r.par1 && !r.par2);
                    }
                    // A pointer without its flag would be a block the caller does not know it has
                    // to free.
                    if (!r.over_alloc) {
                        EXPECT_TRUE(!r.over_pts && !r.over_par1 && !r.over_par2);
                    }
                }
                n_ok = r.n_int;
                o_ok = r.n_over;
                return r.rc;
            });
            EXPECT_GT(needed, 3);
            // The second pair is judged by its overlaps, the first by its hits; both must pass 100
            // for the growth paths to have run.
            EXPECT_GT(pair.first == c.get() ? o_ok : n_ok, 100);
        }
}

TEST(IntersectAllocation, PlaneCurveRestoresFineTolOnEveryPath) {
    // 150 poles: the coefficient and result working arrays need scratch.
    std::vector<double> knots{0, 0, 0}, pts;
    for (int i = 0; i < 150; ++i) {
        pts.insert(pts.end(), {double(i), std::sin(0.9 * i), 0});
        // The interior knots are 1 to 147; with three at each end that makes 153, the 150 poles
        // plus order 3.
        if (i >= 1 && i < 148) knots.push_back(i);
    }
    knots.insert(knots.end(), {148, 148, 148});
    OwnedCurve cv(3, knots, pts);
    // A copy of the whole table, compared after every call, so a tolerance changed during the call
    // must be back on the failing paths too.
    const std::vector<double> tolerances(BSparameters, BSparameters + BSNUMTOLS);
    const double B[3] = {0, 0, 0};
    std::vector<double> hp(3 * 600), par(600), os(600), oe(600);
    each_allocation_fails({33}, [&] {
        // The plane y = 0. The normal is set anew for each call, so each one starts from the same
        // plane.
        double N[3] = {0, 1, 0};
        int32_t rc = 0, n = 0, m = 0;
        BSpl_cv_int(&rc, cv.get(), B, N, &n, hp.data(), par.data(), &m, os.data(), oe.data());
        EXPECT_EQ(std::vector<double>(BSparameters, BSparameters + BSNUMTOLS), tolerances);
        if (rc == 0) {
            // The poles follow sin(0.9 i), which changes sign about 149 * 0.9 / pi = 42 times,
            // well above the bound.
            EXPECT_GT(n, 30);
        }
        return rc;
    });
}

// A smooth wave along x through poles alternating above and below the axis:
// about one crossing of the axis per pole.
OwnedCurve wave(int n, bool rational) {
    // Order 3 with triple end knots and simple ones between: n = 4 gives 0, 0, 0, 1, 2, 2, 2,
    // which is n + 3 knots.
    std::vector<double> knots{0, 0}, pts, w;
    for (int i = 0; i < n; ++i) {
        pts.insert(pts.end(), {0.5 * i, i % 2 ? 1.0 : -1.0, 0});
        if (rational) w.push_back(1.0 + 0.25 * (i % 4));
        if (i + 1 < n) knots.push_back(i);
    }
    knots.insert(knots.end(), {double(n - 2), double(n - 2)});
    return OwnedCurve(3, knots, pts, w);
}

TEST(IntersectAllocation, CurveCurve) {
    // More than 100 hits of many spans against one span and against many:
    // the tree, the candidate list, the accumulator growth, the sort's
    // scratch and the caller's result arrays allocate.
    OwnedCurve a = wave(230, true);
    // A single cubic span close to the axis. It runs from x = -1 to 120 and so covers the wave,
    // whose last pole is at 0.5 * 229 = 114.5.
    OwnedCurve one(4, {0, 0, 0, 0, 1, 1, 1, 1}, {-1, 0.1, 0, 40, 0.1, 0, 80, -0.1, 0, 120, 0, 0});
    std::vector<double> mk{0}, mp;
    // The same stretch as a polyline of 19 spans, from x = -1 to -1 + 6.4 * 19 = 120.6.
    for (int i = 0; i < 20; ++i) {
        mp.insert(mp.end(), {-1.0 + 6.4 * i, i % 2 ? 0.05 : -0.05, 0});
        mk.push_back(i);
    }
    mk.push_back(19);
    OwnedCurve many(2, mk, mp);
    for (BScurve* b : {one.get(), many.get()})
        for (int32_t room : {0, 1000}) {
            // Taken before the loop, so that damage done by any of the failing calls shows up
            // against the original curves.
            const CurveSnapshot before_a(a.get()), before_b(b);
            int32_t n_ok = 0;
            const long needed = each_allocation_fails({-13, 33}, [&] {
                ResultArgs r(room, room);
                BScvcvint(b, a.get(), 1, r.pt_buf_size, r.over_buf_size, r.hp(), r.h1(), r.h2(), r.op(), r.o1(),
                          r.o2(), &r.n_int, &r.n_over, &r.pts_alloc, &r.over_alloc, &r.pts, &r.par1, &r.par2,
                          &r.over_pts, &r.over_par1, &r.over_par2, &r.rc);
                before_a.expect_same(a.get());
                before_b.expect_same(b);
                if (r.rc) {
                    EXPECT_EQ(r.n_int, 0);
                    if (!r.pts_alloc) {
                        EXPECT_TRUE(!r.pts && !r.par1 && !r.par2);
                    }
                    if (!r.over_alloc) {
                        EXPECT_TRUE(!r.over_pts && !r.over_par1 && !r.over_par2);
                    }
                }
                n_ok = r.n_int;
                return r.rc;
            });
            // Without room in the caller's arrays the bound is three higher, for the points and
            // the two parameter arrays.
            EXPECT_GT(needed, room ? 4 : 7);
            EXPECT_GT(n_ok, 100);
        }
    // A point curve on another: only the caller's result arrays allocate.
    double q[3];
    int32_t erc = 0;
    BScveval(one.get(), 0.3, 0, q, &erc);
    // All three poles are the same point of the other curve, so the curve has no length and meets
    // it in exactly one hit.
    OwnedCurve dot(3, {0, 0, 0, 1, 1, 1}, {q[0], q[1], q[2], q[0], q[1], q[2], q[0], q[1], q[2]});
    EXPECT_EQ(each_allocation_fails({-13}, [&] {
                  ResultArgs r(0, 0);
                  BScvcvint(dot.get(), one.get(), 1, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            &r.n_int, &r.n_over, &r.pts_alloc, &r.over_alloc, &r.pts, &r.par1, &r.par2, &r.over_pts,
                            &r.over_par1, &r.over_par2, &r.rc);
                  EXPECT_EQ(r.n_int, r.rc ? 0 : 1);
                  return r.rc;
              }),
              3);
}

TEST(IntersectAllocation, SpanPairAccumulatorsKeepTheirEntriesWhenGrowthFails) {
    // 150 overlaps and 250 hits appended through working arrays of 100.
    for (bool overlaps : {true, false}) {
        // Room for 100 entries of each kind: a hit takes one point and one parameter per curve, an
        // overlap takes two of each.
        double l_hp[300], l_ha[100], l_hb[100], l_op[600], l_oa[200], l_ob[200];
        // The pointers start on the local arrays; a growth replaces them and reports it through hg
        // or og.
        double *hp = l_hp, *ha = l_ha, *hb = l_hb, *op = l_op, *oa = l_oa, *ob = l_ob;
        int32_t nh = 0, no = 0, hg = 0, og = 0;
        int failures = 0;
        for (int i = 0; i < 150; ++i) {
            const double pts[6] = {double(i), 0, 0, i + 0.5, 0, 0}, pa[2] = {double(i), i + 0.5}, pb[2] = {1, 2};
            // Overlaps pass both points each time. Hits alternate between two points for even i
            // and one for odd i, so 150 calls add 75 * 2 + 75 = 225.
            const int32_t k = overlaps ? 2 : (i % 2 ? 1 : 2);
            InjectionOff off;
            // Every growth fails once before it succeeds.
            for (long attempt = 0; attempt < 2; ++attempt) {
                const int32_t before_h = nh, before_o = no, before_hg = hg, before_og = og;
                // While the entries still fit, nothing is allocated and the armed first attempt
                // already succeeds; only a call that has to grow fails and is repeated.
                fail_allocation_at(attempt == 0 ? 1 : 0);
                int32_t rc = 0;
                BSspnspnmem(k, pts, pa, pb, overlaps ? 1 : 0, 0.0, &nh, &hp, &ha, &hb, &no, &op, &oa, &ob, &hg, &og,
                            &rc);
                fail_allocation_at(0);
                if (rc == 0) break;
                ++failures;
                EXPECT_EQ(rc, -13);
                // Counts and flags must be untouched, since the second attempt appends the same
                // entries again.
                EXPECT_EQ(nh, before_h);
                EXPECT_EQ(no, before_o);
                EXPECT_EQ(hg, before_hg);
                EXPECT_EQ(og, before_og);
            }
        }
        EXPECT_EQ(overlaps ? no : nh, overlaps ? 150 : 225);
        // 150 overlaps pass the limit of 100 once; 225 hits pass both 100 and 200.
        EXPECT_EQ(failures, overlaps ? 1 : 2); // grown at 100 and 200 entries
        // Reads the end parameter of each overlap, which shows that the earlier entries were
        // carried over when the arrays grew.
        for (int32_t i = 0; i < no; ++i)
            EXPECT_EQ(oa[2 * i + 1], i + 0.5);
        if (!overlaps) {
            // The last call has i = 149, which is odd, so it added only the first parameter.
            EXPECT_EQ(ha[nh - 1], 149.0);
            EXPECT_EQ(ha[0], 0.0);
        }
        // Freed only if the flag says they were grown; otherwise they still point to the local
        // arrays.
        for (double* x : {hp, ha, hb})
            if (hg) BSdbgfree(x);
        for (double* x : {op, oa, ob})
            if (og) BSdbgfree(x);
    }
}

} // namespace
