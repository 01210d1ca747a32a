// A test library without a DllGetClassObject of its own; classmill, which it
// depends on, has one.
#include "classmill_server.h"

extern "C" __attribute__((visibility("default"))) HRESULT BorrowingLibraryCanUnload() { return DllCanUnloadNow(); }
