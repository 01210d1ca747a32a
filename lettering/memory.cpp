/*
 * Wraps malloc and free so that a failed allocation surfaces as GMemoryException, answers code
 * page questions by resolving the ANSI aliases through GetACP, and sets the process locale at
 * load. allocate and fail_allocation share one countdown: a value of n makes the n-th following
 * allocation throw, and 0 disarms it.
 */
#include "detail.h"
#include "lettering.h"

#include "sorrelin/win32/codepage.h"

#include <cstdlib>
#include <clocale>
#include <cstring>

namespace lettering_detail {

namespace {
long fail_countdown = 0;
}

void* allocate(size_t bytes) {
    if (fail_countdown > 0 && --fail_countdown == 0) throw GMemoryException();
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) throw GMemoryException();
    return p;
}

void release(void* p) {
    std::free(p);
}

void fail_allocation(long n) {
    fail_countdown = n;
}

bool is_ansi(unsigned codePage) {
    return codePage == CP_ACP || codePage == CP_THREAD_ACP || codePage == GetACP();
}

int char_bytes(unsigned codePage, const char* s) {
    const auto b = static_cast<unsigned char>(s[0]);
    if (!b) return 1;
    const unsigned page = codePage == CP_ACP || codePage == CP_THREAD_ACP ? GetACP() : codePage;
    if (page == CP_UTF8) {
        const int want = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        int n = 1;
        // Stops at the first byte that is no continuation, so a cut sequence isn't read past its
        // terminator: E2 82 00 gives 2, not 3.
        while (n < want && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
            ++n;
        return n;
    }
    return IsDBCSLeadByteEx(page, b) && s[1] ? 2 : 1;
}

} // namespace lettering_detail

// The runtime's locale follows the user's for every category once the
// library is loaded, as the library's clients expect.
__attribute__((constructor)) static void attach_lettering() {
    std::setlocale(LC_ALL, "");
}
