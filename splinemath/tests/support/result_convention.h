// Test support: the intersection result convention, checked the same way for
// every routine that follows it. A routine is driven through a callable that
// receives the 18 result arguments in one record.
#pragma once

#include <gtest/gtest.h>
#include <splinemath.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace splinemath_test {

struct ResultArgs {
    int32_t pt_buf_size = 0, over_buf_size = 0;
    std::vector<double> pts_buf, par1_buf, par2_buf, over_pts_buf, over_par1_buf, over_par2_buf;
    int32_t n_int = -1, n_over = -1;
    int16_t pts_alloc = -1, over_alloc = -1;
    double *pts = nullptr, *par1 = nullptr, *par2 = nullptr;
    double *over_pts = nullptr, *over_par1 = nullptr, *over_par2 = nullptr;
    int32_t rc = -99;

    ResultArgs(int32_t hit_room, int32_t over_room)
        : pt_buf_size(hit_room), over_buf_size(over_room), pts_buf(3 * std::max(hit_room, 0) + 1),
          par1_buf(std::max(hit_room, 0) + 1), par2_buf(std::max(hit_room, 0) + 1),
          over_pts_buf(6 * std::max(over_room, 0) + 1), over_par1_buf(2 * std::max(over_room, 0) + 1),
          over_par2_buf(2 * std::max(over_room, 0) + 1) {}
    ResultArgs(const ResultArgs&) = delete;
    ResultArgs& operator=(const ResultArgs&) = delete;
    ~ResultArgs() {
        for (double* p : {pts, par1, par2, over_pts, over_par1, over_par2})
            if (p) BSdbgfree(p);
    }
    // Buffers as the routine sees them: null where the capacity is 0.
    double* b(std::vector<double>& v, int32_t room) { return room > 0 ? v.data() : nullptr; }
    double* hp() { return b(pts_buf, pt_buf_size); }
    double* h1() { return b(par1_buf, pt_buf_size); }
    double* h2() { return b(par2_buf, pt_buf_size); }
    double* op() { return b(over_pts_buf, over_buf_size); }
    double* o1() { return b(over_par1_buf, over_buf_size); }
    double* o2() { return b(over_par2_buf, over_buf_size); }

    // Results wherever the flags say they are.
    const double* hit_pts() const { return pts_alloc ? pts : pts_buf.data(); }
    const double* hit_p1() const { return pts_alloc ? par1 : par1_buf.data(); }
    const double* hit_p2() const { return pts_alloc ? par2 : par2_buf.data(); }
    const double* ov_pts() const { return over_alloc ? over_pts : over_pts_buf.data(); }
    const double* ov_p1() const { return over_alloc ? over_par1 : over_par1_buf.data(); }
    const double* ov_p2() const { return over_alloc ? over_par2 : over_par2_buf.data(); }
};

// The results of one call as plain values.
struct Results {
    int32_t rc = 0;
    std::vector<double> pts, par1, par2, over_pts, over_par1, over_par2;
    int32_t hits() const { return static_cast<int32_t>(par1.size()); }
    int32_t overs() const { return static_cast<int32_t>(over_par1.size() / 2); }
};

inline Results results_of(const ResultArgs& a) {
    Results r;
    r.rc = a.rc;
    const int32_t n = std::max(a.n_int, 0), m = std::max(a.n_over, 0);
    r.pts.assign(a.hit_pts(), a.hit_pts() + 3 * n);
    r.par1.assign(a.hit_p1(), a.hit_p1() + n);
    r.par2.assign(a.hit_p2(), a.hit_p2() + n);
    r.over_pts.assign(a.ov_pts(), a.ov_pts() + 6 * m);
    r.over_par1.assign(a.ov_p1(), a.ov_p1() + 2 * m);
    r.over_par2.assign(a.ov_p2(), a.ov_p2() + 2 * m);
    return r;
}

// Size in bytes of a guarded block (debug level 20 keeps it first in the
// block's 16-byte header).
inline int32_t guarded_size(const void* p) {
    int32_t size = 0;
    std::memcpy(&size, static_cast<const unsigned char*>(p) - 16, sizeof size);
    return size;
}

using ResultCall = std::function<void(ResultArgs&)>;

// Checks the convention for one routine call and returns its results: with
// ample room, no capacity, an exact fit and one entry short, for hits and
// overlaps independently, the flags, pointers, array sizes and contents agree
// with the ample-room call; hits ascend along the first curve and each
// overlap's ends too.
inline Results check_result_convention(const ResultCall& call, const std::string& what) {
    SCOPED_TRACE(what);
    ResultArgs ample(1000, 1000);
    call(ample);
    EXPECT_EQ(ample.pts_alloc, 0);
    EXPECT_EQ(ample.over_alloc, 0);
    EXPECT_EQ(ample.pts, nullptr);
    EXPECT_EQ(ample.over_pts, nullptr);
    const Results ref = results_of(ample);
    if (ample.rc != 0) return ref;
    for (int32_t i = 1; i < ref.hits(); ++i)
        EXPECT_LE(ref.par1[i - 1], ref.par1[i]) << "hits not ascending at " << i;
    for (int32_t o = 0; o < ref.overs(); ++o)
        EXPECT_LE(ref.over_par1[2 * o], ref.over_par1[2 * o + 1]) << "overlap ends not ascending " << o;
    const int32_t n = ref.hits(), m = ref.overs();
    const int32_t hit_rooms[3] = {0, n, n - 1}, over_rooms[3] = {0, m, m - 1};
    for (int c = 0; c < 3; ++c) {
        if (hit_rooms[c] < 0 || over_rooms[c] < 0) continue;
        ResultArgs a(hit_rooms[c], over_rooms[c]);
        call(a);
        SCOPED_TRACE("hit room " + std::to_string(hit_rooms[c]) + ", overlap room " + std::to_string(over_rooms[c]));
        EXPECT_EQ(a.rc, 0);
        EXPECT_EQ(a.n_int, n);
        EXPECT_EQ(a.n_over, m);
        const bool hits_out = n > hit_rooms[c], overs_out = m > over_rooms[c];
        EXPECT_EQ(a.pts_alloc, hits_out ? 1 : 0);
        EXPECT_EQ(a.over_alloc, overs_out ? 1 : 0);
        if (hits_out) {
            EXPECT_EQ(guarded_size(a.pts), 24 * n);
            EXPECT_EQ(guarded_size(a.par1), 8 * n);
            EXPECT_EQ(guarded_size(a.par2), 8 * n);
        } else {
            EXPECT_TRUE(!a.pts && !a.par1 && !a.par2);
        }
        if (overs_out) {
            EXPECT_EQ(guarded_size(a.over_pts), 48 * m);
            EXPECT_EQ(guarded_size(a.over_par1), 16 * m);
            EXPECT_EQ(guarded_size(a.over_par2), 16 * m);
        } else {
            EXPECT_TRUE(!a.over_pts && !a.over_par1 && !a.over_par2);
        }
        const Results r = results_of(a);
        EXPECT_EQ(r.pts, ref.pts);
        EXPECT_EQ(r.par1, ref.par1);
        EXPECT_EQ(r.par2, ref.par2);
        EXPECT_EQ(r.over_pts, ref.over_pts);
        EXPECT_EQ(r.over_par1, ref.over_par1);
        EXPECT_EQ(r.over_par2, ref.over_par2);
    }
    return ref;
}

// Calling with the curves exchanged gives the same hits with par1 and par2
// exchanged: par1 always belongs to the caller's first curve.
inline void expect_swapped_twin(const Results& r12, const Results& r21, double tol) {
    ASSERT_EQ(r12.hits(), r21.hits());
    ASSERT_EQ(r12.overs(), r21.overs());
    for (int32_t i = 1; i < r21.hits(); ++i)
        EXPECT_LE(r21.par1[i - 1], r21.par1[i]);
    std::vector<std::pair<double, double>> a, b;
    for (int32_t i = 0; i < r12.hits(); ++i) {
        a.push_back({r12.par1[i], r12.par2[i]});
        b.push_back({r21.par2[i], r21.par1[i]});
    }
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].first, b[i].first, tol);
        EXPECT_NEAR(a[i].second, b[i].second, tol);
    }
}

} // namespace splinemath_test
