/*
 * Reads the packed little-endian bytes of a dialog template into a DialogTemplate, front to back
 * in one pass. The Reader owns the position and refuses each read that would pass the end, so
 * parse_dialog_template only chains reads and gives up at the first false. Fields must be read in
 * the stored order, since each variable-length text decides where the next field starts. On
 * failure the output may be partly filled and should be ignored.
 */
#include "dialog_template.h"
#include "sorrelin/win32/codepage.h"

namespace sorrelin_user {

namespace {

// Keeps at_ <= size_ at all times, so that size_ - at_ cannot wrap below zero; compare the rest
// with the need, not at_ + n with size_, which could overflow.
class Reader {
  public:
    Reader(const uint8_t* p, size_t size) : p_(p), size_(size) {}
    bool u16(WORD& v) {
        if (size_ - at_ < 2) return false;
        // Low byte first: 34 12 gives 0x1234. Built from bytes, so p_ needs no alignment.
        v = static_cast<WORD>(p_[at_] | p_[at_ + 1] << 8);
        at_ += 2;
        return true;
    }
    bool u32(DWORD& v) {
        WORD lo, hi;
        if (!u16(lo) || !u16(hi)) return false;
        v = lo | static_cast<DWORD>(hi) << 16;
        return true;
    }
    bool s16(int16_t& v) {
        WORD w;
        if (!u16(w)) return false;
        v = static_cast<int16_t>(w);
        return true;
    }
    // A zero-terminated UTF-16 text, as ANSI.
    bool text(std::string& out) {
        std::vector<WCHAR> units;
        for (WORD c;;) {
            if (!u16(c)) return false;
            if (!c) break;
            units.push_back(c);
        }
        out.clear();
        if (units.empty()) return true;
        const int n = WideCharToMultiByte(CP_ACP, 0, units.data(), static_cast<int>(units.size()), nullptr, 0,
                                          nullptr, nullptr);
        if (n <= 0) return false;
        out.resize(static_cast<size_t>(n));
        WideCharToMultiByte(CP_ACP, 0, units.data(), static_cast<int>(units.size()), out.data(), n, nullptr,
                            nullptr);
        return true;
    }
    // A text or an ordinal (0xFFFF, then the number).
    bool text_or_ordinal(std::string& out, WORD& ordinal, bool& is_ordinal) {
        if (size_ - at_ >= 2 && p_[at_] == 0xFF && p_[at_ + 1] == 0xFF) {
            at_ += 2;
            is_ordinal = true;
            return u16(ordinal);
        }
        is_ordinal = false;
        return text(out);
    }
    bool align4() {
        // Rounds up from the start of the template, not from the memory address: 22 becomes 24,
        // and 24 stays.
        const size_t to = (at_ + 3) & ~size_t(3);
        if (to > size_) return false;
        at_ = to;
        return true;
    }
    bool skip(size_t n) {
        if (size_ - at_ < n) return false;
        at_ += n;
        return true;
    }
    const uint8_t* here() const { return p_ + at_; }
    size_t at() const { return at_; }

  private:
    const uint8_t* p_;
    size_t size_, at_ = 0;
};

const char* const kAtoms[] = {"button", "edit", "static", "listbox", "scrollbar", "combobox"};

} // namespace

bool parse_dialog_template(const uint8_t* bytes, size_t size, DialogTemplate& t) {
    if (!bytes) return false;
    Reader in(bytes, size);
    WORD count, ordinal;
    bool is_ordinal;
    std::string s;
    if (!in.u32(t.style) || !in.u32(t.ex_style) || !in.u16(count) || !in.s16(t.x) || !in.s16(t.y) ||
        !in.s16(t.cx) || !in.s16(t.cy))
        return false;
    // An extended template starts with the words 1 and 0xFFFF, which u32 joins into this value.
    if (t.style == 0xFFFF0001u) return false; // the extended form is not read
    if (!in.text_or_ordinal(s, ordinal, is_ordinal) || is_ordinal || !s.empty()) return false; // no menus
    if (!in.text_or_ordinal(t.class_name, ordinal, is_ordinal)) return false;
    if (is_ordinal) {
        if (ordinal != 0x8002) return false; // only the dialog class by number
        t.class_name.clear();
    }
    if (!in.text(t.caption)) return false;
    if (t.style & DS_SETFONT) {
        t.has_font = true;
        if (!in.u16(t.points) || !in.text(t.face)) return false;
    }
    for (WORD i = 0; i < count; ++i) {
        DialogItem it;
        if (!in.align4() || !in.u32(it.style) || !in.u32(it.ex_style) || !in.s16(it.x) || !in.s16(it.y) ||
            !in.s16(it.cx) || !in.s16(it.cy) || !in.u16(it.id))
            return false;
        if (!in.text_or_ordinal(it.class_name, ordinal, is_ordinal)) return false;
        if (is_ordinal) {
            if (ordinal < 0x80 || ordinal > 0x85) return false;
            // 0x80 picks "button" and 0x85 "combobox", so the order of kAtoms matters.
            it.class_name = kAtoms[ordinal - 0x80];
        } else if (it.class_name.empty()) {
            return false;
        }
        if (!in.text_or_ordinal(it.text, ordinal, is_ordinal)) return false;
        if (is_ordinal) it.text.clear();
        WORD extra;
        // Taken before the size word is read, so that the data starts with it. It points into the
        // caller's bytes, which must outlive the item.
        const uint8_t* data = in.here();
        if (!in.u16(extra)) return false;
        if (extra) {
            // The count includes its own word: 6 means 4 more bytes.
            if (extra < 2 || !in.skip(extra - 2u)) return false;
            it.data = data;
        }
        t.items.push_back(std::move(it));
    }
    t.size = in.at();
    return true;
}

} // namespace sorrelin_user
