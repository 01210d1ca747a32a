// insert_object_picture --png FILE: runs the insert-object dialog twice, as
// a host does after InitCustomControls, with proposed scales and no flags,
// then with every group disabled, and writes both side by side as one PNG
// picture. Each run is seen from inside its modal loop and then cancelled.
#include "control.h"
#include "embeddlg.h"

#include "sorrelin/gdi/testing.h"
#include "sorrelin/user/testing.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// One dialog's pixels, copied from the screen while it runs.
struct Shot {
    int width = 0, height = 0;
    std::vector<DWORD> pixels;
};

// Takes the running dialog's picture, then cancels it. (Keys scripted
// before would be taken by this pump, and the loop would then find
// nothing left.)
void take(void* context) {
    auto* shot = static_cast<Shot*>(context);
    SorrelinPump(); // painted whole
    SorrelinScriptKey(VK_ESCAPE, TRUE);
    SorrelinScriptKey(VK_ESCAPE, FALSE);
    RECT r;
    if (!GetWindowRect(GetActiveWindow(), &r)) return;
    int sw = 0, sh = 0;
    const DWORD* screen = SorrelinScreenBits(&sw, &sh);
    if (r.left < 0 || r.top < 0 || r.right > sw || r.bottom > sh) return;
    shot->width = r.right - r.left;
    shot->height = r.bottom - r.top;
    for (LONG y = r.top; y < r.bottom; ++y)
        shot->pixels.insert(shot->pixels.end(), screen + y * sw + r.left, screen + y * sw + r.right);
}

// Runs the dialog on flags (in) and takes its picture; false when it did
// not run.
bool run(uint8_t flagsA, uint8_t flagsB, Shot& shot) {
    char one[] = "1:50", two[] = "1:100";
    char* texts[] = {one, two};
    InsertObjectOptions options{};
    options.flagsA = flagsA;
    options.flagsB = flagsB;
    options.scaleCount = 2;
    options.scaleTexts = texts;
    SorrelinScriptCall(take, &shot);
    EmbeddlgInsertObject(&options);
    SorrelinPump(); // the key's release after the dialog
    return shot.width > 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--png") != 0) {
        std::fprintf(stderr, "usage: insert_object_picture --png FILE\n");
        return 2;
    }
    InitCustomControls();
    Shot plain, off;
    if (!run(0, 0, plain) ||
        !run(EMBEDDLG_KIND_OFF | EMBEDDLG_SCALE_OFF, EMBEDDLG_VIEW_OFF | EMBEDDLG_DEFINE_VIEW_OFF, off)) {
        std::fprintf(stderr, "insert_object_picture: the dialog did not run (EMBEDDLG.VLT beside the library?)\n");
        return 1;
    }
    constexpr int kGap = 8;
    constexpr DWORD kBackground = 0x808080;
    const int width = plain.width + kGap + off.width, height = plain.height > off.height ? plain.height : off.height;
    std::vector<DWORD> sheet(static_cast<size_t>(width) * height, kBackground);
    for (const auto& [shot, left] : {std::pair<const Shot*, int>{&plain, 0}, {&off, plain.width + kGap}})
        for (int y = 0; y < shot->height; ++y)
            std::memcpy(&sheet[static_cast<size_t>(y) * width + left], &shot->pixels[static_cast<size_t>(y) * shot->width],
                        sizeof(DWORD) * shot->width);
    if (!SorrelinWritePng(argv[2], sheet.data(), width, height, width)) {
        std::fprintf(stderr, "insert_object_picture: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
