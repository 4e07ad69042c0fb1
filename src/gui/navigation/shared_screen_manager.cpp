#include "gui/navigation/shared_screen_manager.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

#include "gui/widgets/busy_cursor.h"

namespace velmora::gui {

SharedScreenManager& SharedScreenManager::instance() {
    // Created on first use (after QApplication) and kept for the whole process.
    static SharedScreenManager* manager = new SharedScreenManager();
    return *manager;
}

SharedScreenManager& shared_sm() { return SharedScreenManager::instance(); }

SharedScreenManager::SharedScreenManager() { setObjectName("shared_sm"); }

void SharedScreenManager::add_widget(Screen* screen) {
    screens_.append(screen);
    // A screen that is deleted is no screen to switch to any more.
    connect(screen, &QObject::destroyed, this, [this, screen] { screens_.removeAll(screen); });
    addWidget(screen);
    if (screens_.size() == 1) {
        setCurrentWidget(screen);
        finish_switch(screen);
    }
}

Screen* SharedScreenManager::get_screen(const QString& name) const {
    for (Screen* screen : screens_)
        if (screen->name() == name) return screen;
    return nullptr;
}

bool SharedScreenManager::has_screen(const QString& name) const { return get_screen(name) != nullptr; }

QString SharedScreenManager::current() const {
    // The target of a running slide is already the current screen.
    if (animation_) return animation_->property("target").toString();
    auto* screen = qobject_cast<Screen*>(currentWidget());
    return screen ? screen->name() : QString();
}

bool SharedScreenManager::is_sliding() const { return !animation_.isNull(); }

void SharedScreenManager::set_current(const QString& name) {
    Screen* target = get_screen(name);
    if (target == nullptr || name == current()) return;
    if (animation_) {
        // A new switch ends the running slide at once.
        QParallelAnimationGroup* running = animation_;
        running->setCurrentTime(running->totalDuration());
        running->stop();
        emit running->finished();
    }
    QWidget* from = currentWidget();
    if (!isVisible() || transition_.duration_ms <= 0 || from == nullptr) {
        setCurrentWidget(target);
        finish_switch(target);
        return;
    }
    const int offset = transition_.direction == Direction::Left ? width() : -width();
    target->setGeometry(offset, 0, width(), height());
    target->show();
    target->raise();

    auto* group = new QParallelAnimationGroup(this);
    group->setProperty("target", name);
    auto* out = new QPropertyAnimation(from, "pos", group);
    out->setDuration(transition_.duration_ms);
    out->setStartValue(QPoint(0, 0));
    out->setEndValue(QPoint(-offset, 0));
    auto* in = new QPropertyAnimation(target, "pos", group);
    in->setDuration(transition_.duration_ms);
    in->setStartValue(QPoint(offset, 0));
    in->setEndValue(QPoint(0, 0));
    group->addAnimation(out);
    group->addAnimation(in);
    animation_ = group;
    connect(group, &QParallelAnimationGroup::finished, this, [this, group, from, target] {
        if (animation_ != group) return;
        animation_ = nullptr;
        group->deleteLater();
        setCurrentWidget(target);
        from->move(0, 0);
        finish_switch(target);
    });
    group->start();
}

void SharedScreenManager::finish_switch(Screen* target) {
    // The finished slide reaches the screen before an entry that blocks (a lock wait) starts.
    if (isVisible()) repaint();
    {
        BusyCursor busy;
        target->on_enter();
    }
    emit entered(target->name());
}

}  // namespace velmora::gui
