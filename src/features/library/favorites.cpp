/*
 * A favourites source that toggles optimistically. toggle() waits through untilLoaded() for a
 * loaded list, publishes the flipped list, asks the server, and restores the earlier value if the
 * server refuses. untilLoaded() loops over the source's state: it reloads once after a stale error
 * and waits through ChangeWaiter, which also fires when the source is destroyed.
 */
#include "features/library/favorites.h"

#include "core/reactive/next_emission.h"
#include "features/library/data/library_repository.h"

#include <QPointer>

#include <stdexcept>

namespace calyra {

namespace {

// Wakes a waiting coroutine on the source's next change, or when the source is destroyed
// (a plain wait on stateChanged would then never resume).
class ChangeWaiter : public QObject
{
    Q_OBJECT

public:
    explicit ChangeWaiter(DataSourceBase *source)
    {
        connect(source, &DataSourceBase::stateChanged, this, &ChangeWaiter::changed);
        connect(source, &QObject::destroyed, this, [this] {
            m_sourceGone = true;
            Q_EMIT changed();
        });
    }

    [[nodiscard]] bool sourceGone() const { return m_sourceGone; }

Q_SIGNALS:
    void changed();

private:
    bool m_sourceGone = false;
};

std::runtime_error disposed()
{
    return std::runtime_error("favourites disposed before they were loaded");
}

} // namespace

Favorites::Favorites(LibraryRepository &library, QObject *parent)
    : DataSource<QList<Track>>([library = &library] { return library->getFavorites(); }, parent)
    , m_library(&library)
{
}

QCoro::Task<> Favorites::untilLoaded()
{
    // An error seen before any wait triggers a reload; an error seen after a wait is that reload's
    // own failure and is thrown.
    bool waited = false;
    for (;;) {
        switch (value().state()) {
        case AsyncValue<QList<Track>>::State::Data:
            co_return;
        case AsyncValue<QList<Track>>::State::Error:
            if (waited)
                std::rethrow_exception(value().error());
            invalidate();
            break;
        case AsyncValue<QList<Track>>::State::Loading: {
            ChangeWaiter waiter(this);
            co_await nextEmission(&waiter, &ChangeWaiter::changed);
            if (waiter.sourceGone())
                throw disposed();
            waited = true;
            break;
        }
        }
    }
}

QCoro::Task<> Favorites::toggle(Track track)
{
    // Checked after the server call, since the source may be destroyed meanwhile; the rollback is
    // then skipped but the failure still rethrown.
    QPointer<Favorites> self(this);
    co_await untilLoaded();

    const AsyncValue<QList<Track>> rollback = value();
    QList<Track> tracks = *rollback.value();
    const QString &id = track.id();
    // Every matching entry is removed, duplicates included; only when none matched is a copy with
    // isFavorite set appended.
    const auto removed = tracks.removeIf([&id](const Track &t) { return t.id() == id; });
    if (removed == 0) {
        Track::Changes favorite;
        favorite.isFavorite = true;
        tracks.append(track.copyWith(favorite));
    }
    setValue(AsyncValue<QList<Track>>::data(std::move(tracks)));

    std::exception_ptr failure;
    try {
        co_await m_library->toggleFavorite(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    if (self)
        self->setValue(rollback);
    std::rethrow_exception(failure);
}

} // namespace calyra

#include "favorites.moc"
