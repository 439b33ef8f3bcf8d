// State vectors: set-up, pre-run check and listings.

#include <gtest/gtest.h>

#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "library/simulated_annealing/simulated_annealing.h"

namespace {

namespace sa = lkrn_simulated_annealing;

// Checks how state vectors are filled, validated before a run and printed. The arrays function
// makes input whose numbers follow from the parameter index, a test spoils some entries, and the
// result is compared with exact values, messages or listing text. Errors are reported through the
// shared ERR_SimAnn flag and its message, which outlive a call, so a test clears the flag by hand
// where it must know which call raised it. Listings are caught by text_of, which lends a text unit
// to the writer.
struct Arrays {
    std::vector<int> bc;
    std::vector<std::array<float, 3>> bounds;
    std::vector<std::string> names;
    std::vector<float> values;
};

// Index i = 3 gives condition 1, limits -4 and 4, step 0.4, name "p4" and value 1.5, so a shifted
// or swapped element shows up in the checks.
Arrays arrays(int n) {
    Arrays a;
    for (int i = 0; i < n; ++i) {
        a.bc.push_back(i % 2);
        a.bounds.push_back({-1.0f - i, 1.0f + i, 0.1f * (i + 1)});
        a.names.push_back("p" + std::to_string(i + 1));
        a.values.push_back(0.5f * i);
    }
    return a;
}

TEST(Vectors, SetUpAndCapacity) {
    // One more than the capacity, so the same arrays serve both the largest accepted size, 80, and
    // the refused 81.
    Arrays a = arrays(81);
    a.names[0] = "a_name_of_twenty_ch";
    a.names[1] = "x";
    a.names[2] = "";
    sa::SimAnn_State_Vector v;
    sa::Set_State_Vector(80, a.bc, a.bounds, a.names, a.values, v);
    EXPECT_EQ(v.npar, 80);
    // Names are kept in 15 characters: longer ones are cut at the end, shorter ones are pushed to
    // the right, so "x" gets 14 blanks in front.
    EXPECT_EQ(v.par_name[0], "a_name_of_twent");
    EXPECT_EQ(v.par_name[1], std::string(14, ' ') + "x");
    EXPECT_EQ(v.low_lim[3], -4.0f);
    EXPECT_EQ(v.high_lim[3], 4.0f);
    EXPECT_FLOAT_EQ(v.step[3], 0.4f);
    EXPECT_EQ(v.bound_cond[3], 1);
    EXPECT_EQ(v.value[4], 2.0f);
    // The starting values are also the first best configuration, before any run has been made.
    EXPECT_EQ(v.best_conf[4], 2.0f);
    EXPECT_EQ(v.code[79], 1);
    // Cleared so that the flag seen below can come from the refused call alone.
    sa::ERR_SimAnn = false;
    const auto before = v;
    sa::Set_State_Vector(81, a.bc, a.bounds, a.names, a.values, v);
    EXPECT_TRUE(sa::ERR_SimAnn);
    EXPECT_EQ(sa::ERR_SimAnn_Mess,
              " => Too many parameters! Simulated Anneling module limited to   80 parameters");
    // The size is refused before anything is stored: the vector still has its 80 parameters and
    // their values.
    EXPECT_EQ(v.npar, before.npar);
    EXPECT_EQ(v.value, before.value);
    // The codes are an optional last argument. Left out, they are 1; given, they replace the codes
    // of the npar parameters.
    const std::vector<int> codes{0, 1, 0};
    sa::Set_State_Vector(3, a.bc, a.bounds, a.names, a.values, v, codes);
    EXPECT_EQ(v.code[0], 0);
    EXPECT_EQ(v.code[2], 0);
    EXPECT_EQ(v.code[3], 1); // beyond npar: the initial 1
}

TEST(Vectors, PreRunCheck) {
    Arrays a = arrays(3);
    a.names[2] = "";
    // Equal limits leave parameter 2 no room to move. The check answers by setting its code to 0,
    // but not until the conditions have been accepted.
    a.bounds[1] = {2.0f, 2.0f, 0.1f};
    sa::SimAnn_State_Vector v;
    sa::Set_State_Vector(3, a.bc, a.bounds, a.names, a.values, v);
    sa::SimAnn_Conditions_Type c;
    c.nm_cycl = 1;
    sa::Check_SimAnn_Conditions(c, v);
    EXPECT_TRUE(sa::ERR_SimAnn);
    EXPECT_EQ(sa::ERR_SimAnn_Mess, " Too small value for the number of MCcycles/Temp : PROVIDE a "
                                   "number > 1 for variable: NM_CYCL");
    // The check stopped at the bad cycle number, so the vector has not been touched yet.
    EXPECT_EQ(v.code[1], 1);
    c.nm_cycl = 2;
    // Equal to the number of cycles, which is already too many: the thermalization cycles must be
    // strictly fewer.
    c.num_therm = 2;
    sa::Check_SimAnn_Conditions(c, v);
    EXPECT_EQ(sa::ERR_SimAnn_Mess, " Too large value for the number of thermalization cycles : "
                                   "PROVIDE a number < NM_CYCL for variable: NUM_THERM");
    // These values are out of range but do not stop the check. It replaces them in place: -3
    // thermalization cycles become 0, no temperatures become 1, and the cooling factor, start
    // temperature, acceptance and blank name get defaults.
    c.num_therm = -3;
    c.num_temps = 0;
    c.anneal = 0.0f;
    c.T_ini = -1.0f;
    c.accept = 0.0f;
    c.Cost_function_name = "   ";
    sa::Check_SimAnn_Conditions(c, v);
    // The flag was still raised from the two refused calls, so an accepted check also clears it.
    EXPECT_FALSE(sa::ERR_SimAnn);
    EXPECT_EQ(c.num_temps, 1);
    EXPECT_EQ(c.num_therm, 0);
    EXPECT_EQ(c.anneal, 0.9f);
    EXPECT_EQ(c.T_ini, 5.0f);
    EXPECT_EQ(c.accept, 0.01f);
    EXPECT_EQ(c.Cost_function_name, "Unnamed Cost_function");
    // A blank name is replaced by one made from the parameter's number, filled up with blanks to
    // the 15 characters.
    EXPECT_EQ(v.par_name[2], "Par_3          ");
    EXPECT_EQ(v.code[1], 0); // equal limits: fixed
    // The conditions are valid by now, so the missing parameters are what the check reports.
    sa::SimAnn_State_Vector empty;
    sa::Check_SimAnn_Conditions(c, empty);
    EXPECT_EQ(sa::ERR_SimAnn_Mess,
              " Zero parameters for the vector state: PROVIDE a number > 0 for variable: NPAR");
}

// The text is copied before the unit is closed. A unit without text gives an empty string.
std::string text_of(const std::function<void(int)> &write) {
    lkrn_runtime::open_text_unit(72);
    write(72);
    std::string t = lkrn_runtime::unit_text(72).value_or("");
    lkrn_runtime::close_unit(72);
    return t;
}

TEST(Vectors, Listings) {
    Arrays a = arrays(2);
    a.names[0] = "a_long_parameter_name";
    sa::SimAnn_State_Vector v;
    sa::Set_State_Vector(2, a.bc, a.bounds, a.names, a.values, v);
    // The blanks at the end of the title are dropped in the heading, and names are cut to eight
    // characters and set to the left, as "a_long_p" and "p2" show.
    EXPECT_EQ(text_of([&](int u) { sa::Write_State_Vector(u, v, "INITIAL STATE  "); }),
              "\n     =================================================\n"
              "     => SIMULATED ANNEALING STATE VECTOR: INITIAL STATE\n"
              "     =================================================\n\n"
              "   Num    Name       Value     Low_lim    High_Lim    BCond      Step    Code   "
              "BestConf\n"
              "     1   a_long_p     0.00000    -1.00000     1.00000      0     0.10000      1"
              "     0.00000\n"
              "     2   p2           0.50000    -2.00000     2.00000      1     0.20000      1"
              "     0.50000\n");
    sa::SimAnn_Multistate_Vector m;
    sa::Set_Multistate_Vector(2, 5, a.bc, a.bounds, a.names, a.values, m);
    ASSERT_EQ(m.nconf, 5);
    // Set by hand, since no run has filled the costs. The negative one also checks the column
    // width.
    m.conf_cost = {1.5f, -2.25f, 3, 4, 5};
    const std::string t = text_of([&](int u) { sa::Write_Multistate_Vector(u, m, "FINAL", true); });
    // The heading and the rows grow to the right with one value and step pair per configuration,
    // so both strings are built in loops over the five. Here names keep 12 characters, against
    // eight in the single-state listing.
    std::string head = "   Num           Name     Low_lim    High_Lim  BCond Code    BestConf";
    for (int j = 1; j <= 5; ++j)
        head += "      Value&Step Conf# " + std::to_string(j);
    std::string row1 = "     1   a_long_param    -1.00000     1.00000     0     1     0.00000";
    for (int j = 0; j < 5; ++j)
        row1 += "     0.00000     0.10000";
    EXPECT_EQ(t.substr(0, t.find(row1)),
              "\n     =========================================================\n"
              "     => SIMULATED ANNEALING MULTI-STATE VECTOR: FINAL\n"
              "     =========================================================\n\n" +
                  head + "\n");
    EXPECT_NE(t.find(row1 + "\n"), std::string::npos);
    EXPECT_NE(t.find("\n\n  ==> Cost Function values of the different configurations\n\n"
                     "      Cost# 1:    1.5000      Cost# 2:   -2.2500      Cost# 3:    3.0000"
                     "      Cost# 4:    4.0000      Cost# 5:    5.0000\n"),
              std::string::npos)
        << t;
    // The nearest values outside the permitted 1 to 30. The refused call must leave m with its
    // five configurations.
    for (int bad : {0, 31}) {
        sa::ERR_SimAnn = false;
        sa::Set_Multistate_Vector(2, bad, a.bc, a.bounds, a.names, a.values, m);
        EXPECT_TRUE(sa::ERR_SimAnn);
        EXPECT_EQ(sa::ERR_SimAnn_Mess, " => Wrong number of configurations! Simulated Anneling "
                                       "module limited to 1 to   30 configurations");
        EXPECT_EQ(m.nconf, 5);
    }
}

} // namespace
