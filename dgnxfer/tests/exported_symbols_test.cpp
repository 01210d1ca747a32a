// The dynamic symbol table of libdgnxfer.so is exactly what the public
// headers declare with DGNXFER_API.
#include "exported_symbols.h"

TEST(ExportedInterface, DynamicSymbolsEqualDeclaredNames) {
    sorrelin_test::expect_exports_equal_declarations(DGNXFER_LIBRARY_FILE, DGNXFER_INCLUDE_DIR, "DGNXFER_API");
}
