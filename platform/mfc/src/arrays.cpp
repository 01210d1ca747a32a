// CDWordArray over a vector; out of memory becomes the framework's
// exception, leaving the array as it was.
#include "sorrelin/mfc.h"

#include <algorithm>
#include <new>

// Keeps a growable list of DWORD values in a vector and translates the vector's std::bad_alloc
// into the framework's memory exception. Reads and writes by index all end in GetAt, SetAt or
// ElementAt, which do not check the index: it must lie from 0 to GetUpperBound().
IMPLEMENT_DYNAMIC(CDWordArray, CObject)

CDWordArray::CDWordArray() = default;
CDWordArray::~CDWordArray() = default;

INT_PTR CDWordArray::GetSize() const {
    return static_cast<INT_PTR>(values_.size());
}
INT_PTR CDWordArray::GetCount() const {
    return GetSize();
}
// Gives -1 for an empty array, so a loop up to and including it runs zero times.
INT_PTR CDWordArray::GetUpperBound() const {
    return GetSize() - 1;
}
// A negative size empties the array; added elements are zero.
void CDWordArray::SetSize(INT_PTR size, INT_PTR) {
    try {
        values_.resize(size < 0 ? 0 : static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
}
DWORD CDWordArray::GetAt(INT_PTR index) const {
    return values_[static_cast<size_t>(index)];
}
void CDWordArray::SetAt(INT_PTR index, DWORD value) {
    values_[static_cast<size_t>(index)] = value;
}
// The reference holds only until a call that grows, shifts or clears the array.
DWORD& CDWordArray::ElementAt(INT_PTR index) {
    return values_[static_cast<size_t>(index)];
}
DWORD CDWordArray::operator[](INT_PTR index) const {
    return GetAt(index);
}
DWORD& CDWordArray::operator[](INT_PTR index) {
    return ElementAt(index);
}
INT_PTR CDWordArray::Add(DWORD value) {
    try {
        values_.push_back(value);
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
    return GetUpperBound();
}
// An index past the end first fills the gap with zeros: inserting 7 once at index 4 of a
// two-element array gives a, b, 0, 0, 7.
void CDWordArray::InsertAt(INT_PTR index, DWORD value, INT_PTR count) {
    if (index < 0 || count <= 0) return;
    try {
        if (static_cast<size_t>(index) > values_.size()) values_.resize(static_cast<size_t>(index));
        values_.insert(values_.begin() + index, static_cast<size_t>(count), value);
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
}
void CDWordArray::RemoveAt(INT_PTR index, INT_PTR count) {
    if (index < 0 || count <= 0 || static_cast<size_t>(index) >= values_.size()) return;
    // Clipped to the end: with five elements, removing 10 from index 3 gives min(5, 13) = 5, so
    // elements 3 and 4 go.
    const auto end = std::min(values_.size(), static_cast<size_t>(index + count));
    values_.erase(values_.begin() + index, values_.begin() + static_cast<ptrdiff_t>(end));
}
void CDWordArray::RemoveAll() {
    values_.clear();
}
