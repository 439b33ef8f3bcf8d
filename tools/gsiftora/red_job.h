// The job of siftora as gsiftora keeps it: the record, its .red reader and writer and its
// reset. No window here: the form (siftora_form.cpp) moves the record in and out of dialog
// 102, and the caller shows the messages.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lkrn_gsiftora {

using Matrix = std::array<std::array<float, 3>, 3>;
inline constexpr int Max_Domains = 24;

struct Red_Job {
    std::string code;
    std::string file_name;
    std::string output_code;
    std::string title;
    std::string reflection_file;
    std::array<float, 3> cell_lengths{};
    std::array<float, 3> cell_angles{};
    bool cell_given = false;
    std::string space_group;
    float wavelength = 0;
    bool wave_given = false;
    int hkl_format = 0;
    Matrix transf{};
    bool transf_given = false;
    bool friedel = true;
    float scale = 0;
    bool scale_given = false;
    bool powder = false;
    float epsilon = 0;
    bool epsilon_given = false;
    std::array<float, 3> kvec{};
    bool k_given = false;
    bool domain = false;
    // STATI: siftora weighs the averages' sigmas by counting statistics; no field shows it,
    // the job keeps it.
    bool statistics = false;
    bool twin = false;
    std::string twin_name;
    int twin_type = 0;
    Matrix twin_trf{};
    bool twin_trf_given = false;
    int n_domains = 0;
    std::array<Matrix, Max_Domains> domains{};
    Matrix ub{};
    bool ub_given = false;
    std::string diffractometer = std::string(20, ' ');
    std::string twin_spg;
    bool twin_spg_given = false;
    // WARN: the relative deviation past which siftora marks an average dubious; no field
    // shows it, the job keeps it.
    float warn = 0;
    bool warn_given = false;
};

inline Red_Job Red_Data;

void Reset_Red_Job(Red_Job &job);

// Reads the file into the job; items the file does not hold keep their values. Every error
// box to show comes back in messages, in order. Returns 0, or -1 when the reading stopped.
int Read_Red_File(std::string_view file, Red_Job &job, std::vector<std::string> &messages);

// The lines of the file, as the writer writes them.
std::vector<std::string> Red_File_Lines(const Red_Job &job);
// Writes the file through write-then-replace; -1 with the message when that fails.
int Write_Red_File(std::string_view file, const Red_Job &job, std::string &message);

// Values each in the edit descriptor given ("f12.4", "g12.4"), or with the more digits they
// need (rt::write_values_kept): a job's numbers are written and shown as it holds them.
std::string Values_Text(std::span<const float> values, std::string_view edit);
// Nine numbers of a matrix, row by row, as Values_Text lays them out.
std::string Matrix_Text(const Matrix &m, std::string_view edit);

} // namespace lkrn_gsiftora
