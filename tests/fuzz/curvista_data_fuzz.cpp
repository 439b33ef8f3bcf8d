// The older plotter's pattern files: its dispatcher lecture_fichier in every format it reads
// (free format, the instrument codes, GSAS, CPI, Bruker, PANalytical, Rigaku, the raw neutron
// and multi-analyser files, 7M5 scans).
// Input: the first byte chooses the format and, for the formats named by their extension, the
// extension; the rest is the file. The patterns a read leaves stay inside the store.
#include <array>
#include <string>

#include "plotter-older/core/curvista_params.h"
#include "plotter-older/data-files/cvl_file.h"
#include "tests/fuzz/curvista_store.h"

namespace {

constexpr std::array<int, 24> Formats = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                         13, 14, 15, 16, 51, 52, 53, 54, 55, 56, 57, 58};

std::string extension(int format, int variant) {
    switch (format) {
    case 9:
    case 56:
        return variant % 2 ? ".dql" : ".uxd";
    case 13:
    case 58: {
        static constexpr const char *E[] = {".udf", ".csv", ".jcp", ".xrdml", ".rd"};
        return E[variant % 5];
    }
    case 15:
        return variant % 2 ? ".asc" : ".txt";
    case 11:
        return ".gsa";
    default:
        return ".dat";
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    namespace cp = curvista_params;
    if (size < 1 || size > 65536)
        return 0;
    lkrn_fuzz::fresh_curvista_store();
    const int format = Formats[data[0] % Formats.size()];
    const std::string name = "p" + extension(format, data[0] / Formats.size());
    {
        std::ofstream out(name, std::ios::binary);
        out.write(reinterpret_cast<const char *>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    cp::data_file_name = name;
    cp::current_format = format;
    curvista_data_files::lecture_fichier();
    lkrn_fuzz::check_curvista_store();
    lkrn_fuzz::clean_curvista_scratch();
    return 0;
}
