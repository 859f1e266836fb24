/*
 * Builds a fixed-size dialog in which a plain label acts as the link. An event filter on that
 * label turns entering, leaving and a left-button release into a hover colour and the opening of
 * the donation page. The texts are created with a placeholder and translated in the constructor;
 * SetProgramName fills the placeholder afterwards, so ShowDonate calls it before exec.
 */
#include "dialogs/DonateFM.h"

#include "dialogs/QmWebLinks.h"
#include "i18n/LngMgr.h"
#include "settings/OtherSettings.h"
#include "settings/Settings.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A translated text has to contain exactly this spelling, or the name is not put in.
const QString ProgramNamePlaceholder = QStringLiteral("<#PROGRAM_NAME#>");

// A widget's palette cannot be edited in place, so a copy is changed and set again.
void SetTextColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

TFMDonate::TFMDonate(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FMDonate"));
    setWindowTitle(QStringLiteral("Donate"));

    auto text = [this](const char* name, const QString& caption) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        return label;
    };
    LblTextTop = text("LblTextTop",
        QStringLiteral("If you like <#PROGRAM_NAME#> and if you want to support it, it is possible "
                       "to donate a small amount of money."));
    LblTextMiddle = text("LblTextMiddle", QStringLiteral("You can do this by the link"));
    LblDonate = text("LblDonate", QStringLiteral("here"));
    LblRemember = text("LblRemember", QStringLiteral("Remember !!!"));
    LblTextBottom = text("LblTextBottom",
        QStringLiteral("<#PROGRAM_NAME#> is freeware software. You don't have to pay for it, but "
                       "the autor would be glad about a small donation."));
    // QLabel otherwise guesses the format from the text, and the angle brackets of the placeholder
    // or of a translation could be taken for markup.
    for (QLabel* label : { LblTextTop, LblTextMiddle, LblDonate, LblRemember, LblTextBottom })
        label->setTextFormat(Qt::PlainText);
    for (QLabel* wrapped : { LblTextTop, LblTextBottom }) {
        wrapped->setWordWrap(true);
        wrapped->setMinimumHeight(45);
    }

    QFont bold = font();
    bold.setBold(true);
    LblDonate->setFont(bold);
    SetTextColor(LblDonate, QColor(0, 0, 128));
    LblDonate->setCursor(Qt::PointingHandCursor);
    LblDonate->installEventFilter(this);
    QFont larger = bold;
    // A 10 point font becomes 14 points.
    larger.setPointSizeF(bold.pointSizeF() * 1.4);
    LblRemember->setFont(larger);
    SetTextColor(LblRemember, QColor(255, 0, 0));

    auto* link = new QHBoxLayout;
    link->setSpacing(4);
    link->addStretch(1);
    link->addWidget(LblTextMiddle);
    link->addWidget(LblDonate);
    link->addStretch(1);

    auto* PnlBottom = new QWidget(this);
    PnlBottom->setObjectName(QStringLiteral("PnlBottom"));
    BtnClose = new QPushButton(QStringLiteral("Close"), PnlBottom);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout(PnlBottom);
    bottom->setContentsMargins(0, 4, 0, 0);
    bottom->addStretch(1);
    bottom->addWidget(BtnClose);
    bottom->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->addWidget(LblTextTop);
    layout->addLayout(link);
    layout->addWidget(LblRemember);
    layout->addWidget(LblTextBottom);
    layout->addStretch(1);
    layout->addWidget(PnlBottom);
    setFixedSize(283, 192);

    FormCreate();
}

void TFMDonate::FormCreate()
{
    if (LanguageManager)
        LanguageManager->TranslateForm(this);
}

// Works on the text the labels hold now. After the first call the placeholder is gone, and a
// second call with another name changes nothing.
void TFMDonate::SetProgramName(const QString& programName)
{
    for (QLabel* label : { LblTextTop, LblTextBottom })
        label->setText(label->text().replace(ProgramNamePlaceholder, programName));
}

bool TFMDonate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LblDonate) {
        switch (event->type()) {
        case QEvent::Enter:
            LblDonateMouseEnter();
            break;
        case QEvent::Leave:
            LblDonateMouseLeave();
            break;
        case QEvent::MouseButtonRelease: {
            // The release goes to the widget where the button was pressed, even if the pointer has
            // left it. The rectangle test lets the user cancel a click by moving away first.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton
                && LblDonate->rect().contains(mouse->position().toPoint()))
                LblDonateClick();
            break;
        }
        default:
            break;
        }
    }
    // The label's events are only observed here; they go on to their normal handling.
    return QDialog::eventFilter(watched, event);
}

void TFMDonate::LblDonateMouseEnter()
{
    // Taken at every entry, so leaving restores whatever colour the label had just before.
    FRememberedColor = LblDonate->palette().color(QPalette::WindowText);
    SetTextColor(LblDonate, QColor(0, 0, 255));
}

void TFMDonate::LblDonateMouseLeave()
{
    // A leave without an earlier entry finds an invalid colour and changes nothing.
    if (FRememberedColor.isValid())
        SetTextColor(LblDonate, FRememberedColor);
}

void TFMDonate::LblDonateClick()
{
    // Without settings the address passed on is empty.
    OpenWebPage(this, OtherSettingsObj ? OtherSettingsObj->DonateURL : QString());
}

void TFMDonate::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Escape goes through the button and so ends in reject, as a click does. Escape with a
        // modifier falls to the base class.
        BtnClose->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

int ShowDonate(const QString& programName)
{
    TFMDonate donate;
    donate.SetProgramName(programName);
    return donate.exec();
}
