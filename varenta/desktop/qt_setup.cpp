/*
 * Sets up Qt for both programs: loads Qt's Japanese translation, lists each screen's free area
 * with the primary screen first, and swaps fontconfig's current configuration for an empty one
 * just before exit.
 */
#include "qt_setup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>

#include <fontconfig/fontconfig.h>

namespace varenta::forms {

bool InstallQtJapanese(QCoreApplication& app)
{
    // Parented to the application, so it lives as long as the application; it is freed at once
    // when loading fails.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

std::vector<ScreenArea> AvailableScreenAreas()
{
    std::vector<ScreenArea> areas;
    QScreen* primary = QGuiApplication::primaryScreen();
    const auto add = [&areas](QScreen* screen) {
        const QRect r = screen->availableGeometry();
        areas.push_back({r.x(), r.y(), r.width(), r.height()});
    };
    if (primary)
        add(primary);
    // The primary screen was already added, so it is skipped here.
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            add(screen);
    return areas;
}

void ReleaseFontConfigurationBeforeExit()
{
    FcConfig* empty = FcConfigCreate();
    if (empty == nullptr)
        return;
    // fontconfig takes its own reference to the current configuration;
    // the one Qt destroys is then the last.
    FcConfigSetCurrent(empty);
    FcConfigDestroy(empty);
}

}  // namespace varenta::forms
