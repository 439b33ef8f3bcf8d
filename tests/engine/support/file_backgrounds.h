// PbSO4's X-ray control file with a background that comes from files, as a user of normalised
// data sets one up: the transfer coefficients of a background file (Nba 1) and the
// coefficients of profiles added to it (MORE 2), with the files they read. The files are on the
// scale of counts times a large factor, so that their coefficients are as small as those of a
// normalised pattern.
#pragma once

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "library/runtime/format.h"
#include "tests/engine/support/scratch_dir.h"

namespace lkrn_test {

inline const std::filesystem::path &pbso4x_example() {
    static const std::filesystem::path p =
        std::filesystem::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4x";
    return p;
}

// The 6001 points of PBSO4.XRA, 10 to 160 degrees, of f(2theta), after a title line.
template <class F> void write_profile_file(const std::filesystem::path &file, F f) {
    std::string text = "Background profile for PBSO4.XRA\n";
    for (int i = 0; i < 6001; ++i) {
        text += lkrn_runtime::write_fmt("(es14.6)", {f(10.0 + 0.025 * i)});
        if (i % 8 == 7 || i == 6000)
            text += "\n";
    }
    write_file(file, text);
}

// pbso4x.pcr with replace applied to each of its (from, to) pairs.
inline std::string pbso4x_edited(const std::vector<std::pair<std::string, std::string>> &edits) {
    std::string pcr = read_file(pbso4x_example() / "pbso4x.pcr");
    for (const auto &[from, to] : edits) {
        const std::size_t at = pcr.find(from);
        if (at != std::string::npos)
            pcr.replace(at, from.size(), to);
    }
    return pcr;
}

inline std::string chebyshev_block() {
    const std::string pcr = read_file(pbso4x_example() / "pbso4x.pcr");
    const std::size_t from = pcr.find("! Chebyshev background");
    const std::size_t to = pcr.find("!----", from);
    return pcr.substr(from, to - from);
}

// A folder's files for code.pcr with a background file of Nba 1, a slope of about 1.5e8 under
// the code's name, whose four transfer coefficients and their codes are given, and five profiles
// added to it (MORE 2), bumps at 40, 70, 100 and 130 degrees and a flat one, each of height 1e8
// in the files bump1.bac to bump4.bac and flat.bac, whose line of count and coefficients and
// line of codes are given.
inline void write_transfer_background(const std::filesystem::path &dir, const std::string &code,
                                      const std::string &values, const std::string &codes,
                                      const std::string &profiles,
                                      const std::string &profile_codes) {
    for (const char *f : {"PBSO4.XRA", "INST_XRY.PRM"})
        std::filesystem::copy_file(pbso4x_example() / f, dir / f,
                                   std::filesystem::copy_options::overwrite_existing);
    write_profile_file(dir / (code + ".bac"), [](double x) { return (1.0 + x / 160.0) * 1.0e8; });
    const double centres[4] = {40.0, 70.0, 100.0, 130.0};
    for (int k = 0; k < 4; ++k)
        write_profile_file(
            dir / ("bump" + lkrn_runtime::int_text(k + 1) + ".bac"),
            [c = centres[k]](double x) { return 1.0e8 * std::exp(-(x - c) * (x - c) / 25.0); });
    write_profile_file(dir / "flat.bac", [](double) { return 1.0e8; });
    // The Chebyshev terms' six parameters go to the two transfer coefficients and four
    // profiles refined.
    write_file(dir / (code + ".pcr"),
               pbso4x_edited({{"   0   7  -5   1", "   0   7   1   1"},
                              {"1.540500    0.00   0\n", "1.540500    0.00   2\n"},
                              {chebyshev_block(),
                               "! Number and coefficients of profiles contributing to "
                               "background of Pattern#  1\n" +
                                   profiles + "\n" + profile_codes +
                                   "\n! Codes of files containing additional background "
                                   "profiles\n    bump1 bump2 bump3 bump4 flat\n"
                                   "!   Background Tranf_coefficients/codes for Pattern#  1\n" +
                                   values + "\n" + codes + "\n"}}));
}

// code.pcr in dir: PbSO4's X-ray file with a background of six points at 10, 40, 70, 100, 130
// and 159.9 degrees of the heights given (texts of the file), refined in the six parameters of
// the Chebyshev terms they replace.
inline void write_points_background(const std::filesystem::path &dir, const std::string &code,
                                    const std::vector<std::string> &heights) {
    for (const char *f : {"PBSO4.XRA", "INST_XRY.PRM"})
        std::filesystem::copy_file(pbso4x_example() / f, dir / f,
                                   std::filesystem::copy_options::overwrite_existing);
    const char *at[6] = {"10.0000", "40.0000", "70.0000", "100.0000", "130.0000", "159.9000"};
    std::string points = "!2Theta/TOF/E(Kev)   Background  for Pattern#  1\n";
    for (std::size_t k = 0; k < 6; ++k)
        points += std::string("  ") + at[k] + "  " + heights.at(k) + "  " +
                  lkrn_runtime::int_text(static_cast<long long>(k) + 2) + "1.00\n";
    write_file(dir / (code + ".pcr"),
               pbso4x_edited({{"   0   7  -5   1", "   0   7   6   1"},
                              {chebyshev_block(), ""},
                              {"! Excluded regions", points + "! Excluded regions"}}));
}

} // namespace lkrn_test
