// The "General" section as its dialogs edit it: the title, the kind of calculation and the
// optimisation flag, and the simulated-annealing options, read from the model and stored
// back with no window.
#pragma once

#include <array>
#include <string>

#include "engine/model/restraint_tables.h"

namespace lkrn_vosil {

struct General_Section {
    std::string title; // 80 characters at most, without the "COMM" of the file's line
    int cry = 0;
    bool opt = false;
};

General_Section Load_General();
// The title trimmed and, in the one-pattern layout, stored after "COMM ".
void Store_General(const General_Section &general);

struct Annealing_Options {
    int nalgor = 0, init_conf = 0, iswap = 0, num_ref = 0, nscalef = 0, nsolu = 0;
    float t_ini = 0.0f, anneal = 0.0f, accept = 0.0f;
    int num_temps = 0, ncyclm = 0, numthcyc = 0;
    int seed = 0; // 0 when the model's is not positive
    // The count of coefficients switched (0: those held are kept) and the flag of each.
    int switch_count = 0;
    std::array<int, lkrn_engine_tables::Max_Switch_Coefficients> switches{};
};

Annealing_Options Load_Annealing();
// A seed changed sets every seed of the search; a switch count beyond the model's is cut.
void Store_Annealing(const Annealing_Options &options);

} // namespace lkrn_vosil
