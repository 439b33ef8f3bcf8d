// What the X server says of a window manager and of the frames it draws, asked on a
// connection of the test's own: Qt's widgets keep the frame margins they saw at their last
// move or resize, which may be from before the manager finished the frame.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <QRect>

#include <memory>
#include <optional>

namespace lkrn_test_support {

struct X_Display_Closer {
    void operator()(Display *d) const {
        if (d)
            XCloseDisplay(d);
    }
};
using X_Display = std::unique_ptr<Display, X_Display_Closer>;

inline X_Display open_x_display() {
    return X_Display(XOpenDisplay(nullptr));
}

// A manager has named itself on the root window (as the EWMH asks of one once it is up).
inline bool window_manager_up(Display *d) {
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const bool named = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data) == 0 &&
                       type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    return named;
}

// The frame around the client window `id` on the root window: the client's place widened by
// the extents the manager set on it; none while the manager has not taken it into a frame.
inline std::optional<QRect> x_frame(Display *d, unsigned long id) {
    const Window client = id;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, client, &root, &parent, &children, &n))
        return std::nullopt;
    if (children)
        XFree(children);
    if (parent == root)
        return std::nullopt;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const Atom extents = XInternAtom(d, "_NET_FRAME_EXTENTS", False);
    if (XGetWindowProperty(d, client, extents, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) != 0 ||
        type != XA_CARDINAL || format != 32 || count != 4) {
        if (data)
            XFree(data);
        return std::nullopt;
    }
    // Left, right, top, bottom; 32-bit items come as longs.
    const auto *e = reinterpret_cast<const long *>(data);
    const int left = static_cast<int>(e[0]), right = static_cast<int>(e[1]),
              top = static_cast<int>(e[2]), bottom = static_cast<int>(e[3]);
    XFree(data);
    XWindowAttributes a{};
    int x = 0, y = 0;
    Window child = 0;
    if (!XGetWindowAttributes(d, client, &a) ||
        !XTranslateCoordinates(d, client, DefaultRootWindow(d), 0, 0, &x, &y, &child))
        return std::nullopt;
    return QRect(x - left, y - top, a.width + left + right, a.height + top + bottom);
}

} // namespace lkrn_test_support

#include "xlib_macros_undone.h"
