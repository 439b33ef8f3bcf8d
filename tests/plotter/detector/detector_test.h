// The 2D-detector mode's tests: the plotter started, the mode's window opened as on entry,
// the mode's state and the raw-data reader's folders back at their start, and the numor
// fixtures copied below a data folder of the test's own (data/Q2/ for the instrument Q2).
#pragma once

#include <QtGlobal>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gui-kit/wint_detail.h"
#include "library/raw_data/raw_data.h"
#include "library/sxtal_geometry/sxtal_geometry.h"
#include "plotter/detector/detector_mode.h"
#include "plotter/detector/detector_panel_ids.h"
#include "tests/plotter/plotter_test.h"
#include "tests/support/test_paths.h"

namespace lkrn_test_support {

namespace det = lkrn_plotter::detector;
namespace raw = lkrn_raw_data;
namespace w = lkrn_winteracter;

// Tests run against the real panel and the mode's global state. The helpers fill fields and hand
// messages straight to Detector_Dispatch, with no mouse or keyboard involved. SetUp gives each
// test its own data tree, so a test may add or remove files freely.
class Detector_Test : public Plotter_Test {
protected:
    // Set in SetUp, below the test's home folder. An instrument's numors belong in data/<name>/
    // under it, and have to be there before the instrument is chosen.
    fs::path data_root;

    // The stored files themselves: copy from here and do not write here, as other tests read the
    // same ones.
    static fs::path fixtures() { return fs::path(LATKERN_TEST_DATA) / "plotter" / "detector"; }

    void SetUp() override {
        Plotter_Test::SetUp();
        start_plotter();
        // These are globals and would carry over from the test before. They are emptied before the
        // window opens, because emptying them later would wipe what opening sets.
        det::Detector_View = {};
        det::Plot_Limits = {};
        det::Zone_Limits = {};
        raw::ERR_Numor = false;
        raw::ERR_Numor_Mess.clear();
        raw::Instrm_Dir.clear();
        raw::Current_Orient = {};
        lkrn_sxtal_geometry::Current_Detector = {};
        data_root = home / "qvr";
        copy_folder("data", data_root / "data" / "Q2");
        // The reader's folder and the environment variable are set alike, so setting the default
        // folders again leads to the same tree.
        raw::Numor_Data_Dir = data_root.string() + "/";
        qputenv("QVRDATA", data_root.c_str());
        det::Open_Detector_Window();
        flush();
        drain();
    }

    void TearDown() override {
        det::Detector_View = {};
        Plotter_Test::TearDown();
    }

    // Copies the files of one folder, without descending into subfolders. Files of the same name
    // are replaced and others already there stay.
    void copy_folder(const std::string &fixture, const fs::path &to) {
        fs::create_directories(to);
        for (const auto &e : fs::directory_iterator(fixtures() / fixture))
            fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing);
    }

    static void message(int itype, int value1, int value2 = 0, int win = 0) {
        w::Win_Message m;
        m.win = win;
        m.value1 = value1;
        m.value2 = value2;
        // Called directly and not queued, so the handler has returned before the test checks its
        // effect.
        det::Detector_Dispatch(itype, m);
    }
    // A mouse message in the drawing pane at (x, y) in data units.
    static void mouse(int itype, int button, float x, float y) {
        w::Win_Message m;
        m.win = det::Detector_View.Draw_Pane;
        m.value1 = button;
        m.gx = x;
        m.gy = y;
        det::Detector_Dispatch(itype, m);
    }
    static void push(int field) { message(w::PushButton, field, 0, det::Panel_Dialog); }
    // The field goes into both values, while push leaves the second at 0.
    static void changed(int field) { message(w::FieldChanged, field, field, det::Panel_Dialog); }
    static void command(int cmd) { message(w::MenuSelect, cmd); }

    static void choose_instrument(int entry) {
        w::WDialogSelect(det::Panel_Dialog);
        // The entry must be set before the message goes out, since the message itself does not
        // carry it.
        w::WDialogPutOption(det::ID_Instrument, entry);
        changed(det::ID_Instrument);
    }
    static int field_int(int field) {
        int v = 0;
        w::WDialogSelect(det::Panel_Dialog);
        w::WDialogGetInteger(field, v);
        return v;
    }
    static std::string field_text(int field) {
        std::string t;
        w::WDialogSelect(det::Panel_Dialog);
        w::WDialogGetString(field, t);
        return t;
    }
    static int field_state(int field) {
        // Starts at -1 so that a call which writes nothing shows up as a wrong state.
        int s = -1;
        w::WDialogSelect(det::Panel_Dialog);
        w::WDialogGetFieldState(field, s);
        return s;
    }
    // Choose the instrument first: that choice fills both fields with its own proposal and would
    // overwrite a range set earlier.
    static void read_range(int from, int to) {
        w::WDialogSelect(det::Panel_Dialog);
        w::WDialogPutInteger(det::ID_Read_From, from);
        w::WDialogPutInteger(det::ID_Read_To, to);
        push(det::ID_Read);
    }

    // An image file as the fixture script writes it: line j holds row j's columns.
    static std::vector<std::vector<float>> read_image(const fs::path &file) {
        std::ifstream in(file);
        std::vector<std::vector<float>> rows;
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            // The row is added before its numbers are read, so a blank line still gives an empty
            // row and the later rows keep their index. A file that cannot be opened gives no rows.
            rows.emplace_back();
            float x = 0;
            while (s >> x)
                rows.back().push_back(x);
        }
        return rows;
    }
};

} // namespace lkrn_test_support
