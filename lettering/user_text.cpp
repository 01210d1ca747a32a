// GUserText: construction, growth, appending, substrings, editing, classes,
// search and comparison. Every change is built in new memory before the old
// is let go, so a failed allocation leaves the object as it was and the
// object's own text may be an argument.
#include "detail.h"
#include "lettering.h"

#include "sorrelin/win32/codepage.h"
#include "sorrelin/win32/crt16.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

using lettering_detail::allocate;
using lettering_detail::release;

namespace {

// capacity counts units without the terminator; the extra unit here is room for it, so a buffer of
// capacity 0 still holds an empty text.
unsigned short* new_buffer(int32_t capacity) {
    return static_cast<unsigned short*>(
        allocate((static_cast<size_t>(capacity) + 1) * sizeof(unsigned short)));
}

// A buffer that is released unless handed on.
struct Owned {
    void* p;
    explicit Owned(void* q) : p(q) {}
    ~Owned() { release(p); }
    void* take() { return std::exchange(p, nullptr); }
};

} // namespace

// Even an empty object owns a buffer of one unit, the terminator. The other methods read m_text
// without a null test and depend on this.
GUserText::GUserText() : m_text(nullptr), m_typeCast(nullptr), m_length(0), m_capacity(0) {
    m_text = new_buffer(0);
    m_text[0] = 0;
}

// Converts in two passes, first to learn the size and then to fill. minChars reserves room beyond
// the text, and a null text gives an empty one with that reserve.
GUserText::GUserText(const char* text, int minChars, unsigned codePage)
    : m_text(nullptr), m_typeCast(nullptr), m_length(0), m_capacity(0) {
    int32_t len = 0;
    if (text) {
        // With a source length of -1 the count includes the terminator, hence the minus one: "abc"
        // reports 4 and len becomes 3. A refusal reports 0, which turns into -1 and is raised to 0
        // on the next line.
        len = MultiByteToWideChar(codePage, MB_PRECOMPOSED, text, -1, nullptr, 0) - 1;
        if (len < 0) len = 0; // a refused page gives an empty text
    }
    const int32_t cap = std::max(len, minChars);
    m_text = new_buffer(cap);
    if (len > 0) MultiByteToWideChar(codePage, MB_PRECOMPOSED, text, -1, m_text, cap + 1);
    m_text[len] = 0;
    m_length = len;
    m_capacity = cap;
}

// Takes at most maxChars units, or the whole text when maxChars is negative. For "abc" with
// minChars 10 and maxChars 2, the length is 2 and the capacity 10. The text must be terminated
// even when maxChars is given, because its full length is measured first.
GUserText::GUserText(const unsigned short* text, int minChars, int maxChars)
    : m_text(nullptr), m_typeCast(nullptr), m_length(0), m_capacity(0) {
    int32_t len = 0;
    if (text) {
        const size_t n = crt16::wcslen(text);
        len = static_cast<int32_t>(std::min<size_t>(n, INT32_MAX - 1));
        if (maxChars >= 0 && maxChars < len) len = maxChars;
    }
    const int32_t cap = std::max(len, minChars);
    m_text = new_buffer(cap);
    if (len > 0) std::memcpy(m_text, text, static_cast<size_t>(len) * sizeof(unsigned short));
    m_text[len] = 0;
    m_length = len;
    m_capacity = cap;
}

// Copies only the text. Spare capacity and the type-cast copy stay behind, so the new object is
// sized exactly and builds its own ANSI form when asked.
GUserText::GUserText(const GUserText& other) : GUserText(other.m_text, 0, -1) {}

// The assertions pin the object's layout: two pointers, then two 4-byte counts, with nothing
// before or after. Adding, reordering or resizing a field, or giving the class a virtual method,
// stops the build here.
GUserText::~GUserText() {
    static_assert(offsetof(GUserText, m_text) == 0);
    static_assert(offsetof(GUserText, m_typeCast) == sizeof(void*));
    static_assert(offsetof(GUserText, m_length) == 2 * sizeof(void*));
    static_assert(offsetof(GUserText, m_capacity) == 2 * sizeof(void*) + 4);
    static_assert(sizeof(GUserText) == 2 * sizeof(void*) + 8);
    FreeBuffers();
}

// The new text is complete before the swap, and fresh then carries the old buffers to its
// destructor. Self-assignment works for the same reason. The type-cast pointer is swapped too, so
// an outdated ANSI form goes away with the old text.
GUserText& GUserText::operator=(const GUserText& other) {
    GUserText fresh(other.m_text, 0, -1);
    std::swap(m_text, fresh.m_text);
    std::swap(m_typeCast, fresh.m_typeCast);
    std::swap(m_length, fresh.m_length);
    std::swap(m_capacity, fresh.m_capacity);
    return *this;
}

GUserText& GUserText::operator=(const unsigned short* text) {
    GUserText fresh(text, 0, -1);
    std::swap(m_text, fresh.m_text);
    std::swap(m_typeCast, fresh.m_typeCast);
    std::swap(m_length, fresh.m_length);
    std::swap(m_capacity, fresh.m_capacity);
    return *this;
}

// Reads the text in the ANSI page. The argument may be this object's own type-cast copy, since
// that is released only when fresh goes out of scope, after the conversion. Null gives an empty
// text.
GUserText& GUserText::operator=(const char* text) {
    GUserText fresh(text, 0, CP_ACP);
    std::swap(m_text, fresh.m_text);
    std::swap(m_typeCast, fresh.m_typeCast);
    std::swap(m_length, fresh.m_length);
    std::swap(m_capacity, fresh.m_capacity);
    return *this;
}

// Sets the capacity in both directions but never below the current length: asked for 0, a text of
// 5 units in a buffer of 50 ends with capacity 5. The buffer is replaced even when the size is
// unchanged, so pointers into the old one die. The type-cast copy stays, because the text itself
// is the same.
int GUserText::ReallocateToNumChars(int chars) {
    const int32_t cap = std::max(m_length, static_cast<int32_t>(chars));
    unsigned short* fresh = new_buffer(cap);
    std::memcpy(fresh, m_text, (static_cast<size_t>(m_length) + 1) * sizeof(unsigned short));
    release(m_text);
    m_text = fresh;
    m_capacity = cap;
    return cap;
}

// Appends n units from src, which may lie in the object's own buffer.
static void append_units(GUserText& t, unsigned short*& text, int32_t& length, int32_t& capacity,
                         const unsigned short* src, int32_t n) {
    if (n <= 0) return;
    // Reallocation frees the old buffer, so a source inside it is remembered as an offset and
    // found again in the new one. Appending "ab" to itself needs capacity 4: the buffer is
    // replaced, src is set to the new start, and the two units are copied behind the first two.
    const bool own = src >= text && src <= text + capacity;
    const ptrdiff_t at = own ? src - text : 0;
    if (capacity < length + n) {
        t.ReallocateToNumChars(length + n);
        if (own) src = text + at;
    }
    std::memmove(text + length, src, static_cast<size_t>(n) * sizeof(unsigned short));
    length += n;
    text[length] = 0;
}

GUserText& GUserText::operator+=(const GUserText& other) {
    // The length goes in by value, so appending an object to itself copies the original number of
    // units although m_length grows during the call.
    append_units(*this, m_text, m_length, m_capacity, other.m_text, other.m_length);
    ClearTypeCastBuffer();
    return *this;
}

GUserText& GUserText::operator+=(const unsigned short* text) {
    if (!text) return *this;
    append_units(*this, m_text, m_length, m_capacity, text, static_cast<int32_t>(crt16::wcslen(text)));
    ClearTypeCastBuffer();
    return *this;
}

GUserText& GUserText::operator+=(const char* text) {
    if (!text) return *this;
    const int32_t added = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, -1, nullptr, 0) - 1;
    // Covers both an empty text, whose count is 0 after the terminator is taken off, and a page
    // that refuses the conversion, which gives -1.
    if (added <= 0) return *this;
    if (m_capacity < m_length + added) ReallocateToNumChars(m_length + added);
    // Converts straight onto the end of the text, overwriting the old terminator. The room given
    // is added + 1 because the source's terminator is converted too.
    MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, text, -1, m_text + m_length, added + 1);
    m_length += added;
    m_text[m_length] = 0;
    ClearTypeCastBuffer(); // last: text may be the type-cast copy itself
    return *this;
}

// count includes first, so the variable part holds count - 1 pointers. They must not be null in
// this overload, since each is read for its length. Reserving the total at once saves one
// reallocation per appended text; every += still checks the capacity itself.
GUserText& GUserText::MultiCat(int count, const GUserText* first, ...) {
    va_list args;
    va_start(args, first);
    int64_t sum = m_length + first->m_length;
    va_list again;
    // The arguments are walked twice, once to add up lengths and once to append, and a va_list can
    // be read only once. The copy serves the first walk.
    va_copy(again, args);
    for (int i = 1; i < count; ++i)
        sum += va_arg(again, const GUserText*)->m_length;
    va_end(again);
    ReallocateToNumChars(static_cast<int>(std::min<int64_t>(sum, INT32_MAX - 1)));
    *this += *first;
    for (int i = 1; i < count; ++i)
        *this += *va_arg(args, const GUserText*);
    va_end(args);
    return *this;
}

// Sums the lengths of count texts (first, then args; null counts 0).
template <typename T>
static int64_t sum_lengths(int count, const T* first, va_list args, size_t (*len)(const T*)) {
    int64_t sum = first ? static_cast<int64_t>(len(first)) : 0;
    va_list again;
    va_copy(again, args);
    for (int i = 1; i < count; ++i) {
        const T* t = va_arg(again, const T*);
        sum += t ? static_cast<int64_t>(len(t)) : 0;
    }
    va_end(again);
    return sum;
}

static size_t byte_length(const char* s) {
    return std::strlen(s);
}

// The reserve is counted in bytes of the source texts, an estimate of the units they become. Null
// texts add nothing, here and in the appends, because += ignores them.
GUserText& GUserText::MultiCat(int count, const char* first, ...) {
    va_list args;
    va_start(args, first);
    const int64_t sum = m_length + sum_lengths(count, first, args, byte_length);
    ReallocateToNumChars(static_cast<int>(std::min<int64_t>(sum, INT32_MAX - 1)));
    *this += first;
    for (int i = 1; i < count; ++i)
        *this += va_arg(args, const char*);
    va_end(args);
    return *this;
}

GUserText& GUserText::MultiCat(int count, const unsigned short* first, ...) {
    va_list args;
    va_start(args, first);
    const int64_t sum = m_length + sum_lengths(count, first, args, crt16::wcslen);
    ReallocateToNumChars(static_cast<int>(std::min<int64_t>(sum, INT32_MAX - 1)));
    *this += first;
    for (int i = 1; i < count; ++i)
        *this += va_arg(args, const unsigned short*);
    va_end(args);
    return *this;
}

// A negative n gives an empty text and an n past the end gives the whole text. The clipped value
// is never negative, so the constructor does not take it for "no limit".
GUserText GUserText::Left(int n) const {
    if (n < 0) return GUserText();
    return GUserText(m_text, 0, std::min(n, m_length));
}

// For "hello" and n = 3, k is 3 and the copy starts at unit 2, giving "llo".
GUserText GUserText::Right(int n) const {
    if (n < 0) return GUserText();
    const int32_t k = std::min(n, m_length);
    return GUserText(m_text + (m_length - k), 0, k);
}

// count is clipped to what remains after first: Mid(3, 10) of "hello" takes 2 units, "lo". A first
// equal to the length gives an empty text.
GUserText GUserText::Mid(int first, int count) const {
    if (first < 0 || first >= m_length || count < 0) return GUserText();
    return GUserText(m_text + first, 0, std::min(count, m_length - first));
}

// An index equal to the length is allowed and appends. Returns 0 and changes nothing for an index
// outside the text.
int GUserText::InsertAt(int index, const GUserText& other) {
    if (index < 0 || index > m_length) return 0;
    // Opening the gap would shift the very units to be inserted, so inserting a text into itself
    // goes through a copy.
    if (&other == this) {
        const GUserText copy(*this);
        return InsertAt(index, copy);
    }
    const int32_t n = other.m_length;
    if (m_capacity < m_length + n) ReallocateToNumChars(m_length + n);
    // The tail moves together with its terminator, hence the + 1. Inserting "XY" at 1 in "abcd"
    // moves four units, "bcd" and the terminator, from 1 to 3 and leaves the gap for memcpy. The
    // ranges overlap, so this has to be memmove.
    std::memmove(m_text + index + n, m_text + index,
                 (static_cast<size_t>(m_length - index) + 1) * sizeof(unsigned short));
    std::memcpy(m_text + index, other.m_text, static_cast<size_t>(n) * sizeof(unsigned short));
    m_length += n;
    ClearTypeCastBuffer();
    return 1;
}

int GUserText::RemoveAt(int index, int count) {
    if (index < 0 || index >= m_length || count < 0) return 0;
    // Comparing count with what remains avoids index + count, which could overflow for a very
    // large count. Such a count just cuts the text at index.
    if (count >= m_length - index) {
        m_length = index;
    } else {
        // Removing 2 units at 1 from "abcdef" moves four units, "def" and the terminator, down to
        // 1 and leaves "adef".
        std::memmove(m_text + index, m_text + index + count,
                     (static_cast<size_t>(m_length - index - count) + 1) * sizeof(unsigned short));
        m_length -= count;
    }
    m_text[m_length] = 0;
    ClearTypeCastBuffer();
    return 1;
}

// Writes one or two bytes and no terminator, so out needs room for two. A character whose form in
// the page is longer does not fit and gives 0.
int GUserText::GetCodePageCharAt(int index, char* out, unsigned codePage) const {
    if (index < 0 || index >= m_length || !out) return 0;
    return WideCharToMultiByte(codePage, 0, m_text + index, 1, out, 2, nullptr, nullptr) != 0;
}

int GUserText::GetUnicodeCharAt(int index, unsigned short* out) const {
    if (index < 0 || index >= m_length || !out) return 0;
    *out = m_text[index];
    return 1;
}

// One multi-byte character of codePage as one unit, or false.
static bool one_unit(const char* character, unsigned codePage, unsigned short& unit) {
    if (!character) return false;
    const int n = lettering_detail::char_bytes(codePage, character);
    return MultiByteToWideChar(codePage, MB_PRECOMPOSED, character, n, &unit, 1) == 1;
}

// The character is converted before the text is touched, so a failed conversion changes nothing.
int GUserText::SetCodePageCharAt(int index, const char* character, unsigned codePage) {
    if (index < 0 || index >= m_length) return 0;
    unsigned short unit;
    if (!one_unit(character, codePage, unit)) return 0;
    m_text[index] = unit;
    ClearTypeCastBuffer();
    return 1;
}

int GUserText::SetUnicodeCharAt(int index, unsigned short unit) {
    if (index < 0 || index >= m_length) return 0;
    m_text[index] = unit;
    ClearTypeCastBuffer();
    return 1;
}

// This and the tests below differ only in the function handed to GenericInquiry, which gives them
// their shared rules for index, including -1 for the whole text.
int GUserText::IsAlnum(int index) const {
    return GenericInquiry(index, crt16::iswalnum);
}
int GUserText::IsASCII(int index) const {
    return GenericInquiry(index, crt16::iswascii);
}
int GUserText::IsAlpha(int index) const {
    return GenericInquiry(index, crt16::iswalpha);
}
int GUserText::IsCntrl(int index) const {
    return GenericInquiry(index, crt16::iswcntrl);
}
int GUserText::IsDigit(int index) const {
    return GenericInquiry(index, crt16::iswdigit);
}
int GUserText::IsGraph(int index) const {
    return GenericInquiry(index, crt16::iswgraph);
}
int GUserText::IsLower(int index) const {
    return GenericInquiry(index, crt16::iswlower);
}
int GUserText::IsPrint(int index) const {
    return GenericInquiry(index, crt16::iswprint);
}
int GUserText::IsPunct(int index) const {
    return GenericInquiry(index, crt16::iswpunct);
}
int GUserText::IsSpace(int index) const {
    return GenericInquiry(index, crt16::iswspace);
}
int GUserText::IsUpper(int index) const {
    return GenericInquiry(index, crt16::iswupper);
}
int GUserText::IsXDigit(int index) const {
    return GenericInquiry(index, crt16::iswxdigit);
}

// Index -1 asks about the whole text and succeeds only when every unit passes; an empty text gives
// 0. The result is whatever test returned, for the whole text that of the last unit, so callers
// may rely on nonzero but not on 1.
int GUserText::GenericInquiry(int index, int (*test)(unsigned short)) const {
    if (index >= 0 && index < m_length) return test(m_text[index]);
    if (index != -1 || m_length == 0) return 0;
    int r = 0;
    for (int32_t i = 0; i < m_length; ++i)
        if (!(r = test(m_text[i]))) return 0;
    return r;
}

int GUserText::ToUpper(int index) {
    return GenericConversion(index, crt16::towupper);
}
int GUserText::ToLower(int index) {
    return GenericConversion(index, crt16::towlower);
}

// Units are converted one for one, so the length never changes. Index -1 converts the whole text
// and, unlike in GenericInquiry, reports success on an empty one.
int GUserText::GenericConversion(int index, unsigned short (*convert)(unsigned short)) {
    if (index >= 0 && index < m_length) {
        m_text[index] = convert(m_text[index]);
    } else if (index == -1) {
        for (int32_t i = 0; i < m_length; ++i)
            m_text[i] = convert(m_text[i]);
    } else {
        return 0;
    }
    ClearTypeCastBuffer();
    return 1;
}

void GUserText::TrimLeadingWhiteSpace() {
    int32_t k = 0;
    while (k < m_length && IsSpace(k))
        ++k;
    if (k == 0) return;
    // The remainder is copied out with its terminator and then assigned, which also drops the
    // type-cast copy. A text of nothing but white space leaves k equal to the length, so only the
    // terminator is copied and the result is empty.
    Owned rest(new_buffer(m_length - k));
    auto* r = static_cast<unsigned short*>(rest.p);
    std::memcpy(r, m_text + k, (static_cast<size_t>(m_length - k) + 1) * sizeof(unsigned short));
    *this = r;
}

void GUserText::TrimTrailingWhiteSpace() {
    int32_t end = m_length;
    // The end > 0 test also keeps IsSpace from receiving -1, which would ask about the whole text.
    // m_length changes only after the loop because IsSpace checks its index against it.
    while (end > 0 && IsSpace(end - 1))
        --end;
    if (end == m_length) return;
    m_text[end] = 0;
    m_length = end;
    ClearTypeCastBuffer();
}

// The result is an index from the beginning of the text, not from start: finding "bc" in "abcabc"
// from 2 gives 4. An empty what matches at start, but start must lie inside the text, so an empty
// text always gives -1.
int GUserText::Find(const GUserText& what, int start) const {
    if (start < 0 || start >= m_length) return -1;
    if (what.m_length == 0) return start;
    const unsigned short* p = crt16::wcsstr(m_text + start, what.m_text);
    return p ? static_cast<int>(p - m_text) : -1;
}

int GUserText::Find(const char* character, int start, unsigned codePage) const {
    unsigned short unit;
    if (start < 0 || start >= m_length || !one_unit(character, codePage, unit)) return -1;
    return Find(unit, start);
}

int GUserText::Find(unsigned short unit, int start) const {
    // Zero is refused because wcschr also matches the terminator and would report a hit just past
    // the text.
    if (start < 0 || start >= m_length || unit == 0) return -1;
    const unsigned short* p = crt16::wcschr(m_text + start, unit);
    return p ? static_cast<int>(p - m_text) : -1;
}

int GUserText::ReverseFind(const char* character, unsigned codePage) const {
    unsigned short unit;
    if (!one_unit(character, codePage, unit)) return -1;
    return ReverseFind(unit);
}

int GUserText::ReverseFind(unsigned short unit) const {
    // As in Find, a zero unit would match the terminator, so it is turned away first.
    if (unit == 0) return -1;
    const unsigned short* p = crt16::wcsrchr(m_text, unit);
    return p ? static_cast<int>(p - m_text) : -1;
}

// The result is a distance from start, whereas Find gives an index from the beginning: for "abcd",
// set "d" and start 1 it is 2. A start outside the text gives the length.
int GUserText::FindFirstOf(const GUserText& set, int start) const {
    if (start < 0 || start >= m_length) return m_length;
    return static_cast<int>(crt16::wcscspn(m_text + start, set.m_text));
}

int GUserText::FindFirstNotOf(const GUserText& set, int start) const {
    if (start < 0 || start >= m_length) return m_length;
    return static_cast<int>(crt16::wcsspn(m_text + start, set.m_text));
}

// Has to follow every change to the text, or the const char* conversion would keep handing out the
// old form. Pointers obtained from that conversion die here.
void GUserText::ClearTypeCastBuffer() {
    if (m_typeCast) release(m_typeCast);
    m_typeCast = nullptr;
}

// Leaves m_text null, a state the other methods do not expect, so this belongs to the end of the
// object's life.
void GUserText::FreeBuffers() {
    if (m_text) release(m_text);
    if (m_typeCast) release(m_typeCast);
    m_text = nullptr;
    m_typeCast = nullptr;
}

// Equality here means equal in the collation order of the current locale, not identical units. All
// six operators use the same function, so they agree with one another and with Collate.
int operator==(const GUserText& a, const GUserText& b) {
    return crt16::wcscoll(a.m_text, b.m_text) == 0;
}
int operator!=(const GUserText& a, const GUserText& b) {
    return crt16::wcscoll(a.m_text, b.m_text) != 0;
}
int operator<(const GUserText& a, const GUserText& b) {
    return crt16::wcscoll(a.m_text, b.m_text) < 0;
}
int operator<=(const GUserText& a, const GUserText& b) {
    return crt16::wcscoll(a.m_text, b.m_text) <= 0;
}
int operator>(const GUserText& a, const GUserText& b) {
    return crt16::wcscoll(a.m_text, b.m_text) > 0;
}
int operator>=(const GUserText& a, const GUserText& b) {
    return crt16::wcscoll(a.m_text, b.m_text) >= 0;
}

int Collate(const GUserText& a, const GUserText& b) {
    return crt16::wcscoll(a.m_text, b.m_text);
}

// The first n units of each text compared by collate; copies, so neither
// text is touched.
static int collate_prefix(const unsigned short* a, int32_t alen, const unsigned short* b, int32_t blen, int n,
                          int (*collate)(const WCHAR*, const WCHAR*)) {
    // A negative n compares the whole texts and needs no copies.
    if (n < 0) return collate(a, b);
    // Each side is clipped to its own length. With n = 2, "apple" and "apricot" both become "ap"
    // and compare equal; with n = 0 both are empty and equal.
    const int32_t na = std::min(alen, n), nb = std::min(blen, n);
    Owned ca(allocate((static_cast<size_t>(na) + 1) * sizeof(unsigned short)));
    Owned cb(allocate((static_cast<size_t>(nb) + 1) * sizeof(unsigned short)));
    auto* pa = static_cast<unsigned short*>(ca.p);
    auto* pb = static_cast<unsigned short*>(cb.p);
    std::memcpy(pa, a, static_cast<size_t>(na) * sizeof(unsigned short));
    std::memcpy(pb, b, static_cast<size_t>(nb) * sizeof(unsigned short));
    pa[na] = 0;
    pb[nb] = 0;
    return collate(pa, pb);
}

int Collate(const GUserText& a, const GUserText& b, int n) {
    return collate_prefix(a.m_text, a.m_length, b.m_text, b.m_length, n, crt16::wcscoll);
}

int CollateNoCase(const GUserText& a, const GUserText& b, int n) {
    return collate_prefix(a.m_text, a.m_length, b.m_text, b.m_length, n, crt16::_wcsicoll);
}
