/* Tool tips ("tooltips_class32"): a pop-up window that shows the text of
 * the tool under the cursor once the cursor has rested there for the
 * initial delay (500 ms of the clock), below and right of the cursor, and
 * hides when it leaves the tool or a button is pressed. The owner feeds
 * it its mouse messages (TTM_RELAYEVENT). A tool whose text is
 * LPSTR_TEXTCALLBACKA asks its window for it each time it is shown:
 * WM_NOTIFY TTN_NEEDTEXTA to the tool's window (hwnd), idFrom the tool's
 * id, into TOOLTIPTEXTA's 80-character szText, or a text or string id of
 * lpszText and hinst. The tool-tip window's own text is the shown tip. */
#ifndef SORRELIN_COMCTL_TOOLTIPS_H
#define SORRELIN_COMCTL_TOOLTIPS_H

#include "sorrelin/user.h"

#define TOOLTIPS_CLASSA "tooltips_class32"

#define TTS_ALWAYSTIP 0x01
#define TTF_IDISHWND 0x0001
#define TTF_SUBCLASS 0x0010

#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_ADDTOOLA (WM_USER + 4)
#define TTM_DELTOOLA (WM_USER + 5)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_POP (WM_USER + 28)

#define TTN_FIRST (0U - 520U)
#define TTN_NEEDTEXTA (TTN_FIRST - 0)

#define LPSTR_TEXTCALLBACKA ((LPSTR)-1L)

typedef struct tagTOOLINFOA {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;    /* the window the tool lies in */
    UINT_PTR uId; /* the tool's id, or its window with TTF_IDISHWND */
    RECT rect;    /* in hwnd's client coordinates (not with TTF_IDISHWND) */
    HINSTANCE hinst;
    LPSTR lpszText; /* text, string id (with hinst) or LPSTR_TEXTCALLBACKA */
    LPARAM lParam;
} TOOLINFOA, *LPTOOLINFOA;

typedef struct tagTOOLTIPTEXTA {
    NMHDR hdr;
    LPSTR lpszText; /* the text, a string id of hinst, or szText */
    char szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
} TOOLTIPTEXTA, *LPTOOLTIPTEXTA;

#endif
