#include "editor/control_file/editor_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "editor/control_file/read_back.h"
#include "editor/model/editor_model.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_copy.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/format.h"
#include "library/runtime/random_source.h"
#include "tests/engine/control_file/write_pcr_support.h"
#include "tests/engine/support/file_backgrounds.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/engine/support/search_intensities.h"
#include "tests/functional/process.h"

#include <sys/wait.h>
#include <unistd.h>

namespace es = lkrn_editor_save;
namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace rd = lkrn_run_dimensions;
namespace fs = std::filesystem;

namespace {

const fs::path Data = LATKERN_TEST_DATA;
const fs::path Example_Folder = Data / ".." / ".." / "examples";

class Editor_Save_Test : public testing::Test {
protected:
    void SetUp() override {
        lkrn_editor_model::Set_Editor_Limits();
        lkrn_front_end::install_roles(lkrn_editor_read::Editor_Front_End_Roles());
        for (const auto &folder : fs::directory_iterator(Example_Folder))
            for (const auto &f : fs::directory_iterator(folder))
                if (f.is_regular_file()) // an example's data tree is not a control file's
                    fs::copy_file(f.path(), dir.path() / f.path().filename(),
                                  fs::copy_options::overwrite_existing);
        fs::copy_file(Data / "rigid_bodies" / "pbso4n_rigid.pcr", "pbso4n_rigid.pcr");
    }
    void TearDown() override {
        lkrn_work_arrays::Deallocate_Work_Arrays();
        t::Pattern_Limit = t::Max_Patterns;
        rd::Dimension_File_Folder = rd::Dimension_Folder::Kestrand;
        g::Run_File_Names = {};
        lkrn_test::install_capture_roles();
    }
    static void load(const std::string &code) {
        const auto out = es::Load_Control_File(code);
        ASSERT_FALSE(out.open_error) << out.open_message;
        ASSERT_EQ(out.error_code, 0) << (out.messages.empty() ? "" : out.messages[0]);
    }
    static std::string save(const std::string &target) {
        const auto out = es::Save_Control_File(target);
        EXPECT_EQ(out.error_code, 0) << (out.messages.empty() ? "" : out.messages[0]);
        return lkrn_test::read_file(target);
    }
    // Loaded and saved, the saved file loaded and saved again: the same bytes, and the same
    // model from the saved file as from the original. Returns the first saved text.
    static std::string round_trip(const std::string &code) {
        load(code);
        if (testing::Test::HasFatalFailure())
            return {};
        const lkrn_test::Pcr_Snapshot original = lkrn_test::take_snapshot();
        const std::string first = save("first.pcr");
        load("first");
        if (testing::Test::HasFatalFailure())
            return {};
        const lkrn_test::Pcr_Snapshot reloaded = lkrn_test::take_snapshot();
        lkrn_test::expect_same_tables(original, reloaded);
        EXPECT_EQ(save("second.pcr"), first);
        load("second");
        if (testing::Test::HasFatalFailure())
            return {};
        lkrn_test::expect_same_tables(reloaded, lkrn_test::take_snapshot());
        return first;
    }
    lkrn_test::Scratch_Dir dir;
};

// The Pcr line: the second field of the line after "!Mat Pcr".
int pcr_flag(const std::string &text) {
    const auto at = text.find("!Mat Pcr");
    if (at == std::string::npos)
        return -1;
    std::istringstream s(text.substr(text.find('\n', at) + 1));
    int mat = 0, pcr = 0;
    s >> mat >> pcr;
    return pcr;
}

} // namespace

TEST_F(Editor_Save_Test, ShippedFilesSaveTwiceToTheSameBytes) {
    // lab6tof gives Gam-1 four decimals and the rigid group its offsets six, more than the
    // layout's three and five: they are written as read.
    for (const char *code :
         {"pbso4n", "pbso4x", "lab6tof", "lamno3n", "lamno3n_two_phases", "pbso4n_rigid"}) {
        SCOPED_TRACE(code);
        const std::string text = round_trip(code);
        EXPECT_EQ(pcr_flag(text), 1);
        EXPECT_EQ(text.find("! Current global Chi2"), std::string::npos);
        // The model keeps the background count as a magnitude; the file has its sign.
        if (std::string(code) == "pbso4n") {
            EXPECT_NE(text.find("   1   7  -5"), std::string::npos);
            EXPECT_EQ(t::Nba[0], 5);
        }
    }
}

// An atom type that begins with "#" (a comment mark where a line starts) or holds one is a type
// like any other: saved twice to the same bytes, the model the same.
TEST_F(Editor_Save_Test, AtomTypesWithACommentMarkSaveTwiceToTheSameBytes) {
    const std::string text = lkrn_test::read_file("pbso4n.pcr");
    for (const char *type : {"#b", "#", "P#b"}) {
        SCOPED_TRACE(type);
        std::string t = text;
        const std::string from = "Pb     Pb       0.18820";
        const auto at = t.find(from);
        ASSERT_NE(at, std::string::npos);
        std::string to = from;
        to.replace(7, 2,
                   std::string(type) +
                       std::string(2 - std::min<std::size_t>(2, std::strlen(type)), ' '));
        t.replace(at, from.size(), to);
        lkrn_test::write_file("hash.pcr", t);
        round_trip("hash");
    }
}

// Rigid-body angles held in degrees are written as held: the editor never turned them into
// radians.
TEST_F(Editor_Save_Test, RigidBodyAnglesAreWrittenAsHeld) {
    const std::string rigid = round_trip("pbso4n_rigid");
    const std::string head = "S1     S       0.00000  0.00000  0.00000  0.78957  0.50000  1.00000"
                             "    3.000    0.000  0";
    EXPECT_NE(rigid.find(head), std::string::npos) << rigid;
}

// Values the file writes negative and the model holds as magnitudes with a flag: a muR
// (absorption correction 4) and the annealing steps of limit lines.
TEST_F(Editor_Save_Test, NegativeFlagsComeBackAsReadOnEverySave) {
    std::string text = lkrn_test::read_file("pbso4n.pcr");
    const std::string wave = "  80.000 12.0000  0.0000  0.0000  180.00";
    const auto at = text.find(wave);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, wave.size(), "  80.000 12.0000  0.0000 -0.3000  180.00");
    lkrn_test::write_file("mur.pcr", text);
    const std::string saved = round_trip("mur");
    EXPECT_NE(saved.find(" -0.3000  180.00"), std::string::npos) << saved;
    EXPECT_EQ(t::Iabscor[0], 4);
    EXPECT_FLOAT_EQ(t::MuR[0][0], 0.3f);

    std::string anneal = lkrn_test::read_file(Data / "global_opt" / "pbso4_anneal.pcr");
    const std::string limit = "   1      0.0000      1.0000      0.1000   1  X_Pb";
    const auto l = anneal.find(limit);
    ASSERT_NE(l, std::string::npos);
    anneal.replace(l, limit.size(), "   1      0.0000      1.0000     -0.5000   1  X_Pb");
    lkrn_test::write_file("anneal.pcr", anneal);
    lkrn_test::write_file("pbso4_anneal.int", "");
    const std::string steps = round_trip("anneal");
    // Written negative on every save, not turned into -0.001 by the first.
    EXPECT_NE(steps.find("     -0.5000   1  X_Pb"), std::string::npos) << steps;

    // A negative Accept selects the Chi-squared cost: every save of one opening keeps it.
    const std::string accept = "  5.00000   0.8500  0.00200";
    anneal.replace(anneal.find(accept), accept.size(), "  5.00000   0.8500 -0.00200");
    lkrn_test::write_file("chi2.pcr", anneal);
    load("chi2");
    for (const char *target : {"chi2_a.pcr", "chi2_b.pcr", "chi2_c.pcr"}) {
        SCOPED_TRACE(target);
        EXPECT_NE(save(target).find("  5.00000   0.8500 -0.00200"), std::string::npos);
    }
}

// A refused save writes nothing, keeps the file it would replace, and leaves the
// model as held, so that a later save still works.
TEST_F(Editor_Save_Test, RefusedSavesKeepTheOldFileAndTheModel) {
    load("pbso4n");
    const std::string kept = save("kept.pcr");
    auto &h = t::Phase_Header[0];
    h.Nvk_Mark = 'Y';
    h.Nvk = 386; // 193 given vectors and their opposites
    auto out = es::Save_Control_File("kept.pcr");
    EXPECT_EQ(out.error_code, 100);
    ASSERT_EQ(out.messages.size(), 2u);
    EXPECT_EQ(out.messages[0],
              " => Phase 1: 193 propagation vectors and their opposites exceed 384");
    EXPECT_EQ(out.messages[1], " => The control file was not written: kept.pcr");
    EXPECT_EQ(h.Nvk, 386);
    EXPECT_EQ(lkrn_test::read_file("kept.pcr"), kept);
    h.Nvk_Mark = ' ';
    h.Nvk = 0;

    const float zero_code = t::Pattern_Globals.code(1, 1);
    const float too_big = 10.0f * static_cast<float>(rd::Run_Dimensions.MaxPARAM + 1);
    t::Pattern_Globals.code(1, 1) = too_big;
    out = es::Save_Control_File("kept.pcr");
    EXPECT_EQ(out.error_code, 100);
    ASSERT_EQ(out.messages.size(), 2u);
    EXPECT_EQ(out.messages[0].rfind("                        Error in a code: ", 0), 0u);
    EXPECT_EQ(out.messages[1],
              lkrn_runtime::write_fmt("(a,i4)", {"    The maximum number of parameters is: ",
                                                 rd::Run_Dimensions.MaxPARAM}));
    EXPECT_EQ(t::Pattern_Globals.code(1, 1), too_big); // still composed
    EXPECT_EQ(lkrn_test::read_file("kept.pcr"), kept);
    t::Pattern_Globals.code(1, 1) = zero_code;
    EXPECT_EQ(save("kept.pcr"), kept);
}

TEST_F(Editor_Save_Test, TheViewFileIsGoneAfterTheView) {
    load("pbso4n");
    std::string seen;
    const auto out =
        es::View_Unsaved([&](const std::string &path) { seen = lkrn_test::read_file(path); });
    EXPECT_EQ(out.error_code, 0);
    EXPECT_EQ(pcr_flag(seen), 1);
    EXPECT_FALSE(fs::exists("Unsaved.pcr"));
}

// kstr refines the editor's save of pbso4n as it refines the shipped file.
TEST_F(Editor_Save_Test, KstrRefinesTheSavedFileAsTheOriginal) {
    fs::create_directories("original");
    fs::create_directories("saved");
    for (const char *f : {"pbso4n.pcr", "PBSO4.CWN"})
        fs::copy_file(f, fs::path("original") / f);
    fs::copy_file("PBSO4.CWN", fs::path("saved") / "PBSO4.CWN");
    load("pbso4n");
    save("saved/pbso4n.pcr");
    for (const char *folder : {"original", "saved"}) {
        const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir.path() / folder);
        ASSERT_EQ(r.status, 0) << folder << "\n" << r.out;
    }
    const float rwp = lkrn_test::final_rwp("original/pbso4n.out");
    ASSERT_GT(rwp, 0.0f);
    EXPECT_NEAR(lkrn_test::final_rwp("saved/pbso4n.out"), rwp, 1e-4f * rwp);
    const auto cell = [](const std::string &pcr) {
        const std::string text = lkrn_test::read_file(pcr);
        const auto at = text.find("!     a          b");
        std::istringstream s(text.substr(text.find('\n', at) + 1));
        std::vector<float> v(3);
        s >> v[0] >> v[1] >> v[2];
        return v;
    };
    const auto a = cell("original/pbso4n.pcr"), b = cell("saved/pbso4n.pcr");
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(b[k], a[k], 1e-4f) << k;
}

namespace {

// The value after head on the last line of file that starts with it (NaN without one).
double last_value(const fs::path &file, const std::string &head) {
    double v = std::nan("");
    for (const std::string &line : lkrn_test::lines_of(file))
        if (line.compare(0, head.size(), head) == 0)
            v = std::stod(line.substr(head.size()));
    return v;
}

struct Crystal_Model {
    int cry, irf;
    float scale, extinction, b_cl, b_na;
};

Crystal_Model crystal_model() {
    return {t::Cry,
            t::Phase_Pattern[0][0].Irf,
            t::Phase_Param_Table.value(1, 1, 1),
            t::Phase_Param_Table.value(1, 13, 1),
            t::Atom_Param_Table.value(1, 4),
            t::Atom_Param_Table.value(2, 4)};
}

} // namespace

// A one-pattern single-crystal file takes its data file from its code. Saved in the pattern
// layout, it names that file, reads back to the same crystal model, and kstr refines it as
// it refines the original.
TEST_F(Editor_Save_Test, OnePatternSingleCrystalFileKeepsItsDataFile) {
    const fs::path sc = Data / "single_crystal";
    fs::copy_file(sc / "nacl_one_pattern.pcr", "nacl1.pcr");
    fs::copy_file(sc / "NaCl.int", "nacl1.int");
    for (const char *folder : {"original", "saved"}) {
        fs::create_directories(folder);
        fs::copy_file("nacl1.int", fs::path(folder) / "nacl1.int");
    }
    fs::copy_file("nacl1.pcr", "original/nacl1.pcr");
    ASSERT_NO_FATAL_FAILURE(load("nacl1"));
    const Crystal_Model read = crystal_model();
    EXPECT_EQ(read.cry, 1);
    EXPECT_EQ(read.irf, 4);
    EXPECT_FLOAT_EQ(read.scale, 200.0f);

    const std::string text = save("saved/nacl1.pcr");
    EXPECT_NE(text.find("!File names of data(patterns) files\nnacl1.int\n"), std::string::npos)
        << text;

    ASSERT_NO_FATAL_FAILURE(load("saved/nacl1"));
    const Crystal_Model back = crystal_model();
    EXPECT_EQ(back.cry, read.cry);
    EXPECT_EQ(back.irf, read.irf);
    EXPECT_EQ(back.scale, read.scale);
    EXPECT_EQ(back.extinction, read.extinction);
    EXPECT_EQ(back.b_cl, read.b_cl);
    EXPECT_EQ(back.b_na, read.b_na);
    EXPECT_EQ(g::Run_File_Names[1], "nacl1");

    for (const char *folder : {"original", "saved"}) {
        const auto r = lkrn_test::run_process(KSTR_PATH, {"nacl1"}, dir.path() / folder);
        ASSERT_EQ(r.status, 0) << folder << "\n" << r.out;
    }
    for (const char *head :
         {" =>    RF2 -factor : ", " => Global user-weigthed Chi2 (Bragg contrib.): "}) {
        SCOPED_TRACE(head);
        const double original = last_value("original/nacl1.out", head);
        ASSERT_GT(original, 0.0);
        EXPECT_NEAR(last_value("saved/nacl1.out", head), original, 1e-4 * original);
    }
}

// A one-pattern calculation (Cry 4) saved under another name keeps its cycle line's range, and
// kstr calculates from it the reflections and intensities it calculates from the original
// (saved in the pattern layout, the range was lost and the run went to 2theta 150).
TEST_F(Editor_Save_Test, OnePatternCalculationKeepsItsRange) {
    fs::copy_file(Data / "single_crystal" / "pbso4_simulation.pcr", "pbso4_simulation.pcr");
    ASSERT_NO_FATAL_FAILURE(load("pbso4_simulation"));
    fs::create_directories("saved");
    const std::string text = save("saved/sim.pcr");
    EXPECT_EQ(text.find("NPATT"), std::string::npos) << text;
    fs::create_directories("original");
    fs::copy_file("pbso4_simulation.pcr", "original/sim.pcr");
    for (const char *folder : {"original", "saved"}) {
        const auto r = lkrn_test::run_process(KSTR_PATH, {"sim"}, dir.path() / folder);
        ASSERT_EQ(r.status, 0) << folder << "\n" << r.out;
    }
    const std::string original = lkrn_test::read_file("original/sim.int");
    EXPECT_GT(std::count(original.begin(), original.end(), '\n'), 200);
    EXPECT_TRUE(lkrn_test::read_file("saved/sim.int") == original);
}

// A one-pattern powder calculation has no data file: saved, by the editor under another name
// or by kstr's write-back after its run, it keeps its layout, which names none (the pattern
// layout named one, and kstr refused the saved file for want of it), and kstr calculates from
// it the pattern it calculates from the original, the second run of its write-back included.
TEST_F(Editor_Save_Test, OnePatternPatternCalculationNeedsNoDataFileWhenSaved) {
    const std::string job_line =
        "   3   7   1  -5   1   0   0   0   0   0   1   0   0   0   0   0   0   0   0";
    const std::string file =
        lkrn_test::read_file(Data / "control_file" / "pbso4n_calculation_one.pcr");
    for (const char *job : {"   2", "   3"}) {
        SCOPED_TRACE(std::string("Job") + job);
        std::string text = file;
        const auto at = text.find(job_line);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 4, job);
        for (const char *folder : {"original", "saved"})
            fs::create_directories(folder);
        lkrn_test::write_file("original/calc.pcr", text);
        lkrn_test::write_file("calc.pcr", text);
        ASSERT_NO_FATAL_FAILURE(load("calc"));
        const std::string saved = save("saved/calc.pcr");
        EXPECT_EQ(saved.find("NPATT"), std::string::npos) << saved;
        EXPECT_EQ(saved.find(".saving"), std::string::npos) << saved;
        std::vector<std::string> patterns;
        for (const char *folder : {"original", "saved", "saved"}) {
            const auto r = lkrn_test::run_process(KSTR_PATH, {"calc"}, dir.path() / folder);
            ASSERT_EQ(r.status, 0) << folder << "\n" << r.out;
            patterns.push_back(lkrn_test::read_file(dir.path() / folder / "calc.prf"));
        }
        EXPECT_GT(std::count(patterns[0].begin(), patterns[0].end(), '\n'), 100);
        EXPECT_TRUE(patterns[1] == patterns[0]);
        EXPECT_TRUE(patterns[2] == patterns[0]);
        for (const char *folder : {"original", "saved"})
            fs::remove_all(folder);
    }
}

// A saved file whose data file cannot be found is a failed read, never a model.
// A data file that is not there does not keep the file from opening: the model is read whole
// and the missing file named; saved again, it is the same text (the one-pattern file saved
// without its data file beside it, and the saved file read back).
TEST_F(Editor_Save_Test, AMissingDataFileIsNamedAndTheFileOpens) {
    fs::copy_file(Data / "single_crystal" / "nacl_one_pattern.pcr", "nacl1.pcr");
    fs::copy_file(Data / "single_crystal" / "NaCl.int", "nacl1.int");
    ASSERT_NO_FATAL_FAILURE(load("nacl1"));
    const std::string first = save("saved.pcr");
    fs::remove("nacl1.int");
    const auto out = es::Load_Control_File("saved");
    EXPECT_EQ(out.error_code, 0);
    EXPECT_EQ(out.missing_data_file, " The data file: nacl1.int does not exist! -> Pattern#  1");
    EXPECT_EQ(save("again.pcr"), first);
    fs::copy_file(Data / "single_crystal" / "nacl_one_pattern.pcr", "alone.pcr");
    const auto alone = es::Load_Control_File("alone");
    EXPECT_EQ(alone.error_code, 0);
    save("alone_saved.pcr");
    const auto back = es::Load_Control_File("alone_saved");
    EXPECT_EQ(back.error_code, 0) << (back.messages.empty() ? "" : back.messages[0]);
    EXPECT_EQ(save("alone_again.pcr"), lkrn_test::read_file("alone_saved.pcr"));
}

// Only data files may be missing: a resolution file it names must be there, whether its data
// file is or not, so that a folder's data do not decide whether the file opens.
TEST_F(Editor_Save_Test, AMissingResolutionFileIsRefusedWithOrWithoutTheDataFile) {
    fs::copy_file(Data / "curvista" / "mno_mic.pcr", "mno_mic.pcr");
    const std::string refusal = " The IRF file: mno_mic.irf does not exist! -> Pattern#  1";
    for (const bool data : {false, true}) {
        SCOPED_TRACE(data ? "with its data file" : "without its data file");
        if (data)
            lkrn_test::write_file("mno_mic.dat", "");
        const auto out = es::Load_Control_File("mno_mic");
        EXPECT_EQ(out.error_code, 100);
        ASSERT_FALSE(out.messages.empty());
        EXPECT_EQ(out.messages.front(), refusal);
    }
}

namespace {

// Every item of the model that differs from the image, by position, with the count of records
// the image cannot compare.
void expect_same_model(const lkrn_model_copy::Model_Image &image) {
    int unchecked = 0;
    const std::vector<int> differing = image.differing(unchecked);
    EXPECT_TRUE(differing.empty())
        << "first differing item: #" << differing.front() << " of " << differing.size();
}

} // namespace

// The saved text is read back in the editor's own process: the model, every item of it, holds
// afterwards what it held before, whatever the text read (here every shipped control file,
// read and numbered again in its place, and every control file of the tests), and what a
// second, fresh open of the file gives.
TEST_F(Editor_Save_Test, TheReadBackLeavesTheModelAsAFreshOpenHasIt) {
    load("pbso4n");
    const lkrn_model_copy::Model_Image opened;
    const lkrn_test::Pcr_Snapshot tables = lkrn_test::take_snapshot();
    const std::string first = save("first.pcr");
    expect_same_model(opened);
    std::set<std::string> codes;
    for (const auto &f : fs::directory_iterator(dir.path()))
        if (f.path().extension() == ".pcr" && f.path().stem() != "pbso4n" &&
            f.path().stem() != "first")
            codes.insert(f.path().stem().string());
    ASSERT_GE(codes.size(), 5u);
    for (const std::string &code : codes) {
        SCOPED_TRACE(code);
        lkrn_editor_save::detail::Read_Back(code, code + "_numbered");
        expect_same_model(opened);
        lkrn_test::expect_same_tables(tables, lkrn_test::take_snapshot());
    }
    // The tests' control files read in their own folders, numbered as they are: commands,
    // rigid bodies, annealing, symmetry modes, single crystals, supercells, two patterns.
    int read = 0;
    for (const auto &f : fs::recursive_directory_iterator(Data))
        if (f.path().extension() == ".pcr")
            read += lkrn_editor_save::detail::Read_Back(
                        (f.path().parent_path() / f.path().stem()).string(), "")
                        .empty();
    EXPECT_GE(read, 20);
    expect_same_model(opened);
    lkrn_test::expect_same_tables(tables, lkrn_test::take_snapshot());
    EXPECT_EQ(save("second.pcr"), first);
    const lkrn_model_copy::Model_Image saved;
    load("pbso4n");
    expect_same_model(saved);
    lkrn_test::expect_same_tables(tables, lkrn_test::take_snapshot());
}

// A text that does not read back (a space-group symbol the reader does not know) is refused:
// the file it would replace is left whole, no scratch file stays, and the model is as it was.
TEST_F(Editor_Save_Test, ASaveThatDoesNotReadBackIsRefused) {
    load("pbso4n");
    const std::string kept = save("kept.pcr");
    t::Phase_Symmetry[0].Spg_Symbol = "Q 9 9 9";
    const lkrn_model_copy::Model_Image before;
    const auto out = es::Save_Control_File("kept.pcr");
    EXPECT_EQ(out.error_code, 100);
    ASSERT_GE(out.messages.size(), 3u);
    EXPECT_EQ(out.messages.front(), " => The saved text does not read back:");
    EXPECT_EQ(out.messages.back(), " => The control file was not written: kept.pcr");
    EXPECT_EQ(lkrn_test::read_file("kept.pcr"), kept);
    for (const auto &f : fs::directory_iterator(dir.path()))
        EXPECT_EQ(f.path().string().find(".saving"), std::string::npos) << f.path();
    expect_same_model(before);
    EXPECT_EQ(t::Phase_Symmetry[0].Spg_Symbol, "Q 9 9 9");
}

// A save killed on its way (Ctrl-C, a kill) left its scratch copy of the control file beside
// the target, named like a control file: the next save of that file removes what saves whose
// process no longer runs left, hidden or not, and leaves those of a save still running, of
// another file and the user's own files.
TEST_F(Editor_Save_Test, ASaveClearsTheScratchOfSavesKilledOnTheirWay) {
    load("pbso4n");
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const std::string dead = std::to_string(child), live = std::to_string(::getppid());
    struct Case {
        std::string name;
        bool removed;
    };
    const std::vector<Case> cases{
        {".kept.pcr.saving" + dead + ".pcr", true},     {".kept.pcr.saving" + dead + "n.pcr", true},
        {"kept.pcr.saving" + dead + ".pcr", true},      {".kept.pcr.saving" + live + ".pcr", false},
        {".other.pcr.saving" + dead + ".pcr", false},   {"kept.pcr.saving.pcr", false},
        {"kept.pcr.saving" + dead + ".pcr.txt", false},
    };
    for (const Case &c : cases)
        lkrn_test::write_file(c.name, "half a control file\n");
    const auto out = es::Save_Control_File("kept.pcr");
    EXPECT_EQ(out.error_code, 0);
    for (const Case &c : cases)
        EXPECT_EQ(fs::exists(c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::exists("kept.pcr"));
}

namespace {

// The read-back as the save ran it in a process of its own: a copy of the editor reads the
// text with the editor's reader, nothing of it coming back but the messages.
std::vector<std::string> read_back_in_child(const std::string &code) {
    int fd[2];
    if (::pipe(fd) != 0)
        return {"no pipe"};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fd[0]);
        std::string report;
        try {
            const auto out = lkrn_editor_read::Read_Control_File(code, false);
            if (out.open_error)
                report = out.open_message + "\n";
            else if (out.error_code != 0)
                for (const auto &m : out.messages)
                    report += m + "\n";
        } catch (...) {
            report = " => The reader stopped\n";
        }
        for (std::size_t at = 0; at < report.size();) {
            const ssize_t n = ::write(fd[1], report.data() + at, report.size() - at);
            if (n <= 0)
                break;
            at += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fd[1]);
    std::string report;
    char buf[512];
    for (ssize_t n; (n = ::read(fd[0], buf, sizeof buf)) > 0;)
        report.append(buf, static_cast<std::size_t>(n));
    ::close(fd[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::vector<std::string> lines;
    for (std::size_t from = 0; from < report.size();) {
        const std::size_t nl = report.find('\n', from);
        lines.push_back(report.substr(from, nl - from));
        from = nl == std::string::npos ? report.size() : nl + 1;
    }
    return lines;
}

} // namespace

// The read-back in the editor's process reports what a read in a copy of the editor reported,
// on the saved text of every shipped control file and on texts that do not read: an unknown
// space group, a file cut short, a number that is not one, a file that is not there.
TEST_F(Editor_Save_Test, TheReadBackReportsWhatAReadInACopyOfTheEditorReported) {
    std::vector<std::string> codes;
    for (const auto &f : fs::directory_iterator(dir.path()))
        if (f.path().extension() == ".pcr")
            codes.push_back(f.path().stem().string());
    ASSERT_GE(codes.size(), 6u);
    std::vector<std::string> texts;
    for (const std::string &code : codes) {
        ASSERT_NO_FATAL_FAILURE(load(code));
        save(code + "_saved.pcr");
        texts.push_back(code + "_saved");
    }
    const std::string pbso4n = lkrn_test::read_file("pbso4n.pcr");
    const auto variant = [&](const std::string &name, const std::string &from,
                             const std::string &to) {
        std::string text = pbso4n;
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        lkrn_test::write_file(name + ".pcr", text);
        texts.push_back(name);
    };
    variant("unknown_group", "P n m a", "Q 9 9 9");
    variant("cut_short", pbso4n.substr(pbso4n.size() / 2), "");
    variant("not_a_number", "  80.000 ", "  8x.000 ");
    texts.push_back("not_there");
    load("pbso4n");
    int failing = 0;
    for (const std::string &code : texts) {
        SCOPED_TRACE(code);
        const std::vector<std::string> in_process = lkrn_editor_save::detail::Read_Back(code, "");
        EXPECT_EQ(in_process, read_back_in_child(code));
        failing += !in_process.empty();
    }
    EXPECT_EQ(failing, 4);
}

// The text a save would write, for the editor's check of unsaved edits: the bytes a save
// writes, with the file named neither written nor touched; a text that does not read back
// gives the save's refusal and no text.
TEST_F(Editor_Save_Test, TheSavedTextIsWhatASaveWritesWithTheFileLeftAlone) {
    load("pbso4n");
    std::string text;
    auto out = es::Saved_Text("text.pcr", text);
    EXPECT_EQ(out.error_code, 0);
    EXPECT_FALSE(fs::exists("text.pcr"));
    EXPECT_EQ(save("text.pcr"), text);
    t::Phase_Symmetry[0].Spg_Symbol = "Q 9 9 9";
    out = es::Saved_Text("text.pcr", text);
    EXPECT_EQ(out.error_code, 100);
    ASSERT_FALSE(out.messages.empty());
    EXPECT_EQ(out.messages.back(), " => The control file was not written: text.pcr");
    EXPECT_TRUE(text.empty());
    for (const auto &f : fs::directory_iterator(dir.path()))
        EXPECT_EQ(f.path().string().find(".saving"), std::string::npos) << f.path();
}

// An edit that reaches a pattern beyond the file's (here the ninth) grows the phase tables; the
// next open holds the file's one pattern again, with the tables a first open gives.
TEST_F(Editor_Save_Test, AnOpenAfterALargerModelHoldsOnlyItsOwnPatterns) {
    load("pbso4n");
    const lkrn_test::Pcr_Snapshot first = lkrn_test::take_snapshot();
    const std::vector<float> values = t::Phase_Param_Table.values;
    const std::vector<float> codes = t::Phase_Param_Table.codes;
    t::Phase_Param_Table.value(3, 40, 9) = 7.0f;
    ASSERT_EQ(t::Phase_Param_Table.patterns_held(), 9);
    load("pbso4n");
    EXPECT_EQ(t::Phase_Param_Table.patterns_held(), 1);
    EXPECT_EQ(t::Phase_Param_Table.values, values);
    EXPECT_EQ(t::Phase_Param_Table.codes, codes);
    lkrn_test::expect_same_tables(first, lkrn_test::take_snapshot());
}

namespace {

// The Ls2 column of each pattern's flags line, in either layout.
std::vector<int> ls2_column(const std::string &text) {
    std::istringstream in(text);
    std::vector<int> out;
    std::size_t column = 0;
    bool in_flags = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("!Ipr Ppl", 0) == 0) {
            std::istringstream names(line.substr(1));
            std::vector<std::string> heads{std::istream_iterator<std::string>(names), {}};
            column = static_cast<std::size_t>(std::find(heads.begin(), heads.end(), "Ls2") -
                                              heads.begin());
            in_flags = true;
            continue;
        }
        if (!in_flags)
            continue;
        if (line.empty() || line[0] == '!')
            break;
        std::istringstream values(line);
        std::vector<std::string> v{std::istream_iterator<std::string>(values), {}};
        if (column < v.size())
            out.push_back(std::stoi(v[column]));
    }
    return out;
}

} // namespace

// The reader makes a 0 of the plotted pattern 4 for the run; a plain save, by the editor or by
// kstr's write-back, gives the file its own value back, and the run is the same.
TEST_F(Editor_Save_Test, PlainSavesKeepTheFilesLs2) {
    struct Case {
        const char *name, *file;
        std::string from, to; // an edit of the file before the save, or none
        std::vector<int> ls2;
    };
    const fs::path sc = Data / "single_crystal";
    fs::copy_file(sc / "nacl_one_pattern.pcr", "nacl1.pcr");
    // The one-pattern layout reads the data file of its code.
    fs::copy_file(sc / "NaCl.int", "case.int");
    const std::string flag_line = "   0   0   1   0   0   0   1  12   0   0   0  !-> Patt#: 1";
    const std::vector<Case> cases{
        {"one pattern, 0", "pbso4n", "", "", {0}},
        {"one pattern, 1",
         "pbso4n",
         flag_line,
         "   0   0   1   0   1   0   1  12   0   0   0  !-> Patt#: 1",
         {1}},
        {"one pattern, 4",
         "pbso4n",
         flag_line,
         "   0   0   1   0   4   0   1  12   0   0   0  !-> Patt#: 1",
         {4}},
        {"two patterns, the first plotted", "pbso4nx", "", "", {0, 0}},
        {"two patterns, the second plotted",
         "pbso4nx",
         "155.900       1",
         "155.900       2",
         {0, 0}},
        {"single-pattern layout, no plot line", "nacl1", "", "", {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = lkrn_test::read_file(std::string(c.file) + ".pcr");
        if (!c.from.empty()) {
            const auto at = text.find(c.from);
            ASSERT_NE(at, std::string::npos);
            text.replace(at, c.from.size(), c.to);
        }
        ASSERT_EQ(ls2_column(text), c.ls2);
        lkrn_test::write_file("case.pcr", text);
        ASSERT_NO_FATAL_FAILURE(load("case"));
        // The run plots the plotted pattern where the file had 0 there.
        const int file_value = c.ls2[static_cast<std::size_t>(t::Plot_Pattern - 1)];
        EXPECT_EQ(t::Ls2(t::Plot_Pattern), file_value == 0 ? 4 : file_value);
        int plotted = 0;
        for (int p = 1; p <= rd::Run_Dimensions.NPATT; ++p)
            plotted += t::Ls2(p) == 4;
        EXPECT_EQ(ls2_column(save("saved.pcr")), c.ls2);
        // kstr's write-back of the original, and of the editor's save: the same fit.
        std::vector<float> fits;
        for (const char *code : {"case", "saved"}) {
            const fs::path run = dir.path() / (std::string("run_") + code);
            fs::create_directories(run);
            for (const auto &f : fs::directory_iterator(dir.path()))
                if (f.is_regular_file())
                    fs::copy_file(f.path(), run / f.path().filename());
            const auto r = lkrn_test::run_process(KSTR_PATH, {code}, run);
            ASSERT_EQ(r.status, 0) << code << "\n" << r.out;
            EXPECT_EQ(ls2_column(lkrn_test::read_file(run / (std::string(code) + ".pcr"))), c.ls2)
                << code;
            // The listing of a powder run names the patterns it plots.
            if (t::Cry == 0) {
                EXPECT_EQ(lkrn_test::count_lines(run / (std::string(code) + ".out"),
                                                 " => Plot pattern at each cycle"),
                          plotted)
                    << code;
            }
            fits.push_back(lkrn_test::final_rwp(run / (std::string(code) + ".out")));
        }
        EXPECT_EQ(fits[0], fits[1]);
        fs::remove_all("run_case");
        fs::remove_all("run_saved");
    }
}

namespace {

// The run-wide output switches of a saved text by their names, from whichever heading names
// them (the layouts put them on lines of their own).
std::map<std::string, int> switches(const std::string &text) {
    std::map<std::string, int> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("!Mat Pcr", 0) != 0 && line.rfind("!Ipr Ppl Ioc Mat", 0) != 0)
            continue;
        std::istringstream names(line.substr(1));
        const std::vector<std::string> heads{std::istream_iterator<std::string>(names), {}};
        std::getline(in, line);
        std::istringstream values(line);
        const std::vector<std::string> v{std::istream_iterator<std::string>(values), {}};
        for (const char *name : {"Mat", "Pcr", "NLI", "Rpa", "Sym", "Sho"}) {
            const auto k = static_cast<std::size_t>(std::find(heads.begin(), heads.end(), name) -
                                                    heads.begin());
            if (k < v.size())
                out[name] = std::stoi(v[k]);
        }
    }
    return out;
}

} // namespace

// The output switches come back as the file gives them, in both layouts. An Rpa of -3 asks
// the next run to start its sequential summary afresh: kstr's write-back, after a run that
// started it, asks to go on with it (-2), but the editor's save has started nothing.
TEST_F(Editor_Save_Test, OutputSwitchesComeBackAsTheFileGivesThem) {
    struct Layout {
        const char *file, *heading, *line, *with_rpa; // the switches, and with Rpa set to %d
    };
    fs::copy_file(Data / "single_crystal" / "nacl_one_pattern.pcr", "nacl1.pcr");
    fs::copy_file(Data / "single_crystal" / "NaCl.int", "case.int");
    const Layout layouts[] = {
        {"pbso4n", "!Mat Pcr NLI Rpa Sym Sho\n", "   0   1   0   0   0   0",
         "   0   1   0 %3d   0   1"},
        {"nacl1", "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n",
         "   0   0   0   0   1   0   0   0   0   0   0   0   0   0   0   0   0",
         "   0   0   0   0   1   0   0   0   0   0   0 %3d   1   0   0   1   0"},
    };
    for (const Layout &l : layouts)
        for (const int rpa : {-3, -2, -1, 0, 1, 2}) {
            SCOPED_TRACE(std::string(l.file) + ", Rpa " + std::to_string(rpa));
            std::string text = lkrn_test::read_file(std::string(l.file) + ".pcr");
            const auto at = text.find(std::string(l.heading) + l.line + "\n");
            ASSERT_NE(at, std::string::npos);
            char set[80];
            std::snprintf(set, sizeof set, l.with_rpa, rpa);
            text.replace(at + std::strlen(l.heading), std::strlen(l.line), set);
            lkrn_test::write_file("case.pcr", text);
            const std::map<std::string, int> given = switches(text);
            ASSERT_EQ(given.at("Rpa"), rpa);
            ASSERT_NO_FATAL_FAILURE(load("case"));
            EXPECT_EQ(switches(save("saved.pcr")), given);
            ASSERT_NO_FATAL_FAILURE(load("saved"));
            EXPECT_EQ(t::Rpa, rpa);
            EXPECT_EQ(switches(save("again.pcr")), given);
        }
    // kstr's own write-back keeps its rule.
    const fs::path run = dir.path() / "run";
    fs::create_directories(run);
    std::string text = lkrn_test::read_file("pbso4n.pcr");
    text.replace(text.find("Sho\n   0   1   0   0   0   0\n") + 4, 24, "   0   1   0  -3   0   0");
    lkrn_test::write_file(run / "case.pcr", text);
    fs::copy_file("PBSO4.CWN", run / "PBSO4.CWN");
    ASSERT_NO_FATAL_FAILURE(load("run/case"));
    save("run/case.pcr");
    EXPECT_EQ(switches(lkrn_test::read_file(run / "case.pcr")).at("Rpa"), -3);
    const auto r = lkrn_test::run_process(KSTR_PATH, {"case"}, run);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(switches(lkrn_test::read_file(run / "case.pcr")).at("Rpa"), -2);
}

// A Monte Carlo search on single-crystal intensities draws from the clock in every run, so two
// runs of one file differ: from the same seed, the file saved plainly finds the same solutions
// as the original (the limits, the search line and the phase as the search reads them).
TEST_F(Editor_Save_Test, AMonteCarloSearchSavedPlainlyFindsTheSameSolutions) {
    std::string text = lkrn_test::read_file(Data / "global_opt" / "pbso4_anneal.pcr");
    text.replace(text.find("pbso4_anneal.int"), 16, "monte.int");
    text.replace(text.find("   1   0   0   4   3   0   0"), 28, "   1   0   0   4   2   0   0");
    text.replace(text.find("!  T_ini"), std::string::npos,
                 "! Nconfg   Nsolu  Num_Ref  Nscalef\n    4000       5       0       0\n");
    for (const char *folder : {"original", "saved"}) {
        fs::create_directories(folder);
        lkrn_test::write_search_intensities(fs::path(folder) / "monte.int");
    }
    lkrn_test::write_file("original/monte.pcr", text);
    fs::current_path("original");
    ASSERT_NO_FATAL_FAILURE(load("monte"));
    save("../saved/monte.pcr");
    fs::current_path("..");
    const auto solutions = [&](const char *folder) {
        fs::current_path(folder);
        const int seed[] = {1234567, 7654321};
        lkrn_runtime::random_seed(seed);
        EXPECT_EQ(lkrn_test::run_refinement("monte"), 0) << folder;
        lkrn_work_arrays::Deallocate_Work_Arrays();
        fs::current_path("..");
        std::vector<std::string> out;
        for (const std::string &line : lkrn_test::lines_of(fs::path(folder) / "monte.out"))
            if (line.find("RF2") != std::string::npos)
                out.push_back(line);
        return out;
    };
    const auto a = solutions("original"), b = solutions("saved");
    // The five solutions and the final agreement of the best.
    ASSERT_EQ(std::count_if(a.begin(), a.end(),
                            [](const std::string &l) { return l.find("Sol#:") != l.npos; }),
              5);
    EXPECT_GT(a.size(), 5u);
    EXPECT_EQ(a, b);
}

// Values of a normalised pattern, below a millionth, save as held: the heights of a background
// of points, the transfer coefficients of a background file and the coefficients of the
// profiles added to it (the layout's four decimals and the nine the save adds wrote a height or
// a profile of 3.14159e-9 as 0.0000). Saved twice, the same bytes and the same model.
TEST_F(Editor_Save_Test, ValuesOfNormalisedDataSaveAsHeld) {
    struct Field {
        std::string heading; // the values are on the lines under it
        std::size_t line, word;
        double held;
    };
    const std::vector<std::string> heights = {"0.00000000314159", "-0.000000271828", "1.4e-6",
                                              "0.0000123457",     "150.25",          "0.5"};
    lkrn_test::write_points_background(dir.path(), "points", heights);
    lkrn_test::write_transfer_background(
        dir.path(), "filebk", "  0.00000000314159   0.0000271828   0.0000123456  0.00314159",
        "  21.0 31.0 0.0 0.0", "   5  0.00000000314159  -0.000000271828  1.4e-6 0.0 0.0000001",
        "  41.0 51.0 61.0 71.0 0.0");
    const std::pair<std::string, std::vector<Field>> files[] = {
        {"points",
         {{"!2Theta/TOF/E(Kev)   Background", 1, 1, 3.14159e-9},
          {"!2Theta/TOF/E(Kev)   Background", 2, 1, -2.71828e-7},
          {"!2Theta/TOF/E(Kev)   Background", 3, 1, 1.4e-6},
          {"!2Theta/TOF/E(Kev)   Background", 4, 1, 1.23457e-5}}},
        {"filebk",
         {{"!   Background Tranf_coefficients", 1, 0, 3.14159e-9},
          {"!   Background Tranf_coefficients", 1, 1, 2.71828e-5},
          {"!   Background Tranf_coefficients", 1, 2, 1.23456e-5},
          {"!   Background Tranf_coefficients", 1, 3, 0.00314159},
          {"! Number and coefficients of profiles", 1, 1, 3.14159e-9},
          {"! Number and coefficients of profiles", 1, 2, -2.71828e-7},
          {"! Number and coefficients of profiles", 1, 3, 1.4e-6},
          {"! Number and coefficients of profiles", 1, 5, 1e-7}}},
    };
    for (const auto &[code, fields] : files) {
        SCOPED_TRACE(code);
        const std::string text = round_trip(code);
        const auto lines = lkrn_test::lines_of(text);
        for (const Field &f : fields) {
            std::size_t at = 0;
            while (at + 1 < lines.size() && !lines[at].starts_with(f.heading))
                ++at;
            ASSERT_LT(at + f.line, lines.size()) << f.heading;
            const std::string &values = lines[at + f.line];
            const auto words = lkrn_test::words_of(values);
            ASSERT_LT(f.word, words.size()) << values;
            EXPECT_LE(std::fabs(std::stod(words[f.word]) - f.held), 1e-6 * std::fabs(f.held))
                << values;
        }
    }
}
