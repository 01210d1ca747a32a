// Testing windows and controls with GoogleTest: derive the test's fixture
// from sorrelin_ui::UiTest. Each test starts on an empty screen and ends
// with its windows destroyed; its pictures go to <build>/ui-png as
// Suite.Test[.step].png, listed in index.html (a test that writes none gets
// the whole screen). The message spy logs what each window receives, in
// order. A GetMessageA that finds nothing due fails the test unless the
// test said it expects that (expect_idle_quits).
#pragma once

#include "sorrelin/gdi.h"
#include "sorrelin/gdi/testing.h"
#include "sorrelin/user.h"
#include "sorrelin/user/testing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <utility>
#include <vector>

namespace sorrelin_ui {

// Pixels 0x00RRGGBB, rows top down.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// What the screen shows of window's (in) rectangle (its frame included),
// or of the whole screen.
Image capture(HWND window);
// What the screen shows of rectangle part (in; client coordinates) of
// window (in).
Image capture(HWND window, const RECT& part);
Image capture_screen();

// Whether image equals the .pix text (in; '?' any pixel). On a mismatch
// the actual, expected and diff pictures are written beside the test's
// PNG and the first wrong pixel is named.
::testing::AssertionResult matches(const Image& image, const std::string& pix);

// Writes image as the current test's PNG (step (in) "" or a name).
void write_png(const Image& image, const std::string& step = "");

// The name of a message ("WM_PAINT", or its number in hex).
std::string message_name(UINT message);

struct Delivery {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Messages delivered since the test began (or clear_log), all windows
    // or one's, in order.
    const std::vector<Delivery>& log() const { return log_; }
    std::vector<UINT> messages_of(HWND window) const;
    std::vector<std::string> names_of(HWND window) const;
    void clear_log() { log_.clear(); }

    // Dispatches what is due; moves the virtual clock.
    int pump() { return SorrelinPump(); }
    void wait(DWORD ms) { SorrelinWait(ms); }

    // GetMessageA may find nothing due count (in) times without failing.
    void expect_idle_quits(int count) { idle_quits_allowed_ = count; }

    // Scripted mouse input at client point x, y of window (in), queued for
    // the next pump or message loop: a move, a press or release of button
    // (in), a click (press and release on the spot) and a double click.
    // Presses come past the double-click time of the press before, but for
    // the second press of double_click. A test ends with its script taken.
    void move(HWND window, int x, int y);
    void press(HWND window, int x, int y, int button = SORRELIN_BUTTON_LEFT);
    void release(HWND window, int x, int y, int button = SORRELIN_BUTTON_LEFT);
    void click(HWND window, int x, int y, int button = SORRELIN_BUTTON_LEFT);
    void double_click(HWND window, int x, int y, int button = SORRELIN_BUTTON_LEFT);

    // Scripted keys in the same script, in order with the mouse's events:
    // a key pressed and released, or only pressed or released; text typed
    // on the US layout (Shift where it needs it); a function run when the
    // script reaches it (with the queue empty).
    void key(UINT vk);
    void key_down(UINT vk);
    void key_up(UINT vk);
    // Key vk (in) pressed and released with the keys held (in) down around
    // it, released in the reverse order.
    void chord(const std::vector<UINT>& held, UINT vk);
    void type(const std::string& text);
    void then(std::function<void()> step);
    // The clock moved on by ms (in) in the script, in order with its other
    // events; timers fire in order on the way (a held button's repeats).
    void pause(DWORD ms);
    // The application losing activation to another one, in the script's
    // order (SorrelinScriptDeactivateApp).
    void deactivate_app();
    // The application activated again, window (in) becoming the active one
    // (SorrelinScriptActivateApp).
    void activate_app(HWND window);

    // The beeps sounded in the test, by kind.
    std::vector<UINT> beeps() const;

  private:
    static void spy(void* self, HWND w, UINT m, WPARAM wp, LPARAM lp);
    std::list<std::function<void()>> steps_;
    std::vector<Delivery> log_;
    int idle_quits_allowed_ = 0;
    int objects_at_start_ = 0;
    int cursors_at_start_ = 0;
};

} // namespace sorrelin_ui
