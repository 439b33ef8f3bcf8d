// The sequential refinement run of the older plotter (sequential.cpp): one control file
// refined against a numbered series of data files; the arguments dialog, the check of the
// series, the command line (or its script), the run and the merged per-file outputs.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace curvista_programs {

// The run's settings, blank after the reset that comes before every sequential run.
struct Sequential_Settings {
    std::string control_file;
    std::string data_code;
    std::string extension = ".dat";
    int first = -1, last = -1;
    int files_found = 0;
    std::string temperatures_file;
    bool run = true, script = false;
};
inline Sequential_Settings sequential;

// The answers of the arguments dialog: the five save flags ('y' or 'n': PRF, HKL,
// MIC/SIZ/STR, DIS, CALC) and the plot choice.
struct Sequential_Answers {
    std::array<char, 5> save{'n', 'n', 'n', 'n', 'n'};
    bool plot_seq = true, plot_hkl = false, plot_dis = false, plot_mic = false;
};

// The merged result files of the last run (or of the file choice).
inline std::string seq_hkl_file, seq_dis_file, seq_mic_file;

// The readers of the sequential results that a run ends with: the plots' own at first;
// empty entries do nothing.
struct Sequential_Hooks {
    std::function<void()> lecture_seq_file;
    // The suffix of the first per-phase file ("_1.hkl").
    std::function<void(std::string_view suffix)> lecture_ksseq_hkl_list, lecture_seq_dist,
        lecture_seq_mic;
};
Sequential_Hooks &sequential_hooks();

inline constexpr int Sequential_Command = 918;

// The write format of a number n, "(a,iN,a)", and its digit count N.
void forma(int n, std::string &fmt, int &digits);

// The dialog; false when it was cancelled or a field was left empty.
bool get_ksseq_arguments(Sequential_Answers &answers);

// The command.
// before_run, when given, runs once the file and the arguments are chosen.
void run_ks_seq(const std::function<void()> &before_run = {});

namespace detail {
// The command's argument list and its text (quoted program, numbers in eight columns).
std::vector<std::string> sequential_words(std::string_view program, std::string_view code,
                                          const Sequential_Answers &answers);
std::string sequential_text(std::string_view program, std::string_view code,
                            const Sequential_Answers &answers, std::string_view mode_word);
} // namespace detail

} // namespace curvista_programs
