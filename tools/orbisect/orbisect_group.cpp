// The space group as coset representatives (Seitz matrices in 24ths) and the little group
// of k along its composition series.
#include <algorithm>
#include <cmath>

#include "library/foundation/string_util.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tools/orbisect/orbisect.h"
#include "tools/orbisect/orbisect_text.h"

namespace lkrn_orbisect {

namespace rt = lkrn_runtime;
namespace cs = lkrn_crystallographic_symmetry;

namespace {

std::string trim_end(std::string_view s) {
    const std::size_t e = s.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

// Translations are held as integers in 24ths, so a single-precision 0.3333333 becomes exactly 8
// and later products stay exact. The bottom row 0 0 0 1 comes from the identity.
Seitz seitz_of(const cs::Symmetry_Operator_Type &op) {
    Seitz s = Seitz_Identity();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            s[i][j] = op.Rot(i, j);
        s[i][3] = static_cast<int>(std::lround(24.0f * op.Tr[i]));
    }
    return s;
}

[[noreturn]] void generators_not_determined(std::string_view text) {
    if (group_line > 0)
        input_line = group_line;
    rt::write_record(6,
                     " => Generators of the Space group: " + trim_end(text) + " not determined!");
    stop_run(" => Please provide the generators in a XX.in file");
}

int trace(const Seitz &s) {
    return s[0][0] + s[1][1] + s[2][2];
}

int det(const Seitz &s) {
    Mat3i r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r(i, j) = s[i][j];
    return r(0, 0) * (r(1, 1) * r(2, 2) - r(1, 2) * r(2, 1)) -
           r(0, 1) * (r(1, 0) * r(2, 2) - r(1, 2) * r(2, 0)) +
           r(0, 2) * (r(1, 0) * r(2, 1) - r(1, 1) * r(2, 0));
}

} // namespace

Seitz Seitz_Identity() {
    Seitz s{};
    for (int i = 0; i < 4; ++i)
        s[i][i] = 1;
    return s;
}

// Plain 4 x 4 integer product with the right factor applied first. The translation is a's rotation
// times b's translation plus a's own and is not reduced: 12 + 12 stays 24 and does not fold back
// to 0.
Seitz Seitz_Mul(const Seitz &a, const Seitz &b) {
    Seitz c{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int l = 0; l < 4; ++l)
                c[i][j] += a[i][l] * b[l][j];
    return c;
}

// Exactness rests on d being 1 or -1; with another determinant the integer division could
// truncate. The new translation is minus the inverse rotation times the old one.
Seitz Seitz_Inverse(const Seitz &a) {
    // Adjugate over the determinant: exact for unimodular rotations.
    const int d = det(a);
    Seitz r = Seitz_Identity();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Taking the index pairs cyclically gives the cofactor its sign without a separate
            // factor, and swapping i and j transposes. For i = 0, j = 1 the rows are 2, 0 and the
            // columns 1, 2.
            const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            r[i][j] = (a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1]) / d;
        }
    for (int i = 0; i < 3; ++i) {
        int t = 0;
        for (int j = 0; j < 3; ++j)
            t -= r[i][j] * a[j][3];
        r[i][3] = t;
    }
    return r;
}

// Translations are ignored, so two operations that differ only by a translation count as the same
// coset.
bool Same_Rotation(const Seitz &a, const Seitz &b) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (a[i][j] != b[i][j])
                return false;
    return true;
}

std::string seitz_xyz(const Seitz &s) {
    Mat3i r{};
    Vec3f t{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r(i, j) = s[i][j];
        t[i] = static_cast<float>(s[i][3]) / 24.0f;
    }
    return cs::get_symsymbi(r, t);
}

// Sets up the space group from a generator list, from a symbol or from the text as a Hall symbol,
// in that order of preference, and turns its generators into Seitz matrices. A failure or more
// than eight generators ends the run.
void Space_Group_Generators(int unit, std::string_view text, bool list_given,
                            const std::string *symbol, std::vector<Seitz> &gens, int &count) {
    cs::init_err_symm();
    if (list_given) {
        sg_generator_texts.clear();
        const std::string t = trim_end(text);
        std::size_t from = 0;
        for (;;) {
            const std::size_t semi = t.find(';', from);
            // Tested before the piece is stored, so a ninth piece stops the run. Pieces are cut to
            // 30 characters, and a trailing semicolon counts as one more, empty piece.
            if (sg_generator_texts.size() == 8)
                generators_not_determined(text);
            std::string piece = t.substr(from, semi == std::string::npos ? semi : semi - from);
            sg_generator_texts.push_back(piece.substr(0, std::min<std::size_t>(piece.size(), 30)));
            if (semi == std::string::npos)
                break;
            from = semi + 1;
        }
        cs::Set_SpaceGroup(text, space_group, &sg_generator_texts,
                           static_cast<int>(sg_generator_texts.size()), "gen");
    } else if (symbol) {
        cs::Set_SpaceGroup(*symbol, space_group, nullptr, std::nullopt, "ITC");
    } else {
        cs::Set_SpaceGroup(text, space_group, nullptr, std::nullopt, std::nullopt, "f_hall");
    }
    if (cs::ERR_Symm || space_group.Multiplicity < 1)
        generators_not_determined(text);
    cs::write_spacegroup(space_group, Unit_Listing, true);

    const int q = space_group.Num_Generators, m = space_group.Num_Reduced_Ops;
    gens.clear();
    for (int p = 1; p <= q && p < static_cast<int>(space_group.SymOp.size()); ++p)
        gens.push_back(seitz_of(space_group.SymOp[static_cast<std::size_t>(p)]));
    const int centre = space_group.Centre_Kind;
    // With 2 the inversion is built with no translation; with 0 the operator at index m is taken,
    // translation included; other values add no generator.
    if (centre == 2) {
        Seitz inv = Seitz_Identity();
        for (int i = 0; i < 3; ++i)
            inv[i][i] = -1;
        gens.push_back(inv);
    } else if (centre == 0 && m < static_cast<int>(space_group.SymOp.size())) {
        gens.push_back(seitz_of(space_group.SymOp[static_cast<std::size_t>(m)]));
    }
    count = static_cast<int>(gens.size());
    // Eight is also what Space_Group_Cosets needs, as it parks the generators in slots 48 down to
    // 41.
    if (count > 8)
        generators_not_determined(text);

    rt::write_record(unit, "");
    rt::write_unit(unit, "(a,i3)", {" => Number of generators of space group: ", count});
    rt::write_record(unit, "");
    for (int p = 1; p <= q && p < static_cast<int>(space_group.SymopSymb.size()); ++p)
        rt::write_unit(unit, "(a,i1,a,a)",
                       {" GEN(", p, "): ", space_group.SymopSymb[static_cast<std::size_t>(p)]});
    if (centre != 1 && m < static_cast<int>(space_group.SymopSymb.size()))
        rt::write_unit(unit, "(a,i1,a,a)",
                       {" GEN(", count, "): ", space_group.SymopSymb[static_cast<std::size_t>(m)]});
}

// Extends the group in slots 1 to c - 1 by one element: stores it in slot n, which equals c on
// entry, multiplies it into slots 2 to c - 1 to fill its coset, and goes on with the next power
// until that power's rotation is already present. On true, n is the next free slot. From the
// identity alone, a four-fold rotation goes into slot 2, its square and cube into 3 and 4, the
// fourth power matches slot 1 and n is 5.
bool Extend_Group(const Seitz_Table &source, int g, Seitz_Table &table, int &n, int c) {
    if (n > 49)
        return false;
    table[static_cast<std::size_t>(n)] = source[static_cast<std::size_t>(g)];
    const int n0 = n;
    int j = n;
    for (;;) {
        // Slot j + 1 - c lies one coset back and holds the previous power, so this product is the
        // next power of the new element.
        if (j > n0)
            table[static_cast<std::size_t>(j)] = Seitz_Mul(
                table[static_cast<std::size_t>(n0)], table[static_cast<std::size_t>(j + 1 - c)]);
        if (j > 1)
            for (int i = 1; i < j; ++i)
                if (Same_Rotation(table[static_cast<std::size_t>(j)],
                                  table[static_cast<std::size_t>(i)])) {
                    n = j;
                    return true;
                }
        const int power = j;
        ++j;
        for (int m = 2; m <= c - 1; ++m) {
            if (j > 49)
                return false;
            table[static_cast<std::size_t>(j)] = Seitz_Mul(table[static_cast<std::size_t>(power)],
                                                           table[static_cast<std::size_t>(m)]);
            ++j;
        }
        if (j > 49)
            return false;
        n = j;
    }
}

void Space_Group_Cosets(int unit, std::string_view text, bool list_given,
                        const std::string *symbol) {
    int P = 0;
    Space_Group_Generators(unit, text, list_given, symbol, sg_generators, P);
    sg_coset_reps = {};
    // Source and table are the same array in the calls below, so the generators are parked at the
    // top while the group grows upward from slot 1.
    for (int p = 1; p <= P; ++p)
        sg_coset_reps[static_cast<std::size_t>(49 - p)] =
            sg_generators[static_cast<std::size_t>(p - 1)];
    sg_coset_reps[1] = Seitz_Identity();
    int n = 2;
    for (int p = 1; p <= P; ++p) {
        const int c = n;
        if (!Extend_Group(sg_coset_reps, 49 - p, sg_coset_reps, n, c))
            generators_not_determined(text);
    }
    num_sg_cosets = n - 1;
    sg_coset_texts.assign(static_cast<std::size_t>(num_sg_cosets), {});
    rt::write_record(unit, "");
    rt::write_record(unit,
                     "  TRANSLATIONAL COSET REPRESENTATIVES OF SPACE GROUP: " + std::string(text));
    rt::write_record(unit, "");
    rt::write_record(unit, "  Num          Symmetry-Element                  Eqv. Positions ");
    rt::write_record(unit, " -------------------------------------------------------------- ");
    for (int i = 1; i <= num_sg_cosets; ++i) {
        std::string &t = sg_coset_texts[static_cast<std::size_t>(i - 1)];
        t = seitz_xyz(sg_coset_reps[static_cast<std::size_t>(i)]);
        // The element stands left in its 40 columns, so that the position starts under its
        // heading and never runs on from the element's last coordinate.
        rt::write_unit(unit, "(a,i3,a,a40,a)",
                       {" (", i, ")   ", text::var(cs::symmetry_symbol_xyz(t), 40), trim_end(t)});
    }
    rt::write_record(unit, "");
}

std::string Op_Name(int i) {
    return rt::write_fmt("(a,i2,a)", {"SYMM_K(", i, ")"});
}

// Gives k.(ta - tb) in 24ths of a turn, brought into the range from 0 up to 24. For k = (0.5, 0,
// 0) a difference of 12 gives 6, a quarter turn, and -12 gives -6 and then 18.
float Translation_Phase(const Vec3f &k, const Seitz &a, const Seitz &b) {
    float x = 0;
    for (int i = 0; i < 3; ++i)
        x += k[i] * static_cast<float>(a[i][3] - b[i][3]);
    x = std::fmod(x, 24.0f);
    if (x < 0)
        x += 24.0f;
    // Rounding can leave a whole turn just below 24, which would otherwise look different from 0.
    if (24.0f - x < 0.0001f)
        x = 0;
    return x;
}

// Selects the coset representatives that leave k unchanged up to a reciprocal-lattice vector,
// orders them in gk_seitz through a chain of growing subgroups, then has the irreps generated and
// exported. Space_Group_Cosets has to run first, as it fills the coset table and the space_group
// whose lattice symbol is read.
void Little_Group_Irreps(int unit, const Vec3f &k, std::string_view label, std::string_view text,
                         bool list_given, const std::string *symbol) {
    gk_seitz = {};
    gk_seitz[1] = Seitz_Identity();
    rt::write_record(unit, " ");
    rt::write_record(unit, " ");
    Space_Group_Cosets(unit, text, list_given, symbol);
    const std::string lattice = space_group.Bravais_Symbol;
    rt::write_record(unit, " ");
    rt::write_record(unit, " => The lattice symbol is " + lattice);
    const std::string lat = lkrn_string_utilities::u_case(lattice);
    const char letter = lat.size() >= 2 ? lat[1] : 'P';
    rt::write_record(unit, " ");
    rt::write_record(unit, " ");
    rt::write_record(unit, "  The conventional k-vector is");
    rt::write_unit(unit, "(3(a,f9.5))", {"   ", k[0], "   ", k[1], "   ", k[2]});
    rt::write_record(unit, " ");
    const std::string lab(label.substr(0, std::min<std::size_t>(label.size(), 2)));
    rt::write_record(unit, " THE GENERATORS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT " + lab);
    rt::write_record(unit, "");

    // Members of G_k, with their flags: diagonal, trace zero, two-fold, available, proper.
    Seitz_Table members{};
    std::array<std::array<bool, 5>, 50> flags{};
    members[1] = Seitz_Identity();
    int nk = 1, inversion = 0;
    for (int i = 2; i <= num_sg_cosets; ++i) {
        const Seitz &s = sg_coset_reps[static_cast<std::size_t>(i)];
        std::array<int, 3> nn{};
        bool ok = true;
        for (int j = 0; j < 3; ++j) {
            // k is multiplied as a row vector by the rotation, and the change must be integral
            // within 0.0001. For k = (0.5, 0, 0), turning x into -x changes it by -1 and passes;
            // for 0.25 the change is -0.5 and fails.
            const float d = s[0][j] * k[0] + s[1][j] * k[1] + s[2][j] * k[2] - k[j];
            nn[static_cast<std::size_t>(j)] = static_cast<int>(std::lround(d));
            ok = ok && std::fabs(d - static_cast<float>(nn[static_cast<std::size_t>(j)])) < 0.0001f;
        }
        if (!ok)
            continue;
        const int n1 = nn[0], n2 = nn[1], n3 = nn[2];
        // In a centred cell an integral change is a reciprocal-lattice vector only if it meets the
        // centring condition: for I, (1, 1, 0) passes and (1, 0, 0) does not. Negative remainders
        // do not matter, since the comparison is with 0.
        if (letter == 'A')
            ok = (n2 + n3) % 2 == 0;
        else if (letter == 'B')
            ok = (n1 + n3) % 2 == 0;
        else if (letter == 'C')
            ok = (n1 + n2) % 2 == 0;
        else if (lat == "HR")
            ok = (-n1 + n2 + n3) % 3 == 0;
        else if (letter == 'F')
            ok = (n1 + n2) % 2 == 0 && (n2 + n3) % 2 == 0;
        else if (letter == 'I')
            ok = (n1 + n2 + n3) % 2 == 0;
        if (!ok)
            continue;
        ++nk;
        members[static_cast<std::size_t>(nk)] = s;
        const int tr = trace(s), dt = det(s);
        auto &f = flags[static_cast<std::size_t>(nk)];
        f[0] = s[0][1] == 0 && s[0][2] == 0 && s[1][0] == 0 && s[1][2] == 0 && s[2][0] == 0 &&
               s[2][1] == 0;
        f[1] = tr == 0;
        f[2] = tr == -1 && dt == 1;
        f[3] = true;
        f[4] = dt > 0;
        if (tr == -3 && dt == -1)
            inversion = nk;
    }

    generator_positions.assign(1, 1);
    int n = 2, c = 2, P = 0;
    // Order matters: Extend_Group puts the new element in slot c, so c is recorded as its position
    // and used to scan the new slots before it moves on to n. Members whose rotation now appears
    // in the table lose their available flag and are not chosen again.
    auto add_generator = [&](int m) {
        ++P;
        if (!Extend_Group(members, m, gk_seitz, n, c))
            generators_not_determined(text);
        generator_positions.push_back(c);
        for (int mm = 2; mm <= nk; ++mm)
            for (int q = c - 1; q <= n - 1; ++q)
                if (q >= 1 && Same_Rotation(members[static_cast<std::size_t>(mm)],
                                            gk_seitz[static_cast<std::size_t>(q)]))
                    flags[static_cast<std::size_t>(mm)][3] = false;
        c = n;
    };
    auto meets = [&](int m, int criterion) {
        return criterion == 3 ||
               flags[static_cast<std::size_t>(m)][static_cast<std::size_t>(criterion)];
    };
    // Proper rotations come first, in four passes: diagonal, trace zero, two-fold, then the rest.
    // For the 24 rotations of a cube the group grows to 2, 4, 12 and 24 elements, each a normal
    // subgroup of the next, so the cosets built by Extend_Group close.
    for (int criterion = 0; criterion < 4; ++criterion)
        for (int m = 2; m <= nk; ++m)
            if (flags[static_cast<std::size_t>(m)][3] && flags[static_cast<std::size_t>(m)][4] &&
                meets(m, criterion))
                add_generator(m);
    // Only improper members can remain here, and one of them doubles the group. The inversion is
    // preferred; without it the same order of criteria picks one.
    if (n - 1 < nk) {
        int chosen = inversion;
        for (int criterion = 0; criterion < 4 && chosen == 0; ++criterion)
            for (int m = 2; m <= nk && chosen == 0; ++m)
                if (flags[static_cast<std::size_t>(m)][3] && meets(m, criterion))
                    chosen = m;
        add_generator(chosen);
    }
    num_generators = P;
    // With the identity alone no generator was added; slot 1 is then listed as the single element
    // while num_generators stays 0.
    if (P == 0)
        generator_positions.push_back(1);
    const int S = std::max(P, 1);
    if (S >= 2)
        rt::write_unit(
            unit, "(2a,i1,a)",
            {" The little group can ", "be generated from the following ", S, " elements:-"});
    else
        rt::write_unit(unit, "(2a)",
                       {" The little group can be ", "generated from the following elements: "});
    rt::write_record(unit, "");
    for (int p = 1; p <= S; ++p)
        rt::write_unit(unit, "(a,i1,a,a)",
                       {"  => GENk(", p, "): ",
                        trim_end(seitz_xyz(gk_seitz[static_cast<std::size_t>(
                            generator_positions[static_cast<std::size_t>(p)])]))});

    int N = 0;
    Generate_Little_Group_Irreps(k, generator_positions, S, nk, num_generators, gk_seitz, N);
    rt::write_record(unit, "");
    rt::write_record(unit,
                     " REPRESENTATIVE ELEMENTS OF THE LITTLE GROUP OF BRILLOUIN ZONE POINT " + lab);
    rt::write_record(unit, "");
    for (int i = 1; i <= N; ++i)
        rt::write_unit(unit, "(a,i2,a,a)",
                       {"  Operator of Gk Number(", i,
                        "): ", trim_end(seitz_xyz(gk_seitz[static_cast<std::size_t>(i)]))});
    Export_Irreps(k, N);
}

} // namespace lkrn_orbisect
