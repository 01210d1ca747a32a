#include "sorrelin/comctl.h"

namespace sorrelin_comctl {
void register_updown();
} // namespace sorrelin_comctl

// Each common control registers its class here as it comes.
void InitCommonControls() {
    sorrelin_comctl::register_updown();
}
