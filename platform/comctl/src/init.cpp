#include "sorrelin/comctl.h"

#include <new>

void sorrelin_comctl_register_tree_view();
namespace sorrelin_comctl {
void register_updown();
void register_hotkey();
} // namespace sorrelin_comctl
void sorrelin_register_tooltips();
void sorrelin_comctl_register_tab_control();
void sorrelin_comctl_register_property_sheet();

// Each common control registers its class here as it comes.
void InitCommonControls() {
    // Out of memory: what is not registered yet is registered by a later
    // call.
    try {
        sorrelin_comctl_register_tree_view();
        sorrelin_comctl::register_updown();
        sorrelin_comctl::register_hotkey();
        sorrelin_register_tooltips();
        sorrelin_comctl_register_tab_control();
        sorrelin_comctl_register_property_sheet();
    } catch (const std::bad_alloc&) {
    }
}
