// fourier's list of distances through the program, on measured structures of every lattice
// centring, hexagonal and rhombohedral axes and both origins of a group, against the images
// that cctbx finds (scripts/fixtures/fourier_distances_cctbx.py, run here).
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/functional/process.h"

namespace {

namespace fs = std::filesystem;

using Pair_Distances = std::map<std::pair<std::string, std::string>, std::vector<double>>;

// One structure, given to both programs from the same strings. The cell and the atoms go to each
// unchanged in value; the group is spelled for the command file, and cctbx_group is filled in
// where the reference needs another spelling, such as "R -3 c :H" for "R -3 c". A blank one means
// the same symbol serves both.
struct Distance_Case {
    std::string name, cell, group, cctbx_group;
    double dmax = 0;
    std::vector<std::string> atoms; // LABEL:x,y,z
};

// The neighbour lines of the listing: "(From )-(To   ):   d" after three numbers.
Pair_Distances listed_distances(const std::string &fout) {
    Pair_Distances out;
    std::istringstream in(lkrn_test::read_file(fout));
    for (std::string line; std::getline(in, line);) {
        // A line counts as a neighbour line only if all three marks are found, which passes over
        // the headings and other text of the listing.
        const std::size_t open = line.find("  ("), mid = line.find(")-("), close = line.find("):");
        if (open == std::string::npos || mid == std::string::npos || close == std::string::npos)
            continue;
        // The labels are padded to a fixed width in the listing but not in the reference file, so
        // the blanks must go before they can serve as the same key.
        const auto trimmed = [](std::string s) {
            s.erase(s.find_last_not_of(' ') + 1);
            return s.substr(s.find_first_not_of(' '));
        };
        // The offsets step over the marks: 3 for the two blanks and the bracket, 3 for ")-(" and 2
        // for "):". In "  (Pb  )-(O1  ):   2.6100" the marks stand at 0, 7 and 14, so the labels
        // start at 3 and 10 and the distance at 16.
        out[{trimmed(line.substr(open + 3, mid - open - 3)),
             trimmed(line.substr(mid + 3, close - mid - 3))}]
            .push_back(std::stod(line.substr(close + 2, 9)));
    }
    // The two programs need not list the images in the same order. With both sides sorted, the
    // test can compare the i-th distance with the i-th.
    for (auto &[key, d] : out)
        std::sort(d.begin(), d.end());
    return out;
}

Pair_Distances reference_distances(const std::string &file) {
    Pair_Distances out;
    std::istringstream in(lkrn_test::read_file(file));
    std::string from, to;
    double d = 0;
    // Three words a record, so labels may hold digits and primes but no blanks.
    while (in >> from >> to >> d)
        out[{from, to}].push_back(d);
    for (auto &[key, v] : out)
        std::sort(v.begin(), v.end());
    return out;
}

TEST(FourierDistances, EveryImageOfMeasuredStructuresAsCctbxFindsIt) {
    lkrn_test::Scratch_Dir dir;
    // The reference is computed during the test, so without cctbx there is nothing to compare
    // with.
    if (!lkrn_test::references_installed("cctbx", dir.path()))
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    const std::vector<Distance_Case> cases = {
        // PbSO4 (Wyckoff's model): atoms on the mirror.
        {"pbso4",
         "8.48 5.398 6.958 90 90 90",
         "P n m a",
         "",
         3.0,
         {"Pb:0.188,0.25,0.167", "S:0.066,0.25,0.6843", "O1:-0.09209,0.25,0.59528",
          "O2:0.19396,0.25,0.54336", "O3:0.08098,0.02715,0.80844"}},
        // Corundum on hexagonal axes (R centring) and on rhombohedral ones.
        {"corundum",
         "4.7602 4.7602 12.9933 90 90 120",
         "R -3 c",
         "R -3 c :H",
         3.2,
         {"Al:0,0,0.35216", "O:0.30624,0,0.25"}},
        {"corundum_r",
         "5.12948 5.12948 5.12948 55.2915 55.2915 55.2915",
         "R -3 c :R",
         "",
         3.2,
         {"Al:0.35216,0.35216,0.35216", "O:0.25,0.55624,-0.05624"}},
        // Quartz, its Si on a twofold axis; a label with a digit and a prime.
        {"quartz",
         "4.916 4.916 5.4054 90 90 120",
         "P 32 2 1",
         "",
         3.2,
         {"Si1:0.4697,0,0.666667", "O1':0.4135,0.2669,0.785767"}},
        {"rutile",
         "4.5937 4.5937 2.9587 90 90 90",
         "P 42/m n m",
         "",
         3.2,
         {"Ti:0,0,0", "O:0.30478,0.30478,0"}},
        // Na2Ca3Al2F14: body centring, no centre of symmetry.
        {"nac",
         "10.251218 10.251218 10.251218 90 90 90",
         "I 21 3",
         "",
         2.6,
         {"Ca1:0.46652,0,0.25", "Al1:0.24866,0.24866,0.24866", "Na1:0.08462,0.08462,0.08462",
          "F1:0.13825,0.30584,0.12061", "F2:0.36399,0.36257,0.18698",
          "F3:0.46141,0.46141,0.46141"}},
        {"nacl",
         "5.641087 5.641087 5.641087 90 90 90",
         "F m -3 m",
         "",
         4.0,
         {"Cl1:0,0,0", "Na1:0.5,0,0"}},
        // Silicon in both origins of F d -3 m (the symbol alone takes the second).
        {"si2",
         "5.4311946 5.4311946 5.4311946 90 90 90",
         "F d -3 m",
         "F d -3 m :2",
         4.0,
         {"Si:0.125,0.125,0.125"}},
        {"si1",
         "5.4311946 5.4311946 5.4311946 90 90 90",
         "F d -3 m:1",
         "F d -3 m :1",
         4.0,
         {"Si:0,0,0"}},
    };
    for (const Distance_Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string inp = "Titl " + c.name + "\nCell " + c.cell + "\n";
        // The order is what the script takes: cell, group, lower and upper limit, output file,
        // then the atoms. The limits 0.6 and dmax must equal those of the List dist line below, or
        // the two sides would count different images.
        std::vector<std::string> args{c.cell, c.cctbx_group.empty() ? c.group : c.cctbx_group,
                                      "0.6", std::to_string(c.dmax), c.name + ".ref"};
        for (const std::string &a : c.atoms) {
            // Turns "Pb:0.188,0.25,0.167" into the line "Atom Pb 0.188 0.25 0.167". The script
            // gets the atom in its first form.
            std::string xyz = a.substr(a.find(':') + 1);
            std::replace(xyz.begin(), xyz.end(), ',', ' ');
            inp += "Atom " + a.substr(0, a.find(':')) + " " + xyz + "\n";
            args.push_back(a);
        }
        inp += "Spgr " + c.group + "\nFourier Fobs\nFile fou " + c.name +
               ".fou\nForm h k l A B fo\nList dist 0.6 " + std::to_string(c.dmax) + "\nEnd\n";
        lkrn_test::write_file(c.name + ".inp", inp);
        // Two reflections are enough to run the program: the reference is made from the cell, the
        // group and the atoms alone and never sees this file.
        lkrn_test::write_file(c.name + ".fou", " Phase no.:   1 " + c.name +
                                                   "\n   1   1   0  1.0  0.0  1.0\n"
                                                   "   0   1   1  1.0  0.0  1.0\n");
        const auto made =
            lkrn_test::run_fixture_script("fourier_distances_cctbx.py", args, dir.path());
        // Stops here with the script's output if it failed, before its result file is read.
        ASSERT_EQ(made.status, 0) << made.out;
        const auto run = lkrn_test::run_process(FOURIER_PATH, {c.name}, dir.path());
        ASSERT_EQ(run.status, 0) << run.out;
        const Pair_Distances got = listed_distances(c.name + ".fout");
        const Pair_Distances want = reference_distances(c.name + ".ref");
        // With an empty reference the loop over the wanted pairs would test nothing.
        ASSERT_FALSE(want.empty());
        for (const auto &[key, d] : want) {
            SCOPED_TRACE(key.first + "-" + key.second);
            const auto it = got.find(key);
            ASSERT_NE(it, got.end());
            // The number of images must agree before the values are compared. A missing image or
            // one listed twice fails here, and the loop below cannot run past the end of the
            // shorter list.
            ASSERT_EQ(it->second.size(), d.size());
            for (std::size_t i = 0; i < d.size(); ++i)
                EXPECT_NEAR(it->second[i], d[i], 2e-4);
        }
        // The other direction: the loop above finds wanted pairs that the listing lacks, this one
        // finds listed pairs that the reference lacks.
        for (const auto &[key, d] : got)
            EXPECT_EQ(want.count(key), 1u) << key.first << "-" << key.second;
    }
}

} // namespace
