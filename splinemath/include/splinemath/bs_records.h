/* Curve and surface records, their allocation, release and copies. */
#ifndef SPLINEMATH_BS_RECORDS_H
#define SPLINEMATH_BS_RECORDS_H

#include "bs_base.h"

SPLINEMATH_BEGIN_DECLS

/* A B-spline curve. Rational poles are stored multiplied by their weights. */
typedef struct BScurve {
    int16_t order;        /* degree + 1 */
    BSboolean periodic;
    BSboolean non_uniform;
    int32_t num_poles;
    double* poles;        /* num_poles points of 3 doubles */
    int32_t num_knots;    /* order + num_poles */
    double* knots;
    BSboolean rational;
    double* weights;      /* num_poles weights, null when not rational */
    BSboolean planar;
    BSboolean phy_closed;
    int16_t num_boundaries;
    double* boundaries;   /* num_boundaries pairs of parameters */
} BScurve;

/* One trimming boundary of a surface: num_points (u, v) pairs. */
typedef struct BSboundary {
    int32_t num_points;
    double* points;
} BSboundary;

/* A B-spline surface; pole (i, j) is at index i + j * u_num_poles. */
typedef struct BSsurface {
    int16_t u_order, v_order;
    BSboolean u_periodic, v_periodic;
    BSboolean u_non_uniform, v_non_uniform;
    int32_t u_num_poles, v_num_poles;
    double* poles;
    int32_t u_num_knots;
    double* u_knots;
    int32_t v_num_knots;
    double* v_knots;
    BSboolean rational;
    double* weights;
    BSboolean planar;
    BSboolean u_phy_closed, v_phy_closed;
    BSboolean pos_orient;
    BSboolean on_off;
    int16_t num_boundaries;
    BSboundary* boundaries;
} BSsurface;

/* Allocate a caller-owned curve with BSdbgalloc: the record (stored in *curve
   at once, its pointers null), poles (3*num_poles), weights (only when
   rational), knots (order+num_poles) and boundaries (2*num_boundaries, only
   when num_boundaries > 0). Sets rational and num_boundaries; the counts and
   other flags are the caller's to fill.
   order, num_poles, rational, num_boundaries: in, by value; curve: out;
   rc: out, -13 when an allocation failed (the partial record stays in *curve
   and BSfreecv releases it). */
SPLINEMATH_API void BSalloccv(int16_t order, int32_t num_poles, BSboolean rational,
                              int16_t num_boundaries, BScurve** curve, int32_t* rc);

/* Allocate a caller-owned surface: record, poles (3*u*v), weights (u*v, only
   when rational), u_knots, v_knots; never a boundary array (num_boundaries is
   not used). On success num_boundaries is 0, on_off and pos_orient 1.
   rc: out, -13 on exhaustion (partial record in *surface). */
SPLINEMATH_API void BSallocsf(int16_t u_order, int16_t v_order, int32_t u_num_poles,
                              int32_t v_num_poles, BSboolean rational, int16_t num_boundaries,
                              BSsurface** surface, int32_t* rc);

/* Release a curve from BSalloccv (boundaries, knots, weights, poles, record;
   only non-null arrays). rc: out, 3 for a null record. Returns TRUE always. */
SPLINEMATH_API BSboolean BSfreecv(int32_t* rc, BScurve* curve);

/* Release a surface from BSallocsf, boundary point arrays and boundary array
   included. rc: out, 3 for a null record. Returns TRUE always. */
SPLINEMATH_API BSboolean BSfreesf(int32_t* rc, BSsurface* surface);

/* Fill the arrays of the caller's scratch curve record from BSdbgsalloc:
   poles (3*num_poles), weights (when rational), knots (num_knots). Counts and
   boundaries are not touched. curve: in/out. rc: out, 33 on exhaustion
   (arrays made so far stay). Returns FALSE on failure. */
SPLINEMATH_API BSboolean BSstallcvfl(int32_t num_poles, BSboolean rational, int32_t num_knots,
                                     BScurve* curve, int32_t* rc);

/* Surface twin of BSstallcvfl; on success num_boundaries 0, on_off and
   pos_orient 1. rc: out, 33 on exhaustion. Returns FALSE on failure. */
SPLINEMATH_API BSboolean BSstallsffl(int32_t u_num_poles, int32_t v_num_poles, BSboolean rational,
                                     int32_t u_num_knots, int32_t v_num_knots, BSsurface* surface,
                                     int32_t* rc);

/* Free the scratch arrays of a curve filled by BSstallcvfl (knots, weights,
   poles), setting them null; the record and its boundaries stay.
   rc: out, 3 and FALSE for a null record. */
SPLINEMATH_API BSboolean BSstfrecvfl(int32_t* rc, BScurve* curve);

/* Free the scratch arrays of a surface filled by BSstallsffl.
   rc: out, 3 and FALSE for a null record. */
SPLINEMATH_API BSboolean BSstfresffl(int32_t* rc, BSsurface* surface);

/* Copy a curve into a target whose arrays the caller allocated. Boundaries
   are never copied: the target is left with none (its old array is not
   released). rc: out, 3 for a null target or target array, -2 for a rational
   source without weights. Fields copied before a failure stay copied. */
SPLINEMATH_API BSboolean BScv_copy(int32_t* rc, const BScurve* source, BScurve* target);

/* Copy a surface, trimming boundaries included (when both records have a
   boundary array), into the caller's allocated target. rc: out, 3 for a null
   target array, -2 for a source without weights or boundary points. */
SPLINEMATH_API BSboolean BSsf_copy(int32_t* rc, const BSsurface* source, BSsurface* target);

/* Move size bytes from source to destination; the ranges may overlap.
   size: in, by value (0 or less moves nothing). */
SPLINEMATH_API void BSblkmv(int32_t size, const void* source, void* destination);

SPLINEMATH_END_DECLS

#endif
