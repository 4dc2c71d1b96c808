#pragma once

#include "core/models/track.h"
#include "core/reactive/data_source.h"

#include <qcoro/qcorotask.h>

#include <QList>

namespace calyra {

class LibraryRepository;

// The user's favourite tracks in the server's order, with tracks added here appended.
class Favorites : public DataSource<QList<Track>>
{
    Q_OBJECT

public:
    explicit Favorites(LibraryRepository &library, QObject *parent = nullptr);

    // Removes every entry with the track's id when the loaded list holds one, else appends a
    // favourite copy of it; publishes that list at once and asks the server to flip the track.
    // When the server refuses, the state held before is put back exactly and the failure is
    // rethrown. The decision needs the loaded list: while it loads the toggle waits for it, a
    // list whose last load failed is loaded again, and a load that fails fails the toggle
    // before anything is sent.
    QCoro::Task<> toggle(Track track);

private:
    QCoro::Task<> untilLoaded();

    LibraryRepository *m_library;
};

} // namespace calyra
