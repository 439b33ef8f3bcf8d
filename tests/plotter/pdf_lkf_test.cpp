// Dialog 184 through "Prepare a LKF file for Pairon": the PbSO4 starting model imported from
// its CIF and compared with python3-gemmi's reading, the structure file written for the PDF
// program and read back by the library, the atoms panel's refusals, "Run Pairon" and the
// values kept for the next opening.
#include "plotter/dialogs/pdf_lkf.h"

#include <QPushButton>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "library/crystal/atoms.h"
#include "library/crystal/crystal_metrics.h"
#include "library/structure_files/structure_files.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "plotter_test.h"
#include "tests/support/test_paths.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace sf = lkrn_structure_files;
namespace fs = std::filesystem;
using lkrn_test_support::Plotter_Test;

// Drives the dialog from inside its own event loop. A test queues the answers to file dialogs and
// message boxes, hands steps a list of edits and button presses, then issues the Prepare command,
// which comes back once the dialog has closed. The checks after it compare the texts caught by the
// steps, the written file and the record in asked() with the expected values. The dialog keeps its
// values between openings, so the fixture resets them before each test, and a test that opens it
// twice sees what the first opening left.
constexpr int Prepare = 40213;

// Drops one trailing carriage return per line, so that panel text and file text compare alike
// whichever line ending they carry. Blank lines in the middle stay as empty entries, while a final
// newline adds none: "a\r\n\r\nb\r\n" gives "a", "" and "b".
std::vector<std::string> lkf_lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream s(text);
    for (std::string l; std::getline(s, l);) {
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        out.push_back(l);
    }
    return out;
}

struct Site {
    std::string label, symbol;
    double x, y, z, occ;
    // Divisor between this occupancy and the one the atoms panel shows: occ 1 with fold 2 is
    // expected there as 0.5.
    int fold;
};
struct Gemmi {
    // Three lengths followed by three angles; the checks below rely on that order when they use
    // cell[3 + k] for an angle.
    double cell[6];
    std::string group;
    std::vector<Site> sites;
};
// scripts/fixtures/make_plotter_pdf_lkf_reference.py
Gemmi gemmi_reading() {
    Gemmi g;
    std::ifstream in(fs::path(LATKERN_TEST_DATA) / "curvista" / "pbso4_gemmi_sites.txt");
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        // The first word of a line selects what is read, and lines with another first word are
        // skipped. The group takes the whole rest of its line because a symbol such as "F m -3 m"
        // contains blanks.
        if (key == "cell")
            for (double &c : g.cell)
                s >> c;
        else if (key == "group")
            std::getline(s >> std::ws, g.group);
        else if (key == "atom") {
            Site a;
            s >> a.label >> a.symbol >> a.x >> a.y >> a.z >> a.occ >> a.fold;
            g.sites.push_back(a);
        }
    }
    return g;
}

class Pdf_Lkf : public Plotter_Test {
protected:
    // The reset comes last, once the plotter runs, so that values kept from an earlier test do not
    // show up in the dialog's fields.
    void SetUp() override {
        Plotter_Test::SetUp();
        start_plotter();
        p::Reset_PDF_LKF_State();
    }
    // Queues the path for a file dialog that opens later, so it has to be called before the
    // command that leads to that dialog.
    void choose(const fs::path &f) {
        kit::Kit_Answer a;
        a.path = f.string();
        answers.push_back(a);
    }
    // The cast is unchecked: button must be the identifier of a push button, and the dialog must
    // already exist.
    static void click(int button) {
        static_cast<QPushButton *>(w::detail::field_widget(p::Pdf_Lkf_Dialog, button))->click();
    }
    // The dialog is selected first because the field calls name no dialog of their own.
    static std::string text(int field) {
        w::WDialogSelect(p::Pdf_Lkf_Dialog);
        std::string s;
        w::WDialogGetString(field, s);
        return s;
    }
    static void put(int field, const std::string &s) {
        w::WDialogSelect(p::Pdf_Lkf_Dialog);
        w::WDialogPutString(field, s);
    }
    // A step of the dialog's loop: what it does, once the dialog shows what it waits for.
    struct Step {
        // Asked again and again until it holds, so it must be cheap and change nothing; act then
        // runs once.
        std::function<bool()> ready;
        std::function<void()> act;
    };
    // Before the dialog has been created there is no widget, hence the null test ahead of
    // isVisible.
    static bool shown() {
        const QDialog *d = w::detail::dialog_widget(p::Pdf_Lkf_Dialog);
        return d != nullptr && d->isVisible();
    }
    // Looks through the whole record, not just its last entry, so a message seen earlier in the
    // test also matches. Steps that wait on it need a text that has not been asked before.
    bool box_asked(const std::string &message) const {
        for (const auto &r : asked())
            if (r.kind == kit::Ask_Kind::Message_Box && r.text == message)
                return true;
        return false;
    }
    // Steps run one after the other while the dialog's loop waits, each once its state is
    // reached: a gap of fixed time raced the loop on a loaded machine. A state never reached
    // fails the test and cancels the dialog.
    static void steps(std::vector<Step> list) {
        // The list moves to shared storage because this function returns before the first step
        // runs. Locals that a step captures by reference must likewise live until the command has
        // returned.
        auto todo = std::make_shared<std::vector<Step>>(std::move(list));
        // One limit for the whole list, counted from this call and not renewed for each step.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The function reschedules itself, so it holds a pointer to its own storage. That cycle
        // would never free itself, which is why both ways out set it to nullptr.
        auto poll = std::make_shared<std::function<void(std::size_t)>>();
        *poll = [todo, deadline, poll](std::size_t k) {
            if (k == todo->size()) {
                *poll = nullptr; // the last step: the loop of shared pointers ends
                return;
            }
            // Readiness is tested before the deadline, so a step that becomes ready late still
            // runs.
            if ((*todo)[k].ready()) {
                (*todo)[k].act();
                // The next step goes through the loop instead of being called here, so the dialog
                // can handle the click first. After the last step this schedules one more call,
                // which ends the chain.
                later([poll, k] { (*poll)(k + 1); });
            } else if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "step " << k + 1 << " of the dialog never became ready";
                *poll = nullptr;
                // Clearing the function has destroyed this closure's captures, so from here on
                // just static members are used. Without a visible dialog there is no button to
                // press.
                if (shown())
                    click(2);
            } else {
                later([poll, k] { (*poll)(k); }, 5);
            }
        };
        // Even the first try is deferred, since the dialog is opened by the command that follows
        // this call.
        later([poll] { (*poll)(0); });
    }
};

TEST_F(Pdf_Lkf, ImportedCifIsSavedAsTheStructureFileOfThePdfProgram) {
    const fs::path cif = fs::path(lkrn_test_paths::examples_dir()) / "pbso4n" / "PbSO4-Wyckoff.cif";
    choose(cif);
    std::string cell, group, atoms;
    steps({{shown, [] { click(1452); }},
           // The import has filled the dialog.
           {[] { return !text(1687).empty(); },
            [&] {
                // The fields are read before the OK button is pressed, while the dialog still
                // holds them.
                cell = text(1709);
                group = text(1373);
                atoms = text(1687);
                click(1706);
            }}});
    command(Prepare);
    // An empty queue shows that the import did ask for a file and took the queued path.
    EXPECT_TRUE(answers.empty());
    const Gemmi g = gemmi_reading();
    // Three columns of 12 characters make the 36 compared here; the angles are checked by value
    // below.
    EXPECT_EQ(cell.substr(0, 36), "     8.48000     5.39800     6.95800");
    std::istringstream cs(cell);
    for (double want : g.cell) {
        double got = 0;
        cs >> got;
        EXPECT_NEAR(got, want, 1e-5);
    }
    EXPECT_EQ(group.substr(0, 7), g.group);
    const auto panel = lkf_lines(atoms);
    // Both lists are indexed together in the loop, so a difference in length has to stop the test
    // here.
    ASSERT_EQ(panel.size(), g.sites.size());
    for (std::size_t i = 0; i < panel.size(); ++i) {
        std::istringstream s(panel[i]);
        std::string word, label, symbol;
        double x, y, z, biso, occ;
        // biso is read just to reach the occupancy behind it and is not compared.
        s >> word >> label >> symbol >> x >> y >> z >> biso >> occ;
        EXPECT_EQ(word, "Atom");
        EXPECT_EQ(label, g.sites[i].label);
        EXPECT_EQ(symbol, g.sites[i].symbol);
        EXPECT_NEAR(x, g.sites[i].x, 1e-5) << label;
        EXPECT_NEAR(y, g.sites[i].y, 1e-5) << label;
        EXPECT_NEAR(z, g.sites[i].z, 1e-5) << label;
        // The library keeps the occupancy divided by the site's fold.
        EXPECT_NEAR(occ, g.sites[i].occ / g.sites[i].fold, 1e-5) << label;
    }

    const fs::path out = start / "PDF_LKF_File.lkf";
    const auto lines = lkf_lines(read_file(out));
    ASSERT_GT(lines.size(), 12u);
    EXPECT_EQ(lines[0], "PATTERN_1   1.00");
    EXPECT_EQ(lines[1], "Title   LKF-file imported from file:" + cif.string());
    EXPECT_EQ(lines[2], "!           Rmin    Rstep     Rmax ");
    EXPECT_EQ(lines[3], "PDF_RANGE    0.5000   0.0100  20.0000");
    EXPECT_EQ(lines[4], "QMAX    30.0000");
    EXPECT_EQ(lines[5], "DAMP     0.0120");
    EXPECT_EQ(lines[6], "BROAD    0.0200");
    EXPECT_EQ(lines[7], "JOBTYPE Neutrons");
    EXPECT_EQ(lines[8], "PHASE_01   1.00");
    // Taken from the end, so the check does not depend on how many atom lines come before.
    EXPECT_EQ(lines.back(), "DELTAS   0.1000   0.2000");

    // The library reads the file back with the same structure.
    lkrn_crystal_metrics::Cell_Type c;
    lkrn_crystallographic_symmetry::Space_Group_Type spg;
    lkrn_atoms::Atom_List_Type list;
    // Clears the error state first, so that ERR_Form tested below speaks for this read.
    sf::init_err_form();
    sf::Read_Structure_File(out.string(), c, spg, list, "LKF");
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(c.cell[k], g.cell[k], 1e-4);
        EXPECT_NEAR(c.ang[k], g.cell[3 + k], 1e-4);
    }
    EXPECT_EQ(spg.HM_Symbol.substr(0, 7), g.group);
    ASSERT_EQ(list.Natoms, static_cast<int>(g.sites.size()));
    for (std::size_t i = 0; i < g.sites.size(); ++i) {
        // Compared over the length of the reference label, which leaves room for padding behind
        // it.
        EXPECT_EQ(list.Atom[i].Label.substr(0, g.sites[i].label.size()), g.sites[i].label);
        EXPECT_NEAR(list.Atom[i].X[0], g.sites[i].x, 1e-5);
        EXPECT_NEAR(list.Atom[i].X[1], g.sites[i].y, 1e-5);
        EXPECT_NEAR(list.Atom[i].X[2], g.sites[i].z, 1e-5);
    }
}

TEST_F(Pdf_Lkf, AtomsPanelRefusalsAndTheKeptValues) {
    std::string after_refusal;
    steps({{shown,
            [] {
                put(1709, "4.17 4.17 4.17 90 90 90");
                put(1373, "F m -3 m");
                // Lines without the word "Atom" count for nothing: no atom, no file.
                put(1687, "Ni Ni 0 0 0 0.3 1\r\nO O 0.5 0.5 0.5 0.4 1\r\n");
                click(1706);
            }},
           {[this] { return box_asked("Error reading the atoms panel!"); },
            [&] {
                after_refusal = text(1687);
                // Four lines go in, but the blank one and the one without "Atom" are passed over,
                // so two atoms remain.
                put(1687, "Atom Ni Ni 0 0 0 0.3 1\r\n\r\nO O 0.5 0.5 0.5 0.4 1\r\n"
                          "Atom O O 0.5 0.5 0.5 0.4 1\r\n");
                w::WDialogPutRadioButton(1701);
                w::WDialogPutReal(1695, 25.0f);
                put(1707, "nio.lkf");
                click(1706);
            }}});
    answer(1); // "Error reading the atoms panel!"
    command(Prepare);
    // The refused text is still in the panel as typed, except that CR LF comes back as a plain
    // newline.
    EXPECT_EQ(after_refusal, "Ni Ni 0 0 0 0.3 1\nO O 0.5 0.5 0.5 0.4 1\n");
    const auto &q = asked();
    ASSERT_FALSE(q.empty());
    // The refusal is the last thing asked, so the second OK went through without another question.
    EXPECT_EQ(q.back().text, "Error reading the atoms panel!");
    EXPECT_FALSE(fs::exists(start / "PDF_LKF_File.lkf"));
    const auto lines = lkf_lines(read_file(start / "nio.lkf"));
    ASSERT_GT(lines.size(), 9u);
    EXPECT_EQ(lines[1], "Title   LKF-file created by Curvista-2006:");
    EXPECT_EQ(lines[4], "QMAX    25.0000");
    EXPECT_EQ(lines[7], "JOBTYPE X-rays");
    int atom_lines = 0;
    for (const auto &l : lines)
        atom_lines += l.rfind("Atom", 0) == 0 || l.rfind("ATOM", 0) == 0 ? 1 : 0;
    EXPECT_EQ(atom_lines, 2);

    // Reopened: the saved values, the atoms written out again from the structure.
    std::string name, cell, atoms;
    float qmax = 0;
    int radiation = 0;
    steps({{shown, [&] {
                cell = text(1709);
                atoms = text(1687);
                name = text(1707);
                w::WDialogGetReal(1695, qmax);
                w::WDialogGetRadioButton(1700, radiation);
                click(2);
            }}});
    command(Prepare);
    EXPECT_EQ(cell, "     4.17000     4.17000     4.17000   90.0000   90.0000   90.0000");
    EXPECT_EQ(lkf_lines(atoms).size(), 2u);
    // The site typed with single blanks comes back in the writer's own columns, so the panel is
    // rebuilt and not replayed.
    EXPECT_EQ(lkf_lines(atoms)[0].substr(0, 11), "Atom Ni  Ni");
    EXPECT_EQ(name, "nio.lkf");
    EXPECT_FLOAT_EQ(qmax, 25.0f);
    EXPECT_EQ(radiation, 1701);
}

// A value field that reads as no number (a decimal comma, a letter, emptied) writes no file
// and names the field; the dialog stays for the correction, and the corrected value is written.
TEST_F(Pdf_Lkf, AValueThatDoesNotReadIsRefusedByItsLabel) {
    struct Case {
        int field;
        const char *text, *label, *line;
        // 0 marks a case without a line to compare.
        int line_number;
    };
    for (const Case c : {Case{1689, "0,5", "Rmin", "PDF_RANGE    0.7500   0.0100  20.0000", 3},
                         Case{1695, "", "Qmax", "QMAX    25.0000", 4},
                         Case{1705, "x", "Quadratic correlation sharpening coefficient", "", 0}}) {
        SCOPED_TRACE(c.label);
        // Without the reset, the cell, atoms and corrected value of the previous case would be the
        // starting point of this one.
        p::Reset_PDF_LKF_State();
        const std::string message = std::string(c.label) + ": a number is needed";
        steps({{shown,
                [c] {
                    put(1709, "4.17 4.17 4.17 90 90 90");
                    put(1373, "F m -3 m");
                    put(1687, "Atom Ni Ni 0 0 0 0.3 1\r\n");
                    put(1707, "nio.lkf");
                    // Written after the other fields, so this value alone stands in the way of the
                    // file.
                    put(c.field, c.text);
                    click(1706);
                }},
               {[this, message] { return box_asked(message); },
                [c] {
                    EXPECT_FALSE(fs::exists("nio.lkf"));
                    put(c.field, c.field == 1689 ? "0.75" : c.field == 1695 ? "25" : "0");
                    click(1706);
                }}});
        answer(1);
        command(Prepare);
        const auto lines = lkf_lines(read_file(start / "nio.lkf"));
        ASSERT_GT(lines.size(), 9u);
        if (c.line_number > 0) {
            EXPECT_EQ(lines[static_cast<std::size_t>(c.line_number)], c.line);
        }
        for (const auto &l : lines)
            EXPECT_EQ(l.find("-999"), std::string::npos) << l;
        // The next case checks after its refusal that no such file exists, so this one must be
        // gone.
        fs::remove(start / "nio.lkf");
    }
}

TEST_F(Pdf_Lkf, RunPaironSavesRunsAndLoads) {
    kit::Kit_Answer cancelled;
    cancelled.cancelled = true;
    answers.push_back(cancelled); // "Import Cif" cancelled still marks the import
    steps({{shown, [] { click(1452); }},
           // The import's file dialog has been answered.
           {[this] {
                // A cancelled import offers no filled field to wait for, so the step waits for the
                // file dialog's entry in the record.
                for (const auto &r : asked())
                    if (r.kind == kit::Ask_Kind::Open_File)
                        return true;
                return false;
            },
            [] {
                put(1709, "4.17 4.17 4.17 90 90 90");
                put(1373, "F m -3 m");
                put(1687, "Atom Ni Ni 0 0 0 0.3 1\r\n");
                click(1708);
            }}});
    // Answers are taken in the order they were queued: the cancelled import, the run, then the two
    // messages that follow because no PRF file appears.
    answers.push_back({}); // the run
    answer(1);             // "PRF File not found"
    answer(1);             // "Error loading PRF file ..."
    command(Prepare);
    EXPECT_TRUE(answers.empty());
    const auto lines = lkf_lines(read_file(start / "PDF_LKF_File.lkf"));
    ASSERT_GT(lines.size(), 2u);
    // Nothing follows "file:" because the import was cancelled before it gave a path.
    EXPECT_EQ(lines[1], "Title   LKF-file imported from file:");
    std::vector<std::string> run;
    for (const auto &r : asked())
        if (r.kind == kit::Ask_Kind::Process)
            run = r.arguments;
    EXPECT_EQ(run, (std::vector<std::string>{"xterm", "-e", (suite / "pairon").string(),
                                             "PDF_LKF_File.lkf"}));
}

} // namespace
