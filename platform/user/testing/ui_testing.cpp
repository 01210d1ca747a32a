/*
 * Gives each test a fresh screen, a message log and scripted input, and turns what the screen
 * shows into pictures and verdicts. SetUp takes the starting counts and installs the spy that
 * fills the log; TearDown checks for leftovers and leaks. The input methods only queue events,
 * which take effect when the test pumps or runs a message loop. Captures copy screen pixels into
 * an Image, matches compares one with .pix text, and the pictures are saved through write_named,
 * which also rebuilds the index.
 */
#include "sorrelin/ui_testing.h"

#include "pix_format.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <new>
#include <unistd.h>

namespace sorrelin_ui {

namespace {

namespace fs = std::filesystem;

// Cleared in SetUp, set by write_png and read in TearDown. It lives outside the fixture because
// write_png and matches are free functions.
bool wrote_png = false;

// Parameterized tests have slashes in their names, which would be read as folders:
// Sizes/Frame.Draws/0 becomes Sizes_Frame.Draws_0.
std::string test_name() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!info) return "unknown";
    std::string n = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : n)
        if (c == '/') c = '_';
    return n;
}

// Rewrites index.html from the folder's pictures; tests run in parallel
// processes, so the list comes from the folder and replaces the old one.
void write_index(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".png") names.push_back(e.path().filename().string());
    // A directory is listed in no set order; sorting keeps the page stable and puts a test's steps
    // together.
    std::sort(names.begin(), names.end());
    // The process id keeps parallel tests from writing into the same temporary file.
    const fs::path tmp = dir / ("index.html." + std::to_string(::getpid()));
    {
        // The inner scope closes the stream, so the page is complete on disk before it is renamed.
        std::ofstream out(tmp);
        out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>UI tests</title>\n"
               "<style>figure{display:inline-block;margin:8px;vertical-align:top}"
               "img{image-rendering:pixelated;border:1px solid #888}</style></head><body>\n";
        for (const auto& n : names)
            out << "<figure><img src=\"" << n << "\"><figcaption>" << n << "</figcaption></figure>\n";
        out << "</body></html>\n";
    }
    std::error_code ec;
    // Renaming swaps the whole page in at once, so a reader does not see half of one. A failure
    // lands in ec and is dropped: the index is a convenience and should not fail a test.
    fs::rename(tmp, dir / "index.html", ec);
}

void write_named(const Image& image, const std::string& file) {
    // A capture of a window that does not exist is 0 by 0 and leaves no file.
    if (image.width <= 0 || image.height <= 0) return;
    const fs::path dir(SORRELIN_UI_PNG_DIR);
    std::error_code ec;
    fs::create_directories(dir, ec);
    SorrelinWritePng((dir / file).c_str(), reinterpret_cast<const DWORD*>(image.pixels.data()), image.width,
                     image.height, image.width);
    write_index(dir);
}

// Built at the first call and kept. A message absent here still shows in names_of, as its number,
// so an entry is needed only for a readable name.
const std::map<UINT, const char*>& names() {
    static const std::map<UINT, const char*> n = {
        {WM_CREATE, "WM_CREATE"},
        {WM_DESTROY, "WM_DESTROY"},
        {WM_MOVE, "WM_MOVE"},
        {WM_SIZE, "WM_SIZE"},
        {WM_SETTEXT, "WM_SETTEXT"},
        {WM_GETTEXT, "WM_GETTEXT"},
        {WM_GETTEXTLENGTH, "WM_GETTEXTLENGTH"},
        {WM_PAINT, "WM_PAINT"},
        {WM_CLOSE, "WM_CLOSE"},
        {WM_ERASEBKGND, "WM_ERASEBKGND"},
        {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
        {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
        {WM_SETFONT, "WM_SETFONT"},
        {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
        {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
        {WM_NCCREATE, "WM_NCCREATE"},
        {WM_NCDESTROY, "WM_NCDESTROY"},
        {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
        {WM_NCPAINT, "WM_NCPAINT"},
        {WM_INITDIALOG, "WM_INITDIALOG"},
        {WM_COMMAND, "WM_COMMAND"},
        {WM_CTLCOLORDLG, "WM_CTLCOLORDLG"},
        {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
        {WM_ACTIVATE, "WM_ACTIVATE"},
        {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_ENABLE, "WM_ENABLE"},
        {WM_CANCELMODE, "WM_CANCELMODE"},
        {WM_NCACTIVATE, "WM_NCACTIVATE"},
        {WM_GETDLGCODE, "WM_GETDLGCODE"},
        {WM_KEYDOWN, "WM_KEYDOWN"},
        {WM_KEYUP, "WM_KEYUP"},
        {WM_CHAR, "WM_CHAR"},
        {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
        {WM_SYSKEYUP, "WM_SYSKEYUP"},
        {WM_SYSCHAR, "WM_SYSCHAR"},
        {WM_ENTERIDLE, "WM_ENTERIDLE"},
        {WM_CTLCOLOREDIT, "WM_CTLCOLOREDIT"},
        {WM_CTLCOLORSTATIC, "WM_CTLCOLORSTATIC"},
        {WM_CTLCOLORBTN, "WM_CTLCOLORBTN"},
        {WM_SYSCOLORCHANGE, "WM_SYSCOLORCHANGE"},
        {WM_NOTIFY, "WM_NOTIFY"},
        {WM_TIMER, "WM_TIMER"},
        {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"},
        {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
        {WM_CLEAR, "WM_CLEAR"},
        {WM_NEXTDLGCTL, "WM_NEXTDLGCTL"},
        {DM_GETDEFID, "DM_GETDEFID"},
        {EM_SETSEL, "EM_SETSEL"},
        {EM_GETSEL, "EM_GETSEL"},
        {BM_SETSTYLE, "BM_SETSTYLE"},
        {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
        {WM_RBUTTONUP, "WM_RBUTTONUP"},
        {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
        {BM_SETCHECK, "BM_SETCHECK"},
        {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
        {WM_NCHITTEST, "WM_NCHITTEST"},
        {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"},
        {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"},
        {WM_NCLBUTTONUP, "WM_NCLBUTTONUP"},
        {WM_NCRBUTTONDOWN, "WM_NCRBUTTONDOWN"},
        {WM_NCRBUTTONUP, "WM_NCRBUTTONUP"},
        {WM_TIMER, "WM_TIMER"},
        {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
        {WM_MBUTTONDOWN, "WM_MBUTTONDOWN"},
        {WM_SETCURSOR, "WM_SETCURSOR"},
        {WM_NCLBUTTONDBLCLK, "WM_NCLBUTTONDBLCLK"},
        {WM_MBUTTONUP, "WM_MBUTTONUP"},
    };
    return n;
}

} // namespace

Image capture_screen() {
    int w = 0, h = 0;
    const DWORD* bits = SorrelinScreenBits(&w, &h);
    Image img;
    img.width = w;
    img.height = h;
    // Copies the pixels, so later painting does not change an image already taken.
    img.pixels.assign(bits, bits + static_cast<size_t>(w) * h);
    return img;
}

namespace {

// The result always has the size of r. With a screen 640 wide and r from 630 to 650, the image is
// 20 wide and its columns 10 to 19 stay 0.
Image screen_part(const RECT& r) {
    int sw = 0, sh = 0;
    const DWORD* bits = SorrelinScreenBits(&sw, &sh);
    Image img;
    // An inverted rectangle gives an empty image instead of a negative size.
    img.width = std::max<LONG>(0, r.right - r.left);
    img.height = std::max<LONG>(0, r.bottom - r.top);
    img.pixels.assign(static_cast<size_t>(img.width) * img.height, 0);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const LONG sx = r.left + x, sy = r.top + y;
            if (sx >= 0 && sy >= 0 && sx < sw && sy < sh)
                img.pixels[static_cast<size_t>(y) * img.width + x] = bits[static_cast<size_t>(sy) * sw + sx];
        }
    return img;
}

} // namespace

Image capture(HWND window) {
    RECT r{};
    if (!GetWindowRect(window, &r)) return Image{};
    return screen_part(r);
}

Image capture(HWND window, const RECT& part) {
    POINT o{0, 0};
    if (!ClientToScreen(window, &o)) return Image{};
    // Shifts part by the client origin: with the origin at (104, 74), (0, 0, 10, 10) becomes (104,
    // 74, 114, 84) on the screen.
    return screen_part(RECT{part.left + o.x, part.top + o.y, part.right + o.x, part.bottom + o.y});
}

// The step goes between the test's name and the extension, as in Suite.Test.open.png. Two calls
// with the same step write the same file and the later picture stays.
void write_png(const Image& image, const std::string& step) {
    write_named(image, test_name() + (step.empty() ? "" : "." + step) + ".png");
    wrote_png = true;
}

::testing::AssertionResult matches(const Image& image, const std::string& text) {
    std::string error;
    const auto expected = sorrelin_win32::pix::parse(text, &error);
    if (!expected) return ::testing::AssertionFailure() << "bad .pix: " << error;
    // Written before any comparison, so the picture is there whether the match succeeds or fails.
    write_png(image);
    // The loop below uses one index for both pictures, which is only valid when their sizes agree.
    if (expected->width != image.width || expected->height != image.height)
        return ::testing::AssertionFailure() << "size " << image.width << "x" << image.height << ", expected "
                                             << expected->width << "x" << expected->height;
    long first = -1, wrong = 0;
    // want starts as the actual image, so pixels marked '?' show what was really there. In diff,
    // red is wrong, grey was not compared and white is right.
    Image want = image, diff = image;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        if (!expected->any[i]) want.pixels[i] = expected->pixels[i];
        const bool bad = !expected->any[i] && expected->pixels[i] != image.pixels[i];
        diff.pixels[i] = bad ? 0xFF0000 : expected->any[i] ? 0x808080 : 0xFFFFFF;
        if (bad) {
            ++wrong;
            // Kept as a plain index and split for the message: in an image 640 wide, 1305 is x 25,
            // y 2.
            if (first < 0) first = static_cast<long>(i);
        }
    }
    if (!wrong) return ::testing::AssertionSuccess();
    const std::string base = test_name();
    write_named(image, base + ".actual.png");
    write_named(want, base + ".expected.png");
    write_named(diff, base + ".diff.png");
    char buf[160];
    std::snprintf(buf, sizeof buf, "%ld wrong pixels; first at (%ld, %ld): %06X, expected %06X", wrong,
                  first % image.width, first / image.width, image.pixels[static_cast<size_t>(first)],
                  expected->pixels[static_cast<size_t>(first)]);
    return ::testing::AssertionFailure() << buf << " (pictures in " << SORRELIN_UI_PNG_DIR << ")";
}

// Unlisted messages come out as at least four hex digits, such as 0x0401.
std::string message_name(UINT m) {
    const auto it = names().find(m);
    if (it != names().end()) return it->second;
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", m);
    return buf;
}

// A static function, because the hook takes a plain function and a pointer; self is the fixture
// given in SetUp. Running out of memory is caught here so that it does not pass into the code
// delivering the message.
void UiTest::spy(void* self, HWND w, UINT m, WPARAM wp, LPARAM lp) {
    try {
        static_cast<UiTest*>(self)->log_.push_back(Delivery{w, m, wp, lp});
    } catch (const std::bad_alloc&) {
        // under an allocation test: the log misses the message
    }
}

void UiTest::SetUp() {
    wrote_png = false;
    // Reset comes first so that leftovers of an earlier test are neither counted in the starting
    // numbers nor logged by the spy.
    SorrelinResetWindows();
    objects_at_start_ = SorrelinGdiObjectCount(0);
    cursors_at_start_ = SorrelinCursorCount();
    SorrelinSetMessageSpy(&UiTest::spy, this);
    SorrelinUseFontFaces("builtin");
}

void UiTest::TearDown() {
    // Taken before the reset below, while the test's windows are still on the screen.
    if (!wrote_png) write_png(capture_screen());
    // These checks use EXPECT, so a failure is reported and the cleanup below still runs.
    EXPECT_LE(SorrelinIdleQuitCount(), idle_quits_allowed_)
        << "GetMessageA found nothing due: a loop waited for input that never came";
    EXPECT_EQ(SorrelinScriptedEvents(), 0) << "scripted input was never taken (no pump after it?)";
    EXPECT_EQ(SorrelinLockedWindow(), nullptr) << "window updates left locked";
    // Removed before the windows are destroyed, so the log gets no cleanup messages and no pointer
    // to this fixture outlives it.
    SorrelinSetMessageSpy(nullptr, nullptr);
    SorrelinResetWindows();
    // Queued steps are held by address, so they stay until the reset is done. Clearing them also
    // lets go of whatever their functions captured before the leaks are counted.
    steps_.clear();
    EXPECT_EQ(SorrelinGdiObjectCount(0), objects_at_start_) << "GDI objects leaked";
    EXPECT_EQ(SorrelinCursorCount(), cursors_at_start_) << "cursors leaked";
}

namespace {

// The key and Shift of a character on the US layout; false for none.
bool us_key(char c, UINT& vk, bool& shift) {
    shift = false;
    // Letter keys have the codes of the capital letters, so 'a' and 'A' both give 'A' and differ
    // only in shift.
    if (c >= 'a' && c <= 'z') return vk = static_cast<UINT>(c - 'a' + 'A'), true;
    if (c >= 'A' && c <= 'Z') return vk = static_cast<UINT>(c), shift = true, true;
    if (c >= '0' && c <= '9') return vk = static_cast<UINT>(c), true;
    // A character's place in the string is its digit: '@' is at 2, so it is typed as Shift and 2.
    static const char shifted_digits[] = ")!@#$%^&*(";
    for (int i = 0; i < 10; ++i)
        if (c == shifted_digits[i]) return vk = static_cast<UINT>('0' + i), shift = true, true;
    // A zero in shifted means that the key has no shifted character here; the loop tests for it so
    // that a zero character does not match Space.
    static const struct {
        UINT vk;
        char plain, shifted;
    } keys[] = {{VK_SPACE, ' ', 0},        {VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'},
                {VK_OEM_COMMA, ',', '<'},  {VK_OEM_MINUS, '-', '_'},  {VK_OEM_PERIOD, '.', '>'},
                {VK_OEM_2, '/', '?'},      {VK_OEM_3, '`', '~'},      {VK_OEM_4, '[', '{'},
                {VK_OEM_5, '\\', '|'},    {VK_OEM_6, ']', '}'},      {VK_OEM_7, '\'', '"'},
                {VK_RETURN, '\r', 0},      {VK_TAB, '\t', 0},         {VK_BACK, '\b', 0}};
    for (const auto& k : keys) {
        if (c == k.plain) return vk = k.vk, true;
        if (k.shifted && c == k.shifted) return vk = k.vk, shift = true, true;
    }
    return false;
}

// The script takes a plain function and a pointer; this turns the pointer back into the step
// stored by then.
void run_step(void* step) {
    (*static_cast<std::function<void()>*>(step))();
}

} // namespace

void UiTest::key(UINT vk) {
    key_down(vk);
    key_up(vk);
}

void UiTest::key_down(UINT vk) {
    // A failed ASSERT leaves only this helper, not the test that called it, so chord and type go
    // on with their remaining keys.
    ASSERT_TRUE(SorrelinScriptKey(vk, TRUE));
}

void UiTest::key_up(UINT vk) {
    ASSERT_TRUE(SorrelinScriptKey(vk, FALSE));
}

// With Ctrl and Shift held, the script gets Ctrl down, Shift down, the key down and up, Shift up,
// Ctrl up.
void UiTest::chord(const std::vector<UINT>& held, UINT vk) {
    for (UINT h : held)
        key_down(h);
    key(vk);
    for (auto h = held.rbegin(); h != held.rend(); ++h)
        key_up(*h);
}

void UiTest::type(const std::string& text) {
    for (char c : text) {
        UINT vk = 0;
        bool shift = false;
        if (!us_key(c, vk, shift)) {
            // A character without a key fails the test but the rest is still typed. '\n' is one of
            // these; Return is typed with '\r'. The cast to unsigned char keeps the printed number
            // from being negative.
            ADD_FAILURE() << "no key types " << static_cast<int>(static_cast<unsigned char>(c));
            continue;
        }
        // Shift is pressed and released anew for each character that needs it, so "AB" gives two
        // Shift presses.
        if (shift) key_down(VK_SHIFT);
        key(vk);
        if (shift) key_up(VK_SHIFT);
    }
}

void UiTest::pause(DWORD ms) {
    ASSERT_TRUE(SorrelinScriptWait(ms));
}

void UiTest::deactivate_app() {
    ASSERT_TRUE(SorrelinScriptDeactivateApp());
}

void UiTest::activate_app(HWND window) {
    ASSERT_TRUE(SorrelinScriptActivateApp(window));
}

void UiTest::then(std::function<void()> step) {
    // The script keeps the address of the stored step. A list leaves its elements in place as it
    // grows, where a vector could move them and leave earlier addresses dangling.
    steps_.push_back(std::move(step));
    ASSERT_TRUE(SorrelinScriptCall(run_step, &steps_.back()));
}

std::vector<UINT> UiTest::beeps() const {
    std::vector<UINT> out;
    for (int i = 0; i < SorrelinBeepCount(); ++i)
        out.push_back(SorrelinBeepKind(i));
    return out;
}

namespace {
void script(int action, int button, HWND window, int x, int y, BOOL soon) {
    // The point is converted now, not when the script reaches the event. If an earlier step moves
    // the window, the event still goes to the old place on the screen.
    POINT p{x, y};
    ClientToScreen(window, &p);
    EXPECT_TRUE(SorrelinScriptMouse(action, button, p.x, p.y, soon));
}
} // namespace

void UiTest::move(HWND window, int x, int y) {
    script(SORRELIN_MOUSE_MOVE, SORRELIN_BUTTON_LEFT, window, x, y, FALSE);
}
void UiTest::press(HWND window, int x, int y, int button) {
    script(SORRELIN_MOUSE_PRESS, button, window, x, y, FALSE);
}
void UiTest::release(HWND window, int x, int y, int button) {
    script(SORRELIN_MOUSE_RELEASE, button, window, x, y, FALSE);
}
void UiTest::click(HWND window, int x, int y, int button) {
    press(window, x, y, button);
    release(window, x, y, button);
}
void UiTest::double_click(HWND window, int x, int y, int button) {
    click(window, x, y, button);
    // Calls script directly because press passes FALSE for soon, which would make this a second
    // single click.
    script(SORRELIN_MOUSE_PRESS, button, window, x, y, TRUE);
    release(window, x, y, button);
}

// Compares handle values only, so it also works for a window already destroyed. The result is a
// copy that clear_log does not touch.
std::vector<UINT> UiTest::messages_of(HWND window) const {
    std::vector<UINT> out;
    for (const auto& d : log_)
        if (d.window == window) out.push_back(d.message);
    return out;
}

std::vector<std::string> UiTest::names_of(HWND window) const {
    std::vector<std::string> out;
    for (UINT m : messages_of(window))
        out.push_back(message_name(m));
    return out;
}

} // namespace sorrelin_ui
