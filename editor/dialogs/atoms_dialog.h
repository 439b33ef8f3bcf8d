// Dialog 174 "Atoms Information": the nuclear atoms of one phase (atom models 0 and 2) with a
// refine box beside every refinable value, their betas or form-factor parameters, and the
// spherical-harmonic shapes of its SASH atoms.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Atoms_Info_Dialog = 174;
inline constexpr int At_Count = 1356, At_Grid = 1353, At_Extra_Grid = 1354, At_Sash_Grid = 1355,
                     At_Refine_Positions = 1269, At_Refine_Biso = 1509, At_Refine_Baniso = 1510,
                     At_Fix_All = 1343;
inline constexpr int Max_Phase_Atoms = 500;

// One atom as the grids give it: label, type, thermal kind, species, and the parameter slots
// the dialog shows (value and code each); with_mag: the rotation and vector numbers too.
struct Atom_Row {
    std::string label, typ;
    int n_t = 0, spc = 0, mag = 0, vek = 0;
    bool with_mag = false;
    std::array<float, 64> values{}, codes{};
    std::array<bool, 64> given{};
    void set(int slot, float value, float code) {
        const auto k = static_cast<std::size_t>(slot - 1);
        values[k] = value;
        codes[k] = code;
        given[k] = true;
    }
};
// The shape of a SASH atom: kind "ylmp" or "klj", its terms, indices [term][row], matrix.
struct Sash_Rows {
    std::string kind;
    int nterms = 0;
    std::array<std::array<int, 3>, 12> indices{};
    std::array<std::array<float, 3>, 3> matrix{}; // [row][column]
};

// The atoms of phase ph become rows: the later phases' atoms and SASH shapes move by the
// change of its count. shapes replace the phase's shape records; null keeps them. False (the
// model unchanged) when the atoms of all phases would pass the model's 830.
bool Store_Phase_Atoms(int ph, const std::vector<Atom_Row> &rows,
                       const std::vector<Sash_Rows> *shapes);
// The atoms of every phase but ph, plus n: what the model would hold.
int Atoms_With_Count(int ph, int n);

void Atoms_Dialog(int phase);
void Open_Atoms_Dialog(int phase);
bool Atoms_Message(int itype, const lkrn_winteracter::Win_Message &message);
void Fill_Atoms_Grids(int phase, int o, int &anisotropic, int &form_factor, int &sash);
// Label, type, X ... Occ with their boxes, thermal kind and species.
std::vector<lkrn_gui_kit::Grid_Column> Atom_Grid_Columns();
// The atom and beta / form-factor grids of this dialog hosted by another dialog that
// registers the same fields (and the SASH grid when sash_grid): filled from phase ph.
void Host_Atom_Grids(int dialog, int ph, bool sash_grid);
// The count, the grids' changes and the four buttons; false for anything else.
bool Atom_Grids_Message(int itype, const lkrn_winteracter::Win_Message &message);
// Every row read; the message to show when a cell holds no number.
std::optional<std::string> Read_Atom_Grids(std::vector<Atom_Row> &rows,
                                           std::vector<Sash_Rows> &shapes);

} // namespace lkrn_vosil
