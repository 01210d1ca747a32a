// The creation hooks (WH_CBT), newest first.
#pragma once

#include "sorrelin/user.h"

namespace sorrelin_user {

// Calls the hooks with code; the first hook's answer (0 when none).
LRESULT call_cbt_hooks(int code, WPARAM wParam, LPARAM lParam);

} // namespace sorrelin_user
