// Multi-configuration annealing, with and without local optimisation.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "library/simulated_annealing/simulated_annealing.h"

namespace {

namespace sa = lkrn_simulated_annealing;

// Runs the multi-configuration annealing on functions with known answers and compares the final
// vector, the text listing and the console output with what is expected. A test takes its
// conditions from schedule and its starting vector from multi, where all parameters share one
// range, step and start value. The annealer changes the vector in place and writes to the unit of
// a Multi_Listing, so both are inspected after it returns. The listing text has to be read while
// that object still holds the unit open.
sa::SimAnn_Multistate_Vector multi(int n, int nconf, float lo, float hi, float step,
                                   float start = 0.0f) {
    std::vector<int> b(n, 0);
    std::vector<std::array<float, 3>> bounds(n, {lo, hi, step});
    std::vector<std::string> names(n, "");
    std::vector<float> values(n, start);
    sa::SimAnn_Multistate_Vector v;
    sa::Set_Multistate_Vector(n, nconf, b, bounds, names, values, v);
    return v;
}

// A sum of two squares, so it is never negative and is zero just where both terms vanish. At (3,
// 2): a = 9 + 2 - 11 = 0 and b = 3 + 4 - 7 = 0.
float himmelblau(std::span<const float> x) {
    const float a = x[0] * x[0] + x[1] - 11, b = x[0] + x[1] * x[1] - 7;
    return a * a + b * b;
}

// Distance to the closest of the four zeros of himmelblau. The tests accept any of them, because
// which one a configuration settles in depends on the random path.
float nearest_minimum(float x, float y) {
    const float minima[4][2] = {
        {3, 2}, {-2.805118f, 3.131312f}, {-3.779310f, -3.283186f}, {3.584428f, -1.848126f}};
    float best = 1e9f;
    for (const auto &m : minima)
        best = std::min(best, std::hypot(x - m[0], y - m[1]));
    return best;
}

// Ties the unit to a scope: it is closed on leaving the test, also when a fatal assertion returns
// early.
struct Multi_Listing {
    int unit = 74;
    Multi_Listing() { lkrn_runtime::open_text_unit(unit); }
    ~Multi_Listing() { lkrn_runtime::close_unit(unit); }
    std::string text() const { return lkrn_runtime::unit_text(unit).value_or(""); }
};

// Only the temperatures, cycles and seed vary. The fixed seed goes with limits that were chosen
// for one particular run, such as the need for at least one duplicate.
sa::SimAnn_Conditions_Type schedule(int temps, int cycles, int seed) {
    sa::SimAnn_Conditions_Type c;
    c.T_ini = 5;
    c.anneal = 0.9f;
    c.num_temps = temps;
    c.nm_cycl = cycles;
    c.seed = seed;
    c.num_conf = 6;
    return c;
}

TEST(Multi, SixConfigurationsOnHimmelblau) {
    auto c = schedule(100, 50, 2024);
    auto v = multi(2, 6, -5, 5, 1);
    Multi_Listing l;
    testing::internal::CaptureStdout();
    sa::SimAnneal_MultiConf([](std::span<const float> x, float &f) { f = himmelblau(x); }, c, v,
                            l.unit);
    testing::internal::GetCapturedStdout();
    // The best configuration has to sit on a minimum; the six final states need only be in the
    // neighbourhood of one.
    EXPECT_LT(nearest_minimum(v.best_conf[0], v.best_conf[1]), 1e-2f);
    for (int j = 0; j < 6; ++j)
        EXPECT_LT(nearest_minimum(v.value[j][0], v.value[j][1]), 1.0f) << j;
    const std::string t = l.text();
    // Duplicates name the lower-numbered survivor.
    const std::string dead = " dead, because it is equal to Configuration #";
    int dups = 0;
    // The three characters before the phrase are the number of the dropped configuration, the
    // three after it the survivor. With "  4" before and "  2" after, k = 4 and j = 2. Searching
    // on from p + 1 keeps the same match from being found again.
    for (std::size_t p = t.find(dead); p != std::string::npos; p = t.find(dead, p + 1), ++dups) {
        const int k = std::stoi(t.substr(p - 3, 3));
        const int j = std::stoi(t.substr(p + dead.size(), 3));
        EXPECT_LT(j, k);
    }
    // Without a duplicate the loop above would check nothing and still pass.
    EXPECT_GT(dups, 0) << t;
    // Stagnation is tested only at temperatures 4, 8, ...
    std::istringstream in(t);
    std::string line;
    int nt = 0;
    // A stagnation line carries no temperature of its own, so it is judged by the last "New Temp"
    // header above it, kept in nt.
    while (std::getline(in, line)) {
        if (line.rfind("  => New Temp:", 0) == 0)
            nt = std::stoi(line.substr(29, 5));
        if (line.find("do not change anymore") != std::string::npos) {
            EXPECT_EQ(nt % 4, 0) << line;
        }
    }
    EXPECT_NE(t.find(" => Convergence reached, look the list of configurations"),
              std::string::npos);
}

TEST(Multi, StartFromGivenValuesAndLog) {
    auto c = schedule(8, 5, 7);
    // Makes the run start from the given 0.25 in all 35 parameters. The cost is a constant 3, so
    // the expected cost lines are known whatever moves are tried, and the tie for best goes to
    // configuration 1.
    c.initconfig = 1;
    auto v = multi(35, 3, -1, 1, 0.1f, 0.25f);
    const std::string base = (std::filesystem::temp_directory_path() / "lkrn_sa_multi").string();
    Multi_Listing l;
    testing::internal::CaptureStdout();
    sa::SimAnneal_MultiConf_LocalOpt([](std::span<const float>, float &f) { f = 3.0f; }, c, v,
                                     l.unit, base);
    testing::internal::GetCapturedStdout();
    const std::string t = l.text();
    for (int j = 1; j <= 3; ++j)
        EXPECT_NE(t.find(" => Initial configuration cost( " + std::to_string(j) + "):   3.0000"),
                  std::string::npos)
            << t.substr(0, 800);
    EXPECT_NE(t.find(" -> Best Solution Cost (before eventual local optimization) =           "
                     "3.0000 :: from configuration:  1"),
              std::string::npos);
    std::ifstream f(base + ".anl");
    std::string line;
    std::getline(f, line);
    std::getline(f, line);
    std::getline(f, line);
    // The third line of the log is the first record: a 4-character number and 31 fields of ten,
    // 314 characters. The record goes on in a second line with 6 fields, 37 in all, two more than
    // the 35 parameters.
    EXPECT_EQ(line.size(), 4u + 31 * 10u);
    EXPECT_EQ(line.substr(0, 4), "   1");
    std::getline(f, line); // the rest of the 35 parameters
    EXPECT_EQ(line.size(), 4u + 6 * 10u);
    EXPECT_EQ(line.substr(0, 14), "        0.2500");
    std::filesystem::remove(base + ".anl");
}

TEST(Multi, LocalOptimisationOfStagnatingAndCheapConfigurations) {
    auto c = schedule(40, 20, 99);
    // A configuration whose cost falls below this value is handed to the local optimiser and then
    // marked dead, which the listing has to report.
    c.threshold = 3.0f;
    auto v = multi(2, 4, -5, 5, 1);
    Multi_Listing l;
    testing::internal::CaptureStdout();
    sa::SimAnneal_MultiConf_LocalOpt([](std::span<const float> x, float &f) { f = himmelblau(x); },
                                     c, v, l.unit);
    testing::internal::GetCapturedStdout();
    const std::string t = l.text();
    EXPECT_NE(
        t.find(" dead, because it has been locally optimized (cost < Threshold). Final cost:"),
        std::string::npos)
        << t;
    EXPECT_NE(t.find(" => Local Optimization of Configuration #"), std::string::npos);
    EXPECT_NE(t.find(" => It becomes the best configuration for the moment!"), std::string::npos);
    EXPECT_NE(t.find(" :: from configuration: "), std::string::npos);
    EXPECT_LT(nearest_minimum(v.best_conf[0], v.best_conf[1]), 1e-2f);
}

TEST(Multi, RefusesBadConditions) {
    // One cycle per temperature is below the minimum of two, so the run is refused before it
    // starts: the message goes to stdout, the listing stays empty and the vector keeps its values.
    auto c = schedule(5, 1, 1);
    auto v = multi(2, 3, -5, 5, 1);
    const auto before = v.value;
    Multi_Listing l;
    testing::internal::CaptureStdout();
    sa::SimAnneal_MultiConf([](std::span<const float>, float &f) { f = 0; }, c, v, l.unit);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              " Too small value for the number of MCcycles/Temp : PROVIDE a number > 1 for "
              "variable: NM_CYCL\n");
    EXPECT_EQ(l.text(), "");
    EXPECT_EQ(v.value, before);
}

} // namespace
