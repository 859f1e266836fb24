#pragma once

#include <QColor>
#include <QDialog>

class QLabel;
class QPushButton;

// The donation window: why and where to donate, with the program's name put into its texts
// after they are translated, so a translation may place the name anywhere.
class TFMDonate : public QDialog {
    Q_OBJECT
public:
    explicit TFMDonate(QWidget* owner = nullptr);
    TFMDonate(const TFMDonate&) = delete;
    TFMDonate& operator=(const TFMDonate&) = delete;

    // Replaces every "<#PROGRAM_NAME#>" in the top and bottom texts with programName.
    void SetProgramName(const QString& programName);

    QLabel* LblTextTop = nullptr;
    QLabel* LblTextMiddle = nullptr;
    QLabel* LblDonate = nullptr;
    QLabel* LblRemember = nullptr;
    QLabel* LblTextBottom = nullptr;
    QPushButton* BtnClose = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void LblDonateMouseEnter();
    void LblDonateMouseLeave();
    void LblDonateClick();

    QColor FRememberedColor;
};

// Shows the donation window modally for programName and returns its result.
int ShowDonate(const QString& programName);
