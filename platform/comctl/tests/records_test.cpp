// The records keep the platform's field order with this machine's sizes
// (handles, pointers and LPARAM 64-bit); the key record is packed.
#include "sorrelin/comctl.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

// Compares the offsets of selected fields and the sizes of some control records with values worked
// out from the pointer size, so that a change in field order, width or packing fails here. The
// compiler supplies one side through offsetof and sizeof; the other is written by hand as sums of
// p, small constants and the sizes of nested records. A single loop then compares the pairs and
// names the field in a failure.
TEST(Records, FieldOrderWithNativeSizes) {
    // With p = 8, TV_ITEMA.pszText is expected at 2 * 8 + 8 = 24: mask with its padding takes 8
    // bytes, hItem 8, state and stateMask 4 each.
    const size_t p = sizeof(void*);
    const struct {
        const char* field;
        // A row's want must not use offsetof on the same field, or it would compare a value with
        // itself. With p = 8, sizeof(NMHDR) is 24 including its tail padding, so the packed
        // TV_KEYDOWN has flags at 26 and a size of 30; natural alignment would give 28 and 32.
        size_t offset, want;
    } cases[] = {
        {"TV_ITEMA.mask", offsetof(TV_ITEMA, mask), 0},
        {"TV_ITEMA.hItem", offsetof(TV_ITEMA, hItem), p},
        {"TV_ITEMA.state", offsetof(TV_ITEMA, state), 2 * p},
        {"TV_ITEMA.stateMask", offsetof(TV_ITEMA, stateMask), 2 * p + 4},
        {"TV_ITEMA.pszText", offsetof(TV_ITEMA, pszText), 2 * p + 8},
        {"TV_ITEMA.cchTextMax", offsetof(TV_ITEMA, cchTextMax), 3 * p + 8},
        {"TV_ITEMA.iImage", offsetof(TV_ITEMA, iImage), 3 * p + 12},
        {"TV_ITEMA.iSelectedImage", offsetof(TV_ITEMA, iSelectedImage), 3 * p + 16},
        {"TV_ITEMA.cChildren", offsetof(TV_ITEMA, cChildren), 3 * p + 20},
        {"TV_ITEMA.lParam", offsetof(TV_ITEMA, lParam), 3 * p + 24},
        {"sizeof TV_ITEMA", sizeof(TV_ITEMA), 4 * p + 24},
        {"TV_INSERTSTRUCTA.hInsertAfter", offsetof(TV_INSERTSTRUCTA, hInsertAfter), p},
        {"TV_INSERTSTRUCTA.item", offsetof(TV_INSERTSTRUCTA, item), 2 * p},
        {"TV_HITTESTINFO.flags", offsetof(TV_HITTESTINFO, flags), 8},
        {"TV_HITTESTINFO.hItem", offsetof(TV_HITTESTINFO, hItem), 16},
        {"NMTREEVIEWA.action", offsetof(NMTREEVIEWA, action), sizeof(NMHDR)},
        {"NMTREEVIEWA.itemOld", offsetof(NMTREEVIEWA, itemOld), sizeof(NMHDR) + p},
        {"NMTREEVIEWA.itemNew", offsetof(NMTREEVIEWA, itemNew), sizeof(NMHDR) + p + sizeof(TV_ITEMA)},
        {"NMTREEVIEWA.ptDrag", offsetof(NMTREEVIEWA, ptDrag), sizeof(NMHDR) + p + 2 * sizeof(TV_ITEMA)},
        {"TV_DISPINFOA.item", offsetof(TV_DISPINFOA, item), sizeof(NMHDR)},
        {"TV_KEYDOWN.wVKey", offsetof(TV_KEYDOWN, wVKey), sizeof(NMHDR)},
        {"TV_KEYDOWN.flags", offsetof(TV_KEYDOWN, flags), sizeof(NMHDR) + 2},
        {"sizeof TV_KEYDOWN", sizeof(TV_KEYDOWN), sizeof(NMHDR) + 6},
        {"NMHDR.code", offsetof(NMHDR, code), 2 * p},
        {"IMAGEINFO.rcImage", offsetof(IMAGEINFO, rcImage), 2 * p + 8},
        {"TCITEMA.pszText", offsetof(TCITEMA, pszText), p == 8 ? 16 : 12},
        {"TCITEMA.lParam", offsetof(TCITEMA, lParam), p == 8 ? 32 : 24},
        {"sizeof NMTCKEYDOWN", sizeof(NMTCKEYDOWN), sizeof(NMHDR) + 6},
        {"PSHNOTIFY.lParam", offsetof(PSHNOTIFY, lParam), sizeof(NMHDR)},
        {"PROPSHEETPAGEA.hInstance", offsetof(PROPSHEETPAGEA, hInstance), 8},
        {"PROPSHEETPAGEA.pszTemplate", offsetof(PROPSHEETPAGEA, pszTemplate), 8 + p},
        {"PROPSHEETPAGEA.pfnDlgProc", offsetof(PROPSHEETPAGEA, pfnDlgProc), 8 + 4 * p},
        {"PROPSHEETPAGEA.lParam", offsetof(PROPSHEETPAGEA, lParam), 8 + 5 * p},
        {"sizeof PROPSHEETPAGEA", sizeof(PROPSHEETPAGEA), 8 + 8 * p},
        {"PROPSHEETHEADERA.pszCaption", offsetof(PROPSHEETHEADERA, pszCaption), 8 + 3 * p},
        {"PROPSHEETHEADERA.nPages", offsetof(PROPSHEETHEADERA, nPages), 8 + 4 * p},
        {"PROPSHEETHEADERA.ppsp", offsetof(PROPSHEETHEADERA, ppsp), 8 + 6 * p},
        {"sizeof PROPSHEETHEADERA", sizeof(PROPSHEETHEADERA), 8 + 8 * p},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports each wrong field.
    for (const auto& c : cases)
        EXPECT_EQ(c.offset, c.want) << c.field;
}

} // namespace
