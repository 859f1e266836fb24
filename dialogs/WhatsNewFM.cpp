/*
 * Shows a text resource in a read-only, unwrapped, fixed-pitch view. The constructor builds the
 * controls and then calls FormCreate, which translates them and installs the key filter; the text
 * is loaded later, from showEvent through FormShow. Escape and the button share one way out, as
 * FormKeyDown clicks CloseButt.
 */
#include "dialogs/WhatsNewFM.h"

#include "i18n/LngMgr.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFMWhatsNew::TFMWhatsNew(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FMWhatsNew"));

    GBWhatsNew = new QGroupBox(QStringLiteral(" Change Log  "), this);
    GBWhatsNew->setObjectName(QStringLiteral("GBWhatsNew"));
    MWhatsNew = new QPlainTextEdit(GBWhatsNew);
    MWhatsNew->setObjectName(QStringLiteral("MWhatsNew"));
    MWhatsNew->setReadOnly(true);
    MWhatsNew->setLineWrapMode(QPlainTextEdit::NoWrap);
    MWhatsNew->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MWhatsNew->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette palette = MWhatsNew->palette();
    // With the button colour as its background the view looks like part of the window, not like an
    // input field.
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    MWhatsNew->setPalette(palette);
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setFixedPitch(true);
    MWhatsNew->setFont(courier);
    auto* group = new QVBoxLayout(GBWhatsNew);
    group->addWidget(MWhatsNew);

    CloseButt = new QPushButton(QStringLiteral("Close"), this);
    CloseButt->setObjectName(QStringLiteral("CloseButt"));
    connect(CloseButt, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(CloseButt);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GBWhatsNew, 1);
    layout->addLayout(bottom);
    setFixedSize(487, 447);

    // Must come after all controls are made: FormCreate walks the existing children, and a later
    // one would get no key filter.
    FormCreate();
}

void TFMWhatsNew::FormCreate()
{
    if (LanguageManager)
        LanguageManager->TranslateForm(this);
    // Keys reach the window before the control that has the focus.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

QString TFMWhatsNew::ChangeLogText()
{
    QFile resource(QStringLiteral(":/dialogs/WHATSNEW"));
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(resource.readAll());
}

void TFMWhatsNew::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; loading the text again then would lose the reading position.
    if (!event->spontaneous())
        FormShow();
}

void TFMWhatsNew::FormShow() { MWhatsNew->setPlainText(ChangeLogText()); }

bool TFMWhatsNew::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool TFMWhatsNew::FormKeyDown(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape)
        return false;
    // Clicking the button ends the dialog as accepted, whereas QDialog's own handling of Escape
    // would reject it.
    CloseButt->click();
    return true;
}

int ShowWhatsNew(const QString& caption)
{
    TFMWhatsNew whatsNew;
    whatsNew.setWindowTitle(caption);
    return whatsNew.exec();
}
