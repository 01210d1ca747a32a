// The resource script: tokens, ids, styles, and the statements' encoders.
#pragma once

#include "resource_format.h"

#include <cstdint>
#include <string>
#include <vector>

namespace rescomp {

struct Error {
    int line;
    std::string what;
};

struct Token {
    enum Kind { Word, Number, Text, Symbol, End } kind = End;
    std::string word;    // Word and Symbol: as written; Number: as written
    long long value = 0; // Number
    std::u16string text; // Text
    int line = 0;
    std::string describe() const;
};

// The script cut into tokens; throws Error on bad text.
class Tokens {
  public:
    explicit Tokens(const std::string& script);
    bool at_end() const { return at_ >= list_.size() - 1; }
    const Token& next();
    const Token& peek() const { return list_[at_]; }
    bool next_is(const char* word) const;
    void expect(const char* symbol);

  private:
    std::vector<Token> list_; // ends with an End token
    size_t at_ = 0;
};

// A string id: a number 0 to 65535.
uint32_t number_id(const Token& t);
// A resource id: a number 0 to 65535 or a name.
sorrelin_win32::resfile::Key any_id(const Token& t);
// A 16-bit signed coordinate.
int16_t coordinate(const Token& t);
// Numbers and style names joined by "|".
uint32_t style(Tokens& in);
// The file name of t (in): a quoted, non-empty name of printable ASCII.
std::string file_name(const Token& t);
// The bytes of file (in), found from folder (in) unless absolute; line
// (in) is the statement's, for the error when it cannot be opened.
std::string read_file(const std::string& folder, const std::string& file, int line);

// v (in/out) gains x (in) as 2 or 4 bytes, the lowest first.
void put16(std::vector<uint8_t>& v, uint32_t x);
void put32(std::vector<uint8_t>& v, uint32_t x);

// The classic dialog template of a DIALOG statement after its id.
std::vector<uint8_t> dialog_template(Tokens& in);

// The initial list items of a DLGINIT statement after its id, for the
// controls of dialog (in: its compiled template, or empty when none came
// before): "listbox" controls get LB_ADDSTRING, the others CB_ADDSTRING.
std::vector<uint8_t> dialog_init(Tokens& in, const std::vector<uint8_t>& dialog);

// The packed DIB of a BITMAP statement after its id; files are found from
// folder (in).
std::vector<uint8_t> bitmap_resource(Tokens& in, const std::string& folder);

// A CURSOR statement after its id: the RT_CURSOR image (hot spot and masks)
// from a .pix (black and white opaque, '?' the screen showing through) and
// its hot spot; files are found from folder (in).
std::vector<uint8_t> cursor_resource(Tokens& in, const std::string& folder);
// The RT_GROUP_CURSOR directory of one image (in) stored under id (in).
std::vector<uint8_t> cursor_group(const std::vector<uint8_t>& image, uint16_t id);

// The accelerator records of an ACCELERATORS statement after its id: keys
// "c" (a character), "^C" (a control character), a VK_ name or a number
// (virtual keys), each with a command id and flags VIRTKEY, ASCII,
// NOINVERT, SHIFT, CONTROL, ALT.
std::vector<uint8_t> accelerator_table(Tokens& in);

} // namespace rescomp
