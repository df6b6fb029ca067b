// The Qt widgets behind templates: the dialog frames that route keys and
// close requests to their window, the painted window of a registered class,
// and the list box rows with tab stops.
#pragma once

#include <QDialog>
#include <QFontMetrics>
#include <QMainWindow>
#include <QStyledItemDelegate>
#include <functional>
#include <vector>

#include "platform/window.h"

namespace platform {

class QtWindow;

class DialogFrame final : public QDialog {
 public:
  DialogFrame(QtWindow& window, QWidget* parent) : QDialog(parent), window_(window) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  QtWindow& window_;
};

class ChildFrame final : public QWidget {
 public:
  ChildFrame(QtWindow& window, QWidget* parent) : QWidget(parent), window_(window) {}

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QtWindow& window_;
};

class MainFrame final : public QMainWindow {
 public:
  explicit MainFrame(QtWindow& window) : window_(window) { setAcceptDrops(true); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  // Files dragged from a file manager: local files are taken, as a drop of
  // paths told to the window.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QtWindow& window_;
};

// The client area of the main window: reports its size to the window.
class ClientArea final : public QWidget {
 public:
  ClientArea(QtWindow& window, QWidget* parent) : QWidget(parent), window_(window) {}

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QtWindow& window_;
};

class PaintedWindow final : public QWidget {
 public:
  PaintedWindow(PaintProcedure paint, std::function<void()> click, QWidget* parent)
      : QWidget(parent), paint_(std::move(paint)), click_(std::move(click)) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  PaintProcedure paint_;
  std::function<void()> click_;
};

// Draws a row's tab-separated parts at the list's tab stops (pixels). A list
// wider than designed gives the extra room to its first column; a part that
// still overruns its column is cut there, keeping a file name's extension,
// and is shown whole as the row's tool tip.
class TabStopDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void SetStops(std::vector<int> stops, int default_stop) {
    stops_ = std::move(stops);
    default_stop_ = default_stop;
  }
  void SetDesignedWidth(int width) { designed_width_ = width; }
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

  struct PlacedPart {
    int x = 0;
    QString shown;
    QString whole;
  };
  // Where each part of a row goes within width pixels, and what of it shows.
  std::vector<PlacedPart> Place(const QFontMetrics& metrics, const QString& row, int width) const;

 private:
  std::vector<int> stops_;
  int default_stop_ = 32;
  int designed_width_ = 0;
};

// text cut to width pixels with an ellipsis, a file name's extension kept
// behind it ("Quarterly resul….cps").
QString ElideKeepingExtension(const QFontMetrics& metrics, const QString& text, int width);

}  // namespace platform
