// Grids larger than the local working arrays take scratch memory; running
// out of it at any step gives 33, leaves no block behind and writes no point.
#include "core/alloc_hooks.h"
#include "support/random_surface.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <string>
#include <vector>

using namespace splinemath::detail;

namespace {

struct InjectionOff {
    ~InjectionOff() { fail_allocation_at(0); }
};

constexpr double kUntouched = 12345.0;

TEST(SurfaceGridScratch, ExhaustionAtEveryStepGives33AndLeavesNothing) {
    InjectionOff off;
    // Bicubic 6 x 5 poles; 500 u-parameters need scratch for their spans and
    // both basis arrays (500 x 4 values), the normal grid for its derivative
    // arrays as well.
    std::vector<double> poles;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 6; ++i)
            poles.insert(poles.end(), {double(i), double(j), 0.1 * i * j});
    splinemath_test::TestSurface surface(4, 4, 6, 5, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3},
                                         {0, 0, 0, 0, 1, 2, 2, 2, 2}, poles);
    const BSsurface& sf = *surface.sf();
    std::vector<double> us(500);
    for (int i = 0; i < 500; ++i)
        us[i] = 3.0 * i / 499;
    const double vs[1] = {0.5};

    struct Routine {
        const char* name;
        int steps; // scratch requests on the way to success
    };
    for (const Routine& r : {Routine{"BSsfarrev0", 2}, Routine{"BSsfarrev1", 3}, Routine{"BSsfarrevn", 5}}) {
        const std::string name = r.name;
        for (int step = 1; step <= r.steps + 1; ++step) {
            std::vector<double> pts(1500, kUntouched), du(1500), dv(1500), nrm(1500);
            const int32_t before = BSlist_al.count;
            BSdbginit();
            fail_allocation_at(step);
            int32_t rc = 0;
            if (name == "BSsfarrev0")
                BSsfarrev0(&rc, &sf, 500, us.data(), 1, vs, pts.data());
            else if (name == "BSsfarrev1")
                BSsfarrev1(&rc, &sf, 500, us.data(), 1, vs, pts.data(), du.data(), dv.data());
            else
                BSsfarrevn(&rc, &sf, 500, us.data(), 1, vs, pts.data(), nrm.data());
            fail_allocation_at(0);
            EXPECT_EQ(BSlist_al.count, before) << name << " step " << step;
            if (step <= r.steps) {
                EXPECT_EQ(rc, 33) << name << " step " << step;
                EXPECT_EQ(pts[0], kUntouched) << name << " step " << step;
                ASSERT_GT(BSerrcount, 0);
                EXPECT_EQ(std::string(BSfile_name[BSerrcount - 1].name), name);
            } else {
                EXPECT_EQ(rc, 0) << name << " needs no more than " << r.steps << " scratch blocks";
                EXPECT_NEAR(pts[3 * 499], 5.0, 1e-12); // the last point is pole (5, y)
            }
        }
    }
}

} // namespace
