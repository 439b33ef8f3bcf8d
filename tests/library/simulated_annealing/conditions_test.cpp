// Annealing conditions from the SIM_ANN block and their listing.

#include <gtest/gtest.h>

#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "library/simulated_annealing/simulated_annealing.h"

namespace {

namespace sa = lkrn_simulated_annealing;

// One input block with its expected outcome. An entry with a null mess must supply check, which is
// called without a test for null; an entry with a message leaves it null. The checks capture
// nothing, so they convert to plain function pointers.
struct Read_Case {
    const char *what;
    std::vector<std::string> lines;
    const char *mess; // nullptr: success
    void (*check)(const sa::SimAnn_Conditions_Type &);
};

const char *No_Block = " => No Simulated Annealing conditions in input file";
// Compared character by character, including the runs of blanks.
const char *No_Temp = " => Unable to set Simulated Annealing conditions (Error in line: TemParM "
                      "T_ini anneal num_temps num_therm)";
const char *No_Algor = " => Unable to set Simulated Annealing conditions (Error in line: Algor_T  "
                       "nalgor  num_conf  nm_cycl   num_therm)";

TEST(Conditions, ReadTheBlock) {
    // In the column 80 case the keyword and two numbers take 13 characters and the blanks 67, so
    // the 7 stands in column 81 and is not read; the line then lacks its third number. A bad
    // ALGOR_T line placed before TEMPARM is reported as the temperature error. The opener SIM_ANN
    // must be in upper case, unlike the keywords after it.
    const Read_Case cases[] = {
        {"usual",
         {"TITLE", "SIM_ANN", "TEMPARM 8.0 0.5 4", "ALGOR_T 2 1 30 5 0.1", "SEEDVAL 77",
          "THRESHO  1.5", "COSTNAM  My Cost  ! comment", "INITCON given"},
         nullptr,
         [](const sa::SimAnn_Conditions_Type &c) {
             // The ALGOR_T numbers are taken in the order nalgor, num_conf, nm_cycl, num_therm,
             // accept. TEMPARM does without its num_therm here. The cost name ends at the
             // exclamation mark and loses its trailing blanks, and lines before SIM_ANN are
             // skipped.
             EXPECT_EQ(c.T_ini, 8.0f);
             EXPECT_EQ(c.anneal, 0.5f);
             EXPECT_EQ(c.num_temps, 4);
             EXPECT_EQ(c.nalgor, 2);
             EXPECT_EQ(c.num_conf, 1);
             EXPECT_EQ(c.nm_cycl, 30);
             EXPECT_EQ(c.num_therm, 5);
             EXPECT_FLOAT_EQ(c.accept, 0.1f);
             EXPECT_EQ(c.seed, 77);
             EXPECT_FLOAT_EQ(c.threshold, 1.5f);
             EXPECT_EQ(c.Cost_function_name, "My Cost");
             EXPECT_EQ(c.initconfig, 1);
         }},
        {"algorithm line first, lower-case keyword",
         {"SIM_ANN", "algor_t 0 3 10 0 0.01", "TemParm 2 0.8 10", "initcon Random",
          "costnam Mixed Case Name"},
         nullptr,
         [](const sa::SimAnn_Conditions_Type &c) {
             // The two required lines may come in either order and their keywords in either case,
             // but the cost name keeps the case it was written in.
             EXPECT_EQ(c.num_conf, 3);
             EXPECT_EQ(c.T_ini, 2.0f);
             EXPECT_EQ(c.initconfig, 0);
             EXPECT_EQ(c.Cost_function_name, "Mixed Case Name");
         }},
        {"defaults and an empty INITCON",
         {"SIM_ANN", "TEMPARM 1 0.9 3", "ALGOR_T 0 1 5 0 0.1", "INITCON", "THRESHO  x",
          "SEEDVAL y"},
         nullptr,
         [](const sa::SimAnn_Conditions_Type &c) {
             // INITCON without a word selects the given configuration, not the random one. Numbers
             // that cannot be read in THRESHO and SEEDVAL leave 25 and 0 in place and raise no
             // error.
             EXPECT_EQ(c.initconfig, 1);
             EXPECT_EQ(c.threshold, 25.0f);
             EXPECT_EQ(c.seed, 0);
             EXPECT_EQ(c.Cost_function_name, " Unnamed Cost Function");
         }},
        {"value beyond column 80",
         {"SIM_ANN", "TEMPARM 1 0.9" + std::string(67, ' ') + "7", "ALGOR_T 0 1 5 0 0.1"},
         No_Temp,
         nullptr},
        {"second temperature line fails silently",
         {"SIM_ANN", "TEMPARM 3 0.7 9", "ALGOR_T 0 1 5 0 0.1", "TEMPARM x", "SEEDVAL 5"},
         nullptr,
         [](const sa::SimAnn_Conditions_Type &c) {
             // The first temperature line has already been accepted, so its values stay and no
             // error is raised. Reading ends at the bad line, however, and the SEEDVAL after it
             // has no effect: the seed stays 0.
             EXPECT_EQ(c.num_temps, 9);
             EXPECT_EQ(c.seed, 0);
         }},
        {"lower-case opener",
         {"sim_ann", "TEMPARM 1 0.9 3", "ALGOR_T 0 1 5 0 0.1"},
         No_Block,
         nullptr},
        {"opener as last line", {"TITLE", "SIM_ANN"}, No_Temp, nullptr},
        {"no algorithm line", {"SIM_ANN", "TEMPARM 1 0.9 3"}, No_Algor, nullptr},
        {"bad algorithm line", {"SIM_ANN", "ALGOR_T 0 1", "TEMPARM 1 0.9 3"}, No_Temp, nullptr},
        {"empty list", {}, No_Block, nullptr},
    };
    for (const Read_Case &c : cases) {
        // The error flag is global and would otherwise carry a failure over into the next case.
        sa::ERR_SimAnn = false;
        // New conditions for each case, so a value that the block does not set shows its default.
        sa::SimAnn_Conditions_Type cond;
        lkrn_structure_files::File_List_Type f;
        f.line = c.lines;
        // The line count is a separate field and has to be kept equal to the size of the vector.
        f.nlines = static_cast<int>(f.line.size());
        sa::Read_SimAnn_Conditions(f, cond);
        if (c.mess) {
            EXPECT_TRUE(sa::ERR_SimAnn) << c.what;
            EXPECT_EQ(sa::ERR_SimAnn_Mess, c.mess) << c.what;
        } else {
            EXPECT_FALSE(sa::ERR_SimAnn) << c.what << ": " << sa::ERR_SimAnn_Mess;
            c.check(cond);
        }
    }
}

// Returns what Write_SimAnn_Conditions prints. The text is fetched before the unit is closed, and
// closing it lets the next call open unit 71 again.
std::string listing(const sa::SimAnn_Conditions_Type &c) {
    lkrn_runtime::open_text_unit(71);
    sa::Write_SimAnn_Conditions(71, c);
    std::string t = lkrn_runtime::unit_text(71).value_or("");
    lkrn_runtime::close_unit(71);
    return t;
}

TEST(Conditions, Listing) {
    sa::SimAnn_Conditions_Type c;
    c.T_ini = 8;
    c.anneal = 0.5f;
    c.num_temps = 40;
    c.nm_cycl = 30;
    c.num_therm = 5;
    // Shared by both listings, since the second half of the case changes no field printed here.
    // The cost name is left at its default.
    const std::string head = "\n     ====================================\n"
                             "     =  SIMULATED ANNEALING CONDITIONS  =\n"
                             "     ====================================\n\n"
                             " =>               Cost Function name:  Unnamed Cost Function\n"
                             " =>              Initial Temperature:    8.000\n"
                             " =>                 Annealing Factor:    0.500\n"
                             " =>   Maximum number of Temperatures:   40\n";
    // Fields not set above take their defaults: the variable step algorithm, a single
    // configuration, a seed from the clock and a random start. The cost threshold is not printed
    // for a single configuration.
    EXPECT_EQ(listing(c), head + " => Corana's variable step algorithm  \n"
                                 " =>  Number of Montecarlo cycles/Temp:   30\n"
                                 " =>   Number of thermalization cycles:    5\n"
                                 " => Conventional SAnn single configuration \n"
                                 " => Random Seed selected from system clock \n"
                                 " =>    Initial random configuration \n");
    // Switches the remaining choices to their other branch. With six configurations the
    // single-configuration line gives way to the count and the cost threshold, and a nonzero seed
    // is printed as a number.
    c.nalgor = -1;
    c.num_conf = 6;
    c.threshold = 2.5f;
    c.seed = 1234;
    c.initconfig = 1;
    EXPECT_EQ(listing(c), head + " => Const. step conventional algorithm \n"
                                 " =>  Number of Montecarlo cycles/Temp:   30\n"
                                 " =>   Number of thermalization cycles:    5\n"
                                 " => Number of paralell configurations:        6\n"
                                 " =>   Cost threshold for good configs:    2.500\n"
                                 " =>     Initial Seed selected by user:     1234\n"
                                 " =>    Initial configuration as given  \n");
}

} // namespace
