/*
 * Records and clears the module's error pair, resets the two group records and supplies small
 * tests on rotation matrices. Two kinds of reset exist: clear_magnetic_space_group replaces the
 * whole record, lists included, while the Init functions for records assign field by field and
 * leave the operator lists in place. A caller that reuses a record after such an Init call must
 * refill those lists itself.
 */
#include "library/magnetic_symmetry/magnetic_symmetry.h"

#include "library/magnetic_symmetry/magnetic_symmetry_detail.h"
#include <cmath>

#include "library/runtime/error_pair.h"

namespace lkrn_magnetic_symmetry {

namespace detail {

void set_error(std::string_view text) {
    lkrn_error::set_error_pair(ERR_MagSym, ERR_MagSym_Mess, text);
}

void clear_magnetic_space_group(Magnetic_Space_Group_Type &MSpG) {
    MSpG = Magnetic_Space_Group_Type{};
}

bool same_rotation(const Rot3 &a, const Rot3 &b) {
    return a == b;
}

bool is_minus(const Rot3 &a, const Rot3 &b) {
    return a == -b;
}

// Rounds rather than truncates, so a Phase stored as 0.9999999 gives 1, not 0.
int time_reversal(const Magnetic_Rotation_Type &m) {
    return static_cast<int>(std::lround(m.Phase));
}

} // namespace detail

void Init_Err_MagSym() {
    lkrn_error::clear_error_pair(ERR_MagSym, ERR_MagSym_Mess);
}

void Init_Magnetic_Space_Group(Magnetic_Space_Group_Type &MSpG) {
    MSpG.Sh_number = 0;
    MSpG.BNS_number.clear();
    MSpG.OG_number.clear();
    MSpG.BNS_symbol.clear();
    MSpG.OG_symbol.clear();
    MSpG.MagType = 0;
    MSpG.Parent_num = 0;
    MSpG.Parent_spg.clear();
    MSpG.standard_setting = false;
    MSpG.mcif = true;
    MSpG.m_cell = false;
    MSpG.m_constr = false;
    MSpG.trn_from_parent.clear();
    MSpG.trn_to_standard.clear();
    MSpG.Multip = 0;
    MSpG.Num_Reserved = 0;
    MSpG.n_kv = 0;
}

void Init_Magnetic_Symmetry_K(Magnetic_Symmetry_K_Type &MGp) {
    MGp.Model_Name = "Unnamed Model";
    MGp.Coeff_Frame = "Crystal_Frame";
    MGp.BNS_number.clear();
    MGp.OG_number.clear();
    MGp.BNS_symbol.clear();
    MGp.OG_symbol.clear();
    MGp.MagType = 0;
    MGp.Parent_num = 0;
    MGp.Parent_spg.clear();
    MGp.Lattice_Type = 'P';
    MGp.n_irreps = 0;
    MGp.irrep_dim = {};
    MGp.small_irrep_dim = {};
    MGp.irrep_modes_number = {};
    MGp.irrep_id = {};
    MGp.irrep_direction = {};
    MGp.irrep_action = {};
    MGp.N_Msym = 0;
    MGp.Centred = 1;
    MGp.MCentred = 1;
    MGp.n_kv = 0;
    MGp.kv = {};
    // The count is 1, not 0, because the zeroed first entry of Latt_trans is itself the null
    // translation.
    MGp.Num_Lat = 1;
    MGp.Latt_trans = {};
    MGp.NumOps = 0;
    MGp.Multip = 0;
    MGp.N_Basis = {};
    MGp.Imag_Flags = {};
    MGp.Basis_Functions = {};
}

} // namespace lkrn_magnetic_symmetry
