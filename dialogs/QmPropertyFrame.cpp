/*
 * Builds a dialog with one row per property and keeps the editors and the element in step.
 * MakeEditor ties an editor's signal to Apply, Apply hands the new value to Properties.SetValue,
 * and LoadValues then refills the editors from the element. The property index is the key
 * throughout: Editors[i] belongs to Properties.Properties()[i], so both must keep the same order
 * and length. A timer calls UpdateEnabled alone, which changes the enabled state but doesn't
 * refill an editor in use.
 */
#include "dialogs/QmPropertyFrame.h"

#include "controls/QmGuard.h"
#include "i18n/LngMgr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The element's state changes while the page is open (the graph plays on): how often the page
// looks again which properties can change.
constexpr int StatePollInterval = 500;

QString RangeText(const TQmFilterProperty& property)
{
    // Doubles get up to ten significant digits and a decimal point whatever the user's locale:
    // limits of 0.0 and 1.5 read "0 … 1.5".
    auto text = [](const QVariant& v) {
        return v.typeId() == QMetaType::Double ? QLocale::c().toString(v.toDouble(), 'g', 10)
                                               : v.toString();
    };
    return QStringLiteral("%1 … %2").arg(text(property.Minimum), text(property.Maximum));
}

// Decides both which widget MakeEditor creates and which type LoadValues casts it to: false means
// a read-only QLineEdit whatever the kind. Both must go by this same test, or the static_cast
// there would meet the wrong widget.
bool IsEditable(const TQmFilterProperty& property)
{
    return property.Writable && property.Kind != TQmPropertyKind::Other;
}

} // namespace

TQmPropertyFrame::TQmPropertyFrame(const TQmFilter& filter, QWidget* owner)
    : QDialog(owner)
    , Properties(filter)
{
    setWindowTitle(filter.Name());
    resize(520, 420);

    auto* grid = new QGridLayout;
    const auto& properties = Properties.Properties();
    for (int i = 0; i < int(properties.size()); ++i) {
        const TQmFilterProperty& property = properties[size_t(i)];
        auto* caption = new QLabel(property.Name + QLatin1Char(':'));
        caption->setToolTip(property.Blurb);
        QWidget* editor = MakeEditor(i);
        editor->setObjectName(property.Name);
        editor->setToolTip(property.Blurb);
        editor->setAccessibleName(property.Name);
        editor->setAccessibleDescription(property.Blurb);
        caption->setBuddy(editor);
        // Pushed once per property, in order, so the index captured by an editor's handlers also
        // finds its widget here.
        Editors.push_back(editor);
        grid->addWidget(caption, i, 0,
            property.Kind == TQmPropertyKind::Flags ? Qt::AlignTop : Qt::AlignVCenter);
        grid->addWidget(editor, i, 1);
        if (IsEditable(property)
            && (property.Kind == TQmPropertyKind::Integer
                || property.Kind == TQmPropertyKind::Float))
            grid->addWidget(new QLabel(RangeText(property)), i, 2);
    }
    grid->setColumnStretch(1, 1);
    // The empty row after the last one takes the spare height, which keeps the properties together
    // at the top.
    grid->setRowStretch(int(properties.size()), 1);

    auto* content = new QWidget;
    content->setLayout(grid);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);

    LblStatus = new QLabel;
    LblStatus->setObjectName(QStringLiteral("LblStatus"));
    LblStatus->setWordWrap(true);
    LblStatus->setStyleSheet(QStringLiteral("color: #b00000"));
    auto* buttons = new QDialogButtonBox;
    BtnClose = buttons->addButton(Translate(QStringLiteral("S_CLOSE"), QStringLiteral("Close")),
        QDialogButtonBox::AcceptRole);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(LblStatus);
    layout->addWidget(buttons);

    // Needs Editors complete, since it walks all the properties. It also sets the first enabled
    // states, so the timer's first look can come 500 ms later.
    LoadValues();
    StatePoll = new QTimer(this);
    StatePoll->setInterval(StatePollInterval);
    connect(StatePoll, &QTimer::timeout, this, &TQmPropertyFrame::UpdateEnabled);
    StatePoll->start();
}

QWidget* TQmPropertyFrame::Editor(const QString& name) const
{
    const int index = Properties.IndexOf(name);
    return index < 0 ? nullptr : Editors[size_t(index)];
}

// Returns the editor empty and without a parent: LoadValues fills it later, and it gets its parent
// when the grid is set on the content widget. The handlers capture the index and pass it to Apply
// with the new value.
QWidget* TQmPropertyFrame::MakeEditor(int index)
{
    const TQmFilterProperty& property = Properties.Properties()[size_t(index)];
    if (!IsEditable(property)) {
        auto* shown = new QLineEdit;
        shown->setReadOnly(true);
        return shown;
    }
    switch (property.Kind) {
    case TQmPropertyKind::Boolean: {
        auto* box = new QCheckBox;
        // toggled is also emitted when code changes the box, so LoadValues has to block it;
        // otherwise filling the box would call Apply again.
        connect(box, &QCheckBox::toggled, this,
            QmGuarded([this, index, box] { Apply(index, box->isChecked()); }));
        return box;
    }
    case TQmPropertyKind::Enum: {
        auto* list = new QComboBox;
        for (const TQmPropertyChoice& choice : property.Choices) {
            list->addItem(choice.Nick, choice.Value);
            list->setItemData(list->count() - 1, choice.Name, Qt::ToolTipRole);
        }
        // activated comes only from the user's choice, not from setCurrentIndex.
        connect(list, &QComboBox::activated, this,
            QmGuarded([this, index, list] { Apply(index, list->currentData()); }));
        return list;
    }
    case TQmPropertyKind::Flags: {
        auto* bits = new QWidget;
        auto* column = new QVBoxLayout(bits);
        column->setContentsMargins(0, 0, 0, 0);
        for (const TQmPropertyChoice& choice : property.Choices) {
            auto* bit = new QCheckBox(choice.Nick);
            bit->setToolTip(choice.Name);
            bit->setProperty("bit", choice.Value);
            column->addWidget(bit);
            // Each toggle rebuilds the whole value from all the boxes: with 1 and 4 already
            // checked, checking 2 applies 1 | 2 | 4 = 7.
            connect(bit, &QCheckBox::toggled, this, QmGuarded([this, index, bits] {
                qulonglong value = 0;
                for (auto* box : bits->findChildren<QCheckBox*>()) {
                    if (box->isChecked())
                        value |= box->property("bit").toULongLong();
                }
                Apply(index, value);
            }));
        }
        return bits;
    }
    default: {
        // Numbers and strings: applied when the user confirms the text (Enter, or leaving the
        // field after a change).
        auto* text = new QLineEdit;
        // editingFinished can also come when the text is unchanged, for instance on Enter; the
        // comparison then keeps the same value from being set again.
        connect(text, &QLineEdit::editingFinished, this, QmGuarded([this, index, text] {
            if (text->text() != Properties.ValueText(index))
                Apply(index, text->text());
        }));
        return text;
    }
    }
}

// All editors send their changes through here. The status line tells only the latest outcome, so
// an accepted value clears the message of an earlier refusal. Reloading every editor also shows
// other properties that changed along with this one.
void TQmPropertyFrame::Apply(int index, const QVariant& value)
{
    QString error;
    if (Properties.SetValue(index, value, error))
        LblStatus->clear();
    else
        LblStatus->setText(error);
    // Also after a refusal: the editor shows what the element has.
    LoadValues();
}

// Copies the element's values into the editors with their signals blocked, since a change made
// here must not come back through Apply, which itself ends by calling this.
void TQmPropertyFrame::LoadValues()
{
    const auto& properties = Properties.Properties();
    for (int i = 0; i < int(properties.size()); ++i) {
        const TQmFilterProperty& property = properties[size_t(i)];
        QWidget* editor = Editors[size_t(i)];
        // Lasts for one pass of the loop and silences the editor itself, not its children; the
        // boxes of a flags editor therefore need quietBit as well.
        const QSignalBlocker quiet(editor);
        const QVariant value = Properties.Value(i);
        if (!IsEditable(property)) {
            QString text = Properties.ValueText(i);
            // A read-only enum shows the nick of the choice with the same value; when none
            // matches, the text from ValueText stays.
            for (const TQmPropertyChoice& choice : property.Choices) {
                if (property.Kind == TQmPropertyKind::Enum && choice.Value == value.toLongLong())
                    text = choice.Nick;
            }
            // An invalid value would convert to false, so it keeps the text from ValueText
            // instead.
            if (property.Kind == TQmPropertyKind::Boolean && value.isValid())
                text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
            static_cast<QLineEdit*>(editor)->setText(text);
            continue;
        }
        switch (property.Kind) {
        case TQmPropertyKind::Boolean:
            static_cast<QCheckBox*>(editor)->setChecked(value.toBool());
            break;
        case TQmPropertyKind::Enum: {
            auto* list = static_cast<QComboBox*>(editor);
            // findData gives -1 for a value without an entry, and the list then shows no choice.
            list->setCurrentIndex(list->findData(value.toLongLong()));
            break;
        }
        case TQmPropertyKind::Flags:
            for (auto* bit : editor->findChildren<QCheckBox*>()) {
                const QSignalBlocker quietBit(bit);
                // A value of 5 checks the boxes for 1 and 4 and clears the one for 2.
                bit->setChecked(value.toULongLong() & bit->property("bit").toULongLong());
            }
            break;
        default:
            static_cast<QLineEdit*>(editor)->setText(Properties.ValueText(i));
            break;
        }
    }
    UpdateEnabled();
}

// Called by the poll and at the end of LoadValues. Read-only fields are skipped and so stay
// enabled, which leaves their text selectable.
void TQmPropertyFrame::UpdateEnabled()
{
    const auto& properties = Properties.Properties();
    for (int i = 0; i < int(properties.size()); ++i) {
        if (IsEditable(properties[size_t(i)]))
            Editors[size_t(i)]->setEnabled(Properties.CanChangeNow(i));
    }
}
