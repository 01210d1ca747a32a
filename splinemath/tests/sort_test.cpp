// The callback sort, the triple sort, the sorts of doubles, the tag sorts,
// points along a line and the same-side test.
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <pthread.h>
#include <random>
#include <string>
#include <vector>

namespace {

using splinemath_test::trace_names;

// A 16-byte record: a key and the record's input position.
struct Rec {
    int64_t key;
    // Index at which records() placed the record. After a sort ids() therefore reads as the
    // permutation that was applied, and keys[id] gives the key the record must still carry.
    int64_t id;
};
static_assert(sizeof(Rec) == 16);

// Shared by the tests that pass by_key and not reset between them. A test that counts calls or
// sets fail_at has to put this back to 0 before it sorts.
int calls = 0;
int fail_at = 0; // the call that sets rc, 0 for none

int32_t by_key(const void* a, const void* b, int32_t* rc) {
    ++calls;
    // The counter is raised first, so the first call is number 1 and a fail_at of 0 matches none.
    // rc is written only here; otherwise it keeps what the sort put there.
    if (calls == fail_at) *rc = 77;
    const auto* x = static_cast<const Rec*>(a);
    const auto* y = static_cast<const Rec*>(b);
    // Compared rather than subtracted: the difference of two int64_t keys can overflow, and
    // narrowing it to int32_t can change its sign.
    return x->key < y->key ? -1 : (x->key > y->key ? 1 : 0);
}

std::vector<int64_t> ids(const std::vector<Rec>& v) {
    std::vector<int64_t> out;
    for (const auto& r : v)
        out.push_back(r.id);
    return out;
}

std::vector<Rec> records(const std::vector<int64_t>& keys) {
    std::vector<Rec> v;
    for (size_t i = 0; i < keys.size(); ++i)
        v.push_back({keys[i], static_cast<int64_t>(i)});
    return v;
}

TEST(CallbackSort, OrdersByTheComparisonBothBelowAndAboveTheCutoff) {
    std::mt19937 gen(1);
    std::uniform_int_distribution<int64_t> d(-20, 20);
    // The cutoff passed below is 20, so the sizes lie under it, on it and just over it. Keys come
    // from 41 values, so the runs of 100 and 2000 are certain to hold ties.
    for (int32_t n : {2, 7, 19, 20, 21, 100, 2000}) {
        std::vector<int64_t> keys(n);
        for (auto& k : keys)
            k = d(gen);
        auto v = records(keys);
        fail_at = 0;
        // A start value other than 0 shows that the sort itself clears rc, since by_key does not
        // write it on success.
        int32_t rc = 7;
        BSsort(20, by_key, n, v.data(), &rc);
        EXPECT_EQ(rc, 0);
        std::vector<int64_t> sorted_keys;
        for (const auto& r : v)
            sorted_keys.push_back(r.key);
        auto want = keys;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(sorted_keys, want) << "n = " << n;
        auto perm = ids(v); // every record once: only whole records move
        std::sort(perm.begin(), perm.end());
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(perm[i], i);
        // The key must still match the id it started with; an exchange that moved only one half of
        // a record would fail here even with the keys in order.
        for (const auto& r : v)
            EXPECT_EQ(r.key, keys[r.id]);
    }
}

TEST(CallbackSort, TieOrderFollowsTheExchangeAndPartitionSteps) {
    // Exchange sort (n below the cutoff): (1,a) (1,b) (0,c) becomes c b a.
    auto small = records({1, 1, 0});
    fail_at = 0;
    int32_t rc;
    BSsort(20, by_key, 3, small.data(), &rc);
    // One exchange of the first and last record is enough, and it reverses the tied records 0 and
    // 1. The sort is not stable, and this pins the order it does give.
    EXPECT_EQ(ids(small), (std::vector<int64_t>{2, 1, 0}));
    // Quicksort with cutoff 2: pivot key 1; partition gives (0) | (1,1,1)
    // with the equal part left as it stands.
    auto big = records({1, 1, 0, 1});
    BSsort(2, by_key, 4, big.data(), &rc);
    // Record 2 holds the only key 0 and comes first. The ties follow as 1, 3, 0, neither input
    // order nor its reverse, so another pivot choice or exchange order can fail this while still
    // sorting correctly.
    EXPECT_EQ(ids(big), (std::vector<int64_t>{2, 1, 3, 0}));
}

TEST(CallbackSort, EqualRecordsStayAndCostNMinusOneCalls) {
    auto v = records(std::vector<int64_t>(50, 3));
    calls = 0;
    fail_at = 0;
    int32_t rc = 7;
    BSsort(10, by_key, 50, v.data(), &rc);
    EXPECT_EQ(rc, 0);
    // One pass over 50 records compares the pivot with the 49 others and finds them all equal.
    // Sorting the equal part again would push the count past 49.
    EXPECT_EQ(calls, 49);
    for (int64_t i = 0; i < 50; ++i)
        EXPECT_EQ(v[i].id, i);
}

TEST(CallbackSort, ACallbackCodeStopsTheSortAtOnce) {
    // With 40 records, cutoff 100 selects the exchange sort and cutoff 4 the partitioning one, so
    // the stop is tested in both.
    for (int32_t cutoff : {100, 4}) {
        std::vector<int64_t> keys(40);
        // 17 and 40 share no factor, so the keys are 0 to 39 once each in mixed order: 0, 17, 34,
        // 11 and so on.
        for (int i = 0; i < 40; ++i)
            keys[i] = (i * 17) % 40;
        auto v = records(keys);
        BSdbginit();
        calls = 0;
        // Ordering 40 distinct keys takes at least 39 comparisons, so call 30 is reached whichever
        // method runs.
        fail_at = 30;
        int32_t rc = 0;
        BSsort(cutoff, by_key, 40, v.data(), &rc);
        EXPECT_EQ(rc, 77);
        // Still 30 after the return: no comparison follows the one that set the code.
        EXPECT_EQ(calls, 30);
        auto t = trace_names();
        ASSERT_FALSE(t.empty());
        // Nested calls may each add their name as the error passes up, so with the small cutoff
        // only the names are checked, not how many there are.
        for (const auto& name : t)
            EXPECT_EQ(name, "BSsort");
        if (cutoff == 100) {
            EXPECT_EQ(t.size(), 1u); // no nesting in an exchange sort
        }
        // The order is unfinished at this point, but a stop must not leave a record half
        // exchanged.
        for (const auto& r : v)
            EXPECT_EQ(r.key, keys[r.id]);
    }
    // The variable outlives the test. Left at 30, it would make a later test that resets calls
    // receive code 77 at its 30th comparison.
    fail_at = 0;
}

// Claims a < b and b < a alike, so no order satisfies it. A scan that relies on the comparison to
// stop it would run past the end of the records.
int32_t always_less(const void*, const void*, int32_t*) {
    return -1;
}
int32_t always_greater(const void*, const void*, int32_t*) {
    return 1;
}

TEST(CallbackSort, AnInconsistentComparisonStaysInsideTheRecords) {
    // Heap vectors of exactly n records: the sanitizer sees any stray access.
    for (auto cmp : {always_less, always_greater}) {
        // Both cutoffs are below the 12 records, so both runs start by partitioning; 5 also lets
        // short parts go to the exchange sort.
        for (int32_t cutoff : {0, 5}) {
            auto v = records({5, 3, 8, 1, 9, 2, 7, 4, 6, 0, 3, 3});
            int32_t rc = 7;
            BSsort(cutoff, cmp, static_cast<int32_t>(v.size()), v.data(), &rc);
            EXPECT_EQ(rc, 0);
            auto perm = ids(v);
            std::sort(perm.begin(), perm.end());
            // records() of 12 equal keys has ids 0 to 11, the expected set. Only the set is
            // checked, because no sorted order exists for such a comparison.
            EXPECT_EQ(perm, ids(records(std::vector<int64_t>(12, 0))));
        }
    }
}

TEST(Triples, CompareExactlyByXThenYThenZ) {
    const double nan = std::nan("");
    struct Case {
        double a[3], b[3];
        int32_t r;
    };
    // The 1e-300 row shows that no tolerance is applied, and the larger y and z do not outweigh x.
    // A NaN that is reached gives 1 in either argument position, even for a triple against itself,
    // so the result is not antisymmetric there.
    const Case cases[] = {
        {{1, 2, 3}, {1, 2, 4}, -1},     {{1, 5, 0}, {1, 2, 9}, 1},
        {{1, 2, 3}, {1, 2, 3}, 0},      {{0, 9, 9}, {1e-300, 0, 0}, -1},
        {{-0.0, 1, 1}, {0.0, 1, 1}, 0}, {{nan, 0, 0}, {1, 0, 0}, 1},
        {{1, 0, 0}, {nan, 0, 0}, 1},    {{1, 2, nan}, {1, 2, nan}, 1},
        {{1, 0, nan}, {2, 0, 0}, -1}, // decided before the NaN
    };
    for (const auto& c : cases) {
        int32_t rc = 7;
        EXPECT_EQ(BStrplcomp(c.a, c.b, &rc), c.r) << c.a[0] << " " << c.b[0];
        EXPECT_EQ(rc, 0);
    }
}

TEST(Triples, SortPointersLexicographicallyWithoutMovingTheTriples) {
    std::mt19937 gen(4);
    std::uniform_int_distribution<int> d(0, 3); // many ties in every coordinate
    for (int32_t n : {2, 19, 20, 300}) {
        std::vector<double> store(3 * n);
        for (auto& x : store)
            x = d(gen);
        const auto copy = store;
        std::vector<double*> ptrs(n);
        for (int32_t i = 0; i < n; ++i)
            ptrs[i] = &store[3 * i];
        int32_t rc = 7;
        BSsorttrpls(n, ptrs.data(), &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(store, copy);
        for (int32_t i = 0; i + 1 < n; ++i)
            EXPECT_LE(BStrplcomp(ptrs[i], ptrs[i + 1], &rc), 0) << "n " << n << " at " << i;
        // Sorted by address, the pointers must be the starts of the n triples again, which shows
        // that none was lost or repeated.
        auto sorted = ptrs;
        std::sort(sorted.begin(), sorted.end());
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(sorted[i], &store[3 * i]);
    }
    double same[2][3] = {{1, 2, 3}, {1, 2, 3}};
    double* two[2] = {same[0], same[1]};
    int32_t rc = 7;
    BSsorttrpls(2, two, &rc);
    EXPECT_EQ(two[0], same[0]);
    EXPECT_EQ(two[1], same[1]);

    BSdbginit();
    BSsorttrpls(0, two, &rc);
    EXPECT_EQ(rc, 33);
    EXPECT_EQ(trace_names(), std::vector<std::string>{"BSsorttrpls"});
    // A library global, so its value would otherwise carry over into later tests.
    BSalloczero = 0; // the refused empty request
}

TEST(TagSorts, EqualKeysKeepTheirInputOrder) {
    const double keys[4] = {2, 1, 2, 1};
    int32_t tags[4], rc = 7, n = 4;
    EXPECT_TRUE(BStagsort(&rc, &n, keys, tags));
    EXPECT_EQ(rc, 0);
    // tags[i] is the input index of the i-th smallest key. The 1s sit at 1 and 3, the 2s at 0 and
    // 2, giving 1, 3, 0, 2.
    EXPECT_EQ(std::vector<int32_t>(tags, tags + 4), (std::vector<int32_t>{1, 3, 0, 2}));
    n = 1;
    tags[0] = 9;
    EXPECT_TRUE(BStagsort(&rc, &n, keys, tags));
    EXPECT_EQ(tags[0], 0);
    const int32_t ikeys[4] = {-2, 5, -2, -7};
    n = 4;
    BStagsorti(&n, ikeys, tags, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(std::vector<int32_t>(tags, tags + 4), (std::vector<int32_t>{3, 0, 2, 1}));

    BSdbginit();
    n = 0;
    // A marker: the refused call with n = 0 must leave the tags unwritten.
    tags[0] = 9;
    EXPECT_FALSE(BStagsort(&rc, &n, keys, tags));
    EXPECT_EQ(rc, -2);
    BStagsorti(&n, ikeys, tags, &rc);
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(tags[0], 9);
    EXPECT_EQ(trace_names(), (std::vector<std::string>{"BStagsort", "BStagsorti"}));
}

TEST(TagSorts, GiveTheStableSortPermutation) {
    std::mt19937 gen(9);
    for (int32_t n : {2, 3, 17, 250, 1000}) {
        std::uniform_int_distribution<int32_t> d(-4, 4); // many ties
        std::vector<int32_t> ikeys(n);
        std::vector<double> keys(n);
        for (int32_t i = 0; i < n; ++i) {
            ikeys[i] = d(gen);
            // A multiple of 0.25 is exact in a double and keeps order and ties, so one expected
            // permutation serves both sorts.
            keys[i] = ikeys[i] * 0.25;
        }
        std::vector<int32_t> want(n);
        std::iota(want.begin(), want.end(), 0);
        std::stable_sort(want.begin(), want.end(), [&](int32_t a, int32_t b) { return keys[a] < keys[b]; });
        std::vector<int32_t> tags(n, -1), itags(n, -1);
        int32_t rc = 7;
        EXPECT_TRUE(BStagsort(&rc, &n, keys.data(), tags.data()));
        EXPECT_EQ(tags, want) << "n " << n;
        BStagsorti(&n, ikeys.data(), itags.data(), &rc);
        EXPECT_EQ(itags, want) << "n " << n;
    }
}

TEST(MergeSort, SortsAscendingForAnyCount) {
    std::mt19937 gen(2);
    std::uniform_real_distribution<double> d(-5, 5);
    // Lengths that are powers of two, one off them and well between them, so the merge passes also
    // meet short or unpaired runs at the end.
    for (int32_t n : {2, 3, 8, 13, 31, 64, 100, 1023, 1025}) {
        std::vector<double> v(n);
        for (auto& x : v)
            x = std::round(d(gen) * 4) / 4; // with repeats
        auto want = v;
        std::sort(want.begin(), want.end());
        int32_t rc = 7;
        BSmergesort(v.data(), n, &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(v, want) << "n " << n;
    }
    double one = 4, none = 5;
    int32_t rc = 7;
    BSmergesort(&one, 1, &rc);
    EXPECT_EQ(one, 4.0);
    EXPECT_EQ(rc, 0);
    // An empty array is accepted with rc 0 here, whereas the tag sorts refuse it with -2.
    BSmergesort(&none, 0, &rc);
    EXPECT_EQ(none, 5.0);
    EXPECT_EQ(rc, 0);
    // Ties take the head of the right run, which signed zeros make visible.
    for (int first_negative = 0; first_negative < 2; ++first_negative) {
        double z[2] = {first_negative ? -0.0 : 0.0, first_negative ? 0.0 : -0.0};
        BSmergesort(z, 2, &rc);
        // The zeros compare equal, so only the sign bit tells them apart. Input 0.0, -0.0 must
        // come out as -0.0, 0.0, and the other way round: a tied pair changes places.
        EXPECT_EQ(std::signbit(z[0]), !first_negative);
        EXPECT_EQ(std::signbit(z[1]), static_cast<bool>(first_negative));
    }
}

TEST(QuickSort, SortsTheGivenRangeOnly) {
    std::mt19937 gen(6);
    std::uniform_int_distribution<int> d(0, 9);
    std::vector<double> v(500);
    for (auto& x : v)
        x = d(gen);
    const auto before = v;
    int32_t rc = 7, low = 100, high = 399;
    EXPECT_TRUE(BSquicksort(&rc, &low, &high, nullptr, v.data()));
    EXPECT_EQ(rc, 0);
    auto want = before;
    // low and high are both inclusive, so 100 to 399 covers 300 values and the end iterator is
    // 400. Comparing whole vectors then shows the values outside the range untouched.
    std::sort(want.begin() + 100, want.begin() + 400);
    EXPECT_EQ(v, want);
    low = high = 7;
    const auto sorted = v;
    EXPECT_TRUE(BSquicksort(&rc, &low, &high, nullptr, v.data()));
    high = 3; // high below low: nothing to do
    EXPECT_TRUE(BSquicksort(&rc, &low, &high, nullptr, v.data()));
    EXPECT_EQ(v, sorted);
}

TEST(QuickSort, AMillionSortedValuesStayInPlace) {
    std::vector<double> v(1000000);
    // Integer division gives 0, 0, 0, 1, 1, 1 and so on: sorted input with ties. A pivot taken
    // from one end would need a number of steps quadratic in the million values.
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<double>(i / 3);
    const auto want = v;
    int32_t rc = 7, low = 0, high = static_cast<int32_t>(v.size()) - 1;
    EXPECT_TRUE(BSquicksort(&rc, &low, &high, nullptr, v.data()));
    EXPECT_EQ(v, want);
}

// Runs f on a thread with a 256 KiB stack.
template <class F> void on_small_stack(F f) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t t;
    // The lambda captures nothing, so it converts to the plain function pointer pthread_create
    // takes. f goes in by address, which holds because the join below waits before f leaves scope.
    auto run = [](void* arg) -> void* {
        (*static_cast<F*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&t, &attr, run, &f), 0);
    pthread_join(t, nullptr);
    pthread_attr_destroy(&attr);
}

TEST(QuickSort, UnbalancedPartitionsNeedLittleStack) {
    // 1, 2, ..., n-1, 0: every partition splits off one value and leaves the
    // same shape, so a sort that recursed into both parts would nest n/2
    // deep; on a 256 KiB stack that overflows long before n/2 = 6000 levels
    // at sanitizer frame sizes.
    const int n = 12000;
    std::vector<double> v;
    for (int i = 1; i < n; ++i)
        v.push_back(i);
    v.push_back(0);
    // A failed ASSERT in on_small_stack returns only from that helper. This flag tells the test
    // whether the sort really ran.
    bool done = false;
    on_small_stack([&] {
        int32_t rc = 0, low = 0, high = n - 1;
        BSquicksort(&rc, &low, &high, nullptr, v.data());
        done = true;
    });
    ASSERT_TRUE(done);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(v[i], i);
}

TEST(CallbackSort, SortedRecordsNeedLittleStack) {
    // Sorted input splits off one record per partition on the upper side;
    // taking that side in a loop keeps the nesting flat.
    std::vector<int64_t> keys(6000);
    std::iota(keys.begin(), keys.end(), 0);
    auto v = records(keys);
    fail_at = 0;
    int32_t rc = 7;
    // v and rc are captured by reference and read only after the join. If the thread did not
    // start, rc would still be 7 and the check below would fail.
    on_small_stack([&] { BSsort(20, by_key, static_cast<int32_t>(v.size()), v.data(), &rc); });
    EXPECT_EQ(rc, 0);
    for (size_t i = 0; i < v.size(); ++i)
        ASSERT_EQ(v[i].key, static_cast<int64_t>(i));
}

TEST(PointsAlongALine, OrderByTheDominantCoordinateOfTheDirection) {
    // y dominates: ascending y whatever the sign; equal y keep input order.
    const double pts[15] = {0, 3, 0, 9, 1, 0, -4, 3, 1, 2, -2, 0, 5, 1, 7};
    const double dir[3] = {0.5, -1, 0.5};
    int32_t tags[5], rc = 7;
    BSsrtptslnv(5, pts, FALSE, nullptr, dir, tags, &rc);
    EXPECT_EQ(rc, 0);
    // The y values are 3, 1, 3, -2, 1, so point 3 leads, then 1 and 4, then 0 and 2. The negative
    // y of dir does not reverse the order.
    EXPECT_EQ(std::vector<int32_t>(tags, tags + 5), (std::vector<int32_t>{3, 1, 4, 0, 2}));
    // Weighted: y / w = 3, 0.5, 1.5, -2, 0.25.
    const double wts[5] = {1, 2, 2, 1, 4};
    BSsrtptslnv(5, pts, TRUE, wts, dir, tags, &rc);
    EXPECT_EQ(std::vector<int32_t>(tags, tags + 5), (std::vector<int32_t>{3, 4, 1, 2, 0}));
    const double tie[3] = {1, -1, 1}; // equal magnitudes: x
    BSsrtptslnv(5, pts, FALSE, nullptr, tie, tags, &rc);
    // Ordered by x, which is 0, 9, -4, 2, 5: points 2, 0, 3, 4, 1.
    EXPECT_EQ(std::vector<int32_t>(tags, tags + 5), (std::vector<int32_t>{2, 0, 3, 4, 1}));
}

TEST(PointsAlongALine, ManyPointsUseScratchKeys) {
    const int32_t n = 1200;
    std::vector<double> pts(3 * n);
    for (int32_t i = 0; i < n; ++i)
        pts[3 * i + 2] = (i * 7919) % n; // a permutation of 0..n-1 in z
    std::vector<int32_t> tags(n);
    const double dir[3] = {0, 0, -2};
    int32_t rc = 7;
    BSsrtptslnv(n, pts.data(), FALSE, nullptr, dir, tags.data(), &rc);
    EXPECT_EQ(rc, 0);
    // The z values are 0 to n-1 once each, so the point at rank i must have z equal to i,
    // ascending although dir points down z.
    for (int32_t i = 0; i < n; ++i)
        ASSERT_EQ(pts[3 * tags[i] + 2], i);
}

TEST(PointsAlongALine, DirectionFromTheFirstDistinctPoint) {
    int32_t tags[4], rc = 7;
    // Point 2 is the first beyond dist_tol of point 0: direction along x.
    const double line[12] = {5, 0, 0, 5 + 1e-7, 3e-7, 0, 2, 0.1, 0, 9, -0.2, 0};
    BSsortptsln(4, FALSE, line, nullptr, tags, &rc);
    EXPECT_EQ(rc, 0);
    // Point 1 lies about 3e-7 from point 0, mostly along y. Taking the direction from it would
    // order by y and give 3, 0, 1, 2; point 2 makes x dominant, with 2, 5, 5 + 1e-7, 9.
    EXPECT_EQ(std::vector<int32_t>(tags, tags + 4), (std::vector<int32_t>{2, 0, 1, 3}));
    // All within dist_tol of point 0: point 1 gives the direction (along y).
    const double close[12] = {0, 0, 0, 0, 4e-7, 0, 3e-7, 2e-7, 0, 1e-7, 1e-7, 0};
    BSsortptsln(4, FALSE, close, nullptr, tags, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(std::vector<int32_t>(tags, tags + 4), (std::vector<int32_t>{0, 3, 2, 1}));
    // Weighted: the poles (2,0,0)*2, (1,0,0)*1, (3,0,0)*0.5 lie along x.
    const double wline[9] = {4, 0, 0, 1, 0, 0, 1.5, 0, 0}, w[3] = {2, 1, 0.5};
    BSsortptsln(3, TRUE, wline, w, tags, &rc);
    // Dividing by the weights gives x = 2, 1, 3, hence 1, 0, 2. The undivided 4, 1, 1.5 would give
    // 1, 2, 0.
    EXPECT_EQ(std::vector<int32_t>(tags, tags + 3), (std::vector<int32_t>{1, 0, 2}));

    BSdbginit();
    const double same[9] = {1, 2, 3, 1, 2, 3, 1, 2, 3};
    BSsortptsln(3, FALSE, same, nullptr, tags, &rc);
    // Coincident points leave no direction to normalise, so the failure starts in BSnorvec. That
    // is why its name precedes BSsortptsln in the trace below, while the two calls with a single
    // point add only their own names.
    EXPECT_EQ(rc, -6);
    BSsortptsln(1, FALSE, same, nullptr, tags, &rc);
    EXPECT_EQ(rc, -2);
    BSsrtptslnv(1, same, FALSE, nullptr, same, tags, &rc);
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(trace_names(),
              (std::vector<std::string>{"BSnorvec", "BSsortptsln", "BSsortptsln", "BSsrtptslnv"}));
}

TEST(SameSide, StrictlyOnTheSideOfTheFirstPoint) {
    const double p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0};
    const double a[3] = {0, 1, 0}, b[3] = {5, 2, 1}, c[3] = {-3, 0.5, -0.2}, on[3] = {7, 0, 0},
                 other[3] = {2, -1, 0};
    struct Case {
        std::vector<const double*> pts;
        BSboolean same;
    };
    // The line is the x axis, so only y and z decide and x may lie outside p0 to p1, as for c.
    // Against a = (1, 0) in y and z, b = (2, 1) and c = (0.5, -0.2) point the same way, and other
    // = (-1, 0) the opposite way. A point on the line has no side, so it gives FALSE even as the
    // first point.
    const Case cases[] = {
        {{a, b, c}, TRUE},      {{a}, TRUE},      {{a, b, on}, FALSE}, {{a, other, b}, FALSE},
        {{other, other}, TRUE}, {{on, a}, FALSE},
    };
    for (const auto& k : cases) {
        const int32_t n = static_cast<int32_t>(k.pts.size());
        int32_t rc = 7;
        EXPECT_EQ(BSssln(&rc, p0, p1, &n, k.pts.data()), k.same) << "n " << n;
        EXPECT_EQ(rc, 0);
    }
    BSdbginit();
    const int32_t none = 0;
    int32_t rc = 0;
    EXPECT_FALSE(BSssln(&rc, p0, p1, &none, nullptr));
    // FALSE alone is ambiguous: with rc 0, as in the cases above, it is an answer, and with -2 it
    // means the empty list was refused.
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(trace_names(), std::vector<std::string>{"BSssln"});
}

} // namespace
