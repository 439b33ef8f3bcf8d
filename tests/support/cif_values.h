// What scripts/fixtures/cif_values_gemmi_cctbx.py reads of a written file.
#pragma once

#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "tests/functional/process.h"

namespace test_support {

// The script's "reader item label value" lines, keyed "reader item label".
inline std::map<std::string, double> cif_values_of(const std::string &script_output) {
    std::map<std::string, double> got;
    for (const std::string &l : lkrn_test::lines_of(script_output)) {
        std::istringstream in(l);
        std::string reader, item, label;
        double v = 0.0;
        if (in >> reader >> item >> label >> v)
            got[reader + " " + item + " " + label] = v;
    }
    return got;
}

// Whether a value read is within `steps` float steps of the float of the value held.
inline bool within_float_steps(double got, double want, int steps) {
    const float w = static_cast<float>(want);
    const double step = std::nextafter(std::fabs(w), INFINITY) - std::fabs(w);
    return std::fabs(got - want) <= steps * step;
}

} // namespace test_support
