// Test support: curve/surface intersection through BScvsfintrg as plain hit
// lists, the same work in SISL (s1858, s1856) and OpenCASCADE
// (GeomAPI_IntCS), and the surfaces and curves of the oracle corpora.
#pragma once

#include "support/owned_curves.h"
#include "support/owned_surface.h"
#include "support/primitives.h"

#include <sisl.h>
#include <splinemath.h>

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <GeomAPI_IntCS.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace splinemath_test {

// One hit: t is the curve parameter, u and v the surface parameters, p the Cartesian point.
struct CsHit {
    double t, u, v, p[3];
};

struct CsResult {
    // The starting values are what a test sees when the call leaves an output unwritten. An rc
    // still at -99 also keeps cvsf from reading any hits.
    int32_t rc = -99, n_over = -1;
    int16_t alloc = -1, over_alloc = -1;
    std::vector<CsHit> hits;
};

// BScvsfintrg with a buffer of `size` hits; allocated arrays are read and
// freed.
inline CsResult cvsf(BScurve* cv, BSsurface* sf, const double* tr, const double* ur, const double* vr,
                     int16_t merge = 1, int32_t size = 200) {
    // Each buffer holds one hit more than the size passed on, so data() points at real storage
    // even when size is 0.
    std::vector<double> pb(3 * size + 3), tb(size + 1), uvb(2 * size + 2);
    CsResult r;
    int32_t n = -1;
    double *p = nullptr, *t = nullptr, *uv = nullptr, *op = nullptr, *ot = nullptr, *ouv = nullptr;
    BScvsfintrg(cv, sf, tr, ur, vr, size, pb.data(), tb.data(), uvb.data(), 0, nullptr, nullptr, nullptr,
                merge, &n, &r.n_over, &r.alloc, &r.over_alloc, &p, &t, &uv, &op, &ot, &ouv, &r.rc);
    // The hits lie either in arrays the call allocated or in the buffers above, and alloc tells
    // which. All three arrays switch together.
    const double* P = r.alloc ? p : pb.data();
    const double* T = r.alloc ? t : tb.data();
    const double* UV = r.alloc ? uv : uvb.data();
    // The list stays empty unless rc is 0. Points come three values to a hit, surface parameters
    // two and curve parameters one, so hit 2 has its point at P[6] and its u at UV[4].
    for (int32_t k = 0; r.rc == 0 && k < n; ++k)
        r.hits.push_back({T[k], UV[2 * k], UV[2 * k + 1], {P[3 * k], P[3 * k + 1], P[3 * k + 2]}});
    // The hits were copied by value above, so the arrays can go now; freeing them any earlier
    // would leave P, T and UV dangling.
    if (r.alloc == 1) {
        for (double* q : {p, t, uv})
            if (q) BSdbgfree(q);
    }
    return r;
}

// Start of the active range, which is not the first knot when the end is unclamped. With order 4
// and knots 0 0 0 0 1 1 1 1 it reads knots[3] = 0, and t1_of reads knots[4] = 1.
inline double t0_of(const BScurve* c) {
    return c->knots[c->order - 1];
}
inline double t1_of(const BScurve* c) {
    return c->knots[c->num_poles];
}
inline std::vector<double> urange_of(const BSsurface* s) {
    return {s->u_knots[s->u_order - 1], s->u_knots[s->u_num_poles]};
}
inline std::vector<double> vrange_of(const BSsurface* s) {
    return {s->v_knots[s->v_order - 1], s->v_knots[s->v_num_poles]};
}

// Runs cvsf over the whole active range of the curve and of both surface directions.
inline CsResult cvsf_full(BScurve* cv, BSsurface* sf, int16_t merge = 1, int32_t size = 200) {
    const double tr[2] = {t0_of(cv), t1_of(cv)};
    const auto ur = urange_of(sf), vr = vrange_of(sf);
    return cvsf(cv, sf, tr, ur.data(), vr.data(), merge, size);
}

// (t, u, v) of SISL's isolated hits; stat < 0 or intersection curves give
// ok false.
struct OracleHits {
    bool ok = false;
    std::vector<std::array<double, 3>> tuv;
};

inline OracleHits sisl_cvsf(const BScurve* cv, const BSsurface* sf) {
    SISLCurve* sc = to_sisl(cv);
    SISLSurf* ss = to_sisl(sf);
    int np = 0, nc = 0, stat = 0;
    double *ps = nullptr, *pc = nullptr;
    SISLIntcurve** crv = nullptr;
    // SISL takes the surface first, so ps holds (u, v) pairs and pc the curve parameters; the loop
    // below reorders them to (t, u, v).
    s1858(ss, sc, 1e-15, 1e-9, &np, &ps, &pc, &nc, &crv, &stat);
    OracleHits o;
    // Isolated points are still listed when ok is false because of intersection curves, so callers
    // must test ok before comparing lists.
    o.ok = stat >= 0 && nc == 0;
    for (int i = 0; i < np; ++i)
        o.tuv.push_back(std::array<double, 3>{pc[i], ps[2 * i], ps[2 * i + 1]});
    if (crv) freeIntcrvlist(crv, nc);
    std::free(ps);
    std::free(pc);
    freeCurve(sc);
    freeSurf(ss);
    // Sorting goes by t first, the same order as occt_cvsf gives, so two lists can be compared
    // entry by entry.
    std::sort(o.tuv.begin(), o.tuv.end());
    return o;
}

// Turns a flat knot vector into distinct values with multiplicities: 0 0 0 0 1 1 1 1 becomes 0, 1
// with 4, 4. Only exactly equal neighbours are merged, so the knots must be in order. The array
// lengths are known only after counting, hence the allocation here; the caller deletes both
// arrays.
inline void occt_knots(const double* knots, int n, TColStd_Array1OfReal*& k, TColStd_Array1OfInteger*& m) {
    std::vector<double> v;
    std::vector<int> mult;
    for (int i = 0; i < n; ++i) {
        if (!v.empty() && knots[i] == v.back())
            ++mult.back();
        else
            v.push_back(knots[i]), mult.push_back(1);
    }
    k = new TColStd_Array1OfReal(1, static_cast<int>(v.size()));
    m = new TColStd_Array1OfInteger(1, static_cast<int>(v.size()));
    for (size_t i = 0; i < v.size(); ++i)
        k->SetValue(static_cast<int>(i) + 1, v[i]), m->SetValue(static_cast<int>(i) + 1, mult[i]);
}

inline Handle(Geom_BSplineCurve) to_occt(const BScurve* cv) {
    TColgp_Array1OfPnt poles(1, cv->num_poles);
    TColStd_Array1OfReal w(1, cv->num_poles);
    for (int i = 0; i < cv->num_poles; ++i) {
        // The record's poles are multiplied by their weights while OpenCASCADE wants Cartesian
        // ones, hence the division. A non-rational curve gets weights of 1.
        const double wi = cv->rational ? cv->weights[i] : 1.0;
        poles.SetValue(i + 1,
                       gp_Pnt(cv->poles[3 * i] / wi, cv->poles[3 * i + 1] / wi, cv->poles[3 * i + 2] / wi));
        w.SetValue(i + 1, wi);
    }
    TColStd_Array1OfReal* k;
    TColStd_Array1OfInteger* m;
    occt_knots(cv->knots, cv->num_knots, k, m);
    Handle(Geom_BSplineCurve) c = new Geom_BSplineCurve(poles, w, *k, *m, cv->order - 1);
    // The curve keeps its own copy of the knots and multiplicities, so the arrays can be deleted.
    delete k;
    delete m;
    return c;
}

inline Handle(Geom_BSplineSurface) to_occt(const BSsurface* sf) {
    const int nu = sf->u_num_poles, nv = sf->v_num_poles;
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    TColStd_Array2OfReal w(1, nu, 1, nv);
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            // The u index runs fastest in the record: with nu = 5, pole i = 2, j = 1 is number 7
            // and its coordinates start at poles[21]. OpenCASCADE's arrays count from 1, with u as
            // the row.
            const int k = i + j * nu;
            const double wi = sf->rational ? sf->weights[k] : 1.0;
            poles.SetValue(
                i + 1, j + 1,
                gp_Pnt(sf->poles[3 * k] / wi, sf->poles[3 * k + 1] / wi, sf->poles[3 * k + 2] / wi));
            w.SetValue(i + 1, j + 1, wi);
        }
    TColStd_Array1OfReal *ku, *kv;
    TColStd_Array1OfInteger *mu, *mv;
    occt_knots(sf->u_knots, sf->u_num_knots, ku, mu);
    occt_knots(sf->v_knots, sf->v_num_knots, kv, mv);
    Handle(Geom_BSplineSurface) s =
        new Geom_BSplineSurface(poles, w, *ku, *kv, *mu, *mv, sf->u_order - 1, sf->v_order - 1);
    delete ku;
    delete kv;
    delete mu;
    delete mv;
    return s;
}

inline OracleHits occt_cvsf(const BScurve* cv, const BSsurface* sf) {
    GeomAPI_IntCS cs(to_occt(cv), to_occt(sf));
    OracleHits o;
    o.ok = cs.IsDone() && cs.NbSegments() == 0;
    if (!cs.IsDone()) return o;
    for (int i = 1; i <= cs.NbPoints(); ++i) {
        double u = 0, v = 0, w = 0;
        // OpenCASCADE returns the surface parameters first and the curve parameter last; the hit
        // is stored with the curve parameter in front, as in sisl_cvsf.
        cs.Parameters(i, u, v, w);
        o.tuv.push_back(std::array<double, 3>{w, u, v});
    }
    // The sort must come before the removal of doubles, since std::unique compares neighbours
    // only. Comparing t alone is enough: one curve parameter is one point, even if its (u, v)
    // differ across a seam.
    std::sort(o.tuv.begin(), o.tuv.end());
    // Its hits near a patch seam can come twice.
    o.tuv.erase(std::unique(o.tuv.begin(), o.tuv.end(),
                            [](const auto& a, const auto& b) { return std::fabs(a[0] - b[0]) < 1e-7; }),
                o.tuv.end());
    return o;
}

// A bicubic height field over [0, n-1]^2 with heights in [-amp, amp];
// weights in [0.5, 2] when rational.
inline SurfaceData height_field(std::mt19937& rng, int n, bool rational, double amp = 1.0) {
    std::uniform_real_distribution<double> h(-amp, amp), w(0.5, 2.0);
    SurfaceData d{4, 4, n, n, {}, {}, {}, {}};
    // Clamped uniform cubic knots, for n = 6: 0 0 0 0 1 2 3 3 3 3. The parameters therefore run
    // over [0, n-3] while the poles span [0, n-1], so u is not x. n must be at least 4.
    for (int k = 0; k < n + 4; ++k) {
        d.u_knots.push_back(std::clamp(k - 3, 0, n - 3));
        d.v_knots.push_back(std::clamp(k - 3, 0, n - 3));
    }
    // The inner loop runs over u, the pole order to_occt reads.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            d.cartesian.insert(d.cartesian.end(), {double(i), double(j), h(rng)});
    // Weights are drawn after all heights, so from the same generator state the rational and
    // non-rational fields share their poles.
    if (rational)
        for (int i = 0; i < n * n; ++i)
            d.weights.push_back(w(rng));
    return d;
}

// A closed surface of revolution about z whose profile starts and ends on
// the axis, so its first and last pole rows collapse: a random cubic
// profile between the poles (0, 0, -2) and (0, 0, 2).
inline SurfaceData revolved_with_poles(std::mt19937& rng) {
    std::uniform_real_distribution<double> rad(0.8, 2.0);
    Profile p{4, {0, 0, 0, 0, 0.4, 0.7, 1, 1, 1, 1}, {}, {1, 1, 1, 1, 1, 1}};
    // The first two heights are equal, as are the last two, so the profile leaves and meets the
    // axis at a right angle and the surface has no cone tip there. Radius 0 at both ends puts
    // those poles on the axis.
    const double z[6] = {-2.0, -2.0, -0.8, 0.6, 2.0, 2.0};
    for (int k = 0; k < 6; ++k) {
        const double r = (k == 0 || k == 5) ? 0.0 : rad(rng);
        p.points.insert(p.points.end(), {r, 0.0, z[k]});
    }
    const double o[3] = {0, 0, 0}, a[3] = {0, 0, 1};
    return revolve(p, o, a, 2 * M_PI);
}

// A cubic through random points with heights alternating about 0 (crossing
// a height field several times), or through a ball of radius 2.5.
inline CurveData crossing_curve(std::mt19937& rng, int n, double lo, double hi, double z) {
    // z must not be negative, or the bounds of dz would be reversed.
    std::uniform_real_distribution<double> xy(lo, hi), dz(0.5 * z, 1.5 * z);
    CurveData d{4, {}, {}, {}};
    // Clamped cubic knots scaled to [0, 1], for n = 6: 0 0 0 0 1/3 2/3 1 1 1 1. n must be at least
    // 4, as n = 3 would divide by zero.
    for (int k = 0; k < n + 4; ++k)
        d.knots.push_back(std::clamp(k - 3, 0, n - 3) / double(n - 3));
    // The points are control poles, even ones below 0 and odd ones above; only the first and last
    // are sure to lie on the curve, which swings less than its poles do.
    for (int i = 0; i < n; ++i)
        d.cartesian.insert(d.cartesian.end(), {xy(rng), xy(rng), (i % 2 ? 1.0 : -1.0) * dz(rng)});
    return d;
}

// Turns Cartesian points (3 each) by the rotation with rows M.
inline std::vector<double> turned(const std::vector<double>& pts, const double* M) {
    // The result goes to a new vector because each output coordinate needs all three old ones. The
    // rotation is about the origin, and the length of pts must be a multiple of 3. Rows (0, -1,
    // 0), (1, 0, 0), (0, 0, 1) take (1, 0, 0) to (0, 1, 0).
    std::vector<double> out(pts.size());
    for (size_t i = 0; i < pts.size(); i += 3)
        for (int r = 0; r < 3; ++r)
            out[i + r] = M[3 * r] * pts[i] + M[3 * r + 1] * pts[i + 1] + M[3 * r + 2] * pts[i + 2];
    return out;
}

} // namespace splinemath_test
