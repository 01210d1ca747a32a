// The dynamic symbol table of libcadxfer.so is exactly what its public
// header declares with CADXFER_API, and that is the library's routines.
#include "exported_symbols.h"

// The expected names come from the headers, not from a list kept here. A routine that lost its
// declaration and its export together would therefore still pass this test, and the fixed list in
// the next one catches that.
TEST(ExportedInterface, DynamicSymbolsEqualDeclaredNames) {
    sorrelin_test::expect_exports_equal_declarations(CADXFER_LIBRARY_FILE, CADXFER_INCLUDE_DIR,
                                                     "CADXFER_API");
}

TEST(ExportedInterface, EveryRoutineIsExportedUnderItsName) {
    // A set, so the order of the names does not matter. The comparison is for equality: a missing
    // routine fails it, and so does an extra one, which means a newly exported routine has to be
    // added here too.
    const std::set<std::string> routines = {"ad_genInitRead",        "ad_genInitWrite",
                                            "ad_genQuitRead",        "ad_genQuitWrite",
                                            "ad_genFileOk",          "ad_genGetEntName",
                                            "ad_genFreeEntLst",      "ad_genFreeBlock",
                                            "ad_rdOpenFile",         "ad_rdCloseFile",
                                            "ad_rdGetHdrVar",        "ad_rdGetTbl",
                                            "ad_rdInitGetNextBlock", "ad_rdGetNextBlock",
                                            "ad_rdInitGetNext",      "ad_rdGetNext",
                                            "ad_rdGetObjById",       "ad_wrtOpenFile",
                                            "ad_wrtCloseFile",       "ad_wrtGetDefHdrVar",
                                            "ad_wrtPutHdrVar",       "ad_wrtDxfInitTableSection",
                                            "ad_wrtPutTbl",          "ad_wrtDxfEndSection",
                                            "ad_wrtPutBlockSection", "ad_wrtInitEntitySection",
                                            "ad_wrtPutThis",         "ad_wrtPutAll"};
    // Names are compared as whole strings, so a routine that lost its C linkage would no longer
    // match its plain name.
    EXPECT_EQ(sorrelin_test::exported_names(CADXFER_LIBRARY_FILE), routines);
}
