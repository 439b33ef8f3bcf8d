// Every mutable item that the model's headers, and the reader's and the codewords' headers,
// declare is held by the save's read-back: an item added to a header and left out of the list
// would keep what the text read back put in it, and the editor's model would change with a
// save.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path Root = fs::path(LATKERN_TEST_DATA) / ".." / "..";

std::string text_of(const fs::path &file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool identifier_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The items of the declarations "inline <type> Name{}, Other = 1;": not the constants, the
// functions or the references, nor what a detail namespace declares (the tests' knobs).
std::vector<std::string> declared_items(const std::string &text) {
    std::vector<std::string> names;
    std::size_t at = 0;
    while ((at = text.find("\ninline ", at)) != std::string::npos) {
        const std::size_t end = text.find(';', at);
        const std::string decl = text.substr(at + 8, end - at - 8);
        const std::size_t open_detail = text.rfind("namespace detail {", at);
        const bool in_detail = open_detail != std::string::npos &&
                               text.find("} // namespace detail", open_detail) > at;
        at = end;
        const std::string type_and_name = decl.substr(0, decl.find_first_of("=("));
        // A function has a body; an item may be built by a call ("Name(16)") but has none.
        const bool function =
            decl.find('(') < decl.find('=') && decl.find('{') != std::string::npos;
        if (decl.rfind("constexpr", 0) == 0 || function ||
            type_and_name.find('&') != std::string::npos || in_detail)
            continue;
        // Split at the commas outside brackets; the first item carries the type.
        std::vector<std::string> items{""};
        int depth = 0;
        for (char c : decl) {
            depth += (c == '<' || c == '(' || c == '{') - (c == '>' || c == ')' || c == '}');
            if (c == ',' && depth == 0)
                items.emplace_back();
            else
                items.back() += c;
        }
        for (std::size_t k = 0; k < items.size(); ++k) {
            std::string item = items[k].substr(0, items[k].find_first_of("={("));
            while (!item.empty() && !identifier_char(item.back()))
                item.pop_back();
            std::size_t b = item.size();
            while (b > 0 && identifier_char(item[b - 1]))
                --b;
            if (b < item.size())
                names.push_back(item.substr(b));
        }
    }
    return names;
}

// How often the text names the item qualified ("t::Nph", "g::Run_File_Names"): two headers
// may declare one name in their own namespaces.
int times_named(const std::string &text, const std::string &name) {
    int n = 0;
    for (std::size_t at = 0; (at = text.find("::" + name, at)) != std::string::npos; ++at) {
        const std::size_t after = at + 2 + name.size();
        n += after >= text.size() || !identifier_char(text[after]);
    }
    return n;
}

} // namespace

TEST(Held_Items_Test, EveryDeclaredItemIsHeldByTheReadBack) {
    struct Case {
        const char *headers;
        const char *holder;
        std::size_t at_least; // the folder (or header) declares that many at the least
    };
    const Case cases[] = {
        {"engine/model", "engine/model/model_copy.cpp", 300},
        {"engine/control_file", "editor/control_file/editor_save.cpp", 5},
        // The control file's record writer, shared with the search's writer below it.
        {"library/runtime/control_records.h", "editor/control_file/editor_save.cpp", 2},
        // The no-atom-derivatives flag is the model's own (a reference here, held above).
        {"engine/codes", "editor/control_file/editor_save.cpp", 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.headers);
        const std::string holder = text_of(Root / c.holder);
        ASSERT_FALSE(holder.empty());
        std::map<std::string, int> declared;
        std::vector<fs::path> headers;
        if (fs::is_regular_file(Root / c.headers))
            headers.push_back(Root / c.headers);
        else
            for (const auto &f : fs::directory_iterator(Root / c.headers))
                if (f.path().extension() == ".h")
                    headers.push_back(f.path());
        for (const fs::path &h : headers)
            for (const std::string &name : declared_items(text_of(h)))
                ++declared[name];
        for (const auto &[name, times] : declared)
            EXPECT_GE(times_named(holder, name), times) << name << " is not held";
        EXPECT_GE(declared.size(), c.at_least);
    }
}

// The parse itself, on declarations of each form the headers use.
TEST(Held_Items_Test, TheParseFindsEachFormOfDeclaration) {
    const std::string text = "\ninline int Nph = 0, Dum = 0, Ias = 0;"
                             "\ninline Numbered<int, Max_Atoms> N_t{}, Spc{};"
                             "\ninline std::vector<int> Numbers =\n    zeroed<int>(Slots * Max);"
                             "\ninline constexpr int Max_Phases = 16;"
                             "\ninline float &Table::multiplier(int a) { return x[a]; }"
                             "\ninline auto &Alias = Other;"
                             "\ninline std::vector<Kind>\n    Built(static_cast<std::size_t>(16));"
                             "\nnamespace detail {\ninline int Knob = 1;\n} // namespace detail"
                             "\ninline std::array<std::array<float, 4>, 3> Cell{};";
    EXPECT_EQ(declared_items(text), (std::vector<std::string>{"Nph", "Dum", "Ias", "N_t", "Spc",
                                                              "Numbers", "Built", "Cell"}));
}
