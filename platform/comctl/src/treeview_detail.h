// The tree view's state and what its sources share. Items are kept by id
// (the handle's value, never reused); code that sends a notification holds
// ids across it, never item pointers, and stops when the window is gone.
#pragma once

#include "sorrelin/comctl.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace sorrelin_comctl {

struct Item {
    uintptr_t id = 0;
    Item* parent = nullptr;
    Item* first = nullptr;
    Item* last = nullptr;
    Item* next = nullptr;
    Item* prev = nullptr;
    std::string text;
    int image = 0, selected_image = 0;
    int children = 0; // cChildren as set, when children_set
    bool children_set = false;
    UINT state = 0;
    LPARAM param = 0;
    bool deleting = false;
};

struct Tree {
    HWND window = nullptr;
    std::unordered_map<uintptr_t, std::unique_ptr<Item>> items;
    Item root; // hidden; its children are the top level
    uintptr_t caret = 0, drop = 0;
    int top = 0; // the first row shown
    int indent = 19;
    HIMAGELIST normal = nullptr, state_images = nullptr;
    HFONT font = nullptr;
    bool focused = false, destroyed = false, scroll_bar = false;
    // Label editing.
    HWND edit = nullptr;
    uintptr_t edit_item = 0;
    bool ending_edit = false;
    // A press on an item, until its release or a drag.
    uintptr_t press_item = 0;
    bool pressed = false;
    POINT press_point{};
};

inline HTREEITEM handle_of(const Item* item) {
    return item ? reinterpret_cast<HTREEITEM>(item->id) : nullptr;
}

Item* find(Tree& t, HTREEITEM handle); // live or being deleted; null otherwise
inline Item* find_id(Tree& t, uintptr_t id) {
    return id ? find(t, reinterpret_cast<HTREEITEM>(id)) : nullptr;
}
bool has_children(const Item* item);

// Layout (treeview_paint.cpp).
int item_height(Tree& t);
int visible_count(Tree& t);       // whole rows in the client area
std::vector<Item*> rows(Tree& t); // the items shown when scrolled to the top
int depth(const Item* item);
int item_x(Tree& t, const Item* item);             // where its image (or text) begins
RECT text_box(Tree& t, const Item* item, int row); // client coordinates
int row_of(Tree& t, const Item* item);             // -1 when hidden
HTREEITEM hit_test(Tree& t, TV_HITTESTINFO* info);
void paint(Tree& t);
void paint_scroll_bar(Tree& t);
// Keeps top within the rows and the scroll bar shown when they pass the
// client height.
void update_scroll(Tree& t);
void ensure_visible(Tree& t, const Item* item);
HIMAGELIST create_drag_image(Tree& t, Item* item);
HFONT font_of(Tree& t);

} // namespace sorrelin_comctl
