// Parameters of points on planes, cylinders, cones, spheres and tori from
// their geometric records: angles about the axis and distances along it.
#include "analysis/analysis_detail.h"
#include "analysis/geom_detail.h"
#include "splinemath/bs_conics.h"
#include "splinemath/bs_geomsf.h"
#include "splinemath/bs_linedist.h"
#include "splinemath/bs_point_in.h"

#include <algorithm>
#include <cmath>

using namespace splinemath::detail;

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kPi = 3.1415926535897932384626433832795;

// Knot range of one direction of the described surface.
struct Range {
    double lo, hi;
    // Maps a fraction of the knot range linearly: with lo = 2 and hi = 6, at(0.25) is 3. at(0)
    // gives lo exactly, which matters because the seam code compares with ==.
    double at(double fraction) const { return lo + fraction * (hi - lo); }
};

// The usable range starts at knot order - 1 and ends at knot num_poles. For order 3 and 9 poles
// these are knots 2 and 9.
Range u_range(const BSsurface* sf) {
    return {sf->u_knots[sf->u_order - 1], sf->u_knots[sf->u_num_poles]};
}
Range v_range(const BSsurface* sf) {
    return {sf->v_knots[sf->v_order - 1], sf->v_knots[sf->v_num_poles]};
}

// Fills the record's properties when they are not filled yet.
bool ensure_props(BSgeomsf* g, void (*prop)(BSgeomsf*, int32_t*), int32_t* rc) {
    // The comma expression sets the error code and returns false in one statement. Callers set *rc
    // to 0 beforehand, since an already filled record leaves *rc untouched and the last line
    // judges by it.
    if (!g || !g->surf) return *rc = BSNULL, false;
    if (!g->props_done) prop(g, rc);
    return *rc == 0;
}

// angle_tol scaled for a circle of radius r below 1, at most 100 times.
double scaled_angle_tol(double r) {
    // A fixed distance error spans a larger angle on a smaller circle, so the tolerance grows as 1
    // / r: ten times at r = 0.1, and capped at 100 times from r = 0.01 down. A radius of zero or
    // of 1 and more takes the plain tolerance.
    const double at = tol(BSTOLANGLE);
    return r < 1.0 && r > 0.0 ? std::min(at / r, 100.0 * at) : at;
}

// Gives each point status 0 and parameters (0, 0) in advance, so the loops can reject a point with
// a bare continue. In the cylinder, torus, cone and sphere loops one element may already be
// written when that happens, so uv means nothing where the status is 0.
void clear(int32_t count, double* uv, int16_t* status) {
    for (int32_t i = 0; i < count; ++i)
        uv[2 * i] = uv[2 * i + 1] = 0.0, status[i] = 0;
}

// The loops work in a fixed element order, such as circle before line, and this restores u before
// v when the surface is parametrized the other way round.
void swap_pairs(int32_t count, double* uv) {
    for (int32_t i = 0; i < count; ++i)
        std::swap(uv[2 * i], uv[2 * i + 1]);
}

// Seam of a closed direction (element e of every pair): a start value at the
// seam takes the end value when the sequence moves away from the start.
void seam_pairs(int32_t n, double* uv, int e, double lo, double hi) {
    // Tests for the seam use ==, so they catch values that were set to lo or computed as exactly
    // lo, and not values merely close to it. A single point is left as it is.
    auto x = [&](int32_t i) -> double& { return uv[2 * i + e]; };
    if (n == 2) {
        const double mid = 0.5 * (lo + hi);
        // Two points show no direction of travel, so the half of the range decides: with a range
        // of 0 to 6.28, the pair (0, 4) becomes (6.28, 4), while (0, 2) stays. At most one end is
        // moved, so the pair cannot collapse onto hi.
        if (x(0) == lo) {
            if (x(1) > mid) x(0) = hi;
        } else if (x(1) == lo && x(0) > mid) {
            x(1) = hi;
        }
    } else if (n >= 3) {
        // The neighbours show the direction: 0, 5.5, 5.0 falls after the start, so the start is
        // really 6.28. At the other end, 4, 5, 0 rises into the seam and its last value becomes
        // 6.28.
        if (x(0) == lo && x(2) < x(1)) x(0) = hi;
        if (x(n - 1) == lo && x(n - 3) < x(n - 2)) x(n - 1) = hi;
    }
}

// Line through two points (6 doubles).
void line_of(const double* a, const double* b, double* line) {
    copy3(line, a);
    copy3(line + 3, b);
}

void point_along(const double* p, double s, const double* d, double* out) {
    for (int c = 0; c < 3; ++c)
        out[c] = p[c] + s * d[c];
}

// Cylinder loop; see BSprptscyl.
void cylinder_params(BSgeomsf* g, int32_t count, const double* points, int16_t angles, double* uv,
                     int16_t* status, int32_t* rc) {
    const BSsurface* sf = g->surf;
    // The straight direction is recognised by its two poles. Inside the loop u stands for the
    // circular element and v for the line element, whichever surface direction they belong to.
    const bool v_line = sf->v_num_poles == 2;
    const Range line = v_line ? v_range(sf) : u_range(sf);
    const Range circ = v_line ? u_range(sf) : v_range(sf);
    const double dtol = tol(BSTOLDIST), dsq = tol(BSTOLSQDIST);
    const bool partial = g->type == 4 && g->bounded;
    const double sweep = partial ? g->dim[2] : kTwoPi;
    double axis_line[6], seam0[3], seam1[3];
    line_of(g->pnt[0], g->pnt[1], axis_line);
    // The two straight edges of a partial cylinder start at pnt[2] and pnt[3] and run dim[1], the
    // height, along the axis.
    point_along(g->pnt[2], g->dim[1], g->axis, seam0);
    point_along(g->pnt[3], g->dim[1], g->axis, seam1);
    for (int32_t i = 0; i < count; ++i) {
        const double* P = points + 3 * i;
        double F[3];
        // F, the foot of the point on the axis, settles the position along the line, and the
        // direction from F to the point settles the angle.
        BSproj0(rc, P, axis_line, F);
        // A failure returns at once, before the seam and swap steps at the end. The elements may
        // then still be in working order, so uv is usable just when *rc is 0.
        if (*rc != 0) return;
        double& u = uv[2 * i];
        double& v = uv[2 * i + 1];
        int16_t st = 0;
        if (g->bounded) {
            if (distsq3(F, g->pnt[0]) < dsq) {
                // Feet within tolerance of an end take the exact range limit. A nonzero
                // orientation puts pnt[0] at line.lo; zero reverses the line direction.
                v = g->orientation ? line.lo : line.hi, st = 1;
            } else if (distsq3(F, g->pnt[1]) < dsq) {
                v = g->orientation ? line.hi : line.lo, st = 1;
            } else {
                double a[3], b[3];
                if (!unit_diff(rc, F, g->pnt[0], a) || !unit_diff(rc, g->pnt[1], F, b)) return;
                // Both directions must agree with the axis, which holds when F lies strictly
                // between the two end points. Beyond either end one of them flips and the status
                // stays 0.
                if (dot3(a, g->axis) > 0.0 && dot3(b, g->axis) > 0.0) {
                    // With dim[1] = 10 and a foot 2.5 from pnt[0], t is 0.25; with orientation 0
                    // the point lies at 0.75 of the range instead.
                    const double t = dist3(F, g->pnt[0]) / g->dim[1];
                    v = line.at(g->orientation ? t : 1.0 - t), st = 1;
                }
            }
        } else {
            // An unbounded cylinder has no ends to measure from, so v keeps the 0 from clear and
            // the point goes on to the angle.
            st = 1;
        }
        if (st == 0) continue;
        const double r = dist3(P, F);
        if (r < dtol) continue; // on the axis
        // The edges are tested by distance before any angle is computed, so points on them get the
        // exact end value, which an angle close to 0 or to the sweep would not guarantee.
        if (partial) {
            double d = 0.0;
            BSdistptli(rc, P, g->pnt[2], seam0, &d);
            if (*rc != 0) return;
            if (d < dtol) {
                u = angles ? 0.0 : circ.lo, status[i] = 2;
                continue;
            }
            BSdistptli(rc, P, g->pnt[3], seam1, &d);
            if (*rc != 0) return;
            if (d < dtol) {
                u = angles ? g->dim[2] : circ.hi, status[i] = 2;
                continue;
            }
        }
        double D[3], par = 1.0, ang = 0.0;
        if (!unit_diff(rc, P, F, D)) return;
        int16_t on = 0;
        {
            // The block confines the guard, and with it the widened angular tolerance, to the one
            // BSarcangpar call.
            TolGuard guard(rc, BSTOLANGLE, scaled_angle_tol(g->dim[0]));
            if (*rc != 0) return;
            BSarcangpar(g->axis, g->xdir, sweep, D, &par, &ang, &on, rc);
        }
        if (*rc != 0) return;
        // A direction outside the arc rejects the point on a bounded cylinder, while an unbounded
        // one keeps the result.
        if (!on && g->bounded) continue;
        u = angles ? ang : circ.at(par);
        // Status 2 means on the surface, 1 means that parameters exist but the point lies off it.
        // For radius 5, a point 5 from the axis gets 2 and a point 7 from it gets 1.
        status[i] = std::fabs(r - g->dim[0]) < dtol ? 2 : 1;
    }
    // This must come before the swap, because the circular value is still element 0 here.
    if (g->type == 2) seam_pairs(count, uv, 0, angles ? 0.0 : circ.lo, angles ? kTwoPi : circ.hi);
    if (!v_line) swap_pairs(count, uv);
}

// Torus loop; see BSprptstor.
void torus_params(BSgeomsf* g, int32_t count, const double* points, int16_t angles, double* uv, int16_t* status,
                  int32_t* rc) {
    const BSsurface* sf = g->surf;
    const double dtol = tol(BSTOLDIST);
    // pr is the range of the profile circle and ro that of the rotation about the axis. first and
    // second in the loop follow that order until the swap at the end.
    const Range pr = g->uv_swapped ? v_range(sf) : u_range(sf);
    const Range ro = g->uv_swapped ? u_range(sf) : v_range(sf);
    const bool partial = g->type == 7;
    // A torus of type 7 may still sweep a full turn in either direction, so each direction is
    // judged by its own sweep, within 1e-10.
    const bool full_profile = !partial || std::fabs(g->dim[2] - kTwoPi) < 1e-10;
    const bool full_rotation = !partial || std::fabs(g->dim[3] - kTwoPi) < 1e-10;
    double A[3], B[3], y[3], last1[3], last2[3], last3[3], lastn[3];
    copy3(A, g->pnt[0]);
    point_along(A, 1.0, g->axis, B);
    // y completes the frame in which the rotation angle is measured from xdir about the axis; py
    // does the same for the profile angle, measured from dir3 about ydir.
    cross3(g->axis, g->xdir, y);
    if (!norvec(rc, y)) return;
    double py[3];
    cross3(g->ydir, g->dir3, py);
    if (!norvec(rc, py)) return;
    if (partial) {
        // The last profile arc: the first one turned by the rotation sweep.
        const int16_t along = 1;
        double tip[3], ntip[3];
        // BSroto turns points about a line, so the normal is carried over as a point: the tip of
        // ydir set at pnt[1] is turned, and the turned centre is subtracted again to give lastn.
        point_along(g->pnt[1], 1.0, g->ydir, tip);
        if (!BSroto(rc, A, B, &along, &g->dim[3], g->pnt[1], last1) ||
            !BSroto(rc, A, B, &along, &g->dim[3], g->pnt[2], last2) ||
            !BSroto(rc, A, B, &along, &g->dim[3], g->pnt[3], last3) ||
            !BSroto(rc, A, B, &along, &g->dim[3], tip, ntip))
            return;
        minus(lastn, ntip, last1);
    }
    for (int32_t i = 0; i < count; ++i) {
        const double* P = points + 3 * i;
        double line[6], F[3], Q[3];
        line_of(A, B, line);
        BSproj0(rc, P, line, F);
        if (*rc != 0) return;
        // Removes the part of P along the axis, so that Q lies in the plane through A at right
        // angles to the axis and its angle there is the rotation.
        for (int c = 0; c < 3; ++c)
            Q[c] = A[c] + (P[c] - F[c]);
        if (dist3(Q, A) < dtol) continue; // on the axis: not on the torus
        int16_t quad = 0;
        double theta = 0.0;
        BSangqdofpt(FALSE, A, g->xdir, y, g->axis, Q, &quad, &theta, rc);
        if (*rc != 0) return;
        // An angle just short of a full turn is the start of the rotation, so it is folded back to
        // 0.
        if (std::fabs(theta - kTwoPi) < 1e-10) theta = 0.0;
        double Pp[3];
        const int16_t back = 0;
        // Turns the point back by its own rotation into the plane of the first profile. A point at
        // theta = 1.2 is turned by -1.2, and the profile tests below can then all use pnt[1],
        // pnt[2] and pnt[3].
        if (!BSroto(rc, A, B, &back, &theta, P, Pp)) return;
        double& first = uv[2 * i];
        double& second = uv[2 * i + 1];
        int16_t st = 1;
        if (full_profile) {
            if (dist3(Pp, g->pnt[2]) < dtol) {
                first = angles ? 0.0 : pr.lo;
            } else {
                double phi = 0.0;
                BSangqdofpt(FALSE, g->pnt[1], g->dir3, py, g->ydir, Pp, &quad, &phi, rc);
                if (*rc != 0) return;
                if (!partial && std::fabs(phi - kTwoPi) < 1e-10) phi = 0.0;
                double par = 0.0;
                // BSangarctou takes the sweep and the angle and gives the fraction that pr.at maps
                // to a knot value. The caller gets phi itself when angles is nonzero.
                BSangarctou(kTwoPi, phi, &par, rc);
                if (*rc != 0) return;
                first = angles ? phi : pr.at(par);
            }
        } else if (dist3(Pp, g->pnt[2]) < dtol) {
            first = angles ? 0.0 : pr.lo;
        } else if (dist3(Pp, g->pnt[3]) < dtol) {
            first = angles ? g->dim[2] : pr.hi;
        } else {
            double foot[3], W[3], par = 0.0, ang = 0.0;
            int16_t on = 0;
            BSproj1(rc, g->pnt[1], g->ydir, Pp, foot);
            if (!unit_diff(rc, Pp, foot, W)) return;
            {
                TolGuard guard(rc, BSTOLANGLE, scaled_angle_tol(g->dim[2]));
                if (*rc != 0) return;
                BSarcangpar(g->ydir, g->dir3, g->dim[2], W, &par, &ang, &on, rc);
            }
            if (*rc != 0) return;
            // Outside a partial profile the point has no place on the surface and keeps status 0.
            if (!on) continue;
            if (std::fabs(ang - kTwoPi) < 1e-10) ang = 0.0;
            first = angles ? ang : pr.at(par);
        }
        int16_t code = 0;
        if (!partial) {
            // Points on the first profile circle take the exact start value instead of a theta
            // that rounding may have moved off it. pnt[2] is passed as both start and end, for a
            // closed circle.
            BSptonarc(g->pnt[1], g->pnt[2], g->pnt[2], g->ydir, 1, g->dir3, g->dir3, P, &code, rc);
            if (*rc != 0) return;
            double par = 0.0;
            if (code == 0) BSangarctou(kTwoPi, theta, &par, rc);
            if (*rc != 0) return;
            second = code ? (angles ? 0.0 : ro.lo) : (angles ? theta : ro.at(par));
        } else {
            // Rejects rotations past the sweep: with dim[3] = 1.5, a theta of 1.6 is dropped.
            // After a full rotation nothing lies outside.
            if (!full_rotation && theta >= g->dim[3] + 1e-10) continue;
            // The first profile is tested before the last. When a type 7 torus makes a full turn
            // both arcs coincide, and this order gives such points the start value.
            BSptonarc(g->pnt[1], g->pnt[2], g->pnt[3], g->ydir, 1, g->dir3, g->dir4, P, &code, rc);
            if (*rc != 0) return;
            if (code) {
                second = angles ? 0.0 : ro.lo;
            } else {
                BSptonarc(last1, last2, last3, lastn, 0, nullptr, nullptr, P, &code, rc);
                if (*rc != 0) return;
                double par = 0.0;
                if (code == 0) BSangarctou(g->dim[3], theta, &par, rc);
                if (*rc != 0) return;
                second = code ? (angles ? g->dim[3] : ro.hi) : (angles ? theta : ro.at(par));
            }
        }
        // The point turned back into the profile plane is on the torus when its distance from the
        // profile centre pnt[1] equals the profile radius dim[0].
        if (std::fabs(dist3(Pp, g->pnt[1]) - g->dim[0]) < dtol) st = 2;
        status[i] = st;
    }
    // Here the swap comes first, unlike in the cylinder loop, because the closed flags and ranges
    // below are those of the surface's own u and v.
    if (g->uv_swapped) swap_pairs(count, uv);
    if (sf->u_phy_closed) {
        const Range r = u_range(sf);
        seam_pairs(count, uv, 0, angles ? 0.0 : r.lo, angles ? kTwoPi : r.hi);
    }
    if (sf->v_phy_closed) {
        const Range r = v_range(sf);
        seam_pairs(count, uv, 1, angles ? 0.0 : r.lo, angles ? kTwoPi : r.hi);
    }
}


// Rotation of an apex point continued from the two points before it (or
// after it, from the start): the rate of rotation per step along the line
// direction is kept. first/second: the rotation and line elements.
void extrapolate_apex(double* uv, int32_t at, int32_t n1, int32_t n2, int fe, int se, double ktol,
                      const Range& rot, bool from_start) {
    auto f = [&](int32_t i) -> double& { return uv[2 * i + fe]; };
    auto s = [&](int32_t i) { return uv[2 * i + se]; };
    // a is the line step between the two neighbours, b their change of rotation and cc the line
    // distance from the nearer one to the apex. n1 must be the neighbour next to the apex and n2
    // the one beyond it.
    const double a = std::fabs(s(n2) - s(n1)), b = std::fabs(f(n2) - f(n1)), cc = std::fabs(s(n1) - s(at));
    double r;
    // Without a measurable line step the rate b / a would divide by almost zero, so the rotation
    // of the nearest point is used.
    if (a < ktol || (from_start && b < ktol)) {
        r = f(n1);
    } else if (b < ktol) {
        r = f(n2);
    } else if (!from_start) {
        // Continues the trend away from n2: with line values 0.4 and 0.2 and rotations 1.0 and 1.2
        // for n2 and n1, the rate is 1, and an apex at line value 0 gets 1.2 + 0.2 = 1.4.
        r = f(n1) <= f(n2) ? f(n1) - (b / a) * cc : f(n1) + (b / a) * cc;
    } else {
        r = f(n2) <= f(n1) ? f(n1) + (b / a) * cc : f(n1) - (b / a) * cc;
    }
    // A steep trend could run past the seam or the edge of the surface, so the result is held
    // within the rotation range. The min and max make clamp valid whichever bound is larger.
    f(at) = std::clamp(r, std::min(rot.lo, rot.hi), std::max(rot.lo, rot.hi));
}

// Placeholder rotation for points at the apex. The main cone loop writes it and the second pass
// replaces it once the neighbours are known; it lies above a full turn in radians.
constexpr double kApexMark = 10.0;

// Cone loop; see BSprptscone.
void cone_params(BSgeomsf* g, int32_t count, double* points, int16_t angles, double* uv, int16_t* status,
                 int32_t* rc) {
    const BSsurface* sf = g->surf;
    const bool v_line = sf->v_num_poles == 2;
    const Range line = v_line ? v_range(sf) : u_range(sf);
    const Range rot = v_line ? u_range(sf) : v_range(sf);
    const double e = tol(BSTOLDIST), dsq = tol(BSTOLSQDIST);
    const bool partial = g->type == 5 && g->bounded;
    const double sweep = partial ? g->dim[5] : kTwoPi;
    const int32_t nu = sf->u_num_poles, nv = sf->v_num_poles;
    // End points of the first and last straight generators, the edges of a partial cone. Poles are
    // stored with u running fastest, so with nu = 9 and nv = 2 the first edge joins poles 0 and 9
    // and the last joins 8 and 17.
    double g0a[3], g0b[3], g1a[3], g1b[3];
    if (nu == 2) {
        pole(sf, 0, g0a), pole(sf, 1, g0b), pole(sf, nu * (nv - 1), g1a), pole(sf, nu * nv - 1, g1b);
    } else {
        pole(sf, 0, g0a), pole(sf, nu, g0b), pole(sf, nu - 1, g1a), pole(sf, nu * nv - 1, g1b);
    }
    double axis_line[6];
    line_of(g->pnt[0], g->pnt[1], axis_line);
    bool seam = true;
    // One allocation serves two flag lists of count entries. The first half marks points found on
    // the axis at the apex, the second half, is_apex, is filled after the loop from the finished
    // parameters.
    WorkArray<uint8_t, 200> apex(static_cast<std::size_t>(count) * 2);
    if (!apex.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    for (int32_t i = 0; i < 2 * count; ++i)
        apex[i] = 0;
    uint8_t* is_apex = apex.data() + count;
    for (int32_t i = 0; i < count; ++i) {
        const double* P = points + 3 * i;
        double F[3], R[3], Rn[3];
        BSproj0(rc, P, axis_line, F);
        if (*rc != 0) return;
        minus(R, P, F);
        const double L = len3(R);
        copy3(Rn, R);
        // A point on the axis has no radial direction; xdir stands in so that a generator can
        // still be built for it.
        if (!normalize3(Rn)) copy3(Rn, g->xdir);
        double gen[6], G[3], A[3];
        // The generator in the point's own half plane, from radius dim[0] at pnt[0] to radius
        // dim[1] at pnt[1].
        point_along(g->pnt[0], g->dim[0], Rn, gen);
        point_along(g->pnt[1], g->dim[1], Rn, gen + 3);
        // The point is dropped at right angles onto the generator, and that foot G onto the axis.
        // A point off the cone thus gets the line position of its nearest place on the slanted
        // line, not of its own height along the axis.
        BSproj0(rc, P, gen, G);
        if (*rc != 0) return;
        BSproj0(rc, G, axis_line, A);
        if (*rc != 0) return;
        double& first = uv[2 * i];
        double& second = uv[2 * i + 1];
        int16_t st = 0;
        for (int end = 0; end < 2 && st == 0; ++end) {
            if (distsq3(A, g->pnt[end]) >= dsq) continue;
            const double* C = end == 0 ? gen : gen + 3;
            if (L < e) {
                // apex_end 2 names the pnt[0] end and 1 the pnt[1] end. On the axis at an end
                // without the apex the point is merely the centre of a rim circle, so it counts as
                // off the surface.
                apex[i] = g->apex_end == (end == 0 ? 2 : 1) ? 1 : 0;
                st = apex[i] ? 2 : 1;
            } else {
                st = distsq3(P, C) < dsq ? 2 : 1;
            }
            // As on the cylinder, a nonzero orientation puts pnt[0] at the low end of the line
            // range, and zero puts it at the high end.
            second = (end == 0) == (g->orientation != 0) ? line.lo : line.hi;
        }
        if (st == 0) {
            // near is an end away from the apex and far the opposite limit, which is the apex
            // point pnt[4] when the cone is unbounded. A lies between them when the directions
            // from the two oppose each other.
            const double* near = g->apex_end == 2 ? g->pnt[1] : g->pnt[0];
            const double* far = !g->bounded ? g->pnt[4] : (g->apex_end == 2 ? g->pnt[0] : g->pnt[1]);
            double a[3], b[3];
            minus(a, A, near);
            minus(b, A, far);
            if (!normalize3(a) || !normalize3(b) || dot3(a, b) >= 0.0) continue;
            st = distsq3(G, P) < dsq ? 2 : 1;
            // Measured along the slant, whose length is dim[4]: a foot 2 from the pnt[0] end of a
            // slant of 8 gives t = 0.25.
            const double t = dist3(G, gen) / g->dim[4];
            second = line.at(g->orientation ? t : 1.0 - t);
        }
        if (distsq3(P, F) < dsq) {
            // On the axis: only the apex has a place on the surface.
            if (apex[i]) first = kApexMark, status[i] = 2;
            continue;
        }
        if (partial) {
            double d = 0.0;
            BSdistptli(rc, P, g0a, g0b, &d);
            if (*rc != 0) return;
            if (d < e) {
                first = angles ? 0.0 : rot.lo, status[i] = st, seam = false;
                continue;
            }
            BSdistptli(rc, P, g1a, g1b, &d);
            if (*rc != 0) return;
            if (d < e) {
                first = angles ? g->dim[5] : rot.hi, status[i] = st, seam = false;
                continue;
            }
        }
        double par = 1.0, ang = 0.0;
        int16_t on = 0;
        {
            // The radius of a cone changes along its axis, so the tolerance is scaled by this
            // point's own distance L from the axis.
            TolGuard guard(rc, BSTOLANGLE, scaled_angle_tol(L));
            if (*rc != 0) return;
            BSarcangpar(g->axis, g->xdir, sweep, Rn, &par, &ang, &on, rc);
        }
        if (*rc != 0) return;
        if (!on && g->bounded) continue;
        first = angles ? ang : rot.at(par);
        status[i] = st;
    }
    // Apex points take the rotation of their neighbours: the first and the
    // last continue the trend of the sequence, any other the previous
    // point's (every apex point, not only the ends, loses its mark).
    const int fe = 0, se = 1;
    const double lo_rot = angles ? 0.0 : rot.lo;
    double ktol = 0.0;
    // The knot tolerance serves extrapolate_apex, which needs two neighbours beyond the apex and
    // is called from four points on; shorter sequences skip the call.
    if (count >= 4) {
        BSsfkttol2(sf->u_order, sf->v_order, sf->u_knots, sf->v_knots, nu, nv, sf->poles,
                   sf->rational ? sf->weights : nullptr, &ktol, rc);
        if (*rc != 0) return;
    }
    // Finds apex points by their line value, which the loop set to exactly line.lo or line.hi at
    // an end. The condition pairs orientation with apex_end: with orientation 0, pnt[0] sits at
    // the high end, so apex_end 2 matches hi.
    auto at_apex = [&](int32_t i) {
        if (status[i] == 0) return false;
        const double s2 = uv[2 * i + se];
        const bool lo = s2 == line.lo, hi = s2 == line.hi;
        return (lo && ((g->orientation == 0 && g->apex_end == 1) || (g->orientation == 1 && g->apex_end == 2))) ||
               (hi && ((g->orientation == 1 && g->apex_end == 1) || (g->orientation == 0 && g->apex_end == 2)));
    };
    for (int32_t i = 0; i < count; ++i)
        is_apex[i] = at_apex(i) ? 1 : 0;
    // The clamp limits must be in the units of the output: radians when angles are asked for, knot
    // values otherwise.
    const Range rot_out = angles ? Range{0.0, sweep} : rot;
    for (int32_t i = 0; i < count; ++i) {
        if (!is_apex[i]) continue;
        double& f = uv[2 * i + fe];
        if (count <= 2) {
            // One or two points show no trend, so the start of the rotation is taken. On a full
            // cone the seam step below then gives this point the rotation of its partner.
            f = lo_rot;
        } else if (i == count - 1) {
            if (count == 3) f = uv[2 * (i - 1) + fe];
            else extrapolate_apex(uv, i, i - 1, i - 2, fe, se, ktol, rot_out, false);
        } else if (i == 0) {
            if (count == 3) f = uv[2 + fe];
            else extrapolate_apex(uv, 0, 1, 2, fe, se, ktol, rot_out, true);
        } else {
            // The loop runs upwards, so an apex point before this one has already lost its mark,
            // while the one after it may still carry it. If both choices fail, the start of the
            // range is used.
            f = uv[2 * (i - 1) + fe] != kApexMark ? uv[2 * (i - 1) + fe] : uv[2 * (i + 1) + fe];
            if (f == kApexMark) f = lo_rot;
        }
        // From three points on, the caller's point is replaced by the exact apex, which is why
        // points is not const.
        if (count >= 3) copy3(points + 3 * i, g->pnt[4]);
    }
    // A full cone's seam follows the sequence; a partial cone has no seam.
    if (!partial && (seam || count > 2)) {
        const double lo = angles ? 0.0 : rot.lo, hi = angles ? kTwoPi : rot.hi;
        auto x = [&](int32_t i) -> double& { return uv[2 * i + fe]; };
        if (count == 2) {
            // In a pair, an end at the seam value takes the other end's rotation: an apex followed
            // by 2.3 becomes (2.3, 2.3), a straight run down one generator.
            if (x(0) == lo) x(0) = x(1);
            else if (x(1) == lo) x(1) = x(0);
        } else if (count >= 3) {
            if (x(0) == lo && x(2) < x(1)) x(0) = hi;
            if (x(count - 1) == lo && x(count - 3) < x(count - 2)) x(count - 1) = hi;
        }
    }
    if (!v_line) swap_pairs(count, uv);
}

// Clamped angle of two unit vectors.
double clamped_angle(const double* a, const double* b) {
    const double d = dot3(a, b);
    // Rounding can push the dot product of two unit vectors past 1 in size, where acos gives NaN.
    // The cut-offs also snap angles within about 1.4e-5 radians of 0 or pi.
    if (d < -0.9999999999) return kPi;
    if (d > 0.9999999999) return 0.0;
    return std::acos(d);
}

// Sphere loop; see BSprptssph. First element: meridian, second: rotation,
// exchanged at the end when the meridians run in v.
void sphere_params(BSgeomsf* g, int32_t count, double* points, int16_t angles, double* uv, int16_t* status,
                   int32_t* rc) {
    const BSsurface* sf = g->surf;
    const bool swapped = g->uv_swapped != 0;
    const Range mer = swapped ? v_range(sf) : u_range(sf), rot = swapped ? u_range(sf) : v_range(sf);
    // Pole index step along the first meridian: 1 when meridians run in u, a whole row of
    // u_num_poles when they run in v. With 9 by 5 poles and swapped directions, row_end is pole 4
    // * 9 = 36.
    const int32_t m = swapped ? sf->u_num_poles : 1; // step along a meridian
    const double* c = g->pnt[0];
    const double r = g->dim[0], e = tol(BSTOLDIST);
    const bool partial = g->type == 8;
    const double sweep = partial ? g->dim[2] : kTwoPi;
    const bool full_rotation = std::fabs(sweep - kTwoPi) < 1e-10;
    double R0[3], first_pole[3], row_end[3], axis_line[6];
    pole(sf, 0, first_pole);
    pole(sf, ((swapped ? sf->v_num_poles : sf->u_num_poles) - 1) * m, row_end);
    if (!unit_diff(rc, first_pole, c, R0)) return;
    line_of(g->pnt[0], g->pnt[1], axis_line);
    double A2[3], A3[3], Nl[3], D[3], E[3], X[3], a2d[3], a3d[3];
    if (partial) {
        const int16_t along = 1;
        // A2 and A3 are the corners pnt[2] and pnt[3] turned by the rotation sweep, so they bound
        // the last meridian of a partial sphere.
        if (!BSroto(rc, g->pnt[0], g->pnt[1], &along, &g->dim[2], g->pnt[2], A2) ||
            !BSroto(rc, g->pnt[0], g->pnt[1], &along, &g->dim[2], g->pnt[3], A3))
            return;
        double t[3];
        if (!unit_diff(rc, A2, c, a2d) || !unit_diff(rc, A3, c, a3d) || !unit_diff(rc, g->pnt[5], c, t)) return;
        cross3(a2d, t, Nl);
        if (!norvec(rc, Nl)) return;
        // D and E are the centres of the first and last parallels, found as the feet of the
        // corners on the axis.
        BSproj0(rc, g->pnt[2], axis_line, D);
        if (*rc == 0) BSproj0(rc, g->pnt[3], axis_line, E);
        if (*rc != 0) return;
        double p1[3], f1[3];
        // The rotation is measured from the radial direction of the second pole of the meridian,
        // because the first one may lie on the axis, where it has no radial direction.
        pole(sf, m, p1);
        BSproj0(rc, p1, axis_line, f1);
        if (*rc != 0 || !unit_diff(rc, p1, f1, X)) return;
    } else {
        copy3(X, g->xdir);
    }
    auto on_arc = [&](const double* centre, const double* s0, const double* s1, const double* n,
                      const double* d0, const double* d1, const double* P) {
        int16_t code = 0;
        BSptonarc(centre, s0, s1, n, d0 ? 1 : 0, d0, d1, P, &code, rc);
        // A failed test also yields false, so callers check *rc after each call before they trust
        // a negative answer.
        return *rc == 0 && code != 0;
    };
    for (int32_t i = 0; i < count; ++i) {
        const double* P = points + 3 * i;
        double& first = uv[2 * i];
        double& second = uv[2 * i + 1];
        if (partial) {
            // The corner order encodes the parameters: an odd k is the end of the meridian, and k
            // of 2 or more is the end of the rotation. k = 3, which is A3, gets both upper limits.
            const double* corner[4] = {g->pnt[2], g->pnt[3], A2, A3};
            int k = 0;
            while (k < 4 && dist3(P, corner[k]) >= e)
                ++k;
            if (k < 4) {
                const bool hi_m = k % 2 == 1, hi_r = k >= 2;
                first = angles ? (hi_m ? g->dim[1] : 0.0) : (hi_m ? mer.hi : mer.lo);
                second = angles ? (hi_r ? g->dim[2] : 0.0) : (hi_r ? rot.hi : rot.lo);
                status[i] = 2;
                continue;
            }
        }
        const double dc = dist3(P, c);
        const int16_t on_sphere = std::fabs(dc - r) < e ? 2 : 1;
        int16_t st = 0;
        double S[3];
        if (!partial) {
            if (dc < e) {
                first = angles ? 0.5 * kPi : 0.5 * (mer.lo + mer.hi), st = 1;
            } else {
                if (!unit_diff(rc, P, c, S)) return;
                const double a = clamped_angle(S, R0);
                double par = 0.0;
                BSangarctou(kPi, a, &par, rc);
                if (*rc != 0) return;
                first = angles ? a : mer.at(par), st = on_sphere;
            }
        } else {
            // When the corner lies on the axis its parallel shrinks to a point and there is no arc
            // to test, hence the distance check first.
            const bool first_par = dist3(g->pnt[2], D) >= e && on_arc(D, g->pnt[2], A2, g->axis, nullptr, nullptr, P);
            if (*rc != 0) return;
            const bool last_par =
                !first_par && dist3(g->pnt[3], E) >= e && on_arc(E, g->pnt[3], A3, g->axis, nullptr, nullptr, P);
            if (*rc != 0) return;
            if (first_par || last_par) {
                first = first_par ? (angles ? 0.0 : mer.lo) : (angles ? g->dim[1] : mer.hi), st = 2;
            } else {
                const double gg = dot3(g->axis, g->ydir), h = dot3(g->axis, g->dir3);
                double Z[3];
                const bool same = (gg > 0 && h > 0) || (gg < 0 && h < 0);
                const double sign = same ? (gg <= h ? -1.0 : 1.0) : (gg > 0 && h < 0 ? 1.0 : -1.0);
                for (int k = 0; k < 3; ++k)
                    Z[k] = sign * g->axis[k];
                if (dc < e) continue;
                if (!unit_diff(rc, P, c, S)) return;
                const double a = clamped_angle(S, Z), a2 = clamped_angle(g->ydir, Z), a3 = clamped_angle(g->dir3, Z);
                // a2 and a3 are the angles of the meridian's start and end from Z, and the result
                // counts from a2: with a2 = 0.5, a3 = 2.0 and a = 1.1 the meridian angle is 0.6.
                if (a < a2 - 1e-10 || a > a3 + 1e-10) continue;
                double par = 0.0;
                BSangarctou(g->dim[1], a - a2, &par, rc);
                if (*rc != 0) return;
                first = angles ? a - a2 : mer.at(par), st = on_sphere;
            }
        }
        if (partial) {
            // Points on the two bounding meridians get the exact rotation limits. The first
            // meridian is tested first, so it wins if the two coincide.
            const bool m0 = on_arc(c, g->pnt[2], g->pnt[3], g->xdir, g->ydir, g->dir3, P);
            if (*rc != 0) return;
            const bool m1 = !m0 && on_arc(c, A2, A3, Nl, a2d, a3d, P);
            if (*rc != 0) return;
            if (m0 || m1) {
                second = m0 ? (angles ? 0.0 : rot.lo) : (angles ? g->dim[2] : rot.hi);
                status[i] = 2;
                continue;
            }
        }
        double F[3];
        BSproj0(rc, P, axis_line, F);
        if (*rc != 0) return;
        if (dist3(P, F) < e) {
            // On the axis: only the poles of the surface are on it.
            if (dist3(P, first_pole) < e || dist3(P, row_end) < e) {
                second = angles ? 0.0 : rot.lo;
                status[i] = st;
            }
            continue;
        }
        double Rd[3], par = 1.0, ang = 0.0;
        int16_t on = 0;
        if (!unit_diff(rc, P, F, Rd)) return;
        BSarcangpar(g->axis, X, sweep, Rd, &par, &ang, &on, rc);
        if (*rc != 0) return;
        if (!on) continue;
        second = angles ? ang : rot.at(par);
        status[i] = on_sphere == 2 && st == 2 ? 2 : 1;
    }
    const double lo = angles ? 0.0 : rot.lo, hi = angles ? kTwoPi : rot.hi;
    auto sv = [&](int32_t i) -> double& { return uv[2 * i + 1]; };
    const int32_t n = count;
    if (full_rotation && n >= 3) {
        if (sv(0) == lo) {
            // A pole at the start also carries the low value, so the first two entries may both
            // sit there. Both move together when the sequence then falls: 0, 0, 6.0, 5.5, 5.0
            // starts at 6.28, 6.28.
            if (n >= 5 && sv(1) == lo) {
                if (sv(3) < sv(2)) sv(0) = sv(1) = hi;
            } else if (sv(2) < sv(1)) {
                sv(0) = hi;
            }
        }
        if (sv(n - 1) == lo) {
            if (n >= 5 && sv(n - 2) == lo) {
                if (sv(n - 4) < sv(n - 3)) sv(n - 1) = sv(n - 2) = hi;
            } else if (sv(n - 3) < sv(n - 2)) {
                sv(n - 1) = hi;
            }
        }
    }
    // Poles: the rotation is undefined there; take it from the sequence.
    double N[3], Sp[3];
    copy3(N, g->pnt[1]);
    // The second pole lies one diameter from pnt[1], against the axis direction.
    point_along(g->pnt[1], -2.0 * r, g->axis, Sp);
    const double dsq = tol(BSTOLSQDIST);
    // Returns the exact pole that the point coincides with, or null. The pointer refers to the
    // local arrays N and Sp, so it must not outlive this function.
    auto pole_of = [&](int32_t i) -> const double* {
        const double* P = points + 3 * i;
        return distsq3(P, N) < dsq ? N : (distsq3(P, Sp) < dsq ? Sp : nullptr);
    };
    double ktol = 0.0;
    if (n >= 4) {
        BSsfkttol2(sf->u_order, sf->v_order, sf->u_knots, sf->v_knots, sf->u_num_poles, sf->v_num_poles, sf->poles,
                   sf->rational ? sf->weights : nullptr, &ktol, rc);
        if (*rc != 0) return;
    }
    const Range rot_out{lo, angles ? sweep : rot.hi};
    const int32_t ends[2] = {n - 1, 0};
    // Just the two ends are treated; a pole inside the sequence keeps the rotation it already has.
    // With a single point both ends are the same index, so one pass is enough.
    for (int k = 0; k < (n == 1 ? 1 : 2); ++k) {
        const int32_t at = ends[k];
        const double* pp = pole_of(at);
        if (!pp) continue;
        if (n <= 2) {
            sv(at) = lo;
        } else if (n == 3) {
            sv(at) = sv(1);
        } else if (at == n - 1) {
            // The element numbers 1 and 0 name the rotation and the meridian, so this has to run
            // before the final swap.
            extrapolate_apex(uv, at, n - 2, n - 3, 1, 0, ktol, rot_out, false);
        } else {
            extrapolate_apex(uv, 0, 1, 2, 1, 0, ktol, rot_out, true);
        }
        // From three points on, the caller's point is moved onto the exact pole.
        if (n >= 3) copy3(points + 3 * at, pp);
    }
    if (swapped) swap_pairs(count, uv);
}

} // namespace

extern "C" {

void BSprptsrcpl(BSgeomsf* geom, int32_t count, const double* points, double* uv, int16_t* status,
                 int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSprptsrcpl");
    // A count of zero passes with null arrays.
    if (count < 0 || (count > 0 && (!points || !uv || !status))) {
        *rc = BSINARG;
        return;
    }
    clear(count, uv, status);
    if (!ensure_props(geom, BSrecplprop, rc)) return;
    const BSsurface* sf = geom->surf;
    const double du = sf->u_knots[2] - sf->u_knots[1], dv = sf->v_knots[2] - sf->v_knots[1];
    const double dtol = tol(BSTOLDIST);
    const double* o = geom->pnt[0];
    for (int32_t i = 0; i < count; ++i) {
        const double* P = points + 3 * i;
        double F[3];
        // Signed distance of the point from the plane along its normal; stepping back by it gives
        // the foot F.
        const double h = (P[0] - o[0]) * geom->axis[0] + (P[1] - o[1]) * geom->axis[1] +
                         (P[2] - o[2]) * geom->axis[2];
        point_along(P, -h, geom->axis, F);
        // Coordinate along edge e: meet the edge with the line through F
        // along the other edge.
        auto along = [&](const double* edge, const double* other, double len, double lo, double d,
                         double* out) -> int {
            int16_t parallel = 0;
            double dist = 0.0, m[3], n[3];
            // Meeting lines also works for edges that are not at right angles. With edges (1, 0)
            // and (0.6, 0.8), the point (3.4, 0.8) has coordinates 2.8 and 1, whereas a dot
            // product with the first edge would give 3.4.
            BSlldist(rc, F, o, other, edge, &parallel, &dist, n, m);
            // The result is -1 for a failure with *rc set, 0 for a point outside the patch and 1
            // for a coordinate written to *out.
            if (*rc != 0) return -1;
            if (parallel || dist >= dtol) return 0;
            double om[3];
            minus(om, m, o);
            const double s = len3(om);
            // s is a length without sign, so the dot product detects points behind the origin.
            // Within dtol of the origin the direction is mere rounding noise and is ignored.
            if (s > dtol && dot3(om, edge) < 0.0) return 0;
            if (s > len + dtol) return 0;
            *out = std::fabs(s - len) <= dtol ? lo + d : lo + d * s / len;
            return 1;
        };
        double u = 0.0, v = 0.0;
        const int a = along(geom->xdir, geom->ydir, geom->dim[0], sf->u_knots[1], du, &u);
        if (a < 0) return;
        if (a == 0) continue;
        const int b = along(geom->ydir, geom->xdir, geom->dim[1], sf->v_knots[1], dv, &v);
        if (b < 0) return;
        if (b == 0) continue;
        // Written once both coordinates are known, so a rejected point keeps (0, 0) here.
        uv[2 * i] = u, uv[2 * i + 1] = v;
        status[i] = distsq3(P, F) < tol(BSTOLSQDIST) ? 2 : 1;
    }
}

void BSprptscyl(BSgeomsf* geom, int32_t count, const double* points, int16_t angles, double* uv,
                int16_t* status, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSprptscyl");
    if (count < 0 || (count > 0 && (!points || !uv || !status))) {
        *rc = BSINARG;
        return;
    }
    // The outputs are cleared before the properties are filled, so a failure there leaves zeros
    // and status 0 behind.
    clear(count, uv, status);
    if (!ensure_props(geom, BScyl_prop, rc)) return;
    cylinder_params(geom, count, points, angles, uv, status, rc);
}

void BSprptstor(BSgeomsf* geom, int32_t count, const double* points, int16_t angles, double* uv,
                int16_t* status, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSprptstor");
    if (count < 0 || (count > 0 && (!points || !uv || !status))) {
        *rc = BSINARG;
        return;
    }
    clear(count, uv, status);
    if (!ensure_props(geom, BStorus_prp, rc)) return;
    torus_params(geom, count, points, angles, uv, status, rc);
}

// count is read and not changed, but points can be: the cone loop moves points at the apex onto
// it. Callers that need their original coordinates must keep a copy.
void BSprptscone(BSgeomsf* geom, int32_t* count, double* points, int16_t angles, double* uv, int16_t* status,
                 int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSprptscone");
    if (!count || *count < 0 || (*count > 0 && (!points || !uv || !status))) {
        *rc = BSINARG;
        return;
    }
    clear(*count, uv, status);
    if (!ensure_props(geom, BScone_prop, rc)) return;
    cone_params(geom, *count, points, angles, uv, status, rc);
}

// As for the cone, end points at a pole may be overwritten in points. With angles nonzero both
// elements are angles in radians, since both directions of a sphere are circular.
void BSprptssph(BSgeomsf* geom, int32_t* count, double* points, int16_t angles, double* uv, int16_t* status,
                int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSprptssph");
    if (!count || *count < 0 || (*count > 0 && (!points || !uv || !status))) {
        *rc = BSINARG;
        return;
    }
    clear(*count, uv, status);
    if (!ensure_props(geom, BSsph_prop, rc)) return;
    sphere_params(geom, *count, points, angles, uv, status, rc);
}

} // extern "C"
