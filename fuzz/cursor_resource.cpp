// Cursor resources on any bytes, as LoadCursorA reads them: the first byte
// chooses the part, even for the image (RT_CURSOR 1, which a sound
// directory names), odd for the directory (RT_GROUP_CURSOR 1, naming a
// sound 16 x 16 image 1 or whatever id it holds). Each is the only bytes of
// its resource, so a read past them reaches the file's end. Nothing
// crashes, reads past its buffer or leaks a cursor.
#include "fuzz_input.h"

#include "../platform/win32/src/resource_format.h"
#include "sorrelin/user.h"
#include "sorrelin/user/testing.h"
#include "sorrelin/win32/resources.h"

#include <cstdlib>
#include <vector>

namespace {

std::vector<uint8_t> sound_image() {
    std::vector<uint8_t> b;
    auto put = [&b](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(1, 2), put(1, 2);
    for (uint32_t v : {40u, 16u, 32u, 0x00010001u, 0u, 128u, 0u, 0u, 0u, 0u})
        put(v, 4);
    put(0, 4), put(0xFFFFFF, 4);
    b.resize(b.size() + 128, 0x5A);
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace rf = sorrelin_win32::resfile;
    if (size < 1) return 0;
    const int cursors = SorrelinCursorCount();
    const std::vector<uint8_t> part(data + 1, data + size);
    const std::vector<uint8_t> group{0, 0, 2, 0, 1, 0, 16, 0, 32, 0, 1, 0, 1, 0, 180, 0, 0, 0, 1, 0};
    rf::Resources res;
    const bool image = data[0] % 2 == 0;
    res[{rf::Key(rf::kCursor), rf::Key(1)}] = image ? part : sound_image();
    res[{rf::Key(rf::kGroupCursor), rf::Key(1)}] = image ? group : part;
    const auto bytes = rf::write(res);
    fuzzinput::MemoryFile in(bytes.data(), bytes.size());
    HMODULE m = LoadLibraryExA(in.path(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!m) std::abort();
    if (HCURSOR c = LoadCursorA(m, MAKEINTRESOURCE(1))) {
        POINT hot{};
        SorrelinCursorPixel(c, 0, 0, &hot);
        DestroyCursor(c);
    }
    FreeLibrary(m);
    if (SorrelinCursorCount() != cursors) std::abort();
    return 0;
}
