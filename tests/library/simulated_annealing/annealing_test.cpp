// Local optimisation, limits, seeds and the single-configuration annealer.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "library/runtime/random_source.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "library/simulated_annealing/simulated_annealing.h"

namespace {

namespace sa = lkrn_simulated_annealing;

// Code 1 is periodic and shifts by the range once: -0.25 becomes 0.75, but -1.25 becomes -0.25 and
// stays outside. Code 0 is a wall that clamps: -0.25 becomes 0 and 1.5 becomes 1. A value already
// inside is left alone.
TEST(Local, LimitsOfParameters) {
    std::vector<float> v{-0.25f, -1.25f, -0.25f, 1.5f, 0.5f};
    const std::vector<float> lo(5, 0.0f), hi(5, 1.0f);
    const std::vector<int> bc{1, 1, 0, 0, 1};
    sa::Apply_Parameter_Limits(5, v, lo, hi, bc);
    EXPECT_FLOAT_EQ(v[0], 0.75f);
    EXPECT_FLOAT_EQ(v[1], -0.25f);
    EXPECT_EQ(v[2], 0.0f);
    EXPECT_EQ(v[3], 1.0f);
    EXPECT_EQ(v[4], 0.5f);
}

TEST(Local, StrictMinimumAndBowl) {
    // The limit arrays are longer than the three parameters in use; the cost function likewise
    // reads just the first three values.
    const std::vector<float> lo(14, -10.0f), hi(14, 10.0f);
    const std::vector<int> bc(14, 0);
    int calls = 0;
    const sa::SimAnn_Cost_Function sum2 = [&](std::span<const float> v, float &c) {
        ++calls;
        c = 0;
        for (std::size_t i = 0; i < 3; ++i)
            c += v[i] * v[i];
    };
    const int seed[1] = {11};
    sa::Set_SimAnn_Seed(seed);
    std::vector<float> x{0, 0, 0};
    // A wrong starting cost shows that the optimiser evaluates the start itself. From an exact
    // minimum it must return the same point with cost 0, after 29 evaluations.
    float cost = 99.0f;
    sa::Local_Optimize(sum2, 3, x, cost, lo, hi, bc);
    EXPECT_EQ(calls, 29);
    EXPECT_EQ(cost, 0.0f);
    EXPECT_EQ(x, (std::vector<float>{0, 0, 0}));
    std::vector<float> y{0.01f, -0.01f, 0.01f};
    float c0 = 0;
    sum2(y, c0);
    // Here the true starting cost is passed in, about 3e-4, and the search has to get below it.
    float c = c0;
    sa::Local_Optimize(sum2, 3, y, c, lo, hi, bc);
    EXPECT_LT(c, c0);
    float check = 0;
    sum2(y, check);
    EXPECT_EQ(check, c); // x is the best configuration met
}

// Cost function that counts its calls and keeps a copy of each configuration it is given. npar and
// f have no defaults and must be set before the first call. fn captures this, so the recorder must
// outlive the returned function and stay where it is.
struct Recorder {
    int calls = 0;
    std::vector<std::vector<float>> seen;
    int npar;
    std::function<float(std::span<const float>)> f;
    sa::SimAnn_Cost_Function fn() {
        return [this](std::span<const float> v, float &c) {
            ++calls;
            // The span is just a view of the caller's values, so they are copied. It must hold at
            // least npar values; further ones are not recorded.
            seen.emplace_back(v.begin(), v.begin() + npar);
            c = f(v);
        };
    }
};

// Gives all n parameters the same limits, step, boundary code and start. A case that needs a
// different parameter changes the returned vector. The names are left empty, and the annealer's
// log then shows Par_1, Par_2 and so on.
sa::SimAnn_State_Vector vector_of(int n, float lo, float hi, float step, int bc,
                                  float start = 0.0f) {
    std::vector<int> b(n, bc);
    std::vector<std::array<float, 3>> bounds(n, {lo, hi, step});
    std::vector<std::string> names(n, "");
    std::vector<float> values(n, start);
    sa::SimAnn_State_Vector v;
    sa::Set_State_Vector(n, b, bounds, names, values, v);
    return v;
}

// Yields an empty string when the file cannot be opened, so a missing log shows up in the
// comparisons that follow.
std::string read_file(const std::string &p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Keeps the text unit open for the length of a scope. The unit number is fixed, so two of these
// must not be alive together, and the text has to be read before the object goes out of scope.
struct Listing {
    int unit = 73;
    Listing() { lkrn_runtime::open_text_unit(unit); }
    ~Listing() { lkrn_runtime::close_unit(unit); }
    std::string text() const { return lkrn_runtime::unit_text(unit).value_or(""); }
};

TEST(Annealer, ScheduleCallsAndLog) {
    sa::SimAnn_Conditions_Type c;
    c.T_ini = 8;
    c.anneal = 0.5f;
    c.num_temps = 4;
    c.nm_cycl = 3;
    c.num_therm = 1;
    c.nalgor = 2;
    c.accept = 1e-6f;
    c.seed = 5;
    c.Cost_function_name = "Constant";
    Recorder r;
    r.npar = 3;
    // A constant cost makes each move acceptable, so the acceptance is 100 % and the number of
    // calls does not depend on the random numbers.
    r.f = [](std::span<const float>) { return 1.0f; };
    auto v = vector_of(3, 0.0f, 1.0f, 0.4f, 1);
    v.bound_cond[2] = 0;
    v.step[2] = 5.0f; // walled, far too wide: fresh uniform values
    const std::string base = (std::filesystem::temp_directory_path() / "lkrn_sa_log").string();
    Listing l;
    sa::Simanneal_Gen(r.fn(), c, v, l.unit, base);
    // One evaluation before the loop, 4 temperatures * 3 cycles * 3 parameters = 36 trials, and
    // one after it: 38 in all. The thermalisation cycle is part of the 3 cycles and adds no calls.
    EXPECT_EQ(r.calls, 1 + 4 * 3 * 3 + 1);
    for (const auto &s : r.seen)
        for (float x : s) {
            EXPECT_GE(x, 0.0f);
            EXPECT_LE(x, 1.0f);
        }
    EXPECT_EQ(v.best_cost, 1.0f);
    const std::string log = read_file(base + ".anl");
    std::istringstream in(log);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "! Simulated Anneling Run with cost function: Constant");
    std::getline(in, line);
    EXPECT_EQ(line, "! NT    Temp  <Cost-val>   %Accpt     <Step>     Cp     Par_1            "
                    "Par_2            Par_3          ");
    // Each temperature is the one before times 0.5, starting from 8.
    const float temps[] = {8, 4, 2, 1};
    for (float t : temps) {
        std::getline(in, line);
        // A row is a 4-character counter and columns of 10: temperature, mean cost, acceptance,
        // step and Cp, then the three parameters.
        ASSERT_EQ(line.size(), 4u + 10u * 8u) << line;
        EXPECT_FLOAT_EQ(std::stof(line.substr(4, 10)), t);
        EXPECT_EQ(line.substr(14, 10), "    1.0000"); // every move accepted
        EXPECT_EQ(line.substr(24, 10), "  100.0000");
    }
    // One row per temperature and nothing after the fourth.
    EXPECT_FALSE(std::getline(in, line));
    std::filesystem::remove(base + ".anl");
    const std::string t = l.text();
    // The mean step is (0.4 + 0.4 + 5.0) / 3 = 1.93333, so the oversized step of the walled
    // parameter is reported as it was set. The cost function's name becomes the label of the last
    // item.
    EXPECT_NE(t.find(" => NT:   1 Temp:   8.000 (%Acc): 100.000  <Step>:   1.93333  <Constant>:"),
              std::string::npos)
        << t;
}

TEST(Annealer, SameSeedSameRun) {
    sa::SimAnn_Conditions_Type c;
    c.T_ini = 2;
    c.anneal = 0.8f;
    c.num_temps = 5;
    c.nm_cycl = 10;
    c.seed = 42;
    std::vector<std::vector<float>> runs[2];
    for (auto &seen : runs) {
        Recorder r;
        r.npar = 2;
        r.f = [](std::span<const float> x) { return x[0] * x[0] + (x[1] - 1) * (x[1] - 1); };
        auto v = vector_of(2, -3, 3, 1, 0);
        // Each run gets its own copy of the conditions, its own state vector and its own recorder,
        // so nothing can carry over from the first run to the second.
        auto cc = c;
        Listing l;
        sa::Simanneal_Gen(r.fn(), cc, v, l.unit);
        seen = r.seen;
    }
    // Compares each configuration evaluated, in order and exactly, not just the final result.
    EXPECT_EQ(runs[0], runs[1]);
}

TEST(Annealer, ThresholdEndsWithLocalOptimisation) {
    sa::SimAnn_Conditions_Type c;
    c.T_ini = 1;
    c.num_temps = 20;
    c.nm_cycl = 5;
    // Within the limits the cost cannot exceed 1.3 * 1.3 + 1 = 2.69, so a mean cost is below this
    // threshold from the first temperature and the local optimisation must be reached.
    c.threshold = 1000.0f;
    c.seed = 3;
    Recorder r;
    r.npar = 2;
    r.f = [](std::span<const float> x) { return (x[0] - 0.3f) * (x[0] - 0.3f) + x[1] * x[1]; };
    auto v = vector_of(2, -1, 1, 0.5f, 0);
    Listing l;
    const std::string kst = (std::filesystem::temp_directory_path() / "lkrn_sa.kst").string();
    // A file left by an earlier run would let the existence check below pass for the wrong reason.
    std::filesystem::remove(kst);
    sa::Simanneal_Gen(r.fn(), c, v, l.unit, std::nullopt, kst);
    const std::string t = l.text();
    EXPECT_NE(t.find(" => Local Optimization of the best configuration because <Cost> = "),
              std::string::npos);
    EXPECT_NE(t.find(" is less than threshold  1000.00"), std::string::npos);
    EXPECT_NE(t.find(" => Final configuration locally optimized. Final cost: "), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(kst));
    std::filesystem::remove(kst);
    EXPECT_LT(v.best_cost, 1e-3f);
    // On return the current values are the best configuration, so a caller may read either.
    EXPECT_EQ(v.value, v.best_conf);
}

TEST(Annealer, RefusesBadConditions) {
    sa::SimAnn_Conditions_Type c;
    // At least two cycles per temperature are required. The refusal comes before the first
    // evaluation and goes to the console, leaving the listing empty.
    c.nm_cycl = 1;
    Recorder r;
    r.npar = 1;
    r.f = [](std::span<const float>) { return 0.0f; };
    auto v = vector_of(1, 0, 1, 0.1f, 0);
    Listing l;
    testing::internal::CaptureStdout();
    sa::Simanneal_Gen(r.fn(), c, v, l.unit);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.calls, 0);
    EXPECT_EQ(out, " Too small value for the number of MCcycles/Temp : PROVIDE a number > 1 for "
                   "variable: NM_CYCL\n");
    EXPECT_EQ(l.text(), "");
}

// Search quality on the functions whose minima scipy confirms
// (scripts/fixtures/simann_minima_scipy.py).
TEST(Annealer, FindsTheMinima) {
    sa::SimAnn_Conditions_Type c;
    c.T_ini = 5;
    c.anneal = 0.9f;
    c.num_temps = 100;
    c.nm_cycl = 50;
    c.seed = 12345;
    {
        Recorder r;
        r.npar = 6;
        // The minimum is at i - 2.5 for parameter i, from -2.5 to 2.5, well inside the walls at
        // -10 and 10.
        r.f = [](std::span<const float> x) {
            float s = 0;
            for (int i = 0; i < 6; ++i)
                s += (x[i] - (i - 2.5f)) * (x[i] - (i - 2.5f));
            return s;
        };
        auto v = vector_of(6, -10, 10, 1, 0);
        auto cc = c;
        Listing l;
        sa::Simanneal_Gen(r.fn(), cc, v, l.unit);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(v.best_conf[i], i - 2.5f, 1e-2f) << i;
    }
    {
        Recorder r;
        r.npar = 2;
        r.f = [](std::span<const float> x) {
            // Both squares vanish at four points, for example at (3, 2): 9 + 2 - 11 = 0 and 3 + 4
            // - 7 = 0. The four are equally deep, so the one reached depends on the random path.
            const float a = x[0] * x[0] + x[1] - 11, b = x[0] + x[1] * x[1] - 7;
            return a * a + b * b;
        };
        auto v = vector_of(2, -5, 5, 1, 0);
        auto cc = c;
        Listing l;
        sa::Simanneal_Gen(r.fn(), cc, v, l.unit);
        const float minima[4][2] = {
            {3, 2}, {-2.805118f, 3.131312f}, {-3.779310f, -3.283186f}, {3.584428f, -1.848126f}};
        // Distance to the nearest of the four; the start value is larger than any distance
        // possible within the limits.
        float best = 1e9f;
        for (const auto &m : minima)
            best = std::min(best, std::hypot(v.best_conf[0] - m[0], v.best_conf[1] - m[1]));
        EXPECT_LT(best, 1e-2f) << v.best_conf[0] << " " << v.best_conf[1];
    }
}

} // namespace

namespace {

// A log that cannot be written is reported once on the console; the run goes on without it.
TEST(Annealer, UnwritableLogDoesNotStopTheRun) {
    sa::SimAnn_Conditions_Type c;
    c.num_temps = 3;
    c.nm_cycl = 2;
    c.nalgor = 2;
    c.accept = 1e-6f;
    c.seed = 9;
    Recorder r;
    r.npar = 1;
    r.f = [](std::span<const float> x) { return x[0] * x[0]; };
    auto v = vector_of(1, -1, 1, 0.5f, 0);
    Listing l;
    const std::string base = "/nonexistent-dir-of-lkrn/run";
    testing::internal::CaptureStdout();
    sa::Simanneal_Gen(r.fn(), c, v, l.unit, base);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string mess =
        " => The annealing log " + base + ".anl cannot be written: the run goes on without it\n";
    EXPECT_NE(out.find(mess), std::string::npos);
    // The first and the last occurrence coincide, so the message appears once and not at each
    // temperature.
    EXPECT_EQ(out.find(mess), out.rfind(mess));
    // 1 + 3 temperatures * 2 cycles * 1 parameter + 1 = 8, the full count of a run whose log can
    // be written.
    EXPECT_EQ(r.calls, 1 + 3 * 2 + 1);
}

} // namespace

namespace {

// Periodic limits wrap once in each sense: the run replayed from the same random numbers.
TEST(Annealer, PeriodicTrialsWrapOnce) {
    sa::SimAnn_Conditions_Type c;
    c.num_temps = 2;
    c.nm_cycl = 20;
    c.nalgor = 2;
    // The given start is used, so no random number is spent on choosing one and the replay below
    // stays in step with the run.
    c.initconfig = 1;
    c.accept = 1e-6f;
    c.seed = 17;
    Recorder r;
    r.npar = 1;
    // With a constant cost each trial is accepted and becomes the base of the next one, which the
    // replay copies with x = t.
    r.f = [](std::span<const float>) { return 1.0f; };
    auto v = vector_of(1, 0.0f, 1.0f, 0.3f, 1, 0.0f);
    Listing l;
    testing::internal::CaptureStdout();
    sa::Simanneal_Gen(r.fn(), c, v, l.unit);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(r.seen.size(), 1u + 40u + 1u);
    const int seed[1] = {17};
    sa::Set_SimAnn_Seed(seed);
    float x = 0.0f;
    int below = 0, above = 0;
    for (std::size_t k = 1; k <= 40; ++k) {
        // One draw per trial moves x by up to 0.3 either way. From x = 0.1 a draw of 0.1 gives 0.1
        // - 0.24 = -0.14, which wraps to 0.86. The step is below the range of 1, so a single wrap
        // is enough. The comparison is exact, so the order of these float operations matters.
        float t = x + (2.0f * lkrn_runtime::random_number() - 1.0f) * 0.3f;
        if (t < 0.0f) {
            t += 1.0f;
            ++below;
        }
        if (t > 1.0f) {
            t -= 1.0f;
            ++above;
        }
        EXPECT_EQ(r.seen[k][0], t) << k;
        x = t;
    }
    // Makes sure that the sequence crossed both limits; otherwise one of the wraps would go
    // unchecked.
    EXPECT_GT(below, 0);
    EXPECT_GT(above, 0);
}

// The log header names 26 parameters at most.
TEST(Annealer, LogHeaderHoldsTwentySixNames) {
    sa::SimAnn_Conditions_Type c;
    c.num_temps = 1;
    c.nm_cycl = 2;
    c.seed = 4;
    Recorder r;
    r.npar = 30;
    r.f = [](std::span<const float>) { return 1.0f; };
    auto v = vector_of(30, 0.0f, 1.0f, 0.1f, 0);
    const std::string base = (std::filesystem::temp_directory_path() / "lkrn_sa_log26").string();
    Listing l;
    testing::internal::CaptureStdout();
    sa::Simanneal_Gen(r.fn(), c, v, l.unit, base);
    testing::internal::GetCapturedStdout();
    std::ifstream f(base + ".anl");
    std::string line;
    std::getline(f, line);
    std::getline(f, line);
    // The fixed part takes 4 + 5 * 10 = 54 characters and each name 17, so 30 parameters still
    // give 26 names.
    EXPECT_EQ(line.size(), 54u + 26u * 17u);
    EXPECT_EQ(line.substr(line.size() - 17), "  Par_26         ");
    std::getline(f, line);
    // The value rows have the same cap: 5 fixed columns and 26 parameters make 31 columns of 10
    // after the counter.
    EXPECT_EQ(line.size(), 4u + 31u * 10u);
    std::filesystem::remove(base + ".anl");
}

} // namespace
