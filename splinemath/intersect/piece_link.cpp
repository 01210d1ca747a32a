// Linking pieces into chains by matching their end points.
#include "splinemath/bs_link.h"

#include "core/detail.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace {

using splinemath::detail::RcLog;
using splinemath::detail::WorkArray;

// Joins pieces end to end into ordered chains wherever two ends agree within the given tolerances.
// Piece i owns ends 2i and 2i+1, and this numbering indexes the flags, the points and the uv pairs
// alike. BSgen_link checks its input, seeds a chain with the lowest free piece, extends it forward
// and then backward through the match test, and writes the chain out before it seeds the next one.
struct Matcher {
    const BSlinkin& in;

    bool operator()(int32_t a, int32_t b) const {
        // Mode 0 compares points, mode 1 compares uv pairs, and mode 2 requires both to agree.
        if (in.mode != 1) {
            const double* p = in.points + 3 * a;
            const double* q = in.points + 3 * b;
            const double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
            if (dx * dx + dy * dy + dz * dz > in.pt_tol * in.pt_tol) return false;
        }
        if (in.mode != 0) {
            if (!close_uv(in.uv1, a, b, in.uv_tol)) return false;
            if (in.num_uv == 2 && !close_uv(in.uv2, a, b, in.uv2_tol)) return false;
        }
        return true;
    }

    static bool close_uv(const double* uv, int32_t a, int32_t b, double tol) {
        // Each coordinate is tested alone, so with tol 0.1 a difference of (0.08, 0.08) matches
        // although its length is about 0.113.
        return std::fabs(uv[2 * a] - uv[2 * b]) <= tol && std::fabs(uv[2 * a + 1] - uv[2 * b + 1]) <= tol;
    }
};

bool valid(const BSlinkin* in, const BSlinkout* out) {
    if (!in || !out) return false;
    if (in->mode < 0 || in->mode > 2 || in->num_uv < 1 || in->num_uv > 2 || in->num_pieces < 0) return false;
    // With no pieces the arrays may be null, since nothing reads them.
    if (in->num_pieces == 0) return true;
    if (!in->end_flags || !out->chain_sizes || !out->chain_pieces || !out->reversed) return false;
    if (in->mode != 1 && !in->points) return false;
    if (in->mode != 0 && (!in->uv1 || (in->num_uv == 2 && !in->uv2))) return false;
    return true;
}

} // namespace

extern "C" void BSgen_link(const BSlinkin* in, BSlinkout* out, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSgen_link");
    if (!valid(in, out)) {
        *rc = -2;
        return;
    }
    out->num_chains = 0;
    const int32_t n = in->num_pieces;
    if (n == 0) return;
    // used[i]: piece i is in a chain (the current one or an earlier one).
    WorkArray<int8_t, 50> used(static_cast<std::size_t>(n));
    // The seed sits in slot n and a chain holds at most n pieces, so growth stays within slots 1
    // to 2n-1.
    WorkArray<int32_t, 100> work(2 * static_cast<std::size_t>(n));
    if (!used.ok() || !work.ok()) {
        *rc = 33;
        return;
    }
    const int16_t* flags = in->end_flags;
    const Matcher match{*in};
    for (int32_t i = 0; i < n; ++i) {
        used[i] = 0;
        out->reversed[i] = 0;
    }
    int16_t* rev = out->reversed;
    int32_t written = 0;

    // Lowest free piece whose near or far end matches end `free_end`; the
    // near end is the start when extending forward, the end backward.
    auto find = [&](int32_t from, int32_t free_end, bool forward, bool* reverse) {
        for (int32_t i = from; i < n; ++i) {
            if (used[i]) continue;
            const int32_t near_end = forward ? 2 * i : 2 * i + 1;
            const int32_t far_end = forward ? 2 * i + 1 : 2 * i;
            const bool near_ok = flags[near_end] == 1 && match(near_end, free_end);
            const bool far_ok = flags[far_end] == 1 && match(far_end, free_end);
            // If both ends match, the far end wins and the piece is marked reversed.
            if (near_ok || far_ok) {
                *reverse = far_ok;
                return i;
            }
        }
        return int32_t{-1};
    };

    for (int32_t h = 0; h < n;) {
        // The chain occupies work[first..last], grown from the middle.
        int32_t first = n, last = n;
        work[n] = h;
        used[h] = 1;
        for (bool forward : {true, false}) {
            while (last - first + 1 < n) {
                const int32_t end_piece = work[forward ? last : first];
                // Forward the free end is the piece's end, backward its start;
                // a reversed piece swaps them.
                const bool at_end = forward != (rev[end_piece] != 0);
                // Example: piece 3, reversed and last in the chain, going forward has its start
                // free, which is end 6.
                const int32_t free_end = 2 * end_piece + (at_end ? 1 : 0);
                // A flag other than 1 stops growth on this side; the backward pass still runs
                // after a stopped forward pass.
                if (flags[free_end] != 1) break;
                bool reverse = false;
                // The search can begin at h because the pieces below it are already used.
                const int32_t c = find(h, free_end, forward, &reverse);
                if (c < 0) break;
                used[c] = 1;
                rev[c] = reverse ? 1 : 0;
                if (forward)
                    work[++last] = c;
                else
                    work[--first] = c;
            }
        }
        out->chain_sizes[out->num_chains++] = last - first + 1;
        for (int32_t k = first; k <= last; ++k)
            out->chain_pieces[written++] = work[k];
        // The seed itself is used, so h moves on by at least one and the loop ends.
        while (h < n && used[h])
            ++h;
    }
}
