// Closed-form intersections of lines with planes, spheres and arcs, and of
// two coplanar circles.
#include "splinemath/bs_lineprims.h"

#include "core/detail.h"
#include "core/vec.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_point_in.h"

#include <cmath>

using namespace splinemath::detail;

extern "C" {

// Normalises p1 - p0 and solves for the signed distance along it, so t is a length from p0 and the
// line runs on past both points. The normal is used as given, so num and den are a distance and a
// cosine when it has unit length. A line parallel to the plane leaves point unwritten and returns
// 46 if it lies in the plane, BSNOPOINT if not.
void BSxlnpl(int32_t* rc, const double* normal, const double* plane_point, const double* p0, const double* p1,
             double* point) {
    *rc = 0;
    RcLog log(rc, "BSxlnpl");
    double d[3], w[3];
    sub3(d, p0, p1);
    if (!norvec(rc, d)) return;
    sub3(w, p0, plane_point);
    const double den = dot3(d, normal), num = dot3(normal, w);
    if (std::fabs(den) > BSparameters[BSTOLANGLE]) {
        const double t = num / den;
        for (int c = 0; c < 3; ++c)
            point[c] = p0[c] + t * d[c];
        return;
    }
    *rc = std::fabs(num) < BSparameters[BSTOLDIST] ? 46 : BSNOPOINT;
}

void BSxlnsph(const double* p0, const double* p1, const double* centre, double radius, int16_t* n, double* points,
              int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSxlnsph");
    const double line[6] = {p0[0], p0[1], p0[2], p1[0], p1[1], p1[2]};
    double foot[3];
    if (!BSproj0(rc, centre, line, foot) || *rc) return;
    const double dist = dist3(centre, foot);
    // Tangency is tested before the miss below, so a line passing just outside the sphere, within
    // the tolerance, still yields its foot as one touching point.
    if (std::fabs(radius - dist) < BSparameters[BSTOLDIST]) {
        *n = 1;
        for (int c = 0; c < 3; ++c)
            points[c] = foot[c];
        return;
    }
    if (radius < dist) {
        *n = 0;
        return;
    }
    // Half the chord length: radius 5 and distance 3 give 4. The tests above leave dist below
    // radius, which keeps acos in its domain.
    const double h = radius * std::sin(std::acos(dist / radius));
    double d[3];
    sub3(d, p0, p1);
    if (!norvec(rc, d)) return;
    for (int c = 0; c < 3; ++c) {
        points[c] = foot[c] + h * d[c];
        points[3 + c] = foot[c] - h * d[c];
    }
    *n = 2;
}

// Takes the crossings of the line with the sphere about centre as candidates, then keeps those on
// the arc and, unless unbounded is set, on the segment p0..p1. sdir and edir are read only when
// vectors_given is set. points needs room for two points.
void BSxlnarc(const double* p0, const double* p1, int16_t unbounded, const double* centre, const double* start,
              const double* end, const double* normal, double radius, int16_t vectors_given, const double* sdir,
              const double* edir, int32_t* n, double* points, int32_t* rc) {
    *rc = 0;
    *n = 0;
    RcLog outer(rc, "BSxlnarc");
    RcLog inner(rc, "xlnarc");
    const double sqtol = BSparameters[BSTOLSQDIST];
    if (distsq3(p0, p1) < sqtol) {
        *rc = 8;
        return;
    }
    if (distsq3(start, centre) < sqtol || distsq3(end, centre) < sqtol) {
        *rc = BSDEGEN;
        return;
    }
    // Starts at 0 because BSxlnsph can return before it sets its count.
    int16_t m = 0;
    double cand[6];
    BSxlnsph(p0, p1, centre, radius, &m, cand, rc);
    if (*rc) return;
    double vs[3], ve[3];
    if (vectors_given) {
        for (int c = 0; c < 3; ++c) {
            vs[c] = sdir[c];
            ve[c] = edir[c];
        }
    } else {
        sub3(vs, centre, start);
        sub3(ve, centre, end);
        if (!norvec(rc, vs) || !norvec(rc, ve)) return;
    }
    for (int i = 0; i < m; ++i) {
        const double* q = cand + 3 * i;
        bool keep = distsq3(q, start) < sqtol || distsq3(q, end) < sqtol;
        if (!keep) {
            int16_t code = 0;
            BSptonarc(centre, start, end, normal, vectors_given, vs, ve, q, &code, rc);
            if (*rc) return;
            keep = code != 0;
        }
        if (!keep) continue;
        if (!unbounded) {
            int32_t where = 0;
            double t = 0;
            BSprptonln(p0, p1, q, &where, &t, rc);
            if (*rc) return;
            if (where == 0) continue;
        }
        for (int c = 0; c < 3; ++c)
            points[3 * *n + c] = q[c];
        ++*n;
    }
}

void BSxarcarc(const double* c1, double r1, const double* n1, const double* c2, double r2, const double* n2,
               int16_t* n, double* points, int32_t* rc) {
    *rc = 0;
    *n = 0;
    RcLog log(rc, "BSxarcarc");
    const double tol = BSparameters[BSTOLDIST];
    const double dist = dist3(c1, c2);
    const double k = dot3(n1, n2);
    if (dist < tol) {
        // Concentric: coincident circles, or no point (the direction between
        // the centres is undefined).
        if (std::fabs(r1 - r2) < tol && std::fabs(std::fabs(k) - 1.0) < BSparameters[BSTOLANGLE]) *rc = 46;
        return;
    }
    double u[3];
    for (int c = 0; c < 3; ++c)
        u[c] = (c2[c] - c1[c]) / dist;
    auto mean = [&](double s1, double s2) {
        for (int c = 0; c < 3; ++c)
            points[c] = 0.5 * ((c1[c] + s1 * u[c]) + (c2[c] + s2 * u[c]));
        *n = 1;
    };
    // Circles touching from outside: radii 2 and 3 at distance 5 both put the contact 2 from c1.
    // mean averages the two estimates to share out the remaining gap.
    if (std::fabs(dist - (r1 + r2)) < tol) {
        mean(r1, -r2);
        return;
    }
    // One circle touches the other from inside, on the side away from the larger centre: radii 5
    // and 2 at distance 3 meet at 5 along u, radii 2 and 5 at -2.
    if (std::fabs(dist - std::fabs(r1 - r2)) < tol) {
        if (r1 > r2)
            mean(r1, r2);
        else
            mean(-r1, -r2);
        return;
    }
    if (!(dist < r1 + r2 && std::fmax(r1, r2) <= std::fmin(r1, r2) + dist)) return;
    // Signed distance from c1 to the common chord, and half the chord length: radii 5 and 5 at
    // distance 6 give x = 3 and h = 4. The fmax keeps rounding from putting a negative number
    // under the root.
    const double x = (dist * dist + r1 * r1 - r2 * r2) / (2.0 * dist);
    const double h = std::sqrt(std::fmax(r1 * r1 - x * x, 0.0));
    double m[3], v[3];
    // Opposed normals are subtracted, since adding them would cancel and leave no chord direction.
    for (int c = 0; c < 3; ++c)
        m[c] = k >= 0 ? n1[c] + n2[c] : n1[c] - n2[c];
    cross3(m, u, v);
    if (!norvec(rc, v)) return;
    for (int c = 0; c < 3; ++c) {
        const double mid = 0.5 * ((c1[c] + x * u[c]) + (c2[c] - (dist - x) * u[c]));
        points[c] = mid + h * v[c];
        points[3 + c] = mid - h * v[c];
    }
    *n = 2;
}

} // extern "C"
