// YSpacer and its self-deleting variant.
#include "yspacer.h"

#include "control_class.h"

#include <algorithm>
#include <cctype>

namespace {

// The width a spacer's text gives: a decimal number after optional blanks
// and sign, bounded to 0 to 32767 however many digits it has.
int spacer_width(const char* text) {
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    long value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        value = std::min(value * 10 + (*p - '0'), 32768L);
    if (negative) return 0;
    return static_cast<int>(std::min(value, 32767L));
}

} // namespace

class YSpacerAutoCreated;

template <> struct YControlTraits<YSpacer> {
    static constexpr const char* name = "SPACER";
    static constexpr UINT style = CS_GLOBALCLASS;
    static constexpr const char* base = nullptr;
    using Variant = YSpacerAutoCreated;
};

class YSpacerAutoCreated : public YSelfDeleting<YSpacer> {
  protected:
    // Default processing, then the width from the window text and the
    // height of the creation.
    afx_msg int OnCreate(LPCREATESTRUCTA cs);
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(YSpacerAutoCreated, YSelfDeleting<YSpacer>)
ON_WM_CREATE()
END_MESSAGE_MAP()

int YSpacerAutoCreated::OnCreate(LPCREATESTRUCTA cs) {
    if (Default() == -1) return -1;
    CString text;
    GetWindowText(text);
    SetWindowPos(nullptr, 0, 0, spacer_width(text), cs->cy, SWP_NOZORDER | SWP_NOMOVE);
    return 0;
}

IMPLEMENT_DYNAMIC(YSpacer, CWnd)

BEGIN_MESSAGE_MAP(YSpacer, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

YSpacer::YSpacer() = default;
YSpacer::~YSpacer() = default;

int YSpacer::RegisterControlClass() {
    return YControlClass<YSpacer>::Register();
}

void YSpacer::OnPaint() {
    CPaintDC dc(this);
    RECT r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, RGB(255, 0, 0));
}
