// The text readers under exhaustion: each allocation step fails with -13 and
// leaves a record that BSfreecv or BSfreesf releases without a leak.
#include "core/alloc_hooks.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cstdio>
#include <cstring>

using splinemath::detail::fail_allocation_at;

namespace {

struct InjectionOff {
    ~InjectionOff() { fail_allocation_at(0); }
};

FILE* text_file(const char* text) {
    FILE* f = std::tmpfile();
    std::fputs(text, f);
    std::rewind(f);
    return f;
}

const char kCurve[] = "BScurve\norder 2\nperiodic 0\nnon_uniform 0\nnum_poles 2\n"
                      " 1\n 2\n 3\n\n 4\n 5\n 6\nrational 1\n 1\n 2\nnum_knots 4\n 0\n 0\n 1\n 1\n"
                      "planar 0\nphy_closed 0\nnum_boundaries 0\n";

const char kSurface[] =
    "BSsurface\nu_order 2\nv_order 2\nu_periodic 0\nv_periodic 0\n"
    "u_non_uniform 0\nv_non_uniform 0\nu_num_poles 2\nv_num_poles 2\n"
    " 0\n 0\n 0\n 1\n 0\n 0\n 0\n 1\n 0\n 1\n 1\n 1\nrational 1\n 1\n 1\n 1\n 1\n"
    "u_num_knots 4\n 0\n 0\n 1\n 1\nv_num_knots 4\n 0\n 0\n 1\n 1\n"
    "planar 1\nu_phy_closed 0\nv_phy_closed 0\npos_orient 1\non_off 1\nnum_boundaries 0\n";

// Reads the text with the step-th allocation failing and releases the record.
template <class Record>
int32_t read_failing_at(const char* text, int step, void (*read)(FILE*, Record**, int32_t*),
                        BSboolean (*release)(int32_t*, Record*), bool* got_record) {
    FILE* f = text_file(text);
    fail_allocation_at(step);
    Record* record = nullptr;
    int32_t rc = 0;
    read(f, &record, &rc);
    fail_allocation_at(0);
    std::fclose(f);
    *got_record = record != nullptr;
    int32_t rc2;
    if (record) release(&rc2, record);
    return rc;
}

TEST(TextReadExhaustion, EveryAllocationStepGivesMinus13AndFreesCleanly) {
    InjectionOff off;
    // curve: record, poles, weights, knots; surface: record, poles, weights,
    // u knots, v knots. One step more succeeds.
    for (bool surface : {false, true}) {
        const int steps = surface ? 5 : 4;
        for (int step = 1; step <= steps + 1; ++step) {
            int32_t before = BSlist_al.count;
            BSdbginit();
            bool got = false;
            int32_t rc = surface ? read_failing_at(kSurface, step, BSreadsf, BSfreesf, &got)
                                 : read_failing_at(kCurve, step, BSreadcv, BSfreecv, &got);
            EXPECT_EQ(rc, step <= steps ? -13 : 0) << surface << " step " << step;
            EXPECT_EQ(BSerrcount, step <= steps ? 1 : 0);
            if (step <= steps) {
                EXPECT_STREQ(BSfile_name[0].name, surface ? "BSreadsf" : "BSreadcv");
            }
            EXPECT_EQ(got, step > 1);
            EXPECT_EQ(BSlist_al.count, before) << surface << " step " << step;
        }
    }
}

} // namespace
