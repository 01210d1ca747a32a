// Runtime classes and the framework's exceptions.
#include "sorrelin/mfc.h"

#include <cstring>
#include <new>
#include <strings.h>
#include <vector>

namespace {

// Provides run-time class information and the framework's thrown exceptions. Class records enter
// this list through AFX_CLASSINIT, and FromName searches it; creating the list on first use lets
// registrations run from static constructors in any order. Kinship tests follow the base-class
// functions from record to record. The memory, resource and user exceptions are single shared
// objects, thrown by pointer again and again.
std::vector<CRuntimeClass*>& creatable() {
    static auto* v = new std::vector<CRuntimeClass*>; // kept for the process
    return *v;
}

} // namespace

// A class without a creation function, a lack of memory and a framework exception all end as null;
// other exceptions pass through.
CObject* CRuntimeClass::CreateObject() {
    if (!m_pfnCreateObject) return nullptr;
    try {
        return m_pfnCreateObject();
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (CException* e) {
        // Delete rather than the delete operator, since the exception may be one of the shared
        // ones.
        e->Delete();
        return nullptr;
    }
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    // The walk starts at the class itself, so a class counts as derived from itself. It ends at
    // the record with no base function.
    for (const CRuntimeClass* c = this; c; c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr)
        if (c == base) return TRUE;
    return FALSE;
}

// Finds only classes registered through AFX_CLASSINIT, by exact case; the first match wins.
CRuntimeClass* PASCAL CRuntimeClass::FromName(LPCSTR name) {
    if (!name) return nullptr;
    for (CRuntimeClass* c : creatable())
        if (std::strcmp(c->m_lpszClassName, name) == 0) return c;
    return nullptr;
}

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* newClass) {
    creatable().push_back(newClass);
}

CObject::CObject() = default;
CObject::~CObject() = default;

CRuntimeClass* PASCAL CObject::GetThisClass() {
    // The two null functions mean that CObject cannot be created by name and that the walk up the
    // bases stops here.
    static CRuntimeClass rc = {"CObject", sizeof(CObject), 0xFFFF, nullptr, nullptr};
    return &rc;
}

CRuntimeClass* CObject::GetRuntimeClass() const {
    return GetThisClass();
}

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const {
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)

CException::CException(BOOL autoDelete) : m_bAutoDelete(autoDelete) {}

void CException::Delete() {
    // Handlers call this for any framework exception: it frees those made with autoDelete and
    // leaves the shared ones alone.
    if (m_bAutoDelete) delete this;
}

// FALSE keeps Delete from freeing the object, which later throws will use again.
CMemoryException::CMemoryException() : CException(FALSE) {}

IMPLEMENT_DYNAMIC(CResourceException, CException)

CResourceException::CResourceException() : CException(FALSE) {}

IMPLEMENT_DYNAMIC(CUserException, CException)

CUserException::CUserException() : CException(FALSE) {}

void AFXAPI AfxThrowUserException() {
    static CUserException* e = new CUserException;
    throw e;
}

void AFXAPI AfxThrowResourceException() {
    static CResourceException* e = new CResourceException;
    throw e;
}

void AFXAPI AfxThrowMemoryException() {
    static CMemoryException* e = new CMemoryException; // made before memory can run out in earnest
    throw e;
}

namespace {
// Makes the static exception at load, not when memory has run out.
const bool memory_exception_ready = [] {
    try {
        // The throw itself is not wanted, only the first pass through the function, which creates
        // its static object. Each is caught at once.
        AfxThrowMemoryException();
    } catch (CException*) {
    }
    try {
        AfxThrowResourceException();
    } catch (CException*) {
    }
    try {
        AfxThrowUserException();
    } catch (CException*) {
    }
    return true;
}();
} // namespace
