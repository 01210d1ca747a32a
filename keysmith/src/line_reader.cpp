/*
 * Reads a script one byte at a time and hands out one line per call, with CR LF turned into LF,
 * holding little more of a line than the caller's limit.
 */
#include "line_reader.h"

namespace keysmith {

LineReader::Result LineReader::Next(std::string& line, bool& tooLong, std::size_t maxChars) {
    line.clear();
    tooLong = false;
    // Room for the characters, a CR before the LF, and a BOM on the first line.
    const std::size_t keep = maxChars + 1 + (first_ ? 3 : 0);
    bool any = false, ended = false;
    int c;
    while ((c = std::getc(in_)) != EOF) {
        any = true;
        if (c == '\n') {
            ended = true;
            break;
        }
        if (line.size() < keep)
            line.push_back(static_cast<char>(c));
        else
            tooLong = true;
    }
    if (std::ferror(in_)) return Result::Error;
    if (first_) {
        first_ = false;
        if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    }
    // A file that holds nothing but the byte-order mark ends here.
    if (!any || (line.empty() && !ended)) return Result::End;
    // Room was kept for this CR, so 1000 characters and CR LF still fit a limit of 1000.
    if (!tooLong && !line.empty() && ended && line.back() == '\r') line.pop_back();
    if (line.size() > maxChars) {
        tooLong = true;
        line.resize(maxChars);
    }
    if (ended) line.push_back('\n');
    return Result::Line;
}

} // namespace keysmith
