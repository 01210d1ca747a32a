// Code pages. Each page's tables are built once from iconv, so that every
// call decides validity byte by byte the same way, and kept for the process.
#include "sorrelin/win32/codepage.h"
#include "sorrelin/win32/errors.h"
#include "detail.h"

#include <iconv.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr uint16_t kNone = 0xFFFF; // no character (no page maps to U+FFFF)
constexpr WCHAR kReplacement = 0xFFFD;

// Selects the conversion path: single and dbcs pages are looked up in tables, while utf8 is
// computed and has none.
enum class Kind { single, dbcs, utf8 };

struct PageInfo {
    UINT id;
    Kind kind;
    const char* iconv_name;
    // Lead-byte ranges of a double-byte page, as the platform lists them.
    uint8_t lead_first[2];
    // The last byte is inclusive. A first byte of 0 marks an unused range, which build skips.
    uint8_t lead_last[2];
};

// A page's position here is also its slot in the once flags and tables of resolve.
const PageInfo kPages[] = {
    {437, Kind::single, "CP437", {0, 0}, {0, 0}},
    {850, Kind::single, "CP850", {0, 0}, {0, 0}},
    {874, Kind::single, "CP874", {0, 0}, {0, 0}},
    {932, Kind::dbcs, "CP932", {0x81, 0xE0}, {0x9F, 0xFC}},
    {936, Kind::dbcs, "CP936", {0x81, 0}, {0xFE, 0}},
    {949, Kind::dbcs, "CP949", {0x81, 0}, {0xFE, 0}},
    {950, Kind::dbcs, "CP950", {0x81, 0}, {0xFE, 0}},
    {1250, Kind::single, "CP1250", {0, 0}, {0, 0}},
    {1251, Kind::single, "CP1251", {0, 0}, {0, 0}},
    {1252, Kind::single, "CP1252", {0, 0}, {0, 0}},
    {1253, Kind::single, "CP1253", {0, 0}, {0, 0}},
    {1254, Kind::single, "CP1254", {0, 0}, {0, 0}},
    {1255, Kind::single, "CP1255", {0, 0}, {0, 0}},
    {1256, Kind::single, "CP1256", {0, 0}, {0, 0}},
    {1257, Kind::single, "CP1257", {0, 0}, {0, 0}},
    {1258, Kind::single, "CP1258", {0, 0}, {0, 0}},
    {20127, Kind::single, "ANSI_X3.4-1968", {0, 0}, {0, 0}},
    {28591, Kind::single, "ISO-8859-1", {0, 0}, {0, 0}},
    {28592, Kind::single, "ISO-8859-2", {0, 0}, {0, 0}},
    {28593, Kind::single, "ISO-8859-3", {0, 0}, {0, 0}},
    {28594, Kind::single, "ISO-8859-4", {0, 0}, {0, 0}},
    {28595, Kind::single, "ISO-8859-5", {0, 0}, {0, 0}},
    {28596, Kind::single, "ISO-8859-6", {0, 0}, {0, 0}},
    {28597, Kind::single, "ISO-8859-7", {0, 0}, {0, 0}},
    {28598, Kind::single, "ISO-8859-8", {0, 0}, {0, 0}},
    {28599, Kind::single, "ISO-8859-9", {0, 0}, {0, 0}},
    {65001, Kind::utf8, nullptr, {0, 0}, {0, 0}},
};
constexpr size_t kPageCount = sizeof kPages / sizeof kPages[0];

struct Tables {
    // A lead byte's entry in single stays kNone, since the byte means nothing without its trail.
    bool lead[256] = {};
    uint16_t single[256];
    // Empty for a single-byte page. Such a page marks no byte as lead, and readers index pairs
    // only after a lead byte.
    std::vector<uint16_t> pairs;  // lead << 8 | trail -> unit
    // The value itself tells the length: above 0xFF it is a pair, which works because lead bytes
    // start at 0x81.
    std::vector<uint16_t> encode; // unit -> byte, or lead << 8 | trail
};

// Converts in to one UTF-16 unit, or kNone.
uint16_t decode_with(iconv_t cd, const char* in, size_t n) {
    char inbuf[2];
    std::memcpy(inbuf, in, n);
    char outbuf[16];
    char* ip = inbuf;
    char* op = outbuf;
    size_t il = n, ol = sizeof outbuf;
    // Puts the descriptor back in its initial state, so that a sequence that failed in an earlier
    // call cannot affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    if (r == static_cast<size_t>(-1) || il != 0) return kNone;
    // Flushes what the converter may still hold: for pages with combining marks, such as 1258,
    // iconv can keep a base letter back while it waits for the mark.
    if (iconv(cd, nullptr, nullptr, &op, &ol) == static_cast<size_t>(-1)) return kNone;
    // Two bytes are exactly one UTF-16 unit. A surrogate pair or a longer result is refused,
    // because a table entry has room for one unit.
    if (op - outbuf != 2) return kNone;
    // Low byte first: 0xAC 0x20 gives 0x20AC. The casts keep a byte above 0x7F from being
    // sign-extended into the high half.
    uint16_t u = static_cast<uint8_t>(outbuf[0]) | static_cast<uint8_t>(outbuf[1]) << 8;
    return u;
}

// The page's tables, or null when this machine's iconv lacks the page
// (it is then refused like an unknown one).
Tables* build(const PageInfo& info) {
    // The byte order is part of the name so that iconv writes no byte order mark, which would make
    // the output longer than decode_with accepts.
    iconv_t dec = iconv_open("UTF-16LE", info.iconv_name);
    iconv_t enc = iconv_open(info.iconv_name, "UTF-16LE");
    // iconv_open reports failure as -1, not null. One direction can open while the other fails, so
    // the open one is closed here.
    if (dec == reinterpret_cast<iconv_t>(-1) || enc == reinterpret_cast<iconv_t>(-1)) {
        if (dec != reinterpret_cast<iconv_t>(-1)) iconv_close(dec);
        if (enc != reinterpret_cast<iconv_t>(-1)) iconv_close(enc);
        return nullptr;
    }
    auto* t = new Tables; // kept for the process
    // The lead map has to be complete before the loops below, which consult it. For 932 it covers
    // 0x81 to 0x9F and 0xE0 to 0xFC.
    for (int r = 0; r < 2; ++r)
        if (info.lead_first[r])
            for (int b = info.lead_first[r]; b <= info.lead_last[r]; ++b)
                t->lead[b] = true;
    for (int b = 0; b < 256; ++b) {
        char c = static_cast<char>(b);
        t->single[b] = t->lead[b] ? kNone : decode_with(dec, &c, 1);
    }
    // Pins the terminator to itself whatever iconv answered, since a conversion up to the
    // terminator includes it.
    t->single[0] = 0;
    if (info.id == 1252) {
        // The five bytes 1252 leaves undefined map to the C1 controls.
        for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
            t->single[b] = static_cast<uint16_t>(b);
    }
    // 0x80 of 932 is U+0080 on the platform; its other single bytes that
    // iconv lacks (0xA0, 0xFD to 0xFF) the platform's table leaves undefined.
    if (info.id == 932) t->single[0x80] = 0x0080;
    if (info.kind == Kind::dbcs) {
        // A full 65536 entries, so that lead << 8 | trail is a valid index for any two bytes.
        t->pairs.assign(65536, kNone);
        for (int l = 0; l < 256; ++l) {
            if (!t->lead[l]) continue;
            // Trail 0 keeps kNone: a zero byte after a lead is not taken as its second half.
            for (int tr = 1; tr < 256; ++tr) {
                char two[2] = {static_cast<char>(l), static_cast<char>(tr)};
                t->pairs[l << 8 | tr] = decode_with(dec, two, 2);
            }
        }
    }
    t->encode.assign(65536, kNone);
    for (int u = 0; u < 65536; ++u) {
        // A surrogate is half of a character and has no encoding of its own, so its entry stays
        // kNone.
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        char in[2] = {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
        char out[8];
        char* ip = in;
        char* op = out;
        size_t il = 2, ol = sizeof out;
        iconv(enc, nullptr, nullptr, nullptr, nullptr);
        if (iconv(enc, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) continue;
        // Collects output that iconv still holds, so that n below measures the complete encoding.
        if (iconv(enc, nullptr, nullptr, &op, &ol) == static_cast<size_t>(-1)) continue;
        size_t n = static_cast<size_t>(op - out);
        const auto b0 = static_cast<uint8_t>(out[0]);
        // Keep only mappings that decode back to the same unit: no best fit.
        if (n == 1 && !t->lead[b0] && t->single[b0] == u)
            t->encode[u] = b0;
        else if (n == 2 && info.kind == Kind::dbcs && t->lead[b0]) {
            // In 932, U+3042 is written 0x82 0xA0 and stored as 0x82A0, provided that pair decodes
            // to U+3042 again.
            const uint16_t pair = static_cast<uint16_t>(b0 << 8 | static_cast<uint8_t>(out[1]));
            if (t->pairs[pair] == u) t->encode[u] = pair;
        }
    }
    // The reverse of the five decoding entries set above; the round-trip test cannot add them when
    // iconv itself has no such mapping.
    if (info.id == 1252)
        for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
            t->encode[b] = static_cast<uint16_t>(b);
    if (info.id == 932) {
        t->encode[0x80] = 0x80;
        // Characters in both the NEC-selected rows (0xED, 0xEE) and the IBM
        // rows (0xFA to 0xFC) are written in the NEC-selected form.
        for (int pair = 0xED40; pair <= 0xEEFC; ++pair) {
            // The range also crosses trail values that are not in use; those are kNone and are
            // passed over.
            const uint16_t u = t->pairs[pair];
            // kNone is above 0xFA00 too, so a unit that decodes from one of these pairs but had no
            // encoding gains one. After the first match the value is below 0xFA00, so a later
            // duplicate does not replace it.
            if (u != kNone && t->encode[u] >= 0xFA00) t->encode[u] = static_cast<uint16_t>(pair);
        }
    }
    t->encode[0] = 0;
    iconv_close(dec);
    iconv_close(enc);
    return t;
}

// Filled by resolve and meaningful only when that returned true; tables is then non-null for the
// table-driven kinds.
struct Page {
    const PageInfo* info;
    const Tables* tables; // null for UTF-8
};

const PageInfo* find_info(UINT id) {
    for (const auto& p : kPages)
        if (p.id == id) return &p;
    return nullptr;
}

// The environment is read once, at the first use. Later changes to the variable have no effect,
// which lets convert cache what it learns about the page.
UINT ansi_page() {
    static const UINT acp = [] {
        const char* env = std::getenv("SORRELIN_ACP");
        if (env && *env) {
            char* end = nullptr;
            unsigned long v = std::strtoul(env, &end, 10);
            // The whole text must be the decimal number of a listed page: "932x", "0" and unknown
            // numbers fall back to 1252, while 65001 is accepted.
            if (*end == 0 && v != 0 && find_info(static_cast<UINT>(v))) return static_cast<UINT>(v);
        }
        return 1252u;
    }();
    return acp;
}

// Turns an identifier into its description and tables, building the tables on first use. Both
// CP_ACP and CP_THREAD_ACP stand for the process's ANSI page. False means that the page is unknown
// or iconv lacks it.
bool resolve(UINT id, Page& page) {
    if (id == CP_ACP || id == CP_THREAD_ACP) id = ansi_page();
    const PageInfo* info = find_info(id);
    if (!info) return false;
    page.info = info;
    page.tables = nullptr;
    if (info->kind == Kind::utf8) return true;
    // One flag for each page, so threads asking for the same page wait for a single build and
    // other pages are not held up. A null result is kept as well, so a page that iconv lacks is
    // not tried again.
    static std::once_flag once[kPageCount];
    static Tables* tables[kPageCount];
    // info points into kPages, so the subtraction yields the page's index.
    const size_t i = static_cast<size_t>(info - kPages);
    std::call_once(once[i], [&] { tables[i] = build(*info); });
    page.tables = tables[i];
    return page.tables != nullptr;
}

// Where converted output goes: counted only, or written within a capacity.
template <typename T> struct Sink {
    // Null means count only: cap is then ignored and overflow stays false.
    T* out;
    int cap;
    long n = 0;
    bool overflow = false;
    void put(T v) {
        if (out) {
            // A full buffer drops the unit but lets the conversion run on; n stays at cap and the
            // caller reports the overflow at the end. What was written before remains in the
            // buffer.
            if (n >= cap) {
                overflow = true;
                return;
            }
            out[n] = v;
        }
        ++n;
    }
};

// Decodes one UTF-8 sequence at s[i..n): the code point, or -1 for an
// invalid maximal subpart; i advances past what was read.
long utf8_next(const uint8_t* s, size_t n, size_t& i) {
    const uint8_t b = s[i++];
    if (b < 0x80) return b;
    int need;
    // The range allowed for the next continuation byte. Only the first one can be narrower, which
    // shuts out overlong forms, surrogates and values above U+10FFFF.
    uint8_t lo = 0x80, hi = 0xBF;
    long cp;
    if (b >= 0xC2 && b <= 0xDF)
        need = 1, cp = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF) {
        need = 2, cp = b & 0x0F;
        // E0 followed by 80 to 9F would be an overlong form of a value below U+0800.
        if (b == 0xE0) lo = 0xA0;
        // ED followed by A0 or more would encode a surrogate, D800 to DFFF.
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3, cp = b & 0x07;
        // F0 followed by 80 to 8F would be an overlong form of a value below U+10000.
        if (b == 0xF0) lo = 0x90;
        // F4 followed by 90 or more would lie above U+10FFFF.
        if (b == 0xF4) hi = 0x8F;
    } else
        return -1;
    for (int k = 0; k < need; ++k) {
        // The byte that breaks the sequence is not consumed, so it is decoded afresh: E2 82 41
        // gives one -1 for the first two bytes and then 'A'.
        if (i >= n || s[i] < lo || s[i] > hi) return -1;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = cp << 6 | (s[i++] & 0x3F);
        lo = 0x80, hi = 0xBF;
    }
    return cp;
}

} // namespace

namespace sorrelin_win32::detail {
// Byte length of the character at s in codePage (1 to 4; 1 at a terminator).
int char_bytes(UINT codePage, const char* s) {
    Page page;
    const auto b = static_cast<uint8_t>(*s);
    // With a page that cannot be resolved each byte counts as a character, so a caller stepping
    // through the text still advances.
    if (b == 0 || !resolve(codePage, page)) return 1;
    // A lead byte just before the terminator counts as one byte, so that a caller does not step
    // over the end of the text.
    if (page.info->kind == Kind::dbcs) return page.tables->lead[b] && s[1] ? 2 : 1;
    if (page.info->kind == Kind::utf8 && b >= 0x80) {
        size_t i = 0;
        const size_t n = std::strlen(s) < 4 ? std::strlen(s) : 4;
        // Only i is wanted here. For an invalid sequence it is the length of the rejected part, so
        // stepping agrees with how MultiByteToWideChar divides the text.
        utf8_next(reinterpret_cast<const uint8_t*>(s), n, i);
        return static_cast<int>(i);
    }
    return 1;
}
} // namespace sorrelin_win32::detail

UINT GetACP(void) {
    return ansi_page();
}

// Returns the units written, or the units needed when outUnits is 0, in which case nothing is
// written even if out is given. 0 means failure with the last error set. The terminator is
// converted and counted for a negative length; an explicit length adds none.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int textBytes, LPWSTR out, int outUnits) {
    Page page;
    if (textBytes < 0) textBytes = -1; // any negative length: up to the terminator
    if (!resolve(codePage, page) || !text || textBytes == 0 || outUnits < 0 || (outUnits > 0 && !out) ||
        (out && static_cast<const void*>(out) == static_cast<const void*>(text))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DWORD known = MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
    // The two composition flags exclude each other but do not alter the result; only
    // MB_ERR_INVALID_CHARS changes how the text is converted.
    if ((flags & ~known) || ((flags & MB_PRECOMPOSED) && (flags & MB_COMPOSITE))) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    const bool strict = flags & MB_ERR_INVALID_CHARS;
    const size_t n = textBytes == -1 ? std::strlen(text) + 1 : static_cast<size_t>(textBytes);
    const auto* s = reinterpret_cast<const uint8_t*>(text);
    Sink<WCHAR> sink{outUnits ? out : nullptr, outUnits};
    // The step is left to the branches, since a character takes a varying number of bytes.
    for (size_t i = 0; i < n;) {
        long cp;
        if (page.info->kind == Kind::utf8) {
            cp = utf8_next(s, n, i);
        } else {
            const uint8_t b = s[i];
            if (page.tables->lead[b]) {
                // A lead as the last byte gets trail 0, the same as one followed by a zero byte;
                // neither forms a pair.
                const uint8_t tr = i + 1 < n ? s[i + 1] : 0;
                // An unmapped pair yields one invalid character: 0x81 0x20 becomes U+FFFD and then
                // a space, because the low trail is read again by itself.
                const uint16_t u = tr ? page.tables->pairs[b << 8 | tr] : kNone;
                // A trail byte below 0x40 (or none) is no trail: it stands alone.
                i += (u != kNone || tr >= 0x40) ? 2 : 1;
                cp = u == kNone ? -1 : u;
            } else {
                const uint16_t u = page.tables->single[b];
                ++i;
                cp = u == kNone ? -1 : u;
            }
        }
        if (cp < 0) {
            if (strict) {
                // Units converted before the invalid one may already be in out.
                SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                return 0;
            }
            cp = kReplacement;
        }
        if (cp >= 0x10000) {
            // Only UTF-8 gets here, as table entries are single units. U+1F600 less 0x10000 is
            // 0xF600, which splits into D83D and DE00.
            sink.put(static_cast<WCHAR>(0xD800 + ((cp - 0x10000) >> 10)));
            sink.put(static_cast<WCHAR>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            sink.put(static_cast<WCHAR>(cp));
        }
    }
    // Tested after the loop, so invalid text in strict mode is reported as such even when the
    // buffer is also too small.
    if (sink.overflow) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return static_cast<int>(sink.n);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int textUnits, LPSTR out, int outBytes,
                        LPCSTR defaultChar, LPBOOL usedDefault) {
    Page page;
    if (textUnits < 0) textUnits = -1;
    if (!resolve(codePage, page) || !text || textUnits == 0 || outBytes < 0 || (outBytes > 0 && !out) ||
        (out && static_cast<const void*>(out) == static_cast<const void*>(text))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const bool utf8 = page.info->kind == Kind::utf8;
    // The flags for table pages are accepted without changing the result: the tables hold no
    // best-fit mappings, with or without WC_NO_BEST_FIT_CHARS.
    if (utf8 ? (flags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS)) != 0
             : (flags & ~static_cast<DWORD>(WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_COMPOSITECHECK |
                                            WC_NO_BEST_FIT_CHARS)) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    // The default character is for what a page cannot express, so UTF-8 refuses both arguments
    // instead of ignoring them.
    if (utf8 && (defaultChar || usedDefault)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t n = static_cast<size_t>(textUnits);
    if (textUnits == -1) {
        n = 0;
        while (text[n])
            ++n;
        ++n;
    }
    uint8_t def[2] = {'?', 0};
    int def_len = 1;
    if (defaultChar && defaultChar[0]) {
        def[0] = static_cast<uint8_t>(defaultChar[0]);
        // Two bytes are taken only when the first is a lead byte of this page; otherwise just the
        // first byte of defaultChar is used. An empty defaultChar keeps the '?'.
        if (page.info->kind == Kind::dbcs && page.tables->lead[def[0]] && defaultChar[1]) {
            def[1] = static_cast<uint8_t>(defaultChar[1]);
            def_len = 2;
        }
    }
    bool used = false;
    Sink<char> sink{outBytes ? out : nullptr, outBytes};
    for (size_t i = 0; i < n;) {
        long cp = text[i++];
        bool lone = false;
        // i is already past the high half, so text[i] is its partner if one is left. D83D DE00
        // gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
        if (cp >= 0xD800 && cp <= 0xDBFF && i < n && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i++] - 0xDC00);
        else if (cp >= 0xD800 && cp <= 0xDFFF)
            lone = true;
        if (utf8) {
            if (lone) {
                if (flags & WC_ERR_INVALID_CHARS) {
                    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
                    return 0;
                }
                cp = kReplacement;
            }
            if (cp < 0x80)
                sink.put(static_cast<char>(cp));
            else if (cp < 0x800) {
                // U+00E9 becomes C3 A9: the top bits 3 go into the first byte and the low six,
                // 0x29, into the second.
                sink.put(static_cast<char>(0xC0 | cp >> 6));
                sink.put(static_cast<char>(0x80 | (cp & 0x3F)));
            } else if (cp < 0x10000) {
                sink.put(static_cast<char>(0xE0 | cp >> 12));
                sink.put(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
                sink.put(static_cast<char>(0x80 | (cp & 0x3F)));
            } else {
                sink.put(static_cast<char>(0xF0 | cp >> 18));
                sink.put(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
                sink.put(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
                sink.put(static_cast<char>(0x80 | (cp & 0x3F)));
            }
            // UTF-8 has no tables, so it must not reach the lookup below.
            continue;
        }
        // encode covers single units only. A character beyond U+FFFF was joined above and so takes
        // the default once, not once for each half.
        const uint16_t e = (cp < 0x10000 && !lone) ? page.tables->encode[cp] : kNone;
        if (e == kNone) {
            used = true;
            for (int k = 0; k < def_len; ++k)
                sink.put(static_cast<char>(def[k]));
        } else if (e > 0xFF) {
            sink.put(static_cast<char>(e >> 8));
            sink.put(static_cast<char>(e & 0xFF));
        } else {
            sink.put(static_cast<char>(e));
        }
    }
    if (sink.overflow) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Set only on success, and also when merely counting; a failed call leaves the caller's value
    // alone.
    if (usedDefault) *usedDefault = used ? TRUE : FALSE;
    return static_cast<int>(sink.n);
}

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE byte) {
    Page page;
    // The last error tells an unknown page from a byte that is simply not a lead, as both return
    // FALSE.
    if (!resolve(codePage, page)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return page.info->kind == Kind::dbcs && page.tables->lead[byte];
}

BOOL IsDBCSLeadByte(BYTE byte) {
    return IsDBCSLeadByteEx(CP_ACP, byte);
}

LPSTR CharNextA(LPCSTR text) {
    // At the terminator the pointer stays where it is, so calling again does not run past the end.
    if (!text || !*text) return const_cast<LPSTR>(text);
    return const_cast<LPSTR>(text + sorrelin_win32::detail::char_bytes(CP_ACP, text));
}

namespace sorrelin_win32::detail {

namespace {
// True when the page reads and writes the 128 ASCII units as themselves.
bool ascii_is_itself(UINT id) {
    Page page;
    if (!resolve(id, page)) return false;
    if (!page.tables) return true;
    // Both directions are checked, since convert uses the answer for text going either way.
    for (int b = 0; b < 0x80; ++b)
        if (page.tables->lead[b] || page.tables->single[b] != b || page.tables->encode[b] != b) return false;
    return true;
}

bool is_ascii(const char* s, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
    return true;
}

std::string convert(UINT from, UINT to, const char* s, size_t n) {
    // The conversion functions treat a length of 0 as an error, so empty text is answered here.
    if (n == 0) return {};
    // The ANSI page is fixed for the process, so this is asked once.
    static const bool ansi_ascii = ascii_is_itself(CP_ACP);
    if (ansi_ascii && is_ascii(s, n)) return std::string(s, n);
    const int in = static_cast<int>(n);
    // Each step runs twice, to count and then to write. With flags 0 invalid input becomes U+FFFD
    // instead of failing, and the explicit length lets zero bytes inside the text pass through.
    const int units = MultiByteToWideChar(from, 0, s, in, nullptr, 0);
    if (units <= 0) return {};
    std::vector<WCHAR> w(static_cast<size_t>(units));
    MultiByteToWideChar(from, 0, s, in, w.data(), units);
    const int bytes = WideCharToMultiByte(to, 0, w.data(), units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(to, 0, w.data(), units, out.data(), bytes, nullptr, nullptr);
    return out;
}
} // namespace

std::string acp_to_utf8(const char* s, size_t n) {
    return convert(CP_ACP, CP_UTF8, s, n);
}
std::string utf8_to_acp(const char* s, size_t n) {
    return convert(CP_UTF8, CP_ACP, s, n);
}

} // namespace sorrelin_win32::detail
