// Reflections: the reflection records and lists, reciprocal asymmetric units,
// relations between reflections (equivalence, multiplicity, absences, phases,
// sin(theta)/lambda), magnetic reflections, generation of reflection lists and
// the search of classical reflection conditions.
// A reflection multiplies a rotation as a row vector, h.R.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/crystal/crystal_metrics.h"
#include "library/foundation/vec3.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "library/symmetry/magnetic_space_group_type.h"

namespace lkrn_reflections_utilities {

using lkrn_crystal_metrics::Cell_Type;
using lkrn_crystallographic_symmetry::Space_Group_Type;
using lkrn_crystallographic_symmetry::Symmetry_Operator_Type;
using lkrn_magnetic_symmetry::Magnetic_Space_Group_Type;
using lkrn_vec3::Mat3i;
using lkrn_vec3::Vec3;
using lkrn_vec3::Vec3i;

// Module error state.
inline bool ERR_Refl = false;
inline std::string ERR_Refl_Mess;

struct Reflection_Type {
    Vec3i H{};
    int Mult = 0;
    float Fo = 0.0f;
    float Fc = 0.0f;
    float SFo = 0.0f;
    float S = 0.0f;
    float Spare1 = 0.0f;
    float Phase = 0.0f;
    float F_Real = 0.0f;
    float F_Imag = 0.0f;
    float Spare2 = 0.0f;
    float Spare3 = 0.0f;
};

// Ref[i - 1] is reflection i.
struct Reflection_List_Type {
    int NRef = 0;
    std::vector<Reflection_Type> Ref;
};

struct Hkl_Reflection_Type {
    Vec3i H{};
    int Mult = 0;
    float S = 0.0f;
    int Contribution = 0; // magnetic lists: 2 both, 1 magnetic only, 0 nuclear only
};

void init_err_refl();

// ----------------------------------- records, lists: reflections_utilities.cpp

void init_reflist(Reflection_List_Type &Reflex, std::optional<int> N = std::nullopt);
// mode "NUC"/"nuc": neutron heading; anything else X-rays.
void write_reflist_info(const Reflection_List_Type &Rfl, std::optional<int> lun = std::nullopt,
                        std::optional<std::string_view> mode = std::nullopt);

// ---------------------- reciprocal asymmetric units: reflections_utilities.cpp

// Each returns the Friedel representative of h when it lies in the asymmetric
// unit, else (0, 0, 0).
Vec3i asu_hkl(const Vec3i &h, const Space_Group_Type &SpG);
Vec3i asu_hkl_triclinic(const Vec3i &h);
Vec3i asu_hkl_monoclinic(const Vec3i &h, std::optional<std::string_view> axis = std::nullopt);
Vec3i asu_hkl_orthorhombic(const Vec3i &h);
Vec3i asu_hkl_tetragonal(const Vec3i &h, std::string_view laue);
Vec3i asu_hkl_trigonal(const Vec3i &h, std::string_view laue);
Vec3i asu_hkl_hexagonal(const Vec3i &h, std::string_view laue);
Vec3i asu_hkl_cubic(const Vec3i &h, std::string_view laue);
Vec3i get_hequiv_asu(const Vec3i &h, const Space_Group_Type &SpG);

// ------------------- reflection relations: reflections_utilities_relations.cpp

inline constexpr float eps_ref = 0.0002f;

bool hkl_equali(const Vec3i &h, const Vec3i &k);
bool hkl_equalr(const Vec3 &h, const Vec3 &k);
bool hkl_equivi(const Vec3i &h, const Vec3i &k, const Space_Group_Type &SpG,
                std::optional<bool> Friedel = std::nullopt);
bool hkl_equivr(const Vec3 &h, const Vec3 &k, const Space_Group_Type &SpG,
                std::optional<bool> Friedel = std::nullopt);
int hkl_multi(const Vec3i &h, const Space_Group_Type &SpG, bool Friedel);
int hkl_multr(const Vec3 &h, const Space_Group_Type &SpG, bool Friedel);
// hlist must hold 2 * NumOps reflections.
void hkl_equiv_listi(const Vec3i &h, const Space_Group_Type &SpG, bool Friedel, int &Mul,
                     std::span<Vec3i> hlist);
void hkl_equiv_listr(const Vec3 &h, const Space_Group_Type &SpG, bool Friedel, int &Mul,
                     std::span<Vec3> hlist);
bool hkl_absenti(const Vec3i &h, const Space_Group_Type &SpG);
bool hkl_absentr(const Vec3 &h, const Space_Group_Type &SpG);
// latt[0] is the null translation; every further one of the first n is tested.
bool hkl_lat_absent(const Vec3i &h, std::span<const Vec3> latt, int n);

// Listings and reflection files write an index in four columns; a reader refuses one
// beyond them, which would come out as stars (and near the end of int wrap round in the
// symmetry arithmetic). Real indices are taken as they were read, before any rounding.
inline constexpr int Listed_Index_Max = 999;
template <class T> bool hkl_listable(const lkrn_vec3::Vec3_<T> &h) {
    for (int i = 0; i < 3; ++i)
        if (!(h[i] >= -Listed_Index_Max && h[i] <= Listed_Index_Max))
            return false;
    return true;
}
Vec3i hr_i(const Vec3i &h, const Mat3i &R);
Vec3 hr_r(const Vec3 &h, const Mat3i &R);
void hkl_rpi(const Vec3i &h, float phi, const Symmetry_Operator_Type &Op, Vec3i &k, float &phase);
void hkl_rpr(const Vec3 &h, float phi, const Symmetry_Operator_Type &Op, Vec3 &k, float &phase);
float hs_i(const Vec3i &h, const Cell_Type &Cell);
float hs_r(const Vec3 &h, const Cell_Type &Cell);
Vec3 unit_cart_hkli(const Vec3i &h, const Cell_Type &Cell);
Vec3 unit_cart_hklr(const Vec3 &h, const Cell_Type &Cell);
int get_maxnumref(float SinThLMax, float VolCell, std::optional<float> SinThLMin = std::nullopt,
                  std::optional<int> Mult = std::nullopt);

// -------------------- magnetic reflections: reflections_utilities_magnetic.cpp

bool Hkl_Absent_Mag(const Vec3i &h, const Magnetic_Space_Group_Type &SpG);
bool Hkl_Equiv_Mag(const Vec3i &h, const Vec3i &k, const Magnetic_Space_Group_Type &SpG);
// True when the group allows no magnetic intensity at h.
bool Hkl_Mag_Status(const Vec3i &h, const Magnetic_Space_Group_Type &SpG);
void Gen_Mag_Reflections(const Cell_Type &Cell, const Magnetic_Space_Group_Type &SpG, float SMax,
                         int &Num_Ref, std::vector<Hkl_Reflection_Type> &Reflex);

// ----------------- reflection generation: reflections_utilities_generation.cpp

// The generators stop at the capacity of their output; they then set the error
// pair, so that a truncated list is never taken for a complete one.
using Index_Limits = std::array<std::array<int, 2>, 3>; // (i, 0) lower, (i, 1) upper

void hkl_gen(const Cell_Type &Cell, const Space_Group_Type &SpG, bool Friedel, float Value1,
             float Value2, int &Num_Ref, std::span<Hkl_Reflection_Type> Reflex);
void hkl_gen_sxtal_reflection(const Cell_Type &Cell, const Space_Group_Type &SpG, float Stlmin,
                              float Stlmax, int &Num_Ref, std::span<Hkl_Reflection_Type> Reflex,
                              std::optional<std::array<int, 3>> Ord = std::nullopt,
                              std::optional<Index_Limits> Hlim = std::nullopt);
void hkl_gen_sxtal_list(const Cell_Type &Cell, const Space_Group_Type &SpG, float Stlmin,
                        float Stlmax, int &Num_Ref, Reflection_List_Type &Reflex,
                        std::optional<std::array<int, 3>> Ord = std::nullopt,
                        std::optional<Index_Limits> Hlim = std::nullopt);
// Code "r"/"R": the values are d-spacings, which must be positive.
void hkl_uni_reflect(const Cell_Type &Cell, const Space_Group_Type &SpG, bool Friedel, float Value1,
                     float Value2, std::string_view Code, int &Num_Ref,
                     std::span<Hkl_Reflection_Type> Reflex,
                     std::optional<bool> No_Order = std::nullopt);
void hkl_uni_reflection(const Cell_Type &Cell, const Space_Group_Type &SpG, bool Friedel,
                        float Value1, float Value2, std::string_view Code, int &Num_Ref,
                        std::span<Reflection_Type> Reflex,
                        std::optional<bool> No_Order = std::nullopt);
void hkl_uni_refllist(const Cell_Type &Cell, const Space_Group_Type &SpG, bool Friedel,
                      float Value1, float Value2, std::string_view Code, int MaxRef,
                      Reflection_List_Type &Reflex, std::optional<bool> No_Order = std::nullopt);

// ----------------- reflection conditions: reflections_utilities_conditions.cpp

inline std::array<std::string, 58> Ref_Cond_Texts{}; // 80 characters each, 1-58
inline bool Ref_Cond_Ready = false;

void init_ref_cond();
void integral_conditions(const Space_Group_Type &SpG, std::optional<int> Iunit = std::nullopt);
void glide_planes_conditions(const Space_Group_Type &SpG, std::optional<int> Iunit = std::nullopt);
void screw_axis_conditions(const Space_Group_Type &SpG, std::optional<int> Iunit = std::nullopt);
void search_extinctions_iunit(const Space_Group_Type &SpG, std::optional<int> Iunit = std::nullopt);
// The lines are built in memory; Filevar's size bounds Nlines.
void search_extinctions_file(const Space_Group_Type &SpG, int &Nlines,
                             std::span<std::string> Filevar);
void write_asu(const Space_Group_Type &SpG, std::optional<int> Iunit = std::nullopt);

} // namespace lkrn_reflections_utilities
