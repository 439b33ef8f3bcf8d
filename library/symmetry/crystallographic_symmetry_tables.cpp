// Rotation tables of the cubic and hexagonal families with their symbols, the Laue
// class and point group of a set of operators, and the crystal system.
#include "library/symmetry/crystallographic_symmetry.h"

#include <cmath>
#include <cstdlib>

#include "library/symmetry/symmetry_support.h"

namespace lkrn_crystallographic_symmetry {

using namespace detail;

namespace {

// Identifies rotation matrices by table lookup or by determinant and trace, and turns the results
// into symbols, Laue classes, point groups and crystal systems. Rot_Table stores one sign of each
// matrix; the lookup also tries the negated matrix and reports that case as a negative row, which
// the callers convert to their own row numbering. The symbol functions choose between cubic and
// hexagonal tables through the shared Hexa_Mode, so it must be set before they are called.
// Classification counts operators by rotation order and uses the lookup only where the orientation
// of an axis or mirror decides the name.
template <std::size_t N>
std::array<std::string_view, N + N / 2> join(const std::array<std::string_view, N> &c,
                                             const std::array<std::string_view, N / 2> &h) {
    std::array<std::string_view, N + N / 2> r{};
    for (std::size_t i = 0; i < N; ++i)
        r[i] = c[i];
    for (std::size_t i = 0; i < N / 2; ++i)
        r[N + i] = h[i];
    return r;
}

std::array<Rot3, 36> rotations() {
    std::array<Rot3, 36> r{};
    for (std::size_t k = 0; k < 36; ++k)
        r[k].e = lkrn_symmetry_tables::Proper_Rotations[k];
    return r;
}

} // namespace

// Rows are used 1-based by the lookups: 1-24 are the cubic family and 25-36 the hexagonal one.
const std::array<Rot3, 36> Rot_Table = rotations();

// Cubic rows 1-48, hexagonal rows 49-72.
const std::array<std::string_view, 72> Moment_Texts =
    join(lkrn_symmetry_tables::Cubic_Magnetic_Ops, lkrn_symmetry_tables::Hex_Magnetic_Ops);
const std::array<std::string_view, 72> Displacement_Texts =
    join(lkrn_symmetry_tables::Cubic_Displacement_Ops, lkrn_symmetry_tables::Hex_Displacement_Ops);

// Runs parallel to Fraction_Texts: the index of the matching value picks the text, so both arrays
// must keep the same order.
const std::array<float, 16> Fraction_Values = {
    0.0f,   0.5f,   1.0f / 3.0f, 2.0f / 3.0f, 0.25f, 0.75f, 1.0f / 6.0f, 5.0f / 6.0f,
    0.125f, 0.375f, 0.625f,      0.875f,      1.0f,  2.0f,  3.0f,        4.0f};
const std::array<std::string_view, 16> Fraction_Texts = {" 0 ", "1/2", "1/3", "2/3", "1/4", "3/4",
                                                         "1/6", "5/6", "1/8", "3/8", "5/8", "7/8",
                                                         "1  ", "2  ", "3  ", "4  "};

// ------------------------------------------------------------ table search

int axes_rotation(const Rot3 &Rot) {
    // A proper rotation by angle a has trace 1 + 2 cos a, which fixes its order: 90 degrees gives
    // 1, hence 4, and 120 degrees gives 0, hence 3. Any other determinant or trace returns 0,
    // which callers treat as an error.
    int d = determ(Rot), t = trace_i(Rot);
    if (d == 1) {
        switch (t) {
        case 3:
            return 1;
        case 2:
            return 6;
        case 1:
            return 4;
        case 0:
            return 3;
        case -1:
            return 2;
        default:
            return 0;
        }
    }
    // An improper operator is the negative of a proper one, so the traces change sign. A mirror is
    // a negated two-fold: trace 1 and result -2.
    if (d == -1) {
        switch (t) {
        case 1:
            return -2;
        case 0:
            return -3;
        case -1:
            return -4;
        case -2:
            return -6;
        case -3:
            return -1;
        default:
            return 0;
        }
    }
    return 0;
}

namespace {

constexpr std::string_view Mess_Rot_Head = " Try to re-write your S.O. using a rotational part";

void set_family_error(int first, int last) {
    std::string m(Mess_Rot_Head);
    if (first == 1 && last == 24)
        m += " identical to a S.O. of the space group P m -3 m";
    else if (first == 25 && last == 36)
        m += " identical to a S.O. of the space group P 6/m m m";
    else
        m += " identical to a S.O. of the space group P m -3 m or P 6/m m m";
    set_error(m);
}

// Returns the signed 1-based row, or 0 if neither sign is in the range. Negating a 3x3 matrix
// flips its determinant, so the sign of the result separates an operator from its product with the
// inversion.
int find_rot(const Rot3 &Rot, int first, int last) {
    for (int k = first; k <= last; ++k)
        if (Rot == Rot_Table[k - 1])
            return k;
    Rot3 m = negate(Rot);
    for (int k = first; k <= last; ++k)
        if (m == Rot_Table[k - 1])
            return -k;
    return 0;
}

// Row (1-based) of Table A (cubic) or Table B (hexagonal) for the selected family;
// 0 when the rotation is in neither sign of the family's entries.
int family_row(const Rot3 &Rot, bool hexa) {
    int k = hexa ? find_rot(Rot, 25, 36) : find_rot(Rot, 1, 24);
    if (k == 0)
        return 0;
    // Negative rows follow the 24 positive ones, so -3 becomes 24 + 3 = 27.
    if (!hexa)
        return k > 0 ? k : 24 - k;
    // The hexagonal rows are shifted to start at 1: 25 becomes 1, 36 becomes 12, -25 becomes 13
    // and -36 becomes 24.
    return k > 0 ? k - 24 : -k - 12;
}

} // namespace

int searchop(const Rot3 &Rot, int First_Entry, int Last_Entry) {
    init_err_symm();
    // The clamp keeps the search inside the 36 rows, while the error text is chosen from the
    // limits as the caller gave them.
    int lo = std::max(First_Entry, 1), hi = std::min(Last_Entry, 36);
    int k = find_rot(Rot, lo, hi);
    if (k == 0)
        set_family_error(First_Entry, Last_Entry);
    return k;
}

// Failure returns 14 blanks with the error set, so callers that build columns still get a string.
std::string get_symel(const Rot3 &Rot) {
    init_err_symm();
    int row = family_row(Rot, Hexa_Mode);
    if (row == 0) {
        Hexa_Mode ? set_family_error(25, 36) : set_family_error(1, 24);
        return std::string(14, ' ');
    }
    return std::string(Hexa_Mode ? Hexa_Elements[row - 1] : Cubic_Elements[row - 1]);
}

// Uses the same row for the element and its Kovalev symbol, so those two tables must stay in step.
std::string get_symkov(const Rot3 &Rot) {
    init_err_symm();
    int row = family_row(Rot, Hexa_Mode);
    if (row == 0) {
        Hexa_Mode ? set_family_error(25, 36) : set_family_error(1, 24);
        return std::string(21, ' ');
    }
    if (Hexa_Mode)
        return std::string(Hexa_Elements[row - 1]) + " -> " + std::string(Hexa_Kovalev[row - 1]);
    return std::string(Cubic_Elements[row - 1]) + " -> " + std::string(Cubic_Kovalev[row - 1]);
}

std::string decodmatmag(const Rot3 &Rot) {
    init_err_symm();
    // Searches both families whatever Hexa_Mode says. The cubic rows come first, so a matrix
    // present in both families gets its cubic text.
    int k = find_rot(Rot, 1, 36);
    if (k == 0) {
        set_family_error(1, 36);
        return std::string(19, ' ');
    }
    int a = std::abs(k);
    // Maps the signed row onto the 72 joined texts: -3 gives 27, 25 gives 48 + 1 = 49, and -25
    // gives 48 + 13 = 61.
    int row = a <= 24 ? (k > 0 ? k : 24 + a) : 48 + (k > 0 ? a - 24 : a - 12);
    return std::string(Moment_Texts[row - 1]);
}

std::string get_seitz(int Op_Number, const Vec3f &Tr) {
    std::string s;
    if (!Hexa_Mode) {
        // An operator number outside the family's table yields an empty string and sets no error.
        if (Op_Number < 1 || Op_Number > 48)
            return s;
        s = "{" + std::string(Cubic_Ops[Op_Number - 1].substr(1, 8)) + "|";
    } else {
        if (Op_Number < 1 || Op_Number > 24)
            return s;
        s = "{" + std::string(Hexa_Ops[Op_Number - 1].substr(1, 12)) + "|";
    }
    // Each component is matched by absolute value within 0.0002 and its sign is written
    // separately, so 0.5, 0, -0.25 becomes " 1/2  0 -1/4". A component that matches no entry adds
    // nothing.
    for (int i = 0; i < 3; ++i) {
        float a = std::fabs(Tr[i]);
        for (int j = 0; j < 16; ++j)
            if (std::fabs(Fraction_Values[j] - a) < 0.0002f) {
                s += Tr[i] < 0 ? '-' : ' ';
                s += Fraction_Texts[j];
                break;
            }
    }
    return s + "}";
}

std::string get_seitz_symbol(int Op_Number, int Time_Rev, const Vec3f &Tr) {
    // Stays empty for a number outside the current family's table; the translation part is still
    // written.
    std::string rot;
    if (!Hexa_Mode && Op_Number >= 1 && Op_Number <= 48)
        rot = Cubic_Seitz[Op_Number - 1];
    else if (Hexa_Mode && Op_Number >= 1 && Op_Number <= 24)
        rot = Hexa_Seitz[Op_Number - 1];
    std::string t;
    for (int i = 0; i < 3; ++i) {
        t += trim(get_fraction_2dig(Tr[i]).substr(0, 6));
        if (i < 2)
            t += ',';
    }
    // Plus signs become blanks here so that remove_blanks drops them together with the padding.
    for (char &c : t)
        if (c == '+')
            c = ' ';
    std::string s = remove_blanks("(" + rot + " | " + t + ")");
    if (Time_Rev == -1)
        s += "'";
    return s;
}

std::string get_shubnikov_operator_symbol(const Rot3 &Rot, const Rot3 &Mom, const Vec3f &Tr,
                                          std::optional<bool> Mx_Form, int *Time_Rev) {
    // Writes a 0 for each component without text: ",y,z" becomes "0,y,z" and "x,,z" becomes
    // "x,0,z". Filling both ends first leaves at most one ",," among three components, so one
    // search is enough.
    auto fill_empty = [](std::string s) {
        if (!s.empty() && s.front() == ',')
            s.insert(s.begin(), '0');
        if (!s.empty() && s.back() == ',')
            s.push_back('0');
        std::size_t p = s.find(",,");
        if (p != std::string::npos)
            s.insert(p + 1, "0");
        return remove_blanks(s);
    };
    std::string t1 = fill_empty(get_symsymbi(Rot, Tr).substr(0, 25));
    std::string t2 = get_symsymbi(Mom, Vec3f{0, 0, 0}).substr(0, 25);
    // Moment components are written with u, v, w to tell them from the coordinates. This has to
    // precede fill_empty only in the sense that both work on the same text; the zeros it adds are
    // not letters.
    for (char &c : t2)
        if (c >= 'x' && c <= 'z')
            c = static_cast<char>(c - 'x' + 'u');
    t2 = fill_empty(t2);
    int det = determ(Rot);
    // A magnetic moment is an axial vector, so without time reversal it transforms by det * Rot.
    // For the inversion, det = -1 and Rot = -1 give the identity, so an identity Mom yields +1. A
    // difference in any element yields -1.
    bool same = true;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            same = same && Mom[i][j] == det * Rot[i][j];
    int mark = same ? 1 : -1;
    if (Time_Rev)
        *Time_Rev = mark;
    if (!Mx_Form)
        return "(" + t1 + ";" + t2 + ")";
    // Expands the letters back to moment components, so "u,-v,w" becomes "mx,-my,mz"; signs,
    // digits and commas pass through.
    std::string m;
    for (char c : t2) {
        if (c >= 'u' && c <= 'w') {
            m += 'm';
            m += static_cast<char>(c - 'u' + 'x');
        } else {
            m += c;
        }
    }
    return t1 + " " + m + " " + (mark > 0 ? "+1" : "-1");
}

// ------------------------------------------------ Laue class and point group

namespace {

int name_lookup(std::string_view name, std::span<const std::string_view> table) {
    // Both sides are brought to width 5 before comparing, so leading blanks in the input do not
    // matter. The result is the 1-based position, or 0 if the name is not listed.
    std::string key = fit(trim_left(name), 5);
    for (std::size_t k = 0; k < table.size(); ++k)
        if (key == fit(table[k], 5))
            return static_cast<int>(k) + 1;
    return 0;
}

} // namespace

int get_laue_num(std::string_view Laue_Symbol) {
    int k = name_lookup(Laue_Symbol, Laue_Class_Names);
    // Positions 15 and 16 are alternative names that share the numbers 13 and 14. get_laue_str
    // still accepts 15 and 16, so a number turned into text and back can change.
    return k == 15 ? 13 : k == 16 ? 14 : k;
}

void get_laue_str(int Laue_Number, std::string &Laue_Symbol) {
    init_err_symm();
    // Out of range sets the error and leaves the caller's string as it was.
    if (Laue_Number < 1 || Laue_Number > 16) {
        set_error(" Laue Number Incorrect");
        return;
    }
    Laue_Symbol = Laue_Class_Names[Laue_Number - 1];
}

int get_pointgroup_num(std::string_view PG_Symbol) {
    int k = name_lookup(PG_Symbol, Point_Group_Names);
    // Positions 40 and 41 are reported as 36 and 39, although get_pointgroup_str accepts all 41.
    return k == 40 ? 36 : k == 41 ? 39 : k;
}

void get_pointgroup_str(int PG_Number, std::string &PG_Symbol) {
    init_err_symm();
    if (PG_Number < 1 || PG_Number > 41) {
        set_error(" Point Group Number Incorrect");
        return;
    }
    PG_Symbol = Point_Group_Names[PG_Number - 1];
}

void get_laue_pg(const Space_Group_Type &SpaceGroup, std::string &Laue_Symbol,
                 std::string &PG_Symbol) {
    // Cleared before any check, so an error or a combination of counts that fits no branch leaves
    // empty names rather than old ones.
    Laue_Symbol.clear();
    PG_Symbol.clear();
    init_err_symm();
    const int d = SpaceGroup.Num_Reduced_Ops;
    if (d <= 0) {
        set_error(" No symmetry operators are given");
        return;
    }
    // Only the reduced operators are counted. The inversion is known from Centre_Kind, so groups
    // such as 23 and m-3 have equal counts here and differ only through acentric.
    int cnt[13] = {}; // index k + 6 for k in -6..6
    for (int i = 0; i < d && i < static_cast<int>(SpaceGroup.SymOp.size()); ++i) {
        int k = axes_rotation(SpaceGroup.SymOp[i].Rot);
        if (k == 0 || k == 5 || k == -5) {
            set_error(" Rotation Not Determined");
            return;
        }
        ++cnt[k + 6];
    }
    auto n = [&](int k) { return cnt[k + 6]; };
    const bool acentric = SpaceGroup.Centre_Kind == 1;
    // Table entry of the first operator of the given order, searched in a family range.
    auto first_of = [&](int order, int lo, int hi) {
        // The result keeps the sign from searchop: two-folds give positive rows and mirrors
        // negative ones. It is 0 if no such operator exists or if the operator is not in the
        // range, the latter with an error set.
        for (int i = 0; i < d && i < static_cast<int>(SpaceGroup.SymOp.size()); ++i)
            if (axes_rotation(SpaceGroup.SymOp[i].Rot) == order)
                return searchop(SpaceGroup.SymOp[i].Rot, lo, hi);
        return 0;
    };
    const int n3 = n(3) + n(-3), n6 = n(6) + n(-6), n4 = n(4) + n(-4), n2 = n(2) + n(-2);
    // Four three-fold axes with two rotations each give 8. The order of these tests matters: 23
    // also has three two-folds and would pass for orthorhombic below.
    if (n3 == 8) {
        if (d == 12) {
            PG_Symbol = acentric ? "23" : "m-3";
            Laue_Symbol = "m-3";
        } else if (d == 24) {
            if (!acentric)
                PG_Symbol = "m-3m";
            else if (n(4) == 6)
                PG_Symbol = "432";
            else if (n(-4) == 6)
                PG_Symbol = "-43m";
            Laue_Symbol = "m-3m";
        }
        return;
    }
    // Must precede the three-fold test, because a six-fold axis also contributes two three-fold
    // rotations.
    if (n6 == 2) {
        if (d == 6) {
            if (!acentric)
                PG_Symbol = "6/m";
            else if (n(6) == 2)
                PG_Symbol = "6";
            else if (n(-6) == 2)
                PG_Symbol = "-6";
            Laue_Symbol = "6/m";
        } else if (d == 12) {
            if (!acentric) {
                PG_Symbol = "6/mmm";
            } else {
                if (n(-6) == 2) {
                    // Two-folds along a, b, [110] (entries 31-33) give -62m; along the
                    // other diagonals (34-36) -6m2.
                    int k = first_of(2, 25, 36);
                    if (k != 0)
                        PG_Symbol = (k >= 31 && k <= 33) ? "-62m" : "-6m2";
                }
                if (n(6) == 2) {
                    // 622 has the two-fold contained in the six-fold axis plus six across it, 7 in
                    // all; 6mm has six mirrors instead.
                    if (n(2) == 7)
                        PG_Symbol = "622";
                    else if (n(-2) == 6)
                        PG_Symbol = "6mm";
                }
            }
            Laue_Symbol = "6/mmm";
        }
        return;
    }
    if (n3 == 2) {
        if (d == 3) {
            PG_Symbol = acentric ? "3" : "-3";
            Laue_Symbol = "-3";
        } else if (d == 6 && !SpaceGroup.Hexagonal) {
            // Without hexagonal axes no table row is consulted: the count of two-folds or mirrors
            // alone gives the name, and the 312 and 31m variants do not arise.
            if (!acentric)
                PG_Symbol = "-3m";
            else if (n(2) == 3)
                PG_Symbol = "32";
            else if (n(-2) == 3)
                PG_Symbol = "3m";
            Laue_Symbol = "-3m";
        } else if (d == 6) {
            // Rows 34-36 are the diagonal two-folds, which select the 312, 31m and -31m names. A
            // failed lookup gives 0 and so falls to the other name.
            auto diag = [](int k) { return k >= 34 && k <= 36; };
            if (acentric) {
                if (n(2) == 3) {
                    int k = first_of(2, 25, 36);
                    PG_Symbol = diag(k) ? "312" : "32";
                    Laue_Symbol = diag(k) ? "-31m" : "-3m";
                }
                if (n(-2) == 3) {
                    int k = first_of(-2, 25, 36);
                    // A mirror is found as a negated two-fold, so its row must be negated before
                    // the test: -34 becomes 34 and gives 31m.
                    PG_Symbol = diag(-k) ? "31m" : "3m";
                    Laue_Symbol = diag(-k) ? "-31m" : "-3m";
                }
            } else if (n(-2) > 0) {
                int k = first_of(-2, 25, 36);
                PG_Symbol = Laue_Symbol = diag(-k) ? "-31m" : "-3m";
            } else if (n(2) > 0) {
                // Reduced lists of the Hall decoder hold the two-folds, not the mirrors.
                int k = first_of(2, 25, 36);
                PG_Symbol = Laue_Symbol = diag(k) ? "-31m" : "-3m";
            }
        }
        return;
    }
    // Comes before the two-fold tests, since the square of a four-fold rotation is itself a
    // two-fold.
    if (n4 == 2) {
        if (d == 4) {
            if (!acentric)
                PG_Symbol = "4/m";
            else if (n(4) == 2)
                PG_Symbol = "4";
            else if (n(-4) == 2)
                PG_Symbol = "-4";
            Laue_Symbol = "4/m";
        } else if (d == 8) {
            if (!acentric) {
                PG_Symbol = "4/mmm";
            } else {
                if (n(-4) == 2) {
                    // Mirrors normal to a or b give -4m2, normal to the diagonals -42m.
                    int k = first_of(-2, 1, 24);
                    if (k != 0)
                        PG_Symbol = (k == -3 || k == -4) ? "-4m2" : "-42m";
                }
                if (n(4) == 2) {
                    // 422 counts one two-fold along the four-fold axis and four across it, 5 in
                    // all; 4mm has four mirrors.
                    if (n(2) == 5)
                        PG_Symbol = "422";
                    else if (n(-2) == 4)
                        PG_Symbol = "4mm";
                }
            }
            Laue_Symbol = "4/mmm";
        }
        return;
    }
    if (n2 == 3) {
        if (!acentric) {
            PG_Symbol = "mmm";
        } else if (n(2) == 3) {
            PG_Symbol = "222";
        } else if (n(-2) == 2) {
            int k = first_of(2, 1, 24);
            // With two mirrors and one two-fold, the row of the two-fold tells the unique axis: 4
            // gives 2mm, 3 gives m2m, and any other result gives mm2.
            PG_Symbol = k == 4 ? "2mm" : k == 3 ? "m2m" : "mm2";
        }
        Laue_Symbol = "mmm";
        return;
    }
    if (n2 == 1) {
        if (!acentric)
            PG_Symbol = "2/m";
        else if (n(2) == 1)
            PG_Symbol = "2";
        else if (n(-2) == 1)
            PG_Symbol = "m";
        Laue_Symbol = "2/m";
        return;
    }
    // Only a single operator remains to be named; other unmatched counts leave both strings empty.
    if (d == 1) {
        PG_Symbol = acentric ? "1" : "-1";
        Laue_Symbol = "-1";
    }
}

// ------------------------------------------------------------ crystal system

void get_crystal_system_r_op(int Num_Ops, std::span<const Rot3> Rotations, int &System_Number,
                             char &Family_Letter) {
    // The totals tested below fit a list without centring copies or inversion partners. The full
    // list of 2/m has a two-fold and a mirror, counts 2 instead of 1, and would end as triclinic.
    int cnt[13] = {};
    for (int i = 0; i < Num_Ops && i < static_cast<int>(Rotations.size()); ++i) {
        const Rot3 &r = Rotations[i];
        int d = determ(r), t = trace_i(r), k = 0;
        if (d == 1) {
            switch (t) {
            case 3:
                k = 1;
                break;
            case 2:
                k = 6;
                break;
            case 1:
                k = 4;
                break;
            case 0:
                k = 3;
                break;
            case -1:
                k = 2;
                break;
            default:
                k = 0;
            }
        } else if (d == -1) {
            switch (t) {
            case 1:
                k = -2;
                break;
            case 0:
                k = -3;
                break;
            case -1:
                k = -4;
                break;
            case -2:
                k = -6;
                break;
            case -3:
                k = -1;
                break;
            default:
                k = 0;
            }
        }
        // One operator with an impossible determinant or trace stops the classification, and both
        // outputs keep their earlier values.
        if (k == 0) {
            set_error(" Axes rotation wrong");
            return;
        }
        ++cnt[k + 6];
    }
    auto n = [&](int k) { return cnt[k + 6]; };
    // Tested from the highest symmetry down, because the lower tests also match richer groups: 23
    // has three two-folds, and a six-fold axis brings two three-folds.
    if (n(3) + n(-3) == 8) {
        System_Number = 7;
        Family_Letter = 'c';
    } else if (n(6) + n(-6) == 2) {
        System_Number = 6;
        Family_Letter = 'h';
    } else if (n(3) + n(-3) == 2) {
        // Trigonal has its own system number but shares the family letter 'h' with hexagonal.
        System_Number = 5;
        Family_Letter = 'h';
    } else if (n(4) + n(-4) == 2) {
        System_Number = 4;
        Family_Letter = 't';
    } else if (n(2) + n(-2) == 3) {
        System_Number = 3;
        Family_Letter = 'o';
    } else if (n(2) + n(-2) == 1) {
        System_Number = 2;
        Family_Letter = 'm';
    } else {
        // Fallback for all other counts, including an empty list.
        System_Number = 1;
        Family_Letter = 'a';
    }
}

void get_crystal_system_r_st(int Num_Ops, std::span<const std::string> Op_Strings,
                             int &System_Number, char &Family_Letter) {
    // A negative count gives an empty vector, which the matrix version then reports as triclinic.
    std::vector<Rot3> rots(Num_Ops > 0 ? static_cast<std::size_t>(Num_Ops) : 0);
    for (int i = 0; i < Num_Ops && i < static_cast<int>(Op_Strings.size()); ++i)
        read_xsym(Op_Strings[i], 1, rots[i], nullptr, true);
    get_crystal_system_r_op(Num_Ops, rots, System_Number, Family_Letter);
}
} // namespace lkrn_crystallographic_symmetry
