// The keyboard page opened 100 times as the second page of the customise
// sheet on a frame, by scripted clicks and keys: each time a free
// combination is assigned, a taken one refused, the last time's key
// removed and the sheet closed, which hands the new table to the frame.
// Tables, fonts and other GDI objects, windows and menus stay at the
// counts they had before the first opening, heap blocks (entries and
// copies among them) at those after it; this program's own operator new
// and delete count the blocks.
#include "keyboard_page_fixture.h"

#include "ycustomizedlg.h"

#include <cstdlib>
#include <new>

namespace {
long live_blocks = 0;

void* counted(std::size_t n) noexcept {
    void* p = std::malloc(n ? n : 1);
    if (p) ++live_blocks;
    return p;
}

void uncounted(void* p) noexcept {
    if (!p) return;
    --live_blocks;
    std::free(p);
}
} // namespace

void* operator new(std::size_t n) {
    if (void* p = counted(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return counted(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return counted(n);
}
void operator delete(void* p) noexcept {
    uncounted(p);
}
void operator delete[](void* p) noexcept {
    uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
    uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    uncounted(p);
}

using namespace keyboard_test;

namespace {

constexpr DWORD kSheetStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

struct Counts {
    long blocks;
    int tables, objects, fonts, windows, menus;
    bool operator==(const Counts&) const = default;
};

Counts counts() {
    AfxDeleteTempMaps(); // the temporary objects the idle time would free
    return Counts{live_blocks,          SorrelinAcceleratorCount(), SorrelinGdiObjectCount(0),
                  SorrelinGdiObjectCount(OBJ_FONT), SorrelinWindowCount(), SorrelinMenuCount()};
}

std::ostream& operator<<(std::ostream& out, const Counts& c) {
    return out << "blocks " << c.blocks << ", tables " << c.tables << ", objects " << c.objects << ", fonts "
               << c.fonts << ", windows " << c.windows << ", menus " << c.menus;
}

// The frame's keys, as its creator reads them into the sheet's list.
std::vector<ACCEL> table_of(HACCEL table) {
    std::vector<ACCEL> out(static_cast<size_t>(CopyAcceleratorTableA(table, nullptr, 0)));
    if (!out.empty()) CopyAcceleratorTableA(table, out.data(), static_cast<int>(out.size()));
    return out;
}

TEST_F(KeyboardPage, HundredOpeningsWithAssignsAndRemovesLeakNothing) {
    CCustomFrame custom;
    ASSERT_TRUE(custom.Create(nullptr, "Keys", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, CRect(20, 20, 620, 420)));
    custom.m_hAccelTable = keys->BuildTable();
    ASSERT_NE(custom.m_hAccelTable, nullptr);
    SetActiveWindow(custom.m_hWnd);
    run();
    Counts start = counts();
    for (int i = 0; i < 100; ++i) {
        auto* sheet = new YCustomizeDlg(&custom, 1);
        for (const ACCEL& a : table_of(custom.m_hAccelTable))
            ASSERT_EQ(sheet->m_accelerators.Add(&a), 1) << i;
        auto* page = static_cast<CKeyboardPage*>(RUNTIME_CLASS(CKeyboardPage)->CreateObject());
        page->m_pCategories = &categories;
        page->m_pAccelerators = &sheet->m_accelerators;
        sheet->AddPage(page);
        ASSERT_TRUE(sheet->Create(&custom, kSheetStyle, WS_EX_DLGMODALFRAME)) << i;
        const HWND p = page->m_hWnd;
        ASSERT_NE(p, nullptr) << i;
        EXPECT_GE(SorrelinGdiObjectCount(OBJ_FONT), start.fonts + 2) << i; // the page's and its light one
        const UINT letter = i % 2 ? 'Y' : 'X';
        pick(p, kCommands, 0);
        press(p, kHotKey);
        chord({VK_CONTROL, VK_SHIFT}, letter);
        press(p, kAssign);
        press(p, kHotKey);
        chord({VK_CONTROL}, 'N'); // New's own: refused
        press(p, kAssign);
        run();
        EXPECT_EQ(text(p, kAssignedTo), "New") << i;
        if (i > 0) { // the last time's letter, after F2 (its row known once listed)
            pick(p, kKeys, 2);
            press(p, kRemove);
            run();
        }
        RECT close;
        const HWND ok = GetDlgItem(sheet->m_hWnd, IDOK);
        GetClientRect(ok, &close);
        click(ok, close.right / 2, close.bottom / 2);
        run();
        EXPECT_FALSE(IsWindow(p)) << i;
        delete page;
        // Ctrl+N, F2, Ctrl+Q and this time's letter.
        const std::vector<ACCEL> now = table_of(custom.m_hAccelTable);
        ASSERT_EQ(now.size(), 4u) << i;
        EXPECT_EQ(now[3].key, letter) << i;
        EXPECT_EQ(now[3].fVirt, FVIRTKEY | FCONTROL | FSHIFT) << i;
        EXPECT_EQ(now[3].cmd, 100) << i;
        clear_log();
        // The first opening makes state kept for the process (the tables
        // of sheets, tabs and dialogs, the system brushes, the script's
        // queues): heap blocks count from after it.
        if (i == 0) start.blocks = counts().blocks;
        if (i % 10 == 9) {
            EXPECT_EQ(counts(), start) << "after " << i + 1 << " openings";
        }
    }
    custom.DestroyWindow();
}

} // namespace
