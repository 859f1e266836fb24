// The whole program against a corpus of broken media: a fresh process opens each file from its
// command line. Every file must end in an error box or in playback, the program must not end on
// its own, and its GUI thread must answer a media-control request within a second all the while
// (also inside an error box's loop); a good clip then plays in the same process, which exits
// cleanly when told to quit.
#include "tests/app/CorruptMedia.h"

#include "tests/support/MediaFixtures.h"
#include "tests/support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

const QString Service = QStringLiteral("org.mpris.MediaPlayer2.QmPlayer");
// ms a request may take, also while a file is still being opened.
constexpr int AnswerLimit = 1000;
constexpr int ProbeInterval = 100; // ms between requests
// How long a file that rendered is watched for a late error box.
constexpr int PlayingWatch = 1000; // ms
constexpr int FileLimit = 30000; // ms for one file to end in a box or playback

// The dialogs the program shows, as the X server knows them.
class TDialogFinder {
public:
    TDialogFinder()
        : FConnection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(FConnection))
            return;
        FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
        FPid = Atom("_NET_WM_PID");
        FType = Atom("_NET_WM_WINDOW_TYPE");
        FDialog = Atom("_NET_WM_WINDOW_TYPE_DIALOG");
        FProtocols = Atom("WM_PROTOCOLS");
        FDelete = Atom("WM_DELETE_WINDOW");
    }
    ~TDialogFinder() { xcb_disconnect(FConnection); }
    TDialogFinder(const TDialogFinder&) = delete;
    TDialogFinder& operator=(const TDialogFinder&) = delete;

    bool Works() const { return !xcb_connection_has_error(FConnection) && FDialog; }

    // A shown dialog window of process pid, 0 without one.
    xcb_window_t DialogOf(qint64 pid)
    {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(FConnection, xcb_query_tree(FConnection, FRoot), nullptr),
            &std::free);
        if (!tree)
            return 0;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const QByteArray owner = Property(children[i], FPid, XCB_ATOM_CARDINAL);
            if (owner.size() != 4 || *reinterpret_cast<const quint32*>(owner.constData()) != pid)
                continue;
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
                xcb_get_window_attributes_reply(
                    FConnection, xcb_get_window_attributes(FConnection, children[i]), nullptr),
                &std::free);
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            const QByteArray types = Property(children[i], FType, XCB_ATOM_ATOM);
            for (qsizetype at = 0; at + 4 <= types.size(); at += 4) {
                if (*reinterpret_cast<const quint32*>(types.constData() + at) == FDialog)
                    return children[i];
            }
        }
        return 0;
    }

    // Asks window to close, as a window manager's close button does.
    void Close(xcb_window_t window)
    {
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = FProtocols;
        message.data.data32[0] = FDelete;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(FConnection, 0, window, XCB_EVENT_MASK_NO_EVENT,
            reinterpret_cast<const char*>(&message));
        xcb_flush(FConnection);
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(FConnection,
                xcb_intern_atom(FConnection, 0, static_cast<quint16>(std::strlen(name)), name),
                nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    QByteArray Property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
    {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(FConnection,
                xcb_get_property(FConnection, 0, window, property, type, 0, 1024), nullptr),
            &std::free);
        if (!reply)
            return {};
        return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
            xcb_get_property_value_length(reply.get()));
    }

    xcb_connection_t* FConnection;
    xcb_window_t FRoot = 0;
    xcb_atom_t FPid = 0;
    xcb_atom_t FType = 0;
    xcb_atom_t FDialog = 0;
    xcb_atom_t FProtocols = 0;
    xcb_atom_t FDelete = 0;
};

struct TOutcome {
    QString Kind;
    QString Result; // "error box", "plays", "plays, then error box", or what went wrong
    int SlowestAnswer = 0; // ms
    bool Ok = false;
};

class CorruptMediaTest : public testing::Test {
protected:
    void TearDown() override
    {
        if (Player && Player->state() != QProcess::NotRunning) {
            Player->kill();
            Player->waitForFinished(5000);
        }
    }

    // Starts the program on file and waits for its media-control service.
    bool StartPlayer(const QString& log, const QString& file)
    {
        if (Player && Player->state() != QProcess::NotRunning) {
            Player->kill();
            Player->waitForFinished(5000);
        }
        Player = std::make_unique<QProcess>();
        // The player says in its engine log what it rendered.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(
            QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qm.engine.info=true"));
        Player->setProcessEnvironment(environment);
        Player->setStandardOutputFile(QProcess::nullDevice());
        Player->setStandardErrorFile(log, QIODevice::Append);
        LogFile.close();
        LogFile.setFileName(log);
        const QString program = QmTestEnvironment::ProgramDir() + QStringLiteral("/QmPlayer");
        // The superuser reads every file; without that right a file's permissions count.
        if (::geteuid() == 0)
            Player->start(QStringLiteral("setpriv"),
                { QStringLiteral("--bounding-set"),
                    QStringLiteral("-dac_override,-dac_read_search"), QStringLiteral("--"), program,
                    file });
        else
            Player->start(program, { file });
        if (!Player->waitForStarted(5000) || !LogFile.open(QIODevice::ReadOnly))
            return false;
        LogFile.seek(LogFile.size());
        return QTest::qWaitFor(
                   [this] {
                       return Player->state() != QProcess::Running
                           || Bus.interface()->isServiceRegistered(Service);
                   },
                   15000)
            && Player->state() == QProcess::Running;
    }

    // What the program logged since the last look.
    QByteArray NewLog() { return LogFile.readAll(); }

    // Asks the GUI thread for the playback status; the time the answer took in ms, -1 without
    // an answer within the limit.
    int Ask(QString* status = nullptr)
    {
        QDBusMessage get
            = QDBusMessage::createMethodCall(Service, QStringLiteral("/org/mpris/MediaPlayer2"),
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.mpris.MediaPlayer2.Player") << QStringLiteral("PlaybackStatus");
        QElapsedTimer clock;
        clock.start();
        const QDBusMessage reply = Bus.call(get, QDBus::Block, AnswerLimit);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return -1;
        if (status)
            *status = reply.arguments().front().value<QDBusVariant>().variant().toString();
        return static_cast<int>(clock.elapsed());
    }

    // Asks the program again and again until done says the file has had its outcome; notes the
    // slowest answer. False when the program ended or did not answer in time.
    bool Watch(TOutcome& outcome, const std::function<bool()>& done, int limit = FileLimit)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < limit) {
            if (Player->state() != QProcess::Running) {
                outcome.Result = QStringLiteral("program ended");
                return false;
            }
            const int answer = Ask(&Status);
            if (answer < 0) {
                outcome.Result = QStringLiteral("no answer within 1 s");
                return false;
            }
            outcome.SlowestAnswer = std::max(outcome.SlowestAnswer, answer);
            if (done())
                return true;
            QTest::qWait(ProbeInterval);
        }
        outcome.Result = QStringLiteral("neither an error box nor playback");
        return false;
    }

    // Closes the box shown, and waits until it is gone.
    bool CloseBox(TOutcome& outcome, xcb_window_t box)
    {
        Dialogs.Close(box);
        return Watch(outcome, [&] { return Dialogs.DialogOf(Player->processId()) != box; });
    }

    // Starts the program on file, finds out what became of it, then opens the good clip in the
    // same process and quits it.
    TOutcome Try(const QString& kind, const QString& file, const QString& good, const QString& log)
    {
        TOutcome outcome { kind, {}, 0, false };
        if (!StartPlayer(log, file)) {
            outcome.Result = QStringLiteral("program did not start");
            return outcome;
        }
        xcb_window_t box = 0;
        bool rendered = false;
        if (!Watch(outcome, [&] {
                rendered = rendered || NewLog().contains("Rendered");
                box = Dialogs.DialogOf(Player->processId());
                return box || rendered;
            }))
            return outcome;
        if (rendered && !box) {
            // Damage further in may still stop playback with an error box.
            QElapsedTimer clock;
            clock.start();
            if (!Watch(
                    outcome,
                    [&] {
                        box = Dialogs.DialogOf(Player->processId());
                        return box || clock.elapsed() >= PlayingWatch;
                    },
                    PlayingWatch + FileLimit))
                return outcome;
        }
        outcome.Result = !box ? QStringLiteral("plays")
            : rendered        ? QStringLiteral("plays, then error box")
                              : QStringLiteral("error box");
        const QString seen = outcome.Result;
        if (box && !CloseBox(outcome, box)) {
            outcome.Result = seen + QStringLiteral(", then ") + outcome.Result;
            return outcome;
        }
        // A good file plays afterwards.
        QDBusMessage open
            = QDBusMessage::createMethodCall(Service, QStringLiteral("/org/mpris/MediaPlayer2"),
                QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("OpenUri"));
        open << good;
        Bus.call(open, QDBus::Block, AnswerLimit);
        bool plays = false;
        if (!Watch(outcome, [&] {
                plays = plays || NewLog().contains("Rendered");
                return plays && Status == QLatin1String("Playing");
            })) {
            outcome.Result = seen + QStringLiteral(", then the good clip: ") + outcome.Result;
            return outcome;
        }
        // Quitting as a desktop's media controls ask ends the program normally.
        Bus.call(QDBusMessage::createMethodCall(Service, QStringLiteral("/org/mpris/MediaPlayer2"),
                     QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit")),
            QDBus::Block, AnswerLimit);
        if (!Player->waitForFinished(15000) || Player->exitStatus() != QProcess::NormalExit
            || Player->exitCode() != 0) {
            outcome.Result = seen + QStringLiteral(", then no clean exit");
            return outcome;
        }
        outcome.Result = seen;
        outcome.Ok = true;
        return outcome;
    }

    QDBusConnection Bus = QDBusConnection::sessionBus();
    TDialogFinder Dialogs;
    std::unique_ptr<QProcess> Player;
    QFile LogFile;
    QString Status;
};

} // namespace

TEST_F(CorruptMediaTest, EveryBrokenFileEndsInAnErrorBoxOrPlaybackWhileTheProgramAnswers)
{
    ASSERT_TRUE(Dialogs.Works());
    ASSERT_TRUE(Bus.isConnected());
    const QString good = QmMediaFixtures::VideoWithAudio();
    QTemporaryDir folder;
    const QList<TCorruptFile> corpus = MakeCorruptMedia(folder.path());
    if (good.isEmpty() || corpus.isEmpty())
        GTEST_SKIP() << "the clips cannot be made here";
    ASSERT_GE(corpus.size(), 50);
    QTemporaryDir logs;
    const QString log = logs.filePath(QStringLiteral("player.log"));

    QList<TOutcome> outcomes;
    for (const TCorruptFile& file : corpus) {
        outcomes << Try(file.Kind, file.Path, good, log);
        EXPECT_TRUE(outcomes.back().Ok)
            << file.Kind.toStdString() << ": " << outcomes.back().Result.toStdString();
    }

    if (HasFailure()) {
        QFile text(log);
        if (text.open(QIODevice::ReadOnly))
            std::cout << "The player's log ends:\n" << text.readAll().right(20000).toStdString();
    }
    std::cout << "| file | outcome | slowest answer |\n|---|---|---|\n";
    for (const TOutcome& outcome : outcomes)
        std::cout << "| " << outcome.Kind.toStdString() << " | " << outcome.Result.toStdString()
                  << " | " << outcome.SlowestAnswer << " ms |\n";
}
