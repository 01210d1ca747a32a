// Running out of memory in registration, in the auto-create procedure, in
// dialog creation with controls, in the unit combo boxes' lists and
// their registry store and in making a settings sheet and its pages:
// nothing is half made. Without memory
// for its object a window keeps the auto-create procedure (its message
// takes the class's default way) and gets its object at a later message;
// it is never left at the framework's procedure without one.
#include "failing_new.h"

#include "control_class.h"
#include "ybutton.h"
#include "yspacer.h"
#include "yunitcombobox.h"
#include "yunitedit.h"
#include "ctimecontrol.h"
#include "cdatecontrol.h"
#include "ybitmaplistbox.h"
#include "csettingssheet.h"
#include "ycolorpicker.h"
#include "cundolist.h"
#include "ydropdown.h"
#include "ycombobox.h"
#include "yvalueset.h"
#include "yacceleratorlist.h"

#include "sorrelin/comctl/testing.h"
#include "sorrelin/ui_testing.h"
#include "sorrelin/win32/codepage.h"
#include "sorrelin/win32/resources.h"
#include "sorrelin/win32/registry.h"
#include "sorrelin/win32/testing.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <memory>

using sorrelin_test::each_failing_allocation;
using sorrelin_test::fail_new_countdown;

namespace {

// Base fixture for the tests below. SetUp makes one conversion through the ANSI code page before a
// test starts, because tables built on first use would otherwise be allocated inside a failure
// loop, where they would take a failure meant for the code under test and appear in one run but
// not in the next.
struct Allocation : sorrelin_ui::UiTest {
    void SetUp() override {
        UiTest::SetUp();
        SorrelinSetMessageSpy(nullptr, nullptr);
        const WCHAR w[] = {'a'};
        char c[4];
        WideCharToMultiByte(CP_ACP, 0, w, 1, c, sizeof c, nullptr, nullptr); // the page's tables, once
    }
};

// Null stands for "not registered", so the result serves both as the test for the class and as the
// procedure to compare a window's own procedure with.
WNDPROC spacer_class_procedure() {
    WNDCLASSA wc{};
    return GetClassInfoA(nullptr, "SPACER", &wc) ? wc.lpfnWndProc : nullptr;
}

// The return value and the class table have to agree after each run: a zero result with SPACER
// registered, or a nonzero one without it, fails the comparison.
TEST_F(Allocation, RegistrationIsWholeOrNothing) {
    EXPECT_GT(each_failing_allocation([] { return YSpacer::RegisterControlClass() != 0; },
                               [](bool ok, int n) {
                                   EXPECT_EQ(spacer_class_procedure() != nullptr, ok) << n;
                                   // Dropping the class again makes the next run register from
                                   // nothing. After a failed run there is no class to drop, and
                                   // the call's result is ignored.
                                   UnregisterClassA("SPACER", YGetModuleInstance());
                               }),
              0);
}

// Two situations are covered: a window made by CreateWindowExA while one of its allocations fails,
// and a window moved onto the auto-create procedure by hand, so that the failing message is known
// exactly.
TEST_F(Allocation, TheAutoCreateProcedureTriesAgain) {
    ASSERT_NE(YSpacer::RegisterControlClass(), 0);
    const WNDPROC auto_create = spacer_class_procedure();
    const int windows = SorrelinWindowCount();
    HWND h = nullptr;
    EXPECT_GT(each_failing_allocation(
                  [&] {
                      // Creation can succeed although the YSpacer object could not be allocated,
                      // so a handle alone does not prove that the object exists. The check below
                      // sorts that out by looking at the window procedure.
                      h = CreateWindowExA(0, "SPACER", "30", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
                      return h != nullptr;
                  },
                  [&](bool ok, int n) {
                      // Without a handle there is nothing to send messages to, so all that can be
                      // checked is that the half-made window has left the window count.
                      if (!ok) {
                          EXPECT_EQ(SorrelinWindowCount(), windows) << n;
                          return;
                      }
                      const auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(h, GWLP_WNDPROC));
                      CWnd* object = CWnd::FromHandlePermanent(h);
                      // A window still at this procedure has had no object made by its creation
                      // messages, and the permanent map must agree. WM_NULL asks for nothing
                      // itself, but it passes through the procedure and so triggers another try,
                      // now with memory.
                      if (proc == auto_create) {
                          EXPECT_EQ(object, nullptr) << n;
                          SendMessageA(h, WM_NULL, 0, 0); // the next message makes it
                          object = CWnd::FromHandlePermanent(h);
                      }
                      // Both paths meet here: whether the object came during creation or at the
                      // extra message, the window must now run on the framework's procedure and
                      // map to a YSpacer.
                      EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(h, GWLP_WNDPROC)), AfxGetAfxWndProc()) << n;
                      ASSERT_NE(object, nullptr) << n;
                      EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(YSpacer))) << n;
                      DestroyWindow(h);
                  }),
              0);
    // A first message without memory for the object: it takes the class's
    // default way, the window keeps the auto-create procedure, and the next
    // message makes the object.
    const HWND w = CreateWindowExA(0, "#32770", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    // The window is made with the dialog class and switched over afterwards. Its creation messages
    // have then already gone elsewhere, and the WM_SETTEXT below is the first message that the
    // auto-create procedure sees.
    SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(auto_create));
    // A countdown of 1 fails the very next allocation, and 0 turns failing off. It is set right
    // before the message and cleared right after, so nothing else in the test runs out.
    fail_new_countdown = 1;
    EXPECT_EQ(SendMessageA(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("")), TRUE); // DefWindowProcA's answer
    fail_new_countdown = 0;
    EXPECT_EQ(CWnd::FromHandlePermanent(w), nullptr);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(w, GWLP_WNDPROC)), auto_create);
    // The second message finds memory, so the object is made and the procedure replaced, which the
    // two checks after it confirm.
    SendMessageA(w, WM_NULL, 0, 0);
    EXPECT_NE(CWnd::FromHandlePermanent(w), nullptr);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(w, GWLP_WNDPROC)), AfxGetAfxWndProc());
    DestroyWindow(w);
}

// A dialog with two SPACER children is created from a compiled template. A failure may strike the
// dialog, either child window or a child's object, and the window count has to return to its start
// in all these cases.
TEST_F(Allocation, DialogCreationLeavesNothingBehind) {
    ASSERT_NE(YSpacer::RegisterControlClass(), 0);
    const std::filesystem::path dir = std::filesystem::path(CONTROL_SCRATCH) / "allocation";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "d.rc") << "DIALOG 1 0 0 50 30 STYLE WS_POPUP | WS_VISIBLE\nFONT 8 \"x\"\n"
                                   "{ CONTROL 1 \"SPACER\" WS_VISIBLE 1 1 5 5 \"10\"\n"
                                   "  CONTROL 2 \"SPACER\" WS_VISIBLE 9 1 5 5 \"20\" }\n";
    // The script is written and compiled before the failure loop, and loaded as a data file, so
    // the loop covers dialog creation alone. The resource compiler runs as a separate process, and
    // its exit status of 0 is a precondition for the rest.
    ASSERT_EQ(std::system((std::string(CONTROL_RESCOMP) + " " + (dir / "d.rc").string() + " " +
                           (dir / "d.vlt").string()).c_str()),
              0);
    HMODULE res = LoadLibraryExA((dir / "d.vlt").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(res, nullptr);
    const int windows = SorrelinWindowCount();
    HWND d = nullptr;
    EXPECT_GT(each_failing_allocation(
                  [&] {
                      d = CreateDialogParamA(res, MAKEINTRESOURCE(1), nullptr, nullptr, 0);
                      return d != nullptr;
                  },
                  [&](bool ok, int n) {
                      if (ok) {
                          // A created dialog must contain both controls, even if one of them has
                          // no object yet. The WM_NULL gives such a control its next chance, after
                          // which the permanent map must know it.
                          for (int id : {1, 2}) {
                              const HWND s = GetDlgItem(d, id);
                              ASSERT_NE(s, nullptr) << n;
                              SendMessageA(s, WM_NULL, 0, 0);
                              EXPECT_NE(CWnd::FromHandlePermanent(s), nullptr) << n;
                          }
                          SorrelinPump();
                          DestroyWindow(d);
                      }
                      // Messages still queued are handled before counting, on the failure path as
                      // well, so that the comparison sees the settled number of windows.
                      SorrelinPump();
                      EXPECT_EQ(SorrelinWindowCount(), windows) << n;
                  }),
              0);
    FreeLibrary(res);
}

// A value set's images out of memory: none, or those added so far, never a
// list left dangling or a bitmap left over (the image list growing freed
// its new bitmaps while they were still selected).
TEST_F(Allocation, ValueSetImagesAreThoseAddedSoFar) {
    // Opens the image list handle and the item count to the test, which compares the two: they
    // have to describe the same set of images.
    struct Probe : YValueSet {
        HIMAGELIST images() const { return m_hImageList; }
        using YValueSet::GetCount;
    };
    const std::filesystem::path dir = std::filesystem::path(CONTROL_SCRATCH) / "allocation_value_set";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "g.pix") << "pix 4 3\ng 008000\ngggg\ngggg\ngggg\n";
    // Three resources share one picture, so a failure can fall before the first, between two of
    // them or after the last. That is what makes partial results of 1 or 2 items reachable.
    std::ofstream(dir / "v.rc") << "BITMAP 1 \"g.pix\"\nBITMAP 2 \"g.pix\"\nBITMAP 3 \"g.pix\"\n";
    ASSERT_EQ(std::system((std::string(CONTROL_RESCOMP) + " " + (dir / "v.rc").string() + " " +
                           (dir / "v.vlt").string()).c_str()),
              0);
    HMODULE res = LoadLibraryExA((dir / "v.vlt").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(res, nullptr);
    const UINT ids[] = {1, 2, 3};
    const int lists = SorrelinImageListCount(), objects = SorrelinGdiObjectCount(0);
    int partial = 0;
    EXPECT_GT(each_failing_allocation(
                  [&] {
                      Probe set;
                      set.SetButtons(ids, 3, 2, res);
                      // The count is taken before the second SetButtons, because the run's result
                      // and the partial counter are about the first call. With n at 2, for
                      // example, the list must hold exactly 2 images; with no list at all, n must
                      // be 0.
                      const int n = set.GetCount();
                      EXPECT_TRUE(n >= 0 && n <= 3);
                      EXPECT_EQ(set.images() ? ImageList_GetImageCount(set.images()) : 0, n);
                      EXPECT_LE(SorrelinImageListCount(), lists + 1);
                      if (n > 0 && n < 3) ++partial;
                      // By now the failure may already be used up, so this call can fill the set
                      // completely even when the first one stopped early. The check after the run
                      // shows whether the replaced list was given back.
                      set.SetButtons(ids, 3, 2, res); // again: the old list freed first
                      return n == 3;
                  },
                  [&](bool, int n) {
                      // The probe went out of scope when the attempt returned, so its destructor
                      // has run as well. Image lists and GDI objects must be back at the numbers
                      // taken before the loop, with nothing kept for a later run.
                      EXPECT_EQ(SorrelinImageListCount(), lists) << n;
                      EXPECT_EQ(SorrelinGdiObjectCount(0), objects) << n;
                  }),
              0);
    EXPECT_GT(partial, 0); // some failures fell between the bitmaps
    FreeLibrary(res);
}

// One sheet object with two pages is created and destroyed over and over, so besides leaving no
// windows or GDI objects, a failed Create must leave the sheet fit for the next Create.
TEST_F(Allocation, ASettingsSheetIsMadeWholeOrNotAtAll) {
    const std::filesystem::path dir = std::filesystem::path(CONTROL_SCRATCH) / "allocation_sheet";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "p.rc") << "DIALOG 1 0 0 60 30 STYLE WS_CHILD\nCAPTION \"One\"\nFONT 8 \"x\"\n"
                                   "{ CONTROL 10 \"edit\" WS_VISIBLE | WS_TABSTOP 4 4 40 12 \"\" }\n"
                                   "DIALOG 2 0 0 60 30 STYLE WS_CHILD\nCAPTION \"Two\"\nFONT 8 \"x\"\n{ }\n";
    ASSERT_EQ(std::system((std::string(CONTROL_RESCOMP) + " " + (dir / "p.rc").string() + " " +
                           (dir / "p.vlt").string()).c_str()),
              0);
    HMODULE res = LoadLibraryExA((dir / "p.vlt").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(res, nullptr);
    const HINSTANCE previous = AfxGetResourceHandle();
    // The pages are built from template ids 1 and 2, which are looked up in the current resource
    // module. The switch therefore comes before the pages are constructed and is undone before the
    // library is freed.
    AfxSetResourceHandle(res);
    InitCommonControls();
    {
        CPropertyPage one(1u), two(2u);
        CSettingsSheet sheet("Settings");
        sheet.AddPage(&one);
        sheet.AddPage(&two);
        // The counts are taken with the pages and the sheet already constructed, so anything their
        // constructors hold belongs to the baseline and does not show up as a leak.
        const int windows = SorrelinWindowCount(), objects = SorrelinGdiObjectCount(0);
        EXPECT_GT(each_failing_allocation(
                      [&] {
                          // Showing the second page may fail alone; the sheet stays whole.
                          const bool made = sheet.Create();
                          if (made) sheet.SetActivePage(1);
                          return made;
                      },
                      [&](bool ok, int n) {
                          if (ok) {
                              // GetDlgItem looks among direct children only, so this is the
                              // sheet's own control 10 and not the edit field with the same id on
                              // the first page.
                              EXPECT_NE(sheet.GetDlgItem(10), nullptr) << n; // the tree
                              EXPECT_NE(sheet.GetActivePage(), nullptr) << n;
                              sheet.DestroyWindow();
                          }
                          // Temporary wrapper objects for window handles are normally dropped when
                          // a message loop goes idle. No such loop runs here, so they are dropped
                          // by hand between runs.
                          AfxDeleteTempMaps();
                          // This holds on both paths: a failed Create has to clear the handle
                          // itself, and a successful one was followed by DestroyWindow.
                          EXPECT_EQ(sheet.m_hWnd, nullptr) << n;
                          EXPECT_EQ(SorrelinWindowCount(), windows) << n;
                          EXPECT_EQ(SorrelinGdiObjectCount(0), objects) << n;
                      }),
                  0);
    }
    AfxSetResourceHandle(previous);
    FreeLibrary(res);
}

// Memory running out inside the units library while a field reads its
// text: the field's own units were installed as the library's defaults
// for the reading, and they are put back whatever fails; the field reads
// again once memory is there.
TEST_F(Allocation, RunningOutInsideTheUnitsLibraryLeavesItsDefaultsAndTheField) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    YUnitEdit f;
    ASSERT_TRUE(f.Create(WS_VISIBLE, RECT{0, 0, 100, 17}, &parent, 9));
    unsigned mm = UNITBOOK_UNIT_MILLIMETRE;
    // The field works in millimetres while its value is in metres, so the typed 2.5 has to be read
    // as 0.0025. Had the text been read in metres, the value would come out as 2.5 and the run
    // would count as failed.
    f.SetLocalUnits(&mm, nullptr, nullptr);
    f.SetUnitDisplayMode(0);
    unsigned before[3];
    // The library's three default distance units are recorded before anything is read. They are
    // shared by all users of the library, so a field that failed to put them back would change how
    // others read their text.
    GetDefaultUnits(UNITBOOK_TYPE_DISTANCE, &before[0], &before[1], &before[2]);
    // Sets the text again and marks it as modified, so that the next GetValue has to read it. The
    // countdown is set aside meanwhile and then restored, which keeps the failures for the reading
    // itself; the extra zeros lengthen the text without changing its value.
    auto typed = [&] {
        const int countdown = fail_new_countdown;
        fail_new_countdown = 0;
        f.SetWindowText("2.50000000000000000000");
        f.m_bModified = 1;
        fail_new_countdown = countdown;
    };
    int library_ran_out = 0;
    EXPECT_GT(each_failing_allocation(
                  [&] {
                      typed();
                      // Two kinds of exception can come out. GMemoryException, the library's own,
                      // is caught by reference and counted; the framework's exceptions arrive as
                      // pointers, and the catcher has to Delete them. Either way the run counts as
                      // failed, and the check then looks at the default units.
                      try {
                          return f.GetValue() == 0.0025;
                      } catch (const GMemoryException&) {
                          ++library_ran_out;
                      } catch (CException* e) {
                          e->Delete();
                      }
                      return false;
                  },
                  [&](bool, int n) {
                      unsigned now[3];
                      GetDefaultUnits(UNITBOOK_TYPE_DISTANCE, &now[0], &now[1], &now[2]);
                      EXPECT_TRUE(now[0] == before[0] && now[1] == before[1] && now[2] == before[2])
                          << "allocation " << n;
                  }),
              0);
    // Proves that the loop reached the case it is for. If no failure had come out of the library,
    // the checks on the default units would have passed without testing anything.
    EXPECT_GT(library_ran_out, 0);
    typed();
    // Setting 0 between two typings moves the field's value away from 0.0025. The final read can
    // then give 0.0025 only by reading the text, not by returning a value left from before.
    f.SetValue(0);
    typed();
    EXPECT_EQ(f.GetValue(), 0.0025);
    f.DestroyWindow();
    parent.DestroyWindow();
}

// Adds a resource module holding the bitmap G, the name that the test gives its buttons as window
// text. The module stays the current one for the whole test, since painting may look the bitmap up
// at any time.
struct ButtonAllocation : Allocation {
    HMODULE res = nullptr;
    HINSTANCE old_res = nullptr;
    void SetUp() override {
        { YButton first; } // the shared drawing state, before the counts
        Allocation::SetUp();
        const std::filesystem::path dir = std::filesystem::path(CONTROL_SCRATCH) / "button_allocation";
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "g.pix") << "pix 6 5\ng C0C0C0\nk 000000\nw FFFFFF\ngggggg\ngkkkkg\ngkwwkg\ngkkkkg\ngggggg\n";
        std::ofstream(dir / "g.rc") << "BITMAP G \"g.pix\" BITS 4\n";
        ASSERT_EQ(std::system((std::string(CONTROL_RESCOMP) + " " + (dir / "g.rc").string() + " " +
                               (dir / "g.vlt").string()).c_str()),
                  0);
        res = LoadLibraryExA((dir / "g.vlt").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(res, nullptr);
        old_res = AfxGetResourceHandle();
        AfxSetResourceHandle(res);
    }
    // The base goes first, while the module is still loaded. The former resource handle is then
    // put back before FreeLibrary, so the framework is never left pointing at an unloaded module.
    void TearDown() override {
        Allocation::TearDown();
        AfxSetResourceHandle(old_res);
        FreeLibrary(res);
    }
};

// One run takes a button through its whole life: creation, painting, a click, a colour change and
// destruction. Failures can thus fall in any of these steps, and the counts afterwards must be
// those from before the loop.
TEST_F(ButtonAllocation, ButtonsMadePaintedAndClickedWithoutMemoryLeaveNothing) {
    ASSERT_NE(YButton::RegisterControlClass(), 0);
    const int windows = SorrelinWindowCount(), objects = SorrelinGdiObjectCount(0);
    // The casts give both entries one type, which the braced list needs. The two combinations send
    // painting through different states: checked with disabled, and indeterminate.
    for (DWORD style : {DWORD(TBBS_CHECKED | TBBS_DISABLED), DWORD(0x0001 | TBBS_INDETERMINATE)}) {
        HWND h = nullptr;
        EXPECT_GT(each_failing_allocation(
                      [&] {
                          h = CreateWindowExA(0, "ybutton", "G", WS_POPUP | WS_VISIBLE | style, 0, 0, 40, 20, nullptr,
                                              nullptr, nullptr, nullptr);
                          if (!h) return false;
                          SorrelinPump();
                          // The window is a borderless pop-up at 0, 0 and 40 by 20 in size, so
                          // point 5, 5 lies inside it whether it is taken as a screen or a client
                          // position.
                          SorrelinScriptMouse(SORRELIN_MOUSE_PRESS, SORRELIN_BUTTON_LEFT, 5, 5, FALSE);
                          SorrelinScriptMouse(SORRELIN_MOUSE_RELEASE, SORRELIN_BUTTON_LEFT, 5, 5, FALSE);
                          SorrelinPump();
                          // The colour change comes after the click, so whatever the button does
                          // in answer to it runs under the failing countdown too.
                          SendMessageA(h, WM_SYSCOLORCHANGE, 0, 0);
                          return true;
                      },
                      [&](bool, int n) {
                          // The handle lives outside the attempt so that the window can be
                          // destroyed here, after the run. A failed creation has stored null in
                          // it, which IsWindow rejects.
                          if (IsWindow(h)) DestroyWindow(h);
                          SorrelinPump();
                          EXPECT_EQ(SorrelinWindowCount(), windows) << n;
                          EXPECT_EQ(SorrelinGdiObjectCount(0), objects) << n;
                      }),
                  0);
    }
    UnregisterClassA("ybutton", YGetModuleInstance());
}

// Creating a field without memory: no window left when Create fails, and
// a field that steps when it succeeds (with or without its spin button).
TEST_F(Allocation, FieldCreationIsWholeOrLeavesNoWindow) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 300, 100, nullptr, nullptr));
    const int windows = SorrelinWindowCount();
    CTimeControl time(9, 5);
    CDateControl date(3, 4, 2026);
    // Pairs a field with a test of whether one Up key moved it. From 9:05 the hour must become 10.
    // For the date 3/4/2026 a step in any one part is accepted, since the part that takes the key
    // first is left open: day 5, month 4 or year 2027.
    const struct {
        CFieldControl* field;
        std::function<bool()> stepped;
    } cases[] = {
        {&time, [&] { int h, m; time.GetTime(h, m); return h == 10; }},
        {&date, [&] { int m, d, y; date.GetDate(m, d, y); return d == 5 || m == 4 || y == 2027; }},
    };
    for (const auto& c : cases)
        EXPECT_GT(each_failing_allocation([&] { return c.field->Create(5, 5, WS_VISIBLE, &parent, 9) != 0; },
                                          [&](bool ok, int n) {
                                              if (!ok) {
                                                  // After a failed Create the object must not keep a
                                                  // handle, and the window count shows that no child
                                                  // window made along the way survived either.
                                                  EXPECT_EQ(c.field->m_hWnd, nullptr) << n;
                                                  EXPECT_EQ(SorrelinWindowCount(), windows) << n;
                                                  return;
                                              }
                                              // The field objects are reused, and the Up key of
                                              // the last successful run has moved their values.
                                              // Without the reset the hour would go from 10 to 11,
                                              // and the test for 10 would fail.
                                              if (c.field == &time) time.SetTime(9, 5);
                                              if (c.field == &date) date.SetDate(3, 4, 2026);
                                              c.field->SendMessage(WM_KEYDOWN, VK_UP, 1);
                                              EXPECT_TRUE(c.stepped()) << n;
                                              c.field->DestroyWindow();
                                              EXPECT_EQ(SorrelinWindowCount(), windows) << n;
                                          }),
                  0);
    parent.DestroyWindow();
}

// The picker's layout (its items and font) and its loading from the
// registry, each allocation failing in turn: a failed Create can be made
// again, a failed load leaves the swatches there, nothing stays behind.
TEST_F(Allocation, ThePickersLayoutAndLoadingWithoutMemoryLeaveItUsable) {
    const std::filesystem::path store = std::filesystem::path(CONTROL_SCRATCH) / "picker_allocation.db";
    std::filesystem::create_directories(store.parent_path());
    std::filesystem::remove(store);
    // The old store file is removed and the variable set before the registry is reopened, so the
    // test starts from an empty store of its own.
    setenv("SORRELIN_REGISTRY", store.c_str(), 1);
    ASSERT_EQ(SorrelinReopenRegistry(), ERROR_SUCCESS);
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Test\\ColorPicker", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD number = 12;
    RegSetValueExA(key, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4);
    // Writes twelve swatches in the layout the picker reads: the names carry two digits, a colon
    // and a trailing space, as in "Color00: ". The colours run from 0x100 to 0x10B, and the string
    // size of 7 is the six letters of "Stored" with the closing zero.
    for (int i = 0; i < 12; ++i) {
        char name[16];
        const DWORD colour = 0x100 + i;
        std::snprintf(name, sizeof name, "Color%02d: ", i);
        RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&colour), 4);
        std::snprintf(name, sizeof name, "String%02d: ", i);
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>("Stored"), 7);
    }
    RegCloseKey(key);
    // Taken before the picker is constructed and compared for the last time after it is deleted.
    // Inside the loop only windows are compared, because the living picker object may still hold
    // GDI objects.
    const int windows = SorrelinWindowCount(), objects = SorrelinGdiObjectCount(0);
    auto* picker = new YColorPicker;
    // Turns both ways of running out into a plain false: framework exceptions, which must be
    // deleted here, and std::bad_alloc from the standard library.
    auto attempt = [](const std::function<bool()>& f) {
        try {
            return f();
        } catch (CException* e) {
            e->Delete();
            return false;
        } catch (const std::bad_alloc&) {
            return false;
        }
    };
    EXPECT_GT(each_failing_allocation(
                  [&] { return attempt([&] { return picker->Create(nullptr, 0, 0, WS_POPUP | 7, 1) == 1; }); },
                  [&](bool ok, int n) {
                      // An exception can leave Create with the window already attached to the
                      // object. It has to go first, because the same object is then created a
                      // second time, now with memory.
                      if (!ok && picker->m_hWnd) picker->DestroyWindow();
                      if (!ok) {
                          EXPECT_EQ(picker->Create(nullptr, 0, 0, WS_POPUP | 7, 1), 1) << n;
                      }
                      // Index 29 is accepted and 30 refused, so the layout has its full 30
                      // entries, numbered 0 to 29, whether it came from the first Create or from
                      // the repeated one.
                      EXPECT_EQ(picker->SetColorInfo(29, 1, "x"), 1) << n;
                      EXPECT_EQ(picker->SetColorInfo(30, 1, "x"), 0) << n;
                      picker->DestroyWindow();
                      EXPECT_EQ(SorrelinWindowCount(), windows) << n;
                  }),
              0);
    ASSERT_EQ(picker->Create(nullptr, 0, 0, WS_POPUP, 1), 1);
    // LoadColors is given the parent path, while the values written above lie in its ColorPicker
    // subkey; 0 means success. After a load that stopped part of the way, swatch 18 must still be
    // there to be changed.
    EXPECT_GT(each_failing_allocation([&] { return attempt([&] { return picker->LoadColors("Software\\Test") == 0; }); },
                                      [&](bool, int n) { EXPECT_EQ(picker->SetColorInfo(18, 5, "y"), 1) << n; }),
              0);
    delete picker;
    EXPECT_EQ(SorrelinWindowCount(), windows);
    EXPECT_EQ(SorrelinGdiObjectCount(0), objects);
}

// The list's own additions opened for the test.
class OpenBox : public YUnitComboBox {
  public:
    using YUnitComboBox::AddStringToLB;
};

// Copies the items in list order, so that a box can be compared with an expected vector as a
// whole, including its length.
std::vector<std::string> items_of(CComboBox& box) {
    std::vector<std::string> out;
    for (int i = 0; i < box.GetCount(); ++i) {
        CString s;
        box.GetLBText(i, s);
        out.emplace_back(static_cast<LPCSTR>(s));
    }
    return out;
}

// Empties the box first, so the result is exactly the given items, whatever an earlier run left
// there.
void fill(CComboBox& box, std::initializer_list<const char*> items) {
    box.ResetContent();
    for (const char* i : items)
        box.AddString(i);
}

// A save that runs out of memory leaves the old list or the new one, a
// load the items read so far; every list stays usable.
TEST_F(Allocation, RecentValuesRunningOutOfMemoryKeepAReadableListAndAUsableBox) {
    const std::filesystem::path dir = std::filesystem::path(CONTROL_SCRATCH) / "recent";
    std::filesystem::create_directories(dir);
    std::filesystem::remove(dir / "registry.db");
    setenv("SORRELIN_REGISTRY", (dir / "registry.db").c_str(), 1);
    ASSERT_EQ(SorrelinReopenRegistry(), ERROR_SUCCESS);
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    // One box saves and loads under failing memory. The second exists just to read back what the
    // store holds, so that looking at the store does not disturb the box under test.
    OpenBox box, reader;
    ASSERT_TRUE(box.Create(WS_VISIBLE | CBS_DROPDOWN, RECT{0, 0, 100, 100}, &parent, 5));
    ASSERT_TRUE(reader.Create(WS_VISIBLE | CBS_DROPDOWN, RECT{120, 0, 220, 100}, &parent, 5));
    // The two lists differ in length and share no item, so a mixture is always noticed: a store
    // holding "4 m", "2 m", "3 m" equals neither of them.
    const std::vector<std::string> old_list{"1 m", "2 m", "3 m"}, new_list{"4 m", "5 m"};
    const auto stored = [&] {
        reader.ResetContent();
        EXPECT_EQ(reader.LoadValues("Software\\A", -1), 0);
        return items_of(reader);
    };
    // Brings the start position back: the store holds the old list and the box the new one. The
    // order matters, since the save has to happen while the box still shows the old items.
    const auto save_old_then_fill_new = [&] {
        fill(box, {"1 m", "2 m", "3 m"});
        EXPECT_EQ(box.SaveValues("Software\\A", -1), 0);
        fill(box, {"4 m", "5 m"});
    };
    save_old_then_fill_new();
    EXPECT_GT(each_failing_allocation([&] { return box.SaveValues("Software\\A", -1) == 0; },
                                      [&](bool ok, int n) {
                                          // The store is read before the start position is
                                          // restored, because restoring overwrites it.
                                          const auto now = stored();
                                          if (ok) EXPECT_EQ(now, new_list) << n;
                                          else EXPECT_TRUE(now == old_list || now == new_list) << n;
                                          save_old_then_fill_new();
                                      }),
              0);
    fill(box, {"1 m", "2 m", "3 m"});
    ASSERT_EQ(box.SaveValues("Software\\A", -1), 0);
    EXPECT_GT(each_failing_allocation(
                  [&] {
                      // Emptied before each load, so the items counted afterwards come from this
                      // load alone. A load that breaks off may then leave fewer than the three
                      // stored items, but not more.
                      box.ResetContent();
                      return box.LoadValues("Software\\A", -1) == 0;
                  },
                  [&](bool ok, int n) {
                      const auto now = items_of(box);
                      if (ok) EXPECT_EQ(now, old_list) << n;
                      else EXPECT_LE(now.size(), old_list.size()) << n;
                      // Combo boxes report an error or lack of space by a negative index, so any
                      // index from 0 up shows that the box still takes items.
                      EXPECT_GE(box.AddString("x"), 0) << n;
                  }),
              0);
    const auto one_item = [&] { fill(box, {"a value longer than a short string"}); };
    one_item();
    EXPECT_GT(each_failing_allocation(
                  [&] {
                      // The addition's own result is not used. Whether it worked is read from the
                      // count, which goes from 1 to 2 or stays at 1.
                      box.AddStringToLB("another value longer than a short string");
                      return box.GetCount() == 2;
                  },
                  [&](bool ok, int n) {
                      EXPECT_EQ(box.GetCount(), ok ? 2 : 1) << n;
                      // With memory back, a further item must be accepted and stand last. The box
                      // is then returned to its single item, since the next run again counts up
                      // from 1.
                      box.AddStringToLB("c");
                      EXPECT_EQ(items_of(box).back(), "c") << n;
                      one_item();
                  }),
              0);
    box.DestroyWindow();
    reader.DestroyWindow();
    parent.DestroyWindow();
}

// A check-list box whose states can be counted.
class CountedCheckBox : public YCheckBox {
  public:
    // The length of the state array, which the test holds against the number of items in the list
    // box itself.
    INT_PTR states() const { return m_aChecks.GetSize(); }
};

TEST_F(Allocation, CheckStatesStayParallelWhenAddingRunsOut) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    CountedCheckBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, CRect(0, 0, 60, 48), &parent, 5));
    list.AddString("first");
    list.SetCheck(0, 1);
    const std::string longer = "a text longer than a short string";
    // Appending leaves "first" at index 0, while inserting at 0 pushes it down. The second case
    // therefore also shows that the states are shifted together with the items.
    for (const bool insert : {false, true}) {
        EXPECT_GT(each_failing_allocation(
                      [&] {
                          const int at = insert ? list.InsertString(0, longer.c_str()) : list.AddString(longer.c_str());
                          return at >= 0;
                      },
                      [&](bool, int n) {
                          EXPECT_EQ(list.states(), list.GetCount()) << n;
                          // Items from successful runs are not removed, so the position of "first"
                          // changes: after two insertions at the front it stands at 2. It is
                          // looked up by its full text each time instead of being assumed.
                          const int first = list.FindStringExact(-1, "first");
                          EXPECT_EQ(list.GetCheck(first), 1) << n; // the old state stays with its item
                      }),
                  0)
            << insert;
    }
    list.DestroyWindow();
    parent.DestroyWindow();
}

// Without the resource library there is no face name: the lists keep the
// system font and draw nothing for their bitmaps.
TEST_F(Allocation, ListsWithoutTheirResourcesKeepTheSystemFont) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    YWeightListBox weights;
    ASSERT_TRUE(weights.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED, CRect(0, 0, 60, 34), &parent, 5));
    // A zero answer to WM_GETFONT means that the control uses the system font.
    EXPECT_EQ(weights.SendMessage(WM_GETFONT), 0);
    // The item is still added and gets index 0, although there is no bitmap 155 to be found.
    EXPECT_EQ(weights.AddBitmap(155), 0);
    // Drawing may switch the framework to another resource module while it looks for a bitmap. The
    // handle read before and after the paint must be the same, even though the lookup finds
    // nothing.
    const HINSTANCE resources = AfxGetResourceHandle();
    weights.UpdateWindow();
    EXPECT_EQ(AfxGetResourceHandle(), resources);
    weights.DestroyWindow();
    parent.DestroyWindow();
}

// Each picker made with the N-th allocation failing: made whole, or
// without its list (and field), or not at all; it still drops down and
// closes, and nothing is left behind.
struct PickerAllocation : Allocation {
    void SetUp() override {
        { YButton first; } // the buttons' shared drawing state, before the leak count starts
        Allocation::SetUp();
    }
};

// Runs five kinds of picker through one check. The frame is shown and activated first and holds
// the button from which the pickers drop down; both belong to the baseline counts.
TEST_F(PickerAllocation, PickersWithoutMemoryStillDropDown) {
    CFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "Frame", WS_POPUP | WS_CAPTION | WS_VISIBLE, CRect(100, 100, 400, 300)));
    SetActiveWindow(frame.m_hWnd);
    YButton button;
    ASSERT_TRUE(button.Create(&frame, CRect(10, 10, 50, 32), WS_VISIBLE | 0x0001, 5));
    const int windows = SorrelinWindowCount(), objects = SorrelinGdiObjectCount(0);
    auto attempt = [](const std::function<bool()>& f) {
        try {
            return f();
        } catch (CException* e) {
            e->Delete();
            return false;
        } catch (const std::bad_alloc&) {
            return false;
        }
    };
    // The picker is held outside the attempt, so the check can use it after the failing part and
    // then delete it before counting. If making it throws, the pointer is still null from the
    // previous reset.
    auto check = [&](auto make, bool hasList) { // hasList: the picker makes a child list
        std::unique_ptr<CWnd> picker;
        int without_list = 0;
        EXPECT_GT(each_failing_allocation(
                      [&] {
                          return attempt([&] {
                              picker = make();
                              return true;
                          });
                      },
                      [&](bool ok, int n) {
                          // Here ok says no more than that nothing was thrown. Create's result is
                          // not looked at when the picker is made, so the window handle has to
                          // tell whether there is a pop-up to drop down.
                          if (ok && picker->m_hWnd) {
                              if (hasList && !::GetWindow(picker->m_hWnd, GW_CHILD)) ++without_list;
                              // The Escape key is scripted before the pop-up is shown, so that it
                              // is already waiting when ShowDropDown runs. By the time the call
                              // has returned 1, the pop-up must be hidden again.
                              key(VK_ESCAPE);
                              // The pickers are held as CWnd, so casts find the class whose
                              // ShowDropDown is to be called. The value stays -1 if no cast fits,
                              // and the comparison with 1 then fails.
                              int shown = -1;
                              if (auto* w = dynamic_cast<YWeightDropdown*>(picker.get())) shown = w->ShowDropDown(&button);
                              if (auto* t = dynamic_cast<YTextDropdown*>(picker.get())) shown = t->ShowDropDown(&button);
                              if (auto* s = dynamic_cast<YStyleDropdown*>(picker.get())) shown = s->ShowDropDown(&button);
                              if (auto* p = dynamic_cast<YPatternDropdown*>(picker.get())) shown = p->ShowDropDown(&button);
                              if (auto* a = dynamic_cast<YArrowDropdown*>(picker.get())) shown = a->ShowDropDown(&button);
                              pump(); // the key's release
                              EXPECT_EQ(shown, 1) << n;
                              EXPECT_FALSE(picker->IsWindowVisible()) << n;
                          }
                          picker.reset();
                          EXPECT_EQ(SorrelinWindowCount(), windows) << n;
                          EXPECT_EQ(SorrelinGdiObjectCount(0), objects) << n;
                      }),
                  0);
        // Some failures leave the pop-up made without its list.
        EXPECT_EQ(without_list > 0, hasList);
    };
    // The pointer takes ownership before Create is called, so an exception from Create deletes the
    // picker on its way out.
    auto made = [&](auto* p) {
        std::unique_ptr<CWnd> owned(p);
        p->Create(&frame);
        return owned;
    };
    check([&] { return made(new YWeightDropdown); }, true);
    // This picker makes no child list, so finding it childless is normal and is not counted.
    check([&] { return made(new YTextDropdown); }, false);
    check([&] { return made(new YStyleDropdown); }, true);
    check([&] { return made(new YPatternDropdown); }, true);
    check([&] { return made(new YArrowDropdown); }, true);
    frame.DestroyWindow();
}

} // namespace

namespace {

// Opens the caption text, the font and the caption rectangle, which the two tests below compare
// with what was laid out and painted.
struct UndoProbe : CUndoList {
    std::string caption() { return static_cast<const char*>(m_strCaption); }
    HFONT font() const { return m_hFont; }
    CRect caption_rect() const { return CRect(m_rectCaption); }
};

// Making the undo list with each allocation failing in turn: no window
// or object is left of a pop-up that failed, and one made without its
// font is laid out in the system font's rows.
TEST_F(Allocation, AnUndoListIsMadeWholeOrNotAtAll) {
    const int windows = SorrelinWindowCount(), objects = SorrelinGdiObjectCount(0);
    int without_font = 0;
    // An optional allows the list to be destroyed and constructed anew in place. Construction
    // happens outside the attempt, so the failures fall in Create, and the reset before the counts
    // brings the destructor into the comparison.
    std::optional<UndoProbe> p;
    p.emplace();
    EXPECT_GT(each_failing_allocation([&] { return p->Create(nullptr, 1, 4) != 0; },
                                      [&](bool ok, int n) {
                                          if (ok) {
                                              // A row is 13 pixels high with the list's own font
                                              // and 16 with the system font. The 4 rows asked for
                                              // make the list box 52 or 64 pixels high, and the
                                              // caption takes 2 rows, 26 or 32 pixels.
                                              const int h = p->font() ? 13 : 16;
                                              if (!p->font()) ++without_font;
                                              CRect client;
                                              p->m_listBox.GetClientRect(&client);
                                              EXPECT_EQ(client.Size(), CSize(140, 4 * h)) << n;
                                              EXPECT_EQ(p->caption_rect().Height(), 2 * h) << n;
                                          } else {
                                              EXPECT_EQ(p->m_hWnd, nullptr) << n;
                                          }
                                          p.reset();
                                          AfxDeleteTempMaps();
                                          EXPECT_EQ(SorrelinWindowCount(), windows) << n;
                                          EXPECT_EQ(SorrelinGdiObjectCount(0), objects) << n;
                                          p.emplace();
                                      }),
              0);
    // At least one run must have lost just the font and still made the window; otherwise the
    // 16-pixel layout would never have been tested.
    EXPECT_GT(without_font, 0);
}

// The undo list painted with each allocation failing in turn: painting
// ends, or comes again when memory is back, the caption is never half made, nothing
// stays behind. Without the resource library the caption is empty.
TEST_F(Allocation, TheUndoListPaintsWithoutMemoryAndWithoutItsStrings) {
    const int windows = SorrelinWindowCount(), objects = SorrelinGdiObjectCount(0);
    {
        UndoProbe p;
        ASSERT_NE(p.Create(nullptr, 1, 4), 0);
        for (const char* s : {"a", "b", "c"})
            p.m_listBox.AddString(s);
        // The first paint runs with memory, so that things set up once are in place before the
        // failing paints begin.
        p.ShowWindow(SW_SHOWNA);
        p.UpdateWindow();
        EXPECT_EQ(p.caption(), ""); // no library here: its strings are missing
        int k = 0;
        // Makes sure the next pump has something to paint. It clears the selection and then
        // selects from item 0 to 0, 1 or 2 in turn, so the selection differs from the previous
        // one, and it marks the pop-up itself for repainting.
        auto next_selection = [&] {
            p.m_listBox.SetSel(-1, FALSE);
            p.m_listBox.SelItemRange(TRUE, 0, k++ % 3);
            p.Invalidate(FALSE);
        };
        next_selection();
        EXPECT_GT(each_failing_allocation(
                      [&] {
                          SorrelinPump();
                          return true;
                      },
                      [&](bool, int n) {
                          RECT r;
                          // An empty update region afterwards means that the paint was completed.
                          // Had a failed paint left the region in place for good, the window would
                          // go on asking to be painted without end.
                          p.UpdateWindow(); // a paint that found no DC comes again, and ends
                          EXPECT_FALSE(GetUpdateRect(p.m_hWnd, &r, FALSE)) << n;
                          EXPECT_EQ(p.caption(), "") << n;
                          next_selection();
                      }),
                  0);
    }
    // The probe has been destroyed at the end of its block. Messages still waiting are handled
    // before the final counts are compared with those taken before it was made.
    SorrelinPump();
    EXPECT_EQ(SorrelinWindowCount(), windows);
    EXPECT_EQ(SorrelinGdiObjectCount(0), objects);
}

} // namespace

namespace {

// A custom box's item with a 6 by 4 bitmap (black frame, white inside),
// drawn straight into a memory DC so that only the drawing allocates.
struct CustomDrawing : Allocation {
    CWnd parent;
    YCustomComboBox box;
    HBITMAP bitmap = nullptr, target = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
    // The memory behind the target bitmap. The draw helper fills it directly, while the checks
    // read it through GetPixel on the DC.
    void* pixels = nullptr;
    void SetUp() override {
        Allocation::SetUp();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
        ASSERT_TRUE(box.Create(WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, CRect(0, 0, 40, 80),
                               &parent, 3));
        uint32_t bits[24];
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                bits[y * 6 + x] = (x == 0 || y == 0 || x == 5 || y == 3) ? 0 : 0xFFFFFF;
        bitmap = CreateBitmap(6, 4, 1, 32, bits);
        ASSERT_EQ(box.AddItem("x", 0, bitmap), 0);
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        // The negative height makes the rows run from the top down. At 40 pixels of 4 bytes a row
        // takes 160 bytes without padding, so 18 rows are the 2880 bytes that the draw helper
        // fills.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 40, -18, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        target = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        ASSERT_NE(target, nullptr);
        old = SelectObject(dc, target);
    }
    // Order matters: the target must be selected out of the DC before it can be deleted, and the
    // item's bitmap goes after the box whose item refers to it.
    void TearDown() override {
        SelectObject(dc, old);
        DeleteObject(target);
        DeleteDC(dc);
        box.DestroyWindow();
        parent.DestroyWindow();
        DeleteObject(bitmap);
        Allocation::TearDown();
    }
    // Fills in the structure that the system would send with WM_DRAWITEM and calls DrawItem
    // directly. The item number stays 0, the one item added in SetUp, and the item data carries
    // its bitmap handle.
    void draw(UINT state) {
        std::memset(pixels, 0x55, 40 * 18 * 4); // no colour the item uses
        DRAWITEMSTRUCT d{};
        d.CtlType = ODT_COMBOBOX;
        d.itemAction = ODA_DRAWENTIRE;
        d.itemState = state;
        d.hwndItem = box.m_hWnd;
        d.hDC = dc;
        d.rcItem = RECT{0, 0, 40, 18};
        d.itemData = reinterpret_cast<ULONG_PTR>(bitmap);
        box.DrawItem(&d);
    }
    COLORREF at(int x, int y) { return GetPixel(dc, x, y); }
    // Text of colour index (in) right of x (in).
    bool inked(int x, int colour) {
        // Looks for an exact match with the system colour over the full height of the item, from x
        // to its right edge. One such pixel is enough.
        for (int y = 0; y < 18; ++y)
            for (int i = x; i < 40; ++i)
                if (at(i, y) == GetSysColor(colour)) return true;
        return false;
    }
};

TEST_F(CustomDrawing, WithoutMemoryAnItemDrawsItsTextAloneAndLeavesNothing) {
    const int objects = SorrelinGdiObjectCount(0), globals = SorrelinGlobalCount(), lists = SorrelinImageListCount();
    for (UINT state : {0u, static_cast<UINT>(ODS_SELECTED)}) {
        const COLORREF ground = GetSysColor(state ? COLOR_HIGHLIGHT : COLOR_WINDOW);
        // The black frame follows the text colour when the item is selected. The 4-row bitmap is
        // centred in the 18-row item, so it starts at row 7, with column 2 as its left edge: 2, 7
        // is a frame corner, 3, 8 the first inner white pixel and 1, 8 the ground just left of the
        // frame.
        const COLORREF frame = state ? GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 0);
        EXPECT_GT(each_failing_allocation(
                      [&] {
                          draw(state);
                          return true;
                      },
                      [&](bool, int n) {
                          // The bitmap whole, its white showing what lies beside it
                          // (the fill may have failed too), or no bitmap at all.
                          if (at(2, 7) == frame) EXPECT_EQ(at(3, 8), at(1, 8)) << n;
                          else EXPECT_TRUE(at(2, 7) == ground || at(2, 7) == RGB(0x55, 0x55, 0x55)) << n << " " << std::hex << at(2, 7);
                          // Whatever the drawing made for itself, be it GDI objects, global memory
                          // or an image list, must be gone after each run, also when a later step
                          // failed.
                          EXPECT_EQ(SorrelinGdiObjectCount(0), objects) << n;
                          EXPECT_EQ(SorrelinGlobalCount(), globals) << n;
                          EXPECT_EQ(SorrelinImageListCount(), lists) << n;
                      }),
                  0);
        // The last run met no failure: all of it.
        EXPECT_EQ(at(2, 7), frame);
        EXPECT_EQ(at(3, 8), ground);
        // The bitmap covers columns 2 to 7, so ink of the text colour from column 13 on can come
        // only from the text. This matters when selected, where frame and text share a colour.
        EXPECT_TRUE(inked(13, state ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    }
}

} // namespace

namespace {

// A colour or style box whose own creation fails is not made at all; one
// that is made has its list (it drops down).
TEST_F(Allocation, ColourAndStyleBoxesAreMadeWholeOrNotAtAll) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr));
    const int windows = SorrelinWindowCount();
    for (int kind = 0; kind < 2; ++kind) {
        EXPECT_GT(each_failing_allocation(
                      [&] {
                          std::unique_ptr<CComboBox> box;
                          // The constructor and the object itself are part of the attempt, so
                          // running out there counts as a box that was not made, and no window may
                          // exist.
                          try {
                              if (kind == 0) box = std::make_unique<YColorComboBox>();
                              else box = std::make_unique<YStyleComboBox>();
                          } catch (const std::bad_alloc&) {
                              return false;
                          }
                          // The colour box is owner-drawn and keeps its strings, while the style
                          // box is created without these two styles.
                          const DWORD style = WS_CHILD | CBS_DROPDOWNLIST | (kind == 0 ? CBS_OWNERDRAWFIXED | CBS_HASSTRINGS : 0);
                          if (!box->Create(style, CRect(0, 0, 80, 100), &parent, 4)) return false;
                          // A made box has its list, unless memory ran out on the drop itself.
                          const int before = sorrelin_test::fail_new_countdown;
                          box->ShowDropDown(TRUE);
                          const bool dropped = box->GetDroppedState();
                          // A countdown of 0 before the drop means that the failure was already
                          // used up while the box was being made, so a made box must drop. A
                          // countdown still running may strike during the drop itself, and then a
                          // closed list is accepted.
                          if (before == 0) {
                              EXPECT_TRUE(dropped);
                          }
                          box->DestroyWindow();
                          return dropped;
                      },
                      [&](bool, int n) { EXPECT_EQ(SorrelinWindowCount(), windows) << n; }),
                  0);
    }
    // Made without failures, each box drops its list.
    YColorComboBox colours;
    ASSERT_TRUE(colours.Create(WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, CRect(0, 0, 80, 100),
                               &parent, 4));
    colours.ShowDropDown(TRUE);
    EXPECT_TRUE(colours.GetDroppedState());
    colours.DestroyWindow();
    parent.DestroyWindow();
}

TEST_F(Allocation, TheAcceleratorListAddsListsAndBuildsWholeOrNotAtAll) {
    YAcceleratorList list;
    const ACCEL first{FVIRTKEY | FCONTROL, 'S', 7}, second{FVIRTKEY, VK_F2, 7}, third{0, 'q', 7};
    ASSERT_EQ(list.Add(&first), 1);
    ASSERT_EQ(list.Add(&second), 1);
    // Counts the keys of command 7 through GetCommandKeys. That call hands out copies that belong
    // to the caller, so they are deleted here; the array keeps its size, which is the result.
    const auto count = [&] {
        CPtrArray keys;
        list.GetCommandKeys(7, keys);
        for (INT_PTR i = 0; i < keys.GetSize(); ++i)
            delete static_cast<ACCEL*>(keys[i]);
        return keys.GetSize();
    };
    EXPECT_GT(each_failing_allocation(
                  [&] {
                      try {
                          return list.Add(&third) == 1;
                      } catch (CMemoryException* e) {
                          e->Delete();
                          return false;
                      }
                  },
                  [&](bool ok, int n) {
                      EXPECT_EQ(count(), ok ? 3 : 2) << n;
                      // A successful run has put the third key in. It is taken out again so that
                      // the next run starts from two keys, and the table built further down holds
                      // two.
                      if (ok) list.Remove(&third);
                  }),
              0);
    // The array already holds an entry when it is passed in. Keys are appended to it: success
    // gives 1 + 2 = 3 entries, and a failure must take back any copy already added, leaving 1.
    CPtrArray out;
    ACCEL mine{FVIRTKEY, VK_F9, 1};
    out.Add(&mine);
    EXPECT_GT(each_failing_allocation(
                  [&] {
                      try {
                          list.GetCommandKeys(7, out);
                          return true;
                      } catch (CMemoryException* e) {
                          e->Delete();
                          return false;
                      }
                  },
                  [&](bool ok, int n) {
                      EXPECT_EQ(out.GetSize(), ok ? 3 : 1) << n;
                      EXPECT_EQ(out[0], &mine);
                      // Only the entries behind the first are deleted. The first points to a local
                      // variable, which must neither be freed nor have been touched by the call.
                      while (out.GetSize() > 1) {
                          delete static_cast<ACCEL*>(out[1]);
                          out.RemoveAt(1);
                      }
                  }),
              0);
    const int tables = SorrelinAcceleratorCount();
    EXPECT_GT(each_failing_allocation(
                  [&] {
                      // BuildTable reports lack of memory with a null handle and not with an
                      // exception, so there is no try block here, unlike in the two loops above.
                      HACCEL t = list.BuildTable();
                      if (!t) return false;
                      // With no buffer given, CopyAcceleratorTableA returns the number of entries.
                      // A table that exists must hold both keys, never just one of them.
                      EXPECT_EQ(CopyAcceleratorTableA(t, nullptr, 0), 2);
                      DestroyAcceleratorTable(t);
                      return true;
                  },
                  [&](bool, int n) { EXPECT_EQ(SorrelinAcceleratorCount(), tables) << n; }),
              0);
}

} // namespace
