/*
 * Opens a preference store over a temporary INI file and an in-memory secret store, waiting for it
 * synchronously, then builds the repository on top of that store.
 */
#include "support/test_settings.h"

#include "support/await.h"

namespace calyra::test {

TestSettings::TestSettings()
{
    auto settings = std::make_unique<QSettings>(iniPath(), QSettings::IniFormat);
    store = await(PreferenceStore::open(std::make_unique<MemorySecretStore>(), std::move(settings)));
    repository = std::make_unique<SettingsRepository>(*store);
}

void TestSettings::signIn(const QString &access, const QString &refresh, qint64 expiresInSeconds)
{
    await(repository->setAuthSession(access, expiresInSeconds, refresh));
}

} // namespace calyra::test
