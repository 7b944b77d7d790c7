// The program's look beyond its skin: the toolkit's own dialogs in the program's language
// and in the skin's colours, captions that fit their buttons in every language, the profile
// file dialogs' filters, and links and help when nothing can open them.

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QtTest>
#include <cmath>
#include <functional>

#include "core/keys/ControlIds.h"
#include "core/lang/LanguageTables.h"
#include "core/platform/Registry.h"
#include "gui/app/QtTranslations.h"
#include "gui/mainwindow/ExternalOpener.h"
#include "gui/mainwindow/MessageBoxes.h"
#include "gui/mainwindow/PrivateMessages.h"
#include "gui/skin/SkinPalette.h"
#include "gui/widgets/CPngButton.h"
#include "support/IsolatedEnvironment.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

using namespace tessera;
using namespace tessera::test;

namespace {

// Contrast of two colours as the web's accessibility guidelines measure it (1 .. 21).
double contrast(const QColor& a, const QColor& b) {
    // Relative luminance: each sRGB channel is made linear, then the three are weighted with green
    // counting most and blue least.
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) {
            // Channels at or below 0.03928 lie on the straight part of the curve and are only
            // scaled; brighter ones go through the 2.4 power.
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The 0.05 added to both keeps the ratio finite when the darker colour is black: white on
    // black gives 1.05 / 0.05 = 21, and two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Runs `look` on the next modal dialog once it is up, then closes it.
void onNextModal(std::function<void(QWidget*)> look) {
    // The timer is on the heap because the caller then blocks in the dialog's own event loop, and
    // it is from inside that loop that the timer fires, every 10 ms.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, look] {
        QWidget* modal = QApplication::activeModalWidget();
        // A modal widget can be active before it is shown; returning keeps the timer polling until
        // the dialog is really up.
        if (!modal || !modal->isVisible()) return;
        // Stopped before `look` runs so the same or a later dialog is not handled twice;
        // deleteLater, not delete, because this runs inside the timer's own timeout.
        poll->stop();
        poll->deleteLater();
        look(modal);
        // Rejecting ends the dialog's exec so the caller's blocking call returns; a modal widget
        // that is not a QDialog is left open.
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
    poll->start(10);
}

// Columns of the button's normal face, inside its border, that are not the plain button
// surface around the middle row: its icon or printed legend.
QList<int> inkColumns(const CPngButton& button) {
    // Cut to the button's size starting one pixel up and left of the face's origin, so the crop
    // lines up with the button itself.
    const QImage face = button.faces()
                            .image(ButtonFace::Normal)
                            .copy(QRect(button.faces().origin - QPoint(1, 1), button.size()))
                            .toImage();
    QList<int> ink;
    const int middle = face.height() / 2;
    // The reference surface is sampled 6 px in from the right edge on the middle row.
    const QColor surface = face.pixelColor(face.width() - 6, middle);
    // Four pixels at each side are skipped as the border.
    for (int x = 4; x < face.width() - 4; ++x) {
        for (int y = middle - 3; y <= middle + 3; ++y) {
            const QColor c = face.pixelColor(x, y);
            // A column counts as ink when any of the seven rows around the middle differs from the
            // surface by over 60 in summed channels: a pixel 25 off in each channel sums to 75 and
            // counts. The break makes each column appear at most once.
            if (std::abs(c.red() - surface.red()) + std::abs(c.green() - surface.green()) +
                    std::abs(c.blue() - surface.blue()) >
                60) {
                ink << x;
                break;
            }
        }
    }
    return ink;
}

}  // namespace

class TestLook : public QObject {
    Q_OBJECT

  private slots:
    // Runs after every test function and puts back the real launcher, interactive message boxes,
    // an empty record of shown texts and the English catalogue (index 0), so no test leaks its
    // setup into the next.
    void cleanup() {
        ExternalOpener::setLauncher({});
        MessageBoxes::setDefaultAnswer(std::nullopt);
        MessageBoxes::clearShownTexts();
        QtTranslations().install(0);
    }

    // Each row pairs a language index for QtTranslations with the captions the toolkit should then
    // give; the Chinese rows put the mnemonic in brackets after the word.
    void toolkitDialogsSpeakTheLanguage_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("yes");
        QTest::addColumn<QString>("open");
        QTest::newRow("English") << 0 << "&Yes"
                                 << "&Open";
        QTest::newRow("Simplified Chinese") << 1 << "是(&Y)"
                                            << "打开(&O)";
        QTest::newRow("Traditional Chinese") << 2 << "是(&Y)"
                                             << "開啟(&O)";
        QTest::newRow("French") << 3 << "&Oui"
                                << "&Ouvrir";
    }
    void toolkitDialogsSpeakTheLanguage() {
        QFETCH(int, index);
        QFETCH(QString, yes);
        QFETCH(QString, open);
        QtTranslations translations;
        // If installing failed, the captions would stay English and the comparisons below would
        // fail for a different reason.
        QVERIFY(translations.install(index));
        QMessageBox box(QMessageBox::Question, QString(), QString(),
                        QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), yes);
        QFileDialog files;
        // The toolkit's own widget dialog is forced, because a native dialog's captions do not
        // come from the installed catalogue.
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.setAcceptMode(QFileDialog::AcceptOpen);
        QCOMPARE(files.labelText(QFileDialog::Accept), open);
    }

    void missingCatalogueKeepsEnglish() {
        const TempDir empty;
        QtTranslations translations;
        // With a folder that holds no catalogue, install reports failure and the Yes button keeps
        // its English caption.
        QVERIFY(!translations.install(3, QString::fromStdString(empty.path())));
        QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));
    }

    // Message boxes, menus, tooltips and file dialogs are dark like the skin, with text that
    // reads well on them.
    void toolkitWindowsWearTheSkin() {
        // The palette is applied to the whole application before the widgets are created, so each
        // of them picks it up.
        SkinPalette::apply(*qApp);
        QMessageBox box;
        QMenu menu;
        QFileDialog files;
        files.setOption(QFileDialog::DontUseNativeDialog);
        // The tooltip palette is kept apart from widget palettes, so it is fetched and checked on
        // its own.
        const QList<std::pair<const char*, QPalette>> palettes = {
            {"message box", box.palette()},
            {"menu", menu.palette()},
            {"file dialog", files.palette()},
            {"tooltip", QToolTip::palette()},
        };
        for (const auto& [what, palette] : palettes) {
            const QColor window = palette.color(QPalette::Window);
            // A window lightness below 0.25 is what the test takes as dark; every text and
            // background pair below must reach a contrast of at least 7.
            QVERIFY2(window.lightnessF() < 0.25, what);
            QVERIFY2(contrast(window, palette.color(QPalette::WindowText)) >= 7.0, what);
            QVERIFY2(contrast(palette.color(QPalette::Base), palette.color(QPalette::Text)) >= 7.0,
                     what);
            QVERIFY2(contrast(palette.color(QPalette::ToolTipBase),
                              palette.color(QPalette::ToolTipText)) >= 7.0,
                     what);
            QVERIFY2(contrast(palette.color(QPalette::Button),
                              palette.color(QPalette::ButtonText)) >= 7.0,
                     what);
        }
    }

    // Each filter of the profile dialogs names its pattern once.
    void profileDialogsFilters() {
        const TempDir folder;
        // Both profile dialogs are wrapped to the same signature so one loop checks each.
        const std::function<QString(const QString&)> dialogs[] = {
            [](const QString& start) { return FileDialogs::openProfile(start); },
            [](const QString& start) { return FileDialogs::saveProfile(start); },
        };
        for (const auto& show : dialogs) {
            QStringList filters;
            // Armed before `show`, because `show` blocks until the dialog closes; `filters` is
            // filled by reference while the dialog is up.
            onNextModal([&](QWidget* modal) {
                if (auto* dialog = qobject_cast<QFileDialog*>(modal))
                    filters = dialog->nameFilters();
            });
            // The dialog is rejected by onNextModal, so the chosen path is empty.
            QCOMPARE(show(QString::fromStdString(folder.path())), QString());
            // Exactly two filters, each giving its pattern only once in brackets.
            QCOMPARE(filters, (QStringList{"(*.tpf)", "(*)"}));
        }
    }

    // launcherWorks is what the fake launcher returns, launched says whether it should be asked at
    // all, and told whether one message should be shown. Addresses with a non-web scheme or no
    // host never reach it.
    void webAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("launcherWorks");
        QTest::addColumn<bool>("launched");
        QTest::addColumn<bool>("told");
        QTest::newRow("opened") << "https://www.vantor.example/" << true << true << false;
        QTest::newRow("nothing opens it") << "https://www.vantor.example/" << false << true << true;
        QTest::newRow("not a web address") << "file:///etc/passwd" << true << false << false;
        QTest::newRow("no host") << "http://" << true << false << false;
    }
    void webAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, launcherWorks);
        QFETCH(bool, launched);
        QFETCH(bool, told);
        IsolatedEnvironment env;
        AppServices app(PathTable::forExecutable(programFolder() + "/tessera"));
        QList<QUrl> asked;
        // Nothing real is opened: the launcher only records what it is asked and answers as the
        // row says.
        ExternalOpener::setLauncher([&](const QUrl& url) {
            asked << url;
            return launcherWorks;
        });
        // With a default answer, message boxes return at once and their texts are recorded in
        // place of blocking.
        MessageBoxes::setDefaultAnswer(MessageBoxes::Answer::Ok);
        // True only when the address was handed on and the launcher accepted it.
        QCOMPARE(ExternalOpener::openWebAddress(nullptr, address, app.lang),
                 launched && launcherWorks);
        QCOMPARE(asked, launched ? QList<QUrl>{QUrl(address)} : QList<QUrl>{});
        const QStringList shown = MessageBoxes::shownTexts();
        QCOMPARE(shown.size(), told ? 1 : 0);
        if (told) {
            QVERIFY(shown[0].contains(address));
            // The text before the first '%' is the fixed start of the language's message, ahead of
            // any placeholder, so the shown text must begin with it.
            QVERIFY(shown[0].startsWith(languageText(app, "LINK_OPEN_FAILED").section('%', 0, 0)));
        }
    }

    // With xdg-open as the desktop's opener, its failure (no browser: it starts, then ends
    // with an error) is told once it has ended; a success is not.
    void xdgOpenFailureIsTold_data() {
        QTest::addColumn<int>("exitCode");
        QTest::newRow("a browser opens it") << 0;
        QTest::newRow("no method to open it") << 3;
    }
    void xdgOpenFailureIsTold() {
        QFETCH(int, exitCode);
        IsolatedEnvironment env;
        AppServices app(PathTable::forExecutable(programFolder() + "/tessera"));
        const TempDir bin;
        const QString asked = QString::fromStdString(bin.file("asked"));
        QFile script(QString::fromStdString(bin.file("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The fake xdg-open writes its first argument into the `asked` file and exits with the
        // row's code.
        QVERIFY(script.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\nexit %2\n")
                                 .arg(asked)
                                 .arg(exitCode)
                                 .toUtf8()) > 0);
        script.close();
        // Without owner execute permission the script could not be run when looked up on PATH.
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // The script's folder goes first on PATH so it is found ahead of any real xdg-open; the
        // two browser variables are unset so nothing in the surrounding environment names a
        // browser.
        env.set("PATH", bin.path() + ":" + qgetenv("PATH").toStdString());
        env.set("BROWSER", std::nullopt);
        env.set("DEFAULT_BROWSER", std::nullopt);
        MessageBoxes::setDefaultAnswer(MessageBoxes::Answer::Ok);

        const QString address = QStringLiteral("https://www.vantor.example/news");
        // True even in the failing row: the process was started, and its failure is reported only
        // after it ends.
        QVERIFY(ExternalOpener::openWebAddress(nullptr, address, app.lang));
        // QTRY_VERIFY keeps the event loop running until the script has written its argument.
        QTRY_VERIFY(QFileInfo(asked).size() > 0);
        QFile answer(asked);
        QVERIFY(answer.open(QIODevice::ReadOnly));
        QCOMPARE(answer.readAll().trimmed(), address.toUtf8());
        // The watched xdg-open is gone once it has ended and been told about.
        QTRY_VERIFY(QCoreApplication::instance()->findChildren<QProcess*>().isEmpty());
        // Counted only after the process is gone, so a failure message has had time to appear.
        QCOMPARE(MessageBoxes::shownTexts().size(), exitCode == 0 ? 0 : 1);
        if (exitCode != 0) QVERIFY(MessageBoxes::shownTexts()[0].contains(address));
    }

    // The help page follows the program's language; nothing to open it, or no page, is said.
    void helpPage_data() {
        // Each language id maps to the page the row expects; the unsupported id falls back to the
        // plain index page.
        QTest::addColumn<quint32>("languageId");
        QTest::addColumn<QString>("page");
        QTest::newRow("English") << 0x0409u << "index.html";
        QTest::newRow("Simplified Chinese") << 0x0804u << "index-0804.html";
        QTest::newRow("Traditional Chinese") << 0x0404u << "index-0404.html";
        QTest::newRow("French") << 0x040Cu << "index-040C.html";
        QTest::newRow("unsupported language") << 0x0407u << "index.html";
    }
    void helpPage() {
        QFETCH(quint32, languageId);
        QFETCH(QString, page);
        IsolatedEnvironment env;
        AppServices app(PathTable::forExecutable(programFolder() + "/tessera"));
        // Written before any help call, so the language the help lookup sees is this one.
        app.registry.writeDword(kAppKeyPath, "dwLanguageId", languageId);
        // The page name is appended straight to the help folder, so the folder must end with a
        // separator, as the "/" added further down also shows.
        const QString expected = QString::fromStdString(app.paths.helpFolder) + page;
        QList<QUrl> asked;
        // Captured by reference, so setting it to false later changes the launcher's answer
        // without installing a new one.
        bool works = true;
        ExternalOpener::setLauncher([&](const QUrl& url) {
            asked << url;
            return works;
        });
        MessageBoxes::setDefaultAnswer(MessageBoxes::Answer::Ok);
        QVERIFY(ExternalOpener::openHelp(nullptr, app.paths.helpFolder, app.lang));
        QCOMPARE(asked, QList<QUrl>{QUrl::fromLocalFile(expected)});
        QVERIFY(MessageBoxes::shownTexts().isEmpty());

        works = false;
        // With the launcher refusing, openHelp returns false and shows one message naming the
        // page.
        QVERIFY(!ExternalOpener::openHelp(nullptr, app.paths.helpFolder, app.lang));
        QCOMPARE(MessageBoxes::shownTexts().size(), 1);
        QVERIFY(MessageBoxes::shownTexts()[0].contains(expected));
        QVERIFY(MessageBoxes::shownTexts()[0].startsWith(
            languageText(app, "HELP_OPEN_FAILED").section('%', 0, 0)));

        // Cleared between phases so the counts below start from zero.
        MessageBoxes::clearShownTexts();
        asked.clear();
        const TempDir noHelp;
        // An empty folder has no page: the launcher is never asked, and the missing-help message
        // is shown.
        QVERIFY(!ExternalOpener::openHelp(nullptr, noHelp.path() + "/", app.lang));
        QVERIFY(asked.isEmpty());
        QCOMPARE(MessageBoxes::shownTexts().size(), 1);
        QVERIFY(MessageBoxes::shownTexts()[0].startsWith(
            languageText(app, "HELP_MISSING").section('%', 0, 0)));
    }

    // The main window's logo, globe, chat and share buttons and Help (button and F1) go through
    // the opener, so a click with nothing to open it says so.
    void windowLinksTellWhenNothingOpens() {
        IsolatedEnvironment env;
        MainWindowHarness h;
        QVERIFY(h.start(true).ok);
        QList<QUrl> asked;
        ExternalOpener::setLauncher([&](const QUrl& url) {
            asked << url;
            return false;
        });
        MessageBoxes::setDefaultAnswer(MessageBoxes::Answer::Ok);
        // Four commands, each of which must reach the launcher with an https address; since it
        // refuses, each also shows one message.
        for (int id :
             {control::kLink, control::kWebSite, control::kWebSite + 1, control::kWebSite + 2})
            h.window->onCommand(id);
        QCOMPARE(asked.size(), 4);
        for (const QUrl& url : asked) QCOMPARE(url.scheme(), QStringLiteral("https"));
        QCOMPARE(MessageBoxes::shownTexts().size(), 4);

        asked.clear();
        MessageBoxes::clearShownTexts();
        // The Help command and the F1 key each ask once; English is the default here, so the local
        // page is index.html under Help.
        h.window->onCommand(control::kHelp);
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(h.window.get(), &f1);
        QCOMPARE(asked.size(), 2);
        QVERIFY(asked[0].isLocalFile() && asked[0].toLocalFile().endsWith("/Help/index.html"));
        QCOMPARE(MessageBoxes::shownTexts().size(), 2);
        QVERIFY(MessageBoxes::shownTexts()[0].contains(asked[0].toLocalFile()));
    }

    // Every captioned button of the main window, in every language: the caption is drawn
    // whole, inside the button, and clear of the icon or legend on the button's face.
    void captionsFitTheirButtons() {
        IsolatedEnvironment env;
        MainWindowHarness h;
        QVERIFY(h.start(true).ok);
        // Indexes 0 to 3 are the same four languages as in the translation rows; dispatch answers
        // 1 when it takes the change.
        for (int index = 0; index < 4; ++index) {
            QCOMPARE(h.window->dispatch(msg::kLang, msg::kLangTag, static_cast<quint32>(index)),
                     1u);
            int measured = 0;
            for (CPngButton* b : h.window->findChildren<CPngButton*>()) {
                const auto caption = b->fittedCaption();
                // Buttons without a fitted caption, without text, or hidden in the window are not
                // measured.
                if (!caption || b->text().isEmpty() || !b->isVisibleTo(h.window.get())) continue;
                ++measured;
                const QString what = QStringLiteral("%1 in language %2: \"%3\"")
                                         .arg(b->objectName())
                                         .arg(index)
                                         .arg(b->text());
                // A fitted text that differs from the button's text means it was shortened.
                QVERIFY2(caption->text == b->text(), qPrintable(what + " is cut"));
                const QRect area = b->captionRect();
                QVERIFY2(b->rect().contains(area), qPrintable(what));
                const QFontMetricsF metrics(caption->font);
                const qreal width = metrics.horizontalAdvance(caption->text);
                QVERIFY2(width <= area.width(), qPrintable(what + " is wider than its place"));
                QVERIFY2(metrics.height() <= area.height(), qPrintable(what + " is too tall"));
                // Left edge of the text when it is centred in its place: for an area from x=10 to
                // 49, center().x() is 29, plus 0.5 is 29.5, and a 30 px wide text starts at 14.5.
                const qreal left = area.center().x() + 0.5 - width / 2;
                // Each ink column must lie more than 2 px outside the text's span: in the example
                // above, 12 and 47 pass, while 13 fails.
                for (int x : inkColumns(*b))
                    QVERIFY2(x < left - 2 || x > left + width + 2,
                             qPrintable(what + QStringLiteral(" covers the face at x=%1").arg(x)));
            }
            // At least eight buttons must be measured in each language, so the test cannot pass by
            // skipping every one of them.
            QVERIFY(measured >= 8);
        }
    }
};

// Creates the application and runs the private slots in the order they are declared, calling
// cleanup after each one.
QTEST_MAIN(TestLook)
#include "tst_look.moc"
