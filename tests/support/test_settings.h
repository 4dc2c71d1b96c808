#pragma once

#include "core/settings/memory_secret_store.h"
#include "core/settings/preference_store.h"
#include "core/settings/settings_repository.h"

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace calyra::test {

// A settings repository over a throw-away INI file and an in-memory secret store.
struct TestSettings
{
    TestSettings();

    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> store;
    std::unique_ptr<SettingsRepository> repository;

    [[nodiscard]] QString iniPath() const { return dir.filePath(QStringLiteral("calyra.ini")); }
    // Stores a signed-in session expiring `expiresInSeconds` from now.
    void signIn(const QString &access, const QString &refresh, qint64 expiresInSeconds = 3600);
};

} // namespace calyra::test
