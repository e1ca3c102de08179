/*
 * Builds the fixed-pitch font used by the report windows: one shared base sets the family chain
 * and the fixed-pitch hints, and the two public functions only add a size, in pixels for the
 * screen or in points for printing.
 */
#include "form_support.h"

#include "varenta/desktop/desktop.h"
#include "varenta/desktop/qt_text.h"

#include <QStringList>

namespace varenta::forms {

namespace {

QFont FixedPitchBase()
{
    QFont font;
    // The families are tried in order, and the generic monospace at the end is the last resort
    // when none of the named ones is installed.
    font.setFamilies({QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans Mono CJK JP"),
                      QStringLiteral("VL Gothic"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

}  // namespace

QFont FixedPitchFont(int pixelSize)
{
    QFont font = FixedPitchBase();
    font.setPixelSize(pixelSize);
    return font;
}

QFont FixedPitchPointFont(qreal pointSize)
{
    QFont font = FixedPitchBase();
    font.setPointSizeF(pointSize);
    return font;
}

}  // namespace varenta::forms
