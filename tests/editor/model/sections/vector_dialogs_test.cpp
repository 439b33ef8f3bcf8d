#include "editor/model/sections/vector_dialogs.h"

#include <gtest/gtest.h>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "tests/engine/support/small_model.h"

namespace t = lkrn_engine_tables;
namespace v = lkrn_vosil;

namespace {

using Vector_Dialogs_Test = lkrn_test::Small_Model_Test;

// With -k the model holds each vector twice: half of Nvk is shown, twice the rows stored.
TEST_F(Vector_Dialogs_Test, MinusKHalvesAndDoublesTheCount) {
    auto &h = t::Phase_Header(1);
    h.Nvk = 4;
    h.Nvk_Mark = 'Y';
    t::Kvec_Param_Table.value(1, 2, 3) = 0.5f;
    t::Kvec_Param_Table.code(1, 2, 3) = 21.0f;
    v::Propagation_Vectors k = v::Load_Propagation_Vectors(1);
    EXPECT_TRUE(k.minus_k);
    ASSERT_EQ(k.values.size(), 2u);
    EXPECT_EQ(k.values[1][2], 0.5f);
    EXPECT_EQ(k.codes[1][2], 21.0f);

    k.values.push_back({0.25f, 0.0f, 0.0f});
    k.codes.push_back({1.0f, 0.0f, 0.0f});
    v::Store_Propagation_Vectors(1, k);
    EXPECT_EQ(h.Nvk, 6);
    EXPECT_FLOAT_EQ(t::Kvec_Param_Table.value(1, 3, 1), 0.25f);
    k.minus_k = false;
    v::Store_Propagation_Vectors(1, k);
    EXPECT_EQ(h.Nvk, 3);
    EXPECT_EQ(h.Nvk_Mark, 'N');
}

// As many vectors as the model holds, or a count out of range, load as what the dialog shows.
TEST_F(Vector_Dialogs_Test, CountsBeyondTheDialogAreCut) {
    auto &h = t::Phase_Header(1);
    h.Nvk = t::Max_Kvectors;
    h.Nvk_Mark = 'N';
    EXPECT_EQ(v::Load_Propagation_Vectors(1).values.size(), std::size_t(v::Max_Shown_Kvectors));
    h.Nvk = -2;
    EXPECT_TRUE(v::Load_Propagation_Vectors(1).values.empty());
    h.Nvk = 0;
    h.Nvk_Mark = 'Y';
    EXPECT_FALSE(v::Load_Propagation_Vectors(1).minus_k);
}

// MORE carries the micro-absorption in its lowest bit; switched off the coefficients stay.
TEST_F(Vector_Dialogs_Test, MicroabsorptionSwitchesTheLowestBitOfMore) {
    const struct {
        int more;
        bool active;
        int after;
    } cases[] = {{0, true, 1},  {2, true, 3},  {1, true, 1},
                 {3, false, 2}, {1, false, 0}, {2, false, 2}};
    for (const auto &c : cases) {
        t::MORE(1) = c.more;
        t::Pattern_Globals.value(1, 10) = 0.7f;
        v::Microabsorption m = v::Load_Microabsorption(1);
        EXPECT_EQ(m.active, c.more == 1 || c.more == 3) << c.more;
        m.active = c.active;
        m.values[0] = 0.4f;
        v::Store_Microabsorption(1, m);
        EXPECT_EQ(t::MORE(1), c.after) << c.more << " " << c.active;
        EXPECT_FLOAT_EQ(t::Pattern_Globals.value(1, 10), c.active ? 0.4f : 0.7f);
    }
}

} // namespace
