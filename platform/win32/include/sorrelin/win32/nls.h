/* Number, currency, date and time formats of the one user locale, en-US
 * (0x0409), which is also the system default. */
#ifndef SORRELIN_WIN32_NLS_H
#define SORRELIN_WIN32_NLS_H

#include "api.h"
#include "types.h"

#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_NOUSEROVERRIDE 0x80000000

#define DATE_SHORTDATE 0x00000001
#define DATE_LONGDATE 0x00000002
#define DATE_USE_ALT_CALENDAR 0x00000004
#define DATE_YEARMONTH 0x00000008
#define DATE_LTRREADING 0x00000010
#define DATE_RTLREADING 0x00000020

#define TIME_NOMINUTESORSECONDS 0x00000001
#define TIME_NOSECONDS 0x00000002
#define TIME_NOTIMEMARKER 0x00000004
#define TIME_FORCE24HOURFORMAT 0x00000008

typedef struct _numberfmtA {
    UINT NumDigits;   /* digits after the decimal separator, 0 to 9 */
    UINT LeadingZero; /* 1: "0.5", 0: ".5" */
    UINT Grouping;    /* 0 to 9 digits a group, or 32 (3 then 2s) */
    LPSTR lpDecimalSep;
    LPSTR lpThousandSep;
    UINT NegativeOrder; /* 0 "(1.1)", 1 "-1.1", 2 "- 1.1", 3 "1.1-", 4 "1.1 -" */
} NUMBERFMTA, *LPNUMBERFMTA;

typedef struct _currencyfmtA {
    UINT NumDigits;
    UINT LeadingZero;
    UINT Grouping;
    LPSTR lpDecimalSep;
    LPSTR lpThousandSep;
    UINT NegativeOrder; /* 0 to 15, as the platform numbers them */
    UINT PositiveOrder; /* 0 "$1.1", 1 "1.1$", 2 "$ 1.1", 3 "1.1 $" */
    LPSTR lpCurrencySymbol;
} CURRENCYFMTA, *LPCURRENCYFMTA;

SORRELIN_WIN32_BEGIN

/* Formats the number text value (in: an optional "-", digits, an optional
 * "." and digits) as a number of locale (in: LOCALE_USER_DEFAULT,
 * LOCALE_SYSTEM_DEFAULT, 0 or 0x0409) by format (in, by address; null for
 * the locale's: ".", ",", groups of 3, 2 digits, "-1.1"). Rounds half away
 * from zero on the given digits; a value that rounds to zero has no sign.
 *   flags (in): LOCALE_NOUSEROVERRIDE, only with a null format.
 *   out (out), outChars (in): the buffer; 0 asks for the size.
 * Result: characters written with the terminator (or needed), 0 on failure
 * with ERROR_INVALID_PARAMETER (bad locale, value or format),
 * ERROR_INVALID_FLAGS or ERROR_INSUFFICIENT_BUFFER. */
SORRELIN_WIN32_API int GetNumberFormatA(LCID locale, DWORD flags, LPCSTR value, const NUMBERFMTA* format,
                                        LPSTR out, int outChars);

/* As GetNumberFormatA for an amount of money (defaults "$1.1", "-$1.1"). */
SORRELIN_WIN32_API int GetCurrencyFormatA(LCID locale, DWORD flags, LPCSTR value, const CURRENCYFMTA* format,
                                          LPSTR out, int outChars);

/* Formats the date of time (in, by address; null for now, local time) by
 * picture (in; null for the format that flags name: DATE_SHORTDATE
 * "MM/dd/yyyy" (also for no flag), DATE_LONGDATE "dddd, MMMM d, yyyy",
 * DATE_YEARMONTH "MMMM yyyy"). Pictures: d dd ddd dddd, M MM MMM MMMM, y yy
 * yyyy, g gg, text in single quotes ('' within it an apostrophe; '' outside
 * it an empty quoted text). The day of week of time
 * is ignored. Result and failures as for GetNumberFormatA; a bad date
 * (year 1601 to 30827) fails with ERROR_INVALID_PARAMETER, flags naming a
 * format together with a picture or more than one format with
 * ERROR_INVALID_FLAGS. */
SORRELIN_WIN32_API int GetDateFormatA(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCSTR picture,
                                      LPSTR out, int outChars);

/* Formats the time of time (in; null for now) by picture (in; null for
 * "hh:mm:ss tt"). Pictures: h hh H HH m mm s ss t tt, quoted text. flags:
 * TIME_NOMINUTESORSECONDS, TIME_NOSECONDS, TIME_NOTIMEMARKER (each drops
 * its fields with the separator before them), TIME_FORCE24HOURFORMAT. */
SORRELIN_WIN32_API int GetTimeFormatA(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCSTR picture,
                                      LPSTR out, int outChars);

/* Locale information types of GetLocaleInfoA: texts and decimal numbers. */
#define LOCALE_IDATE 0x00000021          /* short date order: 0 M-D-Y, 1 D-M-Y, 2 Y-M-D */
#define LOCALE_ITIME 0x00000023          /* 1: 24-hour clock */
#define LOCALE_ICENTURY 0x00000024       /* 1: four-digit years */
#define LOCALE_ITLZERO 0x00000025        /* 1: hours with a leading zero */
#define LOCALE_IDAYLZERO 0x00000026      /* 1: days with a leading zero */
#define LOCALE_IMONLZERO 0x00000027      /* 1: months with a leading zero */
#define LOCALE_SDATE 0x0000001D          /* date separator */
#define LOCALE_STIME 0x0000001E          /* time separator */
#define LOCALE_S1159 0x00000028          /* morning marker */
#define LOCALE_S2359 0x00000029          /* afternoon marker */
#define LOCALE_SDAYNAME1 0x0000002A      /* Monday; 2 to 7 follow, 7 Sunday */
#define LOCALE_SDAYNAME2 0x0000002B
#define LOCALE_SDAYNAME3 0x0000002C
#define LOCALE_SDAYNAME4 0x0000002D
#define LOCALE_SDAYNAME5 0x0000002E
#define LOCALE_SDAYNAME6 0x0000002F
#define LOCALE_SDAYNAME7 0x00000030
#define LOCALE_ITIMEMARKPOSN 0x00001005  /* 1: the marker before the time */

/* Copies datum type (in, a LOCALE_ constant, optionally with
 * LOCALE_NOUSEROVERRIDE) of locale (in, as for GetNumberFormatA) into out
 * (out) of outChars (in; 0 asks for the size) characters, as text with its
 * terminator; numbers are written in decimal. en-US: "AM", "PM", ":", "/",
 * 12-hour clock, hours, days and months with a leading zero
 * ("hh:mm:ss tt", "MM/dd/yyyy"), four-digit years, month-day-year, the
 * marker after the time, English day names. Result: characters written
 * with the terminator (or needed), 0 on failure with
 * ERROR_INVALID_PARAMETER (bad locale, null out with outChars),
 * ERROR_INVALID_FLAGS (unknown type) or ERROR_INSUFFICIENT_BUFFER. */
SORRELIN_WIN32_API int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR out, int outChars);

SORRELIN_WIN32_END

#endif
