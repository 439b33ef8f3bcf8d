#include "engine/control_file/pcr_comments.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "library/runtime/text_units.h"
#include "library/runtime/units.h"

namespace pcom = lkrn_pcr_comments;
namespace rt = lkrn_runtime;

namespace {

std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

std::string joined(const std::vector<std::string> &v) {
    std::string t;
    for (const std::string &l : v)
        t += l + "\n";
    return t;
}

// The comments of read put into written, the file read from a unit as the reader reads it.
std::string merged(const std::string &read, const std::string &written) {
    const int unit = rt::free_unit(30);
    EXPECT_EQ(rt::open_text_unit(unit, read), 0);
    pcom::Keep_Input_Lines(unit);
    std::string first;
    EXPECT_EQ(rt::read_record(unit, first), 0); // rewound for the reader
    EXPECT_EQ(first, lines(read)[0]);
    rt::close_unit(unit);
    const std::string out = joined(pcom::With_User_Comments(lines(written)));
    pcom::Forget_Input_Lines();
    return out;
}

} // namespace

// A remark goes back beside the data line and the heading it stood beside, whatever the writer
// changed around it, and a remark after a line's values after the same values; the writer's
// headings, of this file or of another configuration, are not doubled; blank lines are not
// kept.
TEST(Pcr_Comments, UserCommentsGoBackWhereTheyStood) {
    struct Case {
        const char *what, *read, *written, *expected;
    };
    const Case cases[] = {
        {"values changed",
         "title\n! mine, after the title\n!Nph Dum\n 1 0\n! mine, under the line\n   # and this\n"
         "!Job Npr\n 1 7\n! mine, at the end\n",
         "title\n! Current global Chi2 (Bragg contrib.) =      5.133\n!Nph Dum\n 1 0\n"
         "!Job Npr\n 1 8\n",
         "title\n! Current global Chi2 (Bragg contrib.) =      5.133\n! mine, after the title\n"
         "!Nph Dum\n 1 0\n! mine, under the line\n   # and this\n!Job Npr\n 1 8\n"
         "! mine, at the end\n"},
        {"between a heading and its line", "title\n!Job Npr\n! mine\n 1 7\n",
         "title\n!\n!Job Npr\n 1 8\n", "title\n!\n!Job Npr\n! mine\n 1 8\n"},
        // Two background sets read, four written: the remark stays above the next heading,
        // where the reader does not take it for a missing set.
        {"records added", "t\n  1.0 2.0\n  0.0 0.0\n! mine\n!----\nPbSO4\n",
         "t\n  1.5 2.5\n  0.0 0.0\n  0.0 0.0\n  0.0 0.0\n!----\nPbSO4\n",
         "t\n  1.5 2.5\n  0.0 0.0\n  0.0 0.0\n  0.0 0.0\n! mine\n!----\nPbSO4\n"},
        {"a record rewritten and one dropped", "t\nPbSO4\n! mine\n  5 0 2\n!Nat\n 5\n",
         "t\nPbSO4 FIX xyz\n!Nat\n 5\n", "t\nPbSO4 FIX xyz\n! mine\n!Nat\n 5\n"},
        // The writer's own remark on a line stands; the title is the writer's as it is.
        {"remarks after the values",
         "t ! x\n!Job Npr\n 1 7   ! seven terms\nPBSO4.CWN  ! neutron\n 1 2  !-> Patt#: 1 mine\n",
         "t ! x\n!Job Npr\n 1 8   \nPBSO4.CWN\n 1 2  !-> Patt#: 1\n",
         "t ! x\n!Job Npr\n 1 8  ! seven terms\nPBSO4.CWN  ! neutron\n 1 2  !-> Patt#: 1\n"},
        // A one-pattern file written in the multi-pattern layout: the header is read line by
        // line, and a "#" line there would end the title's comments before the NPATT line.
        {"into the multi-pattern header",
         "t\n! mine\n# and mine\n!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry "
         "Uni Cor Opt Aut\n 1 7 1\n",
         "t\nNPATT      1       1\nW_PAT   1.000\n!Nph Dum\n 1 0\n!Job Npr\n 1 7 0 0\n",
         "t\n! mine\nNPATT      1       1\nW_PAT   1.000\n# and mine\n!Nph Dum\n 1 0\n!Job "
         "Npr\n 1 7 0 0\n"},
        // The block a remark stood in is gone (a phase deleted) and lines of its shape stand
        // elsewhere, inside a block read line by line: the remark goes before the next heading.
        {"its block gone",
         "t\n!Nat\n 2\nP n m a\n! mine\n  0.1 0.2\n  0.3 0.4\n!----\nB\n!Nat\n 1\n",
         "t\n!Back\n  0.0 0.0\n  0.0 0.0\n  0.0 0.0\n!----\nB\n!Nat\n 1\n",
         "t\n!Back\n  0.0 0.0\n  0.0 0.0\n  0.0 0.0\n! mine\n!----\nB\n!Nat\n 1\n"},
        // The block of a magnetic space group is written back as it was read, its comments
        // and its lines padded: they are not the writer's headings, and a remark of theirs
        // elsewhere in the file stands.
        {"a magnetic space-group block",
         "t\n!Nat\n 1\nP n' m a'  number: 62.448   <--Magnetic Space group symbol\n"
         "! moment 3 muB\n!Nsym Cen N_Clat N_Ant\n  4   2   0   0\nSYMM x,y,z,+1\n!Atom\n"
         "Mn 0.1\n! moment 2 muB\n!----\n",
         "t\n!Nat\n 1\nP n' m a'  number: 62.448   <--Magnetic Space group symbol    \n"
         "! moment 3 muB    \n!Nsym Cen N_Clat N_Ant    \n  4   2   0   0    \n"
         "SYMM x,y,z,+1    \n!Atom\nMn 0.2\n!----\n",
         "t\n!Nat\n 1\nP n' m a'  number: 62.448   <--Magnetic Space group symbol    \n"
         "! moment 3 muB    \n!Nsym Cen N_Clat N_Ant    \n  4   2   0   0    \n"
         "SYMM x,y,z,+1    \n!Atom\nMn 0.2\n! moment 2 muB\n!----\n"},
        {"headings of the writer, blank lines",
         "t\n!Additional shape parameters\n\n \t\n!Job Npr Nph Nba Nex Nsc Nor Dum Iwg\n 0.0 0.0\n",
         "t\n!Absorption correction parameters\n 0.1 0.0\n",
         "t\n!Absorption correction parameters\n 0.1 0.0\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(merged(c.read, c.written), c.expected) << c.what;
    // A unit already read from keeps nothing.
    const int unit = rt::free_unit(30);
    ASSERT_EQ(rt::open_text_unit(unit, "t\n! mine\n 1\n"), 0);
    std::string first;
    rt::read_record(unit, first);
    pcom::Keep_Input_Lines(unit);
    rt::close_unit(unit);
    EXPECT_TRUE(pcom::Input_Lines().empty());
}

// Every comment the writer's sources spell is known as the writer's, so that a heading of
// another configuration of the file is not kept as a remark; remarks are not.
TEST(Pcr_Comments, EveryHeadingOfTheWriterIsKnown) {
    const std::filesystem::path sources =
        std::filesystem::path(LATKERN_TEST_DATA) / ".." / ".." / "engine" / "control_file";
    const std::regex literal("\"(![^\"]*)\"");
    int seen = 0;
    for (const auto &e : std::filesystem::directory_iterator(sources)) {
        if (e.path().extension() != ".cpp" || e.path().stem() == "pcr_comments")
            continue;
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        for (std::sregex_iterator m(s.begin(), s.end(), literal), end; m != end; ++m, ++seen)
            EXPECT_TRUE(pcom::Writer_Comment((*m)[1].str()))
                << e.path().filename() << ": " << (*m)[1].str();
    }
    EXPECT_GT(seen, 0);
    for (const char *remark : {"! tried anisotropic B: worse", "# refined 12 May",
                               "! Zero point from the Si standard", "!Atoms from the 2019 paper"})
        EXPECT_FALSE(pcom::Writer_Comment(remark)) << remark;
}
