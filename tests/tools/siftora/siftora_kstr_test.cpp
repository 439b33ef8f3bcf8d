// The measured NaCl list merged by siftora and refined by kstr with SHELXL's weights, as a
// crystallographer runs the two: the scale, the U's and R1 against SHELXL's own refinement of
// the same data (NaCl.res), and kstr's Fc^2 against SHELXL's (NaCl.fcf). The weighting line
// is given in the forms a user writes: as the control file is written back, without the word
// after the six coefficients, and SHELX's short "WGHT a".
#include <cmath>
#include <map>
#include <sstream>

#include "library/runtime/fixed_text.h"
#include "tests/tools/siftora/siftora_test_util.h"

namespace {

using namespace siftora_test;

#if defined(KSTR_PATH)

using Class = std::array<int, 3>;

Class m3m_class(int h, int k, int l) {
    Class c{std::abs(h), std::abs(k), std::abs(l)};
    std::sort(c.begin(), c.end(), std::greater<>());
    return c;
}

// The value after "0.1234E+03( +/-" of the final parameter list: value and its esd.
std::array<double, 2> refined(const std::vector<std::string> &out, const std::string &name) {
    for (const std::string &l : out) {
        const std::size_t at = l.find(" : " + name);
        const std::size_t pm = l.find("( +/-");
        if (l.find("->  Parameter number") != std::string::npos && at != std::string::npos &&
            pm != std::string::npos)
            return {std::stod(l.substr(at + 3 + name.size(), pm - at - 3 - name.size())),
                    std::stod(l.substr(pm + 5))};
    }
    return {-1.0, -1.0};
}

double last_value(const std::vector<std::string> &out, const std::string &head) {
    double v = -1.0;
    for (const std::string &l : out)
        if (l.rfind(head, 0) == 0)
            v = std::stod(l.substr(head.size()));
    return v;
}

TEST(SiftoraKstr, MergedNaClRefinedWithShelxWeightsReproducesShelxl) {
    // NaCl.res: FVAR 12.01658 (the scale of F^2 is its square), U 0.01793(4) and 0.02129(6),
    // R1 0.0096; WGHT 0.0178.
    const double osf2 = 12.01658 * 12.01658, u_cl = 0.01793, u_na = 0.02129;
    const double esd_u_cl = 0.00004, esd_u_na = 0.00006, b_of_u = 8 * M_PI * M_PI;
    const std::string wght = "WGHT    0.0178   0.0000   0.0000   0.0000   0.0000   0.3333  fixed";
    const std::vector<std::string> lines = {
        wght,
        "WGHT  0.0178 0.0 0.0 0.0 0.0 0.333333",
        "WGHT 0.0178",
        "WGHT 0.0178 0 refine",
    };
    std::map<Class, double> fc2_shelxl;
    {
        std::ifstream fcf(data("single_crystal/NaCl.fcf"));
        bool rows = false;
        for (std::string l; std::getline(fcf, l);) {
            rows = rows || l.find("_refln_observed_status") != std::string::npos;
            std::istringstream s(l);
            int h, k, ll;
            double fc2;
            if (rows && s >> h >> k >> ll >> fc2)
                fc2_shelxl[m3m_class(h, k, ll)] = fc2;
        }
    }
    ASSERT_EQ(fc2_shelxl.size(), 111u);
    for (const std::string &line : lines) {
        SCOPED_TRACE(line);
        Run_Dir dir;
        dir.copy(data("single_crystal/NaCl.hkl"), "NaCl.hkl");
        ASSERT_EQ(dir.red(red_head("NaCl.hkl", Nacl_Items + "HKL_T 0\n")).status, 0);
        std::filesystem::rename(dir.path() / "out.int", dir.path() / "merged.int");
        std::string pcr = lkrn_test::read_file(data("single_crystal/nacl_merged.pcr"));
        ASSERT_NE(pcr.find(wght), std::string::npos);
        pcr.replace(pcr.find(wght), wght.size(), line);
        dir.write("nacl.pcr", pcr);
        const auto r = lkrn_test::run_process(KSTR_PATH, {"nacl"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        const auto out = dir.file("nacl.out");
        // The coefficients the line gives, the others as SHELX's defaults.
        EXPECT_TRUE(has_line(
            out, "    WGHT                               0.0178   0.0000   0.0000   0.0000   "
                 "0.0000   0.3333"));
        const auto scale = refined(out, "Scale1_ph1_pat1");
        const auto b_cl = refined(out, "Biso_Cl_ph1"), b_na = refined(out, "Biso_Na_ph1");
        EXPECT_NEAR(scale[0], osf2, scale[1]);
        // Within two of SHELXL's esds; the merged sigmas differ (siftora keeps the larger of
        // the mean sigma and the spread, SHELXL the sigma of the mean).
        EXPECT_NEAR(b_cl[0] / b_of_u, u_cl, 2 * esd_u_cl);
        EXPECT_NEAR(b_na[0] / b_of_u, u_na, 2 * esd_u_na);
        EXPECT_NEAR(last_value(out, " =>    RF  -factor : "), 0.96, 0.02);

        // Fc of the Fourier file (h k l Fo Fc phase) against SHELXL's Fc^2: the form factors
        // and the refined U's differ a little.
        const auto fou = dir.file("nacl.fou");
        ASSERT_EQ(fou.size(), 111u);
        double sum = 0.0;
        for (const std::string &l : fou) {
            const Class c = m3m_class(std::stoi(l.substr(0, 4)), std::stoi(l.substr(4, 4)),
                                      std::stoi(l.substr(8, 4)));
            ASSERT_TRUE(fc2_shelxl.count(c)) << l;
            const double fc = std::stod(l.substr(24, 12));
            const double ratio = fc * fc / fc2_shelxl.at(c);
            EXPECT_NEAR(ratio, 1.0, 0.015) << l;
            sum += ratio;
        }
        EXPECT_NEAR(sum / 111, 1.0, 0.005);
    }
}

// An average whose line the .int format cannot read (a column of stars) ends kstr's list: the
// run goes on with the reflections before it and names the line and the file on the console.
TEST(SiftoraKstr, UnreadableLineOfTheMergedListIsNamed) {
    Run_Dir dir;
    dir.copy(data("single_crystal/NaCl.hkl"), "NaCl.hkl");
    ASSERT_EQ(dir.red(red_head("NaCl.hkl", Nacl_Items + "HKL_T 0\n")).status, 0);
    auto l = dir.file("out.int");
    ASSERT_EQ(l.size(), 114u);
    l[10].replace(12, 14, std::string(14, '*'));
    std::string text;
    for (const std::string &s : l)
        text += s + "\n";
    dir.write("merged.int", text);
    dir.copy(data("single_crystal/nacl_merged.pcr"), "nacl.pcr");
    const auto r = lkrn_test::run_process(KSTR_PATH, {"nacl"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(contains(r.out, " WARNING: line 11 of merged.int cannot be read with the format "
                                "(3i4,2F14.4,i5,4f8.2): the list of reflections ends there"))
        << r.out;
    EXPECT_TRUE(has_line(dir.file("nacl.out"), " -> Total Number of reflections:        7"));
}

// The raw HKLF 4 list given to kstr in place of the merged one: it has no title and no format
// line, and the stop names the file and where it ends.
TEST(SiftoraKstr, RawHklfListInPlaceOfTheMergedOneIsNamed) {
    Run_Dir dir;
    dir.copy(data("single_crystal/NaCl.hkl"), "merged.int");
    dir.copy(data("single_crystal/nacl_merged.pcr"), "nacl.pcr");
    const auto r = lkrn_test::run_process(KSTR_PATH, {"nacl"}, dir.path());
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(contains(r.out, " Integrated intensity file merged.int: the file ends after line "
                                "8579, before its title, its format line in parentheses and its "
                                "header values"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "Error reading the format item in the integrated intensity file"));
}

// A merged list with a vector block of two vectors for a phase of one: the stop names the file
// and the line of the count.
TEST(SiftoraKstr, VectorCountOfTheMergedListIsNamed) {
    Run_Dir dir;
    dir.copy(data("single_crystal/NaCl.hkl"), "NaCl.hkl");
    ASSERT_EQ(dir.red(red_head("NaCl.hkl", Nacl_Items + "HKL_T 0\n")).status, 0);
    const auto l = dir.file("out.int");
    std::string text = l[0] + "\n(4i4,2F14.4,i5,4f8.2)\n" + l[2] + "\n2\n1 0 0 0\n2 0.5 0 0\n";
    for (std::size_t i = 3; i < l.size(); ++i)
        text += l[i].substr(0, 12) + "   0" + l[i].substr(12) + "\n";
    dir.write("merged.int", text);
    std::string pcr = lkrn_test::read_file(data("single_crystal/nacl_merged.pcr"));
    const std::string phase = "   2   0   0   0   0   0   0          0.0000   0   0";
    ASSERT_NE(pcr.find(phase), std::string::npos);
    pcr.replace(pcr.find(phase), phase.size(),
                "   2   0   0   0   0   0   0          0.0000   1   0");
    dir.write("nacl.pcr", pcr + "! Propagation vectors:\n  0.0 0.0 0.0\n  0.0 0.0 0.0\n");
    const auto r = lkrn_test::run_process(KSTR_PATH, {"nacl"}, dir.path());
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(contains(r.out, " Integrated intensity file merged.int, line 4: Wrong number of "
                                "k-vectors!! (2 in the file, 1 in the control file)"))
        << r.out;
}

// The F^2 that kstr extracts by profile matching (Jbt 2) into its Hkl 4 list, averaged by
// siftora as the refinement program's .int file it is: every reflection of the list is read and
// comes out as it went in (no two are equivalent in P n m a). siftora refused the list: it took
// the cell's comment line for the format and ran out of fields for the fourth angle.
TEST(SiftoraKstr, ProfileMatchingExtractionIsAveragedWhole) {
    const std::filesystem::path examples =
        std::filesystem::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";
    for (const std::string &code : {std::string("pbso4x"), std::string("pbso4n")}) {
        SCOPED_TRACE(code);
        Run_Dir dir;
        for (const auto &e : std::filesystem::directory_iterator(examples / code))
            dir.copy(e.path().string(), e.path().filename().string());
        std::string pcr = lkrn_test::read_file(dir.path() / (code + ".pcr"));
        for (const auto &[from, to] : std::vector<std::pair<std::string, std::string>>{
                 {"   5   0   0   0   0   0   0       1213.0400   0   0",
                  "   5   0   0   2   0   0   0       1213.0400   0   0"},
                 {"   0   0   1   0   0   0   1  12   0   0   0  !-> Patt#: 1",
                  "   0   0   1   0   0   0   1  12   4   0   0  !-> Patt#: 1"}}) {
            const std::size_t at = pcr.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            pcr.replace(at, from.size(), to);
        }
        // A few cycles: the list, not the fit, is under test.
        const std::size_t ncy = pcr.find("!NCY");
        ASSERT_NE(ncy, std::string::npos);
        const std::size_t row = pcr.find('\n', ncy) + 1;
        pcr.replace(row, 3, "  3");
        dir.write(code + ".pcr", pcr);
        const auto k = lkrn_test::run_process(KSTR_PATH, {code}, dir.path());
        ASSERT_EQ(k.status, 0) << k.out;

        const auto list = dir.file(code + ".hkl");
        ASSERT_GT(list.size(), 4u);
        const std::string cell_key = "CELL: ";
        const std::size_t at = list[1].find(cell_key);
        ASSERT_NE(at, std::string::npos) << list[1];
        std::map<Class, std::array<double, 2>> extracted;
        for (std::size_t i = 4; i < list.size(); ++i) {
            std::istringstream in(list[i]);
            Class h{};
            std::array<double, 2> v{};
            if (in >> h[0] >> h[1] >> h[2] >> v[0] >> v[1])
                extracted[h] = v;
        }
        ASSERT_GT(extracted.size(), 100u);
        const auto r = dir.red(red_head(code + ".hkl", "CELL " + list[1].substr(at + 6) +
                                                           "\nWAVE " + list[3].substr(0, 8) +
                                                           "\nSPGR P n m a\nHKL_T 3\n"));
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(contains(r.out, " => Total number of reflections read: " +
                                        lkrn_text::fit_right(std::to_string(extracted.size()), 6)))
            << r.out;
        const auto merged = dir.file("out.int");
        ASSERT_EQ(merged.size(), extracted.size() + 3);
        for (std::size_t i = 3; i < merged.size(); ++i) {
            std::istringstream in(merged[i]);
            Class h{};
            std::array<double, 2> v{};
            ASSERT_TRUE(in >> h[0] >> h[1] >> h[2] >> v[0] >> v[1]) << merged[i];
            ASSERT_TRUE(extracted.count(h)) << merged[i];
            // A value the list rounds to zero is repaired as every zero is.
            const std::array<double, 2> in_list{
                extracted.at(h)[0] > 0.0 ? extracted.at(h)[0] : 0.001,
                extracted.at(h)[1] > 0.0 ? extracted.at(h)[1] : 0.004};
            EXPECT_NEAR(v[0], in_list[0], 1e-4 + 1e-6 * v[0]) << merged[i];
            EXPECT_NEAR(v[1], in_list[1], 1e-4 + 1e-6 * v[1]) << merged[i];
        }
    }
}

#endif

} // namespace
