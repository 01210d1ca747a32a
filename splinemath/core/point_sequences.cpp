// Averages, polygon lengths and equal spacing of point sequences.
#include "core/detail.h"
#include "core/vec.h"
#include "splinemath/bs_vector.h"

#include <cmath>

using namespace splinemath::detail;

namespace {

// Length of segment k to k + 1, the points unweighted first when weights are
// given.
inline double segment(const double* points, const double* weights, int32_t k) {
    double a[3], b[3];
    point_at(points, weights, k, a);
    // Reads point k + 1, so k may be at most n - 2; the loops below stop at k + 1 < n for this
    // reason.
    point_at(points, weights, k + 1, b);
    return dist3(a, b);
}

} // namespace

extern "C" {

BSboolean BSavgpts(int32_t* rc, int32_t n, const double* points, const double* weights, double* out) {
    *rc = 0;
    RcLog log(rc, "BSavgpts");
    if (n < 1) {
        *rc = -2;
        return FALSE;
    }
    double s[3] = {0.0, 0.0, 0.0};
    // The weights serve only to recover each point. Every point then counts equally in the
    // average.
    for (int32_t k = 0; k < n; ++k) {
        double p[3];
        point_at(points, weights, k, p);
        s[0] += p[0];
        s[1] += p[1];
        s[2] += p[2];
    }
    for (int c = 0; c < 3; ++c)
        out[c] = s[c] / n;
    return TRUE;
}

void BSavgdispts(int32_t n, const double* points, const double* weights, double* average, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSavgdispts");
    // One point has no segment, and the division by n - 1 would be by zero. Four points average
    // three segments.
    if (n < 2) {
        *rc = -2;
        return;
    }
    double s = 0.0;
    for (int32_t k = 0; k + 1 < n; ++k)
        s += segment(points, weights, k);
    *average = s / (n - 1);
}

BSboolean BScumdist(int32_t* rc, const int32_t* n, const double* points, const double* weights,
                    double* length) {
    *rc = 0;
    RcLog log(rc, "BScumdist");
    if (*n < 1) {
        *rc = -2;
        return FALSE;
    }
    // A single point is valid input and gives length 0.
    double s = 0.0;
    for (int32_t k = 0; k + 1 < *n; ++k)
        s += segment(points, weights, k);
    *length = s;
    return TRUE;
}

// Writes n - 1 entries, where entry k is the length from the first point to point k + 1. Segments
// of 3 and 4 give 3 and 7; there is no leading 0, and a single point writes nothing.
BSboolean BScumdistar(int32_t* rc, const int32_t* n, const double* points, const double* weights,
                      double* cumulative) {
    *rc = 0;
    RcLog log(rc, "BScumdistar");
    if (*n < 1) {
        *rc = -2;
        return FALSE;
    }
    double s = 0.0;
    for (int32_t k = 0; k + 1 < *n; ++k) {
        s += segment(points, weights, k);
        cumulative[k] = s;
    }
    return TRUE;
}

// Sums chord lengths, or their square roots in the centripetal form, into n - 1 entries. Mode 1
// asks for the centripetal form and mode 2 lets the routine choose, replacing mode by 1 or 0 to
// tell the caller which was used. Other values give plain chords.
void BScumdstopt(int32_t n, const double* points, const double* weights, int32_t stride, int32_t dimension,
                 int32_t* mode, double* cumulative, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScumdstopt");
    if (n < 1) {
        *rc = -2;
        return;
    }
    auto chord = [&](int32_t k) {
        // Points lie stride doubles apart, of which the first dimension ones are compared. The
        // product is formed in 64 bits so that long arrays do not overflow int32_t.
        const double* a = points + static_cast<int64_t>(stride) * k;
        const double* b = a + stride;
        const double wa = weights ? weights[k] : 1.0, wb = weights ? weights[k + 1] : 1.0;
        double s = 0.0;
        for (int32_t c = 0; c < dimension; ++c) {
            const double d = weights ? a[c] / wa - b[c] / wb : a[c] - b[c];
            s += d * d;
        }
        return std::sqrt(s);
    };

    if (*mode == 2) {
        // Chords shorter than 1 would grow under the square root, so the
        // centripetal form is chosen only when every chord is at least 1.
        double m = 2.0;
        for (int32_t k = 0; k + 1 < n; ++k) {
            // The raw chords are parked in the output until the form is known, then turned into
            // sums in place. Chords 4 and 9 give 2 and 5 with mode 1; chords 0.5 and 4 give 0.5
            // and 4.5 with mode 0.
            cumulative[k] = chord(k);
            if (cumulative[k] < m) m = cumulative[k];
        }
        const bool centripetal = !(m < 1.0);
        *mode = centripetal ? 1 : 0;
        double s = 0.0;
        for (int32_t k = 0; k + 1 < n; ++k) {
            s += centripetal ? std::sqrt(cumulative[k]) : cumulative[k];
            cumulative[k] = s;
        }
        return;
    }
    const bool centripetal = *mode == 1;
    double s = 0.0;
    for (int32_t k = 0; k + 1 < n; ++k) {
        const double c = chord(k);
        s += centripetal ? std::sqrt(c) : c;
        cumulative[k] = s;
    }
}

// The count is the number of intervals, so out needs room for count + 1 points. From 0 to 10 with
// a count of 4 the coordinates are 0, 2.5, 5, 7.5 and 10. Identical end points are refused with
// -2.
BSboolean BSeqspaces(int32_t* rc, const double* p0, const double* p1, const int32_t* n, double* out) {
    *rc = 0;
    RcLog log(rc, "BSeqspaces");
    const int32_t count = *n;
    // A count below 1 has no spacing, and out has no room we may assume.
    if ((p0[0] == p1[0] && p0[1] == p1[1] && p0[2] == p1[2]) || count < 1) {
        *rc = -2;
        return FALSE;
    }
    const double step[3] = {(p1[0] - p0[0]) / count, (p1[1] - p0[1]) / count, (p1[2] - p0[2]) / count};
    for (int c = 0; c < 3; ++c)
        out[c] = p0[c];
    // Each point is computed from p0 rather than from its neighbour, so rounding errors do not add
    // up along the row.
    for (int32_t i = 1; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            out[3 * static_cast<int64_t>(i) + c] = p0[c] + step[c] * i;
    // The last point is copied, so it matches p1 exactly instead of carrying the rounding of step.
    for (int c = 0; c < 3; ++c)
        out[3 * static_cast<int64_t>(count) + c] = p1[c];
    return TRUE;
}

} // extern "C"
