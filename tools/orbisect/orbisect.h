// ORBISECT: the little group G_k of a propagation vector in a space group and its
// irreducible representations (by Zak's procedure, or read from the input), for a code XX
// reading XX.lkf or XX.smb and writing the listing XX.obr and the control-file lines XX.ks.
#pragma once

#include <array>
#include <cmath>
#include <complex>
#include <string>
#include <string_view>
#include <vector>

#include "library/foundation/vec3.h"
#include "library/magnetic_symmetry/magnetic_symmetry.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_orbisect {

using Vec3f = lkrn_vec3::Vec3;
using Mat3i = lkrn_vec3::Mat3i;

// Rotation in rows/columns 0-2 (column j the image of basis vector j), translation in
// twenty-fourths in column 3, never reduced; row 3 is (0, 0, 0, 1).
using Seitz = std::array<std::array<int, 4>, 4>;
// Positions 0 .. 49; a group occupies 1 .. N with the identity at 1.
using Seitz_Table = std::array<Seitz, 50>;

inline constexpr int Unit_Input = 1;
inline constexpr int Unit_Listing = 2;
inline constexpr int Unit_Ks = 4;
inline constexpr int Max_Ops = 48;
inline constexpr int Max_Irreps = 24;
inline constexpr int Max_Dim = 48;

// ---- driver and input data
inline std::string input_code, input_file, output_file;
inline std::string title, spgr_symbol, generators, bz_label;
inline Vec3f kvec{};
inline bool k_equiv_minus_k = false;
inline bool spgr_given = false, generators_known = false, kvec_given = false, basir_given = false;
inline bool irreps_from_file = false, full_group_irreps = false;
inline bool atoms_given = false, too_many_sites = false;
inline bool keep_positions = true;
inline int polar_vectors = 1;
inline int num_sites = 0;
// The line of the input being acted on (1-based, 0 before the keywords), which a failure names.
inline int input_line = 0;
// The line of the SPGR or GEN keyword that gave the group: a group that cannot be set up is
// named there, not at the KVEC line that sets it up.
inline int group_line = 0;

// The largest coordinate or translation the input may give: a real of 2^23 has no fraction
// left, so its position in the cell means nothing.
inline constexpr float Max_Coordinate = 8388608.0f;

inline bool within_cells(const std::array<float, 3> &x) {
    for (float v : x)
        if (!(std::fabs(v) < Max_Coordinate))
            return false;
    return true;
}

// x into [0, 1) and the whole cells taken off it (what steps of 1 until x lies in the cell
// would give, in one step).
inline float reduce_to_cell(float &x) {
    const float n = std::floor(x);
    x -= n;
    float shift = -n;
    if (x >= 1.0f) {
        x -= 1.0f;
        shift -= 1.0f;
    }
    return shift;
}

// ---- space group and its cosets
inline lkrn_crystallographic_symmetry::Space_Group_Type space_group;
inline std::vector<Seitz> sg_generators;
inline std::vector<std::string> sg_generator_texts;
inline Seitz_Table sg_coset_reps{};
inline int num_sg_cosets = 0;
inline std::vector<std::string> sg_coset_texts;

// ---- G_k and its irreps. Irrep matrices: modulus and phase in turns, element (r, c) of
// irrep j at element i, all 1-based.
class Irrep_Table {
public:
    void clear() {
        v_.assign(static_cast<std::size_t>(Max_Dim * Max_Dim * Max_Irreps * Max_Ops), 0);
    }
    float &operator()(int r, int c, int j, int i) { return v_[index(r, c, j, i)]; }
    float operator()(int r, int c, int j, int i) const { return v_[index(r, c, j, i)]; }

private:
    static std::size_t index(int r, int c, int j, int i) {
        return static_cast<std::size_t>(((i - 1) * Max_Irreps + (j - 1)) * Max_Dim * Max_Dim +
                                        (r - 1) * Max_Dim + (c - 1));
    }
    std::vector<float> v_;
};

inline int num_gk_ops = 0;
inline std::array<Mat3i, Max_Ops> gk_rotations{};
inline std::array<Vec3f, Max_Ops> gk_translations{};
inline std::array<float, Max_Ops> gk_phases{};
inline std::array<std::string, Max_Ops> gk_op_names{};
inline int num_irreps = 0;
inline std::array<int, Max_Irreps> irrep_dims{};
// Index [j - 1][i - 1]. Left by the irreps generator as [0] modulus, [1] phase in turns;
// the listing of G_k replaces them by [0] real, [1] imaginary parts, which the site
// Parts read.
inline std::array<std::array<std::array<float, Max_Ops>, Max_Irreps>, 2> irrep_characters{};
// The x,y,z texts of the elements and the determinants of their rotations, set by the
// listing of G_k.
inline std::array<std::string, Max_Ops> gk_op_symbols{};
inline std::array<int, Max_Ops> gk_determinants{};
inline Irrep_Table irrep_modulus, irrep_phase;
// The stored input lines, kept for the listing of a read block.
inline std::vector<std::string> input_lines;

// ---- sites: index [s - 1] for site s, [s - 1][j - 1] for its sublattice j. Texts trimmed.
inline constexpr int Max_Sites = 250;
inline constexpr int Max_Sublattices = 48;
template <class T> using Site_Array = std::array<std::array<T, Max_Sublattices>, Max_Sites>;
inline std::array<int, Max_Sites> site_num_sublattices{};
inline Site_Array<std::string> sublattice_labels;
inline Site_Array<std::string> sublattice_operators;
inline Site_Array<std::string> sublattice_symbols;
inline Site_Array<Vec3f> sublattice_positions;
inline std::vector<std::string> site_split_messages;
inline constexpr std::size_t Max_Split_Messages = 10;
// The lattice letter of the space group set up at KVEC, for the sublattice tests.
inline std::string site_lattice = "P";
// The group of k of the library, filled at KVEC: its operator list splits atomic orbits.
inline lkrn_magnetic_symmetry::Kvector_Group_Type group_of_k;

// ---- representation of the current site: [g - 1][j - 1]
inline std::array<std::array<int, Max_Sublattices>, Max_Ops> sublattice_image{};
inline std::array<std::array<Vec3f, Max_Sublattices>, Max_Ops> returning_vectors{};
inline std::array<std::array<float, Max_Sublattices>, Max_Ops> returning_phases{};
inline std::array<Mat3i, Max_Ops> vector_rep_matrices{};
inline std::array<float, Max_Ops> chi_vector{}, chi_perm_re{}, chi_perm_im{};
inline std::array<char, Max_Sublattices> phase_signs{};
inline std::array<int, Max_Irreps> irrep_multiplicity{}, perm_multiplicity{};

// nint(2 k_i), set by the site header when k is equivalent to -k and not zero.
inline std::array<int, 3> k_sign_exponents{};

// ---- driver (orbisect_main.cpp)
// The whole run; args are the arguments after the program's name. Ends with
// lkrn_runtime::Program_Stop.
void orbisect_main(const std::vector<std::string> &args);
// Resets the program-wide data to the state at the start of a run.
void reset_run_state();
void Orbisect_Run(int line_count);
// The KVEC components after snapping to the special fractions.
Vec3f snap_kvec(const Vec3f &k);

// KVEC makes G_k anew: the operator and symbol texts of every sublattice are blanked.
void reset_sublattice_texts();

// ---- site header (orbisect_site_header.cpp)
// The header written before the basis functions of site s (1-based) on `unit`.
void Write_Site_Header(int unit, int s);

// ---- listing of G_k and its irreps (orbisect_listing.cpp)
// Also brings G_k into the standard form: translations in [0, 1), corrected phases,
// determinants and characters.
void Write_Little_Group_Irreps();

// ---- sites (orbisect_sites.cpp)
void Atom_Keyword(const std::string &line);
// lines[at] is the SUBL line; the position lines follow it.
void Subl_Keyword(const std::vector<std::string> &lines, std::size_t at);
void Generate_Site_Orbit(bool keep, const std::string &label, const Vec3f &x, int s);
void Assign_Sublattice_Operators(int s);
// The same assignment trying every centring translation with every operator, positions
// compared within the cell; positions that no image reaches keep their texts.
void Assign_Sublattice_Operators_Centred(int s);
void Write_Atom_Summary();
// The coordinates and operators of the sublattices of site s, under their column heads.
void Write_Site_Atoms(int unit, int s);

// ---- per-site analysis (orbisect_site_rep.cpp, orbisect_basis.cpp)
void Site_Representation(int s);
void Decompose_Representation();
void Basis_Functions(int s);
// The common constant factor of the three component texts, as "r0.(u,-v,0)".
std::string Factor_Common_Symbol(const std::string &x, const std::string &y, const std::string &z);
// Text positions (1-based), the result cleared first: where the trimmed `sub` begins in
// `text` (overlaps included); the signs "+" and "-" up to the last non-blank; the character
// c within the first `length` characters.
void Substring_Positions(std::string_view text, std::string_view sub, int &count,
                         std::vector<int> &positions);
void Sign_Positions(std::string_view text, int &count, std::vector<int> &positions);
void Char_Positions(std::string_view text, char c, int &count, std::vector<int> &positions,
                    int length);
// The combined Sk(j) line after the merge and phase-form rewriting (blank-free input).
std::string Rewrite_Combined_Line(std::string c, const std::vector<float> &constants);

// ---- space group and cosets (orbisect_group.cpp)
void Space_Group_Generators(int unit, std::string_view text, bool list_given,
                            const std::string *symbol, std::vector<Seitz> &gens, int &count);
// False when the table would pass position 49.
bool Extend_Group(const Seitz_Table &source, int g, Seitz_Table &table, int &n, int c);
void Space_Group_Cosets(int unit, std::string_view text, bool list_given,
                        const std::string *symbol);
Seitz Seitz_Identity();
Seitz Seitz_Mul(const Seitz &a, const Seitz &b);
Seitz Seitz_Inverse(const Seitz &a);
bool Same_Rotation(const Seitz &a, const Seitz &b);
std::string seitz_xyz(const Seitz &s);
// "SYMM_K(  )" with i in columns 8-9.
std::string Op_Name(int i);

// ---- little group (orbisect_group.cpp)
float Translation_Phase(const Vec3f &k, const Seitz &a, const Seitz &b);
void Little_Group_Irreps(int unit, const Vec3f &k, std::string_view label, std::string_view text,
                         bool list_given, const std::string *symbol);
// The generators found by the last call (G(1 .. P)) and the table of G_k.
inline std::vector<int> generator_positions;
inline int num_generators = 0;
inline Seitz_Table gk_seitz{};

// ---- irreps (orbisect_irreps.cpp)
void Complex_To_Modulus_Phase(std::complex<float> z, float &modulus, float &phase);
// Irreps of the series in `seitz`: G(0 .. P) positions, N elements. Leaves them in the level
// store; Export_Irreps copies them out.
void Generate_Little_Group_Irreps(const Vec3f &k, const std::vector<int> &G, int num_steps, int N,
                                  int num_gens, const Seitz_Table &seitz, int &order_out);
void Export_Irreps(const Vec3f &k, int N);

// U with U·A_s = B_s·U for the generator matrix pairs (d×d, d ≤ 3), normalised by its first
// row; the first non-zero element of U^n and its phase (24ths). False when no free variable.
struct Intertwiner {
    std::array<std::array<std::complex<float>, 3>, 3> U{};
    int r0 = 1, c0 = 1;
    float psi0 = 0;
};
using Cmat3 = std::array<std::array<std::complex<float>, 3>, 3>;
bool Intertwining_Matrix(int d, const std::vector<Cmat3> &A, const std::vector<Cmat3> &B, int n,
                         Intertwiner &out);

// ---- read irreps (orbisect_read.cpp)
// Reads the block whose keyword line is lines[at] (0-based); returns the index of its last line.
std::size_t Read_Irreps_Block(const std::vector<std::string> &lines, std::size_t at,
                              bool full_group);
void List_Read_Irreps(int unit, const Vec3f &k, std::string_view label, std::string_view symbol,
                      const std::vector<std::string> &lines);

// Writes the message on the screen, then the input file, its line and the message as the
// reason, and ends the run with status 1.
[[noreturn]] void stop_run(std::string_view message);

} // namespace lkrn_orbisect
