// The reader applies the symmetry constraints once the whole file is read:
// the PbSO4 round-robin file with automatic codes and "VARY xyz" on its phase.
#include <gtest/gtest.h>

#include <string>

#include "engine/codes/codewords.h"
#include "engine/model/engine_tables.h"
#include "library/foundation/math_gen.h"
#include "tests/engine/control_file/pcr_test_support.h"
#include "tests/engine/control_file/write_pcr_support.h"

namespace t = lkrn_engine_tables;
using lkrn_test::Pcr_Test;

namespace {

void replace_in_constraints(std::string &text, const std::string &from, const std::string &to) {
    const auto k = text.find(from);
    ASSERT_NE(k, std::string::npos) << from;
    text.replace(k, from.size(), to);
}

} // namespace

TEST_F(Pcr_Test, AutomaticCodesKeepTheAtomsOnTheirSites) {
    std::string text = lkrn_test::test_data("setup/neutron.pcr");
    replace_in_constraints(text, "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0",
                           "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   1");
    replace_in_constraints(text, "PbSO4\n!\n!Nat", "PbSO4 VARY xyz\n!\n!Nat");
    // Pb with no codes at all: x and z get numbers of their own, y none.
    replace_in_constraints(text, "                 121.00     0.00   131.00   141.00      0.00",
                           "                   0.00     0.00     0.00   141.00      0.00");
    lkrn_test::write_file("PBSO4.CWN", ""); // the reader asks only that it exists
    ASSERT_EQ(read(text), 0) << last_message();
    auto &a = t::Atom_Param_Table;
    const auto x = lkrn_codewords::Split_Codeword(a.code(1, 1));
    const auto z = lkrn_codewords::Split_Codeword(a.code(1, 3));
    EXPECT_GT(x.n, 27);
    EXPECT_EQ(z.n, x.n + 2); // y's number is handed out and lost on the mirror
    EXPECT_FLOAT_EQ(x.m, 1.0f);
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(a.code(k, 2), 0.0f) << k;
    EXPECT_FLOAT_EQ(a.code(5, 1), 241.0f);
    EXPECT_FLOAT_EQ(a.code(5, 2), 251.0f);
    EXPECT_EQ(lkrn_math_general::epsg, 1.0E-5f);
}
