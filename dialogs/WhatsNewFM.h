#pragma once

#include <QDialog>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;

// The change log, read from the program's "WHATSNEW" resource when the window is shown.
class TFMWhatsNew : public QDialog {
    Q_OBJECT
public:
    explicit TFMWhatsNew(QWidget* owner = nullptr);
    TFMWhatsNew(const TFMWhatsNew&) = delete;
    TFMWhatsNew& operator=(const TFMWhatsNew&) = delete;

    // The whole change-log resource.
    static QString ChangeLogText();

    QGroupBox* GBWhatsNew = nullptr;
    QPlainTextEdit* MWhatsNew = nullptr;
    QPushButton* CloseButt = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    // Escape anywhere in the window closes it, whichever control has the focus.
    bool FormKeyDown(QKeyEvent* event);
};

// Shows the change log modally under caption and returns its result.
int ShowWhatsNew(const QString& caption);
