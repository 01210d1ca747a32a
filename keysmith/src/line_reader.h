// Lines of a script file as text files read on the platform: CR LF reads as
// LF, and a UTF-8 byte-order mark at the start of the file is skipped.
#pragma once

#include <cstdio>
#include <string>

namespace keysmith {

class LineReader {
  public:
    enum class Result { Line, End, Error };

    explicit LineReader(FILE* in) : in_(in) {}

    // The next line with its line end, if any, into line. A line of more
    // than maxChars characters before its line end is read on to its end
    // but only its first maxChars characters (and the line end) are kept;
    // tooLong tells it.
    Result Next(std::string& line, bool& tooLong, std::size_t maxChars);

  private:
    FILE* in_;
    bool first_ = true;
};

} // namespace keysmith
