// Where a curve lies against a fence prism: outside, inside or crossing its
// walls and faces.
#include "splinemath/bs_cvfence.h"

#include "splinemath/bs_cvcvint.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_linedist.h"
#include "splinemath/bs_planeint.h"
#include "splinemath/bs_point_in.h"
#include "splinemath/bs_tolerance.h"

#include "splinemath/bs_memory.h"

#include "core/detail.h"

#include <algorithm>
#include <cmath>

using namespace splinemath::detail;

namespace {

// World point to fence coordinates: the transpose of the frame's rotation
// applied to the point less the frame's origin.
void to_fence(const double* m, const double* p, double* out) {
    // m holds three rows of four numbers: the frame's axes are the columns and the origin sits at
    // 3, 7 and 11. Each output is the offset's dot product with one axis, which inverts the frame
    // only while the axes are unit length and perpendicular. With unrotated axes and origin (10,
    // 0, 0), the point (12, 3, 0) becomes (2, 3, 0).
    const double d[3] = {p[0] - m[3], p[1] - m[7], p[2] - m[11]};
    out[0] = d[0] * m[0] + d[1] * m[4] + d[2] * m[8];
    out[1] = d[0] * m[1] + d[1] * m[5] + d[2] * m[9];
    out[2] = d[0] * m[2] + d[1] * m[6] + d[2] * m[10];
}

// The caller's curve with its poles in fence coordinates (weighted again
// when rational); knots and weights copied, boundaries dropped.
class FenceCurve {
  public:
    FenceCurve(const BScurve* c, const double* m)
        : poles_(3 * static_cast<std::size_t>(c->num_poles)),
          weights_(c->rational ? static_cast<std::size_t>(c->num_poles) : 0),
          knots_(static_cast<std::size_t>(c->num_poles) + static_cast<std::size_t>(c->order)) {
        // After a failed allocation cv keeps its zeroed fields, so callers must test ok() before
        // using it.
        if (!ok()) return;
        cv = *c;
        cv.num_knots = c->num_poles + c->order;
        cv.poles = poles_.data();
        cv.knots = knots_.data();
        cv.weights = c->rational ? weights_.data() : nullptr;
        cv.num_boundaries = 0;
        cv.boundaries = nullptr;
        std::copy(c->knots, c->knots + cv.num_knots, cv.knots);
        for (int32_t i = 0; i < c->num_poles; ++i) {
            const double w = c->rational ? c->weights[i] : 1.0;
            // Poles are stored multiplied by their weights, and the shift of origin applies only
            // to true points, so the weight is divided out first and put back afterwards. With
            // weight 2, stored x 6 and origin x 1, the true x 3 moves to 2 and is stored as 4;
            // shifting the stored value would give 5. Weights must be non-zero.
            const double p[3] = {c->poles[3 * i] / w, c->poles[3 * i + 1] / w, c->poles[3 * i + 2] / w};
            to_fence(m, p, cv.poles + 3 * i);
            for (int k = 0; k < 3; ++k)
                cv.poles[3 * i + k] *= w;
            if (c->rational) cv.weights[i] = w;
        }
    }
    // cv points into this object's own work arrays, so a copy would refer to the buffers of the
    // object it came from.
    FenceCurve(const FenceCurve&) = delete;
    FenceCurve& operator=(const FenceCurve&) = delete;
    // An empty weights_ is the normal state of a non-rational curve, not a failed allocation.
    bool ok() const { return poles_.ok() && knots_.ok() && (weights_.size() == 0 || weights_.ok()); }
    BScurve cv{};

  private:
    WorkArray<double, 300> poles_;
    WorkArray<double, 100> weights_;
    WorkArray<double, 100> knots_;
};

// The prism's height with its tolerance: zmin - dist_tol .. zmax + dist_tol.
struct Height {
    double zmin, zmax, tol;
    // Depth may have either sign, and z 0 is always one end: depth -5 gives -5 to 0, depth 5 gives
    // 0 to 5.
    explicit Height(double depth)
        : zmin(std::min(0.0, depth)), zmax(std::max(0.0, depth)), tol(BSparameters[BSTOLDIST]) {}
    bool holds(double z) const { return zmin - tol <= z && z <= zmax + tol; }
};

// A fence frame whose prism runs from z 0 up to a non-negative depth: the
// point routines read depth that way, so a prism below the outline gets
// its origin moved down to the prism's floor.
template <class Fence> Fence upward(const Fence& f) {
    Fence g = f;
    if (g.depth < 0) {
        // Column 2 is the frame's z axis, so the origin slides along it by the negative depth.
        // With depth -5 it moves 5 against the axis and depth becomes 5, leaving the same prism in
        // space.
        for (int r = 0; r < 3; ++r)
            g.matrix[4 * r + 3] += g.matrix[4 * r + 2] * g.depth;
        g.depth = -g.depth;
    }
    return g;
}

// A curve whose poles all coincide is its first pole: inside or outside
// by the point test of the fence's kind. True when that settled the call
// (or BStstcvdegn failed).
template <class Fence>
bool settled_as_point(const Fence* fence, BScurve* curve, int32_t* position, int32_t* rc,
                      void (*points_in)(int32_t, const double*, const double*, Fence*, int32_t*, int32_t*)) {
    // This runs on the caller's world poles, before any FenceCurve exists; the point routine gets
    // the fence frame along with them. A true return means the caller must stop, whether position
    // was set or rc reports an error.
    int16_t degenerate = 0;
    BStstcvdegn(curve, &degenerate, rc);
    if (*rc != 0) return true;
    if (!degenerate) return false;
    Fence up = upward(*fence);
    int32_t flag = 0;
    points_in(1, curve->poles, curve->weights, &up, &flag, rc);
    if (*rc == 0) *position = flag;
    return true;
}

bool curve_ok(const BScurve* c) {
    return c && c->poles && c->knots && c->order >= 1 && c->num_poles >= c->order &&
           (!c->rational || c->weights);
}

// The number of hits (and of stretches) BSpl_cv_int may write for one plane.
std::size_t plane_room(const BScurve* c) {
    // Each of the num_poles - order + 1 knot spans is allowed order entries, plus two spare. Seven
    // poles of order 4 give 4 * 4 + 2 = 18.
    return static_cast<std::size_t>(c->num_poles - c->order + 1) * static_cast<std::size_t>(c->order) + 2;
}

// Accepts sides parallel to the fence's x and y axes, starting along x (first test) or along y
// (second). Only then is the outline equal to its bounding box. (0,0), (4,0), (4,2), (0,2) passes
// the first test; a rotated rectangle passes neither and takes the general route.
bool is_rectangle(const double* v) {
    const double dt = BSparameters[BSTOLDIST];
    auto x = [v](int i) { return v[3 * i]; };
    auto y = [v](int i) { return v[3 * i + 1]; };
    auto eq = [dt](double a, double b) { return std::fabs(a - b) < dt; };
    if (std::fabs(x(0) - x(1)) > dt && eq(y(0), y(1)) && eq(y(2), y(3)) && eq(x(0), x(3)) && eq(x(1), x(2)))
        return true;
    return eq(x(0), x(1)) && eq(y(0), y(3)) && eq(y(1), y(2)) && eq(x(2), x(3));
}

} // namespace

// Position ends as 0 outside, 1 inside or 2 crossing. Cheap answers come first: a degenerate
// curve, then boxes. After that the curve is cut by each wall plane and both faces, where one
// valid hit settles 2. Without such a hit, sampled points or the starts of in-plane stretches
// decide.
extern "C" void BScv_in_fnc(BSplfence* fence, BScurve* curve, int32_t* position, int32_t* rc) {
    *rc = 0;
    *position = 0;
    RcLog log(rc, "BScv_in_fnc");
    if (!fence || !curve_ok(curve) || !fence->vertices || fence->num_vertices < 4) {
        *rc = BSINARG;
        return;
    }
    // Later calls are handed the weights pointer itself, so a stale one on a non-rational curve is
    // cleared, in the caller's own struct.
    if (!curve->rational) curve->weights = nullptr;
    const int32_t nv = fence->num_vertices;
    const double* V = fence->vertices;
    const Height height(fence->depth);
    const double dt = BSparameters[BSTOLDIST];

    if (settled_as_point(fence, curve, position, rc, BSpts_infnc)) return;
    // Five vertices are four corners plus the closing one; the edge loop below never joins the
    // last vertex to the first by itself.
    const bool rectangle = nv == 5 && is_rectangle(V);

    FenceCurve fc(curve, fence->matrix);
    if (!fc.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    BScurve* cv = &fc.cv;
    double cmin[3], cmax[3], fmin[3], fmax[3];
    BSbx2(rc, &cv->num_poles, cv->poles, cv->weights, cmin, cmax);
    BSbx2(rc, &fence->num_vertices, V, nullptr, fmin, fmax);
    // The outline's box says nothing about depth, so its z range is replaced by the prism's.
    fmin[2] = height.zmin;
    fmax[2] = height.zmax;
    if (rectangle) {
        // For an axis-parallel rectangle the box is the prism, so box tests can prove the answer.
        // Both need a margin of dt: with x from 0 to 10 and dt 0.01, inside needs the curve's box
        // within 0.01 to 9.99, and apart needs it beyond 10.01 or below -0.01. Anything nearer
        // goes on to the plane cuts.
        bool inside = true, apart = false;
        for (int c = 0; c < 3; ++c) {
            inside = inside && fmin[c] + dt <= cmin[c] && cmax[c] + dt <= fmax[c];
            apart = apart || fmax[c] + dt < cmin[c] || cmax[c] + dt < fmin[c];
        }
        if (inside || apart) {
            *position = inside ? 1 : 0;
            return;
        }
    } else if (!BSbxint(rc, cmin, cmax, fmin, fmax)) {
        return;
    }

    // One plane's hits at a time; the stretches of every plane are kept (their
    // starts decide at the end), each plane with room for BSpl_cv_int's bound.
    const std::size_t room = plane_room(cv);
    // nv vertices make nv - 1 walls, and two faces bring it to nv + 1 planes: five vertices give
    // six.
    const std::size_t planes = static_cast<std::size_t>(nv) + 1;
    WorkArray<double, 300> hit_pts(3 * room);
    WorkArray<double, 100> hit_par(room), over_end(room), starts(planes * room);
    if (!hit_pts.ok() || !hit_par.ok() || !over_end.ok() || !starts.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    std::size_t n_starts = 0;
    int32_t n_hit = 0, n_over = 0;
    // Hits and stretch ends are overwritten by each cut, so they must be used before the next one.
    // Stretch starts are appended behind those of earlier planes.
    auto cut = [&](const double* point, double* normal) {
        BSpl_cv_int(rc, cv, point, normal, &n_hit, hit_pts.data(), hit_par.data(), &n_over,
                    starts.data() + n_starts, over_end.data());
        if (*rc != 0) return false;
        n_starts += static_cast<std::size_t>(n_over);
        return true;
    };
    // Flattens p to z 0 in place, so any height test on the point has to come before this call.
    auto in_outline = [&](double* p, int32_t* where) {
        int16_t orient = 0;
        p[2] = 0.0;
        BSpt_in_plg(nv, V, p, 0, &orient, where, rc);
        return *rc == 0;
    };

    bool wall_overlap = false;
    const double zsq = BSparameters[BSTOLZERO] * BSparameters[BSTOLZERO];
    for (int32_t e = 0; e + 1 < nv; ++e) {
        const double* a = V + 3 * e;
        const double* b = a + 3;
        // The edge direction turned a quarter in the plane: an edge (3, 4) gives (4, -3), scaled
        // below to (0.8, -0.6).
        double normal[3] = {b[1] - a[1], -(b[0] - a[0]), 0.0};
        const double len_sq = normal[0] * normal[0] + normal[1] * normal[1];
        // An edge this short has no usable direction, and normalising it would divide by almost
        // zero.
        if (len_sq < zsq) {
            *rc = -6;
            return;
        }
        const double len = std::sqrt(len_sq);
        normal[0] /= len;
        normal[1] /= len;
        if (!cut(a, normal)) return;
        for (int32_t h = 0; h < n_hit; ++h) {
            double* p = hit_pts.data() + 3 * h;
            // The wall's plane is unbounded, so a hit counts only if it is within the prism's
            // height and also on the edge in plan.
            if (!height.holds(p[2])) continue;
            p[2] = 0.0;
            double t = 0;
            BSboolean on = 0;
            BSpt_on_lne(rc, a, b, p, &t, &on);
            if (*rc != 0) return;
            if (on) {
                *position = 2;
                return;
            }
        }
        // Running along a wall's plane does not settle anything yet, since the stretch may lie
        // beyond the wall; it only rules out the whole-in-face shortcut below.
        wall_overlap = wall_overlap || n_over > 0;
    }

    // The curve's parameter range. With order 4 and five poles it runs from knots[3] to knots[5].
    const double s = cv->knots[cv->order - 1], e = cv->knots[cv->num_poles];
    int32_t face_over[2] = {0, 0};
    bool face_whole[2] = {false, false};
    for (int f = 0; f < 2; ++f) {
        // The far face first, then the near face.
        double point[3] = {V[0], V[1], f == 0 ? fence->depth : V[2]}, normal[3] = {0, 0, 1};
        if (!cut(point, normal)) return;
        for (int32_t h = 0; h < n_hit; ++h) {
            int32_t where = 0;
            // No height test is needed here, as the hit already lies in the face's plane.
            if (!in_outline(hit_pts.data() + 3 * h, &where)) return;
            if (where == 1 || where == 2) {
                *position = 2;
                return;
            }
        }
        face_over[f] = n_over;
        // The test for exactly one stretch comes first, so n_starts - 1 is this face's own start
        // and cannot wrap below zero. The ends are compared exactly with the curve's range.
        face_whole[f] = n_over == 1 && starts[n_starts - 1] == s && over_end[0] == e;
    }

    auto sample = [&](double u, double* p) {
        BScveval(cv, u, 0, p, rc);
        return *rc == 0;
    };
    const double quarter = (3 * s + e) / 4, middle = (s + e) / 2;
    // A curve lying wholly in a face produces no crossing there, so the outline alone decides. The
    // second sample is used only when the first falls on the outline; if both do, the call fails
    // with -6.
    if (!wall_overlap && ((face_over[0] == 1 && face_whole[0]) || (face_over[1] == 1 && face_whole[1]))) {
        // The whole curve lies in a face: inside or outside the outline.
        for (double u : {quarter, middle}) {
            double p[3];
            int32_t where = 0;
            if (!sample(u, p) || !in_outline(p, &where)) return;
            if (where != 2) {
                *position = where;
                return;
            }
        }
        *rc = -6;
        return;
    }
    // No plane gave a counting hit or a stretch, so the curve stays on one side and a single
    // sample off the outline speaks for all of it.
    if (n_starts == 0) {
        for (double u : {quarter, middle}) {
            double p[3];
            int32_t where = 0;
            if (!sample(u, p)) return;
            if (!height.holds(p[2])) {
                *position = 0;
                return;
            }
            if (!in_outline(p, &where)) return;
            if (where != 2) {
                *position = where;
                return;
            }
        }
        *rc = -6;
        return;
    }
    // Here some part of the curve runs in a plane. A stretch start within the height and inside or
    // on the outline means contact with the prism; if none qualifies, position is 0.
    for (std::size_t i = 0; i < n_starts; ++i) {
        double p[3];
        if (!sample(starts[i], p)) return;
        if (!height.holds(p[2])) continue;
        int32_t where = 0;
        if (!in_outline(p, &where)) return;
        if (where == 1 || where == 2) {
            *position = 2;
            return;
        }
    }
    *position = 0;
}

namespace {

// The result arrays BScvcvint hands out when nothing fits the caller's
// (absent) buffers; released on every way out.
struct CurveHits {
    int32_t n_int = 0, n_over = 0;
    // All pointers start null, so the destructor is valid even when the call returns before
    // BScvcvint has filled any.
    int16_t pts_alloc = 0, over_alloc = 0;
    double *pts = nullptr, *par1 = nullptr, *par2 = nullptr;
    double *over_pts = nullptr, *over_par1 = nullptr, *over_par2 = nullptr;
    CurveHits() = default;
    CurveHits(const CurveHits&) = delete;
    CurveHits& operator=(const CurveHits&) = delete;
    ~CurveHits() {
        for (double* p : {pts, par1, par2, over_pts, over_par1, over_par2})
            if (p) BSdbgfree(p);
    }
};

} // namespace

// The same answers as BScv_in_fnc for an outline given by a curve. Walls are tested by
// intersecting the two curves in plan, then faces by plane cuts, and last a sample decides between
// inside and outside.
extern "C" void BScvincvfnc(BScvfence* fence, BScurve* curve, int32_t* position, int32_t* rc) {
    *rc = 0;
    *position = 0;
    RcLog log(rc, "BScvincvfnc");
    if (!fence || !curve_ok(curve) || !curve_ok(&fence->boundary)) {
        *rc = BSINARG;
        return;
    }
    if (!curve->rational) curve->weights = nullptr;
    BScurve* bd = &fence->boundary;
    if (!bd->rational) bd->weights = nullptr;
    const Height height(fence->depth);

    if (settled_as_point(fence, curve, position, rc, BSptsincfnc)) return;

    FenceCurve fc(curve, fence->matrix);
    WorkArray<double, 300> plan(3 * static_cast<std::size_t>(curve->num_poles));
    if (!fc.ok() || !plan.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    BScurve* cv = &fc.cv;
    for (int32_t i = 0; i < cv->num_poles; ++i) {
        // Zeroing z while keeping weights and knots projects the curve without changing its
        // parameters, so a parameter found in plan also locates the point on the full curve.
        plan[3 * i] = cv->poles[3 * i];
        plan[3 * i + 1] = cv->poles[3 * i + 1];
        plan[3 * i + 2] = 0.0;
    }
    double cmin[3], cmax[3], fmin[3], fmax[3];
    BSbx2(rc, &cv->num_poles, cv->poles, cv->weights, cmin, cmax);
    BSbx2(rc, &bd->num_poles, bd->poles, bd->weights, fmin, fmax);
    fmin[2] = height.zmin;
    fmax[2] = height.zmax;
    if (!BSbxint(rc, cmin, cmax, fmin, fmax)) return;

    // Crossings in the plan are wall hits when they lie within the height.
    CurveHits x;
    {
        // A shallow copy: knots and weights stay shared with fc, only the poles are swapped. The
        // planar flag is worked out again because the copied one describes the unflattened curve.
        BScurve flat = *cv;
        flat.poles = plan.data();
        double normal[3];
        BStst_plan(flat.num_poles, flat.poles, flat.weights, &flat.planar, normal, rc);
        if (*rc != 0) return;
        BScvcvint(&flat, bd, 1, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &x.n_int,
                  &x.n_over, &x.pts_alloc, &x.over_alloc, &x.pts, &x.par1, &x.par2, &x.over_pts, &x.over_par1,
                  &x.over_par2, rc);
        if (*rc != 0) return;
    }
    auto sample = [&](double u, double* p) {
        BScveval(cv, u, 0, p, rc);
        return *rc == 0;
    };
    // over_par1 is read as two parameters per overlap. With n_int 2 and n_over 1, i 0 and 1 read
    // par1, and i 2 and 3 read over_par1[0] and [1]. The height comes from cv, since the flattened
    // curve has lost it.
    for (int32_t i = 0; i < x.n_int + 2 * x.n_over; ++i) {
        double p[3];
        if (!sample(i < x.n_int ? x.par1[i] : x.over_par1[i - x.n_int], p)) return;
        if (height.holds(p[2])) {
            *position = 2;
            return;
        }
    }

    auto in_outline = [&](double* p, int32_t* where) {
        int16_t orient = 0;
        p[2] = 0.0;
        BSpt_in_cv(bd, p, 0, &orient, where, rc);
        return *rc == 0;
    };
    const double s = cv->knots[cv->order - 1], e = cv->knots[cv->num_poles];
    const double first_mid = 0.5 * (cv->knots[cv->order - 1] + cv->knots[cv->order]);
    // The decisive samples: at the start, then in the middle of the first
    // knot span when the start is on the outline.
    auto decide = [&](bool test_height) {
        for (double u : {s, first_mid}) {
            double p[3];
            int32_t where = 0;
            if (!sample(u, p)) return;
            if (test_height && !height.holds(p[2])) {
                *position = 0;
                return;
            }
            if (!in_outline(p, &where)) return;
            if (where != 2) {
                *position = where;
                return;
            }
        }
        *rc = -6;
    };

    // With zero depth there are no separate faces to cut, and decide(true) accepts only a sample
    // within the tolerance of z 0.
    if (fence->depth != 0) {
        const std::size_t room = plane_room(cv);
        WorkArray<double, 300> hit_pts(3 * room);
        WorkArray<double, 100> hit_par(room), over_start(room), over_end(room);
        if (!hit_pts.ok() || !hit_par.ok() || !over_start.ok() || !over_end.ok()) {
            *rc = BSNOSTKMEMORY;
            return;
        }
        double first[3];
        // The face planes need a true point, so the first pole's weight is divided out; with a
        // normal along z only its z affects the cut.
        const double w0 = bd->weights ? bd->weights[0] : 1.0;
        for (int k = 0; k < 3; ++k)
            first[k] = bd->poles[k] / w0;
        for (int f = 0; f < 2; ++f) {
            // The far face first, then the near face.
            double point[3] = {first[0], first[1], f == 0 ? fence->depth : first[2]}, normal[3] = {0, 0, 1};
            int32_t n_hit = 0, n_over = 0;
            if (!BSpl_cv_int(rc, cv, point, normal, &n_hit, hit_pts.data(), hit_par.data(), &n_over,
                             over_start.data(), over_end.data()))
                return;
            for (int32_t h = 0; h < n_hit; ++h) {
                int32_t where = 0;
                if (!in_outline(hit_pts.data() + 3 * h, &where)) return;
                if (where == 1 || where == 2) {
                    *position = 2;
                    return;
                }
            }
            if (n_over == 1 && over_start[0] == s && over_end[0] == e) {
                // The whole curve lies in this face.
                decide(false);
                return;
            }
            // A stretch covering part of the curve, starting inside or on the outline, touches the
            // face and so counts as crossing.
            for (int32_t o = 0; o < n_over; ++o) {
                double p[3];
                int32_t where = 0;
                if (!sample(over_start[o], p) || !in_outline(p, &where)) return;
                if (where == 1 || where == 2) {
                    *position = 2;
                    return;
                }
            }
        }
    }
    // No wall or face was met, so the curve lies on one side and its start, or the middle of its
    // first span, decides.
    decide(true);
}
