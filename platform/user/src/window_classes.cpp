// Window classes. Names match without case; look-up goes from the
// instance's own classes to the global ones to the system's, so that an
// application may superclass or replace a system class under its name.
#include "user_detail.h"
#include "controls_detail.h"
#include "sorrelin/win32/errors.h"

#include <cstring>
#include <new>
#include <strings.h>

namespace sorrelin_user {

namespace {

// The system classes: a later control adds its line here.
const struct {
    const char* name;
    // Fixed values below 0xC000, where State::next_atom starts, so the numbering of registered
    // classes begins clear of them.
    ATOM atom;
    WNDPROC proc;
    // CS_GLOBALCLASS is not listed here; ensure_system_classes adds it to each.
    UINT style;
    int window_extra;
} kSystemClasses[] = {
    {"#32770", 0x8002, DefDlgProcA, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA},
    {"Button", 0x8080, button_procedure, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, kButtonExtra},
    {"Edit", 0x8081, edit_procedure, CS_DBLCLKS | CS_PARENTDC, kEditExtra},
    {"Static", 0x8082, static_procedure, CS_PARENTDC, kStaticExtra},
    {"ListBox", 0x8083, listbox_procedure, CS_DBLCLKS | CS_PARENTDC, kListBoxExtra},
    {"ComboBox", 0x8085, combobox_procedure, CS_DBLCLKS | CS_VREDRAW | CS_HREDRAW, kComboBoxExtra},
    {"#32768", 0x8000, menu_procedure, CS_SAVEBITS, kMenuExtra},
};

// A name below 0x10000 is no string but an atom passed as a pointer, so it must not be read as
// text: 0x8080 finds Button by its atom, while "BUTTON" finds it through strcasecmp.
bool same_name(const std::shared_ptr<WindowClass>& c, LPCSTR name) {
    if (IS_INTRESOURCE(name)) return c->atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    return strcasecmp(c->name.c_str(), name) == 0;
}

// Refuses null and the empty string. IS_INTRESOURCE is asked before *name is read, since an atom
// points at no text.
bool valid_name(LPCSTR name) {
    return name && (IS_INTRESOURCE(name) ? name != nullptr : *name != 0);
}

// Both public registration calls end here. Nothing is stored until the checks have passed; the
// result is the new atom, or 0 with the last error set.
ATOM register_class(const WNDCLASSA& wc) {
    ensure_system_classes();
    // A class is registered under a string, not an atom, and needs a procedure. Each count of
    // extra bytes may run from 0 to 40000.
    if (!valid_name(wc.lpszClassName) || IS_INTRESOURCE(wc.lpszClassName) || !wc.lpfnWndProc ||
        wc.cbClsExtra < 0 || wc.cbWndExtra < 0 || wc.cbClsExtra > 40000 || wc.cbWndExtra > 40000) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // One class of a name per instance, and one global one: a module's own
    // class may shadow another module's global class.
    const bool global = wc.style & CS_GLOBALCLASS;
    // System classes are passed over, so an application can register its own "Edit". When two
    // instances both register "Panel", the second is refused only if both classes carry
    // CS_GLOBALCLASS.
    for (const auto& c : state().classes)
        if (!c->system && same_name(c, wc.lpszClassName) &&
            (c->instance == wc.hInstance || (global && (c->style & CS_GLOBALCLASS)))) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    try {
        auto c = std::make_shared<WindowClass>();
        c->name = wc.lpszClassName;
        c->style = wc.style;
        c->proc = wc.lpfnWndProc;
        c->class_extra = wc.cbClsExtra;
        c->window_extra = wc.cbWndExtra;
        c->instance = wc.hInstance;
        c->icon = wc.hIcon;
        c->cursor = wc.hCursor;
        c->background = wc.hbrBackground;
        if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) c->menu = wc.lpszMenuName;
        // The counter advances only after push_back has succeeded, so a failed allocation uses up
        // no atom.
        c->atom = state().next_atom;
        state().classes.push_back(c);
        ++state().next_atom;
        return c->atom;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

} // namespace

// Registering, looking up and unregistering all call this first, so whichever happens first makes
// the system classes.
void ensure_system_classes() {
    static bool done = false;
    if (done) return;
    try {
        // The classes are gathered here and added in one go: if memory runs out halfway, the list
        // holds none of them and the next try cannot add doubles.
        std::vector<std::shared_ptr<WindowClass>> made;
        for (const auto& s : kSystemClasses) {
            auto c = std::make_shared<WindowClass>();
            c->name = s.name;
            c->atom = s.atom;
            c->proc = s.proc;
            c->style = s.style | CS_GLOBALCLASS;
            c->window_extra = s.window_extra;
            c->cursor = LoadCursorA(nullptr, IDC_ARROW);
            c->system = true;
            made.push_back(c);
        }
        state().classes.insert(state().classes.end(), made.begin(), made.end());
        done = true;
    } catch (const std::bad_alloc&) {
        // tried again at the next look-up
    }
}

// The first match of three passes wins. An instance that registers its own "Button" without
// CS_GLOBALCLASS gets that class, while other instances still get the system's. A null instance
// matches nothing in the first pass. When nothing fits, the result is null and the caller has to
// set the error.
std::shared_ptr<WindowClass> find_class(HINSTANCE instance, LPCSTR name) {
    ensure_system_classes();
    if (!valid_name(name)) return nullptr;
    for (int pass = 0; pass < 3; ++pass)
        for (const auto& c : state().classes) {
            const bool fits = pass == 0   ? !c->system && instance && c->instance == instance
                              : pass == 1 ? !c->system && (c->style & CS_GLOBALCLASS)
                                          : c->system;
            if (fits && same_name(c, name)) return c;
        }
    return nullptr;
}

} // namespace sorrelin_user

using namespace sorrelin_user;

ATOM RegisterClassA(const WNDCLASSA* wc) {
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return register_class(*wc);
}

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The fields are repacked without cbSize and hIconSm, so that both structures go through the
    // same checks.
    const WNDCLASSA plain{wc->style,         wc->lpfnWndProc, wc->cbClsExtra,    wc->cbWndExtra,
                          wc->hInstance,     wc->hIcon,       wc->hCursor,       wc->hbrBackground,
                          wc->lpszMenuName,  wc->lpszClassName};
    return register_class(plain);
}

BOOL UnregisterClassA(LPCSTR name, HINSTANCE instance) {
    ensure_system_classes();
    auto& all = state().classes;
    for (auto it = all.begin(); it != all.end(); ++it) {
        // Only the instance that registered a class can remove it, by name or by atom. System
        // classes are skipped, so asking for one ends in ERROR_CLASS_DOES_NOT_EXIST.
        if ((*it)->system || (*it)->instance != instance || !valid_name(name) || !same_name(*it, name)) continue;
        if ((*it)->windows) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
        all.erase(it);
        return TRUE;
    }
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}

BOOL GetClassInfoA(HINSTANCE instance, LPCSTR name, LPWNDCLASSA wc) {
    auto c = find_class(instance, name);
    if (!c || !wc) {
        SetLastError(c ? ERROR_INVALID_PARAMETER : ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->cbClsExtra = c->class_extra;
    wc->cbWndExtra = c->window_extra;
    wc->hInstance = c->instance;
    wc->hIcon = c->icon;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    wc->lpszMenuName = nullptr;
    // This is the caller's own pointer, not a copy: it is good only as long as the caller keeps
    // the string, and it is an atom if an atom was passed.
    wc->lpszClassName = name;
    return TRUE;
}

int GetClassNameA(HWND window, LPSTR buffer, int size) {
    Window* w = live(window);
    if (!w) return 0;
    if (!buffer || size <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // One byte is kept for the closing zero and a longer name is cut: with size 4, "Button"
    // becomes "But" and 3 is returned.
    const size_t n = std::min(w->cls->name.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, w->cls->name.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}
