// Unit cells: the cell record and everything derived from one lattice (metric
// tensors, orthogonalisation frames, volumes, settings, thermal-parameter
// conversions), Niggli and primitive cells, zone bases, Cartesian vectors and
// rotations, twofold axes, conventional cells and crystal families.
// All angles are in degrees; all reals are single precision.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "library/foundation/vec3.h"

namespace lkrn_crystal_metrics {

using lkrn_vec3::Mat3;
using lkrn_vec3::Mat3i;
using lkrn_vec3::Vec3;
using lkrn_vec3::Vec3i;

// Module error state.
inline bool ERR_Crys = false;
inline std::string ERR_Crys_Mess;

// Anisotropic tensors: 11, 22, 33, 12, 13, 23.
using Tensor6 = std::array<float, 6>;

struct Cell_Type {
    Vec3 cell{};                            // a, b, c
    Vec3 ang{};                             // alpha, beta, gamma
    std::array<std::int32_t, 3> cell_aux{}; // cleared with the deviations, not otherwise used
    std::array<std::int32_t, 3> ang_aux{};
    Vec3 cell_std{};
    Vec3 ang_std{};
    Vec3 rcell{};       // a*, b*, c*
    Vec3 rang{};        // alpha*, beta*, gamma*
    Mat3 GD{};          // direct metric
    Mat3 GR{};          // reciprocal metric
    Mat3 Cr_Orth_cel{}; // column j: Cartesian components of a_j
    Mat3 Orth_Cr_cel{};
    Mat3 BL_M{}; // h_c = BL_M h
    Mat3 BL_Minv{};
    float CellVol = 0.0f;
    float RCellVol = 0.0f;
    char CartType = 'C'; // 'C': z // c, 'A': x // a
};

// Cell metrics, settings, listing, thermal conversions: crystal_metrics.cpp -----
// (get_transfm_matrix: crystal_metrics_reduction.cpp; the binary record:
// crystal_metrics_binary.cpp)

void init_err_crys();

// Whether six cell parameters span a volume: every length above zero, every angle below 180
// degrees (an angle below 1e-5 counting as 90, as set_crystal_cell takes it) and the volume
// term 1 - cos^2 a - cos^2 b - cos^2 g + 2 cos a cos b cos g above 1e-9. set_crystal_cell
// refuses the others with " Bad cell parameters ".
bool cell_spans_volume(const Vec3 &cellv, const Vec3 &angl);
void set_crystal_cell(const Vec3 &cellv, const Vec3 &angl, Cell_Type &Celda,
                      std::optional<char> CarType = std::nullopt,
                      std::optional<Vec3> cell_sig = std::nullopt,
                      std::optional<Vec3> angl_sig = std::nullopt);
void get_cryst_orthog_matrix(const Vec3 &cellv, const Vec3 &ang, Mat3 &CrystOrth,
                             std::optional<char> CarType = std::nullopt);
Mat3 metrics(const Vec3 &a, const Vec3 &angl);
void recip(const Vec3 &a, const Vec3 &ang, Vec3 &ar, Vec3 &angr, float &vol, float &volr);
void volume_sigma_from_cell(const Vec3 &a, const Vec3 &angl, const Vec3 &sa, const Vec3 &sangl,
                            float &vol, float &sigvol);
float cell_volume_sigma(const Cell_Type &Cell);
// Rows of Mat are the new basis vectors on the old basis; a kind starting "it"
// or "IT" gives the matrix transposed.
void change_setting_cell(const Cell_Type &Cell, const Mat3 &Mat, Cell_Type &Celln,
                         std::optional<std::string_view> matkind = std::nullopt);
void get_transfm_matrix(const Cell_Type &cella, const Cell_Type &cellb, Mat3 &trm, bool &ok,
                        float tol = 0.3f);

void write_crystal_cell(const Cell_Type &Celda, int Iunit = 6);
// One 297-byte item group, little-endian, matrices by columns.
void write_bin_crystal_cell(const Cell_Type &Celda, int Ipr);
void read_bin_crystal_cell(Cell_Type &Celda, int Ipr, bool &ok);

Tensor6 convert_b_betas(const Tensor6 &B, const Cell_Type &Cell);
Tensor6 convert_u_betas(const Tensor6 &U, const Cell_Type &Cell);
Tensor6 convert_betas_b(const Tensor6 &Beta, const Cell_Type &Cell);
Tensor6 convert_betas_u(const Tensor6 &Beta, const Cell_Type &Cell);
Tensor6 convert_b_u(const Tensor6 &B);
Tensor6 convert_u_b(const Tensor6 &U);
Tensor6 get_betas_from_biso(float Biso, const Cell_Type &Cell);
float u_equiv(const Cell_Type &Cell, const Tensor6 &th_U);

// Cell reduction and lattice bases: crystal_metrics_reduction.cpp -------------

// Row 0: A, B, C (squared lengths); row 1: xi/2, eta/2, zeta/2.
using Niggli_Matrix = std::array<std::array<float, 3>, 2>;
// A/C, B/C, xi/C, eta/C, zeta/C of the reduced form.
using Niggli_Point = std::array<float, 5>;

struct Zone_Basis_Type {
    int layer = 0;
    Vec3i axis{};
    Vec3i basis_1{};
    Vec3i basis_2{};
};

void Niggli_Cell_NiggliMat(Niggli_Matrix &n_mat, Niggli_Point *npoint = nullptr,
                           Cell_Type *celln = nullptr, Mat3 *trans = nullptr);
// ad = a, b, c, alpha, beta, gamma
void niggli_cell_abc(std::array<float, 6> &ad, Niggli_Point *npoint = nullptr,
                     Cell_Type *celln = nullptr, Mat3 *trans = nullptr);
void niggli_cell_params(float &a, float &b, float &c, float &alpha, float &beta, float &gamma,
                        Niggli_Point *npoint = nullptr, Cell_Type *celln = nullptr,
                        Mat3 *trans = nullptr);
void niggli_cell_type(Cell_Type &cell, Niggli_Point *npoint = nullptr, Cell_Type *celln = nullptr,
                      Mat3 *trans = nullptr);
void niggli_cell_vect(const Vec3 &a, const Vec3 &b, const Vec3 &c, Niggli_Point *npoint = nullptr,
                      Cell_Type *celln = nullptr, Mat3 *trans = nullptr);
void get_primitive_cell(std::string_view lat_type, const Cell_Type &centred_cell,
                        Cell_Type &primitive_cell, Mat3 &transfm);
// With mode absent the basis is of reciprocal vectors (hkl) perpendicular to
// the row; with mode present, of direct vectors. Only the presence counts.
void get_basis_from_uvw(float dmin, const Vec3i &uvw, const Cell_Type &cell, Zone_Basis_Type &ZoneB,
                        bool &ok, std::optional<int> mode = std::nullopt);

// Cartesian vectors, rotations and derivatives: crystal_metrics_cartesian.cpp ---

// Codes "d"/"D", "r"/"R", "bl"/"BL", "bld"/"BLD"; any other gives zeros.
Vec3 cart_vector(std::string_view code, const Vec3 &v, const Cell_Type &Cell);
Vec3 cart_u_vector(std::string_view code, const Vec3 &v, const Cell_Type &Cell);
Mat3 rot_matrix(const Vec3 &U, float phi, const std::optional<Cell_Type> &celda = std::nullopt);
// de_Orthcell[k](i, j) = d Cr_Orth_cel(i, j) / d p_k, p = a, b, c, alpha, beta,
// gamma (angles in radians).
using Orth_Derivatives = std::array<Mat3, 6>;
void get_deriv_orth_cell(const Cell_Type &cellp, Orth_Derivatives &de_Orthcell,
                         std::optional<char> cartype = std::nullopt);

// Lattice symmetry and conventional cell: crystal_metrics_lattice.cpp ---------

struct Twofold_Set_Type {
    int n_axes = 0;
    float ang_tol = 3.0f;
    std::array<Vec3, 12> cart_axis{};
    std::array<Vec3i, 12> dir_index{};
    std::array<Vec3i, 12> rec_index{};
    std::array<int, 12> dot_index{};
    std::array<float, 12> ang_dev{};
    std::array<float, 12> axis_len{};
    Vec3 a_cart{};
    Vec3 b_cart{};
    Vec3 c_cart{};
};

void get_twofold_axes(const Cell_Type &pcell, float tol, Twofold_Set_Type &twofold);
// Row i of tr is conventional vector i on the basis given to get_twofold_axes.
void get_conventional_cell(const Twofold_Set_Type &twofold, Cell_Type &Cell, Mat3i &tr,
                           std::string &message, bool &ok, float told = 0.2f);
void get_cryst_family(const Cell_Type &Cell, std::string &car_family, char &car_symbol,
                      std::string &car_system);

} // namespace lkrn_crystal_metrics
