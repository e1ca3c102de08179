#include "fresh_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

namespace varenta::forms {

namespace {

bool IsModifier(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

}  // namespace

FreshKeyGate::FreshKeyGate(QWidget& form) : QObject(&form), form_(&form)
{
    QCoreApplication::instance()->installEventFilter(this);
}

FreshKeyGate::~FreshKeyGate()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

std::uint64_t FreshKeyGate::KeyId(const QKeyEvent& event)
{
    // The physical key where the platform tells it (X11 key codes), so that
    // "/" pressed with Shift and released without it is one key.
    if (event.nativeScanCode() != 0)
        return (std::uint64_t{1} << 32) | event.nativeScanCode();
    if (event.key() != 0 && event.key() != Qt::Key_unknown)
        return (std::uint64_t{2} << 32) | static_cast<std::uint32_t>(event.key());
    const QString text = event.text();
    return (std::uint64_t{3} << 32) | (text.isEmpty() ? 0u : text.at(0).unicode());
}

bool FreshKeyGate::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    // Each event of the window system once: at its window, before the
    // window hands it to its widgets.
    if (!watched->isWindowType())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (IsModifier(key->key()))
        return false;
    const std::uint64_t id = KeyId(*key);
    const bool fresh = type == QEvent::KeyRelease
                           ? holds_.Release(id, key->isAutoRepeat(), key->timestamp())
                           : holds_.Press(id, key->isAutoRepeat(), key->timestamp());
    if (fresh || !form_ || !form_->isVisible() || watched != form_->windowHandle())
        return false;
    // Held since before this item: taken here. An accepted shortcut check
    // tells Qt not to look for a shortcut; the press that follows it is
    // then taken too.
    event->accept();
    return true;
}

}  // namespace varenta::forms
