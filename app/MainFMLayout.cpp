// The main window's controls and how the window sizes itself around them.
#include "app/MainFM.h"
#include "controls/Slider.h"
#include "controls/VolumeBar.h"
#include "settings/OtherSettings.h"
#include "settings/PlayBackSettings.h"
#include "settings/PlayListSettings.h"
#include "settings/PlayerSettings.h"
#include "settings/Settings.h"
#include "settings/ShortCutSettings.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Builds the main window's widget tree in code and returns its display to the idle state.
// CreateControls nests the video panel and the play-list dock in an inner main window, stacks the
// seek bar, the button row and the status line beneath it, and keeps the widgets in members that
// the window's other methods work on. ResetDisplay writes to those members without checking them,
// so CreateControls has to run first. Two local helpers supply the drawn logo and the status
// labels.
constexpr int FormWidth = 375;
constexpr int FormHeight = 400;

// Painted at run time, so no image file is needed. The background stays transparent to let the
// black video panel show through. The name's box ends at y = 55 (10 + 45), exactly where the
// smaller caption's box begins.
QPixmap MakeLogo()
{
    QPixmap logo(220, 90);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath play;
    play.moveTo(10, 15);
    play.lineTo(70, 45);
    play.lineTo(10, 75);
    play.closeSubpath();
    QLinearGradient fill(0, 15, 0, 75);
    fill.setColorAt(0, QColor(90, 170, 255));
    fill.setColorAt(1, QColor(20, 70, 160));
    p.fillPath(play, fill);
    QFont font(QStringLiteral("Arial"), 22, QFont::Bold);
    p.setFont(font);
    p.setPen(QColor(200, 220, 255));
    p.drawText(QRect(82, 10, 138, 45), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("QmPlayer"));
    font.setPointSize(9);
    font.setBold(false);
    p.setFont(font);
    p.setPen(QColor(140, 150, 170));
    p.drawText(
        QRect(84, 55, 136, 25), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Qm Media Player"));
    return logo;
}

// White text suits the black status line. The palette is copied, changed and set again because a
// widget hands out its palette read-only. The parent owns the label.
QLabel* MakeStatusLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

} // namespace

void TFMMain::CreateControls()
{
    setObjectName(QStringLiteral("FMMain"));
    resize(FormWidth, FormHeight);
    // The window's texts are small, as on the classic player, so the bars stay low.
    QFont small = font();
    // Set before the children exist: they inherit this font, and the width of LblTime is measured
    // with it further down.
    small.setPointSize(8);
    setFont(small);
    // The starting size is also the smallest one, so the window can grow but not shrink below 375
    // x 400.
    setMinimumSize(FormWidth, FormHeight);

    // The video panel and the dockable play-list share an inner main window, so the play-list
    // docks between the video and the bars and the dock separator is the splitter.
    PnlDock = new QMainWindow(this, Qt::Widget);
    PnlDock->setObjectName(QStringLiteral("PnlDock"));
    PnlDock->setDockOptions(QMainWindow::AnimatedDocks);

    PnlVideo = new QWidget(PnlDock);
    PnlVideo->setObjectName(QStringLiteral("PnlVideo"));
    // Without this a plain child widget would not paint its own palette's background, and the
    // black set below would not show.
    PnlVideo->setAutoFillBackground(true);
    QPalette black = PnlVideo->palette();
    black.setColor(QPalette::Window, Qt::black);
    PnlVideo->setPalette(black);
    PnlDock->setCentralWidget(PnlVideo);

    ImgLogo = new QLabel(PnlVideo);
    ImgLogo->setObjectName(QStringLiteral("ImgLogo"));
    ImgLogo->setAlignment(Qt::AlignCenter);
    ImgLogo->setPixmap(MakeLogo());
    auto* videoLayout = new QVBoxLayout(PnlVideo);
    videoLayout->setContentsMargins(0, 0, 0, 0);
    videoLayout->addWidget(ImgLogo);

    GBPlayList = new QDockWidget(QStringLiteral(" PlayList "), PnlDock);
    GBPlayList->setObjectName(QStringLiteral("GBPlayList"));
    // Bottom only, so a floated play-list can dock again nowhere but between the video and the
    // bars.
    GBPlayList->setAllowedAreas(Qt::BottomDockWidgetArea);
    // Floated and docked again with its title bar's button (or a double click on it). Qt on X11
    // floats a dragged dock as a frameless window the window manager cannot move, so it is not
    // dragged out.
    GBPlayList->setFeatures(QDockWidget::DockWidgetFloatable);
    GBPlayList->setMinimumHeight(71);
    auto* playListBody = new QWidget(GBPlayList);
    auto* playListLayout = new QHBoxLayout(playListBody);
    playListLayout->setContentsMargins(0, 0, 0, 0);
    playListLayout->setSpacing(0);
    LBPlayList = new QListWidget(playListBody);
    LBPlayList->setObjectName(QStringLiteral("LBPlayList"));
    LBPlayList->setSelectionMode(QAbstractItemView::SingleSelection);
    LBPlayList->setUniformItemSizes(true);
    playListLayout->addWidget(LBPlayList);
    PnlPLNav = new QWidget(playListBody);
    PnlPLNav->setObjectName(QStringLiteral("PnlPLNav"));
    PnlPLNav->setFixedWidth(19);
    // The layout installs itself on the panel, which then owns it; that is why the pointer is
    // dropped and the next line asks the panel for it.
    new QVBoxLayout(PnlPLNav);
    PnlPLNav->layout()->setContentsMargins(0, 0, 0, 0);
    playListLayout->addWidget(PnlPLNav);
    GBPlayList->setWidget(playListBody);
    GBPlayList->resize(GBPlayList->width(), 72);
    PnlDock->addDockWidget(Qt::BottomDockWidgetArea, GBPlayList);
    GBPlayList->hide();

    PnlBars = new QWidget(this);
    PnlBars->setObjectName(QStringLiteral("PnlBars"));
    auto* barsLayout = new QVBoxLayout(PnlBars);
    barsLayout->setContentsMargins(0, 0, 0, 0);
    barsLayout->setSpacing(0);

    SeekBar = new TQmSlider(PnlBars);
    SeekBar->setObjectName(QStringLiteral("SeekBar"));
    SeekBar->setFixedHeight(20);
    SeekBar->setCursor(Qt::SizeHorCursor);
    barsLayout->addWidget(SeekBar);

    PnlButtons = new QWidget(PnlBars);
    PnlButtons->setObjectName(QStringLiteral("PnlButtons"));
    // The margins of 3 above and 4 below leave 25 of the 32 pixels, exactly the height of the
    // volume bar.
    PnlButtons->setFixedHeight(32);
    auto* buttonsLayout = new QHBoxLayout(PnlButtons);
    buttonsLayout->setContentsMargins(12, 3, 10, 4);
    buttonsLayout->setSpacing(8);
    TBBManage = new QToolBar(PnlButtons);
    TBBManage->setObjectName(QStringLiteral("TBBManage"));
    TBBManage->setIconSize(QSize(16, 16));
    TBBManage->setFixedHeight(22);
    buttonsLayout->addWidget(TBBManage);
    // Takes up the spare width, keeping TBBManage at the left and the sound controls at the right.
    buttonsLayout->addStretch(1);
    TBMute = new QToolBar(PnlButtons);
    TBMute->setObjectName(QStringLiteral("TBMute"));
    TBMute->setIconSize(QSize(16, 16));
    TBMute->setFixedHeight(22);
    buttonsLayout->addWidget(TBMute);
    VolumeBar = new TQmVolumeBar(PnlButtons);
    VolumeBar->setObjectName(QStringLiteral("VolumeBar"));
    VolumeBar->setFixedSize(48, 25);
    VolumeBar->SetMinPosition(1);
    // MprisState reports the position divided by the maximum, so 50 of 100 reads as a volume of
    // 0.5.
    VolumeBar->SetPosition(50);
    VolumeBar->SetMaxPosition(100);
    // A starting value; accepting the options dialog replaces it with AudioIncStep.
    VolumeBar->SetIncStep(5);
    VolumeBar->setCursor(Qt::SizeHorCursor);
    buttonsLayout->addWidget(VolumeBar);
    barsLayout->addWidget(PnlButtons);

    PnlStatus = new QFrame(PnlBars);
    PnlStatus->setObjectName(QStringLiteral("PnlStatus"));
    PnlStatus->setFixedHeight(23);
    PnlStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PnlStatus->setAutoFillBackground(true);
    PnlStatus->setPalette(black);
    auto* statusLayout = new QHBoxLayout(PnlStatus);
    statusLayout->setContentsMargins(9, 0, 8, 0);
    statusLayout->setSpacing(5);
    QLabel* LblStatusCaption = MakeStatusLabel(QStringLiteral("LblStatusCaption"), PnlStatus);
    LblStatusCaption->setText(QStringLiteral("Status : "));
    statusLayout->addWidget(LblStatusCaption);
    LblStatus = MakeStatusLabel(QStringLiteral("LblStatus"), PnlStatus);
    LblStatus->setMinimumWidth(75);
    statusLayout->addWidget(LblStatus);
    LblFileName = MakeStatusLabel(QStringLiteral("LblFileName"), PnlStatus);
    LblFileName->setMinimumWidth(20);
    // The text's own width is ignored, so a long file name is cut off instead of widening the
    // window. The stretch of 1 below gives the label whatever width the others leave.
    LblFileName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusLayout->addWidget(LblFileName, 1);
    LblTime = MakeStatusLabel(QStringLiteral("LblTime"), PnlStatus);
    // Wide enough for both times in full, and never under 100: a text measuring 130 pixels gives
    // 130, one measuring 80 gives 100.
    LblTime->setMinimumWidth(std::max(
        100, LblTime->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00 / 00:00:00"))));
    LblTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblTime->setText(QStringLiteral("00:00:00 / 00:00:00"));
    statusLayout->addWidget(LblTime);
    barsLayout->addWidget(PnlStatus);

    auto* central = new QWidget(this);
    auto* centralLayout = new QVBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    // Only this part stretches. The bars keep their fixed heights, 20 + 32 + 23 = 75 pixels, and
    // all further height goes to the video and the play-list.
    centralLayout->addWidget(PnlDock, 1);
    centralLayout->addWidget(PnlBars);
    setCentralWidget(central);
}

// Clears the position, file name, status and time in every case; with restoreWindow false the
// window keeps its size and place.
void TFMMain::ResetDisplay(bool restoreWindow)
{
    SeekBar->SetPosition(0);
    ShowFileName(QString());
    LblStatus->clear();
    LblTime->setText(QStringLiteral("00:00:00 / 00:00:00"));
    UpdatePlayListCaption();
    if (restoreWindow) {
        PnlVideo->show();
        // Full screen keeps the whole monitor; leaving it sizes the window anew.
        if (!acFullScreen->isChecked()) {
            // Qt raises a size below the window's minimum to that minimum. The resize comes before
            // the centring, which depends on the new size.
            resize(InitialWidth, InitialHeight);
            CenterOnScreen();
        }
    }
}
