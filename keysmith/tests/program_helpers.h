// Runs the program in a temporary directory of its own, with its own
// registry store and message-box log, and reads the store afterwards.
#pragma once

#include "sorrelin/win32.h"
#include "sorrelin/win32/testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs a program as a forked child with its standard output in a file and its registry store and
// message-box log named through the environment, then collects what it left behind. Start records
// the child's pid and output file at the same index; Finish reaps the child and joins its exit
// code to that file and to the boxes logged so far; Run does both on an emptied log. The store
// outlives each run within a test, so later runs build on it. OpenStore has to come before Query,
// since it points this process at that store, while Sql reads it from outside through sqlite3.
extern char** environ;

namespace keysmith_test {

namespace fs = std::filesystem;

struct Box {
    std::string caption;
    unsigned style = 0;
    std::string text;
};

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::vector<Box> boxes;
};

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A backslash before n, r or t gives the control character; before anything else it gives that
// character itself, so two backslashes become one. A lone backslash at the very end is kept as it
// is.
inline std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    }
    return out;
}

// The boxes of a log: caption, style, text and answer, tab-separated.
inline std::vector<Box> ReadBoxes(const fs::path& log) {
    std::vector<Box> boxes;
    std::istringstream in(ReadFile(log));
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        // getline yields nothing after a final tab, so a line that ends in an empty field counts
        // one field fewer.
        for (std::string f; std::getline(parts, f, '\t');)
            fields.push_back(f);
        if (fields.size() < 3) {
            ADD_FAILURE() << "box log line: " << line;
            continue;
        }
        // Base 0 lets the style be written in decimal or, with a 0x prefix, in hexadecimal.
        boxes.push_back({Unescape(fields[0]), static_cast<unsigned>(std::stoul(fields[1], nullptr, 0)),
                         Unescape(fields[2])});
    }
    return boxes;
}

struct Options {
    fs::path cwd;           // default: the test's work directory
    bool removeCwd = false; // run in a working directory that is gone
    fs::path program = KEYSMITH_PROGRAM;
};

class ProgramTest : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX in place. The blanks in the name put a space into every path
        // below root_.
        std::string pattern = (fs::temp_directory_path() / "keysmith run XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        store_ = root_ / "registry.db";
        work_ = root_ / "work";
        fs::create_directories(work_);
    }
    void TearDown() override {
        // With an error code, a directory that cannot be removed does not throw out of TearDown.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Starts the program on args; Finish waits for it.
    pid_t Start(const std::vector<std::string>& args, const Options& options = {}) {
        const int n = runs_++;
        const fs::path out = root_ / ("out" + std::to_string(n) + ".txt");
        const fs::path cwd = options.cwd.empty() ? work_ : options.cwd;
        std::vector<std::string> env;
        // Inherited settings are dropped first: a second SORRELIN_REGISTRY would leave it open
        // which one the child reads.
        for (char** e = environ; *e; ++e) {
            const std::string var = *e;
            if (!var.starts_with("SORRELIN_REGISTRY=") && !var.starts_with("SORRELIN_MESSAGEBOX_"))
                env.push_back(var);
        }
        env.push_back("SORRELIN_REGISTRY=" + store_.string());
        env.push_back("SORRELIN_MESSAGEBOX_LOG=" + BoxLog().string());
        std::vector<std::string> argv{options.program.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        // These hold pointers into the strings of argv and env, so neither vector may change
        // before execve, which also needs the closing nulls.
        std::vector<char*> argp, envp;
        for (auto& a : argv)
            argp.push_back(a.data());
        for (auto& e : env)
            envp.push_back(e.data());
        argp.push_back(nullptr);
        envp.push_back(nullptr);
        outputs_.push_back(out);
        const std::string program = options.program.string();
        const pid_t pid = fork();
        if (pid == 0) {
            FILE* f = std::fopen(out.c_str(), "wb");
            // 127 marks a child that did not reach the program. _exit leaves out the exit handlers
            // and the stdio buffers copied from the test process.
            if (!f || dup2(fileno(f), 1) < 0 || chdir(cwd.c_str()) != 0) _exit(127);
            // The directory is removed after the child has entered it, which leaves the child in a
            // place without a path. rmdir takes only an empty directory.
            if (options.removeCwd && rmdir(cwd.c_str()) != 0) _exit(127);
            execve(program.c_str(), argp.data(), envp.data());
            _exit(127);
        }
        pids_.push_back(pid);
        return pid;
    }

    RunResult Finish(pid_t pid) {
        RunResult result;
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        // A child ended by a signal gives the negated signal number, so SIGKILL reads as -9 and
        // cannot be mistaken for an exit code, which is 0 to 255.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        for (std::size_t i = 0; i < pids_.size(); ++i)
            if (pids_[i] == pid) result.out = ReadFile(outputs_[i]);
        // The log is shared by the children of a test: after two calls of Start these may be boxes
        // of both.
        result.boxes = ReadBoxes(BoxLog());
        return result;
    }

    RunResult Run(const std::vector<std::string>& args, const Options& options = {}) {
        std::error_code ec;
        // Without this the result would also hold the boxes of earlier runs.
        fs::remove(BoxLog(), ec);
        return Finish(Start(args, options));
    }

    // The store, opened in this process.
    void OpenStore() {
        setenv("SORRELIN_REGISTRY", store_.c_str(), 1);
        // A failed ASSERT leaves OpenStore only; the test that called it goes on.
        ASSERT_EQ(SorrelinReopenRegistry(), ERROR_SUCCESS);
    }

    // The type and bytes (terminator included) of a value, read through the
    // registry.
    static std::optional<std::pair<DWORD, std::string>> Query(HKEY root, const std::string& key,
                                                              const std::string& name = "") {
        HKEY k = nullptr;
        if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return std::nullopt;
        DWORD type = 0, size = 0;
        std::optional<std::pair<DWORD, std::string>> result;
        // The first call asks for the size alone, the second fetches the bytes. A missing key and
        // a missing value both end as nullopt.
        if (RegQueryValueExA(k, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
            std::string data(size, '\0');
            if (RegQueryValueExA(k, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                                 &size) == ERROR_SUCCESS)
                result.emplace(type, data.substr(0, size));
        }
        RegCloseKey(k);
        return result;
    }

    // A query of the store through the sqlite3 program, one row a line;
    // failures are test failures when checked.
    std::string Sql(const std::string& query, bool checked = true) const {
        // The query stands between double quotes in a shell command, so it must hold no double
        // quote, dollar sign or backquote. The single quotes keep the blanks of the store's path
        // together.
        const std::string command = std::string(KEYSMITH_SQLITE3) + " -readonly '" + store_.string() +
                                    "' \"" + query + "\" 2>/dev/null";
        std::string out;
        if (FILE* p = popen(command.c_str(), "r")) {
            char buffer[4096];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
                out.append(buffer, n);
            const int status = pclose(p);
            // A caller that polls a store still being made passes false and takes an empty result
            // as nothing yet.
            if (checked) {
                EXPECT_EQ(status, 0) << command;
            }
        }
        return out;
    }

    fs::path BoxLog() const { return root_ / "boxes.log"; }

    fs::path root_, store_, work_;

  private:
    int runs_ = 0;
    std::vector<pid_t> pids_;
    std::vector<fs::path> outputs_;
};

inline const char* const kBoxText = "Registration Errors...\r\nSee console output.";

} // namespace keysmith_test
