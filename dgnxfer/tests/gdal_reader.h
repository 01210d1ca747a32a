// What GDAL's DGN reader (read_with_gdal.py) finds in a design file, by
// element number, and GDAL's seed files.
#ifndef DGNXFER_TESTS_GDAL_READER_H
#define DGNXFER_TESTS_GDAL_READER_H

#include "write_helpers.h"

#include <map>
#include <sstream>

namespace dgntest {

struct GdalFeature {
    int type = 0, level = 0, group = 0, color = 0, weight = 0, style = 0;
    std::vector<double> pts;
    std::string rgb, fill, text;
    std::vector<uint16_t> ulink;
};

inline std::map<int, GdalFeature> read_with_gdal(const std::string& path) {
    std::map<int, GdalFeature> out;
    const std::string cmd = std::string(DGNXFER_GDAL_PYTHON) + " " + DGNXFER_GDAL_READER + " " + path;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return out;
    std::string all;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;)
        all.append(buf, n);
    pclose(pipe);
    std::istringstream lines(all);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream s(line);
        std::string tag;
        int fid = 0;
        s >> tag >> fid;
        GdalFeature& f = out[fid];
        if (tag == "F") {
            int n = 0;
            s >> f.type >> f.level >> f.group >> f.color >> f.weight >> f.style >> n;
            f.pts.resize(size_t(3 * n));
            for (double& v : f.pts)
                s >> v;
        } else if (tag == "C") {
            s >> f.rgb;
        } else if (tag == "B") {
            s >> f.fill;
        } else if (tag == "T") {
            std::getline(s, f.text);
            f.text = f.text.substr(1);
        } else if (tag == "U") {
            for (std::string w; s >> w;)
                f.ulink.push_back(uint16_t(std::stoul(w, nullptr, 16)));
        }
    }
    return out;
}

// GDAL's seeds. Its 3-D seed holds three elements, one short of the four a
// seed holds at least: the 3-D seed here is it with its setup element (type
// 8) once more.
inline std::string gdal_seed(int dim) {
    const std::string dir = DGNXFER_GDAL_SEEDS;
    if (dim != 3) return dir + "/seed_2d.dgn";
    const Stored s = stored_elements(dir + "/seed_3d.dgn");
    Bytes seed;
    for (const Bytes& e : s.elements)
        seed.insert(seed.end(), e.begin(), e.end());
    if (s.elements.size() == 3) seed.insert(seed.end(), s.elements[1].begin(), s.elements[1].end());
    const std::string path = scratch_path("gdal_seed_3d.dgn");
    write_bytes(path, seed);
    return path;
}

} // namespace dgntest

#endif
