// YTreeView: its members as a table against the control's own messages,
// its double-click and key-release notifications to the owner (records,
// order, answers, an owner destroying the tree), "TREEVIEW" windows of
// templates, and no window, GDI object or image list left over many trees.
#include "control.h"
#include "sorrelin/comctl/testing.h"
#include "sorrelin/ui_testing.h"
#include "sorrelin/win32/resources.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using sorrelin_ui::capture;
using sorrelin_ui::matches;
using sorrelin_ui::write_png;

namespace {

// A tree that tells which messages reached the control's own processing.
class ProbeTree : public YTreeView {
  public:
    // Holds the two messages under test in order of arrival. The double-click test compares it
    // with a list built from the owner's answer.
    std::vector<UINT> defaults;
    // The message is noted before it is passed down, so an entry means that the handlers above let
    // it through. A message that the owner kept leaves no entry.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_LBUTTONDBLCLK || message == WM_KEYUP) defaults.push_back(message);
        return YTreeView::DefWindowProc(message, wParam, lParam);
    }
};

// One WM_NOTIFY as a window of class TreeOwner received it. The values are copied because the
// notification's structure belongs to the sender and need not outlive the call. The action, item
// and point are filled for TVN_ITEMDBLCLK, the key and flags for TVN_KEYUP; in other records they
// keep their zeros.
struct Notice {
    HWND to;
    UINT code;
    UINT action = 0;
    TV_ITEMA item{};
    POINT point{};
    WORD key = 0;
    UINT flags = 0;
};

struct TreeView : sorrelin_ui::UiTest {
    // Both windows share one class and one procedure, so Notice::to is what tells a notification
    // to the parent from one to the owner.
    HWND parent = nullptr, owner = nullptr;
    std::vector<Notice> notices;
    // Returned for TVN_ITEMDBLCLK and TVN_KEYUP alike; other notifications get the answer of
    // DefWindowProcA. Nonzero means that the owner keeps the message from the control.
    LRESULT answer = 0;
    // While set, the next TVN_ITEMDBLCLK or TVN_KEYUP destroys the tree from inside its own
    // notification.
    bool destroy_tree = false;
    // The sender that procedure() expects. A test has to set it as soon as the tree exists, or the
    // hwndFrom check fails for whatever the tree sends next.
    HWND tree_window = nullptr;
    // The module that compile() loaded, or null in tests that need no template; TearDown frees it.
    HMODULE res = nullptr;

    // A window procedure is a static function with no fixture at hand, so it reaches the running
    // test through this pointer. Between tests it is null, and notifications then take the default
    // path.
    static TreeView*& current() {
        static TreeView* t = nullptr;
        return t;
    }
    void SetUp() override {
        UiTest::SetUp();
        InitCustomControls();
        current() = this;
        // A window class stays registered for the life of the process while SetUp runs for each
        // test, and registering the same name twice fails. The flag takes the result of the call,
        // so a failed registration is tried again by the next test.
        static bool registered = false;
        if (!registered) {
            WNDCLASSA wc{};
            wc.lpfnWndProc = &TreeView::procedure;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            wc.lpszClassName = "TreeOwner";
            registered = RegisterClassA(&wc) != 0;
        }
        // The visible parent holds the trees that the tests make by Create. The second window, at
        // x = 300 and clear of it, stays hidden, since it has to receive notifications and not
        // input.
        parent = CreateWindowExA(0, "TreeOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        owner = CreateWindowExA(0, "TreeOwner", "", WS_POPUP, 300, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    }
    // The pointer is cleared first, so that notifications sent while the base class cleans up are
    // neither recorded nor checked against a fixture on its way out. The module goes last, after
    // the base class has finished.
    void TearDown() override {
        current() = nullptr;
        UiTest::TearDown();
        if (res) FreeLibrary(res);
    }
    static LRESULT CALLBACK procedure(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        TreeView* t = current();
        if (m == WM_NOTIFY && t) {
            const auto* h = reinterpret_cast<const NMHDR*>(lp);
            Notice n{w, h->code};
            if (h->code == TVN_ITEMDBLCLK) {
                const auto* r = reinterpret_cast<const NMTREEVIEWA*>(h);
                n.action = r->action;
                n.item = r->itemNew;
                n.point = r->ptDrag;
            } else if (h->code == TVN_KEYUP) {
                const auto* k = reinterpret_cast<const TV_KEYDOWN*>(h);
                n.key = k->wVKey;
                n.flags = k->flags;
            }
            // Every tree in these tests has the id 7, in Create calls and in templates alike. A
            // failure here is reported in the test that is running, although the check stands in a
            // callback.
            EXPECT_EQ(h->hwndFrom, t->tree_window);
            EXPECT_EQ(h->idFrom, 7u);
            // Recorded before the tree may be destroyed below, so the notice is kept in either
            // case.
            t->notices.push_back(n);
            if (h->code == TVN_ITEMDBLCLK || h->code == TVN_KEYUP) {
                // The window is gone by the time the answer gets back to the tree's handler, which
                // is the situation the destroying test wants. The fixture outlives the tree, so
                // reading its answer afterwards is in order.
                if (t->destroy_tree) DestroyWindow(t->tree_window);
                return t->answer;
            }
        }
        return DefWindowProcA(w, m, wp, lp);
    }
    // The codes in order of arrival, without regard to which of the two windows got them.
    std::vector<UINT> codes() const {
        std::vector<UINT> c;
        for (const auto& n : notices)
            c.push_back(n.code);
        return c;
    }
    // Turns a resource script into a loaded module: writes it, runs the resource compiler on it
    // and loads the result. The module is kept in res for TearDown and is null when loading
    // failed, so callers assert on it.
    HMODULE compile(const std::string& script) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // A directory named after the running test keeps the scripts of different tests from
        // overwriting each other.
        const std::filesystem::path dir = std::filesystem::path(CONTROL_SCRATCH) / info->name();
        std::filesystem::create_directories(dir);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the compiler opens the file.
        std::ofstream(dir / "t.rc") << script;
        const std::string cmd =
            std::string(CONTROL_RESCOMP) + " " + (dir / "t.rc").string() + " " + (dir / "t.vlt").string();
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        // Loaded as data: the module serves for its dialog template, and no code in it runs.
        res = LoadLibraryExA((dir / "t.vlt").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        return res;
    }
};

constexpr DWORD kStyle = WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT;

TEST_F(TreeView, MembersAgreeWithTheControl) {
    YTreeView tree;
    ASSERT_TRUE(tree.Create(kStyle, CRect(10, 10, 130, 130), CWnd::FromHandle(parent), 7));
    tree_window = tree.m_hWnd;
    const HWND h = tree.m_hWnd;
    // Sends a message straight to the control, past the members of YTreeView, so that a member's
    // result can be held against the control's own answer.
    const auto message = [h](UINT m, WPARAM w, const void* l) {
        return SendMessageA(h, m, w, reinterpret_cast<LPARAM>(l));
    };
    // The fourth argument is the image and the fifth the item's data. The image 4 has to arrive as
    // both the normal and the selected image, which the GetItem below confirms.
    HTREEITEM a = tree.InsertItem(TVI_ROOT, "alpha", TVI_LAST, 4, 1001);
    HTREEITEM a1 = tree.InsertItem(a, "one", TVI_LAST, 2, 1002);
    // A null parent stands for the top level: beta becomes alpha's next sibling, just as with
    // TVI_ROOT.
    HTREEITEM b = tree.InsertItem(nullptr, "beta", TVI_LAST, 3, 1003);
    // Inserted last but placed first, so the top level reads first, alpha, beta. GetRoot therefore
    // gives this item and not alpha.
    HTREEITEM first = tree.InsertItem(TVI_ROOT, "first", TVI_FIRST, 0, 1004);
    ASSERT_TRUE(a && a1 && b && first);
    // The same image for both states and the data as parameter.
    TV_ITEM item{};
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    item.hItem = a;
    ASSERT_TRUE(tree.GetItem(&item));
    EXPECT_EQ(item.iImage, 4);
    EXPECT_EQ(item.iSelectedImage, 4);
    EXPECT_EQ(item.lParam, 1001);
    EXPECT_EQ(tree.GetLPARAM(b), 1003);
    // A null item gives 0 and not whatever a failed query left behind.
    EXPECT_EQ(tree.GetLPARAM(nullptr), 0);
    // The members are called while the table is built, that is, before SetCurSel below; the row
    // that expects no caret depends on this order.
    const struct {
        const char* what;
        HTREEITEM got, want;
    } navigation[] = {
        {"root", tree.GetRoot(), first},
        {"child", tree.GetChild(a), a1},
        {"parent", tree.GetParent(a1), a},
        {"previous", tree.GetPrevious(b), a},
        {"next", tree.GetNextItem(a, TVGN_NEXT), b},
        {"child of the top", tree.GetChild(nullptr), first},
        {"no caret yet", tree.GetCurSel(), nullptr},
    };
    for (const auto& n : navigation)
        EXPECT_EQ(n.got, n.want) << n.what;
    EXPECT_TRUE(tree.SetCurSel(b));
    EXPECT_EQ(tree.GetCurSel(), b);
    EXPECT_TRUE(tree.SelectDropTarget(a));
    EXPECT_EQ(tree.GetDropHilight(), a);
    // Four items count although "one" lies hidden under the shut alpha: the count covers the whole
    // tree and not what shows.
    EXPECT_EQ(tree.GetCount(), 4);
    EXPECT_EQ(tree.GetCount(), static_cast<int>(message(TVM_GETCOUNT, 0, nullptr)));
    EXPECT_EQ(tree.GetVisibleCount(), static_cast<int>(message(TVM_GETVISIBLECOUNT, 0, nullptr)));
    // The number of whole rows that fit, not of items that exist: the window is 120 high, its
    // border takes 2, and 118 / 16 gives 7.
    EXPECT_EQ(tree.GetVisibleCount(), 7);
    // Rectangles: text only and whole, as the control gives them.
    for (UINT textOnly : {1u, 0u}) {
        RECT mine{}, control{};
        ASSERT_TRUE(tree.GetItemRect(a, &mine, textOnly));
        // TVM_GETITEMRECT reads the item's handle from the first bytes of the rectangle that it
        // then fills. GetItemRect takes the handle as an argument, so only the raw message needs
        // this copy.
        std::memcpy(&control, &a, sizeof a);
        ASSERT_TRUE(message(TVM_GETITEMRECT, textOnly, &control));
        EXPECT_EQ(std::memcmp(&mine, &control, sizeof mine), 0) << textOnly;
    }
    RECT r{};
    ASSERT_TRUE(tree.GetItemRect(a, &r, TRUE));
    // The text rectangle of "alpha" is five letters of 6 pixels and 4 more, 34 in all.
    EXPECT_EQ(r.right - r.left, 5 * 6 + 4);
    // An item under a shut parent has no place on the screen, so the call fails. Once alpha is
    // expanded below, the same call succeeds.
    EXPECT_FALSE(tree.GetItemRect(a1, &r, TRUE)); // alpha is shut
    EXPECT_TRUE(tree.Expand(a, TVE_EXPAND));
    EXPECT_TRUE(tree.GetItemRect(a1, &r, TRUE));
    // The middle of the label of "one", from the rectangle just fetched. The flags and the item
    // start empty, so what is checked afterwards was put there by HitTest.
    TV_HITTESTINFO hit{{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, 0, nullptr};
    EXPECT_EQ(tree.HitTest(&hit), a1);
    EXPECT_EQ(hit.flags, static_cast<UINT>(TVHT_ONITEMLABEL));
    tree.SetIndent(25);
    EXPECT_EQ(tree.GetIndent(), 25);
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    // SetImageList returns the list that was set before: null the first time, and this list when
    // it is taken away again. It is taken out before it is destroyed, so the tree is not left with
    // a dead handle.
    EXPECT_EQ(tree.SetImageList(list, TVSIL_NORMAL), nullptr);
    EXPECT_EQ(tree.GetImageList(TVSIL_NORMAL), list);
    EXPECT_EQ(tree.SetImageList(nullptr, TVSIL_NORMAL), list);
    ImageList_Destroy(list);
    // Text: into a buffer (cut to its size) and into a string.
    char small[4];
    EXPECT_TRUE(tree.GetText(b, small, sizeof small));
    EXPECT_STREQ(small, "bet");
    CString text;
    EXPECT_TRUE(tree.GetText(a1, text));
    EXPECT_STREQ(text, "one");
    // Editing, the drag image and deletion.
    HWND edit = tree.EditLabel(b);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(tree.GetEditControl(), edit);
    // Sent and not posted, so the edit control has dealt with Escape, and label editing is over,
    // before the next line asks for it.
    SendMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(tree.GetEditControl(), nullptr);
    // The caller owns the drag image and has to destroy it. For "beta" it is 4 * 6 + 4 = 28 wide,
    // by the same sum as the text rectangle above, and one row of 16 high.
    HIMAGELIST drag = tree.CreateDragImage(b);
    ASSERT_NE(drag, nullptr);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(drag, &cx, &cy);
    EXPECT_EQ(cx, 4 * 6 + 4);
    EXPECT_EQ(cy, 16);
    ImageList_Destroy(drag);
    // Deleting alpha takes its child along, which leaves two of the four items. The handle of
    // "one" is stale from here on: deleting it fails, and GetText fails and empties the string,
    // which still held "one".
    EXPECT_TRUE(tree.DeleteItem(a));
    EXPECT_EQ(tree.GetCount(), 2);
    EXPECT_FALSE(tree.DeleteItem(a1));
    EXPECT_FALSE(tree.GetText(a1, text));
    EXPECT_STREQ(text, "");
    // Deleting TVI_ROOT empties the whole tree.
    EXPECT_TRUE(tree.DeleteItem(TVI_ROOT));
    EXPECT_EQ(tree.GetCount(), 0);
}

TEST_F(TreeView, TextsAreCutAt255Characters) {
    YTreeView tree;
    ASSERT_TRUE(tree.Create(kStyle, CRect(10, 10, 130, 130), CWnd::FromHandle(parent), 7));
    tree_window = tree.m_hWnd;
    const std::string big(1000, 'w');
    HTREEITEM item = tree.InsertItem(TVI_ROOT, big.c_str(), TVI_LAST, 0, 0);
    ASSERT_NE(item, nullptr);
    // Larger than 255, so the cut checked below cannot come from the buffer's size.
    char buffer[400];
    ASSERT_TRUE(tree.GetText(item, buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), big.substr(0, 255));
    // A longer text set on the control comes back cut into the string.
    TV_ITEM set{};
    set.mask = TVIF_TEXT;
    set.hItem = item;
    // TV_ITEM has one non-const text pointer for reading and for writing; the cast only satisfies
    // its type, as SetItem takes the text from it.
    set.pszText = const_cast<char*>(big.c_str());
    ASSERT_TRUE(tree.SetItem(&set));
    CString text;
    ASSERT_TRUE(tree.GetText(item, text));
    EXPECT_EQ(text.GetLength(), 255);
    // An item without text is allowed: a null pointer must still give an item.
    EXPECT_EQ(tree.InsertItem(TVI_ROOT, nullptr, TVI_LAST, 0, 0) != nullptr, true);
}

// Each case makes a tree, double-clicks it, presses and releases Down, and then compares three
// things: the notifications with their receivers, the messages that reached the control, and
// whether alpha was expanded.
TEST_F(TreeView, DoubleClickAndKeyReleaseTellTheOwnerFirst) {
    const struct {
        const char* name;
        bool on_item;
        LRESULT answer;
        bool use_owner;
    } cases[] = {
        {"on an item, answered 0", true, 0, false},
        {"on an item, answered nonzero", true, 1, false},
        {"on empty space", false, 0, false},
        {"to the owner that SetOwner gave", true, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        notices.clear();
        answer = c.answer;
        ProbeTree tree;
        ASSERT_TRUE(tree.Create(kStyle, CRect(10, 10, 130, 130), CWnd::FromHandle(parent), 7));
        tree_window = tree.m_hWnd;
        // This redirects the two notifications that YTreeView adds; those of the control itself
        // still have to reach the parent.
        if (c.use_owner) tree.SetOwner(CWnd::FromHandle(owner));
        HTREEITEM a = tree.InsertItem(TVI_ROOT, "alpha", TVI_LAST, 5, 42);
        // The child lets alpha be expanded, which is how the test sees that the control handled
        // the double click. It is also what makes cChildren 1 in the record.
        tree.InsertItem(a, "child", TVI_LAST, 0, 43);
        RECT r{};
        tree.GetItemRect(a, &r, TRUE);
        // Both points are in the tree's client coordinates. While alpha is shut it is the sole
        // row, from 0 to 16, so y = 100 lies well below it.
        const POINT p = c.on_item ? POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2} : POINT{50, 100};
        double_click(tree.m_hWnd, p.x, p.y);
        key(VK_DOWN);
        // The double click and the key above are scripted; they are carried out here.
        pump();
        std::vector<UINT> want;
        // The owner hears of a double click on an item before the control does, so this code comes
        // first. Answered 0, the order is TVN_ITEMDBLCLK, NM_DBLCLK, TVN_KEYUP; answered 1,
        // NM_DBLCLK drops out; on empty space the first one does.
        if (c.on_item) want.push_back(TVN_ITEMDBLCLK);
        // The tree's own notifications go to its parent.
        std::vector<UINT> to_parent;
        // Selection changes and the like are recorded too and are left out of the comparison. The
        // list takes these codes from either window; who received them is checked in the next
        // loop.
        for (const auto& n : notices)
            if (n.code == NM_DBLCLK || n.code == TVN_ITEMDBLCLK || n.code == TVN_KEYUP)
                to_parent.push_back(n.code);
        if (c.answer == 0) want.push_back(NM_DBLCLK);
        want.push_back(TVN_KEYUP);
        EXPECT_EQ(to_parent, want);
        for (const auto& n : notices) {
            const bool own = n.code == TVN_ITEMDBLCLK || n.code == TVN_KEYUP;
            // With SetOwner used, the two added notifications go to the owner and everything else
            // still goes to the parent; without it, all go to the parent.
            EXPECT_EQ(n.to, own && c.use_owner ? owner : parent) << n.code;
            if (n.code == TVN_ITEMDBLCLK) {
                EXPECT_EQ(n.action, static_cast<UINT>(TVHT_ONITEMLABEL));
                EXPECT_EQ(n.item.mask, 0x7Eu);
                EXPECT_EQ(n.item.hItem, a);
                EXPECT_EQ(n.item.lParam, 42);
                EXPECT_EQ(n.item.iImage, 5);
                EXPECT_EQ(n.item.iSelectedImage, 5);
                EXPECT_EQ(n.item.cChildren, 1);
                EXPECT_TRUE(n.item.state & TVIS_SELECTED); // the first click selected it
                // The notification carries the point in client coordinates, the same ones the
                // click was made with.
                EXPECT_EQ(n.point.x, p.x);
                EXPECT_EQ(n.point.y, p.y);
            }
            if (n.code == TVN_KEYUP) {
                EXPECT_EQ(n.key, VK_DOWN);
                // The framework's flags: the high word of the release's lParam.
                UINT flags = 0;
                // The log holds what was delivered to the windows; the last WM_KEYUP that the tree
                // received supplies the flags to compare with.
                for (const auto& d : log())
                    if (d.window == tree.m_hWnd && d.message == WM_KEYUP) flags = HIWORD(d.lParam);
                EXPECT_EQ(n.flags, flags);
                // Bit 15 of the high word is bit 31 of lParam, which Windows sets for a key
                // release.
                EXPECT_TRUE(n.flags & 0x8000); // a release
            }
        }
        // The control had the double click unless the owner kept it; the
        // key release likewise.
        std::vector<UINT> reached;
        // One answer serves both notifications, so either both messages get through to the control
        // or neither does.
        if (c.answer == 0) reached = {WM_LBUTTONDBLCLK, WM_KEYUP};
        EXPECT_EQ(tree.defaults, reached);
        // The child has a rectangle only while alpha is open, so this tells whether the double
        // click expanded it. A double click on empty space does reach the control but opens
        // nothing.
        EXPECT_EQ((tree.GetItemRect(tree.GetChild(a), &r, TRUE) != 0),
                  c.on_item && c.answer == 0); // expanded
        tree.DestroyWindow();
    }
}

TEST_F(TreeView, AnOwnerDestroyingTheTreeEndsTheHandling) {
    // SetUp has called this already, so the function has to bear being called twice.
    InitCustomControls();
    ASSERT_NE(compile("DIALOG 1 0 0 100 100 STYLE WS_POPUP | WS_VISIBLE\nFONT 8 \"x\"\n{\n"
                      "CONTROL 7 \"TREEVIEW\" WS_VISIBLE | WS_BORDER | 0x7 2 2 80 80 \"\"\n}\n"),
              nullptr);
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind ? "key release" : "double click");
        HWND d = CreateDialogParamA(res, MAKEINTRESOURCE(1), parent, nullptr, 0);
        ASSERT_NE(d, nullptr);
        // The owner of the tree is the dialog: let it tell our window.
        tree_window = GetDlgItem(d, 7);
        // The dialog made this window from its class name alone. The cast shows that a real
        // YTreeView is attached to it and not a plain CWnd.
        auto* tree = dynamic_cast<YTreeView*>(CWnd::FromHandle(tree_window));
        ASSERT_NE(tree, nullptr);
        // The dialog has no procedure that records. With the parent as owner the two added
        // notifications are seen here, while the control's own ones go to the dialog unrecorded.
        tree->SetOwner(CWnd::FromHandle(parent));
        HTREEITEM a = tree->InsertItem(TVI_ROOT, "alpha", TVI_LAST, 0, 0);
        RECT r{};
        tree->GetItemRect(a, &r, TRUE);
        destroy_tree = true;
        notices.clear();
        if (kind == 0) {
            // No double clicks for the class: send one as the input would.
            SendMessageA(tree_window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(r.left + 2, r.top + 2));
        } else {
            // Scripted keys go to the window with the focus, which has to be the tree for its key
            // release to be told.
            SetFocus(tree_window);
            key(VK_SPACE);
            pump();
        }
        // Cleared before the dialog goes, so that the destruction is tied to the one notification
        // under test.
        destroy_tree = false;
        EXPECT_FALSE(IsWindow(tree_window));
        // Exactly one notification: the handler told the owner once and sent it nothing more after
        // its window was gone.
        EXPECT_EQ(codes(), std::vector<UINT>{kind ? TVN_KEYUP : TVN_ITEMDBLCLK});
        DestroyWindow(d);
    }
}

TEST_F(TreeView, TemplateWindowsAreTreesThatShowTheirItems) {
    ASSERT_NE(compile("DIALOG 1 0 0 100 100 STYLE WS_POPUP | WS_VISIBLE\nFONT 8 \"x\"\n{\n"
                      "CONTROL 7 \"TREEVIEW\" WS_VISIBLE | WS_BORDER | 0x7 0 0 20 30 \"\"\n}\n"),
              nullptr);
    HWND d = CreateDialogParamA(res, MAKEINTRESOURCE(1), nullptr, nullptr, 0);
    ASSERT_NE(d, nullptr);
    HWND h = GetDlgItem(d, 7);
    auto* tree = dynamic_cast<YTreeView*>(CWnd::FromHandle(h));
    ASSERT_NE(tree, nullptr);
    // FromHandle could make a temporary object for an unknown window. The permanent map holding
    // the same pointer shows that the tree is attached for good.
    EXPECT_EQ(CWnd::FromHandlePermanent(h), tree);
    tree->SetIndent(12);
    HTREEITEM a = tree->InsertItem(TVI_ROOT, "", TVI_LAST, 0, 1);
    tree->InsertItem(TVI_ROOT, "", TVI_LAST, 0, 2);
    // The child is not drawn while its parent is shut, but it gives the first item its plus
    // button.
    tree->InsertItem(a, "", TVI_LAST, 0, 3);
    EXPECT_EQ(tree->GetCount(), 3);
    pump();
    // 20 by 30 dialog units are 20 * 6 / 4 by 30 * 13 / 8 pixels: 30 by 48
    // with the border; A (shut, its button a plus) and B show, joined by a
    // dotted line.
    const auto image = capture(h);
    write_png(image, "template");
    // The button's centre follows from the indent and the row height: 12 / 2 = 6 across and 16 / 2
    // = 8 down in the client area, so column 7 and row 9 here with the border. The second item's
    // line turns off 16 rows lower, at row 25.
    EXPECT_TRUE(matches(image, "pix 30 48\n"
                               "k 000000\nw FFFFFF\ng 808080\n"
                               "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwgggggggggwwwwwwwwwwwwwwwwwk\n"
                               "kwwgwwwwwwwgwwwwwwwwwwwwwwwwwk\n"
                               "kwwgwwwkwwwgwwwwwwwwwwwwwwwwwk\n"
                               "kwwgwwwkwwwgwwwwwwwwwwwwwwwwwk\n"
                               "kwwgwkkkkkwgwwwwwwwwwwwwwwwwwk\n"
                               "kwwgwwwkwwwgwwwwwwwwwwwwwwwwwk\n"
                               "kwwgwwwkwwwgwwwwwwwwwwwwwwwwwk\n"
                               "kwwgwwwwwwwgwwwwwwwwwwwwwwwwwk\n"
                               "kwwgggggggggwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwgwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwgwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwgwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwgwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwgwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwgwgwgwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwk\n"
                               "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk\n"));
    EXPECT_EQ(YTreeView::RegisterControlClass(), 1); // already there, ours
    DestroyWindow(d);
}

TEST_F(TreeView, ManyTreesLeaveNothingBehind) {
    // Taken before the shared image list is made, so that list has to be gone again at the end as
    // well.
    const int windows = SorrelinWindowCount(), objects = SorrelinGdiObjectCount(0),
              lists = SorrelinImageListCount();
    HIMAGELIST images = ImageList_Create(8, 8, ILC_COLOR32 | ILC_MASK, 2, 2);
    for (int t = 0; t < 1000; ++t) {
        // On the heap and ended by delete without DestroyWindow, so the destructor itself has to
        // take the window down.
        auto* tree = new YTreeView;
        ASSERT_TRUE(
            tree->Create(kStyle | TVS_SHOWSELALWAYS, CRect(0, 0, 100, 100), CWnd::FromHandle(parent), 7));
        tree_window = tree->m_hWnd;
        tree->SetImageList(images, TVSIL_NORMAL);
        HTREEITEM under = TVI_ROOT;
        for (int i = 0; i < 100; ++i) {
            HTREEITEM made = tree->InsertItem(under, "item", TVI_LAST, 0, i);
            // Every tenth item becomes the parent of those that follow: item 0 holds 1 to 10, item
            // 10 holds 11 to 20, and so on down to 90. This gives a deep tree with item 0 alone at
            // the top.
            if (i % 10 == 0) under = made;
        }
        tree->Expand(tree->GetRoot(), TVE_EXPAND);
        tree->SetCurSel(tree->GetChild(tree->GetRoot()));
        // Each drag image belongs to the caller; one left over per round would show in the image
        // list count as 1000.
        ImageList_Destroy(tree->CreateDragImage(tree->GetCurSel()));
        // Paints at once, so that what the drawing creates is part of the count; without it a tree
        // could be deleted unpainted.
        tree->UpdateWindow();
        // The tree must leave the image list alone, since the next round sets the same one. It is
        // destroyed once, after the loop.
        delete tree;
    }
    ImageList_Destroy(images);
    pump();
    EXPECT_EQ(SorrelinWindowCount(), windows);
    EXPECT_EQ(SorrelinGdiObjectCount(0), objects);
    EXPECT_EQ(SorrelinImageListCount(), lists);
}

} // namespace
