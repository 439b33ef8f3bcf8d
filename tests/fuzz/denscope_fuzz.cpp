// denscope's density maps: the binary map (.bin) that fourier writes, read block by block as
// the Open command reads it, and the ascii map (.map), converted into a binary map and read
// back.
// Input: the first byte chooses the kind; the rest is the file. A map that reads holds its
// grid of densities and the box one point larger on each axis.
//
// LATKERN_FUZZ_SEEDS=DIR makes the harness add to DIR the binary map that each ascii map seed
// there converts into (scripts/fuzz seeds the corpus with them).
#include <cstddef>
#include <string>

#include <unistd.h>

#include "library/runtime/files.h"
#include "library/runtime/units.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/kit_fuzz_support.h"
#include "tools/denscope/denscope.h"
#include "tools/denscope/denscope_map.h"

namespace ds = lkrn_denscope;
namespace rt = lkrn_runtime;

namespace {

void read_binary(const std::string &file) {
    if (rt::open_unit(ds::Map_Unit, file,
                      {rt::Status::Old, rt::Action::Read, rt::Position::Rewind,
                       rt::Form::UnformattedStream}) != 0)
        return;
    ds::Read_Binary_Map_Header();
    if (!ds::state().Error)
        ds::Allocate_Map_Arrays();
    if (!ds::state().Error)
        ds::Read_Binary_Map_Density();
    if (!ds::state().Error)
        ds::Read_Binary_Map_Peaks();
    rt::close_unit(ds::Map_Unit);
    if (ds::state().Error)
        return;
    const ds::Density_Map_Type &m = ds::density_map();
    std::size_t points = 1, box = 1;
    for (int n : m.ngrid) {
        points *= static_cast<std::size_t>(std::max(n, 0));
        box *= static_cast<std::size_t>(std::max(n, 0) + 1);
    }
    lkrn_fuzz::check(m.rho.size() == points && m.rho_box.size() == box,
                     "the grid and the box of the map read");
}

void enter_scratch() {
    static const bool entered = ::chdir(lkrn_fuzz::scratch().c_str()) == 0;
    lkrn_fuzz::check(entered, "the scratch folder entered");
    lkrn_fuzz::answer_kit_quietly();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    lkrn_fuzz::write_seeds_of_writers(
        [](const std::string &seed, const lkrn_fuzz::Seed_Adder &add) {
            if (seed[0] % 2 != 1)
                return;
            enter_scratch();
            std::ofstream("m.map", std::ios::binary) << seed.substr(1);
            ds::state() = {};
            ds::state().Ascii_File = "m.map";
            ds::state().Binary_File = "converted.bin";
            ds::Read_Ascii_Map();
            if (!ds::state().Error)
                add('\0', "converted.bin");
        });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1 || size > 65536)
        return 0;
    enter_scratch();
    ds::density_map() = {};
    ds::Denscope_State &st = ds::state();
    st.Error = false;
    const bool ascii = data[0] % 2 == 1;
    const std::string file = ascii ? "m.map" : "m.bin";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char *>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    if (ascii) {
        st.Ascii_File = file;
        st.Binary_File = "converted.bin";
        ds::Read_Ascii_Map();
        if (!st.Error)
            read_binary(st.Binary_File);
    } else {
        read_binary(file);
    }
    lkrn_fuzz::check(!rt::unit_opened(ds::Map_Unit), "the map unit closed");
    rt::close_all_units();
    std::remove(file.c_str());
    std::remove("converted.bin");
    return 0;
}
