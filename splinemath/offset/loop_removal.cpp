// Removal of the self-intersection loops of an offset curve.
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_ofloops.h"
#include "splinemath/bs_ofutil.h"
#include "splinemath/bs_slfint.h"
#include "splinemath/bs_sort.h"
#include "splinemath/bs_split.h"
#include "splinemath/bs_tolerance.h"

#include "offset/offset_detail.h"

#include <algorithm>
#include <cmath>

using namespace splinemath::detail;
using namespace splinemath::detail::offset;

namespace {

// Two parameters of one self-crossing, stored with a <= b. The flag top is settled in the nesting
// pass of BSpreploop: true for an outermost loop, false for one that lies inside another.
struct Hit {
    double a, b;
    bool top;
};

// The stretch c to d of the curve is covered again by the stretch lo to hi. The second stretch is
// kept in rising order, and reversed records that it came in as e > f, so that c then matches hi
// instead of lo.
struct Overlap {
    double c, d, lo, hi;
    bool reversed, top;
};

struct Cut {
    double s, e;
};

template <class T> using Work = WorkArray<T, 1>;

// Drops the entries for which drop(entry) holds, keeping the order; the
// list stays dense so that every survivor is examined once.
template <class T, class Pred> int32_t compact(T* v, int32_t n, Pred drop) {
    int32_t k = 0;
    for (int32_t i = 0; i < n; ++i)
        if (!drop(v[i])) v[k++] = v[i];
    return k;
}

// Point and unit tangents on both sides at u; jump is true where the
// tangent breaks there.
struct Side {
    double p[3], t[3], t2[3];
    bool jump;
};

// Takes the point and first derivative from both sides in one evaluation. When a single value is
// reported, the left tangent stands in for the right one, so t2 can be used without looking at
// jump.
int32_t eval_sides(const BScurve* cv, double u, Side& s) {
    int32_t rc = 0, n = 1;
    BSboolean two = FALSE;
    double left[6], right[6];
    BScveval_b(&rc, cv, &u, &n, nullptr, &two, left, right);
    if (rc != 0) return rc;
    for (int c = 0; c < 3; ++c) {
        s.p[c] = left[c];
        s.t[c] = left[3 + c];
        s.t2[c] = two ? right[3 + c] : left[3 + c];
    }
    normalize3(s.t);
    normalize3(s.t2);
    double x[3];
    cross3(s.t, s.t2, x);
    // The cross product is near zero for a full reversal as well as for a smooth point, so the dot
    // product is needed to catch a cusp where the curve turns back on itself.
    s.jump = two && (lensq3(x) >= BSparameters[BSTOLSQANGLE] || dot3(s.t, s.t2) < 0.0);
    return 0;
}

// Whether the branch through q (before and after) stays on one side of the
// line from p0 along dir.
bool same_side(const double* p0, const double* dir, const Side& q) {
    // The branch is reduced to two sample points, one unit step back along the incoming tangent
    // and one unit step forward along the outgoing one, which BSssln then tests against the line.
    double p1[3], before[3], after[3];
    for (int c = 0; c < 3; ++c) {
        p1[c] = p0[c] + dir[c];
        before[c] = q.p[c] - q.t[c];
        after[c] = q.p[c] + q.t2[c];
    }
    const double* pts[2] = {before, after};
    int32_t rc = 0, n = 2;
    return BSssln(&rc, p0, p1, &n, pts) != 0;
}

// Decides whether the two branches of a hit merely touch, in which case BSpreploop drops it, or
// cross. The test depends on which branches have a corner there, and touch is not set if an
// evaluation fails.
int32_t touches(const BScurve* cv, const Hit& h, bool& touch) {
    Side sa, sb;
    int32_t rc = eval_sides(cv, h.a, sa);
    if (rc == 0) rc = eval_sides(cv, h.b, sb);
    if (rc != 0) return rc;
    if (!sa.jump && !sb.jump) {
        // Smooth branches touch if their tangents are parallel. The squared sine of the angle is
        // compared, so opposite directions count as parallel too.
        double x[3];
        cross3(sa.t, sb.t, x);
        touch = lensq3(x) < BSparameters[BSTOLSQANGLE];
    } else if (!sa.jump) {
        touch = same_side(sa.p, sa.t, sb);
    } else if (!sb.jump) {
        touch = same_side(sb.p, sb.t, sa);
    } else {
        // With a corner on both branches, the sum of the first one's unit tangents serves as its
        // direction: for (1,0,0) and (0,1,0) the line runs along (1,1,0).
        double dir[3];
        for (int c = 0; c < 3; ++c)
            dir[c] = sa.t[c] + sa.t2[c];
        touch = same_side(sa.p, dir, sb);
    }
    return 0;
}

// Null pointers are never handed to the allocator.
inline void dbg_free(void* p) {
    if (p) BSdbgfree(p);
}

// At least one element is requested, so an empty list does not ask for zero bytes and a null
// result can be read as failure.
template <class T> T* dbg_array(int32_t n) {
    return static_cast<T*>(BSdbgalloc(static_cast<int32_t>(sizeof(T) * std::max(n, 1))));
}

// Frees the curves but not the array that holds them, which the caller releases separately.
void free_curves(BScurve** list, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        int32_t rc = 0;
        if (list[i]) BSfreecv(&rc, list[i]);
    }
}

// A closed loop curve from one or two parts of cv, knots 0 to 1.
int32_t make_loop(BScurve* cv, int32_t kind, const double* p, ScratchRecord& s1, ScratchRecord& s2,
                  BScurve** loop) {
    int32_t rc = 0;
    const BSboolean no_test = FALSE;
    OwnedRecord rec;
    // Kind 4 is a loop with a nested loop taken out: p[0] to p[1] and p[2] to p[3] are split off
    // and joined where the nested loop was. The two parts share the pole at the joint, hence the
    // one pole less.
    if (kind == 4) {
        BSactivsplt(&rc, cv, &p[0], &p[1], s1.get(), &no_test);
        if (rc == 0) BSactivsplt(&rc, cv, &p[2], &p[3], s2.get(), &no_test);
        if (rc != 0) return rc;
        const BScurve *x = s1.get(), *y = s2.get();
        rc = alloc_curve(rec, x->order, x->num_poles + y->num_poles - 1, x->rational || y->rational);
        if (rc == 0) BS2cvsto1(&rc, x, y, rec.get());
    } else {
        BSactivsplt(&rc, cv, &p[0], &p[1], s1.get(), &no_test);
        if (rc == 0) rc = copy_curve(rec, s1.get());
        if (rc == 0) BSnorkts(&rc, &rec.get()->order, &rec.get()->num_poles, rec.get()->knots);
    }
    if (rc != 0) return rc;
    rec.get()->phy_closed = TRUE;
    BScvsetclsd(rec.get(), &rc);
    if (rc == 0) *loop = rec.take();
    return rc;
}

} // namespace

extern "C" {

// Builds out from the pieces between the cuts. The first piece is split straight into out; later
// ones go into part, are shifted, joined with out into joined and copied back. The caller supplies
// the out record.
void BSremloop(int32_t* rc, BScurve* curve, const int32_t* num_cuts, const double* cuts, BScurve* out) {
    *rc = 0;
    RcLog log(rc, "BSremloop");
    if (!sound_curve(curve) || !num_cuts || *num_cuts < 0 || (*num_cuts > 0 && !cuts) || !out) {
        *rc = -2;
        return;
    }
    const int32_t n = *num_cuts;
    const double t0 = start_of(curve), t1 = end_of(curve);
    double ktol = 0.0;
    BScvkttol2(curve->order, curve->knots, curve->num_poles, curve->poles,
               curve->rational ? curve->weights : nullptr, &ktol, rc);
    if (*rc != 0) return;
    // Cuts must rise and must not overlap, though one may begin where the last ended: 1 to 3 and 3
    // to 4 pass, 1 to 3 and 2 to 4 give -2.
    for (int32_t k = 0; k < n; ++k)
        if (cuts[2 * k] > cuts[2 * k + 1] || (k > 0 && cuts[2 * k] < cuts[2 * k - 1])) {
            *rc = -2;
            return;
        }
    const int32_t room = curve->num_poles + curve->order * (n + 1);
    ScratchRecord part, joined;
    int32_t rc2 = part.make(room, curve->rational != 0, room + curve->order);
    if (rc2 == 0) rc2 = joined.make(room, curve->rational != 0, room + curve->order);
    if (rc2 != 0) {
        *rc = 33;
        return;
    }
    const BSboolean no_test = FALSE;
    bool first = true;
    // On a curve from 0 to 10 with cuts 2 to 3 and 5 to 6, the passes give the pieces 0 to 2, 3 to
    // 5 and 6 to 10.
    for (int32_t k = 0; k <= n && *rc == 0; ++k) {
        const double lo = std::max(t0, k == 0 ? t0 : cuts[2 * k - 1]);
        const double hi = std::min(t1, k == n ? t1 : cuts[2 * k]);
        // Pieces shorter than the knot tolerance are skipped, as when a cut begins at the curve
        // start or two cuts touch. first stays as it was, so the next usable piece can still start
        // the result.
        if (hi - lo < ktol) continue;
        if (first) {
            BSactivsplt(rc, curve, &lo, &hi, out, &no_test);
            first = false;
            continue;
        }
        BScurve* p = part.get();
        if (!BSactivsplt(rc, curve, &lo, &hi, p, &no_test)) break;
        // The part moves along the parameter onto out's end: its own spans
        // stay as they are, so its points are the curve's.
        const double shift = end_of(out) - start_of(p);
        // With the pieces 0 to 2 and 3 to 5 the shift is 2 - 3 = -1, and the second piece lands on
        // 2 to 4.
        for (int32_t i = 0; i < p->num_knots; ++i)
            p->knots[i] += shift;
        out->phy_closed = FALSE;
        BScomb2cvs(out, p, joined.get(), rc);
        if (*rc == 0) BScv_copy(rc, joined.get(), out);
    }
    if (*rc != 0) return;
    // No piece was long enough to keep, so out has not been written.
    if (first) {
        *rc = -2;
        return;
    }
    BSnorkts(rc, &out->order, &out->num_poles, out->knots);
}

// Turns raw self-intersection data into ordered cuts for BSremloop and parameter lists of the
// nested loops for make_loop. Entries are sorted, filtered, nested and then written out; the
// nesting pass relies on the sort. On success the three arrays belong to the caller, even when the
// counts are zero.
void BSpreploop(int32_t* rc, BScurve* curve, const int32_t* num_hits, const double* a, const double* b,
                const int32_t* num_overlaps, const double* c, const double* d, const double* e,
                const double* f, int32_t* num_cuts, double** cuts, int32_t* num_inner, int32_t** inner_kinds,
                double** inner_params) {
    *rc = 0;
    RcLog log(rc, "BSpreploop");
    if (!num_cuts || !cuts || !num_inner || !inner_kinds || !inner_params) {
        *rc = -2;
        return;
    }
    *num_cuts = *num_inner = 0;
    *cuts = *inner_params = nullptr;
    *inner_kinds = nullptr;
    if (!sound_curve(curve) || !num_hits || !num_overlaps || *num_hits < 0 || *num_overlaps < 0 ||
        (*num_hits > 0 && (!a || !b)) || (*num_overlaps > 0 && (!c || !d || !e || !f))) {
        *rc = -2;
        return;
    }
    const int32_t nh0 = *num_hits, no0 = *num_overlaps;
    const double t0 = start_of(curve), t1 = end_of(curve);
    double ktol = 0.0;
    BScvkttol2(curve->order, curve->knots, curve->num_poles, curve->poles,
               curve->rational ? curve->weights : nullptr, &ktol, rc);
    if (*rc != 0) return;
    Work<Hit> hits(static_cast<size_t>(nh0));
    Work<Overlap> overs(static_cast<size_t>(no0));
    Work<Cut> cut(static_cast<size_t>(nh0 + no0));
    if (!hits.ok() || !overs.ok() || !cut.ok()) {
        *rc = 33;
        return;
    }
    for (int32_t i = 0; i < nh0; ++i)
        hits[i] = Hit{std::min(a[i], b[i]), std::max(a[i], b[i]), false};
    for (int32_t j = 0; j < no0; ++j)
        overs[j] = Overlap{c[j], d[j], std::min(e[j], f[j]), std::max(e[j], f[j]), e[j] > f[j], false};
    std::sort(hits.data(), hits.data() + nh0,
              [](const Hit& x, const Hit& y) { return x.a < y.a || (x.a == y.a && x.b < y.b); });
    std::sort(overs.data(), overs.data() + no0,
              [](const Overlap& x, const Overlap& y) { return x.c < y.c || (x.c == y.c && x.d < y.d); });

    int32_t nh = compact(hits.data(), nh0, [&](const Hit& h) {
        // Either condition is enough. The seam of a closed curve, a hit at t0 and t1, would
        // otherwise become a cut that removes the whole curve.
        if (std::fabs(h.a - t0) < ktol || std::fabs(h.b - t1) < ktol) return true;
        // The span tested runs from the start of the first stretch to the end of the second,
        // including what lies between: for c = 2 and hi = 7 a hit with a = 4 goes, one with a = 8
        // stays.
        for (int32_t j = 0; j < no0; ++j)
            if (overs[j].c <= h.a && h.a <= overs[j].hi) return true;
        return false;
    });
    nh = compact(hits.data(), nh, [&](const Hit& h) {
        bool touch = false;
        // After a failure the remaining hits are kept unexamined, so the first error code survives
        // until the return below.
        if (*rc == 0) *rc = touches(curve, h, touch);
        return touch;
    });
    if (*rc != 0) return;
    // Drops an overlap whose first stretch begins and ends at the same point within tolerance.
    // This runs after the hit filter, so such an overlap has already removed the hits that start
    // inside it.
    int32_t no = compact(overs.data(), no0, [&](const Overlap& o) {
        double pc[3], pd[3];
        int32_t r1 = 0, r2 = 0;
        BScveval(curve, o.c, 0, pc, &r1);
        BScveval(curve, o.d, 0, pd, &r2);
        if (*rc == 0) *rc = r1 != 0 ? r1 : r2;
        return dist3(pc, pd) <= BSparameters[BSTOLDIST];
    });
    if (*rc != 0) return;

    // Nesting against the last outermost entry.
    if (nh > 0) {
        hits[0].top = true;
        // t is the slot of the last outermost hit and k the next free slot. For (1,8), (2,5),
        // (6,9), (9,10) the first is outermost, (2,5) is nested, (6,9) crosses the end of (1,8)
        // and is dropped, and (9,10) is a new outermost one.
        int32_t t = 0, k = 1;
        for (int32_t i = 1; i < nh; ++i) {
            Hit h = hits[i];
            if (h.b < hits[t].b) {
                h.top = false;
            } else if (h.a < hits[t].b) {
                continue;
            } else {
                h.top = true;
                t = k;
            }
            hits[k++] = h;
        }
        nh = k;
    }
    if (no > 0) {
        overs[0].top = true;
        // Same scheme as for the hits, with an overlap taken to reach from c to hi.
        int32_t t = 0, k = 1;
        for (int32_t j = 1; j < no; ++j) {
            Overlap o = overs[j];
            if (o.hi < overs[t].hi) {
                o.top = false;
            } else if (o.c < overs[t].hi) {
                continue;
            } else {
                o.top = true;
                t = k;
            }
            overs[k++] = o;
        }
        no = k;
    }

    int32_t nc = 0;
    for (int32_t i = 0; i < nh; ++i)
        if (hits[i].top) cut[nc++] = Cut{hits[i].a, hits[i].b};
    // A forward overlap keeps its first stretch: c = 1, d = 2, e = 5, f = 6 cuts 2 to 6, since d
    // and f are the same point. A reversed one, e = 6 and f = 5, retraces itself, so 1 to 6 goes
    // with both stretches.
    for (int32_t j = 0; j < no; ++j)
        if (overs[j].top) cut[nc++] = Cut{overs[j].reversed ? overs[j].c : overs[j].d, overs[j].hi};
    std::sort(cut.data(), cut.data() + nc, [](const Cut& x, const Cut& y) { return x.s < y.s; });
    // A cut that starts inside the one before would cross it.
    if (nc > 0) {
        int32_t k = 1;
        // Hits and overlaps were nested separately, so their cuts can still collide here. Cuts
        // that just touch are both kept, which BSremloop accepts.
        for (int32_t i = 1; i < nc; ++i)
            if (cut[i].s >= cut[k - 1].e) cut[k++] = cut[i];
        nc = k;
    }

    double* out_cuts = dbg_array<double>(2 * nc);
    // Sized for the worst case: an entry yields at most one loop, and a loop has at most four
    // parameters.
    int32_t* kinds = dbg_array<int32_t>(nh0 + no0);
    double* params = dbg_array<double>(4 * (nh0 + no0));
    if (!out_cuts || !kinds || !params) {
        dbg_free(out_cuts);
        dbg_free(kinds);
        dbg_free(params);
        *rc = 33;
        return;
    }
    for (int32_t i = 0; i < nc; ++i) {
        out_cuts[2 * i] = cut[i].s;
        out_cuts[2 * i + 1] = cut[i].e;
    }
    int32_t ni = 0, np = 0;
    for (int32_t i = 0; i < nh; ++i) {
        if (hits[i].top) continue;
        const Hit& h = hits[i];
        // A nested hit directly followed by one inside it gives a ring: (2,7) and (3,5) become the
        // parts 2 to 3 and 5 to 7. The inner hit is used up by this, so a third level such as
        // (4,4.5) starts a loop of its own.
        if (i + 1 < nh && !hits[i + 1].top && hits[i + 1].b < h.b) {
            const Hit& g = hits[i + 1];
            kinds[ni++] = 4;
            const double p[4] = {h.a, g.a, g.b, h.b};
            std::copy(p, p + 4, params + np);
            np += 4;
            ++i;
        } else {
            kinds[ni++] = 2;
            params[np++] = h.a;
            params[np++] = h.b;
        }
    }
    for (int32_t j = 0; j < no; ++j) {
        if (overs[j].top || overs[j].reversed) continue;
        const Overlap& o = overs[j];
        // Forward overlaps close at c and lo, which are the same point, so a single one gives c to
        // lo. In a pair the inner one is bridged from its d to its hi: c = 1, lo = 8 around d = 4,
        // hi = 6 gives 1 to 4 and 6 to 8.
        if (j + 1 < no && !overs[j + 1].top && !overs[j + 1].reversed && overs[j + 1].hi < o.hi) {
            const Overlap& q = overs[j + 1];
            kinds[ni++] = 4;
            const double p[4] = {o.c, q.d, q.hi, o.lo};
            std::copy(p, p + 4, params + np);
            np += 4;
            ++j;
        } else {
            kinds[ni++] = 2;
            params[np++] = o.c;
            params[np++] = o.lo;
        }
    }
    *num_cuts = nc;
    *cuts = out_cuts;
    *num_inner = ni;
    *inner_kinds = kinds;
    *inner_params = params;
}

// Returns the curve without its loops in out and, for loop_mode 1, the nested loops in inner, all
// owned by the caller. inner is written only when loops were made, so the caller should set it to
// null first.
BSboolean BSpartloop2(int32_t* rc, BScurve* curve, const int32_t* num_hits, const double* a, const double* b,
                      const int32_t* num_overlaps, const double* c, const double* d, const double* e,
                      const double* f, int16_t loop_mode, BScurve** out, int32_t* num_inner,
                      BScurve*** inner) {
    *rc = 0;
    RcLog log(rc, "BSpartloop2");
    if (!out || !num_inner || !inner) {
        *rc = -2;
        return FALSE;
    }
    *out = nullptr;
    *num_inner = 0;
    int32_t nc = 0, ni = 0;
    double *cuts = nullptr, *params = nullptr;
    int32_t* kinds = nullptr;
    BSpreploop(rc, curve, num_hits, a, b, num_overlaps, c, d, e, f, &nc, &cuts, &ni, &kinds, &params);
    if (*rc != 0) return FALSE;
    struct Release {
        double* c;
        int32_t* k;
        double* p;
        ~Release() {
            dbg_free(c);
            dbg_free(k);
            dbg_free(p);
        }
    } release{cuts, kinds, params};

    BScurve** loops = nullptr;
    int32_t made = 0;
    // Frees just the entries filled so far, as made is raised after a loop has been stored.
    auto drop_loops = [&] {
        if (!loops) return;
        free_curves(loops, made);
        dbg_free(loops);
        loops = nullptr;
        made = 0;
    };
    if (loop_mode == 1 && ni > 0) {
        loops = static_cast<BScurve**>(BSdbgalloc(static_cast<int32_t>(sizeof(BScurve*) * ni)));
        if (!loops) {
            *rc = -13;
            return FALSE;
        }
        ScratchRecord s1, s2;
        if (s1.make(curve->num_poles + 2 * curve->order, curve->rational != 0,
                    curve->num_poles + 3 * curve->order) != 0 ||
            s2.make(curve->num_poles + 2 * curve->order, curve->rational != 0,
                    curve->num_poles + 3 * curve->order) != 0) {
            *rc = 33;
            drop_loops();
            return FALSE;
        }
        for (int32_t i = 0, np = 0; i < ni; ++i) {
            BScurve* loop = nullptr;
            *rc = make_loop(curve, kinds[i], params + np, s1, s2, &loop);
            // The kind doubles as the number of parameters the loop uses, 2 or 4.
            np += kinds[i];
            if (*rc != 0) {
                drop_loops();
                return FALSE;
            }
            loops[made++] = loop;
        }
    }

    OwnedRecord rec;
    if (nc == 0) {
        *rc = copy_curve(rec, curve);
    } else {
        *rc = alloc_curve(rec, curve->order, curve->order * nc + curve->num_poles, curve->rational != 0);
        if (*rc == 0) BSremloop(rc, curve, &nc, cuts, rec.get());
    }
    // BSremloop normalises the knots itself, so this step is needed only for the plain copy.
    if (*rc == 0 && nc == 0) BSnorkts(rc, &rec.get()->order, &rec.get()->num_poles, rec.get()->knots);
    if (*rc == 0 && curve->phy_closed) {
        rec.get()->phy_closed = TRUE;
        BScvsetclsd(rec.get(), rc);
    }
    if (*rc != 0) {
        drop_loops();
        return FALSE;
    }
    *out = rec.take();
    if (made > 0) {
        *num_inner = made;
        *inner = loops;
    }
    return TRUE;
}

// Removes the loops of an offset curve and appends the nested ones to the caller's list. num_loops
// is read as well as written: a positive count means that loops already holds that many curves.
// Failures after the argument checks are also reported as -1.
void BSofrmlp3(BScurve* curve, int16_t loop_mode, int32_t* num_loops, BScurve*** loops, BScurve** out,
               int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSofrmlp3");
    if (!out || !num_loops || !loops) {
        *rc = -1;
        return;
    }
    *out = nullptr;
    if (!sound_curve(curve)) {
        *rc = -1;
        return;
    }
    // The tolerances are tightened to a tenth of the basis for the whole call, including the tests
    // in BSpreploop, and the guard restores the table on return.
    TableGuard table;
    int32_t rc2 = 0;
    BSchgdeppar(0.1 * table.saved(BSTOLBASIS), &rc2);
    int32_t nh = 0, no = 0;
    double *ha = nullptr, *hb = nullptr, *oc = nullptr, *od = nullptr, *oe = nullptr, *of = nullptr;
    if (rc2 == 0) BScv_slfint(&rc2, curve, &nh, &ha, &hb, &no, &oc, &od, &oe, &of);
    // Holds the addresses of the pointers and is set up before rc2 is tested, so arrays handed
    // back by a failed search are released too.
    struct Release {
        double** p[6];
        ~Release() {
            for (double** q : p)
                dbg_free(*q);
        }
    } release{{&ha, &hb, &oc, &od, &oe, &of}};
    if (rc2 != 0) {
        *rc = -1;
        return;
    }
    OwnedRecord rec;
    BScurve** inner = nullptr;
    int32_t n = 0;
    if (nh == 0 && no == 0) {
        rc2 = alloc_curve(rec, curve->order, curve->num_poles, curve->rational != 0);
        if (rc2 == 0) BScv_copy(&rc2, curve, rec.get());
    } else {
        BScurve* made = nullptr;
        BSpartloop2(&rc2, curve, &nh, ha, hb, &no, oc, od, oe, of, loop_mode, &made, &n, &inner);
        rec.reset(made);
        // BSpartloop2 returns normalised knots, so the input's parameter range is passed on here
        // to restore it.
        if (rc2 == 0) BSofrparcv(rec.get(), start_of(curve), end_of(curve), &rc2);
    }
    if (rc2 == 0 && n > 0) {
        const int32_t have = *num_loops > 0 ? *num_loops : 0;
        const long bytes = static_cast<long>(sizeof(BScurve*)) * (have + n);
        void* list = nullptr;
        if (bytes <= 0x7FFFFFFF)
            list = have > 0 ? BSdbgralloc(*loops, static_cast<int32_t>(bytes))
                            : BSdbgalloc(static_cast<int32_t>(bytes));
        if (!list) {
            rc2 = -13;
        } else {
            BScurve** l = static_cast<BScurve**>(list);
            std::copy(inner, inner + n, l + have);
            *loops = l;
            *num_loops = have + n;
            // The curves now belong to the caller's list, so only the array is freed. Clearing
            // inner keeps the cleanup below from freeing the curves as well.
            dbg_free(inner);
            inner = nullptr;
            n = 0;
        }
    }
    // Reached with a list when a later step failed, either the reparametrisation or the growth of
    // the caller's list.
    if (inner) {
        free_curves(inner, n);
        dbg_free(inner);
    }
    if (rc2 != 0) {
        *rc = -1;
        return;
    }
    *out = rec.take();
}

} // extern "C"
