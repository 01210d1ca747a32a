// Every array that the library hangs on a complex record, read under its
// count (shared by the fuzz test and the fuzz target).
#ifndef DGNXFER_TESTS_COMPLEX_ARRAYS_H
#define DGNXFER_TESTS_COMPLEX_ARRAYS_H

#include "dgnxfer.h"

#include <cstddef>
#include <cstdint>

namespace dgntest {

// Sums every array of a complex record under its count, so that the
// sanitizer catches one that is short.
inline int64_t touch_complex_arrays(const DgnxElem& r) {
    int64_t sum = 0;
    auto add = [&](const int32_t* p, size_t n) {
        for (size_t i = 0; p && i < n; ++i)
            sum += p[i];
    };
    switch (r.type & 0x7F) {
    case DGNX_BSPCURHDR: {
        const DgnxBsplineCurveBody& c = r.body.bsp_curve;
        const size_t n = c.num_poles > 0 ? size_t(c.num_poles) : 0;
        add(c.poles ? &c.poles[0][0] : nullptr, 3 * n);
        add(c.knots, c.num_knots > 0 ? size_t(c.num_knots) : 0);
        add(c.weights, n);
        break;
    }
    case DGNX_BSPSURHDR: {
        const DgnxBsplineSurfaceBody& s = r.body.bsp_surface;
        const size_t n = s.u_poles > 0 && s.v_poles > 0 ? size_t(s.u_poles) * size_t(s.v_poles) : 0;
        add(s.poles ? &s.poles[0][0] : nullptr, 3 * n);
        add(s.knots, s.u_knots >= 0 && s.v_knots >= 0 ? size_t(s.u_knots) + size_t(s.v_knots) : 0);
        add(s.weights, n);
        for (int i = 0; s.boundaries && i < s.num_boundaries; ++i)
            add(s.boundaries[i]->points ? &s.boundaries[i]->points[0][0] : nullptr,
                2 * size_t(s.boundaries[i]->num_points));
        break;
    }
    case DGNX_SURF:
    case DGNX_SOLID: {
        const DgnxSurfaceBody& s = r.body.surface;
        for (size_t i = 0; s.components && i < uint16_t(s.num_components); ++i)
            sum += s.components[i].type;
        const size_t nb = size_t(s.num_boundaries) * (size_t(s.bounds_minus1) + 1);
        for (size_t i = 0; s.boundaries && i < nb; ++i)
            sum += s.boundaries[i]->properties;
        for (int32_t i = 0; s.rule_lines && i < s.num_rule_lines; ++i)
            sum += s.rule_lines[i].last_boundary + s.rule_lines[i].record->properties;
        break;
    }
    default:
        break;
    }
    return sum;
}

} // namespace dgntest

#endif
