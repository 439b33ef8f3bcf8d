// What the whole-run tests read back from a run's listing.
#pragma once

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/run_in_process.h"

namespace lkrn_test {

struct Refined {
    double value = 0, sigma = 0;
};

// The final values of a listing by parameter name, from its lines
// "->  Parameter number    n : NAME   value( +/-    sigma )".
inline std::map<std::string, Refined> final_values(const std::string &listing) {
    std::map<std::string, Refined> out;
    std::istringstream in(listing);
    for (std::string l; std::getline(in, l);) {
        const std::size_t colon = l.find(" : "), pm = l.find("( +/-");
        if (l.find("->  Parameter number") == std::string::npos || colon == std::string::npos ||
            pm == std::string::npos)
            continue;
        std::istringstream name(l.substr(colon + 3)), value(l.substr(colon + 3 + 20)),
            sigma(l.substr(pm + 5));
        std::string n;
        Refined r;
        name >> n;
        value >> r.value;
        sigma >> r.sigma;
        out[n] = r;
    }
    return out;
}

// The starting values of a listing by parameter name, from its lines
// "->  Parameter number    n   -> Symbolic Name:   NAME   value".
inline std::map<std::string, double> initial_values(const std::string &listing) {
    const std::string head = "-> Symbolic Name:";
    std::map<std::string, double> out;
    std::istringstream in(listing);
    for (std::string l; std::getline(in, l);) {
        const std::size_t at = l.find(head);
        if (l.find("->  Parameter number") == std::string::npos || at == std::string::npos)
            continue;
        std::istringstream s(l.substr(at + head.size()));
        std::string n;
        double v = 0;
        if (s >> n >> v)
            out[n] = v;
    }
    return out;
}

// The Chi2 values the listing gives, cycle by cycle.
inline std::vector<float> listed_chi2(const std::filesystem::path &out) {
    const std::string head = " => Global user-weigthed Chi2 (Bragg contrib.): ";
    std::vector<float> v;
    for (const std::string &line : lines_of(out))
        if (line.compare(0, head.size(), head) == 0) {
            std::istringstream s(line.substr(head.size()));
            float x = 0.0f;
            if (s >> x)
                v.push_back(x);
        }
    return v;
}

inline int count_lines(const std::filesystem::path &file, const std::string &text) {
    int n = 0;
    for (const std::string &line : lines_of(file))
        n += line.find(text) != std::string::npos;
    return n;
}

// Rwp of the last block with all non-excluded points, background in.
inline float final_rwp(const std::filesystem::path &out) {
    const std::vector<std::string> lines = lines_of(out);
    const std::string block = " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS";
    const std::string head = " => R-Factors:";
    float rwp = -1.0f;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].compare(0, block.size(), block) != 0)
            continue;
        for (std::size_t j = i + 1; j < lines.size(); ++j)
            if (lines[j].compare(0, head.size(), head) == 0) {
                std::istringstream s(lines[j].substr(head.size()));
                float rp = 0.0f;
                s >> rp >> rwp;
                break;
            }
    }
    return rwp;
}

} // namespace lkrn_test
