// In-memory units: a C stream over a string (glibc's fopencookie), so that every
// transfer of the unit table works on it unchanged.
#include "library/runtime/text_units.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/runtime/units_detail.h"

namespace lkrn_runtime {
namespace {

// Backs a unit with a string instead of a file, by giving a C stream callbacks that read, write,
// seek and close on this object. The stream owns the object, while the unit holds only a pointer
// to its text. Writes may still sit in the stream's buffer, so unit_text flushes before it looks
// at the string.
struct Text_Stream {
    std::string text;
    std::size_t pos = 0;
};

ssize_t text_read(void *cookie, char *buf, std::size_t n) {
    auto *t = static_cast<Text_Stream *>(cookie);
    // A seek may have put pos past the end; this test also keeps the subtraction below from
    // wrapping.
    if (t->pos >= t->text.size())
        return 0;
    const std::size_t k = std::min(n, t->text.size() - t->pos);
    std::memcpy(buf, t->text.data() + t->pos, k);
    t->pos += k;
    return static_cast<ssize_t>(k);
}

ssize_t text_write(void *cookie, const char *buf, std::size_t n) {
    auto *t = static_cast<Text_Stream *>(cookie);
    try {
        if (t->pos > t->text.size())
            t->text.resize(t->pos, ' ');
        // Overwrites what is there and appends the rest: with "abcdef", pos 4 and 5 bytes to
        // write, over is 2, so "ef" gives way to the 5 bytes and the length becomes 9.
        const std::size_t over = std::min(n, t->text.size() - t->pos);
        t->text.replace(t->pos, over, buf, n);
    } catch (const std::bad_alloc &) {
        // The exception must not pass through the C library; a cookie write reports failure as 0,
        // not as a negative number.
        errno = ENOMEM;
        return 0;
    }
    t->pos += n;
    return static_cast<ssize_t>(n);
}

int text_seek(void *cookie, off64_t *offset, int whence) {
    auto *t = static_cast<Text_Stream *>(cookie);
    const off64_t base = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? static_cast<off64_t>(t->pos)
                                              : static_cast<off64_t>(t->text.size());
    const off64_t at = base + *offset;
    if (at < 0) {
        errno = EINVAL;
        return -1;
    }
    // Positions past the end are accepted; text_write fills such a gap with blanks.
    t->pos = static_cast<std::size_t>(at);
    *offset = at;
    return 0;
}

int text_close(void *cookie) {
    delete static_cast<Text_Stream *>(cookie);
    return 0;
}

} // namespace

int open_text_unit(int unit, std::string_view text) {
    if (unit < 0)
        return IOSTAT_BAD_OPTION;
    auto *t = new Text_Stream{std::string(text), 0};
    std::FILE *f = ::fopencookie(t, "r+", {text_read, text_write, text_seek, text_close});
    if (!f) {
        // No stream took ownership, so text_close will not run for this object.
        delete t;
        return errno ? errno : ENOMEM;
    }
    // The old unit is closed only once the new stream exists, so a failed fopencookie leaves it
    // open.
    if (detail::find_unit(unit))
        close_unit(unit);
    detail::Unit u;
    u.f = f;
    u.opt = {Status::Scratch, Action::ReadWrite, Position::Rewind, Form::Formatted};
    // A non-null text marks the unit as in-memory: finish_write then shortens the string instead
    // of truncating a file. The pointer is valid only until the stream is closed.
    u.text = &t->text;
    detail::install_unit(unit, std::move(u));
    return 0;
}

std::optional<std::string> unit_text(int unit) {
    detail::Unit *u = detail::find_unit(unit);
    if (!u || !u->text)
        return std::nullopt;
    // A failed flush is recorded on the unit, and the text that did arrive is still returned.
    if (std::fflush(u->f) != 0)
        detail::keep_error(*u, errno ? errno : EIO);
    // After a rewrite the text ends after the last record written, as a file does.
    if (u->last_write && static_cast<std::size_t>(u->pos) < u->text->size())
        return u->text->substr(0, static_cast<std::size_t>(u->pos));
    return *u->text;
}

} // namespace lkrn_runtime
