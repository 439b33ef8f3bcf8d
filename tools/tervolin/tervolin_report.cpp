/*
 * Writes the report of one group to the screen or to a unit, and tells beforehand whether a new
 * setting keeps its position matrices integral. Without a matrix and an origin, the report lists
 * operators, lattice translations and Wyckoff positions in the standard setting, with a second
 * section for the OG description of a type-4 group. With both, it lists just the positions,
 * carried over to the new setting. The test and the report derive the same P and Q from the given
 * matrix, and since the report rounds the products, a caller should run the test first. The
 * database must be loaded, and Mxmymz_Form decides how the moment parts are written.
 */
#include "tools/tervolin/tervolin.h"

#include <cmath>
#include <string>

#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tools/tervolin/magnetic_database.h"

namespace lkrn_tervolin {

namespace rt = lkrn_runtime;
namespace cs = lkrn_crystallographic_symmetry;
namespace db = lkrn_magnetic_database;
using lkrn_vec3::Mat3;
using lkrn_vec3::Mat3i;
using lkrn_vec3::Vec3;

namespace {

constexpr int Screen = 6;

void put(int u, std::string_view s) {
    rt::write_record(u, s);
}
// Leaves the line open, so that several entries share it until a later put ends it.
void put_open(int u, std::string_view fmt, const rt::OutList &items) {
    rt::write_unit_no_advance(u, fmt, items);
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}
std::string padded(std::string s, std::size_t n) {
    s.resize(n, ' ');
    return s;
}

// Rounds to nearest because the products carry float error: a plain cast would turn 0.9999 into 0.
Mat3i rounded(const Mat3 &m) {
    Mat3i r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = static_cast<int>(std::lround(m[i][j]));
    return r;
}
Mat3 real(const Mat3i &m) {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = static_cast<float>(m[i][j]);
    return r;
}
Mat3 transposed(const Mat3 &m) {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = m[j][i];
    return r;
}
Vec3 fraction(const std::array<int, 3> &n, int d) {
    return {static_cast<float>(n[0]) / static_cast<float>(d),
            static_cast<float>(n[1]) / static_cast<float>(d),
            static_cast<float>(n[2]) / static_cast<float>(d)};
}

// The tolerance of 0.001 lets float error pass: 0.9995 counts as 1, while 0.5 or 0.25 fails.
bool integral(const Mat3 &m) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (std::fabs(m[i][j] - std::round(m[i][j])) > 1.0e-3f)
                return false;
    return true;
}

// The setting as the user reads it: basis vectors first, then the origin; a matrix with
// fractions keeps them (rounded, a/2+b/2 would read a+b).
std::string setting_text(const Mat3 &m, const Vec3 &o) {
    if (integral(m))
        return cs::get_trasfm_symbol(rounded(m), o, true);
    // get_symsymbr writes the rows in x, y, z. Moving these three letters to a, b, c turns x/2+y/2
    // into a/2+b/2 and leaves digits and signs alone.
    std::string basis = cs::get_symsymbr(m, Vec3{0, 0, 0});
    for (char &c : basis)
        if (c >= 'x' && c <= 'z')
            c = static_cast<char>(c - 'x' + 'a');
    // Only the origin part of this text is used, from its semicolon to the end; the identity just
    // fills the basis part. The text must contain a semicolon, since substr throws when find
    // returns npos.
    const std::string whole = cs::get_trasfm_symbol(rounded(Mat3::identity()), o, true);
    return "(" + trimmed(basis) + whole.substr(whole.find(';'));
}

// The setting change of one call.
struct Setting {
    bool transformed = false;
    bool direct = true;
    // P holds the typed basis vectors as columns and Q is its inverse. Both are zero and unused
    // while transformed is false.
    Mat3 P{}, Q{};
    // The origin as typed, for the direct and for the inverse reading alike; write_wyckoff has a
    // formula for each.
    Vec3 p{};
    std::string text;
};

// Puts four operators on a line, on the screen and in the file. Six operators give a line of four
// and a line of two, which the put after the loop ends.
void write_operators(int u, const std::vector<db::Magnetic_Operator> &ops, int count) {
    for (int k = 1; k <= count; ++k) {
        // A count larger than the list gives default operators instead of a read past its end.
        const db::Magnetic_Operator o =
            k <= static_cast<int>(ops.size()) ? ops[k - 1] : db::Magnetic_Operator{};
        const std::string s =
            cs::get_seitz_symbol(o.Number, o.Time_Inv, fraction(o.Trans, o.Denom)).substr(0, 30);
        put_open(u, "(a,i3,a,a25)", {"   #", k, ": ", trimmed(s)});
        if (k % 4 == 0)
            put(u, "  ");
    }
    put(u, "  ");
}

// The file gets one translation a line with its decimal components, the screen four a line without
// them. A screen line that is not full stays open here and is ended by the next put of the caller.
void write_lattice(int u, bool file_form, const std::vector<db::Lattice_Vector> &v, int count) {
    for (int k = 1; k <= count; ++k) {
        const db::Lattice_Vector L =
            k <= static_cast<int>(v.size()) ? v[k - 1] : db::Lattice_Vector{};
        const Vec3 t = fraction(L.Vector, L.Denom);
        const std::string s = trimmed(cs::get_transl_symbol(t).substr(0, 30));
        if (file_form) {
            put(u, rt::write_fmt("(a,i3,a,a20,4x,3f8.4)", {"   #", k, ": ", s, t[0], t[1], t[2]}));
        } else {
            put_open(u, "(a,i3,a,a20)", {"   #", k, ": ", s});
            if (k % 4 == 0)
                put(u, "  ");
        }
    }
}

// Lists the positions site by site in the chosen description, transformed first if S says so.
// W.Bns must hold Pos_Count entries, since it is indexed without a check even for an OG listing.
void write_wyckoff(int u, bool file_form, const db::Magnetic_Group &G, bool og, const Setting &S) {
    put(u, "  ");
    const char *head = og                  ? "  Number of OG Wyckoff positions: "
                       : G.Group_Type == 4 ? "  Number of BNS Wyckoff positions: "
                                           : "  Number of Wyckoff positions: ";
    put(u, rt::write_fmt("(a,i3)", {head, G.Wyckoff_Count}));
    const Mat3 I = Mat3::identity();
    for (int j = 1; j <= G.Wyckoff_Count; ++j) {
        const db::Wyckoff_Site &W = G.Sites[j - 1];
        put(u, "  ");
        put(u, rt::write_fmt("(a,i3,a,2i4,a1)", {"   Wyckoff site #", j, ": ", W.Pos_Count, W.Mult,
                                                 std::string(1, W.Letter)}));
        for (int k = 1; k <= W.Pos_Count; ++k) {
            const db::Wyckoff_Position &B = W.Bns[k - 1];
            const db::Wyckoff_Position &C =
                og && k <= static_cast<int>(W.Og.size()) ? W.Og[k - 1] : B;
            // The OG positions stand on the OG basis: their matrices, not the BNS ones.
            Mat3i R = C.Xyz, M = C.Mag;
            Vec3 f = fraction(C.Fract, C.Denom);
            if (S.transformed) {
                const Mat3 Rr = real(R), Mr = real(M);
                // The new constant part is the image of the point that the position takes
                // where its parameters sit on the new origin: x' = Q (x - p) directly,
                // x' = P x + p inversely (p is given in the coordinates of the basis it
                // leaves).
                if (S.direct) {
                    // Columns of P are the new basis vectors, so P takes new coordinates to old
                    // ones and Q takes the result back.
                    R = rounded(S.Q * Rr * S.P);
                    M = rounded(S.Q * Mr * S.P);
                    // Uses Rr, the matrix before the change. With P the identity, Rr the
                    // inversion, f zero and p = (0, 0, 1/4), (I - Rr) p is (0, 0, 1/2) and f
                    // becomes (0, 0, -1/2), before the reduction below.
                    f = S.Q * (f - (I - Rr) * S.p);
                } else {
                    R = rounded(S.P * Rr * S.Q);
                    M = rounded(S.P * Mr * S.Q);
                    // Needs R already in the new setting, so it must follow the assignment of R
                    // above. The direct branch works with the old matrix instead, because its p is
                    // given on the old basis.
                    f = S.P * f + (I - real(R)) * S.p;
                }
                // OG constant parts stay as computed. On the OG basis of a type-4 group a whole
                // unit translation can carry time reversal, so dropping it could change the moment
                // that belongs to the point.
                if (!og)
                    f = lkrn_math_general::modulo_lat(f);
            }
            const std::string s =
                trimmed((Mxmymz_Form ? cs::get_shubnikov_operator_symbol(R, M, f, true)
                                     : cs::get_shubnikov_operator_symbol(R, M, f))
                            .substr(0, 35));
            if (file_form) {
                rt::OutList items{"   #", k, ": ", s, "   Cryst:"};
                std::string line = rt::write_fmt("(a,i3,a,a35,a)", items);
                for (const Mat3i *m : {&R, &M}) {
                    if (m == &M)
                        line += "  Mag:";
                    // The column index runs outside, so the nine numbers go out column by column:
                    // rows (0 -1 0), (1 0 0), (0 0 1) print as 0 1 0 -1 0 0 0 0 1.
                    for (int c = 0; c < 3; ++c)
                        for (int r = 0; r < 3; ++r)
                            line += rt::write_fmt("(i3)", {(*m)[r][c]});
                }
                line += "  Tr:" + rt::write_fmt("(3f8.4)", {f[0], f[1], f[2]});
                put(u, line);
            } else {
                put_open(u, "(a,i3,a,a35)", {"   #", k, ": ", s});
                // Three positions a line on the screen. A line that is not full is ended by the
                // first put of the next site or, after the last site, by whatever is written next.
                if (k % 3 == 0)
                    put(u, "  ");
            }
        }
    }
}

void header(int u, std::string_view dashes, std::string_view title) {
    put(u, "");
    put(u, dashes);
    put(u, title);
    put(u, dashes);
    put(u, "");
}

} // namespace

// Forms the products of write_wyckoff before rounding and stops at the first one with a fraction.
// Only the matrices are tested; the origin plays no part.
bool setting_keeps_positions_integral(int g, const Mat3 &matrix, bool direct,
                                      std::string_view setting_name) {
    const db::Magnetic_Group &G = db::Magnetic_Database.Groups.at(g - 1);
    // Must choose between BNS and OG positions as the report does. A group of another type has one
    // common description, so an OG request falls back to the BNS positions.
    const bool og = G.Group_Type == 4 && setting_name.substr(0, 2) == "OG";
    const Mat3 P = transposed(matrix);
    Mat3 Q{};
    int ifail = 0;
    lkrn_math_3d::matrix_inverse(P, Q, ifail);
    // A matrix without an inverse has no setting to test, so the answer is no.
    if (ifail != 0)
        return false;
    for (int j = 1; j <= G.Wyckoff_Count; ++j) {
        const db::Wyckoff_Site &W = G.Sites[j - 1];
        for (int k = 1; k <= W.Pos_Count; ++k) {
            const db::Wyckoff_Position &B = W.Bns[k - 1];
            const db::Wyckoff_Position &C =
                og && k <= static_cast<int>(W.Og.size()) ? W.Og[k - 1] : B;
            for (const Mat3i *m : {&C.Xyz, &C.Mag}) {
                const Mat3 r = real(*m);
                // For a' = 2a, b' = b/2 and a fourfold rotation about c, the entry -1 becomes 1/2
                // * -1 * 1/2 = -1/4, so the setting is refused although its determinant is 1.
                if (!integral(direct ? Q * r * P : P * r * Q))
                    return false;
            }
        }
    }
    return true;
}

void write_magnetic_data(int g, std::optional<int> unit, const Mat3 *matrix, const Vec3 *origin,
                         std::optional<bool> direct, std::string_view setting_name) {
    const db::Magnetic_Group &G = db::Magnetic_Database.Groups.at(g - 1);
    const int u = unit.value_or(Screen);
    // The presence of a unit, not its number, selects the wide one-entry-a-line form.
    const bool file_form = unit.has_value();
    const bool type4 = G.Group_Type == 4;
    // Stays "BNS" for a group that is not of type 4, whatever setting was asked for, and for a
    // call without a setting name.
    std::string name = "BNS";
    if (type4 && !setting_name.empty())
        name = trimmed(std::string(setting_name.substr(0, 3)));

    Setting S;
    S.direct = direct.value_or(true);
    // Both are needed: a matrix or an origin alone gives the standard report.
    if (matrix && origin) {
        S.P = transposed(*matrix);
        int ifail = 0;
        lkrn_math_3d::matrix_inverse(S.P, S.Q, ifail);
        if (ifail != 0) {
            // Goes to the screen even when a unit was given, and that unit then receives nothing.
            put(Screen, " => Inversion Matrix Failed in: write_magnetic_data!");
            return;
        }
        S.transformed = true;
        S.p = *origin;
        // Typed as the inverse, (M; p) gives the setting (M^-1; -Q p): the new origin in the
        // coordinates of the standard basis.
        S.text =
            S.direct ? setting_text(*matrix, S.p) : setting_text(transposed(S.Q), -(S.Q * S.p));
        S.text = trimmed(S.text.substr(0, 30));
    }

    // Padding to 34 makes the OG symbol start in the same column for every group; the text itself
    // is at most 31 long.
    const std::string bns = padded(trimmed("BNS:" + G.Bns_Number_Label + " " + G.Bns_Symbol), 34);
    const std::string og = padded(trimmed(" OG:" + G.Og_Number_Label + " " + G.Og_Symbol), 34);
    put(u, " ");
    put(u, "");
    put(u, rt::write_fmt("(a,i4)", {" Group Ordering Number (BNS): ", g}));
    put(u, rt::write_fmt("(a,i4)", {"         Magnetic Group type: ", G.Group_Type}));
    put(u, "      Magnetic Group Symbols: " + bns + og);

    // A new setting lists only the description named by the caller, and leaves before the
    // operators and lattice translations, which are written in the standard setting alone.
    if (S.transformed) {
        const std::string line =
            "   The operators are transformed from the standard setting to: " + S.text;
        if (name == "BNS") {
            header(u, "   ----------------------------------------------------------- ",
                   type4 ? "   Belov-Neronova-Smirnova Description in non-standard setting "
                         : "   Common BNS/OG Description in non-standard setting ");
            put(u, line);
            write_wyckoff(u, file_form, G, false, S);
        }
        if (type4) {
            if (name == "OG") {
                header(u, "   --------------------------------------------------------- ",
                       "   Opechowski-Guccione Description in a non-standard setting ");
                put(u, line);
                write_wyckoff(u, file_form, G, true, S);
            }
            put(u, "  ");
        }
        return;
    }

    if (type4) {
        Vec3 o = fraction(G.Bns_Og_Origin, G.Bns_Og_Denom);
        put(u, "       OG-BNS transformation: " +
                   trimmed(cs::get_trasfm_symbol(db::detail::og_bns_rows(G), o).substr(0, 30)));
        header(u, "   ----------------------------------- ",
               "   Belov-Neronova-Smirnova Description ");
        put_open(u, "(a,i3)", {"   Number of BNS operators: ", G.Op_Count});
    } else {
        header(u, "   ------------------------- ", "   Common BNS-OG Description ");
        put_open(u, "(a,i3)", {"   Number of operators: ", G.Op_Count});
    }
    // Ends the line of the operator count left open above; without it the first operators would
    // follow on that same line.
    put(u, "");
    write_operators(u, G.Bns_Ops, G.Op_Count);
    put(u, rt::write_fmt("(a,i3)", {type4 ? "  Number of BNS lattice translations: "
                                          : "  Number of lattice translations: ",
                                    G.Bns_Lattice_Count}));
    write_lattice(u, file_form, G.Bns_Lattice, G.Bns_Lattice_Count);
    // Holds for a report without a setting name, which is how the menu asks for the standard one.
    if (name == "BNS")
        write_wyckoff(u, file_form, G, false, S);
    if (type4) {
        put(u, "  ");
        header(u, "   ------------------------------- ", "   Opechowski-Guccione Description ");
        put_open(u, "(a,i3)", {"   Number of OG operators: ", G.Op_Count});
        put(u, "");
        // The standard OG section stops after operators and translations; OG positions are listed
        // through a new setting, above.
        write_operators(u, G.Og_Ops, G.Op_Count);
        put(u,
            rt::write_fmt("(a,i3)", {"  Number of OG lattice translations: ", G.Og_Lattice_Count}));
        write_lattice(u, file_form, G.Og_Lattice, G.Og_Lattice_Count);
        put(u, "  ");
    }
}

} // namespace lkrn_tervolin
