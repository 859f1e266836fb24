#pragma once

#include <QString>

#include <cstdint>

// Media type of a user graph; decides which kind of player opens its items.
enum TQmMediaType : std::uint8_t { mtVideo = 0, mtAudio = 1, mtDVD = 2 };

struct TMSTRec {
    TQmMediaType MediaType;
    const char* Name;
};

QString MediaTypeToName(int mediaType);
TQmMediaType NameToMediaType(const QString& name);
// The names in table order, joined by CR LF.
QString MediaTypeNameList();
