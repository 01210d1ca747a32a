// The module object and its lifetime. Linked last, so that the object
// starts after the library's other static objects and ends before them.
#include "module.h"

YControlModule theControlModule;

namespace {
AFX_MODULE_LIFETIME lifetime(theControlModule);
} // namespace
