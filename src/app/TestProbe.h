#pragma once
// The program's test hook: a text file that tells a script driving the real program from outside
// (a virtual display and synthetic mouse and key events) what the window shows and where to
// click. It is off unless the environment variable PICTARO_TEST_PROBE names a file; then the
// file is kept up to date from a timer on the interface thread, replaced whole (temporary file
// and rename) and only when its content changed, so a reader never sees half a file.
//
// One "key=value" line per value; keys are ASCII, values run to the end of the line, with
// backslash, line feed and carriage return written as \\, \n and \r. Rectangles are
// "x,y,width,height" in global screen coordinates; booleans are 0 or 1. Keys:
//   title, visible, active, maximized, geometry         the main window
//   focus                                               object name (else class) of the focus widget
//   status.0 … status.2                                 the status-bar panels "StatusBar1Panel0…2"
//   status.message                                      a hint the status bar shows over them
//   grid.count, grid.index, grid.selected, grid.thumbWidth, grid.thumbHeight, grid.columns,
//   grid.viewport, grid.item.<i> (the first 20 cells, i from 0), grid.file.<i> (their file names),
//   grid.top.<i>, grid.bottom.<i> (their captions: number and file name, empty when switched off)
//   preview.zoom (full precision), preview.bitmap (WxH), preview.viewport
//   folder                                              the folder list's current folder
//   folder.row.<k>=<rect> <path>                        the folder list's rows on screen
//   action.<name>.enabled, action.<name>.checked        every named action of the window
//   menu.<name>.enabled                                 every named menu of the window
//   menubar.<name>.enabled                              each title of the menu bar as it is drawn
//   menubar.<name>, toolbar.<name>, popup.<name>        where an item sits in the menu bar, the
//                                                       main toolbar or an open menu; <name> is
//                                                       the action's object name; an item without
//                                                       one (a submenu) is listed under its menu's
//                                                       name and under "text:" and its caption
//   popups                                              how many menus are open
//   windows                                             how many other top-level windows are shown
//   window.<k>.name, .class, .title, .geometry, .active, .modal, .text (message boxes),
//   window.<k>.zoom and .bitmap (its image view, if any), window.<k>.button.<name> (buttons,
//   named like menu items), window.<k>.edit.<name> (text of its combo boxes and line edits),
//   window.<k>.action.<name>.enabled and .checked (the window's own named actions)
//
// Named controls: every widget with an object name (not Qt's own "qt_…" parts) of the main window
// under "control.<name>", and of each other window under "window.<k>.control.<name>", shown or
// hidden (a control on a page not on view has visible=0). A name taken twice in one window goes
// by "<name>#2", "#3" … in the order of the widget tree. Each control has
//   .kind      button, check, radio, combo, edit, textedit, spin, slider, scrollbar, progress,
//              tabs, pages, list, tree, table, label, group, or widget for any other class
//   .rect      where it sits on the screen; .visible, .enabled as the user meets it (a control
//              of a disabled or hidden parent counts as disabled or hidden)
//   .value     by kind: the caption of a button, label or group; check state of a check box
//              (0 unchecked, 1 checked, 2 partly); 0/1 of a radio button; text of an edit or a
//              combo box; the number of a spin box (with a decimal point), slider, scroll bar or
//              progress bar; the page index of tabs and pages; the selected rows of a list, tree
//              or table, comma separated, each as its rows from the top ("3"; "0/2" in a tree);
//              for a plain widget, its property "value" when it has one
//   and where the kind has them: .text (caption of a check box or radio button), .checked (a
//   checkable button or group), .index and .count (combo box), .range ("min,max"), .title and
//   .page (caption and object name of the current tab or page), .current and .item (row and
//   text of a view's current item), .class (of a plain widget).

#include <QString>

class QMainWindow;

namespace pictaro {

// Starts the hook for `window` when PICTARO_TEST_PROBE is set; otherwise does nothing.
void installTestProbe(QMainWindow* window);

// The text the hook writes, as of now.
QString testProbeSnapshot(QMainWindow* window);

}  // namespace pictaro
