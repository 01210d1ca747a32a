// The unit combo boxes by scripted input, in a framework parent and in
// template dialogs, with the parent's unit messages logged: typed and
// picked values, the list they join, the weight box, the selection field's
// height, the list's first enlargement, parents that destroy the box, and
// the recent values through the registry, stored data untrusted.
#include "control.h"
#include "sorrelin/ui_testing.h"
#include "sorrelin/win32/registry.h"
#include "sorrelin/win32/testing.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using sorrelin_ui::capture;
using sorrelin_ui::matches;
using sorrelin_ui::UiTest;
using sorrelin_ui::write_png;

// The type beeps() is expected to record when an entry is rejected: MessageBeep's simple beep.
constexpr UINT kBeep = 0xFFFFFFFF;
// The control ID of the boxes made in Parent. It comes back as the wParam of the unit messages and
// ends the registry key name ValueField77, so store() and stored_text() have to change with it.
constexpr int kId = 77;

// Gives the running test a directory of its own, named suite.test, so tests do not overwrite each
// other's files. It works inside a running test, since current_test_info() is null elsewhere. An
// existing directory is kept with its contents.
std::string scratch_dir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string dir = std::string(CONTROL_SCRATCH) + "/" + info->test_suite_name() + "." + info->name();
    std::filesystem::create_directories(dir);
    return dir;
}

// Writes the script, runs the resource compiler on it and maps the result as data, for its
// templates alone. Null means that the compiler or the load failed. The caller frees the module.
HMODULE compile(const std::string& script) {
    const std::string dir = scratch_dir();
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the compiler starts.
    std::ofstream(dir + "/combo.rc") << script;
    const std::string out = dir + "/combo.vlt";
    if (std::system((std::string(CONTROL_RESCOMP) + " " + dir + "/combo.rc " + out).c_str()) != 0) return nullptr;
    return LoadLibraryExA(out.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

// 0x1000 is YCBS_ADDTOLIST; 0x42 CBS_DROPDOWN | CBS_AUTOHSCROLL.
const char kForms[] = "DIALOG 101 0 0 200 80\n"
                      "STYLE WS_POPUP | WS_CAPTION | DS_MODALFRAME\n"
                      "CAPTION \"Weights\"\n"
                      "FONT 8 \"MS Sans Serif\"\n"
                      "{\n"
                      "  CONTROL 1024 \"YUnitComboBox\" WS_VISIBLE | WS_TABSTOP | 0x1042 4 4 80 60 \"\"\n"
                      "  CONTROL 1025 \"YWeightComboBox\" WS_VISIBLE | WS_TABSTOP | 0x1042 100 4 80 60 \"\"\n"
                      "  CONTROL 1 \"button\" WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON 100 40 50 14 \"OK\"\n"
                      "}\n"
                      "DIALOG 102 0 0 100 60 STYLE WS_POPUP | WS_VISIBLE FONT 8 \"MS Sans Serif\"\n"
                      "{ CONTROL 7 \"YUnitComboBox\" WS_VISIBLE | 0x42 0 0 60 40 \"\" }\n"
                      "DIALOG 103 0 0 100 60 STYLE WS_POPUP | WS_VISIBLE FONT 20 \"MS Sans Serif\"\n"
                      "{ CONTROL 7 \"YDistanceComboBox\" WS_VISIBLE | 0x42 0 0 60 40 \"\" }\n";

// Answers TRUE to WM_INITDIALOG, which leaves the first focus to the dialog manager, and FALSE to
// the rest for default handling. With it the boxes are tried in dialogs that have no framework
// object.
INT_PTR CALLBACK plain_dialog(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

// A framework parent that logs the unit messages with the box's item count
// at that moment, and may act on them.
class Parent : public CWnd {
  public:
    // One logged message. The item count is -1 if the box was no longer a window, and the
    // defaulted comparison lets a test check a whole log in one expectation.
    struct Heard {
        UINT message;
        WPARAM id;
        int items;
        bool operator==(const Heard&) const = default;
    };
    std::vector<Heard> heard;
    // The box whose items OnUnit counts. make() sets it; a test that creates its box in another
    // way has to set it itself.
    HWND box = nullptr;
    // Runs after the message is logged, so the log has the entry even when this call destroys the
    // box.
    std::function<void(UINT)> on_unit;

  protected:
    // Serves all three unit messages. An ON_MESSAGE handler receives just the two parameters, so
    // the message number has to come from GetCurrentMessage().
    LRESULT OnUnit(WPARAM wParam, LPARAM) {
        const MSG* m = GetCurrentMessage();
        const UINT message = m->message;
        // The count is asked for while the box is still waiting for this handler, so it shows
        // whether a value joined the list before or after the parent was told.
        heard.push_back({message, wParam, ::IsWindow(box) ? static_cast<int>(::SendMessageA(box, CB_GETCOUNT, 0, 0)) : -1});
        if (on_unit) on_unit(message);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

// A unit message without an entry here would go to default handling and leave no trace in the log.
BEGIN_MESSAGE_MAP(Parent, CWnd)
ON_MESSAGE(WM_UNITLOCK, OnUnit)
ON_MESSAGE(WM_UNITUNLOCK, OnUnit)
ON_MESSAGE(WM_UNITINVALID, OnUnit)
END_MESSAGE_MAP()

// Counts its reads.
class Counting : public YUnitComboBox {
  public:
    int parses = 0;
    // Counts, then hands on to the base, so the box behaves as usual while a test can tell an item
    // that was read from one accepted without reading.
    int Parse() override {
        ++parses;
        return YUnitComboBox::Parse();
    }
};

std::string text_of(HWND w) {
    char b[300];
    GetWindowTextA(w, b, sizeof b);
    return b;
}

// CB_GETLBTEXT takes no buffer size, so the buffer must hold the longest item; the longest
// expected in these tests is 255 characters and a terminator.
std::vector<std::string> items_of(HWND box) {
    std::vector<std::string> out;
    char b[300];
    for (int i = 0; i < SendMessageA(box, CB_GETCOUNT, 0, 0); ++i) {
        SendMessageA(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(b));
        out.emplace_back(b);
    }
    return out;
}

// Each test gets a parent window, the compiled templates and an empty registry file. Input from
// type(), key(), click() and then() is queued, and takes effect when run(), or a dialog's own
// loop, pumps it.
struct UnitCombo : UiTest {
    using UiTest::key;
    using UiTest::type;
    HMODULE res = nullptr;
    HINSTANCE previous = nullptr;
    Parent parent;
    std::string registry;
    void SetUp() override {
        UiTest::SetUp();
        InitCustomControls();
        res = compile(kForms);
        ASSERT_NE(res, nullptr);
        previous = AfxGetResourceHandle();
        // Dialogs made by number, such as CDialog d(101u), look up their template through this
        // handle.
        AfxSetResourceHandle(res);
        registry = scratch_dir() + "/registry.db";
        // The scratch directory outlives a run, so values saved by the last one would still be
        // there.
        std::filesystem::remove(registry);
        // The path has to be set before the registry is reopened, or the tests would go on with
        // the store opened earlier.
        setenv("SORRELIN_REGISTRY", registry.c_str(), 1);
        ASSERT_EQ(SorrelinReopenRegistry(), ERROR_SUCCESS);
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr));
    }
    // The parent goes first and takes its child windows along; the templates are freed last, when
    // the resource handle no longer points to them.
    void TearDown() override {
        parent.DestroyWindow();
        AfxSetResourceHandle(previous);
        UiTest::TearDown();
        FreeLibrary(res);
    }
    // Pumps through the framework until the queue is empty, so its message filtering applies as in
    // a real program. WM_QUIT is seen by the peek but left in the queue.
    void run() {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE) && m.message != WM_QUIT)
            AfxPumpMessage();
    }
    // A box made by code in the parent at (10, 10): the system font gives
    // a field of 16 + 8, a box of 30 and items of 16 in a list of 100.
    template <class Box> Box* make(Box* b, DWORD style = YCBS_ADDTOLIST) {
        // The rectangle is 120 wide and 130 high: 30 for the box and 100 for the list. EXPECT is
        // used because an ASSERT cannot leave a function that returns a value.
        EXPECT_TRUE(b->Create(WS_VISIBLE | CBS_DROPDOWN | CBS_AUTOHSCROLL | style, RECT{10, 10, 130, 140}, &parent, kId));
        parent.box = b->m_hWnd;
        return b;
    }
    // A click on item (in) of the dropped list of a box made by make().
    void pick(HWND box, int item) {
        // F4 goes to the window with the focus, so the box must have it, with its list closed. The
        // click then skips the box (30) and the list's border (1) and lands mid-item: item 2 is at
        // 30 + 1 + 32 + 8 = 71.
        key(VK_F4);
        click(box, 5, 30 + 1 + 16 * item + 8);
    }
    void select_all(HWND box) {
        // Queued rather than sent at once, so the selection falls between the keys before and
        // after it. The next typed character replaces the whole text.
        then([box] { SendMessageA(box, CB_SETEDITSEL, 0, MAKELPARAM(0, -1)); });
    }
    // Writes a value of type (in) and bytes (in) under the box's key.
    static void store(const char* name, DWORD type, const void* data, DWORD size) {
        HKEY k;
        // Opens the key or creates it with its parents, so a test can store values before a box
        // has saved there.
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Test\\ValueField77", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        // The size is stored as given, which lets a test write text without its terminator. Null
        // data deletes the value instead and leaves the key in place; the value may already be
        // absent, so that result is ignored.
        if (data) ASSERT_EQ(RegSetValueExA(k, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        else RegDeleteValueA(k, name);
        RegCloseKey(k);
    }
    static std::string stored_text(const char* name) {
        HKEY k;
        if (RegOpenKeyA(HKEY_CURRENT_USER, "Software\\Test\\ValueField77", &k) != ERROR_SUCCESS) return "<no key>";
        char b[400];
        DWORD type = 0, size = sizeof b;
        const LONG e = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(b), &size);
        RegCloseKey(k);
        if (e != ERROR_SUCCESS) return "<none>";
        if (type == REG_DWORD) return "#" + std::to_string(*reinterpret_cast<DWORD*>(b));
        return type == REG_SZ && size > 0 && b[size - 1] == 0 ? std::string(b) : "<bad>";
    }
};

TEST_F(UnitCombo, FiveClassesWithTheirStylesUnitTypesAndRuntimeClasses) {
    const struct {
        const char* name;
        UINT style;
        unsigned type;
        int (*unregister)();
        int (*reregister)();
    } kClasses[] = {
        {"YUnitComboBox", CS_GLOBALCLASS | CS_DBLCLKS, UNITBOOK_TYPE_DISTANCE, &YUnitComboBox::UnregisterControlClass,
         &YUnitComboBox::RegisterControlClass},
        {"YDistanceComboBox", CS_GLOBALCLASS, UNITBOOK_TYPE_DISTANCE, &YDistanceComboBox::UnregisterControlClass,
         &YDistanceComboBox::RegisterControlClass},
        {"YAngleComboBox", CS_GLOBALCLASS, UNITBOOK_TYPE_ANGLE, &YAngleComboBox::UnregisterControlClass,
         &YAngleComboBox::RegisterControlClass},
        {"YScalarComboBox", CS_GLOBALCLASS, UNITBOOK_TYPE_SCALAR, &YScalarComboBox::UnregisterControlClass,
         &YScalarComboBox::RegisterControlClass},
        {"YWeightComboBox", CS_GLOBALCLASS, UNITBOOK_TYPE_DISTANCE, &YWeightComboBox::UnregisterControlClass,
         &YWeightComboBox::RegisterControlClass},
    };
    // The extra window bytes of the system combo box are the measure for the five classes: a class
    // that passes messages on to that procedure has to reserve the room it uses.
    WNDCLASSA system{};
    ASSERT_TRUE(GetClassInfoA(nullptr, "combobox", &system));
    for (const auto& c : kClasses) {
        WNDCLASSA wc{};
        ASSERT_TRUE(GetClassInfoA(nullptr, c.name, &wc)) << c.name;
        EXPECT_EQ(wc.style, c.style) << c.name;
        EXPECT_EQ(wc.cbWndExtra, system.cbWndExtra) << c.name;
        // Creation by name gives an object without a window, so the unit type and the enlargement
        // flag are checked as the constructor leaves them. The test owns the object.
        CObject* made = CRuntimeClass::FromName(c.name)->CreateObject();
        ASSERT_NE(made, nullptr) << c.name;
        EXPECT_EQ(static_cast<YUnitComboBox*>(made)->GetUnitType(), c.type) << c.name;
        EXPECT_EQ(static_cast<YUnitComboBox*>(made)->m_bEnlargeList, 1) << c.name;
        delete made;
        // Unregistering goes by the framework's current instance, the
        // client's here: the library's own class stays, and registering
        // again finds it.
        EXPECT_EQ(c.unregister(), 0) << c.name;
        EXPECT_TRUE(GetClassInfoA(nullptr, c.name, &wc)) << c.name;
        EXPECT_NE(c.reregister(), 0) << c.name;
    }
}

TEST_F(UnitCombo, TypedValuesJoinTheListOnceInTheDisplayFormatUnderTheStyleBit) {
    YUnitComboBox adding, plain;
    make(&adding);
    adding.SetFocus();
    type("10");
    key(VK_RETURN);
    select_all(adding.m_hWnd);
    type("10");
    key(VK_RETURN);
    run();
    // The item is the reformatted text, not the "10" that was typed. Both messages saw one item:
    // the first entry joined before its message, the second found itself already there.
    EXPECT_EQ(items_of(adding.m_hWnd), std::vector<std::string>{"10.000 m"});
    EXPECT_EQ(parent.heard, (std::vector<Parent::Heard>{{WM_UNITLOCK, kId, 1}, {WM_UNITLOCK, kId, 1}}));
    EXPECT_EQ(adding.m_dValue, 10.0);
    EXPECT_EQ(adding.m_bModified, 0);
    adding.DestroyWindow();

    // Without the bit nothing joins, until Enter comes with the text
    // unchanged; the list has it before the parent hears.
    parent.heard.clear();
    // Style 0 leaves out YCBS_ADDTOLIST.
    make(&plain, 0);
    plain.SetFocus();
    type("10");
    key(VK_RETURN);
    run();
    EXPECT_TRUE(items_of(plain.m_hWnd).empty());
    key(VK_RETURN);
    run();
    EXPECT_EQ(items_of(plain.m_hWnd), std::vector<std::string>{"10.000 m"});
    EXPECT_EQ(parent.heard, (std::vector<Parent::Heard>{{WM_UNITLOCK, kId, 0}, {WM_UNITLOCK, kId, 1}}));
    // A value held to the range was read and stored: accepted.
    parent.heard.clear();
    select_all(plain.m_hWnd);
    // Beyond the largest double, about 1.8e308, so the value is held at UNITBOOK_LIMIT. The parent
    // still hears WM_UNITLOCK, and the list keeps its one item because the bit is not set.
    type("1e400");
    key(VK_RETURN);
    run();
    EXPECT_EQ(plain.m_dValue, UNITBOOK_LIMIT);
    EXPECT_EQ(parent.heard, (std::vector<Parent::Heard>{{WM_UNITLOCK, kId, 1}}));
    EXPECT_TRUE(beeps().empty());
}

TEST_F(UnitCombo, PickedItemsAreReadUnlessTheyDifferOnlyInCase) {
    Counting box;
    make(&box);
    for (const char* s : {"10.000 M", "2 ft", "abc"})
        box.AddString(s);
    // Shows "10.000 m", so item 0, "10.000 M", differs from the text in case alone. Picking it
    // locks without a Parse() and leaves the item's own spelling in the field.
    box.SetValue(10.0);
    box.SetFocus();
    pick(box.m_hWnd, 0);
    run();
    EXPECT_EQ(box.parses, 0);
    EXPECT_EQ(parent.heard, (std::vector<Parent::Heard>{{WM_UNITLOCK, kId, 3}}));
    EXPECT_EQ(text_of(box.m_hWnd), "10.000 M");
    // Another item is read and shown as it stands.
    parent.heard.clear();
    pick(box.m_hWnd, 1);
    run();
    EXPECT_EQ(box.parses, 1);
    EXPECT_NEAR(box.m_dValue, 0.6096, 1e-12); // 2 ft exactly, up to the last bit of the sum
    EXPECT_EQ(text_of(box.m_hWnd), "2 ft");
    EXPECT_EQ(parent.heard, (std::vector<Parent::Heard>{{WM_UNITLOCK, kId, 3}}));
    EXPECT_TRUE(beeps().empty());
    // An item that does not read is rejected: a beep, the value before it
    // shown, WM_UNITINVALID, the focus kept.
    parent.heard.clear();
    pick(box.m_hWnd, 2);
    run();
    EXPECT_EQ(beeps(), std::vector<UINT>{kBeep});
    EXPECT_EQ(parent.heard, (std::vector<Parent::Heard>{{WM_UNITINVALID, kId, 3}}));
    EXPECT_NEAR(box.m_dValue, 0.6096, 1e-12);
    // The kept value 0.6096 is formatted anew, to three decimals, so the earlier "2 ft" does not
    // come back.
    EXPECT_EQ(text_of(box.m_hWnd), "0.610 m");
    // The focus lies in the edit control inside the box, hence the step to its parent.
    EXPECT_EQ(GetParent(GetFocus()), box.m_hWnd);
}

TEST_F(UnitCombo, EmptyingUnlocksAndADoubleClickSelectsAll) {
    YUnitComboBox box;
    make(&box);
    box.SetValue(10.0);
    box.SetFocus();
    // Backspace then deletes the whole text in one stroke, and the parent hears a single
    // WM_UNITUNLOCK.
    select_all(box.m_hWnd);
    key(VK_BACK);
    run();
    EXPECT_EQ(parent.heard, (std::vector<Parent::Heard>{{WM_UNITUNLOCK, kId, 0}}));
    EXPECT_EQ(box.m_bModified, 0);
    box.SetValue(12.5);
    // Clears the selection first, so the full selection found below can come from the double click
    // alone.
    then([&] { box.SetEditSel(0, 0); });
    double_click(box.m_hWnd, 10, 12); // on "12.500": the edit alone would select that word
    run();
    // "12.500 m" has 8 characters, unit included.
    EXPECT_EQ(box.GetEditSel(), MAKELONG(0, 8));
}

TEST_F(UnitCombo, InADialogTheBoxesValidateOnLeavingAndTheWeightsStayNine) {
    CDialog d(101u);
    std::vector<UINT> unit;
    std::vector<std::string> weights;
    // The whole script is queued before DoModal() starts, whose loop then plays it. The first box
    // has the focus, so "10" goes there and Tab leaves it.
    type("10");
    key(VK_TAB);
    then([&] {
        // The cast succeeds if the window class attached a C++ object of its own when the template
        // created the control; the dialog subclasses nothing here.
        auto* box = dynamic_cast<YUnitComboBox*>(CWnd::FromHandle(GetDlgItem(d.m_hWnd, 1024)));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(items_of(box->m_hWnd), std::vector<std::string>{"10.000 m"});
        // The form's font is 13 high, so the field is 13 + 6 = 19.
        EXPECT_EQ(box->SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(-1)), 13 + 13 / 2);
        auto* w = dynamic_cast<YWeightComboBox*>(CWnd::FromHandle(GetDlgItem(d.m_hWnd, 1025)));
        ASSERT_NE(w, nullptr);
        // The template sets the bit, 0x1042, for this box too; the box drops it, which is why
        // "0.6" below does not become a tenth item.
        EXPECT_FALSE(w->GetStyle() & YCBS_ADDTOLIST);
        weights = items_of(w->m_hWnd);
        // The value is in metres: 0.00035 m is shown as 0.35 mm. A bare number typed into this box
        // counts as millimetres, so "0.6" becomes "0.60 mm".
        w->SetValue(0.00035);
        EXPECT_EQ(text_of(w->m_hWnd), "0.35 mm");
        w->SetEditSel(0, -1);
        EXPECT_EQ(GetParent(GetFocus()), w->m_hWnd);
    });
    type("0.6");
    key(VK_TAB);
    then([&] {
        HWND w = GetDlgItem(d.m_hWnd, 1025);
        EXPECT_EQ(text_of(w), "0.60 mm");
        EXPECT_EQ(SendMessageA(w, CB_GETCOUNT, 0, 0), 9);
        // Picks out what the dialog itself received. One WM_UNITLOCK per box is expected:
        // SetValue() above sends none.
        for (const auto& m : log())
            if (m.window == d.m_hWnd && m.message >= WM_UNITLOCK && m.message <= WM_UNITINVALID)
                unit.push_back(m.message);
    });
    // Ends the modal loop; without it DoModal() would not return.
    key(VK_ESCAPE);
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    run();
    EXPECT_EQ(weights, (std::vector<std::string>{"0.13 mm", "0.18 mm", "0.25 mm", "0.35 mm", "0.5 mm", "0.7 mm",
                                                 "1 mm", "1.4 mm", "2 mm"}));
    EXPECT_EQ(unit, (std::vector<UINT>{WM_UNITLOCK, WM_UNITLOCK}));
    EXPECT_TRUE(beeps().empty());
}

TEST_F(UnitCombo, TheSelectionFieldFollowsTheParentsFont) {
    // A: the parent's font's height; S: the system font's (16).
    for (int form : {102, 103}) {
        const HWND d = CreateDialogParamA(res, MAKEINTRESOURCE(form), nullptr, plain_dialog, 0);
        ASSERT_NE(d, nullptr);
        HDC dc = GetDC(d);
        // The font must be selected before measuring, and the old one put back before the DC is
        // released.
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(d, WM_GETFONT, 0, 0)));
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(d, dc);
        const LONG a = tm.tmHeight;
        if (form == 102) EXPECT_EQ(a, 13);
        else EXPECT_GT(a, 16); // min(A, S) is S
        // Form 102 gives 13 + 13 / 2 = 19. In form 103 the parent's font is higher than 16, so
        // half of the system font's height, 8, is added instead.
        EXPECT_EQ(SendDlgItemMessageA(d, 7, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), a + std::min<LONG>(a, 16) / 2)
            << form;
        DestroyWindow(d);
    }
    YScalarComboBox s;
    make(&s);
    EXPECT_EQ(s.GetItemHeight(-1), 16 + 8); // a parent without a font: the system font
}

// An empty dropped list: its black border round the window colour.
std::string empty_list(int width, int height) {
    // The picture starts with its size and a palette, then has a line per pixel row: 4 by 3 gives
    // "####", "#..#", "####".
    std::string pix = "pix " + std::to_string(width) + " " + std::to_string(height) + "\n. FFFFFF\n# 000000\n";
    for (int y = 0; y < height; ++y)
        pix += (y == 0 || y == height - 1) ? std::string(width, '#') + "\n"
                                            : "#" + std::string(width - 2, '.') + "#\n";
    return pix;
}

TEST_F(UnitCombo, ATemplatesListGrowsBy150AtItsFirstDropOnly) {
    const HWND d = CreateDialogParamA(res, MAKEINTRESOURCE(102), nullptr, plain_dialog, 0);
    ASSERT_NE(d, nullptr);
    const HWND box = GetDlgItem(d, 7);
    RECT dropped{};
    SendMessageA(box, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    RECT r;
    GetWindowRect(box, &r);
    // The dropped rectangle includes the box, so the distance between the two bottoms is the list
    // height the template asked for.
    const int width = r.right - r.left, asked = dropped.bottom - r.bottom;
    ASSERT_GT(asked, 0);
    for (int drop = 0; drop < 2; ++drop) {
        SendMessageA(box, CB_SHOWDROPDOWN, TRUE, 0);
        // Lets the list paint before it is captured.
        pump();
        // Five pixels below the box is inside the dropped list, a window of its own; the check
        // after it makes sure that the box was not found instead.
        const HWND list = WindowFromPoint(POINT{r.left + 5, r.bottom + 5});
        ASSERT_NE(list, box);
        // The first drop is 150 higher than asked, the second back to the asked height.
        EXPECT_TRUE(matches(capture(list), empty_list(width, asked + (drop == 0 ? 150 : 0)))) << drop;
        write_png(capture(list), drop == 0 ? "first" : "second");
        SendMessageA(box, CB_SHOWDROPDOWN, FALSE, 0);
        pump();
    }
    DestroyWindow(d);
}

TEST_F(UnitCombo, AParentMayDestroyTheBoxOnEachUnitMessage) {
    // The message on which the parent destroys the box, and the input that brings it about.
    struct Case {
        UINT message;
        std::function<void(UnitCombo&)> script;
    };
    const std::vector<Case> cases = {
        {WM_UNITLOCK, [](UnitCombo& t) { t.type("1"); t.key(VK_RETURN); }},
        {WM_UNITUNLOCK, [](UnitCombo& t) { t.type("1"); t.key(VK_BACK); }},
        {WM_UNITINVALID, [](UnitCombo& t) { t.type("x"); t.key(VK_RETURN); }},
        {WM_UNITINVALID, [](UnitCombo& t) { t.key(VK_DOWN); }}, // the item "x" picked
    };
    for (const Case& k : cases) {
        // Made by its class: its object deletes itself with the window.
        const HWND box = CreateWindowExA(0, "YUnitComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | YCBS_ADDTOLIST,
                                         10, 10, 120, 130, parent.m_hWnd, reinterpret_cast<HMENU>(kId), nullptr, nullptr);
        ASSERT_NE(box, nullptr);
        // Gives the last case its item: the Down key picks "x", which does not read as a value.
        SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
        parent.box = box;
        parent.heard.clear();
        // Holds the box and the case by reference, and both end with this pass of the loop, so the
        // function is cleared below.
        parent.on_unit = [&](UINT m) {
            if (m == k.message) DestroyWindow(box);
        };
        SetFocus(box);
        k.script(*this);
        run();
        EXPECT_FALSE(IsWindow(box)) << k.message;
        ASSERT_FALSE(parent.heard.empty());
        // The box has to notice that its window is gone after the parent returns, and send no
        // further message.
        EXPECT_EQ(parent.heard.back().message, k.message); // nothing after it
        parent.on_unit = nullptr;
    }
}

TEST_F(UnitCombo, AThousandTemplateBoxesMadeDroppedAndDestroyedLeaveNothing) {
    // Taken before the loop, so one window or GDI object left per round would show as a difference
    // of 1000.
    const int windows = SorrelinWindowCount(), objects = SorrelinGdiObjectCount(0);
    for (int i = 0; i < 1000; ++i) {
        const HWND d = CreateDialogParamA(res, MAKEINTRESOURCE(102), nullptr, plain_dialog, 0);
        ASSERT_NE(d, nullptr);
        SendDlgItemMessageA(d, 7, CB_SHOWDROPDOWN, TRUE, 0);
        pump();
        // The list is still dropped here, so its window has to go along with the dialog.
        DestroyWindow(d);
    }
    // The framework drops its temporary wrappers when idle, which this loop does not reach, so
    // they are cleared before the counts are compared.
    AfxDeleteTempMaps();
    EXPECT_EQ(SorrelinWindowCount(), windows);
    EXPECT_EQ(SorrelinGdiObjectCount(0), objects);
}

TEST_F(UnitCombo, SavedValuesReadBackThroughTheRegistry) {
    YUnitComboBox box;
    make(&box);
    for (const char* s : {"1.000 m", "2.000 m", "3.000 m"})
        box.AddString(s);
    // -1 sets no maximum. The box adds ValueField and its ID to the given key.
    ASSERT_EQ(box.SaveValues("Software\\Test", -1), 0);
    EXPECT_EQ(stored_text("ValueCount"), "#3");
    EXPECT_EQ(stored_text("Value02"), "3.000 m");
    // A smaller save also removes what the larger one left: Value02 has to go.
    ASSERT_EQ(box.SaveValues("Software\\Test", 2), 0);
    EXPECT_EQ(stored_text("ValueCount"), "#2");
    EXPECT_EQ(stored_text("Value00"), "1.000 m");
    EXPECT_EQ(stored_text("Value01"), "2.000 m");
    EXPECT_EQ(stored_text("Value02"), "<none>");
    // 101 items: the names take three digits from 100 on.
    YUnitComboBox many;
    // The same ID means the same registry key, so this box overwrites what the first one saved,
    // and the first one can load it below.
    EXPECT_TRUE(many.Create(WS_VISIBLE | CBS_DROPDOWN, RECT{200, 10, 300, 100}, &parent, kId));
    for (int i = 0; i < 101; ++i)
        many.AddString(std::to_string(i).c_str());
    ASSERT_EQ(many.SaveValues("Software\\Test", -1), 0);
    const struct {
        const char* name;
        const char* text;
    } kNames[] = {{"ValueCount", "#101"}, {"Value09", "9"}, {"Value99", "99"}, {"Value100", "100"}, {"Value101", "<none>"}};
    for (const auto& n : kNames)
        EXPECT_EQ(stored_text(n.name), n.text) << n.name;
    box.ResetContent();
    ASSERT_EQ(box.LoadValues("Software\\Test", -1), 0);
    EXPECT_EQ(box.GetCount(), 101);
    EXPECT_EQ(items_of(box.m_hWnd)[100], "100");
    // A stored count, however large, does not say how many values a save
    // removes: it stops at the first missing one.
    const DWORD huge = 0x7FFFFFFF;
    // The 101 values are still stored at this point. Saving one item must remove Value01 to
    // Value100, and both ends of that run are checked.
    store("ValueCount", REG_DWORD, &huge, 4);
    box.ResetContent();
    box.AddString("7.000 m");
    ASSERT_EQ(box.SaveValues("Software\\Test", -1), 0);
    EXPECT_EQ(stored_text("ValueCount"), "#1");
    EXPECT_EQ(stored_text("Value01"), "<none>");
    EXPECT_EQ(stored_text("Value100"), "<none>");
}

TEST_F(UnitCombo, LoadingAddsWhatTheListLacksUpToTheMaximum) {
    // The temporary array lives until the end of the statement, long enough for store() to read
    // it.
    store("ValueCount", REG_DWORD, std::array<DWORD, 1>{3}.data(), 4);
    // Eight bytes: seven characters and the terminator.
    store("Value00", REG_SZ, "1.000 m", 8);
    store("Value01", REG_SZ, "2.000 m", 8);
    store("Value02", REG_SZ, "", 1);
    YUnitComboBox box;
    make(&box);
    // Equal to Value01 but for the case, which counts as already in the list, so the item keeps
    // its spelling and its place.
    box.AddString("2.000 M");
    EXPECT_EQ(box.LoadValues("Software\\Test", -1), 0);
    EXPECT_EQ(items_of(box.m_hWnd), (std::vector<std::string>{"2.000 M", "1.000 m"})); // no copy, no empty item
    box.ResetContent();
    // With a maximum of 1, loading ends after Value00 and still reports 0.
    EXPECT_EQ(box.LoadValues("Software\\Test", 1), 0);
    EXPECT_EQ(items_of(box.m_hWnd), std::vector<std::string>{"1.000 m"});
    // A key that does not exist gives 1, as failed loads do in the next test.
    EXPECT_EQ(box.LoadValues("Software\\Missing", -1), 1);
}

TEST_F(UnitCombo, StoredDataIsReadAsUntrusted) {
    // Lengths on both sides of the limit: 255 characters load, with their terminator, from 256
    // bytes, while 256 characters are refused with or without one.
    const std::string s255(255, 'a'), s256(256, 'b'), s300(300, 'c');
    const DWORD three = 3, huge = 0x7FFFFFFF, negative = 0xFFFFFFFF;
    struct Case {
        const char* name;
        std::function<void()> stored;
        int result;
        std::vector<std::string> items;
    };
    const auto count = [](const DWORD& n) { store("ValueCount", REG_DWORD, &n, 4); };
    const auto two = [] {
        store("Value00", REG_SZ, "1 m", 4);
        store("Value01", REG_SZ, "2 m", 4);
    };
    // Loading stops at the first value that fails, reports 1 and keeps what came before: with a
    // count of three and a number in Value01, the list is "1 m" alone. A missing terminator is
    // accepted, and a negative count loads nothing but reports 0.
    const std::vector<Case> cases = {
        {"no count", [&] { two(); }, 1, {}},
        {"a count of text", [&] { two(); store("ValueCount", REG_SZ, "2", 2); }, 1, {}},
        {"a count of 8 bytes", [&] { two(); store("ValueCount", REG_BINARY, "\2\0\0\0\0\0\0\0", 8); }, 1, {}},
        {"a count of 2 bytes", [&] { two(); store("ValueCount", REG_BINARY, "\2\0", 2); }, 1, {}},
        {"a huge count", [&] { two(); count(huge); }, 1, {"1 m", "2 m"}},
        {"a negative count", [&] { two(); count(negative); }, 0, {}},
        {"a value missing", [&] { two(); count(three); }, 1, {"1 m", "2 m"}},
        {"a value not text", [&] { two(); count(three); store("Value01", REG_DWORD, &three, 4); }, 1, {"1 m"}},
        {"a value without its terminator", [&] { count(three); store("Value00", REG_SZ, "1 m", 3); store("Value01", REG_SZ, "2 m", 4); store("Value02", REG_SZ, "3 m", 4); }, 0, {"1 m", "2 m", "3 m"}},
        {"255 characters", [&] { count(three); two(); store("Value02", REG_SZ, s255.c_str(), 256); }, 0, {"1 m", "2 m", s255}},
        {"256 characters without a terminator", [&] { count(three); two(); store("Value02", REG_SZ, s256.c_str(), 256); }, 1, {"1 m", "2 m"}},
        {"256 characters", [&] { count(three); two(); store("Value02", REG_SZ, s256.c_str(), 257); }, 1, {"1 m", "2 m"}},
        {"300 characters", [&] { count(three); two(); store("Value02", REG_SZ, s300.c_str(), 301); }, 1, {"1 m", "2 m"}},
    };
    for (const Case& k : cases) {
        // Removes the values of the case before, which would otherwise fill the gaps this case
        // relies on.
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Test\\ValueField77");
        // Without the key, "no count" would test a missing key instead of a missing value.
        store("ValueCount", 0, nullptr, 0); // the key alone
        k.stored();
        YUnitComboBox box;
        make(&box);
        EXPECT_EQ(box.LoadValues("Software\\Test", -1), k.result) << k.name;
        EXPECT_EQ(items_of(box.m_hWnd), k.items) << k.name;
        box.DestroyWindow();
    }
}

} // namespace
