// The module functions and the module object's start and end.
#include "module.h"

#include "sorrelin/polyglot.h"
#include "sorrelin/win32/resources.h"

namespace {
HINSTANCE module_instance = nullptr;
HINSTANCE resource_library = nullptr;
} // namespace

HINSTANCE YGetResourceHandle() {
    return resource_library;
}

HINSTANCE YSwapResourceHandle() {
    const HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(resource_library);
    return previous;
}

HINSTANCE YGetModuleInstance() {
    return module_instance;
}

BOOL YControlModule::InitInstance() {
    const BOOL ok = COleControlModule::InitInstance();
    if (ok) {
        module_instance = m_hInstance;
        resource_library = AttachLocaleResDLL(m_hInstance, "widgetres.vlt", 3, 0, 1);
    }
    return ok;
}

int YControlModule::ExitInstance() {
    if (resource_library) FreeLibrary(resource_library);
    // Forgotten, so that nothing hands out the freed library.
    resource_library = nullptr;
    return COleControlModule::ExitInstance();
}
