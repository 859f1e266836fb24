// Saves two states in turn, without end, as the player saves at exit: the settings (every
// section, as at shutdown) or a play-list file. Prints "saved" after each save, for the
// kill-safety test that kills it at random moments. Given a state (0 or 1), saves the settings
// of that state only, again and again, as one of two copies of the program saving at once.
//
//   KillSafeSaver settings [STATE]
//   KillSafeSaver playlist FILE

#include "i18n/QmError.h"
#include "settings/PlayListSettings.h"
#include "settings/Settings.h"
#include "tests/settings/KillSafeStates.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool settings = (argc == 2 || argc == 3) && std::strcmp(argv[1], "settings") == 0;
    const bool playList = argc == 3 && std::strcmp(argv[1], "playlist") == 0;
    if (!settings && !playList) {
        std::fprintf(stderr, "usage: KillSafeSaver settings [STATE] | playlist FILE\n");
        return 2;
    }
    const int onlyState = settings && argc == 3 ? std::atoi(argv[2]) : -1;
    try {
        CreateSettingsObjects();
        TQmPlayList list { QString(), QString() };
        for (int state = onlyState >= 0 ? onlyState : 1;;
             state = onlyState >= 0 ? state : state ^ 1) {
            if (settings) {
                FillSettings(state);
                SaveAllSettings();
            } else {
                FillPlayList(list, state);
                list.SaveToFile(QString::fromLocal8Bit(argv[2]));
            }
            std::printf("saved\n");
            std::fflush(stdout);
        }
    } catch (const EQmError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Message));
        return 1;
    }
}
