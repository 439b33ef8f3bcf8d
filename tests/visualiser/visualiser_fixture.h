// Kalvue's records fresh for each test, its error boxes and console lines caught, and the
// input file read from a scratch folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/units.h"
#include "tests/engine/support/scratch_dir.h"
#include "visualiser/kalvue_input.h"
#include "visualiser/visualiser_records.h"

namespace lkrn_test_visualiser {

// The visualiser's state lives in global records and hooks that outlast a test, so SetUp renews
// them and TearDown takes back the hook and the console unit that belong to this fixture.
class Visualiser_Test : public ::testing::Test {
protected:
    lkrn_test::Scratch_Dir dir;
    std::vector<std::string> errors;
    static constexpr int Console = 78;

    void SetUp() override {
        namespace kv = lkrn_visualiser;
        kv::Vis_Data = {};
        kv::Vis_View = {};
        kv::Reset_Kalvue_State();
        // The hook captures this, so TearDown has to clear it before the fixture is destroyed.
        kv::Error_Box = [this](std::string_view m) { errors.emplace_back(m); };
        lkrn_runtime::open_unit(Console, (dir.path() / "console.txt").string(),
                                {.status = lkrn_runtime::Status::Replace});
        kv::Console_Unit = Console;
    }
    void TearDown() override {
        lkrn_visualiser::Error_Box = nullptr;
        lkrn_visualiser::Console_Unit = 6;
        lkrn_runtime::close_unit(Console);
    }
    // The console lines written so far.
    std::vector<std::string> console() {
        // Closed first so that everything written so far is in the file before it is read.
        lkrn_runtime::close_unit(Console);
        std::ifstream in(dir.path() / "console.txt");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        // Opened again at its end: Replace would empty the file, and the next call would lose the
        // earlier lines.
        lkrn_runtime::open_unit(
            Console, (dir.path() / "console.txt").string(),
            {.status = lkrn_runtime::Status::Old, .position = lkrn_runtime::Position::Append});
        return lines;
    }
    // Reads a file of the scratch folder as the input file.
    void read(const std::string &name) {
        // The name is handed over bare, whereas write and copy_data put the scratch path in front.
        lkrn_visualiser::Vis_Data.input_file = name;
        lkrn_visualiser::Read_Kalvue_Input();
    }
    void write(const std::string &name, const std::string &text) {
        lkrn_test::write_file(dir.path() / name, text);
    }
    // A second copy under the same name replaces the first; without the option copy_file would
    // fail on it.
    void copy_data(const std::string &name) {
        std::filesystem::copy_file(std::filesystem::path(LATKERN_TEST_DATA) / "visualiser" / name,
                                   dir.path() / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
};

} // namespace lkrn_test_visualiser
