// The insert-object dialog's tests: a record full of a guard pattern, the
// controls of the running dialog, and scripted editing of its fields.
#pragma once

#include "control.h"
#include "embeddlg.h"
#include "sorrelin/ui_testing.h"

#include <cstring>
#include <string>
#include <vector>

namespace embeddlg_test {

constexpr unsigned char kGuard = 0xA5;

struct Record {
    InsertObjectOptions options;
    Record(uint8_t a = 0, uint8_t b = 0, std::vector<const char*> texts = {}) : texts_(std::move(texts)) {
        std::memset(&options, kGuard, sizeof options);
        options.flagsA = a;
        options.flagsB = b;
        options.scaleCount = static_cast<uint32_t>(texts_.size());
        options.scaleTexts = texts_.empty() ? nullptr : const_cast<char**>(texts_.data());
    }
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

  private:
    std::vector<const char*> texts_;
};

struct DialogTest : sorrelin_ui::UiTest {
    void SetUp() override {
        UiTest::SetUp();
        InitCustomControls();
    }
    static HWND dialog() { return GetActiveWindow(); }
    static HWND item(int id) { return GetDlgItem(dialog(), id); }
    static std::string text(int id) {
        char buf[256] = "";
        GetDlgItemTextA(dialog(), id, buf, sizeof buf);
        return buf;
    }
    static bool checked(int id) { return SendMessageA(item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    // The edit field of a combo box, or the field itself.
    static HWND field_of(int id) {
        HWND child = GetWindow(item(id), GW_CHILD);
        return child ? child : item(id);
    }
    // Focuses field id (in), selects its text and types with (in) over it.
    void replace(int id, const std::string& with) {
        then([id] {
            SetFocus(field_of(id));
            SendMessageA(field_of(id), EM_SETSEL, 0, -1);
        });
        type(with);
    }
};

} // namespace embeddlg_test
