// Test support: the suite runs at debug level 20 and every test must leave
// the block list empty with no guard damaged.
#pragma once

#include <string>

namespace splinemath_test {

// Guards of every listed block; empty when all are intact, else a message.
std::string damaged_blocks();

// Capture what a call prints on standard output.
template <class F>
std::string capture_stdout(F&& f);

} // namespace splinemath_test

#include "support/capture.h"
