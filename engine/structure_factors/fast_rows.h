// Private to fast_structure_factors.cpp, nuclear.cpp and fast_rows_wide.cpp:
// the nuclear sums of a whole range of reflections for the searches and the
// refinement's per-atom sums, in double precision.
// Each symmetry-equivalent position x_n = R x + t gives, per axis, the row of
// phases exp(2 pi i h x_n) over the range's indices h, each from the one
// before by one complex product (formed afresh every Reseed_Steps indices, so
// that rounding cannot grow along a long row); a term is then the product of
// three entries, one per axis, whatever the order of the reflections.
//
// The kernel sees plain arrays only and includes no table of the engine: the
// unit that runs it is compiled for AVX2 and must hold no code that runs
// before the processor has been asked, nor any inline function that another
// unit also emits.
#pragma once

#include <climits>
#include <cstddef>

namespace lkrn_structure_factors::detail {

// Atoms of one operator block, padded to a whole number of four-lane groups.
inline constexpr int Row_Lanes = 4;
// A complex product adds about an ulp of error: after 32 steps the rows are
// still within 1e-14 of the direct values.
inline constexpr int Reseed_Steps = 32;
// The largest index of either sign that the rows hold.
inline constexpr int Max_Row_Index = 64;

struct Row_Job {
    int nref = 0;   // reflections 0 .. nref - 1 (range order: last first)
    int nat = 0;    // atoms of the phase
    int natpad = 0; // nat rounded up to whole lane groups
    int nops = 0;   // operator blocks of natpad positions each
    bool acentric = true;
    const int *h = nullptr;      // 3 integer indices a reflection
    const double *x[3] = {};     // positions per axis, nops * natpad
    int lo[3] = {}, hi[3] = {};  // index range per axis
    const float *f = nullptr;    // f of atom j at reflection r: f[r * nat + j]
    const double *occ = nullptr; // occupancy per atom, natpad (0 on the padding)
    const double *fpp = nullptr; // f'' per atom, natpad
    const int *group = nullptr;  // thermal group of each atom, natpad
    int ngroups = 0;
    const double *b = nullptr; // B of each group
    const float *ss = nullptr; // (sin theta / lambda)^2 of each reflection
    // exp(-B ss) of group g at reflection r, [r * ngroups + g]: given to the
    // plain sums, formed by the kernel of the rows unless weights_known (they
    // are those of its last call, for the same groups of atoms).
    double *weight = nullptr;
    bool weights_known = false;
    // With more than one group, the kernel's: each atom's weight at reflection
    // r, [r * natpad + j] (0 on the padding), formed with weight.
    double *atom_weight = nullptr;
    // Work space: the rows of every axis, re and im, (hi - lo + 1) * nops * natpad
    // each, and a row of natpad doubles (fr, which the sums no longer read).
    double *row_re[3] = {}, *row_im[3] = {};
    // The rows of axis a hold what this call would form there (those of a call before, for
    // the same positions, index range, layout and, on the first axis, occupancies): they
    // are read as they stand.
    bool rows_known[3] = {};
    // The least index of each axis that the sums read: the entries below it are stepped
    // through and not stored.
    int first[3] = {INT_MIN, INT_MIN, INT_MIN};
    double *fr = nullptr;
    // Most reflections follow one of the same h and k: the products of their
    // first two entries are kept in xy, nops * natpad each.
    bool along_rows = false;
    double *xy_re = nullptr, *xy_im = nullptr;
};

// The four sums of a reflection: A = sum w f C, B = sum w f S, A'' = sum w f'' C,
// B'' = sum w f'' S, with C and S the cosine and sine sums of an atom over its
// positions.
struct Row_Sums {
    double A = 0, B = 0, Ap = 0, Bp = 0;
};

// fast_rows_wide.cpp: whether it was compiled for AVX2; its kernel may run
// only where the processor has AVX2 (fast_structure_factors.cpp asks).
extern const bool wide_rows_built;
void wide_row_sums(const Row_Job &job, Row_Sums *out);

// The refinement's sums (nuclear.cpp): per reflection and atom the cosine and
// sine sums over the operators, and with deriv their sums weighted by the
// rotated indices h' = h R, as Sf_Nuclear's lanes form them for isotropic
// atoms. Written as floats, reflection r at out + r * stride: blocks of
// block floats each (block >= natpad, the lanes past nat 0): C, S, then
// sum s h'_1 .. h'_3 and sum c h'_1 .. h'_3. The sine sums of a centric phase
// are 0, so are the cosine-weighted ones; the sine-weighted ones are kept
// (the cosine sums move with them).
struct Atom_Rows_Job {
    int nref = 0, nat = 0, natpad = 0, nops = 0;
    bool acentric = true, deriv = false;
    const int *h = nullptr;       // 3 integer indices a reflection
    const int *rot = nullptr;     // per operator its rotation, row by row (9 ints)
    const double *x[3] = {};      // positions per axis, nops * natpad
    int lo[3] = {}, hi[3] = {};   // index range per axis
    const double *mask = nullptr; // natpad: 1 on the atoms, 0 on the padding
    double *hp = nullptr;         // work space: 3 * nops rotated indices
    double *row_re[3] = {}, *row_im[3] = {};
    bool along_rows = false;
    double *xy_re = nullptr, *xy_im = nullptr;
    float *out = nullptr;
    std::size_t stride = 0, block = 0;
};
inline constexpr int Atom_Row_Blocks = 8;
void wide_atom_row_sums(const Atom_Rows_Job &job);

// fast_structure_factors.cpp: whether fast_nuclear_range takes the rows:
// where the processor has AVX2, unless turned off (the tests hold the rows
// against the sums one reflection at a time).
bool wide_rows_available();
void use_wide_rows(bool on);

// The four sums of reflections last down to first (hkl: three indices each,
// in that order) as fast_nuclear_range forms them: from the rows, or with
// plain set, each term's sine and cosine taken on its own (std::sin and
// std::cos of the reduced phase), the reference of the rows. False, and
// nothing written, where the rows do not serve the call (see
// fast_nuclear_range).
bool range_sums(int ipat, int last, int first, int iph, int nsym, int nat, int iat0, bool acentric,
                const float *hkl, const float *ss, bool plain, Row_Sums *out);

} // namespace lkrn_structure_factors::detail
