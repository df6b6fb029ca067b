// Where Qt calls into the system (procedures, painting, filters), an
// exception of the standard library stops: it must not unwind through Qt's
// event loop. The call counts as not made, a message says so, and the
// program goes on.
#pragma once

#include <exception>
#include <string_view>

namespace platform {

// Writes the reason to standard error and, unless painting is under way,
// shows it in a box that does not block the event loop.
void ReportInternalError(std::string_view what, bool show_box);

template <typename Result, typename Call>
Result Guarded(Result fallback, Call&& call, bool show_box = true) {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    ReportInternalError("out of memory", show_box);
  } catch (const std::exception& error) {
    ReportInternalError(error.what(), show_box);
  } catch (...) {
    ReportInternalError("unknown error", show_box);
  }
  return fallback;
}

}  // namespace platform
