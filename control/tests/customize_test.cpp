// The customise sheet on a frame: opening, its buttons and page, the
// palettes' layout, categories and descriptions, the ways it closes, a
// second page (customise mode, the frame's enabled state, the relayed
// messages), the page it remembers, the application's deactivation,
// damaged templates, palettes that cannot be made, windows destroyed at
// awkward moments and many openings.
#include "toolbar_fixture.h"

#include "ycustomizedlg.h"
#include "ckeyboardpage.h"

#include "sorrelin/pix_canvas.h"

#include <cstring>

using namespace toolbar_test;

namespace {

constexpr DWORD kSheetStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr UINT kTestPage = 50;
constexpr int kDescription = 1020;

std::vector<std::string> trail;

// A frame with a caption that notes what the sheet sends it, with its
// enabled state at that moment.
class SheetFrame : public Frame {
  public:
    std::vector<std::string> heard;
    LRESULT answer = 0;

  protected:
    afx_msg LRESULT OnDone(WPARAM, LPARAM) {
        heard.push_back("done");
        return 0;
    }
    afx_msg LRESULT OnMenu(WPARAM w, LPARAM l) { return note("menu", w, l); }
    afx_msg LRESULT OnKeys(WPARAM w, LPARAM l) { return note("keys", w, l); }
    LRESULT note(const char* what, WPARAM w, LPARAM l) {
        heard.push_back(std::string(what) + " " + std::to_string(w) + " " + std::to_string(l) +
                        (IsWindowEnabled() ? " enabled" : " disabled"));
        return answer;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SheetFrame, Frame)
ON_MESSAGE(WM_CUSTOMIZEDONE, OnDone)
ON_MESSAGE(WM_MENUCHANGED, OnMenu)
ON_MESSAGE(WM_ACCELERATORSCHANGED, OnKeys)
END_MESSAGE_MAP()

// A further page as a keyboard page would be: it disables the frame while
// shown.
class TestPage : public CPropertyPage {
  public:
    TestPage(HMODULE module, HWND frame) : CPropertyPage(kTestPage), frame_(frame) { m_psp.hInstance = module; }
    std::function<void()> on_set, on_ok;
    BOOL OnSetActive() override {
        trail.push_back("set");
        ::EnableWindow(frame_, FALSE);
        if (on_set) on_set();
        return TRUE;
    }
    void OnOK() override {
        trail.push_back("ok");
        if (on_ok) on_ok();
    }
    void OnCancel() override { trail.push_back("cancel"); }

  private:
    HWND frame_;
};

struct Customize : sorrelin_ui::UiTest {
    HMODULE module = nullptr;
    SheetFrame frame;
    std::filesystem::path dir;

    void SetUp() override {
        { YToolBar first; } // the shared drawing state, before the leak count starts
        CDC::GetHalftoneBrush();
        UiTest::SetUp();
        trail.clear();
        YCustomizeDlg::SetRememberedPage(0);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::path(CONTROL_SCRATCH) / (std::string("customize.") + info->name());
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "sm.pix") << strip(16, 15, 4, "000000");
        std::ofstream(dir / "sc.pix") << strip(16, 15, 4, "FF0000");
        std::ofstream(dir / "lm.pix") << strip(24, 23, 4, "000000");
        std::ofstream(dir / "lc.pix") << strip(24, 23, 4, "0000FF");
        // The test page, and copies of the buttons page each missing one of
        // the controls the page needs.
        std::string rc = "BITMAP 201 \"sm.pix\"\nBITMAP 202 \"sc.pix\"\nBITMAP 203 \"lm.pix\"\n"
                         "BITMAP 204 \"lc.pix\"\n"
                         "STRING 101 \"Draws a line\\nLine\"\nSTRING 104 \"Draws a box\\nBox\"\n"
                         "DIALOG 50 0 0 100 60 STYLE WS_CHILD\nCAPTION \"Keys\"\nFONT 8 \"MS Sans Serif\"\n"
                         "{ CONTROL 10 \"edit\" WS_VISIBLE | WS_TABSTOP 4 4 40 12 \"\" }\n";
        const int controls[] = {1006, 1018, 1019, 1020};
        for (int missing : controls) {
            rc += "DIALOG " + std::to_string(60 + missing - 1000) +
                  " 0 0 228 122 STYLE WS_CHILD\nFONT 8 \"MS Sans Serif\"\n{\n";
            for (int id : controls) {
                if (id == missing) continue;
                const char* cls = id == 1006 ? "listbox" : id == 1018 ? "button" : "static";
                rc += "CONTROL " + std::to_string(id) + " \"" + cls + "\" WS_VISIBLE 6 6 60 60 \"\"\n";
            }
            rc += "}\n";
        }
        rc += "DIALOG 90 0 0 228 122 STYLE WS_CHILD\nFONT 8 \"MS Sans Serif\"\n{\n";
        for (int id : controls)
            rc += "CONTROL " + std::to_string(id) + (id == 1006 ? " \"listbox\"" : " \"static\"") +
                  " WS_VISIBLE 6 6 60 60 \"\"\n";
        rc += "}\n";
        std::ofstream(dir / "m.rc") << rc;
        const std::string cmd =
            std::string(CONTROL_RESCOMP) + " " + (dir / "m.rc").string() + " " + (dir / "m.vlt").string();
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        module = LoadLibraryExA((dir / "m.vlt").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
        const UINT lines[] = {kLine, kArc, 0, kCurve};
        const UINT shapes[] = {kBox, kDisc, kLine};
        frame.AddCategory("Lines", 201, 202, 203, 204, lines, 4, module, nullptr);
        frame.AddCategory("Shapes", 201, 202, 203, 204, shapes, 3, module, nullptr);
        ASSERT_TRUE(frame.Create(nullptr, "frame", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, RECT{40, 40, 640, 440}));
        SetActiveWindow(frame.m_hWnd);
        pump();
    }
    void TearDown() override {
        if (frame.m_hWnd) frame.DestroyWindow();
        UiTest::TearDown();
        if (module) FreeLibrary(module);
    }

    // The open sheet, found through the frame's page.
    YCustomizeDlg* sheet() const {
        if (!frame.m_hWndCustomizePage) return nullptr;
        return dynamic_cast<YCustomizeDlg*>(CWnd::FromHandlePermanent(::GetParent(frame.m_hWndCustomizePage)));
    }
    // A sheet with the test page (in; null: none) after the buttons page,
    // made from start (in); null when it cannot be made.
    YCustomizeDlg* open(int start, TestPage* page) {
        auto* s = new YCustomizeDlg(&frame, start);
        for (INT_PTR i = 0; i < frame.m_categories.GetSize(); ++i) {
            const YCategory* c = frame.m_categories.GetAt(i);
            s->m_pageButtons.AddCategory(c->strName, c->arrIDs.GetData(), static_cast<int>(c->arrIDs.GetSize()));
        }
        if (page) s->AddPage(page);
        if (!s->Create(&frame, kSheetStyle, WS_EX_DLGMODALFRAME)) {
            delete s;
            return nullptr;
        }
        pump();
        return s;
    }
    static YButtonsCategory* category(YCustomizeDlg* s, int i) {
        return static_cast<YButtonsCategory*>(s->m_pageButtons.m_arrCategories[i]);
    }
    static std::string text_of(HWND w) {
        char t[256] = {};
        ::GetWindowTextA(w, t, sizeof t);
        return t;
    }
    static std::string description(YCustomizeDlg* s) {
        return text_of(::GetDlgItem(s->m_pageButtons.m_hWnd, kDescription));
    }
    // Delivers what is due through the framework's pre-translation, as the
    // application's loop does (the sheet's dialog keys).
    void pump_app() {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE) && m.message != WM_QUIT)
            AfxPumpMessage();
        pump();
    }
    // Shows page index (in) as a click on its tab does.
    static void show_page(YCustomizeDlg* s, int index) { s->SetActivePage(index); }
};

TEST_F(Customize, OpensModelessInCustomiseModeWithItsButtonsAndCategories) {
    ASSERT_TRUE(frame.DisplayCustomizeDialog());
    pump();
    YCustomizeDlg* s = sheet();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(text_of(s->m_hWnd), "Customize");
    EXPECT_EQ(::GetWindow(s->m_hWnd, GW_OWNER), frame.m_hWnd);
    EXPECT_TRUE(::IsWindowVisible(s->m_hWnd));
    // Close (IDOK) and Help (0xE145) in place of OK, Cancel and Apply.
    EXPECT_EQ(text_of(::GetDlgItem(s->m_hWnd, IDOK)), "Close");
    EXPECT_EQ(text_of(::GetDlgItem(s->m_hWnd, 0xE145)), "&Help");
    EXPECT_EQ(::GetDlgItem(s->m_hWnd, IDCANCEL), nullptr);
    EXPECT_EQ(::GetDlgItem(s->m_hWnd, 0x3021), nullptr);
    // Centred on the frame.
    RECT f{}, w{};
    frame.GetWindowRect(&f);
    s->GetWindowRect(&w);
    EXPECT_LE(std::abs((w.left + w.right) - (f.left + f.right)), 1);
    EXPECT_LE(std::abs((w.top + w.bottom) - (f.top + f.bottom)), 1);
    // The categories in table order, the first selected with its palette.
    CListBox& list = s->m_pageButtons.m_listCategories;
    ASSERT_EQ(list.GetCount(), 2);
    CString name;
    list.GetText(0, name);
    EXPECT_STREQ(name, "Lines");
    list.GetText(1, name);
    EXPECT_STREQ(name, "Shapes");
    EXPECT_EQ(list.GetCurSel(), 0);
    YCustomToolbar* palette = category(s, 0)->pPalette;
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(palette->IsWindowVisible());
    EXPECT_EQ(Toolbars::ids(*palette), (std::vector<UINT>{kLine, kArc, 0, kCurve}));
    // The images from the frame's categories: 101 from "Shapes", added last.
    EXPECT_EQ(Toolbars::slots(*palette), (std::vector<int>{2, 1, 2}));
    EXPECT_EQ(category(s, 1)->pPalette, nullptr);
    // Customise mode: the frame and the sheet enabled.
    EXPECT_TRUE(frame.m_bCustomizing);
    EXPECT_TRUE(frame.IsWindowEnabled());
    EXPECT_TRUE(s->IsWindowEnabled());
    EXPECT_TRUE(s->m_bStayActive);
    EXPECT_EQ(::GetActiveWindow(), s->m_hWnd);
    sorrelin_ui::write_png(sorrelin_ui::capture_screen(), "buttons");
    // Asked again: the same sheet.
    const int windows = SorrelinWindowCount();
    ::SetActiveWindow(frame.m_hWnd);
    EXPECT_TRUE(frame.DisplayCustomizeDialog());
    EXPECT_EQ(sheet(), s);
    EXPECT_EQ(SorrelinWindowCount(), windows);
    EXPECT_EQ(::GetActiveWindow(), s->m_hWnd);
}

// The palette as drawn: buttons at their places on the face, no borders,
// the separator a gap; the active focus a 3-pixel inverted frame (its
// outer ring, black on a normal button, turns white). The frame's caption
// shows inactive while the sheet's is active.
TEST_F(Customize, PaletteAndCaptionsAsDrawn) {
    ASSERT_TRUE(frame.DisplayCustomizeDialog());
    pump();
    YCustomizeDlg* s = sheet();
    ASSERT_NE(s, nullptr);
    ::SetActiveWindow(s->m_hWnd);
    pump();
    YCustomToolbar* palette = category(s, 0)->pPalette;
    ASSERT_NE(palette, nullptr);
    // A press on the palette activates the sheet, customise mode or not.
    ::SetActiveWindow(frame.m_hWnd);
    pump();
    CRect r;
    palette->GetItemRect(3, &r);
    press(palette->m_hWnd, r.left + 4, r.top + 4);
    release(palette->m_hWnd, r.left + 4, r.top + 4);
    move(palette->m_hWnd, 2, 60);
    pump();
    EXPECT_EQ(::GetActiveWindow(), s->m_hWnd);
    CRect client;
    palette->GetClientRect(&client);
    ASSERT_GE(client.Width(), 90);
    sorrelin_ui::Canvas expected(client.Width(), client.Height(), 'g');
    expected.colour('g', 0xC0C0C0).colour('f', 0x000000).colour('w', 0xFFFFFF);
    const auto button = [&](int x, char ring) {
        expected.fill(x, 3, x + 24, 25, '?');
        expected.fill(x + 1, 3, x + 23, 4, ring).fill(x + 1, 24, x + 23, 25, ring);
        expected.fill(x, 4, x + 1, 24, ring).fill(x + 23, 4, x + 24, 24, ring);
    };
    button(6, 'f');
    button(29, 'f');
    button(57, 'w'); // the focus, past the separator's gap of 6 less the shared pixel
    const sorrelin_ui::Image shown = sorrelin_ui::capture(palette->m_hWnd, client);
    sorrelin_ui::write_png(shown, "palette");
    EXPECT_TRUE(sorrelin_ui::matches(shown, expected.pix()));
    const uint32_t frame_caption = sorrelin_ui::capture(frame.m_hWnd).at(20, 8);
    const uint32_t sheet_caption = sorrelin_ui::capture(s->m_hWnd).at(20, 8);
    EXPECT_EQ(frame_caption, 0x808080u); // the classic inactive caption
    EXPECT_EQ(sheet_caption, 0x000080u); // and active one
}

TEST_F(Customize, PaletteItemsWrapToItsWidthWithSeparatorsTheDefaultGap) {
    CWnd holder;
    ASSERT_TRUE(holder.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{10, 10, 94, 90}, &frame, 1));
    YCustomToolbar palette;
    palette.SetOwner(&frame);
    const UINT ids[] = {kLine, kArc, 0, kCurve, 0, kBox, kDisc};
    ASSERT_TRUE(palette.Create(&holder, nullptr, ids, 7, AFX_IDW_CONTROLBAR_FIRST, static_cast<DWORD>(-1),
                               WS_CHILD | WS_VISIBLE | CBRS_TOP));
    holder.RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
    CRect client;
    palette.GetClientRect(&client);
    EXPECT_EQ(client.Height(), 80); // the holder's height, whatever the rows need
    EXPECT_EQ(client.Width(), 84);
    // Borders 6 left and 3 top; buttons 24 x 22 sharing one pixel; the
    // separator 6 wide; an item passing x 84 wraps 25 lower; the separator
    // at the wrap takes no room.
    const RECT expected[] = {{6, 3, 30, 25}, {29, 3, 53, 25}, {52, 3, 58, 25}, {57, 3, 81, 25},
                             {6, 28, 6, 28}, {6, 28, 30, 50}, {29, 28, 53, 50}};
    for (int i = 0; i < 7; ++i) {
        CRect r(0, 0, 0, 0);
        palette.GetItemRect(i, &r);
        EXPECT_EQ(r, CRect(expected[i])) << "item " << i;
    }
    EXPECT_EQ(palette.HitTest(CPoint(7, 4)), 0);
    EXPECT_EQ(palette.HitTest(CPoint(54, 10)), -1); // the separator
    EXPECT_EQ(palette.HitTest(CPoint(40, 40)), 6);
    EXPECT_EQ(palette.HitTest(CPoint(70, 40)), -1);
    // No double clicks: two presses.
    pump();
    clear_log();
    double_click(palette.m_hWnd, 70, 60);
    pump();
    const auto got = messages_of(palette.m_hWnd);
    EXPECT_EQ(std::count(got.begin(), got.end(), WM_LBUTTONDOWN), 2);
    EXPECT_EQ(std::count(got.begin(), got.end(), WM_LBUTTONDBLCLK), 0);
}

TEST_F(Customize, SwitchingCategoriesShowsOnlyTheSelectedPaletteBuiltOnce) {
    ASSERT_TRUE(frame.DisplayCustomizeDialog());
    pump();
    YCustomizeDlg* s = sheet();
    ASSERT_NE(s, nullptr);
    CListBox& list = s->m_pageButtons.m_listCategories;
    YCustomToolbar* lines = category(s, 0)->pPalette;
    const auto select = [&](int i) {
        list.SetCurSel(i);
        s->m_pageButtons.SendMessage(WM_COMMAND, MAKEWPARAM(1006, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list.m_hWnd));
        pump();
    };
    select(1);
    YCustomToolbar* shapes = category(s, 1)->pPalette;
    ASSERT_NE(shapes, nullptr);
    EXPECT_EQ(Toolbars::ids(*shapes), (std::vector<UINT>{kBox, kDisc, kLine}));
    EXPECT_TRUE(shapes->IsWindowVisible());
    EXPECT_FALSE(lines->IsWindowVisible());
    sorrelin_ui::write_png(sorrelin_ui::capture(s->m_hWnd), "shapes");
    select(0);
    EXPECT_EQ(category(s, 0)->pPalette, lines);
    EXPECT_EQ(category(s, 1)->pPalette, shapes);
    EXPECT_TRUE(lines->IsWindowVisible());
    EXPECT_FALSE(shapes->IsWindowVisible());
}

TEST_F(Customize, DescriptionFollowsTheMouseAndClearsWhenThePageIsLeft) {
    TestPage page(module, frame.m_hWnd);
    YCustomizeDlg* s = open(0, &page);
    ASSERT_NE(s, nullptr);
    YCustomToolbar* palette = category(s, 0)->pPalette;
    ASSERT_NE(palette, nullptr);
    CRect r;
    palette->GetItemRect(0, &r);
    move(palette->m_hWnd, r.left + 4, r.top + 4);
    pump();
    EXPECT_EQ(description(s), "Draws a line"); // the prompt, not the tip
    palette->GetItemRect(1, &r);
    move(palette->m_hWnd, r.left + 4, r.top + 4);
    pump();
    EXPECT_EQ(description(s), ""); // 102 has no string in its module: the framework's, empty
    palette->GetItemRect(0, &r);
    move(palette->m_hWnd, r.left + 4, r.top + 4);
    pump();
    ASSERT_EQ(description(s), "Draws a line");
    show_page(s, 1);
    pump();
    show_page(s, 0);
    pump();
    EXPECT_EQ(description(s), "");
    // A text given with the message is shown as it stands.
    s->m_pageButtons.SendMessage(WM_SETMESSAGESTRING, kBox, reinterpret_cast<LPARAM>("given"));
    EXPECT_EQ(description(s), "given");
    s->m_pageButtons.SendMessage(WM_SETMESSAGESTRING, kBox, 0);
    EXPECT_EQ(description(s), "Draws a box");
}

TEST_F(Customize, HidingThePaletteWithTheFocusClearsFocusAndDescription) {
    ASSERT_TRUE(frame.DisplayCustomizeDialog());
    pump();
    YCustomizeDlg* s = sheet();
    YCustomToolbar* palette = category(s, 0)->pPalette;
    CRect r;
    palette->GetItemRect(3, &r);
    press(palette->m_hWnd, r.left + 4, r.top + 4);
    release(palette->m_hWnd, r.left + 4, r.top + 4);
    pump();
    ASSERT_EQ(YToolBar::m_pBar, palette);
    EXPECT_EQ(YToolBar::m_nIndex, 3);
    s->m_pageButtons.SendMessage(WM_SETMESSAGESTRING, kLine, 0);
    ASSERT_EQ(description(s), "Draws a line");
    s->m_pageButtons.m_listCategories.SetCurSel(1);
    s->m_pageButtons.SendMessage(WM_COMMAND, MAKEWPARAM(1006, LBN_SELCHANGE), 0);
    pump();
    EXPECT_EQ(YToolBar::m_pBar, nullptr);
    EXPECT_EQ(description(s), "");
}

// Close, Escape (Cancel) and the caption's close: the frame hears that
// customising is done, the sheet is gone, the frame usable again.
TEST_F(Customize, EveryWayOfClosingEndsCustomiseMode) {
    const std::vector<std::pair<const char*, std::function<void(YCustomizeDlg*)>>> ways = {
        {"close button",
         [this](YCustomizeDlg* s) {
             CRect b;
             ::GetWindowRect(::GetDlgItem(s->m_hWnd, IDOK), &b);
             s->ScreenToClient(&b);
             click(s->m_hWnd, b.left + 5, b.top + 5);
         }},
        {"escape",
         [this](YCustomizeDlg* s) {
             ::SetFocus(s->m_pageButtons.m_listCategories.m_hWnd);
             key(VK_ESCAPE);
         }},
        {"WM_CLOSE", [](YCustomizeDlg* s) { s->PostMessage(WM_CLOSE); }},
    };
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        frame.heard.clear();
        trail.clear();
        TestPage page(module, frame.m_hWnd);
        YCustomizeDlg* s = open(0, &page);
        ASSERT_NE(s, nullptr);
        ::SetActiveWindow(s->m_hWnd);
        pump();
        const HWND h = s->m_hWnd;
        close(s);
        pump_app();
        EXPECT_FALSE(::IsWindow(h));
        EXPECT_EQ(frame.heard, std::vector<std::string>{"done"});
        EXPECT_FALSE(frame.m_bCustomizing);
        EXPECT_EQ(frame.m_hWndCustomizePage, nullptr);
        EXPECT_TRUE(frame.IsWindowEnabled());
        // Only the close button applies, and only to pages that were made.
        EXPECT_EQ(trail, std::vector<std::string>{});
    }
}

TEST_F(Customize, CloseAppliesEveryPageThatWasMade) {
    TestPage page(module, frame.m_hWnd);
    YCustomizeDlg* s = open(0, &page);
    ASSERT_NE(s, nullptr);
    show_page(s, 1);
    show_page(s, 0);
    pump();
    trail.clear();
    s->SendMessage(WM_COMMAND, IDOK);
    pump();
    EXPECT_EQ(trail, std::vector<std::string>{"ok"});
    EXPECT_EQ(frame.heard, std::vector<std::string>{"done"});
    // The help button does nothing.
    YCustomizeDlg* again = open(0, nullptr);
    ASSERT_NE(again, nullptr);
    again->SendMessage(WM_COMMAND, 0xE145);
    pump();
    EXPECT_TRUE(::IsWindow(again->m_hWnd));
    again->SendMessage(WM_CLOSE);
}

TEST_F(Customize, LeavingTheButtonsPageEndsCustomiseModeAndReturningStartsIt) {
    TestPage page(module, frame.m_hWnd);
    YCustomizeDlg* s = open(0, &page);
    ASSERT_NE(s, nullptr);
    YCustomToolbar* palette = category(s, 0)->pPalette;
    CRect r;
    palette->GetItemRect(0, &r);
    press(palette->m_hWnd, r.left + 4, r.top + 4);
    release(palette->m_hWnd, r.left + 4, r.top + 4);
    pump();
    ASSERT_EQ(YToolBar::m_pBar, palette);
    show_page(s, 1);
    pump();
    EXPECT_EQ(s->GetActiveIndex(), 1);
    EXPECT_FALSE(frame.m_bCustomizing);
    EXPECT_FALSE(s->m_bStayActive);
    EXPECT_EQ(YToolBar::m_pBar, nullptr);
    EXPECT_FALSE(frame.IsWindowEnabled()); // the page's own doing
    EXPECT_TRUE(s->IsWindowEnabled());
    sorrelin_ui::write_png(sorrelin_ui::capture(s->m_hWnd), "keys");
    // The page's changes reach the frame, enabled first, and its answers
    // come back.
    frame.answer = 77;
    EXPECT_EQ(page.GetParent()->SendMessage(WM_MENUCHANGED, 3, 4), 77);
    frame.answer = 78;
    EXPECT_EQ(page.GetParent()->SendMessage(WM_ACCELERATORSCHANGED, 5, 6), 78);
    EXPECT_EQ(frame.heard, (std::vector<std::string>{"menu 3 4 enabled", "keys 5 6 enabled"}));
    show_page(s, 0);
    pump();
    EXPECT_TRUE(frame.m_bCustomizing);
    EXPECT_TRUE(s->m_bStayActive);
    s->SendMessage(WM_CLOSE);
    pump();
    EXPECT_TRUE(frame.IsWindowEnabled());
}

TEST_F(Customize, RemembersThePageItClosedOnForTheNextSheetThatHasIt) {
    {
        TestPage page(module, frame.m_hWnd);
        YCustomizeDlg* s = open(0, &page);
        ASSERT_NE(s, nullptr);
        show_page(s, 1);
        s->SendMessage(WM_CLOSE);
        pump();
        EXPECT_EQ(YCustomizeDlg::GetRememberedPage(), 1);
    }
    {
        // Started on the remembered page and closed there: the buttons page
        // never existed, yet the frame is enabled again.
        TestPage page(module, frame.m_hWnd);
        YCustomizeDlg* s = open(-1, &page);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetActiveIndex(), 1);
        EXPECT_EQ(s->m_pageButtons.m_hWnd, nullptr);
        EXPECT_FALSE(frame.m_bCustomizing);
        EXPECT_FALSE(frame.IsWindowEnabled());
        s->SendMessage(WM_CLOSE);
        pump();
        EXPECT_TRUE(frame.IsWindowEnabled());
        EXPECT_EQ(YCustomizeDlg::GetRememberedPage(), 1);
    }
    // The frame's sheet has one page: it starts on it.
    ASSERT_TRUE(frame.DisplayCustomizeDialog());
    pump();
    YCustomizeDlg* s = sheet();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetActiveIndex(), 0);
    EXPECT_TRUE(frame.m_bCustomizing);
    s->SendMessage(WM_CLOSE);
    pump();
    EXPECT_EQ(YCustomizeDlg::GetRememberedPage(), 0);
}

TEST_F(Customize, DeactivatingTheApplicationDeactivatesFloatingToolbars) {
    frame.EnableDocking(CBRS_ALIGN_ANY);
    YToolBar bar;
    const UINT ids_[] = {kLine, kArc};
    ASSERT_TRUE(bar.Create(&frame, "A", ids_, 2, -1, CBRS_ALIGN_ANY, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    frame.FloatControlBar(&bar, CPoint(500, 500));
    pump();
    auto* mini = dynamic_cast<YMiniDockFrameWnd*>(bar.GetParentFrame());
    ASSERT_NE(mini, nullptr);
    ASSERT_TRUE(frame.DisplayCustomizeDialog());
    pump();
    YCustomizeDlg* s = sheet();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(mini->m_bStayActive);
    ::SetActiveWindow(s->m_hWnd);
    pump();
    clear_log();
    deactivate_app();
    pump();
    EXPECT_FALSE(s->m_bStayActive);
    EXPECT_FALSE(mini->m_bStayActive);
    std::vector<WPARAM> status;
    for (const auto& d : log())
        if (d.window == mini->m_hWnd && d.message == WM_FLOATSTATUS) status.push_back(d.wParam);
    EXPECT_EQ(status, std::vector<WPARAM>{FS_DEACTIVATE});
    bool caption_told = false;
    for (const auto& d : log())
        if (d.window == s->m_hWnd && d.message == WM_NCACTIVATE && d.wParam == FALSE) caption_told = true;
    EXPECT_TRUE(caption_told);
    // Back: the buttons page is active, so the floating toolbars are too.
    clear_log();
    s->SendMessage(WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_TRUE(s->m_bStayActive);
    EXPECT_TRUE(mini->m_bStayActive);
    s->SendMessage(WM_CLOSE);
    pump();
    EXPECT_FALSE(frame.m_bCustomizing);
}

// Templates of a translation without one of the controls, or damaged: no
// sheet, nothing left, the frame not customising.
TEST_F(Customize, ADamagedButtonsPageTemplateFailsTheSheet) {
    const int windows = SorrelinWindowCount();
    // Template 90: 136's controls, its item count raised past its end.
    std::ifstream in(dir / "m.vlt", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto u32 = [&](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    bool patched = false;
    for (uint32_t i = 0; i < u32(8); ++i) {
        const size_t entry = 12 + 16 * static_cast<size_t>(i);
        if (u32(entry) == 5 && u32(entry + 4) == 90) {
            const uint16_t items = 200;
            std::memcpy(bytes.data() + u32(entry + 8) + 8, &items, 2);
            patched = true;
        }
    }
    ASSERT_TRUE(patched);
    std::ofstream(dir / "damaged.vlt", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    HMODULE damaged = LoadLibraryExA((dir / "damaged.vlt").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(damaged, nullptr);
    const int without[] = {66, 78, 79, 80, 90}; // 1006, 1018, 1019, 1020 missing; damaged
    for (int variant = 0; variant < 5; ++variant) {
        SCOPED_TRACE(variant);
        auto* s = new YCustomizeDlg(&frame, 0);
        s->m_pageButtons.m_psp.hInstance = variant < 4 ? module : damaged;
        s->m_pageButtons.m_psp.pszTemplate = MAKEINTRESOURCEA(without[variant]);
        EXPECT_FALSE(s->Create(&frame, kSheetStyle, WS_EX_DLGMODALFRAME));
        delete s;
        pump();
        EXPECT_EQ(SorrelinWindowCount(), windows);
        EXPECT_FALSE(frame.m_bCustomizing);
        EXPECT_EQ(frame.m_hWndCustomizePage, nullptr);
        EXPECT_TRUE(frame.IsWindowEnabled());
    }
    FreeLibrary(damaged);
}

TEST_F(Customize, APaletteThatCannotBeMadeLeavesItsCategoryEmpty) {
    YCustomToolbar::m_nFailCreate = 1;
    ASSERT_TRUE(frame.DisplayCustomizeDialog());
    pump();
    YCustomToolbar::m_nFailCreate = 0;
    YCustomizeDlg* s = sheet();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(category(s, 0)->pPalette, nullptr);
    s->m_pageButtons.m_listCategories.SetCurSel(1);
    s->m_pageButtons.SendMessage(WM_COMMAND, MAKEWPARAM(1006, LBN_SELCHANGE), 0);
    pump();
    ASSERT_NE(category(s, 1)->pPalette, nullptr);
    EXPECT_TRUE(category(s, 1)->pPalette->IsWindowVisible());
    s->SendMessage(WM_CLOSE);
    pump();
}

TEST_F(Customize, WindowsDestroyedAtAwkwardMomentsTouchNothingDead) {
    {
        // The sheet destroyed by a page being shown, and by a page's OK.
        TestPage page(module, frame.m_hWnd);
        YCustomizeDlg* s = open(0, &page);
        ASSERT_NE(s, nullptr);
        const HWND h = s->m_hWnd;
        page.on_set = [h] { ::DestroyWindow(h); };
        show_page(s, 1);
        pump();
        EXPECT_FALSE(::IsWindow(h));
        EXPECT_TRUE(frame.IsWindowEnabled());
        EXPECT_FALSE(frame.m_bCustomizing);
    }
    {
        TestPage page(module, frame.m_hWnd);
        YCustomizeDlg* s = open(1, &page);
        ASSERT_NE(s, nullptr);
        const HWND h = s->m_hWnd;
        page.on_ok = [h] { ::DestroyWindow(h); };
        ::SendMessageA(h, WM_COMMAND, IDOK, 0);
        pump();
        EXPECT_FALSE(::IsWindow(h));
        EXPECT_TRUE(frame.IsWindowEnabled());
    }
    // The frame destroyed under an open sheet.
    ASSERT_TRUE(frame.DisplayCustomizeDialog());
    pump();
    const HWND h = sheet()->m_hWnd;
    frame.DestroyWindow();
    pump();
    EXPECT_FALSE(::IsWindow(h));
    EXPECT_EQ(YToolBar::m_pBar, nullptr);
}

// A frame with one toolbar ("bar": box, disc) docked along its top, and
// drags scripted from a button to a drop place.
struct Drops : Customize {
    std::unique_ptr<YToolBar> owned_bar = std::make_unique<YToolBar>();
    YToolBar& bar = *owned_bar;

    void SetUp() override {
        Customize::SetUp();
        frame.EnableDocking(CBRS_ALIGN_ANY);
        const UINT ids[] = {kBox, kDisc};
        ASSERT_TRUE(bar.Create(&frame, "bar", ids, 2, -1, CBRS_ALIGN_ANY, WS_CHILD | WS_VISIBLE | CBRS_TOP));
        frame.DockControlBar(&bar);
        frame.RecalcLayout();
        pump();
    }
    void TearDown() override {
        YToolBar::ClearActiveFocus(nullptr);
        owned_bar.reset();
        Customize::TearDown();
    }
    // Item index (in) of from (in) on the screen.
    static CRect item(CToolBar& from, int index) {
        CRect r(0, 0, 0, 0);
        from.GetItemRect(index, &r);
        from.ClientToScreen(&r);
        return r;
    }
    // Button index (in) of from (in) pressed and dragged, no key held, so
    // that its rectangle's top-left lands on drop (in, screen).
    void drag(CToolBar& from, int index, CPoint drop) {
        const CRect r = item(from, index);
        const CPoint start = r.CenterPoint(), to = start + (drop - r.TopLeft());
        CPoint at = start;
        from.ScreenToClient(&at);
        press(from.m_hWnd, at.x, at.y);
        move(nullptr, (start.x + to.x) / 2, (start.y + to.y) / 2);
        move(nullptr, to.x, to.y);
        release(nullptr, to.x, to.y);
        pump();
    }
    // The names of the frame's toolbars, in its list's order.
    std::vector<std::string> toolbar_names() const {
        std::vector<std::string> out;
        for (INT_PTR i = 0; i < frame.m_listControlBars.GetSize(); ++i) {
            auto* b = static_cast<CControlBar*>(frame.m_listControlBars[i]);
            if (b->IsKindOf(RUNTIME_CLASS(YToolBar))) out.push_back(text_of(b->m_hWnd));
        }
        return out;
    }
    // A point of the frame's client area off the sheet and every toolbar
    // (scripted input to no window at all is lost).
    CPoint empty_space() const {
        CRect r;
        frame.GetClientRect(&r);
        frame.ClientToScreen(&r);
        return CPoint(r.left + 20, r.bottom - 60);
    }
};

TEST_F(Drops, APaletteButtonCopiesOntoAToolbarOrANewOneButNotOntoTheSheet) {
    ASSERT_TRUE(frame.DisplayCustomizeDialog());
    pump();
    YCustomizeDlg* s = sheet();
    ASSERT_NE(s, nullptr);
    YCustomToolbar* palette = category(s, 0)->pPalette;
    ASSERT_NE(palette, nullptr);
    const std::vector<UINT> palette_ids{kLine, kArc, 0, kCurve};
    const std::vector<int> palette_slots = Toolbars::slots(*palette);
    // Onto the toolbar's last button: the command joins it after that
    // button, with its image, and takes the focus.
    drag(*palette, 3, item(bar, 1).TopLeft() + CSize(4, 0));
    EXPECT_EQ(Toolbars::ids(bar), (std::vector<UINT>{kBox, kDisc, kCurve}));
    EXPECT_EQ(Toolbars::slots(bar), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(YToolBar::m_pBar, &bar);
    EXPECT_EQ(YToolBar::m_nIndex, 2);
    EXPECT_EQ(Toolbars::ids(*palette), palette_ids);
    EXPECT_EQ(Toolbars::slots(*palette), palette_slots);
    // Onto the sheet: nothing, even where a toolbar lies under it.
    CRect w;
    s->GetWindowRect(&w);
    const CRect on_bar = item(bar, 0);
    ::SetWindowPos(s->m_hWnd, nullptr, on_bar.left - 20, on_bar.top - 60, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pump();
    CRect client;
    s->GetClientRect(&client);
    s->ClientToScreen(&client);
    ASSERT_TRUE(client.PtInRect(on_bar.TopLeft()));
    drag(*palette, 0, on_bar.TopLeft());
    drag(*palette, 1, client.CenterPoint());
    EXPECT_EQ(Toolbars::ids(bar), (std::vector<UINT>{kBox, kDisc, kCurve}));
    EXPECT_EQ(toolbar_names(), std::vector<std::string>{"bar"});
    ::SetWindowPos(s->m_hWnd, nullptr, w.left, w.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pump();
    // Onto empty space: a new floating toolbar of the command, named after
    // the one toolbar that is no default.
    drag(*palette, 0, empty_space());
    ASSERT_EQ(toolbar_names(), (std::vector<std::string>{"bar", "Toolbar2"}));
    auto* made = static_cast<YToolBar*>(frame.m_listControlBars[frame.m_listControlBars.GetSize() - 1]);
    EXPECT_EQ(Toolbars::ids(*made), std::vector<UINT>{kLine});
    EXPECT_EQ(Toolbars::slots(*made).size(), 1u);
    EXPECT_TRUE(made->IsFloating());
    EXPECT_EQ(YToolBar::m_pBar, made);
    EXPECT_EQ(Toolbars::ids(*palette), palette_ids);
    EXPECT_EQ(Toolbars::slots(*palette), palette_slots);
    EXPECT_EQ(Toolbars::ids(bar), (std::vector<UINT>{kBox, kDisc, kCurve}));
    s->SendMessage(WM_CLOSE);
    pump();
}

// Customise mode lets the toolbars' own buttons be dragged with no key
// held; leaving the buttons page takes that away again.
TEST_F(Drops, ToolbarButtonsMoveWithoutAltOnlyWhileTheButtonsPageIsActive) {
    TestPage page(module, frame.m_hWnd);
    YCustomizeDlg* s = open(0, &page);
    ASSERT_NE(s, nullptr);
    // The box dropped past the disc: moved there.
    drag(bar, 0, item(bar, 1).TopLeft() + CSize(8, 0));
    EXPECT_EQ(Toolbars::ids(bar), (std::vector<UINT>{kDisc, kBox}));
    EXPECT_EQ(Toolbars::slots(bar), (std::vector<int>{1, 0}));
    show_page(s, 1);
    pump();
    ASSERT_FALSE(frame.m_bCustomizing);
    ::EnableWindow(frame.m_hWnd, TRUE); // the test page disabled it: the press must arrive
    drag(bar, 0, item(bar, 1).TopLeft() + CSize(8, 0));
    EXPECT_EQ(Toolbars::ids(bar), (std::vector<UINT>{kDisc, kBox}));
    show_page(s, 0);
    pump();
    drag(bar, 0, item(bar, 1).TopLeft() + CSize(8, 0));
    EXPECT_EQ(Toolbars::ids(bar), (std::vector<UINT>{kBox, kDisc}));
    s->SendMessage(WM_CLOSE);
    pump();
}

// Each opening copies a palette button onto the toolbar and drags it off
// again (deleted), and drops one back onto the sheet.
TEST_F(Drops, AHundredOpeningsWithDragsLeaveNoWindowOrObject) {
    const int windows = SorrelinWindowCount();
    int objects = -1, cursors = -1;
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(frame.DisplayCustomizeDialog());
        pump();
        YCustomizeDlg* s = sheet();
        ASSERT_NE(s, nullptr);
        s->m_pageButtons.m_listCategories.SetCurSel(1);
        s->m_pageButtons.SendMessage(WM_COMMAND, MAKEWPARAM(1006, LBN_SELCHANGE), 0);
        pump();
        YCustomToolbar* palette = category(s, 1)->pPalette;
        ASSERT_NE(palette, nullptr);
        drag(*palette, 0, item(*palette, 0).TopLeft());
        drag(*palette, 1, item(bar, 1).TopLeft() + CSize(4, 0));
        ASSERT_EQ(Toolbars::ids(bar), (std::vector<UINT>{kBox, kDisc, kDisc}));
        drag(bar, 2, empty_space());
        ASSERT_EQ(Toolbars::ids(bar), (std::vector<UINT>{kBox, kDisc}));
        s->SendMessage(WM_CLOSE);
        pump();
        ASSERT_EQ(SorrelinWindowCount(), windows);
        // From the second opening on: the first may fill caches.
        if (i == 0) {
            objects = SorrelinGdiObjectCount(0);
            cursors = SorrelinCursorCount();
        }
        ASSERT_EQ(SorrelinGdiObjectCount(0), objects) << i;
        ASSERT_EQ(SorrelinCursorCount(), cursors) << i;
    }
    EXPECT_TRUE(frame.IsWindowEnabled());
}

// The toolbar manager's Customize asks the frame through its message: the
// sheet then starts on its first page, whatever page the last one closed
// on, while asking the frame directly keeps the remembered page.
TEST_F(Customize, OpenedThroughItsMessageTheSheetStartsOnItsFirstPage) {
    const auto close_on_second_page = [&] {
        TestPage page(module, frame.m_hWnd);
        YCustomizeDlg* s = open(0, &page);
        ASSERT_NE(s, nullptr);
        show_page(s, 1);
        s->SendMessage(WM_CLOSE);
        pump();
        ASSERT_EQ(YCustomizeDlg::GetRememberedPage(), 1);
    };
    ASSERT_NO_FATAL_FAILURE(close_on_second_page());
    ASSERT_TRUE(frame.DisplayCustomizeDialog());
    pump();
    EXPECT_EQ(YCustomizeDlg::GetRememberedPage(), 1);
    sheet()->SendMessage(WM_CLOSE);
    pump();
    ASSERT_NO_FATAL_FAILURE(close_on_second_page());
    EXPECT_TRUE(frame.SendMessage(WM_DISPLAYTOOLBARCUSTOMIZE));
    pump();
    YCustomizeDlg* s = sheet();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetActiveIndex(), 0);
    EXPECT_TRUE(frame.m_bCustomizing);
    EXPECT_EQ(YCustomizeDlg::GetRememberedPage(), 0);
    s->SendMessage(WM_CLOSE);
    pump();
}

// The keyboard page as the sheet's second page: shown, it disables the
// frame; the sheet's Close hands the keys' table to the frame, which uses
// it at once, and enables it again.
TEST_F(Customize, TheKeyboardPagesKeysReachTheFrameOnClose) {
    Frame keyed;
    CStringArray names;
    for (const char* n : {"Line", "Arc", "", "Curve"})
        names.Add(n);
    const UINT lines[] = {kLine, kArc, 0, kCurve};
    keyed.AddCategory("Lines", 201, 202, 203, 204, lines, 4, module, &names);
    ASSERT_TRUE(keyed.Create(nullptr, "keyed", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, RECT{60, 60, 560, 400}));
    SetActiveWindow(keyed.m_hWnd);
    auto* s = new YCustomizeDlg(&keyed, 0);
    const ACCEL ctrlL{FVIRTKEY | FCONTROL, 'L', static_cast<WORD>(kLine)};
    ASSERT_EQ(s->m_accelerators.Add(&ctrlL), 1);
    auto* keys = static_cast<CKeyboardPage*>(RUNTIME_CLASS(CKeyboardPage)->CreateObject());
    keys->m_pCategories = &keyed.m_categories;
    keys->m_pAccelerators = &s->m_accelerators;
    s->AddPage(keys);
    ASSERT_TRUE(s->Create(&keyed, kSheetStyle, WS_EX_DLGMODALFRAME));
    pump();
    show_page(s, 1);
    pump();
    ASSERT_NE(keys->m_hWnd, nullptr);
    EXPECT_FALSE(keyed.IsWindowEnabled());
    EXPECT_EQ(keys->m_wndCommands.GetCount(), 3);
    s->SendMessage(WM_COMMAND, IDOK);
    pump();
    EXPECT_TRUE(keyed.IsWindowEnabled());
    ASSERT_NE(keyed.m_hAccelTable, nullptr);
    ACCEL got{};
    ASSERT_EQ(CopyAcceleratorTableA(keyed.m_hAccelTable, &got, 1), 1);
    EXPECT_EQ(got.key, 'L');
    EXPECT_EQ(got.cmd, kLine);
    SetActiveWindow(keyed.m_hWnd);
    chord({VK_CONTROL}, 'L');
    pump_app();
    EXPECT_EQ(keyed.commands.size(), 1u);
    if (!keyed.commands.empty()) {
        EXPECT_EQ(keyed.commands[0].substr(0, 3), "101");
    }
    delete keys;
    keyed.DestroyWindow();
}

} // namespace
