#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace calyra {

class SettingsScreenController;

// The profile page's hold on its controller: declared in the page, it lives as long as the page,
// so leaving the page drops an unsaved address and the last update result. Its notes go to the
// window's message bar.
class ProfileSettings : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("features/settings/settings_screen_controller.h")
    QML_ELEMENT
    /// The page's state and actions; null when the services do not exist.
    Q_PROPERTY(calyra::SettingsScreenController *controller READ controller CONSTANT)
    /// True while the page is the one its stack shows.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)

public:
    explicit ProfileSettings(QObject *parent = nullptr);
    ~ProfileSettings() override;

    [[nodiscard]] SettingsScreenController *controller() const { return m_controller.get(); }
    [[nodiscard]] bool shown() const;
    void setShown(bool shown);

Q_SIGNALS:
    void shownChanged();

private:
    std::unique_ptr<SettingsScreenController> m_controller;
};

} // namespace calyra
