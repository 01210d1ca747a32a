// The colour dialog, answered by the testing hooks.
#include "sorrelin/mfc.h"
#include "sorrelin/mfc/testing.h"

#include <deque>
#include <utility>

namespace {

// Answers wait in a queue, first in, first out; the other fields record how often a dialog was
// asked for and what the latest one was given.
struct ColourDialogs {
    std::deque<std::pair<BOOL, COLORREF>> answers;
    int count = 0;
    COLORREF initial = 0;
    DWORD flags = 0;
};

ColourDialogs& dialogs() {
    static auto* d = new ColourDialogs; // usable from static destructors
    return *d;
}

} // namespace

IMPLEMENT_DYNAMIC(CColorDialog, CDialog)

CColorDialog::CColorDialog(COLORREF colour, DWORD flags, CWnd*)
    : m_clrInitial(colour), m_dwFlags(flags), m_clrResult(colour) {}

// Shows nothing and takes the next queued answer. An empty queue or a declined answer gives
// IDCANCEL and leaves m_clrResult alone; a declined answer is still used up.
INT_PTR CColorDialog::DoModal() {
    ColourDialogs& d = dialogs();
    ++d.count;
    d.initial = m_clrInitial;
    d.flags = m_dwFlags;
    if (d.answers.empty()) return IDCANCEL;
    const auto answer = d.answers.front();
    d.answers.pop_front();
    if (!answer.first) return IDCANCEL;
    m_clrResult = answer.second;
    return IDOK;
}

COLORREF CColorDialog::GetColor() const {
    return m_clrResult;
}

void SorrelinQueueColorDialogAnswer(BOOL confirm, COLORREF colour) {
    dialogs().answers.emplace_back(confirm, colour);
}

// Either pointer may be null when that value is not wanted.
int SorrelinColorDialogCount(COLORREF* initial, DWORD* flags) {
    if (initial) *initial = dialogs().initial;
    if (flags) *flags = dialogs().flags;
    return dialogs().count;
}

void SorrelinResetColorDialog(void) {
    // Also drops answers still waiting in the queue.
    dialogs() = ColourDialogs{};
}
