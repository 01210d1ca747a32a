#include "sorrelin/comctl.h"

// Each common control registers its class here as it comes.
void sorrelin_comctl_register_tree_view();

void InitCommonControls() {
    sorrelin_comctl_register_tree_view();
}
