// Typing of a B-spline surface as a plane, cylinder, cone, sphere, torus,
// surface of projection or of revolution, recorded in a geometric surface
// record with the properties of the type found.
#include "splinemath/bs_sftype.h"

#include "analysis/analysis_detail.h"
#include "analysis/geom_detail.h"
#include "core/detail.h"
#include "core/vec.h"
#include "splinemath/bs_conics.h"
#include "splinemath/bs_eigen.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_lineprims.h"
#include "splinemath/bs_sfsplit.h"

#include <cmath>
#include <cstring>

using namespace splinemath::detail;

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kFullTurnTol = 1e-10;
constexpr double kWeightTol = 1e-12;

inline double weight_at(const double* w, int32_t k) {
    return w ? w[k] : 1.0;
}

inline bool arc_pole_count(int32_t n) {
    return n == 3 || n == 5 || n == 7;
}

// The n weights from first in steps of step: even positions `even`, odd
// positions `odd`, within tol.
bool arc_weights(const double* w, int32_t first, int32_t step, int32_t n, double even, double odd,
                 double tol) {
    for (int32_t k = 0; k < n; ++k)
        if (std::fabs(weight_at(w, first + k * step) - (k % 2 ? odd : even)) > tol) return false;
    return true;
}

// Frees a curve owned by the caller of this scope on every way out; a code
// from freeing is kept only when rc still says success.
class OwnedCurve {
  public:
    explicit OwnedCurve(int32_t* rc) : rc_(rc) {}
    OwnedCurve(const OwnedCurve&) = delete;
    OwnedCurve& operator=(const OwnedCurve&) = delete;
    ~OwnedCurve() {
        if (!cv_) return;
        int32_t rc2 = 0;
        BSfreecv(&rc2, cv_);
        if (rc2 != 0 && *rc_ == 0) *rc_ = rc2;
    }
    BScurve** out() { return &cv_; }
    BScurve* get() { return cv_; }

  private:
    int32_t* rc_;
    BScurve* cv_ = nullptr;
};

// A scratch curve record with scratch arrays for n poles and k knots.
class BoundaryCurve {
  public:
    BoundaryCurve(int32_t* rc) : rc_(rc) {}
    BoundaryCurve(const BoundaryCurve&) = delete;
    BoundaryCurve& operator=(const BoundaryCurve&) = delete;
    ~BoundaryCurve() {
        if (!cv_) return;
        int32_t rc2 = 0;
        BSstfrecvfl(&rc2, cv_);
        BSdbgsfree(cv_);
        if (rc2 != 0 && *rc_ == 0) *rc_ = rc2;
    }
    bool make(int32_t n, BSboolean rational, int32_t k) {
        cv_ = static_cast<BScurve*>(BSdbgsalloc(static_cast<int32_t>(sizeof(BScurve))));
        if (!cv_) return *rc_ = BSNOSTKMEMORY, false;
        std::memset(cv_, 0, sizeof(BScurve));
        return BSstallcvfl(n, rational, k, cv_, rc_) != 0;
    }
    BScurve* get() { return cv_; }

  private:
    int32_t* rc_;
    BScurve* cv_ = nullptr;
};

void drop_profile(BSgeomsf* g, int32_t* rc) {
    if (!g->profile) return;
    int32_t rc2 = 0;
    BSfreecv(&rc2, g->profile);
    g->profile = nullptr;
    if (rc2 != 0 && *rc == 0) *rc = rc2;
}

const double* weights_of(const BSsurface* sf) {
    return sf->rational ? sf->weights : nullptr;
}

bool pattern2(const BSsurface* sf) {
    int16_t ok = 0;
    BSsftgmw2(weights_of(sf), sf->u_num_poles, sf->v_num_poles, kWeightTol, &ok);
    return ok == 1;
}

bool pattern3(const BSsurface* sf) {
    int16_t ok = 0;
    BSsftgmw3(weights_of(sf), sf->u_num_poles, sf->v_num_poles, kWeightTol, &ok);
    return ok == 1;
}

// Frees the profile and fills the record as the given type.
void retype(BSgeomsf* g, int16_t type, void (*prop)(BSgeomsf*, int32_t*), int32_t* rc) {
    g->type = type;
    drop_profile(g, rc);
    if (*rc == 0) prop(g, rc);
}

// Unit normal of the plane of a curve's poles; false when they are not in
// one plane.
bool profile_normal(BScurve* cv, double* n, int32_t* rc) {
    int32_t cls = 0;
    double point[3], dev = 0.0;
    BSlsqptlnpl(cv->num_poles, cv->poles, cv->rational ? cv->weights : nullptr, 3, &cls, point, n, &dev, rc);
    return *rc == 0 && cls == 3;
}

bool plane(BSgeomsf* g, int32_t* rc) {
    const BSsurface* sf = g->surf;
    if (sf->u_order != 2 || sf->v_order != 2 || sf->u_num_poles != 2 || sf->v_num_poles != 2 || !sf->planar ||
        sf->rational)
        return false;
    const double* P = sf->poles;
    double a[3], b[3], c[3], d[3];
    minus(a, P + 3, P);
    minus(b, P + 9, P + 6);
    minus(c, P + 6, P);
    minus(d, P + 9, P + 3);
    const double dtol = tol(BSTOLDIST);
    if (std::fabs(len3(a) - len3(b)) >= dtol || std::fabs(len3(c) - len3(d)) >= dtol) return false;
    if (!norvec(rc, a) || !norvec(rc, c)) return false;
    if (std::fabs(dot3(a, c)) >= tol(BSTOLANGLE)) return false;
    g->type = 0;
    BSrecplprop(g, rc);
    return true;
}

void projection(BSgeomsf* g, double length, const double* direction, int32_t* rc) {
    g->type = 97;
    BSsfprjprop(g, rc);
    if (*rc != 0) return;
    int16_t kind = 0;
    double centre[3], radius = 0.0, n[3];
    BStstcvcarc(g->profile, &kind, centre, &radius, rc);
    if (*rc != 0 || (kind != 1 && kind != 2)) return;
    if (!profile_normal(g->profile, n, rc)) return;
    const double c = std::fabs(dot3(direction, n));
    const double angle = c > 1.0 ? 0.0 : std::acos(c);
    if (length * angle >= tol(BSTOLDIST)) return;
    if (kind == 2)
        retype(g, 2, BScyl_prop, rc);
    else if (pattern2(g->surf))
        retype(g, 4, BScyl_prop, rc);
}

// Centre and radius of one boundary circle across a line profile: a point
// circle (radius 0) when it is degenerate.
struct Boundary {
    bool degenerate = false, circle = false;
    double centre[3] = {0, 0, 0};
    double radius = 0.0;
};

bool boundary(const BSsurface* sf, bool profile_in_u, double t, Boundary* b, int32_t* rc) {
    BoundaryCurve cv(rc);
    const int32_t n = profile_in_u ? sf->v_num_poles : sf->u_num_poles;
    const int32_t k = profile_in_u ? sf->v_order + sf->v_num_poles : sf->u_order + sf->u_num_poles;
    if (!cv.make(n, sf->rational, k)) return false;
    const int16_t dir = profile_in_u ? 1 : 2, no_test = 0;
    BSconstprcv(rc, sf, &dir, &t, &no_test, cv.get());
    if (*rc != 0) return false;
    int16_t degenerate = 0;
    BStstcvdegn(cv.get(), &degenerate, rc);
    if (*rc != 0) return false;
    if (degenerate) {
        b->degenerate = b->circle = true;
        point_at(cv.get()->poles, cv.get()->rational ? cv.get()->weights : nullptr, 0, b->centre);
        return true;
    }
    double ap[21], aw[7], ak[10];
    BScurve arc{};
    arc.poles = ap, arc.weights = aw, arc.knots = ak;
    int16_t kind = 0;
    BStstcvfarc(cv.get(), &kind, b->centre, &b->radius, &arc, rc);
    if (*rc != 0) return false;
    b->circle = kind == 1 || kind == 2;
    return true;
}

// A revolved straight profile: a cone when it lies in a plane with the axis
// or touches it, a cylinder when it runs parallel to the axis.
void line_profile(BSgeomsf* g, bool profile_in_u, bool full, int32_t* rc) {
    const BSsurface* sf = g->surf;
    const BScurve* pr = g->profile;
    const double* pw = pr->rational ? pr->weights : nullptr;
    const double dtol = tol(BSTOLDIST);
    double E0[3], E1[3], d0[3], d1[3];
    point_at(pr->poles, pw, 0, E0);
    point_at(pr->poles, pw, pr->num_poles - 1, E1);
    minus(d0, E0, g->pnt[0]);
    minus(d1, E1, g->pnt[0]);
    const bool on0 = len3(d0) <= dtol, on1 = len3(d1) <= dtol;
    bool coplanar = on0 != on1;
    if (!coplanar) {
        if (!norvec(rc, d0) || !norvec(rc, d1)) return;
        double c[3];
        cross3(g->axis, d0, c);
        coplanar = len3(c) <= dtol;
        if (!coplanar) {
            if (!norvec(rc, c)) return;
            coplanar = std::fabs(dot3(c, d1)) <= dtol;
        }
    }
    const double* pk = profile_in_u ? sf->u_knots : sf->v_knots;
    Boundary b0, b1;
    if (!boundary(sf, profile_in_u, pk[1], &b0, rc) || !boundary(sf, profile_in_u, pk[2], &b1, rc)) return;
    if (!b0.circle || !b1.circle) return;
    if (distsq3(b0.centre, b1.centre) <= tol(BSTOLSQDIST)) return;
    if (!coplanar && !b0.degenerate && !b1.degenerate) return;
    if (!full && !pattern2(sf)) return;
    // Parallel to the axis: equal radii and no apex, so a cylinder or nothing.
    double s[3], along[3];
    minus(s, E1, E0);
    const double t = dot3(s, g->axis);
    for (int c = 0; c < 3; ++c)
        along[c] = s[c] - t * g->axis[c];
    if (!b0.degenerate && !b1.degenerate && std::fabs(b0.radius - b1.radius) < dtol && len3(along) < dtol) {
        BSgeomsf trial = *g;
        trial.profile = nullptr;
        trial.type = full ? 2 : 4;
        int32_t rc2 = 0;
        BScyl_prop(&trial, &rc2);
        if (rc2 != 0) return;
        drop_profile(g, rc);
        *g = trial;
        return;
    }
    retype(g, full ? 3 : 5, BScone_prop, rc);
}

// A revolved circular profile: a torus when the circle stays off the axis in
// a plane through it, a sphere when it is centred on the axis and meets it
// at most at its ends.
void arc_profile(BSgeomsf* g, BScurve* pr, const double* axis, const double* apt, bool full, int32_t* rc) {
    const BSsurface* sf = g->surf;
    int16_t kind = 0;
    double M[3], r = 0.0, n[3];
    BStstcvcarc(pr, &kind, M, &r, rc);
    if (*rc != 0 || (kind != 1 && kind != 2)) return;
    if (!profile_normal(pr, n, rc)) return;
    if (std::fabs(dot3(axis, n)) >= tol(BSTOLANGLE)) return;
    double line[6], F[3];
    copy3(line, apt);
    for (int c = 0; c < 3; ++c)
        line[3 + c] = apt[c] + axis[c];
    BSproj0(rc, M, line, F);
    if (*rc != 0) return;
    const double* pw = pr->rational ? pr->weights : nullptr;
    double E0[3], E1[3];
    point_at(pr->poles, pw, 0, E0);
    point_at(pr->poles, pw, pr->num_poles - 1, E1);
    const double off2 = distsq3(M, F);
    if (kind == 2 || off2 >= tol(BSTOLSQDIST)) {
        // The axis point lies in the profile's plane; a profile starting on
        // it reaches the axis and cannot make a torus.
        double w[3];
        minus(w, apt, E0);
        if (len3(w) < tol(BSTOLDIST) || !norvec(rc, w)) return;
        // A circle that reaches the axis within dist_tol is no torus.
        if (std::fabs(dot3(w, n)) >= tol(BSTOLDIST) || std::sqrt(off2) <= r + tol(BSTOLDIST)) return;
        if (kind == 2 && full)
            g->type = 6;
        else if (pattern3(sf))
            g->type = 7;
        else
            return;
        BStorus_prp(g, rc);
        return;
    }
    // Orient the plane normal with the arc so that BSxlnarc sees this arc
    // and not its complement.
    double P1[3], a[3], b[3], s[3];
    point_at(pr->poles, pw, 1, P1);
    minus(a, E0, M);
    minus(b, P1, M);
    cross3(a, b, s);
    if (dot3(s, n) < 0.0)
        for (double& c : n)
            c = -c;
    int32_t hits = 0;
    double pts[6];
    BSxlnarc(apt, line + 3, 1, M, E0, E1, n, r, 0, nullptr, nullptr, &hits, pts, rc);
    if (*rc != 0) return;
    const double sq = tol(BSTOLSQDIST);
    auto at = [&](int h, const double* e) { return distsq3(pts + 3 * h, e) <= sq; };
    const bool ends = hits == 0 || (hits == 1 && (at(0, E0) || at(0, E1))) ||
                      (hits == 2 && ((at(0, E0) && at(1, E1)) || (at(0, E1) && at(1, E0))));
    if (!ends) return;
    if (hits == 2 && full)
        retype(g, 1, BSsph_prop, rc);
    else if (pattern3(sf))
        retype(g, 8, BSsph_prop, rc);
}

void revolution(BSgeomsf* g, int16_t which, const double* axis, const double* apt, double sweep, BScurve* tp,
                int32_t* rc) {
    g->type = 98;
    BSsfrevprop(g, rc);
    if (*rc != 0) return;
    const BSsurface* sf = g->surf;
    const bool profile_in_u = which == 0;
    const bool full = std::fabs(sweep - kTwoPi) < kFullTurnTol;
    const bool line =
        profile_in_u ? sf->u_order == 2 && sf->u_num_poles == 2 : sf->v_order == 2 && sf->v_num_poles == 2;
    if (line)
        line_profile(g, profile_in_u, full, rc);
    else
        arc_profile(g, tp, axis, apt, full, rc);
}

// Everything of the typing; the curves it owns are freed before it returns,
// so the caller sees the final code.
void type_record(BSgeomsf* geom, int32_t* rc) {
    if (!geom || !geom->surf || !geom->surf->poles || !geom->surf->u_knots || !geom->surf->v_knots ||
        (geom->surf->rational && !geom->surf->weights)) {
        *rc = BSNULL;
        return;
    }
    BSsurface* sf = geom->surf;
    if (sf->u_order < 2 || sf->u_order > 16 || sf->v_order < 2 || sf->v_order > 16) {
        *rc = BSINVORDER;
        return;
    }
    if (sf->u_num_poles < sf->u_order || sf->v_num_poles < sf->v_order) {
        *rc = BSINARG;
        return;
    }
    geom->bounded = 1;
    geom->u_min = sf->u_knots[sf->u_order - 1];
    geom->u_max = sf->u_knots[sf->u_num_poles];
    geom->v_min = sf->v_knots[sf->v_order - 1];
    geom->v_max = sf->v_knots[sf->v_num_poles];
    // A record never keeps the profile of an earlier typing.
    drop_profile(geom, rc);
    if (*rc != 0 || plane(geom, rc) || *rc != 0) return;
    {
        int16_t yes = 0, which = 0;
        double length = 0.0, direction[3];
        OwnedCurve tp(rc);
        BSsfprjtest(sf, &yes, &which, &length, direction, tp.out(), rc);
        if (*rc != 0) return;
        if (yes) {
            projection(geom, length, direction, rc);
            return;
        }
    }
    int16_t yes = 0, which = 0;
    double axis[3], apt[3], sweep = 0.0;
    OwnedCurve tp(rc);
    // The revolution test takes concentric circles (a flat ring) only from a
    // surface flagged planar; typing judges the poles instead of the flag.
    BSsurface view = *sf;
    if (!view.planar) {
        int16_t flat = 0;
        double normal[3];
        BStst_plan(sf->u_num_poles * sf->v_num_poles, sf->poles, sf->rational ? sf->weights : nullptr, &flat,
                   normal, rc);
        if (*rc != 0) return;
        view.planar = flat;
    }
    BSsfrevtest(&view, &yes, &which, axis, apt, &sweep, tp.out(), rc);
    if (*rc != 0) return;
    if (!yes) {
        geom->type = 99;
        return;
    }
    revolution(geom, which, axis, apt, sweep, tp.get(), rc);
}

} // namespace

extern "C" {

void BSsftgmw2(const double* weights, int32_t nu, int32_t nv, double tol, int16_t* result) {
    *result = 0;
    const bool arc_in_v = nu == 2 && arc_pole_count(nv);
    if (!arc_in_v && !(nv == 2 && arc_pole_count(nu))) return;
    const int32_t step = arc_in_v ? nu : 1, n = arc_in_v ? nv : nu, second = arc_in_v ? 1 : nu;
    const double even = weight_at(weights, 0), odd = weight_at(weights, step);
    if (arc_weights(weights, 0, step, n, even, odd, tol) &&
        arc_weights(weights, second, step, n, even, odd, tol))
        *result = 1;
}

void BSsftgmw3(const double* weights, int32_t nu, int32_t nv, double tol, int16_t* result) {
    *result = 0;
    if (!arc_pole_count(nu) || !arc_pole_count(nv)) return;
    const double even = weight_at(weights, 0);
    const double odd_v = weight_at(weights, nu), odd_u = weight_at(weights, 1);
    if (arc_weights(weights, 0, nu, nv, even, odd_v, tol) &&
        arc_weights(weights, nu - 1, nu, nv, even, odd_v, tol) &&
        arc_weights(weights, 0, 1, nu, even, odd_u, tol) &&
        arc_weights(weights, (nv - 1) * nu, 1, nu, even, odd_u, tol))
        *result = 1;
}

int32_t BSsftgeomsf(BSgeomsf* geom, double /*unused*/, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSsftgeomsf");
    type_record(geom, rc);
    // A typing cut short leaves no record that looks filled.
    if (*rc != 0 && geom) geom->props_done = 0;
    return *rc;
}

} // extern "C"
