// Exchange of the u and v directions of a surface, and the deletion of
// surface knots together with pole columns and rows.
#include "core/detail.h"
#include "splinemath/bs_frames_compat.h"
#include "splinemath/bs_records.h"

#include <cstring>

using namespace splinemath::detail;

namespace {

// Every index in [lo, hi] and strictly ascending, so that each deletion
// addresses a column or row that still exists.
bool indices_valid(int32_t count, const int32_t* indices, int32_t lo, int32_t hi) {
    for (int32_t i = 0; i < count; ++i) {
        if (indices[i] < lo || indices[i] > hi) return false;
        if (i > 0 && indices[i] <= indices[i - 1]) return false;
    }
    return true;
}

// Compacts the array in place with one walk over both lists, which works only for ascending
// indices. From six knots, indices 2 and 3 leave the old knots 0, 1, 4 and 5.
void remove_knots(int32_t count, const int32_t* indices, double* knots, int32_t* num_knots) {
    int32_t kept = 0, next = 0;
    for (int32_t i = 0; i < *num_knots; ++i) {
        if (next < count && indices[next] == i) {
            ++next;
            continue;
        }
        knots[kept++] = knots[i];
    }
    *num_knots = kept;
}

// Removes column c from every row of rows x width values of dim doubles.
void remove_column(double* data, int32_t dim, int32_t rows, int32_t width, int32_t c) {
    const int32_t bytes = static_cast<int32_t>(sizeof(double)) * dim;
    // Rows are packed towards the front in ascending order, so each write lands at or before data
    // still to be read. With dim 1, width 4 and c = 1, row 1 moves one value from offset 4 to 3,
    // then two from 6 to 4. BSblkmv takes the source before the destination, unlike memcpy.
    for (int32_t r = 0; r < rows; ++r) {
        double* row_out = data + static_cast<std::size_t>(dim) * r * (width - 1);
        const double* row_in = data + static_cast<std::size_t>(dim) * r * width;
        if (c > 0) BSblkmv(c * bytes, row_in, row_out);
        if (width - 1 - c > 0) BSblkmv((width - 1 - c) * bytes, row_in + dim * (c + 1), row_out + dim * c);
    }
}

// The rows after r slide down by one row; removing the last row moves nothing, and the caller
// lowers the count.
void remove_row(double* data, int32_t dim, int32_t width, int32_t rows, int32_t r) {
    const std::size_t row = static_cast<std::size_t>(dim) * width;
    const int32_t after = rows - 1 - r;
    if (after > 0)
        BSblkmv(static_cast<int32_t>(row * after * sizeof(double)), data + row * (r + 1), data + row * r);
}

} // namespace

extern "C" {

// Writes the transposed surface into out, whose arrays must already have room for it. It must be a
// different record with its own arrays, because fields of surface are still read after their
// counterparts in out are written.
BSboolean BSexch_u_v(int32_t* rc, const BSsurface* surface, BSsurface* out) {
    *rc = 0;
    const int32_t nu = surface->u_num_poles, nv = surface->v_num_poles;
    out->rational = surface->rational;
    // This overwrites the pointer without freeing it, so a caller that had a block there needs its
    // own copy of the pointer.
    if (!surface->rational) out->weights = nullptr;
    out->u_order = surface->v_order;
    out->v_order = surface->u_order;
    out->u_periodic = surface->v_periodic;
    out->v_periodic = surface->u_periodic;
    out->u_non_uniform = surface->v_non_uniform;
    out->v_non_uniform = surface->u_non_uniform;
    out->u_num_poles = nv;
    out->v_num_poles = nu;
    out->u_num_knots = surface->v_num_knots;
    out->v_num_knots = surface->u_num_knots;
    std::memcpy(out->u_knots, surface->v_knots,
                static_cast<std::size_t>(surface->v_num_knots) * sizeof(double));
    std::memcpy(out->v_knots, surface->u_knots,
                static_cast<std::size_t>(surface->u_num_knots) * sizeof(double));
    out->u_phy_closed = surface->v_phy_closed;
    out->v_phy_closed = surface->u_phy_closed;
    out->planar = surface->planar;
    // Poles are stored with u running fastest. With nu = 4 and nv = 3, the pole at i = 2, j = 1
    // moves from index 6 to index 7.
    for (int32_t j = 0; j < nv; ++j) {
        for (int32_t i = 0; i < nu; ++i) {
            const std::size_t from = static_cast<std::size_t>(j) * nu + i;
            const std::size_t to = static_cast<std::size_t>(i) * nv + j;
            std::memcpy(out->poles + 3 * to, surface->poles + 3 * from, 3 * sizeof(double));
            if (surface->rational) out->weights[to] = surface->weights[from];
        }
    }
    return TRUE;
}

// Deletes the listed knots and, for each, the pole column (u) or row (v) that lies half the order
// below the knot index. All indices are checked before anything changes, so a rejected call leaves
// the surface as it was. The arrays are compacted in place and keep their allocated size.
void BSdelpolsf2(int32_t nu, const int32_t* u_indices, int32_t nv, const int32_t* v_indices,
                 BSsurface* surface, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSdelpolsf2");
    // A direction with just two poles has none to spare, so a deletion there is refused.
    if ((surface->u_num_poles == 2 && nu > 0) || (surface->v_num_poles == 2 && nv > 0)) {
        *rc = BSFAIL;
        return;
    }
    // The offset ties knot indices to poles: with order 4 and 7 poles, knots 2 to 8 are accepted
    // and stand for poles 0 to 6.
    const int32_t uh = surface->u_order / 2, vh = surface->v_order / 2;
    if (nu < 0 || nv < 0 || !indices_valid(nu, u_indices, uh, surface->u_num_poles + uh - 1) ||
        !indices_valid(nv, v_indices, vh, surface->v_num_poles + vh - 1)) {
        *rc = BSINARG;
        return;
    }
    remove_knots(nu, u_indices, surface->u_knots, &surface->u_num_knots);
    remove_knots(nv, v_indices, surface->v_knots, &surface->v_num_knots);
    for (int32_t i = 0; i < nu; ++i) {
        // Indices refer to the original numbering, and i columns are already gone by now. With
        // order 4, knots 3 and 5 give columns 1 and then 2, the latter being original column 3.
        const int32_t c = u_indices[i] - uh - i;
        remove_column(surface->poles, 3, surface->v_num_poles, surface->u_num_poles, c);
        if (surface->rational)
            remove_column(surface->weights, 1, surface->v_num_poles, surface->u_num_poles, c);
        // Lowered only after both poles and weights have been packed, since both calls need the
        // old row width.
        --surface->u_num_poles;
    }
    // Rows come after columns because the row length is now the reduced u_num_poles, which matches
    // the packed layout.
    for (int32_t i = 0; i < nv; ++i) {
        const int32_t r = v_indices[i] - vh - i;
        remove_row(surface->poles, 3, surface->u_num_poles, surface->v_num_poles, r);
        if (surface->rational) remove_row(surface->weights, 1, surface->u_num_poles, surface->v_num_poles, r);
        --surface->v_num_poles;
    }
}

} // extern "C"
