// Drawing helpers the common controls share.
#pragma once

#include "sorrelin/comctl.h"

namespace sorrelin_comctl {

// Pixels of a dotted line: those whose x + y is even.
void dotted(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour);
void fill(HDC dc, int l, int t, int r, int b, COLORREF colour);
// The dotted focus frame, inverting what lies under it.
void focus_frame(HDC dc, const RECT& r);

} // namespace sorrelin_comctl
