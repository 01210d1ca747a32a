/* Linking pieces (for example the pieces of an intersection curve found
   patch by patch) into chains by matching their end points in space, in the
   (u, v) parameters of one or two surfaces, or both. */
#ifndef SPLINEMATH_BS_LINK_H
#define SPLINEMATH_BS_LINK_H

#include "bs_base.h"

SPLINEMATH_BEGIN_DECLS

/* Pieces to link; n = num_pieces. End 2i is the start of piece i, end
   2i + 1 its end; every array below is indexed by end.
   mode: 0 match in space, 1 match (u, v) parameters, 2 match both.
   points: 2n points (3 doubles each), read in modes 0 and 2.
   num_uv: 1, or 2 when every end carries a second (u, v) pair.
   uv1: 2n (u, v) pairs, read in modes 1 and 2.
   uv2: 2n (u, v) pairs, read in modes 1 and 2 when num_uv is 2.
   end_flags: 2n flags; an end may be linked only when its flag is 1.
   uv_tol, uv2_tol: largest |du| and |dv| for uv1 and uv2.
   pt_tol: largest distance of two matching end points. */
typedef struct BSlinkin {
    int16_t mode;
    int32_t num_pieces;
    double* points;
    int16_t num_uv;
    double* uv1;
    double* uv2;
    int16_t* end_flags;
    double uv_tol;
    double uv2_tol;
    double pt_tol;
} BSlinkin;

/* Chains found; the caller provides the three arrays with room for n
   entries each. chain_sizes: pieces per chain. chain_pieces: the pieces of
   chain 0 in order, then those of chain 1, and so on. reversed: one flag per
   piece, 1 when it is traversed from its end to its start. */
typedef struct BSlinkout {
    int32_t num_chains;
    int32_t* chain_sizes;
    int32_t* chain_pieces;
    int16_t* reversed;
} BSlinkout;

/* Link the pieces of *in into chains, written to *out. A chain starts at the
   lowest-numbered piece in no chain yet and grows forward from its last
   piece's free end, then backward from its first piece's, each time taking
   the lowest-numbered free piece with a matching end (reversed when its end,
   or both its ends, match). Only pieces in no chain are candidates, so every
   piece is in exactly one chain and a closed loop comes out as one chain.
   in (in, by address), out (in/out, by address), rc (out, by address).
   rc: 0; -2 a null record, a mode outside 0..2, num_uv outside 1..2, a
   negative num_pieces or a null array that the mode reads (also an output
   array when n > 0); 33 scratch memory exhausted (more than 50 pieces);
   out->num_chains is then 0. */
SPLINEMATH_API void BSgen_link(const BSlinkin* in, BSlinkout* out, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
