#pragma once
#include <QApplication>
#include <QCursor>

namespace velmora::gui {

// A busy cursor for as long as it lives, for work on the main thread that may wait (a file
// lock); restored on every way out.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace velmora::gui
