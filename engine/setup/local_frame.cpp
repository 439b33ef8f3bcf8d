/*
 * Turns a text line of two axis numbers and four atom labels into a rotation matrix. The words are
 * checked first, then each label is looked up among the atoms of the phase, the two difference
 * vectors are carried to Cartesian axes and made orthonormal, and the three results become
 * columns. The matrix starts as the unit matrix and its columns are written at the very end, so a
 * failure on the way leaves it whole. Such a failure shows on the listing and is not returned to
 * the caller.
 */
#include "engine/setup/local_frame.h"

#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "library/foundation/math_3D.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_local_frame {

namespace {

namespace t = lkrn_engine_tables;
namespace tx = lkrn_text;
using lkrn_model_slots::Atom_Slot;
using lkrn_vec3::Mat3;
using lkrn_vec3::Vec3;

constexpr int Listing = 7;

float norm(const Vec3 &v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

void failure(std::string_view line) {
    lkrn_runtime::write_record(Listing, "");
    lkrn_runtime::write_record(Listing, "  => WARNING! The given atom information cannot be used "
                                        "for calculating the rotation matrix");
    lkrn_runtime::write_record(Listing,
                               "     The input line is:" + std::string(tx::trim_right(line)) +
                                   " -> The rotation matrix is fixed to be the unit matrix");
    lkrn_runtime::write_record(Listing, "");
}

// The axis number of a word, or nothing when the word is no integer 1-3.
std::optional<int> axis(const std::string &word) {
    int n = 0;
    // The characters are tested before the read, so forms such as "1.0", "1,2" or "2*1" are
    // refused whatever a list read would make of them.
    if (word.empty() || word.find_first_not_of("0123456789+-") != std::string::npos ||
        lkrn_runtime::read_list(word, {n}) != 0 || n < 1 || n > 3)
        return std::nullopt;
    return n;
}

} // namespace

void Orthonormal_Frame(Vec3 &u, Vec3 &v, Vec3 &w, int &error) {
    error = 1;
    const float lu = norm(u);
    if (lu < 1.0E-7f)
        return;
    for (int i = 0; i < 3; ++i)
        u[i] /= lu;
    w = lkrn_math_3d::cross_product_sp(u, v);
    const float lw = norm(w);
    // u has length 1 here, so this catches a v parallel to u and also a v that is itself too
    // short.
    if (lw < 1.0E-7f)
        return;
    for (int i = 0; i < 3; ++i)
        w[i] /= lw;
    // w and u are perpendicular unit vectors by now, so this product has length 1 and needs no
    // division.
    v = lkrn_math_3d::cross_product_sp(w, u);
    error = 0;
}

void Local_Frame_From_Atoms(int atom_offset, int phase, std::string_view line, Mat3 &R,
                            int line_length) {
    R = Mat3{1, 0, 0, 0, 1, 0, 0, 0, 1};
    // A negative length must become 0 before the cast to an unsigned size, which would turn it
    // into a huge number. The empty text then fails the word count.
    const std::string_view text = line.substr(
        0, std::min<std::size_t>(line.size(), static_cast<std::size_t>(std::max(line_length, 0))));
    std::array<std::string, 6> words;
    int nw = 0;
    lkrn_string_utilities::getword(text, words, nw);
    for (auto &w : words)
        w = w.substr(0, 6);
    const auto a = axis(nw >= 1 ? words[0] : ""), b = axis(nw >= 2 ? words[1] : "");
    if (nw < 6 || !a || !b || *a == *b) {
        failure(text);
        return;
    }
    // The three axis numbers add up to 6, so axes 1 and 3 leave 6 - 1 - 3 = 2.
    const int c = 6 - *a - *b;
    // The four points: the first atom of the phase of each label.
    const int nat = t::Phase_Header(phase).Nat;
    std::array<Vec3, 4> P{};
    for (int k = 0; k < 4; ++k) {
        bool found = false;
        for (int i = 1; i <= nat && !found; ++i) {
            const int j = atom_offset + i;
            if (tx::fit(t::Atom(j), 6) != tx::fit(words[static_cast<std::size_t>(k + 2)], 6))
                continue;
            auto &tab = t::Atom_Param_Table;
            P[static_cast<std::size_t>(k)] = {
                tab.value(j, Atom_Slot::X), tab.value(j, Atom_Slot::Y), tab.value(j, Atom_Slot::Z)};
            found = true;
        }
        if (!found) {
            failure(text);
            return;
        }
    }
    const Mat3 &M = t::Phase_Cell_Type(phase).Cr_Orth_cel;
    auto cart = [&](const Vec3 &d) {
        Vec3 r{};
        for (int i = 0; i < 3; ++i)
            r[i] = M(i, 0) * d[0] + M(i, 1) * d[1] + M(i, 2) * d[2];
        return r;
    };
    // The vectors run from the first to the second label and from the third to the fourth, so the
    // two pairs need not share an atom.
    Vec3 u = cart(P[1] - P[0]), v = cart(P[3] - P[2]), w{};
    int error = 0;
    Orthonormal_Frame(u, v, w, error);
    if (error != 0) {
        failure(text);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        R(i, *a - 1) = u[i];
        R(i, *b - 1) = v[i];
        R(i, c - 1) = w[i];
    }
}

} // namespace lkrn_local_frame
