// kstr writes every codeword back with the multiplier it was given: one that held 0.125 or 0.0625
// (the fourth halving of a guard) came back as 0.12 or 0.06 in a field of two decimals, as 0.062
// in one of three, and the next run refined under another constraint than the one the last
// ended with. Each data kind's control file gets such multipliers on a background code, an
// atom's code, the profile line's and the scale's, and is refined twice.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;
using lkrn_test::lines_of;
using lkrn_test::read_file;
using lkrn_test::run_process;
using lkrn_test::write_file;

namespace {

const fs::path Codeword_Sources = fs::path(LATKERN_TEST_DATA) / ".." / "..";

struct Codeword_Case {
    const char *name;
    const char *pcr; // under the checkout
};

// The codes of a record stand on the second line under its heading.
std::size_t codes_under(const std::vector<std::string> &lines, const std::string &heading) {
    for (std::size_t i = 0; i + 2 < lines.size(); ++i)
        if (lines[i].starts_with(heading))
            return i + 2;
    return lines.size();
}

// The multiplier given to the first refined code of each record, where it has one: background
// codes have two decimals, atoms' two, the profile line's three (two in time of flight).
struct Codeword_Edit {
    const char *heading;
    double multiplier;
};
const Codeword_Edit Codeword_Edits[] = {{"!   Background coefficients/codes", 0.125},
                                        {"!Atom", 0.0625},
                                        {"!       U  ", 0.0625},
                                        {"!     Sig-2", 0.0625},
                                        {"!  Scale  ", 0.0625}};

// The line with the field at k replaced by a codeword of the same parameter and multiplier m.
std::string with_multiplier(const std::string &line, std::size_t k, double m, double &code) {
    std::vector<std::string> w = lkrn_test::words_of(line);
    const double held = std::stod(w.at(k));
    code = 10.0 * static_cast<long>(held / 10.0) + m;
    std::ostringstream s;
    s.precision(10);
    s << code;
    w[k] = s.str();
    std::string out = "    ";
    for (const std::string &f : w)
        out += "  " + f;
    return out;
}

class Kstr_Codeword_Write_Back : public testing::TestWithParam<Codeword_Case> {};

} // namespace

TEST_P(Kstr_Codeword_Write_Back, MultipliersComeBackAsGiven) {
    const Codeword_Case &c = GetParam();
    lkrn_test::Scratch_Dir dir;
    const fs::path pcr = Codeword_Sources / c.pcr;
    const std::string code = pcr.stem().string();
    for (const auto &e : fs::directory_iterator(pcr.parent_path()))
        if (e.is_regular_file())
            fs::copy_file(e.path(), dir.path() / e.path().filename());
    std::vector<std::string> lines = lines_of(read_file(pcr));

    struct Given_Code {
        const char *heading;
        std::size_t field;
        double code;
    };
    std::vector<Given_Code> given;
    for (const Codeword_Edit &e : Codeword_Edits) {
        const std::size_t at = codes_under(lines, e.heading);
        if (at >= lines.size())
            continue;
        const auto w = lkrn_test::words_of(lines[at]);
        std::size_t k = 0;
        while (k < w.size() && std::stod(w[k]) == 0.0)
            ++k;
        if (k == w.size())
            continue;
        double code = 0.0;
        lines[at] = with_multiplier(lines[at], k, e.multiplier, code);
        given.push_back({e.heading, k, code});
    }
    ASSERT_GE(given.size(), 3u);
    std::string text;
    for (const std::string &l : lines)
        text += l + "\n";
    write_file(dir.path() / (code + ".pcr"), text);

    for (int run = 1; run <= 2; ++run) {
        const fs::path written = dir.path() / (code + ".new");
        fs::remove(written);
        const auto r = run_process(KSTR_PATH, {code}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        if (fs::exists(written))
            fs::rename(written, dir.path() / (code + ".pcr"));
        const auto out = lines_of(read_file(dir.path() / (code + ".pcr")));
        for (const Given_Code &g : given) {
            const std::size_t at = codes_under(out, g.heading);
            ASSERT_LT(at, out.size()) << g.heading;
            EXPECT_EQ(std::stod(lkrn_test::words_of(out[at]).at(g.field)), g.code)
                << "run " << run << ", under " << g.heading << ": " << out[at];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Data_Kinds, Kstr_Codeword_Write_Back,
    testing::Values(Codeword_Case{"xray", "examples/pbso4x/pbso4x.pcr"},
                    Codeword_Case{"neutron", "examples/pbso4n/pbso4n.pcr"},
                    Codeword_Case{"time_of_flight", "examples/lab6tof/lab6tof.pcr"},
                    Codeword_Case{"two_patterns", "examples/pbso4nx/pbso4nx.pcr"},
                    Codeword_Case{"two_phases", "examples/lamno3n/lamno3n_two_phases.pcr"}),
    [](const testing::TestParamInfo<Codeword_Case> &i) { return std::string(i.param.name); });
