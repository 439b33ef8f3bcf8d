// Helpers of the molecule tests: fixture files and small records.
#pragma once

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/molecules/molecules.h"

namespace molecules_test {

// Splits each line of a fixture file into words. A file that can't be opened gives an empty list
// without an error, so callers should check the size; a blank line gives an empty row.
// LATKERN_TEST_DATA has to be defined for the build as a string with the data directory.
inline std::vector<std::vector<std::string>> fixture_rows(const std::string &name) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/molecules/" + name);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::vector<std::string> w;
        std::string t;
        while (s >> t)
            w.push_back(t);
        rows.push_back(w);
    }
    return rows;
}

// Throws if the word doesn't start with a number, which ends the test that called it.
inline float num(const std::string &s) {
    return std::stof(s);
}

// A molecule of the given kind with atoms at the given coordinates.
inline lkrn_molecules::Molecule_Type molecule_of(char kind,
                                                 const std::vector<lkrn_molecules::Vec3> &coords) {
    lkrn_molecules::Molecule_Type m;
    // The reset comes first because it sizes the arrays filled below and blanks the kind and the
    // name.
    lkrn_molecules::Reset_Molecule(m, static_cast<int>(coords.size()));
    m.Coordinates_Type = kind;
    m.Molecule_Name = "test";
    for (std::size_t i = 0; i < coords.size(); ++i) {
        m.Atom_Coord[i] = coords[i];
        m.Atom_Label[i] = "A" + std::to_string(i + 1);
    }
    return m;
}

// A straight-line distance, so it is meaningful for Cartesian coordinates, not for fractional ones
// or Z-matrix entries.
inline float distance(const lkrn_molecules::Vec3 &a, const lkrn_molecules::Vec3 &b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace molecules_test
