// Helpers of the GUserText tests: a view of the fields, UTF-16 literals, an
// in-memory stream and resource files built by rescomp.
#pragma once

#include "lettering.h"

#include "sorrelin/win32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

namespace lettest {

// The fields of a text, as a client that derives from it sees them.
struct Peek : GUserText {
    using GUserText::GUserText;
    using GUserText::operator=;
    Peek(const GUserText& t) : GUserText(t) {}
    int length() const { return m_length; }
    int capacity() const { return m_capacity; }
    const unsigned short* text() const { return m_text; }
    const char* cast() const { return m_typeCast; }
    std::u16string str() const { return std::u16string(reinterpret_cast<const char16_t*>(m_text), m_length); }
};

inline const unsigned short* w(const char16_t* s) {
    return reinterpret_cast<const unsigned short*>(s);
}

inline std::u16string str(const GUserText& t) {
    return Peek(t).str();
}

// A stream over a byte vector, reading and writing at its position; limit
// cuts reads and writes short.
struct MemStream : IStream {
    std::vector<uint8_t> bytes;
    size_t pos = 0;
    size_t write_limit = SIZE_MAX;
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Read(void* data, ULONG size, ULONG* read) override {
        const size_t n = std::min<size_t>(size, bytes.size() - pos);
        std::memcpy(data, bytes.data() + pos, n);
        pos += n;
        if (read) *read = static_cast<ULONG>(n);
        return n == size ? S_OK : S_FALSE;
    }
    HRESULT Write(const void* data, ULONG size, ULONG* written) override {
        const size_t n = std::min<size_t>(size, write_limit - std::min(write_limit, bytes.size()));
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n);
        if (written) *written = static_cast<ULONG>(n);
        return S_OK;
    }
    HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT Revert() override { return E_NOTIMPL; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }
};

// Compiles script with rescomp and opens the result as a data module.
inline HMODULE resources(const std::string& name, const std::string& script) {
    const std::filesystem::path dir = LETTERING_SCRATCH;
    std::filesystem::create_directories(dir);
    // One file per process: the tests of a suite run in processes of their own at once.
    const std::string base = name + "." + std::to_string(getpid());
    const std::string rc = (dir / (base + ".rc")).string(), res = (dir / (base + ".vlt")).string();
    std::ofstream(rc) << script;
    const std::string cmd = std::string(LETTERING_RESCOMP) + " " + rc + " " + res;
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    HMODULE m = LoadLibraryExA(res.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_NE(m, nullptr);
    return m;
}

} // namespace lettest
