// The Qt backend the offscreen tests share: one application for the test
// program, made by its main (tests/support/qt_test_main.cpp).
#pragma once

#include "platform/qt/qt_windowing.h"

namespace testing_support {

// Set by main before the tests run.
extern platform::QtWindowing* qt_ui;

}  // namespace testing_support
