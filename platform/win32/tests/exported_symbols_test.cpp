// The dynamic symbol table of libsorrelin_win32.so is exactly what the
// public headers declare with SORRELIN_WIN32_API (crt16's by their names).
#include "exported_symbols.h"

TEST(ExportedInterface, DynamicSymbolsEqualDeclaredNames) {
    sorrelin_test::expect_exports_equal_declarations(WIN32_LIBRARY_FILE, WIN32_INCLUDE_DIR,
                                                     "SORRELIN_WIN32_API");
}
