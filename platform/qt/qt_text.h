// Helpers the Qt backend's files share: text conversion and the watcher of
// control events.
#pragma once

#include <QKeyEvent>
#include <QObject>
#include <QRect>
#include <QString>
#include <functional>
#include <string>
#include <string_view>

#include "platform/qt/qt_guard.h"
#include "platform/window.h"

namespace platform {

inline QString ToQt(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQt(const QString& text) { return text.toUtf8().toStdString(); }

// A rectangle as the windows' interface has it: right and bottom outside.
inline Rect FromQt(const QRect& at) {
  return {at.left(), at.top(), at.left() + at.width(), at.top() + at.height()};
}

// Watches a control for what arrives as events rather than signals: typed
// characters through a filter, and the focus coming in.
class ControlWatcher final : public QObject {
 public:
  ControlWatcher(QObject* parent, std::function<uint16_t(uint16_t)>* filter,
                 std::function<void()> focus_in, bool scroll_text)
      : QObject(parent),
        filter_(filter),
        focus_in_(std::move(focus_in)),
        scroll_text_(scroll_text) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn && focus_in_) focus_in_();
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      QString text = key->text();
      bool printable = !text.isEmpty() && (text[0].unicode() >= 32 || text[0].unicode() == 8);
      if (scroll_text_ && printable) return true;
      if (filter_ && *filter_ && printable && key->modifiers() == Qt::NoModifier) {
        for (QChar c : text)
          if (Guarded(uint16_t{0}, [&] { return (*filter_)(c.unicode()); }) == 0) return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<uint16_t(uint16_t)>* filter_;
  std::function<void()> focus_in_;
  bool scroll_text_;
};

}  // namespace platform
