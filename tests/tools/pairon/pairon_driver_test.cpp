// PAIRON from its command line: the job code and the output stem, the prompt, the abort
// sequence and its exit status, the r grid, the result files byte for byte and their
// fixed columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/tools/pairon/pairon_test_util.h"
#include "tools/pairon/pairon.h"
#include "tools/pairon/pdf.h"

namespace pdf = lkrn_pdf;
namespace rt = lkrn_runtime;
using lkrn_test::lines_of;
using pairon_test::Data;

namespace {

const std::vector<std::string> Banner{
    "",
    "",
    "                      ------ PROGRAM: PAIRON ------",
    "                      ---- Version 1.0 Dec. 2026----",
    "    **********************************************************************",
    "    *          Calculation of PDF patterns from *.LKF files              *",
    "    **********************************************************************",
    "                Latkern diffraction suite developers",
    "",
};

std::vector<std::string> after_banner(const std::string &out) {
    std::vector<std::string> l = lines_of(out);
    EXPECT_GE(l.size(), Banner.size());
    EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + Banner.size()), Banner);
    return std::vector<std::string>(l.begin() + Banner.size(), l.end());
}

// The abort lines; with a job file, the console line that names it, its line and a reason the
// screen has not shown follows.
std::vector<std::string> aborted(const std::string &message, const std::string &file = {},
                                 const std::string &reason = {}) {
    std::vector<std::string> l{"", " => " + message, " => Pairon aborted! "};
    if (!file.empty())
        l.push_back(" => " + file + ": " + reason);
    l.insert(l.end(), {"", " => Press <enter> to finish "});
    return l;
}

// A refused job says its reason once on the screen; the file and the line where one is known
// follow the abort, with the reason if the reader had not shown it.
void expect_refusal(const std::string &out, const std::string &file, int line,
                    const std::string &reason) {
    const std::vector<std::string> l = lines_of(out);
    EXPECT_EQ(std::count_if(l.begin(), l.end(),
                            [&](const std::string &x) { return x.find(reason) != x.npos; }),
              1)
        << out;
    const auto abort = std::find(l.begin(), l.end(), " => Pairon aborted! ");
    ASSERT_TRUE(abort != l.end() && abort + 1 != l.end()) << out;
    const std::string at = " => " + file + (line > 0 ? ", line " + std::to_string(line) : "");
    if (abort[1].find(reason) != std::string::npos)
        EXPECT_EQ(abort[1], at + ": " + reason);
    else
        EXPECT_EQ(abort[1], line > 0 ? at : "") << out;
}

void copy_job(const lkrn_test::Scratch_Dir &dir, const std::string &to,
              const std::string &from = "nacl_xray") {
    std::filesystem::copy_file(Data / (from + ".lkf"), dir.path() / to);
}

void write_job(const lkrn_test::Scratch_Dir &dir, const std::string &to, const std::string &range) {
    std::string text = pairon_test::read_text(Data / "nacl_xray.lkf");
    // An empty range leaves the block without its PDF_RANGE line.
    text.replace(text.find("PDF_RANGE 1 0.01 20"), 19,
                 range.empty() ? "! no range" : "PDF_RANGE " + range);
    lkrn_test::write_file(dir.path() / to, text);
}

bool exists(const lkrn_test::Scratch_Dir &dir, const std::string &f) {
    return std::filesystem::exists(dir.path() / f);
}

} // namespace

TEST(PaironDriver, CodesAndOutputStems) {
    struct Case {
        std::vector<std::string> args;
        std::string input, job, stem;
    };
    const std::vector<Case> cases{
        {{"abc.def.lkf"}, "\n", "abc.def.lkf", "abc.def"},
        {{"abc"}, "\n", "abc.lkf", "abc"},
        {{"abc.xyz"}, "\n", "abc.lkf", "abc"},
        {{"abc_new"}, "\n", "abc_new.lkf", "abc"},
        {{"x_newer_new.lkf", "more"}, "\n", "x_newer_new.lkf", "x"},
        {{}, "typed\n\n", "typed.lkf", "typed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.job);
        lkrn_test::Scratch_Dir dir;
        copy_job(dir, c.job);
        const auto r = pairon_test::run_pairon(dir.path(), c.args, c.input);
        EXPECT_EQ(r.status, 0) << r.out;
        for (const std::string suffix : {"_pdf.out", "_pairs.lst", ".xys", ".prf"})
            EXPECT_TRUE(exists(dir, c.stem + suffix)) << suffix;
        const auto out = lines_of(r.out);
        ASSERT_GE(out.size(), 2u);
        EXPECT_EQ(out[out.size() - 2], "");
        EXPECT_EQ(out.back(), " => Press <enter> to finish ");
    }
    EXPECT_EQ(lkrn_pairon::code_of_argument(".lkf"), "");
    // A point of a folder is no extension.
    for (const auto &[argument, code] :
         {std::pair<std::string, std::string>{"run.1/nacl", "run.1/nacl"},
          {"../run.1/nacl.lkf", "../run.1/nacl"},
          {"../nacl", "../nacl"}})
        EXPECT_EQ(lkrn_pairon::code_of_argument(argument), code) << argument;
    EXPECT_EQ(lkrn_pairon::output_stem("a_news_new"), "a");
}

// A job in a folder whose name holds "_new" or ".prf", named from another folder: the results
// are named after the job and lie beside it, none where the program runs nor above the folder.
TEST(PaironDriver, FoldersNamedWithNewOrPrfStayInTheStem) {
    lkrn_test::Scratch_Dir dir;
    namespace fs = std::filesystem;
    for (const char *folder : {"work", "data_new", "runs.prf.d"})
        fs::create_directory(dir.path() / folder);
    const struct {
        std::string job, argument, stem;
    } cases[] = {
        {"data_new/nacl.lkf", "../data_new/nacl", "data_new/nacl"},
        {"data_new/nacl_new.lkf", "../data_new/nacl_new.lkf", "data_new/nacl"},
        {"runs.prf.d/nacl.lkf", (dir.path() / "runs.prf.d" / "nacl").string(), "runs.prf.d/nacl"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.argument);
        copy_job(dir, c.job);
        const auto r = pairon_test::run_pairon(dir.path() / "work", {c.argument});
        EXPECT_EQ(r.status, 0) << r.out;
        for (const std::string suffix : {"_pdf.out", "_pairs.lst", ".xys", ".prf"}) {
            EXPECT_TRUE(exists(dir, c.stem + suffix)) << suffix;
            fs::remove(dir.path() / (c.stem + suffix));
        }
        fs::remove(dir.path() / c.job);
    }
    EXPECT_TRUE(fs::is_empty(dir.path() / "work"));
    for (const char *stray : {"data_pdf.out", "data.xys", "data.prf", "data_pairs.lst"})
        EXPECT_FALSE(fs::exists(dir.path() / stray)) << stray;
}

TEST(PaironDriver, AbortsGoThroughThePause) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::vector<std::string> tail;
    };
    const std::string prompt = " => Code of the file xx.lkf (give xx): ";
    const std::vector<Case> cases{
        {{},
         "\n",
         [&] {
             auto t = aborted("No input file provided!");
             t[0] = prompt;
             return t;
         }()},
        {{},
         "",
         [&] {
             auto t = aborted("No input file provided!");
             t[0] = prompt;
             return t;
         }()},
        {{},
         "abc.lkf\n\n",
         [&] {
             auto t = aborted(" File: abc.lkf.lkf doesn't exist!");
             t[0] = prompt;
             return t;
         }()},
        {{"missing"}, "\n", aborted(" File: missing.lkf doesn't exist!")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tail[1]);
        lkrn_test::Scratch_Dir dir;
        const auto r = pairon_test::run_pairon(dir.path(), c.args, c.input);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(after_banner(r.out), c.tail);
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    }
}

TEST(PaironDriver, RejectedJobAbortsAndKeepsTheListing) {
    lkrn_test::Scratch_Dir dir;
    std::string text = pairon_test::read_text(Data / "nacl_xray.lkf");
    text.replace(text.find("RADIATION X"), 11, "RADIATION electrons");
    lkrn_test::write_file(dir.path() / "bad.lkf", text);
    const auto r = pairon_test::run_pairon(dir.path(), {"bad"});
    EXPECT_EQ(r.status, 1);
    const auto out = after_banner(r.out);
    const auto tail = aborted(" Error reading the file: bad.lkf", "bad.lkf, line 4",
                              "Don't understand the radiation type");
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(out.end() - 6, out.end()), tail);
    EXPECT_EQ(out.front(), " => Reading the input file ...");
    const auto listing = pairon_test::file_lines(dir.path() / "bad_pdf.out");
    ASSERT_GE(listing.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(listing.begin(), listing.begin() + 9), Banner);
    EXPECT_EQ(listing[9], " => Initial information taken from 'bad.lkf' file");
    EXPECT_FALSE(exists(dir, "bad.xys"));
}

// A rerun that is refused, at any step and in any of the fixtures' groups and radiations,
// leaves the earlier run's listing and results as they were and no file beside them: its
// listing beside that run's results would make them its own (the plotter loads them as the
// new curve). The console names the file and the reason.
TEST(PaironDriver, RefusedRerunKeepsTheEarlierRun) {
    struct Case {
        std::string fixture, from, to;
    };
    const std::vector<Case> cases{
        {"nacl_xray", "RADIATION X", "RADIATION electrons"},
        {"pbso4_neutron", "Cell 8.464680", "Cell 1e40"},
        {"nac_xray", "PDF_RANGE 1 0.01 20", "PDF_RANGE 20 0.01 1"},
        {"pbso4_neutron", "PHASE_1   1.0\n", "PHASE_1   1.0\n   SUPCEL 1300 1300 1300 N\n"},
        {"nacl_neutron", "Cell 5.641087 5.641087 5.641087", "Cell -5.641087 5.641087 5.641087"},
    };
    const auto files_of = [](const std::filesystem::path &d) {
        std::map<std::string, std::string> m;
        for (const auto &e : std::filesystem::directory_iterator(d))
            if (e.path().filename() != "j.lkf")
                m[e.path().filename().string()] = pairon_test::read_text(e.path());
        return m;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture + ": " + c.to);
        lkrn_test::Scratch_Dir dir;
        std::string job = pairon_test::read_text(Data / (c.fixture + ".lkf"));
        lkrn_test::write_file(dir.path() / "j.lkf", job);
        ASSERT_EQ(pairon_test::run_pairon(dir.path(), {"j"}).status, 0);
        const auto before = files_of(dir.path());
        ASSERT_EQ(before.size(), 4u);
        const std::size_t at = job.find(c.from);
        ASSERT_NE(at, std::string::npos);
        lkrn_test::write_file(dir.path() / "j.lkf", job.replace(at, c.from.size(), c.to));
        const auto r = pairon_test::run_pairon(dir.path(), {"j"});
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(" =>  Error reading the file: j.lkf\n => Pairon aborted! "),
                  std::string::npos)
            << r.out;
        EXPECT_TRUE(files_of(dir.path()) == before);
    }
}

// A value of the range the program cannot use is replaced, each with a line that names the
// file, the line and the value as written; a range that runs down or has no length is
// refused so; a block without PDF_RANGE runs on the default range. The grids against hand
// counts: (Rmax - Rmin) / step + 1 points.
TEST(PaironDriver, RangeOfTheGrid) {
    struct Case {
        std::string range;
        int npts;
        std::string first, last;
        std::vector<std::string> said;
    };
    const std::string at = " => r.lkf, line 5: PDF_RANGE ";
    const std::vector<Case> cases{
        {"0.0 0.001 1.0",
         1991,
         "       0.100",
         "      20.000",
         {at + "Rmax 1.0 is below 1.01 angstroms: 20.0 is used",
          at + "Rmin 0.0 is below 0.1 angstroms: 0.1 is used",
          at + "step 0.001 is below 0.005 angstroms: 0.01 is used"}},
        {"1.0 0.01 10.0", 901, "       1.000", "      10.000", {}},
        {"2.0 0.005 3.0", 201, "       2.000", "       3.000", {}},
        {"1 0 20",
         1901,
         "       1.000",
         "      20.000",
         {at + "step 0 is below 0.005 angstroms: 0.01 is used"}},
        {"1 1e-9 20",
         1901,
         "       1.000",
         "      20.000",
         {at + "step 1e-9 is below 0.005 angstroms: 0.01 is used"}},
        {"0.5 0.01 0.8",
         1951,
         "       0.500",
         "      20.000",
         {at + "Rmax 0.8 is below 1.01 angstroms: 20.0 is used"}},
        {"",
         1991,
         "       0.100",
         "      20.000",
         {" => r.lkf: no PDF_RANGE line: r from 0.1 to 20.0 by 0.01 angstroms is used"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.range);
        lkrn_test::Scratch_Dir dir;
        write_job(dir, "r.lkf", c.range);
        const auto r = pairon_test::run_pairon(dir.path(), {"r"});
        EXPECT_EQ(r.status, 0);
        const auto xys = pairon_test::file_lines(dir.path() / "r.xys");
        ASSERT_EQ(xys.size(), 6u + static_cast<std::size_t>(c.npts));
        EXPECT_EQ(xys[3], rt::write_fmt("(a,i6)", {"NPOINTS: ", c.npts}));
        EXPECT_EQ(xys[6].substr(0, 12), c.first);
        EXPECT_EQ(xys.back().substr(0, 12), c.last);
        const auto about_range = [](const std::string &l) {
            return l.rfind(" => r.lkf", 0) == 0 && l.find("PDF_RANGE") != std::string::npos;
        };
        std::vector<std::string> said;
        for (const std::string &l : lines_of(r.out))
            if (about_range(l))
                said.push_back(l);
        EXPECT_EQ(said, c.said);
        std::vector<std::string> listed;
        for (const std::string &l : pairon_test::file_lines(dir.path() / "r_pdf.out"))
            if (about_range(l))
                listed.push_back(l);
        EXPECT_EQ(listed, c.said);
    }
    for (const auto &[range, from, to] : std::vector<std::array<std::string, 3>>{
             {"30 0.01 25", "30", "25"}, {"14 0.01 0.8", "14", "0.8"}, {"5 0.01 5", "5", "5"}}) {
        SCOPED_TRACE(range);
        lkrn_test::Scratch_Dir dir;
        write_job(dir, "r.lkf", range);
        const auto r = pairon_test::run_pairon(dir.path(), {"r"});
        EXPECT_EQ(r.status, 1);
        const auto out = lines_of(r.out);
        auto tail = aborted(" Error reading the file: r.lkf");
        tail.insert(tail.begin() + 3, " => r.lkf, line 5: PDF_RANGE: the range of r runs from " +
                                          from + " to " + to +
                                          " angstroms: Rmin must be below Rmax");
        ASSERT_GE(out.size(), tail.size());
        EXPECT_EQ(std::vector<std::string>(out.end() - 6, out.end()), tail);
        EXPECT_FALSE(exists(dir, "r.xys"));
    }
    // A file of structure lines alone: one X-ray pattern on the default range.
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file(dir.path() / "s.lkf", "Cell 5.641087 5.641087 5.641087 90 90 90\n"
                                                "Spgr F m -3 m\nAtom Cl1 Cl 0 0 0 1.4157\n"
                                                "Atom Na1 Na 0.5 0 0 1.681\n");
    const auto r = pairon_test::run_pairon(dir.path(), {"s"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(" => Calculations of PDF for X-rays\n"), std::string::npos);
    const auto xys = pairon_test::file_lines(dir.path() / "s.xys");
    ASSERT_EQ(xys.size(), 6u + 1991u);
    EXPECT_EQ(xys.back().substr(0, 12), "      20.000");
}

// A number field that is not a number as written (read as 0 or as 1.23 before, status 0) is
// refused naming the file, the line, the keyword and the field, before anything is computed;
// numbers in every written form, standard deviations and a comment after them still run.
TEST(PaironDriver, NumberFieldsAreReadAsWritten) {
    const std::string nacl = pairon_test::read_text(Data / "nacl_xray.lkf");
    auto with = [&](const std::string &from, const std::string &to) {
        std::string t = nacl;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    const std::string range = "PDF_RANGE 1 0.01 20", cell = "Cell 5.641087";
    const std::string na = "Atom Na1   Na    0.500000";
    for (const auto &[job, line, said] : std::vector<std::array<std::string, 3>>{
             {with(range, "PDF_RANGE e5 0.01 20"), "5", "PDF_RANGE: the field 'e5'"},
             {with(range, "PDF_RANGE 1 . 20"), "5", "PDF_RANGE: the field '.'"},
             {with(range, "PDF_RANGE 1 0.01 1.2.3"), "5", "PDF_RANGE: the field '1.2.3'"},
             {with(range, "PDF_RANGE 1,5 0.01 20"), "5", "PDF_RANGE: the field '1,5'"},
             {with(cell, "Cell 5.64.1087"), "8", "Cell: the field '5.64.1087'"},
             {with(na, "Atom Na1   Na    .5e"), "11", "Atom: the field '.5e'"},
             {with("PHASE_1   1.0", "PHASE_1   1.0.0"), "6", "PHASE_1: the field '1.0.0'"},
             // Not a number at all: refused so too (the value's default was taken silently).
             {with(range, range + "\n   DAMP x"), "6", "DAMP: the field 'x'"},
             {with(range, "PDF_RANGE 1,0.01,20"), "", ""},
             {with(range, "PDF_RANGE +1.0E0 1d-2 20. ! r in angstroms"), "", ""},
             {with(na, "Atom Na1   Na    0.5000(2)"), "", ""}}) {
        SCOPED_TRACE(job.substr(job.find("PDF_RANGE"), 30));
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file(dir.path() / "j.lkf", job);
        const auto r = pairon_test::run_pairon(dir.path(), {"j"});
        if (said.empty()) {
            EXPECT_EQ(r.status, 0) << r.out;
            continue;
        }
        EXPECT_EQ(r.status, 1);
        auto tail = aborted(" Error reading the file: j.lkf");
        tail.insert(tail.begin() + 3, " => j.lkf, line " + line + ": " + said + " is not a number");
        const auto out = lines_of(r.out);
        ASSERT_GE(out.size(), tail.size());
        EXPECT_EQ(std::vector<std::string>(out.end() - 6, out.end()), tail);
        EXPECT_FALSE(exists(dir, "j.xys"));
    }
}

// Job files whose cell, supercell, sites or range would size the atom, translation, pair type
// or pair lists past the memory (SUPCEL 1300 1300 1300 crashed, 700 700 700 and a negative edge
// ended in an uncaught exception): refused with the reason, the file untouched; a 2000-atom
// supercell and a step below the program's least one still run.
TEST(PaironDriver, BadJobFilesAreRefusedWithTheReason) {
    const std::string nacl = pairon_test::read_text(Data / "nacl_xray.lkf");
    auto with = [&](const std::string &from, const std::string &to) {
        std::string t = nacl;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    const std::string cell = "Cell 5.641087 5.641087 5.641087";
    const std::string s_range = "PDF_RANGE 1 0.01 20";
    const std::string phase = "PHASE_1   1.0\n";
    struct Case {
        std::string job, reason;
        int line = 0;
    };
    const std::vector<Case> cases{
        {with(phase, phase + "   SUPCEL 1300 1300 1300 N\n"),
         "Phase 1: a supercell of 1300 x 1300 x 1300 cells needs more memory than this machine "
         "has"},
        {with(phase, phase + "   SUPCEL 700 700 700 N\n"),
         "Phase 1: a supercell of 700 x 700 x 700 cells needs more memory than this machine has"},
        {with(cell, "Cell -5.641087 5.641087 5.641087"), "Phase 1: Bad cell parameters", 8},
        {with(cell, "Cell 2e9 5.641087 5.641087"),
         "the lattice translations up to 20.00 angstroms need more memory than this machine has"},
        {with("PDF_RANGE 1 0.01 20", "PDF_RANGE 1 0.01 1e30"),
         "the range of r has more points than can be counted"},
        // A supercell of 8000 atoms: its translations to 5000 Angstrom take some 300 MB, its
        // pairs terabytes.
        {[&] {
             std::string t = with(phase, phase + "   SUPCEL 10 10 10 N\n");
             return t.replace(t.find(s_range), s_range.size(), "PDF_RANGE 1 0.01 5000");
         }(),
         "the atom pairs up to 5000.00 angstroms need more memory than this machine has"},
        // 65,536 distinct sites of P 1 (a 16 x 16 x 32 block of the cell): 2,147,516,416 pair
        // types, past an integer's count (the product overflowed) and hundreds of gigabytes.
        {[&] {
             std::string t = with("Spgr F m -3 m", "Spgr P 1");
             t = t.substr(0, t.find("Atom "));
             t.replace(t.find(cell), cell.size(), "Cell 90.257392 90.257392 180.514784");
             const char *el[2] = {"Cl", "Na"};
             for (int k = 0; k < 65536; ++k)
                 t += "Atom " + std::string(el[k % 2]) + std::to_string(k) + " " + el[k % 2] + " " +
                      std::to_string((k / 2 % 32 + 0.5 * (k % 2)) / 32.0) + " " +
                      std::to_string((k / 64 % 32) / 32.0) + " " +
                      std::to_string((k / 2048) / 32.0) + " 1.5\n";
             return t;
         }(),
         "Phase 1: the pair types of 65536 sites need more memory than this machine has"},
        {with(phase, phase + "   SUPCEL 5 5 10 N\n"), ""},
        {with("PDF_RANGE 1 0.01 20", "PDF_RANGE 1 1e-7 20"), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file(dir.path() / "j.lkf", c.job);
        const auto r = pairon_test::run_pairon(dir.path(), {"j"});
        EXPECT_EQ(pairon_test::read_text(dir.path() / "j.lkf"), c.job);
        if (c.reason.empty()) {
            EXPECT_EQ(r.status, 0) << r.out;
            continue;
        }
        EXPECT_EQ(r.status, 1);
        expect_refusal(r.out, "j.lkf", c.line, c.reason);
        EXPECT_FALSE(exists(dir, "j.xys"));
    }
}

// A refused structure or radiation is named at the line of the job file that holds it, in
// each of the three structures: the line is where the text was put.
TEST(PaironDriver, RefusedStructureLinesAreNamed) {
    struct Case {
        std::string file, from, to, reason;
    };
    const std::vector<Case> cases{
        {"nacl_xray.lkf", "Spgr F m -3 m", "Spgr F m -3 q",
         "Phase 1: The symbol: Q is not allowed"},
        {"pbso4_neutron.lkf", "Spgr P n m a", "Spgr 231",
         "Phase 1: Number of Space Group out of limits"},
        {"nac_xray.lkf", "RADIATION X", "RADIATION electrons",
         "Don't understand the radiation type"},
        {"nacl_neutron.lkf", "RADIATION N", "RADIATION   Q", "Don't understand the radiation type"},
        {"nac_xray.lkf", "Cell ", "Cell 10.25 10.25 ! ", "Phase 1: Bad Cell Parameters..."},
        {"nacl_xray.lkf", "Atom Na1   Na    0.500000   0.000000   0.000000",
         "Atom Na1   Na    0.500000", "Phase 1: Error reading Coordinates of atom:Na1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file + ": " + c.to);
        std::string job = pairon_test::read_text(Data / c.file);
        const std::size_t at = job.find(c.from);
        ASSERT_NE(at, std::string::npos);
        job.replace(at, c.from.size(), c.to);
        const auto line = 1 + std::count(job.begin(), job.begin() + static_cast<long>(at), '\n');
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file(dir.path() / "j.lkf", job);
        const auto r = pairon_test::run_pairon(dir.path(), {"j"});
        EXPECT_EQ(r.status, 1);
        expect_refusal(r.out, "j.lkf", static_cast<int>(line), c.reason);
        EXPECT_FALSE(exists(dir, "j.xys"));
    }
}

// A neutron pattern weighs each site by its element's length: a symbol that names no element (an
// isotope written "7Li") or an element whose length the table does not give (Po, Es) scattered
// nothing, without a word, and the run wrote a G(r) without its pairs. Such a job is refused,
// naming the symbol and the atom, as an X-ray job refuses a symbol without atomic number; D and
// the zero scatterer Ze still run.
TEST(PaironDriver, NeutronSitesWithoutLengthAreRefused) {
    struct Case {
        std::string file, from, to, reason;
    };
    const std::vector<Case> cases{
        {"nacl_neutron.lkf", "Atom Na1   Na ", "Atom Li1   7Li",
         "Phase 1: the element table has no element for the symbol '7l' (atom Li1)"},
        {"nacl_xray.lkf", "Atom Na1   Na ", "Atom Li1   7Li",
         "Phase 1: the element table has no atomic number for the symbol '7l' (atom Li1)"},
        {"pbso4_neutron.lkf", "Atom Pb    Pb ", "Atom Po    Po ",
         "Phase 1: the element table has no neutron scattering length for the symbol 'Po' "
         "(atom Po)"},
        {"nacl_neutron.lkf", "Atom Cl1   Cl ", "Atom Es1   Es ",
         "Phase 1: the element table has no neutron scattering length for the symbol 'Es' "
         "(atom Es1)"},
        {"nacl_neutron.lkf", "Atom Na1   Na ", "Atom D1    D  ", ""},
        {"pbso4_neutron.lkf", "Atom S     S  ", "Atom V     Ze ", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file + ": " + c.to);
        std::string job = pairon_test::read_text(Data / c.file);
        const std::size_t at = job.find(c.from);
        ASSERT_NE(at, std::string::npos);
        job.replace(at, c.from.size(), c.to);
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file(dir.path() / "j.lkf", job);
        const auto r = pairon_test::run_pairon(dir.path(), {"j"});
        if (c.reason.empty()) {
            EXPECT_EQ(r.status, 0) << r.out;
            EXPECT_TRUE(exists(dir, "j.xys"));
            continue;
        }
        EXPECT_EQ(r.status, 1);
        expect_refusal(r.out, "j.lkf", 0, c.reason);
        EXPECT_FALSE(exists(dir, "j.xys"));
    }
}

// A computed formula has no blank between its species: one of six or more species ran past the
// 40 characters a formula word held and the run stopped on a discrepancy of species. Each
// runs now with every kind of pair, and every species scatters with its atomic number (X-rays)
// or its Fermi length of Sears' table (neutrons, 1e-12 cm).
TEST(PaironDriver, FormulasOfManySpeciesAreReadWhole) {
    const std::string head = "TITLE m\nPATTERN_1   1.0\n   TITLE m\n   RADIATION ";
    const std::string range = "\n   PDF_RANGE 1 0.01 6\nPHASE_1   1.0\n   TITLE m\n";
    struct Case {
        std::string radiation, structure, formula;
        std::vector<std::pair<std::string, double>> lengths;
    };
    const std::vector<Case> cases{
        // (Mg,Co,Ni,Cu,Zn)O, the rock-salt oxide of five cations on one site.
        {"X",
         "Cell 4.2370 4.2370 4.2370 90 90 90\nSpgr F m -3 m\nAtom O1 O 0.5 0.5 0.5 0.6 1.0\n"
         "Atom Mg1 Mg 0 0 0 0.5 0.2\nAtom Co1 Co 0 0 0 0.5 0.2\nAtom Ni1 Ni 0 0 0 0.5 0.2\n"
         "Atom Cu1 Cu 0 0 0 0.5 0.2\nAtom Zn1 Zn 0 0 0 0.5 0.2\n",
         "O4.000Mg0.800Co0.800Ni0.800Cu0.800Zn0.800",
         {{"O1", 8}, {"Mg1", 12}, {"Co1", 27}, {"Ni1", 28}, {"Cu1", 29}, {"Zn1", 30}}},
        {"X",
         "Cell 5.1 6.2 7.3 80 95 105\nSpgr P 1\nAtom Fe1 Fe 0.1 0.2 0.3 0.5\n"
         "Atom Mn1 Mn 0.6 0.2 0.3 0.5\nAtom Cr1 Cr 0.1 0.7 0.3 0.5\nAtom Ti1 Ti 0.1 0.2 0.8 0.5\n"
         "Atom Sc1 Sc 0.6 0.7 0.3 0.5\nAtom Ca1 Ca 0.6 0.2 0.8 0.5\nAtom K1 K 0.1 0.7 0.8 0.5\n",
         "Fe1.000Mn1.000Cr1.000Ti1.000Sc1.000Ca1.000K1.000",
         {{"Fe1", 26},
          {"Mn1", 25},
          {"Cr1", 24},
          {"Ti1", 22},
          {"Sc1", 21},
          {"Ca1", 20},
          {"K1", 19}}},
        {"N",
         "Cell 10 10 10 90 90 90\nSpgr P 1\nAtom Mn1 Mn 0 0 0 0.5\nAtom V1 V 0.5 0 0 0.5\n"
         "Atom H1 H 0 0.5 0 0.5\nAtom Ti1 Ti 0 0 0.5 0.5\nAtom Ni1 Ni 0.5 0.5 0 0.5\n"
         "Atom Li1 Li 0.5 0 0.5 0.5\nAtom Sm1 Sm 0 0.5 0.5 0.5\nAtom D1 D 0.5 0.5 0.5 0.5\n",
         "Mn1.000V1.000H1.000Ti1.000Ni1.000Li1.000Sm1.000D1.000",
         {{"Mn1", -0.373},
          {"V1", -0.03824},
          {"H1", -0.3739},
          {"Ti1", -0.3438},
          {"Ni1", 1.03},
          {"Li1", -0.190},
          {"Sm1", 0.080},
          {"D1", 0.6671}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.formula);
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file(dir.path() / "m.lkf", head + c.radiation + range + c.structure);
        const auto r = pairon_test::run_pairon(dir.path(), {"m"});
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(" => The calculated formula is: " + c.formula + "\n"),
                  std::string::npos);
        const auto pairs = pairon_test::file_lines(dir.path() / "m_pairs.lst");
        const std::size_t n = c.lengths.size();
        ASSERT_GE(pairs.size(), 2u);
        EXPECT_EQ(pairs[1], "# Number of different kind of pairs: " +
                                std::string(5 - std::to_string(n * (n + 1) / 2).size(), ' ') +
                                std::to_string(n * (n + 1) / 2));
        // Every label line: the pair, then the lengths of its two species.
        std::size_t seen = 0;
        for (std::size_t i = 0; i + 1 < pairs.size(); ++i) {
            if (pairs[i] != "# Label      bi          bj           amp")
                continue;
            std::istringstream in(pairs[i + 1]);
            std::string label;
            double bi = 0, bj = 0;
            in >> label >> bi >> bj;
            const std::size_t dash = label.find('-');
            ASSERT_NE(dash, std::string::npos) << label;
            auto length = [&](const std::string &atom) {
                for (const auto &[a, b] : c.lengths)
                    if (a == atom)
                        return b;
                ADD_FAILURE() << atom;
                return 0.0;
            };
            EXPECT_NEAR(bi, length(label.substr(0, dash)), 1e-4) << label;
            EXPECT_NEAR(bj, length(label.substr(dash + 1)), 1e-4) << label;
            ++seen;
        }
        EXPECT_EQ(seen, n * (n + 1) / 2);
        EXPECT_TRUE(exists(dir, "m.xys"));
    }
}

// The first site is the one every occupancy is taken relative to, full with all the atoms
// on it: the rock-salt oxide with its five cations listed first is the same structure as
// with O first (the cations' 0.2 made the first site a fifth of itself, every occupancy five
// times too large). Ca on a quarter of the first site alone is still taken as a full site.
TEST(PaironDriver, FirstSiteSharedByAtomsIsFullWithThemAll) {
    const std::string head = "TITLE m\nPATTERN_1   1.0\n   TITLE m\n   RADIATION X\n"
                             "   PDF_RANGE 1 0.01 6\nPHASE_1   1.0\n   TITLE m\n"
                             "Cell 4.2370 4.2370 4.2370 90 90 90\nSpgr F m -3 m\n";
    const std::string cations = "Atom Mg1 Mg 0 0 0 0.5 0.2\nAtom Co1 Co 0 0 0 0.5 0.2\n"
                                "Atom Ni1 Ni 0 0 0 0.5 0.2\nAtom Cu1 Cu 0 0 0 0.5 0.2\n"
                                "Atom Zn1 Zn 0 0 0 0.5 0.2\n";
    const std::string oxygen = "Atom O1 O 0.5 0.5 0.5 0.6 1.0\n";
    struct Case {
        std::string name, structure, formula;
    };
    const Case cases[] = {
        {"o_first", oxygen + cations, "O4.000Mg0.800Co0.800Ni0.800Cu0.800Zn0.800"},
        {"cations_first", cations + oxygen, "Mg0.800Co0.800Ni0.800Cu0.800Zn0.800O4.000"},
        {"calcium_alone", "Atom Ca1 Ca 0 0 0 0.5 0.25\n" + oxygen, "Ca4.000O16.000"},
    };
    std::vector<std::vector<double>> first;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file(dir.path() / "m.lkf", head + c.structure);
        const auto r = pairon_test::run_pairon(dir.path(), {"m"});
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(" => The calculated formula is: " + c.formula + "\n"),
                  std::string::npos)
            << r.out;
        const auto g = pairon_test::columns(dir.path() / "m.xys", 2);
        if (first.empty()) {
            first = g;
            ASSERT_GT(first[0].size(), 100u);
        } else if (c.name == "cations_first") {
            ASSERT_EQ(g[1].size(), first[1].size());
            for (std::size_t i = 0; i < g[1].size(); ++i)
                ASSERT_NEAR(g[1][i], first[1][i], 1e-4 * (1.0 + std::fabs(first[1][i])))
                    << "r = " << g[0][i];
        }
    }
}

TEST(PaironDriver, CpuTimeLine) {
    EXPECT_EQ(lkrn_pairon::total_time_line(75.0),
              " => CPU-time used for everything:     1.2500 minutes");
    EXPECT_EQ(lkrn_pairon::total_time_line(12.5),
              " => CPU-time used for everything:    12.5000 seconds");
}

TEST(PaironDriver, ResultFilesByteForByte) {
    lkrn_test::Scratch_Dir dir;
    copy_job(dir, "nacl.lkf");
    const auto r = pairon_test::run_pairon(dir.path(), {"nacl"});
    ASSERT_EQ(r.status, 0);
    const auto out = after_banner(r.out);
    EXPECT_NE(
        std::find(out.begin(), out.end(), " => Writing Files: nacl_pairs.lst, nacl.xys, nacl.prf"),
        out.end());
    EXPECT_NE(std::find(out.begin(), out.end(), " => Calculations of PDF for X-rays"), out.end());

    const auto lst = pairon_test::file_lines(dir.path() / "nacl_pairs.lst");
    ASSERT_GE(lst.size(), 12u);
    EXPECT_EQ(std::vector<std::string>(lst.begin(), lst.begin() + 11),
              (std::vector<std::string>{
                  "# List of generated pairs for given compound of formula: Cl4.000Na4.000",
                  "# Number of different kind of pairs:     3",
                  "# Number of distances for each kind: ",
                  "      25      Cl1-Cl1",
                  "      20      Cl1-Na1",
                  "      25      Na1-Na1",
                  "# Label      bi          bj           amp",
                  "  Cl1-Cl1    17.000000   17.000000     1.474490",
                  "#   Num   Rij         fwhm        mult",
                  "     1    3.988900    0.445926    48",
                  "     2    5.641100    0.445926    24",
              }));
    const auto xys = pairon_test::file_lines(dir.path() / "nacl.xys");
    ASSERT_EQ(xys.size(), 6u + 1901u);
    EXPECT_EQ(std::vector<std::string>(xys.begin(), xys.begin() + 6),
              (std::vector<std::string>{"XYDATA", "TITLE Calculated PDF(r) for 'Cl4.000Na4.000'",
                                        "# R           Gcalc(R)", "NPOINTS:   1901",
                                        "Legend_X    Distance", "Legend_Y      G(R)"}));
    const auto prf = pairon_test::file_lines(dir.path() / "nacl.prf");
    ASSERT_EQ(prf.size(), 6u + 1901u);
    EXPECT_EQ(std::vector<std::string>(prf.begin(), prf.begin() + 6),
              (std::vector<std::string>{"Title: Observed-Calculated PDF(r) for nacl",
                                        "# R           Gobs(R)       Sigma(Gobs)    Gcalc(R)",
                                        "Pairs file for phase 'nacl_xray' : nacl_pairs.lst",
                                        "NPOINTS:   1901", "Legend_X    Distance(Angstroms)",
                                        "Legend_Y      G(R)"}));
    // The observed column shows the calculated curve; sigma stays 0.
    const auto c = pairon_test::columns(dir.path() / "nacl.prf", 4);
    for (std::size_t i = 0; i < c[0].size(); ++i) {
        EXPECT_EQ(c[1][i], c[3][i]);
        EXPECT_EQ(c[2][i], 0.0);
    }
}

// A result that cannot be created is named; the other results are still written whole and
// the run ends with a failure status, also when only the listing is missing. When several
// cannot be created, each one's reason names that file, not the last one refused.
TEST(PaironDriver, FileThatCannotBeCreatedIsNamed) {
    const struct {
        std::vector<std::string> blocked;
        int status;
    } cases[] = {{{"nacl_pairs.lst"}, 1},
                 {{"nacl.xys"}, 1},
                 {{"nacl.prf"}, 1},
                 {{"nacl_pdf.out"}, 1},
                 {{"nacl.xys", "nacl.prf"}, 1},
                 {{"nacl_pairs.lst", "nacl.xys", "nacl.prf"}, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.blocked.front() + " and " + std::to_string(c.blocked.size() - 1));
        lkrn_test::Scratch_Dir dir;
        copy_job(dir, "nacl.lkf");
        for (const std::string &b : c.blocked)
            std::filesystem::create_directory(dir.path() / b);
        const auto r = pairon_test::run_pairon(dir.path(), {"nacl"});
        EXPECT_EQ(r.status, c.status);
        for (const std::string &b : c.blocked) {
            EXPECT_NE(r.out.find(" => Unable to create the file: " + b + "\n"), std::string::npos);
            EXPECT_EQ(r.out.find(" => Error writing file: " + b + " (Cannot open file '" + b +
                                 "': Is a directory)\n") != std::string::npos,
                      c.status != 0)
                << r.out;
            EXPECT_TRUE(std::filesystem::is_directory(dir.path() / b));
        }
        for (const std::string f : {"nacl_pairs.lst", "nacl.xys", "nacl.prf"})
            if (std::find(c.blocked.begin(), c.blocked.end(), f) == c.blocked.end()) {
                EXPECT_GT(pairon_test::file_lines(dir.path() / f).size(), 3u) << f;
            }
        EXPECT_NE(r.out.find(" => CPU-time used for everything: "), std::string::npos);
    }
}

namespace {

// A one-phase job in memory for the writers: phase 1 and its pair types, with the current
// phase empty as in a run (the module's other operations fill it).
void one_point_pattern(pdf::PDF_Pattern &P) {
    pdf::Cur_Phase = pdf::PDF_Phase{};
    pdf::N_Phases = 1;
    pdf::Phases.assign(1, pdf::PDF_Phase{});
    pdf::Phases[0].Chem_Formula = "Cu1.000";
    P = pdf::PDF_Pattern{};
    pdf::Allocate_PDF_Pattern(P, 1);
    P.R[0] = 1.23456f;
    P.Gcalc[0] = 100000.0f;
    P.Gobs[0] = -1.5f;
    P.Filename = "abc.gr";
}

} // namespace

TEST(PaironDriver, WriterColumnsAndNames) {
    lkrn_test::Scratch_Dir dir;
    pdf::PDF_Pattern P;
    one_point_pattern(P);
    pdf::Write_PDF_Xys(P);
    EXPECT_EQ(pdf::Xys_File_Name, "abc_gr.dat");
    const auto xys = pairon_test::file_lines(dir.path() / "abc_gr.dat");
    ASSERT_EQ(xys.size(), 7u);
    EXPECT_EQ(xys[1], "TITLE Calculated PDF(r) for 'Cu1.000'");
    // The G field starts two columns before the end of the R field.
    EXPECT_EQ(xys[6], "       1.234*************");
    P.Filename = "abc";
    pdf::Write_PDF_Xys(P);
    EXPECT_EQ(pdf::Xys_File_Name, "abc_gr.dat");

    for (const auto &[name, file] : std::vector<std::pair<std::string, std::string>>{
             {"run1.prf", "run1.prf"}, {"run1", "run1.prf"}, {"a.prf.txt", "a.prf.txt"}}) {
        pdf::Write_PDF_Prf(P, name);
        EXPECT_TRUE(exists(dir, file)) << name;
    }
    const auto prf = pairon_test::file_lines(dir.path() / "run1.prf");
    ASSERT_EQ(prf.size(), 7u);
    EXPECT_EQ(prf[6], "     1.2345   -1.500000    0.000000************");

    P = pdf::PDF_Pattern{};
    pdf::Write_PDF_Xys(P, "empty.xys");
    const auto empty = pairon_test::file_lines(dir.path() / "empty.xys");
    ASSERT_EQ(empty.size(), 7u);
    EXPECT_EQ(empty[3], "NPOINTS:      0");
    EXPECT_EQ(empty[6], "");
}

namespace {

std::string all_replaced(const std::string &text, const std::string &from, const std::string &to) {
    std::string out;
    for (std::size_t at = 0;;) {
        const std::size_t next = text.find(from, at);
        out += text.substr(at, next - at);
        if (next == std::string::npos)
            return out;
        out += to;
        at = next + from.size();
    }
}

} // namespace

// Job files as other editors leave them: keywords indented or followed by tabs, CR LF line
// ends and a byte-order mark give the plain file's G(r) byte for byte; a keyword passed over
// would give X-ray defaults and the default r range without a word.
TEST(PaironDriver, JobFilesFromOtherEditorsGiveThePlainResult) {
    for (const char *job : {"corundum_xray", "nacl_xray"}) {
        const std::string plain = pairon_test::read_text(Data / (std::string(job) + ".lkf"));
        const std::vector<std::pair<const char *, std::string>> forms{
            {"tabs", all_replaced(all_replaced(all_replaced(plain, "\n  ", "\n\t"), "\n ", "\n\t"),
                                  " ", "\t")},
            {"crlf", all_replaced(plain, "\n", "\r\n")},
            {"bom", "\xEF\xBB\xBF" + plain},
        };
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file(dir.path() / "a.lkf", plain);
        const auto p = pairon_test::run_pairon(dir.path(), {"a"}, "\n");
        ASSERT_EQ(p.status, 0) << p.out;
        std::map<std::string, std::string> files;
        for (const std::string suffix : {"_pdf.out", "_pairs.lst", ".xys", ".prf"})
            files[suffix] = pairon_test::read_text(dir.path() / ("a" + suffix));
        for (const auto &[name, text] : forms) {
            SCOPED_TRACE(std::string(job) + " " + name);
            ASSERT_NE(text, plain);
            lkrn_test::write_file(dir.path() / "a.lkf", text);
            const auto r = pairon_test::run_pairon(dir.path(), {"a"}, "\n");
            EXPECT_EQ(r.status, 0) << r.out;
            for (const auto &[suffix, want] : files) {
                if (suffix == "_pdf.out")
                    continue;
                EXPECT_EQ(pairon_test::read_text(dir.path() / ("a" + suffix)), want) << suffix;
            }
        }
    }
}

// A block of the job file holds its lines up to the next block, of either kind: phases given
// before the patterns, or between two patterns, give the result of the file in the usual
// order (a phase block took the pattern lines after it, and the pattern's radiation and
// range were lost: a neutron job was run as an X-ray one over the default range).
TEST(PaironDriver, BlocksAreReadWhereverTheyStand) {
    const std::string second = "PATTERN_2   3.0\n   TITLE second\n   RADIATION X\n"
                               "   PDF_RANGE 2 0.02 8\n";
    for (const char *job : {"nacl_neutron", "pbso4_neutron", "corundum_xray", "nac_xray_broad"}) {
        const std::string plain = pairon_test::read_text(Data / (std::string(job) + ".lkf"));
        const std::size_t pattern = plain.find("PATTERN_1");
        const std::size_t phase = plain.find("PHASE_1");
        ASSERT_LT(pattern, phase);
        const std::string head = plain.substr(0, pattern);
        const std::string pattern_block = plain.substr(pattern, phase - pattern);
        const std::string phase_block = plain.substr(phase);
        const std::vector<std::pair<std::string, std::string>> forms{
            {head + pattern_block + phase_block, head + phase_block + pattern_block},
            {head + pattern_block + second + phase_block,
             head + pattern_block + phase_block + second},
            {head + pattern_block + second + phase_block,
             head + phase_block + pattern_block + second},
        };
        for (const auto &[usual, moved] : forms) {
            SCOPED_TRACE(std::string(job) + "\n" + moved);
            lkrn_test::Scratch_Dir dir;
            lkrn_test::write_file(dir.path() / "a.lkf", usual);
            const auto p = pairon_test::run_pairon(dir.path(), {"a"}, "\n");
            ASSERT_EQ(p.status, 0) << p.out;
            std::map<std::string, std::string> files;
            for (const std::string suffix : {"_pairs.lst", ".xys", ".prf"})
                files[suffix] = pairon_test::read_text(dir.path() / ("a" + suffix));
            lkrn_test::write_file(dir.path() / "a.lkf", moved);
            const auto r = pairon_test::run_pairon(dir.path(), {"a"}, "\n");
            EXPECT_EQ(r.status, 0) << r.out;
            for (const auto &[suffix, want] : files)
                EXPECT_TRUE(pairon_test::read_text(dir.path() / ("a" + suffix)) == want) << suffix;
        }
    }
}

// The images of the supercell listing carry the U_ij that cctbx gives the symmetry-equivalent
// sites (expand_to_p1), in cells whose operators mix axes of unequal reciprocal length (a
// primitive cell of I 1 2/m 1, where R U_ij R^T gave the second Fe image U11 0.0105 for
// 0.0200; one of F m m m) and in conventional ones (P 6/m m m, C 1 2/m 1), by
// scripts/fixtures/pairon_setting_tensors.py.
TEST(PaironDriver, SupercellImagesCarryTheTensorsCctbxGives) {
    for (const char *name : {"mono_primitive", "ortho_primitive", "hexa", "mono"}) {
        SCOPED_TRACE(name);
        lkrn_test::Scratch_Dir dir;
        const std::string job = std::string("settings_") + name;
        copy_job(dir, job + ".lkf", job);
        const auto r = pairon_test::run_pairon(dir.path(), {job}, "\n");
        ASSERT_EQ(r.status, 0) << r.out;
        std::vector<std::array<double, 9>> ref;
        for (const std::string &l : lines_of(pairon_test::read_text(Data / (job + "_p1.txt")))) {
            if (l.empty() || l[0] == '#')
                continue;
            std::istringstream in(l);
            std::string label;
            std::array<double, 9> v{};
            in >> label;
            for (double &x : v)
                in >> x;
            ref.push_back(v);
        }
        ASSERT_FALSE(ref.empty());
        std::size_t images = 0, matched = 0;
        for (const std::string &l :
             lines_of(pairon_test::read_text(dir.path() / (job + "_pdf.out")))) {
            std::istringstream in(l);
            std::string atom, label, type;
            if (!(in >> atom >> label >> type) || atom != "Atom" ||
                label.find("_000000") == std::string::npos)
                continue;
            std::array<double, 11> v{};
            for (double &x : v)
                in >> x;
            ++images;
            for (const auto &e : ref) {
                bool same = true;
                for (std::size_t k = 0; k < 3; ++k) {
                    const double d = v[k] - e[k];
                    same = same && std::fabs(d - std::round(d)) < 1e-5;
                }
                if (!same)
                    continue;
                ++matched;
                // The listing's five decimals.
                for (std::size_t k = 0; k < 6; ++k)
                    EXPECT_NEAR(v[5 + k], e[3 + k], 6e-6) << label << " U" << k;
            }
        }
        EXPECT_EQ(images, ref.size());
        EXPECT_EQ(matched, ref.size());
    }
}
