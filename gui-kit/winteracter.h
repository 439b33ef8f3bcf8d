// The kit face of the engine's GUI build, the editor, the plotter, the visualiser and the
// tools: numbered dialogs with their fields and grids, a main window with menu, tool bar,
// status bar and panes, text-editor children, drawing in world units with a small
// presentation-graphics layer and hard copy, help, and the operating-system queries; events
// come from a message-fetch loop (WMessage). Colours are r + 256 g + 65536 b; graphics units
// run upwards in y. Field, dialog, menu and command numbers are the programs' own.
// Implemented in wint_*.cpp over Qt.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui-kit/dialog_resources.h"
#include "library/runtime/clock.h"

namespace lkrn_winteracter {

using lkrn_gui_kit::Field_Kind;

// ---- Messages ----------------------------------------------------------------------------
inline constexpr int KeyDown = 1;
inline constexpr int MenuSelect = 2;   // value1: the command (menu item or tool-bar button)
inline constexpr int PushButton = 3;   // value1: the button's field number; win the dialog
inline constexpr int MouseButDown = 4; // value1: button 1 left, 2 middle, 3 right
inline constexpr int Expose = 5;
inline constexpr int Resize = 6;
inline constexpr int CloseRequest = 7;
// value1: held keys and buttons, the sum of 1 Ctrl, 2 Shift, 4 left, 8 middle, 16 right.
inline constexpr int MouseMove = 8;
inline constexpr int MouseButUp = 9;
// value1, value2: the fields left and entered; for a grid, value3 and value4 the cells
// left and entered, packed as column * 2^18 + row (both 1-based).
inline constexpr int FieldChanged = 10;
inline constexpr int TabChanged = 11;  // value1 the tab field, value2 the page entered
inline constexpr int TimeExpired = 12; // value1: the timer; win 0

// The event record: in which window or dialog, its values, and the pointer in device
// pixels (x, y) and in the graphics units of the window's drawing (gx, gy).
struct Win_Message {
    int win = 0;
    int value1 = 0;
    int value2 = 0;
    int value3 = 0;
    int value4 = 0;
    int x = 0;
    int y = 0;
    float gx = 0;
    float gy = 0;
};

constexpr int Grid_Cell(int column, int row) {
    return column * 262144 + row;
}

// Waits for the next message: runs the kit's own event loop until one comes. Mouse moves,
// button releases, field changes and tab changes come only once switched on; button
// presses until switched off.
void WMessage(int &itype, Win_Message &message);
// Takes a message if one is waiting; itype 0 when none.
void WMessagePeek(int &itype, Win_Message &message);
void WMessageEnable(int itype, int enable);
// A timer that sends TimeExpired every msecs milliseconds (once unless repeat); 0 stops it.
void WMessageTimer(int msecs, int id = 1, int repeat = 1);
// Picture runs of a window whose loop of its own is entered by a command: step runs inside
// that loop msecs from now, and may queue messages for it as its window would.
void WMessageLater(int msecs, std::function<void()> step);
void WMessagePost(int itype, const Win_Message &message);
// While a started program is waited for, the windows go on: a message that arrives then
// waits in the queue, except that a close of the main window, or a message that ends_wait
// picks (the program's Exit), ends the wait at once and leaves the program running.
void WMessageEndsWait(std::function<bool(int itype, const Win_Message &message)> ends_wait);
// While a started program is waited for, each message is first offered to take, as it comes:
// true when the program answered it then (started another program, or said why the command
// cannot run now); false leaves it to the queue and the wait's end.
void WMessageDuringWait(std::function<bool(int itype, const Win_Message &message)> take);

// ---- Dialogs by number -------------------------------------------------------------------
inline constexpr int Modal = 1;
inline constexpr int Modeless = 2;
inline constexpr int SemiModeless = 3;

// Field states.
inline constexpr int Disabled = 0;
inline constexpr int Enabled = 1;
inline constexpr int ReadOnly = 2;

// The dialog numbered as registered (lkrn_gui_kit::register_dialog), with its tab pages;
// it becomes the selected one.
void WDialogLoad(int dialog);
void WDialogSelect(int dialog);
// Position in pixels (-1, -1: centred), the field that gets the focus (0: the first) and
// the kind; a modal show returns when a push button ends it (WInfoDialog(ExitButton)).
void WDialogShow(int ix, int iy, int ifocus, int itype);
void WDialogHide();
// Shows the selected dialog inside the main window, filling its client area: a modeless
// dialog without a frame, whose buttons post PushButton messages. WindowClose unloads it.
// window: the pane (a handle of WindowSplit or WindowSplitChild) that holds it instead.
void WDialogShowInWindow(int window = 0);
void WDialogUnload(int dialog = 0);
void WDialogTitle(std::string_view title);
void WDialogSize(int width, int height);
inline constexpr int ExitButton = 4;
int WInfoDialog(int what);
// The selected dialog's number; 0 when none.
int WInfoDialogSelected();

void WDialogFieldState(int field, int state);
void WDialogGetFieldState(int field, int &state);
void WDialogPutCheckBox(int field, int state);
void WDialogGetCheckBox(int field, int &state);
void WDialogPutRadioButton(int field);
// The radio button of the group of field that is on.
void WDialogGetRadioButton(int field, int &which);
void WDialogPutInteger(int field, int value);
void WDialogGetInteger(int field, int &value);
void WDialogRangeInteger(int field, int lo, int hi);
// A real shown through its edit format: the call's, else the field's registered one,
// else list-directed; one too wide for it in the fewest digits that read back (no stars).
void WDialogPutReal(int field, float value, std::string_view format = {});
void WDialogGetReal(int field, float &value);
void WDialogRangeReal(int field, float lo, float hi);
// Track bars and progress bars: the range, and the position.
void WDialogRangeTrackBar(int field, int lo, int hi);
void WDialogPutTrackBar(int field, int value);
void WDialogGetTrackBar(int field, int &value);
void WDialogRangeProgressBar(int field, int lo, int hi);
void WDialogPutProgressBar(int field, int value);
void WDialogPutString(int field, std::string_view text);
void WDialogGetString(int field, std::string &text);
void WDialogColour(int field, int foreground, int background);
void WDialogClearField(int field);
// Combo and list fields: the entries and the 1-based choice (0: none).
void WDialogPutMenu(int field, std::span<const std::string> entries, int n, int choice);
// Selects an entry of a combo or list field (1-based; 0: none), keeping its entries.
void WDialogPutOption(int field, int choice);
void WDialogGetMenu(int field, int &choice);
void WDialogGetMenu(int field, int &choice, std::string &text);
void WDialogPutImage(int field, std::string_view file);
// A picture field shows an off-screen bitmap (WBitmapCreate) at its own size.
void WDialogPutBitmap(int field, int bitmap);
// Tab fields: the page shown (a dialog number) and a page's state.
void WDialogGetTab(int field, int &page);
void WDialogSetTab(int field, int page);
void WDialogTabState(int field, int page, int state);
// Tree views: items numbered from 1 in insertion order; parent 0 is the root.
void WDialogInsertTreeViewItem(int field, int parent, std::string_view text, int &item);
void WDialogGetTreeView(int field, int &item);
void WDialogSetTreeViewString(int field, int item, std::string_view text);
void WDialogGetTreeViewState(int field, int item, int &checked);
void WDialogSetTreeViewState(int field, int item, int checked);

// ---- Grids --------------------------------------------------------------------------------
// Columns of a grid as its registered layout gives them; WGridColumns replaces them.
void WGridColumns(int field, int ncols, std::span<const lkrn_gui_kit::Grid_Column> columns);
void WGridRows(int field, int nrows);
void WGridLabelColumn(int field, int column, std::string_view text);
void WGridLabelRow(int field, int row, std::string_view text);
// A column's or a cell's state: Enabled, Disabled or ReadOnly.
void WGridState(int field, int column, int state);
void WGridStateCell(int field, int column, int row, int state);
// A negative colour leaves the text or the background as it is.
void WGridColourCell(int field, int column, int row, int foreground, int background);
// A real through the call's format, else its column's; too wide for it, as WDialogPutReal.
void WGridPutCellReal(int field, int column, int row, float value, std::string_view format = {});
void WGridGetCellReal(int field, int column, int row, float &value);
void WGridPutCellInteger(int field, int column, int row, int value);
void WGridGetCellInteger(int field, int column, int row, int &value);
void WGridPutCellString(int field, int column, int row, std::string_view text);
void WGridGetCellString(int field, int column, int row, std::string &text);
void WGridPutCellCheckBox(int field, int column, int row, int state);
void WGridGetCellCheckBox(int field, int column, int row, int &state);
void WGridPutMenu(int field, int column, std::span<const std::string> entries, int n);
void WGridPutCellOption(int field, int column, int row, int choice);
void WGridGetCellMenu(int field, int column, int row, int &choice);
int WGridInfoColumns(int field);
int WGridInfoRows(int field);

// ---- Error state and number texts --------------------------------------------------------
// Set by a field or cell read that finds no number (the value read is then -999).
inline constexpr int ErrNoNumber = 3;
// Kind 1: the last error code (0: none); the query clears it.
int WInfoError(int kind = 1);
// A real through an edit format ("(f10.5)"); asterisks when it is too wide.
std::string IRealToString(float value, std::string_view format);
// The next number of a text (blanks or commas between), blanked out of the text; the
// error state is set when none is left.
float INextReal(std::string &text);

// ---- Main window, menus, tool bar, status bar ----------------------------------------------
// Menu resource number, tool-bar resource number (0: none); width and height in pixels
// (0: 80 per cent of the screen); x, y from the top left of the screen (-1: centred).
void WindowOpen(int x, int y, int width, int height, int menu, std::string_view title,
                int toolbar = 0);
void WindowClose();
// Keeps the main window above the other windows of the desktop, or lets it go.
void WindowStayOnTop(bool on);
void WindowTitle(std::string_view title);
// The title of a child window (0: the main window).
void WindowTitle(int handle, std::string_view title);
// Window handles: 0 the main window (or its only pane), the panes of a split 1 and up,
// children as WindowOpenChild returns them.
void WindowSelect(int handle);
int WInfoWindowSelected();
// Splits the main window's client area into side-by-side panes of relative sizes.
void WindowSplit(std::span<const int> sizes);
// A child window, with the menu bar of a menu resource when one is given (its items send
// their commands with the child's handle).
void WindowOpenChild(int &handle, int x, int y, int width, int height, std::string_view title,
                     int menu = 0);
// Splits a child window's drawing into side-by-side panes of relative sizes; panes receive
// their handles (drawing targets and message windows of their own).
void WindowSplitChild(int child, std::span<const int> sizes, std::span<int> panes);
void WindowCloseChild(int handle);
bool WindowExists(int handle);
// Size of a window's client area in pixels.
int WInfoWindowWidth(int handle);
int WInfoWindowHeight(int handle);
inline constexpr int ScreenWidth = 1;
inline constexpr int ScreenHeight = 2;
int WInfoScreen(int what);

inline constexpr int ItemEnabled = 1;
inline constexpr int ItemChecked = 2;
void WMenuSetState(int command, int what, int state);
int WMenuGetState(int command, int what);
// An item's text.
void WMenuSetString(int command, std::string_view text);
std::string WMenuGetString(int command);
// Loads a tool bar resource at a position (ToolbarMain, the first row; any other, a row
// below it), replacing the one shown there; toolbar 0 only removes it. Buttons take the
// state that WMenuSetState gave their command, also for commands of no menu item.
inline constexpr int ToolbarMain = 1;
void WMenuToolbar(int toolbar, int position = ToolbarMain);
// Menu 0 takes the main window's menu bar away; the number WindowOpen loaded puts it back
// (its items keep their states meanwhile).
void WMenuRoot(int menu);
// The tool bar resource shown at a position; 0 when none.
int WInfoToolbar(int position);
// The cursor over the window's drawing.
inline constexpr int CurArrow = 0;
inline constexpr int CurWait = 2;
inline constexpr int CurCrossHair = 3;
inline constexpr int CurMove = 6;
void WCursorShape(int shape);
int WInfoCursor();
// A new item put before the reference item, in the same menu.
void WMenuItemInsert(int before, int command, std::string_view text, std::string_view help = {});
// Parts in ten-thousandths of the window width.
void WindowStatusBarParts(std::span<const int> widths);
void WindowOutStatusBar(int part, std::string_view text);

// ---- Text editors -------------------------------------------------------------------------
// Mode 0 edits, mode 1 shows read-only; any other mode as 0.
void WEditString(int mode, std::string_view text);
// Length of the selected window's editor text (a line end as CR LF, two characters).
int WEditTextLength();
// The width in pixels that an editor needs to show a line of text whole: the text in the
// editors' font, its margins and a scroll bar.
int WInfoEditTextWidth(std::string_view text);
// Inserts at a 1-based position (past the end: at the end); CR LF or LF end lines.
void WEditPutTextPart(std::string_view text, int position);
std::string WEditGetText();
// A child window with an editor showing a file; its handle, -1 when it cannot be read.
int WEditFile(std::string_view file, int mode, std::string_view title = {});

// ---- Graphics -----------------------------------------------------------------------------
inline constexpr int DrawWin = 1;
inline constexpr int DrawBitmap = 3;
// Draws into a window (handle) or a bitmap (handle from WBitmapCreate).
void IGrSelect(int kind, int handle);
// The area of the target used, in fractions 0 to 1 (y upwards), and its world units.
void IGrArea(float x1, float y1, float x2, float y2);
void IGrUnits(float x1, float y1, float x2, float y2);
void IGrAreaClear();
// The background colour of the selected graphics target, which IGrAreaClear clears to
// (white until set).
void IGrBackground(int colour);
void IGrColourN(int colour);
void IGrLineWidth(float width);
inline constexpr int FillOutline = 0;
inline constexpr int FillSolid = 1;
void IGrFillPattern(int fill);
void IGrMoveTo(float x, float y);
void IGrLineTo(float x, float y);
void IGrJoin(float x1, float y1, float x2, float y2);
void IGrPolyLine(std::span<const float> x, std::span<const float> y, int n);
void IGrPolygon(std::span<const float> x, std::span<const float> y, int n);
void IGrRectangle(float x1, float y1, float x2, float y2);
void IGrCircle(float x, float y, float radius);
// An ellipse of the radius across (world units) and height-to-width ratio on the target.
void IGrEllipse(float x, float y, float radius, float ratio);
// Markers: 1 plus, 2 cross, 3 square, 4 filled square, 5 filled circle, 6 circle,
// 7 triangle, 8 filled triangle; size in fractions of the area's height.
void IGrMarker(float x, float y, int kind);
void IGrMarkerSize(float size);
// Character height as a fraction of the area's height, angle in degrees anticlockwise.
void IGrCharSize(float height);
// Width as a fraction of the area's width, height of its height.
void IGrCharSize(float width, float height);
// Where texts stand on their point: 'L' starting at it, 'C' centred, 'R' ending at it.
void IGrCharJustify(char where);
// Font families and styles (bits, summed: 3 bold italic, 7 bold italic underlined).
inline constexpr int FfHelvetica = 101;
inline constexpr int FfTimes = 102;
inline constexpr int FfCourier = 103;
inline constexpr int FfSymbol = 104;
inline constexpr int FontNormal = 0;
inline constexpr int FontBold = 1;
inline constexpr int FontItalic = 2;
inline constexpr int FontUnderline = 4;
inline constexpr int FontOpaque = 8;
// Family, style and the character's size (as IGrCharSize(width, height)) in one call, and
// back to the standard font.
void WGrTextFont(int family, int style, float width, float height);
void WGrTextFontReset();
void IGrCharRotate(float angle);
void IGrCharFont(std::string_view family);
// Texts are UTF-8 (bytes that are no UTF-8 are taken as Latin-1).
void IGrCharOut(float x, float y, std::string_view text);
// The width of a text in the character size and font of the moment, in world units of x.
float IGrCharLength(std::string_view text);
// Clipping to a rectangle in world units; IGrClipOff removes it.
void IGrClipRectangle(float x1, float y1, float x2, float y2);
void IGrClipOff();
inline constexpr int PlotNormal = 0;
inline constexpr int PlotXOR = 1;
void IGrPlotMode(int mode);
// Conversions between world units and the target's pixels.
void IGrUnitsToPixels(float x, float y, int &ix, int &iy);
void IGrUnitsFromPixels(int ix, int iy, float &x, float &y);

// Off-screen bitmaps.
void WBitmapCreate(int &handle, int width, int height);
// Copies the selected window's drawing into the bitmap (resized to it), or back.
void WBitmapGet(int handle);
void WBitmapPut(int handle);
void WBitmapDestroy(int handle);
// Saves a bitmap (PNG, BMP ... by extension); false when it cannot be written.
bool WBitmapSave(int handle, std::string_view file);

// ---- Presentation graphics ----------------------------------------------------------------
// A plot of nsets XY data sets in plot units, drawn on the graphics area.
void IPgNewPlot(int nsets);
// The plot's box in fractions of the graphics units (0.12, 0.12 to 0.96, 0.92 until set);
// it stays for the later plots.
void IPgArea(float x1, float y1, float x2, float y2);
void IPgUnits(float xmin, float ymin, float xmax, float ymax);
// Style of a set: marker kind (0 none), lines joining the points (0/1) and colour.
void IPgStyle(int set, int marker, int lines, int colour);
// One data set as whole arrays (one call per set, in order).
void IPgXYPairs(std::span<const float> x, std::span<const float> y);
void IPgBorder();
// Axes with ticks and numbers ("TN": ticks, numbers) and their captions.
void IPgXScale(std::string_view options);
void IPgYScale(std::string_view options);
void IPgXLabel(std::string_view text);
void IPgYLabel(std::string_view text);
void IPgTitle(std::string_view text);
void IPgUnitsToGrUnits(float px, float py, float &gx, float &gy);
void IPgUnitsFromGrUnits(float gx, float gy, float &px, float &py);

// ---- Hard copy ----------------------------------------------------------------------------
// Drivers: the printer (a PDF file when one is named, else the system's print dialog chooses
// the printer or a PDF file), PostScript, DXF and clear-text CGM written as text, SVG, and
// bitmaps (PNG or BMP by extension).
inline constexpr int HcPrinter = 1;
inline constexpr int HcPostScript = 2;
inline constexpr int HcDXF = 3;
inline constexpr int HcCGM = 4;
inline constexpr int HcSVG = 5;
inline constexpr int HcBitmap = 6;
void IGrHardCopySelect(int driver);
void IGrHardCopyOptions(int option, int value);
// "S" starts a page (the drawing calls then go to it, size in points or pixels), "E" ends
// it and writes the file; false when the file could not be written. A print whose dialog
// is cancelled starts no page either: WInfoDialog(ExitButtonCommon) is then 2, else 1.
bool IGrHardCopy(std::string_view action, std::string_view file = {});
// Sends a text file to the printer chosen in the print dialog (a PDF file when one is
// named); the dialog's button as for IGrHardCopy.
bool IGrHardCopyTextFile(std::string_view file, std::string_view pdf = {});

// ---- Help, files and the operating system -------------------------------------------------
// Opens an HTML help page in the help browser (lkrn_gui_kit::set_help_browser).
void WHelpFile(std::string_view page);
// Open and save dialogs: flags LoadDialog or SaveDialog (plus the face's flags); the name
// is the proposed one and receives the choice; WInfoDialog(ExitButtonCommon) 1 on OK.
inline constexpr int LoadDialog = 1;
inline constexpr int SaveDialog = 2;
// On OK the folder of the chosen file becomes the current folder.
inline constexpr int DirChange = 16;
inline constexpr int ExitButtonCommon = 5;
void WSelectFile(std::string_view filter, int flags, std::string &name, std::string_view title);
// An open dialog that allows several files: the folder and the names chosen, in the
// order the dialog lists them; WInfoDialog(ExitButtonCommon) 1 on OK.
inline constexpr int MultiFile = 4;
void WSelectFiles(std::string_view filter, std::string &folder, std::vector<std::string> &names,
                  std::string_view title);
void WSelectDir(int flags, std::string &folder, std::string_view title);
void WSelectColour(int &colour);
// Message boxes: buttons, icon, title and text; WInfoDialog(ExitButtonCommon) the button.
inline constexpr int OKOnly = 0;
inline constexpr int YesNo = 1;
inline constexpr int OKCancel = 2;
inline constexpr int YesNoCancel = 3;
inline constexpr int NoIcon = 0;
inline constexpr int StopIcon = 1;
inline constexpr int QuestionIcon = 2;
inline constexpr int ExclamationIcon = 3;
inline constexpr int InformationIcon = 4;
void WMessageBox(int buttons, int icon, int default_button, std::string_view text,
                 std::string_view title);

inline constexpr int OsWindows = 1;
inline constexpr int OsLinux = 2;
int IOsOpSystem();
char IOsPathSeparator();
int IOsArgNum();
void IOsArgument(int n, std::string &text);
void IOsDirName(std::string &folder);
bool IOsDirChange(std::string_view folder);
bool IOsDirMake(std::string_view folder);
bool IOsCopyFile(std::string_view from, std::string_view to);
bool IOsDeleteFile(std::string_view file);
// Size in bytes, -1 when there is no such file.
long long IOsFileSize(std::string_view file);
std::optional<lkrn_runtime::Date_Time> IOsFileDate(std::string_view file);
// Files of a folder (blank: the working folder) matching a pattern.
int IOsDirCount(std::string_view folder, std::string_view pattern);
void IOsVariable(std::string_view name, std::string &value);
// A command: its text split into words once (quotes group), never handed to a shell;
// waits when wait is set. Returns the exit status, or -1 when it could not start.
int IOsCommand(std::string_view command, bool wait);
int IOsCommandArgs(std::span<const std::string> arguments, bool wait,
                   std::string_view working_folder = {});

} // namespace lkrn_winteracter
