#pragma once
// The toolkit's own texts (Yes/No, OK/Cancel, the file dialogs) in the program's language:
// Qt's translation catalogues of the system (package qt6-translations-l10n) for the locale
// of each of the four language tables. English needs none.

#include <QLocale>
#include <QString>
#include <QTranslator>

namespace tessera {

class QtTranslations {
  public:
    // The locale of a language index (0..3; anything else counts as 0).
    static QLocale localeOfLanguage(int languageIndex);

    // Makes `languageIndex`'s locale the default and installs Qt's catalogue for it from
    // `folder` (default: the toolkit's translation folder). False when the language needs a
    // catalogue and none could be loaded; the toolkit then stays in English.
    bool install(int languageIndex, const QString& folder = {});

  private:
    QTranslator translator_;
    bool installed_ = false;
};

}  // namespace tessera
