// Input: the script, the input queue, key states, focus, activation and
// the caret. Not exported.
#pragma once

#include "user_detail.h"

#include <deque>
#include <functional>
#include <vector>

namespace sorrelin_user {

struct ScriptStep {
    enum Kind { key, mouse, wait, call } kind;
    UINT code = 0; // virtual key
    bool down = false;
    State::MouseEvent event{}; // handed to the mouse's own script when reached
    DWORD ms = 0;
    bool started = false; // a wait under way, until the clock reads until
    DWORD until = 0;
    void (*function)(void*) = nullptr;
    void* context = nullptr;
};

// The script holds every kind of step in order; a mouse step goes to the
// mouse's script (State::script, mouse_input.cpp) when reached, and the
// next step waits until that one is taken.
struct InputState {
    std::deque<ScriptStep> script;
    std::deque<MSG> queue;   // key messages waiting to be taken
    BYTE keys[256] = {};     // as of the last message taken: 0x80 down, 0x01 toggled
    BYTE async[256] = {};    // now
    HWND focus = nullptr, active = nullptr;
    unsigned focus_changes = 0; // counts SetFocus calls, so that an inner one wins
    HWND reactivate = nullptr;  // a destroyed active window's owner
    std::vector<UINT> beeps;
};

InputState& input();

// The next key message for filter between first and last; false when
// there is none.
bool take_keys(MSG* out, HWND filter, UINT first, UINT last, bool remove);
// Takes the next script step when the queue holds nothing; whether one was
// taken.
bool feed_script();
// Adds a step to the script; FALSE when memory runs out.
BOOL add_step(const ScriptStep& step);

// A key step made a message for the queue (false: it had no window to go
// to).
bool key_message(UINT vk, bool down, MSG& out);

// The US layout: the set 1 scan code of vk (0: none; extended set for the
// extended keys) and the character vk makes in the given shift state (0:
// none).
BYTE scan_code(UINT vk, bool& extended);
unsigned character(UINT vk, bool shift, bool caps, bool control);

// Focus, activation and caret around a window's destruction: nothing is
// sent to it; its top-level owner is activated once it is gone.
void input_before_destroy(Window* w);
void input_after_destroy();

// The caret taken away while windows paint or move, and put back.
void caret_off();
void caret_on();
class CaretOff {
  public:
    CaretOff() { caret_off(); }
    ~CaretOff() {
        if (!kept_) caret_on();
    }
    void keep() { kept_ = true; } // caret_on comes later
    CaretOff(const CaretOff&) = delete;
    CaretOff& operator=(const CaretOff&) = delete;

  private:
    bool kept_ = false;
};
// Forgets the caret (no drawing): any (null), or one whose owner lies in
// w or its children.
void caret_forget(HWND owner);
void caret_forget_within(const Window* w);

// Resets input for the testing hooks.
void reset_input();

// Dialogs: the window system's own handling of a dialog's messages; false
// when it does not handle message.
bool dialog_manager(Window* w, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
// The focus given to control of dialog as the keys give it: an edit's
// text selected, the default push button following the focus.
void dialog_set_focus(HWND dialog, HWND control);
// The control WM_INITDIALOG chose, kept for the dialog's activation.
void dialog_remember_focus(HWND dialog, HWND control);
// The font a dialog made from its template (deleted with it).
void dialog_keep_font(HWND dialog, HFONT font);
// Frees what the dialog manager keeps for window dialog (in); also when a
// window procedure took WM_NCDESTROY without default processing.
void dialog_forget(HWND dialog);

// Captions: the bar and its text inside the frame (r, window coordinates;
// r's top moves below the bar).
void draw_caption(Window* w, HDC dc, RECT& r);

} // namespace sorrelin_user
