/* Offsets of one planar curve at a constant distance. Side +1 puts the
   offset on the side of T x N (T the unit tangent, N the plane's unit
   normal): the right of the direction of travel seen against N. The
   entries that find the plane orient N so that the side point lies on side
   +1. A negative distance offsets by |dist| on the other side; corners are
   classified for the side actually used.

   Ownership: out is a BSalloccv curve the caller releases with BSfreecv;
   the loop list is a BSdbgalloc array of *num_loops BSalloccv curves: the
   caller releases each curve with BSfreecv, then the array with BSdbgfree.
   The entries null *loops and set *num_loops to 0 on entry; after a
   failure *out and *loops are null and *num_loops is 0.

   Corner mode 1 rounds the bridge of an outside corner with an arc, any
   other value makes sharp corners. Loop mode 1 removes self-intersection
   loops and returns the inner loops, 2 removes them and returns none, any
   other value leaves the offset as it is. Every routine sets *rc to 0 first
   and logs a non-zero code with BSdbgrc under its own name. Scalars are
   passed by value unless "by address" is said. */
#ifndef SPLINEMATH_BS_CVOFFSET_H
#define SPLINEMATH_BS_CVOFFSET_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Offsets curve by *dist towards side_pt in the plane of its poles
   (BScvoff3d with the plane needed and found).
   rc: out; curve: in; dist: in, by address; side_pt: in, 3 doubles;
   corner_mode: in, by address (only 1 rounds); loop_mode: in, by address;
   out, num_loops, loops: out, by address. Returns TRUE when *rc is 0.
   Codes: as BScvoff3d. */
SPLINEMATH_API BSboolean BScvoffset(int32_t* rc, BScurve* curve, double* dist, double* side_pt,
                                    int32_t* corner_mode, int16_t* loop_mode, BScurve** out,
                                    int32_t* num_loops, BScurve*** loops);

/* Offsets curve by dist. With normal_given the plane's normal is normal and
   *side picks the side (non-zero +1, 0 -1); planarity is not tested and the
   curve is offset in the xy plane of the normal's frame. Without it the
   plane and normal come from the curve and side_pt, and on success *side
   becomes 1 when side +1 was used (every positive dist), else 0.
   curve: in; dist: by value; side_pt: in, 3 doubles; normal_given,
   corner_mode (only 1 rounds), loop_mode: by value; side: in/out, by
   address; normal: in, 3 doubles, read only with normal_given; out,
   num_loops, loops: out, by address; rc: out. Codes: as BScvoff3d; -1
   releasing a copy. */
SPLINEMATH_API void BScvoffsetd(BScurve* curve, double dist, const double* side_pt, int16_t normal_given,
                                int32_t corner_mode, int16_t loop_mode, int16_t* side, double* normal,
                                BScurve** out, int32_t* num_loops, BScurve*** loops, int32_t* rc);

/* The single-curve offset: the clamped copy of curve is moved into the xy
   frame of its plane, offset there (BSxycvoff), moved back; a closed curve
   whose offset starts inside a loop (its start tangent reversed, or the
   line from the curve's start to the offset's start crossing the offset)
   is restarted midway between its two smallest self-intersection
   parameters, knots then 0 to 1; then the loops are removed (BSofrmlp3)
   in loop modes 1 and 2. A closed offset reversed all along (turned inside
   out) has no valid part: -1. The result's planar flag is 0 for 2 poles,
   else the planarity of its poles.
   curve: in; dist: by value; corner_mode, loop_mode: by value (corner mode
   1 rounds, any other value sharp); need_plane: by value, non-zero: the
   poles must be planar (BStst_plan) or collinear; side_pt: in, 3 doubles;
   normal: 3 doubles, out when normal_given is 0 and need_plane non-zero
   (unit, oriented so that side_pt lies on side +1), else in; normal_given:
   by value; side: by address, out when normal_given is 0, else in (+1 or
   -1); frame: 9 doubles, the rotation into the xy frame (BStrans2), out
   when normal_given is 0, else in; out, num_loops, loops: out, by address;
   rc: out. Codes: -2 need_plane with a curve neither planar nor collinear,
   need_plane and normal_given both 0, a null or unsound argument; -1 an
   offset reversed all along, a failure of the loop removal, releasing a
   temporary; 33 scratch memory for the restart; codes of the routines
   called (-13, 33, -6 and the like). */
SPLINEMATH_API void BScvoff3d(BScurve* curve, double dist, int16_t corner_mode, int16_t loop_mode,
                              int16_t need_plane, const double* side_pt, double* normal, int16_t normal_given,
                              int32_t* side, double* frame, BScurve** out, int32_t* num_loops,
                              BScurve*** loops, int32_t* rc);

/* Offsets a curve in the xy plane by dist on side: cut into pieces at its
   interior knots of multiplicity order - 1, each piece prepared and offset
   within offset_tol (BSspnoffset), consecutive offsets joined at their
   corner (BS2cvsoffpg: smooth kept, inside trimmed, outside bridged) and
   strung into one curve whose parameters follow the input's: a bridge at a
   junction u takes u - m to u + m, a gap line after a trimmed corner u to
   u + m (m = 1.1 x the insert's knot tolerance). Degenerate pieces are
   skipped. A physically closed input is closed at its seam (BSofmkcls).
   |dist| below zero_tol gives a copy.
   curve: in (weights nulled when not rational); dist, corner_mode, side:
   by value (side +1 or -1); normal: in, 3 doubles ((0, 0, 1) for the xy
   plane); out: out, by address; rc: out. Codes: -2 a null or unsound
   argument, every piece degenerate; -1 reparametrising; 33 scratch memory;
   codes of BSbreakcv, the piece offset, the corner join, the merges and the
   closing. On failure *out is null. */
SPLINEMATH_API void BSxycvoff(BScurve* curve, double dist, int16_t corner_mode, const double* normal,
                              int32_t side, BScurve** out, int32_t* rc);

/* Closes the offset of a closed curve at its seam, classed by BSzigzag on
   the curve's end and start tangents (a smooth seam whose offset ends lie
   apart by the sign of its turn): smooth keeps the offset, inside cuts the
   overlapping ends at their crossing (a gap line where the cut ends still
   lie apart), outside bridges the gap (BSofk3arc; the join allows 5 x
   dist_tol, restored exactly) and the result runs from t0 to the offset's
   end less m. The result's end poles are set to their mean and phy_closed
   to 1. An open curve gives a copy of the offset.
   curve: in; offset: in/out, may be trimmed, reparametrised, its
   phy_closed cleared; last_piece, first_piece: in, the pieces meeting at
   the seam (the curve itself for one piece); normal: in; corner_mode,
   dist, side: by value; out: out, by address, a new BSalloccv curve; rc:
   out. Codes: -6 an inside seam whose crossing the span tests cannot find;
   -1 no crossing and no overlap, the bridge not meeting the offset; -2 a
   null or unsound argument; 33 scratch memory; codes of the routines
   called. */
SPLINEMATH_API void BSofmkcls(BScurve* curve, BScurve* offset, const BScurve* last_piece,
                              const BScurve* first_piece, const double* normal, int32_t corner_mode,
                              double dist, int32_t side, BScurve** out, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
