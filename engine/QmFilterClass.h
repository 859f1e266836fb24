#pragma once

// Class identifiers of filters: a name-based UUID (version 5) of the element factory's name
// under a namespace of the program's own, so stored user graphs keep the GUID text form and
// stay valid across machines. The well-known identifiers stand for fixed factories.

#include "engine/QmFilterGraph.h"

#include <QString>
#include <QUuid>

#include <vector>

// filesrc
extern const QUuid CLSID_AsyncReader;
// giosrc, a source for any URI GIO reads
extern const QUuid CLSID_URLReader;
// the program's colour mixer (QmColorMixer.h)
extern const QUuid CLSID_OverlayMixer;
// the program's windowless video renderer (QmVMRRenderer.h)
extern const QUuid CLSID_VideoMixingRenderer;

QUuid ClsidOfFactory(const QString& factoryName);
// The installed element factory the identifier stands for; empty when there is none.
// Needs InitMediaFramework.
QString FactoryOfClsid(const QUuid& clsid);
// A new element of the class clsid (not yet in any graph); none when no factory makes it.
TQmFilter CreateFilter(const QUuid& clsid);

// An element factory as the filter catalogue shows it.
struct TQmFilterClass {
    QString DisplayName; // the factory's long name
    QUuid Clsid;
    QString Factory;
};
// Every element factory of the registry, ordered by factory name (a stable order: the registry's
// own is that of a hash table). Needs InitMediaFramework.
std::vector<TQmFilterClass> EnumFilterClasses();
