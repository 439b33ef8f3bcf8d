// One powder diffraction pattern in memory, the readers that fill it from pattern files
// (one door, Read_Pattern, chooses the format by a mode text), the multi-bank
// time-of-flight reader and the free-format writer.
//
// Texts are stored without their trailing blanks and cut to the width of their field.
// Arrays are 0-based; only the first npts elements belong to the pattern (some readers
// allocate for an upper bound and then lower npts). sigma holds variances until
// Read_Pattern is asked for standard deviations.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lkrn_patterns {

struct Diffraction_Pattern {
    std::string title;               // 180
    std::string experiment_kind;     // 20
    std::string scattering_variable; // 20
    std::string legend_x;            // 30
    std::string legend_y;            // 30
    std::string instrument_label;    // 20
    std::string file_name;           // 512
    std::string file_folder;         // 512, ends with "/"
    float x_min = 0;
    float x_max = 0;
    float y_min = 0;
    float y_max = 0;
    float scale = 0;
    float monitor = 0;
    float extra_real_1 = 0;
    float extra_real_2 = 0;
    float step = 0;
    float sample_temperature = 0;
    float setpoint_temperature = 0;
    int npts = 0;
    bool constant_step = false;
    bool y_in_use = false;
    bool calculated_in_use = false;
    bool background_in_use = false;
    bool sigma_in_use = false;
    bool sigma_is_variance = true;
    bool x_allocated = false;
    bool y_allocated = false;
    bool calculated_allocated = false;
    bool background_allocated = false;
    bool sigma_allocated = false;
    bool status_allocated = false;
    std::array<float, 5> conversion{};
    std::vector<float> x;
    std::vector<float> y;
    std::vector<float> sigma;
    std::vector<int> status;
    std::vector<float> calculated;
    std::vector<float> background;
    std::vector<int> contributions;
};

inline bool ERR_Patterns = false;
inline std::string ERR_Patterns_Mess;

void init_err_patterns();

// Allocates all seven arrays for npts points (the record's own npts when absent).
void Allocate_Diffraction_Pattern(Diffraction_Pattern &pattern,
                                  std::optional<int> npts = std::nullopt);
// Frees arrays by mode: "DATA", "DATAS", "RIETV", "GRAPH"; any other mode frees nothing.
void Deallocate_Diffraction_Pattern(Diffraction_Pattern &pattern, std::string_view mode);

// Reads one pattern. mode absent: the free-format file. header: the X-Y-sigma file's
// header lines, each ended by a NUL. sig: turn the variances into standard deviations.
void Read_Pattern(std::string_view filename, Diffraction_Pattern &pattern,
                  std::optional<std::string_view> mode = std::nullopt,
                  std::string *header = nullptr, bool sig = false);

// Format readers, on a unit open for reading at the file's first line.
void Read_Pattern_Free(int unit, Diffraction_Pattern &pattern);
void Read_Pattern_XYSigma(int unit, Diffraction_Pattern &pattern, bool pair_distribution,
                          std::string *header = nullptr);
void Read_Pattern_GSAS(int unit, Diffraction_Pattern &pattern,
                       std::optional<std::string_view> bank_selector = std::nullopt);
void Read_Pattern_Socabim(int unit, Diffraction_Pattern &pattern);
void Read_Pattern_CSV(int unit, Diffraction_Pattern &pattern);
void Read_Pattern_UDF(int unit, Diffraction_Pattern &pattern);
void Read_Pattern_JCAMP(int unit, Diffraction_Pattern &pattern);
void Read_Pattern_XRDML(int unit, Diffraction_Pattern &pattern);
void Read_Pattern_Time_Variable(int unit, Diffraction_Pattern &pattern);
void Read_Pattern_Three_Line(int unit, Diffraction_Pattern &pattern);
void Read_Pattern_PSD(int unit, Diffraction_Pattern &pattern);
void Read_Pattern_Partner_Lab(int unit, Diffraction_Pattern &pattern);
void Read_Pattern_Multidetector(int unit, Diffraction_Pattern &pattern);
void Read_Pattern_Old_Multidetector(int unit, Diffraction_Pattern &pattern);
void Read_Pattern_NLS(int unit, Diffraction_Pattern &pattern);

// Several patterns of one file; mode "ISIS" reads the multi-bank time-of-flight file.
void Read_Multi_Patterns(std::string_view filename, std::span<Diffraction_Pattern> patterns,
                         int &pattern_count, std::optional<std::string_view> mode = std::nullopt);
void Read_Isis_Banks(int unit, std::span<Diffraction_Pattern> patterns, int &pattern_count);

// Full width at half height of the peak at x_peak; -1.0 with the error set on failure.
float Peak_Width_At_Half_Height(const Diffraction_Pattern &pattern, float x_peak, float y_peak,
                                float y_background,
                                std::optional<float> search_range = std::nullopt);
// Merges the active patterns (an empty active list takes all) on one grid of the smallest
// step, each re-sampled by its cubic spline over its own range and scaled to normalisation
// (the largest y_max when absent); contributions counts the patterns at each point.
void Merge_Diffraction_Patterns(std::span<const Diffraction_Pattern> patterns, int n_patterns,
                                std::span<const bool> active, Diffraction_Pattern &merged,
                                std::optional<float> normalisation = std::nullopt);
// Strips the peaks: cut-off, then ncycles averages over half_width neighbours each side.
void Estimate_Background(Diffraction_Pattern &pattern, int ncycles, int half_width,
                         std::optional<float> x_low = std::nullopt,
                         std::optional<float> x_high = std::nullopt);
// Replaces isolated spikes by the mean of their neighbours; report writes NoisyPoints.inf.
void Remove_Noisy_Points(Diffraction_Pattern &pattern, int &noisy_count, bool report = false);
// Straight lines between background points (values before positions; the arrays may get
// the end point (x_max, last value) at index point_count when they have room for it).
void Interpolate_Background(Diffraction_Pattern &pattern, std::span<float> background_values,
                            std::span<float> background_positions, int point_count);
// background = sum c(k) u^(k-1), u = x / origin - 1.
void Polynomial_Background(Diffraction_Pattern &pattern, float origin,
                           std::span<const float> coefficients, int point_count);
// Background points ("INT") or polynomial coefficients ("POL", origin 50) from a file.
void Load_Background_File(std::string_view filename, std::string_view mode,
                          Diffraction_Pattern &pattern);

// Writes the pattern (or the points from x_low to x_high) as a free-format file.
// excluded: points whose intensity is replaced by the mean of their kept neighbours.
void Write_Pattern_Free(std::string_view filename, Diffraction_Pattern &pattern,
                        std::span<const bool> excluded = {},
                        std::optional<float> x_low = std::nullopt,
                        std::optional<float> x_high = std::nullopt);
// A header block, then the intensities eight a line (and, with_errors, the standard
// deviations after them); excluded points inside the range take the mean of their kept
// neighbours, in the pattern itself.
void Write_Block_Pattern_File(std::string_view filename, Diffraction_Pattern &pattern,
                              std::span<const bool> excluded = {},
                              std::optional<float> x_from = std::nullopt,
                              std::optional<float> x_to = std::nullopt, bool with_errors = false);
// The XYDATA file: its keyword lines, then x, y and the standard deviation of each point of
// the range that is not excluded.
void Write_Xydata_Pattern_File(std::string_view filename, const Diffraction_Pattern &pattern,
                               std::span<const bool> excluded = {},
                               std::optional<float> x_from = std::nullopt,
                               std::optional<float> x_to = std::nullopt);

} // namespace lkrn_patterns
