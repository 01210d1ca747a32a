// CDWordArray: a growing array of 32-bit values. Growing throws
// CMemoryException* when memory runs out (the array is then unchanged);
// indices are the caller's to keep in range, as with the framework's arrays.
#pragma once

#include "object.h"

#include <vector>

class SORRELIN_MFC_API CDWordArray : public CObject {
    DECLARE_DYNAMIC(CDWordArray)
  public:
    CDWordArray();
    ~CDWordArray() override;
    INT_PTR GetSize() const;
    INT_PTR GetCount() const;
    INT_PTR GetUpperBound() const;
    // Makes the array size (in) values long, new ones 0.
    void SetSize(INT_PTR size, INT_PTR growBy = -1);
    DWORD GetAt(INT_PTR index) const;
    void SetAt(INT_PTR index, DWORD value);
    DWORD& ElementAt(INT_PTR index);
    DWORD operator[](INT_PTR index) const;
    DWORD& operator[](INT_PTR index);
    // Appends value (in): its index.
    INT_PTR Add(DWORD value);
    // Inserts count (in) copies of value (in) at index (in; past the end
    // grows the array to it).
    void InsertAt(INT_PTR index, DWORD value, INT_PTR count = 1);
    void RemoveAt(INT_PTR index, INT_PTR count = 1);
    void RemoveAll();

  private:
    std::vector<DWORD> values_;
};
