// CString: one heap buffer, grown as needed.
#include "sorrelin/mfc.h"
#include "sorrelin/win32/resources.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {
// Holds text as a counted, null-terminated run of characters in a malloc'ed buffer owned by one
// object. A string without a buffer points at the shared empty_text with capacity 0, so it still
// reads as valid text; code that writes or frees must first rule that pointer out. The capacity
// leaves out the terminator, so each block is one byte larger. Copies and assignments end in
// assign and the += forms in append, while GetBuffer and ReleaseBuffer let a caller write into the
// block directly and then set the length again.
char empty_text[1] = {0};
}

CString::CString() : m_pchData(empty_text), m_nDataLength(0), m_nAllocLength(0) {}

CString::CString(const CString& other) : CString() {
    assign(other.m_pchData, other.m_nDataLength);
}

CString::CString(LPCSTR text) : CString() {
    if (text) assign(text, static_cast<int>(std::strlen(text)));
}

CString::CString(LPCSTR text, int length) : CString() {
    if (text && length > 0) assign(text, length);
}

CString::CString(char ch, int count) : CString() {
    if (count <= 0) return;
    GetBuffer(count);
    std::memset(m_pchData, ch, static_cast<size_t>(count));
    ReleaseBuffer(count);
}

CString::~CString() {
    if (m_pchData != empty_text) std::free(m_pchData);
}

void CString::assign(LPCSTR text, int length) {
    if (length > m_nAllocLength) {
        // The old buffer is freed only after the new one is filled, so a failed allocation leaves
        // the string as it was.
        char* p = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
        if (!p) AfxThrowMemoryException();
        std::memcpy(p, text, static_cast<size_t>(length));
        if (m_pchData != empty_text) std::free(m_pchData);
        m_pchData = p;
        m_nAllocLength = length;
    } else if (length) {
        // memmove, because text may lie inside this same buffer, as when a string is assigned its
        // own tail.
        std::memmove(m_pchData, text, static_cast<size_t>(length));
    }
    m_nDataLength = length;
    // A zero length can arrive here with no buffer, and the shared empty_text must stay unwritten.
    if (m_pchData != empty_text) m_pchData[length] = 0;
}

void CString::append(LPCSTR text, int length) {
    if (length <= 0) return;
    const int total = m_nDataLength + length;
    if (total > m_nAllocLength) {
        // Half as much again is reserved: a total of 10 gives a capacity of 15, so the next five
        // single characters need no allocation.
        const int grow = total + total / 2;
        char* p = static_cast<char*>(std::malloc(static_cast<size_t>(grow) + 1));
        if (!p) AfxThrowMemoryException();
        std::memcpy(p, m_pchData, static_cast<size_t>(m_nDataLength));
        std::memcpy(p + m_nDataLength, text, static_cast<size_t>(length));
        if (m_pchData != empty_text) std::free(m_pchData);
        m_pchData = p;
        m_nAllocLength = grow;
    } else {
        std::memmove(m_pchData + m_nDataLength, text, static_cast<size_t>(length));
    }
    m_nDataLength = total;
    // total is at least 1 here and empty_text has capacity 0, so the branch above has already
    // replaced it.
    m_pchData[total] = 0;
}

CString& CString::operator=(const CString& other) {
    if (this != &other) assign(other.m_pchData, other.m_nDataLength);
    return *this;
}

CString& CString::operator=(LPCSTR text) {
    assign(text ? text : "", text ? static_cast<int>(std::strlen(text)) : 0);
    return *this;
}

CString& CString::operator+=(const CString& other) {
    const CString copy(other); // other may be this
    append(copy.m_pchData, copy.m_nDataLength);
    return *this;
}

CString& CString::operator+=(LPCSTR text) {
    if (text) {
        const CString copy(text); // text may point into this
        append(copy.m_pchData, copy.m_nDataLength);
    }
    return *this;
}

CString& CString::operator+=(char ch) {
    append(&ch, 1);
    return *this;
}

CString operator+(const CString& a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, LPCSTR b) {
    CString r(a);
    r += b;
    return r;
}

CString operator+(LPCSTR a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}

int CString::GetLength() const {
    return m_nDataLength;
}

BOOL CString::IsEmpty() const {
    return m_nDataLength == 0;
}

// Gives the memory back, whereas assigning empty text keeps the buffer for reuse.
void CString::Empty() {
    if (m_pchData != empty_text) std::free(m_pchData);
    m_pchData = empty_text;
    m_nDataLength = m_nAllocLength = 0;
}

char CString::GetAt(int index) const {
    return index >= 0 && index < m_nDataLength ? m_pchData[index] : 0;
}

CString::operator LPCSTR() const {
    return m_pchData;
}

// Keeps the present text and makes room for minLength characters and a terminator. A string
// without a buffer gets one even for a length of 0, so the caller is not handed empty_text. The
// pointer is good until the buffer is next replaced or freed; call ReleaseBuffer after writing.
LPSTR CString::GetBuffer(int minLength) {
    if (minLength < m_nDataLength) minLength = m_nDataLength;
    if (minLength > m_nAllocLength || m_pchData == empty_text) {
        char* p = static_cast<char*>(std::malloc(static_cast<size_t>(minLength) + 1));
        if (!p) AfxThrowMemoryException();
        std::memcpy(p, m_pchData, static_cast<size_t>(m_nDataLength) + 1);
        if (m_pchData != empty_text) std::free(m_pchData);
        m_pchData = p;
        m_nAllocLength = minLength;
    }
    return m_pchData;
}

void CString::ReleaseBuffer(int length) {
    if (m_pchData == empty_text) return;
    // A negative length, or one beyond the capacity, means the text is to be measured. The search
    // stops at the capacity, where the spare byte still takes the terminator.
    if (length < 0 || length > m_nAllocLength) length = static_cast<int>(strnlen(m_pchData, static_cast<size_t>(m_nAllocLength)));
    m_nDataLength = length;
    m_pchData[length] = 0;
}

// Comparison stops at the first null character, even where the counted length goes on beyond it.
// The equality operators work through this too.
int CString::Compare(LPCSTR text) const {
    return std::strcmp(m_pchData, text ? text : "");
}

int CString::CompareNoCase(LPCSTR text) const {
    return strcasecmp(m_pchData, text ? text : "");
}

BOOL CString::LoadString(UINT id) {
    char buffer[4096];
    // At most 4095 characters fit beside the terminator. When nothing is loaded the string keeps
    // its old value.
    const int n = LoadStringA(AfxGetResourceHandle(), id, buffer, sizeof buffer);
    if (n <= 0) return FALSE;
    assign(buffer, n);
    return TRUE;
}

void CString::Format(LPCSTR format, ...) {
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(LPCSTR format, va_list arguments) {
    va_list copy;
    // Measuring uses up a va_list, so the first pass runs on a copy and the second on the
    // original.
    va_copy(copy, arguments);
    const int n = std::vsnprintf(nullptr, 0, format ? format : "", copy);
    va_end(copy);
    if (n < 0) {
        Empty();
        return;
    }
    // Built in a separate string, so the arguments may point into this one's own text.
    CString out;
    std::vsnprintf(out.GetBuffer(n), static_cast<size_t>(n) + 1, format ? format : "", arguments);
    out.ReleaseBuffer(n);
    *this = out;
}

bool operator==(const CString& a, LPCSTR b) {
    return a.Compare(b) == 0;
}
bool operator==(const CString& a, const CString& b) {
    return a.Compare(b) == 0;
}
bool operator!=(const CString& a, LPCSTR b) {
    return a.Compare(b) != 0;
}
bool operator!=(const CString& a, const CString& b) {
    return a.Compare(b) != 0;
}
