/*
 * Builds and runs a modal box of fixed size with the product version and two clickable contact
 * lines over a stretched picture. The constructor creates the widgets with empty value labels and
 * translates the form; the values are filled in when the dialog is shown, from the version string
 * and OtherSettingsObj. The two links are plain labels, so their hover colour and clicks come from
 * an event filter on the dialog. Without OtherSettingsObj the links are empty and a click passes
 * on an empty string.
 */
#include "dialogs/About.h"

#include "dialogs/QmWebLinks.h"
#include "i18n/LngMgr.h"
#include "settings/OtherSettings.h"
#include "settings/Settings.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {

const QColor clNavy(0, 0, 128);
const QColor clBlue(0, 0, 255);

// The artwork, stretched over the whole widget.
class TQmPicture : public QWidget {
public:
    TQmPicture(const QString& resource, QWidget* parent)
        : QWidget(parent)
        , Renderer(resource)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        Renderer.render(&p, rect());
    }

private:
    QSvgRenderer Renderer;
};

} // namespace

QString TFMAbout::VersionWithoutBuild(const QString& fileVersionText)
{
    const int lastDot = fileVersionText.lastIndexOf(u'.');
    return lastDot < 0 ? fileVersionText : fileVersionText.left(lastDot);
}

TFMAbout::TFMAbout(const QString& fileVersionText, QWidget* owner)
    : QDialog(owner)
    , FFileVersionText(fileVersionText)
{
    setObjectName(QStringLiteral("FMAbout"));
    setWindowTitle(QStringLiteral("About program"));

    ImgProduct = new TQmPicture(QStringLiteral(":/dialogs/about.svg"), this);
    ImgProduct->setObjectName(QStringLiteral("ImgProduct"));

    QFont font(QStringLiteral("Fixedsys"), 9);
    // Steers Qt to a typewriter-style substitute where Fixedsys is not installed.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    auto* rows = new QGridLayout;
    // The captions end in their own space, so the columns need no gap.
    rows->setHorizontalSpacing(0);
    rows->setVerticalSpacing(4);
    auto label = [&](const char* name, const QString& text, int row, int column) {
        auto* l = new QLabel(text, ImgProduct);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(font);
        SetLinkColor(l, clNavy);
        rows->addWidget(l, row, column);
        return l;
    };
    label("LProductVersionCaption", QStringLiteral("Product version : "), 0, 0);
    LProductVersion = label("LProductVersion", QString(), 0, 1);
    QFont bold = font;
    bold.setBold(true);
    LProductVersion->setFont(bold);
    label("LDeveloperCaption", QStringLiteral("Developer : "), 1, 0);
    LDeveloper = label("LDeveloper", QStringLiteral("The QmPlayer project"), 1, 1);
    label("LWebSiteCaption", QStringLiteral("Web site : "), 2, 0);
    LWebSite = label("LWebSite", QString(), 2, 1);
    label("LEMailCaption", QStringLiteral("E-mail : "), 3, 0);
    LEMail = label("LEMail", QString(), 3, 1);
    for (QLabel* link : { LWebSite, LEMail }) {
        link->setCursor(Qt::PointingHandCursor);
        link->installEventFilter(this);
    }
    // Column 2 is empty and takes the spare width, which keeps the link labels, and so their
    // clickable area, from stretching across the picture.
    rows->setColumnStretch(2, 1);
    auto* over = new QVBoxLayout(ImgProduct);
    over->setContentsMargins(26, 0, 12, 18);
    over->addStretch(1);
    over->addLayout(rows);

    auto* PnlBottom = new QWidget(this);
    PnlBottom->setObjectName(QStringLiteral("PnlBottom"));
    BtnClose = new QPushButton(QStringLiteral("Close"), PnlBottom);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout(PnlBottom);
    bottom->setContentsMargins(8, 8, 8, 8);
    bottom->addStretch(1);
    bottom->addWidget(BtnClose);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ImgProduct, 1);
    layout->addWidget(PnlBottom);
    setFixedSize(489, 317);

    // Comes last so that the translation gets the finished form, with its child widgets created
    // and named.
    FormCreate();
}

void TFMAbout::FormCreate()
{
    if (LanguageManager)
        LanguageManager->TranslateForm(this);
}

void TFMAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore from minimised, and needs
    // no refill.
    if (!event->spontaneous())
        FormShow();
}

void TFMAbout::FormShow()
{
    LProductVersion->setText(VersionWithoutBuild(FFileVersionText));
    LWebSite->setText(OtherSettingsObj ? OtherSettingsObj->WebSite : QString());
    LEMail->setText(OtherSettingsObj ? OtherSettingsObj->EMail : QString());
}

void TFMAbout::SetLinkColor(QLabel* label, const QColor& color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

bool TFMAbout::eventFilter(QObject* watched, QEvent* event)
{
    auto* link = qobject_cast<QLabel*>(watched);
    // A watched object that is not a label casts to null, matches neither link and goes to the
    // base class.
    if (link != LWebSite && link != LEMail)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter: // LWebSiteMouseEnter, LEMailMouseEnter
        SetLinkColor(link, clBlue);
        break;
    case QEvent::Leave: // LWebSiteMouseLeave, LEMailMouseLeave
        SetLinkColor(link, clNavy);
        break;
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The pressed label keeps receiving the mouse until release, even with the pointer outside
        // it, so dragging off the label before letting go cancels the click.
        if (mouse->button() == Qt::LeftButton && link->rect().contains(mouse->position().toPoint()))
            link == LWebSite ? LWebSiteClick() : LEMailClick();
        break;
    }
    default:
        break;
    }
    // The events are observed, not consumed, so the label still handles them itself.
    return QDialog::eventFilter(watched, event);
}

void TFMAbout::LWebSiteClick()
{
    OpenWebPage(this, OtherSettingsObj ? OtherSettingsObj->WebSite : QString());
}

void TFMAbout::LEMailClick()
{
    OpenMailMessage(this, OtherSettingsObj ? OtherSettingsObj->EMail : QString());
}

void TFMAbout::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Goes through the button, so Escape and a click close the dialog by the same path,
        // reject().
        BtnClose->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

int ShowAbout(const QString& fileVersionText)
{
    TFMAbout about(fileVersionText);
    // Blocks until the dialog closes; the Close button ends it with reject(), so the result is
    // then 0.
    return about.exec();
}
