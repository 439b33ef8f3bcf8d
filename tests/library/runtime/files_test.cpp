// Files by name and write-then-replace: nothing half-written, nothing lost.
#include "library/runtime/file_names.h"
#include "library/runtime/files.h"

#include "library/runtime/format.h"
#include "library/runtime/program_main.h"
#include "library/runtime/units.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fcntl.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace rt = lkrn_runtime;
namespace fs = std::filesystem;

namespace {

std::string file_text(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void spit(const fs::path &p, const std::string &text) {
    std::ofstream(p, std::ios::binary) << text;
}

// A fresh folder per test, so that a left-over file shows in its listing.
struct Temp_Dir {
    fs::path dir;
    explicit Temp_Dir(const std::string &name)
        : dir(fs::path(testing::TempDir()) / ("lkrn_files_" + name)) {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Temp_Dir() { fs::remove_all(dir); }
    std::string operator/(const std::string &f) const { return (dir / f).string(); }
    std::vector<std::string> names() const {
        std::vector<std::string> v;
        for (const auto &e : fs::directory_iterator(dir))
            v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }
};

mode_t mode_of(const std::string &p) {
    struct stat sb;
    return ::stat(p.c_str(), &sb) == 0 ? (sb.st_mode & 07777) : 0;
}

} // namespace

TEST(Files, ExistenceSizeCopyRenameRemove) {
    Temp_Dir d("basic");
    const std::string a = d / "a.pcr", b = d / "b.pcr", c = d / "c.pcr";
    EXPECT_FALSE(rt::file_exists(a));
    EXPECT_EQ(rt::file_size(a), std::nullopt);
    spit(a, "12345\n");
    spit(b, "a longer old text\n");
    EXPECT_TRUE(rt::file_exists(a + "   ")); // trailing blanks of a name are dropped
    EXPECT_EQ(rt::file_size(a), 6u);
    EXPECT_EQ(rt::file_size(d.dir.string()), std::nullopt); // a folder has no file size
    EXPECT_EQ(rt::copy_file(a, b), 0);                      // replaces the target
    EXPECT_EQ(file_text(b), "12345\n");
    EXPECT_EQ(rt::rename_file(b, a), 0); // replaces the target too
    EXPECT_FALSE(rt::file_exists(b));
    EXPECT_EQ(rt::remove_file(a), 0);
    EXPECT_EQ(rt::remove_file(a), ENOENT);
    EXPECT_EQ(rt::copy_file(a, c), ENOENT);
    EXPECT_EQ(rt::rename_file(a, c), ENOENT);
    EXPECT_TRUE(d.names().empty());
}

// ENOENT is also the run time's open-failure code: the text of an error number
// must not be that of an earlier failed open.
TEST(Files, ErrorTextIsTheSystemsNotAnEarlierOpenFailure) {
    Temp_Dir d("texts");
    EXPECT_NE(rt::open_unit(rt::free_unit(200, 299), d / "none/x.shp", {}), 0);
    const int e = rt::remove_file(d / "missing.sum");
    ASSERT_EQ(e, ENOENT);
    EXPECT_EQ(rt::file_error_message(e), "No such file or directory");
}

TEST(Files, ReplaceKeepsNameAndPermissionsAndShowsOnlyWhenClosed) {
    Temp_Dir d("replace");
    const std::string pcr = d / "run.pcr";
    spit(pcr, "old\n");
    ::chmod(pcr.c_str(), 0640);
    ASSERT_EQ(rt::open_unit_replacing(31, pcr), 0);
    EXPECT_EQ(rt::unit_file(31), pcr); // messages name the file being replaced
    ASSERT_EQ(rt::write_record(31, "COMM new"), 0);
    ASSERT_EQ(rt::write_unit(31, "(a,i5)", {"NPATT", 1}), 0);
    // Until the close the old file is whole; the new one sits beside it.
    EXPECT_EQ(file_text(pcr), "old\n");
    EXPECT_EQ(d.names().size(), 2u);
    EXPECT_EQ(rt::close_unit(31), 0);
    EXPECT_EQ(file_text(pcr), "COMM new\nNPATT    1\n");
    EXPECT_EQ(mode_of(pcr), 0640u);
    EXPECT_EQ(d.names(), std::vector<std::string>{"run.pcr"});

    // A new file takes the permissions any new file gets.
    const std::string fresh = d / "fresh.out";
    ASSERT_EQ(rt::replace_file_text(fresh, "line 1\nline 2\n"), 0);
    EXPECT_EQ(file_text(fresh), "line 1\nline 2\n");
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(mode_of(fresh), 0666u & ~mask);

    // Through a link the linked file is replaced and the link stays.
    const std::string link = d / "link.pcr";
    fs::create_symlink(pcr, link);
    ASSERT_EQ(rt::replace_file_text(link, "via link\n"), 0);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(file_text(pcr), "via link\n");
}

TEST(Files, AFailedWriteOrCloseLeavesTheOldFile) {
    Temp_Dir d("fail");
    const std::string pcr = d / "run.pcr";
    spit(pcr, "old 1\nold 2\n");
    struct Case {
        const char *what;
        bool fail_write, fail_close, keep;
        int want;
    };
    for (const Case &c :
         {Case{"write fails", true, false, true, ENOSPC},
          Case{"close fails", false, true, true, EIO}, Case{"abandoned", false, false, false, 0}}) {
        ASSERT_EQ(rt::open_unit_replacing(32, pcr), 0) << c.what;
        ASSERT_EQ(rt::write_record(32, "new 1"), 0);
        if (c.fail_write)
            rt::fail_next_write(ENOSPC);
        EXPECT_EQ(rt::write_record(32, "new 2"), c.fail_write ? ENOSPC : 0) << c.what;
        EXPECT_EQ(rt::write_record(32, "new 3"), 0) << c.what;
        if (c.fail_close)
            rt::fail_next_close(EIO);
        EXPECT_EQ(rt::close_unit(32, c.keep), c.want) << c.what;
        EXPECT_EQ(file_text(pcr), "old 1\nold 2\n") << c.what;
        EXPECT_EQ(d.names(), std::vector<std::string>{"run.pcr"}) << c.what;
    }
    // A folder that cannot be written: the open fails, and says where.
    EXPECT_EQ(rt::open_unit_replacing(33, d / "no/such/folder.pcr"), rt::IOSTAT_OPEN);
    EXPECT_NE(rt::iostat_message(rt::IOSTAT_OPEN).find("no/such/.folder.pcr.new-"),
              std::string::npos);
    EXPECT_FALSE(rt::unit_opened(33));
    EXPECT_EQ(rt::replace_file_text(d.dir.string(), "x\n"), EISDIR);
}

// A long file goes to the disk in pieces while it is written: the old file
// stays whole until the close, and a failure late in the file still keeps it.
TEST(Files, ALongReplacingFileIsWholeOrNotAtAll) {
    Temp_Dir d("long");
    const std::string pcr = d / "run.pcr";
    spit(pcr, "old\n");
    const std::string line(99, 'x');
    for (const bool fail_late : {true, false}) {
        ASSERT_EQ(rt::open_unit_replacing(35, pcr), 0);
        int st = 0;
        for (int i = 0; i < 40000 && st == 0; ++i) { // 4 MB
            if (fail_late && i == 30000)
                rt::fail_next_write(ENOSPC);
            st = rt::write_record(35, line);
        }
        EXPECT_EQ(file_text(pcr), "old\n");
        if (fail_late) {
            EXPECT_EQ(st, ENOSPC);
            EXPECT_EQ(rt::close_unit(35), ENOSPC);
            EXPECT_EQ(file_text(pcr), "old\n");
        } else {
            ASSERT_EQ(st, 0);
            ASSERT_EQ(rt::close_unit(35), 0);
            const std::string text = file_text(pcr);
            ASSERT_EQ(text.size(), 40000u * 100u);
            EXPECT_EQ(text.substr(text.size() - 100), line + "\n");
        }
        EXPECT_EQ(d.names(), std::vector<std::string>{"run.pcr"});
    }
}

TEST(Files, AFullDiskIsReportedAtTheClose) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    ASSERT_EQ(rt::open_unit(34, "/dev/full", {rt::Status::Old, rt::Action::Write}), 0);
    // The records sit in the buffer until the flush finds the disk full.
    EXPECT_EQ(rt::write_record(34, "a record"), 0);
    EXPECT_EQ(rt::close_unit(34), ENOSPC);
}

TEST(Files, ModificationTimeInLocalCalendar) {
    Temp_Dir d("mtime");
    spit(d / "a.prf", "x\n");
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 1;
    local.tm_mday = 29;
    local.tm_hour = 13;
    local.tm_min = 5;
    local.tm_sec = 9;
    local.tm_isdst = -1;
    const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 250000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (d / "a.prf").c_str(), times, 0), 0);
    const auto t = rt::file_modification_time(d / "a.prf");
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(std::vector<int>({t->year, t->month, t->day, t->hour, t->minute, t->second}),
              std::vector<int>({2024, 2, 29, 13, 5, 9}));
    EXPECT_EQ(t->millisecond, 250);
    EXPECT_FALSE(rt::file_modification_time(d / "missing.prf").has_value());
}

TEST(Files, NamesMatchingAPattern) {
    Temp_Dir d("match");
    for (const char *f :
         {"run1.out", "run12.out", "run2.out", "run1a.txt", "Run1.out", "x run1.out"})
        spit(d / f, "");
    fs::create_directories(d.dir / "run1dir.out");
    const auto v = [](std::initializer_list<const char *> l) {
        return std::vector<std::string>(l.begin(), l.end());
    };
    // Case is kept; folders are no files.
    EXPECT_EQ(rt::files_matching(d.dir.string(), "run1*.out"), v({"run1.out", "run12.out"}));
    EXPECT_EQ(rt::files_matching(d.dir.string(), "run?.out"), v({"run1.out", "run2.out"}));
    EXPECT_EQ(rt::files_matching(d.dir.string(), "*.pcr"), v({}));
    EXPECT_EQ(rt::files_matching((d.dir / "none").string(), "*"), v({}));
}

// Every file a unit failed to write is kept for the run's report, once, with the file it
// was to write (the replaced one for a write-then-replace unit); reads and clean closes
// leave nothing, and closing all units checks those still open.
TEST(Files, FailedWritesAreListedForTheReport) {
    Temp_Dir d("report");
    rt::take_write_failures();
    const std::string out = d / "run.out", pcr = d / "run.pcr", ok = d / "run.sum";
    spit(pcr, "old\n");
    rt::Open_Options w{rt::Status::Replace, rt::Action::Write, rt::Position::Rewind};
    ASSERT_EQ(rt::open_unit(41, out, w), 0);
    ASSERT_EQ(rt::open_unit(42, ok, w), 0);
    ASSERT_EQ(rt::open_unit_replacing(43, pcr), 0);
    rt::fail_next_write(ENOSPC);
    EXPECT_EQ(rt::write_record(41, "lost"), ENOSPC);
    rt::fail_next_write(ENOSPC);
    EXPECT_EQ(rt::write_record(43, "lost"), ENOSPC);
    EXPECT_EQ(rt::write_record(42, "kept"), 0);
    const int keep[] = {42};
    rt::close_all_units(keep);
    EXPECT_TRUE(rt::unit_opened(42));
    EXPECT_FALSE(rt::unit_opened(41));
    EXPECT_FALSE(rt::unit_opened(43));
    EXPECT_EQ(rt::close_unit(42), 0);
    const auto failures = rt::take_write_failures();
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].file, out);
    EXPECT_EQ(failures[0].iostat, ENOSPC);
    EXPECT_EQ(failures[1].file, pcr);
    EXPECT_EQ(file_text(pcr), "old\n");
    EXPECT_TRUE(rt::take_write_failures().empty());
}

// The new files a killed write-back left beside its file are removed; one that a
// running write-back holds, and those of other files, stay.
TEST(Files, StaleReplacementsOfAFileAreRemoved) {
    Temp_Dir d("stale");
    const std::string pcr = d / "run.pcr";
    spit(pcr, "old\n");
    spit(d / ".run.pcr.new-aB3dE9", "half\n");
    spit(d / ".run.pcr.new-short", "not ours\n");
    spit(d / ".other.pcr.new-aB3dE9", "not ours\n");
    ASSERT_EQ(rt::open_unit_replacing(44, pcr), 0);
    ASSERT_EQ(rt::write_record(44, "new"), 0);
    EXPECT_EQ(rt::remove_stale_replacements(pcr), 1);
    EXPECT_EQ(d.names().size(), 4u); // the live new file among them
    ASSERT_EQ(rt::close_unit(44), 0);
    EXPECT_EQ(file_text(pcr), "new\n");
    EXPECT_EQ(d.names(),
              (std::vector<std::string>{".other.pcr.new-aB3dE9", ".run.pcr.new-short", "run.pcr"}));
}

// Beside the files named from one code (the code, then '.', '_' or a digit) the same;
// another code that begins with the same letters keeps its own.
TEST(Files, StaleReplacementsBesideACodeAreRemoved) {
    Temp_Dir d("beside");
    for (const char *f : {".run.out.new-aB3dE9", ".run_2.prf.new-aB3dE9", ".run1.kst.new-aB3dE9",
                          ".runx.out.new-aB3dE9", ".run.new-aB3dE9", ".other.out.new-aB3dE9"})
        spit(d / f, "half\n");
    EXPECT_EQ(rt::remove_stale_replacements_beside(d / "run"), 3);
    EXPECT_EQ(d.names(), (std::vector<std::string>{".other.out.new-aB3dE9", ".run.new-aB3dE9",
                                                   ".runx.out.new-aB3dE9"}));
}

// A copy is whole or not made: a failed write leaves the old target and is listed for the
// report under the target's name.
TEST(Files, ACopyThatFailsLeavesTheOldTarget) {
    Temp_Dir d("copy");
    const std::string from = d / "a.prf", to = d / "b.prf";
    const std::string text = std::string(200000, 'y') + "\nlast line without an end";
    spit(from, text);
    spit(to, "old\n");
    // Only this test's failures: another may have left its own in the list.
    (void)rt::take_write_failures();
    rt::fail_next_write(ENOSPC);
    EXPECT_EQ(rt::copy_file_replacing(from, to), ENOSPC);
    EXPECT_EQ(file_text(to), "old\n");
    const auto failures = rt::take_write_failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].file, to);
    EXPECT_EQ(d.names(), (std::vector<std::string>{"a.prf", "b.prf"}));
    EXPECT_EQ(rt::copy_file_replacing(from, to), 0);
    EXPECT_EQ(file_text(to), text);
    EXPECT_EQ(rt::copy_file_replacing(d / "none", to), ENOENT);
    EXPECT_EQ(file_text(to), text);
}

namespace {

// The bytes and the permission bits of a file.
struct File_State {
    std::string text;
    unsigned mode = 0;
    bool operator==(const File_State &) const = default;
};
File_State state_of(const fs::path &p) {
    struct stat sb {};
    ::stat(p.c_str(), &sb);
    return {file_text(p), static_cast<unsigned>(sb.st_mode & 07777)};
}

} // namespace

// A unit that rewrites a file from its first record writes a new file beside it: the old
// file, with its permissions, stays whole until the close succeeds, also when the run ends
// before the close; a log written in place, a device and a file that must exist keep the
// old ways.
TEST(Files, RewrittenFilesReplaceTheOldOneOnlyWhenWhole) {
    Temp_Dir d("rewrite");
    const fs::path out = d / "run.out";
    (void)rt::take_write_failures();
    // As in a program's run; outside one, files are written in place.
    struct Replacing {
        bool before = rt::replace_rewritten_files(true);
        ~Replacing() { rt::replace_rewritten_files(before); }
    } replacing;
    using S = rt::Status;
    using A = rt::Action;
    struct Case {
        const char *what;
        rt::Open_Options opt;
    };
    for (const Case &c : {Case{"replace", {S::Replace, A::Write}},
                          Case{"unknown", {S::Unknown, A::Write}}, Case{"old", {S::Old, A::Write}},
                          Case{"replace, read back", {S::Replace, A::ReadWrite}}}) {
        SCOPED_TRACE(c.what);
        spit(out, "old 1\nold 2\nold 3\n");
        ::chmod(out.c_str(), 0640);
        const File_State old = state_of(out);
        ASSERT_EQ(rt::open_unit(40, out.string(), c.opt), 0);
        EXPECT_EQ(rt::unit_file(40), out.string());
        ASSERT_EQ(rt::write_record(40, "new 1"), 0);
        ASSERT_EQ(rt::flush_unit(40), 0);
        // While it is written, and whatever a kill would leave: the old file.
        EXPECT_TRUE(state_of(out) == old);
        rt::fail_next_write(ENOSPC);
        EXPECT_EQ(rt::write_record(40, "new 2"), ENOSPC);
        EXPECT_EQ(rt::close_unit(40), ENOSPC);
        EXPECT_TRUE(state_of(out) == old);
        EXPECT_EQ(d.names(), std::vector<std::string>{"run.out"});
        const auto lost = rt::take_write_failures();
        ASSERT_EQ(lost.size(), 1u);
        EXPECT_EQ(lost[0].file, out.string());
        EXPECT_EQ(lost[0].iostat, ENOSPC);

        ASSERT_EQ(rt::open_unit(40, out.string(), c.opt), 0);
        ASSERT_EQ(rt::write_record(40, "new"), 0);
        if (c.opt.action == A::ReadWrite) {
            std::string rec;
            ASSERT_EQ(rt::rewind_unit(40), 0);
            ASSERT_EQ(rt::read_record(40, rec), 0);
            EXPECT_EQ(rec, "new");
        }
        ASSERT_EQ(rt::close_unit(40), 0);
        EXPECT_TRUE(state_of(out) == (File_State{"new\n", 0640}));
        EXPECT_EQ(d.names(), std::vector<std::string>{"run.out"});
    }

    // Written in place: the records show as they are written.
    rt::Open_Options log{S::Replace, A::Write};
    log.in_place = true;
    ASSERT_EQ(rt::open_unit(41, d / "run.log", log), 0);
    ASSERT_EQ(rt::write_record(41, "line 1"), 0);
    ASSERT_EQ(rt::flush_unit(41), 0);
    EXPECT_EQ(file_text(d / "run.log"), "line 1\n");
    EXPECT_EQ(rt::close_unit(41), 0);
    // An old file that is not there is not made; a device is written as it is.
    EXPECT_EQ(rt::open_unit(42, d / "none", {S::Old, A::Write}), rt::IOSTAT_OPEN);
    EXPECT_FALSE(fs::exists(d / "none"));
    ASSERT_EQ(rt::open_unit(42, "/dev/null", {S::Replace, A::Write}), 0);
    EXPECT_EQ(rt::write_record(42, "gone"), 0);
    EXPECT_EQ(rt::close_unit(42), 0);
    EXPECT_EQ(d.names(), (std::vector<std::string>{"run.log", "run.out"}));
    // A growing listing takes the old file's place once a first part is whole, and is then
    // written in place; one that lost a record does not.
    spit(out, "old\n");
    ASSERT_EQ(rt::open_unit(44, out.string(), {S::Replace, A::Write}), 0);
    ASSERT_EQ(rt::write_record(44, "block 1"), 0);
    EXPECT_EQ(rt::commit_rewritten_file(44), 0);
    EXPECT_EQ(file_text(out), "block 1\n");
    ASSERT_EQ(rt::write_record(44, "block 2"), 0);
    ASSERT_EQ(rt::flush_unit(44), 0);
    EXPECT_EQ(file_text(out), "block 1\nblock 2\n");
    EXPECT_EQ(rt::close_unit(44), 0);
    ASSERT_EQ(rt::open_unit(44, out.string(), {S::Replace, A::Write}), 0);
    rt::fail_next_write(ENOSPC);
    EXPECT_EQ(rt::write_record(44, "lost"), ENOSPC);
    EXPECT_EQ(rt::commit_rewritten_file(44), ENOSPC);
    EXPECT_EQ(rt::close_unit(44), ENOSPC);
    EXPECT_EQ(file_text(out), "block 1\nblock 2\n");
    EXPECT_EQ(d.names(), (std::vector<std::string>{"run.log", "run.out"}));
    (void)rt::take_write_failures();
    // Outside a program's run the file itself is written.
    rt::replace_rewritten_files(false);
    ASSERT_EQ(rt::open_unit(43, out.string(), {S::Replace, A::Write}), 0);
    EXPECT_EQ(file_text(out), "");
    EXPECT_EQ(rt::close_unit(43), 0);
}

// Rule: base and extension name the file as written, else the one file of that base whose
// extension differs only in case; no other name (another base, a longer extension, a folder).
// A file that runs extend gets a run's records only when the run closes it: up to then, and
// whatever a kill or a full disk leaves, it holds its old records; a close adds them whole
// after the old ones, record numbers going on from them, its permissions kept.
TEST(Files, AnExtendedFileTakesARunsRecordsWholeOrNotAtAll) {
    Temp_Dir d("extend");
    const std::string rpa = d / "run.rpa";
    (void)rt::take_write_failures();
    struct Case {
        const char *what;
        const char *old; // nullptr: no file before
        long records_before;
    };
    const std::vector<Case> cases{
        {"two records", "TITL one\n----\n", 2},
        {"empty file", "", 0},
        // Larger than the buffers, so that the old text is copied in parts.
        {"many records", nullptr, 0},
        {"no file", nullptr, 0},
    };
    std::string many;
    for (int k = 0; k < 3000; ++k)
        many += "BACK   0.2147E+03  0.2077E+02 " + std::to_string(k) + "\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(rpa);
        const bool many_records = std::string(c.what) == "many records";
        const std::string old = many_records ? many : c.old ? c.old : "";
        const bool existed = many_records || c.old != nullptr;
        if (existed) {
            spit(rpa, old);
            ::chmod(rpa.c_str(), 0640);
        }
        const long before = many_records ? 3000 : c.records_before;
        ASSERT_EQ(rt::open_unit_extending(45, rpa), 0);
        EXPECT_EQ(rt::unit_record(45), before);
        ASSERT_EQ(rt::write_record(45, "TITL two"), 0);
        EXPECT_EQ(rt::unit_record(45), before + 1);
        ASSERT_EQ(rt::flush_unit(45), 0);
        EXPECT_EQ(fs::exists(rpa), existed);
        EXPECT_EQ(existed ? file_text(rpa) : old, old);
        // A write that fails: the old records alone, nothing beside them.
        rt::fail_next_write(ENOSPC);
        EXPECT_EQ(rt::write_record(45, "----"), ENOSPC);
        EXPECT_EQ(rt::close_unit(45), ENOSPC);
        EXPECT_EQ(fs::exists(rpa), existed);
        EXPECT_EQ(existed ? file_text(rpa) : old, old);
        EXPECT_EQ(d.names().size(), existed ? 1u : 0u);
        ASSERT_EQ(rt::take_write_failures().size(), 1u);
        // A run abandoned on its way (a refused run) leaves the old records too.
        ASSERT_EQ(rt::open_unit_extending(45, rpa), 0);
        ASSERT_EQ(rt::write_record(45, "TITL two"), 0);
        EXPECT_EQ(rt::close_unit(45, false), 0);
        EXPECT_EQ(fs::exists(rpa), existed);
        // A whole run.
        ASSERT_EQ(rt::open_unit_extending(45, rpa), 0);
        ASSERT_EQ(rt::write_record(45, "TITL two"), 0);
        ASSERT_EQ(rt::write_record(45, "----"), 0);
        EXPECT_EQ(rt::close_unit(45), 0);
        EXPECT_EQ(file_text(rpa), old + "TITL two\n----\n");
        EXPECT_TRUE(!existed || mode_of(rpa) == 0640u) << mode_of(rpa);
        EXPECT_EQ(d.names(), std::vector<std::string>{"run.rpa"});
    }
    // A device is written as it is.
    ASSERT_EQ(rt::open_unit_extending(46, "/dev/null"), 0);
    EXPECT_EQ(rt::write_record(46, "gone"), 0);
    EXPECT_EQ(rt::close_unit(46), 0);
}

TEST(Files, AnExtensionInAnyCase) {
    Temp_Dir d("any_case");
    for (const char *f :
         {"NaCl.RES", "salt.Cif", "salt.CIF", "run.cif", "runs.cif", "run.cif.bak", "PbSO4.cif"})
        spit(d / f, "");
    fs::create_directories(d.dir / "box.cif");
    const std::string base = d.dir.string() + "/";
    struct Case {
        const char *name, *extension;
        std::optional<std::string> found;
    };
    const Case cases[] = {{"NaCl", ".res", "NaCl.RES"},   {"NaCl", ".RES", "NaCl.RES"},
                          {"salt", ".cif", "salt.CIF"},   {"run", ".CIF", "run.cif"},
                          {"PbSO4", ".cif", "PbSO4.cif"}, {"nacl", ".res", std::nullopt},
                          {"ru", ".cif", std::nullopt},   {"run", ".ci", std::nullopt},
                          {"box", ".CIF", std::nullopt},  {"absent", ".cif", std::nullopt}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + c.extension);
        const auto found = rt::file_of_extension_any_case(base + c.name, c.extension);
        EXPECT_EQ(found, c.found ? std::optional<std::string>(base + *c.found) : std::nullopt);
    }
    // A bare name is looked for in the working folder and comes back bare.
    const fs::path here = fs::current_path();
    fs::current_path(d.dir);
    EXPECT_EQ(rt::file_of_extension_any_case("NaCl", ".res"),
              std::optional<std::string>("NaCl.RES"));
    fs::current_path(here);
}

// Two result files refused in turn keep their own reasons: the text of an open failure is
// taken when the file is listed, before the next open overwrites it.
TEST(Files, EachListedFailureKeepsItsOwnReason) {
    Temp_Dir d("reasons");
    const std::vector<std::string> names = {d / "a.xys", d / "b.prf"};
    (void)rt::take_write_failures();
    for (const std::string &n : names) {
        fs::create_directory(n);
        const int st = rt::open_unit(71, n, {rt::Status::Replace, rt::Action::Write});
        ASSERT_NE(st, 0);
        rt::note_write_failure(n, st);
    }
    const auto failures = rt::take_write_failures();
    ASSERT_EQ(failures.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(failures[i].file, names[i]);
        EXPECT_EQ(failures[i].message, "Cannot open file '" + names[i] + "': Is a directory");
    }
}
