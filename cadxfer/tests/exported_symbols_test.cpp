// The dynamic symbol table of libcadxfer.so is exactly what its public
// header declares with CADXFER_API.
#include "exported_symbols.h"

TEST(ExportedInterface, DynamicSymbolsEqualDeclaredNames) {
    sorrelin_test::expect_exports_equal_declarations(CADXFER_LIBRARY_FILE, CADXFER_INCLUDE_DIR, "CADXFER_API");
}
