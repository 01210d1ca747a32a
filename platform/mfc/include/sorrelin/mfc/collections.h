// Arrays of the framework: pointers, unsigned ints and strings. Indices
// are checked: an index outside the array is a caller's fault that reads
// nothing (GetAt gives an empty value, SetAt and RemoveAt change nothing).
// Growing throws CMemoryException* and leaves the array as it was.
#pragma once

#include "exceptions.h"
#include "object.h"
#include "string.h"

#include <new>
#include <stdexcept>
#include <vector>

namespace sorrelin_mfc {

template <class T, class Arg> class TypedArray : public CObject {
  public:
    INT_PTR GetSize() const { return static_cast<INT_PTR>(items_.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return items_.empty(); }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    // Resizes to size (in), new elements empty.
    void SetSize(INT_PTR size) {
        grow([&] {
            std::vector<T> next(items_.begin(),
                                items_.begin() + (size < GetSize() ? (size < 0 ? 0 : size) : GetSize()));
            next.resize(size < 0 ? 0 : static_cast<size_t>(size));
            items_.swap(next);
        });
    }
    void RemoveAll() { items_.clear(); }
    T GetAt(INT_PTR i) const { return valid(i) ? items_[static_cast<size_t>(i)] : T(); }
    void SetAt(INT_PTR i, Arg value) {
        if (valid(i)) items_[static_cast<size_t>(i)] = value;
    }
    // Element i (in), which must exist.
    T& ElementAt(INT_PTR i) { return items_.at(static_cast<size_t>(i)); }
    T operator[](INT_PTR i) const { return GetAt(i); }
    T& operator[](INT_PTR i) { return ElementAt(i); }
    // Sets element i (in), growing the array to reach it.
    void SetAtGrow(INT_PTR i, Arg value) {
        if (i < 0) return;
        if (i >= GetSize()) SetSize(i + 1);
        items_[static_cast<size_t>(i)] = value;
    }
    // Appends value (in); its index.
    INT_PTR Add(Arg value) {
        grow([&] { items_.push_back(value); });
        return GetSize() - 1;
    }
    // Inserts count (in) copies of value (in) at i (in, 0 ... size; past
    // the end the array grows to reach it).
    void InsertAt(INT_PTR i, Arg value, INT_PTR count = 1) {
        if (i < 0 || count <= 0) return;
        grow([&] {
            std::vector<T> next;
            next.reserve(static_cast<size_t>((i > GetSize() ? i : GetSize()) + count));
            next.insert(next.end(), items_.begin(), items_.begin() + (i < GetSize() ? i : GetSize()));
            next.resize(static_cast<size_t>(i));
            next.insert(next.end(), static_cast<size_t>(count), T(value));
            if (i < GetSize()) next.insert(next.end(), items_.begin() + i, items_.end());
            items_.swap(next);
        });
    }
    // Removes count (in) elements from i (in), as far as they exist.
    void RemoveAt(INT_PTR i, INT_PTR count = 1) {
        if (!valid(i) || count <= 0) return;
        const INT_PTR end = i + count > GetSize() ? GetSize() : i + count;
        items_.erase(items_.begin() + i, items_.begin() + end);
    }
    // Appends the elements of other (in); the index of the first one.
    INT_PTR Append(const TypedArray& other) {
        const INT_PTR at = GetSize();
        grow([&] {
            std::vector<T> joined;
            joined.reserve(items_.size() + other.items_.size());
            joined.insert(joined.end(), items_.begin(), items_.end());
            joined.insert(joined.end(), other.items_.begin(), other.items_.end());
            items_.swap(joined);
        });
        return at;
    }
    void Copy(const TypedArray& other) {
        if (&other == this) return;
        grow([&] {
            std::vector<T> copy(other.items_);
            items_.swap(copy);
        });
    }
    T* GetData() { return items_.empty() ? nullptr : items_.data(); }
    const T* GetData() const { return items_.empty() ? nullptr : items_.data(); }

  private:
    bool valid(INT_PTR i) const { return i >= 0 && i < GetSize(); }
    // The vector's own guarantee keeps the array as it was when growing
    // fails.
    template <class F> void grow(F change) {
        try {
            change();
        } catch (const std::bad_alloc&) {
            AfxThrowMemoryException();
        } catch (const std::length_error&) {
            AfxThrowMemoryException();
        }
    }
    std::vector<T> items_;
};

} // namespace sorrelin_mfc

class CPtrArray : public sorrelin_mfc::TypedArray<void*, void*> {};
class CUIntArray : public sorrelin_mfc::TypedArray<UINT, UINT> {};
class CStringArray : public sorrelin_mfc::TypedArray<CString, LPCSTR> {
  public:
    using TypedArray::Add;
    INT_PTR Add(const CString& s) { return Add(static_cast<LPCSTR>(s)); }
};
