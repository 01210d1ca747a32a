/* Text form of curves and surfaces: writers, readers and their token
   routines. Numbers are written and read in the "C" locale whatever locale
   the process has set. */
#ifndef SPLINEMATH_BS_TEXT_H
#define SPLINEMATH_BS_TEXT_H

#include <stdio.h>

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Write a curve as text: the labelled form for people (labels, TRUE/FALSE,
   the name before and after) or the compact form that BSreadcv reads back.
   Every pole, weight and knot is written. Rational curves also get an
   "unweighted poles" block of the poles divided by their weights.
   file: in, null means standard error; name: in, text (null reads as "");
   curve: in, by address; labelled: in, by value; unused: not read (taken as
   a 32-bit value, which the wrappers pass as 0).
   Returns TRUE when written; FALSE, writing nothing, for an invalid record
   (null record, poles or knots; order below 2; num_poles below order or above
   1,000,000; rational without weights; num_knots other than order +
   num_poles; num_boundaries below 0 or above 10000, or boundaries without an
   array), and FALSE when the stream refused output. Sets no status code. */
SPLINEMATH_API BSboolean BSwrbscvwhx(FILE* file, const char* name, const BScurve* curve, BSboolean labelled,
                                     int32_t unused);

/* Surface twin of BSwrbscvwhx (read back by BSreadsf). Invalid: null record,
   poles or knots; an order below 2; a pole count below its order;
   u_num_poles * v_num_poles above 100,000,000; rational without weights; a
   knot count other than order + pole count; num_boundaries below 0 or above
   10000; boundaries without an array, or a boundary with a negative point
   count or without points. Returns TRUE when written. */
SPLINEMATH_API BSboolean BSwrbssfwhx(FILE* file, const char* name, const BSsurface* surface,
                                     BSboolean labelled, int32_t unused);

/* BSwrbscvwhx(file, name, curve, labelled, 0): same arguments and result. */
SPLINEMATH_API BSboolean BSprintbspc(FILE* file, const char* name, const BScurve* curve, BSboolean labelled);

/* BSwrbssfwhx(file, name, surface, labelled, 0): same arguments and result. */
SPLINEMATH_API BSboolean BSprintbsps(FILE* file, const char* name, const BSsurface* surface,
                                     BSboolean labelled);

/* Console dump of a curve: prints "file name?" on standard output, reads one
   token of at most 4095 characters from standard input as the file name and
   writes the curve there in the compact form. When no name is given, the name
   is longer or the file cannot be opened, says so on standard error and
   returns without writing. curve: in, by address. */
SPLINEMATH_API void BSprtbspcv(const BScurve* curve);

/* Console dump of a surface, as BSprtbspcv. surface: in, by address. */
SPLINEMATH_API void BSprtbspsf(const BSsurface* surface);

/* Write count bytes as tokens " 0x%x" (memory order), each group of eight
   led by 12 blanks, then a newline. file: in, null means standard error;
   bytes: in, by address; count: in, by value (32-bit; 0 or less writes only
   the newline). Returns the number of characters of the byte tokens. */
SPLINEMATH_API int32_t BSwritehex(FILE* file, const void* bytes, int32_t count);

/* Read a curve written in the compact form by BSwrbscvwhx. Tokens before the
   keyword "order" choose the number mode: "HEX nt" takes a value from the hex
   bytes that follow it (poles already weighted), "HEX" alone takes the
   decimal and skips the bytes. Poles come out weighted; boundaries are read
   and dropped. file: in (null reads as empty); curve: out, the record from
   BSdbgalloc, the caller's also after a failure (release with BSfreecv);
   rc: out: -13 allocation failed; -1 missing keyword or value, unreadable
   token, wrong knot count, num_poles below order, or a null curve argument
   (nothing allocated); 2 order below 1 or above 1000 (at once), or 1 or
   above 16 (after reading on); 6 num_poles above 10000; 49 a weight below
   0.001 or not a number. */
SPLINEMATH_API void BSreadcv(FILE* file, BScurve** curve, int32_t* rc);

/* Read a surface written in the compact form by BSwrbssfwhx; the marker
   tokens stand before "u_order". file: in; surface: out, as BSreadcv;
   rc: out: -13; -1 as BSreadcv, a knot count other than order + pole count,
   or a boundary header other than "boundary i num_points n"; 2 an order
   outside 2 to 16 or a pole count below its order; 6 more than 1,000,000
   poles; 49 a weight below 0.001 or not a number. */
SPLINEMATH_API void BSreadsf(FILE* file, BSsurface** surface, int32_t* rc);

/* Read one white-space-delimited token (at most 999 characters) as a double,
   in the "C" locale. file: in (null reads as empty); value: out, by address,
   0 when the token does not parse, untouched at end of file. Returns FALSE
   at end of file or for a token that does not parse, with messages on
   standard error. */
SPLINEMATH_API BSboolean BSreadd(FILE* file, double* value);

/* Read n bytes written by BSwritehex: for each, skip to the next "0x" and
   take the low byte of the hexadecimal number after it. With a null array
   each byte drops one token instead. file: in; bytes: out, n bytes or null;
   n: in, by value. Returns the number of bytes handled before a failed read
   or the end of file. */
SPLINEMATH_API int32_t BSreadhex(FILE* file, void* bytes, int32_t n);

/* Read n values in a number mode: 0 decimal tokens; 1 each value from the
   8 hex bytes after its decimal tokens; 2 the decimal tokens with their hex
   bytes skipped. Modes 1 and 2 fall back to 0 unless the token after the
   next one holds an 'x' (the look-ahead is given back to the stream, so
   pipes work). file: in; mode, n: in, by value (32-bit); values: out, n
   doubles. Returns TRUE when all n values (and in modes 1, 2 all 8n bytes)
   were read; FALSE otherwise, for a negative n and for another mode. */
SPLINEMATH_API BSboolean BSreadhexd(FILE* file, int32_t mode, int32_t n, double* values);

/* Skip the rest of the line, newline included, or to the end of file.
   file: in (null does nothing). */
SPLINEMATH_API void BSreadln(FILE* file);

SPLINEMATH_END_DECLS

#endif
