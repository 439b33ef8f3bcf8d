// Raw files of the multi-detector diffractometers (.tq2, .tq2o, .hq4): one profile per
// detector, x the scan angle less the detector's shift, y its count over its efficiency
// when the correction is asked for.
#pragma once

#include <string>

namespace lkrn_plotter {

// Reads the file into the slots after count; count grows by the detectors and flag is 0,
// or flag -1 with the reason and count unchanged.
void Read_Raw_Data_File(const std::string &name, int detectors, int &count, int &flag,
                        std::string &message);

} // namespace lkrn_plotter
