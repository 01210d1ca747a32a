// Point-set tests, major directions of control polygons, normals of planar
// curves and surfaces, polygon sense and chains of curves.
#include "splinemath/bs_eigen.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_normals.h"
#include "splinemath/bs_pointsets.h"
#include "splinemath/bs_sort.h"
#include "splinemath/bs_vector.h"

#include "core/detail.h"
#include "core/scratch.h"
#include "core/vec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace splinemath::detail;

namespace {

// The classifier only reads its inputs.
int32_t classify(int32_t n, const double* points, const double* weights, int32_t maxclass, double* point,
                 double* vector, double* deviation, int32_t* rc) {
    // The class returned here drives most tests below: callers read 1 as coincident, 2 as
    // collinear and 3 as planar, while BSsfnormal reads 4 together with the deviation. The class
    // alone does not report failure, so callers must also look at rc.
    int32_t cls = 0;
    BSlsqptlnpl(n, const_cast<double*>(points), const_cast<double*>(weights), maxclass, &cls, point, vector,
                deviation, rc);
    return cls;
}

// A non-rational curve yields null whatever its weights field holds, so a leftover pointer there
// is not used to divide the poles.
const double* weights_of(const BScurve* cv) {
    return cv->rational ? cv->weights : nullptr;
}

// Unit edge q - p; a zero edge stays zero (no direction, no error).
void unit_edge(const double* p, const double* q, double* e) {
    sub3(e, p, q);
    normalize3(e);
}

// Pole j (Cartesian) of a curve's or surface's pole array.
void pole(const double* poles, const double* weights, int32_t j, double* out) {
    point_at(poles, weights, j, out);
}

// True when a triangle of the points (the end points and the point
// farthest from their chord) has every altitude above four times the
// distance tolerance: every line then passes more than twice the tolerance
// from one of its corners, so the points are neither coincident nor
// collinear, which the least-squares fit would find at greater cost. A NaN
// or infinite coordinate leaves the decision to the fit.
bool clearly_spread(int32_t n, const double* points, const double* weights) {
    if (n < 3) return false;
    double a[3], b[3], c[3], best[3] = {0.0, 0.0, 0.0};
    point_at(points, weights, 0, a);
    point_at(points, weights, n - 1, b);
    for (int k = 0; k < 3; ++k)
        c[k] = b[k] - a[k];
    double best_sq = -1.0;
    for (int32_t i = 1; i + 1 < n; ++i) {
        double p[3], d[3], x[3];
        point_at(points, weights, i, p);
        for (int k = 0; k < 3; ++k)
            d[k] = p[k] - a[k];
        // The squared length of this cross product is the squared product of chord length and
        // distance from the chord. The chord is the same for all points, so the largest value
        // picks the farthest point without a division.
        cross3(d, c, x);
        const double sq = dot3(x, x);
        if (sq > best_sq) {
            best_sq = sq;
            std::memcpy(best, p, sizeof best);
        }
    }
    // If the end points coincide, the chord is zero and so is each product. No triangle can be
    // judged then, and the decision goes to the fit. The negated comparison also stops on the
    // initial -1.
    if (!(best_sq > 0.0)) return false;
    // For corners (0,0,0), (10,0,0) and (5,1,0) the cross product has length 10 and the longest
    // side is 10, so the smallest altitude is 1. The points count as spread if four times the
    // tolerance is below 1.
    const double side = std::sqrt(std::max({distsq3(a, b), distsq3(a, best), distsq3(best, b)}));
    const double tol = 4.0 * std::max(BSparameters[BSTOLDIST], std::sqrt(BSparameters[BSTOLSQDIST]));
    // Twice the area over the longest side is the smallest altitude.
    return std::sqrt(best_sq) > tol * side;
}

} // namespace

extern "C" {

void BScoincdpts(int32_t n, const double* points, const double* weights, int16_t* coincident, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScoincdpts");
    *coincident = 0;
    double point[3], vector[3], dev = 0.0;
    // A fit that fails leaves the flag at 0, so a caller must read rc to tell "not coincident"
    // from "not decided".
    if (classify(n, points, weights, 1, point, vector, &dev, rc) == 1 && *rc == 0) *coincident = 1;
}

void BScollinmn2(int32_t n, const double* points, const double* weights, int16_t* collinear, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScollinmn2");
    *collinear = 0;
    // The early exit is a complete answer: the flag is already 0 and rc is 0. It can shortcut a
    // negative result but not a positive one, which has to come from the fit.
    if (clearly_spread(n, points, weights)) return;
    double point[3], vector[3], dev = 0.0;
    const int32_t cls = classify(n, points, weights, 2, point, vector, &dev, rc);
    // Coincident points count as collinear too, since a line can be laid through them in any
    // direction.
    if (*rc == 0) *collinear = cls == 1 || cls == 2;
}

void BSplanar2(int32_t n, const double* points, const double* weights, int32_t* cls, double* normal,
               int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSplanar2");
    // The fit writes its vector straight into normal. Clearing it first means that a fit which
    // returns without writing a vector leaves zeros instead of the caller's old values.
    normal[0] = normal[1] = normal[2] = 0.0;
    double point[3], dev = 0.0;
    *cls = classify(n, points, weights, 3, point, normal, &dev, rc);
}

// Tells whether four separate points span a plane. They are packed into one array of 12 doubles
// because the classifier takes consecutive triples. Class 3 is required, so four coincident or
// collinear points give FALSE although planes pass through them.
BSboolean BSpoint3(int32_t* rc, const double* p0, const double* p1, const double* p2, const double* p3) {
    *rc = 0;
    RcLog log(rc, "BSpoint3");
    double pts[12], normal[3];
    std::memcpy(pts, p0, sizeof(double) * 3);
    std::memcpy(pts + 3, p1, sizeof(double) * 3);
    std::memcpy(pts + 6, p2, sizeof(double) * 3);
    std::memcpy(pts + 9, p3, sizeof(double) * 3);
    int32_t cls = 0;
    BSplanar2(4, pts, nullptr, &cls, normal, rc);
    return *rc == 0 && cls == 3;
}

// Builds one pointer per packed triple and leaves the sort and comparison to BScoincidpa. Fewer
// than two points coincide trivially and need no memory.
BSboolean BScoincida(int32_t n, const double* points, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScoincida");
    if (n < 2) return TRUE;
    ScratchArray<double*> ptrs(n);
    if (!ptrs.get()) {
        *rc = BSNOSTKMEMORY;
        return FALSE;
    }
    for (int32_t i = 0; i < n; ++i)
        ptrs.get()[i] = const_cast<double*>(points + 3 * static_cast<long>(i));
    return BScoincidpa(n, ptrs.get(), rc);
}

BSboolean BScoincidpa(int32_t n, double** points, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScoincidpa");
    // Nothing to sort: the sort would report an empty set as exhausted memory.
    if (n < 2) return TRUE;
    // Sorting must come first, because BScoincids compares neighbours in the array and would
    // otherwise depend on the order in which the caller listed the points.
    BSsorttrpls(n, points, rc);
    if (*rc != 0) return FALSE;
    return BScoincids(n, points, rc);
}

// Expects the pointers in sorted order, as BScoincidpa leaves them. Each point is compared with
// the one before it, coordinate by coordinate, and not with a common centre; a difference equal to
// the tolerance still passes. An empty set or a single point gives TRUE.
BSboolean BScoincids(int32_t n, double* const* points, int32_t* rc) {
    *rc = 0;
    const double tol = BSparameters[BSTOLDIST];
    for (int32_t i = 1; i < n; ++i)
        for (int c = 2; c >= 0; --c)
            if (std::fabs(points[i][c] - points[i - 1][c]) > tol) return FALSE;
    return TRUE;
}

// Reports code 1 with a unit direction and the chord length if the control polygon runs roughly
// one way, otherwise code -1 with zeros. Having no direction is a normal result, so rc stays 0.
void BScvmajdir(const BScurve* curve, int32_t* code, double* direction, double* length, int32_t* rc) {
    *rc = 0;
    *code = -1;
    direction[0] = direction[1] = direction[2] = 0.0;
    *length = 0.0;
    const int32_t n = curve->num_poles;
    if (n < 2) return;
    const double* w = weights_of(curve);
    double p[3], q[3], e0[3], e[3];
    pole(curve->poles, w, 0, p);
    pole(curve->poles, w, 1, q);
    unit_edge(p, q, e0);
    for (int32_t i = 1; i + 1 < n; ++i) {
        pole(curve->poles, w, i, p);
        pole(curve->poles, w, i + 1, q);
        unit_edge(p, q, e);
        // The edges are unit vectors, so 0.9 is the cosine of about 25.8 degrees. Edges are held
        // against the first edge, not against their predecessor, so a slow turn cannot add up
        // unnoticed. A zero edge has product 0 and ends the search, as does a zero first edge.
        if (dot3(e, e0) < 0.9) return;
    }
    pole(curve->poles, w, 0, p);
    pole(curve->poles, w, n - 1, q);
    sub3(e, p, q);
    // With three or more poles each edge advances along the first one, so their sum cannot vanish.
    // The length test below therefore matters for a two-pole polygon with coincident poles, and
    // its negated form also turns away a NaN length.
    const double len = len3(e);
    // A polygon closing on its first pole has no direction.
    if (!(len > 0.0)) return;
    *length = len;
    for (int c = 0; c < 3; ++c)
        direction[c] = e[c] / len;
    *code = 1;
}

// The code tells which directions exist: -1 none, 0 u alone, 1 v alone, 2 both. Outputs of a
// direction that fails stay zero.
void BSsfmajdir(const BSsurface* surface, int32_t* code, double* u_direction, double* v_direction,
                double* u_length, double* v_length, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSsfmajdir");
    *code = -1;
    for (int c = 0; c < 3; ++c)
        u_direction[c] = v_direction[c] = 0.0;
    *u_length = *v_length = 0.0;
    const int32_t nu = surface->u_num_poles, nv = surface->v_num_poles;
    const long total = static_cast<long>(nu) * nv;
    if (nu < 1 || nv < 1) return;
    ScratchArray<double> copy(surface->rational ? 3 * total : 0);
    const double* P = surface->poles;
    // Angles and lengths need Cartesian points, so a rational surface is first divided by its
    // weights into a copy. A non-rational one is read in place.
    if (surface->rational) {
        if (!copy.get()) {
            *rc = BSNOSTKMEMORY;
            return;
        }
        for (long i = 0; i < total; ++i)
            point_at(surface->poles, surface->weights, static_cast<int32_t>(i), copy.get() + 3 * i);
        P = copy.get();
    }
    // The u index runs fastest: with nu = 4, pole j = 1 of row i = 2 is point number 9.
    auto at = [&](int32_t j, int32_t i) { return P + 3 * (static_cast<long>(i) * nu + j); };
    // Every edge of every line of poles (along u: rows, along v: columns)
    // within the 0.9 cone of the first line's first edge.
    auto passes = [&](bool along_u) {
        const int32_t len = along_u ? nu : nv, lines = along_u ? nv : nu;
        if (len < 2) return false;
        auto p = [&](int32_t line, int32_t k) { return along_u ? at(k, line) : at(line, k); };
        double ref[3], e[3];
        unit_edge(p(0, 0), p(0, 1), ref);
        for (int32_t l = 0; l < lines; ++l)
            for (int32_t k = 0; k + 1 < len; ++k) {
                sub3(e, p(l, k), p(l, k + 1));
                // A zero edge is refused here through normalize3. A row collapsed to one point, as
                // at the apex of a cone, therefore rules out the direction along that row.
                if (!normalize3(e) || dot3(e, ref) < 0.9) return false;
            }
        return true;
    };
    // Divides by the length without a test, so it may be called only after passes has succeeded
    // for that direction: there are then at least two poles and each edge advances along the
    // reference, which keeps the chord nonzero.
    auto chord = [&](const double* a, const double* b, double* dir, double* length) {
        sub3(dir, a, b);
        *length = len3(dir);
        for (int c = 0; c < 3; ++c)
            dir[c] /= *length;
    };
    const bool u_ok = passes(true);
    if (u_ok) {
        // Direction and length come from the first row alone. The other rows have been checked for
        // direction, but their lengths may differ.
        chord(at(0, 0), at(nu - 1, 0), u_direction, u_length);
        *code = 0;
    }
    if (passes(false)) {
        chord(at(0, 0), at(0, nv - 1), v_direction, v_length);
        *code = u_ok ? 2 : 1;
    }
}

// Fewer than three poles and poles out of plane both give -7, so the code does not tell the two
// apart. The sign of the normal is whatever the plane test delivers; BSortcvnorm is the function
// that ties it to the sense of the curve.
BSboolean BScvnormal(int32_t* rc, const BScurve* curve, double* normal) {
    *rc = 0;
    RcLog log(rc, "BScvnormal");
    if (curve->num_poles < 3) {
        *rc = -7;
        return FALSE;
    }
    int16_t planar = 0;
    BStst_plan(curve->num_poles, curve->poles, weights_of(curve), &planar, normal, rc);
    if (*rc != 0) return FALSE;
    if (!planar) {
        *rc = -7;
        return FALSE;
    }
    return TRUE;
}

// Fits a plane to the poles, moves them into a frame built on its normal, finds the sense of the
// polygon there and turns the normal to match. The caller's normal is written only on success.
void BSortcvnorm(const BScurve* curve, double* normal, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSortcvnorm");
    if (!curve->phy_closed) {
        *rc = BSINARG;
        return;
    }
    const int32_t n = curve->num_poles;
    double F[3], N[3], dev = 0.0;
    const int32_t cls = classify(n, curve->poles, weights_of(curve), 3, F, N, &dev, rc);
    if (*rc != 0) return;
    // Coincident or collinear poles enclose no area and have no sense of rotation. Class 4 is let
    // through, so the poles need not be exactly planar.
    if (cls == 1 || cls == 2) {
        *rc = BSINARG;
        return;
    }
    double M[9];
    BStrans2(N, 1, M, rc);
    if (*rc != 0) return;
    WorkArray<double, 300> local(3 * static_cast<std::size_t>(n));
    if (!local.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        point_at(curve->poles, weights_of(curve), i, &local[3 * i]);
        to_local(F, M, 1.0, &local[3 * i], &local[3 * i]);
    }
    int16_t ccw = 0;
    BSfndstrort(0, 1, n, local.data(), &ccw, rc);
    if (*rc != 0) return;
    // The fitted normal has an arbitrary sign. A polygon found clockwise in the frame of N is
    // counterclockwise in that of -N, so negating is enough and no second pass is needed.
    for (int c = 0; c < 3; ++c)
        normal[c] = ccw ? N[c] : -N[c];
}

// The fit to the poles gives the axis of the normal, and the surface evaluated at one interior
// point gives its sign.
void BSsfnormal(const BSsurface* surface, double* normal, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSsfnormal");
    const int32_t n = surface->u_num_poles * surface->v_num_poles;
    double F[3], N[3], dev = 0.0;
    const int32_t cls =
        classify(n, surface->poles, surface->rational ? surface->weights : nullptr, 3, F, N, &dev, rc);
    if (*rc != 0) return;
    // A slightly curved surface is accepted: class 4 fails only when the deviation exceeds ten
    // times the distance tolerance. Coincident and collinear poles define no plane.
    if (cls == 1 || cls == 2 || (cls == 4 && dev > 10.0 * BSparameters[BSTOLDIST])) {
        *rc = BSFAIL;
        return;
    }
    // The middle of both parameter ranges: an interior point for any range.
    const double u = 0.5 * (surface->u_knots[surface->u_order - 1] + surface->u_knots[surface->u_num_poles]);
    // The valid range runs from knot order - 1 to knot num_poles. With order 4, four poles and
    // knots 0 0 0 0 1 1 1 1 these are knots 3 and 4, giving 0.5.
    const double v = 0.5 * (surface->v_knots[surface->v_order - 1] + surface->v_knots[surface->v_num_poles]);
    int32_t count = 0;
    double point[3], normals[12];
    BSsfevaln(surface, u, v, 1, &count, point, normals, rc);
    if (*rc != 0) return;
    // Only the first normal returned is compared. If none is returned, or it is perpendicular to
    // N, the fitted sign stands.
    const bool flip = count > 0 && dot3(normals, N) < 0.0;
    for (int c = 0; c < 3; ++c)
        normal[c] = flip ? -N[c] : N[c];
}

// Finds the sense of a polygon from its convex hull: the hull points are traced back to their
// input indices, and the sense follows from whether these mostly rise or fall. Dents in the
// polygon do not disturb this, as their points are not on the hull.
void BSfndstrort(int32_t first, int32_t second, int32_t n, const double* points, int16_t* counterclockwise,
                 int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSfndstrort");
    *counterclockwise = 0;
    if (n < 1) {
        *rc = BSFAIL;
        return;
    }
    ScratchArray<double> hull(3 * (static_cast<long>(n) + 1));
    ScratchArray<int32_t> index(static_cast<long>(n) + 1);
    if (!hull.get() || !index.get()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    int32_t m = 0;
    if (!BSgraham(rc, &first, &second, &n, points, &m, hull.get())) return;
    const double sqtol = BSparameters[BSTOLSQDIST];
    // The hull holds coordinates, not indices, so each point is looked up by distance. Among
    // duplicate inputs the lowest index wins, and a point without a match keeps -1. The cost is
    // the number of hull points times n.
    for (int32_t h = 0; h < m; ++h) {
        index.get()[h] = -1;
        for (int32_t i = 0; i < n; ++i)
            if (distsq3(hull.get() + 3 * h, points + 3 * static_cast<long>(i)) < sqtol) {
                index.get()[h] = i;
                break;
            }
    }
    int32_t up = 0, down = 0;
    // A majority is needed because the index jumps once where the polygon wraps. Hull indices 0 1
    // 2 3 0 give three rises and one fall, hence counterclockwise; 0 3 2 1 0 give one rise and
    // three falls. A tie gives 0.
    for (int32_t h = 0; h + 1 < m; ++h)
        (index.get()[h + 1] > index.get()[h] ? up : down) += 1;
    *counterclockwise = up > down;
}

// Orders the curves into one chain, reversing them where needed. Each table record holds the curve
// index, a flag for a gap after it and a flag for running backward. The table needs 3n entries and
// gaps needs room for n - 1 points. On BSFAIL the table may be partly filled.
void BStstcvcnct(int32_t n, BScurve* const* curves, BSboolean closed, int32_t* table, int32_t* count,
                 double* gaps, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BStstcvcnct");
    *count = 0;
    bool valid = n >= 1;
    for (int32_t c = 0; valid && c < n; ++c)
        valid = curves[c] && curves[c]->poles && curves[c]->num_poles >= 1;
    if (!valid) {
        *rc = BSINARG;
        return;
    }
    auto first_pole = [&](int32_t c, double* p) { point_at(curves[c]->poles, weights_of(curves[c]), 0, p); };
    auto last_pole = [&](int32_t c, double* p) {
        point_at(curves[c]->poles, weights_of(curves[c]), curves[c]->num_poles - 1, p);
    };
    auto rec = [&](int32_t k) { return table + 3 * static_cast<long>(k); };
    // Start and end of chained record k, as the chain runs.
    auto start_of = [&](int32_t k, double* p) { rec(k)[2] ? last_pole(rec(k)[0], p) : first_pole(rec(k)[0], p); };
    auto end_of = [&](int32_t k, double* p) { rec(k)[2] ? first_pole(rec(k)[0], p) : last_pole(rec(k)[0], p); };

    WorkArray<char, 100> chained_flags(static_cast<std::size_t>(n));
    if (!chained_flags.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    char* used = chained_flags.data();
    std::memset(used, 0, static_cast<std::size_t>(n));
    const double sqtol = BSparameters[BSTOLSQDIST];
    // Curve 0 is the seed and always keeps its own direction; the others are turned to suit it.
    rec(0)[0] = 0, rec(0)[1] = 0, rec(0)[2] = 0;
    used[0] = 1;
    int32_t chained = 1;
    // The first unchained curve (in index order) whose first pole (then,
    // failing that, last pole) lies within t of x; its squared distance.
    auto match = [&](const double* x, double t, bool* at_last, double* d2) {
        double p[3];
        for (int pass = 0; pass < 2; ++pass)
            for (int32_t c = 0; c < n; ++c) {
                if (used[c]) continue;
                pass == 0 ? first_pole(c, p) : last_pole(c, p);
                const double d = distsq3(p, x);
                if (d < t) {
                    *at_last = pass == 1;
                    *d2 = d;
                    return c;
                }
            }
        return -1;
    };
    double t = sqtol;
    // Starting tight and loosening step by step joins good contacts before doubtful ones. The
    // bound is a squared distance, so a factor of 10 widens the reach by about 3.16, and the
    // twentieth pass uses 10 to the 19th times the squared tolerance.
    for (int pass = 1; chained < n && pass <= 20; ++pass, t *= 10.0) {
        double x[3], d2 = 0.0;
        bool at_last = false;
        for (int32_t c; chained < n;) {
            end_of(chained - 1, x);
            if ((c = match(x, t, &at_last, &d2)) < 0) break;
            // The gap lies after the record that was last until now, so the flag goes there and
            // not on the new record. It is measured against the original tolerance, not the
            // widened one.
            rec(chained - 1)[1] = d2 > sqtol;
            rec(chained)[0] = c, rec(chained)[1] = 0, rec(chained)[2] = at_last ? 1 : 0;
            used[c] = 1;
            ++chained;
        }
        // Growing the front leaves the chain's end where it was and only uses up candidates, so
        // the end need not be tried again until the bound grows.
        for (int32_t c; chained < n;) {
            start_of(0, x);
            if ((c = match(x, t, &at_last, &d2)) < 0) break;
            std::memmove(rec(1), rec(0), sizeof(int32_t) * 3 * static_cast<std::size_t>(chained));
            // Matched by its first pole, a curve in front runs backward.
            rec(0)[0] = c, rec(0)[1] = d2 > sqtol, rec(0)[2] = at_last ? 0 : 1;
            used[c] = 1;
            ++chained;
        }
    }
    if (chained < n) {
        *rc = BSFAIL;
        return;
    }
    // The flag after the last record describes the closure. It is set for now and cleared below if
    // the chain is open, or if it has no inner gap and its ends meet. With an inner gap a closed
    // chain keeps it set, and the closure is not counted in count or gaps.
    rec(n - 1)[1] = 1;
    bool any_gap = false;
    for (int32_t k = 0; k + 1 < n; ++k) {
        if (!rec(k)[1]) continue;
        any_gap = true;
        double e[3], s[3];
        end_of(k, e);
        start_of(k + 1, s);
        // The gap is reported as its midpoint: an end at (1,0,0) and a start at (1.2,0,0) give
        // (1.1,0,0).
        for (int c = 0; c < 3; ++c)
            gaps[3 * *count + c] = 0.5 * (e[c] + s[c]);
        ++*count;
    }
    if (!closed) {
        rec(n - 1)[1] = 0;
    } else if (!any_gap) {
        double e[3], s[3];
        end_of(n - 1, e);
        start_of(0, s);
        if (distsq3(e, s) < sqtol) rec(n - 1)[1] = 0;
    }
}

} // extern "C"
