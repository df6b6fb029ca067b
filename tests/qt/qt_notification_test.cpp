// Desktop notifications through the Qt backend, against a notification
// service of the test's own on a session bus of its own (dbus-run-session).
#include <gtest/gtest.h>
#include <QApplication>
#include <QDBusConnection>
#include <QTest>

#include "platform/qt/qt_windowing.h"
#include "tests/support/fake_notifications.h"
#include "tests/support/qt_test_main.h"

namespace platform {
namespace {

QtWindowing*& ui = testing_support::qt_ui;

TEST(QtNotificationTest, ANotificationReachesTheServiceOnTheSessionBus) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  ASSERT_TRUE(bus.isConnected()) << "run under dbus-run-session";
  // Without a service nothing waits and nothing fails.
  ui->Notify("Nobody listens", "");
  testing_support::FakeNotifications service;
  ASSERT_TRUE(service.Register());
  ui->Notify("Order 12345 was delivered", "Zukora Demo Center");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !service.received.empty(); }, 10000));
  QTest::qWait(200);  // a second one would have arrived by now
  ASSERT_EQ(service.received.size(), 1u);
  const QList<QVariant>& arguments = service.received.front();
  ASSERT_EQ(arguments.size(), 8);
  EXPECT_EQ(arguments[0].toString(), "ToZUK");
  EXPECT_EQ(arguments[3].toString(), "Order 12345 was delivered");
  EXPECT_EQ(arguments[4].toString(), "Zukora Demo Center");
  service.Unregister();
}

}  // namespace
}  // namespace platform
