// The insert-object dialog by scripted input, with the caller's record read
// back: the start-up state by the flags, scales from texts and fields, the
// views, typing into the scale text, Define View, Cancel, fields that do not
// parse, a host without the control classes, repeated runs and pixels.
#include "dialog_fixture.h"
#include "sorrelin/gdi/testing.h"
#include "sorrelin/user/testing.h"
#include "sorrelin/win32/testing.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace embeddlg_test;

// Serves both matrices of the record: the second is written as the identity on every OK, the first
// equals it for TOP and for a view text that names no view.
constexpr double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Every byte outside the written fields still holds the guard.
void expect_guard_kept(const InsertObjectOptions& o) {
    // Read as raw bytes so that the padding is checked too. On 64-bit, bytes 60 to 63 and 76 to 79
    // belong to no field, and a struct copy back into the caller's record could change them
    // unnoticed.
    const auto* b = reinterpret_cast<const unsigned char*>(&o);
    // True for an offset that neither the fixture nor the dialog writes. The flags range is 2
    // bytes long and so covers flagsB as well. The 22 doubles are origin (3), scale (1) and the
    // two matrices (9 + 9), which lie without gaps: on 64-bit 80 + 176 = 256, the end of the
    // record.
    auto outside = [](size_t at) {
        auto in = [at](size_t from, size_t size) { return at >= from && at < from + size; };
        return !in(offsetof(InsertObjectOptions, flagsA), 2) &&
               !in(offsetof(InsertObjectOptions, scaleCount), sizeof(uint32_t)) &&
               !in(offsetof(InsertObjectOptions, scaleTexts), sizeof(char**)) &&
               !in(offsetof(InsertObjectOptions, kind), sizeof(int32_t)) &&
               !in(offsetof(InsertObjectOptions, origin), sizeof(double) * 22);
    };
    for (size_t i = 0; i < sizeof o; ++i) {
        if (outside(i)) {
            EXPECT_EQ(b[i], kGuard) << "byte " << i;
        }
    }
}

// A test queues its checks and keys first and calls run last, since run returns only when the
// dialog has ended. A script that neither confirms nor cancels would leave the modal loop without
// an end.
struct InsertObject : DialogTest {
    HINSTANCE host = nullptr;
    void SetUp() override {
        DialogTest::SetUp();
        host = AfxGetResourceHandle();
    }
    // Runs the dialog on r; the host's resource handle is the same after.
    int run(Record& r) {
        const int result = EmbeddlgInsertObject(&r.options);
        // The entry point swaps in its own resource library for the call, so this holds only if
        // the handle is put back on OK, Cancel and failure alike.
        EXPECT_EQ(AfxGetResourceHandle(), host);
        pump(); // the release of the last key, after the dialog
        return result;
    }
};

TEST_F(InsertObject, NoFlagsStartAtTheFirstChoicesAndOkWithTopWritesTheRecord) {
    Record r;
    // Runs inside the modal loop, once OnInitDialog has set the controls. Capturing by reference
    // is fine because run is called in the same scope.
    then([&] {
        EXPECT_TRUE(checked(1000));
        EXPECT_FALSE(checked(1001));
        EXPECT_TRUE(checked(1004));
        EXPECT_FALSE(checked(1005));
        // The record proposes no texts, so the list is neither cleared nor filled and selecting
        // entry 0 finds nothing. The empty text then holds no two numbers, which is where the
        // scale of 1.0 below comes from.
        EXPECT_EQ(SendMessageA(item(1011), CB_GETCOUNT, 0, 0), 0);
        EXPECT_EQ(text(1011), "");
        EXPECT_EQ(text(1024), "1.00");
        EXPECT_EQ(text(1025), "1.00");
        // The view names from the template's data, in its order.
        EXPECT_EQ(SendMessageA(item(1015), CB_GETCOUNT, 0, 0), 7);
        EXPECT_EQ(SendMessageA(item(1015), CB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(text(1015), "TOP");
        char last[16] = "";
        SendMessageA(item(1015), CB_GETLBTEXT, 6, reinterpret_cast<LPARAM>(last));
        EXPECT_STREQ(last, "ISO");
        // OnInitDialog returns TRUE, which leaves the choice of the first focus to the dialog
        // manager.
        EXPECT_EQ(GetFocus(), item(1000));
    });
    key(VK_RETURN);
    ASSERT_EQ(run(r), 1);
    const InsertObjectOptions& o = r.options;
    EXPECT_EQ(o.kind, 1);
    EXPECT_EQ(o.scale, 1.0);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(o.matrix[i], kIdentity[i]) << i;
        EXPECT_EQ(o.matrix2[i], kIdentity[i]) << i;
    }
    for (double c : o.origin)
        EXPECT_EQ(c, 0.0);
    expect_guard_kept(o);
}

TEST_F(InsertObject, ScalesFromTheTextAndFromTheFields) {
    // Worked values: "1:50" gives 1 / 50 = 0.02; "2:0" counts the 0 as 1 and gives 2; "250" holds
    // one number only and gives 1.0; 1e300 / 1e-300 overflows and gives 1.0. In the fields, 0 and
    // 4 give 1 / 4. Flags 0x30 set both mode bits, the fields win, and the untouched denominator
    // of 1 leaves 3.0.
    const struct {
        uint8_t flags;
        std::vector<const char*> texts;
        const char* scale_text; // typed over the combo box's text (null: as proposed)
        const char* a;          // typed into the fields (null: left)
        const char* b;
        double scale;
    } cases[] = {
        {0, {"1:50", nullptr, "1:100"}, nullptr, nullptr, nullptr, 0.02},
        {0, {}, "2:0", nullptr, nullptr, 2.0},
        {0, {}, "250", nullptr, nullptr, 1.0},
        {0, {}, "-1:50", nullptr, nullptr, -0.02},
        // Texts that read as numbers but give none.
        {0, {}, "nan:1", nullptr, nullptr, 1.0},
        {0, {}, "1:inf", nullptr, nullptr, 1.0},
        {0, {}, "1e999:1", nullptr, nullptr, 1.0},
        {0, {}, "1e300:1e-300", nullptr, nullptr, 1.0},
        {0x20, {"1:50"}, nullptr, "0", "4", 0.25},
        {0x30, {}, nullptr, "3", nullptr, 3.0},
        {0x20, {}, nullptr, "1e12", "1e-300", 1.0},
    };
    for (const auto& c : cases) {
        Record r(c.flags, 0, c.texts);
        if (c.scale_text) replace(1011, c.scale_text);
        // The denominator first: a field that is left validates its text.
        if (c.b) replace(1025, c.b);
        if (c.a) replace(1024, c.a);
        then([&] {
            // Only the first case has three texts, so the size picks it out.
            if (c.texts.size() == 3) {
                // Array order, the null entry left out, the first selected.
                EXPECT_EQ(SendMessageA(item(1011), CB_GETCOUNT, 0, 0), 2);
                char second[16] = "";
                SendMessageA(item(1011), CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(second));
                EXPECT_STREQ(second, "1:100");
                EXPECT_EQ(text(1011), "1:50");
            }
            // Bit 0x20 alone decides the mode. The cases that type into the scale text, which
            // selects text mode, all start without that bit.
            EXPECT_EQ(checked(1005), (c.flags & 0x20) != 0);
        });
        key(VK_RETURN);
        ASSERT_EQ(run(r), 1) << c.scale_text;
        EXPECT_DOUBLE_EQ(r.options.scale, c.scale) << (c.scale_text ? c.scale_text : c.a);
        EXPECT_TRUE(std::isfinite(r.options.scale));
        EXPECT_TRUE(beeps().empty());
    }
}

TEST_F(InsertObject, FlagsChooseTheStartingButtonsAndDisableTheirGroups) {
    // Every control of the three groups is checked in each case, so a flag that disables too much
    // fails just as one that disables too little.
    const std::vector<int> all{1000, 1001, 1026, 1004, 1005, 1011, 1018, 1022, 1024, 1025, 1015, 1019, 1020, 1007};
    const std::vector<int> kind{1000, 1001, 1026}, scale{1004, 1005, 1011, 1018, 1022, 1024, 1025},
        view{1015, 1019, 1020, 1007}, define{1007};
    // 0x06 sets both kind bits and the first button wins. 0x04 means the second kind button in the
    // first flag byte but the disabled view group in the second. A disabled kind group still
    // reports its checked button, hence kind 1 for 0x08.
    const struct {
        uint8_t a, b;
        int kind_button, mode_button;
        std::vector<int> disabled;
        int kind_result;
    } cases[] = {
        {0x06, 0, 1000, 1004, {}, 1},
        {0x02, 0, 1000, 1004, {}, 1},
        {0x04, 0, 1001, 1004, {}, 2},
        {0x30, 0, 1000, 1005, {}, 1},
        {0x08, 0, 1000, 1004, kind, 1},
        {0x40, 0, 1000, 1004, scale, 1},
        {0, 0x04, 1000, 1004, view, 1},
        {0, 0x02, 1000, 1004, define, 1},
    };
    for (const auto& c : cases) {
        Record r(c.a, c.b, {"1:20"});
        then([&] {
            EXPECT_TRUE(checked(c.kind_button)) << int(c.a);
            EXPECT_TRUE(checked(c.mode_button)) << int(c.a);
            for (int id : all) {
                const bool off = std::find(c.disabled.begin(), c.disabled.end(), id) != c.disabled.end();
                EXPECT_EQ(IsWindowEnabled(item(id)), !off) << int(c.a) << " " << int(c.b) << " control " << id;
            }
            // A disabled scale group is not filled; a disabled view keeps no
            // selection.
            EXPECT_EQ(SendMessageA(item(1011), CB_GETCOUNT, 0, 0), (c.a & 0x40) ? 0 : 1);
            // The first view is selected only when the view group is enabled, so the disabled box
            // stays at CB_ERR.
            EXPECT_EQ(SendMessageA(item(1015), CB_GETCURSEL, 0, 0), (c.b & 0x04) ? CB_ERR : 0);
        });
        // With 0x08 the button that normally starts with the focus is disabled, and another window
        // has to hold it.
        then([&] { EXPECT_NE(GetFocus(), nullptr) << int(c.a) << " " << int(c.b); });
        key(VK_RETURN);
        ASSERT_EQ(run(r), 1) << int(c.a) << " " << int(c.b);
        EXPECT_EQ(r.options.kind, c.kind_result);
    }
}

TEST_F(InsertObject, EveryViewNameGivesItsMatrixAndOthersTheIdentity) {
    // The values are repeated here rather than taken from the library, so a changed constant there
    // shows up. "iso" checks that case matters; it and "SIDE" match no name and leave the identity
    // that OnOK starts from.
    const struct {
        const char* name;
        double m[9];
    } cases[] = {
        {"TOP", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"FRONT", {1, 0, 0, 0, 0, -1, 0, 1, 0}},
        {"RIGHT", {0, 0, 1, 1, 0, 0, 0, 1, 0}},
        {"BOTTOM", {1, 0, 0, 0, 1, 0, 0, 0, -1}},
        {"BACK", {1, 0, 0, 0, 0, -1, 0, -1, 0}},
        {"LEFT", {0, 0, 1, -1, 0, 0, 0, 1, 0}},
        {"ISO", {0.81654, 0.4082, -0.4082, 0.577288, 0.5773815, -0.5773815, 0, 0.7071067811866, 0.7071067811866}},
        {"iso", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"SIDE", {1, 0, 0, 0, 1, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        Record r;
        // Typed as text, not picked from the list: OnOK looks up the box's text, so a name outside
        // the list can be tried.
        replace(1015, c.name);
        key(VK_RETURN);
        ASSERT_EQ(run(r), 1);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(r.options.matrix[i], c.m[i]) << c.name << " " << i; // the constants exactly
    }
}

TEST_F(InsertObject, TypingIntoOrEnteringTheScaleTextSelectsTextModeAndKeepsTheText) {
    Record r(0x20, 0, {"1:50"});
    then([&] {
        EXPECT_TRUE(checked(1005));
        // The focus notification reaches OnScaleText, which reads the controls, sets the mode to
        // text and writes everything back.
        click(field_of(1011), 3, 3); // entering it
        then([&] {
            EXPECT_TRUE(checked(1004));
            EXPECT_FALSE(checked(1005));
            // Back to the fields' mode without moving the focus; typing
            // selects the text mode again.
            SendMessageA(item(1004), BM_SETCHECK, BST_UNCHECKED, 0);
            // BM_SETCHECK sends no click notification, so only the buttons change. OnScaleText has
            // to cope by reading them afresh before it sets the mode.
            SendMessageA(item(1005), BM_SETCHECK, BST_CHECKED, 0);
            SendMessageA(field_of(1011), EM_SETSEL, 0, -1);
            type("1:2");
            // Moves the caret from 3 to 2, between the colon and the 2, so the 5 lands inside the
            // text: "1:2" becomes "1:52" with the caret at 3.
            key(VK_LEFT);
            type("5");
            then([&] {
                EXPECT_TRUE(checked(1004));
                // Each keystroke writes the text back into the box. It must neither turn into the
                // proposed "1:50", which begins the same way, nor move the caret.
                EXPECT_EQ(text(1011), "1:52");
                DWORD from = 0, to = 0;
                SendMessageA(field_of(1011), EM_GETSEL, reinterpret_cast<WPARAM>(&from),
                             reinterpret_cast<LPARAM>(&to));
                EXPECT_EQ(from, 3u);
                EXPECT_EQ(to, 3u);
                key(VK_RETURN);
            });
        });
    });
    ASSERT_EQ(run(r), 1);
    EXPECT_DOUBLE_EQ(r.options.scale, 1.0 / 52);
}

TEST_F(InsertObject, DefineViewShowsOneBoxAndCancelLeavesTheRecord) {
    SorrelinSetMessageBoxAnswers(nullptr, 0);
    Record r;
    // Built from the same arguments with no texts, so both records hold a null texts pointer and
    // can be compared whole, padding included.
    Record before;
    then([&] {
        click(item(1007), 5, 5);
        then([&] {
            EXPECT_EQ(SorrelinMessageBoxCount(), 1);
            const char *caption = nullptr, *box = nullptr;
            // A start value that cannot pass by accident: 99 & 0xF is 3, while MB_OK is 0.
            UINT style = 99;
            ASSERT_TRUE(SorrelinGetMessageBox(0, &caption, &box, &style, nullptr));
            EXPECT_STREQ(box, "Define View functionality coming soon!");
            EXPECT_STREQ(caption, "OLE for Design and Modeling");
            EXPECT_EQ(style & 0xF, static_cast<UINT>(MB_OK));
            // Nothing else changed.
            EXPECT_TRUE(checked(1000));
            EXPECT_EQ(text(1015), "TOP");
            key(VK_ESCAPE);
        });
    });
    EXPECT_EQ(run(r), 0);
    EXPECT_EQ(std::memcmp(&r.options, &before.options, sizeof r.options), 0);
    // Cancel by its button as well.
    then([&] { click(item(IDCANCEL), 5, 5); });
    EXPECT_EQ(run(r), 0);
    EXPECT_EQ(std::memcmp(&r.options, &before.options, sizeof r.options), 0);
    // Still the one box of the first run; cancelling by the button opened none.
    EXPECT_EQ(SorrelinMessageBoxCount(), 1);
}

TEST_F(InsertObject, AFieldThatDoesNotParseAtOkBeepsAndKeepsItsValue) {
    Record r(0x20);
    // Moving on to the numerator makes this field take its 4. The "abc" is then refused at Enter
    // with one beep, the numerator stays at its starting 1.0, and the scale is 1 / 4.
    replace(1025, "4");
    replace(1024, "abc");
    key(VK_RETURN);
    ASSERT_EQ(run(r), 1);
    EXPECT_EQ(r.options.scale, 0.25);
    EXPECT_EQ(beeps().size(), 1u);
}

TEST_F(InsertObject, WithoutTheControlClassesNoDialogIsMadeAndZeroIsReturned) {
    // The class is the control library's, registered with its instance.
    WNDCLASSA wc{};
    // Fills wc.hInstance, the instance needed to unregister the class that the fixture's SetUp
    // made available.
    ASSERT_TRUE(GetClassInfoA(AfxGetInstanceHandle(), "YScalarEdit", &wc));
    ASSERT_TRUE(UnregisterClassA("YScalarEdit", wc.hInstance));
    // No key is queued: without a dialog there is no modal loop to take it.
    Record r, before;
    const int gdi = SorrelinGdiObjectCount(0);
    EXPECT_EQ(run(r), 0);
    EXPECT_EQ(std::memcmp(&r.options, &before.options, sizeof r.options), 0);
    EXPECT_EQ(SorrelinGdiObjectCount(0), gdi);
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(EmbeddlgInsertObject(nullptr), 0);
}

TEST_F(InsertObject, TwoHundredRunsLeaveNoWindowOrGdiObject) {
    const int gdi = SorrelinGdiObjectCount(0), windows = SorrelinWindowCount();
    for (int i = 0; i < 200; ++i) {
        // Even runs confirm in text mode and odd ones cancel in field mode, so both ways out are
        // repeated 100 times.
        Record r(static_cast<uint8_t>(i % 2 ? 0x20 : 0), 0, {"1:5"});
        key(i % 2 ? VK_ESCAPE : VK_RETURN);
        EXPECT_EQ(run(r), i % 2 ? 0 : 1);
        pump();
        // Asserted within the loop, so the test stops at the first run that leaves something
        // behind and names it.
        ASSERT_EQ(SorrelinGdiObjectCount(0), gdi) << "run " << i;
        ASSERT_EQ(SorrelinWindowCount(), windows) << "run " << i;
        ASSERT_EQ(GetActiveWindow(), nullptr);
    }
}

// Pictures for the eye: the dialog with no flags and with every group off.
TEST_F(InsertObject, PicturesOfTheDialog) {
    // 0x48 joins the kind and scale bits (0x08 and 0x40); with 0x04 in the second byte the view
    // group and its button are off too.
    for (uint8_t a : {uint8_t(0), uint8_t(0x48)}) {
        Record r(a, a ? 0x04 : 0, {"1:50", "1:100"});
        then([&, a] {
            pump();
            const auto image = sorrelin_ui::capture(dialog());
            sorrelin_ui::write_png(image, a ? "groups_off" : "no_flags");
            EXPECT_EQ(image.width, 360 + 6);
            // The white boxes and fields inside the group boxes show.
            RECT d;
            // Both rectangles are in screen coordinates, so the dialog's corner is subtracted to
            // index the captured image.
            GetWindowRect(dialog(), &d);
            for (int id : {1000, 1005, 1011, 1024, 1025}) {
                if (a) continue; // disabled: no white
                RECT c;
                GetWindowRect(item(id), &c);
                bool white = false;
                for (LONG y = c.top; y < c.bottom; ++y)
                    for (LONG x = c.left; x < c.right; ++x)
                        white = white || image.at(x - d.left, y - d.top) == 0xFFFFFF;
                EXPECT_TRUE(white) << "control " << id;
            }
            key(VK_ESCAPE);
        });
        EXPECT_EQ(run(r), 0);
    }
}

} // namespace
