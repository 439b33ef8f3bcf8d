// Numbers that read but are not finite: every number of one input of each program in turn
// becomes 1e999, NaN or Inf. The program refuses the input naming the file and the line, with
// its refusal's status, and leaves no output behind that holds NaN or Infinity.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace {

namespace fs = std::filesystem;

std::string data(const std::string &name) {
    return lkrn_test::read_file(std::string(LATKERN_TEST_DATA) + "/" + name);
}

// The first lines of a text.
std::string head(const std::string &text, int n) {
    std::size_t at = 0;
    for (int k = 0; k < n && at != std::string::npos; ++k)
        at = text.find('\n', at + 1);
    return at == std::string::npos ? text : text.substr(0, at + 1);
}

struct Program_Case {
    std::string name, program;
    std::vector<std::string> args;
    std::map<std::string, std::string> files;
    std::string target;      // the file whose numbers are replaced
    std::set<int> only;      // its lines to go through (all when empty)
    std::string keys = "\n"; // the keyboard
    int status = 1;          // of a refusal
    std::string absent = {}; // what the run must not say
};

// A number as a line of these inputs writes one: an optional sign, digits with a point, an
// optional exponent.
bool numeric(const std::string &item) {
    std::size_t k = item[0] == '-' || item[0] == '+' ? 1 : 0, digits = 0;
    for (bool point = false; k < item.size(); ++k) {
        const char ch = item[k];
        if (ch >= '0' && ch <= '9')
            ++digits;
        else if (ch == '.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return false;
    if (k < item.size() && (item[k] == 'e' || item[k] == 'E')) {
        k += k + 1 < item.size() && (item[k + 1] == '-' || item[k + 1] == '+') ? 2 : 1;
        const std::size_t start = k;
        while (k < item.size() && item[k] >= '0' && item[k] <= '9')
            ++k;
        if (k == start)
            return false;
    }
    return k == item.size();
}

// Whether a text holds "nan" or "inf" (any case) as a word of its own or a number's.
bool holds_non_finite(const std::string &text) {
    auto letter = [](char c) { return (c | 32) >= 'a' && (c | 32) <= 'z'; };
    for (std::size_t i = 0; i + 3 <= text.size(); ++i) {
        const std::string w{char(text[i] | 32), char(text[i + 1] | 32), char(text[i + 2] | 32)};
        if ((w == "nan" || w == "inf") && (i == 0 || !letter(text[i - 1]))) {
            const std::size_t end =
                w == "inf" && text.compare(i, 8, "Infinity") == 0 ? i + 8 : i + 3;
            if (end >= text.size() || !letter(text[end]))
                return true;
        }
    }
    return false;
}

TEST(NonFiniteInput, EveryNumberOfAnInputIsRefusedNamingTheFileAndTheLine) {
    const std::string anneal = "SIM_ANN\nTEMPARM 1.0 0.9 3\nALGOR_T 0 1 5 2 0.1\nSEEDVAL 123\n";
    const std::string rutile = data("quellmark/rutile_amcsd.lkf") +
                               "OPTI bond-valence 1\nVARY XYZ O 0.2 0.4 0.01\n" + anneal;
    const std::string pbso4 = data("quellmark/pbso4_start.lkf") +
                              "OPTI fobs-fcal\nHKL-OBS obs.hkl\nVARY X_Pb 0.16 0.22 0.005\n" +
                              anneal;
    const std::string obs = head(data("quellmark/pbso4_fobs.hkl"), 3);
    const std::string commands = "cell 5.641087 5.641087 5.641087 90 90 90\nspgr F m -3 m\n"
                                 "atom Na1 0 0 0 1.0\nfour fobs\nfile fou r.fou\nscan 5\n";
    const std::string fou = head(data("fourier/nacl.fou"), 3);
    // Read the file, then ask for the polarisation, leave.
    const std::string tabulon_keys = "3\n2\nb.lkf\n\n\n4\n\n0\n0\n\n";
    const Program_Case cases[] = {
        {"Quellmark", QUELLMARK_PATH, {"ru"}, {{"ru.lkf", rutile}}, "ru.lkf", {}, "\n", 1},
        {"Quellmark observations",
         QUELLMARK_PATH,
         {"pb"},
         {{"pb.lkf", pbso4}, {"obs.hkl", obs}},
         "obs.hkl",
         {},
         "\n",
         1},
        {"PAIRON",
         PAIRON_PATH,
         {"nacl"},
         {{"nacl.lkf", data("pairon/nacl_xray.lkf")}},
         "nacl.lkf",
         {},
         "\n",
         1},
        {"fourier commands",
         FOURIER_PATH,
         {"x"},
         {{"x.inp", commands}, {"r.fou", fou}},
         "x.inp",
         {},
         "\n",
         1},
        {"fourier reflections",
         FOURIER_PATH,
         {"x"},
         {{"x.inp", commands}, {"r.fou", fou}},
         "r.fou",
         {},
         "\n",
         1},
        {"quevalt",
         QUEVALT_PATH,
         {"nacl"},
         {{"nacl.lkf", data("quevalt/nacl.lkf")}},
         "nacl.lkf",
         {},
         "\n",
         1},
        // The cell line of CORPEX's structure file.
        {"CORPEX",
         CORPEX_PATH,
         {"so4"},
         {{"so4.lkf", data("corpex/so4.lkf")}},
         "so4.lkf",
         {2},
         "\n",
         1},
        // Tabulon's structure file, read from its menu: refused, and the run goes on.
        {"Tabulon",
         TABULON_PATH,
         {},
         {{"b.lkf", data("tabulon/batio3_p4mm.lkf")}},
         "b.lkf",
         {},
         tabulon_keys,
         0,
         " successfully read!"},
    };
    lkrn_test::Scratch_Dir dir;
    int run = 0;
    for (const Program_Case &c : cases) {
        const std::vector<std::string> lines = lkrn_test::lines_of(c.files.at(c.target));
        for (std::size_t l = 0; l < lines.size(); ++l) {
            if (!c.only.empty() && !c.only.count(static_cast<int>(l + 1)))
                continue;
            const std::string &line = lines[l];
            // A title is free text.
            const std::size_t first = line.find_first_not_of(' ');
            if (first != std::string::npos &&
                (line.compare(first, 4, "Titl") == 0 || line.compare(first, 4, "TITL") == 0))
                continue;
            for (std::size_t a = line.find_first_not_of(" \t,"); a != std::string::npos;) {
                const std::size_t b = std::min(line.find_first_of(" \t,", a), line.size());
                const std::string item = line.substr(a, b - a);
                for (const std::string v : {"1e999", "NaN", "Inf"}) {
                    if (!numeric(item))
                        break;
                    SCOPED_TRACE(c.name + ": line " + std::to_string(l + 1) + ", " + item + " -> " +
                                 v);
                    const fs::path here = dir.path() / std::to_string(run++);
                    fs::create_directories(here);
                    for (const auto &[name, text] : c.files)
                        lkrn_test::write_file(here / name, text);
                    std::vector<std::string> changed = lines;
                    changed[l] = line.substr(0, a) + v + line.substr(b);
                    std::string text;
                    for (const std::string &x : changed)
                        text += x + "\n";
                    lkrn_test::write_file(here / c.target, text);
                    const auto r = lkrn_test::run_process(c.program, c.args, here, c.keys);
                    EXPECT_EQ(r.status, c.status) << r.out;
                    const std::string named =
                        " => " + c.target + ", line " + std::to_string(l + 1) + ": ";
                    bool refused = false;
                    for (const std::string &o : lkrn_test::lines_of(r.out))
                        refused = refused || o.find(named) != std::string::npos;
                    EXPECT_TRUE(refused) << r.out;
                    if (!c.absent.empty()) {
                        EXPECT_EQ(r.out.find(c.absent), std::string::npos) << r.out;
                    }
                    for (const auto &e : fs::directory_iterator(here)) {
                        const std::string name = e.path().filename().string();
                        // fourier's listing shows the line it refused, as for every failure.
                        if (c.files.count(name) || name == "x.fout")
                            continue;
                        EXPECT_FALSE(holds_non_finite(lkrn_test::read_file(e.path())))
                            << name << " holds a NaN or an infinity";
                    }
                }
                a = line.find_first_not_of(" \t,", b);
            }
        }
    }
}

} // namespace
