// Dialogs from templates: dialog units from the template's font, the
// controls in template order, WM_INITDIALOG, the dialog procedure's
// answers, and templates that do not hold failing cleanly.
#include "test_util.h"

#include "sorrelin/win32/errors.h"

#include <cstring>

using namespace usertest;
using sorrelin_ui::UiTest;

namespace {

// Makes dialogs from a compiled script, from copies of the compiled file whose size field is
// rewritten, and from template words laid out in memory, then reads the resulting windows back
// through ordinary window calls. The fixture registers one class, "Plain", on DefWindowProcA, so
// templates have a control class with no behaviour of its own. dialog_proc notes what
// WM_INITDIALOG brought in the global seen, which a test must reset before it reads it. The
// failure tests compare the window count before and after, since a dialog that fails halfway has
// to take its finished controls with it.
struct Dialogs : UiTest {
    void SetUp() override {
        UiTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "Plain";
        // A global class is found whatever instance the creating call names. The tests pass
        // resource modules, and once null, while the class belongs to the executable.
        wc.style = CS_GLOBALCLASS;
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the class.
        ASSERT_NE(RegisterClassA(&wc), 0);
    }
    void TearDown() override {
        UiTest::TearDown();
        // The class goes last: UnregisterClassA fails while a window of the class still exists.
        UnregisterClassA("Plain", GetModuleHandleA(nullptr));
    }
};

// Only control 12 has WS_TABSTOP, so the focus offered to WM_INITDIALOG can be told from the first
// control. WS_BORDER adds one pixel on each side, which the rectangles below count.
const char kScript[] = "DIALOG PANEL 10 20 100 50\n"
                       "STYLE WS_POPUP | WS_BORDER\n"
                       "CAPTION \"Panel\"\n"
                       "FONT 8 \"Sans Serif\"\n"
                       "{\n"
                       "  CONTROL 11 \"Plain\" WS_VISIBLE 4 8 20 16 \"first\"\n"
                       "  CONTROL 12 \"Plain\" WS_VISIBLE | WS_TABSTOP 30 8 20 16 \"second\"\n"
                       "}\n"
                       "STRING 1 \"after the dialog\"\n";

// What the last WM_INITDIALOG carried, and how many there were; it outlives a test.
struct Seen {
    WPARAM focus = 0;
    LPARAM param = 0;
    int inits = 0;
};
Seen seen;

INT_PTR CALLBACK dialog_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        seen.focus = wParam;
        seen.param = lParam;
        ++seen.inits;
        // TRUE leaves the focus to the dialog manager, which gives it to the control named in
        // wParam.
        return TRUE;
    }
    if (message == WM_USER) {
        // The procedure's own return value only says that the message was handled; the answer for
        // the sender goes through this slot.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 42);
        return TRUE;
    }
    return FALSE;
}

TEST_F(Dialogs, TemplateUnitsControlsAndInitialisation) {
    HMODULE res = compile(kScript);
    ASSERT_NE(res, nullptr);
    seen = {};
    // The script says PANEL: resource names are matched without regard to case.
    const HWND d = CreateDialogParamA(res, "panel", nullptr, dialog_proc, 77);
    ASSERT_NE(d, nullptr) << GetLastError();
    // 8 points: a 6 by 13 cell; x * 6 / 4, y * 13 / 8.
    RECT r;
    GetWindowRect(d, &r);
    // x is 10 * 6 / 4 = 15 and y is 20 * 13 / 8 = 32, rounded down. The client is 150 by 81, and
    // the border makes it 152 by 83.
    EXPECT_TRUE(r.left == 15 && r.top == 32 && r.right - r.left == 152 && r.bottom - r.top == 83)
        << r.left << " " << r.top << " " << r.right << " " << r.bottom;
    // The first control of the template is the first child, so walking the siblings follows the
    // template.
    const HWND first = GetWindow(d, GW_CHILD);
    const HWND second = GetWindow(first, GW_HWNDNEXT);
    EXPECT_EQ(GetDlgCtrlID(first), 11);
    EXPECT_EQ(GetDlgItem(d, 12), second);
    GetWindowRect(second, &r);
    // The client starts at 16, 33, inside the border. The control's 30, 8, 20, 16 units become 45,
    // 13, 30, 26 pixels.
    EXPECT_TRUE(r.left == 16 + 45 && r.top == 33 + 13 && r.right - r.left == 30 && r.bottom - r.top == 26);
    char text[16];
    GetWindowTextA(first, text, sizeof text);
    EXPECT_STREQ(text, "first");
    GetWindowTextA(d, text, sizeof text);
    EXPECT_STREQ(text, "Panel");
    EXPECT_EQ(seen.inits, 1);
    EXPECT_EQ(seen.focus, reinterpret_cast<WPARAM>(second)); // the first WS_TABSTOP control
    EXPECT_EQ(seen.param, 77);
    EXPECT_EQ(SendMessageA(d, WM_USER, 0, 0), 42); // a handled message answers DWLP_MSGRESULT
    RECT units{4, 8, 8, 16};
    MapDialogRect(d, &units);
    // The same conversion on request: 4 * 6 / 4 = 6 and 8 * 13 / 8 = 13, with the right and bottom
    // edges twice that.
    EXPECT_TRUE(units.left == 6 && units.top == 13 && units.right == 12 && units.bottom == 26);
    EXPECT_FALSE(IsWindowVisible(d)); // no WS_VISIBLE in the template
    // The template's font, for controls made later that take their parent's.
    const auto font = reinterpret_cast<HFONT>(SendMessageA(d, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    TEXTMETRICA tm{};
    HDC dc = GetDC(d);
    // Text metrics describe the font selected in the DC, so this ties the handle from WM_GETFONT
    // to the 13-pixel cell behind the units.
    SelectObject(dc, font);
    GetTextMetricsA(dc, &tm);
    ReleaseDC(d, dc);
    EXPECT_EQ(tm.tmHeight, 13);
    DestroyWindow(d);
    EXPECT_EQ(CreateDialogParamA(res, "MISSING", nullptr, dialog_proc, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    FreeLibrary(res);
}

// The two styles differ only in DS_NOFAILCREATE. Control 1 is already made when control 2 fails,
// so the strict dialog has a child to clean up as well as itself.
TEST_F(Dialogs, AControlThatCannotBeMadeFailsTheDialog) {
    const int before = SorrelinWindowCount();
    for (const char* style : {"WS_POPUP", "WS_POPUP | DS_NOFAILCREATE"}) {
        HMODULE res = compile(std::string("DIALOG 1 0 0 50 50 STYLE ") + style +
                              "\n{ CONTROL 1 \"Plain\" 0 0 0 5 5 \"\"\n CONTROL 2 \"NoSuchClass\" 0 0 0 5 5 \"\"\n"
                              "  CONTROL 3 \"Plain\" 0 0 0 5 5 \"\" }\n");
        ASSERT_NE(res, nullptr);
        const HWND d = CreateDialogParamA(res, MAKEINTRESOURCE(1), nullptr, nullptr, 0);
        // Only the second style string contains a bar, so this picks the DS_NOFAILCREATE case.
        if (std::strchr(style, '|')) {
            ASSERT_NE(d, nullptr);
            // Control 3 comes after the one that failed: creation went on past it.
            EXPECT_NE(GetDlgItem(d, 3), nullptr);
            DestroyWindow(d);
        } else {
            EXPECT_EQ(d, nullptr);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
        }
        EXPECT_EQ(SorrelinWindowCount(), before) << style;
        FreeLibrary(res);
    }
}

// The template's size in the resource file cut to n: the bytes after it
// (a string block) must never complete it.
TEST_F(Dialogs, TemplatesCutShortFailCleanly) {
    HMODULE res = compile(kScript);
    ASSERT_NE(res, nullptr);
    FreeLibrary(res);
    std::ifstream in(scratch("test.vlt"), std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reads four bytes, lowest first. The casts to uint8_t stop a negative char from spreading its
    // sign, and the top byte is widened to unsigned before it is shifted into bit 31.
    const auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1]) << 8 |
                                     static_cast<uint8_t>(file[at + 2]) << 16 |
                                     static_cast<uint32_t>(static_cast<uint8_t>(file[at + 3])) << 24);
    };
    size_t entry = 0;
    // The count is at byte 8 and entries of 16 bytes start at byte 12. Each begins with its type,
    // 5 being RT_DIALOG, and ends with its size.
    for (uint32_t i = 0; i < u32(8); ++i)
        if (u32(12 + 16 * i) == 5) entry = 12 + 16 * i;
    // Entries start at 12, so 0 can mean that none was found.
    ASSERT_NE(entry, 0u);
    const uint32_t size = u32(entry + 12);
    const int before = SorrelinWindowCount();
    for (uint32_t n = 0; n < size; ++n) {
        std::string cut = file;
        // Puts n back lowest byte first: 258 is stored as 2, 1, 0, 0.
        for (int k = 0; k < 4; ++k)
            cut[entry + 12 + k] = static_cast<char>(n >> (8 * k));
        const std::string path = scratch("cut.vlt");
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before it is loaded.
        std::ofstream(path, std::ios::binary) << cut;
        HMODULE m = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        // Only the size is changed, so the module still loads and the refusal has to come from
        // reading the template.
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(CreateDialogParamA(m, "PANEL", nullptr, dialog_proc, 0), nullptr) << n;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << n;
        // The same through the template's address: bounded by its resource.
        HRSRC r = FindResourceA(m, "PANEL", RT_DIALOG);
        const HWND indirect = CreateDialogIndirectParamA(
            m, static_cast<LPCDLGTEMPLATEA>(LockResource(LoadResource(m, r))), nullptr, dialog_proc, 0);
        EXPECT_EQ(indirect, nullptr) << n;
        // Matters only if the expectation above failed: a dialog left alive would upset the count
        // for every later n.
        DestroyWindow(indirect);
        EXPECT_EQ(SorrelinWindowCount(), before);
        // The next pass writes the same path, so the module is let go first.
        FreeLibrary(m);
    }
}

TEST_F(Dialogs, ExtremeFontsAndCoordinatesStayInRange) {
    // A 65535-point face (taken as 1000 points: a 616 by 1335 cell) and the
    // extreme coordinates of the template's 16 bits.
    std::vector<uint16_t> t;
    // The template is a run of 16-bit words, with the low half of a DWORD first.
    const auto dword = [&](uint32_t v) {
        t.push_back(static_cast<uint16_t>(v));
        t.push_back(static_cast<uint16_t>(v >> 16));
    };
    dword(WS_POPUP | DS_SETFONT);
    dword(0);
    // One item; x and y are -32768, width and height 32767; no menu, class or caption; then,
    // because of DS_SETFONT, the point size and the face "f".
    t.insert(t.end(), {1, 0x8000, 0x8000, 0x7FFF, 0x7FFF, 0, 0, 0, 0xFFFF, 'f', 0});
    // 4 + 11 = 15 words so far, and an item starts on a DWORD boundary, so one word of padding is
    // added here.
    if (t.size() % 2) t.push_back(0);
    dword(0);
    dword(0);
    // Position and size, the id 1, the class by name, an empty text and no creation data.
    t.insert(t.end(), {0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF, 1, 'P', 'l', 'a', 'i', 'n', 0, 0, 0});
    const HWND d = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(t.data()), nullptr,
                                              nullptr, 0);
    ASSERT_NE(d, nullptr);
    RECT r;
    GetWindowRect(d, &r);
    EXPECT_EQ(r.left, -(32768L * 616 / 4));
    EXPECT_EQ(r.right - r.left, 32767L * 616 / 4);
    GetWindowRect(GetDlgItem(d, 1), &r);
    EXPECT_EQ(r.bottom - r.top, 32767L * 1335 / 8);
    DestroyWindow(d);
    // Far beyond: held within 2^24.
    const HWND w = CreateWindowExA(0, "Plain", "", WS_POPUP, 0x7FFFFFF0, -0x7FFFFFF0, 0x7FFFFFFF, 5, nullptr,
                                   nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(w, nullptr);
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 1L << 24);
    EXPECT_EQ(r.top, -(1L << 24));
    // With both held, the right edge is 2^25, which fits; the sum of the values asked for would
    // overflow 32 bits.
    EXPECT_EQ(r.right - r.left, 1L << 24);
    DestroyWindow(w);
}

TEST_F(Dialogs, ATemplateBuiltInMemoryWorksToo) {
    // DLGTEMPLATE, no menu, no class, caption "", one "button"-atom item of
    // the class the test registers under that name for its instance.
    std::vector<uint16_t> t;
    const auto dword = [&](uint32_t v) {
        t.push_back(static_cast<uint16_t>(v));
        t.push_back(static_cast<uint16_t>(v >> 16));
    };
    dword(WS_CHILD | WS_VISIBLE);
    dword(0);
    // Without DS_SETFONT no font follows the caption; the items come next.
    t.insert(t.end(), {1, 4, 4, 40, 20, 0, 0, 0});
    if (t.size() % 2) t.push_back(0); // DWORD alignment of the item
    dword(WS_VISIBLE);
    dword(0);
    // 0xFFFF says that an atom follows instead of a class name; 0x0080 is the one for "button".
    t.insert(t.end(), {0, 0, 8, 8, 5, 0xFFFF, 0x0080, 'o', 'k', 0, 0});
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "button"; // the predefined controls come later: a stand-in
    ASSERT_NE(RegisterClassA(&wc), 0);
    const HWND parent = CreateWindowExA(0, "Plain", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                                        GetModuleHandleA(nullptr), nullptr);
    // The class above is not global, so the instance given here has to be the one that registered
    // it.
    const HWND d = CreateDialogIndirectParamA(GetModuleHandleA(nullptr),
                                              reinterpret_cast<LPCDLGTEMPLATEA>(t.data()), parent, nullptr, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(GetParent(d), parent);
    RECT r;
    GetWindowRect(d, &r);
    // 4 * 8 / 4 = 8 and 4 * 16 / 8 = 8 for the corner; 40 units across are 80 pixels and 20 down
    // are 40. The parent has no frame and sits at 0, 0, so screen and client points agree.
    EXPECT_TRUE(r.left == 8 && r.top == 8 && r.right == 88 && r.bottom == 48); // 8 by 16 system units
    char text[8];
    GetWindowTextA(GetDlgItem(d, 5), text, sizeof text);
    EXPECT_STREQ(text, "ok");
    DestroyWindow(parent);
    EXPECT_FALSE(IsWindow(d));
    UnregisterClassA("button", GetModuleHandleA(nullptr));
}

} // namespace
