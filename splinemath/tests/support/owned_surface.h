// Test support: surfaces from the library's allocator built from given
// Cartesian poles and weights, empty result records, points of SISL
// surfaces, and random clamped surface data.
#pragma once

#include "support/owned_curves.h"

#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace splinemath_test {

// Builds surfaces for tests in two stages: plain vectors describe the surface, then a record from
// the library's allocator receives them. The random generator draws clamped knots for each
// direction and then Cartesian poles and optional weights. The filled record derives from the
// empty one, which allocates first and frees at destruction. Leaving the weights empty is what
// marks a surface as non-rational throughout.
struct SurfaceData {
    int u_order, v_order, nu, nv;
    std::vector<double> u_knots, v_knots, cartesian, weights; // pole (i, j) at i + j * nu
};

// An empty BSallocsf record with room for the given counts.
class SurfaceRoom {
  public:
    SurfaceRoom(int u_order, int v_order, int nu, int nv, bool rational) {
        int32_t rc = 0;
        BSallocsf(static_cast<int16_t>(u_order), static_cast<int16_t>(v_order), nu, nv,
                  rational ? TRUE : FALSE, 0, &sf_, &rc);
    }
    // Takes only orders, pole counts and rationality from the other surface; its poles and knots
    // are not copied.
    explicit SurfaceRoom(const BSsurface* like)
        : SurfaceRoom(like->u_order, like->v_order, like->u_num_poles, like->v_num_poles,
                      like->rational != 0) {}
    // The destructor frees the record, so a copy holding the same pointer would free it twice.
    SurfaceRoom(const SurfaceRoom&) = delete;
    SurfaceRoom& operator=(const SurfaceRoom&) = delete;
    ~SurfaceRoom() {
        int32_t rc = 0;
        if (sf_) BSfreesf(&rc, sf_);
    }
    BSsurface* get() { return sf_; }
    BSsurface* operator->() { return sf_; }

  protected:
    BSsurface* sf_ = nullptr;
};

// A BSallocsf surface holding d (weighted poles when weights are given).
class DataSurface : public SurfaceRoom {
  public:
    // The vectors must match the counts: nu + u_order and nv + v_order knots, 3 * nu * nv
    // coordinates, and nu * nv weights or none. The copies below do not check this.
    explicit DataSurface(const SurfaceData& d)
        : SurfaceRoom(d.u_order, d.v_order, d.nu, d.nv, !d.weights.empty()) {
        const bool rational = !d.weights.empty();
        sf_->u_order = static_cast<int16_t>(d.u_order);
        sf_->v_order = static_cast<int16_t>(d.v_order);
        sf_->u_periodic = sf_->v_periodic = FALSE;
        sf_->u_non_uniform = sf_->v_non_uniform = TRUE;
        sf_->u_num_poles = d.nu;
        sf_->v_num_poles = d.nv;
        sf_->u_num_knots = d.nu + d.u_order;
        sf_->v_num_knots = d.nv + d.v_order;
        sf_->planar = FALSE;
        sf_->u_phy_closed = sf_->v_phy_closed = FALSE;
        std::copy(d.u_knots.begin(), d.u_knots.end(), sf_->u_knots);
        std::copy(d.v_knots.begin(), d.v_knots.end(), sf_->v_knots);
        for (int i = 0; i < d.nu * d.nv; ++i) {
            // The record holds poles multiplied by their weight: (1, 2, 3) with weight 2 is stored
            // as (2, 4, 6).
            const double w = rational ? d.weights[i] : 1.0;
            for (int c = 0; c < 3; ++c)
                sf_->poles[3 * i + c] = d.cartesian[3 * i + c] * w;
            if (rational) sf_->weights[i] = w;
        }
    }
};

// Point of a SISL surface at (u, v).
inline std::vector<double> sisl_point(SISLSurf* s, double u, double v) {
    double par[2] = {u, v};
    // The two zeros passed before par ask for position without derivatives, so three doubles come
    // back.
    int left1 = 0, left2 = 0, stat = 0;
    std::vector<double> p(3);
    s1424(s, 0, 0, par, &left1, &left2, p.data(), &stat);
    return p;
}

inline double distance(const double* a, const double* b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
}

// Clamped knots of order k for n poles, interior values ascending in (a, b)
// with multiplicities 1 to max_mult.
inline std::vector<double> random_knots(std::mt19937& rng, int k, int n, double a, double b,
                                        int max_mult = 1) {
    std::uniform_real_distribution<double> gap(0.3, 1.5);
    std::uniform_int_distribution<int> mult(1, std::max(1, max_mult));
    std::vector<double> interior;
    double x = 0.0;
    while (static_cast<int>(interior.size()) < n - k) {
        x += gap(rng);
        // The last run is cut to fit: with k = 4 and n = 7, draws of 2 and 2 give multiplicities 2
        // and 1. With n = k there are no interior knots.
        const int m = std::min(mult(rng), n - k - static_cast<int>(interior.size()));
        for (int r = 0; r < m; ++r)
            interior.push_back(x);
    }
    // One more gap keeps every interior value strictly below b after scaling.
    const double end = x + gap(rng);
    std::vector<double> knots(k, a);
    // Maps [0, end] onto [a, b]: for end = 2 and range [-1, 3], 0.5 becomes 0.
    for (double t : interior)
        knots.push_back(a + (b - a) * t / end);
    knots.insert(knots.end(), k, b);
    return knots;
}

inline SurfaceData random_surface_data(std::mt19937& rng, int ku, int kv, int nu, int nv, bool rational,
                                       int max_mult = 1) {
    std::uniform_real_distribution<double> coord(-5.0, 5.0), weight(0.4, 2.5);
    // Braced initializers run left to right, so u knots are drawn before v knots and a seed gives
    // repeatable data. The differing ranges, [0, 2] and [-1, 3], make exchanged parameters show
    // up.
    SurfaceData d{ku,
                  kv,
                  nu,
                  nv,
                  random_knots(rng, ku, nu, 0.0, 2.0, max_mult),
                  random_knots(rng, kv, nv, -1.0, 3.0, max_mult),
                  {},
                  {}};
    for (int i = 0; i < 3 * nu * nv; ++i)
        d.cartesian.push_back(coord(rng));
    if (rational)
        for (int i = 0; i < nu * nv; ++i)
            d.weights.push_back(weight(rng));
    return d;
}

} // namespace splinemath_test
