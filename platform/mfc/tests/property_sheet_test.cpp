// Property sheets of the framework by scripted input: three template pages
// in a modal and a modeless sheet, the pages' notifications in order, a
// page that keeps its place, the buttons' results, a sheet destroyed by a
// page, and the sheet's picture.
#include "sorrelin/mfc.h"
#include "sorrelin/pix_canvas.h"
#include "sorrelin/ui_testing.h"
#include "sorrelin/win32/files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

using sorrelin_ui::Canvas;
using sorrelin_ui::UiTest;

namespace {

std::vector<std::string> trail;

HMODULE compile(const std::string& script) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string dir = std::string(MFC_SCRATCH) + "/" + info->test_suite_name() + "." + info->name();
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/pages.rc") << script;
    if (std::system((std::string(MFC_RESCOMP) + " " + dir + "/pages.rc " + dir + "/pages.vlt").c_str()) != 0)
        return nullptr;
    return LoadLibraryExA((dir + "/pages.vlt").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

// Pages 60 by 30 units of the 8-point face (6 by 13 pixels a base unit):
// 90 by 48 pixels, each with an edit control.
const char* const kPages =
    "DIALOG 41 0 0 60 30 STYLE WS_POPUP | WS_CAPTION\nCAPTION \"One\"\nFONT 8 \"MS Sans Serif\"\n"
    "{ CONTROL 10 \"edit\" WS_VISIBLE | WS_TABSTOP 4 4 40 12 \"\" }\n"
    "DIALOG 42 0 0 60 30 STYLE WS_CHILD\nCAPTION \"Two\"\nFONT 8 \"MS Sans Serif\"\n"
    "{ CONTROL 10 \"edit\" WS_VISIBLE | WS_TABSTOP 4 4 40 12 \"\" }\n"
    "DIALOG 43 0 0 50 20 STYLE WS_CHILD\nCAPTION \"Three\"\nFONT 8 \"MS Sans Serif\"\n"
    "{ CONTROL 10 \"edit\" WS_VISIBLE | WS_TABSTOP 4 4 40 12 \"\" }\n";

class Page : public CPropertyPage {
  public:
    Page(UINT id, std::string n) : CPropertyPage(id), name(std::move(n)) {}
    std::string name;
    bool keep = false, refuse = false;
    CWnd* destroy_on_apply = nullptr;
    BOOL OnInitDialog() override {
        trail.push_back("init " + name);
        return CPropertyPage::OnInitDialog();
    }
    BOOL OnSetActive() override {
        trail.push_back("set " + name);
        return CPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override {
        trail.push_back("kill " + name);
        return !keep;
    }
    BOOL OnApply() override {
        trail.push_back("apply " + name);
        if (destroy_on_apply) destroy_on_apply->DestroyWindow();
        return !refuse;
    }
    void OnReset() override { trail.push_back("reset " + name); }
};

struct Sheets : UiTest {
    HMODULE res = nullptr;
    HINSTANCE previous = nullptr;
    // Pages take their templates' module when made: after SetUp's.
    std::unique_ptr<Page> pages[3];
    Page *one = nullptr, *two = nullptr, *three = nullptr;
    CWnd owner;
    void SetUp() override {
        UiTest::SetUp();
        trail.clear();
        res = compile(kPages);
        ASSERT_NE(res, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(res);
        pages[0] = std::make_unique<Page>(41, "1");
        pages[1] = std::make_unique<Page>(42, "2");
        pages[2] = std::make_unique<Page>(43, "3");
        one = pages[0].get();
        two = pages[1].get();
        three = pages[2].get();
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
        owner.SetFocus();
    }
    void TearDown() override {
        if (owner.m_hWnd) owner.DestroyWindow();
        AfxSetResourceHandle(previous);
        UiTest::TearDown();
        FreeLibrary(res);
    }
    void fill(CPropertySheet& s) {
        s.AddPage(one);
        s.AddPage(two);
        s.AddPage(three);
    }
    // A click on tab index (in) of sheet (in).
    void click_tab(CPropertySheet& s, int index) {
        RECT r{};
        CWnd* tab = s.GetTabControl();
        ASSERT_TRUE(tab);
        ASSERT_TRUE(tab->SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)));
        click(tab->m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // Runs what is due through the framework's pump, so that the sheet's
    // PreTranslateMessage sees the keys.
    void run() {
        then([] { PostQuitMessage(0); });
        AfxGetThread()->Run();
    }
    void ctrl_tab(bool shift = false) {
        key_down(VK_CONTROL);
        if (shift) key_down(VK_SHIFT);
        key(VK_TAB);
        if (shift) key_up(VK_SHIFT);
        key_up(VK_CONTROL);
    }
    void press_button(CPropertySheet& s, int id) {
        CWnd* b = s.GetDlgItem(id);
        ASSERT_TRUE(b);
        click(b->m_hWnd, 5, 5);
    }
};

TEST_F(Sheets, AModalSheetTellsItsPagesInOrderAndEndsWithItsButton) {
    CPropertySheet sheet("Options", &owner);
    fill(sheet);
    then([&] {
        EXPECT_FALSE(owner.IsWindowEnabled());
        EXPECT_EQ(sheet.GetActivePage(), one);
        click_tab(sheet, 1);
        ctrl_tab();
        ctrl_tab(true);
        then([&] {
            EXPECT_EQ(sheet.GetActiveIndex(), 1);
            two->SetModified();
            EXPECT_TRUE(sheet.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled());
            press_button(sheet, ID_APPLY_NOW);
            then([&] {
                EXPECT_FALSE(sheet.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled());
                trail.push_back("--");
            });
            key(VK_RETURN);
        });
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    pump(); // the key's release
    const std::vector<std::string> expected{"init 1", "set 1",            // first page
                                            "kill 1", "init 2", "set 2",  // tab click
                                            "kill 2", "init 3", "set 3",  // Ctrl+Tab
                                            "kill 3", "set 2",            // Ctrl+Shift+Tab
                                            "kill 2", "apply 1", "apply 2", "apply 3", "--", // Apply
                                            "kill 2", "apply 1", "apply 2", "apply 3"};      // Enter: OK
    EXPECT_EQ(trail, expected);
    EXPECT_EQ(sheet.m_hWnd, nullptr);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(GetActiveWindow(), owner.m_hWnd);

    // Cancel (by Escape) resets the pages made; the sheet starts where asked.
    trail.clear();
    CPropertySheet again("Options", &owner, 2);
    fill(again);
    key(VK_ESCAPE);
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    pump();
    EXPECT_EQ(trail, (std::vector<std::string>{"init 3", "set 3", "reset 3"}));
}

TEST_F(Sheets, APageThatRefusesToLeaveKeepsItsPlace) {
    CPropertySheet sheet("Options", &owner);
    fill(sheet);
    ASSERT_TRUE(sheet.Create());
    one->keep = true;
    click_tab(sheet, 2);
    pump();
    EXPECT_EQ(sheet.GetActivePage(), one);
    EXPECT_EQ(sheet.GetTabControl()->SendMessage(TCM_GETCURSEL), 0);
    EXPECT_EQ(three->m_hWnd, nullptr); // never made
    EXPECT_FALSE(sheet.SetActivePage(1));
    one->keep = false;
    EXPECT_TRUE(sheet.SetActivePage(three));
    EXPECT_EQ(sheet.GetTabControl()->SendMessage(TCM_GETCURSEL), 2);
    // A page that refuses to apply is shown and the sheet stays.
    two->refuse = true;
    EXPECT_TRUE(sheet.SetActivePage(1));
    EXPECT_TRUE(sheet.SetActivePage(2));
    trail.clear();
    press_button(sheet, IDOK);
    pump();
    EXPECT_EQ(trail, (std::vector<std::string>{"kill 3", "apply 1", "apply 2"}));
    EXPECT_EQ(sheet.GetActivePage(), three);
    EXPECT_TRUE(IsWindowVisible(sheet.m_hWnd));
    // Then OK: the modeless sheet stays shown without a page; its owner
    // destroys it.
    two->refuse = false;
    press_button(sheet, IDOK);
    pump();
    EXPECT_EQ(sheet.GetActivePage(), nullptr);
    EXPECT_TRUE(IsWindow(sheet.m_hWnd));
    sheet.DestroyWindow();
    EXPECT_EQ(one->m_hWnd, nullptr);
    EXPECT_EQ(three->m_hWnd, nullptr);
}

TEST_F(Sheets, PagesShownLaterLieInTheDisplayAreaAndTabMovesThroughSheetAndPage) {
    CPropertySheet sheet("Options", &owner);
    fill(sheet);
    ASSERT_TRUE(sheet.Create());
    // Margins 7 units (10 and 11 pixels), buttons 50 by 14 (75 by 22), 6
    // apart, right-aligned: the sheet is as wide as three buttons need.
    RECT c{};
    sheet.GetClientRect(&c);
    EXPECT_EQ(c.right, 10 + 3 * 75 + 2 * 6 + 10);
    EXPECT_EQ(c.bottom, 11 + 75 + 11 + 22 + 11); // the tab row: 21 + 2 above the 48-pixel page, 4 below
    const auto where = [&](HWND w) {
        RECT r{};
        ::GetWindowRect(w, &r);
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        sheet.ScreenToClient(&a);
        sheet.ScreenToClient(&b);
        return std::vector<LONG>{a.x, a.y, b.x, b.y};
    };
    EXPECT_EQ(where(sheet.GetTabControl()->m_hWnd), (std::vector<LONG>{10, 11, 247, 86}));
    EXPECT_EQ(where(sheet.GetDlgItem(IDOK)->m_hWnd), (std::vector<LONG>{10, 97, 85, 119}));
    EXPECT_EQ(where(sheet.GetDlgItem(ID_APPLY_NOW)->m_hWnd), (std::vector<LONG>{172, 97, 247, 119}));
    EXPECT_EQ(where(one->m_hWnd), (std::vector<LONG>{14, 34, 243, 82}));
    EXPECT_TRUE(one->GetStyle() & WS_CHILD);
    EXPECT_FALSE(one->GetStyle() & WS_CAPTION);
    // A tab row moved by 30 carries the pages shown afterwards.
    sheet.GetTabControl()->SetWindowPos(nullptr, 40, 11, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(sheet.SetActivePage(1));
    EXPECT_EQ(where(two->m_hWnd), (std::vector<LONG>{44, 34, 273, 82}));
    EXPECT_FALSE(one->IsWindowVisible());

    // Tab goes from the page's edit (the page lies above the tab row) on
    // to the tab row and the buttons and back into the page; Shift+Tab
    // back.
    two->GetDlgItem(10)->SetFocus();
    const auto focus = [&](HWND w) { then([&, w] { EXPECT_EQ(CWnd::GetFocus()->m_hWnd, w); }); };
    key(VK_TAB);
    focus(sheet.GetTabControl()->m_hWnd);
    key(VK_TAB);
    focus(sheet.GetDlgItem(IDOK)->m_hWnd);
    key(VK_TAB);
    key(VK_TAB); // Apply is disabled: skipped
    focus(two->GetDlgItem(10)->m_hWnd);
    key_down(VK_SHIFT);
    key(VK_TAB);
    key_up(VK_SHIFT);
    focus(sheet.GetDlgItem(IDCANCEL)->m_hWnd);
    run();
}

TEST_F(Sheets, APageThatDestroysTheSheetEndsTheModalLoop) {
    CPropertySheet sheet("Options", &owner);
    fill(sheet);
    one->destroy_on_apply = &sheet;
    key(VK_RETURN);
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    pump();
    EXPECT_EQ(trail, (std::vector<std::string>{"init 1", "set 1", "kill 1", "apply 1"}));
    EXPECT_EQ(sheet.m_hWnd, nullptr);
    EXPECT_TRUE(owner.IsWindowEnabled());

    // A page that destroys itself: the others still apply and OK ends the
    // sheet.
    trail.clear();
    CPropertySheet other("Options", &owner);
    fill(other);
    one->destroy_on_apply = one;
    then([&] { EXPECT_TRUE(other.SetActivePage(1)); });
    key(VK_RETURN);
    EXPECT_EQ(other.DoModal(), IDOK);
    pump();
    EXPECT_EQ(trail, (std::vector<std::string>{"init 1", "set 1", "kill 1", "init 2", "set 2", "kill 2", "apply 1",
                                               "apply 2"}));
    EXPECT_EQ(one->m_hWnd, nullptr);
}

TEST_F(Sheets, ASheetThatCannotBeMadeLeavesNothing) {
    const int windows = SorrelinWindowCount(), objects = SorrelinGdiObjectCount(0);
    Page missing(99, "x");
    CPropertySheet sheet("Options", &owner);
    sheet.AddPage(one);
    sheet.AddPage(&missing);
    EXPECT_EQ(sheet.DoModal(), -1);
    CPropertySheet empty("Options", &owner);
    EXPECT_EQ(empty.DoModal(), -1);
    EXPECT_FALSE(empty.Create());
    EXPECT_EQ(SorrelinWindowCount(), windows);
    EXPECT_EQ(SorrelinGdiObjectCount(0), objects);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(trail, std::vector<std::string>{});
}

TEST_F(Sheets, TheSheetLooksAsDrawn) {
    CPropertySheet sheet("Options", &owner);
    fill(sheet);
    ASSERT_TRUE(sheet.Create());
    EXPECT_TRUE(sheet.SetActivePage(1));
    pump();
    // The tab control and the sheet round it: texts and the page's edit any
    // pixel. Tabs "One", "Two" (30 wide) and "Three" (42) from x 2, the
    // second selected: 2 larger each side and above, joined to the body.
    const RECT part{0, 0, 257, 90};
    Canvas want(257, 90, 'f');
    want.colour('f', 0xC0C0C0).colour('w', 0xFFFFFF).colour('g', 0x808080).colour('k', 0x000000);
    const int L = 10, T = 11, R = 247, B = 86, row = T + 21;
    // Body: light left and top, shadow inside the dark right and bottom.
    want.fill(L, row, R - 1, row + 1, 'w').fill(L, row, L + 1, B - 1, 'w');
    want.fill(R - 2, row + 1, R - 1, B - 1, 'g').fill(R - 1, row, R, B, 'k');
    want.fill(L + 1, B - 2, R - 1, B - 1, 'g').fill(L, B - 1, R, B, 'k');
    const auto tab = [&](int l, int t, int r, int b) {
        want.fill(l, t, r - 1, t + 1, 'w').fill(l, t, l + 1, b, 'w');
        want.fill(r - 2, t + 1, r - 1, b, 'g').fill(r - 1, t, r, b, 'k');
    };
    tab(L + 2, T + 2, L + 32, row);
    tab(L + 62, T + 2, L + 104, row);
    // The selected tab in front of its neighbours; the body's edge opens
    // under it.
    want.fill(L + 30, T, L + 64, row + 1, 'f');
    tab(L + 30, T, L + 64, row + 1);
    // Texts: one cell high, centred.
    want.fill(L + 8, T + 6, L + 26, T + 19, '?');
    want.fill(L + 38, T + 4, L + 56, T + 17, '?');
    want.fill(L + 68, T + 6, L + 98, T + 19, '?');
    want.fill(14 + 30 * 0 + 6, 34 + 6, 14 + 6 + 60, 34 + 6 + 19, '?'); // the edit at 4, 4 units
    const auto image = sorrelin_ui::capture(sheet.m_hWnd, part);
    EXPECT_TRUE(sorrelin_ui::matches(image, want.pix()));
    sorrelin_ui::write_png(sorrelin_ui::capture(sheet.m_hWnd));
    sheet.DestroyWindow();
}

} // namespace
