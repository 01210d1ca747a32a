// The dynamic symbol table of libsorrelin_autodirect.so is exactly what its
// public headers declare with SORRELIN_AUTODIRECT_API.
#include "exported_symbols.h"

TEST(ExportedInterface, DynamicSymbolsEqualDeclaredNames) {
    sorrelin_test::expect_exports_equal_declarations(AUTODIRECT_LIBRARY_FILE, AUTODIRECT_INCLUDE_DIR,
                                                     "SORRELIN_AUTODIRECT_API");
}
