// Type-4 phases for the rigid-body tests: the engine tables filled directly
// (labels, types, columns, coordinate kinds, species), the fixture readers,
// and the capture of the listing and the message roles.
#pragma once

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "../structure_factors/sf_support.h"
#include <gtest/gtest.h>

#include "engine/model/run_globals.h"
#include "engine/rigid_bodies/rigid_bodies.h"
#include "library/runtime/units.h"
#include "tests/engine/support/capture_roles.h"

namespace rb_test {

namespace t = lkrn_engine_tables;
namespace rb = lkrn_rigid_bodies;
using lkrn_vec3::Mat3;
using lkrn_vec3::Vec3;

// One atom line: label, type, columns 1..16 (index 0 unused), coordinate kind,
// species number.
struct Atom_Line {
    std::string label, typ;
    std::map<int, float> cols;
    int kind = 0;
    int species = 1;
};

inline float &col(int a, int s) {
    return t::Atom_Param_Table.value(a, s);
}

// A fresh type-4 phase ph of the given atoms at table offset iat0.
inline void set_phase(int ph, int iat0, const std::array<float, 6> &cell, const std::string &group,
                      const std::vector<Atom_Line> &atoms) {
    sf_test::set_phase_group(ph, group);
    sf_test::set_phase_cell(ph, cell);
    auto &h = t::Phase_Header[static_cast<std::size_t>(ph - 1)];
    h.Jbt = 4;
    h.Nat = static_cast<int>(atoms.size());
    int a = iat0;
    for (const auto &l : atoms) {
        ++a;
        const auto i = static_cast<std::size_t>(a - 1);
        t::Atom[i] = l.label;
        t::Typ[i] = l.typ;
        t::KIND[i] = l.kind;
        t::N_t[i] = 0;
        for (int s = 1; s <= 64; ++s)
            col(a, s) = 0.0f;
        col(a, 5) = 1.0f;
        for (const auto &[s, v] : l.cols)
            col(a, s) = v;
        t::Species_Index[0][i][0] = l.species;
    }
}

// The files the tests write (.ort, listings) go to a folder of this process,
// removed at its end, never into the working directory.
inline const std::filesystem::path &scratch_folder() {
    struct Folder {
        std::filesystem::path path;
        Folder()
            : path(std::filesystem::path(::testing::TempDir()) /
                   ("lkrn_rb." + std::to_string(::getpid()))) {
            std::filesystem::create_directories(path);
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

// A clean run state: tables, work arrays, roles, rigid-body module.
inline void fresh_run() {
    sf_test::allocate_arrays();
    sf_test::clear_tables();
    lkrn_test::install_capture_roles();
    rb::Reset_Rigid_Bodies();
    t::Job.fill(0);
    t::NCY = 0;
    lkrn_run_globals::Cycle_Number = 1;
    std::fill(t::Phase_Param_Table.values.begin(), t::Phase_Param_Table.values.end(), 0.0f);
    std::fill(t::Phase_Param_Table.codes.begin(), t::Phase_Param_Table.codes.end(), 0.0f);
    std::fill(t::Phase_Param_Numbers.begin(), t::Phase_Param_Numbers.end(), 0);
    // Files of the run (the .ort file) named after the running test.
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    lkrn_run_globals::Run_File_Names[0] =
        (scratch_folder() /
         (std::string("rb_") + info->test_suite_name() + "_" + info->name() + "_"))
            .string();
}

// Runs f with the listing (unit 7) and the summary (unit 8) on scratch files
// of the running test; returns the listing's lines.
template <class F>
std::vector<std::string> listing(F &&f, std::vector<std::string> *summary = nullptr) {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string base =
        (scratch_folder() / (std::string(info->test_suite_name()) + "." + info->name())).string();
    namespace rt = lkrn_runtime;
    rt::open_unit(7, base + ".out", {.status = rt::Status::Replace});
    rt::open_unit(8, base + ".sum", {.status = rt::Status::Replace});
    f();
    rt::close_unit(7);
    rt::close_unit(8);
    auto read = [](const std::string &name) {
        std::ifstream in(name);
        std::vector<std::string> lines;
        std::string l;
        while (std::getline(in, l))
            lines.push_back(l);
        return lines;
    };
    if (summary)
        *summary = read(base + ".sum");
    return read(base + ".out");
}

inline bool contains(const std::vector<std::string> &lines, const std::string &text) {
    for (const auto &l : lines)
        if (l.find(text) != std::string::npos)
            return true;
    return false;
}

// key -> rows of numbers of a fixture file of this folder.
inline std::multimap<std::string, std::vector<std::string>> fixture(const std::string &name) {
    std::multimap<std::string, std::vector<std::string>> m;
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/rigid_bodies/" + name);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        std::string key, w;
        s >> key;
        std::vector<std::string> row;
        while (s >> w)
            row.push_back(w);
        m.emplace(key, row);
    }
    return m;
}

inline std::vector<double> numbers(const std::vector<std::string> &row, std::size_t from = 0) {
    std::vector<double> v;
    for (std::size_t i = from; i < row.size(); ++i)
        v.push_back(std::stod(row[i]));
    return v;
}

} // namespace rb_test
