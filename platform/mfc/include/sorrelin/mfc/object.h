// CObject and its runtime classes: the class name, size, base class and,
// for creatable classes, a factory.
#pragma once

#include "api.h"

class CObject;

struct SORRELIN_MFC_API CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CObject*(PASCAL* m_pfnCreateObject)(); // null: not creatable by name
    CRuntimeClass*(PASCAL* m_pfnGetBaseClass)();

    // A new object of the class (null when it cannot be created by name or
    // memory runs out).
    CObject* CreateObject();
    // Whether the class is base or derives from it.
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
    // The class named name (in) among the creatable classes made known by
    // IMPLEMENT_DYNCREATE, or null.
    static CRuntimeClass* PASCAL FromName(LPCSTR name);
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)                                                                        \
  public:                                                                                                  \
    static CRuntimeClass* PASCAL GetThisClass();                                                           \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                                      \
    DECLARE_DYNAMIC(class_name)                                                                            \
    static CObject* PASCAL CreateObject();

#define SORRELIN_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, create)                               \
    CRuntimeClass* PASCAL class_name::GetThisClass() {                                                     \
        static CRuntimeClass rc = {#class_name, sizeof(class_name), 0xFFFF, create,                       \
                                   &base_class_name::GetThisClass};                                        \
        return &rc;                                                                                        \
    }                                                                                                      \
    CRuntimeClass* class_name::GetRuntimeClass() const { return class_name::GetThisClass(); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                     \
    SORRELIN_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                   \
    CObject* PASCAL class_name::CreateObject() { return new class_name; }                                  \
    SORRELIN_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, &class_name::CreateObject)                \
    static const AFX_CLASSINIT _init_##class_name(class_name::GetThisClass());

// Makes a creatable class known to CRuntimeClass::FromName.
struct SORRELIN_MFC_API AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* newClass);
};

class SORRELIN_MFC_API CObject {
  public:
    static CRuntimeClass* PASCAL GetThisClass();
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject();
    // Whether the object's class is cls (in) or derives from it.
    BOOL IsKindOf(const CRuntimeClass* cls) const;

  protected:
    CObject();

  private:
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};
