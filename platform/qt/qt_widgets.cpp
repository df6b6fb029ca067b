#include "platform/qt/qt_widgets.h"

#include "platform/qt/qt_guard.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>

#include "platform/qt/qt_painter.h"
#include "platform/qt/qt_window.h"

namespace platform {

void DialogFrame::keyPressEvent(QKeyEvent* event) {
  if (!window_.HandleDialogKey(event->key())) QDialog::keyPressEvent(event);
}

void DialogFrame::closeEvent(QCloseEvent* event) {
  // The close box means Cancel; the dialog ends only when its procedure says so.
  if (!window_.ended()) {
    event->ignore();
    window_.Command(kIdCancel, kButtonClicked, false);
    return;
  }
  QDialog::closeEvent(event);
}

void DialogFrame::reject() {
  if (window_.ended()) QDialog::reject();
}

void ChildFrame::keyPressEvent(QKeyEvent* event) {
  if (!window_.HandleDialogKey(event->key())) QWidget::keyPressEvent(event);
}

void MainFrame::closeEvent(QCloseEvent* event) {
  if (window_.Deliver(Message{MessageKind::kClose}) == 1) {
    event->ignore();
    return;
  }
  event->accept();
  window_.Deliver(Message{MessageKind::kDestroy});
}

bool MainFrame::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) window_.Deliver(Message{MessageKind::kSetFocus});
  return QMainWindow::event(event);
}

void ClientArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  QWidget* top = window();
  int state = top->isMaximized()   ? kSizeMaximized
              : top->isMinimized() ? kSizeMinimized
                                   : kSizeRestored;
  window_.Deliver(Message{MessageKind::kSize, 0, 0, width(), height(), state});
  window_.UpdateMinimumSize();
}

void PaintedWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, false);
  QtPainter adapter(painter);
  if (paint_)
    Guarded(
        0,
        [&] {
          paint_(adapter, Size{width(), height()});
          return 0;
        },
        false);
}

void PaintedWindow::mousePressEvent(QMouseEvent*) {
  if (click_) click_();
}

void TabStopDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  QStyleOptionViewItem base = option;
  initStyleOption(&base, index);
  QString text = base.text;
  base.text.clear();
  base.widget->style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);

  painter->save();
  bool selected = option.state & QStyle::State_Selected;
  painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  QFontMetrics metrics(option.font);
  int left = option.rect.left() + 2;
  int x = 0;
  const QStringList parts = text.split('\t');
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (i > 0) {  // a tab: to the next stop right of the text so far
      int next = -1;
      for (int stop : stops_)
        if (stop > x) {
          next = stop;
          break;
        }
      if (next < 0) next = (x / default_stop_ + 1) * default_stop_;
      x = next;
    }
    painter->drawText(QRect(left + x, option.rect.top(), option.rect.width(), option.rect.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, parts[i]);
    x += metrics.horizontalAdvance(parts[i]);
  }
  painter->restore();
}

}  // namespace platform
