// What the console tools' fuzz harnesses share: the scratch folder as the working folder
// (the tools open their files by name there), a keyboard that is at its end and a console
// that keeps nothing, a memory budget below the fuzzer's own limit, and an empty folder for
// the next input.
#pragma once

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "library/runtime/files.h"
#include "library/runtime/memory_check.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/fuzz/fuzz_support.h"

namespace lkrn_fuzz {

// Sizes the tools check against the memory stay well inside the fuzzer's 2 GB: a size that
// passes the check and is then allocated is a finding of its own.
inline constexpr std::uint64_t Tool_Memory_Budget = std::uint64_t{512} << 20;
// For the tools whose time grows with what they may allocate (the grid of a map and its
// exports, the pairs of a PDF): a file may rightly ask for a run of minutes, which the fuzzer
// would count as a hang. Every pair of a PDF is met once for each translation, so 4 MB
// still let one input take seconds under the fuzzer's instrumentation.
inline constexpr std::uint64_t Quick_Memory_Budget = std::uint64_t{1} << 20;

// Before each input: every prompt and pause meets the end of the keyboard at once, and what
// the tool writes on the console is dropped with the next input.
inline void fresh_console() {
    lkrn_runtime::open_text_unit(5);
    lkrn_runtime::open_text_unit(6);
}

// Whether every path the input may give stays inside the scratch folder. The tools open and
// write the files their inputs name, also from fields cut by columns, so a "/" may start a path
// anywhere: after one, only a digit or letters of space-group symbols may follow ("1/2",
// "P 21/c", "6/mmm"), and no ".." appears. No top folder of a system is named so, and a
// fuzzer must neither read a device nor write outside its folder.
inline bool paths_stay_inside(std::string_view text) {
    if (text.find("..") != std::string_view::npos)
        return false;
    for (std::size_t i = text.find('/'); i != std::string_view::npos; i = text.find('/', i + 1)) {
        std::size_t k = i + 1;
        if (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])))
            continue;
        while (k < text.size() && std::isalpha(static_cast<unsigned char>(text[k]))) {
            if (std::string_view("mncabdeMNCABDE").find(text[k]) == std::string_view::npos)
                return false;
            ++k;
        }
        if (k == i + 1)
            return false;
    }
    return true;
}

// The input's files (write_files), the first named `first_name`; false (nothing written) for
// an input whose paths could leave the scratch folder.
inline bool tool_files(const std::uint8_t *data, std::size_t size, const std::string &first_name) {
    const std::string_view text = as_text(data, size);
    if (!paths_stay_inside(text))
        return false;
    fresh_console();
    write_files(text, first_name);
    return true;
}

// A run of the tool: its stop is the end of a run, not a finding.
template <class Run> void run_tool(Run &&run) {
    try {
        run();
    } catch (const lkrn_runtime::Program_Stop &) {
    }
}

// After each input: every unit closed, every file the tool wrote removed.
inline void clean_tool_scratch() {
    lkrn_runtime::close_all_units();
    lkrn_runtime::take_write_failures();
    std::error_code ec;
    for (const auto &e : std::filesystem::directory_iterator(".", ec))
        std::filesystem::remove_all(e.path(), ec);
}

// The body of a tool's harness: the input's files, the run of the tool, and an empty folder
// for the next input. Inputs above max_size are passed over.
template <class Run>
int fuzz_tool(const std::uint8_t *data, std::size_t size, std::size_t max_size,
              const std::string &first_name, Run &&run) {
    if (size <= max_size && tool_files(data, size, first_name))
        run_tool(run);
    clean_tool_scratch();
    return 0;
}

} // namespace lkrn_fuzz

// Each tool's harness is a program of its own, with this header in its one source: the
// scratch folder becomes the working folder once, with the memory budget.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    if (::chdir(lkrn_fuzz::scratch().c_str()) != 0)
        lkrn_fuzz::broken("cannot enter the scratch folder");
    lkrn_runtime::detail::Memory_Budget_Bytes = lkrn_fuzz::Tool_Memory_Budget;
    return 0;
}
