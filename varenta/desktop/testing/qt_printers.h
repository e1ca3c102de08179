#pragma once
// How GoogleTest shows Qt values in a failed expectation: texts as UTF-8 in
// quotes, sizes as width x height. Lists of them print element by element.
#include <QSize>
#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QSize& size, std::ostream* out)
{
    *out << size.width() << 'x' << size.height();
}
