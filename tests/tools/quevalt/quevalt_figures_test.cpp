// The structure files quevalt writes, code_gen.cif from a structure file and LKF_file.lkf from
// a CIF, carry every figure of the structure read: PbSO4 as the older GSAS refinement gave
// it (six decimals, /work/shared/realdata/README.md), with B values of four, read back by
// gemmi and cctbx from the CIF and by the C library from the LKF columns. Both files wrote
// values without a deviation with five decimals: a sixth decimal of every position lost,
// a Uiso of 0.0179997 written 0.01800.
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/functional/process.h"
#include "tests/support/cif_values.h"
#include "tests/tools/quevalt/quevalt_test_util.h"

namespace {

namespace fs = std::filesystem;

struct Site {
    const char *label, *type;
    double x, y, z, b;
};
const Site Sites[] = {
    {"Pb", "Pb+2", 0.187433, 0.25, 0.167074, 1.4212},
    {"S", "S+6", 0.066682, 0.25, 0.684283, 0.4579},
    {"O1", "O-2", -0.092399, 0.25, 0.595187, 1.9660},
    {"O2", "O-2", 0.193982, 0.25, 0.543155, 1.5081},
    {"O3", "O-2", 0.081047, 0.026986, 0.808873, 1.3896},
};
const double Cell[3] = {8.472792, 5.393243, 6.953462};
constexpr double Eight_Pi2 = 78.95683520871486;

std::string fixed(double v, int d) {
    std::ostringstream o;
    o << std::fixed << std::setprecision(d) << v;
    return o.str();
}

// Within three steps of the float nearest want: the structure file's reader takes the digits
// in single precision (getnum), a step or so off the nearest float (8.472792 is read as the
// float of 8.47279, which the writers then give back); five decimals missed by many more.
bool same_float(double got, double want) {
    return test_support::within_float_steps(got, want, 3);
}

std::map<std::string, double> held() {
    std::map<std::string, double> m{{"a -", Cell[0]}, {"b -", Cell[1]}, {"c -", Cell[2]}};
    for (const Site &s : Sites) {
        const std::string l(s.label);
        m["x " + l] = s.x;
        m["y " + l] = s.y;
        m["z " + l] = s.z;
        m["uiso " + l] = s.b / Eight_Pi2;
    }
    return m;
}

TEST(QuevaltFigures, TheGeneratedCifHoldsTheStructureFile) {
    lkrn_test::Scratch_Dir dir;
    if (!lkrn_test::references_installed("gemmi, iotbx.cif", dir.path()))
        GTEST_SKIP() << "python3-gemmi or python3-cctbx is not installed";
    std::string lkf = "Title  PbSO4 neutron, GSAS refinement\nCell";
    for (double c : Cell)
        lkf += " " + fixed(c, 6);
    lkf += " 90.0000 90.0000 90.0000\nSpgr P n m a\n";
    for (const Site &s : Sites)
        lkf += std::string("Atom ") + s.label + " " + s.type + " " + fixed(s.x, 6) + " " +
               fixed(s.y, 6) + " " + fixed(s.z, 6) + " " + fixed(s.b, 4) + "\n";
    lkrn_test::write_file("gsas.lkf", lkf);
    const auto r = lkrn_test::run_process(QUEVALT_PATH, {"gsas"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    const auto py = lkrn_test::run_fixture_script("cif_values_gemmi_cctbx.py",
                                                  {"gsas_gen.cif", "cctbx"}, dir.path());
    ASSERT_EQ(py.status, 0) << py.out;
    std::map<std::string, double> got = test_support::cif_values_of(py.out);
    for (const std::string reader : {"gemmi", "cctbx"})
        for (const auto &[key, want] : held()) {
            const std::string name = reader + " " + key;
            ASSERT_TRUE(got.count(name)) << name << "\n" << py.out;
            EXPECT_TRUE(same_float(got[name], want)) << std::setprecision(10) << name << ": read "
                                                     << got[name] << ", held " << want << "\n"
                                                     << lkrn_test::read_file("gsas_gen.cif");
        }
}

TEST(QuevaltFigures, TheLkfFileOfACifHoldsTheCif) {
    lkrn_test::Scratch_Dir dir;
    std::string cif = "data_gsas\n";
    const char *names[] = {"_cell_length_a", "_cell_length_b", "_cell_length_c"};
    for (int k = 0; k < 3; ++k)
        cif += std::string(names[k]) + " " + fixed(Cell[k], 6) + "\n";
    cif += "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
           "_symmetry_space_group_name_H-M 'P n m a'\nloop_\n_atom_site_label\n"
           "_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
           "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n";
    for (const Site &s : Sites)
        cif += std::string(s.label) + " " + s.type + " " + fixed(s.x, 6) + " " + fixed(s.y, 6) +
               " " + fixed(s.z, 6) + " " + fixed(s.b / Eight_Pi2, 7) + "\n";
    lkrn_test::write_file("gsas.cif", cif);
    const auto r = lkrn_test::run_process(QUEVALT_PATH, {"gsas"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string lkf = lkrn_test::read_file("LKF_file.lkf");
    std::map<std::string, double> got;
    for (const std::string &l : lkrn_test::lines_of(lkf)) {
        const std::vector<std::string> w = lkrn_test::words_of(l);
        if (w.size() >= 4 && w[0] == "Cell") {
            got["a -"] = std::stod(w[1]);
            got["b -"] = std::stod(w[2]);
            got["c -"] = std::stod(w[3]);
        } else if (w.size() >= 7 && w[0] == "Atom") {
            got["x " + w[1]] = std::stod(w[3]);
            got["y " + w[1]] = std::stod(w[4]);
            got["z " + w[1]] = std::stod(w[5]);
            got["uiso " + w[1]] = std::stod(w[6]) / Eight_Pi2; // the file's Biso
        }
    }
    // The CIF's Uiso as typed, seven decimals.
    std::map<std::string, double> typed = held();
    for (const Site &s : Sites)
        typed["uiso " + std::string(s.label)] = std::stod(fixed(s.b / Eight_Pi2, 7));
    for (const auto &[key, want] : typed) {
        ASSERT_TRUE(got.count(key)) << key << "\n" << lkf;
        // The Uiso went through B and back: 8 pi^2 in single precision, a float step more.
        const double tolerance = key.starts_with("uiso") ? 4e-7 * want : 0.0;
        EXPECT_TRUE(same_float(got[key], want) || std::fabs(got[key] - want) <= tolerance)
            << std::setprecision(10) << key << ": read " << got[key] << ", held " << want << "\n"
            << lkf;
    }
}

} // namespace
