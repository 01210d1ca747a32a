// The kernel's view of this process's address space.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace sorrelin_test {

// The permissions ("rw-p", "---p") of the mapping holding address, or ""
// when no mapping does.
inline std::string protection_at(const void* address) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    const uintptr_t a = uintptr_t(address);
    while (std::getline(maps, line)) {
        std::istringstream in(line);
        std::string range, perms;
        in >> range >> perms;
        const size_t dash = range.find('-');
        const uintptr_t lo = std::stoull(range.substr(0, dash), nullptr, 16);
        const uintptr_t hi = std::stoull(range.substr(dash + 1), nullptr, 16);
        if (a >= lo && a < hi) return perms;
    }
    return "";
}

} // namespace sorrelin_test
