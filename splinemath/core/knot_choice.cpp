// The choice of the interior knots to keep when a fitted curve is thinned.
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_sort.h"

#include "core/detail.h"

#include <cstdint>

using namespace splinemath::detail;

namespace {

// Orders the m interior knots by their keys, cuts that sequence into runs of group_sizes, and
// takes whole groups until one exceeds what is left of keep; that one is sampled. At most keep
// values reach out, in key order rather than by knot value.
int32_t choose_knots(const double* knots, int16_t order, int32_t num_poles, const int32_t* keys,
                     const int32_t* group_sizes, int32_t num_groups, int32_t keep, double* out) {
    if (!knots || !out) return BSNULL;
    const int32_t m = num_poles - order;
    if (m < 1 || keep < 1) return 0;
    // Nothing is dropped here, so keys and group_sizes may be null and the knots keep their own
    // order.
    if (keep == m) {
        for (int32_t i = 0; i < m; ++i)
            out[i] = knots[order + i];
        return 0;
    }
    if (!keys || (num_groups > 0 && !group_sizes)) return BSNULL;
    WorkArray<int32_t, 200> tags(static_cast<std::size_t>(m));
    WorkArray<double, 200> ordered(static_cast<std::size_t>(m));
    if (!tags.ok() || !ordered.ok()) return BSNOSTKMEMORY;
    int32_t rc = 0;
    BStagsorti(&m, keys, tags.data(), &rc);
    if (rc != 0) return rc;
    for (int32_t i = 0; i < m; ++i)
        ordered[i] = knots[order + tags[i]];

    int32_t quota = keep, start = 0, written = 0;
    for (int32_t gi = 0; gi < num_groups && quota > 0 && start < m; ++gi) {
        const int32_t g = group_sizes[gi];
        if (g <= 0) continue;
        // Clips a group that would run past the m knots, when the sizes add up to more.
        const int32_t avail = g < m - start ? g : m - start;
        if (g <= quota) {
            for (int32_t i = 0; i < avail; ++i)
                out[written++] = ordered[start + i];
            quota -= avail;
        } else {
            // The last group needed: quota knots spread evenly over it.
            for (int32_t i = 1; i <= quota; ++i) {
                // Takes the middle of each of quota equal steps. With g = 10 and quota = 3 the
                // positions are 1, 5 and 8. The step (g + 1) / quota exceeds 1, so no position
                // repeats.
                int32_t pos = static_cast<int32_t>((i - 0.5) * (g + 1) / quota + 0.5) - 1;
                pos = pos < 0 ? 0 : (pos > g - 1 ? g - 1 : pos);
                if (pos < avail) out[written++] = ordered[start + pos];
            }
            break;
        }
        start += g;
    }
    return 0;
}

} // namespace

void BSknot_rem2(const double* knots, int16_t order, int32_t num_poles, const int32_t* keys,
                 const int32_t* group_sizes, int32_t num_groups, int32_t keep, double* out, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSknot_rem2");
    *rc = choose_knots(knots, order, num_poles, keys, group_sizes, num_groups, keep, out);
}
