/*
 * Pins how the size and strain page maps model numbers to list entries, and which table slots a
 * store fills. The record holds several alternative pages that share the same slots: 18 to 32 for
 * strain, 51 to 59 for size. Str, Strain_Model and Size_Model decide which pages are written, and
 * the order of writing decides which one wins where two overlap. The store tests give each page
 * its own number, so the value found in a slot tells which page wrote it.
 */
#include "editor/model/sections/microstructure.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "tests/engine/support/small_model.h"

namespace t = lkrn_engine_tables;
namespace v = lkrn_vosil;

namespace {

TEST(Microstructure_Section_Test, ClassTablesAndTitle) {
    EXPECT_EQ(v::Microstructure_Title(1, 1), "Size / Strain Information: Phase  1   Pattern  1");
    EXPECT_EQ(v::Microstructure_Title(12, 3), "Size / Strain Information: Phase 12   Pattern  3");
    struct Strain_Case {
        int model, entry;
        std::size_t names;
    };
    // Entries count from 1, and 0 means that the model has no class, with an empty name list.
    // Model -2 takes entry 3 between 2 and 3, so from model 3 on the entry is the model plus one:
    // 3 gives 4, 14 gives 15.
    for (const auto &c : {Strain_Case{1, 1, 15},
                          {2, 2, 9},
                          {-2, 3, 9},
                          {3, 4, 6},
                          {5, 6, 4},
                          {7, 8, 4},
                          {12, 13, 3},
                          {14, 15, 2},
                          {-1, 0, 0},
                          {0, 0, 0},
                          {15, 0, 0}}) {
        EXPECT_EQ(v::Strain_Class_Entry(c.model), c.entry) << c.model;
        EXPECT_EQ(v::Strain_Class_Names(c.model).size(), c.names) << c.model;
    }
    // Size classes reopen at the first entry of their row.
    struct Size_Case {
        int model, entry;
        const char *last;
    };
    // A row can span more than one entry, so entries do not follow the model number evenly: 17
    // opens at 4 but 18 at 6, and 19 at 7 but 20 at 9. The last name checks that the whole row is
    // returned.
    for (const auto &c : {Size_Case{22, 1, "Y22-"},
                          {15, 2, "Y44-"},
                          {16, 3, "Y66+"},
                          {17, 4, "K81"},
                          {18, 6, "Y44+"},
                          {19, 7, "Y66-"},
                          {20, 9, "Y43-"},
                          {21, 10, "Y64-"}}) {
        EXPECT_EQ(v::Size_Class_Entry(c.model), c.entry) << c.model;
        EXPECT_EQ(v::Size_Class_Names(c.model).back(), c.last) << c.model;
    }
    EXPECT_EQ(v::Size_Class_Entry(30), 0);
    // Str_Entry counts from 1 and Str_Of_Entry is indexed from 0, hence the minus one. Only listed
    // values may go through here, since an entry of 0 would turn into a huge index.
    for (int str : {0, 1, 2, -1, 3})
        EXPECT_EQ(v::Str_Of_Entry[static_cast<std::size_t>(v::Str_Entry(str) - 1)], str);
    EXPECT_EQ(v::Str_Entry(4), 0);
    EXPECT_EQ(v::Str_Entry(-3), 0);
    for (int sm : {0, 1, -1, -2, -9, 15, 22})
        EXPECT_TRUE(v::Size_Model_Listed(sm)) << sm;
    // These lie just outside the two accepted ranges, -9 to 1 and 15 to 22.
    for (int sm : {-10, 2, 14, 23})
        EXPECT_FALSE(v::Size_Model_Listed(sm)) << sm;
}

using Microstructure_Store_Test = lkrn_test::Small_Model_Test;

float &phase_value(int s) {
    return t::Phase_Param_Table.value(1, s, 1);
}

// Every page of the record given its own mark, so what reaches a slot names its page.
v::Microstructure marked(int str, int strain_model, int size_model) {
    // Starting from a loaded record leaves the fields not marked below at the model's own values.
    // Marks 1 to 4 belong to the strain side and 5 to 7 to the size side; the 2 inside each rule
    // is its fourth number.
    v::Microstructure m = v::Load_Microstructure(1, 1);
    m.str = str;
    m.strain_model = strain_model;
    m.size_model = size_model;
    m.str_coefficients.fill({1.0f, 0.0f});
    m.lorentz = {2.0f, 1.0f};
    m.axial = {0, 0, 1};
    m.additional.fill({3.0f, 0.0f});
    m.quartic.fill({4.0f, 0.0f});
    m.platelet = {1, 1, 0};
    for (auto &r : m.rules)
        r = {1, 0, 0, 2, 0};
    m.rule_sizes.fill({5.0f, 0.0f});
    m.harmonics.fill({6.0f, 0.0f});
    m.general_size.fill({7.0f, 0.0f});
    return m;
}

// The strain models' pages, each with the slots its model holds, Str1-3 last where the Str
// uses them; a Str the list cannot show keeps every strain page.
TEST_F(Microstructure_Store_Test, StrainPagesByModel) {
    struct Case {
        int str, strain_model;
        float s18, s21, s25, s26, s32, axis3;
    };
    // Str1-3 fill 18 to 20, the additional values start at 21 and the quartic ones at 18. Five
    // additional values therefore end at 25 and leave 26 at 0, while twelve reach 32. Six quartic
    // values end at 23, so 25 stays 0; the four of -3mR end at 21, and Str 0 then puts its own
    // three over 18 to 20.
    for (const auto &c : {Case{0, 9, 1, 3, 3, 0, 0, 0}, // 5 additional, Str1-3
                          {2, 0, 0, 3, 3, 3, 3, 0},     // 12 additional
                          {1, 0, 1, 3, 3, 3, 3, 0},     // 12 additional, Str1-3
                          {1, 1, 4, 4, 4, 4, 4, 0},     // the triclinic class: 15 values
                          {-1, 3, 4, 4, 0, 0, 0, 0},    // mmm: 6 values
                          {1, 7, 4, 4, 0, 0, 0, 1},     // -3mR, and the axial vector of model 7
                          {0, 7, 1, 4, 0, 0, 0, 1},     // Str1-3 over -3mR's first three
                          {3, 0, 1, 3, 3, 3, 3, 0},
                          {4, 3, 0, 0, 0, 0, 0, 0}}) {
        // Called by hand for each row, because the expected zeros hold only if the marks of the
        // row before are gone from the tables.
        SetUp();
        v::Store_Microstructure(1, 1, marked(c.str, c.strain_model, 30));
        const auto &h = t::Phase_Header(1);
        EXPECT_EQ(h.Str, c.str);
        EXPECT_EQ(h.Strain_Model, c.strain_model);
        const std::string at =
            "Str " + std::to_string(c.str) + " model " + std::to_string(c.strain_model);
        EXPECT_EQ(phase_value(18), c.s18) << at;
        EXPECT_EQ(phase_value(21), c.s21) << at;
        EXPECT_EQ(phase_value(25), c.s25) << at;
        EXPECT_EQ(phase_value(26), c.s26) << at;
        EXPECT_EQ(phase_value(32), c.s32) << at;
        // The Lorentzian value and its code are stored whatever the model, even for Str 4, which
        // writes no strain page.
        EXPECT_EQ(phase_value(33), 2.0f) << at;
        EXPECT_EQ(t::Phase_Param_Table.code(1, 33, 1), 1.0f) << at;
        EXPECT_EQ(t::Microstrain_Axis(1)[2], c.axis3) << at;
        EXPECT_EQ(phase_value(57), 0.0f) << at; // Size-Model 30 keeps its slots
        TearDown();
    }
}

// The size models' pages, the generalized size over them where the Str uses it.
TEST_F(Microstructure_Store_Test, SizePagesByModel) {
    struct Case {
        int str, size_model;
        float s51, s53, s57, s59, rule3_n4, platelet1;
    };
    // Rule sizes fill one slot per rule from 51: model -2 stops at 52, so 53 is 0, and -9 runs to
    // 59. With Str 2 and model 15 the harmonics fill 51 to 59 first and the generalized size then
    // covers 51 to 56, which leaves 6 in 57 and 59.
    for (const auto &c : {Case{0, 1, 0, 0, 0, 0, 0, 1},
                          {0, -1, 0, 0, 0, 0, 0, 1},
                          {0, -2, 5, 0, 0, 0, 0, 0}, // two rules and their sizes
                          {0, -9, 5, 5, 5, 5, 2, 0},
                          {0, 15, 6, 6, 6, 6, 0, 0}, // 9 harmonics
                          {0, 17, 6, 6, 0, 0, 0, 0}, // K00 to K81
                          {2, 15, 7, 7, 6, 6, 0, 0}, // generalized size over 51..56
                          {-1, 0, 7, 7, 0, 0, 0, 0},
                          {3, 30, 7, 7, 0, 0, 0, 0}, // an unlisted model keeps its pages
                          {0, 30, 0, 0, 0, 0, 0, 0}}) {
        SetUp();
        v::Store_Microstructure(1, 1, marked(c.str, 0, c.size_model));
        EXPECT_EQ(t::Phase_Header(1).Size_Model, c.size_model);
        const std::string at =
            "Str " + std::to_string(c.str) + " size " + std::to_string(c.size_model);
        EXPECT_EQ(phase_value(51), c.s51) << at;
        EXPECT_EQ(phase_value(53), c.s53) << at;
        EXPECT_EQ(phase_value(57), c.s57) << at;
        EXPECT_EQ(phase_value(59), c.s59) << at;
        EXPECT_EQ(t::Size_Conditions(1)[2].n[3], c.rule3_n4) << at;
        EXPECT_EQ(t::Platelet_Needle_Vector(1)[0], c.platelet1) << at;
        TearDown();
    }
}

// Storing what was loaded changes nothing, the vectors' fourth components included.
TEST_F(Microstructure_Store_Test, LoadedRecordStoresBackUnchanged) {
    auto &h = t::Phase_Header(1);
    h.Str = 0;
    h.Strain_Model = 9;
    h.Size_Model = -3;
    for (int s = 18; s <= 59; ++s)
        phase_value(s) = 0.01f * static_cast<float>(s);
    t::Microstrain_Axis(1) = {1, 2, 3, 4};
    t::Size_Conditions(1)[1].n = {1, -1, 0, 3, 2};
    const v::Microstructure m = v::Load_Microstructure(1, 1);
    // Pages are loaded even when the current models do not use them. Each slot holds a hundredth
    // of its number, so index 14 from slot 18 reads 0.32 and index 8 from slot 51 reads 0.59.
    EXPECT_EQ(m.quartic[14].value, 0.32f);
    EXPECT_EQ(m.harmonics[8].value, 0.59f);
    v::Store_Microstructure(1, 1, m);
    for (int s = 18; s <= 59; ++s)
        EXPECT_EQ(phase_value(s), 0.01f * static_cast<float>(s)) << s;
    EXPECT_EQ(t::Microstrain_Axis(1)[3], 4.0f);
    EXPECT_EQ(t::Size_Conditions(1)[1].n[4], 2.0f);
    EXPECT_EQ(h.Size_Model, -3);
}

} // namespace
