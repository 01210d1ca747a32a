/* The up-down control "msctls_updown32": two arrows that step a position
 * within a range and ask the parent first. */
#ifndef SORRELIN_COMCTL_UPDOWN_H
#define SORRELIN_COMCTL_UPDOWN_H

#include "sorrelin/user.h"

#define UPDOWN_CLASSA "msctls_updown32"

/* Styles: UDS_WRAP runs from one end of the range to the other. */
#define UDS_WRAP 0x0001

/* UDM_SETRANGE: lParam MAKELONG(upper, lower), 16-bit signed; the position
 * is left as it is. UDM_GETRANGE: MAKELONG(upper, lower). UDM_SETPOS:
 * LOWORD(lParam) as a signed position, held to the range; result the
 * previous position. UDM_GETPOS: MAKELONG(position, 0). */
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)

/* WM_NOTIFY to the parent before each step (a click on an arrow, then every
 * repeat while it is held: the first after 500 ms, then every 100 ms while
 * the cursor stays on it): iPos the position, iDelta the proposed change
 * (+1 towards the upper end for the up arrow, -1 for the down arrow). A
 * nonzero answer keeps the position; else it moves by iDelta, wrapping
 * with UDS_WRAP, else held at the ends. A press also sends WM_PARENTNOTIFY
 * (WM_LBUTTONDOWN, the point in the parent's client area) up the
 * ancestors that want it (WS_EX_NOPARENTNOTIFY). */
#define UDN_FIRST (0U - 721U)
#define UDN_DELTAPOS (UDN_FIRST - 1U)

typedef struct _NM_UPDOWN {
    NMHDR hdr;
    int iPos;
    int iDelta;
} NMUPDOWN, *LPNMUPDOWN;

#endif
