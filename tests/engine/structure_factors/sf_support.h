// Phases for the structure-factor tests: the engine tables filled directly from
// a small model (cell, space group, atoms, species) as the phase reader and the
// scattering set-up would fill them, and the fixture files of cctbx sums.
#pragma once

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/crystal/crystal_metrics.h"
#include "library/scattering_tables/scattering_tables.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace sf_test {

namespace t = lkrn_engine_tables;
using lkrn_vec3::Mat3i;
using lkrn_vec3::Vec3;

// Atoms are built by position in the tests, so the member order is part of the interface. With the
// defaults an atom is fully occupied, has no thermal factor and counts as isotropic, because
// set_atom looks for a nonzero beta.
struct Atom_Model {
    std::string label, species; // species: X-ray table key ("pb", "cl")
    Vec3 x{};
    float occ = 1, biso = 0;
    // In the order 11, 22, 33, 12, 13, 23, copied to slots 13 to 18 of the atom table.
    std::array<float, 6> beta{};
};

struct Reflection_Model {
    int h = 0, k = 0, l = 0;
    double f2_friedel = 0, f2_exact = 0;
};

struct Model {
    std::array<float, 6> cell{};
    std::string group;
    std::vector<Atom_Model> atoms;
    std::vector<Reflection_Model> refl;
};

// The first word of each line selects the record, and blank lines or unknown words are skipped. A
// file that cannot be opened yields no lines, so the result is then an empty model with a zero
// cell.
inline Model read_fixture(const std::string &name) {
    Model m;
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/structure_factors/" + name + ".txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        if (key == "cell") {
            for (auto &c : m.cell)
                s >> c;
        } else if (key == "group") {
            // The symbol holds spaces, as in "P 21 21 21", so the rest of the line is taken whole;
            // a >> read would stop after "P".
            std::getline(s, m.group);
            m.group.erase(0, m.group.find_first_not_of(' '));
        } else if (key == "atom") {
            Atom_Model a;
            // A line that ends after biso leaves beta at zero, since a read that starts at the end
            // of the stream does not change its target.
            s >> a.label >> a.species >> a.x[0] >> a.x[1] >> a.x[2] >> a.occ >> a.biso;
            for (auto &b : a.beta)
                s >> b;
            m.atoms.push_back(a);
        } else if (key == "refl") {
            Reflection_Model r;
            s >> r.h >> r.k >> r.l >> r.f2_friedel >> r.f2_exact;
            m.refl.push_back(r);
        }
    }
    return m;
}

// Capacity of the arrays below in reflections; BK, VAR and IWW get twice as many rows.
inline constexpr int Max_Refl = 4000;

// Work arrays of one small run: reflections, points and parameters.
inline void allocate_arrays() {
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    auto &wa = lkrn_work_arrays::Work_Arrays;
    auto &pa = lkrn_work_arrays::Point_Arrays;
    for (auto *a : {&ra.ASFA, &ra.BSFA, &ra.PHASEN, &ra.FF, &ra.FOBS, &ra.SIGM, &ra.CORR}) {
        // Released first because several tests in one process call this function, and each needs
        // arrays of the stated shape filled with zeros.
        a->release();
        a->allocate({Max_Refl, 2, 1});
        a->fill(0.0f);
    }
    for (auto *a : {&ra.IHKL, &ra.ICOD, &ra.IREFS}) {
        a->release();
        a->allocate({Max_Refl, 2, 1});
        a->fill(0);
    }
    ra.REFS.release();
    ra.REFS.allocate({Max_Refl, 6, 2});
    ra.REFS.fill(0.0f);
    ra.Mhv.release();
    ra.Mhv.allocate({3, Max_Refl, 1});
    ra.Mhv.fill({});
    wa.DERIV.release();
    // At most 200 refined parameters fit, the same limit as the sides of RJAC; a test that numbers
    // more slots has to raise both.
    wa.DERIV.allocate({200, 1, 1});
    wa.DERIV.fill(0.0f);
    wa.VX.release();
    wa.VX.allocate({200, 1, 1});
    wa.VX.fill(0.0);
    wa.RJAC = lkrn_dense_matrix::Dense_Matrix<double>(200, 200);
    for (auto *a : {&pa.BK, &pa.VAR}) {
        a->release();
        a->allocate({2 * Max_Refl, 2, 1});
        a->fill(0.0f);
    }
    pa.IWW.release();
    pa.IWW.allocate({2 * Max_Refl, 2, 1});
    pa.IWW.fill(0);
}

// Clears the tables the structure factors read.
inline void clear_tables() {
    // The tables outlive a test, so whatever an earlier test left must go first. Nat, Typ, the
    // cells, the propagation vectors and the basis functions are not reset here; a set-up that
    // depends on them has to fill them itself.
    std::fill(t::Atom_Param_Table.values.begin(), t::Atom_Param_Table.values.end(), 0.0f);
    std::fill(t::Atom_Param_Table.param_numbers.begin(), t::Atom_Param_Table.param_numbers.end(),
              0);
    std::fill(t::Atom_Param_Multipliers.begin(), t::Atom_Param_Multipliers.end(), 0.0f);
    // In and Fin at zero stand for the whole operator list of an atom.
    t::In.fill(0);
    t::Fin.fill(0);
    t::N_t.fill(0);
    t::Mag.fill(0);
    t::Vek.fill(0);
    for (auto &p : t::Species_Index)
        for (auto &a : p)
            a = {0, 0};
    for (auto &p : t::Form_Factor_Tables)
        for (auto &s : p)
            s = {};
    for (auto &p : t::Dfp)
        p.fill(0.0f);
    for (auto &p : t::Dfpp)
        p.fill(0.0f);
    for (auto &ph : t::Phase_Pattern)
        for (auto &p : ph) {
            p.Irf = 0;
            p.Jtyp = 0;
        }
    for (auto &p : t::Int_Data_Type)
        p.fill(0);
    t::Nsc.fill(0);
    t::Fou.fill(0);
    t::Rpa = 0;
    t::Cry = 0;
    lkrn_run_globals::Refined_Parameter_Count = 0;
    t::No_Refined_Atom_Params.fill(false);
    for (auto &h : t::Phase_Header) {
        h.Jbt = 0;
        h.Isy = 0;
        h.Hel = 0;
        h.N_Domains = 0;
    }
    for (auto &sy : t::Phase_Symmetry)
        sy.MagMat = 0;
    for (auto &c : t::Phase_Commands)
        c.Domain_Set_Slot = 0;
    t::Chiral_Fraction_Switch.fill(false);
    t::Time_Reversal_Flag.fill(false);
    t::Hkl.fill(0);
    // A cleared mark makes the engine repeat its preparation of a phase at the next call, for
    // example the reduction of refined moment phases.
    for (auto &r : t::Phase_Preparation_Marks)
        r.fill(0);
}

// Space group, Cen, Nsym, Nfact and Afact of phase ph from a symbol.
inline void set_phase_group(int ph, const std::string &symbol) {
    const auto i = static_cast<std::size_t>(ph - 1);
    lkrn_crystallographic_symmetry::Set_SpaceGroup(symbol, t::Phase_Symmetry[i].Space_Group);
    const auto &g = t::Phase_Symmetry[i].Space_Group;
    // Centre_Kind 2 is the one value that doubles the sum; the others count as Cen 1.
    t::Phase_Symmetry[i].Cen = g.Centre_Kind == 2 ? 2 : 1;
    t::Phase_Symmetry[i].Nsym = g.Num_Reduced_Ops;
    // At least one lattice point is counted, so that a group with no listed centring does not get
    // zero factors. Afact scales amplitudes and Nfact intensities, hence the square: Cen 2 with
    // Num_Centring 2 gives Afact 4 and Nfact 16.
    const int nlat = std::max(g.Num_Centring, 1);
    t::Afact[i] = static_cast<float>(t::Phase_Symmetry[i].Cen * nlat);
    t::Nfact[i] = t::Phase_Symmetry[i].Cen * nlat * t::Phase_Symmetry[i].Cen * nlat;
}

inline void set_phase_cell(int ph, const std::array<float, 6> &c) {
    const auto i = static_cast<std::size_t>(ph - 1);
    // The array holds three lengths and then three angles. Both the derived cell type, whose GR
    // ss_of needs, and the plain copies in Phase_Cell are filled, so they agree.
    lkrn_crystal_metrics::set_crystal_cell(Vec3{c[0], c[1], c[2]}, Vec3{c[3], c[4], c[5]},
                                           t::Phase_Cell_Type[i], 'A');
    for (auto &p : t::Phase_Cell[i])
        p = c;
}

// (sin theta / lambda)^2 of real indices in the phase's cell.
inline float ss_of(int ph, const Vec3 &h) {
    // Forms h G h / 4 with the reciprocal metric, so set_phase_cell must have run for this phase.
    // In a cubic cell with a = 4, (1 0 0) gives 1/16 / 4 = 0.015625.
    const auto &G = t::Phase_Cell_Type[static_cast<std::size_t>(ph - 1)].GR;
    double s = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            s += static_cast<double>(h[static_cast<std::size_t>(i)]) *
                 G(static_cast<std::size_t>(i), static_cast<std::size_t>(j)) *
                 static_cast<double>(h[static_cast<std::size_t>(j)]);
    return static_cast<float>(0.25 * s);
}

// X-ray species of pattern ip from the library table, dispersion from column
// col (1-5, 0: none) or given; returns the species number.
inline int add_xray_species(int ip, int s, const std::string &key, int col,
                            const float *fp = nullptr, const float *fpp = nullptr) {
    namespace st = lkrn_scattering_tables;
    // Row numbers count from 1, like ip, s and col, hence the subtraction at each index.
    const int row = st::find_xray_form_row(key);
    const auto &x = st::Xray_Form[static_cast<std::size_t>(row - 1)];
    auto &rec =
        t::Form_Factor_Tables[static_cast<std::size_t>(ip - 1)][static_cast<std::size_t>(s - 1)];
    rec.count = 0;
    // The four Gaussian terms are stored as alternating pairs a, b in f[0] to f[7], with the
    // constant after them.
    for (int i = 0; i < 4; ++i) {
        rec.f[static_cast<std::size_t>(2 * i)] = x.a[static_cast<std::size_t>(i)];
        rec.f[static_cast<std::size_t>(2 * i + 1)] = x.b[static_cast<std::size_t>(i)];
    }
    rec.f[8] = x.c;
    // The value at zero angle, where each exponential is 1.
    rec.f[9] = x.a[0] + x.a[1] + x.a[2] + x.a[3] + x.c;
    rec.f[10] = static_cast<float>(x.Z);
    float dfp = 0, dfpp = 0;
    if (col > 0) {
        // The dispersion table is keyed by element alone. The second character stays if it is a
        // lower-case letter: "pb" is kept, while "o2-" is cut to "o2" and then to "o".
        std::string sym = key.substr(0, 2);
        if (sym.size() > 1 && (sym[1] < 'a' || sym[1] > 'z'))
            sym.resize(1);
        const int r = st::find_delta_fp_row(sym);
        dfp = st::Delta_Fp[static_cast<std::size_t>(r - 1)].Dfp[static_cast<std::size_t>(col - 1)];
        dfpp =
            st::Delta_Fp[static_cast<std::size_t>(r - 1)].Dfpp[static_cast<std::size_t>(col - 1)];
    }
    // A given value replaces the one from the column, separately for each part, so a caller can
    // pass both with col 0.
    if (fp)
        dfp = *fp;
    if (fpp)
        dfpp = *fpp;
    t::Dfp[static_cast<std::size_t>(ip - 1)][static_cast<std::size_t>(s - 1)] = dfp;
    t::Dfpp[static_cast<std::size_t>(ip - 1)][static_cast<std::size_t>(s - 1)] = dfpp;
    return s;
}

inline void add_neutron_species(int ip, int s, float b) {
    // The scattering length goes into the place of f' and the Gaussian record is emptied, so the
    // sum of the two is b at every angle.
    t::Form_Factor_Tables[static_cast<std::size_t>(ip - 1)][static_cast<std::size_t>(s - 1)] = {};
    t::Dfp[static_cast<std::size_t>(ip - 1)][static_cast<std::size_t>(s - 1)] = b;
    t::Dfpp[static_cast<std::size_t>(ip - 1)][static_cast<std::size_t>(s - 1)] = 0;
}

// Atom iat (1-based, all phases) with its parameters and species for pattern ip.
inline void set_atom(int iat, const Atom_Model &a, int species, int ip = 1) {
    // Slots 1 to 3 hold the position, 4 Biso, 5 the occupancy and 13 to 18 the betas. Slots 6 to
    // 12 are left alone for the moments.
    auto &at = t::Atom_Param_Table;
    at.value(iat, 1) = a.x[0];
    at.value(iat, 2) = a.x[1];
    at.value(iat, 3) = a.x[2];
    at.value(iat, 4) = a.biso;
    at.value(iat, 5) = a.occ;
    // One nonzero beta is enough to give N_t 2. Tests with special or magnetic atoms write their
    // own N_t, and must do so after this call.
    bool aniso = false;
    for (int k = 0; k < 6; ++k) {
        at.value(iat, 13 + k) = a.beta[static_cast<std::size_t>(k)];
        aniso = aniso || a.beta[static_cast<std::size_t>(k)] != 0;
    }
    const auto i = static_cast<std::size_t>(iat - 1);
    t::Atom[i] = a.label;
    t::N_t[i] = aniso ? 2 : 0;
    t::Species_Index[static_cast<std::size_t>(ip - 1)][i][0] = species;
}

// Loads a fixture model as phase 1 of pattern 1; X-ray species from the table
// (dispersion column col), or neutron lengths by species key.
inline Model load_phase(const std::string &name, int col,
                        const std::map<std::string, float> *neutron = nullptr,
                        const std::map<std::string, std::array<float, 2>> *disp = nullptr) {
    // Clearing comes first, since it would wipe whatever the later steps store.
    clear_tables();
    Model m = read_fixture(name);
    set_phase_group(1, m.group);
    set_phase_cell(1, m.cell);
    t::Phase_Header[0].Nat = static_cast<int>(m.atoms.size());
    std::map<std::string, int> species;
    int iat = 0;
    for (const auto &a : m.atoms) {
        // Species are numbered in order of first appearance: atoms pb, cl, pb get 1, 2, 1. Neutron
        // lengths take precedence over given dispersion, and that over the column. A key absent
        // from the map in use throws from at().
        if (!species.count(a.species)) {
            const int s = static_cast<int>(species.size()) + 1;
            species[a.species] = s;
            if (neutron) {
                add_neutron_species(1, s, neutron->at(a.species));
            } else if (disp) {
                const auto &d = disp->at(a.species);
                add_xray_species(1, s, a.species, 0, &d[0], &d[1]);
            } else {
                add_xray_species(1, s, a.species, col);
            }
        }
        set_atom(++iat, a, species[a.species]);
    }
    return m;
}

} // namespace sf_test
