// Collinearity, planarity and degeneracy of point sets through the
// least-squares classifier, and the frames built on the collinearity test.
#include "core/detail.h"
#include "core/vec.h"
#include "splinemath/bs_eigen.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_vector.h"

#include <cstring>

using namespace splinemath::detail;

namespace {

// The classifier's class of n points up to maxclass, with its vector
// output; rc as the classifier left it.
int32_t classify(int32_t n, const double* points, const double* weights, int32_t maxclass, double* vector,
                 int32_t* rc) {
    // Stays 0 if the classifier sets no class, and 0 matches none of the classes the callers test
    // for.
    int32_t cls = 0;
    double point[3], dev = 0.0;
    // The classifier reads its inputs only.
    BSlsqptlnpl(n, const_cast<double*>(points), const_cast<double*>(weights), maxclass, &cls, point, vector,
                &dev, rc);
    return cls;
}

} // namespace

extern "C" {

// Class 1, the degenerate case, counts as collinear along with class 2, so coincident points give
// TRUE. FALSE can also mean that the classifier failed; rc tells the two apart.
BSboolean BScollinmny(int32_t* rc, const int32_t* n, const double* points) {
    *rc = 0;
    RcLog log(rc, "BScollinmny");
    double vector[3];
    const int32_t cls = classify(*n, points, nullptr, 2, vector, rc);
    return *rc == 0 && (cls == 1 || cls == 2);
}

BSboolean BScollin(int32_t* rc, const double* p0, const double* p1, const double* p2) {
    *rc = 0;
    RcLog log(rc, "BScollin");
    // The classifier takes one array of consecutive xyz triples, so the three separate points are
    // packed first.
    double pts[9];
    std::memcpy(pts, p0, 3 * sizeof(double));
    std::memcpy(pts + 3, p1, 3 * sizeof(double));
    std::memcpy(pts + 6, p2, 3 * sizeof(double));
    const int32_t three = 3;
    return BScollinmny(rc, &three, pts);
}

// Only class 3 sets planar; collinear or coincident points lie in many planes and give 0. Use
// normal only when planar is 1.
void BStst_plan(int32_t n, const double* poles, const double* weights, int16_t* planar, double* normal,
                int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BStst_plan");
    *planar = 0;
    normal[0] = normal[1] = normal[2] = 0.0;
    const int32_t cls = classify(n, poles, weights, 3, normal, rc);
    if (*rc == 0 && cls == 3) *planar = 1;
}

void BStstcvdegn(const BScurve* curve, int16_t* degenerate, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BStstcvdegn");
    *degenerate = 0;
    double vector[3];
    const int32_t cls =
        classify(curve->num_poles, curve->poles, curve->rational ? curve->weights : nullptr, 1, vector, rc);
    if (*rc == 0 && cls == 1) *degenerate = 1;
}

void BSptlnplan(int32_t n, BSboolean weighted, const double* points, const double* weights, int32_t* cls,
                double* vector, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSptlnplan");
    // Cleared first so that the caller gets defined values even if the classifier writes no
    // vector.
    vector[0] = vector[1] = vector[2] = 0.0;
    *cls = classify(n, points, weighted ? weights : nullptr, 3, vector, rc);
}

// Builds a unit frame with X along the line through P0 and P1 and Z perpendicular to the plane of
// the three points. M receives X, Y and Z one after the other and is written only on success.
BSboolean BSlocalcord(int32_t* rc, const double* P0, const double* P1, const double* P2,
                      const int16_t* right_handed, double* M) {
    *rc = 0;
    RcLog log(rc, "BSlocalcord");
    const BSboolean collinear = BScollin(rc, P0, P1, P2);
    // Must be tested before collinear, which is also FALSE when the classifier fails.
    if (*rc != 0) return FALSE;
    // Collinear points would make X or Z a zero vector, and the divisions by lx and lz below would
    // fail.
    if (collinear) {
        *rc = BSFAIL;
        return FALSE;
    }
    double X[3], Q[3], Z[3], Y[3];
    sub3(X, P0, P1);
    const double lx = len3(X);
    for (double& x : X)
        x /= lx;
    sub3(Q, P0, P2);
    cross3(X, Q, Z);
    const double lz = len3(Z);
    for (double& z : Z)
        z /= lz;
    // Z and X are perpendicular unit vectors, so Y needs no scaling. Z is flipped only afterwards,
    // which leaves X and Y the same for both hands: a left-handed frame with X = (1,0,0) and Y =
    // (0,1,0) has Z = (0,0,-1).
    cross3(Z, X, Y);
    if (!*right_handed)
        for (double& z : Z)
            z = -z;
    std::memcpy(M, X, 3 * sizeof(double));
    std::memcpy(M + 3, Y, 3 * sizeof(double));
    std::memcpy(M + 6, Z, 3 * sizeof(double));
    return TRUE;
}

void BStrans2(const double* normal, int16_t right_handed, double* M, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BStrans2");
    double n[3], u[3], w[3];
    if (!BSbasisvect(rc, normal, n, u, w)) return;
    const double zero[3] = {0.0, 0.0, 0.0};
    // The origin with u and w as end points gives a frame whose Z is perpendicular to both. If
    // BSbasisvect fails, M is left untouched.
    BSlocalcord(rc, zero, u, w, &right_handed, M);
}

} // extern "C"
