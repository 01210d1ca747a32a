// Dialog templates on any bytes: the bytes are one dialog resource of a
// resource file (a string block after it), created as a dialog and then as
// both pages of a property sheet. Creation either fails leaving no window
// or makes a dialog (a sheet, whose second page is then shown) that is
// painted and destroyed; the template is never read past its resource.
#include "fuzz_input.h"

#include "../platform/win32/src/resource_format.h"
#include "sorrelin/comctl.h"
#include "sorrelin/user.h"
#include "sorrelin/user/testing.h"
#include "sorrelin/win32/resources.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WNDCLASSA wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "Box";
    RegisterClassA(&wc);
    InitCommonControls();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace rf = sorrelin_win32::resfile;
    rf::Resources res;
    res[{rf::Key(rf::kDialog), rf::Key(1)}] = std::vector<uint8_t>(data, data + size);
    rf::add_string(res, 1, u"bytes after the template");
    const auto bytes = rf::write(res);
    fuzzinput::MemoryFile in(bytes.data(), bytes.size());
    HMODULE m = LoadLibraryExA(in.path(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!m) std::abort();
    const int before = SorrelinWindowCount();
    if (HWND d = CreateDialogParamA(m, MAKEINTRESOURCE(1), nullptr, nullptr, 0)) {
        SorrelinPump();
        DestroyWindow(d);
    }
    if (SorrelinWindowCount() != before) std::abort();
    PROPSHEETPAGEA page{};
    page.dwSize = sizeof page;
    page.hInstance = m;
    page.pszTemplate = MAKEINTRESOURCE(1);
    PROPSHEETPAGEA pages[2] = {page, page};
    PROPSHEETHEADERA header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS;
    header.pszCaption = "Sheet";
    header.nPages = 2;
    header.ppsp = pages;
    const INT_PTR sheet = PropertySheetA(&header);
    if (sheet != -1) {
        const auto w = reinterpret_cast<HWND>(sheet);
        SendMessageA(w, PSM_SETCURSEL, 1, 0);
        SorrelinPump();
        DestroyWindow(w);
    }
    if (SorrelinWindowCount() != before) std::abort();
    FreeLibrary(m);
    return 0;
}
