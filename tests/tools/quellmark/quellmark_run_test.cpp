// Whole runs of Quellmark as a process: the start-up paths, the solution files of several
// configurations, the CIF read back by gemmi's cell and atoms (through the library reader).
#include "tools/quellmark/quellmark.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/fixed_text.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tests/support/text_table.h"

namespace {

namespace fs = std::filesystem;
using lkrn_test::read_file;

std::string data(const std::string &name) {
    return std::string(LATKERN_TEST_DATA) + "/" + name;
}

void input(const std::string &code, const std::string &fixture, const std::string &lines) {
    lkrn_test::write_file(code + ".lkf", read_file(data(fixture)) + lines);
}

// The line number of the text at `at` of a job.
int line_at(const std::string &job, std::size_t at) {
    return 1 + static_cast<int>(std::count(job.begin(), job.begin() + static_cast<long>(at), '\n'));
}

// The fixture followed by `extra`, its first `from` replaced by `to`, written as code.lkf; the
// line of the replacement, or 0 where the text lacks `from`.
int edited_job(const std::string &code, const std::string &fixture, const std::string &from,
               const std::string &to, const std::string &extra) {
    std::string job = read_file(data(fixture)) + extra;
    const std::size_t at = job.find(from);
    if (at == std::string::npos)
        return 0;
    job.replace(at, from.size(), to);
    lkrn_test::write_file(code + ".lkf", job);
    return line_at(job, at);
}

lkrn_test::Process_Result quellmark(const std::vector<std::string> &args,
                                    const std::string &keys = "\n") {
    return lkrn_test::run_process(QUELLMARK_PATH, args, fs::current_path(), keys);
}

bool has(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

// A stop's message holds the reason, said once; the next line names the file and the line.
bool said_at(const std::string &out, const std::string &file, const std::string &where,
             const std::string &why) {
    const std::vector<std::string> l = lkrn_test::lines_of(out);
    int n = 0;
    bool placed = false;
    for (std::size_t i = 0; i < l.size(); ++i)
        if (l[i].find(why) != std::string::npos) {
            ++n;
            placed = i + 1 < l.size() && l[i + 1] == " => " + file + where;
        }
    return n == 1 && placed;
}

const std::string rutile_bvs = "OPTI bond-valence 1\n"
                               "KST_CMD conn Ti O 0 2.1 ! the viewer items\n"
                               "VARY XYZ O 0.2 0.4 0.01\n"
                               "SIM_ANN\n"
                               "TEMPARM 1.0 0.9 20\n"
                               "ALGOR_T 0 1 30 5 0.1\n"
                               "SEEDVAL 123\n";

// The final cost a listing gives after its line's head, or NaN where the line is missing.
double listed_cost(const std::string &listing,
                   const std::string &head = "with weight:   1.0000  Final Cost: ") {
    const std::size_t at = listing.find(head);
    return at == std::string::npos ? std::nan("") : std::stod(listing.substr(at + head.size(), 12));
}

TEST(QuellmarkProgram, StartUpPaths) {
    lkrn_test::Scratch_Dir dir;
    // No code, as a blank answer or at the end of the input, ends the run before any file
    // exists, and is no success.
    for (const auto &[keys, said] : std::vector<std::pair<std::string, std::string>>{
             {"\n", " => No file code given\n"}, {"", " => No file code given: end of input\n"}}) {
        const auto none = quellmark({}, keys);
        EXPECT_EQ(none.status, 1);
        EXPECT_TRUE(has(none.out, " => Code of the file xx.lkf (give xx): "));
        EXPECT_TRUE(has(none.out, said)) << none.out;
        EXPECT_TRUE(fs::is_empty(fs::current_path()));
    }

    auto p = quellmark({"abc"});
    EXPECT_EQ(p.status, 1);
    EXPECT_TRUE(said_at(p.out, "abc.lkf", "", " File: abc.cif (or .lkf) does'nt exist!")) << p.out;
    EXPECT_TRUE(has(p.out, " => Press <Enter> to finish ..."));
    EXPECT_TRUE(fs::exists("abc.out"));

    // Structure files that cannot be read: their message, naming the file or followed by it.
    for (const auto &[text, reason] : std::vector<std::pair<std::string, std::string>>{
             {"", "The file bad.lkf contains nothing"}, {"zzz 1 2\n", "Bad Cell Parameters..."}}) {
        lkrn_test::write_file("bad.lkf", text);
        p = quellmark({"bad"});
        EXPECT_EQ(p.status, 1);
        EXPECT_TRUE(has(p.out, reason + "\n")) << p.out;
        EXPECT_EQ(p.out.find("bad.lkf"), p.out.rfind("bad.lkf")) << p.out;
        EXPECT_EQ(read_file("bad.lkf"), text);
    }

    input("abc", "quevalt/rutile.lkf", rutile_bvs);
    for (const std::string arg : {"abc", "abc.lkf"}) {
        fs::remove("abc_sol.lkf");
        p = quellmark({arg});
        EXPECT_EQ(p.status, 0) << p.out;
        EXPECT_FALSE(has(p.out, "(give xx)"));
        EXPECT_TRUE(has(p.out, " Results in File: abc.out"));
        EXPECT_TRUE(fs::exists("abc_sol.lkf"));
    }
    const std::string listing = read_file("abc.out");
    for (const std::string part :
         {"= Cost functions to be minimized =", "SIMULATED ANNEALING CONDITIONS", "INITIAL STATE",
          "FINAL STATE", "= Final Cost of minimized functions =", "  CPU-Time: "})
        EXPECT_TRUE(has(listing, part)) << part;
    EXPECT_TRUE(fs::exists("summary.bvs"));
    EXPECT_TRUE(fs::exists("abc_gen.cif"));
    EXPECT_TRUE(fs::exists("abc.kst"));
    const auto vesta = lkrn_test::lines_of(read_file("abc.vesta"));
    ASSERT_GT(vesta.size(), 15u);
    EXPECT_EQ(vesta[15], "  1  Ti O 0 2.1  0  1  0  0  1");
}

TEST(QuellmarkProgram, SeveralConfigurationsWriteOneFileEach) {
    lkrn_test::Scratch_Dir dir;
    std::string lines = rutile_bvs;
    lines.replace(lines.find("ALGOR_T 0 1"), 11, "ALGOR_T 0 3");
    input("abc", "quevalt/rutile.lkf", lines);
    const auto p = quellmark({"abc"});
    EXPECT_EQ(p.status, 0) << p.out;
    EXPECT_FALSE(fs::exists("abc_sol.lkf"));
    for (const std::string f : {"abc_sol01.lkf", "abc_sol02.lkf", "abc_sol03.lkf"}) {
        ASSERT_TRUE(fs::exists(f)) << f;
        lkrn_quellmark::Cell_Type cell;
        lkrn_quellmark::Space_Group_Type spg;
        lkrn_quellmark::Atom_List_Type atoms;
        lkrn_structure_files::ERR_Form = false;
        lkrn_structure_files::Read_Structure_File(f, cell, spg, atoms, "LKF");
        EXPECT_FALSE(lkrn_structure_files::ERR_Form) << f;
        ASSERT_EQ(atoms.Natoms, 2);
        // O stays on its (x, x, 0) site inside the limits.
        const auto &o = atoms.Atom[1].X;
        EXPECT_FLOAT_EQ(o[0], o[1]);
        EXPECT_GE(o[0], 0.2f);
        EXPECT_LE(o[0], 0.4f);
        EXPECT_TRUE(has(read_file(f), "  Configuration # "));
    }
}

namespace {
// Two coordinates equal but for whole cells.
bool same_coordinate(float a, float b) {
    const float d = std::fabs(a - b);
    return std::fabs(d - std::round(d)) < 2e-4f;
}
} // namespace

// An atom whose site ties z to y while x is free, or y to half of x, is moved by the
// annealing only along its site: the solution keeps the ties and the site's occupancy.
TEST(QuellmarkProgram, AnnealedAtomsStayOnTheirSites) {
    struct Case {
        const char *cell, *group, *xyz;
        float occ; // site multiplicity / general multiplicity (International Tables)
        bool (*on_site)(const lkrn_vec3::Vec3 &);
    };
    const Case cases[] = {
        // z,x,x of 24m
        {"4.0 4.0 4.0 90 90 90", "P m -3 m", "0.48 0.05 0.05", 0.5f,
         [](const lkrn_vec3::Vec3 &x) { return same_coordinate(x[1], x[2]); }},
        // x,-x,-x of 4e
        {"4.0 4.0 4.0 90 90 90", "P -4 3 m", "0.2226 0.7774 0.7774", 4.0f / 24.0f,
         [](const lkrn_vec3::Vec3 &x) {
             return same_coordinate(x[1], x[2]) && same_coordinate(x[0], -x[1]);
         }},
        // 2x,x,0 of 6l
        {"5.0 5.0 3.0 90 90 120", "P 6/m m m", "0.40 0.20 0.0", 0.25f,
         [](const lkrn_vec3::Vec3 &x) {
             return same_coordinate(x[0], 2 * x[1]) && same_coordinate(x[2], 0);
         }},
        // x,y,y of 6h on rhombohedral axes
        {"5.0 5.0 5.0 80 80 80", "R -3 m :R", "0.4117 0.1271 0.1271", 0.5f,
         [](const lkrn_vec3::Vec3 &x) { return same_coordinate(x[1], x[2]); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.group);
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file("abc.lkf", std::string("Title  site\nCell ") + c.cell + "\nSpgr " +
                                             c.group +
                                             "\nAtom Ti    Ti+4    0.0 0.0 0.0 0.4\n"
                                             "Atom O     O-2     " +
                                             c.xyz + " 0.4\n" +
                                             "OPTI bond-valence 1\n"
                                             "VARY XYZ O 0.1 0.9 0.01\n"
                                             "SIM_ANN\nTEMPARM 1.0 0.9 20\n"
                                             "ALGOR_T 0 1 30 5 0.1\nSEEDVAL 123\n");
        const auto p = quellmark({"abc"});
        ASSERT_EQ(p.status, 0) << p.out;
        lkrn_quellmark::Cell_Type cell;
        lkrn_quellmark::Space_Group_Type spg;
        lkrn_quellmark::Atom_List_Type atoms;
        lkrn_structure_files::ERR_Form = false;
        lkrn_structure_files::Read_Structure_File("abc_sol.lkf", cell, spg, atoms, "LKF");
        ASSERT_FALSE(lkrn_structure_files::ERR_Form);
        ASSERT_EQ(atoms.Natoms, 2);
        const auto &o = atoms.Atom[1];
        EXPECT_TRUE(c.on_site(o.X)) << o.X[0] << " " << o.X[1] << " " << o.X[2];
        EXPECT_NEAR(o.Occ, c.occ, 1e-5);
    }
}

TEST(QuellmarkProgram, MissingObservationFileDeselectsAndGoesOn) {
    lkrn_test::Scratch_Dir dir;
    std::string lines = rutile_bvs;
    lines.replace(0, 19, "OPTI bond-valence 1 fobs-fcal 1\nHKL-OBS missing.int");
    input("abc", "quevalt/rutile.lkf", lines);
    const auto p = quellmark({"abc"});
    EXPECT_EQ(p.status, 0) << p.out;
    EXPECT_TRUE(has(p.out, " => No hkl-file (or wrong name!) has been provided! "));
    EXPECT_TRUE(fs::exists("abc_sol.lkf"));
    const std::string listing = read_file("abc.out");
    const std::size_t final_costs = listing.find("= Final Cost of minimized functions =");
    ASSERT_NE(final_costs, std::string::npos);
    EXPECT_EQ(listing.find("Cost(Fobs-Fcal)", final_costs), std::string::npos);
}

// A run left with no cost term would anneal a constant and report where it stopped as the
// solution: refused with status 1, naming the line whose file is missing or the OPTI line.
// With a term left the run goes on (above). The line is where the text was put.
TEST(QuellmarkProgram, NoCostFunctionLeftIsRefused) {
    const std::string anneal = "SIM_ANN\nTEMPARM 1.0 0.9 5\nALGOR_T 0 1 5 5 0.1\nSEEDVAL 7\n";
    struct Case {
        std::string fixture, lines, marker, why;
    };
    const std::vector<Case> cases{
        {"quevalt/pbso4.lkf", "OPTI fobs-fcal 1\nHKL-OBS missing.hkl\nVARY X_S 0.03 0.1 0.005\n",
         "HKL-OBS", "the file missing.hkl of HKL-OBS is not found"},
        {"quevalt/rutile.lkf", "OPTI f2obs-f2cal 1\nVARY XYZ O 0.2 0.4 0.01\n", "",
         "no HKL-OBS line"},
        {"quevalt/hematite.lkf",
         "OPTI powder_profile 1\nHKL-OBS h.hkl\nPROFILE-OBS none.spr\nVARY Z_Fe 0.3 0.4 0.01\n",
         "PROFILE-OBS", "the file none.spr of PROFILE-OBS is not found"},
        {"quevalt/rutile.lkf", "OPTI bond_valance 1\nVARY XYZ O 0.2 0.4 0.01\n", "OPTI",
         "no cost term on the OPTI line"},
        {"quevalt/hematite.lkf", "VARY Z_Fe 0.3 0.4 0.01\n", "", "no OPTI line"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        lkrn_test::Scratch_Dir dir;
        // The profile case needs its observations: h k l F sigma of hematite's 0 1 2.
        lkrn_test::write_file("h.hkl", "   0   1   2   10.0   1.0\n");
        input("n", c.fixture, c.lines + anneal);
        const std::string job = read_file("n.lkf");
        const std::string where =
            c.marker.empty() ? "" : ", line " + std::to_string(line_at(job, job.find(c.marker)));
        const auto p = quellmark({"n"});
        EXPECT_EQ(p.status, 1) << p.out;
        EXPECT_TRUE(has(p.out, " => No cost function to minimise: " + c.why + "\n")) << p.out;
        EXPECT_TRUE(said_at(p.out, "n.lkf", where, "No cost function to minimise: " + c.why))
            << p.out;
        EXPECT_FALSE(has(p.out, "Normal End"));
        EXPECT_FALSE(fs::exists("n_sol.lkf"));
    }
}

// A structure the reader refuses is named at its line, in three structures.
TEST(QuellmarkProgram, RefusedStructureLinesAreNamed) {
    struct Case {
        std::string fixture, from, to, why;
    };
    const std::vector<Case> cases{
        {"quevalt/rutile.lkf", "Spgr P 42/m n m", "Spgr P 42/m n q",
         "The symbol: Q is not allowed"},
        {"quevalt/pbso4.lkf", "Cell 8.464680 5.388000 6.946780 90.0000 90.0000 90.0000",
         "Cell 8.464680 5.388000", "Bad Cell Parameters..."},
        {"quevalt/hematite.lkf", "Atom O     O-2     0.305900   0.000000   0.250000",
         "Atom O     O-2     0.305900", "Error reading Coordinates of atom:O"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.to);
        lkrn_test::Scratch_Dir dir;
        const int line = edited_job("s", c.fixture, c.from, c.to, rutile_bvs);
        ASSERT_GT(line, 0) << c.from;
        const auto p = quellmark({"s"});
        EXPECT_EQ(p.status, 1) << p.out;
        EXPECT_TRUE(said_at(p.out, "s.lkf", ", line " + std::to_string(line), c.why)) << p.out;
    }
}

// Atoms with a bond-valence restraint value are left out of C5: with both, nothing is left.
TEST(QuellmarkProgram, BondValenceRestraintsReachTheTerm) {
    lkrn_test::Scratch_Dir dir;
    input("abc", "quevalt/rutile.lkf", rutile_bvs + "BVS_RESTR 1 1\n");
    const auto p = quellmark({"abc"});
    EXPECT_EQ(p.status, 0) << p.out;
    EXPECT_TRUE(has(read_file("abc.out"), "C5=Sum{|q-BVS|/tot_Atoms}, with weight:   1.0000  "
                                          "Final Cost:       0.0000"));
}

// A BVS_RESTR line that does not give one integer per atom stops the run at its line: the
// atoms it means to leave out of C5 would count in it.
TEST(QuellmarkProgram, UnreadableBondValenceRestraintsStopTheRun) {
    for (const std::string values : {"1", "1 x", "1 0.5", "one two"}) {
        SCOPED_TRACE(values);
        lkrn_test::Scratch_Dir dir;
        const std::string fixture = read_file(data("quevalt/rutile.lkf"));
        input("abc", "quevalt/rutile.lkf", rutile_bvs + "BVS_RESTR " + values + "\n");
        const auto p = quellmark({"abc"});
        EXPECT_EQ(p.status, 1) << p.out;
        const int line = line_at(fixture, fixture.size()) + 7;
        EXPECT_TRUE(said_at(p.out, "abc.lkf", ", line " + std::to_string(line),
                            "BVS_RESTR: one integer for each of the 2 atoms does not read"))
            << p.out;
        EXPECT_FALSE(fs::exists("abc_sol.lkf"));
    }
}

// The restraints file is found by its name as written, whatever the file system's case rules.
TEST(QuellmarkProgram, RestraintsFileByItsNameAsWritten) {
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("TiO_Restr.txt", "DFIX 1.95 0.01 Ti O\n");
    std::string lines = rutile_bvs;
    lines.replace(0, 19, "OPTI dis-restr 1\n  restr_file  TiO_Restr.txt ! made by hand");
    input("abc", "quevalt/rutile.lkf", lines);
    auto p = quellmark({"abc"});
    EXPECT_EQ(p.status, 0) << p.out;
    const std::string listing = read_file("abc.out");
    const std::size_t final_costs = listing.find("= Final Cost of minimized functions =");
    ASSERT_NE(final_costs, std::string::npos);
    EXPECT_NE(listing.find("Cost(dis-restr)", final_costs), std::string::npos);

    fs::remove("TiO_Restr.txt");
    p = quellmark({"abc"});
    EXPECT_EQ(p.status, 1);
    EXPECT_TRUE(has(p.out, "TiO_Restr.txt")) << p.out;
    EXPECT_TRUE(has(p.out, " => Press <Enter> to finish ..."));
}

// A code or restraint instruction that does not read ends the reading of those after it:
// the run stops before the annealing, naming the file and the line of the instruction, and
// writes no solution. Any group and setting, in the job or in the restraints file.
TEST(QuellmarkProgram, CodeInstructionsThatDoNotReadStopTheRun) {
    struct Case {
        std::string fixture, codes, why;
        int line; // of the instruction within `codes`, from 1
    };
    const std::string tail = "SIM_ANN\nTEMPARM 1.0 0.9 20\nALGOR_T 0 1 30 5 0.1\nSEEDVAL 123\n";
    const std::vector<Case> cases{
        {"quevalt/rutile.lkf",
         "VARY XYZ O 0.2 0.4 0.01\nVARY OCC Ti 0.5 1.0 0.01 x\nVARY BISO Ti 0.1 1.0 0.01\n",
         "Atom label not found for Ti 0.5 1.0 0.01 x", 2},
        {"quevalt/pbso4.lkf", "VARY XYZ O1 0.2 0.4 0.01\nVARY XYZ Th_L_O2\n",
         "Code-name not found for Th_L_O2", 2},
        {"quevalt/hematite.lkf", "VARY XYZ O 0.2 0.4 0.01\nVARY OCC 0.1 0.2 0.3 1 5\n",
         "Only numbers in 0.1 0.2 0.3 1 5", 2},
        {"quevalt/pbso4.lkf", "FIX\nVARY XYZ O1 0.2 0.4 0.01\n", "Option not defined", 1},
        {"quevalt/hematite.lkf",
         "VARY XYZ O 0.2 0.4 0.01\nEQUAL X_O Y_Q\nVARY BISO Fe 0.1 1.0 0.01\n",
         "Atom label not found for Y_Q", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture + ": " + c.codes);
        lkrn_test::Scratch_Dir dir;
        const std::string fixture = read_file(data(c.fixture));
        input("a", c.fixture, "OPTI bond-valence 1\n" + c.codes + tail);
        const int line = line_at(fixture, fixture.size()) + c.line;
        const auto p = quellmark({"a"});
        EXPECT_EQ(p.status, 1) << p.out;
        EXPECT_TRUE(said_at(p.out, "a.lkf", ", line " + std::to_string(line), c.why)) << p.out;
        EXPECT_FALSE(has(p.out, "Normal End"));
        EXPECT_FALSE(fs::exists("a_sol.lkf"));
        EXPECT_FALSE(fs::exists("a_gen.cif"));
    }

    // In the restraints file, named by its own name and line.
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("r.txt", "DFIX 1.95 0.01 Ti O\nVARY XYZ Q 0.2 0.4\n");
    input("a", "quevalt/rutile.lkf",
          "OPTI dis-restr 1\nRESTR_FILE r.txt\nVARY XYZ O 0.2 0.4 0.01\n" + tail);
    const auto p = quellmark({"a"});
    EXPECT_EQ(p.status, 1) << p.out;
    EXPECT_TRUE(said_at(p.out, "r.txt", ", line 2", "Atom label not found for Q 0.2 0.4")) << p.out;
    EXPECT_FALSE(fs::exists("a_sol.lkf"));
}

std::vector<double> reference_values(const std::string &name) {
    static const auto table = test_support::read_text_table("quellmark/references.txt", '|');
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

// |F| of the GSAS-II neutron refinement (cctbx), annealed from the Wyckoff positions.
TEST(QuellmarkProgram, PbSO4AgainstCctbxStructureFactors) {
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(data("quellmark/pbso4_fobs.hkl"), "pbso4_fobs.hkl");
    input("pb", "quellmark/pbso4_start.lkf",
          "OPTI fobs-fcal\n"
          "HKL-OBS pbso4_fobs.hkl\n"
          "VARY X_Pb 0.16 0.22 0.005  Z_Pb 0.14 0.20 0.005\n"
          "VARY X_S 0.03 0.10 0.005  Z_S 0.65 0.72 0.005\n"
          "VARY X_O1 -0.13 -0.06 0.005  Z_O1 0.56 0.63 0.005\n"
          "VARY X_O2 0.15 0.22 0.005  Z_O2 0.51 0.58 0.005\n"
          "VARY X_O3 0.05 0.12 0.005  Y_O3 -0.01 0.06 0.005  Z_O3 0.77 0.84 0.005\n"
          "SIM_ANN\nTEMPARM 2.0 0.9 40\nALGOR_T 0 1 200 10 0.1\nSEEDVAL 146\n");
    const auto p = quellmark({"pb"});
    ASSERT_EQ(p.status, 0) << p.out;
    lkrn_quellmark::Cell_Type cell;
    lkrn_quellmark::Space_Group_Type spg;
    lkrn_quellmark::Atom_List_Type atoms;
    lkrn_structure_files::ERR_Form = false;
    lkrn_structure_files::Read_Structure_File("pb_sol.lkf", cell, spg, atoms, "LKF");
    ASSERT_FALSE(lkrn_structure_files::ERR_Form);
    ASSERT_EQ(atoms.Natoms, 5);
    for (const auto &a : atoms.Atom) {
        const std::vector<double> x = reference_values("pbso4_" + a.Label);
        ASSERT_EQ(x.size(), 3u) << a.Label;
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(a.X[i], x[i], 0.005) << a.Label << " " << i;
    }
    // The final agreement of C1, in percent.
    const std::string listing = read_file("pb.out");
    EXPECT_LT(listed_cost(listing, "Sum|Fobs-Fcal|/Sum|Fobs|, with weight:   1.0000  Final Cost: "),
              2.0);
    // The reflection list's R-factor line says the same.
    const std::string r_line = "  =>  R-Factor(%) (Sum {|Fo-Fc|}/Sum{|Fo|} = ";
    const std::size_t r = listing.find(r_line);
    ASSERT_NE(r, std::string::npos);
    EXPECT_NE(listing.find("    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)"),
              std::string::npos);
    EXPECT_LT(std::stod(listing.substr(r + r_line.size(), 12)), 2.0);
}

// The shipped example runs as the README says: "Quellmark pbso4sa" in a copy of
// examples/pbso4sa/ anneals the Wyckoff positions onto the GSAS-II refined ones (cctbx's).
TEST(QuellmarkProgram, ShippedPbSO4ExampleRunsAsTheReadmeSays) {
    lkrn_test::Scratch_Dir dir;
    const fs::path example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4sa";
    for (const auto &f : fs::directory_iterator(example))
        fs::copy_file(f.path(), f.path().filename());
    const auto p = quellmark({"pbso4sa"});
    ASSERT_EQ(p.status, 0) << p.out;
    EXPECT_TRUE(has(p.out, " Results in File: pbso4sa.out"));
    lkrn_quellmark::Cell_Type cell;
    lkrn_quellmark::Space_Group_Type spg;
    lkrn_quellmark::Atom_List_Type atoms;
    lkrn_structure_files::ERR_Form = false;
    lkrn_structure_files::Read_Structure_File("pbso4sa_sol.lkf", cell, spg, atoms, "LKF");
    ASSERT_FALSE(lkrn_structure_files::ERR_Form);
    ASSERT_EQ(atoms.Natoms, 5);
    for (const auto &a : atoms.Atom) {
        const std::vector<double> x = reference_values("pbso4_" + a.Label);
        ASSERT_EQ(x.size(), 3u) << a.Label;
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(a.X[i], x[i], 0.005) << a.Label << " " << i;
    }
}

// An empty, cut or damaged observation list is refused on one line naming the file and the line
// that does not read (counted by hand), never refined to R = 0; no solution is written.
TEST(QuellmarkProgram, EmptyOrCutObservationsAreRefused) {
    lkrn_test::Scratch_Dir dir;
    const std::string fobs = read_file(data("quellmark/pbso4_fobs.hkl"));
    std::istringstream in(fobs);
    std::string first_three, l;
    for (int i = 0; i < 3 && std::getline(in, l); ++i)
        first_three += l + "\n";
    struct Case {
        const char *what;
        std::string text;
        std::string last_line;
    };
    const Case cases[] = {
        {"empty", "", " => obs.hkl: No reflection in the file: obs.hkl"},
        {"blank lines only", "\n\n", " => obs.hkl: No reflection in the file: obs.hkl"},
        {"cut in its fourth line", first_three + "   1   2",
         " => obs.hkl, line 4: Error reading the reflection (h k l F sigma) at line 4 of the "
         "file: obs.hkl"},
        {"a word for F", first_three + "\n   1   2   0    abc  1.000\n",
         " => obs.hkl, line 5: Error reading the reflection (h k l F sigma) at line 5 of the "
         "file: obs.hkl"},
        // An index the lists cannot write; one at the end of int wrapped round in the
        // symmetry arithmetic.
        {"an index past the lists' columns", first_three + "   1   2 -2147483648  5.0  1.000\n",
         " => obs.hkl, line 4: An index beyond 999 in the reflection at line 4 of the file: "
         "obs.hkl"},
        {"an index of 1000", first_three + "\n1000 0 0  5.0  1.000\n",
         " => obs.hkl, line 5: An index beyond 999 in the reflection at line 5 of the file: "
         "obs.hkl"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        lkrn_test::write_file("obs.hkl", c.text);
        input("pb", "quellmark/pbso4_start.lkf",
              "OPTI fobs-fcal\nHKL-OBS obs.hkl\nVARY X_Pb 0.16 0.22 0.005\n"
              "SIM_ANN\nTEMPARM 2.0 0.9 5\nALGOR_T 0 1 20 10 0.1\nSEEDVAL 146\n");
        const auto p = quellmark({"pb"});
        EXPECT_EQ(p.status, 1);
        const auto lines = lkrn_test::lines_of(p.out);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_TRUE(has(p.out, "\n" + c.last_line + "\n")) << p.out;
        EXPECT_FALSE(fs::exists("pb_sol.lkf"));
    }
}

// The bond-valence term counts each cation's bonds out to its ionic radius plus the anion's:
// PbSO4's Pb has ten O within 20 % of 1.19 + 1.40 A and 3.2 A. Only a displacement parameter
// varies, so the listed sums are those of the GSAS-II structure, against numpy's, whichever
// atom's parameter it is: the one-atom updates of the neighbour lists keep the bonds of the
// atoms out of the varied one's reach (S lies farther than 3.2 A from Pb). The final cost is
// C5 of those sums, 100 sum m|q - V| / sum m, with the multiplicities of P n m a (Pb, S, O1
// and O2 on 4c, O3 on 8d).
TEST(QuellmarkProgram, PbSO4BondValenceShellsAgainstNumpy) {
    lkrn_test::Scratch_Dir dir;
    const auto table = test_support::read_text_table("quevalt/references.txt", '|');
    struct Site {
        const char *atom;
        double charge;
        int mult;
    };
    const Site sites[] = {{"Pb", 2, 4}, {"S", 6, 4}, {"O1", 2, 4}, {"O2", 2, 4}, {"O3", 2, 8}};
    for (const char *varied : {"Pb", "S", "O1"}) {
        SCOPED_TRACE(std::string("varied: ") + varied);
        input("pb", "quevalt/pbso4.lkf",
              std::string("OPTI bond-valence 1\nVARY BISO ") + varied +
                  " 0.5 3.0 0.1\nSIM_ANN\nTEMPARM 1.0 0.9 20\nALGOR_T 0 1 30 5 0.1\n"
                  "SEEDVAL 123\n");
        const auto p = quellmark({"pb"});
        ASSERT_EQ(p.status, 0) << p.out;
        const std::vector<std::string> listing = lkrn_test::lines_of(read_file("pb.out"));
        double deviation = 0;
        for (const Site &site : sites) {
            SCOPED_TRACE(site.atom);
            std::istringstream ref;
            for (const auto &row : table)
                if (row.size() == 2 && row[0] == std::string("pbso4_tol20_bvs_") + site.atom)
                    ref.str(row[1]);
            double sum = 0;
            int bonds = 0;
            ASSERT_TRUE(ref >> sum >> bonds);
            deviation += site.mult * std::abs(site.charge - sum);
            // " Coordination number:    10 ... for atom: Pb", then the sum four lines below.
            const std::string tail = std::string("for atom: ") + site.atom;
            std::size_t i = 0;
            while (i < listing.size() &&
                   !(has(listing[i], " Coordination number:") &&
                     lkrn_text::trim(listing[i].substr(listing[i].find("for atom:"))) == tail))
                ++i;
            ASSERT_LT(i + 4, listing.size());
            EXPECT_EQ(std::stoi(listing[i].substr(22, 5)), bonds);
            ASSERT_TRUE(has(listing[i + 4], "Sums:")) << listing[i + 4];
            EXPECT_NEAR(std::stod(listing[i + 4].substr(listing[i + 4].find("Sums:") + 5)), sum,
                        1e-3);
        }
        const std::string text = read_file("pb.out");
        EXPECT_NEAR(
            listed_cost(text, "C5=Sum{|q-BVS|/tot_Atoms}, with weight:   1.0000  Final Cost: "),
            100 * deviation / 24, 2e-3);
    }
}

// An annealer that refuses its conditions (one Monte Carlo cycle a temperature) evaluates
// nothing: the run stops with its message and writes no solution, in place of final costs of
// 0 and atoms without bonds.
TEST(QuellmarkProgram, RefusedAnnealingConditionsStopTheRun) {
    lkrn_test::Scratch_Dir dir;
    input("pb", "quevalt/pbso4.lkf",
          "OPTI bond-valence 1\nVARY BISO Pb 0.5 3.0 0.1\n"
          "SIM_ANN\nTEMPARM 1.0 0.9 1\nALGOR_T 0 1 1 1 0.1\nSEEDVAL 123\n");
    const auto p = quellmark({"pb"});
    EXPECT_EQ(p.status, 1);
    EXPECT_TRUE(has(p.out, " Too small value for the number of MCcycles/Temp : PROVIDE a number > "
                           "1 for variable: NM_CYCL\n => Error setting Simulated Annealing "
                           "conditions\n"))
        << p.out;
    EXPECT_FALSE(has(p.out, "Normal End"));
    EXPECT_FALSE(fs::exists("pb_sol.lkf"));
    const std::string listing = read_file("pb.out");
    EXPECT_TRUE(has(listing, " => Error setting Simulated Annealing conditions\n Too small value"));
    EXPECT_FALSE(has(listing, "= Final Cost of minimized functions ="));
}

// An annealing line that does not read is named at its line; a missing one names the file.
TEST(QuellmarkProgram, UnreadableAnnealingLinesAreNamed) {
    struct Case {
        std::string fixture, from, to, why, oxygen = "O";
    };
    const std::string temparm = "Unable to set Simulated Annealing conditions (Error in line: "
                                "TemParM T_ini anneal num_temps num_therm)";
    const std::string algor = "Unable to set Simulated Annealing conditions (Error in line: "
                              "Algor_T  nalgor  num_conf  nm_cycl   num_therm)";
    const std::vector<Case> cases{
        {"quevalt/rutile.lkf", "TEMPARM 1.0 0.9 20", "TEMPARM 1.0 O.9 20", temparm},
        {"quevalt/pbso4.lkf", "ALGOR_T 0 1 30 5 0.1", "ALGOR_T 0 1 thirty 5 0.1", algor, "O1"},
        {"quevalt/hematite.lkf", "ALGOR_T 0 1 30 5 0.1", "ALGOR_T 0 1", algor},
        {"quevalt/rutile.lkf", "TEMPARM 1.0 0.9 20\n", "", temparm},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture + ": " + c.to);
        lkrn_test::Scratch_Dir dir;
        // The VARY line names an atom of the fixture: one that does not read stops the run.
        std::string lines = rutile_bvs;
        lines.replace(lines.find("XYZ O "), 6, "XYZ " + c.oxygen + " ");
        const int line = edited_job("a", c.fixture, c.from, c.to, lines);
        ASSERT_GT(line, 0) << c.from;
        const std::string where = c.to.empty() ? "" : ", line " + std::to_string(line);
        const auto p = quellmark({"a"});
        EXPECT_EQ(p.status, 1) << p.out;
        EXPECT_TRUE(said_at(p.out, "a.lkf", where, c.why)) << p.out;
        EXPECT_FALSE(fs::exists("a_sol.lkf"));
    }
}

// A TEMPARM line that leaves no temperature to anneal at is refused naming the line and the
// value, before any move: the start would be reported as the solution.
TEST(QuellmarkProgram, TemperaturesThatAnnealNothingAreRefused) {
    lkrn_test::Scratch_Dir dir;
    const std::vector<std::pair<std::string, std::string>> cases{
        {"TEMPARM 0 0 0", "the number of temperatures 0 is not at least 1"},
        {"TEMPARM 1.0 0.9 -3", "the number of temperatures -3 is not at least 1"},
        {"TEMPARM 0 0.9 20", "the initial temperature 0.00000000 is not positive"},
        {"TEMPARM -2 0.9 20", "the initial temperature -2.00000000 is not positive"},
        {"TEMPARM 1.0 0 20", "the annealing factor 0.00000000 is not positive"},
    };
    const auto line = lkrn_test::lines_of(read_file(data("quevalt/rutile.lkf"))).size() + 5;
    for (const auto &[temparm, why] : cases) {
        SCOPED_TRACE(temparm);
        std::string lines = rutile_bvs;
        lines.replace(lines.find("TEMPARM 1.0 0.9 20"), 18, temparm);
        input("t", "quevalt/rutile.lkf", lines);
        const auto p = quellmark({"t"});
        EXPECT_EQ(p.status, 1) << p.out;
        EXPECT_TRUE(
            has(p.out, " => t.lkf, line " + std::to_string(line) + ": TEMPARM: " + why + "\n"))
            << p.out;
        EXPECT_FALSE(has(p.out, "Normal End"));
        EXPECT_FALSE(fs::exists("t_sol.lkf"));
    }
}

} // namespace

namespace {

// The anti-bump table of the listing, column for column: n i7, 8x, dmin f8.4, power i11,
// 9x, species, 9x, species.
TEST(QuellmarkProgram, AntiBumpTableByteForByte) {
    lkrn_test::Scratch_Dir dir;
    std::string lines = rutile_bvs;
    lines.replace(0, 19, "OPTI anti_bump 1\ndamin Ti O 1.8 6\nDAMIN O  O  2.5 12");
    input("abc", "quevalt/rutile.lkf", lines);
    const auto p = quellmark({"abc"});
    ASSERT_EQ(p.status, 0) << p.out;
    const std::string table = "\n"
                              " =>   Anti-Bump relations:     2\n"
                              " => Repulsion of the form: (dmin/d)**power \n"
                              " \n"
                              "   N.A-Bump   Minimal-Distance   Power    Species1  Species2\n"
                              " ===========================================================\n"
                              "      1          1.8000          6         Ti         O \n"
                              "      2          2.5000         12         O          O \n";
    EXPECT_NE(read_file("abc.out").find(table), std::string::npos) << read_file("abc.out");
}

// Rutile of the real data, charges Ti+4 and O-2, O x refined against C5 alone: the minimum of
// a numpy scan of the same bond-valence cost (scripts/fixtures/make_quellmark_scan_references.py).
// The CIF of the solution reads in gemmi with the same cell and atoms.
TEST(QuellmarkProgram, RutileBondValenceAgainstNumpyScanAndCifInGemmi) {
    lkrn_test::Scratch_Dir dir;
    input("abc", "quellmark/rutile_amcsd.lkf",
          "OPTI bond-valence 1\nVARY XYZ O 0.26 0.34 0.01\n"
          "SIM_ANN\nTEMPARM 1.0 0.9 40\nALGOR_T 0 1 100 10 0.1\nSEEDVAL 146\n");
    const auto p = quellmark({"abc"});
    ASSERT_EQ(p.status, 0) << p.out;
    const auto table = test_support::read_text_table("quellmark/scan_references.txt", '|');
    double x_min = -1;
    for (const auto &row : table)
        if (row.size() == 2 && row[0] == "rutile_bvs_x")
            x_min = std::stod(row[1]);
    lkrn_quellmark::Cell_Type cell;
    lkrn_quellmark::Space_Group_Type spg;
    lkrn_quellmark::Atom_List_Type atoms;
    lkrn_structure_files::ERR_Form = false;
    lkrn_structure_files::Read_Structure_File("abc_sol.lkf", cell, spg, atoms, "LKF");
    ASSERT_FALSE(lkrn_structure_files::ERR_Form);
    ASSERT_EQ(atoms.Natoms, 2);
    EXPECT_NEAR(atoms.Atom[1].X[0], x_min, 0.002);
    EXPECT_FLOAT_EQ(atoms.Atom[1].X[1], atoms.Atom[1].X[0]);

    if (lkrn_test::run_process("/usr/bin/python3", {"-c", "import gemmi"}, fs::current_path())
            .status != 0)
        GTEST_SKIP() << "python3-gemmi is not installed";
    const std::string script = "import gemmi\n"
                               "st = gemmi.read_small_structure('abc_gen.cif')\n"
                               "c = st.cell\n"
                               "print(c.a, c.b, c.c, c.alpha, c.beta, c.gamma)\n"
                               "for s in st.sites:\n"
                               "    print(s.label, s.fract.x, s.fract.y, s.fract.z, s.occ)\n";
    const auto g = lkrn_test::run_process("/usr/bin/python3", {"-c", script}, fs::current_path());
    ASSERT_EQ(g.status, 0) << g.out;
    std::istringstream in(g.out);
    double v[6];
    for (double &x : v)
        in >> x;
    const double expected_cell[6] = {4.5937, 4.5937, 2.9587, 90, 90, 90};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(v[i], expected_cell[i], 1e-4) << i;
    for (const auto &a : atoms.Atom) {
        std::string label;
        double x, y, z, occ;
        ASSERT_TRUE(in >> label >> x >> y >> z >> occ) << g.out;
        EXPECT_EQ(label, a.Label);
        EXPECT_NEAR(x, a.X[0], 1e-5);
        EXPECT_NEAR(y, a.X[1], 1e-5);
        EXPECT_NEAR(z, a.X[2], 1e-5);
        EXPECT_NEAR(occ, 1.0, 1e-5);
    }
}

// A structure whose group is given by its operators (SYMM lines) has its CIF name the group
// those operators make, where its symbol gives them in their setting and origin: gemmi, which
// goes by the symbol, then puts as many atoms in the cell as cctbx does from the operators
// ("?" was written for every such group, and gemmi read the block as P 1). Orthorhombic in its
// standard and in another setting, origin choice 2, a tetragonal group, and quartz in an origin
// no table names, which keeps "?".
TEST(QuellmarkProgram, CifOfAGroupOfOperatorsNamesItsSymbol) {
    if (lkrn_test::run_process("/usr/bin/python3", {"-c", "import gemmi, iotbx.cif"},
                               fs::current_path())
            .status != 0)
        GTEST_SKIP() << "python3-gemmi or python3-cctbx is not installed";
    struct Case {
        const char *hm, *cell, *ops;
    };
    const Case cases[] = {
        {"'P n m a'", "8.48 5.398 6.958 90 90 90",
         "x,y,z 1/2-x,1/2+y,1/2+z x,1/2-y,z 1/2-x,-y,1/2+z -x,-y,-z 1/2+x,1/2-y,1/2-z -x,1/2+y,-z "
         "1/2+x,y,1/2-z"},
        {"'P b n m'", "8.48 5.398 6.958 90 90 90",
         "x,y,z x+1/2,-y+1/2,-z -x+1/2,y+1/2,-z+1/2 -x,-y,z+1/2 -x,-y,-z -x-1/2,y-1/2,z "
         "x-1/2,-y-1/2,z-1/2 x,y,-z-1/2"},
        {"'P n n n:2'", "8.48 5.398 6.958 90 90 90",
         "x,y,z x,-y+1/2,-z+1/2 -x+1/2,y,-z+1/2 -x+1/2,-y+1/2,z -x,-y,-z -x,y-1/2,z-1/2 "
         "x-1/2,-y,z-1/2 x-1/2,y-1/2,-z"},
        {"'P 42/m n m'", "8.48 8.48 6.958 90 90 90",
         "x,y,z -y+1/2,x+1/2,z+1/2 y+1/2,-x+1/2,z+1/2 x+1/2,-y+1/2,-z+1/2 -x+1/2,y+1/2,-z+1/2 "
         "-x,-y,z y,x,-z -y,-x,-z -x,-y,-z y-1/2,-x-1/2,-z-1/2 -y-1/2,x-1/2,-z-1/2 "
         "-x-1/2,y-1/2,z-1/2 x-1/2,-y-1/2,z-1/2 x,y,-z -y,-x,z y,x,z"},
        {"?", "4.916 4.916 5.4054 90 90 120",
         "x,y,z y,x,2/3-z -y,x-y,2/3+z -x,-x+y,1/3-z -x+y,-x,1/3+z x-y,-y,-z"},
    };
    const std::string script = "import sys, gemmi, iotbx.cif\n"
                               "st = gemmi.read_small_structure(sys.argv[1])\n"
                               "xs = list(iotbx.cif.reader(file_path=sys.argv[1])"
                               ".build_crystal_structures().values())[0]\n"
                               "print(len(st.get_all_unit_cell_sites()),"
                               " xs.expand_to_p1().scatterers().size())\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hm);
        lkrn_test::Scratch_Dir dir;
        std::string job = "Title  by operators\nCell " + std::string(c.cell) + "\n";
        std::istringstream ops(c.ops);
        for (std::string op; ops >> op;)
            job += "SYMM " + op + "\n";
        job += "Atom Pb Pb+2 0.1882 0.25 0.167 1.0\nAtom S S+6 0.063 0.25 0.686 1.0\n"
               "Atom O1 O-2 -0.095 0.25 0.6 1.0\nAtom O3 O-2 0.085 0.026 0.806 1.0\n"
               "OPTI bond-valence 1\nVARY XYZ O3 0.08 0.09 0.01\nSIM_ANN\nTEMPARM 1.0 0.9 5\n"
               "ALGOR_T 0 1 20 10 0.1\nSEEDVAL 146\n";
        lkrn_test::write_file("g.lkf", job);
        const auto p = quellmark({"g"});
        ASSERT_EQ(p.status, 0) << p.out;
        const std::string cif = read_file("g_gen.cif");
        EXPECT_TRUE(has(cif, "_symmetry_space_group_name_H-M       " + std::string(c.hm) + "\n"))
            << cif.substr(0, 900);
        if (std::string(c.hm) == "?")
            continue;
        const auto g =
            lkrn_test::run_process("/usr/bin/python3", {"-c", script, "g_gen.cif"}, dir.path());
        ASSERT_EQ(g.status, 0) << g.out;
        std::istringstream in(g.out);
        int by_symbol = 0, by_operators = 0;
        ASSERT_TRUE(in >> by_symbol >> by_operators) << g.out;
        EXPECT_EQ(by_symbol, by_operators);
    }
}

// A move of one anisotropic term reaches the structure factors: annealed alone from a wrong
// start, each term returns to the value of the cctbx structure factors (site-symmetric U_ij,
// Biso 0), read back from the solution beside the fixture's true values.
TEST(QuellmarkProgram, AnisotropicTermsAnnealOntoTheirObservations) {
    struct Case {
        const char *structure, *from, *to, *vary;
        int atom, term; // the term moved: 0-based atom and U index (11 22 33 12 13 23)
    };
    const Case cases[] = {
        {"rutile", "0.005000 0.005000 0.003500 -0.001500", "0.005000 0.005000 0.003500 0.001000",
         "B12_O -0.003 0.003 0.0002", 1, 3},
        {"rutile", "0.006000 0.006000 0.004000", "0.006000 0.006000 0.008000",
         "B33_Ti 0.0 0.02 0.0005", 0, 2},
        {"corundum", "U_ij 0.004500 0.003600", "U_ij 0.009000 0.003600", "B11_O 0.0 0.02 0.0005", 1,
         0},
        {"corundum", "0.003000 0.003000 0.004000", "0.003000 0.003000 0.001000",
         "B33_Al 0.0 0.002 0.00005", 0, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.vary);
        lkrn_test::Scratch_Dir dir;
        const std::string start = std::string("quellmark/") + c.structure + "_anis_start.lkf";
        fs::copy_file(data(std::string("quellmark/") + c.structure + "_anis_fobs.hkl"), "obs.hkl");
        ASSERT_NE(edited_job("abc", start, c.from, c.to,
                             std::string("OPTI fobs-fcal\nHKL-OBS obs.hkl\nVARY ") + c.vary +
                                 "\nSIM_ANN\nTEMPARM 1.0 0.9 25\nALGOR_T 0 1 40 10 0.1\n"
                                 "SEEDVAL 7\n"),
                  0);
        const auto p = quellmark({"abc"});
        ASSERT_EQ(p.status, 0) << p.out;
        lkrn_quellmark::Cell_Type cell;
        lkrn_quellmark::Space_Group_Type spg;
        lkrn_quellmark::Atom_List_Type truth, atoms;
        lkrn_structure_files::ERR_Form = false;
        lkrn_structure_files::Read_Structure_File(data(start), cell, spg, truth, "LKF");
        lkrn_structure_files::Read_Structure_File("abc_sol.lkf", cell, spg, atoms, "LKF");
        ASSERT_FALSE(lkrn_structure_files::ERR_Form);
        ASSERT_EQ(atoms.Natoms, truth.Natoms);
        const auto t = static_cast<std::size_t>(c.term);
        const auto &want = truth.Atom[static_cast<std::size_t>(c.atom)].U;
        const auto &got = atoms.Atom[static_cast<std::size_t>(c.atom)].U;
        EXPECT_NEAR(got[t], want[t], 0.02 * std::fabs(want[t])) << want[t];
        const std::string listing = read_file("abc.out");
        EXPECT_LT(
            listed_cost(listing, "Sum|Fobs-Fcal|/Sum|Fobs|, with weight:   1.0000  Final Cost: "),
            0.05);
    }
}

// The reflection list's agreement is that of the term whose scale it shows: F2 against the
// scale times Fc2 when C0 alone is selected, |F| against the scale times |Fc| for C1. Each
// run starts off the answer and the R-factor line must repeat the final cost.
TEST(QuellmarkProgram, ReflectionListAgreesWithTheCostOfItsKind) {
    struct Case {
        const char *structure, *from, *to, *vary, *term;
        bool squared;
    };
    const Case cases[] = {
        {"corundum", "0.35216", "0.33000", "Z_Al 0.30 0.40 0.005", "f2obs-f2cal", true},
        {"rutile", "0.30478   0.30478", "0.28000   0.28000", "XYZ O 0.2 0.4 0.005", "f2obs-f2cal",
         true},
        {"rutile", "0.30478   0.30478", "0.28000   0.28000", "XYZ O 0.2 0.4 0.005", "fobs-fcal",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.structure) + " " + c.term);
        lkrn_test::Scratch_Dir dir;
        std::istringstream in(
            read_file(data(std::string("quellmark/") + c.structure + "_anis_fobs.hkl")));
        std::ostringstream obs;
        int h, k, l;
        double f, sigma;
        while (in >> h >> k >> l >> f >> sigma)
            obs << h << ' ' << k << ' ' << l << ' ' << (c.squared ? f * f : f) << ' ' << sigma
                << '\n';
        lkrn_test::write_file("obs.hkl", obs.str());
        ASSERT_NE(edited_job("abc", std::string("quellmark/") + c.structure + "_anis_start.lkf",
                             c.from, c.to,
                             std::string("OPTI ") + c.term + "\nHKL-OBS obs.hkl\nVARY " + c.vary +
                                 "\nSIM_ANN\nTEMPARM 1.0 0.9 25\nALGOR_T 0 1 40 10 0.1\n"
                                 "SEEDVAL 7\n"),
                  0);
        const auto p = quellmark({"abc"});
        ASSERT_EQ(p.status, 0) << p.out;
        const std::string listing = read_file("abc.out");
        const double cost = listed_cost(listing);
        EXPECT_LT(cost, 0.05);
        const std::string r_head = "  =>  R-Factor(%) (Sum {|Fo-Fc|}/Sum{|Fo|} = ";
        const std::size_t r = listing.find(r_head);
        ASSERT_NE(r, std::string::npos);
        EXPECT_NEAR(std::stod(listing.substr(r + r_head.size(), 12)), cost, 1e-4);
    }
}

// X-ray structure factors take the anomalous terms of the wavelength given, and none without
// one: at the true structure each run repeats cctbx's |F| (it1992, Sasaki f' f'' at Cu
// K-alpha1), also when a powder list without a header gives no wavelength of its own.
TEST(QuellmarkProgram, XrayWavelengthAsGivenAgainstCctbx) {
    struct Case {
        const char *structure, *observations, *lines;
    };
    const Case cases[] = {
        {"rutile_xray.lkf", "rutile_xray_fobs.hkl",
         "RADI x-ray\nOPTI fobs-fcal\nVARY X_O 0.30478 0.304781 0.0000001\n"},
        {"nacl_xray.lkf", "nacl_xray_fobs.hkl",
         "RADI x-ray\nOPTI fobs-fcal\nVARY B_Na 1.6 1.6000001 0.0000001\n"},
        {"rutile_xray.lkf", "rutile_xray_cu_groups.hkl",
         "RADI x-ray\nWAVE 1.5406\nOPTI fofc-powder\nVARY X_O 0.30478 0.304781 0.0000001\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.observations);
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(data(std::string("quellmark/") + c.observations), "obs.hkl");
        input("abc", std::string("quellmark/") + c.structure,
              std::string(c.lines) + "HKL-OBS obs.hkl\nSIM_ANN\nTEMPARM 1.0 0.9 2\n"
                                     "ALGOR_T 0 1 10 5 0.1\nSEEDVAL 11\n");
        const auto p = quellmark({"abc"});
        ASSERT_EQ(p.status, 0) << p.out;
        const std::string listing = read_file("abc.out");
        EXPECT_LT(listed_cost(listing), 0.02);
    }
}

// A restrained atom's symmetry code reads as operator n, or n with the translation digits abc,
// written n.abc or n_abc: both forms give the images gemmi builds for PbSO4. A code that names
// no operator of the group, or does not read, stops the run naming the file and the line.
TEST(QuellmarkProgram, RestraintSymmetryCodesInEachForm) {
    const std::string anneal = "VARY B_Pb 1.4212 1.42121 0.000001\nSIM_ANN\nTEMPARM 1.0 0.9 2\n"
                               "ALGOR_T 0 1 10 5 0.1\nSEEDVAL 11\n";
    {
        lkrn_test::Scratch_Dir dir;
        input("abc", "quevalt/pbso4.lkf",
              "OPTI dis-restr 1 ang-restr 1\n"
              "DFIX 1.50 0.01 S O3_7.555 S O3_7_555\n"
              "dfix 1.50 S O3_4.554 S O3_4_554\n"
              "AFIX 109.5 1.0 O3 S O3_7_555\n" +
                  anneal);
        const auto p = quellmark({"abc"});
        ASSERT_EQ(p.status, 0) << p.out;
        // The calculated values of the restraint rows, in order.
        std::vector<double> calc;
        std::istringstream in(read_file("abc.out"));
        for (std::string line; std::getline(in, line);) {
            const bool distance = line.rfind("     ", 0) == 0 && line.size() == 10 + 28 + 48;
            const bool angle = line.rfind("     ", 0) == 0 && line.size() == 10 + 42 + 48;
            if (distance || angle)
                calc.push_back(std::stod(line.substr(line.size() - 36, 12)));
        }
        const double d7 = reference_values("dfix_S_O3_7.555").at(0);
        const double d4 = reference_values("dfix_S_O3_4.554").at(0);
        const double a7 = reference_values("afix_O3_S_O3_7.555").at(0);
        const std::vector<double> want = {d7, d7, d4, d4, a7};
        ASSERT_EQ(calc.size(), want.size()) << read_file("abc.out");
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(calc[i], want[i], i < 4 ? 2e-5 : 2e-3) << i;
    }
    const struct {
        const char *line, *code;
    } refused[] = {
        {"DFIX 1.50 0.01 S O3_7.555 S O3_9.555", "9.555"},
        {"DFIX 1.50 S O3_7.55", "7.55"},
        {"AFIX 109.5 O3 S O3_x", "x"},
        {"TFIX 60 O1 S O3 O3_0_555", "0_555"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.line);
        lkrn_test::Scratch_Dir dir;
        input("abc", "quevalt/pbso4.lkf",
              std::string("OPTI dis-restr 1 ang-restr 1 tor-restr 1\n") + r.line + "\n" + anneal);
        const int at = line_at(read_file("abc.lkf"), read_file("abc.lkf").find(r.line));
        const auto p = quellmark({"abc"});
        EXPECT_NE(p.status, 0);
        EXPECT_TRUE(
            said_at(p.out, "abc.lkf", ", line " + std::to_string(at),
                    std::string("The symmetry code ") + r.code + " names no operator 1 to 8"))
            << p.out;
        EXPECT_FALSE(fs::exists("abc_sol.lkf"));
    }
}

// A parameter that EQUAL ties to fields of several atoms moves them all: the final cost and the
// restraint values listed are those of the structure written. The solution evaluated afresh
// (a run whose one parameter cannot move, so every call recomputes everything) gives the same
// |F| agreement; the S-O2 distance is the hand value of the orthorhombic cell.
TEST(QuellmarkProgram, ParametersTiedAcrossAtomsMoveThemAll) {
    const std::string anneal = "SIM_ANN\nTEMPARM 1.0 0.9 15\nALGOR_T 0 1 30 10 0.1\nSEEDVAL 11\n";
    const std::string fixed = "VARY B_Pb 1.4212 1.42121 0.000001\nSIM_ANN\nTEMPARM 1.0 0.9 2\n"
                              "ALGOR_T 0 1 10 5 0.1\nSEEDVAL 11\n";
    const char *ties[] = {"VARY B_O1 0.5 3.0 0.1\nEQUAL B_O1 B_O2 B_O3\n",
                          "VARY Z_O1 0.55 0.65 0.005\nEQUAL Z_O1 Z_O2\n",
                          "VARY X_O1 -0.13 -0.06 0.005\nEQUAL X_O1 X_O3 -1.0\n",
                          // one atom, both parts: its position and its B
                          "VARY Z_O1 0.55 0.65 0.005\nEQUAL Z_O1 B_O1 3.0\n"};
    for (const char *tie : ties) {
        SCOPED_TRACE(tie);
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(data("quellmark/pbso4_fobs.hkl"), "obs.hkl");
        input("pb", "quellmark/pbso4_start.lkf",
              std::string("OPTI fobs-fcal\nHKL-OBS obs.hkl\n") + tie + anneal);
        const auto p = quellmark({"pb"});
        ASSERT_EQ(p.status, 0) << p.out;
        const double cost = listed_cost(read_file("pb.out"));
        lkrn_test::write_file("again.lkf", read_file("pb_sol.lkf") +
                                               "OPTI fobs-fcal\nHKL-OBS obs.hkl\n" + fixed);
        ASSERT_EQ(quellmark({"again"}).status, 0);
        EXPECT_NEAR(cost, listed_cost(read_file("again.out")), 2e-3);
    }
    lkrn_test::Scratch_Dir dir;
    input("pb", "quellmark/pbso4_start.lkf",
          "OPTI dis-restr\nDFIX 1.47 0.01 S O2\nVARY Z_O1 0.55 0.65 0.005\nEQUAL Z_O1 Z_O2\n" +
              anneal);
    ASSERT_EQ(quellmark({"pb"}).status, 0);
    lkrn_quellmark::Cell_Type cell;
    lkrn_quellmark::Space_Group_Type spg;
    lkrn_quellmark::Atom_List_Type atoms;
    lkrn_structure_files::ERR_Form = false;
    lkrn_structure_files::Read_Structure_File("pb_sol.lkf", cell, spg, atoms, "LKF");
    ASSERT_FALSE(lkrn_structure_files::ERR_Form);
    const auto &S = atoms.Atom[1].X;
    const auto &O2 = atoms.Atom[3].X;
    const double abc[3] = {8.464680, 5.388000, 6.946780};
    double d2 = 0;
    for (int i = 0; i < 3; ++i)
        d2 += std::pow((S[i] - O2[i]) * abc[i], 2);
    const std::string listing = read_file("pb.out");
    const std::string row = "     1    S             O2            ";
    const std::size_t at = listing.find(row);
    ASSERT_NE(at, std::string::npos) << listing;
    EXPECT_NEAR(std::stod(listing.substr(at + row.size() + 12, 12)), std::sqrt(d2), 2e-4);
}

// With the limits of every refined parameter equal the annealer would move nothing and report
// the start as the solution: refused naming the VARY line, in a single- and a
// multi-configuration run; one parameter with a range left is annealed.
TEST(QuellmarkProgram, NoParameterFreeToMoveIsRefused) {
    const struct {
        const char *vary, *algor;
        bool refused;
    } cases[] = {
        {"VARY XYZ O", "ALGOR_T 0 1 30 5 0.1", true},
        {"VARY X_O 0.3 0.3 0.01", "ALGOR_T 0 1 30 5 0.1", true},
        {"VARY X_O 0.3 0.3 0.01", "ALGOR_T 0 3 30 5 0.1", true},
        {"VARY X_O 0.3 0.3 0.01  B_O 0.2 0.6 0.05", "ALGOR_T 0 1 30 5 0.1", false},
    };
    const auto line = lkrn_test::lines_of(read_file(data("quevalt/rutile.lkf"))).size() + 3;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.vary) + " / " + c.algor);
        lkrn_test::Scratch_Dir dir;
        std::string lines = rutile_bvs;
        lines.replace(lines.find("VARY XYZ O 0.2 0.4 0.01"), 23, c.vary);
        lines.replace(lines.find("ALGOR_T 0 1 30 5 0.1"), 20, c.algor);
        input("t", "quevalt/rutile.lkf", lines);
        const auto p = quellmark({"t"});
        EXPECT_EQ(p.status, c.refused ? 1 : 0) << p.out;
        EXPECT_EQ(
            said_at(p.out, "t.lkf", ", line " + std::to_string(line), "No parameter free to move"),
            c.refused)
            << p.out;
        EXPECT_EQ(has(p.out, "Normal End"), !c.refused);
    }
}

// Observations that sum to nothing agree to 0 % with every configuration: the run is refused
// naming the file, for the |F| and the F^2 cost; one observed value is enough to anneal.
TEST(QuellmarkProgram, ObservationsThatSumToNothingAreRefused) {
    lkrn_test::Scratch_Dir dir;
    std::string zero, one;
    int n = 0;
    for (const std::string &l : lkrn_test::lines_of(read_file(data("quellmark/pbso4_fobs.hkl")))) {
        std::istringstream in(l);
        int h, k, m;
        double f, sigma;
        if (!(in >> h >> k >> m >> f >> sigma))
            continue;
        char row[64];
        std::snprintf(row, sizeof row, "%4d%4d%4d%12.4f%8.3f\n", h, k, m, 0.0, sigma);
        zero += row;
        std::snprintf(row, sizeof row, "%4d%4d%4d%12.4f%8.3f\n", h, k, m, n++ == 5 ? f : 0.0,
                      sigma);
        one += row;
    }
    const struct {
        const char *cost;
        const std::string *list;
        bool refused;
    } cases[] = {
        {"fobs-fcal", &zero, true},
        {"f2obs-f2cal", &zero, true},
        {"fobs-fcal", &one, false},
    };
    const auto line = lkrn_test::lines_of(read_file(data("quellmark/pbso4_start.lkf"))).size() + 2;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.cost) + (c.refused ? " on zeros" : " on one value"));
        fs::remove("pb_sol.lkf");
        lkrn_test::write_file("obs.hkl", *c.list);
        input("pb", "quellmark/pbso4_start.lkf",
              std::string("OPTI ") + c.cost +
                  "\nHKL-OBS obs.hkl\nVARY X_Pb 0.16 0.22 0.005\n"
                  "SIM_ANN\nTEMPARM 2.0 0.9 5\nALGOR_T 0 1 20 10 0.1\nSEEDVAL 146\n");
        const auto p = quellmark({"pb"});
        EXPECT_EQ(p.status, c.refused ? 1 : 0) << p.out;
        EXPECT_EQ(said_at(p.out, "pb.lkf", ", line " + std::to_string(line),
                          "No observed intensity in obs.hkl: the agreement with the "
                          "observations cannot be formed"),
                  c.refused)
            << p.out;
        EXPECT_EQ(fs::exists("pb_sol.lkf"), !c.refused);
    }
}

// Reversed limits would draw and clip outside the range given, and a step 0 where the steps
// come from the VARY lines (ALGOR_T 1 or 2) leaves the parameter where it started: both are
// refused naming the VARY line. A step 0 with steps from the range (ALGOR_T 0), or on a
// parameter fixed by equal limits, is annealed.
TEST(QuellmarkProgram, ReversedLimitsAndStillStepsAreRefused) {
    const struct {
        const char *vary, *algor, *message;
    } cases[] = {
        {"VARY X_O 0.4 0.2 0.01", "ALGOR_T 0 1 30 5 0.1",
         "X_O: lower limit 0.4000 above the upper limit 0.2000"},
        {"VARY X_O 0.4 0.2 0.01", "ALGOR_T 0 3 30 5 0.1",
         "X_O: lower limit 0.4000 above the upper limit 0.2000"},
        {"VARY X_O 0.2 0.4 0.0", "ALGOR_T 2 1 30 5 0.1",
         "X_O: step 0 with the steps of the VARY lines (ALGOR_T 2), the annealing cannot move it"},
        {"VARY X_O 0.2 0.4 0.0", "ALGOR_T 1 3 30 5 0.1",
         "X_O: step 0 with the steps of the VARY lines (ALGOR_T 1), the annealing cannot move it"},
        {"VARY X_O 0.2 0.4 0.0", "ALGOR_T 0 1 30 5 0.1", nullptr},
        {"VARY X_O 0.3 0.3 0.0  B_O 0.2 0.6 0.05", "ALGOR_T 2 1 30 5 0.1", nullptr},
    };
    const auto line = lkrn_test::lines_of(read_file(data("quevalt/rutile.lkf"))).size() + 3;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.vary) + " / " + c.algor);
        lkrn_test::Scratch_Dir dir;
        std::string lines = rutile_bvs;
        lines.replace(lines.find("VARY XYZ O 0.2 0.4 0.01"), 23, c.vary);
        lines.replace(lines.find("ALGOR_T 0 1 30 5 0.1"), 20, c.algor);
        input("t", "quevalt/rutile.lkf", lines);
        const auto p = quellmark({"t"});
        const bool refused = c.message != nullptr;
        EXPECT_EQ(p.status, refused ? 1 : 0) << p.out;
        if (refused) {
            EXPECT_TRUE(said_at(p.out, "t.lkf", ", line " + std::to_string(line), c.message))
                << p.out;
        }
        EXPECT_EQ(has(p.out, "Normal End"), !refused);
        EXPECT_EQ(fs::exists("t_sol.lkf") || fs::exists("t_sol01.lkf"), !refused);
    }
}

// The powder scale is fitted on the group sums that the observed values are compared with:
// a reflection named by two lines (equivalents or Friedel mates, in one group or in two)
// counts in each, so the true structure still agrees with the cctbx groups.
TEST(QuellmarkProgram, PowderGroupsNamingEquivalentsAgreeAtTheTruth) {
    struct Case {
        const char *structure, *observations, *lines, *from, *to;
    };
    const char *rutile = "RADI x-ray\nWAVE 1.5406\nOPTI fofc-powder\n"
                         "VARY X_O 0.30478 0.304781 0.0000001\n";
    const char *nacl = "RADI x-ray\nOPTI fofc-powder\nVARY B_Na 1.6 1.6000001 0.0000001\n";
    const Case cases[] = {
        // (1 -1 0) joins the group of (1 1 0), whose sum doubles
        {"rutile_xray.lkf", "rutile_xray_cu_groups.hkl", rutile, "   1   1   0     38.0709",
         "   1  -1   0 0 1 0\n   1   1   0     76.1418"},
        // (0 1 1), equivalent of (1 0 1), as a group of its own
        {"rutile_xray.lkf", "rutile_xray_cu_groups.hkl", rutile, "   2   0   0     14.7932",
         "   0   1   1  24.5236 1 0\n   2   0   0     14.7932"},
        // a Friedel mate in its own group
        {"rutile_xray.lkf", "rutile_xray_cu_groups.hkl", rutile, "   2   0   0     14.7932",
         "  -1  -1   0  38.0709 1 0\n   2   0   0     14.7932"},
        // cubic F: (0 0 -2) joins the group of (0 2 0), whose sum doubles
        {"nacl_xray.lkf", "nacl_xray_fobs.hkl", nacl, "   0   2   0     81.9642",
         "   0   0  -2 0 1\n   0   2   0     163.9284"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.to);
        lkrn_test::Scratch_Dir dir;
        std::string obs = read_file(data(std::string("quellmark/") + c.observations));
        const std::size_t at = obs.find(c.from);
        ASSERT_NE(at, std::string::npos);
        obs.replace(at, std::string(c.from).size(), c.to);
        // Lines of five values close groups of one with the code 0.
        std::istringstream in(obs);
        std::string groups;
        for (std::string line; std::getline(in, line);) {
            std::istringstream w(line);
            int n = 0;
            for (std::string word; w >> word;)
                ++n;
            groups += line + (n == 5 ? " 0\n" : "\n");
        }
        lkrn_test::write_file("obs.hkl", groups);
        input("abc", std::string("quellmark/") + c.structure,
              std::string(c.lines) + "HKL-OBS obs.hkl\nSIM_ANN\nTEMPARM 1.0 0.9 2\n"
                                     "ALGOR_T 0 1 10 5 0.1\nSEEDVAL 11\n");
        const auto p = quellmark({"abc"});
        ASSERT_EQ(p.status, 0) << p.out;
        const std::string listing = read_file("abc.out");
        EXPECT_LT(listed_cost(listing), 0.02);
        const std::string r_head = "  =>  R-Factor(%) (Sum {|Gobs-Sum{|Fc|}}/Sum{Gobs} = ";
        const std::size_t r = listing.find(r_head);
        ASSERT_NE(r, std::string::npos);
        EXPECT_LT(std::stod(listing.substr(r + r_head.size(), 12)), 0.02);
    }
}

// A 0 0 0 record ends a list of observations (the SHELX HKLF terminator): F(000) is no
// observation, and what follows it is not read. The measured NaCl intensities give the F2
// agreement cctbx finds with the SHELXL structure; |F| and powder lists with a terminator and
// text after it agree with their cctbx values at the true structure.
TEST(QuellmarkProgram, ZeroIndicesEndTheObservations) {
    struct Case {
        const char *structure, *observations, *trailer, *lines;
        double cost, tolerance;
    };
    double nacl = -1;
    for (const auto &row : test_support::read_text_table("quellmark/hklf_references.txt", '|'))
        if (row.size() == 2 && row[0] == "nacl_hklf_c0")
            nacl = std::stod(row[1]);
    const Case cases[] = {
        {nullptr, "single_crystal/NaCl.hkl", "",
         "RADI x-ray\nWAVE 0.71073\nOPTI f2obs-f2cal\nVARY B_Na 1.68099 1.680991 0.0000001\n", nacl,
         2e-3},
        {"quellmark/rutile_xray.lkf", "quellmark/rutile_xray_fobs.hkl",
         "   0   0   0  0 0\n  1 1\n",
         "RADI x-ray\nOPTI fobs-fcal\nVARY X_O 0.30478 0.304781 0.0000001\n", 0, 0.02},
        {"quellmark/rutile_xray.lkf", "quellmark/rutile_xray_cu_groups.hkl",
         "   0   0   0  0 0 0\n   1   1   0  99.0 1 0\n",
         "RADI x-ray\nWAVE 1.5406\nOPTI fofc-powder\nVARY X_O 0.30478 0.304781 0.0000001\n", 0,
         0.02},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.observations);
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file("obs.hkl", read_file(data(c.observations)) + c.trailer);
        const std::string structure =
            c.structure ? read_file(data(c.structure))
                        : "Title  NaCl, SHELXL-2016 (hikari)\nCell 5.641087 5.641087 5.641087 "
                          "90 90 90\nSpgr F m -3 m\nAtom Cl Cl 0 0 0 1.41570\n"
                          "Atom Na Na 0.5 0 0 1.68099\n";
        lkrn_test::write_file("abc.lkf", structure + c.lines +
                                             "HKL-OBS obs.hkl\nSIM_ANN\nTEMPARM 1.0 0.9 2\n"
                                             "ALGOR_T 0 1 10 5 0.1\nSEEDVAL 11\n");
        const auto p = quellmark({"abc"});
        ASSERT_EQ(p.status, 0) << p.out;
        const std::string listing = read_file("abc.out");
        EXPECT_NEAR(listed_cost(listing), c.cost, c.tolerance);
        EXPECT_FALSE(has(listing, "   0   0   0"));
    }
}

// The reflection list keeps each number apart, whatever its size: the measured NaCl
// intensities (up to 10^6) give differences of -10^4 that F12.5 ran into the |Fc| column,
// and sigmas of 0.01 give differences over sigma of 10^6 that it lost to asterisks. Each
// row reads back as ten numbers, its last the ratio of the two before it.
TEST(QuellmarkProgram, ReflectionListKeepsEachNumberApart) {
    for (const bool tiny_sigmas : {false, true}) {
        SCOPED_TRACE(tiny_sigmas ? "sigmas of 0.01" : "measured sigmas");
        lkrn_test::Scratch_Dir dir;
        std::string obs;
        for (std::string line : lkrn_test::lines_of(read_file(data("single_crystal/NaCl.hkl")))) {
            if (tiny_sigmas && line.size() >= 28)
                line.replace(20, 8, "    0.01");
            obs += line + "\n";
        }
        lkrn_test::write_file("obs.hkl", obs);
        lkrn_test::write_file(
            "abc.lkf", "Title  NaCl, SHELXL-2016 (hikari)\nCell 5.641087 5.641087 5.641087 "
                       "90 90 90\nSpgr F m -3 m\nAtom Cl Cl 0 0 0 1.41570\n"
                       "Atom Na Na 0.5 0 0 1.68099\nRADI x-ray\nWAVE 0.71073\nOPTI f2obs-f2cal\n"
                       "VARY B_Na 1.68099 1.680991 0.0000001\nHKL-OBS obs.hkl\nSIM_ANN\n"
                       "TEMPARM 1.0 0.9 2\nALGOR_T 0 1 10 5 0.1\nSEEDVAL 11\n");
        const auto p = quellmark({"abc"});
        ASSERT_EQ(p.status, 0) << p.out;
        const std::vector<std::string> listing = lkrn_test::lines_of(read_file("abc.out"));
        const auto head = std::find_if(listing.begin(), listing.end(), [](const std::string &l) {
            return l.rfind("   H   K   L   Mult  SinTh/Lda    |Fobs|", 0) == 0;
        });
        ASSERT_NE(head, listing.end());
        int rows = 0;
        double largest = 0;
        for (auto l = head + 2; l != listing.end() && l->rfind("  =>", 0) != 0; ++l, ++rows) {
            ASSERT_EQ(l->size(), 89u) << *l;
            ASSERT_EQ(l->find('*'), std::string::npos) << *l;
            for (std::size_t column = 17; column < 89; column += 12)
                ASSERT_EQ((*l)[column], ' ') << *l;
            std::istringstream in(*l);
            std::vector<double> v;
            for (double x; in >> x;)
                v.push_back(x);
            ASSERT_TRUE(in.eof()) << *l;
            ASSERT_EQ(v.size(), 10u) << *l;
            EXPECT_NEAR(v[9], v[8] / std::max(1e-4, v[6]), 1e-4 * std::fabs(v[9]) + 1e-4) << *l;
            largest = std::max(largest, std::fabs(v[9]));
        }
        EXPECT_GT(rows, 1000);
        if (tiny_sigmas)
            EXPECT_GT(largest, 1e6);
    }
}

// A solution run again as the next job: the atoms the job does not move come out as they
// went in, line for line, on structures of other groups and tensor kinds (each run added a
// blank to an atom's "#" note, whose end the 40-character cut then lost, and moved a tensor
// term a float step a run).
TEST(QuellmarkProgram, ASolutionRunAgainKeepsTheAtomsItHolds) {
    struct Case {
        const char *what, *structure;
    };
    const Case cases[] = {
        {"rutile, a U_ij tensor",
         "Title  rutile\nCell 4.5937 4.5937 2.9587 90 90 90\nSpgr P 42/m n m\n"
         "Atom Ti Ti+4 0.0 0.0 0.0 0.4 1.0 # Ti site, neutrons 1991\n"
         "U_ij 0.00579 0.00579 0.0041 -0.00029687768 0 0\n"
         "Atom O O-2 0.30478 0.30478 0.0 0.4\n"},
        {"triclinic, betas",
         "Title  low\nCell 5.535441 7.673812 9.123457 81.37 77.912 63.05\nSpgr P -1\n"
         "Atom Ti Ti+4 0.1 0.2 0.3 0.5 1.0 #note\n"
         "Beta 0.00123 0.00234 0.00345 0.00011 0.00022 0.00033\n"
         "Atom O O-2 0.30478 0.30478 0.0 0.4\n"},
    };
    const std::string job = "OPTI bond-valence 1\n"
                            "VARY XYZ O 0.2 0.4 0.01\n"
                            "SIM_ANN\n"
                            "TEMPARM 1.0 0.9 5\n"
                            "ALGOR_T 0 1 10 5 0.1\n"
                            "SEEDVAL 123\n";
    // The lines of the atom Ti and of its tensor.
    const auto held = [](const std::string &file) {
        std::vector<std::string> lines;
        bool next = false;
        for (const std::string &l : lkrn_test::lines_of(read_file(file))) {
            std::istringstream words(l);
            std::string key, label;
            words >> key >> label;
            const bool ti = key == "Atom" && label == "Ti";
            if (next || ti)
                lines.push_back(l);
            next = ti;
        }
        return lines;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file("a.lkf", std::string(c.structure) + job);
        ASSERT_EQ(quellmark({"a"}).status, 0);
        lkrn_test::write_file("b.lkf", read_file("a_sol.lkf") + job);
        ASSERT_EQ(quellmark({"b"}).status, 0);
        lkrn_test::write_file("c.lkf", read_file("b_sol.lkf") + job);
        ASSERT_EQ(quellmark({"c"}).status, 0);
        const std::vector<std::string> first = held("a_sol.lkf");
        ASSERT_EQ(first.size(), 2u) << read_file("a_sol.lkf");
        EXPECT_EQ(held("b_sol.lkf"), first);
        EXPECT_EQ(held("c_sol.lkf"), first);
        // The note as the job gave it.
        const std::string note(lkrn_text::trim(
            std::string_view(c.structure)
                .substr(std::string_view(c.structure).find('#') + 1,
                        std::string_view(c.structure)
                                .find('\n', std::string_view(c.structure).find('#')) -
                            std::string_view(c.structure).find('#') - 1)));
        EXPECT_NE(first[0].find("# " + note), std::string::npos) << first[0];
    }
}

} // namespace
