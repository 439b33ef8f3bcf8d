// One end for every program: stop, failed allocation, lost files.
#include "library/runtime/program_main.h"

#include <algorithm>
#include <csignal>
#include <new>
#include <string>
#include <vector>

#include "library/runtime/files.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "library/runtime/units_detail.h"

namespace lkrn_runtime {

int Run_Program(std::span<const std::string> args, const std::function<int()> &body) {
    // A program's rewritten files replace the old ones only when whole.
    const bool before = replace_rewritten_files(true);
    // A file past the size limit (ulimit -f) fails its write as a full disk does, so that
    // the file is named and the old one kept, instead of the signal ending the run unseen.
    const auto old_xfsz = std::signal(SIGXFSZ, SIG_IGN);
    int status = 0;
    try {
        status = body();
    } catch (const Program_Stop &stop) {
        status = stop.status;
    } catch (const std::bad_alloc &) {
        Report_Out_Of_Memory(args);
        status = 1;
    }
    status = Finish_Program(status);
    std::signal(SIGXFSZ, old_xfsz);
    replace_rewritten_files(before);
    return status;
}

int Finish_Program(int status) {
    close_all_units();
    std::vector<std::string> named;
    for (const Write_Failure &f : take_write_failures()) {
        status = status == 0 ? 1 : status;
        // A file written again and again (a viewer file each cycle) is named once.
        if (std::find(named.begin(), named.end(), f.file) != named.end())
            continue;
        named.push_back(f.file);
        write_record(6, " => Error writing file: " + f.file + " (" + f.message + ")");
    }
    flush_unit(6);
    return status;
}

void Report_Out_Of_Memory(std::span<const std::string> args) {
    std::string input;
    auto add = [&input](const std::string &name) { input += (input.empty() ? "" : ", ") + name; };
    for (const std::string &f : detail::files_open_for_reading())
        add(f);
    if (input.empty())
        for (const std::string &a : args)
            add(a);
    if (input.empty())
        input = "standard input";
    write_record(6, " => Not enough memory for the input " + input + ": the run stops");
    flush_unit(6);
}

} // namespace lkrn_runtime
