// Quicksort through the caller's compare and swap, in byte offsets from base.
#include "groundwork_sort.h"

#include <cstddef>

namespace {

constexpr size_t insertion_limit = 25;
// Continuing with the smaller part halves the range each time a range is
// pushed, so 32 entries hold the pending ranges of any int count.
constexpr int stack_size = 32;

struct Range {
    size_t lo, hi;
};

} // namespace

extern "C" void Gqsort(void* base, int count, int width, int (*compare)(void*, void*),
                       void (*swap)(void*, void*)) {
    if (!base || count <= 1 || width <= 0 || !compare || !swap) return;
    char* b = static_cast<char*>(base);
    const size_t w = size_t(width);
    Range stack[stack_size];
    int top = 0;
    size_t lo = 0, hi = size_t(count - 1) * w;
    for (;;) {
        while (lo < hi) {
            if (hi - lo < insertion_limit * w) {
                for (size_t k = lo + w; k <= hi; k += w)
                    for (size_t e = k; e > lo && compare(b + e - w, b + e) > 0; e -= w)
                        swap(b + e - w, b + e);
                break;
            }
            char* pivot = b + hi;
            size_t i = lo - w, j = hi; // i wraps below lo once; the first step brings it back
            for (;;) {
                i += w;
                if (compare(b + i, pivot) < 0) continue;
                while (j > lo) {
                    j -= w;
                    if (compare(b + j, pivot) <= 0) break;
                }
                if (j < i || j == lo) break;
                swap(b + i, b + j);
            }
            swap(b + i, pivot);
            const size_t left_hi = i - w, right_lo = i + w; // left may be empty (i == lo)
            const bool left_empty = i == lo;
            const size_t left_len = left_empty ? 0 : i - lo, right_len = hi - i;
            if (right_len < left_len) {
                stack[top++] = {lo, left_hi};
                lo = right_lo;
            } else {
                stack[top++] = {right_lo, hi};
                hi = left_empty ? lo : left_hi;
            }
        }
        if (top == 0) return;
        --top;
        lo = stack[top].lo;
        hi = stack[top].hi;
    }
}
