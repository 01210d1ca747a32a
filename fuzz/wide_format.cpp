// The wide formatter's typed-argument form on any format and arguments.
// Input: one byte, the buffer size in units; one byte, the argument count
// (at most 15 taken); per argument a kind byte (Int, Int64, Double, Pointer,
// modulo 4) and 8 value bytes, little-endian (a pointer picks one of three
// texts: none, UTF-16, ANSI); the rest, the format in UTF-16LE.
// The result into the small buffer must be the cut of the result into a
// large one, and nothing may be written past either, nor anything at all
// for a bad format.
#include "sorrelin/win32.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kLarge = size_t(1) << 16;
constexpr WCHAR kUntouched = 0xA5A5;

// Each text ends within its array read as UTF-16 or as ANSI (a text of the
// other kind than its conversion is the caller's mistake, but no overrun).
const char16_t kWide[] = u"h\u00E9llo \U0001F600";
alignas(char16_t) const char kAnsi[6] = {'c', 'a', 'f', '\xE9', 0, 0};

void check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t count = data[0];
    size_t nargs = data[1] & 15, at = 2;
    std::vector<crt16::FormatArgument> args;
    for (; args.size() < nargs && at + 9 <= size; at += 9) {
        uint64_t bits = 0;
        for (int k = 0; k < 8; ++k)
            bits |= uint64_t(data[at + 1 + k]) << (8 * k);
        crt16::FormatArgument a{};
        a.kind = static_cast<crt16::FormatArgument::Kind>(data[at] % 4);
        switch (a.kind) {
        case crt16::FormatArgument::Int:
            a.i = static_cast<int32_t>(bits);
            break;
        case crt16::FormatArgument::Int64:
            a.i64 = static_cast<int64_t>(bits);
            break;
        case crt16::FormatArgument::Double:
            std::memcpy(&a.d, &bits, sizeof a.d);
            break;
        default: {
            const void* texts[] = {nullptr, kWide, kAnsi};
            a.p = texts[bits % 3];
        }
        }
        args.push_back(a);
    }
    std::vector<WCHAR> format;
    for (; at + 1 < size; at += 2)
        format.push_back(static_cast<WCHAR>(data[at] | data[at + 1] << 8));
    format.push_back(0);

    // The buffer of exactly count units, so that a write past it is caught.
    std::vector<WCHAR> small(count, kUntouched), large(kLarge + 1, kUntouched);
    errno = 0;
    const int r = crt16::_vsnwprintf(small.data(), count, format.data(), args.data(), args.size());
    const bool bad = r == -1 && errno == EINVAL;
    const int rl = crt16::_vsnwprintf(large.data(), kLarge, format.data(), args.data(), args.size());
    check(r >= -1 && r <= int(count));
    check(large[kLarge] == kUntouched);
    if (bad) {
        check(rl == -1);
        for (WCHAR u : small)
            check(u == kUntouched);
        return 0;
    }
    if (rl < 0 || size_t(rl) == kLarge) return 0; // no room for all or the terminator
    const size_t n = size_t(rl);
    check(large[n] == 0);
    check(r == (n <= count ? rl : -1));
    check(std::equal(small.begin(), small.begin() + std::min(n, count), large.begin()));
    if (n < count) check(small[n] == 0);
    return 0;
}
