// Helpers the layout sections of the pattern reader share; not part of the
// module's interface.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/format.h"

namespace lkrn_powder_data::detail {

inline constexpr int Listing = 7;
inline constexpr int Summary = 8;
inline constexpr int Rpa_Unit = 2;
inline constexpr std::size_t Line_Length = 132;
// The BANK line that ended the header of the open multi-bank file.
inline std::string Multi_Bank_Line;
// Set by a layout whose variances come from the sigmas of the file: a positive one, however
// small, is then the point's own; variances of counts not above 1.0E-5 are raised to 1.0.
inline bool Sigmas_From_File = false;

// The point columns and per-pattern values of pattern n, rows 1-based.
struct Pattern_View {
    int n = 0;
    float *x = nullptr, *y = nullptr, *var = nullptr, *yc = nullptr, *bk = nullptr;
    int *iww = nullptr;
    std::size_t rows = 0; // MaxPOINT + 1
    float &X(int i) const { return x[i - 1]; }
    float &Y(int i) const { return y[i - 1]; }
    float &VAR(int i) const { return var[i - 1]; }
    float &YC(int i) const { return yc[i - 1]; }
    float &BK(int i) const { return bk[i - 1]; }
    int &IWW(int i) const { return iww[i - 1]; }
    std::size_t k() const { return static_cast<std::size_t>(n - 1); }
    int &NPTS() const { return lkrn_run_dimensions::Run_Dimensions.NPTS[k()]; }
    float &THMIN() const { return lkrn_engine_tables::Thmin[k()]; }
    float &STEP() const { return lkrn_engine_tables::Step[k()]; }
    float &THMAX() const { return lkrn_engine_tables::Thmax[k()]; }
};
Pattern_View pattern_view(int n);
int max_point();

// Reads the next line of the data file, cut at 132 characters; the iostat.
int read_line(std::string &line);
// The data file's name and the number of the last line read, for messages.
std::string data_file_name(int n);
long data_line();
// The powder patterns before p that read p's data file in one of the layouts (INSTR codes).
int earlier_patterns_naming(int p, std::initializer_list<int> layouts);

// Every stop keeps its file and reason in Data_File_Fault (the first
// reason given, when record_fault gave one before).
[[noreturn]] void stop(std::string_view text);
void record_fault(std::string_view reason);
// The pattern whose file a stop names.
void set_pattern_in_hand(int n);
// " Error on Intensity file, check your instr parameter! "
[[noreturn]] void error_stop();
// A read without recovery failed.
[[noreturn]] void read_error(int n, int iostat);
// The "Program can handle" lines and " Too many points ".
[[noreturn]] void too_many_points(long count);
// The free-format reader's error lines (after the name of pattern n's file, when n > 0)
// and " Program interrupted".
[[noreturn]] void free_format_error(int n = 0);

void listing(std::string_view text);
void listing_fmt(std::string_view fmt, const lkrn_runtime::OutList &items);

// A standard deviation read from the file is never negative: squared, a damaged one would
// pass for a good one. A negative sigma of point i stops the run, naming the file and its
// line (line 0 when the layout's values run across lines: the point alone is named).
void refuse_negative_sigma(int n, int i, float sigma, long line);

// A file that ends inside its last line, that line short of the values of the point before it
// (counted up to read_fields; fields_before is 0 before the first point and is updated), was
// cut in it (a copy that stopped): its intensity may be the first digits of a count, and its
// lost sigma no zero. Stops the run naming the file and the line.
void refuse_cut_last_line(int n, std::string_view line, int read_fields, int &fields_before);

// The temperature keyword: false when "TSAMP" is there but no number follows
// it (the temperature is then 0); true otherwise.
bool temperature_keyword(int n, std::string_view line);
// NPTS = int((THMAX - THMIN)/STEP + c), refusing a zero step, a reversed
// range and a count beyond MaxPOINT.
int point_count(float thmin, float step, float thmax, float c);
void check_point_count(long count);
// "DATT " line of the parameter file when Rpa >= 1.
void data_identity_line(int n);

// The layout sections.
void read_step_scan_free(int n); // 0
void read_counters(int n);       // 1
void read_heading_sigmas(int n); // 5
void read_fixed_sigmas(int n);   // 8
void read_variable_time(int n);  // 11, -11
void read_xy_sigma(int n);       // 10
void read_tof_sigmas(int n);     // 4
void read_tof_blocks(int n);     // -4
void read_tof_multibank(int n);  // 14, -14
void read_psd_cells(int n);      // 2
void read_two_axis(int n);       // 3
void read_marker_scan(int n);    // 6
void read_xy_triplets(int n);    // 7
void read_xcelerator_csv(int n); // 13, .csv
void read_jcp(int n);            // 13, .jcp

} // namespace lkrn_powder_data::detail
