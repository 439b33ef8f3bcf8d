// Support of the PAIRON tests: the console (unit 6) caught in memory, job files in a
// scratch folder, the program run as a process, and column files read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace pairon_test {

inline const std::filesystem::path Data = std::filesystem::path(LATKERN_TEST_DATA) / "pairon";

// Unit 6 writes into memory while the capture lives; afterwards it goes to standard
// output again.
class Console_Capture {
public:
    Console_Capture() { lkrn_runtime::open_text_unit(6); }
    ~Console_Capture() { restore(); }
    Console_Capture(const Console_Capture &) = delete;
    Console_Capture &operator=(const Console_Capture &) = delete;
    std::string text() const { return lkrn_runtime::unit_text(6).value_or(""); }
    std::vector<std::string> lines() const { return lkrn_test::lines_of(text()); }

private:
    static void restore() {
        lkrn_runtime::close_unit(6);
        lkrn_runtime::Open_Options opt;
        opt.status = lkrn_runtime::Status::Old;
        opt.action = lkrn_runtime::Action::Write;
        opt.position = lkrn_runtime::Position::Append;
        lkrn_runtime::open_unit(6, "/dev/stdout", opt);
    }
};

inline std::string read_text(const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::string> file_lines(const std::filesystem::path &p) {
    return lkrn_test::lines_of(read_text(p));
}

// The numeric columns of the data lines of a file (lines that do not parse are skipped).
inline std::vector<std::vector<double>> columns(const std::filesystem::path &p, std::size_t n) {
    std::vector<std::vector<double>> c(n);
    for (const std::string &l : file_lines(p)) {
        std::istringstream in(l);
        std::vector<double> v(n);
        bool ok = true;
        for (std::size_t k = 0; k < n && ok; ++k)
            ok = static_cast<bool>(in >> v[k]);
        if (!ok)
            continue;
        for (std::size_t k = 0; k < n; ++k)
            c[k].push_back(v[k]);
    }
    return c;
}

// Runs PAIRON in dir with the arguments and "\n" for its pause.
inline lkrn_test::Process_Result run_pairon(const std::filesystem::path &dir,
                                            const std::vector<std::string> &args,
                                            const std::string &input = "\n") {
    return lkrn_test::run_process(PAIRON_PATH, args, dir, input);
}

} // namespace pairon_test
