/* The hot-key control "msctls_hotkey32": a field that shows the key
 * combination typed into it as text ("Ctrl + Shift + X", "None" when
 * empty). */
#ifndef SORRELIN_COMCTL_HOTKEY_H
#define SORRELIN_COMCTL_HOTKEY_H

#include "sorrelin/user.h"

#define HOTKEY_CLASSA "msctls_hotkey32"

/* The modifier flags of a hot key. */
#define HOTKEYF_SHIFT 0x01
#define HOTKEYF_CONTROL 0x02
#define HOTKEYF_ALT 0x04
#define HOTKEYF_EXT 0x08

/* Modifier combinations a rule may refuse. */
#define HKCOMB_NONE 0x0001
#define HKCOMB_S 0x0002
#define HKCOMB_C 0x0004
#define HKCOMB_A 0x0008
#define HKCOMB_SC 0x0010
#define HKCOMB_SA 0x0020
#define HKCOMB_CA 0x0040
#define HKCOMB_SCA 0x0080

/* HKM_SETHOTKEY: wParam MAKEWORD(virtual key, HOTKEYF_ flags); 0 empties.
 * HKM_GETHOTKEY: the same word. HKM_SETRULES: wParam the HKCOMB_
 * combinations refused, LOWORD(lParam) the HOTKEYF_ flags added to a
 * refused combination typed in.
 * Typing: a modifier held shows itself ("Ctrl + "); a key pressed with the
 * modifiers held becomes the hot key (HOTKEYF_EXT for an extended key), the
 * rules applied; modifiers released with no key leave the field empty;
 * Backspace alone empties it. The parent hears EN_CHANGE each time typing
 * changes the combination held (a modifier pressed over a held one empties
 * it first). Characters are
 * swallowed; Tab, Enter and Escape stay the dialog's. */
#define HKM_SETHOTKEY (WM_USER + 1)
#define HKM_GETHOTKEY (WM_USER + 2)
#define HKM_SETRULES (WM_USER + 3)

#endif
