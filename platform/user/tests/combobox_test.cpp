// The combo box and the list box: scripted keys and clicks give the text,
// the selection and the parent's notifications in order; the closed box,
// the dropped list and a highlighted item match hand-drawn pictures; the
// messages answer as the list's do.
#include "test_util.h"

#include <cstring>

using namespace usertest;
using sorrelin_ui::capture;
using sorrelin_ui::matches;
using sorrelin_ui::UiTest;
using sorrelin_ui::write_png;

namespace {

constexpr int kId = 9;

struct Combo : UiTest {
    using UiTest::click;
    using UiTest::key;
    using UiTest::key_down;
    using UiTest::key_up;
    using UiTest::type;
    LambdaClass cls{"ComboParent", 0, reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1)};
    HWND parent = nullptr;
    HFONT font = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        LambdaClass::current() = nullptr;
        parent = CreateWindowExA(0, "ComboParent", "", WS_POPUP | WS_VISIBLE, 20, 20, 300, 200, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(parent, nullptr);
        font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    }
    void TearDown() override {
        LambdaClass::current() = nullptr;
        DestroyWindow(parent);
        DeleteObject(font);
        UiTest::TearDown();
    }
    // A combo box 40 wide at (10, 10) in the 8-point face (field 13, box
    // 19, list 41: three items of 13 inside its border).
    HWND make(DWORD style, std::initializer_list<const char*> items, int x = 10) {
        HWND c = CreateWindowExA(0, "combobox", "", WS_CHILD | WS_VISIBLE | style, x, 10, 40, 19 + 41, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kId)), GetModuleHandleA(nullptr),
                                 nullptr);
        SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        for (const char* i : items)
            SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(i));
        return c;
    }
    static std::string text_of(HWND w) {
        char b[256];
        GetWindowTextA(w, b, sizeof b);
        return b;
    }
    std::vector<WORD> notifications(HWND from) const {
        std::vector<WORD> out;
        for (const auto& d : log())
            if (d.window == parent && d.message == WM_COMMAND && LOWORD(d.wParam) == kId &&
                d.lParam == reinterpret_cast<LPARAM>(from))
                out.push_back(HIWORD(d.wParam));
        return out;
    }
    // The drop-down list: the pop-up list box shown below the box.
    static HWND list_of(HWND combo) {
        RECT r;
        GetWindowRect(combo, &r);
        return WindowFromPoint(POINT{r.left + 5, r.bottom + 5});
    }
};

TEST_F(Combo, ScriptedSequencesGiveTextSelectionAndNotificationsInOrder) {
    struct Case {
        const char* name;
        std::function<void(Combo&, HWND)> script;
        const char* text;
        int selected;
        std::vector<WORD> heard;
    };
    const auto alt_down = [](Combo& t) {
        t.key_down(VK_MENU);
        t.key(VK_DOWN);
        t.key_up(VK_MENU);
    };
    const std::vector<Case> cases = {
        {"typing", [](Combo& t, HWND) { t.type("be"); }, "be", -1,
         {CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE}},
        {"F4, Down, Enter", [](Combo& t, HWND) { t.key(VK_F4); t.key(VK_DOWN); t.key(VK_RETURN); }, "alpha", 0,
         {CBN_DROPDOWN, CBN_SELCHANGE, CBN_CLOSEUP}},
        {"the button, then a click on the second item",
         [](Combo& t, HWND c) { t.click(c, 30, 9); t.click(c, 5, 19 + 1 + 13 + 6); }, "beta", 1,
         {CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELCHANGE}},
        {"Alt+Down, then a click outside closes and picks nothing",
         [&](Combo& t, HWND) { alt_down(t); t.click(t.parent, 200, 150); }, "", -1, {CBN_DROPDOWN, CBN_CLOSEUP}},
        {"Alt+Down twice opens and closes", [&](Combo& t, HWND) { alt_down(t); alt_down(t); }, "", -1,
         {CBN_DROPDOWN, CBN_CLOSEUP}},
        {"arrows on the closed box", [](Combo& t, HWND) { t.key(VK_DOWN); t.key(VK_DOWN); t.key(VK_UP); }, "alpha",
         0, {CBN_SELCHANGE, CBN_SELCHANGE, CBN_SELCHANGE}},
        {"Down past the end stays", [](Combo& t, HWND) { t.type("GAMMA"); t.key(VK_DOWN); }, "GAMMA", -1,
         {CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE,
          CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE}},
        {"Down from typed text equal but for case goes on from that item",
         [](Combo& t, HWND) { t.type("BETA"); t.key(VK_DOWN); }, "gamma", 2,
         {CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_EDITUPDATE, CBN_EDITCHANGE,
          CBN_EDITUPDATE, CBN_EDITCHANGE, CBN_SELCHANGE}},
    };
    for (const Case& k : cases) {
        const HWND c = make(CBS_DROPDOWN | CBS_AUTOHSCROLL, {"alpha", "beta", "gamma"});
        SetFocus(c);
        EXPECT_EQ(notifications(c), std::vector<WORD>{CBN_SETFOCUS}) << k.name;
        clear_log();
        k.script(*this, c);
        pump();
        EXPECT_EQ(text_of(c), k.text) << k.name;
        EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), k.selected) << k.name;
        EXPECT_EQ(notifications(c), k.heard) << k.name;
        EXPECT_FALSE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0)) << k.name;
        EXPECT_EQ(GetCapture(), nullptr) << k.name;
        DestroyWindow(c);
    }
    // Leaving the box closes its list and tells the parent.
    const HWND c = make(CBS_DROPDOWN, {"alpha"}), other = make(CBS_DROPDOWNLIST, {"x"}, 100);
    SetFocus(c);
    key(VK_F4);
    pump();
    ASSERT_TRUE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
    clear_log();
    SetFocus(other);
    EXPECT_EQ(notifications(c), (std::vector<WORD>{CBN_CLOSEUP, CBN_KILLFOCUS}));
    EXPECT_EQ(notifications(other), std::vector<WORD>{CBN_SETFOCUS});
    EXPECT_FALSE(SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0));
    // A drop-down list box: a click anywhere opens it, Down selects.
    clear_log();
    click(other, 5, 5);
    click(other, 5, 19 + 1 + 6);
    key(VK_UP);
    pump();
    EXPECT_EQ(notifications(other), (std::vector<WORD>{CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELCHANGE}));
    EXPECT_EQ(text_of(other), "x");
    EXPECT_TRUE(beeps().empty());
}

// A box 40 x 19: the sunken edge, the white field with its edit (an item
// "-" in the 8-point face: three pixels at x 6 to 8 of row 11), the raised
// button with its arrow.
const char kClosed[] = R"(pix 40 19
. FFFFFF
s 808080
# 000000
l DFDFDF
f C0C0C0
sssssssssssssssssssssssssssssssssssssss.
s#####################################l.
s#....................lllllllllllllll#l.
s#....................l.............s#l.
s#....................l.ffffffffffffs#l.
s#....................l.ffffffffffffs#l.
s#....................l.ffffffffffffs#l.
s#....................l.fff#######ffs#l.
s#....................l.ffff#####fffs#l.
s#....................l.fffff###ffffs#l.
s#....................l.ffffff#fffffs#l.
s#....###.............l.ffffffffffffs#l.
s#....................l.ffffffffffffs#l.
s#....................l.ffffffffffffs#l.
s#....................l.ffffffffffffs#l.
s#....................lssssssssssssss#l.
s#....................################l.
sllllllllllllllllllllllllllllllllllllll.
........................................
)";

// The dropped list 40 x 41: a black border round three items of 13, "-",
// "." and "-", the second highlighted after Down.
std::string dropped(bool second_lit) {
    std::string pix = "pix 40 41\n. FFFFFF\n# 000000\nh 000080\n";
    const std::string border(40, '#');
    pix += border + "\n";
    for (int item = 0; item < 3; ++item)
        for (int row = 0; row < 13; ++row) {
            const bool lit = second_lit && item == 1;
            std::string line(38, lit ? 'h' : '.');
            const char ink = lit ? '.' : '#';
            if (item != 1 && row == 8) line.replace(4, 3, 3, ink);    // "-" at x 2: columns 2 to 4
            if (item == 1 && row == 10) line.replace(4, 1, 1, ink);   // "." at x 2: column 2
            pix += "#" + line + "#\n";
        }
    return pix + border + "\n";
}

TEST_F(Combo, ClosedDroppedAndHighlightedMatchTheirPictures) {
    const HWND c = make(CBS_DROPDOWN, {"-", ".", "-"});
    SendMessageA(c, CB_SETCURSEL, 0, 0);
    pump();
    RECT r;
    GetWindowRect(c, &r);
    EXPECT_EQ(r.bottom - r.top, 19);
    EXPECT_TRUE(matches(capture(c), kClosed));
    write_png(capture(c), "closed");
    // Dropped without a selection matching none: no item lit; Down lights
    // the second.
    SendMessageA(c, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SendMessageA(c, CB_SHOWDROPDOWN, TRUE, 0);
    pump();
    const HWND list = list_of(c);
    ASSERT_NE(list, c);
    GetWindowRect(list, &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 10 + 20 + 19);
    EXPECT_TRUE(matches(capture(list), dropped(false)));
    write_png(capture(list), "dropped");
    SetFocus(c);
    key(VK_DOWN);
    key(VK_DOWN);
    pump();
    EXPECT_TRUE(matches(capture(list), dropped(true)));
    write_png(capture(list), "highlighted");
    EXPECT_EQ(text_of(c), ".");
    // The list asked the box for its colours, and the box its parent.
    bool asked = false;
    for (const auto& d : log())
        if (d.window == parent && d.message == WM_CTLCOLORLISTBOX && d.lParam == reinterpret_cast<LPARAM>(list))
            asked = true;
    EXPECT_TRUE(asked);
    SendMessageA(c, CB_SHOWDROPDOWN, FALSE, 0);
    pump();
    EXPECT_FALSE(IsWindowVisible(list));
}

TEST_F(Combo, MessagesAnswerAsTheListDoes) {
    const HWND c = make(CBS_DROPDOWN | CBS_SORT, {"pear", "Apple", "fig", "apple"});
    char b[64];
    std::vector<std::string> items;
    for (int i = 0; i < SendMessageA(c, CB_GETCOUNT, 0, 0); ++i) {
        const LRESULT n = SendMessageA(c, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(b));
        ASSERT_EQ(n, static_cast<LRESULT>(std::strlen(b)));
        items.emplace_back(b);
    }
    EXPECT_EQ(items, (std::vector<std::string>{"Apple", "apple", "fig", "pear"})); // equal ones in their order
    const auto find = [&](UINT m, int start, const char* s) {
        return SendMessageA(c, m, static_cast<WPARAM>(static_cast<INT_PTR>(start)), reinterpret_cast<LPARAM>(s));
    };
    EXPECT_EQ(find(CB_FINDSTRINGEXACT, -1, "APPLE"), 0);
    EXPECT_EQ(find(CB_FINDSTRINGEXACT, 0, "APPLE"), 1); // from the item after the start
    EXPECT_EQ(find(CB_FINDSTRINGEXACT, 1, "APPLE"), 0); // round to the start
    EXPECT_EQ(find(CB_FINDSTRINGEXACT, -1, "app"), CB_ERR);
    EXPECT_EQ(find(CB_FINDSTRING, -1, "PE"), 3);
    EXPECT_EQ(find(CB_FINDSTRING, 3, "F"), 2);
    EXPECT_EQ(find(CB_FINDSTRING, 7, "zz"), CB_ERR);
    // Without case by the code page's letters, not only ASCII's.
    const LRESULT umlaut = SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("\xC4pfel"));
    EXPECT_EQ(find(CB_FINDSTRINGEXACT, -1, "\xE4PFEL"), umlaut);
    SendMessageA(c, CB_DELETESTRING, static_cast<WPARAM>(umlaut), 0);
    EXPECT_EQ(SendMessageA(c, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("zz")), 1); // where asked, even sorted
    EXPECT_EQ(SendMessageA(c, CB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("zz")), CB_ERR);
    EXPECT_EQ(SendMessageA(c, CB_SETITEMDATA, 1, 77), CB_OKAY);
    EXPECT_EQ(SendMessageA(c, CB_GETITEMDATA, 1, 0), 77);
    EXPECT_EQ(SendMessageA(c, CB_DELETESTRING, 1, 0), 4);
    EXPECT_EQ(SendMessageA(c, CB_DELETESTRING, 4, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(c, CB_GETLBTEXTLEN, 4, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(c, CB_SETCURSEL, 9, 0), CB_ERR);
    EXPECT_EQ(SendMessageA(c, CB_GETCURSEL, 0, 0), CB_ERR);
    // The window text is the edit's; CB_SETCURSEL shows the item.
    EXPECT_EQ(SendMessageA(c, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(text_of(c), "fig");
    SetWindowTextA(c, "12.5 m");
    EXPECT_EQ(text_of(GetDlgItem(c, 1001)), "12.5 m");
    EXPECT_EQ(SendMessageA(c, CB_SETEDITSEL, 0, MAKELPARAM(0, -1)), TRUE);
    DWORD from = 9, to = 9;
    SendMessageA(GetDlgItem(c, 1001), EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 6u);
    EXPECT_EQ(SendMessageA(c, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
    // The field's height sizes the box and stays over a new font.
    EXPECT_EQ(SendMessageA(c, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 13);
    EXPECT_EQ(SendMessageA(c, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 20), CB_OKAY);
    EXPECT_EQ(SendMessageA(c, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), 0), CB_ERR);
    SendMessageA(c, WM_SETFONT, 0, TRUE);
    EXPECT_EQ(SendMessageA(c, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 20);
    EXPECT_EQ(SendMessageA(c, CB_GETITEMHEIGHT, 0, 0), 16); // the items follow the system font
    RECT r;
    GetWindowRect(c, &r);
    EXPECT_EQ(r.bottom - r.top, 26);
    // A drop-down list box's text is its selection's; text that no item has
    // is refused. It has no edit.
    const HWND l = make(CBS_DROPDOWNLIST, {"one", "two"}, 100);
    EXPECT_EQ(GetDlgItem(l, 1001), nullptr);
    EXPECT_EQ(SendMessageA(l, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("TWO")), TRUE);
    EXPECT_EQ(text_of(l), "two");
    EXPECT_EQ(SendMessageA(l, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("three")), CB_ERR);
    EXPECT_EQ(SendMessageA(l, CB_SETEDITSEL, 0, 0), CB_ERR);
    SendMessageA(l, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(l, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(text_of(l), "");
}

TEST_F(Combo, AParentMayDestroyTheBoxOnItsNotifications) {
    for (WORD code : {WORD{CBN_DROPDOWN}, WORD{CBN_SELCHANGE}, WORD{CBN_CLOSEUP}, WORD{CBN_EDITUPDATE}}) {
        const HWND c = make(CBS_DROPDOWN, {"a", "b"});
        LambdaClass::current() = [&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_COMMAND && HIWORD(wp) == code && IsWindow(c)) DestroyWindow(c);
            return DefWindowProcA(w, m, wp, lp);
        };
        SetFocus(c);
        type("x");
        key(VK_F4);
        key(VK_DOWN);
        key(VK_F4);
        pump();
        EXPECT_FALSE(IsWindow(c)) << code;
        EXPECT_EQ(GetCapture(), nullptr) << code;
        LambdaClass::current() = nullptr;
    }
}

TEST_F(Combo, AListBoxSelectsByKeysAndClicksAndScrollsToTheSelection) {
    HWND l = CreateWindowExA(0, "listbox", "", WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY, 10, 10, 60, 2 + 3 * 13,
                             parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kId)), GetModuleHandleA(nullptr),
                             nullptr);
    SendMessageA(l, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (const char* s : {"a", "b", "c", "d", "e"})
        SendMessageA(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    SetFocus(l);
    clear_log();
    key(VK_DOWN);    // a
    key(VK_END);     // e, scrolled: c d e in view
    key(VK_PRIOR);   // c
    click(l, 5, 13 + 6); // the second row: d
    double_click(l, 5, 6);
    pump();
    EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessageA(l, LB_GETTOPINDEX, 0, 0), 2);
    EXPECT_EQ(notifications(l), (std::vector<WORD>{LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE,
                                                   LBN_SELCHANGE, LBN_DBLCLK}));
    RECT r{};
    EXPECT_EQ(SendMessageA(l, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r)), LB_OKAY);
    EXPECT_TRUE(EqualRect(&r, std::array<RECT, 1>{RECT{0, 13, 58, 26}}.data()));
    EXPECT_EQ(SendMessageA(l, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 30)), MAKELRESULT(4, 0));
    // The caller's selection is not the user's: no notification.
    clear_log();
    EXPECT_EQ(SendMessageA(l, LB_SETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessageA(l, LB_GETTOPINDEX, 0, 0), 0);
    EXPECT_TRUE(notifications(l).empty());
    EXPECT_EQ(SendMessageA(l, LB_SETCURSEL, static_cast<WPARAM>(-1), 0), LB_ERR);
    EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), LB_ERR);
}

// A pop-up list of its owner: sorted, its bar right of the client area,
// moving by a sent key.
TEST_F(Combo, APopupListBoxKeepsItsBarAndTellsItsOwner) {
    HWND l = CreateWindowExA(0, "Listbox", "",
                             WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_HASSTRINGS | LBS_SORT | LBS_NOTIFY, 40, 40, 80,
                             2 + 4 * 13, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(l, nullptr);
    SendMessageA(l, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (const char* s : {"d", "b", "a", "e", "c"})
        SendMessageA(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    RECT c{};
    GetClientRect(l, &c);
    EXPECT_EQ(c.right, 80 - 2 - GetSystemMetrics(SM_CXVSCROLL));
    char first[8] = "";
    SendMessageA(l, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
    EXPECT_STREQ(first, "a");
    ShowWindow(l, SW_SHOWNOACTIVATE);
    SendMessageA(l, LB_SETCURSEL, 3, 0);
    SendMessageA(l, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 4);
    EXPECT_EQ(SendMessageA(l, LB_GETTOPINDEX, 0, 0), 1);
    // The bar (52 high): arrow boxes of 16 at both ends and, the last four
    // of five rows showing, a thumb of 16 at the bottom of the 20-pixel
    // track.
    pump();
    const sorrelin_ui::Image bar = sorrelin_ui::capture(l);
    const int x = 1 + c.right + 8;
    EXPECT_EQ(bar.at(1 + c.right, 1), 0xFFFFFFu);  // the top box's light edge
    EXPECT_EQ(bar.at(x, 1 + 51), 0x808080u);       // the bottom box's shadow
    EXPECT_EQ(bar.at(x, 1 + 35), 0x808080u);       // the thumb's shadow right above it
    EXPECT_EQ(bar.at(x, 1 + 20), 0xFFFFFFu);       // its light top
    EXPECT_EQ(bar.at(x, 1 + 18), GetSysColor(COLOR_SCROLLBAR) & 0xFFFFFFu); // the track over it
    DestroyWindow(l);
}

} // namespace

namespace {

// An owner-drawn box asks its parent, as itself, to measure once and to
// draw the list's items and the selection field; CB_FINDSTRING is a
// case-insensitive prefix search after an index; items keep their data.
TEST_F(Combo, OwnerDrawnBoxAsksItsParentToMeasureAndDrawAsItself) {
    std::vector<std::string> heard;
    HWND c = nullptr;
    LambdaClass::current() = [&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        char s[128];
        if (m == WM_MEASUREITEM) {
            const auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
            std::snprintf(s, sizeof s, "measure %u %u %u", mi->CtlType, mi->CtlID, mi->itemHeight);
            heard.push_back(s);
            return TRUE;
        }
        if (m == WM_DRAWITEM) {
            const auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
            std::snprintf(s, sizeof s, "draw %u %u %d %s%s %ld,%ld,%ld,%ld data %lu", d->CtlType, d->CtlID,
                          static_cast<int>(d->itemID), d->hwndItem == c ? "box" : "other",
                          d->itemState & ODS_COMBOBOXEDIT ? " field" : "", static_cast<long>(d->rcItem.left),
                          static_cast<long>(d->rcItem.top), static_cast<long>(d->rcItem.right),
                          static_cast<long>(d->rcItem.bottom), static_cast<unsigned long>(d->itemData));
            heard.push_back(s);
            return TRUE;
        }
        return DefWindowProcA(w, m, wp, lp);
    };
    c = make(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, {});
    // The system font's 16 + 2: the box had no font of its own yet.
    ASSERT_EQ(heard, (std::vector<std::string>{"measure 3 9 18"}));
    EXPECT_EQ(SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Line weight")), 0);
    EXPECT_EQ(SendMessageA(c, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("line")), 0);
    EXPECT_EQ(SendMessageA(c, CB_INSERTSTRING, 2, reinterpret_cast<LPARAM>("Lint")), 2);
    EXPECT_EQ(SendMessageA(c, CB_SETITEMDATA, 2, 77), CB_OKAY);
    EXPECT_EQ(SendMessageA(c, CB_GETITEMDATA, 2, 0), 77);
    const struct {
        int after;
        const char* text;
        LRESULT found;
    } kFinds[] = {{-1, "LINE", 0}, {0, "line", 1}, {1, "lin", 2}, {2, "li", 0}, {-1, "lx", CB_ERR}};
    for (const auto& f : kFinds)
        EXPECT_EQ(SendMessageA(c, CB_FINDSTRING, static_cast<WPARAM>(f.after), reinterpret_cast<LPARAM>(f.text)),
                  f.found)
            << f.after << " " << f.text;
    SendMessageA(c, CB_SETCURSEL, 2, 0);
    heard.clear();
    UpdateWindow(c);
    // The field inside the 3-pixel edge, left of the button.
    EXPECT_EQ(heard, (std::vector<std::string>{"draw 3 9 2 box field 3,3,21,16 data 77"}));
    heard.clear();
    SendMessageA(c, CB_SHOWDROPDOWN, TRUE, 0);
    pump();
    std::vector<std::string> items;
    for (const std::string& h : heard)
        if (h.find("field") == std::string::npos) items.push_back(h);
    // Two rows of 18 fit the list's 39: it shows the selection at the bottom.
    EXPECT_EQ(items, (std::vector<std::string>{"draw 3 9 1 box 0,0,38,18 data 0", "draw 3 9 2 box 0,18,38,36 data 77"}));
    SendMessageA(c, CB_SHOWDROPDOWN, FALSE, 0);
    pump();
    LambdaClass::current() = nullptr;
}

} // namespace
