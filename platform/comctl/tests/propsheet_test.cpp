// Property sheets through PropertySheetA with plain dialog procedures: the
// pages' notifications and answers, page callbacks, records given by
// handle, pages made children, and sheets that cannot be made.
#include "sheet_fixture.h"

#include "sorrelin/gdi/testing.h"

#include <functional>

using sheettest::page_template;

namespace {

// What the page procedure and page callback heard, in order, as a word and the page's id, such as
// "kill 1". The tests compare it whole, so an extra or misplaced message fails them.
std::vector<std::string> trail;
// The answers page_proc gives: the first to PSN_KILLACTIVE for any page, the second to PSN_APPLY
// for page 2 alone.
LRESULT kill_answer = 0, apply_answer = 0;

std::string code_name(UINT code) {
    switch (code) {
    case PSN_SETACTIVE: return "set";
    case PSN_KILLACTIVE: return "kill";
    case PSN_APPLY: return "apply";
    case PSN_RESET: return "reset";
    // Notification codes are negative numbers held in a UINT; the cast makes an unexpected one
    // readable in the trail.
    default: return std::to_string(static_cast<int>(code));
    }
}

INT_PTR CALLBACK page_proc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* psp = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
        // Later messages do not carry the page's record, so the id is kept in the dialog for
        // WM_NOTIFY to read.
        SetWindowLongPtrA(page, DWLP_USER, psp->lParam);
        trail.push_back("init " + std::to_string(psp->lParam));
        return TRUE;
    }
    if (message != WM_NOTIFY) return FALSE;
    const auto* n = reinterpret_cast<const PSHNOTIFY*>(lParam);
    const LONG_PTR id = GetWindowLongPtrA(page, DWLP_USER);
    // PSN_APPLY has a nonzero lParam when the sheet is closing by OK and zero for Apply, logged as
    // "ok" and "now".
    trail.push_back(code_name(n->hdr.code) + " " + std::to_string(id) +
                    (n->hdr.code == PSN_APPLY ? (n->lParam ? " ok" : " now") : ""));
    EXPECT_EQ(n->hdr.hwndFrom, GetParent(page));
    LRESULT answer = 0;
    if (n->hdr.code == PSN_KILLACTIVE) answer = kill_answer;
    if (n->hdr.code == PSN_APPLY && id == 2) answer = apply_answer;
    // A dialog procedure answers through DWLP_MSGRESULT and returns TRUE. Zero is stored as well,
    // so an earlier refusal does not linger.
    SetWindowLongPtrA(page, DWLP_MSGRESULT, answer);
    return TRUE;
}

// Zero in answer to PSPCB_CREATE stops the page from being made. Any other message is logged as a
// release.
UINT CALLBACK page_callback(HWND, UINT message, PROPSHEETPAGEA* psp) {
    trail.push_back((message == PSPCB_CREATE ? "create " : "release ") + std::to_string(psp->lParam));
    return psp->lParam != 9; // page 9 refuses to be made
}

struct Sheet : sheettest::TabLog {
    // Each page's pResource points into one of these buffers. Growing the outer vector moves the
    // inner ones without moving their data, so the pointers hold until templates is cleared.
    std::vector<std::vector<uint16_t>> templates;
    std::vector<PROPSHEETPAGEA> pages;
    void SetUp() override {
        TabLog::SetUp();
        trail.clear();
        kill_answer = apply_answer = 0;
    }
    void add(std::vector<uint16_t> t, LPARAM id, const char* title = nullptr) {
        templates.push_back(std::move(t));
        PROPSHEETPAGEA p{};
        p.dwSize = sizeof p;
        p.dwFlags = PSP_DLGINDIRECT | PSP_USECALLBACK | (title ? PSP_USETITLE : 0);
        p.pResource = reinterpret_cast<LPCDLGTEMPLATEA>(templates.back().data());
        p.pszTitle = title;
        p.pfnDlgProc = page_proc;
        p.lParam = id;
        p.pfnCallback = page_callback;
        pages.push_back(p);
    }
    // The header points into pages and copies its size, so it must be made after the last add.
    PROPSHEETHEADERA header(DWORD flags = 0, UINT start = 0) {
        PROPSHEETHEADERA h{};
        h.dwSize = sizeof h;
        h.dwFlags = PSH_PROPSHEETPAGE | flags;
        h.hwndParent = parent;
        h.pszCaption = "Sheet";
        h.nPages = static_cast<UINT>(pages.size());
        h.nStartPage = start;
        h.ppsp = pages.data();
        return h;
    }
    // Page 1 is a captioned popup, to show that the sheet turns it into a plain child. Page 3's
    // title differs from its template's caption, to show which one wins.
    void three() {
        add(page_template(WS_POPUP | WS_CAPTION, 60, 30, "One"), 1);
        add(page_template(WS_CHILD, 60, 30, "Two"), 2);
        add(page_template(WS_CHILD, 60, 30, "Three"), 3, "Third");
    }
};

TEST_F(Sheet, AModalSheetRunsItsPagesAndReturnsWhatEndedIt) {
    three();
    kill_answer = 0;
    apply_answer = PSNRET_INVALID;
    // The steps are handed over before PropertySheetA because that call returns only once the
    // modal sheet has ended; they run while it is up.
    then([&] {
        const HWND sheet = GetActiveWindow();
        const auto tab = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
        EXPECT_FALSE(IsWindowEnabled(parent));
        char text[16] = {};
        TCITEMA item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(tab, TCM_GETITEMA, 2, reinterpret_cast<LPARAM>(&item));
        EXPECT_STREQ(text, "Third"); // the page's title, else its template's caption
        const auto page = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
        EXPECT_TRUE(GetWindowLongA(page, GWL_STYLE) & WS_CHILD);
        EXPECT_FALSE(GetWindowLongA(page, GWL_STYLE) & WS_CAPTION);
        EXPECT_TRUE(GetWindowLongA(page, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
        EXPECT_EQ(GetParent(page), sheet);
        // Goes from index 0 straight to 2, so page 2 is never made and its prepared refusal cannot
        // stop OK.
        EXPECT_TRUE(SendMessageA(sheet, PSM_SETCURSEL, 2, 0));
        key(VK_RETURN); // page 2 was never made: page 3's apply, then OK
    });
    PROPSHEETHEADERA first = header();
    EXPECT_EQ(PropertySheetA(&first), 1);
    pump();
    // Pages are made when first shown. Enter asks the current page to give way, then applies the
    // made pages in order. Page 2 hears nothing, yet its record is released with the others.
    const std::vector<std::string> expected{"create 1", "init 1", "set 1", "kill 1", "create 3", "init 3",
                                            "set 3",    "kill 3", "apply 1 ok", "apply 3 ok",
                                            "release 1", "release 2", "release 3"};
    EXPECT_EQ(trail, expected);
    EXPECT_TRUE(IsWindowEnabled(parent));
    EXPECT_EQ(GetActiveWindow(), parent);

    // Page 2's refusal shows it and keeps the sheet; Escape resets.
    trail.clear();
    then([&] {
        const HWND sheet = GetActiveWindow();
        EXPECT_TRUE(SendMessageA(sheet, PSM_SETCURSEL, 1, 0));
        // Marks the current page as changed, which enables Apply.
        SendMessageA(sheet, PSM_CHANGED, SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0), 0);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheet, ID_APPLY_NOW)));
        // Page 1 is in front when Apply comes, so the sheet has to switch to page 2 to show the
        // refusal.
        EXPECT_TRUE(SendMessageA(sheet, PSM_SETCURSEL, 0, 0));
        SendMessageA(sheet, WM_COMMAND, ID_APPLY_NOW, 0);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheet, ID_APPLY_NOW))); // refused: still to apply
        key(VK_ESCAPE);
    });
    PROPSHEETHEADERA h = header();
    EXPECT_EQ(PropertySheetA(&h), 0);
    pump();
    // Apply sends kill 1, then apply to pages 1 and 2; the refusal brings set 2. Escape resets the
    // two made pages without another kill, and page 3 is just released.
    const std::vector<std::string> second{"create 1", "init 1", "set 1",     "kill 1",    "create 2",
                                          "init 2",   "set 2",  "kill 2",    "set 1",     "kill 1",
                                          "apply 1 now", "apply 2 now", "set 2", "reset 1", "reset 2",
                                          "release 1", "release 2", "release 3"};
    EXPECT_EQ(trail, second);
}

TEST_F(Sheet, PagesByHandleAndAVetoedChange) {
    three();
    HPROPSHEETPAGE handles[3];
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(handles[i] = CreatePropertySheetPageA(&pages[static_cast<size_t>(i)]), nullptr);
    // A record no sheet takes is freed by its owner.
    HPROPSHEETPAGE spare = CreatePropertySheetPageA(&pages[0]);
    EXPECT_TRUE(DestroyPropertySheetPage(spare));
    // Making a record calls nothing; only freeing it is heard.
    EXPECT_EQ(trail, (std::vector<std::string>{"release 1"}));
    trail.clear();
    // Start index 1 is page 2, so it is the first and only page made here.
    PROPSHEETHEADERA h = header(PSH_MODELESS | PSH_NOAPPLYNOW, 1);
    // header() sets this flag to have ppsp read; it must be cleared for the handles to be used.
    h.dwFlags &= ~PSH_PROPSHEETPAGE;
    h.phpage = handles;
    // A modeless sheet returns its window at once, or -1 on failure.
    const INT_PTR made = PropertySheetA(&h);
    ASSERT_NE(made, -1);
    const auto sheet = reinterpret_cast<HWND>(made);
    EXPECT_EQ(GetDlgItem(sheet, ID_APPLY_NOW), nullptr);
    kill_answer = TRUE;
    // The refused change must leave both the page and the selected tab where they were.
    EXPECT_FALSE(SendMessageA(sheet, PSM_SETCURSEL, 0, 0));
    const auto tab = reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
    EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 1);
    kill_answer = 0;
    SendMessageA(sheet, WM_CLOSE, 0, 0); // as Cancel
    // No current page is how a modeless sheet tells its owner that it has ended; the owner then
    // destroys the window.
    EXPECT_EQ(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0), 0);
    EXPECT_EQ(SendMessageA(sheet, PSM_GETRESULT, 0, 0), 0);
    DestroyWindow(sheet);
    // The one kill is the vetoed change: closing sends only a reset. The sheet took over the three
    // handles, so the test does not free them.
    EXPECT_EQ(trail, (std::vector<std::string>{"create 2", "init 2", "set 2", "kill 2", "reset 2",
                                               "release 1", "release 2", "release 3"}));
}

TEST_F(Sheet, SheetsThatCannotBeMadeLeaveNothing) {
    // Taken before any sheet is tried, so each failed attempt can be checked for leftover windows
    // and GDI objects.
    const int windows = SorrelinWindowCount(), objects = SorrelinGdiObjectCount(0);
    std::vector<uint16_t> bad = page_template(WS_CHILD, 60, 30, "Bad");
    bad[0] = 1; // the extended form, which is refused
    bad[1] = 0xFFFF;
    struct Case {
        const char* what;
        std::function<void(Sheet&)> pages;
    };
    const Case cases[] = {
        {"no pages", [](Sheet&) {}},
        {"a refused template", [&](Sheet& s) {
             // The bad template comes fourth, behind three good pages, so the sheet must fail even
             // though that page would not be shown first.
             s.three();
             s.add(bad, 4);
         }},
        {"a first page refusing", [](Sheet& s) {
             // page_callback turns down id 9, and the good page after it must not rescue the
             // sheet.
             s.add(page_template(WS_CHILD, 60, 30, "Nine"), 9);
             s.add(page_template(WS_CHILD, 60, 30, "Two"), 2);
         }},
        {"an unknown control atom", [](Sheet& s) {
             auto t = page_template(WS_CHILD, 60, 30, "Odd");
             // This relies on page_template putting its last control's class atom third from the
             // end; a change to that layout must be followed here.
             t[t.size() - 3] = 0x0099;
             s.add(t, 5);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The page records point into templates, so both are emptied together before the next
        // case.
        templates.clear();
        pages.clear();
        trail.clear();
        c.pages(*this);
        // A modal sheet that fails must return at once too, and must not leave its parent
        // disabled.
        for (DWORD flags : {0u, static_cast<DWORD>(PSH_MODELESS)}) {
            PROPSHEETHEADERA h = header(flags);
            EXPECT_EQ(PropertySheetA(&h), -1);
            EXPECT_EQ(SorrelinWindowCount(), windows);
            EXPECT_EQ(SorrelinGdiObjectCount(0), objects);
            EXPECT_TRUE(IsWindowEnabled(parent));
        }
    }
    // The sheet's window class is global: one made directly has no sheet.
    EXPECT_EQ(CreateWindowExA(0, "SorrelinPropertySheet", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);
    EXPECT_EQ(SorrelinWindowCount(), windows);
}

} // namespace
