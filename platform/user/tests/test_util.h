// Helpers of the window tests: resource scripts compiled by rescomp, and
// windows whose procedure a test writes as a lambda.
#pragma once

#include "sorrelin/ui_testing.h"
#include "sorrelin/win32/files.h"
#include "sorrelin/win32/resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <algorithm>
#include <array>
#include <string>

namespace usertest {

inline std::string scratch(const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path dir =
        std::filesystem::path(USER_SCRATCH) / (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// The resource file of script (in), opened; null when rescomp refused it.
inline HMODULE compile(const std::string& script, const std::string& name = "test") {
    const std::string rc = scratch(name + ".rc"), res = scratch(name + ".vlt");
    std::ofstream(rc) << script;
    std::filesystem::remove(res);
    if (std::system((std::string(USER_RESCOMP) + " " + rc + " " + res).c_str()) != 0) return nullptr;
    return LoadLibraryExA(res.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

// A window class whose windows call the procedure that the test sets.
class LambdaClass {
  public:
    using Procedure = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
    explicit LambdaClass(const char* name, UINT style = 0, HBRUSH brush = nullptr) : name_(name) {
        WNDCLASSA wc{};
        wc.style = style;
        wc.lpfnWndProc = &LambdaClass::procedure;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = brush;
        wc.lpszClassName = name;
        EXPECT_NE(RegisterClassA(&wc), 0);
    }
    ~LambdaClass() { UnregisterClassA(name_, GetModuleHandleA(nullptr)); }
    static Procedure& current() {
        static Procedure p;
        return p;
    }

  private:
    static LRESULT CALLBACK procedure(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (current()) return current()(w, m, wp, lp);
        return DefWindowProcA(w, m, wp, lp);
    }
    const char* name_;
};

} // namespace usertest
