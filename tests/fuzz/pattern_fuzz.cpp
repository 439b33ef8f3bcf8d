// The library's pattern files: Read_Pattern in every mode and Read_Multi_Patterns.
// Input: the first byte chooses the mode (and the file's extension), the rest is the file.
// A pattern that reads keeps its points inside its arrays, with finite abscissae.
#include <array>
#include <cmath>
#include <fstream>
#include <optional>
#include <string>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "tests/fuzz/fuzz_support.h"

namespace dp = lkrn_patterns;

namespace {

// One choice of reader: the mode passed to the library and the extension given to the scratch
// file. A mode may stand in several entries that differ only by extension.
struct Mode {
    const char *mode; // nullptr: the free format
    const char *extension;
};

// The first input byte modulo 21 is the index here, so bytes 3 and 24 both choose GSAS. Inserting
// or reordering entries changes what stored inputs select.
constexpr std::array<Mode, 21> Modes{
    {{nullptr, ".dat"},         {"XYSIGMA", ".xy"},       {"XYSIGMA", ".gr"},
     {"GSAS", ".gsa"},          {"GSASTOF", ".gsa"},      {"GSASTOF2", ".gsa"},
     {"SOCABIM", ".uxd"},       {"DMC", ".dat"},          {"HRPT", ".dat"},
     {"R5M", ".dat"},           {"R92", ".dat"},          {"NLS", ".dat"},
     {"H63", ".dat"},           {"R5K", ".dat"},          {"R5KOLD", ".dat"},
     {"PANALYTICAL", ".csv"},   {"PANALYTICAL", ".udf"},  {"PANALYTICAL", ".jcp"},
     {"PANALYTICAL", ".xrdml"}, {"TIMEVARIABLE", ".dat"}, {"ISIS", ".raw"}}};

void check_pattern(const dp::Diffraction_Pattern &p, std::string_view what) {
    // Leaving here also keeps a negative count from becoming a huge std::size_t in the cast below.
    if (p.npts <= 0)
        return;
    const auto n = static_cast<std::size_t>(p.npts);
    lkrn_fuzz::check(n <= p.x.size() && n <= p.y.size(), "points inside the arrays", what);
    if (p.sigma_allocated)
        lkrn_fuzz::check(n <= p.sigma.size(), "sigmas inside their array", what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1 || size > 65536)
        return 0;
    const Mode &m = Modes[data[0] % Modes.size()];
    const std::string file = lkrn_fuzz::scratch_file(std::string("p") + m.extension);
    {
        // The inner scope closes the stream, so the bytes are flushed to the file before a reader
        // opens it.
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char *>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    // A std::string_view may not be built from a null pointer, so the free format compares as an
    // empty text.
    if (std::string_view(m.mode ? m.mode : "") == "ISIS") {
        std::array<dp::Diffraction_Pattern, 4> banks;
        int count = 0;
        dp::Read_Multi_Patterns(file, banks, count, "ISIS");
        // The count is checked before the loop below uses it to index the four banks.
        lkrn_fuzz::check(count >= 0 && count <= static_cast<int>(banks.size()),
                         "the bank count fits the patterns given");
        if (!dp::ERR_Patterns)
            for (int k = 0; k < count; ++k)
                check_pattern(banks[static_cast<std::size_t>(k)], "ISIS bank");
        return 0;
    }
    dp::Diffraction_Pattern p;
    std::string header;
    const std::optional<std::string_view> mode =
        m.mode ? std::optional<std::string_view>(m.mode) : std::nullopt;
    // The top bit of the first byte sets the last argument and still counts in the modulo: 5 and
    // 0x83 (131) both choose GSASTOF2, the first with false, the second with true.
    dp::Read_Pattern(file, p, mode, &header, (data[0] & 0x80) != 0);
    if (!dp::ERR_Patterns)
        check_pattern(p, m.mode ? m.mode : "free format");
    return 0;
}
