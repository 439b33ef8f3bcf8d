// Every table the model's headers declare with a phase, atom or pattern
// extent is in the registry: a table added to the model without its line
// there would keep stale entries through a phase or pattern deletion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/table_registry.h"

namespace tr = lkrn_table_registry;

namespace {

// Declarations "inline <type> Name{}, Other;" whose type has one of the
// model's phase, atom or pattern extents.
std::vector<std::string> declared_tables(const std::filesystem::path &header) {
    std::ifstream in(header);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    static const char *const extents[] = {
        "Max_Phases",          "Max_Atoms",     "Max_Patterns",   "Max_Irf_Patterns",
        "Phase_Ints",          "Phase_Flags",   "Pattern_Ints",   "Pattern_Reals",
        "Pattern_Pairs",       "Pattern_Flags", "Pattern_Counts", "Phase_Pattern_Values",
        "Phase_Pattern_Table", "Irf_Columns"};
    const auto has_extent = [](const std::string &decl) {
        for (const char *e : extents)
            if (decl.find(e) != std::string::npos)
                return true;
        return false;
    };
    // The identifier that opens an item ("Name{}", "Name = ...", "Name").
    const auto item_name = [](const std::string &item) {
        std::size_t a = item.find_first_not_of(" \n");
        std::size_t b = a;
        while (b < item.size() &&
               (std::isalnum(static_cast<unsigned char>(item[b])) || item[b] == '_'))
            ++b;
        return a == std::string::npos ? std::string() : item.substr(a, b - a);
    };
    std::vector<std::string> names;
    std::size_t at = 0;
    while ((at = text.find("\ninline ", at)) != std::string::npos) {
        const std::size_t end = text.find(';', at);
        std::string decl = text.substr(at + 8, end - at - 8);
        at = end;
        if (decl.rfind("constexpr", 0) == 0 || decl.find('(') != std::string::npos ||
            !has_extent(decl))
            continue;
        // The names follow the type's closing '>' (or the type's last word).
        std::size_t split = decl.rfind('>');
        std::string list = split == std::string::npos ? decl : decl.substr(split + 1);
        if (split == std::string::npos) {
            const std::size_t sp = decl.find(' ');
            list = decl.substr(sp + 1);
        }
        std::stringstream items(list);
        std::string item;
        while (std::getline(items, item, ','))
            if (const std::string n = item_name(item); !n.empty())
                names.push_back(n);
    }
    return names;
}

std::string leaf(std::string_view name) {
    std::string s(name);
    if (const auto c = s.rfind("::"); c != std::string::npos)
        s = s.substr(c + 2);
    if (const auto d = s.find('.'); d != std::string::npos)
        s = s.substr(0, d);
    return s;
}

} // namespace

TEST(Registry_Coverage, EveryPhaseAtomAndPatternTableOfTheModelIsRegistered) {
    std::set<std::string> registered;
    for (const auto &table : tr::Phase_Tables())
        registered.insert(leaf(table.name));
    for (const auto &table : tr::Pattern_Tables())
        registered.insert(leaf(table.name));
    // Run-level values and tables with no phase, atom or pattern index.
    const std::set<std::string> not_indexed = {"Plot_Pattern", "Pattern_Limit"};
    const auto model = std::filesystem::path(LATKERN_TEST_DATA) / ".." / ".." / "engine" / "model";
    int headers = 0;
    std::vector<std::string> missing;
    for (const auto &entry : std::filesystem::directory_iterator(model)) {
        if (entry.path().extension() != ".h")
            continue;
        ++headers;
        for (const auto &n : declared_tables(entry.path()))
            if (!registered.count(n) && !not_indexed.count(n))
                missing.push_back(entry.path().filename().string() + ": " + n);
    }
    EXPECT_GT(headers, 10);
    EXPECT_TRUE(missing.empty()) << testing::PrintToString(missing);
    // The scan itself finds the tables it must.
    const auto found = declared_tables(model / "engine_tables.h");
    for (const char *n :
         {"Job", "Anm", "Mag", "Species_Index", "Excluded_High", "Form_Factor_Tables"})
        EXPECT_NE(std::find(found.begin(), found.end(), n), found.end()) << n;
}
