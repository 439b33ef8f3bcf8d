// A file opened and saved through the File menu with no edit is refined by kstr as its
// original is, one case for each way a save used to change the refinement; and a value the
// layout cannot hold is never saved unreadable.
#include <cmath>
#include <initializer_list>
#include <sstream>
#include <utility>

#include "engine/model/engine_tables.h"
#include "library/runtime/files.h"
#include "tests/editor/shell/vosil_test_support.h"
#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/search_intensities.h"
#include "tests/functional/process.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace t = lkrn_engine_tables;

using Edits = std::vector<std::pair<std::string, std::string>>;

class Plain_Save_Test : public Vosil_Test {
protected:
    // The file of the checkout (its folder's files beside it) in the working folder and in
    // "original", with the edits that make the case.
    void prepare(const std::string &pcr, const std::string &code, const Edits &edits = {},
                 std::initializer_list<const char *> beside = {}) {
        const fs::path from = fs::path(lkrn_test_paths::data_dir()) / ".." / ".." / pcr;
        for (const fs::path &to : {dir, dir / "original"}) {
            fs::create_directories(to);
            std::vector<fs::path> folders{from.parent_path()};
            for (const char *b : beside)
                folders.push_back(fs::path(lkrn_test_paths::data_dir()) / ".." / ".." / b);
            for (const fs::path &folder : folders)
                for (const auto &e : fs::directory_iterator(folder))
                    if (e.is_regular_file())
                        fs::copy_file(e.path(), to / e.path().filename(),
                                      fs::copy_options::overwrite_existing);
            std::string text = read_text(to / from.filename());
            for (const auto &[old, now] : edits) {
                const auto at = text.find(old);
                ASSERT_NE(at, std::string::npos) << old;
                text.replace(at, old.size(), now);
            }
            fs::remove(to / from.filename());
            write_text(to / (code + ".pcr"), text);
        }
    }
    // Open and Save of the File menu: true when nothing was asked or shown.
    bool open_and_save(const std::string &code) {
        files.push_back((dir / (code + ".pcr")).string());
        start();
        command(v::Cmd_Open);
        command(v::Cmd_Save);
        return boxes().empty();
    }
    // Open of the File menu on a file of the working folder: true when nothing was shown.
    bool reopen(const std::string &code) {
        files.push_back((dir / (code + ".pcr")).string());
        command(v::Cmd_Open);
        return boxes().empty();
    }
    // Whether kstr ends the run of code in the working folder normally (a Monte Carlo search
    // draws from the clock: its end is what can be compared).
    bool ends_normally(const std::string &code) {
        int status = -1;
        fit(code, dir, &status);
        return status == 0;
    }
    // What kstr reports of its fit, run in folder.
    static std::vector<std::string> fit(const std::string &code, const fs::path &folder,
                                        int *status = nullptr) {
        const auto r = lkrn_test::run_process(KSTR_PATH, {code}, folder);
        if (status)
            *status = r.status;
        else
            EXPECT_EQ(r.status, 0) << folder << "\n" << r.out;
        std::vector<std::string> out;
        for (const std::string &line : lkrn_test::lines_of(r.out))
            for (const char *key : {"R-Factors:", "R-factor", "Chi2", "RF2"})
                if (line.find(key) != std::string::npos) {
                    out.push_back(line);
                    break;
                }
        return out;
    }
    void expect_same_refinement(const std::string &code) {
        const auto original = fit(code, dir / "original");
        ASSERT_FALSE(original.empty());
        EXPECT_EQ(fit(code, dir), original);
    }
    // A pattern calculation of the checkout with the edit of its Rpa line (line to with):
    // opened, saved, and calculated by kstr beside the original, each over the sequential
    // summary of an earlier run.
    void expect_calculation_kept(const std::string &pcr, const std::string &line,
                                 const std::string &with,
                                 std::initializer_list<const char *> beside) {
        prepare(pcr, "calc", {{line, with}}, beside);
        for (const fs::path &folder : {dir, dir / "original"})
            write_text(folder / "calc.seq", "a summary of an earlier run\n");
        ASSERT_TRUE(open_and_save("calc")) << boxes()[0];
        const std::string saved = read_text(dir / "calc.pcr");
        EXPECT_NE(saved.find(with), std::string::npos) << saved;
        EXPECT_NE(saved.find("\n 20  0.10  1.00  1.00  1.00  1.00"), std::string::npos) << saved;
        EXPECT_EQ(line_after("calc", "Pattern to plot"), "      20.000     100.000       1");
        EXPECT_EQ(saved.find(".saving"), std::string::npos) << saved;
        for (const fs::path &folder : {dir / "original", dir}) {
            const auto r = lkrn_test::run_process(KSTR_PATH, {"calc"}, folder);
            ASSERT_EQ(r.status, 0) << folder << "\n" << r.out;
            EXPECT_EQ(read_text(folder / "calc.seq").find("earlier run"), std::string::npos)
                << folder;
        }
        EXPECT_TRUE(read_text(dir / "calc.prf") == read_text(dir / "original" / "calc.prf"));
    }
    // The line after the first that holds head.
    std::string line_after(const std::string &code, const std::string &head) {
        const auto lines = lkrn_test::lines_of(read_text(dir / (code + ".pcr")));
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].find(head) != std::string::npos)
                return lines[i + 1];
        return {};
    }
};

// The PbSO4 search file as a Monte Carlo search: Pb and S start on one site.
const Edits Monte_Carlo = {
    {"   1   0   0   4   3   0   0", "   1   0   0   4   2   0   0"},
    {"!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random\n"
     "  5.00000   0.8500  0.00200       80        2        0           77\n"
     "! NCyclM   Nsolu Num_Ref Nscalef  NAlgor\n"
     "      20       3       0       0       0\n"
     "! ISwap     Var-Real/Imag\n"
     "       0       0\n",
     "! Nconfg   Nsolu  Num_Ref  Nscalef\n     200       3        0        0\n"}};

} // namespace

// Profile matching from no intensities (Jbt 2, Irf 0): the save keeps Irf 0, which needs no
// reflection file, and the file's automatic numbering.
TEST_F(Plain_Save_Test, ProfileMatchingKeepsItsIrf) {
    const std::string pbso4n =
        read_text(fs::path(lkrn_test_paths::examples_dir()) / "pbso4n" / "pbso4n.pcr");
    const auto atoms = pbso4n.find("! x y z from PbSO4");
    const auto profile = pbso4n.find("!-------> Profile");
    ASSERT_NE(atoms, std::string::npos);
    prepare("examples/pbso4n/pbso4n.pcr", "lebail",
            {{"   1   0   1   0   0   0   0\n!Job", "   1   0   1   0   0   0   1\n!Job"},
             {"   5   0   0   0   0   0   0       1213.0400   0   0",
              "   0   0   0   2   0   0   0          0.0000   0   0"},
             {pbso4n.substr(atoms, profile - atoms), ""}});
    EXPECT_TRUE(open_and_save("lebail")) << boxes()[0];
    EXPECT_EQ(line_after("lebail", "!Irf Npr Jtyp"), "   0   7    1      0      0");
    EXPECT_EQ(line_after("lebail", "!Nph Dum Ias Nre Cry Opt Aut").substr(24), "   1");
    // The plotted pattern's Ls2 0, which the run takes as 4, as the file had it.
    EXPECT_EQ(line_after("lebail", "!Ipr Ppl Ioc Ls1 Ls2 Ls3"),
              "   0   0   1   0   0   0   1  12   0   0   0  !-> Patt#: 1");
    expect_same_refinement("lebail");
}

// Two atoms of a file that gives its codes itself (Aut 0) start on one site: each keeps its
// own codes, and the four searched parameters stay four.
TEST_F(Plain_Save_Test, AtomsOnOneSiteKeepTheirOwnCodes) {
    prepare("tests/data/global_opt/pbso4_anneal.pcr", "search", Monte_Carlo);
    lkrn_test::write_search_intensities(dir / "pbso4_anneal.int");
    EXPECT_TRUE(open_and_save("search"));
    EXPECT_EQ(line_after("search", "!Nph Dum Ias Nre Cry Opt Aut"), "   1   0   0   4   2   0   0");
    ASSERT_TRUE(reopen("search")) << boxes()[0];
    for (int s = 1; s <= 3; s += 2) {
        EXPECT_EQ(t::Atom_Param_Table.code(1, s), s == 1 ? 11.0f : 21.0f);
        EXPECT_EQ(t::Atom_Param_Table.code(2, s), s == 1 ? 31.0f : 41.0f);
    }
    EXPECT_TRUE(ends_normally("search"));
}

// Numbers with holes (51 and 61 without 3 and 4) are closed up on saving: the limit lines
// name the closed-up numbers.
TEST_F(Plain_Save_Test, LimitLinesFollowTheirCodes) {
    Edits edits = Monte_Carlo;
    edits.insert(edits.end(), {{"                  31.00     0.00    41.00",
                                "                  51.00     0.00    61.00"},
                               {"   3      0.0000      1.0000      0.1000   1  X_S",
                                "   5      0.0000      1.0000      0.1000   1  X_S"},
                               {"   4      0.0000      1.0000      0.1000   1  Z_S",
                                "   6      0.0000      1.0000      0.1000   1  Z_S"}});
    prepare("tests/data/global_opt/pbso4_anneal.pcr", "search", edits);
    lkrn_test::write_search_intensities(dir / "pbso4_anneal.int");
    EXPECT_TRUE(open_and_save("search"));
    const std::string text = read_text(dir / "search.pcr");
    EXPECT_NE(text.find("   4      0.0000      1.0000      0.0000   0  X_S"), std::string::npos)
        << text;
    EXPECT_NE(text.find("   3      0.0000      1.0000      0.0000   0  Z_S"), std::string::npos);
    ASSERT_TRUE(reopen("search")) << boxes()[0];
    EXPECT_EQ(t::Atom_Param_Table.code(2, 1), 41.0f);
    EXPECT_EQ(t::Atom_Param_Table.code(2, 3), 31.0f);
    EXPECT_TRUE(ends_normally("search"));
}

// A one-pattern Laue file in a folder that holds only its intensity file: saved in the
// pattern layout, it names that file as its data, opens again and runs there.
TEST_F(Plain_Save_Test, OnePatternLaueFileOpensAndRunsWhereItCameFrom) {
    for (const fs::path &to : {dir, dir / "original"}) {
        fs::create_directories(to);
        const fs::path sc = fs::path(lkrn_test_paths::data_dir()) / "single_crystal";
        fs::copy_file(sc / "nacl_laue_one_pattern.pcr", to / "laue.pcr");
        fs::copy_file(sc / "NaCl_laue.int", to / "NaCl_laue.int");
    }
    EXPECT_TRUE(open_and_save("laue"));
    EXPECT_EQ(line_after("laue", "!File names of data(patterns) files"), "NaCl_laue.int");
    EXPECT_TRUE(reopen("laue")) << boxes()[0];
    expect_same_refinement("laue");
}

// A symmetry-mode phase of a file with Aut 0 refines its positions besides its amplitudes:
// the save neither fixes them nor writes "FIX xyz" into the phase name.
TEST_F(Plain_Save_Test, SymmetryModePhaseKeepsWhatItRefines) {
    prepare("tests/data/editor_dialogs/pbso4n_modes.pcr", "modes", {}, {"examples/pbso4n"});
    EXPECT_TRUE(open_and_save("modes"));
    const std::string text = read_text(dir / "modes.pcr");
    EXPECT_EQ(text.find("FIX xyz"), std::string::npos);
    EXPECT_NE(text.find("\nPbSO4\n"), std::string::npos);
    ASSERT_TRUE(reopen("modes")) << boxes()[0];
    EXPECT_EQ(t::Atom_Param_Table.code(1, 1), 81.0f);
    EXPECT_EQ(t::Atom_Param_Table.code(1, 3), 91.0f);
    expect_same_refinement("modes");
}

// Values with more decimals than their field's layout keep them: occupancies of 0.020833
// move the single-crystal scale when written 0.02083.
TEST_F(Plain_Save_Test, ValuesKeepTheDigitsTheyWereReadWith) {
    prepare("tests/data/single_crystal/nacl.pcr", "nacl");
    EXPECT_TRUE(open_and_save("nacl"));
    const std::string text = read_text(dir / "nacl.pcr");
    EXPECT_NE(text.find("  1.00000   0.020833"), std::string::npos) << text;
    expect_same_refinement("nacl");
}

// A Biso too wide for its field is written with a blank before it and reads back; a value
// no field can hold is not saved, and the file stays as it was.
TEST_F(Plain_Save_Test, ValuesThatDoNotFitAreWrittenReadableOrNotAtAll) {
    copy_example();
    start({"pbso4n"});
    t::Atom_Param_Table.value(3, 4) = 123.78957f;
    command(v::Cmd_Save);
    ASSERT_TRUE(boxes().empty()) << boxes()[0];
    EXPECT_NE(read_text("pbso4n.pcr").find(" 0.60000 123.78957 "), std::string::npos);
    ASSERT_TRUE(reopen("pbso4n")) << boxes()[0];
    EXPECT_EQ(t::Atom_Param_Table.value(3, 4), 123.78957f);

    const std::string saved = read_text("pbso4n.pcr");
    t::Atom_Param_Table.value(3, 4) = std::nanf("");
    command(v::Cmd_Save);
    EXPECT_EQ(read_text("pbso4n.pcr"), saved);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("Biso = NaN"), std::string::npos) << boxes()[0];
    EXPECT_NE(boxes()[0].find("O1"), std::string::npos) << boxes()[0];
}
// An atom label with a blank, which the reader takes for two fields: the saved text is read
// back before it replaces the file, and is not saved.
TEST_F(Plain_Save_Test, TextThatDoesNotReadBackIsNotSaved) {
    copy_example();
    start({"pbso4n"});
    const std::string before = read_text("pbso4n.pcr");
    t::Atom[2] = "O 1";
    command(v::Cmd_Save);
    EXPECT_EQ(read_text("pbso4n.pcr"), before);
    EXPECT_FALSE(v::Shell_State.Saved);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("The saved text does not read back"), std::string::npos);
    EXPECT_NE(boxes()[0].find("'O 1    O "), std::string::npos) << boxes()[0];
    EXPECT_NE(boxes()[0].find("not written: pbso4n.pcr"), std::string::npos) << boxes()[0];
    EXPECT_EQ(std::vector<std::string>(lkrn_runtime::files_matching("", "pbso4n.pcr.*")),
              std::vector<std::string>{});
}

// A file of automatic codes whose magnetic phase gives its group operator by operator: the
// save writes the moment codes kstr gives, tied as the site ties them (m' = t det(R) R m of
// the operator that keeps the site, by hand), where it wrote three free components. Spherical
// moments (Jbt -10: modulus, phi, theta) keep their own codes: the ties of components along
// the axes would have zeroed the modulus on the fourfold axis.
TEST_F(Plain_Save_Test, MomentCodesFollowTheMagneticSite) {
    struct Case {
        const char *name, *block, *site, *kind;
        // Component i: the code of component master[i] times factor[i]; master -1: code 0.
        int master[3];
        float factor[3];
    };
    const char *const p4mm = "P 4 m' m'  number: 99.167   <--Magnetic Space group symbol\n"
                             "!Nsym Cen N_Clat N_Ant\n  8   1   0   0\n"
                             "SYMM x,y,z,+1\nSYMM -y,x,z,+1\nSYMM y,-x,z,+1\nSYMM -x,-y,z,+1\n"
                             "SYMM -x,y,z,-1\nSYMM x,-y,z,-1\nSYMM -y,-x,z,-1\nSYMM y,x,z,-1\n";
    const char *const p422 = "P 4 2' 2'  number: 89.90   <--Magnetic Space group symbol\n"
                             "!Nsym Cen N_Clat N_Ant\n  8   1   0   0\n"
                             "SYMM x,y,z,+1\nSYMM -y,x,z,+1\nSYMM y,-x,z,+1\nSYMM x,-y,-z,-1\n"
                             "SYMM -x,y,-z,-1\nSYMM -x,-y,z,+1\nSYMM y,x,-z,-1\nSYMM -y,-x,-z,-1\n";
    const Case cases[] = {
        // m' through (x,-x,z): m = (u,-u,w).
        {"P4m'm' x,-x,z", p4mm, "  0.20000 -0.20000  0.30000", "  10", {0, 0, 2}, {1, -1, 1}},
        // 4 and m' through (0,0,z): m = (0,0,w).
        {"P4m'm' 0,0,z", p4mm, "  0.00000  0.00000  0.30000", "  10", {-1, -1, 2}, {0, 0, 1}},
        {"P4m'm' 0,0,z spherical",
         p4mm,
         "  0.00000  0.00000  0.30000",
         " -10",
         {0, 1, 2},
         {1, 1, 1}},
        // 2' along [110] through (x,x,1/2): m = (u,-u,w).
        {"P42'2' x,x,1/2", p422, "  0.20000  0.20000  0.50000", "  10", {0, 0, 2}, {1, -1, 1}},
    };
    const std::string pcr = "tests/data/magnetic/lamno3n_shubnikov.pcr";
    const std::string text = read_text(fs::path(lkrn_test_paths::data_dir()) / ".." / ".." / pcr);
    const auto from = text.find("P n' m a'");
    const auto to = text.find("!-------> Profile");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string code = "msite" + std::to_string(++n);
        const std::string phase =
            std::string(c.block) +
            "!Atom   Typ  Mag Vek    X        Y        Z     Biso       Occ     N_type Spc\n"
            "Mn     MMN3   1   0" +
            c.site +
            "  0.18158   0.50000   1    0\n"
            "                      0.00     0.00     0.00     0.00     0.00\n"
            "            1.00000 -1.00000  0.50000  0.00000  0.00000  0.00000  0.00000\n"
            "              1.00     1.00     1.00     0.00     0.00     0.00     0.00\n";
        prepare(pcr, code,
                {{"   1   0   1   0   0   0   0\n", "   1   0   1   0   0   0   1\n"},
                 {"   4   0   0  10   2   0   0",
                  std::string("   1   0   0") + c.kind + "   2   0   0"},
                 {text.substr(from, to - from), phase}},
                {"examples/lamno3n"});
        files.push_back((dir / (code + ".pcr")).string());
        if (n == 1)
            start();
        command(v::Cmd_Open);
        command(v::Cmd_Save);
        EXPECT_TRUE(boxes().empty());
        std::vector<float> codes;
        {
            const auto lines = lkrn_test::lines_of(read_text(dir / (code + ".pcr")));
            for (std::size_t i = 0; i + 1 < lines.size(); ++i)
                if (lines[i].find("<-MagPar") != std::string::npos) {
                    std::istringstream in(lines[i + 1]);
                    codes.resize(3);
                    in >> codes[0] >> codes[1] >> codes[2];
                }
        }
        ASSERT_EQ(codes.size(), 3u);
        const auto number = [](float v) { return static_cast<int>(std::fabs(v) / 10.0f); };
        for (int i = 0; i < 3; ++i) {
            const int k = c.master[i];
            const float ci = codes[static_cast<std::size_t>(i)];
            if (k < 0) {
                EXPECT_EQ(ci, 0.0f) << i;
                continue;
            }
            const float ck = codes[static_cast<std::size_t>(k)];
            EXPECT_GT(number(ci), 0) << i;
            EXPECT_EQ(ci, c.factor[i] * ck) << i;
        }
        if (c.master[0] >= 0) {
            EXPECT_NE(number(codes[0]), number(codes[2]));
        }
        if (c.master[1] == 1) {
            EXPECT_NE(number(codes[0]), number(codes[1]));
            EXPECT_NE(number(codes[1]), number(codes[2]));
        }
    }
}

// Pattern calculations that start their sequential summary afresh (Rpa -3), in both layouts:
// the File menu's save keeps the -3, the 20 cycles and the plot range, and names no data file
// the calculation does not have; kstr calculates the original's pattern from the saved file,
// and starts its summary afresh as the original does (the save wrote -2, and kstr went on with
// the summary of an earlier run).
TEST_F(Plain_Save_Test, PatternCalculationKeepsTheRunItAsks) {
    expect_calculation_kept("tests/data/control_file/pbso4n_calculation.pcr",
                            "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0",
                            "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0  -3   0   0",
                            {"examples/pbso4n"});
}

TEST_F(Plain_Save_Test, OnePatternCalculationKeepsTheRunItAsks) {
    expect_calculation_kept("tests/data/control_file/pbso4n_calculation_one.pcr",
                            "   0   0   1   0   1   0   0   0   0   1  12   0   0   0   0   0   0",
                            "   0   0   1   0   1   0   0   0   0   1  12  -3   0   0   0   0   0",
                            {});
}
