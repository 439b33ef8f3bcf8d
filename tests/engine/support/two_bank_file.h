// POWGEN's LaB6 bank (tests/data/data_files/PG3_17541.gsa) cut in two at a time of flight, as
// a file of two banks that Mantid writes: the file's heading, then before each bank its two
// "#" lines ("# Total flight path ...", "# Data for spectrum :n") and its BANK line, NCHAN and
// NREC giving the bank's points. The control files lab6tof_two_banks.pcr and
// lab6_joint_banks.pcr of tests/data/data_files read it (scripts/fixtures/
// make_lab6_two_banks_control_file.py).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace lkrn_test {

struct Bank_Cut {
    std::vector<std::string> records; // the data records, as in the file
    double first_x = 0, last_x = 0;
};

// The banks below and above split; the file as one (name) or, with split_files, as two files
// of one bank each (name with "_1" and "_2" before its extension).
inline std::vector<Bank_Cut> write_two_bank_file(const std::filesystem::path &name,
                                                 bool split_files = false, double split = 40000.0) {
    std::ifstream in(std::filesystem::path(LATKERN_TEST_DATA) / "data_files" / "PG3_17541.gsa");
    std::vector<std::string> heading;
    std::vector<Bank_Cut> banks(2);
    std::string bank_line;
    for (std::string line; std::getline(in, line);) {
        if (bank_line.empty()) {
            if (line.rfind("BANK", 0) == 0)
                bank_line = line;
            else
                heading.push_back(line);
            continue;
        }
        const double x = std::stod(line);
        Bank_Cut &b = banks[x < split ? 0 : 1];
        if (b.records.empty())
            b.first_x = x;
        b.last_x = x;
        b.records.push_back(line);
    }
    // The heading ends with the first bank's two lines.
    const std::vector<std::string> head(heading.begin(), heading.end() - 2);
    auto write_bank = [&](std::ofstream &out, int k) {
        out << "# Total flight path 63.18m, tth 90deg, DIFC 22585.8\n"
            << "# Data for spectrum :" << k << "\n";
        const std::size_t n = banks[static_cast<std::size_t>(k)].records.size();
        // "BANK 2 6825 6825 SLOG ..." with this bank's number and counts.
        out << "BANK " << 2 + 3 * k << " " << n << " " << n << bank_line.substr(16) << "\n";
        for (const std::string &r : banks[static_cast<std::size_t>(k)].records)
            out << r << "\n";
    };
    auto stem = name.stem().string(), ext = name.extension().string();
    std::ofstream out(split_files ? name.parent_path() / (stem + "_1" + ext) : name);
    for (const std::string &h : head)
        out << h << "\n";
    write_bank(out, 0);
    if (split_files) {
        out.close();
        out.open(name.parent_path() / (stem + "_2" + ext));
        for (const std::string &h : head)
            out << h << "\n";
    }
    write_bank(out, 1);
    return banks;
}

} // namespace lkrn_test
