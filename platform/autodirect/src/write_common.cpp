/*
 * Groups what a drawing writer needs around its encoding: checks on the caller's structs, the
 * growth of a bounding box, and the output file itself. The checks refuse kinds outside the R12
 * set, text without a terminator and non-finite reals, and only check_r12 gives a reason. TempFile
 * writes to a temporary name beside the target and renames it over the target once all bytes are
 * synced. Its order is create, then commit, with drop to abandon the work; the two strings and the
 * stream it holds tell each step what is left to clean up.
 */
#include "write_common.h"

#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace adk::detail {

// Text longer than ADK_REASON_SIZE is cut and still terminated. Passing it through "%s" keeps a
// percent sign in it from being read as a format.
void say(char* reason, const std::string& what) {
    std::snprintf(reason, ADK_REASON_SIZE, "%s", what.c_str());
}

// The search stays within the array's n bytes, so an array filled to its last byte gives false
// instead of being read past its end.
bool terminated(const char* s, size_t n) {
    return std::memchr(s, 0, n) != nullptr;
}

bool finite(const double* v, size_t n) {
    for (size_t k = 0; k < n; ++k)
        if (!std::isfinite(v[k])) return false;
    return true;
}

bool r12_kind(int t) {
    switch (t) {
    case ADK_LINE:
    case ADK_POINT:
    case ADK_CIRCLE:
    case ADK_SHAPE:
    case ADK_TEXT:
    case ADK_ARC:
    case ADK_TRACE:
    case ADK_SOLID:
    case ADK_ENDBLK:
    case ADK_INSERT:
    case ADK_ATTDEF:
    case ADK_ATTRIB:
    case ADK_SEQEND:
    case ADK_POLYLINE:
    case ADK_VERTEX:
    case ADK_LINE3D:
    case ADK_FACE3D:
    case ADK_DIMENSION:
    case ADK_VIEWPORT:
        return true;
    default:
        return false;
    }
}

// Expands to two arguments, the pointer and the count, for finite. It fits only a struct made up
// wholly of doubles.
#define DOUBLES(x) reinterpret_cast<const double*>(&(x)), sizeof(x) / sizeof(double)

// Returns 0, or -1 with the reason set. The kind is tested first because it decides which member
// of the body union is read below.
int check_r12(const AdkEntHeader* h, const AdkEntBody* b, const char* format, char* reason) {
    if (!r12_kind(h->enttype)) return say(reason, std::string("kind not held by ") + format), -1;
    if (!terminated(h->layer, sizeof h->layer) || !terminated(h->ltype, sizeof h->ltype))
        return say(reason, "name without its end"), -1;
    if (h->extrusion_set && !finite(h->extrusion, 3)) return say(reason, "non-finite real"), -1;
    bool ok = true, texts = true;
    switch (h->enttype) {
    case ADK_LINE:
    case ADK_LINE3D:
        ok = finite(DOUBLES(b->line));
        break;
    case ADK_POINT:
        ok = finite(DOUBLES(b->point));
        break;
    case ADK_CIRCLE:
        ok = finite(DOUBLES(b->circle));
        break;
    case ADK_ARC:
        ok = finite(DOUBLES(b->arc));
        break;
    case ADK_SHAPE:
        ok = finite(b->shape.pt, 8);
        texts = terminated(b->shape.name, sizeof b->shape.name);
        break;
    case ADK_TEXT:
    case ADK_ATTDEF:
    case ADK_ATTRIB: {
        const AdkText& t = b->text;
        // The number is a run of consecutive doubles starting at the named field, here and in the
        // cases like it, so reordering or adding fields in these structs means revisiting the
        // counts.
        ok = finite(t.pt, 11);
        texts = terminated(t.style, sizeof t.style) && terminated(t.text, sizeof t.text) &&
                terminated(t.tag, sizeof t.tag) && terminated(t.prompt, sizeof t.prompt);
        break;
    }
    case ADK_TRACE:
    case ADK_SOLID:
    case ADK_FACE3D:
        ok = finite(&b->face.corner[0][0], 13);
        break;
    case ADK_INSERT:
        ok = finite(b->insert.pt, 9);
        texts = terminated(b->insert.name, sizeof b->insert.name);
        break;
    case ADK_POLYLINE:
        ok = finite(b->polyline.elevation, 6);
        break;
    case ADK_VERTEX:
        ok = finite(b->vertex.pt, 7);
        break;
    case ADK_DIMENSION: {
        const AdkDimension& d = b->dimension;
        ok = finite(d.defpt, 25);
        texts = terminated(d.block, sizeof d.block) && terminated(d.style, sizeof d.style) &&
                terminated(d.text, sizeof d.text);
        break;
    }
    case ADK_VIEWPORT:
        ok = finite(b->viewport.center, 5);
        break;
    // Only ADK_ENDBLK and ADK_SEQEND arrive here, and nothing in their body is examined.
    default:
        break;
    }
    if (!ok) return say(reason, "non-finite real"), -1;
    if (!texts) return say(reason, "text without its end"), -1;
    return 0;
}

// Unlike check_r12 it gives no reason, just false; a table type not named here is refused too.
bool table_entry_ok(const AdkTableEntry* e) {
    if (!terminated(e->name, sizeof e->name)) return false;
    // only the style of a shape file may go without a name
    if (!e->name[0] && !(e->tabletype == ADK_TBL_STYLE && (e->flags & 1))) return false;
    const auto& u = e->u;
    switch (e->tabletype) {
    // The reals are checked in full whatever ndashes says, so dash slots not in use must be finite
    // as well.
    case ADK_TBL_LTYPE:
        return terminated(u.ltype.description, sizeof u.ltype.description) &&
               finite(&u.ltype.patternlen, 13) && u.ltype.ndashes >= 0 && u.ltype.ndashes <= 12;
    case ADK_TBL_LAYER:
        return terminated(u.layer.ltype, sizeof u.layer.ltype);
    case ADK_TBL_STYLE:
        return finite(&u.style.height, 4) && terminated(u.style.font, sizeof u.style.font) &&
               terminated(u.style.bigfont, sizeof u.style.bigfont);
    case ADK_TBL_UCS:
        return finite(u.ucs.origin, 9);
    case ADK_TBL_VIEW:
        return finite(u.view.center, 14);
    case ADK_TBL_VPORT:
        return finite(u.vport.lowerleft, 23);
    case ADK_TBL_DIMSTYLE:
        return finite(&u.dimstyle.dimscale, 8) && terminated(u.dimstyle.dimpost, sizeof u.dimstyle.dimpost) &&
               terminated(u.dimstyle.dimblk, sizeof u.dimstyle.dimblk);
    default:
        return e->tabletype == ADK_TBL_APPID;
    }
}

bool xdata_ok(const AdkXdataItem* x, int32_t n) {
    for (int32_t k = 0; k < n; ++k) {
        const AdkXdataItem& it = x[k];
        int c = it.code;
        if (c == 1004) {
            if (it.length < 0 || it.length > 127) return false;
        } else if (c >= 1010 && c <= 1013) {
            if (!finite(it.value.point, 3)) return false;
        } else if (c >= 1040 && c <= 1042) {
            // Codes 1070 and 1071, next, need no test of their value; a code outside these
            // branches fails the whole list.
            if (!std::isfinite(it.value.real)) return false;
        } else if (c == 1070 || c == 1071) {
        } else if (c == 1000 || c == 1001 || c == 1002 || c == 1003 || c == 1005) {
            if (!terminated(it.value.text, sizeof it.value.text)) return false;
        } else {
            return false;
        }
    }
    // An empty list passes without x being touched; any other must open with a 1001 item.
    return n == 0 || x[0].code == 1001;
}

namespace {
// The radius widens x and y only. A centre of (5, 5, 0) with r = 2 stretches the box to (3, 3, 0)
// and (7, 7, 0).
void grow(double* lo, double* hi, const double* p, double r = 0) {
    for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], p[a] - (a < 2 ? r : 0));
        hi[a] = std::max(hi[a], p[a] + (a < 2 ? r : 0));
    }
}
} // namespace

// Only widens lo and hi, so the caller must set them to starting values first. Texts, inserts and
// shapes count by their insertion point alone, and kinds without a case leave the box unchanged.
void grow_extents(const AdkEntHeader& h, const AdkEntBody& b, double* lo, double* hi) {
    switch (h.enttype) {
    case ADK_LINE:
    case ADK_LINE3D:
        grow(lo, hi, b.line.start), grow(lo, hi, b.line.end);
        break;
    case ADK_POINT:
        grow(lo, hi, b.point.pt);
        break;
    case ADK_CIRCLE:
        grow(lo, hi, b.circle.center, std::fabs(b.circle.radius));
        break;
    case ADK_ARC:
        // Takes the box of the whole circle, which can be larger than the arc's own.
        grow(lo, hi, b.arc.center, std::fabs(b.arc.radius));
        break;
    case ADK_SHAPE:
        grow(lo, hi, b.shape.pt);
        break;
    case ADK_TEXT:
    case ADK_ATTDEF:
    case ADK_ATTRIB:
        grow(lo, hi, b.text.pt);
        break;
    case ADK_TRACE:
    case ADK_SOLID:
    case ADK_FACE3D:
        for (const auto& c : b.face.corner)
            grow(lo, hi, c);
        break;
    case ADK_INSERT:
        grow(lo, hi, b.insert.pt);
        break;
    case ADK_VERTEX:
        // not the face records of a face mesh
        if (!(b.vertex.flags & 128 && !(b.vertex.flags & 64))) grow(lo, hi, b.vertex.pt);
        break;
    case ADK_DIMENSION:
        grow(lo, hi, b.dimension.defpt);
        break;
    default:
        break;
    }
}

bool TempFile::create(const char* target, char* reason) {
    path = target;
    // Being in the target's directory keeps the later rename within one file system. mkstemp
    // replaces the X's in this string in place.
    temp = path + ".tmpXXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0 || !(out = fdopen(fd, "wb"))) {
        // Until fdopen succeeds the descriptor belongs to nobody else, so it is closed here.
        // Clearing temp then tells drop there is no file to remove.
        if (fd >= 0) close(fd), unlink(temp.c_str());
        temp.clear();
        std::snprintf(reason, ADK_REASON_SIZE, "cannot create a file beside %s", target);
        return false;
    }
    // the finished file gets the mode a plain creation gives, not mkstemp's 0600
    mode_t mask = umask(0);
    // The mask can only be read by setting it, hence the immediate restore. With a mask of 022 the
    // file gets 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    return true;
}

// Needs a successful create before it. The parts are written in order, and an empty one counts as
// written.
bool TempFile::commit(std::initializer_list<const std::string*> parts, char* reason) {
    bool ok = true;
    for (const std::string* p : parts)
        ok = ok && std::fwrite(p->data(), 1, p->size(), out) == p->size();
    // fflush must come first: fsync reaches only what has already left the stream's buffer.
    ok = ok && std::fflush(out) == 0 && fsync(fileno(out)) == 0;
    // fclose stands on the left so that the stream is closed even after a failed write; nulling
    // out then keeps drop from closing it twice.
    ok = std::fclose(out) == 0 && ok;
    out = nullptr;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::snprintf(reason, ADK_REASON_SIZE, "cannot write %s", path.c_str());
        drop();
        return false;
    }
    // The temporary name no longer exists after the rename, so a later drop must find nothing to
    // unlink.
    temp.clear();
    return true;
}

// Works from any state, since each member is reset once dealt with; a second call does nothing.
void TempFile::drop() {
    if (out) std::fclose(out);
    out = nullptr;
    if (!temp.empty()) unlink(temp.c_str());
    temp.clear();
}

} // namespace adk::detail
