// The block of lines that orbisect writes for the control file, pasted into a magnetic
// phase and read by the engine's symmetry reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/phase_tables.h"
#include "library/runtime/format.h"
#include "tests/engine/control_file/pcr_test_support.h"
#include "tests/tools/orbisect/orbisect_run_support.h"

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using lkrn_test::Pcr_Test;

namespace {

// The lines between the start and end marks of the first block of XX.ks, or of the first
// block of `functions` basis functions.
std::vector<std::string> first_block(const std::string &ks, int functions = -1) {
    std::vector<std::string> out;
    bool in = false, counted = functions < 0;
    const std::string count =
        "    Number of basis functions: " + rt::write_fmt("(i2)", {functions});
    for (const std::string &l : orbisect_test::split_lines(ks)) {
        if (in && l == " ----- End-of-block of lines for PCR ")
            break;
        if (in)
            out.push_back(l);
        counted = counted || l == count;
        if (counted && l == " ----- Block-of-lines for PCR start just below this line")
            in = true;
    }
    return out;
}

// A single-pattern head with one magnetic phase (Jbt 1, Isy -2, no atoms) whose symmetry
// is the block.
std::string control_file(const std::vector<std::string> &block) {
    std::string text =
        "orbisect block\n" +
        rt::write_fmt("(19i4)", {0, 7, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + "\n" +
        lkrn_test::Single_Flags + "block\n" +
        rt::write_fmt("(3i4,3f4.1,5i4,f15.3,3i4)",
                      {0, 0, 0, 0.0f, 0.0f, 1.0f, 1, 0, -2, 0, 0, 0.0f, 0, 7, 0}) +
        "\n";
    for (const std::string &l : block)
        text += l + "\n";
    return text;
}

const char *Powder_Lines = " 1.0 0 0 0 0 0 0\n 0 0 0 0 0 0\n"
                           " 0.1 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n"
                           " 5 5 5 90 90 90\n 0 0 0 0 0 0\n"
                           " 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n";

} // namespace

TEST_F(Pcr_Test, OrbisectBlockOfLaMnO3IsReadBack) {
    const auto out = orbisect_test::run_orbisect(
        "SPGR P n m a\nBASIR AXIAL\nKVEC 0 0 0 GM\nATOM Mn2 Mn 0.0 0.0 0.5\n");
    ASSERT_EQ(out.status, 0) << out.screen;
    const auto block = first_block(out.ks);
    ASSERT_GE(block.size(), 6u);
    const std::string text = control_file(block) + Powder_Lines;
    EXPECT_EQ(read(text), 0) << last_message();
    for (const std::string &m : messages())
        EXPECT_EQ(m.find("Error Reading BAS"), std::string::npos) << m;
    // The basis vectors of the block: per operator (sublattice) and function, from the
    // BASR lines; the BASI lines are zero.
    const auto &b = t::Basis_Functions;
    ASSERT_FALSE(b.re.empty());
    std::vector<std::vector<float>> basr;
    for (const std::string &l : block)
        if (l.rfind("BASR", 0) == 0) {
            std::vector<float> v(9);
            ASSERT_EQ(rt::read_list(l.substr(4), {rt::In(v)}), 0);
            basr.push_back(v);
        }
    ASSERT_EQ(basr.size(), 4u);
    for (int op = 1; op <= 4; ++op)
        for (int fn = 1; fn <= 3; ++fn)
            for (int c = 1; c <= 3; ++c) {
                const float want = basr[static_cast<std::size_t>(op - 1)]
                                       [static_cast<std::size_t>(3 * (fn - 1) + c - 1)];
                EXPECT_EQ(b.re[b.index(c, fn, 1, op)], want) << op << " " << fn << " " << c;
                EXPECT_EQ(b.im[b.index(c, fn, 1, op)], 0.0f);
            }
}

// A two-dimensional irrep on a general position of P 4 2 2 has twelve basis functions,
// their indicators written nine to a line: the engine reads the block whole.
TEST_F(Pcr_Test, OrbisectBlockOfTwelveFunctionsIsReadBack) {
    const auto out = orbisect_test::run_orbisect(
        "SPGR P 4 2 2\nBASIR AXIAL\nKVEC 0 0 0 GM\nATOM Fe Fe 0.1 0.2 0.3\n");
    ASSERT_EQ(out.status, 0) << out.screen;
    const auto block = first_block(out.ks, 12);
    ASSERT_GE(block.size(), 6u);
    EXPECT_EQ(read(control_file(block) + Powder_Lines), 0) << last_message();
    const auto &s = t::Phase_Symmetry[0];
    EXPECT_EQ(s.N_Bas, 12);
    EXPECT_EQ(s.NumOps, 8);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(s.Basis_Indicator[static_cast<std::size_t>(k)], 0) << k;
    const auto &b = t::Basis_Functions;
    ASSERT_FALSE(b.re.empty());
    int op = 0;
    for (const std::string &l : block)
        if (l.rfind("BASR", 0) == 0) {
            ++op;
            std::vector<float> v(36);
            ASSERT_EQ(rt::read_list(l.substr(4), {rt::In(v)}), 0);
            for (int fn = 1; fn <= 12; ++fn)
                for (int c = 1; c <= 3; ++c)
                    EXPECT_EQ(b.re[b.index(c, fn, 1, op)],
                              v[static_cast<std::size_t>(3 * (fn - 1) + c - 1)])
                        << op << " " << fn << " " << c;
        }
    EXPECT_EQ(op, 8);
}
