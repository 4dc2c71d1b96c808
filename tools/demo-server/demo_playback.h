#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace calyra::demo {

struct ResumeState
{
    QString trackId;
    qint64 positionMs = 0;
    bool wasPlaying = false;
};

struct TesselSession
{
    QString id;
    QString code;
    QJsonObject state;               // the last state document pushed
    QHash<QString, QString> devices; // device id -> last push time
    qint64 stateVersion = 0;
    QString updatedAt;
};

// What the server remembers of the listener's playback: the resume point and the Tessel session.
struct DemoPlayback
{
    std::optional<ResumeState> resume;
    QHash<QString, TesselSession> sessions;
};

} // namespace calyra::demo
