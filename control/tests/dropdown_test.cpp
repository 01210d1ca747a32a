// The weight, text, style, pattern and arrow pickers by scripted input: the
// dash-style record, each picker's sizes and pictures, every way out of its
// loop with the picks its owner hears, the navigation keys, typed weights,
// the focus and the frame's caption kept, owners that destroy things
// meanwhile, and nothing left behind over many drops.
#include "control.h"
#include "sorrelin/pix_canvas.h"
#include "sorrelin/ui_testing.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using sorrelin_ui::capture;
using sorrelin_ui::Canvas;
using sorrelin_ui::Image;
using sorrelin_ui::matches;

namespace {

// Runs five drop-down pickers through a live frame window. A test queues input with press, move,
// key and then, and pump() works it off. The press on the frame's button reaches OnDropDown, which
// calls the stored show function, and that runs the picker's own loop until it closes. Picks come
// back to the frame as messages and are kept in frame.picks. What holds while a picker is open
// must therefore be looked at inside then(), and what holds afterwards after pump(). The
// enumerators index the two tables below, so the three must keep the same order.
enum Kind { weight, text, style, pattern, arrow };
const char* const kKindNames[] = {"weight", "text", "style", "pattern", "arrow"};
// Weight and text share WM_WEIGHTPICKED, so the message alone does not tell those two apart.
const UINT kPickMessage[] = {WM_WEIGHTPICKED, WM_WEIGHTPICKED, WM_STYLEPICKED, WM_PATTERNPICKED, WM_ARROWPICKED};

// The pickers' protected parts, for looking.
struct WeightProbe : YWeightDropdown {
    HWND list() const { return m_wndList.m_hWnd; }
    HWND field() const { return m_wndEdit.m_hWnd; }
    // Gives -1 once the list window is gone, the same value GetCurSel gives for no selection, so a
    // destroyed list is not asked.
    int selection() const { return m_wndList.m_hWnd ? m_wndList.GetCurSel() : -1; }
    std::string shown() const {
        char s[64] = "";
        ::GetWindowTextA(m_wndEdit.m_hWnd, s, sizeof s);
        return s;
    }
};
// Makes the inherited HitTest callable from the tests. There is no list() here because this
// picker's own window is the list box.
struct TextProbe : YTextDropdown {
    using YTextDropdown::HitTest;
};
struct StyleProbe : YStyleDropdown {
    HWND list() const { return m_wndList.m_hWnd; }
    CRect name_box() const { return CRect(m_rectNameBox); }
    int text_height() const { return m_nTextHeight; }
    // Returns the list itself, not a copy, so that a test can add an item to the live picker.
    YBitmapListBox& bitmaps() { return m_wndList; }
};
struct PatternProbe : YPatternDropdown {
    HWND list() const { return m_wndList.m_hWnd; }
};
struct ArrowProbe : YArrowDropdown {
    HWND list() const { return m_wndList.m_hWnd; }
};

struct Pick {
    UINT message;
    int index;
    // Lets whole vectors of picks be compared with EXPECT_EQ, message and index together.
    bool operator==(const Pick&) const = default;
};

// A frame honouring the stay-active flag with an edit holding the focus and
// a drop-down button; it drops the picker given and logs the picks.
class Frame : public CFrameWnd, public YStayActive {
  public:
    YButton button;
    CEdit edit;
    std::function<int()> show;
    std::function<void()> on_pick;
    std::vector<Pick> picks;
    // dropped holds what the last show() returned and stays -1 until it returns; drops counts the
    // requests; inactive_looks counts the times the caption was left to draw inactive.
    int dropped = -1, drops = 0, inactive_looks = 0;
    afx_msg int OnMouseActivate(CWnd* top, UINT hit, UINT message) {
        // While a picker has set the flag, a click on the frame must not activate it; otherwise
        // the framework decides.
        return m_bStayActive ? MA_NOACTIVATE : CFrameWnd::OnMouseActivate(top, hit, message);
    }
    afx_msg LRESULT OnNcActivateMessage(WPARAM active, LPARAM lp) {
        // With the flag set, the caption is told to draw active whatever the message says. Only an
        // inactive look with the flag clear is counted, so a count above zero also shows that the
        // flag had been cleared by then.
        const WPARAM looks = m_bStayActive ? TRUE : active;
        if (!looks) ++inactive_looks;
        return DefWindowProc(WM_NCACTIVATE, looks, lp);
    }
    afx_msg LRESULT OnDropDown(WPARAM, LPARAM) {
        ++drops;
        // The picker's loop runs inside this call, so the handler returns only when the picker has
        // closed. drops is raised before it and dropped is set after it.
        if (show) dropped = show();
        return 0;
    }
    afx_msg LRESULT OnPick(WPARAM wp, LPARAM) {
        // One handler serves four messages, so the number is read from the current message. The
        // cast through INT_PTR keeps the sign: a typed weight sends -1 and is logged as -1. The
        // pick is stored before on_pick, which may destroy the picker.
        picks.push_back(Pick{GetCurrentMessage()->message, static_cast<int>(static_cast<INT_PTR>(wp))});
        if (on_pick) on_pick();
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

// WM_NCACTIVATE is mapped with ON_MESSAGE so that the handler gets both raw parameters and can
// pass the second on unchanged.
BEGIN_MESSAGE_MAP(Frame, CFrameWnd)
ON_WM_MOUSEACTIVATE()
ON_MESSAGE(WM_NCACTIVATE, OnNcActivateMessage)
ON_MESSAGE(WM_BUTTONDROPDOWN, OnDropDown)
ON_MESSAGE(WM_STYLEPICKED, OnPick)
ON_MESSAGE(WM_WEIGHTPICKED, OnPick)
ON_MESSAGE(WM_ARROWPICKED, OnPick)
ON_MESSAGE(WM_PATTERNPICKED, OnPick)
END_MESSAGE_MAP()

// Text as drawn on a w by h ground (in) in rect (in) with a bold face of
// height (in), colour (in) and DrawText format (in).
Image text_image(int w, int h, const RECT& rect, const char* s, int height, COLORREF ground, COLORREF colour,
                 UINT format) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made compatible with the screen and not with the new memory DC, whose initial bitmap is
    // monochrome and would lead to a monochrome copy.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    const RECT all{0, 0, w, h};
    HBRUSH brush = CreateSolidBrush(ground);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    // A negative height asks for the character height, without the internal leading. These
    // arguments must stay the same as in extent(), or measured and drawn text would no longer
    // agree.
    HFONT font = CreateFontA(height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0x22, "Sans Serif");
    HGDIOBJ old_font = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    // DrawText takes a rectangle it may change, so it gets a copy of the constant one.
    RECT r = rect;
    DrawTextA(dc, s, -1, &r, format);
    Image out{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            // A COLORREF holds red in its low byte, while the image pixels hold it in the high
            // one. Navy reads as 0x800000 from GetPixel and is stored as 0x000080.
            out.pixels.push_back((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
        }
    // The old objects go back into the DC first, because a font or bitmap still selected cannot be
    // properly deleted and would count as a leftover object.
    SelectObject(dc, old_font);
    DeleteObject(font);
    SelectObject(dc, old_bitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return out;
}

// The extent of s (in) in the bold face of height (in).
CSize extent(const char* s, int height) {
    // Measures on the screen DC with a font made for this call and deleted again, so that calling
    // it leaves the object count as it was.
    HDC dc = GetDC(nullptr);
    HFONT font = CreateFontA(height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0x22, "Sans Serif");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, s, static_cast<int>(std::strlen(s)), &size);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return CSize(size.cx, size.cy);
}

// The sizes are compared too, since images of 2 by 6 and 3 by 4 hold equally many pixels.
bool same(const Image& a, const Image& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

constexpr int kTextItems = 8; // "Text 1" to "Text 8"; 5 show at once

struct Pickers : sorrelin_ui::UiTest {
    Frame frame;
    // Gone before the leak count ends: their fonts go with them.
    std::unique_ptr<WeightProbe> wp = std::make_unique<WeightProbe>();
    std::unique_ptr<TextProbe> tp = std::make_unique<TextProbe>();
    std::unique_ptr<StyleProbe> sp = std::make_unique<StyleProbe>();
    std::unique_ptr<PatternProbe> pp = std::make_unique<PatternProbe>();
    std::unique_ptr<ArrowProbe> ap = std::make_unique<ArrowProbe>();
    // Short names for the owned pickers. Members are initialised in declaration order, so these
    // must stay below the pointers they are bound from, and they dangle once TearDown has reset
    // those.
    WeightProbe& w = *wp;
    TextProbe& t = *tp;
    StyleProbe& s = *sp;
    PatternProbe& p = *pp;
    ArrowProbe& a = *ap;
    void SetUp() override {
        { YButton first; } // the buttons' shared drawing state, before the leak count starts
        UiTest::SetUp();
        ASSERT_TRUE(frame.Create(nullptr, "Frame", WS_POPUP | WS_CAPTION | WS_VISIBLE, CRect(100, 100, 400, 300)));
        ASSERT_TRUE(frame.button.Create(&frame, CRect(10, 10, 50, 32), WS_VISIBLE | 0x0001, 5));
        ASSERT_TRUE(frame.edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(100, 150, 200, 170), &frame, 7));
        ASSERT_EQ(w.Create(&frame), 1);
        ASSERT_EQ(t.Create(&frame), 1);
        ASSERT_EQ(s.Create(&frame), 1);
        ASSERT_EQ(p.Create(&frame), 1);
        ASSERT_EQ(a.Create(&frame), 1);
        // Item i holds "Text i+1": index 0 is "Text 1" and index 7 is "Text 8".
        for (int i = 1; i <= kTextItems; ++i)
            t.AddString(("Text " + std::to_string(i)).c_str());
        SetActiveWindow(frame.m_hWnd);
        // The edit holds the focus before each drop, so that a closing picker has a focus to give
        // back.
        frame.edit.SetFocus();
    }
    // The pickers go first, while their owner's window still exists, then the frame if a test has
    // not destroyed it already, and the base class last, so that its count finds them gone.
    void TearDown() override {
        wp.reset();
        tp.reset();
        sp.reset();
        pp.reset();
        ap.reset();
        if (frame.m_hWnd) frame.DestroyWindow();
        UiTest::TearDown();
    }
    // Gives the five different classes as one CWnd, so that a test can loop over the kinds. Arrow
    // is the default case, which leaves no path without a return.
    CWnd& picker(Kind k) {
        switch (k) {
        case weight: return w;
        case text: return t;
        case style: return s;
        case pattern: return p;
        default: return a;
        }
    }
    HWND list(Kind k) {
        switch (k) {
        case weight: return w.list();
        // The text picker is itself the list box, so list messages go straight to its window.
        case text: return t.m_hWnd;
        case style: return s.list();
        case pattern: return p.list();
        default: return a.list();
        }
    }
    // Asks by message, which works for the five lists alike; -1 means that nothing is selected.
    int selection(Kind k) { return static_cast<int>(::SendMessageA(list(k), LB_GETCURSEL, 0, 0)); }
    int item_height(Kind k) { return static_cast<int>(::SendMessageA(list(k), LB_GETITEMHEIGHT, 0, 0)); }
    // Drops picker k (in) from the button; placed beforehand where it
    // will show, so that the script's points on it hold.
    void drop(Kind k) {
        CWnd& c = picker(k);
        // k is captured by value because the function runs later, from the button's message, when
        // drop() has returned.
        frame.show = [this, k] {
            switch (k) {
            case weight: return w.ShowDropDown(&frame.button);
            case text: return t.ShowDropDown(&frame.button);
            case style: return s.ShowDropDown(&frame.button);
            case pattern: return p.ShowDropDown(&frame.button);
            default: return a.ShowDropDown(&frame.button);
            }
        };
        CRect b;
        frame.button.GetWindowRect(&b);
        c.SetWindowPos(nullptr, b.left, b.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The point is near the right edge of the 40 by 22 button. The release is left to the
        // caller, since a drag into the list needs the mouse button still held.
        press(frame.button.m_hWnd, 33, 11);
    }
    // Client point of item (in) in picker k's (in) list.
    POINT item(Kind k, int index) {
        // The middle of the row, counted from the first row showing. With rows of 17 and nothing
        // scrolled, item 2 gives 2 * 17 + 8 = 42. The scroll position is read at the call and not
        // when the script runs, so a list scrolled in between would make the point wrong.
        return POINT{20, (index - static_cast<int>(::SendMessageA(list(k), LB_GETTOPINDEX, 0, 0))) * item_height(k) +
                             item_height(k) / 2};
    }
    // Searches what has been logged since the last clear_log(), so a caller must clear the log
    // after its own setup input.
    bool heard(HWND h, UINT m) {
        for (const auto& d : log())
            if (d.window == h && d.message == m) return true;
        return false;
    }
};

TEST_F(Pickers, DashStylesRoundTripAndRecordsSelectByTheirRule) {
    tagDashStyleStr record;
    // No style selected: 0, the record left as it was.
    std::memset(&record, 0x5A, sizeof record);
    // The record is filled with a byte pattern and copied, so that a write to it by the failing
    // call would show in the comparison.
    const tagDashStyleStr before = record;
    EXPECT_EQ(s.GetDashStyle(&record), 0);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
    for (int i = 0; i <= 10; ++i) {
        SCOPED_TRACE(i);
        s.SetIndex(i);
        ASSERT_EQ(s.GetDashStyle(&record), 1);
        EXPECT_EQ(record.kind, (i == 3 || i == 10) ? 1 : 0);
        // The entries past count must be zero, with nothing left from the style before.
        for (int e = record.count; e < 6; ++e)
            EXPECT_EQ(record.entries[e], 0.0);
        // The selection is cleared first, so the index can only come back through the record.
        s.SetIndex(-1);
        s.SetDashStyle(record);
        EXPECT_EQ(s.GetIndex(), i);
    }
    // Kind and count choose the rule and one entry the style. For kind 0, two entries go by the
    // first: 0.007 gives 1, 0.014 gives 9 and other values 5. Four also go by the first, but an
    // unknown value gives -1. Six go by the third, with 8 for other values. The match is exact:
    // 0.0070000001 is not 0.007 and gives 5.
    const struct {
        int kind, count;
        double first, third;
        int index;
    } cases[] = {
        {0, 0, 0, 0, 0},           {0, 2, 0.007, 0, 1},       {0, 2, 0.014, 0, 9},     {0, 2, 0.5, 0, 5},
        {0, 4, 0.014, 0, 2},       {0, 4, 0.007, 0, 6},       {0, 4, 0.01, 0, -1},     {0, 6, 0, 0.00175, 4},
        {0, 6, 0, 0.014, 7},       {0, 6, 0, 0.3, 8},         {0, 3, 0, 0, -1},        {1, 6, 0, 0, 3},
        {1, 4, 0, 0, 10},          {1, 2, 0.007, 0, -1},      {2, 0, 0, 0, -1},        {0, 2, 0.0070000001, 0, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.count << " " << c.first << " " << c.third);
        s.SetIndex(2);
        // Only the first and third entries vary; third lands in entries[2].
        s.SetDashStyle(tagDashStyleStr{c.kind, c.count, {c.first, 0, c.third, 0, 0, 0}});
        EXPECT_EQ(s.GetIndex(), c.index);
    }
    EXPECT_EQ(kDashStyles[7].entries[4], -1.0);
    EXPECT_EQ(kLineWeights[4], 0.0005);
}

TEST_F(Pickers, SizesFollowTheirFontsAndRows) {
    // The 8-point face is 13 pixels high and 6 wide; the text list's
    // system font 16; scroll bars 16 wide.
    const struct {
        Kind kind;
        CSize window;
        int rows, row_height;
    } cases[] = {
        {weight, CSize(127, 192), 9, 17}, {text, CSize(135, 87), kTextItems, 16}, {style, CSize(127, 218), 11, 17},
        {pattern, CSize(127, 146), 8, 17}, {arrow, CSize(127, 101), 7, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kKindNames[c.kind]);
        CRect r;
        picker(c.kind).GetWindowRect(&r);
        EXPECT_EQ(r.Size(), c.window);
        EXPECT_EQ(static_cast<int>(::SendMessageA(list(c.kind), LB_GETCOUNT, 0, 0)), c.rows);
        EXPECT_EQ(item_height(c.kind), c.row_height);
        // The text picker has no inner list to measure.
        if (c.kind == text) continue;
        CRect l;
        ::GetWindowRect(list(c.kind), &l);
        ::MapWindowPoints(nullptr, picker(c.kind).m_hWnd, reinterpret_cast<POINT*>(&l), 2);
        // The list starts 3 pixels in and is its rows high plus 2. For the weight picker that is 9
        // * 17 + 2 = 155, so it ends at 158, and the field at 161 follows 3 pixels below.
        EXPECT_EQ(l, CRect(3, 3, 122, 3 + c.rows * c.row_height + 2));
    }
    CRect field;
    ::GetWindowRect(w.field(), &field);
    ::MapWindowPoints(nullptr, w.m_hWnd, reinterpret_cast<POINT*>(&field), 2);
    const CSize label = extent("Width:", -11);
    EXPECT_EQ(label.cy, 13);
    // The field starts 5 pixels after the measured label and is 8 higher than it, 161 to 182 for a
    // label of 13.
    EXPECT_EQ(field, CRect(3 + label.cx + 5, 161, 122, 161 + label.cy + 8));
    EXPECT_EQ(s.text_height(), 17);
    EXPECT_EQ(s.name_box(), CRect(3, 213 - 17, 122, 213));
    CRect client;
    t.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 117, 85));
}

TEST_F(Pickers, TheWeightRowShowsItsLabelAndField) {
    w.SetWeight(0.0005);
    w.ShowWindow(SW_SHOWNOACTIVATE);
    pump();
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Measured with the 11-pixel face, which set the layout at creation, although the label itself
    // is drawn smaller.
    const int left = 3 + extent("Width:", -11).cx + 5; // the field's left edge
    // The label: "Width:" right-aligned left of the field, centred in its
    // height, in the 10-pixel face that 8 points give on a 96 dpi paint DC.
    const RECT label{0, 0, left, 21};
    EXPECT_TRUE(same(capture(w.m_hWnd, CRect(0, 161, left, 182)),
                     text_image(left, 21, label, "Width:", -10, face, GetSysColor(COLOR_WINDOWTEXT),
                                DT_RIGHT | DT_VCENTER | DT_SINGLELINE)));
    // The row: the ground, the field's border and its white inside.
    Canvas row(125, 32, 'g');
    // The canvas covers client rows 158 to 190, so the field's top at 161 is row 3 here. Later
    // fills paint over earlier ones, and '?' marks pixels this comparison leaves open.
    row.colour('g', face).colour('k', 0x000000).colour('w', 0xFFFFFF);
    row.fill(0, 3, left, 24, '?'); // the label, checked above
    row.frame(left, 3, 122, 24, 'k', 'k');
    row.fill(left + 1, 4, 121, 23, 'w');
    row.fill(left + 2, 5, 120, 22, '?'); // the text "0.50 mm"
    EXPECT_TRUE(matches(capture(w.m_hWnd, CRect(0, 158, 125, 190)), row.pix()));
    EXPECT_EQ(w.shown(), "0.50 mm");
    sorrelin_ui::write_png(capture(w.m_hWnd), "weight");
}

TEST_F(Pickers, TheTextListScrollsUnderItsBar) {
    t.SetCurSel(kTextItems - 1);
    t.ShowWindow(SW_SHOWNOACTIVATE);
    pump();
    // Five whole rows fit, so showing item 7 at the bottom puts item 3 at the top.
    EXPECT_EQ(t.GetTopIndex(), 3);
    // Rows 3 to 7 of 16 pixels, the last highlighted; the bar's two arrow
    // boxes and its thumb for 5 of 8 rows from row 3 (33 high at 36).
    Canvas c(135, 87, 'w');
    c.colour('k', 0x000000).colour('w', 0xFFFFFF).colour('h', 0x000080).colour('s', 0xC0C0C0)
        .colour('g', 0xC0C0C0).colour('l', 0xFFFFFF).colour('d', 0x808080);
    c.frame(0, 0, 135, 87, 'k', 'k');
    for (int row = 0; row < 5; ++row) {
        const int y = 1 + row * 16;
        if (row == 4) c.fill(1, y, 118, y + 16, 'h');
        // The text is left open: six characters of 8 pixels, starting at 3.
        c.fill(3, y, 3 + 6 * 8, y + 16, '?');
    }
    // Draws a raised box. The dark edges come after the light ones and so own the corners where
    // they meet.
    const auto raised = [&](int top, int bottom) {
        c.fill(118, top, 134, bottom, 'g');
        c.fill(118, top, 134, top + 1, 'l');
        c.fill(118, top, 119, bottom, 'l');
        c.fill(118, bottom - 1, 134, bottom, 'd');
        c.fill(133, top, 134, bottom, 'd');
    };
    // The bar's ground must come before the boxes that lie on it.
    c.fill(118, 1, 134, 86, 's');
    raised(1, 17);
    raised(70, 86);
    c.fill(122, 5, 130, 13, '?');  // the arrow heads
    c.fill(122, 74, 130, 82, '?');
    // The track between the arrow boxes runs from 17 to 70, 53 pixels; 53 * 5 / 8 is 33. The list
    // is scrolled to its end, so the thumb rests on the lower box and starts at 37.
    raised(37, 70);
    EXPECT_TRUE(matches(capture(t.m_hWnd), c.pix()));
    sorrelin_ui::write_png(capture(t.m_hWnd), "text");
}

TEST_F(Pickers, TheStyleNameBoxNamesTheSelection) {
    const int more = s.bitmaps().AddBitmap(-1); // a text item
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const struct {
        int index;
        // The item added without a bitmap is named "More...", and no selection is named "None".
        const char* name;
    } cases[] = {{1, "Dashed"}, {more, "More..."}, {-1, "None"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.SetIndex(c.index);
        s.ShowWindow(SW_SHOWNOACTIVATE);
        pump();
        const CRect box = s.name_box();
        Canvas frame_pix(box.Width(), box.Height(), '?');
        frame_pix.colour('d', 0x808080).colour('w', 0xFFFFFF);
        frame_pix.frame(0, 0, box.Width(), box.Height(), 'd', 'w');
        const Image shown = capture(s.m_hWnd, box);
        EXPECT_TRUE(matches(shown, frame_pix.pix()));
        // Inside the frame: the name 2 pixels in, centred, on the face.
        const RECT at{2, 0, box.Width(), box.Height()};
        Image expected = text_image(box.Width(), box.Height(), at, c.name, -11, face,
                                    GetSysColor(COLOR_WINDOWTEXT), DT_SINGLELINE | DT_VCENTER);
        // The outermost pixels are skipped because they are the frame, checked just before.
        for (int y = 1; y + 1 < box.Height(); ++y)
            for (int x = 1; x + 1 < box.Width(); ++x)
                EXPECT_EQ(shown.at(x, y), expected.at(x, y)) << x << "," << y;
        s.ShowWindow(SW_HIDE);
    }
    sorrelin_ui::write_png(capture(s.m_hWnd), "style");
}

TEST_F(Pickers, TheTextItemOfPatternsAndArrowsDrawsSelected) {
    for (Kind k : {pattern, arrow}) {
        SCOPED_TRACE(kKindNames[k]);
        const int last = static_cast<int>(::SendMessageA(list(k), LB_GETCOUNT, 0, 0)) - 1;
        ::SendMessageA(list(k), LB_SETCURSEL, static_cast<WPARAM>(last), 0);
        picker(k).ShowWindow(SW_SHOWNOACTIVATE);
        pump();
        RECT r;
        ::SendMessageA(list(k), LB_GETITEMRECT, static_cast<WPARAM>(last), reinterpret_cast<LPARAM>(&r));
        // The item's rectangle moved to the origin, since the expected image holds this one row
        // only; its right and bottom are then the row's width and height.
        const RECT at{0, 0, r.right - r.left, r.bottom - r.top};
        EXPECT_TRUE(same(capture(list(k), r),
                         text_image(at.right, at.bottom, at, "More...", -11, GetSysColor(COLOR_HIGHLIGHT),
                                    GetSysColor(COLOR_HIGHLIGHTTEXT), DT_CENTER | DT_VCENTER | DT_SINGLELINE)));
        sorrelin_ui::write_png(capture(picker(k).m_hWnd), kKindNames[k]);
    }
}

TEST_F(Pickers, EachWayOutEndsTheLoopAndGivesTheFocusBack) {
    enum Way { pick, drag, one_move, escape, enter, right, close, outside, on_button, non_client, deactivate, quit };
    const char* const way_names[] = {"pick",    "drag",    "one_move", "escape",     "enter",      "right",
                                     "close",   "outside", "on_button", "non_client", "deactivate", "quit"};
    for (Kind k : {weight, text, style, pattern, arrow}) {
        for (Way way : {pick, drag, one_move, escape, enter, right, close, outside, on_button, non_client, deactivate,
                        quit}) {
            SCOPED_TRACE(std::string(kKindNames[k]) + " " + way_names[way]);
            // The deactivate case leaves the frame without activation and focus, so both are set
            // up again before the next round.
            if (frame.edit.m_hWnd != GetFocus()) {
                SetActiveWindow(frame.m_hWnd);
                frame.edit.SetFocus();
            }
            ::SendMessageA(list(k), LB_SETCURSEL, 1, 0);
            frame.picks.clear();
            frame.dropped = -1;
            frame.inactive_looks = 0;
            // Two differences between the pickers: pattern and arrow hand an outside click on to
            // the frame, and weight, text and style do not take a single move after the press.
            const bool reposts = k == pattern || k == arrow, skips = k == weight || k == text || k == style;
            const HWND l = list(k), self = picker(k).m_hWnd;
            drop(k);
            // The two dragging cases keep the mouse button held from the press on the button into
            // the list.
            if (way != drag && way != one_move) release(frame.button.m_hWnd, 33, 11);
            // Cleared inside the script, once the opening input has been handled, so that the
            // checks with heard() see only what came later.
            then([&] { clear_log(); });
            const POINT at2 = item(k, 2), at3 = item(k, 3);
            bool stays_open = false;
            switch (way) {
            case pick: click(l, at2.x, at2.y); break;
            // Two moves, because some pickers skip the first. It goes to item 3 and the second to
            // item 2, so the pick must follow the last one.
            case drag:
                move(l, at3.x, at3.y);
                move(l, at2.x, at2.y);
                release(l, at2.x, at2.y);
                break;
            case one_move:
                move(l, at2.x, at2.y);
                release(l, at2.x, at2.y);
                stays_open = skips; // the move was not taken: no list capture, the release dropped
                break;
            case escape:
                then([&] { sorrelin_ui::write_png(sorrelin_ui::capture_screen(), std::string(kKindNames[k]) + "-dropped"); });
                key(VK_ESCAPE);
                break;
            case enter: key(VK_RETURN); break;
            case right: click(frame.m_hWnd, 200, 20, SORRELIN_BUTTON_RIGHT); break;
            // Posted, so that the picker's own loop fetches it from the queue.
            case close: then([&] { frame.PostMessage(WM_CLOSE); }); break;
            case outside: click(frame.m_hWnd, 200, 20); break;
            case on_button: click(frame.button.m_hWnd, 5, 5); break;
            case non_client:
                // A screen point 8 pixels below the frame's top edge, on its caption.
                click(nullptr, 250, 108);
                stays_open = k == text;
                break;
            case deactivate: deactivate_app(); break;
            case quit: then([] { PostQuitMessage(3); }); break;
            }
            bool open_then = false;
            if (stays_open) {
                // Looks while the loop still runs; the Escape after it then closes the picker,
                // which would otherwise keep waiting.
                then([&] { open_then = ::IsWindowVisible(self) != FALSE; });
                key(VK_ESCAPE);
            }
            pump(); // a loop left waiting would end on an idle quit, which fails the test
            EXPECT_EQ(open_then, stays_open);
            EXPECT_EQ(frame.dropped, 1);
            // Still one: for on_button this shows that the click closing the picker did not open
            // it again.
            EXPECT_EQ(frame.drops, 1);
            frame.drops = 0;
            EXPECT_FALSE(::IsWindowVisible(self));
            EXPECT_FALSE(frame.m_bStayActive);
            EXPECT_EQ(GetCapture(), nullptr);
            // The selection starts at 1 and picks aim at 2, so a pick and a cancel cannot end on
            // the same item.
            const bool picked = way == pick || way == drag || (way == one_move && !skips);
            if (picked) {
                EXPECT_EQ(frame.picks, (std::vector<Pick>{{kPickMessage[k], 2}}));
                EXPECT_EQ(selection(k), 2);
            } else {
                EXPECT_TRUE(frame.picks.empty());
                EXPECT_EQ(selection(k), 1);
            }
            EXPECT_EQ(heard(frame.m_hWnd, WM_LBUTTONDOWN), way == outside && reposts); // posted again
            // The click that closes the picker does not get through to the button.
            EXPECT_FALSE(heard(frame.button.m_hWnd, WM_LBUTTONDOWN));
            EXPECT_EQ(heard(frame.m_hWnd, WM_NCLBUTTONDOWN), way == non_client);
            EXPECT_FALSE(heard(frame.m_hWnd, WM_RBUTTONDOWN));
            EXPECT_TRUE(IsWindow(frame.m_hWnd)); // WM_CLOSE was not passed on
            if (way == quit) {
                MSG m;
                // GetMessage returns zero for the quit message and takes it off the queue, so
                // later rounds do not meet it.
                EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0)); // posted again
                EXPECT_EQ(m.wParam, 3u);
            }
            if (way == deactivate) {
                EXPECT_GT(frame.inactive_looks, 0);
                // The application is no longer active here, so the activation and focus checks
                // below do not apply.
                continue;
            }
            EXPECT_EQ(frame.inactive_looks, 0);
            EXPECT_EQ(GetActiveWindow(), frame.m_hWnd);
            EXPECT_EQ(GetFocus(), frame.edit.m_hWnd);
        }
    }
}

TEST_F(Pickers, NearTheBottomEachOpensAboveItsButton) {
    frame.MoveWindow(100, 640, 300, 120);
    for (Kind k : {weight, text, style, pattern, arrow}) {
        SCOPED_TRACE(kKindNames[k]);
        CRect at, b, size;
        picker(k).GetWindowRect(&size);
        drop(k);
        // Taken while the picker is open. drop() had placed it under the button, so a place above
        // can only come from ShowDropDown.
        then([&] { picker(k).GetWindowRect(&at); });
        key(VK_ESCAPE);
        release(frame.button.m_hWnd, 33, 11);
        pump();
        frame.button.GetWindowRect(&b);
        EXPECT_EQ(at, CRect(b.left, b.top - size.Height(), b.left + size.Width(), b.top));
    }
}

TEST_F(Pickers, NavigationKeysMoveTheSelection) {
    // Style, pattern and arrow: the list moves, the picker follows.
    for (Kind k : {style, pattern, arrow}) {
        SCOPED_TRACE(kKindNames[k]);
        ::SendMessageA(list(k), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        // -2 is no possible selection, so a script step that did not run cannot pass for "nothing
        // selected".
        int after_down = -2, after_end = -2;
        drop(k);
        release(frame.button.m_hWnd, 33, 11);
        key(VK_DOWN);
        key(VK_DOWN);
        then([&] { after_down = selection(k); });
        key(VK_END);
        then([&] { after_end = selection(k); });
        key(VK_RETURN);
        pump();
        // From no selection the first Down gives item 0 and the second item 1.
        EXPECT_EQ(after_down, 1);
        EXPECT_EQ(after_end, static_cast<int>(::SendMessageA(list(k), LB_GETCOUNT, 0, 0)) - 1);
        EXPECT_TRUE(frame.picks.empty()); // Enter tells nobody
    }
    // Enter sends no pick but keeps where End went: the last of 11 styles and, below, of 7 arrows.
    EXPECT_EQ(s.GetIndex(), 10);
    EXPECT_EQ(a.GetIndex(), 6);
    // The style's name box follows the keys.
    bool named = false;
    drop(style);
    release(frame.button.m_hWnd, 33, 11);
    key(VK_HOME);
    then([&] {
        // Paints the name box at once; the repaint could otherwise still be pending when the
        // picture is taken.
        s.UpdateWindow();
        const CRect box = s.name_box();
        const RECT at{2, 0, box.Width(), box.Height()};
        const Image shown = capture(s.m_hWnd, box);
        const Image expected = text_image(box.Width(), box.Height(), at, "Solid", -11, GetSysColor(COLOR_BTNFACE),
                                          GetSysColor(COLOR_WINDOWTEXT), DT_SINGLELINE | DT_VCENTER);
        // Set only inside the script, so the check fails if this step is not reached.
        named = true;
        for (int y = 1; y + 1 < box.Height(); ++y)
            for (int x = 1; x + 1 < box.Width(); ++x)
                named = named && shown.at(x, y) == expected.at(x, y);
    });
    key(VK_ESCAPE);
    pump();
    EXPECT_TRUE(named);
    // The text picker's own table.
    const struct {
        UINT key;
        int from, to;
    } cases[] = {
        {VK_UP, 2, 1},  {VK_PRIOR, 0, 0}, {VK_DOWN, 2, 3}, {VK_NEXT, 7, 7}, {VK_HOME, 5, 0},
        {VK_END, 2, 7}, {VK_LEFT, 2, 7},  {VK_RIGHT, 0, 7}, {VK_DOWN, -1, -1},
    };
    // Up and Down move by one, Page Up and Page Down stop at the ends, and both Left and Right go
    // to the last item. Down with nothing selected stays at -1, unlike in the three pickers above,
    // which go to item 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " from " << c.from);
        t.SetCurSel(c.from);
        int now = -2;
        drop(text);
        release(frame.button.m_hWnd, 33, 11);
        key(c.key);
        then([&] { now = t.GetCurSel(); });
        key(VK_ESCAPE);
        pump();
        EXPECT_EQ(now, c.to);
        EXPECT_EQ(t.GetCurSel(), c.from); // Escape put it back
    }
}

TEST_F(Pickers, TypedWidthsSetTheWeight) {
    // Typed values are millimetres and the weight is in metres: "0.5" becomes 0.0005, row 4. "0.3"
    // is taken although no row has it, so the selection is -1. Text, zero and a negative number
    // leave the weight at 0.0007, and "0.7" equals it already, so the owner hears nothing in these
    // cases.
    const struct {
        const char* typed;
        double weight;
        int row;
        bool told;
    } cases[] = {
        {"0.5", 0.0005, 4, true},   {"0.13", 0.00013, 0, true}, {"0.18", 0.00018, 1, true},
        {"0.3", 0.0003, -1, true},  {"abc", 0.0007, 5, false},  {"0", 0.0007, 5, false},
        {"-2", 0.0007, 5, false},   {"0.7", 0.0007, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        w.SetWeight(0.0007);
        frame.picks.clear();
        drop(weight);
        release(frame.button.m_hWnd, 33, 11);
        type(c.typed);
        key(VK_RETURN);
        pump();
        EXPECT_NEAR(w.GetWeight(), c.weight, 1e-15);
        EXPECT_EQ(w.selection(), c.row);
        // A typed weight is told with index -1 even where it matches a row.
        const std::vector<Pick> told = c.told ? std::vector<Pick>{{WM_WEIGHTPICKED, -1}} : std::vector<Pick>{};
        EXPECT_EQ(frame.picks, told);
        if (!c.told) {
            EXPECT_EQ(w.shown(), "0.70 mm"); // the weight shown again
        }
        EXPECT_EQ(GetFocus(), frame.edit.m_hWnd);
    }
    // The field's keys: Home reaches it.
    w.SetWeight(0.001);
    drop(weight);
    release(frame.button.m_hWnd, 33, 11);
    type("5");
    // Home puts the caret before the "5", so typing "0." makes "0.5". Had the key gone to the
    // list, the field would read "50.".
    key(VK_HOME);
    type("0.");
    key(VK_RETURN);
    pump();
    EXPECT_EQ(w.GetWeight(), 0.0005);
    EXPECT_EQ(w.selection(), 4);
    // Escape after typing puts back both the field and the list.
    drop(weight);
    release(frame.button.m_hWnd, 33, 11);
    type("2");
    key(VK_ESCAPE);
    pump();
    EXPECT_EQ(w.GetWeight(), 0.0005);
    EXPECT_EQ(w.selection(), 4);
    EXPECT_EQ(w.shown(), "0.50 mm");
}

TEST_F(Pickers, SetWeightSelectsItsRowAndShowsIt) {
    w.SetWeight(0.00013 * 1.0000000001); // within rounding of the first row
    EXPECT_EQ(w.selection(), 0);
    w.SetWeight(0.002);
    EXPECT_EQ(w.selection(), 8);
    EXPECT_EQ(w.shown(), "2.00 mm");
    // A negative weight is ignored, and weight, row and text stay.
    w.SetWeight(-1);
    EXPECT_EQ(w.GetWeight(), 0.002);
    EXPECT_EQ(w.selection(), 8);
    EXPECT_EQ(w.shown(), "2.00 mm");
    // Zero is accepted here, though not when typed: it selects no row and empties the field.
    w.SetWeight(0);
    EXPECT_EQ(w.GetWeight(), 0.0);
    EXPECT_EQ(w.selection(), -1);
    EXPECT_EQ(w.shown(), "");
    // Dropped and closed, nothing typed: the empty weight stays.
    drop(weight);
    release(frame.button.m_hWnd, 33, 11);
    key(VK_RETURN);
    pump();
    EXPECT_EQ(w.GetWeight(), 0.0);
    EXPECT_EQ(w.shown(), "");
    EXPECT_TRUE(frame.picks.empty());
}

TEST_F(Pickers, HitsCountOnlyItemsThatShow) {
    // The text list shows rows 0 to 4 and a part of row 5; a point under
    // the list is on no item even where row 6 would lie.
    t.ShowWindow(SW_SHOWNOACTIVATE);
    // HitTest takes screen points, so they are built from the window's rectangle; the extra 1
    // steps over the border.
    CRect r;
    t.GetWindowRect(&r);
    EXPECT_EQ(t.HitTest(CPoint(r.left + 20, r.top + 1 + 8)), 0);
    // Row 5 starts at 80 in a client area 85 high, so 82 is in the strip of it that shows.
    EXPECT_EQ(t.HitTest(CPoint(r.left + 20, r.top + 1 + 82)), 5);
    EXPECT_EQ(t.HitTest(CPoint(r.left + 20, r.bottom + 10)), -1);
    EXPECT_EQ(t.HitTest(CPoint(r.right + 5, r.top + 10)), -1);
    // A release under the open list closes it without a pick.
    drop(text);
    release(frame.button.m_hWnd, 33, 11);
    press(t.m_hWnd, 20, 8);
    // Client y 106 would be in row 6 by division (106 / 16), but it is below the window, so the
    // release picks nothing.
    release(t.m_hWnd, 20, 85 + 16 + 5);
    pump();
    EXPECT_TRUE(frame.picks.empty());
    EXPECT_FALSE(t.IsWindowVisible());
}

TEST_F(Pickers, OwnersThatDestroyThingsEndTheLoopSafely) {
    enum What { picker_in_pick, button_in_loop, picker_in_loop };
    for (Kind k : {weight, text, style, pattern, arrow}) {
        for (What what : {picker_in_pick, button_in_loop, picker_in_loop}) {
            SCOPED_TRACE(std::string(kKindNames[k]) + " " + std::to_string(what));
            const HWND l = list(k);
            // Runs while ShowDropDown is still on the stack, so the picker loses its window in the
            // middle of its own loop.
            frame.on_pick = [&] {
                if (what == picker_in_pick) picker(k).DestroyWindow();
            };
            const POINT at = item(k, 1);
            drop(k);
            release(frame.button.m_hWnd, 33, 11);
            switch (what) {
            case picker_in_pick: click(l, at.x, at.y); break;
            case button_in_loop:
                then([&] { frame.button.DestroyWindow(); });
                key(VK_ESCAPE);
                break;
            case picker_in_loop:
                then([&] {
                    picker(k).DestroyWindow();
                    PostMessageA(nullptr, WM_APP, 0, 0);
                });
                break;
            }
            pump();
            EXPECT_EQ(frame.dropped, 1);
            EXPECT_FALSE(frame.m_bStayActive);
            EXPECT_EQ(GetCapture(), nullptr);
            // The function refers to the loop's variables and must not outlive them.
            frame.on_pick = nullptr;
            if (!frame.button.m_hWnd) {
                ASSERT_TRUE(frame.button.Create(&frame, CRect(10, 10, 50, 32), WS_VISIBLE | 0x0001, 5));
            }
            if (!picker(k).m_hWnd) break; // a dead picker is not dropped again
        }
    }
}

TEST_F(Pickers, ManyDropsLeaveNoWindowOrGdiObject) {
    for (Kind k : {weight, text, style, pattern, arrow}) {
        SCOPED_TRACE(kKindNames[k]);
        // Counted with the pickers already created, so only what the drops themselves leave behind
        // can change the numbers.
        const int windows = SorrelinWindowCount(), objects = SorrelinGdiObjectCount(0);
        for (int i = 0; i < 1000; ++i) {
            const POINT at = item(k, i % 3);
            drop(k);
            release(frame.button.m_hWnd, 33, 11);
            // Odd rounds pick and even ones cancel, which makes 500 picks in 1000 drops, spread
            // over items 0 to 2.
            if (i % 2) click(list(k), at.x, at.y);
            else key(VK_ESCAPE);
            pump();
        }
        EXPECT_EQ(SorrelinWindowCount(), windows);
        EXPECT_EQ(SorrelinGdiObjectCount(0), objects);
        EXPECT_EQ(frame.picks.size(), 500u);
        frame.picks.clear();
    }
}

TEST_F(Pickers, TheFrameworkHearsThePickersAnswers) {
    // The style picker is left out because it answers differently, as checked below.
    for (Kind k : {weight, text, pattern, arrow}) {
        SCOPED_TRACE(kKindNames[k]);
        EXPECT_NE(picker(k).SendMessage(WM_FLOATSTATUS, FS_SYNCACTIVE), 0);
        EXPECT_EQ(picker(k).SendMessage(WM_FLOATSTATUS, FS_ACTIVATE), 0);
        EXPECT_EQ(picker(k).SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(frame.m_hWnd),
                                        MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
                  MA_NOACTIVATE);
    }
    EXPECT_EQ(s.SendMessage(WM_FLOATSTATUS, FS_SYNCACTIVE), 0); // the style picker leaves the frame alone
    EXPECT_NE(s.SendMessage(WM_QUERY3DCONTROLS), 0);
    // The masks keep only the bits to be compared: the upper word here, and the upper word with
    // the lowest byte for the text list.
    EXPECT_EQ(GetWindowLongA(s.m_hWnd, GWL_STYLE) & 0xFFFF0000, 0x84800000u);
    EXPECT_EQ(GetWindowLongA(t.m_hWnd, GWL_STYLE) & 0xFFFF00FF, 0x84A00043u);
}

} // namespace
