// Text comparison without case in the ANSI code page, character by
// character so that nothing is allocated.
#include "sorrelin/win32/codepage.h"
#include "sorrelin/win32/crt16.h"

namespace {

// The UTF-16 units of the characters of a text, one at a time.
class Units {
  public:
    explicit Units(LPCSTR text) : at_(text ? text : "") {}
    // The next unit upper-cased, 0 at the end.
    unsigned next() {
        if (used_ == count_) {
            if (!*at_) return 0;
            const LPCSTR after = CharNextA(at_);
            count_ = MultiByteToWideChar(CP_ACP, 0, at_, static_cast<int>(after - at_), units_, 2);
            if (count_ <= 0) {
                units_[0] = 0xFFFD;
                count_ = 1;
            }
            used_ = 0;
            at_ = after;
        }
        return crt16::towupper(units_[used_++]);
    }

  private:
    LPCSTR at_;
    WCHAR units_[2] = {0, 0};
    int count_ = 0, used_ = 0;
};

} // namespace

int lstrcmpiA(LPCSTR a, LPCSTR b) {
    Units ua(a), ub(b);
    for (;;) {
        const unsigned x = ua.next(), y = ub.next();
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
}
