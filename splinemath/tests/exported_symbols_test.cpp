// The dynamic symbol table of libsplinemath.so is exactly what the public
// headers declare with SPLINEMATH_API.
#include "exported_symbols.h"

TEST(ExportedInterface, DynamicSymbolsEqualDeclaredNames) {
    sorrelin_test::expect_exports_equal_declarations(SPLINEMATH_LIBRARY_FILE, SPLINEMATH_INCLUDE_DIR,
                                                     "SPLINEMATH_API");
}
