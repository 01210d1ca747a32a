// The last dock and float positions of the library's bars (toolbars and
// dialog bars) and their toggle between docked and floating.
#pragma once

#include "control_api.h"

namespace control_detail {

// Records where bar (in) is now: floating, its floating frame's screen
// top-left into float_pos (out); docked, its own screen top-left into
// dock_pos (out) and its dock bar's id into dock_id (out).
void store_last_position(CControlBar* bar, CPoint& float_pos, CPoint& dock_pos, UINT& dock_id);

// Docks a floating bar (in) into dock bar dock_id (in/out; one that is no
// dock bar of its frame becomes the top one) at dock_pos (in; not yet
// recorded: a row of its own) with its docked size (in); floats a docked
// one at float_pos (in/out; not yet recorded: the owner's client origin),
// its frame brought onto the screen whole. Throws CResourceException* when
// the floating frame cannot be made.
void change_dock_state(CControlBar* bar, CSize docked, CPoint& float_pos, CPoint dock_pos, UINT& dock_id);

} // namespace control_detail
