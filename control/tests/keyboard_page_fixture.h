// The keyboard page's tests: a frame with a prompt for command 100, two
// categories (File names New and Open round a separator; Edit names only
// Cut of its two commands, 201 left without a name), three keys (Ctrl+N
// and F2 for New, Ctrl+Q for 201), and a sheet that keeps the tables its
// page sends. Scripted clicks and keys reach the page through the frame's
// message loop.
#pragma once

#include "control.h"
#include "sorrelin/ui_testing.h"
#include "sorrelin/user/testing.h"

#include <string>
#include <vector>

namespace keyboard_test {

constexpr int kCategories = 1000, kCommands = 1002, kKeys = 1007, kAssignedTo = 1010, kAssignedLabel = 1015,
              kRemove = 1005, kAssign = 1004, kHotKey = 1014, kDescription = 1013;

struct Sheet : CPropertySheet {
    Sheet() : CPropertySheet("Customize") {}
    std::vector<HACCEL> tables;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_ACCELERATORSCHANGED) {
            tables.push_back(reinterpret_cast<HACCEL>(lParam));
            return lParam;
        }
        return CPropertySheet::WindowProc(message, wParam, lParam);
    }
};

struct PromptFrame : CFrameWnd {
    void GetMessageString(UINT id, CString& text) const override { text = id == 100 ? "Starts a drawing" : ""; }
};

struct KeyboardPage : sorrelin_ui::UiTest {
    PromptFrame frame;
    YCategoryList categories;
    YAcceleratorList* keys = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        InitCustomControls();
        ASSERT_TRUE(frame.Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 400)));
        keys = new YAcceleratorList;
        add("File", {100, 0, 101}, {"New", "", "Open"});
        add("Edit", {200, 201}, {"Cut"});
        for (const ACCEL& a : {ACCEL{FVIRTKEY | FCONTROL, 'N', 100}, ACCEL{FVIRTKEY, VK_F2, 100},
                               ACCEL{FVIRTKEY | FCONTROL, 'Q', 201}})
            ASSERT_EQ(keys->Add(&a), 1);
    }
    void TearDown() override {
        delete keys;
        if (frame.m_hWnd) frame.DestroyWindow();
        UiTest::TearDown();
    }
    void add(const char* name, std::vector<UINT> ids, std::vector<const char*> names) {
        auto* c = new YCategory;
        c->hInstance = nullptr;
        c->strName = name;
        for (UINT id : ids)
            c->arrIDs.Add(id);
        for (const char* n : names)
            c->arrNames.Add(n);
        categories.Add(c);
    }
    // A page made by its class name, for the fixture's categories and keys.
    CKeyboardPage* make_page() {
        auto* page = static_cast<CKeyboardPage*>(RUNTIME_CLASS(CKeyboardPage)->CreateObject());
        if (page) {
            page->m_pCategories = &categories;
            page->m_pAccelerators = keys;
        }
        return page;
    }
    // A page made and shown in sheet (in/out) on the frame; null when
    // either could not be made. The caller deletes the page after the sheet.
    CKeyboardPage* open(Sheet& sheet) {
        CKeyboardPage* page = make_page();
        if (!page) return nullptr;
        sheet.AddPage(page);
        if (!sheet.Create(&frame) || !page->m_hWnd) {
            if (sheet.m_hWnd) sheet.DestroyWindow();
            delete page;
            return nullptr;
        }
        return page;
    }
    static std::vector<std::string> items(HWND page, int id) {
        std::vector<std::string> out;
        const HWND list = GetDlgItem(page, id);
        char text[128];
        for (int i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
            SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.emplace_back(text);
        }
        return out;
    }
    void pick(HWND page, int id, int index) {
        RECT r{};
        SendMessageA(GetDlgItem(page, id), LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        click(GetDlgItem(page, id), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void press(HWND page, int id) {
        RECT r;
        GetClientRect(GetDlgItem(page, id), &r);
        click(GetDlgItem(page, id), r.right / 2, r.bottom / 2);
    }
    // Runs the frame's loop until the script is taken.
    void run() {
        while (SorrelinScriptedEvents() > 0 || PeekMessageA(&AfxGetThread()->m_msgCur, nullptr, 0, 0, PM_NOREMOVE))
            AfxPumpMessage();
    }
    static bool enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)); }
    static bool shown(HWND page, int id) { return IsWindowVisible(GetDlgItem(page, id)); }
    static std::string text(HWND page, int id) {
        char t[128] = "";
        GetDlgItemTextA(page, id, t, sizeof t);
        return t;
    }
};

} // namespace keyboard_test
