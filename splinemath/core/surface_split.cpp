// The part of a surface between two u or two v parameters, and the
// subdivision of a surface into patches of bounded pole counts.
#include "core/detail.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_records.h"
#include "splinemath/bs_sfsplit.h"

#include <cmath>
#include <cstring>

using namespace splinemath::detail;

namespace {

// One direction of a surface seen as a curve family: order, poles and knots
// of that direction.
struct Direction {
    int16_t order;
    int32_t num_poles;
    // Borrowed from the surface, so a Direction must be taken again once that surface's knots or
    // pole count change.
    const double* knots;
};

Direction direction(const BSsurface* sf, bool in_v) {
    return in_v ? Direction{sf->v_order, sf->v_num_poles, sf->v_knots}
                : Direction{sf->u_order, sf->u_num_poles, sf->u_knots};
}

// Guarantees that the range ends knots[order - 1] and knots[num_poles] can be formed in both
// directions.
bool valid_shape(const BSsurface* sf) {
    return sf->u_order >= 1 && sf->v_order >= 1 && sf->u_num_poles >= sf->u_order &&
           sf->v_num_poles >= sf->v_order;
}

void surface_tolerance(const BSsurface* sf, double* tol, int32_t* rc) {
    BSsfkttol2(sf->u_order, sf->v_order, sf->u_knots, sf->v_knots, sf->u_num_poles, sf->v_num_poles,
               sf->poles, sf->rational ? sf->weights : nullptr, tol, rc);
}

// Snaps p to the first interior knot within tol of it.
double snap_to_knot(const Direction& d, double p, double tol) {
    // Only interior knots are searched, since the caller settles the two range ends first.
    // Returning the knot itself makes the later insertion raise its multiplicity instead of adding
    // a second knot right beside it.
    for (int32_t i = d.order; i < d.num_poles; ++i)
        if (std::fabs(d.knots[i] - p) <= tol) return d.knots[i];
    return p;
}

// Inserts the cut parameters into a scratch copy until the surface has poles on each cut, then
// copies the block of poles and knots between them to out. The parameters may come in either
// order. The caller supplies the arrays of out; its orientation fields are not set here.
void part_of_surface(const BSsurface* sf, double p0, double p1, BSsurface* out, bool in_v, int32_t* rc) {
    if (!valid_shape(sf)) {
        *rc = BSINARG;
        return;
    }
    double ktol = 0.0;
    surface_tolerance(sf, &ktol, rc);
    if (*rc != 0) return;
    // Refuses an interval shorter than the knot tolerance, and a NaN, which fails the comparison.
    if (!(std::fabs(p0 - p1) >= ktol)) {
        *rc = BSINARG;
        return;
    }
    const Direction d = direction(sf, in_v);
    double a = p0 < p1 ? p0 : p1;
    double b = p0 < p1 ? p1 : p0;
    const double lo = d.knots[d.order - 1];
    const double hi = d.knots[d.num_poles];
    // A parameter may overshoot the range by up to ktol; it is then moved onto the range end
    // below.
    if (a < lo - ktol || b > hi + ktol) {
        *rc = BSFAIL;
        return;
    }
    const bool a_start = std::fabs(a - lo) <= ktol;
    const bool b_end = std::fabs(b - hi) <= ktol;
    // The whole range needs no cut, so from here on inserts is 1 or 2.
    if (a_start && b_end) {
        BSsf_copy(rc, sf, out);
        return;
    }
    a = a_start ? lo : snap_to_knot(d, a, ktol);
    b = b_end ? hi : snap_to_knot(d, b, ktol);
    const int32_t inserts = (a_start ? 0 : 1) + (b_end ? 0 : 1);

    // Working copy with room for the inserted pole rows or columns.
    const int32_t grow = (d.order - 1) * inserts;
    // Each cut adds at most order - 1 knots and as many pole rows or columns. With order 4 and two
    // cuts in u, 10 u poles need room for 16.
    const int32_t wnu = sf->u_num_poles + (in_v ? 0 : grow);
    const int32_t wnv = sf->v_num_poles + (in_v ? grow : 0);
    const std::size_t npoles = static_cast<std::size_t>(wnu) * static_cast<std::size_t>(wnv);
    WorkArray<double, 30000> poles(3 * npoles);
    WorkArray<double, 10000> weights(sf->rational ? npoles : 0);
    WorkArray<double, 100> uknots(static_cast<std::size_t>(sf->u_num_knots) + (in_v ? 0 : grow));
    WorkArray<double, 100> vknots(static_cast<std::size_t>(sf->v_num_knots) + (in_v ? grow : 0));
    if (!poles.ok() || !weights.ok() || !uknots.ok() || !vknots.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    // Takes over the header fields, then points every array at the scratch buffers before the
    // copy, so the insertions below cannot alter the input.
    BSsurface work = *sf;
    work.poles = poles.data();
    work.weights = sf->rational ? weights.data() : nullptr;
    work.u_knots = uknots.data();
    work.v_knots = vknots.data();
    work.boundaries = nullptr;
    work.num_boundaries = 0;
    if (!BSsf_copy(rc, sf, &work)) return;

    const BSboolean room = TRUE;
    // With a knot of multiplicity order - 1, the poles at that place lie on the cut itself and can
    // serve as the boundary of the part.
    const int32_t mult = d.order - 1;
    auto insert = [&](double p) {
        return in_v ? BSadd_vktr(rc, &work, &p, &mult, &room) != 0
                    : BSadd_uktr(rc, &work, &p, &mult, &room) != 0;
    };
    if (!b_end && !insert(b)) return;
    if (!a_start && !insert(a)) return;
    // With a single cut, the other end is still the original range end and its knots may be
    // unclamped. Only that end is converted: a part that starts at lo passes 1 for the start and 0
    // for the end.
    if (inserts == 1) {
        const int16_t at_start = a_start ? 1 : 0, at_end = b_end ? 1 : 0;
        if (in_v)
            BSscnvtmekt(0, 0, at_start, at_end, &work, rc);
        else
            BSscnvtmekt(at_start, at_end, 0, 0, &work, rc);
        if (*rc != 0) return;
    }

    // The insertions changed the pole count and knots, so the earlier d no longer describes the
    // working copy.
    const Direction w = direction(&work, in_v);
    int32_t sa = 0, sb = 0;
    if (!a_start && !BSfindspn(rc, &w.order, &w.num_poles, w.knots, &a, &sa)) return;
    if (!BSfindspn(rc, &w.order, &w.num_poles, w.knots, &b, &sb)) return;
    // sa and sb serve as the index just before the first knot equal to a and b. With order 3,
    // knots 0 0 0 1 1 2 2 3 3 3, a = 1 and b = 2 they are 2 and 4, which gives 3 poles and 6
    // knots. A part that begins at the range start keeps sa = 0.
    const int32_t rn = sb - sa + 1;
    const int32_t rnk = rn + w.order;

    // Header first from the working copy, so that out may be the input.
    const BSsurface h = work;
    out->u_order = h.u_order;
    out->v_order = h.v_order;
    out->rational = h.rational;
    out->planar = h.planar;
    out->num_boundaries = 0;
    if (!h.rational) out->weights = nullptr;
    const int32_t unp = in_v ? h.u_num_poles : rn;
    if (in_v) {
        out->u_num_poles = h.u_num_poles;
        out->u_num_knots = h.u_num_knots;
        out->u_periodic = h.u_periodic;
        out->u_non_uniform = h.u_non_uniform;
        out->u_phy_closed = h.u_phy_closed;
        out->v_num_poles = rn;
        out->v_num_knots = rnk;
        // The cut direction loses its periodic and closed state, whatever the input had; the other
        // direction keeps its flags.
        out->v_periodic = FALSE;
        out->v_non_uniform = TRUE;
        out->v_phy_closed = FALSE;
        const std::size_t row = static_cast<std::size_t>(unp);
        // A row of u poles is contiguous, so a range of v rows moves as one block.
        std::memcpy(out->poles, h.poles + 3 * row * sa, 3 * row * rn * sizeof(double));
        if (h.rational) std::memcpy(out->weights, h.weights + row * sa, row * rn * sizeof(double));
        std::memcpy(out->u_knots, h.u_knots, static_cast<std::size_t>(h.u_num_knots) * sizeof(double));
    } else {
        out->u_num_poles = rn;
        out->u_num_knots = rnk;
        out->u_periodic = FALSE;
        out->u_non_uniform = TRUE;
        out->u_phy_closed = FALSE;
        out->v_num_poles = h.v_num_poles;
        out->v_num_knots = h.v_num_knots;
        out->v_periodic = h.v_periodic;
        out->v_non_uniform = h.v_non_uniform;
        out->v_phy_closed = h.v_phy_closed;
        // A cut in u takes a piece out of every row, and the row length shrinks from h.u_num_poles
        // to rn. With 9 poles, sa = 2 and rn = 3, row 1 is read from pole 11 and written to pole
        // 3.
        for (int32_t j = 0; j < h.v_num_poles; ++j) {
            const std::size_t src = static_cast<std::size_t>(j) * h.u_num_poles + sa;
            const std::size_t dst = static_cast<std::size_t>(j) * rn;
            std::memcpy(out->poles + 3 * dst, h.poles + 3 * src, 3 * rn * sizeof(double));
            if (h.rational) std::memcpy(out->weights + dst, h.weights + src, rn * sizeof(double));
        }
        std::memcpy(out->v_knots, h.v_knots, static_cast<std::size_t>(h.v_num_knots) * sizeof(double));
    }
    double* knots = in_v ? out->v_knots : out->u_knots;
    // Copies all but the two outermost knots, then repeats the neighbours to bring the end
    // multiplicity to the full order. In the example above 1 1 2 2 is copied and becomes 1 1 1 2 2
    // 2.
    std::memcpy(knots + 1, w.knots + sa + 1, static_cast<std::size_t>(rnk - 2) * sizeof(double));
    knots[0] = knots[1];
    knots[rnk - 1] = knots[rnk - 2];
}

// Break parameters of one direction (knots clamped): pieces cut at distinct
// knot values so that each has at most about cap poles, balanced by a
// second pass when the last piece has room to spare. params (pieces + 1
// values, BSdbgalloc) and the pole bound of every piece.
template <class Bounds>
bool select_breaks(const Direction& d, int32_t cap, double ktol, int32_t* pieces, double** params,
                   Bounds& bound, int32_t* rc) {
    const std::size_t nk = static_cast<std::size_t>(d.num_poles) + d.order;
    WorkArray<double, 100> values(nk);
    WorkArray<int32_t, 100> mults(nk);
    WorkArray<double, 100> breaks(nk);
    if (!values.ok() || !mults.ok() || !breaks.ok() || !bound.ok()) {
        *rc = BSNOSTKMEMORY;
        return false;
    }
    int32_t count = 0;
    {
        // The block confines the guard, which carries ktol as the knot tolerance, to the grouping
        // of knots by BSgetmult. rc is tested again after the block, as the guard holds it too.
        TolGuard tol(rc, BSTOLKNOT, ktol);
        if (*rc != 0) return false;
        const int32_t last = d.num_poles - 1;
        if (!BSgetmult(rc, &d.order, &last, d.knots, &count, values.data(), mults.data())) return false;
    }
    if (*rc != 0) return false;
    if (count < 2) {
        *rc = BSINARG;
        return false;
    }
    const int32_t k = d.order;
    int32_t c = cap;
    int32_t q = 0;
    // Runs at most twice, since the second pass may not ask for another. A piece takes at least
    // one knot interval, however small c is, so the walk always advances.
    for (int pass = 1;; ++pass) {
        bool again = false;
        // The running sum starts at 2k - 1 and adds the multiplicity of each knot passed; a piece
        // closes when the sum exceeds c or the knots end. The knot that closes a piece is not
        // counted in the next one.
        int32_t s = 2 * k - 1;
        q = 0;
        for (int32_t i = 1; i < count; ++i) {
            s += mults[i];
            if (s <= c && i != count - 1) continue;
            breaks[q] = values[i];
            // Leaves out the closing knot. With k = 4 and three simple knots inside the piece, s -
            // mults[i] is 10 and the bound 13, while the piece itself has 7 poles; the 6 extra are
            // 2(k - 1).
            bound[q] = s - mults[i] + k - 1;
            s = 2 * k - 1;
            // When the last piece is short, its shortfall is shared among the q + 1 pieces by
            // lowering c. With c = 20, a last bound of 11 and q = 2, c drops by 3 to 17 and the
            // cuts are chosen anew.
            if (i == count - 1 && q > 0 && pass != 2 && (c - bound[q]) / (q + 1) >= 1) {
                c += (bound[q] - c) / (q + 1);
                again = true;
                break;
            }
            ++q;
        }
        if (!again) break;
    }
    double* p = static_cast<double*>(BSdbgalloc(static_cast<int32_t>((q + 1) * sizeof(double))));
    if (!p) {
        *rc = BSNOMEMORY;
        return false;
    }
    p[0] = d.knots[k - 1];
    // The last break is the end of the range and is replaced by the exact end knot. With q = 3 the
    // result is the start, two breaks and the end.
    for (int32_t i = 0; i + 1 < q; ++i)
        p[i + 1] = breaks[i];
    p[q] = d.knots[d.num_poles];
    *pieces = q;
    *params = p;
    return true;
}

// The whole range as one piece.
template <class Bounds>
bool single_piece(const Direction& d, int32_t* pieces, double** params, Bounds& bound, int32_t* rc) {
    double* p = static_cast<double*>(BSdbgalloc(2 * sizeof(double)));
    if (!p) {
        *rc = BSNOMEMORY;
        return false;
    }
    p[0] = d.knots[d.order - 1];
    p[1] = d.knots[d.num_poles];
    // Nothing is cut, so the bound is the exact pole count.
    bound[0] = d.num_poles;
    *pieces = 1;
    *params = p;
    return true;
}

// At a clamped end the outermost knot equals the range end, so comparing these two at either side
// is enough for sorted knots.
bool unclamped(const Direction& d, double tol) {
    return std::fabs(d.knots[d.order - 1] - d.knots[0]) > tol ||
           std::fabs(d.knots[d.num_poles + d.order - 1] - d.knots[d.num_poles]) > tol;
}

// Scratch surface records of the v strips; released with their arrays.
class Strips {
  public:
    explicit Strips(std::size_t n) : list_(n) {
        if (list_.ok())
            for (std::size_t i = 0; i < n; ++i)
                list_[i] = nullptr;
    }
    Strips(const Strips&) = delete;
    Strips& operator=(const Strips&) = delete;
    ~Strips() {
        if (!list_.ok()) return;
        for (std::size_t i = 0; i < list_.size(); ++i) {
            if (!list_[i]) continue;
            int32_t rc = 0;
            // The arrays go before the record that points to them. A local rc keeps the cleanup
            // from changing the result of the subdivision.
            BSstfresffl(&rc, list_[i]);
            BSdbgsfree(list_[i]);
        }
    }
    bool ok() const { return list_.ok(); }
    BSsurface*& operator[](std::size_t i) { return list_[i]; }

  private:
    WorkArray<BSsurface*, 100> list_;
};

// A clamped scratch copy of a surface, made only when needed.
class ClampedCopy {
  public:
    ClampedCopy() { std::memset(&copy_, 0, sizeof copy_); }
    ClampedCopy(const ClampedCopy&) = delete;
    ClampedCopy& operator=(const ClampedCopy&) = delete;
    ~ClampedCopy() {
        if (!made_) return;
        int32_t rc = 0;
        BSstfresffl(&rc, &copy_);
    }
    // The returned pointer refers to the member copy_, so it is valid only as long as this object
    // lives.
    const BSsurface* make(const BSsurface* sf, int32_t* rc) {
        // Set before the allocation, so that the destructor also releases what a failed attempt
        // left behind.
        made_ = true;
        if (!BSstallsffl(sf->u_num_poles, sf->v_num_poles, sf->rational, sf->u_num_knots, sf->v_num_knots,
                         &copy_, rc))
            return nullptr;
        if (!BSsf_copy(rc, sf, &copy_)) return nullptr;
        if (!BSscnvtomkt(rc, &copy_)) return nullptr;
        return &copy_;
    }

  private:
    BSsurface copy_;
    bool made_ = false;
};

// Chooses the breaks in both directions, cuts v strips and then cuts each strip in u. Results are
// stored through the output pointers as soon as they exist, so that BSsubdivsf can release them
// after a failure at any step.
void subdivide(const BSsurface* surface, int32_t max_u, int32_t max_v, int32_t* num_u, int32_t* num_v,
               BSsurface*** patches, double** u_params, double** v_params, int32_t* rc) {
    if (!valid_shape(surface)) {
        *rc = BSINARG;
        return;
    }
    // A call where neither direction exceeds its limit is an error, not a copy, and a limit below
    // the order is refused. For 10 by 8 poles, limits 10 and 8 fail while 10 and 7 split only v.
    if ((max_u >= surface->u_num_poles && max_v >= surface->v_num_poles) || max_u < surface->u_order ||
        max_v < surface->v_order) {
        *rc = BSINARG;
        return;
    }
    double ktol = 0.0;
    surface_tolerance(surface, &ktol, rc);
    if (*rc != 0) return;

    ClampedCopy clamped;
    const BSsurface* src = surface;
    if (unclamped(direction(surface, false), ktol) || unclamped(direction(surface, true), ktol)) {
        src = clamped.make(surface, rc);
        if (!src) return;
    }
    const Direction du = direction(src, false), dv = direction(src, true);
    // Compared with src and not surface, since the breaks are chosen on the clamped copy when
    // there is one.
    const bool split_u = max_u < src->u_num_poles, split_v = max_v < src->v_num_poles;

    WorkArray<int32_t, 100> ubound(static_cast<std::size_t>(du.num_poles) + du.order);
    WorkArray<int32_t, 100> vbound(static_cast<std::size_t>(dv.num_poles) + dv.order);
    int32_t nup = 0, nvp = 0;
    bool ok = split_u ? select_breaks(du, max_u, ktol, &nup, u_params, ubound, rc)
                      : single_piece(du, &nup, u_params, ubound, rc);
    if (!ok) return;
    ok = split_v ? select_breaks(dv, max_v, ktol, &nvp, v_params, vbound, rc)
                 : single_piece(dv, &nvp, v_params, vbound, rc);
    if (!ok) return;

    const std::size_t total = static_cast<std::size_t>(nup) * nvp;
    // The byte count is passed as int32_t below and must fit.
    if (total * sizeof(BSsurface*) > 0x7FFFFFFF) {
        *rc = BSNOMEMORY;
        return;
    }
    BSsurface** list = static_cast<BSsurface**>(BSdbgalloc(static_cast<int32_t>(total * sizeof(BSsurface*))));
    if (!list) {
        *rc = BSNOMEMORY;
        return;
    }
    // The list is cleared before it is handed out, so cleanup can tell created patches from empty
    // places.
    for (std::size_t i = 0; i < total; ++i)
        list[i] = nullptr;
    *patches = list;
    *num_u = nup;
    *num_v = nvp;

    // Sets the fields that the cutting routines leave alone, taken from the caller's surface.
    auto finish = [&](BSsurface* p) {
        p->pos_orient = surface->pos_orient;
        p->on_off = surface->on_off;
    };

    // v strips first; with u to subdivide as well they are scratch records.
    Strips strips(split_u && split_v ? static_cast<std::size_t>(nvp) : 0);
    if (!strips.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    if (split_v) {
        for (int32_t i = 0; i < nvp; ++i) {
            BSsurface* target = nullptr;
            if (split_u) {
                target = static_cast<BSsurface*>(BSdbgsalloc(sizeof(BSsurface)));
                if (!target) {
                    *rc = BSNOSTKMEMORY;
                    return;
                }
                std::memset(target, 0, sizeof(BSsurface));
                // Handed to strips before its arrays are allocated, and zeroed first, so an early
                // return still releases it.
                strips[i] = target;
                if (!BSstallsffl(src->u_num_poles, vbound[i], src->rational, src->u_num_knots,
                                 vbound[i] + src->v_order, target, rc))
                    return;
            } else {
                // With u in one piece nup is 1, so strip i is already the finished patch i.
                BSallocsf(src->u_order, src->v_order, src->u_num_poles, vbound[i], src->rational, 0, &list[i],
                          rc);
                if (*rc != 0) return;
                target = list[i];
            }
            BSactvsplsf(src, (*v_params)[i], (*v_params)[i + 1], target, rc);
            if (*rc != 0) return;
            if (target->v_num_poles > vbound[i]) {
                *rc = BSFAIL;
                return;
            }
            if (!split_u) finish(target);
        }
    }
    if (!split_u) return;
    for (int32_t i = 0; i < nvp; ++i) {
        const BSsurface* strip = split_v ? strips[i] : src;
        for (int32_t j = 0; j < nup; ++j) {
            // Patches are stored with u running fastest: with nup = 3, strip 1 and piece 2 give
            // index 5. The reference puts the new record straight into the list, where cleanup
            // finds it.
            BSsurface*& patch = list[static_cast<std::size_t>(i) * nup + j];
            BSallocsf(src->u_order, src->v_order, ubound[j], strip->v_num_poles, src->rational, 0, &patch,
                      rc);
            if (*rc != 0) return;
            BSactusplsf(strip, (*u_params)[j], (*u_params)[j + 1], patch, rc);
            if (*rc != 0) return;
            if (patch->u_num_poles > ubound[j]) {
                *rc = BSFAIL;
                return;
            }
            finish(patch);
        }
    }
}

} // namespace

extern "C" {

void BSactusplsf(const BSsurface* surface, double u0, double u1, BSsurface* out, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSactusplsf");
    part_of_surface(surface, u0, u1, out, false, rc);
}

void BSactvsplsf(const BSsurface* surface, double v0, double v1, BSsurface* out, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSactvsplsf");
    part_of_surface(surface, v0, v1, out, true, rc);
}

// On success the caller owns the patches, their list and both parameter arrays. On failure all
// outputs are null or zero.
void BSsubdivsf(const BSsurface* surface, int32_t max_u, int32_t max_v, int32_t* num_u, int32_t* num_v,
                BSsurface*** patches, double** u_params, double** v_params, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSsubdivsf");
    *num_u = 0;
    *num_v = 0;
    *patches = nullptr;
    *u_params = nullptr;
    *v_params = nullptr;
    {
        TolGuard keep(rc, BSTOLKNOT, BSparameters[BSTOLKNOT]);
        subdivide(surface, max_u, max_v, num_u, num_v, patches, u_params, v_params, rc);
    }
    if (*rc == 0) return;
    // A failure leaves nothing with the caller.
    if (*patches) {
        // The counts are set together with the list, so the product is its true length whenever
        // *patches is not null.
        const std::size_t total = static_cast<std::size_t>(*num_u) * *num_v;
        for (std::size_t i = 0; i < total; ++i) {
            if (!(*patches)[i]) continue;
            // A separate code keeps the original error in rc while the patches are freed.
            int32_t rc2 = 0;
            BSfreesf(&rc2, (*patches)[i]);
        }
        BSdbgfree(*patches);
    }
    if (*u_params) BSdbgfree(*u_params);
    if (*v_params) BSdbgfree(*v_params);
    *num_u = 0;
    *num_v = 0;
    *patches = nullptr;
    *u_params = nullptr;
    *v_params = nullptr;
}

} // extern "C"
