// The small dialogs' tests: the operations' store and seam stub, answers with check boxes,
// and the log file read back.
#pragma once

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "plotter-older/dialogs/curvista_dialogs.h"
#include "tests/plotter-older/operations/operations_test.h"

namespace lkrn_test_support {

class Dialogs : public Operations {
public:
    void SetUp() override {
        Operations::SetUp();
        curvista_dialogs::reset_kept_states();
        curvista_dialogs::dessin = nullptr;
        // The window's help panel and the sequential plots' flag.
        curvista_dialogs::show_help_text = [](std::string_view, std::string_view) {};
        curvista_dialogs::close_help_text = [] {};
        curvista_dialogs::sequential_mode = [] { return false; };
        cp::same_for_all = cp::particular_file = cp::multiply_particular = false;
        cp::total_shift_X = cp::total_shift_Y = 0.0f;
        cp::shift_X_done = cp::shift_Y_done = false; // no reset clears them
    }
    void TearDown() override {
        curvista_dialogs::reset_kept_states();
        Operations::TearDown();
    }
    void answer_checks(std::vector<int> checks) {
        answer({});
        stub.check_answers.push_back(std::move(checks));
    }
    void log_on() {
        cp::write_log = true;
        cp::log_file = (root / "curvista.log").string();
    }
    std::vector<std::string> log_lines() const {
        std::ifstream in(cp::log_file);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }
    const Curvista_Seam_Stub::Dialog &last_dialog() const { return stub.dialogs.back(); }
};

} // namespace lkrn_test_support
