// The raw numor files: the powder and single-crystal numor readers of every instrument,
// the detector calibration files, the instrument file, the numor information file and
// the block readers themselves. Input: the first byte chooses the reader, the rest is the
// file (for the block readers, the lines: the first block of each type is read).
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/raw_data/raw_data.h"
#include "library/runtime/memory_check.h"
#include "tests/fuzz/fuzz_support.h"

namespace raw = lkrn_raw_data;

namespace {

constexpr std::array<const char *, 5> Powder{"R5K", "R5M", "R6K", "T8", "R92"};
constexpr std::array<const char *, 4> Sxtal{"Q2", "Q13", "Q47", "Q58"};
constexpr std::array<const char *, 4> Calibration{"R5K", "R6K", "T8", "R92"};

void blocks(std::string_view text) {
    std::vector<std::string> lines;
    for (std::string_view l : lkrn_fuzz::lines(text))
        lines.emplace_back(l);
    const int n = static_cast<int>(lines.size());
    raw::Count_Numor_Blocks(lines, n);
    raw::Locate_Numor_Blocks(lines, n);
    // The first marker of each type, read to the next marker or the end.
    for (int first = 1; first <= n; ++first) {
        const char c = lines[static_cast<std::size_t>(first - 1)].empty()
                           ? ' '
                           : lines[static_cast<std::size_t>(first - 1)][0];
        int a = 0, b = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, s6 = 0;
        std::string t;
        switch (c) {
        case 'R':
            raw::Read_Numor_R_Block(lines, first, n, a, b);
            break;
        case 'A':
            raw::Read_Numor_A_Block(lines, first, n, a, t);
            break;
        case 'S':
            raw::Read_Numor_S_Block(lines, first, n, s1, s2, s3, s4, s6);
            break;
        case 'F':
            raw::Read_Numor_F_Block(lines, first, n);
            break;
        case 'I':
            raw::Read_Numor_I_Block(lines, first, n);
            break;
        case 'J':
            raw::Read_Numor_J_Block(lines, first, n);
            break;
        case 'V':
            raw::Read_Numor_V_Block(lines, first, n);
            break;
        default:
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1 || size > 65536)
        return 0;
    // Tables sized from a header stay well inside the fuzzer's own memory limit.
    lkrn_runtime::detail::Memory_Budget_Bytes = std::uint64_t{512} << 20;
    const unsigned pick = data[0] % 16;
    const std::string_view text = lkrn_fuzz::as_text(data + 1, size - 1);
    // A new name each time: the frame reader keeps the last file it read open.
    static unsigned serial = 0;
    const std::string file = lkrn_fuzz::scratch_file("n" + std::to_string(serial++ % 2) + ".num");
    {
        std::ofstream out(file, std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    const bool header_only = (data[0] & 0x80) != 0;
    if (pick < 5) {
        raw::Powder_Numor_Type numor;
        raw::Read_Powder_Numor(file, Powder[pick], numor, header_only);
    } else if (pick < 9) {
        raw::SXTAL_Numor_Type numor;
        raw::Read_SXTAL_Numor(file, Sxtal[pick - 5], numor, header_only);
    } else if (pick < 13) {
        raw::Detector_Calibration_Type calib;
        raw::Read_Calibration_File(file, Calibration[pick - 9], calib);
    } else if (pick == 13) {
        raw::Read_Current_Instrm(file);
    } else if (pick == 14) {
        raw::Numor_Info_Type info;
        raw::Read_Numor_Info_R92(file, info);
    } else {
        blocks(text);
    }
    return 0;
}
