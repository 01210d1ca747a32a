// The tree's pictures against hand-made images: dotted lines, buttons and
// lines at root, images from an image list, the selection with and without
// the focus, a drop highlight and a scrolled tree. Texts are empty, so each
// label is its 4-pixel box; rows are 16 pixels high (the built-in face's
// 13 + 2, made even).
#include "tree_fixture.h"

using sorrelin_ui::capture;
using sorrelin_ui::matches;
using sorrelin_ui::write_png;
using treetest::TreeTest;

namespace {

// The picture is 22 by 50 with its black border, leaving 20 by 48 inside: the rows of A, A1 and B.
// With an indent of 12 the first column's centre is client x 6 and the second's is 18. Each
// 9-pixel button is centred in its row, so A's spans y 4 to 12. A is open and shows a minus; B is
// shut and shows a plus. Dots fall on even coordinates: the line at x 6 runs past A1 to B, and the
// one at x 18 stops at A1's centre, y 24.
const char* const kLines = "pix 22 50\n"
                           "k 000000\n"
                           "w FFFFFF\n"
                           "g 808080\n"
                           "kkkkkkkkkkkkkkkkkkkkkk\n"
                           "kwwwwwwwwwwwwwwwwwwwwk\n"
                           "kwwwwwwwwwwwwwwwwwwwwk\n"
                           "kwwwwwwwwwwwwwwwwwwwwk\n"
                           "kwwwwwwwwwwwwwwwwwwwwk\n"
                           "kwwgggggggggwwwwwwwwwk\n"
                           "kwwgwwwwwwwgwwwwwwwwwk\n"
                           "kwwgwwwwwwwgwwwwwwwwwk\n"
                           "kwwgwwwwwwwgwwwwwwwwwk\n"
                           "kwwgwkkkkkwgwwwwwwwwwk\n"
                           "kwwgwwwwwwwgwwwwwwwwwk\n"
                           "kwwgwwwwwwwgwwwwwwwwwk\n"
                           "kwwgwwwwwwwgwwwwwwwwwk\n"
                           "kwwgggggggggwwwwwwwwwk\n"
                           "kwwwwwwwwwwwwwwwwwwwwk\n"
                           "kwwwwwwgwwwwwwwwwwwwwk\n"
                           "kwwwwwwwwwwwwwwwwwwwwk\n"
                           "kwwwwwwgwwwwwwwwwwwgwk\n"
                           "kwwwwwwwwwwwwwwwwwwwwk\n"
                           "kwwwwwwgwwwwwwwwwwwgwk\n"
                           "kwwwwwwwwwwwwwwwwwwwwk\n"
                           "kwwwwwwgwwwwwwwwwwwgwk\n"
                           "kwwwwwwwwwwwwwwwwwwwwk\n"
                           "kwwwwwwgwwwwwwwwwwwgwk\n"
                           "kwwwwwwwwwwwwwwwwwwwwk\n"
                           "kwwwwwwgwwwwwwwwwwwgwk\n"
                           "kwwwwwwwwwwwwwwwwwwwwk\n"
                           "kwwwwwwgwwwwwwwwwwwwwk\n"
                           "kwwwwwwwwwwwwwwwwwwwwk\n"
                           "kwwwwwwgwwwwwwwwwwwwwk\n"
                           "kwwwwwwwwwwwwwwwwwwwwk\n"
                           "kwwwwwwgwwwwwwwwwwwwwk\n"
                           "kwwwwwwwwwwwwwwwwwwwwk\n"
                           "kwwwwwwgwwwwwwwwwwwwwk\n"
                           "kwwwwwwwwwwwwwwwwwwwwk\n"
                           "kwwwwwwgwwwwwwwwwwwwwk\n"
                           "kwwwwwwwwwwwwwwwwwwwwk\n"
                           "kwwgggggggggwwwwwwwwwk\n"
                           "kwwgwwwwwwwgwwwwwwwwwk\n"
                           "kwwgwwwkwwwgwwwwwwwwwk\n"
                           "kwwgwwwkwwwgwwwwwwwwwk\n"
                           "kwwgwkkkkkwgwwwwwwwwwk\n"
                           "kwwgwwwkwwwgwwwwwwwwwk\n"
                           "kwwgwwwkwwwgwwwwwwwwwk\n"
                           "kwwgwwwwwwwgwwwwwwwwwk\n"
                           "kwwgggggggggwwwwwwwwwk\n"
                           "kwwwwwwwwwwwwwwwwwwwwk\n"
                           "kwwwwwwwwwwwwwwwwwwwwk\n"
                           "kwwwwwwwwwwwwwwwwwwwwk\n"
                           "kkkkkkkkkkkkkkkkkkkkkk\n";

// Without lines at root, the items start at client x 0. The 8-pixel image fills x 0 to 7 and is
// centred in its row at y 4 to 11; after a one-pixel gap the 4-pixel label box covers x 9 to 12. A
// has the caret and shows its selected image, blue, while B shows the red one, whose transparent
// corner lets the white background through. The focus dots, y, are the highlight colour inverted
// (000080 becomes FFFF7F) and fall where client x + y is even.
const char* const kImagesFocused = "pix 16 34\n"
                                   "k 000000\n"
                                   "w FFFFFF\n"
                                   "g 808080\n"
                                   "b 0000FF\n"
                                   "r FF0000\n"
                                   "h 000080\n"
                                   "y FFFF7F\n"
                                   "kkkkkkkkkkkkkkkk\n"
                                   "kwwwwwwwwwhyhywk\n"
                                   "kwwwwwwwwwyhhhwk\n"
                                   "kwwwwwwwwwhhhywk\n"
                                   "kwwwwwwwwwyhhhwk\n"
                                   "kbbbbbbbbwhhhywk\n"
                                   "kbbbbbbbbwyhhhwk\n"
                                   "kbbbbbbbbwhhhywk\n"
                                   "kbbbbbbbbwyhhhwk\n"
                                   "kbbbbbbbbwhhhywk\n"
                                   "kbbbbbbbbwyhhhwk\n"
                                   "kbbbbbbbbwhhhywk\n"
                                   "kbbbbbbbbwyhhhwk\n"
                                   "kwwwwwwwwwhhhywk\n"
                                   "kwwwwwwwwwyhhhwk\n"
                                   "kwwwwwwwwwhhhywk\n"
                                   "kwwwwwwwwwyhyhwk\n"
                                   "kwwwwwwwwwwwwwwk\n"
                                   "kwwwwwwwwwwwwwwk\n"
                                   "kwwwwwwwwwwwwwwk\n"
                                   "kwwwwwwwwwwwwwwk\n"
                                   "kwwrrrrrrwwwwwwk\n"
                                   "kwwrrrrrrwwwwwwk\n"
                                   "krrrrrrrrwwwwwwk\n"
                                   "krrrrrrrrwwwwwwk\n"
                                   "krrrrrrrrwwwwwwk\n"
                                   "krrrrrrrrwwwwwwk\n"
                                   "krrrrrrrrwwwwwwk\n"
                                   "krrrrrrrrwwwwwwk\n"
                                   "kwwwwwwwwwwwwwwk\n"
                                   "kwwwwwwwwwwwwwwk\n"
                                   "kwwwwwwwwwwwwwwk\n"
                                   "kwwwwwwwwwwwwwwk\n"
                                   "kkkkkkkkkkkkkkkk\n";

// The tree has no TVS_SHOWSELALWAYS, so losing the focus removes A's highlight and focus dots. A
// is still the caret, though, and keeps its blue selected image; only the label box differs from
// the focused picture.
const char* const kImagesUnfocused = "pix 16 34\n"
                                     "k 000000\n"
                                     "w FFFFFF\n"
                                     "g 808080\n"
                                     "b 0000FF\n"
                                     "r FF0000\n"
                                     "kkkkkkkkkkkkkkkk\n"
                                     "kwwwwwwwwwwwwwwk\n"
                                     "kwwwwwwwwwwwwwwk\n"
                                     "kwwwwwwwwwwwwwwk\n"
                                     "kwwwwwwwwwwwwwwk\n"
                                     "kbbbbbbbbwwwwwwk\n"
                                     "kbbbbbbbbwwwwwwk\n"
                                     "kbbbbbbbbwwwwwwk\n"
                                     "kbbbbbbbbwwwwwwk\n"
                                     "kbbbbbbbbwwwwwwk\n"
                                     "kbbbbbbbbwwwwwwk\n"
                                     "kbbbbbbbbwwwwwwk\n"
                                     "kbbbbbbbbwwwwwwk\n"
                                     "kwwwwwwwwwwwwwwk\n"
                                     "kwwwwwwwwwwwwwwk\n"
                                     "kwwwwwwwwwwwwwwk\n"
                                     "kwwwwwwwwwwwwwwk\n"
                                     "kwwwwwwwwwwwwwwk\n"
                                     "kwwwwwwwwwwwwwwk\n"
                                     "kwwwwwwwwwwwwwwk\n"
                                     "kwwwwwwwwwwwwwwk\n"
                                     "kwwrrrrrrwwwwwwk\n"
                                     "kwwrrrrrrwwwwwwk\n"
                                     "krrrrrrrrwwwwwwk\n"
                                     "krrrrrrrrwwwwwwk\n"
                                     "krrrrrrrrwwwwwwk\n"
                                     "krrrrrrrrwwwwwwk\n"
                                     "krrrrrrrrwwwwwwk\n"
                                     "krrrrrrrrwwwwwwk\n"
                                     "kwwwwwwwwwwwwwwk\n"
                                     "kwwwwwwwwwwwwwwk\n"
                                     "kwwwwwwwwwwwwwwk\n"
                                     "kwwwwwwwwwwwwwwk\n"
                                     "kkkkkkkkkkkkkkkk\n";

// Inside the border are 8 by 32 pixels, two rows. There is no image and no indent, so B's label
// box covers client x 0 to 3 and y 16 to 31. The dots again fall where x + y is even: the top edge
// at y 16 begins with a dot at x 0, and the bottom edge at y 31 begins with plain highlight.
const char* const kFocused = "pix 10 34\n"
                             "k 000000\n"
                             "w FFFFFF\n"
                             "g 808080\n"
                             "h 000080\n"
                             "y FFFF7F\n"
                             "kkkkkkkkkk\n"
                             "kwwwwwwwwk\n"
                             "kwwwwwwwwk\n"
                             "kwwwwwwwwk\n"
                             "kwwwwwwwwk\n"
                             "kwwwwwwwwk\n"
                             "kwwwwwwwwk\n"
                             "kwwwwwwwwk\n"
                             "kwwwwwwwwk\n"
                             "kwwwwwwwwk\n"
                             "kwwwwwwwwk\n"
                             "kwwwwwwwwk\n"
                             "kwwwwwwwwk\n"
                             "kwwwwwwwwk\n"
                             "kwwwwwwwwk\n"
                             "kwwwwwwwwk\n"
                             "kwwwwwwwwk\n"
                             "kyhyhwwwwk\n"
                             "khhhywwwwk\n"
                             "kyhhhwwwwk\n"
                             "khhhywwwwk\n"
                             "kyhhhwwwwk\n"
                             "khhhywwwwk\n"
                             "kyhhhwwwwk\n"
                             "khhhywwwwk\n"
                             "kyhhhwwwwk\n"
                             "khhhywwwwk\n"
                             "kyhhhwwwwk\n"
                             "khhhywwwwk\n"
                             "kyhhhwwwwk\n"
                             "khhhywwwwk\n"
                             "kyhhhwwwwk\n"
                             "khyhywwwwk\n"
                             "kkkkkkkkkk\n";

// TVS_SHOWSELALWAYS keeps B's selection visible without the focus, in the same 4 by 16 box, but
// grey (C0C0C0) instead of navy and without focus dots.
const char* const kUnfocused = "pix 10 34\n"
                               "k 000000\n"
                               "w FFFFFF\n"
                               "g 808080\n"
                               "f C0C0C0\n"
                               "kkkkkkkkkk\n"
                               "kwwwwwwwwk\n"
                               "kwwwwwwwwk\n"
                               "kwwwwwwwwk\n"
                               "kwwwwwwwwk\n"
                               "kwwwwwwwwk\n"
                               "kwwwwwwwwk\n"
                               "kwwwwwwwwk\n"
                               "kwwwwwwwwk\n"
                               "kwwwwwwwwk\n"
                               "kwwwwwwwwk\n"
                               "kwwwwwwwwk\n"
                               "kwwwwwwwwk\n"
                               "kwwwwwwwwk\n"
                               "kwwwwwwwwk\n"
                               "kwwwwwwwwk\n"
                               "kwwwwwwwwk\n"
                               "kffffwwwwk\n"
                               "kffffwwwwk\n"
                               "kffffwwwwk\n"
                               "kffffwwwwk\n"
                               "kffffwwwwk\n"
                               "kffffwwwwk\n"
                               "kffffwwwwk\n"
                               "kffffwwwwk\n"
                               "kffffwwwwk\n"
                               "kffffwwwwk\n"
                               "kffffwwwwk\n"
                               "kffffwwwwk\n"
                               "kffffwwwwk\n"
                               "kffffwwwwk\n"
                               "kffffwwwwk\n"
                               "kffffwwwwk\n"
                               "kkkkkkkkkk\n";

// With empty texts, no images and no visible highlight, nothing is left to draw, so the inside is
// plain white. Any trace of the earlier highlights would show up as a difference.
const char* const kHidden = "pix 10 34\n"
                            "k 000000\n"
                            "w FFFFFF\n"
                            "g 808080\n"
                            "kkkkkkkkkk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kwwwwwwwwk\n"
                            "kkkkkkkkkk\n";

// The drop target A is painted in the full highlight colour even though the tree has no focus, but
// without focus dots, since A is not the caret. B keeps its grey selection below, so the two boxes
// together show that a drop highlight leaves the selection alone.
const char* const kDrop = "pix 10 34\n"
                          "k 000000\n"
                          "w FFFFFF\n"
                          "g 808080\n"
                          "h 000080\n"
                          "f C0C0C0\n"
                          "kkkkkkkkkk\n"
                          "khhhhwwwwk\n"
                          "khhhhwwwwk\n"
                          "khhhhwwwwk\n"
                          "khhhhwwwwk\n"
                          "khhhhwwwwk\n"
                          "khhhhwwwwk\n"
                          "khhhhwwwwk\n"
                          "khhhhwwwwk\n"
                          "khhhhwwwwk\n"
                          "khhhhwwwwk\n"
                          "khhhhwwwwk\n"
                          "khhhhwwwwk\n"
                          "khhhhwwwwk\n"
                          "khhhhwwwwk\n"
                          "khhhhwwwwk\n"
                          "khhhhwwwwk\n"
                          "kffffwwwwk\n"
                          "kffffwwwwk\n"
                          "kffffwwwwk\n"
                          "kffffwwwwk\n"
                          "kffffwwwwk\n"
                          "kffffwwwwk\n"
                          "kffffwwwwk\n"
                          "kffffwwwwk\n"
                          "kffffwwwwk\n"
                          "kffffwwwwk\n"
                          "kffffwwwwk\n"
                          "kffffwwwwk\n"
                          "kffffwwwwk\n"
                          "kffffwwwwk\n"
                          "kffffwwwwk\n"
                          "kffffwwwwk\n"
                          "kkkkkkkkkk\n";

// Inside the border are 38 by 48 pixels: three rows, with a 16-pixel scroll bar at the right from
// client x 22. From the top the bar has a 16-pixel arrow button, a 16-pixel track and another
// arrow button. The thumb leaves 5 track pixels above it and 3 below. The dotted line at x 6 runs
// the full height because I2 and I4 both have siblings beyond the view. Each row's branch has dots
// at x 6, 8 and 10, ending before the label at 12.
const char* const kScrolled = "pix 40 50\n"
                              "k 000000\n"
                              "w FFFFFF\n"
                              "g 808080\n"
                              "f C0C0C0\n"
                              "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk\n"
                              "kwwwwwwgwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwgk\n"
                              "kwwwwwwwwwwwwwwwwwwwwwwwffffffffffffffgk\n"
                              "kwwwwwwgwwwwwwwwwwwwwwwwffffffffffffffgk\n"
                              "kwwwwwwwwwwwwwwwwwwwwwwwffffffffffffffgk\n"
                              "kwwwwwwgwwwwwwwwwwwwwwwwffffffffffffffgk\n"
                              "kwwwwwwwwwwwwwwwwwwwwwwwffffffffffffffgk\n"
                              "kwwwwwwgwwwwwwwwwwwwwwwwfffffffkffffffgk\n"
                              "kwwwwwwwwwwwwwwwwwwwwwwwffffffkkkfffffgk\n"
                              "kwwwwwwgwgwgwwwwwwwwwwwwfffffkkkkkffffgk\n"
                              "kwwwwwwwwwwwwwwwwwwwwwwwffffkkkkkkkfffgk\n"
                              "kwwwwwwgwwwwwwwwwwwwwwwwffffffffffffffgk\n"
                              "kwwwwwwwwwwwwwwwwwwwwwwwffffffffffffffgk\n"
                              "kwwwwwwgwwwwwwwwwwwwwwwwffffffffffffffgk\n"
                              "kwwwwwwwwwwwwwwwwwwwwwwwffffffffffffffgk\n"
                              "kwwwwwwgwwwwwwwwwwwwwwwwffffffffffffffgk\n"
                              "kwwwwwwwwwwwwwwwwwwwwwwggggggggggggggggk\n"
                              "kwwwwwwgwwwwwwwwwwwwwwwffffffffffffffffk\n"
                              "kwwwwwwwwwwwwwwwwwwwwwwffffffffffffffffk\n"
                              "kwwwwwwgwwwwwwwwwwwwwwwffffffffffffffffk\n"
                              "kwwwwwwwwwwwwwwwwwwwwwwffffffffffffffffk\n"
                              "kwwwwwwgwwwwwwwwwwwwwwwffffffffffffffffk\n"
                              "kwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwgk\n"
                              "kwwwwwwgwwwwwwwwwwwwwwwwffffffffffffffgk\n"
                              "kwwwwwwwwwwwwwwwwwwwwwwwffffffffffffffgk\n"
                              "kwwwwwwgwgwgwwwwwwwwwwwwffffffffffffffgk\n"
                              "kwwwwwwwwwwwwwwwwwwwwwwwffffffffffffffgk\n"
                              "kwwwwwwgwwwwwwwwwwwwwwwwffffffffffffffgk\n"
                              "kwwwwwwwwwwwwwwwwwwwwwwwffffffffffffffgk\n"
                              "kwwwwwwgwwwwwwwwwwwwwwwggggggggggggggggk\n"
                              "kwwwwwwwwwwwwwwwwwwwwwwffffffffffffffffk\n"
                              "kwwwwwwgwwwwwwwwwwwwwwwffffffffffffffffk\n"
                              "kwwwwwwwwwwwwwwwwwwwwwwffffffffffffffffk\n"
                              "kwwwwwwgwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwgk\n"
                              "kwwwwwwwwwwwwwwwwwwwwwwwffffffffffffffgk\n"
                              "kwwwwwwgwwwwwwwwwwwwwwwwffffffffffffffgk\n"
                              "kwwwwwwwwwwwwwwwwwwwwwwwffffffffffffffgk\n"
                              "kwwwwwwgwwwwwwwwwwwwwwwwffffffffffffffgk\n"
                              "kwwwwwwwwwwwwwwwwwwwwwwwffffffffffffffgk\n"
                              "kwwwwwwgwwwwwwwwwwwwwwwwffffkkkkkkkfffgk\n"
                              "kwwwwwwwwwwwwwwwwwwwwwwwfffffkkkkkffffgk\n"
                              "kwwwwwwgwgwgwwwwwwwwwwwwffffffkkkfffffgk\n"
                              "kwwwwwwwwwwwwwwwwwwwwwwwfffffffkffffffgk\n"
                              "kwwwwwwgwwwwwwwwwwwwwwwwffffffffffffffgk\n"
                              "kwwwwwwwwwwwwwwwwwwwwwwwffffffffffffffgk\n"
                              "kwwwwwwgwwwwwwwwwwwwwwwwffffffffffffffgk\n"
                              "kwwwwwwwwwwwwwwwwwwwwwwwffffffffffffffgk\n"
                              "kwwwwwwgwwwwwwwwwwwwwwwwffffffffffffffgk\n"
                              "kwwwwwwwwwwwwwwwwwwwwwwggggggggggggggggk\n"
                              "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk\n";

// Adds one step to the shared fixture: paint, capture, save and compare. The expected strings give
// a size, then a colour for each letter, then one text row per pixel row, border included.
struct Pixels : TreeTest {
    void shows(const char* expected, const char* step) {
        // Painting waits in the message queue, so the queue is run first; otherwise the capture
        // could show the state before the last change.
        pump();
        const auto image = capture(tree);
        // The picture is written before the comparison, so that a failing step leaves an image to
        // look at.
        write_png(image, step);
        EXPECT_TRUE(matches(image, expected)) << step;
    }
};

TEST_F(Pixels, LinesButtonsAndLinesAtRoot) {
    // 22 by 50 is 20 by 48 plus the border, just enough for three rows, so no scroll bar takes
    // part in this picture.
    make_tree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 22, 50);
    // An indent of 12 puts the column centres on even pixels, 6 and 18, and leaves room for the
    // 9-pixel button. The expected image depends on it.
    send(TVM_SETINDENT, 12);
    HTREEITEM a = add("A", TVI_ROOT, TVI_LAST, "");
    add("A1", a, TVI_LAST, "");
    HTREEITEM b = add("B", TVI_ROOT, TVI_LAST, "");
    add("B1", b, TVI_LAST, "");
    // Only A is opened. B keeps its child hidden, which gives the picture one minus and one plus,
    // and keeps the total at three visible rows.
    send(TVM_EXPAND, TVE_EXPAND, a);
    shows(kLines, "lines");
}

TEST_F(Pixels, ImagesFromAnImageList) {
    // No style flags at all: no lines or buttons, images flush with the left edge, and a selection
    // that is hidden when the focus leaves.
    make_tree(0, 16, 34);
    // Image 0 red with a transparent 2-by-2 corner, image 1 blue.
    DWORD bits[16 * 8];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            bits[y * 16 + x] = x >= 8 ? 0x0000FF : (x < 2 && y < 2) ? 0xFF00FF : 0xFF0000;
    HBITMAP strip = CreateBitmap(16, 8, 1, 32, bits);
    HIMAGELIST list = ImageList_Create(8, 8, ILC_COLOR32 | ILC_MASK, 2, 1);
    // The 16-pixel strip is cut into two images of the list's width, 8, and the index of the
    // first, 0, is returned. RGB() stores red in the low byte, the reverse of the bitmap's order,
    // but magenta reads the same either way.
    ASSERT_EQ(ImageList_AddMasked(list, strip, RGB(255, 0, 255)), 0);
    // The list holds its own copy of the pixels, so the bitmap can go before anything is painted.
    DeleteObject(strip);
    EXPECT_EQ(send(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(list)), 0);
    for (const char* n : {"A", "B"}) {
        add(n, TVI_ROOT, TVI_LAST, "");
        TV_ITEMA i{};
        i.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
        i.hItem = items[n];
        i.iImage = 0;
        // Only A has a different image for when it is selected (1, blue); B uses image 0 for both,
        // so a blue image in the picture can come only from A's selected state.
        i.iSelectedImage = *n == 'A' ? 1 : 0;
        ASSERT_TRUE(send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&i)));
    }
    // The focus comes first so that the first picture has the highlight and the focus dots; moving
    // it to the parent later is the only change between the two pictures.
    SetFocus(tree);
    send(TVM_SELECTITEM, TVGN_CARET, items["A"]);
    shows(kImagesFocused, "focused");
    SetFocus(parent);
    shows(kImagesUnfocused, "unfocused");
    // The tree goes before the list it paints from, so it never holds a destroyed list. The test
    // created the list and destroys it itself.
    DestroyWindow(tree);
    ImageList_Destroy(list);
}

TEST_F(Pixels, SelectionFocusedUnfocusedAndDropHighlight) {
    // TVS_SHOWSELALWAYS is on for the first three pictures and is taken away for the last. The 10
    // by 34 window holds two rows, and the 4-pixel labels leave 4 white pixels beside them.
    make_tree(TVS_SHOWSELALWAYS, 10, 34);
    add("A", TVI_ROOT, TVI_LAST, "");
    add("B", TVI_ROOT, TVI_LAST, "");
    SetFocus(tree);
    // B, the second row, is selected so that A stays free to become the drop target further down.
    send(TVM_SELECTITEM, TVGN_CARET, items["B"]);
    shows(kFocused, "focused");
    // The caret is untouched; only the focus moves, so the picture must change from navy with dots
    // to plain grey.
    SetFocus(parent);
    shows(kUnfocused, "unfocused");
    // The tree is still without the focus here, which is why the picture has a navy A above a grey
    // B.
    send(TVM_SELECTITEM, TVGN_DROPHILITE, items["A"]);
    shows(kDrop, "drop");
    EXPECT_EQ(name(next(TVGN_DROPHILITE)), "A");
    // A null item clears the drop highlight. Without this A would still be painted navy in the
    // last picture, which expects an empty window.
    send(TVM_SELECTITEM, TVGN_DROPHILITE, static_cast<HTREEITEM>(nullptr));
    // Only this one bit is cleared; the other style bits, the border's among them, are written
    // back as they were read.
    SetWindowLongA(tree, GWL_STYLE, GetWindowLongA(tree, GWL_STYLE) & ~TVS_SHOWSELALWAYS);
    // Changing the style does not by itself repaint the window, so it is invalidated; otherwise
    // the capture could still show B in grey.
    InvalidateRect(tree, nullptr, FALSE);
    shows(kHidden, "hidden");
}

TEST_F(Pixels, ScrolledTree) {
    // Three of six rows shown from the third (scroll position 2 of 3): the
    // 8-pixel thumb 5 of its 8 pixels of travel down, between the arrows.
    make_tree(TVS_HASLINES | TVS_LINESATROOT, 40, 50);
    // As in the lines picture, an indent of 12 centres the line at x 6. Without TVS_HASBUTTONS the
    // branch dots have no box over them.
    send(TVM_SETINDENT, 12);
    // Six rows of 16 pixels need 96, but the client area has 48, so the vertical scroll bar
    // appears and the top row can be 0 to 3.
    for (const char* n : {"I0", "I1", "I2", "I3", "I4", "I5"})
        add(n, TVI_ROOT, TVI_LAST, "");
    // Selecting with TVGN_FIRSTVISIBLE scrolls I2 to the top and does not make it the caret, so no
    // highlight appears in the picture. The thumb's offset is 8 * 2 / 3, which is 5 in whole
    // pixels.
    EXPECT_TRUE(send(TVM_SELECTITEM, TVGN_FIRSTVISIBLE, items["I2"]));
    shows(kScrolled, "scrolled");
}

} // namespace
