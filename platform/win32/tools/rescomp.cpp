// rescomp SCRIPT OUTPUT: compiles a UTF-8 resource script into a resource
// file. The script is a sequence of statements ("//" comments to the end of
// a line); an id is decimal or 0x hex (0 to 65535) or, where names are
// allowed, a name (kept upper case):
//     STRING id "text"
//     DIALOG id x y cx cy [STYLE style] [EXSTYLE style] [CAPTION "text"]
//            [CLASS "name"] [FONT points "face"]
//     { CONTROL id "class" style x y cx cy "text" ... }
//     BITMAP id "file.pix" [BITS n] | "file.bmp"
//     DLGINIT id { control "text" ... }   (after the DIALOG of that id)
//     CURSOR id "file.pix" x y          (x, y the hot spot)
//     ACCELERATORS id { key command [VIRTKEY] [SHIFT] [CONTROL] [ALT] ... }
// (files beside the script);
// Texts take C escapes (\n \t \r \a \b \f \v \0 \\ \" \' \xHH \uHHHH). A
// style is numbers and style names joined by "|". Each statement is one
// handler of kStatements; a new resource type adds one there.
#include "resource_format.h"
#include "script.h"

#include <fstream>
#include <iostream>
#include <set>
#include <string>

namespace {

using namespace rescomp;
namespace rf = sorrelin_win32::resfile;

void string_statement(Tokens& in, rf::Resources& res, std::set<std::pair<uint32_t, uint32_t>>&) {
    static std::set<uint32_t>* taken = new std::set<uint32_t>;
    const Token& id = in.next();
    const uint32_t n = number_id(id);
    const Token& text = in.next();
    if (text.kind != Token::Text) throw Error{text.line, "expected a quoted text"};
    if (text.text.size() > 0xFFFF) throw Error{text.line, "string longer than 65535 units"};
    if (!taken->insert(n).second) throw Error{id.line, "id " + id.word + " given twice"};
    rf::add_string(res, n, text.text);
}

void dialog_statement(Tokens& in, rf::Resources& res, std::set<std::pair<uint32_t, uint32_t>>&) {
    const Token& id = in.next();
    const rf::Key key = any_id(id);
    if (res.count({rf::Key(rf::kDialog), key})) throw Error{id.line, "dialog " + id.word + " given twice"};
    res[{rf::Key(rf::kDialog), key}] = dialog_template(in);
}

void dlginit_statement(Tokens& in, rf::Resources& res, std::set<std::pair<uint32_t, uint32_t>>&) {
    const Token& id = in.next();
    const rf::Key key = any_id(id);
    if (res.count({rf::Key(rf::kDlgInit), key})) throw Error{id.line, "DLGINIT " + id.word + " given twice"};
    const auto dialog = res.find({rf::Key(rf::kDialog), key});
    if (dialog == res.end()) throw Error{id.line, "DLGINIT " + id.word + " before its DIALOG"};
    res[{rf::Key(rf::kDlgInit), key}] = dialog_init(in, dialog->second);
}

std::string script_folder = ".";

void bitmap_statement(Tokens& in, rf::Resources& res, std::set<std::pair<uint32_t, uint32_t>>&) {
    const Token& id = in.next();
    const rf::Key key = any_id(id);
    if (res.count({rf::Key(rf::kBitmap), key})) throw Error{id.line, "bitmap " + id.word + " given twice"};
    res[{rf::Key(rf::kBitmap), key}] = bitmap_resource(in, script_folder);
}

// The images get numbers of their own from 1, as the directories name them.
void cursor_statement(Tokens& in, rf::Resources& res, std::set<std::pair<uint32_t, uint32_t>>&) {
    const Token& id = in.next();
    const rf::Key key = any_id(id);
    if (res.count({rf::Key(rf::kGroupCursor), key})) throw Error{id.line, "cursor " + id.word + " given twice"};
    auto image = cursor_resource(in, script_folder);
    uint32_t number = 1;
    while (res.count({rf::Key(rf::kCursor), rf::Key(number)}))
        ++number;
    if (number > 0xFFFF) throw Error{id.line, "too many cursors"};
    res[{rf::Key(rf::kGroupCursor), key}] = cursor_group(image, static_cast<uint16_t>(number));
    res[{rf::Key(rf::kCursor), rf::Key(number)}] = std::move(image);
}

void accelerators_statement(Tokens& in, rf::Resources& res, std::set<std::pair<uint32_t, uint32_t>>&) {
    const Token& id = in.next();
    const rf::Key key = any_id(id);
    if (res.count({rf::Key(rf::kAccelerator), key})) throw Error{id.line, "accelerators " + id.word + " given twice"};
    res[{rf::Key(rf::kAccelerator), key}] = accelerator_table(in);
}

using Handler = void (*)(Tokens&, rf::Resources&, std::set<std::pair<uint32_t, uint32_t>>&);
const struct {
    const char* keyword;
    Handler handler;
} kStatements[] = {{"STRING", string_statement}, {"DIALOG", dialog_statement}, {"BITMAP", bitmap_statement},
                   {"DLGINIT", dlginit_statement}, {"CURSOR", cursor_statement},
                   {"ACCELERATORS", accelerators_statement}};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: rescomp SCRIPT OUTPUT\n";
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::cerr << "rescomp: cannot open " << argv[1] << "\n";
        return 1;
    }
    const std::string script((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string path = argv[1];
    script_folder = path.find('/') == std::string::npos ? "." : path.substr(0, path.rfind('/'));
    rf::Resources res;
    std::set<std::pair<uint32_t, uint32_t>> seen;
    try {
        Tokens in(script);
        while (!in.at_end()) {
            const Token& t = in.next();
            Handler handler = nullptr;
            for (const auto& s : kStatements)
                if (t.kind == Token::Word && t.word == s.keyword) handler = s.handler;
            if (!handler) throw Error{t.line, "expected a statement (STRING, DIALOG, BITMAP, DLGINIT, CURSOR, ACCELERATORS), not " + t.describe()};
            handler(in, res, seen);
        }
    } catch (const Error& e) {
        std::cerr << "rescomp: " << argv[1] << ":" << e.line << ": " << e.what << "\n";
        return 1;
    }
    const auto bytes = rf::write(res);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::cerr << "rescomp: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
