// The launcher's tests: a suite folder (KESTRAND) and a working folder of the test's own, the
// window open, and the kit's seam answering boxes and dialogs from the queue while it records
// every start; with run_programs, starts really run (the recording stubs on PATH).
#pragma once

#include <QtGlobal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/runtime/process.h"
#include "tests/support/gui_kit_test.h"
#include "tests/support/test_paths.h"
#include "tools/tks/window/tks.h"

namespace lkrn_tks_test {

namespace fs = std::filesystem;
namespace kit = lkrn_gui_kit;

// A file that cannot be opened gives an empty string, not a failure, so a check that some text is
// absent also passes when the file is missing.
inline std::string read_text(const std::string &file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream closes at the end of the statement, so the text can be read back at once.
// Earlier content is replaced.
inline void write_text(const std::string &file, const std::string &text) {
    std::ofstream(file) << text;
}

class Tks_Test : public lkrn_test_support::Kit_Test {
protected:
    // suite and work end in a slash and home does not, so tests append a bare file name to the
    // first two.
    std::string root, suite, work, home;
    fs::path start_folder;
    bool run_programs = false;
    std::string saved_path;

    void SetUp() override {
        Kit_Test::SetUp();
        start_folder = fs::current_path();
        root = scratch("tks");
        fs::create_directories(root);
        // Links are resolved so that these paths compare equal to the text of fs::current_path().
        // The folder must exist by then, hence the creation first.
        root = fs::canonical(root).string();
        suite = root + "/suite/";
        work = root + "/work/";
        home = root + "/home";
        fs::create_directories(suite);
        fs::create_directories(work);
        fs::create_directories(home);
        // Set before Init_Toolbar below, which reads tks.set from the suite folder.
        qputenv("KESTRAND", suite.c_str());
        qputenv("HOME", home.c_str());
        saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        fs::current_path(work);
        kit::script_kit(
            [this](const kit::Kit_Request &r) -> std::optional<kit::Kit_Answer> {
                // Starts and help requests take nothing from the queue, so a test queues answers
                // for its boxes and dialogs alone.
                if (r.kind == kit::Ask_Kind::Process || r.kind == kit::Ask_Kind::Help) {
                    kit::Kit_Answer a;
                    if (run_programs)
                        return kit::start_program(r);
                    return a;
                }
                if (answers.empty())
                    return std::nullopt;
                // Copied before the pop, which ends the life of the front element.
                auto a = answers.front();
                answers.pop_front();
                return a;
            },
            [](const kit::Kit_Request &r) { ADD_FAILURE() << "unanswered " << kit::describe(r); });
        lkrn_tks::Init_Toolbar();
        lkrn_tks::Read_Toolbar_Command_Line({});
        lkrn_tks::Create_Toolbar_Window();
    }

    void TearDown() override {
        // The working folder belongs to the whole process, so a later test would otherwise begin
        // in this one's.
        fs::current_path(start_folder);
        qunsetenv("KESTRAND");
        qputenv("PATH", saved_path.c_str());
        Kit_Test::TearDown();
    }

    // The argument lists of the programs started, in order.
    std::vector<std::vector<std::string>> started() const {
        std::vector<std::vector<std::string>> s;
        for (const auto &r : asked())
            if (r.kind == kit::Ask_Kind::Process)
                s.push_back(r.arguments);
        return s;
    }
    // Same filter and order as started(), so entry i here belongs to start i there.
    std::vector<bool> waited() const {
        std::vector<bool> s;
        for (const auto &r : asked())
            if (r.kind == kit::Ask_Kind::Process)
                s.push_back(r.wait);
        return s;
    }
    std::vector<kit::Kit_Request> boxes() const {
        std::vector<kit::Kit_Request> s;
        for (const auto &r : asked())
            if (r.kind == kit::Ask_Kind::Message_Box)
                s.push_back(r);
        return s;
    }

    // Call before the command that opens the dialog; answers are used first in, first out.
    void choose(const std::string &path) {
        kit::Kit_Answer a;
        a.path = path;
        answers.push_back(a);
    }
    void cancel() {
        kit::Kit_Answer a;
        a.cancelled = true;
        a.button = 2;
        answers.push_back(a);
    }

    void touch(const std::string &name) { write_text(work + name, "x\n"); }

    // Goes through the command line reader, so "abc.pcr" sets the folder to work, the code to
    // "abc" and the type to "pcr".
    void select_code(const std::string &file) {
        lkrn_tks::Read_Toolbar_Command_Line({work + file});
    }
};

} // namespace lkrn_tks_test
