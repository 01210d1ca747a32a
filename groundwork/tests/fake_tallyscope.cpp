// A stand-in for the monitor program: opens the link of the process id on
// its command line and writes down what it reads to TALLYSCOPE_TEST_LOG.
// TALLYSCOPE_TEST_MODE: "read" (the default: take every batch), "die:N"
// (end after N records without a word), "stall:N" (stop reading after N
// records), "stop:N" (signal STOP_WRITING_EVENT after N records).
#include "groundwork_trace.h"

#include "sorrelin/win32.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

FILE* out = nullptr;

// Flushes after each line, so the log can be read while this process runs and loses nothing when
// it leaves through _exit.
void say(const char* line) {
    std::fprintf(out, "%s\n", line);
    std::fflush(out);
}

// The record's name arrays need not hold a terminator, so the scan stops at 260 bytes and a full
// array is reported instead of being read past its end.
std::string field(const char (&f)[260]) {
    const size_t n = strnlen(f, sizeof f);
    return n == sizeof f ? std::string("<unterminated>") : std::string(f, n);
}

} // namespace

int main(int argc, char** argv) {
    const char* log = std::getenv("TALLYSCOPE_TEST_LOG");
    out = log ? std::fopen(log, "a") : nullptr;
    if (!out || argc != 3) return 2;
    std::fprintf(out, "argv %s %s %s\n", argv[0], argv[1], argv[2]);
    std::fflush(out);
    const std::string pid = argv[1];
    const char* m = std::getenv("TALLYSCOPE_TEST_MODE");
    const std::string mode = m ? m : "read";
    const size_t colon = mode.find(':');
    const std::string kind = mode.substr(0, colon);
    // "die:3" gives kind "die" and limit 3. Without a colon the whole text is the kind and the
    // limit is -1, which n, counted from 1, does not reach.
    const long limit = colon == std::string::npos ? -1 : std::atol(mode.c_str() + colon + 1);

    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, ("SHARED_MEM" + pid).c_str());
    HANDLE read = OpenSemaphoreA(SYNCHRONIZE, FALSE, ("READ_SEMAPHORE" + pid).c_str());
    HANDLE write = OpenSemaphoreA(SEMAPHORE_MODIFY_STATE, FALSE, ("WRITE_SEMAPHORE" + pid).c_str());
    HANDLE exit_app = OpenEventA(SYNCHRONIZE, FALSE, ("EXIT_APP" + pid).c_str());
    HANDLE stop = OpenEventA(EVENT_MODIFY_STATE, FALSE, ("STOP_WRITING_EVENT" + pid).c_str());
    const auto* view =
        mapping ? static_cast<const unsigned char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0)) : nullptr;
    if (!view || !read || !write || !exit_app || !stop) {
        say("open failed");
        return 3;
    }
    long n = 0;
    bool reading = true;
    // The deadline ends the process even if the writer neither sends records nor signals the exit
    // event.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        const HANDLE both[] = {read, exit_app};
        DWORD r = WAIT_TIMEOUT;
        if (reading) {
            // When both handles are signalled the lower index is returned, so records already
            // announced are read before the exit event is honoured.
            r = WaitForMultipleObjects(2, both, FALSE, 200);
        } else if (const DWORD e = WaitForSingleObject(exit_app, 200); e != WAIT_TIMEOUT) {
            // Gives the exit event the index it has in the two-handle wait, so the code below
            // treats both waits alike.
            r = e == WAIT_OBJECT_0 ? WAIT_OBJECT_0 + 1 : e;
        }
        if (r == WAIT_TIMEOUT) continue;
        if (r == WAIT_OBJECT_0 + 1) {
            say("exit_app");
            break;
        }
        if (r != WAIT_OBJECT_0) {
            say("wait failed");
            break;
        }
        // The slots are used as a ring: taken before n is counted up, the remainder sends record
        // number TRACE_MONITOR_RECORDS back to slot 0.
        const int slot = int(n % TRACE_MONITOR_RECORDS);
        MonitorRecord rec;
        std::memcpy(&rec, view + size_t(slot) * sizeof rec, sizeof rec);
        int32_t index;
        std::memcpy(&index, view + TRACE_MONITOR_INDEX_OFFSET, sizeof index);
        ++n;
        std::fprintf(
            out,
            "record %ld slot %d index %d kind %d object %X count %u line %d caller %X class %s member %s\n",
            n, slot, int(index), int(rec.kind), rec.object, rec.count, int(rec.line), rec.caller,
            field(rec.class_name).c_str(), field(rec.member_name).c_str());
        std::fflush(out);
        if (n == limit && kind == "die") {
            say("die");
            _exit(0);
        }
        // From here the process stays alive with its handles open and waits for the exit event
        // alone.
        if (n == limit && kind == "stall") reading = false;
        if (n == limit && kind == "stop") {
            SetEvent(stop);
            say("stop");
            reading = false;
        }
        // The writer gets one release for a whole batch, after its last slot has been copied. A
        // stall at the batch's end holds the release back, since reading is already false.
        if (reading && n % TRACE_MONITOR_RECORDS == 0) ReleaseSemaphore(write, 1, nullptr);
    }
    UnmapViewOfFile(view);
    for (HANDLE h : {mapping, read, write, exit_app, stop})
        CloseHandle(h);
    say("end");
    std::fclose(out);
    return 0;
}
