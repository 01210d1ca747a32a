// Runs every file of the directories (or the files) given once through the
// fuzz target, as libFuzzer does with a corpus, so that the seeds and the past
// findings replay in ordinary test builds. An empty or missing corpus fails:
// a replay of nothing would pass for the wrong reason.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    int failed = 0;
    for (int a = 1; a < argc; ++a) {
        std::vector<fs::path> files;
        std::error_code ec;
        if (fs::is_directory(argv[a], ec)) {
            for (const auto& e : fs::directory_iterator(argv[a], ec))
                if (e.is_regular_file() && e.path().extension() != ".stamp") files.push_back(e.path());
        } else if (fs::is_regular_file(argv[a], ec)) {
            files.push_back(argv[a]);
        }
        if (files.empty()) {
            std::fprintf(stderr, "no inputs in %s\n", argv[a]);
            ++failed;
            continue;
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& f : files) {
            std::ifstream in(f, std::ios::binary);
            const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
            std::printf("%s (%zu bytes)\n", f.c_str(), bytes.size());
            std::fflush(stdout);
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        }
    }
    return failed ? 1 : 0;
}
