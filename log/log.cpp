// The process-wide log file.
#include "logfile.h"

#include <cstdio>

namespace {

FILE* log_file = nullptr;

// Runs when the library unloads or the process exits.
__attribute__((destructor)) void close_at_unload() {
    CloseLogFile();
}

} // namespace

extern "C" {

void OpenLogFile(char* path, char* mode) {
    if (log_file || !path || !mode) return;
    log_file = std::fopen(path, mode);
}

void WriteLogFile(char* text) {
    if (log_file && text) std::fputs(text, log_file);
}

void CloseLogFile(void) {
    if (!log_file) return;
    std::fclose(log_file);
    log_file = nullptr;
}

int LoggingOn(void) {
    return log_file ? 1 : 0;
}

} // extern "C"
