// The module functions of a loaded copy of the library, for its tests.
#include "ccustomframe.h"
#include "module.h"
#include "ybutton.h"
#include "ycombobox.h"
#include "yselectcntl.h"
#include "ytoolbar.h"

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

// Makes and deletes a button: the first one makes the shared drawing
// state.
PROBE_API void ProbeMakeButton() {
    YButton b;
}

// Makes and deletes a toolbar, which makes the toolbars' drawing state.
PROBE_API void ProbeMakeToolbar() {
    YToolBar t;
}

// Makes and deletes a selection bar: the first one that finds the
// resource library loads the arrows all bars share.
PROBE_API void ProbeMakeSelectBar() {
    YSelectCntl b;
}

// Runs the module object's start again (attaching the resource library);
// the handle after it.
PROBE_API HINSTANCE ProbeInitInstance() {
    theControlModule.InitInstance();
    return YGetResourceHandle();
}

// Runs the module object's end as unloading does; the handle after it.
PROBE_API HINSTANCE ProbeExitInstance() {
    theControlModule.ExitInstance();
    return YGetResourceHandle();
}

// A static object of the library before the module object: it is made
// before the module starts (no resource library yet) and destroyed after
// the module ended (the resource library forgotten again).
namespace {

void (*reporter)(const char* event, bool attached) = nullptr;

struct Neighbour {
    bool attached_at_start = YGetResourceHandle() != nullptr;
    ~Neighbour() {
        if (reporter) reporter("destroyed", YGetResourceHandle() != nullptr);
    }
} neighbour;

} // namespace

PROBE_API bool ProbeAttachedWhenNeighbourWasMade() {
    return neighbour.attached_at_start;
}

PROBE_API void ProbeReportTo(void (*report)(const char*, bool)) {
    reporter = report;
}

// Opens the toolbar manager of a new frame of this copy: the result,
// whether the frame is in customise mode afterwards (customizing (out)) and
// whether a manager window is left (open (out)); then the frame goes.
PROBE_API int ProbeOpenToolbarManager(int* customizing, int* open) {
    auto* frame = new CCustomFrame;
    if (!frame->Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200})) {
        delete frame;
        return -1;
    }
    const BOOL result = frame->DisplayToolbarManager();
    *customizing = frame->m_bCustomizing;
    *open = frame->m_hWndToolbarManager && ::IsWindow(frame->m_hWndToolbarManager);
    frame->DestroyWindow();
    delete frame;
    return result;
}

// Fills combo (in, a combo box window) with the default colours of the
// resource library in use, as a colour box does; the count of items.
PROBE_API int ProbeLoadDefaultColours(HWND combo) {
    YColorComboBox box;
    if (!box.Attach(combo)) return -1;
    box.LoadDefaultColors();
    const int n = box.GetCount();
    box.Detach();
    return n;
}
