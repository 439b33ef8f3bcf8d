// Xlib names its constants and events by macros: they would take the same words in the
// headers read after it (Qt's, the kit's events). Read after <X11/Xlib.h>, every time.
#undef Always
#undef Below
#undef Bool
#undef Complex
#undef CursorShape
#undef Expose
#undef False
#undef FillSolid
#undef FocusIn
#undef FocusOut
#undef FontChange
#undef GrayScale
#undef KeyPress
#undef KeyRelease
#undef None
#undef Status
#undef Success
#undef True
#undef Unsorted
