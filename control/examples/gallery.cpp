// gallery --png FILE: draws one sheet of the library's controls in their
// states (the dialog SHEET of gallery.sres, beside the program, and its
// bitmaps, with colour pickers to its right, a frame of toolbars below, one
// with its flyout open, a floating toolbar beside them, and a settings
// sheet of two pages under that with the other pickers beside it, and the
// value sets and a selection bar under the pickers) and writes it as a PNG
// picture; then the same sheet while the flyout button is dragged, beside
// it with "-drag" before the extension; the toolbar manager and its name
// dialog go to a third picture (FILE.manager.png for FILE.png), the
// keyboard page in its customise sheet to FILE.keyboard.png. What lies past
// the 1024 by 768 screen is cut from a picture.
#include "control.h"

#include "sorrelin/gdi/testing.h"
#include "sorrelin/user/testing.h"
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/files.h"
#include "sorrelin/win32/resources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The picture of rectangle (screen) written to file, while flyout (may be
// null) is open.
struct Shot {
    const char* file;
    RECT rect;
    YFlyout* flyout;
    BOOL ok;
};

void write_shot(void* context) {
    auto* shot = static_cast<Shot*>(context);
    if (shot->flyout) shot->flyout->UpdateWindow(); // scripted steps come before painting
    int sw = 0, sh = 0;
    const DWORD* screen = SorrelinScreenBits(&sw, &sh);
    // Only what lies on the screen was drawn: the rest is cut, never read
    // past the screen's rows.
    RECT r{};
    const RECT all{0, 0, sw, sh};
    if (!IntersectRect(&r, &shot->rect, &all)) {
        shot->ok = FALSE;
        return;
    }
    if (!EqualRect(&r, &shot->rect)) std::fprintf(stderr, "gallery: %s cut to the screen\n", shot->file);
    shot->ok = SorrelinWritePng(shot->file, screen + r.top * sw + r.left, r.right - r.left, r.bottom - r.top, sw);
}

INT_PTR CALLBACK sheet_procedure(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

std::string beside_program(const char* file) {
    char path[4096];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string dir = n > 0 && n < sizeof path ? std::string(path, n) : std::string();
    const size_t slash = dir.rfind('/');
    dir = slash == std::string::npos ? "." : dir.substr(0, slash);
    return dir + "/" + file;
}

// The unit fields with a value each, in their own units where they have
// them.
void show_unit_fields(HWND sheet) {
    auto field = [sheet](int id) {
        return dynamic_cast<YUnitEdit*>(CWnd::FromHandle(GetDlgItem(sheet, id)));
    };
    if (YUnitEdit* f = field(111)) f->SetValue(1.5);
    if (YUnitEdit* f = field(113)) {
        unsigned ft = UNITBOOK_UNIT_FOOT, in = UNITBOOK_UNIT_INCH;
        f->SetLocalUnits(&ft, &in, nullptr);
        f->SetUnitDisplayMode(UDM_DEFAULTFORMAT);
        f->SetValue(66 * 0.0254);
    }
    if (YUnitEdit* f = field(115)) {
        unsigned degree = UNITBOOK_UNIT_DEGREE, minute = UNITBOOK_UNIT_MINUTE, second = UNITBOOK_UNIT_SECOND;
        f->SetLocalUnits(&degree, &minute, &second);
        f->SetUnitDisplayMode(UDM_DEFAULTFORMAT);
        f->SetValue((30 + 15 / 60.0 + 10 / 3600.0) * 3.14159265358979323846 / 180);
    }
    if (YUnitEdit* f = field(117)) f->SetValue(2.5);
    auto box = [sheet](int id) { return dynamic_cast<YUnitComboBox*>(CWnd::FromHandle(GetDlgItem(sheet, id))); };
    if (YUnitComboBox* b = box(121)) {
        b->AddString("1.500 m");
        b->AddString("12.000 m");
        b->SetValue(1.5);
    }
    if (YUnitComboBox* b = box(122)) b->SetValue(0.25);
    if (YUnitComboBox* b = box(123)) b->SetValue(3.14159265358979323846 / 4);
    if (YUnitComboBox* b = box(124)) b->SetValue(0.75);
    if (YUnitComboBox* b = box(125)) b->SetValue(0.00035);
}

// The time and date fields beside their labels (pixels of the sheet's
// 6x13 dialog units: rows at 146 and 164 units).
struct Fields {
    CTimeControl plain_time{9, 5}, sunken_time{13, 7};
    CDateControl plain_date{3, 4, 2026}, european_date{12, 31, 1999};
    void show(HWND sheet) {
        CWnd* parent = CWnd::FromHandle(sheet);
        plain_time.Create(105, 237, WS_VISIBLE, parent, 401);
        sunken_time.Create(190, 237, WS_VISIBLE | FCS_3DBORDER, parent, 402);
        plain_date.Create(105, 266, WS_VISIBLE, parent, 403);
        european_date.Create(105, 266 + 22, WS_VISIBLE, parent, 404);
        int day_month_year = 1;
        european_date.SetSettings(nullptr, nullptr, nullptr, nullptr, &day_month_year);
    }
};
// A frame below the sheet with toolbars: the button states in one row,
// then a toolbar of sections; their images from categories of the sheet's
// glyph; at the right a bar of one flyout button (flyout (out)); beside
// the frame a floating toolbar in its floating frame (floating (out)). The
// frame's bottom edge (out).
CCustomFrame* show_toolbars(HMODULE sheet, const RECT& below, LONG& bottom, YToolBar*& flyout,
                            CWnd*& floating) {
    auto* frame = new CCustomFrame;
    const char* names[] = {"Normal", "Pressed", "Checked", "Disabled", "Indeterminate", "Disabled checked"};
    for (UINT id = 1; id <= 6; ++id)
        frame->AddCategory(names[id - 1], 300, 300, 300, 300, &id, 1, sheet, nullptr);
    const LONG width = below.right - below.left;
    if (!frame->Create(nullptr, "toolbars", WS_POPUP | WS_VISIBLE | WS_BORDER,
                       RECT{below.left, below.bottom, below.left + width, below.bottom + 64})) {
        delete frame;
        return nullptr;
    }
    frame->m_bToolTips = FALSE;
    auto* states = new YToolBar;
    auto* sections = new YToolBar;
    flyout = new YToolBar;
    states->m_bAutoDelete = sections->m_bAutoDelete = flyout->m_bAutoDelete = TRUE;
    // Made first, so that it takes the frame's whole height.
    const UINT flyout_ids[] = {1, 3, 5};
    flyout->Create(frame, "flyout", flyout_ids, 1, -1, static_cast<DWORD>(-1), WS_CHILD | WS_VISIBLE | CBRS_RIGHT);
    flyout->AddFlyout(0, flyout_ids, 3);
    const UINT state_ids[] = {1, 2, 3, 4, 5, 6};
    const UINT section_ids[] = {1, 0, 1, 1, 0, 1};
    states->Create(frame, "states", state_ids, 6, -1, static_cast<DWORD>(-1),
                   WS_CHILD | WS_VISIBLE | CBRS_TOP);
    sections->Create(frame, "sections", section_ids, 6, -1, static_cast<DWORD>(-1),
                     WS_CHILD | WS_VISIBLE | CBRS_TOP);
    const UINT styles[] = {
        0, TBBS_PRESSED, TBBS_CHECKED, TBBS_DISABLED, TBBS_INDETERMINATE, TBBS_CHECKED | TBBS_DISABLED};
    for (int i = 0; i < 6; ++i)
        states->_SetButtonStyle(i, styles[i]);
    frame->RecalcLayout();
    bottom = below.bottom + 64;
    try {
        frame->EnableDocking(CBRS_ALIGN_ANY);
        auto* loose = new YToolBar;
        loose->m_bAutoDelete = TRUE;
        const UINT loose_ids[] = {1, 3, 0, 5, 0, 6};
        if (loose->Create(frame, "floating", loose_ids, 6, -1, CBRS_ALIGN_ANY, WS_CHILD | WS_VISIBLE | CBRS_TOP)) {
            frame->FloatControlBar(loose, CPoint(below.left + width + 8, below.bottom));
            floating = loose->GetParentFrame();
        } else {
            delete loose;
        }
    } catch (CException* e) {
        e->Delete(); // the picture without it
    }
    return frame;
}

CCustomFrame* show_main_frame(HMODULE sheet, const RECT& at) {
    auto* frame = new CCustomFrame;
    const char* names[] = {"Draw", "Modify", "View", "Measure", "Layers", "Text"};
    for (UINT id = 1; id <= 6; ++id)
        frame->AddCategory(names[id - 1], 300, 300, 300, 300, &id, 1, sheet, nullptr);
    if (!frame->Create(nullptr, "Main frame", WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_BORDER,
                       RECT{at.left, at.top, at.left + 208, at.top + 140})) {
        delete frame;
        return nullptr;
    }
    frame->m_bToolTips = FALSE;
    frame->m_bCustomizing = TRUE;
    const UINT first[] = {1, 3, 0, 5};
    const UINT second[] = {6, 2};
    const UINT side[] = {1, 0, 3};
    YToolBar* bars[3] = {new YToolBar, new YToolBar, new YToolBar};
    const UINT* ids[] = {first, second, side};
    const int counts[] = {4, 2, 3};
    for (int i = 0; i < 3; ++i) {
        bars[i]->m_bAutoDelete = TRUE;
        if (!bars[i]->Create(frame, "bar", ids[i], counts[i], -1, CBRS_ALIGN_ANY, WS_CHILD | WS_VISIBLE | CBRS_TOP))
            return frame;
    }
    frame->DockControlBar(bars[0]);
    frame->DockControlBarToRight(bars[1], bars[0]);
    frame->DockControlBar(bars[2], AFX_IDW_DOCKBAR_LEFT);
    frame->RecalcLayout();
    frame->SendMessage(WM_NCACTIVATE, TRUE);
    return frame;
}

// Two small trees: the first focused, its caret on a child; the second
// with a drop highlight and its selection kept while unfocused.
void show_trees(HWND sheet) {
    for (int id : {301, 302}) {
        auto* tree = dynamic_cast<YTreeView*>(CWnd::FromHandle(GetDlgItem(sheet, id)));
        if (!tree) continue;
        HTREEITEM parts = tree->InsertItem(TVI_ROOT, "Parts", TVI_LAST, 0, 0);
        HTREEITEM bolt = tree->InsertItem(parts, "Bolt", TVI_LAST, 0, 1);
        HTREEITEM nut = tree->InsertItem(parts, "Nut", TVI_LAST, 0, 2);
        tree->InsertItem(nut, "M8", TVI_LAST, 0, 3);
        HTREEITEM views = tree->InsertItem(TVI_ROOT, "Views", TVI_LAST, 0, 4);
        tree->InsertItem(views, "Top", TVI_LAST, 0, 5);
        tree->InsertItem(TVI_ROOT, "Notes", TVI_LAST, 0, 6);
        tree->Expand(parts, TVE_EXPAND);
        tree->SetCurSel(id == 301 ? bolt : views);
        if (id == 302) tree->SelectDropTarget(nut);
    }
    SetFocus(GetDlgItem(sheet, 301));
}

// The owner-drawn lists in a row under the rest, in a host window of the
// framework so that their drawing is reflected to them: line styles (one
// selected), weights, patterns with the text item selected, and the
// check-list box with a ticked item and the selection.
class ListHost : public CWnd {
  public:
    YBitmapListBox styles;
    YWeightListBox weights;
    YPatternListBox patterns;
    YCheckBox checks;
};

void show_lists(HWND sheet, ListHost& host) {
    if (!host.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 4, 240, 520, 80, sheet, nullptr)) return;
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT;
    if (host.styles.Create(style, CRect(0, 0, 119, 70), &host, 1))
        for (int id = 213; id <= 216; ++id)
            host.styles.AddBitmap(id);
    host.styles.SetCurSel(1);
    if (host.weights.Create(style, CRect(126, 0, 245, 70), &host, 2))
        for (int id = 155; id <= 158; ++id)
            host.weights.AddBitmap(id);
    host.weights.SetCurSel(2);
    if (host.patterns.Create(style, CRect(252, 0, 371, 70), &host, 3)) {
        for (int id = 167; id <= 169; ++id)
            host.patterns.AddBitmap(id);
        host.patterns.AddBitmap(-1);
    }
    host.patterns.SetCurSel(3);
    if (host.checks.Create(style | LBS_HASSTRINGS, CRect(378, 0, 497, 70), &host, 4)) {
        host.checks.AddString("Standard");
        host.checks.AddString("Drawing");
        host.checks.AddString("Views");
    }
    host.checks.SetCheck(0, 1);
    host.checks.SetCurSel(1);
}

// A settings sheet as a client makes it: one tree item a page. (Its
// buttons keep the places the property sheet gave them, left of the
// widened sheet's right edge.)
class GallerySettings : public CSettingsSheet {
  public:
    GallerySettings() : CSettingsSheet("Settings") {}
    void fill() {
        HTREEITEM units = insert(TVI_ROOT, "Units");
        insert(units, "Distance");
        insert(TVI_ROOT, "Display");
        ::SendMessageA(m_hWndTree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(units));
        ::SendMessageA(m_hWndTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(units));
    }

  private:
    HTREEITEM insert(HTREEITEM parent, const char* text) {
        TV_INSERTSTRUCTA in{};
        in.hParent = parent;
        in.hInsertAfter = TVI_LAST;
        in.item.mask = TVIF_TEXT;
        in.item.pszText = const_cast<char*>(text);
        return reinterpret_cast<HTREEITEM>(::SendMessageA(m_hWndTree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)));
    }
};

// The toolbars' frame at the top left with its customise sheet under it,
// the mouse over the palette's first button (its prompt shown), written
// beside the gallery's picture as <stem>.customize.png.
BOOL show_customize_sheet(CCustomFrame& frame, const char* file) {
    frame.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!frame.DisplayCustomizeDialog() || !frame.m_hWndCustomizePage) return TRUE; // nothing to show
    const HWND sheet = GetParent(frame.m_hWndCustomizePage);
    RECT f{}, w{};
    GetWindowRect(frame.m_hWnd, &f);
    SetWindowPos(sheet, nullptr, 0, f.bottom + 4, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetActiveWindow(sheet);
    SorrelinPump();
    auto* page = dynamic_cast<YToolbarButtonsPage*>(CWnd::FromHandlePermanent(frame.m_hWndCustomizePage));
    const auto* first = page && page->m_arrCategories.GetSize()
                            ? static_cast<const YButtonsCategory*>(page->m_arrCategories[0])
                            : nullptr;
    if (first && first->pPalette) {
        RECT p{};
        first->pPalette->GetWindowRect(&p);
        SorrelinScriptMouse(SORRELIN_MOUSE_MOVE, SORRELIN_BUTTON_LEFT, p.left + 10, p.top + 8, FALSE);
        SorrelinPump();
    }
    GetWindowRect(sheet, &w);
    Shot shot{nullptr, RECT{0, 0, w.right, w.bottom}, nullptr, FALSE};
    std::string name(file);
    const size_t dot = name.rfind(".png");
    name = (dot == std::string::npos ? name : name.substr(0, dot)) + ".customize.png";
    shot.file = name.c_str();
    write_shot(&shot);
    SendMessageA(sheet, WM_CLOSE, 0, 0);
    SorrelinPump();
    return shot.ok;
}

// A frame at the top-left of below (in) with a dialog bar docked at its top: its own button and
// edit, a section of three buttons (one checked, one with a drop-down
// part) and a section of a push button and a disabled button; the bar's
// separators between them.
CCustomFrame* show_dialog_bar(HMODULE sheet, const RECT& below) {
    auto* frame = new CCustomFrame;
    if (!frame->Create(nullptr, "dialog bar", WS_POPUP | WS_VISIBLE | WS_BORDER,
                       RECT{below.left, below.top, below.left + 300, below.top + 40})) {
        delete frame;
        return nullptr;
    }
    const HINSTANCE old = AfxGetResourceHandle();
    AfxSetResourceHandle(sheet);
    auto* bar = new YDialogBar;
    bar->m_bAutoDelete = TRUE;
    if (bar->Create(frame, "DBAR", WS_CHILD | WS_VISIBLE | CBRS_TOP, 0xE840)) {
        for (const char* name : {"DSECTION1", "DSECTION2"}) {
            auto* section = new YSectionDlg(name);
            if (section->Create(name, bar))
                bar->InsertDialog(section, sheet, -1, TRUE);
            else
                delete section;
        }
        frame->RecalcLayout();
    } else {
        delete bar;
    }
    AfxSetResourceHandle(old);
    return frame;
}

// The keyboard page as the customise sheet's second page over a hidden
// frame: File's command New chosen, its two keys listed, Ctrl+Shift+X
// typed into the focused field; written beside the gallery's picture as
// <stem>.keyboard.png.
BOOL show_keyboard_page(const char* file) {
    auto* frame = new CCustomFrame;
    if (!frame->Create(nullptr, "keys", WS_POPUP, RECT{0, 0, 300, 100})) {
        delete frame;
        return TRUE; // nothing to show
    }
    YCategoryList categories;
    for (const char* name : {"File", "Edit"}) {
        auto* c = new YCategory;
        c->hInstance = nullptr;
        c->strName = name;
        categories.Add(c);
    }
    for (UINT id : {100u, 101u})
        categories.GetAt(0)->arrIDs.Add(id);
    categories.GetAt(0)->arrNames.Add("New");
    categories.GetAt(0)->arrNames.Add("Open");
    auto* sheet = new YCustomizeDlg(frame, 1);
    for (const ACCEL& a : {ACCEL{FVIRTKEY | FCONTROL, 'N', 100}, ACCEL{FVIRTKEY, VK_F2, 100},
                           ACCEL{FVIRTKEY | FCONTROL, 'O', 101}})
        sheet->m_accelerators.Add(&a);
    auto* page = static_cast<CKeyboardPage*>(RUNTIME_CLASS(CKeyboardPage)->CreateObject());
    page->m_pCategories = &categories;
    page->m_pAccelerators = &sheet->m_accelerators;
    sheet->AddPage(page);
    BOOL ok = TRUE;
    if (sheet->Create(frame, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, WS_EX_DLGMODALFRAME) &&
        page->m_hWnd) {
        sheet->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        const HWND commands = GetDlgItem(page->m_hWnd, 1002);
        SendMessageA(commands, LB_SETCURSEL, 0, 0);
        SendMessageA(page->m_hWnd, WM_COMMAND, MAKEWPARAM(1002, LBN_SELCHANGE), reinterpret_cast<LPARAM>(commands));
        SetFocus(GetDlgItem(page->m_hWnd, 1014));
        for (int vk : {VK_CONTROL, VK_SHIFT, static_cast<int>('X')})
            SorrelinScriptKey(static_cast<UINT>(vk), TRUE);
        for (int vk : {static_cast<int>('X'), VK_SHIFT, VK_CONTROL})
            SorrelinScriptKey(static_cast<UINT>(vk), FALSE);
        SorrelinPump();
        RECT w{};
        GetWindowRect(sheet->m_hWnd, &w);
        std::string name(file);
        const size_t dot = name.rfind(".png");
        name = (dot == std::string::npos ? name : name.substr(0, dot)) + ".keyboard.png";
        Shot shot{name.c_str(), w, nullptr, FALSE};
        write_shot(&shot);
        ok = shot.ok;
        if (!ok) std::fprintf(stderr, "gallery: cannot write %s\n", name.c_str());
        sheet->DestroyWindow(); // the sheet deletes itself
    } else if (!sheet->m_hWnd) {
        delete sheet;
    }
    delete page;
    frame->DestroyWindow();
    delete frame;
    return ok;
}

int usage() {
    std::fprintf(stderr, "usage: gallery --png FILE (and FILE-drag: a toolbar button being dragged)\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--png") != 0) return usage();
    InitCustomControls();
    HMODULE sheet = LoadLibraryExA(beside_program("gallery.sres").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!sheet) {
        std::fprintf(stderr, "gallery: cannot open gallery.sres\n");
        return 1;
    }
    AfxSetResourceHandle(sheet); // where the buttons find their images
    HWND dialog = CreateDialogParamA(sheet, "SHEET", nullptr, sheet_procedure, 0);
    if (!dialog) {
        std::fprintf(stderr, "gallery: cannot create the sheet (error %u)\n",
                     static_cast<unsigned>(GetLastError()));
        FreeLibrary(sheet);
        return 1;
    }
    show_unit_fields(dialog);
    Fields fields;
    fields.show(dialog);
    show_trees(dialog);
    ListHost lists;
    show_lists(dialog, lists);
    SetWindowPos(dialog, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT r;
    GetWindowRect(dialog, &r);
    // Colour pickers: a plain one, and one with every item and red chosen.
    YColorPicker plain, full;
    CWnd* owner = CWnd::FromHandle(dialog);
    plain.Create(owner, r.right + 8, r.top, WS_POPUP | WS_BORDER | WS_VISIBLE, 1);
    full.Create(owner, r.right + 8 + 133, r.top, WS_POPUP | WS_BORDER | WS_VISIBLE | 0x0007, 2);
    full.SetCurrentColor(0x0000FF);
    // An undo list with its three most recent steps selected, under the pickers.
    CUndoList undo;
    if (undo.Create(owner, 1, 5)) {
        for (const char* step : {"Move", "Rotate", "Scale", "Delete", "Copy", "Mirror"})
            undo.m_listBox.AddString(step);
        undo.m_listBox.SelItemRange(TRUE, 0, 2);
        undo.SetWindowPos(nullptr, r.right + 8, r.top + 180, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    SorrelinPump();
    const auto extend = [&r](const CWnd& w) {
        RECT q;
        if (!w.m_hWnd || !GetWindowRect(w.m_hWnd, &q)) return;
        if (q.right > r.right) r.right = q.right;
        if (q.bottom > r.bottom) r.bottom = q.bottom;
    };
    extend(plain);
    extend(full);
    extend(undo);
    YToolBar* flyout = nullptr;
    CWnd* floating = nullptr;
    CCustomFrame* toolbars = show_toolbars(sheet, r, r.bottom, flyout, floating);
    if (floating) extend(*floating);
    CPropertyPage units("PAGE1"), display("PAGE2");
    GallerySettings settings;
    settings.AddPage(&units);
    settings.AddPage(&display);
    if (settings.Create()) {
        settings.fill();
        settings.SetWindowPos(nullptr, 0, r.bottom + 4, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        extend(settings);
    }
    // The pickers right of the settings sheet, each in a state: a weight
    // and its field, a style named in its box, a scrolled text list with
    // the arrows' text item under it, and a pattern.
    YWeightDropdown weights;
    YTextDropdown texts;
    YStyleDropdown styles;
    YPatternDropdown patterns;
    YArrowDropdown arrows;
    weights.Create(owner);
    weights.SetWeight(0.00035);
    texts.Create(owner);
    for (const char* t : {"Annotation", "Border", "Centre line", "Dimension", "Hatch", "Hidden", "Title", "Text"})
        texts.AddString(t);
    texts.SetCurSel(6);
    styles.Create(owner);
    styles.SetIndex(6);
    patterns.Create(owner);
    patterns.SendMessageToDescendants(LB_SETCURSEL, 2, 0);
    arrows.Create(owner);
    arrows.SetIndex(6);
    {
        RECT below{0, r.bottom, 0, r.bottom};
        if (settings.m_hWnd) GetWindowRect(settings.m_hWnd, &below);
        const int x0 = below.right + 8, y0 = below.top;
        const auto place = [](CWnd& w, int x, int y) {
            if (w.m_hWnd) w.SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        };
        place(weights, x0, y0);
        place(styles, x0 + 133, y0);
        place(texts, x0 + 266, y0);
        place(arrows, x0 + 266, y0 + 95);
        place(patterns, x0 + 266 + 141, y0);
        SorrelinPump();
        for (CWnd* w : {static_cast<CWnd*>(&weights), static_cast<CWnd*>(&texts), static_cast<CWnd*>(&styles),
                        static_cast<CWnd*>(&patterns), static_cast<CWnd*>(&arrows)})
            extend(*w);
    }
    // The three combo boxes under the pickers: red chosen, a style chosen,
    // and a custom box with a bitmap item in its top group.
    CWnd comboHost;
    YColorComboBox colourCombo;
    YStyleComboBox styleCombo;
    YCustomComboBox customCombo;
    uint32_t glyph[8 * 8];
    for (int i = 0; i < 64; ++i)
        glyph[i] = (i % 8 == 0 || i % 8 == 7 || i < 8 || i >= 56) ? 0x000000 : 0xFFFFFF;
    HBITMAP itemBitmap = CreateBitmap(8, 8, 1, 32, glyph);
    if (comboHost.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, r.bottom + 4, 390, 30, nullptr, nullptr)) {
        const DWORD owned = WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
        if (colourCombo.Create(owned, CRect(4, 4, 124, 120), &comboHost, 1)) colourCombo.SetCurrentColor(0x0000FF);
        if (styleCombo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(132, 4, 252, 120), &comboHost, 2))
            styleCombo.SetDashStyle(kDashStyles[3]);
        if (customCombo.Create(owned, CRect(260, 4, 380, 120), &comboHost, 3)) {
            customCombo.AddItem("Layer 0", 0, itemBitmap);
            customCombo.AddItem("Walls", 1, nullptr);
            customCombo.SetCurSel(0);
        }
        SorrelinPump();
        extend(comboHost);
    }
    // A value set with its second cell selected, and a drop-down of the
    // same images beside it, under the pickers.
    const UINT shapes[] = {400, 401, 402, 403};
    YValueSet values, dropped;
    YValueSetDropdown dropdown;
    {
        const int y = r.bottom + 4;
        if (values.CreateEx(0, nullptr, nullptr, WS_POPUP | WS_VISIBLE, 4, y, 10, 10, dialog, nullptr)) {
            values.SetButtons(shapes, 4, 2, sheet);
            values.SizeToContent();
            values.SetCurSel(1);
        }
        if (dropped.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), owner, 502)) {
            dropped.SetButtons(shapes, 4, 4, sheet);
            dropped.SizeToContent();
            dropped.SetCurSel(2);
            if (dropdown.Create(owner, &dropped))
                dropdown.SetWindowPos(nullptr, 70, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        }
    }
    // A selection bar beside them, scrolled to button 8: both ends torn.
    CWnd selectHost;
    YSelectCntl selectBar;
    if (selectHost.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 170, r.bottom + 4, 10, 10, nullptr, nullptr) &&
        selectBar.Create(WS_CHILD | WS_VISIBLE | CBRS_TOP, &selectHost, nullptr, AFX_IDW_CONTROLBAR_FIRST + 0x10)) {
        const CSize size = selectBar.CalcFixedLayout(FALSE, TRUE);
        selectHost.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        selectBar.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        selectBar.SetCurSel(7, FALSE);
    }
    SorrelinPump();
    extend(values);
    extend(dropdown);
    if (selectHost.m_hWnd) extend(selectHost);
    // A main frame with a caption in customise mode (its caption stays
    // inactive), toolbars docked on top, side by side, and on the left; in
    // the free place right of the undo list.
    CCustomFrame* main_frame = show_main_frame(sheet, RECT{812, 180, 812, 180});
    // Right of the value sets and the selection bar.
    CCustomFrame* dialogBar = nullptr;
    if (values.m_hWnd) {
        RECT v, sel{0, 0, 192, 0};
        GetWindowRect(values.m_hWnd, &v);
        if (selectHost.m_hWnd) GetWindowRect(selectHost.m_hWnd, &sel);
        dialogBar = show_dialog_bar(sheet, RECT{sel.right + 8, v.top, sel.right + 8, v.top});
    }
    SorrelinPump();
    if (dialogBar) extend(*dialogBar);
    Shot shot{argv[2], r, nullptr, FALSE};
    if (flyout && flyout->IsFlyout(0)) {
        // The flyout opened by holding its button, its second command
        // highlighted by the keys; the sheet is written while it is open.
        shot.flyout = static_cast<YFlyout*>(flyout->m_arrFlyouts[0]);
        CRect b;
        flyout->GetItemRect(0, &b);
        flyout->MapWindowPoints(nullptr, &b);
        SorrelinScriptMouse(SORRELIN_MOUSE_PRESS, SORRELIN_BUTTON_LEFT, b.left + 5, b.top + 5, FALSE);
        SorrelinScriptWait(static_cast<DWORD>(YToolBar::GetFlyoutTime()) + 50);
        SorrelinScriptMouse(SORRELIN_MOUSE_RELEASE, SORRELIN_BUTTON_LEFT, b.left + 5, b.top + 5, FALSE);
        for (UINT vk : {VK_DOWN, VK_DOWN}) {
            SorrelinScriptKey(vk, TRUE);
            SorrelinScriptKey(vk, FALSE);
        }
        SorrelinScriptCall(write_shot, &shot);
        SorrelinScriptKey(VK_ESCAPE, TRUE);
        SorrelinScriptKey(VK_ESCAPE, FALSE);
        SorrelinPump();
    } else {
        write_shot(&shot);
    }
    // A second sheet, FILE with "-drag" before its extension: the flyout
    // button dragged in customise mode, its frame on the screen.
    std::string drag_file = argv[2];
    const size_t dot = drag_file.rfind('.');
    drag_file.insert(dot == std::string::npos || drag_file.find('/', dot) != std::string::npos ? drag_file.size() : dot,
                     "-drag");
    Shot drag{drag_file.c_str(), r, nullptr, TRUE};
    if (flyout && toolbars) {
        toolbars->m_bCustomizing = TRUE;
        CRect b;
        flyout->GetItemRect(0, &b);
        flyout->MapWindowPoints(nullptr, &b);
        SorrelinScriptMouse(SORRELIN_MOUSE_PRESS, SORRELIN_BUTTON_LEFT, b.left + 5, b.top + 5, FALSE);
        SorrelinScriptMouse(SORRELIN_MOUSE_MOVE, SORRELIN_BUTTON_LEFT, b.left - 60, b.top + 30, FALSE);
        SorrelinScriptCall(write_shot, &drag);
        // The right button ends it without a drop.
        SorrelinScriptMouse(SORRELIN_MOUSE_PRESS, SORRELIN_BUTTON_RIGHT, b.left - 60, b.top + 30, FALSE);
        SorrelinScriptMouse(SORRELIN_MOUSE_RELEASE, SORRELIN_BUTTON_RIGHT, b.left - 60, b.top + 30, FALSE);
        SorrelinScriptMouse(SORRELIN_MOUSE_RELEASE, SORRELIN_BUTTON_LEFT, b.left - 60, b.top + 30, FALSE);
        SorrelinPump();
        toolbars->m_bCustomizing = FALSE;
    }
    BOOL ok = shot.ok && drag.ok;
    lists.DestroyWindow();
    if (settings.m_hWnd) settings.DestroyWindow();
    plain.DestroyWindow();
    full.DestroyWindow();
    if (undo.m_hWnd) undo.DestroyWindow();
    for (CWnd* w : {static_cast<CWnd*>(&weights), static_cast<CWnd*>(&texts), static_cast<CWnd*>(&styles),
                    static_cast<CWnd*>(&patterns), static_cast<CWnd*>(&arrows)})
        if (w->m_hWnd) w->DestroyWindow();
    if (comboHost.m_hWnd) comboHost.DestroyWindow();
    DeleteObject(itemBitmap);
    if (dropdown.m_hWnd) dropdown.DestroyWindow();
    if (values.m_hWnd) values.DestroyWindow();
    if (selectHost.m_hWnd) selectHost.DestroyWindow();
    DestroyWindow(dialog);
    if (toolbars && ok) ok = show_customize_sheet(*toolbars, argv[2]);
    for (CCustomFrame* f : {toolbars, main_frame}) {
        if (!f) continue;
        f->DestroyWindow();
        delete f;
    }
    if (dialogBar) {
        dialogBar->DestroyWindow();
        delete dialogBar;
    }
    // A second picture, FILE's name with ".manager" before its extension:
    // the toolbar manager over a hidden frame of its own, its second
    // toolbar selected, and the new-toolbar name dialog beside it with a
    // name typed.
    auto* managed = new CCustomFrame;
    YToolbarNameDlg name;
    HMODULE widgets = LoadLibraryExA(beside_program("../widgetres.vlt").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (managed->Create(nullptr, "managed", WS_POPUP, RECT{0, 0, 300, 100})) {
        managed->EnableDocking(CBRS_ALIGN_ANY);
        const UINT standard[] = {100, 101, 0, 102}, drawing[] = {103, 104};
        for (const char* title : {"Standard", "Drawing", "Dimensions"}) {
            auto* bar = new YToolBar;
            const bool first = title[0] == 'S';
            if (!bar->Create(managed, title, first ? standard : drawing, first ? 4 : 2, -1, CBRS_ALIGN_ANY,
                             WS_CHILD | WS_VISIBLE | CBRS_TOP)) {
                delete bar;
                continue;
            }
            bar->m_bAutoDelete = TRUE;
            if (first) bar->SetDefaultButtons(standard, 4);
            if (title[0] == 'D' && title[1] == 'i') bar->ShowWindow(SW_HIDE);
            managed->DockControlBar(bar);
        }
        if (managed->DisplayToolbarManager()) {
            const HWND manager = managed->m_hWndToolbarManager;
            SendDlgItemMessageA(manager, 1014, LB_SETCURSEL, 1, 0);
            SendMessageA(manager, WM_COMMAND, MAKEWPARAM(1014, LBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(GetDlgItem(manager, 1014)));
            SetWindowPos(manager, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            SorrelinPump();
            RECT m;
            GetWindowRect(manager, &m);
            RECT both = m;
            if (widgets) {
                AfxSetResourceHandle(widgets);
                if (name.Create(142, CWnd::FromHandle(manager))) {
                    SetDlgItemTextA(name.m_hWnd, 1015, "Hatching");
                    name.SetWindowPos(nullptr, m.right + 8, m.top, 0, 0,
                                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
                }
                AfxSetResourceHandle(sheet);
            }
            SorrelinPump();
            RECT n;
            if (name.m_hWnd && GetWindowRect(name.m_hWnd, &n)) both.right = n.right;
            const std::string file = argv[2];
            const size_t dot = file.rfind('.');
            const std::string second =
                (dot == std::string::npos ? file : file.substr(0, dot)) + ".manager" +
                (dot == std::string::npos ? std::string() : file.substr(dot));
            Shot dialogs{second.c_str(), both, nullptr, FALSE};
            write_shot(&dialogs);
            if (!dialogs.ok) std::fprintf(stderr, "gallery: cannot write %s\n", second.c_str());
        }
    }
    if (name.m_hWnd) name.DestroyWindow();
    if (managed->m_hWnd) managed->DestroyWindow();
    delete managed;
    if (widgets) FreeLibrary(widgets);
    FreeLibrary(sheet);
    if (!ok) {
        std::fprintf(stderr, "gallery: cannot write %s\n", shot.ok ? drag.file : argv[2]);
        return 1;
    }
    return show_keyboard_page(argv[2]) ? 0 : 1;
}
