// A working folder of its own for each Powdraw test, the state reset and the messages recorded.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/powdraw/powdraw.h"

class PowdrawTest : public ::testing::Test {
protected:
    std::filesystem::path dir, old;
    std::vector<std::string> errors;
    void SetUp() override {
        old = std::filesystem::current_path();
        dir = std::filesystem::temp_directory_path() /
              ("powdraw_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        lkrn_powdraw::State = {};
        lkrn_powdraw::Work = {};
        lkrn_powdraw::Set_Powder_Defaults(lkrn_powdraw::State);
        lkrn_powdraw::Messages.error = [this](std::string_view t) { errors.emplace_back(t); };
    }
    void TearDown() override {
        lkrn_powdraw::Messages = {};
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
    static std::vector<std::string> lines_of(const std::filesystem::path &p) {
        std::ifstream f(p);
        std::vector<std::string> v;
        for (std::string l; std::getline(f, l);)
            v.push_back(l);
        return v;
    }
    static std::filesystem::path data(const char *name) {
        return std::filesystem::path(LATKERN_TEST_DATA) / "powdraw" / name;
    }
    // Reads an input file of the working folder into the state.
    void read_input(const std::string &name) {
        lkrn_powdraw::State.input_file = name;
        lkrn_powdraw::State.code = lkrn_powdraw::code_of(name);
        lkrn_powdraw::Read_Powder_LKF();
        if (lkrn_powdraw::State.output_file.empty())
            lkrn_powdraw::State.output_file =
                lkrn_powdraw::output_data_name("", lkrn_powdraw::State.code);
    }
};

// A row of a listing's reflection table: the indices and the F^2 column.
struct Listed_F2 {
    std::array<int, 3> hkl;
    double f2;
};

// The rows of the reflection table whose title line holds title, to the end of the listing.
inline std::vector<Listed_F2> listed_f2(const std::filesystem::path &listing,
                                        const std::string &title) {
    std::vector<Listed_F2> rows;
    std::ifstream file(listing);
    bool table = false;
    for (std::string l; std::getline(file, l);) {
        table = table || l.find(title) != std::string::npos;
        std::istringstream in(l);
        std::vector<std::string> w;
        for (std::string t; in >> t;)
            w.push_back(t);
        if (table && w.size() == 12 && w[0] != "H")
            rows.push_back({{std::stoi(w[0]), std::stoi(w[1]), std::stoi(w[2])}, std::stod(w[10])});
    }
    return rows;
}
