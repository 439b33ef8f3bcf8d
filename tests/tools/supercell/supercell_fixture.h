// Runs of the supercell program without a window: the fixture files copied into a folder of
// the test, the lines shown, the waits and the console's answers.
#pragma once

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "library/runtime/clock.h"
#include "library/runtime/units.h"
#include "tools/supercell/supercell_var.h"

namespace supercell_test {

namespace fs = std::filesystem;

// Gives each test a scratch folder and a recorder in place of the program's window. A run reaches
// the fixture through the callbacks of io(), which append to shown, count in waits, take answers
// from console and note the folders asked for. Tests either call run(), which goes through
// supercell_main, or pair open_run() with close_run() and call the routines in between. The
// recorders add up over several runs of one test, so a test must reset them before it checks a
// later run alone.
class Supercell_Test : public ::testing::Test {
protected:
    fs::path dir;
    std::vector<std::string> shown;
    int waits = 0;
    std::deque<std::string> console;
    std::vector<std::string> asked_folders;
    std::optional<std::string> chosen;

    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and the process number keep tests that run side by side out of each
        // other's folder.
        dir = fs::path(::testing::TempDir()) /
              (std::string("supercell.") + info->name() + "." + std::to_string(::getpid()));
        fs::create_directories(dir);
        lkrn_runtime::fix_cpu_time(0.0);
    }
    void TearDown() override {
        lkrn_runtime::fix_cpu_time(std::nullopt);
        // With an error code, a folder that cannot be removed does not throw out of the clean-up.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // The callbacks hold this, so the returned value must not be used after the fixture is gone.
    supercell_var::Supercell_Io io() {
        supercell_var::Supercell_Io r;
        r.mess = [this](std::string_view l) { shown.emplace_back(l); };
        r.wait = [this] { ++waits; };
        r.read_console = [this]() -> std::optional<std::string> {
            if (console.empty())
                return std::nullopt;
            auto s = console.front();
            console.pop_front();
            return s;
        };
        r.choose_file = [this](const std::string &folder) {
            asked_folders.push_back(folder);
            return chosen;
        };
        return r;
    }

    static std::string data(const std::string &name) {
        return std::string(LATKERN_TEST_DATA) + "/supercell/" + name;
    }
    std::string write(const std::string &name, const std::string &text) {
        // The temporary stream closes at the end of the statement, so the text is written out
        // before the path is returned.
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
    std::string copy(const std::string &name) {
        fs::copy_file(data(name), dir / name, fs::copy_options::overwrite_existing);
        return (dir / name).string();
    }
    // A missing file reads as an empty string, just as an empty file does.
    static std::string read(const fs::path &p) {
        std::ifstream f(p);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static std::vector<std::string> lines(const std::string &text) {
        std::vector<std::string> r;
        std::istringstream s(text);
        for (std::string l; std::getline(s, l);)
            r.push_back(l);
        return r;
    }
    int run(const std::vector<std::string> &args) {
        return supercell_var::supercell_main(args, io());
    }
    bool shows(const std::string &line) const {
        return std::find(shown.begin(), shown.end(), line) != shown.end();
    }

    // A run record on an input file, its result going to out.sup; the routines are called by
    // the test.
    supercell_var::Supercell_Run open_run(const std::string &input) {
        supercell_var::Supercell_Run r;
        r.io = io();
        r.In_File = input;
        r.lun_in = lkrn_runtime::free_unit();
        // EXPECT and not ASSERT, because ASSERT can only stand in a function that returns void.
        EXPECT_EQ(lkrn_runtime::open_unit(r.lun_in, input,
                                          {lkrn_runtime::Status::Old, lkrn_runtime::Action::Read}),
                  0);
        r.lun_out = lkrn_runtime::free_unit();
        EXPECT_EQ(
            lkrn_runtime::open_unit(r.lun_out, (dir / "out.sup").string(),
                                    {lkrn_runtime::Status::Replace, lkrn_runtime::Action::Write}),
            0);
        return r;
    }
    std::string close_run(supercell_var::Supercell_Run &r) {
        lkrn_runtime::close_unit(r.lun_in);
        // Closed before the file is read back, so that no output is still held in a buffer.
        lkrn_runtime::close_unit(r.lun_out);
        return read(dir / "out.sup");
    }
};

} // namespace supercell_test
