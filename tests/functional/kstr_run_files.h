// What the functional tests that write their own control files share: a flat pattern to
// refine, kstr run in a folder, and the reflections and profile it writes back (Hkl 2, Prf 3).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace lkrn_kstr_run_files {

namespace fs = std::filesystem;

inline std::string fmt(const char *f, double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

// A flat pattern (x y sigma) over the run's range, or the given counts.
inline void write_pattern(const fs::path &file, const std::vector<double> &y = {}) {
    std::string t = "flat\n!\n!\n!\n!\n!\n";
    for (int i = 0; i <= 3100; ++i) {
        const double v = y.empty() ? 10.0 : y[static_cast<std::size_t>(i)];
        t += fmt("%10.3f", 10.0 + 0.02 * i) + fmt("%14.4f", v) +
             fmt("%12.4f", std::sqrt(std::max(v, 1.0))) + "\n";
    }
    lkrn_test::write_file(file, t);
}

// The files, and the files of each folder among them, copied into dir.
inline void copy_into(const fs::path &dir, const std::vector<fs::path> &files) {
    for (const fs::path &f : files)
        if (fs::is_directory(f))
            for (const auto &e : fs::directory_iterator(f))
                fs::copy_file(e.path(), dir / e.path().filename());
        else
            fs::copy_file(f, dir / f.filename());
}

// The control file with each (from, to) replaced once, in order; false at the first text
// it lacks, which is named.
inline bool edit_control_file(const fs::path &pcr,
                              const std::vector<std::pair<std::string, std::string>> &edits,
                              std::string &lacking) {
    std::string text = lkrn_test::read_file(pcr);
    for (const auto &[from, to] : edits) {
        const std::size_t at = text.find(from);
        if (at == std::string::npos) {
            lacking = from;
            return false;
        }
        text.replace(at, from.size(), to);
    }
    lkrn_test::write_file(pcr, text);
    return true;
}

// A refinement of <code>.sim made into the pattern calculation with counting noise that
// writes that pattern, on the points of the X-ray example's data file PBSO4.XRA (which dir
// must hold), and run; the control file is then put back as it was. False, with the reason,
// when the file lacks a text of the edit or the calculation fails.
inline bool simulate_refined_pattern(const fs::path &dir, const std::string &code,
                                     std::string &why) {
    const fs::path pcr = dir / (code + ".pcr");
    const std::string refinement = lkrn_test::read_file(pcr);
    // Dum, the second field of the line after its heading, whatever the number of phases.
    const std::string head = "!Nph Dum Ias Nre Cry Opt Aut\n";
    std::string text = refinement;
    const std::size_t at = text.find(head);
    if (at == std::string::npos || text.compare(at + head.size() + 4, 4, "   0") != 0) {
        why = head;
        return false;
    }
    text.replace(at + head.size() + 4, 4, "   1");
    lkrn_test::write_file(pcr, text);
    if (!edit_control_file(
            pcr,
            {{"Anm Int\n   0   7", "Anm Int\n   2   7"},
             {"!Mat Pcr NLI Rpa Sym Sho\n   3   1   0  -2",
              "!Mat Pcr NLI Rpa Sym Sho\n   0   0   0   0"},
             {"   1   0   0   0   0  !-> Patt#: 1", "   1  12   0   0   0  !-> Patt#: 1"},
             {code + ".sim\n", "PBSO4.XRA\n"}},
            why))
        return false;
    const auto sim = lkrn_test::run_process(KSTR_PATH, {code}, dir);
    lkrn_test::write_file(pcr, refinement);
    why = sim.out;
    return sim.status == 0;
}

struct Listed {
    std::vector<int> h;
    int mult;
    double two_theta, f2;
};

// The reflections of the Hkl 2 file: h k l Mult sinT/lamb 2T Fwhm F2 sf2.
inline std::vector<Listed> read_hkl(const fs::path &file) {
    std::vector<Listed> v;
    std::ifstream in(file);
    std::string line;
    for (int i = 0; i < 3 && std::getline(in, line); ++i) {
    }
    while (std::getline(in, line)) {
        std::istringstream w(line);
        Listed r{std::vector<int>(3), 0, 0, 0};
        double s, fwhm;
        if (w >> r.h[0] >> r.h[1] >> r.h[2] >> r.mult >> s >> r.two_theta >> fwhm >> r.f2)
            v.push_back(r);
    }
    return v;
}

// The calculated column of the tabbed profile file, point by point.
inline std::vector<double> calculated_profile(const fs::path &file) {
    std::vector<double> y;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line) && line.find("2Theta") == std::string::npos) {
    }
    while (std::getline(in, line) && y.size() < 3101) {
        std::istringstream w(line);
        double x, obs, calc;
        if (!(w >> x >> obs >> calc))
            break;
        y.push_back(calc);
    }
    return y;
}

struct Kstr_Run {
    int status;
    std::string out, listing;
};

inline Kstr_Run kstr(const fs::path &dir, const std::string &code) {
    const auto r = lkrn_test::run_process(KSTR_PATH, {code}, dir);
    std::string listing;
    if (fs::exists(dir / (code + ".out")))
        listing = lkrn_test::read_file(dir / (code + ".out"));
    return {r.status, r.out, listing};
}

} // namespace lkrn_kstr_run_files
