/*
 * Each call asks the translator's single instance anew, so a language loaded later applies from
 * then on.
 */
#include "services/settings/window_text.h"

#include "services/settings/Translator.h"

namespace window_text {

QString tr_(const char *key, const char *defaultText)
{
    // Keys are read as Latin-1, defaults as UTF-8.
    return TTranslator::getInstance()->translate(QString::fromLatin1(key), QString::fromUtf8(defaultText));
}

QLocale locale()
{
    return TTranslator::getInstance()->locale();
}

} // namespace window_text
