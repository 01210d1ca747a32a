// The drop-down palettes' loop and placement.
#include "dropdown_loop.h"

#include "ystayactive.h"

namespace control_detail {

bool create_popup(CWnd& popup, HWND owner) {
    const LPCSTR cls = AfxRegisterWndClass(CS_SAVEBITS, ::LoadCursorA(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)), nullptr);
    // The window starts hidden with size 0: the picker's OnCreate sizes it and show_under shows
    // it.
    return popup.CreateEx(0, cls, nullptr, WS_POPUP | WS_CLIPSIBLINGS | WS_BORDER, 0, 0, 0, 0, owner, nullptr) !=
           FALSE;
}

bool show_under(CWnd* popup, CWnd* button) {
    CRect b, p;
    button->GetWindowRect(&b);
    popup->GetWindowRect(&p);
    const int height = p.Height();
    // With a screen height of 1080, a button from 876 to 900 and a palette 200 high, 200 + 900 is
    // too much, so the palette goes to 876 - 200 = 676.
    const int y = height + b.bottom < ::GetSystemMetrics(SM_CYSCREEN) ? b.bottom : b.top - height;
    return ::SetWindowPos(popup->m_hWnd, nullptr, b.left, y, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOSIZE) !=
           FALSE;
}

int run_dropdown_loop(HWND popup, HWND frame, const std::function<LoopStep(const MSG&)>& step,
                      const std::function<void()>& cleanup) {
    MSG msg;
    for (;;) {
        const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        // A GetMessageA error closes the palette like WM_QUIT, but there is no quit to post again.
        if (got == 0 || got == -1) {
            cleanup();
            if (got == 0) ::PostQuitMessage(static_cast<int>(msg.wParam));
            return 1;
        }
        const LoopStep s = step(msg);
        if (s == LoopStep::ended) return 1;
        if (s == LoopStep::translate) ::TranslateMessage(&msg);
        if (s == LoopStep::close || s == LoopStep::close_dispatch) {
            // Cleanup runs before the dispatch, so the message's handler finds the palette already
            // closed.
            cleanup();
            if (s == LoopStep::close_dispatch) ::DispatchMessageA(&msg);
            return 1;
        }
        if (s != LoopStep::drop) ::DispatchMessageA(&msg);
        // The dispatched message may have destroyed the palette, so this test must come before a
        // cleanup that uses its object.
        if (!::IsWindow(popup)) break;
        if (s == LoopStep::dispatch_close) {
            cleanup();
            return 1;
        }
    }
    // The palette's window is gone, maybe its object too.
    YStayActive::SetStayActive(frame, FALSE);
    return 1;
}

} // namespace control_detail
