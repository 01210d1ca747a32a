// The toolbar manager over a frame with a default toolbar and another one
// docked at the top, a floating toolbar and a dialog bar at the bottom: the
// list and the controls that follow its selection, renaming, deleting,
// resetting, the settings, the name dialog and the new toolbar, the
// application's activation, closing, and a frame or manager that goes
// away inside the manager's own handlers.
#include "toolbar_fixture.h"
#include "ytoolbardlg.h"

#include <algorithm>

using namespace toolbar_test;

namespace {

constexpr int kList = 1014, kName = 1016, kNameLabel = 1015, kNew = 4, kReset = 5, kDelete = 8,
              kToolTips = 1012, kLarge = 1017;

// A bar of the dialog-bar kind as far as the manager can tell (the
// runtime class's name); a toolbar underneath so that it lays out.
struct SectionBar : CToolBar {
    static CRuntimeClass* PASCAL Base() { return RUNTIME_CLASS(CToolBar); }
    CRuntimeClass* GetRuntimeClass() const override {
        static CRuntimeClass kind{"YDialogBar", sizeof(SectionBar), 0xFFFF, nullptr, &Base};
        return &kind;
    }
};

// A window procedure placed over the frame's to run a step when a message
// arrives.
WNDPROC frame_proc = nullptr;
std::function<void(UINT)> frame_hook;
LRESULT CALLBACK hooked_frame(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (frame_hook) frame_hook(m);
    return CallWindowProcA(frame_proc, h, m, w, l);
}

struct Manager : Toolbars {
    std::unique_ptr<YToolBar> owned_std = std::make_unique<YToolBar>(), owned_draw = std::make_unique<YToolBar>(),
                              owned_shapes = std::make_unique<YToolBar>();
    std::unique_ptr<SectionBar> owned_sections = std::make_unique<SectionBar>();
    YToolBar& standard = *owned_std;
    YToolBar& drawing = *owned_draw;
    YToolBar& shapes = *owned_shapes;
    SectionBar& sections = *owned_sections;

    void SetUp() override {
        CDC::GetHalftoneBrush(); // made once a process, before the leak count
        Toolbars::SetUp();
        frame.EnableDocking(CBRS_ALIGN_ANY);
        const UINT std_ids[] = {kLine, kArc, 0, kCurve};
        const UINT draw_ids[] = {kBox, kDisc};
        ASSERT_TRUE(standard.Create(&frame, "Standard", std_ids, 4, -1, CBRS_ALIGN_ANY,
                                    WS_CHILD | WS_VISIBLE | CBRS_TOP));
        standard.SetDefaultButtons(std_ids, 4);
        ASSERT_TRUE(drawing.Create(&frame, "Drawing", draw_ids, 2, -1, CBRS_ALIGN_ANY,
                                   WS_CHILD | WS_VISIBLE | CBRS_TOP));
        ASSERT_TRUE(shapes.Create(&frame, "Shapes", draw_ids, 2, -1, CBRS_ALIGN_ANY,
                                  WS_CHILD | WS_VISIBLE | CBRS_TOP));
        ASSERT_TRUE(sections.Create(&frame, WS_CHILD | CBRS_BOTTOM, 0xE880));
        sections.SetWindowText("Sections");
        frame.DockControlBar(&standard);
        frame.DockControlBar(&drawing);
        frame.FloatControlBar(&shapes, CPoint(420, 40));
        frame.RecalcLayout();
        pump();
    }
    void TearDown() override {
        frame_hook = nullptr;
        if (frame_proc && frame.m_hWnd)
            SetWindowLongPtrA(frame.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(frame_proc));
        frame_proc = nullptr;
        if (frame.m_hWnd) frame.DestroyWindow();
        owned_std.reset();
        owned_draw.reset();
        owned_shapes.reset();
        owned_sections.reset();
        Toolbars::TearDown();
    }
    void hook_frame(std::function<void(UINT)> hook) {
        frame_hook = std::move(hook);
        frame_proc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(frame.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hooked_frame)));
    }
    // What is due, through the framework's pump (its walk of
    // PreTranslateMessage: the dialog's keys), as an application's loop.
    int pump() {
        MSG m;
        int n = 0;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE) && m.message != WM_QUIT && ++n)
            AfxPumpMessage();
        return n;
    }
    HWND open() {
        ::SetActiveWindow(frame.m_hWnd);
        EXPECT_TRUE(frame.DisplayToolbarManager());
        pump();
        return frame.m_hWndToolbarManager;
    }
    YToolbarDlg* manager() {
        return static_cast<YToolbarDlg*>(CWnd::FromHandlePermanent(frame.m_hWndToolbarManager));
    }
    HWND item(int id) { return ::GetDlgItem(frame.m_hWndToolbarManager, id); }
    void press_button(int id) {
        CRect r;
        ::GetClientRect(item(id), &r);
        click(item(id), r.Width() / 2, r.Height() / 2);
    }
    // The list as "name+" (ticked) or "name-".
    Names list() {
        Names out;
        YCheckBox& l = manager()->m_lbToolbars;
        for (int i = 0; i < l.GetCount(); ++i) {
            CString s;
            l.GetText(i, s);
            out.push_back(std::string(static_cast<LPCSTR>(s)) + (l.GetCheck(i) ? "+" : "-"));
        }
        return out;
    }
    // A click on item index's text (selects) or on its box (toggles).
    void click_item(int index, bool box) { click(item(kList), box ? 8 : 60, index * 16 + 8); }
    CWnd* floating_frame(YToolBar& bar) { return bar.GetParent()->GetParent(); }
    // A few pixels of the floating frame's caption.
    sorrelin_ui::Image caption(CWnd* floating) {
        CRect r;
        floating->GetWindowRect(&r);
        const auto all = sorrelin_ui::capture_screen();
        sorrelin_ui::Image img;
        img.width = 3;
        img.height = 2;
        for (LONG y = r.top + 4; y < r.top + 6; ++y)
            for (LONG x = r.left + 4; x < r.left + 7; ++x)
                img.pixels.push_back(all.at(x, y));
        return img;
    }
    std::string state(int id) {
        const HWND h = item(id);
        return std::string(::IsWindowVisible(h) ? "shown" : "hidden") + (::IsWindowEnabled(h) ? " on" : " off");
    }
    int count(HWND w, UINT message, WPARAM wParam) {
        int n = 0;
        for (const auto& d : log())
            if (d.window == w && d.message == message && d.wParam == wParam) ++n;
        return n;
    }
};

int checked(HWND dialog, int id) {
    return static_cast<int>(::SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0));
}

constexpr const char* kActive = "pix 3 2\nb 000080\nbbb\nbbb\n";
constexpr const char* kInactive = "pix 3 2\ng 808080\nggg\nggg\n";

// Opening enters customise mode, lists every toolbar and dialog bar in the
// frame's order (ticked when visible), selects the first, shows the frame's
// settings and keeps the floating frames looking active.
TEST_F(Manager, OpeningListsTheBarsAndEntersCustomiseMode) {
    frame.m_bLargeButtons = FALSE;
    frame.m_bToolTips = TRUE;
    frame.m_bColorButtons = FALSE;
    const HWND dialog = open();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(frame.m_bCustomizing);
    EXPECT_EQ(list(), (Names{"Standard+", "Drawing+", "Shapes+", "Sections-"}));
    EXPECT_EQ(manager()->m_lbToolbars.GetCurSel(), 0);
    EXPECT_EQ(checked(dialog, kToolTips), 1);
    EXPECT_EQ(checked(dialog, kLarge), 0);
    EXPECT_EQ(checked(dialog, 1003), 0);
    auto* floating = dynamic_cast<YMiniDockFrameWnd*>(floating_frame(shapes));
    ASSERT_TRUE(floating);
    EXPECT_TRUE(floating->m_bStayActive);
    EXPECT_TRUE(manager()->m_bStayActive);
    ::SetActiveWindow(dialog);
    pump();
    EXPECT_TRUE(sorrelin_ui::matches(caption(floating), kActive));
    write_png(sorrelin_ui::capture(dialog), "manager");
    // A second opening brings the open one forward.
    EXPECT_TRUE(frame.DisplayToolbarManager());
    EXPECT_EQ(frame.m_hWndToolbarManager, dialog);
}

// The selection decides what can be done: a dialog bar nothing, a default
// toolbar Reset, another toolbar Delete and its name.
TEST_F(Manager, TheSelectionShowsWhatItsBarAllows) {
    open();
    const struct {
        int index;
        const char* reset;
        const char* del;
        const char* name;
        const char* text;
    } cases[] = {{3, "shown off", "hidden off", "shown off", "Sections"},
                 {0, "shown on", "hidden off", "shown off", "Standard"},
                 {1, "hidden on", "shown on", "shown on", "Drawing"},
                 {3, "hidden off", "shown off", "shown off", "Sections"}};
    for (const auto& c : cases) {
        click_item(c.index, false);
        pump();
        SCOPED_TRACE(c.text);
        EXPECT_EQ(state(kReset), c.reset);
        EXPECT_EQ(state(kDelete), c.del);
        EXPECT_EQ(state(kName), c.name);
        EXPECT_EQ(state(kNameLabel), c.name);
        char text[64];
        ::GetWindowTextA(item(kName), text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
}

// Renaming happens when the name loses the focus: the item keeps its place,
// tick and bar; a floating toolbar's caption follows at once. An emptied
// name keeps the old one.
TEST_F(Manager, RenamingAFloatingToolbarChangesItsCaptionWhenTheNameLosesTheFocus) {
    open();
    CWnd* floating = floating_frame(shapes);
    click_item(2, false);
    click(item(kName), 5, 5);
    key(VK_END);
    type("X");
    pump();
    CString caption_text;
    floating->GetWindowText(caption_text);
    EXPECT_STREQ(caption_text, "Shapes"); // not yet
    const auto before = sorrelin_ui::capture(floating->m_hWnd);
    key(VK_TAB);
    pump();
    floating->GetWindowText(caption_text);
    EXPECT_STREQ(caption_text, "ShapesX");
    EXPECT_NE(sorrelin_ui::capture(floating->m_hWnd).pixels, before.pixels); // drawn again with the new name
    CString bar_text;
    shapes.GetWindowText(bar_text);
    EXPECT_STREQ(bar_text, "ShapesX");
    EXPECT_EQ(list(), (Names{"Standard+", "Drawing+", "ShapesX+", "Sections-"}));
    EXPECT_EQ(manager()->m_lbToolbars.GetCurSel(), 2);
    EXPECT_EQ(manager()->m_lbToolbars.GetItemData(2), static_cast<DWORD_PTR>(shapes.GetDlgCtrlID()));
    write_png(sorrelin_ui::capture(floating->m_hWnd), "renamed");
    // Emptied: the old name comes back.
    ::SetFocus(item(kName));
    ::SetWindowTextA(item(kName), "");
    ::SetFocus(item(kList));
    pump();
    shapes.GetWindowText(bar_text);
    EXPECT_STREQ(bar_text, "ShapesX");
    char shown[32];
    ::GetWindowTextA(item(kName), shown, sizeof shown);
    EXPECT_STREQ(shown, "ShapesX");
}

// A name still being typed when the manager closes is kept.
TEST_F(Manager, ANameBeingTypedWhenTheManagerClosesIsKept) {
    open();
    click_item(1, false);
    click(item(kName), 5, 5);
    key(VK_END);
    type("2");
    key(VK_ESCAPE);
    pump();
    EXPECT_FALSE(frame.m_hWndToolbarManager);
    CString text;
    drawing.GetWindowText(text);
    EXPECT_STREQ(text, "Drawing2");
}

// Deleting a docked toolbar closes its gap in the dock bar; deleting a
// floating one takes its floating frame with it. The next item is then
// selected.
TEST_F(Manager, DeletingAToolbarClosesItsGapOrItsFloatingFrame) {
    open();
    CRect before;
    CWnd* top = CWnd::FromHandle(::GetDlgItem(frame.m_hWnd, AFX_IDW_DOCKBAR_TOP));
    top->GetWindowRect(&before);
    click_item(1, false);
    press_button(kDelete);
    pump();
    EXPECT_FALSE(::IsWindow(drawing.m_hWnd));
    EXPECT_EQ(list(), (Names{"Standard+", "Shapes+", "Sections-"}));
    EXPECT_EQ(manager()->m_lbToolbars.GetCurSel(), 1);
    CRect after;
    top->GetWindowRect(&after);
    CRect std_rect;
    standard.GetWindowRect(&std_rect);
    EXPECT_EQ(after.Height(), std_rect.Height()); // one row left
    EXPECT_LT(after.Height(), before.Height());
    write_png(sorrelin_ui::capture(frame.m_hWnd), "closed");
    const HWND floating = floating_frame(shapes)->m_hWnd;
    press_button(kDelete); // the floating one, now selected
    pump();
    EXPECT_FALSE(::IsWindow(shapes.m_hWnd));
    EXPECT_FALSE(::IsWindow(floating));
    EXPECT_EQ(list(), (Names{"Standard+", "Sections-"}));
    EXPECT_EQ(manager()->m_lbToolbars.GetCurSel(), 1);
}

// Reset gives a default toolbar its default buttons back.
TEST_F(Manager, ResetBringsTheDefaultButtonsBack) {
    const UINT other[] = {kDisc};
    standard.SetButtonIDs(other, 1);
    open();
    press_button(kReset);
    pump();
    EXPECT_EQ(ids(standard), (std::vector<UINT>{kLine, kArc, 0, kCurve}));
}

// A tick hides or shows its bar.
TEST_F(Manager, TickingAnItemHidesOrShowsItsBar) {
    open();
    click_item(1, true);
    pump();
    EXPECT_FALSE(drawing.IsVisible());
    EXPECT_EQ(list()[1], "Drawing-");
    click_item(3, true);
    pump();
    EXPECT_TRUE(sections.IsVisible());
    click_item(1, true);
    pump();
    EXPECT_TRUE(drawing.IsVisible());
    EXPECT_EQ(manager()->m_lbToolbars.GetCurSel(), 0); // the boxes leave the selection
}

// Tool tips switch every listed bar's style; large buttons make every
// listed toolbar 32 x 30 with 24 x 23 images, laid out at the next idle.
TEST_F(Manager, TheSettingsChangeEveryListedBar) {
    open();
    press_button(kToolTips);
    pump();
    EXPECT_FALSE(frame.m_bToolTips);
    for (CControlBar* bar : std::initializer_list<CControlBar*>{&standard, &drawing, &shapes, &sections})
        EXPECT_EQ(bar->GetBarStyle() & (CBRS_TOOLTIPS | CBRS_FLYBY), 0u);
    press_button(kToolTips);
    pump();
    EXPECT_TRUE(frame.m_bToolTips);
    for (CControlBar* bar : std::initializer_list<CControlBar*>{&standard, &drawing, &shapes, &sections})
        EXPECT_EQ(bar->GetBarStyle() & (CBRS_TOOLTIPS | CBRS_FLYBY), static_cast<DWORD>(CBRS_TOOLTIPS | CBRS_FLYBY));

    // How many rows of the bar's picture show colour (in): the height of
    // its images' marks (rows 2 to the third from the bottom of an image).
    const auto mark_rows = [](HWND bar, uint32_t colour) {
        const auto img = sorrelin_ui::capture(bar);
        int top = img.height, bottom = -1;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (img.at(x, y) == colour) top = std::min(top, y), bottom = std::max(bottom, y);
        return bottom - top + 1;
    };
    EXPECT_EQ(mark_rows(drawing.m_hWnd, 0xFF0000), 11); // small colour images
    CRect small_bar, small_float;
    drawing.GetWindowRect(&small_bar);
    floating_frame(shapes)->GetWindowRect(&small_float);
    press_button(kLarge);
    pump();
    EXPECT_TRUE(frame.m_bLargeButtons);
    for (YToolBar* bar : {&standard, &drawing, &shapes}) {
        EXPECT_EQ(bar->m_sizeButton, CSize(32, 30));
        EXPECT_EQ(bar->m_sizeImage, CSize(24, 23));
        COLORREF mark = 0;
        EXPECT_GE(slot_image(*bar, 0, &mark), 0);
        EXPECT_EQ(mark, RGB(0, 0, 255)); // from the large colour strip
    }
    CRect waiting;
    drawing.GetWindowRect(&waiting);
    EXPECT_EQ(waiting, small_bar); // the layout waits for the idle update
    frame.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    pump();
    CRect large;
    drawing.GetWindowRect(&large);
    EXPECT_EQ(large.Height() - small_bar.Height(), 8);
    EXPECT_EQ(large.Width() - small_bar.Width(), 16);
    EXPECT_EQ(mark_rows(drawing.m_hWnd, 0x0000FF), 19); // large colour images
    CRect large_float; // the floating frame follows at the same idle update
    floating_frame(shapes)->GetWindowRect(&large_float);
    EXPECT_EQ(large_float.Height() - small_float.Height(), 8);
    write_png(sorrelin_ui::capture(frame.m_hWnd), "large");
}

// New: the name dialog's OK waits for a name; OK makes a floating toolbar
// of one blank button at the frame's corner plus (10, 5), lists it,
// closes the manager and asks the frame for the customise sheet.
TEST_F(Manager, NewMakesAFloatingToolbarAndOpensTheCustomiseSheet) {
    const HWND dialog = open();
    bool ok_before = true, ok_after = false;
    press_button(kNew);
    then([&] {
        const HWND name = ::GetActiveWindow();
        ok_before = ::IsWindowEnabled(::GetDlgItem(name, IDOK));
        ::UpdateWindow(name);
        write_png(sorrelin_ui::capture(name), "name");
    });
    type("Mine");
    then([&] { ok_after = ::IsWindowEnabled(::GetDlgItem(::GetActiveWindow(), IDOK)); });
    key(VK_RETURN);
    pump();
    EXPECT_FALSE(ok_before);
    EXPECT_TRUE(ok_after);
    YToolBar* made = nullptr;
    for (INT_PTR i = 0; i < frame.m_listControlBars.GetSize(); ++i) {
        auto* bar = static_cast<CControlBar*>(frame.m_listControlBars[i]);
        CString text;
        bar->GetWindowText(text);
        if (text == "Mine") made = static_cast<YToolBar*>(bar);
    }
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->IsFloating());
    EXPECT_EQ(made->GetCount(), 1);
    EXPECT_EQ(made->GetItemID(0), 0u);
    CRect at;
    floating_frame(*made)->GetWindowRect(&at);
    CRect frame_rect;
    frame.GetWindowRect(&frame_rect);
    EXPECT_EQ(at.TopLeft(), frame_rect.TopLeft() + CPoint(10, 5));
    EXPECT_FALSE(::IsWindow(dialog));
    EXPECT_EQ(count(frame.m_hWnd, WM_DISPLAYTOOLBARCUSTOMIZE, 0), 1);
    // The customise sheet took over: customise mode goes on until it closes.
    ASSERT_NE(frame.m_hWndCustomizePage, nullptr);
    EXPECT_TRUE(frame.m_bCustomizing);
    ::SendMessageA(::GetParent(frame.m_hWndCustomizePage), WM_CLOSE, 0, 0);
    pump();
    EXPECT_FALSE(frame.m_bCustomizing);
}

// Cancel makes nothing and lets the floating frames look active again;
// a toolbar that cannot be made is deleted and the manager stays.
TEST_F(Manager, CancelOrAFailedToolbarMakesNothingAndKeepsTheManager) {
    const HWND dialog = open();
    const HWND floating = floating_frame(shapes)->m_hWnd;
    const INT_PTR bars = frame.m_listControlBars.GetSize();
    ::SetActiveWindow(dialog);
    pump();
    clear_log();
    press_button(kNew);
    type("Mine");
    key(VK_ESCAPE);
    pump();
    EXPECT_EQ(frame.m_listControlBars.GetSize(), bars);
    EXPECT_EQ(count(floating, WM_FLOATSTATUS, FS_DEACTIVATE), 1);
    EXPECT_EQ(count(floating, WM_FLOATSTATUS, FS_ACTIVATE), 1);
    EXPECT_TRUE(static_cast<YMiniDockFrameWnd*>(CWnd::FromHandlePermanent(floating))->m_bStayActive);

    // Once the name is typed no window can be made.
    static bool refuse;
    static HHOOK hook;
    refuse = false;
    hook = SetWindowsHookExA(
        WH_CBT,
        [](int code, WPARAM w, LPARAM l) -> LRESULT {
            if (code == HCBT_CREATEWND && refuse) return 1;
            return CallNextHookEx(hook, code, w, l);
        },
        nullptr, 0);
    press_button(kNew);
    type("Mine");
    then([] { refuse = true; });
    key(VK_RETURN);
    pump();
    UnhookWindowsHookEx(hook);
    EXPECT_TRUE(refuse);
    EXPECT_EQ(frame.m_listControlBars.GetSize(), bars);
    EXPECT_TRUE(::IsWindow(dialog));
    EXPECT_TRUE(frame.m_bCustomizing);
    EXPECT_EQ(list().size(), 4u);
}

// The application's deactivation and return reach every floating frame.
TEST_F(Manager, TheApplicationsActivationReachesTheFloatingFrames) {
    const HWND dialog = open();
    ::SetActiveWindow(dialog);
    CWnd* floating = floating_frame(shapes);
    clear_log();
    deactivate_app();
    pump();
    EXPECT_EQ(count(floating->m_hWnd, WM_FLOATSTATUS, FS_DEACTIVATE), 1);
    EXPECT_TRUE(sorrelin_ui::matches(caption(floating), kInactive));
    EXPECT_TRUE(sorrelin_ui::matches(caption(CWnd::FromHandle(dialog)), kInactive));
    // Back, no window activated yet: the manager draws itself active.
    activate_app(nullptr);
    pump();
    EXPECT_EQ(count(floating->m_hWnd, WM_FLOATSTATUS, FS_ACTIVATE), 1);
    EXPECT_TRUE(sorrelin_ui::matches(caption(floating), kActive));
    EXPECT_TRUE(sorrelin_ui::matches(caption(CWnd::FromHandle(dialog)), kActive));
    EXPECT_EQ(::GetActiveWindow(), nullptr);
}

// OK and Cancel tell the parent, close the manager and end customise mode;
// the active focus goes and the frame is told it is active again.
TEST_F(Manager, ClosingTellsTheParentAndEndsCustomiseMode) {
    for (int button : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(button);
        const HWND dialog = open();
        YToolBar::SetActiveFocus(&drawing, 0);
        clear_log();
        press_button(button);
        pump();
        EXPECT_FALSE(::IsWindow(dialog));
        EXPECT_FALSE(frame.m_bCustomizing);
        EXPECT_EQ(frame.m_hWndToolbarManager, nullptr);
        EXPECT_EQ(YToolBar::m_pBar, nullptr);
        EXPECT_EQ(count(frame.m_hWnd, WM_CUSTOMIZEDONE, 0), 1);
        EXPECT_GE(count(frame.m_hWnd, WM_NCACTIVATE, TRUE), 1);
        EXPECT_FALSE(static_cast<YMiniDockFrameWnd*>(floating_frame(shapes))->m_bStayActive);
    }
}

// A bar's item goes even when the list has no selection, so that a later
// bar of the same id is not toggled through it.
TEST_F(Manager, RemovingABarFromTheListNeedsNoSelection) {
    open();
    YToolbarDlg* m = manager();
    m->m_lbToolbars.SetCurSel(-1);
    EXPECT_TRUE(m->RemoveToolbarFromList(&drawing));
    EXPECT_EQ(list(), (Names{"Standard+", "Shapes+", "Sections-"}));
    EXPECT_EQ(m->m_lbToolbars.GetCurSel(), -1);
    EXPECT_FALSE(m->RemoveToolbarFromList(&drawing));
    // With a selection past the new end the last item is selected.
    m->m_lbToolbars.SetCurSel(2);
    EXPECT_TRUE(m->RemoveToolbarFromList(&sections));
    EXPECT_EQ(m->m_lbToolbars.GetCurSel(), 1);
}

// The frame destroyed under the manager, and the manager destroyed by the
// frame while it tells the frame it closes: nothing is left behind.
TEST_F(Manager, AFrameOrManagerGoingAwayInsideTheHandlersLeavesNothing) {
    HWND dialog = open();
    hook_frame([&](UINT m) {
        if (m == WM_CUSTOMIZEDONE) ::DestroyWindow(frame.m_hWndToolbarManager);
    });
    press_button(IDOK);
    pump();
    EXPECT_FALSE(::IsWindow(dialog));
    EXPECT_FALSE(frame.m_bCustomizing);
    frame_hook = nullptr;

    dialog = open();
    frame.DestroyWindow();
    pump();
    EXPECT_FALSE(::IsWindow(dialog));
    EXPECT_FALSE(frame.m_bCustomizing);
}

// Many openings with new, deleted, reset and renamed toolbars leave no
// window behind.
TEST_F(Manager, ManyOpeningsLeakNothing) {
    const int windows = SorrelinWindowCount();
    for (int round = 0; round < 100; ++round) {
        const HWND dialog = open();
        ASSERT_TRUE(dialog);
        YToolbarDlg* m = manager();
        // Rename the second item and reset the first.
        m->m_lbToolbars.SetCurSel(0);
        ::SendMessageA(dialog, WM_COMMAND, kReset, 0);
        m->m_lbToolbars.SetCurSel(1);
        ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(item(kList)));
        ::SetWindowTextA(item(kName), round % 2 ? "Drawing" : "Lines");
        ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kName, EN_KILLFOCUS), reinterpret_cast<LPARAM>(item(kName)));
        // A new toolbar, deleted again in the next opening.
        press_button(kNew);
        type("Extra");
        key(VK_RETURN);
        pump();
        ASSERT_FALSE(::IsWindow(dialog));
        ASSERT_NE(frame.m_hWndCustomizePage, nullptr); // the customise sheet it opened
        ::SendMessageA(::GetParent(frame.m_hWndCustomizePage), WM_CLOSE, 0, 0);
        pump();
        const HWND again = open();
        m = manager();
        m->m_lbToolbars.SetCurSel(m->m_lbToolbars.GetCount() - 1);
        ::SendMessageA(again, WM_COMMAND, MAKEWPARAM(kList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(item(kList)));
        ::SendMessageA(again, WM_COMMAND, kDelete, 0);
        ::SendMessageA(again, WM_COMMAND, IDOK, 0);
        pump();
        ASSERT_EQ(SorrelinWindowCount(), windows) << "round " << round;
    }
}

} // namespace
