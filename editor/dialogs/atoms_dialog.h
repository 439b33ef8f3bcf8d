// Dialog 174 "Atoms Information": the nuclear atoms of one phase (atom models 0 and 2) with a
// refine box beside every refinable value, their betas or form-factor parameters, and the
// spherical-harmonic shapes of its SASH atoms.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editor/model/sections/atoms.h"
#include "engine/model/engine_tables.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Atoms_Info_Dialog = 174;
inline constexpr int At_Count = 1356, At_Grid = 1353, At_Extra_Grid = 1354, At_Sash_Grid = 1355,
                     At_Refine_Positions = 1269, At_Refine_Biso = 1509, At_Refine_Baniso = 1510,
                     At_Fix_All = 1343;
// One phase may hold every atom the model and kstr hold: a grid of fewer rows would drop the
// atoms beyond it on OK.
inline constexpr int Max_Phase_Atoms = lkrn_engine_tables::Max_Atoms;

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
