// The magnetic space-group record: a space group given by its full operator list, each
// operator with the matrix that acts on magnetic moments and its time-reversal sign. It
// sits with the symmetry module because the symmetry listing and the atoms module read it;
// the magnetic routines that fill it live in the magnetic-symmetry module.
#pragma once

#include <string>
#include <vector>

#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_magnetic_symmetry {

using lkrn_crystallographic_symmetry::Rot3;
using lkrn_crystallographic_symmetry::Symmetry_Operator_Type;
using lkrn_crystallographic_symmetry::Vec3f;

// One magnetic matrix: Rot acts on the moment components; Phase is the magnetic phase, or
// the time-reversal sign (+1 or -1) inside Magnetic_Space_Group_Type.
struct Magnetic_Rotation_Type {
    Rot3 Rot{};
    float Phase = 0.0f;
};

// Texts are stored trimmed of trailing blanks; their widths (15, 34, 20, 40, 12, 80) are
// applied where they are printed or written.
struct Magnetic_Space_Group_Type {
    int Sh_number = 0;
    std::string BNS_number;
    std::string OG_number;
    std::string BNS_symbol;
    std::string OG_symbol;
    int MagType = 0;
    int Parent_num = 0;
    std::string Parent_spg;
    bool standard_setting = false;
    bool mcif = false;
    bool m_cell = true;
    bool m_constr = false;
    std::string trn_from_parent;
    std::string trn_to_standard;
    std::string CrystalSys;
    char Lattice_Type = ' ';
    std::string Lattice_Symbol;
    int Num_Lat = 0;
    int Num_aLat = 0;
    std::vector<Vec3f> Latt_trans;
    std::vector<Vec3f> aLatt_trans;
    std::string Centre;
    int Centred = 0;
    Vec3f Centre_coord{};
    int NumOps = 0;
    int Multip = 0;
    int Num_Gen = 0;
    int Num_Reserved = 0;
    int n_kv = 0;
    int n_irreps = 0;
    std::vector<int> irrep_dim;
    std::vector<int> small_irrep_dim;
    std::vector<int> irrep_modes_number;
    std::vector<std::string> irrep_id;
    std::vector<std::string> irrep_direction;
    std::vector<std::string> irrep_action;
    std::vector<std::string> kv_label;
    std::vector<Vec3f> kv;
    std::vector<std::string> Reserved_Texts;
    std::vector<std::string> SymopSymb;
    std::vector<Symmetry_Operator_Type> SymOp;
    std::vector<std::string> MSymopSymb;
    std::vector<Magnetic_Rotation_Type> MSymOp;
};

} // namespace lkrn_magnetic_symmetry
