// The drag tests' fixture: two toolbars docked along the top of the frame
// ("A": line, arc, separator, curve; "B": box, disc), floating frames of
// the control library, a window standing for the buttons page (the
// description window), and drags scripted from a button to a drop place.
#pragma once

#include "toolbar_fixture.h"

namespace toolbar_test {

// The drag members, open to the tests.
class DragBar : public YToolBar {
  public:
    using YToolBar::AddSeparator;
    using YToolBar::DoDrag;
    using YToolBar::FindToolbar;
    using YToolBar::IsValidDrop;
    using YToolBar::StripSeparators;
};

struct Drags : Toolbars {
    std::unique_ptr<DragBar> owned_a = std::make_unique<DragBar>(), owned_b = std::make_unique<DragBar>();
    DragBar& a = *owned_a;
    DragBar& b = *owned_b;
    HWND page = nullptr;

    void SetUp() override {
        CDC::GetHalftoneBrush(); // made once a process, before the leak count
        Toolbars::SetUp();
        frame.EnableDocking(CBRS_ALIGN_ANY);
        frame.m_pFloatingFrameClass = RUNTIME_CLASS(YMiniDockFrameWnd);
        const UINT ids_a[] = {kLine, kArc, 0, kCurve};
        const UINT ids_b[] = {kBox, kDisc};
        ASSERT_TRUE(a.Create(&frame, "A", ids_a, 4, -1, CBRS_ALIGN_ANY, WS_CHILD | WS_VISIBLE | CBRS_TOP));
        ASSERT_TRUE(b.Create(&frame, "B", ids_b, 2, -1, CBRS_ALIGN_ANY, WS_CHILD | WS_VISIBLE | CBRS_TOP));
        frame.DockControlBar(&a);
        frame.DockControlBar(&b);
        page = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 600, 600, 80, 20, nullptr, nullptr,
                               nullptr, nullptr);
        ASSERT_NE(page, nullptr);
        frame.m_hWndCustomizePage = page;
        ::SetActiveWindow(frame.m_hWnd); // keys need a focus window
        pump();
        clear_log();
    }
    void TearDown() override {
        YToolBar::ClearActiveFocus(nullptr);
        owned_a.reset();
        owned_b.reset();
        if (page) DestroyWindow(page);
        Toolbars::TearDown();
    }
    // Item index (in) of bar (in) on the screen.
    static CRect item(YToolBar& bar, int index) {
        CRect r(0, 0, 0, 0);
        bar.GetItemRect(index, &r);
        bar.ClientToScreen(&r);
        return r;
    }
    // Button index (in) of bar (in) dragged so that its rectangle's
    // top-left lands on drop (in, screen); between (in) runs after the move,
    // before the release. Ctrl or Alt (in) held from before the press.
    void drag(YToolBar& bar, int index, CPoint drop, UINT held = 0, std::function<void()> between = nullptr) {
        const CRect r = item(bar, index);
        const CPoint from = r.CenterPoint(), to = from + (drop - r.TopLeft());
        CPoint at = from;
        bar.ScreenToClient(&at);
        if (held) key_down(held);
        press(bar.m_hWnd, at.x, at.y);
        move(nullptr, to.x, to.y);
        if (between) between();
        release(nullptr, to.x, to.y);
        if (held) key_up(held);
        pump();
    }
    // A point of the frame's client area off every toolbar.
    CPoint empty_space() const { return CPoint(200, 110); }
    // The commands the description window was shown, in order.
    std::vector<UINT> described() const {
        std::vector<UINT> out;
        for (const auto& d : log())
            if (d.window == page && d.message == WM_SETMESSAGESTRING) out.push_back(static_cast<UINT>(d.wParam));
        return out;
    }
    // The frame's toolbars but a and b.
    std::vector<YToolBar*> others() {
        std::vector<YToolBar*> out;
        for (INT_PTR i = 0; i < frame.m_listControlBars.GetSize(); ++i) {
            auto* bar = static_cast<CControlBar*>(frame.m_listControlBars[i]);
            if (bar != &a && bar != &b && bar->IsKindOf(RUNTIME_CLASS(YToolBar))) out.push_back(static_cast<YToolBar*>(bar));
        }
        return out;
    }
    static std::string text_of(CWnd& w) {
        CString s;
        w.GetWindowText(s);
        return static_cast<LPCSTR>(s);
    }
};

} // namespace toolbar_test
