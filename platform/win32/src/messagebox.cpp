// Message boxes are recorded, never shown: programs under test and batch
// runs must not wait for a user.
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/messagebox.h"
#include "sorrelin/win32/testing.h"
#include "detail.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

// One recorded box, with its text unescaped and the answer that was really returned.
struct Box {
    std::string caption, text;
    UINT style;
    int answer;
};

// The mutex guards all the fields. The two positions advance separately: next_answer walks
// answers, next_env_answer walks the names in the environment variable.
struct State {
    std::mutex mutex;
    std::vector<int> answers;
    size_t next_answer = 0;
    size_t next_env_answer = 0;
    std::vector<Box> shown;
};

State& state() {
    static auto* s = new State; // usable from static destructors
    return *s;
}

const struct {
    const char* name;
    int id;
} kButtons[] = {{"OK", IDOK},       {"Cancel", IDCANCEL},     {"Abort", IDABORT},
                {"Retry", IDRETRY}, {"Ignore", IDIGNORE},     {"Yes", IDYES},
                {"No", IDNO},       {"TryAgain", IDTRYAGAIN}, {"Continue", IDCONTINUE}};

const char* button_name(int id) {
    for (const auto& b : kButtons)
        if (b.id == id) return b.name;
    return "?";
}

// Gives 0 for an unknown name. No button has that id, so MessageBoxA then falls back to the
// default button.
int button_id(const std::string& name) {
    for (const auto& b : kButtons)
        if (sorrelin_win32::detail::equal_nocase(name, b.name)) return b.id;
    return 0;
}

// Keeps a record on one line with tabs only between its fields. The backslash is escaped as well,
// so that a real tab and a typed \t stay distinct.
std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The next answer of SORRELIN_MESSAGEBOX_ANSWER, or 0.
int env_answer(State& s) {
    const char* env = std::getenv("SORRELIN_MESSAGEBOX_ANSWER");
    if (!env || !*env) return 0;
    // Starts with one empty name so that back() is valid at once. Spaces are dropped: "Yes, No"
    // gives "Yes" and "No".
    std::vector<std::string> names(1);
    for (const char* p = env; *p; ++p) {
        if (*p == ',')
            names.emplace_back();
        else if (*p != ' ')
            names.back() += *p;
    }
    // The last name repeats: "Yes,No" answers Yes, No, No and so on.
    const size_t i = s.next_env_answer < names.size() ? s.next_env_answer : names.size() - 1;
    ++s.next_env_answer;
    return button_id(names[i]);
}

} // namespace

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT style) {
    // Indexed by the low four bits of the style, so the order of the rows matters.
    static const std::vector<int> kSets[] = {
        {IDOK},        {IDOK, IDCANCEL},    {IDABORT, IDRETRY, IDIGNORE},      {IDYES, IDNO, IDCANCEL},
        {IDYES, IDNO}, {IDRETRY, IDCANCEL}, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}};
    const UINT set = style & 0xF;
    if (set >= sizeof kSets / sizeof kSets[0]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::vector<int>& buttons = kSets[set];
    // Style 0x104 selects the set {IDYES, IDNO} and position 1, so its default is IDNO. A position
    // past the set means the first button.
    const size_t def = (style >> 8) & 0xF;
    const int default_answer = def < buttons.size() ? buttons[def] : buttons[0];
    State& s = state();
    // Held to the end, so that written lines and stored records keep the same order.
    std::lock_guard<std::mutex> lock(s.mutex);
    int answer = 0;
    // Answers set by the program win over the environment, whose position then stays where it is.
    if (!s.answers.empty()) {
        answer = s.answers[s.next_answer < s.answers.size() ? s.next_answer : s.answers.size() - 1];
        ++s.next_answer;
    } else {
        answer = env_answer(s);
    }
    bool offered = false;
    for (int b : buttons)
        offered = offered || b == answer;
    // Replaces both a missing answer and one that this box has no button for.
    if (!offered) answer = default_answer;
    Box box{caption ? caption : "Error", text ? text : "", style, answer};
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", style);
    const std::string line =
        escape(box.caption) + "\t" + hex + "\t" + escape(box.text) + "\t" + button_name(answer) + "\n";
    std::fputs(line.c_str(), stderr);
    if (const char* log = std::getenv("SORRELIN_MESSAGEBOX_LOG"); log && *log) {
        if (FILE* f = std::fopen(log, "a")) {
            std::fputs(line.c_str(), f);
            std::fclose(f);
        }
    }
    s.shown.push_back(std::move(box));
    return answer;
}

// Copies the answers and forgets the recorded boxes. A null list or a count of zero or less leaves
// no answers, which hands the choice back to the environment variable, whose position is not
// reset.
void SorrelinSetMessageBoxAnswers(const int* answers, int count) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.answers.assign(answers, answers + (count > 0 && answers ? count : 0));
    s.next_answer = 0;
    s.shown.clear();
}

int SorrelinMessageBoxCount(void) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return static_cast<int>(s.shown.size());
}

BOOL SorrelinGetMessageBox(int index, const char** caption, const char** text, UINT* style, int* answer) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (index < 0 || static_cast<size_t>(index) >= s.shown.size()) return FALSE;
    const Box& b = s.shown[static_cast<size_t>(index)];
    // The strings still belong to the record. Do not use them after the next MessageBoxA, which
    // may move the records, or after SorrelinSetMessageBoxAnswers, which clears them.
    if (caption) *caption = b.caption.c_str();
    if (text) *text = b.text.c_str();
    if (style) *style = b.style;
    if (answer) *answer = b.answer;
    return TRUE;
}
