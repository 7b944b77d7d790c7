#pragma once
// Opens web addresses and the help page with the desktop's own programs. When nothing on
// the computer can open them (no web browser), the user is told so and given the address or
// file to open by hand; a click never just does nothing.
//
// Where the desktop opens links through xdg-open, it is run and watched here: it starts
// even without a browser and only its exit status tells, after the click has returned, that
// nothing could open the link. Everywhere else the toolkit's desktop services answer at once.
//
// Tests replace the desktop with setLauncher(), so that "opening" can fail or be recorded.

#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace tessera {

class LanguageTables;

class ExternalOpener {
  public:
    // `lang` gives the messages' texts; it must live as long as the program (a failure of
    // xdg-open is told after the call has returned).

    // Hands a URL to the desktop; false when nothing could take it.
    using Launcher = std::function<bool(const QUrl&)>;

    // An http or https address with a host; anything else is refused without a message
    // (addresses come from the skin and the settings, not from the user). False when
    // refused or when nothing could open it; the user has then been told. True when it was
    // handed to the desktop (a failure of xdg-open is told once it has ended).
    static bool openWebAddress(QWidget* parent, const QString& address, const LanguageTables& lang);
    // The help page of the program's language in `helpFolder`, the English one when that
    // language has none. False, with a message, when the page is missing or nothing could
    // open it.
    static bool openHelp(QWidget* parent, const std::string& helpFolder,
                         const LanguageTables& lang);

    // "index.html" for English, "index-0804.html" and so on for the other languages; the
    // English page when the language's page is not in the folder.
    static QString helpPage(const std::string& helpFolder, std::uint32_t languageId);
    // True for an http or https address with a host.
    static bool isWebAddress(const QString& address);

    // Replaces the desktop (QDesktopServices) for tests; an empty launcher restores it.
    static void setLauncher(Launcher launcher);

  private:
    // False when nothing could take the URL; `failedLater` runs when xdg-open took it but
    // then ends with a failure.
    static bool launch(const QUrl& url, const std::function<void()>& failedLater);
};

}  // namespace tessera
