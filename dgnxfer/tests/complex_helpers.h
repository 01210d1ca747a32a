// B-spline curve and surface records with arrays of their own, written
// through the library and read back.
#ifndef DGNXFER_TESTS_COMPLEX_HELPERS_H
#define DGNXFER_TESTS_COMPLEX_HELPERS_H

#include "write_helpers.h"

#include <array>

namespace dgntest {

using Pts = std::vector<std::array<int32_t, 3>>;

// Poles i of a 2-D file have z = 0.
inline Pts poles(size_t n, int dim, int32_t seed = 1) {
    // Pole 2 of seed 1 in 3-D is {1034, -11, -36}. For i below 8 the unsigned 7 * i - 50 wraps,
    // and the conversion to int32_t brings back the negative value.
    Pts p(n);
    for (size_t i = 0; i < n; ++i)
        p[i] = {int32_t(seed * 1000 + 17 * i), -int32_t(3 * i * i) + seed,
                dim == 3 ? int32_t(7 * i - 50) : 0};
    return p;
}

inline std::vector<int32_t> ramp(size_t n, int32_t from, int32_t step) {
    std::vector<int32_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = from + int32_t(i) * step;
    return v;
}

// Owns the arrays that rec points into, so rec may be used only while the Curve lives and its
// vectors keep their size. The member poles hides the function of that name, which is why the
// constructor calls dgntest::poles.
struct Curve {
    Pts poles;
    std::vector<int32_t> knots, weights;
    std::unique_ptr<DgnxElem> rec = new_record();

    // The record points into this curve's arrays.
    Curve(int dim, size_t n, size_t k, bool rational)
        : poles(dgntest::poles(n, dim)), knots(ramp(k, 0, 1000)) {
        if (rational) weights = ramp(n, 500, 3);
        DgnxElem& r = *rec;
        r.type = DGNX_BSPCURHDR;
        r.level = 12;
        r.graphic_group = 4;
        r.symbology = uint16_t(5 << 8 | 2 << 3 | 1);
        DGNXinit_range(r.range);
        // Takes the address of the first pole, so n must be at least 1; Surface tests for an empty
        // pole array instead.
        DGNXpoints_range(int32_t(n), &poles[0][0], r.range, r.range + 3);
        DgnxBsplineCurveBody& c = r.body.bsp_curve;
        // Bit 0x40 goes with the weights: a rational curve has flags 0x43 and a weight per pole,
        // another has 3 and a null pointer.
        c.flags = uint8_t(3 | (rational ? 0x40 : 0));
        c.num_poles = int16_t(n);
        c.num_knots = int16_t(k);
        c.poles = poles.empty() ? nullptr : reinterpret_cast<int32_t(*)[3]>(poles.data());
        c.knots = knots.empty() ? nullptr : knots.data();
        c.weights = weights.empty() ? nullptr : weights.data();
    }
};

struct Surface {
    Pts poles;
    std::vector<int32_t> knots, weights;
    std::vector<std::vector<std::array<int32_t, 2>>> bounds;
    std::vector<DgnxBoundary> bound_recs;
    std::vector<DgnxBoundary*> bound_ptrs;
    std::unique_ptr<DgnxElem> rec = new_record();

    Surface(int dim, size_t nu, size_t nv, size_t ku, size_t kv, bool rational,
            const std::vector<size_t>& boundary_points)
        : poles(dgntest::poles(nu * nv, dim, 2)), knots(ramp(ku + kv, -4, 9)) {
        if (rational) weights = ramp(nu * nv, 100, 7);
        for (size_t b = 0; b < boundary_points.size(); ++b) {
            bounds.emplace_back(boundary_points[b]);
            // Pair 3 of boundary 1 is {100003, 9}, so a pair that lands in the wrong boundary or
            // place shows up.
            for (size_t i = 0; i < boundary_points[b]; ++i)
                bounds.back()[i] = {int32_t(b * 100000 + i), int32_t(i * i)};
        }
        for (auto& b : bounds)
            bound_recs.push_back(DgnxBoundary{
                int16_t(b.size()), b.empty() ? nullptr : reinterpret_cast<int32_t(*)[2]>(b.data())});
        // A separate loop, because push_back may move bound_recs to new storage; pointers taken
        // while it grew would dangle.
        for (auto& b : bound_recs)
            bound_ptrs.push_back(&b);
        DgnxElem& r = *rec;
        r.type = DGNX_BSPSURHDR;
        r.level = 3;
        r.symbology = uint16_t(9 << 8);
        DGNXinit_range(r.range);
        // nv may be 0, which leaves no first pole to take the address of; the range then stays as
        // DGNXinit_range set it.
        if (!poles.empty()) DGNXpoints_range(int32_t(poles.size()), &poles[0][0], r.range, r.range + 3);
        DgnxBsplineSurfaceBody& s = r.body.bsp_surface;
        s.flags = int16_t(rational ? 0x40 : 0);
        s.u_poles = int16_t(nu);
        s.v_poles = int16_t(nv);
        s.u_knots = int16_t(ku);
        s.v_knots = int16_t(kv);
        s.w23 = 2;
        s.w24 = 3;
        s.num_boundaries = int16_t(bounds.size());
        s.poles = poles.empty() ? nullptr : reinterpret_cast<int32_t(*)[3]>(poles.data());
        s.knots = knots.empty() ? nullptr : knots.data();
        s.weights = weights.empty() ? nullptr : weights.data();
        s.boundaries = bound_ptrs.empty() ? nullptr : bound_ptrs.data();
    }
};

// Creates a design file of dimension dim from a seed of one header and
// makes it the current write file.
inline std::string create_from_header(int dim, const std::string& name) {
    // The write file is left open: the caller puts its elements after those of the seed and ends
    // with DGNXwrtEofClose before reading the returned path.
    const std::string seed = write_design(name + ".seed", seed_elements(header(dim)));
    const std::string out = scratch_path(name);
    init_library();
    EXPECT_EQ(DGNXcreate_dgnx_file(seed.c_str(), out.c_str(), nullptr), 0);
    return out;
}

// A null p gives an empty vector whatever n is, so a missing array fails the comparison with its
// expected values instead of being read through.
inline std::vector<int32_t> flat(const int32_t* p, size_t n) {
    return p ? std::vector<int32_t>(p, p + n) : std::vector<int32_t>{};
}

} // namespace dgntest

#endif
