// The offset of a compound chain in the world frame: the frame change, the
// dropping of degenerate elements, the walk, the loop stage and the check
// that the pieces connect.
#include "splinemath/bs_cmpoffset.h"
#include "splinemath/bs_cvcvint.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_frames_compat.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_merge.h"
#include "splinemath/bs_ofloops.h"
#include "splinemath/bs_pointsets.h"
#include "splinemath/bs_slfint.h"
#include "splinemath/bs_sort.h"
#include "splinemath/bs_split.h"
#include "splinemath/bs_tolerance.h"

#include "offset/chain_detail.h"

#include <algorithm>
#include <cmath>

using namespace splinemath::detail;
using namespace splinemath::detail::offset;
using namespace splinemath::detail::offset::chain;

namespace {

// A list of curves owned until taken: a local array of 100 pointers,
// scratch memory above.
class CurveList {
  public:
    // At least one slot is kept for n = 0. The slots are nulled because clear frees whatever is
    // not null.
    explicit CurveList(int32_t n) : a_(static_cast<std::size_t>(std::max(n, 1))) {
        if (a_.ok())
            for (std::size_t i = 0; i < a_.size(); ++i)
                a_[i] = nullptr;
    }
    // Two lists holding the same pointers would free each curve twice.
    CurveList(const CurveList&) = delete;
    CurveList& operator=(const CurveList&) = delete;
    ~CurveList() { clear(); }
    bool ok() const { return a_.ok(); }
    BScurve** data() { return a_.data(); }
    // Writing to a slot does not free a curve already in it. To take a curve out, copy the pointer
    // and null the slot.
    BScurve*& operator[](int32_t i) { return a_[static_cast<std::size_t>(i)]; }
    int32_t capacity() const { return static_cast<int32_t>(a_.size()); }
    void clear() {
        if (!a_.ok()) return;
        for (std::size_t i = 0; i < a_.size(); ++i)
            if (a_[i]) {
                int32_t r = 0;
                BSfreecv(&r, a_[i]);
                a_[i] = nullptr;
            }
    }

  private:
    WorkArray<BScurve*, 100> a_;
};

// A growing list of plain values: 100 local entries, scratch memory
// (BSdbgsalloc) beyond; a push that cannot grow fails (code 33).
template <class T> class List {
  public:
    List() = default;
    // data_ may point into local_, so a plain copy would refer to the storage of another object.
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    // Only the block is freed. Curves behind pointers kept in a list need an owner of their own,
    // such as Output.
    ~List() {
        if (heap_) BSdbgsfree(heap_);
    }
    [[nodiscard]] bool push_back(const T& x) {
        if (n_ == cap_) {
            // The capacity doubles from 100 to 200, 400 and so on. The allocator takes a 32-bit
            // size, so a larger request counts as a failure; the list then stays as it was.
            const long bytes = 2L * cap_ * static_cast<long>(sizeof(T));
            T* p = bytes <= 0x7FFFFFFF ? static_cast<T*>(BSdbgsalloc(static_cast<int32_t>(bytes))) : nullptr;
            if (!p) return false;
            std::copy(data_, data_ + n_, p);
            if (heap_) BSdbgsfree(heap_);
            heap_ = data_ = p;
            cap_ *= 2;
        }
        data_[n_++] = x;
        return true;
    }
    // There is no check for an empty list here or in back and front used on elements; callers test
    // the size first.
    void pop_back() { --n_; }
    void clear() { n_ = 0; }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }
    T& back() { return data_[n_ - 1]; }
    T& front() { return data_[0]; }
    const T& back() const { return data_[n_ - 1]; }
    const T& front() const { return data_[0]; }
    T* data() { return data_; }
    std::size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }

  private:
    T local_[100];
    T* heap_ = nullptr;
    T* data_ = local_;
    std::size_t n_ = 0, cap_ = 100;
};

// Self-intersections of a curve, released at scope exit.
struct SelfHits {
    // a and b hold n pairs of parameters; c to f belong to the count no and are handed on together
    // with it.
    int32_t n = 0, no = 0;
    double *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr, *f = nullptr;
    SelfHits() = default;
    SelfHits(const SelfHits&) = delete;
    SelfHits& operator=(const SelfHits&) = delete;
    ~SelfHits() {
        for (double* p : {a, b, c, d, e, f})
            if (p) BSdbgfree(p);
    }
    int32_t run(BScurve* cv) {
        int32_t rc = 0;
        BScv_slfint(&rc, cv, &n, &a, &b, &no, &c, &d, &e, &f);
        // Zero counts on failure keep loops over the hits from running, while arrays already
        // allocated are still freed by the destructor.
        if (rc != 0) n = no = 0;
        return rc;
    }
};

// Pieces of a merged curve: piece j covers [at[j], at[j + 1]] of the
// merge (knots 0 to 1) and its own range [s[j], f[j]].
struct Spans {
    List<double> at, s, f;
    // Widths follow the parameter lengths. Pieces over [0, 2] and [1, 4] have lengths 2 and 3, so
    // at becomes 0, 0.4, 1. The lists are cleared first, since the loop stage builds the same
    // object again after rearranging.
    [[nodiscard]] bool build(BScurve* const* pieces, int32_t p) {
        at.clear(), s.clear(), f.clear();
        double total = 0.0;
        if (!at.push_back(0.0)) return false;
        for (int32_t j = 0; j < p; ++j) {
            if (!s.push_back(start_of(pieces[j])) || !f.push_back(end_of(pieces[j]))) return false;
            total += f[j] - s[j];
            if (!at.push_back(total)) return false;
        }
        for (std::size_t i = 0; i < at.size(); ++i)
            at[i] /= total;
        // Rounding could leave the last break just beside 1, so it is set exactly.
        at.back() = 1.0;
        return true;
    }
    int32_t count() const { return static_cast<int32_t>(s.size()); }
    // The piece of merged parameter t (the later piece at a junction
    // unless t is the end).
    int32_t piece_of(double t) const {
        int32_t j = 0;
        while (j + 1 < count() && t >= at[j + 1])
            ++j;
        return j;
    }
    // With breaks 0, 0.4, 1 and a second piece over [1, 4], t = 0.7 lies halfway through it and
    // gives 2.5. Clamping keeps rounding from leading outside the piece, and a piece of no width
    // gives its start.
    double local(int32_t j, double t) const {
        const double w = at[j + 1] - at[j];
        const double x = w > 0.0 ? (t - at[j]) / w : 0.0;
        return s[j] + (f[j] - s[j]) * std::clamp(x, 0.0, 1.0);
    }
};

// u0 must lie below u1; parts_between skips empty parts before calling.
int32_t part_of(BScurve* cv, double u0, double u1, OwnedRecord& out) {
    int32_t rc = alloc_curve(out, cv->order, cv->num_poles, cv->rational != 0);
    const BSboolean no = FALSE;
    if (rc == 0) BSactivsplt(&rc, cv, &u0, &u1, out.get(), &no);
    return rc;
}

int32_t normalise(BScurve* cv) {
    int32_t rc = 0;
    BSnorkts(&rc, &cv->order, &cv->num_poles, cv->knots);
    return rc;
}

// An output list with its source indices, kept apart from the caller's
// arrays until it is complete.
struct Output {
    List<BScurve*> curves;
    List<int32_t> src;
    Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    ~Output() {
        for (std::size_t i = 0; i < curves.size(); ++i)
            if (curves[i]) {
                int32_t r = 0;
                BSfreecv(&r, curves[i]);
            }
    }
    [[nodiscard]] int32_t add(OwnedRecord& r, int32_t s) {
        // The record gives up the curve only once the list holds it, so a failed push leaves it
        // owned by r. If the second push fails, the curve is already in the list and freed with
        // it.
        if (!curves.push_back(r.get())) return 33;
        r.take();
        if (!src.push_back(s)) return 33;
        return 0;
    }
};

// The arranged pieces between merged parameters t0 and t1 as curves: the
// cut ends by BSactivsplt (knots 0 to 1), whole pieces copied.
int32_t parts_between(BScurve* const* pieces, const Spans& sp, const int32_t* src, double t0, double t1,
                      Output& out, bool normalise_all) {
    // The end 1 belongs to the last piece, and j1 never falls before j0.
    const int32_t j0 = sp.piece_of(t0), j1 = std::max(j0, t1 >= 1.0 ? sp.count() - 1 : sp.piece_of(t1));
    // With breaks 0, 0.4, 1 and a part from 0.1 to 0.4, t1 falls to the second piece at its very
    // start, so the part ends with the first.
    int32_t jl = j1;
    // A part ending exactly where a piece begins takes nothing of it.
    if (jl > j0 && sp.local(jl, t1) <= sp.s[jl]) --jl;
    int32_t rc = 0;
    for (int32_t j = j0; j <= jl; ++j) {
        const double u0 = j == j0 ? sp.local(j, t0) : sp.s[j];
        // If the last piece was dropped above, the one before it runs to its full end; otherwise
        // the part stops at t1.
        const double u1 = j == jl ? (j == j1 ? sp.local(j, t1) : sp.f[j]) : sp.f[j];
        OwnedRecord r;
        // A whole piece keeps its own knots unless the caller wants all normalised, whereas a cut
        // piece is normalised in either case.
        const bool whole = u0 <= sp.s[j] && u1 >= sp.f[j];
        if (whole) {
            rc = copy_curve(r, pieces[j]);
        } else {
            // A part of no length is passed over without an error, so the output may have fewer
            // curves than pieces touched, or none.
            if (u1 - u0 <= 0.0) continue;
            rc = part_of(pieces[j], u0, u1, r);
        }
        if (rc == 0 && (!whole || normalise_all)) rc = normalise(r.get());
        if (rc != 0 || (rc = out.add(r, src[j])) != 0) return rc;
    }
    return 0;
}

// Joins b onto the end of a, where a part of one piece was cut out between
// them: b's knots are shifted to continue a's (setting end knots to a mean
// would reshape both end spans).
int32_t join_parts(BScurve* a, BScurve* b, OwnedRecord& out) {
    // If a ends at 1 and b runs from 0 to 1, b is shifted to 1 to 2. This changes b in place; both
    // callers discard their inputs once the joined curve is there.
    const double shift = end_of(a) - start_of(b);
    for (int32_t i = 0; i < b->num_knots; ++i)
        b->knots[i] += shift;
    a->phy_closed = b->phy_closed = FALSE;
    // The result takes the higher of the two orders, and the room allows for more poles than the
    // sum: 4 and 5 poles at order 4 give room for 35.
    const int16_t order = std::max(a->order, b->order);
    int32_t rc = alloc_curve(out, order, (a->num_poles + b->num_poles) * (order - 1) + 2 * order,
                             a->rational || b->rational);
    if (rc == 0) BSmergecvnn(a, b, out.get(), &rc);
    return rc;
}

struct Chain {
    // The curves and distances belong to the caller. With one_distance set, only the first
    // distance may be read.
    int32_t n = 0;
    BScurve** curves = nullptr;
    const double* distances = nullptr;
    int16_t one_distance = 0, loop_mode = 0, closed = 0;
    double origin[3] = {0, 0, 0}, frame[9] = {};
};

// Step of a closed chain whose offset begins inside a loop: whether the
// line from the input's start to the offset's start (just after both)
// crosses the offset elsewhere.
int32_t starts_in_loop(const Chain& ch, BScurve* m, bool* inside) {
    *inside = false;
    // An open chain has no loop around its start, and at distance 0 the two starts coincide,
    // leaving no line to test.
    if (!ch.closed || (ch.one_distance && ch.distances[0] == 0.0)) return 0;
    // A small step inwards avoids evaluating exactly at the seam.
    const double e = 100.0 * BSparameters[BSTOLKNOT];
    BScurve* c0 = ch.curves[0];
    double p[3], q[3];
    int32_t rc = 0;
    BScveval(c0, start_of(c0) + e, 0, p, &rc);
    if (rc == 0) BScveval(m, start_of(m) + e, 0, q, &rc);
    if (rc != 0) return rc;
    OwnedRecord line;
    if ((rc = alloc_curve(line, 2, 2, false)) != 0) return rc;
    int32_t code = 0;
    // If no line can be made and the code is -6, the start counts as not inside and the stage goes
    // on; other codes are errors.
    if (!BSlngen(&rc, p, q, line.get(), &code)) return rc == -6 ? 0 : rc;
    Hits h;
    if ((rc = h.run(line.get(), m)) != 0) return rc;
    const double t0 = start_of(m), t1 = end_of(m);
    // The line ends on the offset, so a single hit means nothing. Three or more mean inside. Two
    // mean inside unless they are exactly the two ends: on 0 to 1, hits at 0 and 1 do not count,
    // hits at 0 and 0.37 do.
    if (h.hits() > 2) *inside = true;
    if (h.hits() == 2) {
        const double a = std::min(h.par2(0), h.par2(1)), b = std::max(h.par2(0), h.par2(1));
        *inside = !(a == t0 && b == t1);
    }
    return 0;
}

// One parameter must lie at the start and the other at the end, in either order: (1, 0) is a seam
// hit, (0, 0.5) is not.
bool is_seam_hit(double u, double v) {
    const double tol = BSparameters[BSTOLKNOT];
    return std::min(u, v) <= tol && std::max(u, v) >= 1.0 - tol;
}

// The loop stage: the pieces merged, restarted inside a loop, cut free of
// their loops; the kept parts (and in loop mode 1 the inner loops) go to
// out and loops.
int32_t remove_loops(const Chain& ch, BScurve** pieces, const int32_t* wsrc, int32_t q, Output& out,
                     Output& loops, List<int32_t>& loop_counts, int32_t* num_loops) {
    // Flags are cleared on the world pieces themselves and stay so even if these are output as
    // they are. The stage returns 0 with the kept parts in out, 1 when the pieces stand unchanged,
    // and other values for errors.
    for (int32_t j = 0; j < q; ++j)
        pieces[j]->phy_closed = FALSE;
    int32_t rc = 0;
    OwnedRecord m;
    BSmergarrcv(q, pieces, m.slot(), &rc);
    if (rc != 0) return rc;
    bool inside = false;
    if ((rc = starts_in_loop(ch, m.get(), &inside)) != 0) return rc;

    // The arranged pieces and their sources.
    CurveList arranged(q + 1);
    if (!arranged.ok()) return 33;
    List<int32_t> asrc;
    int32_t p = q;
    bool split_start = false;
    Spans sp;
    // These breaks follow the original order; they locate the new start and remain valid if
    // nothing is rearranged.
    if (!sp.build(pieces, q)) return 33;
    if (inside) {
        SelfHits sh;
        if ((rc = sh.run(m.get())) != 0) return rc;
        List<double> ts;
        for (int32_t i = 0; i < sh.n; ++i)
            if (!is_seam_hit(sh.a[i], sh.b[i]) && (!ts.push_back(sh.a[i]) || !ts.push_back(sh.b[i])))
                return 33;
        // The new start lies halfway between the two smallest crossing parameters. Pairs (0.1,
        // 0.9) and (0.3, 0.6) sort to 0.1, 0.3, 0.6, 0.9 and give 0.2.
        if (ts.size() >= 2) {
            std::sort(ts.data(), ts.data() + ts.size());
            const double mid = 0.5 * (ts[0] + ts[1]);
            const int32_t a = sp.piece_of(mid);
            if (a == 0 && mid > 0.0 && mid < sp.at[1]) {
                OwnedRecord left, right;
                const double u = sp.local(0, mid);
                if ((rc = alloc_curve(left, pieces[0]->order, pieces[0]->num_poles + pieces[0]->order,
                                      pieces[0]->rational != 0)) != 0 ||
                    (rc = alloc_curve(right, pieces[0]->order, pieces[0]->num_poles + pieces[0]->order,
                                      pieces[0]->rational != 0)) != 0)
                    return rc;
                const BSboolean no = FALSE;
                if (!BScvsplit(&rc, pieces[0], &u, left.get(), right.get(), &no)) return rc;
                if ((rc = normalise(left.get())) != 0 || (rc = normalise(right.get())) != 0) return rc;
                // The right half opens the arrangement and the left half closes it, so the chain
                // now starts and ends at the split point.
                arranged[0] = right.take();
                for (int32_t j = 1; j < q; ++j)
                    if ((rc = [&] {
                            OwnedRecord c;
                            int32_t r = copy_curve(c, pieces[j]);
                            arranged[j] = c.take();
                            return r;
                        }()) != 0)
                        return rc;
                arranged[q] = left.take();
                // Both halves name the source of the first piece: for q = 3 the sources are those
                // of pieces 0, 1, 2, 0.
                for (int32_t j = 0; j <= q; ++j)
                    if (!asrc.push_back(wsrc[j % q])) return 33;
                p = q + 1;
                split_start = true;
            } else {
                // A start in a later piece needs no split; the order is rotated to begin with that
                // piece. For q = 4 and s = 2 it is 2, 3, 0, 1. Piece 0 is replaced by 1, as it
                // would rotate nothing.
                const int32_t s = a == 0 ? 1 : a;
                for (int32_t j = 0; j < q; ++j) {
                    OwnedRecord c;
                    if ((rc = copy_curve(c, pieces[(j + s) % q])) != 0) return rc;
                    arranged[j] = c.take();
                    if (!asrc.push_back(wsrc[(j + s) % q])) return 33;
                }
            }
        } else {
            // Without a usable crossing there is no new start, and the original order is kept.
            inside = false;
        }
    }
    OwnedRecord mm;
    if (inside) {
        for (int32_t j = 0; j < p; ++j)
            arranged[j]->phy_closed = FALSE;
        BSmergarrcv(p, arranged.data(), mm.slot(), &rc);
        if (rc != 0) return rc;
        int16_t d0 = 0, d1 = 0;
        BStstcvdegn(arranged[0], &d0, &rc);
        if (rc == 0) BStstcvdegn(arranged[p - 1], &d1, &rc);
        if (rc != 0) return rc;
        // With a degenerate piece at either end, closure is decided here from the distance between
        // the merged curve's end poles, since the filter of the first hit reads this flag.
        if (d0 || d1) {
            double a[3], b[3];
            cart_pole(mm.get(), 0, a);
            cart_pole(mm.get(), mm.get()->num_poles - 1, b);
            const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
            if (dx * dx + dy * dy + dz * dz < BSparameters[BSTOLSQDIST]) mm.get()->phy_closed = TRUE;
        }
        // The breaks must be rebuilt, since the rearranged merge has other parameters.
        if (!sp.build(arranged.data(), p)) return 33;
    } else {
        // The first merge can serve again because the order is unchanged. The pieces are copied,
        // so the originals remain available if nothing is cut.
        mm.reset(m.take());
        for (int32_t j = 0; j < q; ++j) {
            OwnedRecord c;
            if ((rc = copy_curve(c, pieces[j])) != 0) return rc;
            arranged[j] = c.take();
        }
        for (int32_t j = 0; j < q; ++j)
            if (!asrc.push_back(wsrc[j])) return 33;
    }
    BScurve* const* ap = arranged.data();
    SelfHits sh;
    if ((rc = sh.run(mm.get())) != 0) return rc;
    // Seam touches of a closed chain are no loops.
    List<double> ha, hb;
    for (int32_t i = 0; i < sh.n; ++i) {
        const double u = sh.a[i], v = sh.b[i];
        if (ch.closed && is_seam_hit(u, v)) continue;
        // This concerns the first hit alone. On a closed merge (0, 0.4) is dropped, and (0.3, 1)
        // is dropped on open and closed ones alike.
        if (i == 0 && ((mm.get()->phy_closed && u == 0.0 && v != 1.0) || (u != 0.0 && v == 1.0))) continue;
        if (!ha.push_back(u) || !hb.push_back(v)) return 33;
    }
    const int32_t nh = static_cast<int32_t>(ha.size());
    if (nh == 0 && sh.no == 0) return 1; // nothing to cut: the pieces as they are
    int32_t ncut = 0, ninner = 0;
    double* cuts = nullptr;
    int32_t* kinds = nullptr;
    double* iparams = nullptr;
    BSpreploop(&rc, mm.get(), &nh, ha.data(), hb.data(), &sh.no, sh.c, sh.d, sh.e, sh.f, &ncut, &cuts,
               &ninner, &kinds, &iparams);
    // It stands before the test of rc, so the arrays are released on an error as well.
    struct Release {
        void* p[3];
        ~Release() {
            for (void* x : p)
                if (x) BSdbgfree(x);
        }
    } release{{cuts, kinds, iparams}};
    if (rc != 0) return rc;
    *num_loops = ninner;
    // Loop mode 2 gets just the number of inner loops; their curves are collected in mode 1 alone.
    if (ch.loop_mode == 1)
        for (int32_t i = 0; i < ninner; ++i) {
            const size_t before = loops.curves.size();
            // Each inner loop has four parameters. The first two bound one part; kind 4 has a
            // second part bounded by the other two.
            const double* t = iparams + 4 * i;
            if ((rc = parts_between(ap, sp, asrc.data(), t[0], t[1], loops, false)) != 0) return rc;
            if (kinds[i] == 4 && (rc = parts_between(ap, sp, asrc.data(), t[2], t[3], loops, false)) != 0)
                return rc;
            // The count covers both parts of such a loop, so the flat list of curves can be
            // divided by loop again.
            if (!loop_counts.push_back(static_cast<int32_t>(loops.curves.size() - before))) return 33;
        }
    // Nothing is cut, but inner loops gathered so far are still handed on.
    if (ncut == 0) return 1;
    // The kept parts: before the first cut, between cuts, after the last.
    List<std::pair<double, double>> kept;
    double from = 0.0;
    // The kept parts are the complement of the cuts, which must come in ascending order. Cuts
    // (0.2, 0.4) and (0.3, 0.5) overlap; from moves to 0.4, then 0.5, and the parts are (0, 0.2)
    // and (0.5, 1).
    for (int32_t i = 0; i < ncut; ++i) {
        if (cuts[2 * i] > from && !kept.push_back({from, cuts[2 * i]})) return 33;
        from = std::max(from, cuts[2 * i + 1]);
    }
    if (from < 1.0 && !kept.push_back({from, 1.0})) return 33;
    int32_t prev_piece = -1;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const auto [t0, t1] = kept[k];
        Output part;
        if ((rc = parts_between(ap, sp, asrc.data(), t0, t1, part, true)) != 0) return rc;
        if (part.curves.empty()) continue;
        size_t first = 0;
        // A cut within one piece leaves two remains of it, which become one curve again. With
        // breaks 0, 0.4, 1 a cut from 0.5 to 0.7 joins the remains of the second piece. No source
        // is added, as the entry of the first remain already stands.
        if (prev_piece >= 0 && sp.piece_of(t0) == prev_piece && !out.curves.empty()) {
            OwnedRecord joined;
            if ((rc = join_parts(out.curves.back(), part.curves[0], joined)) != 0) return rc;
            int32_t r = 0;
            BSfreecv(&r, out.curves.back());
            out.curves.back() = joined.take();
            first = 1;
        }
        // Slots are nulled as curves move to out; a first curve that was joined stays behind and
        // is freed with part.
        for (size_t i = first; i < part.curves.size(); ++i) {
            if (!out.curves.push_back(part.curves[i])) return 33;
            part.curves[i] = nullptr;
            if (!out.src.push_back(part.src[i])) return 33;
        }
        prev_piece = t1 >= 1.0 ? sp.count() - 1 : sp.piece_of(t1);
    }
    // After a split start the piece the split opened is closed again.
    if (split_start && out.curves.size() >= 2 && !kept.empty() && kept.front().first == 0.0 &&
        kept.back().second == 1.0) {
        // The last curve is the left half and the first the right half, so joining last to first
        // restores the piece's direction. Had a cut taken away either end, the halves would not
        // touch and stay separate.
        OwnedRecord joined;
        if ((rc = join_parts(out.curves.back(), out.curves.front(), joined)) != 0) return rc;
        int32_t r = 0;
        // No return lies between freeing these two and updating the list, so the destructor of out
        // cannot meet a freed pointer.
        BSfreecv(&r, out.curves.front());
        BSfreecv(&r, out.curves.back());
        out.curves.pop_back();
        out.src.pop_back();
        out.curves.front() = joined.take();
    }
    // Joined curves have shifted knots, such as 0 to 2, and are brought back to 0 to 1.
    for (std::size_t i = 0; i < out.curves.size(); ++i)
        if ((rc = normalise(out.curves[i])) != 0) return rc;
    return 0;
}

int32_t offset_chain(const Chain& ch, int32_t side_value, const double* dists, const int32_t* kinds,
                     int16_t corner_mode, int32_t* num_out, BScurve** out_curves, int32_t* src_index,
                     int32_t* num_loops, int32_t* loop_counts, BScurve** loop_curves, int32_t* loop_src) {
    const int32_t n = ch.n;
    int32_t rc = 0;
    // An element can yield itself and a join, hence the room of 2n + 1 for the walk's results.
    CurveList frame(n), walk_in(n), xy(2 * n + 1), world(2 * n + 1);
    WorkArray<int32_t, 100> index_list(static_cast<std::size_t>(n));
    WorkArray<int32_t, 201> wsrc(static_cast<std::size_t>(2 * n + 1));
    if (!frame.ok() || !walk_in.ok() || !xy.ok() || !world.ok()) return -13;
    if (!index_list.ok() || !wsrc.ok()) return 33;
    const double scale = 1.0;
    int32_t g = 0;
    for (int32_t i = 0; i < n; ++i) {
        OwnedRecord c;
        if ((rc = alloc_curve(c, ch.curves[i]->order, ch.curves[i]->num_poles,
                              ch.curves[i]->rational != 0)) != 0)
            return rc;
        if (!BScvoton(&rc, ch.origin, ch.frame, &scale, ch.curves[i], c.get())) return rc;
        int16_t degenerate = 0;
        {
            // Degeneracy is judged in the xy plane of the frame: an element running along the
            // normal has length in space but none here, and is dropped.
            ScratchRecord flat;
            if ((rc = flat_copy(flat, c.get())) != 0) return rc;
            BStstcvdegn(flat.get(), &degenerate, &rc);
            if (rc != 0) return rc;
        }
        if (degenerate) continue;
        // The list maps the remaining elements to their positions in the caller's chain; distances
        // and kinds are passed on without being compacted.
        index_list[g] = i;
        frame[g++] = c.take();
    }
    for (int32_t k = 0; k < g; ++k) {
        OwnedRecord c;
        if ((rc = copy_curve(c, frame[k])) != 0) return rc;
        walk_in[k] = c.take();
    }
    // The change of frame has turned the chain's normal into z, so the walk gets the z axis.
    const double up[3] = {0, 0, 1};
    int32_t q = 0;
    BScmpcvoff1(g, walk_in.data(), kinds, index_list.data(), side_value, up, dists, corner_mode, ch.closed,
                &q, xy.data(), wsrc.data(), &rc);
    if (rc != 0) return rc;
    for (int32_t j = 0; j < q; ++j) {
        OwnedRecord c;
        if ((rc = alloc_curve(c, xy[j]->order, xy[j]->num_poles, xy[j]->rational != 0)) != 0) return rc;
        if (!BScvntoo(&rc, ch.origin, ch.frame, &scale, xy[j], c.get())) return rc;
        world[j] = c.take();
    }
    Output kept, loops;
    List<int32_t> counts;
    // Without a loop stage the value 1 stands, and the walk's pieces are output as they are.
    int32_t cut = 1;
    if (ch.loop_mode == 1 || ch.loop_mode == 2) {
        cut = remove_loops(ch, world.data(), wsrc.data(), q, kept, loops, counts, num_loops);
        if (cut < 0 || cut > 1) return cut;
        // The caller's arrays hold 2n + 1 entries, 9 for four elements, so the sizes are checked
        // before anything is written.
        const size_t cap = static_cast<size_t>(2 * n + 1);
        if (kept.curves.size() > cap || loops.curves.size() > cap || counts.size() > cap) {
            *num_loops = 0;
            return -2;
        }
        if (ch.loop_mode == 1) {
            std::copy(counts.data(), counts.data() + counts.size(), loop_counts);
            for (size_t i = 0; i < loops.curves.size(); ++i) {
                // The caller owns the curve from here, and the nulled slot keeps it from being
                // freed with loops.
                loop_curves[i] = loops.curves[i];
                loop_src[i] = loops.src[i];
                loops.curves[i] = nullptr;
            }
        }
    }
    if (cut == 1) {
        for (int32_t j = 0; j < q; ++j) {
            out_curves[j] = world[j];
            world[j] = nullptr;
            src_index[j] = wsrc[j];
        }
        *num_out = q;
    } else {
        for (size_t j = 0; j < kept.curves.size(); ++j) {
            out_curves[j] = kept.curves[j];
            src_index[j] = kept.src[j];
            kept.curves[j] = nullptr;
        }
        *num_out = static_cast<int32_t>(kept.curves.size());
    }
    // The pieces must connect.
    const int32_t m = *num_out;
    WorkArray<int32_t, 300> table(static_cast<std::size_t>(3 * std::max(m, 1)));
    WorkArray<double, 300> gaps(static_cast<std::size_t>(3 * std::max(m, 1)));
    if (!table.ok() || !gaps.ok()) return 33;
    int32_t count = 0;
    BStstcvcnct(m, out_curves, ch.closed ? TRUE : FALSE, table.data(), &count, gaps.data(), &rc);
    // The outputs are already in place at this point, so with 47 too the caller holds the curves
    // and has to free them.
    if (rc == -1 || (rc == 0 && count > 0)) return 47;
    return rc;
}

} // namespace

extern "C" {

void BScmpcvoffl(int32_t num_curves, BScurve** curves, int16_t side, const double* normal,
                 const double* distances, int16_t one_distance, const int32_t* kinds, int16_t corner_mode,
                 int16_t loop_mode, int16_t closed, int32_t* num_out, BScurve** out_curves,
                 int32_t* src_index, int32_t* num_loops, int32_t* loop_counts, BScurve** loop_curves,
                 int32_t* loop_src, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScmpcvoffl");
    // The counts are zeroed ahead of the checks, so they can be read after a rejected call.
    if (num_loops) *num_loops = 0;
    if (num_out) *num_out = 0;
    const int32_t n = num_curves;
    // The array must have room for 2n + 1 pointers, whatever number is output.
    if (out_curves)
        for (int32_t i = 0; i < 2 * n + 1; ++i)
            out_curves[i] = nullptr;
    if (n < 2 || !curves || !normal || !distances || !kinds || !num_out || !out_curves || !src_index ||
        !num_loops || (loop_mode == 1 && (!loop_counts || !loop_curves || !loop_src))) {
        *rc = -2;
        return;
    }
    // Distances are never negative; the direction comes from side alone.
    for (int32_t i = 0; i < n; ++i)
        if (!sound_curve(curves[i]) || (!one_distance && distances[i] < 0.0)) {
            *rc = -2;
            return;
        }
    if (one_distance && distances[0] < 0.0) {
        *rc = -2;
        return;
    }
    const double tol = BSparameters[BSTOLDIST];
    // In a list, one distance above the tolerance is enough for the full path: 0, 0, 2 is offset,
    // 0, 0, 0 is copied.
    bool small = one_distance ? distances[0] < tol : true;
    if (!one_distance)
        for (int32_t i = 0; i < n; ++i)
            small = small && distances[i] <= tol;
    if (small) {
        // The copies are output one to one in the input's order; neither corners nor loops are
        // treated.
        for (int32_t i = 0; i < n; ++i) {
            OwnedRecord c;
            if ((*rc = copy_curve(c, curves[i])) != 0) return;
            out_curves[i] = c.take();
            src_index[i] = i;
        }
        *num_out = n;
        return;
    }
    Chain ch;
    ch.n = n;
    ch.curves = curves;
    ch.distances = distances;
    ch.one_distance = one_distance;
    ch.loop_mode = loop_mode;
    ch.closed = closed;
    BStrans2(normal, 1, ch.frame, rc);
    if (*rc != 0) return;
    WorkArray<double, 100> dists(static_cast<std::size_t>(n));
    WorkArray<int32_t, 100> kind_list(static_cast<std::size_t>(n));
    if (!dists.ok() || !kind_list.ok()) {
        *rc = 33;
        return;
    }
    // A single distance and kind are spread over all elements, so the walk always finds one of
    // each per element. With one_distance set, only the first kind is read as well.
    for (int32_t i = 0; i < n; ++i) {
        dists[i] = distances[one_distance ? 0 : i];
        kind_list[i] = kinds[one_distance ? 0 : i];
    }
    *rc = offset_chain(ch, side ? 1 : -1, dists.data(), kind_list.data(), corner_mode, num_out, out_curves,
                       src_index, num_loops, loop_counts, loop_curves, loop_src);
}

} // extern "C"
