// The window-class scheme of the controls, for both kinds: plain classes
// (default processing DefWindowProcA) and superclasses of a system class
// (default processing that class's procedure). For a control class T,
// YControlTraits<T> names its window class, class style, base class (null
// for a plain class) and its self-deleting variant, which derives from
// YSelfDeleting<T> and puts its own message-map entries in front of T's.
// T::RegisterControlClass is YControlClass<T>::Register(). The first
// message to a window of the class creates the variant, attaches it and
// switches the window to the framework's procedure; when that cannot be
// done the message takes the class's default way and the next message
// tries again.
#pragma once

#include "module.h"

#include "lettering.h"

#include <new>

namespace control_detail {

// Registers class name (in) with style (in), procedure autoCreate (in) and
// the control library's instance, unless a class of that name is found
// from the framework's current instance; *super (out) becomes
// DefWindowProcA. Nonzero when the class has autoCreate afterwards.
int register_plain(const char* name, UINT style, WNDPROC autoCreate, WNDPROC* super);

// As register_plain for a copy of the system or global class base (in)
// with name, style, procedure and instance replaced; *super (out) becomes
// base's procedure. 0 when base does not exist.
int register_superclass(const char* base, const char* name, UINT style, WNDPROC autoCreate, WNDPROC* super);

} // namespace control_detail

template <class T> struct YControlTraits;

template <class T> struct YControlClass {
    static WNDPROC super; // the class's super procedure
    static int Register();
    static LRESULT CALLBACK AutoCreate(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

template <class T> WNDPROC YControlClass<T>::super = nullptr;

// The variant's common part: it deletes itself after WM_NCDESTROY and, for
// a superclass, processes by default through the saved procedure. It has
// no runtime class of its own.
template <class T> class YSelfDeleting : public T {
  public:
    void UseSuperProcedure(WNDPROC procedure) { this->m_pfnSuper = procedure; }

  protected:
    void PostNcDestroy() override {
        T::PostNcDestroy();
        delete this;
    }
    WNDPROC* GetSuperWndProcAddr() override {
        if (YControlTraits<T>::base) return &YControlClass<T>::super;
        return T::GetSuperWndProcAddr();
    }
};

template <class T> int YControlClass<T>::Register() {
    using Traits = YControlTraits<T>;
    if (Traits::base)
        return control_detail::register_superclass(Traits::base, Traits::name, Traits::style, &AutoCreate, &super);
    return control_detail::register_plain(Traits::name, Traits::style, &AutoCreate, &super);
}

template <class T>
LRESULT CALLBACK YControlClass<T>::AutoCreate(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    using Variant = typename YControlTraits<T>::Variant;
    Variant* object = nullptr;
    try {
        object = new Variant;
    } catch (const std::bad_alloc&) {
    } catch (const GMemoryException&) {
    } catch (CException* e) {
        e->Delete();
    }
    if (!object || !object->Attach(window)) {
        delete object;
        return CallWindowProcA(super ? super : DefWindowProcA, window, message, wParam, lParam);
    }
    if (!YControlTraits<T>::base) object->UseSuperProcedure(DefWindowProcA);
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxGetAfxWndProc()));
    return CallWindowProcA(AfxGetAfxWndProc(), window, message, wParam, lParam);
}
