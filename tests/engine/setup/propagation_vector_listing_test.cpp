// The propagation vectors of a phase at set-up: whether -k is equivalent to k
// (2k on the reciprocal lattice of the centred cell, decided here by hand),
// the listing of plain and augmented lists, and the structure factors' copy,
// which must follow Kvec_Param_Table when the cycles shift the vectors.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/propagation_vectors.h"
#include "engine/model/run_state.h"
#include "engine/setup/phase_steps.h"
#include "engine/setup/propagation_vector_listing.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/engine/support/reflection_run.h"

namespace {

namespace t = lkrn_engine_tables;
namespace sp = lkrn_setup_phases;

using K = std::array<float, 3>;

std::vector<std::string> vector_listing_lines(const std::string &text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

class Propagation_Vector_Setup : public testing::Test {
protected:
    void SetUp() override {
        lkrn_test::start_small_run(400, 200, 1);
        lkrn_run_state::Reset_Run_State();
        t::Nph = 1;
    }
    void TearDown() override { lkrn_test::end_small_run(); }

    // Phase 1 in the group of the symbol with the vectors as the reader and
    // the doubling of a negative list leave them.
    static void phase(std::string_view symbol, const std::vector<K> &ks, char mark,
                      const std::vector<K> &codes = {}) {
        auto &h = t::Phase_Header[0];
        h.Nvk = static_cast<int>(ks.size());
        h.Nvk_Mark = mark;
        h.Jbt = 1;
        h.Nat = 0;
        lkrn_crystallographic_symmetry::Set_SpaceGroup(symbol, t::Phase_Symmetry[0].Space_Group);
        auto &kv = t::Kvec_Param_Table;
        for (std::size_t j = 0; j < ks.size(); ++j)
            for (int c = 1; c <= 3; ++c) {
                kv.value(1, static_cast<int>(j) + 1, c) = ks[j][static_cast<std::size_t>(c - 1)];
                kv.code(1, static_cast<int>(j) + 1, c) =
                    j < codes.size() ? codes[j][static_cast<std::size_t>(c - 1)] : 0.0f;
            }
    }
    static std::vector<std::string> listing() {
        return vector_listing_lines(lkrn_test::unit_contents(7));
    }
};

} // namespace

TEST_F(Propagation_Vector_Setup, MinusKEquivalenceFollowsTheCentredLattice) {
    // By hand: -k ~ k when 2k is a vector of the lattice's reciprocal lattice.
    const struct {
        const char *symbol;
        K k;
        int equivalent;
    } cases[] = {
        {"P 1", {0.5f, 0.0f, 0.0f}, 1},      {"P 1", {0.3f, 0.0f, 0.0f}, 0},
        {"P 1", {0.5f, 0.5f, 0.5f}, 1},      {"F m -3 m", {0.5f, 0.5f, 0.5f}, 1},
        {"F m -3 m", {0.5f, 0.0f, 0.0f}, 0}, // 2k = (1 0 0): mixed indices, not on F*
        {"I m m m", {0.5f, 0.5f, 0.5f}, 0},  // 2k = (1 1 1): h + k + l odd, not on I*
        {"I m m m", {0.5f, 0.5f, 0.0f}, 1},  {"C m c m", {0.5f, 0.5f, 0.0f}, 1},
        {"C m c m", {0.5f, 0.0f, 0.0f}, 0}, // 2k = (1 0 0): h + k odd
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.symbol) + " k = " + std::to_string(c.k[0]) + " " +
                     std::to_string(c.k[1]) + " " + std::to_string(c.k[2]));
        phase(c.symbol, {c.k}, 'N');
        sp::Propagation_Vector_Listing(1);
        ASSERT_EQ(t::Minus_K_Equivalent[0].size(), 1u);
        EXPECT_EQ(t::Minus_K_Equivalent[0][0], c.equivalent);
    }
}

TEST_F(Propagation_Vector_Setup, PlainListIsCountedAndListedWithItsCodes) {
    phase("P 1", {{0.5f, 0.0f, 0.25f}}, 'N', {{0.0f, 0.0f, 31.0f}});
    sp::Propagation_Vector_Listing(1);
    const std::vector<std::string> want = {
        "",
        " => Number of propagation vectors [K] =   1",
        " => Vector [K]:   1  0.5000  0.0000  0.2500",
        "          Code:   1    0.00    0.00   31.00",
    };
    EXPECT_EQ(listing(), want);
    const auto &pv = t::Propagation_Vectors[0];
    EXPECT_EQ(pv.Nvk, 1);
    EXPECT_EQ(pv.Mark, 'N');
    ASSERT_EQ(pv.k.size(), 1u);
    EXPECT_EQ(pv.k[0][2], 0.25f);
}

TEST_F(Propagation_Vector_Setup, AugmentedListMarksOppositesEquivalentToTheirVector) {
    // Given -2: k1 general, k2 = (1/2 1/2 0); the doubling appended -k1, -k2.
    // -k2 ~ k2 adds nothing and is listed as not used; -k1 is a vector of its own.
    phase("P 1",
          {{0.3f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.3f, 0.0f, 0.0f}, {-0.5f, -0.5f, 0.0f}}, 'Y');
    sp::Propagation_Vector_Listing(1);
    EXPECT_EQ(t::Minus_K_Equivalent[0], (std::vector<int>{0, 1, 0, 1}));
    const std::vector<std::string> want = {
        "",
        " => The list of [K] vectors has been augmented with [-K]",
        "",
        "",
        " => Number of propagation vectors [K]+[-K] =   4 -> The effective number may be lower if "
        "some Ks are equivalent to -K",
        " => Vector [K]:   1  0.3000  0.0000  0.0000",
        "          Code:   1    0.00    0.00    0.00",
        " => Vector [K]:   2  0.5000  0.5000  0.0000",
        "          Code:   2    0.00    0.00    0.00",
        " => Vector [K]:   3 -0.3000  0.0000  0.0000",
        "          Code:   3    0.00    0.00    0.00",
        " => Vector [K]:   4 -0.5000 -0.5000  0.0000 -> Not used (eq. to a previous k-vector)",
        "          Code:   4    0.00    0.00    0.00",
    };
    EXPECT_EQ(listing(), want);
    EXPECT_EQ(t::Propagation_Vectors[0].Nvk, 4);
    EXPECT_EQ(t::Propagation_Vectors[0].Mark, 'Y');
}

TEST_F(Propagation_Vector_Setup, NoVectorsListNothingAndLeaveEmptyTables) {
    phase("P 1", {}, 'N');
    t::Minus_K_Equivalent[0] = {1, 1};
    t::Propagation_Vectors[0].k.assign(2, {});
    sp::Propagation_Vector_Listing(1);
    EXPECT_TRUE(listing().empty());
    EXPECT_TRUE(t::Minus_K_Equivalent[0].empty());
    EXPECT_TRUE(t::Propagation_Vectors[0].k.empty());
    EXPECT_EQ(t::Propagation_Vectors[0].Nvk, 0);
}

TEST_F(Propagation_Vector_Setup, CopyFollowsShiftedVectorsAndKeepsIntegralMarks) {
    // Two atoms: the magnetic one names vector 2, the other (Mag 0) vector 1.
    phase("P 1", {{0.1f, 0.0f, 0.0f}, {0.2f, 0.0f, 0.0f}}, 'N');
    t::Phase_Header[0].Nat = 2;
    t::Mag[0] = 1;
    t::Vek[0] = 2;
    t::Mag[1] = 0;
    t::Vek[1] = 1;
    sp::Propagation_Vector_Listing(1);
    EXPECT_EQ(t::Propagation_Vectors[0].Integral, (std::vector<int>{0, 1}));
    // A cycle shifted k2: the next refresh hands it over, marks untouched.
    t::Kvec_Param_Table.value(1, 2, 1) = 0.2125f;
    lkrn_propagation_vectors::Refresh_All_Propagation_Vectors();
    EXPECT_EQ(t::Propagation_Vectors[0].k[1][0], 0.2125f);
    EXPECT_EQ(t::Propagation_Vectors[0].Integral, (std::vector<int>{0, 1}));
    t::Mag[0] = 0;
    t::Vek[0] = 0;
    t::Vek[1] = 0;
}
