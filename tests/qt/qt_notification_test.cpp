// Desktop notifications through the Qt backend, against a notification
// service of the test's own on a session bus of its own (dbus-run-session).
#include <gtest/gtest.h>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTest>

#include <vector>

#include "platform/qt/qt_windowing.h"
#include "tests/support/qt_test_main.h"

namespace platform {
namespace {

QtWindowing*& ui = testing_support::qt_ui;

// What a notification daemon receives, answered as one answers.
class FakeNotifications final : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != "Notify") return false;
    received.push_back(message.arguments());
    connection.send(message.createReply(QVariant::fromValue(1u)));
    return true;
  }
  std::vector<QList<QVariant>> received;
};

TEST(QtNotificationTest, ANotificationReachesTheServiceOnTheSessionBus) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  ASSERT_TRUE(bus.isConnected()) << "run under dbus-run-session";
  // Without a service nothing waits and nothing fails.
  ui->Notify("Nobody listens", "");
  FakeNotifications service;
  ASSERT_TRUE(bus.registerVirtualObject("/org/freedesktop/Notifications", &service));
  ASSERT_TRUE(bus.registerService("org.freedesktop.Notifications"));
  ui->Notify("Order 12345 was delivered", "Zukora Demo Center");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !service.received.empty(); }, 10000));
  QTest::qWait(200);  // a second one would have arrived by now
  ASSERT_EQ(service.received.size(), 1u);
  const QList<QVariant>& arguments = service.received.front();
  ASSERT_EQ(arguments.size(), 8);
  EXPECT_EQ(arguments[0].toString(), "ToZUK");
  EXPECT_EQ(arguments[3].toString(), "Order 12345 was delivered");
  EXPECT_EQ(arguments[4].toString(), "Zukora Demo Center");
  bus.unregisterService("org.freedesktop.Notifications");
  bus.unregisterObject("/org/freedesktop/Notifications");
}

}  // namespace
}  // namespace platform
