// Initial list data of dialogs on any bytes: applied by ExecuteDlgInit to a
// dialog with a combo box, a list box and an edit, then as the template's
// RT_DLGINIT resource of a framework dialog made from it. The data is taken
// whole or not at all: FALSE leaves both lists empty and the framework
// dialog ends before its own initialisation; TRUE fills the lists with texts
// that stand, ended by a zero, in the data, and the framework dialog starts
// with the same lists.
// Nothing reads past the data or leaves a window.
#include "dialog_init_form.h"
#include "fuzz_input.h"

#include "resource_format.h"
#include "script.h"
#include "sorrelin/mfc.h"
#include "sorrelin/user/testing.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kCombo = 1, kList = 2;

// The items of list id (in) of dialog (in), each found in the data.
int checked_items(HWND dialog, int id, const uint8_t* data, size_t size) {
    const bool combo = id == kCombo;
    const HWND h = GetDlgItem(dialog, id);
    const LRESULT count = SendMessageA(h, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    if (count < 0) std::abort();
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageA(h, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, i, 0);
        if (length < 0) std::abort();
        std::string text(static_cast<size_t>(length) + 1, '\0');
        SendMessageA(h, combo ? CB_GETLBTEXT : LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        if (!memmem(data, size, text.data(), text.size())) std::abort();
    }
    return static_cast<int>(count);
}

// A framework dialog that notes its lists when its own initialisation runs.
class Form : public CDialog {
  public:
    Form(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    BOOL OnInitDialog() override {
        started = true;
        combo = checked_items(m_hWnd, kCombo, data_, size_);
        list = checked_items(m_hWnd, kList, data_, size_);
        return CDialog::OnInitDialog();
    }
    bool started = false;
    int combo = 0, list = 0;

  private:
    const uint8_t* data_;
    size_t size_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace rf = sorrelin_win32::resfile;
    static const std::vector<uint8_t> form = [] {
        rescomp::Tokens in(fuzzinput::kListForm);
        return rescomp::dialog_template(in);
    }();
    const int windows = SorrelinWindowCount();

    const HWND plain = CreateDialogIndirectParamA(nullptr, reinterpret_cast<LPCDLGTEMPLATEA>(form.data()), nullptr,
                                                  nullptr, 0);
    if (!plain) std::abort();
    CWnd wnd;
    wnd.Attach(plain);
    const BOOL taken = wnd.ExecuteDlgInit(data, static_cast<DWORD>(size));
    const int combo = checked_items(plain, kCombo, data, size), list = checked_items(plain, kList, data, size);
    if (!taken && (combo || list)) std::abort();
    wnd.Detach();
    DestroyWindow(plain);

    // The same bytes as the template's resource, last in the file so that
    // a read past them leaves the file.
    rf::Resources res;
    res[{rf::Key(rf::kDialog), rf::Key(1)}] = form;
    res[{rf::Key(rf::kDlgInit), rf::Key(1)}] = std::vector<uint8_t>(data, data + size);
    const auto bytes = rf::write(res);
    fuzzinput::MemoryFile in(bytes.data(), bytes.size());
    HMODULE m = LoadLibraryExA(in.path(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!m) std::abort();
    const HINSTANCE previous = AfxGetResourceHandle();
    AfxSetResourceHandle(m);
    {
        Form dialog(data, size);
        if (!dialog.Create(1u)) std::abort();
        // No bytes at all may come as no data, which leaves nothing to refuse.
        const bool whole = taken && size > 0;
        if (dialog.started != whole) std::abort();
        if (whole && (dialog.combo != combo || dialog.list != list)) std::abort();
        dialog.DestroyWindow();
    }
    AfxSetResourceHandle(previous);
    FreeLibrary(m);
    if (SorrelinWindowCount() != windows) std::abort();
    return 0;
}
