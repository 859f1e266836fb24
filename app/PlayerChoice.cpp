/*
 * Decides which player class opens a file and creates players of that class. ChoosePlayer looks up
 * the extension from FileExtension in the user graphs; the graph's media type, or the extension
 * itself when there is no graph, selects file or disc, and vmrType the renderer variant.
 * CreatePlayerOf takes only the class, so the caller passes the chosen filters on separately.
 */
#include "app/PlayerChoice.h"

#include "engine/QmOverlayMedia.h"
#include "engine/QmVMRMedia.h"
#include "settings/QmUserGraph.h"

std::unique_ptr<TQmCustomPlayer> CreatePlayerOf(TQmPlayerClass playerClass, QObject* owner)
{
    switch (playerClass) {
    case pcOverlayMDA:
        return std::make_unique<TQmOverlayMDAPlayer>(owner);
    case pcVMRMDA:
        return std::make_unique<TQmVMRMDAPlayer>(owner);
    case pcDVD:
        return std::make_unique<TQmDVDPlayer>(owner);
    case pcOverlayDVD:
        return std::make_unique<TQmOverlayDVDPlayer>(owner);
    case pcVMRDVD:
        return std::make_unique<TQmVMRDVDPlayer>(owner);
    case pcMDA:
        break;
    }
    // pcMDA breaks out of the switch to here, so the result is never null.
    return std::make_unique<TQmMDAPlayer>(owner);
}

QString FileExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const qsizetype folder = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    // A dot before the last separator belongs to a folder: "a.b/c" has dot 1 and folder 3, giving
    // an empty extension.
    return dot < 0 || dot < folder ? QString() : fileName.mid(dot + 1);
}

TQmPlayerChoice ChoosePlayer(const QString& fileName, int vmrType, const TUserGraphList& graphs)
{
    const auto byRenderer
        = [vmrType](TQmPlayerClass plain, TQmPlayerClass overlay, TQmPlayerClass vmr) {
              switch (vmrType) {
              case 1:
                  return overlay;
              case 2:
                  return vmr;
              default:
                  return plain;
              }
          };
    const TQmPlayerClass file = byRenderer(pcMDA, pcOverlayMDA, pcVMRMDA);
    const TQmPlayerClass disc = byRenderer(pcDVD, pcOverlayDVD, pcVMRDVD);

    const QString ext = FileExtension(fileName);
    const int index = graphs.IndexOfExt(ext);
    if (index < 0) {
        // Reached only without a user graph, so a graph for IFO overrides this rule.
        const bool isDisc = ext.compare(QStringLiteral("IFO"), Qt::CaseInsensitive) == 0
            || ext.compare(QStringLiteral("RATDVD"), Qt::CaseInsensitive) == 0;
        return { isDisc ? disc : file, nullptr };
    }
    const TUserGraph* graph = graphs.Items(index);
    switch (graph->MediaType) {
    case mtVideo:
        return { file, &graph->Filters };
    case mtDVD:
        return { disc, &graph->Filters };
    default:
        return { pcMDA, &graph->Filters };
    }
}
