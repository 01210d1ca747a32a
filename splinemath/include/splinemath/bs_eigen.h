/* The 3 x 3 eigen-solver, the classification of point sets as one point, a
   line, a plane or a spatial set, and the axis of a conic's form.
   3 x 3 matrices are nine doubles stored row by row; eigenvectors are three
   vectors of three doubles, in the order of their eigenvalues. Scalars
   written as plain typed values are passed by value. */
#ifndef SPLINEMATH_BS_EIGEN_H
#define SPLINEMATH_BS_EIGEN_H

#include "bs_base.h"

SPLINEMATH_BEGIN_DECLS

/* Classifies n points (each divided by its weight when weights is not null)
   as coincident, collinear or coplanar within dist_tol, testing up to the
   maximum class: 1 tests for one point only, 2 for a point or a line, 3 and
   4 for a point, a line or a plane (they differ only in the deviation of
   class 4). Class codes: 1 coincident, 2 collinear, 3 coplanar, 4 none of
   the classes up to the maximum. Three points are always decided as a
   point, a line or a plane, whatever the maximum. Sets of up to 33 points
   need no scratch memory.
   n: in, by value (>= 1). points: in, 3n doubles. weights: in, n doubles or
   null. maxclass: in, by value, 1 .. 4. cls: out, the class (0 until one is
   decided). point: out, 3 doubles: the centroid; for two distinct points
   (after duplicates of four are removed) the first point, for three points
   in a plane the first point. vector: out, 3 doubles, written for classes 2
   to 4 when maxclass >= 2: the unit line direction, or the unit normal of
   the plane (of the best plane for class 4 with maxclass 3 or 4).
   deviation: out, by address; 0 except for class 4: with maxclass 1 the
   largest distance from the centroid, with 2 the largest distance from the
   fitted line, with 3 the larger one-sided distance from the fitted plane,
   with 4 the width of the slab that holds the points. rc: out.
   Codes: -2 maxclass outside 1 .. 4 or n < 1 (only cls written); 33 scratch
   memory (more than 33 points); -1 no eigenvalue; the codes of BSeig3x3,
   BSnorvec, BSsrtptslnv and BSdistptli. */
SPLINEMATH_API void BSlsqptlnpl(int32_t n, double* points, double* weights, int32_t maxclass, int32_t* cls,
                                double* point, double* vector, double* deviation, int32_t* rc);

/* Eigenvalues and eigenvectors of the 3 x 3 matrix M (meant for symmetric
   matrices). Values in order of decreasing magnitude; values whose signed
   square roots differ by at most dist_tol are merged into a double or
   triple value (the mean of their magnitudes). The vector of a simple value
   is a unit vector; the two vectors of a double value are null vectors of
   M - value I as they come from BSeigvcm3x3 (not normalised), or one of them
   the cross product of two others; a triple value gives the unit axes. For
   three simple values the third vector is oriented to make a right-handed
   set. Matrices with an entry above 1e12 are solved scaled by 1e-12.
   M: in, 9 doubles. count: out, by address, 3 on success, 0 when no values
   were found. values: out, 3 doubles. vectors: out, 9 doubles. rc: out.
   Codes: -1 a double eigenspace that cannot be completed; the codes of
   BSeigval3x3 and BSeigvcm3x3. */
SPLINEMATH_API void BSeig3x3(double* M, int32_t* count, double* values, double* vectors, int32_t* rc);

/* The three eigenvalues of M: its diagonal when all off-diagonal entries are
   below 1e-10 times the largest diagonal magnitude, else the real parts of
   the roots of the characteristic polynomial (BSrpoly), small coefficients
   flushed to 0; sorted by decreasing magnitude.
   M: in, 9 doubles. count: out, by address, 3 (0 on failure). values: out,
   3 doubles. rc: out; -2 values that cannot be ordered (NaN); the codes of
   BSrpoly. */
SPLINEMATH_API void BSeigval3x3(double* M, int32_t* count, double* values, int32_t* rc);

/* Eigenvectors of M for an eigenvalue of the given multiplicity, by complete
   pivoting of M - eigenvalue I: multiplicity 3 gives the unit axes (count
   3); 2 gives two independent null vectors, not normalised (count 2); 1
   gives one unit vector (count 1). A zero pivot (a null space larger than
   the multiplicity) counts its quotients as 0, which still yields null
   vectors.
   M: in, 9 doubles. eigenvalue, multiplicity: in, by value. count: out, by
   address. vectors: out, 3 doubles per vector. rc: out; -2 multiplicity
   other than 1, 2 or 3; -6 from BSnorvec. */
SPLINEMATH_API void BSeigvcm3x3(double* M, double eigenvalue, int32_t multiplicity, int32_t* count,
                                double* vectors, int32_t* rc);

/* The axis of a conic as the combination e0 A + e1 B of two vectors with dot
   products AA = A.A, AB = A.B, BB = B.B, for the eigenvalue lambda of the
   conic's form (the form has the matrix [2qG, (2q-1)G; (2q-1)G, 2qG] in the
   A, B coordinates). (e0, e1) is scaled so that e0 A + e1 B is a unit
   vector; both are 0 when that length is 0.
   rc: out, always 0. AA, AB, BB, q, G, lambda: in, by value. e0, e1: out, by
   address. Always returns TRUE. */
SPLINEMATH_API BSboolean BSeigcon(int32_t* rc, double AA, double AB, double BB, double q, double G,
                                  double lambda, double* e0, double* e1);

SPLINEMATH_END_DECLS

#endif
