/* Closed-form intersection of a line segment with a bilinear quadrilateral
   (four corner points) or with a triangle (an apex and a base), as a start
   for Newton refinement: at most one hit, local parameters in [0, 1].

   Conventions of this header:
   - Points are three doubles. A quadrilateral is the array P00, P10, P01,
     P11 with P(a, b) = P00 + a E1 + b E2 + a b W, E1 = P10 - P00,
     E2 = P01 - P00, W = P11 - P10 - P01 + P00. A triangle is an apex A and a
     base B0, B1 with T(p, q) = A + p (B0 - A) + p q (B1 - B0). A segment is
     L0, L1 with L(s) = L0 + s (L1 - L0).
   - T (by value) is the caller's distance tolerance: a solution that had to
     be clamped back into [0, 1] is accepted only when the clamped surface
     point lies within T of the clamped segment point; the clamped flag is
     then 1 and the point is the surface point.
   - A patch or triangle of zero area (its normal vanishes) gives no hit.
   - No hit is not a failure: count 0 and rc 0. */
#ifndef SPLINEMATH_BS_LINEPATCH_H
#define SPLINEMATH_BS_LINEPATCH_H

#include "bs_base.h"

SPLINEMATH_BEGIN_DECLS

/* Segment against a quadrilateral that may have one collapsed edge (squared
   length below dist_sqtol), handled as the triangle whose apex is the mid
   point of that edge and whose base is the opposite edge. A segment shorter
   than sqrt(dist_sqtol) or two collapsed edges give no hit. For a triangle
   the triangle's (p, q) are written to a and b as they are (not mapped back
   onto the quadrilateral; the library's own refinement maps them).
   quad: in, 4 points; seg: in, 2 points; T: in, by value; count: out, by
   address (0 or 1); point: out; a, b, s: out, by address; clamped: out, by
   address; rc: out, set to 0, the codes of BSquadln2 (those of BSpoly3).
   Logs nothing itself. */
SPLINEMATH_API void BSquadln(const double* quad, const double* seg, double T, int32_t* count, double* point,
                             double* a, double* b, double* s, int16_t* clamped, int32_t* rc);

/* Segment L0-L1 against the quadrilateral P00, P10, P01, P11. A segment
   starting at P00 (within dist_sqtol) hits at a = b = s = 0. A nearly flat
   patch (|W|^2 <= 10 T^2) is intersected as the parallelogram P00, E1, E2:
   a segment parallel to it (within angle_tol) gives no hit, even in it.
   Otherwise the bilinear system is solved; of two roots the first inside
   [0, 1] is taken, so a segment crossing a twisted patch twice gives one hit.
   The segment parameter comes from the largest component of L1 - L0.
   count, point, a, b, s, clamped: out, by address; rc: out, codes of BSpoly3.
   Returns rc. Failures are logged as "BSquadln2". */
SPLINEMATH_API int32_t BSquadln2(const double* P00, const double* P10, const double* P01, const double* P11,
                                 const double* L0, const double* L1, double T, int32_t* count, double* point,
                                 double* a, double* b, double* s, int16_t* clamped, int32_t* rc);

/* Segment L0-L1 against the triangle A, B0, B1. A segment parallel to the
   triangle (within angle_tol) gives no hit; one starting at the apex (within
   dist_sqtol) hits at p = 0, q = 0.5, s = 0 with the point L0; a hit at the
   apex has p = 0, q = 0.5 and the point A. The segment parameter comes from
   the largest component of L1 - L0.
   A, B0, B1, L0, L1: in; T: in, by value; count, point, p, q, s, clamped:
   out, by address; rc: out, always 0 (no failure of its own). */
SPLINEMATH_API void BStrqdln2(const double* A, const double* B0, const double* B1, const double* L0,
                              const double* L1, double T, int32_t* count, double* point, double* p, double* q,
                              double* s, int16_t* clamped, int32_t* rc);

/* Parameter tolerances that correspond to the distance tolerance tol: tol
   divided by a length floored at 1. kind 2 (segment p1, p2): the third
   output from |p2 - p1|. kind 3 (triangle A = p1, B0 = p2, B1 = p3): the
   first output from |B0 - A|, the second from (|B1 - B0| + |B1 - A|) / 2.
   kind 4 (quadrilateral p1..p4 = P00, P10, P01, P11): the first from
   (|P10 - P00| + |P11 - P01|) / 2, the second from (|P01 - P00| +
   |P11 - P10|) / 2. Outputs the kind does not name, and points it does not
   need, are not touched.
   kind: in, by value; p1..p4: in; tol: in, by value; tol_1, tol_2, tol_s:
   out, by address; rc: out, always 0. */
SPLINEMATH_API void BSquadtol(int32_t kind, const double* p1, const double* p2, const double* p3,
                              const double* p4, double tol, double* tol_1, double* tol_2, double* tol_s,
                              int32_t* rc);

SPLINEMATH_END_DECLS

#endif
