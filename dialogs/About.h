#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About box: the product artwork with the version, the developer credit and the links to
// the web site and the author's mail address laid over it.
class TFMAbout : public QDialog {
    Q_OBJECT
public:
    // fileVersionText: the program file's version text ("v" and four numbers), whose last part,
    // the build number, the box leaves out.
    explicit TFMAbout(const QString& fileVersionText, QWidget* owner = nullptr);
    TFMAbout(const TFMAbout&) = delete;
    TFMAbout& operator=(const TFMAbout&) = delete;

    // "v0.7.2.44" → "v0.7.2".
    static QString VersionWithoutBuild(const QString& fileVersionText);

    QWidget* ImgProduct = nullptr;
    QLabel* LProductVersion = nullptr;
    QLabel* LDeveloper = nullptr;
    QLabel* LWebSite = nullptr;
    QLabel* LEMail = nullptr;
    QPushButton* BtnClose = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void LWebSiteClick();
    void LEMailClick();
    static void SetLinkColor(QLabel* label, const QColor& color);

    QString FFileVersionText;
};

// Shows the About box modally and returns its result.
int ShowAbout(const QString& fileVersionText);
