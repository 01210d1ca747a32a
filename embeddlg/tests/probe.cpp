// The resource handle of a loaded copy of the library, for its tests.
#include "embeddlg_app.h"

#define PROBE_API extern "C" __attribute__((visibility("default")))

PROBE_API HINSTANCE ProbeResourceHandle() {
    return EmbeddlgResourceHandle();
}

// The application object's own end and start, as a host's framework would
// run them again on a library that stays loaded.
PROBE_API int ProbeExitInstance() {
    return theEmbeddlgApp.ExitInstance();
}
PROBE_API BOOL ProbeInitInstance() {
    return theEmbeddlgApp.InitInstance();
}
