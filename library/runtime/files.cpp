// Whole-file operations through std::filesystem, and the write-then-replace units.
#include "library/runtime/files.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "library/runtime/file_names.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/format_read.h"
#include "library/runtime/stream_io.h"
#include "library/runtime/units.h"
#include "library/runtime/units_detail.h"

namespace fs = std::filesystem;

namespace lkrn_runtime {
namespace {

// A name padded with blanks to a fixed length is cut back here. An all-blank name becomes an empty
// path, which open_replacing, file_size and remove_stale_in test for before they go on.
fs::path path_of(std::string_view file) {
    return fs::path(std::string(lkrn_text::trim_right(file)));
}

// EIO stands in for a set error whose value is not positive, so that a failure cannot be returned
// as 0 or as a negative status.
int status_of(const std::error_code &ec) {
    return ec ? (ec.value() > 0 ? ec.value() : EIO) : 0;
}

} // namespace

bool same_file(std::string_view a, std::string_view b) {
    const std::string x(lkrn_text::trim_right(a)), y(lkrn_text::trim_right(b));
    struct stat sa {};
    struct stat sb {};
    // stat follows links, so "a.out" and "./a.out" or a link to it give the same device and inode.
    // A blank or missing name equals nothing, not even itself.
    return !x.empty() && !y.empty() && ::stat(x.c_str(), &sa) == 0 && ::stat(y.c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool file_readable(std::string_view file) {
    const std::string name(lkrn_text::trim_right(file));
    struct stat st {};
    // Only folders are ruled out by type: a pipe or a device the user may read passes.
    return !name.empty() && ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) &&
           ::access(name.c_str(), R_OK) == 0;
}

std::optional<std::uintmax_t> file_size(std::string_view file) {
    std::error_code ec;
    const fs::path p = path_of(file);
    if (p.empty() || !fs::is_regular_file(p, ec))
        return std::nullopt;
    const std::uintmax_t n = fs::file_size(p, ec);
    // The file can vanish between the type test and the size call, so this second error is checked
    // too.
    if (ec)
        return std::nullopt;
    return n;
}

std::optional<Date_Time> file_modification_time(std::string_view file) {
    struct stat st {};
    if (::stat(std::string(lkrn_text::trim_right(file)).c_str(), &st) != 0)
        return std::nullopt;
    std::tm local{};
    if (!::localtime_r(&st.st_mtim.tv_sec, &local))
        return std::nullopt;
    Date_Time t;
    // struct tm counts years from 1900 and months from 0: tm_year 124 with tm_mon 0 is January
    // 2024.
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    // tm_gmtoff is in seconds east of universal time: 3600 gives 60, and -12600 gives -210.
    t.utc_offset_minutes = static_cast<int>(local.tm_gmtoff / 60);
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    // Cut, not rounded: 999999999 ns gives 999, so the value stays below 1000 and never has to
    // carry into the seconds.
    t.millisecond = static_cast<int>(st.st_mtim.tv_nsec / 1000000);
    return t;
}

std::optional<File_Stamp> file_stamp(std::string_view file) {
    struct stat st {};
    if (::stat(std::string(lkrn_text::trim_right(file)).c_str(), &st) != 0)
        return std::nullopt;
    // The seconds are widened to 64 bits before they are multiplied, so that the product in
    // nanoseconds is not formed in a narrower type.
    return File_Stamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
                          st.st_mtim.tv_nsec,
                      static_cast<std::uintmax_t>(st.st_size)};
}

std::vector<std::string> files_matching(std::string_view folder, std::string_view pattern) {
    std::vector<std::string> names;
    const std::string_view f = lkrn_text::trim_right(folder);
    const fs::path dir = f.empty() ? fs::path(".") : fs::path(std::string(f));
    const std::string pat(lkrn_text::trim_right(pattern));
    std::error_code ec;
    // The error_code forms keep the iterator from throwing. A folder that cannot be opened gives
    // the end iterator at once, and an error on the way ends the loop with the names found so far.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec))
            continue;
        const std::string name = it->path().filename().string();
        // With no flags set, "*" also matches a leading ".", so hidden names are listed when the
        // pattern allows them.
        if (::fnmatch(pat.c_str(), name.c_str(), 0) == 0)
            names.push_back(name);
    }
    // A directory is read in no set order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// The exact name wins without a search. Otherwise the folder is scanned for the same stem, case
// kept, with the extension compared in lower case: "run1" with ".hkl" finds "run1.HKL" but not
// "RUN1.hkl". The extension must bring its dot, since fs::path::extension returns one.
std::optional<std::string> file_of_extension_any_case(std::string_view base,
                                                      std::string_view extension) {
    const std::string exact = std::string(base) + std::string(extension);
    if (file_exists(exact))
        return exact;
    const fs::path wanted(exact);
    const fs::path folder = wanted.has_parent_path() ? wanted.parent_path() : fs::path(".");
    const std::string ext = lkrn_text::lower(extension);
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path name = it->path().filename();
        if (name.stem() == wanted.stem() && lkrn_text::lower(name.extension().string()) == ext &&
            it->is_regular_file(ec))
            found.push_back(name);
    }
    if (found.empty())
        return std::nullopt;
    // Several spellings can match; the first in byte order is taken, so "run1.HKL" goes before
    // "run1.Hkl".
    std::sort(found.begin(), found.end());
    // The folder is put back only if the base named one, so a bare name does not come back as
    // "./name".
    return (wanted.has_parent_path() ? folder / found.front() : found.front()).string();
}

// Chooses between an extension and its first width characters. With ".html" and width 4, ".htm" is
// returned only when the file with ".htm" exists and the one with ".html" does not; if both or
// neither exist, the whole extension is returned.
std::string data_file_extension(std::string_view root, std::string_view extension,
                                std::size_t width) {
    const std::string whole(extension);
    if (whole.size() <= width)
        return whole;
    const std::string cut = whole.substr(0, width);
    const std::string r(root);
    return file_exists(r + whole) || !file_exists(r + cut) ? whole : cut;
}

std::string file_error_message(int error) {
    return std::generic_category().message(error);
}

int copy_file(std::string_view from, std::string_view to) {
    std::error_code ec;
    fs::copy_file(path_of(from), path_of(to), fs::copy_options::overwrite_existing, ec);
    return status_of(ec);
}

int remove_file(std::string_view file) {
    std::error_code ec;
    // fs::remove reports a missing file as false without an error, which status_of alone would
    // turn into 0.
    if (!fs::remove(path_of(file), ec) && !ec)
        return ENOENT;
    return status_of(ec);
}

int rename_file(std::string_view from, std::string_view to) {
    std::error_code ec;
    fs::rename(path_of(from), path_of(to), ec);
    return status_of(ec);
}

namespace {

// mkstemp requires the six X at the very end and overwrites them. replaced_name takes such names
// apart again with its own ".new-" and 6, so the two must change together.
constexpr std::string_view Temporary_Tail = ".new-XXXXXX";

// pathconf gives -1 both for no limit and for a folder it cannot ask about; 255 is used then.
long name_limit(const fs::path &folder) {
    const long n = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return n > 0 ? n : 255;
}

// ".NAME.new-XXXXXX", NAME cut to fit the folder's limit: a file whose own name is legal
// but long is still written.
std::string temporary_name(const fs::path &folder, const std::string &name) {
    // With a limit of 255, 1 goes to the leading dot and 11 to the tail, which leaves 243 bytes of
    // the name.
    const long room = name_limit(folder) - 1 - static_cast<long>(Temporary_Tail.size());
    const std::size_t keep = room > 0 ? static_cast<std::size_t>(room) : 0;
    return "." + name.substr(0, std::min(name.size(), keep)) + std::string(Temporary_Tail);
}

} // namespace

namespace detail {

// Creates the new file beside the target and installs it as the unit; replace_on_close later
// renames or removes it. With may_fall_back, cases that call for writing in place return
// Cannot_Replace, and the caller then opens the file itself. Other failures return a status, and
// up to the point where the new file is ready a unit already open under this number is left alone.
int open_replacing(int unit, std::string_view file, const Open_Options &opt, bool may_fall_back) {
    fs::path target = path_of(file);
    if (target.empty())
        return IOSTAT_BAD_OPTION;
    // A link is kept: its file is the one replaced.
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        // canonical follows the whole chain of links and fails on a link whose file is missing.
        target = fs::canonical(target, ec);
        if (ec)
            return may_fall_back ? Cannot_Replace : status_of(ec);
    }
    const fs::file_status ts = fs::status(target, ec);
    if (fs::is_directory(ts))
        return may_fall_back ? Cannot_Replace : EISDIR;
    // A device or a pipe (/dev/null, say) is written as it is; an old file that is not
    // there fails as it always did.
    if (may_fall_back && (fs::exists(ts) ? !fs::is_regular_file(ts) : opt.status == Status::Old))
        return Cannot_Replace;
    // The rename would replace a file its owner made read-only.
    if (fs::exists(ts) && ::access(target.c_str(), W_OK) != 0)
        return may_fall_back ? Cannot_Replace : (errno ? errno : EACCES);
    // The new file must lie in the target's own folder: rename cannot move a file from one file
    // system to another.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string tmp = (folder / temporary_name(folder, target.filename().string())).string();
    // mkstemp fills in the X within tmp itself, so from here on tmp is the real name of the new
    // file.
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        // A folder the user may not write, holding a file the user may: written in place.
        if (may_fall_back && (errno == EACCES || errno == EPERM))
            return Cannot_Replace;
        last_open_failure = "Cannot open file '" + tmp + "': " + std::strerror(errno);
        return IOSTAT_OPEN;
    }
    // Held while the file is written: a new file nobody holds was left by a killed run.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    // The old file's permissions, or those a new file would get.
    struct stat sb;
    mode_t mode;
    if (::stat(target.c_str(), &sb) == 0) {
        // The mask keeps the set-id and sticky bits along with the nine permission bits, and drops
        // the file type.
        mode = sb.st_mode & 07777;
    } else {
        // The process's mask can be read only by setting it, so it is put back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        // With a mask of 022 this gives 0644.
        mode = 0666 & ~mask;
    }
    // mkstemp creates the file for its owner alone, so the mode is set before anything is written.
    // "w" does not truncate here, as fdopen takes the descriptor as it is.
    std::FILE *f =
        ::fchmod(fd, mode) == 0 ? ::fdopen(fd, opt.action == Action::Write ? "w" : "w+") : nullptr;
    if (!f) {
        // Saved first, because close and unlink may change errno.
        const int e = errno ? errno : EIO;
        ::close(fd);
        ::unlink(tmp.c_str());
        return e;
    }
    // The unit's earlier file is closed only now that the new one is ready.
    if (find_unit(unit))
        close_unit(unit);
    Unit u;
    u.f = f;
    // While the unit is open its name is the temporary one; the name the caller gave, with links
    // followed, is in replace_target.
    u.name = tmp;
    u.opt = opt;
    u.replace_target = target.string();
    // Callers without a fallback lose the new file on any error; for the others replace_on_close
    // looks at system errors only.
    u.lost_on_any_error = !may_fall_back;
    install_unit(unit, std::move(u));
    return 0;
}

} // namespace detail

int open_unit_replacing(int unit, std::string_view file) {
    // Negative numbers are kept for copy_file_replacing (-2) and replace_file_text (-1), which
    // call open_replacing directly.
    if (unit < 0)
        return IOSTAT_BAD_OPTION;
    return detail::open_replacing(
        unit, file, {Status::New, Action::Write, Position::Rewind, Form::Formatted}, false);
}

int open_unit_extending(int unit, std::string_view file) {
    if (unit < 0)
        return IOSTAT_BAD_OPTION;
    const std::string name(lkrn_text::trim_right(file));
    const Open_Options append{Status::Old, Action::Write, Position::Append, Form::Formatted};
    std::error_code ec;
    // Something there that is not a regular file is appended to in place; a name with nothing
    // behind it starts as a new file.
    if (!fs::is_regular_file(path_of(name), ec))
        return fs::exists(path_of(name), ec) ? open_unit(unit, name, append)
                                             : open_unit_replacing(unit, name);
    // The old content is read whole before the unit is opened, so each failure up to that point
    // can still fall back to a plain append.
    std::string old;
    if (std::FILE *in = std::fopen(name.c_str(), "rb")) {
        char buf[8192];
        for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, in)) > 0;)
            old.append(buf, got);
        // fread returns 0 at the end of the file and on an error alike. Without this test a partly
        // read file would be taken for the whole, and the replacement would lose its remaining
        // records.
        const bool read_whole = std::ferror(in) == 0;
        std::fclose(in);
        if (!read_whole)
            return open_unit(unit, name, append);
    } else {
        return open_unit(unit, name, append);
    }
    const int st = detail::open_replacing(unit, name, append, true);
    if (st == detail::Cannot_Replace)
        return open_unit(unit, name, append);
    if (st != 0)
        return st;
    // open_replacing returned 0, so the unit is installed and the pointer is not null.
    detail::Unit &u = *detail::find_unit(unit);
    // A short copy is recorded as an error of the unit and not returned here; the close is where
    // it counts.
    if (std::fwrite(old.data(), 1, old.size(), u.f) != old.size())
        detail::keep_error(u, errno ? errno : EIO);
    u.pos = static_cast<long>(old.size());
    // A last line without its line end counts as a record: "a\nb" and "a\nb\n" both give 2, and an
    // empty file gives 0.
    u.record = static_cast<long>(std::count(old.begin(), old.end(), '\n')) +
               (!old.empty() && old.back() != '\n');
    return 0;
}

int close_unit_abandoning(int unit) {
    const detail::Unit *u = detail::find_unit(unit);
    // The second argument is keep. It is false only for a write-then-replace unit; a unit number
    // that is not open goes to close_unit with true.
    return close_unit(unit, u == nullptr || u->replace_target.empty());
}

int close_unit_keeping_earlier(int unit) {
    const detail::Unit *u = detail::find_unit(unit);
    // The existence test is made at closing time, on the target and not on the new file.
    return u != nullptr && !u->replace_target.empty() && file_exists(u->replace_target)
               ? close_unit(unit, false)
               : close_unit(unit, true);
}

namespace {

// A new file of a write-then-replace unit that no running writer holds is removed.
bool remove_if_unheld(const fs::path &p) {
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat sb;
    // The order matters: the file is unlinked only after the lock is won. A running writer holds
    // the lock taken in open_replacing, so the attempt fails at once and the file stays; the lock
    // of a killed process is gone with it.
    const bool removed = ::fstat(fd, &sb) == 0 && S_ISREG(sb.st_mode) &&
                         ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(p.c_str()) == 0;
    ::close(fd);
    return removed;
}

// The file a new file of a write-then-replace unit stands for (".NAME.new-XXXXXX"), or
// nothing.
std::optional<std::string> replaced_name(const std::string &name) {
    constexpr std::string_view tail = ".new-";
    constexpr std::size_t suffix = 6;
    // The shortest name that fits has 13 characters: the dot, one of the name, ".new-" and six
    // more.
    if (name.size() < 2 + tail.size() + suffix || name[0] != '.' ||
        name.compare(name.size() - suffix - tail.size(), tail.size(), tail) != 0)
        return std::nullopt;
    // ".run.out.new-Ab12Cd" has 19 characters, and 19 - 1 - 5 - 6 = 7 of them, from the second on,
    // give "run.out".
    return name.substr(1, name.size() - 1 - tail.size() - suffix);
}

// Walks the target's folder and removes each leftover that own accepts and no writer holds. own
// gets the file name asked for, the name the leftover stands for, and whether that name may have
// been cut.
template <class Own> int remove_stale_in(std::string_view file, Own &&own) {
    const fs::path target = path_of(file);
    if (target.empty())
        return 0;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string stem = target.filename().string();
    const std::size_t limit = static_cast<std::size_t>(name_limit(folder));
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const auto of = replaced_name(name);
        // A new file at the length limit had its name cut: it stands for any name so begun.
        if (of && own(stem, *of, name.size() >= limit) && remove_if_unheld(it->path()))
            ++removed;
    }
    return removed;
}

} // namespace

int remove_stale_replacements(std::string_view file) {
    return remove_stale_in(file, [](const std::string &stem, const std::string &of, bool cut) {
        return of == stem || (cut && stem.compare(0, of.size(), of) == 0);
    });
}

int remove_stale_replacements_beside(std::string_view code) {
    return remove_stale_in(code, [](const std::string &stem, const std::string &of, bool cut) {
        // A cut name no longer than the code can only be compared as a beginning of it. A longer
        // one still shows the character after the code and takes the ordinary test below.
        if (cut && of.size() <= stem.size())
            return stem.compare(0, of.size(), of) == 0;
        if (of.size() <= stem.size() || of.compare(0, stem.size(), stem) != 0)
            return false;
        // The name is longer than the code here, so the index is in range. For the code "run",
        // "run.out" and "run1.kst" pass, while "runner.out" stops at "n".
        const char next = of[stem.size()];
        return next == '.' || next == '_' || (next >= '0' && next <= '9');
    });
}

// The source is read whole and closed before the target is opened, so copying a file onto itself
// keeps its content.
int copy_file_replacing(std::string_view from, std::string_view to) {
    std::FILE *in = std::fopen(std::string(lkrn_text::trim_right(from)).c_str(), "rb");
    if (!in)
        return errno ? errno : ENOENT;
    std::string bytes;
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;)
        bytes.append(buf, n);
    const bool read_error = std::ferror(in) != 0;
    std::fclose(in);
    if (read_error)
        return EIO;
    // Users cannot open negative unit numbers: this one is the layer's own.
    constexpr int unit = -2;
    // The stream form is used so that the bytes go out without being split into records.
    if (int st = detail::open_replacing(
            unit, to, {Status::New, Action::Write, Position::Rewind, Form::UnformattedStream},
            false))
        return st;
    const int st = stream_write(unit, bytes);
    // A failed write closes with keep false, which drops the new file; its status is returned
    // ahead of the close's.
    const int cl = close_unit(unit, st == 0);
    return st ? st : cl;
}

int replace_file_text(std::string_view file, std::string_view text) {
    // Users cannot open negative unit numbers: this one is the layer's own.
    constexpr int unit = -1;
    if (int st = detail::open_replacing(
            unit, file, {Status::New, Action::Write, Position::Rewind, Form::Formatted}, false))
        return st;
    int st = 0;
    // One record is written per line, and the first failure stops the loop. "a\nb" and "a\nb\n"
    // both write the records "a" and "b", "a\n\n" writes "a" and an empty one, and an empty text
    // writes none.
    while (!text.empty() && st == 0) {
        const std::size_t end = text.find('\n');
        st = write_record(unit, text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    const int cl = close_unit(unit, st == 0);
    return st ? st : cl;
}

namespace detail {

// Ends a write-then-replace unit in a fixed order: flush, sync to disk, close, then rename or
// unlink. Each step can bring up an error that the writes did not show, so the decision to replace
// comes after all of them. st is the status the caller already has; if it is not 0 it is the one
// returned.
int replace_on_close(Unit &u, bool keep, int st) {
    if (std::fflush(u.f) != 0)
        keep_error(u, errno ? errno : EIO);
    // The data must be on the disk before the rename makes it the file.
    if ((u.lost_on_any_error ? u.first_error : u.system_error) == 0 && keep &&
        ::fsync(fileno(u.f)) != 0)
        keep_error(u, errno ? errno : EIO);
    if (std::fclose(u.f) != 0)
        keep_error(u, errno ? errno : EIO);
    // fclose ends the stream even when it fails, so the pointer must not be used again.
    u.f = nullptr;
    if (pending_close_failure) {
        keep_error(u, pending_close_failure);
        pending_close_failure = 0;
    }
    if (st == 0)
        st = u.first_error;
    // An error found in first_error but not in system_error is still returned, yet it does not
    // stop the replacement for a unit opened with a fallback.
    bool whole = u.lost_on_any_error ? st == 0 : u.system_error == 0;
    if (keep && whole && std::rename(u.name.c_str(), u.replace_target.c_str()) != 0) {
        const int e = errno ? errno : EIO;
        // A failed rename is returned only if nothing failed before it; either way the new file is
        // removed below.
        st = st ? st : keep_error(u, e);
        whole = false;
    }
    if (!keep || !whole)
        ::unlink(u.name.c_str());
    return st;
}

} // namespace detail

void fail_next_write(int error) {
    detail::pending_write_failure = error;
}
// replace_on_close uses the value once and sets it back to 0; passing 0 disarms it.
void fail_next_close(int error) {
    detail::pending_close_failure = error;
}

} // namespace lkrn_runtime
