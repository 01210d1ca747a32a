// The toolbar set in the registry: what a save stores, value by value;
// what a new frame makes of it; a store that is missing, damaged or
// failing; and many saves and loads leaving nothing behind.
#include "frame_fixture.h"

#include "yflyout.h"

using namespace frame_test;

CWinApp& frame_test::application() {
    static CWinApp app("Frame tests");
    static const bool keyed = (app.SetRegistryKey("Orvendel Tests"), true);
    (void)keyed;
    return app;
}

namespace frame_test {
void PrintTo(const Value& v, std::ostream* os) {
    *os << "type " << v.type << " bytes";
    for (unsigned char c : v.bytes)
        *os << ' ' << std::hex << static_cast<int>(c) << std::dec;
}
} // namespace frame_test

namespace {

using Ids = std::vector<UINT>;

Ids flyout_ids(YToolBar* bar, int index) {
    Ids out;
    auto* f = static_cast<YFlyout*>(bar->m_arrFlyouts[index]);
    for (int i = 0; f && i < f->m_nCount; ++i)
        out.push_back(f->m_pData[i].nID);
    return out;
}

UINT dock_of(YToolBar* bar) {
    return static_cast<UINT>(::GetDlgCtrlID(::GetParent(bar->m_hWnd)));
}

CRect window_rect(CWnd* w) {
    CRect r;
    w->GetWindowRect(&r);
    return r;
}

TEST_F(FrameStore, ASaveStoresTheSettingsAndEachToolbarByTheFormat) {
    frame.m_bLargeButtons = TRUE;
    frame.m_bColorButtons = FALSE;
    YToolBar* plain = add(frame, "Plain", {kLine, kArc, 0, kCurve});
    YToolBar* fly = add(frame, "Fly", {kBox, kDisc, kLine});
    ASSERT_TRUE(fly->AddFlyout(2, Ids{kLine, kArc}.data(), 2));
    YToolBar* empty_default = add(frame, "Defaults", {});
    empty_default->SetDefaultButtons(Ids{kLine, 0, kBox}.data(), 3);
    YToolBar* empty = add(frame, "Empty", {});
    ASSERT_TRUE(empty_default->IsEmpty() && empty->IsEmpty());
    frame.EnableDocking(CBRS_ALIGN_ANY);
    for (YToolBar* b : {plain, fly, empty_default, empty})
        frame.DockControlBar(b);
    const HWND empty_window = empty->m_hWnd;
    frame.WriteToolbarsToFile();

    EXPECT_FALSE(IsWindow(empty_window)) << "an empty toolbar that is no default one goes";
    EXPECT_EQ(values(kRoot), (Values{{"ToolTips", dword(1)},
                                     {"LargeButtons", dword(1)},
                                     {"ColorButtons", dword(0)},
                                     {"Number", dword(3)},
                                     {"TBar0", dword(plain->GetDlgCtrlID())},
                                     {"TBar1", dword(fly->GetDlgCtrlID())},
                                     {"TBar2", dword(empty_default->GetDlgCtrlID())}}));
    // Docked in the top dock bar and never moved: no positions, no dock id.
    plain->m_ptDockPos = CPoint(-1, -1);
    plain->m_nDockID = AFX_IDW_DOCKBAR_TOP;
    ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, toolbar_key(plain).c_str()), ERROR_SUCCESS);
    plain->WriteToFile(kRoot);
    EXPECT_EQ(values(toolbar_key(plain)), (Values{{"Name", text("Plain")},
                                                  {"Default", dword(0)},
                                                  {"IDs", dword(4)},
                                                  {"ID#0", dword(kLine)},
                                                  {"ID#1", dword(kArc)},
                                                  {"ID#2", dword(0)},
                                                  {"ID#3", dword(kCurve)},
                                                  {"Flyout", dword(0)}}));
    // The flyout is numbered by its button.
    const Values f = values(toolbar_key(fly));
    EXPECT_EQ(f.at("Flyout"), dword(1));
    EXPECT_EQ(f.at("FlyoutID#0"), dword(2));
    EXPECT_EQ(values(toolbar_key(fly) + "\\Flyout2"),
              (Values{{"Index", dword(2)}, {"IDs", dword(2)}, {"ID#0", dword(kLine)}, {"ID#1", dword(kArc)}}));
    const Values d = values(toolbar_key(empty_default));
    EXPECT_EQ(d.at("Default"), dword(1));
    EXPECT_EQ(d.at("DefaultIDs"), dword(3));
    EXPECT_EQ(d.at("IDs"), dword(3));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(d.at("ID#" + std::to_string(i)), d.at("DefaultID#" + std::to_string(i))) << i;
    EXPECT_EQ(d.count("Flyout"), 0u);
    // A second save of the same flyout writes the same key again.
    frame.WriteToolbarsToFile();
    EXPECT_TRUE(values(toolbar_key(fly) + "\\Flyout3").empty());
    frame.DestroyWindow();

    // The empty default toolbar comes back with its defaults as buttons.
    Frame again;
    make_frame(again);
    const auto bars = toolbars(again);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(ids(*bars[2]), (Ids{kLine, 0, kBox}));
    EXPECT_TRUE(bars[2]->IsDefault());
    EXPECT_TRUE(again.m_bLargeButtons && !again.m_bColorButtons && again.m_bToolTips);
    again.DestroyWindow();
}

TEST_F(FrameStore, FourToolbarsAfterSixLeaveStaleValuesThatTheReaderIgnores) {
    std::vector<YToolBar*> bars;
    for (int i = 0; i < 6; ++i)
        bars.push_back(add(frame, ("T" + std::to_string(i)).c_str(), {kLine}));
    frame.WriteToolbarsToFile();
    bars[4]->DestroyWindow();
    bars[5]->DestroyWindow();
    frame.WriteToolbarsToFile();
    const Values root = values(kRoot);
    EXPECT_EQ(root.at("Number"), dword(4));
    EXPECT_EQ(root.count("TBar4") + root.count("TBar5"), 2u);
    frame.DestroyWindow();

    Frame again;
    make_frame(again);
    std::vector<std::string> names;
    for (YToolBar* b : toolbars(again))
        names.push_back(name_of(*b));
    EXPECT_EQ(names, (std::vector<std::string>{"T0", "T1", "T2", "T3"}));
    again.DestroyWindow();
}

TEST_F(FrameStore, ANewFrameComesBackAsSaved) {
    frame.EnableDocking(CBRS_ALIGN_ANY);
    YToolBar* top = add(frame, "Top", {kLine, kArc, 0, kCurve});
    ASSERT_TRUE(top->AddFlyout(1, Ids{kArc, kBox}.data(), 2));
    top->SetDefaultButtons(Ids{kLine, kArc}.data(), 2);
    YToolBar* beside = add(frame, "Beside", {kBox, kDisc});
    YToolBar* left = add(frame, "Left", {kDisc, 0, kBox});
    YToolBar* floating = add(frame, "Floating", {kCurve, kLine});
    YToolBar* hidden = add(frame, "Hidden", {kArc});
    frame.DockControlBar(top);
    frame.DockControlBarToRight(beside, top);
    frame.DockControlBar(left, AFX_IDW_DOCKBAR_LEFT);
    frame.DockControlBar(hidden, AFX_IDW_DOCKBAR_BOTTOM);
    frame.FloatControlBar(floating, CPoint(500, 300));
    frame.ShowControlBar(hidden, FALSE, FALSE);
    pump();
    struct Seen {
        std::string name;
        Ids ids, defaults, flyout;
        UINT dock;
        CRect rect;
        BOOL visible;
        bool operator==(const Seen&) const = default;
    };
    auto seen = [&](CFrameWnd& f) {
        std::vector<Seen> out;
        for (YToolBar* b : toolbars(f)) {
            Seen s{name_of(*b), ids(*b), Ids(b->m_arrDefaultIDs.GetData(),
                                             b->m_arrDefaultIDs.GetData() + b->m_arrDefaultIDs.GetSize()),
                   {}, dock_of(b), window_rect(b), b->IsVisible()};
            for (int i = 0; i < b->m_nCount; ++i)
                if (b->IsFlyout(i)) {
                    s.flyout = flyout_ids(b, i);
                    s.flyout.insert(s.flyout.begin(), static_cast<UINT>(i));
                }
            out.push_back(s);
        }
        return out;
    };
    const std::vector<Seen> before = seen(frame);
    ASSERT_EQ(before.size(), 5u);
    EXPECT_EQ(before[1].dock, AFX_IDW_DOCKBAR_TOP);
    EXPECT_EQ(before[1].rect.top, before[0].rect.top) << "in the row of the first";
    EXPECT_EQ(before[1].rect.left, before[0].rect.right) << "just right of it";
    EXPECT_EQ(before[3].dock, AFX_IDW_DOCKBAR_FLOAT);
    EXPECT_FALSE(before[4].visible);
    frame.WriteToolbarsToFile();
    const sorrelin_ui::Image picture = sorrelin_ui::capture_screen();
    sorrelin_ui::write_png(picture, "saved");
    frame.DestroyWindow();
    pump();

    Frame again;
    make_frame(again);
    CStatusBar again_status;
    ASSERT_TRUE(again_status.Create(&again));
    again.RecalcLayout();
    EXPECT_EQ(seen(again), before);
    for (YToolBar* b : toolbars(again)) {
        EXPECT_NE(b->m_pDockContext, nullptr) << name_of(*b);
        EXPECT_TRUE(b->m_bAutoDelete) << name_of(*b);
    }
    UpdateWindow(again.m_hWnd);
    pump();
    const sorrelin_ui::Image shown = sorrelin_ui::capture_screen();
    sorrelin_ui::write_png(shown, "loaded");
    EXPECT_TRUE(shown.pixels == picture.pixels) << "the screen as it was at the save";
    again.DestroyWindow();
}

TEST_F(FrameStore, WithoutTheRootKeyNoToolbarIsMadeAndNothingWritten) {
    EXPECT_TRUE(toolbars(frame).empty());
    HKEY k;
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, kRoot, &k), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(frame.m_bToolTips && !frame.m_bLargeButtons && frame.m_bColorButtons);
    EXPECT_FALSE(frame.m_bAutoMenuEnable);
    EXPECT_NE(::GetDlgItem(frame.m_hWnd, AFX_IDW_DOCKBAR_LEFT), nullptr) << "docking enabled on every side";
}

} // namespace
