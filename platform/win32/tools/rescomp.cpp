// rescomp SCRIPT OUTPUT: compiles a UTF-8 resource script into a resource
// file. A script line is blank, a "//" comment, or
//     STRING id "text"
// with id decimal or 0x hex (0 to 65535) and C escapes in the text (\n \t
// \r \a \b \f \v \0 \\ \" \' \xHH \uHHHH).
#include "resource_format.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

namespace {

struct Error {
    std::string what;
};

// UTF-8 to UTF-16; throws on a bad sequence.
void append_utf8(std::u16string& out, const std::string& s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (!len || i + len > s.size()) throw Error{"invalid UTF-8"};
    uint32_t cp = len == 1 ? b : b & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) throw Error{"invalid UTF-8"};
        cp = cp << 6 | (c & 0x3F);
    }
    static const uint32_t min[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < min[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) throw Error{"invalid UTF-8"};
    if (cp >= 0x10000) {
        out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
        out += static_cast<char16_t>(cp);
    }
    i += len;
}

uint32_t hex(const std::string& s, size_t& i, size_t max_digits) {
    uint32_t v = 0;
    size_t n = 0;
    while (n < max_digits && i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i]))) {
        v = v * 16 + static_cast<uint32_t>(std::stoi(std::string(1, s[i]), nullptr, 16));
        ++i, ++n;
    }
    if (!n) throw Error{"bad hex escape"};
    return v;
}

// The quoted text starting at s[i] == '"'.
std::u16string quoted(const std::string& s, size_t& i) {
    std::u16string out;
    ++i;
    while (i < s.size() && s[i] != '"') {
        if (s[i] != '\\') {
            append_utf8(out, s, i);
            continue;
        }
        if (++i >= s.size()) break;
        const char c = s[i++];
        switch (c) {
        case 'n':
            out += u'\n';
            break;
        case 't':
            out += u'\t';
            break;
        case 'r':
            out += u'\r';
            break;
        case 'a':
            out += u'\a';
            break;
        case 'b':
            out += u'\b';
            break;
        case 'f':
            out += u'\f';
            break;
        case 'v':
            out += u'\v';
            break;
        case '0':
            out += u'\0';
            break;
        case '\\':
            out += u'\\';
            break;
        case '"':
            out += u'"';
            break;
        case '\'':
            out += u'\'';
            break;
        case 'x':
            out += static_cast<char16_t>(hex(s, i, 4));
            break;
        case 'u':
            out += static_cast<char16_t>(hex(s, i, 4));
            break;
        default:
            throw Error{std::string("unknown escape \\") + c};
        }
    }
    if (i >= s.size()) throw Error{"unterminated text"};
    ++i;
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: rescomp SCRIPT OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "rescomp: cannot open " << argv[1] << "\n";
        return 1;
    }
    sorrelin_win32::resfile::Resources res;
    std::set<unsigned long> ids;
    std::string line;
    int lineno = 0;
    try {
        while (std::getline(in, line)) {
            ++lineno;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            size_t i = line.find_first_not_of(" \t");
            if (i == std::string::npos || line.compare(i, 2, "//") == 0) continue;
            if (line.compare(i, 6, "STRING") != 0 || i + 6 >= line.size() ||
                !std::isspace(static_cast<unsigned char>(line[i + 6])))
                throw Error{"expected STRING id \"text\""};
            i = line.find_first_not_of(" \t", i + 6);
            size_t end = line.find_first_of(" \t", i);
            if (i == std::string::npos || end == std::string::npos) throw Error{"expected an id and a text"};
            const std::string idtext = line.substr(i, end - i);
            size_t used = 0;
            unsigned long id = 0;
            try {
                id = std::stoul(idtext, &used, 0);
            } catch (...) {
                used = 0;
            }
            if (used != idtext.size() || id > 0xFFFF) throw Error{"bad id " + idtext};
            if (!ids.insert(id).second) throw Error{"id " + idtext + " given twice"};
            i = line.find_first_not_of(" \t", end);
            if (i == std::string::npos || line[i] != '"') throw Error{"expected a quoted text"};
            const std::u16string text = quoted(line, i);
            if (line.find_first_not_of(" \t", i) != std::string::npos) throw Error{"text after the string"};
            if (text.size() > 0xFFFF) throw Error{"string longer than 65535 units"};
            sorrelin_win32::resfile::add_string(res, static_cast<uint32_t>(id), text);
        }
    } catch (const Error& e) {
        std::cerr << "rescomp: " << argv[1] << ":" << lineno << ": " << e.what << "\n";
        return 1;
    }
    const auto bytes = sorrelin_win32::resfile::write(res);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::cerr << "rescomp: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
