// The module functions of a loaded copy of the library, for its tests.
#include "module.h"

#define PROBE_API extern "C" __attribute__((visibility("default")))

PROBE_API HINSTANCE ProbeResourceHandle() {
    return YGetResourceHandle();
}

PROBE_API HINSTANCE ProbeSwapResourceHandle() {
    return YSwapResourceHandle();
}

PROBE_API HINSTANCE ProbeModuleInstance() {
    return YGetModuleInstance();
}

// Runs the module object's end as unloading does; the handle after it.
PROBE_API HINSTANCE ProbeExitInstance() {
    theControlModule.ExitInstance();
    return YGetResourceHandle();
}
