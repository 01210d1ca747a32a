// Templates built in memory for property-sheet pages, and a parent window
// that logs the notifications of a tab control as text.
#pragma once

#include "sorrelin/comctl.h"
#include "sorrelin/ui_testing.h"
#include "sorrelin/win32/files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace sheettest {

// A page template: style, size in units of the 8-point built-in face,
// caption, one edit control (id 10) unless bare.
inline std::vector<uint16_t> page_template(uint32_t style, int16_t cx, int16_t cy, const std::string& caption,
                                           bool bare = false) {
    std::vector<uint16_t> t;
    // The template is a run of 16-bit words, so a 32-bit value goes in low word first, as it lies
    // in memory on a little-endian machine.
    const auto dword = [&](uint32_t v) {
        t.push_back(static_cast<uint16_t>(v));
        t.push_back(static_cast<uint16_t>(v >> 16));
    };
    const auto text = [&](const std::string& s) {
        // The cast to uint8_t keeps a char above 0x7F from being sign-extended to 0xFFxx.
        for (char c : s)
            t.push_back(static_cast<uint8_t>(c));
        // The terminator is written for an empty string too, so text("") adds exactly one word.
        t.push_back(0);
    };
    // DS_SETFONT is forced on because the point size and face name below are always written;
    // without the bit a reader would take them for the first control.
    dword(style | DS_SETFONT);
    dword(0);
    t.push_back(bare ? 0 : 1);
    t.insert(t.end(), {0, 0, static_cast<uint16_t>(cx), static_cast<uint16_t>(cy), 0, 0});
    text(caption);
    t.push_back(8);
    text("MS Sans Serif");
    if (!bare) {
        // Each control record must start on a 4-byte boundary. The words before it number 27 plus
        // the caption's length: "Page" gives 31, so one zero word makes it 32.
        if (t.size() % 2) t.push_back(0);
        dword(WS_VISIBLE | WS_TABSTOP);
        dword(0);
        // Position, size and id, then 0xFFFF to say that a class ordinal follows, here 0x0081 for
        // the edit control. The empty title and a zero length of creation data complete the
        // record.
        t.insert(t.end(), {4, 4, 40, 12, 10, 0xFFFF, 0x0081});
        text("");
        t.push_back(0);
    }
    return t;
}

struct TabLog : sorrelin_ui::UiTest {
    HWND parent = nullptr, tab = nullptr;
    std::vector<std::string> notes;
    // Returned for TCN_SELCHANGING; nonzero refuses the change of tab.
    LRESULT veto = 0;
    bool destroy_on_change = false;

    // The window procedure is static and gets no object, so it finds the running test here; null
    // means no test is listening.
    static TabLog*& current() {
        static TabLog* t = nullptr;
        return t;
    }
    void SetUp() override {
        UiTest::SetUp();
        InitCommonControls();
        current() = this;
        static bool registered = false;
        // A window class can be registered only once under its name in a process, so later tests
        // reuse it.
        if (!registered) {
            WNDCLASSA wc{};
            wc.lpfnWndProc = &TabLog::parent_procedure;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            wc.lpszClassName = "TabParent";
            registered = RegisterClassA(&wc) != 0;
        }
        parent = CreateWindowExA(0, "TabParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override {
        // Cleared first, so that notifications arriving during the base teardown no longer reach
        // this object.
        current() = nullptr;
        UiTest::TearDown();
    }
    static LRESULT CALLBACK parent_procedure(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        TabLog* t = current();
        if (m == WM_NOTIFY && t) {
            const auto* h = reinterpret_cast<const NMHDR*>(lp);
            std::string s = h->code == TCN_SELCHANGING ? "changing"
                            : h->code == TCN_SELCHANGE ? "change"
                            : h->code == TCN_KEYDOWN   ? "key " + std::to_string(reinterpret_cast<const NMTCKEYDOWN*>(lp)->wVKey)
                                                       : std::to_string(static_cast<int>(h->code));
            // The selection is asked for while the notification runs: moving from tab 0 to 2 logs
            // "changing 0", then "change 2". This must come before the DestroyWindow below, which
            // ends the control.
            s += " " + std::to_string(SendMessageA(h->hwndFrom, TCM_GETCURSEL, 0, 0));
            t->notes.push_back(s);
            if (h->code == TCN_SELCHANGING) return t->veto;
            if (h->code == TCN_SELCHANGE && t->destroy_on_change) DestroyWindow(h->hwndFrom);
            return 0;
        }
        return DefWindowProcA(w, m, wp, lp);
    }
};

} // namespace sheettest
