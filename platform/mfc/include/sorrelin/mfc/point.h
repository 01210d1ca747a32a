// CPoint: a POINT with constructors.
#pragma once

#include "api.h"

class CPoint : public tagPOINT {
  public:
    CPoint() : tagPOINT{0, 0} {}
    CPoint(int x_, int y_) : tagPOINT{x_, y_} {}
    explicit CPoint(POINT p) : tagPOINT(p) {}
    // The point of an LPARAM's low and high words (signed).
    explicit CPoint(LPARAM l) : tagPOINT{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))} {}
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
};
