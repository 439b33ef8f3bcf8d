// The two jobs a run can make instead of the least-squares cycles: the
// Monte Carlo search of starting configurations and the simulated annealing,
// both leaving the best configuration of every searched phase in the tables
// and writing the kept configurations as control-file phase blocks.
#pragma once

#include <string>

namespace lkrn_global_searches {

void Simulated_Annealing_Run(int pattern, int nre);
void Monte_Carlo_Search(int pattern);

// The kept configurations, one file per solution (code.so1 ..).
void Write_So_File(int pattern);

// The settings checks made before a search starts; false with the message
// of the first setting refused.
bool Check_Search_Settings(int pattern, bool annealing, std::string &message);

} // namespace lkrn_global_searches
