// What the kit reads of an AC1009 DWG file, in the line form of the
// independent reader (dwg_oracle.mjs, run through node), and the comparison
// of the two. The including target defines DWG_ORACLE (the script) and
// DWG_ORACLE_PACKAGE (the installed package's folder).
#pragma once

#include "command_output.h"
#include "sorrelin/autodirect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace dwgoracle {

inline std::string num(double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.17g", v);
    return b;
}

// Our reading of a file in the oracle's line form.
inline std::vector<std::string> ours(const std::string& path, std::string& error) {
    std::vector<std::string> out;
    AdkHeaderVars h;
    int32_t f = adk_rd_open(path.c_str(), &h);
    if (!f) {
        error = adk_last_error();
        return out;
    }
    auto pts = [](std::initializer_list<double> v) {
        std::string s;
        for (double x : v)
            s += (s.empty() ? "" : ",") + num(x);
        return s;
    };
    out.push_back("H|" + pts({h.extmin[0], h.extmin[1], h.extmin[2]}) + "|" +
                  pts({h.extmax[0], h.extmax[1], h.extmax[2]}) + "|" +
                  pts({h.insbase[0], h.insbase[1], h.insbase[2]}) + "|" + pts({h.limmin[0], h.limmin[1]}) +
                  "|" + pts({h.limmax[0], h.limmax[1]}) + "|" +
                  pts({h.ltscale, h.textsize, h.tracewid, h.pdsize, h.angbase * M_PI / 180}) + "|" +
                  pts({double(h.cecolor), double(h.orthomode), double(h.fillmode), double(h.pdmode),
                       double(h.lunits), double(h.luprec), double(h.aunits), double(h.auprec),
                       double(h.tilemode), double(h.angdir), double(h.attmode)}));
    int32_t count = 0;
    AdkTableEntry te;
    adk_rd_table_begin(f, ADK_TBL_LAYER, &count);
    while (adk_rd_table_next(f, &te) == 0)
        out.push_back(std::string("L|") + te.name + "|" + std::to_string(te.u.layer.color));
    adk_rd_table_begin(f, ADK_TBL_STYLE, &count);
    while (adk_rd_table_next(f, &te) == 0) {
        const AdkStyleEntry& s = te.u.style;
        out.push_back(std::string("S|") + te.name + "|" +
                      pts({s.height, s.width, s.oblique * M_PI / 180, s.lastheight}) + "|" + s.font + "|" +
                      s.bigfont);
    }
    adk_rd_table_begin(f, ADK_TBL_LTYPE, &count);
    while (adk_rd_table_next(f, &te) == 0)
        out.push_back(std::string("T|") + te.name + "|" + te.u.ltype.description + "|" +
                      pts({te.u.ltype.patternlen}));
    adk_rd_table_begin(f, ADK_TBL_VPORT, &count);
    while (adk_rd_table_next(f, &te) == 0) {
        const AdkVportEntry& v = te.u.vport;
        out.push_back(std::string("V|") + te.name + "|" +
                      pts({v.lowerleft[0], v.lowerleft[1], v.upperright[0], v.upperright[1], v.center[0],
                           v.center[1], v.height, v.aspect, v.lens, v.snapspacing[0], v.snapspacing[1],
                           v.gridspacing[0], v.gridspacing[1], v.dir[0], v.dir[1], v.dir[2]}));
    }
    adk_rd_table_begin(f, ADK_TBL_DIMSTYLE, &count);
    while (adk_rd_table_next(f, &te) == 0) {
        const AdkDimstyleEntry& m = te.u.dimstyle;
        out.push_back(std::string("D|") + te.name + "|" +
                      pts({m.dimscale, m.dimasz, m.dimexo, m.dimdli, m.dimexe, m.dimtxt, m.dimcen, m.dimtsz,
                           double(m.dimtih), double(m.dimtoh), double(m.dimtad)}));
    }
    // Handles in hexadecimal as the oracle gives them, "-" for a file that
    // keeps none.
    auto handle = [&](const AdkEntHeader& e) -> std::string {
        if (!h.handling) return "-";
        uint64_t v = 0;
        for (uint8_t b : e.handle)
            v = v << 8 | b;
        char hex[24];
        std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(v));
        return hex;
    };
    auto entities = [&] {
        const double r = M_PI / 180;
        while (adk_rd_entity_next(f) == 0) {
            const AdkEntHeader& e = *adk_cur_header();
            const AdkEntBody& b = *adk_cur_body();
            std::string v;
            switch (e.enttype) {
            case ADK_LINE:
                v = pts({b.line.start[0], b.line.start[1], b.line.start[2], b.line.end[0], b.line.end[1],
                         b.line.end[2]});
                break;
            case ADK_POINT:
                v = pts({b.point.pt[0], b.point.pt[1], b.point.pt[2]});
                break;
            case ADK_CIRCLE:
                v = pts({b.circle.center[0], b.circle.center[1], b.circle.radius});
                break;
            case ADK_ARC:
                v = pts({b.arc.center[0], b.arc.center[1], b.arc.radius, b.arc.startangle * r,
                         b.arc.endangle * r});
                break;
            case ADK_TEXT:
                v = pts({b.text.pt[0], b.text.pt[1], b.text.height, double(b.text.halign)}) + "," +
                    b.text.text;
                break;
            case ADK_SHAPE:
                v = pts({b.shape.pt[0], b.shape.pt[1], b.shape.size});
                break;
            case ADK_FACE3D: {
                const auto& c = b.face.corner;
                v = pts({c[0][0], c[0][1], c[0][2], c[1][0], c[1][1], c[1][2], c[2][0], c[2][1], c[2][2],
                         c[3][0], c[3][1], c[3][2]});
                break;
            }
            case ADK_INSERT:
                v = pts({b.insert.pt[0], b.insert.pt[1], b.insert.scale[0], b.insert.scale[1],
                         b.insert.scale[2], b.insert.rotation * r});
                break;
            case ADK_DIMENSION:
                v = pts({b.dimension.defpt[0], b.dimension.defpt[1], b.dimension.defpt[2],
                         b.dimension.textmid[0], b.dimension.textmid[1]});
                break;
            case ADK_POLYLINE:
                v = std::to_string(b.polyline.flags);
                break;
            case ADK_VERTEX:
                v = pts({b.vertex.pt[0], b.vertex.pt[1], b.vertex.bulge, double(b.vertex.flags)});
                break;
            default:
                continue;
            }
            out.push_back("E|" + std::to_string(e.enttype) + "|" + e.layer + "|" + handle(e) + "|" + v);
        }
    };
    AdkBlockHeader bh;
    adk_rd_blocks_begin(f);
    while (adk_rd_block_next(f, &bh) == 0) {
        out.push_back(std::string("B|") + bh.name + "|" + std::to_string(bh.flags) + "|" +
                      pts({bh.base[0], bh.base[1], bh.base[2]}));
        adk_rd_block_entities(f);
        entities();
        adk_rd_block_end(f);
    }
    adk_rd_entities_begin(f);
    entities();
    adk_rd_close(f);
    return out;
}

inline bool close_enough(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::stringstream sa(a), sb(b);
    std::string x, y;
    while (std::getline(sa, x, ','), std::getline(sb, y, ',')) {
        if (sa.fail() != sb.fail()) return false;
        if (sa.fail()) return true;
        char *ea, *eb;
        double va = std::strtod(x.c_str(), &ea), vb = std::strtod(y.c_str(), &eb);
        if (*ea || *eb ? x != y : std::fabs(va - vb) > 1e-9 * std::max(1.0, std::fabs(va))) return false;
    }
    return sa.fail() && sb.fail();
}

inline std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> v;
    std::stringstream in(s);
    std::string f;
    while (std::getline(in, f, '|'))
        v.push_back(f);
    return v;
}

// The independent reader's lines of each file, by file name.
inline std::map<std::string, std::vector<std::string>> theirs(const std::vector<std::string>& files) {
    std::string cmd = "node " + std::string(DWG_ORACLE) + " " + DWG_ORACLE_PACKAGE;
    for (const auto& f : files)
        cmd += " " + f;
    std::map<std::string, std::vector<std::string>> out;
    std::string cur;
    std::stringstream in(testsupport::command_output(cmd));
    for (std::string l; std::getline(in, l);)
        if (l.rfind("F|", 0) == 0)
            cur = l.substr(2);
        else if (!cur.empty())
            out[cur].push_back(l);
    return out;
}

inline std::vector<std::string> split(const std::string& s);

// The line without its handle field (an entity's fourth).
inline std::string without_handle(const std::string& line) {
    auto f = split(line);
    if (f.size() < 5 || f[0] != "E") return line;
    return f[0] + "|" + f[1] + "|" + f[2] + "|" + f[4];
}

// Mends the independent reader's lines of a file where it errs. It hands
// out erased entities too (INSERT1's entity section begins with an erased
// LINE), and it does not follow JUMP1's jump back from the extra entity
// section, so its closed polyline there comes without the three vertices
// that lie in the entity section. (Neither file keeps handles.)
inline void mend(const std::string& name, std::vector<std::string>& t) {
    auto find = [&](const std::string& line) {
        return std::find_if(t.begin(), t.end(),
                            [&](const std::string& l) { return without_handle(l) == line; });
    };
    if (name == "INSERT1.DWG") {
        auto at = find("E|1|0|6,1,1,7,2,2");
        ASSERT_NE(at, t.end()) << name;
        t.erase(at);
    }
    if (name == "JUMP1.DWG") {
        auto pl = find("E|19|0|1");
        ASSERT_NE(pl, t.end());
        t.insert(pl + 1, {"E|20|0|-|0,0,0,0", "E|20|0|-|1,1,0,0", "E|20|0|-|1,0,0,0"});
    }
}

// The independent reader puts a layer "0" of its own before the file's
// layers and takes an entity's layer number as a position in that list, so
// that it names for number k > 0 the file's layer k - 1 (a dimension
// block's points on DEFPOINTS come as on layer 0). Where its layer is the
// one this shift gives for the layer in mine, it is taken as mine.
inline void mend_layers(const std::vector<std::string>& mine, std::vector<std::string>& t) {
    std::vector<std::string> layers;
    for (const auto& l : mine)
        if (l.rfind("L|", 0) == 0) layers.push_back(split(l)[1]);
    for (size_t i = 0; i < mine.size() && i < t.size(); ++i) {
        auto a = split(mine[i]), b = split(t[i]);
        if (a.size() < 3 || b.size() < 3 || a[0] != "E" || b[0] != "E" || a[2] == b[2]) continue;
        auto k = std::find(layers.begin(), layers.end(), a[2]) - layers.begin();
        if (k > 0 && static_cast<size_t>(k) <= layers.size() && layers[k - 1] == b[2])
            t[i].replace(t[i].find('|', 2) + 1, b[2].size(), a[2]);
    }
}

// Line for line, numbers to 1e-9 relative; entity handles equal where both
// sides give one (unless handles is false: a copy takes fresh ones).
inline void expect_match(const std::vector<std::string>& mine, const std::vector<std::string>& t,
                         const std::string& name, bool handles = true) {
    ASSERT_EQ(mine.size(), t.size()) << name;
    for (size_t i = 0; i < t.size(); ++i) {
        auto a = split(mine[i]), b = split(t[i]);
        ASSERT_EQ(a.size(), b.size()) << name << ": " << mine[i] << " / " << t[i];
        for (size_t k = 0; k < a.size(); ++k) {
            if (a[0] == "E" && k == 3) {
                if (handles && a[k] != "-" && b[k] != "-") {
                    EXPECT_EQ(a[k], b[k]) << name << ": handle of " << mine[i];
                }
                continue;
            }
            EXPECT_TRUE(close_enough(a[k], b[k])) << name << ": " << mine[i] << " / " << t[i];
        }
    }
}

} // namespace dwgoracle
