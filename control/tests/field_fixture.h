// The fixture of the time and date field tests: a plain parent that lends
// the fields the 8-point face (6x13 cells) and records each WM_NOTIFY as it
// comes, a fixed clock (Wednesday 4 March 2026, 9:05) and the locale's own
// data again after every test.
#pragma once

#include "control.h"
#include "pictures.h"
#include "sorrelin/ui_testing.h"
#include "sorrelin/win32/testing.h"

#include <functional>
#include <string>
#include <vector>

namespace field_test {

constexpr UINT kExclamation = MB_ICONEXCLAMATION;

struct Note {
    UINT code;
    UINT_PTR id;
    HWND from;
    int down = -1, value = -1, field = -1; // FCN_DELTAPOS only
    bool operator==(const Note& o) const {
        return code == o.code && down == o.down && value == o.value && field == o.field;
    }
};

inline Note delta(int down, int value, int field) {
    return Note{FCN_DELTAPOS, 0, nullptr, down, value, field};
}
inline Note changed() {
    return Note{FCN_CHANGED, 0, nullptr};
}

inline std::ostream& operator<<(std::ostream& os, const Note& n) {
    if (n.code == FCN_CHANGED) return os << "CHANGED";
    return os << "DELTAPOS(" << n.down << "," << n.value << "," << n.field << ")";
}

class Parent : public CWnd {
  public:
    HFONT font = nullptr;
    std::vector<Note> notes;
    // Answers a notification (by default 0); may destroy the field.
    std::function<LRESULT(NMHDR*)> answer;

  protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_GETFONT) return reinterpret_cast<LRESULT>(font);
        if (message == WM_NOTIFY) {
            auto* h = reinterpret_cast<NMHDR*>(lParam);
            Note n{h->code, h->idFrom, h->hwndFrom};
            if (h->code == FCN_DELTAPOS) {
                const auto* d = reinterpret_cast<NMTIMEDELTA*>(h);
                n.down = d->down, n.value = d->value, n.field = d->field;
            }
            if (h->code == FCN_DELTAPOS || h->code == FCN_CHANGED) notes.push_back(n);
            return answer ? answer(h) : 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

struct FieldTest : sorrelin_ui::UiTest {
    Parent parent;
    HFONT font = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(SorrelinSetCurrentTime(2026, 3, 4, 9, 5, 0));
        font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
        parent.font = font;
        ASSERT_TRUE(
            parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr));
    }
    void TearDown() override {
        parent.DestroyWindow();
        DeleteObject(font);
        SorrelinSetLocaleInfo(0, nullptr);
        SorrelinClearCurrentTime();
        UiTest::TearDown();
    }
    // A field made in the parent at 10, 10 with id 7.
    template <class F> F& make(F& f, DWORD style = WS_VISIBLE) {
        EXPECT_EQ(f.Create(10, 10, style, &parent, 7), 1);
        return f;
    }
    // The spin button's point on its up (or down) arrow.
    static POINT on_arrow(bool up) { return POINT{9, up ? 3 : 12}; }
    static HWND spin(CWnd& f) { return GetDlgItem(f.m_hWnd, 101); }
    void click_arrow(CWnd& f, bool up) {
        const POINT p = on_arrow(up);
        click(spin(f), p.x, p.y);
    }
};

// A picture of the field tests (from make_field_pix.py).
using control_pictures::picture;

} // namespace field_test
