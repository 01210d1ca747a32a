// The read side on small drawings that show one behaviour each: chains,
// codes, the records' pointers, the use count and bad input.
#include "build.h"

#include "sorrelin/autodirect.h"
#include "sorrelin/autodirect/testing.h"

using namespace cadtest;

namespace {

// A test builds a drawing, passes it to open and reads through the returned handle. The fixture
// keeps that handle in file_ and closes it even when an ASSERT leaves the test early.
class DxfReading : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(ad_genInitRead(), 0); }
    void TearDown() override {
        // Clears a failure that a test armed but did not use up, so that it cannot strike the next
        // test.
        adk_testing_fail_read(0);
        if (file_) ad_rdCloseFile(file_);
        ad_genQuitRead();
    }
    // Also starts the entity walk, so tests can call ad_rdGetNext at once. The checks are EXPECT
    // because ASSERT returns without a value and would not compile in a function that returns one.
    int32_t open(const Dxf& d, const char* name) {
        std::string path = d.write(name);
        EXPECT_EQ(ad_rdOpenFile(path.c_str(), &file_), 0) << adk_last_error();
        EXPECT_EQ(ad_rdInitGetNext(file_), 0);
        return file_;
    }
    int32_t file_ = 0;
};

Dxf entities() {
    return Dxf().section("ENTITIES");
}

// Adds no SEQEND; the caller decides whether the chain gets one. Vertex k lies at (k, 2k), so the
// third is at (2, 4). The reference returned lets further groups be chained on.
Dxf& polyline(Dxf& d, int vertices) {
    d.ent("POLYLINE").g(66, 1).pt(10, 0, 0).g(70, 0);
    for (int k = 0; k < vertices; ++k)
        d.ent("VERTEX").pt(10, k, 2 * k);
    return d;
}

// Counts the head too: a polyline with three vertices gives 4, a null pointer 0.
int chain_length(const AdEntRec* r) {
    int n = 0;
    for (; r; r = r->next)
        ++n;
    return n;
}

} // namespace

TEST_F(DxfReading, PolylineOfThreeVerticesIsOneChainOfFourWithoutItsSeqend) {
    Dxf d = entities();
    polyline(d, 3).ent("SEQEND").ent("LINE").pt(10, 1, 1).pt(11, 2, 2);
    int32_t f = open(d.endsec(), "polyline.dxf");
    RecPtr r = new_rec();
    const int64_t* id = nullptr;
    ASSERT_EQ(ad_rdGetNext(f, &id, r.get()), 0);
    EXPECT_EQ(r->hdr.enttype, ADK_POLYLINE);
    ASSERT_EQ(chain_length(r.get()), 4);
    // Three steps from the head reach the third vertex, whose y is 2 * 2 = 4. The length is
    // asserted first because these steps would otherwise follow a null pointer.
    const AdEntRec* last = r->next->next->next;
    EXPECT_EQ(last->hdr.enttype, ADK_VERTEX);
    EXPECT_EQ(last->body.vertex.pt[1], 4);
    EXPECT_EQ(last->next, nullptr);
    // the id handed out is the polyline's, not that of the SEQEND read last
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(*id, r->hdr.id);
    RecPtr again = new_rec();
    // Reading by id gathers the whole chain again and leaves the walk where it was: the next
    // ad_rdGetNext still gives the LINE.
    ASSERT_EQ(ad_rdGetObjById(f, *id, again.get()), 0);
    EXPECT_EQ(chain_length(again.get()), 4);
    // the walk goes on after the SEQEND
    RecPtr next = new_rec();
    ASSERT_EQ(ad_rdGetNext(f, nullptr, next.get()), 0);
    EXPECT_EQ(next->hdr.enttype, ADK_LINE);
    EXPECT_EQ(ad_rdGetNext(f, nullptr, next.get()), -1);
}

// Without its SEQEND a chain ends where another entity or the end comes;
// that entity is not lost.
TEST_F(DxfReading, PolylineWithoutSeqendEndsAtTheNextEntityOrTheEnd) {
    // The first chain is cut off by the CIRCLE and has 1 + 2 records, the second by the end of the
    // section and has 1 + 1.
    Dxf d = entities();
    polyline(d, 2).ent("CIRCLE").pt(10, 5, 5).g(40, 1.5);
    polyline(d, 1);
    int32_t f = open(d.endsec(), "no_seqend.dxf");
    RecPtr a = new_rec(), b = new_rec(), c = new_rec(), end = new_rec();
    ASSERT_EQ(ad_rdGetNext(f, nullptr, a.get()), 0);
    EXPECT_EQ(chain_length(a.get()), 3);
    // The reader has to meet the CIRCLE to know that the chain is over, and must still deliver it
    // whole on the next call.
    ASSERT_EQ(ad_rdGetNext(f, nullptr, b.get()), 0);
    EXPECT_EQ(b->hdr.enttype, ADK_CIRCLE);
    EXPECT_EQ(b->body.circle.radius, 1.5);
    ASSERT_EQ(ad_rdGetNext(f, nullptr, c.get()), 0);
    EXPECT_EQ(chain_length(c.get()), 2);
    EXPECT_EQ(ad_rdGetNext(f, nullptr, end.get()), -1);
}

TEST_F(DxfReading, EndblkGivesOneAndLeavesTheRecordAsItWas) {
    Dxf d = Dxf().section("BLOCKS");
    d.g(0, "BLOCK").g(8, "0").g(2, "B").g(70, 0).pt(10, 0, 0);
    d.ent("LINE").pt(10, 0, 0).pt(11, 1, 0);
    d.ent("ENDBLK").endsec();
    int32_t f = open(d, "endblk.dxf");
    // ids run through the blocks first: 1 the LINE, 2 the ENDBLK
    RecPtr r = new_rec();
    // A pattern that is not zero, so that a reader which merely cleared the body would be noticed
    // as well.
    std::memset(&r->body, 0x5A, sizeof r->body);
    AdEntRec before = *r;
    // 1 is neither success nor failure: the id exists, but there is no entity to put into the
    // record.
    EXPECT_EQ(ad_rdGetObjById(f, 2, r.get()), 1);
    EXPECT_EQ(std::memcmp(&before, r.get(), sizeof before), 0);
    ASSERT_EQ(ad_rdInitGetNextBlock(f), 0);
    AdBlockRec* b = nullptr;
    ASSERT_EQ(ad_rdGetNextBlock(f, &b), 0);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->hdr.name, "B");
    ASSERT_NE(b->entities, nullptr);
    EXPECT_EQ(b->entities->first->hdr.enttype, ADK_LINE);
    // The list ends after the LINE, so the ENDBLK closes the block without becoming one of its
    // entities.
    EXPECT_EQ(b->entities->next, nullptr);
    ad_genFreeBlock(b);
    // b still holds the address just freed. The call at the end must set it to null, or a caller
    // might free the block twice.
    EXPECT_EQ(ad_rdGetNextBlock(f, &b), -1);
    EXPECT_EQ(b, nullptr);
}

// Stale pointers of a reused record are cleared, not left for
// ad_genFreeEntLst to free a second time.
TEST_F(DxfReading, ReadsClearEveryPointerTheEntityDoesNotFill) {
    Dxf d = entities();
    d.ent("LINE").pt(10, 1, 2).pt(11, 3, 4);
    int32_t f = open(d.endsec(), "stale.dxf");
    // The first pass reads through the walk, the second by id, since both ways must clear the
    // pointers.
    for (int by_id = 0; by_id < 2; ++by_id) {
        AdEntRec r{};
        double stale = 0;
        // None of these addresses came from the heap, so freeing one would be an error. r.next
        // points back at r itself, and following that chain would never end.
        r.knots = r.weights = r.points = &stale;
        r.solid_text = reinterpret_cast<char*>(&stale);
        r.xdata = reinterpret_cast<AdXdataItem*>(&stale);
        r.next = &r;
        ASSERT_EQ(by_id ? ad_rdGetObjById(f, 1, &r) : ad_rdGetNext(f, nullptr, &r), 0);
        EXPECT_EQ(r.hdr.enttype, ADK_LINE);
        EXPECT_EQ(r.knots, nullptr);
        EXPECT_EQ(r.weights, nullptr);
        EXPECT_EQ(r.points, nullptr);
        EXPECT_EQ(r.solid_text, nullptr);
        EXPECT_EQ(r.xdata, nullptr);
        EXPECT_EQ(r.next, nullptr);
    }
}

TEST_F(DxfReading, NullRecordIsRefusedBeforeAnythingIsRead) {
    Dxf d = entities();
    d.ent("POINT").pt(10, 7, 8);
    int32_t f = open(d.endsec(), "null_record.dxf");
    // The refused call must not use up an entity: the read after it still gets the POINT with x =
    // 7.
    EXPECT_EQ(ad_rdGetNext(f, nullptr, nullptr), -3);
    EXPECT_EQ(ad_rdGetObjById(f, 1, nullptr), -3);
    RecPtr r = new_rec();
    ASSERT_EQ(ad_rdGetNext(f, nullptr, r.get()), 0);
    EXPECT_EQ(r->body.point.pt[0], 7);
}

// A failure of the kit in the middle reads as damage (-2), never as the end.
TEST_F(DxfReading, KitFailureMidReadIsNotTheEnd) {
    Dxf d = entities();
    polyline(d, 2).ent("SEQEND").ent("LINE").pt(10, 0, 0).pt(11, 1, 1);
    int32_t f = open(d.endsec(), "kit_failure.dxf");
    RecPtr r = new_rec();
    // Counted from this call on: read 1 is the POLYLINE, read 2 its first VERTEX. The failure thus
    // comes when the head is filled but the chain is not complete.
    adk_testing_fail_read(2); // the first VERTEX
    EXPECT_EQ(ad_rdGetNext(f, nullptr, r.get()), -2);
    EXPECT_EQ(r->hdr.enttype, ADK_POLYLINE); // what was read stays on the record
    // Now the very next entity read fails, so the error comes at the head of an entity instead of
    // inside a chain.
    adk_testing_fail_read(1);
    RecPtr s = new_rec();
    EXPECT_EQ(ad_rdGetNext(f, nullptr, s.get()), -2);
    // An unknown handle gives -1, the same number as the end of the walk, so the code alone does
    // not tell the two apart.
    EXPECT_EQ(ad_rdGetNext(f + 1000, nullptr, s.get()), -1); // a handle never opened
}

TEST_F(DxfReading, BlockWhoseEntitiesFailIsFreedAndItsCodePassedOn) {
    Dxf d = Dxf().section("BLOCKS");
    d.g(0, "BLOCK").g(8, "0").g(2, "B").g(70, 0).pt(10, 0, 0);
    // Two lines, so that when the second read fails the first is already in the block and has to
    // be freed with it.
    d.ent("LINE").pt(10, 0, 0).pt(11, 1, 0).ent("LINE").pt(10, 0, 0).pt(11, 1, 0);
    d.ent("ENDBLK").endsec();
    int32_t f = open(d, "block_failure.dxf");
    ASSERT_EQ(ad_rdInitGetNextBlock(f), 0);
    // Starts as a non-null address that is no block, so a pointer left untouched cannot pass for a
    // cleared one.
    AdBlockRec* b = reinterpret_cast<AdBlockRec*>(&f); // cleared before anything else
    adk_testing_fail_read(2);
    EXPECT_EQ(ad_rdGetNextBlock(f, &b), -2);
    EXPECT_EQ(b, nullptr); // and nothing leaks (the sanitizer build checks)
    // The failed block counts as passed: the walk does not try it again and finds no other.
    EXPECT_EQ(ad_rdGetNextBlock(f, &b), -1);
}

TEST_F(DxfReading, ExtendedDataBeyondTenItemsIsGatheredWhole) {
    Dxf d = entities();
    d.ent("LINE").pt(10, 0, 0).pt(11, 1, 1).g(1001, "SORRELIN");
    for (int k = 0; k < 24; ++k)
        d.g(1070, k);
    d.g(1010, 1.5).g(1020, 2.5).g(1030, 3.5).g(1004, "00FF7F");
    int32_t f = open(d.endsec(), "xdata.dxf");
    RecPtr r = new_rec();
    ASSERT_EQ(ad_rdGetNext(f, nullptr, r.get()), 0);
    // 1 application name, 24 integers, 1 point and 1 run of bytes make 27. The three groups 1010,
    // 1020 and 1030 join into a single item.
    ASSERT_EQ(r->xdata_count, 27);
    EXPECT_STREQ(r->xdata[0].value.text, "SORRELIN");
    // The name takes place 0, so integer k sits at k + 1 and the last one, 23, at 24. The point
    // follows at 25 and the bytes at 26.
    EXPECT_EQ(r->xdata[24].value.i16, 23);
    EXPECT_EQ(r->xdata[25].value.point[2], 3.5);
    // The length counts bytes, not hex digits: 00FF7F is six digits and three bytes.
    EXPECT_EQ(r->xdata[26].length, 3);
    EXPECT_EQ(r->xdata[26].value.bytes[1], 0xFF);
}

// Extended data that breaks its own rules (a 1021/1031 pair without its
// 1011, a value that is no number, a group below 1000) loses that
// application's items; the entity, its other applications and the rest of
// the drawing are read, and what was dropped is counted with what the
// reader skips.
TEST_F(DxfReading, MalformedExtendedDataIsDroppedAndTheDrawingRead) {
    Dxf d = entities();
    d.ent("LINE").pt(10, 0, 0).pt(11, 1, 1);
    // The sound 1070 in front of the stray 1021 is lost too, because an application's items are
    // dropped together.
    d.g(1001, "ACAD_MATERIAL_MAPPER").g(1070, 254).g(1021, 0.5).g(1031, 0.25).g(1040, 1.0);
    d.g(1001, "SORRELIN").g(1000, "kept").g(1010, 1.0).g(1020, 2.0).g(1030, 3.0);
    d.g(1001, "NOT_A_NUMBER").g(1040, "x");
    d.ent("POINT").pt(10, 5, 6).g(1001, "LOW").g(70, 1);
    d.ent("CIRCLE").pt(10, 7, 8).g(40, 2.0);
    int32_t f = open(d.endsec(), "bad_xdata.dxf");
    ASSERT_NE(f, 0);
    // One for each application dropped, not for each item: ACAD_MATERIAL_MAPPER, NOT_A_NUMBER and
    // LOW. The count is complete right after the open, before any entity is read.
    EXPECT_EQ(adk_rd_skipped(f), 3);
    RecPtr r = new_rec();
    ASSERT_EQ(ad_rdGetNext(f, nullptr, r.get()), 0);
    EXPECT_EQ(r->hdr.enttype, ADK_LINE);
    EXPECT_EQ(r->body.line.end[1], 1);
    // What remains is the name SORRELIN, its text and its point. The applications dropped before
    // and after it leave no gap in the array.
    ASSERT_EQ(r->xdata_count, 3);
    EXPECT_EQ(r->hdr.xdata_flag, 1);
    EXPECT_STREQ(r->xdata[0].value.text, "SORRELIN");
    EXPECT_STREQ(r->xdata[1].value.text, "kept");
    EXPECT_EQ(r->xdata[2].value.point[2], 3.0);
    // The POINT lost its only application and the CIRCLE never had one; both must look the same,
    // with no items and the flag at 0.
    for (int16_t kind : {ADK_POINT, ADK_CIRCLE}) {
        r = new_rec();
        ASSERT_EQ(ad_rdGetNext(f, nullptr, r.get()), 0);
        EXPECT_EQ(r->hdr.enttype, kind);
        EXPECT_EQ(r->xdata_count, 0);
        EXPECT_EQ(r->hdr.xdata_flag, 0);
    }
    EXPECT_EQ(ad_rdGetNext(f, nullptr, new_rec().get()), -1);
}

TEST_F(DxfReading, TableCountIsTheEntriesPresentAndTypesOutsideGiveNothing) {
    Dxf d = Dxf().section("TABLES");
    // Group 70 claims 99 entries but only two follow. The reader must return 2, or callers would
    // run past the array.
    d.g(0, "TABLE").g(2, "LAYER").g(70, 99);
    d.g(0, "LAYER").g(2, "A").g(70, 0).g(62, 3).g(6, "CONTINUOUS");
    d.g(0, "LAYER").g(2, "B").g(70, 0).g(62, -5).g(6, "CONTINUOUS");
    d.g(0, "ENDTAB").endsec();
    // The layer is written as b while the table has B, its second entry, hence index 1 counted
    // from 0.
    d.section("ENTITIES").g(0, "LINE").g(8, "b").g(6, "DASHED").endsec();
    int32_t f = open(d, "tables.dxf");
    // an entity knows its layer's place in the table, without case
    RecPtr r = new_rec();
    ASSERT_EQ(ad_rdGetNext(f, nullptr, r.get()), 0);
    EXPECT_EQ(r->hdr.layerindex, 1);
    EXPECT_EQ(r->hdr.ltypeindex, -1); // no LTYPE table
    int32_t n = -1;
    // A junk value that is not null; the call has to replace it, never read through it.
    AdTblRec** e = reinterpret_cast<AdTblRec**>(&n);
    ASSERT_EQ(ad_rdGetTbl(f, ADK_TBL_LAYER, &n, &e), 0);
    ASSERT_EQ(n, 2);
    EXPECT_STREQ(e[1]->name, "B");
    EXPECT_EQ(e[1]->u.layer.color, -5);
    // The caller owns the entries and the array of pointers. The entries go first, since they are
    // reached through the array.
    for (int k = 0; k < n; ++k)
        std::free(e[k]);
    std::free(e);
    // Types outside the range are not an error: the call returns 0 with a count of 0 and a null
    // array, so a loop over the result does nothing.
    for (int32_t type : {9, -1, 1000}) {
        n = -1;
        e = reinterpret_cast<AdTblRec**>(&n);
        EXPECT_EQ(ad_rdGetTbl(f, type, &n, &e), 0);
        EXPECT_EQ(n, 0);
        EXPECT_EQ(e, nullptr);
    }
    // Without a place for the count the array could not be used, so the call is refused like one
    // with a null record.
    EXPECT_EQ(ad_rdGetTbl(f, ADK_TBL_LAYER, nullptr, &e), -3);
}

TEST_F(DxfReading, EmptyDrawingExtentsBecomeTheWidestOnEveryAxis) {
    Dxf d = Dxf().section("HEADER");
    d.g(9, "$ACADVER").g(1, "AC1015");
    // A minimum of 1e20 with a maximum of -1e20 marks an axis as empty, and each axis is judged by
    // itself. x and y become -1e20 to 1e20; z has a maximum of 5, so it does not bear the mark.
    d.g(9, "$EXTMIN").pt(10, 1e20, 1e20, 1e20).g(9, "$EXTMAX").pt(10, -1e20, -1e20, 5);
    open(d.endsec(), "extents.dxf");
    AdHdrVars* h = nullptr;
    ASSERT_EQ(ad_rdGetHdrVar(file_, &h), 0);
    EXPECT_STREQ(h->acadver, "AC1015");
    EXPECT_EQ(h->extmin[0], -1e20);
    EXPECT_EQ(h->extmax[1], 1e20);
    // z states a real extent: left as it is
    EXPECT_EQ(h->extmin[2], 1e20);
    EXPECT_EQ(h->extmax[2], 5);
}

TEST_F(DxfReading, BadFilesFailAtOpenWithAReason) {
    struct Case {
        const char* name;
        std::string content;
        const char* reason;
    };
    // One character over the limit of 32; the end of this test opens a name of exactly 32.
    std::string long_name(33, 'L');
    // Contents with zero bytes are given with their length, since a plain literal would end at the
    // first zero: AC1015, five zeros and one more byte make 12. The first binary case stops right
    // after SECTION, before the zero that would end that text.
    const Case cases[] = {
        {"long_layer.dxf", entities().g(0, "LINE").g(8, long_name).endsec().eof(), "longer than 32"},
        {"bad_code.dxf", "  0\nSECTION\n  x\nENTITIES\n", "bad group code"},
        {"bad_real.dxf", entities().ent("LINE").g(10, "1.5e").endsec().eof(), "bad real"},
        {"no_eof.dxf", entities().endsec().s, "no EOF"},
        {"open_block.dxf", Dxf().section("BLOCKS").g(0, "BLOCK").g(2, "B").endsec().eof(), "ENDBLK"},
        {"dwg.dwg", std::string("AC1015\0\0\0\0\0\x01", 12), "DWG"},
        {"binary.dxf", std::string("AutoCAD Binary DXF\r\n\x1a\0\0\0SECTION", 31), "ends inside a text"},
        {"binary_code.dxf", std::string("AutoCAD Binary DXF\r\n\x1a\0\xff\x10\x27", 25), "bad group code"},
        {"empty.dxf", "", "empty"},
    };
    for (const Case& c : cases) {
        std::string path = scratch(c.name);
        FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(c.content.data(), 1, c.content.size(), out);
        std::fclose(out);
        int32_t f = 0;
        EXPECT_EQ(ad_rdOpenFile(path.c_str(), &f), -1) << c.name;
        // Only a part of the message is looked for, so its other words may change, but each file
        // must fail for its own reason and not by chance for another.
        EXPECT_NE(std::string(adk_last_error()).find(c.reason), std::string::npos)
            << c.name << ": " << adk_last_error();
    }
    // 32 characters still fit
    Dxf fits = entities();
    open(fits.g(0, "LINE").g(8, std::string(32, 'L')).endsec(), "name_32.dxf");
    RecPtr r = new_rec();
    ASSERT_EQ(ad_rdGetNext(file_, nullptr, r.get()), 0);
    EXPECT_EQ(std::strlen(r->hdr.layer), 32u);
}

// A plain TEST, because the fixture's own init would keep the kit running and the count could not
// be seen to reach 0.
TEST(UseCount, KitRunsFromTheFirstInitToTheLastQuit) {
    // Fails if an earlier test in the same process left an init without its quit.
    ASSERT_EQ(adk_running(), 0);
    ASSERT_EQ(ad_genInitRead(), 0);
    ASSERT_EQ(ad_genInitRead(), 0);
    EXPECT_EQ(ad_genQuitRead(), 0);
    EXPECT_EQ(adk_running(), 1); // twice in, once out
    // Read and write share one count. It stands at 1 here, goes to 2, then back to 1 with the read
    // quit, and the kit stops only at the write quit.
    ASSERT_EQ(ad_genInitWrite(), 0);
    EXPECT_EQ(ad_genQuitRead(), 0);
    EXPECT_EQ(adk_running(), 1);
    EXPECT_EQ(ad_genQuitWrite(), 0);
    EXPECT_EQ(adk_running(), 0);
    // quits without their inits must not keep the next init from starting it
    EXPECT_EQ(ad_genQuitRead(), 0);
    EXPECT_EQ(ad_genQuitWrite(), 0);
    ASSERT_EQ(ad_genInitRead(), 0);
    EXPECT_EQ(adk_running(), 1);
    EXPECT_EQ(ad_genQuitRead(), 0);
    EXPECT_EQ(adk_running(), 0);
    EXPECT_EQ(ad_genFileOk(), -1);
}

TEST(EntityNames, NamesOfTheTypeCodes) {
    // The codes without a name include the gap at 18 and the values just outside the range, 0 and
    // 32.
    struct Case {
        int16_t code;
        const char* name; // null: none
    } cases[] = {{1, "ADLine"}, {6, "ADSpline"},    {13, "ADEndblk"},  {17, "ADSeqend"},
                 {18, nullptr}, {19, "ADPolyline"}, {25, "ADSolid3d"}, {31, "ADMline"},
                 {32, nullptr}, {0, nullptr},       {-1, nullptr}};
    for (const Case& c : cases) {
        AdEntRec r{};
        r.hdr.enttype = c.code;
        char* name = nullptr;
        // A code without a name gives 1 and sets name to null, which is told apart from the -3 for
        // a missing output pointer.
        EXPECT_EQ(ad_genGetEntName(r, &name), c.name ? 0 : 1) << c.code;
        if (c.name) {
            EXPECT_STREQ(name, c.name);
            // The name is a copy that belongs to the caller, to be released with std::free.
            std::free(name);
        } else {
            EXPECT_EQ(name, nullptr);
        }
    }
    EXPECT_EQ(ad_genGetEntName(AdEntRec{}, nullptr), -3);
}

TEST(Skipped, KindsTheKitDoesNotDeliverAreCounted) {
    ASSERT_EQ(ad_genInitRead(), 0);
    int32_t f = 0;
    ASSERT_EQ(ad_rdOpenFile(CADXFER_FIXTURE_DIR "/ezdxf_R2000.dxf", &f), 0);
    // Known as soon as the file is open, without walking through its entities.
    EXPECT_EQ(adk_rd_skipped(f), 1); // the HATCH
    ad_rdCloseFile(f);
    ad_genQuitRead();
}

// From R2007 on texts are UTF-8 in the file; the records hold them in the
// drawing's code page, with what the page lacks as \U+XXXX.
TEST_F(DxfReading, Utf8TextsComeInTheDrawingsCodePage) {
    Dxf d = Dxf().section("HEADER");
    // AC1032 is a version after R2007, so the text below is taken as UTF-8, while the code page
    // named here decides the bytes in the record.
    d.g(9, "$ACADVER").g(1, "AC1032").g(9, "$DWGCODEPAGE").g(3, "ANSI_1251").endsec();
    d.section("ENTITIES")
        .ent("TEXT")
        .pt(10, 0, 0)
        .g(40, 1.0)
        .g(1, "\xD0\x96\xD1\x83\xD0\xBA \xCE\xA9 \xF0\x9F\x99\x82");
    open(d.endsec(), "codepage.dxf");
    RecPtr r = new_rec();
    ASSERT_EQ(ad_rdGetNext(file_, nullptr, r.get()), 0);
    // D0 96 is U+0416, which is the single byte C6 in code page 1251. The page has no U+03A9 or
    // U+1F642, so these are spelled out, the second with five digits because four cannot hold it.
    EXPECT_STREQ(r->body.text.text, "\xC6\xF3\xEA \\U+03A9 \\U+1F642");
}
