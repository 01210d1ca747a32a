// Drawing and measuring shared by the time and date fields. Not exported.
#pragma once

#include "sorrelin/mfc.h"

namespace control_detail {

enum class Align { left, centre, right };

// Writes text (in) in rect (in) of dc (in), vertically centred and clipped
// to it, with the DC's colours.
void draw_field_text(HDC dc, const RECT& rect, const char* text, Align align);

// The selected field of a focused control on COLOR_HIGHLIGHT, the others
// on COLOR_WINDOW: fills rect (in) and sets the text colours.
void field_colours(HDC dc, const RECT& rect, bool selected);

// The separator text (in) centred on x (in), clipped to the 12-pixel gap
// starting at gap_left (in) between top and bottom (in).
void draw_separator(HDC dc, int gap_left, int top, int bottom, const char* text);

// A DC on window (in) with font (in; null: none) selected, for measuring.
class MeasureDC {
  public:
    MeasureDC(HWND window, HFONT font);
    ~MeasureDC();
    MeasureDC(const MeasureDC&) = delete;
    MeasureDC& operator=(const MeasureDC&) = delete;
    HDC dc() const { return dc_; }
    // The extent of text (in), 0 by 0 without a DC.
    CSize extent(const char* text) const;
    // The widest and tallest of "%02d" for 10 to 98.
    CSize numbers() const;

  private:
    HWND window_;
    HDC dc_;
    HGDIOBJ old_ = nullptr;
};

inline CSize larger(CSize a, CSize b) {
    return CSize(a.cx > b.cx ? a.cx : b.cx, a.cy > b.cy ? a.cy : b.cy);
}

} // namespace control_detail
