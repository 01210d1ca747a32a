// The colour, line-style and custom combo boxes: the colours and styles
// loaded with their data, the dash-style record both ways, the custom
// box's groups and separator as items come and go, the boxes made from
// templates, the pictures of their items, client bitmaps left untouched,
// bad bitmaps, and nothing left behind over many drawings and boxes.
#include "control.h"
#include "pictures.h"
#include "sorrelin/comctl/testing.h"
#include "sorrelin/ui_testing.h"
#include "sorrelin/win32/memory.h"
#include "sorrelin/win32/testing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using sorrelin_ui::capture;
using sorrelin_ui::matches;
using sorrelin_ui::UiTest;
using sorrelin_ui::write_png;

namespace {

constexpr int kId = 9;
// CBS_HASSTRINGS makes an owner-drawn box keep its items' texts, which items_of relies on: without
// that style CB_GETLBTEXT would give back the item data instead of a string.
constexpr DWORD kOwnerDrawn = WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;

std::vector<std::string> items_of(HWND box) {
    std::vector<std::string> out;
    // CB_GETLBTEXT is given no buffer size, so an item's text must fit in 299 characters and its
    // terminator.
    char b[300];
    for (int i = 0; i < SendMessageA(box, CB_GETCOUNT, 0, 0); ++i) {
        SendMessageA(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(b));
        out.emplace_back(b);
    }
    return out;
}

// Gives each test a directory of its own, named after its suite and test, so that compiled forms
// do not overwrite one another. It must be called while a test runs, since there is no current
// test info outside one.
std::string scratch_dir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string dir = std::string(CONTROL_SCRATCH) + "/" + info->test_suite_name() + "." + info->name();
    std::filesystem::create_directories(dir);
    return dir;
}

// Turns a dialog script into a loaded resource library in three steps: write the script, run the
// resource compiler on it, load its output as data only. The result is null if the compiler or the
// load fails; otherwise the caller frees it, after destroying the dialogs made from it.
HMODULE compile(const std::string& script) {
    const std::string dir = scratch_dir();
    // The stream is a temporary, closed at the end of this statement, so the whole script is on
    // disk before the compiler opens it.
    std::ofstream(dir + "/combo.rc") << script;
    const std::string out = dir + "/combo.vlt";
    if (std::system((std::string(CONTROL_RESCOMP) + " " + dir + "/combo.rc " + out).c_str()) != 0) return nullptr;
    return LoadLibraryExA(out.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

// TRUE for WM_INITDIALOG lets the dialog set the default focus; FALSE for the rest leaves them to
// the default handling.
INT_PTR CALLBACK plain_dialog(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

// Boxes made by code in a plain framework parent.
struct Combos : UiTest {
    CWnd parent;
    void SetUp() override {
        UiTest::SetUp();
        InitCustomControls();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped at a failed assertion, so the parent may have no
        // window here.
        if (parent.m_hWnd) parent.DestroyWindow();
        UiTest::TearDown();
    }
    // Creates the box at (10, 10) in the parent. The height of 100 covers the dropped list as well
    // as the field, as usual for a drop-down box. A failed assertion leaves this helper alone, not
    // the test that called it.
    template <class Box> void make(Box& box, DWORD style = kOwnerDrawn, int width = 120) {
        ASSERT_TRUE(box.Create(style, CRect(10, 10, 10 + width, 110), &parent, kId));
    }
};

TEST_F(Combos, ColourBoxLoadsTheSixteenColoursAndSelectsByColour) {
    YColorComboBox box;
    make(box);
    const std::vector<std::string> names = {"Black",      "Blue",         "Cyan",     "Green",       "Magenta",
                                            "Red",        "Yellow",       "White",    "Dark Blue",   "Dark Cyan",
                                            "Dark Green", "Dark Magenta", "Dark Red", "Dark Yellow", "Grey",
                                            "Light Grey"};
    // In the order of the names above. A COLORREF keeps red in its low byte, so 0xFF0000 is Blue
    // at index 1 and 0x0000FF is Red at index 5.
    const COLORREF colours[] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x0000FF, 0x00FFFF, 0xFFFFFF,
                                0x800000, 0x808000, 0x008000, 0x800080, 0x000080, 0x008080, 0x808080, 0xC0C0C0};
    EXPECT_EQ(items_of(box.m_hWnd), names);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(box.GetItemData(i), colours[i]) << i;

    EXPECT_EQ(box.SetCurrentColor(0x0000FF), 5);
    EXPECT_EQ(box.GetCurrentColor(), 0x0000FFu);
    // No item has this colour, so the selection made above must be cleared rather than kept.
    // GetCurrentColor then answers 0xFFFFFFFF, which differs from White, 0xFFFFFF.
    box.SetCurrentColor(0x123456);
    EXPECT_EQ(box.GetCurSel(), CB_ERR);
    EXPECT_EQ(box.GetCurrentColor(), 0xFFFFFFFFu);

    // A sorted box puts a name in its place, with its colour.
    YColorComboBox sorted;
    ASSERT_TRUE(sorted.Create(kOwnerDrawn | CBS_SORT, CRect(10, 40, 130, 140), &parent, kId + 1));
    // The index returned must be the place after sorting, because the colour is read back at that
    // index: Brown comes after Black (0) and Blue (1) and before Cyan.
    const int at = sorted.AddColor(0x123456, "Brown");
    EXPECT_EQ(at, 2); // Black, Blue, Brown
    EXPECT_EQ(sorted.GetItemData(at), 0x123456u);
    EXPECT_EQ(sorted.SetCurrentColor(0x123456), at);
}

TEST_F(Combos, StyleBoxMapsEveryStyleToItsRecordAndBack) {
    YStyleComboBox box;
    make(box, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST);
    const std::vector<std::string> names = {"Solid",        "Dashed",    "Dotted",        "Dash Dot",
                                            "Dash Dot Dot", "Long Dash", "Long Dash Dot", "Short Dash",
                                            "Centre",       "Hidden",    "Phantom"};
    EXPECT_EQ(items_of(box.m_hWnd), names);

    // The record starts with recognisable values, so the comparison below shows that GetDashStyle
    // with nothing selected returns 0 and writes nothing into it.
    tagDashStyleStr untouched{7, 7, {1, 2, 3, 4, 5, 6}}, record = untouched;
    EXPECT_EQ(box.GetDashStyle(&record), 0);
    EXPECT_EQ(std::memcmp(&record, &untouched, sizeof record), 0);
    // A full round trip for each style: the record selects item i, and the selection gives back
    // the same bytes. Landing on i each time also shows that no earlier style is taken for a later
    // one.
    for (int i = 0; i < 11; ++i) {
        box.SetDashStyle(kDashStyles[i]);
        EXPECT_EQ(box.GetCurSel(), i);
        ASSERT_EQ(box.GetDashStyle(&record), 1) << i;
        EXPECT_EQ(std::memcmp(&record, &kDashStyles[i], sizeof record), 0) << i;
    }
    // A pattern of no style clears the selection.
    box.SetDashStyle(tagDashStyleStr{2, 0, {}});
    // The loop above left item 10 selected, so CB_ERR can come only from the unmatched pattern.
    EXPECT_EQ(box.GetCurSel(), CB_ERR);
}

// One call of AddItem: sorted 0 puts the text at the end of the top group, 1 puts it in its sorted
// place below that group. An expected index of -1 means the text is refused.
struct Add {
    const char* text;
    int sorted;
    int expected; // the index returned
};

TEST_F(Combos, CustomBoxKeepsItsTopGroupThenTheSortedOnesAndRefusesPrefixes) {
    // The separator is the index of the last item of the top group, or -1 without one. In the
    // first case Zeta and alpha take 0 and 1 in order of arrival, Mid goes to 2, beta to 2 ahead
    // of Mid (case is ignored), and Omega to 2 as the new end of the top group, which leaves the
    // separator at 2. A text is refused if an item begins with it, whatever its case, but a longer
    // text than an existing item is accepted.
    const struct {
        const char* name;
        std::vector<Add> adds;
        std::vector<std::string> items;
        int separator;
    } kCases[] = {
        {"two unsorted then sorted",
         {{"Zeta", 0, 0}, {"alpha", 0, 1}, {"Mid", 1, 2}, {"beta", 1, 2}, {"Omega", 0, 2}},
         {"Zeta", "alpha", "Omega", "beta", "Mid"},
         2},
        {"sorted first", {{"b", 1, 0}, {"A", 1, 0}, {"z", 0, 0}}, {"z", "A", "b"}, 0},
        {"a text that begins an item", {{"Line weight", 1, 0}, {"LINE", 1, -1}, {"line w", 0, -1}}, {"Line weight"}, -1},
        {"an item that begins the text", {{"Line", 1, 0}, {"Line weight", 1, 1}}, {"Line", "Line weight"}, -1},
        {"empty texts", {{"abc", 1, 0}, {"", 0, 0}, {nullptr, 0, -1}, {"", 1, -1}, {"x", 0, 1}}, {"", "x", "abc"}, 1},
    };
    for (const auto& c : kCases) {
        YCustomComboBox box;
        make(box);
        for (const Add& a : c.adds)
            EXPECT_EQ(box.AddItem(a.text, a.sorted, nullptr), a.expected) << c.name << ": " << (a.text ? a.text : "null");
        EXPECT_EQ(items_of(box.m_hWnd), c.items) << c.name;
        EXPECT_EQ(box.m_nSeparatorIndex, c.separator) << c.name;
        box.DestroyWindow();
    }
}

TEST_F(Combos, CustomBoxTurnsAddsAndInsertsIntoSortedItems) {
    YCustomComboBox box;
    make(box);
    ASSERT_EQ(box.AddItem("top", 0, nullptr), 0);
    // Plain adds count as sorted ones, so pear goes below the top group although it would sort
    // before "top"; apple then takes index 1 and moves pear to 2.
    EXPECT_EQ(box.AddString("pear"), 1);
    EXPECT_EQ(box.InsertString(0, "apple"), 1); // the index is ignored
    // The raw message follows the same rules as the methods: PEA begins pear when case is ignored,
    // so it is refused with -1.
    EXPECT_EQ(SendMessageA(box.m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("PEA")), -1);
    EXPECT_EQ(items_of(box.m_hWnd), (std::vector<std::string>{"top", "apple", "pear"}));
    EXPECT_EQ(box.m_nSeparatorIndex, 0);
}

TEST_F(Combos, CustomBoxSeparatorFollowsDeletionsAndTheReset) {
    YCustomComboBox box;
    make(box);
    box.AddItem("A", 0, nullptr);
    box.AddItem("B", 0, nullptr);
    box.AddItem("s", 1, nullptr);
    // A and B form the top group with the separator at 1. Removing an item of that group moves the
    // separator up by one, to B at 0.
    box.DeleteString(0);
    EXPECT_EQ(box.m_nSeparatorIndex, 0);
    // A new top item goes just below the separator's item, so with the separator at 0 it gets
    // index 1, ahead of the sorted "s", which moves to 2.
    EXPECT_EQ(box.AddItem("C", 0, nullptr), 1);
    box.DeleteString(2); // below the separator: it stays
    EXPECT_EQ(box.m_nSeparatorIndex, 1);
    EXPECT_EQ(items_of(box.m_hWnd), (std::vector<std::string>{"B", "C"}));
    // The reset must forget the top group too: afterwards "t" starts the sorted part at 0, and "u"
    // still goes above it as the first top item.
    box.ResetContent();
    EXPECT_EQ(box.m_nSeparatorIndex, -1);
    EXPECT_EQ(box.AddItem("t", 1, nullptr), 0);
    EXPECT_EQ(box.AddItem("u", 0, nullptr), 0);
    EXPECT_EQ(items_of(box.m_hWnd), (std::vector<std::string>{"u", "t"}));
}

// 0x213 is CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS.
const char kForms[] = "DIALOG 101 0 0 200 100 STYLE WS_POPUP | WS_VISIBLE FONT 8 \"MS Sans Serif\"\n"
                      "{\n"
                      "  CONTROL 7 \"YColorComboBox\" WS_VISIBLE | 0x213 0 0 80 40 \"\"\n"
                      "  CONTROL 8 \"YStyleComboBox\" WS_VISIBLE | 0x3 100 0 80 40 \"\"\n"
                      "}\n";

// The list's height is compared at each drop; its items are drawn elsewhere.
TEST_F(Combos, TemplateBoxesAreTheirClassesWithFittedFieldsAndAListThatGrowsOnce) {
    const HMODULE res = compile(kForms);
    ASSERT_NE(res, nullptr);
    const HWND d = CreateDialogParamA(res, MAKEINTRESOURCE(101), nullptr, plain_dialog, 0);
    ASSERT_NE(d, nullptr);
    const struct {
        int id;
        int items;
    } kBoxes[] = {{7, 16}, {8, 11}};
    for (const auto& b : kBoxes) {
        const HWND box = GetDlgItem(d, b.id);
        // FromHandle returns the lasting object attached to a window, or a temporary plain CWnd if
        // there is none. The casts below therefore fail unless the template really produced an
        // object of the box's own class.
        CWnd* object = CWnd::FromHandle(box);
        if (b.id == 7) EXPECT_NE(dynamic_cast<YColorComboBox*>(object), nullptr);
        else EXPECT_NE(dynamic_cast<YStyleComboBox*>(object), nullptr);
        EXPECT_EQ(SendMessageA(box, CB_GETCOUNT, 0, 0), b.items) << b.id;
        // The dialog's 8-point face is 13 high, the system font 16.
        EXPECT_EQ(SendMessageA(box, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 13 + 13 / 2) << b.id;
        RECT dropped{}, r;
        SendMessageA(box, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
        GetWindowRect(box, &r);
        // The dropped rectangle covers the field and the list, so what lies below the window's
        // bottom is the list height asked for. It is measured before the first drop, which changes
        // the height.
        const LONG asked = dropped.bottom - r.bottom;
        ASSERT_GT(asked, 0);
        for (int drop = 0; drop < 2; ++drop) {
            SendMessageA(box, CB_SHOWDROPDOWN, TRUE, 0);
            pump();
            // The dropped list is a window of its own, found here by a point just under the field.
            const HWND list = WindowFromPoint(POINT{r.left + 5, r.bottom + 5});
            ASSERT_NE(list, box);
            RECT l;
            GetWindowRect(list, &l);
            // The first drop is 150 higher than asked; the second must have the asked height
            // again, so the addition does not pile up.
            EXPECT_EQ(l.bottom - l.top, asked + (drop == 0 ? 150 : 0)) << b.id << " drop " << drop;
            SendMessageA(box, CB_SHOWDROPDOWN, FALSE, 0);
            pump();
        }
    }
    DestroyWindow(d);
    FreeLibrary(res);
}

// The scheme's colours as a .pix palette: w window, t window text, h
// highlight, H highlight text, # black; '?' marks text.
unsigned rgb(COLORREF c) {
    // Swaps the byte order: a COLORREF has red lowest, the pictures have it highest, so 0x0000FF
    // becomes 0xFF0000.
    return static_cast<unsigned>(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
}

// Builds the text of an expected picture: size, palette, then one line of characters for each
// pixel row. The entries in extra need their own line ends, as the rows follow directly.
std::string picture(int width, const std::vector<std::string>& rows, const std::string& extra = "") {
    char s[160];
    std::snprintf(s, sizeof s, "pix %d %zu\nw %06X\nt %06X\nh %06X\nH %06X\n# 000000\n", width, rows.size(),
                  rgb(GetSysColor(COLOR_WINDOW)), rgb(GetSysColor(COLOR_WINDOWTEXT)),
                  rgb(GetSysColor(COLOR_HIGHLIGHT)), rgb(GetSysColor(COLOR_HIGHLIGHTTEXT)));
    std::string out = s + extra;
    for (const std::string& r : rows)
        out += r + "\n";
    return out;
}

// Spells a pixel row as runs of characters: 16 of 'w', 6 of '#' and 16 of 'w' make a row 38 wide.
std::string row(std::initializer_list<std::pair<char, int>> runs) {
    std::string s;
    for (const auto& [c, n] : runs)
        s.append(static_cast<size_t>(n), c);
    return s;
}

// A 6 by 4 client bitmap: black frame, white inside, a red pixel.
HBITMAP client_bitmap() {
    uint32_t bits[4 * 6];
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            bits[y * 6 + x] = (x == 0 || y == 0 || x == 5 || y == 3) ? 0x000000 : 0xFFFFFF;
    // The pixel at x 2, y 1. These are raw 32-bit pixels with red in the high byte, so this is
    // red, unlike the same number in a COLORREF.
    bits[1 * 6 + 2] = 0xFF0000;
    return CreateBitmap(6, 4, 1, 32, bits);
}

std::vector<uint32_t> bits_of(HBITMAP b) {
    // 6 by 4 pixels of four bytes each: 24 values, 96 bytes.
    std::vector<uint32_t> out(24);
    EXPECT_EQ(GetBitmapBits(b, 96, out.data()), 96);
    return out;
}

// Items of the list are as high as the system font + 2: 18.
TEST_F(Combos, CustomItemsDrawTheirBitmapThroughAMaskAndLeaveTheClientsBitmap) {
    YCustomComboBox box;
    make(box, kOwnerDrawn, 40);
    const HBITMAP bitmap = client_bitmap();
    const std::vector<uint32_t> before = bits_of(bitmap);
    ASSERT_EQ(box.AddItem("", 0, bitmap), 0);
    ASSERT_EQ(box.AddItem("x", 1, bitmap), 1);
    SendMessageA(box.m_hWnd, CB_SHOWDROPDOWN, TRUE, 0);
    pump();
    RECT r;
    box.GetWindowRect(&r);
    const HWND list = WindowFromPoint(POINT{r.left + 5, r.bottom + 5});
    ASSERT_NE(list, box.m_hWnd);
    ASSERT_EQ(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0), 18);
    auto look = capture(list, RECT{0, 0, 38, 36});
    write_png(look, "custom_list");
    // Item 0, without text: the bitmap centred (x 16, y 7), white showing
    // the window colour; the separator on row bottom - 2. Item 1
    // starts with the line on its top row, its bitmap at x 2.
    std::vector<std::string> rows;
    for (int y = 0; y < 18; ++y) {
        // With 18 rows the separator is on row 16. The bitmap is centred at (38 - 6) / 2 = 16
        // across and (18 - 4) / 2 = 7 down, so its frame takes rows 7 and 10 and its red pixel
        // lands at x 18, y 8.
        if (y == 16) rows.push_back(row({{'#', 38}}));
        else if (y == 7 || y == 10) rows.push_back(row({{'w', 16}, {'#', 6}, {'w', 16}}));
        else if (y == 8) rows.push_back(row({{'w', 16}, {'#', 1}, {'w', 1}, {'r', 1}, {'w', 2}, {'#', 1}, {'w', 16}}));
        else if (y == 9) rows.push_back(row({{'w', 16}, {'#', 1}, {'w', 4}, {'#', 1}, {'w', 16}}));
        else rows.push_back(row({{'w', 38}}));
    }
    EXPECT_TRUE(matches(capture(list, RECT{0, 0, 38, 18}), picture(38, rows, "r FF0000\n")));
    std::vector<std::string> second = {row({{'#', 38}})};
    for (int y = 1; y < 18; ++y) {
        const bool frame = y == 7 || y == 10;
        const std::string bitmapRow = frame ? "######" : y == 8 ? "#wrww#" : y == 9 ? "#wwww#" : "wwwwww";
        // Two columns of margin, six of bitmap and 30 left open for the text make up the 38.
        second.push_back("ww" + bitmapRow + std::string(30, '?'));
    }
    EXPECT_TRUE(matches(capture(list, RECT{0, 18, 38, 36}), picture(38, second, "r FF0000\n")));

    // Selected: the copy recoloured, white to the highlight.
    SendMessageA(list, WM_MOUSEMOVE, 0, MAKELPARAM(20, 1 + 18 + 5));
    pump();
    // The list is closed and dropped again with item 1 as the selection, so that it is drawn in
    // the selected state. The list window belongs to the box and outlives the closing, so its
    // handle still holds.
    SendMessageA(box.m_hWnd, CB_SHOWDROPDOWN, FALSE, 0);
    box.SetCurSel(1);
    SendMessageA(box.m_hWnd, CB_SHOWDROPDOWN, TRUE, 0);
    pump();
    look = capture(list, RECT{0, 18, 38, 36});
    write_png(look, "custom_selected");
    std::vector<std::string> selected = {row({{'#', 38}})};
    for (int y = 1; y < 18; ++y) {
        const bool frame = y == 7 || y == 10;
        // Black turns into the highlight text colour and white into the highlight, while the red
        // pixel keeps its colour.
        const std::string bitmapRow = frame ? "HHHHHH" : y == 8 ? "HhrhhH" : y == 9 ? "HhhhhH" : "hhhhhh";
        selected.push_back("hh" + bitmapRow + std::string(30, '?'));
    }
    EXPECT_TRUE(matches(look, picture(38, selected, "r FF0000\n")));
    SendMessageA(box.m_hWnd, CB_SHOWDROPDOWN, FALSE, 0);
    pump();
    // The recolouring must have worked on a copy: the caller's bitmap still has the pixels read
    // before the first drawing.
    EXPECT_EQ(bits_of(bitmap), before);
    box.DestroyWindow();
    DeleteObject(bitmap);
}

TEST_F(Combos, ABadBitmapLeavesTheTextAloneAndNothingLeaks) {
    const int objects = SorrelinGdiObjectCount(0), globals = SorrelinGlobalCount(), lists = SorrelinImageListCount();
    YCustomComboBox box;
    make(box, kOwnerDrawn, 40);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 6, 4, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP deep = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(deep, nullptr);
    // Three handles that must count as no bitmap: a GDI object of another kind, a bitmap with 24
    // bits a pixel, and a number that was never returned as a handle. The items are still added
    // with their texts.
    box.AddItem("a", 0, reinterpret_cast<HBITMAP>(brush));
    box.AddItem("b", 0, deep);
    box.AddItem("c", 0, reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(0x1234)));
    SendMessageA(box.m_hWnd, CB_SHOWDROPDOWN, TRUE, 0);
    pump();
    RECT r;
    box.GetWindowRect(&r);
    const HWND list = WindowFromPoint(POINT{r.left + 5, r.bottom + 5});
    // Each text where it stands without a bitmap (x 7), nothing left of it
    // (the rows above the separator's).
    for (int i = 0; i < 3; ++i) {
        // All three are top items, so the separator is on the last one, on its row 16; the top 14
        // rows of each item stay clear of it.
        const auto look = capture(list, RECT{0, 18 * i, 7, 18 * i + 14});
        const std::vector<std::string> rows(14, "wwwwwww");
        EXPECT_TRUE(matches(look, picture(7, rows))) << i;
    }
    SendMessageA(box.m_hWnd, CB_SHOWDROPDOWN, FALSE, 0);
    pump();
    box.DestroyWindow();
    DeleteObject(brush);
    DeleteObject(deep);
    EXPECT_EQ(SorrelinGdiObjectCount(0), objects);
    EXPECT_EQ(SorrelinGlobalCount(), globals);
    EXPECT_EQ(SorrelinImageListCount(), lists);
}

TEST_F(Combos, DrawingsAndBoxesLeaveNoObjectMemoryOrImageListBehind) {
    // The counts are taken before the bitmap and the boxes exist but after SetUp made the parent,
    // so they must come out equal once everything made in this test is gone.
    const int objects = SorrelinGdiObjectCount(0), windows = SorrelinWindowCount(), globals = SorrelinGlobalCount(),
              lists = SorrelinImageListCount();
    const HBITMAP bitmap = client_bitmap();
    {
        YCustomComboBox box;
        make(box, kOwnerDrawn, 40);
        box.AddItem("a", 0, bitmap);
        box.AddItem("b", 1, bitmap);
        box.SetCurSel(0);
        SendMessageA(box.m_hWnd, CB_SHOWDROPDOWN, TRUE, 0);
        RECT r;
        box.GetWindowRect(&r);
        const HWND list = WindowFromPoint(POINT{r.left + 5, r.bottom + 5});
        for (int i = 0; i < 500; ++i) { // two item drawings each
            InvalidateRect(list, nullptr, TRUE);
            // InvalidateRect only marks the list as stale; UpdateWindow paints it at once. Without
            // it the 500 rounds would merge into a single painting and hide a leak in each
            // drawing.
            UpdateWindow(list);
        }
        SendMessageA(box.m_hWnd, CB_SHOWDROPDOWN, FALSE, 0);
        pump();
    }
    for (int i = 0; i < 100; ++i) {
        YColorComboBox colours;
        make(colours);
        YStyleComboBox styles;
        make(styles, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST);
        YCustomComboBox custom;
        make(custom);
        custom.AddItem("a", 0, bitmap);
        // Lets the boxes paint before their destructors remove them at the end of the round.
        pump();
    }
    pump();
    DeleteObject(bitmap);
    EXPECT_EQ(SorrelinGdiObjectCount(0), objects);
    EXPECT_EQ(SorrelinWindowCount(), windows);
    EXPECT_EQ(SorrelinGlobalCount(), globals);
    EXPECT_EQ(SorrelinImageListCount(), lists);
}

} // namespace

namespace {

// A colour item drawn into a 50 by 24 window-coloured DIB section.
struct ColourItem {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP target = nullptr;
    HGDIOBJ old = nullptr;
    uint32_t* bits = nullptr;
    ColourItem() {
        BITMAPINFO info{};
        // The negative height makes the rows run from the top down, so pixel (x, y) is bits[y * 50
        // + x], the order in which image() copies them.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 50, -24, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        target = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        old = SelectObject(dc, target);
        std::fill(bits, bits + 50 * 24, rgb(GetSysColor(COLOR_WINDOW)));
    }
    ~ColourItem() {
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first.
        SelectObject(dc, old);
        DeleteObject(target);
        DeleteDC(dc);
    }
    // Fills in what the system would send to the owner of the box and calls DrawItem directly, so
    // rectangle, action and state are free to choose. The item's data carries its colour.
    void draw(YColorComboBox& box, int index, RECT r, UINT action, UINT state) {
        DRAWITEMSTRUCT d{};
        d.CtlType = ODT_COMBOBOX;
        d.itemID = static_cast<UINT>(index);
        d.itemAction = action;
        d.itemState = state;
        d.hwndItem = box.m_hWnd;
        d.hDC = dc;
        d.rcItem = r;
        d.itemData = box.GetItemData(index);
        box.DrawItem(&d);
    }
    sorrelin_ui::Image image() const { return sorrelin_ui::Image{50, 24, std::vector<uint32_t>(bits, bits + 50 * 24)}; }
};

// Rows of a sample square of side (in) at column left (in), the item's
// text from column text (in) to 50 marked '?'.
std::vector<std::string> sample_rows(int top, int left, int side, int text) {
    std::vector<std::string> rows(24, std::string(50, 'w'));
    for (int y = top; y < top + side; ++y)
        for (int x = left; x < left + side; ++x) {
            const bool edge = y == top || y == top + side - 1 || x == left || x == left + side - 1;
            rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = edge ? '#' : 'r';
        }
    for (auto& r : rows)
        std::fill(r.begin() + text, r.end(), '?');
    return rows;
}

TEST_F(Combos, ColourItemsShowTheirSampleShrunkInTheListAndGrownInTheField) {
    YColorComboBox box;
    make(box);
    const int red = 5; // 0x0000FF
    {
        ColourItem item;
        item.draw(box, red, RECT{0, 2, 48, 20}, ODA_DRAWENTIRE, 0); // a list item 18 high
        write_png(item.image(), "list_item");
        // The square (0, 2)-(18, 20) shrunk by one; the text from 17 + 5.
        EXPECT_TRUE(matches(item.image(), picture(50, sample_rows(3, 1, 16, 22), "r FF0000\n")));
    }
    {
        ColourItem item;
        // The sample grown to (2, 2)-(22, 22) has a side of 20. The text begins 5 to the right of
        // it, at 27, as it does in the list with 17 + 5 = 22.
        item.draw(box, red, RECT{3, 3, 48, 21}, ODA_DRAWENTIRE, ODS_COMBOBOXEDIT);
        write_png(item.image(), "field");
        // The square (3, 3)-(21, 21) grown by one.
        EXPECT_TRUE(matches(item.image(), picture(50, sample_rows(2, 2, 20, 27), "r FF0000\n")));
    }
    {
        ColourItem item;
        item.draw(box, red, RECT{0, 2, 48, 20}, ODA_DRAWENTIRE, ODS_SELECTED | ODS_FOCUS);
        write_png(item.image(), "selected");
        EXPECT_TRUE(matches(item.image(), picture(50, sample_rows(3, 1, 16, 22), "r FF0000\n")));
        // Inside the focus rectangle, left of the name: the highlight.
        EXPECT_EQ(item.image().at(23, 4), rgb(GetSysColor(COLOR_HIGHLIGHT)));
        // The rectangle covers x 22 to 47, which is 26 columns; with every other pixel inverted,
        // 13 of them show the highlight's complement.
        int dotted = 0; // the focus rectangle's dotted top row, inverted
        for (int x = 22; x < 48; ++x)
            dotted += item.image().at(x, 2) == (rgb(GetSysColor(COLOR_HIGHLIGHT)) ^ 0xFFFFFF);
        EXPECT_EQ(dotted, 13);
        // This drawing goes over the same pixels, so the highlight and the focus dots must be
        // painted out, not merely left undrawn.
        item.draw(box, red, RECT{0, 2, 48, 20}, ODA_SELECT, 0);
        write_png(item.image(), "deselected");
        EXPECT_EQ(item.image().at(23, 4), rgb(GetSysColor(COLOR_WINDOW)));
        EXPECT_EQ(item.image().at(23, 2), rgb(GetSysColor(COLOR_WINDOW)));
    }
}

TEST_F(Combos, AParentMayDestroyACustomBoxOnItsSelectionChange) {
    struct Killer : CWnd {
        HWND box = nullptr;
        BOOL OnCommand(WPARAM wParam, LPARAM) override {
            // The box is destroyed from inside its own notification, so its code resumes after its
            // window has gone. The IsWindow test keeps a later notification from destroying it
            // twice.
            if (HIWORD(wParam) == CBN_SELCHANGE && ::IsWindow(box)) ::DestroyWindow(box);
            return TRUE;
        }
    } owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
    auto* box = new YCustomComboBox;
    ASSERT_TRUE(box->Create(kOwnerDrawn, CRect(0, 0, 80, 100), &owner, kId));
    // A copy of the handle, because the object loses its own when the window is destroyed, and the
    // check below still needs it.
    owner.box = box->m_hWnd;
    const HBITMAP bitmap = client_bitmap();
    box->AddItem("a", 0, bitmap);
    box->AddItem("b", 1, bitmap);
    // The key goes to the window with the focus. Nothing is selected yet, so the down key changes
    // the selection and sends the notification.
    box->SetFocus();
    key(VK_DOWN);
    pump();
    EXPECT_FALSE(::IsWindow(owner.box));
    // A box made by code does not delete itself with its window; the object is still the test's to
    // delete.
    delete box;
    owner.DestroyWindow();
    DeleteObject(bitmap);
}


// Live boxes of a dialog drawn by the combo box itself: the colour box's
// owner-drawn field, the style box's plain field and its dropped list.
TEST_F(Combos, LiveBoxesDrawTheOwnerDrawnFieldAndThePlainItems) {
    const HMODULE res = compile(kForms);
    ASSERT_NE(res, nullptr);
    // A framework dialog: it hands the owner-drawing back to the box.
    const HINSTANCE before = AfxGetResourceHandle();
    // CDialog looks up its template through the framework's resource handle, which points to the
    // compiled form for this call and is then put back.
    AfxSetResourceHandle(res);
    CDialog dialog;
    ASSERT_TRUE(dialog.Create(101u));
    AfxSetResourceHandle(before);
    const HWND colour = GetDlgItem(dialog.m_hWnd, 7), style = GetDlgItem(dialog.m_hWnd, 8);
    SendMessageA(colour, CB_SETCURSEL, 5, 0); // Red
    SendMessageA(style, CB_SETCURSEL, 1, 0);  // Dashed
    pump();
    // Compares a whole window with its stored picture, and writes the PNG first so that there is
    // an image to look at when they differ.
    const auto check = [](HWND w, const std::string& name) {
        const sorrelin_ui::Image image = capture(w);
        write_png(image, name);
        EXPECT_TRUE(matches(image, control_pictures::picture("combo_" + name + ".pix"))) << name;
    };
    check(colour, "colour_field");
    check(style, "style_field");
    SendMessageA(style, CB_SHOWDROPDOWN, TRUE, 0);
    pump();
    RECT r;
    GetWindowRect(style, &r);
    const HWND list = WindowFromPoint(POINT{r.left + 5, r.bottom + 5});
    ASSERT_NE(list, style);
    check(list, "style_list");
    SendMessageA(style, CB_SHOWDROPDOWN, FALSE, 0);
    pump();
    dialog.DestroyWindow();
    FreeLibrary(res);
}

// A dialog that destroys whichever box changed its selection: the boxes
// made from the template delete their objects with their windows.
INT_PTR CALLBACK destroying_dialog(HWND d, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
        // The low word of wParam is the id of the box that sent the notification, so one procedure
        // serves both boxes.
        const HWND box = GetDlgItem(d, LOWORD(wParam));
        if (box) DestroyWindow(box);
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

TEST_F(Combos, ADialogMayDestroyAColourOrStyleBoxOnItsSelectionChange) {
    const HMODULE res = compile(kForms);
    ASSERT_NE(res, nullptr);
    for (int id : {7, 8}) {
        // A new dialog for each id, since the pass before destroyed one of the boxes along with
        // its object.
        const HWND d = CreateDialogParamA(res, MAKEINTRESOURCE(101), nullptr, destroying_dialog, 0);
        ASSERT_NE(d, nullptr);
        const HWND box = GetDlgItem(d, id);
        SetFocus(box);
        key(VK_DOWN); // by the keyboard
        pump();
        EXPECT_FALSE(IsWindow(box)) << id;
        DestroyWindow(d);
    }
    const HWND d = CreateDialogParamA(res, MAKEINTRESOURCE(101), nullptr, destroying_dialog, 0);
    ASSERT_NE(d, nullptr);
    const HWND box = GetDlgItem(d, 7);
    SendMessageA(box, CB_SHOWDROPDOWN, TRUE, 0); // by a click in the dropped list
    pump();
    RECT r;
    GetWindowRect(box, &r);
    const HWND list = WindowFromPoint(POINT{r.left + 5, r.bottom + 30});
    ASSERT_NE(list, box);
    // The click selects an item in the list, so the box is destroyed while the mouse input of its
    // dropped list is still being handled, a different path from the key above.
    click(list, 5, 28);
    pump();
    EXPECT_FALSE(IsWindow(box));
    DestroyWindow(d);
    FreeLibrary(res);
}

} // namespace
