// Helpers shared by the splitting, span, restart and extension routines.
#include "core/split_support.h"

#include "core/block_room.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_memory.h"

namespace splinemath::detail {

// Null pointers give 3 and are tested first because the later tests read through cv. Inconsistent
// counts, or a rational curve without weights, give -2. Order 4 with 7 poles, for example, needs
// exactly 11 knots.
int32_t check_split_input(const BScurve* cv) {
    if (!cv || !cv->poles || !cv->knots) return 3;
    if (cv->order < 2 || cv->num_poles < cv->order || cv->num_knots != cv->order + cv->num_poles) return -2;
    if (cv->rational && !cv->weights) return -2;
    return 0;
}

int32_t curve_knot_tol(BScurve* cv, double* tol) {
    if (!cv->rational) cv->weights = nullptr;
    int32_t rc = 0;
    BScvkttol2(cv->order, cv->knots, cv->num_poles, cv->poles, cv->weights, tol, &rc);
    return rc;
}

// The check must come first, since curve_knot_tol dereferences cv and passes its arrays on
// untested.
int32_t checked_knot_tol(BScurve* cv, double* tol) {
    const int32_t rc = check_split_input(cv);
    return rc != 0 ? rc : curve_knot_tol(cv, tol);
}

int32_t check_result(const BScurve* out, bool rational) {
    return !out || !out->poles || !out->knots || (rational && !out->weights) ? 3 : 0;
}

int32_t set_planar(BScurve* cv, bool clear_reject) {
    // Cleared before the test, so a failure leaves the flag at 0 rather than at an old value.
    cv->planar = 0;
    if (cv->num_poles <= 2) return 0;
    int32_t rc = 0;
    int16_t planar = 0;
    double normal[3];
    BStst_plan(cv->num_poles, cv->poles, cv->rational ? cv->weights : nullptr, &planar, normal, &rc);
    if (rc == -1 && clear_reject) return 0;
    if (rc == 0) cv->planar = planar ? 1 : 0;
    return rc;
}

int32_t grow_result(BScurve* out, bool rational, int32_t poles, int32_t knots, int32_t given_poles,
                    int32_t given_knots) {
    if (poles <= given_poles && knots <= given_knots) return 0;
    struct Need {
        double** array;
        int64_t bytes;
    };
    // Each entry points at the record's own field, so a grown block is stored straight back into
    // out. Ten poles need 240 bytes, plus 80 for weights when rational; zero bytes makes both
    // loops skip the weights.
    Need needs[3] = {{&out->poles, int64_t{24} * poles},
                     {&out->knots, int64_t{8} * knots},
                     {&out->weights, rational ? int64_t{8} * poles : 0}};
    int32_t room[3] = {0, 0, 0};
    // Every array is checked before one is grown, so an unsuitable block or an oversized request
    // is reported with the record unchanged.
    for (int i = 0; i < 3; ++i) {
        if (needs[i].bytes == 0) continue;
        if (needs[i].bytes > 0x7FFFFFFF) return -13;
        room[i] = owned_block_room(*needs[i].array);
        if (room[i] < 0) return -2;
    }
    // If a later array cannot grow, the earlier ones keep their new blocks, whose pointers are
    // already in the record.
    for (int i = 0; i < 3; ++i) {
        if (needs[i].bytes == 0 || room[i] >= needs[i].bytes) continue;
        void* grown = BSdbgralloc(*needs[i].array, static_cast<int32_t>(needs[i].bytes));
        if (!grown) return -13;
        *needs[i].array = static_cast<double*>(grown);
    }
    return 0;
}

// Poles of a rational curve are stored multiplied by their weight, so the weight is divided out
// here.
void cartesian_pole(const BScurve* cv, int32_t i, double* out) {
    const double* p = cv->poles + 3 * i;
    const double w = cv->rational && cv->weights ? cv->weights[i] : 1.0;
    for (int c = 0; c < 3; ++c)
        out[c] = p[c] / w;
}

} // namespace splinemath::detail
