// Control files a user changed in a text editor, opened in the editor and given to kstr: the
// editor refuses the file where kstr's reading of it stops, with the same message; where it
// loads the file, its save is a file kstr reads and refines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/control_file/editor_save.h"
#include "editor/model/editor_model.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tests/support/fortran_reads.h"

namespace {

namespace fs = std::filesystem;

const fs::path Shipped_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

// The phase block of text (from its heading to the plot range) again after it, as a phase
// named name whose codes are all 0.
std::string with_second_phase(const std::string &text, const std::string &name) {
    const std::size_t from = text.find("!-------------------------------------------------------"
                                       "------------------------\n!  Data for PHASE");
    const std::size_t to = text.find("!  2Th1/TOF1");
    std::string block = text.substr(from, to - from);
    const std::size_t title = block.find("\nPbSO4\n");
    block.replace(title, 7, "\n" + name + "\n");
    // Every code line of the copy: its numbers made 0.00 in the same columns.
    std::string fixed;
    std::size_t at = 0;
    for (std::size_t end; (end = block.find('\n', at)) != std::string::npos; at = end + 1) {
        std::string line = block.substr(at, end - at);
        if (line.find_first_not_of(" 0123456789.-") == std::string::npos &&
            line.find(".00") != std::string::npos)
            for (std::size_t k = 0; k < line.size(); ++k)
                if (line[k] >= '1' && line[k] <= '9')
                    line[k] = '0';
        fixed += line + "\n";
    }
    return text.substr(0, to) + fixed + text.substr(to);
}

std::string replaced(std::string text, const std::string &from, const std::string &to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

struct Hand_Edit {
    const char *name, *example, *code;
    std::string (*edit)(const std::string &);
    // The line of kstr's report of the reading that stopped; null where the file reads.
    const char *refusal;
    // Whether the editor's refusal is kstr's: the editor looks for no data file and so may
    // stop further on.
    bool same_refusal = true;
    // Where the file reads: the status of kstr's run of it (1: a run the codes stop).
    int kstr_status = 1;
};

const std::vector<Hand_Edit> Hand_Edits = {
    {"atom_added_count_kept", "pbso4x", "pbso4x",
     [](const std::string &t) {
         return replaced(t, "                 201.00   211.00   221.00   231.00     0.00\n",
                         "                 201.00   211.00   221.00   231.00     0.00\n"
                         "O4     O        0.08500  0.12600  0.80600  0.78957   1.00000   0   0"
                         "   0    0\n                   0.00     0.00     0.00     0.00     "
                         "0.00\n");
     },
     " =>  FindFMT: invalid character in a numeric field !"},
    {"count_raised_atom_not_added", "pbso4n", "pbso4n",
     [](const std::string &t) {
         return replaced(t, "   5   0   0   0   0   0   0       1213",
                         "   6   0   0   0   0   0   0       1213");
     },
     " =>  FindFMT: separator missing !"},
    {"letter_in_a_coordinate", "pbso4x", "pbso4x",
     [](const std::string &t) { return replaced(t, "0.18820", "0.18x20"); },
     " => Please check your input file at line:     62 !"},
    {"phase_added_count_kept", "pbso4x", "pbso4x",
     [](const std::string &t) { return with_second_phase(t, "PbSO4b"); },
     " => Data after the last phase (Nph = 1) that no section reads: \"PbSO4b\""},
    {"phase_added_count_kept_two_patterns", "pbso4nx", "pbso4nx",
     [](const std::string &t) { return with_second_phase(t, "PbSO4c"); },
     " => Data after the last phase (Nph = 1) that no section reads: \"PbSO4c\""},
    {"second_phase_left_out_of_the_count", "lamno3n", "lamno3n_two_phases",
     [](const std::string &t) {
         return replaced(t, "   2   0   1   0   0   0   0", "   1   0   1   0   0   0   0");
     },
     " => Data after the last phase (Nph = 1) that no section reads: \"LaMnO3 magnetic\""},
    {"phase_count_raised", "lamno3n", "lamno3n_two_phases",
     [](const std::string &t) {
         return replaced(t, "   2   0   1   0   0   0   0", "   3   0   1   0   0   0   0");
     },
     " =>  Error reading the command lines of Phase:   3"},
    {"pattern_count_lowered", "pbso4nx", "pbso4nx",
     [](const std::string &t) {
         return replaced(t, "NPATT      2       1 1", "NPATT      1       1");
     },
     " =>  The data file: 0   7  -5   1   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 2.int "
     "does not exist! -> Pattern#  1",
     false},
    // The phase said not to contribute to pattern 2, its lines for that pattern kept: they are
    // read as what follows them.
    {"phase_taken_out_of_a_pattern", "pbso4nx", "pbso4nx",
     [](const std::string &t) { return replaced(t, "patterns\n 1 1", "patterns\n 1 0"); },
     " => Please check your input file at line:     94 !"},
    {"space_group_mistyped", "pbso4n", "pbso4n",
     [](const std::string &t) { return replaced(t, "P n m a  ", "X n m a  "); },
     " => Phase#  1: space group \"X n m a\":  Wrong space-group symbol: X n m a"},
    // Legal: the missing last coefficient reads as 0.
    {"background_coefficient_deleted", "pbso4x", "pbso4x",
     [](const std::string &t) {
         return replaced(t,
                         "     150.000       0.000       0.000       0.000       0.000       0.000",
                         "     150.000       0.000       0.000       0.000       0.000");
     },
     nullptr, true, 0},
    // Read, then refused by the run for the hole the code left; the save closes it up.
    {"codeword_reused", "pbso4x", "pbso4x",
     [](const std::string &t) {
         return replaced(t, "                 111.00     0.00   121.00   131.00     0.00",
                         "                  81.00     0.00   121.00   131.00     0.00");
     },
     nullptr},
    // Read, then refused by the run for a code beyond the count; the save numbers the codes.
    {"code_beyond_the_count", "lab6tof", "lab6tof",
     [](const std::string &t) {
         return replaced(t,
                         "0.30000   0.12500   0   0   0    0\n"
                         "                   0.00     0.00     0.00     0.00",
                         "0.30000   0.12500   0   0   0    0\n"
                         "                   0.00     0.00     0.00   111.00");
     },
     nullptr},
};

// The editor's limits and roles, and the engine's state given back after each case.
class Editor_Session : public testing::Test {
protected:
    void SetUp() override {
        lkrn_editor_model::Set_Editor_Limits();
        lkrn_front_end::install_roles(lkrn_editor_read::Editor_Front_End_Roles());
    }
    void TearDown() override {
        lkrn_work_arrays::Deallocate_Work_Arrays();
        lkrn_engine_tables::Pattern_Limit = lkrn_engine_tables::Max_Patterns;
        lkrn_run_dimensions::Dimension_File_Folder =
            lkrn_run_dimensions::Dimension_Folder::Kestrand;
        lkrn_run_globals::Run_File_Names = {};
    }
};

class Hand_Edited : public Editor_Session, public testing::WithParamInterface<Hand_Edit> {
protected:
    fs::path edited_example(const std::string &name) const {
        const Hand_Edit &c = GetParam();
        const fs::path d = dir.path() / name;
        fs::create_directories(d);
        for (const auto &e : fs::directory_iterator(Shipped_Examples / c.example))
            fs::copy_file(e.path(), d / e.path().filename());
        const fs::path pcr = d / (std::string(c.code) + ".pcr");
        lkrn_test::write_file(pcr, c.edit(lkrn_test::read_file(pcr)));
        return d;
    }
    lkrn_test::Scratch_Dir dir;
};

TEST_P(Hand_Edited, TheEditorRefusesWhatKstrRefusesAndSavesWhatKstrRefines) {
    const Hand_Edit &c = GetParam();
    const fs::path by_kstr = edited_example("kstr"), by_editor = edited_example("editor");
    const std::string edited = lkrn_test::read_file(by_kstr / (std::string(c.code) + ".pcr"));
    const auto run = lkrn_test::run_process(KSTR_PATH, {c.code}, by_kstr);
    const bool read_stopped = run.out.find(" =>  Error reading the PCR file:") != std::string::npos;
    fs::current_path(by_editor);
    const auto loaded = lkrn_editor_save::Load_Control_File(c.code);
    ASSERT_FALSE(loaded.open_error) << loaded.open_message;
    if (c.refusal != nullptr) {
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(read_stopped) << run.out;
        EXPECT_NE(run.out.find(c.refusal), std::string::npos) << run.out;
        EXPECT_EQ(lkrn_test::read_file(by_kstr / (std::string(c.code) + ".pcr")), edited);
        EXPECT_FALSE(fs::exists(by_kstr / (std::string(c.code) + ".prf")));
        // The editor's refusal holds the lines kstr printed.
        ASSERT_NE(loaded.error_code, 0);
        ASSERT_FALSE(loaded.messages.empty());
        if (c.same_refusal) {
            for (const std::string &line : loaded.messages)
                EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
        }
        return;
    }
    EXPECT_FALSE(read_stopped) << run.out;
    EXPECT_EQ(run.status, c.kstr_status) << run.out;
    ASSERT_EQ(loaded.error_code, 0) << (loaded.messages.empty() ? "" : loaded.messages[0]);
    const auto saved = lkrn_editor_save::Save_Control_File(std::string(c.code) + ".pcr");
    ASSERT_EQ(saved.error_code, 0) << (saved.messages.empty() ? "" : saved.messages[0]);
    const auto again = lkrn_test::run_process(KSTR_PATH, {c.code}, by_editor);
    EXPECT_EQ(again.status, 0) << again.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, Hand_Edited, testing::ValuesIn(Hand_Edits),
                         [](const testing::TestParamInfo<Hand_Edit> &i) { return i.param.name; });

class Hand_Edited_Domains : public Editor_Session {
protected:
    lkrn_test::Scratch_Dir dir;
};

// Magnetic domains given in a phase's commands, a population refined under a multiplier of
// minus a third or of 0.125: the editor's save writes each MAGDOM line so that gfortran reads it
// back to the populations and codewords loaded (the multipliers came back as -0.33 and 0.13),
// and kstr reads the saved file to its end.
TEST_F(Hand_Edited_Domains, MagdomLinesSavedReadBackAsLoaded) {
    struct Case {
        const char *what, *lines;
        int values;
    };
    const Case cases[] = {
        {"minus a third", "MAGDOM u,v,w : 0.25 -310.333333\nMAGDOM w,v,u : 0.75 0.0\n", 2},
        {"chirality",
         "MAGDOM u,v,w,0.5 : 0.25 0.6 310.125 0.0 TWIN\nMAGDOM w,v,u : 0.75 0.4 0.0 0.0 "
         "TWIN\n",
         4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path d = dir.path() / (std::to_string(c.values) + "_values");
        fs::create_directories(d);
        for (const auto &e : fs::directory_iterator(Shipped_Examples / "lamno3n"))
            fs::copy_file(e.path(), d / e.path().filename());
        std::string text = lkrn_test::read_file(d / "lamno3n.pcr");
        text = replaced(text, "LaMnO3\n!\n!Nat",
                        std::string("LaMnO3\nCOMMANDS\n") + c.lines + "END COMMANDS\n!\n!Nat");
        text = replaced(text, "        30    !Number", "        31    !Number");
        lkrn_test::write_file(d / "lamno3n.pcr", text);
        fs::current_path(d);
        const auto loaded = lkrn_editor_save::Load_Control_File("lamno3n");
        ASSERT_EQ(loaded.error_code, 0) << (loaded.messages.empty() ? "" : loaded.messages[0]);
        const auto held = lkrn_engine_tables::Magnetic_Domain_Set[0];
        ASSERT_EQ(held.Num_Domains, 2);
        const auto saved = lkrn_editor_save::Save_Control_File("lamno3n.pcr");
        ASSERT_EQ(saved.error_code, 0) << (saved.messages.empty() ? "" : saved.messages[0]);
        std::vector<std::string> after_colon;
        for (const std::string &l : lkrn_test::lines_of(lkrn_test::read_file("lamno3n.pcr")))
            if (l.starts_with("MAGDOM"))
                after_colon.push_back(l.substr(l.find(':') + 1));
        ASSERT_EQ(after_colon.size(), 2u);
        // kstr's reading of the saved file goes to its end (the run itself may stop: a powder
        // pattern cannot tell the domains apart).
        const auto run = lkrn_test::run_process(KSTR_PATH, {"lamno3n"}, d);
        EXPECT_EQ(run.out.find("Error reading"), std::string::npos) << run.out;
        if (!lkrn_test::fortran_reads_available())
            continue;
        const auto read = lkrn_test::fortran_reads(after_colon, {c.values, c.values});
        ASSERT_EQ(read.size(), 2u);
        // The first domain's populations to their five decimals, its codewords exactly.
        const auto &p = held.Pop[0];
        const auto &k = held.Pop_Code[0];
        const std::vector<float> want = c.values == 4 ? std::vector<float>{p[0], p[1], k[0], k[1]}
                                                      : std::vector<float>{p[0], k[0]};
        SCOPED_TRACE(after_colon[0]);
        EXPECT_EQ(read[0].iostat, 0);
        for (std::size_t v = 0; v < want.size(); ++v)
            EXPECT_NEAR(read[0].values[v], want[v], v < want.size() / 2 ? 5e-6 : 0.0) << v;
    }
}

} // namespace
