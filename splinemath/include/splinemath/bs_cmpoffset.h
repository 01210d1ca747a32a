/* Offsets of compound chains: ordered lists of planar curves, each ending
   where the next begins, offset as one object. Every element has its own
   distance and kind: 51 an ordinary element (offset at its distance), 52 a
   fillet rebuilt between the offsets of its neighbours, 53 a transition
   whose distance runs linearly in arc length from the previous element's
   to the next one's. Every corner is joined by its class (BSzigzag: 1
   smooth, 2 inside, 3 outside) and a closed chain is closed at its seam.

   Walk state shared by the chain walk and its corner treatments: the piece
   count, the source list (per piece the caller's index of its element, or
   the join kind of a bridge: -61 straight, -62 sharp polyline, -63 arc,
   -64 conic) and the distance list (per piece its element's distance; a
   bridge the larger of its neighbours'). pending_trim and pending_point
   carry an inside corner's crossing to the next corner, where the start of
   the last piece is cut back to its closest point to pending_point.

   The corner treatments and the closing work on copies; each result is a
   new BSalloccv curve that the caller releases (null: no change, or no such
   piece); they append to the source and distance lists themselves and
   leave every result null on failure. Doubles are passed by value, the
   piece count by address. Everything works in the xy frame with the chain
   in the plane z = const; z is set to 0 for tests and restored. Every
   routine sets *rc to 0 first and logs a non-zero code with BSdbgrc under
   its own name. */
#ifndef SPLINEMATH_BS_CMPOFFSET_H
#define SPLINEMATH_BS_CMPOFFSET_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Joins the new offset N to the last piece L at a smooth corner: ends that
   meet stay; otherwise equal distances (within dist_tol) snap the ends
   together (L's last pole onto N's start; when L is curved and N a 2-pole
   line, N's first pole onto L's end, so that an arc keeps its shape), and
   different distances extend and trim them (BSexttrmcmp), with a straight
   bridge where they still part. A pending trim cuts L's start first.
   last, next: in; dist_last, dist_next: by value; index: N's source index;
   pending_trim: in/out, cleared; pending_point: in; count, src, dist: the
   walk state, in/out; result1: out, L's new form; result2, result3: out,
   N's new form, or the bridge then N's new form (two pieces appended);
   rc: out. Codes: -2 a null or unsound argument; codes of the routines
   called (-13 and 33 on exhausted memory). */
SPLINEMATH_API void BScmpmrgoff(BScurve* last, BScurve* next, double dist_last, double dist_next,
                                int32_t index, int16_t* pending_trim, const double* pending_point,
                                int32_t* count, int32_t* src, double* dist, BScurve** result1,
                                BScurve** result2, BScurve** result3, int32_t* rc);

/* Joins the new offset N to the last piece L at an inside corner: trims
   them at their crossing (BScvinttrmd; L's end pole then snapped to N's
   point nearest the crossing); failing that, trims N against the piece
   before the last P, L then becoming a point curve at the crossing (the
   corner swallowed it); failing that, extends and trims L and N
   (BSexttrmcmp), with a straight bridge where they still part.
   before: in, P or null (fewer than two pieces); last, next: in;
   join_mode: by value (1 first corner, 2 later, 3 and 4 both trimmed at
   once); dist_before, dist_last, dist_next: by value; index: N's source
   index; count, src, dist: the walk state; pending_trim, pending_point:
   in/out; result1: P's new form (when given); result2: L's; result3: N's,
   or the bridge with N's in result4; rc: out. Codes: -2 a null or unsound
   argument; codes of BScvinttrmd other than -12 and of the routines
   called. */
SPLINEMATH_API void BScmpintoff(BScurve* before, BScurve* last, BScurve* next, int32_t join_mode,
                                double dist_before, double dist_last, double dist_next, int32_t index,
                                int32_t* count, int32_t* src, double* dist, int16_t* pending_trim,
                                double* pending_point, BScurve** result1, BScurve** result2,
                                BScurve** result3, BScurve** result4, int32_t* rc);

/* Joins the new offset N to the last piece L at an outside corner: with
   corner_mode 0 both are extended along their polynomials until they meet
   (BSpolyxcvcv; a 2-pole line stays a 2-pole line), knots then 0 to 1;
   with rounded corners, or when they do not meet, the gap is bridged
   (BSofk3arc). A pending trim cuts L's start first.
   prev_element, element: in, the input elements at the corner; last, next:
   in; corner_mode (low 16 bits), side (+1 or -1): by value; dist_last,
   dist_next: by value; normal: in; index: N's source index;
   pending_trim: in/out, cleared; pending_point: in; count, src, dist: the
   walk state; result1: L's new form; result2: N's, or the bridge (source
   its join kind) with N's in result3; rc: out. Codes: -2 a null or unsound
   argument; codes of BSpolyxcvcv other than -12 and of the routines
   called; -1 from BSofk3arc. */
SPLINEMATH_API void BScmpextoff(BScurve* prev_element, BScurve* element, BScurve* last, BScurve* next,
                                int16_t corner_mode, double dist_last, double dist_next, const double* normal,
                                int32_t side, int32_t index, int16_t* pending_trim,
                                const double* pending_point, int32_t* count, int32_t* src, double* dist,
                                BScurve** result1, BScurve** result2, BScurve** result3, int32_t* rc);

/* Closes a closed chain's offset at its seam, between the last piece L and
   the first piece F, by the class of the seam of the input elements:
   smooth trims at a crossing, or extends and trims, or snaps the ends;
   inside trims at the crossing, tries the second piece S against L and F
   against the piece before the last P (g of 4 or more; the swallowed
   piece becomes a point curve), then extends and trims (a straight bridge
   where they still part); outside extends to a sharp corner (corner_mode
   0) or bridges. Only a bridge is appended.
   last_element, first_element: in; before (P), second (S): in, or null
   with two pieces or fewer; last, first: in; dist_before, dist_last,
   dist_first, dist_second: by value; num_elements (g), corner_mode (low
   16 bits), side: by value; normal: in; count, src, dist, pending_trim,
   pending_point: the walk state; result1 to result4: out, the new forms of
   P, L, F and S (copies when unchanged; results 1 and 4 null when P and S
   are); result5: out, the bridge or null; rc: out. Codes: -2 a null or
   unsound argument; codes of the routines called. */
SPLINEMATH_API void BScmpoffcls(BScurve* last_element, BScurve* first_element, BScurve* before, BScurve* last,
                                BScurve* first, BScurve* second, double dist_before, double dist_last,
                                double dist_first, double dist_second, int32_t num_elements,
                                int16_t corner_mode, const double* normal, int32_t side, int32_t* count,
                                int32_t* src, double* dist, int16_t* pending_trim, double* pending_point,
                                BScurve** result1, BScurve** result2, BScurve** result3, BScurve** result4,
                                BScurve** result5, int32_t* rc);

/* The chain walk: offsets the g elements (already in the xy frame) one
   after the other by their kinds, joins each new piece to the one before
   by the class of their corner, and closes a closed chain. A closed chain
   starting with a fillet is walked from its second element and its pieces
   rotated back into chain order. A transition element whose parameters
   do not run over 0 to 1 is offset over [0, 1] and mapped back.
   num_elements (g): by value; curves: in, g elements in chain order;
   kinds, distances: in, indexed by the caller's element index; index_list:
   in, the g caller indices; side (+1 or -1): by value; normal: in;
   corner_mode, closed: by value; num_pieces: out; pieces: out, the
   caller's 2g + 1 slots (nulled on entry), new BSalloccv curves the caller
   releases, those built so far kept on failure; piece_src: out; rc: out.
   Codes: -6 an open chain with a fillet at an end, two elements that are
   both transitions, a closed chain starting with two fillets; -2 an
   element kind other than 51, 52 or 53, g below 2, a null or unsound
   argument; -1 a fillet corner that BSxln cannot place; 33 scratch memory;
   codes of the routines called. */
SPLINEMATH_API void BScmpcvoff1(int32_t num_elements, BScurve** curves, const int32_t* kinds,
                                const int32_t* index_list, int32_t side, const double* normal,
                                const double* distances, int16_t corner_mode, int16_t closed,
                                int32_t* num_pieces, BScurve** pieces, int32_t* piece_src, int32_t* rc);

/* Offsets a planar chain of n curves as one object: the chain is moved
   into the xy frame of normal, degenerate elements are dropped (no piece;
   src_index skips them), the rest walked (BScmpcvoff1) and moved back; in
   loop modes 1 and 2 the pieces are merged, a closed chain whose offset
   begins inside a loop is restarted, the self-intersection loops cut away
   and the kept parts returned as pieces (loop mode 1 also returns the
   inner loops' curves). Distances at most dist_tol (the one distance
   below it) give copies of the chain with src_index 0 to n - 1.
   num_curves (n): by value; curves: in; side: by value, non-zero side +1;
   normal: in; distances, kinds: in, per element, or their first entries
   for all with one_distance; corner_mode (0 sharp, else arcs), loop_mode,
   closed: by value; num_out: out; out_curves: out, 2n + 1 slots, nulled
   on entry, new BSalloccv curves the caller releases (also those left on
   failure); src_index: out, 2n + 1 entries; num_loops: out, the inner
   loops found (loop modes 1 and 2); loop_counts, loop_curves, loop_src:
   out, written in loop mode 1 only, 2n + 1 entries each; rc: out.
   Codes: -2 n below 2, a negative distance, a null argument, a loop stage
   that would write more than 2n + 1 entries (nothing written then); 47
   the returned pieces do not connect within dist_tol (they are returned);
   -13, 33 memory; codes of the walk and the routines called. */
SPLINEMATH_API void BScmpcvoffl(int32_t num_curves, BScurve** curves, int16_t side, const double* normal,
                                const double* distances, int16_t one_distance, const int32_t* kinds,
                                int16_t corner_mode, int16_t loop_mode, int16_t closed, int32_t* num_out,
                                BScurve** out_curves, int32_t* src_index, int32_t* num_loops,
                                int32_t* loop_counts, BScurve** loop_curves, int32_t* loop_src, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
