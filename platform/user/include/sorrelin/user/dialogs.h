/* Dialogs from templates: the classic template (DLGTEMPLATE, DWORD-aligned
 * items, UTF-16 texts, atoms 0x80 to 0x85 for "button", "edit", "static",
 * "listbox", "scrollbar", "combobox"). Positions are dialog units of the
 * template's font: x * base width / 4, y * base height / 8. */
#ifndef SORRELIN_USER_DIALOGS_H
#define SORRELIN_USER_DIALOGS_H

#include "api.h"
#include "types.h"

#define WC_DIALOG MAKEINTATOM(0x8002)

SORRELIN_USER_BEGIN

/* A modeless dialog from the RT_DIALOG resource name (in) of module (in),
 * as CreateDialogIndirectParamA. Null with ERROR_RESOURCE_NAME_NOT_FOUND
 * (and the others of FindResourceA) or as below. */
SORRELIN_USER_API HWND CreateDialogParamA(HINSTANCE module, LPCSTR name, HWND parent, DLGPROC procedure,
                                          LPARAM param);

/* A modeless dialog from template (in; read no further than its resource
 * when it lies in one) with dialog procedure (in), child of or owned by
 * parent (in): the dialog window (class "#32770" unless the template names
 * one), with DS_SETFONT its font (WM_SETFONT, deleted with the dialog),
 * its controls in template order (each sent WM_SETFONT after it is made),
 * WM_INITDIALOG (wParam the first WS_TABSTOP control, lParam param (in);
 * TRUE makes that control the one that gets the focus when the dialog is
 * activated), then shown when the template has WS_VISIBLE. Null, with every window made destroyed again, when the
 * template is malformed (ERROR_INVALID_DATA), a control cannot be created
 * (unless DS_NOFAILCREATE) or memory runs out (ERROR_NOT_ENOUGH_MEMORY). */
SORRELIN_USER_API HWND CreateDialogIndirectParamA(HINSTANCE module, LPCDLGTEMPLATEA dialogTemplate,
                                                  HWND parent, DLGPROC procedure, LPARAM param);

/* The dialog class's procedure: the dialog procedure first; when it answers
 * FALSE, the dialog's own handling (WM_ERASEBKGND with the WM_CTLCOLORDLG
 * brush, WM_CLOSE as IDCANCEL, DM_GETDEFID and DM_SETDEFID, WM_NEXTDLGCTL,
 * the focus kept over deactivation and given back at WM_ACTIVATE and
 * WM_SETFOCUS) and then DefWindowProcA. */
SORRELIN_USER_API LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* A modal dialog from the RT_DIALOG resource name (in) of module (in), as
 * DialogBoxIndirectParamA; -1 with the errors of FindResourceA. */
SORRELIN_USER_API INT_PTR DialogBoxParamA(HINSTANCE module, LPCSTR name, HWND owner, DLGPROC procedure,
                                          LPARAM param);

/* A modal dialog from template (in): made as CreateDialogIndirectParamA
 * (hidden), owner (in) disabled, the dialog shown and activated (the focus
 * to the control WM_INITDIALOG chose), then a message loop through
 * IsDialogMessageA (WM_ENTERIDLE to the owner whenever nothing is due)
 * until EndDialog; then the owner is enabled and activated again and the
 * dialog destroyed. Result: EndDialog's result; -1 when the dialog cannot
 * be made; 0 when the loop meets WM_QUIT (posted again for the loops
 * outside). */
SORRELIN_USER_API INT_PTR DialogBoxIndirectParamA(HINSTANCE module, LPCDLGTEMPLATEA dialogTemplate, HWND owner,
                                                  DLGPROC procedure, LPARAM param);

/* Ends the modal loop of dialog (in) with result (in) and hides it. FALSE
 * for a dead window. */
SORRELIN_USER_API BOOL EndDialog(HWND dialog, INT_PTR result);

/* Whether msg (in) is for dialog (in) or one of its descendants; if so it
 * is handled: Tab and Shift+Tab move the focus over WS_TABSTOP controls
 * (visible, enabled), the arrows within a WS_GROUP group, Enter clicks the
 * focused push button or the default one (DM_GETDEFID; IDOK when there is
 * none; a beep when it is disabled), Escape sends IDCANCEL; unless the
 * control's WM_GETDLGCODE wants the key. Other messages are translated and
 * dispatched. An edit control (DLGC_HASSETSEL) reached by the keys has its
 * text selected. */
SORRELIN_USER_API BOOL IsDialogMessageA(HWND dialog, LPMSG msg);

/* The next (previous (in) nonzero: the one before) WS_TABSTOP control of
 * dialog (in) after control (in; null: from the start), visible and
 * enabled, round the end; control when there is none other. */
SORRELIN_USER_API HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
/* As GetNextDlgTabItem within control's WS_GROUP group. */
SORRELIN_USER_API HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

/* SendMessageA to the control id (in) of dialog (in); 0 when it has none. */
SORRELIN_USER_API LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
/* The text of control id (in) of dialog (in): set from text (in), read
 * into buffer (out) of size (in) bytes. FALSE or 0 for no such control. */
SORRELIN_USER_API BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
SORRELIN_USER_API UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size);

/* What a template holds for those who place it before it is made. */
typedef struct SorrelinDialogInfo {
    SIZE_T size;       /* bytes the template takes */
    DWORD style;       /* its style */
    LONG cx, cy;       /* the client size in pixels of its font */
    LONG baseX, baseY; /* the base units of its font */
    WORD points;       /* the font's size (0: no font) */
    char face[32];     /* and face (cut to fit) */
    char caption[256]; /* the caption (cut to fit) */
} SorrelinDialogInfo;

/* Reads the header of dialogTemplate (in; no further than limit (in) bytes,
 * nor past its resource when it lies in one) into info (out). FALSE when
 * the template is malformed there, as CreateDialogIndirectParamA would
 * refuse it. */
SORRELIN_USER_API BOOL SorrelinDialogTemplateInfo(LPCDLGTEMPLATEA dialogTemplate, SIZE_T limit,
                                                  SorrelinDialogInfo* info);

/* Dialog units to pixels of dialog (in), rect (in/out). */
SORRELIN_USER_API BOOL MapDialogRect(HWND dialog, LPRECT rect);

/* The base units of the system font: width in the low word, height in the
 * high word (8 by 16). */
SORRELIN_USER_API LONG GetDialogBaseUnits(void);

SORRELIN_USER_END

#endif
