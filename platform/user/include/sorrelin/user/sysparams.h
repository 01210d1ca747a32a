/* System metrics, colours and cursors: one 1024 by 768 screen at 96 dpi, the
 * classic colour scheme. */
#ifndef SORRELIN_USER_SYSPARAMS_H
#define SORRELIN_USER_SYSPARAMS_H

#include "api.h"
#include "types.h"

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_DBCSENABLED 42 /* 0: no double-byte character set */
#define SM_CXEDGE 45
#define SM_CYEDGE 46
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_CYSMCAPTION 51
#define SM_CXMAXTRACK 59
#define SM_CYMAXTRACK 60

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_DESKTOP COLOR_BACKGROUND
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_BTNSHADOW 16
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DHILIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_GRADIENTACTIVECAPTION 27
#define COLOR_GRADIENTINACTIVECAPTION 28
#define COLOR_MENUHILIGHT 29
#define COLOR_MENUBAR 30

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)

SORRELIN_USER_BEGIN

/* Metric index (in: SM_ value); 0 for others. */
SORRELIN_USER_API int GetSystemMetrics(int index);

/* The colour of index (in: COLOR_ value); 0 for others. */
SORRELIN_USER_API DWORD GetSysColor(int index);

/* Sets the count (in) colours indices (in: COLOR_ values) to colours (in),
 * their brushes too, then sends WM_SYSCOLORCHANGE to every top-level window
 * and repaints every window. FALSE with ERROR_INVALID_PARAMETER (nothing
 * changed) for a bad index or array. */
SORRELIN_USER_API BOOL SetSysColors(int count, const INT* indices, const COLORREF* colours);

/* The brush of colour index (in), never to be deleted; null for others. It
 * follows SetSysColors. */
SORRELIN_USER_API HBRUSH GetSysColorBrush(int index);

/* The system cursor name (in: IDC_ARROW, IDC_SIZEWE, IDC_SIZENS,
 * IDC_SIZENWSE, IDC_SIZENESW) when module (in) is null; else the first
 * image of cursor resource name (RT_GROUP_CURSOR, its image RT_CURSOR) of
 * module, a new cursor each call, freed by DestroyCursor. Null with
 * ERROR_RESOURCE_NAME_NOT_FOUND (no such cursor), ERROR_INVALID_DATA (a
 * resource that does not hold together) or ERROR_NOT_ENOUGH_MEMORY. */
SORRELIN_USER_API HCURSOR LoadCursorA(HINSTANCE module, LPCSTR name);

/* The cursor's display count moved up (show (in) TRUE) or down by one; the
 * new count (0 at the start: shown while it is 0 or more). */
SORRELIN_USER_API int ShowCursor(BOOL show);

/* A cursor of width by height (in) pixels with hot spot x, y (in) from the
 * 1-bit masks andMask and xorMask (in, rows of whole 16-bit words), or null
 * (ERROR_INVALID_PARAMETER for bad sizes or masks, ERROR_NOT_ENOUGH_MEMORY).
 * Freed by DestroyCursor. */
SORRELIN_USER_API HCURSOR CreateCursor(HINSTANCE instance, int x, int y, int width, int height,
                                       const void* andMask, const void* xorMask);

/* Frees cursor (in), made by CreateCursor or loaded from a module; a
 * current cursor stops being current. FALSE for a system cursor or one not
 * made here. */
SORRELIN_USER_API BOOL DestroyCursor(HCURSOR cursor);

/* Makes cursor (in; null: none) the shape of the mouse; the previous one. */
SORRELIN_USER_API HCURSOR SetCursor(HCURSOR cursor);

/* The current cursor (IDC_ARROW's at the start), or null. */
SORRELIN_USER_API HCURSOR GetCursor(void);

SORRELIN_USER_END

#endif
