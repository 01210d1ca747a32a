// The installed shared objects export exactly what their installed headers
// declare with the library's export macro, classes included.
#include "exported_classes.h"

namespace {

struct InstalledLibrary {
    const char *package, *file, *include_dir, *macro;
};

const InstalledLibrary kInstalled[] = {
#include "installed_libraries.inc"
};

TEST(InstalledInterface, DynamicSymbolsEqualDeclaredNames) {
    for (const InstalledLibrary& lib : kInstalled) {
        SCOPED_TRACE(lib.package);
        sorrelin_test::expect_exports_equal_interface(lib.file, lib.include_dir, lib.macro);
    }
}

} // namespace
