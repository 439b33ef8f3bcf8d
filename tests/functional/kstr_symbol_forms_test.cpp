// kstr on PbSO4 (neutrons, P n m a) with its space-group line written in the forms users
// type: the full symbol with and without blanks, the group number, the Hall symbol, an
// origin choice of the full symbol that the setting lacks; each refines as the short symbol
// does, the listing naming group 62 and its Hall symbol. An incomplete symbol, and a full
// one whose axes are not the group's, stop the run naming the symbol.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/kstr_run_files.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

using namespace lkrn_kstr_run_files;

const fs::path Example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4n";
const std::string Symbol_Line = "P n m a                  <--Space group symbol";

// The listing's line that starts with the text, empty when there is none.
std::string line_of(const std::string &listing, const std::string &start) {
    const std::size_t at = listing.find(start);
    return at == std::string::npos ? std::string()
                                   : listing.substr(at, listing.find('\n', at) - at);
}

Kstr_Run run_with_symbol(const std::string &line) {
    for (const auto &f : fs::directory_iterator(Example))
        fs::copy_file(f.path(), f.path().filename(), fs::copy_options::overwrite_existing);
    std::string lacking;
    EXPECT_TRUE(edit_control_file("pbso4n.pcr", {{Symbol_Line, line}}, lacking)) << lacking;
    return kstr(fs::current_path(), "pbso4n");
}

} // namespace

TEST(KstrSymbolForms, EveryFormOfTheGroupRefinesAsItsShortSymbol) {
    lkrn_test::Scratch_Dir dir;
    const Kstr_Run plain = run_with_symbol(Symbol_Line);
    ASSERT_EQ(plain.status, 0) << plain.out;
    const std::string fit = line_of(plain.listing, " => Conventional Rietveld");
    ASSERT_FALSE(fit.empty());
    for (const char *line : {"P 21/n 21/m 21/a         <--Space group symbol",
                             "P21/n21/m21/a            <--Space group symbol",
                             "Pnma                     <--Space group symbol",
                             "62                       <--Space group symbol",
                             "HALL -P 2ac 2n           <--Space group symbol"}) {
        SCOPED_TRACE(line);
        const Kstr_Run r = run_with_symbol(line);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(line_of(r.listing, " =>   Number of Space group:"),
                  " =>   Number of Space group:  62");
        EXPECT_EQ(line_of(r.listing, " =>             Hall Symbol:"),
                  " =>             Hall Symbol: -P 2ac 2n");
        EXPECT_EQ(line_of(r.listing, " => Conventional Rietveld"), fit);
    }
    for (const char *symbol : {"P 21/n 21/m", "P 2/n 21/m 21/a", "P 21/n 21/m 2/a", "P n m"}) {
        SCOPED_TRACE(symbol);
        std::string line = symbol;
        line.resize(25, ' ');
        const Kstr_Run r = run_with_symbol(line + "<--Space group symbol");
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.out.find(std::string("space group \"") + symbol + "\""), std::string::npos)
            << r.out;
    }
}
