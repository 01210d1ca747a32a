// ANSI and UTF-16 conversions that always leave a terminated buffer.
#include "groundwork_convert.h"

#include "sorrelin/win32/codepage.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

bool high_surrogate(unsigned short u) {
    return u >= 0xD800 && u <= 0xDBFF;
}

// Each call of WideString or AnsiString overwrites the result of its previous call, and all
// threads share these buffers.
unsigned short wide_buffer[1024];
char ansi_buffer[1024];

} // namespace

// Converts straight into the buffer when the text fits; otherwise converts it whole in a vector
// and copies what fits.
extern "C" unsigned short* ConvertStrAtoW(const char* text, unsigned short* buffer, int bufferUnits) {
    if (!buffer || bufferUnits < 1) return buffer;
    buffer[0] = 0;
    if (!text || !*text) return buffer;
    if (MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, -1, buffer, bufferUnits) > 0) return buffer;
    try {
        // A zero output size asks for the needed length, terminator included because the input
        // length is -1.
        const int need = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, -1, nullptr, 0);
        if (need <= 0) {
            buffer[0] = 0;
            return buffer;
        }
        std::vector<unsigned short> all(size_t(need), 0);
        MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, -1, all.data(), need);
        // One unit is kept for the terminator: a buffer of 4 takes 3 units, or 2 if the third
        // would be a lone high surrogate.
        size_t n = size_t(bufferUnits - 1);
        if (n > 0 && high_surrogate(all[n - 1])) --n; // keep a surrogate pair whole
        std::memcpy(buffer, all.data(), n * sizeof(unsigned short));
        buffer[n] = 0;
    } catch (const std::bad_alloc&) {
        buffer[0] = 0;
    }
    return buffer;
}

extern "C" char* ConvertStrWtoA(const unsigned short* text, char* buffer, int bufferBytes) {
    if (!buffer || bufferBytes < 1) return buffer;
    buffer[0] = '\0';
    if (!text || !*text) return buffer;
    // No used-default flag: nothing reads it, and the UTF-8 page refuses
    // the call that asks for one.
    if (WideCharToMultiByte(CP_ACP, 0, text, -1, buffer, bufferBytes, nullptr, nullptr) > 0) return buffer;
    // Too long: take whole characters while their bytes fit.
    try {
        std::string out;
        char piece[16];
        // Reading text[i + 1] stays in bounds, since text[i] is not the terminator. A pair is
        // converted in one call, as its halves mean nothing alone.
        for (size_t i = 0; text[i];) {
            const int units =
                high_surrogate(text[i]) && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF ? 2 : 1;
            const int bytes =
                WideCharToMultiByte(CP_ACP, 0, text + i, units, piece, sizeof piece, nullptr, nullptr);
            // With a 4-byte buffer and 2-byte characters, the second would make 4 bytes against a
            // limit of 3, so one is kept.
            if (bytes <= 0 || out.size() + size_t(bytes) > size_t(bufferBytes - 1)) break;
            out.append(piece, size_t(bytes));
            i += size_t(units);
        }
        std::memcpy(buffer, out.data(), out.size());
        buffer[out.size()] = '\0';
    } catch (const std::bad_alloc&) {
        buffer[0] = '\0';
    }
    return buffer;
}

// The result is cut to 1023 units plus the terminator.
extern "C" unsigned short* WideString(const char* text) {
    return ConvertStrAtoW(text, wide_buffer, int(sizeof wide_buffer / sizeof wide_buffer[0]));
}

extern "C" char* AnsiString(const unsigned short* text) {
    return ConvertStrWtoA(text, ansi_buffer, int(sizeof ansi_buffer));
}
