// The dynamic symbol table of libsorrelin_win32.so is exactly what the
// public headers declare with SORRELIN_WIN32_API (crt16's as crt16::name).
#include "exported_classes.h"

TEST(ExportedInterface, DynamicSymbolsEqualDeclaredNames) {
    sorrelin_test::expect_exports_equal_interface(WIN32_LIBRARY_FILE, WIN32_INCLUDE_DIR,
                                                  "SORRELIN_WIN32_API");
}
