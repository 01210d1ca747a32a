// Common controls whose state is one object held at the window's one
// pointer of window data: the class registration and the object's life.
#pragma once

#include "sorrelin/comctl.h"

#include <new>

namespace sorrelin_comctl {

// Registers the global class name (in) with style (in), procedure (in),
// an arrow cursor and one pointer of window data, unless a class of that
// name is registered already.
void register_data_class(const char* name, UINT style, WNDPROC procedure);

// For WM_NCCREATE a T is made and held by window w (in); without memory
// creation fails. For WM_NCDESTROY it is deleted. True for those two,
// with *result (out) the message's result; false for any other message.
template <class T>
bool window_data_life(HWND w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_NCCREATE) {
        auto* made = new (std::nothrow) T;
        if (made) SetWindowLongPtrA(w, 0, reinterpret_cast<LONG_PTR>(made));
        *result = made ? DefWindowProcA(w, message, wParam, lParam) : FALSE;
        return true;
    }
    if (message == WM_NCDESTROY) {
        T* gone = reinterpret_cast<T*>(GetWindowLongPtrA(w, 0));
        SetWindowLongPtrA(w, 0, 0);
        delete gone;
        *result = 0;
        return true;
    }
    return false;
}

} // namespace sorrelin_comctl
