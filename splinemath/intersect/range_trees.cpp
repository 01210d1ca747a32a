// Range trees over polyline segments, curve spans and grid cells, and their
// box queries.
#include "splinemath/bs_rangetree.h"

#include "core/detail.h"
#include "core/knot_checks.h"
#include "core/vec.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace splinemath::detail;

namespace {

// Builds trees of bounding boxes bottom-up and searches them for leaves that meet a query box.
// levels[0] holds the leaves, each further level groups the nodes below it in twos (or two by two
// for a grid), and the last level is a single root; child entries are indices into the level
// below. Leaves instead carry the numbers that a query reports. The builders mark as active what
// meets a given region, and the queries descend through active nodes only. The levels belong to
// the caller, including those already stored when a builder fails.
constexpr int kMaxLevels = 20;
// Lists grow after the write that fills a block, so a list passed in with a count of 0 needs room
// for 200 entries beforehand.
constexpr int32_t kListBlock = 200;

BSrangenode* alloc_level(int64_t n) {
    // The allocator takes a 32-bit byte count, so larger requests are refused here. Zeroed memory
    // means a new node starts inactive and without children.
    if (n < 1 || n > INT32_MAX / static_cast<int64_t>(sizeof(BSrangenode))) return nullptr;
    auto* p = static_cast<BSrangenode*>(BSdbgalloc(static_cast<int32_t>(n * sizeof(BSrangenode))));
    if (p) std::memset(p, 0, static_cast<size_t>(n) * sizeof(BSrangenode));
    return p;
}

// Boxes that merely touch count as meeting.
bool boxes_meet(const double* amin, const double* amax, const double* bmin, const double* bmax) {
    for (int k = 0; k < 3; ++k)
        if (amax[k] < bmin[k] || amin[k] > bmax[k]) return false;
    return true;
}

// Writes the box as three minima followed by three maxima, grown by widen on every side. At least
// one point is required, as p[0] starts the range.
void set_box(int n, const double* const* p, double widen, const double* bmin, const double* bmax, double* box,
             int16_t* active) {
    for (int k = 0; k < 3; ++k) {
        double lo = p[0][k], hi = p[0][k];
        for (int i = 1; i < n; ++i) {
            lo = std::min(lo, p[i][k]);
            hi = std::max(hi, p[i][k]);
        }
        box[k] = lo - widen;
        box[3 + k] = hi + widen;
    }
    *active = boxes_meet(box, box + 3, bmin, bmax) ? 1 : 0;
}

void copy_box(BSrangenode& n, const double* box) {
    std::copy(box, box + 3, n.min);
    std::copy(box + 3, box + 6, n.max);
}

// The node must already hold a real box: uniting with a zeroed one would pull in the origin.
void unite(BSrangenode& n, const BSrangenode& c) {
    for (int k = 0; k < 3; ++k) {
        n.min[k] = std::min(n.min[k], c.min[k]);
        n.max[k] = std::max(n.max[k], c.max[k]);
    }
}

// Links child index ci: the first linked child's box, then the union.
void link_child(BSrangenode& node, const BSrangenode& c, int32_t ci) {
    // The first child replaces the box set beforehand, so the box of an unlinked child does not
    // enlarge the node.
    if (node.num_children == 0) {
        std::copy(c.min, c.min + 3, node.min);
        std::copy(c.max, c.max + 3, node.max);
    } else {
        unite(node, c);
    }
    node.child[node.num_children++] = ci;
}

// Inner levels over pairs, linking active children only (link_all false) or
// every existing child. Returns the level count, or 0 with rc 44 or -13.
int32_t build_pair_levels(int32_t* counts, BSrangenode** levels, bool link_all, int32_t* rc) {
    // Each level has half the nodes of the one below, rounded up: 5 leaves give 5, 3, 2, 1 and a
    // result of 4.
    int lv = 1;
    while (counts[lv - 1] > 1) {
        // Twenty levels are enough for 2^19 = 524288 leaves.
        if (lv == kMaxLevels) {
            *rc = 44;
            return 0;
        }
        const int32_t below = counts[lv - 1];
        const int32_t n = (below + 1) / 2;
        BSrangenode* up = alloc_level(n);
        if (!up) {
            *rc = BSNOMEMORY;
            return 0;
        }
        // Stored before it is filled, so that a later failure still leaves the caller able to
        // reach this level.
        levels[lv] = up;
        counts[lv] = n;
        const BSrangenode* low = levels[lv - 1];
        for (int32_t i = 0; i < n; ++i) {
            BSrangenode& node = up[i];
            node.child[0] = node.child[1] = 0;
            node.num_children = 0;
            // A starting box for a node that may end up with no linked child.
            std::copy(low[2 * i].min, low[2 * i].min + 3, node.min);
            std::copy(low[2 * i].max, low[2 * i].max + 3, node.max);
            // With an odd count the last node has a single child.
            for (int32_t c = 2 * i; c <= 2 * i + 1 && c < below; ++c) {
                if (!link_all && !low[c].active) continue;
                link_child(node, low[c], c);
            }
            // With link_all the flag is provisional; the caller of this function settles it
            // afterwards.
            node.active = link_all || node.num_children > 0 ? 1 : 0;
        }
        ++lv;
    }
    return lv;
}

// Writes kMaxLevels entries, so the caller's array must have that many. Old pointers are
// overwritten, not released.
void clear_levels(BSrangenode** levels) {
    for (int i = 0; i < kMaxLevels; ++i)
        levels[i] = nullptr;
}

// Appends one leaf; grows the lists by a block when the count reaches a
// multiple of the block size.
bool append_leaf(BSrangenode& leaf, int32_t* count, int32_t** list1, int32_t** list2, int32_t* rc) {
    (*list1)[*count] = leaf.child[0];
    if (list2) (*list2)[*count] = leaf.child[1];
    ++*count;
    // At 200 entries the list is full and grows to 400, which is 1600 bytes. Growing now keeps the
    // next append within bounds.
    if (*count % kListBlock == 0) {
        const int64_t bytes = (static_cast<int64_t>(*count) + kListBlock) * static_cast<int64_t>(sizeof(int32_t));
        if (bytes > INT32_MAX) {
            *rc = BSNOMEMORY;
            return false;
        }
        // The result goes to a local first, so a failure does not overwrite the caller's pointer
        // with null.
        auto* g1 = static_cast<int32_t*>(BSdbgralloc(*list1, static_cast<int32_t>(bytes)));
        if (!g1) {
            *rc = BSNOMEMORY;
            return false;
        }
        *list1 = g1;
        // Both lists share one count and must grow together. If this second step fails, the grown
        // first list has already been handed back.
        if (list2) {
            auto* g2 = static_cast<int32_t*>(BSdbgralloc(*list2, static_cast<int32_t>(bytes)));
            if (!g2) {
                *rc = BSNOMEMORY;
                return false;
            }
            *list2 = g2;
        }
    }
    // Marks the leaf as reported; the builders set 0. The query does not test the mark, so a
    // repeated query appends the leaf again.
    leaf.num_children = 1;
    return true;
}

// level counts from 1 at the leaves. The node has passed its tests before the call, since boxes
// are checked on the way down to each child. A false result ends the whole walk.
bool query(const double* box, int32_t level, BSrangenode** levels, int32_t node_index, int32_t* count,
           int32_t** list1, int32_t** list2, int32_t* rc) {
    BSrangenode& node = levels[level - 1][node_index];
    if (level == 1) return append_leaf(node, count, list1, list2, rc);
    // A second list goes with grid trees, whose nodes have up to four children; the others have at
    // most two.
    const int slots = list2 ? 4 : 2;
    for (int s = 0; s < node.num_children && s < slots; ++s) {
        const int32_t c = node.child[s];
        const BSrangenode& ch = levels[level - 2][c];
        if (!ch.active) continue;
        if (!boxes_meet(ch.min, ch.max, box, box + 3)) continue;
        if (!query(box, level - 1, levels, c, count, list1, list2, rc)) return false;
    }
    return true;
}

void query_tree(const double* box, int32_t level, BSrangenode** levels, int32_t node_index, int32_t* count,
                int32_t** list1, int32_t** list2, int32_t* rc) {
    // An unusable level or a negative index gives no entries and leaves rc at 0. node_index must
    // also be below the node count of that level.
    if (level < 1 || level > kMaxLevels || !levels || !levels[level - 1] || node_index < 0) return;
    if (level == 1) {
        // A one-leaf tree is tested like any other leaf.
        BSrangenode& leaf = levels[0][node_index];
        if (!leaf.active || !boxes_meet(leaf.min, leaf.max, box, box + 3)) return;
        append_leaf(leaf, count, list1, list2, rc);
        return;
    }
    // The starting node itself is not tested, only its children and what lies below them.
    query(box, level, levels, node_index, count, list1, list2, rc);
}

} // namespace

extern "C" {

void BScvset_rng(const double* p0, const double* p1, double widen, const double* box_min, const double* box_max,
                 double* node_box, int16_t* active, int32_t* rc) {
    *rc = 0;
    const double* p[2] = {p0, p1};
    set_box(2, p, widen, box_min, box_max, node_box, active);
}

void BSset_rng(const double* p0, const double* p1, const double* p2, const double* p3, double widen,
               const double* box_min, const double* box_max, double* node_box, int16_t* active, int32_t* rc) {
    *rc = 0;
    const double* p[4] = {p0, p1, p2, p3};
    set_box(4, p, widen, box_min, box_max, node_box, active);
}

void BScvrngtree(int32_t npts, const double* pts, const double* mids, const double* box_min, const double* box_max,
                 int16_t no_widen, int32_t* num_levels, int32_t* counts, BSrangenode** levels, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvrngtree");
    clear_levels(levels);
    if (npts < 2) {
        *rc = BSNOMEMORY;
        return;
    }
    // npts points bound npts-1 segments, and mids holds one point for each segment.
    const int32_t n = npts - 1;
    counts[0] = n;
    BSrangenode* leaves = alloc_level(n);
    if (!leaves) {
        *rc = BSNOMEMORY;
        return;
    }
    levels[0] = leaves;
    for (int32_t j = 0; j < n; ++j) {
        const double* a = pts + 3 * static_cast<int64_t>(j);
        const double* b = a + 3;
        double widen = 0.0;
        if (!no_widen && mids) {
            const double m[3] = {0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2])};
            // Widens by how far the given mid point strays from the middle of the chord. For a
            // chord from (0,0,0) to (2,0,0) and mid point (1,1,0) the distance is 1, so each side
            // moves out by 0.85.
            widen = 0.85 * dist3(m, mids + 3 * static_cast<int64_t>(j));
        }
        double box[6];
        int32_t rc2 = 0;
        BScvset_rng(a, b, widen, box_min, box_max, box, &leaves[j].active, &rc2);
        copy_box(leaves[j], box);
        leaves[j].num_children = 0;
        // Both slots hold the segment number, so either kind of query reports it.
        leaves[j].child[0] = leaves[j].child[1] = j;
    }
    const int32_t lv = build_pair_levels(counts, levels, false, rc);
    // On failure num_levels is left unwritten.
    if (lv > 0) *num_levels = lv;
}

// Builds the full tree first, then compares it with the other box from the root down, so that
// whole branches are dismissed without testing their leaves.
void BScvspnrgtr(BScurve* curve, const double* other_min, const double* other_max, int32_t* num_levels,
                 int32_t* counts, BSrangenode** levels, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvspnrgtr");
    clear_levels(levels);
    if (int32_t c = check_curve_record(curve)) {
        *rc = c;
        return;
    }
    if (curve->order > 16) {
        *rc = BSINVORDER;
        return;
    }
    double kt = 0.0;
    if ((*rc = curve_knot_tol(curve, &kt)) != 0) return;
    const double widen = 10.0 * BSparameters[BSTOLDIST];
    const int32_t k = curve->order;
    const int32_t spans = curve->num_poles - k + 1;
    BSrangenode* leaves = alloc_level(spans);
    if (!leaves) {
        *rc = BSNOMEMORY;
        return;
    }
    levels[0] = leaves;
    int32_t n = 0;
    for (int32_t i = 0; i < spans; ++i) {
        // Spans of no length, from repeated knots, get no leaf. With order 4 and knots[3..6] = 0,
        // 1, 1, 2 the two leaves stand for spans 0 and 2, which is why a leaf stores its span
        // number.
        if (curve->knots[k + i] - curve->knots[k - 1 + i] < kt) continue;
        BSrangenode& leaf = leaves[n++];
        int32_t rc2 = 0;
        const double* w = curve->rational ? curve->weights + i : nullptr;
        // Span i depends on the k poles from i onward, so their box bounds that piece of the curve
        // when the weights are positive.
        BSbx2(&rc2, &k, curve->poles + 3 * static_cast<int64_t>(i), w, leaf.min, leaf.max);
        for (int c = 0; c < 3; ++c) {
            leaf.min[c] -= widen;
            leaf.max[c] += widen;
        }
        leaf.active = 0;
        leaf.num_children = 0;
        leaf.child[0] = leaf.child[1] = i;
    }
    // The number of leaves in use, which may be less than the number allocated.
    counts[0] = n;
    if (n == 0) {
        // No leaf: one cleared, inactive node, so that queries find nothing.
        *num_levels = 1;
        return;
    }
    // Links every child because no leaf is active yet; linking by activity would leave the tree
    // empty.
    const int32_t lv = build_pair_levels(counts, levels, true, rc);
    if (lv == 0) return;
    *num_levels = lv;
    BSrangenode& root = levels[lv - 1][0];
    root.active = boxes_meet(root.min, root.max, other_min, other_max) ? 1 : 0;
    // Inner nodes are still flagged active here, but leaves below the root are not, so a query
    // adds nothing.
    if (!root.active) return;
    for (int l = lv - 2; l >= 0; --l) {
        bool any = false;
        BSrangenode* up = levels[l + 1];
        for (int32_t i = 0; i < counts[l]; ++i) {
            // Node i sits under i/2, as the build linked 2i and 2i+1 under node i.
            BSrangenode& parent = up[i / 2];
            if (!parent.active) continue;
            any = true;
            BSrangenode& node = levels[l][i];
            node.active = boxes_meet(node.min, node.max, other_min, other_max) ? 1 : 0;
            if (!node.active) {
                --parent.num_children;
                // Keeps the remaining child in slot 0, where a query looks first. If children 0
                // and 1 lose child 0, slot 0 takes index 1; losing child 1 needs only the lower
                // count.
                if (parent.num_children == 1 && i % 2 == 0) parent.child[0] = parent.child[1];
            }
        }
        // No parent on the level above is active, so nothing further down can be reached.
        if (!any) break;
    }
}

void BSrng_tree(int32_t nu, int32_t nv, const double* grid, const double* centres, const double* box_min,
                const double* box_max, int32_t* num_levels, int32_t* counts, BSrangenode** levels, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSrng_tree");
    clear_levels(levels);
    if (nu < 2 || nv < 2) {
        *rc = BSNOMEMORY;
        return;
    }
    int32_t cu = nu - 1, cv = nv - 1;
    // Multiplied in 64 bits, so that a large grid is refused instead of overflowing.
    const int64_t cells = static_cast<int64_t>(cu) * cv;
    BSrangenode* leaves = cells <= INT32_MAX ? alloc_level(cells) : nullptr;
    if (!leaves) {
        *rc = BSNOMEMORY;
        return;
    }
    levels[0] = leaves;
    counts[0] = static_cast<int32_t>(cells);
    for (int32_t j = 0; j < cv; ++j)
        for (int32_t k = 0; k < cu; ++k) {
            // The four corners of cell (k, j). Grid rows are nu points wide, while the rows of
            // cells and centres below are cu = nu-1 wide.
            const double* p[4] = {grid + 3 * (static_cast<int64_t>(j) * nu + k),
                                  grid + 3 * (static_cast<int64_t>(j) * nu + k + 1),
                                  grid + 3 * (static_cast<int64_t>(j + 1) * nu + k),
                                  grid + 3 * (static_cast<int64_t>(j + 1) * nu + k + 1)};
            double avg[3];
            for (int c = 0; c < 3; ++c)
                avg[c] = 0.25 * (p[0][c] + p[1][c] + p[2][c] + p[3][c]);
            const int64_t idx = static_cast<int64_t>(j) * cu + k;
            // The margin follows the distance from the corner average to the given centre, so a
            // flat cell whose centre is that average gets none.
            const double widen = 1.2 * dist3(avg, centres + 3 * idx);
            BSrangenode& leaf = leaves[idx];
            double box[6];
            set_box(4, p, widen, box_min, box_max, box, &leaf.active);
            copy_box(leaf, box);
            leaf.num_children = 0;
            // A query thus puts the column in its first list and the row in its second.
            leaf.child[0] = k;
            leaf.child[1] = j;
        }
    int lv = 1;
    // Both directions are halved together, and one that has reached 1 stays there: 5 by 3 cells
    // become 3 by 2, 2 by 1, then 1 by 1.
    while (cu > 1 || cv > 1) {
        if (lv == kMaxLevels) {
            *rc = 44;
            return;
        }
        const int32_t hu = (cu + 1) / 2, hv = (cv + 1) / 2;
        BSrangenode* up = alloc_level(static_cast<int64_t>(hu) * hv);
        if (!up) {
            *rc = BSNOMEMORY;
            return;
        }
        levels[lv] = up;
        counts[lv] = hu * hv;
        const BSrangenode* low = levels[lv - 1];
        for (int32_t m = 0; m < hv; ++m)
            for (int32_t h = 0; h < hu; ++h) {
                BSrangenode& node = up[m * hu + h];
                node.num_children = 0;
                const int32_t cand[4][2] = {{2 * h, 2 * m}, {2 * h + 1, 2 * m}, {2 * h, 2 * m + 1}, {2 * h + 1, 2 * m + 1}};
                // This child exists for every h and m; the other three may fall outside an
                // odd-sized level and are checked below.
                const BSrangenode& first = low[2 * m * cu + 2 * h];
                std::copy(first.min, first.min + 3, node.min);
                std::copy(first.max, first.max + 3, node.max);
                for (const auto& c : cand) {
                    if (c[0] >= cu || c[1] >= cv) continue;
                    // cu is still the width of the lower level here, so it may change only after
                    // the whole upper level is filled.
                    const int32_t ci = c[1] * cu + c[0];
                    if (!low[ci].active) continue;
                    link_child(node, low[ci], ci);
                }
                node.active = node.num_children > 0 ? 1 : 0;
            }
        cu = hu;
        cv = hv;
        ++lv;
    }
    *num_levels = lv;
}

// Appends after the existing *count entries instead of starting over, so the caller sets the
// count, and the list may move as it grows.
void BScvcmp_rng(const double* box, int32_t level, BSrangenode** levels, int32_t node_index, int32_t* count,
                 int32_t** list, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvcmp_rng");
    query_tree(box, level, levels, node_index, count, list, nullptr, rc);
}

// Entry i of both lists describes the same leaf, for a grid its column and row.
void BScmp_rng(const double* box, int32_t level, BSrangenode** levels, int32_t node_index, int32_t* count,
               int32_t** list1, int32_t** list2, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScmp_rng");
    query_tree(box, level, levels, node_index, count, list1, list2, rc);
}

} // extern "C"
