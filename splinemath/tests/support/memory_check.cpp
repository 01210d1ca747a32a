/*
 * Checks the eight guard bytes on both sides of each listed block's payload and names damaged
 * blocks by list index.
 */
#include "support/memory_check.h"

#include <splinemath.h>

#include <cstring>

namespace splinemath_test {

std::string damaged_blocks() {
    std::string out;
    for (int i = 0; i < BSlist_al.count; ++i) {
        auto* base = static_cast<unsigned char*>(BSlist_al.pointers[i]) - 16;
        int32_t size;
        std::memcpy(&size, base, sizeof size);
        char front = static_cast<char>(base[8]);
        char rear = front == 'b' ? 'e' : 'f';
        bool ok = front == 'b' || front == 'd';
        // With size 24 the rear guard is bytes 40 to 47; an unknown front byte skips the loop, so
        // size goes unused.
        for (int k = 0; ok && k < 8; ++k) ok = base[8 + k] == front && base[16 + size + k] == rear;
        if (!ok) out += "block " + std::to_string(i) + " has a damaged guard\n";
    }
    return out;
}

} // namespace splinemath_test
