#include "tests/support/qt_test_main.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QByteArray>
#include <QtGlobal>

#include <cstring>
#include <vector>

namespace testing_support {

platform::QtWindowing* qt_ui = nullptr;

}  // namespace testing_support

int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i)
    listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
#ifdef TOZUK_VIRTUAL_SESSION_SCRIPT
  // Tests of the desktop run in a session of their own: started again
  // through the script that makes one. Listing them needs none.
  if (!listing && qEnvironmentVariableIsEmpty("TOZUK_VIRTUAL_SESSION")) {
    std::vector<char*> command{const_cast<char*>(TOZUK_VIRTUAL_SESSION_SCRIPT)};
    command.insert(command.end(), argv, argv + argc);
    command.push_back(nullptr);
    execv(command.front(), command.data());
    return 127;
  }
#endif
  ::testing::InitGoogleTest(&argc, argv);
  if (listing) return RUN_ALL_TESTS();
  // A session of the test's own chooses its platform as a desktop does.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
      qEnvironmentVariableIsEmpty("TOZUK_VIRTUAL_SESSION"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  platform::QtWindowing ui(argc, argv);
  testing_support::qt_ui = &ui;
  return RUN_ALL_TESTS();
}
