/* The tolerance table, the integer settings and the error trace. */
#ifndef SPLINEMATH_BS_TOLERANCE_H
#define SPLINEMATH_BS_TOLERANCE_H

#include "bs_base.h"

SPLINEMATH_BEGIN_DECLS

/* Indices of the named tolerances in BSparameters. */
enum {
    BSTOLDIST = 1,      /* dist_tol, 1e-6 */
    BSTOLSQDIST = 2,    /* dist_sqtol, 1e-12 */
    BSTOLANGLE = 3,     /* angle_tol, 5e-7 */
    BSTOLPARALLEL = 4,  /* parallel_tol, 5e-7 */
    BSTOLSQANGLE = 5,   /* angle_sqtol, 2.5e-13 */
    BSTOLFINE = 6,      /* fine_tol, 1e-9 */
    BSTOLKNOT = 8,      /* knot_tol, 1e-6 */
    BSTOLOFFSET = 9,    /* offset_tol, 0.001 */
    BSTOLCHRDHT = 10,   /* chrdht_tol, 0.001 */
    BSTOLBASIS = 12,    /* basis_tol, 1e-6 */
    BSTOLARCLEN = 15,   /* arclen_tol, 0.001 */
    BSTOLZERO = 16,     /* zero_tol, 1e-14 */
    BSTOLENDPT = 18,    /* endpt_tol, 1e-6 */
    BSNUMTOLS = 19
};

/* The 19 library-wide tolerances, read directly by index. */
SPLINEMATH_API extern double BSparameters[19];

/* Three integer settings (100, 8, 1); only entry 2 is read: non-zero makes
   the line intersectors test end points first. */
SPLINEMATH_API extern int32_t BSiparameters[3];

/* One entry of the error trace: the failing routine's name and its code. */
typedef struct BSerrentry {
    char name[20];
    int32_t code;
} BSerrentry;

/* The error trace: the first 100 failures since load or BSdbginit. */
SPLINEMATH_API extern BSerrentry BSfile_name[100];
/* Number of entries of BSfile_name in use. */
SPLINEMATH_API extern int32_t BSerrcount;

/* Store value in tolerance entry index. rc: out, 27 and FALSE (table
   unchanged, nothing logged) for an index outside 0 to 18.
   index and value: in, by value. */
SPLINEMATH_API BSboolean BSchangepar(int32_t* rc, int32_t index, double value);

/* Set basis_tol to b and every entry derived from it (0, 1, 2, 3, 4, 5, 6, 7,
   8, 12, 13, 16, 18). b: in, by value; rc: out, the code of a failing
   BSchangepar. Returns TRUE when all were set. */
SPLINEMATH_API BSboolean BSchgdeppar(double b, int32_t* rc);

/* Console dialogue on standard input and output that changes basis_tol,
   dist_tol, chrdht_tol and offset_tol. End of input answers "n"; a number
   that does not scan leaves its tolerance unchanged. */
SPLINEMATH_API void BSchangetol(void);

/* Append (code, name) to the error trace unless it holds 100 entries or
   BSerrcount is negative. code, name: in. */
SPLINEMATH_API void BSdbgrc(int32_t code, const char* name);

/* Restart the error trace (BSerrcount = 0; old entries are overwritten). */
SPLINEMATH_API void BSdbginit(void);

/* Set the debug level BSdbglev to 0. */
SPLINEMATH_API void BSinit20(void);

/* Routines kept for clients that call them; they do nothing. */
SPLINEMATH_API void BSinit(void);
SPLINEMATH_API void BSglobals(void);
SPLINEMATH_API void BSlgdcantab(void);
SPLINEMATH_API void BSrootdatas(void);

SPLINEMATH_END_DECLS

#endif
