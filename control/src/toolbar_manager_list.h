// The toolbar manager's list of bars (list 1014 of the open manager
// dialog), reached through the dialog's window alone: one item a bar, with
// its window text, its control id as item data, ticked while it is visible.
#pragma once

#include "control_api.h"

namespace control_detail {

// Appends bar (in) to the list of manager (in).
void add_to_toolbar_manager(HWND manager, CControlBar* bar);
// Removes bar's (in) item from the list of manager (in) when the list has a
// selection; the item now at the selection's index (the one before when it
// is past the end) is selected and the manager told so (LBN_SELCHANGE).
// FALSE (nothing removed) when the bar is not listed or nothing is
// selected.
BOOL remove_from_toolbar_manager(HWND manager, CControlBar* bar);

} // namespace control_detail
