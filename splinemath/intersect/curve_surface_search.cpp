// Candidate search of the curve/surface intersection: the curve and the
// surface sampled at node parameters, the side with more cells put into a
// range tree and queried by the other, and both samplings refined by
// chord-height counts where candidates lie, for at most three passes.
#include "analysis/analysis_detail.h"
#include "core/detail.h"
#include "core/vec.h"
#include "intersect/curve_surface.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_cvsfint.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_memory.h"
#include "splinemath/bs_patchcounts.h"
#include "splinemath/bs_rangetree.h"
#include "splinemath/bs_sfeval.h"
#include "splinemath/bs_stroke.h"
#include "splinemath/bs_vector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace splinemath::detail;

namespace {

// The table offers 50 times 100 entries, but filling the last block already counts as overflow, so
// 4999 is the most that can be stored.
constexpr int32_t kBlocks = 50;     // block pointers of a candidate table
constexpr int32_t kBlockInts = 400; // 100 entries of four ints

// A working array of one pass, kept until the pass that recomputes it: local
// up to N entries, scratch above.
template <class T, std::size_t N> class PassArray {
  public:
    PassArray() = default;
    // data_ may point into the object's own local_, so a copied object would refer to another
    // object's storage.
    PassArray(const PassArray&) = delete;
    PassArray& operator=(const PassArray&) = delete;
    ~PassArray() { release(); }
    // Makes room for n entries without keeping the old contents. Pointers taken from data() before
    // the call must not be used after it.
    bool resize(int64_t n) {
        release();
        if (n <= static_cast<int64_t>(N)) return true;
        const int64_t bytes = n * static_cast<int64_t>(sizeof(T));
        // The allocator takes its size as a 32-bit int, so larger requests fail here before the
        // cast.
        if (bytes > 0x7FFFFFFF) return false;
        heap_ = static_cast<T*>(BSdbgsalloc(static_cast<int32_t>(bytes)));
        // After a failed allocation data() falls back to the local array, which is too small for
        // n. The result must therefore be checked before anything is written.
        data_ = heap_ ? heap_ : local_;
        return heap_ != nullptr;
    }
    void release() {
        if (heap_) BSdbgsfree(heap_);
        heap_ = nullptr;
        data_ = local_;
    }
    T* data() { return data_; }

  private:
    T local_[N];
    T* heap_ = nullptr;
    T* data_ = local_;
};

// A BSdbgalloc block owned for one scope.
template <class T> class Owned {
  public:
    Owned() = default;
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { reset(nullptr); }
    // The new block is obtained before the old one is freed, so a failure, including n of 0 or
    // less, leaves the old block in place. The new contents are uninitialised.
    bool make(int64_t n) {
        const int64_t bytes = n * static_cast<int64_t>(sizeof(T));
        T* p =
            n > 0 && bytes <= 0x7FFFFFFF ? static_cast<T*>(BSdbgalloc(static_cast<int32_t>(bytes))) : nullptr;
        if (p) reset(p);
        return p != nullptr;
    }
    // Takes ownership of p and frees the block held before, so p must not be the block already
    // held.
    void reset(T* p) {
        if (p_) BSdbgfree(p_);
        p_ = p;
    }
    T* get() const { return p_; }
    // Hands the block to the caller, who must free it or give it to another owner.
    T* release() {
        T* p = p_;
        p_ = nullptr;
        return p;
    }

  private:
    T* p_ = nullptr;
};

// The candidate table: 50 block pointers, block 0 kept across passes.
struct Table {
    // A null pointer marks a block not yet allocated; the destructor and drop_after_first both
    // rely on that.
    int32_t* blocks[kBlocks] = {};
    ~Table() {
        for (int32_t*& b : blocks)
            if (b) BSdbgfree(b), b = nullptr;
    }
    // Block 0 survives because the next pass starts writing there at once. The others are set back
    // to null so that they can be allocated again on demand.
    void drop_after_first() {
        for (int32_t k = 1; k < kBlocks; ++k)
            if (blocks[k]) BSdbgfree(blocks[k]), blocks[k] = nullptr;
    }
};

// The levels of one range tree.
struct Tree {
    // Freeing goes by the pointers rather than by num_levels, so levels stored before a failed
    // build are released too.
    BSrangenode* levels[20] = {};
    int32_t counts[20] = {};
    int32_t num_levels = 0;
    ~Tree() { clear(); }
    void clear() {
        for (BSrangenode*& l : levels)
            if (l) BSdbgfree(l), l = nullptr;
        num_levels = 0;
    }
};

// Pushes each side of a box out by half its diagonal. The box from (0, 0, 0) to (3, 4, 0) has
// diagonal 5 and becomes (-2.5, -2.5, -2.5) to (5.5, 6.5, 2.5). The boxes are taken over sample
// points only, and the curve or surface may bulge out between them; a flat box gains thickness as
// well.
void widen(const double* mn, const double* mx, double* wmin, double* wmax) {
    int32_t rc = 0;
    const double d = 0.5 * BSdistptpt(&rc, mn, mx);
    for (int c = 0; c < 3; ++c)
        wmin[c] = mn[c] - d, wmax[c] = mx[c] + d;
}

// Replaces nodes[0 .. n) by nodes first .. last + 1 with extra[i] equally
// spaced values inserted in interval first + i.
bool insert_nodes(Owned<double>& nodes, int32_t& n, int32_t first, int32_t last, const int32_t* extra,
                  int32_t* rc) {
    // Intervals first to last have last - first + 2 nodes. For intervals 2 to 4 with extras 1, 0
    // and 2 that is 4 nodes plus 3 insertions, 7 in all.
    int64_t total = last - first + 2;
    for (int32_t i = first; i <= last; ++i)
        total += extra[i];
    Owned<double> out;
    if (!out.make(total)) {
        *rc = BSNOMEMORY;
        return false;
    }
    int32_t written = 0;
    BSinspararr(last - first + 2, nodes.get() + first, extra + first, &written, out.get(), rc);
    if (*rc != 0) return false;
    // Nodes and count change only after everything has succeeded. Interval numbers start again at
    // 0 from first, so samples and counts made for the old nodes no longer match.
    nodes.reset(out.release());
    n = written;
    return true;
}

} // namespace

namespace splinemath::detail {

// Writes the range ends and the node values strictly between them. On entry count is the number of
// poles and nodes must have room for two more; on return count is the number written. A range of
// zero length gives its value twice, which makes one empty interval.
void BScvsfnodrg(int16_t order, int32_t num_knots, const double* knots, int16_t periodic, const double* range,
                 double tol, int32_t zero, int32_t* count, double* nodes, int32_t* rc) {
    (void)zero;
    *rc = 0;
    const int32_t room = *count + 2;
    WorkArray<double, 102> vals(static_cast<std::size_t>(room));
    if (!vals.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    int32_t n = 0;
    BSnodevals(order, num_knots, knots, 0, &n, vals.data(), rc);
    if (*rc != 0) return;
    const double* v = vals.data();
    WorkArray<double, 102> kept(static_cast<std::size_t>(periodic ? room : 0));
    if (!kept.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    if (periodic) {
        // Only the nodes of one period; an odd order adds its ends.
        const double lo = knots[order - 1], hi = knots[num_knots - order];
        const bool odd = order % 2 == 1;
        int32_t m = 0;
        if (odd) kept[m++] = lo;
        for (int32_t i = 0; i < n; ++i)
            if (v[i] >= lo && v[i] <= hi) kept[m++] = v[i];
        if (odd) kept[m++] = hi;
        v = kept.data();
        n = m;
    }
    int32_t k = 0;
    nodes[k++] = range[0];
    // Nodes within tol of an end are left out, so the end intervals do not become tiny: for range
    // 0 to 1 with tol 0.001, the nodes 0, 0.0005, 0.5 and 1 give 0, 0.5, 1. The bound on k
    // reserves the last slot for the upper end.
    for (int32_t i = 0; i < n && k < room - 1; ++i)
        if (v[i] > range[0] + tol && v[i] < range[1] - tol) nodes[k++] = v[i];
    nodes[k++] = range[1];
    *count = k;
}

} // namespace splinemath::detail

extern "C" {

// Fills the table with pairs of curve interval and patch whose boxes meet, then works out how
// finely the candidates should be divided. In mode 1 the tree holds the curve and each patch
// queries it; in mode 2 the tree holds the surface and each curve interval queries it. Entries
// have the same layout in both modes. The current block must be allocated and have room for an
// entry. Maxima below 1 tell the caller that no further division is wanted.
int32_t BScvsfpchtb(BScurve* curve, BSsurface* surface, const double* cv_min, const double* cv_max,
                    const double* sf_min, const double* sf_max, const double* cv_pts, const double* grid,
                    const double* mids, const double* centres, int32_t num_levels, BSrangenode** levels,
                    int32_t mode, int32_t ncn, int32_t nun, int32_t nvn, const double* cnodes,
                    const double* unodes, const double* vnodes, int32_t* cv_counts, int32_t* pch_counts,
                    int32_t** table, int32_t* block, int32_t* offset, int32_t* max_c, int32_t* max_u,
                    int32_t* max_v, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvsfpchtb");
    *max_c = *max_u = *max_v = 0;
    Owned<int32_t> list1, list2;
    if (!list1.make(200) || !list2.make(200)) {
        *rc = BSNOMEMORY;
        return *rc;
    }
    const int32_t nu1 = nun - 1, nv1 = nvn - 1, ncells = ncn - 1;
    // A count of -1 means that the cell is in no pair. The search sets it to 0 for a candidate,
    // and the counting routines at the end work from these marks.
    std::fill(cv_counts, cv_counts + ncells, -1);
    // Each patch has two counts, for u and then v. The search marks only the first, so that is the
    // one to test for candidacy.
    std::fill(pch_counts, pch_counts + 2 * static_cast<int64_t>(nu1) * nv1, -1);
    auto append = [&](int32_t a, int32_t b, int32_t c, int32_t d) {
        // There is always a free slot here, because a full block is followed by a new one straight
        // away. This also keeps 100 * block + offset / 4 equal to the number of entries.
        int32_t* e = table[*block] + *offset;
        e[0] = a, e[1] = b, e[2] = c, e[3] = d;
        *offset += 4;
        if (*offset < kBlockInts) return true;
        if (++*block == kBlocks) {
            *rc = 44;
            return false;
        }
        // The pointer is overwritten without freeing, so blocks beyond the current one must be
        // null when the search starts.
        table[*block] = static_cast<int32_t*>(BSdbgalloc(kBlockInts * static_cast<int32_t>(sizeof(int32_t))));
        if (!table[*block]) {
            *rc = BSNOMEMORY;
            return false;
        }
        *offset = 0;
        return true;
    };
    // The two lists may be grown by the query: hand them over and take them
    // back so that they are freed here whatever happens.
    auto query = [&](const double* box, int32_t* count) {
        int32_t* l1 = list1.release();
        int32_t* l2 = list2.release();
        *count = 0;
        // On return the two lists hold, for each cell found, its index in the first and second
        // direction of the grid the tree was built on.
        BScmp_rng(box, num_levels, levels, 0, count, &l1, &l2, rc);
        list1.reset(l1);
        list2.reset(l2);
        return *rc == 0;
    };
    if (mode == 1) {
        for (int32_t j = 0; j < nv1; ++j) {
            for (int32_t i = 0; i < nu1; ++i) {
                const double* c[4] = {grid + 3 * (static_cast<int64_t>(j) * nun + i),
                                      grid + 3 * (static_cast<int64_t>(j) * nun + i + 1),
                                      grid + 3 * (static_cast<int64_t>(j + 1) * nun + i),
                                      grid + 3 * (static_cast<int64_t>(j + 1) * nun + i + 1)};
                double A[3];
                for (int k = 0; k < 3; ++k)
                    A[k] = 0.25 * (c[0][k] + c[1][k] + c[2][k] + c[3][k]);
                // The distance from the sampled patch centre to the mean of the corners shows how
                // far the patch bulges. Half of it is passed on to pad the query box.
                const double e = dist3(centres + 3 * (static_cast<int64_t>(j) * nu1 + i), A);
                double box[6];
                int16_t active = 0;
                BSset_rng(c[0], c[1], c[2], c[3], 0.5 * e, cv_min, cv_max, box, &active, rc);
                if (*rc != 0) return *rc;
                if (!active) continue;
                int32_t count = 0;
                if (!query(box, &count)) return *rc;
                for (int32_t k = 0; k < count; ++k) {
                    // The tree sees the curve as a grid of two rows, so the first index is the
                    // curve interval and the second belongs to the single row of cells.
                    const int32_t cell = list1.get()[k];
                    if (!append(cell, list2.get()[k], i, j)) return *rc;
                    cv_counts[cell] = 0;
                }
                // The patch is marked only if something was found; a box that was active but met
                // no curve cell leaves it at -1.
                if (count > 0) pch_counts[2 * (static_cast<int64_t>(j) * nu1 + i)] = 0;
            }
        }
    } else {
        for (int32_t i = 0; i < ncells; ++i) {
            const double* p0 = cv_pts + 3 * static_cast<int64_t>(i);
            const double* p1 = p0 + 3;
            const double A[3] = {0.5 * (p0[0] + p1[0]), 0.5 * (p0[1] + p1[1]), 0.5 * (p0[2] + p1[2])};
            // The same measure as for a patch: the distance of the sampled interval midpoint from
            // the middle of the chord.
            const double e = dist3(mids + 3 * static_cast<int64_t>(i), A);
            double box[6];
            int16_t active = 0;
            BScvset_rng(p0, p1, 0.5 * e, sf_min, sf_max, box, &active, rc);
            if (*rc != 0) return *rc;
            if (!active) continue;
            int32_t count = 0;
            if (!query(box, &count)) return *rc;
            for (int32_t k = 0; k < count; ++k) {
                const int32_t pu = list1.get()[k], pv = list2.get()[k];
                // The second int is 0 because there is no row index when the tree holds the
                // surface.
                if (!append(i, 0, pu, pv)) return *rc;
                pch_counts[2 * (static_cast<int64_t>(pv) * nu1 + pu)] = 0;
            }
            if (count > 0) cv_counts[i] = 0;
        }
    }
    // Runs only after all pairs are known, since the counts are computed from the marks the search
    // has left.
    BSspnnumins(curve, ncn, cnodes, cv_counts, max_c, rc);
    if (*rc != 0) return *rc;
    BSpchnumins(surface, nun, nvn, unodes, vnodes, 0, pch_counts, max_u, max_v, rc);
    return *rc;
}

// Samples both shapes at their nodes, searches for candidate pairs, and refines the nodes and
// searches again until no count asks for more or the last pass is reached; the pairs of that pass
// are then refined into hits. With no candidates all maxima are 0, so the loop ends at once and no
// hits are returned. When alloc is set, the results are in the blocks at pts, par and uv instead
// of the buffers.
int32_t BScvsfnpint(BScurve* curve, BSsurface* surface, const double* crv_range, const double* u_range,
                    const double* v_range, int32_t size, double* pts_buf, double* par_buf, double* uv_buf,
                    int16_t merge_by_dist, int32_t* n_int, int16_t* alloc, double** pts, double** par,
                    double** uv, int32_t* rc) {
    *rc = 0;
    *n_int = 0;
    *alloc = 0;
    RcLog log(rc, "BScvsfnpint");
    // This changes the caller's record: the weights pointer of a curve that is not rational is
    // cleared, and likewise for the surface below.
    if (!curve->rational) curve->weights = nullptr;
    if (!surface->rational) surface->weights = nullptr;
    // Only reversed ranges are refused; equal ends pass and give a single interval of zero length.
    if (crv_range[0] > crv_range[1] || u_range[0] > u_range[1] || v_range[0] > v_range[1]) {
        *rc = BSINARG;
        return *rc;
    }
    BSsurface* sf = surface;
    // 1. Knot tolerances; ranges held inside the knot ranges.
    const double ktol_c = curve_ktol(curve, rc);
    if (*rc != 0) return *rc;
    const double ktol_s = surface_ktol(sf, rc);
    if (*rc != 0) return *rc;
    const CvsfRanges r = clamped_ranges(curve, sf, crv_range, u_range, v_range);

    // 2. Node parameters, two more than the poles for the range ends.
    Owned<double> cn, un, vn;
    // These start as pole counts, which BScvsfnodrg uses to size its arrays, and come back as node
    // counts.
    int32_t ncn = curve->num_poles, nun = sf->u_num_poles, nvn = sf->v_num_poles;
    if (!cn.make(static_cast<int64_t>(ncn) + 2)) {
        *rc = BSNOSTKMEMORY;
        return *rc;
    }
    if (!un.make(static_cast<int64_t>(nun) + 2) || !vn.make(static_cast<int64_t>(nvn) + 2)) {
        *rc = BSNOMEMORY;
        return *rc;
    }
    BScvsfnodrg(curve->order, curve->num_knots, curve->knots, curve->periodic, r.t, ktol_c, 0, &ncn, cn.get(),
                rc);
    if (*rc != 0) return *rc;
    BScvsfnodrg(sf->u_order, sf->u_num_knots, sf->u_knots, sf->u_periodic, r.u, ktol_s, 0, &nun, un.get(),
                rc);
    if (*rc != 0) return *rc;
    BScvsfnodrg(sf->v_order, sf->v_num_knots, sf->v_knots, sf->v_periodic, r.v, ktol_s, 0, &nvn, vn.get(),
                rc);
    if (*rc != 0) return *rc;

    // 3. The candidate table and its first block.
    Table table;
    // The search writes its first entry without checking for a block, so block 0 must exist
    // beforehand.
    table.blocks[0] = static_cast<int32_t*>(BSdbgalloc(kBlockInts * static_cast<int32_t>(sizeof(int32_t))));
    if (!table.blocks[0]) {
        *rc = BSNOMEMORY;
        return *rc;
    }
    // cap limits the insertions per interval in the first refinement: a count of 8 adds only 5
    // nodes. The ref values start at 1 so that the first pass samples both curve and surface.
    int32_t cap = 5, ref_c = 1, ref_u = 1, ref_v = 1, block = 0, offset = 0;
    bool last = false;

    // 4. Passes. Node points have room for their copy behind themselves (the
    // curve as a grid of two rows).
    PassArray<double, 3 * 200> cpts;
    PassArray<double, 3 * 100> cmids;
    PassArray<double, 100> cmeans, umeans, vmeans;
    PassArray<int32_t, 100> ccounts;
    PassArray<double, 3 * 10000> grid, centres;
    PassArray<int32_t, 2 * 10000> pcounts;
    double cmin[3], cmax[3], smin[3], smax[3];
    // Pass 0 refines with the cap of 5, pass 1 refines without an effective cap and sets last, and
    // pass 2 then leaves the loop after its search.
    for (int32_t pass = 0;; ++pass) {
        // The curve is sampled again only if its nodes changed; otherwise points, midpoints and
        // box from the previous pass still apply.
        if (ref_c > 0) {
            const int32_t ni = ncn - 1;
            // Six doubles per node leave room for the second copy of the points made below. Up to
            // 100 nodes the request is 600, which is exactly the local capacity.
            if (!cpts.resize(ncn <= 100 ? 200 * 3 : 6 * static_cast<int64_t>(ncn)) || !cmeans.resize(ni) ||
                !cmids.resize(3 * static_cast<int64_t>(ni)) || !ccounts.resize(ni)) {
                *rc = BSNOSTKMEMORY;
                return *rc;
            }
            BScvarrev0(rc, curve, cn.get(), ncn, cpts.data());
            if (*rc != 0) return *rc;
            for (int32_t i = 0; i < ni; ++i)
                cmeans.data()[i] = 0.5 * (cn.get()[i] + cn.get()[i + 1]);
            BScvarrev0(rc, curve, cmeans.data(), ni, cmids.data());
            if (*rc != 0) return *rc;
            BSbx2(rc, &ncn, cpts.data(), nullptr, cmin, cmax);
        }
        // A change in either direction alters the grid layout, so everything on the surface is
        // sampled again.
        if (ref_u > 0 || ref_v > 0) {
            const int64_t npts = static_cast<int64_t>(nun) * nvn,
                          npch = static_cast<int64_t>(nun - 1) * (nvn - 1);
            if (npts > INT32_MAX / 3 || !grid.resize(3 * npts) || !umeans.resize(nun - 1) ||
                !vmeans.resize(nvn - 1) || !centres.resize(3 * npch) || !pcounts.resize(2 * npch)) {
                *rc = BSNOSTKMEMORY;
                return *rc;
            }
            BSsfarrev0(rc, sf, nun, un.get(), nvn, vn.get(), grid.data());
            if (*rc != 0) return *rc;
            for (int32_t i = 0; i + 1 < nun; ++i)
                umeans.data()[i] = 0.5 * (un.get()[i] + un.get()[i + 1]);
            for (int32_t j = 0; j + 1 < nvn; ++j)
                vmeans.data()[j] = 0.5 * (vn.get()[j] + vn.get()[j + 1]);
            BSsfarrev0(rc, sf, nun - 1, umeans.data(), nvn - 1, vmeans.data(), centres.data());
            if (*rc != 0) return *rc;
            const int32_t n = static_cast<int32_t>(npts);
            BSbx2(rc, &n, grid.data(), nullptr, smin, smax);
        }
        double cwmin[3], cwmax[3], swmin[3], swmax[3];
        widen(cmin, cmax, cwmin, cwmax);
        widen(smin, smax, swmin, swmax);
        Tree tree;
        int32_t mode = 2;
        const int64_t npch = static_cast<int64_t>(nun - 1) * (nvn - 1);
        // The tree is built on the side with more cells: 12 patches against 20 curve intervals put
        // the curve in it, while a tie goes to the surface.
        if (npch < ncn - 1) {
            mode = 1;
            // The tree builder expects a grid, so the curve points are repeated as an identical
            // second row, giving ncn - 1 cells in one row.
            std::memcpy(cpts.data() + 3 * static_cast<int64_t>(ncn), cpts.data(),
                        24 * static_cast<std::size_t>(ncn));
            BSrng_tree(ncn, 2, cpts.data(), cmids.data(), swmin, swmax, &tree.num_levels, tree.counts,
                       tree.levels, rc);
        } else {
            BSrng_tree(nun, nvn, grid.data(), centres.data(), cwmin, cwmax, &tree.num_levels, tree.counts,
                       tree.levels, rc);
        }
        if (*rc != 0) return *rc;
        int32_t mc = 0, mu = 0, mv = 0;
        BScvsfpchtb(curve, sf, cwmin, cwmax, swmin, swmax, cpts.data(), grid.data(), cmids.data(),
                    centres.data(), tree.num_levels, tree.levels, mode, ncn, nun, nvn, cn.get(), un.get(),
                    vn.get(), ccounts.data(), pcounts.data(), table.blocks, &block, &offset, &mc, &mu, &mv,
                    rc);
        if (*rc != 0) return *rc;
        // Leaving here, before any node is touched, matters: nodes, samples and table still belong
        // together, and the hit refinement below indexes all of them.
        if ((mc < 1 && mu < 1 && mv < 1) || last) break;
        // With every maximum below ten, one more refinement is made and the next search is final.
        if (mc < 10 && mu < 10 && mv < 10) last = true;
        // In the second pass the cap rises to the largest count, so every interval gets all the
        // insertions asked for.
        if (pass == 1) {
            last = true;
            cap = std::max({mc, mu, mv});
        }
        const int32_t nu1 = nun - 1, nv1 = nvn - 1;
        const int32_t* pc = pcounts.data();
        // Insertions per column (u) or row (v): the largest positive count
        // over it, capped; nodes cut to the candidate columns or rows.
        auto refine_dir = [&](Owned<double>& nodes, int32_t& n, bool along_u) {
            const int32_t lines = along_u ? nu1 : nv1, across = along_u ? nv1 : nu1;
            int32_t local[100];
            Owned<int32_t> heap;
            if (lines > 100 && !heap.make(lines)) {
                *rc = BSNOMEMORY;
                return false;
            }
            int32_t* col = lines > 100 ? heap.get() : local;
            int32_t first = -1, lastc = -1;
            for (int32_t a = 0; a < lines; ++a) {
                int32_t best = 0;
                bool cand = false;
                for (int32_t b = 0; b < across; ++b) {
                    const int64_t p =
                        along_u ? static_cast<int64_t>(b) * nu1 + a : static_cast<int64_t>(a) * nu1 + b;
                    // A patch without a candidate must not influence its column or row, and the
                    // first slot tells that for both directions.
                    if (pc[2 * p] == -1) continue;
                    cand = true;
                    best = std::max(best, pc[2 * p + (along_u ? 0 : 1)]);
                }
                // With counts 3, -1 and 8 along a column and cap 5, the largest is 8 and 5 nodes
                // are inserted.
                col[a] = std::min(best, cap);
                if (cand) {
                    if (first < 0) first = a;
                    lastc = a;
                }
            }
            // Without any candidate the nodes stay as they are, since there is no span to cut them
            // to.
            if (first < 0) return true;
            return insert_nodes(nodes, n, first, lastc, col, rc);
        };
        // This call may change nun, but nu1 and nv1 were copied beforehand, so the call for v
        // still reads the counts in the layout they were written in.
        if (mu > 0 && !refine_dir(un, nun, true)) {
            if (*rc == 0) *rc = BSNOMEMORY;
            return *rc;
        }
        if (mv > 0 && !refine_dir(vn, nvn, false)) {
            if (*rc == 0) *rc = BSNOMEMORY;
            return *rc;
        }
        if (mc > 0) {
            int32_t* cc = ccounts.data();
            int32_t first = -1, lastc = -1;
            for (int32_t i = 0; i < ncn - 1; ++i) {
                if (cc[i] >= 0) {
                    if (first < 0) first = i;
                    lastc = i;
                }
                // Intervals without candidates inside the span are kept but not divided: counts
                // -1, 2, -1, 0, -1 keep intervals 1 to 3 with 2, 0 and 0 insertions, which gives 6
                // nodes. The marks are lost here, but the next search fills the array again.
                cc[i] = cc[i] < 0 ? 0 : std::min(cc[i], cap);
            }
            if (first >= 0 && !insert_nodes(cn, ncn, first, lastc, cc, rc)) return *rc;
        }
        // A maximum above 0 means that those nodes were refined, so it also serves as the signal
        // to sample that side again.
        ref_c = mc, ref_u = mu, ref_v = mv;
        // The old entries refer to interval numbers that may no longer exist, so the table is
        // emptied before the next search.
        table.drop_after_first();
        block = offset = 0;
    }
    // 5. Hits from the last table.
    spnpchint_in(r, curve, sf, nun, cn.get(), un.get(), vn.get(), cpts.data(), grid.data(), cmids.data(),
                 centres.data(), table.blocks, block, offset, ktol_c, ktol_s, size, pts_buf, par_buf, uv_buf,
                 merge_by_dist, n_int, alloc, pts, par, uv, rc);
    return *rc;
}

} // extern "C"
