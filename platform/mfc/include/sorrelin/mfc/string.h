// CString: ANSI text with its length; throws CMemoryException* when memory
// runs out (the string then keeps its text).
#pragma once

#include "api.h"

#include <cstdarg>

class SORRELIN_MFC_API CString {
  public:
    CString();
    CString(const CString& other);
    CString(LPCSTR text);       // null for empty
    CString(char ch, int count = 1);
    CString(LPCSTR text, int length);
    ~CString();

    CString& operator=(const CString& other);
    CString& operator=(LPCSTR text);
    CString& operator+=(const CString& other);
    CString& operator+=(LPCSTR text);
    CString& operator+=(char ch);
    friend SORRELIN_MFC_API CString operator+(const CString& a, const CString& b);
    friend SORRELIN_MFC_API CString operator+(const CString& a, LPCSTR b);
    friend SORRELIN_MFC_API CString operator+(LPCSTR a, const CString& b);

    int GetLength() const;
    BOOL IsEmpty() const;
    void Empty();
    // The character at index (in; 0 for an index outside the text).
    char GetAt(int index) const;
    operator LPCSTR() const;

    // A buffer of at least minLength (in) characters and a terminator, to be
    // written and then given back with ReleaseBuffer(length (in); -1: up to
    // the first terminator).
    LPSTR GetBuffer(int minLength);
    void ReleaseBuffer(int length = -1);

    // Byte order (and without ASCII case): <0, 0, >0.
    int Compare(LPCSTR text) const;
    int CompareNoCase(LPCSTR text) const;

    // The string id (in) of the framework's resource handle: TRUE, or FALSE
    // (text unchanged) when it is missing.
    BOOL LoadString(UINT id);
    // printf-style formatting of format (in) and its arguments.
    void Format(LPCSTR format, ...);
    void FormatV(LPCSTR format, va_list arguments);

  private:
    void assign(LPCSTR text, int length);
    void append(LPCSTR text, int length);
    char* m_pchData; // length + 1 bytes at least, terminated
    int m_nDataLength;
    int m_nAllocLength;
};

SORRELIN_MFC_API bool operator==(const CString& a, LPCSTR b);
SORRELIN_MFC_API bool operator==(const CString& a, const CString& b);
SORRELIN_MFC_API bool operator!=(const CString& a, LPCSTR b);
SORRELIN_MFC_API bool operator!=(const CString& a, const CString& b);
