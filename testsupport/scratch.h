// A scratch directory per test, optionally with a registry store of its own
// (never the user's), and whole-file reads.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace sorrelin_test {

inline std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Made in SetUp, removed in TearDown.
class ScratchDir {
  public:
    std::string dir;
    void make(const char* prefix) {
        std::string tmpl = std::string("/tmp/") + prefix + "_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    // Points SORRELIN_REGISTRY at a store in the directory; the caller then
    // reopens the store (SorrelinReopenRegistry).
    void use_own_registry() const { setenv("SORRELIN_REGISTRY", (dir + "/registry.db").c_str(), 1); }
    void remove() const {
        unsetenv("SORRELIN_REGISTRY");
        std::filesystem::remove_all(dir);
    }
};

} // namespace sorrelin_test
