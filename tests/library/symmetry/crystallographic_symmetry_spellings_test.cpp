// Space-group symbols as users write them, against the operators gemmi and cctbx read
// from the same texts (tests/data/symmetry/symbol_spellings.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/library/symmetry/symmetry_test_support.h"

namespace sym = lkrn_crystallographic_symmetry;

namespace {

struct Spelling {
    std::string text, gemmi, cctbx; // set ids, "-" for a refusal
};

struct Spellings {
    std::map<std::string, std::string> sets; // id -> sorted op keys joined by ';'
    std::vector<Spelling> texts;
};

Spellings load() {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/symmetry/symbol_spellings.txt");
    Spellings s;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        auto f = symmetry_test::split(line, '|');
        if (f.at(0) == "S")
            s.sets[f.at(1)] = f.at(2);
        else
            s.texts.push_back({f.at(1), f.at(2), f.at(3)});
    }
    return s;
}

// The fixture's key of an operator: rotation entries as "-", "0", "1", translations in
// 24ths as base-24 digits.
std::string operator_key(const sym::Symmetry_Operator_Type &op) {
    static const char digits[] = "0123456789abcdefghijklmn";
    std::string k;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            k += "-01"[op.Rot(i, j) + 1];
    for (int i = 0; i < 3; ++i) {
        long v = std::lround(static_cast<double>(op.Tr[i]) * 24.0) % 24;
        k += digits[v < 0 ? v + 24 : v];
    }
    return k;
}

// The operators in the layout of the settings fixture: 9 rotation entries, 3 translations
// in 24ths, sorted.
std::vector<std::string> settings_ops_of(const sym::Space_Group_Type &g) {
    std::vector<std::string> out;
    for (const sym::Symmetry_Operator_Type &op : g.SymOp) {
        std::string k;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                k += std::to_string(op.Rot(i, j)) + " ";
        for (int i = 0; i < 3; ++i) {
            long v = std::lround(static_cast<double>(op.Tr[i]) * 24.0) % 24;
            k += std::to_string(v < 0 ? v + 24 : v) + (i < 2 ? " " : "");
        }
        out.push_back(k);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The text without its suffix, blanks and underscores, in upper case.
std::string base_key(const std::string &text) {
    std::string k;
    for (char c : text.substr(0, text.find(':')))
        if (c != ' ' && c != '_')
            k += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return k;
}

std::string ops_of(const sym::Space_Group_Type &g) {
    std::set<std::string> keys;
    for (const sym::Symmetry_Operator_Type &op : g.SymOp)
        keys.insert(operator_key(op));
    std::string joined;
    for (const std::string &k : keys)
        joined += (joined.empty() ? "" : ";") + k;
    return joined;
}

} // namespace

// Every spelling builds the operators of the group it names, or is refused where both
// peers refuse it. Where the peers differ (the default origin choice: gemmi takes choice
// 1, cctbx and the settings table choice 2) cctbx is the reference. Settings of the table
// that neither peer knows ("B 1 21/m 1", "P m n b:1") build their row, checked against
// gemmi's operators of the row's Hall symbol.
TEST(SymbolSpellings, BuildTheGroupTheyNameOrAreRefused) {
    const Spellings s = load();
    std::map<std::string, symmetry_test::Reference> rows;
    for (const symmetry_test::Reference &r : symmetry_test::load_settings())
        rows.emplace(r.hm, r);
    ASSERT_GT(s.texts.size(), 4000u);
    int refused = 0;
    for (const Spelling &t : s.texts) {
        sym::Space_Group_Type g;
        sym::Set_SpaceGroup(t.text, g);
        const std::string want = t.cctbx != "-" ? t.cctbx : t.gemmi;
        if (want == "-" && sym::ERR_Symm) {
            EXPECT_FALSE(sym::ERR_Symm_Mess.empty()) << t.text;
            ++refused;
            continue;
        }
        if (want == "-") {
            std::string hm = g.HM_Symbol;
            for (char &c : hm)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            auto row = rows.find(hm);
            ASSERT_TRUE(row != rows.end()) << '"' << t.text << "\" built " << g.HM_Symbol;
            EXPECT_EQ(base_key(t.text), base_key(hm)) << t.text;
            EXPECT_EQ(settings_ops_of(g), row->second.ops) << t.text;
            continue;
        }
        ASSERT_FALSE(sym::ERR_Symm) << '"' << t.text << "\": " << sym::ERR_Symm_Mess;
        EXPECT_EQ(ops_of(g), s.sets.at(want)) << '"' << t.text << "\" built " << g.HM_Symbol;
    }
    EXPECT_GT(refused, 0);
}

// A text that is a Hall symbol of the table keeps that meaning although its blank-free
// form spells an HM symbol of another group; without blanks it is the HM symbol.
TEST(SymbolSpellings, TableHallSymbolsComeBeforeSpellings) {
    const std::pair<const char *, int> cases[] = {
        {"P 6 2", 177}, {"P62", 171}, {"P 3 2", 149}, {"P32", 145}, {"P 2", 3}};
    for (const auto &[text, number] : cases) {
        sym::Space_Group_Type g;
        sym::Set_SpaceGroup(text, g);
        ASSERT_FALSE(sym::ERR_Symm) << text << sym::ERR_Symm_Mess;
        EXPECT_EQ(g.Number, number) << text;
    }
}

// The forms users type and programs write (full and short HM symbols with and without
// blanks and suffixes, "e" glides, Hall symbols with and without an origin shift) build the
// operators cctbx or gemmi give them; a form of a table setting carries that setting's
// number and Hall symbol; an incomplete symbol is refused by name
// (tests/data/symmetry/symbol_forms.txt).
TEST(SymbolSpellings, FormsBuildTheirSettingWithItsNumber) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/symmetry/symbol_forms.txt");
    std::map<std::string, std::string> sets;
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto f = symmetry_test::split(line, '|');
        if (f.at(0) == "S") {
            sets[f.at(1)] = f.at(2);
            continue;
        }
        const std::string &kind = f.at(1), &text = f.at(2), &set = f.at(3);
        const int number = std::stoi(f.at(4));
        ++cases;
        // A Hall symbol is read as one: "P 2" as a Hall symbol is P 1 1 2, as an HM one P 1 2 1.
        const bool hall = kind.rfind("hall", 0) == 0;
        sym::Space_Group_Type g;
        sym::Set_SpaceGroup(text, g, nullptr, std::nullopt,
                            hall ? std::optional<std::string_view>("HAL") : std::nullopt);
        if (set == "-") {
            EXPECT_TRUE(sym::ERR_Symm) << '"' << text << "\" built " << g.HM_Symbol;
            EXPECT_NE(sym::ERR_Symm_Mess.find(text), std::string::npos)
                << text << ":" << sym::ERR_Symm_Mess;
            continue;
        }
        ASSERT_FALSE(sym::ERR_Symm) << kind << " \"" << text << "\": " << sym::ERR_Symm_Mess;
        EXPECT_EQ(ops_of(g), sets.at(set)) << kind << " \"" << text << "\"";
        // a shifted origin is a setting the table may lack: number 0 there
        if (kind != "hall-shift" || g.Number != 0) {
            EXPECT_EQ(g.Number, number) << kind << " \"" << text << "\"";
        }
        if (g.Number > 0) {
            EXPECT_FALSE(g.Hall_Symbol.empty()) << text;
            sym::Space_Group_Type again;
            sym::Set_SpaceGroup(g.Hall_Symbol, again, nullptr, std::nullopt, "HAL");
            EXPECT_EQ(ops_of(again), ops_of(g)) << text << " -> " << g.Hall_Symbol;
        }
    }
    EXPECT_GT(cases, 2000);
}
