// Readable gtest failure messages for Qt values.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <ostream>

// gtest finds PrintTo by argument-dependent lookup, so these overloads sit in Qt's namespace,
// which is empty when Qt has none.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '[';
    for (qsizetype i = 0; i < list.size(); ++i)
        *os << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
    *os << ']';
}
inline void PrintTo(const QSize &size, std::ostream *os)
{
    *os << size.width() << " x " << size.height();
}
inline void PrintTo(const QRect &rect, std::ostream *os)
{
    *os << rect.width() << " x " << rect.height() << " at " << rect.x() << ", " << rect.y();
}
QT_END_NAMESPACE
