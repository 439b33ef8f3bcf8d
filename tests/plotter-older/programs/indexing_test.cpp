// The indexing and supercell runs, McMaille's reflection files and reflections files, from
// the menu through the dispatcher, with the kit's seam reading back each start.
#include "plotter-older/programs/indexing.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/dispatcher.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/programs/editors.h"
#include "plotter-older/programs/launching.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace kit = lkrn_gui_kit;
namespace pr = curvista_programs;
namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// Runs the launch, file-check and reflections code against a scripted kit: a test queues its
// answers first, then sends a menu id or calls the routine directly, and reads back the recorded
// requests by kind. Answers are taken in the order they were queued, so the queue must follow the
// sequence of dialogs and starts exactly. Each test begins with newly allocated arrays, default
// parameters and a scratch working folder, because the code under test keeps its state in globals.
class Indexing : public lkrn_test_support::Kit_Test {
protected:
    std::string folder;

    void SetUp() override {
        Kit_Test::SetUp();
        cp::allocate_arrays();
        curvista_defaults::init_param();
        app::install_kit_seam();
        // Counts redraws instead of drawing, so that a test can check that a command asked for
        // one.
        curvista_seam::seam().redraw = [this] { ++redraws; };
        curvista_seam::seam().update_menus = [] {};
        folder = fs::path(scratch("work")).lexically_normal().string();
        fs::create_directories(folder + "/in");
        cp::working_directory = folder + "/";
        cp::curvista_env_set = false;
        // Cleared before the program hooks are installed; in the other order the installed hooks
        // would be wiped.
        pr::hooks() = {};
        app::install_program_hooks();
        for (int e = 1; e <= cp::Nb_Built_In_Programs; ++e)
            cp::version(e) = "Windows version";
    }
    void TearDown() override {
        curvista_defaults::init_param();
        cp::deallocate_arrays();
        Kit_Test::TearDown();
    }
    int redraws = 0;
    void choose(const std::string &path) {
        kit::Kit_Answer a;
        a.path = path;
        answers.push_back(a);
    }
    // Gives copies in the order asked, over all the requests recorded so far, so indexes keep
    // growing when a test makes several calls.
    std::vector<kit::Kit_Request> of_kind(kit::Ask_Kind k) const {
        std::vector<kit::Kit_Request> out;
        for (const auto &r : kit::kit_requests())
            if (r.kind == k)
                out.push_back(r);
        return out;
    }
    static int send(int id) {
        int a = 0, b = 0, c = 0;
        return app::rw_control(id, a, b, c);
    }
    // The temporary stream closes at the end of its statement, so the content is on disk before
    // the path is handed to a reader.
    std::string write(const std::string &name, const std::string &content) {
        const std::string p = folder + "/in/" + name;
        std::ofstream(p) << content;
        return p;
    }
};

TEST_F(Indexing, RunsFromTheMenu) {
    cp::trinac_program = "trinac06";
    cp::treor_program = "/opt/treor 90";
    cp::ito_program = "ito15";
    cp::supercell_program = "supercell";
    const std::string qdx = write("a.qdx", "x\n"), inp = write("b.inp", "y\n"),
                      ito = write("c.ito", "ito input\n");
    // Seven answers for four commands: the first three take a file and then a start, the last only
    // a start, hence the two empty answers in a row.
    choose(qdx);
    answers.push_back({});
    choose(inp);
    answers.push_back({});
    choose(ito);
    answers.push_back({});
    answers.push_back({});
    for (int id : {923, 924, 925, 926})
        EXPECT_EQ(send(id), 1);
    const auto d = of_kind(kit::Ask_Kind::Open_File);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].title, "Select Trinac input file:");
    EXPECT_EQ(d[0].filter, "Trinac input files|*.QDX;*.QDX04;*.in|");
    EXPECT_EQ(d[1].title, "Select TREOR input file:");
    EXPECT_EQ(d[2].filter, "ITO input files|*.ITO|");
    const auto p = of_kind(kit::Ask_Kind::Process);
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].arguments, (Words{"trinac06", qdx}));
    // The blank in the program's path must not split it into two arguments.
    EXPECT_EQ(p[1].arguments, (Words{"/opt/treor 90", inp}));
    // No file is passed here: the chosen input is instead copied to ito_inp.dat in its own folder,
    // as checked below.
    EXPECT_EQ(p[2].arguments, (Words{"ito15"}));
    EXPECT_EQ(p[3].arguments, (Words{"supercell"}));
    for (const auto &r : p)
        EXPECT_FALSE(r.wait);
    std::ifstream copy(folder + "/in/ito_inp.dat");
    std::string line;
    std::getline(copy, line);
    EXPECT_EQ(line, "ito input");
    EXPECT_EQ(pr::trinac_input_file, qdx);
    EXPECT_EQ(pr::ito_input_file, ito);
    // Holds the latest start only, with the program in quotes.
    EXPECT_EQ(cp::redo_command, "\"supercell\"");
}

TEST_F(Indexing, McMailleFiles) {
    for (const char *n : {"cub", "hex", "mon", "ort", "rho", "tet", "tri"})
        std::ofstream(folder + "/" + n + ".hkl") << "1\n";
    pr::test_mcmaille_files();
    EXPECT_TRUE(pr::io_ok);
    EXPECT_TRUE(kit::kit_requests().empty());

    // Two files are missing but one answer is queued: the check stops at the first, cub.hkl, and
    // tri.hkl is not reported.
    fs::remove(folder + "/cub.hkl");
    fs::remove(folder + "/tri.hkl");
    answers.push_back({});
    pr::test_mcmaille_files();
    EXPECT_FALSE(pr::io_ok);
    const auto b = of_kind(kit::Ask_Kind::Message_Box);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].text, "! cub.hkl file is missing in the current directory!");
    EXPECT_EQ(b[0].title, "Curvista message: launching McMaille");

    // Set back to true because the previous check left it false, which would hide a call that
    // changed nothing.
    pr::io_ok = true;
    pr::mcmaille_hkl_exist("cub.hkl", true); // no folder: refused without a message
    EXPECT_FALSE(pr::io_ok);
}

TEST_F(Indexing, ReflectionsFileFillsTheSlotAfterTheLastPattern) {
    // With two patterns loaded, the reflections go to slot 3.
    cp::NPAT = 2;
    // Lines starting with ! or # are skipped; on the others the number is the position and the
    // remaining text, without its leading blanks, the label. So "30.5" alone gives an empty label.
    const std::string f = write("refl.txt", "! comment\n# another\n  21.357 (1 0 0)\n"
                                            "30.5\n44.0   (2 1 1) + k\n");
    choose(f);
    EXPECT_EQ(send(800), 1);
    EXPECT_TRUE(pr::io_ok);
    EXPECT_EQ(cp::nombre_de_points(3), 3);
    EXPECT_FLOAT_EQ(cp::X(1, 3), 21.357f);
    EXPECT_FLOAT_EQ(cp::X(2, 3), 30.5f);
    EXPECT_FLOAT_EQ(cp::X(3, 3), 44.0f);
    EXPECT_EQ(cp::H_ref(1).hkl_label, "(1 0 0)");
    EXPECT_EQ(cp::H_ref(2).hkl_label, "");
    EXPECT_EQ(cp::H_ref(3).hkl_label, "(2 1 1) + k");
    EXPECT_TRUE(cp::reflexions_file_loaded);
    EXPECT_TRUE(cp::reflexion_texts_from_file);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(cp::data_file_name, f);
    EXPECT_EQ(cp::working_directory, folder + "/in/");

    // No data lines: an empty slot, still shown.
    cp::data_file_name = write("empty.txt", "! only a comment\n");
    // Called directly, without a dialog; NPAT is still 2, so slot 3 is reused and its count drops
    // from 3 to 0.
    pr::read_reflections_file();
    EXPECT_TRUE(pr::io_ok);
    EXPECT_EQ(cp::nombre_de_points(3), 0);
}

TEST_F(Indexing, BadReflectionsFileIsReportedAndReadsNothing) {
    cp::NPAT = 1;
    // A marker in the slot the reader would fill: it must still be 7 after each failure.
    cp::nombre_de_points(2) = 7;
    struct Case {
        std::string content, message;
    };
    // The first case has a valid line before the bad one, so the zero expected in X(1, 2) shows
    // that 21.0 was not stored either. Empty content stands for a file that is never written.
    const Case cases[] = {
        {"21.0 (1 0 0)\n(2 0 0) 30.0\n", "Line 2 does not begin with a position: (2 0 0) 30.0"},
        {"", "The reflections file cannot be read"},
    };
    for (const Case &c : cases) {
        cp::data_file_name = c.content.empty() ? folder + "/none.txt" : write("bad.txt", c.content);
        answers.push_back({});
        pr::read_reflections_file();
        EXPECT_FALSE(pr::io_ok);
        const auto b = of_kind(kit::Ask_Kind::Message_Box);
        ASSERT_FALSE(b.empty());
        EXPECT_EQ(b.back().text, c.message);
        EXPECT_EQ(b.back().title, "Curvista message: ERROR in file " + cp::data_file_name);
        EXPECT_EQ(cp::nombre_de_points(2), 7);
        EXPECT_FLOAT_EQ(cp::X(1, 2), 0.0f);
    }
}

TEST_F(Indexing, ReflectionsStopAtTheSlotCapacity) {
    const int kept = cp::Max_Points;
    // The arrays are freed before the capacity changes and allocated again after it, so that their
    // size and Max_Points agree. Of the three lines, two fit; the third is dropped without an
    // error.
    cp::deallocate_arrays();
    cp::Max_Points = 2;
    cp::allocate_arrays();
    cp::NPAT = 0;
    cp::data_file_name = write("r.txt", "1 a\n2 b\n3 c\n");
    pr::read_reflections_file();
    EXPECT_TRUE(pr::io_ok);
    EXPECT_EQ(cp::nombre_de_points(1), 2);
    // Back to the usual capacity for later tests, with arrays allocated again for TearDown to
    // free.
    cp::deallocate_arrays();
    cp::Max_Points = kept;
    cp::allocate_arrays();
}

} // namespace
