// The resource handle of a loaded copy of the library, for its tests.
#include "embeddlg_app.h"

#define PROBE_API extern "C" __attribute__((visibility("default")))

PROBE_API HINSTANCE ProbeResourceHandle() {
    return EmbeddlgResourceHandle();
}
