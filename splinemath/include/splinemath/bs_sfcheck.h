/* Check of a B-spline surface for the defects that break later algorithms,
   with repair of the removable ones in a copy. */
#ifndef SPLINEMATH_BS_SFCHECK_H
#define SPLINEMATH_BS_SFCHECK_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Check surface and, by level, repair a copy of it in out.
   surface: in. level: in, by value: 0 check only (out is a plain copy and
   the checks stop at the first defect that a repair would remove), 1 check
   and repair, 2 repair pole rows and spans but skip the knot checks, 3 as 1
   and also set vanishing weights to 0.95 and rebuild bad knot vectors from
   chord lengths instead of sorting them. out: out, the caller's surface
   with arrays at least as large as the input's. status: out, by address:
   -1 an order outside 2 .. 16; -2 fewer poles than the order; -3 a knot
   count other than order + poles; 4 a weight below 2.220446049250313e-16
   (the routine ends there below level 3); 5 an empty parameter range; 16 a
   boundary curve of the input that meets itself (tested only when nothing
   else was found); otherwise a knot status (0; 2 knots out of order, an
   empty end span or a run of more than order - 1 equal interior knots that
   is not removed; 9 runs of order equal knots removed, their straddling
   poles coinciding) plus a pole status (0; 1 repeated boundary pole rows or
   interior spans collapsed to a point, removed from level 1 on, never below
   two rows; 6 a span collapsed in every row's end pairs but not as a
   whole). Poles coincide within chrdht_tol (weights divided out), knots
   within the surface's knot tolerance (BSsfkttol2). A removed span takes
   its order - 1 end knots with it and the later knots move down by its
   length, so the rest of the surface keeps its shape. A direction left with
   fewer poles than its order gets that many as order and clamped knots on
   the input's range.
   rc: out, 0, -2 a level outside 0 .. 3, 3 a null record or array, -1
   counts inconsistent after the repairs, -13 the work arrays of a surface
   above 600 poles, 33 scratch memory, the codes of BSsf_copy, BSsfkttol2,
   BSdelpolsf2, BSmergesort, BSchrdlkts, BSchrdlskts, BSconstprcv,
   BStstcvdegn and BScv_slfint. */
SPLINEMATH_API void BSchkfxsf(const BSsurface* surface, int16_t level, BSsurface* out, int16_t* status,
                              int32_t* rc);

SPLINEMATH_END_DECLS

#endif
