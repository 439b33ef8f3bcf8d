// The integer prompt, the GSAS data kind, the graduation switches and the orientation: typed
// texts in, the globals, the items shown and the log lines out.
#include <string>
#include <vector>

#include "library/runtime/units.h"
#include "plotter-older/data-files/cvl_file.h"
#include "tests/plotter-older/dialogs/dialogs_test.h"

namespace {

namespace dl = curvista_dialogs;
using lkrn_test_support::Dialogs;
namespace cp = curvista_params;

using Choices = Dialogs;

// Drives four small dialogs with scripted answers and checks the value returned, the globals, the
// texts shown and the log. The integer prompt runs from a table of cases, since its key decides
// both the prompt and the limit. The GSAS question is tested alone and then through the real
// reader, which reaches it by a function pointer. Some boxes remember their last choice between
// calls, so within a test the order of the answers decides what the next opening shows.
TEST_F(Choices, IntegerPromptKeysLimitsAndFields) {
    // held is the number passed in and value the number expected back; ok tells which button is
    // pressed, accepted what dialog_ok must be afterwards.
    struct Case {
        const char *key;
        int patterns, held;
        bool ok;
        const char *typed;
        int value;
        bool accepted;
        const char *prompt;
    };
    // With 12 regions held and Cancel pressed, the value still drops to 10. For only_one_file the
    // limit is the pattern count: 5 becomes 3. An empty field reads 0, and "1 2" reads 1.
    const Case cases[] = {
        // The limit applies whatever the button.
        {"excluded regions", 0, 12, false, "", 10, false, "Number of excluded regions (<10):"},
        {"only_one_file", 3, 5, false, "", 3, false, "Select the numor of file:"},
        {"only_one_file", 3, 1, true, "5", 3, true, "Select the numor of file:"},
        {"iterations", 0, 7, true, "", 0, true, "Number of iterations for smoothing procedure:"},
        {"points in window", 0, 7, true, "1 2", 1, true,
         "Number of points in window for Fourier filtering:"},
        {"points in window", 0, 7, true, "5000", 1000, true,
         "Number of points in window for Fourier filtering:"},
        // An unreadable field keeps the value and applies no limit.
        {"excluded regions", 0, 12, true, "abc", 12, false, "Number of excluded regions (<10):"},
        // Keys compare on their full text; the prompt repeats the key without its blanks.
        {"excluded regions   ", 0, 12, true, "11", 10, true, "Number of excluded regions (<10):"},
        {"excluded", 0, 12, true, "11", 11, true, ""},
    };
    for (const Case &c : cases) {
        // Set before the call, because it is the upper limit for the only_one_file key.
        cp::NPAT = c.patterns;
        int value = c.held;
        if (c.ok)
            answer({c.typed});
        else
            cancel();
        dl::dialog_box_enter_integer(c.key, value);
        EXPECT_EQ(value, c.value) << c.key << " " << c.typed;
        EXPECT_EQ(cp::dialog_ok, c.accepted) << c.key << " " << c.typed;
        EXPECT_EQ(last_dialog().texts.front(), c.prompt);
        // The field shows the number as held, before any limit: 12 is shown even where 10 comes
        // back.
        EXPECT_EQ(last_dialog().shown, std::vector<std::string>{std::to_string(c.held)});
    }
}

TEST_F(Choices, GsasKindRefusesMixedDataAndKeepsTheLastChoice) {
    log_on();
    // Mixing is not refused at a count of 1, so button 2 is accepted although data_tof is false.
    cp::NPAT = 1;
    cp::data_tof = false;
    answer({}, 2);
    EXPECT_EQ(dl::dialog_box_2theta_tof(), 2) << "the first file takes either kind";
    EXPECT_EQ(last_dialog().title, std::string(6, ' ') + "Type of GSAS data" + std::string(7, ' '));
    EXPECT_EQ(last_dialog().states, (std::vector<int>{1, 0}));

    // A second file, held data constant wavelength: refused, and the box opens on TOF next.
    cp::NPAT = 2;
    // Raised first, so that the 0 checked below can only come from the refusal.
    cp::success_flag = 1;
    answer({}, 2);
    EXPECT_EQ(dl::dialog_box_2theta_tof(), 0);
    EXPECT_EQ(last_dialog().states, (std::vector<int>{0, 1}));
    EXPECT_EQ(cp::success_flag, 0);
    ASSERT_EQ(stub.boxes.size(), 1u);
    EXPECT_EQ(stub.boxes[0].text,
              "! Time of flight data cannot be mixed with constant wavelength data !");
    EXPECT_EQ(stub.boxes[0].title, "Curvista message: ");

    // The same refusal the other way round: time-of-flight data held and constant wavelength
    // chosen.
    cp::data_tof = true;
    cp::success_flag = 1;
    answer({}, 1);
    EXPECT_EQ(dl::dialog_box_2theta_tof(), 0);
    EXPECT_EQ(stub.boxes.back().text,
              "! Constant wavelength data can not be midex with time of flight data !");
    // The log has its own wording, not a copy of the box text, so both are compared in full. An
    // empty line follows each message.
    EXPECT_EQ(
        log_lines(),
        (std::vector<std::string>{
            " => ! Time of flight data cannot be mixed with constant wavelength data !", "",
            " => ! Constant wavelength data cannot be mixed with time of flight data !", ""}));

    // A closed box is not a refusal: it returns 2 while data_tof is true, where a refused kind
    // returns 0.
    cancel();
    EXPECT_EQ(dl::dialog_box_2theta_tof(), 2) << "closed: the kind held stays";
    answer({}, 2);
    EXPECT_EQ(dl::dialog_box_2theta_tof(), 2) << "same kind as the data held";
}

// The real reader with this dialog: a second GSAS file of the other kind is abandoned.
TEST_F(Choices, GsasReaderAbandonsAFileOfTheOtherKind) {
    namespace df = curvista_data_files;
    // The store is rebuilt for this test. The sizes are set between releasing and allocating,
    // since the allocations below take them from these globals.
    cp::deallocate_arrays();
    cp::Max_Patterns = 6;
    cp::Max_Points = 10000;
    cp::allocate_arrays();
    cp::allocate_tmp_arrays();
    curvista_defaults::init_param();
    cp::sigY.allocate(cp::Max_Points, 1, 0.0f);
    cp::sigma.allocate(cp::Max_Patterns, false);
    cp::raw_sigma.allocate(cp::Max_Patterns, false);
    cp::NPAT = cp::nb_data_files = 0;
    // A person's reads: unattended ones (command lines and files) ask nothing.
    cp::command_line_mode = false;
    df::gsas_x_unit = 0;
    // The reader asks through this pointer. It is cleared at the end, so that later reads do not
    // open the dialog.
    df::dialog_box_2theta_tof = dl::dialog_box_2theta_tof;
    const std::string xra = std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/PBSO4.XRA";
    // Name and format are set before each read, so both reads start from the same request.
    auto read = [&] {
        cp::data_file_name = xra;
        cp::current_format = 11;
        df::lecture_fichier();
        return cp::success_flag;
    };
    answer({}, 1);
    EXPECT_TRUE(read());
    EXPECT_EQ(cp::NPAT, 1);
    // The file is the same as before and the answer alone differs, so the refusal comes from the
    // kind chosen. The count stays at 1: the abandoned read leaves no pattern behind.
    answer({}, 2);
    EXPECT_FALSE(read());
    EXPECT_EQ(cp::NPAT, 1);
    EXPECT_FALSE(cp::data_tof);
    EXPECT_EQ(stub.boxes.back().text,
              "! Time of flight data cannot be mixed with constant wavelength data !");
    // The checks above are EXPECTs, which carry on after a failure, so this clean-up is reached.
    // An ASSERT before it could return early and leave the pointer set.
    df::dialog_box_2theta_tof = nullptr;
    df::gsas_x_unit = 0;
    lkrn_runtime::close_unit(1);
}

TEST_F(Choices, GraduationAndOrientationBoxesReopenWithTheLastOk) {
    // Both boxes start checked; this answer clears them, and the OK causes one redraw.
    answer_checks({0, 0});
    dl::dialog_box_write_grad();
    EXPECT_EQ(last_dialog().title, "- Write graduations - ");
    EXPECT_EQ(last_dialog().states, (std::vector<int>{1, 1}));
    EXPECT_FALSE(cp::write_x_grad);
    EXPECT_FALSE(cp::write_y_grad);
    EXPECT_EQ(stub.redraws, 1);
    cp::write_x_grad = cp::write_y_grad = true; // a settings file, say
    cancel();
    dl::dialog_box_write_grad();
    EXPECT_EQ(last_dialog().states, (std::vector<int>{0, 0})) << "the last OK's states";
    EXPECT_TRUE(cp::write_x_grad) << "Cancel changes nothing";
    // Still 1: Cancel does not redraw.
    EXPECT_EQ(stub.redraws, 1);
    answer_checks({1, 0});
    dl::dialog_box_write_grad();
    EXPECT_TRUE(cp::write_x_grad);
    EXPECT_FALSE(cp::write_y_grad);

    cp::ps_orientation = 1;
    // The second button stores 0, the reverse of the 1 set just before.
    answer({}, 2);
    dl::orientation_box();
    EXPECT_EQ(last_dialog().title, std::string(6, ' ') + "Orientation" + std::string(7, ' '));
    EXPECT_EQ(last_dialog().texts[0], "Lanscape");
    EXPECT_EQ(last_dialog().states, (std::vector<int>{1, 0}));
    EXPECT_EQ(cp::ps_orientation, 0);
    // Set by hand to disagree with the last OK: the box still opens on the second button, and
    // closing it must not write that choice back.
    cp::ps_orientation = 1;
    cancel();
    dl::orientation_box();
    EXPECT_EQ(last_dialog().states, (std::vector<int>{0, 1}));
    EXPECT_EQ(cp::ps_orientation, 1) << "closing the window changes nothing";
}

} // namespace
