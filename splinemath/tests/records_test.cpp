// Allocation, release and copies of curve and surface records.
#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The last two fields are raw arguments, not expected results: a rational value of 5 counts as
// true, and a boundary count of -4 asks for none.
struct CurveCase {
    int16_t order;
    int32_t poles;
    BSboolean rational;
    int16_t boundaries;
};

class CurveAlloc : public testing::TestWithParam<CurveCase> {};

TEST_P(CurveAlloc, MakesArraysOfTheAskedSizesAndFreesThem) {
    const CurveCase c = GetParam();
    // Later checks compare with this starting count, so blocks already alive do not disturb them.
    int32_t before = BSlist_al.count;
    BScurve* cv = nullptr;
    int32_t rc = -99;
    BSalloccv(c.order, c.poles, c.rational, c.boundaries, &cv, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_NE(cv, nullptr);
    // The stored flag is exactly 0 or 1, whatever nonzero value was passed.
    EXPECT_EQ(cv->rational, c.rational ? 1 : 0);
    EXPECT_EQ(cv->weights != nullptr, c.rational != 0);
    EXPECT_EQ(cv->num_boundaries, c.boundaries > 0 ? c.boundaries : 0);
    EXPECT_EQ(cv->boundaries != nullptr, c.boundaries > 0);
    // record + poles + knots (+ weights) (+ boundaries)
    EXPECT_EQ(BSlist_al.count - before, 3 + (c.rational != 0) + (c.boundaries > 0));
    // Every double of a fresh block reads as NaN (0xFF fill at level 20).
    for (int i = 0; i < 3 * c.poles; ++i) EXPECT_TRUE(std::isnan(cv->poles[i]));
    // The arrays hold exactly the asked sizes: writing their last entries is fine.
    cv->poles[3 * c.poles - 1] = 1.0;
    // There are order + poles knots, so order 4 with 7 poles ends at index 10. A boundary takes
    // two doubles.
    cv->knots[c.order + c.poles - 1] = 1.0;
    if (c.rational) cv->weights[c.poles - 1] = 1.0;
    if (c.boundaries > 0) cv->boundaries[2 * c.boundaries - 1] = 1.0;
    EXPECT_TRUE(BSfreecv(&rc, cv));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(BSlist_al.count, before);
}

INSTANTIATE_TEST_SUITE_P(Records, CurveAlloc,
                         testing::Values(CurveCase{4, 7, FALSE, 0}, CurveCase{3, 7, TRUE, 0},
                                         CurveCase{2, 2, TRUE, 3}, CurveCase{16, 20, FALSE, -4},
                                         CurveCase{4, 4, 5, 1}));

TEST(Records, CurveWithoutPolesFailsAtThePoleArrayAndFreesCleanly) {
    BSdbginit();
    BScurve* cv = nullptr;
    int32_t rc = 0;
    // A pole count of 0 makes the request for the pole array fail. The arrays that would follow
    // are not attempted and stay null.
    BSalloccv(4, 0, TRUE, 2, &cv, &rc);
    EXPECT_EQ(rc, -13);
    // The record is handed out even on failure, so the caller still has to free it.
    ASSERT_NE(cv, nullptr);
    EXPECT_EQ(cv->poles, nullptr);
    EXPECT_EQ(cv->weights, nullptr);
    EXPECT_EQ(cv->knots, nullptr);
    EXPECT_EQ(cv->boundaries, nullptr);
    ASSERT_EQ(BSerrcount, 1);
    EXPECT_STREQ(BSfile_name[0].name, "BSalloccv");
    EXPECT_EQ(BSfile_name[0].code, -13);
    // BSfreecv goes by this count when it releases boundaries, so it is set to 0 for a record
    // whose allocation stopped early.
    cv->num_boundaries = 0;
    BSfreecv(&rc, cv);
    EXPECT_EQ(rc, 0);
    // This is a global of the library, so it is put back to 0 before other tests run.
    BSalloczero = 0;
}

TEST(Records, SurfaceAllocationNeverMakesBoundaries) {
    BSsurface* sf = nullptr;
    int32_t rc = 0;
    // Seven boundaries are asked for, yet the record must come back with none.
    BSallocsf(3, 4, 5, 6, TRUE, 7, &sf, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(sf->boundaries, nullptr);
    EXPECT_EQ(sf->num_boundaries, 0);
    EXPECT_EQ(sf->pos_orient, 1);
    EXPECT_EQ(sf->on_off, 1);
    EXPECT_EQ(sf->rational, 1);
    // These are the last entries: 5 * 6 = 30 weights, 90 pole coordinates, 3 + 5 = 8 knots in u
    // and 4 + 6 = 10 in v.
    sf->weights[29] = 1.0;
    sf->poles[89] = 1.0;
    sf->u_knots[7] = 1.0;
    sf->v_knots[9] = 1.0;
    // A boundary array hung on by the caller (from BSdbgalloc) is released too.
    sf->num_boundaries = 2;
    sf->boundaries = static_cast<BSboundary*>(BSdbgalloc(2 * sizeof(BSboundary)));
    sf->boundaries[0].points = static_cast<double*>(BSdbgalloc(8 * sizeof(double)));
    // Fresh blocks are not zeroed, so an unused pointer must be set to null by hand. BSfreesf has
    // to accept a boundary without points.
    sf->boundaries[1].points = nullptr;
    EXPECT_TRUE(BSfreesf(&rc, sf));
    EXPECT_EQ(rc, 0);
}

TEST(Records, NullRecordsGiveCode3) {
    BSdbginit();
    int32_t rc = 0;
    // The two free routines return TRUE for a null record while the scratch ones below return
    // FALSE, so callers must look at rc and not just at the result.
    EXPECT_TRUE(BSfreecv(&rc, nullptr));
    EXPECT_EQ(rc, 3);
    EXPECT_TRUE(BSfreesf(&rc, nullptr));
    EXPECT_EQ(rc, 3);
    EXPECT_FALSE(BSstfrecvfl(&rc, nullptr));
    EXPECT_EQ(rc, 3);
    EXPECT_FALSE(BSstfresffl(&rc, nullptr));
    EXPECT_EQ(rc, 3);
    // Each failing call adds one trace entry, in call order from index 0.
    ASSERT_EQ(BSerrcount, 4);
    EXPECT_STREQ(BSfile_name[0].name, "BSfreecv");
    EXPECT_STREQ(BSfile_name[3].name, "BSstfresffl");
    BSfreezero = 0;
}

TEST(Records, FreeIgnoresBoundariesWhenCountIsZero) {
    int32_t rc = 0;
    BScurve* cv = nullptr;
    BSalloccv(2, 2, FALSE, 0, &cv, &rc);
    double outside[2] = {0, 1};
    cv->boundaries = outside;  // not from the allocator: must not be freed
    EXPECT_TRUE(BSfreecv(&rc, cv));
    EXPECT_EQ(rc, 0);
}

TEST(Records, ScratchTwinsFillAndEmptyTheCallersRecord) {
    int32_t rc = 0;
    // The record itself belongs to the caller and lives on the stack. The scratch routines
    // allocate and release just its arrays.
    BScurve cv{};
    // A value other than 0 shows that BSstallcvfl leaves the boundary count alone.
    cv.num_boundaries = 1;
    ASSERT_TRUE(BSstallcvfl(5, TRUE, 9, &cv, &rc));
    EXPECT_EQ(cv.num_boundaries, 1);
    // The arguments were 5 poles and 9 knots, so these are the last entries of the three arrays.
    cv.knots[8] = cv.poles[14] = cv.weights[4] = 0.0;
    // Each block has a header in front of the address the caller gets, and this marker byte sits 8
    // bytes before the poles.
    EXPECT_EQ(reinterpret_cast<unsigned char*>(cv.poles)[-8], 'd');
    EXPECT_TRUE(BSstfrecvfl(&rc, &cv));
    EXPECT_EQ(cv.poles, nullptr);
    EXPECT_EQ(cv.knots, nullptr);

    BSsurface sf{};
    ASSERT_TRUE(BSstallsffl(3, 4, FALSE, 6, 8, &sf, &rc));
    EXPECT_EQ(sf.weights, nullptr);
    EXPECT_EQ(sf.pos_orient, 1);
    // 3 * 4 poles take 36 doubles, and the knot arrays were asked for with 6 and 8 entries.
    sf.poles[35] = sf.u_knots[5] = sf.v_knots[7] = 0.0;
    EXPECT_TRUE(BSstfresffl(&rc, &sf));
    EXPECT_EQ(rc, 0);
}

// Builds a filled curve that the caller must free. Entries differ along each array, so a copy that
// is short or shifted shows up. BSalloccv sets the rational flag and the boundary count, the rest
// is set here.
BScurve* make_curve(int16_t order, int32_t n, bool rational, int16_t nb) {
    int32_t rc = 0;
    BScurve* cv = nullptr;
    BSalloccv(order, n, rational, nb, &cv, &rc);
    cv->order = order;
    cv->num_poles = n;
    cv->num_knots = order + n;
    cv->periodic = 0;
    cv->non_uniform = 1;
    cv->planar = 1;
    cv->phy_closed = 0;
    for (int i = 0; i < 3 * n; ++i) cv->poles[i] = i * 0.5;
    for (int i = 0; i < order + n; ++i) cv->knots[i] = i;
    if (rational)
        for (int i = 0; i < n; ++i) cv->weights[i] = 1.0 + i;
    for (int i = 0; i < 2 * nb; ++i) cv->boundaries[i] = i;
    return cv;
}

TEST(CurveCopy, CopiesGeometryAndDropsBoundaries) {
    int32_t rc = 0;
    BScurve* src = make_curve(3, 5, true, 2);
    // The target needs arrays of matching size beforehand, weights included, because the copy
    // fills them and does not allocate.
    BScurve* dst = make_curve(3, 5, true, 0);
    EXPECT_TRUE(BScv_copy(&rc, src, dst));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(dst->num_boundaries, 0);
    EXPECT_EQ(dst->boundaries, nullptr);
    EXPECT_EQ(0, std::memcmp(src->poles, dst->poles, 15 * sizeof(double)));
    EXPECT_EQ(0, std::memcmp(src->knots, dst->knots, 8 * sizeof(double)));
    EXPECT_EQ(0, std::memcmp(src->weights, dst->weights, 5 * sizeof(double)));
    EXPECT_EQ(dst->non_uniform, 1);
    // Copying a curve onto itself succeeds and changes nothing; even the boundaries stay.
    EXPECT_TRUE(BScv_copy(&rc, src, src));
    EXPECT_EQ(src->num_boundaries, 2);
    BSfreecv(&rc, src);
    BSfreecv(&rc, dst);
}

TEST(CurveCopy, FailuresLeaveFieldsCopiedSoFar) {
    BSdbginit();
    int32_t rc = 0;
    BScurve* src = make_curve(3, 5, true, 0);
    BScurve* dst = make_curve(3, 5, false, 0);
    EXPECT_FALSE(BScv_copy(&rc, src, dst));  // target has no weights
    EXPECT_EQ(rc, 3);
    // The flag and the knots were copied before the missing weights were noticed, so after a
    // failure the target is a mix of old and new.
    EXPECT_EQ(dst->rational, 1);
    EXPECT_EQ(dst->knots[7], 7.0);
    EXPECT_FALSE(BScv_copy(&rc, src, nullptr));
    EXPECT_EQ(rc, 3);
    // The pointer is kept so that it can be put back and the block freed with the curve.
    double* w = src->weights;
    src->weights = nullptr;
    BScurve* dst2 = make_curve(3, 5, true, 0);
    EXPECT_FALSE(BScv_copy(&rc, src, dst2));
    // Weights missing in the source give -2, while weights missing in the target gave 3.
    EXPECT_EQ(rc, -2);
    src->weights = w;
    ASSERT_EQ(BSerrcount, 3);
    EXPECT_STREQ(BSfile_name[2].name, "BScv_copy");
    // The failed copy left this curve marked rational without weights, so the flag is brought back
    // in line with its arrays before freeing.
    dst->rational = 0;
    BSfreecv(&rc, src);
    BSfreecv(&rc, dst);
    BSfreecv(&rc, dst2);
}

TEST(SurfaceCopy, CopiesScalarsArraysAndBoundaries) {
    int32_t rc = 0;
    BSsurface *src = nullptr, *dst = nullptr;
    BSallocsf(2, 3, 3, 4, TRUE, 0, &src, &rc);
    BSallocsf(2, 3, 3, 4, TRUE, 0, &dst, &rc);
    src->u_order = 2;
    src->v_order = 3;
    src->u_num_poles = 3;
    src->v_num_poles = 4;
    src->u_num_knots = 5;
    src->v_num_knots = 7;
    // Allocation sets both flags to 1, so zeros in the target prove that they were copied.
    src->pos_orient = 0;
    src->on_off = 0;
    for (int i = 0; i < 36; ++i) src->poles[i] = i;
    for (int i = 0; i < 12; ++i) src->weights[i] = 1 + i;
    for (int i = 0; i < 5; ++i) src->u_knots[i] = i;
    for (int i = 0; i < 7; ++i) src->v_knots[i] = 10 + i;
    src->num_boundaries = 1;
    src->boundaries = static_cast<BSboundary*>(BSdbgalloc(sizeof(BSboundary)));
    src->boundaries[0].num_points = 2;
    // A boundary point is a pair of doubles, so two points take four.
    src->boundaries[0].points = static_cast<double*>(BSdbgalloc(4 * sizeof(double)));
    for (int i = 0; i < 4; ++i) src->boundaries[0].points[i] = 0.25 * i;

    // Without a boundary array in the target the copy carries none.
    EXPECT_TRUE(BSsf_copy(&rc, src, dst));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(dst->num_boundaries, 0);
    EXPECT_EQ(dst->pos_orient, 0);
    EXPECT_EQ(dst->v_knots[6], 16.0);
    EXPECT_EQ(dst->weights[11], 12.0);

    // The target now gets a boundary array and a point array large enough for the source's two
    // points, since the copy writes into what is there.
    dst->boundaries = static_cast<BSboundary*>(BSdbgalloc(sizeof(BSboundary)));
    dst->boundaries[0].points = static_cast<double*>(BSdbgalloc(4 * sizeof(double)));
    EXPECT_TRUE(BSsf_copy(&rc, src, dst));
    // The target's count was 0 after the first copy, so the copy goes by the presence of the array
    // and not by the old count.
    EXPECT_EQ(dst->num_boundaries, 1);
    EXPECT_EQ(dst->boundaries[0].num_points, 2);
    EXPECT_EQ(dst->boundaries[0].points[3], 0.75);
    BSfreesf(&rc, src);
    BSfreesf(&rc, dst);
}

// BSblkmv against an overlap-safe reference for every relative alignment,
// both overlap directions and sizes on both sides of 24000 bytes.
TEST(BlockMove, EqualsAnOverlapSafeMove) {
    const int sizes[] = {0, 1, 7, 8, 9, 63, 23999, 24000, 24001, 30000};
    const int shifts[] = {-17, -9, -8, -3, -1, 0, 1, 3, 8, 9, 17, 4096};
    // The furthest byte touched is below 72 + 4096 + 100 + 30000 = 34268, well inside the buffers.
    std::vector<unsigned char> a(70000), b(70000);
    for (int size : sizes)
        for (int src_off : {64, 65, 67, 72})
            for (int shift : shifts) {
                // Both buffers are refilled for each case because the moves change them. As 131 is
                // odd, any 256 bytes in a row are all different, so a move that is off by a few
                // bytes is visible.
                for (size_t i = 0; i < a.size(); ++i) a[i] = b[i] = static_cast<unsigned char>(i * 131 + 7);
                // The extra 100 keeps the target inside the buffer for negative shifts: the lowest
                // start is 64 - 17 + 100 = 147.
                int dst_off = src_off + shift + 100;
                BSblkmv(size, a.data() + src_off + 100, a.data() + dst_off);
                if (size > 0) std::memmove(b.data() + dst_off, b.data() + src_off + 100, size);
                // Comparing the whole buffers also catches bytes written before or after the
                // target block.
                ASSERT_EQ(a, b) << "size " << size << " source offset " << src_off << " shift " << shift;
            }
}

} // namespace
