/*
 * Prepares the shared Structure_Factor_Tables from which structure factors are summed: scattering
 * amplitudes by atom and reflection, and transformed indices and translation phases by operator
 * and reflection. Init_Structure_Factors allocates the tables, has them filled for the chosen
 * radiation, sizes the work arrays and marks the set ready as its last step. The helpers in detail
 * settle how many operators are summed and which factor makes up for those left out; that factor
 * is multiplied into the amplitudes. Failures are reported through ERR_Struct_Factors and its
 * message, so the flag has to be tested after a call. In the two-way tables the atom or operator
 * index runs fastest.
 */
#include "library/structure_factors/structure_factors.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <new>

#include "library/runtime/error_pair.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/structure_factors/structure_factors_detail.h"

namespace lkrn_structure_factors {

namespace st = lkrn_scattering_tables;
using lkrn_runtime::write_record;
using lkrn_runtime::write_unit;
using lkrn_text::fit;
using lkrn_text::lower;
using lkrn_text::upper;

namespace detail {

void set_error(std::string_view text) {
    lkrn_error::set_error_pair(ERR_Struct_Factors, ERR_Struct_Factors_Mess, text);
}

// No mode means X-rays. Otherwise three characters decide, in either case: "neutrons" becomes
// "NEU".
std::string radiation_mode(std::optional<std::string_view> Mode) {
    if (!Mode)
        return "XRA";
    return upper(fit(*Mode, 3));
}

// Expects the upper-cased, three-character result of radiation_mode.
bool neutron_mode(std::string_view mode3) {
    return mode3 == "NUC" || mode3 == "NEU";
}

// Loops take their limit from here, so a count larger than the stored atoms can't run past the
// vector and a negative one gives no passes.
int natoms(const Atom_List_Type &Atm) {
    return std::clamp(Atm.Natoms, 0, static_cast<int>(Atm.Atom.size()));
}
int nrefs(const Reflection_List_Type &Reflex) {
    return std::clamp(Reflex.NRef, 0, static_cast<int>(Reflex.Ref.size()));
}
// The number of operators summed explicitly. With 4 reduced operators, Centre_Kind 0 gives 8 and
// the other kinds give 4, held to the operators stored. The operator tables and work arrays are
// sized and indexed with this number, so all users must take it from here.
int num_ops(const Space_Group_Type &Grp) {
    // The group's reduced set leaves out the centre of symmetry wherever it lies; only a centre
    // at the origin is restored by the factor 2, so a centre elsewhere keeps its operators,
    // which follow the reduced set.
    const int n = Grp.Centre_Kind == 0 ? 2 * Grp.Num_Reduced_Ops : Grp.Num_Reduced_Ops;
    return std::clamp(n, 0, static_cast<int>(Grp.SymOp.size()));
}

namespace {
// A group given as the whole list of its operators (SYMM lines read in mode FIX) counts them
// all as its reduced set: its sum already holds the inversion partners.
bool whole_operator_list(const Space_Group_Type &Grp) {
    return Grp.Multiplicity > 0 && Grp.Multiplicity == Grp.Num_Reduced_Ops;
}

// Translations are equal when they differ by whole cells: 0.5 and -0.5 differ by 1 and match. The
// tolerance of 1e-4 lets 0.3333 match one third.
bool same_translation(const lkrn_crystallographic_symmetry::Vec3f &a,
                      const lkrn_crystallographic_symmetry::Vec3f &b) {
    for (std::size_t k = 0; k < 3; ++k) {
        const double d = static_cast<double>(a[k]) - b[k];
        if (std::abs(d - std::round(d)) > 1e-4)
            return false;
    }
    return true;
}

// Whether the summed operators include each centring translation as an operator of its own.
bool holds_centring(const Space_Group_Type &Grp) {
    const int nl = std::min(Grp.Num_Centring, static_cast<int>(Grp.Latt_trans.size()));
    const int no = num_ops(Grp);
    using lkrn_crystallographic_symmetry::Rot3;
    using lkrn_crystallographic_symmetry::Vec3f;
    // A centring translation shows up among the operators as one with the identity rotation and
    // that translation. The zero translation needs no search, since the identity itself stands for
    // it.
    const Rot3 I = Rot3::identity();
    for (int i = 0; i < nl; ++i) {
        const Vec3f &t = Grp.Latt_trans[static_cast<std::size_t>(i)];
        if (same_translation(t, Vec3f{0, 0, 0}))
            continue;
        bool found = false;
        for (int k = 0; k < no && !found; ++k) {
            const auto &op = Grp.SymOp[static_cast<std::size_t>(k)];
            found = op.Rot == I && same_translation(op.Tr, t);
        }
        if (!found)
            return false;
    }
    return true;
}
} // namespace

// The factor 2 stands for the inversion partners that a reduced operator set leaves out. A whole
// operator list already sums them and would count them twice.
float centre_factor(const Space_Group_Type &Grp) {
    return Grp.Centre_Kind == 2 && !whole_operator_list(Grp) ? 2.0f : 1.0f;
}

// True when the operator sum already runs over the centred copies. An operator list that lacks one
// of the centring translations fails the test and is scaled by Num_Centring instead.
bool centring_summed(const Space_Group_Type &Grp) {
    return Grp.Num_Centring > 1 && whole_operator_list(Grp) && holds_centring(Grp);
}

// What the sum over num_ops operators must be multiplied by to cover the whole cell. A reduced set
// with Centre_Kind 2 and 4 centring translations gives 2 * 4 = 8; a whole list that holds its
// centring operators gives 1.
float multiplicity_factor(const Space_Group_Type &Grp) {
    float m = centre_factor(Grp);
    if (Grp.Num_Centring > 1 && !centring_summed(Grp))
        m *= static_cast<float>(Grp.Num_Centring);
    return m;
}

namespace {
// Tests the lattice centring by summing cos(2 pi h.t) over the translations, the zero one
// included. For t = (0,0,0) and (1/2,1/2,1/2), h = (1,1,0) gives 1 + 1 = 2 and passes, while
// (1,0,0) gives 1 - 1 = 0 and is forbidden. The limit of half of n absorbs rounding in
// translations such as 1/3.
template <class T> float allowed_of(const T &h, const Space_Group_Type &Grp) {
    const int n = std::min(Grp.Num_Centring, static_cast<int>(Grp.Latt_trans.size()));
    if (n <= 1)
        return 1.0f;
    double c = 0.0;
    for (int i = 0; i < n; ++i) {
        const auto &t = Grp.Latt_trans[static_cast<std::size_t>(i)];
        const double ht = static_cast<double>(h[0]) * t[0] + static_cast<double>(h[1]) * t[1] +
                          static_cast<double>(h[2]) * t[2];
        c += std::cos(Two_Pi * ht);
    }
    // The sum is n for an allowed reflection and 0 for a forbidden one.
    return c > 0.5 * n ? 1.0f : 0.0f;
}
} // namespace

float lattice_allowed(const Vec3i &h, const Space_Group_Type &Grp) {
    return allowed_of(h, Grp);
}

// An exact match, case included.
bool is_aniso(const Atom_Type &a) {
    return a.Thermal_Kind == "aniso";
}

// The form factor c + sum of a exp(-b s2), without dispersion. The argument is the square of
// sin(theta)/lambda, not the value itself; at 0 the result is c plus the four a values.
double xray_f0(const Xray_Form_Factor_Type &row, double s2) {
    double f = row.c;
    for (int n = 0; n < 4; ++n)
        f += row.a[n] * std::exp(-row.b[n] * s2);
    return f;
}

// The Mott-Bethe relation, (Z - f0) / s2 times a constant. At s2 = 0 this would be 0/0, so the
// limit is used: exp(-b s2) is near 1 - b s2, which turns Z - f0 into s2 times the sum of a b.
// That limit supposes that Z equals c plus the a values, as for a neutral atom.
double electron_factor(const Xray_Form_Factor_Type &row, double s2) {
    if (s2 <= 0.0) {
        double ab = 0.0;
        for (int n = 0; n < 4; ++n)
            ab += static_cast<double>(row.a[n]) * row.b[n];
        return Mott_Bethe * ab;
    }
    return Mott_Bethe * (electron_z(row) - xray_f0(row, s2)) / s2;
}

// A row whose coefficients are all zero counts as having no charge either. Otherwise
// electron_factor would return Z / s2 for it, which grows without bound at small angles.
double electron_z(const Xray_Form_Factor_Type &row) {
    const bool none =
        row.c == 0.0f && std::all_of(row.a.begin(), row.a.end(), [](float v) { return v == 0.0f; });
    return none ? 0.0 : static_cast<double>(row.Z);
}

// Returns a row counted from 1, or 0 for none. The symbol is tried as written first; if that
// fails, an ion with its sign last is turned round, so "Fe3+" is searched as "Fe+3" and "Na+" as
// "Na+1".
int xray_form_row(std::string_view symbol) {
    if (const int row = st::find_xray_form_row(symbol))
        return row;
    // Letters, a charge number or none, then the sign.
    const std::string_view t = lkrn_text::trim(symbol);
    std::size_t n = 0;
    while (n < t.size() && std::isalpha(static_cast<unsigned char>(t[n])))
        ++n;
    std::size_t d = n;
    while (d < t.size() && std::isdigit(static_cast<unsigned char>(t[d])))
        ++d;
    // The length test comes before the sign test and guards it: once d + 1 equals the size, t[d]
    // is the last character and may be read. An empty symbol, more than two letters or anything
    // after the sign gives 0.
    if (n == 0 || n > 2 || d + 1 != t.size() || (t[d] != '+' && t[d] != '-'))
        return 0;
    const std::string charge(d > n ? t.substr(n, d - n) : std::string_view("1"));
    return st::find_xray_form_row(std::string(t.substr(0, n)) + t[d] + charge);
}

// Maps atoms to form factor rows and lists the distinct rows with the first atom that uses each.
// The form factor table must be loaded. Atoms without a row get 0 and the first of them is kept in
// missing_atom, so a caller must test that before it indexes with row - 1.
Xray_Species xray_species(const Atom_List_Type &Atm) {
    Xray_Species sp;
    const int n = natoms(Atm);
    sp.row_of_atom.assign(static_cast<std::size_t>(n), 0);
    for (int j = 0; j < n; ++j) {
        const Atom_Type &a = Atm.Atom[static_cast<std::size_t>(j)];
        const int row = xray_form_row(fit(a.Scatt_Symbol, 4));
        sp.row_of_atom[static_cast<std::size_t>(j)] = row;
        if (row == 0) {
            if (sp.missing_atom < 0)
                sp.missing_atom = j;
            continue;
        }
        if (std::find(sp.rows.begin(), sp.rows.end(), row) == sp.rows.end()) {
            sp.rows.push_back(row);
            sp.first_atom.push_back(j);
        }
    }
    return sp;
}

std::string species_not_found(const Atom_Type &a) {
    return "The Species " + lower(fit(a.Scatt_Symbol, 4)) + " was not found";
}

namespace {
void write_count(int lun, std::size_t n) {
    write_unit(lun, "(a,i3)", {"   Number of chemically different species: ", static_cast<int>(n)});
}
} // namespace

void write_xray_listing_head(int lun, bool with_lambda) {
    write_record(lun, "");
    write_record(lun, "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS");
    write_record(lun, "  ===================================================");
    write_record(lun, "");
    if (!with_lambda) {
        write_record(lun, "  Missed lambda, anomalous dipersion corrections not applied   ");
        write_record(lun, "  The default wavelength is that of Cu-Kalpha1 spectral line  ");
    }
}

// Reads the coefficients from the loaded form factor table, so it has to run before
// Remove_Xray_Form. The dispersion terms are those of the first atom of each row, and 0 where the
// arrays are shorter. Set_Xray_Form_Factors calls it before the multiplicity is applied, so the
// listing shows values for one atom.
void write_xray_listing_block(int lun, const Atom_List_Type &Atm, const Xray_Species &sp,
                              const std::vector<float> &afp, const std::vector<float> &afpp) {
    write_record(lun, "");
    write_record(lun, "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  Dfp  Dfpp ");
    write_record(lun, "");
    write_count(lun, sp.rows.size());
    write_record(lun, "");
    write_record(lun, "   Atom     a1       b1       a2       b2       a3       b3       a4       "
                      "b4        c      Dfp     Dfpp");
    for (std::size_t k = 0; k < sp.rows.size(); ++k) {
        const Xray_Form_Factor_Type &r = st::Xray_Form[static_cast<std::size_t>(sp.rows[k] - 1)];
        const auto j = static_cast<std::size_t>(sp.first_atom[k]);
        const std::string label = "     " + fit(Atm.Atom[j].Chem_Symbol, 2);
        write_unit(lun, "(a,11f9.5)",
                   {label, r.a[0], r.b[0], r.a[1], r.b[1], r.a[2], r.b[2], r.a[3], r.b[3], r.c,
                    j < afp.size() ? afp[j] : 0.0f, j < afpp.size() ? afpp[j] : 0.0f});
    }
    for (int i = 0; i < 3; ++i)
        write_record(lun, "");
}

void write_electron_listing_head(int lun) {
    write_record(lun, "");
    write_record(lun, "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS (For Electron "
                      "Diffraction)");
    write_record(lun, "  " + std::string(78, '='));
    write_record(lun, "");
}

// Needs the loaded form factor table, as the X-ray listing does; the atomic number takes the place
// of the dispersion terms.
void write_electron_listing_block(int lun, const Atom_List_Type &Atm, const Xray_Species &sp) {
    write_record(lun, "");
    write_record(lun, "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  and "
                      "Atomic Number ");
    write_record(lun, "");
    write_count(lun, sp.rows.size());
    write_record(lun, "");
    write_record(lun, "   Atom     a1       b1       a2       b2       a3       b3       a4       "
                      "b4        c       Z");
    for (std::size_t k = 0; k < sp.rows.size(); ++k) {
        const Xray_Form_Factor_Type &r = st::Xray_Form[static_cast<std::size_t>(sp.rows[k] - 1)];
        const auto j = static_cast<std::size_t>(sp.first_atom[k]);
        const std::string label = "     " + fit(Atm.Atom[j].Chem_Symbol, 2);
        write_unit(
            lun, "(a,9f9.5,i7)",
            {label, r.a[0], r.b[0], r.a[1], r.b[1], r.a[2], r.b[2], r.a[3], r.b[3], r.c, r.Z});
    }
    for (int i = 0; i < 3; ++i)
        write_record(lun, "");
}

// Sizes and resets the shared work arrays for one list, atom set and group, and copies indices and
// operators into them. It must be called again when any of the three changes in size or content.
// An allocation failure leaves as std::bad_alloc, which Init_Structure_Factors turns into an error
// message.
void size_list_work(const Reflection_List_Type &Reflex, const Atom_List_Type &Atm,
                    const Space_Group_Type &Grp) {
    List_Work &w = Work;
    const int na = natoms(Atm), nr = nrefs(Reflex), no = num_ops(Grp);
    w.mx = w.my = w.mz = 0;
    w.h.assign(static_cast<std::size_t>(nr), Vec3i{});
    for (int i = 0; i < nr; ++i) {
        const Vec3i &h = Reflex.Ref[static_cast<std::size_t>(i)].H;
        w.h[static_cast<std::size_t>(i)] = h;
        w.mx = std::max(w.mx, std::abs(h[0]));
        w.my = std::max(w.my, std::abs(h[1]));
        w.mz = std::max(w.mz, std::abs(h[2]));
    }
    w.rot.assign(static_cast<std::size_t>(no), {});
    w.tra.assign(static_cast<std::size_t>(no), {});
    for (int k = 0; k < no; ++k) {
        const auto &op = Grp.SymOp[static_cast<std::size_t>(k)];
        for (std::size_t m = 0; m < 3; ++m) {
            // The rotation is stored flat by rows: element (m, n) goes to 3 * m + n.
            for (std::size_t n = 0; n < 3; ++n)
                w.rot[static_cast<std::size_t>(k)][3 * m + n] = op.Rot(m, n);
            // Symmetry translations are multiples of 1/24: take them exactly.
            const double t24 = static_cast<double>(op.Tr[m]) * 24.0;
            // A third held as a float times 24 is about 8.0000002, so it is rounded to 8 and
            // stored as 8/24 in double. A value off the grid, such as 0.1 with 2.4, is kept as
            // given.
            const double r24 = std::nearbyint(t24);
            w.tra[static_cast<std::size_t>(k)][m] =
                (std::abs(t24 - r24) < 1.0e-3 ? r24 : t24) / 24.0;
        }
    }
    w.allowed.assign(static_cast<std::size_t>(nr), 1.0f);
    for (int i = 0; i < nr; ++i)
        w.allowed[static_cast<std::size_t>(i)] =
            lattice_allowed(Reflex.Ref[static_cast<std::size_t>(i)].H, Grp);
    const auto a = static_cast<std::size_t>(na);
    // One column for each pair of atom and operator. Along an axis a column has room for the
    // indices from -max to +max: with 10 atoms, 4 operators and a largest h of 5, the x tables
    // hold 40 * 11 = 440 values.
    const auto cols = a * static_cast<std::size_t>(no);
    w.pxr.assign(cols * (2 * w.mx + 1), 0.0);
    w.pxi.assign(cols * (2 * w.mx + 1), 0.0);
    w.pyr.assign(cols * (2 * w.my + 1), 0.0);
    w.pyi.assign(cols * (2 * w.my + 1), 0.0);
    w.pzr.assign(cols * (2 * w.mz + 1), 0.0);
    w.pzi.assign(cols * (2 * w.mz + 1), 0.0);
    w.beta.assign(cols, {});
    w.er.assign(cols, 0.0);
    w.ei.assign(cols, 0.0);
    w.accr.assign(a, 0.0);
    w.acci.assign(a, 0.0);
    w.aniso.clear();
    w.aniso.reserve(a);
    // The arrays have just been zeroed and match no atoms yet, so both flags must drop with them;
    // a flag left set would pass the zeros off as computed values.
    w.th_valid = false;
    w.ph_valid = false;
    w.ph_key.assign(a, {});
    w.th_occ.assign(a, 0.0f);
    w.th_biso.assign(a, 0.0f);
    w.th_s.assign(static_cast<std::size_t>(nr), 0.0f);
}

} // namespace detail

namespace {

// Frees, allocates and zeroes one table; false, with the table's message, when it fails.
template <class T>
bool allocate_table(std::vector<T> &v, std::size_t n, std::string_view name,
                    std::string_view mess) {
    // Swapping with an empty vector releases the old memory before the new block is requested, so
    // a large table is never held twice. After a failure the table is empty.
    std::vector<T>().swap(v);
    try {
        // A name set in Fail_Allocation makes that table fail on purpose, through the same path as
        // a real shortage of memory.
        if (detail::Fail_Allocation == name)
            throw std::bad_alloc();
        v.assign(n, T{});
    } catch (const std::bad_alloc &) {
        detail::set_error(mess);
        return false;
    }
    return true;
}

void multiply(std::vector<float> &v, float f) {
    for (float &x : v)
        x *= f;
}

} // namespace

// Returns the column, from 1 to 5, of the anode line nearest to Lambda, however far away it lies
// within the starting limit of 1000. On a tie the earlier line stays, since the comparison is
// strict. A distance of 1000 or more, or a NaN, returns 0, which callers must test before using
// col - 1.
int Wavelength_Column(float Lambda) {
    float best = 1000.0f;
    int col = 0;
    for (int k = 0; k < 5; ++k) {
        const float d =
            std::abs(Lambda - st::Anode_Wavelengths[static_cast<std::size_t>(k)].Kalpha1);
        if (d < best) {
            best = d;
            col = k + 1;
        }
    }
    return col;
}

// The full set-up: it invalidates both table sets, allocates, fills, then sizes the work arrays.
// Tables_Ready turns true at the very end, so an early return leaves the set marked unusable with
// the reason in the error message.
void Init_Structure_Factors(const Reflection_List_Type &Reflex, const Atom_List_Type &Atm,
                            const Space_Group_Type &Grp, std::optional<std::string_view> Mode,
                            std::optional<float> Lambda, std::optional<int> Lun) {
    ERR_Struct_Factors = false;
    Structure_Factor_Tables_Type &T = Structure_Factor_Tables;
    // Both sets go out of date: this set-up rewrites AFP and AFPP, which they share.
    T.Tables_Ready = false;
    T.Hkl_Tables_Ready = false;
    const auto na = static_cast<std::size_t>(detail::natoms(Atm));
    const auto nr = static_cast<std::size_t>(detail::nrefs(Reflex));
    const auto no = static_cast<std::size_t>(detail::num_ops(Grp));
    // The counts stay 0 until all the tables exist, so a failure halfway doesn't leave sizes that
    // some tables lack.
    T.Natoms = T.Nref = T.NumOps = 0;
    // The first failure ends the chain and its message is the one reported. Tables by atom and
    // reflection have na * nr elements, those by operator and reflection no * nr, and the
    // dispersion arrays one per atom.
    if (!allocate_table(T.AF0, na * nr, "AF0", "Error on memory for AF0") ||
        !allocate_table(T.AFP, na, "AFP", "Error on memory for AFP") ||
        !allocate_table(T.AFPP, na, "AFPP", "Error on memory for AFPP") ||
        !allocate_table(T.HR, no * nr, "HR", "Error on memory for HR") ||
        !allocate_table(T.HTR, no * nr, "HTR", "Error on memory for HTR") ||
        !allocate_table(T.TH, na * nr, "TH", "Error in Memory for TH") ||
        !allocate_table(T.Ajh, na * nr, "Ajh", "Error in Memory for Aj(h)") ||
        !allocate_table(T.Bjh, na * nr, "Bjh", "Error in Memory for Bj(h)"))
        return;
    T.Natoms = static_cast<int>(na);
    T.Nref = static_cast<int>(nr);
    T.NumOps = static_cast<int>(no);
    Fill_Reflection_Tables(Reflex, Atm, Grp, Mode, Lambda, Lun);
    // The filling step reports a missing species through the shared flag, not by a return value.
    if (ERR_Struct_Factors)
        return;
    try {
        detail::size_list_work(Reflex, Atm, Grp);
    } catch (const std::bad_alloc &) {
        detail::set_error("Error in Memory for the phase work arrays");
        return;
    }
    T.Tables_Ready = true;
}

// The thermal table follows only when the set-up raised no error, because TH is allocated there.
void Init_Structure_Factors_TH(const Reflection_List_Type &Reflex, const Atom_List_Type &Atm,
                               const Space_Group_Type &Grp, std::optional<std::string_view> Mode,
                               std::optional<float> Lambda, std::optional<int> Lun) {
    Init_Structure_Factors(Reflex, Atm, Grp, Mode, Lambda, Lun);
    if (!ERR_Struct_Factors)
        Fill_Thermal_Table(Reflex, Atm);
}

// Refills the tables without allocating them, so they must already have the right sizes. The
// amplitudes are recomputed from the library before they are scaled; scaling them a second time
// without that would square the multiplicity.
void Fill_Reflection_Tables(const Reflection_List_Type &Reflex, const Atom_List_Type &Atm,
                            const Space_Group_Type &Grp, std::optional<std::string_view> Mode,
                            std::optional<float> Lambda, std::optional<int> Lun) {
    Structure_Factor_Tables_Type &T = Structure_Factor_Tables;
    const std::string mode = detail::radiation_mode(Mode);
    Fill_Index_Tables(Reflex, Grp);
    const float m = detail::multiplicity_factor(Grp);
    if (mode == "XRA") {
        Set_Xray_Form_Factors(Reflex, Atm, Lambda, Lun);
        // AF0 already includes the real dispersion term, so scaling it covers AFP as well, which
        // keeps its value for one atom. The imaginary term is held apart in AFPP and needs the
        // factor itself.
        multiply(T.AF0, m);
        multiply(T.AFPP, m);
    } else if (mode == "ELE") {
        Set_Electron_Form_Factors(Reflex, Atm, Lun);
        multiply(T.AF0, m);
        // Electron amplitudes have no dispersion part here, and Set_Electron_Form_Factors doesn't
        // touch this array.
        std::fill(T.AFPP.begin(), T.AFPP.end(), 0.0f);
    } else if (detail::neutron_mode(mode)) {
        Set_Neutron_Lengths(Atm, Lun);
        // A nuclear scattering length doesn't vary with the angle, so one value per atom in AFP
        // serves all reflections and AF0 isn't used.
        multiply(T.AFP, m);
    }
}

// Fills AF0 with real amplitudes and AFP and AFPP with the dispersion terms at the anode line
// nearest to Lambda. The values are those of one atom; Fill_Reflection_Tables applies the
// multiplicity.
void Set_Xray_Form_Factors(const Reflection_List_Type &Reflex, const Atom_List_Type &Atm,
                           std::optional<float> Lambda, std::optional<int> Lun) {
    ERR_Struct_Factors = false;
    Structure_Factor_Tables_Type &T = Structure_Factor_Tables;
    st::Set_Xray_Form();
    const detail::Xray_Species sp = detail::xray_species(Atm);
    const int na = detail::natoms(Atm), nr = detail::nrefs(Reflex);
    // Resizing zeroes new elements alone and keeps the existing ones. Within
    // Init_Structure_Factors the zero start comes from the allocation just before, so atoms
    // without a wavelength or a dispersion row keep 0.
    T.AFP.resize(static_cast<std::size_t>(na), 0.0f);
    T.AFPP.resize(static_cast<std::size_t>(na), 0.0f);
    T.AF0.resize(static_cast<std::size_t>(na) * static_cast<std::size_t>(nr), 0.0f);
    if (Lun)
        detail::write_xray_listing_head(*Lun, Lambda.has_value());
    if (Lambda) {
        st::Set_Delta_Fp_Table();
        const int col = Wavelength_Column(*Lambda);
        for (int j = 0; j < na && col > 0; ++j) {
            const Atom_Type &a = Atm.Atom[static_cast<std::size_t>(j)];
            const int row = st::find_delta_fp_row(lower(fit(a.Chem_Symbol, 2)));
            if (row == 0)
                continue;
            const auto &d = st::Delta_Fp[static_cast<std::size_t>(row - 1)];
            T.AFP[static_cast<std::size_t>(j)] = d.Dfp[static_cast<std::size_t>(col - 1)];
            T.AFPP[static_cast<std::size_t>(j)] = d.Dfpp[static_cast<std::size_t>(col - 1)];
        }
        st::Remove_Delta_Fp_Table();
    }
    // One atom without a row stops the whole calculation, since its row - 1 would index before the
    // table. The listing is still written, for the species that were found.
    if (sp.missing_atom >= 0) {
        detail::set_error(
            detail::species_not_found(Atm.Atom[static_cast<std::size_t>(sp.missing_atom)]));
    } else {
        for (int i = 0; i < nr; ++i) {
            const float s = Reflex.Ref[static_cast<std::size_t>(i)].S;
            const float s2 = s * s;
            for (int j = 0; j < na; ++j) {
                const auto &r = st::Xray_Form[static_cast<std::size_t>(
                    sp.row_of_atom[static_cast<std::size_t>(j)] - 1)];
                // The real dispersion term goes in with the constant, as neither depends on the
                // angle. AFP must therefore be final before this loop.
                float f = r.c + T.AFP[static_cast<std::size_t>(j)];
                for (int n = 0; n < 4; ++n)
                    f += r.a[static_cast<std::size_t>(n)] *
                         std::exp(-r.b[static_cast<std::size_t>(n)] * s2);
                // The atom index runs fastest: with 3 atoms, atom 1 of reflection 2 is at 1 + 3 *
                // 2 = 7.
                T.AF0[static_cast<std::size_t>(j) + static_cast<std::size_t>(na) * i] = f;
            }
        }
    }
    if (Lun)
        detail::write_xray_listing_block(*Lun, Atm, sp, T.AFP, T.AFPP);
    // The listing above still reads the coefficients, so the table is released after it.
    st::Remove_Xray_Form();
}

// Fills AF0 with electron amplitudes derived from the X-ray coefficients, in the same layout as
// for X-rays. It takes no wavelength, as no dispersion terms are applied.
void Set_Electron_Form_Factors(const Reflection_List_Type &Reflex, const Atom_List_Type &Atm,
                               std::optional<int> Lun) {
    ERR_Struct_Factors = false;
    Structure_Factor_Tables_Type &T = Structure_Factor_Tables;
    st::Set_Xray_Form();
    const detail::Xray_Species sp = detail::xray_species(Atm);
    const int na = detail::natoms(Atm), nr = detail::nrefs(Reflex);
    T.AF0.resize(static_cast<std::size_t>(na) * static_cast<std::size_t>(nr), 0.0f);
    if (Lun)
        detail::write_electron_listing_head(*Lun);
    if (sp.missing_atom >= 0) {
        detail::set_error(
            detail::species_not_found(Atm.Atom[static_cast<std::size_t>(sp.missing_atom)]));
    } else {
        for (int i = 0; i < nr; ++i) {
            // Double precision matters here: at small angles Z and the form factor nearly cancel,
            // and their difference is then divided by a small square.
            const double s = Reflex.Ref[static_cast<std::size_t>(i)].S;
            for (int j = 0; j < na; ++j) {
                const auto &r = st::Xray_Form[static_cast<std::size_t>(
                    sp.row_of_atom[static_cast<std::size_t>(j)] - 1)];
                T.AF0[static_cast<std::size_t>(j) + static_cast<std::size_t>(na) * i] =
                    static_cast<float>(detail::electron_factor(r, s * s));
            }
        }
    }
    if (Lun)
        detail::write_electron_listing_block(*Lun, Atm, sp);
    st::Remove_Xray_Form();
}

// Stores the Fermi length of each atom in AFP, found by chemical element, so a charge in the
// scattering symbol has no effect. The first element without a length ends the routine with an
// error, before any listing is written.
void Set_Neutron_Lengths(const Atom_List_Type &Atm, std::optional<int> Lun) {
    ERR_Struct_Factors = false;
    Structure_Factor_Tables_Type &T = Structure_Factor_Tables;
    st::Set_Chem_Info();
    const int na = detail::natoms(Atm);
    T.AFP.resize(static_cast<std::size_t>(na), 0.0f);
    std::vector<std::string> keys;
    std::vector<float> lengths;
    for (int j = 0; j < na; ++j) {
        const std::string key =
            fit(upper(fit(Atm.Atom[static_cast<std::size_t>(j)].Chem_Symbol, 2)), 4);
        const float b = st::Get_Fermi_Length(key);
        if (std::abs(b) < 0.0001f) {
            detail::set_error("The Fermi Length of Species " + key + " was not found");
            st::Remove_Chem_Info();
            return;
        }
        T.AFP[static_cast<std::size_t>(j)] = b;
        // The distinct elements are gathered for the listing alone; the lengths used in the
        // calculation are already stored by atom.
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            keys.push_back(key);
            lengths.push_back(b);
        }
    }
    if (Lun) {
        const int lun = *Lun;
        write_record(lun, "");
        write_record(lun, "  INFORMATION FROM TABULATED NEUTRON SCATTERING FACTORS");
        write_record(lun, "  ===================================================");
        write_record(lun, "");
        write_record(lun, "  FERMI LENGTHS ");
        write_unit(lun, "(a,i3)",
                   {"   Number of chemically different species: ", static_cast<int>(keys.size())});
        write_record(lun, "");
        write_record(lun, "   Atom     Fermi Length [10^(-12) cm]");
        for (std::size_t k = 0; k < keys.size(); ++k)
            write_unit(lun, "(a,f15.6)", {"     " + keys[k], lengths[k]});
        for (int i = 0; i < 3; ++i)
            write_record(lun, "");
    }
    st::Remove_Chem_Info();
}

// For each reflection and operator, HR takes the index combined with the rotation and HTR the
// product h.t. HTR is in cycles, without the factor 2 pi: h = (1,0,1) with t = (0,1/2,1/2) gives
// 0.5.
void Fill_Index_Tables(const Reflection_List_Type &Reflex, const Space_Group_Type &Grp) {
    Structure_Factor_Tables_Type &T = Structure_Factor_Tables;
    const int nr = detail::nrefs(Reflex), no = detail::num_ops(Grp);
    const auto n = static_cast<std::size_t>(no) * static_cast<std::size_t>(nr);
    // This routine doesn't allocate. If either table is too small for the list it returns without
    // writing and without raising the error flag, so the tables must be sized first.
    if (T.HR.size() < n || T.HTR.size() < n)
        return;
    for (int i = 0; i < nr; ++i) {
        const Vec3i &h = Reflex.Ref[static_cast<std::size_t>(i)].H;
        for (int k = 0; k < no; ++k) {
            const auto &op = Grp.SymOp[static_cast<std::size_t>(k)];
            // The operator index runs fastest, so the operators of one reflection lie side by
            // side: with 4 operators, reflection 2 starts at element 8.
            const auto e = static_cast<std::size_t>(k) + static_cast<std::size_t>(no) * i;
            T.HR[e] = lkrn_reflections_utilities::hr_i(h, op.Rot);
            T.HTR[e] = static_cast<float>(h[0]) * op.Tr[0] + static_cast<float>(h[1]) * op.Tr[1] +
                       static_cast<float>(h[2]) * op.Tr[2];
        }
    }
}

} // namespace lkrn_structure_factors
