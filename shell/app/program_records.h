// The records of a running ToZUK that an order is made from and works on,
// whichever front end sends it: the settings, the line's settings, the
// customer data, the destinations and the order history.
#pragma once

#include <functional>
#include <memory>

#include "base/settings.h"
#include "comms/comm_settings.h"
#include "comms/destinations.h"
#include "history/order_recorder.h"
#include "order/customer_record.h"
#include "platform/string_table.h"

namespace shell {

struct ProgramRecords {
  explicit ProgramRecords(const platform::StringTable& table) : strings(table) {}
  ProgramRecords(const ProgramRecords&) = delete;
  ProgramRecords& operator=(const ProgramRecords&) = delete;

  const platform::StringTable& strings;
  Settings settings;
  comms::CommSettings comm;
  order::CustomerData customer;
  comms::Destinations destinations{strings};
  // The run's order history; none until start-up opens it.
  std::unique_ptr<history::OrderRecorder> recorder;

  // Set by a first copy: brings the block it serves up to date.
  std::function<void()> publish_settings;
  void SettingsChanged() {
    if (publish_settings) publish_settings();
  }
};

}  // namespace shell
