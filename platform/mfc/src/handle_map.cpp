// Handle maps and the creation hook that attaches an object to its window
// before the window's first message.
#include "handle_map.h"

#include <new>

namespace sorrelin_mfc {

HandleMaps& window_maps() {
    static auto* m = new HandleMaps; // kept for the process
    return *m;
}

namespace {
// Made at load: a window first attached while memory runs out must not be
// what allocates the maps (the failure would escape the window's creation).
[[maybe_unused]] const HandleMaps& maps_at_load = window_maps();
} // namespace

ThreadState& thread_state() {
    static ThreadState s;
    return s;
}

namespace {

LRESULT CALLBACK create_hook(int code, WPARAM wParam, LPARAM lParam) {
    ThreadState& st = thread_state();
    if (code != HCBT_CREATEWND || !st.window_init) return CallNextHookEx(st.create_hook, code, wParam, lParam);
    CWnd* object = st.window_init;
    st.window_init = nullptr;
    const auto window = reinterpret_cast<HWND>(wParam);
    if (!object->Attach(window)) return 1; // no memory: the window is refused
    const auto old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxGetAfxWndProc())));
    if (old != AfxGetAfxWndProc()) {
        WNDPROC* slot = object->GetSuperWndProcAddr();
        if (slot && !*slot) *slot = old;
    }
    return CallNextHookEx(st.create_hook, code, wParam, lParam);
}

} // namespace

bool hook_window_create(CWnd* object) {
    ThreadState& st = thread_state();
    if (!st.create_hook) st.create_hook = SetWindowsHookExA(WH_CBT, create_hook, nullptr, 0);
    if (!st.create_hook) return false;
    st.window_init = object;
    return true;
}

bool unhook_window_create() {
    ThreadState& st = thread_state();
    const bool taken = st.window_init == nullptr;
    st.window_init = nullptr;
    return taken;
}

} // namespace sorrelin_mfc

void AFXAPI AfxDeleteTempMaps() {
    auto& maps = sorrelin_mfc::window_maps();
    auto doomed = std::move(maps.temporary);
    maps.temporary.clear();
    for (auto& [h, w] : doomed) {
        w->m_hWnd = nullptr; // a temporary object never owns its window
        delete w;
    }
    auto dcs = std::move(maps.dcs);
    maps.dcs.clear();
    for (auto& [h, dc] : dcs) {
        dc->Detach();
        delete dc;
    }
    auto menus = std::move(maps.menus);
    maps.menus.clear();
    for (auto& [h, m] : menus) {
        m->Detach();
        delete m;
    }
    auto gdi = std::move(maps.gdi);
    maps.gdi.clear();
    for (auto& [h, list] : gdi)
        for (CGdiObject* o : list) {
            o->Detach();
            delete o;
        }
}
