#include "editor/control_file/editor_read.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "editor/model/editor_model.h"
#include "engine/control_file/resolution_file.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "tests/engine/control_file/write_pcr_support.h"
#include "tests/engine/support/scratch_dir.h"

namespace edr = lkrn_editor_read;
namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace rd = lkrn_run_dimensions;

namespace {

const std::filesystem::path Examples =
    std::filesystem::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

// The editor as its main sets it up, in a scratch folder that holds the shipped examples.
class Editor_Read_Test : public testing::Test {
protected:
    void SetUp() override {
        lkrn_editor_model::Set_Editor_Limits();
        lkrn_front_end::install_roles(edr::Editor_Front_End_Roles());
        for (const auto &folder : std::filesystem::directory_iterator(Examples))
            for (const auto &f : std::filesystem::directory_iterator(folder))
                if (f.is_regular_file()) // an example's data tree is not a control file's
                    std::filesystem::copy_file(f.path(), dir.path() / f.path().filename(),
                                               std::filesystem::copy_options::overwrite_existing);
        g::Run_File_Names[1].clear();
    }
    void TearDown() override {
        lkrn_work_arrays::Deallocate_Work_Arrays();
        t::Pattern_Limit = t::Max_Patterns;
        rd::Dimension_File_Folder = rd::Dimension_Folder::Kestrand;
        g::Run_File_Names = {};
        lkrn_test::install_capture_roles();
    }
    static std::string example(const std::string &name) {
        return lkrn_test::read_file(name + ".pcr");
    }
    // Reads text as the control file "e.pcr".
    static edr::Read_Outcome read_text(const std::string &text) {
        lkrn_test::write_file("e.pcr", text);
        return edr::Read_Control_File("e");
    }
    static std::string with(std::string text, const std::string &from, const std::string &to) {
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    }
    lkrn_test::Scratch_Dir dir;
};

const char *const Shipped[] = {"pbso4n", "pbso4x", "lab6tof", "lamno3n", "lamno3n_two_phases"};

} // namespace

// Each shipped file reads without error, and the model it gives is the one kstr's read gives.
TEST_F(Editor_Read_Test, ShippedFilesReadAsTheRefinementReadsThem) {
    for (const char *name : Shipped) {
        SCOPED_TRACE(name);
        const edr::Read_Outcome out = edr::Read_Control_File(name);
        ASSERT_FALSE(out.open_error) << out.open_message;
        ASSERT_EQ(out.error_code, 0) << (out.messages.empty() ? "" : out.messages[0]);
        const lkrn_test::Pcr_Snapshot editor = lkrn_test::take_snapshot();
        // The refinement's read of the same file, with kstr's start values and profile.
        lkrn_test::install_capture_roles();
        t::Pattern_Limit = t::Max_Patterns;
        rd::Dimension_File_Folder = rd::Dimension_Folder::Kestrand;
        lkrn_runtime::Open_Options opt;
        opt.status = lkrn_runtime::Status::Old;
        opt.action = lkrn_runtime::Action::Read;
        ASSERT_EQ(lkrn_runtime::open_unit(1, std::string(name) + ".pcr", opt), 0);
        lkrn_string_utilities::FindFMT_State = {};
        lkrn_control_file::Read_Pcr();
        lkrn_runtime::close_unit(1);
        ASSERT_EQ(lkrn_string_utilities::FindFMT_State.error_code, 0);
        const lkrn_test::Pcr_Snapshot kstr = lkrn_test::take_snapshot();
        EXPECT_EQ(editor.values, kstr.values);
        EXPECT_EQ(editor.codes, kstr.codes);
        EXPECT_EQ(editor.texts, kstr.texts);
        ASSERT_EQ(editor.ints.size(), kstr.ints.size());
        ASSERT_EQ(editor.reals.size(), kstr.reals.size());
        // Only what the editor starts from and the file does not set differs: Iabscor (the
        // 27th integer of a pattern) and the bound of the mode amplitudes.
        std::set<std::string> differ;
        for (std::size_t k = 0; k < editor.ints.size(); ++k)
            if (editor.ints[k] != kstr.ints[k])
                differ.insert(editor.int_names[k] + (k == 16 + 26 ? " Iabscor" : ""));
        for (std::size_t k = 0; k < editor.reals.size(); ++k)
            if (editor.reals[k] != kstr.reals[k])
                differ.insert(editor.real_names[k].substr(0, 13));
        for (const auto &d : differ)
            EXPECT_TRUE(d == "pattern int(1,0,0) Iabscor" || d == "Max_Amplitude") << d;
        lkrn_editor_model::Set_Editor_Limits();
        lkrn_front_end::install_roles(edr::Editor_Front_End_Roles());
    }
}

TEST_F(Editor_Read_Test, TheResetGivesTheEditorsStartValues) {
    ASSERT_EQ(edr::Read_Control_File("lamno3n_two_phases").error_code, 0);
    const std::string title = t::Title;
    const std::string data = g::Run_File_Names[1];
    lkrn_work_arrays::Reflection_Arrays.WGHT(0).coefficients[0] = 7.0f;
    edr::Reset_Editor_Model();
    for (int p = 0; p < lkrn_editor_model::Editor_Pattern_Limit; ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_EQ(t::Job[p], 2);
        EXPECT_EQ(t::Npr[p], 7);
        EXPECT_EQ(t::Prf[p], 1);
        EXPECT_EQ(t::Iabscor[p], 2);
        EXPECT_EQ(t::Ioc[p], 1);
        EXPECT_EQ(t::Thmax[p], 150.0f);
        EXPECT_EQ(t::Lambda[p][0], p == 0 ? 1.54056f : 0.0f);
        EXPECT_EQ(t::Lambda[p][1], p == 0 ? 1.54439f : 0.0f);
        EXPECT_EQ(t::Lambda_Weight[p][0], p == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(t::Lambda_Weight[p][1], p == 0 ? 0.5f : 0.0f);
    }
    EXPECT_EQ(t::Nph, 1);
    EXPECT_EQ(t::NCY, 1);
    EXPECT_EQ(t::Pcr, 1);
    EXPECT_EQ(t::Eps, 0.1f);
    EXPECT_EQ(t::R_gl, 1.0f);
    for (int ph = 0; ph < t::Max_Phases; ++ph) {
        EXPECT_EQ(t::Phase_Slot_Count[ph], 97);
        EXPECT_EQ(t::Phase_Header[ph].Max_dst, 2.5f);
        EXPECT_EQ(lkrn_results_state::Max_Amplitude[ph], 2.0f);
        EXPECT_EQ(t::Phase_Header[ph].Nat, 0);
    }
    EXPECT_EQ(t::Phase_Pattern[0][0].Jtyp, 2);
    EXPECT_EQ(t::Phase_Pattern[1][0].Jtyp, 0);
    const auto &par = t::Phase_Param_Table;
    EXPECT_EQ(par.value(1, 1, 1), 0.001f);
    EXPECT_EQ(par.value(1, 3, 1), 0.004133f);
    EXPECT_EQ(par.value(1, 4, 1), -0.007618f);
    EXPECT_EQ(par.value(1, 5, 1), 0.006255f);
    EXPECT_EQ(par.value(1, 15, 1), 0.018961f);
    EXPECT_EQ(par.value(1, 2, 1), 0.0f);
    EXPECT_EQ(t::Atom[0], "");
    // Kept: the title, the file names and the weighting records.
    EXPECT_EQ(t::Title, title);
    EXPECT_EQ(g::Run_File_Names[1], data);
    EXPECT_EQ(lkrn_work_arrays::Reflection_Arrays.WGHT(0).coefficients[0], 7.0f);
    // A second file with fewer atoms leaves no atom text of the first.
    ASSERT_EQ(edr::Read_Control_File("lamno3n_two_phases").error_code, 0);
    ASSERT_EQ(edr::Read_Control_File("pbso4n").error_code, 0);
    int atoms = 0;
    for (int ph = 0; ph < t::Nph; ++ph)
        atoms += t::Phase_Header[ph].Nat;
    EXPECT_EQ(t::Atom[atoms], "");
}

// The editor's own rules of the head: its pattern limit, no question for the data file of a
// one-pattern file, an unreadable plot range left unread.
TEST_F(Editor_Read_Test, TheEditorsRulesOfTheHeadAndTheTail) {
    const std::string pbso4n = example("pbso4n");
    edr::Read_Outcome out =
        read_text(with(pbso4n, "NPATT      1       1", "NPATT 8 1 1 1 1 1 1 1 1"));
    EXPECT_EQ(out.error_code, 100);
    ASSERT_FALSE(out.messages.empty());
    EXPECT_NE(out.messages[0].find("8"), std::string::npos) << out.messages[0];
    EXPECT_NE(out.messages[0].find("1..7"), std::string::npos) << out.messages[0];

    out = read_text(with(pbso4n, "      10.000     155.900       1", "      10.000  x"));
    EXPECT_EQ(out.error_code, 0) << out.messages[0];
    EXPECT_EQ(t::Plot_Pattern, 1);
    EXPECT_EQ(t::Plot_Range[0][0], 10.0f);
    EXPECT_EQ(t::Plot_Range[0][1], 155.9f);

    // A one-pattern file: nobody is asked, and the data file is named after the control
    // file, as a blank reply names it in the refinement; no name of an earlier file stays.
    g::Run_File_Names[1] = "PBSO4";
    g::Data_File_Extension[0] = ".dat";
    out = read_text("one pattern\n   1   7   0   0   0   0   0   0   0   0   0   0   0   0   0   "
                    "0   0   0   0\n");
    EXPECT_NE(out.error_code, 0);
    EXPECT_EQ(g::Run_File_Names[1], "e");
    EXPECT_EQ(g::Data_File_Extension[0], "");
    EXPECT_TRUE(t::Single_Pattern_Layout);

    // A wavelength of 0, which kstr refuses, is read: the editor is where it is mended.
    out = read_text(with(pbso4n, " 1.909000 1.909000", " 0.000000 0.000000"));
    EXPECT_EQ(out.error_code, 0) << out.messages[0];
    EXPECT_EQ(t::Lambda[0][0], 0.0f);
}

// A missing side file stops the engine's read; the editor gets code 100 with the stop's line
// and goes on, the model holding what was read.
TEST_F(Editor_Read_Test, StopsOfTheReaderBecomeErrorCodes) {
    const std::string pbso4n = example("pbso4n");
    // A profile-matching phase whose reflection file is missing.
    edr::Read_Outcome out = read_text(
        with(with(pbso4n, "PbSO4\n!\n!Nat", "PbSO4\nCOMMANDS\nFILE_HKL 1 x.hkl\nEND\n!\n!Nat"),
             "   5   0   0   0   0   0   0", "   0   0   0   3   0   0   0"));
    EXPECT_EQ(out.error_code, 100);
    ASSERT_FALSE(out.messages.empty());
    EXPECT_EQ(out.messages[0], " => Error opening the file x.hkl when checking space group");
    EXPECT_EQ(t::Phase_Header[0].Name, "PbSO4");
    EXPECT_EQ(t::Phase_Header[0].Jbt, 3);

    // A time-of-flight pattern whose resolution file's LOOKUP table ends after two of its
    // three lines.
    lkrn_test::write_file("e.irf", "title\nLIST_SIG_GAM_ALF_BET 3\n1 2 3 4 5\n2 3 4 5 6\n");
    out = read_text(with(with(example("lab6tof"), "\nPG3_17541.xye\n", "\nPG3_17541.xye\ne.irf\n"),
                         "  -1   9  -5   2   0   0   0   0   0",
                         "  -1   9  -5   2   0   0   0   0   5"));
    EXPECT_EQ(out.error_code, 100);
    ASSERT_FALSE(out.messages.empty());
    EXPECT_EQ(out.messages[0], " => Error reading the LOOKUP table with items: d-spacing, "
                               "sigma^2, gamma, alpha & beta");
    // The editor is still there and reads the next file.
    EXPECT_EQ(edr::Read_Control_File("pbso4n").error_code, 0);
}

TEST_F(Editor_Read_Test, OpenErrorsOfTheControlFileAndOfResolutionFiles) {
    edr::Read_Outcome out = edr::Read_Control_File("missing");
    EXPECT_TRUE(out.open_error);
    EXPECT_EQ(out.open_message, " => Error opening file: missing.pcr Unit: 1");
    g::Open_Error_Flag = false;
    lkrn_resolution::Read_Resolution_File(8);
    EXPECT_TRUE(g::Open_Error_Flag);
    EXPECT_EQ(g::Open_Error_Message,
              "The external instrumental function can be given only for   7 patterns!");
    g::Open_Error_Flag = false;
    g::Irf_File_Name[0] = "nothing.irf";
    lkrn_front_end::Open_Run_Files(13, 1, 0);
    EXPECT_EQ(g::Open_Error_Message, "Error opening Instrumental Resolution File: nothing.irf");
}

// A failed allocation is not the reader's error: it reaches the shell's guard, which shows the
// report, and the editor ends.
TEST_F(Editor_Read_Test, AFailedAllocationGoesOnToTheShell) {
    auto &limit = lkrn_work_arrays::detail::Allocation_Limit_Bytes;
    const auto saved = limit;
    limit = 1000;
    std::string shown;
    const bool go_on = lkrn_editor_model::Run_Allocating_Step(
        [] { edr::Read_Control_File("pbso4n"); }, [&](const std::string &s) { shown = s; });
    limit = saved;
    EXPECT_FALSE(go_on);
    EXPECT_EQ(shown.substr(0, 27), " => Error allocating NAMPAR") << shown;
    EXPECT_NE(shown.find("    Deallocation of memory and stop proceeds\n"), std::string::npos);
    EXPECT_EQ(edr::Read_Control_File("pbso4n").error_code, 0);
}

// The values of the shipped files as their texts give them (scripts/fixtures/
// make_editor_pcr_values.py): counts and kinds of the phases, cells, positions, Biso and
// occupancies with their codewords, the time-reversal signs of a magnetic space group.
TEST_F(Editor_Read_Test, ShippedFilesHoldTheValuesOfTheirTexts) {
    std::istringstream rows(
        lkrn_test::read_file(std::string(LATKERN_TEST_DATA) + "/editor/shipped_pcr_values.txt"));
    std::string file, kind, loaded;
    int phase = 0, index = 0, checked = 0;
    float value = 0, code = 0;
    const std::vector<std::string> atom_kinds = {"x", "y", "z", "biso", "occ"};
    while (rows >> file >> kind >> phase >> index >> value >> code) {
        SCOPED_TRACE(file + " " + kind + " " + std::to_string(phase) + " " + std::to_string(index));
        if (file != loaded) {
            ASSERT_EQ(edr::Read_Control_File(file).error_code, 0);
            loaded = file;
        }
        const auto ph = static_cast<std::size_t>(phase - 1);
        float v = 0, c = 0;
        if (kind == "nat") {
            v = static_cast<float>(t::Phase_Header[ph].Nat);
        } else if (kind == "jbt") {
            v = static_cast<float>(t::Phase_Header[ph].Jbt);
        } else if (kind == "trev") {
            v = static_cast<float>(t::Phase_Symmetry[ph].TR[static_cast<std::size_t>(index - 1)]);
        } else if (kind == "cell") {
            // The cell slots hold the metric the reader made of it; the cell is kept beside.
            v = t::Phase_Cell[ph][0][static_cast<std::size_t>(index - 1)];
            c = t::Phase_Param_Table.code(phase, 5 + index, 1);
        } else {
            const auto k = std::find(atom_kinds.begin(), atom_kinds.end(), kind);
            ASSERT_NE(k, atom_kinds.end());
            const int slot = static_cast<int>(k - atom_kinds.begin()) + 1;
            v = t::Atom_Param_Table.value(index, slot);
            c = t::Atom_Param_Table.code(index, slot);
        }
        EXPECT_NEAR(v, value, 1e-6f * std::max(1.0f, std::abs(value)));
        EXPECT_EQ(c, code);
        ++checked;
    }
    EXPECT_EQ(checked, 158);
}
