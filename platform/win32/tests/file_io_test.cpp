// File positions, writes, deletion, titles and read-only mappings of files.
#include "test_util.h"

#include <sys/stat.h>

using namespace win32test;

namespace {

// Share mode 0 and OPEN_EXISTING are the defaults, so a missing file makes the open fail; the
// write test passes CREATE_ALWAYS to start from an empty file instead.
HANDLE open_rw(const std::string& path, DWORD disposition = OPEN_EXISTING) {
    return CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

TEST(FileIo, FilePointerMovesFromEachOrigin) {
    const std::string path = scratch("ten");
    write_file(path, "0123456789");
    HANDLE f = open_rw(path);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    struct Case {
        LONG distance;
        DWORD method;
        DWORD result;
        DWORD error;
    };
    // The rows share one handle, so each CURRENT row starts where the row before left the
    // position: 4, then 4 + 3 = 7, then 10 - 2 = 8 from the end. From 8, a move of -9 would give
    // -1 and is refused. Reordering the rows changes the expected results.
    const Case cases[] = {
        {4, FILE_BEGIN, 4, NO_ERROR},
        {3, FILE_CURRENT, 7, NO_ERROR},
        {-2, FILE_END, 8, NO_ERROR},
        {-9, FILE_CURRENT, INVALID_SET_FILE_POINTER, ERROR_NEGATIVE_SEEK},
        {1, 7, INVALID_SET_FILE_POINTER, ERROR_INVALID_PARAMETER},
        {20, FILE_BEGIN, 20, NO_ERROR}, // past the end is allowed
    };
    for (const auto& c : cases) {
        // A planted error code proves that a successful move sets NO_ERROR itself. Callers depend
        // on that, because INVALID_SET_FILE_POINTER can also be the low half of a valid position.
        SetLastError(12345);
        EXPECT_EQ(SetFilePointer(f, c.distance, nullptr, c.method), c.result)
            << c.distance << " " << c.method;
        EXPECT_EQ(GetLastError(), c.error) << c.distance << " " << c.method;
    }
    // The high half is read as part of the distance and written back as part of the new position,
    // so 1 here means 1 * 2^32 on top of the 16.
    LONG high = 1;
    EXPECT_EQ(SetFilePointer(f, 16, &high, FILE_BEGIN), 16u); // 4 GiB + 16: a sparse position
    EXPECT_EQ(high, 1);
    // A move of 0 from the current position is a query. Without a high half to fill, the position
    // left by the call above cannot be reported, so the call fails rather than cutting it to 16.
    EXPECT_EQ(SetFilePointer(f, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)); // does not fit 32 bits
    EXPECT_TRUE(CloseHandle(f));
    EXPECT_EQ(SetFilePointer(INVALID_HANDLE_VALUE, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST(FileIo, WritesAtThePositionAndReportsWhyAWriteFails) {
    const std::string path = scratch("written");
    HANDLE f = open_rw(path, CREATE_ALWAYS);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD n = 99;
    ASSERT_TRUE(WriteFile(f, "abcdef", 6, &n, nullptr));
    EXPECT_EQ(n, 6u);
    // The first write left the position at 6. Going back to 2 makes XY replace "cd", and going on
    // to 8 skips bytes 6 and 7, which then read as zeros.
    ASSERT_EQ(SetFilePointer(f, 2, nullptr, FILE_BEGIN), 2u);
    ASSERT_TRUE(WriteFile(f, "XY", 2, nullptr, nullptr));
    ASSERT_EQ(SetFilePointer(f, 8, nullptr, FILE_BEGIN), 8u);
    ASSERT_TRUE(WriteFile(f, "!", 1, &n, nullptr));
    EXPECT_TRUE(CloseHandle(f));
    // The length 9 is given because the expected bytes hold zeros; built from the literal alone,
    // the string would end after "abXYef".
    EXPECT_EQ(read_file(path), std::string("abXYef\0\0!", 9));

    HANDLE ro = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // n still holds 1 from the last good write, so the 0 checked below shows that a failed write
    // clears the count.
    EXPECT_FALSE(WriteFile(ro, "z", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(n, 0u);
    CloseHandle(ro);

    // Every write to this Linux device fails for lack of space, which tests the disk-full error
    // without filling a disk.
    HANDLE full = CreateFileA("/dev/full", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(full, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WriteFile(full, "z", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DISK_FULL));
    CloseHandle(full);
    EXPECT_FALSE(WriteFile(INVALID_HANDLE_VALUE, "z", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

TEST(FileIo, DeletesFilesOnly) {
    const std::string path = scratch("doomed");
    write_file(path, "x");
    EXPECT_TRUE(DeleteFileA(path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(DeleteFileA(path.c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    const std::string dir = scratch("a_directory");
    std::filesystem::create_directories(dir);
    // A directory is refused with a different error from a missing file, and the check after it
    // makes sure the directory is still there.
    EXPECT_FALSE(DeleteFileA(dir.c_str()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(std::filesystem::exists(dir));
}

TEST(FileIo, FileTitleIsTheLastNameWithItsExtension) {
    struct Case {
        const char* file;
        WORD size;
        short result;
        const char* title;
    };
    // The result is 0 when the title was copied, the needed size when the buffer is too small, and
    // -1 when the path has no last name. "tool.exe" has 8 characters and needs a terminator, so
    // size 8 fails and 9 is returned.
    const Case cases[] = {
        {"/usr/bin/app", 20, 0, "app"}, {"/w/tool.exe", 20, 0, "tool.exe"},
        {"plain", 20, 0, "plain"},      {"/w/tool.exe", 8, 9, nullptr}, // too small: the size needed
        {"/w/dir/", 20, -1, nullptr},   {"", 20, -1, nullptr},
    };
    for (const auto& c : cases) {
        // The filler text lets the rows without a title check that a failing call leaves the
        // buffer alone.
        char title[20] = "untouched";
        EXPECT_EQ(GetFileTitleA(c.file, title, c.size), c.result) << c.file;
        EXPECT_STREQ(title, c.title ? c.title : "untouched") << c.file;
    }
    // A null buffer of size 0 only asks for the size: "bc" and its terminator make 3.
    EXPECT_EQ(GetFileTitleA("/a/bc", nullptr, 0), 3);
}

TEST(FileIo, FileMappingsAreReadOnlyViewsOfTheWholeFile) {
    const std::string path = scratch("mapped");
    // The file must be longer than 65536 bytes so that a second view can start at a nonzero offset
    // that is allowed. The 'z' marks the very last byte.
    std::string bytes(70000, 'a');
    bytes[69999] = 'z';
    write_file(path, bytes);
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    HANDLE m = CreateFileMappingA(f, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(MapViewOfFile(m, FILE_MAP_WRITE, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // An offset must be a multiple of 65536; being a multiple of the 4096-byte page is not enough.
    EXPECT_EQ(MapViewOfFile(m, FILE_MAP_READ, 0, 4096, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MAPPED_ALIGNMENT));
    // One byte more than the file holds is refused, not rounded down to its end.
    EXPECT_EQ(MapViewOfFile(m, FILE_MAP_READ, 0, 0, 70001), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    const char* whole = static_cast<const char*>(MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0));
    // Size 0 maps from the offset to the end of the file, here 70000 - 65536 = 4464 bytes, so the
    // 'z' is at index 4463 of this view.
    const char* tail = static_cast<const char*>(MapViewOfFile(m, FILE_MAP_READ, 0, 65536, 0));
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(tail, nullptr);
    EXPECT_TRUE(CloseHandle(m)); // the views keep the mapping
    EXPECT_TRUE(CloseHandle(f));
    EXPECT_EQ(std::string(whole, 70000), bytes);
    EXPECT_EQ(tail[69999 - 65536], 'z');
    EXPECT_TRUE(UnmapViewOfFile(whole));
    EXPECT_TRUE(UnmapViewOfFile(tail));
    // The address stopped being a view with the call above, so a second unmap must fail.
    EXPECT_FALSE(UnmapViewOfFile(tail));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ADDRESS));
}

TEST(FileIo, FileMappingsRefuseWhatAFileCannotGive) {
    const std::string empty = scratch("empty"), small = scratch("small");
    write_file(empty, "");
    write_file(small, "abc");
    HANDLE e = CreateFileA(empty.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE s = CreateFileA(small.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE w = CreateFileA(small.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    struct Case {
        HANDLE file;
        DWORD protect, size;
        const char* name;
        DWORD error;
    };
    // Each row has one obstacle: an empty file has nothing to map, 4 bytes are more than the 3 in
    // "abc" and a read-only mapping cannot grow the file, writable and named mappings of files are
    // refused, w was opened without read access, and a null handle is no file.
    const Case cases[] = {
        {e, PAGE_READONLY, 0, nullptr, ERROR_FILE_INVALID},
        {s, PAGE_READONLY, 4, nullptr, ERROR_NOT_ENOUGH_MEMORY},
        {s, PAGE_READWRITE, 0, nullptr, ERROR_INVALID_PARAMETER},
        {s, PAGE_READONLY, 0, "named", ERROR_NOT_SUPPORTED},
        {w, PAGE_READONLY, 0, nullptr, ERROR_ACCESS_DENIED},
        {nullptr, PAGE_READONLY, 0, nullptr, ERROR_INVALID_HANDLE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CreateFileMappingA(c.file, nullptr, c.protect, 0, c.size, c.name), nullptr) << c.error;
        EXPECT_EQ(GetLastError(), c.error);
    }
    CloseHandle(e);
    CloseHandle(s);
    CloseHandle(w);
}
