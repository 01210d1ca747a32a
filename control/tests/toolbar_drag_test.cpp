// Dragging toolbar buttons in customise mode and with Alt: moves within and
// between toolbars, separators opened by small moves, deletion, copies and
// new floating toolbars, copy mode switched by Ctrl, where drops land on
// horizontal and vertical toolbars, flyouts travelling with their button,
// the active focus and the description window.
#include "toolbar_drag_fixture.h"

using namespace toolbar_test;

namespace {

using Ids = std::vector<UINT>;

// Whether bar's (in) strip holds the images of ids (in) in order: the test
// strips' columns (the line's from either category that has it).
::testing::AssertionResult strip_shows(const YToolBar& bar, const Ids& ids) {
    const auto shown = Toolbars::slots(bar);
    std::vector<UINT> buttons;
    for (UINT id : ids)
        if (id) buttons.push_back(id);
    bool ok = shown.size() == buttons.size();
    for (size_t i = 0; ok && i < buttons.size(); ++i) {
        const UINT id = buttons[i];
        ok = id == kLine ? shown[i] == 0 || shown[i] == 2 : shown[i] == (id == kArc || id == kDisc ? 1 : id == kCurve ? 2 : 0);
    }
    std::string text;
    for (int k : shown)
        text += std::to_string(k) + " ";
    return ok ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "strip shows " << text;
}

// One drag from a fresh pair of toolbars, and what the toolbars then hold.
TEST_F(Drags, DropsInCustomiseModeMoveCopyDeleteAndOpenSeparators) {
    frame.m_bCustomizing = TRUE;
    enum Target { kOnA, kOnB, kEmpty };
    const struct {
        const char* name;
        int index;     // of the button of A dragged
        Target target; // kOnA: moved by offset within A; kOnB: over B's second button's left part
        CSize offset;
        UINT held;
        Ids a, b;
        int focus_bar; // 0 A, 1 B, 2 none
        int focus_index;
    } cases[] = {
        {"back onto itself", 1, kOnA, {-1, -1}, 0, {kLine, kArc, 0, kCurve}, {kBox, kDisc}, 0, 1},
        {"onto B", 0, kOnB, {}, 0, {kArc, 0, kCurve}, {kBox, kLine, kDisc}, 1, 1},
        {"copied onto B", 0, kOnB, {}, VK_CONTROL, {kLine, kArc, 0, kCurve}, {kBox, kLine, kDisc}, 1, 1},
        {"to empty space", 3, kEmpty, {}, 0, {kLine, kArc}, {kBox, kDisc}, 2, 0},
        {"a little right", 1, kOnA, {6, 0}, 0, {kLine, 0, kArc, 0, kCurve}, {kBox, kDisc}, 0, 2},
        {"a little left", 0, kOnA, {-6, 0}, 0, {kLine, 0, kArc, 0, kCurve}, {kBox, kDisc}, 0, 0},
        {"past its neighbour", 0, kOnA, {30, 0}, 0, {kArc, kLine, 0, kCurve}, {kBox, kDisc}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UINT ids_a[] = {kLine, kArc, 0, kCurve};
        a.SetButtonIDs(ids_a, 4);
        const UINT ids_b[] = {kBox, kDisc};
        b.SetButtonIDs(ids_b, 2);
        frame.RecalcLayout();
        pump();
        const CRect from = item(a, c.index);
        CPoint drop = c.target == kOnA ? from.TopLeft() + c.offset
                      : c.target == kOnB ? item(b, 1).TopLeft() - CSize(4, 0)
                                         : empty_space();
        drag(a, c.index, drop, c.held);
        EXPECT_EQ(ids(a), c.a);
        EXPECT_EQ(ids(b), c.b);
        // The strips follow the buttons.
        EXPECT_TRUE(strip_shows(a, c.a));
        EXPECT_TRUE(strip_shows(b, c.b));
        YToolBar* bars[] = {&a, &b, nullptr};
        EXPECT_EQ(YToolBar::m_pBar, bars[c.focus_bar]);
        if (c.focus_bar < 2) {
            EXPECT_EQ(YToolBar::m_nIndex, c.focus_index);
        }
        EXPECT_TRUE(others().empty());
        // Once more the same small move: the doubled separator goes again.
        if (c.target == kOnA && c.offset.cx != -1 && c.offset.cx < 10) {
            const int at = YToolBar::m_nIndex;
            drag(a, at, item(a, at).TopLeft() + c.offset);
            EXPECT_EQ(ids(a), c.a) << "repeated";
        }
    }
}

TEST_F(Drags, TheOnlyButtonMovedAwayDestroysItsToolbarUnlessItIsADefaultOne) {
    frame.m_bCustomizing = TRUE;
    for (const bool standard : {false, true}) {
        SCOPED_TRACE(standard ? "default" : "not default");
        auto lone = std::make_unique<DragBar>();
        const UINT one[] = {kDisc};
        ASSERT_TRUE(lone->Create(&frame, "Lone", one, 1, -1, CBRS_ALIGN_ANY, WS_CHILD | WS_VISIBLE | CBRS_TOP));
        if (standard) lone->SetDefaultButtons(one, 1);
        frame.DockControlBar(lone.get(), AFX_IDW_DOCKBAR_BOTTOM);
        frame.RecalcLayout();
        pump();
        drag(*lone, 0, item(a, 1).TopLeft() + CSize(4, 0));
        EXPECT_EQ(ids(a), (Ids{kLine, kArc, kDisc, 0, kCurve}));
        // The new button has the focus, given after the source let it go.
        EXPECT_EQ(YToolBar::m_pBar, &a);
        EXPECT_EQ(YToolBar::m_nIndex, 2);
        EXPECT_EQ(lone->m_hWnd != nullptr, standard);
        if (standard) {
            EXPECT_TRUE(lone->IsEmpty());
            EXPECT_TRUE(lone->IsWindowVisible());
            // A button dropped on the empty toolbar is its only one.
            drag(a, 2, item(*lone, 0).TopLeft());
            EXPECT_EQ(ids(*lone), (Ids{kDisc}));
            EXPECT_EQ(lone->m_nCount, 1);
        }
        const UINT ids_a[] = {kLine, kArc, 0, kCurve};
        a.SetButtonIDs(ids_a, 4);
    }
    // Floating alone and deleting itself: its floating frame goes with it.
    auto* lone = new DragBar;
    const UINT one[] = {kDisc};
    ASSERT_TRUE(lone->Create(&frame, "Lone", one, 1, -1, CBRS_ALIGN_ANY, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    lone->m_bAutoDelete = TRUE;
    frame.FloatControlBar(lone, CPoint(200, 120));
    pump();
    const HWND lone_window = lone->m_hWnd, floating = lone->GetParentFrame()->m_hWnd;
    drag(*lone, 0, item(a, 1).TopLeft() + CSize(4, 0));
    EXPECT_EQ(ids(a), (Ids{kLine, kArc, kDisc, 0, kCurve}));
    EXPECT_FALSE(::IsWindow(lone_window));
    EXPECT_FALSE(::IsWindow(floating));
}

TEST_F(Drags, ACopyToEmptySpaceMakesAFloatingToolbarAPlainDragDeletes) {
    frame.m_bCustomizing = TRUE;
    drag(b, 1, empty_space(), VK_CONTROL);
    auto made = others();
    ASSERT_EQ(made.size(), 1u);
    YToolBar* copy = made[0];
    EXPECT_EQ(text_of(*copy), "Toolbar3");
    EXPECT_TRUE(copy->IsFloating());
    EXPECT_TRUE(copy->m_bAutoDelete);
    EXPECT_EQ(ids(*copy), (Ids{kDisc}));
    EXPECT_EQ(slots(*copy), (std::vector<int>{1}));
    EXPECT_EQ(ids(b), (Ids{kBox, kDisc}));
    EXPECT_EQ(YToolBar::m_pBar, copy);
    EXPECT_EQ(YToolBar::m_nIndex, 0);
    // Its floating frame's top-left at the drop (the frame has no border).
    CRect floating;
    copy->GetParentFrame()->GetWindowRect(&floating);
    EXPECT_EQ(floating.TopLeft(), empty_space());
    EXPECT_EQ(described(), (Ids{kDisc}));
    clear_log();
    drag(b, 0, CPoint(60, 120));
    EXPECT_EQ(ids(b), (Ids{kDisc}));
    EXPECT_EQ(others().size(), 1u);
    EXPECT_EQ(described(), (Ids{kBox, 0}));
    EXPECT_EQ(YToolBar::m_pBar, nullptr);
}

TEST_F(Drags, CtrlPressedAndReleasedDuringADragSwitchesCopyModeAndTheCursor) {
    frame.m_bCustomizing = TRUE;
    const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    SetCursor(arrow);
    std::vector<std::pair<int, int>> seen; // copy mode, the cursor (0 arrow, 1 the copy cursor)
    const auto look = [&] {
        POINT hot{-1, -1};
        const HCURSOR now = GetCursor();
        const bool copy = now != arrow && SorrelinCursorPixel(now, 0, 0, &hot) >= 0 && hot.x == 0 && hot.y == 0;
        seen.emplace_back(a.m_nCopyMode, now == arrow ? 0 : copy ? 1 : -1);
    };
    drag(a, 0, item(b, 1).TopLeft() - CSize(4, 0), 0, [&] {
        then(look);
        key_down(VK_CONTROL);
        then(look);
        key_up(VK_CONTROL);
        then(look);
        key_down(VK_CONTROL);
        then(look);
    });
    key_up(VK_CONTROL);
    pump();
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {0, 0}, {1, 1}}));
    // Released as a copy: the source keeps its button.
    EXPECT_EQ(ids(a), (Ids{kLine, kArc, 0, kCurve}));
    EXPECT_EQ(ids(b), (Ids{kBox, kLine, kDisc}));
    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_EQ(a.m_nCopyMode, 0);
}

TEST_F(Drags, WithAltOutsideCustomiseModeAndTheFocusGoesAfterEveryDrag) {
    drag(a, 0, item(b, 1).TopLeft() - CSize(4, 0), VK_MENU);
    EXPECT_EQ(ids(a), (Ids{kArc, 0, kCurve}));
    EXPECT_EQ(ids(b), (Ids{kBox, kLine, kDisc}));
    EXPECT_EQ(YToolBar::m_pBar, nullptr);
    // A separator opened: no focus frame left around what is now there.
    drag(a, 0, item(a, 0).TopLeft() + CSize(6, 0), VK_MENU);
    EXPECT_EQ(ids(a), (Ids{kArc, 0, kCurve}));
    drag(b, 1, item(b, 1).TopLeft() + CSize(6, 0), VK_MENU);
    EXPECT_EQ(ids(b), (Ids{kBox, 0, kLine, kDisc}));
    EXPECT_EQ(YToolBar::m_pBar, nullptr);
    // Without Alt or customise mode a press is a click.
    drag(b, 0, empty_space());
    EXPECT_EQ(ids(b), (Ids{kBox, 0, kLine, kDisc}));
    EXPECT_EQ(frame.commands.size(), 0u);
}

// Customise mode as the manager opens it: a plain drag moves a button, and
// the manager's list follows the bars that drags make and empty, with or
// without a selection in the list.
TEST_F(Drags, InTheManagersCustomiseModeDragsMoveAndTheListFollowsTheBars) {
    ASSERT_TRUE(frame.DisplayToolbarManager());
    const HWND dialog = frame.m_hWndToolbarManager;
    auto* manager = static_cast<YToolbarDlg*>(CWnd::FromHandlePermanent(dialog));
    ASSERT_TRUE(manager);
    ASSERT_TRUE(frame.m_bCustomizing);
    ::SetWindowPos(dialog, nullptr, 420, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); // off the toolbars
    pump();
    const auto listed = [&] {
        std::vector<std::pair<std::string, UINT>> out;
        for (int i = 0; i < manager->m_lbToolbars.GetCount(); ++i) {
            CString s;
            manager->m_lbToolbars.GetText(i, s);
            out.emplace_back(static_cast<LPCSTR>(s), static_cast<UINT>(manager->m_lbToolbars.GetItemData(i)));
        }
        return out;
    };
    using Listed = std::vector<std::pair<std::string, UINT>>;
    const Listed both{{"A", a.GetDlgCtrlID()}, {"B", b.GetDlgCtrlID()}};
    EXPECT_EQ(listed(), both);

    drag(a, 0, item(b, 1).TopLeft() - CSize(4, 0));
    EXPECT_EQ(ids(a), (Ids{kArc, 0, kCurve}));
    EXPECT_EQ(ids(b), (Ids{kBox, kLine, kDisc}));
    EXPECT_EQ(YToolBar::m_pBar, &b);

    for (const int selection : {0, -1}) {
        SCOPED_TRACE(selection);
        drag(b, 1, empty_space(), VK_CONTROL);
        auto made = others();
        ASSERT_EQ(made.size(), 1u);
        YToolBar* copy = made[0];
        const HWND copy_window = copy->m_hWnd;
        Listed grown = both;
        grown.emplace_back(text_of(*copy), copy->GetDlgCtrlID());
        EXPECT_EQ(listed(), grown);
        EXPECT_TRUE(manager->m_lbToolbars.GetCheck(2));
        manager->m_lbToolbars.SetCurSel(selection);
        drag(*copy, 0, item(a, 0).TopLeft() + CSize(4, 0));
        EXPECT_FALSE(::IsWindow(copy_window));
        EXPECT_TRUE(others().empty());
        EXPECT_EQ(listed(), both);
        EXPECT_EQ(manager->m_lbToolbars.GetCurSel(), selection);
        EXPECT_TRUE(frame.m_bCustomizing);
    }
    ::SendMessageA(dialog, WM_COMMAND, IDOK, 0);
    pump();
    EXPECT_FALSE(frame.m_bCustomizing);
}

// Where a dropped button lands along a horizontal and a vertical toolbar,
// and a flyout button keeping its flyout when moved or copied.
TEST_F(Drags, DropsLandWhereAddButtonSaysForBothOrientationsWithFlyoutsKept) {
    frame.m_bCustomizing = TRUE;
    frame.DockControlBar(&b, AFX_IDW_DOCKBAR_LEFT);
    frame.RecalcLayout();
    pump();
    ASSERT_FALSE(b.GetBarStyle() & CBRS_ORIENT_HORZ);
    const UINT fly[] = {kCurve, kBox};
    ASSERT_TRUE(a.AddFlyout(1, fly, 2));
    // Over the lower part of B's first button: in front of the second.
    drag(a, 1, item(b, 0).TopLeft() + CSize(0, 4));
    EXPECT_EQ(ids(b), (Ids{kBox, kArc, kDisc}));
    EXPECT_TRUE(b.IsFlyout(1));
    EXPECT_FALSE(b.IsFlyout(0) || b.IsFlyout(2));
    EXPECT_EQ(ids(a), (Ids{kLine, 0, kCurve}));
    EXPECT_FALSE(a.IsFlyout(0) || a.IsFlyout(2));
    // Back to the horizontal one, in front of its first button, as a copy.
    drag(b, 1, item(a, 0).TopLeft() - CSize(4, 0), VK_CONTROL);
    EXPECT_EQ(ids(a), (Ids{kArc, kLine, 0, kCurve}));
    EXPECT_TRUE(a.IsFlyout(0));
    EXPECT_TRUE(b.IsFlyout(1));
    // A copy to empty space: index 0 of the new toolbar, with the flyout.
    drag(a, 0, empty_space(), VK_CONTROL);
    ASSERT_EQ(others().size(), 1u);
    YToolBar* made = others()[0];
    EXPECT_EQ(ids(*made), (Ids{kArc}));
    EXPECT_TRUE(made->IsFlyout(0));
    auto* flyout = static_cast<YToolBar*>(made->m_arrFlyouts[0]);
    EXPECT_EQ(ids(*flyout), (Ids{kCurve, kBox}));
}

TEST_F(Drags, NewToolbarNamesFollowTheCountAndTheHighestNumber) {
    const struct {
        std::vector<std::string> names; // of further non-default toolbars
        bool b_default;
        const char* expected;
    } cases[] = {
        {{}, false, "Toolbar3"},
        {{"Toolbar3"}, true, "Toolbar4"},
        {{"Toolbar3"}, false, "Toolbar4"},
        {{"Toolbar17"}, false, "Toolbar18"},
        {{"Toolbar007"}, false, "Toolbar8"},
        {{"Toolbar2147483646"}, false, "Toolbar2147483647"},
        {{"Toolbar2147483647", "Toolbar99999999999999999999999"}, false, "Toolbar5"},
        {{"Toolbar-5", "Toolbar+5", "Toolbar", "Toolbar 5", "Toolbar5x", "toolbar9"}, false, "Toolbar9"},
    };
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<YToolBar>> more;
        for (const auto& name : c.names) {
            more.push_back(std::make_unique<YToolBar>());
            const UINT one[] = {kBox};
            ASSERT_TRUE(more.back()->Create(&frame, name.c_str(), one, 1, -1, static_cast<DWORD>(-1),
                                            WS_CHILD | CBRS_TOP));
        }
        b.m_bDefault = c.b_default;
        CString name;
        a.GetNextToolbarName(name);
        EXPECT_STREQ(name, c.expected) << c.names.size();
    }
}

TEST_F(Drags, StripSeparatorsKeepsFlyoutSlotsAndTheFocusInStep) {
    YFlyout* marker = reinterpret_cast<YFlyout*>(&a); // a slot's owner, never dereferenced
    const struct {
        Ids ids;
        int flyout; // the slot holding the marker
        int focus;
        Ids stripped;
        int flyout_after, focus_after;
    } cases[] = {
        {{0, kLine, kArc}, 2, 1, {kLine, kArc}, 1, 0},
        {{kLine, kArc, 0}, 1, 1, {kLine, kArc}, 1, 1},
        {{kLine, 0, 0, kArc}, 3, 3, {kLine, 0, kArc}, 2, 2},
        {{0, 0, kLine, 0, 0, 0, kArc, 0, 0}, 6, 2, {kLine, 0, kArc}, 2, 0},
        {{kLine, 0, kArc}, 2, 0, {kLine, 0, kArc}, 2, 0},
        {{0}, -1, -1, {}, -1, -1},
    };
    for (const auto& c : cases) {
        CUIntArray list;
        for (UINT id : c.ids)
            list.Add(id);
        CPtrArray saved;
        saved.Copy(a.m_arrFlyouts);
        a.m_arrFlyouts.RemoveAll();
        for (size_t i = 0; i < c.ids.size(); ++i)
            a.m_arrFlyouts.Add(static_cast<int>(i) == c.flyout ? marker : nullptr);
        if (c.focus >= 0) {
            YToolBar::m_pBar = &a;
            YToolBar::m_nIndex = c.focus;
        }
        a.StripSeparators(list);
        EXPECT_EQ(Ids(list.GetData(), list.GetData() + list.GetSize()), c.stripped);
        ASSERT_EQ(a.m_arrFlyouts.GetSize(), list.GetSize());
        for (INT_PTR i = 0; i < a.m_arrFlyouts.GetSize(); ++i)
            EXPECT_EQ(a.m_arrFlyouts[i] == marker, i == c.flyout_after) << i;
        if (c.focus >= 0) {
            EXPECT_EQ(YToolBar::m_nIndex, c.focus_after);
        }
        YToolBar::m_pBar = nullptr;
        a.m_arrFlyouts.Copy(saved);
    }
}

TEST_F(Drags, ValidDropsAndToolbarsFoundUnderThem) {
    const CRect button(10, 10, 34, 32);
    EXPECT_FALSE(a.IsValidDrop(button, button));
    EXPECT_FALSE(a.IsValidDrop(button, CRect(9, 9, 33, 31)));
    EXPECT_TRUE(a.IsValidDrop(button, CRect(9, 9, 35, 33))); // its corner one past
    EXPECT_TRUE(a.IsValidDrop(button, CRect(11, 10, 35, 32)));
    EXPECT_TRUE(a.IsValidDrop(button, CRect(10, 8, 34, 30)));
    EXPECT_EQ(a.FindToolbar(item(b, 0)), &b);
    EXPECT_EQ(a.FindToolbar(CRect(empty_space(), CSize(24, 22))), nullptr);
    // A hidden toolbar takes nothing: a plain drop there deletes.
    const CRect where = item(b, 0);
    frame.ShowControlBar(&b, FALSE, FALSE);
    pump();
    EXPECT_EQ(a.FindToolbar(where), nullptr);
    frame.m_bCustomizing = TRUE;
    drag(a, 0, where.TopLeft() + CSize(0, 60));
    EXPECT_EQ(ids(a), (Ids{kArc, 0, kCurve}));
    EXPECT_EQ(ids(b), (Ids{kBox, kDisc}));
}

TEST_F(Drags, ActiveFocusIsSetClearedAndDrawn) {
    YToolBar::SetActiveFocus(&a, 1);
    EXPECT_EQ(YToolBar::m_pBar, &a);
    YToolBar::ClearActiveFocus(&b); // another bar's: stays
    EXPECT_EQ(YToolBar::m_pBar, &a);
    YToolBar::SetActiveFocus(&b, 0);
    EXPECT_EQ(YToolBar::m_pBar, &b);
    YToolBar::ClearActiveFocus(nullptr);
    EXPECT_EQ(YToolBar::m_pBar, nullptr);
    YToolBar::ClearActiveFocus(nullptr);
    YToolBar::SetActiveFocus(&a, 0);
    YToolBar::ClearActiveFocus(&a);
    EXPECT_EQ(YToolBar::m_pBar, nullptr);
}

} // namespace
