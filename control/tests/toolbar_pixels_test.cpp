// YToolBar's buttons in every state, both sizes and two colour sets,
// against hand-made pictures: f frame (COLOR_WINDOWFRAME), g face, d
// shadow, w highlight, t the glyph's black (COLOR_BTNTEXT). The glyph
// (black, white and dark grey bars on the face) follows the system
// colours; checked buttons show the face and highlight dither, aligned to
// the toolbar's client area.
#include "toolbar_fixture.h"

using namespace toolbar_test;
using sorrelin_ui::capture;
using sorrelin_ui::Image;
using sorrelin_ui::matches;

namespace {

// The glyph of the test strips, width by height: face, then from row 3 to
// the sixth row from the bottom black columns 3 to 6, white 8 and 9, dark
// grey 11 and 12.
std::string glyphs(int width, int height, int count) {
    // The strip is written in the same text form as the pictures below: a size line, one line for
    // each palette letter, then the pixel rows. For six images of 16 by 15 the first line reads
    // "pix 96 15", for 24 by 23 it reads "pix 144 23". The four colours are fixed here, so a
    // toolbar drawn in other system colours can match its picture only if these four have been
    // mapped on the way to the screen.
    std::string s = "pix " + std::to_string(width * count) + " " + std::to_string(height) +
                    "\ng C0C0C0\nt 000000\nw FFFFFF\nd 808080\n";
    for (int y = 0; y < height; ++y) {
        // The images lie side by side, so one text row runs through row y of image 0, then of
        // image 1 and so on before the line ends. Swapping the loops over y and k would stack the
        // images and no longer fit the size line.
        for (int k = 0; k < count; ++k)
            for (int x = 0; x < width; ++x) {
                // Height 15 gives rows 3 to 8, six rows; height 23 gives rows 3 to 16, fourteen
                // rows. Those are the six and fourteen glyph rows of the small and the large
                // normal picture, which start at row 6 there because the image sits 3 pixels below
                // the button's top.
                const bool band = y >= 3 && y < height - 6;
                // The columns don't depend on width, so the large glyph is taller but no wider.
                // Columns 7 and 10 stay face between the bars, which leaves room for the highlight
                // edge that the disabled pictures show one pixel right of and below the dark
                // parts.
                s += !band                ? 'g'
                     : x >= 3 && x <= 6   ? 't'
                     : x == 8 || x == 9   ? 'w'
                     : x == 11 || x == 12 ? 'd'
                                          : 'g';
            }
        s += '\n';
    }
    return s;
}

// The pictures in state order: normal, pressed, checked, disabled,
// indeterminate, disabled and checked; the small size, then the large.
// Button i of a row lies at 6 + (width - 1) * i, 3: the dither's phase.
const struct {
    // Goes into the failure message together with the step, since the same picture is compared
    // under two palettes.
    const char* name;
    // A size line and the rows, without a palette; with_palette adds one before the comparison.
    // The corners are marked ?, a letter that neither palette defines. The glyph's place depends
    // on the state: its black starts at column 6, row 6 in the normal, disabled and indeterminate
    // pictures, and at column 7, row 7 in the pressed and checked ones, one pixel further right
    // and down.
    const char* art;
} kPictures[] = {
    {"small normal", "pix 24 22\n"
                     "?ffffffffffffffffffffff?\n"
                     "fwwwwwwwwwwwwwwwwwwwwwdf\n"
                     "fwgggggggggggggggggggddf\n"
                     "fwgggggggggggggggggggddf\n"
                     "fwgggggggggggggggggggddf\n"
                     "fwgggggggggggggggggggddf\n"
                     "fwggggttttgwwgddgggggddf\n"
                     "fwggggttttgwwgddgggggddf\n"
                     "fwggggttttgwwgddgggggddf\n"
                     "fwggggttttgwwgddgggggddf\n"
                     "fwggggttttgwwgddgggggddf\n"
                     "fwggggttttgwwgddgggggddf\n"
                     "fwgggggggggggggggggggddf\n"
                     "fwgggggggggggggggggggddf\n"
                     "fwgggggggggggggggggggddf\n"
                     "fwgggggggggggggggggggddf\n"
                     "fwgggggggggggggggggggddf\n"
                     "fwgggggggggggggggggggddf\n"
                     "fwgggggggggggggggggggddf\n"
                     "fwdddddddddddddddddddddf\n"
                     "fddddddddddddddddddddddf\n"
                     "?ffffffffffffffffffffff?\n"},
    {"small pressed", "pix 24 22\n"
                      "?ffffffffffffffffffffff?\n"
                      "fdddddddddddddddddddddgf\n"
                      "fdgggggggggggggggggggggf\n"
                      "fdgggggggggggggggggggggf\n"
                      "fdgggggggggggggggggggggf\n"
                      "fdgggggggggggggggggggggf\n"
                      "fdgggggggggggggggggggggf\n"
                      "fdgggggttttgwwgddggggggf\n"
                      "fdgggggttttgwwgddggggggf\n"
                      "fdgggggttttgwwgddggggggf\n"
                      "fdgggggttttgwwgddggggggf\n"
                      "fdgggggttttgwwgddggggggf\n"
                      "fdgggggttttgwwgddggggggf\n"
                      "fdgggggggggggggggggggggf\n"
                      "fdgggggggggggggggggggggf\n"
                      "fdgggggggggggggggggggggf\n"
                      "fdgggggggggggggggggggggf\n"
                      "fdgggggggggggggggggggggf\n"
                      "fdgggggggggggggggggggggf\n"
                      "fdgggggggggggggggggggggf\n"
                      "fggggggggggggggggggggggf\n"
                      "?ffffffffffffffffffffff?\n"},
    {"small checked", "pix 24 22\n"
                      "?ffffffffffffffffffffff?\n"
                      "fdddddddddddddddddddddgf\n"
                      "fdwgwgwgwgwgwgwgwgwgwggf\n"
                      "fdgwgwgwgwgwgwgwgwgwgwgf\n"
                      "fdwgwgwgwgwgwgwgwgwgwggf\n"
                      "fdgwgwgwgwgwgwgwgwgwgwgf\n"
                      "fdwgwgwgwgwgwgwgwgwgwggf\n"
                      "fdgwgwgttttwgwgddwgwgwgf\n"
                      "fdwgwgwttttgwgwddgwgwggf\n"
                      "fdgwgwgttttwgwgddwgwgwgf\n"
                      "fdwgwgwttttgwgwddgwgwggf\n"
                      "fdgwgwgttttwgwgddwgwgwgf\n"
                      "fdwgwgwttttgwgwddgwgwggf\n"
                      "fdgwgwgwgwgwgwgwgwgwgwgf\n"
                      "fdwgwgwgwgwgwgwgwgwgwggf\n"
                      "fdgwgwgwgwgwgwgwgwgwgwgf\n"
                      "fdwgwgwgwgwgwgwgwgwgwggf\n"
                      "fdgwgwgwgwgwgwgwgwgwgwgf\n"
                      "fdwgwgwgwgwgwgwgwgwgwggf\n"
                      "fdgwgwgwgwgwgwgwgwgwgwgf\n"
                      "fggggggggggggggggggggggf\n"
                      "?ffffffffffffffffffffff?\n"},
    {"small disabled", "pix 24 22\n"
                       "?ffffffffffffffffffffff?\n"
                       "fwwwwwwwwwwwwwwwwwwwwwdf\n"
                       "fwgggggggggggggggggggddf\n"
                       "fwgggggggggggggggggggddf\n"
                       "fwgggggggggggggggggggddf\n"
                       "fwgggggggggggggggggggddf\n"
                       "fwggggddddggggddgggggddf\n"
                       "fwggggddddwgggddwggggddf\n"
                       "fwggggddddwgggddwggggddf\n"
                       "fwggggddddwgggddwggggddf\n"
                       "fwggggddddwgggddwggggddf\n"
                       "fwggggddddwgggddwggggddf\n"
                       "fwgggggwwwwggggwwggggddf\n"
                       "fwgggggggggggggggggggddf\n"
                       "fwgggggggggggggggggggddf\n"
                       "fwgggggggggggggggggggddf\n"
                       "fwgggggggggggggggggggddf\n"
                       "fwgggggggggggggggggggddf\n"
                       "fwgggggggggggggggggggddf\n"
                       "fwdddddddddddddddddddddf\n"
                       "fddddddddddddddddddddddf\n"
                       "?ffffffffffffffffffffff?\n"},
    {"small indet", "pix 24 22\n"
                    "?ffffffffffffffffffffff?\n"
                    "fwwwwwwwwwwwwwwwwwwwwwdf\n"
                    "fwwgwgwgwgwgwgwgwgwgwddf\n"
                    "fwgwgwgwgwgwgwgwgwgwgddf\n"
                    "fwwgwgwgwgwgwgwgwgwgwddf\n"
                    "fwgwgwgwgwgwgwgwgwgwgddf\n"
                    "fwwgwgddddwgwgddwgwgwddf\n"
                    "fwgwgwddddgwgwddgwgwgddf\n"
                    "fwwgwgddddwgwgddwgwgwddf\n"
                    "fwgwgwddddgwgwddgwgwgddf\n"
                    "fwwgwgddddwgwgddwgwgwddf\n"
                    "fwgwgwddddgwgwddgwgwgddf\n"
                    "fwwgwgwgwgwgwgwgwgwgwddf\n"
                    "fwgwgwgwgwgwgwgwgwgwgddf\n"
                    "fwwgwgwgwgwgwgwgwgwgwddf\n"
                    "fwgwgwgwgwgwgwgwgwgwgddf\n"
                    "fwwgwgwgwgwgwgwgwgwgwddf\n"
                    "fwgwgwgwgwgwgwgwgwgwgddf\n"
                    "fwwgwgwgwgwgwgwgwgwgwddf\n"
                    "fwdddddddddddddddddddddf\n"
                    "fddddddddddddddddddddddf\n"
                    "?ffffffffffffffffffffff?\n"},
    {"small disabled checked", "pix 24 22\n"
                               "?ffffffffffffffffffffff?\n"
                               "fdddddddddddddddddddddgf\n"
                               "fdgwgwgwgwgwgwgwgwgwgwgf\n"
                               "fdwgwgwgwgwgwgwgwgwgwggf\n"
                               "fdgwgwgwgwgwgwgwgwgwgwgf\n"
                               "fdwgwgwgwgwgwgwgwgwgwggf\n"
                               "fdgwgwgwgwgwgwgwgwgwgwgf\n"
                               "fdwgwgwddddgwgwddgwgwggf\n"
                               "fdgwgwgddddwgwgddwgwgwgf\n"
                               "fdwgwgwddddwwgwddwwgwggf\n"
                               "fdgwgwgddddwgwgddwgwgwgf\n"
                               "fdwgwgwddddwwgwddwwgwggf\n"
                               "fdgwgwgddddwgwgddwgwgwgf\n"
                               "fdwgwgwgwwwwwgwgwwwgwggf\n"
                               "fdgwgwgwgwgwgwgwgwgwgwgf\n"
                               "fdwgwgwgwgwgwgwgwgwgwggf\n"
                               "fdgwgwgwgwgwgwgwgwgwgwgf\n"
                               "fdwgwgwgwgwgwgwgwgwgwggf\n"
                               "fdgwgwgwgwgwgwgwgwgwgwgf\n"
                               "fdwgwgwgwgwgwgwgwgwgwggf\n"
                               "fggggggggggggggggggggggf\n"
                               "?ffffffffffffffffffffff?\n"},
    {"large normal", "pix 32 30\n"
                     "?ffffffffffffffffffffffffffffff?\n"
                     "fwwwwwwwwwwwwwwwwwwwwwwwwwwwwwdf\n"
                     "fwgggggggggggggggggggggggggggddf\n"
                     "fwgggggggggggggggggggggggggggddf\n"
                     "fwgggggggggggggggggggggggggggddf\n"
                     "fwgggggggggggggggggggggggggggddf\n"
                     "fwggggttttgwwgddgggggggggggggddf\n"
                     "fwggggttttgwwgddgggggggggggggddf\n"
                     "fwggggttttgwwgddgggggggggggggddf\n"
                     "fwggggttttgwwgddgggggggggggggddf\n"
                     "fwggggttttgwwgddgggggggggggggddf\n"
                     "fwggggttttgwwgddgggggggggggggddf\n"
                     "fwggggttttgwwgddgggggggggggggddf\n"
                     "fwggggttttgwwgddgggggggggggggddf\n"
                     "fwggggttttgwwgddgggggggggggggddf\n"
                     "fwggggttttgwwgddgggggggggggggddf\n"
                     "fwggggttttgwwgddgggggggggggggddf\n"
                     "fwggggttttgwwgddgggggggggggggddf\n"
                     "fwggggttttgwwgddgggggggggggggddf\n"
                     "fwggggttttgwwgddgggggggggggggddf\n"
                     "fwgggggggggggggggggggggggggggddf\n"
                     "fwgggggggggggggggggggggggggggddf\n"
                     "fwgggggggggggggggggggggggggggddf\n"
                     "fwgggggggggggggggggggggggggggddf\n"
                     "fwgggggggggggggggggggggggggggddf\n"
                     "fwgggggggggggggggggggggggggggddf\n"
                     "fwgggggggggggggggggggggggggggddf\n"
                     "fwdddddddddddddddddddddddddddddf\n"
                     "fddddddddddddddddddddddddddddddf\n"
                     "?ffffffffffffffffffffffffffffff?\n"},
    {"large pressed", "pix 32 30\n"
                      "?ffffffffffffffffffffffffffffff?\n"
                      "fdddddddddddddddddddddddddddddgf\n"
                      "fdgggggggggggggggggggggggggggggf\n"
                      "fdgggggggggggggggggggggggggggggf\n"
                      "fdgggggggggggggggggggggggggggggf\n"
                      "fdgggggggggggggggggggggggggggggf\n"
                      "fdgggggggggggggggggggggggggggggf\n"
                      "fdgggggttttgwwgddggggggggggggggf\n"
                      "fdgggggttttgwwgddggggggggggggggf\n"
                      "fdgggggttttgwwgddggggggggggggggf\n"
                      "fdgggggttttgwwgddggggggggggggggf\n"
                      "fdgggggttttgwwgddggggggggggggggf\n"
                      "fdgggggttttgwwgddggggggggggggggf\n"
                      "fdgggggttttgwwgddggggggggggggggf\n"
                      "fdgggggttttgwwgddggggggggggggggf\n"
                      "fdgggggttttgwwgddggggggggggggggf\n"
                      "fdgggggttttgwwgddggggggggggggggf\n"
                      "fdgggggttttgwwgddggggggggggggggf\n"
                      "fdgggggttttgwwgddggggggggggggggf\n"
                      "fdgggggttttgwwgddggggggggggggggf\n"
                      "fdgggggttttgwwgddggggggggggggggf\n"
                      "fdgggggggggggggggggggggggggggggf\n"
                      "fdgggggggggggggggggggggggggggggf\n"
                      "fdgggggggggggggggggggggggggggggf\n"
                      "fdgggggggggggggggggggggggggggggf\n"
                      "fdgggggggggggggggggggggggggggggf\n"
                      "fdgggggggggggggggggggggggggggggf\n"
                      "fdgggggggggggggggggggggggggggggf\n"
                      "fggggggggggggggggggggggggggggggf\n"
                      "?ffffffffffffffffffffffffffffff?\n"},
    {"large checked", "pix 32 30\n"
                      "?ffffffffffffffffffffffffffffff?\n"
                      "fdddddddddddddddddddddddddddddgf\n"
                      "fdwgwgwgwgwgwgwgwgwgwgwgwgwgwggf\n"
                      "fdgwgwgwgwgwgwgwgwgwgwgwgwgwgwgf\n"
                      "fdwgwgwgwgwgwgwgwgwgwgwgwgwgwggf\n"
                      "fdgwgwgwgwgwgwgwgwgwgwgwgwgwgwgf\n"
                      "fdwgwgwgwgwgwgwgwgwgwgwgwgwgwggf\n"
                      "fdgwgwgttttwgwgddwgwgwgwgwgwgwgf\n"
                      "fdwgwgwttttgwgwddgwgwgwgwgwgwggf\n"
                      "fdgwgwgttttwgwgddwgwgwgwgwgwgwgf\n"
                      "fdwgwgwttttgwgwddgwgwgwgwgwgwggf\n"
                      "fdgwgwgttttwgwgddwgwgwgwgwgwgwgf\n"
                      "fdwgwgwttttgwgwddgwgwgwgwgwgwggf\n"
                      "fdgwgwgttttwgwgddwgwgwgwgwgwgwgf\n"
                      "fdwgwgwttttgwgwddgwgwgwgwgwgwggf\n"
                      "fdgwgwgttttwgwgddwgwgwgwgwgwgwgf\n"
                      "fdwgwgwttttgwgwddgwgwgwgwgwgwggf\n"
                      "fdgwgwgttttwgwgddwgwgwgwgwgwgwgf\n"
                      "fdwgwgwttttgwgwddgwgwgwgwgwgwggf\n"
                      "fdgwgwgttttwgwgddwgwgwgwgwgwgwgf\n"
                      "fdwgwgwttttgwgwddgwgwgwgwgwgwggf\n"
                      "fdgwgwgwgwgwgwgwgwgwgwgwgwgwgwgf\n"
                      "fdwgwgwgwgwgwgwgwgwgwgwgwgwgwggf\n"
                      "fdgwgwgwgwgwgwgwgwgwgwgwgwgwgwgf\n"
                      "fdwgwgwgwgwgwgwgwgwgwgwgwgwgwggf\n"
                      "fdgwgwgwgwgwgwgwgwgwgwgwgwgwgwgf\n"
                      "fdwgwgwgwgwgwgwgwgwgwgwgwgwgwggf\n"
                      "fdgwgwgwgwgwgwgwgwgwgwgwgwgwgwgf\n"
                      "fggggggggggggggggggggggggggggggf\n"
                      "?ffffffffffffffffffffffffffffff?\n"},
    {"large disabled", "pix 32 30\n"
                       "?ffffffffffffffffffffffffffffff?\n"
                       "fwwwwwwwwwwwwwwwwwwwwwwwwwwwwwdf\n"
                       "fwgggggggggggggggggggggggggggddf\n"
                       "fwgggggggggggggggggggggggggggddf\n"
                       "fwgggggggggggggggggggggggggggddf\n"
                       "fwgggggggggggggggggggggggggggddf\n"
                       "fwggggddddggggddgggggggggggggddf\n"
                       "fwggggddddwgggddwggggggggggggddf\n"
                       "fwggggddddwgggddwggggggggggggddf\n"
                       "fwggggddddwgggddwggggggggggggddf\n"
                       "fwggggddddwgggddwggggggggggggddf\n"
                       "fwggggddddwgggddwggggggggggggddf\n"
                       "fwggggddddwgggddwggggggggggggddf\n"
                       "fwggggddddwgggddwggggggggggggddf\n"
                       "fwggggddddwgggddwggggggggggggddf\n"
                       "fwggggddddwgggddwggggggggggggddf\n"
                       "fwggggddddwgggddwggggggggggggddf\n"
                       "fwggggddddwgggddwggggggggggggddf\n"
                       "fwggggddddwgggddwggggggggggggddf\n"
                       "fwggggddddwgggddwggggggggggggddf\n"
                       "fwgggggwwwwggggwwggggggggggggddf\n"
                       "fwgggggggggggggggggggggggggggddf\n"
                       "fwgggggggggggggggggggggggggggddf\n"
                       "fwgggggggggggggggggggggggggggddf\n"
                       "fwgggggggggggggggggggggggggggddf\n"
                       "fwgggggggggggggggggggggggggggddf\n"
                       "fwgggggggggggggggggggggggggggddf\n"
                       "fwdddddddddddddddddddddddddddddf\n"
                       "fddddddddddddddddddddddddddddddf\n"
                       "?ffffffffffffffffffffffffffffff?\n"},
    {"large indet", "pix 32 30\n"
                    "?ffffffffffffffffffffffffffffff?\n"
                    "fwwwwwwwwwwwwwwwwwwwwwwwwwwwwwdf\n"
                    "fwwgwgwgwgwgwgwgwgwgwgwgwgwgwddf\n"
                    "fwgwgwgwgwgwgwgwgwgwgwgwgwgwgddf\n"
                    "fwwgwgwgwgwgwgwgwgwgwgwgwgwgwddf\n"
                    "fwgwgwgwgwgwgwgwgwgwgwgwgwgwgddf\n"
                    "fwwgwgddddwgwgddwgwgwgwgwgwgwddf\n"
                    "fwgwgwddddgwgwddgwgwgwgwgwgwgddf\n"
                    "fwwgwgddddwgwgddwgwgwgwgwgwgwddf\n"
                    "fwgwgwddddgwgwddgwgwgwgwgwgwgddf\n"
                    "fwwgwgddddwgwgddwgwgwgwgwgwgwddf\n"
                    "fwgwgwddddgwgwddgwgwgwgwgwgwgddf\n"
                    "fwwgwgddddwgwgddwgwgwgwgwgwgwddf\n"
                    "fwgwgwddddgwgwddgwgwgwgwgwgwgddf\n"
                    "fwwgwgddddwgwgddwgwgwgwgwgwgwddf\n"
                    "fwgwgwddddgwgwddgwgwgwgwgwgwgddf\n"
                    "fwwgwgddddwgwgddwgwgwgwgwgwgwddf\n"
                    "fwgwgwddddgwgwddgwgwgwgwgwgwgddf\n"
                    "fwwgwgddddwgwgddwgwgwgwgwgwgwddf\n"
                    "fwgwgwddddgwgwddgwgwgwgwgwgwgddf\n"
                    "fwwgwgwgwgwgwgwgwgwgwgwgwgwgwddf\n"
                    "fwgwgwgwgwgwgwgwgwgwgwgwgwgwgddf\n"
                    "fwwgwgwgwgwgwgwgwgwgwgwgwgwgwddf\n"
                    "fwgwgwgwgwgwgwgwgwgwgwgwgwgwgddf\n"
                    "fwwgwgwgwgwgwgwgwgwgwgwgwgwgwddf\n"
                    "fwgwgwgwgwgwgwgwgwgwgwgwgwgwgddf\n"
                    "fwwgwgwgwgwgwgwgwgwgwgwgwgwgwddf\n"
                    "fwdddddddddddddddddddddddddddddf\n"
                    "fddddddddddddddddddddddddddddddf\n"
                    "?ffffffffffffffffffffffffffffff?\n"},
    {"large disabled checked", "pix 32 30\n"
                               "?ffffffffffffffffffffffffffffff?\n"
                               "fdddddddddddddddddddddddddddddgf\n"
                               "fdgwgwgwgwgwgwgwgwgwgwgwgwgwgwgf\n"
                               "fdwgwgwgwgwgwgwgwgwgwgwgwgwgwggf\n"
                               "fdgwgwgwgwgwgwgwgwgwgwgwgwgwgwgf\n"
                               "fdwgwgwgwgwgwgwgwgwgwgwgwgwgwggf\n"
                               "fdgwgwgwgwgwgwgwgwgwgwgwgwgwgwgf\n"
                               "fdwgwgwddddgwgwddgwgwgwgwgwgwggf\n"
                               "fdgwgwgddddwgwgddwgwgwgwgwgwgwgf\n"
                               "fdwgwgwddddwwgwddwwgwgwgwgwgwggf\n"
                               "fdgwgwgddddwgwgddwgwgwgwgwgwgwgf\n"
                               "fdwgwgwddddwwgwddwwgwgwgwgwgwggf\n"
                               "fdgwgwgddddwgwgddwgwgwgwgwgwgwgf\n"
                               "fdwgwgwddddwwgwddwwgwgwgwgwgwggf\n"
                               "fdgwgwgddddwgwgddwgwgwgwgwgwgwgf\n"
                               "fdwgwgwddddwwgwddwwgwgwgwgwgwggf\n"
                               "fdgwgwgddddwgwgddwgwgwgwgwgwgwgf\n"
                               "fdwgwgwddddwwgwddwwgwgwgwgwgwggf\n"
                               "fdgwgwgddddwgwgddwgwgwgwgwgwgwgf\n"
                               "fdwgwgwddddwwgwddwwgwgwgwgwgwggf\n"
                               "fdgwgwgddddwgwgddwgwgwgwgwgwgwgf\n"
                               "fdwgwgwgwwwwwgwgwwwgwgwgwgwgwggf\n"
                               "fdgwgwgwgwgwgwgwgwgwgwgwgwgwgwgf\n"
                               "fdwgwgwgwgwgwgwgwgwgwgwgwgwgwggf\n"
                               "fdgwgwgwgwgwgwgwgwgwgwgwgwgwgwgf\n"
                               "fdwgwgwgwgwgwgwgwgwgwgwgwgwgwggf\n"
                               "fdgwgwgwgwgwgwgwgwgwgwgwgwgwgwgf\n"
                               "fdwgwgwgwgwgwgwgwgwgwgwgwgwgwggf\n"
                               "fggggggggggggggggggggggggggggggf\n"
                               "?ffffffffffffffffffffffffffffff?\n"},
};

// The order has to follow kPictures, because check uses one index for both: kStyles[i] belongs to
// kPictures[first + i]. With first 6 and i 2, for instance, the checked style is held against
// entry 8, "large checked". A new state needs an entry here, a picture in both sizes, another
// image in the strips and another command id, and the sixes in the loops raised.
const UINT kStyles[] = {0,
                        TBBS_PRESSED,
                        TBBS_CHECKBOX | TBBS_CHECKED,
                        TBBS_DISABLED,
                        TBBS_CHECKBOX | TBBS_INDETERMINATE,
                        TBBS_CHECKBOX | TBBS_CHECKED | TBBS_DISABLED};

// Frame and glyph text are both black in this set, so a mix-up of COLOR_WINDOWFRAME and
// COLOR_BTNTEXT doesn't show under it.
const char* const kClassic = "f 000000\ng C0C0C0\nd 808080\nw FFFFFF\nt 000000\n";
// Here the five letters have five different colours, so a part drawn with the wrong system colour
// is found. The values are red, green, blue in hex and must agree with the colours the test passes
// to SetSysColors: f 800000 is RGB(128, 0, 0), w FFFF00 is RGB(255, 255, 0).
const char* const kChanged = "f 800000\ng 008000\nd 000080\nw FFFF00\nt FF00FF\n";

// Copies a rectangle of a larger capture so that one button can be compared alone. The rectangle
// has to lie inside from, as it is not clipped here.
Image crop(const Image& from, int x, int y, int width, int height) {
    Image out;
    out.width = width;
    out.height = height;
    // Rows are appended from top to bottom, so pixel (i, j) of the copy lands at index j * width +
    // i.
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            out.pixels.push_back(from.at(x + i, y + j));
    return out;
}

// The art with palette (in) in place of its first line's palette.
std::string with_palette(const char* art, const char* palette) {
    // The art must begin with a size line ended by a line break, and the palette must end with a
    // line break too, or its last colour would run into the first pixel row.
    const std::string a(art);
    const size_t nl = a.find('\n');
    // For "pix 24 22\n" the break is at index 9, so the first ten characters are kept, the palette
    // follows, and the rows come after it unchanged.
    return a.substr(0, nl + 1) + palette + a.substr(nl + 1);
}

// Gives the frame a category of six commands whose images all show the one test glyph, so that
// differences between the buttons come from their states alone. The images pass through a real
// resource module, made during SetUp from the strips written by glyphs, and are loaded from there.
struct Pictures : Toolbars {
    void SetUp() override {
        // The base goes first because the steps below already use its frame, to which the category
        // is added at the end.
        Toolbars::SetUp();
        // The stream is a temporary and is closed at the end of the statement. The text is
        // therefore completely on disk before the resource compiler is started to read it.
        std::ofstream(dir / "gs.pix") << glyphs(16, 15, 6);
        std::ofstream(dir / "gl.pix") << glyphs(24, 23, 6);
        // The numbers 221 for the small and 223 for the large strip are the ones AddCategory is
        // given below; they have to be changed together.
        std::ofstream(dir / "p.rc") << "BITMAP 221 \"gs.pix\"\nBITMAP 223 \"gl.pix\"\n";
        const std::string cmd =
            std::string(CONTROL_RESCOMP) + " " + (dir / "p.rc").string() + " " + (dir / "p.vlt").string();
        // The assertions in SetUp are fatal: if the compiler fails or the module can't be loaded,
        // the test body is skipped, but TearDown still runs and has to cope with a fixture that is
        // half set up.
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        // Mapped as data, since it is wanted for its bitmaps and no code in it is to run.
        pictures = LoadLibraryExA((dir / "p.vlt").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(pictures, nullptr);
        // One command for each state, as many as the strips have images. The test makes its
        // toolbar from the same numbers in the same order.
        const UINT ids[] = {401, 402, 403, 404, 405, 406};
        // Both strips are passed twice, so whichever argument of a pair is used, the glyph is the
        // same and the pictures hold.
        frame.AddCategory("Pictures", 221, 221, 223, 223, ids, 6, pictures, nullptr);
    }
    void TearDown() override {
        // Taken down in the reverse order of SetUp: the frame was handed this module for its
        // category, so the module is released after the base has finished with the frame.
        Toolbars::TearDown();
        // Null when SetUp stopped before or at the loading.
        if (pictures) FreeLibrary(pictures);
    }
    // Every state on bar against the pictures from first (in), with
    // palette (in).
    void check(YToolBar& bar, int first, const char* palette, const char* step) {
        // The states are set directly as button styles, by position and not by command id. This
        // way pressed and indeterminate can be shown side by side with the others and without any
        // mouse input.
        for (int i = 0; i < 6; ++i)
            bar._SetButtonStyle(i, kStyles[i]);
        // The whole client area is marked for drawing and the pump lets the paint message through;
        // without it the capture could still hold the states or colours of the step before.
        bar.Invalidate();
        pump();
        // One capture serves all six comparisons. It is also written out before any of them, so
        // the picture is there to look at when one fails.
        const Image all = capture(bar.m_hWnd);
        sorrelin_ui::write_png(all, step);
        // Read from the bar, so the same code serves 24 by 22 and 32 by 30. The caller must pass
        // the first that fits: 0 for small buttons, 6 for large ones.
        const int w = bar.m_sizeButton.cx, h = bar.m_sizeButton.cy;
        for (int i = 0; i < 6; ++i) {
            CRect r;
            bar.GetItemRect(i, &r);
            // Neighbours share a frame column, hence the step of w - 1: small buttons start at 6,
            // 29, 52, 75, 98, 121, large ones at 6, 37, 68, 99, 130, 161. The dither is highlight
            // where client x + y is odd, so its phase depends on this place. Pixel (2, 2) of the
            // small checked button is at (54, 5), sum 59, highlight; that of the disabled checked
            // one is at (123, 5), sum 128, face. A moved button would fail by its phase, so the
            // place is asserted first.
            ASSERT_EQ(r.TopLeft(), CPoint(6 + (w - 1) * i, 3));
            // Not fatal, so one wrong state doesn't hide the results of the ones after it.
            EXPECT_TRUE(
                matches(crop(all, r.left, r.top, w, h), with_palette(kPictures[first + i].art, palette)))
                << kPictures[first + i].name << ", " << step;
        }
    }
    // Owned by the fixture from the loading in SetUp until TearDown.
    HMODULE pictures = nullptr;
};

// One toolbar goes through small and large in the classic colours, then large and small in the
// changed ones. From one check to the next either the size or the colours change, so a failure
// points to that change. The bar is not made anew in between, which means that it has to replace
// images it has already drawn.
TEST_F(Pictures, ButtonsInEveryStateBothSizesAndColourSets) {
    // A local, so it is destroyed when the body ends, before TearDown takes the frame and the
    // module away.
    YToolBar bar;
    make(bar, {401, 402, 403, 404, 405, 406});
    check(bar, 0, kClassic, "small");
    // The frame's setting and the bar's own sizes are separate, and both are changed before the
    // layout. With large buttons the row of six ends at x 193 (161 + 32) instead of 145 (121 +
    // 24).
    frame.m_bLargeButtons = TRUE;
    bar.SetSizes(YToolBar::m_sizeLargeButton, YToolBar::m_sizeLargeImage);
    // Lays the frame out at once; when the toolbar manager switches the size, that waits for the
    // idle update.
    frame.RecalcLayout();
    check(bar, 6, kClassic, "large");
    // Paired with the colours below by position, in the order of the palette letters f, g, d, w,
    // t.
    const int elements[] = {COLOR_WINDOWFRAME, COLOR_BTNFACE, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT,
                            COLOR_BTNTEXT};
    const COLORREF colours[] = {RGB(128, 0, 0), RGB(0, 128, 0), RGB(0, 0, 128), RGB(255, 255, 0),
                                RGB(255, 0, 255)};
    // Neither sizes nor styles differ from the check before, so what is tested here is that the
    // glyph, the edges and the dither of an existing toolbar take up new system colours.
    SetSysColors(5, elements, colours);
    check(bar, 6, kChanged, "large-changed");
    frame.m_bLargeButtons = FALSE;
    // The small sizes by number: as with the large ones, a button is 8 wider and 7 higher than its
    // image.
    bar.SetSizes(CSize(24, 22), CSize(16, 15));
    frame.RecalcLayout();
    check(bar, 0, kChanged, "small-changed");
    // The same values as kClassic. System colours outlive the toolbar and the fixture, so they are
    // put back for the tests that follow. A picture that differs doesn't prevent this: the fatal
    // assertion in check leaves check alone, and the test body goes on to its end.
    const COLORREF classic[] = {RGB(0, 0, 0), RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 255, 255),
                                RGB(0, 0, 0)};
    SetSysColors(5, elements, classic);
}

} // namespace
