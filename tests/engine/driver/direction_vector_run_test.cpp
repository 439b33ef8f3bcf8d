// kstr run as a process on the shipped neutron PbSO4 example with each profile model that
// takes a direction from the control file: the peak-shift axis (Sol 1, ModS 1 or -1), the
// platelet or needle vector of the size model 1, the axis of the strain model 7. Given as
// 0 0 0 the direction has no length, every reflection's cosine with it was 0/0 and the run
// ended on "NO REFLECTIONS FOUND"; given, the same file refines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Direction_Example =
    fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4n";

// The line after the heading that holds label, its last word (the model's number) set.
void set_model(std::vector<std::string> &lines, const std::string &label, const char *model) {
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].find(label) != std::string::npos) {
            std::string &l = lines[i + 1];
            l = l.substr(0, l.find_last_not_of(' ') + 1);
            l = l.substr(0, l.find_last_of(' ') + 1) + model;
            return;
        }
    ADD_FAILURE() << label;
}

void insert_before(std::vector<std::string> &lines, const std::string &label,
                   const std::vector<std::string> &block) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(label, 0) == 0) {
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), block.begin(),
                         block.end());
            return;
        }
    ADD_FAILURE() << label;
}

// The example's text with one profile model that reads a direction turned on, its vector
// line holding the direction given.
std::string with_direction(const std::string &text, const std::string &model,
                           const std::string &direction) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    const std::string vector_line = direction + "             given direction";
    if (model == "shift-cos" || model == "shift-sin") {
        // More = 1 with Sol = 1, then the shift block before the plot range.
        set_model(lines, "!Nat Dis Ang", "1");
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind("!Nat Dis Ang", 0) == 0) {
                lines.insert(
                    lines.begin() + static_cast<std::ptrdiff_t>(i) + 2,
                    {"!Jvi Jdi Hel Sol Mom Ter  N_Domains", "   0   0   0   1   0   0      0"});
                break;
            }
        insert_before(lines, "!  2Th1/TOF1",
                      {"!   Shift1    Shift2    Shift3    ModS",
                       std::string("   0.00000   0.00000   0.00000") +
                           (model == "shift-cos" ? "       1" : "      -1"),
                       "      0.00      0.00      0.00", vector_line});
    } else {
        set_model(lines, model == "platelet" ? "Size-Model" : "Strain-Model",
                  model == "platelet" ? "1" : "7");
        // With Npr 7 a strain model is followed by its Lorentzian coefficient's line.
        std::vector<std::string> block = {vector_line};
        if (model != "platelet")
            block.insert(block.end(), {"!  Lorentzian strain coeff.+ code", "   0.00000     0.00"});
        insert_before(lines, "!  2Th1/TOF1", block);
    }
    std::string out;
    for (const auto &l : lines)
        out += l + "\n";
    EXPECT_NE(out, text) << model;
    return out;
}

} // namespace

TEST(Direction_Vector_Run, ADirectionOfNoLengthIsRefusedAtItsLine) {
    struct Case {
        const char *model, *label;
    };
    const std::vector<Case> cases = {
        {"shift-cos", "Shift-cos(1) or Shift-sin(-1) axis"},
        {"shift-sin", "Shift-cos(1) or Shift-sin(-1) axis"},
        {"platelet", "Platelet-Needle vector (Size)"},
        {"strain-axis", "Axial vector for microstrains"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.model);
        for (const char *direction : {"  0.0000  0.0000  0.0000", "  0.0000  0.0000  1.0000"}) {
            SCOPED_TRACE(direction);
            const bool zero = std::string(direction).find('1') == std::string::npos;
            lkrn_test::Scratch_Dir dir;
            for (const auto &f : fs::directory_iterator(Direction_Example))
                fs::copy_file(f.path(), dir.path() / f.path().filename());
            const fs::path pcr = dir.path() / "pbso4n.pcr";
            const std::string text = with_direction(lkrn_test::read_file(pcr), c.model, direction);
            std::ofstream(pcr) << text;
            const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir.path());
            if (zero) {
                EXPECT_EQ(r.status, 1) << r.out;
                EXPECT_NE(r.out.find(std::string(" => The ") + c.label +
                                     " is 0 0 0: it must give a direction"),
                          std::string::npos)
                    << r.out;
                // The line named is the vector's own.
                std::istringstream lines(text);
                std::string l;
                int n = 0, at = 0;
                while (std::getline(lines, l))
                    if (++n && l.find("given direction") != std::string::npos)
                        at = n;
                std::ostringstream where;
                where << " => Please check your input file at line: " << std::setw(6) << at << " !";
                EXPECT_NE(r.out.find(where.str()), std::string::npos) << r.out;
                EXPECT_EQ(lkrn_test::read_file(pcr), text);
            } else {
                EXPECT_EQ(r.status, 0) << r.out;
                EXPECT_NE(r.out.find("Convergence reached"), std::string::npos) << r.out;
                EXPECT_EQ(r.out.find("NaN"), std::string::npos) << r.out;
            }
        }
    }
}
