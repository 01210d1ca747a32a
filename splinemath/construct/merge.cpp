// Merging of curves that meet end to end: two curves, or an array in order.
#include "splinemath/bs_merge.h"

#include "construct/extend_support.h"
#include "core/split_support.h"
#include "core/vec.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_degree.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_split.h"

#include <algorithm>

using namespace splinemath::detail;

namespace {

// The points at the two ends of the range: the end poles of clamped knots.
int32_t end_points(const BScurve* cv, double* start, double* end) {
    const int32_t k = cv->order, n = cv->num_poles;
    int32_t rc = 0;
    if (cv->knots[0] == cv->knots[k - 1])
        cartesian_pole(cv, 0, start);
    else
        BScveval(cv, range_start(cv), 0, start, &rc);
    if (rc != 0) return rc;
    if (cv->knots[n] == cv->knots[n + k - 1])
        cartesian_pole(cv, n - 1, end);
    else
        BScveval(cv, range_end(cv), 0, end, &rc);
    return rc;
}

// Full-multiplicity knots at one end (at_end: the last).
bool clamped_end(const BScurve* cv, bool at_end) {
    const int32_t k = cv->order, n = cv->num_poles;
    return at_end ? cv->knots[n] == cv->knots[n + k - 1] : cv->knots[0] == cv->knots[k - 1];
}

int32_t copy_into(BScurve* in, OwnedRecord& copy) {
    int32_t rc = copy.allocate(in->order, in->num_poles, in->rational != 0);
    if (rc == 0) BScv_copy(&rc, in, copy.get());
    return rc;
}

// Raise to the given order, or clamp the end that is joined.
int32_t prepare(BScurve* cv, int16_t order, bool joined_end) {
    int32_t rc = 0;
    if (cv->order < order) {
        const int16_t degree = static_cast<int16_t>(order - 1);
        BSupthe_deg(&rc, cv, &degree);
    } else {
        BScnvtmekt(joined_end ? 1 : 0, cv, &rc);
    }
    return rc;
}

int32_t merge_pair(BScurve* first, BScurve* second, BScurve* result) {
    int32_t rc = check_extend_input(first);
    if (rc == 0) rc = check_extend_input(second);
    if (rc != 0) return rc;
    if (!result) return BSNULL;
    if (first->phy_closed || second->phy_closed) return BSINARG;
    double s1[3], e1[3], s2[3], e2[3];
    if ((rc = end_points(first, s1, e1)) != 0 || (rc = end_points(second, s2, e2)) != 0) return rc;
    const double dtol = BSparameters[BSTOLDIST];
    bool rev1 = false, rev2 = false;
    if (dist3(e1, s2) <= dtol) {
    } else if (dist3(e2, s1) < dtol) {
        rev1 = rev2 = true;
    } else if (dist3(e1, e2) < dtol) {
        rev2 = true;
    } else if (dist3(s1, s2) < dtol) {
        rev1 = true;
    } else {
        return BSFAIL;
    }
    // A curve that is neither turned round, raised nor clamped at its
    // joined end is joined as it stands: its copy would be the same.
    const int16_t k1 = first->order, k2 = second->order;
    const bool copy1 = rev1 || k1 < k2 || !clamped_end(first, !rev1);
    const bool copy2 = rev2 || k2 < k1 || !clamped_end(second, rev2);
    OwnedRecord c1, c2;
    if ((copy1 && (rc = copy_into(first, c1)) != 0) || (copy2 && (rc = copy_into(second, c2)) != 0))
        return rc;
    if (rev1) BSrev_cv(&rc, c1.get());
    if (rev2) BSrev_cv(&rc, c2.get());
    if ((copy2 && (rc = prepare(c2.get(), k1, false)) != 0) ||
        (copy1 && (rc = prepare(c1.get(), k2, true)) != 0))
        return rc;
    BScomb2cvs(copy1 ? c1.get() : first, copy2 ? c2.get() : second, result, &rc);
    if (rc != 0) return rc;
    if ((rc = c1.reset()) != 0) return rc;
    return c2.reset();
}

// Poles of the merged curve of count curves, with room for every raise.
int64_t merged_size(int32_t count, BScurve* curves[], int16_t* order) {
    auto raised = [](int64_t n, int64_t o, int64_t to) { return n + (n - o + 2) * (to - o); };
    const BScurve *a = curves[0], *b = curves[1];
    int64_t m = std::max(a->order, b->order), c;
    if (a->order == b->order)
        c = int64_t{a->num_poles} + b->num_poles - 1;
    else if (a->order < b->order)
        c = raised(a->num_poles, a->order, m) + b->num_poles;
    else
        c = raised(b->num_poles, b->order, m) + a->num_poles;
    for (int32_t i = 2; i < count; ++i) {
        const int64_t n = curves[i]->num_poles, o = curves[i]->order;
        if (o == m) {
            c += n - 1;
        } else if (o < m) {
            c += raised(n, o, m);
        } else {
            c += n + (c - m + 2) * (o - m);
            m = o;
        }
    }
    *order = static_cast<int16_t>(m);
    return c;
}

// One step of the array merge: piece (the first curve or the result so
// far) and next into result. Copies of non-rational pieces and a result of
// two non-rational pieces hide their weight arrays, so the copies stay
// non-rational and no array is dropped.
int32_t merge_step(BScurve* piece, BScurve* next, BScurve* w1, BScurve* w2, BScurve* result) {
    double *h1 = w1->weights, *h2 = w2->weights, *hr = result->weights;
    int32_t rc = 0;
    if (BScv_copy(&rc, piece, w1) && BScv_copy(&rc, next, w2)) {
        if (!piece->rational && !next->rational) result->weights = nullptr;
        w1->phy_closed = 0;
        w2->phy_closed = 0;
        rc = merge_pair(w1, w2, result);
    }
    w1->weights = h1;
    w2->weights = h2;
    result->weights = hr;
    return rc;
}

int32_t merge_array(int32_t count, BScurve* curves[], BScurve** result) {
    if (count < 2) return BSINARG;
    if (!curves) return BSNULL;
    bool rational = false;
    for (int32_t i = 0; i < count; ++i) {
        if (!curves[i]) return BSNULL;
        if (const int32_t rc = check_extend_input(curves[i]); rc != 0) return rc;
        rational = rational || curves[i]->rational;
    }
    int16_t order = 0;
    const int64_t size = merged_size(count, curves, &order);
    if (size > 0x7FFFFFFF / 24 - order) return BSINARG;
    const int32_t poles = static_cast<int32_t>(size);
    int32_t rc = 0;
    BSalloccv(order, poles, rational ? 1 : 0, 0, result, &rc);
    if (rc != 0) return rc;
    BScurve* res = *result;
    res->order = order;
    res->num_poles = 0;
    res->num_knots = 0;
    res->rational = rational ? 1 : 0;
    res->num_boundaries = 0;
    OwnedRecord w1, w2;
    if ((rc = w1.allocate(order, poles, true)) != 0 || (rc = w2.allocate(order, poles, true)) != 0) return rc;
    for (int32_t i = 0; i + 1 < count; ++i)
        if ((rc = merge_step(i == 0 ? curves[0] : res, curves[i + 1], w1.get(), w2.get(), res)) != 0)
            return rc;
    if (!BSnorkts(&rc, &res->order, &res->num_poles, res->knots)) return rc;
    if ((rc = w1.reset()) != 0) return rc;
    return w2.reset();
}

} // namespace

extern "C" {

void BSmergecvnn(BScurve* first, BScurve* second, BScurve* result, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSmergecvnn");
    *rc = merge_pair(first, second, result);
}

BSboolean BSmerge_cv(int32_t* rc, BScurve* first, BScurve* second, BScurve* result) {
    *rc = 0;
    RcLog log(rc, "BSmerge_cv");
    if ((first && first->phy_closed) || (second && second->phy_closed)) {
        *rc = BSINARG;
        return FALSE;
    }
    BSmergecvnn(first, second, result, rc);
    if (*rc != 0) return FALSE;
    return BSnorkts(rc, &result->order, &result->num_poles, result->knots);
}

void BSmergarrcv(int32_t count, BScurve* curves[], BScurve** result, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSmergarrcv");
    if (!result) {
        *rc = BSNULL;
        return;
    }
    *result = nullptr;
    *rc = merge_array(count, curves, result);
    // A failed step may leave the record flagged non-rational over its
    // weight array; BSfreecv must still release that array.
    if (*rc != 0 && *result && (*result)->weights) (*result)->rational = 1;
}

} // extern "C"
