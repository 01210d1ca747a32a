// GUserText: the multi-byte forms, truncation to a byte size and the
// stream form.
#include "detail.h"
#include "lettering.h"

#include "sorrelin/win32/codepage.h"

#include <algorithm>
#include <climits>
#include <cstring>

using lettering_detail::allocate;
using lettering_detail::is_ansi;
using lettering_detail::release;

namespace {

// The text in codePage in a new buffer, or null when the page is refused.
char* multi_byte(const unsigned short* text, int32_t length, unsigned codePage) {
    // Passing length + 1 converts the terminator as well, so size already has room for it and the
    // result is a proper C string. The caller owns the buffer and hands it to release.
    const int size = WideCharToMultiByte(codePage, 0, text, length + 1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return nullptr;
    auto* p = static_cast<char*>(allocate(static_cast<size_t>(size)));
    WideCharToMultiByte(codePage, 0, text, length + 1, p, size, nullptr, nullptr);
    return p;
}

} // namespace

// Built on first use and kept until the text changes. The object owns the result, so callers must
// not free it or hold it across a change. It is null when the conversion fails, and the next call
// then tries again.
GUserText::operator const char*() {
    if (!m_typeCast) m_typeCast = multi_byte(m_text, m_length, CP_ACP);
    return m_typeCast;
}

// The count includes the terminator, so it is the size to pass to GetDataAsCodePage: "abc" in a
// single-byte page needs 4. Zero means the page was refused.
int GUserText::GetBytesNeededForCodePage(unsigned codePage) const {
    return WideCharToMultiByte(codePage, 0, m_text, m_length + 1, nullptr, 0, nullptr, nullptr);
}

int GUserText::GetDataAsCodePage(char* buffer, unsigned bufferBytes, unsigned codePage) const {
    if (!buffer || bufferBytes == 0) return 0;
    // The held copy is the ANSI form: it serves only the ANSI page.
    if (m_typeCast && is_ansi(codePage)) {
        const size_t n = std::strlen(m_typeCast);
        // Strictly less, because the terminator needs a byte too.
        if (n < bufferBytes) {
            std::memcpy(buffer, m_typeCast, n + 1);
            return 1;
        }
        buffer[0] = 0;
        return 0;
    }
    // The platform call takes a signed size, so larger buffers are presented as INT_MAX bytes.
    const int room = static_cast<int>(std::min<unsigned>(bufferBytes, INT_MAX));
    if (WideCharToMultiByte(codePage, 0, m_text, m_length + 1, buffer, room, nullptr, nullptr) != 0) return 1;
    // A conversion that runs out of room may already have written part of the text; this leaves
    // the caller an empty string in place of an unterminated one.
    buffer[0] = 0;
    return 0;
}

int GUserText::GetDataAsUnicode(unsigned short* buffer, unsigned bufferBytes) const {
    if (!buffer) return 0;
    // bufferBytes is in bytes, not units: "abc" needs 8 with its terminator. The sum is done in 64
    // bits so that doubling a long length cannot wrap. A buffer too small even for a terminator is
    // left untouched.
    if (bufferBytes < 2 * static_cast<uint64_t>(m_length) + 2) {
        if (bufferBytes >= 2) buffer[0] = 0;
        return 0;
    }
    std::memcpy(buffer, m_text, (static_cast<size_t>(m_length) + 1) * sizeof(unsigned short));
    return 1;
}

// maxBytes includes the terminator. For the ANSI page the work is done on the held type-cast copy
// itself, which the object owns, so only the form for another page is released here.
GUserText& GUserText::TruncateToCodePageSize(int maxBytes, unsigned codePage) {
    const bool ansi = is_ansi(codePage);
    char* form =
        ansi ? const_cast<char*>(static_cast<const char*>(*this)) : multi_byte(m_text, m_length, codePage);
    if (!form || maxBytes < 2) {
        // Nothing fits besides the terminator, or the page is refused.
        if (!ansi) release(form);
        m_length = 0;
        m_text[0] = 0;
        ClearTypeCastBuffer();
        return *this;
    }
    // Keep whole characters while they and the terminator fit.
    size_t p = 0;
    while (form[p]) {
        const size_t step = static_cast<size_t>(lettering_detail::char_bytes(codePage, form + p));
        // One byte is set aside for the terminator. With maxBytes 4 and two-byte characters, the
        // first ends at 2, the second would end at 4 and exceeds 3, so one character is kept.
        if (p + step > static_cast<size_t>(maxBytes) - 1) break;
        p += step;
    }
    // The whole form fits, so the text stays exactly as it was.
    if (!form[p]) {
        if (!ansi) release(form);
        return *this;
    }
    form[p] = 0;
    // Bytes and units do not correspond one to one, so the kept part is converted back from the
    // cut form and not counted off in m_text. A character the page lacks therefore returns as its
    // substitute. With p at 0 nothing is converted, and n = 1 stands for the terminator alone.
    const int n = p ? MultiByteToWideChar(codePage, MB_PRECOMPOSED, form, -1, m_text, m_capacity + 1) : 1;
    m_length = n > 0 ? n - 1 : 0;
    m_text[m_length] = 0;
    // In the ANSI case the held copy was cut along with the text and still matches it, so it is
    // kept.
    if (!ansi) {
        release(form);
        ClearTypeCastBuffer();
    }
    return *this;
}

// Writes the length in units as four bytes, lowest first, then the units without a terminator. A
// length of 258 becomes 2, 1, 0, 0. An empty text is the four count bytes alone.
HRESULT GUserText::WriteToStream(IStream* stream) {
    const uint8_t count[4] = {static_cast<uint8_t>(m_length), static_cast<uint8_t>(m_length >> 8),
                              static_cast<uint8_t>(m_length >> 16), static_cast<uint8_t>(m_length >> 24)};
    ULONG written = 0;
    HRESULT hr = stream->Write(count, 4, &written);
    if (FAILED(hr)) return hr;
    // A stream may report success and still take fewer bytes, so the written count is checked
    // separately, here and after the units.
    if (written != 4) return STG_E_WRITEFAULT;
    if (m_length == 0) return hr;
    const ULONG bytes = 2 * static_cast<ULONG>(m_length);
    written = 0;
    hr = stream->Write(m_text, bytes, &written);
    if (FAILED(hr)) return hr;
    return written == bytes ? hr : STG_E_WRITEFAULT;
}

// Reads what WriteToStream wrote. The text is emptied first, so after any failure the object holds
// an empty text and not its former one.
HRESULT GUserText::ReadFromStream(IStream* stream) {
    *this = static_cast<const unsigned short*>(nullptr);
    uint8_t raw[4];
    ULONG got = 0;
    HRESULT hr = stream->Read(raw, 4, &got);
    if (FAILED(hr)) return hr;
    if (got != 4) return STG_E_READFAULT;
    // Rebuilds the count from the lowest byte up: 2, 1, 0, 0 gives 258. The top byte is shifted as
    // unsigned, since it could reach the sign bit.
    const int32_t count =
        static_cast<int32_t>(raw[0] | raw[1] << 8 | raw[2] << 16 | static_cast<uint32_t>(raw[3]) << 24);
    if (count < 0) return STG_E_READFAULT; // no count of ours; never sizes a buffer
    if (count == 0) {
        ReallocateToNumChars(0);
        return hr;
    }
    // A large count is believed only as far as units arrive: the buffer
    // grows chunk by chunk up to it.
    const int32_t chunk = 1 << 20;
    int32_t have = 0;
    while (have < count) {
        const int32_t part = std::min(chunk, count - have);
        ReallocateToNumChars(have + part == count ? count : have + part);
        got = 0;
        hr = stream->Read(m_text + have, 2 * static_cast<ULONG>(part), &got);
        // Fewer bytes than asked for counts as a failure, and the chunks already read are dropped
        // with it.
        if (FAILED(hr) || got != 2 * static_cast<ULONG>(part)) {
            m_length = 0;
            m_text[0] = 0;
            return FAILED(hr) ? hr : STG_E_READFAULT;
        }
        have += part;
        // The length has to be brought up to date in each round: the next ReallocateToNumChars
        // copies only m_length units and would otherwise lose the chunks read so far.
        m_length = have;
        m_text[have] = 0;
    }
    return hr;
}
