// Helpers shared by the geometric surface routines.
#pragma once

#include "core/detail.h"
#include "core/vec.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_records.h"
#include "splinemath/bs_vector.h"

#include <cstring>

namespace splinemath::detail {

inline void copy3(double* out, const double* in) {
    std::memcpy(out, in, 3 * sizeof(double));
}

// out = a - b.
inline void minus(double* out, const double* a, const double* b) {
    for (int c = 0; c < 3; ++c)
        out[c] = a[c] - b[c];
}

// Unweighted pole k of the surface.
inline void pole(const BSsurface* sf, int32_t k, double* out) {
    point_at(sf->poles, sf->rational ? sf->weights : nullptr, k, out);
}

// out = unit(a - b); -6 (logged as BSnorvec) for coincident points.
inline bool unit_diff(int32_t* rc, const double* a, const double* b, double* out) {
    minus(out, a, b);
    return norvec(rc, out);
}

// Angle of point about origin from the unit x towards the unit y axis.
inline bool angle_about(int32_t* rc, const double* origin, const double* x, const double* y, const double* z,
                 const double* point, double* angle) {
    int16_t quadrant = 0;
    BSangqdofpt(FALSE, origin, x, y, z, point, &quadrant, angle, rc);
    return *rc == 0;
}

// Angle of point about origin, measured from x towards unit(z x x) around z.
inline bool angle_around(int32_t* rc, const double* origin, const double* x, const double* z, const double* point,
                  double* angle) {
    double y[3];
    cross3(z, x, y);
    if (!norvec(rc, y)) return false;
    return angle_about(rc, origin, x, y, z, point, angle);
}

inline bool foot_on_axis(int32_t* rc, const double* point, const double* axis_point, const double* axis_dir,
                  double* foot) {
    double line[6];
    copy3(line, axis_point);
    for (int c = 0; c < 3; ++c)
        line[3 + c] = axis_point[c] + axis_dir[c];
    BSproj0(rc, point, line, foot);
    return *rc == 0;
}

// A scratch curve record whose arrays (BSstallcvfl) hold n poles and k
// knots, released on every path.
class ScratchCurve {
  public:
    ScratchCurve(int32_t n, BSboolean rational, int32_t k, int32_t* rc) {
        ok_ = BSstallcvfl(n, rational, k, &cv_, rc) != 0;
    }
    ScratchCurve(const ScratchCurve&) = delete;
    ScratchCurve& operator=(const ScratchCurve&) = delete;
    ~ScratchCurve() {
        int32_t rc2 = 0;
        BSstfrecvfl(&rc2, &cv_);
    }
    bool ok() const { return ok_; }
    BScurve* get() { return &cv_; }

  private:
    BScurve cv_{};
    bool ok_ = false;
};

} // namespace splinemath::detail
