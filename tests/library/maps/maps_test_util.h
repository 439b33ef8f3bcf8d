// Fixtures of the density-map tests: the cctbx map of PbSO4 with its references, and small
// maps made on the spot.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/crystal/crystal_metrics.h"
#include "library/maps/maps.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace maps_test {

using lkrn_maps::Grid_Counts;

inline std::string data_path(const std::string &name) {
    return std::string(LATKERN_TEST_DATA) + "/maps/" + name;
}

struct Image {
    std::string label;
    std::array<double, 3> x;
};

struct Edge {
    int i, j, k, axis; // 0-based grid point and the axis of its edge to the next point
};

// The PbSO4 X-ray map of cctbx (scripts/fixtures/make_maps_fixtures.py).
struct Pbso4_Map {
    Grid_Counts n{};
    std::vector<float> rho;
    std::array<float, 6> cell{};
    std::array<double, 6> metric{}; // a.a, b.b, c.c, a.b, a.c, b.c
    std::array<double, 4> stats{};  // max, min, average, sigma (numpy)
    double level = 0;               // average + 3 sigma (numpy)
    std::vector<Image> images;
    std::vector<Edge> edges;

    // Adding m before the second remainder brings a negative index into range, since % keeps the
    // sign: with m = 8, v = -1 gives (-1 + 8) % 8 = 7, and v = 8 gives 0. A plane built up to i =
    // n[0] therefore repeats its first row. The first index runs fastest, in the order rho is
    // stored.
    std::size_t at(int i, int j, int k) const { // 0-based, wrapped
        auto w = [](int v, int m) { return ((v % m) + m) % m; };
        return static_cast<std::size_t>(w(i, n[0]) + n[0] * (w(j, n[1]) + n[1] * w(k, n[2])));
    }
    // Squared distance in angstrom^2 of a fractional difference, through cctbx's metric.
    double dist2(const std::array<double, 3> &d) const {
        // The metric holds six terms of a symmetric matrix, so the three mixed products count
        // twice.
        return metric[0] * d[0] * d[0] + metric[1] * d[1] * d[1] + metric[2] * d[2] * d[2] +
               2 * (metric[3] * d[0] * d[1] + metric[4] * d[0] * d[2] + metric[5] * d[1] * d[2]);
    }
};

inline const Pbso4_Map &pbso4_map() {
    // Built on the first call and shared afterwards, so the two files are read once per process
    // and a failed EXPECT below is reported in whichever test came first.
    static const Pbso4_Map m = [] {
        Pbso4_Map r;
        std::ifstream t(data_path("pbso4_xray_map.txt"));
        std::string line;
        while (std::getline(t, line)) {
            std::istringstream s(line);
            std::string key;
            s >> key;
            // The first word of a line decides which fields the rest fills; a line with another
            // key is skipped. image and edge lines may repeat and are appended in file order.
            if (key == "grid")
                s >> r.n[0] >> r.n[1] >> r.n[2];
            else if (key == "cell")
                for (float &v : r.cell)
                    s >> v;
            else if (key == "metric")
                for (double &v : r.metric)
                    s >> v;
            else if (key == "stats")
                for (double &v : r.stats)
                    s >> v;
            else if (key == "level")
                s >> r.level;
            else if (key == "image") {
                Image im;
                s >> im.label >> im.x[0] >> im.x[1] >> im.x[2];
                r.images.push_back(im);
            } else if (key == "edge") {
                Edge e{};
                s >> e.i >> e.j >> e.k >> e.axis;
                r.edges.push_back(e);
            }
        }
        // The number of values comes from the grid line, so the text file has to be read before
        // the binary one.
        const std::size_t total = static_cast<std::size_t>(r.n[0] * r.n[1] * r.n[2]);
        std::ifstream b(data_path("pbso4_xray_map.f32"), std::ios::binary);
        std::vector<char> bytes(total * 4);
        b.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A short file fails the running test but does not stop the load: bytes starts as zeros,
        // so the values not read become 0.
        EXPECT_EQ(static_cast<std::size_t>(b.gcount()), bytes.size());
        r.rho.resize(total);
        for (std::size_t p = 0; p < total; ++p) {
            std::uint32_t u = 0;
            // Taking byte 3 first reads the file as little-endian on any host: bytes 00 00 80 3F
            // give 0x3F800000, which is 1.0f. The cast to unsigned char keeps a byte above 0x7F
            // from being sign-extended over the others.
            for (int c = 3; c >= 0; --c)
                u = (u << 8) |
                    static_cast<unsigned char>(bytes[4 * p + static_cast<std::size_t>(c)]);
            // Copies the bit pattern; an assignment would convert the integer's value instead.
            std::memcpy(&r.rho[p], &u, 4);
        }
        return r;
    }();
    return m;
}

// p holds the three edge lengths, then the three angles in degrees.
inline lkrn_crystal_metrics::Cell_Type make_cell(const std::array<float, 6> &p) {
    lkrn_crystal_metrics::Cell_Type c;
    lkrn_crystal_metrics::set_crystal_cell({p[0], p[1], p[2]}, {p[3], p[4], p[5]}, c);
    return c;
}

inline lkrn_crystallographic_symmetry::Space_Group_Type make_group(const std::string &symbol) {
    lkrn_crystallographic_symmetry::Space_Group_Type g;
    lkrn_crystallographic_symmetry::Set_SpaceGroup(symbol, g);
    return g;
}

// The lines "key values..." of interpolation.txt, in file order.
inline std::vector<std::pair<std::string, std::vector<double>>> interpolation_rows() {
    // A vector of pairs keeps repeated keys as separate rows, which a map would merge.
    std::vector<std::pair<std::string, std::vector<double>>> rows;
    std::ifstream t(data_path("interpolation.txt"));
    std::string line;
    while (std::getline(t, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        std::string key;
        s >> key;
        std::vector<double> v;
        double x;
        // Stops at the end of the line or at the first word that is not a number; a key alone
        // gives an empty list.
        while (s >> x)
            v.push_back(x);
        rows.emplace_back(key, v);
    }
    return rows;
}

} // namespace maps_test
