// The framework's exceptions, thrown as pointers and freed with Delete.
#pragma once

#include "object.h"

class SORRELIN_MFC_API CException : public CObject {
    DECLARE_DYNAMIC(CException)
  public:
    // Frees the exception unless it is a static one.
    void Delete();

  protected:
    explicit CException(BOOL autoDelete = TRUE);
    BOOL m_bAutoDelete;
};

// Thrown when memory runs out: one static object, never freed.
class SORRELIN_MFC_API CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)
  public:
    CMemoryException();
};

// Thrown when a GDI object or resource the framework needs cannot be had:
// one static object, never freed.
class SORRELIN_MFC_API CResourceException : public CException {
    DECLARE_DYNAMIC(CResourceException)
  public:
    CResourceException();
};

// Throws the static CMemoryException.
// Thrown when data exchange finds a value it cannot take (the user was
// told): one static object, never freed.
class SORRELIN_MFC_API CUserException : public CException {
    DECLARE_DYNAMIC(CUserException)
  public:
    CUserException();
};

[[noreturn]] SORRELIN_MFC_API void AFXAPI AfxThrowUserException();
[[noreturn]] SORRELIN_MFC_API void AFXAPI AfxThrowMemoryException();
// Throws the static CResourceException.
[[noreturn]] SORRELIN_MFC_API void AFXAPI AfxThrowResourceException();
