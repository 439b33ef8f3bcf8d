// gquevalt's window: the CIF import on real data, and the form and shell driven through the
// kit's seam.
#include <QApplication>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "gui-kit/winteracter.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/process.h"
#include "library/structure_files/structure_files.h"
#include "tests/support/gui_kit_test.h"
#include "tests/support/test_paths.h"
#include "tests/support/text_table.h"
#include "tools/gquevalt/quevalt_input.h"
#include "tools/gquevalt/window/gquevalt.h"

namespace {

namespace fs = std::filesystem;
namespace gq = lkrn_gquevalt;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;

std::string text_of(const fs::path &p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines_of(const fs::path &p) {
    std::ifstream in(p);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

void write_file(const fs::path &p, const std::string &text) {
    std::ofstream(p) << text;
}

// Each test in a folder of its own, the working one while it runs.
class Folder_Test : public lkrn_test_support::Kit_Test {
protected:
    fs::path dir, back;
    void SetUp() override {
        Kit_Test::SetUp();
        back = fs::current_path();
        dir = scratch("dir");
        fs::create_directories(dir);
        fs::current_path(dir);
    }
    void TearDown() override {
        fs::current_path(back);
        Kit_Test::TearDown();
    }
};

// The values gemmi reads from the CIF, one per line: a b c alpha beta gamma, then label x y z.
std::vector<std::string> gemmi_view(const std::string &cif) {
    const std::string cmd =
        "/usr/bin/python3 -c \"import gemmi,sys; s=gemmi.read_small_structure(sys.argv[1]); "
        "c=s.cell; print(c.a,c.b,c.c,c.alpha,c.beta,c.gamma); "
        "[print(a.label,a.fract.x,a.fract.y,a.fract.z) for a in s.sites]\" " +
        cif + " 2>/dev/null";
    std::vector<std::string> out;
    if (FILE *p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p))
            out.emplace_back(
                lkrn_text::trim_right(std::string(buf).substr(0, std::strlen(buf) - 1)));
        pclose(p);
    }
    return out;
}

using Cif_Test = Folder_Test;

TEST_F(Cif_Test, ImportOfRutileWritesTheLkfAndTheFormShowsWhatGemmiReads) {
    const std::string src =
        std::string(LATKERN_TEST_DATA) + "/structure_files/cif/rutile_AMCSD_0019092.cif";
    fs::copy_file(src, dir / "rutile_AMCSD_0019092.cif");
    gq::Shell = {};
    gq::Open_Quevalt_Window();
    kit::Kit_Answer pick;
    pick.path = (dir / "rutile_AMCSD_0019092.cif").string();
    answers.push_back(pick);
    ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Import_Cif));
    const auto l = lines_of("rutile_AMCSD_0019092_lkf.lkf");
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(l[0], "Title   LKF-file imported from CIF-file:rutile_AMCSD_0019092.cif");
    EXPECT_EQ(l[1], "!  Automatically generated LKF file (Write_LKF)");
    EXPECT_EQ(l[l.size() - 2], "DISTANCE");
    EXPECT_EQ(l.back(), "DMAX   3.200  0.000");

    w::WDialogSelect(gq::Form_Dialog);
    std::string code, cell, a1, a2;
    int dist = 0;
    w::WDialogGetString(gq::F_Code, code);
    w::WDialogGetCheckBox(gq::F_Distances, dist);
    w::WDialogGetString(gq::F_Cell, cell);
    w::WGridGetCellString(gq::F_Atoms_Grid, 1, 1, a1);
    w::WGridGetCellString(gq::F_Atoms_Grid, 1, 2, a2);
    EXPECT_EQ(code, "rutile_AMCSD_0019092_lkf");
    EXPECT_EQ(dist, 1);

    const auto g = gemmi_view(src);
    if (g.size() < 3)
        GTEST_SKIP() << "python3-gemmi not installed (scripts/fixtures/install-references)";
    // Every number gemmi reads is in the form's cell and atom texts, to the CIF's decimals.
    auto numbers = [](const std::string &s) {
        std::vector<double> v;
        std::istringstream in(s);
        for (std::string t; in >> t;) {
            char *end = nullptr;
            const double x = std::strtod(t.c_str(), &end);
            if (end != t.c_str())
                v.push_back(x);
        }
        return v;
    };
    const auto gc = numbers(g[0]);
    const auto fc = numbers(cell);
    ASSERT_GE(fc.size(), 6u) << cell;
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(fc[i], gc[i], 5e-5) << cell;
    for (const auto &[row, text] : {std::pair{1, a1}, std::pair{2, a2}}) {
        std::istringstream gs(g[row]);
        std::string label;
        double x, y, z;
        gs >> label >> x >> y >> z;
        EXPECT_TRUE(text.starts_with(label)) << text;
        const auto fv = numbers(text);
        ASSERT_GE(fv.size(), 3u) << text;
        EXPECT_NEAR(fv[0], x, 5e-6) << text;
        EXPECT_NEAR(fv[1], y, 5e-6) << text;
        EXPECT_NEAR(fv[2], z, 5e-6) << text;
    }
}

// The displacement tensors of an imported CIF (its _atom_site_aniso loop) stay in the job the
// form saves: each atom of the saved file has the U that gemmi reads from the CIF.
TEST_F(Cif_Test, ImportedTensorsSurviveASaveOfTheForm) {
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "structure_files" / "cif";
    // (gemmi refuses the corundum file of the set for a repeated tag.)
    for (const char *cif : {"rutile_AMCSD_0019092", "quartz_AMCSD_0000789"}) {
        SCOPED_TRACE(cif);
        const std::string src = (data / (std::string(cif) + ".cif")).string();
        const std::string cmd = "/usr/bin/python3 -c \"import gemmi,sys; "
                                "s=gemmi.read_small_structure(sys.argv[1]); "
                                "[print(a.aniso.u11,a.aniso.u22,a.aniso.u33,a.aniso.u12,"
                                "a.aniso.u13,a.aniso.u23) for a in s.sites]\" " +
                                src + " 2>/dev/null";
        std::vector<std::array<double, 6>> u;
        if (FILE *p = popen(cmd.c_str(), "r")) {
            std::array<double, 6> t{};
            while (std::fscanf(p, "%lf %lf %lf %lf %lf %lf", &t[0], &t[1], &t[2], &t[3], &t[4],
                               &t[5]) == 6)
                u.push_back(t);
            pclose(p);
        }
        if (u.empty())
            GTEST_SKIP() << "python3-gemmi not installed (scripts/fixtures/install-references)";
        fs::copy_file(src, dir / (std::string(cif) + ".cif"), fs::copy_options::overwrite_existing);
        gq::Shell = {};
        gq::Open_Quevalt_Window();
        kit::Kit_Answer pick;
        pick.path = (dir / (std::string(cif) + ".cif")).string();
        answers.push_back(pick);
        ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Import_Cif));
        w::WDialogSelect(gq::Form_Dialog);
        w::WDialogPutString(gq::F_Title, "imported and saved");
        ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Save));
        namespace sf = lkrn_structure_files;
        sf::Cell_Type cell;
        sf::Space_Group_Type spg;
        sf::Atom_List_Type atoms;
        sf::init_err_form();
        const fs::path saved = dir / (std::string(cif) + "_lkf.lkf");
        sf::Read_Structure_File(saved.string(), cell, spg, atoms, "LKF", std::nullopt, nullptr,
                                nullptr);
        ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
        EXPECT_EQ(lines_of(saved).front(), "Title imported and saved");
        ASSERT_EQ(atoms.Natoms, static_cast<int>(u.size()));
        for (int i = 0; i < atoms.Natoms; ++i) {
            const auto &a = atoms.Atom[i];
            SCOPED_TRACE(a.Label);
            EXPECT_EQ(a.Thermal_Kind, "aniso");
            // The import writes the tensor as betas.
            ASSERT_EQ(a.U_Kind, "beta");
            const auto ui = lkrn_crystal_metrics::convert_betas_u(a.U, cell);
            for (int k = 0; k < 6; ++k)
                EXPECT_NEAR(ui[k], u[i][k], 5e-5) << "term " << k + 1;
        }
    }
}

// Rule: the CIF chosen for the import is read whatever the case of its extension (files from
// systems where case does not matter), and imports as the same file named .cif does.
TEST_F(Cif_Test, ImportReadsTheChosenCifWhateverTheCaseOfItsExtension) {
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "structure_files" / "cif";
    struct Case {
        const char *from, *as, *group;
    };
    for (const Case c : {Case{"rutile_AMCSD_0019092.cif", "rutile.CIF", "P 42/m n m"},
                         Case{"NaCl.cif", "salt.Cif", "F m -3 m"}}) {
        SCOPED_TRACE(c.as);
        fs::copy_file(data / c.from, dir / c.as);
        gq::Shell = {};
        gq::Open_Quevalt_Window();
        const std::size_t before = asked().size();
        kit::Kit_Answer pick;
        pick.path = (dir / c.as).string();
        answers.push_back(pick);
        ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Import_Cif));
        for (std::size_t i = before; i < asked().size(); ++i)
            EXPECT_NE(asked()[i].kind, kit::Ask_Kind::Message_Box) << asked()[i].text;
        const std::string code = fs::path(c.as).stem().string() + "_lkf";
        EXPECT_TRUE(fs::exists(dir / (code + ".lkf")));
        std::string shown, group;
        w::WDialogSelect(gq::Form_Dialog);
        w::WDialogGetString(gq::F_Code, shown);
        w::WDialogGetString(gq::F_Space_Group, group);
        EXPECT_EQ(shown, code);
        EXPECT_EQ(group, c.group);
    }
}

using Shell_Test = Folder_Test;

// The name is cut at a point of its last component, the first one for the command line, the
// last one for the dialogs: the points of its folders are no extension's.
TEST_F(Shell_Test, NamesCutAtAPointOfTheirLastComponent) {
    struct Case {
        const char *name;
        bool first;
        const char *path, *code;
    };
    for (const Case c :
         {Case{"dir/a.b.lkf", true, "dir/a", "a"}, Case{"dir/a.b.lkf", false, "dir/a.b", "a.b"},
          Case{"/x/run.1/a.cif", true, "/x/run.1/a", "a"}, Case{"../a.lkf", true, "../a", "a"},
          Case{"./a.lkf", true, "./a", "a"}, Case{"run.1/a.b.lkf", true, "run.1/a", "a"},
          Case{"run.1/a.structure", false, "run.1/a", "a"}, Case{"run.1/a", false, "run.1/a", "a"},
          Case{"../run.1/a", true, "../run.1/a", "a"}}) {
        SCOPED_TRACE(c.name);
        gq::Shell = {};
        std::string path, code;
        gq::Split_Quevalt_Name(c.name, c.first, path, code);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(code, c.code);
    }
}

// Starts a program as the kit would, with the stub first on PATH.
class Run_Test : public Shell_Test {
protected:
    std::string old_path;

    // Runs quevalt on each job in a folder of its own and expects the same output files (a
    // listing from its metric information on, without the run's time).
    void expect_same_quevalt_outputs(const fs::path &written, const fs::path &saved) {
        std::map<std::string, std::map<std::string, std::string>> outputs;
        for (const auto &[job, from] :
             {std::pair<std::string, fs::path>{"hem", written}, {"saved", saved}}) {
            const fs::path run = dir / ("run_" + job);
            fs::remove_all(run);
            fs::create_directories(run);
            fs::copy_file(from, run / "job.lkf");
            const std::vector<std::string> args{lkrn_test_paths::program("quevalt"), "job"};
            ASSERT_EQ(
                lkrn_runtime::run_process(args, (run / "run.log").string(), true, run.string())
                    .exit_status,
                0)
                << text_of(run / "run.log");
            for (const auto &e : fs::directory_iterator(run)) {
                std::string t = text_of(e.path());
                if (const auto at = t.find("Metric information"); at != std::string::npos)
                    t = t.substr(at, t.find(" => CPU-time:") - at);
                outputs[job][e.path().filename().string()] = t;
            }
            outputs[job].erase("job.lkf");
            outputs[job].erase("run.log");
        }
        EXPECT_EQ(outputs["saved"], outputs["hem"]);
    }
    void SetUp() override {
        Shell_Test::SetUp();
        old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        fs::create_directories(dir / "bin");
        for (const char *name : {"quevalt", "VESTA"}) {
            const auto stub = dir / "bin" / name;
            write_file(stub, std::string("#!/bin/sh\necho \"$0 $*\" >> ") +
                                 (dir / "started").string() +
                                 "\n[ \"$(basename \"$0\")\" = quevalt ] && echo \"bvs of $1\" > "
                                 "\"$1.bvs\"\nexit 0\n");
            fs::permissions(stub, fs::perms::owner_all);
        }
        qputenv("PATH", QByteArray::fromStdString(((dir / "bin").string() + ":" + old_path)));
        kit::script_kit(
            [this](const kit::Kit_Request &r) -> std::optional<kit::Kit_Answer> {
                if (r.kind == kit::Ask_Kind::Process) {
                    const auto p = lkrn_runtime::run_process(
                        r.arguments,
                        r.output_file.empty() ? std::nullopt
                                              : std::optional<std::string_view>(r.output_file),
                        r.wait);
                    kit::Kit_Answer a;
                    a.error = p.error;
                    a.exit_status = p.exit_status;
                    return a;
                }
                if (answers.empty())
                    return std::nullopt;
                auto a = answers.front();
                answers.pop_front();
                return a;
            },
            [](const kit::Kit_Request &r) { ADD_FAILURE() << "unanswered " << kit::describe(r); });
        gq::Shell = {};
        gq::Open_Quevalt_Window();
        gq::Reset_Quevalt_Data();
        gq::Fill_Quevalt_Dialog();
    }
    void TearDown() override {
        qputenv("PATH", old_path.c_str());
        Shell_Test::TearDown();
    }
    // Closes the text window shown next, once the kit waits for it.
    void close_editor_later() {
        later(
            [] {
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (top->isVisible() && top->windowTitle() == "Quevalt Text Editor")
                        top->close();
            },
            50);
    }
    void fill_job() {
        w::WDialogSelect(gq::Form_Dialog);
        w::WDialogPutString(gq::F_Code, "job");
        w::WDialogPutString(gq::F_Space_Group, "P 42/m n m");
        w::WDialogPutString(gq::F_Cell, "4.5937 4.5937 2.9587 90 90 90");
        w::WDialogPutInteger(gq::F_Atom_Count, 1);
        gq::Quevalt_Field_Changed(gq::F_Atom_Count);
        w::WGridPutCellString(gq::F_Atoms_Grid, 1, 1, "Ti Ti+4 0 0 0 0.5 1");
    }
};

TEST_F(Run_Test, RunSavesStartsQuevaltAndShowsTheBvsFile) {
    fill_job();
    close_editor_later();
    ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Run));
    EXPECT_TRUE(fs::exists("job.lkf"));
    const auto started = lines_of(dir / "started");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(started[0].ends_with("quevalt job")) << started[0];
    for (const auto &r : asked())
        if (r.kind == kit::Ask_Kind::Process) {
            EXPECT_EQ(r.arguments, (std::vector<std::string>{"quevalt", "job"}));
        }
    std::string cell;
    w::WDialogSelect(gq::Form_Dialog);
    w::WDialogGetString(gq::F_Cell, cell);
    EXPECT_EQ(cell, "4.5937 4.5937 2.9587 90 90 90");
}

TEST_F(Run_Test, MissingResultIsReported) {
    fill_job();
    write_file(dir / "bin" / "quevalt", "#!/bin/sh\nexit 0\n");
    fs::permissions(dir / "bin" / "quevalt", fs::perms::owner_all);
    answer(1);
    ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Run));
    ASSERT_FALSE(asked().empty());
    EXPECT_EQ(asked().back().text, "The file job.bvs does not exist!");
}

TEST_F(Run_Test, FailedCheckKeepsTheEditsAndRunsNothing) {
    fill_job();
    write_file("job.lkf", "Title stored\nCell 1 1 1 90 90 90\nSpgr P 1\nAtom X X 0 0 0 0 1\n");
    gq::Shell.code_path = "job";
    w::WDialogPutString(gq::F_Space_Group, "");
    w::WDialogPutString(gq::F_Title, "unsaved edit");
    answer(1);
    ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Run));
    EXPECT_FALSE(fs::exists(dir / "started"));
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0].text, "Space Group is not defined");
    std::string title;
    w::WDialogGetString(gq::F_Title, title);
    EXPECT_EQ(title, "unsaved edit");
}

TEST_F(Run_Test, VestaFromTheSettingsStartsOnTheStructureFile) {
    struct Case {
        std::string line;
        std::string program;
    };
    const std::vector<Case> cases{
        {"  VESTA = " + (dir / "bin" / "VESTA").string(), (dir / "bin" / "VESTA").string()},
        {"VESTA", "VESTA"}};
    for (const auto &c : cases) {
        const auto home = dir / "home";
        fs::create_directories(home / ".kss");
        write_file(home / ".kss" / "tks.set", "! Executable VESTA program\n" + c.line + "\n");
        const char *old_k = std::getenv("KESTRAND");
        const std::string keep_k = old_k ? old_k : "";
        const std::string keep_h = std::getenv("HOME") ? std::getenv("HOME") : "";
        qunsetenv("KESTRAND");
        qputenv("HOME", home.c_str());
        gq::Shell.tag = "LINU";
        gq::Read_Quevalt_Settings();
        qputenv("HOME", keep_h.c_str());
        if (old_k)
            qputenv("KESTRAND", keep_k.c_str());
        EXPECT_EQ(gq::Shell.vesta, c.program) << c.line;
    }
    gq::Shell.code = "job";
    gq::Shell.vesta = (dir / "bin" / "VESTA").string();
    answer(1);
    ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Run_Vesta));
    EXPECT_EQ(asked().back().text, "The file: job_str.vesta does not exist!");
    EXPECT_EQ(asked().back().title, "Info_Message");
    write_file("job_str.vesta", "#VESTA\n");
    ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Run_Vesta));
    EXPECT_EQ(asked().back().kind, kit::Ask_Kind::Process);
    EXPECT_EQ(asked().back().arguments,
              (std::vector<std::string>{(dir / "bin" / "VESTA").string(), "job_str.vesta"}));
    EXPECT_FALSE(asked().back().wait);
    // A viewer that is not there is named, with the file it was to show.
    gq::Shell.vesta = (dir / "bin" / "absent").string();
    answer(1);
    ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Run_Vesta));
    EXPECT_EQ(asked().back().kind, kit::Ask_Kind::Message_Box);
    EXPECT_EQ(asked().back().text, "The program " + gq::Shell.vesta +
                                       " could not be started: the structure is in the file "
                                       "job_str.vesta");
}

TEST_F(Run_Test, CountFieldsSizeAndLabelTheGrids) {
    w::WDialogSelect(gq::Form_Dialog);
    w::WDialogPutInteger(gq::F_Atom_Count, 0);
    gq::Quevalt_Field_Changed(gq::F_Atom_Count);
    int state = -1;
    w::WDialogGetFieldState(gq::F_Atoms_Grid, state);
    EXPECT_EQ(w::WGridInfoRows(gq::F_Atoms_Grid), 3);
    EXPECT_EQ(state, w::Disabled);
    w::WDialogPutInteger(gq::F_Kst_Count, 3);
    gq::Quevalt_Field_Changed(gq::F_Kst_Count);
    EXPECT_EQ(w::WGridInfoRows(gq::F_Kst_Grid), 3);
    w::WDialogGetFieldState(gq::F_Kst_Grid, state);
    EXPECT_EQ(state, w::Enabled);
}

TEST_F(Run_Test, SaveAndOpenKeepBothRadioGroupsApart) {
    fill_job();
    w::WDialogPutRadioButton(gq::F_Map_Bvs);
    w::WDialogPutRadioButton(gq::F_Out_Dnsc);
    w::WDialogPutString(gq::F_Map_Text, "50 50 70 Li+1 8.0 0.2");
    ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Save));
    const auto l = lines_of("job.lkf");
    EXPECT_NE(std::find(l.begin(), l.end(), "MAP 50 50 70 Li+1 8.0 0.2"), l.end());
    EXPECT_NE(std::find(l.begin(), l.end(), "OUTMAP DSCP"), l.end());

    // Open picks the folder's file; the code is cut at the last dot.
    gq::Quevalt_Command(gq::Cmd_New);
    w::WDialogPutRadioButton(gq::F_Map_None);
    w::WDialogPutRadioButton(gq::F_Out_None);
    fs::copy_file("job.lkf", "job.v2.lkf");
    kit::Kit_Answer pick;
    pick.path = (dir / "job.v2.lkf").string();
    answers.push_back(pick);
    ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Open));
    EXPECT_EQ(gq::Shell.code, "job.v2");
    int map = 0, out = 0;
    w::WDialogSelect(gq::Form_Dialog);
    w::WDialogGetRadioButton(gq::F_Map_Bvs, map);
    w::WDialogGetRadioButton(gq::F_Out_None, out);
    EXPECT_EQ(map, gq::F_Map_Bvs);
    EXPECT_EQ(out, gq::F_Out_Dnsc);
}

// An Open of a file that cannot be read (empty, or no atoms in it), or a cancelled one, leaves
// the loaded form, its code and the folder as they were; a good file in another folder is then
// read from there.
TEST_F(Run_Test, FailedOrCancelledOpenKeepsTheLoadedForm) {
    fill_job();
    ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Save));
    const fs::path other = dir / "other";
    fs::create_directories(other);
    write_file(other / "empty.lkf", "");
    write_file(other / "noatoms.lkf", "Title no atoms here\nCell 4 4 4 90 90 90\nSpgr P 1\n");
    for (const char *bad : {"empty.lkf", "noatoms.lkf", ""}) {
        SCOPED_TRACE(bad);
        kit::Kit_Answer pick;
        if (*bad) {
            pick.path = (other / bad).string();
            answers.push_back(pick);
            answers.push_back(kit::Kit_Answer{}); // the error box
        } else {
            pick.cancelled = true;
            answers.push_back(pick);
        }
        ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Open));
        EXPECT_TRUE(answers.empty());
        std::string code, cell;
        w::WDialogSelect(gq::Form_Dialog);
        w::WDialogGetString(gq::F_Code, code);
        w::WDialogGetString(gq::F_Cell, cell);
        EXPECT_EQ(code, "job");
        EXPECT_EQ(cell, "4.5937 4.5937 2.9587 90 90 90");
        EXPECT_EQ(gq::Shell.code, "job");
        EXPECT_EQ(gq::Quevalt_Data.atom_count, 1);
        EXPECT_EQ(fs::current_path(), dir);
    }
    std::string text;
    for (const auto &l : lines_of("job.lkf"))
        text += l + "\n";
    const auto at = text.find("4.5937 4.5937");
    ASSERT_NE(at, std::string::npos) << text;
    write_file(other / "moved.lkf", text.replace(at, 13, "4.6 4.6"));
    kit::Kit_Answer pick;
    pick.path = (other / "moved.lkf").string();
    answers.push_back(pick);
    ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Open));
    std::string cell;
    w::WDialogSelect(gq::Form_Dialog);
    w::WDialogGetString(gq::F_Cell, cell);
    EXPECT_EQ(cell.substr(0, 7), "4.6 4.6") << cell;
    EXPECT_EQ(gq::Shell.code, "moved");
    EXPECT_EQ(fs::current_path(), other);
}

// A job opened and run unchanged runs the user's file as it stands, and gives quevalt's own
// results on that file byte for byte: a DMAX of one number is the distance limit alone, as
// quevalt reads it (hematite: three Fe-O bonds within 2.0 A, six within 2.1 A).
TEST_F(Run_Test, OpenedJobRunsAsQuevaltReadsItsFile) {
    fs::remove(dir / "bin" / "quevalt");
    fs::create_symlink(lkrn_test_paths::program("quevalt"), dir / "bin" / "quevalt");
    const std::string hematite = text_of(std::string(LATKERN_TEST_DATA) + "/quevalt/hematite.lkf");
    struct Case {
        const char *dmax, *shown;
    };
    for (const Case c : {Case{"DMAX 2.0", "  2.00  0.00"}, Case{"DMAX   2.1  2.5", "  2.10  2.50"},
                         Case{"DMAX 3.2", "  3.20  0.00"}}) {
        SCOPED_TRACE(c.dmax);
        const std::string text = hematite + "DISTANCE\n" + c.dmax + "\n";
        const fs::path console = dir / "console";
        fs::create_directories(console);
        write_file(console / "hem.lkf", text);
        const std::vector<std::string> args{lkrn_test_paths::program("quevalt"), "hem"};
        const auto p =
            lkrn_runtime::run_process(args, (console / "run.log").string(), true, console.string());
        ASSERT_EQ(p.exit_status, 0) << text_of(console / "run.log");
        write_file(dir / "hem.lkf", text);
        kit::Kit_Answer pick;
        pick.path = (dir / "hem.lkf").string();
        answers.push_back(pick);
        ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Open));
        std::string limits;
        w::WDialogSelect(gq::Form_Dialog);
        w::WDialogGetString(gq::F_Distance_Limits, limits);
        EXPECT_EQ(limits, c.shown);
        close_editor_later();
        ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Run));
        EXPECT_EQ(text_of(dir / "hem.lkf"), text);
        const std::string bvs = text_of(dir / "hem.bvs");
        EXPECT_FALSE(bvs.empty());
        // The same listing, but for the time the run took.
        const auto timed = [](std::string t) { return t.substr(0, t.find(" => CPU-time:")); };
        EXPECT_EQ(timed(bvs), timed(text_of(console / "hem.bvs")));
    }
}

TEST_F(Run_Test, RowLabelsCountFromOneAndKstIsRightAligned) {
    w::WDialogSelect(gq::Form_Dialog);
    const std::vector<std::pair<int, int>> counts{{gq::F_Atom_Count, gq::F_Atoms_Grid},
                                                  {gq::F_Bvs_Count, gq::F_Bvs_Grid},
                                                  {gq::F_Kst_Count, gq::F_Kst_Grid}};
    for (const auto &[count, grid] : counts) {
        w::WDialogPutInteger(count, 10);
        gq::Quevalt_Field_Changed(count);
    }
    auto label = [](int grid, int row) {
        auto *t = qobject_cast<QTableWidget *>(w::detail::field_widget(gq::Form_Dialog, grid));
        return t && t->verticalHeaderItem(row - 1)
                   ? t->verticalHeaderItem(row - 1)->text().toStdString()
                   : std::string("?");
    };
    EXPECT_EQ(label(gq::F_Atoms_Grid, 1), "Atom #1");
    EXPECT_EQ(label(gq::F_Atoms_Grid, 10), "Atom #10");
    EXPECT_EQ(label(gq::F_Bvs_Grid, 2), "BVSpar #2");
    EXPECT_EQ(label(gq::F_Kst_Grid, 1), "Kst # 1");
    EXPECT_EQ(label(gq::F_Kst_Grid, 10), "Kst #10");
}

TEST_F(Run_Test, HelpOpensTheLowerCasePageFromCommandAndButton) {
    gq::Shell.suite_folder = "/suite";
    gq::Shell.tag = "LINU";
    kit::Kit_Answer ok;
    answers.push_back(ok);
    answers.push_back(ok);
    ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Help));
    gq::Quevalt_Push_Button(9);
    ASSERT_EQ(asked().size(), 2u);
    EXPECT_EQ(asked()[0].text, "/suite/Html/quevalt.html");
    EXPECT_EQ(asked()[1].text, "/suite/Html/quevalt.html");
}

// Rule: a CIF whose operators no symbol names (another origin: the AMCSD quartz, shifted
// anatase and chalcopyrite) keeps its group through the form: the imported job saves and runs
// without "Space Group is not defined", quevalt gives the listing it gives on the imported
// file, and the saved file holds the group (the multiplicities cctbx counts,
// scripts/fixtures/make_cif_operator_fixtures.py). A file with a symbol keeps its Spgr line.
TEST_F(Run_Test, ACifGroupOfOperatorsSavesAndRuns) {
    fs::remove(dir / "bin" / "quevalt");
    fs::create_symlink(lkrn_test_paths::program("quevalt"), dir / "bin" / "quevalt");
    std::map<std::string, std::vector<int>> sites;
    std::map<std::string, int> order;
    for (const auto &row :
         test_support::read_text_table("structure_files/cif_operators/references.txt", '|')) {
        sites[row[0]].push_back(std::stoi(row[2]));
        order[row[0]] = std::stoi(row[3]);
    }
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "structure_files" / "cif_operators";
    for (const char *file : {"quartz_AMCSD_0000789.cif", "anatase_shifted.cif",
                             "chalcopyrite_shifted.cif", "si_origin1.cif"}) {
        SCOPED_TRACE(file);
        const std::string code = fs::path(file).stem().string() + "_lkf";
        fs::copy_file(data / file, dir / file, fs::copy_options::overwrite_existing);
        const std::size_t before = asked().size();
        kit::Kit_Answer pick;
        pick.path = (dir / file).string();
        answers.push_back(pick);
        ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Import_Cif));
        const std::string imported = text_of(dir / (code + ".lkf"));
        const fs::path console = dir / "console";
        fs::create_directories(console);
        write_file(console / (code + ".lkf"), imported);
        const std::vector<std::string> args{lkrn_test_paths::program("quevalt"), code};
        const auto p =
            lkrn_runtime::run_process(args, (console / "run.log").string(), true, console.string());
        ASSERT_EQ(p.exit_status, 0) << text_of(console / "run.log");
        close_editor_later();
        ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Run));
        ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Save));
        for (std::size_t i = before; i < asked().size(); ++i)
            EXPECT_NE(asked()[i].kind, kit::Ask_Kind::Message_Box) << asked()[i].text;
        const auto timed = [](std::string t) { return t.substr(0, t.find(" => CPU-time:")); };
        EXPECT_EQ(timed(text_of(dir / (code + ".bvs"))), timed(text_of(console / (code + ".bvs"))));
        lkrn_structure_files::Cell_Type cell;
        lkrn_structure_files::Space_Group_Type spg;
        lkrn_structure_files::Atom_List_Type atoms;
        lkrn_structure_files::init_err_form();
        lkrn_structure_files::Read_Structure_File((dir / (code + ".lkf")).string(), cell, spg,
                                                  atoms, "LKF");
        ASSERT_FALSE(lkrn_structure_files::ERR_Form) << lkrn_structure_files::ERR_Form_Mess;
        EXPECT_EQ(spg.Multiplicity, order[file]);
        ASSERT_EQ(atoms.Natoms, static_cast<int>(sites[file].size()));
        for (int i = 0; i < atoms.Natoms; ++i)
            EXPECT_EQ(atoms.Atom[static_cast<std::size_t>(i)].Mult,
                      sites[file][static_cast<std::size_t>(i)])
                << atoms.Atom[static_cast<std::size_t>(i)].Label;
        std::string shown;
        w::WDialogSelect(gq::Form_Dialog);
        w::WDialogGetString(gq::F_Space_Group, shown);
        EXPECT_EQ(imported.find("Spgr") != std::string::npos, !shown.empty());
        EXPECT_EQ(text_of(dir / (code + ".lkf")).find("Spgr") != std::string::npos, !shown.empty());
    }
}

// A run that does not end well is told as such, with quevalt's own reason, and neither the
// listing an earlier run left beside the job is shown nor the form reloaded: the real quevalt
// on a group it cannot build, then on a job whose program is not there; the stub's run is
// shown.
TEST_F(Run_Test, ARunThatStopsShowsWhyAndNotAnEarlierListing) {
    struct Case {
        const char *what, *group, *program;
        bool listed;
        const char *told, *reason;
    };
    const std::string stub = text_of(dir / "bin" / "quevalt");
    for (const Case c : {
             Case{"a group quevalt cannot build", "X q z", "quevalt", false,
                  "QueVALT stopped on the job job:", "Wrong space-group symbol: X q z"},
             Case{"no program", "P 42/m n m", "", false, "The program quevalt could not be started",
                  ""},
             Case{"a run that ends well", "P 42/m n m", "stub", true, "", ""},
         }) {
        SCOPED_TRACE(c.what);
        fs::remove(dir / "bin" / "quevalt");
        if (std::string(c.program) == "quevalt") {
            fs::create_symlink(QUEVALT_PATH, dir / "bin" / "quevalt");
        } else if (*c.program) {
            write_file(dir / "bin" / "quevalt", stub);
            fs::permissions(dir / "bin" / "quevalt", fs::perms::owner_all);
        }
        write_file("job.bvs", "listing of an earlier run\n");
        fill_job();
        w::WDialogPutString(gq::F_Space_Group, c.group);
        const std::size_t before = asked().size();
        bool shown = false;
        {
            lkrn_test_support::Window_Closer closer("Quevalt Text Editor");
            if (!c.listed)
                answer(1);
            ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Run));
            shown = closer.shown();
        }
        EXPECT_EQ(shown, c.listed);
        std::vector<std::string> texts;
        for (std::size_t i = before; i < asked().size(); ++i)
            if (asked()[i].kind == kit::Ask_Kind::Message_Box)
                texts.push_back(asked()[i].text);
        std::string group;
        w::WDialogSelect(gq::Form_Dialog);
        w::WDialogGetString(gq::F_Space_Group, group);
        EXPECT_EQ(group, c.group);
        if (c.listed) {
            EXPECT_TRUE(texts.empty()) << texts.front();
            EXPECT_EQ(text_of("job.bvs"), "bvs of job\n");
            continue;
        }
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_TRUE(texts[0].starts_with(c.told)) << texts[0];
        EXPECT_NE(texts[0].find(c.reason), std::string::npos) << texts[0];
        // What the program said was kept only for the box.
        for (const fs::path &folder : {dir, fs::temp_directory_path()})
            for (const auto &e : fs::directory_iterator(folder))
                EXPECT_FALSE(e.path().filename().string().starts_with(".latkern_run")) << e.path();
    }
}

// The lines quevalt reads that the form shows no field for (parameters of the energy
// landscape, the bond distributions) are kept when an opened job is edited and saved: the
// saved job's listing is quevalt's listing of the hand-written one.
TEST_F(Run_Test, AnEditedJobKeepsTheLinesTheFormDoesNotShow) {
    fs::remove(dir / "bin" / "quevalt");
    fs::create_symlink(lkrn_test_paths::program("quevalt"), dir / "bin" / "quevalt");
    const std::string hematite = text_of(std::string(LATKERN_TEST_DATA) + "/quevalt/hematite.lkf");
    struct Case {
        const char *what, *text, *kept;
    };
    for (const Case c : {
             Case{"bond distributions", "DISTANCE\nDMAX 2.1 2.5\nVDIST\n", "VDIST"},
             Case{"energy-landscape parameters",
                  "BVEL 8 8 16 O-2 4.0 0.5\nBVELPAR fe+3 o-2 1.659 0.37 4.0 0.98 1.94 1.93\n",
                  "BVELPAR fe+3 o-2 1.659 0.37 4.0 0.98 1.94 1.93"},
         }) {
        SCOPED_TRACE(c.what);
        const std::string text = hematite + c.text;
        const fs::path console = dir / "console";
        fs::create_directories(console);
        write_file(console / "hem.lkf", text);
        const std::vector<std::string> args{lkrn_test_paths::program("quevalt"), "hem"};
        ASSERT_EQ(
            lkrn_runtime::run_process(args, (console / "run.log").string(), true, console.string())
                .exit_status,
            0)
            << text_of(console / "run.log");
        write_file(dir / "hem.lkf", text);
        kit::Kit_Answer pick;
        pick.path = (dir / "hem.lkf").string();
        answers.push_back(pick);
        ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Open));
        w::WDialogSelect(gq::Form_Dialog);
        w::WDialogPutString(gq::F_Title, "Hematite, edited");
        close_editor_later();
        ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Run));
        const auto saved = lines_of(dir / "hem.lkf");
        EXPECT_EQ(saved.front(), "Title Hematite, edited");
        EXPECT_NE(std::find(saved.begin(), saved.end(), c.kept), saved.end());
        // The listing past its copy of the input file, but for the time the run took.
        const auto body = [](std::string t) {
            t = t.substr(0, t.find(" => CPU-time:"));
            return t.substr(std::min(t.size(), t.find("Metric information")));
        };
        EXPECT_FALSE(body(text_of(console / "hem.bvs")).empty());
        EXPECT_EQ(body(text_of(dir / "hem.bvs")), body(text_of(console / "hem.bvs")));
        // The energy landscape itself.
        EXPECT_EQ(text_of(dir / "hem_bvel.pgrid"), text_of(console / "hem_bvel.pgrid"));
    }
}

// An atom's displacement tensor (a U_IJ, B_IJ or BETA line after its Atom line, in any case)
// has no field in the form; an edited and saved job keeps each after its atom, so the saved
// structure file gives every atom the tensor the user's file gave it.
TEST_F(Run_Test, AnEditedJobKeepsEachAtomsDisplacementTensor) {
    const std::string head = "Title  Hematite Fe2O3\nCell 5.035600 5.035600 13.748900 90 90 120\n"
                             "Spgr R -3 c\n";
    const std::string fe = "Atom Fe    Fe+3    0.000000   0.000000   0.355300   0.3000\n";
    const std::string o = "Atom O     O-2     0.305900   0.000000   0.250000   0.4000\n";
    struct Case {
        const char *what;
        std::string atoms;
    };
    for (const Case &c : {
             Case{"U on the first atom", fe + "U_IJ 0.0041 0.0041 0.0037 0.00205 0 0\n" + o},
             Case{"B on the last atom", fe + o + "B_ij 0.41 0.36 0.39 0.18 0.02 0.04\n"},
             Case{"beta on both", fe + "BETA 0.0032 0.0032 0.0005 0.0016 0 0\n" + o +
                                      "beta 0.0048 0.0055 0.0006 0.00275 0.0002 0.0004\n"},
         }) {
        SCOPED_TRACE(c.what);
        write_file(dir / "hand.lkf", head + c.atoms);
        write_file(dir / "hem.lkf", head + c.atoms);
        kit::Kit_Answer pick;
        pick.path = (dir / "hem.lkf").string();
        answers.push_back(pick);
        ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Open));
        w::WDialogSelect(gq::Form_Dialog);
        w::WDialogPutString(gq::F_Title, "Hematite, edited");
        ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Save));
        const auto read = [](const fs::path &f) {
            namespace sf = lkrn_structure_files;
            sf::Cell_Type cell;
            sf::Space_Group_Type spg;
            sf::Atom_List_Type atoms;
            sf::init_err_form();
            sf::Read_Structure_File(f.string(), cell, spg, atoms, "LKF", std::nullopt, nullptr,
                                    nullptr);
            EXPECT_FALSE(sf::ERR_Form) << f << ": " << sf::ERR_Form_Mess;
            return atoms;
        };
        const auto hand = read(dir / "hand.lkf");
        const auto saved = read(dir / "hem.lkf");
        EXPECT_EQ(lines_of(dir / "hem.lkf").front(), "Title Hematite, edited");
        ASSERT_EQ(saved.Natoms, hand.Natoms);
        int tensors = 0;
        for (int i = 0; i < hand.Natoms; ++i) {
            SCOPED_TRACE(hand.Atom[i].Label);
            tensors += hand.Atom[i].Thermal_Kind == "aniso";
            EXPECT_EQ(saved.Atom[i].Thermal_Kind, hand.Atom[i].Thermal_Kind);
            EXPECT_EQ(saved.Atom[i].U_Kind, hand.Atom[i].U_Kind);
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(saved.Atom[i].U[k], hand.Atom[i].U[k]) << "term " << k + 1;
        }
        EXPECT_GT(tensors, 0);
    }
}

// The group of a job is taken from the lines quevalt's structure reader takes it from: a SPGR
// line, else a SPACEG line, else GEN lines, else SYMM lines. The form shows the symbol of a
// SPACEG line, and a save keeps the generators, so the saved job is refused by no check and
// gives quevalt the group the user's file gave it (rutile, generators checked with gemmi).
TEST_F(Run_Test, AJobKeepsTheGroupOfEachLineKindTheReaderTakes) {
    const std::string cell = "Title  Rutile TiO2\nCell 4.593700 4.593700 2.958700 90 90 90\n";
    const std::string atoms = "Atom Ti    Ti+4    0.000000   0.000000   0.000000   0.4000\n"
                              "Atom O     O-2     0.304780   0.304780   0.000000   0.4000\n";
    struct Case {
        const char *group, *shown;
    };
    for (const Case c : {
             Case{"SPACEG P 42/m n m\n", "P 42/m n m"},
             Case{"Spaceg  P 42/m n m\n", "P 42/m n m"},
             Case{"GEN -y+1/2,x+1/2,z+1/2\nGEN x+1/2,-y+1/2,-z+1/2\nGEN -x,-y,-z\n", ""},
             Case{"gen -y+1/2,x+1/2,z+1/2\ngen x+1/2,-y+1/2,-z+1/2\ngen -x,-y,-z\n", ""},
         }) {
        SCOPED_TRACE(c.group);
        write_file(dir / "hand.lkf", cell + c.group + atoms);
        write_file(dir / "rut.lkf", cell + c.group + atoms);
        kit::Kit_Answer pick;
        pick.path = (dir / "rut.lkf").string();
        answers.push_back(pick);
        ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Open));
        w::WDialogSelect(gq::Form_Dialog);
        std::string shown;
        w::WDialogGetString(gq::F_Space_Group, shown);
        EXPECT_EQ(shown, c.shown);
        w::WDialogPutString(gq::F_Title, "Rutile, edited");
        const std::size_t before = asked().size();
        ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Save));
        for (std::size_t i = before; i < asked().size(); ++i)
            EXPECT_NE(asked()[i].kind, kit::Ask_Kind::Message_Box) << asked()[i].text;
        EXPECT_EQ(lines_of(dir / "rut.lkf").front(), "Title Rutile, edited");
        const auto read = [](const fs::path &f) {
            namespace sf = lkrn_structure_files;
            sf::Cell_Type cl;
            sf::Space_Group_Type spg;
            sf::Atom_List_Type at;
            sf::init_err_form();
            sf::Read_Structure_File(f.string(), cl, spg, at, "LKF", std::nullopt, nullptr, nullptr);
            EXPECT_FALSE(sf::ERR_Form) << f << ": " << sf::ERR_Form_Mess;
            return spg;
        };
        const auto hand = read(dir / "hand.lkf");
        const auto saved = read(dir / "rut.lkf");
        EXPECT_EQ(hand.Multiplicity, 16);
        EXPECT_EQ(saved.Multiplicity, hand.Multiplicity);
        EXPECT_EQ(saved.SymopSymb, hand.SymopSymb);
    }
}

} // namespace

// A job opened after another shows that file's job alone: what the file does not say (no map,
// no ASCII map, no parameters or viewer commands, no restraints, no title) takes the value of
// New, not the value the earlier job left in the form. Each hand-written job, saved after a
// full job was open, gives the lines it gives when opened first; quevalt then lists the same.
TEST_F(Run_Test, AnOpenedJobKeepsNothingOfTheJobOpenBefore) {
    fs::remove(dir / "bin" / "quevalt");
    fs::create_symlink(lkrn_test_paths::program("quevalt"), dir / "bin" / "quevalt");
    const std::string hematite = text_of(std::string(LATKERN_TEST_DATA) + "/quevalt/hematite.lkf");
    const std::string full = hematite + "RESTRAINTS\nRESTR_FILE my_restr.tpcr\nRESTDA 2.2 80\n"
                                        "MAP 20 20 40 O-2 6.0 0.1\nOUTMAP DSCP\n"
                                        "BVPARM FE+3 O-2 1.759 0.37\nKST_CMD conn Fe O 0.0 2.4\n";
    struct Case {
        const char *what, *text;
    };
    const std::string cut = hematite.substr(hematite.find('\n') + 1); // no title
    for (const Case c : {
             Case{"distances only", "DISTANCE\nDMAX 2.1 2.5\n"},
             Case{"nothing but the structure", ""},
             Case{"an energy landscape", "BVEL 10 10 20 O-2 5.0 0.5\n"},
             Case{"a map without output", "MAP 10 10 20 Fe+3 5.0 0.2\n"},
         }) {
        for (const bool titled : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (titled ? "" : ", no title"));
            const std::string text = (titled ? hematite : cut) + c.text;
            auto open_and_save = [&](const std::string &first) {
                gq::Quevalt_Command(gq::Cmd_New);
                if (!first.empty()) {
                    write_file(dir / "first.lkf", first);
                    kit::Kit_Answer pick;
                    pick.path = (dir / "first.lkf").string();
                    answers.push_back(pick);
                    EXPECT_TRUE(gq::Quevalt_Command(gq::Cmd_Open));
                }
                write_file(dir / "hem.lkf", text);
                kit::Kit_Answer pick;
                pick.path = (dir / "hem.lkf").string();
                answers.push_back(pick);
                EXPECT_TRUE(gq::Quevalt_Command(gq::Cmd_Open));
                w::WDialogSelect(gq::Form_Dialog);
                w::WDialogPutString(gq::F_Code, "saved");
                EXPECT_TRUE(gq::Quevalt_Command(gq::Cmd_Save));
                EXPECT_TRUE(answers.empty());
                return text_of(dir / "saved.lkf");
            };
            const std::string alone = open_and_save("");
            EXPECT_EQ(open_and_save(full), alone);
            // The saved job runs as the hand-written one.
            const fs::path console = dir / "console";
            fs::create_directories(console);
            write_file(console / "hem.lkf", text);
            const std::vector<std::string> args{lkrn_test_paths::program("quevalt"), "hem"};
            const bool ran = lkrn_runtime::run_process(args, (console / "run.log").string(), true,
                                                       console.string())
                                 .exit_status == 0;
            // quevalt's soft parameters hold no Fe+3: both runs stop alike, one in a box.
            EXPECT_EQ(ran, std::string(c.text).find("MAP") == std::string::npos);
            if (ran)
                close_editor_later();
            else
                answers.push_back(kit::Kit_Answer{});
            ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Run));
            EXPECT_TRUE(answers.empty());
            // The listing past its copy of the input file, but for the time the run took and
            // the job's name.
            const auto timed = [](std::string t) {
                t = t.substr(0, t.find(" => CPU-time:"));
                t = t.substr(std::min(t.size(), t.find("Metric information")));
                for (std::size_t at; (at = t.find("saved")) != std::string::npos;)
                    t.replace(at, 5, "hem");
                return t;
            };
            EXPECT_EQ(timed(text_of(dir / "saved.bvs")), timed(text_of(console / "hem.bvs")));
        }
    }
}

// The limits and the tolerance of an opened job come back from an edited save as quevalt
// read them from the hand-written file: the form shows them in their fixed layouts when
// those hold them, with the decimals they need when not, never rounded to another value
// (a DMAX of 2.1142 keeps hematite's three Fe-O bonds of 2.11396 A, which 2.11 loses).
TEST_F(Run_Test, AnEditedJobKeepsItsLimitsAsQuevaltReadsThem) {
    const std::string hematite = text_of(std::string(LATKERN_TEST_DATA) + "/quevalt/hematite.lkf");
    struct Case {
        const char *what, *lines;
        int field;
        const char *shown; // the form's text, "" when only the value is checked
        std::vector<float> dmax, tol, restda;
    };
    const Case cases[] = {
        {"layout values",
         "DISTANCE\nDMAX 2.5 1.2\nTOL 12.5\n",
         gq::F_Distance_Limits,
         "  2.50  1.20",
         {2.5f, 1.2f},
         {12.5f},
         {}},
        {"a distance limit of four decimals",
         "DISTANCE\nDMAX 2.1142 2.5\n",
         gq::F_Distance_Limits,
         "",
         {2.1142f, 2.5f},
         {},
         {}},
        {"one number of three decimals",
         "DISTANCE\nDMAX 2.115\n",
         gq::F_Distance_Limits,
         "",
         {2.115f, 0.0f},
         {},
         {}},
        {"an angle limit of three decimals",
         "DISTANCE\nDMAX 2.2 3.125\n",
         gq::F_Distance_Limits,
         "",
         {2.2f, 3.125f},
         {},
         {}},
        {"a tolerance of two decimals",
         "DISTANCE\nDMAX 2.2 0\nTOL 12.25\n",
         gq::F_Tolerance,
         "",
         {},
         {12.25f},
         {}},
        {"restraint limits of three decimals",
         "DISTANCE\nRESTRAINTS\nRESTR_FILE r.tpcr\nRESTDA 2.125 92.375\nDMAX 2.2 0\n",
         gq::F_Restraint_Limits,
         "",
         {},
         {},
         {2.125f, 92.375f}},
        {"restraint limits in their layout",
         "DISTANCE\nRESTRAINTS\nRESTR_FILE r.tpcr\nRESTDA 2.2 80\nDMAX 2.2 0\n",
         gq::F_Restraint_Limits,
         "    2.20   80.00",
         {},
         {},
         {2.2f, 80.0f}},
    };
    // The numbers after a keyword in a saved file, read as decimal text.
    const auto numbers = [](const std::vector<std::string> &saved, const std::string &key) {
        std::vector<float> v;
        for (const std::string &l : saved)
            if (l.starts_with(key + " ")) {
                std::istringstream in(l.substr(key.size()));
                for (std::string w; in >> w;)
                    v.push_back(std::strtof(w.c_str(), nullptr));
            }
        return v;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = hematite + c.lines;
        write_file(dir / "hem.lkf", text);
        kit::Kit_Answer pick;
        pick.path = (dir / "hem.lkf").string();
        answers.push_back(pick);
        ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Open));
        w::WDialogSelect(gq::Form_Dialog);
        if (*c.shown) {
            std::string shown;
            w::WDialogGetString(c.field, shown);
            EXPECT_EQ(shown, c.shown);
        }
        w::WDialogPutString(gq::F_Title, "Hematite, edited");
        w::WDialogPutString(gq::F_Code, "saved");
        ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Save));
        EXPECT_TRUE(answers.empty());
        const auto saved = lines_of(dir / "saved.lkf");
        if (!c.dmax.empty())
            EXPECT_EQ(numbers(saved, "DMAX"), c.dmax);
        if (!c.tol.empty())
            EXPECT_EQ(numbers(saved, "TOL"), c.tol);
        if (!c.restda.empty())
            EXPECT_EQ(numbers(saved, "RESTDA"), c.restda);
        // quevalt lists the same bonds for both files.
        const fs::path console = dir / "console";
        fs::create_directories(console);
        write_file(console / "hem.lkf", text);
        fs::copy_file(dir / "saved.lkf", console / "saved.lkf",
                      fs::copy_options::overwrite_existing);
        for (const char *job : {"hem", "saved"}) {
            const std::vector<std::string> args{lkrn_test_paths::program("quevalt"), job};
            ASSERT_EQ(lkrn_runtime::run_process(args, (console / "run.log").string(), true,
                                                console.string())
                          .exit_status,
                      0)
                << text_of(console / "run.log");
        }
        const auto body = [](std::string t) {
            t = t.substr(0, t.find(" => CPU-time:"));
            t = t.substr(std::min(t.size(), t.find("Metric information")));
            for (std::size_t at; (at = t.find("saved")) != std::string::npos;)
                t.replace(at, 5, "hem");
            return t;
        };
        EXPECT_FALSE(body(text_of(console / "hem.bvs")).empty());
        EXPECT_EQ(body(text_of(console / "saved.bvs")), body(text_of(console / "hem.bvs")));
    }
}

// The distances and restraints boxes of an opened job are ticked by the lines quevalt obeys
// as those requests, by their first letters (DISTAN..., RESTR..., a RESTR_FILE line among
// them) and by no other, and a save writes what they ask, with a map or without: a save
// under another code neither drops a request the user's file made nor adds one it did not,
// so quevalt lists the same bonds and writes the same restraints.
TEST_F(Run_Test, ASavedJobKeepsTheRequestsQuevaltObeys) {
    // The title after one blank, as a save writes it: a map's listing shows it as read.
    std::string hematite = text_of(std::string(LATKERN_TEST_DATA) + "/quevalt/hematite.lkf");
    hematite.replace(0, 7, "Title ");
    struct Case {
        const char *lines;
        int distances, restraints;
    };
    const Case cases[] = {
        {"DISTANCE\n", 1, 0},
        {"DISTANCES\n", 1, 0},
        {"Distances\n", 1, 0},
        {"DIST\n", 0, 0},
        {"DISTANCE\nRESTRAINTS\n", 1, 1},
        {"DISTANCE\nRESTR_FILE r.tpcr\n", 1, 1},
        {"DISTANCE\nRESTRAINT\nRESTDA 2.2 80\n", 1, 1},
        {"DISTANCE\nRESTDA 2.2 80\n", 1, 0},
        // Beside an energy landscape quevalt lists the distances and writes the restraints
        // all the same.
        {"BVEL 8 8 16 O-2 4.0 0.5\nDISTANCE\n", 1, 0},
        {"BVEL 8 8 16 O-2 4.0 0.5\nDISTANCE\nRESTRAINTS\nRESTR_FILE r.tpcr\nRESTDA 2.1 80\n", 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        const std::string text = hematite + c.lines + "DMAX 2.2 0\n";
        write_file(dir / "hem.lkf", text);
        kit::Kit_Answer pick;
        pick.path = (dir / "hem.lkf").string();
        answers.push_back(pick);
        ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Open));
        w::WDialogSelect(gq::Form_Dialog);
        int distances = -1, restraints = -1;
        w::WDialogGetCheckBox(gq::F_Distances, distances);
        w::WDialogGetCheckBox(gq::F_Restraints, restraints);
        EXPECT_EQ(distances, c.distances);
        EXPECT_EQ(restraints, c.restraints);
        w::WDialogPutString(gq::F_Code, "saved");
        ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Save));
        EXPECT_TRUE(answers.empty());
        // Each file run by quevalt in a folder of its own gives the same outputs.
        expect_same_quevalt_outputs(dir / "hem.lkf", dir / "saved.lkf");
    }
}

// The title and the tolerance of an opened job are what quevalt takes from the file: the
// title from a line beginning TITL (as SHELX writes it), the tolerance 30 per cent when the
// TOL line gives no number; a save under another code then writes the same job.
TEST_F(Run_Test, ASavedJobKeepsTheTitleAndToleranceQuevaltReads) {
    const std::string hematite = text_of(std::string(LATKERN_TEST_DATA) + "/quevalt/hematite.lkf");
    const std::string body = hematite.substr(hematite.find('\n') + 1);
    struct Case {
        std::string text, title;
        float tol;
    };
    const Case cases[] = {
        {"TITL Hematite Fe2O3\n" + body + "DISTANCE\nDMAX 2.2 0\n", "Hematite Fe2O3", 30.0f},
        {"titl hematite\n" + body + "DISTANCE\nDMAX 2.2 0\nTOL 12.5\n", "hematite", 12.5f},
        {hematite + "DISTANCE\nDMAX 2.2 0\nTOL\n", "Hematite Fe2O3, Maslen et al. 1994", 30.0f},
        {hematite + "DISTANCE\nDMAX 2.2 0\nTOL   \n", "Hematite Fe2O3, Maslen et al. 1994", 30.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        write_file(dir / "hem.lkf", c.text);
        kit::Kit_Answer pick;
        pick.path = (dir / "hem.lkf").string();
        answers.push_back(pick);
        ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Open));
        w::WDialogSelect(gq::Form_Dialog);
        std::string title;
        w::WDialogGetString(gq::F_Title, title);
        EXPECT_EQ(title, c.title);
        w::WDialogPutString(gq::F_Code, "saved");
        ASSERT_TRUE(gq::Quevalt_Command(gq::Cmd_Save));
        EXPECT_TRUE(answers.empty());
        std::vector<float> tol;
        for (const std::string &l : lines_of(dir / "saved.lkf"))
            if (l.starts_with("TOL "))
                tol.push_back(std::strtof(l.substr(4).c_str(), nullptr));
        EXPECT_EQ(tol, std::vector<float>{c.tol});
        // Each file run by quevalt in a folder of its own gives the same outputs.
        expect_same_quevalt_outputs(dir / "hem.lkf", dir / "saved.lkf");
    }
}
