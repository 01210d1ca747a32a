/*
 * Cuts the whole script into tokens up front and gives the statement encoders their shared helpers
 * for ids, names, coordinates, file bytes and little-endian output. The Tokens constructor makes
 * all the lexical checks, so a bad character or escape near the end is reported before any
 * statement is handled. After that the encoders walk the finished list with next, peek, next_is
 * and expect. A failure is thrown as an Error carrying the line of the token at fault, and nothing
 * here tries to recover.
 */
#include "script.h"

#include <cctype>
#include <fstream>
#include <iterator>

namespace rescomp {

namespace {

// UTF-8 to UTF-16; throws on a bad sequence.
void append_utf8(std::u16string& out, const std::string& s, size_t& i, int line) {
    // Appends one code point and moves i past its bytes; quoted calls it once for each unescaped
    // character.
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length; 0 marks a byte that cannot start a sequence, such
    // as a stray continuation byte.
    size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (!len || i + len > s.size()) throw Error{line, "invalid UTF-8"};
    // The mask drops the length bits. For C3 A9, len is 2 and the mask 0x1F, leaving 3; the loop
    // then makes 3 << 6 | 0x29 = 0xE9.
    uint32_t cp = len == 1 ? b : b & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) throw Error{line, "invalid UTF-8"};
        cp = cp << 6 | (c & 0x3F);
    }
    // The least code point for each length, indexed by len: it refuses overlong forms such as C0
    // 80, which decodes to 0 but takes two bytes.
    static const uint32_t min[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < min[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) throw Error{line, "invalid UTF-8"};
    if (cp >= 0x10000) {
        // A surrogate pair: U+1F600 less 0x10000 is 0xF600, giving D83D (0xD800 + 0x3D) and DE00
        // (0xDC00 + 0x200).
        out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
        out += static_cast<char16_t>(cp);
    }
    i += len;
}

// Reads up to max_digits digits and stops early at the first other character, leaving i there. At
// least one digit is required, and v holds eight digits at most.
uint32_t hex(const std::string& s, size_t& i, size_t max_digits, int line) {
    uint32_t v = 0;
    size_t n = 0;
    while (n < max_digits && i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i]))) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
        v = v * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
        ++i, ++n;
    }
    if (!n) throw Error{line, "bad hex escape"};
    return v;
}

// The quoted text starting at s[i] == '"'; a text ends on its own line.
std::u16string quoted(const std::string& s, size_t& i, int line) {
    std::u16string out;
    ++i;
    // A newline stops the loop as the closing quote does, and the check after it tells the two
    // apart. On return i is past the closing quote.
    while (i < s.size() && s[i] != '"' && s[i] != '\n') {
        if (s[i] != '\\') {
            append_utf8(out, s, i, line);
            continue;
        }
        // A backslash as the script's last character leaves the loop and is reported as an
        // unterminated text.
        if (++i >= s.size()) break;
        const char c = s[i++];
        switch (c) {
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        case 'r': out += u'\r'; break;
        case 'a': out += u'\a'; break;
        case 'b': out += u'\b'; break;
        case 'f': out += u'\f'; break;
        case 'v': out += u'\v'; break;
        case '0': out += u'\0'; break;
        case '\\': out += u'\\'; break;
        case '"': out += u'"'; break;
        case '\'': out += u'\''; break;
        // Both forms take one to four digits and give one UTF-16 unit, so \x41g is "A" and then
        // "g".
        case 'x':
        case 'u': out += static_cast<char16_t>(hex(s, i, 4, line)); break;
        default: throw Error{line, std::string("unknown escape \\") + c};
        }
    }
    if (i >= s.size() || s[i] != '"') throw Error{line, "unterminated text"};
    ++i;
    return out;
}

// '#' counts as a word character so that "#12" stays one token for any_id to read.
bool word_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '#';
}

} // namespace

std::string Token::describe() const {
    switch (kind) {
    case Word:
    case Number:
    case Symbol: return "\"" + word + "\"";
    case Text: return "a text";
    default: return "the end of the script";
    }
}

Tokens::Tokens(const std::string& s) {
    int line = 1;
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (c == '\n') {
            // Tested ahead of isspace, which also accepts a newline, or the line count would stand
            // still.
            ++line, ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (s.compare(i, 2, "//") == 0) {
            // Stops at the newline without taking it, so that the newline branch still counts the
            // line.
            while (i < s.size() && s[i] != '\n')
                ++i;
        } else if (c == '"') {
            Token t;
            t.kind = Token::Text;
            t.line = line;
            t.text = quoted(s, i, line);
            list_.push_back(std::move(t));
        } else if (std::isdigit(static_cast<unsigned char>(c)) || (c == '-' && i + 1 < s.size() &&
                                                                    std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            Token t;
            t.kind = Token::Number;
            t.line = line;
            // The first character is stepped over unseen because a '-' is not a word character.
            const size_t start = i++;
            while (i < s.size() && word_char(s[i]))
                ++i;
            t.word = s.substr(start, i - start);
            size_t used = 0;
            try {
                // Base 0 accepts the 0x prefix: 0x1F is 31. The whole run must be used, so "12ab"
                // fails below; a throw sets used to 0, which fails the same test.
                t.value = std::stoll(t.word, &used, 0);
            } catch (...) {
                used = 0;
            }
            if (used != t.word.size()) throw Error{line, "bad number " + t.word};
            list_.push_back(std::move(t));
        } else if (word_char(c)) {
            Token t;
            t.kind = Token::Word;
            t.line = line;
            const size_t start = i;
            while (i < s.size() && word_char(s[i]))
                ++i;
            t.word = s.substr(start, i - start);
            list_.push_back(std::move(t));
        } else if (c == '{' || c == '}' || c == '|') {
            Token t;
            t.kind = Token::Symbol;
            t.line = line;
            t.word = std::string(1, c);
            list_.push_back(std::move(t));
            ++i;
        } else {
            throw Error{line, std::string("unexpected character '") + c + "'"};
        }
    }
    // This End token keeps list_ from being empty, so peek has an element to return and size() - 1
    // in at_end cannot wrap.
    Token end;
    end.line = line;
    list_.push_back(end);
}

// At the End token the position stays put, so reading past the end returns End again. The
// references stay valid through later calls, since list_ does not change after construction.
const Token& Tokens::next() {
    const Token& t = list_[at_];
    if (at_ + 1 < list_.size()) ++at_;
    return t;
}

// Looks without consuming. The kind is tested too, so a quoted "{" is not taken for the brace.
bool Tokens::next_is(const char* word) const {
    const Token& t = peek();
    return (t.kind == Token::Word || t.kind == Token::Symbol) && t.word == word;
}

void Tokens::expect(const char* symbol) {
    const Token& t = next();
    if (t.word != symbol || (t.kind != Token::Symbol && t.kind != Token::Word))
        throw Error{t.line, std::string("expected \"") + symbol + "\", not " + t.describe()};
}

uint32_t number_id(const Token& t) {
    if (t.kind != Token::Number || t.value < 0 || t.value > 0xFFFF)
        throw Error{t.line, "bad id " + (t.kind == Token::Text ? std::string("(a text)") : t.word)};
    return static_cast<uint32_t>(t.value);
}

sorrelin_win32::resfile::Key any_id(const Token& t) {
    if (t.kind == Token::Number) return number_id(t);
    // A lone "#" does not come here; it is tried as a name below.
    if (t.kind == Token::Word && t.word.size() > 1 && t.word[0] == '#') { // "#12" is 12
        Token n = t;
        n.kind = Token::Number;
        size_t used = 0;
        try {
            n.value = std::stoll(t.word.substr(1), &used, 10);
        } catch (...) {
            used = 0;
        }
        // The 1 is for the '#': in "#12" used is 2 and the word has 3 characters. number_id then
        // checks the range.
        if (used + 1 != t.word.size()) throw Error{t.line, "bad id " + t.word};
        return number_id(n);
    }
    std::string name;
    if (t.kind != Token::Word || !sorrelin_win32::resfile::normal_name(t.word, name))
        throw Error{t.line, "bad id " + t.describe()};
    return name;
}

std::string file_name(const Token& t) {
    if (t.kind != Token::Text || t.text.empty()) throw Error{t.line, "expected a quoted file name"};
    std::string file;
    for (char16_t c : t.text) {
        if (c == 0 || c > 0x7E) throw Error{t.line, "file names are ASCII"};
        file += static_cast<char>(c);
    }
    return file;
}

// The bytes come back unchanged, and an empty file gives an empty string, so checking the content
// is left to the caller.
std::string read_file(const std::string& folder, const std::string& file, int line) {
    const std::string path = file[0] == '/' ? file : folder + "/" + file;
    std::ifstream f(path, std::ios::binary);
    if (!f) throw Error{line, "cannot open " + path};
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Keeps only the low 16 bits of x: 0x1234 is stored as 34 12.
void put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}

void put32(std::vector<uint8_t>& v, uint32_t x) {
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
}

int16_t coordinate(const Token& t) {
    if (t.kind != Token::Number || t.value < -32768 || t.value > 32767)
        throw Error{t.line, "expected a coordinate, not " + t.describe()};
    return static_cast<int16_t>(t.value);
}

} // namespace rescomp
