// Compatible sets of curves: one order, one knot vector, all rational or
// all not.
#include "core/detail.h"
#include "splinemath/bs_degree.h"
#include "splinemath/bs_endweights.h"
#include "splinemath/bs_frames_compat.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_records.h"
#include "splinemath/bs_sort.h"

#include <cmath>
#include <cstring>

using namespace splinemath::detail;

namespace {

constexpr std::size_t kLocalCurves = 100;
constexpr std::size_t kLocalKnots = 100;

// Distinct knot values and multiplicities of every result: local blocks for
// the first curves with short knot vectors, scratch for the others.
class KnotSurvey {
  public:
    explicit KnotSurvey(std::size_t n) : values_(n), mults_(n), count_(n), owned_(n) {
        if (!ok()) return;
        for (std::size_t i = 0; i < n; ++i) {
            values_[i] = nullptr;
            mults_[i] = nullptr;
            count_[i] = 0;
            owned_[i] = 0;
        }
    }
    KnotSurvey(const KnotSurvey&) = delete;
    KnotSurvey& operator=(const KnotSurvey&) = delete;
    ~KnotSurvey() {
        if (!ok()) return;
        for (std::size_t i = 0; i < values_.size(); ++i) {
            if (!owned_[i]) continue;
            if (values_[i]) BSdbgsfree(values_[i]);
            if (mults_[i]) BSdbgsfree(mults_[i]);
        }
    }
    bool ok() const { return values_.ok() && mults_.ok() && count_.ok() && owned_.ok(); }

    // Room for num_knots entries of curve i.
    bool reserve(std::size_t i, int32_t num_knots) {
        if (i < kLocalCurves && static_cast<std::size_t>(num_knots) <= kLocalKnots) {
            values_[i] = local_values_[i];
            mults_[i] = local_mults_[i];
            return true;
        }
        owned_[i] = 1;
        values_[i] = static_cast<double*>(BSdbgsalloc(num_knots * static_cast<int32_t>(sizeof(double))));
        mults_[i] = static_cast<int32_t*>(BSdbgsalloc(num_knots * static_cast<int32_t>(sizeof(int32_t))));
        return values_[i] && mults_[i];
    }
    double* values(std::size_t i) { return values_[i]; }
    int32_t* mults(std::size_t i) { return mults_[i]; }
    int32_t& count(std::size_t i) { return count_[i]; }

  private:
    double local_values_[kLocalCurves][kLocalKnots];
    int32_t local_mults_[kLocalCurves][kLocalKnots];
    WorkArray<double*, kLocalCurves> values_;
    WorkArray<int32_t*, kLocalCurves> mults_;
    WorkArray<int32_t, kLocalCurves> count_;
    WorkArray<int32_t, kLocalCurves> owned_;
};

// Grows the arrays of a library-owned curve to num_poles poles (and
// weights) and order + num_poles knots; all or nothing.
bool regrow(BScurve* cv, int32_t num_poles, int32_t* rc) {
    if (num_poles <= cv->num_poles) return true;
    const int32_t nk = num_poles + cv->order;
    auto* poles = static_cast<double*>(BSdbgalloc(3 * num_poles * static_cast<int32_t>(sizeof(double))));
    auto* knots = static_cast<double*>(BSdbgalloc(nk * static_cast<int32_t>(sizeof(double))));
    double* weights = nullptr;
    if (cv->rational)
        weights = static_cast<double*>(BSdbgalloc(num_poles * static_cast<int32_t>(sizeof(double))));
    if (!poles || !knots || (cv->rational && !weights)) {
        if (poles) BSdbgfree(poles);
        if (knots) BSdbgfree(knots);
        if (weights) BSdbgfree(weights);
        *rc = BSNOMEMORY;
        return false;
    }
    std::memcpy(poles, cv->poles, 3 * static_cast<std::size_t>(cv->num_poles) * sizeof(double));
    std::memcpy(knots, cv->knots, static_cast<std::size_t>(cv->num_knots) * sizeof(double));
    BSdbgfree(cv->poles);
    BSdbgfree(cv->knots);
    cv->poles = poles;
    cv->knots = knots;
    if (cv->rational) {
        std::memcpy(weights, cv->weights, static_cast<std::size_t>(cv->num_poles) * sizeof(double));
        BSdbgfree(cv->weights);
        cv->weights = weights;
    }
    return true;
}

struct Survey {
    int16_t order = 0;
    bool all_closed = true;
    bool any_rational = false;
    bool all_bezier = true;
};

// One result: the input on clamped knots normalised to [0, 1], rational
// with end weights 1 when any input is rational, raised to the common order.
bool prepare(const BScurve* in, const Survey& s, BScurve** result, int32_t* rc) {
    BSalloccv(in->order, in->num_poles, in->rational, 0, result, rc);
    if (*rc != 0) return false;
    BScurve* cv = *result;
    if (!BScv_copy(rc, in, cv)) return false;
    if (!BScnvtomkt(rc, cv)) return false;
    if (!BSnorkts(rc, &cv->order, &cv->num_poles, cv->knots)) return false;
    if (cv->rational) {
        BSchgcvewts(cv, cv, rc);
        if (*rc != 0) return false;
    }
    if (cv->order < s.order) {
        const int16_t degree = static_cast<int16_t>(s.order - 1);
        if (!BSupthe_deg(rc, cv, &degree)) return false;
    }
    if (s.any_rational && !cv->rational) {
        auto* w = static_cast<double*>(BSdbgalloc(cv->num_poles * static_cast<int32_t>(sizeof(double))));
        if (!w) {
            *rc = BSNOMEMORY;
            return false;
        }
        for (int32_t i = 0; i < cv->num_poles; ++i)
            w[i] = 1.0;
        cv->weights = w;
        cv->rational = TRUE;
    }
    cv->phy_closed = s.all_closed ? TRUE : FALSE;
    cv->periodic = FALSE;
    return true;
}

// Knot index of the first knot of distinct value j (j counted from 0).
int32_t first_knot_of(const int32_t* mults, int32_t j) {
    int32_t index = 0;
    for (int32_t i = 0; i < j; ++i)
        index += mults[i];
    return index;
}

// Same structure (same count of distinct values, interior values within s):
// raise interior multiplicities to order - 1 where they differ, then give
// every curve the mean of each interior value.
bool merge_same_structure(int32_t n, BScurve** results, KnotSurvey& kv, int16_t K, bool values_equal,
                          bool mults_equal, int32_t* rc) {
    const int32_t D = kv.count(0);
    if (!values_equal || !mults_equal) {
        for (int32_t c = 0; c < n; ++c) {
            BScurve* cv = results[c];
            const int32_t* m = kv.mults(c);
            // Sized from this curve's own multiplicities, so that a knot
            // already above order - 1 neither truncates nor overruns.
            int32_t needed = cv->num_poles;
            for (int32_t j = 1; j + 1 < D; ++j)
                if (m[j] < K - 1) needed += K - 1 - m[j];
            if (needed == cv->num_poles) continue;
            if (!regrow(cv, needed, rc)) return false;
            for (int32_t j = 1; j + 1 < D; ++j) {
                if (m[j] >= K - 1) continue;
                double u = kv.values(c)[j];
                const int32_t count = K - 1 - m[j];
                if (!BSadd_kt2r(rc, cv, &u, &count, TRUE)) return false;
            }
            for (int32_t j = 1; j + 1 < D; ++j)
                if (kv.mults(c)[j] < K - 1) kv.mults(c)[j] = K - 1;
        }
        // A full-multiplicity interior knot in some curves but not in all
        // cannot be matched by insertion below full multiplicity.
        for (int32_t c = 1; c < n; ++c)
            for (int32_t j = 1; j + 1 < D; ++j)
                if (kv.mults(c)[j] != kv.mults(0)[j]) {
                    *rc = BSINARG;
                    return false;
                }
    }
    for (int32_t j = 1; j + 1 < D; ++j) {
        double sum = 0.0;
        for (int32_t c = 0; c < n; ++c)
            sum += kv.values(c)[j];
        const double mean = sum / n;
        for (int32_t c = 0; c < n; ++c) {
            const int32_t* m = kv.mults(c);
            const int32_t start = first_knot_of(m, j);
            for (int32_t r = 0; r < m[j]; ++r)
                results[c]->knots[start + r] = mean;
        }
    }
    return true;
}

// General merge: walk the knots of all curves together, group offers that
// lie within t of each other, give the group its mean and insert it into
// every curve up to the largest multiplicity found.
bool merge_general(int32_t n, BScurve** results, int16_t K, double t, int32_t* rc) {
    WorkArray<double, kLocalCurves> keys(static_cast<std::size_t>(n));
    WorkArray<int32_t, kLocalCurves> tags(static_cast<std::size_t>(n));
    if (!keys.ok() || !tags.ok()) {
        *rc = BSNOSTKMEMORY;
        return false;
    }
    for (int32_t i = K;;) {
        bool all_end = true;
        for (int32_t c = 0; c < n; ++c) {
            const BScurve* cv = results[c];
            const bool interior = i < cv->num_poles;
            keys[c] = cv->knots[interior ? i : cv->num_poles];
            if (interior) all_end = false;
        }
        if (all_end) return true;
        if (!BStagsort(rc, &n, keys.data(), tags.data())) return false;
        // The group: the smallest offer and the following ones within t of
        // their predecessor; end knots never join it.
        int32_t size = 1;
        while (size < n && keys[tags[size]] - keys[tags[size - 1]] < t && i < results[tags[size]]->num_poles)
            ++size;
        double sum = 0.0;
        for (int32_t g = 0; g < size; ++g)
            sum += keys[tags[g]];
        const double v = sum / size;
        int32_t mmax = 1;
        for (int32_t g = 0; g < size; ++g) {
            BScurve* cv = results[tags[g]];
            const double base = cv->knots[i];
            int32_t m = 1;
            while (m < K && i + m < cv->num_poles && std::fabs(cv->knots[i + m] - base) < t)
                ++m;
            for (int32_t r = 0; r < m; ++r)
                cv->knots[i + r] = v;
            if (m > mmax) mmax = m;
        }
        for (int32_t c = 0; c < n; ++c) {
            double u = v;
            if (!BSadd_kt(rc, results[c], &u, &mmax)) return false;
        }
        i += mmax;
    }
}

void make_compatible(int32_t n, BScurve* const* curves, BScurve** results, int32_t* rc) {
    Survey s;
    for (int32_t c = 0; c < n; ++c) {
        const BScurve* cv = curves[c];
        if (cv->order > s.order) s.order = cv->order;
        if (!cv->phy_closed) s.all_closed = false;
        if (cv->rational) s.any_rational = true;
        if (cv->num_poles > cv->order) s.all_bezier = false;
    }
    const int16_t K = s.order;
    double t = 0.0;
    for (int32_t c = 0; c < n; ++c) {
        if (!prepare(curves[c], s, &results[c], rc)) return;
        if (s.all_bezier) continue;
        const BScurve* cv = results[c];
        double tol = 0.0;
        BScvkttol2(cv->order, cv->knots, cv->num_poles, cv->poles, cv->rational ? cv->weights : nullptr, &tol,
                   rc);
        if (*rc != 0) return;
        if (c == 0 || tol < t) t = tol;
    }
    TolGuard knot_tol(rc, BSTOLKNOT, t);
    if (*rc != 0 || s.all_bezier) return;

    KnotSurvey kv(static_cast<std::size_t>(n));
    if (!kv.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    double gap = results[0]->knots[results[0]->num_poles] - results[0]->knots[K - 1];
    for (int32_t c = 0; c < n; ++c) {
        BScurve* cv = results[c];
        if (!kv.reserve(static_cast<std::size_t>(c), cv->num_knots)) {
            *rc = BSNOSTKMEMORY;
            return;
        }
        const int32_t last = cv->num_poles - 1;
        if (!BSgetmult(rc, &K, &last, cv->knots, &kv.count(c), kv.values(c), kv.mults(c))) return;
        for (int32_t j = 1; j < kv.count(c); ++j) {
            const double d = kv.values(c)[j] - kv.values(c)[j - 1];
            if (d < gap) gap = d;
        }
    }
    const double s_tol = 0.2 * gap;

    bool same = true, values_equal = true, mults_equal = true;
    for (int32_t c = 1; c < n && same; ++c) {
        const int32_t D = kv.count(c);
        if (D != kv.count(c - 1)) {
            same = false;
            break;
        }
        for (int32_t j = 1; j + 1 < D; ++j) {
            const double diff = std::fabs(kv.values(c)[j] - kv.values(c - 1)[j]);
            if (!(diff <= s_tol)) {
                same = false;
                break;
            }
            if (diff > t) values_equal = false;
            if (kv.mults(c)[j] != kv.mults(c - 1)[j]) mults_equal = false;
        }
    }
    if (same)
        merge_same_structure(n, results, kv, K, values_equal, mults_equal, rc);
    else
        merge_general(n, results, K, t, rc);
}

} // namespace

extern "C" {

void BSmkcvscp(int32_t n, BScurve* const* curves, BScurve** results, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSmkcvscp");
    if (n < 2) {
        *rc = BSINARG;
        return;
    }
    for (int32_t c = 0; c < n; ++c)
        results[c] = nullptr;
    make_compatible(n, curves, results, rc);
    if (*rc == 0) return;
    // A failure part-way leaves no result with the caller.
    for (int32_t c = 0; c < n; ++c) {
        if (!results[c]) continue;
        int32_t rc2 = 0;
        BSfreecv(&rc2, results[c]);
        results[c] = nullptr;
    }
}

} // extern "C"
