// The classic dialog template, read with every count and string checked
// against the bytes there are.
#pragma once

#include "sorrelin/user/styles.h"
#include "sorrelin/user/types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sorrelin_user {

struct DialogItem {
    DWORD style = 0, ex_style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    std::string class_name; // the predefined classes by name
    std::string text;       // ANSI; empty for an ordinal
    const uint8_t* data = nullptr; // creation data (its size word first), or null
};

struct DialogTemplate {
    DWORD style = 0, ex_style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string class_name; // empty: the dialog class
    std::string caption;
    bool has_font = false;
    WORD points = 0;
    std::string face;
    std::vector<DialogItem> items;
    size_t size = 0; // bytes the template takes
};

// False when the template does not hold inside size bytes (or holds a
// menu, which dialogs do not take yet). Throws std::bad_alloc.
bool parse_dialog_template(const uint8_t* bytes, size_t size, DialogTemplate& out);

} // namespace sorrelin_user
