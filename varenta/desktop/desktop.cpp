/*
 * Fits the programs' windows to a Linux desktop: the UI font, title bars without buttons, message
 * boxes, and size and place on the screen. WithoutWindowButtons installs a HintKeeper on the
 * window, and that keeper calls writeMotifHints on each Show event. writeMotifHints builds
 * HintsWithoutButtons from whether the window's size is fixed and writes the result to the X
 * server as _MOTIF_WM_HINTS. Every message box built here goes through FitCaption before exec. The
 * screen helpers read the primary screen's free area and fall back to the caller's value when
 * there is no screen.
 */
#include "desktop.h"

#include "varenta/desktop/qt_text.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QWidget>

#include <cstdio>

#if __has_include(<xcb/xcb.h>) && QT_CONFIG(xcb)
#define VARENTA_WITH_XCB 1
#include <xcb/xcb.h>
#endif

namespace varenta::forms::desktop {

namespace {

// _MOTIF_WM_HINTS, as the Motif window manager defined it and X11 window
// managers still read it.
constexpr unsigned kHintFunctions = 1u << 0;
constexpr unsigned kHintDecorations = 1u << 1;
constexpr unsigned kFunctionResize = 1u << 1;
constexpr unsigned kFunctionMove = 1u << 2;
constexpr unsigned kDecorBorder = 1u << 1;
constexpr unsigned kDecorResizeHandle = 1u << 2;
constexpr unsigned kDecorTitle = 1u << 3;

// Does nothing unless the platform is xcb, a native window exists and Qt yields an X connection;
// without the xcb headers it compiles to nothing.
void writeMotifHints(QWidget& window)
{
#ifdef VARENTA_WITH_XCB
    // Only on the xcb platform (the offscreen one may answer as X11 too).
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb") ||
        !window.windowHandle())
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    // Interned once per process on the first call and kept, including a failed lookup's
    // XCB_ATOM_NONE, which then skips every later write.
    static const xcb_atom_t atom = [connection] {
        const char name[] = "_MOTIF_WM_HINTS";
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return result;
    }();
    if (atom == XCB_ATOM_NONE)
        return;
    // A window whose minimum and maximum sizes are equal counts as fixed, so it gets neither the
    // resize function nor the resize handle.
    const bool resizable = window.minimumSize() != window.maximumSize();
    const MotifHints hints = HintsWithoutButtons(resizable);
    // flags, functions, decorations, input mode, status
    const uint32_t data[5] = {hints.flags, hints.functions, hints.decorations, 0, 0};
    // Replaces the whole property with five 32-bit items, typed with the same atom as the
    // property's name.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window.winId()), atom, atom, 32, 5, data);
    xcb_flush(connection);
#else
    (void)window;
#endif
}

// Writes the hints whenever the window is shown: the native window exists
// by then and is not yet mapped, and a window manager reads the hints when
// it maps the window.
class HintKeeper : public QObject {
public:
    // A child of the window, so it is deleted with it.
    explicit HintKeeper(QWidget& window) : QObject(&window), window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::Show)
            writeMotifHints(window_);
        return false;
    }

private:
    QWidget& window_;
};

}  // namespace

QFont UiFont(int pixelSize)
{
    QFont font = QApplication::font();
    // The family under its Latin and its Japanese name, as fontconfig may
    // know it by either: a name to look up, not a text anyone reads.
    font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック")});
    font.setStyleHint(QFont::SansSerif);
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    return font;
}

void UseUiFont()
{
    QApplication::setFont(UiFont());
}

// Example: a fixed size gives flags 3, functions 4 (move only) and decorations 10 (border and
// title); a resizable window adds resize, giving functions 6 and decorations 14.
MotifHints HintsWithoutButtons(bool resizable)
{
    MotifHints hints;
    hints.flags = kHintFunctions | kHintDecorations;
    hints.functions = kFunctionMove | (resizable ? kFunctionResize : 0u);
    hints.decorations = kDecorBorder | kDecorTitle | (resizable ? kDecorResizeHandle : 0u);
    return hints;
}

void WithoutWindowButtons(QWidget& window)
{
    window.installEventFilter(new HintKeeper(window));
    // A window already shown has had its Show event, so its hints are written now rather than at
    // its next showing.
    if (window.isVisible())
        writeMotifHints(window);
}

void FitCaption(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    // The title bar's font is the window manager's, usually bold and a bit
    // larger than the dialog's; its buttons and margins take about 150
    // pixels beside the caption.
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int captionWidth = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle());
    // Example: a 200-pixel caption gives 200*5/4+150 = 400 pixels, cut to three quarters of the
    // screen's free width, which is 1440 on a 1920-pixel screen.
    int width = captionWidth * 5 / 4 + 150;
    if (QScreen* screen = box.screen())
        width = std::min(width, screen->availableGeometry().width() * 3 / 4);
    // An empty spacer in a new last row that spans every column sets the grid's minimum width
    // without adding height.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

QSize FittedToScreen(QSize wanted)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return wanted;
    // Example: a free area of 1920x1040 leaves 1904x992; expandedTo keeps the bound at least 1x1
    // on a screen smaller than the allowance.
    const QSize room = screen->availableGeometry().size() - kFrameAllowance;
    return wanted.boundedTo(room.expandedTo(QSize(1, 1)));
}

std::optional<QPoint> CentredOnPrimaryScreen(QSize size)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    // Example: a free area at 0,0 of 1920x1040 has its centre at 959,519, so a 760x680 window goes
    // to 579,179.
    return screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2);
}

void CentreOnPrimaryScreen(QWidget& window, QSize size)
{
    if (auto topLeft = CentredOnPrimaryScreen(size))
        window.move(*topLeft);
}

FormGeometry FormGeometryOf(const QWidget& window)
{
    return {window.x(), window.y(), window.width(), window.height()};
}

bool AskTwoWay(QWidget* parent, bool warning, const QString& caption, const QString& text, const char* objectName,
               const Answer& first, const Answer& second, bool firstIsDefault)
{
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Question, caption, text, QMessageBox::NoButton,
                    parent);
    box.setObjectName(objectName);
    QPushButton* yes = box.addButton(first.text, warning ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    yes->setObjectName(first.name);
    QPushButton* no = box.addButton(second.text, QMessageBox::RejectRole);
    no->setObjectName(second.name);
    // The second button is also the escape button, so Escape and the title bar's close give the
    // same false answer as clicking it.
    box.setDefaultButton(firstIsDefault ? yes : no);
    box.setEscapeButton(no);
    FitCaption(box);
    box.exec();
    return box.clickedButton() == yes;
}

void ShowMessageBox(QWidget* parent, const std::string& sjisText)
{
    ShowMessageBox(parent, sjisText, AppCaption());
}

void ShowMessageBox(QWidget* parent, const std::string& sjisText, const QString& caption)
{
    QMessageBox box(QMessageBox::NoIcon, caption, FromSjis(sjisText), QMessageBox::Ok, parent);
    FitCaption(box);
    box.exec();
}

void ShowFormMessage(QWidget& window, bool unattended, const char* program,
                     const std::string& sjisText, const QString& caption)
{
    if (unattended) {
        // Converted to UTF-8 for the terminal and flushed at once; no box is left waiting.
        std::fprintf(stderr, "%s: %s\n", program, FromSjis(sjisText).toUtf8().constData());
        std::fflush(stderr);
        return;
    }
    // A hidden window is not used as a parent, so the box stands on its own.
    ShowMessageBox(window.isVisible() ? &window : nullptr, sjisText, caption);
}

QIcon HelpIcon(const QStyle& style)
{
    // The theme names are tried in order, and the first one the theme has wins.
    for (const char* name : {"help-contents", "help-browser", "help-faq"}) {
        QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
        if (!icon.isNull())
            return icon;
    }
    return style.standardIcon(QStyle::SP_MessageBoxQuestion);
}

}  // namespace varenta::forms::desktop
