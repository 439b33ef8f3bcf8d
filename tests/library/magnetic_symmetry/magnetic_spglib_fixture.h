// Reader of magnetic_groups_spglib.txt (scripts/fixtures/magnetic_groups_spglib.py).
#pragma once

#include <array>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "library/magnetic_symmetry/magnetic_symmetry.h"
#include "tests/support/text_table.h"

namespace magnetic_test {

struct Spglib_Op {
    lkrn_magnetic_symmetry::Rot3 R{};
    std::array<int, 3> t12{}; // translation in 12ths, 0..11
    int sign = 1;
};

struct Spglib_Group {
    int uni = 0, type = 0;
    std::string bns, og;
    std::vector<Spglib_Op> ops;
};

// The table is parsed on the first call and kept until the program ends, so the reference stays
// valid and later calls cost nothing. Being inline, the function shares one copy among all sources
// that include it.
inline const std::vector<Spglib_Group> &spglib_groups() {
    static const std::vector<Spglib_Group> groups = [] {
        std::vector<Spglib_Group> v;
        for (const auto &row :
             test_support::read_text_table("magnetic_symmetry/magnetic_groups_spglib.txt", '|')) {
            Spglib_Group g;
            g.uni = std::stoi(row[0]);
            g.bns = row[1];
            g.og = row[2];
            g.type = std::stoi(row[3]);
            // Column 4 is not used. Column 5 holds the operators, parted by semicolons, each with
            // nine rotation entries row by row, three twelfths and the sign.
            std::stringstream ops(row[5]);
            std::string one;
            while (std::getline(ops, one, ';')) {
                std::stringstream s(one);
                Spglib_Op op;
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j)
                        s >> op.R(i, j);
                s >> op.t12[0] >> op.t12[1] >> op.t12[2] >> op.sign;
                g.ops.push_back(op);
            }
            v.push_back(g);
        }
        return v;
    }();
    return groups;
}

// (rotation, translation in 12ths reduced to [0,12), sign) of an operator and its
// magnetic part, for comparisons as sets.
using Op_Key = std::tuple<std::array<int, 9>, std::array<int, 3>, int>;

// Flattens the rotation into an array so that the key has an ordering and can go into a std::set.
inline Op_Key op_key(const lkrn_magnetic_symmetry::Rot3 &R, const lkrn_magnetic_symmetry::Vec3f &t,
                     int sign) {
    std::array<int, 9> r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[static_cast<std::size_t>(3 * i + j)] = R(i, j);
    std::array<int, 3> tt{};
    for (std::size_t i = 0; i < 3; ++i) {
        // Rounding absorbs float error, as a third times 12 may fall just short of 4.
        const int n = static_cast<int>(std::lround(t[i] * 12.0f));
        // The remainder keeps the sign of n, hence the added 12: -0.25 gives -3, then 9, the same
        // as 0.75.
        tt[i] = ((n % 12) + 12) % 12;
    }
    return {r, tt, sign};
}

// Goes through floats so that table operators and library operators are reduced by the same code;
// the rounding there restores the exact twelfths.
inline Op_Key op_key(const Spglib_Op &op) {
    lkrn_magnetic_symmetry::Vec3f t{op.t12[0] / 12.0f, op.t12[1] / 12.0f, op.t12[2] / 12.0f};
    return op_key(op.R, t, op.sign);
}

} // namespace magnetic_test
