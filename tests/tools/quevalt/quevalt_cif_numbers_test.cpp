// quevalt on a CIF whose coordinate or cell length is a word at the edge of CIF's numbers:
// a number (an exponent with its "+", the su after the exponent or before it) is read as
// gemmi reads it, and anything else is refused naming the file, the line and the item. The
// number reader took "1.2e" as 1.2, "1.2.3" as 1.23 and "-" or "e5" as 0 without a word, and
// refused 1.882E+01, which CIF allows.
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/functional/process.h"
#include "tests/tools/quevalt/quevalt_test_util.h"

namespace {

std::string pbso4_cif(const std::string &a, const std::string &x) {
    return "data_t\n_cell_length_a " + a +
           "\n_cell_length_b 5.398\n_cell_length_c 6.958\n_cell_angle_alpha 90\n"
           "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P n m a'\n"
           "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
           "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n"
           "Pb Pb+2 " +
           x + " 0.25 0.167 0.01\nS S+6 0.063 0.25 0.686 0.01\nO1 O-2 -0.095 0.25 0.6 0.01\n";
}

// The first number of the LKF line that starts with start, its su cut off.
double lkf_number(const std::string &lkf, const std::string &start, std::size_t word) {
    for (const std::string &l : lkrn_test::lines_of(lkf))
        if (l.starts_with(start)) {
            const std::vector<std::string> w = lkrn_test::words_of(l);
            if (word < w.size())
                return std::stod(w[word].substr(0, w[word].find('(')));
        }
    ADD_FAILURE() << start << "\n" << lkf;
    return NAN;
}

TEST(QuevaltCifNumbers, NumbersAsGemmiReadsThemAndOtherWordsRefused) {
    struct Case {
        const char *a, *x;
        const char *refused;                     // the item named, null when the file is read
        double a_value = 8.48, x_value = 0.1882; // hand values of a read file
    };
    const Case cases[] = {
        {"8.48", "0.1882", nullptr},
        {"8.48", "+.1882", nullptr},
        {"8.48", "1.882E-01", nullptr},
        {"8.48", "0.01882e+1", nullptr},
        {"8.48", "1.882E-01(3)", nullptr},
        {"8.48", "1.882(3)e-1", nullptr},
        {"8.48E+00", "0.1882", nullptr},
        {"848.e-2", "0.1882", nullptr},
        {"8.48", "1.2e", "_atom_site_fract_x of atom Pb is not a finite number: 1.2e"},
        {"8.48", "1.2.3", "_atom_site_fract_x of atom Pb is not a finite number: 1.2.3"},
        {"8.48", "-", "_atom_site_fract_x of atom Pb is not a finite number: -"},
        {"8.48", "e5", "_atom_site_fract_x of atom Pb is not a finite number: e5"},
        {"8.48", "0.18(", "_atom_site_fract_x of atom Pb is not a finite number: 0.18("},
        {"8.48", "0.18()", "_atom_site_fract_x of atom Pb is not a finite number: 0.18()"},
        {"8.48", "0.18(3)(4)", "_atom_site_fract_x of atom Pb is not a finite number: 0.18(3)(4)"},
        {"8.48", "0.1e-", "_atom_site_fract_x of atom Pb is not a finite number: 0.1e-"},
        {"8.48e", "0.1882", "_cell_length_a is not a number: 8.48e"},
        {"8.4.8", "0.1882", "_cell_length_a is not a number: 8.4.8"},
    };
    lkrn_test::Scratch_Dir dir;
    // gemmi reads CIF's form alone: 1.882(3)e-1, which some programs write, is no number to it.
    const bool gemmi = lkrn_test::references_installed("gemmi", dir.path());
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.x);
        lkrn_test::write_file("t.cif", pbso4_cif(c.a, c.x));
        std::filesystem::remove("LKF_file.lkf");
        const auto r = lkrn_test::run_process(QUEVALT_PATH, {"t"}, dir.path());
        if (c.refused != nullptr) {
            EXPECT_NE(r.status, 0) << r.out;
            EXPECT_NE(r.out.find(std::string("t.cif, line ")), std::string::npos) << r.out;
            EXPECT_NE(r.out.find(c.refused), std::string::npos) << r.out;
            EXPECT_FALSE(std::filesystem::exists("LKF_file.lkf"));
            continue;
        }
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string lkf = lkrn_test::read_file("LKF_file.lkf");
        const double a = lkf_number(lkf, "Cell", 1), x = lkf_number(lkf, "Atom      Pb", 3);
        EXPECT_NEAR(a, c.a_value, 2e-6 * c.a_value) << lkf;
        EXPECT_NEAR(x, c.x_value, 2e-6 * c.x_value) << lkf;
        if (!gemmi)
            continue;
        const auto py = lkrn_test::run_process(
            lkrn_test::Reference_Python,
            {"-c", "import gemmi,sys\nb=gemmi.cif.read('t.cif')[0]\n"
                   "x=list(b.find_loop('_atom_site_fract_x'))[0]\n"
                   "print(repr(gemmi.cif.as_number(b.find_value('_cell_length_a'))),"
                   "repr(gemmi.cif.as_number(x)))\n"},
            dir.path());
        ASSERT_EQ(py.status, 0) << py.out;
        const std::vector<std::string> g = lkrn_test::words_of(py.out);
        ASSERT_EQ(g.size(), 2u) << py.out;
        EXPECT_NEAR(a, std::stod(g[0]), 2e-6 * a) << lkf;
        if (g[1] != "nan")
            EXPECT_NEAR(x, std::stod(g[1]), 2e-6 * x) << lkf;
    }
}

} // namespace
