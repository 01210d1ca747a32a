// The tab control: its items and rectangles, the display area both ways,
// selection by mouse and keys with its notifications (a veto, a parent
// that destroys the control), and its picture.
#include "sheet_fixture.h"

#include "sorrelin/pix_canvas.h"

using sheettest::TabLog;
using sorrelin_ui::Canvas;

namespace {

struct Tab : TabLog {
    void make(std::initializer_list<const char*> texts, int width = 200, int height = 100) {
        tab = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, width, height,
                              parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(7)), nullptr, nullptr);
        ASSERT_NE(tab, nullptr);
        int i = 0;
        for (const char* s : texts) {
            TCITEMA item{};
            item.mask = TCIF_TEXT | TCIF_PARAM;
            item.pszText = const_cast<char*>(s);
            item.lParam = 100 + i;
            ASSERT_EQ(SendMessageA(tab, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item)), i);
            ++i;
        }
    }
    RECT item(int i) {
        RECT r{};
        EXPECT_TRUE(SendMessageA(tab, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r)));
        return r;
    }
    LRESULT cur() { return SendMessageA(tab, TCM_GETCURSEL, 0, 0); }
};

TEST_F(Tab, ItemsRectanglesAndTheDisplayArea) {
    make({"One", "Two", "Three"});
    EXPECT_EQ(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(cur(), 0); // the first tab of an empty control is selected
    // Each text's width (6 pixels a character) + 12, from x 2; one cell
    // (13) + 6 high from y 2.
    const RECT r2 = item(2);
    EXPECT_EQ(std::vector<LONG>({r2.left, r2.top, r2.right, r2.bottom}), (std::vector<LONG>{62, 2, 104, 21}));
    RECT none{};
    EXPECT_FALSE(SendMessageA(tab, TCM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&none)));
    RECT area{0, 0, 200, 100};
    SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    EXPECT_EQ(std::vector<LONG>({area.left, area.top, area.right, area.bottom}),
              (std::vector<LONG>{4, 23, 196, 96}));
    SendMessageA(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&area));
    EXPECT_EQ(std::vector<LONG>({area.left, area.top, area.right, area.bottom}), (std::vector<LONG>{0, 0, 200, 100}));

    char text[8] = {};
    TCITEMA got{};
    got.mask = TCIF_TEXT | TCIF_PARAM;
    got.pszText = text;
    got.cchTextMax = 4; // "Thr" and the terminator
    EXPECT_TRUE(SendMessageA(tab, TCM_GETITEMA, 2, reinterpret_cast<LPARAM>(&got)));
    EXPECT_STREQ(text, "Thr");
    EXPECT_EQ(got.lParam, 102);
    // Selection without notifications; deleting before it or it.
    EXPECT_EQ(SendMessageA(tab, TCM_SETCURSEL, 2, 0), 0);
    EXPECT_EQ(SendMessageA(tab, TCM_SETCURSEL, 5, 0), -1);
    EXPECT_TRUE(SendMessageA(tab, TCM_DELETEITEM, 0, 0));
    EXPECT_EQ(cur(), 1);
    EXPECT_TRUE(SendMessageA(tab, TCM_DELETEITEM, 1, 0));
    EXPECT_EQ(cur(), -1);
    EXPECT_FALSE(SendMessageA(tab, TCM_DELETEITEM, 1, 0));
    TCHITTESTINFO hit{{10, 10}, 0};
    EXPECT_EQ(SendMessageA(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 0);
    EXPECT_EQ(hit.flags, static_cast<UINT>(TCHT_ONITEM));
    EXPECT_TRUE(notes.empty());
}

TEST_F(Tab, ClicksAndKeysSelectWithNotifications) {
    make({"One", "Two", "Three"});
    const RECT r1 = item(1), r2 = item(2);
    click(tab, r2.left + 3, r2.top + 3);
    pump();
    EXPECT_EQ(GetFocus(), tab);
    key(VK_LEFT);
    key_down(VK_CONTROL);
    key(VK_TAB); // next
    key(VK_TAB); // round the end
    key_down(VK_SHIFT);
    key(VK_TAB); // previous, round the start
    key_up(VK_SHIFT);
    key_up(VK_CONTROL);
    key(VK_RIGHT); // at the end: nothing
    pump();
    const std::vector<std::string> expected{
        "changing 0", "change 2",                                  // click
        "key 37 2",   "changing 2", "change 1",                    // Left
        "key 17 1",   "key 9 1",    "changing 1", "change 2",      // Ctrl+Tab
        "key 9 2",    "changing 2", "change 0",                    // Ctrl+Tab round
        "key 16 0",   "key 9 0",    "changing 0", "change 2",      // Ctrl+Shift+Tab
        "key 39 2"};
    EXPECT_EQ(notes, expected);
    // A veto keeps the tab; a click on the selected tab tells nothing.
    notes.clear();
    veto = TRUE;
    click(tab, r1.left + 3, r1.top + 3);
    click(tab, r2.left + 3, r2.top + 3);
    pump();
    EXPECT_EQ(notes, (std::vector<std::string>{"changing 2"}));
    EXPECT_EQ(cur(), 2);
    // A parent that destroys the control while told.
    veto = 0;
    destroy_on_change = true;
    click(tab, r1.left + 3, r1.top + 3);
    pump();
    EXPECT_FALSE(IsWindow(tab));
}

TEST_F(Tab, TheRowAndTheBodyAsDrawn) {
    // Tabs without text: 12 wide; the second selected, without the focus.
    make({"", "", ""}, 60, 40);
    SendMessageA(tab, TCM_SETCURSEL, 1, 0);
    pump();
    Canvas want(60, 40, 'f');
    want.colour('f', 0xC0C0C0).colour('w', 0xFFFFFF).colour('g', 0x808080).colour('k', 0x000000);
    const int row = 21;
    want.fill(0, row, 59, row + 1, 'w').fill(0, row, 1, 39, 'w');
    want.fill(58, row + 1, 59, 39, 'g').fill(59, row, 60, 40, 'k');
    want.fill(1, 38, 59, 39, 'g').fill(0, 39, 60, 40, 'k');
    const auto tab_at = [&](int l, int t, int r, int b) {
        want.fill(l, t, r - 1, t + 1, 'w').fill(l, t, l + 1, b, 'w');
        want.fill(r - 2, t + 1, r - 1, b, 'g').fill(r - 1, t, r, b, 'k');
    };
    tab_at(2, 2, 14, row);
    tab_at(26, 2, 38, row);
    want.fill(12, 0, 28, row + 1, 'f');
    tab_at(12, 0, 28, row + 1);
    EXPECT_TRUE(sorrelin_ui::matches(sorrelin_ui::capture(tab), want.pix()));
    sorrelin_ui::write_png(sorrelin_ui::capture(tab));
}

} // namespace
