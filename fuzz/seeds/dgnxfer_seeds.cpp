// Writes the colour-table seeds with the library's own writer:
// dgnxfer_seeds colors DIR.
#include <dgnxfer.h>

#include <cstdio>
#include <string>

// Has the library write two colour tables, then reads one back and makes from its bytes a file one
// byte short and one with extra bytes. Wrong arguments give 2, and a table that is not written or
// read back whole gives 1.
int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "colors") {
        std::fprintf(stderr, "usage: %s colors DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[2];
    DgnxColorTable grey{}, ramp{};
    grey.count = ramp.count = 255;
    for (int i = 0; i < 256; ++i) {
        grey.red[i] = grey.green[i] = grey.blue[i] = uint8_t(i);
        // Narrowing to a byte wraps the value: 7 * 37 is 259 and is stored as 3.
        ramp.red[i] = uint8_t(7 * i);
        ramp.green[i] = uint8_t(255 - i);
        ramp.blue[i] = uint8_t(i * i);
    }
    if (DGNXcreateColorTableFile((dir + "/grey.tbl").c_str(), grey) != 0 ||
        DGNXcreateColorTableFile((dir + "/ramp.tbl").c_str(), ramp) != 0)
        return 1;
    // One byte short of a table, and a table with bytes after it.
    std::FILE* in = std::fopen((dir + "/ramp.tbl").c_str(), "rb");
    // The zeros past the 768 bytes read become the 32 extra bytes of long.tbl.
    unsigned char bytes[800] = {};
    const size_t got = in ? std::fread(bytes, 1, 768, in) : 0;
    if (in) std::fclose(in);
    std::FILE* shorter = std::fopen((dir + "/short.tbl").c_str(), "wb");
    std::FILE* longer = std::fopen((dir + "/long.tbl").c_str(), "wb");
    if (got != 768 || !shorter || !longer) return 1;
    std::fwrite(bytes, 1, 767, shorter);
    std::fwrite(bytes, 1, 800, longer);
    std::fclose(shorter);
    std::fclose(longer);
    return 0;
}
