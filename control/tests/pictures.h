// The expected pictures of the control tests (pix/, written by the
// make_*_pix.py scripts beside them).
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace control_pictures {

// The .pix text of pix/name (in); empty when it is not there.
inline std::string picture(const std::string& name) {
    std::ifstream in(std::string(CONTROL_PIX_DIR) + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace control_pictures
