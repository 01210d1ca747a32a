// Test support: the routine names in the error trace, oldest first.
#pragma once

#include <splinemath.h>

#include <string>
#include <vector>

namespace splinemath_test {

inline std::vector<std::string> trace_names() {
    std::vector<std::string> names;
    for (int32_t i = 0; i < BSerrcount && i < 100; ++i)
        names.emplace_back(BSfile_name[i].name);
    return names;
}

} // namespace splinemath_test
