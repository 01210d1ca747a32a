// Running out of memory at every allocation of inserting an item, adding
// to an image list and making a tree: each fails whole (null or -1) and
// leaves the tree or list as it was; nothing leaks (the sanitizer build
// checks at exit).
#include "failing_new.h"
#include "sheet_fixture.h"
#include "tree_fixture.h"

#include "sorrelin/win32/codepage.h"

using sorrelin_test::each_failing_allocation;
using treetest::TreeTest;

namespace {

struct Allocation : TreeTest {
    void SetUp() override {
        TreeTest::SetUp();
        // The ANSI page's tables are built once per process: before the
        // failures, not by them.
        const WCHAR w[] = {'a'};
        char c[4];
        WideCharToMultiByte(CP_ACP, 0, w, 1, c, sizeof c, nullptr, nullptr);
        MultiByteToWideChar(CP_ACP, 0, "a", 1, const_cast<WCHAR*>(w), 1);
    }
};

// Inserts a child under A while allocations fail. A null handle is the sign of failure, and the
// tree must then look as it did before.
TEST_F(Allocation, InsertingFailsWholeAndLeavesTheTree) {
    make_tree(TVS_HASLINES | TVS_LINESATROOT, 120, 40);
    standard_tree();
    for (int i = 0; i < 6; ++i)
        add("more" + std::to_string(i)); // past the client height: the scroll bar is there
    HTREEITEM made = nullptr;
    // Forty characters are more than common std::string implementations hold in place, so storing
    // the text allocates too.
    const std::string text(40, 'x');
    EXPECT_GT(each_failing_allocation(
                  [&] {
                      TV_INSERTSTRUCTA in{};
                      in.hParent = items["A"];
                      // Sorting puts the x's after A1, so A1 stays the first child whether or not
                      // the insert succeeds.
                      in.hInsertAfter = TVI_SORT;
                      in.item.mask = TVIF_TEXT;
                      in.item.pszText = const_cast<char*>(text.c_str());
                      made = reinterpret_cast<HTREEITEM>(
                          SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)));
                      return made != nullptr;
                  },
                  [&](bool ok, int n) {
                      // The tree starts with 13 items, 6 of them from the loop above; a successful
                      // insert makes 14.
                      EXPECT_EQ(send(TVM_GETCOUNT), ok ? 14 : 13) << n;
                      EXPECT_EQ(name(next(TVGN_CHILD, items["A"])), "A1") << n;
                      if (ok) {
                          EXPECT_EQ(text_of(made), text);
                          // Taking the item out again brings the count back to 13, where a further
                          // run expects it.
                          send(TVM_DELETEITEM, 0, made);
                      }
                  }),
              0);
}

TEST_F(Allocation, AddingImagesFailsWholeAndLeavesTheList) {
    // Counted before the list exists, so that the same number after the cleanup shows the list
    // gave up its bitmaps.
    const int bitmaps = SorrelinGdiObjectCount(OBJ_BITMAP);
    // Room for one image at first, growing by one, so adding three at once forces the list to
    // grow.
    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 1, 1);
    ASSERT_NE(list, nullptr);
    // In a list of 4 pixel wide images this strip holds 12 / 4 = 3.
    HBITMAP strip = CreateBitmap(12, 4, 1, 32, nullptr);
    int count = 0;
    EXPECT_GT(each_failing_allocation(
                  [&] {
                      const int r = ImageList_AddMasked(list, strip, RGB(0, 0, 0));
                      // Success returns the index of the first new image, which is the count
                      // before the add; count moves on by 3 in the check that follows.
                      EXPECT_TRUE(r == -1 || r == count);
                      return r != -1;
                  },
                  [&](bool ok, int n) {
                      if (ok) count += 3;
                      EXPECT_EQ(ImageList_GetImageCount(list), count) << n;
                  }),
              0);
    // At least one add must have got through, or the checks above would have seen failures alone.
    EXPECT_GT(count, 0);
    ImageList_Destroy(list);
    // The list copied the strip's pixels, so the strip still belongs to the test.
    DeleteObject(strip);
    EXPECT_EQ(SorrelinGdiObjectCount(OBJ_BITMAP), bitmaps);
    HIMAGELIST made = nullptr;
    const int lists = SorrelinImageListCount();
    EXPECT_GT(each_failing_allocation(
                  [&] {
                      made = ImageList_Create(8, 8, ILC_MASK, 4, 4);
                      return made != nullptr;
                  },
                  [&](bool ok, int n) {
                      // A new list is counted while it lives and destroyed before the bitmaps are
                      // counted, so their number must match after either outcome.
                      EXPECT_EQ(SorrelinImageListCount(), lists + (ok ? 1 : 0)) << n;
                      if (ok) ImageList_Destroy(made);
                      EXPECT_EQ(SorrelinGdiObjectCount(OBJ_BITMAP), bitmaps) << n;
                  }),
              0);
}

// Makes a tree window under the fixture's parent. After a failure, or after destroying a finished
// window, the window count must be back where it started.
TEST_F(Allocation, MakingATreeFailsWhole) {
    const int windows = SorrelinWindowCount();
    HWND made = nullptr;
    EXPECT_GT(each_failing_allocation(
                  [&] {
                      made = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent,
                                             nullptr, GetModuleHandleA(nullptr), nullptr);
                      return made != nullptr;
                  },
                  [&](bool ok, int n) {
                      if (ok) {
                          // A window that was made must also answer messages, as an empty tree.
                          EXPECT_EQ(SendMessageA(made, TVM_GETCOUNT, 0, 0), 0);
                          DestroyWindow(made);
                      }
                      EXPECT_EQ(SorrelinWindowCount(), windows) << n;
                  }),
              0);
}

// A run succeeds once the window exists. Running out of memory later, while drawing, must not lose
// the stored hot key.
TEST_F(Allocation, AHotKeyFieldMadeAndDrawnWithoutMemoryFailsCleanly) {
    const int windows = SorrelinWindowCount();
    HWND made = nullptr;
    EXPECT_GT(each_failing_allocation(
                  [&] {
                      made = CreateWindowExA(0, HOTKEY_CLASSA, "", WS_CHILD | WS_VISIBLE, 0, 0, 120, 16, parent,
                                             nullptr, GetModuleHandleA(nullptr), nullptr);
                      if (!made) return false;
                      // The key is in the low byte and the modifiers in the high byte;
                      // HKM_GETHOTKEY must give back the same word.
                      SendMessageA(made, HKM_SETHOTKEY, MAKEWORD('X', HOTKEYF_CONTROL | HOTKEYF_SHIFT), 0);
                      // Paints at once, so that allocations made in drawing fall within the run
                      // and not after it.
                      UpdateWindow(made);
                      return true;
                  },
                  [&](bool ok, int n) {
                      if (ok) {
                          EXPECT_EQ(SendMessageA(made, HKM_GETHOTKEY, 0, 0),
                                    MAKEWORD('X', HOTKEYF_CONTROL | HOTKEYF_SHIFT));
                          DestroyWindow(made);
                      }
                      EXPECT_EQ(SorrelinWindowCount(), windows) << n;
                  }),
              0);
}

// TRUE for WM_INITDIALOG lets the dialog manager set the focus; FALSE leaves other messages to its
// default handling.
INT_PTR CALLBACK quiet_page(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

// Makes a modeless sheet of three pages and turns to the last one. Windows and GDI objects must
// both be back at their first counts after each run.
TEST_F(Allocation, MakingASheetFailsWholeAndLeavesNothing) {
    const int windows = SorrelinWindowCount(), objects = SorrelinGdiObjectCount(0);
    // Each page's pResource points into one of these buffers, so they must outlive the last
    // PropertySheetA call.
    std::vector<std::vector<uint16_t>> templates;
    std::vector<PROPSHEETPAGEA> pages;
    for (const char* caption : {"One", "Two", "Three"})
        templates.push_back(sheettest::page_template(WS_CHILD, 60, 30, caption));
    for (auto& t : templates) {
        PROPSHEETPAGEA p{};
        p.dwSize = sizeof p;
        p.dwFlags = PSP_DLGINDIRECT;
        p.pResource = reinterpret_cast<LPCDLGTEMPLATEA>(t.data());
        p.pfnDlgProc = quiet_page;
        pages.push_back(p);
    }
    PROPSHEETHEADERA h{};
    h.dwSize = sizeof h;
    h.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS;
    h.hwndParent = parent;
    h.pszCaption = "Sheet";
    h.nPages = 3;
    // Taken after the last push_back, which could have moved the array.
    h.ppsp = pages.data();
    HWND made = nullptr;
    EXPECT_GT(each_failing_allocation(
                  [&] {
                      // A modeless sheet returns its window handle without waiting for it to
                      // close, or -1 on failure, which becomes null below.
                      const INT_PTR r = PropertySheetA(&h);
                      made = r == -1 ? nullptr : reinterpret_cast<HWND>(r);
                      // Showing the other pages may fail too; the sheet stays whole.
                      if (made) SendMessageA(made, PSM_SETCURSEL, 2, 0);
                      return made != nullptr;
                  },
                  [&](bool ok, int n) {
                      if (ok) {
                          const auto tab = reinterpret_cast<HWND>(SendMessageA(made, PSM_GETTABCONTROL, 0, 0));
                          // All three tabs and a current page must be there even if turning to
                          // page 2 failed.
                          EXPECT_EQ(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0), 3) << n;
                          EXPECT_NE(SendMessageA(made, PSM_GETCURRENTPAGEHWND, 0, 0), 0) << n;
                          DestroyWindow(made);
                      }
                      EXPECT_EQ(SorrelinWindowCount(), windows) << n;
                      EXPECT_EQ(SorrelinGdiObjectCount(0), objects) << n;
                  }),
              0);
}

} // namespace
