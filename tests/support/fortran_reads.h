// gfortran's list-directed read, the reference for what a Fortran program takes from a written
// line: each text is read into the number of reals given, and the status and the bits of each
// value come back. The reader is compiled once per test process; without gfortran the caller
// skips.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "library/runtime/process.h"

namespace lkrn_test {

struct Fortran_Read {
    int iostat = -999;
    std::vector<float> values; // as many as asked; those not read are 0
};

namespace detail {

inline const std::optional<std::filesystem::path> &fortran_reader() {
    static const std::optional<std::filesystem::path> reader = []() {
        namespace fs = std::filesystem;
        const fs::path dir =
            fs::path(testing::TempDir()) / ("lkrn_fortran_reads." + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::ofstream(dir / "reads.f90")
            << "program reads\n"
               "  implicit none\n"
               "  character(len=2048) :: line\n"
               "  real :: v(200)\n"
               "  integer :: n, k, ios, i\n"
               "  do\n"
               "    read(*,'(a)',iostat=ios) line\n"
               "    if (ios /= 0) exit\n"
               "    k = index(line, '|')\n"
               "    read(line(1:k-1),*) n\n"
               "    v = 0.0\n"
               "    read(line(k+1:),*,iostat=ios) (v(i), i = 1, n)\n"
               "    write(*,'(i6,200(1x,i12))') ios, (transfer(v(i), 0), i = 1, n)\n"
               "  end do\n"
               "end program reads\n";
        const std::vector<std::string> make{"gfortran", "-o", (dir / "reads").string(),
                                            (dir / "reads.f90").string()};
        if (!lkrn_runtime::run_process(make, (dir / "make.log").string()).ok())
            return std::optional<fs::path>();
        return std::optional<fs::path>(dir / "reads");
    }();
    return reader;
}

} // namespace detail

inline bool fortran_reads_available() {
    return detail::fortran_reader().has_value();
}

// texts[i] read into counts[i] reals, one read a text, as a Fortran program reads a record.
inline std::vector<Fortran_Read> fortran_reads(const std::vector<std::string> &texts,
                                               const std::vector<int> &counts) {
    namespace fs = std::filesystem;
    std::vector<Fortran_Read> out;
    const auto &reader = detail::fortran_reader();
    if (!reader)
        return out;
    const fs::path dir = reader->parent_path();
    const fs::path in = dir / "in.txt", res = dir / "out.txt";
    {
        std::ofstream f(in);
        for (std::size_t i = 0; i < texts.size(); ++i)
            f << counts[i] << "|" << texts[i] << "\n";
    }
    // The reader's input is the file: the process layer gives it no standard input, so a
    // small script of our own passes it.
    const fs::path script = dir / "run.sh";
    std::ofstream(script) << "exec \"$1\" < \"$2\"\n";
    const std::vector<std::string> run{"/bin/sh", script.string(), reader->string(), in.string()};
    lkrn_runtime::run_process(run, res.string());
    std::ifstream r(res);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        Fortran_Read one;
        if (!(r >> one.iostat))
            break;
        for (int k = 0; k < counts[i]; ++k) {
            std::int32_t bits = 0;
            r >> bits;
            float v = 0.0f;
            std::memcpy(&v, &bits, sizeof v);
            one.values.push_back(v);
        }
        out.push_back(one);
    }
    return out;
}

} // namespace lkrn_test
