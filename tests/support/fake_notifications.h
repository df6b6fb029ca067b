// A notification service of a test's own: what a notification daemon
// receives on the session bus, answered as one answers.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QList>
#include <QVariant>

#include <vector>

namespace testing_support {

class FakeNotifications final : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != "Notify") return false;
    received.push_back(message.arguments());
    connection.send(message.createReply(QVariant::fromValue(1u)));
    return true;
  }
  // Serves on the session bus; false when there is none or the name is taken.
  bool Register() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.registerVirtualObject("/org/freedesktop/Notifications", this) &&
           bus.registerService("org.freedesktop.Notifications");
  }
  void Unregister() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService("org.freedesktop.Notifications");
    bus.unregisterObject("/org/freedesktop/Notifications");
  }
  std::vector<QList<QVariant>> received;
};

}  // namespace testing_support
