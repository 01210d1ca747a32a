// The module of the control library: its instance, its resource library
// and its application object. Not exported.
#pragma once

#include "sorrelin/mfc.h"

// The resource library widgetres.vlt (null when it could not be attached).
HINSTANCE YGetResourceHandle();
// Makes the resource library the framework's resource handle; the handle
// that was there before, which the caller puts back.
HINSTANCE YSwapResourceHandle();
// The control library's own instance (every window class of it is
// registered with it).
HINSTANCE YGetModuleInstance();

class YControlModule : public COleControlModule {
  public:
    // The base class's start-up; when it succeeds, records the instance and
    // attaches widgetres.vlt.
    BOOL InitInstance() override;
    // Frees the resource library and forgets its handle, then the base
    // class's end.
    int ExitInstance() override;
};

// The one module object (module_lifetime.cpp).
extern YControlModule theControlModule;
