#pragma once
// The grid filter's layout value "Filter": its settings and the criteria
// stream in our own framing ("QVGF", version, settings, length, stream).
#include <QByteArray>
#include <cstdint>

struct TuxFilterLayout
{
    bool Active = false;
    bool AutoDataSetFilter = false;
    bool CaseInsensitive = false;
    uint8_t FilterStatus = 0;   // TuxDBGridFilterStatus
    int32_t DropDownCount = 12;
    int32_t DropDownWidth = 0;
    int32_t MaxDropDownCount = 1000;
    QByteArray Criteria;        // the criteria stream
};

QByteArray WriteFilterLayout(const TuxFilterLayout &layout);
// Reads a whole value; a damaged frame raises EReadError "Stream-Read-Fehler".
// The criteria stream inside is returned as it stands.
TuxFilterLayout ReadFilterLayout(const QByteArray &bytes);
