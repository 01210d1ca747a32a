// Arrays of the framework: pointers, unsigned ints, 32-bit values and strings. Indices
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
        const size_t n = size < 0 ? 0 : static_cast<size_t>(size);
        grow([&] {
            std::vector<T> next;
            next.reserve(n);
            for (size_t i = 0; i < n; ++i)
                next.push_back(i < items_.size() ? items_[i] : T());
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
        grow([&] {
            if (items_.size() == items_.capacity()) {
                std::vector<T> next;
                next.reserve(items_.size() * 2 + 4);
                for (const T& t : items_)
                    next.push_back(t);
                items_.swap(next);
            }
            items_.push_back(T(value));
        });
        return GetSize() - 1;
    }
    // Inserts count (in) copies of value (in) at i (in, 0 ... size; past
    // the end the array grows to reach it).
    void InsertAt(INT_PTR i, Arg value, INT_PTR count = 1) {
        if (i < 0 || count <= 0) return;
        grow([&] {
            const size_t at = static_cast<size_t>(i), more = static_cast<size_t>(count);
            std::vector<T> next;
            next.reserve((at > items_.size() ? at : items_.size()) + more);
            for (size_t k = 0; k < at; ++k)
                next.push_back(k < items_.size() ? items_[k] : T());
            for (size_t k = 0; k < more; ++k)
                next.push_back(T(value));
            for (size_t k = at; k < items_.size(); ++k)
                next.push_back(items_[k]);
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
            for (const T& t : items_)
                joined.push_back(t);
            for (const T& t : other.items_)
                joined.push_back(t);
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
    // Changes build a new vector and swap it in, so that failing to grow
    // keeps the array as it was. (Built by reserve and push_back: no moving
    // iterators, whose C++20 customisation object would be a unique symbol
    // keeping a library that uses the arrays from unloading.)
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
class CDWordArray : public sorrelin_mfc::TypedArray<DWORD, DWORD> {};
class CStringArray : public sorrelin_mfc::TypedArray<CString, LPCSTR> {
  public:
    using TypedArray::Add;
    INT_PTR Add(const CString& s) { return Add(static_cast<LPCSTR>(s)); }
};
