#pragma once
// What both programs set up on the toolkit at start: Qt's own texts in
// Japanese, and the screens that [Form] geometry must fit; and what a
// program does with the toolkit just before it ends.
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

// Call once, after the event loop, just before the application object is
// destroyed. Qt's font database, destroyed with the application, destroys
// fontconfig's current configuration by asking fontconfig for it first, and
// fontconfig answers that question by loading the whole system
// configuration (its XML files and font caches: about 6 ms of CPU, half
// the instructions of a hand-off run) when nothing in the run drew
// text, as in a hand-off run without the PDF. This hands fontconfig an
// empty configuration to destroy instead; a configuration already loaded
// is released here rather than a moment later, and nothing draws text in
// between.
void ReleaseFontConfigurationBeforeExit();

}  // namespace varenta::forms
