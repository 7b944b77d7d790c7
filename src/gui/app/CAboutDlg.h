#pragma once
// The About window: the program icon, two texts, the version, the web link of the main skin and OK.
// One at a time; F1 opens the help page; OK, Cancel and Escape close it. It takes MSG_LANG to
// re-label itself.

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

namespace tessera {

class LanguageTables;

class CAboutDlg : public QDialog {
    Q_OBJECT
  public:
    CAboutDlg(const LanguageTables& lang, const QString& link, std::function<void()> openHelp,
              const QIcon& icon, QWidget* parent = nullptr);

    // MSG_LANG: the caption and the three texts from the language of `index`.
    void applyLanguage(int index);

    QLabel* introLabel() const { return intro_; }
    QLabel* copyrightLabel() const { return copyright_; }
    QLabel* versionLabel() const { return version_; }
    QLabel* linkLabel() const { return link_; }
    QPushButton* okButton() const { return ok_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    const LanguageTables& lang_;
    std::function<void()> openHelp_;
    QLabel* intro_;
    QLabel* copyright_;
    QLabel* version_;
    QLabel* link_;
    QPushButton* ok_;
};

}  // namespace tessera
