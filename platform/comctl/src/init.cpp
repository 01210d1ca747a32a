#include "sorrelin/comctl.h"

void sorrelin_register_tooltips();

// Each common control registers its class here as it comes.
void InitCommonControls() {
    sorrelin_register_tooltips();
}
