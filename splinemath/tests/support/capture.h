/*
 * Points descriptor 1 at a temporary file while a callable runs, then returns what was written.
 */
#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>

namespace splinemath_test {

template <class F>
std::string capture_stdout(F&& f) {
    std::fflush(stdout);
    std::FILE* tmp = std::tmpfile();
    int saved = dup(1);
    dup2(fileno(tmp), 1);
    f();
    // Flushed before descriptor 1 is restored, or buffered text would miss the file.
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::string out;
    std::rewind(tmp);
    int c;
    while ((c = std::fgetc(tmp)) != EOF) out.push_back(static_cast<char>(c));
    std::fclose(tmp);
    return out;
}

} // namespace splinemath_test
