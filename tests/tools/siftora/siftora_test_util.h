// Whole runs of siftora as a process in a scratch folder, with the files they read and write.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace siftora_test {

inline std::string data(const std::string &name) {
    return std::string(LATKERN_TEST_DATA) + "/" + name;
}

inline std::vector<std::string> lines(const std::string &text) {
    return lkrn_test::lines_of(text);
}

inline std::vector<std::string> file_lines(const std::string &name) {
    return lines(lkrn_test::read_file(name));
}

inline bool has_line(const std::vector<std::string> &l, const std::string &s) {
    for (const std::string &x : l)
        if (x == s)
            return true;
    return false;
}

// How many times s stands in text.
inline int count(const std::string &text, const std::string &s) {
    int n = 0;
    for (std::size_t p = text.find(s); p != std::string::npos; p = text.find(s, p + 1))
        ++n;
    return n;
}

inline bool contains(const std::string &text, const std::string &s) {
    return text.find(s) != std::string::npos;
}

// A folder of one test: the files are written into it and siftora runs in it.
class Run_Dir {
public:
    void write(const std::string &name, const std::string &text) {
        lkrn_test::write_file(dir_.path() / name, text);
    }
    void copy(const std::string &from, const std::string &name) {
        std::filesystem::copy_file(from, dir_.path() / name,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // siftora with the arguments, standard input as given.
    lkrn_test::Process_Result run(const std::vector<std::string> &args,
                                  const std::string &input = {}) {
        return lkrn_test::run_process(SIFTORA_PATH, args, dir_.path(), input);
    }
    // siftora x after writing x.red.
    lkrn_test::Process_Result red(const std::string &text, const std::string &code = "x") {
        write(code + ".red", text);
        return run({code});
    }
    std::vector<std::string> file(const std::string &name) const {
        return file_lines((dir_.path() / name).string());
    }
    std::string text(const std::string &name) const {
        return lkrn_test::read_file(dir_.path() / name);
    }
    const std::filesystem::path &path() const { return dir_.path(); }

private:
    lkrn_test::Scratch_Dir dir_;
};

// The first lines of a control file: title, input and output.
inline std::string red_head(const std::string &input, const std::string &extra) {
    return "TITLE test\nINPFIL " + input + "\nOUTFIL out\n" + extra;
}

inline const std::string Nacl_Items = "CELL 5.641087 5.641087 5.641087 90 90 90\n"
                                      "WAVE 0.71073\n"
                                      "SPGR F m -3 m\n";

} // namespace siftora_test
