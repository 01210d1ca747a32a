// Gqsort against std::sort, and the callbacks it makes.
#include "groundwork_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace {

// One callback made by Gqsort: a compare or a swap, with the two element addresses in argument
// order. Addresses rather than values let a test work out positions by subtracting v.data(), which
// holds because the vector is not resized during a sort.
struct Call {
    bool compare;
    int* a;
    int* b;
};
std::vector<Call> calls;
// Off while the large inputs are sorted, so that calls does not grow with them. The list outlives
// a test, so a test that reads it clears it first.
bool recording = true;

int compare_ints(void* a, void* b) {
    if (recording) calls.push_back({true, static_cast<int*>(a), static_cast<int*>(b)});
    const int x = *static_cast<int*>(a), y = *static_cast<int*>(b);
    // Gives -1, 0 or 1 without a subtraction, which could overflow for ints far apart.
    return x < y ? -1 : x > y;
}
void swap_ints(void* a, void* b) {
    if (recording) calls.push_back({false, static_cast<int*>(a), static_cast<int*>(b)});
    std::swap(*static_cast<int*>(a), *static_cast<int*>(b));
}

// original keeps the index from before the sort, which shows afterwards whether a record was lost
// or doubled.
struct Record {
    double key;
    int original;
    char pad[20];
};
int compare_records(void* a, void* b) {
    const double x = static_cast<Record*>(a)->key, y = static_cast<Record*>(b)->key;
    return x < y ? -1 : x > y;
}
void swap_records(void* a, void* b) {
    std::swap(*static_cast<Record*>(a), *static_cast<Record*>(b));
}

} // namespace

TEST(Gqsort, AgreesWithStdSortOnRandomSortedReversedAndEqualData) {
    std::mt19937 rng(7);
    // The last element is the pivot: sorted input takes quadratic time, so
    // the sizes stay moderate.
    recording = false;
    // 25 and 26 lie on either side of the size at which insertion alone gives way to partitioning.
    for (int n : {2, 3, 25, 26, 27, 100, 2000}) {
        std::vector<int> random(n), few(n);
        for (auto& v : random)
            v = int(rng() % 100000) - 50000;
        for (auto& v : few)
            v = int(rng() % 3);
        std::vector<int> sorted = random;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> reversed(sorted.rbegin(), sorted.rend());
        // auto makes a copy: the elements of the list are const, and Gqsort sorts in place.
        for (auto input : {random, few, sorted, reversed, std::vector<int>(n, 5)}) {
            std::vector<int> expect = input;
            std::sort(expect.begin(), expect.end());
            Gqsort(input.data(), n, sizeof(int), compare_ints, swap_ints);
            ASSERT_EQ(input, expect) << "n = " << n;
        }
    }
    recording = true;
}

TEST(Gqsort, MovesWideRecordsWhole) {
    std::mt19937 rng(3);
    std::vector<Record> r(500);
    // 500 records share 50 possible keys, so ties are certain; the checks ask nothing about the
    // order within a tie.
    for (int i = 0; i < 500; ++i)
        r[i] = {double(rng() % 50), i, {}};
    Gqsort(r.data(), 500, sizeof(Record), compare_records, swap_records);
    std::vector<int> seen;
    for (int i = 0; i < 500; ++i) {
        if (i) {
            EXPECT_LE(r[i - 1].key, r[i].key);
        }
        seen.push_back(r[i].original);
    }
    std::sort(seen.begin(), seen.end());
    for (int i = 0; i < 500; ++i)
        EXPECT_EQ(seen[i], i);
}

TEST(Gqsort, CallsNothingForNoneOrOneElement) {
    int v[1] = {4};
    calls.clear();
    Gqsort(v, 0, sizeof(int), compare_ints, swap_ints);
    Gqsort(v, 1, sizeof(int), compare_ints, swap_ints);
    Gqsort(v, -3, sizeof(int), compare_ints, swap_ints);
    EXPECT_TRUE(calls.empty());
}

TEST(Gqsort, SortsTwentyFiveByInsertionOnly) {
    // Insertion compares only neighbours, the left one first.
    std::vector<int> v(25);
    // 7 and 25 share no factor, so the values are 0 to 24 once each: 0, 7, 14, 21, 3 and so on.
    for (int i = 0; i < 25; ++i)
        v[i] = (i * 7) % 25;
    calls.clear();
    Gqsort(v.data(), 25, sizeof(int), compare_ints, swap_ints);
    ASSERT_FALSE(calls.empty());
    for (const auto& c : calls)
        EXPECT_EQ(c.b - c.a, 1);
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
}

TEST(Gqsort, PartitionsTwentySixOnceAroundTheLastElement) {
    std::vector<int> v(26);
    // v[25] becomes 275 % 26 = 15, so the pivot belongs at index 15.
    for (int i = 0; i < 26; ++i)
        v[i] = (i * 11) % 26;
    const int pivot_value = v[25];
    int* pivot = &v[25];
    calls.clear();
    Gqsort(v.data(), 26, sizeof(int), compare_ints, swap_ints);
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
    // Every compare up to the swap that places the pivot is against it.
    size_t k = 0;
    for (; k < calls.size(); ++k) {
        // A swap whose second argument is the last slot places the pivot; its first argument is
        // the final place.
        if (!calls[k].compare && calls[k].b == pivot) break;
        if (calls[k].compare) {
            EXPECT_EQ(calls[k].b, pivot);
        }
    }
    ASSERT_LT(k, calls.size());
    const int placed = int(calls[k].a - v.data());
    EXPECT_EQ(v[placed], pivot_value);
    // Afterwards only insertion: neighbours, never the pivot's final place
    // crossed.
    for (++k; k < calls.size(); ++k) {
        EXPECT_EQ(calls[k].b - calls[k].a, 1);
        EXPECT_FALSE(calls[k].a < v.data() + placed && calls[k].b > v.data() + placed);
        EXPECT_NE(calls[k].a, v.data() + placed);
        EXPECT_NE(calls[k].b, v.data() + placed);
    }
}
