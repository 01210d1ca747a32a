// Shared steps of the dense and banded least-squares routines.
#pragma once

#include <cstdint>

namespace splinemath::detail {

// Householder reflection of column k of the m x n matrix A, applied to the
// later columns and to the m x nrhs matrix B. Leaves the column alone when
// the denominator is not above zero_tol. Returns the new diagonal value c.
double householder_column(int32_t m, int32_t n, int32_t nrhs, double* A, double* B, int32_t k,
                          double zero_tol);

} // namespace splinemath::detail
