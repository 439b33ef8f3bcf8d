// The programs and documents started from the menus: each an argument list handed to the
// kit's process call, whatever blanks the file names hold, with or without waiting; the
// arguments derived from the last control file; a program that cannot be started.
#include "plotter/window/external_programs.h"

#include <cerrno>

#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
namespace kit = lkrn_gui_kit;
namespace fs = std::filesystem;
using lkrn_test_support::Plotter_Test;
using Args = std::vector<std::string>;

// Each test queues the answers the kit is to give, sends a menu command by its number and inspects
// the recorded requests; the expected argument lists hold one string per argument, so a blank in a
// path must not split it.
class External_Programs : public Plotter_Test {
protected:
    // The base set-up and the plotter's start come first. With the internal editor off, the editor
    // commands end in a process request that run() can return.
    void SetUp() override {
        Plotter_Test::SetUp();
        start_plotter();
        p::Plot_Preferences.use_internal_editor = false;
    }
    // Runs a command whose program the seam starts; returns what it was asked.
    kit::Kit_Request run(int id) {
        // The default answer is for the process call and goes behind what a test has already
        // queued, such as a chosen file. The queue must be empty afterwards, so a command that
        // asks fewer questions than expected fails here.
        answers.push_back({});
        command(id);
        EXPECT_TRUE(answers.empty());
        return asked().back();
    }
    std::string in_suite(const std::string &name) const { return (suite / name).string(); }
};

TEST_F(External_Programs, SuiteProgramsAndTheLastControlFile) {
    p::Plot_Config.LastControlFile = "/data/run 1/ni.pcr";
    kit::Kit_Request r = run(40117);
    EXPECT_EQ(r.kind, kit::Ask_Kind::Process);
    EXPECT_EQ(r.arguments, (Args{in_suite("vosil"), "/data/run 1/ni.pcr"}));
    EXPECT_FALSE(r.wait);
    EXPECT_EQ(run(40142).arguments, (Args{in_suite("gorbisect")}));

    // Derived arguments only when their file exists.
    const fs::path folder = home / "run 1";
    fs::create_directories(folder);
    p::Plot_Config.LastControlFile = (folder / "ni.pcr").string();
    // The folder exists but holds no ni.inp yet, so the program starts without an argument.
    EXPECT_EQ(run(40134).arguments, (Args{in_suite("denscope")}));
    write_file(folder / "ni.inp", "x\n");
    write_file(folder / "ni1.kst", "x\n");
    // From ni.pcr, 40134 derives ni.inp and 40108 derives ni1.kst, both in the control file's
    // folder.
    EXPECT_EQ(run(40134).arguments, (Args{in_suite("denscope"), (folder / "ni.inp").string()}));
    EXPECT_EQ(run(40108).arguments, (Args{in_suite("ks_studio"), (folder / "ni1.kst").string()}));
    EXPECT_EQ(run(40129).arguments, (Args{in_suite("gquevalt")}));
    // No point in the name, or no control file at all: no argument.
    p::Plot_Config.LastControlFile = (home / "run.1" / "ni").string();
    // The only point in this path belongs to the folder run.1, so it must not be taken for the
    // start of an extension.
    EXPECT_EQ(run(40134).arguments, (Args{in_suite("denscope")}));
    p::Plot_Config.LastControlFile.clear();
    // A cleared name adds no argument at all, not an empty one.
    EXPECT_EQ(run(40117).arguments, (Args{in_suite("vosil")}));
}

TEST_F(External_Programs, EditorBrowserAndDocuments) {
    // The quotes keep the blank inside the program's path and are dropped from the argument; -n
    // outside them becomes an argument of its own.
    p::Plot_Preferences.text_editor = "\"/opt/My Editor/ed\" -n";
    p::Plot_Preferences.web_browser = "firefox";
    p::Plot_Preferences.pdf_reader = "";
    EXPECT_EQ(run(40082).arguments,
              (Args{"/opt/My Editor/ed", "-n", (suite / "docs" / "kestrand.ins").string()}));
    EXPECT_EQ(run(40107).arguments, (Args{"/opt/My Editor/ed", "-n"}));
    p::Plot_Config.LastControlFile = "/data/run 1/ni.pcr";
    EXPECT_EQ(run(40104).arguments, (Args{"/opt/My Editor/ed", "-n", "/data/run 1/ni.pcr"}));
    EXPECT_EQ(run(40130).arguments, (Args{"firefox", p::Plot_Preferences.web_site}));
    // With pdf_reader empty, the document goes to xdg-open.
    EXPECT_EQ(run(40085).arguments,
              (Args{"xdg-open", (suite / "docs" / "kstr_manual.pdf").string()}));
    for (const kit::Kit_Request &r : asked()) {
        if (r.kind == kit::Ask_Kind::Process) {
            EXPECT_FALSE(r.wait);
        }
    }
}

TEST_F(External_Programs, ChosenFilesAndTheConsole) {
    const fs::path folder = home / "work dir";
    fs::create_directories(folder);
    const fs::path sat = folder / "ni.sat";
    write_file(sat, "x\n");
    kit::Kit_Answer chosen;
    chosen.path = sat.string();
    answers.push_back(chosen);
    const kit::Kit_Request r = run(40178);
    // This program runs in a terminal, so xterm and -e come before its path.
    EXPECT_EQ(r.arguments, (Args{"xterm", "-e", in_suite("vexpro"), sat.string()}));
    // Choosing a file also makes its folder the current one; the bare ito_inp.dat below is found
    // there.
    EXPECT_EQ(fs::current_path(), folder);
    // The process request is the last one, so the file dialog is the one before it.
    EXPECT_EQ(asked()[asked().size() - 2].title, "Run VEXPRO program");

    // "Run Ito" hands over a copy in the current folder.
    const fs::path ito = folder / "x.ito";
    write_file(ito, "ito data\n");
    chosen.path = ito.string();
    answers.push_back(chosen);
    EXPECT_EQ(run(40192).arguments, (Args{in_suite("ito15"), "ito_inp.dat"}));
    EXPECT_EQ(read_file(folder / "ito_inp.dat"), "ito data\n");

    // The data-extraction program takes its input after "-fil".
    const fs::path inp = folder / "num.inp";
    write_file(inp, "x\n");
    chosen.path = inp.string();
    answers.push_back(chosen);
    EXPECT_EQ(run(40197).arguments, (Args{"xterm", "-e", in_suite("datex"), "-fil", inp.string()}));

    // Cancel ends the command.
    kit::Kit_Answer cancel;
    cancel.cancelled = true;
    answers.push_back(cancel);
    // command() is called directly because run() would queue a process answer that a cancelled
    // command never takes. The count grows by one, for the dialog alone.
    const std::size_t before = asked().size();
    command(40193);
    EXPECT_EQ(asked().size(), before + 1);
}

TEST_F(External_Programs, TheInternalEditorOpensTheControlFile) {
    p::Plot_Preferences.use_internal_editor = true;
    const fs::path pcr = home / "ni.pcr";
    write_file(pcr, "title\n");
    p::Plot_Config.LastControlFile = pcr.string();
    command(40104);
    EXPECT_NE(p::Plot_State.EditorWindow, 0);
    EXPECT_TRUE(lkrn_winteracter::WindowExists(p::Plot_State.EditorWindow));
    // The emptiness test comes first because back() on an empty list is undefined.
    EXPECT_TRUE(asked().empty() || asked().back().kind != kit::Ask_Kind::Process);
}

TEST_F(External_Programs, AProgramThatCannotStartIsNamed) {
    kit::Kit_Answer missing;
    missing.error = ENOENT;
    // The failed start is answered before the message box, in the order the command asks.
    answers.push_back(missing);
    answer(1);
    command(40142);
    EXPECT_EQ(asked().back().kind, kit::Ask_Kind::Message_Box);
    EXPECT_NE(asked().back().text.find(in_suite("gorbisect")), std::string::npos)
        << asked().back().text;
}

} // namespace
