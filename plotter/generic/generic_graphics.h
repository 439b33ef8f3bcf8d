// The generic-graphics mode's data: its state (at most 40 curves of any numeric data, with
// their flags, names, title and legends), the reader of generic data files (.gdf) and the
// reader of the refinement program's sequential results (.seq) with its selection dialog
// 175. Readers return status 0 when read, 1 on an error (already shown) or a cancel.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lkrn_plotter {

inline constexpr int Max_Generic_Curves = 40;
inline constexpr int Generic_Line_Width = 132;
inline constexpr int Generic_Name_Width = 40;

struct Generic_Graphics_State_Type {
    int window = 0;
    // "polyl", "scatt", "histo", "polar" or "piech"; anything else draws nothing.
    std::string plot_type = "polyl";
    std::array<bool, Max_Generic_Curves> legend{}, error_bar{}, marker{}, scatter{};
    // For a pie chart, entry i is the label of segment i.
    std::array<std::string, Max_Generic_Curves> curve_name;
    int curve_count = 0;
    std::array<int, Max_Generic_Curves> point_count{};
    std::string title, x_legend, y_legend; // 132 each
    std::string file_name;                 // 255
    // rows x columns, column n (1-based) of curve n contiguous; rows beyond a curve's
    // point count are 0.
    int rows = 0, columns = 0;
    std::vector<float> X, Y, E;
    std::vector<std::string> file_lines;
    int line_count = 0;
    // First and last line (1-based, 0 unset) of each curve block of a generic data file.
    std::array<std::array<int, 2>, Max_Generic_Curves> blocks{};

    // i, n 1-based.
    float &x(int i, int n) { return X[cell(i, n)]; }
    float &y(int i, int n) { return Y[cell(i, n)]; }
    float &e(int i, int n) { return E[cell(i, n)]; }
    std::span<const float> x_column(int n) const { return column(X, n); }
    std::span<const float> y_column(int n) const { return column(Y, n); }
    std::span<const float> e_column(int n) const { return column(E, n); }
    // X, Y and E of rows x columns, zero-filled.
    void allocate(int nrows, int ncols);

private:
    std::size_t cell(int i, int n) const {
        return static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(rows) +
               static_cast<std::size_t>(i - 1);
    }
    std::span<const float> column(const std::vector<float> &v, int n) const {
        return std::span<const float>(v).subspan(cell(1, n), static_cast<std::size_t>(rows));
    }
};
inline Generic_Graphics_State_Type Generic_Graphics_State;

// Plot type, flags, names, counts, title, legends and file name back to their start values;
// the window's units and area the unit square, its background white. The arrays stay.
void Reset_Generic_Graphics();

void Read_Gdf_File(std::string_view file_name, int &status);

// ---- Sequential results ------------------------------------------------------------------

// What a read of a sequential-results file keeps, so that the selection dialog can open
// again without reading the file.
struct Sequential_Tables_Type {
    int block_count = 0;
    std::vector<std::array<int, 2>> blocks; // first and last line, 1-based
    int phase_count = 0;
    int parameter_count = 0;
    int name_count = 0;
    std::vector<std::string> names; // 50 each
    // 1 where the quantity's box is checked.
    std::vector<int> x_choice, y_choice, error_choice, marker_choice, legend_choice;
};
inline Sequential_Tables_Type Sequential_Tables;

// read: read the file and build the quantity list; otherwise reopen the dialog over the
// previous read.
void Read_Seq_File(std::string_view file_name, bool read, int &status);
// The file lines, the sequential tables, the quantity names and the choices freed.
void Free_Generic_Tables();

// Registers dialog 175, "Generic Graphics Plots".
void Register_Generic_Resources();

} // namespace lkrn_plotter
