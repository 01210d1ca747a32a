// Loads lettering and reports the runtime's locale and a formatted double
// before and after: "<locale>|<text>|<locale after>".
#include "lettering.h"

#include <clocale>
#include <cstdio>
#include <string>

int main() {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    GUserText t;
    t.FormatNumber(1234.5, nullptr);
    const std::string after = std::setlocale(LC_ALL, nullptr);
    std::printf("%s|%s|%s\n", before.c_str(), static_cast<const char*>(t), after.c_str());
    return 0;
}
