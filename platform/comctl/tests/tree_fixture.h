// A parent window that logs the tree's notifications as text, in order,
// answers them as the test says and can act inside them; and the tree the
// tests use: A (A1, A2 (A2a)), B, C (C1), each item's parameter its index
// in that order.
#pragma once

#include "sorrelin/comctl.h"
#include "sorrelin/comctl/testing.h"
#include "sorrelin/ui_testing.h"
#include "sorrelin/win32/files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace treetest {

// Hosts a tree view in a parent window and turns its notifications into lines of text that a test
// can compare. Items are added through add(), which fills the maps between handles, names and
// parameters; the logging and the lookup helpers depend on those maps. The tree's WM_NOTIFY
// reaches parent_procedure, which finds the running test through current(), logs a line with
// note(), runs the test's hook and returns the chosen answer. SetUp must have made the parent
// before make_tree is called, and make_tree must come before items are added.
struct TreeTest : sorrelin_ui::UiTest {
    HWND parent = nullptr, tree = nullptr;
    std::map<HTREEITEM, std::string> names;
    std::map<std::string, HTREEITEM> items;
    std::map<std::string, LPARAM> params;
    std::vector<std::string> notes;
    // Keyed by notification code; a code without an entry is answered 0. A nonzero entry vetoes
    // TVN_SELCHANGING, for example, but accepts the text at TVN_ENDLABELEDIT.
    std::map<UINT, LRESULT> answers;
    std::function<void(const NMHDR*)> inside; // runs within each notification

    // A static window procedure has no object of its own, so the running test is kept here between
    // SetUp and TearDown.
    static TreeTest*& current() {
        static TreeTest* t = nullptr;
        return t;
    }

    void SetUp() override {
        UiTest::SetUp();
        InitCommonControls();
        current() = this;
        static bool registered = false;
        // The class outlives the test that registered it, and registering the name again would
        // fail, so the flag is shared by all tests in the process.
        if (!registered) {
            WNDCLASSA wc{};
            wc.lpfnWndProc = &TreeTest::parent_procedure;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            wc.lpszClassName = "TreeParent";
            registered = RegisterClassA(&wc) != 0;
        }
        parent = CreateWindowExA(0, "TreeParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(parent, nullptr);
    }
    void TearDown() override {
        // The hook may refer to locals of a test body that has ended, so it is dropped before the
        // base teardown can cause more notifications.
        inside = nullptr;
        current() = nullptr;
        UiTest::TearDown();
    }

    HWND make_tree(DWORD style, int width = 120, int height = 120, int x = 10, int y = 10) {
        // The id 100 is checked again in note(). As tree is set only once this call returns,
        // notifications sent during creation do not match it and go to DefWindowProcA.
        tree = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | WS_BORDER | style, x, y, width,
                               height, parent, reinterpret_cast<HMENU>(static_cast<uintptr_t>(100)),
                               GetModuleHandleA(nullptr), nullptr);
        EXPECT_NE(tree, nullptr);
        return tree;
    }

    HTREEITEM add(const std::string& name, HTREEITEM under = TVI_ROOT, HTREEITEM after = TVI_LAST,
                  const char* text = nullptr) {
        TV_INSERTSTRUCTA in{};
        in.hParent = under;
        in.hInsertAfter = after;
        in.item.mask = TVIF_TEXT | TVIF_PARAM;
        in.item.pszText = const_cast<char*>(text ? text : name.c_str());
        // The parameter is the number of items recorded so far: in the standard tree A gets 0, A1
        // 1, A2 2, A2a 3, B 4, C 5 and C1 6. Clear the maps before filling a new tree, or the
        // count goes on from the old one.
        in.item.lParam = static_cast<LPARAM>(names.size());
        auto h = reinterpret_cast<HTREEITEM>(
            SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)));
        // A failed insertion leaves the maps alone. Names should be unique, since a second item of
        // the same name replaces the first in items and params.
        if (h) {
            names[h] = name;
            items[name] = h;
            params[name] = in.item.lParam;
        }
        return h;
    }

    // A (A1, A2 (A2a)), B, C (C1); texts empty when bare, else the names.
    void standard_tree(bool bare = false) {
        const auto t = [&](const char* n) { return bare ? "" : n; };
        HTREEITEM a = add("A", TVI_ROOT, TVI_LAST, t("A"));
        add("A1", a, TVI_LAST, t("A1"));
        HTREEITEM a2 = add("A2", a, TVI_LAST, t("A2"));
        add("A2a", a2, TVI_LAST, t("A2a"));
        add("B", TVI_ROOT, TVI_LAST, t("B"));
        HTREEITEM c = add("C", TVI_ROOT, TVI_LAST, t("C"));
        add("C1", c, TVI_LAST, t("C1"));
    }

    // "-" stands for no item and "?" for a handle that add() has not recorded, which includes an
    // item still being inserted.
    std::string name(HTREEITEM h) const {
        if (!h) return "-";
        const auto at = names.find(h);
        return at == names.end() ? "?" : at->second;
    }

    LRESULT send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageA(tree, message, wParam, lParam);
    }
    LRESULT send(UINT message, WPARAM wParam, HTREEITEM item) {
        return SendMessageA(tree, message, wParam, reinterpret_cast<LPARAM>(item));
    }
    HTREEITEM next(UINT code, HTREEITEM item = nullptr) {
        return reinterpret_cast<HTREEITEM>(send(TVM_GETNEXTITEM, code, item));
    }
    RECT rect(const std::string& n, bool text_only = true) {
        RECT r{};
        HTREEITEM h = items[n];
        // TVM_GETITEMRECT takes the item's handle in the first bytes of the rectangle it will
        // fill, so the handle is copied over the start of r; memcpy avoids writing through a
        // pointer of another type.
        std::memcpy(&r, &h, sizeof h);
        EXPECT_TRUE(send(TVM_GETITEMRECT, text_only, reinterpret_cast<LPARAM>(&r))) << n;
        return r;
    }
    POINT label(const std::string& n) {
        const RECT r = rect(n);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    POINT button(const std::string& n) {
        const RECT r = rect(n);
        // The button is taken to be centred half an indent left of the text, which holds for a
        // tree without images. For a label starting at x 40 and an indent of 20, the click goes to
        // x 30.
        return {r.left - static_cast<LONG>(send(TVM_GETINDENT)) / 2, (r.top + r.bottom) / 2};
    }
    UINT state(const std::string& n) {
        TV_ITEMA i{};
        i.mask = TVIF_STATE | TVIF_HANDLE;
        i.hItem = items[n];
        send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&i));
        return i.state;
    }
    // The expanded items in tree order, space-separated.
    std::string expanded() {
        std::string s;
        // Only these three have children in the standard tree. The flag is read from each item
        // itself, so A2 is listed even when a collapsed A hides it.
        for (const char* n : {"A", "A2", "C"})
            if (state(n) & TVIS_EXPANDED) s += (s.empty() ? "" : " ") + std::string(n);
        return s;
    }
    std::string text_of(HTREEITEM h) {
        char buffer[300] = {};
        TV_ITEMA i{};
        i.mask = TVIF_TEXT;
        i.hItem = h;
        i.pszText = buffer;
        i.cchTextMax = sizeof buffer;
        send(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&i));
        return buffer;
    }

  private:
    static std::string code_name(UINT code) {
        switch (code) {
        case NM_CLICK:
            return "CLICK";
        case NM_DBLCLK:
            return "DBLCLK";
        case TVN_SELCHANGING:
            return "SELCHANGING";
        case TVN_SELCHANGED:
            return "SELCHANGED";
        case TVN_ITEMEXPANDING:
            return "EXPANDING";
        case TVN_ITEMEXPANDED:
            return "EXPANDED";
        case TVN_DELETEITEM:
            return "DELETE";
        case TVN_KEYDOWN:
            return "KEYDOWN";
        case TVN_BEGINDRAG:
            return "BEGINDRAG";
        case TVN_BEGINLABELEDIT:
            return "BEGINEDIT";
        case TVN_ENDLABELEDIT:
            return "ENDEDIT";
        default:
            return std::to_string(static_cast<int>(code));
        }
    }
    // One line a notification: its code, then what its record holds. An
    // item's parameter must be its own ("!" otherwise).
    std::string note(const NMHDR* h) {
        std::string s = code_name(h->code);
        EXPECT_EQ(h->hwndFrom, tree);
        EXPECT_EQ(h->idFrom, 100u);
        const auto item = [&](const TV_ITEMA& i) {
            std::string n = name(i.hItem);
            // A known item whose record lacks TVIF_PARAM or carries another parameter is marked:
            // "A!" in the log makes the comparison fail. Null and unknown items are not in params
            // and so pass unmarked.
            if (i.hItem && params.count(n) && (!(i.mask & TVIF_PARAM) || params[n] != i.lParam)) n += "!";
            return n;
        };
        switch (h->code) {
        case TVN_SELCHANGING:
        case TVN_SELCHANGED:
        case TVN_ITEMEXPANDING:
        case TVN_ITEMEXPANDED:
        case TVN_DELETEITEM:
        case TVN_BEGINDRAG: {
            const auto* n = reinterpret_cast<const NMTREEVIEWA*>(h);
            s += " " + std::to_string(n->action);
            // Selection records name both items, as in "SELCHANGING 1 A>B"; a deletion fills only
            // the old item, and the others read the new one. The number is the record's action,
            // such as 1 for a selection by mouse and 2 by keyboard.
            if (h->code == TVN_SELCHANGING || h->code == TVN_SELCHANGED)
                s += " " + item(n->itemOld) + ">" + item(n->itemNew);
            else if (h->code == TVN_DELETEITEM)
                s += " " + item(n->itemOld);
            else
                s += " " + item(n->itemNew);
            // Tells the state the record carries, not the one asked for: expanding A logs
            // "EXPANDING 2 A shut", then "EXPANDED 2 A open".
            if (h->code == TVN_ITEMEXPANDING || h->code == TVN_ITEMEXPANDED)
                s += (n->itemNew.state & TVIS_EXPANDED) ? " open" : " shut";
            break;
        }
        case TVN_KEYDOWN:
            s += " " + std::to_string(reinterpret_cast<const TV_KEYDOWN*>(h)->wVKey);
            break;
        case TVN_BEGINLABELEDIT:
        case TVN_ENDLABELEDIT: {
            const auto* d = reinterpret_cast<const TV_DISPINFOA*>(h);
            // A null text is how a cancelled edit is reported, so it is kept apart from an empty
            // string, which prints as two quotes.
            s += " " + name(d->item.hItem) + " " +
                 (d->item.pszText ? "\"" + std::string(d->item.pszText) + "\"" : "null");
            break;
        }
        default:
            break;
        }
        return s;
    }
    static LRESULT CALLBACK parent_procedure(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        TreeTest* t = current();
        if (m == WM_NOTIFY && t) {
            const auto* h = reinterpret_cast<const NMHDR*>(lp);
            if (h->hwndFrom == t->tree) {
                // The line is logged before the hook runs, since the hook may change or delete the
                // items it names. The answer is looked up afterwards, so the hook can still set
                // it.
                t->notes.push_back(t->note(h));
                if (t->inside) t->inside(h);
                const auto at = t->answers.find(h->code);
                return at == t->answers.end() ? 0 : at->second;
            }
        }
        return DefWindowProcA(w, m, wp, lp);
    }
};

} // namespace treetest
