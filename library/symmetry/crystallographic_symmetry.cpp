// Records and error state, lattice centring and the operator algebra of the symmetry module.
#include "library/symmetry/crystallographic_symmetry.h"

#include <algorithm>
#include <cmath>

#include "library/symmetry/symmetry_support.h"

namespace lkrn_crystallographic_symmetry {

using namespace detail;

// The flag and its text are cleared together. latsym and inverse_symm begin with this call, so an
// error left by an earlier step is gone afterwards; get_centring_vectors does not, so an earlier
// error outlives it.
void init_err_symm() {
    ERR_Symm = false;
    ERR_Symm_Mess.clear();
}

// Any earlier content of Latt is dropped. N = 3 with Magnetic true gives 4 x 3 = 12 zeros; an
// absent Magnetic counts as false. A zero or negative N gives empty storage, yet Count keeps N as
// passed and Allocated is still set.
void allocate_lattice_centring(Lattice_Centring_Type &Latt, int N, std::optional<bool> Magnetic) {
    Latt = Lattice_Centring_Type{};
    Latt.Rows = (Magnetic && *Magnetic) ? 4 : 3;
    Latt.LTr.assign(static_cast<std::size_t>(Latt.Rows) * static_cast<std::size_t>(N > 0 ? N : 0),
                    0.0f);
    Latt.Allocated = true;
    Latt.Count = N;
    Latt.Mark = false;
}

// ------------------------------------------------------------ lattice state

namespace {

// Entries of Lat_Vectors past the table's size keep what an earlier lattice left there, so readers
// must stop at Lat_Count, as lattice_trans does.
void set_lattice(char letter, int number, std::span<const Vec3f> table) {
    Lat_Symbol = letter;
    Lat_Number = number;
    Lat_Count = static_cast<int>(table.size());
    for (std::size_t i = 0; i < table.size(); ++i)
        Lat_Vectors[i] = table[i];
}

// "R -3 c :R", "R3:r": a symbol of a group in rhombohedral axes, whose lattice is primitive.
bool rhombohedral_axes(std::string_view s) {
    // The text is taken apart from its end: blanks, the letter, blanks again, then the colon must
    // be last. "R 3 : r " passes, while a bare "R" is empty once its letter is removed and fails.
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    if (s.empty() || (s.back() != 'R' && s.back() != 'r'))
        return false;
    s.remove_suffix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return !s.empty() && s.back() == ':';
}

// The differences are summed without wrapping around the cell, so 0.9999 and 0 count as far apart.
// Callers have to bring near-one components to zero first.
bool close_vec(const Vec3f &a, const Vec3f &b) {
    return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]) < 0.0006f;
}

} // namespace

void latsym(std::string_view Symbol, std::optional<int> Num_Vectors,
            std::optional<std::span<const Vec3f>> Vectors) {
    init_err_symm();
    std::string_view s = trim_right(trim_left(Symbol));
    char letter = ' ';
    // A leading minus, as in the Hall symbol "-P 2ac 2ab", is skipped so that the lattice letter P
    // is found.
    for (char c : s)
        if (c != ' ' && c != '-') {
            letter = c;
            break;
        }
    // The list is made primitive before the letter is judged, so the error exits below leave one
    // zero vector and not the previous lattice's list.
    Lat_Count = 1;
    Lat_Vectors[0] = {0, 0, 0};
    // The letter R names the hexagonal cell's centring; in rhombohedral axes the cell is the
    // primitive one and has none (its group lists 12 operators, not 36).
    if ((letter == 'R' || letter == 'r') && rhombohedral_axes(s))
        letter = 'P';
    switch (letter) {
    case 'P':
    case 'p':
        // Only the first entry, the zero vector, is taken from the A table, which gives Lat_Count
        // = 1.
        set_lattice('P', 1, std::span<const Vec3f>(Centring_Table_A.data(), 1));
        return;
    case 'A':
    case 'a':
        set_lattice('A', 2, Centring_Table_A);
        return;
    case 'B':
    case 'b':
        set_lattice('B', 3, Centring_Table_B);
        return;
    case 'C':
    case 'c':
        set_lattice('C', 4, Centring_Table_C);
        return;
    case 'I':
    case 'i':
        set_lattice('I', 5, Centring_Table_I);
        return;
    case 'R':
    case 'r':
        set_lattice('R', 6, Centring_Table_R);
        return;
    case 'F':
    case 'f':
        set_lattice('F', 7, Centring_Table_F);
        return;
    case 'Z':
    case 'z':
    case 'X':
    case 'x':
        if (!Num_Vectors || !Vectors) {
            Lat_Symbol = letter;
            set_error("Unconventional Lattice Symbol Z needs centring vectors");
            return;
        }
        Lat_Symbol = 'Z';
        Lat_Number = 8;
        // Lat_Vectors holds 191 vectors besides the zero one
        Lat_Count =
            1 + std::clamp(*Num_Vectors, 0, std::min(191, static_cast<int>(Vectors->size())));
        // Index 0 keeps the zero vector, so the caller's vectors start at 1. Two given vectors
        // make Lat_Count 3 and fill indices 1 and 2; a negative count is clamped to none.
        for (int i = 1; i < Lat_Count; ++i)
            Lat_Vectors[i] = (*Vectors)[i - 1];
        return;
    default:
        Lat_Symbol = letter;
        set_error(std::string("Wrong Lattice Symbol ") + letter);
    }
}

namespace {

// Translations in twelfths, so that halves and thirds compare as exact integers: 8 is 2/3 and 4 is
// 1/3. The row order (A, B, C, I, then the two of R) is tied to the switch in lattice_letter_of.
constexpr std::array<std::array<int, 3>, 6> Twelfths = {
    {{0, 6, 6}, {6, 0, 6}, {6, 6, 0}, {6, 6, 6}, {8, 4, 4}, {4, 8, 8}}};

// Shared by get_lattice_type (strict) and max_conv_lattice_type (unmatched skipped).
std::string lattice_letter_of(int n, std::span<const Vec3f> v, bool strict) {
    // The largest conventional centring, F, has three non-zero vectors. The strict form expects a
    // list without the zero vector, since a zero matches no row and would give Z.
    if (strict && n > 3)
        return "Z";
    if (n == 0)
        return "P";
    bool fa = false, fb = false, fc = false, fi = false, fr = false, ff = false;
    for (int k = 0; k < n && k < static_cast<int>(v.size()); ++k) {
        // (-1/2,1/2,0) is the C translation: reduce before matching
        const Vec3f r = modulo_lat(v[k]);
        std::array<int, 3> iv{nint(12.0f * r[0]), nint(12.0f * r[1]), nint(12.0f * r[2])};
        // A component just below one rounds to 12 twelfths, which is the same translation as 0.
        for (int &c : iv)
            c = c == 12 ? 0 : c;
        int row = -1;
        for (int r = 0; r < 6; ++r)
            if (iv == Twelfths[r]) {
                row = r;
                break;
            }
        if (row < 0) {
            if (strict)
                return "Z";
            continue;
        }
        switch (row) {
        case 0:
            fa = true;
            break;
        case 1:
            fb = true;
            break;
        case 2:
            fc = true;
            break;
        case 3:
            fi = true;
            break;
        default:
            fr = true;
            break;
        }
    }
    // Two face centrings imply the third: (0,1/2,1/2) + (1/2,0,1/2) = (1/2,1/2,1), which is the C
    // translation after reduction. Any such pair therefore means F.
    if ((fa && fb) || (fa && fc) || (fb && fc)) {
        fa = fb = fc = fi = false;
        ff = true;
    }
    std::string r = "P";
    if (fa)
        r = "A";
    if (fb)
        r = "B";
    if (fc)
        r = "C";
    if (fi)
        r = "I";
    if (fr)
        r = "R";
    if (ff)
        r = "F";
    return r;
}

} // namespace

void get_lattice_type(int Num_Vectors, std::span<const Vec3f> Vectors,
                      std::string &Lattice_Symbol) {
    Lattice_Symbol = lattice_letter_of(Num_Vectors, Vectors, true);
}

void max_conv_lattice_type(int Num_Vectors, std::span<const Vec3f> Vectors,
                           std::string &Lattice_Symbol) {
    Lattice_Symbol = lattice_letter_of(Num_Vectors, Vectors, false);
}

// Reduces the given translations, drops zeros and duplicates, then adds sums until the set is
// closed and names it. On return only the first Num_Vectors entries of Vectors count; the
// container may be longer. The zero vector is not part of the list.
void get_centring_vectors(int &Num_Vectors, std::vector<Vec3f> &Vectors,
                          std::string &Lattice_Symbol) {
    Lattice_Symbol = "P";
    if (Num_Vectors == 0)
        return;
    int n = Num_Vectors;
    // Places that Vectors does not fill stay zero and fall out with the other zero entries below.
    std::vector<Vec3f> work(static_cast<std::size_t>(std::max(n, 0)), Vec3f{0, 0, 0});
    for (int k = 0; k < n && k < static_cast<int>(Vectors.size()); ++k) {
        work[k] = modulo_lat(Vectors[k]); // translations that differ by a lattice vector are one
        for (float &c : work[k])
            c = c > 0.9994f ? 0.0f : c;
    }
    auto abs_sum = [](const Vec3f &a) {
        return std::fabs(a[0]) + std::fabs(a[1]) + std::fabs(a[2]);
    };
    // A repeated translation is zeroed here and removed by the compaction that follows, so the
    // first occurrence survives.
    for (int j = 0; j < n - 1; ++j) {
        if (work[j][0] + work[j][1] + work[j][2] < 0.0006f)
            continue;
        for (int k = j + 1; k < n; ++k)
            if (close_vec(work[j], work[k]))
                work[k] = {0, 0, 0};
    }
    if (static_cast<int>(Vectors.size()) < n)
        Vectors.resize(n);
    int m = 0;
    for (int j = 0; j < n; ++j)
        if (abs_sum(work[j]) >= 0.0006f)
            Vectors[m++] = work[j];
    Num_Vectors = m;
    // Largest rounded reciprocal of a component, used as the highest multiple to try:
    // (2/3,1/3,1/3) gives 3. For 3/4 it gives only 1, and the missing multiples come from repeated
    // passes: 3/4 + 3/4 reduces to 1/2, then 3/4 + 1/2 to 1/4.
    auto bound = [](const Vec3f &v) {
        int b = 0;
        for (float c : v) {
            int x = std::fabs(c) > 0.0006f ? nint(1.0f / c) : 0;
            b = std::max(b, x);
        }
        return b;
    };
    // A translation that is no simple fraction ("x+0.2147") never closes: the list stops
    // at the room of the module's lattice state.
    bool too_many = false;
    // Returns true only when the list grew, which is what keeps the outer loop going. Zero,
    // near-one and already listed vectors are refused.
    auto append = [&](const Vec3f &v) {
        if (too_many || abs_sum(v) < 0.0006f)
            return false;
        for (float c : v)
            if (c > 0.9994f)
                return false;
        for (int q = 0; q < Num_Vectors; ++q)
            if (close_vec(Vectors[q], v))
                return false;
        // One of the 192 places of Lat_Vectors is kept for the zero vector, so the 191st
        // translation is still accepted and the next one stops the closing.
        if (Num_Vectors + 1 >= static_cast<int>(Lat_Vectors.size())) {
            too_many = true;
            return false;
        }
        if (static_cast<int>(Vectors.size()) <= Num_Vectors)
            Vectors.resize(Num_Vectors + 1);
        Vectors[Num_Vectors++] = v;
        return true;
    };
    bool added = true;
    // Every loop stops once the list is full.
    while (added && !too_many) {
        added = false;
        // Vectors added during this pass serve as the first partner only in the next one. Vectors
        // is indexed afresh at each use because append may reallocate it.
        int start = Num_Vectors;
        for (int i = 0; i < start && !too_many; ++i) {
            int upto = Num_Vectors;
            for (int j = i; j < upto && !too_many; ++j) {
                int ni = bound(Vectors[i]), nj = bound(Vectors[j]);
                if (ni < 0 || nj < 0)
                    continue;
                for (int l = 0; l <= ni && !too_many; ++l)
                    for (int mm = 0; mm <= nj && !too_many; ++mm) {
                        Vec3f w{};
                        for (int c = 0; c < 3; ++c)
                            w[c] = static_cast<float>(l) * Vectors[i][c] +
                                   static_cast<float>(mm) * Vectors[j][c];
                        if (append(modulo_lat(w)))
                            added = true;
                    }
            }
        }
    }
    // The list keeps the vectors gathered so far, but it is not closed.
    if (too_many) {
        set_error(" More than 191 centring vectors: a translation is no fraction of the cell");
        Lattice_Symbol = "Z";
        return;
    }
    // The symbol follows from the count of non-zero vectors and their values. The R test knows
    // only the two vectors of Centring_Table_R, so a pair containing (1/3,2/3,1/3) is named Z.
    const Vec3f h{0.5f, 0.5f, 0.5f}, a{0, 0.5f, 0.5f}, b{0.5f, 0, 0.5f}, c{0.5f, 0.5f, 0};
    const Vec3f r1 = Centring_Table_R[1], r2 = Centring_Table_R[2];
    if (Num_Vectors == 1) {
        const Vec3f &v = Vectors[0];
        if (close_vec(v, h))
            Lattice_Symbol = "I";
        else if (close_vec(v, a))
            Lattice_Symbol = "A";
        else if (close_vec(v, b))
            Lattice_Symbol = "B";
        else if (close_vec(v, c))
            Lattice_Symbol = "C";
        else
            Lattice_Symbol = "Z";
    } else if (Num_Vectors == 2) {
        // Duplicates are already gone, so two vectors that each match r1 or r2 must be one of
        // each. The three-vector test for F relies on the same.
        bool ok = true;
        for (int k = 0; k < 2; ++k)
            ok = ok && (close_vec(Vectors[k], r1) || close_vec(Vectors[k], r2));
        Lattice_Symbol = ok ? "R" : "Z";
    } else if (Num_Vectors == 3) {
        bool ok = true;
        for (int k = 0; k < 3; ++k)
            ok = ok &&
                 (close_vec(Vectors[k], a) || close_vec(Vectors[k], b) || close_vec(Vectors[k], c));
        Lattice_Symbol = ok ? "F" : "Z";
    } else {
        Lattice_Symbol = "Z";
    }
}

// --------------------------------------------------------- operator algebra

Vec3f applyso(const Symmetry_Operator_Type &Op, const Vec3f &X) {
    // The image is not reduced into the cell.
    Vec3f r = mat_vec(Op.Rot, X);
    for (int i = 0; i < 3; ++i)
        r[i] += Op.Tr[i];
    return r;
}

// Translations are compared as they stand, so 0 and 1 differ; equiv_symop is the test that allows
// lattice shifts.
bool equal_symop(const Symmetry_Operator_Type &Op1, const Symmetry_Operator_Type &Op2) {
    for (int i = 0; i < 3; ++i)
        if (std::fabs(Op1.Tr[i] - Op2.Tr[i]) > 0.0002f)
            return false;
    return Op1.Rot == Op2.Rot;
}

bool equiv_symop(const Symmetry_Operator_Type &Op1, const Symmetry_Operator_Type &Op2,
                 std::string_view Lat) {
    Vec3f d{Op1.Tr[0] - Op2.Tr[0], Op1.Tr[1] - Op2.Tr[1], Op1.Tr[2] - Op2.Tr[2]};
    return lattice_trans(d, Lat) && Op1.Rot == Op2.Rot;
}

// Op2 acts first: R1(R2 x + t2) + t1 gives rotation R1 R2 and translation R1 t2 + t1. Swapping the
// arguments generally gives another operator.
Symmetry_Operator_Type product_symop(const Symmetry_Operator_Type &Op1,
                                     const Symmetry_Operator_Type &Op2) {
    Symmetry_Operator_Type r;
    r.Rot = mat_mul(Op1.Rot, Op2.Rot);
    r.Tr = mat_vec(Op1.Rot, Op2.Tr);
    for (int i = 0; i < 3; ++i)
        r.Tr[i] += Op1.Tr[i];
    return r;
}

Symmetry_Operator_Type sym_prod(const Symmetry_Operator_Type &Op1,
                                const Symmetry_Operator_Type &Op2, std::optional<bool> Reduce) {
    Symmetry_Operator_Type r = product_symop(Op1, Op2);
    // An absent Reduce means reduce; only an explicit false keeps the raw translation.
    if (!Reduce || *Reduce)
        r.Tr = modulo_lat(r.Tr);
    return r;
}

// The inverse of x' = R x + t has rotation R^-1 and translation -R^-1 t, left unreduced: the axis
// -x,-y,z+1/2 gives -x,-y,z-1/2. The outputs are zeroed before the inputs are read, so they must
// be separate objects. After a failure both stay zero and the error is set.
void inverse_symm(const Rot3 &Rot, const Vec3f &Tr, Rot3 &Rot_Inv, Vec3f &Tr_Inv) {
    init_err_symm();
    Rot_Inv = Rot3{};
    Tr_Inv = {0, 0, 0};
    Mat3f a = lkrn_vec3::mat3_cast<float>(Rot), inv{};
    int ifail = 0;
    lkrn_math_3d::matrix_inverse(a, inv, ifail);
    if (ifail != 0) {
        set_error("Inversion Matrix Failed");
        return;
    }
    for (int i = 0; i < 3; ++i) {
        float s = 0;
        for (int j = 0; j < 3; ++j) {
            // Rounding loses nothing when the determinant is 1 or -1, since the inverse is then an
            // integer matrix.
            Rot_Inv[i][j] = nint(inv[i][j]);
            s += inv[i][j] * Tr[j];
        }
        Tr_Inv[i] = -s;
    }
}

void mod_trans(int N, int Flag_In, std::span<Vec3f> Trans, int *Flag_Out) {
    for (int i = 0; i < N && i < static_cast<int>(Trans.size()); ++i)
        Trans[i] = modulo_lat(Trans[i]);
    // Maps 0 to 2, 1 to 1 and 2 to 0.
    if (Flag_Out)
        *Flag_Out = 2 - Flag_In;
}

bool lattice_trans(const Vec3f &V, std::string_view Lat) {
    if (zbelongv(V))
        return true;
    std::string_view l = trim_right(Lat);
    // A letter of any other length has no centring to test, so only the translations accepted
    // above pass.
    if (l.size() != 1)
        return false;
    // V matches when it differs from a centring vector by whole cells: for C and V = (-1/2,1/2,0)
    // the difference is (1,0,0).
    auto test = [&](const Vec3f &c) {
        return zbelongv(Vec3f{c[0] - V[0], c[1] - V[1], c[2] - V[2]});
    };
    switch (l[0]) {
    case 'A':
    case 'a':
        return test(Centring_Table_A[1]);
    case 'B':
    case 'b':
        return test(Centring_Table_B[1]);
    case 'C':
    case 'c':
        return test(Centring_Table_C[1]);
    case 'I':
    case 'i':
        return test(Centring_Table_I[1]);
    case 'R':
    case 'r':
        return test(Centring_Table_R[1]) || test(Centring_Table_R[2]);
    case 'F':
    case 'f':
        return test(Centring_Table_F[1]) || test(Centring_Table_F[2]) || test(Centring_Table_F[3]);
    case 'Z':
        // Z reads the module's lattice state, so latsym must have set these vectors beforehand.
        // Index 0 is the zero vector, already covered by the first test.
        for (int j = 1; j < Lat_Count && j < 192; ++j)
            if (test(Lat_Vectors[j]))
                return true;
        return false;
    default:
        return false;
    }
}

// Uses equal_symop, so Op and List need translations reduced in the same way, or one operator
// shifted by a cell counts as new.
bool is_new_op(const Symmetry_Operator_Type &Op, int N,
               std::span<const Symmetry_Operator_Type> List) {
    for (int i = 0; i < N && i < static_cast<int>(List.size()); ++i)
        if (equal_symop(Op, List[i]))
            return false;
    return true;
}

// Compares operator texts in any order, so one operator written in two ways counts as different.
// Both SymopSymb lists need at least Multiplicity entries, and a group with no operators equals
// nothing.
bool spgr_equal(const Space_Group_Type &Spg1, const Space_Group_Type &Spg2) {
    if (Spg1.Multiplicity == 0 || Spg2.Multiplicity == 0 || Spg1.Multiplicity != Spg2.Multiplicity)
        return false;
    for (int i = 0; i < Spg1.Multiplicity; ++i) {
        bool found = false;
        for (int j = 0; j < Spg2.Multiplicity && !found; ++j)
            found = trim_right(Spg1.SymopSymb[i]) == trim_right(Spg2.SymopSymb[j]);
        if (!found)
            return false;
    }
    return true;
}

// A hexagonal operator such as x-y,x,z has two non-zero entries in its x column, while axis
// permutations with signs have one per column. The first rotation is skipped, so it should be the
// identity.
bool is_hexa(int N, std::span<const Rot3> Rots) {
    for (int i = 1; i < N && i < static_cast<int>(Rots.size()); ++i)
        for (int col = 0; col < 2; ++col) {
            int s =
                std::abs(Rots[i][0][col]) + std::abs(Rots[i][1][col]) + std::abs(Rots[i][2][col]);
            if (s > 1)
                return true;
        }
    return false;
}

bool is_axis(std::string_view Ch) {
    std::string_view c = trim_right(Ch);
    return c.size() == 1 && c[0] >= '1' && c[0] <= '6';
}

// Unlike its neighbours, this test does not trim, so "3 " is no digit.
bool is_digit(std::string_view Ch) {
    return !Ch.empty() && std::string_view("0123456789").find(Ch) != std::string_view::npos;
}

// Capitals only, whereas is_xyz takes both cases.
bool is_plane(std::string_view Ch) {
    std::string_view c = trim_right(Ch);
    return c.size() == 1 && std::string_view("ABCDMN").find(c[0]) != std::string_view::npos;
}

bool is_xyz(std::string_view Ch) {
    std::string_view c = trim_right(Ch);
    return c.size() == 1 && std::string_view("xXyYzZ").find(c[0]) != std::string_view::npos;
}

} // namespace lkrn_crystallographic_symmetry
