// Twin laws of a data reduction: the TWIN_ block of the control file, its listing with the
// final index matrices of every domain, and the domains that contribute to a reflection.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "library/crystal/crystal_metrics.h"
#include "library/foundation/vec3.h"
#include "library/structure_files/structure_files.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_twin_laws {

using lkrn_crystal_metrics::Cell_Type;
using lkrn_crystallographic_symmetry::Space_Group_Type;
using lkrn_vec3::Mat3;
using lkrn_vec3::Vec3;

inline constexpr int Max_Twin_Domains = 24;

struct Twin_Law_Type {
    std::string Twin_Name;
    int Twin_Type = 0;
    int N_Twins = 0;
    std::array<Mat3, Max_Twin_Domains> Twin_Mat{};
    std::array<Mat3, Max_Twin_Domains> Twin_Mati{};
    std::array<Vec3, Max_Twin_Domains> Twin_Axis{};
    std::array<float, Max_Twin_Domains> Twin_Ang{};
    std::array<Mat3, Max_Twin_Domains> Twin_Rot{};
    Mat3 UB{};
    Mat3 UB_Inv{};
    Mat3 Tr{};
    std::string Twin_Spg;
    std::string Twin_Mac;
    float Lambda = 0.0f;
    bool Twin_Read = false;
    bool UB_Given = false;
    bool Tr_Given = false;
    bool Spg_Given = false;
};

// Reads the items up to TWIN_end from an open text unit, from its current record on.
void Read_Twin_Laws(Twin_Law_Type &Twin, int Lun);
// The same from lines 1 to nlines of a line list.
void Read_Twin_Laws(Twin_Law_Type &Twin, const lkrn_structure_files::File_List_Type &Lines);

// Lists the law on the unit and turns the input matrices into the final ones; call once.
void Write_Twin_Law_Info(Twin_Law_Type &Twin, int Lun,
                         const std::optional<Cell_Type> &Cell = std::nullopt);

// hn[n] and flag[n] of domain n+1: 1 contributes, 0 not, -1 absent in the domain group.
void Twin_Domain_Indices(const Twin_Law_Type &Twin, const Vec3 &h,
                         std::array<Vec3, Max_Twin_Domains> &hn,
                         std::array<int, Max_Twin_Domains> &flag,
                         const std::optional<std::array<float, 4>> &angles = std::nullopt,
                         const Space_Group_Type *group = nullptr);

void Bisecting_Angles_From_UB(const Mat3 &UB, const Vec3 &h, float wave, float &tth, float &om,
                              float &ch, float &ph);

} // namespace lkrn_twin_laws
