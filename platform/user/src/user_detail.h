// The window system's state: classes, windows, the queue and the clock.
// One UI thread; nothing is locked. Not exported.
#pragma once

#include "sorrelin/user.h"
#include "region.h"
#include "sorrelin/user/testing.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace sorrelin_user {

using sorrelin_gdi::Region;

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int class_extra = 0, window_extra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menu;
    bool system = false;
    int windows = 0; // live windows of the class
};

struct Window {
    uintptr_t id = 0;
    std::shared_ptr<WindowClass> cls;
    Window* parent = nullptr; // null for top-level windows
    Window* owner = nullptr;
    std::vector<Window*> children; // z-order, top (first created) first
    DWORD style = 0, ex_style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    LONG_PTR user_data = 0;
    LONG_PTR child_id = 0;
    std::string text;
    RECT rect{};   // parent client coordinates (screen for top-level windows)
    RECT client{}; // window coordinates
    std::vector<uint8_t> extra;
    Region update; // client coordinates
    bool erase = false, frame_due = false;
    bool caption_active = false; // as the last WM_NCACTIVATE it let through said
    int calls = 0;      // calls into its procedure under way
    bool dead = false;  // destroyed: handle invalid
    bool destroying = false;
    bool destroy_sent = false; // WM_DESTROY goes once, also when an ancestor goes inside it
    bool created = false; // WM_CREATE answered
    POINT base_units{0, 0}; // a dialog's dialog units

    HWND handle() const { return reinterpret_cast<HWND>(id); }
};

struct State {
    std::vector<std::shared_ptr<WindowClass>> classes;
    ATOM next_atom = 0xC000;
    std::unordered_map<uintptr_t, Window*> windows;
    std::vector<Window*> top_level; // z-order, top first
    uintptr_t next_id = 0x10000;
    std::deque<MSG> posted;
    bool quit = false;
    int quit_code = 0;
    DWORD clock = 0;
    LONG message_time = 0;
    int idle_quits = 0;
    SORRELIN_MESSAGE_SPY spy = nullptr;
    void* spy_context = nullptr;
    // Mouse input: the script, the capture, the cursor, buttons held and
    // the last press (for double clicks).
    struct MouseEvent {
        int action, button;
        POINT at;
        bool soon;
        uintptr_t hit_window = 0; // the window asked WM_NCHITTEST, and its answer
        int hit = 0;
    };
    std::deque<MouseEvent> script;
    uintptr_t capture = 0;
    POINT cursor{0, 0};
    WPARAM buttons = 0;
    struct Press {
        uintptr_t window = 0;
        int button = -1;
        POINT at{0, 0};
        DWORD time = 0;
        bool valid = false;
        int hit = HTCLIENT; // where on the window: client or a part of its frame
    } last_press;
    // Timers on the virtual clock, in the order they were set.
    struct Timer {
        uintptr_t window; // 0 for a thread timer
        UINT_PTR id;
        UINT interval;
        DWORD due;
        TIMERPROC proc;
    };
    std::vector<Timer> timers;
    UINT_PTR next_timer = 1;
};

State& state();

// The live window of handle h, else null with ERROR_INVALID_WINDOW_HANDLE.
Window* live(HWND h);

// Holds a window's memory while a call into it is under way.
class CallGuard {
  public:
    explicit CallGuard(Window* w) : w_(w) { ++w_->calls; }
    ~CallGuard();
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;

  private:
    Window* w_;
};

// Frees a dead window when no call into it is under way.
void release(Window* w);

// Calls w's procedure with the spy told first.
LRESULT deliver(Window* w, UINT message, WPARAM wParam, LPARAM lParam);

// Classes.
std::shared_ptr<WindowClass> find_class(HINSTANCE instance, LPCSTR name);
void ensure_system_classes();

// Geometry. Positions and sizes are held within +-2^24 pixels, so that
// sums along a window's ancestors never overflow.
LONG clamp_position(long long v);
LONG clamp_extent(long long v);
POINT client_origin(const Window* w);  // screen position of client 0, 0
RECT screen_rect(const Window* w);     // window rectangle on the screen
bool visible_chain(const Window* w);   // it and its ancestors visible
void frame_widths(DWORD style, DWORD ex_style, RECT& widths);
// The caption bar's height: small for tool windows (WS_EX_TOOLWINDOW).
LONG caption_height(DWORD ex_style);
std::vector<Window*>& siblings(Window* w);
// Puts the windows that w (top-level) owns back above it.
void keep_owned_above(Window* w);

// Painting.
Region visible_region(const Window* w, bool client_only);
// Also the children under client_rect when children (unless WS_CLIPCHILDREN).
void invalidate(Window* w, const RECT* client_rect, bool erase, bool children = true);
void invalidate_all(Window* w); // frame and client of w and its children
// Invalidates what area (screen) shows of every window but skip and its
// children, and repaints the desktop's part at once.
void expose(const Region& area, const Window* skip);
bool needs_paint(const Window* w);
Window* next_to_paint(Window* in, HWND filter);

// Dialogs.
LRESULT dialog_default(Window* w, UINT message, WPARAM wParam, LPARAM lParam);

// One pixel ring inside r (in/out, shrinks by one): top and left in the
// system colour tl, bottom and right in br.
void ring(HDC dc, RECT& r, int tl, int br);

// Text of a window through its data, not its procedure.
void set_text(Window* w, const char* text);

// Mouse input: the message of the script's next event for filter and
// range (taking it when remove); false when there is none or it is not
// for them. Events no window takes are dropped as they are met.
bool take_input(MSG* out, HWND filter, UINT first, UINT last, bool remove);
// A window being destroyed loses the capture.
void forget_input(Window* w);
// The WM_TIMER of the first due timer for filter (taking it, which
// schedules it again, when remove); false when none is due.
bool take_timer(MSG* out, HWND filter, bool remove);
bool timer_due(HWND filter);
// The earliest time after after (in) at which a timer falls due, in due
// (out); false when none does.
bool next_timer_due(DWORD after, DWORD& due);
// The procedure of timer id of window when it is proc (as an LPARAM),
// else null.
TIMERPROC timer_procedure(HWND window, UINT_PTR id, LPARAM proc);
// A window being destroyed loses its timers.
void forget_timers(const Window* w);
// The system colours as they start.
void reset_sys_colours();

// WM_SETCURSOR's default: the parent of a child first, then the class
// cursor in the client area, the sizing shapes on sizing edges, the arrow
// elsewhere.
LRESULT default_set_cursor(Window* w, WPARAM wParam, LPARAM lParam);
void reset_cursor();

// LockWindowUpdate: the locked window (0 for none). While the desktop or
// a window is locked, painting of what it covers waits; what the desktop
// would have painted is kept here and painted on unlock.
bool painting_locked(const Window* w);
void keep_desktop_paint(const Region& area);
// The desktop window's handle (not a window of the tree).
HWND desktop_handle();

} // namespace sorrelin_user
