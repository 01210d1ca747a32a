/* Sorting: 16-byte records through a comparison callback, point triples,
   doubles, index (tag) sorts, points along a line and a same-side test.

   rc: out, set to 0 on entry; a non-zero code is logged with BSdbgrc under
   the routine's own name (a failing inner routine logs under its own name
   first). Scalars written "int32_t n" are passed by value, "int32_t* n" by
   address. */
#ifndef SPLINEMATH_BS_SORT_H
#define SPLINEMATH_BS_SORT_H

#include "bs_base.h"

SPLINEMATH_BEGIN_DECLS

/* Comparison callback of BSsort: a and b point to 16-byte records (b may be
   a copy of a record held by the sort); returns a negative value when a
   sorts before b, 0 when they are equal, a positive value otherwise. Setting
   *rc to a non-zero value stops the sort at once. A plain C function pointer,
   so that C callers can pass one; data of the caller's own travels inside
   the records. */
typedef int32_t (*BSsortcmp)(const void* a, const void* b, int32_t* rc);

/* Sort n records of 16 bytes in place with cmp: an exchange sort below
   cutoff records, else a quicksort (pivot the larger of the first two
   distinct records) that sorts each part by the same rules. Not stable; a
   range whose records all compare equal is left unchanged. A comparison
   that is not a consistent order leaves the order undefined but never
   reaches outside the records.
   cutoff: in, by value; cmp: in; n: in, by value; records: in/out
   (16 n bytes); rc: out, the first non-zero code cmp sets (the records are
   then partly sorted; logged once for every level of nesting). */
SPLINEMATH_API void BSsort(int32_t cutoff, BSsortcmp cmp, int32_t n, void* records, int32_t* rc);

/* Sort n pointers to triples lexicographically by their triples (BStrplcomp,
   BSsort with cutoff 20); the triples are not moved.
   n: in, by value; triples: in/out (n pointers to 3 doubles); rc: out, 33
   when the scratch array cannot be had, also for n < 1 (pointers unchanged). */
SPLINEMATH_API void BSsorttrpls(int32_t n, double** triples, int32_t* rc);

/* Exact lexicographic comparison of a and b by x, then y, then z: -1 when a
   sorts first, 1 when b does or a compared coordinate is NaN, 0 when equal.
   a, b: in (3 doubles); rc: out, always 0. */
SPLINEMATH_API int32_t BStrplcomp(const double* a, const double* b, int32_t* rc);

/* Stable index sort: tags receives the permutation of 0 to *n - 1 that orders
   keys ascending; equal keys keep their input order. keys are not moved.
   rc: out, -2 when *n < 1 (FALSE); n: in, by address; keys: in (*n doubles);
   tags: out (*n 32-bit integers). Returns TRUE otherwise. */
SPLINEMATH_API BSboolean BStagsort(int32_t* rc, const int32_t* n, const double* keys, int32_t* tags);

/* Stable index sort of 32-bit integer keys, as BStagsort.
   n: in, by address; keys: in; tags: out; rc: out, -2 when *n < 1. */
SPLINEMATH_API void BStagsorti(const int32_t* n, const int32_t* keys, int32_t* tags, int32_t* rc);

/* Bottom-up merge sort of n doubles, ascending, through one scratch array.
   values: in/out; n: in, by value; rc: out, 33 when the scratch array cannot
   be had (values unchanged). */
SPLINEMATH_API void BSmergesort(double* values, int32_t n, int32_t* rc);

/* Quicksort of values[*low] to values[*high], ascending (first element as
   pivot). rc: out, always 0; low, high: in, by address; unused: not read;
   values: in/out. Returns TRUE. */
SPLINEMATH_API BSboolean BSquicksort(int32_t* rc, const int32_t* low, const int32_t* high, void* unused,
                                     double* values);

/* Order n points along direction: tags receives the stable permutation that
   sorts them by ascending coordinate c, c the index of the largest direction
   component (ties to the lower index), whatever the sign of the direction.
   n: in, by value; points: in (3n doubles); weighted: in, by value (divide by
   the weights first); weights: in (read when weighted); direction: in;
   tags: out (n integers); rc: out, -2 when n < 2, 33 when more than 500
   points and no scratch memory. */
SPLINEMATH_API void BSsrtptslnv(int32_t n, const double* points, BSboolean weighted, const double* weights,
                                const double* direction, int32_t* tags, int32_t* rc);

/* Order n points along the line from point 0 to the first point distinct
   from it (squared distance above dist_sqtol; point 1 when none is), as
   BSsrtptslnv. n: in, by value; weighted: in, by value; points, weights: in;
   tags: out; rc: out, -2 when n < 2, -6 when the direction is a zero vector,
   33 from BSsrtptslnv. */
SPLINEMATH_API void BSsortptsln(int32_t n, BSboolean weighted, const double* points, const double* weights,
                                int32_t* tags, int32_t* rc);

/* TRUE when every point lies strictly on the same side of the line through
   p0 and p1 as points[0] (TRUE for one point); a point on the line gives
   FALSE. rc: out, -2 when *n < 1 (FALSE); p0, p1: in; n: in, by address;
   points: in (*n pointers to 3 doubles). */
SPLINEMATH_API BSboolean BSssln(int32_t* rc, const double* p0, const double* p1, const int32_t* n,
                                const double* const* points);

SPLINEMATH_END_DECLS

#endif
