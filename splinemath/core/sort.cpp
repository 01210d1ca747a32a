// The callback sort of 16-byte records, the triple sort, the merge sort and
// quicksort of doubles and the stable tag sorts.
#include "core/detail.h"
#include "splinemath/bs_sort.h"

#include <cstring>

using namespace splinemath::detail;

namespace {

struct Record {
    unsigned char bytes[16];
};

inline Record* at(void* records, int32_t i) {
    return static_cast<Record*>(records) + i;
}

inline void swap_records(Record* a, Record* b) {
    Record t;
    std::memcpy(&t, a, sizeof t);
    std::memcpy(a, b, sizeof t);
    std::memcpy(b, &t, sizeof t);
}

// Sorts records[0..n) and returns false when the callback set rc. Only the
// lower part recurses; the upper part is taken by the loop, and `levels`
// counts the nesting levels a recursive upper call would have opened, so
// that a failure is still logged once for each of them.
bool sort_records(int32_t cutoff, BSsortcmp cmp, int32_t n, Record* r, int32_t* rc) {
    int32_t levels = 0;
    auto fail = [&]() {
        for (int32_t k = 0; k < levels; ++k)
            BSdbgrc(*rc, "BSsort");
        return false;
    };
    for (;; ++levels) {
        if (n < cutoff) {
            for (int32_t m = n - 1; m >= 1; --m) {
                for (int32_t i = 0; i < m; ++i) {
                    const int32_t c = cmp(&r[m], &r[i], rc);
                    if (*rc != 0) return fail();
                    if (c < 0) swap_records(&r[m], &r[i]);
                }
            }
            return true;
        }

        // Pivot: the larger of the first two distinct records.
        Record pivot;
        int32_t i = 1;
        int32_t c = 0;
        for (; i < n; ++i) {
            c = cmp(&r[i], &r[0], rc);
            if (*rc != 0) return fail();
            if (c != 0) break;
        }
        if (i >= n) return true;
        std::memcpy(&pivot, c > 0 ? &r[i] : &r[0], sizeof pivot);

        // The bounds on the scans only matter for a callback that is not a
        // consistent order; for one that is, both scans stop inside.
        int32_t l = 0, h = n - 1;
        do {
            swap_records(&r[l], &r[h]);
            for (;;) {
                if (l >= n) break;
                const int32_t d = cmp(&r[l], &pivot, rc);
                if (*rc != 0) return fail();
                if (d >= 0) break;
                ++l;
            }
            for (;;) {
                if (h < 0) break;
                const int32_t d = cmp(&r[h], &pivot, rc);
                if (*rc != 0) return fail();
                if (d < 0) break;
                --h;
            }
        } while (h >= l && l < n && h >= 0);
        if (l <= 0 || l >= n) return true;

        if (!sort_records(cutoff, cmp, l, r, rc)) {
            BSdbgrc(*rc, "BSsort");
            return fail();
        }
        r += l;
        n -= l;
    }
}

// Stable bubble passes over tags: a pair swaps only when the later key is
// strictly less (or unordered, for NaN), so equal keys keep input order.
template <class Key> void bubble_tags(int32_t n, const Key* keys, int32_t* tags) {
    for (int32_t i = 0; i < n; ++i)
        tags[i] = i;
    for (int32_t len = n - 1; len > 0; --len) {
        bool swapped = false;
        for (int32_t k = 0; k < len; ++k) {
            if (!(keys[tags[k + 1]] >= keys[tags[k]])) {
                const int32_t t = tags[k];
                tags[k] = tags[k + 1];
                tags[k + 1] = t;
                swapped = true;
            }
        }
        if (!swapped) break;
    }
}

// Merges left[0..nl) and right[0..nr) into out; ties take the right head.
void merge_runs(const double* left, int32_t nl, const double* right, int32_t nr, double* out) {
    int32_t i = 0, j = 0, k = 0;
    while (i < nl && j < nr)
        out[k++] = right[j] <= left[i] ? right[j++] : left[i++];
    while (i < nl)
        out[k++] = left[i++];
    while (j < nr)
        out[k++] = right[j++];
}

// Bottom-up merge sort of a block whose length is a power of two.
void merge_block(double* a, int32_t len, double* scratch) {
    for (int32_t w = 1; w < len; w *= 2) {
        for (int32_t s = 0; s < len; s += 2 * w)
            merge_runs(a + s, w, a + s + w, w, scratch + s);
        std::memcpy(a, scratch, sizeof(double) * static_cast<size_t>(len));
    }
}

inline bool ascending(const double* a, int32_t lo, int32_t hi) {
    for (int32_t i = lo; i < hi; ++i)
        if (!(a[i] <= a[i + 1])) return false;
    return true;
}

// Hole partition around a[lo]; returns the pivot's final place.
int32_t partition(double* a, int32_t lo, int32_t hi) {
    const double pivot = a[lo];
    int32_t i = lo, j = hi;
    while (i < j) {
        while (i < j && a[j] >= pivot)
            --j;
        if (i < j) a[i++] = a[j];
        while (i < j && a[i] <= pivot)
            ++i;
        if (i < j) a[j--] = a[i];
    }
    a[i] = pivot;
    return i;
}

// Recursing into the smaller part only bounds the depth by log2 of the
// length. A range already in ascending order is one the partition would
// leave untouched at every level, so it ends the work at once instead of
// costing quadratic time.
void quicksort(double* a, int32_t lo, int32_t hi) {
    while (lo < hi) {
        if (ascending(a, lo, hi)) return;
        const int32_t p = partition(a, lo, hi);
        if (p - lo < hi - p) {
            quicksort(a, lo, p - 1);
            lo = p + 1;
        } else {
            quicksort(a, p + 1, hi);
            hi = p - 1;
        }
    }
}

int compare_triples(const double* a, const double* b) {
    for (int c = 0; c < 3; ++c) {
        if (b[c] > a[c]) return -1;
        if (b[c] == a[c]) continue;
        return 1;
    }
    return 0;
}

int32_t compare_triple_records(const void* a, const void* b, int32_t* rc) {
    const double* pa;
    const double* pb;
    std::memcpy(&pa, a, sizeof pa);
    std::memcpy(&pb, b, sizeof pb);
    *rc = 0;
    return compare_triples(pa, pb);
}

} // namespace

extern "C" {

void BSsort(int32_t cutoff, BSsortcmp cmp, int32_t n, void* records, int32_t* rc) {
    *rc = 0;
    if (n <= 1) return;
    if (!sort_records(cutoff, cmp, n, static_cast<Record*>(records), rc)) BSdbgrc(*rc, "BSsort");
}

void BSsorttrpls(int32_t n, double** triples, int32_t* rc) {
    static_assert(sizeof(double*) <= sizeof(Record));
    RcLog log(rc, "BSsorttrpls");
    // BSdbgsalloc refuses sizes below 1, which gives 33 for n = 0 as well.
    void* scratch = n <= 0x7FFFFFFF / 16 ? BSdbgsalloc(n < 1 ? 0 : n * 16) : nullptr;
    if (!scratch) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        std::memset(at(scratch, i), 0, sizeof(Record));
        std::memcpy(at(scratch, i), &triples[i], sizeof(double*));
    }
    BSsort(20, compare_triple_records, n, scratch, rc);
    for (int32_t i = 0; i < n; ++i)
        std::memcpy(&triples[i], at(scratch, i), sizeof(double*));
    BSdbgsfree(scratch);
}

int32_t BStrplcomp(const double* a, const double* b, int32_t* rc) {
    *rc = 0;
    return compare_triples(a, b);
}

BSboolean BStagsort(int32_t* rc, const int32_t* n, const double* keys, int32_t* tags) {
    *rc = 0;
    RcLog log(rc, "BStagsort");
    if (*n < 1) {
        *rc = -2;
        return FALSE;
    }
    bubble_tags(*n, keys, tags);
    return TRUE;
}

void BStagsorti(const int32_t* n, const int32_t* keys, int32_t* tags, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BStagsorti");
    if (*n < 1) {
        *rc = -2;
        return;
    }
    bubble_tags(*n, keys, tags);
}

void BSmergesort(double* values, int32_t n, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSmergesort");
    if (n <= 1) return;
    // Nothing is moved before the scratch array is had, so a failure leaves
    // the values as they were.
    double* scratch = n <= 0x7FFFFFFF / 8 ? static_cast<double*>(BSdbgsalloc(n * 8)) : nullptr;
    if (!scratch) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    // Blocks of the powers of two that sum to n, largest first; at most 31.
    int32_t blocks[31];
    int32_t count = 0;
    for (int bit = 30; bit >= 0; --bit)
        if (n & (int32_t{1} << bit)) blocks[count++] = int32_t{1} << bit;
    int32_t start = 0;
    for (int32_t b = 0; b < count; ++b) {
        merge_block(values + start, blocks[b], scratch + start);
        start += blocks[b];
    }
    int32_t prefix = blocks[0];
    for (int32_t b = 1; b < count; ++b) {
        merge_runs(values, prefix, values + prefix, blocks[b], scratch);
        prefix += blocks[b];
        std::memcpy(values, scratch, sizeof(double) * static_cast<size_t>(prefix));
    }
    BSdbgsfree(scratch);
}

BSboolean BSquicksort(int32_t* rc, const int32_t* low, const int32_t* high, void* /*unused*/,
                      double* values) {
    *rc = 0;
    quicksort(values, *low, *high);
    return TRUE;
}

} // extern "C"
