#include "sorrelin/comctl.h"

void sorrelin_comctl_register_tree_view();
namespace sorrelin_comctl {
void register_updown();
} // namespace sorrelin_comctl
void sorrelin_register_tooltips();

// Each common control registers its class here as it comes.
void InitCommonControls() {
    sorrelin_comctl_register_tree_view();
    sorrelin_comctl::register_updown();
    sorrelin_register_tooltips();
}
