#pragma once
// What both programs set up on the toolkit at start: Qt's own texts in
// Japanese, and the screens that [Form] geometry must fit.
#include "varenta/core/settings.h"

#include <vector>

class QCoreApplication;

namespace varenta::forms {

// Installs Qt's Japanese translations (qtbase_ja from Qt's translations
// directory) on app, so that the toolkit's own dialogs (file dialogs, the
// print dialog, message box buttons) speak Japanese like the rest of the
// system, whatever the desktop's language. Returns false when they are not
// installed; Qt's English texts then remain.
bool InstallQtJapanese(QCoreApplication& app);

// The available area of every screen, the primary screen first.
std::vector<ScreenArea> AvailableScreenAreas();

}  // namespace varenta::forms
