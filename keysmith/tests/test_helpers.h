// Helpers of the loader's tests.
#pragma once

#include "script_line.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace keysmith {

// Finds only app.exe and tool.com, where a search path would.
inline std::optional<std::string> FakeSearch(const std::string& name) {
    if (name == "app.exe" || name == "tool.com") return "/opt/tools/" + name;
    return std::nullopt;
}

// What a call printed.
class Capture {
  public:
    Capture() : file_(open_memstream(&data_, &size_)) {}
    ~Capture() {
        std::fclose(file_);
        std::free(data_);
    }
    FILE* file() const { return file_; }
    std::string text() {
        std::fflush(file_);
        return std::string(data_, size_);
    }

  private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    FILE* file_;
};

} // namespace keysmith
