// Exhaustion in the single-curve offset, the planar driver, the closing and
// the loop removal: every failing allocation gives its code, leaves no
// block behind, changes no input, keeps the tolerance table, and leaves no
// result (out and the loop list null, no loops counted).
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

// The closed dumbbell of the loop tests: its neck crosses itself twice.
std::unique_ptr<OwnedCurve> dumbbell() {
    return polyline({0, 0,  0, 0, 1,  0, 2, 1,    0, 2, 0.5, 0, 3, -0.5, 0, 4, 0.5, 0, 4, 1,  0, 6, 1, 0,
                     6, -1, 0, 4, -1, 0, 4, -0.5, 0, 3, 0.5, 0, 2, -0.5, 0, 2, -1,  0, 0, -1, 0, 0, 0, 0});
}

std::unique_ptr<OwnedCurve> square() {
    return polyline({0, 0, 0, 2, 0, 0, 2, 2, 0, 0, 2, 0, 0, 0, 0});
}

// Keeps the result values, releases everything and checks that a failure
// left nothing.
int32_t keep(std::vector<Values>& got, OffsetResult& r) {
    if (r.rc == 0) {
        got.emplace_back(r.out);
        for (int i = 0; i < r.num_loops; ++i)
            got.emplace_back(r.loops[i]);
    } else {
        EXPECT_EQ(r.out, nullptr);
        EXPECT_EQ(r.loops, nullptr);
        EXPECT_EQ(r.num_loops, 0);
    }
    return r.rc;
}

TEST(CurveOffsetAllocation, SingleCurveOffset) {
    // Sharp and rounded corners with a closed seam and loops, a restarted
    // ellipse, and a curve that falls apart into a lobe.
    auto sq = square();
    auto db = dumbbell();
    auto el = circle(1.0);
    for (int i = 0; i < el->get()->num_poles; ++i)
        el->get()->poles[3 * i] *= 3.0;
    struct Case {
        BScurve* cv;
        double d;
        double sp[3];
        int16_t corner, loops;
    } cases[] = {
        {sq->get(), -0.3, {1, 1, 0}, 1, 1},
        {sq->get(), 0.3, {1, 1, 0}, 0, 2},
        {el->get(), 0.6, {0, 0, 0}, 1, 2},
        {db->get(), 0.1, {1, 0, 0}, 1, 1},
    };
    for (const Case& c : cases) {
        each_allocation_fails(
            {-13, 33, -1}, {c.cv},
            [&](std::vector<Values>& got) {
                OffsetResult r;
                double normal[3], frame[9];
                int32_t side = 0;
                BScvoff3d(c.cv, c.d, c.corner, c.loops, 1, c.sp, normal, 0, &side, frame, &r.out,
                          &r.num_loops, &r.loops, &r.rc);
                return keep(got, r);
            },
            5);
    }
}

TEST(CurveOffsetAllocation, PlanarDriverAndClosing) {
    auto zig = polyline({0, 0, 0, 2, 0, 0, 2, 2, 0, 4, 2, 0});
    auto sq = square();
    for (BScurve* cv : {zig->get(), sq->get()}) {
        for (int16_t mode : {0, 1}) {
            for (double d : {0.25, -0.25}) {
                each_allocation_fails({-13, 33, -1}, {cv}, [&](std::vector<Values>& got) {
                    OffsetResult r;
                    BSxycvoff(cv, d, mode, kUp, 1, &r.out, &r.rc);
                    return keep(got, r);
                });
            }
        }
    }
    // The seam alone: the open offset of the square (its seam left apart)
    // closed by trimming and by bridging.
    int32_t count = 0, rc = 0;
    BScurve** pieces = nullptr;
    const BSboolean no = FALSE;
    BSbreakcv(&rc, sq->get(), &count, &pieces, &no);
    ASSERT_EQ(rc, 0);
    for (double d : {0.25, -0.25}) {
        auto open = square();
        open->get()->phy_closed = FALSE;
        OffsetResult raw;
        BSxycvoff(open->get(), d, 1, kUp, 1, &raw.out, &raw.rc);
        ASSERT_EQ(raw.rc, 0);
        each_allocation_fails({-13, 33, -1}, {sq->get(), raw.out}, [&](std::vector<Values>& got) {
            OffsetResult work, r;
            work.rc = 0;
            BSalloccv(raw.out->order, raw.out->num_poles, raw.out->rational, 0, &work.out, &work.rc);
            if (work.rc != 0) return work.rc;
            BScv_copy(&work.rc, raw.out, work.out);
            BSofmkcls(sq->get(), work.out, pieces[count - 1], pieces[0], kUp, 1, d, 1, &r.out, &r.rc);
            return keep(got, r);
        });
    }
    for (int i = 0; i < count; ++i)
        BSfreecv(&rc, pieces[i]);
    BSdbgfree(pieces);
}

TEST(CurveOffsetAllocation, LoopRemoval) {
    auto db = dumbbell();
    auto tail = polyline({0, 0, 0, 4, 0, 0, 3, 1, 0, 3, -1, 0, 6, -1, 0});
    for (BScurve* cv : {db->get(), tail->get()}) {
        each_allocation_fails({-1}, {cv}, [&](std::vector<Values>& got) {
            OffsetResult r;
            BSofrmlp3(cv, 1, &r.num_loops, &r.loops, &r.out, &r.rc);
            return keep(got, r);
        });
        // The cutting itself, on the crossings found once.
        int32_t nh = 0, no = 0, rc = 0;
        double *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr, *f = nullptr;
        BScv_slfint(&rc, cv, &nh, &a, &b, &no, &c, &d, &e, &f);
        ASSERT_EQ(rc, 0);
        each_allocation_fails({-13, 33, -1}, {cv}, [&](std::vector<Values>& got) {
            OffsetResult r;
            const BSboolean ok =
                BSpartloop2(&r.rc, cv, &nh, a, b, &no, c, d, e, f, 1, &r.out, &r.num_loops, &r.loops);
            EXPECT_EQ(ok, r.rc == 0 ? TRUE : FALSE);
            return keep(got, r);
        });
        for (double* p : {a, b, c, d, e, f})
            if (p) BSdbgfree(p);
    }
}

} // namespace
