// The fixture of the pattern-operation tests: a small store with its sigma arrays, the seam
// answered by the test, the real PbSO4 X-ray pattern and the numpy references.
#pragma once

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "tests/support/curvista_seam_stub.h"

namespace lkrn_test_support {

namespace cp = curvista_params;
namespace fs = std::filesystem;

// Tests build their input by calling add() once per pattern, queue dialog replies with answer()
// and cancel(), then run an operation and read the result out of the curvista_params globals.
// Those globals outlive the test object, so SetUp starts from an emptied store and TearDown
// releases the arrays and switches the flags off again.
class Operations : public ::testing::Test {
public:
    Curvista_Seam_Stub stub;
    fs::path root;

    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Suite name, test name and process id together keep the directories of tests run in
        // parallel apart, so the remove_all calls cannot delete another test's files.
        root = fs::path(::testing::TempDir()) /
               ("curvista_op_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        stub.install();
        store(false);
    }
    void TearDown() override {
        cp::deallocate_arrays();
        cp::sigma_arrays = false;
        cp::write_log = false;
        // The stub is a member and dies with the test object, so the seam must be emptied here and
        // not left answered by it.
        curvista_seam::install({});
        fs::remove_all(root);
    }
    // sigY has one column unless the settings ask for sigma arrays, as the settings reader
    // allocates it.
    void store(bool sigma_arrays) {
        // add() does not check against these sizes: a test has to stay within six patterns, and
        // the whole PbSO4 pattern must fit in 6100 points.
        cp::Max_Patterns = 6;
        cp::Max_Points = 6100;
        cp::Max_Refl = 10;
        cp::allocate_arrays();
        curvista_defaults::init_param();
        // Set after init_param, so that the argument decides whatever the defaults hold.
        cp::sigma_arrays = sigma_arrays;
        cp::sigY.allocate(cp::Max_Points, sigma_arrays ? cp::Max_Patterns : 1, 0.0f);
        cp::sigma.allocate(cp::Max_Patterns, false);
        // With the count at 0 the next add() fills slot 1, so a test may call store() again to
        // start over.
        cp::NPAT = cp::nb_extra_patterns = 0;
        cp::selected_pattern = 1;
        cp::write_log = false;
        cp::Zero = cp::SyCos = cp::SySin = 0.0f; // no reset clears the geometry
    }
    // A pattern in the next slot; sigmas when given and the store has room for them.
    int add(const std::vector<float> &x, const std::vector<float> &y,
            const std::vector<float> &e = {}, const std::string &name = "") {
        // Slots count from 1, and NPAT is both the number of patterns and the last slot in use.
        const int k = ++cp::NPAT;
        cp::nombre_de_points(k) = static_cast<int>(x.size());
        // The length of x rules the loop, so y, and e when it is not empty, must be at least as
        // long.
        for (std::size_t i = 0; i < x.size(); ++i) {
            cp::X(static_cast<int>(i) + 1, k) = x[i];
            cp::Y(static_cast<int>(i) + 1, k) = y[i];
            // Without sigma arrays sigY has a single column, and writing column k = 2 would fall
            // outside it.
            if (!e.empty() && cp::sigma_arrays)
                cp::sigY(static_cast<int>(i) + 1, k) = e[i];
        }
        // True only when sigmas were really stored: sigmas handed to a store made with
        // store(false) are dropped and the pattern counts as having none.
        cp::sigma(k) = !e.empty() && cp::sigma_arrays;
        cp::longueur_d_onde(k) = 1.5406f;
        cp::data_file(k).name = name.empty() ? "pattern" + std::to_string(k) + ".dat" : name;
        cp::data_file(k).full_name = (root / cp::data_file(k).name).string();
        return k;
    }
    struct Columns {
        std::vector<float> x, y, e;
    };
    static const Columns &pbso4() {
        // The file is read at the first call and kept for the rest of the process; later tests
        // share the same columns.
        static const Columns c = [] {
            Columns r;
            std::ifstream in(std::string(LATKERN_TEST_DATA) +
                             "/diffraction_patterns/PBSO4_XRA.xye");
            std::string line;
            while (std::getline(in, line)) {
                if (line.empty() || line[0] == '#')
                    continue;
                std::istringstream s(line);
                // The zeros matter for short lines: one with two columns leaves c as it was and so
                // gets a sigma of 0.
                float a = 0, b = 0, c = 0;
                s >> a >> b >> c;
                r.x.push_back(a);
                r.y.push_back(b);
                r.e.push_back(c);
            }
            return r;
        }();
        return c;
    }
    int add_pbso4(const std::string &name = "PBSO4_XRA.xye") {
        const Columns &c = pbso4();
        return add(c.x, c.y, c.e, name);
    }
    // The numpy values of one map of operations_refs.txt, by point index from 0.
    static std::map<int, std::vector<double>> refs(const std::string &map) {
        std::ifstream in(std::string(LATKERN_TEST_DATA) + "/curvista/operations_refs.txt");
        std::map<int, std::vector<double>> out;
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            std::string name;
            int i = 0;
            s >> name >> i;
            if (name != map)
                continue;
            double v = 0;
            // However many values follow the index are appended to its entry, so v[0] in the tests
            // is the first number after the index.
            while (s >> v)
                out[i].push_back(v);
        }
        return out;
    }
    void answer(std::vector<std::string> fields, int radio = 0) {
        // Replies are queued, so they must be pushed before the operation that opens the dialog.
        // radio is the number of the chosen button.
        stub.dialog_answers.push_back({true, std::move(fields), radio});
    }
    void cancel() { stub.dialog_answers.push_back({false, {}, 0}); }
    static std::vector<float> column_x(int k) {
        // Copies only the points in use, not the full Max_Points length of the column.
        return {cp::X.column(k).begin(), cp::X.column(k).begin() + cp::nombre_de_points(k)};
    }
};

} // namespace lkrn_test_support
