// The plotter's light reader of instrumental resolution files (.irf): every keyword it knows,
// with a presence flag each, for the single-peak fitting start dialogs to take over.
#pragma once

#include <array>
#include <string>

namespace lkrn_plotter {

// The presence flags, in record order.
enum Irf_Flag {
    Irf_JOBT,
    Irf_PROF,
    Irf_GEOM,
    Irf_THRG,
    Irf_Six_Numbers,
    Irf_WAVE,
    Irf_CTHM,
    Irf_RKK,
    Irf_ASYM,
    Irf_TOFRG,
    Irf_SIGMA,
    Irf_D2TOT,
    Irf_ALFBE,
    Irf_ALFBT,
    Irf_TWOTH,
    Irf_D2TOF,
    Irf_GAMMA,
    Irf_Flag_Count
};

struct Irf_Data_Type {
    std::array<int, Irf_Flag_Count> present{};
    std::string title; // 150
    int ireso = 0;     // resolution-function code
    int job = 0;
    int prof = 0;
    int geom = 0;
    int single_number = 0;
    int six_count = 0;
    float geom_parameter = 0, cthm = 0, rkk = 0, twoth = 0;
    std::array<float, 2> asym{}, d2tof{};
    std::array<float, 3> prof_values{}, range{}, wave{}, sigma{}, gamma{};
    std::array<float, 4> d2tot{}, alfbe{}, alfbt{};
    std::array<std::array<float, 6>, 2> six{};
    std::array<std::array<float, 3>, 60> three{};
    int three_count = 0; // rows of three numbers stored
};
inline Irf_Data_Type Irf_Data;

// The file into irf (emptied first): error 0 when the file was opened and its first line
// read, 1 otherwise with the message. A name without a point gets ".irf".
void Read_Irf_File(const std::string &name, Irf_Data_Type &irf, int &error, std::string &message);

} // namespace lkrn_plotter
