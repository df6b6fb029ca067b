#include "tests/support/qt_test_main.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <QtGlobal>

namespace testing_support {

platform::QtWindowing* qt_ui = nullptr;

}  // namespace testing_support

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  platform::QtWindowing ui(argc, argv);
  testing_support::qt_ui = &ui;
  return RUN_ALL_TESTS();
}
