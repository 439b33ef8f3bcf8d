// Structures of the geometry fixtures and small helpers of the geometry tests.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "library/crystal/atoms.h"
#include "library/crystal/crystal_metrics.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace geometry_test {

using lkrn_atoms::Atom_List_Type;
using lkrn_crystal_metrics::Cell_Type;
using lkrn_crystallographic_symmetry::Space_Group_Type;
using lkrn_vec3::Vec3;

// The members have no defaults, so fill all three before reading any. Two contacts between the
// same atoms differ only in distance.
struct Contact {
    int central, source;
    double distance;
};

// What one fixture file supplies: the input of a neighbour search and the contacts expected from
// it. Without a dmax line the limit stays 0.
struct Structure {
    Cell_Type cell;
    Space_Group_Type group;
    Atom_List_Type atoms;
    float dmax = 0;
    std::vector<Contact> contacts;
};

inline Cell_Type make_cell(Vec3 abc, Vec3 ang, char frame = 'A') {
    Cell_Type c;
    lkrn_crystal_metrics::set_crystal_cell(abc, ang, c, frame);
    return c;
}

inline Space_Group_Type make_group(const std::string &symbol) {
    Space_Group_Type g;
    lkrn_crystallographic_symmetry::Set_SpaceGroup(symbol, g);
    return g;
}

// Only the first letter of the label becomes the chemical symbol: "O1" gives "O", but "Fe1" gives
// "F". Callers with two-letter elements must set Chem_Symbol afterwards, as the PDB test does.
inline void add_atom(Atom_List_Type &A, const std::string &label, Vec3 x, Vec3 sx = Vec3{0, 0, 0}) {
    lkrn_atoms::Atom_Type a;
    lkrn_atoms::Init_Atom(a);
    a.Label = label;
    a.Chem_Symbol = label.substr(0, 1);
    a.X = x;
    a.X_Std = sx;
    a.Occ = 1.0f;
    A.Atom.push_back(a);
    // Natoms is a separate count and has to follow the vector's size after every push.
    A.Natoms = static_cast<int>(A.Atom.size());
}

// Reads one keyword per line; lines with an unknown keyword are passed over, and atoms and pairs
// keep their file order. An unopened file marks the test as failed but still returns an empty
// Structure, because the fatal ASSERT macros cannot be used in a function that returns a value.
inline Structure read_structure(const std::string &name) {
    Structure s;
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/geometry/" + name);
    EXPECT_TRUE(in) << name;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream w(line);
        std::string key;
        w >> key;
        if (key == "cell") {
            float v[6];
            for (float &x : v)
                w >> x;
            s.cell = make_cell(Vec3{v[0], v[1], v[2]}, Vec3{v[3], v[4], v[5]});
        } else if (key == "group") {
            std::string g;
            w >> g;
            // The stream read stops at a blank, so files spell the symbol with underscores:
            // "P_1_21/c_1" becomes "P 1 21/c 1".
            std::replace(g.begin(), g.end(), '_', ' ');
            s.group = make_group(g);
        } else if (key == "dmax") {
            w >> s.dmax;
        } else if (key == "atom") {
            std::string lab;
            Vec3 x;
            w >> lab >> x[0] >> x[1] >> x[2];
            add_atom(s.atoms, lab, x);
        } else if (key == "pair") {
            Contact c;
            w >> c.central >> c.source >> c.distance;
            s.contacts.push_back(c);
        }
    }
    return s;
}

// Sorted (central, source, distance) triples of a neighbour list.
inline std::vector<std::tuple<int, int, double>> sorted(std::vector<Contact> v) {
    std::vector<std::tuple<int, int, double>> t;
    for (const auto &c : v)
        t.emplace_back(c.central, c.source, c.distance);
    // Tuples compare by central, then source, then distance, so the order in which a search finds
    // its contacts does not matter.
    std::sort(t.begin(), t.end());
    return t;
}

inline void expect_same_contacts(const std::vector<Contact> &got, const std::vector<Contact> &ref,
                                 const std::string &what) {
    const auto a = sorted(got), b = sorted(ref);
    // Must come before the loop, which indexes b by the size of a. A mismatch leaves only this
    // helper; the calling test carries on.
    ASSERT_EQ(a.size(), b.size()) << what;
    for (std::size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(std::get<0>(a[k]), std::get<0>(b[k])) << what << " #" << k;
        EXPECT_EQ(std::get<1>(a[k]), std::get<1>(b[k])) << what << " #" << k;
        EXPECT_NEAR(std::get<2>(a[k]), std::get<2>(b[k]), 1e-4) << what << " #" << k;
    }
}

// Runs a test in a fresh temporary folder (fixed output names), back on exit.
class Temp_Folder {
public:
    // The process id keeps test programs running side by side apart. Anything left under the same
    // name is deleted first, so a test cannot read an old result.
    explicit Temp_Folder(const std::string &tag) {
        old_ = std::filesystem::current_path();
        dir_ = std::filesystem::temp_directory_path() /
               ("lkrn_geom_" + tag + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    // Leaves the folder before deleting it. This also runs when a failed ASSERT returns early. The
    // working directory belongs to the whole process, so nested objects must end in reverse order.
    ~Temp_Folder() {
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path path() const { return dir_; }

private:
    std::filesystem::path old_, dir_;
};

// A file that cannot be opened gives an empty list, so check the size before indexing.
inline std::vector<std::string> read_lines(const std::filesystem::path &p) {
    std::ifstream in(p);
    std::vector<std::string> lines;
    std::string l;
    while (std::getline(in, l))
        lines.push_back(l);
    return lines;
}

} // namespace geometry_test
