// The owner-drawn lists by scripted input: what the list asks its owner to
// draw and in what order, the pictures of bitmap and text items in each
// state in the classic and a dark scheme, the check-list box's toggles and
// notifications, its states following the items, and nothing left behind.
// Pictures use the scheme's colours: w window, t window text, h highlight,
// H highlight text; '?' marks text, whose colours are checked apart.
#include "control.h"
#include "sorrelin/ui_testing.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

using sorrelin_ui::capture;
using sorrelin_ui::matches;

namespace {

using Names = std::vector<std::string>;
// The lists' child id. It comes back as the wParam of WM_NOTIFY and as idFrom in the record, where
// the toggle test looks for it.
constexpr UINT kId = 5;

// Only the selected and focus bits are put into words, so other state bits do not disturb the
// comparisons; neither bit gives "-".
std::string states_of(UINT s) {
    std::string out;
    if (s & ODS_SELECTED) out += "sel";
    if (s & ODS_FOCUS) out += out.empty() ? "focus" : ",focus";
    return out.empty() ? "-" : out;
}

std::string draw_entry(const DRAWITEMSTRUCT& d) {
    // Compared for equality, not as bit flags, so a call that combined two actions would show up
    // as "?".
    const char* action = d.itemAction == ODA_DRAWENTIRE ? "entire"
                         : d.itemAction == ODA_SELECT   ? "select"
                         : d.itemAction == ODA_FOCUS    ? "focus"
                                                        : "?";
    char s[96];
    // itemID is unsigned; the cast turns the all-ones id of an empty list into the -1 that the
    // focus test expects.
    std::snprintf(s, sizeof s, "draw %d %s %s %ld,%ld,%ld,%ld", static_cast<int>(d.itemID), action,
                  states_of(d.itemState).c_str(), static_cast<long>(d.rcItem.left),
                  static_cast<long>(d.rcItem.top), static_cast<long>(d.rcItem.right),
                  static_cast<long>(d.rcItem.bottom));
    return s;
}

// A list that logs what it is asked to measure and draw, and which
// messages reach the list's own procedure.
template <typename Base> class Logged : public Base {
  public:
    using Base::Base;
    Names log;
    // Messages that Base's handlers pass on end up here. One that a handler swallows does not,
    // which is how the tests tell whether the list box itself had an input.
    std::vector<UINT> defaults;
    // Base fills in itemHeight, so it has to run before the height is logged.
    void MeasureItem(LPMEASUREITEMSTRUCT m) override {
        Base::MeasureItem(m);
        log.push_back("measure " + std::to_string(m->itemHeight));
    }
    void DrawItem(LPDRAWITEMSTRUCT d) override {
        log.push_back(draw_entry(*d));
        Base::DrawItem(d);
    }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        defaults.push_back(message);
        return Base::DefWindowProc(message, wParam, lParam);
    }
    // Hands over the log and leaves it empty, so each check sees just the calls since the one
    // before.
    Names take() {
        Names out;
        out.swap(log);
        return out;
    }
};

// A notification with its record copied, because the pointer in lParam is good only while the
// message is being handled.
struct Heard {
    WPARAM id;
    NMCHECKBOX record;
};

class Parent : public CWnd {
  public:
    std::vector<Heard> heard;
    bool destroy_list = false;
    afx_msg LRESULT OnNotifyMessage(WPARAM wp, LPARAM lp) {
        // The record is stored before the list can be destroyed, so the test still finds it after
        // the sender is gone.
        heard.push_back(Heard{wp, *reinterpret_cast<const NMCHECKBOX*>(lp)});
        if (destroy_list) ::DestroyWindow(reinterpret_cast<const NMHDR*>(lp)->hwndFrom);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Parent, CWnd)
ON_MESSAGE(WM_NOTIFY, OnNotifyMessage)
END_MESSAGE_MAP()

constexpr DWORD kBitmapStyle = WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT;
// An owner-drawn list box keeps only item data unless it has LBS_HASSTRINGS, and the check lists
// are filled with texts. LBS_NOINTEGRALHEIGHT, in both styles, keeps the height a test asks for
// instead of trimming it to whole items.
constexpr DWORD kCheckStyle = kBitmapStyle | LBS_HASSTRINGS;

struct Lists : sorrelin_ui::UiTest {
    Parent parent;
    void SetUp() override {
        UiTest::SetUp();
        // Visible, so that the child lists get painted, and larger than the largest of them, 60 by
        // 48, so that none is clipped.
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150, nullptr, nullptr));
    }
    void TearDown() override {
        if (parent.m_hWnd) parent.DestroyWindow();
        UiTest::TearDown();
    }
    template <typename List> void make(List& list, DWORD style, int width, int height) {
        // ASSERT returns from make() only, so after a failed Create the test itself goes on. With
        // no border in the styles, width and height are the client area that the pictures cover.
        ASSERT_TRUE(list.Create(style, CRect(0, 0, width, height), &parent, kId));
    }
};

unsigned rgb(int index) {
    const COLORREF c = GetSysColor(index);
    return static_cast<unsigned>(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
}

// The scheme's colours as a .pix palette for the letters above.
std::string palette() {
    char s[96];
    // The colours are read at the time of the call, so a picture has to be built after its scheme
    // is set.
    std::snprintf(s, sizeof s, "w %06X\nt %06X\nh %06X\nH %06X\n", rgb(COLOR_WINDOW), rgb(COLOR_WINDOWTEXT),
                  rgb(COLOR_HIGHLIGHT), rgb(COLOR_HIGHLIGHTTEXT));
    return s;
}

std::string picture(int width, const std::vector<std::string>& rows) {
    // The height comes from the number of rows, so the blocks a test puts together must add up to
    // the list's height: 8 + 1 + 8 + 17 gives 34.
    std::string s = "pix " + std::to_string(width) + " " + std::to_string(rows.size()) + "\n" + palette();
    for (const std::string& r : rows)
        s += r + "\n";
    return s;
}

std::vector<std::string> repeat(int n, const std::string& row) {
    return std::vector<std::string>(static_cast<size_t>(n), row);
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string operator*(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Text in x0..x1, y0..y1 (exclusive ends) of image: only ground and ink
// (system colour indices, in), and some ink.
::testing::AssertionResult text_in(const sorrelin_ui::Image& image, int x0, int y0, int x1, int y1,
                                   int ground, int ink) {
    const uint32_t g = rgb(ground), k = rgb(ink);
    bool inked = false;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = image.at(x, y);
            // A third colour fails, so smoothed glyph edges would not pass; the shapes of the
            // glyphs are left open.
            if (p != g && p != k)
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << std::hex << p;
            // With ink and ground equal a pixel would match both, so nothing counts as text then.
            inked |= p == k && k != g;
        }
    return inked ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "no text drawn";
}

// A dark scheme: black window, white text, other highlight colours.
void dark_scheme() {
    // Paired by position with the colours below. The four differ from each other, so drawing with
    // the wrong one shows.
    const INT indices[] = {COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT};
    const COLORREF colours[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 96, 0), RGB(255, 255, 0)};
    ASSERT_TRUE(SetSysColors(4, indices, colours));
}

using Schemes = std::vector<std::pair<const char*, void (*)()>>;
// classic sets nothing and relies on the colours a test starts with. It has to come first, since
// the dark colours stay set after their pass.
const Schemes kSchemes = {{"classic", [] {}}, {"dark", dark_scheme}};

TEST_F(Lists, OwnerIsAskedToMeasureOnceAndToDrawEachChange) {
    Logged<YCheckBox> list;
    make(list, kCheckStyle, 60, 48);
    // LBS_OWNERDRAWFIXED asks for one height for all items during creation, so the entry is there
    // before an item is added.
    EXPECT_EQ(list.take(), (Names{"measure 16"}));
    list.AddString("a");
    list.AddString("b");
    Logged<YCheckBox> empty;
    make(empty, kCheckStyle, 60, 48);
    empty.take();
    // Gets the painting caused by the set-up out of the way, so the first step starts with an
    // empty log.
    pump();
    list.take();

    // The steps build on each other: each starts with the selection, focus and checks that the one
    // before left. Items are 16 high, so y 20 is in item 1; x 30 is on its text and x 5 in its
    // box.
    const struct {
        const char* what;
        std::function<void()> act;
        Names expected;
    } steps[] = {
        {"paint",
         [&] {
             list.Invalidate();
             list.UpdateWindow();
         },
         {"draw 0 entire - 0,0,60,16", "draw 1 entire - 0,16,60,32"}},
        {"click on the text selects and takes the focus",
         [&] { click(list.m_hWnd, 30, 20); },
         {"draw 1 select sel,focus 0,16,60,32", "draw 1 focus sel,focus 0,16,60,32"}},
        {"up moves the selection",
         [&] { key(VK_UP); },
         {"draw 1 focus sel 0,16,60,32", "draw 1 select - 0,16,60,32", "draw 0 select sel,focus 0,0,60,16",
          "draw 0 focus sel,focus 0,0,60,16"}},
        {"repainted with the focus",
         [&] {
             // With the focus in the list, a repaint draws the items and then makes a separate
             // focus call for the selected one.
             list.Invalidate();
             list.UpdateWindow();
         },
         {"draw 0 entire sel,focus 0,0,60,16", "draw 1 entire - 0,16,60,32",
          "draw 0 focus sel,focus 0,0,60,16"}},
        {"focus leaves", [&] { parent.SetFocus(); }, {"draw 0 focus sel 0,0,60,16"}},
        {"a click on a box repaints, takes the focus, keeps the selection",
         [&] { click(list.m_hWnd, 5, 20); },
         {"draw 0 entire sel 0,0,60,16", "draw 1 entire - 0,16,60,32", "draw 0 focus sel,focus 0,0,60,16"}},
        {"the focus goes to an empty list", [&] { empty.SetFocus(); }, {"draw 0 focus sel 0,0,60,16"}},
    };
    for (const auto& s : steps) {
        s.act();
        // Repaints that were only queued have to be delivered before the log is taken.
        pump();
        const Names got = list.take();
        EXPECT_EQ(got, s.expected) << s.what;
    }
    // An empty list still shows the focus: it asks for item -1 in the place of the first item, so
    // DrawItem must cope with an id that names no item.
    EXPECT_EQ(empty.take(), (Names{"draw -1 focus focus 0,0,60,16"}));
    parent.SetFocus();
    // No pump() before this: the focus drawing is made during the focus change itself, not in a
    // later paint.
    EXPECT_EQ(empty.take(), (Names{"draw -1 focus - 0,0,60,16"}));
    // The click on the box of item 1 checked that item but left the selection on item 0.
    EXPECT_EQ(list.GetCurSel(), 0);
    EXPECT_EQ(list.GetCheck(1), 1);
}

// Each list with a bitmap item (bitmap 155, a one-pixel bar from x 4 to 35
// on row 8 of 40 by 17) and a text item, in each state and scheme.
TEST_F(Lists, BitmapListCentresItsBitmapInEveryScheme) {
    for (const auto& [scheme, set] : kSchemes) {
        set();
        // Made anew in each pass, after the scheme is set, so that nothing painted in the colours
        // of the pass before is left.
        YBitmapListBox list;
        make(list, kBitmapStyle, 44, 34);
        ASSERT_EQ(list.AddBitmap(155), 0);
        ASSERT_EQ(list.AddBitmap(-1), 1);
        // The resource handle is state shared by the whole program, so painting bitmap items must
        // leave it as it was.
        const HINSTANCE resources = AfxGetResourceHandle();
        pump();
        EXPECT_EQ(AfxGetResourceHandle(), resources);
        const std::string W = "w", h = "h";
        // The item is 44 wide and the bitmap 40, so centring moves it by (44 - 40) / 2 = 2: the
        // bar from 4 to 35 lands on 6 to 37, leaving 6 ground, 32 ink and 6 ground.
        const auto bar = [](const std::string& g, const std::string& k) {
            return repeat(8, g * 44) + repeat(1, g * 6 + k * 32 + g * 6) + repeat(8, g * 44);
        };
        auto look = capture(list.m_hWnd);
        // The picture checks the bitmap item exactly and skips the text item, which text_in()
        // below checks by its colours.
        EXPECT_TRUE(matches(look, picture(44, bar(W, "t") + repeat(17, std::string("?") * 44)))) << scheme;
        EXPECT_TRUE(text_in(look, 0, 17, 44, 34, COLOR_WINDOW, COLOR_WINDOWTEXT)) << scheme;
        sorrelin_ui::write_png(look, std::string(scheme) + "_normal");

        list.SetCurSel(0);
        look = capture(list.m_hWnd);
        EXPECT_TRUE(matches(look, picture(44, bar(h, "H") + repeat(17, std::string("?") * 44)))) << scheme;
        sorrelin_ui::write_png(look, std::string(scheme) + "_selected");

        // Moving the selection must also give the first item its normal colours back, so both
        // changed items are checked.
        list.SetCurSel(1);
        look = capture(list.m_hWnd);
        EXPECT_TRUE(matches(look, picture(44, bar(W, "t") + repeat(17, std::string("?") * 44)))) << scheme;
        EXPECT_TRUE(text_in(look, 0, 17, 44, 34, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT)) << scheme;
        sorrelin_ui::write_png(look, std::string(scheme) + "_deselected");
        list.DestroyWindow();
    }
}

TEST_F(Lists, WeightListShowsItsBarAndNameAndLeavesTextItemsEmpty) {
    for (const auto& [scheme, set] : kSchemes) {
        set();
        YWeightListBox list;
        make(list, kBitmapStyle, 60, 34);
        ASSERT_EQ(list.AddBitmap(155), 0);
        ASSERT_EQ(list.AddBitmap(-1), 1);
        // WM_GETFONT answers 0 for a window that uses the system font, so a non-zero answer means
        // a font was set.
        EXPECT_NE(list.SendMessage(WM_GETFONT), 0) << "the list's own face";
        pump();
        // Here the bitmap sits at the left edge: 4 ground, 32 bar and 8 ground make 44, the 40 of
        // the bitmap and a gap of 4. The name takes the other 16 of the 60 columns.
        const auto item = [](const std::string& g, const std::string& k) {
            const std::string label = std::string("?") * 16;
            return repeat(8, g * 44 + label) + repeat(1, g * 4 + k * 32 + g * 8 + label) +
                   repeat(8, g * 44 + label);
        };
        // In this list the item added with -1 shows only the window colour, so it is compared
        // exactly, without '?'.
        const auto empty = repeat(17, std::string("w") * 60);
        auto look = capture(list.m_hWnd);
        EXPECT_TRUE(matches(look, picture(60, item("w", "t") + empty))) << scheme;
        EXPECT_TRUE(text_in(look, 44, 0, 60, 17, COLOR_WINDOW, COLOR_WINDOWTEXT)) << scheme;
        sorrelin_ui::write_png(look, std::string(scheme) + "_normal");

        list.SetCurSel(0);
        look = capture(list.m_hWnd);
        EXPECT_TRUE(matches(look, picture(60, item("h", "H") + empty))) << scheme;
        EXPECT_TRUE(text_in(look, 44, 0, 60, 17, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT)) << scheme;
        sorrelin_ui::write_png(look, std::string(scheme) + "_selected");

        list.SetCurSel(1); // the text item stays empty when selected
        look = capture(list.m_hWnd);
        EXPECT_TRUE(matches(look, picture(60, item("w", "t") + empty))) << scheme;
        EXPECT_TRUE(text_in(look, 44, 0, 60, 17, COLOR_WINDOW, COLOR_WINDOWTEXT)) << scheme;
        sorrelin_ui::write_png(look, std::string(scheme) + "_deselected");
        list.DestroyWindow();
    }
}

// Bitmap 167: a frame from 1 to 30 across and 1 to 15 down, solid inside.
TEST_F(Lists, PatternListShowsItsPatternAndTheTextItem) {
    for (const auto& [scheme, set] : kSchemes) {
        set();
        YPatternListBox list;
        make(list, kBitmapStyle, 60, 34);
        ASSERT_EQ(list.AddBitmap(167), 0);
        ASSERT_EQ(list.AddBitmap(-1), 1);
        pump();
        // Across, 1 ground, 30 pattern and 5 ground make 36, with 24 left for the label; down, 1 +
        // 15 + 1 = 17 rows.
        const auto item = [](const std::string& g, const std::string& k) {
            const std::string label = std::string("?") * 24;
            return repeat(1, g * 36 + label) + repeat(15, g + k * 30 + g * 5 + label) +
                   repeat(1, g * 36 + label);
        };
        // Unlike the weight list, this one does draw the item added with -1, and text_in() checks
        // it over the full width.
        const auto text = repeat(17, std::string("?") * 60);
        auto look = capture(list.m_hWnd);
        EXPECT_TRUE(matches(look, picture(60, item("w", "t") + text))) << scheme;
        EXPECT_TRUE(text_in(look, 36, 0, 60, 17, COLOR_WINDOW, COLOR_WINDOWTEXT)) << scheme;
        EXPECT_TRUE(text_in(look, 0, 17, 60, 34, COLOR_WINDOW, COLOR_WINDOWTEXT)) << scheme;
        sorrelin_ui::write_png(look, std::string(scheme) + "_normal");

        list.SetCurSel(0);
        look = capture(list.m_hWnd);
        EXPECT_TRUE(matches(look, picture(60, item("h", "H") + text))) << scheme;
        EXPECT_TRUE(text_in(look, 36, 0, 60, 17, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT)) << scheme;
        sorrelin_ui::write_png(look, std::string(scheme) + "_selected");

        list.SetCurSel(1);
        look = capture(list.m_hWnd);
        EXPECT_TRUE(matches(look, picture(60, item("w", "t") + text))) << scheme;
        EXPECT_TRUE(text_in(look, 0, 17, 60, 34, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT)) << scheme;
        sorrelin_ui::write_png(look, std::string(scheme) + "_deselected");
        list.DestroyWindow();
    }
}

TEST_F(Lists, MissingBitmapLeavesItsItemBlank) {
    YBitmapListBox list;
    make(list, kBitmapStyle, 44, 17);
    // AddBitmap still returns an index for an id that has no bitmap, so the failure has to be
    // handled when the item is drawn.
    ASSERT_EQ(list.AddBitmap(9999), 0);
    const HINSTANCE resources = AfxGetResourceHandle();
    pump();
    const auto blank = picture(44, repeat(17, std::string("w") * 44));
    EXPECT_TRUE(matches(capture(list.m_hWnd), blank));
    // A blank item does not take the highlight ground either when it is selected.
    list.SetCurSel(0);
    EXPECT_TRUE(matches(capture(list.m_hWnd), blank));
    // The handle has to be restored on the failing path too.
    EXPECT_EQ(AfxGetResourceHandle(), resources);
}

TEST_F(Lists, DrawingAndMakingListsLeaveNoObjectBehind) {
    // Counted before the lists exist. They live in inner scopes, so their destructors have run by
    // the time the counts are compared.
    const int objects = SorrelinGdiObjectCount(0), windows = SorrelinWindowCount();
    {
        YWeightListBox list;
        make(list, kBitmapStyle, 60, 34);
        list.AddBitmap(155);
        list.AddBitmap(156);
        // UpdateWindow makes each Invalidate a paint of its own; without it they would merge into
        // one. An object lost per item drawing would add up to 1000.
        for (int i = 0; i < 500; ++i) { // two item drawings each
            list.Invalidate();
            list.UpdateWindow();
        }
        pump();
    }
    // Here making and destroying is what repeats, so something lost once per list shows as 100.
    for (int i = 0; i < 100; ++i) {
        YPatternListBox list;
        make(list, kBitmapStyle, 60, 34);
        list.AddBitmap(167);
        pump();
    }
    pump();
    EXPECT_EQ(SorrelinGdiObjectCount(0), objects);
    EXPECT_EQ(SorrelinWindowCount(), windows);
}

// The box of a 20 by 16 item with an empty text: frame and cross in the
// window-text colour on the window colour.
TEST_F(Lists, CheckBoxDrawsTheEmptyBoxAndTheCross) {
    // The frame runs from 1 to 15 both ways around a 13 by 13 inside; row 0, column 0 and the
    // columns from 16 on stay ground. The rows add up to 1 + 1 + 13 + 1 = 16.
    const std::vector<std::string> empty =
        repeat(1, "wwwwwwwwwwwwwwwwwwww") + repeat(1, "wtttttttttttttttwwww") +
        repeat(13, "wtwwwwwwwwwwwwwtwwww") + repeat(1, "wtttttttttttttttwwww");
    // The diagonals are x = y and x = 16 - y for y from 2 to 14: row 2 has ink at 2 and 14, next
    // to the frame, and the two meet at 8,8.
    const std::vector<std::string> cross = {
        "wwwwwwwwwwwwwwwwwwww", "wtttttttttttttttwwww", "wttwwwwwwwwwwwttwwww", "wtwtwwwwwwwwwtwtwwww",
        "wtwwtwwwwwwwtwwtwwww", "wtwwwtwwwwwtwwwtwwww", "wtwwwwtwwwtwwwwtwwww", "wtwwwwwtwtwwwwwtwwww",
        "wtwwwwwwtwwwwwwtwwww", "wtwwwwwtwtwwwwwtwwww", "wtwwwwtwwwtwwwwtwwww", "wtwwwtwwwwwtwwwtwwww",
        "wtwwtwwwwwwwtwwtwwww", "wtwtwwwwwwwwwtwtwwww", "wttwwwwwwwwwwwttwwww", "wtttttttttttttttwwww"};
    for (const auto& [scheme, set] : kSchemes) {
        set();
        YCheckBox list;
        make(list, kCheckStyle, 20, 16);
        // With an empty text the box is the whole picture, so it can be compared without '?'.
        list.AddString("");
        pump();
        auto look = capture(list.m_hWnd);
        EXPECT_TRUE(matches(look, picture(20, empty))) << scheme;
        sorrelin_ui::write_png(look, std::string(scheme) + "_unchecked");
        list.SetCheck(0, 1);
        pump();
        look = capture(list.m_hWnd);
        EXPECT_TRUE(matches(look, picture(20, cross))) << scheme;
        sorrelin_ui::write_png(look, std::string(scheme) + "_checked");
        list.DestroyWindow();
    }
}

enum class Act { click_text, click_box, double_click_box, space };

// One expected notification: the item and the state it has after the toggle.
struct Toggled {
    int index, state;
};

TEST_F(Lists, CheckBoxTogglesByClickAndSpaceAndTellsItsParent) {
    const struct {
        const char* what;
        // Passed to the constructor: with 0 only a press on the box toggles, with 1 a press on the
        // text does too.
        int whole;
        int select_first; // -1: no selection
        Act act;
        std::vector<Toggled> told;
        int selection, check1;
        bool list_saw_it; // the list's own procedure had the input
    } cases[] = {
        {"box-only: a click on the text selects only", 0, -1, Act::click_text, {}, 1, 0, true},
        {"box-only: a click on the box toggles only", 0, 0, Act::click_box, {{1, 1}}, 0, 1, false},
        {"whole item: a click toggles and selects", 1, 0, Act::click_text, {{1, 1}}, 1, 1, true},
        {"a double click on the box is two presses",
         0,
         0,
         Act::double_click_box,
         {{1, 1}, {1, 0}},
         0,
         0,
         false},
        {"space toggles the selection", 0, 1, Act::space, {{1, 1}}, 1, 1, true},
        {"space without a selection is swallowed", 0, -1, Act::space, {}, -1, 0, false},
    };
    for (const auto& c : cases) {
        // The parent lives for the whole test, so notifications of the case before would otherwise
        // be counted again.
        parent.heard.clear();
        Logged<YCheckBox> list(c.whole);
        make(list, kCheckStyle, 60, 48);
        list.AddString("a");
        list.AddString("b");
        list.SetCurSel(c.select_first);
        // The space key goes to the window with the focus, so the list needs it before key() is
        // called.
        list.SetFocus();
        pump();
        // Messages of the set-up are dropped here, so what defaults holds afterwards came with the
        // input.
        list.defaults.clear();
        switch (c.act) {
        case Act::click_text:
            click(list.m_hWnd, 30, 20);
            break;
        case Act::click_box:
            click(list.m_hWnd, 5, 20);
            break;
        case Act::double_click_box:
            // The item goes from 0 to 1 and back to 0, so it ends unchecked after two
            // notifications.
            double_click(list.m_hWnd, 5, 20);
            break;
        case Act::space:
            key(VK_SPACE);
            break;
        }
        pump();
        // This has to be ASSERT: the loop below indexes heard by the expected count.
        ASSERT_EQ(parent.heard.size(), c.told.size()) << c.what;
        for (size_t i = 0; i < c.told.size(); ++i) {
            const Heard& h = parent.heard[i];
            EXPECT_EQ(h.id, kId) << c.what;
            EXPECT_EQ(h.record.hdr.hwndFrom, list.m_hWnd) << c.what;
            EXPECT_EQ(h.record.hdr.idFrom, kId) << c.what;
            EXPECT_EQ(h.record.hdr.code, 1u) << c.what;
            EXPECT_EQ(h.record.nIndex, c.told[i].index) << c.what;
            EXPECT_EQ(h.record.nState, c.told[i].state) << c.what;
        }
        EXPECT_EQ(list.GetCurSel(), c.selection) << c.what;
        EXPECT_EQ(list.GetCheck(1), c.check1) << c.what;
        const std::set<UINT> saw(list.defaults.begin(), list.defaults.end());
        // The second press of a double click comes as WM_LBUTTONDBLCLK and the space as WM_CHAR,
        // so all three are looked for. In box-only mode a press on the box must not get through,
        // or the list would select the item.
        const bool input = saw.count(WM_LBUTTONDOWN) || saw.count(WM_LBUTTONDBLCLK) || saw.count(WM_CHAR);
        EXPECT_EQ(input, c.list_saw_it) << c.what;
        list.DestroyWindow();
    }
}

TEST_F(Lists, ParentMayDestroyTheListWhenTold) {
    // Both ways of toggling tell the parent, so in each the list has to cope with its window being
    // gone when the notification returns.
    for (const int whole : {0, 1}) {
        parent.destroy_list = true;
        auto* list = new YCheckBox(whole); // the parent's handler destroys its window, the test the object
        make(*list, kCheckStyle, 60, 48);
        list->AddString("a");
        pump();
        // Kept aside because m_hWnd is cleared when the window is destroyed, and IsWindow() needs
        // the old handle.
        const HWND h = list->m_hWnd;
        click(h, 5, 5);
        pump();
        EXPECT_FALSE(IsWindow(h)) << whole;
        // One press gives one notification; nothing more may be sent for it once the window has
        // gone.
        EXPECT_EQ(parent.heard.size(), 1u) << whole;
        parent.heard.clear();
        delete list;
    }
}

TEST_F(Lists, CheckStatesFollowTheItems) {
    YCheckBox list;
    YCheckBox sorted;
    make(list, kCheckStyle, 60, 48);
    make(sorted, kCheckStyle | LBS_SORT, 60, 48);
    // One digit for each item in list order, so "010" is three items with the second checked.
    const auto states = [](const YCheckBox& l) {
        std::string s;
        for (int i = 0; i < l.GetCount(); ++i)
            s += std::to_string(l.GetCheck(i));
        return s;
    };
    // plain is expected of the list that keeps the order of adding, in_order of the one with
    // LBS_SORT. Each step works on the items the one before left.
    const struct {
        const char* what;
        std::function<void()> act;
        std::string plain, in_order;
    } steps[] = {
        {"add three, check the last",
         [&] {
             for (YCheckBox* l : {&list, &sorted}) {
                 l->AddString("c");
                 l->AddString("a");
                 // AddString returns where the item landed, 2 in the plain list (c, a, b) and 1 in
                 // the sorted one (a, b, c), so the same call checks "b" in both.
                 l->SetCheck(l->AddString("b"), 1);
             }
         },
         "001", "010"},
        {"add into the sorted list's middle",
         [&] {
             list.AddString("bb");
             // "bb" sorts between "b" and "c", so its 0 goes in at index 2, behind the checked
             // item, and the state of "c" moves to 3.
             sorted.AddString("bb");
         },
         "0010", "0100"},
        {"insert at 0",
         [&] {
             list.InsertString(0, "z");
             // InsertString ignores LBS_SORT, so "z" goes to the front here too and the check
             // moves from 1 to 2.
             sorted.InsertString(0, "z");
         },
         "00010", "00100"},
        {"delete the first",
         [&] {
             // The check moves down with its item, from 3 to 2 here and from 2 to 1 in the sorted
             // list.
             list.DeleteString(0);
             sorted.DeleteString(0);
         },
         "0010", "0100"},
        {"delete past the end changes nothing",
         [&] {
             // There are 4 items, so 9 names none; a state may be dropped only if the list dropped
             // an item.
             list.DeleteString(9);
             sorted.DeleteString(9);
         },
         "0010", "0100"},
        {"reset",
         [&] {
             list.ResetContent();
             sorted.ResetContent();
         },
         "", ""},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(states(list), s.plain) << s.what;
        EXPECT_EQ(states(sorted), s.in_order) << s.what;
    }
}

TEST_F(Lists, CheckOutsideTheItemsReadsZeroAndWritesNothing) {
    YCheckBox list;
    make(list, kCheckStyle, 60, 48);
    list.AddString("a");
    // An item the check states never heard of (the list's own procedure).
    list.CListBox::DefWindowProc(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("b"));
    // -1 and 2 lie just outside the items, 1 is an item of the list without a state, and 1000000
    // is far past both.
    for (const int index : {-1, 1, 2, 1000000}) {
        list.SetCheck(index, 1);
        EXPECT_EQ(list.GetCheck(index), 0) << index;
    }
    // The ignored writes must leave the one known item working.
    list.SetCheck(0, 1);
    EXPECT_EQ(list.GetCheck(0), 1);
    // The list box does hold both items, so index 1 above was within its range and only the states
    // lacked it.
    EXPECT_EQ(list.GetCount(), 2);
}

} // namespace
