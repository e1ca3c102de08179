#pragma once
// How the programs' windows sit on a Linux desktop: the one Japanese UI
// font, title bars without the buttons a form must not offer, message boxes
// wide enough for their caption, and the desktop's own icons where the
// theme has them. Shared by varenta and sheetrun.
#include "varenta/core/run_state.h"

#include <QFont>
#include <QIcon>
#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>
#include <string>

class QMessageBox;
class QStyle;
class QWidget;

namespace varenta::forms::desktop {

// The proportional Japanese gothic font of every form and message box. A
// pixel size of 0 keeps the application's size.
QFont UiFont(int pixelSize = 0);

// Makes UiFont the application's font; called once, right after the
// QApplication is made, so that every window, dialog and message box uses it.
void UseUiFont();

// The title bar offers neither close nor minimise nor maximise, only moving
// (and resizing where the window's size is not fixed). Qt's own flags
// (CustomizeWindowHint | WindowTitleHint) drop the buttons' decorations but
// leave the window manager's functions unrestricted, so most X11 window
// managers still draw a close box; this also restricts the functions
// through _MOTIF_WM_HINTS each time the window is shown. The window's
// Qt flags must already be without the buttons. Harmless off X11.
void WithoutWindowButtons(QWidget& window);

// The hints WithoutWindowButtons writes, as (flags, functions, decorations)
// of _MOTIF_WM_HINTS.
struct MotifHints {
    unsigned flags = 0;
    unsigned functions = 0;
    unsigned decorations = 0;
};
MotifHints HintsWithoutButtons(bool resizable);

// Widens a message box so that its caption, drawn by the window manager in
// a title bar that also holds its buttons, is not cut. Call before exec().
void FitCaption(QMessageBox& box);

// A question with two buttons of the program's own words, widened for its
// caption (objectName names the box, each button its own name, so that
// tests and the gallery find them). The second answer is the one Escape
// and the close button give; the default is the first when firstIsDefault.
// warning: a warning's icon, the first answer one that destroys something
// (overwriting); otherwise a question's. True when the first was clicked.
struct Answer {
    QString text;
    const char* name;
};
bool AskTwoWay(QWidget* parent, bool warning, const QString& caption, const QString& text, const char* objectName,
               const Answer& first, const Answer& second, bool firstIsDefault);

// The top left corner of a window of size centred on the primary screen's
// free area; nothing when no screen is known.
std::optional<QPoint> CentredOnPrimaryScreen(QSize size);

// Moves window so that a window of size stands centred on the primary
// screen; left where it is when no screen is known. Every form opens so.
void CentreOnPrimaryScreen(QWidget& window, QSize size);

// wanted, cut to the free area of the primary screen (QScreen's
// availableGeometry: without panels and docks) less room for the window
// manager's frame and title bar (kFrameAllowance), so that the whole window
// and its buttons stay on the screen; wanted when no screen is known.
inline constexpr QSize kFrameAllowance{16, 48};
QSize FittedToScreen(QSize wanted);

// The window's place and size as [Form] keeps them (WriteFormGeometry).
FormGeometry FormGeometryOf(const QWidget& window);

// The message box of every form: a modal message with the program's caption
// (AppCaption unless another is given) and an OK button (Shift-JIS text;
// LF CR and CR LF break lines), widened for its caption.
void ShowMessageBox(QWidget* parent, const std::string& sjisText);
void ShowMessageBox(QWidget* parent, const std::string& sjisText, const QString& caption);

// A message of a program's main window. Attended, the message box over the
// window while it is shown (over no window before that); unattended, no box
// waits for anyone: the line "program: text" goes to standard error (UTF-8).
void ShowFormMessage(QWidget& window, bool unattended, const char* program,
                     const std::string& sjisText, const QString& caption);

// The desktop theme's help icon (a question mark in a book or a circle),
// or a question-mark icon of the style when no theme is installed.
QIcon HelpIcon(const QStyle& style);

}  // namespace varenta::forms::desktop
