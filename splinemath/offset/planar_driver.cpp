// Offset of a curve in the xy plane, piece by piece between its corners.
#include "splinemath/bs_cvdist.h"
#include "splinemath/bs_cvoffset.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_merge.h"
#include "splinemath/bs_ofcorner.h"
#include "splinemath/bs_ofutil.h"
#include "splinemath/bs_spnoffset.h"
#include "splinemath/bs_split.h"
#include "splinemath/bs_tolerance.h"
#include "splinemath/bs_vroffset.h"

#include "offset/offset_detail.h"
#include "offset/offset_prepare.h"
#include "offset/variable_offset.h"

#include <algorithm>
#include <cmath>

using namespace splinemath::detail;
using namespace splinemath::detail::offset;

namespace {

// The pieces of the input and their prepared forms, released together.
struct Pieces {
    int32_t count = 0;
    BScurve** raw = nullptr;
    BScurve** prepared = nullptr;
    ~Pieces() {
        int32_t rc = 0;
        for (int32_t i = 0; i < count; ++i) {
            if (raw && raw[i]) BSfreecv(&rc, raw[i]);
            if (prepared && prepared[i]) BSfreecv(&rc, prepared[i]);
        }
        if (raw) BSdbgfree(raw);
        if (prepared) BSdbgfree(prepared);
    }
    // The piece the walk offsets: the prepared one where pieces are prepared.
    BScurve* piece(int32_t i) const { return prepared ? prepared[i] : raw[i]; }
};

// What a piece offset alone gives when the piece has no length to offset.
constexpr int32_t kNoLength = 1;

// How the walk offsets and joins its pieces: at one distance, or by a law.
class PieceJoin {
  public:
    virtual ~PieceJoin() = default;
    // Joins pieces prev and next at their corner; cur holds offset A (join
    // mode 2) or receives it (join mode 1, first set), nb receives offset B.
    virtual int32_t join(const Pieces& pc, int32_t prev, int32_t next, bool first, int16_t* pending,
                         double* pending_point, OwnedRecord& cur, OwnedRecord& nb, int16_t* has_join,
                         BScurve** bridge, int32_t* degenerate) = 0;
    // The offset of piece i on its own, kNoLength when it has no length.
    virtual int32_t alone(const Pieces& pc, int32_t i, OwnedRecord& out) = 0;
};

int32_t knot_margin(const BScurve* cv, double* m) {
    double ktol = 0.0;
    int32_t rc = 0;
    BScvkttol2(cv->order, cv->knots, cv->num_poles, cv->poles, cv->rational ? cv->weights : nullptr, &ktol,
               &rc);
    *m = 1.1 * ktol;
    return rc;
}

// An offset record for a piece: its sizes, grown by the piece offset as it
// refines.
int32_t offset_record(OwnedRecord& rec, const BScurve* piece) {
    rec.reset(nullptr);
    int32_t rc = alloc_curve(rec, piece->order, piece->num_poles, piece->rational != 0);
    if (rc == 0) std::copy(piece->knots, piece->knots + piece->num_knots, rec.get()->knots);
    return rc;
}

// Merges x onto the end of acc (both open), raising them to a common order.
int32_t merge_onto(OwnedRecord& acc, BScurve* x) {
    int32_t rc = 0;
    int16_t ord = 0, rat = 0;
    int32_t np = 0;
    acc.get()->phy_closed = FALSE;
    x->phy_closed = FALSE;
    BSofupdeg(acc.get(), x, &ord, &rat, &np, &rc);
    if (rc != 0) return rc;
    OwnedRecord joined;
    // The merge may clamp both ends and raise the parts again.
    rc = alloc_curve(joined, ord, np + 2 * ord, rat != 0);
    if (rc == 0) BSmergecvnn(acc.get(), x, joined.get(), &rc);
    if (rc == 0) acc.reset(joined.take());
    return rc;
}

// A straight gap line of two Cartesian points, knots 0, 0, 1, 1.
int32_t gap_line(OwnedRecord& rec, const double* p0, const double* p1) {
    int32_t rc = alloc_curve(rec, 2, 2, false);
    if (rc != 0) return rc;
    std::copy(p0, p0 + 3, rec.get()->poles);
    std::copy(p1, p1 + 3, rec.get()->poles + 3);
    const double k[4] = {0, 0, 1, 1};
    std::copy(k, k + 4, rec.get()->knots);
    return 0;
}

// What the walk carries from one corner to the next.
struct Walk {
    OwnedRecord acc, cur, bridge;
    bool has_acc = false;
    bool trimmed = false; // the corner before the current piece trimmed it
    double s = 0.0;       // where acc ends
    double u = 0.0;       // the junction before the current piece
};

// Appends the current piece, running to e, by what the corner before it
// left: its bridge, a trim (with a gap line where the ends do not meet) or
// nothing.
int32_t append_current(Walk& w, double e) {
    int32_t rc = 0;
    BScurve* cur = w.cur.get();
    if (!w.has_acc) {
        w.acc.reset(w.cur.take());
        w.has_acc = true;
        w.s = e;
        return 0;
    }
    if (w.bridge.get()) {
        double m = 0.0;
        rc = knot_margin(w.bridge.get(), &m);
        if (rc == 0) BSofrparcv(w.bridge.get(), w.s, w.u + m, &rc);
        if (rc == 0) rc = merge_onto(w.acc, w.bridge.get());
        if (rc == 0) BSofrparcv(cur, w.u + m, e, &rc);
        if (rc == 0) rc = merge_onto(w.acc, cur);
        w.bridge.reset(nullptr);
    } else if (w.trimmed) {
        BScurve* acc = w.acc.get();
        double as[3], ae[3], cs[3], ce[3];
        cart_pole(acc, 0, as);
        cart_pole(acc, acc->num_poles - 1, ae);
        cart_pole(cur, 0, cs);
        cart_pole(cur, cur->num_poles - 1, ce);
        const double* pairs[4][2] = {{ae, cs}, {ae, ce}, {as, ce}, {as, cs}};
        const double tol = BSparameters[BSTOLDIST];
        int which = 0;
        for (int k = 0; k < 4; ++k)
            if (std::hypot(pairs[k][0][0] - pairs[k][1][0], pairs[k][0][1] - pairs[k][1][1]) <= tol) {
                which = k;
                break;
            }
        if (dist3(pairs[which][0], pairs[which][1]) <= tol) {
            BSofrparcv(cur, w.s, e, &rc);
            if (rc == 0) rc = merge_onto(w.acc, cur);
        } else {
            OwnedRecord line;
            double m = 0.0;
            rc = gap_line(line, pairs[which][0], pairs[which][1]);
            if (rc == 0) rc = knot_margin(line.get(), &m);
            if (rc == 0) BSofrparcv(line.get(), w.s, w.u + m, &rc);
            if (rc == 0) rc = merge_onto(w.acc, line.get());
            if (rc == 0) BSofrparcv(cur, w.u + m, e, &rc);
            if (rc == 0) rc = merge_onto(w.acc, cur);
        }
    } else {
        BSofrparcv(cur, w.s, e, &rc);
        OwnedRecord joined;
        BScurve* acc = w.acc.get();
        if (rc == 0 && acc->order != cur->order) {
            int16_t ord = 0, rat = 0;
            int32_t np = 0;
            BSofupdeg(acc, cur, &ord, &rat, &np, &rc);
        }
        if (rc == 0)
            rc = alloc_curve(joined, acc->order, acc->num_poles + cur->num_poles - 1,
                             acc->rational || cur->rational);
        acc->phy_closed = FALSE;
        cur->phy_closed = FALSE;
        if (rc == 0) BScomb2cvs(acc, cur, joined.get(), &rc);
        if (rc == 0) w.acc.reset(joined.take());
    }
    w.s = e;
    return rc;
}

// Cuts the start of the last piece at its closest point to p.
int32_t cut_start(BScurve* cv, const double* p) {
    ScratchRecord flat;
    int32_t rc = flat_copy(flat, cv);
    double u = 0.0, foot[3], d = 0.0, m = 0.0;
    const double q[3] = {p[0], p[1], 0.0};
    if (rc == 0) BSmdstptcv(flat.get(), q, &u, foot, &d, &rc);
    if (rc == 0) rc = knot_margin(cv, &m);
    if (rc != 0 || end_of(cv) - u <= m / 1.1) return rc;
    const double e = end_of(cv);
    const BSboolean no = FALSE;
    ScratchRecord part;
    rc = part.make(cv->num_poles + cv->order, cv->rational != 0, cv->num_poles + 2 * cv->order);
    if (rc == 0) BSactivsplt(&rc, cv, &u, &e, part.get(), &no);
    if (rc == 0 && part.get()->num_poles > cv->num_poles)
        rc = grow_curve(cv, part.get()->num_poles, cv->order, cv->rational != 0);
    if (rc == 0) BScv_copy(&rc, part.get(), cv);
    return rc;
}

int32_t walk_pieces(const BScurve* curve, Pieces& pc, PieceJoin& pj, OwnedRecord& offset) {
    const int32_t n = pc.count;
    const double t0 = start_of(curve), t1 = end_of(curve);
    Walk w;
    int16_t pending = 0;
    double pending_point[3] = {0, 0, 0};
    int32_t prev = 0, next = 1, rc = 0;
    bool first = true;
    while (next < n) {
        OwnedRecord nb;
        int16_t has_join = 0, trimmed_before = pending;
        int32_t deg = 0;
        BScurve* join = nullptr;
        rc = pj.join(pc, prev, next, first, &pending, pending_point, w.cur, nb, &has_join, &join, &deg);
        OwnedRecord new_bridge;
        new_bridge.reset(join);
        if (rc != 0) return rc;
        if (deg != 0) {
            if (deg == 2) {
                ++next;
            } else {
                const int32_t step = deg == 3 ? 2 : 1;
                prev += step;
                next += step;
            }
            continue;
        }
        const double junction = 0.5 * (end_of(pc.raw[prev]) + start_of(pc.raw[next]));
        double m = 0.0;
        if (new_bridge.get()) rc = knot_margin(new_bridge.get(), &m);
        if (rc != 0) return rc;
        const double e = junction - m;
        if (first) {
            BSofrparcv(w.cur.get(), t0, e, &rc);
            if (rc != 0) return rc;
            w.acc.reset(w.cur.take());
            w.has_acc = true;
            w.s = e;
            first = false;
        } else {
            w.trimmed = trimmed_before != 0;
            rc = append_current(w, e);
            if (rc != 0) return rc;
        }
        w.cur.reset(nb.take());
        w.bridge.reset(new_bridge.take());
        w.trimmed = false;
        w.u = junction;
        prev = next;
        ++next;
    }
    if (first) {
        // Fewer than two pieces with length: the one left, if any, alone.
        for (int32_t i = 0; i < n; ++i) {
            rc = pj.alone(pc, i, w.cur);
            if (rc == kNoLength) continue;
            if (rc != 0) return rc;
            BSofrparcv(w.cur.get(), t0, t1, &rc);
            if (rc == 0) offset.reset(w.cur.take());
            return rc;
        }
        return -2;
    }
    if (pending) rc = cut_start(w.cur.get(), pending_point);
    w.trimmed = pending != 0;
    if (rc == 0) rc = append_current(w, t1);
    if (rc == 0) BSofrparcv(w.acc.get(), t0, t1, &rc);
    if (rc == 0) offset.reset(w.acc.take());
    return rc;
}


// The pieces at one distance, each prepared.
class ConstantJoin final : public PieceJoin {
  public:
    ConstantJoin(double dist, int16_t corner_mode, const double* normal, int32_t side)
        : dist_(dist), corner_mode_(corner_mode), normal_(normal), side_(side) {}
    int32_t join(const Pieces& pc, int32_t prev, int32_t next, bool first, int16_t* pending, double* pending_point,
                 OwnedRecord& cur, OwnedRecord& nb, int16_t* has_join, BScurve** bridge,
                 int32_t* degenerate) override {
        const BScurve* a = pc.piece(prev);
        const BScurve* b = pc.piece(next);
        int32_t rc = first ? offset_record(cur, a) : 0;
        if (rc == 0) rc = offset_record(nb, b);
        if (rc == 0)
            BS2cvsoffpg(a, b, first ? 1 : 2, dist_, corner_mode_, side_, normal_, pending, pending_point, cur.get(),
                        nb.get(), has_join, bridge, degenerate, &rc);
        return rc;
    }
    int32_t alone(const Pieces& pc, int32_t i, OwnedRecord& out) override {
        int32_t rc = offset_record(out, pc.piece(i));
        if (rc == 0) BSspnoffset(pc.piece(i), dist_, normal_, side_, out.get(), &rc);
        return rc == -6 ? kNoLength : rc;
    }

  private:
    double dist_;
    int16_t corner_mode_;
    const double* normal_;
    int32_t side_;
};

// The pieces by a distance law, each over its share of the input (its own
// parameter range), the whole law running over the input's 0 to 1.
class LawJoin final : public PieceJoin {
  public:
    LawJoin(double d0, double d1, int32_t law_kind, BScurve* law, double x0, double x1, int32_t corner_mode,
            const double* normal, int32_t side)
        : d0_(d0), d1_(d1), x0_(x0), x1_(x1), kind_(law_kind), law_(law), corner_mode_(corner_mode),
          normal_(normal), side_(side) {}
    int32_t join(const Pieces& pc, int32_t prev, int32_t next, bool first, int16_t* pending, double* pending_point,
                 OwnedRecord& cur, OwnedRecord& nb, int16_t* has_join, BScurve** bridge,
                 int32_t* degenerate) override {
        const BScurve* a = pc.piece(prev);
        const BScurve* b = pc.piece(next);
        if (first) cur.reset(nullptr);
        nb.reset(nullptr);
        int32_t rc = 0;
        // B's share starts where A's ends, so that the law runs on over
        // the pieces skipped for having no length.
        BS2cvsoffwl(a, b, first ? 1 : 2, d0_, d1_, start_of(a), end_of(a), end_of(b), kind_, law_, x0_, x1_,
                    corner_mode_, side_, normal_, pending, pending_point, cur.slot(), nb.slot(), has_join, bridge,
                    degenerate, &rc);
        return rc;
    }
    int32_t alone(const Pieces& pc, int32_t i, OwnedRecord& out) override {
        return whole(pc.piece(i), out);
    }
    // The offset of one cusp-free curve over its own range, both end legs
    // parallel to the curve's.
    int32_t whole(BScurve* cv, OwnedRecord& out) {
        out.reset(nullptr);
        int32_t rc = 0;
        BSvrcvofwtp(cv, nullptr, 1, normal_, side_ == -1 ? 0 : 1, d0_, d1_, kind_, law_, x0_, x1_, start_of(cv),
                    end_of(cv), 1, 1, out.slot(), &rc);
        // A piece of no length is -2 from the offset.
        return rc == -2 ? kNoLength : rc;
    }

  private:
    double d0_, d1_, x0_, x1_;
    int32_t kind_;
    BScurve* law_;
    int32_t corner_mode_;
    const double* normal_;
    int32_t side_;
};

// The input cut at its cusps into pieces that keep its parameters; one
// piece (count 1, raw null) when it has none.
int32_t cusp_pieces(BScurve* curve, Pieces& pc) {
    const double t0 = start_of(curve), t1 = end_of(curve);
    WorkArray<double, 102> bounds(static_cast<std::size_t>(curve->num_poles - curve->order) + 3);
    if (!bounds.ok()) return 33;
    int32_t n = 0;
    bounds[n++] = t0;
    if (curve->num_poles > curve->order) {
        WorkArray<double, 100> cusps(static_cast<std::size_t>(curve->num_poles - curve->order) + 1);
        if (!cusps.ok()) return 33;
        int32_t count = 0, rc = 0;
        BSfndcvcsp(curve, &count, cusps.data(), &rc);
        if (rc != 0) return rc;
        // A cusp at the start (a closed curve broken at its seam) starts the
        // first piece instead of ending an empty one.
        for (int32_t i = 0; i < count; ++i)
            if (cusps[i] > bounds[n - 1] && cusps[i] < t1) bounds[n++] = cusps[i];
    }
    bounds[n++] = t1;
    pc.count = 0;
    if (n == 2) return 0;
    pc.raw = static_cast<BScurve**>(BSdbgalloc(static_cast<int32_t>(sizeof(BScurve*) * (n - 1))));
    if (!pc.raw) return -13;
    pc.count = n - 1;
    std::fill(pc.raw, pc.raw + pc.count, nullptr);
    const BSboolean no = FALSE;
    for (int32_t i = 0; i + 1 < n; ++i) {
        OwnedRecord part;
        int32_t rc = alloc_curve(part, curve->order, curve->num_poles, curve->rational != 0);
        if (rc == 0) BSactivsplt(&rc, curve, &bounds[i], &bounds[i + 1], part.get(), &no);
        if (rc == 0) BSofrparcv(part.get(), bounds[i], bounds[i + 1], &rc);
        if (rc != 0) return rc;
        pc.raw[i] = part.take();
    }
    return 0;
}

// Distance in x and y between pole i of a and pole j of b.
double pole_gap(const BScurve* a, int32_t i, const BScurve* b, int32_t j) {
    double p[3], q[3];
    cart_pole(a, i, p);
    cart_pole(b, j, q);
    return std::hypot(p[0] - q[0], p[1] - q[1]);
}

} // namespace

extern "C" {

void BSxycvoff(BScurve* curve, double dist, int16_t corner_mode, const double* normal, int32_t side,
               BScurve** out, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSxycvoff");
    if (!out) {
        *rc = -2;
        return;
    }
    *out = nullptr;
    if (!sound_curve(curve) || !normal || (side != 1 && side != -1)) {
        *rc = -2;
        return;
    }
    OwnedRecord offset;
    // Corners are classed for the side the offset actually lies on.
    if (dist < 0.0) {
        dist = -dist;
        side = -side;
    }
    if (dist < BSparameters[BSTOLZERO]) {
        *rc = copy_curve(offset, curve);
        if (*rc == 0) *out = offset.take();
        return;
    }
    Pieces pc;
    const BSboolean no = FALSE;
    BSbreakcv(rc, curve, &pc.count, &pc.raw, &no);
    if (*rc != 0) return;
    pc.prepared = static_cast<BScurve**>(BSdbgalloc(static_cast<int32_t>(sizeof(BScurve*) * pc.count)));
    if (!pc.prepared) {
        *rc = 33;
        return;
    }
    std::fill(pc.prepared, pc.prepared + pc.count, nullptr);
    for (int32_t i = 0; i < pc.count && *rc == 0; ++i)
        prepare_piece(pc.raw[i], &pc.prepared[i], rc);
    if (*rc != 0) return;
    if (pc.count == 1) {
        *rc = offset_record(offset, pc.prepared[0]);
        if (*rc == 0) BSspnoffset(pc.prepared[0], dist, normal, side, offset.get(), rc);
    } else {
        ConstantJoin pj(dist, corner_mode, normal, side);
        *rc = walk_pieces(curve, pc, pj, offset);
    }
    if (*rc != 0) return;
    if (curve->phy_closed) {
        const BScurve* last = pc.count == 1 ? curve : pc.raw[pc.count - 1];
        const BScurve* first = pc.count == 1 ? curve : pc.raw[0];
        BSofmkcls(curve, offset.get(), last, first, normal, corner_mode, dist, side, out, rc);
        return;
    }
    *out = offset.take();
}

void BSxycvoffwl(BScurve* curve, double d0, double d1, int32_t law_kind, BScurve* law_curve, double x0, double x1,
                 int32_t corner_mode, const double* normal, int32_t side, BScurve** out, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSxycvoffwl");
    if (!out) {
        *rc = -2;
        return;
    }
    if (!sound_curve(curve) || curve->num_knots != curve->num_poles + curve->order || !normal ||
        (side != 1 && side != -1)) {
        *rc = -2;
        return;
    }
    TableGuard guard;
    OwnedRecord offset;
    if (std::fabs(d0) < BSparameters[BSTOLZERO] && std::fabs(d1) < BSparameters[BSTOLZERO]) {
        *rc = copy_curve(offset, curve);
        if (*rc == 0) *out = offset.take();
        return;
    }
    // A law crossing the curve has no side; negative distances are offset
    // at their magnitudes on the other side, so that corners are classed
    // for the side the offset lies on.
    if ((d0 > 0.0 && d1 < 0.0) || (d0 < 0.0 && d1 > 0.0)) {
        *rc = -2;
        return;
    }
    if (d0 < 0.0 || d1 < 0.0) {
        d0 = -d0;
        d1 = -d1;
        side = -side;
    }
    corner_mode = static_cast<int16_t>(corner_mode & 0xFFFF);
    LawJoin pj(d0, d1, law_kind, law_curve, x0, x1, corner_mode, normal, side);
    Pieces pc;
    if ((*rc = cusp_pieces(curve, pc)) != 0) return;
    if (pc.count == 0) {
        *rc = pj.whole(curve, offset);
        if (*rc == kNoLength) *rc = -2;
    } else {
        *rc = walk_pieces(curve, pc, pj, offset);
    }
    if (*rc != 0) return;
    BScurve* o = offset.get();
    // Closed only where the offset runs at one distance across the seam:
    // a law that ends elsewhere than it starts leaves a gap to keep.
    if (curve->phy_closed &&
        std::fabs(pole_gap(curve, curve->num_poles - 1, o, o->num_poles - 1) - pole_gap(curve, 0, o, 0)) <
            BSparameters[BSTOLDIST]) {
        const BScurve* last = pc.count == 0 ? curve : pc.raw[pc.count - 1];
        const BScurve* first = pc.count == 0 ? curve : pc.raw[0];
        BSofmkcls(curve, o, last, first, normal, corner_mode, d0, side, out, rc);
        return;
    }
    o->phy_closed = FALSE;
    *out = offset.take();
}

} // extern "C"

int32_t splinemath::detail::offset::offset_law_any_range(BScurve* curve, double d0, double d1, int32_t law_kind,
                                                         BScurve* law_curve, double x0, double x1,
                                                         int32_t corner_mode, const double* normal, int32_t side,
                                                         BScurve** out) {
    int32_t rc = 0;
    if (!sound_curve(curve) || curve->num_knots != curve->num_poles + curve->order || !out ||
        (start_of(curve) == 0.0 && end_of(curve) == 1.0)) {
        BSxycvoffwl(curve, d0, d1, law_kind, law_curve, x0, x1, corner_mode, normal, side, out, &rc);
        return rc;
    }
    const double t0 = start_of(curve), t1 = end_of(curve);
    OwnedRecord unit, res;
    rc = copy_curve(unit, curve);
    if (rc == 0) BSofrparcv(unit.get(), 0.0, 1.0, &rc);
    if (rc == 0) BSxycvoffwl(unit.get(), d0, d1, law_kind, law_curve, x0, x1, corner_mode, normal, side, res.slot(), &rc);
    if (rc == 0) BSofrparcv(res.get(), t0, t1, &rc);
    if (rc == 0) *out = res.take();
    return rc;
}
