// Fuzz inputs as the readers take them: a stream or a file name. The bytes
// live in an anonymous memory file, so nothing touches the disk.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace fuzzinput {

// An anonymous file holding the bytes, readable by name through /proc.
class MemoryFile {
  public:
    MemoryFile(const uint8_t* data, size_t size) : fd_(memfd_create("fuzz-input", 0)) {
        if (fd_ < 0) std::abort();
        for (size_t done = 0; done < size;) {
            const ssize_t n = write(fd_, data + done, size - done);
            if (n <= 0) std::abort();
            done += size_t(n);
        }
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    ~MemoryFile() { close(fd_); }
    const char* path() const { return path_.c_str(); }
    // A stream of its own over the bytes, from the start; close with fclose.
    std::FILE* stream() const {
        std::FILE* f = std::fopen(path(), "rb");
        if (!f) std::abort();
        return f;
    }

  private:
    int fd_;
    std::string path_;
};

} // namespace fuzzinput
