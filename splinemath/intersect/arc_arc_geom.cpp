// Intersection of two circular arcs from their exact circle geometry, with
// results in the parameters of the arcs' B-spline curves.
#include "splinemath/bs_geomarc.h"
#include "splinemath/bs_conics.h"
#include "splinemath/bs_lineprims.h"
#include "splinemath/bs_planeint.h"
#include "splinemath/bs_point_in.h"
#include "splinemath/bs_vector.h"

#include "core/detail.h"

#include <cmath>
#include <cstring>

namespace {

using splinemath::detail::RcLog;

constexpr double kPi = 3.141592653589793;

// Pairs an arc record with the valid parameter range [u0, u1] of its B-spline curve, read from the
// knots at order - 1 and num_poles. It keeps a reference, so the BSgeomcarc must outlive it.
struct Arc {
    const BSgeomcarc& g;
    double u0, u1;
    explicit Arc(const BSgeomcarc& a)
        : g(a), u0(a.curve->knots[a.curve->order - 1]), u1(a.curve->knots[a.curve->num_poles]) {}
    bool full() const { return g.type == 2; }
    // A record of type 2 counts as a full turn whatever its sweep field holds, so later code can
    // treat circles and partial arcs alike.
    double sweep() const { return full() ? 2 * kPi : g.sweep; }
};

// Parameter on arc k of the unit direction dir from the common centre. An
// end that falls just outside the sweep gets the nearer end of the range, so
// every reported parameter lies on the curve.
double param(const Arc& k, const double* dir, bool* within, int32_t* rc) {
    // BSarcangpar measures dir against the arc's normal, start direction and sweep; its fraction t
    // is then mapped linearly onto [u0, u1].
    double t = 0, angle = 0;
    int16_t on = 0;
    BSarcangpar(k.g.normal, k.g.start_dir, k.sweep(), dir, &t, &angle, &on, rc);
    if (within) *within = on == 1;
    if (*rc != 0) return k.u0;
    if (on == 1) return k.u0 + (k.u1 - k.u0) * t;
    // Off the arc, angle - sweep is the gap past the end and 2 pi - angle the gap before the
    // start. With a sweep of pi/2, an angle of pi leaves gaps of pi/2 and pi and gives u1; an
    // angle of 6.2 leaves about 4.63 and 0.08 and gives u0.
    return angle - k.sweep() <= 2 * kPi - angle ? k.u1 : k.u0;
}

// Collects results before any caller memory is touched. Two slots of each kind are enough, since
// distinct circles cross at most twice and two arcs of one circle share at most two pieces;
// neither adder checks the bound, so a new case must keep to it.
struct Found {
    int np = 0, no = 0;
    double pt[2][3], t1[2], t2[2];
    double op[2][6], o1[2][2], o2[2][2];
    void point(const double* p, double a, double b) {
        std::memcpy(pt[np], p, sizeof pt[np]);
        t1[np] = a;
        t2[np++] = b;
    }
    // Stores one shared piece from p to q. The callers order p and q along arc 1, so the arc 2
    // parameters b0 to b1 run downwards when the two normals are opposed.
    void overlap(const double* p, const double* q, double a0, double a1, double b0, double b1) {
        std::memcpy(op[no], p, 3 * sizeof(double));
        std::memcpy(op[no] + 3, q, 3 * sizeof(double));
        o1[no][0] = a0;
        o1[no][1] = a1;
        o2[no][0] = b0;
        o2[no++][1] = b1;
    }
};

// Squared distance, to be compared with the squared tolerance sqtol and not with dist_tol.
double dist2(const double* p, const double* q) {
    const double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    return dx * dx + dy * dy + dz * dz;
}

// The common pieces of two arcs on one circle, decided from end points and
// sweeps alone.
void coincident(const Arc& A, const Arc& B, double dist_tol, double sqtol, Found& f, int32_t* rc) {
    const BSgeomcarc& g1 = A.g;
    const BSgeomcarc& g2 = B.g;
    const double *S1 = g1.start_pt, *E1 = g1.end_pt, *S2 = g2.start_pt, *E2 = g2.end_pt;
    const double a0 = A.u0, a1 = A.u1, b0 = B.u0, b1 = B.u1;
    // Both arcs run the same way round when their normals agree. Otherwise arc 2 is traversed
    // backwards along arc 1, which is why b0 and b1 swap throughout the cases below.
    const bool same = BSdotp(rc, g1.normal, g2.normal) > 0;
    if (*rc != 0) return;
    auto P1 = [&](const double* dir, bool* within = nullptr) { return param(A, dir, within, rc); };
    auto P2 = [&](const double* dir, bool* within = nullptr) { return param(B, dir, within, rc); };

    if (A.full() && B.full()) {
        if (dist2(S1, S2) < sqtol) {
            f.overlap(S1, S1, a0, a1, same ? b0 : b1, same ? b1 : b0);
            return;
        }
        // With different seams the circle is cut at both, so that no piece runs across the end of
        // a parameter range. If parameters follow the angle over 0 to 1 and S2 lies a quarter turn
        // after S1, s is 0.25 and p is 0.75: arc 1's 0 to 0.25 pairs with 0.75 to 1, and its 0.25
        // to 1 with 0 to 0.75.
        const double s = P1(g2.start_dir), p = P2(g1.start_dir);
        f.overlap(S1, S2, a0, s, p, same ? b1 : b0);
        f.overlap(S2, S1, s, a1, same ? b0 : b1, p);
        return;
    }
    if (A.full() || B.full()) {
        // One full circle contains the whole partial arc, so only the circle's seam matters. The
        // cases below use w as 0 for a seam off the arc, 1 for inside it, 2 for at its start and
        // otherwise at its end.
        const Arc& arc = A.full() ? B : A;
        const double* seam = A.full() ? S1 : S2;
        int16_t w = 0;
        BSptonarc(arc.g.center, arc.g.start_pt, arc.g.end_pt, arc.g.normal, 1, arc.g.start_dir, arc.g.end_dir, seam,
                  &w, rc);
        if (*rc != 0) return;
        // BSptonarc takes an arc whose end directions are opposite within
        // dist_tol for a half circle, so it can find a seam that lies just
        // past such an arc's end on it: the seam's angle decides.
        if (w == 1) {
            bool within = false;
            if (A.full())
                P2(g1.start_dir, &within);
            else
                P1(g2.start_dir, &within);
            if (*rc != 0) return;
            if (!within) w = 0;
        }
        if (A.full()) {
            if (w == 0 || w == 1) {
                const double ts = P1(g2.start_dir), te = P1(g2.end_dir);
                if (w == 0) {
                    if (same)
                        f.overlap(S2, E2, ts, te, b0, b1);
                    else
                        f.overlap(E2, S2, te, ts, b1, b0);
                } else {
                    // The seam splits the partial arc in two. For an arc from 270 to 90 degrees
                    // with the same sense and parameters following the angle over 0 to 1, p is
                    // 0.5, te 0.25 and ts 0.75: the pieces are 0 to 0.25 with 0.5 to 1, and 0.75
                    // to 1 with 0 to 0.5.
                    const double p = P2(g1.start_dir);
                    if (same) {
                        f.overlap(S1, E2, a0, te, p, b1);
                        f.overlap(S2, S1, ts, a1, b0, p);
                    } else {
                        f.overlap(S1, S2, a0, ts, p, b0);
                        f.overlap(E2, S1, te, a1, b1, p);
                    }
                }
            } else if (w == 2) {
                // The seam is an end of the arc here, so a0 or a1 is used directly. An angle
                // computed at the seam could fall on either side of it and give the opposite end
                // of the range.
                const double e = P1(g2.end_dir);
                if (same)
                    f.overlap(S2, E2, a0, e, b0, b1);
                else
                    f.overlap(E2, S2, e, a1, b1, b0);
            } else {
                const double s = P1(g2.start_dir);
                if (same)
                    f.overlap(S2, E2, s, a1, b0, b1);
                else
                    f.overlap(E2, S2, a0, s, b1, b0);
            }
        } else {
            // Here arc 1 is the partial arc and is covered from a0 to a1; only a seam strictly
            // inside it needs a second piece, because arc 2's parameter jumps there.
            if (w == 0) {
                f.overlap(S1, E1, a0, a1, P2(g1.start_dir), P2(g1.end_dir));
            } else if (w == 1) {
                const double ss = P2(g1.start_dir), se = P2(g1.end_dir), t = P1(g2.start_dir);
                f.overlap(S1, S2, a0, t, ss, same ? b1 : b0);
                f.overlap(S2, E1, t, a1, same ? b0 : b1, se);
            } else if (w == 2) {
                f.overlap(S1, E1, a0, a1, same ? b0 : b1, P2(g1.end_dir));
            } else {
                f.overlap(S1, E1, a0, a1, P2(g1.start_dir), same ? b1 : b0);
            }
        }
        return;
    }

    const double dss = dist2(S1, S2), dee = dist2(E1, E2), dse = dist2(S1, E2), des = dist2(E1, S2);
    const bool css = dss < sqtol, cee = dee < sqtol, cse = dse < sqtol, ces = des < sqtol;
    if ((css && cee) || (cse && ces)) {
        // Shared end points mean either the same arc or two arcs that complete the circle. Sweeps
        // such as 90 and 270 degrees tell these apart, but two halves have equal sweeps, so the
        // direction decides: with opposed normals and a common start, one half takes each side and
        // they meet only at the ends.
        const bool halves = std::fabs(g1.sweep - kPi) < dist_tol && ((!same && css) || (same && cse));
        if (std::fabs(g1.sweep - g2.sweep) >= dist_tol || halves) {
            f.point(S1, a0, same ? b1 : b0);
            f.point(E1, a1, same ? b0 : b1);
        } else {
            f.overlap(S1, E1, a0, a1, same ? b0 : b1, same ? b1 : b0);
        }
        return;
    }
    bool s_on = true, e_on = true;
    // An end of arc 2 that coincides with an end of arc 1 takes that exact parameter and counts as
    // on the arc, leaving no angular test to put it just outside.
    const double sA = css ? a0 : ces ? a1 : P1(g2.start_dir, &s_on);
    const double eA = cee ? a1 : cse ? a0 : P1(g2.end_dir, &e_on);
    if (*rc != 0) return;
    // With no end of arc 2 on arc 1, either arc 1 lies wholly inside arc 2 or they are disjoint;
    // testing arc 1's start is enough to tell.
    if (!s_on && !e_on) {
        bool in_s = false;
        const double sB = P2(g1.start_dir, &in_s), eB = P2(g1.end_dir);
        if (in_s) f.overlap(S1, E1, a0, a1, sB, eB);
        return;
    }
    // Exactly one end of arc 2 lies on arc 1. If it is also an end of arc 1, the arcs either leave
    // it in opposite directions and share just that point, or arc 2 covers arc 1 entirely. If it
    // is interior, the piece runs from there to the end of arc 1 that arc 2 covers.
    if (s_on != e_on) {
        if (css) {
            if (same)
                f.overlap(S1, E1, a0, a1, b0, P2(g1.end_dir));
            else
                f.point(S1, a0, b0);
        } else if (cee) {
            if (same)
                f.overlap(S1, E1, a0, a1, P2(g1.start_dir), b1);
            else
                f.point(E1, a1, b1);
        } else if (cse) {
            if (same)
                f.point(S1, a0, b1);
            else
                f.overlap(S1, E1, a0, a1, b1, P2(g1.end_dir));
        } else if (ces) {
            if (same)
                f.point(E1, a1, b0);
            else
                f.overlap(S1, E1, a0, a1, P2(g1.start_dir), b0);
        } else if (e_on) {
            if (same)
                f.overlap(S1, E2, a0, eA, P2(g1.start_dir), b1);
            else
                f.overlap(E2, E1, eA, a1, b1, P2(g1.end_dir));
        } else {
            if (same)
                f.overlap(S2, E1, sA, a1, b0, P2(g1.end_dir));
            else
                f.overlap(S1, S2, a0, sA, P2(g1.start_dir), b0);
        }
        return;
    }
    bool in_s = false, in_e = false;
    const double sB = P2(g1.start_dir, &in_s), eB = P2(g1.end_dir, &in_e);
    if (*rc != 0) return;
    // Both ends of arc 2 are on arc 1 and neither end of arc 1 is on arc 2, so arc 2 is contained
    // whole. The next two cases are the same containment with one shared end, where a0 or a1
    // replaces the computed parameter.
    if (!in_s && !in_e) {
        if (same)
            f.overlap(S2, E2, sA, eA, b0, b1);
        else
            f.overlap(E2, S2, eA, sA, b1, b0);
    } else if (in_s && !in_e) {
        if (same)
            f.overlap(S2, E2, a0, eA, b0, b1);
        else
            f.overlap(E2, S2, a0, sA, b1, b0);
    } else if (!in_s && in_e) {
        if (same)
            f.overlap(S2, E2, sA, a1, b0, b1);
        else
            f.overlap(E2, S2, eA, a1, b1, b0);
    } else if (css) {
        // From here each arc holds both ends of the other, so together they close the circle. A
        // shared end shrinks one of the two common pieces to a point. A common start or a common
        // end implies opposed normals here, as equal directions would already have matched both
        // ends above.
        f.overlap(E2, E1, eA, a1, b1, eB);
        f.point(S1, a0, b0);
    } else if (cee) {
        f.overlap(S1, S2, a0, sA, sB, b0);
        f.point(E1, a1, b1);
    } else if (cse) {
        f.overlap(S2, E1, sA, a1, b0, eB);
        f.point(S1, a0, b1);
    } else if (ces) {
        f.overlap(S1, E2, a0, eA, sB, b1);
        f.point(E1, a1, b0);
    } else if (same) {
        // Two separate pieces remain. For arcs from 0 to 270 and from 180 to 450 degrees with the
        // same sense, they are 0 to 90 and 180 to 270 degrees.
        f.overlap(S1, E2, a0, eA, sB, b1);
        f.overlap(S2, E1, sA, a1, b0, eB);
    } else {
        f.overlap(S1, S2, a0, sA, sB, b0);
        f.overlap(E2, E1, eA, a1, b1, eB);
    }
}

// Writes n results of `width` doubles each into the caller's buffer or into
// an allocated array whose address is stored at once.
bool put(const double* src, int n, int width, bool fits, double* buf, double** alloc, int32_t* rc) {
    double* dst = buf;
    if (!fits) {
        // The size is in bytes: two overlaps of width 6 take 2 * 6 * 8 = 96. The caller owns the
        // array, and one stored before a later allocation fails is still reachable through its
        // pointer.
        dst = static_cast<double*>(BSdbgalloc(static_cast<int32_t>(n * width * sizeof(double))));
        if (!dst) {
            *rc = -13;
            return false;
        }
        *alloc = dst;
    }
    std::memcpy(dst, src, n * width * sizeof(double));
    return true;
}

} // namespace

// Classifies the planes, finds candidate points or common pieces in a local Found, then copies
// them out. Counts are set only after all three arrays of their kind are written. The all_ flags
// are written only when there are results of that kind, so read the counts first; a flag of 1
// means the results are in the a_ arrays.
extern "C" void BSx2gmcarcs(const BSgeomcarc* arc1, const BSgeomcarc* arc2, int32_t buf_int, int32_t buf_over,
                            double* int_pts, double* int_par1, double* int_par2, double* over_pts,
                            double* over_par1, double* over_par2, int32_t* n_int, int32_t* n_over,
                            int16_t* all_int, int16_t* all_over, double** a_int_pts, double** a_int_par1,
                            double** a_int_par2, double** a_over_pts, double** a_over_par1,
                            double** a_over_par2, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSx2gmcarcs");
    *n_int = 0;
    *n_over = 0;
    if (!arc1 || !arc2 || !arc1->curve || !arc2->curve || !arc1->curve->knots || !arc2->curve->knots ||
        (buf_int > 0 && (!int_pts || !int_par1 || !int_par2)) ||
        (buf_over > 0 && (!over_pts || !over_par1 || !over_par2))) {
        *rc = -2;
        return;
    }
    const double dist_tol = BSparameters[1], sqtol = BSparameters[2];
    const Arc A(*arc1), B(*arc2);
    Found f;
    int32_t kind = 0;
    double line_pt[3], line_dir[3];
    BSpl_pl(arc1->center, arc1->normal, arc2->center, arc2->normal, &kind, line_pt, line_dir, rc);
    // Kind 3 ends with rc 0 and both counts 0.
    if (*rc != 0 || kind == 3) return;
    int16_t count = 0;
    double cand[6];
    if (kind == 4) {
        BSxarcarc(arc1->center, arc1->radius, arc1->normal, arc2->center, arc2->radius, arc2->normal, &count, cand,
                  rc);
        // Code 46 is taken as both arcs lying on one circle, not as a failure, so it is cleared
        // and the shared pieces are worked out instead.
        if (*rc == 46) {
            *rc = 0;
            coincident(A, B, dist_tol, sqtol, f, rc);
            if (*rc != 0) return;
            count = 0;
        }
    } else {
        // The planes' common line lies in the plane of arc 1, so where it meets the sphere about
        // arc 1's centre it also meets arc 1's circle. Arc 2 is checked only in the loop below.
        const double far_pt[3] = {line_pt[0] + line_dir[0], line_pt[1] + line_dir[1], line_pt[2] + line_dir[2]};
        BSxlnsph(line_pt, far_pt, arc1->center, arc1->radius, &count, cand, rc);
    }
    if (*rc != 0) return;
    for (int k = 0; k < count && k < 2; ++k) {
        double t1 = 0, t2 = 0;
        BSboolean on1 = 0, on2 = 0;
        // Candidates belong to whole circles or a line, so each must project onto both curves; the
        // projections also supply the curve parameters.
        BSprptoncv(rc, arc1->curve, cand + 3 * k, &t1, &on1);
        if (*rc != 0) return;
        if (!on1) continue;
        BSprptoncv(rc, arc2->curve, cand + 3 * k, &t2, &on2);
        if (*rc != 0) return;
        if (on2) f.point(cand + 3 * k, t1, t2);
    }
    // Two points are returned in increasing order of arc 1's parameter, with their arc 2
    // parameters moved along with them.
    if (f.np == 2 && f.t1[0] > f.t1[1]) {
        Found s;
        s.point(f.pt[1], f.t1[1], f.t2[1]);
        s.point(f.pt[0], f.t1[0], f.t2[0]);
        std::memcpy(f.pt, s.pt, sizeof f.pt);
        std::memcpy(f.t1, s.t1, sizeof f.t1);
        std::memcpy(f.t2, s.t2, sizeof f.t2);
    }
    if (f.np > 0) {
        // The three arrays of a kind go together, either all into the caller's buffers or all into
        // new arrays. A buffer count of 0 therefore allows null buffers.
        const bool fits = buf_int >= f.np;
        *all_int = fits ? 0 : 1;
        if (!put(&f.pt[0][0], f.np, 3, fits, int_pts, a_int_pts, rc) ||
            !put(f.t1, f.np, 1, fits, int_par1, a_int_par1, rc) || !put(f.t2, f.np, 1, fits, int_par2, a_int_par2, rc))
            return;
        *n_int = f.np;
    }
    if (f.no > 0) {
        const bool fits = buf_over >= f.no;
        *all_over = fits ? 0 : 1;
        if (!put(&f.op[0][0], f.no, 6, fits, over_pts, a_over_pts, rc) ||
            !put(&f.o1[0][0], f.no, 2, fits, over_par1, a_over_par1, rc) ||
            !put(&f.o2[0][0], f.no, 2, fits, over_par2, a_over_par2, rc))
            return;
        *n_over = f.no;
    }
}
