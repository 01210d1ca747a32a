// Reports of a drawing in the line form of ezdxf_oracle.py, made from what
// cadxfer reads, and their comparison with the oracle's.
#pragma once

#include "cadxfer.h"
#include "command_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace cadtest {

// Seventeen significant digits are enough for a double to survive the trip through text and back,
// so equal text means an equal value: 0.1 comes out as 0.10000000000000001. The longest finite
// result has 24 characters, well within the buffer.
inline std::string fmt(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

// Empty fields are kept, so an empty string gives one empty field, not none. With max_fields set,
// the last field takes the rest, separators included: "T|3|A|B" cut at '|' into 3 gives "T", "3"
// and "A|B". Zero sets no limit.
inline std::vector<std::string> split(const std::string& s, char sep, size_t max_fields = 0) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        size_t next = s.find(sep, at);
        if (next == std::string::npos || (max_fields && out.size() + 1 == max_fields)) {
            out.push_back(s.substr(at));
            return out;
        }
        out.push_back(s.substr(at, next - at));
        at = next + 1;
    }
}

// Empty lines are dropped; a last line without a line feed still counts.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        if (!l.empty()) out.push_back(l);
    return out;
}

// Binary mode keeps line endings as they stand in the file, which matters to tests that search for
// exact group text. A file that can't be opened gives an empty string.
inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Output of a command, run through the shell.
inline std::string run(const std::string& cmd) {
    return testsupport::command_output(cmd);
}

// ezdxf's audit of its own file of the drawing at path. ezdxf 0.18 drops a
// SEQEND of its own making for each sequence of an R12 block, so that this
// is the audit a correct R12 file of the drawing gets.
inline std::string ezdxf_own_audit(const std::string& path) {
    return run(std::string("/usr/bin/python3 ") + CADXFER_TEST_DIR "/ezdxf_oracle.py own-audit '" + path +
               "' 2>&1");
}

// The path stands in single quotes for the shell, so it must not hold one itself. Standard error
// is merged in, so a Python traceback reaches the caller as ordinary lines.
inline std::string ezdxf_report(const std::string& path) {
    return run(std::string("/usr/bin/python3 ") + CADXFER_TEST_DIR "/ezdxf_oracle.py report '" + path +
               "' 2>&1");
}

// The audit line, the raw-count lines and the report of ezdxf.
struct EzdxfView {
    // Each string holds a whole line with its prefix, and stays empty when the script printed no
    // such line.
    std::string audit, counts, sequences;
    std::vector<std::string> report, notes;
};

// Sorts lines by prefix; rfind at position 0 is a starts-with test. Whatever has none of the four
// prefixes goes to report, error output of the script included. A repeated A, H or Q line replaces
// the one before it, while notes accumulate.
inline EzdxfView ezdxf_view(const std::string& path) {
    EzdxfView v;
    for (const auto& l : lines_of(ezdxf_report(path))) {
        if (l.rfind("A|", 0) == 0)
            v.audit = l;
        else if (l.rfind("H|", 0) == 0)
            v.counts = l;
        else if (l.rfind("Q|", 0) == 0)
            v.sequences = l;
        else if (l.rfind("#|", 0) == 0)
            v.notes.push_back(l);
        else
            v.report.push_back(l);
    }
    return v;
}

// n counts doubles, not points: four control points need n = 12.
inline void add(std::vector<double>& v, const double* p, int n = 3) {
    v.insert(v.end(), p, p + n);
}

// The numbers and text of a chain as number_list() and text_of() give them.
inline void describe(const AdEntRec* r, std::vector<double>& v, std::string& text) {
    const AdkEntBody& b = r->body;
    switch (r->hdr.enttype) {
    case ADK_LINE:
    case ADK_LINE3D:
        add(v, b.line.start), add(v, b.line.end);
        break;
    case ADK_POINT:
        add(v, b.point.pt);
        break;
    case ADK_CIRCLE:
        add(v, b.circle.center), v.push_back(b.circle.radius);
        break;
    case ADK_ARC:
        add(v, b.arc.center), v.insert(v.end(), {b.arc.radius, b.arc.startangle, b.arc.endangle});
        break;
    case ADK_SHAPE:
        add(v, b.shape.pt), v.push_back(b.shape.size), text = b.shape.name;
        break;
    case ADK_ELLIPSE:
        add(v, b.ellipse.center), add(v, b.ellipse.majoraxis);
        v.insert(v.end(), {b.ellipse.ratio, b.ellipse.startparam, b.ellipse.endparam});
        break;
    case ADK_SPLINE: {
        // One array, r->points, serves both control and fit points, and control points win when
        // nctrl is not zero. Each list is preceded by its count, so an absent one still leaves a
        // 0. Degree 3 with 4 control points, 8 knots and no weights gives 2 + 8 + 1 + 12 + 1 + 1 =
        // 25 numbers.
        const AdkSpline& s = b.spline;
        v.push_back(s.degree), v.push_back(s.nknots);
        if (r->knots) add(v, r->knots, s.nknots);
        int nctrl = s.nctrl, nw = r->weights ? s.nctrl : 0, nfit = s.nctrl ? 0 : s.nfit;
        v.push_back(nctrl);
        if (nctrl) add(v, r->points, 3 * nctrl);
        v.push_back(nw);
        if (nw) add(v, r->weights, nw);
        v.push_back(nfit);
        if (nfit) add(v, r->points, 3 * nfit);
        break;
    }
    case ADK_TEXT:
    case ADK_ATTDEF:
    case ADK_ATTRIB:
        add(v, b.text.pt), v.push_back(b.text.height), v.push_back(b.text.rotation);
        v.push_back(b.text.halign), v.push_back(b.text.valign);
        // The alignment point counts only when one of the alignments is not zero, so the list has
        // 7 numbers without it and 10 with it.
        if (b.text.halign || b.text.valign) add(v, b.text.alignpt);
        // Attributes and their definitions put the tag before the value, as in "TAG=value".
        text = r->hdr.enttype == ADK_TEXT ? std::string(b.text.text)
                                          : std::string(b.text.tag) + "=" + b.text.text;
        break;
    case ADK_TRACE:
    case ADK_SOLID:
    case ADK_FACE3D:
        for (int q = 0; q < 4; ++q)
            add(v, b.face.corner[q]);
        break;
    case ADK_INSERT:
        add(v, b.insert.pt), add(v, b.insert.scale), v.push_back(b.insert.rotation), text = b.insert.name;
        // The casts are needed because a braced list of doubles accepts no integer variable
        // without one.
        v.insert(v.end(),
                 {double(b.insert.cols), double(b.insert.rows), b.insert.colspacing, b.insert.rowspacing});
        break;
    case ADK_POLYLINE:
        // Bits above the low byte are left out of the comparison.
        v.push_back(b.polyline.flags & 0xFF);
        break;
    case ADK_VERTEX:
        add(v, b.vertex.pt), v.push_back(b.vertex.bulge);
        break;
    case ADK_DIMENSION:
        // Only the low three bits, the kind of dimension, are kept: 33 is reported as 1.
        add(v, b.dimension.defpt), add(v, b.dimension.textmid), v.push_back(b.dimension.dimtype & 7);
        text = b.dimension.block;
        break;
    case ADK_VIEWPORT:
        add(v, b.viewport.center), v.push_back(b.viewport.width), v.push_back(b.viewport.height);
        break;
    case ADK_RAY:
    case ADK_XLINE:
        add(v, b.ray.pt), add(v, b.ray.dir);
        break;
    case ADK_MTEXT:
        add(v, b.mtext.pt), v.push_back(b.mtext.height);
        // A long text is spread over the chain, so the pieces are joined from the head on. They
        // get no lines of their own, as entity_lines() descends only into POLYLINE and INSERT.
        for (const AdEntRec* p = r; p; p = p->next)
            text += p->body.mtext.text;
        break;
    case ADK_LEADER:
        v.push_back(b.leader.npoints);
        for (int q = 0; q < b.leader.npoints; ++q)
            add(v, b.leader.pt[q]);
        break;
    case ADK_TOLERANCE:
        add(v, b.tolerance.pt), text = b.tolerance.text;
        break;
    case ADK_MLINE: {
        // The vertex count goes before the coordinates but is known only after the walk, hence the
        // separate list. The head holds no vertex, so the walk starts at the next record; two
        // vertices give 6 doubles and a count of 2.
        std::vector<double> pts;
        for (const AdEntRec* p = r->next; p; p = p->next)
            add(pts, p->body.mlinevertex.pt);
        v.push_back(static_cast<double>(pts.size() / 3));
        v.insert(v.end(), pts.begin(), pts.end());
        break;
    }
    case ADK_SOLID3D:
        text = r->solid_text ? r->solid_text : "";
        break;
    default:
        break;
    }
}

// A raw line feed in a text would break the report line in two. Stepping by 2 passes over the
// backslash and the n just put in.
inline std::string escape_lf(std::string s) {
    for (size_t at = 0; (at = s.find('\n', at)) != std::string::npos; at += 2)
        s.replace(at, 1, "\\n");
    return s;
}

// Appends the E line of r, its X lines, then the lines of its vertices or attributes. space
// overrides the space letter, as for block contents; null takes it from the record. A SEQEND gives
// no line, so its presence in a chain makes no difference to the report.
inline void entity_lines(const AdEntRec* r, const char* space, std::vector<std::string>& out) {
    if (r->hdr.enttype == ADK_SEQEND) return;
    std::vector<double> v;
    std::string text;
    describe(r, v, text);
    // The kinds listed here get no extrusion in their numbers; all others get three more after
    // those of describe(), and some a thickness after that. A LINE thus has 6 + 3 + 1 = 10
    // numbers.
    switch (r->hdr.enttype) {
    case ADK_VERTEX:
    case ADK_SEQEND:
    case ADK_ATTDEF:
    case ADK_VIEWPORT:
    case ADK_LEADER:
    case ADK_MTEXT:
    case ADK_ELLIPSE:
    case ADK_SPLINE:
    case ADK_RAY:
    case ADK_XLINE:
    case ADK_TOLERANCE:
    case ADK_MLINE:
    case ADK_SOLID3D:
    case ADK_REGION:
    case ADK_FACE3D:
    case ADK_DIMENSION:
        break;
    default: {
        // the kinds whose extrusion the kit keeps as the file gives it
        const double up[3] = {0, 0, 1};
        // An extrusion that is not set is reported as 0 0 1, so it compares equal to one that
        // states this default.
        add(v, r->hdr.extrusion_set ? r->hdr.extrusion : up);
    }
    }
    const AdkEntBody& b = r->body;
    switch (r->hdr.enttype) {
    case ADK_LINE:
        v.push_back(b.line.thickness);
        break;
    case ADK_POINT:
        v.push_back(b.point.thickness);
        break;
    case ADK_CIRCLE:
        v.push_back(b.circle.thickness);
        break;
    case ADK_ARC:
        v.push_back(b.arc.thickness);
        break;
    case ADK_TEXT:
        v.push_back(b.text.thickness);
        break;
    case ADK_TRACE:
    case ADK_SOLID:
        v.push_back(b.face.thickness);
        break;
    case ADK_SHAPE:
        v.push_back(b.shape.thickness);
        break;
    case ADK_POLYLINE:
        v.push_back(b.polyline.thickness);
        break;
    default:
        break;
    }
    std::string nums;
    for (double x : v)
        nums += (nums.empty() ? "" : " ") + fmt(x);
    const char* sp = space ? space : (r->hdr.paperspace ? "p" : "m");
    // The text stands last of the seven fields so that it may itself contain '|': the comparison
    // splits into at most 7.
    out.push_back(std::string("E|") + sp + "|" + std::to_string(r->hdr.enttype) + "|" + r->hdr.layer + "|" +
                  std::to_string(r->hdr.color) + "|" + nums + "|" + escape_lf(text));
    // The group code tells which member of the value union is valid, so the ranges must be tested
    // before anything is read. Points give three numbers, and codes not named here are taken as
    // text.
    for (int32_t k = 0; k < r->xdata_count; ++k) {
        const AdXdataItem& x = r->xdata[k];
        std::string val;
        if (x.code >= 1010 && x.code <= 1013)
            val = fmt(x.value.point[0]) + " " + fmt(x.value.point[1]) + " " + fmt(x.value.point[2]);
        else if (x.code >= 1040 && x.code <= 1042)
            val = fmt(x.value.real);
        else if (x.code == 1070)
            val = std::to_string(x.value.i16);
        else if (x.code == 1071)
            val = std::to_string(x.value.i32);
        else if (x.code == 1004) {
            // Room for two hex digits and the terminator; the bytes 0A and FF give "0AFF".
            char h[3];
            for (int32_t q = 0; q < x.length; ++q)
                std::snprintf(h, sizeof h, "%02X", x.value.bytes[q]), val += h;
        } else
            val = x.value.text;
        out.push_back("X|" + std::to_string(x.code) + "|" + val);
    }
    // Children follow their parent directly, each with its own xdata, and inherit the space
    // argument.
    if (r->hdr.enttype == ADK_POLYLINE || r->hdr.enttype == ADK_INSERT) // its vertices, its attributes
        for (const AdEntRec* p = r->next; p; p = p->next)
            entity_lines(p, space, out);
}

// What table_values() of ezdxf_oracle.py gives for an entry.
inline std::string table_values(const AdTblRec& e) {
    // The result is appended to the entry's name, so it starts with '|' or is empty. A layer
    // without a linetype is given as Continuous, which makes an unset name equal to the explicit
    // default. Dashes of 0.5 and -0.25 give "|2|0.5 -0.25".
    switch (e.tabletype) {
    case ADK_TBL_LAYER:
        return "|" + std::to_string(e.u.layer.color) + "|" +
               (e.u.layer.ltype[0] ? e.u.layer.ltype : "Continuous");
    case ADK_TBL_LTYPE: {
        std::string s = "|" + std::to_string(e.u.ltype.ndashes) + "|";
        for (int k = 0; k < e.u.ltype.ndashes; ++k)
            s += (k ? " " : "") + fmt(e.u.ltype.dash[k]);
        return s;
    }
    case ADK_TBL_STYLE:
        return "|" + fmt(e.u.style.width) + "|" + e.u.style.font;
    default:
        return "";
    }
}

// Lets a RecPtr own the head of a chain and release it through the library when a test leaves its
// scope, also on a failed ASSERT.
struct Freer {
    void operator()(AdEntRec* r) const { ad_genFreeEntLst(r); }
};
using RecPtr = std::unique_ptr<AdEntRec, Freer>;
inline RecPtr new_rec() {
    // Zeroed memory matters: the chain, xdata and other pointers start null and the counts at 0.
    return RecPtr(static_cast<AdEntRec*>(std::calloc(1, sizeof(AdEntRec))));
}

// The report of an open read file, as cadxfer delivers it. Fails the test on
// a read that ends with anything but the end code.
// The header variables the report of ezdxf_oracle.py gives.
inline std::vector<std::string> header_lines(const AdHdrVars& h) {
    // The limits are two-dimensional, the insertion base three-dimensional, hence the count.
    auto pts = [](const double* p, int n) {
        std::string s;
        for (int k = 0; k < n; ++k)
            s += (k ? " " : "") + fmt(p[k]);
        return s;
    };
    return {"V|$INSBASE|" + pts(h.insbase, 3),         "V|$LIMMIN|" + pts(h.limmin, 2),
            "V|$LIMMAX|" + pts(h.limmax, 2),           "V|$LTSCALE|" + fmt(h.ltscale),
            "V|$TEXTSIZE|" + fmt(h.textsize),          std::string("V|$CLAYER|") + h.clayer,
            "V|$CECOLOR|" + std::to_string(h.cecolor), "V|$PDMODE|" + std::to_string(h.pdmode),
            std::string("V|$TEXTSTYLE|") + h.textstyle};
}

// Reads in the order header, tables, blocks, entities. The file stays open; closing it is up to
// the caller.
inline std::vector<std::string> cadxfer_report(int32_t file) {
    AdHdrVars* h = nullptr;
    EXPECT_EQ(ad_rdGetHdrVar(file, &h), 0);
    std::vector<std::string> out = header_lines(*h);
    for (int type = 0; type <= 8; ++type) {
        // Starting at -1 keeps the entry loop from running when a failed call leaves n untouched.
        int32_t n = -1;
        AdTblRec** e = nullptr;
        EXPECT_EQ(ad_rdGetTbl(file, type, &n, &e), 0);
        for (int32_t k = 0; k < n; ++k) {
            out.push_back("T|" + std::to_string(type) + "|" + e[k]->name + table_values(*e[k]));
            // The entries and the array that holds them are separate allocations handed to the
            // caller, so each entry is freed before the array.
            std::free(e[k]);
        }
        std::free(e);
    }
    EXPECT_EQ(ad_rdInitGetNextBlock(file), 0);
    AdBlockRec* b = nullptr;
    int rc;
    while ((rc = ad_rdGetNextBlock(file, &b)) == 0) {
        // A return of 0 may come without a block, which is passed over and does not end the loop.
        if (!b) continue;
        std::vector<std::string> ents;
        for (AdBlockNode* n = b->entities; n; n = n->next)
            entity_lines(n->first, "b", ents);
        // The number is that of report lines, not of entities, so the contents are collected
        // first. A block of one LINE with two xdata items gives 3.
        out.push_back(std::string("B|") + b->hdr.name + "|" + std::to_string(ents.size()));
        out.insert(out.end(), ents.begin(), ents.end());
        ad_genFreeBlock(b);
    }
    // The loop stops at any nonzero code; only -1 is the regular end, so another code shows a read
    // that broke off.
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(ad_rdInitGetNext(file), 0);
    for (;;) {
        // A fresh zeroed record for each read keeps chains and xdata of the previous entity out of
        // this one. It is allocated before the outcome is known, so the ending path has to free it
        // too.
        AdEntRec* r = static_cast<AdEntRec*>(std::calloc(1, sizeof(AdEntRec)));
        rc = ad_rdGetNext(file, nullptr, r);
        if (rc != 0) {
            ad_genFreeEntLst(r);
            break;
        }
        entity_lines(r, nullptr, out);
        ad_genFreeEntLst(r);
    }
    EXPECT_EQ(rc, -1);
    return out;
}

inline std::vector<std::string> cadxfer_report(const std::string& path) {
    int32_t f = 0;
    EXPECT_EQ(ad_rdOpenFile(path.c_str(), &f), 0) << path;
    // EXPECT_EQ does not stop the function, so a file that failed to open has to be turned away
    // here.
    if (!f) return {};
    auto out = cadxfer_report(f);
    ad_rdCloseFile(f);
    return out;
}

inline std::string upper(std::string s) {
    // The cast to unsigned char is required: toupper() is undefined for the negative values a
    // signed char may hold.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// True when each field between single spaces is read by strtod() to its end. "1 2.5" passes; "1
// 2" does not, because the double space leaves an empty field. Text that merely looks like a
// number, such as "12", passes as well.
inline bool is_number_list(const std::string& s) {
    if (s.empty()) return false;
    for (const std::string& w : split(s, ' ')) {
        char* end = nullptr;
        std::strtod(w.c_str(), &end);
        // An empty field needs its own test, since strtod() then stops at the terminator just as
        // after a full read.
        if (w.empty() || *end) return false;
    }
    return true;
}

inline bool numbers_close(const std::string& a, const std::string& b, double tol) {
    auto x = split(a, ' '), y = split(b, ' ');
    // split() turns an empty string into one empty field, which strtod() would read as 0, so an
    // empty list could otherwise match "0".
    if (a.empty() || b.empty()) return a == b;
    if (x.size() != y.size()) return false;
    for (size_t k = 0; k < x.size(); ++k) {
        double p = std::strtod(x[k].c_str(), nullptr), q = std::strtod(y[k].c_str(), nullptr);
        // The scale is the size of the second value, but at least 1. With tol 1e-9 a value near
        // 1000 may differ by 1e-6, one near 0.001 by 1e-9.
        if (std::fabs(p - q) > tol * std::max(1.0, std::fabs(q))) return false;
    }
    return true;
}

// Compares two reports: table names as sets per type (without case), every
// other line in order, numbers within tol (relative above 1).
inline void expect_reports_match(const std::vector<std::string>& expected,
                                 const std::vector<std::string>& actual, double tol,
                                 const std::string& what) {
    // Sets make the order and repetition of table entries irrelevant. The stored string is the
    // name with its values, upper-cased as a whole, so numbers in table entries must agree digit
    // for digit; tol does not apply to them.
    std::map<std::string, std::set<std::string>> te, ta;
    std::vector<std::string> le, la;
    for (const auto& l : expected)
        if (l.rfind("T|", 0) == 0)
            te[split(l, '|')[1]].insert(upper(split(l, '|', 3)[2]));
        else if (l.rfind("E|", 0) == 0 || l.rfind("X|", 0) == 0 || l.rfind("B|", 0) == 0)
            le.push_back(l);
    for (const auto& l : actual)
        if (l.rfind("T|", 0) == 0)
            ta[split(l, '|')[1]].insert(upper(split(l, '|', 3)[2]));
        else if (l.rfind("E|", 0) == 0 || l.rfind("X|", 0) == 0 || l.rfind("B|", 0) == 0)
            la.push_back(l);
    EXPECT_EQ(te, ta) << what << ": table entries";
    // ASSERT leaves the function on unequal sizes, which keeps la[k] in range below and avoids a
    // flood of shifted mismatches.
    ASSERT_EQ(le.size(), la.size()) << what << ": number of lines";
    for (size_t k = 0; k < le.size(); ++k) {
        auto e = split(le[k], '|', 7), a = split(la[k], '|', 7);
        // Equal field counts are checked first, so that the indexes used on one side hold for the
        // other.
        bool same = e.size() == a.size() && e[0] == a[0];
        // Layer names are compared without case and numbers within tol; space, kind, color and
        // text must be identical.
        if (same && e[0] == "E")
            same = e[1] == a[1] && e[2] == a[2] && upper(e[3]) == upper(a[3]) && e[4] == a[4] &&
                   numbers_close(e[5], a[5], tol) && e[6] == a[6];
        else if (same && e[0] == "V")
            same = e[1] == a[1] &&
                   (is_number_list(e[2]) ? numbers_close(e[2], a[2], tol) : upper(e[2]) == upper(a[2]));
        else if (same && e[0] == "X")
            same = e[1] == a[1] && (is_number_list(e[2]) ? numbers_close(e[2], a[2], tol) : e[2] == a[2]);
        else if (same)
            same = e == a;
        // EXPECT keeps going, so one run shows every line that differs.
        EXPECT_TRUE(same) << what << " line " << k << "\n expected: " << le[k] << "\n actual:   " << la[k];
    }
}

} // namespace cadtest
