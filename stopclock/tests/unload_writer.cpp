// Loads the library, starts a timer, writes a comment and unloads it without
// closing the outputs: the unload step must close (and so flush) the file.
// argv[1]: the library, argv[2]: the output file; the switches come from the
// store SORRELIN_REGISTRY names. Exit code 0 when the file holds the comment
// once the library is gone.
#include <dlfcn.h>

#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) return 3;
    auto open = reinterpret_cast<void (*)(const char*)>(dlsym(lib, "TimeOpenOStream"));
    auto start = reinterpret_cast<void (*)(const char*)>(dlsym(lib, "TimeStartTimer"));
    auto comment = reinterpret_cast<void (*)(const char*)>(dlsym(lib, "TimeComment"));
    if (!open || !start || !comment) return 4;
    open(argv[2]);
    start("left running");
    comment("written before unload\n");
    if (dlclose(lib) != 0) return 5;
    std::ifstream in(argv[2]);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text == "written before unload\n" ? 0 : 1;
}
