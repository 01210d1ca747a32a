// The framework's message pump: each message offered up its window's
// parents (PreTranslateMessage) before it is translated and dispatched,
// idle work when nothing is due.
#include "handle_map.h"

CWinThread* AFXAPI AfxGetThread() {
    if (CWinApp* app = AfxGetApp()) return app;
    static CWinThread* own = new CWinThread; // kept for the process
    return own;
}

BOOL AFXAPI AfxPumpMessage() {
    return AfxGetThread()->PumpMessage();
}

BOOL CWinThread::PumpMessage() {
    if (::GetMessageA(&m_msgCur, nullptr, 0, 0) <= 0) return FALSE;
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageA(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* msg) {
    const HWND stop = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    return CWnd::WalkPreTranslateTree(stop, msg);
}

BOOL CWinThread::IsIdleMessage(MSG* msg) {
    return msg && msg->message != WM_PAINT;
}

int CWinThread::ExitInstance() {
    return 0;
}

int CWinThread::Run() {
    bool idle = true;
    LONG count = 0;
    for (;;) {
        MSG m;
        while (idle && !::PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE))
            if (!OnIdle(count++)) idle = false;
        do {
            if (!PumpMessage()) return ExitInstance();
            if (IsIdleMessage(&m_msgCur)) {
                idle = true;
                count = 0;
            }
        } while (::PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    }
}
