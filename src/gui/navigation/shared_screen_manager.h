#pragma once
#include <QList>
#include <QPointer>
#include <QStackedWidget>
#include <QString>

#include "gui/navigation/screen.h"

class QParallelAnimationGroup;

namespace velmora::gui {

// The one screen manager of the application and the only means of navigation:
//
//   shared_sm().set_current("main_screen");   // slides (left by default), then on_enter()
//
// Switching to the current screen does nothing. The first screen added becomes current at once
// and is entered.
class SharedScreenManager : public QStackedWidget {
    Q_OBJECT
public:
    enum class Direction { Left, Right };
    struct Transition {
        Direction direction = Direction::Left;
        int duration_ms = 400;
    };

    // The same instance for the whole process (created on first use).
    static SharedScreenManager& instance();

    void add_widget(Screen* screen);
    Screen* get_screen(const QString& name) const;
    bool has_screen(const QString& name) const;
    QString current() const;
    void set_current(const QString& name);
    Transition& transition() { return transition_; }
    bool is_sliding() const;

signals:
    // After the new screen's on_enter() has run.
    void entered(const QString& name);

private:
    SharedScreenManager();
    void finish_switch(Screen* target);

    QList<Screen*> screens_;
    Transition transition_;
    QPointer<QParallelAnimationGroup> animation_;
};

SharedScreenManager& shared_sm();

}  // namespace velmora::gui
