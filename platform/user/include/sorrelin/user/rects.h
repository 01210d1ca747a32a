/* Rectangle helpers. Rectangles include left and top, exclude right and
 * bottom; an empty one has no area. */
#ifndef SORRELIN_USER_RECTS_H
#define SORRELIN_USER_RECTS_H

#include "api.h"
#include "types.h"

SORRELIN_USER_BEGIN

/* Each FALSE for a null rectangle. */
SORRELIN_USER_API BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
SORRELIN_USER_API BOOL SetRectEmpty(LPRECT rect);
SORRELIN_USER_API BOOL CopyRect(LPRECT to, const RECT* from);
SORRELIN_USER_API BOOL OffsetRect(LPRECT rect, int dx, int dy);
SORRELIN_USER_API BOOL InflateRect(LPRECT rect, int dx, int dy);
/* Whether rect (in) has no area. */
SORRELIN_USER_API BOOL IsRectEmpty(const RECT* rect);
/* The overlap of a and b (in) into out (out); FALSE (out emptied) when
 * none. */
SORRELIN_USER_API BOOL IntersectRect(LPRECT out, const RECT* a, const RECT* b);
/* The smallest rectangle holding a and b (in; empty ones ignored). */
SORRELIN_USER_API BOOL UnionRect(LPRECT out, const RECT* a, const RECT* b);
SORRELIN_USER_API BOOL EqualRect(const RECT* a, const RECT* b);
/* Whether point (in) lies in rect (in). */
SORRELIN_USER_API BOOL PtInRect(const RECT* rect, POINT point);

SORRELIN_USER_END

#endif
