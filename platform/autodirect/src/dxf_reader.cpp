// ASCII DXF (AC1009 to AC1032) into the kit's drawing. Every byte is
// untrusted: groups are checked as they are read, arrays grow only with the
// values actually present, and a malformed file gives a reason, not a crash.
#include "model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <unordered_map>

namespace adk::detail {

namespace {

// One group of the file. value is a view and not a copy, so the file's bytes, or the store that
// tokenize_binary fills, must outlive the Tag. line is the line of the value in an ASCII file and
// the byte offset where the group starts in a binary one; Parser::at prints it with the matching
// word.
struct Tag {
    int code;
    std::string_view value;
    size_t line;
};

// Thrown for bad content only. Having a type of its own lets xdata catch a malformed value and go
// on, while std::bad_alloc passes it by and reaches read_dxf.
struct Fail {
    std::string why;
};

// Unwinds from any depth to the nearest catch of Fail: xdata for a group of extended data,
// read_dxf for the rest, where why becomes the caller's reason.
[[noreturn]] void fail(const std::string& why) {
    throw Fail{why};
}

// Narrows the view without copying. A carriage return is cut only at the end, spaces and tabs at
// both ends; a blank input gives an empty view, which the number readers test for.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Lengths are compared first, so the loop can index b with a's positions. The casts to unsigned
// char are needed because toupper is undefined for negative values, which plain char can give for
// bytes above 127.
bool ieq(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The size test comes first so that a string shorter than the prefix is refused instead of being
// compared with a shorter substr.
bool istarts(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && ieq(s.substr(0, prefix.size()), prefix);
}

// Reads lines in pairs, a group code and then its value, and keeps the value untrimmed, since
// blanks can matter in texts; readers that want a bare word or number trim it themselves. Codes
// outside -5 to 1071, or with anything but digits and a sign, fail the file.
std::vector<Tag> tokenize(std::string_view data) {
    std::vector<Tag> tags;
    size_t pos = 0, line = 1;
    // Hands out one line without its newline or carriage return and steps line on, so after a
    // successful call line - 1 is the number of the line just read. That is why the messages and
    // the tags use line - 1.
    auto next_line = [&](std::string_view& out) {
        if (pos >= data.size()) return false;
        size_t end = data.find('\n', pos);
        if (end == std::string_view::npos) end = data.size();
        out = data.substr(pos, end - pos);
        if (!out.empty() && out.back() == '\r') out.remove_suffix(1);
        // For a last line with no newline this goes one past data.size(); the >= test at the top
        // of next_line allows for it.
        pos = end + 1;
        ++line;
        return true;
    };
    std::string_view c, v;
    while (next_line(c)) {
        std::string_view t = trim(c);
        // Only a blank line that ends the data is let through. A blank line elsewhere falls to the
        // next test and fails as a bad group code.
        if (t.empty() && pos >= data.size()) break; // trailing blank line
        int code = 0;
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), code);
        if (ec != std::errc() || p != t.data() + t.size() || t.empty() || code < -5 || code > 1071)
            fail("bad group code at line " + std::to_string(line - 1));
        if (!next_line(v)) fail("group without a value at line " + std::to_string(line - 1));
        tags.push_back({code, v, line - 1});
        // Whatever follows the EOF group is left unread, so trailing bytes cannot fail a complete
        // drawing.
        if (code == 0 && trim(v) == "EOF") break;
    }
    return tags;
}

// Binary DXF: after the sentinel, each group is its code (16-bit, or 8-bit
// with 255 escaping a 16-bit one in R12 files) and a value typed by the code.
// Values are turned into the text an ASCII file would hold, kept in store.
constexpr std::string_view kBinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

// How a value is laid out in a binary file: text up to a zero byte, an 8-byte real, integers of 2,
// 4 or 8 bytes, a one-byte boolean, or a chunk with its length in the first byte.
enum class Kind { text, real, i16, i32, i64, boolean, chunk };

// The binary stream carries no type marks, so the code alone decides how many bytes to take. One
// code in a wrong range would put the reader out of step for all the groups after it.
Kind kind_of(int c) {
    if ((c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239) || (c >= 460 && c <= 469) ||
        (c >= 1010 && c <= 1059))
        return Kind::real;
    if ((c >= 60 && c <= 79) || (c >= 170 && c <= 179) || (c >= 270 && c <= 289) || (c >= 370 && c <= 389) ||
        (c >= 400 && c <= 409) || (c >= 1060 && c <= 1070))
        return Kind::i16;
    if ((c >= 90 && c <= 99) || (c >= 420 && c <= 429) || (c >= 440 && c <= 459) || c == 1071)
        return Kind::i32;
    if (c >= 160 && c <= 169) return Kind::i64;
    if (c >= 290 && c <= 299) return Kind::boolean;
    if ((c >= 310 && c <= 319) || c == 1004) return Kind::chunk;
    // The fallback takes in names, handles, subclass marks and the extended data strings, which
    // are stored as text ending in a zero byte.
    return Kind::text;
}

// Produces the same Tag list as tokenize, so Parser needs no second path. store is a deque because
// push_back there leaves references to earlier elements valid; in a vector, growth would move the
// strings and leave dangling views in the tags.
std::vector<Tag> tokenize_binary(std::string_view data, std::deque<std::string>& store) {
    std::vector<Tag> tags;
    size_t pos = kBinarySentinel.size();
    // R12 files give codes in one byte: their first group is 0 then "SECTION"
    bool wide = data.size() > pos + 1 && data[pos + 1] == 0;
    // pos does not pass data.size(), so the subtraction cannot wrap. Writing it this way round
    // also avoids an overflow of pos + n.
    auto need = [&](size_t n) {
        if (data.size() - pos < n) fail("binary file ends inside a group at byte " + std::to_string(pos));
    };
    // Assembles the bytes lowest first by shifting, so the result does not depend on the byte
    // order of the machine. The bytes 34 12 give 0x1234. Callers cast the result to the signed
    // type of the right width to get the sign back.
    auto le = [&](size_t n) {
        need(n);
        uint64_t v = 0;
        for (size_t k = 0; k < n; ++k)
            v |= uint64_t(static_cast<unsigned char>(data[pos + k])) << (8 * k);
        pos += n;
        return v;
    };
    while (pos < data.size()) {
        // Kept before the code is read, so that an error names the start of the group and not its
        // middle.
        size_t at = pos;
        int code;
        if (wide) {
            code = static_cast<int16_t>(le(2));
        } else {
            code = static_cast<int>(le(1));
            // 255 is no code itself but an escape: the true code follows in two bytes. Extended
            // data codes such as 1001 can reach the narrow form only this way.
            if (code == 255) code = static_cast<int16_t>(le(2));
        }
        if (code < -5 || code > 1071) fail("bad group code at byte " + std::to_string(at));
        std::string v;
        char b[40];
        switch (kind_of(code)) {
        case Kind::text: {
            // The length is not stored, so the end is the next zero byte; without one the file is
            // cut short. pos then steps over the zero.
            size_t end = data.find('\0', pos);
            if (end == std::string_view::npos)
                fail("binary file ends inside a text at byte " + std::to_string(pos));
            v.assign(data.substr(pos, end - pos));
            pos = end + 1;
            break;
        }
        case Kind::real: {
            // The bits are copied with memcpy, since reading a uint64_t through a double pointer
            // would break the aliasing rules.
            uint64_t bits = le(8);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            // to_chars without a precision writes the shortest text that reads back to the same
            // double, so nothing is lost when real() parses it. It needs at most 24 characters,
            // well inside b.
            v.assign(b, std::to_chars(b, b + sizeof b, d).ptr);
            break;
        }
        case Kind::i16:
            v = std::to_string(static_cast<int16_t>(le(2)));
            break;
        case Kind::i32:
            v = std::to_string(static_cast<int32_t>(le(4)));
            break;
        case Kind::i64:
            v = std::to_string(static_cast<int64_t>(le(8)));
            break;
        case Kind::boolean:
            v = std::to_string(le(1));
            break;
        case Kind::chunk: {
            // A chunk becomes two hex digits a byte, the form an ASCII file has. The bytes 0A FF
            // turn into "0AFF", which xdata_item decodes again for code 1004.
            size_t n = static_cast<size_t>(le(1));
            need(n);
            for (size_t k = 0; k < n; ++k)
                std::snprintf(b, sizeof b, "%02X", static_cast<unsigned char>(data[pos + k])), v += b;
            pos += n;
            break;
        }
        }
        // The string must be moved into store before the tag is made, because the tag views
        // store.back() and v ends with this pass of the loop.
        store.push_back(std::move(v));
        tags.push_back({code, store.back(), at});
        if (code == 0 && store.back() == "EOF") break;
    }
    return tags;
}

// Reads the groups of one drawing into the model.
class Parser {
  public:
    // Only references are kept, so both the tags and the drawing must outlive the parser. binary
    // changes nothing but the word used in messages.
    Parser(const std::vector<Tag>& tags, Drawing& d, bool binary)
        : t_(tags), d_(d), unit_(binary ? "byte" : "line") {}

    // Walks the sections in file order. Each section reader starts just after the section's name
    // and leaves i_ on the ENDSEC group, which is checked and stepped over here. HEADER has to
    // come before the others for its version and code page to apply to their texts.
    void run() {
        default_header(d_.hdr);
        // Cleared after the defaults so that a file without $ACADVER can be told apart at the end.
        std::memset(d_.hdr.acadver, 0, sizeof d_.hdr.acadver);
        bool seen_eof = false;
        while (i_ < t_.size()) {
            const Tag& g = t_[i_];
            // 999 is a comment group, passed over here between sections. Any other group that is
            // not 0 has no place at this level.
            if (g.code == 999) {
                ++i_;
                continue;
            }
            if (g.code != 0) fail(at("expected a section", g));
            std::string_view v = trim(g.value);
            if (v == "EOF") {
                seen_eof = true;
                break;
            }
            if (v != "SECTION") fail(at("expected SECTION", g));
            ++i_;
            // The name must be the group right after SECTION. The bounds test comes first, as
            // SECTION may be the last group there is.
            if (i_ >= t_.size() || t_[i_].code != 2) fail(at("section without a name", g));
            std::string_view name = trim(t_[i_++].value);
            if (name == "HEADER")
                header();
            else if (name == "TABLES")
                tables();
            else if (name == "BLOCKS")
                blocks();
            else if (name == "ENTITIES")
                entity_list(d_.entities, "ENDSEC");
            else if (name == "OBJECTS")
                objects();
            else
                skip_to_endsec();
            // Also catches a reader that stopped early: entity_list, for one, returns at BLOCK or
            // EOF, and the section is then reported as unclosed.
            if (i_ >= t_.size() || trim(t_[i_].value) != "ENDSEC")
                fail("section " + std::string(name) + " without ENDSEC");
            ++i_;
        }
        // A file cut off between two sections would otherwise look complete.
        if (!seen_eof) fail("no EOF");
        // Seven bytes: the six characters and the terminating zero.
        if (d_.hdr.acadver[0] == 0) std::memcpy(d_.hdr.acadver, "AC1009", 7);
        // Has to be last. Layer and line type indices need the full tables, and blocks() may still
        // add entities to the main list.
        number_entities(d_);
    }

  private:
    const std::vector<Tag>& t_;
    Drawing& d_;
    // Index of the next unread group, shared by all the readers. Between records it rests on a 0
    // group.
    size_t i_ = 0;
    // Set from $ACADVER, true from AC1021 on. text() then converts from UTF-8 to codepage_; before
    // that the bytes are taken as they are.
    bool utf8_ = false;
    // Target of the conversion in text(). It stays at this default when the header has no
    // $DWGCODEPAGE or one too long for the header field.
    std::string codepage_ = "ANSI_1252";
    const char* unit_; // where a group is: a line, or a byte of a binary file

    std::string at(const std::string& what, const Tag& g) const {
        return what + " at " + unit_ + " " + std::to_string(g.line);
    }

    // The whole trimmed value has to be a number: "1.5x" and an empty value fail. from_chars
    // accepts "inf" and "nan" as well, hence the isfinite test, which keeps such values out of the
    // model.
    double real(const Tag& g) const {
        std::string_view s = trim(g.value);
        double v = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || p != s.data() + s.size() || s.empty() || !std::isfinite(v))
            fail(at("bad real", g));
        return v;
    }

    // Parses in 64 bits, with anything left over or out of range refused. i16 and i32 narrow the
    // result after a range check of their own, so 40000 fails in i16 instead of turning negative.
    long long integer(const Tag& g) const {
        std::string_view s = trim(g.value);
        long long v = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec != std::errc() || p != s.data() + s.size() || s.empty()) fail(at("bad integer", g));
        return v;
    }

    int16_t i16(const Tag& g) const {
        long long v = integer(g);
        if (v < INT16_MIN || v > INT16_MAX) fail(at("16-bit value out of range", g));
        return static_cast<int16_t>(v);
    }

    int32_t i32(const Tag& g) const {
        long long v = integer(g);
        if (v < INT32_MIN || v > INT32_MAX) fail(at("32-bit value out of range", g));
        return static_cast<int32_t>(v);
    }

    // The text as the records hold it: in the drawing's code page, caret
    // forms decoded.
    std::string text(std::string_view raw) const {
        std::string s = utf8_ ? utf8_to_codepage(raw, codepage_) : std::string(raw);
        std::string out;
        out.reserve(s.size());
        for (size_t k = 0; k < s.size(); ++k) {
            // A caret and a character from 0x40 to 0x5F stand for the control character 0x40
            // lower: "^J" has J = 0x4A and gives 0x0A, a line feed. Before any other character, or
            // at the end of the text, the caret is kept as it is.
            if (s[k] == '^' && k + 1 < s.size()) {
                unsigned char c = static_cast<unsigned char>(s[k + 1]);
                if (c >= 0x40 && c <= 0x5F) {
                    out += static_cast<char>(c - 0x40);
                    ++k;
                    continue;
                }
                // "^ " is how a real caret is written, so the blank is dropped along with the
                // escape.
                if (c == ' ') {
                    out += '^';
                    ++k;
                    continue;
                }
            }
            out += s[k];
        }
        return out;
    }

    // Copies a decoded text into a fixed field. cap counts the terminating zero, so the text may
    // have at most cap - 1 bytes. The length is taken after text() has run, as the code page and
    // the caret forms can change it. A longer text is an error and is not cut short, since two cut
    // names could become equal.
    void put(char* dst, size_t cap, const Tag& g) const {
        std::string s = text(g.value);
        if (s.size() >= cap)
            fail(at(cap == ADK_NAME_SIZE ? "name longer than 32 characters" : "text too long", g));
        std::memcpy(dst, s.data(), s.size());
        dst[s.size()] = 0;
    }

    // Hex digits into eight bytes, highest first. "1F" gives seven zero bytes and then 0x1F. More
    // than 64 bits of digits fail in from_chars. out must have room for eight bytes.
    void handle(uint8_t* out, const Tag& g) const {
        std::string_view s = trim(g.value);
        uint64_t h = 0;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), h, 16);
        if (ec != std::errc() || p != s.data() + s.size() || s.empty()) fail(at("bad handle", g));
        for (int k = 7; k >= 0; --k, h >>= 8)
            out[k] = static_cast<uint8_t>(h & 0xFF);
    }

    // Groups up to the next 0 group.
    std::pair<size_t, size_t> record() {
        // i_ is on the 0 group when this is called and on the next 0 group when it returns; the
        // pair is the half-open range between them. Callers must read the record's kind before the
        // call, because i_ has moved on afterwards.
        size_t b = ++i_;
        while (i_ < t_.size() && t_[i_].code != 0)
            ++i_;
        // Even the last record has a 0 group after it, so running out of groups means the file was
        // cut. It also means t_[i_] can be read right after a call.
        if (i_ >= t_.size()) fail("file ends inside a record");
        return {b, i_};
    }

    // Passes over an unknown section group by group. Stopping at the end of the tags is left for
    // run() to report.
    void skip_to_endsec() {
        while (i_ < t_.size() && !(t_[i_].code == 0 && trim(t_[i_].value) == "ENDSEC"))
            ++i_;
    }

    // ---- header ----------------------------------------------------------

    void header() {
        AdkHeaderVars& h = d_.hdr;
        // Each variable is a 9 group with its name, followed by its value groups up to the next 9
        // or 0. Unknown variables are stepped over with their values, so new ones do no harm.
        while (i_ < t_.size() && t_[i_].code != 0) {
            if (t_[i_].code != 9) {
                ++i_;
                continue;
            }
            std::string_view name = trim(t_[i_++].value);
            size_t b = i_;
            while (i_ < t_.size() && t_[i_].code != 9 && t_[i_].code != 0)
                ++i_;
            // Code 10 goes to p[0], 20 to p[1] and 30 to p[2]. With n = 2, as for the limits, a 30
            // group is ignored, so p needs only n elements. Coordinates that are absent keep the
            // default.
            auto point = [&](double* p, int n) {
                for (size_t k = b; k < i_; ++k) {
                    int c = t_[k].code;
                    if (c >= 10 && c <= 30 && c % 10 == 0 && (c / 10 - 1) < n) p[c / 10 - 1] = real(t_[k]);
                }
            };
            // Null when the variable has no value groups, for instance when two 9 groups follow
            // each other. The single-value variables are tested only after this null has been
            // ruled out.
            auto first = [&]() -> const Tag* { return b < i_ ? &t_[b] : nullptr; };
            const Tag* v = first();
            if (name == "$ACADVER" && v) {
                std::string s(trim(v->value));
                if (s.size() >= sizeof h.acadver) fail(at("bad $ACADVER", *v));
                std::memcpy(h.acadver, s.c_str(), s.size() + 1);
                // The version strings share one length and form, so comparing them as text puts
                // them in order: "AC1018" is below "AC1021" and "AC1024" above. Texts read from
                // here on follow the new setting.
                utf8_ = s.compare("AC1021") >= 0;
            } else if (name == "$DWGCODEPAGE" && v) {
                std::string s(trim(v->value));
                // A name too long for the field is ignored and does not fail the file. The header
                // and codepage_ change together, so they stay in agreement.
                if (s.size() < sizeof h.codepage) {
                    std::memcpy(h.codepage, s.c_str(), s.size() + 1);
                    codepage_ = s;
                }
            } else if (name == "$INSBASE")
                point(h.insbase, 3);
            else if (name == "$EXTMIN")
                point(h.extmin, 3);
            else if (name == "$EXTMAX")
                point(h.extmax, 3);
            else if (name == "$LIMMIN")
                point(h.limmin, 2);
            else if (name == "$LIMMAX")
                point(h.limmax, 2);
            else if (!v)
                continue;
            else if (name == "$LTSCALE")
                h.ltscale = real(*v);
            else if (name == "$TEXTSIZE")
                h.textsize = real(*v);
            else if (name == "$PDSIZE")
                h.pdsize = real(*v);
            else if (name == "$TRACEWID")
                h.tracewid = real(*v);
            else if (name == "$ANGBASE")
                h.angbase = real(*v);
            else if (name == "$HANDSEED")
                handle(h.handseed, *v);
            else if (name == "$HANDLING")
                h.handling = i16(*v);
            else if (name == "$CECOLOR")
                h.cecolor = i16(*v);
            else if (name == "$ORTHOMODE")
                h.orthomode = i16(*v);
            else if (name == "$FILLMODE")
                h.fillmode = i16(*v);
            else if (name == "$PDMODE")
                h.pdmode = i16(*v);
            else if (name == "$LUNITS")
                h.lunits = i16(*v);
            else if (name == "$LUPREC")
                h.luprec = i16(*v);
            else if (name == "$AUNITS")
                h.aunits = i16(*v);
            else if (name == "$AUPREC")
                h.auprec = i16(*v);
            else if (name == "$TILEMODE")
                h.tilemode = i16(*v);
            else if (name == "$MEASUREMENT")
                h.measurement = i16(*v);
            else if (name == "$ANGDIR")
                h.angdir = i16(*v);
            else if (name == "$ATTMODE")
                h.attmode = i16(*v);
            else if (name == "$CLAYER")
                put(h.clayer, ADK_NAME_SIZE, *v);
            else if (name == "$CELTYPE")
                put(h.celtype, ADK_NAME_SIZE, *v);
            else if (name == "$TEXTSTYLE")
                put(h.textstyle, ADK_NAME_SIZE, *v);
            else if (name == "$DIMSTYLE")
                put(h.dimstyle, ADK_NAME_SIZE, *v);
        }
        // A nonzero seed shows that handles are in use. This works on whatever the section left in
        // handling, so it also overrides an explicit $HANDLING of 0.
        if (h.handling == 0 && std::any_of(h.handseed, h.handseed + 8, [](uint8_t b) { return b; }))
            h.handling = 1;
    }

    // ---- tables ------------------------------------------------------------

    void tables() {
        // A table is a TABLE record, then entry records up to ENDTAB. After the last table i_ is
        // on some other 0 group, which run() expects to be ENDSEC.
        while (i_ < t_.size() && t_[i_].code == 0 && trim(t_[i_].value) == "TABLE") {
            auto [b, e] = record();
            std::string_view name;
            for (size_t k = b; k < e; ++k)
                if (t_[k].code == 2) {
                    name = trim(t_[k].value);
                    break;
                }
            // -1 for a table the model has no place for. Its entries are still read record by
            // record, as that is the way to reach its ENDTAB, and are then dropped.
            int type = table_type(name);
            while (i_ < t_.size() && t_[i_].code == 0 && trim(t_[i_].value) != "ENDTAB") {
                auto [eb, ee] = record();
                if (type >= 0) table_entry(type, eb, ee);
            }
            if (i_ >= t_.size()) fail("table without ENDTAB");
            ++i_;
        }
        if (i_ >= t_.size() || t_[i_].code != 0) fail("bad TABLES section");
    }

    // The position in names is used both as the index into d_.tables and as the ADK_TBL_ value in
    // table_entry, so the order here must stay that of the constants. The 8 in the loop must
    // follow the number of names.
    static int table_type(std::string_view name) {
        static const char* const names[] = {"APPID", "DIMSTYLE", "LTYPE", "LAYER",
                                            "STYLE", "UCS",      "VIEW",  "VPORT"};
        for (int k = 0; k < 8; ++k)
            if (name == names[k]) return k;
        return -1;
    }

    // Builds one entry from the groups in [b, e). Name and flags have the same codes in all tables
    // and are handled before the switch; the remaining codes mean something different in each
    // table, as 40 is a pattern length in one and a text height in another.
    void table_entry(int type, size_t b, size_t e) {
        TableEntry te;
        AdkTableEntry& r = te.rec;
        r.tabletype = static_cast<int16_t>(type);
        // Counts the 49 groups seen so far, and is both the next free slot in dash and the source
        // of ndashes.
        int dash = 0;
        bool named = false;
        for (size_t k = b; k < e; ++k) {
            const Tag& g = t_[k];
            if (g.code == 1001) break; // extended data of the entry is not kept
            if (g.code == 2) {
                put(r.name, ADK_NAME_SIZE, g);
                named = true;
                continue;
            }
            if (g.code == 70) {
                r.flags = i16(g);
                continue;
            }
            switch (type) {
            case ADK_TBL_LTYPE: {
                AdkLtypeEntry& l = r.u.ltype;
                if (g.code == 3)
                    put(l.description, sizeof l.description, g);
                else if (g.code == 72)
                    l.alignment = i16(g);
                else if (g.code == 73)
                    l.ndashes = 0; // counted from the dashes present
                else if (g.code == 40)
                    l.patternlen = real(g);
                else if (g.code == 49) {
                    // Tested before the store, so a thirteenth dash fails the file and is not
                    // written past the twelfth.
                    if (dash >= 12) fail(at("line type with more than 12 dashes", g));
                    l.dash[dash++] = real(g);
                    l.ndashes = static_cast<int16_t>(dash);
                }
                break;
            }
            case ADK_TBL_LAYER:
                if (g.code == 62)
                    r.u.layer.color = i16(g);
                else if (g.code == 6)
                    put(r.u.layer.ltype, ADK_NAME_SIZE, g);
                break;
            case ADK_TBL_STYLE: {
                AdkStyleEntry& s = r.u.style;
                if (g.code == 40)
                    s.height = real(g);
                else if (g.code == 41)
                    s.width = real(g);
                else if (g.code == 50)
                    s.oblique = real(g);
                else if (g.code == 42)
                    s.lastheight = real(g);
                else if (g.code == 71)
                    s.genflags = i16(g);
                else if (g.code == 3)
                    put(s.font, sizeof s.font, g);
                else if (g.code == 4)
                    put(s.bigfont, sizeof s.bigfont, g);
                break;
            }
            case ADK_TBL_UCS: {
                AdkUcsEntry& u = r.u.ucs;
                // point3 returns true once it has taken the group, so the || chain stops at the
                // first base that fits; the final result is of no interest. Code 21, for example,
                // is refused for base 10 and becomes xdir[1] for base 11.
                point3(g, 10, u.origin) || point3(g, 11, u.xdir) || point3(g, 12, u.ydir);
                break;
            }
            case ADK_TBL_VIEW: {
                AdkViewEntry& v = r.u.view;
                if (g.code == 40)
                    v.height = real(g);
                else if (g.code == 41)
                    v.width = real(g);
                else if (g.code == 42)
                    v.lens = real(g);
                else if (g.code == 43)
                    v.front = real(g);
                else if (g.code == 44)
                    v.back = real(g);
                else if (g.code == 50)
                    v.twist = real(g);
                else if (g.code == 71)
                    v.mode = i16(g);
                else
                    point2(g, 10, v.center) || point3(g, 11, v.dir) || point3(g, 12, v.target);
                break;
            }
            case ADK_TBL_VPORT: {
                AdkVportEntry& v = r.u.vport;
                if (g.code == 40)
                    v.height = real(g);
                else if (g.code == 41)
                    v.aspect = real(g);
                else if (g.code == 42)
                    v.lens = real(g);
                else if (g.code == 43)
                    v.front = real(g);
                else if (g.code == 44)
                    v.back = real(g);
                else if (g.code == 50)
                    v.snaprotation = real(g);
                else if (g.code == 51)
                    v.twist = real(g);
                else if (g.code == 71)
                    v.mode = i16(g);
                else if (g.code == 72)
                    v.circlezoom = i16(g);
                else if (g.code == 73)
                    v.fastzoom = i16(g);
                else if (g.code == 74)
                    v.ucsicon = i16(g);
                else if (g.code == 75)
                    v.snapon = i16(g);
                else if (g.code == 76)
                    v.gridon = i16(g);
                else if (g.code == 77)
                    v.snapstyle = i16(g);
                else if (g.code == 78)
                    v.snapisopair = i16(g);
                else
                    point2(g, 10, v.lowerleft) || point2(g, 11, v.upperright) || point2(g, 12, v.center) ||
                        point2(g, 13, v.snapbase) || point2(g, 14, v.snapspacing) ||
                        point2(g, 15, v.gridspacing) || point3(g, 16, v.dir) || point3(g, 17, v.target);
                break;
            }
            case ADK_TBL_DIMSTYLE: {
                AdkDimstyleEntry& s = r.u.dimstyle;
                if (g.code == 40)
                    s.dimscale = real(g);
                else if (g.code == 41)
                    s.dimasz = real(g);
                else if (g.code == 42)
                    s.dimexo = real(g);
                else if (g.code == 43)
                    s.dimdli = real(g);
                else if (g.code == 44)
                    s.dimexe = real(g);
                else if (g.code == 140)
                    s.dimtxt = real(g);
                else if (g.code == 141)
                    s.dimcen = real(g);
                else if (g.code == 142)
                    s.dimtsz = real(g);
                else if (g.code == 77)
                    s.dimtad = i16(g);
                else if (g.code == 73)
                    s.dimtih = i16(g);
                else if (g.code == 74)
                    s.dimtoh = i16(g);
                else if (g.code == 176)
                    s.dimclrd = i16(g);
                else if (g.code == 177)
                    s.dimclre = i16(g);
                else if (g.code == 178)
                    s.dimclrt = i16(g);
                else if (g.code == 3)
                    put(s.dimpost, ADK_NAME_SIZE, g);
                else if (g.code == 5 && std::string_view(d_.hdr.acadver) == "AC1009")
                    put(s.dimblk, ADK_NAME_SIZE, g); // later versions keep a handle here
                break;
            }
            default:
                break;
            }
        }
        // An entry without a 2 group is dropped, as layers and line types are looked up by name.
        // te is moved, so r must not be used after this.
        if (named) d_.tables[type].push_back(std::move(te));
    }

    // A point group of three coordinates (codes base, base+10, base+20).
    bool point3(const Tag& g, int base, double* p) const {
        if (g.code == base)
            p[0] = real(g);
        else if (g.code == base + 10)
            p[1] = real(g);
        else if (g.code == base + 20)
            p[2] = real(g);
        else
            return false;
        return true;
    }
    // As point3 but without the third coordinate: a base + 20 group is refused, and falls to the
    // next call in the chain.
    bool point2(const Tag& g, int base, double* p) const {
        if (g.code == base)
            p[0] = real(g);
        else if (g.code == base + 10)
            p[1] = real(g);
        else
            return false;
        return true;
    }

    // ---- objects: MLINESTYLE -------------------------------------------------

    void objects() {
        // Reads all the objects and keeps only the multi-line styles, which go into d_.tables like
        // a symbol table although the file has them in another section.
        while (i_ < t_.size() && t_[i_].code == 0 && trim(t_[i_].value) != "ENDSEC") {
            // Taken before record() moves i_ off the object's name.
            bool mls = trim(t_[i_].value) == "MLINESTYLE";
            auto [b, e] = record();
            if (!mls) continue;
            TableEntry te;
            AdkTableEntry& r = te.rec;
            r.tabletype = ADK_TBL_MLINESTYLE;
            AdkMlinestyleEntry& m = r.u.mlinestyle;
            // Codes change meaning part of the way through the record. Until the 71 group a 62 is
            // the fill colour; after it, a 62 is the colour of the latest element.
            bool named = false, in_elements = false;
            int depth = 0;
            for (size_t k = b; k < e; ++k) {
                const Tag& g = t_[k];
                if (g.code == 1001) break;
                if (g.code == 102) {
                    std::string_view v = trim(g.value);
                    // 102 groups bracket private data: a value that starts with "{" opens a
                    // bracket and "}" closes it. Groups in between are skipped, since their codes
                    // are not those of the style.
                    depth += !v.empty() && v[0] == '{' ? 1 : (v == "}" ? -1 : 0);
                    continue;
                }
                if (depth > 0) continue;
                if (!in_elements) {
                    if (g.code == 2) {
                        put(r.name, ADK_NAME_SIZE, g);
                        named = true;
                    } else if (g.code == 70)
                        r.flags = i16(g);
                    else if (g.code == 3)
                        put(m.description, sizeof m.description, g);
                    else if (g.code == 62)
                        m.fillcolor = i16(g);
                    else if (g.code == 51)
                        m.startangle = real(g);
                    else if (g.code == 52)
                        m.endangle = real(g);
                    else if (g.code == 71)
                        in_elements = true;
                    continue;
                }
                // Each 49 starts a new element with its offset, and colour 256, BYLAYER, until a
                // 62 says otherwise. The 62 and 6 groups that follow belong to the last element
                // started, so those ahead of the first 49 are ignored.
                if (g.code == 49)
                    te.elements.push_back(AdkMlstyleElement{real(g), 256, {}});
                else if (te.elements.empty())
                    continue;
                else if (g.code == 62)
                    te.elements.back().color = i16(g);
                else if (g.code == 6)
                    put(te.elements.back().ltype, ADK_NAME_SIZE, g);
            }
            // The count comes from the elements present, not from the value of the 71 group. The
            // min keeps the cast in range until the next line refuses a list that is too long.
            m.nelements = static_cast<int16_t>(std::min<size_t>(te.elements.size(), INT16_MAX));
            if (te.elements.size() > INT16_MAX) fail("multi-line style with too many elements");
            if (named) d_.tables[ADK_TBL_MLINESTYLE].push_back(std::move(te));
        }
    }

    // ---- blocks --------------------------------------------------------------

    static bool layout_name(std::string_view n) {
        // The starred names are matched by prefix, so numbered layouts such as "*Paper_Space0"
        // count too. The dollar forms must match as a whole.
        return istarts(n, "*Model_Space") || istarts(n, "*Paper_Space") || ieq(n, "$MODEL_SPACE") ||
               ieq(n, "$PAPER_SPACE");
    }

    void blocks() {
        // Each turn reads a BLOCK record, the entities up to ENDBLK, and the ENDBLK record itself,
        // which is stored as the last entity of the block.
        while (i_ < t_.size() && t_[i_].code == 0 && trim(t_[i_].value) == "BLOCK") {
            Block blk;
            auto [b, e] = record();
            AdkBlockHeader& h = blk.hdr;
            for (size_t k = b; k < e; ++k) {
                const Tag& g = t_[k];
                if (g.code == 1001) break;
                if (g.code == 2)
                    put(h.name, ADK_NAME_SIZE, g);
                else if (g.code == 70)
                    h.flags = i16(g);
                else if (g.code == 8)
                    put(h.layer, ADK_NAME_SIZE, g);
                else if (g.code == 1)
                    put(h.xrefpath, sizeof h.xrefpath, g);
                else
                    point3(g, 10, h.base);
            }
            // Must follow the loop, which is where the name is read.
            h.layout = layout_name(h.name) ? 1 : 0;
            entity_list(blk.entities, "ENDBLK");
            // entity_list also stops at ENDSEC, EOF or another BLOCK, so its return alone does not
            // prove that the block was closed.
            if (i_ >= t_.size() || trim(t_[i_].value) != "ENDBLK") fail("block without ENDBLK");
            Work end;
            auto [eb, ee] = record();
            common(end, ADK_ENDBLK, eb, ee);
            // From here on blk.entities has at least one element, which the loop and the erase for
            // layout blocks depend on.
            blk.entities.push_back(pack(std::move(end)));
            // Model space and paper space are stored as blocks too. Their entities are moved to
            // the drawing's main list, and the block keeps just its ENDBLK.
            if (h.layout) {
                // their entities come with the entity section
                for (size_t k = 0; k + 1 < blk.entities.size(); ++k) {
                    // Set from the block's name, in place of whatever a 67 group of the entity
                    // said.
                    blk.entities[k].hdr.paperspace =
                        istarts(h.name, "*Paper_Space") || ieq(h.name, "$PAPER_SPACE");
                    d_.entities.push_back(std::move(blk.entities[k]));
                }
                // The elements before the last have been moved from and are empty shells. With
                // three entities and the ENDBLK, the loop moves 0 to 2 and this leaves the former
                // element 3 alone.
                blk.entities.erase(blk.entities.begin(), blk.entities.end() - 1);
            }
            d_.blocks.push_back(std::move(blk));
        }
        if (i_ >= t_.size() || t_[i_].code != 0) fail("bad BLOCKS section");
    }

    // ---- entities ------------------------------------------------------------

    // Entities up to a 0 group with the value stop (left unread).
    void entity_list(std::vector<Entity>& out, std::string_view stop) {
        while (i_ < t_.size() && t_[i_].code == 0) {
            // A view into the file's text, not into the position, so it is still good after
            // record() has moved i_.
            std::string_view kind = trim(t_[i_].value);
            // The extra stop words keep a missing end mark from swallowing the next block or
            // section. The caller checks which word it was.
            if (kind == stop || kind == "ENDSEC" || kind == "EOF" || kind == "BLOCK") return;
            auto [b, e] = record();
            entity(out, kind, b, e);
        }
        // record() either throws or leaves i_ on a 0 group, so this point is reached only when the
        // list does not begin with one.
        if (i_ >= t_.size())
            fail("file ends inside " + std::string(stop == "ENDBLK" ? "a block" : "a section"));
        fail(at("expected an entity", t_[i_]));
    }

    // The numbers must be those of the ADK_ entity constants, as entity() switches on them.
    // LWPOLYLINE shares 19 with POLYLINE because it is delivered as one, so the kind text is
    // needed to tell them apart. 0 means the kind is not known.
    static int kind_code(std::string_view k) {
        struct K {
            const char* name;
            int code;
        };
        static const K kinds[] = {
            {"LINE", 1},      {"POINT", 2},      {"CIRCLE", 3},  {"SHAPE", 4},      {"ELLIPSE", 5},
            {"SPLINE", 6},    {"TEXT", 7},       {"ARC", 8},     {"TRACE", 9},      {"REGION", 10},
            {"SOLID", 11},    {"INSERT", 14},    {"ATTDEF", 15}, {"ATTRIB", 16},    {"SEQEND", 17},
            {"POLYLINE", 19}, {"VERTEX", 20},    {"3DLINE", 21}, {"3DFACE", 22},    {"DIMENSION", 23},
            {"VIEWPORT", 24}, {"3DSOLID", 25},   {"RAY", 26},    {"XLINE", 27},     {"MTEXT", 28},
            {"LEADER", 29},   {"TOLERANCE", 30}, {"MLINE", 31},  {"LWPOLYLINE", 19}};
        for (const K& x : kinds)
            if (k == x.name) return x.code;
        return 0;
    }

    // The groups every entity shares; the extended data; returns the end of
    // the entity's own groups (where its extended data begins).
    size_t common(Work& en, int type, size_t b, size_t e) {
        AdkEntHeader& h = en.hdr;
        h.enttype = static_cast<int16_t>(type);
        // Defaults for groups the file leaves out: colour 256 is BYLAYER, the layer is "0" and the
        // extrusion points along z. The indices stay at -1 until number_entities looks the names
        // up.
        h.color = 256;
        h.layerindex = h.ltypeindex = -1;
        h.extrusion[2] = 1;
        std::memcpy(h.layer, "0", 2);
        // With no 1001 group the entity's own groups run to the end, and the range given to xdata
        // is empty.
        size_t own = e;
        int depth = 0;
        for (size_t k = b; k < e; ++k) {
            const Tag& g = t_[k];
            if (g.code == 1001) {
                own = k;
                break;
            }
            if (g.code == 102) {
                std::string_view v = trim(g.value);
                // Same bracket count as in objects(): while it is above 0, groups belong to
                // private data and must not be taken for a layer or a colour.
                depth += !v.empty() && v[0] == '{' ? 1 : (v == "}" ? -1 : 0);
                continue;
            }
            if (depth > 0) continue;
            if (g.code == 5)
                handle(h.handle, g);
            else if (g.code == 8)
                put(h.layer, ADK_NAME_SIZE, g);
            else if (g.code == 6) {
                put(h.ltype, ADK_NAME_SIZE, g);
                // BYLAYER is the same as no line type, so it is stored as an empty name, for which
                // number_entities gives -1 without a lookup.
                if (ieq(h.ltype, "BYLAYER")) h.ltype[0] = 0;
            } else if (g.code == 62)
                h.color = i16(g);
            else if (g.code == 67)
                h.paperspace = i16(g);
            else if (g.code >= 210 && g.code <= 230 && g.code % 10 == 0) {
                // 210, 220 and 230 go to elements 0, 1 and 2.
                h.extrusion[(g.code - 210) / 10] = real(g);
                h.extrusion_set = 1;
            }
        }
        // An extrusion that spells out the default (0, 0, 1) is treated as if it were absent. The
        // test needs all three values, so it comes after the loop.
        if (h.extrusion_set && h.extrusion[0] == 0 && h.extrusion[1] == 0 && h.extrusion[2] == 1)
            h.extrusion_set = 0;
        xdata(en, own, e);
        return own;
    }

    // Extended data, an application at a time (from its 1001 group to the
    // next): an application whose groups are malformed is dropped and
    // counted with what the reader skips; the entity and the rest stay.
    void xdata(Work& en, size_t b, size_t e) {
        for (size_t k = b; k < e;) {
            // k is itself on a 1001 group, so the search for the next one starts behind it.
            size_t end = k + 1;
            while (end < e && t_[end].code != 1001)
                ++end;
            // The length to go back to: if an item fails, those already pushed for the same
            // application go too, its 1001 item included.
            size_t kept = en.xdata.size();
            try {
                // xdata_item returns the last group it used, and ++q steps past it. After a point
                // with all three coordinates q has moved on by three.
                for (size_t q = k; q < end; ++q)
                    q = xdata_item(en, q, end);
            } catch (const Fail&) {
                en.xdata.resize(kept);
                ++d_.skipped;
            }
            k = end;
        }
        // Set from what is left, so an entity whose only application was dropped has the flag at
        // 0.
        en.hdr.xdata_flag = en.xdata.empty() ? 0 : 1;
    }

    // The item at k (a point takes its 1020 and 1030 groups after it);
    // returns the last group taken.
    size_t xdata_item(Work& en, size_t k, size_t e) {
        const Tag& g = t_[k];
        // Once extended data has begun, all groups up to the next record must have codes from 1000
        // up.
        if (g.code < 1000) fail(at("bad extended data", g));
        AdkXdataItem it{};
        it.code = static_cast<int16_t>(g.code);
        int c = g.code;
        if (c == 1000 || c == 1001 || c == 1002 || c == 1003 || c == 1005) {
            put(it.value.text, sizeof it.value.text, g);
        } else if (c == 1004) {
            std::string_view s = trim(g.value);
            // Two hex digits make a byte, so an odd length is malformed, and half the length must
            // fit the field. "0AFF" passes with two bytes.
            if (s.size() % 2 || s.size() / 2 > sizeof it.value.bytes) fail(at("bad binary extended data", g));
            for (size_t q = 0; q < s.size(); q += 2) {
                unsigned v = 0;
                // The end pointer is checked as well, because from_chars would accept "4G" as 4
                // and stop after one digit.
                auto [p, ec] = std::from_chars(s.data() + q, s.data() + q + 2, v, 16);
                if (ec != std::errc() || p != s.data() + q + 2) fail(at("bad binary extended data", g));
                it.value.bytes[q / 2] = static_cast<uint8_t>(v);
            }
            it.length = static_cast<int32_t>(s.size() / 2);
        } else if (c >= 1010 && c <= 1013) {
            it.value.point[0] = real(g);
            // A coordinate is taken only if it comes next and ends in the same digit: 1011 wants
            // 1021, then 1031. One that is missing stays 0 from it{}. A 1020 that no point has
            // claimed reaches xdata_item by itself and fails its application.
            for (int a = 1; a < 3; ++a)
                if (k + 1 < e && t_[k + 1].code == c + 10 * a) it.value.point[a] = real(t_[++k]);
        } else if (c >= 1040 && c <= 1042) {
            it.value.real = real(g);
        } else if (c == 1070) {
            it.value.i16 = i16(g);
        } else if (c == 1071) {
            it.value.i32 = i32(g);
        } else {
            fail(at("bad extended data", g));
        }
        // Reached only after the value has parsed, so no half-filled item gets into the list.
        en.xdata.push_back(it);
        return k;
    }

    // Splits a text longer than one MTEXT record into continuation records.
    void mtext_records(std::vector<Entity>& out, Work& en, const std::string& all) {
        size_t pos = 0;
        // The test is at the bottom, so an empty text still gives one record. If the chunk size
        // were 100, a text of 250 bytes would give records of 100, 100 and 50 bytes, with more set
        // on the first two.
        do {
            Work part = en;
            size_t n = std::min<size_t>(ADK_MTEXT_CHUNK, all.size() - pos);
            // The text field needs room for ADK_MTEXT_CHUNK bytes and the zero that is written
            // after them.
            std::memcpy(part.body.mtext.text, all.data() + pos, n);
            part.body.mtext.text[n] = 0;
            pos += n;
            part.body.mtext.more = pos < all.size();
            // pos equals n after the first part and is larger from the second on, so the extended
            // data stays with the first record and is not repeated. The rest of the header, the
            // handle included, is copied to each part.
            if (pos > n) part.xdata.clear(), part.hdr.xdata_flag = 0;
            out.push_back(pack(std::move(part)));
        } while (pos < all.size());
    }

    // Turns one record into one or more entities in out. The simple kinds are read in two steps:
    // their groups are first sorted by code into small arrays, then the switch gives each slot its
    // meaning for the kind. Kinds that repeat codes have readers that keep the order. LWPOLYLINE
    // and MTEXT append to out themselves and return early.
    void entity(std::vector<Entity>& out, std::string_view kind, size_t b, size_t e) {
        int type = kind_code(kind);
        if (type == 0) {
            // An unknown kind does not fail the file. It is left out and counted, in the same
            // counter that xdata uses for dropped applications.
            ++d_.skipped;
            return;
        }
        Work en;
        size_t own = common(en, type, b, e);
        AdkEntBody& y = en.body;
        // Numbered groups as most kinds use them: points 10-18, reals 40-48,
        // angles 50-58, shorts 70-79, longs 90-99.
        double P[9][3] = {}, R[9] = {}, A[9] = {};
        long long I[10] = {};
        // Tell an absent group from one that says 0, for values whose default is not 0, such as
        // scales and the counts of an INSERT.
        bool seenR[9] = {}, seenI[10] = {};
        const Tag* s1 = nullptr; // 1
        const Tag* s2 = nullptr; // 2
        const Tag* s3 = nullptr; // 3
        const Tag* s7 = nullptr; // 7
        double thickness = 0;
        long long S[10] = {}; // shorts 60-69: 66 attributes follow, 68 and 69 of a viewport
        // Kinds with repeated groups are read in order below.
        bool sequential = type == ADK_SPLINE || type == ADK_LEADER || type == ADK_MLINE ||
                          type == ADK_MTEXT || type == ADK_SOLID3D || type == ADK_REGION ||
                          kind == "LWPOLYLINE";
        // The arrays have one slot per code, so a repeated code would overwrite itself; the kinds
        // above are therefore kept out of this loop.
        if (!sequential) {
            for (size_t k = b; k < own; ++k) {
                const Tag& g = t_[k];
                int c = g.code;
                if (c == 101)
                    break; // an embedded object (an ATTRIB's MTEXT): its groups are not the entity's
                // The last digit picks the point and the tens digit the coordinate: 21 goes to
                // P[1][1], the y of the second point. Codes ending in 9 are shut out, which leaves
                // 39 for the thickness.
                if (c >= 10 && c <= 38 && c % 10 <= 8)
                    P[c % 10][c / 10 - 1] = real(g);
                else if (c >= 40 && c <= 48)
                    R[c - 40] = real(g), seenR[c - 40] = true;
                else if (c == 39)
                    thickness = real(g);
                else if (c >= 60 && c <= 69)
                    S[c - 60] = i16(g);
                else if (c >= 50 && c <= 58)
                    A[c - 50] = real(g);
                else if (c >= 70 && c <= 79)
                    I[c - 70] = i16(g), seenI[c - 70] = true;
                else if (c == 1)
                    s1 = &g;
                else if (c == 2)
                    s2 = &g;
                else if (c == 3)
                    s3 = &g;
                else if (c == 7)
                    s7 = &g;
            }
        }
        auto cp3 = [](double* d, const double* s) { std::memcpy(d, s, 3 * sizeof(double)); };
        auto s16 = [](long long v) { return static_cast<int16_t>(v); };
        switch (type) {
        case ADK_LINE:
        case ADK_LINE3D:
            cp3(y.line.start, P[0]), cp3(y.line.end, P[1]), y.line.thickness = thickness;
            break;
        case ADK_POINT:
            cp3(y.point.pt, P[0]), y.point.thickness = thickness, y.point.xangle = A[0];
            break;
        case ADK_CIRCLE:
            cp3(y.circle.center, P[0]), y.circle.radius = R[0], y.circle.thickness = thickness;
            break;
        case ADK_ARC:
            cp3(y.arc.center, P[0]), y.arc.radius = R[0], y.arc.startangle = A[0], y.arc.endangle = A[1];
            y.arc.thickness = thickness;
            break;
        case ADK_SHAPE:
            cp3(y.shape.pt, P[0]), y.shape.size = R[0], y.shape.rotation = A[0];
            // An absent 41 means a scale of 1; without the test it would come out as 0. Text and
            // attributes below do the same.
            y.shape.xscale = seenR[1] ? R[1] : 1, y.shape.oblique = A[1], y.shape.thickness = thickness;
            if (s2) put(y.shape.name, ADK_NAME_SIZE, *s2);
            break;
        case ADK_ELLIPSE:
            cp3(y.ellipse.center, P[0]), cp3(y.ellipse.majoraxis, P[1]), y.ellipse.ratio = R[0];
            // Without a 42 group the ellipse is closed, so the end parameter defaults to a full
            // turn.
            y.ellipse.startparam = R[1], y.ellipse.endparam = seenR[2] ? R[2] : 2 * M_PI;
            break;
        case ADK_TEXT:
        case ADK_ATTDEF:
        case ADK_ATTRIB: {
            AdkText& x = y.text;
            cp3(x.pt, P[0]), cp3(x.alignpt, P[1]);
            x.height = R[0], x.xscale = seenR[1] ? R[1] : 1, x.rotation = A[0], x.oblique = A[1];
            x.thickness = thickness;
            x.genflags = s16(I[1]), x.halign = s16(I[2]);
            // The vertical alignment is group 73 for TEXT but 74 for the attribute kinds, where 73
            // is the field length read on the next line.
            x.valign = s16(type == ADK_TEXT ? I[3] : I[4]);
            if (type != ADK_TEXT) x.attflags = s16(I[0]), x.fieldlen = s16(I[3]);
            if (s1) put(x.text, sizeof x.text, *s1);
            if (s7) put(x.style, ADK_NAME_SIZE, *s7);
            if (s2 && type != ADK_TEXT) put(x.tag, ADK_NAME_SIZE, *s2);
            if (s3 && type == ADK_ATTDEF) put(x.prompt, sizeof x.prompt, *s3);
            break;
        }
        case ADK_TRACE:
        case ADK_SOLID:
        case ADK_FACE3D:
            for (int q = 0; q < 4; ++q)
                cp3(y.face.corner[q], P[q]);
            y.face.thickness = thickness, y.face.invisible = s16(I[0]);
            break;
        case ADK_INSERT: {
            AdkInsert& x = y.insert;
            x.attribsfollow = S[6] != 0;
            if (s2) put(x.name, ADK_NAME_SIZE, *s2);
            cp3(x.pt, P[0]);
            // Codes 41, 42 and 43 are the x, y and z scales. Each defaults to 1 by itself, and a 0
            // written in the file stays 0.
            for (int q = 0; q < 3; ++q)
                x.scale[q] = seenR[1 + q] ? R[1 + q] : 1;
            x.rotation = A[0], x.colspacing = R[4], x.rowspacing = R[5];
            // A plain insert leaves out the array counts; they have to become 1, as one column by
            // one row is the single copy.
            x.cols = seenI[0] ? s16(I[0]) : 1, x.rows = seenI[1] ? s16(I[1]) : 1;
            break;
        }
        case ADK_SEQEND:
            break;
        case ADK_POLYLINE:
            if (kind == "LWPOLYLINE") {
                // The shared arrays do hold this entity's groups, but only the last of each code,
                // so its vertices are read again from the tags. It returns at once because
                // lwpolyline has already appended the result.
                lwpolyline(out, en, b, own);
                return;
            }
            cp3(y.polyline.elevation, P[0]), y.polyline.startwidth = R[0], y.polyline.endwidth = R[1];
            y.polyline.thickness = thickness, y.polyline.flags = s16(I[0]);
            y.polyline.mcount = s16(I[1]), y.polyline.ncount = s16(I[2]);
            y.polyline.msmooth = s16(I[3]), y.polyline.nsmooth = s16(I[4]), y.polyline.curvetype = s16(I[5]);
            break;
        case ADK_VERTEX:
            cp3(y.vertex.pt, P[0]), y.vertex.startwidth = R[0], y.vertex.endwidth = R[1];
            y.vertex.bulge = R[2], y.vertex.tangent = A[0], y.vertex.flags = s16(I[0]);
            // Groups 71 to 74 are the four vertex indices of a face in a polyface mesh.
            for (int q = 0; q < 4; ++q)
                y.vertex.index[q] = s16(I[1 + q]);
            break;
        case ADK_DIMENSION: {
            AdkDimension& x = y.dimension;
            cp3(x.defpt, P[0]), cp3(x.textmid, P[1]), cp3(x.pt12, P[2]), cp3(x.pt13, P[3]);
            cp3(x.pt14, P[4]), cp3(x.pt15, P[5]), cp3(x.pt16, P[6]);
            x.angle = A[0], x.extrotation = A[2], x.textrotation = A[3], x.leaderlen = R[0];
            x.dimtype = s16(I[0]);
            if (s2) put(x.block, ADK_NAME_SIZE, *s2);
            if (s3) put(x.style, ADK_NAME_SIZE, *s3);
            if (s1) put(x.text, sizeof x.text, *s1);
            break;
        }
        case ADK_VIEWPORT:
            cp3(y.viewport.center, P[0]), y.viewport.width = R[0], y.viewport.height = R[1];
            y.viewport.status = s16(S[8]), y.viewport.vpid = s16(S[9]);
            break;
        case ADK_RAY:
        case ADK_XLINE:
            cp3(y.ray.pt, P[0]), cp3(y.ray.dir, P[1]);
            break;
        case ADK_TOLERANCE:
            cp3(y.tolerance.pt, P[0]), cp3(y.tolerance.xdir, P[1]);
            if (s3) put(y.tolerance.style, ADK_NAME_SIZE, *s3);
            if (s1) put(y.tolerance.text, sizeof y.tolerance.text, *s1);
            break;
        case ADK_SPLINE:
            spline(en, b, own);
            break;
        case ADK_LEADER:
            leader(en, b, own);
            break;
        case ADK_MLINE:
            mline(en, b, own);
            break;
        case ADK_REGION:
        case ADK_SOLID3D:
            for (size_t k = b; k < own; ++k) {
                const Tag& g = t_[k];
                // Each 1 group starts a new modeller line and a 3 group continues the one before
                // it. A 3 ahead of any 1 has nothing to extend and is dropped.
                if (g.code == 70)
                    y.solid3d.version = i16(g);
                else if (g.code == 1)
                    en.solidlines.push_back(text(g.value));
                else if (g.code == 3 && !en.solidlines.empty())
                    en.solidlines.back() += text(g.value);
            }
            if (en.solidlines.size() > INT32_MAX) fail("too many modeller lines");
            y.solid3d.nlines = static_cast<int32_t>(en.solidlines.size());
            break;
        case ADK_MTEXT: {
            // A long text comes as 3 groups with the final piece in a 1 group. The final piece is
            // held in last and added after the loop, so the groups 3 "ab", 3 "cd", 1 "ef" give
            // "abcdef" wherever the 1 stands among them.
            std::string all, last;
            bool have_last = false;
            AdkMtext& x = y.mtext;
            x.xdir[0] = 1;
            for (size_t k = b; k < own; ++k) {
                const Tag& g = t_[k];
                int c = g.code;
                if (c == 3)
                    all += text(g.value);
                else if (c == 1)
                    last = text(g.value), have_last = true;
                else if (c == 40)
                    x.height = real(g);
                else if (c == 41)
                    x.width = real(g);
                else if (c == 44)
                    x.linespacing = real(g);
                else if (c == 50)
                    x.rotation = real(g);
                else if (c == 71)
                    x.attach = i16(g);
                else if (c == 72)
                    x.direction = i16(g);
                else if (c == 7)
                    put(x.style, ADK_NAME_SIZE, g);
                else if (c == 101)
                    break; // embedded object: not kept
                else
                    point3(g, 10, x.pt) || point3(g, 11, x.xdir);
            }
            if (have_last) all += last;
            mtext_records(out, en, all);
            return;
        }
        default:
            break;
        }
        out.push_back(pack(std::move(en)));
    }

    // Rewrites the compact form as the older sequence of POLYLINE, a VERTEX for each point, and
    // SEQEND, so four points give six entities. Widths and elevation are applied after all the
    // groups are read, since they hold for the whole line. Of the flags only bits 1 and 128 are
    // kept: 129 stays 129, while 3 becomes 1.
    void lwpolyline(std::vector<Entity>& out, Work& en, size_t b, size_t e) {
        AdkPolyline& p = en.body.polyline;
        std::vector<AdkVertex> vs;
        double constwidth = 0;
        for (size_t k = b; k < e; ++k) {
            const Tag& g = t_[k];
            int c = g.code;
            // Each 10 starts a vertex, and the 20, 40, 41 and 42 groups after it fill that vertex
            // in. The codes for the whole line are tested before the check for an empty list, so
            // they are accepted ahead of the first vertex.
            if (c == 10) {
                vs.push_back(AdkVertex{});
                vs.back().pt[0] = real(g);
            } else if (c == 38)
                p.elevation[2] = real(g);
            else if (c == 39)
                p.thickness = real(g);
            else if (c == 43)
                constwidth = real(g);
            else if (c == 70)
                p.flags = static_cast<int16_t>(i16(g) & 0x81);
            else if (vs.empty())
                continue;
            else if (c == 20)
                vs.back().pt[1] = real(g);
            else if (c == 40)
                vs.back().startwidth = real(g);
            else if (c == 41)
                vs.back().endwidth = real(g);
            else if (c == 42)
                vs.back().bulge = real(g);
        }
        p.startwidth = p.endwidth = constwidth;
        // Packs a copy, because the header of en is still needed for the vertices and the SEQEND.
        // Only this first entity keeps the handle and the extended data.
        out.push_back(pack(Work(en)));
        for (AdkVertex& v : vs) {
            Work ve;
            ve.hdr = en.hdr;
            ve.hdr.enttype = ADK_VERTEX;
            ve.hdr.xdata_flag = 0;
            // The file gives a handle to the polyline alone. Copying it would give several
            // entities the same one.
            std::memset(ve.hdr.handle, 0, 8);
            // The points have only x and y in the file; z is the common elevation from group 38.
            v.pt[2] = p.elevation[2];
            // The constant width fills in only where a vertex has no width at all. One that goes
            // from 0 to 2 keeps its own values.
            if (constwidth != 0 && v.startwidth == 0 && v.endwidth == 0)
                v.startwidth = v.endwidth = constwidth;
            ve.body.vertex = v;
            out.push_back(pack(std::move(ve)));
        }
        // Closes the sequence with the same layer and colour as the polyline, even when there were
        // no vertices.
        Work end;
        end.hdr = en.hdr;
        end.hdr.enttype = ADK_SEQEND;
        end.hdr.xdata_flag = 0;
        std::memset(end.hdr.handle, 0, 8);
        out.push_back(pack(std::move(end)));
    }

    // Control points and fit points are each started by their x group, 10 or 11, with y and z set
    // to 0 until a 20 or 30, 21 or 31, fills them in. The stray y or z of a point that was not
    // started is ignored. The normal is the z axis unless 210 groups say otherwise.
    void spline(Work& en, size_t b, size_t e) {
        AdkSpline& s = en.body.spline;
        s.normal[2] = 1;
        for (size_t k = b; k < e; ++k) {
            const Tag& g = t_[k];
            int c = g.code;
            if (c == 10)
                en.ctrl.push_back({real(g), 0, 0});
            else if (c == 20 && !en.ctrl.empty())
                en.ctrl.back()[1] = real(g);
            else if (c == 30 && !en.ctrl.empty())
                en.ctrl.back()[2] = real(g);
            else if (c == 11)
                en.fit.push_back({real(g), 0, 0});
            else if (c == 21 && !en.fit.empty())
                en.fit.back()[1] = real(g);
            else if (c == 31 && !en.fit.empty())
                en.fit.back()[2] = real(g);
            else if (c == 40)
                en.knots.push_back(real(g));
            else if (c == 41)
                en.weights.push_back(real(g));
            else if (c == 42)
                s.knottol = real(g);
            else if (c == 43)
                s.ctrltol = real(g);
            else if (c == 44)
                s.fittol = real(g);
            else if (c == 70)
                s.flags = i16(g);
            else if (c == 71)
                s.degree = i16(g);
            else
                point3(g, 210, s.normal) || point3(g, 12, s.starttan) || point3(g, 13, s.endtan);
        }
        // The counts are stored in 32 bits further down, so the sizes are checked before the
        // casts.
        if (en.ctrl.size() > INT32_MAX || en.knots.size() > INT32_MAX || en.fit.size() > INT32_MAX)
            fail("spline too large");
        // Flag 4 marks a rational spline, which needs one weight for each control point. With no
        // weights at all the flag is cleared and the spline goes on as a plain one; a partial list
        // cannot be matched to the points and fails.
        if ((s.flags & 4) && en.weights.size() != en.ctrl.size()) {
            if (!en.weights.empty()) fail("rational spline whose weights do not match its control points");
            s.flags &= ~4;
        }
        // The counts come from the groups actually read, not from the counts the file states.
        s.nknots = static_cast<int32_t>(en.knots.size());
        s.nctrl = static_cast<int32_t>(en.ctrl.size());
        s.nfit = static_cast<int32_t>(en.fit.size());
    }

    // The points go into a fixed array in the record. A 10 starts a point, and 20 or 30 then sets
    // element 1 or 2 of the latest one; n > 0 guards the index n - 1.
    void leader(Work& en, size_t b, size_t e) {
        AdkLeader& l = en.body.leader;
        int n = 0;
        for (size_t k = b; k < e; ++k) {
            const Tag& g = t_[k];
            int c = g.code;
            if (c == 10) {
                // Must come before the store, as n would otherwise index past the end of pt.
                if (n >= ADK_LEADER_MAX_POINTS) fail(at("leader with too many vertices", g));
                l.pt[n++][0] = real(g);
            } else if ((c == 20 || c == 30) && n > 0)
                l.pt[n - 1][c / 10 - 1] = real(g);
            else if (c == 3)
                put(l.style, ADK_NAME_SIZE, g);
            else if (c == 71)
                l.arrowhead = i16(g);
            else if (c == 72)
                l.pathtype = i16(g);
            else if (c == 73)
                l.creation = i16(g);
            else if (c == 40)
                l.textheight = real(g);
            else if (c == 41)
                l.textwidth = real(g);
        }
        l.npoints = static_cast<int16_t>(n);
    }

    // The groups form three levels: the header up to the first 11, then vertices, and within each
    // vertex a set of parameters for each line of the style. The order of the groups is the only
    // thing that shows which vertex or line a value belongs to.
    void mline(Work& en, size_t b, size_t e) {
        AdkMline& m = en.body.mline;
        m.normal[2] = 1;
        m.scale = 1;
        bool in_vertices = false;
        for (size_t k = b; k < e; ++k) {
            const Tag& g = t_[k];
            int c = g.code;
            // mlvertices and mlparams grow together, so the same index in both means the same
            // vertex, and back() on either is valid once in_vertices is set.
            if (c == 11) {
                in_vertices = true;
                en.mlvertices.push_back(AdkMlineVertex{});
                en.mlparams.emplace_back();
                en.mlvertices.back().pt[0] = real(g);
                continue;
            }
            if (!in_vertices) {
                if (c == 2)
                    put(m.style, ADK_NAME_SIZE, g);
                else if (c == 40)
                    m.scale = real(g);
                else if (c == 70)
                    m.justification = i16(g);
                else if (c == 71)
                    m.flags = i16(g);
                else if (c == 73)
                    m.nlines = i16(g);
                else
                    point3(g, 10, m.start) || point3(g, 210, m.normal);
                continue;
            }
            AdkMlineVertex& v = en.mlvertices.back();
            auto& lines = en.mlparams.back();
            if (c == 21 || c == 31)
                v.pt[c / 10 - 1] = real(g);
            else if (point3(g, 12, v.dir) || point3(g, 13, v.miter))
                continue;
            else if (c == 74) {
                // A 74 starts the parameters of the next line at this vertex. Its value, like that
                // of 75, is checked against the limit and not stored; nseg and nfill count the 41
                // and 42 groups that follow.
                lines.push_back(AdkMlineParams{});
                if (i16(g) > ADK_MLINE_MAX_PARAMS) fail(at("multi-line with too many parameters", g));
            } else if (c == 41 && !lines.empty()) {
                AdkMlineParams& p = lines.back();
                // The stated count may be smaller than the number of groups present, so each value
                // is checked again before it goes into the fixed array. The fill values below are
                // treated the same way.
                if (p.nseg >= ADK_MLINE_MAX_PARAMS) fail(at("multi-line with too many parameters", g));
                p.seg[p.nseg++] = real(g);
            } else if (c == 75 && !lines.empty()) {
                if (i16(g) > ADK_MLINE_MAX_PARAMS) fail(at("multi-line with too many parameters", g));
            } else if (c == 42 && !lines.empty()) {
                AdkMlineParams& p = lines.back();
                if (p.nfill >= ADK_MLINE_MAX_PARAMS) fail(at("multi-line with too many parameters", g));
                p.fill[p.nfill++] = real(g);
            }
        }
        if (en.mlvertices.size() > INT16_MAX) fail("multi-line with too many vertices");
        m.nvertices = static_cast<int16_t>(en.mlvertices.size());
        // every vertex delivers the same number of lines
        size_t lines = 0;
        // Finds the largest number of lines at any vertex. With 2, 3 and 3 lines the result is 3,
        // and the resize below gives the first vertex a third set with no values.
        for (auto& p : en.mlparams)
            lines = std::max(lines, p.size());
        if (lines > INT16_MAX) fail("multi-line with too many lines");
        for (auto& p : en.mlparams)
            p.resize(lines);
        // Replaces the number from group 73 with the one actually stored, so a reader that loops
        // over nlines stays inside each vertex's list.
        m.nlines = static_cast<int16_t>(lines);
    }

    // ---- after the parse -------------------------------------------------------
};

} // namespace

// Gives the entities their ids and turns layer and line type names into positions in the tables.
// It runs over the finished drawing, because a later change to the order of a table would make the
// stored indices wrong. Ids start again at 1 with each call.
void number_entities(Drawing& d) {
    // names match without case; a map keeps this linear in the entities
    auto index = [](const std::vector<TableEntry>& table) {
        std::unordered_map<std::string, int32_t> m;
        for (size_t k = 0; k < table.size(); ++k) {
            std::string key = table[k].rec.name;
            for (char& c : key)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // emplace leaves an existing key alone, so of two entries whose names differ only in
            // case the first one is found.
            m.emplace(std::move(key), static_cast<int32_t>(k));
        }
        return m;
    };
    const auto layers = index(d.tables[ADK_TBL_LAYER]), ltypes = index(d.tables[ADK_TBL_LTYPE]);
    auto find = [](const std::unordered_map<std::string, int32_t>& m, const char* name) -> int32_t {
        std::string key = name;
        for (char& c : key)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // -1 stands for a name that is in no table entry. The entity keeps the name itself, so
        // nothing is lost.
        auto it = m.find(key);
        return it == m.end() ? -1 : it->second;
    };
    int64_t id = 0;
    auto number = [&](Entity& en) {
        en.hdr.id = ++id;
        en.hdr.layerindex = find(layers, en.hdr.layer);
        // An empty name means BYLAYER or no line type given, and gets -1 without a lookup.
        en.hdr.ltypeindex = en.hdr.ltype[0] ? find(ltypes, en.hdr.ltype) : -1;
    };
    // The entities of blocks are numbered before those of the main list, so with 5 entities in
    // blocks the first main entity has id 6.
    for (Block& b : d.blocks)
        for (Entity& en : b.entities)
            number(en);
    for (Entity& en : d.entities)
        number(en);
}

// Looks for the six-character version mark at the start, "AC" and then four digits or dots:
// "AC1015" and "AC2.10" match. Anything shorter than six bytes does not.
bool looks_like_dwg(std::string_view data) {
    return data.size() >= 6 && data.substr(0, 2) == "AC" &&
           std::all_of(data.begin() + 2, data.begin() + 6,
                       [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// Tokenizes the whole input, then parses it into out. On failure it returns false with the reason
// set and out emptied. The parser appends to the lists in out, so the caller should pass a fresh
// Drawing.
bool read_dxf(std::string_view data, Drawing& out, std::string& reason) {
    try {
        // Holds the value texts of a binary file. It is declared ahead of tags and lives until the
        // parse is over, as the tags point into it; an ASCII file leaves it empty.
        std::deque<std::string> store;
        bool binary = data.substr(0, kBinarySentinel.size()) == kBinarySentinel;
        std::vector<Tag> tags = binary ? tokenize_binary(data, store) : tokenize(data);
        if (tags.empty()) fail("empty file");
        Parser(tags, out, binary).run();
        return true;
    } catch (const Fail& f) {
        reason = f.why;
    } catch (const std::bad_alloc&) {
        reason = "out of memory";
    }
    // Throws away whatever was read before the error, so the caller does not see half a drawing.
    out = Drawing{};
    return false;
}

} // namespace adk::detail
