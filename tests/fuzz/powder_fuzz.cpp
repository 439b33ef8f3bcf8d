// The engine's pattern reader Read_Powder_Data for every instrument code, and the
// dimension file. Input: the first byte chooses the code (and the sign of Job, which
// tells time of flight), the rest is the data file "d" + its extension; code 99 reads
// the rest as the dimension file. The work arrays are allocated once.
#include <array>
#include <fstream>
#include <string>

#include "engine/data_files/powder_data.h"
#include "engine/model/engine_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/program_stop.h"
#include "tests/fuzz/engine_fuzz_support.h"

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace rd = lkrn_run_dimensions;

namespace {

struct Code {
    int ins;
    const char *extension;
};

constexpr std::array<Code, 21> Codes{
    {{0, ".dat"},  {1, ".dat"},   {2, ".dat"},   {3, ".dat"},  {4, ".dat"},   {-4, ".dat"},
     {5, ".dat"},  {6, ".dat"},   {7, ".dat"},   {8, ".dat"},  {9, ".uxd"},   {10, ".xy"},
     {11, ".dat"}, {-11, ".dat"}, {12, ".gsa"},  {14, ".dat"}, {-14, ".dat"}, {13, ".csv"},
     {13, ".udf"}, {13, ".jcp"},  {13, ".xrdml"}}};

rd::Run_Dimensions_Type dims;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    lkrn_fuzz::enter_engine_scratch();
    rd::Read_Dimension_File();
    rd::Run_Dimensions.NPATT = 1;
    lkrn_work_arrays::Allocate_Work_Arrays();
    dims = rd::Run_Dimensions;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1 || size > 65536)
        return 0;
    const std::string_view text = lkrn_fuzz::as_text(data + 1, size - 1);
    if (data[0] == 99) {
        std::ofstream("kestrand.dim", std::ios::binary) << text;
        rd::Read_Dimension_File();
        rd::Run_Dimensions = dims;
        std::ofstream("kestrand.dim") << lkrn_fuzz::Small_Dimensions;
        return 0;
    }
    const Code &c = Codes[data[0] % Codes.size()];
    std::ofstream(std::string("d") + c.extension, std::ios::binary) << text;
    g::Run_File_Names[0] = "f";
    g::Run_File_Names[1] = "d";
    g::Data_File_Extension[0] = c.extension;
    g::Integrated_Intensity_Pattern.fill(false);
    rd::Run_Dimensions.NPATT = 1;
    rd::Run_Dimensions.NPTS.fill(0);
    lkrn_powder_data::Data_File_Open = false;
    t::Ins[0] = c.ins;
    t::Job[0] = (data[0] & 0x80) != 0 ? -1 : 0;
    t::Ste[0] = (data[0] & 0x40) != 0 ? 2 : 0;
    t::Thmin[0] = 10.0f;
    t::Step[0] = 0.05f;
    t::Thmax[0] = 100.0f;
    lkrn_resolution_tables::Irf_Parameters[0] = {};
    try {
        lkrn_powder_data::Read_Powder_Data(1);
        const int n = rd::Run_Dimensions.NPTS[0];
        lkrn_fuzz::check(n >= 0 && n <= rd::Run_Dimensions.MaxPOINT,
                         "the points read fit the point arrays");
    } catch (const lkrn_runtime::Program_Stop &) {
    }
    lkrn_fuzz::clean_scratch();
    return 0;
}
