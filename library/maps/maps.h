// Density-map grids: a periodic scalar field of the unit cell (Fourier, difference and
// bond-valence maps) sampled on na x nb x nc points. Interpolation and resampling, the
// iso-surface mesh and the contour lines of sections, the map statistics and the search of
// the highest maxima inside the asymmetric unit.
//
// A map is given as its values with the first index fastest: grid point (i, j, k), 1-based,
// is Rho[(i - 1) + na * ((j - 1) + nb * (k - 1))] and stands at ((i - 1)/na, (j - 1)/nb,
// (k - 1)/nc); ngrid holds (na, nb, nc). Point and peak lists are Dense_Matrix columns, one
// point a column, filled from column 0.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "library/crystal/crystal_metrics.h"
#include "library/foundation/dense_matrix.h"
#include "library/foundation/vec3.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_maps {

using lkrn_crystal_metrics::Cell_Type;
using lkrn_crystallographic_symmetry::Space_Group_Type;
using lkrn_dense_matrix::Dense_Matrix;
using lkrn_vec3::Vec3;

using Grid_Counts = std::array<int, 3>;

// Both contour routines stop adding points here.
inline constexpr int Max_Map_Points = 150000;

// Module error state: cleared by Search_Map_Peaks and Map_Statistics, set only by the latter.
inline bool ERR_Density_Map = false;
inline std::string ERR_Density_Map_Mess;

void init_err_density_map();

// ------------------------------------------------ interpolation (maps_grids.cpp)

float Linear_Value(float t, float a, float b);
// cab is the value at (t, u) = (a, b).
float Bilinear_Value(float t, float u, float c00, float c01, float c10, float c11);
// cabc is the value at (t, u, w) = (a, b, c).
float Trilinear_Value(float t, float u, float w, float c000, float c001, float c010, float c011,
                      float c100, float c101, float c110, float c111);

// Ext holds (na + 1) (nb + 1) (nc + 1) values, first index fastest. Limits (x1, x2, y1, y2,
// z1, z2) of (0, 1, 0, 1, 0, 1) give the periodic copy, others a trilinear resampling of the
// box that runs upward from x1, y1, z1.
void Build_Extended_Map(std::span<const float> Rho, const Grid_Counts &ngrid,
                        const std::array<float, 6> &limits, std::span<float> Ext);

// Section(i - 1, j - 1) for i = 1..np1, j = 1..np2: the plane of the map perpendicular to the
// third (axis 1), first (axis 2) or second (axis 3) axis at grid index section, sampled over
// limits (u_min, v_min, u_max, v_max). The whole matrix is zeroed first; any other axis leaves
// it zero.
void Map_Section(std::span<const float> Rho, const Grid_Counts &ngrid, int axis, int section,
                 const std::array<float, 4> &limits, const std::array<int, 2> &npts,
                 Dense_Matrix<float> &Section);

// ------------------------------------------- iso-surface mesh (maps_contour.cpp)

// One entry of the cube case table: the number of polygon items, their kind (0 none,
// 1 triangle, 2 quadrilateral, 3 triangle and quadrilateral, 4 triangle, triangle and
// quadrilateral, 5 quadrilateral of a hexagon pair, 6 pentagon as triangle and quadrilateral)
// and the edges (1..12) of their vertices in drawing order.
struct Cube_Case {
    int Count = 0;
    int Kind = 0;
    std::array<int, 12> Edges{};
};

// The module's case table, filled by Init_Cube_Cases.
inline std::array<Cube_Case, 256> Cube_Cases{};

void Init_Cube_Cases();
Vec3 Edge_Midpoint(int edge);
// corners[k] is 0 or 1 for corner k; the index is folded into the triangle half (triangles
// true) or the polygon half.
int Cube_Case_Index(const std::array<int, 8> &corners, bool triangles);
std::array<int, 8> Cube_Corner_Flags(int index);
Vec3 Edge_Crossing_Point(int edge, float level, const std::array<float, 8> &values);

// Vertices of the surfaces at each level into points (4 rows: x, y, z fractional, polygon
// kind), level by level; npoints[l] counts those of level l. Mode "TR" or "tr" gives
// triangles, anything else polygons. Limits (x1, x2, y1, y2, z1, z2), default the cell; step
// (sx, sy, sz) grid intervals a cell, default (1, 1, 1).
void Calculate_Map_Contour(std::span<const float> Rho, const Grid_Counts &ngrid, int nlevels,
                           std::span<const float> levels, std::string_view mode,
                           std::span<int> npoints, Dense_Matrix<float> &points,
                           std::optional<std::array<float, 6>> limits = std::nullopt,
                           std::optional<std::array<int, 3>> step = std::nullopt);

// ------------------------------------------ peaks and statistics (maps_peaks.cpp)

// Up to npeaks maxima (of |Rho| with absolute true) inside the asymmetric unit, highest first
// in bands of one per cent of the largest magnitude; peaks(0..2, n) the position, peaks(3, n)
// the map value at the grid point. npeaks returns the number found; the whole list is zeroed
// first and never holds more than its columns.
void Search_Map_Peaks(std::span<const float> Rho, const Grid_Counts &ngrid,
                      const Space_Group_Type &SpG, const Cell_Type &Cell, int &npeaks,
                      Dense_Matrix<float> &peaks, std::optional<bool> absolute = std::nullopt);
// The refined fractional position of the maximum at grid point (i, j, k), 1-based, of a map
// scaled to integers.
Vec3 Refine_Peak_Position(std::span<const int> irho, const Grid_Counts &ngrid, int i, int j, int k);
// point: x, y, z, value. Appended (as its asymmetric-unit image) unless a symmetry image of a
// listed peak lies within 0.25 angstrom, or the list is full.
void Add_Unique_Peak(const std::array<float, 4> &point, const Space_Group_Type &SpG,
                     const Cell_Type &Cell, int &npeaks, Dense_Matrix<float> &peaks);
// The Hall symbol of the Patterson group of the group of a Hall symbol: its rotations with a
// centre of symmetry and its lattice centring ("-P 2ac 2n" of P n m a gives "-P 2 2").
std::string Patterson_Hall(std::string_view hall);
// The Patterson group of G, built from Patterson_Hall of its Hall symbol, or from its
// rotations, the centre and its centrings when it has none; the symmetry module's error state
// tells a failure.
void Patterson_Group(const Space_Group_Type &G, Space_Group_Type &Patterson);
void Map_Statistics(std::span<const float> Rho, const Grid_Counts &ngrid, float &max, float &min,
                    float &average, float &sigma);

// -------------------------------------------- section contours (maps_sections.cpp)

// (h(q) c(p) - h(p) c(q)) / (h(q) - h(p)): where the linear function through vertices p and q
// of a rectangle (0 its centre, 1..4 its corners) is zero.
float Level_Crossing(int p, int q, const std::array<float, 5> &h, const std::array<float, 5> &c);

// Contour segments of the section d at the levels z (ascending) appended to points (3 rows:
// x, y, level number 1..nlevels), two columns a segment, after the npts columns already
// filled. d(i - ilb, j - jlb) is the value at (x[i - ilb], y[j - jlb]).
void Contour_Section(const Dense_Matrix<float> &d, int ilb, int iub, int jlb, int jub,
                     std::span<const float> x, std::span<const float> y, std::span<const float> z,
                     int nlevels, int &npts, Dense_Matrix<float> &points);

} // namespace lkrn_maps
