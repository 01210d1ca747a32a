/* libgroundwork: polar decomposition of affine matrices. */
#ifndef GROUNDWORK_AFFINE_H
#define GROUNDWORK_AFFINE_H

#include "groundwork_api.h"

/* The parts of an affine matrix A = T F R U K U^T: translation, rotation,
   stretch rotation, stretch factors and the sign of the determinant.
   Quaternions are (x, y, z, w). */
typedef struct AffineParts {
    double t[4]; /* translation x, y, z and 0 */
    double q[4]; /* rotation R */
    double u[4]; /* stretch rotation U */
    double k[4]; /* stretch factors x, y, z and 1 */
    double f;    /* +1.0, or -1.0 when the determinant is negative (F = f I) */
} AffineParts;

GROUNDWORK_BEGIN_DECLS

/* Decomposes matrix (in, 4 x 4 doubles row by row, the translation in the
   last column, the rest of the last row ignored) into parts (out). The
   upper 3 x 3 part A is split into A = f R S with R a rotation and S
   symmetric positive semi-definite (its polar decomposition; a singular A
   gets a rotation that is one of its polar factors), and S = U K U^T with U
   snuggled toward the simplest rotation that gives the same stretch. */
GROUNDWORK_API void decomp_affine(const double matrix[4][4], AffineParts* parts);

GROUNDWORK_END_DECLS

#endif
