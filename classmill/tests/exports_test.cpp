// The dynamic symbol table of libclassmill.so is exactly what its headers
// declare with CLASSMILL_API.
#include "exported_symbols.h"

TEST(ClassmillExports, DynamicSymbolsEqualDeclaredNames) {
    sorrelin_test::expect_exports_equal_declarations(CLASSMILL_LIBRARY_FILE, CLASSMILL_INCLUDE_DIR,
                                                     "CLASSMILL_API");
}
