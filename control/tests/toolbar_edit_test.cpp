// Editing a YToolBar with its strip in step (adding at a drop rectangle,
// removing, swapping, the last button), the layout in rows and the rows
// chosen while a border is dragged, the images again after a size or
// colour change, untrusted strips, handlers that destroy the toolbar, the
// active focus outliving none, and no object left behind.
#include "toolbar_fixture.h"

using namespace toolbar_test;

namespace {

// Images: Box 0, Disc 1 (Shapes); Arc 1, Curve 2 (Lines).
struct Editing : Toolbars {
    // A toolbar of ids (in) with the strip's image of each button checked
    // against its command's.
    static int image_of(UINT id) {
        switch (id) {
        case kBox:
            return 0;
        case kDisc:
            return 1;
        case kArc:
            return 1;
        case kCurve:
            return 2;
        default:
            return -1;
        }
    }
    static std::vector<int> expected_slots(const std::vector<UINT>& ids) {
        std::vector<int> out;
        for (UINT id : ids)
            if (id) out.push_back(image_of(id));
        return out;
    }
};

class Open : public YToolBar {
  public:
    using YToolBar::AddButton;
    using YToolBar::CalcFixedSize;
    using YToolBar::GetNumberSections;
    using YToolBar::RemoveButton;
    using YToolBar::SwapCommand;
    LRESULT track(YDockTrackRecord& r) {
        return SendMessage(WM_DOCKWNDTRACKSIZE, 0, reinterpret_cast<LPARAM>(&r));
    }
};

TEST_F(Editing, ADropRectangleChoosesThePlaceAndOpensOrPassesASeparator) {
    // Horizontal: Box 6..30, the separator 29..35, Disc 34..58, Arc 57..81.
    // Vertical: Box 6..28, the separator 27..33, Disc 32..54.
    const struct {
        DWORD side;
        RECT drop;
        int index;
        std::vector<UINT> after;
    } cases[] = {
        {CBRS_TOP, {10, 0, 34, 20}, 1, {kBox, kCurve, 0, kDisc, kArc}},  // centre before the separator
        {CBRS_TOP, {20, 0, 44, 20}, 1, {kBox, kCurve, kDisc, kArc}},     // centre inside: removed
        {CBRS_TOP, {28, 0, 52, 20}, 2, {kBox, 0, kCurve, kDisc, kArc}},  // centre past it: passed
        {CBRS_TOP, {70, 0, 94, 20}, 4, {kBox, 0, kDisc, kArc, kCurve}},  // past the last item
        {CBRS_LEFT, {0, 20, 20, 42}, 1, {kBox, kCurve, kDisc, kArc}},    // vertical, inside
        {CBRS_LEFT, {0, 10, 20, 32}, 1, {kBox, kCurve, 0, kDisc, kArc}}, // vertical, before
    };
    for (const auto& c : cases) {
        Open bar;
        make(bar, {kBox, 0, kDisc, kArc}, 0);
        bar.SetBarStyle((bar.GetBarStyle() & ~CBRS_ALIGN_ANY & ~CBRS_BORDER_ANY) | c.side);
        RECT drop = c.drop;
        bar.MapWindowPoints(nullptr, reinterpret_cast<LPPOINT>(&drop), 2);
        EXPECT_EQ(bar.AddButton(kCurve, &drop), c.index);
        EXPECT_EQ(ids(bar), c.after);
        EXPECT_EQ(slots(bar), expected_slots(c.after));
        EXPECT_EQ(bar.m_arrFlyouts.GetSize(), static_cast<INT_PTR>(c.after.size()));
        bar.DestroyWindow();
    }
}

TEST_F(Editing, RemovingAndSwappingKeepStripAndIdsInStep) {
    Open bar;
    make(bar, {kBox, 0, kDisc, 0, kArc, kCurve});
    ASSERT_TRUE(bar.RemoveButton(2)); // Disc, and the doubled separator
    EXPECT_EQ(ids(bar), (std::vector<UINT>{kBox, 0, kArc, kCurve}));
    EXPECT_EQ(slots(bar), (std::vector<int>{0, 1, 2}));
    ASSERT_TRUE(bar.RemoveButton(0)); // Box, and the leading separator
    EXPECT_EQ(ids(bar), (std::vector<UINT>{kArc, kCurve}));
    EXPECT_EQ(slots(bar), (std::vector<int>{1, 2}));
    ASSERT_TRUE(bar.SwapCommand(kBox, 1));
    EXPECT_EQ(ids(bar), (std::vector<UINT>{kArc, kBox}));
    EXPECT_EQ(slots(bar), (std::vector<int>{1, 0}));
    EXPECT_FALSE(bar.SwapCommand(kUnknown, 1)); // no image: nothing changes
    EXPECT_FALSE(bar.SwapCommand(kBox, 5));
    EXPECT_EQ(ids(bar), (std::vector<UINT>{kArc, kBox}));
    ASSERT_TRUE(bar.RemoveButton(1));
    // The last button: its record stays, its slot and image go; nothing
    // reads past the flyout slots or the strip.
    EXPECT_FALSE(bar.RemoveButton(0));
    EXPECT_EQ(bar.m_nCount, 1);
    EXPECT_TRUE(bar.IsEmpty());
    EXPECT_EQ(bar.m_arrFlyouts.GetSize(), 0);
    EXPECT_FALSE(bar.IsFlyout(0));
    EXPECT_FALSE(bar.IsFlyout(-1));
    EXPECT_TRUE(ids(bar).empty()); // no strip: no ids
    bar.Invalidate();
    click(bar.m_hWnd, 10, 10);
    pump();
    EXPECT_TRUE(frame.commands.empty());
    // Null ids: one blank record.
    bar.SetButtonIDs(nullptr, 0);
    EXPECT_EQ(bar.m_nCount, 1);
    EXPECT_EQ(bar.GetItemID(0), 0u);
}

TEST_F(Editing, FixedSizesAndItemRectanglesByRows) {
    Open bar;
    make(bar, {kBox, 0, kDisc, 0, kCurve, 0, kArc});
    bar.SetBarStyle(CBRS_ALIGN_TOP); // no border lines: borders 6 + 6 across, 3 + 3 down
    ASSERT_EQ(bar.GetNumberSections(), 4);
    const struct {
        int rows;
        CSize size;
    } sizes[] = {
        {1, {4 * 23 + 3 * 5 + 1 + 12, 22 + 6}},
        {2, {23 + 5 + 23 + 1 + 12, 3 * 22 + 2 * 3 + 6}}, // 2 sections, then 1, then 1
        {3, {23 + 1 + 12, 4 * 22 + 3 * 3 + 6}},
        {9, {23 + 1 + 12, 4 * 22 + 3 * 3 + 6}},
    };
    for (const auto& s : sizes)
        EXPECT_EQ(bar.CalcFixedSize(s.rows, TRUE, FALSE), s.size) << s.rows;
    // Vertical: a column, the borders crosswise.
    EXPECT_EQ(bar.CalcFixedSize(1, FALSE, FALSE), CSize(24 + 6, 1 + 4 * 21 + 3 * 5 + 12));
    // Docked, one row, and the stretch of a docked bar.
    EXPECT_EQ(bar.CalcFixedLayout(FALSE, TRUE), sizes[0].size);
    EXPECT_EQ(bar.CalcFixedLayout(TRUE, TRUE).cx, 32767 + sizes[0].size.cx);
    SIZE got{};
    bar.m_nRows = 2;
    bar.SendMessage(WM_DOCKCONTEXTGETSIZE, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(CSize(got), sizes[1].size);
    bar.SendMessage(WM_DOCKCONTEXTGETSIZE, 1, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(CSize(got), sizes[0].size);
    // Items wrap at the inside right edge (58 in a bar 64 wide); the
    // separator on the wrap takes no room.
    bar.SetWindowPos(nullptr, 0, 0, 64, 78, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    const CRect rects[] = {{6, 3, 30, 25},  {29, 3, 35, 25},  {34, 3, 58, 25}, {6, 28, 6, 28},
                           {6, 28, 30, 50}, {29, 28, 35, 50}, {34, 28, 58, 50}};
    for (int i = 0; i < 7; ++i) {
        CRect r(-1, -1, -1, -1);
        bar.GetItemRect(i, &r);
        EXPECT_EQ(r, rects[i]) << i;
    }
    CRect untouched(1, 2, 3, 4);
    bar.GetItemRect(7, &untouched);
    EXPECT_EQ(untouched, CRect(1, 2, 3, 4));
    EXPECT_EQ(bar.HitTest(CPoint(40, 30)), 6);
    EXPECT_EQ(bar.HitTest(CPoint(31, 30)), -1);
}

TEST_F(Editing, DraggingABorderAsksForRowsAndRefusesWhatCannotBe) {
    CFrameWnd holder; // the floating frame: no wider than its bar
    ASSERT_TRUE(holder.Create(nullptr, "", WS_POPUP | WS_VISIBLE, RECT{100, 100, 220, 128}));
    Open bar;
    const UINT four[] = {kBox, 0, kDisc, 0, kCurve, 0, kArc};
    ASSERT_TRUE(bar.Create(&holder, "", four, 7, AFX_IDW_TOOLBAR, static_cast<DWORD>(-1),
                           WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP));
    bar.SetWindowPos(nullptr, 0, 0, 120, 28, SWP_NOZORDER | SWP_NOACTIVATE);
    const auto record = [](int distance, int width, int rows) {
        YDockTrackRecord r{};
        r.anchor = POINT{100, 100};
        r.point = POINT{100 + distance, 110};
        r.rect = RECT{100, 100, 100 + width, 128};
        r.rows = rows;
        return r;
    };
    const CPoint at(100, 100);
    // Narrower than the frame: one row more.
    YDockTrackRecord r = record(90, 120, -1);
    ASSERT_EQ(bar.track(r), 1);
    EXPECT_EQ(r.rows, 2);
    EXPECT_EQ(CRect(r.rect), CRect(at, CSize(64, 78)));
    r = record(50, 64, 2);
    ASSERT_EQ(bar.track(r), 1);
    EXPECT_EQ(r.rows, 3);
    EXPECT_EQ(CRect(r.rect), CRect(at, CSize(36, 103)));
    // The rows the toolbar has already: refused.
    YDockTrackRecord resize = record(0, 0, 4);
    bar.SendMessage(WM_DOCKWNDRESIZE, 0, reinterpret_cast<LPARAM>(&resize));
    EXPECT_EQ(bar.m_nRows, 4);
    r = record(20, 36, -1);
    EXPECT_EQ(bar.track(r), 0);
    // Wider: one row fewer once past the width that would result.
    bar.m_nRows = 1;
    r = record(63, 36, 2);
    EXPECT_EQ(bar.track(r), 0); // a 1-row frame is 120 wide
    r = record(120, 64, 2);
    ASSERT_EQ(bar.track(r), 1);
    EXPECT_EQ(r.rows, 1);
    r = record(200, 120, 1);
    EXPECT_EQ(bar.track(r), 0); // no fewer than one
    resize.rows = -1;
    bar.SendMessage(WM_DOCKWNDRESIZE, 0, reinterpret_cast<LPARAM>(&resize));
    EXPECT_EQ(bar.m_nRows, 1);
}

TEST_F(Editing, ImagesFollowTheSizesAndTheSystemColours) {
    YToolBar bar;
    make(bar, {kBox, kCurve});
    // The frame picks the bitmap by its settings, the toolbar cuts it by its
    // image size.
    frame.m_bLargeButtons = TRUE;
    bar.SetSizes(YToolBar::m_sizeLargeButton, YToolBar::m_sizeLargeImage);
    EXPECT_EQ(bar.GetNumberImages(), 2);
    COLORREF mark = 0;
    EXPECT_EQ(slot_image(bar, 1, &mark), 2);
    EXPECT_EQ(mark, RGB(0, 0, 255)); // the large colour strip
    const int elements[] = {COLOR_BTNFACE};
    const COLORREF colours[] = {RGB(200, 100, 50)};
    SetSysColors(1, elements, colours);
    EXPECT_EQ(pixel(bar.m_hbmImages, 0, 0), RGB(200, 100, 50));
    EXPECT_EQ(pixel(bar.m_hbmImages, 24 + 2 * 3 + 2, 5), RGB(0, 0, 255));
    frame.m_bColorButtons = FALSE;
    frame.m_bLargeButtons = FALSE;
    bar.SetSizes(CSize(24, 22), CSize(16, 15));
    EXPECT_EQ(pixel(bar.m_hbmImages, 16 + 2 * 3 + 2, 5), RGB(0, 0, 0)); // the small mono strip
    // The classic face again while a toolbar lives to hear it: the shared
    // dither follows.
    const COLORREF classic[] = {RGB(192, 192, 192)};
    SetSysColors(1, elements, classic);
}

TEST_F(Editing, StripsFromClientsAreReadNoFurtherThanTheyReach) {
    YToolBar bar;
    make(bar, {kBox});
    // Image 1 of a one-image strip, a missing bitmap, a missing module.
    EXPECT_EQ(bar.ExtractBitmap(module, 205, 1), nullptr);
    EXPECT_EQ(bar.ExtractBitmap(module, 205, -1), nullptr);
    EXPECT_EQ(bar.ExtractBitmap(module, 999, 0), nullptr);
    EXPECT_EQ(bar.ExtractBitmap(nullptr, 201, 0), nullptr);
    HBITMAP one = bar.ExtractBitmap(module, 205, 0);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(pixel(one, 2, 5), RGB(0, 255, 0));
    DeleteObject(one);
    // A category whose strip is shorter than its commands: blank slots.
    const UINT many[] = {301, 302};
    frame.AddCategory("Short", 205, 205, 205, 205, many, 2, module, nullptr);
    YToolBar shortish;
    make(shortish, {301, 302, kBox});
    EXPECT_EQ(slots(shortish), (std::vector<int>{0, -1, 0}));
    EXPECT_EQ(AfxGetResourceHandle(), AfxGetInstanceHandle()); // put back on every path
}

class Destroying : public Frame {
  public:
    YToolBar* victim = nullptr;
    afx_msg void OnUpdateBox(CCmdUI*) {
        delete victim;
        victim = nullptr;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Destroying, Frame)
ON_UPDATE_COMMAND_UI(kBox, OnUpdateBox)
END_MESSAGE_MAP()

TEST_F(Editing, AHandlerMayDestroyTheToolbar) {
    auto* bar = new YToolBar;
    make(*bar, {kDisc, kBox});
    frame.on_command = [&](UINT) {
        delete bar;
        bar = nullptr;
    };
    click(bar->m_hWnd, 10, 10);
    pump();
    EXPECT_EQ(bar, nullptr);
    EXPECT_EQ(frame.commands.size(), 1u);
    Destroying f;
    ASSERT_TRUE(f.Create(nullptr, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 60}));
    f.victim = new YToolBar;
    const UINT some[] = {kDisc, kBox, kCurve};
    ASSERT_TRUE(
        f.victim->Create(&f, "", some, 3, -1, static_cast<DWORD>(-1), WS_CHILD | WS_VISIBLE | CBRS_TOP));
    f.victim->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_EQ(f.victim, nullptr);
    // A press asks the handler first.
    f.victim = new YToolBar;
    ASSERT_TRUE(
        f.victim->Create(&f, "", some, 3, -1, static_cast<DWORD>(-1), WS_CHILD | WS_VISIBLE | CBRS_TOP));
    f.RecalcLayout();
    CRect box;
    f.victim->GetItemRect(1, &box);
    click(f.victim->m_hWnd, box.left + 3, 5);
    pump();
    EXPECT_EQ(f.victim, nullptr);
}

TEST_F(Editing, TheActiveFocusGoesWithItsToolbar) {
    auto* bar = new YToolBar;
    make(*bar, {kBox, kDisc});
    YToolBar::SetActiveFocus(bar, 1);
    pump();
    EXPECT_EQ(YToolBar::m_pBar, bar);
    delete bar;
    EXPECT_EQ(YToolBar::m_pBar, nullptr);
    YToolBar::DrawActiveFocus();
    YToolBar::ClearActiveFocus(nullptr);
    YToolBar other;
    make(other, {kBox});
    YToolBar::SetActiveFocus(&other, 0);
    YToolBar::ClearActiveFocus(bar); // not its focus: kept
    EXPECT_EQ(YToolBar::m_pBar, &other);
    YToolBar::ClearActiveFocus(&other);
    EXPECT_EQ(YToolBar::m_pBar, nullptr);
}

TEST_F(Editing, ManyToolbarsLeaveNothingBehind) {
    const int windows = SorrelinWindowCount(), objects = SorrelinGdiObjectCount(0);
    for (int i = 0; i < 200; ++i) {
        auto* bar = new YToolBar;
        make(*bar, {kBox, 0, kDisc, kUnknown});
        bar->_SetButtonStyle(0, TBBS_CHECKED);
        bar->_SetButtonStyle(2, TBBS_DISABLED);
        bar->UpdateWindow();
        delete bar;
    }
    frame.RecalcLayout();
    pump();
    EXPECT_EQ(SorrelinWindowCount(), windows);
    EXPECT_EQ(SorrelinGdiObjectCount(0), objects);
}

} // namespace
