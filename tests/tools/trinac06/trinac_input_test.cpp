// The indexing input file: optional lines, the fields of line 5, zero shifts, the order of the
// lines and their derived values, and the refusals.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "tests/functional/process.h"
#include "tests/tools/trinac06/trinac_test_util.h"

namespace {

using namespace trinac_test;
using lkrn_trinac::Trinac_Run;

const std::string limits = "  25 25 25 0 2500 90 125\n  1.5406 0 0 0\n";
const std::string five = "   21.36\n   30.39\n   37.45\n   43.52\n   48.97\n   54.00\n";

// Status stays 0 unless the run stops; console holds the text that finish returns, on either path.
struct Read_Result {
    int status = 0;
    std::string console;
};

// Reads the text as the input x.qdx.
Read_Result read(Trinac_Run &run, const std::string &text, const std::string &name = "x.qdx") {
    lkrn_test::write_file(name, text);
    fix_clock();
    // The console unit is opened before Open_Run_Files because that call can already write a
    // refusal to it, as the missing file in RefusedFiles shows.
    rt::open_text_unit(console);
    run.console_unit = console;
    run.in.input_file_name = name;
    Read_Result r;
    // A stop in Open_Run_Files skips the reading, and control still reaches finish, so a refused
    // file yields both its status and its message. Only Program_Stop is caught; another exception
    // would fail the test.
    try {
        lkrn_trinac::Open_Run_Files(run);
        lkrn_trinac::Read_Indexing_Input(run);
    } catch (const rt::Program_Stop &s) {
        r.status = s.status;
    }
    r.console = finish(run);
    return r;
}

TEST(TrinacInput, FiveDataLinesAndPlotterFiles) {
    lkrn_test::Scratch_Dir dir;
    {
        Trinac_Run run;
        const Read_Result r =
            read(run, "plain title\n  6 2 1 0 0 0 0 0\n" + limits + "  0.03 10\n" + five);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(run.in.title, lkrn_text::fit("plain title", 64));
        // With no "! INSTRM:" line the code is -99, and the .ucp header prints that same number.
        EXPECT_EQ(run.in.instrument_code, -99);
        EXPECT_FALSE(run.in.wave_line_given);
        EXPECT_FLOAT_EQ(run.in.wave_lambda2, 1.5406f);
        EXPECT_EQ(run.ol.n_read_lines, 6);
        const auto ucp = file_lines("x.ucp");
        ASSERT_EQ(ucp.size(), 6u);
        EXPECT_EQ(ucp[3], "   . INSTRM:-99");
        EXPECT_EQ(ucp[4].substr(0, 12), "    a(A)    ");
        EXPECT_EQ(ucp[4].size(), 122u);
        EXPECT_EQ(ucp[5], std::string(125, '-'));
    }
    {
        Trinac_Run run;
        const Read_Result r =
            read(run, "# written by a plotter\n# second\n! DATA FILE: x.dat\n! INSTRM:  5\n"
                      "! WAVE:  1.5406 1.5444 0.5\nplotter title\n  6 2 1 0 0 0 0 0\n" +
                          limits + "  0.03 10\n" + five);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(run.in.instrument_code, 5);
        EXPECT_TRUE(run.in.wave_line_given);
        EXPECT_FLOAT_EQ(run.in.wave_lambda1, 1.5406f);
        EXPECT_FLOAT_EQ(run.in.wave_lambda2, 1.5444f);
        EXPECT_FLOAT_EQ(run.in.wave_ratio, 0.5f);
        EXPECT_EQ(lkrn_text::trim_right(run.in.title), "plotter title");
        const auto ucp = file_lines("x.ucp");
        // One line more than for the plain file: the WAVE line goes in after INSTRM and pushes the
        // column heading and the rule down by one.
        ASSERT_EQ(ucp.size(), 7u);
        EXPECT_EQ(ucp[3], "   . INSTRM:  5");
        EXPECT_EQ(ucp[4], "   . WAVE:    1.54060  1.54440  0.50000");
    }
    {
        // Without an instrument line the file is read again from its first line, "#" lines
        // included.
        Trinac_Run run;
        const Read_Result r =
            read(run, "# a note\n  6 2 1 0 0 0 0 0\n" + limits + "  0.03 10\n" + five);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(lkrn_text::trim_right(run.in.title), "# a note");
        EXPECT_EQ(run.ol.n_read_lines, 6);
    }
}

TEST(TrinacInput, FieldsOfLineFive) {
    lkrn_test::Scratch_Dir dir;
    struct Case {
        const char *line;
        float eps, fom;
        int imp;
        float zero;
        int refine, option, isup;
    };
    // The meaning of the third field depends on how many there are: alone after the first two it
    // is ISUP, as the read after this loop shows, and with five or more it is the number of
    // impurities. A zero in either of the first two fields asks for its default: the merit becomes
    // 10 and the error 0.03 scaled by the wavelength, 0.03 x 1.5406 / 1.540598.
    const Case cases[] = {
        {"0.03 10", 0.03f, 10, 0, 0, 0, 0, 0},
        {"0.05 12 0 ! comment", 0.05f, 12, 0, 0, 0, 0, 0},
        {"0.03 10 -2 1.0 1", 0.03f, 10, -2, 1, 1, 0, 0},
        {"0.03 10 1 0 1 0", 0.03f, 10, 1, 0, 1, 0, 0},
        {"0.03 10 0 0 0 1 0", 0.03f, 10, 0, 0, 0, 1, 0},
        {"0 0 0 0.3 0 0 0", 0.03f * 1.5406f / 1.540598f, 10, 0, 0.3f, 0, 0, 0},
        // Tabs count as blanks between the fields, as the read of the values takes them.
        {"\t0.03\t10", 0.03f, 10, 0, 0, 0, 0, 0},
        {"0.03\t10 1\t0\t1\t0", 0.03f, 10, 1, 0, 1, 0, 0},
        {"0.03 10\t-2 1.0\t1 \t", 0.03f, 10, -2, 1, 1, 0, 0},
    };
    for (const Case &c : cases) {
        // A new run for each case, so a value left at its default cannot come from the case
        // before.
        Trinac_Run run;
        const Read_Result r =
            read(run, "t\n  6 2 1 0 0 0 0 0\n" + limits + "  " + c.line + "\n" + five);
        SCOPED_TRACE(c.line);
        EXPECT_EQ(r.status, 0);
        EXPECT_FLOAT_EQ(run.in.line_error, c.eps);
        EXPECT_FLOAT_EQ(run.in.merit_threshold, c.fom);
        EXPECT_EQ(run.in.n_impurities, c.imp);
        EXPECT_FLOAT_EQ(run.in.zero_search, c.zero);
        EXPECT_EQ(run.in.refine_zero, c.refine);
        EXPECT_EQ(run.in.search_all_volumes, c.option);
        // The sign of the impurity count does not matter here: -2 gives a limit of 3, and 0 gives
        // 1.
        EXPECT_EQ(run.in.unindexed_limit, std::abs(c.imp) + 1);
    }
    // One extra value per line with ISUP 1: the third value is kept.
    Trinac_Run run;
    read(run, "t\n  6 2 1 0 0 0 0 0\n" + limits +
                  "  0.03 10 1\n 21.36 100\n 30.39 200\n"
                  " 37.45 50\n 43.52 7\n 48.97 8\n 54.0 9\n");
    EXPECT_EQ(run.in.line_columns, 1);
    // Entry 1 is the second data line, 30.39 with the extra value 200.
    EXPECT_FLOAT_EQ(run.ol.line_value3[1], 200);
    // Per-line errors: 2theta errors, the largest plus 0.015 is the tolerance.
    Trinac_Run own;
    read(own, "t\n  6 2 1 0 0 0 0 0\n" + limits +
                  "  1.0 10\n 21.36 0.02\n 30.39 0.04\n"
                  " 37.45 0.02\n 43.52 0.01\n 48.97 0.01\n 54.0 0.01\n");
    // The largest of the six is 0.04, and 0.04 + 0.015 = 0.055.
    EXPECT_FLOAT_EQ(own.in.two_theta_tolerance, 0.055f);
    EXPECT_FLOAT_EQ(own.ol.line_error[1], 0.04f);
}

TEST(TrinacInput, FieldCountErrorsNameTheLine) {
    lkrn_test::Scratch_Dir dir;
    struct Case {
        std::string head, line;
        std::string message;
    };
    const std::string plotter = "# one\n# two\n! DATA FILE: x\n! INSTRM:  1\n! WAVE: 1.5406 1.5444 "
                                "0.5\ntitle\n";
    const Case cases[] = {
        {"t\n", "0.03 10 0 1", " ! ERROR READING THE x.qdx FILE AT LINE  5!"},
        {"t\n", "0.03 10 0 0 0 0 0 1", " ! ERROR READING THE x.qdx FILE AT LINE  5!"},
        {"t\n", "0.03 10 0 the end", " ! ERROR READING THE x.qdx FILE AT LINE  5!"},
        {plotter, "0.03 10 0 1", " ! ERROR READING THE x.qdx FILE AT LINE 10!"},
    };
    for (const Case &c : cases) {
        Trinac_Run run;
        const Read_Result r =
            read(run, c.head + "  6 2 1 0 0 0 0 0\n" + limits + "  " + c.line + "\n" + five);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.console, c.message + "\n => Line content: " + c.line + "\n");
    }
    Trinac_Run run;
    // A single field gives another message, without file name or line number, and the listing gets
    // it too, with one more blank in front.
    const Read_Result r = read(run, "t\n  6 2 1 0 0 0 0 0\n" + limits + "  0.03\n" + five);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.console, " ERROR IN READING !\n");
    EXPECT_NE(lkrn_test::read_file("x.ind").find("  ERROR IN READING !\n"), std::string::npos);
}

// A 0/1 switch that reads another integer stops the run naming the file, the line and the
// switch, before any search: 5 once became the exhaustive search, 2 a search of the system.
TEST(TrinacInput, SwitchesOtherThanZeroOrOneAreRefused) {
    lkrn_test::Scratch_Dir dir;
    struct Case {
        const char *options, *line5;
        int line;
        const char *message;
    };
    const Case cases[] = {
        {"6 2 2 0 0 0 0 0", "0.03 10", 2, "JC = 2"},
        {"6 2 1 0 0 0 0 -1", "0.03 10", 2, "JTR = -1"},
        {"6 2 1 0 0 0 0 0", "0.03 10 0 0 2", 5, "ZERO_refinement = 2"},
        {"6 2 1 0 0 0 0 0", "0.03 10 0 0 0 5 0", 5, "TN06_option = 5"},
        {"6 2 1 0 0 0 0 0", "0.03 10 0 0 0 -1 0", 5, "TN06_option = -1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        lkrn_test::write_file("x.qdx", std::string("t\n  ") + c.options + "\n" + limits + "  " +
                                           c.line5 + "\n" + five);
        // Runs the program itself, so that its exit status and its printed output are checked, not
        // just the state left by the reader.
        const auto r = lkrn_test::run_process(TRINAC06_PATH, {"x.qdx"}, dir.path());
        EXPECT_EQ(r.status, 1);
        const std::string text =
            std::string("  Error in reading : ") + c.message + " (0 or 1 expected) !";
        EXPECT_NE(r.out.find(text + "\n => x.qdx, line " + std::to_string(c.line) + "\n"),
                  std::string::npos)
            << r.out;
        // No ordered solutions file may exist, which shows that the run ended before it wrote
        // results.
        EXPECT_FALSE(std::filesystem::exists("x.ord"));
    }
}

TEST(TrinacInput, ZeroShifts) {
    lkrn_test::Scratch_Dir dir;
    struct Case {
        const char *zero;
        int status, code;
        float value;
    };
    // Exactly 1 or -1 gives that code with a value of 0. Another nonzero shift is used as it
    // stands, with code 2, if it is small enough: 0.3 and -0.25 pass, 0.6 and 1.5 are refused. So
    // 1.0 is accepted although it is larger than the refused 0.6.
    const Case cases[] = {{"0.3", 0, 2, 0.3f}, {"-0.25", 0, 2, -0.25f}, {"1.0", 0, 1, 0},
                          {"-1.0", 0, -1, 0},  {"0", 0, 0, 0},          {"0.6", 1, 0, 0},
                          {"1.5", 1, 0, 0}};
    for (const Case &c : cases) {
        Trinac_Run run;
        const Read_Result r =
            read(run, "t\n  6 2 1 0 0 0 0 0\n" + limits + "  0.03 10 0 " + c.zero + " 0\n" + five);
        SCOPED_TRACE(c.zero);
        EXPECT_EQ(r.status, c.status);
        if (c.status) {
            EXPECT_EQ(r.console, "  Error in reading : too big value for zero !\n");
        } else {
            EXPECT_EQ(run.zero_code, c.code);
            EXPECT_FLOAT_EQ(run.zero_value, c.value);
        }
    }
}

TEST(TrinacInput, OrderDuplicatesAndLineLimit) {
    lkrn_test::Scratch_Dir dir;
    {
        // d-values given increasing come back decreasing, errors with them.
        Trinac_Run run;
        read(run,
             "t\n  6 3 1 0 0 0 0 0\n" + limits + "  0.03 10\n 1.5\n 1.7\n 2.0\n 2.4\n 3.1\n 4.0\n");
        EXPECT_FLOAT_EQ(run.ol.d_obs[0], 4.0f);
        EXPECT_FLOAT_EQ(run.ol.d_obs[5], 1.5f);
        // The positions as read keep the order of the file, so entry 0 is still 1.5 while the same
        // line is now d_obs[5].
        EXPECT_FLOAT_EQ(run.ol.position_read[0], 1.5f);
    }
    {
        // Exact duplicates keep one copy each with its own error; N shrinks to what is left.
        Trinac_Run run;
        read(run, "t\n  7 2 1 0 0 0 0 0\n" + limits +
                      "  1.0 10\n 30.39 0.02\n 21.36 0.01\n 30.39 0.03\n 37.45 0.01\n"
                      " 43.52 0.01\n 48.97 0.01\n 54.0 0.01\n");
        // N is given as 7, and the second 30.39 is dropped, which leaves 6 in both counts.
        EXPECT_EQ(run.ol.n_read_lines, 6);
        EXPECT_EQ(run.ol.n_lines, 6);
        // The file starts with 30.39, so this also checks that the 2theta values come back
        // increasing.
        EXPECT_FLOAT_EQ(run.ol.two_theta_obs[0], 21.36f);
        EXPECT_FLOAT_EQ(run.ol.two_theta_obs[1], 30.39f);
    }
    {
        Trinac_Run run;
        std::string many;
        for (int i = 0; i < 60; ++i)
            many += " " + std::to_string(10 + i) + ".5\n";
        const Read_Result r = read(run, "t\n  60 2 1 0 0 0 0 0\n" + limits + "  0.03 10\n" + many);
        EXPECT_EQ(r.status, 0);
        // Too many lines for the search is a notice, not a refusal: the status stays 0. N is cut
        // to 50, while the count of lines read stays at 60.
        EXPECT_EQ(r.console, " Only the first 50 lines will be considered !\n");
        EXPECT_EQ(run.ol.n_lines, 50);
        EXPECT_EQ(run.ol.n_read_lines, 60);
    }
}

TEST(TrinacInput, DerivedValuesByHand) {
    lkrn_test::Scratch_Dir dir;
    Trinac_Run run;
    read(run, "t\n  6 2 1 0 0 0 0 0\n  25 25 25 0 2500 90 125\n  0 0 0 0\n  0.03 10\n 30.0\n"
              " 35\n 40\n 45\n 50\n 55\n");
    EXPECT_FLOAT_EQ(run.in.wavelength, 1.540598f);
    // d = lambda / (2 sin theta) = 1.540598 / (2 sin 15 deg) = 2.97621.
    EXPECT_NEAR(run.ol.d_obs[0], 2.9762068f, 2e-7f);
    // Q = 1/d^2 is stored as an integer in units of 1e-8: 1 / 2.97621^2 = 0.11289476.
    EXPECT_EQ(run.ol.q_obs_int[0], 11289476);
    // The 2theta error of 0.03 deg is 0.015 deg in theta, and d_tol = d x 0.015 x (pi/180) /
    // tan(theta) = 2.97621 x 0.000261799 / 0.267949 = 0.0029079.
    EXPECT_NEAR(run.ol.d_tol[0], 0.0029079f, 5e-8f);
    // The derivative of 1/d^2 turns a d error into a Q error: 2 d_tol / d^3, about 2.2e-4 here.
    EXPECT_NEAR(run.ol.q_tol[0], 2 * run.ol.d_tol[0] / std::pow(run.ol.d_obs[0], 3.0f), 1e-9f);
    EXPECT_FLOAT_EQ(run.in.two_theta_tolerance, 0.045f);
    // Q input with per-line errors: the 2theta error of a Q error e is
    // (180/pi) lambda e / sqrt(Q (4 - lambda^2 Q)) with Q in 1/A**2.
    Trinac_Run q;
    read(q, "t\n  6 4 1 0 0 0 0 0\n" + limits +
                "  1.0 10\n 0.1 0.0001\n 0.2 0.0001\n"
                " 0.3 0.0001\n 0.4 0.0001\n 0.5 0.0001\n 0.6 0.0001\n");
    auto e = [](float qv) {
        return 57.29578f * 1.5406f * 1e-4f / std::sqrt(qv * (4 - 1.5406f * 1.5406f * qv));
    };
    // For equal Q errors the 2theta error falls as Q grows over this range, from 0.0144 deg at 0.1
    // to 0.0071 deg at 0.6. The first line therefore has the largest and sets the tolerance:
    // 0.0144 + 0.015 = 0.0294.
    EXPECT_NEAR(q.in.two_theta_tolerance, e(0.1f) + 0.015f, 1e-6f);
    EXPECT_NEAR(q.ol.d_obs[0], 1 / std::sqrt(0.1f), 1e-6f);
}

TEST(TrinacInput, HarmonicSecondLineIsSetAside) {
    lkrn_test::Scratch_Dir dir;
    // d 4.0 and 2.0: line 2 is the second order of line 1 and goes to place 6.
    Trinac_Run run;
    lkrn_test::write_file("h.qdx", "t\n  6 3 1 0 0 0 0 0\n" + limits +
                                       "  0.03 10\n 4.0\n 2.0\n 1.9\n 1.8\n 1.7\n 1.5\n");
    prepare(run, "h.qdx");
    finish(run);
    // Only the input count drops to 5; n_lines stays at 6 because the line is moved to the end,
    // not removed, and the lines after it move up one place.
    EXPECT_EQ(run.in.n_input_lines, 5);
    EXPECT_EQ(run.ol.n_lines, 6);
    EXPECT_FLOAT_EQ(run.ol.d_obs[1], 1.9f);
    EXPECT_FLOAT_EQ(run.ol.d_obs[5], 2.0f);
    EXPECT_EQ(run.setaside_flag, 1);
    // Three halves: the second line is set aside with m = 2.
    Trinac_Run r2;
    lkrn_test::write_file("h2.qdx", "t\n  6 3 1 0 0 0 0 0\n" + limits +
                                        "  0.03 10\n 3.0\n 2.0\n 1.9\n 1.7\n 1.6\n 1.5\n");
    prepare(r2, "h2.qdx");
    finish(r2);
    EXPECT_EQ(r2.in.n_input_lines, 5);
    EXPECT_FLOAT_EQ(r2.ol.d_obs[5], 2.0f);
    // The flag is 1 for the 2:1 pair above and 0 here, although a line is set aside in both cases;
    // the flag alone does not tell whether one was moved.
    EXPECT_EQ(r2.setaside_flag, 0);
}

TEST(TrinacInput, RefusedFiles) {
    lkrn_test::Scratch_Dir dir;
    std::string many;
    // Makes 151 distinct increasing positions, 10.05, 10.15, 11.05 and so on up to 85.05. Each
    // takes exactly 7 characters with its blank and line end, and the last case below relies on
    // this to cut the text between lines.
    for (int i = 0; i < 151; ++i)
        many += " " + std::to_string(10 + i / 2) + "." + std::to_string(i % 2) + "5\n";
    struct Case {
        std::string text, message;
    };
    const Case cases[] = {
        {"t\n  6 7 1 0 0 0 0 0\n" + limits + "  0.03 10\n" + five,
         " ! ERROR IN THE x.qdx FILE: ITYPE = 7 (1 TO 4 EXPECTED) !\n"},
        {"t\n  6 2 1 0 0 0 0 0\n" + limits + "  0.03 10 3\n" + five,
         " ! ERROR IN THE x.qdx FILE: ISUP = 3 (0 TO 2 EXPECTED) !\n"},
        {"t\n  20 2 1 0 0 0 0 0\n" + limits + "  0.03 10\n" + many,
         " ! ERROR IN THE x.qdx FILE: MORE THAN 150 OBSERVED LINES (LINE 156) !\n"},
        {"t\n  6 2 1 0 0 0 0 0\n" + limits + "  0.03 10\n 20\n 30\n 40\n 50\n",
         " ! ERROR IN THE x.qdx FILE: ONLY 4 LINES TO INDEX (AT LEAST 5 ARE NEEDED) !\n"},
        {"t\n  6 2 1 0 0 0 0 0\n" + limits + "  0.03 10\n 20\n 30\n x40\n",
         " ! ERROR READING THE x.qdx FILE AT LINE  8!\n => Line content:  x40\n"},
        {"t\n  6 2 1 0 0\n", " ! ERROR READING THE x.qdx FILE AT LINE  2!\n"},
        {"t\n  20 2 1 0 0 0 0 0\n" + limits + "  0.03 10\n" + many.substr(0, 114 * 7) + " x\n",
         " ! ERROR READING THE x.qdx FILE AT LINE **!\n => Line content:  x\n"},
    };
    for (const Case &c : cases) {
        Trinac_Run run;
        const Read_Result r = read(run, c.text);
        EXPECT_EQ(r.status, 1);
        // The whole console text is compared, so a second message after the refusal would fail the
        // case.
        EXPECT_EQ(r.console, c.message);
    }
    // Missing input file.
    Trinac_Run run;
    // Repeats the setup of read without writing a file, since the stop has to come from
    // Open_Run_Files itself.
    rt::open_text_unit(console);
    run.console_unit = console;
    run.in.input_file_name = "none.qdx";
    EXPECT_THROW(lkrn_trinac::Open_Run_Files(run), rt::Program_Stop);
    EXPECT_EQ(finish(run), " ! ERROR OPENING THE none.qdx FILE !\n");
}

} // namespace
