// The toolbar set in the registry: what a save stores, value by value;
// what a new frame makes of it; a store that is missing, damaged or
// failing; and many saves and loads leaving nothing behind.
#include "frame_fixture.h"
#include "pictures.h"

#include "yflyout.h"

using namespace frame_test;

// Supplies the one application object the fixture needs and drives a frame's toolbar set through
// saves and loads of a registry store. The usual path is to add toolbars to a frame, store them
// with WriteToolbarsToFile, destroy that frame, and let make_frame build another from the same
// store, so that the two can be compared. Other tests write keys by hand or make chosen keys fail
// before the load. Toolbars added by the fixture delete themselves with their windows, so ids and
// handles needed later are taken before a frame or toolbar is destroyed.
CWinApp& frame_test::application() {
    static CWinApp app("Frame tests");
    // The comma expression turns a call into the initialiser of a static, so the registry key is
    // set once, at the first call, and not again for later tests.
    static const bool keyed = (app.SetRegistryKey("Orvendel Tests"), true);
    (void)keyed;
    return app;
}

namespace frame_test {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// Value. On a little-endian machine dword(2) prints as "type 4 bytes 2 0 0 0".
void PrintTo(const Value& v, std::ostream* os) {
    *os << "type " << v.type << " bytes";
    // Going through unsigned char keeps 0xFF as "ff"; a signed char would be sign-extended to
    // "ffffffff". The stream is set back to decimal after each byte so that a later type prints
    // correctly.
    for (unsigned char c : v.bytes)
        *os << ' ' << std::hex << static_cast<int>(c) << std::dec;
}
} // namespace frame_test

namespace {

using Ids = std::vector<UINT>;

// The flyout array is indexed by button position, and a button without a flyout has a null entry,
// which gives an empty list here. The index must lie within the array.
Ids flyout_ids(YToolBar* bar, int index) {
    Ids out;
    auto* f = static_cast<YFlyout*>(bar->m_arrFlyouts[index]);
    for (int i = 0; f && i < f->m_nCount; ++i)
        out.push_back(f->m_pData[i].nID);
    return out;
}

// A toolbar's parent window is the dock bar that holds it, and that window's control id tells the
// side. A floating toolbar also sits in a dock bar, with the id AFX_IDW_DOCKBAR_FLOAT.
UINT dock_of(YToolBar* bar) {
    return static_cast<UINT>(::GetDlgCtrlID(::GetParent(bar->m_hWnd)));
}

// The rectangle is in screen coordinates, so toolbars of two frames made at the same place can be
// compared directly.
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
    // The flyout goes on button 2, the third one. That index comes back below both as the value of
    // FlyoutID#0 and in the key name Flyout2.
    ASSERT_TRUE(fly->AddFlyout(2, Ids{kLine, kArc}.data(), 2));
    // Default buttons alone do not fill a toolbar: this one still counts as empty, and only its
    // defaults set it apart from the next, which the save removes.
    YToolBar* empty_default = add(frame, "Defaults", {});
    empty_default->SetDefaultButtons(Ids{kLine, 0, kBox}.data(), 3);
    YToolBar* empty = add(frame, "Empty", {});
    ASSERT_TRUE(empty_default->IsEmpty() && empty->IsEmpty());
    frame.EnableDocking(CBRS_ALIGN_ANY);
    for (YToolBar* b : {plain, fly, empty_default, empty})
        frame.DockControlBar(b);
    // The handle is kept because the save destroys this toolbar, and the object is deleted with
    // its window; the pointer must not be used afterwards.
    const HWND empty_window = empty->m_hWnd;
    frame.WriteToolbarsToFile();

    EXPECT_FALSE(IsWindow(empty_window)) << "an empty toolbar that is no default one goes";
    // Three toolbars are left of the four, and the TBar values number them without a gap, in the
    // order they were added.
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
    // The save above has already written this key, and writing again does not remove values that
    // are no longer stored. Without the deletion, old position values could still be found.
    ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, toolbar_key(plain).c_str()), ERROR_SUCCESS);
    plain->WriteToFile(kRoot);
    // The separator counts as a button: IDs is 4 and ID#2 holds 0.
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
    // For an empty default toolbar the defaults are stored as its buttons too, which is why it has
    // buttons after the load below.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(d.at("ID#" + std::to_string(i)), d.at("DefaultID#" + std::to_string(i))) << i;
    EXPECT_EQ(d.count("Flyout"), 0u);
    // A second save of the same flyout writes the same key again.
    frame.WriteToolbarsToFile();
    // An empty map is also what values() returns for a key that cannot be opened, so this holds
    // when no Flyout3 key exists.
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
    // Destroying the window deletes the toolbar object as well, so bars[4] and bars[5] dangle from
    // here on.
    bars[4]->DestroyWindow();
    bars[5]->DestroyWindow();
    frame.WriteToolbarsToFile();
    const Values root = values(kRoot);
    // Number is what bounds the reader: with 4 it takes TBar0 to TBar3 and does not reach the
    // TBar4 and TBar5 left by the first save.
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
            // For a toolbar without defaults the two pointers are equal and the list is empty.
            Seen s{name_of(*b), ids(*b), Ids(b->m_arrDefaultIDs.GetData(),
                                             b->m_arrDefaultIDs.GetData() + b->m_arrDefaultIDs.GetSize()),
                   {}, dock_of(b), window_rect(b), b->IsVisible()};
            for (int i = 0; i < b->m_nCount; ++i)
                if (b->IsFlyout(i)) {
                    s.flyout = flyout_ids(b, i);
                    // The button's index is put before the flyout's ids, so that Top gives {1,
                    // kArc, kBox}. Without it, the same flyout on another button would compare
                    // equal.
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
    // The picture is taken while the first frame is still up, for the pixel comparison with the
    // reloaded one.
    const sorrelin_ui::Image picture = sorrelin_ui::capture_screen();
    sorrelin_ui::write_png(picture, "saved");
    frame.DestroyWindow();
    pump();

    Frame again;
    make_frame(again);
    // make_frame adds no status bar, and the comparisons below cover the layout and the whole
    // screen, so the frame gets one first and is laid out again.
    CStatusBar again_status;
    ASSERT_TRUE(again_status.Create(&again));
    again.RecalcLayout();
    EXPECT_EQ(seen(again), before);
    for (YToolBar* b : toolbars(again)) {
        // MFC creates the dock context when docking is enabled for a bar; without it the user
        // could not drag a reloaded toolbar.
        EXPECT_NE(b->m_pDockContext, nullptr) << name_of(*b);
        EXPECT_TRUE(b->m_bAutoDelete) << name_of(*b);
    }
    // Pending painting is forced out before the screen is captured.
    UpdateWindow(again.m_hWnd);
    pump();
    const sorrelin_ui::Image shown = sorrelin_ui::capture_screen();
    sorrelin_ui::write_png(shown, "loaded");
    EXPECT_TRUE(shown.pixels == picture.pixels) << "the screen as it was at the save";
    EXPECT_TRUE(sorrelin_ui::matches(sorrelin_ui::capture(again.m_hWnd),
                                     control_pictures::picture("frame_reloaded_docked.pix")));
    // Index 3 is Floating, as toolbars come back in the order they were saved. Its parent frame is
    // the small floating frame, not the main one.
    CFrameWnd* floating_frame = toolbars(again)[3]->GetParentFrame();
    ASSERT_NE(floating_frame, &again);
    EXPECT_TRUE(sorrelin_ui::matches(sorrelin_ui::capture(floating_frame->m_hWnd),
                                     control_pictures::picture("frame_reloaded_floating.pix")));
    again.DestroyWindow();
}

// A frame with a caption and a thick frame gets its toolbars back in its
// client area, where they were docked.
TEST_F(FrameStore, ACaptionedFrameGetsItsToolbarsBackInsideItsBorders) {
    frame.DestroyWindow();
    // Unlike the popup style of the other tests, this one puts a caption and borders around the
    // client area, so window and client coordinates have different origins. Mixing them up in a
    // save or load would shift the toolbars.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE;
    {
        Frame saved;
        make_frame(saved, style);
        YToolBar* first = add(saved, "First", {kBox, kDisc});
        YToolBar* second = add(saved, "Second", {kArc, 0, kCurve});
        YToolBar* right = add(saved, "Right", {kLine});
        saved.DockControlBar(first);
        saved.DockControlBarToRight(second, first);
        saved.DockControlBar(right, AFX_IDW_DOCKBAR_RIGHT);
        pump();
        saved.WriteToolbarsToFile();
        saved.DestroyWindow();
        pump();
    }
    Frame again;
    make_frame(again, style);
    UpdateWindow(again.m_hWnd);
    pump();
    EXPECT_TRUE(sorrelin_ui::matches(sorrelin_ui::capture(again.m_hWnd),
                                     control_pictures::picture("frame_reloaded_framed.pix")));
    again.DestroyWindow();
}

TEST_F(FrameStore, WithoutTheRootKeyNoToolbarIsMadeAndNothingWritten) {
    EXPECT_TRUE(toolbars(frame).empty());
    HKEY k;
    // The fixture removed the old store before its frame was made, so finding no key here shows
    // that making a frame does not create one.
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, kRoot, &k), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(frame.m_bToolTips && !frame.m_bLargeButtons && frame.m_bColorButtons);
    EXPECT_FALSE(frame.m_bAutoMenuEnable);
    EXPECT_NE(::GetDlgItem(frame.m_hWnd, AFX_IDW_DOCKBAR_LEFT), nullptr) << "docking enabled on every side";
}

} // namespace

namespace {

// Gives the bare bytes of a DWORD, for building values of the wrong size: raw(1) + raw(0) is eight
// bytes that begin like a valid count of 1.
std::string raw(DWORD v) {
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

// A damaged store: what is written under the root before the frame is made,
// and what the frame must have made of it (toolbar ids and their buttons).
struct Damage {
    const char* what;
    // Runs after the keys of the previous case are deleted and before the frame is made.
    std::function<void()> write;
    std::vector<std::pair<UINT, Ids>> expected;
    // The number of message boxes the load must show; most damage is passed over silently.
    int boxes = 0;
};

// Toolbar keys are named by the control id in decimal, as toolbar_key does.
const std::string kBar = std::string(kRoot) + "\\Toolbar59424"; // 0xE820

TEST_F(FrameStore, ADamagedStoreMakesTheFrameWithWhatCanBeRead) {
    frame.DestroyWindow();
    auto one_bar = [](DWORD id) {
        set(kRoot, "Number", 1);
        set(kRoot, "TBar0", id);
    };
    auto buttons = [](const std::string& key, Ids ids) {
        set(key, "IDs", static_cast<DWORD>(ids.size()));
        for (size_t i = 0; i < ids.size(); ++i)
            set(key, ("ID#" + std::to_string(i)).c_str(), ids[i]);
    };
    // In the first three cases TBar0 is valid but the count has the wrong type or size. A count is
    // accepted only as a whole, so no toolbar is made.
    const std::vector<Damage> cases = {
        {"count of the wrong type", [&] { set(kRoot, "Number", REG_SZ, std::string("1\0", 2)); set(kRoot, "TBar0", 0xE820); }, {}},
        {"short count", [&] { set(kRoot, "Number", REG_BINARY, std::string("\1\0", 2)); set(kRoot, "TBar0", 0xE820); }, {}},
        {"long count", [&] { set(kRoot, "Number", REG_BINARY, raw(1) + raw(0)); set(kRoot, "TBar0", 0xE820); }, {}},
        {"huge count, two listed",
         [&] {
             set(kRoot, "Number", 0xFFFFFFFF);
             set(kRoot, "TBar0", 0xE820);
             set(kRoot, "TBar1", 0xE821);
             // Only 0xE820 gets a key. 0xE821 is listed without one and still becomes a toolbar,
             // with no buttons, while the absent entries after it add nothing.
             buttons(kBar, {kLine});
         },
         {{0xE820, {kLine}}, {0xE821, {}}}},
        {"ids out of range, repeated and the framework's",
         [&] {
             set(kRoot, "Number", 7);
             // Of these seven ids only 0xE820 makes a toolbar, and its repetition in TBar6 does
             // not make a second.
             for (DWORD i = 0; auto id : {5u, 0xE900u, 0xE801u, 0xE81Bu, 0xE81Fu, 0xE820u, 0xE820u})
                 set(kRoot, ("TBar" + std::to_string(i++)).c_str(), id);
             buttons(kBar, {kArc});
         },
         {{0xE820, {kArc}}}},
        {"missing toolbar key", [&] { one_bar(0xE830); }, {{0xE830, {}}}},
        {"huge and wrongly typed button counts",
         [&] {
             one_bar(0xE820);
             set(kBar, "IDs", 0x7FFFFFFF);
             set(kBar, "ID#0", REG_SZ, "abc");
             set(kBar, "ID#1", kBox);
             set(kBar, "Default", 1);
             set(kBar, "DefaultIDs", 0xFFFFFFFF);
         },
         {{0xE820, [] {
               // The count is cut to 1024 buttons. ID#0 is a string and reads as 0, ID#1 gives
               // kBox, and the ids that are absent read as 0.
               Ids ids(1024, 0);
               ids[1] = kBox;
               return ids;
           }()}}},
        {"name without terminator, longer than a name may be",
         [&] {
             one_bar(0xE820);
             buttons(kBar, {kLine});
             set(kBar, "Name", REG_SZ, std::string(300, 'n'));
         },
         {{0xE820, {kLine}}}},
        {"flyouts past the buttons, on a separator, repeated, and a missing key",
         [&] {
             one_bar(0xE820);
             buttons(kBar, {kLine, 0, kArc});
             set(kBar, "Flyout", 5);
             for (DWORD k = 0; k < 5; ++k)
                 set(kBar, ("FlyoutID#" + std::to_string(k)).c_str(), k);
             // With three buttons, index 7 is past the end and index 1 is the separator, so both
             // are refused. Flyout2 is taken for button 2, Flyout3 names the same button and is
             // refused, and Flyout4 has no key, which gives the one message box.
             for (auto [k, index] : std::vector<std::pair<int, DWORD>>{{0, 7}, {1, 1}, {2, 2}, {3, 2}}) {
                 const std::string fly = kBar + "\\Flyout" + std::to_string(k);
                 set(fly, "Index", index);
                 set(fly, "IDs", 0xFFFFFF);
                 set(fly, "ID#0", k == 3 ? kDisc : kBox);
             }
         },
         {{0xE820, {kLine, 0, kArc}}},
         1},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        // Subkeys are deleted before their parents, because RegDeleteKey does not remove a key
        // that still has subkeys. The results are ignored, since most cases create only some of
        // these keys.
        RegDeleteKeyA(HKEY_CURRENT_USER, (kBar + "\\Flyout0").c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, (kBar + "\\Flyout1").c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, (kBar + "\\Flyout2").c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, (kBar + "\\Flyout3").c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, kBar.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, kRoot);
        c.write();
        // This also starts the message box count again, so that each case is checked on its own
        // boxes.
        SorrelinSetMessageBoxAnswers(nullptr, 0);
        Frame f;
        make_frame(f);
        std::vector<std::pair<UINT, Ids>> made;
        for (YToolBar* b : toolbars(f)) {
            made.emplace_back(static_cast<UINT>(b->GetDlgCtrlID()), ids(*b));
            EXPECT_NE(b->m_pDockBar, nullptr) << "docked";
            EXPECT_TRUE(b->m_bAutoDelete);
            CString name;
            b->GetWindowText(name);
            // The 300-character name must have been shortened to at most 255.
            EXPECT_LE(name.GetLength(), 255);
        }
        EXPECT_EQ(made, c.expected);
        EXPECT_EQ(SorrelinMessageBoxCount(), c.boxes);
        if (c.boxes) {
            const char* textp = nullptr;
            SorrelinGetMessageBox(0, nullptr, &textp, nullptr, nullptr);
            EXPECT_STREQ(textp, "Error: Cannot open key in Registry");
            // The flyout on button 2 was read before the missing key; the
            // repeated one and those past the buttons or on the separator
            // were not.
            YToolBar* b = toolbars(f)[0];
            const Ids fly = flyout_ids(b, 2);
            ASSERT_EQ(fly.size(), 1024u) << "the count bounded";
            // kBox comes from Flyout2; kDisc here would mean that the repeated Flyout3 had
            // replaced it.
            EXPECT_EQ(fly[0], kBox);
            EXPECT_FALSE(b->IsFlyout(0) || b->IsFlyout(1));
        }
        f.DestroyWindow();
        pump();
    }
}

TEST_F(FrameStore, AFailingStoreReportsTheKeyAndWritesTheOtherToolbars) {
    YToolBar* a = add(frame, "A", {kLine});
    YToolBar* b = add(frame, "B", {kArc});
    ASSERT_TRUE(b->AddFlyout(0, Ids{kArc, kBox}.data(), 2));
    YToolBar* c = add(frame, "C", {kBox});
    // Part of a key's name is enough to make it fail: "Flyout" further down stops Flyout0 as well.
    SorrelinFailRegistryKeys(("Toolbar" + std::to_string(a->GetDlgCtrlID())).c_str());
    frame.WriteToolbarsToFile();
    ASSERT_EQ(SorrelinMessageBoxCount(), 1);
    const char* message = nullptr;
    SorrelinGetMessageBox(0, nullptr, &message, nullptr, nullptr);
    EXPECT_STREQ(message, "Error: Cannot create key in Registry");
    EXPECT_TRUE(values(toolbar_key(a)).empty());
    EXPECT_EQ(values(toolbar_key(b)).at("Name"), text("B"));
    EXPECT_EQ(values(toolbar_key(c)).at("Name"), text("C"));

    // A failing flyout key: the box, the toolbar's own values stay.
    SorrelinFailRegistryKeys("Flyout");
    SorrelinSetMessageBoxAnswers(nullptr, 0);
    // The first save created this key, so it is removed to make the next save create it anew and
    // fail.
    RegDeleteKeyA(HKEY_CURRENT_USER, (toolbar_key(b) + "\\Flyout0").c_str());
    // The failing name has been changed, so A's key is written this time; the load at the end
    // needs it for A's button.
    frame.WriteToolbarsToFile();
    EXPECT_EQ(SorrelinMessageBoxCount(), 1);
    EXPECT_EQ(values(toolbar_key(b)).at("Flyout"), dword(1));

    // Reading through the failing store: every toolbar made, with what
    // could be read.
    SorrelinFailRegistryKeys(("Toolbar" + std::to_string(b->GetDlgCtrlID())).c_str());
    // The ids are read now because destroying the frame deletes the toolbars.
    const UINT aid = static_cast<UINT>(a->GetDlgCtrlID()), bid = static_cast<UINT>(b->GetDlgCtrlID());
    frame.DestroyWindow();
    Frame again;
    make_frame(again);
    std::vector<std::pair<UINT, Ids>> made;
    for (YToolBar* t : toolbars(again))
        made.emplace_back(static_cast<UINT>(t->GetDlgCtrlID()), ids(*t));
    // B's id comes from the root key, so B is made even though its own key cannot be read, but
    // without buttons. C was added right after B and has the next id.
    EXPECT_EQ(made, (std::vector<std::pair<UINT, Ids>>{{aid, {kLine}}, {bid, {}}, {bid + 1, {kBox}}}));
    again.DestroyWindow();
}

TEST_F(FrameStore, FiftySavesAndLoadsLeaveNothingBehind) {
    YToolBar* a = add(frame, "A", {kLine, 0, kArc});
    ASSERT_TRUE(a->AddFlyout(2, Ids{kArc, kBox}.data(), 2));
    add(frame, "B", {kBox});
    frame.EnableDocking(CBRS_ALIGN_ANY);
    frame.FloatControlBar(a, CPoint(300, 300));
    frame.WriteToolbarsToFile();
    frame.DestroyWindow();
    pump();
    // The counts are taken once the first frame is gone and its messages are handled, so each
    // round must return to this level. The halftone brush that MFC keeps was already made in the
    // fixture's SetUp and does not show up as growth.
    const int windows = SorrelinWindowCount(), menus = SorrelinMenuCount(),
              tables = SorrelinAcceleratorCount(), objects = SorrelinGdiObjectCount(0);
    for (int i = 0; i < 50; ++i) {
        Frame f;
        make_frame(f);
        // Each round loads what the one before saved, so a toolbar lost or doubled by a save would
        // show here.
        ASSERT_EQ(toolbars(f).size(), 2u) << i;
        f.WriteToolbarsToFile();
        f.DestroyWindow();
        pump();
        // MFC clears its temporary handle maps in idle time; doing it here keeps wrapper objects
        // from piling up over the rounds.
        AfxDeleteTempMaps();
    }
    EXPECT_EQ(SorrelinWindowCount(), windows);
    EXPECT_EQ(SorrelinMenuCount(), menus);
    EXPECT_EQ(SorrelinAcceleratorCount(), tables);
    EXPECT_EQ(SorrelinGdiObjectCount(0), objects);
}

} // namespace
