// Intersection of two Bezier spans: end-point hits, coincident spans, and
// inner hits by circle geometry or by node polygons and Newton iteration.
#include "splinemath/bs_bzint.h"

#include "splinemath/bs_conics.h"
#include "splinemath/bs_cvdist.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_degree.h"
#include "splinemath/bs_endweights.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_intresult.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_lineprims.h"
#include "splinemath/bs_planeint.h"
#include "splinemath/bs_point_in.h"
#include "splinemath/bs_pointsets.h"
#include "splinemath/bs_split.h"
#include "splinemath/bs_tolerance.h"

#include "core/detail.h"
#include "intersect/span_intersect.h"

#include <algorithm>
#include <cmath>

using namespace splinemath::detail;

namespace {

constexpr int32_t kRoom = 256; // hits of one span pair (the caller's area)
// Sizes the arrays of SpanRecord, so span_ok refuses higher orders before a span is cut into one.
constexpr int kMaxOrder = 16;

double dsq(const double* a, const double* b) {
    double s = 0;
    for (int k = 0; k < 3; ++k)
        s += (a[k] - b[k]) * (a[k] - b[k]);
    return s;
}

void pole_of(const BScurve* c, int32_t i, double* p) {
    const double w = c->weights ? c->weights[i] : 1.0;
    for (int k = 0; k < 3; ++k)
        p[k] = c->poles[3 * i + k] / w;
}

// A clamped cubic with knots 0 0 0 0 1 1 1 1 has order 4 and 4 poles, so its range runs from
// knots[3] = 0 to knots[4] = 1.
double range_start(const BScurve* c) {
    return c->knots[c->order - 1];
}
double range_end(const BScurve* c) {
    return c->knots[c->num_poles];
}

// A working span record over local arrays of the largest order.
struct SpanRecord {
    double poles[3 * kMaxOrder];
    double weights[kMaxOrder];
    double knots[2 * kMaxOrder];
    BScurve cv{};
    SpanRecord() {
        cv.poles = poles;
        cv.weights = weights;
        cv.knots = knots;
    }
    // A copy would leave cv pointing at the arrays of the record it came from.
    SpanRecord(const SpanRecord&) = delete;
    SpanRecord& operator=(const SpanRecord&) = delete;
};

// The arc record BStstcvfarc fills: 7 poles, 7 weights, 10 knots.
struct ArcRecord {
    double poles[21];
    double weights[7];
    double knots[10];
    BScurve cv{};
    ArcRecord() {
        cv.poles = poles;
        cv.weights = weights;
        cv.knots = knots;
    }
};

bool span_ok(BScurve* c, int32_t* rc) {
    if (!c || !c->poles || !c->knots || c->order < 1 || c->num_poles != c->order) {
        *rc = -2;
        return false;
    }
    if (c->order > kMaxOrder) {
        *rc = 2;
        return false;
    }
    if (!c->rational) c->weights = nullptr;
    return true;
}

// Looser than span_ok: neither the order nor the pole count is tested, as the circle methods do
// not copy the span into a local record.
bool arc_span_ok(BScurve* c, int32_t* rc) {
    if (!c || !c->poles || !c->knots) {
        *rc = 3;
        return false;
    }
    if (!c->rational) c->weights = nullptr;
    return true;
}

void put(double* points, double* par1, double* par2, int32_t i, const double* p, double u1, double u2) {
    std::copy(p, p + 3, points + 3 * i);
    par1[i] = u1;
    par2[i] = u2;
}

// Keeps each candidate that lies on span a and then on span b, with the
// parameters the projections return.
void keep_on_both(int32_t* rc, BScurve* a, BScurve* b, int16_t m, const double* cand, int16_t* n,
                  double* points, double* par_a, double* par_b) {
    // Accepted points are appended at *n, so the caller has to set it to 0 first.
    for (int16_t i = 0; i < m; ++i) {
        const double* p = cand + 3 * i;
        double ua = range_start(a), ub = range_start(b);
        BSboolean on_a = 0, on_b = 0;
        BSprptoncv(rc, a, p, &ua, &on_a);
        if (*rc != 0) return;
        if (!on_a) continue;
        BSprptoncv(rc, b, p, &ub, &on_b);
        if (*rc != 0) return;
        if (!on_b) continue;
        put(points, par_a, par_b, *n, p, ua, ub);
        ++*n;
    }
}

// Span kinds of the dispatch: circular arc, straight, general.
enum Kind { kArc = 0, kStraight = 1, kGeneral = 2 };

// Straightness is settled before the arc test, and centre and radius are to be used only when kind
// is kArc.
int32_t span_kind(BScurve* c, Kind* kind, double* centre, double* radius) {
    int32_t rc = 0;
    if (c->order == 2) {
        *kind = kStraight;
        return 0;
    }
    int16_t collinear = 0;
    span_collinear(c, &collinear, &rc);
    if (rc != 0) return rc;
    if (collinear) {
        *kind = kStraight;
        return 0;
    }
    *kind = kGeneral;
    // A polynomial span cannot trace a circular arc exactly, so only rational ones are tested; the
    // arc record is scratch and is dropped.
    if (c->rational) {
        ArcRecord arc;
        int16_t ak = 0;
        BStstcvfarc(c, &ak, centre, radius, &arc.cv, &rc);
        if (rc != 0) return rc;
        if (ak == 1 || ak == 2) *kind = kArc;
    }
    return 0;
}

// Inner hits in ascending par1, as the merge with the end-point hits expects.
void sort_by_par1(int32_t n, double* points, double* par1, double* par2) {
    for (int32_t i = 1; i < n; ++i)
        for (int32_t j = i; j > 0 && par1[j] < par1[j - 1]; --j) {
            std::swap(par1[j], par1[j - 1]);
            std::swap(par2[j], par2[j - 1]);
            std::swap_ranges(points + 3 * j, points + 3 * j + 3, points + 3 * (j - 1));
        }
}

} // namespace

// Decides whether the stretches between two common hits run together: each is cut out, both are
// brought to the same order, and inner points of the first are compared with the second. par1 and
// par2 each hold the parameters of the two hits on their own span.
extern "C" void BSbzoverlap(BScurve* span1, BScurve* span2, const double* par1, const double* par2,
                            int16_t* overlap, int32_t* rc) {
    *rc = 0;
    *overlap = 1;
    RcLog log(rc, "BSbzoverlap");
    if (!span_ok(span1, rc) || !span_ok(span2, rc)) {
        *overlap = 0;
        return;
    }
    // A shared stretch shorter than a span's knot tolerance is no overlap
    // (the cut would refuse it with -2).
    BScurve* spans[2] = {span1, span2};
    const double* pars[2] = {par1, par2};
    for (int s = 0; s < 2; ++s) {
        double kt = 0;
        BScurve* c = spans[s];
        BScvkttol2(c->order, c->knots, c->num_poles, c->poles, c->weights, &kt, rc);
        if (*rc != 0) {
            *overlap = 0;
            return;
        }
        // Written as a negation so that NaN also ends without overlap.
        if (!(std::fabs(pars[s][1] - pars[s][0]) >= kt)) {
            *overlap = 0;
            return;
        }
    }
    SpanRecord part[2];
    const BSboolean no_planar_test = FALSE;
    for (int s = 0; s < 2; ++s) {
        if (!BSactivsplt(rc, spans[s], &pars[s][0], &pars[s][1], &part[s].cv, &no_planar_test)) {
            // A cut refused with -2 means no overlap and not an error, so the code is cleared;
            // other codes go back to the caller.
            if (*rc == -2) *rc = 0;
            *overlap = 0;
            return;
        }
    }
    // The evaluations below use one order for both parts: orders 3 and 4 give k = 4, and the part
    // of order 3 is raised to degree 3.
    const int16_t k = std::max(part[0].cv.order, part[1].cv.order);
    const int16_t degree = static_cast<int16_t>(k - 1), in_place = 1;
    for (SpanRecord& p : part) {
        if (!p.cv.rational) p.cv.weights = nullptr;
        if (p.cv.order < k && !BSupthedegr(rc, &p.cv, &degree, &in_place)) {
            *overlap = 0;
            return;
        }
        if (p.cv.rational) {
            BSchgewts(&p.cv, nullptr, rc);
            if (*rc != 0) {
                *overlap = 0;
                return;
            }
        }
    }

    const double eptol = BSparameters[BSTOLENDPT], eptol_sq = eptol * eptol;
    BScurve *c1 = &part[0].cv, *c2 = &part[1].cv;
    double f1[3], f2[3];
    pole_of(c1, 0, f1);
    pole_of(c2, 0, f2);
    // Start poles that do not coincide mean the second part runs the other way; then, on ranges 0
    // to 1, s = 1/3 pairs u = 1/3 with v = 2/3.
    const bool backwards = dsq(f1, f2) > eptol_sq;
    const double a0 = range_start(c1), a1 = range_end(c1), b0 = range_start(c2), b1 = range_end(c2);
    int unresolved = 0;
    // Two cubics give two samples, at 1/3 and 2/3; the ends are left out because they are known
    // hits. For order 2 there are no samples, so the last test reports no overlap.
    const int samples = k - 2;
    for (int i = 1; i <= samples; ++i) {
        const double s = static_cast<double>(i) / (k - 1);
        const double u = a0 + s * (a1 - a0), v = backwards ? b1 - s * (b1 - b0) : b0 + s * (b1 - b0);
        double P[3], Q[3];
        BScveval0(rc, k, c1->poles, c1->weights, c1->knots, k - 1, u, P);
        if (*rc == 0) BScveval0(rc, k, c2->poles, c2->weights, c2->knots, k - 1, v, Q);
        if (*rc != 0) {
            *overlap = 0;
            return;
        }
        // Equal fractions need not match on the same curve if the speeds differ, so a miss here is
        // not final: P is projected onto the second part and measured again.
        if (dsq(P, Q) <= eptol_sq) continue;
        int16_t found = 0;
        double w = 0;
        int32_t end_code = 0;
        if (!BSperpa(rc, c2, P, P, &found, &w, &end_code)) {
            *overlap = 0;
            return;
        }
        // A missing foot proves nothing either way, whereas a foot too far from P refutes the
        // overlap at once.
        if (!found) {
            ++unresolved;
            continue;
        }
        BScveval0(rc, k, c2->poles, c2->weights, c2->knots, k - 1, w, Q);
        if (*rc != 0) {
            *overlap = 0;
            return;
        }
        if (dsq(P, Q) > eptol_sq) {
            *overlap = 0;
            return;
        }
    }
    // At least one sample has to agree; with all of them unresolved there is no evidence of a
    // shared stretch.
    if (unresolved == samples) *overlap = 0;
}

// Finds at most two candidates on the full circles and leaves the limits of the arcs to
// keep_on_both. Arcs in one plane go to the circle method; otherwise the line common to both
// planes is cut with the sphere of arc1. That line lies in the plane of arc1, so it meets the
// sphere just where it meets the circle.
extern "C" void BSxbzarcarc(BScurve* arc1, const double* centre1, double radius1, BScurve* arc2,
                            const double* centre2, double radius2, int16_t* n, double* points, double* par1,
                            double* par2, int32_t* rc) {
    *rc = 0;
    *n = 0;
    RcLog log(rc, "BSxbzarcarc");
    if (!arc_span_ok(arc1, rc) || !arc_span_ok(arc2, rc)) return;
    double N1[3], N2[3], P1[3], P2[3];
    if (!BScvnormal(rc, arc1, N1) || !BScvnormal(rc, arc2, N2)) return;
    pole_of(arc1, 0, P1);
    pole_of(arc2, 0, P2);
    int32_t kind = 0;
    double lp[3], ld[3];
    BSpl_pl(P1, N1, P2, N2, &kind, lp, ld, rc);
    if (*rc != 0 || kind == 3) return;
    int16_t m = 0;
    double cand[6];
    if (kind == 4) {
        BSxarcarc(centre1, radius1, N1, centre2, radius2, N2, &m, cand, rc);
        if (*rc == 46) {
            *rc = 0; // coincident circles: the end-point hits and the overlap test decide
            return;
        }
    } else {
        // BSxlnsph takes a line as two points, so a second one is made from the direction.
        const double lq[3] = {lp[0] + ld[0], lp[1] + ld[1], lp[2] + ld[2]};
        BSxlnsph(lp, lq, centre1, radius1, &m, cand, rc);
    }
    if (*rc != 0) return;
    keep_on_both(rc, arc1, arc2, m, cand, n, points, par1, par2);
    if (*rc != 0) *n = 0;
}

// The sphere around the arc's centre stands in for its circle: a line crossing the arc's plane may
// meet the sphere off the circle, and keep_on_both drops such points.
extern "C" void BSxbzlnarc(BScurve* line, BScurve* arc, const double* centre, double radius, int16_t* n,
                           double* points, double* par_line, double* par_arc, int32_t* rc) {
    *rc = 0;
    *n = 0;
    RcLog log(rc, "BSxbzlnarc");
    if (!arc_span_ok(line, rc) || !arc_span_ok(arc, rc)) return;
    double p0[3], p1[3];
    pole_of(line, 0, p0);
    pole_of(line, line->num_poles - 1, p1);
    // A straight span that runs out and back has coincident end poles: its
    // line is the one through the farthest pole.
    if (dsq(p0, p1) < BSparameters[BSTOLSQDIST]) {
        // Starting below zero lets the first pole be taken even at distance 0.
        double best = -1, p[3];
        for (int32_t i = 1; i < line->num_poles; ++i) {
            pole_of(line, i, p);
            if (dsq(p0, p) > best) {
                best = dsq(p0, p);
                std::copy(p, p + 3, p1);
            }
        }
    }
    int16_t m = 0;
    double cand[6];
    BSxlnsph(p0, p1, centre, radius, &m, cand, rc);
    if (*rc != 0) return;
    // The arc is tested first here, so the parameter arrays are passed in that order too.
    keep_on_both(rc, arc, line, m, cand, n, points, par_arc, par_line);
    if (*rc != 0) *n = 0;
}

// Goes through end hits, overlap between two of them, spans shrunk to a point, and then either
// circle geometry or the general search in xbzs4; inner hits are merged with the end hits last.
// The output arrays need room for kRoom hits.
extern "C" void BSbzbz_int(BScurve* span1, BScurve* span2, int32_t* n, double* points, double* par1,
                           double* par2, int16_t* overlap, int32_t* rc) {
    *rc = 0;
    *n = 0;
    *overlap = 0;
    RcLog log(rc, "BSbzbz_int");
    double end_pts[6], end1[2], end2[2];
    int32_t n_end = 0;
    // Also validates both spans and clears the weights of non-rational ones, which pole_of and the
    // calls below rely on.
    BSendpoint(rc, span1, span2, &n_end, end_pts, end1, end2);
    if (*rc != 0) return;

    auto write_ends = [&] {
        for (int32_t i = 0; i < n_end; ++i)
            put(points, par1, par2, i, end_pts + 3 * i, end1[i], end2[i]);
        *n = n_end;
    };
    // The overlap test needs two hits to bound the shared stretch, so it is left out with fewer.
    // When it succeeds, those two hits are returned as the bounds.
    if (n_end == 2) {
        int32_t cls1 = 0, cls2 = 0;
        double dir[3];
        BSptlnplan(span1->num_poles, span1->rational, span1->poles, span1->weights, &cls1, dir, rc);
        if (*rc == 0)
            BSptlnplan(span2->num_poles, span2->rational, span2->poles, span2->weights, &cls2, dir, rc);
        if (*rc != 0) return;
        int16_t same = cls1 == 2 && cls2 == 2;
        if (!same) {
            BSbzoverlap(span1, span2, end1, end2, &same, rc);
            if (*rc != 0) return;
        }
        if (same) {
            write_ends();
            *overlap = 1;
            return;
        }
    }

    // A two-pole span shrunk to a point has nothing inside: its end-point
    // hits are the result, both of them when there are two.
    const double sqtol = BSparameters[BSTOLSQDIST];
    for (BScurve* c : {span1, span2}) {
        if (c->order != 2) continue;
        double a[3], b[3];
        pole_of(c, 0, a);
        pole_of(c, 1, b);
        if (dsq(a, b) < sqtol) {
            write_ends();
            return;
        }
    }
    Kind k1 = kGeneral, k2 = kGeneral;
    double centre1[3] = {0, 0, 0}, centre2[3] = {0, 0, 0}, radius1 = 0, radius2 = 0;
    if ((*rc = span_kind(span1, &k1, centre1, &radius1)) != 0) return;
    if ((*rc = span_kind(span2, &k2, centre2, &radius2)) != 0) return;

    double in_pts[3 * kRoom], in1[kRoom], in2[kRoom];
    int32_t n_in = 0;
    int16_t loose = 0;
    // Arc is 0 and straight is 1, so sums 0 and 1 cover arc with arc and arc with straight; two
    // straight spans give 2 and go to the general search.
    if (k1 + k2 <= 1) {
        int16_t m = 0;
        if (k1 == kArc && k2 == kArc)
            BSxbzarcarc(span1, centre1, radius1, span2, centre2, radius2, &m, in_pts, in1, in2, rc);
        else if (k1 == kStraight)
            BSxbzlnarc(span1, span2, centre2, radius2, &m, in_pts, in1, in2, rc);
        else
            BSxbzlnarc(span2, span1, centre1, radius1, &m, in_pts, in2, in1, rc);
        if (*rc != 0) return;
        n_in = m;
        // With no inner hits the end hits stay, so ends that meet only within the end-point
        // tolerance are not lost.
        if (n_in > 0) n_end = 0; // the exact method finds the end hits again
    } else {
        xbzs4(span1, span2, kRoom, &n_in, in_pts, in1, in2, &loose, rc);
        if (*rc != 0) return;
    }
    if (n_end + n_in == 0) return;
    sort_by_par1(n_in, in_pts, in1, in2);
    // With 254 inner and 2 end hits the sum is 256 and the merge can write straight to the
    // caller's arrays; 256 and 2 make 258, which needs the larger local ones.
    if (n_end + n_in <= kRoom) {
        BScvcv_comb(n_end, n_in, loose, end_pts, in_pts, end1, end2, in1, in2, n, points, par1, par2, rc);
        if (*rc != 0) *n = 0;
        return;
    }
    // The merge may keep up to two more entries than the caller's area holds.
    double all_pts[3 * (kRoom + 2)], all1[kRoom + 2], all2[kRoom + 2];
    int32_t m = 0;
    BScvcv_comb(n_end, n_in, loose, end_pts, in_pts, end1, end2, in1, in2, &m, all_pts, all1, all2, rc);
    if (*rc != 0) return;
    // Error 44 depends on the merged count, not on the sum before it: 258 entries that merge to
    // 256 still succeed.
    if (m > kRoom) {
        *rc = 44;
        return;
    }
    std::copy(all_pts, all_pts + 3 * m, points);
    std::copy(all1, all1 + m, par1);
    std::copy(all2, all2 + m, par2);
    *n = m;
}
