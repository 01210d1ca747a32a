/* Base types and the export macro of libsplinemath. */
#ifndef SPLINEMATH_BS_BASE_H
#define SPLINEMATH_BS_BASE_H

#include <stdint.h>

#if defined(SPLINEMATH_BUILDING) || defined(__GNUC__)
#define SPLINEMATH_API __attribute__((visibility("default")))
#else
#define SPLINEMATH_API
#endif

#ifdef __cplusplus
#define SPLINEMATH_BEGIN_DECLS extern "C" {
#define SPLINEMATH_END_DECLS }
#else
#define SPLINEMATH_BEGIN_DECLS
#define SPLINEMATH_END_DECLS
#endif

/* The library's 16-bit boolean: TRUE is 1, FALSE is 0. */
typedef int16_t BSboolean;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

/* Status codes shared by the whole library (a routine's own codes are given
   with its declaration). */
enum {
    BSSUCC = 0,          /* success */
    BSNOSTKMEMORY = 33,  /* scratch memory exhausted */
    BSNOMEMORY = -13,    /* memory for a caller-owned result exhausted */
    BSINARG = -2,        /* invalid argument or degenerate range */
    BSFAIL = -1,         /* input rejected or no result; text format error */
    BSINVORDER = 2,      /* order or degree outside the supported range */
    BSNULL = 3,          /* a required record or array is null */
    BSTOOMANYPLS = 6,    /* too many poles for the text reader */
    BSINVTOLINDEX = 27,  /* tolerance index outside 0 to 18 */
    BSLOWWEIGHT = 49,    /* a weight below 0.001 in the text reader */
    BSDIVZERO = -5,      /* a vanishing divisor */
    BSDEGEN = -6,        /* a vector of zero length */
    BSNOSPAN = -11,      /* no knot span holds the parameter */
    BSNOPOINT = -12      /* the asked-for point does not exist */
};

#endif
