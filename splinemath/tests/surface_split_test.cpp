// Surface pieces, patches and iso-parametric curves against the surface
// itself as SISL evaluates it, SISL's own piece (s1001) and constant
// parameter curve (s1439), and the closure test on a tube and a torus.
#include "support/owned_surface.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace splinemath_test;

// Knot insertion and evaluation each lose a few ulps of the pole size (at
// most 5 here) per step; 1e-10 is far above that and far below any
// misplaced pole or span.
constexpr double kTol = 1e-10;

// Checks the library's surface pieces, patches and constant-parameter curves by evaluating them
// beside a SISL copy of the source surface. Each test builds its data from a seeded generator or
// by hand and converts it to SISL before the calls under test, so the reference stays fixed. The
// pieces and patches go through expect_reproduces, and the curves are sampled at matching
// parameters. Wherever the library should only copy or select values, equality is exact or
// bitwise; computed values get kTol. The small structs own what SISL or the library allocated and
// release it in their destructors.
struct SislSurf {
    SISLSurf* s;
    explicit SislSurf(const BSsurface* sf) : s(to_sisl(sf)) {}
    ~SislSurf() { freeSurf(s); }
};

// The range in which a B-spline is defined starts at knot index order - 1, which differs from the
// first knot when the ends are unclamped. With order 4, 7 poles and knots 0 to 10 the u range is
// u_knots[3] to u_knots[7], so 3 to 7.
double lo_u(const BSsurface* s) {
    return s->u_knots[s->u_order - 1];
}
double hi_u(const BSsurface* s) {
    return s->u_knots[s->u_num_poles];
}
double lo_v(const BSsurface* s) {
    return s->v_knots[s->v_order - 1];
}
double hi_v(const BSsurface* s) {
    return s->v_knots[s->v_num_poles];
}

// Every point of piece on a grid over its own range equals the point of the
// original at the same parameters.
void expect_reproduces(const BSsurface* piece, SISLSurf* original, const std::string& where) {
    SislSurf mine(piece);
    // The grid takes in both ends (a = 0 and a = 6), so end poles and end knots are tested along
    // with the interior. A failed ASSERT leaves only this helper; the calling test goes on.
    for (int a = 0; a <= 6; ++a)
        for (int b = 0; b <= 6; ++b) {
            const double u = lo_u(piece) + (hi_u(piece) - lo_u(piece)) * a / 6.0;
            const double v = lo_v(piece) + (hi_v(piece) - lo_v(piece)) * b / 6.0;
            const auto p = sisl_point(mine.s, u, v), q = sisl_point(original, u, v);
            ASSERT_LT(distance(p.data(), q.data()), kTol) << where << " at (" << u << ", " << v << ")";
        }
}

// Compares exactly, since a clamped end must be one value repeated k times. With k = 3 and n = 5,
// knots[0] to knots[2] must be equal, and so must knots[5] to knots[7].
bool clamped(const double* knots, int k, int n) {
    for (int i = 1; i < k; ++i)
        if (knots[i] != knots[0] || knots[n + i] != knots[n]) return false;
    return true;
}

struct Shape {
    int ku, kv, nu, nv;
    bool rational;
};
// Each order from 2 to 5 occurs once in u and once in v, and in every shape the two directions
// differ in order and pole count, so mixing up u and v shows.
const Shape kShapes[] = {{4, 3, 7, 6, false}, {3, 4, 6, 8, true}, {2, 5, 5, 7, true}, {5, 2, 9, 4, false}};

TEST(SurfacePart, PiecesReproduceTheSurfaceAndEqualSislsPiece) {
    // A fixed seed lets a failing surface be produced again on the next run.
    std::mt19937 rng(11);
    for (const Shape& sh : kShapes) {
        for (bool in_v : {false, true}) {
            DataSurface sf(random_surface_data(rng, sh.ku, sh.kv, sh.nu, sh.nv, sh.rational));
            SislSurf orig(sf.get());
            const double lo = in_v ? lo_v(sf.get()) : lo_u(sf.get());
            const double hi = in_v ? hi_v(sf.get()) : hi_u(sf.get());
            // Both cuts lie strictly inside the range, so neither end of the piece can reuse an
            // end of the surface. A range of 0 to 2 gives 0.46 and 1.42.
            const double a = lo + 0.23 * (hi - lo), b = lo + 0.71 * (hi - lo);
            SurfaceRoom out(sf.get()), swapped(sf.get());
            int32_t rc = 0;
            (in_v ? BSactvsplsf : BSactusplsf)(sf.get(), a, b, out.get(), &rc);
            ASSERT_EQ(rc, 0);
            (in_v ? BSactvsplsf : BSactusplsf)(sf.get(), b, a, swapped.get(), &rc);
            ASSERT_EQ(rc, 0);
            const std::string where = std::string(in_v ? "v" : "u") + " order " + std::to_string(sh.ku);
            expect_reproduces(out.get(), orig.s, where);
            // Giving b before a must lead to the very same arithmetic, so the poles are compared
            // bit by bit and not within kTol.
            EXPECT_EQ(std::memcmp(out->poles, swapped->poles,
                                  3 * sizeof(double) * out->u_num_poles * out->v_num_poles),
                      0);
            const int k = in_v ? out->v_order : out->u_order;
            const int n = in_v ? out->v_num_poles : out->u_num_poles;
            const double* kn = in_v ? out->v_knots : out->u_knots;
            EXPECT_TRUE(clamped(kn, k, n)) << where;
            // Together with the clamped check this fixes the end knots completely: k copies of a
            // at the start and k copies of b from index n. They must be the parameters passed in,
            // with no rounding.
            EXPECT_EQ(kn[0], a);
            EXPECT_EQ(kn[n], b);
            EXPECT_EQ(in_v ? out->v_non_uniform : out->u_non_uniform, TRUE);
            EXPECT_EQ(out->num_boundaries, 0);

            // SISL cuts at the same parameters with full-multiplicity ends:
            // the same poles.
            SISLSurf* piece = nullptr;
            int stat = 0;
            // s1001 takes both lower limits first, then both upper limits. It cuts in both
            // directions at once, so the direction that is not being split gets its full range.
            if (in_v)
                s1001(orig.s, lo_u(sf.get()), a, hi_u(sf.get()), b, &piece, &stat);
            else
                s1001(orig.s, a, lo_v(sf.get()), b, hi_v(sf.get()), &piece, &stat);
            // SISL reports errors as negative status values and warnings as positive ones, so a
            // warning is accepted here.
            ASSERT_GE(stat, 0);
            // The pole counts must agree before the loop below, which indexes out->poles with
            // SISL's counts.
            ASSERT_EQ(piece->in1, out->u_num_poles) << where;
            ASSERT_EQ(piece->in2, out->v_num_poles) << where;
            // The library stores rational poles multiplied by their weights. SISL's rcoef does the
            // same with four values per pole, the weight last, while ecoef holds plain points.
            // Pole i therefore starts at coef[4 * i] or coef[3 * i], and its first three values
            // compare directly.
            const double* coef = sh.rational ? piece->rcoef : piece->ecoef;
            const int dim = sh.rational ? 4 : 3;
            for (int i = 0; i < piece->in1 * piece->in2; ++i)
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(out->poles[3 * i + c], coef[dim * i + c], kTol) << where << " pole " << i;
            freeSurf(piece);
        }
    }
}

TEST(SurfacePart, OneEndAtTheRangeOnAnUnclampedSurfaceClampsThatEnd) {
    // Uniform unclamped knots in both directions.
    SurfaceData d{4, 3, 7, 5, {}, {}, {}, {}};
    // A direction needs poles plus order knots: 7 + 4 = 11 in u and 5 + 3 = 8 in v. The 7 * 5 = 35
    // poles take three coordinates each.
    for (int i = 0; i < 11; ++i)
        d.u_knots.push_back(i);
    for (int i = 0; i < 8; ++i)
        d.v_knots.push_back(0.5 * i);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> coord(-3.0, 3.0);
    for (int i = 0; i < 3 * 35; ++i)
        d.cartesian.push_back(coord(rng));
    DataSurface sf(d);
    SislSurf orig(sf.get());
    for (auto [a, b] : {std::pair{3.0, 5.2}, std::pair{4.4, 7.0}}) {
        SurfaceRoom out(sf.get());
        int32_t rc = 0;
        BSactusplsf(sf.get(), a, b, out.get(), &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_TRUE(clamped(out->u_knots, 4, out->u_num_poles));
        EXPECT_EQ(out->u_knots[0], a);
        EXPECT_EQ(out->u_knots[out->u_num_poles], b);
        expect_reproduces(out.get(), orig.s, "one end at the range");
        // In place: the same piece.
        DataSurface self(d);
        // The call overwrites its input, so self is built anew from d for each range, while sf and
        // orig stay whole for the next one.
        BSactusplsf(self.get(), a, b, self.get(), &rc);
        ASSERT_EQ(rc, 0);
        ASSERT_EQ(self->u_num_poles, out->u_num_poles);
        // The 5 is the v pole count, which a cut in u leaves alone. The u counts were asserted
        // equal first, so both buffers hold the compared length.
        EXPECT_EQ(std::memcmp(self->poles, out->poles, 3 * sizeof(double) * out->u_num_poles * 5), 0);
        EXPECT_EQ(std::memcmp(self->u_knots, out->u_knots, sizeof(double) * out->u_num_knots), 0);
    }
    // Both ends at the range: a plain copy, knots left unclamped.
    SurfaceRoom copy(sf.get());
    int32_t rc = 0;
    // The full range is given in falling order, so this also covers the swap of the two
    // parameters. All 11 single knots must survive, including those outside 3 to 7.
    BSactusplsf(sf.get(), 7.0, 3.0, copy.get(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(std::memcmp(copy->u_knots, sf->u_knots, 11 * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(copy->poles, sf->poles, 3 * 35 * sizeof(double)), 0);
}

TEST(SurfacePart, RefusesCloseOrOutsideParameters) {
    std::mt19937 rng(3);
    DataSurface sf(random_surface_data(rng, 3, 3, 5, 5, false));
    struct Case {
        bool in_v;
        double a, b;
        int32_t code;
        const char* name;
    };
    const double u_hi = hi_u(sf.get()), v_lo = lo_v(sf.get());
    // Code -1 goes with a parameter outside the range, -2 with two parameters that are too close
    // or with NaN. Every ordered comparison with NaN is false, so a plain "gap below tolerance"
    // test would let it pass. In the last case the values differ by 1e-12, which shows that
    // closeness is judged by a tolerance and not by equality.
    const Case cases[] = {{false, 0.5, 0.5, -2, "BSactusplsf"},
                          {false, 0.5, NAN, -2, "BSactusplsf"},
                          {false, 0.5, u_hi + 1e-3, -1, "BSactusplsf"},
                          {true, v_lo - 0.1, 0.0, -1, "BSactvsplsf"},
                          {true, 1.0, 1.0 + 1e-12, -2, "BSactvsplsf"}};
    for (const Case& c : cases) {
        SurfaceRoom out(sf.get());
        // Starts each case with an empty trace, so the names compared below can only come from
        // this one call.
        BSdbginit();
        int32_t rc = 0;
        (c.in_v ? BSactvsplsf : BSactusplsf)(sf.get(), c.a, c.b, out.get(), &rc);
        EXPECT_EQ(rc, c.code) << c.name << " " << c.a << " " << c.b;
        EXPECT_EQ(trace_names(), std::vector<std::string>{c.name});
    }
}

// Patches of a subdivision and their parameter arrays, released at the end.
struct Patches {
    // No test expects these start values, so an output that the call failed to write is noticed.
    int32_t nu = -1, nv = -1, rc = -99;
    BSsurface** list = nullptr;
    double *us = nullptr, *vs = nullptr;
    Patches(const BSsurface* sf, int32_t max_u, int32_t max_v) {
        BSsubdivsf(sf, max_u, max_v, &nu, &nv, &list, &us, &vs, &rc);
    }
    // The library allocates every patch, the pointer list and the two parameter arrays, and the
    // caller has to release them. The patches go first because their addresses are held in list.
    // After a refused call the pointers are null and nothing is freed.
    ~Patches() {
        int32_t r = 0;
        for (int i = 0; list && i < nu * nv; ++i)
            BSfreesf(&r, list[i]);
        if (list) BSdbgfree(list);
        if (us) BSdbgfree(us);
        if (vs) BSdbgfree(vs);
    }
};

// Patches are stored row by row with u running fastest, so the patch in row i and column j is
// list[i * nu + j]. The range ends are compared exactly with us and vs: patch j ends at us[j + 1],
// where patch j + 1 begins, so neighbours leave no gap or overlap. The pole limits are checked
// only in a direction that was really cut.
void expect_patches_tile(const Patches& p, SISLSurf* orig, int32_t max_u, int32_t max_v, bool carry_flags,
                         const BSsurface* sf) {
    for (int i = 0; i < p.nv; ++i)
        for (int j = 0; j < p.nu; ++j) {
            const BSsurface* patch = p.list[i * p.nu + j];
            const std::string where = "patch " + std::to_string(i) + "," + std::to_string(j);
            EXPECT_EQ(lo_u(patch), p.us[j]) << where;
            EXPECT_EQ(hi_u(patch), p.us[j + 1]) << where;
            EXPECT_EQ(lo_v(patch), p.vs[i]) << where;
            EXPECT_EQ(hi_v(patch), p.vs[i + 1]) << where;
            if (p.nu > 1) {
                EXPECT_LE(patch->u_num_poles, max_u) << where;
            }
            if (p.nv > 1) {
                EXPECT_LE(patch->v_num_poles, max_v) << where;
            }
            if (carry_flags) {
                EXPECT_EQ(patch->pos_orient, sf->pos_orient) << where;
                EXPECT_EQ(patch->on_off, sf->on_off) << where;
            }
            expect_reproduces(patch, orig, where);
        }
}

// Seven v poles of order 4 on these knots cover four spans. Two strips of two spans would need
// only 5 poles each and fit the limit of 6, yet the expected result is one strip per span, each
// with 4 poles, cut at 0, 1, 2, 3 and 4. In u, 4 poles are within the limit of 10, so that
// direction stays whole.
TEST(SurfaceSubdivision, SevenVPolesWithRoomForSixGiveFourBezierStrips) {
    SurfaceData d{3, 4, 4, 7, {0, 0, 0, 0.5, 1, 1, 1}, {0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4}, {}, {}};
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> coord(-2.0, 2.0);
    for (int i = 0; i < 3 * 28; ++i)
        d.cartesian.push_back(coord(rng));
    DataSurface sf(d);
    // Both flags are set to FALSE so that patches given TRUE instead of the surface's own values
    // fail the check.
    sf->pos_orient = FALSE;
    sf->on_off = FALSE;
    SislSurf orig(sf.get());
    Patches p(sf.get(), 10, 6);
    ASSERT_EQ(p.rc, 0);
    ASSERT_EQ(p.nu, 1);
    ASSERT_EQ(p.nv, 4);
    EXPECT_EQ(std::vector<double>(p.vs, p.vs + 5), (std::vector<double>{0, 1, 2, 3, 4}));
    EXPECT_EQ(std::vector<double>(p.us, p.us + 2), (std::vector<double>{0, 1}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p.list[i]->v_num_poles, 4);
    expect_patches_tile(p, orig.s, 10, 6, true, sf.get());
}

TEST(SurfaceSubdivision, PatchesTileTheSurfaceInBothDirections) {
    std::mt19937 rng(21);
    struct Case {
        Shape shape;
        int32_t max_u, max_v;
        bool unclamped;
    };
    // The cases cover plain and rational surfaces cut in both directions, a v limit of 100 that 6
    // poles never reach, and unclamped knots.
    const Case cases[] = {{{3, 4, 12, 11, false}, 5, 6, false},
                          {{4, 3, 10, 13, true}, 6, 4, false},
                          {{4, 2, 14, 6, false}, 7, 100, false},
                          {{3, 3, 9, 10, true}, 4, 5, true}};
    for (const Case& c : cases) {
        SurfaceData d =
            random_surface_data(rng, c.shape.ku, c.shape.kv, c.shape.nu, c.shape.nv, c.shape.rational);
        // Only the knot values change, so the poles and counts stay valid. For 9 poles of order 3
        // the 12 u knots run from 0 to 2.75 and the range is 0.5 to 2.25; for 10 poles the v range
        // is 2 to 10.
        if (c.unclamped) {
            for (size_t i = 0; i < d.u_knots.size(); ++i)
                d.u_knots[i] = 0.25 * i;
            for (size_t i = 0; i < d.v_knots.size(); ++i)
                d.v_knots[i] = i;
        }
        DataSurface sf(d);
        sf->pos_orient = FALSE;
        SislSurf orig(sf.get());
        Patches p(sf.get(), c.max_u, c.max_v);
        ASSERT_EQ(p.rc, 0);
        EXPECT_GT(p.nu * p.nv, 1);
        // The outer values must be the ends of the surface's range. With the patch by patch check
        // below, this proves that the whole range is covered.
        EXPECT_EQ(p.us[0], lo_u(sf.get()));
        EXPECT_EQ(p.us[p.nu], hi_u(sf.get()));
        EXPECT_EQ(p.vs[0], lo_v(sf.get()));
        EXPECT_EQ(p.vs[p.nv], hi_v(sf.get()));
        expect_patches_tile(p, orig.s, c.max_u, c.max_v, true, sf.get());
    }
}

// Limits of 8 by 8 already hold the whole surface, so there is nothing to cut. The other two pairs
// fail because a patch needs at least as many poles as its order: 3 is below the u order 4, and 2
// is below the v order 3. Each refusal must give zero counts and null pointers.
TEST(SurfaceSubdivision, RefusesNothingToDoAndCapacitiesBelowTheOrder) {
    std::mt19937 rng(4);
    DataSurface sf(random_surface_data(rng, 4, 3, 8, 8, false));
    for (auto [mu, mv] : {std::pair{8, 8}, std::pair{3, 5}, std::pair{5, 2}}) {
        BSdbginit();
        Patches p(sf.get(), mu, mv);
        EXPECT_EQ(p.rc, -2) << mu << " " << mv;
        EXPECT_EQ(p.nu, 0);
        EXPECT_EQ(p.nv, 0);
        EXPECT_EQ(p.list, nullptr);
        EXPECT_EQ(p.us, nullptr);
        EXPECT_EQ(trace_names(), std::vector<std::string>{"BSsubdivsf"});
    }
}

// A curve record with room for n poles and knots of order k.
struct CurveRoom {
    BScurve* cv = nullptr;
    CurveRoom(int k, int n, bool rational) {
        int32_t rc = 0;
        BSalloccv(static_cast<int16_t>(k), n, rational ? TRUE : FALSE, 0, &cv, &rc);
    }
    ~CurveRoom() {
        int32_t rc = 0;
        BSfreecv(&rc, cv);
    }
};

// Derivative order 0 makes s1221 write the position only, so three doubles are enough. left is its
// knot span hint and starts at 0 on every call.
std::vector<double> sisl_curve_point(SISLCurve* c, double t) {
    std::vector<double> p(3);
    int left = 0, stat = 0;
    s1221(c, 0, t, &left, p.data(), &stat);
    return p;
}

TEST(IsoCurve, FollowsTheSurfaceAndSislsConstantParameterCurve) {
    std::mt19937 rng(17);
    for (const Shape& sh : kShapes) {
        DataSurface sf(random_surface_data(rng, sh.ku, sh.kv, sh.nu, sh.nv, sh.rational, 2));
        SislSurf orig(sf.get());
        // Direction 1 holds u fixed and direction 2 holds v fixed. s1439 numbers them the same
        // way, so dir is passed on unchanged.
        for (int16_t dir : {1, 2}) {
            const bool fix_u = dir == 1;
            const double lo = fix_u ? lo_u(sf.get()) : lo_v(sf.get());
            const double hi = fix_u ? hi_u(sf.get()) : hi_v(sf.get());
            // Both ends, an interior knot and a parameter inside a span.
            const double* kn = fix_u ? sf->u_knots : sf->v_knots;
            const int k = fix_u ? sh.ku : sh.kv;
            // kn[k - 1] starts the range, so kn[k] is the next knot. It lies inside the range
            // because every shape has more poles than its order.
            for (double t : {lo, hi, kn[k], lo + 0.377 * (hi - lo)}) {
                // The curve runs along the direction that is not fixed and takes its order and
                // pole count from there. For the first shape, fixing u needs room for order 3 and
                // 6 poles.
                CurveRoom out(fix_u ? sh.kv : sh.ku, fix_u ? sh.nv : sh.nu, sh.rational);
                int32_t rc = 0;
                // This argument switches on the planar and closed tests. It is 0 here, and 1 in
                // the torus test below.
                const int16_t no = 0;
                ASSERT_TRUE(BSconstprcv(&rc, sf.get(), &dir, &t, &no, out.cv));
                ASSERT_EQ(rc, 0);
                EXPECT_EQ(out.cv->num_poles, fix_u ? sh.nv : sh.nu);
                EXPECT_EQ(out.cv->rational, sh.rational ? TRUE : FALSE);
                EXPECT_EQ(out.cv->planar, FALSE);
                EXPECT_EQ(out.cv->num_boundaries, 0);
                SISLCurve* mine = to_sisl(out.cv);
                SISLCurve* theirs = nullptr;
                int stat = 0;
                s1439(orig.s, t, dir, &theirs, &stat);
                ASSERT_GE(stat, 0);
                for (int a = 0; a <= 8; ++a) {
                    // The curve keeps the surface's own parameter, so the same s serves for the
                    // library's curve, the surface and SISL's curve. A curve of the right shape
                    // with another parametrisation would fail.
                    const double s =
                        out.cv->knots[out.cv->order - 1] +
                        (out.cv->knots[out.cv->num_poles] - out.cv->knots[out.cv->order - 1]) * a / 8.0;
                    const auto p = sisl_curve_point(mine, s);
                    const auto q = fix_u ? sisl_point(orig.s, t, s) : sisl_point(orig.s, s, t);
                    const auto r = sisl_curve_point(theirs, s);
                    ASSERT_LT(distance(p.data(), q.data()), kTol)
                        << "dir " << dir << " t " << t << " s " << s;
                    ASSERT_LT(distance(p.data(), r.data()), kTol)
                        << "dir " << dir << " t " << t << " s " << s;
                }
                freeCurve(mine);
                freeCurve(theirs);
            }
        }
    }
}

// At a clamped start the first basis function is 1 and the others are 0, so the result must be the
// stored poles and weights bit for bit, still multiplied and not divided. With 5 poles in u, the
// first pole of row j has index j * 5.
TEST(IsoCurve, AtTheStartOfUIsTheFirstPoleOfEveryRow) {
    std::mt19937 rng(2);
    DataSurface sf(random_surface_data(rng, 3, 4, 5, 6, true));
    std::vector<double> poles(3 * 6), weights(6);
    int32_t rc = 0;
    BScnstprpol(sf.get(), 1, lo_u(sf.get()), poles.data(), weights.data(), &rc);
    ASSERT_EQ(rc, 0);
    for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(weights[j], sf->weights[j * 5]);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(poles[3 * j + c], sf->poles[3 * (j * 5) + c]);
    }
    // The end of the v range: the last pole of every column.
    std::vector<double> last(3 * 5), wl(5);
    // The same holds at the clamped end of v, where row 5 is the last and starts at pole 5 * 5 =
    // 25.
    BScnstprpol(sf.get(), 2, hi_v(sf.get()), last.data(), wl.data(), &rc);
    ASSERT_EQ(rc, 0);
    for (int i = 0; i < 5; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(last[3 * i + c], sf->poles[3 * (25 + i) + c]);
}

TEST(IsoCurve, RefusesAParameterOutsideTheRange) {
    std::mt19937 rng(6);
    DataSurface sf(random_surface_data(rng, 3, 3, 4, 4, false));
    CurveRoom out(3, 4, false);
    for (double t : {lo_v(sf.get()) - 1e-9, hi_v(sf.get()) + 1e-9, double(NAN)}) {
        BSdbginit();
        int32_t rc = 0;
        const int16_t dir = 0, no = 0;
        EXPECT_FALSE(BSconstprcv(&rc, sf.get(), &dir, &t, &no, out.cv));
        EXPECT_EQ(rc, -2);
        // The inner routine is recorded first and its caller after it, so the trace reads outward
        // from the point of refusal.
        EXPECT_EQ(trace_names(), (std::vector<std::string>{"BScnstprpol", "BSconstprcv"}));
    }
}

// Quadratic rational full circle: 9 poles on the square, weights 1 and
// 1/sqrt(2), knots 0,0,0,1,1,2,2,3,3,4,4,4.
const double kCircleKnots[] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
// Even entries lie on the unit circle; odd ones are the corners where the end tangents of a
// quarter arc meet, and they carry the weight 1/sqrt(2). Entry 8 repeats entry 0 to close the
// circle.
const double kSquare[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};

// Multiplies two circles: the weight of a pole is the product of its u and v weights, so a corner
// in both directions gets 0.5. cartesian holds plain points, not multiplied by the weights. With R
// = 3 and r = 1, column i = 0 has radius 4 and column i = 4 radius 2.
SurfaceData torus(double R, double r) {
    SurfaceData d{3, 3, 9, 9, {}, {}, {}, {}};
    d.u_knots.assign(std::begin(kCircleKnots), std::end(kCircleKnots));
    d.v_knots = d.u_knots;
    const double h = std::sqrt(0.5);
    for (int j = 0; j < 9; ++j)
        for (int i = 0; i < 9; ++i) {
            // u around the tube, v around the axis.
            const double rad = R + r * kSquare[i][0];
            d.cartesian.push_back(rad * kSquare[j][0]);
            d.cartesian.push_back(rad * kSquare[j][1]);
            d.cartesian.push_back(r * kSquare[i][1]);
            d.weights.push_back((i % 2 ? h : 1.0) * (j % 2 ? h : 1.0));
        }
    return d;
}

SurfaceData tube() {
    // Closed in u (first and last pole columns coincide), straight in v.
    SurfaceData d{4, 2, 7, 3, {0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4}, {0, 0, 1, 2, 2}, {}, {}};
    // Entry 6 repeats entry 0, and the clamped u knots make each row pass through both, so the
    // rows close exactly. In v the first and last rows lie 4 apart.
    const double ring[7][2] = {{1, 0}, {1, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {1, -1}, {1, 0}};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 7; ++i) {
            d.cartesian.push_back(ring[i][0]);
            d.cartesian.push_back(ring[i][1]);
            d.cartesian.push_back(2.0 * j);
        }
    return d;
}

TEST(IsoCurve, CirclesOfATorusArePlanarAndClosed) {
    DataSurface o(torus(3.0, 1.0));
    SislSurf orig(o.get());
    // u fixed: a circle about the axis; v fixed: a circle of the tube.
    for (int16_t dir : {1, 2}) {
        CurveRoom out(3, 9, true);
        int32_t rc = 0;
        const int16_t test = 1;
        // 1.3 lies inside the second quarter, so each pole of the curve is blended from three
        // lines of poles and is not a stored one.
        const double t = 1.3;
        ASSERT_TRUE(BSconstprcv(&rc, o.get(), &dir, &t, &test, out.cv)) << dir;
        EXPECT_EQ(out.cv->planar, TRUE) << dir;
        EXPECT_EQ(out.cv->phy_closed, TRUE) << dir;
        EXPECT_EQ(std::memcmp(out.cv->knots, kCircleKnots, sizeof kCircleKnots), 0);
    }
    // A curve across a random surface is neither.
    std::mt19937 rng(23);
    DataSurface sf(random_surface_data(rng, 3, 4, 5, 6, false));
    CurveRoom out(3, 5, false);
    int32_t rc = 0;
    const int16_t dir = 2, test = 1;
    const double t = 0.4;
    ASSERT_TRUE(BSconstprcv(&rc, sf.get(), &dir, &t, &test, out.cv));
    EXPECT_EQ(out.cv->planar, FALSE);
    EXPECT_EQ(out.cv->phy_closed, FALSE);
    EXPECT_EQ(out.cv->weights, nullptr);
}

TEST(SurfaceClosure, TubeIsClosedInUOnlyAndTorusInBoth) {
    DataSurface t(tube()), o(torus(3.0, 1.0));
    int32_t rc = 0;
    // Both flags start with the opposite of the expected value, so the test passes only if the
    // call writes each of them.
    t->u_phy_closed = FALSE;
    t->v_phy_closed = TRUE;
    BSsftstclsd(t.get(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(t->u_phy_closed, TRUE);
    EXPECT_EQ(t->v_phy_closed, FALSE);
    BSsftstclsd(o.get(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(o->u_phy_closed, TRUE);
    EXPECT_EQ(o->v_phy_closed, TRUE);
    // A gap of 1e-5 (above dist_tol = 1e-6) opens the torus in v.
    for (int i = 0; i < 9; ++i)
        o->poles[3 * (8 * 9 + i) + 2] += 1e-5 * o->weights[8 * 9 + i];
    // The last v row is j = 8, starting at pole 72. Poles hold weight times coordinate, so adding
    // 1e-5 times the weight lifts each point by 1e-5 in z. The first and last columns rise
    // together, which keeps u closed.
    BSsftstclsd(o.get(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(o->u_phy_closed, TRUE);
    EXPECT_EQ(o->v_phy_closed, FALSE);
}

TEST(SurfaceClosure, SetClosedMakesFirstAndLastPolesOneCartesianPoint) {
    DataSurface o(torus(3.0, 1.0));
    // Move the last pole of each v row (u closure) by up to 1e-7.
    for (int j = 0; j < 9; ++j)
        o->poles[3 * (j * 9 + 8)] += 1e-7 * (j + 1) * o->weights[j * 9 + 8];
    o->weights[4 * 9 + 8] *= 2.0; // a different weight at one end, same point
    for (int c = 0; c < 3; ++c)
        o->poles[3 * (4 * 9 + 8) + c] *= 2.0;
    // Copied after the changes above, so it holds exactly the poles that BSsfsetclsd receives.
    std::vector<double> before(o->poles, o->poles + 3 * 81);
    // Here the flags are input: they select the directions to close, whereas BSsftstclsd writes
    // them as its result.
    o->u_phy_closed = TRUE;
    o->v_phy_closed = FALSE;
    int32_t rc = 0;
    BSsfsetclsd(o.get(), &rc);
    ASSERT_EQ(rc, 0);
    for (int j = 0; j < 9; ++j) {
        const double* a = o->poles + 3 * (j * 9);
        const double* b = o->poles + 3 * (j * 9 + 8);
        const double wa = o->weights[j * 9], wb = o->weights[j * 9 + 8];
        for (int c = 0; c < 3; ++c) {
            // The mean is taken between the divided points, and each end keeps its own weight. In
            // row 0, x values of 4 and 4 + 1e-7 both become 4 + 5e-8. In row 4 the stored x values
            // are -4 and about -8 with weights 1 and 2; averaging them undivided would give -6
            // instead of about -4.
            const double mean = 0.5 * (before[3 * (j * 9) + c] / wa + before[3 * (j * 9 + 8) + c] / wb);
            EXPECT_NEAR(a[c] / wa, mean, 1e-15) << j; // one division and one product
            EXPECT_NEAR(b[c] / wb, mean, 1e-15) << j;
        }
        // Other poles untouched.
        EXPECT_EQ(o->poles[3 * (j * 9 + 4)], before[3 * (j * 9 + 4)]);
    }
    // v was not flagged: the last row keeps its poles.
    EXPECT_EQ(o->poles[3 * (8 * 9 + 3)], before[3 * (8 * 9 + 3)]);
}

} // namespace
