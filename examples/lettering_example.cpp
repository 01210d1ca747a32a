// A small client of liblettering: formats a number, an amount of money and
// a date in the user's locale with GUserText, and fills a string resource,
// whose positional format puts the arguments in its own order, with them.
//
//   lettering_example [strings.vlt]   the resource file (default:
//                                     lettering_example.vlt beside the
//                                     program, built by rescomp from
//                                     lettering_example.rc)
#include <lettering.h>
#include <sorrelin/win32.h>

#include <cstdio>

namespace {

const char* explain(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_MOD_NOT_FOUND:
        return "no such file";
    case ERROR_BAD_FORMAT:
        return "not a resource file, or a damaged one";
    case ERROR_RESOURCE_NAME_NOT_FOUND:
    case ERROR_RESOURCE_TYPE_NOT_FOUND:
        return "the file has no such string";
    default:
        return "see sorrelin/win32/errors.h";
    }
}

int failed(const char* what) {
    const DWORD error = GetLastError();
    std::fprintf(stderr, "%s: error %lu: %s\n", what, static_cast<unsigned long>(error), explain(error));
    return 1;
}

// The text in the ANSI code page (1252 unless SORRELIN_ACP names another).
const char* ansi(GUserText& text) {
    return text;
}

int run(HMODULE strings) {
    // The user's locale: en-US on this platform layer, whatever LANG says.
    GUserText length, cost, date, time;
    if (!length.FormatNumber(1234567.891, nullptr)) return failed("FormatNumber");
    if (!cost.FormatCurrency(-42.5, nullptr)) return failed("FormatCurrency");
    // Year, month, day of the week (not read), day, hour, minute, second, ms.
    const SYSTEMTIME plotted = {2024, 3, 0, 15, 14, 30, 5, 0};
    if (!date.FormatDate(&plotted, nullptr, DATE_LONGDATE)) return failed("FormatDate");
    if (!time.FormatTime(&plotted, nullptr, 0)) return failed("FormatTime");
    std::printf("number:   %s\ncurrency: %s\ndate:     %s\ntime:     %s\n", ansi(length), ansi(cost),
                ansi(date), ansi(time));

    // %S takes an ANSI string, %s a UTF-16 one, %d an int, %f a double.
    GUserText title, summary;
    if (!title.LoadStringResource(strings, 1)) return failed("LoadStringResource(1)");
    if (!summary.FormatString(strings, 2, ansi(length), ansi(title), ansi(date)))
        return failed("FormatString(2)");
    std::printf("string 2: %s\n", ansi(summary));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Without a path: the program's directory, the working directory, then PATH.
    char path[4096];
    const char* name = argc > 1 ? argv[1] : "lettering_example.vlt";
    const DWORD found = SearchPathA(nullptr, name, nullptr, sizeof path, path, nullptr);
    if (found == 0 || found >= sizeof path) return failed(name);

    HMODULE strings = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!strings) return failed(path);
    int status = 1;
    try {
        status = run(strings);
    } catch (const GMemoryException&) { // every member that allocates may throw it
        std::fprintf(stderr, "out of memory\n");
    }
    FreeLibrary(strings);
    return status;
}
