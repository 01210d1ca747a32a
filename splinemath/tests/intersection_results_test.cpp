// Merging, sorting and handing out of collected intersection results.
#include "support/result_convention.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <vector>

using namespace splinemath_test;

namespace {

// An order-2 record over caller-held arrays: poles along the given points,
// knots 0, 0, 1, .., n - 2, n - 2 (parameter i at pole i).
struct Polyline {
    // The record points into these two vectors, so they must outlive it and keep their size. A
    // copied Polyline would still point at the source's arrays, which is why the helpers take it
    // by reference.
    std::vector<double> poles, knots;
    BScurve cv{};
    explicit Polyline(std::vector<double> p, bool closed = false) : poles(std::move(p)) {
        const int n = static_cast<int>(poles.size() / 3);
        // Three poles give the knots 0, 0, 1, 2, 2: n + 2 values, with both ends doubled for order
        // 2 and the range running from 0 to n - 1.
        knots.push_back(0);
        for (int i = 0; i < n; ++i)
            knots.push_back(i);
        knots.push_back(n - 1);
        cv.order = 2;
        cv.num_poles = n;
        cv.num_knots = n + 2;
        cv.poles = poles.data();
        cv.knots = knots.data();
        // Only the flag is set here; a closed polyline must repeat its first point as its last
        // pole.
        cv.phy_closed = closed;
    }
};

// A hit adds one point and one parameter per curve. An overlap adds its two end points (six
// coordinates) and a start and end parameter per curve, so the overlap count is half the size of
// opa.
struct Collected {
    std::vector<double> pts, pa, pb, opts, opa, opb;
    void hit(std::vector<double> p, double a, double b) {
        pts.insert(pts.end(), p.begin(), p.end());
        pa.push_back(a);
        pb.push_back(b);
    }
    void over(std::vector<double> p, double a0, double a1, double b0, double b1) {
        opts.insert(opts.end(), p.begin(), p.end());
        opa.insert(opa.end(), {a0, a1});
        opb.insert(opb.end(), {b0, b1});
    }
};

// The collected input lists A's parameters first in both branches. With swapped set, the two
// parameter outputs trade places, so A's values arrive in par2 and B's in par1.
Results sorted(Polyline& A, Polyline& B, Collected c, int16_t mbp, int16_t swapped, bool check = true) {
    auto call = [&](ResultArgs& r) {
        // Each run gets its own copy, so nothing the sort does to these arrays carries over into
        // another run.
        Collected w = c;
        const int32_t nh = static_cast<int32_t>(w.pa.size()), no = static_cast<int32_t>(w.opa.size() / 2);
        if (swapped)
            BScvcv_sort(&A.cv, &B.cv, mbp, 1, 1e-9, 1e-9, nh, no, w.pts.data(), w.pa.data(), w.pb.data(), w.opts.data(),
                        w.opa.data(), w.opb.data(), r.pt_buf_size, r.over_buf_size, r.hp(), r.h2(), r.h1(), r.op(),
                        r.o2(), r.o1(), &r.n_int, &r.n_over, &r.pts_alloc, &r.over_alloc, &r.pts, &r.par2, &r.par1,
                        &r.over_pts, &r.over_par2, &r.over_par1, &r.rc);
        else
            BScvcv_sort(&A.cv, &B.cv, mbp, 0, 1e-9, 1e-9, nh, no, w.pts.data(), w.pa.data(), w.pb.data(), w.opts.data(),
                        w.opa.data(), w.opb.data(), r.pt_buf_size, r.over_buf_size, r.hp(), r.h1(), r.h2(), r.op(),
                        r.o1(), r.o2(), &r.n_int, &r.n_over, &r.pts_alloc, &r.over_alloc, &r.pts, &r.par1, &r.par2,
                        &r.over_pts, &r.over_par1, &r.over_par2, &r.rc);
    };
    if (check) return check_result_convention(call, "BScvcv_sort");
    ResultArgs r(100, 100);
    call(r);
    return results_of(r);
}

TEST(IntersectionResults, SortsDropsDuplicatesAndHandsOut) {
    Polyline A({0, 0, 0, 10, 0, 0}), B({0, -1, 0, 10, 1, 0, 0, 1, 0});
    Collected c;
    // Out of order, one duplicate by point and parameters.
    c.hit({7, 0, 0}, 7, 1.3);
    c.hit({2, 0, 0}, 2, 0.2);
    c.hit({5, 0, 0}, 5, 0.5);
    c.hit({5, 0, 0}, 5, 0.5);
    // The two hits at 5 agree in the point and in both parameters, so one goes whatever mbp says:
    // four hits in, three out.
    for (int16_t mbp : {0, 1}) {
        const Results r = sorted(A, B, c, mbp, 0);
        EXPECT_EQ(r.par1, (std::vector<double>{2, 5, 7}));
        EXPECT_EQ(r.par2, (std::vector<double>{0.2, 0.5, 1.3}));
    }
    // Swapped: A parameters reach par2, hits ascend along the B parameter.
    Collected s;
    s.hit({1, 0, 0}, 1, 0.9);
    s.hit({3, 0, 0}, 3, 0.1);
    const Results r = sorted(A, B, s, 1, 1);
    EXPECT_EQ(r.par1, (std::vector<double>{0.1, 0.9}));
    EXPECT_EQ(r.par2, (std::vector<double>{3, 1}));
}

TEST(IntersectionResults, MergeByPointDecidesSelfTouchingHits) {
    Polyline A({0, 0, 0, 10, 0, 0}), B({0, -1, 0, 10, 1, 0, 0, 1, 0});
    Collected c;
    // Both hits share the point and A's parameter and differ only along B, 0.5 against 1.5. With
    // mbp 0 that difference keeps them apart; with mbp 1 the common point is enough to merge them.
    c.hit({5, 0, 0}, 5, 0.5);
    c.hit({5, 0, 0}, 5, 1.5);
    EXPECT_EQ(sorted(A, B, c, 0, 0).hits(), 2);
    EXPECT_EQ(sorted(A, B, c, 1, 0).hits(), 1);
}

TEST(IntersectionResults, OverlapsJoinEndToEndButNotAcrossTheSeam) {
    Polyline A({0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0}), B({0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0});
    Collected c;
    // The later stretch is entered first. The two meet at (1, 0, 0) with parameter 1 on both
    // curves, so they join into 0 to 2.
    c.over({1, 0, 0, 2, 0, 0}, 1, 2, 1, 2);
    c.over({0, 0, 0, 1, 0, 0}, 0, 1, 0, 1);
    c.hit({0.5, 0, 0}, 0.5, 0.5); // inside the overlap: dropped
    // Parameter 2.5 lies beyond the joined stretch's end at 2, so this hit survives.
    c.hit({2.5, 1e-3, 0}, 2.5, 2.5);
    Results r = sorted(A, B, c, 1, 0);
    ASSERT_EQ(r.overs(), 1);
    EXPECT_EQ(r.over_par1, (std::vector<double>{0, 2}));
    EXPECT_EQ(r.over_par2, (std::vector<double>{0, 2}));
    EXPECT_EQ(r.par1, (std::vector<double>{2.5}));

    // B closed: a stretch that ends at B's range end and one that starts at
    // its range start meet in space but lie a whole range apart along B.
    Polyline A2({0, 0, 0, 1, 0, 0, 2, 0, 0}), B2({1, 0, 0, 2, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0}, true);
    Collected d;
    // The stretches meet at A's parameter 1, but there B is at 4 in one and at 0 in the other, so
    // both are kept.
    d.over({0, 0, 0, 1, 0, 0}, 0, 1, 3, 4);
    d.over({1, 0, 0, 2, 0, 0}, 1, 2, 0, 1);
    EXPECT_EQ(sorted(A2, B2, d, 1, 0).overs(), 2);
}

TEST(IntersectionResults, SeamHitNextToAnOverlapEnd) {
    // B closed with its seam at (1,0,0); an overlap ends there and a hit at
    // the seam is reported at B's other range end.
    Polyline A({0, 0, 0, 3, 0, 0}), B({1, 0, 0, 2, 0, 0, 2, 1, 0, 1, 1, 0, 1, 0, 0}, true);
    Collected c;
    c.over({1, 0, 0, 2, 0, 0}, 1, 2, 0, 1);
    c.hit({1, 0, 0}, 1, 4);
    // By point alone the hit coincides with the overlap's end and is dropped.
    EXPECT_EQ(sorted(A, B, c, 1, 0).hits(), 0);
    const Results r = sorted(A, B, c, 0, 0);
    ASSERT_EQ(r.hits(), 1);
    // With mbp 0 the hit stays, since B's 4 differs from the overlap's 0, but it is handed out
    // with the seam's other parameter, 0.
    EXPECT_EQ(r.par2[0], 0.0);
}

TEST(IntersectionResults, CombineMergesInOrderAndLooseWidensTheTolerance) {
    const double p1[6] = {0, 0, 0, 2, 0, 0}, a1[2] = {0, 2}, b1[2] = {0, 2};
    const double p2[9] = {1, 0, 0, 2 + 5e-4, 0, 0, 3, 0, 0}, a2[3] = {1, 2, 3}, b2[3] = {1, 2, 3};
    // Sized for the case where nothing merges: 2 + 3 points, 15 coordinates.
    double op[15], oa[5], ob[5];
    int32_t n = 0, rc = 0;
    // Without loose, the 5e-4 gap between the points at parameter 2 keeps both, so 2 appears twice
    // among the five.
    BScvcv_comb(2, 3, 0, p1, p2, a1, b1, a2, b2, &n, op, oa, ob, &rc);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(std::vector<double>(oa, oa + 5), (std::vector<double>{0, 1, 2, 2, 3}));
    BScvcv_comb(2, 3, 1, p1, p2, a1, b1, a2, b2, &n, op, oa, ob, &rc);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(std::vector<double>(oa, oa + 4), (std::vector<double>{0, 1, 2, 3}));
    // Index 6 is the x of the third point; the second list's 2.0005 is the one that went.
    EXPECT_EQ(op[6], 2.0) << "the first list's point stays";
    // An empty first list adds nothing, and the second list's three points pass through.
    BScvcv_comb(0, 3, 0, p1, p2, a1, b1, a2, b2, &n, op, oa, ob, &rc);
    EXPECT_EQ(n, 3);
}

} // namespace
