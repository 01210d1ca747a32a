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
 * one), its controls in template order, WM_INITDIALOG (wParam the first
 * WS_TABSTOP control, lParam param (in)), then shown when the template has
 * WS_VISIBLE. Null, with every window made destroyed again, when the
 * template is malformed (ERROR_INVALID_DATA), a control cannot be created
 * (unless DS_NOFAILCREATE) or memory runs out (ERROR_NOT_ENOUGH_MEMORY). */
SORRELIN_USER_API HWND CreateDialogIndirectParamA(HINSTANCE module, LPCDLGTEMPLATEA dialogTemplate,
                                                  HWND parent, DLGPROC procedure, LPARAM param);

/* The dialog class's procedure: the dialog procedure first; when it answers
 * FALSE, the dialog's own handling (WM_ERASEBKGND with the WM_CTLCOLORDLG
 * brush, WM_CLOSE as IDCANCEL) and then DefWindowProcA. */
SORRELIN_USER_API LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* Dialog units to pixels of dialog (in), rect (in/out). */
SORRELIN_USER_API BOOL MapDialogRect(HWND dialog, LPRECT rect);

/* The base units of the system font: width in the low word, height in the
 * high word (8 by 16). */
SORRELIN_USER_API LONG GetDialogBaseUnits(void);

SORRELIN_USER_END

#endif
