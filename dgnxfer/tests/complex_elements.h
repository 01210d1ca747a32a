// Complex elements and their components built by hand, in the stored
// layout, for fixtures that no writer makes.
#ifndef DGNXFER_TESTS_COMPLEX_ELEMENTS_H
#define DGNXFER_TESTS_COMPLEX_ELEMENTS_H

#include "complex_helpers.h"

namespace dgntest {

inline constexpr uint8_t kComplex = 0x80;

inline Element curve_header(int n, int k, bool rational, int32_t words = 0) {
    Element e(DGNX_BSPCURHDR, 1, 23);
    return e.hilo(36, words).byte(40, rational ? 0x40 : 0).word(21, uint16_t(n)).word(22, uint16_t(k));
}

inline Element values(int type, int n, int32_t from = 10) {
    Element e(type, kComplex | 1, 18 + 2 * n);
    for (int i = 0; i < n; ++i)
        e.hilo(36 + 4 * i, from + i);
    return e;
}

// A pole element whose count says n and that stores `stored` poles.
inline Element pole_element(int n, int stored, int dim = 3) {
    Element e(DGNX_POLE, kComplex | 1, 19 + (dim == 3 ? 6 : 4) * stored);
    e.word(18, uint16_t(n));
    for (int i = 0; i < stored; ++i)
        e.points(38 + (dim == 3 ? 12 : 8) * i, {{i, 2 * i, 3 * i}}, dim);
    return e;
}

inline Element boundary(int number, int pairs) {
    Element e(DGNX_SURFBOU, kComplex | 1, 20 + 4 * pairs);
    e.word(18, uint16_t(number)).word(19, uint16_t(pairs));
    for (int i = 0; i < pairs; ++i)
        e.hilo(40 + 8 * i, i).hilo(44 + 8 * i, -i);
    return e;
}

inline Element surface_header(int nu, int nv, int ku, int kv, int b, bool rational) {
    Element e(DGNX_BSPSURHDR, 1, 29);
    return e.word(20, rational ? 0x40 : 0)
        .word(21, uint16_t(nu))
        .word(22, uint16_t(ku))
        .word(25, uint16_t(nv))
        .word(26, uint16_t(kv))
        .word(28, uint16_t(b));
}

inline Element line_element() {
    Element l(DGNX_LINE, 5, 30);
    l.points(36, {{1, 1, 1}, {2, 2, 2}}, 3);
    return l;
}

inline Element plain(Element e) {
    e.byte(0, 1); // no complex bit
    return e;
}

// A line string component of a surface or solid with a class.
inline Element part(int cls, int type = DGNX_LINESTRING) {
    Element e(type, kComplex | 2, 19 + 12);
    return e.word(18, 2).properties(uint16_t(cls));
}

inline Element solid(int type, int components, int per_boundary, int words) {
    Element e(type, 2, 21);
    return e.word(18, uint16_t(words))
        .word(19, uint16_t(components))
        .byte(40, 7)
        .byte(41, uint8_t(per_boundary - 1));
}

inline Element shape(uint16_t props) {
    Element e(DGNX_SHAPE, kComplex | 1, 19 + 6 * 4);
    return e.word(18, 4).properties(props);
}

// A cell whose word 18 covers `words` words of components.
inline Element cell(uint16_t props, int words) {
    Element e(DGNX_CELL, 1, 62);
    return e.word(18, uint16_t(words + 60 - 17)).properties(props);
}

inline int words_of(const std::vector<Element>& els) {
    int w = 0;
    for (const Element& e : els)
        w += int(e.bytes().size() / 2);
    return w;
}

} // namespace dgntest

#endif
