// The sequential mode: one control file refined against a numbered series of
// pattern files, one run per file, each starting from the control file the
// run before wrote back.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/runtime/files.h"

namespace lkrn_sequential {

// text: the series in command-line form (after the word that chose the mode),
// or blank to ask for it. Returns the number of files refined when the series
// is done, 0 after the abnormal end (the log stays open on the message
// channel); a command-line error or the end of input at a question ends the
// program through the stop exception with status 1.
int Sequential_Refinement(std::string_view text);

namespace detail {

// Replaces the run of each file when set (tests follow the series without
// refining).
inline std::function<void()> Run_Hook;

// The save flags, in command-line order.
enum Save_Flag { Save_Prf, Save_Hkl, Save_Mic, Save_Dis, Save_Calc };

struct Series {
    std::string code;      // the starting control file without extension
    std::string root;      // data-file name without number and extension
    std::string extension; // with its point, as given until the name rule settles it
    int first = 0, last = 0;
    std::array<bool, 5> save{};
    bool final_prompt = true;
    int counter = 0; // first value of the file counter
    bool temperature = false;
    std::string temperature_file;
};

// The series of a command-line text; std::nullopt for the command-line error.
std::optional<Series> parse_series(std::string_view text);
// Data-file code to root and extension: split at its first point, ".dat"
// without one.
void split_data_code(std::string_view code, std::string &root, std::string &extension);

// Width of the zero-padded numbers of the series, 0 for plain numbers, found
// from the files of the smallest number; std::nullopt when no name fits.
std::optional<int> padded_width(std::string_view root, std::string_view extension, int nmin,
                                bool multi_pattern);
// The name rule of the series: its width as padded_width finds it with the extension as
// given, else, for an extension past six characters, with its first six (the name such a
// field always opened), which then becomes the series' extension.
std::optional<int> series_width(std::string_view root, std::string &extension, int nmin,
                                bool multi_pattern);
// root + m: zero-padded to width when width > 0; a number with more digits
// than the width keeps all of them.
std::string numbered_name(std::string_view root, int m, int width);

// The Chi2 the run printed last for its first pattern: its profile's, or for a pattern of
// integrated intensities (not Laue) the sum of its phases' Chi2(Intens).
float first_pattern_chi2();

// The console line of one processed file.
std::string report_line(std::string_view data_file, float chi2);
std::string report_line_multi(int file_number, float chi2);
// The same for a file left out, ": left out" in place of the Chi2.
std::string left_out_line(std::string_view data_file);
std::string left_out_line_multi(int file_number);

// The data files of the last run, as its data-file names and extensions hold
// them: the series' file in the single form, every pattern's in the
// multi-pattern form, joined by ", ".
std::string run_data_files(int npatt, bool multi_pattern);
// The reason (trimmed) a run of the series has no result: its cycles ended abnormally (a
// singular matrix, a divergence), so nothing was written back. code: the
// series' control file, whose log holds the run's messages.
std::string abnormal_end_reason(std::string_view files, std::string_view code);

struct File_Copy {
    std::string from, to;
};
// The per-run files to keep: code C, data-file names D[k - 1] of patterns k
// (entry 0 is D), nph phases.
std::vector<File_Copy> kept_files(const std::array<bool, 5> &save, std::string_view code,
                                  const std::vector<std::string> &data_names, int nph,
                                  bool multi_pattern);

// The sources of the files a run may keep, as they stand before it: a copy is made only of a
// source that the run wrote (one that was not there before, or changed), never of one that an
// earlier run or the user left.
using Source_Stamps = std::map<std::string, std::optional<lkrn_runtime::File_Stamp>>;
Source_Stamps source_stamps(const std::array<bool, 5> &save, std::string_view code,
                            bool multi_pattern);
bool written_by_run(const Source_Stamps &before, const std::string &file);

} // namespace detail

} // namespace lkrn_sequential
