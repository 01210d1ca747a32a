// The dialog that the initial-list target fills, shared with its seeds: a
// combo box (1), a list box (2) and an edit (3), which takes no list items.
#pragma once

namespace fuzzinput {

constexpr const char* kListForm = "0 0 120 80 STYLE WS_POPUP FONT 8 \"Sans\"\n"
                                  "{ CONTROL 1 \"combobox\" WS_VISIBLE | CBS_DROPDOWN 2 2 60 40 \"\"\n"
                                  "  CONTROL 2 \"listbox\" WS_VISIBLE 2 20 60 40 \"\"\n"
                                  "  CONTROL 3 \"edit\" WS_VISIBLE 70 2 40 12 \"\" }";

} // namespace fuzzinput
