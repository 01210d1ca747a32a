// Lines against surfaces described by a geometric surface record: closed
// forms for the primitives, the curve/surface intersection for the rest.
#include "core/detail.h"
#include "core/vec.h"
#include "intersect/intersect_detail.h"
#include "intersect/primitive_detail.h"
#include "splinemath/bs_cvsfint.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_geomsf.h"
#include "splinemath/bs_linecone.h"
#include "splinemath/bs_linecyl.h"
#include "splinemath/bs_linedist.h"
#include "splinemath/bs_linegeomsf.h"
#include "splinemath/bs_lineprims.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_point_in.h"
#include "splinemath/bs_sort.h"

#include <cmath>
#include <cstring>

using namespace splinemath::detail;

namespace {

// Box of n poles, each divided by its weight when rational; logs nothing.
void BSxtbxpoles(int32_t n, const double* poles, int16_t rational, const double* weights, double* min,
                 double* max, int32_t* rc) {
    *rc = 0;
    // The count is tested first, so n = 0 with null poles gives -2 rather than 3. Both failures
    // leave min and max unwritten, and callers must look at rc before they read the box.
    if (n < 1 || !poles || (rational && !weights)) {
        *rc = n < 1 ? -2 : 3;
        return;
    }
    for (int32_t k = 0; k < n; ++k) {
        double p[3];
        point_at(poles, rational ? weights : nullptr, k, p);
        for (int i = 0; i < 3; ++i) {
            // The first pole seeds both corners, so the caller need not initialise min and max.
            if (k == 0 || p[i] < min[i]) min[i] = p[i];
            if (k == 0 || p[i] > max[i]) max[i] = p[i];
        }
    }
}

// The common entry of the closed-form kinds: a record of one of the two
// types, its properties filled.
bool prepared(BSgeomsf* geom, int16_t whole, int16_t partial, void (*prop)(BSgeomsf*, int32_t*),
              int32_t* rc) {
    // A null record gives 3 and a record of any type but the two given gives -2.
    if (!geom) {
        *rc = 3;
        return false;
    }
    if (geom->type != whole && geom->type != partial) {
        *rc = -2;
        return false;
    }
    // The final test also covers the path where prop is not called, so *rc has to be 0 on entry. A
    // null prop means that there is nothing to fill or that the caller fills the record later.
    if (!geom->props_done && prop) prop(geom, rc);
    return *rc == 0;
}

// The second point of the line: p1, or p0 + direction (written to q).
const double* second_point(const double* p0, const double* p1_or_dir, int16_t dir_flag, double* q) {
    // The result points either into the caller's array or at q, so q must live as long as the
    // returned pointer is used. Without dir_flag q stays unwritten.
    if (!dir_flag) return p1_or_dir;
    for (int i = 0; i < 3; ++i)
        q[i] = p0[i] + p1_or_dir[i];
    return q;
}

// Keeps the hits that lie on the segment p0-p1, in order; false on a code.
bool keep_on_segment(const double* p0, const double* p1, double* points, int32_t* n, int32_t* rc) {
    int32_t kept = 0;
    // Survivors are packed to the front as the loop runs. With three hits of which the second is
    // off the segment, hit 2 moves to slot 1 and *n becomes 2. If a test fails, *n keeps its old
    // value although some points may already have moved.
    for (int32_t k = 0; k < *n; ++k) {
        int32_t where = 0;
        double t = 0.0;
        BSprptonln(p0, p1, points + 3 * k, &where, &t, rc);
        if (*rc != 0) return false;
        if (where == 0) continue;
        if (kept != k) std::memmove(points + 3 * kept, points + 3 * k, 3 * sizeof(double));
        ++kept;
    }
    *n = kept;
    return true;
}

// The unit direction the cylinder and cone take: the given one, or that of
// the segment.
bool line_direction(const double* p0, const double* p1_or_dir, int16_t dir_flag, double* dir, int32_t* rc) {
    if (dir_flag) {
        std::memcpy(dir, p1_or_dir, 3 * sizeof(double));
        return true;
    }
    sub3(dir, p0, p1_or_dir);
    return norvec(rc, dir);
}

// The limits belong to the range and no tolerance is applied: a hit exactly on an edge is inside,
// one just past it is not.
bool inside_range(const BSgeomsf* g, const double* uv) {
    return uv[0] >= g->u_min && uv[0] <= g->u_max && uv[1] >= g->v_min && uv[1] <= g->v_max;
}

// The curve/surface intersection of the line over the surface's knot ranges.
void general_path(BSgeomsf* geom, const double* p0, const double* p1_or_dir, int16_t dir_flag, int32_t size,
                  double* pts_buf, double* uv_buf, int16_t* alloc, int32_t* count, double** pts, double** uv,
                  int32_t* rc) {
    BSsurface* surf = geom->surf;
    if (!surf) {
        *rc = 3;
        return;
    }
    // The line curve borrows these two stack arrays, so it is valid only inside this function. Two
    // 3D poles and four knots are just enough for a curve of order 2.
    double poles[6], knots[4];
    BScurve line{};
    line.poles = poles;
    line.knots = knots;
    if (!dir_flag) {
        if (!BSlngen(rc, p0, p1_or_dir, &line, nullptr)) return;
    } else {
        // A direction describes a line without ends, but the intersector needs a finite curve.
        // BSxtlntcsbx therefore cuts out a piece long enough to span the surface's pole box.
        double q[3];
        const double* ends[2] = {p0, second_point(p0, p1_or_dir, dir_flag, q)};
        BSxtlntcsbx(ends, 0, nullptr, 1, &surf, &line, rc);
        if (*rc != 0) return;
    }
    // The valid range of a knot vector runs from knots[order - 1] to knots[num_poles]. For the
    // line built from a direction, with knots 0, 0, 1, 1, these are entries 1 and 2, which gives
    // [0, 1].
    const double cv_range[2] = {line.knots[line.order - 1], line.knots[line.num_poles]};
    const double u_range[2] = {surf->u_knots[surf->u_order - 1], surf->u_knots[surf->u_num_poles]};
    const double v_range[2] = {surf->v_knots[surf->v_order - 1], surf->v_knots[surf->v_num_poles]};
    // The intersector also reports a curve parameter for each hit, so it needs a buffer of the
    // same capacity as the caller's, used only within this call.
    WorkArray<double, 10> par(static_cast<std::size_t>(size));
    if (!par.ok()) {
        *rc = 33;
        return;
    }
    int32_t num_over = 0;
    int16_t over_alloc = 0;
    double* par_out = nullptr;
    BScvsfintrg(&line, surf, cv_range, u_range, v_range, size, pts_buf, par.data(), uv_buf, 0, nullptr,
                nullptr, nullptr, 1, count, &num_over, alloc, &over_alloc, pts, &par_out, uv, nullptr,
                nullptr, nullptr, rc);
    // The caller receives no curve parameters.
    if (*alloc && par_out) BSdbgfree(par_out);
}

} // namespace

extern "C" {

void BSxlngmpl(const double* p0, const double* p1_or_dir, int16_t dir_flag, BSgeomsf* geom, double* point,
               double* uv, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSxlngmpl");
    // The type is read while the arguments are evaluated, before prepared can reject a null
    // record, hence the test of geom here. Type -1 has no properties to compute and passes a null
    // function.
    if (!prepared(geom, -1, 0, geom && geom->type == 0 ? BSrecplprop : nullptr, rc)) return;
    double q[3];
    const double* p1 = second_point(p0, p1_or_dir, dir_flag, q);
    BSxlnpl(rc, geom->axis, geom->pnt[0], p0, p1, point);
    if (*rc != 0) return;
    // BSxlnpl cuts the line through both points, so a crossing beyond the ends of a segment has to
    // be turned into -12 here. A direction skips this test.
    if (!dir_flag) {
        int32_t where = 0;
        double t = 0.0;
        BSprptonln(p0, p1, point, &where, &t, rc);
        if (*rc != 0) return;
        if (where == 0) {
            *rc = -12;
            return;
        }
    }
    // A plane of the caller's (type -1) has no parameters and no edges.
    if (geom->type == 0) {
        int16_t status = 0;
        // Status 0 means that the point misses the rectangle and is reported as no hit. For type
        // -1 uv is never written, so callers must not read it.
        BSprptsrcpl(geom, 1, point, uv, &status, rc);
        if (*rc != 0) return;
        if (status == 0) *rc = -12;
    }
}

void BSxlngmsph(const double* p0, const double* p1_or_dir, int16_t dir_flag, BSgeomsf* geom, double* points,
                double* uv, int32_t* count, int32_t* rc) {
    *rc = 0;
    *count = 0;
    RcLog log(rc, "BSxlngmsph");
    if (!prepared(geom, 1, 8, BSsph_prop, rc)) return;
    double q[3];
    const double* p1 = second_point(p0, p1_or_dir, dir_flag, q);
    int16_t n16 = 0;
    BSxlnsph(p0, p1, geom->pnt[0], geom->dim[0], &n16, points, rc);
    if (*rc != 0) return;
    int32_t n = n16;
    // The segment test comes first, so parameters are computed only for hits that can still be
    // kept.
    if (!dir_flag && !keep_on_segment(p0, p1, points, &n, rc)) return;
    int32_t kept = 0;
    for (int32_t k = 0; k < n; ++k) {
        int32_t one = 1;
        int16_t status = 0;
        // The next free slot takes both the point and its parameters, and kept advances only on
        // status 2. If hit 0 is rejected, hit 1 is moved to slot 0 and its uv overwrites the
        // rejected one.
        double* p = points + 3 * kept;
        if (kept != k) std::memmove(p, points + 3 * k, 3 * sizeof(double));
        BSprptssph(geom, &one, p, 0, uv + 2 * kept, &status, rc);
        if (*rc != 0) return;
        if (status == 2) ++kept;
    }
    *count = kept;
    if (kept == 0) *rc = -12;
}

void BSxlngmcyl(const double* p0, const double* p1_or_dir, int16_t dir_flag, BSgeomsf* geom, double* points,
                double* uv, int32_t* count, int32_t* rc) {
    *rc = 0;
    *count = 0;
    RcLog log(rc, "BSxlngmcyl");
    if (!prepared(geom, 2, 4, BScyl_prop, rc)) return;
    double dir[3];
    if (!line_direction(p0, p1_or_dir, dir_flag, dir, rc)) return;
    int16_t kind = 0;
    int32_t n = 0;
    BSxcylln(geom->pnt[0], geom->axis, geom->dim[0], geom->xdir, geom->bounded, geom->pnt[1],
             geom->type == 4 ? 1 : 0, geom->dim[2], p0, dir, &kind, &n, points, rc);
    if (*rc != 0) return;
    // Kind 0 is a miss and gives -12. Kind 3 gives 46 instead, and count is still 0 in both cases.
    if (kind == 0) {
        *rc = -12;
        return;
    }
    if (kind == 3) {
        *rc = 46;
        return;
    }
    if (!dir_flag && !keep_on_segment(p0, p1_or_dir, points, &n, rc)) return;
    *count = n;
    if (n == 0) {
        *rc = -12;
        return;
    }
    // Parameters are written only for a bounded record; otherwise uv is left as it was. The
    // statuses are not used to drop hits here: BSxlngmsf applies the (u, v) range itself.
    if (geom->bounded) {
        int16_t status[2];
        BSprptscyl(geom, n, points, 0, uv, status, rc);
    }
}

void BSxlngmcon(const double* p0, const double* p1_or_dir, int16_t dir_flag, BSgeomsf* geom, double* points,
                double* uv, int32_t* count, int32_t* rc) {
    *rc = 0;
    *count = 0;
    RcLog log(rc, "BSxlngmcon");
    if (!prepared(geom, 3, 5, BScone_prop, rc)) return;
    double dir[3];
    if (!line_direction(p0, p1_or_dir, dir_flag, dir, rc)) return;
    int32_t n = 0;
    BSxlncone(geom->pnt[0], geom->pnt[1], geom->pnt[4], geom->xdir, geom->ydir, 0, geom->dim[0], geom->dim[1],
              geom->dim[3], geom->dim[5], geom->apex_end, geom->bounded, geom->type == 5 ? 1 : 0, p0, dir, &n,
              points, rc);
    *count = n;
    if (*rc != 0) return;
    // With a direction, an empty result leaves this function with count 0 and rc 0, while a
    // segment that loses its hits gives -12. BSxlngmsf evens this out by setting -12 whenever
    // nothing is copied.
    if (!dir_flag) {
        if (!keep_on_segment(p0, p1_or_dir, points, &n, rc)) return;
        *count = n;
        if (n == 0) {
            *rc = -12;
            return;
        }
    }
    if (geom->bounded) {
        int16_t status[2];
        BSprptscone(geom, &n, points, 0, uv, status, rc);
    }
}

void BSxlngmtor(const double* p0, const double* p1, int16_t dir_flag, BSgeomsf* geom, double* points,
                double* uv, int32_t* count, int32_t* rc) {
    *rc = 0;
    *count = 0;
    RcLog log(rc, "BSxlngmtor");
    // No property function is passed, so that the line is checked by line_unit before BStorus_prp
    // fills the record.
    if (!prepared(geom, 6, 7, nullptr, rc)) return;
    double D[3];
    // p1 is a second point here even when dir_flag is set; BSxlngmsf converts a direction
    // beforehand. The flag only decides whether hits are held to the segment.
    if (!line_unit(p0, p1, D, rc)) return;
    if (!geom->props_done) {
        BStorus_prp(geom, rc);
        if (*rc != 0) return;
    }
    const int16_t partial = geom->type == 7 && geom->bounded ? 1 : 0;
    const double sweep_axis = partial ? geom->dim[3] : kTwoPi,
                 sweep_profile = partial ? geom->dim[2] : kTwoPi;
    // The closed form takes lines perpendicular to the axis (a near 0) or parallel to it (a near
    // 1). A line at 45 degrees has a = 0.707 and gives 48, which BSxlngmsf answers by switching to
    // the general path.
    const double a = std::fabs(dot3(D, geom->axis)), atol = BSparameters[BSTOLANGLE];
    if (!(a < atol) && !(std::fabs(a - 1.0) < atol)) {
        *rc = 48;
        return;
    }
    // BSxlntorus overwrites its V4 for a whole torus: keep the record's.
    double V4[3], found[4][3];
    std::memcpy(V4, geom->dir4, sizeof V4);
    int32_t n = 0;
    BSxlntorus(p0, p1, geom->pnt[0], geom->axis, geom->dim[1], geom->xdir, geom->pnt[1], geom->ydir,
               geom->dim[0], geom->dir3, partial, V4, sweep_axis, sweep_profile, &n, found[0], rc);
    if (*rc != 0) return;
    int32_t kept = 0;
    // A line meets a torus in at most four points, which is the room in found. Hits go through
    // this local array, so points receives accepted ones only.
    for (int32_t k = 0; k < n && k < 4; ++k) {
        if (!dir_flag) {
            int32_t where = 0;
            double t = 0.0;
            BSprptonln(p0, p1, found[k], &where, &t, rc);
            if (*rc != 0) return;
            if (where == 0) continue;
        }
        int16_t status = 0;
        BSprptstor(geom, 1, found[k], 0, uv + 2 * kept, &status, rc);
        if (*rc != 0) return;
        if (status != 2) continue;
        std::memcpy(points + 3 * kept, found[k], 3 * sizeof(double));
        *count = ++kept;
    }
}

void BSxtlntcsbx(const double* const* line, int32_t num_curves, BScurve** curves, int32_t num_surfaces,
                 BSsurface** surfaces, BScurve* result, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSxtlntcsbx");
    // result must arrive with its own storage for 6 pole values and 4 knots, since this function
    // fills the arrays but does not allocate them.
    if (!line || !line[0] || !line[1] || !result || !result->poles || !result->knots ||
        (num_curves > 0 && !curves) || (num_surfaces > 0 && !surfaces)) {
        *rc = 3;
        return;
    }
    if (num_curves < 0 || num_surfaces < 0 || num_curves + num_surfaces == 0) {
        *rc = -2;
        return;
    }
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    bool first = true;
    // Merges one pole box into lo and hi. The first box replaces the zeros they start with, so the
    // origin is not drawn into the result. A false return leaves the code in rc.
    auto widen = [&](int32_t n, const double* poles, int16_t rational, const double* weights) {
        double a[3], b[3];
        BSxtbxpoles(n, poles, rational, weights, a, b, rc);
        if (*rc != 0) return false;
        for (int i = 0; i < 3; ++i) {
            lo[i] = first ? a[i] : std::fmin(lo[i], a[i]);
            hi[i] = first ? b[i] : std::fmax(hi[i], b[i]);
        }
        first = false;
        return true;
    };
    for (int32_t k = 0; k < num_curves; ++k) {
        BScurve* c = curves[k];
        if (!c) {
            *rc = 3;
            return;
        }
        if (!c->rational) c->weights = nullptr;
        if (!widen(c->num_poles, c->poles, c->rational, c->weights)) return;
    }
    for (int32_t k = 0; k < num_surfaces; ++k) {
        const BSsurface* s = surfaces[k];
        if (!s) {
            *rc = 3;
            return;
        }
        // The product is formed in 64 bits. A net too large for a 32-bit count is passed on as 0,
        // which BSxtbxpoles rejects with -2.
        const int64_t n = static_cast<int64_t>(s->u_num_poles) * s->v_num_poles;
        if (!widen(n > INT32_MAX ? 0 : static_cast<int32_t>(n), s->poles, s->rational, s->weights)) return;
    }

    // Enlarged about the centre along its diagonal.
    double centre[3], e[3];
    for (int i = 0; i < 3; ++i) {
        centre[i] = 0.5 * (lo[i] + hi[i]);
        e[i] = hi[i] - lo[i];
    }
    // Each side grows by a tenth. A box of 6 by 8 from the origin has h = 5 and e = (0.6, 0.8), so
    // x becomes 3 -+ 3.3, that is -0.3 to 6.3. A box that is a single point cannot be normalised
    // and stays as it is.
    const double h = 0.5 * len3(e);
    if (normalize3(e))
        for (int i = 0; i < 3; ++i) {
            lo[i] = centre[i] - 1.1 * h * e[i];
            hi[i] = centre[i] + 1.1 * h * e[i];
        }

    double ln[6], pts[30];
    std::memcpy(ln, line[0], 3 * sizeof(double));
    std::memcpy(ln + 3, line[1], 3 * sizeof(double));
    // The three low bits of c choose the low or high side per axis: c = 5 takes high x, low y and
    // high z. The eight projections onto the line show how far the box reaches along it.
    for (int c = 0; c < 8; ++c) {
        const double corner[3] = {(c & 1) ? hi[0] : lo[0], (c & 2) ? hi[1] : lo[1], (c & 4) ? hi[2] : lo[2]};
        if (!BSproj0(rc, corner, ln, pts + 3 * c)) return;
    }
    // The two given points join the eight projections, so the piece also contains them when they
    // lie outside the box.
    std::memcpy(pts + 24, ln, 6 * sizeof(double));
    int32_t tags[10];
    BSsortptsln(10, FALSE, pts, nullptr, tags, rc);
    if (*rc != 0) return;
    double* P1 = result->poles;
    double* P2 = result->poles + 3;
    // The tags index pts in order along the line, so the first and last give the two extreme
    // points.
    std::memcpy(P1, pts + 3 * tags[0], 3 * sizeof(double));
    std::memcpy(P2, pts + 3 * tags[9], 3 * sizeof(double));

    double foot[3], frac = 0.0, dist = 0.0, e2[3];
    BSdptseg2(centre, P1, P2, foot, &frac, &dist, rc);
    if (*rc != 0) return;
    sub3(e2, P2, P1);
    if (!norvec(rc, e2)) return;
    for (int i = 0; i < 3; ++i) {
        P1[i] += 100.0 * dist * e2[i];
        P2[i] -= 100.0 * dist * e2[i];
    }
    double g[3];
    // e2 runs from P2 to P1 and g from the second given point to the first. A negative product
    // means that the sort ran against the line, and the swap restores the caller's direction.
    sub3(g, line[1], line[0]);
    if (dot3(g, e2) < 0.0)
        for (int i = 0; i < 3; ++i)
            std::swap(P1[i], P2[i]);

    result->order = 2;
    result->periodic = 0;
    result->non_uniform = 0;
    result->num_poles = 2;
    result->num_knots = 4;
    // Doubled end knots make the curve run straight from P1 at parameter 0 to P2 at 1.
    result->knots[0] = result->knots[1] = 0.0;
    result->knots[2] = result->knots[3] = 1.0;
    result->rational = 0;
    result->weights = nullptr;
    result->planar = 0;
    result->phy_closed = 0;
    result->num_boundaries = 0;
    result->boundaries = nullptr;
}

void BSxlngmsf(BSgeomsf* geom, const double* p0, const double* p1_or_dir, int16_t dir_flag, int32_t size,
               double* pts_buf, double* uv_buf, int16_t* alloc, int32_t* count, double** pts, double** uv,
               int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSxlngmsf");
    if (alloc) *alloc = 0;
    if (count) *count = 0;
    if (!geom) {
        *rc = 3;
        return;
    }
    // A size of 0 or less means that the caller offers no buffers, which may then be null; the
    // results come back in allocated arrays.
    if (size < 0) size = 0;
    if (!p0 || !p1_or_dir || !alloc || !count || !pts || !uv || (size > 0 && (!pts_buf || !uv_buf))) {
        *rc = -2;
        return;
    }
    const int16_t type = geom->type;
    bool general = false;
    // Types -1 and 99 skip the property step. Code 48 from it is not an error here: it is cleared
    // and the surface is intersected by the general path.
    if (type != -1 && type != 99 && !geom->props_done) {
        BSgmsfprop(geom, rc);
        if (*rc == 48) {
            *rc = 0;
            general = true;
        }
        if (*rc != 0) return;
    }

    // Four slots cover the torus, the kind with the most hits. Collecting them locally lets the
    // hits be filtered before choosing where to write them.
    double found[4][3], found_uv[4][2];
    int32_t n = 0;
    if (!general) {
        switch (type) {
        case -1:
        case 0:
            BSxlngmpl(p0, p1_or_dir, dir_flag, geom, found[0], found_uv[0], rc);
            n = 1;
            break;
        case 1:
        case 8:
            BSxlngmsph(p0, p1_or_dir, dir_flag, geom, found[0], found_uv[0], &n, rc);
            break;
        case 2:
        case 4:
            BSxlngmcyl(p0, p1_or_dir, dir_flag, geom, found[0], found_uv[0], &n, rc);
            break;
        case 3:
        case 5:
            BSxlngmcon(p0, p1_or_dir, dir_flag, geom, found[0], found_uv[0], &n, rc);
            break;
        case 6:
        case 7: {
            double q[3];
            BSxlngmtor(p0, second_point(p0, p1_or_dir, dir_flag, q), dir_flag, geom, found[0], found_uv[0],
                       &n, rc);
            if (*rc == 48) {
                *rc = 0;
                general = true;
            }
            break;
        }
        default:
            general = true;
        }
        if (*rc != 0) return;
    }
    if (general) {
        general_path(geom, p0, p1_or_dir, dir_flag, size, pts_buf, uv_buf, alloc, count, pts, uv, rc);
        return;
    }

    // A plane of the caller's has no (u, v) to filter or copy.
    const bool bounded = geom->bounded && type != -1;
    int32_t fit = n;
    // Only when the raw hits may not fit is it worth counting those in range. With size 1, two
    // hits and one of them in range, fit is 1 and the caller's buffer still serves.
    if (bounded && size < n) {
        fit = 0;
        for (int32_t k = 0; k < n; ++k)
            if (inside_range(geom, found_uv[k])) ++fit;
    }
    double* out_pts = pts_buf;
    double* out_uv = uv_buf;
    // The arrays are sized by n, not fit, so they may be longer than count. Without an allocation
    // *pts and *uv are not set, and the results are in pts_buf and uv_buf. An unbounded surface
    // gets no uv array.
    if (fit > size) {
        *alloc = 1;
        *pts = nullptr;
        *uv = nullptr;
        if (!(*pts = result_doubles(3 * n)) || (bounded && !(*uv = result_doubles(2 * n)))) {
            *rc = -13;
            return;
        }
        out_pts = *pts;
        out_uv = *uv;
    }
    int32_t copied = 0;
    for (int32_t k = 0; k < n; ++k) {
        if (bounded && !inside_range(geom, found_uv[k])) continue;
        std::memcpy(out_pts + 3 * copied, found[k], 3 * sizeof(double));
        if (bounded) std::memcpy(out_uv + 2 * copied, found_uv[k], 2 * sizeof(double));
        ++copied;
    }
    *count = copied;
    // This happens with no allocated arrays to release, because fit > size implies at least one
    // copied hit.
    if (copied == 0) *rc = -12;
}

} // extern "C"
