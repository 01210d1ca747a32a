// The fit driver: degenerate data, rational weights first, periodic and
// open systems with their end conditions, and the poles next to the ends
// from end tangents.
#include "splinemath/bs_conics.h"
#include "splinemath/bs_degree.h"
#include "splinemath/bs_fit.h"

#include "construct/fit_detail.h"
#include "core/detail.h"
#include "core/vec.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

using splinemath::detail::natural_ratios;
using splinemath::detail::natural_type;
using splinemath::detail::RcLog;

namespace {

double zero_tol_sq() {
    return BSparameters[BSTOLZERO] * BSparameters[BSTOLZERO];
}

// Coordinate c of point i, divided by its weight when there are weights.
double coord(const double* points, const double* weights, int32_t dim, int32_t i, int32_t c) {
    // The index is widened before the multiplication so that i * dim cannot overflow 32 bits on
    // large data sets. The result is a Cartesian coordinate; rational points are stored already
    // multiplied by their weight.
    const double v = points[static_cast<std::ptrdiff_t>(i) * dim + c];
    return weights ? v / weights[i] : v;
}

double length_of(const double* v, int32_t dim) {
    double s = 0.0;
    for (int32_t c = 0; c < dim; ++c)
        s += v[c] * v[c];
    return std::sqrt(s);
}

} // namespace

// The tangent is the normalised mean of two unit vectors: the tangent, at that end, of the circle
// through the three points, and the chord next to that end. For (1,0), (0,1), (-1,0) at the start,
// the circle gives direction (0,1) and the chord (-0.707,0.707), so the answer is about
// (-0.383,0.924). Both ends answer in the direction of travel from the first point to the last.
void BStanffit(int16_t at_end, const double* points, double* tangent, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BStanffit");
    using namespace splinemath::detail;
    const double *P0 = points, *P1 = points + 3, *P2 = points + 6;
    double centre[3], radius = 0.0, N[3], chord[3];
    if (at_end)
        sub3(chord, P1, P2);
    else
        sub3(chord, P0, P1);
    BScircprop(rc, P0, P1, P2, centre, &radius, N);
    if (*rc == BSINARG) {
        // Collinear or coincident: the chord at that end.
        *rc = 0;
        if (!norvec(rc, chord)) return;
        for (int c = 0; c < 3; ++c)
            tangent[c] = chord[c];
        return;
    }
    if (*rc) return;
    double r[3], T[3], a[3], t[3];
    if (!at_end) {
        sub3(r, centre, P0);
        if (!norvec(rc, r)) return;
        // The radius crossed with the normal is tangent to the circle but may point either way,
        // since N has a sign of its own. The next test settles it.
        cross3(r, N, T);
        if (!norvec(rc, chord)) return;
        double d[3];
        sub3(d, P0, P2);
        cross3(d, chord, a);
        // d x chord runs against the axis about which P0, P1, P2 turn. When N lies on that axis, r
        // x N points backwards and is flipped. In the example above with N = +z, T starts as
        // (0,-1,0), a points along -z, and T becomes (0,1,0).
        if (dot3(a, N) < 0.0)
            for (double& x : T)
                x = -x;
    } else {
        sub3(r, centre, P2);
        if (!norvec(rc, r)) return;
        cross3(r, N, T);
        if (!norvec(rc, chord)) return;
        double d[3];
        sub3(d, P2, P0);
        cross3(chord, d, a);
        // The operands of the cross product are swapped against the start case, so the sign of the
        // test is swapped too; T again ends up pointing forwards.
        if (dot3(a, N) > 0.0)
            for (double& x : T)
                x = -x;
    }
    for (int c = 0; c < 3; ++c)
        t[c] = (T[c] + chord[c]) / 2.0;
    if (!norvec(rc, t)) return;
    for (int c = 0; c < 3; ++c)
        tangent[c] = t[c];
}

// Places the pole next to one end at 1.1 * reach / (order - 1) from the end point along the
// tangent, where reach is the distance to the data position at the nearest inner knot. With order
// 4 and a reach of 3 the step is 1.1. Apart from code -1 and dim 1, the pole comes out multiplied
// by pole_weight.
void BSfndtnpol2(int32_t n, const double* points, const double* weights, const double* params, int16_t order,
                 int32_t num_poles, const double* knots, int32_t dim, int32_t code, int16_t at_end,
                 double pole_weight, const double* vector, double* pole, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSfndtnpol2");
    // The given pole is copied as it stands, without pole_weight, so for rational data it has to
    // be in weighted form like the other poles.
    if (code == -1) {
        for (int32_t c = 0; c < dim; ++c)
            pole[c] = vector[c];
        return;
    }
    if ((code != 0 && code != 1) || n < 2 || dim < 1 || dim > 3 || order < 2) {
        *rc = BSINARG;
        return;
    }
    // A weight has no direction: code 0 and code 1 are treated alike and vector is not read.
    if (dim == 1) {
        // Weights: extrapolated from the two end values.
        if (!at_end)
            pole[0] = points[0] + 1.1 * (points[1] - points[0]) / (order - 1);
        else
            pole[0] = points[n - 1] - 1.1 * (points[n - 1] - points[n - 2]) / (order - 1);
        return;
    }
    // The reach: from the end point to the data position at the first
    // (last) inner knot.
    const double t = at_end ? knots[num_poles - 1] : knots[order];
    // Finds the data interval around t. With parameters 0, 0.25, 0.5, 1 and t = 0.4 the start
    // search stops at j = 2 and gives i = 1, so q = 0.4 a + 0.6 b. Without an inner knot, t is the
    // far end of the range and the reach becomes the whole chord.
    int32_t i = 0;
    if (!at_end) {
        for (int32_t j = 1; j < n; ++j)
            if (params[j] >= t) {
                i = j - 1;
                break;
            }
    } else {
        for (int32_t j = n - 1; j >= 1; --j)
            if (params[j] < t) {
                i = j;
                break;
            }
    }
    // Keeps i + 1 a valid index for the interpolation below. Repeated parameters (du = 0) use the
    // first point of the interval instead of dividing by zero.
    i = std::min(i, n - 2);
    const double du = params[i + 1] - params[i];
    const int32_t e = at_end ? n - 1 : 0;
    double L2 = 0.0;
    for (int32_t c = 0; c < dim; ++c) {
        const double a = coord(points, weights, dim, i, c), b = coord(points, weights, dim, i + 1, c);
        const double q = du != 0.0 ? ((t - params[i]) * b + (params[i + 1] - t) * a) / du : a;
        const double d = coord(points, weights, dim, e, c) - q;
        L2 += d * d;
    }
    const double d = std::sqrt(L2) / (order - 1);
    double T[3] = {0.0, 0.0, 0.0};
    if (code == 0 && n == 2) {
        for (int32_t c = 0; c < dim; ++c)
            T[c] = coord(points, weights, dim, 1, c) - coord(points, weights, dim, 0, c);
    } else if (code == 0) {
        const double tol = BSparameters[BSTOLSQDIST];
        auto close = [&](int32_t a, int32_t b) {
            double s = 0.0;
            for (int32_t c = 0; c < dim; ++c) {
                const double x = coord(points, weights, dim, a, c) - coord(points, weights, dim, b, c);
                s += x * x;
            }
            return s < tol;
        };
        // The three points nearest the end define the tangent. When the two outermost points
        // nearly coincide and a fourth exists, the window moves one point inwards: at the start it
        // takes points 1 to 3, at the end points n - 4 to n - 2. Otherwise the chord in BStanffit
        // could be too short to carry a direction.
        int32_t first = 0;
        if (!at_end)
            first = n >= 4 && close(0, 1) ? 1 : 0;
        else
            first = n >= 4 && close(n - 1, n - 2) ? n - 4 : n - 3;
        if (n == 3 || first < 0) first = 0;
        // BStanffit works on three coordinates, so planar points are padded with zero.
        double three[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
        for (int32_t p = 0; p < 3; ++p)
            for (int32_t c = 0; c < dim; ++c)
                three[3 * p + c] = coord(points, weights, dim, first + p, c);
        BStanffit(at_end, three, T, rc);
        if (*rc) return;
    } else {
        for (int32_t c = 0; c < dim; ++c)
            T[c] = vector[c];
    }
    const double len = length_of(T, dim);
    // Written as a negated comparison so that a NaN length is refused too, before the division by
    // len.
    if (!(len >= zero_tol_sq())) {
        *rc = BSINARG;
        return;
    }
    const double scale = weights ? pole_weight : 1.0;
    // The tangent points along the curve, so the step is added at the start and subtracted at the
    // end; in both cases the pole lands on the inner side of its end point.
    for (int32_t c = 0; c < dim; ++c) {
        const double P = coord(points, weights, dim, e, c);
        const double step = 1.1 * d * T[c] / len;
        pole[c] = (at_end ? P - step : P + step) * scale;
    }
}

namespace {

// One fit of the driver on one data set: the points (dim coordinates,
// rational data divided by weights where the Part says so) or the weights
// alone (dim 1, data_weights null). out_weights are the weights the poles
// carry (null for non-rational data and for the weights themselves).
struct FitCall {
    int32_t n;
    const double* points;
    const double* data_weights; // divides the points; null for weights and non-rational data
    const double* params;
    const int32_t* spans;
    int16_t order;
    int32_t num_poles;
    const double* knots;
    int32_t dim, ncoords;
    int16_t periodic;
    // ec 0 fixes no pole, 1 fixes the two end poles, 2 adds conditions on the poles next to them.
    // c0 and c1 choose that condition at the start and the end: -1 a given pole, 0 an estimated
    // tangent, 1 a given direction, 3 a natural end.
    int32_t ec, c0, c1;
    const double *v0, *v1;
    // The weights of given tangent poles. In the weights pass they take the place of v0 and v1.
    double w0, w1;
    double *matrix, *rhs, *solution;
    double* poles;
    const double* out_weights; // the weights of the poles (rational points only)
    bool weights_pass;
};

// The pole i divided by its weight (rational points) into out.
void unweighted(const FitCall& f, int32_t i, double* out) {
    // Poles are stored multiplied by their weight, so distances and directions have to be measured
    // after this division. set_weighted is the inverse.
    const double w = f.out_weights ? f.out_weights[i] : 1.0;
    for (int32_t c = 0; c < f.dim; ++c)
        out[c] = f.poles[static_cast<std::ptrdiff_t>(i) * f.dim + c] / w;
}

void set_weighted(const FitCall& f, int32_t i, const double* cart) {
    const double w = f.out_weights ? f.out_weights[i] : 1.0;
    for (int32_t c = 0; c < f.dim; ++c)
        f.poles[static_cast<std::ptrdiff_t>(i) * f.dim + c] = cart[c] * w;
}

// Pole `tan` moved onto the unit direction T from the end pole `end`,
// keeping its distance (sign: +1 start, -1 end). False for a zero T.
bool onto_direction(const FitCall& f, int32_t end, int32_t tan, const double* T, double sign) {
    // With the end pole at the origin, a pole at distance 2 and T = (3,0,4), len is 5 and the
    // start pole moves to (1.2,0,1.6). T need not be a unit vector.
    const double len = length_of(T, f.dim);
    if (!(len >= zero_tol_sq())) return false;
    double E[3], P[3], out[3];
    unweighted(f, end, E);
    unweighted(f, tan, P);
    double L2 = 0.0;
    for (int32_t c = 0; c < f.dim; ++c)
        L2 += (P[c] - E[c]) * (P[c] - E[c]);
    const double L = std::sqrt(L2);
    for (int32_t c = 0; c < f.dim; ++c)
        out[c] = E[c] + sign * L * T[c] / len;
    set_weighted(f, tan, out);
    return true;
}

void copy_point(const FitCall& f, int32_t point, int32_t pole) {
    // The point is copied undivided. Its weight reaches the same end pole through the weights
    // pass, so pole over weight gives back the end point.
    for (int32_t c = 0; c < f.dim; ++c)
        f.poles[static_cast<std::ptrdiff_t>(pole) * f.dim + c] =
            f.points[static_cast<std::ptrdiff_t>(point) * f.dim + c];
}

void npft(const FitCall& f, int32_t type, int32_t* rc) {
    BSnpftwcns2(f.n, f.points, f.params, f.spans, f.order, f.num_poles, f.knots, f.dim, f.ncoords, type, f.matrix,
                f.rhs, f.poles, rc);
}

void tangent_pole(const FitCall& f, int32_t code, bool at_end, const double* vector, int32_t* rc) {
    // The weight of the pole is read here, so out_weights must be complete before the points are
    // fitted.
    const int32_t idx = at_end ? f.num_poles - 2 : 1;
    const double pw = f.out_weights ? f.out_weights[idx] : 1.0;
    BSfndtnpol2(f.n, f.points, f.data_weights, f.params, f.order, f.num_poles, f.knots, f.dim, code,
                at_end ? 1 : 0, pw, vector, f.poles + static_cast<std::ptrdiff_t>(idx) * f.dim, rc);
}

// Two points with a natural end (non-rational): the chord with evenly
// spaced poles, or a cubic Bezier, raised for higher orders.
void two_points(const FitCall& f, int32_t* rc) {
    using namespace splinemath::detail;
    const int32_t m = f.num_poles, k = f.order;
    double P0[3] = {0, 0, 0}, P1[3] = {0, 0, 0}, D[3];
    for (int32_t c = 0; c < f.dim; ++c) {
        P0[c] = f.points[c];
        P1[c] = f.points[f.dim + c];
    }
    sub3(D, P0, P1);
    const double L = len3(D);
    double u[3] = {D[0], D[1], D[2]};
    if (!norvec(rc, u)) return;
    if (f.c0 == 3 && f.c1 == 3) {
        // The poles of a straight segment at equal steps: with m = 4 they lie at 0, 1/3, 2/3 and 1
        // of the chord. The last is copied from P1 so that no rounding moves it.
        for (int32_t i = 0; i < m; ++i) {
            double p[3];
            for (int c = 0; c < 3; ++c)
                p[c] = i == m - 1 ? P1[c] : P0[c] + (static_cast<double>(i) / (m - 1)) * D[c];
            for (int32_t c = 0; c < f.dim; ++c)
                f.poles[static_cast<std::ptrdiff_t>(i) * f.dim + c] = p[c];
        }
        return;
    }
    // Raising the degree works in place on these arrays. They hold 16 poles and, below, 32 knots,
    // which is what order 16 needs, the highest BSfitratpts lets through.
    double bez[16 * 3] = {0};
    for (int c = 0; c < 3; ++c) {
        bez[c] = P0[c];
        bez[9 + c] = P1[c];
    }
    // Chooses an inner Bezier pole: the given one, or a step of a third of the chord length from E
    // along the unit tangent. Codes 0 and 3 use the chord itself as tangent. False only when the
    // given direction cannot be normalised.
    auto inner = [&](int32_t code, const double* v, const double* E, double sign, double* out) {
        if (code == -1) {
            for (int32_t c = 0; c < f.dim; ++c)
                out[c] = v[c];
            return true;
        }
        double T[3] = {u[0], u[1], u[2]};
        if (code == 1) {
            T[0] = T[1] = T[2] = 0.0;
            for (int32_t c = 0; c < f.dim; ++c)
                T[c] = v[c];
            if (!normalize3(T)) return false;
        }
        for (int c = 0; c < 3; ++c)
            out[c] = E[c] + sign * (L / 3.0) * T[c];
        return true;
    };
    if (!inner(f.c0, f.v0, P0, 1.0, bez + 3) || !inner(f.c1, f.v1, P1, -1.0, bez + 6)) {
        *rc = BSINARG;
        return;
    }
    // Raising keeps the shape and the end directions of the cubic. It leaves k poles, and m equals
    // k here because BSfitratpts demands it for this case.
    if (k > 4) {
        double knots[32];
        for (int i = 0; i < 4; ++i) {
            knots[i] = 0.0;
            knots[4 + i] = 1.0;
        }
        BScurve cv{};
        cv.order = 4;
        cv.num_poles = 4;
        cv.num_knots = 8;
        cv.poles = bez;
        cv.knots = knots;
        const int16_t degree = static_cast<int16_t>(k - 1), mode = 1;
        if (!BSupthedegr(rc, &cv, &degree, &mode)) return;
    }
    // bez has a fixed stride of 3 while the result is packed with stride dim.
    for (int32_t i = 0; i < m; ++i)
        for (int32_t c = 0; c < f.dim; ++c)
            f.poles[static_cast<std::ptrdiff_t>(i) * f.dim + c] = bez[3 * i + c];
}

// Steps 5 and 6 of the driver for one data set.
void fit_branch(const FitCall& f, int32_t* rc) {
    const int32_t m = f.num_poles, n = f.n;
    // A periodic curve has no ends, so ec, the codes and the vectors are not used. Both solvers
    // take the same arguments; at order 4 the change is at 12 poles.
    if (f.periodic) {
        if (m >= 3 * f.order)
            BSprftwbsol(n, f.points, f.params, f.spans, f.order, m, f.knots, f.dim, f.ncoords, f.matrix, f.rhs,
                        f.solution, f.poles, rc);
        else
            BSperiodfit(n, f.points, f.params, f.spans, f.order, m, f.knots, f.dim, f.ncoords, f.matrix, f.rhs,
                        f.solution, f.poles, rc);
        return;
    }
    if (f.ec == 0) {
        npft(f, 0, rc);
        return;
    }
    // With an end condition the end poles are the end points themselves. They must be in place
    // before the calls below, which fit the remaining poles around them.
    copy_point(f, 0, 0);
    copy_point(f, n - 1, m - 1);
    if (f.ec == 1) {
        npft(f, 1, rc);
        return;
    }
    if (f.weights_pass) {
        // The weights of an end-condition-2 fit: the type 1 fit (small
        // systems), or tangent weights extrapolated and the inner ones fitted.
        if (f.order < 5 && m < 5 && (f.c0 != -1 || f.c1 != -1) && n > 3) {
            npft(f, 1, rc);
            return;
        }
        if (f.order >= 5) {
            splinemath::detail::BSfittanhi(n, f.points, nullptr, f.params, f.spans, f.order, m, f.knots, 1, 1, f.c0,
                                           f.c1, &f.w0, &f.w1, f.w0, f.w1, f.matrix, f.rhs, f.poles, rc);
            return;
        }
        // In dimension 1, BSfndtnpol2 reads w0 only for code -1 and otherwise extrapolates from
        // the two end weights. A natural end sets no pole here; the system type handles it.
        if (f.c0 != 3) tangent_pole(f, f.c0, false, &f.w0, rc);
        if (*rc) return;
        if (f.c1 != 3) tangent_pole(f, f.c1, true, &f.w1, rc);
        if (*rc) return;
        // With two points, or with four poles and no natural end, all poles are already set and
        // there is no system to solve.
        if (n > 2 && (m > 4 || f.c0 == 3 || f.c1 == 3)) npft(f, natural_type(f.c0, f.c1), rc);
        return;
    }
    // On the four-pole cubic with knots 0,0,0,0,1,1,1,1 both ratios are 1/2, which puts a natural
    // tangent pole midway between its neighbours and makes the second derivative at that end zero.
    double r0 = 0.0, r1 = 0.0;
    if (f.order < 5 && m < 5 && (f.c0 != -1 || f.c1 != -1) && n > 3) {
        npft(f, 1, rc);
        if (*rc) return;
        if (!natural_ratios(f.knots, m, &r0, &r1)) {
            *rc = BSINARG;
            return;
        }
        struct End {
            int32_t code;
            const double* v;
            int32_t end, tan, third;
            double r, sign;
        } ends[2] = {{f.c0, f.v0, 0, 1, 2, r0, 1.0}, {f.c1, f.v1, m - 1, m - 2, m - 3, r1, -1.0}};
        // Each end corrects the pole next to it after the free fit. Code 0 has no branch: the
        // fitted pole is already the estimate. Code 1 keeps the fitted distance and changes only
        // the direction.
        for (const End& e : ends) {
            double* P = f.poles + static_cast<std::ptrdiff_t>(e.tan) * f.dim;
            const double* E = f.poles + static_cast<std::ptrdiff_t>(e.end) * f.dim;
            const double* Q = f.poles + static_cast<std::ptrdiff_t>(e.third) * f.dim;
            if (e.code == 1) {
                if (!onto_direction(f, e.end, e.tan, e.v, e.sign)) {
                    *rc = BSINARG;
                    return;
                }
            } else if (e.code == 3) {
                for (int32_t c = 0; c < f.dim; ++c)
                    P[c] = E[c] + e.r * (Q[c] - E[c]);
            } else if (e.code == -1) {
                for (int32_t c = 0; c < f.dim; ++c)
                    P[c] = e.v[c];
            }
        }
        return;
    }
    if (f.order < 5) {
        if (f.c0 != 3) tangent_pole(f, f.c0, false, f.v0, rc);
        if (*rc) return;
        if (f.c1 != 3) tangent_pole(f, f.c1, true, f.v1, rc);
        if (*rc) return;
        if (n > 2 && (m > 4 || f.c0 == 3 || f.c1 == 3)) npft(f, natural_type(f.c0, f.c1), rc);
        return;
    }
    // Orders 5 and above: the auxiliary curve takes the given poles and
    // directions, which are then put back exactly.
    const double pw0 = f.out_weights ? f.out_weights[1] : 1.0, pw1 = f.out_weights ? f.out_weights[m - 2] : 1.0;
    splinemath::detail::BSfittanhi(n, f.points, f.data_weights, f.params, f.spans, f.order, m, f.knots, f.dim,
                                   f.ncoords, f.c0, f.c1, f.v0, f.v1, pw0, pw1, f.matrix, f.rhs, f.poles, rc);
    if (*rc) return;
    // Passing through the auxiliary curve can leave rounding in the end conditions. A given pole
    // is overwritten with its exact value, and a given direction is restored at the distance the
    // fit found.
    if (f.c0 == -1)
        for (int32_t c = 0; c < f.dim; ++c)
            f.poles[f.dim + c] = f.v0[c];
    else if (f.c0 == 1 && !onto_direction(f, 0, 1, f.v0, 1.0))
        *rc = BSINARG;
    if (f.c1 == -1)
        for (int32_t c = 0; c < f.dim; ++c)
            f.poles[static_cast<std::ptrdiff_t>(m - 2) * f.dim + c] = f.v1[c];
    else if (f.c1 == 1 && !onto_direction(f, m - 1, m - 2, f.v1, -1.0))
        *rc = BSINARG;
}

} // namespace

// Checks the input, answers the degenerate cases directly, then fits in up to two passes: the
// weights as a one-dimensional curve, then the weighted points. The order matters, because the
// tangent poles of the second pass are scaled by weights from the first.
void BSfitratpts(int32_t n, const double* points, const double* weights, const double* params,
                 const int32_t* spans, int16_t order, int32_t num_poles, const double* knots, int32_t dim,
                 int32_t ncoords, int16_t periodic, int32_t ec, int32_t c0, int32_t c1, const double* v0,
                 const double* v1, int32_t, int32_t, double w0, double w1, double, double, double* matrix,
                 double* rhs, double* solution, double* poles, double* out_weights, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSfitratpts");
    if (!points || !params || !spans || !knots || !poles || (weights && !out_weights)) {
        *rc = BSNULL;
        return;
    }
    if (order > 16) {
        *rc = BSINVORDER;
        return;
    }
    if (order < 2 || n < 1 || dim < 1 || dim > 3 || ncoords < 1 || ncoords > dim || num_poles < order) {
        *rc = BSINARG;
        return;
    }
    const bool rational = weights != nullptr;
    // The points are the poles already.
    if (n == num_poles && order == 2 && (n <= 2 || (c0 == 0 && c1 == 0))) {
        std::copy(points, points + static_cast<std::ptrdiff_t>(n) * dim, poles);
        if (rational) std::copy(weights, weights + n, out_weights);
        return;
    }
    // Every point at the centroid.
    {
        // Points that all coincide give no chord or tangent to work with, so every pole is put at
        // their mean. The mean is taken over Cartesian coordinates and multiplied by the mean
        // weight: weights 1 and 3 give W = 2, and poles 2c with weight 2.
        double c[3] = {0, 0, 0}, W = 0.0;
        for (int32_t i = 0; i < n; ++i) {
            for (int32_t j = 0; j < dim; ++j)
                c[j] += coord(points, weights, dim, i, j);
            if (rational) W += weights[i];
        }
        for (int32_t j = 0; j < dim; ++j)
            c[j] /= n;
        W = rational ? W / n : 1.0;
        bool all = true;
        for (int32_t i = 0; i < n && all; ++i) {
            double s = 0.0;
            for (int32_t j = 0; j < dim; ++j) {
                const double d = coord(points, weights, dim, i, j) - c[j];
                s += d * d;
            }
            // s is a squared distance and is compared with the squared tolerance, which saves the
            // root.
            all = s <= BSparameters[BSTOLSQDIST];
        }
        if (all) {
            for (int32_t i = 0; i < num_poles; ++i) {
                for (int32_t j = 0; j < dim; ++j)
                    poles[static_cast<std::ptrdiff_t>(i) * dim + j] = c[j] * W;
                if (rational) out_weights[i] = W;
            }
            return;
        }
    }
    const bool two_point_case = !periodic && n == 2 && ec == 2 && (c0 == 3 || c1 == 3);
    if (!periodic) {
        if (ec < 0 || ec > 2) {
            *rc = BSINARG;
            return;
        }
        if (ec == 2) {
            using splinemath::detail::valid_code;
            if (!valid_code(c0) || !valid_code(c1) || (c0 == 1 && !(length_of(v0, dim) >= zero_tol_sq())) ||
                (c1 == 1 && !(length_of(v1, dim) >= zero_tol_sq())) || ((c0 == -1 || c0 == 1) && !v0) ||
                ((c1 == -1 || c1 == 1) && !v1)) {
                *rc = BSINARG;
                return;
            }
            if (two_point_case) {
                // An order below 4 cannot hold the cubic of two_points, only the straight segment
                // of two natural ends. Above 4 a given pole is refused because raising would move
                // it: from order 4 to 5, pole 1 becomes (P0 + 3 B1) / 4.
                if (rational || order != num_poles || (order < 4 && !(c0 == 3 && c1 == 3)) ||
                    (order > 4 && (c0 == -1 || c1 == -1))) {
                    *rc = BSINARG;
                    return;
                }
            } else if (num_poles < 4 || (n == 2 && num_poles != (order < 5 ? 4 : order))) {
                // The tangent poles would overwrite each other or the end
                // poles, or the inner poles would never be written.
                *rc = BSINARG;
                return;
            }
        }
    }
    FitCall f{n,        points, weights, params, spans, order,  num_poles, knots, dim,   ncoords, periodic,
              ec,       c0,     c1,      v0,     v1,    w0,     w1,        matrix, rhs, solution, poles,
              nullptr,  false};
    if (two_point_case) {
        two_points(f, rc);
        return;
    }
    if (rational) {
        bool same = true;
        for (int32_t i = 1; i < n && same; ++i)
            same = std::fabs(weights[i] - weights[0]) <= 1e-10;
        // Equal weights need no fit. The last weight is copied separately because it may differ
        // from the first by up to 1e-10 and must match the end point copied into the last pole.
        if (same) {
            std::fill(out_weights, out_weights + num_poles, weights[0]);
            out_weights[num_poles - 1] = weights[n - 1];
        } else {
            // The weights are fitted as points of dimension 1 with the same parameters, knots and
            // codes. Both passes share the work arrays, so the second overwrites what the first
            // left there.
            FitCall fw = f;
            fw.points = weights;
            fw.data_weights = nullptr;
            fw.dim = fw.ncoords = 1;
            fw.poles = out_weights;
            fw.weights_pass = true;
            fit_branch(fw, rc);
            if (*rc) return;
            // Poles are later divided by these weights, so a fitted weight below 0.001 ends the
            // fit. The weight beside a given pole is exempt, because w0 or w1 replaces it just
            // below.
            for (int32_t i = 0; i < num_poles; ++i) {
                const bool given = ec == 2 && !periodic && ((i == 1 && c0 == -1) || (i == num_poles - 2 && c1 == -1));
                if (!given && out_weights[i] < 0.001) {
                    *rc = 49;
                    return;
                }
            }
        }
        // Done before the points are fitted, so that a given pole is paired with its own weight
        // and not with a fitted one.
        if (!periodic && ec == 2) {
            if (c0 == -1) out_weights[1] = w0;
            if (c1 == -1) out_weights[num_poles - 2] = w1;
        }
        f.out_weights = out_weights;
    }
    fit_branch(f, rc);
}
