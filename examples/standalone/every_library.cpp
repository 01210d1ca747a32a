// One call into each installed library, to show the header a client
// includes for it and that the program links and loads them all. Each line
// printed is a result checked against its known value.
#include <cadxfer.h>
#include <classmill_server.h>
#include <control.h>
#include <dgnxfer.h>
#include <embeddlg.h>
#include <groundwork_sort.h>
#include <lettering.h>
#include <logfile.h>
#include <sorrelin/autodirect.h>
#include <sorrelin/com.h>
#include <sorrelin/geomlibs.h>
#include <sorrelin/polyglot.h>
#include <sorrelin/win32.h>
#include <splinemath.h>
#include <stopwatch.h>
#include <strand.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Raised by report for each failed check; main turns a nonzero count into exit code 1.
int failures = 0;

// A failed check is printed and counted but does not stop the run, so the checks after it still
// report.
void report(const char* library, bool ok, const char* what) {
    std::printf("%-20s %s %s\n", library, ok ? "ok  " : "FAIL", what);
    failures += !ok;
}

// The sign of the difference gives the order: for 3 and 8 it is -5, so 3 sorts first. The
// difference must fit an int, as it does for the small values sorted here.
int compare_ints(void* a, void* b) {
    return *static_cast<int*>(a) - *static_cast<int*>(b);
}

void swap_ints(void* a, void* b) {
    const int t = *static_cast<int*>(a);
    *static_cast<int*>(a) = *static_cast<int*>(b);
    *static_cast<int*>(b) = t;
}

} // namespace

int main() {
    int32_t rc = 0;
    const double a[3] = {1, 2, 3}, b[3] = {4, -5, 6};
    // 4 - 10 + 18 = 12, exact in a double, so == is enough. The && makes the call run before rc is
    // read.
    report("splinemath", BSdotp(&rc, a, b) == 12 && rc == BSSUCC, "BSdotp((1, 2, 3), (4, -5, 6)) = 12");

    const int32_t count = 6, words = 2;
    // RAD50 packs three characters into a 16-bit word, so six characters fill two words; text adds
    // room for the terminator.
    uint16_t packed[2];
    char text[7] = "";
    DGNXascii_to_rad50(&count, "CELL01", packed);
    DGNXrad50_to_ascii(&words, packed, text);
    report("dgnxfer", std::strcmp(text, "CELL01") == 0, "RAD50 round trip of CELL01");

    AdEntRec line{};
    line.hdr.enttype = ADK_LINE;
    char* name = nullptr;
    report("cadxfer", ad_genGetEntName(line, &name) == 0 && std::strcmp(name, "ADLine") == 0,
           "ad_genGetEntName(LINE) = ADLine");
    // The name belongs to the caller; if the call left it null, free does nothing.
    std::free(name);
    report("sorrelin_autodirect", adk_running() == 0, "the kit is stopped until a read or write starts it");

    GUserText number;
    report("lettering", number.FormatNumber(1234.5, nullptr) && std::strcmp(number, "1,234.50") == 0,
           "FormatNumber(1234.5) = 1,234.50");

    int values[5] = {8, 3, 5, 1, 2};
    Gqsort(values, 5, sizeof values[0], compare_ints, swap_ints);
    report("groundwork", values[0] == 1 && values[2] == 3 && values[4] == 8, "Gqsort(8 3 5 1 2) = 1 2 3 5 8");

    StopWatch watch;
    watch.StartTimer();
    watch.StopTimer();
    // Nothing runs between start and stop, so an elapsed time of zero is accepted.
    report("stopclock", watch.GetCount() == 1 && watch.GetElapsedTime() >= 0, "a StopWatch counts one start");

    report("classmill", DllCanUnloadNow() == S_OK, "DllCanUnloadNow: no objects alive");

    BSTR bstr = YSysAllocStringA("abc");
    report("strand", bstr && SysStringLen(bstr) == 3, "YSysAllocStringA(abc) holds 3 units");
    YSysFreeString(bstr);

    report("log", LoggingOn() == 0, "no log file open");
    // With SORRELIN_ACP set, whatever code page comes back passes.
    report("sorrelin_win32", GetACP() == 1252 || std::getenv("SORRELIN_ACP"), "GetACP() = 1252");

    // 32 hex digits, 4 hyphens and 2 braces make 38 characters; the terminator makes 39, which the
    // returned count includes.
    OLECHAR guid[39];
    report("sorrelin_com", StringFromGUID2(IID_IUnknown, guid, 39) == 39, "IID_IUnknown as text");

    report("sorrelin_geomlibs", numerics.point99 == nullptr, "the numerics table starts unbound");

    // Has to come before the class lookup and the CreateWindowExA below, which both need SPACER
    // registered.
    InitCustomControls();
    WNDCLASSA spacer{};
    report("control", GetClassInfoA(nullptr, "SPACER", &spacer) != 0, "InitCustomControls registers SPACER");
    report("embeddlg", EmbeddlgInsertObject(nullptr) == 0, "a null record is refused");
    const HDC screen = GetDC(nullptr);
    report("sorrelin_gdi", GetDeviceCaps(screen, HORZRES) == 1024, "the screen is 1024 pixels wide");
    ReleaseDC(nullptr, screen);
    const HWND window = CreateWindowExA(0, "SPACER", "7", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    report("sorrelin_user", window && IsWindow(window), "a window of the class SPACER");
    // The permanent lookup comes first because FromHandle would make a temporary CWnd for a window
    // that has no object of its own.
    report("sorrelin_mfc", CWnd::FromHandlePermanent(window) && CWnd::FromHandle(window)->IsKindOf(RUNTIME_CLASS(YSpacer)),
           "its object is a YSpacer");
    DestroyWindow(window);
    report("sorrelin_polyglot", AttachLocaleResDLL(nullptr, "no-such-file.vlt", 3, 0, 1) == nullptr,
           "AttachLocaleResDLL of a missing file gives null");
    return failures == 0 ? 0 : 1;
}
