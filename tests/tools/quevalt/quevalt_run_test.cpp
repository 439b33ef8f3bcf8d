// Whole runs of quevalt in this process (listings against gemmi, numpy and scipy references)
// and as a process from its command line.
#include "tools/quevalt/quevalt.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/fixed_text.h"
#include "tests/support/text_table.h"
#include "tests/tools/quevalt/quevalt_test_util.h"

namespace {

namespace fs = std::filesystem;
using namespace quevalt_test;
using lkrn_test::lines_of;
using lkrn_test::read_file;

std::vector<double> reference(const std::string &name) {
    static const auto table = test_support::read_text_table("quevalt/references.txt", '|');
    for (const auto &row : table)
        if (row.size() == 2 && row[0] == name) {
            std::vector<double> v;
            std::istringstream in(row[1]);
            for (double x; in >> x;)
                v.push_back(x);
            return v;
        }
    ADD_FAILURE() << "no reference " << name;
    return {};
}

// The numbers of a text, in order.
std::vector<double> numbers(const std::string &text) {
    std::vector<double> v;
    std::string t = text;
    for (char &c : t)
        if (c == '(' || c == ')' || c == ':')
            c = ' ';
    std::istringstream in(t);
    for (std::string w; in >> w;) {
        try {
            std::size_t used = 0;
            const double x = std::stod(w, &used);
            if (used == w.size())
                v.push_back(x);
        } catch (const std::exception &) {
        }
    }
    return v;
}

const std::vector<std::string> banner = {
    "",
    "",
    "                      ==============================",
    "                      ====== PROGRAM QUEVALT ======",
    "                      ==============================",
    "    ***********************************************************************",
    "    * Distances, angles and Bond-Valence Sums from  *.lkf or *.cif files  *",
    "    *     Calculation of BVS and Bond-Valence Energy Landscape maps       *",
    "    ***********************************************************************"};

// Coordination number and BVSum of each atom in the summary file.
struct Summary_Row {
    int coordination = 0;
    double sum = 0.0;
};
std::map<std::string, Summary_Row> summary_rows(const std::string &file) {
    std::map<std::string, Summary_Row> rows;
    for (const std::string &l : lines_of(read_file(file))) {
        const std::vector<double> v = numbers(l);
        if (l.size() > 8 && l.rfind("    ", 0) == 0 && l[4] != ' ' && v.size() >= 7)
            rows[std::string(lkrn_text::trim(l.substr(4, 4)))] = {static_cast<int>(v[0]),
                                                                  v[v.size() - 2]};
    }
    return rows;
}

std::map<std::string, double> summary_sums(const std::string &file) {
    std::map<std::string, double> sums;
    for (const auto &[label, row] : summary_rows(file))
        sums[label] = row.sum;
    return sums;
}

TEST(QuevaltRun, RutileDistancesSumsAndSummaryOnTheConsole) {
    lkrn_test::Scratch_Dir dir;
    structure("rutile.lkf", "rutile", "  distance\n");
    const Outcome r = run({"rutile"});
    ASSERT_FALSE(r.stopped) << r.console;
    const std::string listing = read_file("rutile.bvs");
    const auto L = lines_of(listing);
    ASSERT_GT(L.size(), 20u);
    EXPECT_EQ(std::vector<std::string>(L.begin(), L.begin() + 9), banner);
    EXPECT_EQ(
        block(listing, " => Content of the input file: ", 4),
        (std::vector<std::string>{
            " => Content of the input file: ", "",
            std::string(10, ' ') +
                lkrn_text::fit("Title  Rutile TiO2, Howard, Sabine and Dickson 1991", 256),
            std::string(10, ' ') +
                lkrn_text::fit("Cell 4.593700 4.593700 2.958700 90.0000 90.0000 90.0000", 256)}));
    EXPECT_EQ(block(listing, " => Weighted positive", 3),
              (std::vector<std::string>{
                  " => Weighted positive charge of the asymmetric unit:     0.5000",
                  " => Weighted negative charge of the asymmetric unit:    -0.5000",
                  " => Electro-neutrality satisfied (q <= 0.1), total charge:     0.0000"}));
    // Ti-O distances against gemmi's.
    std::vector<double> tio;
    for (const std::string &l : L)
        if (l.find("( Ti   )-(  O   ):") != std::string::npos)
            tio.push_back(numbers(l.substr(l.find("):") + 2))[0]);
    std::sort(tio.begin(), tio.end());
    const std::vector<double> ref = reference("rutile_TiO_distances");
    ASSERT_EQ(tio.size(), ref.size());
    for (std::size_t k = 0; k < ref.size(); ++k)
        EXPECT_NEAR(tio[k], ref[k], 1e-4);
    // Sums against numpy's.
    const auto sums = summary_sums("rutile_sum.bvs");
    ASSERT_EQ(sums.size(), 2u);
    EXPECT_NEAR(sums.at("Ti"), reference("rutile_bvs_Ti")[0], 1e-3);
    EXPECT_NEAR(sums.at("O"), reference("rutile_bvs_O")[0], 1e-3);
    EXPECT_TRUE(fs::exists("rutile_gen.cif"));
    // The summary reaches the console after the banner, then the closing lines.
    const std::string summary = read_file("rutile_sum.bvs");
    const std::size_t at = r.console.find(summary);
    ASSERT_NE(at, std::string::npos) << r.console;
    EXPECT_EQ(r.console.substr(at + summary.size()),
              "\n => Normal End of: PROGRAM QUEVALT \n => Global results in File: rutile.bvs\n"
              " => Summary of BVS in File: rutile_sum.bvs\n => CPU-time:   0.0000 seconds\n");
    EXPECT_EQ(std::vector<std::string>(L.end() - 4, L.end()),
              (std::vector<std::string>{" => Summary of BVS in File: rutile_sum.bvs", "",
                                        " => Normal End of: PROGRAM QUEVALT ",
                                        " => CPU-time:   0.0000 seconds"}));
}

// Each cation's bonds reach as far as its ionic radius and the anion's allow: PbSO4's Pb has
// its twelve O (all within 3.5 A, the DMAX given), BaTiO3's Ba its twelve, LaMnO3's La the
// nine up to 3.16 A.
TEST(QuevaltRun, SumsAndCoordinationOverTheIonicShells) {
    struct Case {
        const char *fixture, *keywords;
        std::vector<const char *> atoms;
    };
    const Case cases[] = {
        {"pbso4", "DMAX 3.5 0.0\n", {"Pb", "S", "O1", "O2", "O3"}},
        {"batio3", "", {"Ba", "Ti", "O1", "O2"}},
        {"lamno3", "", {"La1", "Mn2", "O3", "O4"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        lkrn_test::Scratch_Dir dir;
        structure(std::string(c.fixture) + ".lkf", c.fixture, c.keywords);
        const Outcome r = run({c.fixture});
        ASSERT_FALSE(r.stopped) << r.console;
        const auto rows = summary_rows(std::string(c.fixture) + "_sum.bvs");
        ASSERT_EQ(rows.size(), c.atoms.size());
        for (const char *a : c.atoms) {
            const std::vector<double> ref = reference(std::string(c.fixture) + "_bvs_" + a);
            ASSERT_EQ(ref.size(), 2u);
            EXPECT_NEAR(rows.at(a).sum, ref[0], 1e-3) << a;
            EXPECT_EQ(rows.at(a).coordination, static_cast<int>(ref[1])) << a;
        }
    }
}

// A structure file with every atom moved by whole cells, a different vector for each (up to
// nine cells, as files of other programs give them): the same structure.
std::string moved_by_cells(const std::string &text) {
    static const int shifts[][3] = {{3, -2, 5}, {-8, 4, 1}, {7, -6, -4}, {0, 0, -9}, {-1, 9, 2}};
    std::string out;
    std::size_t n = 0;
    for (const std::string &l : lines_of(text)) {
        std::istringstream in(l);
        std::vector<std::string> w;
        for (std::string x; in >> x;)
            w.push_back(x);
        if (w.size() >= 6 && w[0] == "Atom") {
            const int *s = shifts[n++ % std::size(shifts)];
            for (int m = 0; m < 3; ++m) {
                std::ostringstream v;
                v.precision(9);
                v << std::stod(w[3 + m]) + s[m];
                w[3 + m] = v.str();
            }
            std::string line;
            for (const std::string &x : w)
                line += x + " ";
            out += line + "\n";
        } else {
            out += l + "\n";
        }
    }
    return out;
}

// Distances and sums do not depend on the cell a file puts an atom in: each fixture with its
// atoms moved by whole cells gives numpy's sums and coordination numbers of the structure.
TEST(QuevaltRun, AtomsMovedByWholeCellsGiveTheSameSums) {
    struct Case {
        const char *fixture, *keywords;
        std::vector<const char *> atoms;
    };
    const Case cases[] = {
        {"brookite", "", {"Ti", "O1", "O2"}},
        {"rutile", "", {"Ti", "O"}},
        {"pbso4", "DMAX 3.5 0.0\n", {"Pb", "S", "O1", "O2", "O3"}},
        {"batio3", "", {"Ba", "Ti", "O1", "O2"}},
        {"lamno3", "", {"La1", "Mn2", "O3", "O4"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file(
            "m.lkf", moved_by_cells(read_file(data(std::string(c.fixture) + ".lkf"))) + c.keywords);
        const Outcome r = run({"m"});
        ASSERT_FALSE(r.stopped) << r.console;
        const auto rows = summary_rows("m_sum.bvs");
        ASSERT_EQ(rows.size(), c.atoms.size());
        for (const char *a : c.atoms) {
            const std::vector<double> ref = reference(std::string(c.fixture) + "_bvs_" + a);
            ASSERT_EQ(ref.size(), 2u);
            EXPECT_NEAR(rows.at(a).sum, ref[0], 1e-3) << a;
            EXPECT_EQ(rows.at(a).coordination, static_cast<int>(ref[1])) << a;
        }
    }
}

// A site shared by two species (La0.785Ca0.215MnO3): each bond weighted by the neighbour's
// occupancy, as numpy sums them; Mn's six O give 3.464 and an effective coordination of 6
// (not 4.41 and 7.64, the occupancies taken relative to the first atom's 0.785).
TEST(QuevaltRun, MixedSiteWeightsEachBondByItsOccupancy) {
    lkrn_test::Scratch_Dir dir;
    structure("lacamno3.lkf", "lacamno3");
    const Outcome r = run({"lacamno3"});
    ASSERT_FALSE(r.stopped) << r.console;
    std::map<std::string, std::vector<double>> rows; // Neff, BVSum
    for (const std::string &l : lines_of(read_file("lacamno3_sum.bvs"))) {
        const std::vector<double> v = numbers(l);
        if (l.size() > 8 && l.rfind("    ", 0) == 0 && l[4] != ' ' && v.size() >= 7)
            rows[std::string(lkrn_text::trim(l.substr(4, 4)))] = {v[0], v[v.size() - 2]};
    }
    // The listing's bond count of each atom: La and Ca neighbours counted apart.
    std::map<std::string, int> bonds;
    for (const std::string &l : lines_of(read_file("lacamno3.bvs")))
        if (l.rfind(" Coordination number:", 0) == 0 && l.find("for atom: ") != l.npos)
            bonds[std::string(lkrn_text::trim(l.substr(l.find("for atom: ") + 10)))] =
                static_cast<int>(numbers(l)[0]);
    ASSERT_EQ(rows.size(), 5u);
    for (const char *a : {"La", "Ca", "Mn", "O1", "O2"}) {
        SCOPED_TRACE(a);
        const std::vector<double> ref = reference(std::string("lacamno3_bvs_") + a);
        ASSERT_EQ(ref.size(), 3u);
        EXPECT_NEAR(rows.at(a)[1], ref[0], 1e-3);
        EXPECT_EQ(bonds.at(a), static_cast<int>(ref[1]));
        EXPECT_NEAR(rows.at(a)[0], ref[2], 5e-3);
    }
}

TEST(QuevaltRun, PbSO4Restraints) {
    lkrn_test::Scratch_Dir dir;
    structure("pbso4.lkf", "pbso4", "RESTR\nRESTDA 2.0 100\n");
    const Outcome r = run({"pbso4.lkf"});
    ASSERT_FALSE(r.stopped) << r.console;
    // One DFIX line per independent S-O bond, none longer than 2.0.
    std::vector<double> dfix;
    for (const std::string &l : lines_of(read_file("LKRN_Restraints.tpcr")))
        if (l.rfind("DFIX", 0) == 0) {
            dfix.push_back(numbers(l)[0]);
            EXPECT_NE(l.find(" S "), std::string::npos) << l;
        }
    std::vector<double> so = reference("pbso4_SO_distances");
    so.erase(std::unique(so.begin(), so.end(), [](double a, double b) { return b - a < 1e-4; }),
             so.end());
    std::sort(dfix.begin(), dfix.end());
    ASSERT_EQ(dfix.size(), so.size());
    for (std::size_t k = 0; k < so.size(); ++k)
        EXPECT_NEAR(dfix[k], so[k], 1e-4);
    EXPECT_NE(read_file("pbso4.bvs").find("Distances less than  3.2000  to atom:  Pb"),
              std::string::npos);
}

TEST(QuevaltRun, RestraintsFileLineAloneWritesThatFile) {
    lkrn_test::Scratch_Dir dir;
    structure("pbso4.lkf", "p", "RESTR_FILE My_PbSO4.tpcr\n");
    const Outcome r = run({"p"});
    ASSERT_FALSE(r.stopped);
    EXPECT_NE(r.console.find(" My_PbSO4.tpcr   => rdmax,ramin:    2.50000000       45.0000000"),
              std::string::npos)
        << r.console;
    EXPECT_TRUE(fs::exists("My_PbSO4.tpcr"));
    EXPECT_FALSE(fs::exists("LKRN_Restraints.tpcr"));

    // A restraints file that cannot be opened is a geometry error: the run ends.
    fs::create_directory("taken");
    structure("pbso4.lkf", "p", "RESTR_FILE taken\n");
    const Outcome bad = run({"p"});
    EXPECT_TRUE(bad.stopped);
    const std::string m = "\n" + lkrn_text::fit("Error opening the file: taken", 150) + "\n";
    // The console says it once, with the file.
    EXPECT_NE(bad.console.find("\n => p.lkf: Error opening the file: taken\n"), std::string::npos)
        << bad.console;
    EXPECT_EQ(bad.console.find(m), std::string::npos) << bad.console;
    const std::string listing = read_file("p.bvs");
    ASSERT_GE(listing.size(), m.size());
    EXPECT_EQ(listing.substr(listing.size() - m.size()), m);
}

// Lines of the polyhedron around the named central atom, up to its closing " ".
std::vector<std::string> polyhedron(const std::string &listing, const std::string &label) {
    auto l = block(listing, " Central Atom (Fract. & Cartesian Coord.): " + label + " ", 60);
    const auto end = std::find(l.begin(), l.end(), " ");
    return {l.begin(), end};
}

double value_of(const std::vector<std::string> &lines, const std::string &head) {
    for (const auto &l : lines)
        if (l.rfind(head, 0) == 0)
            return numbers(l.substr(head.size()))[0];
    ADD_FAILURE() << head;
    return 0;
}

TEST(QuevaltRun, RegularOctahedronOfRockSalt) {
    lkrn_test::Scratch_Dir dir;
    structure("nacl.lkf", "nacl", "VDIST\n");
    ASSERT_FALSE(run({"nacl"}).stopped);
    const auto p = polyhedron(read_file("nacl.bvs"), "Na");
    ASSERT_EQ(p.size(), 24u);
    EXPECT_EQ(p[9], " Coordination number:   6");
    EXPECT_NEAR(value_of(p, " Polyhedron volume:"), reference("nacl_octahedron_volume")[0], 1e-3);
    for (const char *h : {" Distance of the central atom to Centroid: ", " Linear eccentricity: ",
                          " Linear  asphericity: ", " Volume eccentricity: ",
                          " Volume  asphericity: ", " Volume   discrepancy factor (v%)  : "})
        EXPECT_EQ(value_of(p, h), 0.0) << h;
    EXPECT_EQ(value_of(p, " Linear   sphericity: "), 1.0);
    EXPECT_EQ(value_of(p, " Volume   sphericity: "), 1.0);
    EXPECT_NEAR(value_of(p, " Volume of the idealized Polyhedron: "),
                value_of(p, " Volume of  coordination Polyhedron: "), 1e-3);
}

TEST(QuevaltRun, RutilePolyhedraAndDistributions) {
    lkrn_test::Scratch_Dir dir;
    structure("rutile.lkf", "rutile", "VDIST\n");
    ASSERT_FALSE(run({"rutile"}).stopped);
    const std::string listing = read_file("rutile.bvs");
    const auto ti = polyhedron(listing, "Ti");
    ASSERT_EQ(ti.size(), 24u);
    EXPECT_NEAR(value_of(ti, " Polyhedron volume:"), reference("rutile_TiO6_volume")[0], 1e-3);
    const std::vector<double> c = reference("rutile_TiO6_centroid");
    const std::vector<double> avg = numbers(ti[13].substr(32));
    ASSERT_EQ(avg.size(), 2u);
    EXPECT_NEAR(avg[0], c[0], 1e-3);
    EXPECT_NEAR(avg[1] / 1000, c[1], 1e-3);
    EXPECT_NEAR(value_of(ti, " Distance of the central atom to Centroid: "), c[2], 1e-3);
    // O has three Ti around it: no volume, and no discrepancy to divide by.
    const auto o = polyhedron(listing, "O");
    EXPECT_EQ(value_of(o, " Volume of the idealized Polyhedron: "), 0.0);
    EXPECT_EQ(value_of(o, " Volume   discrepancy factor (v%)  : "), 0.0);
    EXPECT_EQ(block(listing, " Bond type: TI - O", 4),
              (std::vector<std::string>{
                  " Bond type: TI - O       Num:    6", "  Num. Bonds         Distance",
                  "     4                  1.9486", "     2                  1.9800"}));
    EXPECT_EQ(block(listing, " Bond type: O  - TI", 4),
              (std::vector<std::string>{
                  " Bond type: O  - TI      Num:    3", "  Num. Bonds         Distance",
                  "     2                  1.9486", "     1                  1.9800"}));
}

TEST(QuevaltFlow, CodesAndTheInputFileLookedFor) {
    lkrn_test::Scratch_Dir dir;
    structure("rutile.lkf", "abc");
    ASSERT_FALSE(run({"abc.lkf"}).stopped);
    const std::string first = read_file("abc.bvs");
    ASSERT_FALSE(run({"abc"}).stopped);
    EXPECT_EQ(read_file("abc.bvs"), first);
    // abc.cif names the code abc, and abc.lkf is taken when it exists.
    fs::copy_file(data("rutile.cif"), "abc.cif");
    ASSERT_FALSE(run({"abc.cif"}).stopped);
    EXPECT_EQ(read_file("abc.bvs"), first);
    EXPECT_FALSE(fs::exists("LKF_file.lkf"));

    // Without abc.lkf the CIF is read: no keywords, distances listed, LKF_file.lkf written.
    fs::remove("abc.lkf");
    fs::remove("abc_gen.cif");
    fs::remove("abc_sum.bvs");
    const Outcome r = run({"abc"});
    ASSERT_FALSE(r.stopped) << r.console;
    const std::string listing = read_file("abc.bvs");
    EXPECT_EQ(block(listing, " => Data obtained from CIF file: ", 2),
              (std::vector<std::string>{" => Data obtained from CIF file: abc.cif", ""}));
    EXPECT_NE(listing.find("Distances less than  3.2000  to atom:  Ti"), std::string::npos);
    // The CIF has no charges.
    EXPECT_NE(
        listing.find(" => Bond-Valence calculations imposible: ionic charges must be provided!"),
        std::string::npos);
    EXPECT_FALSE(fs::exists("abc_gen.cif"));
    EXPECT_FALSE(fs::exists("abc_sum.bvs"));
    const std::string lkf = read_file("LKF_file.lkf");
    EXPECT_EQ(lkf.substr(0, lkf.find('\n')), "Title  LKF-file generated from CIF file: abc.cif");
    EXPECT_NE(r.console.find(" => A LKF-file has been generated from CIF -> LKF_file.lkf\n"
                             "    This file may be used to add instructions for QUEVALT\n"),
              std::string::npos);
    // The written file takes instructions and reads back as the structure.
    lkrn_test::write_file("back.lkf", lkf + "DISTANCE\n");
    ASSERT_FALSE(run({"back"}).stopped);
    EXPECT_NE(read_file("back.bvs").find("Distances less than"), std::string::npos);

    // A code with a folder: the run's files go there, LKF_file.lkf stays here.
    fs::create_directory("sub");
    structure("rutile.lkf", "sub/ti");
    ASSERT_FALSE(run({"sub/ti.lkf"}).stopped);
    for (const char *f : {"sub/ti.bvs", "sub/ti_sum.bvs", "sub/ti_gen.cif"})
        EXPECT_TRUE(fs::exists(f)) << f;

    const Outcome none = run({"none"});
    EXPECT_TRUE(none.stopped);
    EXPECT_NE(none.console.find("\n File: none.lkf (or .cif) does'nt exist!\n"), std::string::npos);
    EXPECT_FALSE(fs::exists("none.bvs"));
}

// quevalt on its command line from another folder, on a job in a folder whose name holds
// ".cif" or ".lkf", given relative or absolute, with or without its extension: the job is read
// and its files written beside it.
TEST(QuevaltFlow, AFolderNamedWithCifOrLkfStaysInTheCode) {
    lkrn_test::Scratch_Dir dir;
    fs::create_directory("work");
    for (const std::string folder : {"my.cifs", "run.lkf.old", "nacl.cif.d"}) {
        fs::create_directory(folder);
        for (const std::string &name : {"../" + folder + "/ti.lkf", "../" + folder + "/ti",
                                        (dir.path() / folder / "ti").string()}) {
            SCOPED_TRACE(name);
            structure("rutile.lkf", folder + "/ti");
            const auto r = lkrn_test::run_process(QUEVALT_PATH, {name}, dir.path() / "work");
            EXPECT_EQ(r.status, 0) << r.out;
            for (const char *ending : {".bvs", "_sum.bvs"})
                EXPECT_TRUE(fs::exists(folder + "/ti" + ending)) << ending;
            for (const auto &e : fs::directory_iterator(folder))
                fs::remove(e.path());
        }
    }
    EXPECT_TRUE(fs::is_empty("work"));
}

TEST(QuevaltFlow, ChargeOfHalfAThousandthIsNoCharge) {
    lkrn_test::Scratch_Dir dir;
    std::string nacl = read_file(data("nacl.lkf"));
    nacl.replace(nacl.find("Na+1"), 4, "Na  ");
    nacl.replace(nacl.find("   1.5000\n", nacl.find("Atom Na")), 10,
                 "   1.5000 0.0208333 0.0 0.0005\n");
    lkrn_test::write_file("q.lkf", nacl);
    Outcome r = run({"q"});
    ASSERT_FALSE(r.stopped);
    const std::string listing = read_file("q.bvs");
    EXPECT_EQ(listing.find("Weighted positive"), std::string::npos);
    EXPECT_EQ(block(listing, " => Bond-Valence calculations imposible", 1),
              (std::vector<std::string>{
                  " => Bond-Valence calculations imposible: ionic charges must be provided!"}));
    EXPECT_FALSE(fs::exists("q_sum.bvs"));
    EXPECT_EQ(r.console.find("Summary of BVS"), std::string::npos);

    // With VDIST the species need charges: the run ends there.
    lkrn_test::write_file("q.lkf", nacl + "VDIST\n");
    r = run({"q"});
    EXPECT_TRUE(r.stopped);
    const std::string stop = "\n    Species on list:  The Atom Na                  has not charge\n"
                             " => PROGRAM QUEVALT finished in error!\n";
    EXPECT_NE(r.console.find(" => PROGRAM QUEVALT finished in error!\n\n => q.lkf: Species on "
                             "list: The Atom Na                  has not charge\n"),
              std::string::npos)
        << r.console;
    EXPECT_EQ(count(r.console, "has not charge"), 1) << r.console;
    const std::string text = read_file("q.bvs");
    ASSERT_GE(text.size(), stop.size());
    EXPECT_EQ(text.substr(text.size() - stop.size()), stop);
}

// Extents and value count of a .pgrid file: 16 bytes, a title of 80, then 8 integers.
std::vector<std::int32_t> grid_header(const std::string &file) {
    std::ifstream in(file, std::ios::binary);
    in.seekg(96);
    std::vector<std::int32_t> v(8);
    in.read(reinterpret_cast<char *>(v.data()), 32);
    return v;
}

TEST(QuevaltMaps, BondValenceSumMap) {
    lkrn_test::Scratch_Dir dir;
    // The test ion ends the atom list without neighbours: the polyhedra leave it out.
    structure("zirconia.lkf", "zr", "MAP 20 20 20 AG+1 4.0 0.1\nVDIST\n");
    const Outcome r = run({"zr"});
    ASSERT_FALSE(r.stopped) << r.console;
    EXPECT_TRUE(fs::exists("zr.map"));
    const auto g = grid_header("zr_bvs.pgrid");
    EXPECT_EQ(std::vector<std::int32_t>(g.begin() + 4, g.end()),
              (std::vector<std::int32_t>{20, 20, 20, 8000}));
    EXPECT_EQ(fs::file_size("zr_bvs.pgrid"), 96u + 32u + 24u + 4u * 8000u);
    const std::string listing = read_file("zr.bvs");
    const auto v = block(listing, " => Global distance cutoff:", 4);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0], " => Global distance cutoff:    4.0000 angstroms");
    EXPECT_EQ(v[1], " => Delta (Output for valence +/- delta):    0.1000 valence units");
    EXPECT_EQ(v[2].substr(0, 55), " => Available volume for ion mobility in the unit cell:");
    EXPECT_EQ(v[3].substr(0, 55), " => Volume  fraction for ion mobility in the unit cell:");
    for (const std::string &text : {r.console, listing}) {
        EXPECT_NE(text.find(" => Bond Valence Map in File: zr.map\n"), std::string::npos);
        EXPECT_NE(text.find(" => VESTA File: zr_str.vesta\n"), std::string::npos);
    }
    EXPECT_EQ(r.console.find("Subroutine Calc_BVS"), std::string::npos);
    EXPECT_EQ(lines_of(read_file("zr_str.vesta"))[11], "+1.000000E+000 zr_bvs.pgrid");
    EXPECT_EQ(polyhedron(listing, "Zr")[11], " Coordination number:   8");
    EXPECT_EQ(listing.find("Central Atom (Fract. & Cartesian Coord.): AG+1"), std::string::npos);
}

TEST(QuevaltMaps, SumMapOfRutileMeetsTheRefusedSoftRows) {
    lkrn_test::Scratch_Dir dir;
    structure("rutile.lkf", "ru", "MAP 20 20 20 LI+1 4.0 0.1\n");
    const Outcome r = run({"ru"});
    EXPECT_TRUE(r.stopped);
    const std::string stop = "\n    Setting Table:  Bond-valence parameters not transcribed for: "
                             "LI+1\n => PROGRAM QUEVALT finished in error!\n";
    EXPECT_NE(r.console.find(" => ru.lkf: Setting Table: Bond-valence parameters not "
                             "transcribed for: LI+1\n"),
              std::string::npos)
        << r.console;
    EXPECT_NE(read_file("ru.bvs").find(stop), std::string::npos);
    EXPECT_FALSE(fs::exists("ru.map"));
    EXPECT_FALSE(fs::exists("ru_str.vesta"));
}

TEST(QuevaltMaps, EnergyLandscapeAndItsFiles) {
    lkrn_test::Scratch_Dir dir;
    structure("hematite.lkf", "fe", "BVEL 10 10 20 LI+1 8.0 1.5\n");
    Outcome r = run({"fe"});
    ASSERT_FALSE(r.stopped) << r.console;
    const auto g = grid_header("fe_bvel.pgrid");
    EXPECT_EQ(std::vector<std::int32_t>(g.begin() + 4, g.end()),
              (std::vector<std::int32_t>{10, 10, 20, 2000}));
    EXPECT_FALSE(fs::exists("fe.map"));
    std::string listing = read_file("fe.bvs");
    EXPECT_EQ(block(listing, "    ---------------------------------------------------", 14),
              (std::vector<std::string>{
                  "    ---------------------------------------------------",
                  "       Calculation of Bond-Valence Energy Landscape Map",
                  "    ---------------------------------------------------", "", "",
                  " Bond-Valence Energy parameters (D0,Rmin,alpha) for Morse Potential:  "
                  "D0*[{exp(alpha(dmin-d))-1}^2-1]",
                  "   (data read from internal table, provided by the user or calculated from "
                  "softBVS parameters)",
                  "", "   Type  1: FE+3 with type  3: O-2 ",
                  "    D0  =  1.66681       Rmin =  1.86647  Alpha =  2.38095",
                  "  Av. Coord.=  5.73300    R0  =  1.70840   R-cutoff =  5.00000   => "
                  "Reference: Adams and Rao (2011) Phys. Status Solidi A 208, no. 8, 1746-1753",
                  "   Cation (Eff. radius): FE+3( 1.170)      Anion  (Eff. radius): O-2 ( 0.730)",
                  "", "   Type  2: LI+1 with type  3: O-2 "}));
    const auto v = block(listing, " => Value of Delta", 5);
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[0], " => Value of Delta (for volume calculation) :    1.5000 eV");
    EXPECT_EQ(v[3].substr(0, 25), " => Minum Energy (in eV):");
    EXPECT_EQ(v[4].substr(0, 54), " => Number of pixels with Emin < Energy < Emin+Delta: ");
    for (const std::string &text : {r.console, listing})
        EXPECT_NE(text.find(" => Bond Valence Energy Landscape in File: fe_bvel.pgrid\n"),
                  std::string::npos);
    EXPECT_EQ(lines_of(read_file("fe_str.vesta"))[11], "+1.000000E+000 fe_bvel.pgrid");

    // OUTMAP adds the map file, and the announcement names it.
    structure("hematite.lkf", "fe", "BVEL 10 10 20 LI+1 8.0 1.5\nOUTMAP\n");
    r = run({"fe"});
    ASSERT_FALSE(r.stopped);
    EXPECT_TRUE(fs::exists("fe.map"));
    EXPECT_NE(r.console.find(" => Bond Valence Energy Landscape map in File: fe.map\n"),
              std::string::npos);
    // A test ion without a sign has no charge: the species step ends the run.
    structure("hematite.lkf", "fe", "BVEL 10 10 20 LI 8.0 1.5\n");
    r = run({"fe"});
    EXPECT_TRUE(r.stopped);
    EXPECT_NE(r.console.find(" => PROGRAM QUEVALT finished in error!\n\n => fe.lkf: Species on "
                             "list: The Atom LI                  has not charge\n"),
              std::string::npos)
        << r.console;
}

// The number after a label of the listing or the map file, read as its reader takes it.
double value_after(const std::string &line, std::size_t at) {
    return std::stod(line.substr(at));
}

TEST(QuevaltMaps, AvailableVolumeOfLargeCellsKeepsItsColumns) {
    lkrn_test::Scratch_Dir dir;
    // The cell volume by hand (a^3; sqrt(3)/2 a^2 c): the printed volume must be the printed
    // fraction of it, in both maps, and the fixed ten columns must keep a blank before it.
    struct Case {
        std::string fixture, cell, scaled, map;
        double volume;
        bool sum_map;
    };
    const std::vector<Case> cases = {
        {"zirconia.lkf", "5.090000 5.090000 5.090000", "5.090000 5.090000 5.090000",
         "MAP 20 20 20 AG+1 4.0 0.1", 131.872229, true},
        {"zirconia.lkf", "5.090000 5.090000 5.090000", "50.90000 50.90000 50.90000",
         "MAP 20 20 20 AG+1 4.0 9.0", 131872.229, true},
        {"zirconia.lkf", "5.090000 5.090000 5.090000", "25.45000 25.45000 25.45000",
         "MAP 10 10 10 AG+1 4.0 9.0", 16484.0286, true},
        {"hematite.lkf", "5.035600 5.035600 13.748900", "5.035600 5.035600 13.748900",
         "BVEL 10 10 20 LI+1 8.0 1.5", 301.926145, false},
        {"hematite.lkf", "5.035600 5.035600 13.748900", "50.35600 50.35600 137.48900",
         "BVEL 10 10 20 LI+1 8.0 1.5", 301926.145, false},
    };
    for (const Case &c : cases) {
        std::string text = read_file(data(c.fixture));
        text.replace(text.find(c.cell), c.cell.size(), c.scaled);
        lkrn_test::write_file("big.lkf", text + c.map + "\n");
        const Outcome r = run({"big"});
        ASSERT_FALSE(r.stopped) << r.console;
        const auto v = block(read_file("big.bvs"), " => Available volume", 2);
        ASSERT_EQ(v.size(), 2u) << c.scaled;
        const std::string head = " => Available volume for ion mobility in the unit cell:";
        ASSERT_EQ(v[0].substr(0, head.size()), head);
        const std::string field = v[0].substr(head.size(), 10);
        EXPECT_EQ(v[0].substr(head.size() + 10), " angstroms^3") << v[0];
        EXPECT_EQ(field[0], ' ') << v[0];
        EXPECT_EQ(field.find('*'), std::string::npos) << v[0];
        const double volume = value_after(field, 0);
        const double fraction = value_after(v[1], head.size());
        EXPECT_NEAR(volume, fraction / 100.0 * c.volume, 0.00006 * c.volume) << v[0] << v[1];
        if (c.volume < 1e4) // a usual cell keeps all four decimals
            EXPECT_EQ(field.substr(field.size() - 5, 1), ".") << v[0];
        if (c.sum_map) {
            const auto m = block(read_file("big.map"), "Available volume", 1);
            ASSERT_EQ(m.size(), 1u);
            EXPECT_EQ(m[0], v[0].substr(4)) << c.scaled;
        }
    }
}

TEST(QuevaltMaps, BothMapLinesMakeTheSumMap) {
    lkrn_test::Scratch_Dir dir;
    structure("zirconia.lkf", "zr", "BVEL 10 10 10 AG+1 6.0 1.0\nMAP 10 10 10 AG+1 4.0 0.1\n");
    ASSERT_FALSE(run({"zr"}).stopped);
    const std::string listing = read_file("zr.bvs");
    EXPECT_NE(listing.find(" => Both a MAP and a BVEL line are given: the Bond-Valence Map is "
                           "calculated,\n    with bond-valence parameters; the BVEL line is not "
                           "used\n"),
              std::string::npos);
    EXPECT_NE(listing.find("Calculation of Bond-Valence Map with softBVS parameters"),
              std::string::npos);
    EXPECT_EQ(listing.find("Energy Landscape Map"), std::string::npos);
    EXPECT_TRUE(fs::exists("zr.map"));
    EXPECT_TRUE(fs::exists("zr_bvs.pgrid"));
    EXPECT_FALSE(fs::exists("zr_bvel.pgrid"));
}

#ifdef QUEVALT_PATH
lkrn_test::Process_Result quevalt(const std::vector<std::string> &args,
                                  const std::string &input = {}) {
    return lkrn_test::run_process(QUEVALT_PATH, args, fs::current_path(), input);
}

TEST(QuevaltProgram, PromptStatusAndSummary) {
    lkrn_test::Scratch_Dir dir;
    // No code, at the end of the input or as a blank answer, is no success.
    for (const auto &[keys, said] : std::vector<std::pair<std::string, std::string>>{
             {"", " => No file code given: end of input\n"}, {"\n", " => No file code given\n"}}) {
        const auto p = quevalt({}, keys);
        EXPECT_EQ(p.status, 1);
        EXPECT_NE(p.out.find(" => Code of the file xx.lkf(cif) (give xx): "), std::string::npos);
        EXPECT_NE(p.out.find(said), std::string::npos) << p.out;
        EXPECT_TRUE(fs::is_empty(fs::current_path()));
    }

    structure("rutile.lkf", "ti");
    auto p = quevalt({}, "ti\n");
    EXPECT_EQ(p.status, 0);
    EXPECT_NE(p.out.find("  Title: Summary of Bond-Valence calculations for file: ti.lkf"),
              std::string::npos);
    EXPECT_TRUE(fs::exists("ti.bvs"));

    p = quevalt({"missing"});
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(lkrn_test::lines_of(p.out).back(), " File: missing.lkf (or .cif) does'nt exist!");
    EXPECT_EQ(count(p.out, "missing.lkf"), 1) << p.out;

    // Structure files that cannot be read: the closing line, then the file and the reason.
    for (const auto &[text, reason] : std::vector<std::pair<std::string, std::string>>{
             {"", "The file bad.lkf contains nothing"}, {"zzz 1 2\n", "Bad Cell Parameters..."}}) {
        lkrn_test::write_file("bad.lkf", text);
        p = quevalt({"bad"});
        EXPECT_EQ(p.status, 1);
        const auto l = lkrn_test::lines_of(p.out);
        ASSERT_GE(l.size(), 2u);
        EXPECT_EQ(l[l.size() - 2], " => PROGRAM QUEVALT finished in error!");
        EXPECT_EQ(l.back(), " => bad.lkf: " + reason);
        EXPECT_EQ(read_file("bad.lkf"), text);
    }

    // A file that cannot be read ends the run naming it.
    fs::create_directory("dir.lkf");
    p = quevalt({"dir"});
    EXPECT_EQ(p.status, 1);
    EXPECT_NE(p.out.find("\n\n => PROGRAM QUEVALT finished in error!\n => dir.lkf: The file "
                         "dir.lkf cannot be opened\n"),
              std::string::npos)
        << p.out;
    EXPECT_FALSE(fs::exists("dir.bvs"));

    // So do a listing and a generated structure file that cannot be written.
    fs::create_directory("ti.bvs.d");
    fs::remove("ti.bvs");
    fs::rename("ti.bvs.d", "ti.bvs");
    p = quevalt({"ti"});
    EXPECT_EQ(p.status, 1);
    EXPECT_NE(p.out.find(": The listing file ti.bvs cannot be opened\n"), std::string::npos)
        << p.out;
    fs::copy_file(data("rutile.cif"), "c.cif");
    fs::create_directory("LKF_file.lkf");
    p = quevalt({"c"});
    EXPECT_EQ(p.status, 1);
    EXPECT_NE(p.out.find(" => PROGRAM QUEVALT finished in error!\n\n => c.cif: The file "
                         "LKF_file.lkf cannot be opened\n"),
              std::string::npos)
        << p.out;
    EXPECT_NE(read_file("c.bvs").find(" => The file LKF_file.lkf cannot be opened"),
              std::string::npos);

    // A map that could not be written is reported and not announced; the run goes on.
    structure("hematite.lkf", "fe", "BVEL 8 8 8 LI+1 6.0 1.0\n");
    fs::create_directory("fe_bvel.pgrid");
    p = quevalt({"fe"});
    EXPECT_EQ(p.status, 0);
    const std::string m =
        "\n" + lkrn_text::fit("Error opening the file: fe_bvel.pgrid", 150) + "\n";
    EXPECT_NE(p.out.find(m), std::string::npos) << p.out;
    EXPECT_NE(read_file("fe.bvs").find(m), std::string::npos);
    EXPECT_EQ(p.out.find("Energy Landscape in File"), std::string::npos);
    EXPECT_NE(p.out.find(" => Normal End of: PROGRAM QUEVALT "), std::string::npos);
    EXPECT_FALSE(fs::exists("fe_str.vesta"));
}

// Every file of a folder with its bytes.
std::map<std::string, std::string> files_here() {
    std::map<std::string, std::string> m;
    for (const auto &e : fs::directory_iterator(fs::current_path()))
        if (e.is_regular_file())
            m[e.path().filename().string()] = read_file(e.path());
    return m;
}

// A good run, then the same on a full disk (the run-time's write-fault seam): status 1, the
// lost files named, and every file of the good run, the summary of the sums among them,
// byte for byte as it was.
TEST(QuevaltProgram, FullDiskKeepsEveryEarlierFile) {
    for (const auto &[fixture, keywords] : std::vector<std::pair<std::string, std::string>>{
             {"rutile.lkf", "VDIST\n"}, {"zirconia.lkf", "MAP 10 10 10 AG+1 4.0 0.1\n"}}) {
        SCOPED_TRACE(fixture);
        lkrn_test::Scratch_Dir dir;
        structure(fixture, "x", keywords);
        ASSERT_EQ(quevalt({"x"}).status, 0);
        const auto before = files_here();
        ASSERT_GT(before.size(), 3u);
        const auto p = lkrn_test::run_process(QUEVALT_PATH, {"x"}, fs::current_path(), {},
                                              {"LATKERN_WRITE_FAULT=28"});
        EXPECT_EQ(p.status, 1) << p.out;
        EXPECT_NE(p.out.find(" => Error writing file: x.bvs"), std::string::npos) << p.out;
        if (fixture == "rutile.lkf") {
            EXPECT_NE(p.out.find(" => Error writing file: x_sum.bvs"), std::string::npos);
            EXPECT_EQ(p.out.find(" => Summary of BVS in File"), std::string::npos);
        }
        EXPECT_EQ(files_here(), before);
    }
}

// A result that cannot be created (a folder of its name) is named and fails the run; the
// other results are still written.
TEST(QuevaltProgram, ResultThatCannotBeCreatedFailsTheRun) {
    const struct {
        std::string blocked, said;
    } cases[] = {
        {"x.bvs", " => x.lkf: The listing file x.bvs cannot be opened\n"},
        {"x_gen.cif", " => Error writing file: x_gen.cif ("},
        {"x_sum.bvs", " => Error writing file: x_sum.bvs ("},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.blocked);
        lkrn_test::Scratch_Dir dir;
        structure("rutile.lkf", "x");
        fs::create_directory(c.blocked);
        const auto p = quevalt({"x"});
        EXPECT_EQ(p.status, 1) << p.out;
        EXPECT_NE(p.out.find(c.said), std::string::npos) << p.out;
        EXPECT_TRUE(fs::is_directory(c.blocked));
        if (c.blocked != "x.bvs") {
            EXPECT_NE(p.out.find(" => Normal End of: PROGRAM QUEVALT"), std::string::npos);
            for (const std::string f : {"x.bvs", "x_gen.cif", "x_sum.bvs"})
                EXPECT_TRUE(f == c.blocked || fs::is_regular_file(f)) << f;
        }
    }
}

// A CIF whose operators are not those of its symbol is read by its operators, and the run
// says so in Phasmoro's words; a CIF whose operators are its symbol's says nothing.
TEST(QuevaltProgram, OperatorsTakenOverTheSymbolAreSaid) {
    for (const auto &[file, symbol] : std::vector<std::pair<std::string, std::string>>{
             {"structure_files/cif_operators/quartz_charged.cif", "P 32 2 1"},
             {"structure_files/cif_operators/anatase_origin1.cif", "I 41/a m d"},
             {"structure_files/cif_operators/si_origin1.cif", "F d -3 m"},
             {"quevalt/rutile.cif", ""}}) {
        SCOPED_TRACE(file);
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(std::string(LATKERN_TEST_DATA) + "/" + file, "s.cif");
        const auto p = quevalt({"s"});
        EXPECT_EQ(p.status, 0) << p.out;
        const std::string said =
            " => s.cif: The symmetry operators of the file are not those of \"" + symbol +
            "\": the group of the operators is used\n";
        if (symbol.empty())
            EXPECT_EQ(p.out.find("The symmetry operators of the file"), std::string::npos);
        else
            EXPECT_NE(p.out.find(said), std::string::npos) << p.out;
    }
}

// A number field of the structure file that is not a number as written (read as 0 or as 1.23
// before, status 0) is refused naming the file, the line and the field, before any file is
// written; numbers in every written form, with standard deviations or a comment, still run.
TEST(QuevaltProgram, NumberFieldsAreReadAsWritten) {
    const std::string rutile = read_file(data("rutile.lkf"));
    auto with = [&](const std::string &from, const std::string &to) {
        std::string t = rutile;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    const std::string cell = "Cell 4.593700", ti = "Atom Ti    Ti+4    0.000000";
    for (const auto &[text, said] : std::vector<std::pair<std::string, std::string>>{
             {with(cell, "Cell e5"), "line 2: Cell: the field 'e5'"},
             {with(cell, "Cell 4.5937 ."), "line 2: Cell: the field '.'"},
             {with(ti, "Atom Ti    Ti+4    1.2.3"), "line 4: Atom: the field '1.2.3'"},
             {with(ti, "Atom Ti    Ti+4    0,0"), "line 4: Atom: the field '0,0'"},
             {rutile + "DMAX 3.2 2.5.0\n", "line 6: DMAX: the field '2.5.0'"},
             {rutile + "TOL 1e\n", "line 6: TOL: the field '1e'"},
             {with(ti, "Atom Ti    Ti+4    0.0000(1)") + "DMAX +3.2E0 2.5d0 ! limits\n", ""}}) {
        SCOPED_TRACE(said);
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file("r.lkf", text);
        const auto p = quevalt({"r"});
        if (said.empty()) {
            EXPECT_EQ(p.status, 0) << p.out;
            continue;
        }
        EXPECT_EQ(p.status, 1);
        EXPECT_EQ(lines_of(p.out).back(), " => r.lkf, " + said + " is not a number");
        EXPECT_FALSE(fs::exists("r.bvs"));
    }
}

// Coordinates that locate no atom are refused before anything is written: a number past the
// range of a real after a line that starts with ";" (only a CIF has text fields, and a fuzzed
// file went on to sums of NaN), and one so large that single precision keeps no fraction of
// it, so no place in the cell (its images' bins overflowed).
TEST(QuevaltProgram, CoordinatesThatLocateNoAtomAreRefused) {
    const std::string rutile = read_file(data("rutile.lkf"));
    const std::string ti = "Atom Ti    Ti+4    0.000000";
    for (const auto &[given, said] : std::vector<std::pair<std::string, std::string>>{
             {";\nAtom Ti    Ti+4    7777777777777777777777777777777777777777",
              " => r.lkf, line 5: Not a finite number: 7777777777777777777777777777777777777777"},
             {"Atom Ti    Ti+4    0.167e030",
              " => r.lkf: atom Ti: the coordinate 0.167000E+30 keeps no place in the cell"},
             {"Atom Ti    Ti+4    -8388608.0",
              " => r.lkf: atom Ti: the coordinate -0.838861E+07 keeps no place in the cell"},
             {"Atom Ti    Ti+4    8388607.0", ""}}) {
        SCOPED_TRACE(given);
        std::string text = rutile;
        text.replace(text.find(ti), ti.size(), given);
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file("r.lkf", text);
        const auto p = quevalt({"r"});
        if (said.empty()) {
            EXPECT_EQ(p.status, 0) << p.out;
            continue;
        }
        EXPECT_EQ(p.status, 1);
        EXPECT_EQ(lines_of(p.out).back(), said) << p.out;
        EXPECT_FALSE(fs::exists("r.bvs"));
    }
}

// Six numbers that span no volume are no cell, and a cell so thin or small that a sphere of
// the distance limit spans more than 10^5 cells is not searched (an angle of 900 degrees, found by
// the fuzzer, took minutes and every byte of memory). A cell with a translation shorter than 0.5 A
// is no structure (a cubic group on such a cell searched for half a minute). Brookite with
// beta = 170 degrees, or a c of 10^11 A, still runs.
TEST(QuevaltProgram, CellsThatSpanNoSearchableVolumeAreRefused) {
    const std::string brookite = read_file(data("brookite.lkf"));
    const std::string cell = "Cell 9.174000 5.449000 5.138000 90.0000 90.0000 90.0000";
    // The reader's refusal names the Cell line.
    const std::string bad = " => t.lkf, line 2: Bad cell parameters";
    const std::string thin =
        " => t.lkf: The cell is too thin to search distances up to  3.2000 angstroms: they "
        "span more than 100000 cells";
    // A translation shorter than any site puts every atom on its own images.
    const std::string lattice = " => t.lkf: the cell has a translation shorter than 0.5 "
                                "angstroms: every atom lies that close to its own images";
    for (const auto &[given, said] :
         std::vector<std::pair<std::string, std::string>>{{"9.174 5.449 5.138 90 900 90", bad},
                                                          {"9.174 5.449 5.138 90 180 90", bad},
                                                          {"9.174 5.449 5.138 120 120 120", bad},
                                                          {"9.174 5.449 5.138 30 60 90", bad},
                                                          {"0 5.449 5.138 90 90 90", bad},
                                                          {"-9.174 5.449 5.138 90 90 90", bad},
                                                          {"9.174 5.449 5.138 90 179.99 90", thin},
                                                          {"0.0001 5.449 5.138 90 90 90", lattice},
                                                          // 4a - c is 0.29434 A long (by hand).
                                                          {"1.48 5.449 5.64 90 0.9 90", lattice},
                                                          {"9.174 5.449 5.138 90 170 90", ""},
                                                          // Its bins along c were counted past int.
                                                          {"9.174 5.449 1.0e11 90 90 90", ""}}) {
        SCOPED_TRACE(given);
        lkrn_test::Scratch_Dir dir;
        std::string text = brookite;
        text.replace(text.find(cell), cell.size(), "Cell " + given);
        lkrn_test::write_file("t.lkf", text);
        const auto p = quevalt({"t"});
        if (said.empty()) {
            EXPECT_EQ(p.status, 0) << p.out;
            continue;
        }
        EXPECT_EQ(p.status, 1);
        std::string last = lines_of(p.out).back();
        last.erase(last.find_last_not_of(' ') + 1);
        EXPECT_EQ(last, said) << p.out;
        // A cell read is refused before the listing; a search fails in it, as a full one does.
        if (said == bad || said.find("translation") != std::string::npos)
            EXPECT_FALSE(fs::exists("t.bvs"));
        else
            EXPECT_NE(read_file("t.bvs").find(said.substr(11)), std::string::npos);
    }
}

// Atoms closer than 0.5 A share one site, their chemical occupancies (the file's times the
// general multiplicity over the site's) summing to one at most, or the file is refused naming
// two of them before anything is written: a pile of 1,001 atoms at one place (over five
// minutes before) and a split site filled twice among them. A split site filled once and a
// site shared by two species (La/Ca, the mixed-site test above) run.
TEST(QuevaltProgram, AtomsCloserThanAnySiteAreRefused) {
    const std::string head = "Title t\nCell 5.64 5.64 5.64 90 90 90\nSpgr F m -3 m\n";
    const std::string cl = "Atom Cl Cl-1 0.5 0.5 0.5 1.0\n";
    std::string pile = head;
    for (int i = 0; i < 1001; ++i)
        pile += "Atom Na" + std::to_string(i) + " Na+1 0 0 0 1.0\n";
    pile += cl;
    // Two O 0.282 A apart (0.05 of a) on the x axis of P 1, each with its occupancy.
    auto split = [](const std::string &occ) {
        return "Title s\nCell 5.64 5.64 5.64 90 90 90\nSpgr P 1\nAtom Na Na+1 0 0 0 0.5\n"
               "Atom O1 O-2 0.475 0.5 0.5 0.5 " +
               occ + "\nAtom O2 O-2 0.525 0.5 0.5 0.5 " + occ + "\n";
    };
    const std::string why = " angstroms apart: atoms closer than 0.5 angstroms must share one "
                            "site, their occupancies summing to one at most (here ";
    for (const auto &[text, said] : std::vector<std::pair<std::string, std::string>>{
             {pile, "atoms Na0 and Na1 are 0.0000" + why + "1001.000)"},
             {split("0.7"), "atoms O1 and O2 are 0.2820" + why + "1.400)"},
             // 0.05 A off the mirror y = 0 of P m: the atom and its image, 2 x 0.00887 x 5.64 =
             // 0.10005 A.
             {"Title m\nCell 5.64 5.64 5.64 90 90 90\nSpgr P m\nAtom K K+1 0.5 0.00887 0.5 "
              "0.5\n",
              "atom K and its own image are 0.1001" + why + "2.000)"},
             {split("0.5"), ""}}) {
        SCOPED_TRACE(said);
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file("t.lkf", text);
        const auto p = quevalt({"t"});
        if (said.empty()) {
            EXPECT_EQ(p.status, 0) << p.out;
            continue;
        }
        EXPECT_EQ(p.status, 1);
        EXPECT_EQ(lines_of(p.out).back(), " => t.lkf: " + said);
        EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator{}), 1);
    }
}
#endif

} // namespace

namespace {

// CsCl, a = 4.123 A: each ion has eight neighbours at a sqrt(3)/2 = 3.57062 A (by hand), beyond
// the default distance limit of 3.2 A. A DMAX line of one number is the distance limit; a run
// that finds no bond says so and fails; a DMAX line without a number, or with a limit that is
// not positive or above 20 A, is refused on one line naming the file and the line, before any
// file is written.
TEST(QuevaltProgram, DistanceLimitOfOneNumberNoBondAndRefusedLimits) {
    lkrn_test::Scratch_Dir dir;
    const std::string cscl = "Title CsCl\nCell 4.123 4.123 4.123 90 90 90\nSpgr P m -3 m\n"
                             "Atom Cs Cs+1 0 0 0 1.0\nAtom Cl Cl-1 0.5 0.5 0.5 1.0\n";
    lkrn_test::write_file("cscl.lkf", cscl + "DMAX 3.6\nDISTANCE\n");
    auto p = quevalt({"cscl"});
    ASSERT_EQ(p.status, 0) << p.out;
    const std::string listing = read_file("cscl.bvs");
    EXPECT_NE(listing.find("Distances less than  3.6000  to atom:  Cs"), std::string::npos);
    int bonds = 0;
    for (const std::string &l : lines_of(listing))
        if (l.find("( Cs   )-( Cl   ): ") != std::string::npos) {
            EXPECT_NEAR(std::stod(l.substr(l.find("): ") + 3, 8)), 4.123 * std::sqrt(3.0) / 2,
                        1e-5);
            ++bonds;
        }
    EXPECT_EQ(bonds, 8);

    lkrn_test::write_file("cscl.lkf", cscl + "DISTANCE\n");
    p = quevalt({"cscl"});
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(lines_of(p.out).back(),
              " => cscl.lkf: No bond found: no two atoms closer than DMAX = 3.2000 angstroms");
    EXPECT_EQ(p.out.find("Normal End"), std::string::npos);
    EXPECT_NE(read_file("cscl.bvs").find(" => No bond found"), std::string::npos);

    const std::string limits = "DMAX: the distance limit must be positive and no limit above "
                               "20.0 angstroms (a longer one makes the search too long)";
    for (const auto &[line, reason] : std::vector<std::pair<std::string, std::string>>{
             {"DMAX 25", limits},
             {"DMAX 3.6 20.5", limits},
             {"DMAX -1", limits},
             {"DMAX 0 0", limits},
             {"DMAX", "DMAX needs the distance limit in angstroms (and optionally the bond limit "
                      "of the angles)"},
             {"DMAX x", "DMAX needs the distance limit in angstroms (and optionally the bond "
                        "limit of the angles)"}}) {
        SCOPED_TRACE(line);
        fs::remove("cscl.bvs");
        lkrn_test::write_file("cscl.lkf", cscl + "DISTANCE\n" + line + "\n");
        p = quevalt({"cscl"});
        EXPECT_EQ(p.status, 1);
        EXPECT_EQ(lines_of(p.out).back(), " => cscl.lkf, line 7: " + reason);
        EXPECT_FALSE(fs::exists("cscl.bvs"));
    }
}

} // namespace

namespace {

// A structure file whose words are separated by tabs, as a hand-written file may be (its
// title as it stands).
std::string with_tabs(const std::string &text) {
    std::string out;
    for (const std::string &l : lines_of(text)) {
        if (lkrn_text::lower(l).starts_with("title")) {
            out += l + "\n";
            continue;
        }
        std::string t;
        for (std::size_t i = 0; i < l.size(); ++i)
            if (l[i] != ' ')
                t += l[i];
            else if (t.empty() || t.back() != '\t')
                t += '\t';
        out += t + "\n";
    }
    return out;
}

} // namespace

// An LKF file written with tabs between its words is read as with blanks: every structure of
// the fixtures (its cell, group, atoms and charges) gives the same listing. "Cell<tab>5.0356"
// gave no cell and "Spgr<tab>R -3 c" the group "-3 c".
TEST(QuevaltRun, TabsSeparateWordsAsBlanksDo) {
    lkrn_test::Scratch_Dir dir;
    int n = 0;
    for (const auto &entry : fs::directory_iterator(data(""))) {
        if (entry.path().extension() != ".lkf")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++n;
        const std::string text = read_file(entry.path());
        lkrn_test::write_file("s.lkf", text);
        Outcome plain = run({"s"});
        ASSERT_FALSE(plain.stopped) << plain.console;
        // The listing past its echo of the input file.
        const auto results = [] {
            const std::string l = read_file("s.bvs");
            return l.substr(std::min(l.find("Metric information"), l.size()));
        };
        const std::string listing = results();
        ASSERT_FALSE(listing.empty());
        lkrn_test::write_file("s.lkf", with_tabs(text));
        ASSERT_NE(read_file("s.lkf").find('\t'), std::string::npos);
        Outcome tabbed = run({"s"});
        ASSERT_FALSE(tabbed.stopped) << tabbed.console;
        EXPECT_EQ(results(), listing);
    }
    EXPECT_GE(n, 8);
}
