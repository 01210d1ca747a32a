// System metrics, colours and cursors: fixed, so that every machine draws
// the same picture.
#include "user_detail.h"
#include "sorrelin/gdi/window_dc.h"
#include "sorrelin/win32/errors.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

const COLORREF kDefaultColours[] = {
    RGB(192, 192, 192), // scroll bar
    RGB(0, 128, 128),   // desktop
    RGB(0, 0, 128),     // active caption
    RGB(128, 128, 128), // inactive caption
    RGB(192, 192, 192), // menu
    RGB(255, 255, 255), // window
    RGB(0, 0, 0),       // window frame
    RGB(0, 0, 0),       // menu text
    RGB(0, 0, 0),       // window text
    RGB(255, 255, 255), // caption text
    RGB(192, 192, 192), // active border
    RGB(192, 192, 192), // inactive border
    RGB(128, 128, 128), // application workspace
    RGB(0, 0, 128),     // highlight
    RGB(255, 255, 255), // highlight text
    RGB(192, 192, 192), // 3-D face
    RGB(128, 128, 128), // 3-D shadow
    RGB(128, 128, 128), // grey text
    RGB(0, 0, 0),       // button text
    RGB(192, 192, 192), // inactive caption text
    RGB(255, 255, 255), // 3-D highlight
    RGB(0, 0, 0),       // 3-D dark shadow
    RGB(223, 223, 223), // 3-D light
    RGB(0, 0, 0),       // tool-tip text
    RGB(255, 255, 225), // tool-tip background
    RGB(192, 192, 192), // (unused)
    RGB(0, 0, 255),     // hot light
    RGB(16, 132, 208),  // active caption gradient
    RGB(181, 181, 181), // inactive caption gradient
    RGB(0, 0, 128),     // menu highlight
    RGB(192, 192, 192), // menu bar
};
constexpr int kColourCount = sizeof kDefaultColours / sizeof kDefaultColours[0];

// The current colours and their brushes (made at first use).
COLORREF colours[kColourCount] = {};
bool colours_set = false;
HBRUSH brushes[kColourCount] = {};

COLORREF* current() {
    if (!colours_set) {
        for (int i = 0; i < kColourCount; ++i)
            colours[i] = kDefaultColours[i];
        colours_set = true;
    }
    return colours;
}

} // namespace

using namespace sorrelin_user;

int GetSystemMetrics(int index) {
    int sw, sh;
    SorrelinScreenSize(&sw, &sh);
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: return sw;
    case SM_CYSCREEN: return sh;
    case SM_CYFULLSCREEN: return sh - 18;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return 16;
    case SM_CYCAPTION: return 18;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXMAXTRACK: return sw + 12;
    case SM_CYMAXTRACK: return sh + 12;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_DBCSENABLED: return 0;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYSMCAPTION: return 15;
    default: return 0;
    }
}

namespace sorrelin_user {

void reset_sys_colours() {
    for (int i = 0; i < kColourCount; ++i) {
        current()[i] = kDefaultColours[i];
        if (brushes[i]) SorrelinSetStockBrushColour(brushes[i], kDefaultColours[i]);
    }
}

} // namespace sorrelin_user

DWORD GetSysColor(int index) {
    return index >= 0 && index < kColourCount ? current()[index] : 0;
}

HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || index >= kColourCount) return nullptr;
    if (!brushes[index]) brushes[index] = SorrelinCreateStockBrush(current()[index]);
    return brushes[index];
}

BOOL SetSysColors(int count, const INT* indices, const COLORREF* values) {
    if (count < 0 || (count && (!indices || !values))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (int i = 0; i < count; ++i)
        if (indices[i] < 0 || indices[i] >= kColourCount) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    std::vector<HWND> tops;
    try {
        for (Window* t : state().top_level)
            tops.push_back(t->handle());
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    for (int i = 0; i < count; ++i) {
        current()[indices[i]] = values[i] & 0xFFFFFF;
        if (brushes[indices[i]]) SorrelinSetStockBrushColour(brushes[indices[i]], values[i] & 0xFFFFFF);
    }
    for (HWND t : tops)
        SendMessageA(t, WM_SYSCOLORCHANGE, 0, 0);
    InvalidateRect(nullptr, nullptr, TRUE);
    return TRUE;
}
