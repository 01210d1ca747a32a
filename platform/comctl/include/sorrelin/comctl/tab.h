/* The tab control "SysTabControl32" (registered by InitCommonControls): a
 * row of tabs, each a text and a parameter, one of them selected, over a
 * raised body whose inside (the display area) holds what the tabs choose.
 *
 * Look: tabs left to right from x 2, each its text's width + 12 wide and
 * the font's height + 6 high, from y 2; the row ends at y 2 + that height,
 * where the body (the rest of the client area) begins. The selected tab is
 * 2 pixels larger each side and above, in front of its neighbours, and
 * joins the body. Tabs and body
 * have COLOR_BTNHIGHLIGHT left and top edges and COLOR_BTNSHADOW inside
 * COLOR_3DDKSHADOW right and bottom edges; the rest is COLOR_BTNFACE. The
 * selected tab's text has a dotted focus frame while the control has the
 * focus. The font: WM_SETFONT's, else DEFAULT_GUI_FONT.
 *
 * TCM_ADJUSTRECT without larger: the display area of a control of that
 * window rectangle, 4 pixels inside the body left, right and bottom and 2
 * below the row; with larger: the inverse.
 *
 * Input: a press on a tab other than the selected one sends TCN_SELCHANGING
 * (nonzero keeps the selection), selects it and sends TCN_SELCHANGE; the
 * control takes the focus. Left and Right select the neighbouring tab,
 * Ctrl+Tab the next and Ctrl+Shift+Tab the previous one round the ends,
 * with the same notifications (TCN_KEYDOWN first for every key).
 * TCM_SETCURSEL selects without notifications. Notifications go to the
 * parent as WM_NOTIFY (wParam the control's id); a handler may destroy the
 * control. */
#ifndef SORRELIN_COMCTL_TAB_H
#define SORRELIN_COMCTL_TAB_H

#include "sorrelin/user.h"

#define WC_TABCONTROLA "SysTabControl32"

#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
#define TCIF_PARAM 0x0008

typedef struct tagTCITEMA {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
} TCITEMA, TC_ITEMA, *LPTCITEMA;

typedef struct tagTCHITTESTINFO {
    POINT pt;
    UINT flags;
} TCHITTESTINFO, TC_HITTESTINFO, *LPTCHITTESTINFO;

#define TCHT_NOWHERE 0x0001
#define TCHT_ONITEM 0x0006

/* TCN_KEYDOWN: the virtual key and the key flags (lParam's high word),
 * packed. */
#pragma pack(push, 1)
typedef struct tagTCKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    UINT flags;
} NMTCKEYDOWN, TC_KEYDOWN;
#pragma pack(pop)

#define TCM_FIRST 0x1300
/* The number of tabs. */
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
/* wParam index, lParam TCITEMA* (in/out): its text (into pszText, at most
 * cchTextMax bytes with the terminator) and parameter as mask asks. */
#define TCM_GETITEMA (TCM_FIRST + 5)
#define TCM_SETITEMA (TCM_FIRST + 6)
/* wParam index (past the end: last), lParam TCITEMA* (in): the new tab's
 * index, or -1. The first tab of an empty control becomes the selected
 * one. */
#define TCM_INSERTITEMA (TCM_FIRST + 7)
/* wParam index: TRUE when it was there. Deleting the selected tab leaves
 * none selected. */
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
/* wParam index, lParam RECT* (out): the tab's rectangle as unselected,
 * client coordinates. FALSE for no such tab. */
#define TCM_GETITEMRECT (TCM_FIRST + 10)
/* The selected tab, or -1. */
#define TCM_GETCURSEL (TCM_FIRST + 11)
/* wParam index: the tab selected before, or -1 (nothing changes for an
 * index out of range). */
#define TCM_SETCURSEL (TCM_FIRST + 12)
/* lParam TCHITTESTINFO* (in/out): the tab at pt, or -1. */
#define TCM_HITTEST (TCM_FIRST + 13)
/* wParam larger, lParam RECT* (in/out): see above. */
#define TCM_ADJUSTRECT (TCM_FIRST + 40)

#define TCN_FIRST (0U - 550U)
#define TCN_KEYDOWN (TCN_FIRST - 0)
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)

#endif
