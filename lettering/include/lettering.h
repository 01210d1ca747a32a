// GUserText: user-visible text held as UTF-16, converted to and from code
// pages only at its edges. Clients create the objects themselves, so the
// layout (text, type-cast copy, length, capacity) is part of the interface.
// Every member that needs memory throws GMemoryException when none is left;
// the object stays sound and destructible, with the text it had (after
// ReadFromStream: empty).
// Code pages are the platform's numbers, 0 the ANSI page.
#pragma once

#include "sorrelin/com/objidl.h"
#include "sorrelin/win32/nls.h"
#include "sorrelin/win32/types.h"

#include <cstdarg>
#include <cstdint>

#define LETTERING_API __attribute__((visibility("default")))

// Thrown by value whenever memory for a text runs out.
struct LETTERING_API GMemoryException {};

class LETTERING_API GUserText {
  public:
    // An empty text (capacity 0).
    GUserText();
    // text (in; null for empty) converted from codePage (0 for the ANSI
    // page); capacity at least minChars. A page the platform refuses gives
    // an empty text.
    GUserText(const char* text, int minChars = 0, unsigned codePage = 0);
    // text (in; null for empty), at most maxChars units (-1 for all);
    // capacity at least minChars.
    GUserText(const unsigned short* text, int minChars = 0, int maxChars = -1);
    // A copy whose capacity is other's length.
    GUserText(const GUserText& other);
    ~GUserText();

    // Replace the text (capacity becomes the new length). Safe for the
    // object's own text and pointers into it. Multi-byte text is ANSI.
    GUserText& operator=(const GUserText& other);
    GUserText& operator=(const unsigned short* text);
    GUserText& operator=(const char* text);

    // Makes the capacity max(length, chars) in a new buffer; the result is
    // the new capacity.
    int ReallocateToNumChars(int chars);

    // Append other, UTF-16 text or ANSI text (null appends nothing); the
    // buffer grows to exactly what is needed.
    GUserText& operator+=(const GUserText& other);
    GUserText& operator+=(const char* text);
    GUserText& operator+=(const unsigned short* text);

    // Append count texts (the variable arguments, first included) with one
    // reallocation; null entries of the multi-byte and UTF-16 forms append
    // nothing. A count of 1 or less appends first only.
    GUserText& MultiCat(int count, const GUserText* first, ...);
    GUserText& MultiCat(int count, const char* first, ...);
    GUserText& MultiCat(int count, const unsigned short* first, ...);

    // The text in the ANSI page, kept until the text next changes.
    operator const char*();
    // Bytes of the text in codePage (in) with its terminator.
    int GetBytesNeededForCodePage(unsigned codePage) const;
    // The text in codePage (in) into buffer (out), bufferBytes (in) bytes
    // with the terminator. 1, or 0 when it does not fit or the page is
    // refused (buffer then empty when it has a byte).
    int GetDataAsCodePage(char* buffer, unsigned bufferBytes, unsigned codePage) const;
    // The text with its terminator into buffer (out), bufferBytes (in)
    // bytes: 1, or 0 when it does not fit (buffer then empty when it has
    // room for the terminator).
    int GetDataAsUnicode(unsigned short* buffer, unsigned bufferBytes) const;
    // Shortens the text so that its form in codePage (in) with the
    // terminator fits maxBytes (in) bytes, never splitting a character;
    // maxBytes below 2 leaves it empty.
    GUserText& TruncateToCodePageSize(int maxBytes, unsigned codePage);

    // The first n, the last n, or count units from first (empty for
    // negative arguments or a first outside the text).
    GUserText Left(int n) const;
    GUserText Right(int n) const;
    GUserText Mid(int first, int count) const;

    // Single units and runs: 1, or 0 for a bad index (text unchanged).
    int InsertAt(int index, const GUserText& other);
    int RemoveAt(int index, int count);
    int GetCodePageCharAt(int index, char* out, unsigned codePage) const;
    int GetUnicodeCharAt(int index, unsigned short* out) const;
    int SetCodePageCharAt(int index, const char* character, unsigned codePage);
    int SetUnicodeCharAt(int index, unsigned short unit);

    // Class of the unit at index, or with index -1 of every unit (0 for an
    // empty text).
    int IsAlnum(int index) const;
    int IsASCII(int index) const;
    int IsAlpha(int index) const;
    int IsCntrl(int index) const;
    int IsDigit(int index) const;
    int IsGraph(int index) const;
    int IsLower(int index) const;
    int IsPrint(int index) const;
    int IsPunct(int index) const;
    int IsSpace(int index) const;
    int IsUpper(int index) const;
    int IsXDigit(int index) const;
    int GenericInquiry(int index, int (*test)(unsigned short)) const;
    // Case of the unit at index, or with index -1 of every unit.
    int ToUpper(int index);
    int ToLower(int index);
    int GenericConversion(int index, unsigned short (*convert)(unsigned short));
    void TrimLeadingWhiteSpace();
    void TrimTrailingWhiteSpace();

    // Positions of units from the text's start, or -1.
    int Find(const GUserText& what, int start) const;
    int Find(const char* character, int start, unsigned codePage) const;
    int Find(unsigned short unit, int start) const;
    int ReverseFind(const char* character, unsigned codePage) const;
    int ReverseFind(unsigned short unit) const;
    // Length of the run from start without (FindFirstOf) or with only
    // (FindFirstNotOf) units of set; the length for a start out of range.
    int FindFirstOf(const GUserText& set, int start) const;
    int FindFirstNotOf(const GUserText& set, int start) const;

    // The stream form: a 4-byte little-endian count of units, then the
    // units. Results are the stream's; a short read gives STG_E_READFAULT
    // (and an empty text), a short write STG_E_WRITEFAULT, a negative count
    // STG_E_READFAULT.
    HRESULT ReadFromStream(IStream* stream);
    HRESULT WriteToStream(IStream* stream);

    // String id (in) of module (in), in the ANSI page: 1, or 0 when it is
    // missing or empty (text unchanged).
    int LoadStringResource(HINSTANCE module, unsigned id);
    // String id of module as a format with positional arguments ("%2$s"),
    // formatted by the runtime's wide formatter: 1, or 0 (text unchanged
    // for a missing string, else empty).
    int FormatString(HINSTANCE module, unsigned id, ...);
    int FormatStringWithVargs(HINSTANCE module, unsigned id, va_list arguments);
    // value (in) in the user's number or currency format, or in format (in;
    // null for the user's): 1, or 0 when the platform refuses (unchanged).
    int FormatNumber(int value, const NUMBERFMTA* format);
    int FormatNumber(double value, const NUMBERFMTA* format);
    int FormatCurrency(int value, const CURRENCYFMTA* format);
    int FormatCurrency(double value, const CURRENCYFMTA* format);
    // time (in) by picture (in; null for the format flags name): 1 or 0.
    int FormatDate(const SYSTEMTIME* time, const char* picture, int flags);
    int FormatTime(const SYSTEMTIME* time, const char* picture, int flags);

    // 1 or 0: the order of the texts by the runtime's collation.
    friend LETTERING_API int operator==(const GUserText& a, const GUserText& b);
    friend LETTERING_API int operator!=(const GUserText& a, const GUserText& b);
    friend LETTERING_API int operator<(const GUserText& a, const GUserText& b);
    friend LETTERING_API int operator<=(const GUserText& a, const GUserText& b);
    friend LETTERING_API int operator>(const GUserText& a, const GUserText& b);
    friend LETTERING_API int operator>=(const GUserText& a, const GUserText& b);
    // The collation order of the texts, or of their first n units (a
    // negative n compares them whole); CollateNoCase without case.
    friend LETTERING_API int Collate(const GUserText& a, const GUserText& b);
    friend LETTERING_API int Collate(const GUserText& a, const GUserText& b, int n);
    friend LETTERING_API int CollateNoCase(const GUserText& a, const GUserText& b, int n);

  protected:
    void ClearTypeCastBuffer();
    void FreeBuffers();

    unsigned short* m_text; // capacity + 1 units, zero at length
    char* m_typeCast;       // the ANSI form, or null
    int32_t m_length;
    int32_t m_capacity;
};
