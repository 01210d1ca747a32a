// Point-on and point-in tests: curves, segments, arcs, closed curves and
// polygons, and fences of polygons and curves.
#include "core/detail.h"
#include "core/scratch.h"
#include "core/vec.h"
#include "splinemath/bs_cvdist.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_linedist.h"
#include "splinemath/bs_point_in.h"
#include "splinemath/bs_pointsets.h"
#include "splinemath/bs_polylines.h"
#include "splinemath/bs_vector.h"

#include <cmath>
#include <cstring>

using namespace splinemath::detail;

namespace {

void copy3(double* out, const double* in) {
    out[0] = in[0], out[1] = in[1], out[2] = in[2];
}

// The all-minima arrays of BSmdistptcv, released at scope exit.
struct Minima {
    // n_min counts the values in params, and n_int tells whether intervals holds anything. Either
    // array is released only when its count is positive.
    int16_t n_int = 0, n_min = 0;
    double* params = nullptr;
    double* intervals = nullptr;
    double dist = 0.0;
    ~Minima() {
        if (n_min > 0 && params) BSdbgfree(params);
        if (n_int > 0 && intervals) BSdbgfree(intervals);
    }
};

// Parameters 10 tol before and after u, wrapped over the seam by the
// period of the closed curve.
void neighbours(const BScurve* cv, double u, double tol, double* lo, double* hi) {
    // The valid range runs from the knot at order - 1 to the knot at num_poles. On a range of 0 to
    // 1 with u = 0 and tol = 0.001, lo becomes -0.01 and wraps to 0.99, while hi is 0.01.
    const double a = cv->knots[cv->order - 1], b = cv->knots[cv->num_poles];
    *lo = u - 10.0 * tol;
    *hi = u + 10.0 * tol;
    if (*lo < a) *lo += b - a;
    if (*hi > b) *hi -= b - a;
}

// Orientation of a closed curve's control polygon (last pole left out).
void polygon_sense(const BScurve* cv, int16_t* orient, int32_t* rc) {
    const int32_t n = cv->num_poles;
    // Has size 0 for a curve without weights, whose poles can be used directly.
    ScratchArray<double> unweighted(cv->rational ? 3L * n : 0L);
    const double* pts = cv->poles;
    if (cv->rational) {
        if (!unweighted.get()) {
            *rc = BSNOSTKMEMORY;
            return;
        }
        for (int32_t i = 0; i < n; ++i)
            point_at(cv->poles, cv->weights, i, unweighted.get() + 3 * i);
        pts = unweighted.get();
    }
    // The sense is judged in x and y. The last pole repeats the first on a closed curve, hence n -
    // 1 points. The tests below treat a nonzero result as counter-clockwise.
    BSfndstrort(0, 1, n - 1, pts, orient, rc);
}

// Inside or outside by the side of the boundary near its closest point F
// at u, for a point farther than dist_tol: the curve points 10 tol before
// and after u against the ray from F through the point.
int32_t side_of_closest(const BScurve* cv, const double* point, double u, double tol, bool from_nearer,
                        int16_t orient, int32_t* rc) {
    // Returns 1 for inside and 0 for outside; 0 is also returned on failure, so rc has to be read
    // first.
    double F[3], Plo[3], Phi[3], lo, hi;
    BScveval(cv, u, 0, F, rc);
    if (*rc != 0) return 0;
    neighbours(cv, u, tol, &lo, &hi);
    double dir[3];
    sub3(dir, F, point);
    // Needs a point that does not coincide with F. Callers have already dealt with points within
    // the distance tolerance of the curve.
    if (!norvec(rc, dir)) return 0;
    BScveval(cv, lo, 0, Plo, rc);
    if (*rc != 0) return 0;
    BScveval(cv, hi, 0, Phi, rc);
    if (*rc != 0) return 0;
    const int32_t ix = 0, iy = 1;
    int32_t side = 0;
    double Q[3];
    // Uses the neighbour that lies nearer to the point. Q sits on the ray as far from F as that
    // neighbour, so the side test works with lengths of equal size.
    if (from_nearer && dist3(Phi, point) < dist3(Plo, point)) {
        const double s = dist3(Phi, F);
        for (int c = 0; c < 3; ++c)
            Q[c] = F[c] + s * dir[c];
        if (!BSlftorrght(rc, F, Q, Phi, &ix, &iy, &side)) return 0;
    } else if (from_nearer) {
        const double s = dist3(Plo, F);
        for (int c = 0; c < 3; ++c)
            Q[c] = F[c] + s * dir[c];
        if (!BSlftorrght(rc, Plo, Q, F, &ix, &iy, &side)) return 0;
    } else {
        const double s = dist3(F, Plo);
        for (int c = 0; c < 3; ++c)
            Q[c] = F[c] + s * dir[c];
        if (!BSlftorrght(rc, Plo, Q, Phi, &ix, &iy, &side)) return 0;
    }
    // Side 1 is left and side 2 right. Take a counter-clockwise curve running along +x through F
    // with the point above it: the ray goes up, the later curve point lies to its right, side is
    // 2, and the point is inside.
    return (side == 2 && orient != 0) || (side == 1 && orient == 0) ? 1 : 0;
}

// World point to fence coordinates: transpose(A) (P - t).
void to_fence(const double* m, const double* P, double* out) {
    // The matrix is stored by rows of four, with the origin in elements 3, 7 and 11. Multiplying
    // by the transpose inverts the map only while the 3 by 3 part is a pure rotation.
    const double d[3] = {P[0] - m[3], P[1] - m[7], P[2] - m[11]};
    for (int k = 0; k < 3; ++k)
        out[k] = d[0] * m[k] + d[1] * m[4 + k] + d[2] * m[8 + k];
}

// The n points (unweighted) in fence coordinates into local (null when its
// scratch failed: code 33), with their box.
bool map_to_fence(const double* m, int32_t n, const double* points, const double* weights, double* local,
                  double* min, double* max, int32_t* rc) {
    if (!local) {
        *rc = BSNOSTKMEMORY;
        return false;
    }
    for (int32_t i = 0; i < n; ++i) {
        double P[3];
        point_at(points, weights, i, P);
        to_fence(m, P, local + 3 * i);
    }
    // The weights were divided out above, so the box is taken of plain points.
    BSbx2(rc, &n, local, nullptr, min, max);
    return true;
}

} // namespace

extern "C" {

// The return value is TRUE even if the closest point search fails, so rc decides whether the
// answer counts.
BSboolean BSprptoncv(int32_t* rc, BScurve* curve, const double* point, double* par, BSboolean* on) {
    *rc = 0;
    RcLog log(rc, "BSprptoncv");
    *on = FALSE;
    // Clears the pointer in the caller's curve, so that later calls do not read weights of a curve
    // that has none.
    if (!curve->rational) curve->weights = nullptr;
    double min[3], max[3];
    BSbx2(rc, &curve->num_poles, curve->poles, curve->weights, min, max);
    const int32_t dim = 3;
    // With positive weights a curve stays within the box of its poles, so a point outside cannot
    // be on it. This exit leaves par unwritten.
    if (!BSptinbx(rc, point, min, max, &dim)) return TRUE;
    double foot[3], d = 0.0;
    BSmdstptcv(curve, point, par, foot, &d, rc);
    if (*rc == 0 && d < BSparameters[BSTOLDIST]) *on = TRUE;
    return TRUE;
}

// Sets where to 1 at an end, 2 between the ends and 0 elsewhere. t is written only for 1 and 2,
// and a degenerate segment leaves both unwritten.
void BSprptonln(const double* p0, const double* p1, const double* point, int32_t* where, double* t,
                int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSprptonln");
    double v[3];
    sub3(v, p0, p1);
    const double zt = BSparameters[BSTOLZERO], vv = lensq3(v);
    if (vv <= zt * zt) {
        *rc = BSDEGEN;
        return;
    }
    const double dsq = BSparameters[BSTOLSQDIST];
    // Ends come before the interior test, so a point near an end is reported as that end with an
    // exact 0 or 1.
    if (distsq3(point, p0) < dsq) {
        *where = 1;
        *t = 0.0;
        return;
    }
    if (distsq3(point, p1) < dsq) {
        *where = 1;
        *t = 1.0;
        return;
    }
    // The foot on the line; a segment shorter than sqrt(zero_tol) has its
    // first end as the foot.
    double F[3];
    copy3(F, p0);
    if (vv >= zt) {
        double w[3];
        sub3(w, p0, point);
        const double s = dot3(w, v) / vv;
        for (int c = 0; c < 3; ++c)
            F[c] = p0[c] + s * v[c];
    }
    *where = 0;
    double a[3], b[3];
    // The vectors from p0 to F and from F to p1 agree in direction only if F lies strictly between
    // the ends. On a segment from 0 to 10 a foot at 12 gives 12 times -2, which is negative. When
    // F was left at p0, the product is 0 and only the end tests can report a hit.
    sub3(a, p0, F);
    sub3(b, F, p1);
    if (dot3(a, b) > 0.0 && distsq3(point, F) < dsq) {
        *where = 2;
        *t = len3(a) / std::sqrt(vv);
    }
}

} // extern "C"

namespace {

// Turns the three-way result of BSprptonln into on or off, with ends deciding whether the end
// points count. A point off the segment is a successful call that leaves t unwritten.
BSboolean on_segment(int32_t* rc, const double* p0, const double* p1, const double* point, double* t,
                     BSboolean* on, bool ends) {
    int32_t where = 0;
    BSprptonln(p0, p1, point, &where, t, rc);
    if (*rc != 0) {
        // Callers of the two wrappers below see the general failure code for a degenerate segment.
        if (*rc == BSDEGEN) *rc = BSFAIL;
        return FALSE;
    }
    *on = (where == 2 || (ends && where == 1)) ? TRUE : FALSE;
    return TRUE;
}

} // namespace

extern "C" {

BSboolean BSpt_on_lne(int32_t* rc, const double* p0, const double* p1, const double* point, double* t,
                      BSboolean* on) {
    *rc = 0;
    RcLog log(rc, "BSpt_on_lne");
    // The end points count as on the segment.
    return on_segment(rc, p0, p1, point, t, on, true);
}

BSboolean BSpt_on_ln2(int32_t* rc, const double* p0, const double* p1, const double* point, double* t,
                      BSboolean* on) {
    *rc = 0;
    RcLog log(rc, "BSpt_on_ln2");
    // Only the interior counts; a point within tolerance of an end is reported as off.
    return on_segment(rc, p0, p1, point, t, on, false);
}

// Code 0 means off the arc, 1 on it, 2 at its start and 3 at its end. The tests go from plane to
// end points to radius to angle, and each one relies on those before it. The arc runs
// counter-clockwise about the normal.
void BSptonarc(const double* centre, const double* start, const double* end, const double* normal,
               int16_t dirs_given, const double* sdir, const double* edir, const double* point, int16_t* code,
               int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSptonarc");
    const double dt = BSparameters[BSTOLDIST], dsq = BSparameters[BSTOLSQDIST];
    double W[3];
    sub3(W, centre, point);
    // The projection is a distance only for a normal of unit length, which the caller must supply.
    if (std::fabs(dot3(W, normal)) > dt) {
        *code = 0;
        return;
    }
    if (distsq3(point, start) <= dsq) {
        *code = 2;
        return;
    }
    if (distsq3(point, end) <= dsq) {
        *code = 3;
        return;
    }
    const double dr = len3(W) - dist3(start, centre);
    // The radius is taken from the start point; the end point is not compared with it.
    if (dr * dr > dsq) {
        *code = 0;
        return;
    }
    // Start and end at the same place mean a full circle, so a point at the right radius is on it
    // without an angle test.
    if (dist3(start, end) <= dt) {
        *code = 1;
        return;
    }
    double u0[3], u1[3];
    // Given directions are used unchanged and must be unit vectors from the centre; otherwise they
    // are derived from the two end points.
    if (dirs_given) {
        copy3(u0, sdir);
        copy3(u1, edir);
    } else {
        sub3(u0, centre, start);
        sub3(u1, centre, end);
        if (!norvec(rc, u0) || !norvec(rc, u1)) return;
    }
    double c1[3], c2[3], x[3];
    // c1 points from the start direction into the arc and c2 from the end direction back into it.
    // For a quarter from +x to +y about +z, c1 is +y and c2 is +x.
    cross3(normal, u0, c1);
    cross3(u1, normal, c2);
    cross3(u0, u1, x);
    // The sign tells an arc below half a turn from a larger one. At exactly half a turn the cross
    // product vanishes and its sign is unreliable, so the case is set to -1 and joins the larger
    // arcs.
    const double s = std::fabs(dot3(u0, u1) + 1.0) <= dt ? -1.0 : dot3(x, normal);
    double v[3];
    copy3(v, W);
    if (!norvec(rc, v) || !norvec(rc, c1) || !norvec(rc, c2)) return;
    const double e1 = dot3(v, c1), e2 = dot3(v, c2);
    // A small arc is the common part of two half planes, so both values must be positive. A larger
    // arc is their union, so one is enough: from +x to -y the long way, only the quarter between
    // -y and +x fails both tests.
    if (s >= 0.0)
        *code = e1 > 0.0 && e2 > 0.0 ? 1 : 0;
    else
        *code = e1 >= 0.0 || e2 >= 0.0 ? 1 : 0;
}

// Sets where to 0 outside, 1 inside and 2 on the boundary. With orient_given the sense is read
// from orient, otherwise it is computed and stored there for reuse. The side is judged in x and y.
void BSpt_in_cv(BScurve* curve, const double* point, int16_t orient_given, int16_t* orient, int32_t* where,
                int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSpt_in_cv");
    if (!curve->rational) curve->weights = nullptr;
    double kt = 0.0;
    BScvkttol2(curve->order, curve->knots, curve->num_poles, curve->poles, curve->weights, &kt, rc);
    if (*rc != 0) return;
    if (!curve->phy_closed || !curve->planar) {
        *rc = BSINARG;
        return;
    }
    const double dt = BSparameters[BSTOLDIST], dsq = BSparameters[BSTOLSQDIST];
    // A closed curve with two poles has shrunk to a point, so it has no inside: a point is on it
    // or outside. Poles that are apart cannot close and are refused.
    if (curve->num_poles == 2) {
        double P0[3], P1[3];
        point_at(curve->poles, curve->weights, 0, P0);
        point_at(curve->poles, curve->weights, 1, P1);
        if (distsq3(P0, P1) > dsq) {
            *rc = BSINARG;
            return;
        }
        const double M[3] = {0.5 * (P0[0] + P1[0]), 0.5 * (P0[1] + P1[1]), 0.5 * (P0[2] + P1[2])};
        if (!orient_given) *orient = 1;
        *where = distsq3(M, point) < dsq ? 2 : 0;
        return;
    }
    // The sense is found before the box test, so orient is filled in even for a point that turns
    // out to be far away.
    int16_t sense = orient_given ? *orient : 0;
    if (!orient_given) {
        polygon_sense(curve, &sense, rc);
        if (*rc != 0) return;
        *orient = sense;
    }
    double min[3], max[3];
    BSbx2(rc, &curve->num_poles, curve->poles, curve->weights, min, max);
    // Skips the closest point search for points clearly outside the poles' box.
    for (int c = 0; c < 3; ++c)
        if (point[c] < min[c] - dt || point[c] > max[c] + dt) {
            *where = 0;
            return;
        }
    // Must be declared before the search, so that the arrays are released on each return that
    // follows.
    Minima m;
    BSmdistptcv(curve, point, &m.n_int, &m.n_min, &m.params, &m.dist, &m.intervals, rc);
    if (*rc != 0) return;
    // Neither a single closest point nor a stretch of equally near ones leaves nothing to judge
    // the side by.
    if (m.n_min == 0 && m.n_int == 0) {
        *rc = BSFAIL;
        return;
    }
    if (m.dist < dt) {
        *where = 2;
        return;
    }
    // At the centre of a circle the whole curve is equally near and there may be no single
    // minimum, so the first interval value serves instead.
    const double u = m.n_min > 0 ? m.params[0] : m.intervals[0];
    const int32_t w = side_of_closest(curve, point, u, kt, true, sense, rc);
    if (*rc == 0) *where = w;
}

// Runs a polyline curve through the vertices, finds its closest point and decides there: by the
// turn at a corner, otherwise by the side of the edge. The first vertex must be repeated at the
// end. The results in where are those of BSpt_in_cv.
void BSpt_in_plg(int32_t n, const double* vertices, const double* point, int16_t orient_given, int16_t* orient,
                 int32_t* where, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSpt_in_plg");
    const double dt = BSparameters[BSTOLDIST];
    if (n < 2) {
        *rc = BSINARG;
        return;
    }
    const double* last = vertices + 3 * static_cast<long>(n - 1);
    for (int c = 0; c < 3; ++c)
        if (std::fabs(vertices[c] - last[c]) > dt) {
            *rc = BSINARG;
            return;
        }
    double min[3], max[3];
    BSbx2(rc, &n, vertices, nullptr, min, max);
    for (int c = 0; c < 3; ++c)
        if (point[c] < min[c] - 0.01 * dt || point[c] > max[c] + 0.01 * dt) {
            *where = 0;
            return;
        }
    // Sized for order 2, which needs n poles and n + 2 knots. The curve below only borrows these
    // arrays, so they must outlive it.
    WorkArray<double, 300> poles(3 * static_cast<size_t>(n));
    WorkArray<double, 100> knots(static_cast<size_t>(n) + 2);
    if (!poles.ok() || !knots.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    BScurve pl{};
    pl.poles = poles.data();
    pl.knots = knots.data();
    double normal[3];
    if (!BSlininter(rc, &n, vertices, &pl, normal)) return;
    double p = 0.0, foot[3], d = 0.0;
    BSmdstptcv(&pl, point, &p, foot, &d, rc);
    if (*rc != 0) return;
    if (d < dt) {
        *where = 2;
        return;
    }
    double kt = 0.0;
    BScvkttol2(pl.order, pl.knots, pl.num_poles, pl.poles, nullptr, &kt, rc);
    if (*rc != 0) return;
    int16_t sense = orient_given ? *orient : 0;
    // Reached only by points inside the box and off the boundary, so orient stays untouched after
    // the earlier exits. BSpts_infnc depends on this.
    if (!orient_given) {
        BSfndstrort(0, 1, n - 1, vertices, &sense, rc);
        if (*rc != 0) return;
        *orient = sense;
    }
    int32_t s = 0;
    if (!BSfindspn(rc, &pl.order, &pl.num_poles, pl.knots, &p, &s)) return;
    const double a = pl.knots[pl.order - 1], b = pl.knots[pl.num_poles];
    // The closing vertex is reached at either end of the range.
    const bool closing = std::fabs(p - a) < kt || std::fabs(p - b) < kt;
    double arriving[3], leaving[3];
    bool vertex = false;
    if (closing) {
        double d0[6], d1[6];
        // At the closing vertex the arriving edge is read at the end of the range and the leaving
        // edge at its start. The derivative follows the point in the array, hence the offset of 3.
        BScveval(&pl, b, 1, d0, rc);
        if (*rc != 0) return;
        BScveval(&pl, a, 1, d1, rc);
        if (*rc != 0) return;
        copy3(arriving, d0 + 3);
        copy3(leaving, d1 + 3);
        vertex = true;
    } else {
        const int32_t one = 1;
        BSboolean two = FALSE;
        double l[6], r[6];
        // Evaluates from both sides; differing results mean that p lies on a vertex between two
        // edges.
        if (!BScveval_b(rc, &pl, &p, &one, nullptr, &two, l, r)) return;
        if (two) {
            copy3(arriving, l + 3);
            copy3(leaving, r + 3);
            vertex = true;
        }
    }
    if (vertex) {
        // A point inside cannot have a convex corner as its nearest boundary point, because one of
        // the two edges would be nearer. On a counter-clockwise polygon the turn from (1,0,0) to
        // (0,-1,0) has z = -1, so the corner is reflex and the point inside.
        double c[3];
        cross3(arriving, leaving, c);
        // Edges that continue almost straight have no clear turn, so such a vertex is treated like
        // the middle of an edge.
        if (len3(c) >= dt) {
            // Nearest to a corner: inside exactly when the corner is reflex.
            *where = sense != 0 ? (c[2] < 0.0 ? 1 : 0) : (c[2] > 0.0 ? 1 : 0);
            return;
        }
    }
    double A[3], F[3];
    // The last edge stands for the closing vertex, since the closest point may have been reported
    // at either end of the range.
    if (closing) {
        copy3(A, pl.poles + 3 * (pl.num_poles - 2));
        copy3(F, pl.poles + 3 * (pl.num_poles - 1));
    } else {
        // With order 2, span s runs from pole s - 1 to pole s, so this is the start of the edge.
        copy3(A, pl.poles + 3 * (s - 1));
        BScveval(&pl, p, 0, F, rc);
        if (*rc != 0) return;
    }
    const int32_t ix = 0, iy = 1;
    int32_t side = 0;
    // Side 1 is the left of the edge, which is the inside of a counter-clockwise polygon.
    if (!BSlftorrght(rc, A, F, point, &ix, &iy, &side)) return;
    *where = (side == 1 && sense != 0) || (side == 2 && sense == 0) ? 1 : 0;
}

// Flags each point 1 if it is in the fence or on its boundary, otherwise 0. The points are moved
// to fence coordinates, where the fence is a polygon in x and y extended along z to depth. Boxes
// settle the whole set if they can, and the rest is decided point by point.
void BSpts_infnc(int32_t n, const double* points, const double* weights, BSplfence* fence, int32_t* flags,
                 int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSpts_infnc");
    if (n < 1 || fence->num_vertices < 2) {
        *rc = BSINARG;
        return;
    }
    const double dt = BSparameters[BSTOLDIST];
    const double* V = fence->vertices;
    bool rectangle = false;
    // Four corners plus the repeated first one may form a rectangle along the axes, for which a
    // box test is exact.
    if (fence->num_vertices == 5) {
        auto x = [V](int i) { return V[3 * i]; };
        auto y = [V](int i) { return V[3 * i + 1]; };
        const double e = std::fabs(x(0) - x(1));
        // A first edge with some extent in x must run along x; otherwise it must run along y. The
        // remaining corners are checked to match.
        if (e > dt)
            rectangle = std::fabs(y(0) - y(1)) < dt && std::fabs(y(2) - y(3)) < dt && std::fabs(x(0) - x(3)) < dt &&
                        std::fabs(x(1) - x(2)) < dt;
        else
            rectangle = std::fabs(y(0) - y(3)) < dt && std::fabs(y(1) - y(2)) < dt && e < dt &&
                        std::fabs(x(3) - x(2)) < dt;
    }
    WorkArray<double, 300> local(3 * static_cast<size_t>(n));
    double pmin[3], pmax[3], fmin[3], fmax[3];
    if (!map_to_fence(fence->matrix, n, points, weights, local.data(), pmin, pmax, rc)) return;
    BSbx2(rc, &fence->num_vertices, V, nullptr, fmin, fmax);
    // The vertices give only the base of the fence, so its box is raised to the full depth.
    fmax[2] = fence->depth;
    auto fill = [&](int32_t v) {
        for (int32_t i = 0; i < n; ++i)
            flags[i] = v;
    };
    if (rectangle) {
        // A rectangle can accept the whole set at once if it lies at least dt inside, or reject it
        // if it lies clear on one axis. A set in between goes on to the single tests.
        bool inside = true, apart = false;
        for (int c = 0; c < 3; ++c) {
            inside = inside && fmin[c] + dt <= pmin[c] && pmax[c] + dt <= fmax[c];
            apart = apart || fmax[c] + dt < pmin[c] || pmax[c] + dt < fmin[c];
        }
        if (inside) return fill(1);
        if (apart) return fill(0);
    } else if (!BSbxint(rc, pmin, pmax, fmin, fmax)) {
        return fill(0);
    }
    // The polygon's sense is the same for every point: computed once, by
    // the first call that gets as far as needing it.
    int16_t sense = -1;
    for (int32_t i = 0; i < n; ++i) {
        double* L = local.data() + 3 * i;
        if (L[2] < -dt || L[2] > fence->depth + dt) {
            flags[i] = 0;
            continue;
        }
        // The depth has been checked, so the point is dropped into the plane of the polygon for
        // the test in x and y.
        L[2] = 0.0;
        int32_t where = 0;
        BSpt_in_plg(fence->num_vertices, V, L, sense != -1, &sense, &where, rc);
        // An error ends the loop and leaves the flags of the remaining points unwritten.
        if (*rc != 0) return;
        flags[i] = where == 1 || where == 2 ? 1 : 0;
    }
}

// The same test for a fence bounded by a closed curve, with the same flags. The side is taken
// directly at the closest point of the curve, without the corner handling of polygons.
void BSptsincfnc(int32_t n, const double* points, const double* weights, BScvfence* fence, int32_t* flags,
                 int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSptsincfnc");
    if (n < 1) {
        *rc = BSINARG;
        return;
    }
    BScurve* bd = &fence->boundary;
    if (!bd->rational) bd->weights = nullptr;
    const double dt = BSparameters[BSTOLDIST];
    WorkArray<double, 300> local(3 * static_cast<size_t>(n));
    double pmin[3], pmax[3], fmin[3], fmax[3];
    if (!map_to_fence(fence->matrix, n, points, weights, local.data(), pmin, pmax, rc)) return;
    BSbx2(rc, &bd->num_poles, bd->poles, bd->weights, fmin, fmax);
    fmax[2] = fence->depth;
    // This exit comes before the check of the boundary, so points far away are flagged 0 even if
    // the curve is open or not planar.
    if (!BSbxint(rc, pmin, pmax, fmin, fmax)) {
        for (int32_t i = 0; i < n; ++i)
            flags[i] = 0;
        return;
    }
    if (!bd->phy_closed || !bd->planar) {
        *rc = BSINARG;
        return;
    }
    int16_t sense = 0;
    // Computed once for the whole set, since it depends on the curve alone.
    polygon_sense(bd, &sense, rc);
    if (*rc != 0) return;
    // The points are dropped to z = 0 below, so the box goes back to the plane of the curve.
    fmax[2] = 0.0;
    const double kt = BSparameters[BSTOLKNOT];
    for (int32_t i = 0; i < n; ++i) {
        double* L = local.data() + 3 * i;
        if (L[2] < -dt || L[2] > fence->depth + dt) {
            flags[i] = 0;
            continue;
        }
        L[2] = 0.0;
        bool out = false;
        // A cheap rejection that saves the closest point search for points beside the curve.
        for (int c = 0; c < 3; ++c)
            out = out || L[c] < fmin[c] - 0.01 * dt || L[c] > fmax[c] + 0.01 * dt;
        if (out) {
            flags[i] = 0;
            continue;
        }
        double u = 0.0, foot[3], d = 0.0;
        BSmdstptcv(bd, L, &u, foot, &d, rc);
        if (*rc != 0) return;
        // A point on the boundary counts as inside; this also keeps the ray in side_of_closest
        // from having no length.
        if (d < dt) {
            flags[i] = 1;
            continue;
        }
        // Passing false selects the test that takes the curve points on both sides of the closest
        // point together.
        const int32_t w = side_of_closest(bd, L, u, kt, false, sense, rc);
        // The side is 0 on failure as well, so the error is checked before the flag is stored.
        if (*rc != 0) return;
        flags[i] = w;
    }
}

} // extern "C"
