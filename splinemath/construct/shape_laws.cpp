// Laws of shape modification and the moving of point sequences and of the
// poles next to a curve's ends.
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_planeint.h"
#include "splinemath/bs_shape.h"
#include "splinemath/bs_vector.h"

#include "core/detail.h"
#include "core/vec.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

using splinemath::detail::RcLog;
using splinemath::detail::WorkArray;

namespace {

// Capacity of the plane cuts of a law of up to 100 poles: spans x order + 2
// for order 16.
constexpr std::size_t kLocalCuts = 85 * 16 + 2;

// Chord-length parameters of n points: 0 first, 1 last; fractions k/(n - 1)
// when the polygon is no longer than dist_tol (all points coincide).
void chord_parameters(int32_t n, const double* pts, double* s) {
    // Needs n >= 2. The array first holds running lengths, which the second loop divides by the
    // total L: steps of 3 and 1 give 0, 3, 4 and then 0, 0.75, 1.
    s[0] = 0.0;
    for (int32_t i = 1; i < n; ++i)
        s[i] = s[i - 1] + splinemath::detail::dist3(pts + 3 * (i - 1), pts + 3 * i);
    const double L = s[n - 1];
    for (int32_t i = 1; i < n - 1; ++i)
        s[i] = L > BSparameters[BSTOLDIST] ? s[i] / L : static_cast<double>(i) / (n - 1);
    // The loop above stops before the last point, whose slot holds the length L until this line.
    s[n - 1] = 1.0;
}

// Whether the arrays of n points at a and b share memory.
bool overlap(const double* a, const double* b, int32_t n) {
    // std::less orders pointers into different arrays, for which the built-in < gives no specified
    // result. The ranges are half open, so arrays that merely touch do not count as overlapping.
    const std::less<const double*> lt;
    return lt(a, b + 3 * n) && lt(b, a + 3 * n);
}

// The cubic blend law of the moved end: a Bezier graph y(x) on [0, 1].
struct BlendLaw {
    double poles[12] = {};
    double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    // Points into the object's own poles and knots, so a copied BlendLaw would still refer to the
    // arrays of the one it was copied from.
    BScurve cv{};
    BlendLaw(bool first_moves, bool smooth_fixed) {
        // Pairs x, y of the four poles. The moved end has a level tangent, and so does the fixed
        // end when smooth_fixed is set, which gives y = 3x^2 - 2x^3. Otherwise the graph leaves
        // the fixed end vertically: at curve parameter 0.5 the last row gives x = 0.375 and y =
        // 0.625. In both rows x never runs backwards, so a cut at constant x meets the graph once.
        const double last[8] = {0, 0, smooth_fixed ? 1.0 / 3 : 0.0, smooth_fixed ? 0.0 : 1.0 / 3, 2.0 / 3, 1,
                                1, 1};
        const double head[8] = {0, 1, 1.0 / 3, 1, smooth_fixed ? 2.0 / 3 : 1.0, smooth_fixed ? 0.0 : 1.0 / 3,
                                1, 0};
        const double* xy = first_moves ? head : last;
        for (int i = 0; i < 4; ++i) {
            poles[3 * i] = xy[2 * i];
            poles[3 * i + 1] = xy[2 * i + 1];
        }
        cv.order = 4;
        cv.num_poles = 4;
        cv.num_knots = 8;
        cv.poles = poles;
        cv.knots = knots;
    }
};

} // namespace

extern "C" {

// Turns each fraction t into a value between d0 and d1. The linear form interpolates directly and
// ignores law, u0 and u1. Otherwise the law curve is read as a graph y(x): t picks an x within its
// extent, a plane cut finds y there, and y is scaled so that the heights at u0 and u1 map to d0
// and d1.
void BSlawcvvals(BScurve* law, double d0, double d1, double u0, double u1, int32_t n, const double* t,
                 int16_t linear, double* out, int32_t* rc) {
    using namespace splinemath::detail;
    *rc = 0;
    RcLog log(rc, "BSlawcvvals");
    if (n < 0) {
        *rc = BSINARG;
        return;
    }
    if (n > 0 && (!t || !out)) {
        *rc = BSNULL;
        return;
    }
    const double dist_tol = BSparameters[BSTOLDIST], zero_tol = BSparameters[BSTOLZERO];
    // Written as a negated range test so that a NaN fails it as well. It runs before the first
    // output, so a bad fraction leaves out untouched.
    for (int32_t i = 0; i < n; ++i)
        if (!(t[i] >= 0.0 && t[i] <= 1.0)) {
            *rc = 12;
            return;
        }
    if (linear) {
        for (int32_t i = 0; i < n; ++i)
            out[i] = d0 + t[i] * (d1 - d0);
        return;
    }
    if (!(std::fabs(u1 - u0) >= dist_tol)) {
        *rc = 12;
        return;
    }
    if (!law || !law->poles || !law->knots) {
        *rc = BSNULL;
        return;
    }
    if (!law->rational) law->weights = nullptr;
    if (law->order < 1 || law->order > 16) {
        *rc = BSINVORDER;
        return;
    }
    // The domain ends are read below as knots[order - 1] and knots[num_poles], which needs at
    // least order poles.
    if (law->num_poles < law->order || (law->rational && !law->weights)) {
        *rc = BSINARG;
        return;
    }
    double p0[3], p1[3], a[3], b[3];
    BScveval(law, u0, 0, p0, rc);
    if (*rc == 0) BScveval(law, u1, 0, p1, rc);
    if (*rc == 0) BScveval(law, law->knots[law->order - 1], 0, a, rc);
    if (*rc == 0) BScveval(law, law->knots[law->num_poles], 0, b, rc);
    if (*rc) return;
    const double y0 = p0[1], y1 = p1[1];
    // The curve may run towards smaller x, so the ends are sorted by x and t = 0 means the
    // leftmost end whatever the direction.
    const double* lo = a[0] <= b[0] ? a : b;
    const double* hi = a[0] <= b[0] ? b : a;
    // Equal heights at u0 and u1 would make the scaling below divide by zero, and a graph without
    // width in x has no place to cut.
    if (!(std::fabs(y1 - y0) >= dist_tol) || !(hi[0] - lo[0] >= dist_tol)) {
        *rc = 12;
        return;
    }
    // BSpl_cv_int writes at most spans x order + 2 hits and as many overlaps.
    const std::size_t cap =
        static_cast<std::size_t>(law->num_poles - law->order + 1) * static_cast<std::size_t>(law->order) + 2;
    WorkArray<double, 3 * kLocalCuts> hits(3 * cap);
    WorkArray<double, kLocalCuts> params(cap), over_a(cap), over_b(cap);
    if (!hits.ok() || !params.ok() || !over_a.ok() || !over_b.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        double y = 0.0;
        // At the two ends the known end height is used, so no cut has to find a hit right at the
        // curve's boundary.
        if (std::fabs(t[i]) < zero_tol) {
            y = lo[1];
        } else if (std::fabs(t[i] - 1.0) < zero_tol) {
            y = hi[1];
        } else {
            // The cutting plane is x = constant through B. With an x extent of 2 to 6 and t = 0.25
            // it stands at x = 3.
            const double B[3] = {lo[0] + t[i] * (hi[0] - lo[0]), 0.0, 0.0};
            double N[3] = {1.0, 0.0, 0.0};
            int32_t nint = 0, nover = 0;
            BSpl_cv_int(rc, law, B, N, &nint, hits.data(), params.data(), &nover, over_a.data(),
                        over_b.data());
            if (*rc) return;
            // No hit, several hits or a stretch lying in the plane means that the curve is not a
            // single-valued graph at this x, so there is no one height to return. Entries of out
            // before this i are already written.
            if (nint != 1 || nover != 0) {
                *rc = BSINARG;
                return;
            }
            y = hits[1];
        }
        out[i] = d0 + (y - y0) / (y1 - y0) * (d1 - d0);
    }
}

// Moves one end of a polygon to newpt and lets the shift fade linearly with polygon length to zero
// at the other end. A null out means that pts is changed in place.
void BSmodnplpts(int32_t n, double* pts, int16_t first, const double* newpt, double* out, int32_t* rc) {
    using namespace splinemath::detail;
    *rc = 0;
    RcLog log(rc, "BSmodnplpts");
    if (!pts || !newpt) {
        *rc = BSNULL;
        return;
    }
    if (n < 2) {
        *rc = BSINARG;
        return;
    }
    double* dst = out ? out : pts;
    const int32_t m = first ? 0 : n - 1;
    double D[3];
    // D is the full shift, newpt minus the old end. It is taken before anything is written, since
    // dst may be pts.
    sub3(D, pts + 3 * m, newpt);
    double* c = static_cast<double*>(BSdbgalloc(static_cast<int32_t>(sizeof(double)) * n));
    if (!c) {
        *rc = BSNOMEMORY;
        return;
    }
    // c[k]: the polygon length from point 0 to point k.
    c[0] = 0.0;
    BScumdistar(rc, &n, pts, nullptr, c + 1);
    const double L = c[n - 1];
    const bool spread = L > BSparameters[BSTOLDIST];
    for (int32_t k = 1; k < n - 1; ++k) {
        // On a polygon of length 10 with the last point moving, a point at length 4 shifts by 0.4
        // D; with the first point moving it shifts by 0.6 D. Coinciding points are spread by
        // index, which avoids a division by a length near zero.
        const double f = spread ? c[k] / L : static_cast<double>(k) / (n - 1);
        const double g = first ? 1.0 - f : f;
        for (int d = 0; d < 3; ++d)
            dst[3 * k + d] = pts[3 * k + d] + g * D[d];
    }
    BSdbgfree(c);
    const int32_t fixed = first ? n - 1 : 0;
    if (dst != pts) std::memmove(dst + 3 * fixed, pts + 3 * fixed, 3 * sizeof(double));
    // The moved end is stored as newpt itself, not as old point plus D, so no rounding enters.
    std::memmove(dst + 3 * m, newpt, 3 * sizeof(double));
}

// An interior point m splits the sequence into two polygons that share it. Each is handled by
// BSmodnplpts with m as its moving end, so the first and last points stay put.
void BSmodshppts(int32_t n, double* pts, int32_t m, const double* newpt, double* out, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSmodshppts");
    if (!pts || !newpt) {
        *rc = BSNULL;
        return;
    }
    if (n < 2 || m < 0 || m > n - 1) {
        *rc = BSINARG;
        return;
    }
    if (m == 0 || m == n - 1) {
        BSmodnplpts(n, pts, m == 0, newpt, out, rc);
        return;
    }
    double* dst = out ? out : pts;
    // Both halves are copied before either is written back, so out may be
    // pts itself.
    double* buf = static_cast<double*>(BSdbgalloc(static_cast<int32_t>(sizeof(double)) * 3 * (n + 1)));
    if (!buf) {
        *rc = BSNOMEMORY;
        return;
    }
    // Point m is in both halves, m + 1 points on the left and n - m on the right, which is why the
    // buffer holds n + 1 points.
    double* left = buf;
    double* right = buf + 3 * (m + 1);
    std::memcpy(left, pts, sizeof(double) * 3 * static_cast<std::size_t>(m + 1));
    std::memcpy(right, pts + 3 * m, sizeof(double) * 3 * static_cast<std::size_t>(n - m));
    BSmodnplpts(m + 1, left, FALSE, newpt, nullptr, rc);
    if (*rc == 0) BSmodnplpts(n - m, right, TRUE, newpt, nullptr, rc);
    // dst is written only when both halves succeeded. The right half is copied from its second
    // point, as its first repeats point m.
    if (*rc == 0) {
        std::memmove(dst, left, sizeof(double) * 3 * static_cast<std::size_t>(m + 1));
        std::memmove(dst + 3 * (m + 1), right + 3, sizeof(double) * 3 * static_cast<std::size_t>(n - m - 1));
    }
    BSdbgfree(buf);
}

// As BSmodnplpts, but the fading follows a blend law over the chord parameters, and out is
// required. Of the two smooth flags only the one of the fixed end is used.
void BSmodnpptsl(int32_t n, const double* pts, int16_t first, const double* newpt, int16_t smooth_start,
                 int16_t smooth_end, int16_t linear, double* out, int32_t* rc) {
    using namespace splinemath::detail;
    *rc = 0;
    RcLog log(rc, "BSmodnpptsl");
    if (!pts || !newpt || !out) {
        *rc = BSNULL;
        return;
    }
    if (n < 2) {
        *rc = BSINARG;
        return;
    }
    const int32_t m = first ? 0 : n - 1;
    double D[3];
    sub3(D, pts + 3 * m, newpt);
    WorkArray<double, 100> s(static_cast<std::size_t>(n)), f(static_cast<std::size_t>(n));
    if (!s.ok() || !f.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    chord_parameters(n, pts, s.data());
    // These match the heights of BlendLaw at its two ends, so BSlawcvvals hands the law's y
    // through unscaled: 1 at the moving end, 0 at the fixed one.
    const double d0 = first ? 1.0 : 0.0, d1 = first ? 0.0 : 1.0;
    const bool smooth_fixed = first ? smooth_end != 0 : smooth_start != 0;
    // A linear fade has no level tangent at the fixed end, so a smooth fixed end takes the cubic
    // law even when linear is asked for.
    if (linear && !smooth_fixed) {
        BSlawcvvals(nullptr, d0, d1, 0.0, 1.0, n, s.data(), TRUE, f.data(), rc);
    } else {
        BlendLaw law(first != 0, smooth_fixed);
        BSlawcvvals(&law.cv, d0, d1, 0.0, 1.0, n, s.data(), FALSE, f.data(), rc);
    }
    if (*rc) return;
    for (int32_t i = 1; i < n - 1; ++i)
        for (int d = 0; d < 3; ++d)
            out[3 * i + d] = pts[3 * i + d] + f[static_cast<std::size_t>(i)] * D[d];
    const int32_t fixed = first ? n - 1 : 0;
    if (out != pts) std::memmove(out + 3 * fixed, pts + 3 * fixed, 3 * sizeof(double));
    std::memmove(out + 3 * m, newpt, 3 * sizeof(double));
}

void BSmodptslaw(int32_t n, const double* pts, int32_t m, const double* newpt, int16_t smooth_start,
                 int16_t smooth_end, int16_t linear, double* out, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSmodptslaw");
    if (!pts || !newpt || !out) {
        *rc = BSNULL;
        return;
    }
    if (n < 2 || m < 0 || m > n - 1) {
        *rc = BSINARG;
        return;
    }
    if (m == 0 || m == n - 1) {
        BSmodnpptsl(n, pts, m == 0, newpt, smooth_start, smooth_end, linear, out, rc);
        return;
    }
    // The second half reads point m, which the first half writes.
    WorkArray<double, 300> copy(overlap(pts, out, n) ? static_cast<std::size_t>(3 * n) : 0);
    // The copy has size zero when the arrays are apart, and the halves then read pts directly.
    if (!copy.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    const double* src = pts;
    if (copy.size() > 0) {
        std::memcpy(copy.data(), pts, sizeof(double) * copy.size());
        src = copy.data();
    }
    // The first half keeps point 0 fixed and so obeys smooth_start, the second keeps the last
    // point fixed and obeys smooth_end. Both write newpt to point m.
    BSmodnpptsl(m + 1, src, FALSE, newpt, smooth_start, smooth_end, linear, out, rc);
    if (*rc == 0)
        BSmodnpptsl(n - m, src + 3 * m, TRUE, newpt, smooth_start, smooth_end, linear, out + 3 * m, rc);
}

// Moves the second pole to p_start and the last but one to p_end, spreading each shift over the
// inner poles; the first and last poles and all weights stay. Failures of every kind are reported
// as BSFAIL.
void BSmodcvtnpl(BScurve* curve, int16_t move_start, const double* p_start, int16_t move_end,
                 const double* p_end, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSmodcvtnpl");
    if (!move_start && !move_end) return;
    if (!curve || !curve->poles || (move_start && !p_start) || (move_end && !p_end)) {
        *rc = BSFAIL;
        return;
    }
    if (!curve->rational) curve->weights = nullptr;
    const int32_t n = curve->num_poles;
    const double* w = curve->weights;
    if (n < 3 || (curve->rational && !w)) {
        *rc = BSFAIL;
        return;
    }
    // Only inner weights are tested, because only inner poles are divided by their weights below.
    for (int32_t i = 1; w && i < n - 1; ++i)
        if (!(w[i] > 0.0)) {
            *rc = BSFAIL;
            return;
        }
    const int32_t inner = n - 2;
    WorkArray<double, 300> P(static_cast<std::size_t>(3 * inner));
    if (!P.ok()) {
        *rc = BSFAIL;
        return;
    }
    for (int32_t i = 0; i < inner; ++i)
        splinemath::detail::point_at(curve->poles, w, i + 1, P.data() + 3 * i);
    int32_t code = 0;
    if (move_start) BSmodshppts(inner, P.data(), 0, p_start, nullptr, &code);
    // Runs on the result of the first move. Its fixed end is the pole just placed at p_start, so
    // both targets hold.
    if (code == 0 && move_end) BSmodshppts(inner, P.data(), inner - 1, p_end, nullptr, &code);
    if (code) {
        *rc = BSFAIL;
        return;
    }
    // Back to weighted poles. The curve is first written here, so a failure above leaves its poles
    // as they were.
    for (int32_t i = 0; i < inner; ++i)
        for (int d = 0; d < 3; ++d)
            curve->poles[3 * (i + 1) + d] = P[static_cast<std::size_t>(3 * i + d)] * (w ? w[i + 1] : 1.0);
}

} // extern "C"
