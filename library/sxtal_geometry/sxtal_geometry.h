// Single-crystal diffractometer geometry: the UB matrix (from two reflections or a
// reflection and a zone axis) and the cell back from a UB, the frames and rotation
// matrices of four-circle and normal-beam instruments, the scattering vector of setting
// angles and of area-detector pixels, the setting angles that bring a reflection into
// diffraction, and settings at a given azimuth (psi).
//
// Conventions, shared by every routine here:
// - the columns of UB are a*, b*, c* in the phi-axis frame (all goniometer angles at 0);
//   z1 = UB h has length 1/d in inverse angstroms, without a factor 2 pi;
// - laboratory frame: the incident beam runs along +Y, Z points up, X completes a
//   right-handed frame; z4 = Omega X Phi z1 (z3 = Omega^T z4, z2 = X^T z3, z1 = Phi^T z2);
// - gamma is the horizontal detector angle from the beam towards +X, nu its elevation:
//   z4 = (sin gamma cos nu, cos gamma cos nu - 1, sin nu) / wave;
// - angles in degrees, wavelengths in angstroms, detector lengths in millimetres, all
//   single precision; m(i, j) is row i, column j (0-based).
// Failures are reported through the routines' own codes (ierr, ok); the detector record
// and the time-of-flight detector are the module's only state.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>

#include "library/crystal/crystal_metrics.h"
#include "library/foundation/dense_matrix.h"
#include "library/foundation/vec3.h"
#include "library/raw_data/raw_data.h"

namespace lkrn_sxtal_geometry {

using lkrn_crystal_metrics::Cell_Type;
using lkrn_crystal_metrics::Zone_Basis_Type;
using lkrn_dense_matrix::Dense_Matrix;
using lkrn_raw_data::SXTAL_Numor_Type;
using lkrn_vec3::Mat3;
using lkrn_vec3::Vec3;

// ---------------------------------------------------------------------------
// UB matrix and cell from UB (sxtal_geometry_ub.cpp)
// ---------------------------------------------------------------------------

// Direct and reciprocal cells of G* = UB^T UB. dcell: a, b, c, alpha, beta, gamma;
// rcell: a*, b*, c*, alpha*, beta*, gamma*. With lun, the report is written to that unit.
void Get_Cell_From_UB(const Mat3 &ub, std::optional<int> lun = std::nullopt,
                      std::array<float, 6> *dcell = nullptr, std::array<float, 6> *rcell = nullptr);
// The Busing-Levy B of the cell (x along a*, z along c).
Mat3 B_Matrix_From_Cell(const Cell_Type &cell);
// first becomes its unit vector, second the unit vector normal to it in the plane of both;
// t gets the columns first, second, first x second. ierr -1 for a degenerate pair (t
// then unchanged, second the zero vector when the two are parallel).
void Orthonormal_Triple(Vec3 &first, Vec3 &second, Mat3 &t, int &ierr);
// U B from two reflections and their observed vectors in the phi-axis frame; ub all 0
// and ierr -1 when either pair is degenerate.
void UB_From_Vector_Pairs(const Mat3 &b, const Vec3 &h1, const Vec3 &h2, const Vec3 &h1o,
                          const Vec3 &h2o, Mat3 &ub, int &ierr);
// h2 diffracts at omega in the equatorial plane (chi = phi = 0); h1 is reached after it.
void UB_From_Two_Reflections(float wave, const Cell_Type &cell, const Vec3 &h1, const Vec3 &h2,
                             float omega, Mat3 &ub, bool &ok, std::string &mess);
// zone.axis is set by the caller; its two plane vectors are filled here.
void UB_From_Reflection_And_Zone(float wave, const Cell_Type &cell, Zone_Basis_Type &zone,
                                 const Vec3 &h, float omega, Mat3 &ub, bool &ok, std::string &mess);

// ---------------------------------------------------------------------------
// Frames, rotation matrices and scattering vectors (sxtal_geometry_frames.cpp)
// ---------------------------------------------------------------------------

// Phi(a), also Omega(a): rows (cos a, sin a, 0), (-sin a, cos a, 0), (0, 0, 1).
Mat3 Phi_Matrix(float a);
// X(a): rows (cos a, 0, sin a), (0, 1, 0), (-sin a, 0, cos a).
Mat3 Chi_Matrix(float a);
// Psi(a): rows (1, 0, 0), (0, cos a, -sin a), (0, sin a, cos a).
Mat3 Psi_Matrix(float a);

Vec3 Z2_From_Z1(const Vec3 &z1, float phi);
Vec3 Z1_From_Z2(const Vec3 &z2, float phi);
Vec3 Z3_From_Z1(const Vec3 &z1, float chi, float phi);
Vec3 Z1_From_Z3(const Vec3 &z3, float chi, float phi);
Vec3 Z4_From_Z1(const Vec3 &z1, float omega, float chi, float phi);
Vec3 Z1_From_Z4(const Vec3 &z4, float omega, float chi, float phi);
Vec3 Z4_From_Gamma_Nu(float wave, float gamma, float nu);

// Four-circle (detector in the horizontal plane at 2theta).
Vec3 Z1_From_Angles(float wave, float tth, float omega, float chi, float phi);
// The same vector by the closed formula.
Vec3 Z1_From_Four_Circle(float wave, float tth, float omega, float chi, float phi);
// Normal beam, chi = phi = 0.
Vec3 Z1_From_Normal_Beam(float wave, float gamma, float omega, float nu);
Vec3 Z1_From_Normal_Beam_Chi_Phi(float wave, float chi, float phi, float gamma, float omega,
                                 float nu);

// ierr 1: null vector; 2: Bragg sine above 1 (theta 0).
void D_Spacing_From_Z(float wave, const Vec3 &z, float &ds, float &theta, int &ierr);
// cell: a, b, c, alpha, beta, gamma. ierr -1: degenerate angles; 1: 1/d^2 not positive
// (ds then holds it); 2: Bragg sine above 1.
void D_Spacing_From_Cell(float wave, const Vec3 &h, const std::array<float, 6> &cell, float &ds,
                         float &theta, int &ierr);

// Into [-180, 180] by steps of 360; 180 and -180 stay as they are.
float Angle_In_180(float x);
// ierr -1 and v unchanged for the null vector.
void Unit_Vector(Vec3 &v, int &ierr);

// ---------------------------------------------------------------------------
// Area detectors (sxtal_geometry_detector.cpp)
// ---------------------------------------------------------------------------

// ipsd 1: curved vertically (rows on a circle of radius distance about X); 2: flat,
// normal to the beam; 3: curved horizontally (columns on a cylinder of radius
// distance + y_offset). Pixels count from 0, the centre at (n - 1)/2; the column index
// grows towards -X, the row index downwards for kinds 1 and 3, upwards for kind 2.
struct Detector_Geometry_Type {
    std::string name_inst; // 12
    float x_offset = 0;
    float z_offset = 0;
    float distance = 0;
    float y_offset = 0;
    float h_spacing = 0;
    float v_spacing = 0;
    int n_horizontal = 0;
    int n_vertical = 0;
    int ipsd = 0;
};

// Flat time-of-flight detector; pixel coordinates centred, |px| <= nx/2, |pz| <= nz/2.
struct Tof_Detector_Type {
    float l_primary = 0;
    float distance = 0;
    float width = 0;
    float height = 0;
    float x_offset = 0;
    float y_offset = 0;
    float z_offset = 0;
    float t_offset = 0;
    float tof_factor = 0;
    int nx = 0;
    int nz = 0;
};

inline Detector_Geometry_Type Current_Detector;
inline Tof_Detector_Type Tof_Detector;

// All six given: they are taken and the offsets become 0. Any one absent: all values,
// offsets included, come from the current instrument.
void Set_Detector_Params(std::optional<float> distance = std::nullopt,
                         std::optional<float> h_spacing = std::nullopt,
                         std::optional<float> v_spacing = std::nullopt,
                         std::optional<int> n_horizontal = std::nullopt,
                         std::optional<int> n_vertical = std::nullopt,
                         std::optional<int> ipsd = std::nullopt);
// mode >= 0: pixel (c, r) to positions and angles; mode < 0: angles to positions and
// pixel, ierr -1 when the pixel is not strictly inside the detector.
void Pixel_Angles_Convert(int mode, float gamma_centre, float &gamma, float &nu, float &xobs,
                          float &zobs, float &c, float &r, int &ierr);
// The curved-vertical conversion whatever ipsd says; gamma enters as the centre's gamma
// (mode >= 0). mode < 0 solves the central column only.
void Pixel_Angles_Curved_Vertical(int mode, float &gamma, float &nu, float &c, float &r, int &ierr);
// Scattering vector (phi-axis frame) of pixel (row r, column c) of a frame (1-based) of
// a single-crystal numor, with the wavelength of the current orientation. The zero
// vector for a detector kind other than 1 to 3.
Vec3 Z1_From_Pixel(int r, int c, int frame, const SXTAL_Numor_Type &numor);
// mode >= 0: pixel and time of flight to angles and wavelength; mode < 0: angles and
// wavelength to pixel and time of flight. ierr -1 outside the detector.
void Tof_Pixel_Convert(int mode, float gamma_centre, float &wave, float &nu, float &gamma, float &x,
                       float &z, float &px, float &tof, float &pz, int &ierr);

// ---------------------------------------------------------------------------
// Setting angles (sxtal_geometry_angles.cpp)
// ---------------------------------------------------------------------------

// ierr 1: null vector; 2: Bragg sine above 1 (all four angles 0).
void Bisecting_Angles(float wave, const Vec3 &z1, float &tth, float &omega, float &chi, float &phi,
                      int &ierr);
// mode 1, 2: bisecting (2: the other chi branch); 3: chi -90; 4: chi +90. Without all of
// wave, ub and mode, the current orientation and instrument (its limits, its geom_code
// when no mode) are used. ierr 1: Bragg sine above 1 or 2theta outside its range.
void Angles_From_Hkl(const Vec3 &h, float &tth, float &omega, float &chi, float &phi, int &ierr,
                     std::optional<float> wave = std::nullopt,
                     std::optional<Mat3> ub = std::nullopt, std::optional<int> mode = std::nullopt);
// Elevation and azimuth; chi = +-90, phi = 0 along the vertical.
void Chi_Phi_Of_Vector(const Vec3 &z, float &chi, float &phi);
// z3 in the omega-axis frame. ierr 1 null vector, 2 Bragg sine above 1, -1 vertical
// vector, -2 out of reach.
void Normal_Beam_Angles(float wave, const Vec3 &z3, float &gamma, float &omega, float &nu,
                        int &ierr);
void Normal_Beam_Angles_Chi_Phi(float wave, const Vec3 &z1, float chi, float phi, float &gamma,
                                float &omega, float &nu, int &ierr);
// angles (at least 4): gamma, omega, nu, theta (signed by sense). sense 0 becomes 1.
// ierr 4 null vector, 1 Bragg sine above 1, 3 out of reach, 2 no solution.
void Normal_Beam_Angles_From_Hkl(float wave, const Mat3 &ub, const Vec3 &h, int &sense,
                                 std::span<float> angles, int &ierr,
                                 std::optional<Vec3> offsets = std::nullopt,
                                 std::optional<int> nu_sign = std::nullopt);
// Detector lifted to nu: chi, phi, gamma, omega of the four-circle with lifting arm.
void Fixed_Nu_Angles(float wave, const Vec3 &z1, float nu, float &chi, float &phi, float &gamma,
                     float &omega, int &ierr);
// White beam: the wavelength and detector angles of a laboratory vector; ierr 1 when
// none (wave 0 when the vector points against the beam).
void Laue_Wave_Gamma_Nu(const Vec3 &z4, float &wave, float &gamma, float &nu, int &ierr);
// a4 = tth, omega, chi, phi (bisecting; omega not used); anb = gamma, omega, nu.
void Four_Circle_To_Normal_Beam(const std::array<float, 4> &a4, std::array<float, 3> &anb,
                                int &ierr);
std::array<float, 4> Normal_Beam_To_Four_Circle(const std::array<float, 3> &anb);

// ---------------------------------------------------------------------------
// Azimuthal (psi) settings (sxtal_geometry_psi.cpp)
// ---------------------------------------------------------------------------

// ref: column 3 of m, column 2 when h lies along the third axis; zref = (0, 0, 1).
// ierr -1 for a null h (outputs untouched).
void Psi_Reference_Vector(const Vec3 &h, const Mat3 &m, Vec3 &ref, Vec3 &zref, int &ierr);
void Psi_Of_Setting(const Vec3 &h, const Vec3 &z1, float omega, float chi, float phi, const Mat3 &m,
                    float &psi, int &ierr);
// omega, chi, phi: in, a setting of z1; out, the setting with the same laboratory
// vector at azimuth psi (chi in [0, 180]).
void Angles_From_Psi(const Vec3 &h, const Vec3 &z1, float psi, const Mat3 &m, float &omega,
                     float &chi, float &phi, int &ierr);
// uvw: a lattice direction as rotation axis; reversed when it points away from z1.
// Every failure zeroes the six angles.
void Flat_Cone_Angles(float wave, const Vec3 &z1, const Mat3 &ub, Vec3 &uvw, float &psi, float &chi,
                      float &phi, float &mu, float &omega, float &nu, int &ierr);
// n settings from psi1 to psi2 that put z1 along (0, sin a, cos a); limits 2 x 3 (lower,
// upper of omega, chi, phi). ok(i) false where neither the setting nor its equivalent
// lies within the limits. The arrays are at least n long.
void Psi_Scan_Settings(const Vec3 &z1, float a, float psi1, float psi2, int n,
                       const Dense_Matrix<float> &limits, std::span<float> psi,
                       std::span<float> omega, std::span<float> chi, std::span<float> phi,
                       std::span<bool> ok, Mat3 *rot = nullptr);

} // namespace lkrn_sxtal_geometry
