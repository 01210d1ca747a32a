// Drawings read whole through cadxfer and written again as R12 DXF, read by
// ezdxf (with its audit) and by the file's own groups: attributes stay with
// their INSERTs, a SEQEND closes only its sequence, paper-space viewports
// carry the view data R12 files keep with them.
#include "build.h"

using namespace cadtest;

namespace {

using Copies = ReadWrite;

// Six decimals: a value comes back within half a unit of the last digit.
constexpr double kSixDecimals = 5e-7;

std::string fixture(const std::string& name) {
    return std::string(CADXFER_FIXTURE_DIR) + "/" + name;
}

std::string notes_of(const EzdxfView& v) {
    std::string s;
    for (const auto& n : v.notes)
        s += n + "\n";
    return s;
}

} // namespace

// Three INSERTs with two attributes each: the copy audits clean, every
// attribute keeps its tag, value and place, and every INSERT its SEQEND.
TEST_F(Copies, AttributedInsertsKeepTheirAttributes) {
    const std::string src = fixture("ezdxf_attributes.dxf"), dst = scratch("attributes_copy.dxf");
    copy_drawing(src, dst, AD_KIND_DXF);
    EzdxfView original = ezdxf_view(src), copy = ezdxf_view(dst);
    EXPECT_EQ(copy.audit, "A|0|0") << notes_of(copy);
    EXPECT_EQ(copy.sequences, "Q|3|3|0|0");
    size_t attribs = 0;
    for (const auto& l : copy.report)
        attribs += l.rfind("E|m|16|", 0) == 0;
    EXPECT_EQ(attribs, 6u);
    expect_reports_match(original.report, copy.report, kSixDecimals, dst);
}

// POLYLINEs and attributed INSERTs in model space, paper space and blocks:
// each closed by one SEQEND and no SEQEND beside them. ezdxf audits the copy
// as it audits its own file of the drawing (ezdxf_own_audit).
TEST_F(Copies, SeqendsCloseOnlyTheirSequencesInEverySpaceAndBlock) {
    const std::string src = fixture("ezdxf_sequences.dxf"), dst = scratch("sequences_copy.dxf");
    copy_drawing(src, dst, AD_KIND_DXF);
    EzdxfView original = ezdxf_view(src), copy = ezdxf_view(dst);
    ASSERT_EQ(original.sequences, "Q|7|7|0|0");
    EXPECT_EQ(copy.sequences, original.sequences);
    EXPECT_EQ(copy.audit, original.audit) << notes_of(copy);
    EXPECT_EQ(copy.audit + "\n", ezdxf_own_audit(dst));
    expect_reports_match(original.report, copy.report, kSixDecimals, dst);
}

// Viewports written from records alone get the view data of the
// application ACAD that R12 files carry; ezdxf opens the file, and the
// data is kept, not doubled, when the file is read and written again.
TEST_F(Copies, PaperSpaceViewportsCarryTheirViewData) {
    const std::string path = scratch("viewports.dxf"), again = scratch("viewports_again.dxf");
    int32_t f = 0;
    ASSERT_EQ(ad_wrtOpenFile(path.c_str(), &f, AD_KIND_DXF), 0);
    ASSERT_EQ(ad_wrtPutHdrVar(f, nullptr, AD_KIND_DXF), 0);
    ASSERT_EQ(ad_wrtInitEntitySection(f), 0);
    const double sizes[2][4] = {{5.5, 4.25, 11, 8.5}, {3, 2, 4, 3}}; // centre, width, height
    for (int k = 0; k < 2; ++k) {
        RecPtr v(rec(ADK_VIEWPORT));
        v->hdr.paperspace = 1;
        set_point(v->body.viewport.center, {sizes[k][0], sizes[k][1], 0});
        v->body.viewport.width = sizes[k][2], v->body.viewport.height = sizes[k][3];
        v->body.viewport.vpid = int16_t(k + 1), v->body.viewport.status = int16_t(k + 1);
        ASSERT_EQ(ad_wrtPutThis(f, v.get()), 0);
    }
    ASSERT_EQ(ad_wrtCloseFile(f), 0);
    copy_drawing(path, again, AD_KIND_DXF);
    for (const std::string& p : {path, again}) {
        // ezdxf opens it and finds the viewports where they were written
        EzdxfView v = ezdxf_view(p);
        EXPECT_EQ(v.audit, "A|0|0") << p << "\n" << notes_of(v);
        std::vector<std::string> ports;
        for (const auto& l : v.report)
            if (l.rfind("E|p|24|", 0) == 0) ports.push_back(split(l, '|', 7)[5]);
        ASSERT_EQ(ports.size(), 2u) << p;
        // cadxfer reads each with one view data: its own centre and height
        int32_t in = 0;
        ASSERT_EQ(ad_rdOpenFile(p.c_str(), &in), 0);
        ASSERT_EQ(ad_rdInitGetNext(in), 0);
        for (int k = 0; k < 2; ++k) {
            const std::string want =
                fmt(sizes[k][0]) + " " + fmt(sizes[k][1]) + " 0 " + fmt(sizes[k][2]) + " " + fmt(sizes[k][3]);
            EXPECT_TRUE(numbers_close(ports[size_t(k)], want, kSixDecimals)) << ports[size_t(k)];
            RecPtr r = new_rec();
            ASSERT_EQ(ad_rdGetNext(in, nullptr, r.get()), 0);
            ASSERT_EQ(r->hdr.enttype, ADK_VIEWPORT);
            std::vector<std::string> items;
            for (int32_t q = 0; q < r->xdata_count; ++q) {
                const AdXdataItem& x = r->xdata[q];
                items.push_back(std::to_string(x.code) + " " +
                                (x.code == 1040   ? fmt(x.value.real)
                                 : x.code == 1070 ? std::to_string(x.value.i16)
                                                  : std::string(x.value.text)));
            }
            ASSERT_GE(items.size(), 13u) << p;
            EXPECT_EQ(std::count(items.begin(), items.end(), "1001 ACAD"), 1) << p;
            // ACAD, MVIEW, {, version, target, direction, twist, then the view's height and centre
            EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + 4),
                      (std::vector<std::string>{"1001 ACAD", "1000 MVIEW", "1002 {", "1070 16"}));
            EXPECT_EQ(std::vector<std::string>(items.begin() + 7, items.begin() + 10),
                      (std::vector<std::string>{"1040 " + fmt(sizes[k][3]), "1040 " + fmt(sizes[k][0]),
                                                "1040 " + fmt(sizes[k][1])}));
            EXPECT_EQ(items.back(), "1002 }");
        }
        ad_rdCloseFile(in);
    }
}
