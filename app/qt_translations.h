#pragma once

#include <QLocale>
#include <QTranslator>
#include <memory>

namespace guias {

// Qt's own translations for Locale (the standard buttons, the edit boxes'
// context menus), from Qt's translations folder; null when Qt has none for it.
// The window's own texts are not translated: they stay as they are.
std::unique_ptr<QTranslator> loadQtTranslations(const QLocale& locale);

}  // namespace guias
