// The time field: the time held valid, the 12- and 24-hour clocks stepped
// and typed into, the parent's notifications in order, the locale's
// settings and layout, the pictures of its states, a template dialog, and
// windows and GDI objects over many fields.
#include "field_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace field_test;
using sorrelin_ui::capture;
using sorrelin_ui::matches;

namespace {

using TimeTest = FieldTest;

// The start values of -1 are no valid time, so a GetTime that wrote nothing would fail the
// comparison.
std::pair<int, int> time_of(CTimeControl& t) {
    int h = -1, m = -1;
    t.GetTime(h, m);
    return {h, m};
}

// Settings by value: -1 keeps a number, a null text keeps it.
void settings(CTimeControl& t, int is24, int zero = -1, int first = -1, const char* am = nullptr,
              const char* pm = nullptr) {
    // The separator is kept as it is. The addresses are those of this call's own parameters and
    // hold only until it returns.
    t.SetSettings(am, pm, nullptr, is24 < 0 ? nullptr : &is24, zero < 0 ? nullptr : &zero,
                  first < 0 ? nullptr : &first);
}

// Hour and minute are each held to the nearest bound: 25:70 becomes 23:59 and -1:-5 becomes 0:00.
// The default constructor takes 9:05 from the clock, and from the locale a 12-hour clock with
// leading zeros and the marker after the time.
TEST_F(TimeTest, TheTimeIsHeldValidAndTheConstructorsReadClockAndLocale) {
    CTimeControl t(25, 70);
    EXPECT_EQ(time_of(t), std::make_pair(23, 59));
    t.SetTime(-1, -5);
    EXPECT_EQ(time_of(t), std::make_pair(0, 0));
    CTimeControl now;
    EXPECT_EQ(time_of(now), std::make_pair(9, 5));
    CString am, pm, separator;
    int is24 = -1, zero = -1, first = -1;
    now.GetDisplaySettings(&am, &pm, &separator, &is24, &zero, &first);
    EXPECT_EQ(std::string(am) + static_cast<LPCSTR>(pm) + static_cast<LPCSTR>(separator), "AMPM:");
    EXPECT_EQ(std::make_tuple(is24, zero, first), std::make_tuple(0, 1, 0));
    now.GetDisplaySettings(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr); // all optional
}

TEST_F(TimeTest, LongLocaleTextsKeepTheDefaultsAndNumbersAreRead) {
    // 24 characters are the longest text taken. One that is too long leaves only its own default
    // in place; the other settings are still read from the locale.
    const std::string fits(24, 'x'), too_long(25, 'y');
    SorrelinSetLocaleInfo(LOCALE_S1159, too_long.c_str());
    SorrelinSetLocaleInfo(LOCALE_S2359, fits.c_str());
    SorrelinSetLocaleInfo(LOCALE_STIME, too_long.c_str());
    SorrelinSetLocaleInfo(LOCALE_ITIME, "1");
    SorrelinSetLocaleInfo(LOCALE_ITIMEMARKPOSN, too_long.c_str()); // unreadable: 0
    CTimeControl t(1, 2);
    CString am, pm, separator;
    int is24 = -1, first = -1;
    t.GetDisplaySettings(&am, &pm, &separator, &is24, nullptr, &first);
    EXPECT_STREQ(am, "AM");
    EXPECT_STREQ(pm, fits.c_str());
    EXPECT_STREQ(separator, ":");
    EXPECT_EQ(is24, 1);
    EXPECT_EQ(first, 0);
}

TEST_F(TimeTest, UpAndDownWrapOnBothClocks) {
    // A minute that wraps does not carry into the hour: 10:59 goes up to 10:00. The 12-hour clock
    // steps through noon and midnight by the hour held, so 11:30 goes to 12:30 and 23:00 to 0:00.
    // The marker moves the hour by 12 in either direction: 21:05 becomes 9:05.
    const struct {
        int is24;
        int hour, minute;
        TimeField field;
        UINT key;
        int to_hour, to_minute;
    } cases[] = {
        {1, 23, 0, tfHour, VK_UP, 0, 0},     {0, 23, 0, tfHour, VK_UP, 0, 0},
        {1, 0, 0, tfHour, VK_DOWN, 23, 0},   {0, 0, 0, tfHour, VK_DOWN, 23, 0},
        {0, 11, 30, tfHour, VK_UP, 12, 30},  {1, 10, 0, tfMinute, VK_DOWN, 10, 59},
        {0, 10, 59, tfMinute, VK_UP, 10, 0}, {0, 9, 5, tfMarker, VK_UP, 21, 5},
        {0, 21, 5, tfMarker, VK_DOWN, 9, 5}, {0, 0, 5, tfMarker, VK_UP, 12, 5},
    };
    for (const auto& c : cases) {
        CTimeControl t(c.hour, c.minute);
        make(t);
        settings(t, c.is24);
        t.SetFocusField(c.field);
        // key() only queues the key; the pump after it delivers it to the window with the focus.
        key(c.key);
        pump();
        EXPECT_EQ(time_of(t), std::make_pair(c.to_hour, c.to_minute))
            << c.is24 << " " << c.hour << ":" << c.minute << " field " << c.field << " key " << c.key;
    }
}

TEST_F(TimeTest, TypingDigitsAndMarkerLetters) {
    // A digit is appended to the number shown; if that passes the field's maximum, the digit
    // starts a new number. "457" on minute 0 gives 4, 45, then 7, as 457 is past 59. The 12-hour
    // clock keeps its half of the day: "1" at 14:00 is 13, "12" is 0 in the morning and 12 in the
    // afternoon. A lone "0" is no 12-hour hour, so 9 stays, without a beep.
    const struct {
        int is24;
        int hour, minute;
        TimeField field;
        const char* typed;
        int to_hour, to_minute;
        size_t beeps;
    } cases[] = {
        {0, 10, 0, tfMinute, "45", 10, 45, 0}, {0, 10, 0, tfMinute, "457", 10, 7, 0},
        {1, 7, 0, tfHour, "1", 1, 0, 0},       {1, 7, 0, tfHour, "15", 15, 0, 0},
        {1, 14, 0, tfHour, "1", 1, 0, 0},      {0, 14, 0, tfHour, "1", 13, 0, 0},
        {0, 14, 0, tfHour, "11", 23, 0, 0},    {0, 9, 0, tfHour, "12", 0, 0, 0},
        {0, 9, 0, tfHour, "0", 9, 0, 0},       {0, 21, 0, tfHour, "12", 12, 0, 0},
        {0, 9, 5, tfMarker, "p", 21, 5, 0},    {0, 21, 5, tfMarker, "A", 9, 5, 0},
        {0, 9, 5, tfMarker, "x1", 9, 5, 2},    {0, 10, 0, tfMinute, "a-", 10, 0, 2},
    };
    for (const auto& c : cases) {
        CTimeControl t(c.hour, c.minute);
        make(t);
        settings(t, c.is24);
        t.SetFocusField(c.field);
        // The beeps add up over the cases, so each case counts only its own.
        const size_t before = beeps().size();
        type(c.typed);
        pump();
        EXPECT_EQ(time_of(t), std::make_pair(c.to_hour, c.to_minute)) << c.typed << " from " << c.hour;
        EXPECT_EQ(beeps().size() - before, c.beeps) << c.typed;
    }
    EXPECT_TRUE(parent.notes.empty()); // typing tells the parent nothing
}

// Characters the code page classes as digits beyond '0' to '9' (here the
// superscripts of 1252) beep: taken as digits they would make a minute of
// 130.
TEST_F(TimeTest, OnlyTheTenDigitsAreDigits) {
    // These two checks hold the test's premise: the character is alphanumeric and no letter, so a
    // test by elimination would call it a digit. Its value would then be 0xB2 - '0' = 178 - 48 =
    // 130.
    ASSERT_TRUE(IsCharAlphaNumericA('\xB2'));
    ASSERT_FALSE(IsCharAlphaA('\xB2'));
    CTimeControl t(10, 1);
    make(t);
    t.SetFocusField(tfMinute);
    // The cast to unsigned char matters where char is signed: without it the character would be
    // sign-extended in wParam and would no longer be 0xB2.
    for (char c : {'\xB2', '\xB3', '\xB9'})
        t.SendMessage(WM_CHAR, static_cast<unsigned char>(c), 1);
    EXPECT_EQ(time_of(t), std::make_pair(10, 1));
    EXPECT_EQ(beeps(), std::vector<UINT>(3, kExclamation));
}

TEST_F(TimeTest, LeftAndRightMoveWrapAndSkipTheMarkerOfThe24HourClock) {
    // With the marker first the order is marker, hour, minute, yet the cycle from the hour is the
    // same: Right goes to the minute, wraps to the marker and returns to the hour. On the 24-hour
    // clock the marker's place is stepped over, so Left from the hour reaches the minute.
    const struct {
        int is24, first;
        std::vector<UINT> keys;
        std::vector<TimeField> reached;
    } cases[] = {
        {1, 0, {VK_RIGHT, VK_RIGHT, VK_LEFT}, {tfMinute, tfHour, tfMinute}},
        {0, 0, {VK_RIGHT, VK_RIGHT, VK_RIGHT}, {tfMinute, tfMarker, tfHour}},
        {0, 0, {VK_LEFT, VK_LEFT}, {tfMarker, tfMinute}},
        {0, 1, {VK_RIGHT, VK_RIGHT, VK_RIGHT}, {tfMinute, tfMarker, tfHour}},
        {1, 1, {VK_LEFT, VK_LEFT}, {tfMinute, tfHour}},
    };
    for (const auto& c : cases) {
        CTimeControl t(9, 5);
        make(t);
        settings(t, c.is24, -1, c.first);
        t.SetFocusField(tfHour);
        std::vector<TimeField> reached;
        for (UINT k : c.keys) {
            key(k);
            // The keys are still queued here, so the field is read by a queued step after each
            // one. Read directly in this loop, it would be the hour every time.
            then([&] { reached.push_back(t.GetFocusField()); });
        }
        pump();
        EXPECT_EQ(reached, c.reached) << c.is24 << c.first;
        EXPECT_EQ(GetFocus(), t.m_hWnd);
    }
}

TEST_F(TimeTest, TheParentHearsEveryStepBeforeAndAfterItInOrder) {
    CTimeControl t(9, 5);
    make(t);
    t.SetFocusField(tfHour);
    key(VK_UP);
    key(VK_DOWN);
    click_arrow(t, true);
    click_arrow(t, false);
    // The change of field must wait in the queue behind the keys and clicks. Made at once, it
    // would come before the first VK_UP was handled and turn the hour steps into minute steps.
    then([&] { t.SetFocusField(tfMinute); });
    key(VK_UP);
    pump();
    // Each step sends a delta with its direction, 0 for up and 1 for down, and the value before
    // the step, then a change. The hour goes 9, 10, 9, 10, 9, and the minute from 5 to 6.
    EXPECT_EQ(parent.notes,
              (std::vector<Note>{delta(0, 9, tfHour), changed(), delta(1, 10, tfHour), changed(),
                                 delta(0, 9, tfHour), changed(), delta(1, 10, tfHour), changed(),
                                 delta(0, 5, tfMinute), changed()}));
    for (const Note& n : parent.notes) {
        EXPECT_EQ(n.id, 7u);
        EXPECT_EQ(n.from, t.m_hWnd);
    }
    EXPECT_EQ(time_of(t), std::make_pair(9, 6));
    EXPECT_EQ(LOWORD(SendMessageA(spin(t), UDM_GETPOS, 0, 0)), 0); // the spin button kept its position
}

TEST_F(TimeTest, AParentThatAnswersSetsTheValue) {
    CTimeControl t(9, 5);
    make(t);
    // A nonzero answer to FCN_DELTAPOS makes the field take the value written into the structure
    // instead of its own step.
    parent.answer = [](NMHDR* h) -> LRESULT {
        if (h->code != FCN_DELTAPOS) return 0;
        reinterpret_cast<NMTIMEDELTA*>(h)->value = 30;
        return 1;
    };
    const struct {
        TimeField field;
        UINT key;
        std::pair<int, int> to;
    } cases[] = {{tfMinute, VK_UP, {9, 30}}, {tfHour, VK_DOWN, {23, 30}}, {tfMarker, VK_UP, {23, 30}}};
    for (const auto& c : cases) {
        t.SetFocusField(c.field);
        key(c.key);
        pump();
        EXPECT_EQ(time_of(t), c.to) << c.field;
    }
    EXPECT_EQ(parent.notes.size(), 6u);
}

// The parent destroys the field inside each notification, by a key and by
// the spin button: nothing is stepped or sent after it.
TEST_F(TimeTest, AParentMayDestroyTheFieldInsideANotification) {
    for (UINT code : {FCN_DELTAPOS, FCN_CHANGED})
        for (bool by_spin : {false, true}) {
            auto* t = new CTimeControl(9, 5);
            make(*t);
            t->SetFocusField(tfHour);
            // The handle is read now because the object will be gone when IsWindow is asked.
            const HWND w = t->m_hWnd;
            parent.notes.clear();
            // It captures t by reference and clears it, so the field is deleted once and the test
            // can see that it was.
            parent.answer = [&](NMHDR* h) -> LRESULT {
                if (h->code == code && t) {
                    delete t;
                    t = nullptr;
                }
                return 0;
            };
            if (by_spin)
                click_arrow(*t, true);
            else
                key(VK_UP);
            pump();
            EXPECT_EQ(t, nullptr);
            EXPECT_FALSE(IsWindow(w));
            ASSERT_FALSE(parent.notes.empty());
            EXPECT_EQ(parent.notes.back().code, code) << by_spin;
            EXPECT_EQ(parent.notes.size(), code == FCN_DELTAPOS ? 1u : 2u) << by_spin;
            // The handler refers to this round's locals, so it must be dropped before they go out
            // of scope.
            parent.answer = nullptr;
        }
}

TEST_F(TimeTest, SettingsOrderTheFieldsChooseTheSelectionAndTheLayout) {
    // The 8-point face: numbers 12 wide, AM and PM 12, 13 high; margins 3
    // and 2, the spin button 19.
    const struct {
        // The marker takes 14 pixels: 75 with it and 61 without. The 24-hour clock keeps that room
        // as long as the second text is there: "" with "PM" stays at 75, "AM" with "" falls to 61.
        // The height of 17 is the 13-pixel text and two margins of 2.
        int is24, first;
        const char *am, *pm;
        TimeField selected_before, selected_after;
        LONG width;
    } cases[] = {
        {0, 0, "AM", "PM", tfMarker, tfMarker, 6 + 19 + 24 + 12 + 12 + 2},
        {0, 1, "AM", "PM", tfHour, tfMarker, 75}, // the index stays: position 0 is the marker now
        {1, 0, "AM", "PM", tfMarker, tfHour, 75},
        {1, 1, "", "PM", tfMinute, tfHour, 75}, // index 1 stays: the hour now
        {1, 0, "AM", "", tfMinute, tfHour, 61}, // no marker: the hour, also from the minute
        {0, 0, "", "", tfMinute, tfHour, 61},
        {0, 1, "", "", tfMinute, tfHour, 61},
    };
    for (const auto& c : cases) {
        CTimeControl t(9, 5);
        make(t);
        // The selection comes before the settings because the test is about where changed settings
        // move it.
        t.SetFocusField(c.selected_before);
        settings(t, c.is24, -1, c.first, c.am, c.pm);
        EXPECT_EQ(t.GetFocusField(), c.selected_after) << c.is24 << c.first << c.am << c.pm;
        EXPECT_EQ(t.CalcFixedLayout(), CSize(c.width, 17)) << c.is24 << c.first << c.am << c.pm;
        CRect r;
        t.GetWindowRect(&r);
        // The window has resized itself to the new layout, with one more pixel on each side for
        // its border: 75 by 17 becomes 77 by 19.
        EXPECT_EQ(r.Size(), CSize(c.width + 2, 19));
    }
}

TEST_F(TimeTest, PicturesOfItsStates) {
    const int zero = 0, one = 1;
    const struct {
        const char* pix;
        int hour, minute;
        DWORD style;
        std::function<void(CTimeControl&)> setup;
    } cases[] = {
        {"time_unfocused.pix", 9, 5, 0, nullptr},
        {"time_3d.pix", 9, 5, FCS_3DBORDER, nullptr},
        {"time_hour.pix", 9, 5, 0, [](CTimeControl& t) { t.SetFocusField(tfHour); }},
        {"time_minute.pix", 9, 5, 0, [](CTimeControl& t) { t.SetFocusField(tfMinute); }},
        {"time_marker.pix", 9, 5, 0, [](CTimeControl& t) { t.SetFocusField(tfMarker); }},
        {"time_midnight.pix", 0, 0, 0, [&](CTimeControl& t) { settings(t, -1, zero); }},
        {"time_one_pm.pix", 13, 7, 0, [&](CTimeControl& t) { settings(t, -1, zero); }},
        {"time_one_pm_zero.pix", 13, 7, 0, [&](CTimeControl& t) { settings(t, -1, one); }},
        {"time_marker_first.pix", 13, 7, 0, [&](CTimeControl& t) { settings(t, -1, -1, one); }},
        {"time_24.pix", 13, 7, 0,
         [&](CTimeControl& t) {
             settings(t, one, -1, -1, "", "");
             t.SetFocusField(tfHour);
         }},
    };
    for (const auto& c : cases) {
        CTimeControl t(c.hour, c.minute);
        make(t, WS_VISIBLE | c.style);
        if (c.setup) c.setup(t);
        pump();
        const auto image = capture(t.m_hWnd);
        EXPECT_TRUE(matches(image, picture(c.pix))) << c.pix;
        sorrelin_ui::write_png(image, c.pix);
        // Focus taken away: the highlight goes, nothing of it stays.
        if (GetFocus() == t.m_hWnd && c.style == 0 && c.hour == 9) {
            // Only focused 9:05 fields without the 3D border get here, because the one reference
            // picture shows that time and style.
            SetFocus(parent.m_hWnd);
            pump();
            EXPECT_TRUE(matches(capture(t.m_hWnd), picture("time_unfocused.pix"))) << c.pix;
        }
    }
}

// Redraws do not erase: a highlight taken from a field whose text does not
// fill it (a right-aligned "1") must leave none of its colour.
TEST_F(TimeTest, AHighlightTakenAwayLeavesNothingBehind) {
    CTimeControl t(13, 7);
    make(t);
    settings(t, -1, 0);
    t.SetFocusField(tfHour);
    // The highlight has to be painted before it is moved; without this pump nothing would have
    // been drawn that could be left behind.
    pump();
    t.SetFocusField(tfMinute);
    SetFocus(parent.m_hWnd);
    pump();
    EXPECT_TRUE(matches(capture(t.m_hWnd), picture("time_one_pm.pix")));
}

TEST_F(TimeTest, PicturesOfTheSpinButtonHeld) {
    CTimeControl t(9, 5);
    make(t);
    for (bool up : {true, false}) {
        const POINT p = on_arrow(up);
        press(spin(t), p.x, p.y);
        pump();
        const auto image = capture(t.m_hWnd);
        EXPECT_TRUE(matches(image, picture(up ? "time_spin_up.pix" : "time_spin_down.pix")));
        sorrelin_ui::write_png(image, up ? "up" : "down");
        release(spin(t), p.x, p.y);
        pump();
        // A press on an arrow steps the time, so it is put back and the second picture starts from
        // 9:05 as the first did.
        t.SetTime(9, 5);
    }
    EXPECT_EQ(GetFocus(), t.m_hWnd); // a press on the spin button focuses the field
}

TEST_F(TimeTest, AClickSelectsAField) {
    CTimeControl t(9, 5);
    make(t);
    // The hour starts after the margin of 3 and is 12 wide, so x = 14 is its last pixel and 15
    // already belongs to the minute. At 45 lies the marker, which cannot be selected on the
    // 24-hour clock.
    const struct {
        int x;
        int is24;
        TimeField selected;
    } cases[] = {{4, 0, tfHour},    {14, 0, tfHour},   {15, 0, tfMinute}, {38, 0, tfMinute},
                 {45, 0, tfMarker}, {45, 1, tfMinute}, {54, 0, tfMinute}};
    for (const auto& c : cases) {
        settings(t, c.is24);
        // A click that hits no field must leave this selection, so the misses expect the minute.
        // The focus then goes to the parent, so that having it afterwards shows that the click was
        // taken.
        t.SetFocusField(tfMinute);
        SetFocus(parent.m_hWnd);
        click(t.m_hWnd, c.x, 8);
        pump();
        EXPECT_EQ(t.GetFocusField(), c.selected) << c.x << " " << c.is24;
        // A click past every field does nothing, not even focusing.
        EXPECT_EQ(GetFocus() == t.m_hWnd, c.x < 53 && !(c.is24 && c.x == 45)) << c.x;
    }
}

// The caller owns the module and frees it. When the compiler fails, it returns before loading, so
// a t.vlt left in the directory by an earlier run is not taken for the new one.
HMODULE compile(const std::string& script) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string dir = std::string(CONTROL_SCRATCH) + "/" + info->test_suite_name() + "." + info->name();
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/t.rc") << script;
    if (std::system((std::string(CONTROL_RESCOMP) + " " + dir + "/t.rc " + dir + "/t.vlt").c_str()) != 0)
        return nullptr;
    return LoadLibraryExA((dir + "/t.vlt").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

class TimeDialog : public CDialog {
  public:
    TimeDialog() : CDialog(1u) {}
    // The object exists with the dialog's, but its window is made only in OnInitDialog, when the
    // dialog has a window to be its parent.
    CTimeControl time{9, 5};
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        time.Create(4, 4, WS_VISIBLE | WS_TABSTOP, this, 300);
        return TRUE; // the focus on the first control: OK
    }
};

TEST_F(TimeTest, InATemplateDialogArrowsAndDigitsReachTheFieldAndClicksFocusIt) {
    HMODULE res =
        compile("DIALOG 1 0 0 160 60 STYLE WS_POPUP | WS_CAPTION | DS_MODALFRAME CAPTION \"Time\"\n"
                "FONT 8 \"MS Sans Serif\"\n"
                "{ CONTROL 1 \"button\" WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON 100 4 50 14 \"OK\" }\n");
    ASSERT_NE(res, nullptr);
    const HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(res);
    TimeDialog d;
    // The rest of the script once the dialog's windows exist.
    then([&] {
        EXPECT_NE(GetFocus(), d.time.m_hWnd);
        click(GetDlgItem(d.time.m_hWnd, 101), 9, 3); // the spin button: focus and a step
        then([&] {
            EXPECT_EQ(GetFocus(), d.time.m_hWnd);
            EXPECT_EQ(time_of(d.time), std::make_pair(10, 5));
        });
        key(VK_RIGHT);
        type("42");
        key(VK_UP);
        click(d.time.m_hWnd, 45, 8);
        type("p");
        then([&] {
            EXPECT_EQ(time_of(d.time), std::make_pair(22, 3)); // 05, 54, then 2 (542 is past 59), then a step
            EXPECT_EQ(d.time.GetFocusField(), tfMarker);
            EXPECT_TRUE(beeps().empty());
        });
        key(VK_ESCAPE);
    });
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    pump(); // Escape's release, after the dialog
    // The previous module is restored before the library is freed, so the global handle never
    // names an unloaded module.
    AfxSetResourceHandle(previous);
    FreeLibrary(res);
}

// Refuses the n-th window made after it is installed.
HHOOK g_hook = nullptr;
// A hook procedure gets no context of its own, so the target and the count are globals, set anew
// for each round.
int g_refuse_at = 0, g_made = 0;
LRESULT CALLBACK refuse(int code, WPARAM wParam, LPARAM lParam) {
    // The count moves only on HCBT_CREATEWND, where a nonzero result stops the window from being
    // made; other codes are passed on.
    if (code == HCBT_CREATEWND && ++g_made == g_refuse_at) return 1;
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

TEST_F(TimeTest, AFailedCreationLeavesNoWindowAndAMissingSpinButtonAWorkingField) {
    // The common controls are registered first, so only the hook can be the reason for a missing
    // spin button.
    InitCommonControls();
    // The first window made is the field itself and the second its spin button. Losing the first
    // fails Create; losing the second does not, and the arrow keys still step the time.
    for (int n : {1, 2}) {
        g_refuse_at = n, g_made = 0;
        g_hook = SetWindowsHookExA(WH_CBT, refuse, nullptr, 0);
        const int windows = SorrelinWindowCount();
        CTimeControl t(9, 5);
        const int made = t.Create(10, 10, WS_VISIBLE, &parent, 7);
        // The hook goes before anything is checked, so it cannot touch windows made later.
        UnhookWindowsHookEx(g_hook);
        if (n == 1) {
            EXPECT_EQ(made, 0);
            EXPECT_EQ(t.m_hWnd, nullptr);
            EXPECT_EQ(SorrelinWindowCount(), windows);
            continue;
        }
        EXPECT_EQ(made, 1);
        EXPECT_EQ(spin(t), nullptr);
        t.SetFocusField(tfHour);
        key(VK_UP);
        pump();
        EXPECT_EQ(time_of(t), std::make_pair(10, 5));
    }
}

// The counts are taken with the fixture's own windows already there, so only what the fields leave
// behind can change them.
TEST_F(TimeTest, AThousandFieldsLeaveNoWindowOrGdiObject) {
    const int windows = SorrelinWindowCount(), objects = SorrelinGdiObjectCount(0);
    for (int i = 0; i < 1000; ++i) {
        auto t = std::make_unique<CTimeControl>(i % 24, i % 60);
        make(*t);
        // Ten fields, at i = 0, 100 and so on to 900, have their messages handled before they are
        // destroyed; the others go without this pump. Both ways must give everything back.
        if (i % 100 == 0) pump(); // painted now and then
    }
    pump();
    EXPECT_EQ(SorrelinWindowCount(), windows);
    EXPECT_EQ(SorrelinGdiObjectCount(0), objects);
}

} // namespace
