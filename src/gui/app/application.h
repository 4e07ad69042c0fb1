#pragma once
#include <QApplication>

namespace velmora::gui {

// An error that nothing handles in an event handler ends the event loop with status 1; its
// description goes to standard error.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The start-up sequence: returns the process exit status.
int run_application(int argc, char** argv);

}  // namespace velmora::gui
