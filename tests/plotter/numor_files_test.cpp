// Numors through the File menu: the instrument from the data tree or dialog 180, files and
// run ranges that replace the loaded profiles, ".Z" numors expanded by the compression
// program in the temporary folder, the options dialog's input file and folder scan, and the
// header viewer.
#include "plotter/dialogs/numor_files.h"

#include <QPushButton>

#include <fstream>
#include <iterator>
#include <span>
#include <utility>

#include "library/raw_data/raw_data.h"
#include "library/runtime/process.h"
#include "plotter/state/profile_records.h"
#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace raw = lkrn_raw_data;
namespace fs = std::filesystem;
using lkrn_test_support::Plotter_Test;

// Commands handed to command(): the first loads the files taken from the queued file answer, the
// second opens dialog 182, and the third shows headers without loading a profile.
constexpr int Open_Numors = 40212, By_Options = 40211, Headers = 40210;
// The message boxes break their lines with a carriage return, while the written input file ends
// its line with "\n", so the two expectations can't share one terminator.
constexpr char Numor_CR = '\r';

// One numor stands in for each run: runs() copies it under other names, so a single
// library_pattern() is the right comparison whichever run was loaded.
fs::path numor_fixture() {
    return fs::path(LATKERN_TEST_DATA) / "raw_data" / "r5k.num";
}

// The cast is unchecked, so the dialog must be open and the field must be a push button.
// QPushButton::click() calls the connected handlers before it returns, so fields have to be filled
// before it.
void click(int dialog, int button) {
    static_cast<QPushButton *>(w::detail::field_widget(dialog, button))->click();
}

// What the library makes of the fixture, for comparison.
lkrn_patterns::Diffraction_Pattern library_pattern() {
    raw::Powder_Numor_Type n;
    raw::Read_Powder_Numor(numor_fixture().string(), "R5K", n);
    lkrn_patterns::Diffraction_Pattern pat;
    const bool active[] = {true};
    raw::Powder_Numors_To_Pattern(std::span(&n, 1), 1, active, pat);
    return pat;
}

// The defaults describe a plain load of R5K runs with no input file asked for; a test changes just
// the values it examines and passes the rest on to answer_options().
struct Options {
    std::vector<std::string> instrument = {"R5K"};
    std::string folder;
    int first = 0, last = 0;
    bool compressed = false;
    // The tests show the difference: with only set, the input file is written and nothing is
    // loaded, even if write is false; with write alone, the file is written and the runs are
    // loaded as well.
    bool only = false, write = false;
    float monitor = 10000;
    int format = 1669, adding = 1673, block = 0;
};

// A test queues its answers and later() callbacks first, then calls command() and flush(), and
// checks the profile list last. Queued after the command, an answer would come too late for the
// dialog that needs it.
class Numors : public Plotter_Test {
protected:
    fs::path temp;
    bool instrument_shown = false;

    void SetUp() override {
        Plotter_Test::SetUp();
        temp = home / "temp";
        fs::create_directories(temp);
        // TEMP points into the test's own home before the plotter starts, so expanded numors land
        // in a folder that starts empty and can be checked for leftovers.
        qputenv("TEMP", temp.c_str());
        start_plotter();
    }

    // The fixture copied into a folder under six-digit run names.
    fs::path runs(const fs::path &folder, std::initializer_list<int> numbers) {
        // Run 100 becomes "000100". Existing files are overwritten and the folder may already
        // exist, so a test can add runs to the same folder later; the folder is returned for use
        // inside an expression.
        fs::create_directories(folder);
        for (int n : numbers) {
            char name[16];
            std::snprintf(name, sizeof name, "%06d", n);
            fs::copy_file(numor_fixture(), folder / name, fs::copy_options::overwrite_existing);
        }
        return folder;
    }

    // Queues one file-selection answer holding full paths in the order given. The order matters,
    // because the profiles are expected in selection order.
    void choose(const fs::path &folder, const std::vector<std::string> &names) {
        kit::Kit_Answer a;
        for (const std::string &n : names)
            a.paths.push_back((folder / n).string());
        answers.push_back(a);
    }

    // Dialog 180, should it come: OK on the first powder instrument, or Cancel.
    void answer_instrument(bool ok) {
        instrument_shown = false;
        later([this, ok] {
            // No widget means dialog 180 did not come, which is a valid outcome: the flag stays
            // false and the test reads it after flush(). Without this return click() would go
            // through a null pointer.
            if (!w::detail::field_widget(p::Instrument_Dialog, 1))
                return;
            instrument_shown = true;
            click(p::Instrument_Dialog, ok ? 1 : 2);
        });
    }

    // Dialog 182 filled as o says and closed with OK.
    static void answer_options(const Options &o) {
        // The options are captured by value because the callback runs after this function has
        // returned, when the caller may already have changed its own copy.
        later([o] {
            // The Put calls name only a field, so the dialog has to be selected before them. The
            // click on OK comes last, once each value is in place.
            w::WDialogSelect(p::Numor_Options_Dialog);
            w::WDialogPutMenu(1664, o.instrument, static_cast<int>(o.instrument.size()), 1);
            w::WDialogPutString(1659, o.folder);
            w::WDialogPutInteger(1661, o.first);
            w::WDialogPutInteger(1662, o.last);
            w::WDialogPutRadioButton(o.compressed ? 1021 : 1663);
            w::WDialogPutCheckBox(1680, o.only ? 1 : 0);
            w::WDialogPutCheckBox(1667, o.write ? 1 : 0);
            w::WDialogPutReal(1668, o.monitor);
            w::WDialogPutRadioButton(o.format);
            w::WDialogPutRadioButton(o.adding);
            w::WDialogPutInteger(1671, o.block);
            click(p::Numor_Options_Dialog, 1);
        });
    }

    static int count() { return p::Profile_List.nperfiles; }
    // k counts from 1 as in the plotter's messages and lists, so info(1) reads element 0. There is
    // no range check: k must lie between 1 and count().
    static const p::Profile_Info &info(int k) { return p::Profile_List.ProfileInfos[k - 1]; }
};

TEST(NumorInstrument, FromTheDataTree) {
    struct Case {
        const char *path;
        const char *instrument;
    };
    // The cases fix the rule: a folder named "data", one like "data-1", or a positive three-digit
    // number marks the tree, and the folder after it is the instrument, cut to four characters. So
    // "/srv/095/R5K/000100" gives R5K, while 000 is not positive and 0950 has four digits.
    const Case cases[] = {
        {"/home/u/data/XYZ/cycle/000100", "XYZ"},
        {"/srv/data-1/D20LONG/000100", "D20L"}, // cut to 4
        {"/srv/095/R5K/000100", "R5K"},         // a three-digit folder
        {"/srv/000/R5K/000100", ""},            // not positive
        {"/srv/0950/R5K/000100", ""},
        {"/srv/database/R5K/000100", ""}, // only the first six characters, exactly
        {"/srv/Data/R5K/000100", ""},     // case matters
        {"/srv/runs/data", ""},           // nothing after the mark
        {"data/R5K/000100", ""},          // the text before the first separator is not read
    };
    for (const Case &c : cases)
        EXPECT_EQ(p::Instrument_From_Path(c.path), c.instrument) << c.path;
}

TEST_F(Numors, FilesInTheDataTreeReplaceTheProfilesWithoutDialog) {
    add_profile(5, 1, 1);
    const fs::path folder = runs(home / "data" / "R5K" / "cycle", {100, 101, 102});
    // The names are deliberately out of numeric order, so a load that sorted them would fail the
    // order check below.
    choose(folder, {"000102", "000100", "000101"});
    // Queued although no dialog is expected: if dialog 180 did come, it would be closed with OK
    // and instrument_shown would turn true, so the test would fail on that check.
    answer_instrument(true);
    command(Open_Numors);
    flush();
    EXPECT_FALSE(instrument_shown);
    ASSERT_EQ(count(), 3);
    const auto ref = library_pattern();
    // A reference with no points would let the comparison loops below pass without comparing
    // anything.
    ASSERT_GT(ref.npts, 1);
    const char *order[] = {"000102", "000100", "000101"};
    for (int k = 1; k <= 3; ++k) {
        const auto &pat = p::Profile_List.Profiles[k - 1];
        EXPECT_EQ(info(k).file_name, order[k - 1]);
        EXPECT_EQ(info(k).kind, "DATA");
        EXPECT_EQ(info(k).format_name, "R5K");
        ASSERT_EQ(pat.npts, ref.npts);
        // The values are compared exactly, without a tolerance, because both sides come from the
        // same numor and are expected to go through the same conversion.
        for (int i = 0; i < ref.npts; ++i) {
            EXPECT_EQ(pat.x[i], ref.x[i]);
            EXPECT_EQ(pat.y[i], ref.y[i]);
        }
    }
    EXPECT_TRUE(p::Profile_List.ProfilesUniform);
    // The file chosen last stands at the front of the recent files, not the one with the highest
    // number.
    EXPECT_EQ(p::Plot_Config.RecentFiles.front(), "000101");
}

// A numor whose header asks for more pixels and frames than the memory holds is refused with
// the reader's message, before anything is sized; the numors before it stay.
TEST_F(Numors, AHeaderBeyondTheMemoryIsRefusedInItsBox) {
    const fs::path folder = runs(home / "data" / "R5K" / "cycle", {100});
    std::ifstream in(numor_fixture(), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each replacement is sixteen characters long, like the text it replaces, so the fixed columns
    // of the header keep their places and only the two counts change.
    for (const auto &[from, to] :
         {std::pair<std::string, std::string>{"    1023      25", "    1023 9999999"},
          {"    1006       3", "    1006 9999999"}}) {
        // Stops the test if the fixture no longer holds the text; replace() at npos would throw
        // instead of giving a readable failure.
        ASSERT_NE(text.find(from), std::string::npos) << from;
        text.replace(text.find(from), from.size(), to);
    }
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before the command reads it.
    std::ofstream(folder / "000101", std::ios::binary) << text;
    choose(folder, {"000100", "000101"});
    answer(1);
    command(Open_Numors);
    flush();
    ASSERT_FALSE(asked().empty());
    EXPECT_EQ(asked().back().text, " The frames of the numor are more than the memory holds: "
                                   "9999999 pixels in 9999999 frames");
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(info(1).file_name, "000100");
}

TEST_F(Numors, OutsideTheDataTreeAsksAndCancelChangesNothing) {
    add_profile(5, 1, 1);
    const fs::path folder = runs(home / "elsewhere", {100});
    choose(folder, {"000100"});
    // Cancel has to leave the old profile in place, so the list may be cleared only after the
    // instrument is known.
    answer_instrument(false);
    command(Open_Numors);
    flush();
    EXPECT_TRUE(instrument_shown);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(info(1).file_name, "p.dat");

    // The first command used up its queued answer, so the same selection is queued again for the
    // second one.
    choose(folder, {"000100"});
    answer_instrument(true); // the first name, R5K
    command(Open_Numors);
    flush();
    EXPECT_TRUE(instrument_shown);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(info(1).file_name, "000100");
}

TEST_F(Numors, OptionsReadTheRangeAndAReaderErrorEndsTheCommand) {
    add_profile(5, 1, 1);
    // This folder has no tree mark, but dialog 182 supplies the instrument itself, so no answer
    // for dialog 180 is prepared.
    const fs::path folder = runs(home / "runs", {100, 101, 102});
    Options o;
    o.folder = folder.string();
    o.first = 100;
    o.last = 102;
    answer_options(o);
    command(By_Options);
    flush();
    ASSERT_EQ(count(), 3);
    // Loading by options keeps the full path as the file name, whereas loading chosen files keeps
    // the bare name. Here k = 1 belongs to run 000100, hence k - 1.
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(info(k).file_name, (folder / ("00010" + std::to_string(k - 1))).string());
    EXPECT_TRUE(p::Profile_List.ProfilesUniform);

    // 000104 is missing: 103 stays, the end step is not done.
    runs(folder, {103});
    // The earlier load left the flag true. It is cleared by hand so that finding it still false
    // afterwards shows the end step was skipped.
    p::Profile_List.ProfilesUniform = false;
    o.first = 103;
    o.last = 105;
    answer_options(o);
    answer(1);
    command(By_Options);
    flush();
    EXPECT_EQ(count(), 1);
    EXPECT_FALSE(p::Profile_List.ProfilesUniform);
    EXPECT_NE(asked().back().text.find("000104"), std::string::npos) << asked().back().text;

    // An empty range: the box, and the emptied list stays empty.
    o.first = 5;
    o.last = 4;
    answer_options(o);
    answer(1);
    command(By_Options);
    flush();
    EXPECT_EQ(asked().back().text, "No Numors for allocating are present!!!");
    // Run 103 from the previous command is gone too: the list is emptied even when the range turns
    // out to hold no run.
    EXPECT_EQ(count(), 0);
}

TEST_F(Numors, CompressedNumorsAreExpandedInTheTemporaryFolderAndRemoved) {
    const fs::path folder = home / "runs";
    fs::create_directories(folder);
    // A ".Z" numor made by the system's compressor.
    const std::vector<std::string> pack = {"gzip", "-c", numor_fixture().string()};
    // The second argument receives the program's standard output, so "gzip -c" writes the archive
    // there and leaves the fixture untouched. gzip also accepts the ".Z" suffix when expanding.
    ASSERT_TRUE(lkrn_runtime::run_process(pack, (folder / "000100.Z").string()).ok());
    std::vector<kit::Kit_Request> programs;
    // Replaces the plain answer queue for this test: process requests are recorded and really run,
    // since the reader needs the expanded file, and other requests still take the queued answers.
    // The handler holds programs by reference.
    kit::script_kit(
        [&](const kit::Kit_Request &r) -> std::optional<kit::Kit_Answer> {
            if (r.kind == kit::Ask_Kind::Process) {
                programs.push_back(r);
                kit::Kit_Answer a;
                a.exit_status =
                    lkrn_runtime::run_process(r.arguments, std::nullopt, r.wait, r.working_folder)
                        .exit_status;
                return a;
            }
            if (answers.empty())
                return std::nullopt;
            auto a = answers.front();
            answers.pop_front();
            return a;
        },
        [](const kit::Kit_Request &r) { ADD_FAILURE() << "unanswered " << kit::describe(r); });
    Options o;
    o.folder = folder.string();
    o.first = o.last = 100;
    o.compressed = true;
    answer_options(o);
    command(By_Options);
    flush();
    ASSERT_EQ(programs.size(), 1u);
    // The name has no folder, so it resolves only through the working folder checked next; the
    // archive must therefore have been copied into the temporary folder before the program runs.
    EXPECT_EQ(programs[0].arguments, (std::vector<std::string>{"gzip", "-d", "000100.Z"}));
    // The trailing slash is part of the comparison: as paths, "temp/" and "temp" are not equal.
    EXPECT_EQ(fs::path(programs[0].working_folder), fs::path(temp.string() + "/"));
    // The reader opens the expanded file right after this request, so it must not go on before the
    // program has ended.
    EXPECT_TRUE(programs[0].wait);
    ASSERT_EQ(count(), 1);
    EXPECT_EQ(p::Profile_List.Profiles[0].npts, library_pattern().npts);
    EXPECT_TRUE(fs::is_empty(temp));
    EXPECT_TRUE(fs::exists(folder / "000100.Z"));
}

TEST_F(Numors, TheOptionsDialogWritesTheExtractionCommandLine) {
    struct Case {
        const char *what;
        float monitor;
        int format, adding, block;
        const char *line;
    };
    // The last run is right-aligned in eight columns, which gives four spaces before 1250. The
    // normalisation is written for a monitor of 100 and left out in the case with 99.
    const Case cases[] = {
        {"blocks", 10000, 1669, 1682, 5,
         "-ins XYZ -dir \"/data/runs\" -num 1200    1250 -nor 10000.00 -fmt 1 -add N 5"},
        {"low monitor", 99, 1023, 1673, 0, "-ins XYZ -dir \"/data/runs\" -num 1200    1250 -fmt 2"},
        {"single file", 100, 1669, 1683, 0,
         "-ins XYZ -dir \"/data/runs\" -num 1200    1250 -nor 100.00 -fmt 1 -add"},
    };
    add_profile(5, 1, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Options o;
        o.instrument = {"XYZ"};
        o.folder = "/data/runs";
        o.first = 1200;
        o.last = 1250;
        o.only = true; // the input file alone, even with its own box left empty
        o.monitor = c.monitor;
        o.format = c.format;
        o.adding = c.adding;
        o.block = c.block;
        answer_options(o);
        answer(1);
        command(By_Options);
        flush();
        EXPECT_EQ(read_file(start / "numextract.inp"), std::string(c.line) + "\n");
        EXPECT_EQ(asked().back().text, std::string("Input File for numextract: numextract.inp "
                                                   "has been created ") +
                                           Numor_CR + "The written command line is: " + Numor_CR +
                                           c.line);
        EXPECT_EQ(count(), 1); // nothing loaded
    }
}

// A real option of the command line that reads as no number (a decimal comma, a letter,
// emptied) is named and writes no file; the dialog stays, and the corrected value is written.
TEST_F(Numors, AnOptionThatDoesNotReadIsNamedAndWritesNoFile) {
    struct Case {
        int field;
        const char *text, *fixed;
        int adding;
        const char *message, *line;
    };
    const Case cases[] = {
        {1668, "1,5E4", "15000", 1673,
         "Monitor for normalisation in numextract: a number is needed",
         "-ins XYZ -dir \"/data/runs\" -num 1200    1250 -nor 15000.00 -fmt 1"},
        {1672, "0,25", "0.25", 1684,
         "Temperature interval to add numors (in K): a number is needed",
         "-ins XYZ -dir \"/data/runs\" -num 1200    1250 -nor 10000.00 -fmt 1 -add T 0.250"},
        {1672, "", "0.5", 1684, "Temperature interval to add numors (in K): a number is needed",
         "-ins XYZ -dir \"/data/runs\" -num 1200    1250 -nor 10000.00 -fmt 1 -add T 0.500"},
    };
    add_profile(5, 1, 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // The previous case wrote this file; left in place it would make the check for "no file
        // written" fail.
        fs::remove(start / "numextract.inp");
        Options o;
        o.instrument = {"XYZ"};
        o.folder = "/data/runs";
        o.first = 1200;
        o.last = 1250;
        o.only = true;
        o.adding = c.adding;
        bool refused = false;
        // refused is held by reference, which is sound because flush() runs the callbacks before
        // this pass of the loop ends; o and c are copied.
        later([o, c, this, &refused] {
            w::WDialogSelect(p::Numor_Options_Dialog);
            w::WDialogPutMenu(1664, o.instrument, 1, 1);
            w::WDialogPutString(1659, o.folder);
            w::WDialogPutInteger(1661, o.first);
            w::WDialogPutInteger(1662, o.last);
            w::WDialogPutCheckBox(1680, 1);
            w::WDialogPutRadioButton(c.adding);
            // The bad value goes in as a string, since putting a real could never produce text
            // such as "1,5E4" or an empty field.
            w::WDialogPutString(c.field, c.text);
            click(p::Numor_Options_Dialog, 1);
            // Queued from inside the first callback, so it runs after the refused OK. Selecting
            // the dialog and pressing OK again works only if the refusal left it open.
            later([c, this, &refused] {
                refused = !asked().empty() && asked().back().text == c.message &&
                          !fs::exists(start / "numextract.inp");
                w::WDialogSelect(p::Numor_Options_Dialog);
                w::WDialogPutString(c.field, c.fixed);
                click(p::Numor_Options_Dialog, 1);
            });
        });
        answer(1); // the refusal
        answer(1); // the file written
        command(By_Options);
        flush();
        EXPECT_TRUE(refused);
        EXPECT_EQ(read_file(start / "numextract.inp"), std::string(c.line) + "\n");
        EXPECT_EQ(count(), 1);
    }
}

TEST_F(Numors, TheInputFileGoesToTheChosenOutputFolder) {
    const fs::path out = home / "out";
    fs::create_directories(out);
    // The folder answer must be first in the queue: the browse button asks for it before the box
    // about the written file needs its answer.
    kit::Kit_Answer choice;
    choice.path = out.string();
    answers.push_back(choice);
    answer(1);
    const std::string data = runs(home / "data", {7}).string();
    later([data] {
        click(p::Numor_Options_Dialog, 1678);
        // The remaining fields are filled in a second step, after the folder request opened by the
        // first click has been answered.
        later([data] {
            w::WDialogSelect(p::Numor_Options_Dialog);
            w::WDialogPutString(1659, data);
            w::WDialogPutInteger(1661, 7);
            w::WDialogPutInteger(1662, 7);
            w::WDialogPutCheckBox(1667, 1);
            w::WDialogPutString(1670, "runs.inp");
            w::WDialogPutCheckBox(1675, 1);
            w::WDialogPutString(1676, "ni");
            w::WDialogPutCheckBox(1677, 1);
            w::WDialogPutRadioButton(1684);
            w::WDialogPutReal(1672, 0.25f);
            click(p::Numor_Options_Dialog, 1);
        });
    });
    command(By_Options);
    flush();
    // Instrument, monitor and format were never set here, so "R5K", "10000.00" and "-fmt 1" are
    // the dialog's own starting values. Run 7 takes seven spaces to fill its eight columns.
    const std::string line =
        "-ins R5K -dir \"" + data +
        "\" -num 7       7 -nor 10000.00 -fmt 1 -cod \"ni\" -lab T -add T 0.250";
    EXPECT_EQ(read_file(out / "runs.inp"), line + "\n");
    EXPECT_EQ(asked().back().text,
              "Input File for numextract: runs.inp has been created " + std::string(1, Numor_CR) +
                  "The directory to store data files is: " + Numor_CR + out.string() + Numor_CR +
                  "The written command line is: " + Numor_CR + line);
    // Not input-file-only: the run is read too.
    EXPECT_EQ(count(), 1);
}

TEST_F(Numors, BrowsingFoldersWidensTheRange) {
    // The first folder spans 1200 to 1250 and the second 1100 to 1150. The result must be 1100 to
    // 1250, the union of both; a scan that replaced the range would end at 1150. The text file
    // must not count as a run.
    const fs::path a = runs(home / "a", {1200, 1250});
    write_file(a / "notes.txt", "x\n");
    const fs::path b = runs(home / "b", {1100, 1125, 1150});
    for (const fs::path &f : {a, b}) {
        kit::Kit_Answer choice;
        choice.path = f.string();
        answers.push_back(choice);
    }
    int first = 0, last = 0;
    // Each step is queued by the one before, so the second browse starts after the first folder
    // has been scanned, and the range is read before Cancel closes the dialog.
    later([&] {
        click(p::Numor_Options_Dialog, 1660);
        later([&] {
            click(p::Numor_Options_Dialog, 1660);
            later([&] {
                w::WDialogSelect(p::Numor_Options_Dialog);
                w::WDialogGetInteger(1661, first);
                w::WDialogGetInteger(1662, last);
                click(p::Numor_Options_Dialog, 2);
            });
        });
    });
    command(By_Options);
    flush();
    EXPECT_EQ(first, 1100);
    EXPECT_EQ(last, 1250);
    EXPECT_EQ(asked()[asked().size() - 2].title, "Select Data Directory");
    EXPECT_EQ(fs::current_path(), b); // the chosen folder becomes the working one
    EXPECT_EQ(count(), 0);
}

TEST_F(Numors, HeadersAreShownAndTheirFileDeleted) {
    add_profile(5, 1, 1);
    const fs::path folder = runs(home / "data" / "R5K" / "c", {100});
    choose(folder, {"000100"});
    command(Headers);
    flush();
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(info(1).file_name, "p.dat");
    // The header text is looked up in the editor window itself, because the file it came from must
    // be gone by then.
    EXPECT_NE(w::WEditGetText().find(" ---  Header Information about the NUMOR: "),
              std::string::npos)
        << w::WEditGetText();
    EXPECT_FALSE(fs::exists(start / "headerinfo.tmp"));
}

} // namespace
