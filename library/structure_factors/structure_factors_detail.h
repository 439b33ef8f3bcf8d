#pragma once
// Helpers and work arrays of the structure-factor module, private to the folder.

#include "library/structure_factors/structure_factors.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lkrn_structure_factors::detail {

inline constexpr double Two_Pi = 6.283185307179586;
// Mott-Bethe constant: m e^2 / (8 pi eps0 h^2) = 1 / (8 pi^2 a0), in 1/A for s in 1/A.
inline constexpr double Mott_Bethe = 0.023934;

void set_error(std::string_view text);

// "XRA" when absent, else the first three characters blank-padded and upper-cased.
std::string radiation_mode(std::optional<std::string_view> Mode);
bool neutron_mode(std::string_view mode3); // "NUC" or "NEU"

int natoms(const Atom_List_Type &Atm);
int nrefs(const Reflection_List_Type &Reflex);
int num_ops(const Space_Group_Type &Grp);

// 2 for a centre at the origin, else 1, times NumLat when above 1; a group given as its whole
// operator list sums its inversion partners, and the centring copies it lists, itself.
float multiplicity_factor(const Space_Group_Type &Grp);
// The first factor alone, and whether the summed operators already hold the centring copies.
float centre_factor(const Space_Group_Type &Grp);
bool centring_summed(const Space_Group_Type &Grp);
// Sum over the centring vectors of exp(2 pi i h.t) divided by NumLat: 1 when the centring
// allows h, 0 when it forbids it.
float lattice_allowed(const Vec3i &h, const Space_Group_Type &Grp);

// An atom's anisotropic factor applies when its thermal kind is exactly "aniso".
bool is_aniso(const Atom_Type &a);

// Electron factor from an X-ray row at s^2; the neutral-atom limit 0.023934 sum(a b) at s = 0.
double electron_factor(const Xray_Form_Factor_Type &row, double s2);
// The Z of the Mott-Bethe factor: the row's, or 0 for a row that scatters nothing (the zero
// scatterer, whose Z of 1 would scatter electrons as a bare proton).
double electron_z(const Xray_Form_Factor_Type &row);
double xray_f0(const Xray_Form_Factor_Type &row, double s2);

// Row (1-based) of the X-ray table for a scattering-factor symbol, 0 when none. An ion written
// as a CIF writes it (Ca2+, Na+, O2-) finds the row of the table's notation (ca+2, na+1, o-2).
int xray_form_row(std::string_view symbol);

// Row (1-based) of the X-ray table for each atom (0 when none) and the species: the distinct
// rows in order of their first atom, with that atom (0-based).
struct Xray_Species {
    std::vector<int> row_of_atom;
    std::vector<int> rows;
    std::vector<int> first_atom;
    int missing_atom = -1; // first atom without a row
};
Xray_Species xray_species(const Atom_List_Type &Atm);
// "The Species " + key + " was not found".
std::string species_not_found(const Atom_Type &a);

// Listings shared by the list and single-reflection set-ups.
void write_xray_listing_head(int lun, bool with_lambda);
void write_xray_listing_block(int lun, const Atom_List_Type &Atm, const Xray_Species &sp,
                              const std::vector<float> &afp, const std::vector<float> &afpp);
void write_electron_listing_head(int lun);
void write_electron_listing_block(int lun, const Atom_List_Type &Atm, const Xray_Species &sp);

// Work arrays of the list sums, sized by the set-up and reused by every calculation. Each
// atom j and operator k (column jk = j + natoms * k) has its image z = R x + t; the tables
// hold exp(2 pi i n z_m) for n = -m..m per axis, so that a reflection h takes its term
// exp(2 pi i (hR.x + h.t)) as the product of three table entries.
struct List_Work {
    int mx = 0, my = 0, mz = 0;                       // largest |h| per axis
    std::vector<Vec3i> h;                             // indices of each reflection
    std::vector<std::array<double, 9>> rot;           // rotation of each operator, row by row
    std::vector<std::array<double, 3>> tra;           // its translation, as exact 24ths
    std::vector<float> allowed;                       // 1 or 0 per reflection (lattice centring)
    std::vector<double> pxr, pxi, pyr, pyi, pzr, pzi; // (natoms * NumOps, 2m + 1) per axis
    std::vector<std::array<double, 6>> beta;          // R beta R^T per column (anisotropic)
    std::vector<double> er, ei;                       // the terms of one reflection, per column
    std::vector<double> accr, acci;                   // per atom, one reflection
    std::vector<int> aniso;                           // 0-based numbers of anisotropic atoms
    // What TH was last computed from, so that a calculation recomputes only atoms whose
    // occupancy or temperature factor changed.
    bool th_valid = false;
    std::vector<float> th_occ, th_biso, th_s;
    // What each atom's Ajh/Bjh were last computed from, likewise for positions.
    struct Phase_Key {
        std::array<float, 3> x{};
        bool aniso = false;
        std::array<float, 6> u{};
        bool operator==(const Phase_Key &) const = default;
    };
    bool ph_valid = false;
    int ph_centred = 0;
    std::vector<Phase_Key> ph_key;
};
inline List_Work Work;

// Sizes Work for the tables just built (set-up only: this allocates).
void size_list_work(const Reflection_List_Type &Reflex, const Atom_List_Type &Atm,
                    const Space_Group_Type &Grp);

// Scratch of the single-reflection routines; grows only, so that a calculation per reflection
// stops allocating once it has seen its atom list.
struct Hkl_Work {
    std::vector<double> C, S, frc, frs;
    std::vector<std::array<double, 9>> P, Q;
    std::vector<double> f0;
};
inline Hkl_Work HWork;

// Names the table whose allocation is made to fail (tests of the set-up's failure paths).
inline std::string Fail_Allocation;

} // namespace lkrn_structure_factors::detail
