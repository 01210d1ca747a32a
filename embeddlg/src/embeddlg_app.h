// The application object of the library: it attaches EMBEDDLG.VLT at
// start and frees it at the end. Not exported.
#pragma once

#include "sorrelin/mfc.h"

class CEmbeddlgApp : public CWinApp {
  public:
    // The base start-up; then one more user, the instance recorded and the
    // resource library attached, once.
    BOOL InitInstance() override;
    // One user less; the last frees the resource library and forgets it.
    int ExitInstance() override;
};

// The attached EMBEDDLG.VLT, or null.
HINSTANCE EmbeddlgResourceHandle();

extern CEmbeddlgApp theEmbeddlgApp;
