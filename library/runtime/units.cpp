// The unit table: opening and closing files, records read and written, positioning,
// and the formatted and list-directed transfers on units.
#include "library/runtime/units.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <type_traits>
#include <utility>

#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format_engine.h"
#include "library/runtime/format_io.h"
#include "library/runtime/format_read.h"
#include "library/runtime/program_main.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units_detail.h"

namespace lkrn_runtime {
namespace detail {

namespace {

constexpr long Writeback_Chunk = 1L << 19;

// The unit table. Units still open at the end of the run are closed then, so
// a rewritten file still ends after its last record.
struct Unit_Table {
    std::map<int, Unit> m;
    Unit_Table() {
        Unit in;
        in.f = stdin;
        in.is_std = true;
        in.name = "stdin";
        in.opt.action = Action::Read;
        m.emplace(5, std::move(in));
        Unit out;
        out.f = stdout;
        out.is_std = true;
        out.name = "stdout";
        out.opt.action = Action::Write;
        m.emplace(6, std::move(out));
    }
    ~Unit_Table();
};

std::map<int, Unit> &table() {
    static Unit_Table t;
    return t.m;
}

} // namespace

// The records of a file (lines, a last one without its line end included), so that
// record numbers continue after an append.
long count_records(const std::string &name) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buf[8192];
    long n = 0;
    char last = '\n';
    for (off_t at = 0;;) {
        ssize_t got = ::pread(fd, buf, sizeof buf, at);
        if (got <= 0)
            break;
        for (ssize_t k = 0; k < got; ++k)
            n += buf[k] == '\n';
        last = buf[got - 1];
        at += got;
    }
    ::close(fd);
    return n + (last != '\n');
}

std::vector<Write_Failure> &write_failures() {
    static std::vector<Write_Failure> list;
    return list;
}

std::vector<std::string> files_open_for_reading() {
    std::vector<std::string> names;
    for (const auto &[n, u] : table())
        if (!u.is_std && !u.text && !u.name.empty() && u.opt.action != Action::Write)
            names.push_back(u.replace_target.empty() ? u.name : u.replace_target);
    return names;
}

Unit *find_unit(int unit) {
    auto &t = table();
    auto it = t.find(unit);
    return it == t.end() ? nullptr : &it->second;
}

void install_unit(int unit, Unit &&u) {
    table()[unit] = std::move(u);
}

// A sequential file ends after the last record written: the tail is cut when
// the unit next moves or closes.
int finish_write(Unit &u) {
    // A record left open by a write that did not end it ends here.
    if (u.partial) {
        u.partial = false;
        if (std::fputc('\n', u.f) == EOF)
            return keep_error(u, errno ? errno : EIO);
        ++u.pos;
    }
    if (!u.last_write)
        return 0;
    u.last_write = false;
    if (std::fflush(u.f) != 0)
        return keep_error(u, errno ? errno : IOSTAT_BAD_ACTION);
    if (u.text) {
        if (u.text->size() > static_cast<std::size_t>(u.pos))
            u.text->resize(static_cast<std::size_t>(u.pos));
    } else if (!u.is_std && u.opt.form == Form::Formatted) {
        // A device or a pipe has no length to cut (EINVAL).
        if (::ftruncate(fileno(u.f), u.pos) != 0 && errno != EINVAL)
            return keep_error(u, errno);
    }
    return 0;
}

int close_file(Unit &u, bool keep, int st) {
    if (u.is_std) {
        if (std::fflush(u.f) != 0 && st == 0)
            st = keep_error(u, errno ? errno : EIO);
        return u.first_error ? u.first_error : st;
    }
    if (!u.replace_target.empty())
        return replace_on_close(u, keep, st);
    if (std::fclose(u.f) != 0)
        keep_error(u, errno ? errno : EIO);
    u.f = nullptr;
    if (pending_close_failure) {
        keep_error(u, pending_close_failure);
        pending_close_failure = 0;
    }
    if (!keep && u.opt.status != Status::Scratch && !u.name.empty())
        std::remove(u.name.c_str());
    return u.first_error ? u.first_error : st;
}

namespace {
Unit_Table::~Unit_Table() {
    for (auto &[n, u] : m)
        close_file(u, true, finish_write(u));
}
} // namespace

int seek_to(Unit &u, long pos) {
    if (std::fseek(u.f, pos, SEEK_SET) != 0)
        return errno ? errno : IOSTAT_BAD_ACTION;
    u.open_record = u.open_record && pos == u.pos;
    u.pos = pos;
    return 0;
}

int prepare(Unit &u, bool writing) {
    if (writing && u.opt.action == Action::Read)
        return IOSTAT_BAD_ACTION;
    if (!writing && u.opt.action == Action::Write)
        return IOSTAT_BAD_ACTION;
    if (u.is_std) {
        // A prompt on standard output shows before its reply is read.
        if (!writing)
            if (Unit *out = find_unit(6); out && out->is_std && out->partial)
                std::fflush(out->f);
        return 0;
    }
    if (!writing && u.partial)
        if (int st = finish_write(u))
            return st;
    // The file now ends after the record just written: a read meets its end.
    if (!writing && u.last_write && u.opt.form == Form::Formatted) {
        if (int st = finish_write(u))
            return st;
    }
    u.last_write = writing;
    // C streams need a seek between a read and a write.
    if (writing != u.last_dir_write) {
        if (int st = seek_to(u, u.pos))
            return st;
    }
    u.last_dir_write = writing;
    return 0;
}

// A record past the bound: no input of the suite has one, so the file is no text of it (a
// device, a binary file). Said at once, naming the file and the line, and the run stops.
std::string record_place(const Unit &u) {
    const std::string file = u.is_std ? std::string("standard input")
                             : u.text ? std::string("a text")
                                      : (u.replace_target.empty() ? u.name : u.replace_target);
    return " => " + file + ", line " + int_text(u.record + 1) + ": ";
}

[[noreturn]] void record_too_long(const Unit &u) {
    const std::string message = record_place(u) + "a line longer than " +
                                int_text(Max_Record_Length) +
                                " characters: not a text file of the suite";
    write_record(6, message);
    flush_unit(6);
    throw Record_Too_Long(message);
}

// DOS editors end a file with a Ctrl-Z: a last line of it alone is the end of the file, and
// one behind the last line's text is no part of it.
bool at_dos_end_mark(Unit &u, std::string &rec, bool ended) {
    if (rec.empty() || rec.back() != '\x1A')
        return false;
    if (ended) {
        const int next = std::getc(u.f);
        if (next != EOF) {
            std::ungetc(next, u.f);
            return false;
        }
        std::clearerr(u.f);
    }
    rec.pop_back();
    return rec.empty();
}

// The end of a record read, its line end taken off: `used` bytes of the file were read.
int end_record(Unit &u, std::string &rec, bool ended, long used) {
    // The UTF-8 byte-order mark some editors put before the first line is no text of it.
    if (u.pos == 0 && rec.starts_with("\xEF\xBB\xBF"))
        rec.erase(0, 3);
    if (at_dos_end_mark(u, rec, ended)) {
        // Left before the mark: a write after the end replaces it.
        u.open_record = false;
        rec.clear();
        u.past_endfile = true;
        return seek_to(u, u.pos) == 0 ? IOSTAT_END : keep_error(u, EIO);
    }
    u.pos += used;
    ++u.record;
    return 0;
}

// Whether the text from the unit's start ends its lines in carriage returns alone (old Mac
// text): its first bytes hold a carriage return and no line feed. A file with line feeds is
// read as ever (a carriage return inside its line kept as written).
bool parted_by_carriage_returns(Unit &u) {
    // A pipe cannot be read ahead and gone back over.
    if (std::fseek(u.f, 0, SEEK_SET) != 0)
        return false;
    char head[8192];
    const std::size_t got = std::fread(head, 1, sizeof head, u.f);
    std::clearerr(u.f);
    if (std::fseek(u.f, 0, SEEK_SET) != 0)
        return false;
    const std::string_view h(head, got);
    return h.find('\r') != std::string_view::npos && h.find('\n') == std::string_view::npos;
}

// One record of old Mac text: it ends at a carriage return, or at a line feed (with the
// carriage return before it) where a later part of the file has line feeds.
int read_cr_line(Unit &u, std::string &rec) {
    char *buf = u.line_buf.release();
    ssize_t got = ::getdelim(&buf, &u.line_cap, '\r', u.f);
    u.line_buf.reset(buf);
    if (got <= 0) {
        rec.clear();
        if (std::ferror(u.f) || !std::feof(u.f)) {
            std::clearerr(u.f);
            return keep_error(u, EIO);
        }
        std::clearerr(u.f);
        u.past_endfile = true;
        return IOSTAT_END;
    }
    std::size_t len = static_cast<std::size_t>(got);
    long used = static_cast<long>(got);
    bool ended = buf[len - 1] == '\r';
    if (const void *nl = std::memchr(buf, '\n', len)) {
        len = static_cast<std::size_t>(static_cast<const char *>(nl) - buf) + 1;
        used = static_cast<long>(len);
        ended = true;
        if (std::fseek(u.f, u.pos + used, SEEK_SET) != 0)
            return keep_error(u, errno ? errno : EIO);
    } else if (ended) {
        const int next = std::getc(u.f);
        if (next == '\n')
            ++used;
        else if (next != EOF)
            std::ungetc(next, u.f);
        std::clearerr(u.f);
    }
    if (len - (ended ? 1 : 0) > Max_Record_Length)
        record_too_long(u);
    if (!ended) {
        std::clearerr(u.f);
        u.open_record = true;
    }
    rec.assign(buf, ended ? len - 1 : len);
    if (!rec.empty() && rec.back() == '\r')
        rec.pop_back();
    return end_record(u, rec, ended, used);
}

int read_line(Unit &u, std::string &rec) {
    if (u.opt.form != Form::Formatted)
        return IOSTAT_OPTION_CONFLICT;
    // The GNU run-time refuses a read once the end was reported; the readers
    // of control files ask again at the end and must hear "end" again.
    if (u.past_endfile)
        return IOSTAT_END;
    if (int st = prepare(u, false))
        return st;
    // Read as one record, old Mac text would give its first line's values and lose the rest.
    if (u.pos == 0 && !u.is_std)
        u.cr_lines = parted_by_carriage_returns(u);
    if (u.cr_lines)
        return read_cr_line(u, rec);
    // fgets into the unit's buffer, grown up to the bound: a character-by-character loop
    // cost more than the parsing of the record it built.
    std::size_t len = 0;
    bool ended = false; // the record's line end was read
    for (;;) {
        if (u.line_cap < len + 2) {
            const std::size_t cap =
                std::min(std::max<std::size_t>(256, 2 * u.line_cap), Max_Record_Length + 2);
            char *grown = static_cast<char *>(std::realloc(u.line_buf.get(), cap));
            if (!grown)
                throw std::bad_alloc();
            u.line_buf.release();
            u.line_buf.reset(grown);
            u.line_cap = cap;
        }
        char *buf = u.line_buf.get();
        const std::size_t room = u.line_cap - len;
        if (!std::fgets(buf + len, static_cast<int>(room), u.f))
            break;
        if (std::feof(u.f)) {
            // The last record, without a line end: its length from the file's position when
            // there is one, so that a NUL in it is kept.
            const long end = std::ftell(u.f);
            const std::size_t at_least = len + std::strlen(buf + len);
            len = end >= u.pos + static_cast<long>(at_least) &&
                          end < u.pos + static_cast<long>(len + room)
                      ? static_cast<std::size_t>(end - u.pos)
                      : at_least;
            break;
        }
        // fgets stopped at the line end or filled the room: no line end is in what it read
        // before the first one.
        const void *nl = std::memchr(buf + len, '\n', room - 1);
        if (nl) {
            len = static_cast<std::size_t>(static_cast<const char *>(nl) - buf) + 1;
            ended = true;
            break;
        }
        len += room - 1;
        if (len > Max_Record_Length)
            break;
    }
    if (len - (ended ? 1 : 0) > Max_Record_Length)
        record_too_long(u);
    if (len == 0) {
        rec.clear();
        // No end of file seen: a read error, or no memory for the record.
        if (std::ferror(u.f) || !std::feof(u.f)) {
            std::clearerr(u.f);
            return keep_error(u, EIO);
        }
        std::clearerr(u.f);
        u.past_endfile = true;
        return IOSTAT_END;
    }
    const long n = static_cast<long>(len);
    const char *buf = u.line_buf.get();
    if (ended) {
        rec.assign(buf, len - 1);
    } else {
        // The last record of a file without a final line end.
        std::clearerr(u.f);
        u.open_record = true;
        rec.assign(buf, len);
    }
    // Windows line ends; a CR CR LF of a file converted twice ends its line too.
    while (!rec.empty() && rec.back() == '\r')
        rec.pop_back();
    return end_record(u, rec, ended, n);
}

int write_line(Unit &u, std::string_view rec, bool advance) {
    if (u.opt.form != Form::Formatted)
        return keep_error(u, IOSTAT_OPTION_CONFLICT);
    // Refused, but the unit is left at the end of file as a backspace would
    // leave it (the GNU run-time does the same).
    if (u.past_endfile) {
        u.past_endfile = false;
        return keep_error(u, IOSTAT_OPTION_CONFLICT);
    }
    if (int st = prepare(u, true))
        return keep_error(u, st);
    if (int st = file_write_fault(u))
        return keep_error(u, st);
    if (pending_write_failure) {
        const int st = pending_write_failure;
        pending_write_failure = 0;
        return keep_error(u, st);
    }
    // A last line without its line end keeps its text: end it before the new record.
    if (u.open_record) {
        if (std::fputc('\n', u.f) == EOF)
            return keep_error(u, errno ? errno : EIO);
        ++u.pos;
        u.open_record = false;
    }
    // Units belong to one thread: the stream's lock is not taken per record.
    if (::fwrite_unlocked(rec.data(), 1, rec.size(), u.f) != rec.size() ||
        (advance && putc_unlocked('\n', u.f) == EOF))
        return keep_error(u, errno ? errno : EIO);
    u.pos += static_cast<long>(rec.size()) + (advance ? 1 : 0);
    if (!u.partial)
        ++u.record;
    u.partial = !advance;
    // A replacing file is made durable before it replaces the old one: start
    // the disk writes while the rest is still being formatted, so that the
    // final sync waits only for the tail.
    if (!u.replace_target.empty() && u.pos - u.written_back >= Writeback_Chunk) {
        if (std::fflush(u.f) != 0)
            return keep_error(u, errno ? errno : EIO);
        // Only a hint: errors show at the final sync.
        (void)::sync_file_range(fileno(u.f), u.written_back, u.pos - u.written_back,
                                SYNC_FILE_RANGE_WRITE);
        u.written_back = u.pos;
    }
    // What a console is asked shows at once.
    if (!advance && u.is_std && std::fflush(u.f) != 0)
        return keep_error(u, errno ? errno : EIO);
    return 0;
}

// The records of one read, in the unit's own buffers so that repeated reads
// do not allocate; the record before the current one stays intact.
class Unit_Source final : public Record_Source {
public:
    explicit Unit_Source(Unit &u) : u_(u) {}
    int next(std::string_view &rec) override {
        std::string &buf = u_.records[flip_ ^= 1];
        int st = read_line(u_, buf);
        rec = buf;
        return st;
    }
    std::string &first() { return u_.records[0]; }

private:
    Unit &u_;
    int flip_ = 0;
};

// A file that the unit writes from its first record, the old content dropped.
static bool replacing_rewritten = false;

static bool rewrites_file(const Open_Options &opt) {
    if (!replacing_rewritten || opt.in_place || opt.position != Position::Rewind)
        return false;
    if (opt.action == Action::Write)
        return opt.status == Status::Replace || opt.status == Status::Unknown ||
               opt.status == Status::Old;
    return opt.action == Action::ReadWrite && opt.status == Status::Replace;
}

int file_write_fault(const Unit &u) {
    static const int fault = [] {
        const char *v = std::getenv("LATKERN_WRITE_FAULT");
        return v ? std::max(0, std::atoi(v)) : 0;
    }();
    return u.is_std || u.text ? 0 : fault;
}

// Opens a named file as the status and action ask; 0 or an iostat.
int open_file(const std::string &name, const Open_Options &opt, std::FILE *&f) {
    int flags = opt.action == Action::Read    ? O_RDONLY
                : opt.action == Action::Write ? O_WRONLY
                                              : O_RDWR;
    switch (opt.status) {
    case Status::Old:
        break;
    case Status::New:
        flags |= O_CREAT | O_EXCL;
        break;
    case Status::Replace:
        flags |= O_CREAT | O_TRUNC;
        break;
    default:
        flags |= O_CREAT;
        break;
    }
    // A file that is only read is never created by "unknown" (as gfortran);
    // "new" and "replace" create it, which needs write access to the descriptor.
    if (opt.status == Status::Unknown && opt.action == Action::Read)
        flags &= ~O_CREAT;
    else if ((flags & O_CREAT) && opt.action == Action::Read)
        flags = (flags & ~O_ACCMODE) | O_RDWR;
    int fd = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        // The GNU run-time reports every failed open as 2.
        detail::last_open_failure = "Cannot open file '" + name + "': " + std::strerror(errno);
        return IOSTAT_OPEN;
    }
    struct stat sb;
    if (::fstat(fd, &sb) == 0 && S_ISDIR(sb.st_mode)) {
        ::close(fd);
        return EISDIR;
    }
    const char *mode = opt.action == Action::Read ? "r" : opt.action == Action::Write ? "w" : "r+";
    f = ::fdopen(fd, mode);
    if (!f) {
        int e = errno;
        ::close(fd);
        return e;
    }
    return 0;
}

} // namespace detail

using detail::Unit;

bool replace_rewritten_files(bool on) {
    return std::exchange(detail::replacing_rewritten, on);
}

int open_unit(int unit, std::string_view file, const Open_Options &opt) {
    if (unit < 0)
        return IOSTAT_BAD_OPTION;
    if (detail::find_unit(unit))
        close_unit(unit);
    Unit u;
    u.opt = opt;
    std::FILE *f = nullptr;
    if (opt.status == Status::Scratch) {
        f = std::tmpfile();
        if (!f)
            return errno ? errno : IOSTAT_BAD_ACTION;
    } else {
        std::string name(lkrn_text::trim_right(file));
        if (name.empty())
            return IOSTAT_BAD_OPTION;
        if (detail::rewrites_file(opt)) {
            const int st = detail::open_replacing(unit, name, opt, true);
            if (st != detail::Cannot_Replace)
                return st;
        }
        if (int st = detail::open_file(name, opt, f))
            return st;
        u.name = name;
    }
    u.f = f;
    if (opt.position == Position::Append) {
        std::fseek(f, 0, SEEK_END);
        u.pos = std::ftell(f);
        // A file whose last line has no line end: the next record starts a new
        // line rather than joining that one (where the unit may read to tell).
        char last = '\n';
        if (opt.form == Form::Formatted && u.pos > 0 && opt.action != Action::Write &&
            ::pread(fileno(f), &last, 1, u.pos - 1) == 1)
            u.open_record = last != '\n';
        u.record = u.name.empty() ? 0 : detail::count_records(u.name);
    }
    detail::table()[unit] = std::move(u);
    return 0;
}

int close_unit(int unit, bool keep) {
    auto &t = detail::table();
    auto it = t.find(unit);
    if (it == t.end())
        return 0;
    Unit &u = it->second;
    int st = detail::close_file(u, keep, detail::finish_write(u));
    // A file that did not get all its records is kept for the run's final report.
    if (st != 0 && !u.is_std && u.opt.action != Action::Read && u.opt.status != Status::Scratch)
        detail::write_failures().push_back(
            {u.replace_target.empty() ? u.name : u.replace_target, st, iostat_message(st)});
    t.erase(it);
    return st;
}

std::vector<Write_Failure> take_write_failures() {
    std::vector<Write_Failure> out;
    out.swap(detail::write_failures());
    return out;
}

void note_write_failure(std::string_view file, int iostat) {
    detail::write_failures().push_back(
        {std::string(lkrn_text::trim_right(file)), iostat, iostat_message(iostat)});
}

void rename_write_failures(std::string_view from, std::string_view to) {
    for (Write_Failure &f : detail::write_failures())
        if (f.file == lkrn_text::trim_right(from))
            f.file = std::string(lkrn_text::trim_right(to));
}

void close_all_units(std::span<const int> keep) {
    std::vector<int> open;
    for (const auto &[n, u] : detail::table())
        if (!u.is_std && std::find(keep.begin(), keep.end(), n) == keep.end())
            open.push_back(n);
    for (int n : open)
        close_unit(n);
    for (int n : {5, 6})
        flush_unit(n);
}

bool unit_opened(int unit) {
    return detail::find_unit(unit) != nullptr;
}

std::optional<std::string> unit_file(int unit) {
    Unit *u = detail::find_unit(unit);
    if (!u || u->opt.status == Status::Scratch)
        return std::nullopt;
    return u->replace_target.empty() ? u->name : u->replace_target;
}

bool file_exists(std::string_view file) {
    const std::string name(lkrn_text::trim_right(file));
    return !name.empty() && ::access(name.c_str(), F_OK) == 0;
}

int free_unit(int lo, int hi) {
    for (int k = lo; k <= hi; ++k)
        if (!unit_opened(k))
            return k;
    return -1;
}

std::optional<Unit_Error> unit_error(int unit) {
    Unit *u = detail::find_unit(unit);
    if (!u || u->first_error == 0)
        return std::nullopt;
    return Unit_Error{u->first_error, u->error_record};
}

std::optional<long> unit_record(int unit) {
    Unit *u = detail::find_unit(unit);
    if (!u)
        return std::nullopt;
    return u->record;
}

bool unit_record_unended(int unit) {
    const Unit *u = detail::find_unit(unit);
    return u && u->open_record;
}

int rewind_unit(int unit) {
    Unit *u = detail::find_unit(unit);
    if (!u)
        return IOSTAT_BAD_UNIT;
    if (u->is_std)
        return 0;
    int st = detail::finish_write(*u);
    u->past_endfile = false;
    u->record = 0;
    if (int s2 = detail::seek_to(*u, 0); st == 0)
        st = s2;
    return st;
}

int backspace_unit(int unit) {
    Unit *u = detail::find_unit(unit);
    if (!u)
        return IOSTAT_BAD_UNIT;
    // Stream files have no records to step back over.
    if (u->is_std || u->opt.form != Form::Formatted)
        return IOSTAT_BAD_OPTION;
    if (int st = detail::finish_write(*u))
        return st;
    if (u->past_endfile) {
        // Back over the end of file: the next read meets it again.
        u->past_endfile = false;
        return 0;
    }
    if (u->pos == 0)
        return 0;
    // The record just passed ends at pos - 1; its start follows the line end before it.
    long end = u->pos - 1;
    long start = 0;
    char buf[4096];
    // Old Mac text: a carriage return ends a line too, and the one of a CR LF is its line end.
    const auto line_end = [cr = u->cr_lines](char c) { return c == '\n' || (cr && c == '\r'); };
    if (u->cr_lines && end > 0 && std::fseek(u->f, end - 1, SEEK_SET) == 0 &&
        std::fread(buf, 1, 2, u->f) == 2 && buf[0] == '\r' && buf[1] == '\n')
        --end;
    for (long hi = end; hi > 0;) {
        long lo = hi > static_cast<long>(sizeof buf) ? hi - static_cast<long>(sizeof buf) : 0;
        std::fseek(u->f, lo, SEEK_SET);
        std::size_t got = std::fread(buf, 1, static_cast<std::size_t>(hi - lo), u->f);
        bool found = false;
        for (long k = static_cast<long>(got) - 1; k >= 0; --k) {
            if (line_end(buf[k])) {
                start = lo + k + 1;
                found = true;
                break;
            }
        }
        if (found)
            break;
        hi = lo;
    }
    std::clearerr(u->f);
    if (u->record > 0)
        --u->record;
    return detail::seek_to(*u, start);
}

int read_record(int unit, std::string &record) {
    Unit *u = detail::find_unit(unit);
    if (!u)
        return IOSTAT_BAD_UNIT;
    return detail::read_line(*u, record);
}

int write_record(int unit, std::string_view record) {
    Unit *u = detail::find_unit(unit);
    if (!u)
        return IOSTAT_BAD_UNIT;
    return detail::write_line(*u, record, true);
}

int write_no_advance(int unit, std::string_view text) {
    Unit *u = detail::find_unit(unit);
    if (!u)
        return IOSTAT_BAD_UNIT;
    return detail::write_line(*u, text, false);
}

int commit_rewritten_file(int unit) {
    Unit *u = detail::find_unit(unit);
    if (!u)
        return IOSTAT_BAD_UNIT;
    if (int st = flush_unit(unit))
        return st;
    if (u->replace_target.empty() || u->system_error != 0)
        return u->first_error;
    if (::fsync(fileno(u->f)) != 0)
        return detail::keep_error(*u, errno ? errno : EIO);
    if (std::rename(u->name.c_str(), u->replace_target.c_str()) != 0)
        return detail::keep_error(*u, errno ? errno : EIO);
    u->name = u->replace_target;
    u->replace_target.clear();
    return u->first_error;
}

int flush_unit(int unit) {
    Unit *u = detail::find_unit(unit);
    if (!u)
        return IOSTAT_BAD_UNIT;
    if (std::fflush(u->f) != 0)
        detail::keep_error(*u, errno ? errno : EIO);
    return u->first_error;
}

namespace {

// The unit of a formatted write, its text and record ends emptied.
Unit *formatted_unit(int unit) {
    Unit *u = detail::find_unit(unit);
    if (u) {
        u->scratch.clear();
        u->ends.clear();
    }
    return u;
}

int write_formatted(int unit, std::string_view fmt, const OutList &items, bool advance) {
    Unit *u = formatted_unit(unit);
    if (!u)
        return IOSTAT_BAD_UNIT;
    std::string &buf = u->scratch;
    std::vector<std::size_t> &ends = u->ends;
    // Nothing of a write that fails its format reaches the file; the unit keeps the error.
    try {
        detail::format_write(detail::parsed_format(fmt), items.items(), buf, &ends);
    } catch (const Format_Error &e) {
        detail::last_format_failure = e.message;
        return detail::keep_error(*u, IOSTAT_FORMAT);
    }
    std::size_t from = 0;
    for (std::size_t k = 0; k < ends.size(); ++k) {
        const bool last = k + 1 == ends.size();
        if (int st = detail::write_line(*u, std::string_view(buf).substr(from, ends[k] - from),
                                        advance || !last))
            return st;
        from = ends[k];
    }
    return 0;
}

// Hands finished records to the unit as the write goes; the first failure stops them.
class Unit_Records final : public detail::Record_Taker {
public:
    explicit Unit_Records(Unit &u) : u_(u) {}
    void take(const std::string &text, const std::vector<std::size_t> &ends) override {
        std::size_t from = 0;
        for (std::size_t e : ends) {
            if (status == 0)
                status =
                    detail::write_line(u_, std::string_view(text).substr(from, e - from), true);
            from = e;
        }
    }
    int status = 0;

private:
    Unit &u_;
};

template <class T> int write_values(int unit, std::string_view fmt, std::span<const T> values) {
    Unit *u = formatted_unit(unit);
    if (!u)
        return IOSTAT_BAD_UNIT;
    std::string &buf = u->scratch;
    std::vector<std::size_t> &ends = u->ends;
    Unit_Records records(*u);
    try {
        const detail::Parsed_Format &pf = detail::parsed_format(fmt);
        const auto kind =
            std::is_integral_v<T> ? detail::Value_Kind::Integer : detail::Value_Kind::Real;
        // A write that may fail its format is made whole first, so that nothing of it
        // reaches the file.
        detail::format_write(pf, values, buf, &ends,
                             detail::writes_in_batches(pf, kind) ? &records : nullptr);
    } catch (const Format_Error &e) {
        detail::last_format_failure = e.message;
        return detail::keep_error(*u, IOSTAT_FORMAT);
    }
    records.take(buf, ends);
    return records.status;
}

} // namespace

int write_unit_values(int unit, std::string_view fmt, std::span<const float> values) {
    return write_values(unit, fmt, values);
}
int write_unit_values(int unit, std::string_view fmt, std::span<const double> values) {
    return write_values(unit, fmt, values);
}
int write_unit_values(int unit, std::string_view fmt, std::span<const int> values) {
    return write_values(unit, fmt, values);
}

int write_unit(int unit, std::string_view fmt, const OutList &items) {
    return write_formatted(unit, fmt, items, true);
}

int write_unit_no_advance(int unit, std::string_view fmt, const OutList &items) {
    return write_formatted(unit, fmt, items, false);
}

int read_fmt_unit(int unit, std::string_view fmt, InList targets) {
    return read_fmt_unit(unit, fmt, std::span<const In>(targets.begin(), targets.size()));
}

int read_fmt_unit(int unit, std::string_view fmt, std::span<const In> targets) {
    Unit *u = detail::find_unit(unit);
    if (!u)
        return IOSTAT_BAD_UNIT;
    // A malformed format text must not cost the caller a record.
    try {
        detail::parsed_format(fmt);
    } catch (const Format_Error &e) {
        detail::last_format_failure = e.message;
        return IOSTAT_FORMAT;
    }
    detail::Unit_Source src(*u);
    if (int st = detail::read_line(*u, src.first()))
        return st;
    return detail::format_read(src.first(), &src, fmt, targets, true);
}

int read_list_unit(int unit, InList targets) {
    return read_list_unit(unit, std::span<const In>(targets.begin(), targets.size()));
}

namespace {

int list_read_unit(int unit, std::span<const In> targets, bool every_target) {
    Unit *u = detail::find_unit(unit);
    if (!u)
        return IOSTAT_BAD_UNIT;
    detail::Unit_Source src(*u);
    if (int st = detail::read_line(*u, src.first()))
        return st;
    return detail::list_read(src.first(), &src, targets, every_target);
}

} // namespace

int read_list_unit(int unit, std::span<const In> targets) {
    return list_read_unit(unit, targets, false);
}

int read_list_unit_all(int unit, InList targets) {
    return list_read_unit(unit, std::span<const In>(targets.begin(), targets.size()), true);
}

int read_list_unit_all(int unit, std::span<const In> targets) {
    return list_read_unit(unit, targets, true);
}

} // namespace lkrn_runtime
