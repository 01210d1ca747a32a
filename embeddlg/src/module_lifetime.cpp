// The application object and its lifetime. Linked last, so that the object
// starts after the library's other static objects and ends before them.
#include "embeddlg_app.h"

CEmbeddlgApp theEmbeddlgApp;

namespace {
AFX_MODULE_LIFETIME lifetime(theEmbeddlgApp);
} // namespace
