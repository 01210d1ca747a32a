// The unit edit fields by scripted input, in a modal dialog from a
// template and in a plain parent, with the parent's messages logged:
// accepted, emptied and rejected entries, the beeps, the focus, display
// modes, double clicks, a template's alignment, and the dialog that finds
// its fields by their handles.
#include "control.h"
#include "sorrelin/ui_testing.h"
#include "sorrelin/win32/files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using sorrelin_ui::UiTest;

// The entry that beeps() must hold exactly once after unparsable text is left with Tab. An
// accepted value and an emptied field must leave that log empty.
constexpr UINT kBeep = 0xFFFFFFFF;

// Writes the script to disk, runs the resource compiler on it and maps the result. Null comes back
// both when the compiler reports failure and when the library does not load, so SetUp needs one
// check. The caller owns the handle and frees it.
HMODULE compile(const std::string& script, const std::string& name) {
    // A folder a test: tests run in parallel processes.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string dir = std::string(CONTROL_SCRATCH) + "/" + info->test_suite_name() + "." + info->name();
    std::filesystem::create_directories(dir);
    // The unnamed stream is destroyed at the end of this statement, so the script is flushed and
    // closed before the compiler opens it.
    std::ofstream(dir + "/" + name + ".rc") << script;
    const std::string out = dir + "/" + name + ".vlt";
    if (std::system((std::string(CONTROL_RESCOMP) + " " + dir + "/" + name + ".rc " + out).c_str()) != 0)
        return nullptr;
    // Mapped as data: its resources can be found through the handle, but none of its code runs.
    return LoadLibraryExA(out.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

// Dialog 101 is the modal form. Its buttons have the ids 1 and 2, which are IDOK and IDCANCEL, so
// Enter and Escape reach them through the dialog manager. Dialog 102 holds a single field whose
// template asks for ES_RIGHT, for the alignment test. The fields are named by window class, so
// InitCustomControls() runs in SetUp before a dialog is made from here.
const char kForm[] = "DIALOG 101 0 0 160 60\n"
                     "STYLE WS_POPUP | WS_CAPTION | DS_MODALFRAME\n"
                     "CAPTION \"Scale\"\n"
                     "FONT 8 \"MS Sans Serif\"\n"
                     "{\n"
                     "  CONTROL 1024 \"YUnitEdit\" WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL 4 4 60 12 \"\"\n"
                     "  CONTROL 1025 \"YDistanceEdit\" WS_VISIBLE | WS_TABSTOP | WS_BORDER 4 20 60 12 \"\"\n"
                     "  CONTROL 1 \"button\" WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON 100 4 50 14 \"OK\"\n"
                     "  CONTROL 2 \"button\" WS_VISIBLE | WS_TABSTOP 100 22 50 14 \"Cancel\"\n"
                     "}\n"
                     "DIALOG 102 0 0 60 30 STYLE WS_POPUP | WS_VISIBLE FONT 8 \"MS Sans Serif\"\n"
                     "{ CONTROL 7 \"YScalarEdit\" WS_VISIBLE | ES_RIGHT 0 0 40 12 \"\" }\n";

// FromHandle hands back the object attached to the window, or a plain temporary CWnd when there is
// none. The cast then gives null, so a non-null result also shows that the control is backed by a
// real field object.
YUnitEdit* field(HWND dialog, int id) {
    return dynamic_cast<YUnitEdit*>(CWnd::FromHandle(GetDlgItem(dialog, id)));
}

// Reads the window text and leaves the field's value alone. The tests need the two apart, because
// GetValue() may rewrite the text: a new field shows "" until GetValue() turns it into "0.000 m".
std::string text_of(CWnd* w) {
    CString s;
    w->GetWindowText(s);
    return static_cast<LPCSTR>(s);
}

// A dialog that finds its two fields by their handles, as the insert-object
// dialog does.
class Scale : public CDialog {
  public:
    Scale() : CDialog(101u) {}
    // Neither test value is -1, so a field still at -1 after DoModal() shows that OnOK() did not
    // run.
    double a = -1, b = -1;
    std::function<void(Scale&)> at_init;
    // Both fields start at 1.0, shown as "1.000 m", and at_init comes last so that its values win.
    // Returning TRUE lets the dialog manager focus the first tab stop, field 1024, with its text
    // selected; typed characters therefore replace "1.000 m" instead of being added to it.
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        field(m_hWnd, 1024)->SetValue(1.0);
        field(m_hWnd, 1025)->SetValue(1.0);
        if (at_init) at_init(*this);
        return TRUE;
    }
    // The values are copied out before the base class ends the dialog, because the field windows
    // are gone once DoModal() returns. GetValue() must also read text that was typed but not yet
    // left, as when Enter is pressed in the second field.
    void OnOK() override {
        a = field(m_hWnd, 1024)->GetValue();
        b = field(m_hWnd, 1025)->GetValue();
        CDialog::OnOK();
    }
};

struct UnitEdit : UiTest {
    HMODULE res = nullptr;
    HINSTANCE previous = nullptr;
    CWnd parent;
    // The order matters: the control classes come before any dialog, and the resource handle is
    // switched to the compiled library so that CDialog finds template 101 in it. The old handle is
    // kept for TearDown.
    void SetUp() override {
        UiTest::SetUp();
        InitCustomControls();
        res = compile(kForm, "form");
        ASSERT_NE(res, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(res);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr));
    }
    // Undoes SetUp from the end. The library is freed last, after the resource handle points
    // elsewhere and the base fixture has finished. Fields that a test declares locally are already
    // destroyed by then.
    void TearDown() override {
        parent.DestroyWindow();
        AfxSetResourceHandle(previous);
        UiTest::TearDown();
        FreeLibrary(res);
    }
    // Runs what is due through the framework's pump (its walk of
    // PreTranslateMessage), as an application's loop does.
    void run() {
        MSG m;
        // PM_NOREMOVE only looks, since AfxPumpMessage() fetches the message itself. The loop
        // stops in front of a WM_QUIT and leaves it in the queue.
        while (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE) && m.message != WM_QUIT)
            AfxPumpMessage();
    }
    // A field made by code in the plain parent.
    YUnitEdit* make(YUnitEdit* f, int id = 77, int x = 10) {
        EXPECT_TRUE(f->Create(WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, RECT{x, 10, x + 120, 27}, &parent,
                              static_cast<UINT>(id)));
        return f;
    }
    // The unit messages the window heard: (message, wParam).
    std::vector<std::pair<UINT, WPARAM>> unit_messages(HWND to) const {
        std::vector<std::pair<UINT, WPARAM>> out;
        // The range test relies on the unit messages being numbered in a row, with WM_UNITLOCK
        // lowest and WM_UNITINVALID highest. The wParam kept beside each is the id of the field
        // that sent it.
        for (const auto& d : log())
            if (d.window == to && d.message >= WM_UNITLOCK && d.message <= WM_UNITINVALID)
                out.emplace_back(d.message, d.wParam);
        return out;
    }
    // For WM_COMMAND the high word of wParam is the notification code. The control id in the low
    // word is not compared, so a match may come from any field of that window.
    bool heard(HWND to, UINT message, WORD code) const {
        for (const auto& d : log())
            if (d.window == to && d.message == message && HIWORD(d.wParam) == code) return true;
        return false;
    }
};

TEST_F(UnitEdit, ANewFieldShowsNothingUntilItsValueIsAskedFor) {
    YUnitEdit f;
    make(&f);
    EXPECT_EQ(text_of(&f), "");
    // This call is what fills the window, so the empty text has to be checked before it and "0.000
    // m" after it.
    EXPECT_EQ(f.GetValue(), 0.0);
    EXPECT_EQ(text_of(&f), "0.000 m");
    EXPECT_EQ(f.m_nDisplayMode, 3u);
    EXPECT_EQ(f.GetUnitType(), UNITBOOK_TYPE_DISTANCE);
    EXPECT_TRUE(beeps().empty());
    // From here on the fields have no window: the unit type belongs to the object and can be read
    // and changed without one. SetUnitType() answers 1 for a type it takes and 0 for 9, which it
    // refuses.
    YScalarEdit s;
    EXPECT_EQ(s.GetUnitType(), UNITBOOK_TYPE_SCALAR);
    EXPECT_EQ(s.SetUnitType(2), 1);
    EXPECT_EQ(s.SetUnitType(9), 0);
    EXPECT_EQ(YAngleEdit().GetUnitType(), UNITBOOK_TYPE_ANGLE);
    EXPECT_STREQ(RUNTIME_CLASS(YDistanceEdit)->m_lpszClassName, "YDistanceEdit");
    CObject* made = CRuntimeClass::FromName("YAngleEdit")->CreateObject();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<YUnitEdit*>(made)->GetUnitType(), UNITBOOK_TYPE_ANGLE);
    delete made;
    // Construct() builds the object in memory the caller supplies, so the buffer must have the
    // class's size and alignment. It is on the stack, hence the explicit destructor call instead
    // of delete.
    alignas(YScalarEdit) unsigned char memory[sizeof(YScalarEdit)];
    YScalarEdit::Construct(memory);
    auto* constructed = reinterpret_cast<YScalarEdit*>(memory);
    EXPECT_EQ(constructed->GetUnitType(), UNITBOOK_TYPE_SCALAR);
    constructed->~YScalarEdit();
}

TEST_F(UnitEdit, UnparsableTextAndTabInADialogKeepTheFocusAndTheOldValue) {
    Scale d;
    // Input scripted before DoModal() is played inside the modal loop. Checks that need the open
    // dialog go through then(), which keeps its place among the keys: here after the Tab and
    // before the Escape.
    type("abc");
    key(VK_TAB);
    then([&] {
        YUnitEdit* f = field(d.m_hWnd, 1024);
        EXPECT_EQ(beeps(), std::vector<UINT>{kBeep});
        EXPECT_EQ(unit_messages(d.m_hWnd), (std::vector<std::pair<UINT, WPARAM>>{{WM_UNITINVALID, 1024}}));
        EXPECT_EQ(text_of(f), "1.000 m");
        EXPECT_EQ(GetFocus(), f->m_hWnd);
        EXPECT_EQ(f->m_bModified, 0);
        EXPECT_EQ(f->m_dValue, 1.0);
    });
    key(VK_ESCAPE);
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    run();
}

// An emptied field does not count as modified, so leaving it validates nothing and the parent
// hears nothing more. The value 2.5 outlives the empty text, and GetValue() writes "2.500 m" back.
TEST_F(UnitEdit, BackspaceToEmptyUnlocksAndLeavingSendsNothing) {
    YUnitEdit f, other;
    make(&f);
    make(&other, 78, 200);
    f.SetValue(2.5);
    f.SetFocus();
    // Selecting through then() makes it happen when the queue is played, directly before the
    // Backspace. One key then removes the whole text and gives one WM_UNITUNLOCK.
    then([&] { f.SetSel(0, -1); });
    key(VK_BACK);
    run();
    EXPECT_EQ(unit_messages(parent.m_hWnd), (std::vector<std::pair<UINT, WPARAM>>{{WM_UNITUNLOCK, 77}}));
    EXPECT_EQ(f.m_bModified, 0);
    clear_log();
    other.SetFocus();
    EXPECT_TRUE(unit_messages(parent.m_hWnd).empty());
    EXPECT_EQ(f.m_dValue, 2.5);
    EXPECT_EQ(text_of(&f), "");
    EXPECT_EQ(f.GetValue(), 2.5);
    EXPECT_EQ(text_of(&f), "2.500 m");
    EXPECT_TRUE(beeps().empty());
}

TEST_F(UnitEdit, EnterInAnUntypedFieldOfAPlainParentLocksAndKeepsTheFocus) {
    YUnitEdit f;
    make(&f);
    f.SetValue(2.0);
    f.SetFocus();
    clear_log();
    key(VK_RETURN);
    run();
    const auto heard_units = unit_messages(parent.m_hWnd);
    // Without this check an empty list would pass the loop below and prove nothing.
    ASSERT_FALSE(heard_units.empty());
    for (const auto& m : heard_units)
        EXPECT_EQ(m, (std::pair<UINT, WPARAM>{WM_UNITLOCK, 77}));
    // The release of Enter validates alone: the field keeps the focus, its
    // caret and the parent hears no EN_KILLFOCUS.
    EXPECT_EQ(GetFocus(), f.m_hWnd);
    POINT caret;
    EXPECT_TRUE(GetCaretPos(&caret));
    EXPECT_FALSE(heard(parent.m_hWnd, WM_COMMAND, EN_KILLFOCUS));
    EXPECT_TRUE(beeps().empty());
    // The key reached the parent too, down and up.
    const auto to_parent = messages_of(parent.m_hWnd);
    EXPECT_EQ(std::count(to_parent.begin(), to_parent.end(), WM_KEYDOWN), 1);
    EXPECT_EQ(std::count(to_parent.begin(), to_parent.end(), WM_KEYUP), 0); // Enter's release validates instead
}

// The character that Enter makes arrives after the key-down validated the
// field; it inserts nothing, so the release of Enter finds nothing to read.
TEST_F(UnitEdit, EnterInANewFieldOfAPlainParentLocksOnceWithoutABeep) {
    YUnitEdit f;
    make(&f);
    f.SetFocus();
    clear_log();
    key(VK_RETURN);
    run();
    EXPECT_EQ(unit_messages(parent.m_hWnd), (std::vector<std::pair<UINT, WPARAM>>{{WM_UNITLOCK, 77}}));
    EXPECT_TRUE(beeps().empty());
    EXPECT_EQ(f.m_bModified, 0);
    // Locking an untouched field writes no text; it is GetValue() that would put "0.000 m" here.
    EXPECT_EQ(text_of(&f), "");
}

// 1e400 is beyond the range of a double, while -1e300 is an ordinary double far past the limit.
// Both must be held to UNITBOOK_LIMIT with the right sign. In a plain parent no dialog manager
// acts on Tab, so the field validates and still keeps the focus.
TEST_F(UnitEdit, AValueHeldToTheRangeIsAccepted) {
    YUnitEdit f;
    make(&f);
    f.SetFocus();
    type("1e400");
    key(VK_TAB);
    run();
    EXPECT_EQ(unit_messages(parent.m_hWnd), (std::vector<std::pair<UINT, WPARAM>>{{WM_UNITLOCK, 77}}));
    EXPECT_EQ(f.m_dValue, UNITBOOK_LIMIT);
    EXPECT_EQ(text_of(&f), "1000000000000000.000 m");
    EXPECT_TRUE(beeps().empty());
    EXPECT_EQ(GetFocus(), f.m_hWnd);
    EXPECT_EQ(f.m_bModified, 0); // the Tab character inserted nothing
    // Typed again and left: read again and accepted again, held, not
    // rejected.
    then([&] { f.SetSel(0, -1); });
    type("-1e300");
    run();
    clear_log();
    parent.SetFocus();
    EXPECT_EQ(unit_messages(parent.m_hWnd), (std::vector<std::pair<UINT, WPARAM>>{{WM_UNITLOCK, 77}}));
    EXPECT_EQ(f.m_dValue, -UNITBOOK_LIMIT);
    EXPECT_EQ(f.m_bModified, 0);
    EXPECT_EQ(GetFocus(), parent.m_hWnd);
}

// The pointers are taken in order. A null first one changes nothing. A null second one puts 345 in
// the second place and leaves the third as it was, so mm survives from the first call. A null
// third one puts 345 in the third place. GetLocalUnits() skips a null output.
TEST_F(UnitEdit, LocalUnitsFollowTheirNullPointers) {
    YUnitEdit f;
    unsigned ft = UNITBOOK_UNIT_FOOT, in = UNITBOOK_UNIT_INCH, mm = UNITBOOK_UNIT_MILLIMETRE;
    unsigned p = 0, s = 0, t = 0;
    f.SetLocalUnits(&ft, &in, &mm);
    f.GetLocalUnits(&p, &s, &t);
    EXPECT_EQ((std::vector<unsigned>{p, s, t}), (std::vector<unsigned>{ft, in, mm}));
    f.SetLocalUnits(&mm, nullptr, &ft); // the third is not read
    f.GetLocalUnits(&p, &s, &t);
    EXPECT_EQ((std::vector<unsigned>{p, s, t}), (std::vector<unsigned>{mm, 345u, mm}));
    f.SetLocalUnits(&ft, &in, nullptr);
    f.GetLocalUnits(&p, nullptr, &t);
    EXPECT_EQ((std::vector<unsigned>{p, t}), (std::vector<unsigned>{ft, 345u}));
    f.SetLocalUnits(nullptr, &mm, &mm); // nothing
    f.GetLocalUnits(&p, &s, &t);
    EXPECT_EQ((std::vector<unsigned>{p, s, t}), (std::vector<unsigned>{ft, in, 345u}));
    tagUnitbookFormat fmt{};
    fmt.decimals = 5;
    // A reserved byte is set so that the comparison of the whole struct shows it is stored and
    // returned unchanged, not just the decimals.
    fmt.reserved[17] = 9;
    f.SetLocalFormat(fmt);
    const tagUnitbookFormat back = f.GetLocalFormat();
    EXPECT_EQ(std::memcmp(&back, &fmt, sizeof fmt), 0);
}

// Both fields get the same "5". The first, in mode 0, reads it in its own millimetres, stores
// 0.005 and shows two decimals. The second keeps the mode it was made with and reads 5 metres.
TEST_F(UnitEdit, DisplayModesChooseTheFieldsOwnUnitsOrTheLibrarys) {
    YUnitEdit own, library;
    make(&own);
    make(&library, 78, 200);
    unsigned mm = UNITBOOK_UNIT_MILLIMETRE;
    own.SetLocalUnits(&mm, nullptr, nullptr);
    tagUnitbookFormat two{};
    two.decimals = 2;
    own.SetLocalFormat(two);
    own.SetUnitDisplayMode(0);
    own.SetFocus();
    type("5");
    key(VK_TAB);
    then([&] { library.SetFocus(); });
    type("5");
    key(VK_TAB);
    run();
    EXPECT_DOUBLE_EQ(own.m_dValue, 0.005);
    EXPECT_EQ(text_of(&own), "5.00 mm");
    EXPECT_DOUBLE_EQ(library.m_dValue, 5.0);
    EXPECT_EQ(text_of(&library), "5.000 m");
    unsigned p = 0;
    GetDefaultUnits(UNITBOOK_TYPE_DISTANCE, &p, nullptr, nullptr);
    EXPECT_EQ(p, static_cast<unsigned>(UNITBOOK_UNIT_METRE)); // put back after the field's reading
}

TEST_F(UnitEdit, ADoubleClickSelectsAllWhereTheClassAsksForDoubleClicks) {
    Scale d;
    YUnitEdit code;
    make(&code);
    code.SetValue(12.5);
    d.at_init = [&](Scale& s) {
        field(s.m_hWnd, 1024)->SetValue(12.5);
        field(s.m_hWnd, 1025)->SetValue(12.5);
    };
    std::vector<std::pair<int, int>> selections;
    auto note = [&](CEdit* e) {
        int a = 0, b = 0;
        e->GetSel(a, b);
        selections.emplace_back(a, b);
    };
    // The clicks are scripted from inside the dialog's loop because the field handles do not exist
    // before DoModal(). The inner then() calls put each reading after its own double click, and
    // the last one ends the dialog.
    then([&] {
        double_click(GetDlgItem(d.m_hWnd, 1024), 20, 5);
        then([&] { note(field(d.m_hWnd, 1024)); });
        double_click(GetDlgItem(d.m_hWnd, 1025), 20, 5);
        then([&] {
            note(field(d.m_hWnd, 1025));
            d.EndDialog(IDCANCEL);
        });
    });
    d.DoModal();
    run();
    double_click(code.m_hWnd, 20, 5);
    run();
    note(&code);
    // "12.500 m" whole in the "YUnitEdit" window and the field made by
    // code; a caret where the second click fell in "YDistanceEdit".
    ASSERT_EQ(selections.size(), 3u);
    EXPECT_EQ(selections[0], (std::pair<int, int>{0, 8}));
    EXPECT_EQ(selections[1].first, selections[1].second);
    EXPECT_EQ(selections[2], (std::pair<int, int>{0, 8}));
}

// "2.00" from the left of a "YScalarEdit" template control whose template
// asked for ES_RIGHT.
const char kScalarLeft[] = R"(pix 60 19
. FFFFFF
# 000000
............................................................
............................................................
............................................................
............................................................
............................................................
...###.........###...###....................................
..#...#.......#...#.#...#...................................
......#.......#...#.#...#...................................
.....##.......#.#.#.#.#.#...................................
....##........#...#.#...#...................................
...#..........#...#.#...#...................................
..#####..#.....###...###....................................
............................................................
............................................................
............................................................
............................................................
............................................................
............................................................
............................................................
)";

// A bare dialog procedure with no CDialog behind it. A field object found in this dialog must
// therefore have been made by the control's own window class.
INT_PTR CALLBACK plain_dialog(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

TEST_F(UnitEdit, ATemplateFieldLosesItsEditAlignment) {
    const HWND d = CreateDialogParamA(res, MAKEINTRESOURCE(102), nullptr, plain_dialog, 0);
    ASSERT_NE(d, nullptr);
    YUnitEdit* f = field(d, 7);
    ASSERT_NE(f, nullptr);
    // The low word of the style holds the bits particular to the control class, such as ES_RIGHT.
    // The field must have cleared them, and the picture below confirms that the text is drawn from
    // the left.
    EXPECT_EQ(f->GetStyle() & 0xFFFF, 0u);
    f->SetValue(2.0);
    pump();
    EXPECT_TRUE(sorrelin_ui::matches(sorrelin_ui::capture(f->m_hWnd), kScalarLeft));
    DestroyWindow(d);
}

TEST_F(UnitEdit, ATemplateDialogReadsAndWritesItsFieldsByTheirHandles) {
    Scale d;
    then([&] {
        // The fields are the library's own objects, from their first message.
        EXPECT_EQ(CWnd::FromHandle(GetDlgItem(d.m_hWnd, 1024))->GetRuntimeClass(), RUNTIME_CLASS(YUnitEdit));
        EXPECT_EQ(CWnd::FromHandle(GetDlgItem(d.m_hWnd, 1025))->GetRuntimeClass(), RUNTIME_CLASS(YDistanceEdit));
        EXPECT_EQ(GetFocus(), GetDlgItem(d.m_hWnd, 1024));
    });
    type("3 ft");
    key(VK_TAB);
    type("2");
    key(VK_RETURN);
    EXPECT_EQ(d.DoModal(), IDOK);
    run();
    // "3 ft" names its unit and is stored in metres as 0.9144. The bare "2" typed in the second
    // field is taken as metres.
    EXPECT_DOUBLE_EQ(d.a, 3 * 0.3048);
    EXPECT_DOUBLE_EQ(d.b, 2.0);
    // 0x1026 for each field as the focus left it or OK read it.
    EXPECT_TRUE(beeps().empty());
}

// Rejected text must not hold the dialog open. The parent is focused first so that there is a
// known window for the focus to return to.
TEST_F(UnitEdit, EscapeEndsADialogWhoseFieldHoldsUnparsableText) {
    parent.SetFocus();
    Scale d;
    HWND f = nullptr;
    // The handle is taken while the dialog is open, since GetDlgItem() cannot find the field
    // afterwards.
    then([&] { f = GetDlgItem(d.m_hWnd, 1024); });
    type("zz");
    key(VK_ESCAPE);
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    run();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(IsWindow(f));
    // The focus went home; nothing reached the field after its end.
    EXPECT_EQ(GetFocus(), parent.m_hWnd);
    EXPECT_EQ(GetActiveWindow(), parent.m_hWnd);
    bool ended = false;
    for (const auto& m : log()) {
        if (m.window != f) continue;
        // The flag is raised after the check, so WM_NCDESTROY itself passes and any later message
        // to the same handle fails. The check of ended after the loop makes sure the field's end
        // was logged at all.
        EXPECT_FALSE(ended) << sorrelin_ui::message_name(m.message) << " after WM_NCDESTROY";
        ended = ended || m.message == WM_NCDESTROY;
    }
    EXPECT_TRUE(ended);
    EXPECT_LE(beeps().size(), 1u);
}

} // namespace
