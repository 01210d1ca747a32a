// The extended-selection list box: scripted presses, drags and keys give
// the selected set, the caret and the top row; its selection messages clamp
// to the items; scrolling and held redrawing; the vertical bar coming and
// going with the items and the rows.
#include "test_util.h"

#include <string>

using namespace usertest;
using sorrelin_ui::UiTest;

namespace {

// Drives list boxes with mouse, keys and messages and checks what they report and paint. The
// fixture makes a parent window and in it an extended-selection list of ten items, so that
// selected() can give the selection as a string of digits. The list gets the focus last, because
// the key helpers name no window and their input goes to the one holding it. Scripted input
// reaches the list in pump(), while send() acts at once, so a script is pumped before its results
// are read. Some tests make further lists of other styles in the same parent.
struct ExtendedList : UiTest {
    using UiTest::click;
    using UiTest::key;
    using UiTest::key_down;
    using UiTest::key_up;
    using UiTest::move;
    using UiTest::press;
    using UiTest::release;
    LambdaClass cls{"ListParent", 0, reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1)};
    HWND parent = nullptr, list = nullptr;
    HFONT font = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        LambdaClass::current() = nullptr;
        parent = CreateWindowExA(0, "ListParent", "", WS_POPUP | WS_VISIBLE, 20, 20, 300, 200, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(parent, nullptr);
        font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
        // Four rows of 13 in view, ten items.
        list = CreateWindowExA(0, "listbox", "", WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_EXTENDEDSEL, 10, 10, 60,
                               2 + 4 * 13, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(list, nullptr);
        SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        for (const char* s : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"})
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        SetFocus(list);
    }
    void TearDown() override {
        // The handler goes before the window because destroying sends messages, and the locals it
        // captured are gone by now. The font goes last: WM_SETFONT does not hand over ownership,
        // and the list uses it until destroyed.
        LambdaClass::current() = nullptr;
        DestroyWindow(parent);
        DeleteObject(font);
        UiTest::TearDown();
    }
    // The selected rows as digits, e.g. "0123".
    std::string selected() const {
        std::string s;
        for (int i = 0; i < 10; ++i)
            if (SendMessageA(list, LB_GETSEL, i, 0) > 0) s += char('0' + i);
        return s;
    }
    LRESULT send(UINT m, WPARAM w = 0, LPARAM l = 0) { return SendMessageA(list, m, w, l); }
};

TEST_F(ExtendedList, PressesDragsAndKeysGiveTheSelectionCaretAndTop) {
    struct Case {
        const char* name;
        // The script sees the fixture through ExtendedList, a base of the test's own class, so the
        // helpers it calls have to be public there; the using-declarations make them so.
        std::function<void(ExtendedList&)> script;
        const char* selected;
        int caret, top;
    };
    const int row = 13;
    const std::vector<Case> cases = {
        {"click", [&](ExtendedList& t) { t.click(t.list, 5, 2 * row + 3); }, "2", 2, 0},
        {"shift click extends from the anchor",
         [&](ExtendedList& t) {
             t.click(t.list, 5, row + 3);
             t.key_down(VK_SHIFT);
             t.click(t.list, 5, 3 * row + 3);
             t.key_up(VK_SHIFT);
         },
         "123", 3, 0},
        {"drag down then back up",
         [&](ExtendedList& t) {
             t.press(t.list, 5, 3);
             t.move(t.list, 5, 3 * row + 3);
             // Going back from row 3 to row 1 has to drop rows 2 and 3, which the move before had
             // brought into the range.
             t.move(t.list, 5, row + 3);
             t.release(t.list, 5, row + 3);
         },
         "01", 1, 0},
        {"plain down selects only the new caret",
         [&](ExtendedList& t) {
             t.click(t.list, 5, 3);
             t.key(VK_DOWN);
             t.key(VK_DOWN);
         },
         "2", 2, 0},
        {"shift down and end keep the anchor",
         [&](ExtendedList& t) {
             t.click(t.list, 5, row + 3);
             t.key_down(VK_SHIFT);
             t.key(VK_DOWN);
             // The anchor stays at 1 while the caret runs to 9, and the last item on the last of
             // four rows puts the top at 9 - 3 = 6.
             t.key(VK_END);
             t.key_up(VK_SHIFT);
         },
         "123456789", 9, 6},
        {"page down from the top then plain home",
         [&](ExtendedList& t) {
             t.key(VK_NEXT);
             t.key(VK_NEXT);
             t.key(VK_HOME);
         },
         "0", 0, 0},
        {"page down scrolls the caret into view",
         [&](ExtendedList& t) {
             // Starts from caret 0, where the loop below puts it before each script. Caret 6 on
             // the bottom row of four gives the top 6 - 3 = 3.
             t.key(VK_NEXT);
             t.key(VK_NEXT);
         },
         "6", 6, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        send(LB_SETSEL, FALSE, -1);
        send(LB_SETTOPINDEX, 0);
        send(WM_KEYDOWN, VK_HOME); // caret and anchor back at row 0
        // Plain Home also selects row 0, so the selection has to be cleared a second time; the
        // caret stays at 0.
        send(LB_SETSEL, FALSE, -1);
        c.script(*this);
        pump();
        EXPECT_EQ(selected(), c.selected);
        EXPECT_EQ(send(LB_GETCARETINDEX), c.caret);
        EXPECT_EQ(send(LB_GETTOPINDEX), c.top);
        EXPECT_EQ(send(LB_GETSELCOUNT), static_cast<LRESULT>(std::string(c.selected).size()));
    }
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ExtendedList, SelectionMessagesClampAndAnswerErrors) {
    EXPECT_EQ(send(LB_SELITEMRANGEEX, 7, 42), LB_OKAY); // past the end: clamped
    EXPECT_EQ(selected(), "789");
    // -5 has to be read as signed: taken as unsigned it would lie past the end and select 2 to 9.
    // Rows 0 to 2 were not selected, so the set stays the same.
    EXPECT_EQ(send(LB_SELITEMRANGEEX, 2, static_cast<LPARAM>(-5)), LB_OKAY); // backwards: deselects, clamped
    EXPECT_EQ(selected(), "789");
    send(LB_SELITEMRANGEEX, 0, 4);
    // Before this the set is 0 to 4 with 7 to 9; a first index above the last takes the range
    // away.
    send(LB_SELITEMRANGEEX, 9, 3); // deselects 3 to 9
    EXPECT_EQ(selected(), "012");
    EXPECT_EQ(send(LB_SETSEL, TRUE, 5), LB_OKAY);
    EXPECT_EQ(send(LB_SETSEL, TRUE, 10), LB_ERR);
    EXPECT_EQ(selected(), "0125");
    EXPECT_EQ(send(LB_GETSEL, 10), LB_ERR);
    EXPECT_EQ(send(LB_SETCURSEL, 3), LB_ERR);
    send(LB_SETSEL, TRUE, -1);
    EXPECT_EQ(send(LB_GETSELCOUNT), 10);
    RECT r{};
    send(LB_SETTOPINDEX, 2);
    EXPECT_EQ(send(LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r)), LB_OKAY);
    // Measured from the row at the top: (3 - 2) * 13 = 13.
    EXPECT_EQ(r.top, 13);
    send(LB_RESETCONTENT);
    EXPECT_EQ(send(LB_GETSELCOUNT), 0);
    EXPECT_EQ(send(LB_GETCARETINDEX), 0);

    // A single-selection list refuses the multiple-selection messages.
    HWND single = CreateWindowExA(0, "listbox", "", WS_CHILD | WS_VISIBLE, 100, 10, 60, 40, parent, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    SendMessageA(single, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a"));
    EXPECT_EQ(SendMessageA(single, LB_SELITEMRANGEEX, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(single, LB_GETSELCOUNT, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessageA(single, LB_SETSEL, TRUE, 0), LB_ERR);
    SendMessageA(single, LB_SETCURSEL, 0, 0);
    EXPECT_EQ(SendMessageA(single, LB_GETSEL, 0, 0), 1);
}

TEST_F(ExtendedList, LinesScrollWithinTheItemsAndRedrawWaitsWhileHeld) {
    for (int i = 0; i < 8; ++i)
        send(WM_VSCROLL, SB_LINEDOWN);
    // Ten items less four rows in view is 6, so the last two of the eight steps change nothing.
    EXPECT_EQ(send(LB_GETTOPINDEX), 6); // the last full page
    send(WM_VSCROLL, SB_LINEUP);
    EXPECT_EQ(send(LB_GETTOPINDEX), 5);
    send(WM_VSCROLL, SB_TOP);
    send(WM_VSCROLL, SB_LINEUP);
    EXPECT_EQ(send(LB_GETTOPINDEX), 0);
    // Empties the update region, so that what GetUpdateRect reports below comes from the selection
    // change alone.
    pump();
    send(WM_SETREDRAW, FALSE);
    send(LB_SETSEL, TRUE, 1);
    RECT u{};
    EXPECT_FALSE(GetUpdateRect(list, &u, FALSE));
    send(WM_SETREDRAW, TRUE);
    EXPECT_TRUE(GetUpdateRect(list, &u, FALSE));
    pump();
}

TEST_F(ExtendedList, AnOwnerDrawnListIsToldWhichItemsAreSelected) {
    std::string drawn; // the items painted selected, the caret's as "f"
    LambdaClass::current() = [&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_DRAWITEM) {
            const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
            if (d->itemAction == ODA_DRAWENTIRE && (d->itemState & ODS_SELECTED)) drawn += char('0' + d->itemID);
            if (d->itemAction == ODA_FOCUS && (d->itemState & ODS_FOCUS)) drawn += 'f' + std::to_string(d->itemID);
            return TRUE;
        }
        return DefWindowProcA(w, m, wp, lp);
    };
    HWND owned = CreateWindowExA(0, "listbox", "", WS_CHILD | WS_VISIBLE | LBS_EXTENDEDSEL | LBS_OWNERDRAWFIXED, 100,
                                 10, 60, 4 * 13, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(owned, nullptr);
    // Without LBS_HASSTRINGS an owner-drawn list keeps the lParam as the item's data, so a plain
    // number can stand where a string pointer would.
    for (int i = 0; i < 6; ++i)
        SendMessageA(owned, LB_ADDSTRING, 0, i);
    SetFocus(owned);
    // Down moves the caret to 1; the range message then selects 0 to 2 without moving it, which is
    // why f1 is expected after 012.
    SendMessageA(owned, WM_KEYDOWN, VK_DOWN, 0);
    SendMessageA(owned, LB_SELITEMRANGEEX, 0, 2);
    pump();
    drawn.clear();
    InvalidateRect(owned, nullptr, FALSE);
    UpdateWindow(owned);
    EXPECT_EQ(drawn, "012f1");
    DestroyWindow(owned);
    LambdaClass::current() = nullptr;
}

// Each change, in order, with whether the items then pass the rows that fit.
// A list with WS_VSCROLL shows its bar only then, one with
// LBS_DISABLENOSCROLL always, grey while nothing scrolls; the client area
// narrows by the bar and what it leaves is list again.
TEST_F(ExtendedList, TheBarComesAndGoesAsTheItemsPassTheRows) {
    struct Step {
        const char* name;
        std::function<void(HWND)> change;
        bool overflow;
    };
    const auto add = [](HWND l, int n) {
        for (int i = 0; i < n; ++i)
            SendMessageA(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
    };
    // The steps run in order on one list, each from the state the one before left: four items are
    // still in when the list is made three rows high, so that step overflows.
    const std::vector<Step> steps = {
        {"made empty", [](HWND) {}, false},
        {"four items fill the four rows", [&](HWND l) { add(l, 4); }, false},
        {"a fifth passes them", [&](HWND l) { add(l, 1); }, true},
        {"one deleted", [](HWND l) { SendMessageA(l, LB_DELETESTRING, 0, 0); }, false},
        {"a taller font fits three rows", [](HWND l) { SendMessageA(l, WM_SETFONT, 0, FALSE); }, true},
        {"the font back", [&](HWND l) { SendMessageA(l, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE); }, false},
        {"the list made three rows high",
         [](HWND l) { SetWindowPos(l, nullptr, 0, 0, 60, 2 + 3 * 13, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE); },
         true},
        {"emptied while redrawing is held",
         [](HWND l) {
             // While redrawing is held the bar stays, though the list is empty; on the plain
             // WS_VSCROLL list it goes when the next step turns redrawing on.
             SendMessageA(l, WM_SETREDRAW, FALSE, 0);
             SendMessageA(l, LB_RESETCONTENT, 0, 0);
         },
         true},
        {"redrawing again", [](HWND l) { SendMessageA(l, WM_SETREDRAW, TRUE, 0); }, false},
    };
    for (const DWORD style : {DWORD{WS_VSCROLL}, DWORD{WS_VSCROLL | LBS_DISABLENOSCROLL}}) {
        const bool always = style & LBS_DISABLENOSCROLL;
        SCOPED_TRACE(always ? "LBS_DISABLENOSCROLL" : "WS_VSCROLL");
        HWND l = CreateWindowExA(0, "listbox", "", WS_CHILD | WS_VISIBLE | WS_BORDER | style, 100, 10, 60, 2 + 4 * 13,
                                 parent, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(l, nullptr);
        SendMessageA(l, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        for (const Step& s : steps) {
            SCOPED_TRACE(s.name);
            s.change(l);
            const bool bar = s.overflow || always;
            RECT c{}, item{};
            GetClientRect(l, &c);
            // 60 less a border pixel on each side is 58, and the bar takes 16 of that, which
            // leaves 42.
            EXPECT_EQ(c.right, bar ? 58 - 16 : 58);
            // Asked on an empty list too, where the rectangle must still have the width of the
            // client area.
            SendMessageA(l, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
            EXPECT_EQ(item.right, c.right);
            pump();
            // The image includes the border, so its row c.bottom is the last row of the client
            // area, one more than in client counting. Column 51 lies in the middle of the bar,
            // which spans 43 to 58.
            const sorrelin_ui::Image image = sorrelin_ui::capture(l);
            // The bottom arrow box's shadow, else the list's white; the
            // top arrow's second row black, grey on a bar with nothing to
            // scroll.
            EXPECT_EQ(image.at(51, c.bottom), bar ? 0x808080u : 0xFFFFFFu);
            if (bar) {
                EXPECT_EQ(image.at(51, 8), s.overflow ? 0x000000u : 0x808080u);
            }
        }
        DestroyWindow(l);
    }
}

} // namespace
