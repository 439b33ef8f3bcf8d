/*
 * Calculates the complex structure factor of the reflections in a list by direct summation over
 * atoms and symmetry operators, with tables kept between calls. Calc_Structure_Factors sets the
 * tables up when needed, brings the thermal factors TH and the phase sums Ajh and Bjh up to date
 * by recomputing what changed, then sums over the atoms for X-rays or neutrons.
 * Update_Structure_Factors recomputes the atoms its caller lists instead. Both work on the shared
 * Structure_Factor_Tables and detail::Work, so each call relies on the state the last one left.
 * Ajh, Bjh, TH and AF0 hold atom j of reflection r at j + natoms * r.
 */
#include "library/structure_factors/structure_factors.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/structure_factors/structure_factors_detail.h"

namespace lkrn_structure_factors {

namespace {

using std::size_t;

// Read-only view of the shared tables; the functions that write Ajh, Bjh or TH name the global
// directly.
const Structure_Factor_Tables_Type &tables() {
    return Structure_Factor_Tables;
}

// The tables must belong to lists of these sizes; anything else would read outside them.
bool tables_match(const Reflection_List_Type &Reflex, const Atom_List_Type &Atm,
                  const Space_Group_Type *Grp) {
    const Structure_Factor_Tables_Type &T = tables();
    // Tested first because the sizes compared below mean something only once the tables are set
    // up.
    if (!T.Tables_Ready) {
        detail::set_error("The structure-factor tables are not set up");
        return false;
    }
    if (detail::natoms(Atm) != T.Natoms) {
        detail::set_error("The atom list does not match the structure-factor tables: " +
                          lkrn_runtime::int_text(detail::natoms(Atm)) + " atoms instead of " +
                          lkrn_runtime::int_text(T.Natoms));
        return false;
    }
    if (detail::nrefs(Reflex) != T.Nref) {
        detail::set_error("The reflection list does not match the structure-factor tables: " +
                          lkrn_runtime::int_text(detail::nrefs(Reflex)) +
                          " reflections instead of " + lkrn_runtime::int_text(T.Nref));
        return false;
    }
    // The sum functions pass a null Grp: they read Ajh and Bjh, where the operators are already
    // summed, so the operator count does not matter to them.
    if (Grp && detail::num_ops(*Grp) != T.NumOps) {
        detail::set_error("The space group does not match the structure-factor tables: " +
                          lkrn_runtime::int_text(detail::num_ops(*Grp)) + " operators instead of " +
                          lkrn_runtime::int_text(T.NumOps));
        return false;
    }
    return true;
}

// The atom data that Ajh and Bjh depend on, compared later to find atoms that moved. Occupancy and
// Biso are left out because they enter TH alone, and U is copied only for an anisotropic atom, the
// one case in which it is used.
detail::List_Work::Phase_Key key_of(const Atom_Type &a) {
    detail::List_Work::Phase_Key k;
    k.x = {a.X[0], a.X[1], a.X[2]};
    k.aniso = detail::is_aniso(a);
    if (k.aniso)
        k.u = a.U;
    return k;
}

// The images of atom j under every operator and their powers exp(2 pi i n z_m), n = -m..m,
// into the columns j + natoms * k of the axis tables: powers of one exponential (rounding
// grows by about 1e-16 a step), the negative ones conjugated. For an anisotropic atom also
// R beta R^T of each operator, so that its factor is exp(-h (R beta R^T) h^T).
void fill_powers(int j, const Atom_Type &a) {
    detail::List_Work &w = detail::Work;
    const auto na = static_cast<size_t>(tables().Natoms);
    const auto no = static_cast<size_t>(tables().NumOps);
    // A table row has one column per atom and operator, in blocks of natoms per operator. With 3
    // atoms and 2 operators, atom 1 under operator 1 is column 1 + 3 * 1 = 4 of 6.
    const size_t cols = na * no;
    const int ms[3] = {w.mx, w.my, w.mz};
    double *re[3] = {w.pxr.data(), w.pyr.data(), w.pzr.data()};
    double *im[3] = {w.pxi.data(), w.pyi.data(), w.pzi.data()};
    const bool aniso = detail::is_aniso(a);
    for (size_t k = 0; k < no; ++k) {
        const auto &R = w.rot[k];
        const size_t col = static_cast<size_t>(j) + na * k;
        for (int ax = 0; ax < 3; ++ax) {
            const auto m3 = static_cast<size_t>(3 * ax);
            double z = R[m3] * a.X[0] + R[m3 + 1] * a.X[1] + R[m3 + 2] * a.X[2] +
                       w.tra[k][static_cast<size_t>(ax)];
            // Dropping whole cells changes no power, since n is an integer, and keeps the argument
            // of the cosine and sine small: z = -0.25 becomes 0.75.
            z -= std::floor(z);
            const double c1 = std::cos(detail::Two_Pi * z), s1 = std::sin(detail::Two_Pi * z);
            const int m = ms[ax];
            // Row n + m holds exponent n, so a table has 2m + 1 rows: with m = 3, n = -3 is row 0
            // and n = 0 is row 3. An index beyond m in size would fall outside the table.
            const auto at = [&](int n) { return static_cast<size_t>(n + m) * cols + col; };
            double c = 1.0, s = 0.0;
            re[ax][at(0)] = 1.0;
            im[ax][at(0)] = 0.0;
            for (int n = 1; n <= m; ++n) {
                // One complex multiplication by (c1, s1). The new cosine waits in cn because the
                // sine still needs the old c. For z = 0.25 the pairs run (1, 0), (0, 1), (-1, 0),
                // (0, -1).
                const double cn = c * c1 - s * s1;
                s = c * s1 + s * c1;
                c = cn;
                re[ax][at(n)] = c;
                im[ax][at(n)] = s;
                re[ax][at(-n)] = c;
                im[ax][at(-n)] = -s;
            }
        }
        // The beta columns of isotropic atoms are not written, so every reader has to check for
        // anisotropy first.
        if (aniso) {
            const auto &u = a.U;
            // U is stored as 11, 22, 33, 12, 13, 23 and is unfolded here to the full symmetric
            // matrix. The rotated tensor is symmetric too, so six elements in the same order are
            // enough for it.
            const double B[3][3] = {{u[0], u[3], u[4]}, {u[3], u[1], u[5]}, {u[4], u[5], u[2]}};
            double rb[3][3] = {}, q[3][3] = {};
            for (int p = 0; p < 3; ++p)
                for (int r = 0; r < 3; ++r)
                    for (int t = 0; t < 3; ++t)
                        rb[p][r] += R[static_cast<size_t>(3 * p + t)] * B[t][r];
            for (int p = 0; p < 3; ++p)
                for (int r = 0; r < 3; ++r)
                    for (int t = 0; t < 3; ++t)
                        q[p][r] += rb[p][t] * R[static_cast<size_t>(3 * r + t)];
            w.beta[col] = {q[0][0], q[1][1], q[2][2], q[0][1], q[0][2], q[1][2]};
        }
    }
}

// Two doubles worked on at once (the compilers' vector extension; SSE2 on x86-64).
typedef double D2 __attribute__((vector_size(16)));

// Copying through memcpy puts no alignment demand on p. That matters because table rows start at
// multiples of cols: with 5 columns, row 1 begins 40 bytes in, which is not a multiple of 16.
D2 load2d(const double *p) {
    D2 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void store2d(double *p, const D2 &v) {
    std::memcpy(p, &v, sizeof v);
}

// The off-diagonal terms count twice because only one of each symmetric pair is stored. For h =
// (1, 0, 2) the exponent is -(b[0] + 4 b[2] + 4 b[4]).
double aniso_factor(const std::array<double, 6> &b, const Vec3i &h) {
    const double p = h[0], q = h[1], l = h[2];
    return std::exp(-(b[0] * p * p + b[1] * q * q + b[2] * l * l + 2.0 * b[3] * p * q +
                      2.0 * b[4] * p * l + 2.0 * b[5] * q * l));
}

// Per-atom sums over the operators for every atom of reflection r, in Work.accr/acci: the
// terms of all columns in one contiguous loop of three table entries each, with no
// trigonometric call, then the sum over the operators.
void phase_sums_all_atoms(int r) {
    const Structure_Factor_Tables_Type &T = tables();
    detail::List_Work &w = detail::Work;
    const auto na = static_cast<size_t>(T.Natoms), no = static_cast<size_t>(T.NumOps);
    const size_t cols = na * no;
    if (cols == 0)
        return;
    const Vec3i &h = w.h[static_cast<size_t>(r)];
    // The row of each axis is fixed by one index of h, so exp(2 pi i h.x) for a column is the
    // product of the three entries standing in that column.
    const double *__restrict xr = w.pxr.data() + static_cast<size_t>(h[0] + w.mx) * cols;
    const double *__restrict xi = w.pxi.data() + static_cast<size_t>(h[0] + w.mx) * cols;
    const double *__restrict yr = w.pyr.data() + static_cast<size_t>(h[1] + w.my) * cols;
    const double *__restrict yi = w.pyi.data() + static_cast<size_t>(h[1] + w.my) * cols;
    const double *__restrict zr = w.pzr.data() + static_cast<size_t>(h[2] + w.mz) * cols;
    const double *__restrict zi = w.pzi.data() + static_cast<size_t>(h[2] + w.mz) * cols;
    double *__restrict er = w.er.data();
    double *__restrict ei = w.ei.data();
    size_t c = 0;
    for (; c + 2 <= cols; c += 2) {
        const D2 ar = load2d(xr + c), ai = load2d(xi + c);
        const D2 br = load2d(yr + c), bi = load2d(yi + c);
        const D2 cr = load2d(zr + c), ci = load2d(zi + c);
        const D2 ur = ar * br - ai * bi, ui = ar * bi + ai * br;
        store2d(er + c, ur * cr - ui * ci);
        store2d(ei + c, ur * ci + ui * cr);
    }
    // Takes the last column when their number is odd.
    for (; c < cols; ++c) {
        const double ur = xr[c] * yr[c] - xi[c] * yi[c];
        const double ui = xr[c] * yi[c] + xi[c] * yr[c];
        er[c] = ur * zr[c] - ui * zi[c];
        ei[c] = ur * zi[c] + ui * zr[c];
    }
    // Each image of an anisotropic atom has its own factor, so this must come before the operators
    // are added together; afterwards the terms could no longer be told apart.
    for (int j : w.aniso)
        for (size_t k = 0; k < no; ++k) {
            const size_t col = static_cast<size_t>(j) + na * k;
            const double d = aniso_factor(w.beta[col], h);
            er[col] *= d;
            ei[col] *= d;
        }
    double *__restrict accr = w.accr.data();
    double *__restrict acci = w.acci.data();
    // The first operator's block is copied rather than added, which spares clearing the sums; the
    // loop below therefore starts at operator 1. The early return for cols == 0 guarantees that
    // this block exists.
    std::memcpy(accr, er, na * sizeof(double));
    std::memcpy(acci, ei, na * sizeof(double));
    for (size_t k = 1; k < no; ++k) {
        const double *__restrict pr = er + na * k;
        const double *__restrict pi = ei + na * k;
        size_t j = 0;
        for (; j + 2 <= na; j += 2) {
            store2d(accr + j, load2d(accr + j) + load2d(pr + j));
            store2d(acci + j, load2d(acci + j) + load2d(pi + j));
        }
        for (; j < na; ++j) {
            accr[j] += pr[j];
            acci[j] += pi[j];
        }
    }
}

// The sums over the operators of one atom j at every reflection.
void phase_sums_one_atom(int j, const Atom_Type &a, int centred) {
    Structure_Factor_Tables_Type &T = Structure_Factor_Tables;
    detail::List_Work &w = detail::Work;
    const auto na = static_cast<size_t>(T.Natoms), no = static_cast<size_t>(T.NumOps);
    const size_t cols = na * no;
    const bool aniso = detail::is_aniso(a);
    fill_powers(j, a);
    // The key is renewed together with the table entries, so a later refresh_phases does not
    // compute this atom again.
    w.ph_key[static_cast<size_t>(j)] = key_of(a);
    for (int r = 0; r < T.Nref; ++r) {
        const Vec3i &h = w.h[static_cast<size_t>(r)];
        const size_t ox = static_cast<size_t>(h[0] + w.mx) * cols;
        const size_t oy = static_cast<size_t>(h[1] + w.my) * cols;
        const size_t oz = static_cast<size_t>(h[2] + w.mz) * cols;
        double sr = 0.0, si = 0.0;
        for (size_t k = 0; k < no; ++k) {
            const size_t col = static_cast<size_t>(j) + na * k;
            const double ur = w.pxr[ox + col] * w.pyr[oy + col] - w.pxi[ox + col] * w.pyi[oy + col];
            const double ui = w.pxr[ox + col] * w.pyi[oy + col] + w.pxi[ox + col] * w.pyr[oy + col];
            const double vr = ur * w.pzr[oz + col] - ui * w.pzi[oz + col];
            const double vi = ur * w.pzi[oz + col] + ui * w.pzr[oz + col];
            const double d = aniso ? aniso_factor(w.beta[col], h) : 1.0;
            sr += d * vr;
            si += d * vi;
        }
        const size_t t = static_cast<size_t>(j) + na * r;
        T.Ajh[t] = static_cast<float>(sr);
        // With Centre_Kind 2 the sine sums are held at zero, just as Fill_Atom_Phase_Tables leaves
        // them.
        T.Bjh[t] = centred == 2 ? 0.0f : static_cast<float>(si);
    }
}

void thermal_one_atom(int j, const Atom_Type &a, const Reflection_List_Type &Reflex) {
    Structure_Factor_Tables_Type &T = Structure_Factor_Tables;
    detail::List_Work &w = detail::Work;
    const auto na = static_cast<size_t>(T.Natoms);
    for (int r = 0; r < T.Nref; ++r) {
        const float s = Reflex.Ref[static_cast<size_t>(r)].S;
        T.TH[static_cast<size_t>(j) + na * r] = a.Occ * std::exp(-(s * s) * a.Biso);
    }
    // Remembers the values used so that refresh_thermal can skip the atom next time; this is left
    // out while the record has no room for atom j.
    if (static_cast<size_t>(j) < w.th_occ.size()) {
        w.th_occ[static_cast<size_t>(j)] = a.Occ;
        w.th_biso[static_cast<size_t>(j)] = a.Biso;
    }
}

// TH for the atoms whose occupancy or temperature factor differs from the values it was last
// computed from (all atoms when a sin(theta)/lambda changed): a calculation after moves only
// needs no exponential.
void refresh_thermal(const Reflection_List_Type &Reflex, const Atom_List_Type &Atm) {
    const Structure_Factor_Tables_Type &T = tables();
    detail::List_Work &w = detail::Work;
    // The size is tested before the loop reads th_s, and an invalid record sets all at once, so
    // old values are not compared in either case.
    bool all = !w.th_valid || w.th_s.size() != static_cast<size_t>(T.Nref);
    for (int r = 0; r < T.Nref && !all; ++r)
        all = w.th_s[static_cast<size_t>(r)] != Reflex.Ref[static_cast<size_t>(r)].S;
    for (int j = 0; j < T.Natoms; ++j) {
        const Atom_Type &a = Atm.Atom[static_cast<size_t>(j)];
        if (all || w.th_occ[static_cast<size_t>(j)] != a.Occ ||
            w.th_biso[static_cast<size_t>(j)] != a.Biso)
            thermal_one_atom(j, a, Reflex);
    }
    // Recorded only after the atoms have been compared and recomputed, since these are the S
    // values the next call checks against.
    for (int r = 0; r < T.Nref; ++r)
        w.th_s[static_cast<size_t>(r)] = Reflex.Ref[static_cast<size_t>(r)].S;
    w.th_valid = true;
}

// Maps the angle into 0 up to but not including 360 degrees: b = -1, a = 0 gives -90 and so 270.
// When both parts are zero the result is 0.
float phase_degrees(double b, double a) {
    // Single precision is all a phase in degrees keeps.
    float f = std::atan2(static_cast<float>(b), static_cast<float>(a)) * 57.29577951308232f;
    if (f < 0.0f)
        f += 360.0f;
    // A tiny negative angle such as -1e-9 rounds to exactly 360 in single precision once 360 is
    // added, so it is brought back to 0.
    if (f >= 360.0f)
        f = 0.0f;
    return f;
}

// The sums the mode asks for: absent, "XRA" and "ELE" X-rays, "NUC" and "NEU" neutrons, as
// written (no change of case); any other mode leaves the reflections as they were.
void run_sums(Reflection_List_Type &Reflex, const Atom_List_Type &Atm, int centred,
              std::optional<std::string_view> Mode) {
    // Trailing padding is dropped before the comparison, leading blanks are not.
    const std::string_view m = Mode ? lkrn_text::trim_right(*Mode) : std::string_view("XRA");
    if (m == "XRA" || m == "ELE")
        Sum_Xray_Structure_Factors(Reflex, Atm, centred);
    else if (m == "NUC" || m == "NEU")
        Sum_Neutron_Structure_Factors(Reflex, Atm, centred);
}

} // namespace

// Recomputes TH for all atoms whatever the record says. If the lists do not fit the tables it
// returns without an error message, unlike the calculation functions.
void Fill_Thermal_Table(const Reflection_List_Type &Reflex, const Atom_List_Type &Atm) {
    const Structure_Factor_Tables_Type &T = tables();
    if (detail::natoms(Atm) != T.Natoms || detail::nrefs(Reflex) != T.Nref)
        return;
    for (int j = 0; j < T.Natoms; ++j)
        thermal_one_atom(j, Atm.Atom[static_cast<size_t>(j)], Reflex);
    detail::List_Work &w = detail::Work;
    // The record is marked valid only when it can hold every S; otherwise refresh_thermal finds
    // the wrong size and computes everything again.
    if (w.th_s.size() == static_cast<size_t>(T.Nref)) {
        for (int r = 0; r < T.Nref; ++r)
            w.th_s[static_cast<size_t>(r)] = Reflex.Ref[static_cast<size_t>(r)].S;
        w.th_valid = true;
    }
}

// Rebuilds Ajh and Bjh from nothing for the first Nref reflections: powers for all atoms first,
// then one pass per reflection. It returns silently, with the tables unchanged, if the atoms, the
// operators or the work arrays do not fit.
void Fill_Atom_Phase_Tables(int Nref, const Atom_List_Type &Atm, const Space_Group_Type &Grp) {
    Structure_Factor_Tables_Type &T = Structure_Factor_Tables;
    detail::List_Work &w = detail::Work;
    const int na = T.Natoms;
    if (detail::natoms(Atm) != na || detail::num_ops(Grp) != T.NumOps ||
        w.accr.size() != static_cast<size_t>(na))
        return;
    // A negative Nref counts as 0 and one above the table size is cut to it.
    const int nr = std::min(std::max(Nref, 0), T.Nref);
    // Clearing matters for what the loops below do not write: the reflections from nr on, and the
    // whole of Bjh when Centre_Kind is 2.
    std::fill(T.Ajh.begin(), T.Ajh.end(), 0.0f);
    std::fill(T.Bjh.begin(), T.Bjh.end(), 0.0f);
    w.aniso.clear();
    for (int j = 0; j < na; ++j) {
        const Atom_Type &a = Atm.Atom[static_cast<size_t>(j)];
        fill_powers(j, a);
        if (detail::is_aniso(a))
            w.aniso.push_back(j);
    }
    const bool sine = Grp.Centre_Kind != 2;
    for (int r = 0; r < nr; ++r) {
        phase_sums_all_atoms(r);
        float *__restrict A = T.Ajh.data() + static_cast<size_t>(na) * r;
        float *__restrict B = T.Bjh.data() + static_cast<size_t>(na) * r;
        for (int j = 0; j < na; ++j)
            A[j] = static_cast<float>(w.accr[static_cast<size_t>(j)]);
        if (sine)
            for (int j = 0; j < na; ++j)
                B[j] = static_cast<float>(w.acci[static_cast<size_t>(j)]);
    }
    for (int j = 0; j < na; ++j)
        w.ph_key[static_cast<size_t>(j)] = key_of(Atm.Atom[static_cast<size_t>(j)]);
    // After a partial fill the tables are not marked valid, so the next refresh_phases computes
    // all reflections.
    w.ph_valid = nr == T.Nref;
    w.ph_centred = Grp.Centre_Kind;
}

namespace {

// Ajh and Bjh of the atoms whose position or anisotropic factor changed since they were last
// computed (all of them when most did): a calculation after a move of one atom costs what the
// update of that atom costs, with the same values.
void refresh_phases(const Atom_List_Type &Atm, const Space_Group_Type &Grp) {
    detail::List_Work &w = detail::Work;
    const int na = tables().Natoms;
    int changed = 0;
    if (w.ph_valid)
        for (int j = 0; j < na; ++j)
            changed +=
                !(w.ph_key[static_cast<size_t>(j)] == key_of(Atm.Atom[static_cast<size_t>(j)]));
    // A change of Centre_Kind forces a full fill because it decides whether Bjh holds sines or
    // zeros. Otherwise the full fill is used when more than half the atoms changed: of 10 atoms, 5
    // are updated singly and 6 cause a refill.
    if (!w.ph_valid || w.ph_centred != Grp.Centre_Kind || 2 * changed > na) {
        Fill_Atom_Phase_Tables(tables().Nref, Atm, Grp);
        return;
    }
    // The count of changed atoms falls with each update, so the scan stops after the last one.
    for (int j = 0; j < na && changed > 0; ++j) {
        const Atom_Type &a = Atm.Atom[static_cast<size_t>(j)];
        if (w.ph_key[static_cast<size_t>(j)] == key_of(a))
            continue;
        phase_sums_one_atom(j, a, Grp.Centre_Kind);
        --changed;
    }
}

} // namespace

void Calc_Structure_Factors(const Atom_List_Type &Atm, const Space_Group_Type &Grp,
                            Reflection_List_Type &Reflex, std::optional<std::string_view> Mode,
                            std::optional<float> Lambda) {
    if (!tables().Tables_Ready) {
        Init_Structure_Factors(Reflex, Atm, Grp, Mode, Lambda);
        if (ERR_Struct_Factors)
            return;
    }
    ERR_Struct_Factors = false;
    if (!tables_match(Reflex, Atm, &Grp))
        return;
    // Both refreshes must precede the sums, which read TH, Ajh and Bjh as they stand. Tables that
    // are already current cost only the comparisons here.
    refresh_thermal(Reflex, Atm);
    refresh_phases(Atm, Grp);
    run_sums(Reflex, Atm, Grp.Centre_Kind, Mode);
}

// List holds atom numbers counted from 1. Only the listed atoms are recomputed, so a moved atom
// missing from List still enters the sums with its old phase terms. A repeated number costs time
// but gives the same result.
void Update_Structure_Factors(Reflection_List_Type &Reflex, const Atom_List_Type &Atm,
                              const Space_Group_Type &Grp, std::span<const int> List, int Nlist,
                              std::optional<std::string_view> Part,
                              std::optional<std::string_view> Mode) {
    ERR_Struct_Factors = false;
    if (!tables_match(Reflex, Atm, &Grp))
        return;
    // Nlist cannot reach past the end of List, and a negative one counts as 0; with no atoms left,
    // just the sums are redone.
    const int n = std::clamp(Nlist, 0, static_cast<int>(List.size()));
    // All numbers are checked before the first atom is recomputed, so one bad number leaves tables
    // and reflections as they were.
    for (int i = 0; i < n; ++i) {
        const int j = List[static_cast<size_t>(i)];
        if (j < 1 || j > tables().Natoms) {
            detail::set_error("Atom number " + lkrn_runtime::int_text(j) +
                              " is not in the atom list of the structure-factor tables");
            return;
        }
    }
    // An absent Part means "CO", new positions; "TH" means new occupancies or temperature factors.
    // Any other value recomputes no table and goes straight to the sums.
    const std::string part = Part ? lkrn_text::upper(lkrn_text::fit(*Part, 2)) : "CO";
    if (part == "CO") {
        for (int i = 0; i < n; ++i) {
            const int j = List[static_cast<size_t>(i)] - 1;
            phase_sums_one_atom(j, Atm.Atom[static_cast<size_t>(j)], Grp.Centre_Kind);
        }
    } else if (part == "TH") {
        // Only these atoms take up the current S values, and th_s is not touched. If an S has
        // changed, a later refresh_thermal therefore still notices it and recomputes every atom.
        for (int i = 0; i < n; ++i) {
            const int j = List[static_cast<size_t>(i)] - 1;
            thermal_one_atom(j, Atm.Atom[static_cast<size_t>(j)], Reflex);
        }
    }
    run_sums(Reflex, Atm, Grp.Centre_Kind, Mode);
}

namespace {

// Four floats worked on at once (the compilers' vector extension; plain SSE on x86-64).
typedef float F4 __attribute__((vector_size(16)));

F4 load4(const float *p) {
    F4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Sums over the atoms of one reflection, four atoms at a time, in single precision (the
// tables' own precision; the partial sums keep the rounding near 1e-7 of the largest term).
// Per atom j, with f = f0[j] (form factor or Fermi length) and p = pp[j] (0 when pp is null):
//   a += aj th f - bj th p,  b += bj th f + aj th p   (acentric)
//   a += aj th f,            b += aj th p            (centre at the origin)
void atom_sums(std::size_t n, const float *aj, const float *bj, const float *th, const float *f0,
               const float *pp, bool sine, double &a, double &b) {
    F4 va = {0, 0, 0, 0}, vb = {0, 0, 0, 0};
    std::size_t j = 0;
    for (; j + 4 <= n; j += 4) {
        const F4 at = load4(aj + j) * load4(th + j);
        const F4 f = load4(f0 + j);
        const F4 p = pp ? load4(pp + j) : F4{0, 0, 0, 0};
        if (sine) {
            const F4 bt = load4(bj + j) * load4(th + j);
            va += at * f - bt * p;
            vb += bt * f + at * p;
        } else {
            va += at * f;
            vb += at * p;
        }
    }
    // The four partial sums are widened to double before they are joined, and the remaining atoms
    // are added in double as well.
    double sa = (static_cast<double>(va[0]) + va[1]) + (static_cast<double>(va[2]) + va[3]);
    double sb = (static_cast<double>(vb[0]) + vb[1]) + (static_cast<double>(vb[2]) + vb[3]);
    for (; j < n; ++j) {
        const double at = static_cast<double>(aj[j]) * th[j];
        const double p = pp ? pp[j] : 0.0;
        if (sine) {
            const double bt = static_cast<double>(bj[j]) * th[j];
            sa += at * f0[j] - bt * p;
            sb += bt * f0[j] + at * p;
        } else {
            sa += at * f0[j];
            sb += at * p;
        }
    }
    a = sa;
    b = sb;
}

// Amplitude and phase are taken from the double sums before these are narrowed: a = 3, b = 4 gives
// Fc 5 and a phase of about 53.13 degrees.
void store(lkrn_reflections_utilities::Reflection_Type &ref, double a, double b) {
    ref.Fc = static_cast<float>(std::sqrt(a * a + b * b));
    ref.Phase = phase_degrees(b, a);
    ref.F_Real = static_cast<float>(a);
    ref.F_Imag = static_cast<float>(b);
}

} // namespace

// Uses the tables as they are and refreshes nothing, so after an atom has changed they must be
// brought up to date first.
void Sum_Xray_Structure_Factors(Reflection_List_Type &Reflex, const Atom_List_Type &Atm,
                                int Centred) {
    if (!tables_match(Reflex, Atm, nullptr))
        return;
    const Structure_Factor_Tables_Type &T = tables();
    const detail::List_Work &w = detail::Work;
    const auto na = static_cast<size_t>(T.Natoms);
    // AFPP has one value per atom and is not offset by reflection, whereas AF0 below has a row for
    // each reflection.
    const float *__restrict pp = T.AFPP.data();
    for (int r = 0; r < T.Nref; ++r) {
        const size_t o = na * static_cast<size_t>(r);
        const float *__restrict aj = T.Ajh.data() + o;
        const float *__restrict bj = T.Bjh.data() + o;
        const float *__restrict th = T.TH.data() + o;
        const float *__restrict f0 = T.AF0.data() + o;
        double a = 0.0, b = 0.0;
        // A reflection that is not allowed keeps a = b = 0 and is still stored, so no value from
        // an earlier calculation stays in it.
        if (w.allowed[static_cast<size_t>(r)] != 0.0f)
            atom_sums(na, aj, bj, th, f0, pp, Centred != 2, a, b);
        store(Reflex.Ref[static_cast<size_t>(r)], a, b);
    }
}

void Sum_Neutron_Structure_Factors(Reflection_List_Type &Reflex, const Atom_List_Type &Atm,
                                   int Centred) {
    if (!tables_match(Reflex, Atm, nullptr))
        return;
    const Structure_Factor_Tables_Type &T = tables();
    const detail::List_Work &w = detail::Work;
    const auto na = static_cast<size_t>(T.Natoms);
    const float *__restrict bn = T.AFP.data();
    for (int r = 0; r < T.Nref; ++r) {
        const size_t o = na * static_cast<size_t>(r);
        const float *__restrict aj = T.Ajh.data() + o;
        const float *__restrict bj = T.Bjh.data() + o;
        const float *__restrict th = T.TH.data() + o;
        double a = 0.0, b = 0.0;
        const bool allowed = w.allowed[static_cast<size_t>(r)] != 0.0f;
        auto &ref = Reflex.Ref[static_cast<size_t>(r)];
        // Neutrons: the Fermi lengths are per atom, the same for every reflection.
        if (allowed)
            atom_sums(na, aj, bj, th, bn, nullptr, Centred != 2, a, b);
        // With no imaginary scattering term and no sine sums, b is zero and the factor is real.
        // Its phase is then exactly 0 or 180: a = -3 gives Fc 3 and phase 180. The X-ray sum has
        // no such branch because AFPP can make b nonzero even here.
        if (Centred == 2) {
            ref.Fc = static_cast<float>(std::abs(a));
            ref.Phase = a < 0.0 ? 180.0f : 0.0f;
            ref.F_Real = static_cast<float>(a);
            ref.F_Imag = 0.0f;
        } else {
            store(ref, a, b);
        }
    }
}

} // namespace lkrn_structure_factors
