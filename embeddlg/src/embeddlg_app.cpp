// The library's start and end, and the one exported entry point.
#include "embeddlg_app.h"

#include "insert_object_dlg.h"
#include "lettering.h"
#include "sorrelin/polyglot.h"

#include <cstring>
#include <new>

namespace {

int users = 0;
HINSTANCE module_instance = nullptr;
HINSTANCE resource_library = nullptr;

// Puts the host's resource handle back on every way out.
class ResourceSwap {
  public:
    explicit ResourceSwap(HINSTANCE library) : previous_(AfxGetResourceHandle()) { AfxSetResourceHandle(library); }
    ~ResourceSwap() { AfxSetResourceHandle(previous_); }
    ResourceSwap(const ResourceSwap&) = delete;
    ResourceSwap& operator=(const ResourceSwap&) = delete;

  private:
    HINSTANCE previous_;
};

} // namespace

HINSTANCE EmbeddlgResourceHandle() {
    return resource_library;
}

BOOL CEmbeddlgApp::InitInstance() {
    if (!CWinApp::InitInstance()) return FALSE;
    ++users;
    if (!module_instance) module_instance = m_hInstance;
    if (!resource_library) resource_library = AttachLocaleResDLL(module_instance, "EMBEDDLG.VLT", 3, 0, 1);
    return TRUE;
}

int CEmbeddlgApp::ExitInstance() {
    if (users > 0 && --users == 0 && resource_library) {
        FreeLibrary(resource_library);
        // Forgotten, so that no later call hands out the freed library.
        resource_library = nullptr;
    }
    return CWinApp::ExitInstance();
}

extern "C" EMBEDDLG_API int EmbeddlgInsertObject(InsertObjectOptions* options) {
    // Without the library the host's own resources would be searched, where
    // an unrelated template 101 could run.
    if (!options || !resource_library) return 0;
    try {
        ResourceSwap swap(resource_library);
        // The dialog writes a copy: the caller's record changes only when
        // the whole call succeeds, not when tearing the dialog down fails.
        InsertObjectOptions result = *options;
        CInsertObjectDlg dialog(&result);
        if (dialog.DoModal() != IDOK) return 0;
        // Field by field: the bytes between them stay the caller's.
        options->kind = result.kind;
        std::memcpy(options->origin, result.origin, sizeof result.origin);
        options->scale = result.scale;
        std::memcpy(options->matrix, result.matrix, sizeof result.matrix);
        std::memcpy(options->matrix2, result.matrix2, sizeof result.matrix2);
        return 1;
    } catch (CException* e) {
        e->Delete();
    } catch (const std::bad_alloc&) {
    } catch (const GMemoryException&) {
    }
    return 0;
}
