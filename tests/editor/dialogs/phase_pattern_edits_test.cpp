// Deleting and copying phases and patterns through the Phases and Patterns dialogs on the
// shipped examples: what leaves with a deleted phase or pattern, what stays where it was, and
// the saved file refined by kstr, whose own parameter names tell which parameters the limit
// lines and linear restraints fall on.
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "editor/dialogs/patterns_dialog.h"
#include "editor/dialogs/phases_dialog.h"
#include "editor/model/sections/symmetry_modes_atoms.h"
#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/resize/resize.h"
#include "tests/editor/dialogs/dialogs_test_support.h"
#include "tests/functional/process.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// The text with field `field` (1-based) of the line after the heading `heading` set to value.
std::string with_field(const std::string &text, const std::string &heading, int field, int value) {
    auto lines = lines_of(text);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].rfind(heading, 0) == 0) {
            std::istringstream in(lines[i + 1]);
            std::vector<std::string> words;
            for (std::string wd; in >> wd;)
                words.push_back(wd);
            words.at(static_cast<std::size_t>(field - 1)) = std::to_string(value);
            std::string l;
            for (const auto &wd : words)
                l += "   " + wd;
            lines[i + 1] = l;
            break;
        }
    std::string out;
    for (const auto &l : lines)
        out += l + "\n";
    return out;
}

// The lines of a control file that are not remarks.
std::vector<std::string> data_lines(const std::string &text) {
    std::vector<std::string> out;
    for (const auto &l : lines_of(text))
        if (l.find_first_not_of(' ') == std::string::npos || l[l.find_first_not_of(' ')] != '!')
            out.push_back(l);
    return out;
}

// Field `field` of the line after the heading.
int field_of(const std::string &text, const std::string &heading, int field) {
    const auto lines = lines_of(text);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].rfind(heading, 0) == 0) {
            std::istringstream in(lines[i + 1]);
            int value = -1;
            for (int k = 0; k < field; ++k)
                in >> value;
            return value;
        }
    return -1;
}

// The text with `block` put before its plot-range heading.
std::string before_plot_range(const std::string &text, const std::string &block) {
    const auto at = text.find("!  2Th1/TOF1");
    return text.substr(0, at) + block + text.substr(at);
}

// What kstr reads in a control file: the name of each parameter number, the parameters with
// limits and the parameters of each linear restraint.
struct Kstr_Reading {
    int status = -1;
    std::string log;
    std::map<int, std::string> names;
    std::set<std::string> limited;
    std::vector<std::set<std::string>> restraints;
};

class Phase_Pattern_Edits : public Dialog_Test {
protected:
    static bool press_phases(int b) {
        return v::Phases_Message(w::PushButton, message(v::Phases_Info_Dialog, b));
    }
    static bool press_patterns(int b) {
        return v::Patterns_Message(w::PushButton, message(v::Patterns_Info_Dialog, b));
    }
    // Deletes phase or pattern `which` through its dialog and OK.
    static void delete_through_dialog(bool phase, int which) {
        if (phase)
            v::Open_Phases_Dialog();
        else
            v::Open_Patterns_Dialog();
        for (int k = 1; k < which; ++k)
            EXPECT_TRUE(phase ? press_phases(v::Ph_Next) : press_patterns(v::Pat_Next));
        EXPECT_TRUE(phase ? press_phases(v::Ph_Delete) : press_patterns(v::Pat_Delete));
        EXPECT_FALSE(phase ? press_phases(1) : press_patterns(1));
    }
    // A control file of the checkout opened through the File menu, its folder's files beside it.
    std::string open_file(const std::string &pcr) {
        const fs::path from = fs::path(LATKERN_TEST_DATA) / ".." / ".." / pcr;
        for (const auto &e : fs::directory_iterator(from.parent_path()))
            if (e.is_regular_file())
                fs::copy_file(e.path(), dir / e.path().filename(),
                              fs::copy_options::overwrite_existing);
        start();
        files.push_back((dir / from.filename()).string());
        command(v::Cmd_Open);
        EXPECT_GE(t::Nph, 1) << ::testing::PrintToString(boxes());
        return from.stem().string();
    }
    std::string text_of_file(const std::string &code) const {
        return read_text(dir / (code + ".pcr"));
    }
    void save() {
        ASSERT_TRUE(command(v::Cmd_Save));
        ASSERT_TRUE(v::Shell_State.Saved) << ::testing::PrintToString(boxes());
    }
    // kstr on the file code.pcr of a folder of its own, so that its run leaves the test's file.
    Kstr_Reading kstr(const std::string &code) const {
        const fs::path run = dir / ("run_" + code);
        fs::create_directories(run);
        for (const auto &e : fs::directory_iterator(dir))
            if (e.is_regular_file())
                fs::copy_file(e.path(), run / e.path().filename(),
                              fs::copy_options::overwrite_existing);
        Kstr_Reading k;
        const auto r = lkrn_test::run_process(KSTR_PATH, {code}, run);
        k.status = r.status;
        k.log = r.out;
        const std::string out = read_text(run / (code + ".out"));
        static const std::regex name(R"(Parameter number +(\d+) +-> Symbolic Name: +(\S+))");
        for (std::sregex_iterator i(out.begin(), out.end(), name), e; i != e; ++i)
            k.names.emplace(std::stoi((*i)[1]), (*i)[2]);
        static const std::regex limit(R"(-> Parameter no\.: +(\d+) Limits:)");
        for (std::sregex_iterator i(out.begin(), out.end(), limit), e; i != e; ++i)
            k.limited.insert(k.names[std::stoi((*i)[1])]);
        // Each restraint's line of terms follows its name.
        const auto lines = lines_of(out);
        static const std::regex term(R"(Par\( *(\d+)\))");
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].find("Restraint named:") != std::string::npos) {
                std::set<std::string> terms;
                const std::string &l = lines[i + 1];
                for (std::sregex_iterator j(l.begin(), l.end(), term), e; j != e; ++j)
                    terms.insert(k.names[std::stoi((*j)[1])]);
                k.restraints.push_back(terms);
            }
        return k;
    }
};

// A parameter that leaves with its phase or pattern takes its limit line and the linear
// restraints it is part of along; the limits and restraints of the parameters that stay keep
// falling on them, whatever numbers the save closes them up to.
struct Deletion {
    const char *label, *example, *code;
    std::string limits, restraint; // the lines added to the example
    int nre;
    bool phase;
    int which;
    std::set<std::string> limited; // kstr's names after the deletion
    std::vector<std::set<std::string>> restraints;
};

const Deletion Deletions[] = {
    {"first of two phases",
     "lamno3n",
     "lamno3n_two_phases",
     "   8      0.0000      0.1000      0.0000   0  X_La\n"
     "  12      0.0000      5.0000      0.0000   0  Mx_Mn\n"
     "   1     -0.1000      0.1000      0.0000   0  Zero\n",
     "LR_La      2        0.040000        0.050000\n"
     "  1.0000    8   1.0000    9\n",
     3,
     true,
     1,
     {"Rx_Mn_ph1", "Zero_pat1"},
     {}},
    {"last of two phases",
     "lamno3n",
     "lamno3n_two_phases",
     "   8      0.0000      0.1000      0.0000   0  X_La\n"
     "  12      0.0000      5.0000      0.0000   0  Mx_Mn\n"
     "   1     -0.1000      0.1000      0.0000   0  Zero\n",
     "LR_La      2        0.040000        0.050000\n"
     "  1.0000    8   1.0000    9\n",
     3,
     true,
     2,
     {"X_La_ph1", "Zero_pat1"},
     {{"X_La_ph1", "Z_La_ph1"}}},
    {"first of two patterns",
     "pbso4nx",
     "pbso4nx",
     "   1     -0.1000      0.1000      0.0000   0  Zero_pat1\n"
     "   8     -0.1000      0.1000      0.0000   0  Zero_pat2\n"
     "  15      0.1000      0.3000      0.0000   0  X_Pb\n",
     "LR_Zero    2        1.909000       10.000000\n"
     "  1.0000    1   1.0000   44\n",
     3,
     false,
     1,
     {"Zero_pat1", "X_Pb_ph1"},
     {}},
    {"last of two patterns",
     "pbso4nx",
     "pbso4nx",
     "   1     -0.1000      0.1000      0.0000   0  Zero_pat1\n"
     "   8     -0.1000      0.1000      0.0000   0  Zero_pat2\n"
     "  15      0.1000      0.3000      0.0000   0  X_Pb\n",
     "LR_Zero    2        1.909000       10.000000\n"
     "  1.0000    1   1.0000   44\n",
     3,
     false,
     2,
     {"Zero_pat1", "X_Pb_ph1"},
     {{"Zero_pat1", "Lambda_pat1"}}},
};

class Deleting : public Phase_Pattern_Edits, public ::testing::WithParamInterface<Deletion> {};

TEST_P(Deleting, TakesItsLimitsAndRestraintsAlong) {
    const Deletion &d = GetParam();
    copy_example(d.example);
    std::string text = text_of_file(d.code);
    text = with_field(text, "!Nph", 4, d.nre);
    text = with_field(text, "!Mat Pcr NLI", 3, 1);
    // One cycle: what is read matters here, not where a phase left alone refines to.
    text = with_field(text, "!NCY", 1, 1);
    text = before_plot_range(text, "! Limits for selected parameters:\n" + d.limits +
                                       "!  Set of  1 linear restraints:\n" + d.restraint);
    write_text(dir / (std::string(d.code) + ".pcr"), text);
    start({d.code});
    ASSERT_EQ(v::Shell_State.Current_Code, d.code) << ::testing::PrintToString(boxes());
    // kstr reads the file as written: three limits and one restraint.
    const Kstr_Reading as_given = kstr(d.code);
    ASSERT_EQ(as_given.status, 0) << as_given.log;
    ASSERT_EQ(as_given.limited.size(), 3u);
    ASSERT_EQ(as_given.restraints.size(), 1u);

    delete_through_dialog(d.phase, d.which);
    save();
    const Kstr_Reading after = kstr(d.code);
    EXPECT_EQ(after.status, 0) << after.log;
    EXPECT_EQ(after.limited, d.limited);
    EXPECT_EQ(after.restraints, d.restraints);
    // The counts of the saved file are those of its lines.
    const std::string saved = text_of_file(d.code);
    EXPECT_EQ(field_of(saved, "!Nph", 4), static_cast<int>(d.limited.size()));
    EXPECT_EQ(field_of(saved, "!Mat Pcr NLI", 3), static_cast<int>(d.restraints.size()));
}

INSTANTIATE_TEST_SUITE_P(Phases_And_Patterns, Deleting, ::testing::ValuesIn(Deletions),
                         [](const ::testing::TestParamInfo<Deletion> &i) {
                             std::string name = i.param.label;
                             for (char &c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

// The plotted pattern follows its pattern when another is deleted; when it is the one deleted,
// pattern 1 is plotted over the range its own data line gives, as for a file without a plot
// line, and never over the range of a pattern gone (time of flight over an X-ray pattern).
struct Plot_Case {
    const char *label, *pcr; // pcr: from the checkout
    int plotted;             // 0: as the file has it
    int deleted;
    float x1, x2; // the range then written, for pattern 1
};

const Plot_Case Plot_Cases[] = {
    {"plotted second, first deleted", "examples/pbso4nx/pbso4nx.pcr", 2, 1, 20.0f, 120.0f},
    {"plotted first, first deleted", "examples/pbso4nx/pbso4nx.pcr", 1, 1, 10.0f, 160.0f},
    {"plotted first, second deleted", "examples/pbso4nx/pbso4nx.pcr", 1, 2, 20.0f, 120.0f},
    {"plotted second, second deleted", "examples/pbso4nx/pbso4nx.pcr", 2, 2, 10.0f, 155.9f},
    {"time of flight plotted and deleted", "tests/data/engine/nac_joint.pcr", 0, 1, 2.0038f,
     29.9962f},
};

class Deleting_The_Plotted : public Phase_Pattern_Edits,
                             public ::testing::WithParamInterface<Plot_Case> {};

TEST_P(Deleting_The_Plotted, PatternKeepsARangeOfItsOwn) {
    const Plot_Case &c = GetParam();
    const fs::path from = fs::path(LATKERN_TEST_DATA) / ".." / ".." / c.pcr;
    const std::string code = from.stem().string();
    std::string text = read_text(from);
    if (c.plotted != 0) {
        const auto at = text.find("!  2Th1/TOF1");
        text = text.substr(0, at) + "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n" +
               "      20.000     120.000       " + std::to_string(c.plotted) + "\n";
    }
    write_text(dir / (code + ".pcr"), text);
    start({code});
    ASSERT_EQ(v::Shell_State.Current_Code, code) << ::testing::PrintToString(boxes());
    delete_through_dialog(false, c.deleted);
    save();
    const auto lines = lines_of(text_of_file(code));
    ASSERT_GE(lines.size(), 2u);
    ASSERT_NE(lines[lines.size() - 2].find("Pattern to plot"), std::string::npos) << lines.back();
    std::istringstream last(lines.back());
    float x1 = 0, x2 = 0;
    int k = 0;
    ASSERT_TRUE(last >> x1 >> x2 >> k) << lines.back();
    EXPECT_EQ(k, 1);
    EXPECT_NEAR(x1, c.x1, 0.001f);
    EXPECT_NEAR(x2, c.x2, 0.001f);
}

INSTANTIATE_TEST_SUITE_P(Patterns, Deleting_The_Plotted, ::testing::ValuesIn(Plot_Cases),
                         [](const ::testing::TestParamInfo<Plot_Case> &i) {
                             std::string name = i.param.label;
                             for (char &ch : name)
                                 if (ch == ' ' || ch == ',')
                                     ch = '_';
                             return name;
                         });

// The last phase copied (the editor's model operation: no menu reaches it), the file saved and
// opened again, then the source deleted through the Phases dialog: the file is the one read,
// line for line but for its remarks. The copy carries every part of its source (atoms,
// magnetic moments and sets, rigid bodies, symmetry modes, soft restraints, limits) and the
// deletion moves none of the rest.
class Copy_Then_Delete : public Phase_Pattern_Edits,
                         public ::testing::WithParamInterface<const char *> {};

TEST_P(Copy_Then_Delete, GivesTheFileBack) {
    const std::string code = open_file(GetParam());
    ASSERT_FALSE(HasFailure());
    save();
    const std::string as_read = text_of_file(code);
    const int nph = t::Nph;
    lkrn_resize::Copy_Phase(nph);
    t::Nph += 1;
    save();
    ASSERT_TRUE(command(v::Cmd_Reload));
    ASSERT_EQ(t::Nph, nph + 1);
    EXPECT_EQ(field_of(text_of_file(code), "!Nph", 1), nph + 1);
    delete_through_dialog(true, nph);
    save();
    EXPECT_EQ(data_lines(text_of_file(code)), data_lines(as_read));
}

INSTANTIATE_TEST_SUITE_P(Phases, Copy_Then_Delete,
                         ::testing::Values("examples/lamno3n/lamno3n_two_phases.pcr",
                                           "tests/data/engine/nac_joint.pcr",
                                           "tests/data/single_crystal/twin_p4.pcr",
                                           "tests/data/rigid_bodies/pbso4n_rigid.pcr",
                                           "tests/data/rigid_bodies/pbso4n_tls.pcr",
                                           "tests/data/magnetic/lcmo.pcr",
                                           "tests/data/magnetic/lamno3n_shubnikov.pcr",
                                           "tests/data/editor_dialogs/lamno3n_sets.pcr",
                                           "tests/data/editor_dialogs/pbso4n_modes.pcr",
                                           "tests/data/global_opt/pbso4_anneal.pcr"),
                         [](const ::testing::TestParamInfo<const char *> &i) {
                             return fs::path(i.param).stem().string();
                         });

// The polarisation vectors of a symmetry-modes phase go with it: the copy writes its own, and
// when the phase before it is deleted, the copy keeps its vectors in its new place.
TEST_F(Phase_Pattern_Edits, SymmetryModeVectorsFollowTheirPhase) {
    const std::string code = open_file("tests/data/editor_dialogs/pbso4n_modes.pcr");
    ASSERT_FALSE(HasFailure());
    lkrn_resize::Copy_Phase(1);
    t::Nph = 2;
    // The copy's vectors, as its symmetry-modes dialog shows and stores them.
    auto copy = v::Load_Symmetry_Modes(2);
    ASSERT_EQ(copy.vectors.size(), 2u);
    copy.vectors[0].Vx = 0.02f;
    v::Store_Symmetry_Modes(2, copy.vectors, copy.modes);
    save();
    ASSERT_TRUE(command(v::Cmd_Reload));
    auto vectors = [&] {
        std::vector<std::string> out;
        for (const auto &l : lines_of(text_of_file(code)))
            if (l.find("GM1+") != std::string::npos)
                out.push_back(l);
        return out;
    };
    const std::vector<std::string> both = vectors();
    ASSERT_EQ(both.size(), 4u);
    EXPECT_NE(both[0], both[2]);
    EXPECT_EQ(both[1], both[3]);
    delete_through_dialog(true, 1);
    save();
    EXPECT_EQ(vectors(), (std::vector<std::string>{both[2], both[3]}));
}

} // namespace
