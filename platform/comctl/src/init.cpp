#include "sorrelin/comctl.h"

// Each common control registers its class here as it comes.
void InitCommonControls() {}
