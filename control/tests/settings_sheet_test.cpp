// CSettingsSheet measured on its windows: the widening, the panel, the
// caption and the tree as they follow the page and the tab row, for the
// defaults and for derived classes' widths and gaps; its pictures after
// creation, a partial invalidation and being uncovered; a derived sheet
// that fills the tree and switches pages by it; failing creation; many
// sheets.
#include "control.h"
#include "sorrelin/pix_canvas.h"
#include "sorrelin/ui_testing.h"
#include "sorrelin/win32/files.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using sorrelin_ui::Canvas;

namespace {

std::vector<std::string> trail;

HMODULE compile(const std::string& script) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string dir = std::string(CONTROL_SCRATCH) + "/" + info->test_suite_name() + "." + info->name();
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/pages.rc") << script;
    if (std::system((std::string(CONTROL_RESCOMP) + " " + dir + "/pages.rc " + dir + "/pages.vlt").c_str()) != 0)
        return nullptr;
    return LoadLibraryExA((dir + "/pages.vlt").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

// Pages of 60 by 30 units (90 by 48 pixels) and one of 80 by 50.
const char* const kPages =
    "DIALOG 41 0 0 60 30 STYLE WS_CHILD\nCAPTION \"One\"\nFONT 8 \"MS Sans Serif\"\n"
    "{ CONTROL 10 \"edit\" WS_VISIBLE | WS_TABSTOP 4 4 40 12 \"\" }\n"
    "DIALOG 42 0 0 60 30 STYLE WS_CHILD\nCAPTION \"Two\"\nFONT 8 \"MS Sans Serif\"\n{ }\n"
    "DIALOG 43 0 0 60 30 STYLE WS_CHILD\nCAPTION \"Three\"\nFONT 8 \"MS Sans Serif\"\n{ }\n"
    "DIALOG 44 0 0 80 50 STYLE WS_CHILD\nCAPTION \"Big\"\nFONT 8 \"MS Sans Serif\"\n{ }\n";

class Page : public CPropertyPage {
  public:
    Page(UINT id, std::string n) : CPropertyPage(id), name(std::move(n)) {}
    std::string name;
    CWnd* destroy_on_set = nullptr;
    BOOL OnSetActive() override {
        trail.push_back("set " + name);
        if (destroy_on_set) destroy_on_set->DestroyWindow();
        return TRUE;
    }
};

// A client's sheet: the panel's width and gap and the tree's style as
// given; the tree filled with one item a page, which it shows when the
// item is selected.
class TestSheet : public CSettingsSheet {
  public:
    explicit TestSheet(int width = 200, int gap = 5, DWORD style = 0) : CSettingsSheet("Settings test") {
        m_nTreeWidth = width;
        m_nGap = gap;
        if (style) m_dwTreeStyle = style;
    }
    bool fill_tree = true, destroy_on_select = false;
    RECT panel() const { return m_rectTree; }
    HWND tree() const { return m_hWndTree; }
    DWORD tree_style() const { return m_dwTreeStyle; }
    const CString& caption() const { return m_strCaption; }
    HTREEITEM items[3] = {};

  protected:
    afx_msg int OnCreate(LPCREATESTRUCTA cs) {
        if (CSettingsSheet::OnCreate(cs) == -1) return -1;
        if (!fill_tree) return 0;
        for (int i = 0; i < GetPageCount(); ++i) {
            TV_INSERTSTRUCTA in{};
            in.hParent = TVI_ROOT;
            in.hInsertAfter = TVI_LAST;
            in.item.mask = TVIF_TEXT | TVIF_PARAM;
            in.item.pszText = const_cast<char*>(i == 0 ? "One" : i == 1 ? "Two" : "Three");
            in.item.lParam = i;
            items[i] = reinterpret_cast<HTREEITEM>(
                ::SendMessageA(m_hWndTree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)));
        }
        return 0;
    }
    afx_msg LRESULT OnSheetNotify(WPARAM wParam, LPARAM lParam) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr && hdr->hwndFrom == m_hWndTree && hdr->code == TVN_SELCHANGED) {
            const auto* n = reinterpret_cast<const NMTREEVIEWA*>(lParam);
            trail.push_back("tree " + std::to_string(n->itemNew.lParam));
            if (destroy_on_select) {
                DestroyWindow();
                return 0;
            }
            SetActivePage(static_cast<int>(n->itemNew.lParam));
            return 0;
        }
        (void)wParam;
        return Default();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestSheet, CSettingsSheet)
ON_WM_CREATE()
ON_MESSAGE(WM_NOTIFY, OnSheetNotify)
END_MESSAGE_MAP()

RECT in_client(const CWnd& sheet, HWND w) {
    RECT r{};
    ::GetWindowRect(w, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    sheet.ScreenToClient(&a);
    sheet.ScreenToClient(&b);
    return RECT{a.x, a.y, b.x, b.y};
}

std::vector<LONG> v(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

struct SettingsSheet : sorrelin_ui::UiTest {
    HMODULE res = nullptr;
    HINSTANCE previous = nullptr;
    std::unique_ptr<Page> pages[4];
    CWnd owner;
    void SetUp() override {
        UiTest::SetUp();
        InitCustomControls();
        trail.clear();
        res = compile(kPages);
        ASSERT_NE(res, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(res);
        pages[0] = std::make_unique<Page>(41, "1");
        pages[1] = std::make_unique<Page>(42, "2");
        pages[2] = std::make_unique<Page>(43, "3");
        pages[3] = std::make_unique<Page>(44, "big");
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr));
    }
    void TearDown() override {
        if (owner.m_hWnd) owner.DestroyWindow();
        AfxSetResourceHandle(previous);
        UiTest::TearDown();
        FreeLibrary(res);
    }
    void fill(CPropertySheet& s, bool big = false) {
        s.AddPage(pages[big ? 3 : 0].get());
        s.AddPage(pages[1].get());
        s.AddPage(pages[2].get());
    }
};

TEST_F(SettingsSheet, ThePanelFollowsThePageAndTheTabRow) {
    struct Case {
        int width, gap;
        bool big;
    };
    // The defaults, no width (a 12-pixel panel, pages moved by 17), a
    // wider gap with a larger page, and a negative width taken as given.
    for (const Case c : {Case{200, 5, false}, Case{0, 5, false}, Case{40, 10, true}, Case{-20, 5, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.gap));
        // The sheet as the property sheet alone makes it.
        CPropertySheet plain("Settings test", &owner);
        fill(plain, c.big);
        ASSERT_TRUE(plain.Create());
        const RECT P = in_client(plain, plain.GetActivePage()->m_hWnd);
        const RECT T = in_client(plain, plain.GetTabControl()->m_hWnd);
        const RECT ok = in_client(plain, plain.GetDlgItem(IDOK)->m_hWnd);
        RECT plain_window{};
        plain.GetWindowRect(&plain_window);
        plain.DestroyWindow();

        TestSheet sheet(c.width, c.gap);
        fill(sheet, c.big);
        ASSERT_TRUE(sheet.Create(&owner));
        const int a = c.width + 12, shift = a + c.gap;
        RECT window{};
        sheet.GetWindowRect(&window);
        EXPECT_EQ(window.right - window.left, plain_window.right - plain_window.left + shift);
        EXPECT_EQ(window.bottom - window.top, plain_window.bottom - plain_window.top);
        EXPECT_EQ(window.left, plain_window.left); // not moved
        EXPECT_EQ(v(sheet.panel()), (std::vector<LONG>{P.left - 2, T.top + 2, P.left - 2 + a, P.bottom + 3}));
        RECT moved = P;
        OffsetRect(&moved, shift, 0);
        EXPECT_EQ(v(in_client(sheet, sheet.GetActivePage()->m_hWnd)), v(moved));
        moved = T;
        OffsetRect(&moved, shift, 0);
        EXPECT_EQ(v(in_client(sheet, sheet.GetTabControl()->m_hWnd)), v(moved));
        EXPECT_EQ(v(in_client(sheet, sheet.GetDlgItem(IDOK)->m_hWnd)), v(ok)); // the buttons stay

        // The caption: one "M" (13 pixels) high above the well, in the
        // sheet's font; the tree below it, 4 pixels inside the panel.
        const int left = P.left - 2 + 4, right = P.left - 2 + a - 4, top = P.top - 2, bottom = P.bottom + 3 - 4;
        CWnd* caption = sheet.GetDlgItem(-1);
        ASSERT_TRUE(caption);
        EXPECT_EQ(v(in_client(sheet, caption->m_hWnd)),
                  (std::vector<LONG>{left + 1, top - 14, left + 1 + std::max(right - left - 1, 0), top - 1}));
        EXPECT_EQ(caption->SendMessage(WM_GETFONT), sheet.SendMessage(WM_GETFONT));
        EXPECT_EQ(caption->GetStyle() & 0xFFFF, static_cast<DWORD>(SS_LEFTNOWORDWRAP));
        CString text;
        caption->GetWindowText(text);
        EXPECT_STREQ(text, "Settings");
        EXPECT_EQ(sheet.caption(), CString("Settings"));
        ASSERT_TRUE(sheet.tree());
        EXPECT_EQ(v(in_client(sheet, sheet.tree())),
                  (std::vector<LONG>{left + 2, top + 2, std::max(right - 2, left + 2), bottom - 2}));
        EXPECT_EQ(GetDlgCtrlID(sheet.tree()), 10);
        char cls[32] = {};
        GetClassNameA(sheet.tree(), cls, sizeof cls);
        EXPECT_STREQ(cls, "SysTreeView32");
        HMODULE control_module = nullptr;
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                           reinterpret_cast<LPCSTR>(&InitCustomControls), &control_module);
        EXPECT_EQ(GetWindowLongPtrA(sheet.tree(), GWLP_HINSTANCE), reinterpret_cast<LONG_PTR>(control_module));
        EXPECT_EQ(GetWindowLongPtrA(caption->m_hWnd, GWLP_HINSTANCE), reinterpret_cast<LONG_PTR>(control_module));
        // (The tree adds its scroll bar when its rows pass its height.)
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(sheet.tree(), GWL_STYLE)) & ~WS_VSCROLL,
                  static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_TABSTOP | 7));

        // Pages shown later lie in the moved page area.
        for (int i : {1, 2}) {
            EXPECT_TRUE(sheet.SetActivePage(i));
            moved = P;
            OffsetRect(&moved, shift, 0);
            EXPECT_EQ(v(in_client(sheet, sheet.GetActivePage()->m_hWnd)), v(moved)) << i;
        }
        sheet.DestroyWindow();
    }
}

TEST_F(SettingsSheet, ADerivedStyleReachesTheTree) {
    TestSheet sheet(100, 5, WS_CHILD | WS_VISIBLE | TVS_HASLINES);
    fill(sheet);
    ASSERT_TRUE(sheet.Create(&owner));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(sheet.tree(), GWL_STYLE)) & ~WS_VSCROLL,
              static_cast<DWORD>(WS_CHILD | WS_VISIBLE | TVS_HASLINES));
    sheet.DestroyWindow();
}

// The panel of a 40-pixel tree: a raised frame round it, the caption in
// it (any pixel), the sunken well round the tree, face elsewhere; the
// tree's inside any pixel.
std::string panel_picture() {
    Canvas want(52, 72, 'f');
    want.colour('f', 0xC0C0C0).colour('w', 0xFFFFFF).colour('g', 0x808080).colour('k', 0x000000);
    want.frame(0, 0, 52, 72, 'f', 'k').frame(1, 1, 51, 71, 'w', 'g');
    want.fill(5, 5, 48, 18, '?');                            // the caption
    want.frame(4, 19, 48, 68, 'g', 'w').frame(5, 20, 47, 67, 'k', 'f'); // the well
    want.fill(6, 21, 46, 66, '?');                           // the tree
    return want.pix();
}

TEST_F(SettingsSheet, ThePanelKeepsItsFramesWhenRepainted) {
    TestSheet sheet(40);
    fill(sheet);
    ASSERT_TRUE(sheet.Create(&owner));
    pump();
    const RECT panel = sheet.panel();
    ASSERT_EQ(v(panel), (std::vector<LONG>{12, 13, 64, 85}));
    const auto shot = [&](const char* step) {
        const auto image = sorrelin_ui::capture(sheet.m_hWnd, panel);
        sorrelin_ui::write_png(sorrelin_ui::capture(sheet.m_hWnd), step);
        return sorrelin_ui::matches(image, panel_picture());
    };
    EXPECT_TRUE(shot("made"));
    // The tree is filled: its texts are drawn.
    const auto tree = sorrelin_ui::capture(sheet.tree());
    int dark = 0;
    for (uint32_t p : tree.pixels)
        dark += p == 0x000000;
    EXPECT_GT(dark, 20);

    // Part of the panel erased and painted again.
    RECT part{panel.left, panel.top, panel.left + 30, panel.top + 40};
    sheet.InvalidateRect(&part, TRUE);
    pump();
    EXPECT_TRUE(shot("invalidated"));

    // Covered by a window and uncovered.
    CWnd cover;
    ASSERT_TRUE(cover.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr));
    pump();
    cover.DestroyWindow();
    pump();
    EXPECT_TRUE(shot("uncovered"));
    sheet.DestroyWindow();
}

TEST_F(SettingsSheet, ADerivedSheetSwitchesPagesByItsTree) {
    TestSheet sheet;
    fill(sheet);
    then([&] {
        const auto at = [&](int i) {
            RECT r{};
            std::memcpy(&r, &sheet.items[i], sizeof sheet.items[i]);
            ::SendMessageA(sheet.tree(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
            return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        };
        const POINT three = at(2);
        click(sheet.tree(), three.x, three.y);
        then([&] { EXPECT_EQ(sheet.GetActiveIndex(), 2); });
        key(VK_HOME); // the clicked tree has the focus
        key(VK_ESCAPE);
    });
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    pump();
    EXPECT_EQ(trail, (std::vector<std::string>{"set 1", "tree 2", "set 3", "tree 0", "set 1"}));

    // A sheet destroyed by its tree's notification, or by a page shown
    // through the tab row, ends its loop.
    trail.clear();
    TestSheet doomed;
    fill(doomed);
    doomed.destroy_on_select = true;
    then([&] { ::SendMessageA(doomed.tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(doomed.items[1])); });
    EXPECT_EQ(doomed.DoModal(), IDCANCEL);
    EXPECT_EQ(doomed.m_hWnd, nullptr);
    TestSheet again;
    fill(again);
    pages[1]->destroy_on_set = &again;
    then([&] {
        key_down(VK_CONTROL);
        key(VK_TAB);
        key_up(VK_CONTROL);
    });
    EXPECT_EQ(again.DoModal(), IDCANCEL);
    pump();
    EXPECT_EQ(again.m_hWnd, nullptr);
    EXPECT_TRUE(owner.IsWindowEnabled());
}

// Refuses the N-th window made while it is installed.
struct RefuseWindow {
    static int& left() {
        static int n = 0;
        return n;
    }
    static HHOOK& installed() {
        static HHOOK h = nullptr;
        return h;
    }
    static LRESULT CALLBACK hook(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_CREATEWND && --left() == 0) return 1;
        return CallNextHookEx(installed(), code, wParam, lParam);
    }
};

TEST_F(SettingsSheet, ASheetWhosePartsCannotBeMadeFailsAndLeavesNothing) {
    const int windows = SorrelinWindowCount(), objects = SorrelinGdiObjectCount(0);
    // Sheet, tab row, three buttons, the page and its edit, the caption
    // and the tree: failing any of them fails the sheet.
    for (int n = 1; n <= 9; ++n) {
        SCOPED_TRACE(n);
        TestSheet sheet;
        fill(sheet);
        RefuseWindow::left() = n;
        RefuseWindow::installed() = SetWindowsHookExA(WH_CBT, RefuseWindow::hook, nullptr, 0);
        EXPECT_EQ(sheet.DoModal(), -1);
        UnhookWindowsHookEx(RefuseWindow::installed());
        EXPECT_EQ(sheet.m_hWnd, nullptr);
        EXPECT_EQ(pages[0]->m_hWnd, nullptr);
        EXPECT_EQ(SorrelinWindowCount(), windows);
        EXPECT_EQ(SorrelinGdiObjectCount(0), objects);
        EXPECT_TRUE(owner.IsWindowEnabled());
    }
    TestSheet sheet;
    fill(sheet);
    key(VK_ESCAPE);
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    pump();
}

TEST_F(SettingsSheet, ManySheetsLeaveNothing) {
    const int windows = SorrelinWindowCount(), objects = SorrelinGdiObjectCount(0);
    for (int i = 0; i < 200; ++i) {
        TestSheet sheet;
        fill(sheet);
        ASSERT_TRUE(sheet.Create(&owner));
        ASSERT_TRUE(sheet.SetActivePage(i % 3));
        sheet.DestroyWindow();
        AfxDeleteTempMaps();
    }
    EXPECT_EQ(SorrelinWindowCount(), windows);
    EXPECT_EQ(SorrelinGdiObjectCount(0), objects);
}

} // namespace
