// Loads the library, opens a log file, writes a line and unloads the library
// without CloseLogFile: the unload step must close (and so flush) the file.
// argv[1]: the library, argv[2]: the log file. Exit code 0 when the file
// holds the line once the library is gone.
#include <dlfcn.h>

#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) return 3;
    auto open = reinterpret_cast<void (*)(char*, char*)>(dlsym(lib, "OpenLogFile"));
    auto write = reinterpret_cast<void (*)(char*)>(dlsym(lib, "WriteLogFile"));
    if (!open || !write) return 4;
    char mode[] = "w", line[] = "written before unload\n";
    open(argv[2], mode);
    write(line);
    if (dlclose(lib) != 0) return 5;
    std::ifstream in(argv[2]);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text == line ? 0 : 1;
}
