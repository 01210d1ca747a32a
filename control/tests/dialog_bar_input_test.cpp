// The dialog bar under scripted input: Tab through its controls and
// sections, Enter and Escape in a section, drags and double clicks that
// dock and float it, border sizing of its floating frame, customise mode;
// and sections or bars destroyed while in use, damaged templates, and
// many bars made and destroyed.
#include "dialog_bar_fixture.h"

#include "sorrelin/comctl/tooltips.h"
#include "sorrelin/gdi.h"
#include "sorrelin/user/testing.h"

using namespace dialog_bar_test;

namespace {

struct Keys : DialogBars {
    void SetUp() override {
        DialogBars::SetUp();
        make();
        ::SetActiveWindow(frame.m_hWnd);
    }
    // The control holding the focus: a combo box for its edit.
    static int focused() {
        HWND f = ::GetFocus();
        char name[16] = {};
        if (f && ::GetParent(f)) ::GetClassNameA(::GetParent(f), name, sizeof name);
        if (lstrcmpiA(name, "ComboBox") == 0) f = ::GetParent(f);
        return f ? ::GetDlgCtrlID(f) : 0;
    }
    // Tab (Shift+Tab when back (in)) from control (in, already focused
    // when 0): the control focused afterwards.
    int tab(bool back = false, UINT modifier = 0) {
        if (back) key_down(VK_SHIFT);
        if (modifier) key_down(modifier);
        key(VK_TAB);
        if (modifier) key_up(modifier);
        if (back) key_up(VK_SHIFT);
        run();
        return focused();
    }
};

// Tab runs through the bar's own tab stops, then each section's, wrapping
// to the bar; Shift+Tab the other way. The field that keeps Tab keeps it.
TEST_F(Keys, TabRunsThroughTheBarAndEverySectionAndWraps) {
    ::SetFocus(item(&bar, 204));
    EXPECT_EQ(tab(), 203);
    EXPECT_EQ(tab(), 304);
    EXPECT_EQ(tab(), 401);
    EXPECT_EQ(tab(), 403);
    clear_log();
    EXPECT_EQ(tab(), 403); // it asked for Tab and got it
    const auto heard = messages_of(item(b, 403));
    EXPECT_NE(std::find(heard.begin(), heard.end(), WM_KEYDOWN), heard.end());
    ::SetFocus(item(b, 402));
    EXPECT_EQ(tab(), 204);            // the last of the last section: the bar again
    EXPECT_EQ(tab(true), 402);        // and back
    EXPECT_EQ(tab(true), 403);
    ::SetFocus(item(b, 401));
    EXPECT_EQ(tab(true), 304);
    EXPECT_EQ(tab(true), 203);
    EXPECT_EQ(tab(true), 204);
}

// A bar without own tab stops wraps from the last section to the first.
TEST_F(DialogBars, TabWrapsToTheFirstSectionWithoutOwnTabStops) {
    make(kEmptyBar);
    ::SetActiveWindow(frame.m_hWnd);
    ::SetFocus(::GetDlgItem(b->m_hWnd, 402));
    key(VK_TAB);
    run();
    EXPECT_EQ(::GetFocus(), item(a, 304));
}

// Ctrl+Tab is left to the section's own dialog handling (which wraps
// inside it); an edit reached by Tab has its text selected.
TEST_F(Keys, CtrlTabIsNotTakenAndTabSelectsAnEditsText) {
    ::SetFocus(item(b, 402));
    EXPECT_EQ(tab(false, VK_CONTROL), 401);
    ::SetWindowTextA(item(a, 304), "abc");
    ::SendMessageA(item(a, 304), EM_SETSEL, 1, 1);
    ::SetFocus(item(&bar, 203));
    EXPECT_EQ(tab(), 304);
    DWORD from = 9, to = 9;
    ::SendMessageA(item(a, 304), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 3u);
}

// Enter and Escape in a section reach OnOKCancel and close nothing.
TEST_F(Keys, EnterAndEscapeInASectionCloseNothing) {
    auto* section = static_cast<Section*>(a);
    ::SetFocus(item(a, 304));
    key(VK_RETURN);
    key(VK_ESCAPE);
    run();
    EXPECT_EQ(section->ok_cancel, 2);
    EXPECT_TRUE(::IsWindowVisible(a->m_hWnd));
    EXPECT_TRUE(::IsWindowVisible(bar.m_hWnd));
    EXPECT_EQ(::GetFocus(), item(a, 304));
}

// A section destroyed in its own handler, or by the client while
// inserted: its record goes with it and the bar lays out, paints, tabs and
// hit-tests the others.
TEST_F(Keys, SectionsDestroyedWhileInsertedLeaveTheBarWhole) {
    auto* section = static_cast<Section*>(a);
    const HWND gone = a->m_hWnd;
    section->on_ok_cancel = [gone] { ::DestroyWindow(gone); };
    ::SetFocus(item(a, 304));
    key(VK_RETURN);
    run();
    EXPECT_FALSE(::IsWindow(gone));
    ASSERT_EQ(bar.m_arrDialogs.GetSize(), 1);
    EXPECT_EQ(static_cast<DIALOG_INFO*>(bar.m_arrDialogs[0])->pDialog, b);
    ::DestroyWindow(b->m_hWnd);
    EXPECT_EQ(bar.m_arrDialogs.GetSize(), 0);
    frame.RecalcLayout();
    bar.RecalcLayout(0);
    ::RedrawWindow(bar.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(bar.OnCmdHitTest(CPoint(200, 15), nullptr), -1);
    EXPECT_EQ(screen(bar.m_hWnd).Width(), 151);
    ::SetFocus(item(&bar, 203));
    EXPECT_EQ(tab(), 204);
}

// A bar destroyed while its section handles a key: the section goes with
// it, nothing touches either afterwards.
TEST_F(Keys, ABarDestroyedFromItsSectionsHandler) {
    auto* section = static_cast<Section*>(a);
    const HWND gone = bar.m_hWnd;
    section->on_ok_cancel = [gone] { ::DestroyWindow(gone); };
    ::SetFocus(item(a, 304));
    key(VK_RETURN);
    key(VK_TAB);
    run();
    EXPECT_FALSE(::IsWindow(gone));
    EXPECT_EQ(bar.m_arrDialogs.GetSize(), 0);
}

// A template whose item count runs past its end fails the section cleanly.
TEST_F(DialogBars, ADamagedTemplateFailsTheSection) {
    const auto vlt = dir / "m1.vlt";
    std::string bytes;
    {
        std::ifstream in(vlt, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::u16string caption = u"BROKEN";
    const std::string needle(reinterpret_cast<const char*>(caption.data()), caption.size() * 2);
    const size_t at = bytes.find(needle);
    ASSERT_NE(at, std::string::npos);
    bytes[at - 14] = '\xFF'; // the item count
    bytes[at - 13] = '\x7F';
    const auto broken = dir / "broken.vlt";
    std::ofstream(broken, std::ios::binary) << bytes;
    HMODULE m = LoadLibraryExA(broken.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(m, nullptr);
    make();
    const int windows = SorrelinWindowCount();
    Section* s = section(bar, kBroken, m);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(SorrelinWindowCount(), windows);
    EXPECT_EQ(bar.m_arrDialogs.GetSize(), 2);
    FreeLibrary(m);
}

// Docking by drags: a press on a section's background drags the bar off
// the frame (it floats there), the floating frame's right border takes a
// slot off the first row, a caption double click docks it again where it
// was, a double click on the docked bar floats it where it floated.
struct Docking : DialogBars {
    void SetUp() override {
        DialogBars::SetUp();
        make();
    }
    void drag(HWND from, CPoint at, CPoint to) {
        press(from, at.x, at.y);
        move(nullptr, to.x, to.y);
        release(nullptr, to.x, to.y);
        pump();
    }
};

TEST_F(Docking, DragsFromASectionFloatAndTheFrameDocksAgain) {
    const CRect docked = screen(bar.m_hWnd);
    drag(a->m_hWnd, CPoint(5, 1), CPoint(300, 200));
    ASSERT_TRUE(bar.IsFloating());
    CFrameWnd* mini = bar.GetParentFrame();
    ASSERT_TRUE(mini && mini->IsKindOf(RUNTIME_CLASS(YMiniDockFrameWnd)));
    write_png(sorrelin_ui::capture_screen(), "dragged");
    // Floating, one slot a row: three rows.
    EXPECT_EQ(screen(bar.m_hWnd).Size(), CSize(151, 90));
    // The right border past two slots' width: two slots on the first row.
    const CRect f = screen(mini->m_hWnd);
    drag(nullptr, CPoint(f.right - 2, f.top + 30), CPoint(f.right + 145, f.top + 30));
    EXPECT_EQ(bar.m_nColumns, 2);
    EXPECT_EQ(in_bar(b->m_hWnd), CRect(0, 30, 144, 60));
    EXPECT_EQ(screen(bar.m_hWnd).Size(), CSize(264, 60));
    EXPECT_EQ(screen(mini->m_hWnd).TopLeft(), f.TopLeft());
    write_png(sorrelin_ui::capture_screen(), "two_rows");
    const CPoint floated = screen(mini->m_hWnd).TopLeft();
    // Caption double click (the message alone: a press on the caption
    // would drag the frame first): docked where it was, in one row.
    mini->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(floated.x + 40, floated.y + 7));
    pump();
    ASSERT_FALSE(bar.IsFloating());
    EXPECT_EQ(::GetDlgCtrlID(::GetParent(bar.m_hWnd)), AFX_IDW_DOCKBAR_TOP);
    EXPECT_EQ(screen(bar.m_hWnd), docked);
    EXPECT_EQ(in_bar(b->m_hWnd).TopLeft(), CPoint(266, 0));
    // A double click on a section's background: floating where it was.
    double_click(a->m_hWnd, 5, 1);
    pump();
    ASSERT_TRUE(bar.IsFloating());
    EXPECT_EQ(screen(bar.GetParentFrame()->m_hWnd).TopLeft(), floated);
    EXPECT_EQ(bar.SendMessage(WM_CHANGEDOCKSTATE), 1);
    pump();
    EXPECT_FALSE(bar.IsFloating());
}

// The bar's sizes asked by its dock context: one row, or its columns.
TEST_F(Docking, DockContextSizesAreOneRowAndTheColumns) {
    bar.m_nColumns = 1;
    SIZE s{};
    EXPECT_EQ(bar.SendMessage(WM_DOCKCONTEXTGETSIZE, 1, reinterpret_cast<LPARAM>(&s)), 1);
    EXPECT_EQ(CSize(s), CSize(411, 30));
    EXPECT_EQ(bar.SendMessage(WM_DOCKCONTEXTGETSIZE, 0, reinterpret_cast<LPARAM>(&s)), 1);
    EXPECT_EQ(CSize(s), CSize(151, 90));
    YDockTrackRecord record{};
    const CRect r = screen(bar.m_hWnd);
    record.point = POINT{r.left + 300, r.top + 5};
    record.hit = HTRIGHT;
    EXPECT_EQ(bar.SendMessage(WM_DOCKWNDTRACKSIZE, 0, reinterpret_cast<LPARAM>(&record)), 1);
    EXPECT_EQ(CRect(record.rect), CRect(1, 1, 263, 59));
    EXPECT_EQ(bar.m_nColumns, 1);
    EXPECT_EQ(bar.SendMessage(WM_DOCKWNDRESIZE, 0, reinterpret_cast<LPARAM>(&record)), 1);
    EXPECT_EQ(bar.m_nColumns, 2);
}

// In customise mode clicks on the children of the bar and its sections are
// swallowed and the bar does not activate its frame.
TEST_F(Docking, CustomiseModeSwallowsClicksAndDoesNotActivate) {
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 400, 50, 50, nullptr, nullptr));
    ::SetActiveWindow(other.m_hWnd);
    frame.m_bCustomizing = TRUE;
    clear_log();
    click(item(a, 302), 5, 5);
    click(item(&bar, 203), 5, 5);
    run();
    for (HWND h : {item(a, 302), item(&bar, 203)}) {
        const auto heard = messages_of(h);
        EXPECT_EQ(std::find(heard.begin(), heard.end(), WM_LBUTTONDOWN), heard.end());
    }
    EXPECT_EQ(::GetActiveWindow(), other.m_hWnd);
    frame.m_bCustomizing = FALSE;
    clear_log();
    click(item(a, 302), 5, 5);
    run();
    const auto heard = messages_of(item(a, 302));
    EXPECT_NE(std::find(heard.begin(), heard.end(), WM_LBUTTONDOWN), heard.end());
    EXPECT_EQ(::GetActiveWindow(), frame.m_hWnd);
    other.DestroyWindow();
}

// A hundred bars of three sections, floated, docked and destroyed, leave
// no window and no GDI object behind.
TEST_F(DialogBars, ManyBarsLeakNothing) {
    const int windows = SorrelinWindowCount();
    const int objects = SorrelinGdiObjectCount(0);
    for (int i = 0; i < 100; ++i) {
        auto other = std::make_unique<Bar>();
        ASSERT_TRUE(other->Create(&frame, kBar, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, kBarId + 2));
        other->EnableDocking(CBRS_ALIGN_ANY);
        for (UINT t : {kSectionA, kSectionB, kSectionA}) {
            Section* s = section(*other, t, t == kSectionB ? m2 : m1);
            ASSERT_NE(s, nullptr);
            other->InsertDialog(s, nullptr, -1, TRUE);
        }
        frame.DockControlBar(other.get(), AFX_IDW_DOCKBAR_TOP);
        frame.FloatControlBar(other.get(), CPoint(100, 100));
        other->SendMessage(WM_CHANGEDOCKSTATE);
        pump();
    }
    pump();
    AfxDeleteTempMaps();
    EXPECT_EQ(SorrelinWindowCount(), windows);
    EXPECT_EQ(SorrelinGdiObjectCount(0), objects);
}

// The tool tip window among the top-level windows.
HWND find_tip(HWND top) {
    for (HWND h = GetWindow(top, GW_HWNDFIRST); h; h = GetWindow(h, GW_HWNDNEXT)) {
        char name[64];
        if (GetClassNameA(h, name, sizeof name) && std::string(name) == TOOLTIPS_CLASSA) return h;
    }
    return nullptr;
}

// Hovering a control of a section or of the bar shows the frame's tip of
// its id (the command string after the newline) and its prompt.
TEST_F(DialogBars, HoveringAControlShowsTheFramesTip) {
    make(kBar, kSectionA, kSectionB, CBRS_ALIGN_TOP | CBRS_TOOLTIPS | CBRS_FLYBY);
    ::SetActiveWindow(frame.m_hWnd);
    const struct {
        HWND window;
        const char* tip;
    } cases[] = {{item(a, 302), "Pan"}, {item(&bar, 204), "Scale"}};
    for (const auto& c : cases) {
        clear_log();
        move(c.window, 5, 5);
        run();
        wait(500);
        run();
        const HWND tip = find_tip(frame.m_hWnd);
        ASSERT_NE(tip, nullptr);
        EXPECT_TRUE(::IsWindowVisible(tip)) << c.tip;
        char text[80] = {};
        ::GetWindowTextA(tip, text, sizeof text);
        EXPECT_STREQ(text, c.tip);
        const auto heard = messages_of(frame.m_hWnd);
        EXPECT_NE(std::find(heard.begin(), heard.end(), WM_SETMESSAGESTRING), heard.end()) << c.tip;
    }
}

} // namespace
