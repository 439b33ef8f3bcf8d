// Small engine set-ups for the cycle tests: run dimensions, the reset and the
// work arrays, a front end that records every message with its value, and the
// reference values of tests/data/engine/cycles_references.txt.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/front_end/front_end.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "tests/engine/support/capture_roles.h"

namespace lkrn_cycles_test {

// Messages as "text" or "text|value" (integer kind), stops as "STOP text|n".
inline std::vector<std::string> Messages;

inline void install_recording_roles() {
    Messages.clear();
    auto r = lkrn_test::capture_roles();
    r.Write_Message = [](std::string_view t) { Messages.emplace_back(t); };
    r.Write_Message_Value = [](std::string_view t, int i, float, int) {
        Messages.push_back(std::string(t) + "|" + lkrn_runtime::int_text(i));
    };
    r.Stop_Warning = [](std::string_view t, int stop) {
        Messages.push_back("STOP" + std::string(t) + "|" + lkrn_runtime::int_text(stop));
        if (stop != 0)
            throw lkrn_runtime::Program_Stop(std::string(t), 1);
    };
    lkrn_front_end::install_roles(r);
}

inline void allocate(int npatt, int maxpoint, int maxreflx, int maxparam) {
    auto &d = lkrn_run_dimensions::Run_Dimensions;
    d.NPATT = npatt;
    d.MaxPOINT = maxpoint;
    d.MaxREFLX = maxreflx;
    d.MaxPARAM = maxparam;
    d.MaxOVERL = 8;
    lkrn_work_arrays::Deallocate_Work_Arrays();
    lkrn_work_arrays::Allocate_Work_Arrays();
    lkrn_run_state::Reset_Run_State();
}

inline std::map<std::string, std::vector<double>> references() {
    std::map<std::string, std::vector<double>> out;
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/engine/cycles_references.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        double v;
        while (s >> v)
            out[key].push_back(v);
    }
    return out;
}

// The generator of the fixture script: the symmetric positive-definite test
// systems a = M^T M + 0.5 n I and their right-hand sides.
struct Lcg {
    unsigned long long s = 12345;
    double next() {
        s = (1664525ULL * s + 1013904223ULL) % (1ULL << 32);
        return static_cast<double>(s) / static_cast<double>(1ULL << 32) - 0.5;
    }
};

inline void spd_system(int n, std::vector<float> &a, std::vector<float> &b) {
    Lcg g;
    const std::size_t N = static_cast<std::size_t>(n);
    std::vector<double> m(N * N);
    for (std::size_t j = 0; j < N; ++j)
        for (std::size_t i = 0; i < N; ++i)
            m[i + N * j] = g.next();
    b.resize(N);
    for (auto &v : b)
        v = static_cast<float>(g.next());
    a.assign(N * N, 0.0f);
    for (std::size_t j = 0; j < N; ++j)
        for (std::size_t i = 0; i < N; ++i) {
            double s = i == j ? 0.5 * n : 0.0;
            for (std::size_t k = 0; k < N; ++k)
                s += m[k + N * i] * m[k + N * j];
            a[i + N * j] = static_cast<float>(s);
        }
}

} // namespace lkrn_cycles_test
