// Symmetry constraints on the refinement codes: after the whole control file is
// read, the automatic codes of every phase (VARY, FIX, FIX_, SAME, DLIM of the
// phase-name line and the command lines) are turned into codewords that keep
// each atom on its special position, its anisotropic terms in the site
// symmetry and its moment in the magnetic site symmetry. New parameter numbers
// are handed out above the highest number in use, in a fixed order: per phase
// the propagation vectors, the SAME pairs, the cell codewords pattern by
// pattern, then the atoms (beta or Biso, positions, betas, moments).
//
// The three site routines probe the symmetry instead of looking up tables:
// positions from the location texts of the stabiliser's symmetry elements,
// anisotropic terms and moments from a test tensor or vector summed over the
// stabiliser.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "library/crystal/crystal_metrics.h"
#include "library/foundation/vec3.h"
#include "library/magnetic_symmetry/magnetic_symmetry.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_symmetry_constraints {

using lkrn_crystallographic_symmetry::Space_Group_Type;
using lkrn_magnetic_symmetry::Magnetic_Symmetry_K_Type;
using Vec3f = lkrn_vec3::Vec3;

inline constexpr int Max_Stabilizer = 48;

// The site stabiliser of one atom: its order (identity included), the 1-based
// indices of its operators in the group's list (identity first) and the
// lattice translation to add to each operator's translation.
struct Site_Stabilizer_Type {
    int Order = 1;
    std::array<int, Max_Stabilizer> Ops{};
    std::array<Vec3f, Max_Stabilizer> Lat_Trans{};
};
// get_stabilizer of the group for the point (reduced into the cell first).
Site_Stabilizer_Type Find_Site_Stabilizer(const Vec3f &point, const Space_Group_Type &SpaceGroup);

// Position codewords x, y, z of one atom. Unnumbered codewords with a
// multiplier get numbers first (x, y, z order), then fixed coordinates lose
// their codewords and tied ones take the master's number and the tie factor.
// Without a stabiliser it is computed here; with Ipr the debug lines go there.
void Get_atompos_ctr(const Vec3f &Xnr, const Space_Group_Type &SpaceGroup, int &Maximum_Lcode,
                     Vec3f &Codini, const std::optional<Site_Stabilizer_Type> &Stabilizer = {},
                     std::optional<int> Ipr = std::nullopt);

// Beta11..Beta23 and their codewords from an isotropic B of the phase's cell
// (1..16): B/4 times the reciprocal metric; a Biso codeword above 1e-5 goes to
// beta11 and the other five get 1.0, else all six are 0.
void Biso_To_Betas(int phase, float Biso, float Biso_Code, std::array<float, 6> &Betas,
                   std::array<float, 6> &Codes);
// The same for a cell record of one's own.
void Biso_To_Betas(const lkrn_crystal_metrics::Cell_Type &Cell, float Biso, float Biso_Code,
                   std::array<float, 6> &Betas, std::array<float, 6> &Codes);

// Anisotropic terms (11, 22, 33, 12, 13, 23) in the site symmetry: values
// symmetrised in place, codewords tied, fixed or numbered.
void get_atombet_ctr(const Vec3f &Xnr, std::array<float, 6> &Betas,
                     const Space_Group_Type &SpaceGroup, int &Maximum_Lcode,
                     std::array<float, 6> &Codini,
                     const std::optional<Site_Stabilizer_Type> &Stabilizer = {},
                     std::optional<int> Ipr = std::nullopt);

// Moment components in the magnetic site symmetry. Stabiliser indices, when
// given, are into the magnetic symmetry's own operator list; without them the
// stabiliser is found among those operators (tolerance 0.001).
void Get_moment_ctr(const Vec3f &Xnr, Vec3f &Moment, const Magnetic_Symmetry_K_Type &MGp,
                    int &Maximum_Lcode, Vec3f &Codini,
                    const std::optional<Site_Stabilizer_Type> &Stabilizer = {},
                    std::optional<int> Ipr = std::nullopt);

// The d-spacing limit of each phase in each pattern set by DLIM,
// [pattern - 1][phase - 1]; 0 where none was given.
inline std::array<std::array<float, lkrn_engine_tables::Max_Phases>,
                  lkrn_engine_tables::Max_Patterns>
    Dlim{};

// The magnetic symmetry of each phase in the propagation-vector description,
// index phase - 1, read by the moment constraints of Isy 2 phases.
inline std::vector<Magnetic_Symmetry_K_Type>
    Phase_Magnetic_Symmetry(static_cast<std::size_t>(lkrn_engine_tables::Max_Phases));

// The magnetic symmetry of a Shubnikov group as the moment constraints read it:
// its operators, each with its one moment matrix, and their symbols.
Magnetic_Symmetry_K_Type
Moment_Symmetry_Of(const lkrn_magnetic_symmetry::Magnetic_Space_Group_Type &group);

// Error state: set only when a phase marked 'Y' holds more than 192 vectors,
// whose opposites would not fit; the text names the phase.
inline bool ERR_SymCtr = false;
inline std::string ERR_SymCtr_Mess;
void init_err_symctr();

// Once per run, after the control file is read (it doubles the propagation
// vectors of phases marked 'Y', so never twice on one model). With debug the
// listing goes to the run's code followed by "_debug.inf". On an error (above)
// the phases before the faulty one are done and the rest left alone; the
// reader then ends the run.
void Symmetry_Constraints(bool debug = false);

} // namespace lkrn_symmetry_constraints
