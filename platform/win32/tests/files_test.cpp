// Files, file search, environment, module path and path search.
#include "test_util.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace win32test;

namespace {

// Builds a fresh directory: a name ending in a slash becomes a subdirectory, any other a file
// holding "x". What an earlier call left there is removed first, because the searches compare
// whole listings.
std::string dir_with(const std::vector<std::string>& names) {
    const std::string dir = scratch("tree");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const auto& n : names) {
        if (n.ends_with("/"))
            std::filesystem::create_directories(dir + "/" + n);
        else
            write_file(dir + "/" + n, "x");
    }
    return dir;
}

// Returns the names in the order the search gives them, so callers check order as well as content.
// A search that cannot start gives an empty list and leaves the last error for the caller.
std::vector<std::string> find_all(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA d;
    HANDLE h = FindFirstFileA(pattern.c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileA has already filled d with the first match, so the name is stored before the
    // next one is asked for.
    do
        names.push_back(d.cFileName);
    while (FindNextFileA(h, &d));
    // FindNextFileA returns FALSE both at the end and on a failure, and only the last error tells
    // them apart. It is read before FindClose, which could change it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(FindClose(h));
    return names;
}

} // namespace

TEST(Files, AttributesWithAndWithoutCase) {
    const std::string dir = dir_with({"Data.KSF", "sub/"});
    EXPECT_EQ(GetFileAttributesA((dir + "/Data.KSF").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    // No file has this spelling on disk, so the lookup has to match names without case even where
    // the file system does not.
    EXPECT_EQ(GetFileAttributesA((dir + "/data.ksf").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesA((dir + "/SUB").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    // Mode 0444 leaves no write permission, and the file is then reported as READONLY in place of
    // NORMAL.
    chmod((dir + "/Data.KSF").c_str(), 0444);
    EXPECT_EQ(GetFileAttributesA((dir + "/Data.KSF").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesA((dir + "/absent").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A missing directory on the way gives a different error from a missing last name, as in the
    // check before.
    EXPECT_EQ(GetFileAttributesA((dir + "/nodir/x").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(Files, SearchMatchesWithoutCaseInSortedOrder) {
    const std::string dir = dir_with({"b.ksf", "A.KSF", "c.Ksf", "notes.txt", "x.ksfz", "sub/"});
    // The pattern must match the whole name, which keeps "x.ksfz" out, and the case of neither the
    // pattern nor the name counts.
    EXPECT_EQ(find_all(dir + "/*.ksf"), (std::vector<std::string>{"A.KSF", "b.ksf", "c.Ksf"}));
    EXPECT_EQ(find_all(dir + "/?.KSF"), (std::vector<std::string>{"A.KSF", "b.ksf", "c.Ksf"}));
    EXPECT_EQ(find_all(dir + "/*"),
              (std::vector<std::string>{".", "..", "A.KSF", "b.ksf", "c.Ksf", "notes.txt", "sub", "x.ksfz"}));
    WIN32_FIND_DATAA d;
    EXPECT_EQ(FindFirstFileA((dir + "/*.none").c_str(), &d), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(FindFirstFileA((dir + "/nodir/*.ksf").c_str(), &d), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    // A pattern without wildcards finds the single entry of that name, here a directory spelled in
    // another case.
    HANDLE h = FindFirstFileA((dir + "/SUB").c_str(), &d);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(d.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    FindClose(h);
    // h was closed just above; both calls must recognise a search handle that is no longer open.
    EXPECT_FALSE(FindClose(h));
    EXPECT_FALSE(FindNextFileA(h, &d));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Files, DirectoryAndModulePathSizes) {
    const std::string cwd = std::filesystem::current_path().string();
    char small[2];
    // A buffer that is too small returns the size needed with the terminator, one that fits
    // returns the length without it. The working directory must be longer than "/", which would
    // fit into these two bytes.
    EXPECT_EQ(GetCurrentDirectoryA(sizeof small, small), cwd.size() + 1);
    std::vector<char> buf(cwd.size() + 1);
    EXPECT_EQ(GetCurrentDirectoryA(static_cast<DWORD>(buf.size()), buf.data()), cwd.size());
    EXPECT_EQ(std::string(buf.data()), cwd);
    // The link names the running program, which gives the expected path independently of the
    // function under test.
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<char> path(exe.size() + 1);
    EXPECT_EQ(GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size())), exe.size());
    EXPECT_EQ(std::string(path.data()), exe);
    // Unlike the directory call, this one cuts the path to fit: 5 bytes hold 4 characters and the
    // terminator, the result is the buffer size, and the last error reports the cut.
    char cut[5];
    EXPECT_EQ(GetModuleFileNameA(nullptr, cut, sizeof cut), 5u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(cut), exe.substr(0, 4));
}

TEST(Environment, NamesWithoutCaseAndSizes) {
    setenv("SORRELIN_TEST_Path", "/a", 1);
    char buf[16];
    EXPECT_EQ(GetEnvironmentVariableA("sorrelin_test_path", buf, sizeof buf), 2u);
    EXPECT_STREQ(buf, "/a");
    EXPECT_EQ(GetEnvironmentVariableA("SORRELIN_TEST_Path", buf, 2), 3u); // needs 3 with the terminator
    ASSERT_TRUE(SetEnvironmentVariableA("SORRELIN_TEST_PATH", "/a:/b"));  // the same variable
    // getenv distinguishes case, so these two checks show that the value was replaced under the
    // spelling already present and that no second variable was added.
    EXPECT_STREQ(std::getenv("SORRELIN_TEST_Path"), "/a:/b");
    EXPECT_EQ(std::getenv("SORRELIN_TEST_PATH"), nullptr);
    // A null value removes the variable, again under whatever spelling it has.
    ASSERT_TRUE(SetEnvironmentVariableA("sorrelin_test_path", nullptr));
    EXPECT_EQ(GetEnvironmentVariableA("SORRELIN_TEST_Path", buf, sizeof buf), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
    // A name that is empty or contains '=' cannot be stored as a name=value entry, so both are
    // refused.
    EXPECT_FALSE(SetEnvironmentVariableA("A=B", "x"));
    EXPECT_FALSE(SetEnvironmentVariableA("", "x"));
}

TEST(Files, SearchPathFindsFullPathsInTheGivenOrder) {
    const std::string dir = dir_with({"first/", "second/"});
    write_file(dir + "/first/app.exe", "1");
    write_file(dir + "/second/app.exe", "2");
    write_file(dir + "/second/Tool.EXE", "3");
    // The list is separated by colons. Both directories hold an app.exe, so the result shows which
    // one was searched first.
    const std::string path = dir + "/first:" + dir + "/second";
    char buf[512];
    char* part = nullptr;
    DWORD n = SearchPathA(path.c_str(), "app.exe", nullptr, sizeof buf, buf, &part);
    EXPECT_EQ(std::string(buf), dir + "/first/app.exe");
    EXPECT_EQ(n, std::string(buf).size());
    EXPECT_STREQ(part, "app.exe");
    // The extension is appended because "tool" has none. "tool.exe" then matches without case, and
    // the path returned carries the spelling on disk.
    EXPECT_GT(SearchPathA(path.c_str(), "tool", ".exe", sizeof buf, buf, nullptr), 0u);
    EXPECT_EQ(std::string(buf), dir + "/second/Tool.EXE");
    // With 4 bytes the call returns the size needed including the terminator, while the successful
    // call above returned the length alone.
    EXPECT_EQ(SearchPathA(path.c_str(), "app.exe", nullptr, 4, buf, nullptr),
              (dir + "/first/app.exe").size() + 1);
    EXPECT_EQ(SearchPathA(path.c_str(), "none.exe", nullptr, sizeof buf, buf, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The default order: the program's directory, the working directory, PATH.
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // PATH and the working directory belong to the whole process, so both are saved and put back
    // for the tests that run later.
    setenv("PATH", (dir + "/second").c_str(), 1);
    EXPECT_GT(SearchPathA(nullptr, "TOOL.exe", nullptr, sizeof buf, buf, nullptr), 0u);
    EXPECT_EQ(std::string(buf), dir + "/second/Tool.EXE");
    const std::string cwd = std::filesystem::current_path().string();
    // PATH still names "second", which has an app.exe too, so finding the one in "first" shows
    // that the working directory is searched before PATH.
    std::filesystem::current_path(dir + "/first");
    EXPECT_GT(SearchPathA(nullptr, "app.exe", nullptr, sizeof buf, buf, nullptr), 0u);
    EXPECT_EQ(std::string(buf), dir + "/first/app.exe");
    std::filesystem::current_path(cwd);
    setenv("PATH", old_path.c_str(), 1);
    // PATH and the working directory are restored by now, so the file is found only through its
    // absolute name.
    EXPECT_GT(SearchPathA(nullptr, (dir + "/second/app.exe").c_str(), nullptr, sizeof buf, buf, nullptr), 0u);
}
