// Simulated annealing of a general cost function: the "SIM_ANN" conditions of a structure
// file, state vectors of up to 80 parameters, a random-direction local descent, and the
// single-configuration annealer with the variable-step control, its listings and its log.
//
// Arrays hold parameter i (1-based, as listed) in element i - 1. Parameter names are kept at
// their 15 characters (blank-padded): right-justified from the set-up routines, left-justified
// when the pre-run check makes them up.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "library/structure_files/structure_files.h"

namespace lkrn_simulated_annealing {

using lkrn_structure_files::File_List_Type;

inline constexpr int Max_SimAnn_Params = 80;
inline constexpr int Max_SimAnn_Confs = 30;
inline constexpr int Max_Log_Params = 26;
inline constexpr std::size_t Par_Name_Length = 15;
inline constexpr std::size_t Cost_Name_Length = 60;

// Module error state, shared by the conditions, the state vectors and the annealers; only a
// successful pre-run check clears it.
inline bool ERR_SimAnn = false;
inline std::string ERR_SimAnn_Mess;

struct SimAnn_Conditions_Type {
    float T_ini = 5.0f;
    float anneal = 0.9f;
    float accept = 0.01f;
    float threshold = 0.0f;
    int initconfig = 0;
    int nalgor = 0;
    int nm_cycl = 0;
    int num_temps = 1;
    int num_therm = 0;
    int num_conf = 1;
    std::string Cost_function_name = " Unnamed Cost Function"; // at most 60 characters
    int seed = 0;
};

template <class T> using Par_Array = std::array<T, Max_SimAnn_Params>;

struct SimAnn_State_Vector {
    int npar = 0;
    Par_Array<int> code{};
    Par_Array<int> bound_cond{};
    Par_Array<float> value{};
    Par_Array<float> step{};
    Par_Array<float> low_lim{};
    Par_Array<float> high_lim{};
    Par_Array<float> best_conf{};
    float best_cost = 0.0f;
    Par_Array<std::string> par_name{};
};

// value[j][i] and step[j][i] are parameter i + 1 of configuration j + 1.
struct SimAnn_Multistate_Vector {
    int npar = 0;
    int nconf = 0;
    Par_Array<int> code{};
    Par_Array<int> bound_cond{};
    std::array<Par_Array<float>, Max_SimAnn_Confs> value{};
    std::array<Par_Array<float>, Max_SimAnn_Confs> step{};
    std::array<float, Max_SimAnn_Confs> conf_cost{};
    Par_Array<float> low_lim{};
    Par_Array<float> high_lim{};
    Par_Array<float> best_conf{};
    Par_Array<float> sigma{};
    Par_Array<std::string> par_name{};
};

// The cost routine: the values of one configuration (the first npar count) and the cost (out).
using SimAnn_Cost_Function = std::function<void(std::span<const float>, float &)>;

// ------------------------------------------------------------ conditions: simann_conditions.cpp

void Read_SimAnn_Conditions(const File_List_Type &file, SimAnn_Conditions_Type &c);
void Write_SimAnn_Conditions(int ipr, const SimAnn_Conditions_Type &c);

// ------------------------------------------------------------ state vectors: simann_vectors.cpp

// Bounds holds, per parameter, the lower limit, the upper limit and the step.
void Set_State_Vector(int npar, std::span<const int> bound_cond,
                      std::span<const std::array<float, 3>> bounds,
                      std::span<const std::string> names, std::span<const float> values,
                      SimAnn_State_Vector &vs, std::optional<std::span<const int>> code = {});
void Set_Multistate_Vector(int npar, int nconf, std::span<const int> bound_cond,
                           std::span<const std::array<float, 3>> bounds,
                           std::span<const std::string> names, std::span<const float> values,
                           SimAnn_Multistate_Vector &vs,
                           std::optional<std::span<const int>> code = {});
void Write_State_Vector(int ipr, const SimAnn_State_Vector &vs, std::string_view title);
void Write_Multistate_Vector(int ipr, const SimAnn_Multistate_Vector &vs, std::string_view title,
                             bool cost = false);
void Check_SimAnn_Conditions(SimAnn_Conditions_Type &c, SimAnn_State_Vector &vs);
void Check_SimAnn_Conditions_Multi(SimAnn_Conditions_Type &c, SimAnn_Multistate_Vector &vs);

// ------------------------------------------------------------ local search: simann_local.cpp

void Local_Optimize(const SimAnn_Cost_Function &Model_Funct, int n, std::span<float> x, float &cost,
                    std::span<const float> low, std::span<const float> high,
                    std::span<const int> bcond);
void Apply_Parameter_Limits(int n, std::span<float> v, std::span<const float> low,
                            std::span<const float> high, std::span<const int> bcond);
// Seeds the uniform source with the pair (seed(1), seed(2) or 0); from the clock when seed(1)
// is 0.
void Set_SimAnn_Seed(std::span<const int> seed);

// ------------------------------------------------------------ annealer: simann_general.cpp

// Kst: the viewer-file text for Write_KST, which is called at every new best configuration.
void Simanneal_Gen(const SimAnn_Cost_Function &Model_Funct, SimAnn_Conditions_Type &c,
                   SimAnn_State_Vector &vs, int Ipr,
                   std::optional<std::string_view> fileSav = std::nullopt,
                   std::optional<std::string_view> Kst = std::nullopt);

// ------------------------------------------------------------ several configurations:
// simann_multi.cpp

void SimAnneal_MultiConf(const SimAnn_Cost_Function &Model_Funct, SimAnn_Conditions_Type &c,
                         SimAnn_Multistate_Vector &vs, int Ipr,
                         std::optional<std::string_view> fileSav = std::nullopt,
                         std::optional<std::string_view> Kst = std::nullopt);
// The same, with stagnating configurations and those below the cost threshold finished by a
// local descent.
void SimAnneal_MultiConf_LocalOpt(const SimAnn_Cost_Function &Model_Funct,
                                  SimAnn_Conditions_Type &c, SimAnn_Multistate_Vector &vs, int Ipr,
                                  std::optional<std::string_view> fileSav = std::nullopt,
                                  std::optional<std::string_view> Kst = std::nullopt);

} // namespace lkrn_simulated_annealing
