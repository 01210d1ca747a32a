// The font resource reader on any bytes: the fonts found are looked up by
// number and by name, then freed.
#include "fuzz_input.h"

#include <dgnxfer.h>

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    DGNX_initialize("/nonexistent/");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzinput::MemoryFile in(data, size);
    std::vector<char> list(in.path(), in.path() + std::strlen(in.path()) + 1);
    DGNX_initRscFiles(list.data());
    char name[100];
    int32_t number;
    for (int32_t n : {0, 1, 127, 255})
        if (DGNXget_fontName(n, name) == 0) DGNXget_fontNumber(name, &number);
    DGNXget_fontNumber("", &number);
    DGNX_shutdown();
    return 0;
}
