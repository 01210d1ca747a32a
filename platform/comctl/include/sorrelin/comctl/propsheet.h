/* Property sheets: a top-level window (WS_EX_CONTROLPARENT, the dialog
 * manager's handling) holding a tab control (id 0x3020) with one tab a
 * page, the buttons OK (IDOK, the default), Cancel (IDCANCEL) and Apply
 * (0x3021, disabled until PSM_CHANGED; left out with PSH_NOAPPLYNOW) and
 * the pages, child dialogs (WS_CHILD | DS_CONTROL forced) made from their
 * templates when first shown. The sheet's font is that of the first page's
 * template (else DEFAULT_GUI_FONT); margins are 7 dialog units of it,
 * buttons 50 by 14 with 4 between them, right-aligned under the tab
 * control, whose display area holds the largest page. All of this is made
 * by the sheet window's own WM_CREATE, so that it exists when a subclass's
 * default processing of WM_CREATE returns; the sheet is then centred on
 * its owner (else the screen). A page shown later is placed in the tab
 * control's display area as it is then (TCM_ADJUSTRECT of its rectangle).
 *
 * Pages are told as WM_NOTIFY with a PSHNOTIFY (hdr.hwndFrom the sheet,
 * idFrom 0): PSN_SETACTIVE when shown; PSN_KILLACTIVE before another page
 * is shown or before the buttons OK and Apply act (nonzero keeps the
 * page); PSN_APPLY to every page made, in order, for OK (lParam TRUE) and
 * Apply (lParam FALSE): PSNRET_INVALID shows the page that answered,
 * PSNRET_INVALID_NOCHANGEPAGE keeps the shown one, and either stops there; PSN_RESET to every page made for Cancel, Escape or WM_CLOSE. OK
 * and Cancel then end the sheet: a modal one returns 1 (OK) or 0
 * (Cancel); a modeless one answers PSM_GETCURRENTPAGEHWND with null and
 * its owner destroys it. A handler may destroy a page or the sheet; a modal
 * sheet destroyed so ends its loop. */
#ifndef SORRELIN_COMCTL_PROPSHEET_H
#define SORRELIN_COMCTL_PROPSHEET_H

#include "tab.h"

#ifndef SORRELIN_COMCTL_API
#define SORRELIN_COMCTL_API __attribute__((visibility("default")))
#endif

typedef struct SorrelinPropSheetPage* HPROPSHEETPAGE;

struct _PROPSHEETPAGEA;
typedef UINT(CALLBACK* LPFNPSPCALLBACKA)(HWND window, UINT message, struct _PROPSHEETPAGEA* page);

#define PSP_DLGINDIRECT 0x0001
#define PSP_USETITLE 0x0008
#define PSP_USECALLBACK 0x0080

/* Page callback messages: PSPCB_CREATE before the page's window is made
 * (0 refuses it), PSPCB_RELEASE when the page is destroyed. */
#define PSPCB_RELEASE 1
#define PSPCB_CREATE 2

typedef struct _PROPSHEETPAGEA {
    DWORD dwSize; /* the record's size: at least this layout's; more is copied with it */
    DWORD dwFlags;
    HINSTANCE hInstance; /* of the template */
    union {
        LPCSTR pszTemplate;
        LPCDLGTEMPLATEA pResource; /* PSP_DLGINDIRECT */
    };
    union {
        HICON hIcon;
        LPCSTR pszIcon;
    };
    LPCSTR pszTitle; /* PSP_USETITLE: the tab's text (else the template's caption) */
    DLGPROC pfnDlgProc;
    LPARAM lParam; /* WM_INITDIALOG's lParam is the sheet's copy of this record */
    LPFNPSPCALLBACKA pfnCallback;
    UINT* pcRefParent;
} PROPSHEETPAGEA, *LPPROPSHEETPAGEA;
typedef const PROPSHEETPAGEA* LPCPROPSHEETPAGEA;

#define PSH_PROPTITLE 0x0001
#define PSH_PROPSHEETPAGE 0x0008
#define PSH_USEPSTARTPAGE 0x0040
#define PSH_NOAPPLYNOW 0x0080
#define PSH_USECALLBACK 0x0100
#define PSH_MODELESS 0x0400

/* Sheet callback: PSCB_INITIALIZED once the sheet and its first page are
 * made. */
typedef int(CALLBACK* PFNPROPSHEETCALLBACK)(HWND window, UINT message, LPARAM lParam);
#define PSCB_INITIALIZED 1

typedef struct _PROPSHEETHEADERA {
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    HINSTANCE hInstance;
    union {
        HICON hIcon;
        LPCSTR pszIcon;
    };
    LPCSTR pszCaption;
    UINT nPages;
    union {
        UINT nStartPage;
        LPCSTR pStartPage;
    };
    union {
        LPCPROPSHEETPAGEA ppsp; /* PSH_PROPSHEETPAGE: nPages records, each dwSize long */
        HPROPSHEETPAGE* phpage;
    };
    PFNPROPSHEETCALLBACK pfnCallback;
} PROPSHEETHEADERA, *LPPROPSHEETHEADERA;
typedef const PROPSHEETHEADERA* LPCPROPSHEETHEADERA;

typedef struct _PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam;
} PSHNOTIFY, *LPPSHNOTIFY;

#define PSN_FIRST (0U - 200U)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)

#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2

/* wParam index, lParam page (either may pick the page; lParam first): shows
 * it as a tab click would (PSN_KILLACTIVE may keep the shown one). TRUE
 * when it is shown. */
#define PSM_SETCURSEL (WM_USER + 101)
/* wParam the page's window: the Apply button is enabled. */
#define PSM_CHANGED (WM_USER + 104)
#define PSM_UNCHANGED (WM_USER + 109)
/* lParam MSG* (in): Ctrl+Tab and Ctrl+Shift+Tab change pages, the rest as
 * IsDialogMessageA. TRUE when the message was taken. */
#define PSM_ISDIALOGMESSAGE (WM_USER + 117)
#define PSM_GETTABCONTROL (WM_USER + 116)
/* The shown page's window; null once the sheet has ended. */
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)
/* What a modal sheet would return: 1 after OK, 0 otherwise. */
#define PSM_GETRESULT (WM_USER + 135)

#define ID_PSTAB 0x3020
#define ID_APPLY_NOW 0x3021

#ifdef __cplusplus
extern "C" {
#endif

/* A page record from page (in; copied, with dwSize bytes): the handle,
 * owned by the caller until a sheet takes it; null when page is null or
 * shorter than the record, or memory runs out. */
SORRELIN_COMCTL_API HPROPSHEETPAGE CreatePropertySheetPageA(LPCPROPSHEETPAGEA page);
/* Frees a page record no sheet has taken (PSPCB_RELEASE first). FALSE for
 * null. */
SORRELIN_COMCTL_API BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);
/* Makes the sheet that header (in) describes; the sheet takes (and frees)
 * every page, the records given by handle too. Modeless (PSH_MODELESS): the
 * sheet's window, shown. Modal: the owner (hwndParent's top-level window)
 * disabled, a loop through PSM_ISDIALOGMESSAGE until the sheet ends, the
 * owner enabled and activated again, the sheet destroyed; 1 after OK, 0
 * after Cancel (or when the loop meets WM_QUIT, posted again, or the sheet
 * is destroyed by a handler). -1 (modeless too) when there are no pages,
 * PSH_USEPSTARTPAGE is given, a template is malformed or missing, a window cannot be made or memory
 * runs out: nothing is left then. */
SORRELIN_COMCTL_API INT_PTR PropertySheetA(LPCPROPSHEETHEADERA header);

#ifdef __cplusplus
}
#endif

#endif
