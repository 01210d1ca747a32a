// Surface check and fix: each defect built into a surface gives its status
// at every level, and the repairs that keep the shape (repeated boundary
// rows with their extra end knot, collapsed spans, removable knots) leave a
// surface that matches the input at 200 samples.
#include "support/owned_surface.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <algorithm>
#include <functional>
#include <random>
#include <string>

namespace {

using namespace splinemath_test;

// Surfaces with known defects go through BSchkfxsf, and the status, the return code and the
// repaired record are compared with what the construction predicts. The cases start from the same
// seeded base surface or a hand-made patch. Helpers then change poles, weights, knots or record
// fields, and run makes the call at a given level. Where a repair keeps the shape, deviation
// samples input and output together. Status describes the surface and rc the call, so a defective
// surface is still expected to give rc 0.
constexpr double kSame = 1e-12; // exact repairs: rounding of the evaluation only

// Pole counts follow from the knots: kU3 has 8 knots, so order 3 gives 5 columns. The fixed seed
// gives equal arguments equal poles, which lets a test build a sound and a damaged copy by
// separate calls.
SurfaceData base(int ku, int kv, std::vector<double> uk, std::vector<double> vk, bool rational,
                 unsigned seed = 11) {
    std::mt19937 rng(seed);
    const int nu = static_cast<int>(uk.size()) - ku, nv = static_cast<int>(vk.size()) - kv;
    SurfaceData d = random_surface_data(rng, ku, kv, nu, nv, rational);
    // The generated knots are replaced, so only the random poles and weights stay. Their counts
    // still fit because nu and nv came from these vectors.
    d.u_knots = std::move(uk);
    d.v_knots = std::move(vk);
    return d;
}

// Copies pole column (u) or row `from` onto `to`, weights included.
void copy_line(SurfaceData& d, bool u, int from, int to, int only_line = -1) {
    // Poles are stored with the u index running fastest, so a column steps by d.nu and a row by 1.
    // With nu = 5, copying column 2 to 3 in row 1 copies pole 7 to pole 8.
    const int lines = u ? d.nv : d.nu;
    for (int l = 0; l < lines; ++l) {
        if (only_line >= 0 && l != only_line) continue;
        const int a = u ? from + l * d.nu : l + from * d.nu, b = u ? to + l * d.nu : l + to * d.nu;
        for (int c = 0; c < 3; ++c)
            d.cartesian[3 * b + c] = d.cartesian[3 * a + c];
        // Without equal weights, equal Cartesian poles would still differ in a rational surface's
        // homogeneous form.
        if (!d.weights.empty()) d.weights[b] = d.weights[a];
    }
}

// A repeated first (or last) pole column / row with one more end knot: the
// extra basis function has no support, so the shape is the same.
SurfaceData repeat_end(SurfaceData d, bool u, bool start) {
    const int nu = d.nu, nv = d.nv;
    SurfaceData r = d;
    (u ? r.nu : r.nv) += 1;
    // Growing u changes the row stride, so the net is refilled pole by pole instead of being
    // extended at its end.
    r.cartesian.assign(3 * r.nu * r.nv, 0.0);
    if (!d.weights.empty()) r.weights.assign(r.nu * r.nv, 0.0);
    for (int j = 0; j < r.nv; ++j)
        for (int i = 0; i < r.nu; ++i) {
            // Source index in the old net. For nu = 5, a start repeat reads columns 0, 0, 1, 2, 3,
            // 4 and an end repeat reads 0, 1, 2, 3, 4, 4. The direction not repeated keeps its
            // index.
            int si = i, sj = j;
            if (u)
                si = start ? std::max(0, i - 1) : std::min(i, nu - 1);
            else
                sj = start ? std::max(0, j - 1) : std::min(j, nv - 1);
            for (int c = 0; c < 3; ++c)
                r.cartesian[3 * (i + j * r.nu) + c] = d.cartesian[3 * (si + sj * nu) + c];
            if (!d.weights.empty()) r.weights[i + j * r.nu] = d.weights[si + sj * nu];
        }
    // One more knot keeps knots = poles + order. On kU3 a start repeat gives four zeros, so the
    // first basis function spans knots 0 to 3, an interval of no length.
    std::vector<double>& k = u ? r.u_knots : r.v_knots;
    if (start)
        k.insert(k.begin(), k.front());
    else
        k.push_back(k.back());
    return r;
}

// Largest distance between out at a 20 x 10 grid of its range and in at
// the same parameters, u mapped by umap.
double deviation(BSsurface* in, BSsurface* out, std::function<double(double)> umap = {}) {
    // The range comes from out because a repair may shorten it; umap then leads back to the
    // input's parameter. The valid range of a clamped or unclamped knot vector runs from knot
    // order - 1 to knot num_poles.
    const double u0 = out->u_knots[out->u_order - 1], u1 = out->u_knots[out->u_num_poles];
    const double v0 = out->v_knots[out->v_order - 1], v1 = out->v_knots[out->v_num_poles];
    double worst = 0;
    for (int a = 0; a < 20; ++a)
        for (int b = 0; b < 10; ++b) {
            // Dividing by 19 and 9 puts samples on both ends of each range, so the boundaries are
            // compared too.
            const double u = u0 + (u1 - u0) * a / 19.0, v = v0 + (v1 - v0) * b / 9.0;
            double p[3], q[3];
            int32_t rc = 0;
            BSsfeval(out, u, v, 0, p, &rc);
            EXPECT_EQ(rc, 0);
            BSsfeval(in, umap ? umap(u) : u, v, 0, q, &rc);
            EXPECT_EQ(rc, 0);
            worst = std::max(worst, distance(p, q));
        }
    return worst;
}

// The -99 start values are none of the expected codes, so an output that the call leaves unwritten
// fails the comparison.
struct Result {
    int16_t status = -99;
    int32_t rc = -99;
};

Result run(BSsurface* in, int16_t level, SurfaceRoom& out) {
    Result r;
    BSchkfxsf(in, level, out.get(), &r.status, &r.rc);
    return r;
}

// Range [0, 2] with two single interior knots. They differ, so exchanging entries 3 and 4 really
// breaks the order.
const std::vector<double> kU3 = {0, 0, 0, 0.4, 1.1, 2, 2, 2};           // order 3, 5 poles
const std::vector<double> kV4 = {-1, -1, -1, -1, 0.5, 1.5, 3, 3, 3, 3}; // order 4, 6 poles

// A bicubic patch whose v-start boundary is the cubic (0,0) (3,3) (-2,3)
// (1,0), which crosses itself near t = 0.066 and t = 0.93; the other rows
// straighten out towards z = 3.
SurfaceData looping_patch() {
    SurfaceData d{4, 4, 4, 4, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1}, {}, {}};
    const double loop[4][2] = {{0, 0}, {3, 3}, {-2, 3}, {1, 0}};
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            // Blends from the loop at j = 0 to the straight points (i, 0, 3) at j = 3. Pole i = 1
            // of row j = 1 has f = 1/3, so x = 2/3 * 3 + 1/3 = 2.33, y = 2 and z = 1.
            const double f = j / 3.0;
            d.cartesian.push_back((1 - f) * loop[i][0] + f * i);
            d.cartesian.push_back((1 - f) * loop[i][1]);
            d.cartesian.push_back(j);
        }
    return d;
}

// One table entry. A status of -99 means that the level is not run. The edit acts on the finished
// record, so it can set an order or count that disagrees with the arrays built from d.
struct Defect {
    const char* name;
    SurfaceData d;
    int16_t status[4]; // per level 0 .. 3
    std::function<void(BSsurface*)> edit = {};
};

// Each surface is built once and run at all its levels, so the call must leave the input usable
// for the next level.
TEST(SurfaceCheck, EachDefectGivesItsStatusAtEveryLevel) {
    // Collapsed span: order 3 with double knots, the support of [1, 2]
    // (columns 2 to 4) one point in every row.
    SurfaceData span = base(3, 4, {0, 0, 0, 1, 1, 2, 2, 3, 3, 3}, kV4, true);
    copy_line(span, true, 2, 3), copy_line(span, true, 2, 4);
    // Even rows join columns 2 and 3, odd rows 3 and 4. Every row has a coincident pair over [1,
    // 2], but no two whole columns agree and the span does not shrink to a point, so 6 is expected
    // and not 1.
    SurfaceData half = base(3, 4, {0, 0, 0, 1, 1, 2, 2, 3, 3, 3}, kV4, false);
    for (int row = 0; row < half.nv; ++row) {
        if (row % 2)
            copy_line(half, true, 3, 4, row);
        else
            copy_line(half, true, 2, 3, row);
    }
    // The order 4 counterpart: knots 6 and 7 bound [1, 2], so columns 3 to 6 carry the span and
    // all four must coincide.
    SurfaceData span4 = base(4, 3, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3}, kU3, false);
    for (int to : {4, 5, 6})
        copy_line(span4, true, 3, to);
    // Knot 1 appears three times at order 3, so the surface falls into two independent pieces:
    // columns 0 to 2 end at u = 1 and columns 3 to 5 begin there. Random poles leave a jump
    // between them.
    SurfaceData full = base(3, 4, {0, 0, 0, 1, 1, 1, 2, 2, 2}, kV4, true);
    SurfaceData removable = full;
    // Making columns 2 and 3 equal closes the jump, so one copy of the knot and one column can go
    // without a change of shape.
    copy_line(removable, true, 2, 3);
    SurfaceData swapped = base(3, 4, kU3, kV4, false);
    std::swap(swapped.u_knots[3], swapped.u_knots[4]);
    SurfaceData zero_weight = base(3, 4, kU3, kV4, true);
    // Weight 7 belongs to column 2 of row 1, an inner pole, as nu is 5.
    zero_weight.weights[7] = 0.0;
    // Eight equal knots still match 5 poles of order 3, so the counts pass and only the length of
    // the range is wrong.
    SurfaceData empty = base(3, 4, {1, 1, 1, 1, 1, 1, 1, 1}, kV4, false);
    // The record edits are chosen to break one rule at a time. With 5 poles, order 6 and 11 knots
    // the sum still holds, so -2 can only come from having fewer poles than the order; 9 knots for
    // 6 poles of order 4 break the sum itself and give -3.
    const Defect cases[] = {
        {"repeated first columns",
         repeat_end(repeat_end(base(3, 4, kU3, kV4, true), true, true), true, true),
         {1, 1, 1, 1}},
        {"repeated last row", repeat_end(base(3, 4, kU3, kV4, false), false, false), {1, 1, 1, 1}},
        {"collapsed span, order 3", span, {1, 1, 1, 1}},
        {"collapsed span, order 4", span4, {1, 1, 1, 1}},
        {"span collapsed at alternate ends", half, {6, 6, 6, 6}},
        // Level 2 leaves the knot to the boundaries' self-intersection test,
        // which does not take knots of full multiplicity.
        {"removable full-multiplicity knot", removable, {2, 9, -99, 9}},
        {"full-multiplicity knot between distinct poles", full, {2, 2, -99, 2}},
        {"removable knot and a repeated row", repeat_end(removable, false, true), {1, 10, 1, 10}},
        {"two interior knots swapped", swapped, {2, 2, -99, 2}},
        {"a zero weight", zero_weight, {4, 4, 4, 4}},
        {"empty u range", empty, {5, 5, 5, 2}}, // level 3 rebuilds the knots
        {"order 17", base(3, 4, kU3, kV4, false), {-1, -1, -1, -1}, [](BSsurface* s) { s->u_order = 17; }},
        {"order 1", base(3, 4, kU3, kV4, false), {-1, -1, -1, -1}, [](BSsurface* s) { s->v_order = 1; }},
        {"fewer poles than the order",
         base(3, 4, kU3, kV4, false),
         {-2, -2, -2, -2},
         [](BSsurface* s) { s->u_order = 6, s->u_num_knots = 11; }},
        {"knot count",
         base(3, 4, kU3, kV4, false),
         {-3, -3, -3, -3},
         [](BSsurface* s) { s->v_num_knots = 9; }},
        {"sound surface", base(3, 4, kU3, kV4, true), {0, 0, 0, 0}},
        {"looping boundary", looping_patch(), {16, 16, 16, 16}},
    };
    for (const Defect& k : cases) {
        DataSurface in(k.d);
        if (k.edit) k.edit(in.get());
        for (int16_t level = 0; level < 4; ++level) {
            if (k.status[level] == -99) continue;
            SCOPED_TRACE(testing::Message() << k.name << ", level " << level);
            // Sized from the data and not from the edited record, whose order may be 17 or 1 by
            // now.
            SurfaceRoom out(k.d.u_order, k.d.v_order, k.d.nu, k.d.nv, !k.d.weights.empty());
            const Result r = run(in.get(), level, out);
            EXPECT_EQ(r.rc, 0);
            EXPECT_EQ(r.status, k.status[level]);
            // Negative statuses reject the record's orders or counts, so no output is compared for
            // them.
            if (level == 0 && r.status >= 0) {
                // Check only: out is the input.
                ASSERT_EQ(out->u_num_poles, in->u_num_poles);
                ASSERT_EQ(out->v_num_poles, in->v_num_poles);
                ASSERT_EQ(out->u_num_knots, in->u_num_knots);
                // The counts were asserted equal first, so the comparisons below stay within
                // matching arrays.
                const int n = in->u_num_poles * in->v_num_poles;
                EXPECT_TRUE(std::equal(in->poles, in->poles + 3 * n, out->poles));
                EXPECT_TRUE(std::equal(in->u_knots, in->u_knots + in->u_num_knots, out->u_knots));
                EXPECT_TRUE(std::equal(in->v_knots, in->v_knots + in->v_num_knots, out->v_knots));
            }
        }
    }
}

TEST(SurfaceCheck, ShapeKeepingRepairsMatchTheInput) {
    {
        // The input with its extra end knots is not evaluable; it is the
        // base surface, which the output must reproduce.
        const SurfaceData b = base(3, 4, kU3, kV4, true);
        // One extra column at the start of u and one extra row at the end of v. Both must go in a
        // single call, which still reports 1.
        SurfaceData d = repeat_end(repeat_end(b, true, true), false, false);
        DataSurface in(d), ref(b);
        for (int16_t level : {1, 2, 3}) {
            SurfaceRoom out(in.get());
            const Result r = run(in.get(), level, out);
            ASSERT_EQ(r.rc, 0);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(out->u_num_poles, d.nu - 1);
            EXPECT_EQ(out->v_num_poles, d.nv - 1);
            EXPECT_EQ(out->u_num_knots, d.nu - 1 + 3);
            EXPECT_LT(deviation(ref.get(), out.get()), kSame);
        }
    }
    for (int k : {3, 4}) {
        SCOPED_TRACE(testing::Message() << "collapsed span of order " << k);
        SurfaceData d = k == 3 ? base(3, 4, {0, 0, 0, 1, 1, 2, 2, 3, 3, 3}, kV4, true)
                               : base(4, 3, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3}, kU3, true);
        // The columns over [1, 2] are k - 1 to 2k - 2: 2 to 4 for order 3 and 3 to 6 for order 4.
        // All take the first one's poles.
        for (int to = k; to < 2 * k - 1; ++to)
            copy_line(d, true, k - 1, to);
        DataSurface in(d);
        SurfaceRoom out(in.get());
        const Result r = run(in.get(), 1, out);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.status, 1);
        // The k coincident columns shrink to one, so k - 1 go: 7 become 5 for order 3, and 10
        // become 7 for order 4.
        EXPECT_EQ(out->u_num_poles, d.nu - (k - 1));
        EXPECT_EQ(out->u_knots[out->u_num_poles], 2.0);
        // Cutting out [1, 2] moves the later knots down by 1, so the range ends at 2. Output
        // parameter 1.5 therefore compares with input 2.5, while parameters up to 1 stay.
        EXPECT_LT(deviation(in.get(), out.get(), [](double u) { return u <= 1.0 ? u : u + 1.0; }), kSame);
    }
    {
        SurfaceData d = base(3, 4, {0, 0, 0, 1, 1, 1, 2, 2, 2}, kV4, false);
        copy_line(d, true, 2, 3);
        DataSurface in(d);
        for (int16_t level : {1, 3}) {
            SurfaceRoom out(in.get());
            const Result r = run(in.get(), level, out);
            ASSERT_EQ(r.rc, 0);
            EXPECT_EQ(r.status, 9);
            // One of the twin columns and one of the three knots at 1 are gone, 5 poles and 8
            // knots. The range is unchanged, so no parameter map is needed.
            EXPECT_EQ(out->u_num_poles, d.nu - 1);
            EXPECT_EQ(out->u_num_knots, d.nu - 1 + 3);
            EXPECT_LT(deviation(in.get(), out.get()), kSame);
        }
    }
}

TEST(SurfaceCheck, KnotVectorsAreSortedOrRebuilt) {
    SurfaceData sound = base(3, 4, kU3, kV4, false), swapped = sound;
    std::swap(swapped.u_knots[3], swapped.u_knots[4]);
    DataSurface ref(sound), in(swapped);
    SurfaceRoom out(in.get());
    Result r = run(in.get(), 1, out);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, 2);
    // Exactly zero, because sorting restores the very knots of the sound surface and the poles
    // were never touched.
    EXPECT_EQ(deviation(ref.get(), out.get()), 0.0);
    // Level 3: chord-length knots of the first row on [0, 1], poles kept.
    r = run(in.get(), 3, out);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, 2);
    // Room for 5 + 3 knots. The first five poles in memory are the first row, so the pole array
    // can be passed directly as the points.
    std::vector<double> chord(8);
    int32_t rc = 0, n = 5;
    int16_t k = 3;
    BSboolean periodic = FALSE;
    BSchrdlkts(&rc, &n, sound.cartesian.data(), &k, &periodic, chord.data());
    for (int i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(out->u_knots[i], chord[i]);
    // Only the damaged direction is rebuilt; the v knots must come through bit for bit.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out->v_knots[i], kV4[i]);
}

TEST(SurfaceCheck, VanishingWeightsAreReplacedOnlyAtLevelThree) {
    SurfaceData d = base(3, 4, kU3, kV4, true);
    d.weights[7] = 0.0;
    // A tiny negative weight counts as vanishing too, not just an exact zero.
    d.weights[12] = -1e-17;
    DataSurface in(d);
    for (int16_t level = 0; level < 4; ++level) {
        SurfaceRoom out(in.get());
        const Result r = run(in.get(), level, out);
        ASSERT_EQ(r.rc, 0);
        EXPECT_EQ(r.status, 4);
        // Levels 1 and 2 report status 4 but keep the weight; only level 3 writes 0.95. The
        // neighbour at index 8 shows that other weights are left alone.
        EXPECT_EQ(out->weights[7], level == 3 ? 0.95 : 0.0);
        EXPECT_EQ(out->weights[12], level == 3 ? 0.95 : -1e-17);
        EXPECT_EQ(out->weights[8], d.weights[8]);
    }
}

TEST(SurfaceCheck, CoincidentColumnsKeepTwoAndOrderTwo) {
    // Every pole column the same: removing repeats stops at two columns, the
    // direction becomes order 2 on the input's range.
    SurfaceData d = base(3, 4, kU3, kV4, false);
    // With all columns equal the surface no longer depends on u and is just a curve in v.
    for (int i = 1; i < d.nu; ++i)
        copy_line(d, true, 0, i);
    DataSurface in(d);
    SurfaceRoom out(in.get());
    const Result r = run(in.get(), 1, out);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(out->u_order, 2);
    EXPECT_EQ(out->u_num_poles, 2);
    ASSERT_EQ(out->u_num_knots, 4);
    // Two poles of order 2 need four knots, and the ends 0 and 2 are those of kU3.
    const double want[4] = {0, 0, 2, 2};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out->u_knots[i], want[i]);
    EXPECT_LT(deviation(in.get(), out.get()), kSame);
}

// Levels outside 0 to 3 give rc -2 with status 0, and a null input or output gives rc 3.
TEST(SurfaceCheck, BadLevelsAndRecordsGiveCodes) {
    DataSurface in(base(3, 4, kU3, kV4, false));
    SurfaceRoom out(in.get());
    BSdbginit();
    for (int16_t level : {-1, 4}) {
        const Result r = run(in.get(), level, out);
        EXPECT_EQ(r.rc, -2);
        EXPECT_EQ(r.status, 0);
    }
    // The trace runs oldest first, so the last name is the routine that reported most recently.
    EXPECT_EQ(trace_names().back(), "BSchkfxsf");
    int16_t status = -1;
    int32_t rc = 0;
    BSchkfxsf(nullptr, 1, out.get(), &status, &rc);
    EXPECT_EQ(rc, 3);
    BSchkfxsf(in.get(), 1, nullptr, &status, &rc);
    EXPECT_EQ(rc, 3);
}

} // namespace
