// The bitmap button by scripted mouse input: its pictures in every state
// against hand-made ones (a 16 by 15 glyph on 24 by 22 buttons, corners
// unpainted), the messages its owner hears and in what order, what the
// owner's answers and its destroying the button do, check buttons,
// dragging off and back, templates naming their image, system colours
// followed, and no GDI object left behind.
#include "control.h"
#include "sorrelin/ui_testing.h"
#include "sorrelin/win32/resources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <array>
#include <map>

using sorrelin_ui::capture;
using sorrelin_ui::matches;

namespace {

// The glyph: face-coloured ground and hole, black, white, dark grey and red.
const char* const kGlyph = "pix 16 15\n"
                           "g C0C0C0\nk 000000\nw FFFFFF\nd 808080\nr FF0000\n"
                           "gggggggggggggggg\n"
                           "gkkkkkkkkkkkkkkg\n"
                           "gkwwwwwwwwwwwwkg\n"
                           "gkwrrrrrrrrrrdkg\n"
                           "gkwrrrrrrrrrrdkg\n"
                           "gkwrrggggggrrdkg\n"
                           "gkwrrggggggrrdkg\n"
                           "gkwrrggkkggrrdkg\n"
                           "gkwrrggggggrrdkg\n"
                           "gkwrrggggggrrdkg\n"
                           "gkwrrrrrrrrrrdkg\n"
                           "gkwrrrrrrrrrrdkg\n"
                           "gkwdddddddddddkg\n"
                           "gkkkkkkkkkkkkkkg\n"
                           "gggggggggggggggg\n";

// In a 24 by 22 button the glyph's own corner lies at 3,3, so its black outline, one pixel further
// in, starts at 4,4. White edges at the top and left and a doubled dark grey at the right and
// bottom make it look raised.
const char* const kNormal =
    "pix 24 22\n"
    "d 808080\n"
    "g C0C0C0\n"
    "k 000000\n"
    "r FF0000\n"
    "w FFFFFF\n"
    "?kkkkkkkkkkkkkkkkkkkkkk?\n"
    "kwwwwwwwwwwwwwwwwwwwwwdk\n"
    "kwgggggggggggggggggggddk\n"
    "kwgggggggggggggggggggddk\n"
    "kwggkkkkkkkkkkkkkkgggddk\n"
    "kwggkwwwwwwwwwwwwkgggddk\n"
    "kwggkwrrrrrrrrrrdkgggddk\n"
    "kwggkwrrrrrrrrrrdkgggddk\n"
    "kwggkwrrggggggrrdkgggddk\n"
    "kwggkwrrggggggrrdkgggddk\n"
    "kwggkwrrggkkggrrdkgggddk\n"
    "kwggkwrrggggggrrdkgggddk\n"
    "kwggkwrrggggggrrdkgggddk\n"
    "kwggkwrrrrrrrrrrdkgggddk\n"
    "kwggkwrrrrrrrrrrdkgggddk\n"
    "kwggkwdddddddddddkgggddk\n"
    "kwggkkkkkkkkkkkkkkgggddk\n"
    "kwgggggggggggggggggggddk\n"
    "kwgggggggggggggggggggddk\n"
    "kwdddddddddddddddddddddk\n"
    "kddddddddddddddddddddddk\n"
    "?kkkkkkkkkkkkkkkkkkkkkk?\n";

// Against kNormal the edges swap, dark at the top and left and plain face at the right and bottom,
// and the glyph moves one pixel right and down: its outline starts at 5,5 instead of 4,4.
const char* const kPressed =
    "pix 24 22\n"
    "d 808080\n"
    "g C0C0C0\n"
    "k 000000\n"
    "r FF0000\n"
    "w FFFFFF\n"
    "?kkkkkkkkkkkkkkkkkkkkkk?\n"
    "kdddddddddddddddddddddgk\n"
    "kdgggggggggggggggggggggk\n"
    "kdgggggggggggggggggggggk\n"
    "kdgggggggggggggggggggggk\n"
    "kdgggkkkkkkkkkkkkkkggggk\n"
    "kdgggkwwwwwwwwwwwwkggggk\n"
    "kdgggkwrrrrrrrrrrdkggggk\n"
    "kdgggkwrrrrrrrrrrdkggggk\n"
    "kdgggkwrrggggggrrdkggggk\n"
    "kdgggkwrrggggggrrdkggggk\n"
    "kdgggkwrrggkkggrrdkggggk\n"
    "kdgggkwrrggggggrrdkggggk\n"
    "kdgggkwrrggggggrrdkggggk\n"
    "kdgggkwrrrrrrrrrrdkggggk\n"
    "kdgggkwrrrrrrrrrrdkggggk\n"
    "kdgggkwdddddddddddkggggk\n"
    "kdgggkkkkkkkkkkkkkkggggk\n"
    "kdgggggggggggggggggggggk\n"
    "kdgggggggggggggggggggggk\n"
    "kggggggggggggggggggggggk\n"
    "?kkkkkkkkkkkkkkkkkkkkkk?\n";

// Sunken like kPressed, with the glyph at the same shifted place, but the ground is a one-pixel
// checker: white where x + y is odd, face where it is even. The checker also shows through the
// glyph's white and face-coloured pixels, as at 6,6 (even, g) and 7,6 (odd, w), while black, red
// and dark grey stay.
const char* const kChecked =
    "pix 24 22\n"
    "d 808080\n"
    "g C0C0C0\n"
    "k 000000\n"
    "r FF0000\n"
    "w FFFFFF\n"
    "?kkkkkkkkkkkkkkkkkkkkkk?\n"
    "kdddddddddddddddddddddgk\n"
    "kdgwgwgwgwgwgwgwgwgwgwgk\n"
    "kdwgwgwgwgwgwgwgwgwgwggk\n"
    "kdgwgwgwgwgwgwgwgwgwgwgk\n"
    "kdwgwkkkkkkkkkkkkkkgwggk\n"
    "kdgwgkgwgwgwgwgwgwkwgwgk\n"
    "kdwgwkwrrrrrrrrrrdkgwggk\n"
    "kdgwgkgrrrrrrrrrrdkwgwgk\n"
    "kdwgwkwrrgwgwgwrrdkgwggk\n"
    "kdgwgkgrrwgwgwgrrdkwgwgk\n"
    "kdwgwkwrrgwkkgwrrdkgwggk\n"
    "kdgwgkgrrwgwgwgrrdkwgwgk\n"
    "kdwgwkwrrgwgwgwrrdkgwggk\n"
    "kdgwgkgrrrrrrrrrrdkwgwgk\n"
    "kdwgwkwrrrrrrrrrrdkgwggk\n"
    "kdgwgkgdddddddddddkwgwgk\n"
    "kdwgwkkkkkkkkkkkkkkgwggk\n"
    "kdgwgwgwgwgwgwgwgwgwgwgk\n"
    "kdwgwgwgwgwgwgwgwgwgwggk\n"
    "kggggggggggggggggggggggk\n"
    "?kkkkkkkkkkkkkkkkkkkkkk?\n";

// The raised button with the glyph embossed. Its black, red and dark grey pixels become dark grey,
// laid over a white copy of themselves one pixel right and down; its white and face pixels are
// left open. So the top row of the hole, row 8, is white at columns 8 to 13, the shadow of the red
// row above it.
const char* const kDisabled =
    "pix 24 22\n"
    "d 808080\n"
    "g C0C0C0\n"
    "k 000000\n"
    "w FFFFFF\n"
    "?kkkkkkkkkkkkkkkkkkkkkk?\n"
    "kwwwwwwwwwwwwwwwwwwwwwdk\n"
    "kwgggggggggggggggggggddk\n"
    "kwgggggggggggggggggggddk\n"
    "kwggddddddddddddddgggddk\n"
    "kwggdwwwwwwwwwwwwdwggddk\n"
    "kwggdwddddddddddddwggddk\n"
    "kwggdwddddddddddddwggddk\n"
    "kwggdwddwwwwwwddddwggddk\n"
    "kwggdwddwgggggddddwggddk\n"
    "kwggdwddwgddggddddwggddk\n"
    "kwggdwddwggwwgddddwggddk\n"
    "kwggdwddwgggggddddwggddk\n"
    "kwggdwddddddddddddwggddk\n"
    "kwggdwddddddddddddwggddk\n"
    "kwggdwddddddddddddwggddk\n"
    "kwggddddddddddddddwggddk\n"
    "kwgggwwwwwwwwwwwwwwggddk\n"
    "kwgggggggggggggggggggddk\n"
    "kwdddddddddddddddddddddk\n"
    "kddddddddddddddddddddddk\n"
    "?kkkkkkkkkkkkkkkkkkkkkk?\n";

// Raised, with the glyph where kNormal has it and the checker of kChecked as ground. The glyph's
// coloured pixels are dark grey as in kDisabled, but there is no white copy beneath them, so the
// checker runs right up to the outline.
const char* const kIndeterminate =
    "pix 24 22\n"
    "d 808080\n"
    "g C0C0C0\n"
    "k 000000\n"
    "w FFFFFF\n"
    "?kkkkkkkkkkkkkkkkkkkkkk?\n"
    "kwwwwwwwwwwwwwwwwwwwwwdk\n"
    "kwgwgwgwgwgwgwgwgwgwgddk\n"
    "kwwgwgwgwgwgwgwgwgwgwddk\n"
    "kwgwddddddddddddddgwgddk\n"
    "kwwgdgwgwgwgwgwgwdwgwddk\n"
    "kwgwdwddddddddddddgwgddk\n"
    "kwwgdgddddddddddddwgwddk\n"
    "kwgwdwddgwgwgwddddgwgddk\n"
    "kwwgdgddwgwgwgddddwgwddk\n"
    "kwgwdwddgwddgwddddgwgddk\n"
    "kwwgdgddwgwgwgddddwgwddk\n"
    "kwgwdwddgwgwgwddddgwgddk\n"
    "kwwgdgddddddddddddwgwddk\n"
    "kwgwdwddddddddddddgwgddk\n"
    "kwwgdgddddddddddddwgwddk\n"
    "kwgwddddddddddddddgwgddk\n"
    "kwwgwgwgwgwgwgwgwgwgwddk\n"
    "kwgwgwgwgwgwgwgwgwgwgddk\n"
    "kwdddddddddddddddddddddk\n"
    "kddddddddddddddddddddddk\n"
    "?kkkkkkkkkkkkkkkkkkkkkk?\n";

// Both states at once: the sunken edges, shifted glyph and checker of kChecked, with the dark grey
// glyph and white shadow of kDisabled. The shadow covers the checker, so the row under the outline
// is white without a break from column 5 to 19.
const char* const kDisabledChecked =
    "pix 24 22\n"
    "d 808080\n"
    "g C0C0C0\n"
    "k 000000\n"
    "w FFFFFF\n"
    "?kkkkkkkkkkkkkkkkkkkkkk?\n"
    "kdddddddddddddddddddddgk\n"
    "kdgwgwgwgwgwgwgwgwgwgwgk\n"
    "kdwgwgwgwgwgwgwgwgwgwggk\n"
    "kdgwgwgwgwgwgwgwgwgwgwgk\n"
    "kdwgwddddddddddddddgwggk\n"
    "kdgwgdwwwwwwwwwwwwdwgwgk\n"
    "kdwgwdwddddddddddddwwggk\n"
    "kdgwgdwddddddddddddwgwgk\n"
    "kdwgwdwddwwwwwwddddwwggk\n"
    "kdgwgdwddwgwgwgddddwgwgk\n"
    "kdwgwdwddwwddgwddddwwggk\n"
    "kdgwgdwddwgwwwgddddwgwgk\n"
    "kdwgwdwddwwgwgwddddwwggk\n"
    "kdgwgdwddddddddddddwgwgk\n"
    "kdwgwdwddddddddddddwwggk\n"
    "kdgwgdwddddddddddddwgwgk\n"
    "kdwgwddddddddddddddwwggk\n"
    "kdgwgwwwwwwwwwwwwwwwgwgk\n"
    "kdwgwgwgwgwgwgwgwgwgwggk\n"
    "kggggggggggggggggggggggk\n"
    "?kkkkkkkkkkkkkkkkkkkkkk?\n";

// 37 wide: the picture of the button part, closed by a single dark line at column 22, then a
// raised arrow part from column 23. The arrow is three rows of 5, 3 and 1 black pixels, its top
// left at 26,9.
const char* const kDropDown =
    "pix 37 22\n"
    "d 808080\n"
    "g C0C0C0\n"
    "k 000000\n"
    "r FF0000\n"
    "w FFFFFF\n"
    "?kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk?\n"
    "kwwwwwwwwwwwwwwwwwwwwwdwwwwwwwwwwwwdk\n"
    "kwggggggggggggggggggggdwggggggggggddk\n"
    "kwggggggggggggggggggggdwggggggggggddk\n"
    "kwggkkkkkkkkkkkkkkggggdwggggggggggddk\n"
    "kwggkwwwwwwwwwwwwkggggdwggggggggggddk\n"
    "kwggkwrrrrrrrrrrdkggggdwggggggggggddk\n"
    "kwggkwrrrrrrrrrrdkggggdwggggggggggddk\n"
    "kwggkwrrggggggrrdkggggdwggggggggggddk\n"
    "kwggkwrrggggggrrdkggggdwggkkkkkgggddk\n"
    "kwggkwrrggkkggrrdkggggdwgggkkkggggddk\n"
    "kwggkwrrggggggrrdkggggdwggggkgggggddk\n"
    "kwggkwrrggggggrrdkggggdwggggggggggddk\n"
    "kwggkwrrrrrrrrrrdkggggdwggggggggggddk\n"
    "kwggkwrrrrrrrrrrdkggggdwggggggggggddk\n"
    "kwggkwdddddddddddkggggdwggggggggggddk\n"
    "kwggkkkkkkkkkkkkkkggggdwggggggggggddk\n"
    "kwggggggggggggggggggggdwggggggggggddk\n"
    "kwggggggggggggggggggggdwggggggggggddk\n"
    "kwdddddddddddddddddddddwddddddddddddk\n"
    "kdddddddddddddddddddddddddddddddddddk\n"
    "?kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk?\n";

// Only the arrow part is sunken, and its arrow moves to 27,10. The button part keeps its raised
// edges and unshifted glyph, so pressing the arrow must not be drawn as pressing the button.
const char* const kDropDownPressed =
    "pix 37 22\n"
    "d 808080\n"
    "g C0C0C0\n"
    "k 000000\n"
    "r FF0000\n"
    "w FFFFFF\n"
    "?kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk?\n"
    "kwwwwwwwwwwwwwwwwwwwwwdddddddddddddgk\n"
    "kwggggggggggggggggggggddggggggggggggk\n"
    "kwggggggggggggggggggggddggggggggggggk\n"
    "kwggkkkkkkkkkkkkkkggggddggggggggggggk\n"
    "kwggkwwwwwwwwwwwwkggggddggggggggggggk\n"
    "kwggkwrrrrrrrrrrdkggggddggggggggggggk\n"
    "kwggkwrrrrrrrrrrdkggggddggggggggggggk\n"
    "kwggkwrrggggggrrdkggggddggggggggggggk\n"
    "kwggkwrrggggggrrdkggggddggggggggggggk\n"
    "kwggkwrrggkkggrrdkggggddgggkkkkkggggk\n"
    "kwggkwrrggggggrrdkggggddggggkkkgggggk\n"
    "kwggkwrrggggggrrdkggggddgggggkggggggk\n"
    "kwggkwrrrrrrrrrrdkggggddggggggggggggk\n"
    "kwggkwrrrrrrrrrrdkggggddggggggggggggk\n"
    "kwggkwdddddddddddkggggddggggggggggggk\n"
    "kwggkkkkkkkkkkkkkkggggddggggggggggggk\n"
    "kwggggggggggggggggggggddggggggggggggk\n"
    "kwggggggggggggggggggggddggggggggggggk\n"
    "kwddddddddddddddddddddddggggggggggggk\n"
    "kddddddddddddddddddddddgggggggggggggk\n"
    "?kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk?\n";


// What the owner heard of the button, with the button's style and look at
// that moment.
struct Heard {
    std::string name; // "status:7", "pressed:7", "notify:465", "dropdown:7", "command:7"
    WPARAM wParam;
    // For a notify this is a pointer that is good only while the message is handled; read the copy
    // in notify afterwards.
    LPARAM lParam;
    // Stays zeroed for every name but "notify".
    NMHDR notify;
    // 0 as well when the window has no YButton object, so a 0 alone does not prove a plain button.
    UINT style;
    sorrelin_ui::Image look;
};

// The parent window of the buttons, which records and answers. Its handlers funnel into note,
// which notes the message, destroys the button if told to, and returns the scripted answer as the
// message's result. Since this happens inside the message, each record shows the button as it was
// at that point of the press and not after it.
class Owner : public CWnd {
  public:
    std::vector<Heard> heard;
    // A name that is not listed is answered with 0, the answer that lets the press go on.
    std::map<std::string, LRESULT> answers; // by name
    // Empty means none, since a recorded name always holds at least the colon.
    std::string destroy_at;                 // the name that destroys the button
    // Set by Buttons::make, so it is the button made last; with several buttons alive, look and
    // style still belong to this one.
    HWND button = nullptr;

    // Builds the name from the kind and the value in upper-case hex, so the idle prompt reads
    // "status:E001". The order inside matters: the button is looked at and the record stored
    // first, and only then may the button be destroyed, because afterwards there is no window left
    // to capture or ask for its style.
    LRESULT note(const char* what, WPARAM wp, LPARAM lp, unsigned value) {
        char name[32];
        std::snprintf(name, sizeof name, "%s:%X", what, value);
        Heard h{name, wp, lp, NMHDR{}, 0, {}};
        // The structure belongs to the sender, so it is copied now and not kept by pointer.
        if (std::string(what) == "notify") h.notify = *reinterpret_cast<const NMHDR*>(lp);
        // FromHandlePermanent makes no temporary object, so the cast finds the real YButton or
        // gives null, and then the style stays 0.
        if (auto* b = dynamic_cast<YButton*>(CWnd::FromHandlePermanent(button))) h.style = b->GetButtonStyle();
        h.look = capture(button);
        heard.push_back(h);
        // Runs while the button is still in the middle of sending this message, which is the hard
        // case for an object that deletes itself with its window.
        if (destroy_at == name) ::DestroyWindow(button);
        // Indexing the map adds a missing name with the value 0; the strings and the map are the
        // owner's, so this is sound after the button is gone.
        return answers[name];
    }
    afx_msg LRESULT OnStatus(WPARAM wp, LPARAM lp) { return note("status", wp, lp, unsigned(wp)); }
    afx_msg LRESULT OnPressed(WPARAM wp, LPARAM lp) { return note("pressed", wp, lp, unsigned(wp)); }
    afx_msg LRESULT OnDropDown(WPARAM wp, LPARAM lp) { return note("dropdown", wp, lp, unsigned(wp)); }
    afx_msg LRESULT OnNotifyMessage(WPARAM wp, LPARAM lp) {
        // Named by the notification code, not by wParam, which for WM_NOTIFY is the control's id.
        // That keeps the press (465) and the drop-down (464) apart.
        return note("notify", wp, lp, reinterpret_cast<const NMHDR*>(lp)->code);
    }
    // The whole wParam goes into the name. "command:7" therefore also shows that the high word,
    // the notification code, is 0, which is BN_CLICKED.
    afx_msg LRESULT OnCommandMessage(WPARAM wp, LPARAM lp) { return note("command", wp, lp, unsigned(wp)); }
    // Just the names in the order they came, so that a test can compare the whole sequence at once
    // and an extra message fails it as surely as a missing one.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Heard& h : heard)
            out.push_back(h.name);
        return out;
    }
    DECLARE_MESSAGE_MAP()
};

// ON_MESSAGE passes wParam and lParam on unparsed, and the handler's return value becomes the
// result the sender sees. That is the way a scripted answer reaches the button.
BEGIN_MESSAGE_MAP(Owner, CWnd)
ON_MESSAGE(WM_SETMESSAGESTRING, OnStatus)
ON_MESSAGE(WM_BUTTONPRESSED, OnPressed)
ON_MESSAGE(WM_BUTTONDROPDOWN, OnDropDown)
ON_MESSAGE(WM_NOTIFY, OnNotifyMessage)
ON_MESSAGE(WM_COMMAND, OnCommandMessage)
END_MESSAGE_MAP()

using Names = std::vector<std::string>;
// The child id given to each button from make; it is the 7 in "status:7", "pressed:7" and
// "command:7".
constexpr UINT kId = 7;

// The fixture: it compiles a small resource file for the running test, makes it the place where
// resources are looked up, and opens the owner window. Tests then get their buttons from make and
// reach the C++ object behind a handle through object.
struct Buttons : sorrelin_ui::UiTest {
    HMODULE res = nullptr;
    HINSTANCE old_res = nullptr;
    Owner owner;
    std::filesystem::path dir;
    // The order is needed: the scratch files before the compiler that reads them, the compiled
    // library before the resource handle, and both before any button names an image.
    void SetUp() override {
        { YButton first; } // the shared drawing state, before the leak count starts
        UiTest::SetUp();
        InitCustomControls();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // One directory for each test name, so tests do not overwrite one another's files.
        dir = std::filesystem::path(CONTROL_SCRATCH) / info->name();
        std::filesystem::create_directories(dir);
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete when the compiler opens it.
        std::ofstream(dir / "glyph.pix") << kGlyph;
        // A red frame, 4 by 3, around a face-coloured hole of two pixels at columns 1 and 2 of the
        // middle row.
        std::ofstream(dir / "red.pix") << "pix 4 3\nr FF0000\ng C0C0C0\nrrrr\nrggr\nrrrr\n";
        // The glyph goes in twice, by name and as number 12, to try both ways of naming it; RED is
        // stored with 4 bits a pixel. The dialog's three controls ask for "Glyph", in another case
        // than the resource name, for "#12", and for a name that has no bitmap.
        std::ofstream(dir / "b.rc") << "BITMAP GLYPH \"glyph.pix\"\nBITMAP 12 \"glyph.pix\"\nBITMAP RED \"red.pix\" BITS 4\n"
                                       "DIALOG 1 0 0 100 40 STYLE WS_POPUP | WS_VISIBLE\n"
                                       "{ CONTROL 1 \"ybutton\" WS_VISIBLE | 0x0102 4 4 16 12 \"Glyph\"\n"
                                       "  CONTROL 2 \"ybutton\" WS_VISIBLE 30 4 16 12 \"#12\"\n"
                                       "  CONTROL 3 \"ybutton\" WS_VISIBLE 60 4 16 12 \"none\" }\n";
        const std::string cmd =
            std::string(CONTROL_RESCOMP) + " " + (dir / "b.rc").string() + " " + (dir / "b.vlt").string();
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        // Loaded as data only: it is there for its resources and no code in it is run.
        res = LoadLibraryExA((dir / "b.vlt").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(res, nullptr);
        // Kept so that TearDown can put the process-wide handle back for the next test.
        old_res = AfxGetResourceHandle();
        AfxSetResourceHandle(res);
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    }
    // Also runs when an ASSERT in SetUp gave up half way, hence the tests for a window and a
    // library. The owner goes first and takes its child buttons along while the resources are
    // still loaded, and the handle is put back before the library it pointed to is freed.
    void TearDown() override {
        if (owner.m_hWnd) owner.DestroyWindow();
        UiTest::TearDown();
        AfxSetResourceHandle(old_res);
        if (res) FreeLibrary(res);
    }
    // A "ybutton" child of the owner (its object deletes itself), width by
    // 22, its window style's low word style (in).
    HWND make(DWORD style, int width = 24, const char* image = "GLYPH") {
        // At 10,10 the default button covers 10 to 33 by 10 to 31 of the owner, leaving free
        // ground around it for moves off the button. For a child window the menu argument carries
        // the control id.
        const HWND h = CreateWindowExA(0, "ybutton", image, WS_CHILD | WS_VISIBLE | style, 10, 10, width, 22,
                                       owner.m_hWnd, reinterpret_cast<HMENU>(static_cast<uintptr_t>(kId)), nullptr,
                                       nullptr);
        owner.button = h;
        return h;
    }
    // Null when the handle has no permanent object or the object is not a YButton; tests that call
    // through it rely on the button being alive.
    YButton* object(HWND h) { return dynamic_cast<YButton*>(CWnd::FromHandlePermanent(h)); }
};

// The state is given at creation, so this covers the first painting of a button already in that
// state, not a change to it.
TEST_F(Buttons, EachStateDrawsAsItsPicture) {
    const struct {
        const char* name;
        UINT style;
        const char* picture;
    } states[] = {
        {"normal", 0, kNormal},
        {"pressed", TBBS_PRESSED, kPressed},
        {"checked", TBBS_CHECKED, kChecked},
        {"disabled", TBBS_DISABLED, kDisabled},
        {"indeterminate", TBBS_INDETERMINATE, kIndeterminate},
        {"disabled_and_checked", TBBS_DISABLED | TBBS_CHECKED, kDisabledChecked},
    };
    for (const auto& s : states) {
        const HWND b = make(s.style);
        ASSERT_NE(b, nullptr);
        // Lets the button paint before its picture is taken.
        pump();
        const auto look = capture(b);
        EXPECT_TRUE(matches(look, s.picture)) << s.name;
        sorrelin_ui::write_png(look, s.name);
        // Each button sits at the same place, so it must go before the next one is made and
        // captured.
        DestroyWindow(b);
    }
}

// Splits a click into press and release to see what is sent at which half: prompt, press message
// and notification on the way down, idle prompt and command on the way up.
TEST_F(Buttons, APressIsReportedInOrderAndAClickCommands) {
    const HWND b = make(0);
    pump();
    press(b, 5, 5);
    pump();
    EXPECT_EQ(owner.names(), (Names{"status:7", "pressed:7", "notify:465"}));
    EXPECT_TRUE(matches(owner.heard[1].look, kPressed)); // painted before the owner is told
    const NMHDR& nm = owner.heard[2].notify;
    EXPECT_EQ(nm.hwndFrom, b);
    EXPECT_EQ(nm.idFrom, kId);
    // Held for the whole press, so the release reaches the button wherever the mouse is by then.
    EXPECT_EQ(GetCapture(), b);
    release(b, 5, 5);
    pump();
    EXPECT_EQ(owner.names(), (Names{"status:7", "pressed:7", "notify:465", "status:E001", "command:7"}));
    // An ordinary control puts its window handle here; this button sends 0, as a menu does, and an
    // owner must not expect a handle.
    EXPECT_EQ(owner.heard[4].lParam, 0);
    EXPECT_TRUE(matches(owner.heard[4].look, kNormal)); // raised again before WM_COMMAND
    EXPECT_EQ(GetCapture(), nullptr);
    // Moves outside a press give the idle prompt; off the button nothing.
    owner.heard.clear();
    move(b, 3, 3);
    // 100,50 in the owner is well clear of the button, which ends before 34,32, so this move must
    // add no second prompt.
    move(owner.m_hWnd, 100, 50);
    pump();
    EXPECT_EQ(owner.names(), (Names{"status:E001"}));
    // Only this bit is tested; the button is free to answer with others as well.
    EXPECT_EQ(SendMessageA(b, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON, DLGC_BUTTON);
}

TEST_F(Buttons, CheckButtonsToggleAndTheOwnerReadsTheNewState) {
    const HWND b = make(0);
    // On a plain button even a check of 0 has an effect: it answers 1 and turns the button into a
    // check button, which is what makes the clicks below toggle.
    EXPECT_EQ(SendMessageA(b, BM_SETCHECK, 0, 0), 1);
    EXPECT_EQ(object(b)->GetButtonStyle(), UINT(TBBS_CHECKBOX));
    click(b, 5, 5);
    pump();
    EXPECT_EQ(owner.heard.back().name, "command:7");
    EXPECT_EQ(owner.heard.back().style, UINT(TBBS_CHECKBOX | TBBS_CHECKED)); // already at WM_COMMAND
    EXPECT_TRUE(matches(owner.heard.back().look, kChecked));
    click(b, 5, 5);
    pump();
    EXPECT_EQ(owner.heard.back().style, UINT(TBBS_CHECKBOX));
    // Indeterminate and unchecked: a click checks it.
    SendMessageA(b, BM_SETCHECK, 2, 0);
    // 2 sets the indeterminate bit and not the checked one, so the click that follows starts from
    // unchecked.
    EXPECT_EQ(object(b)->GetButtonStyle(), UINT(TBBS_CHECKBOX | TBBS_INDETERMINATE));
    click(b, 5, 5);
    pump();
    EXPECT_EQ(object(b)->GetButtonStyle(), UINT(TBBS_CHECKBOX | TBBS_CHECKED));
    SendMessageA(b, BM_SETCHECK, 0, 0);
    EXPECT_EQ(object(b)->GetButtonStyle(), UINT(TBBS_CHECKBOX));
}

TEST_F(Buttons, ADisabledButtonIgnoresPresses) {
    // Only the button's own style says disabled. The window is still enabled, so the mouse
    // messages do arrive and it is the button that has to ignore them.
    const HWND b = make(TBBS_DISABLED | TBBS_CHECKBOX);
    pump();
    click(b, 5, 5);
    // Counts for two releases, which with the one from click gives the three prompts expected.
    double_click(b, 5, 5);
    pump();
    // Only the idle prompts of the releases.
    EXPECT_EQ(owner.names(), (Names{"status:E001", "status:E001", "status:E001"}));
    EXPECT_EQ(object(b)->GetButtonStyle(), UINT(TBBS_DISABLED | TBBS_CHECKBOX));
    EXPECT_EQ(GetCapture(), nullptr);
    // Disabling the window sets the bit, enabling it clears it, and a
    // disabled window's clicks go to its parent.
    EnableWindow(b, FALSE);
    EXPECT_EQ(object(b)->GetButtonStyle(), UINT(TBBS_DISABLED | TBBS_CHECKBOX));
    // Enabling the window clears the bit even though it was first set by the creation style and
    // not by disabling the window.
    EnableWindow(b, TRUE);
    EXPECT_EQ(object(b)->GetButtonStyle(), UINT(TBBS_CHECKBOX));
    EnableWindow(b, FALSE);
    // Drops what was logged so far, so that the searches below see this one click only.
    clear_log();
    click(b, 5, 5);
    pump();
    const auto mine = messages_of(b);
    // Not found means the press never came to the button; the search in the owner's log then has
    // to find it there.
    EXPECT_EQ(std::find(mine.begin(), mine.end(), UINT(WM_LBUTTONDOWN)), mine.end());
    const auto o = messages_of(owner.m_hWnd);
    EXPECT_NE(std::find(o.begin(), o.end(), UINT(WM_LBUTTONDOWN)), o.end());
}

// Follows one press across the edge of a 24 by 22 button: 30,5 is outside, 20,20 inside again,
// -3,5 outside to the left. Look and style follow the mouse while the press itself goes on.
TEST_F(Buttons, DraggingOffAndBackAndReleasingOutside) {
    const HWND b = make(0);
    pump();
    press(b, 5, 5);
    move(b, 30, 5); // off
    pump();
    EXPECT_EQ(object(b)->GetButtonStyle(), 0u);
    EXPECT_TRUE(matches(capture(b), kNormal));
    move(b, 20, 20); // back
    pump();
    EXPECT_EQ(object(b)->GetButtonStyle(), UINT(TBBS_PRESSED));
    EXPECT_TRUE(matches(capture(b), kPressed));
    move(b, -3, 5);
    release(b, -3, 5); // outside
    pump();
    // The way back on to the button is not a new press, so "pressed:7" and "notify:465" stand here
    // once, and a release outside sends the idle prompt but no command.
    EXPECT_EQ(owner.names(), (Names{"status:7", "pressed:7", "notify:465", "status:E001"}));
    EXPECT_EQ(object(b)->GetButtonStyle(), 0u);
    EXPECT_TRUE(matches(capture(b), kNormal));
    // Cancel mode ends a press: released, raised, and the release after it
    // commands nothing.
    owner.heard.clear();
    press(b, 5, 5);
    pump();
    // Sent, not posted, so its effect can be checked on the next lines without a pump.
    SendMessageA(b, WM_CANCELMODE, 0, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(object(b)->GetButtonStyle(), 0u);
    EXPECT_TRUE(matches(capture(b), kNormal));
    release(b, 5, 5);
    pump();
    EXPECT_EQ(owner.names(), (Names{"status:7", "pressed:7", "notify:465", "status:E001"}));
}

// Each later message depends on a 0 answer to the one before. With 1 for "pressed:7" the list
// stops before the notification, with 1 for "notify:465" before the command; the release adds only
// the idle prompt in both.
TEST_F(Buttons, AnOwnerThatAnswersNonzeroCancelsThePress) {
    const struct {
        const char* answered;
        Names heard;
    } cases[] = {
        {"pressed:7", {"status:7", "pressed:7", "status:E001"}},               // no WM_NOTIFY, no WM_COMMAND
        {"notify:465", {"status:7", "pressed:7", "notify:465", "status:E001"}}, // no WM_COMMAND
    };
    for (const auto& c : cases) {
        owner.heard.clear();
        // Replaces the whole map, so the answer of the case before no longer holds.
        owner.answers = {{c.answered, 1}};
        const HWND b = make(0);
        pump();
        // Press and release together, to show that the release of a cancelled press commands
        // nothing.
        click(b, 5, 5);
        pump();
        EXPECT_EQ(owner.names(), c.heard) << c.answered;
        EXPECT_EQ(object(b)->GetButtonStyle(), 0u) << c.answered;
        EXPECT_EQ(GetCapture(), nullptr) << c.answered;
        EXPECT_TRUE(matches(capture(b), kNormal)) << c.answered; // raised again
        DestroyWindow(b);
    }
}

// One case for each message after which the button could still have work to do: finishing the
// press, finishing the drop-down or returning from the command.
TEST_F(Buttons, AnOwnerThatDestroysTheButtonEndsItThere) {
    // The button's object deletes itself with its window: nothing of it may
    // run after (the sanitizer build sees any use).
    const struct {
        const char* at;
        bool drop_down;
    } cases[] = {{"pressed:7", false}, {"notify:465", false}, {"command:7", false},
                 {"dropdown:7", true}, {"notify:464", true}};
    for (const auto& c : cases) {
        owner.heard.clear();
        owner.destroy_at = c.at;
        // 37 wide in all cases, but only the 0x0001 style has an arrow part; 30,5 hits it, and 5,5
        // hits the button part of the others.
        const HWND b = make(c.drop_down ? 0x0001 : 0, 37);
        pump();
        click(b, c.drop_down ? 30 : 5, 5);
        pump();
        EXPECT_FALSE(IsWindow(b)) << c.at;
        const Names heard = owner.names();
        ASSERT_FALSE(heard.empty()) << c.at;
        // For "pressed:7" this means no notification follows, and for a drop-down no idle prompt
        // at the release either, as the window is gone by then.
        EXPECT_EQ(heard.back(), c.at) << c.at; // nothing after it
        EXPECT_EQ(GetCapture(), nullptr) << c.at;
    }
    owner.destroy_at.clear();
}

// The arrow part has its own course: "dropdown:7" and "notify:464" take the place of the press
// messages, and the release sends no command.
TEST_F(Buttons, TheDropDownPartShowsPressedWhileTheOwnerIsTold) {
    const HWND b = make(0x0001, 37);
    pump();
    EXPECT_TRUE(matches(capture(b), kDropDown));
    sorrelin_ui::write_png(capture(b), "drop_down");
    click(b, 30, 5);
    pump();
    EXPECT_EQ(owner.names(), (Names{"status:7", "dropdown:7", "notify:464", "status:E001"}));
    // The picture taken inside the message; when click returns the part is raised again, so this
    // look could not be captured later.
    EXPECT_TRUE(matches(owner.heard[1].look, kDropDownPressed));
    sorrelin_ui::write_png(owner.heard[1].look, "drop_down_pressed");
    EXPECT_EQ(owner.heard[2].notify.code, UINT(WM_BUTTONDROPDOWN));
    EXPECT_EQ(owner.heard[2].notify.hwndFrom, b);
    EXPECT_EQ(owner.heard[1].lParam, 0);
    EXPECT_TRUE(matches(capture(b), kDropDown)); // back when the owner is done
    EXPECT_EQ(GetCapture(), nullptr);
    // The button part is the rest.
    owner.heard.clear();
    // Column 22 is the dark line just left of the arrow part in kDropDown, and a click on it still
    // counts for the button.
    click(b, 22, 5);
    pump();
    EXPECT_EQ(owner.names().back(), "command:7");
}

// Walks through style changes and asks after each whether the window has an area to repaint. What
// counts is a change of look, not of bits: adding checked to a pressed button repaints nothing,
// while taking pressed away from that pair does.
TEST_F(Buttons, SetButtonStyleInvalidatesTheButtonPartOnChangesOnly) {
    const HWND b = make(0x0001, 37);
    pump();
    YButton* y = object(b);
    RECT r{};
    const struct {
        UINT style;
        bool invalidates;
    } steps[] = {
        {0x0001, false}, // as made: the window style's low word, the drop-down bit
        {TBBS_PRESSED, true},
        {TBBS_PRESSED, false},
        {TBBS_PRESSED | TBBS_CHECKED, false}, // pressed before and after
        {TBBS_CHECKED, true},
    };
    for (const auto& s : steps) {
        y->SetButtonStyle(s.style);
        // Asks without erasing and without validating, so the question itself does not alter what
        // is pending.
        EXPECT_EQ(GetUpdateRect(b, &r, FALSE) != FALSE, s.invalidates)
            << std::hex << s.style << " " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        // Right is exclusive: 22 covers columns 0 to 21 and leaves the dividing line and the arrow
        // part untouched.
        const RECT part{0, 0, 37 - 15, 22}; // the client less the drop-down width and 1
        if (s.invalidates) {
            EXPECT_TRUE(EqualRect(&r, &part));
        }
        // Paints what is pending; otherwise an area left from this step would be taken for the
        // next one's.
        pump();
    }
    clear_log();
    y->InvalidateButton();
    pump();
    // The exact list also rules out a WM_ERASEBKGND, which would make the button flicker.
    EXPECT_EQ(names_of(b), (Names{"WM_PAINT"})); // without erasing
}

// Three pixels on each side of the image: 16 + 6 = 22 wide and 15 + 6 = 21 high. Without an image
// the size counts as 0, which leaves 6 by 6.
TEST_F(Buttons, SizeToContentIsTheImagePlusSix) {
    const HWND with = make(0, 50), without = make(0, 50, "missing");
    object(with)->SizeToContent();
    object(without)->SizeToContent();
    RECT r;
    GetWindowRect(with, &r);
    EXPECT_EQ(r.right - r.left, 22);
    EXPECT_EQ(r.bottom - r.top, 21);
    GetWindowRect(without, &r);
    EXPECT_EQ(r.right - r.left, 6);
    EXPECT_EQ(r.bottom - r.top, 6);
    pump();
}

TEST_F(Buttons, ATemplateNamesTheImageAndGivesTheStyle) {
    // Modeless and without an owner, so nothing else ends it; it is destroyed at the end of the
    // test.
    const HWND d = CreateDialogParamA(res, MAKEINTRESOURCE(1), nullptr, nullptr, 0);
    ASSERT_NE(d, nullptr);
    pump();
    YButton* named = object(GetDlgItem(d, 1));
    YButton* numbered = object(GetDlgItem(d, 2));
    YButton* none = object(GetDlgItem(d, 3));
    ASSERT_TRUE(named && numbered && none);
    EXPECT_EQ(named->GetButtonStyle(), 0x0102u); // the low word of the window style
    EXPECT_EQ(numbered->GetButtonStyle(), 0u);
    EXPECT_TRUE(named->IsKindOf(RUNTIME_CLASS(YButton)));
    // The same image by name and by "#12"; none without a resource.
    const auto a = capture(GetDlgItem(d, 2)), c = capture(GetDlgItem(d, 3));
    int glyph_pixels = 0, empty_pixels = 0;
    // Leaves out three pixels of edge all round. The second picture is read at the same
    // coordinates, which holds because the template gives both controls the same size.
    for (int y = 3; y < a.height - 3; ++y)
        for (int x = 3; x < a.width - 3; ++x) {
            glyph_pixels += a.at(x, y) == 0xFF0000;
            empty_pixels += c.at(x, y) == 0xFF0000;
        }
    EXPECT_GT(glyph_pixels, 0);
    EXPECT_EQ(empty_pixels, 0);
    named->SizeToContent();
    numbered->SizeToContent();
    RECT r1, r2;
    GetWindowRect(GetDlgItem(d, 1), &r1);
    GetWindowRect(GetDlgItem(d, 2), &r2);
    EXPECT_EQ(r1.right - r1.left, 22);
    EXPECT_EQ(r2.right - r2.left, 22);
    DestroyWindow(d);
}

// The colour at x, y of window's (in) picture.
uint32_t pixel(HWND window, int x, int y) {
    // Gives 0xRRGGBB, the reverse byte order of a COLORREF: RGB(0x20, 0x40, 0x60) is read back as
    // 0x204060. It captures the window anew on each call, so pump first if a paint is pending.
    return capture(window).at(x, y);
}

// The 4 by 3 image lies with its corner at 9,9, so 9,10 is its red frame and 10,10 its hole.
TEST_F(Buttons, NewSystemColoursReachTheImageAndTheArrow) {
    const HWND b = make(0x0001, 37, "RED"); // 4 bits: red with a face-grey hole, at 9, 9
    pump();
    EXPECT_EQ(pixel(b, 9, 10), 0xFF0000u);
    EXPECT_EQ(pixel(b, 10, 10), 0xC0C0C0u); // the hole
    EXPECT_EQ(pixel(b, 26, 9), 0x000000u); // the arrow
    const INT index[] = {COLOR_BTNFACE, COLOR_BTNTEXT};
    const COLORREF changed[] = {RGB(0x20, 0x40, 0x60), RGB(0, 0, 0x80)};
    ASSERT_TRUE(SetSysColors(2, index, changed));
    pump();
    EXPECT_EQ(pixel(b, 10, 10), 0x204060u); // the hole follows the face
    EXPECT_EQ(pixel(b, 9, 10), 0xFF0000u);  // red does not
    EXPECT_EQ(pixel(b, 4, 4), 0x204060u);  // the face itself
    EXPECT_EQ(pixel(b, 26, 9), 0x000080u); // the arrow's black is the button text colour
    EXPECT_EQ(pixel(b, 25, 9), 0x204060u);
    sorrelin_ui::write_png(capture(b), "new_colours");
    // System colours outlive the test, and the hand-made pictures count on C0C0C0 and black, so
    // they have to be put back.
    const COLORREF back[] = {RGB(192, 192, 192), RGB(0, 0, 0)};
    ASSERT_TRUE(SetSysColors(2, index, back)); // while the button can hear it
    pump();
    EXPECT_EQ(pixel(b, 10, 10), 0xC0C0C0u);
    EXPECT_EQ(pixel(b, 26, 9), 0x000000u);
}

TEST_F(Buttons, ACopiedBitmapOrAMissingResourceIsNotReloaded) {
    const HWND b = make(0);
    YButton* y = object(b);
    // A copy, pixel for pixel; the caller keeps its bitmap.
    HBITMAP blue = CreateBitmap(16, 15, 1, 32, nullptr);
    {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        // The bitmap must be selected out again before it is used elsewhere: a bitmap can be in
        // only one device context at a time.
        HGDIOBJ old = SelectObject(dc, blue);
        dc.FillSolidRect(0, 0, 16, 15, RGB(0xC0, 0xC0, 0xC0));
        dc.FillSolidRect(2, 2, 12, 11, RGB(0, 0, 255));
        SelectObject(dc, old);
    }
    EXPECT_EQ(y->LoadBitmapA(blue), 1);
    // Still a bitmap after the call, so the button did not take it over. It is deleted before the
    // next paint, and the blue pixel then proves that the button draws from its own copy.
    EXPECT_EQ(GetObjectType(blue), UINT(OBJ_BITMAP));
    DeleteObject(blue);
    pump();
    EXPECT_EQ(pixel(b, 6, 6), 0x0000FFu);
    // The system colours change: the copy stays as it is, greys and all;
    // the glyph loaded before does not come back.
    const INT index[] = {COLOR_BTNFACE};
    const COLORREF face[] = {RGB(0x20, 0x40, 0x60)}, grey[] = {RGB(0xC0, 0xC0, 0xC0)};
    ASSERT_TRUE(SetSysColors(1, index, face));
    pump();
    // The image starts at 3,3, so the blue area, 2,2 in the bitmap, starts at 5,5. That puts 6,6
    // in the blue, 3,3 on the copy's grey corner and 2,2 on the face just outside the image.
    EXPECT_EQ(pixel(b, 6, 6), 0x0000FFu);
    EXPECT_EQ(pixel(b, 3, 3), 0xC0C0C0u); // the copy's grey is not mapped
    EXPECT_EQ(pixel(b, 2, 2), 0x204060u); // the face is new
    // A name without a resource: no image, and none after a colour change.
    EXPECT_EQ(y->LoadBitmapA("GLYPH"), 1);
    // A failed load also drops the image loaded on the line before.
    EXPECT_EQ(y->LoadBitmapA("NOSUCH"), 0);
    // Does two jobs: it is the colour change that must not bring the glyph back, and it restores
    // the face colour for later tests.
    ASSERT_TRUE(SetSysColors(1, index, grey));
    pump();
    const auto look = capture(b);
    EXPECT_EQ(std::count(look.pixels.begin(), look.pixels.end(), 0xFF0000u), 0);
    EXPECT_EQ(look.at(6, 6), 0xC0C0C0u);
}

TEST_F(Buttons, AHundredButtonsLeaveNoGdiObjectBehind) {
    // Counted after SetUp, whose throwaway button has already created the shared drawing objects;
    // otherwise those would look like a leak.
    const int before = SorrelinGdiObjectCount(0);
    for (int i = 0; i < 100; ++i) {
        const HWND b = make(i % 2 ? 0x0001 : 0, 37);
        // Together with the alternating style this goes through the six pairs of plain or
        // drop-down with unchecked, checked or indeterminate.
        SendMessageA(b, BM_SETCHECK, i % 3, 0);
        pump();
        click(b, 5, 5);
        pump();
        DestroyWindow(b);
    }
    {
        // Lives on the stack, so its object is not deleted with its window. The braces end it
        // before the final count, which would otherwise include whatever it still holds.
        YButton plain; // one the client makes and deletes
        ASSERT_TRUE(plain.Create(&owner, CRect(0, 0, 24, 22), WS_VISIBLE, 9));
        // The unsigned literal picks the load by number, the GLYPH picture under its second name.
        EXPECT_EQ(plain.LoadBitmapA(12u), 1);
        pump();
        plain.DestroyWindow();
    }
    EXPECT_EQ(SorrelinGdiObjectCount(0), before);
}

} // namespace
