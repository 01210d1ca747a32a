#include "line_reader.h"

namespace keysmith {

LineReader::Result LineReader::Next(std::string& line, bool& tooLong, std::size_t maxChars) {
    line.clear();
    int c;
    while ((c = std::getc(in_)) != EOF) {
        line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    if (std::ferror(in_)) return Result::Error;
    if (first_) {
        first_ = false;
        if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    }
    if (line.empty()) return Result::End;
    std::size_t chars = line.size();
    if (line.back() == '\n') {
        --chars;
        if (chars > 0 && line[chars - 1] == '\r') {
            line.erase(chars - 1, 1);
            --chars;
        }
    }
    tooLong = chars > maxChars;
    return Result::Line;
}

} // namespace keysmith
