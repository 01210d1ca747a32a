// The frame's toolbar menu, its bar commands, customise mode, prompts,
// and the menu and accelerators handed to it.
#include "frame_fixture.h"

#include "pictures.h"
#include "sorrelin/user/testing.h"

using namespace frame_test;

namespace {

// What the toolbar menu held when it opened: each item's text, command and
// state.
struct Entry {
    std::string text;
    UINT id;
    UINT state;
    bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& e, std::ostream* os) {
    *os << '"' << e.text << "\" " << e.id << " state " << e.state;
}

class MenuFrame : public Frame {
  public:
    std::vector<Entry> entries;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_INITMENUPOPUP) {
            auto* menu = reinterpret_cast<HMENU>(wParam);
            entries.clear();
            for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                char text[64] = "";
                GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
                entries.push_back(Entry{text, GetMenuItemID(menu, i),
                                        GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION)});
            }
        }
        return Frame::WindowProc(message, wParam, lParam);
    }
};

struct FrameMenu : FrameStore {
    MenuFrame menu_frame;
    void SetUp() override {
        FrameStore::SetUp();
        frame.DestroyWindow();
        make_frame(menu_frame, WS_POPUP | WS_VISIBLE | WS_CAPTION);
        // Keys reach the menu through the active window.
        ::SetActiveWindow(menu_frame.m_hWnd);
        pump();
    }
    void TearDown() override {
        if (menu_frame.m_hWnd) menu_frame.DestroyWindow();
        FrameStore::TearDown();
    }
};

// The toolbar menu's item height and the text's left edge: a pick at item
// i of a menu opened at p.
CPoint item_point(CPoint p, int i) {
    return CPoint(p.x + 20, p.y + 1 + 18 * i + 9);
}

TEST_F(FrameMenu, TwelveToolbarsListTenThenMoreAndTheFixedEntries) {
    std::vector<YToolBar*> bars;
    for (int i = 0; i < 12; ++i)
        bars.push_back(add(menu_frame, ("Bar " + std::to_string(i)).c_str(), {kLine}));
    menu_frame.ShowControlBar(bars[1], FALSE, FALSE);
    key(VK_ESCAPE);
    menu_frame.DisplayToolbarMenu(CPoint(50, 50));
    std::vector<Entry> expected;
    for (int i = 0; i < 10; ++i)
        expected.push_back(
            Entry{"Bar " + std::to_string(i), static_cast<UINT>(bars[i]->GetDlgCtrlID()), i == 1 ? 0u : MF_CHECKED});
    expected.push_back(Entry{"More...", 103, 0});
    expected.push_back(Entry{"", static_cast<UINT>(-1), MF_SEPARATOR});
    expected.push_back(Entry{"&Toolbars...", 103, 0});
    expected.push_back(Entry{"&Customize...", 104, 0});
    EXPECT_EQ(menu_frame.entries, expected);

    // In customise mode every entry is greyed and none can be picked.
    menu_frame.m_bCustomizing = TRUE;
    click(nullptr, item_point(CPoint(50, 50), 0).x, item_point(CPoint(50, 50), 0).y);
    key(VK_ESCAPE);
    menu_frame.DisplayToolbarMenu(CPoint(50, 50));
    for (const Entry& e : menu_frame.entries)
        EXPECT_TRUE(e.state & (MF_GRAYED | MF_SEPARATOR)) << e.text;
    pump();
    EXPECT_TRUE(bars[0]->IsVisible());
}

TEST_F(FrameMenu, TheMenuIsDrawnWithItsChecksSeparatorAndHighlight) {
    add(menu_frame, "Lines", {kLine});
    YToolBar* shapes = add(menu_frame, "Shapes", {kBox});
    menu_frame.ShowControlBar(shapes, FALSE, FALSE);
    pump();
    const CPoint at(120, 60);
    move(nullptr, item_point(at, 1).x, item_point(at, 1).y);
    then([&] {
        HWND popup = WindowFromPoint(POINT{at.x + 2, at.y + 2});
        ASSERT_NE(popup, menu_frame.m_hWnd);
        UpdateWindow(popup);
        const sorrelin_ui::Image shown = sorrelin_ui::capture(popup);
        sorrelin_ui::write_png(shown, "menu");
        EXPECT_TRUE(sorrelin_ui::matches(shown, control_pictures::picture("frame_menu.pix")));
    });
    key(VK_ESCAPE);
    menu_frame.DisplayToolbarMenu(at);
    pump();
    EXPECT_EQ(SorrelinMenuCount(), 0) << "the menu goes with its tracking";
}

TEST_F(FrameMenu, APickTogglesTheBarAndRightClicksOpenTheMenu) {
    YToolBar* a = add(menu_frame, "A", {kLine, kArc});
    YToolBar* b = add(menu_frame, "B", {kBox});
    menu_frame.DockControlBar(a);
    menu_frame.DockControlBar(b);
    menu_frame.FloatControlBar(b, CPoint(500, 300));
    pump();
    const CPoint at(60, 80);
    click(nullptr, item_point(at, 0).x, item_point(at, 0).y);
    menu_frame.DisplayToolbarMenu(at);
    run();
    EXPECT_FALSE(a->IsVisible()) << "picking A hid it";
    menu_frame.ShowControlBar(a, TRUE, FALSE);
    pump();

    // Where a right click opens it: the dock bar, a floating frame's
    // caption and client area, a toolbar; each menu closed by Escape.
    CWnd* top = CWnd::FromHandle(::GetDlgItem(menu_frame.m_hWnd, AFX_IDW_DOCKBAR_TOP));
    CRect a_rect, top_rect, floating;
    a->GetWindowRect(&a_rect);
    top->GetWindowRect(&top_rect);
    ::GetWindowRect(::GetParent(::GetParent(b->m_hWnd)), &floating);
    const std::vector<CPoint> places = {CPoint(top_rect.right - 5, top_rect.top + 5),
                                        CPoint(floating.left + 10, floating.top + 6),
                                        CPoint(floating.left + 30, floating.bottom - 10),
                                        CPoint(a_rect.left + 10, a_rect.top + 8)};
    for (const CPoint& p : places) {
        menu_frame.entries.clear();
        click(nullptr, p.x, p.y, SORRELIN_BUTTON_RIGHT);
        key(VK_ESCAPE);
        run();
        EXPECT_EQ(menu_frame.entries.size(), 5u) << p.x << "," << p.y;
    }
    // The frame's own client area has no menu.
    menu_frame.entries.clear();
    click(menu_frame.m_hWnd, 200, 120, SORRELIN_BUTTON_RIGHT);
    run();
    EXPECT_TRUE(menu_frame.entries.empty());
}

TEST_F(FrameMenu, CustomiseModeKeepsTheDialogInFrontAndTheCaptionInactive) {
    CWnd dialog;
    ASSERT_TRUE(dialog.CreateEx(0, nullptr, "Toolbars", WS_POPUP | WS_VISIBLE | WS_CAPTION, 450, 100, 200, 150,
                                menu_frame.m_hWnd, nullptr));
    menu_frame.m_hWndToolbarManager = dialog.m_hWnd;
    menu_frame.m_bCustomizing = TRUE;
    ASSERT_EQ(menu_frame.GetActiveDlg(), dialog.m_hWnd);
    ::SetActiveWindow(dialog.m_hWnd);
    pump();

    // A click on the frame beeps while the dialog is in front; the frame
    // does not take the activation.
    click(menu_frame.m_hWnd, 200, 120);
    run();
    EXPECT_EQ(beeps(), (std::vector<UINT>{MB_OK}));
    EXPECT_EQ(GetActiveWindow(), dialog.m_hWnd);
    // Elsewhere in front: the click brings the dialog back.
    ::SetActiveWindow(menu_frame.m_hWnd);
    click(menu_frame.m_hWnd, 200, 120);
    run();
    EXPECT_EQ(GetForegroundWindow(), dialog.m_hWnd);
    EXPECT_EQ(beeps().size(), 1u);

    // The caption stays inactive even while the frame is active.
    ::SetActiveWindow(menu_frame.m_hWnd);
    pump();
    const COLORREF caption = sorrelin_ui::capture(menu_frame.m_hWnd).at(60, 8);
    EXPECT_EQ(caption & 0xFFFFFF, GetSysColor(COLOR_INACTIVECAPTION) & 0xFFFFFF);

    // A press on a dock bar raises the dialog and goes no further.
    CWnd* top = CWnd::FromHandle(::GetDlgItem(menu_frame.m_hWnd, AFX_IDW_DOCKBAR_TOP));
    clear_log();
    ::SetActiveWindow(menu_frame.m_hWnd);
    CRect r;
    top->GetClientRect(&r);
    click(top->m_hWnd, r.right - 4, 4);
    run();
    EXPECT_EQ(GetActiveWindow(), dialog.m_hWnd);
    for (UINT m : messages_of(top->m_hWnd))
        EXPECT_NE(m, static_cast<UINT>(WM_LBUTTONDOWN));
    // The toolbar entries of the menu bring the open dialog forward rather
    // than open another.
    // (The test frame logs commands 100 to 200 itself: past it.)
    ::SetActiveWindow(menu_frame.m_hWnd);
    EXPECT_TRUE(menu_frame.CCustomFrame::OnCommand(103, 0));
    EXPECT_EQ(GetActiveWindow(), dialog.m_hWnd);
    // Restoring the frame gives the dialog the activation back.
    ::SetActiveWindow(menu_frame.m_hWnd);
    menu_frame.SendMessage(WM_SYSCOMMAND, SC_RESTORE);
    EXPECT_EQ(GetActiveWindow(), dialog.m_hWnd);
    menu_frame.m_bCustomizing = FALSE;
    dialog.DestroyWindow();
}

TEST_F(FrameMenu, OutsideCustomiseModeADoubleClickOnADockBarIsSwallowed) {
    CWnd* top = CWnd::FromHandle(::GetDlgItem(menu_frame.m_hWnd, AFX_IDW_DOCKBAR_TOP));
    char name[64];
    WNDCLASSA wc{};
    ASSERT_GT(GetClassNameA(top->m_hWnd, name, sizeof name), 0);
    ASSERT_TRUE(GetClassInfoA(AfxGetInstanceHandle(), name, &wc));
    EXPECT_TRUE(wc.style & CS_DBLCLKS) << "dock bars get double clicks";
    add(menu_frame, "A", {kLine});
    menu_frame.RecalcLayout();
    pump();
    CRect r;
    top->GetClientRect(&r);
    clear_log();
    double_click(top->m_hWnd, r.right - 4, 4);
    run();
    const std::vector<UINT> got = messages_of(top->m_hWnd);
    EXPECT_NE(std::find(got.begin(), got.end(), static_cast<UINT>(WM_LBUTTONDOWN)), got.end());
    EXPECT_EQ(std::find(got.begin(), got.end(), static_cast<UINT>(WM_LBUTTONDBLCLK)), got.end());
}

TEST_F(FrameMenu, PromptsTipsAndBarIds) {
    CString prompt;
    menu_frame.GetMessageString(kLine, prompt);
    EXPECT_STREQ(prompt, "Draws a line");
    // No category: the application's string (none here: empty).
    menu_frame.GetMessageString(kUnknown, prompt);
    EXPECT_STREQ(prompt, "");
    // A bar id shows an empty prompt.
    CStatusBar status;
    ASSERT_TRUE(status.Create(&menu_frame));
    menu_frame.SetMessageString(kLine, 0);
    EXPECT_EQ(name_of(status), "Draws a line");
    menu_frame.SetMessageString(0xE820, 0);
    EXPECT_EQ(name_of(status), "");
    // A tip longer than the tool tip's buffer is cut, terminated.
    TOOLTIPTEXTA tip{};
    tip.hdr.code = TTN_NEEDTEXTA;
    tip.hdr.idFrom = kArc;
    LRESULT result = 1;
    EXPECT_TRUE(menu_frame.OnToolTipText(0, &tip.hdr, &result));
    EXPECT_STREQ(tip.lpszText, "Arc");
    EXPECT_EQ(result, 0);
}

TEST_F(FrameMenu, CategoryNamesStayParallelToTheIds) {
    CStringArray names;
    names.Add("Line");
    const UINT ids[] = {kLine, 0, kArc};
    menu_frame.AddCategory("Named", 201, 202, 203, 204, ids, 3, module, &names);
    const YCategory* c = menu_frame.m_categories.GetAt(menu_frame.m_categories.GetSize() - 1);
    ASSERT_EQ(c->arrNames.GetSize(), 3);
    EXPECT_STREQ(c->arrNames[0], "Line");
    EXPECT_STREQ(c->arrNames[1], "");
    EXPECT_STREQ(c->arrNames[2], "");
}

TEST_F(FrameMenu, MenusAndAcceleratorsHandedToTheFrame) {
    HMENU m = CreateMenu(), shared = CreateMenu(), next = CreateMenu();
    EXPECT_EQ(menu_frame.SendMessage(WM_MENUCHANGED, 0, reinterpret_cast<LPARAM>(m)), TRUE);
    EXPECT_EQ(GetMenu(menu_frame.m_hWnd), m);
    EXPECT_EQ(menu_frame.SendMessage(WM_MENUCHANGED, 0, reinterpret_cast<LPARAM>(m)), TRUE);
    EXPECT_TRUE(IsMenu(m)) << "the same menu again stays alive";
    menu_frame.m_hMenuDefault = shared;
    EXPECT_EQ(menu_frame.SendMessage(WM_MENUCHANGED, 0, reinterpret_cast<LPARAM>(shared)), TRUE);
    EXPECT_FALSE(IsMenu(m)) << "the replaced menu destroyed";
    EXPECT_EQ(menu_frame.SendMessage(WM_MENUCHANGED, 0, reinterpret_cast<LPARAM>(next)), TRUE);
    EXPECT_TRUE(IsMenu(shared)) << "the default menu kept";
    DestroyMenu(shared);
    menu_frame.m_hMenuDefault = nullptr;

    const ACCEL entries[] = {{FVIRTKEY | FCONTROL, 'L', kLine}};
    HACCEL first = CreateAcceleratorTableA(entries, 1), second = CreateAcceleratorTableA(entries, 1);
    auto send = [&](HACCEL t) {
        return reinterpret_cast<HACCEL>(menu_frame.SendMessage(WM_ACCELERATORSCHANGED, 0, reinterpret_cast<LPARAM>(t)));
    };
    EXPECT_EQ(send(first), first);
    EXPECT_EQ(send(first), first) << "the same table again stays alive";
    EXPECT_EQ(CopyAcceleratorTableA(first, nullptr, 0), 1);
    EXPECT_EQ(send(nullptr), first) << "none: the table kept";
    const int live = SorrelinAcceleratorCount();
    EXPECT_EQ(send(second), second);
    EXPECT_EQ(SorrelinAcceleratorCount(), live - 1) << "the old one destroyed";
    EXPECT_EQ(CopyAcceleratorTableA(first, nullptr, 0), 0);
    menu_frame.DestroyWindow();
}

} // namespace
