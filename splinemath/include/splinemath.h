/* libsplinemath: B-spline curves and surfaces. */
#ifndef SPLINEMATH_H
#define SPLINEMATH_H

#include "splinemath/bs_base.h"
#include "splinemath/bs_records.h"
#include "splinemath/bs_tolerance.h"
#include "splinemath/bs_memory.h"
#include "splinemath/bs_legendre.h"
#include "splinemath/bs_legendre_roots.h"
#include "splinemath/bs_vector.h"
#include "splinemath/bs_sort.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_bezier.h"
#include "splinemath/bs_text.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_split.h"
#include "splinemath/bs_extend.h"
#include "splinemath/bs_degree.h"
#include "splinemath/bs_endweights.h"
#include "splinemath/bs_sfeval.h"
#include "splinemath/bs_normals.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_roots.h"

#include "splinemath/bs_linsys.h"
#include "splinemath/bs_newton.h"
#include "splinemath/bs_eigen.h"
#include "splinemath/bs_sfsplit.h"
#include "splinemath/bs_frames_compat.h"
#endif
